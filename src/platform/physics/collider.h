#pragma once
// Box colliders that pointer rays hit.
#include <optional>

#include "platform/core/geometry.h"
#include "platform/core/object.h"

namespace platform {

class World;

class HitBox : public Component {
public:
    HitBox() = default;
    explicit HitBox(glm::vec3 boxSize) : size(boxSize) {}
    bool enabled = true;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f, 1.0f, 0.2f};  // local units, before the object's scale
};

struct RayHit {
    Node* node = nullptr;
    float distance = 0;
};

// The nearest enabled collider of an active object along the ray, within maxDistance.
std::optional<RayHit> raycast(const World& world, const Ray& ray, float maxDistance);

}  // namespace platform
