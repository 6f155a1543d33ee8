/*
 * Ends or hides objects on a timer, on a condition or at a named call. The timed classes wait in a
 * routine, begun in started by DelayDestroy and in created by TimedObjectDestructor, while
 * DestroyParticle checks its tree every frame.
 */
#include "behaviours/behaviours.h"
#include "platform/core/world.h"

namespace behaviours {

void DelayDestroy::started() { startRoutine(destroyLater()); }

platform::Routine DelayDestroy::destroyLater() {
    co_await platform::seconds(delay);
    world().destroy(node());
}

namespace {
// Searches the whole subtree and stops at the first live emitter. A tree with no emitter counts as
// finished, so DestroyParticle removes it on its first frame.
bool particlesAlive(const platform::Node& node) {
    if (const auto* emitter = node.get<platform::ParticleEmitter>(); emitter != nullptr && emitter->alive())
        return true;
    for (const platform::Node* child : node.children())
        if (particlesAlive(*child)) return true;
    return false;
}
}  // namespace

void DestroyParticle::perFrame() {
    if (!particlesAlive(node())) world().destroy(node());
}

void ChangeSortingOrder::started() {
    if (auto* drawable = node().get<platform::Drawable>()) drawable->drawOrder = kOrder;
}

void AnimExit::created() {
    defineOperation("OnAnimEnd", [this] { OnAnimEnd(); });
}

void AnimExit::OnAnimEnd() { node().setActive(false); }

void TimedObjectDestructor::created() {
    // Defined before the routine starts, because the routine reaches DestroyNow by this name.
    defineOperation("DestroyNow", [this] { DestroyNow(); });
    startRoutine(destroyLater());
}

platform::Routine TimedObjectDestructor::destroyLater() {
    co_await platform::seconds(timeOut);
    call("DestroyNow");
}

void TimedObjectDestructor::DestroyNow() {
    if (detachChildren) {
        // A copy: each detach changes the list.
        const std::vector<platform::Node*> children = node().children();
        // Detached children are no longer under the object when it is destroyed.
        for (platform::Node* child : children) child->setParent(nullptr);
    }
    world().destroy(node());
}

}  // namespace behaviours
