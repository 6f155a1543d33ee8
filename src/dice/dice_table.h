#pragma once
// The table the dice fall on: its rigid bodies (the felt, the rails and the clear walls above
// them), stepped at the engine's fixed step, and its meshes: the felt, the gold rails, and the
// shadows the dice cast on the felt.
#include <memory>

#include "platform/core/behaviour.h"
#include "platform/physics/rigid_bodies.h"

namespace dice {

// The felt's inner edges in world units, z growing away from the player; the rails stand
// around it.
struct TableSize {
    float left = -10.0f, right = 10.0f, nearEdge = -9.0f, farEdge = 11.0f;
    float wallHeight = 24.0f;  // the clear walls that keep a die on the table, bounces included
    float railHeight = 1.4f, railWidth = 1.6f;
};

// Drawing orders of the table's meshes, back to front.
enum TableLayer : int { kFelt = 1, kShadows = 2, kDice = 3 };

class DiceTable : public platform::Behaviour {
public:
    TableSize size;
    // Shared with the dice, whose bodies live in it, so it outlives whichever object goes last.
    std::shared_ptr<platform::RigidWorld> bodies = std::make_shared<platform::RigidWorld>();

    // The fixed bodies and the meshes of the table, once.
    void build();
    // The fixed bodies alone: a table that is not drawn, or one whose bodies were cleared.
    void buildBodies();
    void fixedStep() override;
    // Each shown die's shadow, cast along the scene's light onto the felt.
    void afterFrame() override;

private:
    platform::NodeRef shadows_;
};

}  // namespace dice
