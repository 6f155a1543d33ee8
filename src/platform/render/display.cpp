#include "platform/render/display.h"

#include <algorithm>

namespace platform {

float Display::referenceScale() const {
    const glm::vec2 out(output_);
    return std::max(1e-3f, std::min(out.x / kReference.x, out.y / kReference.y));
}

glm::vec2 Display::referenceOrigin() const { return (glm::vec2(output_) - kReference * referenceScale()) * 0.5f; }

}  // namespace platform
