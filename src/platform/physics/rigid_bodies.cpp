/*
 * Runs rigid bodies on Bullet behind handles made of a slot index and a generation. Adding a body
 * stores its shape and Bullet body in a slot, and the calls that take a handle look it up there;
 * once the body is gone they do nothing or give a neutral value. Outside teardown, setEnabled
 * alone puts bodies into the dynamics world or takes them out, so add, remove and freeze go
 * through it. Pose and velocity live in the Bullet body itself, so a disabled body keeps both.
 */
#include "platform/physics/rigid_bodies.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet_shapes.h"

namespace platform {
using namespace bullet;

// Member order matters: dynamics keeps pointers to the four objects above it, so it is built after
// them and destroyed before them.
struct RigidWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};

    // The body points at the shape without owning it, so shape stands first and is destroyed last.
    struct Entry {
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btRigidBody> body;
        bool enabled = false;
    };
    struct Slot {
        std::unique_ptr<Entry> entry;
        // Starts at 1 because generation 0 means no body.
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;

    // A handle is stale once its slot's generation has moved on. Entries are on the heap, so a
    // found pointer survives growth of slots, but not removal of its body.
    Entry* find(BodyId id) const {
        if (!id || id.slot >= slots.size()) return nullptr;
        const Slot& slot = slots[id.slot];
        return slot.generation == id.generation ? slot.entry.get() : nullptr;
    }

    // The slots are destroyed before dynamics, so enabled bodies must leave it here or it would be
    // left pointing at freed ones.
    ~Impl() {
        for (Slot& slot : slots)
            if (slot.entry && slot.entry->enabled) dynamics.removeRigidBody(slot.entry->body.get());
    }
};

RigidWorld::RigidWorld() : impl_(std::make_unique<Impl>()) { setGravity(kEarthGravity); }

RigidWorld::~RigidWorld() = default;

void RigidWorld::setGravity(glm::vec3 gravity) { impl_->dynamics.setGravity(bt(gravity)); }

glm::vec3 RigidWorld::gravity() const { return vec(impl_->dynamics.getGravity()); }

BodyId RigidWorld::add(const BodyShape& shape, const BodySettings& settings, bool enabled) {
    auto entry = std::make_unique<Impl::Entry>();
    entry->shape = makeShape(shape);
    btVector3 inertia(0, 0, 0);
    // Bullet takes mass 0 as immovable; a negative mass is treated the same way.
    const float mass = settings.mass > 0 ? settings.mass : 0.0f;
    if (mass > 0) entry->shape->calculateLocalInertia(mass, inertia);
    // With no motion state (nullptr), the body's own world transform is the pose that the getters
    // read.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, entry->shape.get(), inertia);
    info.m_startWorldTransform = btTransform(bt(settings.rotation), bt(settings.position));
    info.m_friction = settings.friction;
    info.m_restitution = settings.restitution;
    info.m_linearDamping = settings.linearDamping;
    info.m_angularDamping = settings.angularDamping;
    entry->body = std::make_unique<btRigidBody>(info);

    std::uint32_t index;
    if (!impl_->freeSlots.empty()) {
        index = impl_->freeSlots.back();
        impl_->freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(impl_->slots.size());
        impl_->slots.emplace_back();
    }
    Impl::Slot& slot = impl_->slots[index];
    slot.entry = std::move(entry);
    const BodyId id{index, slot.generation};
    // Comes after the entry is in its slot, since setEnabled finds it by handle.
    setEnabled(id, enabled);
    return id;
}

void RigidWorld::remove(BodyId body) {
    Impl::Entry* entry = impl_->find(body);
    if (entry == nullptr) return;
    setEnabled(body, false);
    Impl::Slot& slot = impl_->slots[body.slot];
    slot.entry.reset();
    // Makes old handles stale before the slot is reused: after {0, 1} is removed, the next body in
    // slot 0 is {0, 2}.
    ++slot.generation;
    impl_->freeSlots.push_back(body.slot);
}

void RigidWorld::clear() {
    for (std::uint32_t index = 0; index < impl_->slots.size(); ++index)
        if (impl_->slots[index].entry) remove({index, impl_->slots[index].generation});
    // With no body left the broadphase can start its tree and its counters afresh; the order in
    // which it reports pairs, and so the order of the solver's contacts, is then a new world's.
    impl_->broadphase.resetPool(&impl_->dispatcher);
    // Resets the solver's random seed, which would otherwise carry over from earlier steps.
    impl_->solver.reset();
}

bool RigidWorld::has(BodyId body) const { return impl_->find(body) != nullptr; }

void RigidWorld::setEnabled(BodyId body, bool enabled) {
    Impl::Entry* entry = impl_->find(body);
    // Keeps a body from being added to or removed from the dynamics world twice.
    if (entry == nullptr || entry->enabled == enabled) return;
    entry->enabled = enabled;
    if (enabled) {
        // Bullet also gives a body with mass the world's present gravity here, so a change made
        // while it was disabled takes effect.
        impl_->dynamics.addRigidBody(entry->body.get());
        entry->body->activate(true);
    } else {
        impl_->dynamics.removeRigidBody(entry->body.get());
    }
}

void RigidWorld::step(float seconds) {
    // No sub-steps: the caller's fixed step is the one step taken.
    impl_->dynamics.stepSimulation(seconds, 0);
}

// A stale handle gives the origin, which a real body may also have; has() tells them apart.
glm::vec3 RigidWorld::position(BodyId body) const {
    const Impl::Entry* entry = impl_->find(body);
    return entry ? vec(entry->body->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

glm::quat RigidWorld::rotation(BodyId body) const {
    const Impl::Entry* entry = impl_->find(body);
    return entry ? quat(entry->body->getWorldTransform().getRotation()) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Velocity is kept, so a moving body carries on from the new pose.
void RigidWorld::setPose(BodyId body, glm::vec3 position, glm::quat rotation) {
    Impl::Entry* entry = impl_->find(body);
    if (entry == nullptr) return;
    entry->body->setWorldTransform(btTransform(bt(rotation), bt(position)));
    entry->body->activate(true);
}

glm::vec3 RigidWorld::velocity(BodyId body) const {
    const Impl::Entry* entry = impl_->find(body);
    return entry ? vec(entry->body->getLinearVelocity()) : glm::vec3(0.0f);
}

glm::vec3 RigidWorld::angularVelocity(BodyId body) const {
    const Impl::Entry* entry = impl_->find(body);
    return entry ? vec(entry->body->getAngularVelocity()) : glm::vec3(0.0f);
}

// Velocities are cleared first so that enabling the body later starts it at rest.
void RigidWorld::freeze(BodyId body) {
    Impl::Entry* entry = impl_->find(body);
    if (entry == nullptr) return;
    entry->body->setLinearVelocity(btVector3(0, 0, 0));
    entry->body->setAngularVelocity(btVector3(0, 0, 0));
    setEnabled(body, false);
}

void RigidWorld::applyImpulse(BodyId body, glm::vec3 impulse) {
    Impl::Entry* entry = impl_->find(body);
    if (entry == nullptr) return;
    // A sleeping body is not moved by a step, so it is woken first. The speed gained is impulse /
    // mass: 6 on mass 2 adds 3 units per second, and mass 0 gains none.
    entry->body->activate(true);
    entry->body->applyCentralImpulse(bt(impulse));
}

void RigidWorld::applyTorqueImpulse(BodyId body, glm::vec3 torque) {
    Impl::Entry* entry = impl_->find(body);
    if (entry == nullptr) return;
    entry->body->activate(true);
    entry->body->applyTorqueImpulse(bt(torque));
}

std::optional<glm::vec3> RigidWorld::castAgainst(BodyId body, const Ray& ray, float maxDistance) const {
    const Impl::Entry* entry = impl_->find(body);
    if (entry == nullptr || maxDistance <= 0) return std::nullopt;
    // Normalised so that maxDistance is in world units: from y = 5 along (0, -2, 0) with
    // maxDistance 4, the ray ends at y = 1, not -3. The direction must not be zero.
    const glm::vec3 direction = glm::normalize(ray.direction);
    const btVector3 from = bt(ray.origin), to = bt(ray.origin + direction * maxDistance);
    btCollisionWorld::ClosestRayResultCallback hit(from, to);
    // Tests the body directly rather than through the dynamics world, so a disabled or frozen body
    // can be hit too.
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), entry->body.get(),
                                    entry->shape.get(), entry->body->getWorldTransform(), hit);
    if (!hit.hasHit()) return std::nullopt;
    return vec(hit.m_hitPointWorld);
}

}  // namespace platform
