/*
 * Translates between glm and Bullet and builds the collision shape for a BodyShape. A shape whose
 * numbers cannot be used yields a box and a warning, so makeShape returns a shape in each case.
 * The caller owns it and must keep it alive as long as a Bullet object uses it.
 */
#pragma once
// The engine's side of the 3D shapes: conversions to and from Bullet's types, and the Bullet
// shape for a BodyShape. For the Bullet parts of the engine only.
#include <btBulletDynamicsCommon.h>

#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/physics/rigid_bodies.h"

namespace platform::bullet {

inline btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
// The component order differs: Bullet's constructor takes w last, glm's takes it first.
inline glm::quat quat(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

inline std::unique_ptr<btCollisionShape> makeShape(const BodyShape& shape) {
    if (shape.kind == BodyShape::Kind::convex && shape.points.size() >= 4) {
        auto hull = std::make_unique<btConvexHullShape>();
        // False puts off the bounding box update, which recalcLocalAabb then does once for all
        // points.
        for (const glm::vec3& p : shape.points) hull->addPoint(bt(p), false);
        hull->recalcLocalAabb();
        return hull;
    }
    // Bullet's capsule height leaves out the round caps: radius 0.3 and height 1.8 give 1.2. A
    // height of exactly two radii gives 0, a sphere.
    if (shape.kind == BodyShape::Kind::capsule && shape.radius > 0 && shape.height >= 2 * shape.radius)
        return std::make_unique<btCapsuleShape>(shape.radius, shape.height - 2 * shape.radius);
    if (shape.kind == BodyShape::Kind::convex)
        log::warning("Physics: a convex collider needs at least 4 points, got " +
                     std::to_string(shape.points.size()) + "; a unit box stands in");
    if (shape.kind == BodyShape::Kind::capsule)
        log::warning(
            "Physics: a capsule needs a radius above 0 and a height of at least two radii; "
            "a unit box stands in");
    const glm::vec3 half = shape.kind == BodyShape::Kind::box ? shape.halfExtents : glm::vec3(0.5f);
    return std::make_unique<btBoxShape>(bt(half));
}

}  // namespace platform::bullet
