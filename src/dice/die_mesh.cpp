/*
 * Turns a die's solid into a mesh that can be lit face by face. dieMesh gives each face vertices
 * of its own, maps them into the picture cell of the face's side and notes the source face in
 * faceOfVertex. shadeDie follows those notes back to the face normals and rewrites the vertex
 * colours, so it needs the same shape the mesh was made from.
 */
#include "dice/die_mesh.h"

#include <algorithm>
#include <cmath>

namespace dice {

DieMesh dieMesh(const DieShape& shape, int columns, int rows) {
    DieMesh die;
    platform::Mesh& mesh = die.mesh;
    mesh.subMeshes.emplace_back();
    const glm::vec2 cell{1.0f / static_cast<float>(std::max(1, columns)),
                         1.0f / static_cast<float>(std::max(1, rows))};
    for (std::size_t f = 0; f < shape.faces.size(); ++f) {
        const DieFace& face = shape.faces[f];
        glm::vec3 centre(0.0f);
        for (const glm::vec3& c : face.corners) centre += c;
        centre /= static_cast<float>(face.corners.size());
        float reach = 0;
        for (const glm::vec3& c : face.corners) reach = std::max(reach, glm::length(c - centre));
        const glm::vec3 across = glm::normalize(face.corners[0] - centre);
        const glm::vec3 up = glm::cross(face.normal, across);
        const int index = face.side - 1;
        // Rows count from the top while v grows upward, hence the 1 minus. With 3 columns and 2
        // rows, side 5 has index 4, so column 1, row 1 and centre (0.5, 0.25).
        const glm::vec2 cellCentre{(static_cast<float>(index % columns) + 0.5f) * cell.x,
                                   1.0f - (static_cast<float>(index / columns) + 0.5f) * cell.y};
        // A square face fills its whole cell, corner to corner; any other fits inside it.
        const bool square = face.corners.size() == 4 &&
                            std::abs(glm::dot(face.corners[0] - centre, face.corners[1] - centre)) < 1e-4f;
        const int first = static_cast<int>(mesh.vertices.size());
        for (const glm::vec3& c : face.corners) {
            const glm::vec2 flat{glm::dot(c - centre, across), glm::dot(c - centre, up)};
            // The first corner lies at (reach, 0). A square is turned by 45 degrees so that this
            // corner lands at (0.5, 0.5) of the cell; another face keeps it at (0.5, 0).
            const glm::vec2 inCell =
                square ? glm::vec2(flat.x - flat.y, flat.x + flat.y) / (2.0f * reach) : flat / reach * 0.5f;
            // Clamped: the renderer refuses a picture corner outside the picture.
            const glm::vec2 uv = glm::clamp(cellCentre + inCell * cell, glm::vec2(0.0f), glm::vec2(1.0f));
            mesh.vertices.push_back(c);
            mesh.uvs.push_back(uv);
            mesh.colors.push_back(platform::Color::white());
            die.faceOfVertex.push_back(static_cast<int>(f));
        }
        // A fan from the first corner keeps the corners' winding: four corners give 0 1 2 and 0 2
        // 3.
        for (int i = 1; i + 1 < static_cast<int>(face.corners.size()); ++i)
            mesh.subMeshes[0].insert(mesh.subMeshes[0].end(), {first, first + i, first + i + 1});
    }
    return die;
}

void shadeDie(DieMesh& die, const DieShape& shape, const glm::quat& rotation, const glm::vec3& toLight) {
    for (std::size_t v = 0; v < die.faceOfVertex.size(); ++v) {
        const glm::vec3 normal = rotation * shape.faces[static_cast<std::size_t>(die.faceOfVertex[v])].normal;
        // A face turned away keeps 0.5; a dot product of 0.5 gives 0.8, and full brightness starts
        // near 0.83.
        const float light = std::min(1.0f, 0.5f + 0.6f * std::max(0.0f, glm::dot(normal, toLight)));
        die.mesh.colors[v] = {light, light, light, 1.0f};
    }
}

}  // namespace dice
