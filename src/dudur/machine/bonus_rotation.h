#pragma once
// The rotation of the five bonus games that every trigger moves on by one: the rule the
// machine follows and the simulator counts with.

namespace dudur {

inline constexpr int kPickBonusGame = 1;  // then the wheel, the memory game, the dice, the horse race
inline constexpr int kBonusGames = 5;
// Where a fresh install's rotation stands (the profile's first-run value): its first trigger
// starts the horse race and its second the pick bonus.
inline constexpr int kFreshInstallBonusGame = 4;
// The bonus-spin offer comes when a spin stops with this many attempts counted since the last
// (the profile's nextBonus).
inline constexpr int kSpinsPerBonusOffer = 30;

// The game a trigger starts when the rotation stands at game.
constexpr int nextBonusGame(int game) { return game + 1 > kBonusGames ? 1 : game + 1; }

}  // namespace dudur
