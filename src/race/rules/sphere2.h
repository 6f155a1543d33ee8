#pragma once
// The small circle each horse carries as its collision circle, in the plane of the track.
#include <glm/glm.hpp>
#include <vector>

namespace race {

struct Sphere2 {
    glm::vec2 Center{0.0f};
    float Radius = 0;
    glm::vec3 tmpVector{0.0f};  // scratch for drawing

    Sphere2() = default;
    Sphere2(glm::vec2 center, float radius) : Center(center), Radius(radius) {}

    bool IsInside(glm::vec2 point) const;
    bool IsIntersectsAnotherSphere(const Sphere2& other) const;
    // The first point where the segment p1..p2 enters or leaves the circle; false, with
    // ip = (-1000, -1000, 0), when the segment never crosses its edge.
    bool IsLineIntersects(glm::vec2 p1, glm::vec2 p2, glm::vec3& ip) const;
    // sign is +1 outside the circle, -1 on or inside it; the centre itself gets the top.
    void ClosestSurfacePoint(glm::vec2 point, glm::vec2& ret, float& sign) const;
    float SignedDistance(glm::vec2 point) const;
    // The outline as 15 segments (pairs of points), clockwise from straight up, at z 0.5.
    std::vector<glm::vec3> Draw();
};

}  // namespace race
