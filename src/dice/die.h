#pragma once
// One die: its rigid body, whether it still moves, and the face it shows, read by a ray cast
// from above against its own collider and matched against its face table.
#include <memory>
#include <string>
#include <vector>

#include "dice/die_mesh.h"
#include "dice/die_shape.h"
#include "platform/core/behaviour.h"
#include "platform/physics/rigid_bodies.h"
#include "platform/render/mesh.h"

namespace dice {

// A die's collider: the hull of its solid, or, for a solid that is a box, the box: box contacts
// hold a die still on the felt where a hull's keep it creeping when the felt is slippery.
enum class DieCollider { hull, box };

class Die : public platform::Behaviour {
public:
    ~Die() override;

    int value = 0;  // the face read; 0 when no face matches
    glm::vec3 localHitNormalized{0.0f};
    float validMargin = 0.45f;

    bool rolling() const;
    // Casts down onto the die from above it; true and localHitNormalized set on a hit.
    bool localHit();
    void GetValue();
    bool valid(float t, float v) const { return v - validMargin < t && t < v + validMargin; }
    // The die-local direction of the face that shows side on top; zero for no such side.
    virtual glm::vec3 HitVector(int side) const;

    // The face table from side 1 up to the first zero vector.
    std::vector<glm::vec3> faceDirections() const;
    // The solid of that table, unit sized (made once).
    const DieShape& shape();

    // Gives the die its collider (its solid at the object's scale), waiting outside the
    // simulation until released.
    void makeBody(std::shared_ptr<platform::RigidWorld> bodies, const platform::BodySettings& settings,
                  DieCollider collider);
    void release(glm::vec3 impulse, glm::vec3 torque);
    // Ends a die that would not come to rest: it stops where it is and shows the face that
    // points most nearly up, whether or not it lies flat.
    void stopWhereItIs();
    bool stoppedByRule() const { return stoppedByRule_; }

    // Gives the die's object its mesh, made from the solid with the picture's cells.
    void makeMesh(int columns, int rows, std::shared_ptr<platform::Material> material);
    // The direction the scene's light comes from.
    static constexpr glm::vec3 kToLight{-0.33f, 0.87f, -0.36f};

    void perFrame() override;

private:
    DieShape shape_;
    DieMesh mesh_;
    bool shapeMade_ = false;
    std::shared_ptr<platform::RigidWorld> bodies_;
    platform::BodyId body_;
    bool released_ = false;
    bool stoppedByRule_ = false;
};

class Die_d6 : public Die {
public:
    glm::vec3 HitVector(int side) const override;
};

class Die_d10 : public Die {
public:
    glm::vec3 HitVector(int side) const override;
};

}  // namespace dice
