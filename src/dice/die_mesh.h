#pragma once
// A die's mesh: its solid's faces, each showing its own cell of the material's picture (cells
// in side order, left to right and top to bottom), and the light that falls on them.
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "dice/rules/die_shape.h"
#include "platform/render/mesh.h"

namespace dice {

struct DieMesh {
    platform::Mesh mesh;
    std::vector<int> faceOfVertex;  // index into the shape's faces
};

DieMesh dieMesh(const DieShape& shape, int columns, int rows);

// Each face as bright as the light that falls on it at this rotation; the picture gives the colour.
void shadeDie(DieMesh& die, const DieShape& shape, const glm::quat& rotation, const glm::vec3& toLight);

}  // namespace dice
