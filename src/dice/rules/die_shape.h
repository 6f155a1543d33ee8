#pragma once
// The solid of a die, made from its face table: each face lies on the plane at half a unit from
// the centre across its direction, so the face the table names is the face that lies there,
// and the collider, the mesh and the reading agree by construction.
#include <glm/glm.hpp>
#include <vector>

namespace dice {

struct DieFace {
    int side = 0;
    glm::vec3 normal{0.0f};          // unit, die-local
    std::vector<glm::vec3> corners;  // die-local, counter-clockwise seen from outside
};

struct DieShape {
    std::vector<DieFace> faces;
    std::vector<glm::vec3> corners;  // every corner once: the collider's hull
};

// Face directions in side order (side 1 first). Fewer than four, or directions that do not
// close a solid, give an empty shape.
DieShape shapeFromFaces(const std::vector<glm::vec3>& directions);

// Where the pips of a side sit on a face, in units of the face's inner radius around its centre
// (x along the face's first edge, y across).
std::vector<glm::vec2> pipLayout(int side);

}  // namespace dice
