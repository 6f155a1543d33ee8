/*
 * Turns a pointer press into a click on one UI button, acting on the press and not on the release.
 * The pointer is projected through the active camera of greatest depth, and the topmost button
 * under it shows its down sprite, consumes the press and runs its onClick. A release then puts the
 * up sprites back.
 */
#include "platform/ui/button.h"

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/display.h"

namespace platform {

namespace {

// Resets inactive buttons too, so nothing has to remember which one was pressed.
void showAllUp(World& world) {
    world.forEachNode([](Node& node) {
        auto* button = node.get<UiButton>();
        if (button == nullptr || !button->up) return;
        if (auto* renderer = node.get<SpriteView>()) renderer->sprite = button->up;
    });
}

bool takePress(World& world, Input& input, const Display& display) {
    if (!input.pointerPressed()) return false;
    const Camera* top = nullptr;
    world.forEachNode([&](Node& node) {
        auto* camera = node.get<Camera>();
        // On equal depth the later visited camera wins: depths 1, 3, 3 pick the third.
        if (camera != nullptr && camera->enabled && node.activeInTree() && (top == nullptr || camera->depth >= top->depth))
            top = camera;
    });
    if (top == nullptr) return false;
    const Ray ray = top->rayThrough(input.pointerPosition(), display);
    UiButton* best = nullptr;
    int bestOrder = 0;
    world.forEachNode([&](Node& node) {
        auto* button = node.get<UiButton>();
        auto* box = node.get<HitBox>();
        if (button == nullptr || box == nullptr || !button->interactable || !box->enabled || !node.activeInTree()) return;
        const glm::mat4 toLocal = glm::inverse(node.localToWorld());
        // Only the ray's origin is tested, and z is ignored: size.x 2 around center.x 1 accepts
        // local x from 0 to 2, edges included.
        const glm::vec3 local = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
        const glm::vec3 half = box->size * 0.5f;
        if (std::abs(local.x - box->center.x) > half.x || std::abs(local.y - box->center.y) > half.y) return;
        // Whatever the button shows, sprite or plain rectangle, decides how high it lies.
        const auto* drawn = node.get<Drawable>();
        const int order = drawn != nullptr ? drawn->drawOrder : 0;
        if (best == nullptr || order >= bestOrder) {
            best = button;
            bestOrder = order;
        }
    });
    if (best == nullptr) return false;
    if (best->down)
        if (auto* renderer = best->node().get<SpriteView>()) renderer->sprite = best->down;
    input.consumePress();
    if (best->onClick) {
        // Runs a copy, so a handler that replaces onClick or removes the button does not destroy
        // the function while it runs.
        auto action = best->onClick;
        action();
    }
    return true;
}

}  // namespace

bool dispatchUiPointer(World& world, Input& input, const Display& display) {
    const bool taken = takePress(world, input, display);
    // After the press: a tap pressed and released within one frame must not stay pressed.
    if (input.pointerReleased() && !input.pointerHeld()) showAllUp(world);
    return taken;
}

}  // namespace platform
