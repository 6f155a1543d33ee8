#pragma once
// The dice game's scene, "demoDice", and the part of it a throw plays on.
#include "dice/dice.h"
#include "dice/dice_table.h"
#include "platform/core/world.h"

namespace dice {

void buildDemoDice(platform::World& world);

// The table, the dice manager and the spawn point. Undrawn (a simulation that only counts
// throws), the table has no meshes and the dice no mesh and no shading.
struct ThrowStage {
    DiceTable& table;
    Dice& dice;
    platform::Node& spawnPoint;
};
ThrowStage buildThrowStage(platform::World& world, bool drawn);

}  // namespace dice
