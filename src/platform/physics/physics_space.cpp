/*
 * Runs colliders of scene nodes through a Bullet world. Each fixed step first has sync() bring the
 * Bullet objects in line with their nodes, then steps the world, copies the poses of loose bodies
 * back, and compares each trigger's overlaps with those of the step before. New overlaps are
 * gathered and delivered at the end. CharacterController::move works outside the step, sweeping
 * its capsule through the same world. Collider and space may be destroyed in either order, since
 * each unhooks itself from the other.
 */
#include "platform/physics/physics_space.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/physics/bullet_shapes.h"

namespace platform {
using namespace bullet;

struct Collider::Body {
    // Declared before object, so it is destroyed after it: the Bullet object holds a plain pointer
    // to its shape.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // made on joining: a btRigidBody when loose
    bool character = false;
    // Settled once, when object is made; a later change of mass does not alter it.
    bool loose = false;
    bool inWorld = false;
    std::vector<NodeRef> inside;  // a trigger's visitors at the last step
};

struct PhysicsSpace::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Last, because it is built from pointers to the members above and must be destroyed before
    // them.
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};

    // Does nothing for a body that is already out, so callers need not check. Clearing inside
    // makes visitors still standing in a trigger count as new when it comes back.
    void leave(Collider::Body& body) {
        if (!body.inWorld) return;
        dynamics.removeCollisionObject(body.object.get());
        body.inWorld = false;
        body.inside.clear();
    }
};

namespace {

// Upright drops the node's rotation, so a character's capsule stays vertical however its node is
// turned.
btTransform poseOf(const Node& node, bool upright) {
    return btTransform(upright ? btQuaternion::getIdentity() : bt(node.rotation()), bt(node.position()));
}

// The colliders really overlapping one object (touching is not enough).
struct Overlaps : btCollisionWorld::ContactResultCallback {
    explicit Overlaps(const btCollisionObject* self) : self_(self) {}
    std::vector<const Collider*> found;

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // A negative distance is the depth of the overlap; zero or more means touching or apart.
        if (point.getDistance() >= 0) return 0;
        // Bullet may pass the pair in either order.
        const btCollisionObject* other =
            a->getCollisionObject() == self_ ? b->getCollisionObject() : a->getCollisionObject();
        const auto* collider = static_cast<const Collider*>(other->getUserPointer());
        // Two shapes can meet at several points, but the collider is listed once.
        if (std::find(found.begin(), found.end(), collider) == found.end()) found.push_back(collider);
        return 0;
    }

private:
    const btCollisionObject* self_;
};

// Another collider came into a trigger.
struct Entry {
    // References rather than pointers, as either node may be destroyed by a behaviour that hears
    // of an earlier entry.
    NodeRef trigger, visitor;
};

// After the whole scan, since a behaviour that hears of an entry may add or destroy colliders.
void deliver(const std::vector<Entry>& entries) {
    for (const Entry& entry : entries) {
        Node* trigger = entry.trigger.get();
        Node* visitor = entry.visitor.get();
        // A trigger destroyed by an earlier entry hears of no more.
        if (trigger == nullptr || visitor == nullptr || !trigger->activeInTree()) continue;
        // By index: a behaviour may add components as it hears.
        for (std::size_t i = 0; i < trigger->components().size(); ++i)
            if (Behaviour* behaviour = trigger->components()[i]->asBehaviour();
                behaviour && behaviour->wasStarted())
                behaviour->enteredBy(*visitor);
    }
}

// The first solid collider in the way of a moving shape, itself and triggers aside.
struct SolidSweep : btCollisionWorld::ClosestConvexResultCallback {
    SolidSweep(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestConvexResultCallback(from, to), self_(self), motion_(to - from) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Triggers carry CF_NO_CONTACT_RESPONSE, set in sync(), which is how they are left out
        // here.
        return object != self_ && object->hasContactResponse() &&
               ClosestConvexResultCallback::needsCollision(proxy);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        // The normal may come in the hit object's own space and has to be turned before it is
        // compared with the world-space motion.
        const btVector3 normal =
            normalInWorldSpace
                ? result.m_hitNormalLocal
                : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // A surface the shape moves along or away from does not hold it back.
        if (normal.dot(motion_) >= 0) return 1;
        // The base class keeps the hit and lowers the closest fraction. The early return above
        // skips this, so a grazed surface leaves no trace in hasHit().
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

private:
    const btCollisionObject* self_;
    btVector3 motion_;
};

}  // namespace

// Only the shape is made here. The Bullet object waits for the first sync(), which leaves time to
// set mass and trigger.
Collider::Collider(PhysicsSpace& space, BodyShape shape) : space_(&space), body_(std::make_unique<Body>()) {
    body_->shape = makeShape(shape);
    space.members_.push_back(this);
}

Collider::~Collider() {
    // Null once the space has been destroyed, as its destructor clears the pointer.
    if (space_ == nullptr) return;
    space_->impl_->leave(*body_);
    std::erase(space_->members_, this);
}

CharacterController::CharacterController(PhysicsSpace& space, float radius, float height)
    : Collider(space, BodyShape::capsule(radius, height)) {
    // Makes sync() build a kinematic object, ignoring mass and trigger.
    body_->character = true;
}

// Sweeps the capsule along the move, stops just before the first solid surface, turns the rest of
// the move along that surface and sweeps again. Nothing is written to the node until the final
// position is known.
void CharacterController::move(glm::vec3 displacement) {
    Node& self = node();
    glm::vec3 position = self.position();
    if (space_ == nullptr) {
        // No space left to walk in: nothing can be in the way.
        self.setPosition(position + displacement);
        return;
    }
    // Stopping this far short of a surface keeps the next sweep from starting inside it.
    constexpr float kSkin = 0.01f;
    // Each surface met uses up one round, as in a corner; what remains after the fourth is
    // dropped.
    constexpr int kSlides = 4;
    btDiscreteDynamicsWorld& dynamics = space_->impl_->dynamics;
    // Holds for the box that stands in for a bad capsule too, as both are convex.
    const auto* capsule = static_cast<const btConvexShape*>(body_->shape.get());
    glm::vec3 remaining = displacement;
    for (int slide = 0; slide < kSlides; ++slide) {
        const float length = glm::length(remaining);
        // Also keeps the division by length below away from zero, for an empty move or one fully
        // used up.
        if (length < 1e-6f) break;
        const btVector3 from = bt(position), to = bt(position + remaining);
        // Before the first sync() the object is null, which matches no object in the sweep.
        SolidSweep sweep(from, to, body_->object.get());
        dynamics.convexSweepTest(capsule, btTransform(btQuaternion::getIdentity(), from),
                                 btTransform(btQuaternion::getIdentity(), to), sweep);
        if (!sweep.hasHit()) {
            position += remaining;
            break;
        }
        const float fraction = sweep.m_closestHitFraction;
        // A move of 1 that hits at fraction 0.4 advances 0.39. Closer than the skin the result is
        // clamped to 0, so the character is never pushed back.
        position += remaining / length * std::max(0.0f, fraction * length - kSkin);
        // What is left of the move goes on along the surface.
        const glm::vec3 normal = glm::normalize(vec(sweep.m_hitNormalWorld));
        remaining *= 1.0f - fraction;
        // Takes out the part that points into the surface. A move (1, 0, 1) against normal (-1, 0,
        // 0) at fraction 0.5 leaves (0.5, 0, 0.5), which becomes (0, 0, 0.5); a head-on move
        // becomes zero.
        remaining -= normal * glm::dot(remaining, normal);
    }
    self.setPosition(position);
    // Moves the Bullet object at once, so sweeps by other characters before the next sync() meet
    // it at its new place.
    if (body_->inWorld) {
        body_->object->setWorldTransform(poseOf(self, true));
        dynamics.updateSingleAabb(body_->object.get());
    }
}

PhysicsSpace::PhysicsSpace() : impl_(std::make_unique<Impl>()) {}

PhysicsSpace::~PhysicsSpace() {
    // The colliders may live on, and they own their Bullet objects: these must leave the world
    // before it goes, and a null space_ tells the colliders not to reach for it.
    for (Collider* member : members_) {
        impl_->leave(*member->body_);
        member->space_ = nullptr;
    }
}

// Puts the colliders made so far into the world before the first step, so an early move() already
// finds them.
void PhysicsSpace::started() { sync(); }

void PhysicsSpace::sync() {
    btDiscreteDynamicsWorld& dynamics = impl_->dynamics;
    // Set on each sync, so a change to the public gravity field takes effect at the next step.
    dynamics.setGravity(bt(gravity));
    for (Collider* member : members_) {
        Collider::Body& body = *member->body_;
        const Node& node = member->node();
        if (node.destroyed() || !node.activeInTree()) {
            // The Bullet object is kept for a later return, when its pose is read from the node
            // again.
            impl_->leave(body);
            continue;
        }
        if (!body.object) {
            body.loose = member->mass > 0 && !body.character;
            if (body.loose) {
                btVector3 inertia(0, 0, 0);
                body.shape->calculateLocalInertia(member->mass, inertia);
                // No motion state is given: poses are copied by hand here and in fixedStep().
                body.object = std::make_unique<btRigidBody>(member->mass, nullptr, body.shape.get(), inertia);
            } else {
                body.object = std::make_unique<btCollisionObject>();
                body.object->setCollisionShape(body.shape.get());
            }
            // Overlaps casts this pointer back to a Collider.
            body.object->setUserPointer(member);
            if (body.character) body.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        }
        // A loose body leads its object once in the space; everything else follows its object.
        if (!body.loose || !body.inWorld) body.object->setWorldTransform(poseOf(node, body.character));
        // Worked out anew each time, so trigger can be switched while the collider is in the
        // world.
        const int flags = body.object->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body.object->setCollisionFlags(
            member->trigger && !body.character ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE : flags);
        if (body.inWorld) continue;
        if (body.loose)
            dynamics.addRigidBody(static_cast<btRigidBody*>(body.object.get()));
        else
            dynamics.addCollisionObject(body.object.get());
        body.inWorld = true;
    }
}

void PhysicsSpace::fixedStep() {
    sync();
    // With 0 sub-steps Bullet advances by exactly the time given, once.
    impl_->dynamics.stepSimulation(World::kFixedStepSeconds, 0);
    std::vector<Entry> entries;
    for (Collider* member : members_) {
        Collider::Body& body = *member->body_;
        if (!body.inWorld) continue;
        if (body.loose) {
            Node& node = member->node();
            const btTransform& pose = body.object->getWorldTransform();
            node.setPosition(vec(pose.getOrigin()));
            const glm::quat rotation = quat(pose.getRotation());
            // The body's rotation is in world space, so the parent's is taken off before it is
            // stored as local.
            node.localRotation =
                node.parent() ? glm::inverse(node.parent()->rotation()) * rotation : rotation;
        }
        if (!member->trigger || body.character) continue;
        Overlaps overlaps(body.object.get());
        impl_->dynamics.contactTest(body.object.get(), overlaps);
        std::vector<NodeRef> inside;
        for (const Collider* visitor : overlaps.found) {
            const NodeRef ref(&visitor->node());
            if (!ref) continue;
            inside.push_back(ref);
            // Only visitors absent at the last step are reported; one that stays inside is not
            // reported again.
            if (std::find(body.inside.begin(), body.inside.end(), ref) == body.inside.end())
                entries.push_back({NodeRef(&member->node()), ref});
        }
        // Replaced rather than added to, so a visitor that leaves and comes back counts as a new
        // entry.
        body.inside = std::move(inside);
    }
    deliver(entries);
}

}  // namespace platform
