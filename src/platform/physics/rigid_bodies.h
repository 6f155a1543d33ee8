#pragma once
// 3D rigid bodies: solid boxes, convex shapes and capsules that fall, collide, bounce and come
// to rest, pushed by impulses and torques and stepped by a fixed step, so the same inputs give
// the same motion bit for bit. Bodies are named by handles that notice their removal.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/geometry.h"

namespace platform {

// A collider's form in world units (a body's scale is in its size, not applied later).
struct BodyShape {
    enum class Kind { box, convex, capsule };
    Kind kind = Kind::box;
    glm::vec3 halfExtents{0.5f};         // box
    std::vector<glm::vec3> points;       // convex: the hull of these, around the body's centre
    float radius = 0.5f, height = 2.0f;  // capsule: upright, height from end to end

    static BodyShape box(glm::vec3 halfExtents) { return {Kind::box, halfExtents, {}}; }
    static BodyShape convex(std::vector<glm::vec3> points) { return {Kind::convex, {}, std::move(points)}; }
    static BodyShape capsule(float radius, float height) { return {Kind::capsule, {}, {}, radius, height}; }
};

struct BodySettings {
    float mass = 1.0f;  // 0: fixed in place (tables, walls)
    float friction = 0.5f;
    float restitution = 0.3f;
    float linearDamping = 0.0f;  // share of speed lost per second
    float angularDamping = 0.0f;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct BodyId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0: no body
    explicit operator bool() const { return generation != 0; }
    bool operator==(const BodyId&) const = default;
};

class RigidWorld {
public:
    // Earth's pull in world units of a metre.
    static constexpr glm::vec3 kEarthGravity{0.0f, -9.81f, 0.0f};

    RigidWorld();
    ~RigidWorld();
    RigidWorld(const RigidWorld&) = delete;
    RigidWorld& operator=(const RigidWorld&) = delete;

    void setGravity(glm::vec3 gravity);
    glm::vec3 gravity() const;

    // A body that takes part in the simulation at once, or waits outside it until enabled.
    BodyId add(const BodyShape& shape, const BodySettings& settings, bool enabled = true);
    void remove(BodyId body);
    // Removes every body and what the simulation kept of them, so the bodies added next move
    // bit for bit as they would in a new world (one world serves throw after throw).
    void clear();
    bool has(BodyId body) const;
    // A disabled body neither moves nor is touched; enabling it puts it back where it was.
    void setEnabled(BodyId body, bool enabled);

    // One step of exactly this many seconds (no sub-steps, no interpolation).
    void step(float seconds);

    glm::vec3 position(BodyId body) const;
    glm::quat rotation(BodyId body) const;
    void setPose(BodyId body, glm::vec3 position, glm::quat rotation);
    glm::vec3 velocity(BodyId body) const;
    glm::vec3 angularVelocity(BodyId body) const;
    // Stops the body where it lies and keeps it there (a body that will not come to rest).
    void freeze(BodyId body);

    // Changes of momentum at the centre of mass, applied at once.
    void applyImpulse(BodyId body, glm::vec3 impulse);
    void applyTorqueImpulse(BodyId body, glm::vec3 torque);

    // Where the ray first meets this one body's collider within maxDistance, in world space;
    // every other body is ignored.
    std::optional<glm::vec3> castAgainst(BodyId body, const Ray& ray, float maxDistance) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
