#pragma once
// The simulator's spin loop and statistics, kept apart from zorvella-sim's option parsing so
// tests can run it in-process. All rules come from dudur/machine/machine.h.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dudur/machine/machine.h"
#include "platform/core/random.h"

namespace dudur::sim {

enum class Mode { faithful, outcome };
enum class Boost { none, doubled, tripled };

struct Options {
    Mode mode = Mode::outcome;
    std::uint64_t spins = 10'000'000;
    std::uint64_t seed = 1;
    int threads = 1;
    int lines = 0;  // 0: every payline
    int betStep = 0;
    Boost boost = Boost::none;
    bool moreBonus = false;  // the bonus symbol drawn as MostCommon, as the boost does
};

// The machine as a spin sees it under these options (the more-bonus boost changes the table).
MachineDefinition effectiveMachine(const MachineDefinition& machine, const Options& options);
PayContext payContext(const MachineDefinition& machine, const Options& options);
std::vector<Frequency> frequencies(const MachineDefinition& machine);

// Thread 0 plays the given seed itself, so a one-thread run replays the game for that seed.
std::uint64_t threadSeed(std::uint64_t seed, int thread);

using Faces = std::array<int, kFacePositions>;
using Blanks = std::array<float, kNumReels>;

// Whole strips built as the game builds them, starting with the scene-start generation.
class FaithfulSpinner {
public:
    FaithfulSpinner(const MachineDefinition& machine, const SymbolDrawer& drawer, std::uint64_t seed);
    void spin(Faces& faces, Blanks& blanks);

private:
    void generate(bool iconsSet, Blanks& blanks);

    platform::Random random_;
    const SymbolDrawer& drawer_;
    std::array<int, kNumReels> lengths_{};
    std::array<std::vector<int>, kNumReels> strips_;
    Faces faces_{};
};

// Per reel only the blank roll and the three faces: the same laws for far fewer draws.
class OutcomeSpinner {
public:
    OutcomeSpinner(const SymbolDrawer& drawer, std::uint64_t seed) : random_(seed), drawer_(drawer) {}
    void spin(Faces& faces, Blanks& blanks) {
        platform::Random local = random_;  // in registers for the whole spin
        for (int r = 0; r < kNumReels; ++r) {
            blanks[static_cast<size_t>(r)] = blankRoll(local);
            // Bottom, Middle, Top: the order in which a strip draws its last three positions.
            for (int row = 2; row >= 0; --row)
                faces[static_cast<size_t>(3 * r + row)] = drawer_.draw(local, r);
        }
        random_ = local;
    }

private:
    platform::Random random_;
    const SymbolDrawer& drawer_;
};

// Every line outcome computed once through evaluateLine and lineBonus, so a spin is paid with
// table look-ups instead of re-running the rules. Reel values that no line can tell apart
// (their whole slices of the table agree) share a class, which keeps the table small enough
// for the first-level cache.
class LineTable {
public:
    static constexpr size_t kMaxSymbols = 64;

    struct Entry {
        float value = 0;          // winningValue
        std::uint16_t prize = 0;  // index into prizeValues()
        std::uint8_t bonus = 0;   // LineBonus::count
        bool longSpin = false;
    };

    // The machine's table must hold at most kMaxSymbols entries.
    LineTable(const MachineDefinition& machine, const PayContext& context);

    const Entry& line(const Faces& faces, const Blanks& blanks,
                      const std::array<int, kNumReels>& lineFaces) const {
        return entries_[(cls(0, faces[static_cast<size_t>(lineFaces[0])], blanks[0]) * classes_[1] +
                         cls(1, faces[static_cast<size_t>(lineFaces[1])], blanks[1])) *
                            classes_[2] +
                        cls(2, faces[static_cast<size_t>(lineFaces[2])], blanks[2])];
    }
    // Pays the given active lines as calculatePayout does; adds one to prizeCounts per line.
    PayoutSummary pay(const Faces& faces, const Blanks& blanks,
                      std::span<const std::array<int, kNumReels>> lineFaces, std::uint64_t* prizeCounts,
                      bool& hit) const;

    // Every line prize the machine can pay, ascending, 0 first.
    const std::vector<float>& prizeValues() const { return prizeValues_; }
    // Index into prizeValues, or prizeValues().size() for a value that is not a prize.
    size_t prizeIndex(float value) const;

private:
    size_t cls(size_t reel, int symbol, float blank) const {
        return classOf_[reel][static_cast<size_t>(symbol) * 2 + (blank != 0 ? 1 : 0)];
    }

    std::array<std::vector<std::uint8_t>, kNumReels> classOf_;
    std::array<size_t, kNumReels> classes_{};
    std::vector<Entry> entries_;
    std::vector<float> prizeValues_;
};

struct Tally {
    std::uint64_t spins = 0;
    std::uint64_t hits = 0;           // spins with a line win
    std::uint64_t bigWins = 0;        // spins that are a big win (isBigWin)
    std::uint64_t bonusTriggers = 0;  // tempBonusState > 0
    std::uint64_t longSpins = 0;
    std::uint64_t blankStops = 0;  // reels, three per spin
    double won = 0;
    double wonSquares = 0;                    // of spin wins, for the confidence interval
    std::vector<std::uint64_t> symbolCounts;  // face symbols per table entry
    std::vector<std::uint64_t> prizeCounts;   // evaluated lines per Report::prizeValues entry

    void add(const Tally& other);
    bool operator==(const Tally&) const = default;
};

struct Report {
    Options options;  // lines and threads resolved
    float betPerLine = 1;
    std::array<int, kNumReels> stripLengths{};
    int bonusSymbol = 0;
    std::vector<float> prizeValues;  // every line prize the machine can pay, ascending, 0 first
    Tally tally;
    double seconds = 0;

    double staked() const { return static_cast<double>(tally.spins) * options.lines * betPerLine; }
    double rtp() const;
    std::pair<double, double> rtpCi95() const;
    double share(std::uint64_t count) const;  // of the spins
    double blankStopProbability() const;
    double spinsPerSecond() const { return seconds > 0 ? static_cast<double>(tally.spins) / seconds : 0; }
};

// Plays options.spins spins. Fails (with error) on options the machine cannot take.
std::optional<Report> run(const MachineDefinition& machine, const Options& options, std::string& error);

// Figures of one line computed by enumerating every (symbol, blank stop) on the three reels
// under the symbol law, through evaluateLine. They hold for every line count: each line sees
// one face per reel, all with the same law.
struct Exact {
    double rtp = 0;           // expected line win / bet per line
    double lineHit = 0;       // a line pays
    double lineBigWin = 0;    // a line alone pays a big win
    double bonusTrigger = 0;  // three bonus symbols on the deciding line
    double longSpin = 0;
    double blankStop = 0;
    std::vector<std::pair<float, double>> prizes;  // line prize → probability, ascending
    std::vector<double> symbolShare;               // share of each entry among face symbols
};
Exact exactLine(const MachineDefinition& machine, const Options& options);

// Raw platform::Random draws per second on this thread.
double measureRngDrawsPerSecond();

}  // namespace dudur::sim
