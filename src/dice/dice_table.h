#pragma once
// The table the dice fall on: its rigid bodies, stepped at the engine's fixed step, and its
// meshes: the felt, the gold rails, and the shadows the dice cast on the felt.
#include <memory>

#include "dice/rules/table_bodies.h"
#include "platform/core/behaviour.h"
#include "platform/physics/rigid_bodies.h"

namespace dice {

// Drawing orders of the table's meshes, back to front.
enum TableLayer : int { kFelt = 1, kShadows = 2, kDice = 3 };

class DiceTable : public platform::Behaviour {
public:
    TableSize size;
    // Shared with the dice, whose bodies live in it, so it outlives whichever object goes last.
    std::shared_ptr<platform::RigidWorld> bodies = std::make_shared<platform::RigidWorld>();

    // The fixed bodies and the meshes of the table, once.
    void build();
    void fixedStep() override;
    // Each shown die's shadow, cast along the scene's light onto the felt.
    void afterFrame() override;

private:
    platform::NodeRef shadows_;
};

}  // namespace dice
