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
#include "dudur/machine/pick_bonus.h"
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

// A symbol that can pay on a line: the cherry, the bars, the sevens and both wilds.
constexpr bool isPayingSymbol(int symbol) { return symbol >= role::cherry && symbol <= role::wild50; }

// Thread 0 plays the given seed itself, so a one-thread run replays the game for that seed.
std::uint64_t threadSeed(std::uint64_t seed, int thread);

using Faces = std::array<int, kFacePositions>;
using Blanks = std::array<float, kNumReels>;

// The paylines in play, the first of the machine's: each line's face positions on reels 0, 1, 2
// packed a byte each into one word, so that paying a line reads its three positions in one load.
class ActiveLines {
public:
    ActiveLines(const MachineDefinition& machine, int count);
    std::span<const std::uint32_t> packed() const { return packed_; }
    size_t size() const { return packed_.size(); }

    static size_t face(std::uint32_t packed, size_t reel) { return (packed >> (8 * reel)) & 0xff; }

private:
    std::vector<std::uint32_t> packed_;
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
        std::uint8_t prize = 0;   // index into prizeValues()
        std::uint8_t bonus = 0;   // LineBonus::count
        bool longSpin = false;
    };

    // A spin as the pay reads it: per face, where the class of its (symbol, blank stop) starts in
    // the table.
    struct Spin {
        std::array<std::uint32_t, kFacePositions> cells{};
        int blankStops = 0;  // reels on a blank stop
    };

    // The machine's table must hold at most kMaxSymbols entries.
    LineTable(const MachineDefinition& machine, const PayContext& context);

    std::uint32_t cell(size_t reel, int symbol, bool blankStop) const {
        return cells_[(reel * kMaxSymbols + static_cast<size_t>(symbol)) * 2 + (blankStop ? 1 : 0)];
    }
    // The spin that the game's face symbols and blank offsets make.
    Spin spin(const Faces& faces, const Blanks& blanks) const;

    const Entry& line(const Spin& spin, std::uint32_t packedLine) const {
        const auto cell = [&](size_t reel) { return spin.cells[ActiveLines::face(packedLine, reel)]; };
        return entries_[cell(0) + cell(1) + cell(2)];
    }

    // Pays the given active lines as calculatePayout does. lineCounts holds a row of
    // prizeValues().size() counters per line, and each line adds one in its own row: the
    // counts of one spin never wait on each other, and no branch asks whether a line paid.
    // A line that wins pays more than nothing, so the spin won a line when the total is above 0.
    PayoutSummary pay(const Spin& spin, const ActiveLines& lines, std::uint64_t* lineCounts) const {
        const size_t rowLength = prizeValues_.size();
        PayoutSummary summary;
        const Entry* last = nullptr;
        for (const std::uint32_t packedLine : lines.packed()) {
            last = &line(spin, packedLine);
            summary.total += last->value;
            ++lineCounts[last->prize];
            lineCounts += rowLength;
        }
        // The last active line decides the bonus, as in calculatePayout.
        if (last != nullptr) {
            summary.tempBonusState = last->bonus;
            summary.longSpin = last->longSpin;
        }
        return summary;
    }

    // Every line prize the machine can pay, ascending, 0 first.
    const std::vector<float>& prizeValues() const { return prizeValues_; }
    // Index into prizeValues, or prizeValues().size() for a value that is not a prize.
    size_t prizeIndex(float value) const;

private:
    // Per reel, symbol and blank stop: the class times the reel's stride.
    std::array<std::uint32_t, kNumReels * kMaxSymbols * 2> cells_{};
    std::vector<Entry> entries_;
    std::vector<float> prizeValues_;
};

// The bonus-spin offer comes at the stop unless every line of the table won; lines not played
// never win.
bool someLineLost(const MachineDefinition& machine, const LineTable& table, const LineTable::Spin& spin,
                  const ActiveLines& lines);

// Both spinners fill a LineTable::Spin and hand each face's symbol to onFace(position, symbol): a
// run counts the faces there, and a loop that stops before the counts passes one that does nothing.

// Whole strips built as the game builds them, starting with the scene-start generation.
class FaithfulSpinner {
public:
    FaithfulSpinner(const MachineDefinition& machine, const SymbolDrawer& drawer, std::uint64_t seed);
    void spin(Faces& faces, Blanks& blanks);
    template <typename OnFace>
    void spin(const LineTable& table, LineTable::Spin& out, OnFace&& onFace) {
        Blanks blanks{};
        spin(faces_, blanks);
        out = table.spin(faces_, blanks);
        for (size_t p = 0; p < kFacePositions; ++p) onFace(p, faces_[p]);
    }

private:
    void generate(bool iconsSet, Blanks& blanks);

    platform::Random random_;
    const SymbolDrawer drawer_;  // a copy: each thread reads its own
    std::array<int, kNumReels> lengths_{};
    std::array<std::vector<int>, kNumReels> strips_;
    Faces faces_{};
};

// Per reel only the blank roll and the three faces, each face one draw from the symbol law
// (SymbolDrawer::lawWeights) instead of a rejection loop: the same laws as whole strips of six
// or more positions give, where every face is a fresh draw.
class OutcomeSpinner {
public:
    OutcomeSpinner(const SymbolDrawer& drawer, std::uint64_t seed);
    // Always inlined: the spin loop then keeps the symbols in registers on their way to onFace.
    template <typename OnFace>
    [[gnu::always_inline]] void spin(const LineTable& table, LineTable::Spin& out, OnFace&& onFace) {
        // Local copies: in registers for the whole spin, where no store to out can change them.
        platform::Random local = random_;
        const std::uint32_t blankStopFrom = blankStopFrom_;
        const std::array<std::uint32_t, kNumReels> shareCount = shareCount_;
        int blankStops = 0;
        // Unrolled: every face goes to a fixed place, and no loop is counted.
#pragma GCC unroll 3
        for (size_t r = 0; r < kNumReels; ++r) {
            // blankRoll's test in integers: a float compare of a coin toss compiles to a branch.
            const bool blankStop = local.next24() >= blankStopFrom;
            blankStops += blankStop ? 1 : 0;
            const std::int8_t* shares = shares_[r].data();
            // Bottom, Middle, Top: the order in which a strip draws its last three positions.
#pragma GCC unroll 3
            for (size_t drawn = 0; drawn < 3; ++drawn) {
                const size_t face = 3 * r + 2 - drawn;
                // rangeInt(0, count − 1) without its check of the range, made once for the reel.
                const int symbol = shares[local.below(shareCount[r])];
                onFace(face, symbol);
                out.cells[face] = table.cell(r, symbol, blankStop);
            }
        }
        out.blankStops = blankStops;
        random_ = local;
    }

private:
    platform::Random random_;
    std::uint32_t blankStopFrom_ = blankStopFrom();
    // Per reel, each symbol as many times as its law weight: one uniform draw picks a face.
    std::array<std::vector<std::int8_t>, kNumReels> shares_;
    std::array<std::uint32_t, kNumReels> shareCount_{};
};

// [SECTION] the pick bonus

// One visit as the game plays it: the board's prizes (chest i holds arrangement[i] times the
// bet) are shuffled in place by the game's own shuffle, and stay so for the next visit as the
// scene keeps them; a player who cannot see the prizes then picks chests at random.
float pickBonusVisit(std::vector<float>& arrangement, int picks, float betPerLine, platform::Random& random);

struct VisitFigures {
    std::uint64_t visits = 0;
    double meanPay = 0;
    double ci95 = 0;  // half-width of the mean's 95 % interval
};
// Plays visits of the authored board at a bet per line.
VisitFigures simulateVisits(const MachineDefinition& machine, float betPerLine, std::uint64_t visits,
                            std::uint64_t seed);

struct Tally {
    std::uint64_t spins = 0;
    std::uint64_t hits = 0;           // spins with a line win
    std::uint64_t bigWins = 0;        // spins that are a big win (isBigWin)
    std::uint64_t bonusTriggers = 0;  // tempBonusState > 0
    std::uint64_t longSpins = 0;
    std::uint64_t blankStops = 0;  // reels, three per spin
    std::uint64_t screensWithoutPayingSymbol = 0;
    double won = 0;
    double wonSquares = 0;                    // of spin wins, for the confidence interval
    std::vector<std::uint64_t> symbolCounts;  // face symbols per table entry
    std::vector<std::uint64_t> prizeCounts;   // evaluated lines per Report::prizeValues entry
    // The bonus rotation as the spins move it: three bonus symbols and the bonus-spin offer
    // each take a turn; one turn in five is a pick bonus, played and paid.
    std::uint64_t offers = 0;
    std::uint64_t pickBonuses = 0;
    double pickWon = 0;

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
    double drawsPerSpin = 0;  // platform::Random draws of a spin, on average

    // Spins per second of one thread that did nothing but draw, at drawsPerSecond.
    double limit(double drawsPerSecond) const { return drawsPerSpin > 0 ? drawsPerSecond / drawsPerSpin : 0; }
    // The share of that limit that each thread reached.
    double limitShare(double drawsPerSecond) const;
    double staked() const { return static_cast<double>(tally.spins) * options.lines * betPerLine; }
    double rtp() const;
    double rtpWithPickBonus() const { return staked() > 0 ? (tally.won + tally.pickWon) / staked() : 0; }
    std::pair<double, double> rtpCi95() const;
    // The standard deviation of a spin's win, over the stake.
    double returnSd() const;
    double share(std::uint64_t count) const;  // of the spins
    double blankStopProbability() const;
    double spinsPerSecond() const { return seconds > 0 ? static_cast<double>(tally.spins) / seconds : 0; }
};

// Plays options.spins spins. Fails (with error) on options the machine cannot take.
std::optional<Report> run(const MachineDefinition& machine, const Options& options, std::string& error);

// Where one thread's spin spends its time: the spin loop timed whole and stopped after each
// stage, beside the bare random source making the spin's draws, all over the same spins.
struct SpinProfile {
    static constexpr std::uint64_t kMostSpinsPerPart = 2'000'000;
    static constexpr int kRounds = 5;

    std::uint64_t spinsPerPart = 0;  // a round times each part over these spins; the fastest round counts
    double drawsPerSpin = 0;
    // Seconds a spin.
    double randomSource = 0;  // the spin's draws alone, in a loop that does nothing else
    double drawing = 0;       // the draws made into face symbols and line table cells
    double evaluation = 0;    // added by paying the lines
    double counting = 0;      // added by the tally, the face counts and the bonus turns

    double spin() const { return drawing + evaluation + counting; }
    // The share of the random source's limit that the whole spin reaches.
    double limitShare() const { return spin() > 0 ? randomSource / spin() : 0; }
};
// Profiles the spins of options' mode on one thread, over at most kMostSpinsPerPart of options.spins.
std::optional<SpinProfile> profileSpins(const MachineDefinition& machine, const Options& options,
                                        std::string& error);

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

// Figures of a whole spin of the lines in play, by enumerating every picture the reels can stop
// on: each face by what the pay rules tell apart (each paying symbol, or nothing), or a blank stop.
struct ExactSpin {
    double rtp = 0;                        // expected spin win / stake
    double hit = 0;                        // some line pays
    double bigWin = 0;                     // the spin's win is a big win
    double returnSd = 0;                   // standard deviation of the spin's win / stake
    double screenWithoutPayingSymbol = 0;  // no face shows a paying symbol
};
ExactSpin exactSpin(const MachineDefinition& machine, const Options& options);

// The pick bonus's figures from the authored factors and the rules.
struct ExactPickBonus {
    std::vector<double> visitPay;  // expected pay of one visit, per bet step in use
    // Bonus turns a spin: three bonus symbols on the deciding line, plus one bonus-spin offer
    // every kSpinsPerBonusOffer spins. With every line active an offer also waits while every
    // line wins, which only the simulation counts.
    double turnsPerSpin = 0;
    double rtpWithPickBonus = 0;  // the line wins plus one turn in five paid as a visit, over the stake
};
ExactPickBonus exactPickBonus(const MachineDefinition& machine, const Options& options, const Exact& line);

}  // namespace dudur::sim
