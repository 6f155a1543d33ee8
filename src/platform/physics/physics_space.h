#pragma once
// Solid and trigger colliders on scene objects, and characters that walk among them. A
// PhysicsSpace on one object of the scene steps them all: colliders follow their objects
// (loose bodies, which have mass, are followed by theirs), and each time another collider
// comes into a trigger, the trigger object's behaviours hear of it (Behaviour::enteredBy).
// A collider joins its space when the space starts, or at the first step after it is made;
// an inactive or destroyed object's collider takes no part.
#include <memory>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/physics/rigid_bodies.h"

namespace platform {

class PhysicsSpace;

class Collider : public Component {
public:
    Collider(PhysicsSpace& space, BodyShape shape);
    ~Collider() override;
    Collider(const Collider&) = delete;
    Collider& operator=(const Collider&) = delete;

    // Solid colliders block characters and bodies; a trigger blocks nothing and only notices.
    bool trigger = false;
    // Above 0, set before the collider joins its space: a loose body that falls and bounces.
    float mass = 0;

protected:
    friend class PhysicsSpace;
    struct Body;
    PhysicsSpace* space_;
    std::unique_ptr<Body> body_;
};

// An upright solid capsule that goes where it is moved, stopping at solid colliders and
// sliding along them. It never falls or gets pushed: whoever moves it decides its path.
class CharacterController : public Collider {
public:
    CharacterController(PhysicsSpace& space, float radius, float height);
    // Moves the object by displacement, or as far along it as solid colliders allow.
    void move(glm::vec3 displacement);
};

class PhysicsSpace : public Behaviour {
public:
    PhysicsSpace();
    ~PhysicsSpace() override;

    glm::vec3 gravity = RigidWorld::kEarthGravity;

    void started() override;
    void fixedStep() override;

private:
    friend class Collider;
    friend class CharacterController;
    struct Impl;
    // Brings the colliders' part in the space and their poses up to date with their objects.
    void sync();
    std::unique_ptr<Impl> impl_;
    std::vector<Collider*> members_;
};

}  // namespace platform
