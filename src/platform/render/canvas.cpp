/*
 * Splits a quad into two triangles that share the diagonal from top left to bottom right, and
 * hands them to the backend's drawTriangles, with v growing downwards.
 */
#include "platform/render/canvas.h"

namespace platform {

void Canvas::drawQuad(Texture texture, const glm::vec2 (&corners)[4], Color color) {
    const Vertex vertices[4] = {{corners[0], color, {0.0f, 0.0f}},
                                {corners[1], color, {1.0f, 0.0f}},
                                {corners[2], color, {1.0f, 1.0f}},
                                {corners[3], color, {0.0f, 1.0f}}};
    static constexpr int indices[6] = {0, 1, 2, 0, 2, 3};
    drawTriangles(texture, vertices, indices);
}

}  // namespace platform
