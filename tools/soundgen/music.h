#pragma once
// The two music loops, each over a minute long and built of sections, so that a player hears
// the tune move on rather than the seam of a short loop. Both are rendered circularly: the
// last sample leads into the first.
#include "soundgen/synth.h"

namespace soundgen {

// The machine's own loop: a calm lounge tune at 96 beats a minute, 26 bars (65 s).
Buffer machineMusic();
// The bonus games' loop: brighter and busier, 120 beats a minute, 32 bars (64 s).
Buffer bonusMusic();

}  // namespace soundgen
