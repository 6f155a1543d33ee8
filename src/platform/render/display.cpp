/*
 * Fits the reference screen whole and centred into the output above the reserved strip, with one
 * scale for both axes.
 */
#include "platform/render/display.h"

#include <algorithm>

namespace platform {

glm::vec2 Display::gameArea() const {
    return {static_cast<float>(output_.x), static_cast<float>(std::max(1, output_.y - reservedBottom_))};
}

float Display::referenceScale() const {
    const glm::vec2 area = gameArea();
    // A 1080 × 1920 output with nothing reserved gives min(2.25, 2.4) = 2.25; the floor keeps
    // toReference from dividing by zero.
    return std::max(1e-3f, std::min(area.x / kReference.x, area.y / kReference.y));
}

glm::vec2 Display::referenceOrigin() const { return (gameArea() - kReference * referenceScale()) * 0.5f; }

}  // namespace platform
