// The lobby's machines as the simulator plays them: each one's return by enumeration and by its
// spins, and --machine's names.
#include "lobby_machines.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "dudur/machine/machine.h"
#include "sim_core.h"

namespace dudur::sim {
namespace {

std::string locate(const std::string& relative) {
    const char* assets = std::getenv("ZORVELLA_ASSETS");
    return std::string(assets != nullptr ? assets : "assets") + "/" + relative;
}

const std::vector<LobbyMachine>& lobby() {
    static const std::vector<LobbyMachine> machines = [] {
        std::string error;
        auto read = readLobbyMachines(locate, error);
        if (!read) ADD_FAILURE() << error;
        return read.value_or(std::vector<LobbyMachine>{});
    }();
    return machines;
}

MachineDefinition load(const LobbyMachine& entry) {
    std::string error;
    auto machine = loadMachineFile(entry.file, error);
    if (!machine) ADD_FAILURE() << error;
    return machine.value_or(MachineDefinition{});
}

void expectBinomial(std::uint64_t observed, std::uint64_t trials, double p, const std::string& what) {
    const double n = static_cast<double>(trials);
    EXPECT_NEAR(static_cast<double>(observed), n * p, 4.5 * std::sqrt(n * p * (1 - p)) + 1e-9) << what;
}

// The spread of a spin of every line at bet 1 another way: the sum over pairs of lines of what
// they win together, each pair by what its two lines see on each reel (one face where they share
// the row, two faces of one stop where they do not, nothing but blanks on a blank stop).
double spreadByLinePairs(const MachineDefinition& machine) {
    constexpr size_t kNothing = 8, kClasses = 9;  // the paying symbols 0 to 7, and nothing
    constexpr double kBlank = 1 - 5 / 9.99;
    const SymbolDrawer drawer(frequencies(machine));
    std::array<std::array<double, kClasses>, kNumReels> law{};
    for (int r = 0; r < kNumReels; ++r) {
        const std::vector<int> weights = drawer.lawWeights(r);
        double total = 0;
        for (const int w : weights) total += w;
        for (size_t s = 0; s < weights.size(); ++s)
            law[static_cast<size_t>(r)][isPayingSymbol(static_cast<int>(s)) ? s : kNothing] +=
                weights[s] / total;
    }
    // What a pair of faces of one reel shows, with its chance: (class, class) → chance.
    const auto faces = [&](size_t reel, bool sameRow) {
        std::vector<std::tuple<size_t, size_t, double>> out;
        for (size_t x = 0; x < kClasses; ++x)
            for (size_t y = 0; y < kClasses; ++y) {
                double p = sameRow ? (x == y ? (1 - kBlank) * law[reel][x] : 0)
                                   : (1 - kBlank) * law[reel][x] * law[reel][y];
                if (x == kNothing && y == kNothing) p += kBlank;
                if (p > 0) out.emplace_back(x, y, p);
            }
        return out;
    };
    const std::array<Row, kNumReels> middle{Row::Middle, Row::Middle, Row::Middle};
    double value[kClasses][kClasses][kClasses];
    double thirdMean[kClasses][kClasses] = {};  // over the third reel's faces, on no blank stop
    for (size_t a = 0; a < kClasses; ++a)
        for (size_t b = 0; b < kClasses; ++b)
            for (size_t c = 0; c < kClasses; ++c) {
                LineValues v{};
                std::array<float, kNumReels> blank{};
                const std::array<size_t, 3> k{a, b, c};
                for (size_t j = 0; j < kNumReels; ++j) {
                    blank[j] = k[j] == kNothing ? 0.5f : 0.0f;
                    v[j] = k[j] == kNothing ? 0.5f : static_cast<float>(k[j]);
                }
                value[a][b][c] = evaluateLine(v, middle, blank, PayContext{}).winningValue;
                thirdMean[a][b] += law[2][c] * value[a][b][c];
            }
    double together = 0;
    for (const PaylineSpec& l : machine.paylines)
        for (const PaylineSpec& m : machine.paylines) {
            const bool sameThird = l.rows[2] == m.rows[2];
            for (const auto& [x0, y0, p0] : faces(0, l.rows[0] == m.rows[0]))
                for (const auto& [x1, y1, p1] : faces(1, l.rows[1] == m.rows[1])) {
                    double third = kBlank * value[x0][x1][kNothing] * value[y0][y1][kNothing];
                    if (!sameThird) third += (1 - kBlank) * thirdMean[x0][x1] * thirdMean[y0][y1];
                    for (size_t c = 0; c < kClasses && sameThird; ++c)
                        third += (1 - kBlank) * law[2][c] * value[x0][x1][c] * value[y0][y1][c];
                    together += p0 * p1 * third;
                }
        }
    const double mean = static_cast<double>(machine.paylines.size()) * exactLine(machine, Options{}).rtp;
    return std::sqrt(together - mean * mean) / static_cast<double>(machine.paylines.size());
}

TEST(LobbyMachines, EveryMachineReturnsNinetyFourToNinetySevenPercentAtEveryBet) {
    ASSERT_EQ(lobby().size(), 5u);
    for (const LobbyMachine& entry : lobby()) {
        const MachineDefinition machine = load(entry);
        ASSERT_EQ(machine.maxBet, kMaxBet) << entry.name;
        for (int step = 0; step < machine.maxBet; ++step) {
            Options options;
            options.betStep = step;
            const double rtp = exactLine(machine, options).rtp;
            EXPECT_GE(rtp, 0.94) << entry.name << " at bet step " << step;
            EXPECT_LE(rtp, 0.97) << entry.name << " at bet step " << step;
        }
    }
}

// The enumeration of whole spins: for one line it is the line's own, and for every line it is
// what seeded runs give, the lines sharing faces and each machine's lines sharing them differently.
TEST(LobbyMachines, TheExactSpinFiguresAreTheLinesForOneLineAndTheRunsForAll) {
    for (const LobbyMachine& entry : lobby()) {
        SCOPED_TRACE(entry.name);
        const MachineDefinition machine = load(entry);
        Options one;
        one.lines = 1;
        const Exact line = exactLine(machine, one);
        const ExactSpin oneLine = exactSpin(machine, one);
        double square = 0;
        for (const auto& [prize, p] : line.prizes) square += p * prize * prize;
        EXPECT_NEAR(oneLine.rtp, line.rtp, 1e-9);
        EXPECT_NEAR(oneLine.hit, line.lineHit, 1e-9);
        EXPECT_NEAR(oneLine.bigWin, line.lineBigWin, 1e-9);
        EXPECT_NEAR(oneLine.returnSd, std::sqrt(square - line.rtp * line.rtp), 1e-9);

        Options options;
        options.spins = 500'000;
        options.seed = 5;
        options.threads = 2;
        std::string error;
        const auto report = run(machine, options, error);
        ASSERT_TRUE(report) << error;
        const ExactSpin exact = exactSpin(machine, report->options);
        EXPECT_NEAR(exact.rtp, line.rtp, 1e-9);
        const Tally& t = report->tally;
        expectBinomial(t.hits, t.spins, exact.hit, "hits");
        expectBinomial(t.bigWins, t.spins, exact.bigWin, "big wins");
        expectBinomial(t.screensWithoutPayingSymbol, t.spins, exact.screenWithoutPayingSymbol,
                       "screens without a paying symbol");
        EXPECT_NEAR(exact.returnSd, spreadByLinePairs(machine), 1e-9);
        // Rare wins of hundreds of stakes make the sample's spread wander by some 5 %.
        EXPECT_NEAR(report->returnSd(), exact.returnSd, 0.15 * exact.returnSd);
    }
}

TEST(LobbyMachines, MachineIsALobbyNameOrAFile) {
    std::string error;
    EXPECT_EQ(machineFileFor("LuckySevens", lobby(), error), locate("machines/LuckySevens.json"));
    EXPECT_EQ(machineFileFor("my/own.json", lobby(), error), "my/own.json");
    EXPECT_FALSE(machineFileFor("LuckySeven", lobby(), error));
    EXPECT_EQ(
        error,
        "--machine: the lobby has no machine named \"LuckySeven\"; its machines are ZuruduRoz, CherryNights, "
        "BarRoyale, LuckySevens, StarJackpot (or give a machine file)");
}

}  // namespace
}  // namespace dudur::sim
