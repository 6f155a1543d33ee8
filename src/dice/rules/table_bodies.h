#pragma once
// The table the dice fall on, as rigid bodies: the felt and the clear walls above the rails
// around it, under the table's own pull, and the point above it the dice are thrown from.
#include <glm/glm.hpp>

#include "platform/physics/rigid_bodies.h"

namespace dice {

// The felt's inner edges in world units, z growing away from the player; the rails stand
// around it.
struct TableSize {
    float left = -10.0f, right = 10.0f, nearEdge = -9.0f, farEdge = 11.0f;
    float wallHeight = 24.0f;  // the clear walls that keep a die on the table, bounces included
    float railHeight = 1.4f, railWidth = 1.6f;
};

inline constexpr glm::vec3 kTableGravity{0.0f, -60.0f, 0.0f};
// Above the near end of the felt, so the dice fly away from the player.
inline constexpr glm::vec3 kSpawnPoint{0.0f, 10.0f, -6.0f};

// The felt and the four walls, fixed in place.
void addTableBodies(platform::RigidWorld& bodies, const TableSize& size);

}  // namespace dice
