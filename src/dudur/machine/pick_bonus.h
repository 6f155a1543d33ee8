#pragma once
// The pick bonus's rules: the chests' prizes, their shuffle, what a board owes and what a visit
// is worth. Shared by the chest board and zorvella-sim.
#include <span>
#include <vector>

#include "platform/core/random.h"

namespace dudur {

// Picks granted by every trigger in use (three bonus symbols, the offer, the free bonus).
inline constexpr int kPicksPerBonus = 3;
// The board has room for this many chests; a machine must author at least kPicksPerBonus.
inline constexpr int kMaxChests = 12;

// Sattolo's shuffle: for n from the last index down to 1, element n swaps with one drawn from
// 0 .. n − 1, so every value leaves its place.
void RandomArrangement(std::span<float> values, platform::Random& random);

// Each chest's prize in coins: its factor times the bet per line.
std::vector<float> chestValues(std::span<const float> factors, float betPerLine);

// What a board owes a player who can no longer finish it: the prizes picked, and for each pick
// not made the average prize of the chests still closed. A player who picks without knowing
// where the prizes lie is owed on average exactly what finishing would pay.
float owedByBoard(float picked, int picksLeft, std::span<const float> closedValues);

// The expected pay of one visit for a player who picks without knowing where the prizes lie:
// every chest is equally likely to be picked, whatever the arrangement.
double expectedVisitPay(std::span<const float> factors, int picks, float betPerLine);

}  // namespace dudur
