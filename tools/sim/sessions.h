#pragma once
// Whole player sessions: a new player's balance, spin after spin at the machine's default lines
// and bet, with every way the game gives coins (line wins, the bonus rotation, the free bonus
// and the out-of-money gift), through the same rule code as the spins.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim_core.h"

namespace dudur::sim {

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
    // What a visit of a bonus game of its own scene pays, as a multiple of the bet per line. Those
    // games' rules are not in the machine's code, so a visit counts at this mean.
    double otherGamePay = 0;  // 0: the pick bonus's mean
    bool moreBonus = false;
};

// The rates are per spin; the shares of sessions are of all sessions.
struct SessionReport {
    SessionOptions options;  // lines and the other games' pay resolved
    float startBalance = 0;
    float betPerLine = 1;
    std::uint64_t spins = 0;
    std::uint64_t wins = 0, bigWins = 0, bonusTurns = 0, pickBonuses = 0, otherGames = 0, freeBonuses = 0;
    std::uint64_t gifts = 0;
    std::uint64_t screensWithoutPayingSymbol = 0;
    double lineWon = 0, bonusWon = 0, giftWon = 0, staked = 0;
    // Sessions that needed the out-of-money gift within 50, 100 and 500 spins.
    std::uint64_t ranOutWithin50 = 0, ranOutWithin100 = 0, ranOutWithin500 = 0;
    std::vector<float> finalBalances;  // sorted
    double percentile(double p) const;
    double share(std::uint64_t count) const {
        return spins > 0 ? static_cast<double>(count) / static_cast<double>(spins) : 0;
    }
    double sessionShare(std::uint64_t count) const {
        return options.sessions > 0 ? static_cast<double>(count) / static_cast<double>(options.sessions) : 0;
    }
};

// A symbol that can pay on a line: the cherry, the bars, the sevens and both wilds.
bool isPayingSymbol(const MachineDefinition& machine, int symbol);

std::optional<SessionReport> runSessions(const MachineDefinition& machine, const SessionOptions& options,
                                         float startBalance, std::string& error);

}  // namespace dudur::sim
