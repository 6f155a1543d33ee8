#pragma once
// One die among the rigid bodies: the solid its face table makes, its body, and the face it
// shows, read by a ray cast from above against its own collider and matched against its face
// table.
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "dice/rules/die_shape.h"
#include "platform/physics/rigid_bodies.h"

namespace dice {

// A die's collider: the hull of its solid, or, for a solid that is a box, the box: box contacts
// hold a die still on the felt where a hull's keep it creeping when the felt is slippery.
enum class DieCollider { hull, box };

// A type of die: the die-local direction of the face that shows each side on top (side 1
// first), its body's surface and mass, and its collider.
struct DieKind {
    std::vector<glm::vec3> faces;
    platform::BodySettings body;
    DieCollider collider = DieCollider::hull;
};

// "d6" and "d10"; none for any other type.
const DieKind* dieKind(const std::string& type);

class DieBody {
public:
    explicit DieBody(DieKind kind);
    ~DieBody();
    DieBody(const DieBody&) = delete;
    DieBody& operator=(const DieBody&) = delete;

    int value = 0;  // the face read; 0 when no face matches
    glm::vec3 localHitNormalized{0.0f};
    float validMargin = 0.45f;

    bool rolling() const;
    // Casts down onto the die from above it; true and localHitNormalized set on a hit.
    bool localHit();
    void GetValue();
    bool valid(float t, float v) const { return v - validMargin < t && t < v + validMargin; }
    // The die-local direction of the face that shows side on top; zero for no such side.
    glm::vec3 HitVector(int side) const;
    const std::vector<glm::vec3>& faceDirections() const { return kind_.faces; }
    // The solid of the face table, unit sized (made once).
    const DieShape& shape();

    // Gives the die its collider, its solid at this scale, at this pose, waiting outside the
    // simulation until released.
    void makeBody(std::shared_ptr<platform::RigidWorld> bodies, glm::vec3 position, glm::quat rotation,
                  glm::vec3 scale);
    void release(glm::vec3 position, glm::quat rotation, glm::vec3 impulse, glm::vec3 torque);
    // After a step: the pose the body took and, once it rests, the face it shows; false, the pose
    // untouched, before its release.
    bool follow(glm::vec3& position, glm::quat& rotation);
    // Ends a die that would not come to rest: it stops where it is and shows the face that
    // points most nearly up, whether or not it lies flat.
    void stopWhereItIs();
    bool stoppedByRule() const { return stoppedByRule_; }
    bool released() const { return released_; }
    glm::vec3 scale() const { return scale_; }

private:
    DieKind kind_;
    DieShape shape_;
    bool shapeMade_ = false;
    std::shared_ptr<platform::RigidWorld> bodies_;
    platform::BodyId body_;
    glm::vec3 scale_{1.0f};
    bool released_ = false;
    bool stoppedByRule_ = false;
};

}  // namespace dice
