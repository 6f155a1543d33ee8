/*
 * Builds a die's solid from its face directions and lays out the pips of a side. The solid is
 * found by intersecting planes: every three of them may give a corner, the corners inside all the
 * planes are kept, and each face then collects those on its own plane and sorts them around its
 * centre. A table that fails a check gives an empty shape, never a partial one.
 */
#include "dice/rules/die_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dice {
namespace {

constexpr float kHalf = 0.5f;
constexpr float kOnPlane = 1e-4f;

// Looser than the plane test, because one corner worked out from different planes differs by
// rounding.
bool sameCorner(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b) < kOnPlane * 10; }

}  // namespace

DieShape shapeFromFaces(const std::vector<glm::vec3>& directions) {
    std::vector<glm::vec3> normals;
    for (const glm::vec3& d : directions) {
        if (glm::length(d) < 1e-6f) return {};
        // Only the direction counts: table entries need not be unit length, and every plane still
        // lies at 0.5 from the centre.
        normals.push_back(glm::normalize(d));
    }
    // Four planes are the fewest that can enclose a volume.
    if (normals.size() < 4) return {};

    // The corners: where three face planes meet inside every other face's plane.
    DieShape shape;
    const std::size_t n = normals.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            for (std::size_t k = j + 1; k < n; ++k) {
                const glm::vec3 &a = normals[i], &b = normals[j], &c = normals[k];
                const float det = glm::dot(a, glm::cross(b, c));
                // Normals that lie in one plane, such as those of two opposite faces and any
                // third, share no single point, and the division below would be by zero.
                if (std::abs(det) < 1e-6f) continue;
                // Solves a·p = b·p = c·p = 0.5. For the normals along x, y and z, det is 1 and p
                // is (0.5, 0.5, 0.5), a corner of the unit cube.
                const glm::vec3 p = kHalf * (glm::cross(b, c) + glm::cross(c, a) + glm::cross(a, b)) / det;
                const bool inside = std::all_of(normals.begin(), normals.end(), [&](const glm::vec3& m) {
                    return glm::dot(m, p) <= kHalf + kOnPlane;
                });
                if (!inside) continue;
                // Where more than three planes meet, several triples give the same corner; it is
                // kept once.
                if (std::none_of(shape.corners.begin(), shape.corners.end(),
                                 [&](const glm::vec3& q) { return sameCorner(p, q); }))
                    shape.corners.push_back(p);
            }

    for (std::size_t i = 0; i < n; ++i) {
        DieFace face{static_cast<int>(i) + 1, normals[i], {}};
        for (const glm::vec3& p : shape.corners)
            if (std::abs(glm::dot(normals[i], p) - kHalf) < kOnPlane) face.corners.push_back(p);
        // A direction whose plane only touches the solid at an edge or a corner is no face: the
        // solid does not close as the table says.
        if (face.corners.size() < 3) return {};
        glm::vec3 centre(0.0f);
        for (const glm::vec3& p : face.corners) centre += p;
        centre /= static_cast<float>(face.corners.size());
        const glm::vec3 u = glm::normalize(face.corners[0] - centre);
        // u and v span the face, and v is the normal crossed with u, so rising angles run
        // counter-clockwise seen from outside. The corner that sets u has angle 0 and need not
        // come first after the sort, as atan2 starts at -π.
        const glm::vec3 v = glm::cross(face.normal, u);
        std::sort(face.corners.begin(), face.corners.end(), [&](const glm::vec3& p, const glm::vec3& q) {
            return std::atan2(glm::dot(p - centre, v), glm::dot(p - centre, u)) <
                   std::atan2(glm::dot(q - centre, v), glm::dot(q - centre, u));
        });
        shape.faces.push_back(std::move(face));
    }
    return shape;
}

std::vector<glm::vec2> pipLayout(int side) {
    constexpr float a = 0.5f;
    const glm::vec2 centre{0, 0};
    // The first two are diagonal opposites, so sides 2 and 3 can use them alone.
    const glm::vec2 corners[4] = {{-a, -a}, {a, a}, {-a, a}, {a, -a}};
    auto ring = [](int count, float radius) {
        std::vector<glm::vec2> pips;
        for (int i = 0; i < count; ++i) {
            // The first pip lies on the x axis and the rest follow at equal angles, 45 degrees
            // apart for a count of 8.
            const float t =
                2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(count);
            pips.emplace_back(radius * std::cos(t), radius * std::sin(t));
        }
        return pips;
    };
    switch (side) {
        case 1:
            return {centre};
        case 2:
            return {corners[0], corners[1]};
        case 3:
            return {corners[0], centre, corners[1]};
        case 4:
            return {corners[0], corners[1], corners[2], corners[3]};
        case 5:
            return {corners[0], corners[1], corners[2], corners[3], centre};
        case 6:
            return {{-a, -a}, {-a, 0}, {-a, a}, {a, -a}, {a, 0}, {a, a}};
        case 7: {
            auto pips = ring(6, 0.6f);
            pips.push_back(centre);
            return pips;
        }
        case 8:
            return ring(8, 0.6f);
        case 9: {
            auto pips = ring(8, 0.62f);
            pips.push_back(centre);
            return pips;
        }
        case 10: {
            auto pips = ring(7, 0.64f);
            for (const glm::vec2& p : ring(3, 0.22f)) pips.push_back(p);
            return pips;
        }
        // A side outside 1 to 10 has no pips.
        default:
            return {};
    }
}

}  // namespace dice
