#pragma once
// How fast the random source draws on one thread: the yardstick every speed figure of the
// simulator is read against, since it measures the machine and nothing of the game.
#include <cstdint>

namespace sim_files {

// Seconds a raw draw takes this thread, over about the given number of draws.
double secondsPerDraw(std::uint64_t draws);

// Raw draws per second on this thread: the best of a few parts of about the given time.
double rngDrawsPerSecond(double seconds);

// How many raw draws one thread makes in the time one item (a race, a throw, a visit) takes,
// when `threads` threads together made itemsPerSecond.
inline double drawsPerItem(double drawsPerSecond, double itemsPerSecond, int threads) {
    return itemsPerSecond > 0 ? drawsPerSecond * threads / itemsPerSecond : 0;
}

}  // namespace sim_files
