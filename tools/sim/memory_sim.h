#pragma once
// Visits of the memory game played through its own rules (the deal, the shuffle and the end on a
// third copy), beside the same figures computed exactly.
#include <cstdint>
#include <map>
#include <vector>

#include "memory/rules/board_file.h"
#include "platform/core/random.h"

namespace memory::sim {

// How the player picks the next face-down card. Turned cards stay face up, so every player sees
// the same and no face-down card tells more than another: any way of picking meets the same law.
enum class Strategy { random, inOrder };

// One visit: the board dealt and shuffled as the scene does, then cards turned until one ends it.
struct Visit {
    int prize = 0;
    int turns = 0;
};
// cards and turned are scratch space, kept by the caller so that many visits reuse them.
Visit playVisit(const BoardData& board, Strategy strategy, platform::Random& random, std::vector<int>& cards,
                std::vector<int>& turned);

struct Visits {
    std::uint64_t visits = 0;
    std::map<int, std::uint64_t> prizes;  // coins won -> visits
    std::vector<std::uint64_t> turns;     // cards turned -> visits
    double meanPrize = 0;
    double prizeCi95 = 0;  // half the width of the mean's 95% interval
    double meanTurns = 0;
};

struct Exact {
    std::map<int, double> prizes;  // coins won -> probability
    std::vector<double> turns;     // cards turned -> probability
    double meanPrize = 0;
    double meanTurns = 0;
};

Visits simulate(const BoardData& board, Strategy strategy, std::uint64_t visits, std::uint64_t seed);
// Every picture is as likely to come up three times first; the turns follow from counting the ways
// to turn t cards with no picture three times, the coefficient of x^t in (1 + 3x + 3x^2)^k.
Exact exact(const BoardData& board);

// zorvella-sim --game memory: reads its own options and prints the sheet; the process's exit code.
int run(int argc, char** argv);

}  // namespace memory::sim
