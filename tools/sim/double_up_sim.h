#pragma once
// The double-up game's expected value, played through the game's own deck, shuffle and rule:
// a player who calls a colour (or a suit) every time and collects after k right calls.
#include <cstdint>
#include <functional>
#include <vector>

#include "cards/rules/double_up.h"

namespace cards::sim {

struct DoubleUpOptions {
    std::uint64_t visits = 1'000'000;
    std::uint64_t seed = 1;
    int maxWins = 8;  // the largest k
};

// Per coin staked, for one kind of call collected after k right calls.
struct DoubleUpRow {
    int collectAfter = 0;
    double simulated = 0;
    double ci95 = 0;         // half width
    double fairShuffle = 0;  // exact, as a uniformly shuffled deck would give it
};

struct DoubleUpSheet {
    DoubleUpOptions options;
    std::vector<DoubleUpRow> colour;  // always "red"
    std::vector<DoubleUpRow> suit;    // always "Heart"
    // The first card's chance to be red: dealt, and exact for the game's own shuffle.
    double firstRedSimulated = 0;
    double firstRedExact = 0;
    double seconds = 0;
};

DoubleUpSheet simulateDoubleUp(const DoubleUpOptions& options);

// The chance that the first card dealt is one of the wanted, exactly, for the game's shuffle of
// the standard deck: each card's place is followed through every swap of the shuffle.
double exactFirstCardChance(const std::function<bool(const cards::CardDef&)>& wanted);

// Expected amount per coin for a fair shuffle: f^k × the chance of k right calls in a row.
double fairShuffleValue(cards::CallKind kind, int collectAfter);

// zorvella-sim --game doubleup [--visits N] [--seed S] [--max-wins K] [--json]
int doubleUpMain(int argc, char** argv);

}  // namespace cards::sim
