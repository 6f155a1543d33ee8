#pragma once
// Flat bodies whose shapes tell when they start and stop touching: for pointers, pegs and the
// areas that pass under them. Bodies are placed by the game each step; nothing here pushes
// anything, so a touch is only ever reported, never answered with a bounce.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <vector>

namespace platform {

// How a body takes part: fixed ones never move; placed ones are moved by the game; loose ones
// are moved by the game too, and are the ones that notice the others (two bodies that are both
// fixed or placed never touch).
enum class BodyKind { fixed, placed, loose };

using BodyId = std::uint32_t;

// One shape started (began) or stopped touching another. Tags are the game's names for shapes.
struct Touch {
    std::uint32_t tagA = 0, tagB = 0;
    bool began = false;
    bool involves(std::uint32_t tag) const { return tagA == tag || tagB == tag; }
    std::uint32_t other(std::uint32_t tag) const { return tagA == tag ? tagB : tagA; }
};

class ContactSpace {
public:
    virtual ~ContactSpace() = default;

    virtual BodyId addBody(BodyKind kind, glm::vec2 position, float angleRadians) = 0;
    // An area reports what overlaps it; a solid shape is a body part (a peg) that an area
    // touching it reports. Two solid shapes never report each other.
    virtual void addCircle(BodyId body, glm::vec2 centre, float radius, bool area, std::uint32_t tag) = 0;
    // A convex outline of 3 to 8 points, counter-clockwise, in the body's own frame.
    virtual void addPolygon(BodyId body, std::span<const glm::vec2> points, bool area, std::uint32_t tag) = 0;
    virtual void place(BodyId body, glm::vec2 position, float angleRadians) = 0;

    // Finds what touches now, as placed; the changes since the last step are then in takeTouches.
    virtual void step(float seconds) = 0;
    virtual std::vector<Touch> takeTouches() = 0;
};

std::unique_ptr<ContactSpace> makeContactSpace();

}  // namespace platform
