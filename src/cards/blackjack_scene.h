#pragma once
// The double-up table, the scene the machine opens as "Blackjack".
#include "handoff/handoff.h"
#include "platform/core/world.h"

namespace cards {

inline constexpr const char* kSceneName = handoff::scene::kDoubleUp;

void buildBlackjack(platform::World& world);

}  // namespace cards
