#pragma once
// Shapes in world space that several parts of the engine speak: drawing, hit tests, physics.
#include <glm/glm.hpp>

namespace platform {

struct Ray {
    glm::vec3 origin;
    glm::vec3 direction;
};

// An axis-aligned box.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};
    glm::vec3 size() const { return extents * 2.0f; }
};

}  // namespace platform
