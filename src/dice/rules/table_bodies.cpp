/*
 * Encloses the playing area with five fixed boxes, a floor slab and four walls, sized from
 * TableSize and added to the caller's world.
 */
#include "dice/rules/table_bodies.h"

namespace dice {
namespace {

constexpr float kFloorDepth = 2.0f;
// Each multiplied by a die's own: a die keeps little of its speed on the felt, and most of it
// off the walls.
constexpr platform::BodySettings kFeltSurface{.mass = 0, .friction = 0.7f, .restitution = 0.5f};
constexpr platform::BodySettings kWallSurface{.mass = 0, .friction = 0.7f, .restitution = 1.0f};

}  // namespace

void addTableBodies(platform::RigidWorld& bodies, const TableSize& size) {
    const float l = size.left, r = size.right, n = size.nearEdge, f = size.farEdge;
    const float width = r - l, depth = f - n, w = size.railWidth;
    const glm::vec3 middle{(l + r) * 0.5f, 0.0f, (n + f) * 0.5f};
    // Boxes are given by centre and half extents, so full sizes are halved below.
    auto fixed = [&](const platform::BodySettings& surface, glm::vec3 centre, glm::vec3 half) {
        platform::BodySettings placed = surface;
        placed.position = centre;
        bodies.add(platform::BodyShape::box(half), placed);
    };
    // Sunk by half its depth so the felt's top lies at y = 0; widened by the rail width to reach
    // under the walls.
    fixed(kFeltSurface, middle - glm::vec3(0, kFloorDepth * 0.5f, 0),
          {width * 0.5f + w, kFloorDepth * 0.5f, depth * 0.5f + w});
    const float half = size.wallHeight * 0.5f;
    // Inner faces sit on the felt's edge: by default x spans -11.6 to -10. The side walls' extra
    // length closes the corners.
    fixed(kWallSurface, {l - w * 0.5f, half, middle.z}, {w * 0.5f, half, depth * 0.5f + w});
    fixed(kWallSurface, {r + w * 0.5f, half, middle.z}, {w * 0.5f, half, depth * 0.5f + w});
    fixed(kWallSurface, {middle.x, half, n - w * 0.5f}, {width * 0.5f, half, w * 0.5f});
    fixed(kWallSurface, {middle.x, half, f + w * 0.5f}, {width * 0.5f, half, w * 0.5f});
}

}  // namespace dice
