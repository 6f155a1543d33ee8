#pragma once
// The rotation of the bonus games (the places of the table in handoff/bonus_games.h) that every
// trigger moves on by one: the rule the machine follows and the simulator counts with.
#include "handoff/bonus_games.h"

namespace dudur {

// The pick bonus's place, the first: the game the machine plays on its own board.
inline constexpr int kPickBonusGame = 1;
// Where a fresh install's rotation stands (the profile's first-run value): its first trigger
// starts the horse race and its second the pick bonus.
inline constexpr int kFreshInstallBonusGame = 4;
// The bonus-spin offer comes when a spin stops with this many attempts counted since the last
// (the profile's nextBonus).
inline constexpr int kSpinsPerBonusOffer = 30;

// The game a trigger starts when the rotation stands at game.
inline int nextBonusGame(int game) { return game + 1 > handoff::rotationLength() ? 1 : game + 1; }

}  // namespace dudur
