#pragma once
// Whole player sessions: a new player's balance, spin after spin at the machine's default lines
// and bet, with every way the game gives coins (line wins, the bonus rotation, the free bonus
// and the out-of-money gift), through the same rule code as the spins and the bonus games.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "handoff/bonus_games.h"
#include "memory/rules/board_file.h"
#include "race/rules/race_rules.h"
#include "sim_core.h"
#include "wheel/rules/spin_wheel_setup.h"

namespace dudur::sim {

// The bonus games of their own scenes, as their own rule code plays a visit.
struct SceneGames {
    wheel::SpinWheelSetup wheel;
    bool wheelPaid = true;  // the kind of turn the scene offers first
    memory::BoardData memory;
    race::RaceSetup race;
    // The scores of real throws through the dice scene's physics. A throw takes about a
    // millisecond, too slow to play at every visit, so a visit draws one of these.
    std::vector<int> diceScores;
};

// Reads the wheel's configuration, the memory board and the race from the authored files (locate
// turns a path under the assets folder into a file), and throws the dice pool, seeded, on this
// many threads (the pool is the same at any count).
std::optional<SceneGames> loadSceneGames(const std::function<std::string(const std::string&)>& locate,
                                         std::uint64_t diceThrows, std::uint64_t seed, int threads,
                                         std::string& error);

// A machine on a new player's way through the lobby: played from the spin on which the player's
// level reaches levelToUnlock (the first machine from the start), every line of it unless the
// options say otherwise for a way of one machine.
struct RouteMachine {
    std::string name;
    MachineDefinition machine;
    int levelToUnlock = 0;
};

// The spins a new player takes to reach each machine of the route when every spin request is
// paid, by the profile's level rule (the experience is the coins staked): 0 for the first,
// nothing for a machine more than a billion spins away.
std::vector<std::optional<std::uint64_t>> exactSpinsToReach(const std::vector<RouteMachine>& route,
                                                            float betPerLine);

struct SessionOptions {
    std::uint64_t sessions = 10'000;
    std::uint64_t spinsPerSession = 500;
    std::uint64_t seed = 1;
    int threads = 1;
    int lines = 0;    // 0: every payline, as a new player finds the machine
    int betStep = 0;  // the first bet step, as a new player finds it
    // The pace of play: one spin request every so many seconds. It sets how many spins pass
    // between free bonuses (one every 3 hours of the wall clock).
    double secondsPerSpin = 5;
    bool moreBonus = false;
};

// One game of the rotation: its visits, what its rules returned and what the balance was credited
// (the machine's rule for returning amounts: a wheel turn's price no more than the balance).
struct GameTally {
    std::uint64_t visits = 0;
    double returned = 0, credited = 0;
    double meanReturned() const { return visits > 0 ? returned / static_cast<double>(visits) : 0; }
    double meanCredited() const { return visits > 0 ? credited / static_cast<double>(visits) : 0; }
};

// The value below which a share p of the sorted values lies, between neighbours.
double percentileOf(const std::vector<float>& sorted, double p);

// How the players fared on one machine of the route.
struct RouteTally {
    std::string name;
    int levelToUnlock = 0;
    int lines = 0;
    std::optional<std::uint64_t> exactSpinsToReach;
    std::vector<float> spinsToReach;  // of the sessions that got there, sorted
    std::uint64_t spins = 0;
    double lineWon = 0, staked = 0;
};

// The rates are per spin; the shares of sessions are of all sessions.
struct SessionReport {
    SessionOptions options;  // lines resolved
    float startBalance = 0;
    float betPerLine = 1;
    std::uint64_t diceThrows = 0;  // the pool the dice visits drew from
    std::uint64_t spins = 0;
    std::uint64_t wins = 0, bigWins = 0, bonusTurns = 0, freeBonuses = 0;
    std::vector<GameTally> games =
        std::vector<GameTally>(handoff::rotationLength());  // by the rotation's number, from 1
    const GameTally& game(int number) const { return games[static_cast<std::size_t>(number - 1)]; }
    std::uint64_t gifts = 0;
    std::uint64_t screensWithoutPayingSymbol = 0;
    double lineWon = 0, bonusWon = 0, giftWon = 0, staked = 0;  // bonusWon: every game's credit
    // Sessions that needed the out-of-money gift within 50, 100 and 500 spins.
    std::uint64_t ranOutWithin50 = 0, ranOutWithin100 = 0, ranOutWithin500 = 0;
    // Sessions that ended with too few coins for a spin and too many for the gift: a player who
    // keeps the bet can play no more.
    std::uint64_t endedBelowStake = 0;
    std::vector<float> finalBalances;  // sorted
    std::vector<RouteTally> route;
    double percentile(double p) const { return percentileOf(finalBalances, p); }
    double share(std::uint64_t count) const {
        return spins > 0 ? static_cast<double>(count) / static_cast<double>(spins) : 0;
    }
    double sessionShare(std::uint64_t count) const {
        return options.sessions > 0 ? static_cast<double>(count) / static_cast<double>(options.sessions) : 0;
    }
};

std::optional<SessionReport> runSessions(const std::vector<RouteMachine>& route, const SceneGames& games,
                                         const SessionOptions& options, float startBalance,
                                         std::string& error);

}  // namespace dudur::sim
