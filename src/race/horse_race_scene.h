#pragma once
// The horse race scene "HorseRaceGame", built from its authored data.
#include "handoff/handoff.h"

namespace platform {
class World;
}

namespace race {

inline constexpr const char* kSceneName = handoff::scene::kHorseRace;

// Refused data logs one line naming the file and the field and goes straight back to the
// machine, which then credits nothing.
void buildHorseRaceGame(platform::World& world);

}  // namespace race
