/*
 * Answers geometric questions about a circle in the track's plane: containment, overlap, crossing
 * by a segment, nearest edge point and signed distance. The tests count touching as a hit. The
 * queries work from Center and Radius alone; only Draw writes to the object, through its scratch
 * vector.
 */
#include "race/rules/sphere2.h"

#include <cmath>

namespace race {

bool Sphere2::IsInside(glm::vec2 point) const {
    const glm::vec2 d = point - Center;
    return glm::dot(d, d) <= Radius * Radius;
}

bool Sphere2::IsIntersectsAnotherSphere(const Sphere2& other) const {
    return glm::distance(Center, other.Center) <= Radius + other.Radius;
}

bool Sphere2::IsLineIntersects(glm::vec2 p1, glm::vec2 p2, glm::vec3& ip) const {
    const glm::vec2 d = p2 - p1;
    const glm::vec2 f = p1 - Center;
    const float a = glm::dot(d, d);
    const float b = 2 * glm::dot(f, d);
    const float c = glm::dot(f, f) - Radius * Radius;
    const float disc = b * b - 4 * a * c;
    // A segment of no length crosses nothing (and would divide by zero).
    if (disc >= 0 && a > 0) {
        const float root = std::sqrt(disc);
        // Since a > 0, the minus root is the smaller t, so the crossing nearer p1 wins. Radius 1
        // at the origin, p1 (-2, 0), p2 (2, 0): a 16, b -16, c 3, root 8, so t is 0.25 and ip (-1,
        // 0, 0).
        for (const float t : {(-b - root) / (2 * a), (-b + root) / (2 * a)}) {
            if (t >= 0 && t <= 1) {
                ip = glm::vec3(p1 + t * d, 0.0f);
                return true;
            }
        }
    }
    ip = glm::vec3(-1000.0f, -1000.0f, 0.0f);
    return false;
}

void Sphere2::ClosestSurfacePoint(glm::vec2 point, glm::vec2& ret, float& sign) const {
    const glm::vec2 v = point - Center;
    const float m = glm::length(v);
    if (m < 0.00001f) {
        ret = Center + glm::vec2(0, Radius);
        sign = -1;
        return;
    }
    // Slides the point along v by its distance from the edge: radius 2 and m 5 move it 3 inwards.
    ret = point - (m - Radius) * v / m;
    sign = m - Radius > 0 ? 1.0f : -1.0f;
}

float Sphere2::SignedDistance(glm::vec2 point) const { return glm::distance(point, Center) - Radius; }

std::vector<glm::vec3> Sphere2::Draw() {
    constexpr int kSegments = 15;
    constexpr float kStep = 24.0f;
    std::vector<glm::vec3> segments;
    segments.reserve(kSegments * 2);
    auto around = [this](float degrees) {
        const float a = glm::radians(degrees);
        tmpVector = glm::vec3(Center + Radius * glm::vec2(std::sin(a), std::cos(a)), 0.5f);
        return tmpVector;
    };
    for (int i = 0; i < kSegments; ++i) {
        segments.push_back(around(static_cast<float>(i) * kStep));
        segments.push_back(around(static_cast<float>(i + 1) * kStep));
    }
    return segments;
}

}  // namespace race
