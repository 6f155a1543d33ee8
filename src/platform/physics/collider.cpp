/*
 * Finds the nearest box that a ray hits. raycast visits the nodes of the world, skips those
 * without an enabled HitBox or not active in the tree, and has intersect test the rest, each in
 * its own local space so that rotated and scaled boxes need no special case.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/world.h"

namespace platform {
namespace {

// Slab test in the collider's own space; returns the entry distance along the world ray.
std::optional<float> intersect(const HitBox& box, const Ray& ray) {
    const glm::mat4 toLocal = glm::inverse(box.node().localToWorld());
    const glm::vec3 origin = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
    // With w = 0 the translation is left out. The result is not normalised, as the distance
    // returned relies on t meaning the same in both spaces.
    const glm::vec3 direction = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
    const glm::vec3 lo = box.center - box.size * 0.5f, hi = box.center + box.size * 0.5f;
    float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // Parallel to this pair of faces: the division is avoided, and the ray is either between
        // them all along or misses.
        if (std::abs(direction[axis]) < 1e-8f) {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return std::nullopt;
            continue;
        }
        float t0 = (lo[axis] - origin[axis]) / direction[axis];
        float t1 = (hi[axis] - origin[axis]) / direction[axis];
        // A ray running towards the negative side meets hi first. With faces at -0.5 and 0.5,
        // origin 2 and direction -1, t0 = 2.5 and t1 = 1.5 are swapped.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return std::nullopt;
    }
    // The box lies wholly behind the origin. When the origin is inside, only enter is negative,
    // and the distance becomes 0.
    if (leave < 0) return std::nullopt;
    // Local parameter t equals the world one because direction was transformed alongside.
    return std::max(0.0f, enter) * glm::length(ray.direction);
}

}  // namespace

std::optional<RayHit> raycast(const World& world, const Ray& ray, float maxDistance) {
    std::optional<RayHit> best;
    world.forEachNode([&](Node& node) {
        const auto* box = node.get<HitBox>();
        if (box == nullptr || !box->enabled || !node.activeInTree()) return;
        const auto distance = intersect(*box, ray);
        if (!distance || *distance > maxDistance) return;
        // On equal distances the node visited first stays.
        if (!best || *distance < best->distance) best = RayHit{&node, *distance};
    });
    return best;
}

}  // namespace platform
