#pragma once
// The output surface and the portrait reference screen (480 × 800) letterboxed into it.
// Scripts and layouts speak reference pixels; drawing and input speak output pixels.
#include <glm/glm.hpp>

namespace platform {

class Display {
public:
    static constexpr glm::vec2 kReference{480.0f, 800.0f};

    void setOutputSize(glm::ivec2 size) { output_ = size; }
    glm::ivec2 outputSize() const { return output_; }
    float referenceScale() const;
    glm::vec2 referenceOrigin() const;
    glm::vec2 fromReference(glm::vec2 reference) const { return referenceOrigin() + reference * referenceScale(); }
    glm::vec2 toReference(glm::vec2 output) const { return (output - referenceOrigin()) / referenceScale(); }

    // Output pixels along the bottom kept for an ad banner: the reference screen letterboxes
    // into the rest, so the banner sits below the game and covers none of its controls.
    void setReservedBottom(int pixels) { reservedBottom_ = pixels; }
    int reservedBottom() const { return reservedBottom_; }

    // Output pixels per density-independent pixel (the banner size rules speak those).
    float density = 1.0f;
    float heightInDensityPixels() const { return static_cast<float>(output_.y) / density; }

    // Keep the screen from dimming while the game runs.
    bool keepScreenOn = false;

    // The output pixels from the top left that the game fills: all but the banner's strip.
    glm::vec2 gameArea() const;

private:

    glm::ivec2 output_{480, 800};
    int reservedBottom_ = 0;
};

}  // namespace platform
