/*
 * Measures a machine's payout in two ways, by playing spins on several threads and by working
 * through the reels' probabilities. For a run, setUp checks the options and builds the law and
 * line table. playThread picks the spinner, and play loops over draw, table lookup, counting and
 * bonus turns, filling one tally per thread that run merges at the end. The exact functions weigh
 * every outcome instead: exactLine for one line, exactSpin for all lines of a spin, exactPickBonus
 * for the added bonus. Both ways get their prizes from evaluateLine, so a change of the pay rules
 * reaches both.
 */
#include "sim_core.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <thread>

#include "dudur/machine/bonus_rotation.h"
#include "random_speed.h"

namespace dudur::sim {

// The pick bonus's draws come from a stream of their own, so the spins of a run are the same
// draws with or without it (and a faithful run still replays the game's spins).
constexpr std::uint64_t kPickStream = 0x7069636b626f6e75ULL;

// Works on a copy, so the caller's machine keeps its own frequencies. Code that draws or pays must
// take the returned machine, or the boost is lost.
MachineDefinition effectiveMachine(const MachineDefinition& machine, const Options& options) {
    MachineDefinition effective = machine;
    // bonusIconId is used as an index, so an empty symbol table has to be ruled out first.
    if (options.moreBonus && !effective.symbols.empty())
        effective.symbols[static_cast<size_t>(effective.bonusIconId())].frequency = Frequency::MostCommon;
    return effective;
}

// The bet step is clamped to the table's range. setUp refuses a step out of range beforehand, but
// exactLine, exactSpin and the sessions come here without that check.
PayContext payContext(const MachineDefinition& machine, const Options& options) {
    PayContext context;
    context.betPerLine = kBetAmounts[static_cast<size_t>(std::clamp(options.betStep, 0, kMaxBet - 1))];
    context.doubleWinPayout = options.boost == Boost::doubled;
    context.tripleWinPayout = options.boost == Boost::tripled;
    context.bonusIconId = machine.bonusIconId();
    return context;
}

std::vector<Frequency> frequencies(const MachineDefinition& machine) {
    std::vector<Frequency> out;
    out.reserve(machine.symbols.size());
    for (const auto& symbol : machine.symbols) out.push_back(symbol.frequency);
    return out;
}

// Derives a separate stream from a seed and a small number. Number 0 gives back the seed itself,
// so the first thread draws exactly what a one-thread run with that seed would. Sessions use it
// for their machines too.
std::uint64_t threadSeed(std::uint64_t seed, int thread) {
    if (thread == 0) return seed;
    // One splitmix64 step over (seed, thread): streams of neighbouring threads share nothing visible.
    std::uint64_t z = seed ^ (0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(thread));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// ---------------------------------------------------------------------------------------------
// Spinners

FaithfulSpinner::FaithfulSpinner(const MachineDefinition& machine, const SymbolDrawer& drawer,
                                 std::uint64_t seed)
    : random_(seed), drawer_(drawer) {
    // The lengths must be set before generate is called, as it reads them for every reel.
    for (int r = 0; r < kNumReels; ++r) lengths_[static_cast<size_t>(r)] = machine.stripLength(r);
    Blanks unused{};
    generate(false, unused);  // the scene-start picture, never paid
}

// Draws all reels from the picture on show. The old faces are copied first because copyFaceIcons
// overwrites faces_ reel by reel, and without the copy the second reel would be drawn against a
// half-new picture.
void FaithfulSpinner::generate(bool iconsSet, Blanks& blanks) {
    const Faces previous = faces_;
    for (int r = 0; r < kNumReels; ++r) {
        auto& strip = strips_[static_cast<size_t>(r)];
        blanks[static_cast<size_t>(r)] =
            drawReel(random_, drawer_, r, lengths_[static_cast<size_t>(r)], iconsSet, previous, strip);
        copyFaceIcons(r, strip, faces_);
    }
}

// The constructor has already made a first picture, so every spin passes true and has previous
// faces to work from.
void FaithfulSpinner::spin(Faces& faces, Blanks& blanks) {
    generate(true, blanks);
    faces = faces_;
}

OutcomeSpinner::OutcomeSpinner(const SymbolDrawer& drawer, std::uint64_t seed) : random_(seed) {
    static_assert(LineTable::kMaxSymbols <= 127, "symbols are kept in int8 shares");
    for (size_t r = 0; r < kNumReels; ++r) {
        // Each symbol is written as many times as its weight, so that one uniform index gives the
        // right law. Weights 2, 0, 1 become the shares 0, 0, 2, where symbol 0 has chance 2/3 and
        // symbol 1 cannot come up.
        const std::vector<int> weights = drawer.lawWeights(static_cast<int>(r));
        for (size_t s = 0; s < weights.size(); ++s)
            shares_[r].insert(shares_[r].end(), static_cast<size_t>(weights[s]), static_cast<std::int8_t>(s));
        // A reel without any weight still gets one share, so the count an index is drawn below is
        // at least 1.
        if (shares_[r].empty()) shares_[r].push_back(kNoSymbol);
        shareCount_[r] = static_cast<std::uint32_t>(shares_[r].size());
    }
}

// ---------------------------------------------------------------------------------------------
// Line table

LineTable::LineTable(const MachineDefinition& machine, const PayContext& context) {
    // Works out each combination of three reel values once, then merges values that always pay
    // alike, so a spin needs lookups instead of the pay rules. Each symbol has two values, with
    // and without a blank stop: 9 symbols give 18 values a reel and 18 * 18 * 18 = 5832
    // combinations.
    const size_t v = 2 * std::min(machine.symbols.size(), kMaxSymbols);
    std::vector<Entry> full(v * v * v);
    // All lines share one table, so each combination is evaluated as though it lay on the middle
    // row.
    const std::array<Row, kNumReels> rows{Row::Middle, Row::Middle, Row::Middle};
    auto at = [v](size_t x0, size_t x1, size_t x2) { return (x0 * v + x1) * v + x2; };
    // Value x of a reel is symbol x / 2, on a blank stop when x is odd.
    for (size_t x0 = 0; x0 < v; ++x0)
        for (size_t x1 = 0; x1 < v; ++x1)
            for (size_t x2 = 0; x2 < v; ++x2) {
                const std::array<size_t, 3> x{x0, x1, x2};
                LineValues values{};
                std::array<float, kNumReels> blank{};
                for (size_t j = 0; j < kNumReels; ++j) {
                    // A blank stop adds one half to the symbol's number. Value 7 is symbol 3 on a
                    // blank stop and becomes 3.5, while value 6 is the same symbol at 3.0.
                    blank[j] = (x[j] & 1) != 0 ? 0.5f : 0.0f;
                    values[j] = static_cast<float>(x[j] / 2) + blank[j];
                }
                const LineResult result = evaluateLine(values, rows, blank, context);
                const LineBonus bonus = lineBonus(values, context.bonusIconId);
                Entry& e = full[at(x0, x1, x2)];
                e.value = result.winningValue;
                e.bonus = static_cast<std::uint8_t>(bonus.count);
                e.longSpin = bonus.longSpin;
            }

    // The prize index is left out of the comparison because it is filled in only at the very end.
    auto same = [](const Entry& a, const Entry& b) {
        return a.value == b.value && a.bonus == b.bonus && a.longSpin == b.longSpin;
    };
    // For each reel, the first value found of every class, and the class that each value belongs
    // to.
    std::array<std::vector<size_t>, kNumReels> representatives;
    std::array<std::vector<std::uint8_t>, kNumReels> classOf;
    for (size_t j = 0; j < kNumReels; ++j) {
        classOf[j].resize(v);
        // Reads the full table with x on reel j and a and b on the other two reels in order, so
        // the comparison below is written once for all three.
        auto entry = [&](size_t x, size_t a, size_t b) -> const Entry& {
            return j == 0 ? full[at(x, a, b)] : j == 1 ? full[at(a, x, b)] : full[at(a, b, x)];
        };
        // A value joins the first class whose representative gives the same entry beside every
        // pair on the other reels. Swapping the two can then never change a line's result. If no
        // class fits, it starts a new one.
        for (size_t x = 0; x < v; ++x) {
            size_t c = 0;
            for (; c < representatives[j].size(); ++c) {
                bool equal = true;
                for (size_t a = 0; a < v && equal; ++a)
                    for (size_t b = 0; b < v && equal; ++b)
                        equal = same(entry(x, a, b), entry(representatives[j][c], a, b));
                if (equal) break;
            }
            if (c == representatives[j].size()) representatives[j].push_back(x);
            // One byte is enough: there are at most two values a symbol and no more than 127
            // symbols, so class numbers stay below 254.
            classOf[j][x] = static_cast<std::uint8_t>(c);
        }
    }
    const std::array<size_t, kNumReels> classes{representatives[0].size(), representatives[1].size(),
                                                representatives[2].size()};
    // With 4, 5 and 6 classes the strides are 30, 6 and 1, and classes 2, 3, 1 lead to entry 60 +
    // 18 + 1 = 79.
    const std::array<size_t, kNumReels> stride{classes[1] * classes[2], classes[2], 1};
    // Each cell holds the class already multiplied by its reel's stride, so the index of a line's
    // entry is the plain sum of three cells. The reels lie a fixed 2 * kMaxSymbols apart, whatever
    // the number of symbols in use.
    for (size_t j = 0; j < kNumReels; ++j)
        for (size_t x = 0; x < v; ++x)
            cells_[j * kMaxSymbols * 2 + x] = static_cast<std::uint32_t>(classOf[j][x] * stride[j]);

    entries_.resize(classes[0] * classes[1] * classes[2]);
    // Put in by hand so that a prize of 0 has an index even if no entry pays 0.
    prizeValues_.push_back(0);
    for (size_t c0 = 0; c0 < classes[0]; ++c0)
        for (size_t c1 = 0; c1 < classes[1]; ++c1)
            for (size_t c2 = 0; c2 < classes[2]; ++c2) {
                const Entry& e =
                    full[at(representatives[0][c0], representatives[1][c1], representatives[2][c2])];
                entries_[c0 * stride[0] + c1 * stride[1] + c2] = e;
                prizeValues_.push_back(e.value);
            }
    // Sorted and without repeats, as prizeIndex needs for its binary search and as the counters
    // need to have one slot per prize.
    std::sort(prizeValues_.begin(), prizeValues_.end());
    prizeValues_.erase(std::unique(prizeValues_.begin(), prizeValues_.end()), prizeValues_.end());
    // Each row's prize with and without the ×50 wild, and 0.
    static_assert(2 * kPrizeTable.size() + 1 <= 256, "prize indices are kept in one byte");
    // Must come after the sort, since the index of a prize is its place in the finished list.
    for (Entry& e : entries_) e.prize = static_cast<std::uint8_t>(prizeIndex(e.value));
}

// Turns a drawn screen into table cells. Faces are numbered 3 * reel + row, so reel 2, row 1 is
// face 7. A blank stop belongs to the reel and therefore marks all three of its rows.
LineTable::Spin LineTable::spin(const Faces& faces, const Blanks& blanks) const {
    Spin out;
    for (size_t reel = 0; reel < kNumReels; ++reel) {
        const bool blankStop = blanks[reel] != 0;
        out.blankStops += blankStop ? 1 : 0;
        for (size_t row = 0; row < 3; ++row)
            out.cells[3 * reel + row] = cell(reel, faces[3 * reel + row], blankStop);
    }
    return out;
}

// Compares floats for exact equality, which works because the list was filled from the same
// entries. A value that is no prize gives the size of the list, one past the last valid index.
size_t LineTable::prizeIndex(float value) const {
    const auto it = std::lower_bound(prizeValues_.begin(), prizeValues_.end(), value);
    return it != prizeValues_.end() && *it == value ? static_cast<size_t>(it - prizeValues_.begin())
                                                    : prizeValues_.size();
}

// Takes the first count paylines in their order. There is no check here, so count must not exceed
// the machine's paylines; setUp and runSessions make sure of that for their callers.
ActiveLines::ActiveLines(const MachineDefinition& machine, int count) {
    for (int i = 0; i < count; ++i) {
        const auto faces = machine.paylines[static_cast<size_t>(i)].faceIndices();
        // One byte per reel, reel 0 lowest: faces 0, 4 and 8 are packed as 0x080400.
        std::uint32_t packed = 0;
        for (size_t reel = 0; reel < kNumReels; ++reel)
            packed |= static_cast<std::uint32_t>(faces[reel]) << (8 * reel);
        packed_.push_back(packed);
    }
}

bool someLineLost(const MachineDefinition& machine, const LineTable& table, const LineTable::Spin& spin,
                  const ActiveLines& lines) {
    // A line that is not being played counts as lost, so playing fewer than all of them answers
    // the question without a look at the screen.
    if (lines.size() < machine.paylines.size()) return true;
    return std::any_of(lines.packed().begin(), lines.packed().end(),
                       [&](std::uint32_t line) { return table.line(spin, line).value == 0; });
}

namespace {

constexpr size_t kMaxTableSymbols = LineTable::kMaxSymbols;

// Only references and two plain settings, so copying it is cheap, but it must not outlive the
// Setup whose parts it points to.
struct Job {
    const MachineDefinition& machine;
    const SymbolDrawer& drawer;
    const LineTable& table;
    const PayContext& context;
    int lines = 1;
    Mode mode = Mode::outcome;
};

// The rotation moved by the spins of one thread, from a fresh install's place.
class BonusTurns {
public:
    // The board is copied because each visit rearranges it, and the machine is shared by all the
    // threads.
    BonusTurns(const Job& job, std::uint64_t seed)
        : arrangement_(job.machine.pickBonusFactors), betPerLine_(job.context.betPerLine), random_(seed) {}

    // The rotation moves on at every call, but only the pick bonus is played here. Turns of the
    // other games leave no trace in the tally, nor does a pick bonus on a machine without a board.
    void take(Tally& out) {
        game_ = nextBonusGame(game_);
        if (game_ != kPickBonusGame || arrangement_.empty()) return;
        ++out.pickBonuses;
        out.pickWon += pickBonusVisit(arrangement_, kPicksPerBonus, betPerLine_, random_);
    }

private:
    std::vector<float> arrangement_;
    float betPerLine_;
    platform::Random random_;
    int game_ = kFreshInstallBonusGame;
};

// How far a spin goes: the whole way in a run; the profile also times the loop stopped after
// each stage.
enum class Stage { draw, evaluate, count };

// Keeps a value that the loop stopped early would drop: it must be made, as if something read it.
template <typename T>
void keep(const T& value) {
    // The statement emits no instruction of its own, but it names the value as a memory input, so
    // the compiler has to compute and store it.
    asm volatile("" : : "m"(value));
}

template <Stage stage, typename Spinner>
void play(const Job& job, Spinner& spinner, std::uint64_t spins, std::uint64_t seed, Tally& out) {
    // The loop reads only this thread's own copies and writes only its own counters, all made
    // here: none of them shares a cache line with another thread (the originals are on the
    // caller's stack, beside what the caller's thread writes while it plays its share).
    const LineTable table = job.table;
    // Worked out once, so the test in the loop is a single comparison.
    const float bigWinFrom = dudur::bigWinFrom(job.context.betPerLine);  // a total is never below 0
    const ActiveLines lines(job.machine, job.lines);
    const size_t prizes = table.prizeValues().size();
    // A row of counters per line and per face position: the counts of one spin never wait on each other.
    std::vector<std::uint64_t> lineCounts(lines.size() * prizes);
    std::vector<std::uint64_t> faceCounts(kFacePositions * kMaxTableSymbols);
    std::uint64_t hits = 0, bigWins = 0, bonusTriggers = 0, longSpins = 0, blankStops = 0, withoutPaying = 0;
    double won = 0, wonSquares = 0;
    LineTable::Spin spin;
    // The same thread seed gives the spinner its stream and, mixed with a constant, the bonus its
    // own. Bonus turns therefore never shift the draws of later spins.
    BonusTurns turns(job, seed ^ kPickStream);
    int attempts = 0;  // since the last offer
    for (std::uint64_t n = 0; n < spins; ++n) {
        bool paying = false;
        spinner.spin(table, spin, [&](size_t face, int symbol) {
            // Decided when the template is compiled, so the profile's shorter loops carry no trace
            // of the counting they leave out.
            if constexpr (stage == Stage::count) {
                ++faceCounts[face * kMaxTableSymbols + static_cast<size_t>(symbol)];
                paying |= isPayingSymbol(symbol);
            }
        });
        // The profile's early stages stop here or after the evaluation. Their tallies are
        // therefore incomplete and serve for timing alone.
        if constexpr (stage == Stage::draw) {
            keep(spin);
            continue;
        }
        const PayoutSummary summary = table.pay(spin, lines, lineCounts.data());
        if constexpr (stage == Stage::evaluate) {
            keep(summary);
            continue;
        }
        blankStops += static_cast<std::uint64_t>(spin.blankStops);
        withoutPaying += paying ? 0 : 1;
        won += summary.total;
        // Converted before multiplying, so the square is made in double precision. winVariance
        // needs this sum for the spread of the wins.
        wonSquares += static_cast<double>(summary.total) * summary.total;
        hits += summary.total > 0 ? 1 : 0;
        bigWins += summary.total >= bigWinFrom ? 1 : 0;
        bonusTriggers += summary.tempBonusState > 0 ? 1 : 0;
        longSpins += summary.longSpin ? 1 : 0;
        // The stop starts the triggered game first; the offer, accepted after it, takes the next turn.
        if (summary.tempBonusState > 0) turns.take(out);
        // The count goes on past the threshold while every line wins, so the offer comes with the
        // first spin after that which loses a line. Only then does the wait start again from 0.
        if (++attempts >= kSpinsPerBonusOffer && someLineLost(job.machine, table, spin, lines)) {
            attempts = 0;
            ++out.offers;
            turns.take(out);
        }
    }

    out.spins += spins;
    out.hits += hits;
    out.bigWins += bigWins;
    out.bonusTriggers += bonusTriggers;
    out.longSpins += longSpins;
    out.blankStops += blankStops;
    out.screensWithoutPayingSymbol += withoutPaying;
    out.won += won;
    out.wonSquares += wonSquares;
    // Adds the counts of all face positions into one figure per symbol. The rows are
    // kMaxTableSymbols wide, however many symbols the machine has.
    for (size_t p = 0; p < kFacePositions; ++p)
        for (size_t s = 0; s < out.symbolCounts.size(); ++s)
            out.symbolCounts[s] += faceCounts[p * kMaxTableSymbols + s];
    // out.prizeCounts must already have a slot for each prize of this table, which is why tallies
    // are made by emptyTally.
    for (size_t line = 0; line < lines.size(); ++line)
        for (size_t prize = 0; prize < prizes; ++prize)
            out.prizeCounts[prize] += lineCounts[line * prizes + prize];
}

// Picks the kind of spinner once, outside the loop, so each mode gets a loop compiled for its own
// spinner and no spin has to ask which mode it is in.
template <Stage stage = Stage::count>
void playThread(const Job& job, std::uint64_t seed, std::uint64_t spins, Tally& tally) {
    if (job.mode == Mode::outcome) {
        OutcomeSpinner spinner(job.drawer, seed);
        play<stage>(job, spinner, spins, seed, tally);
    } else {
        FaithfulSpinner spinner(job.machine, job.drawer, seed);
        play<stage>(job, spinner, spins, seed, tally);
    }
}

// Outcome mode: a blank roll and three faces a reel, one draw each. Faithful mode: the blank
// rolls, and two draws for each attempt at each strip position. The redraws of Random::below,
// under 1e-7 a draw, are left out.
double drawsPerSpin(const SymbolDrawer& drawer, const MachineDefinition& machine, Mode mode) {
    if (mode == Mode::outcome) return kNumReels * 4;
    // The last entry of the symbol table is not counted among the symbols an attempt can draw.
    const int drawable = static_cast<int>(machine.symbols.size()) - 1;
    double keptChances = 0;
    for (int g = 0; g < drawable; ++g) keptChances += drawer.acceptBelow(g) / 16777216.0;
    double positions = 0;
    for (int r = 0; r < kNumReels; ++r) positions += machine.stripLength(r);
    // An attempt picks one of the drawable symbols and keeps it with that symbol's chance, so a
    // position takes drawable / keptChances attempts on average. With 8 symbols whose chances add
    // up to 4, that is 2 attempts or 4 draws. Three strips of 20 positions then need 3 + 60 * 4 =
    // 243 draws.
    return kNumReels + positions * 2 * drawable / keptChances;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Run and report

void Tally::add(const Tally& other) {
    spins += other.spins;
    hits += other.hits;
    bigWins += other.bigWins;
    bonusTriggers += other.bonusTriggers;
    longSpins += other.longSpins;
    blankStops += other.blankStops;
    screensWithoutPayingSymbol += other.screensWithoutPayingSymbol;
    won += other.won;
    wonSquares += other.wonSquares;
    offers += other.offers;
    pickBonuses += other.pickBonuses;
    pickWon += other.pickWon;
    // Grows the list as needed, so a tally with empty lists can take in a filled one. Counts are
    // matched by index, so both tallies must come from the same machine and table.
    symbolCounts.resize(std::max(symbolCounts.size(), other.symbolCounts.size()));
    for (size_t i = 0; i < other.symbolCounts.size(); ++i) symbolCounts[i] += other.symbolCounts[i];
    prizeCounts.resize(std::max(prizeCounts.size(), other.prizeCounts.size()));
    for (size_t i = 0; i < other.prizeCounts.size(); ++i) prizeCounts[i] += other.prizeCounts[i];
}

double Report::limitShare(double drawsPerSecond) const {
    // The limit is that of one thread, so it is multiplied by the threads before the run's total
    // speed is compared with it.
    const double perThread = limit(drawsPerSecond) * options.threads;
    return perThread > 0 ? spinsPerSecond() / perThread : 0;
}

double Report::rtp() const { return staked() > 0 ? tally.won / staked() : 0; }

namespace {
// The sample variance of a spin's win.
double winVariance(const Tally& tally) {
    const double n = static_cast<double>(tally.spins);
    if (n < 2) return 0;
    const double mean = tally.won / n;
    // The factor n / (n - 1) turns the mean squared deviation into the sample variance. Wins of 0
    // and 10 have mean 5 and mean square 50, so (50 - 25) * 2 / 1 = 50. Rounding can push the
    // difference just below 0, and the square roots taken of it need it at 0 or more.
    return std::max(0.0, (tally.wonSquares / n - mean * mean) * n / (n - 1));
}
}  // namespace

std::pair<double, double> Report::rtpCi95() const {
    const double n = static_cast<double>(tally.spins);
    // Fewer than two spins say nothing about the spread, so the interval shrinks to the rate
    // itself.
    if (n < 2) return {rtp(), rtp()};
    // The normal approximation, divided by the stake to get from coins to a rate. With a variance
    // of 400, 10,000 spins and a stake of 20, the half-width is 1.96 * 0.2 / 20 = 0.0196. It
    // relies on run having replaced a line count of 0 by the real one.
    const double half = 1.96 * std::sqrt(winVariance(tally) / n) / (options.lines * betPerLine);
    return {rtp() - half, rtp() + half};
}

double Report::returnSd() const {
    return tally.spins > 0 ? std::sqrt(winVariance(tally)) / (options.lines * betPerLine) : 0;
}

double Report::share(std::uint64_t count) const {
    return tally.spins > 0 ? static_cast<double>(count) / static_cast<double>(tally.spins) : 0;
}

double Report::blankStopProbability() const {
    // Each spin stops three reels and blankStops counts reels, so the divisor is three times the
    // spins.
    return tally.spins > 0 ? static_cast<double>(tally.blankStops) / (3.0 * static_cast<double>(tally.spins))
                           : 0;
}

namespace {

// The machine made ready for a run's spins: the options checked, the law and the line table built.
struct Setup {
    // The members are built in this order, each from those above it: the law from the machine, the
    // drawer from the law, the table from the machine and the context. Reordering them would read
    // parts that do not exist yet.
    MachineDefinition machine;
    std::vector<Frequency> law;
    SymbolDrawer drawer;
    PayContext context;
    LineTable table;
    int lines;
    Mode mode;

    Setup(const MachineDefinition& effective, const Options& options, int resolvedLines)
        : machine(effective),
          law(frequencies(machine)),
          drawer(law),
          context(payContext(machine, options)),
          table(machine, context),
          lines(resolvedLines),
          mode(options.mode) {}
    Setup(const Setup&) = delete;  // the job refers to its parts

    // The job refers to this object's members, so the Setup has to stay alive for as long as any
    // thread uses the job.
    Job job() const { return {machine, drawer, table, context, lines, mode}; }
    double drawsPerSpin() const { return sim::drawsPerSpin(drawer, machine, mode); }
};

// Checks everything the loop later relies on without testing: line and symbol counts within the
// table, a bet step the machine offers, and at least one thread. On a null result error tells why.
// The checks look at the machine as the options change it.
std::unique_ptr<Setup> setUp(const MachineDefinition& machine, const Options& options, std::string& error) {
    const MachineDefinition effective = effectiveMachine(machine, options);
    const auto paylines = static_cast<int>(effective.paylines.size());
    const int lines = options.lines == 0 ? paylines : options.lines;
    if (effective.symbols.size() < 9 || effective.symbols.size() > kMaxTableSymbols) {
        error = "the simulator takes symbol tables of 9 to " + std::to_string(kMaxTableSymbols) +
                " entries, got " + std::to_string(effective.symbols.size());
        return nullptr;
    }
    if (paylines == 0 || lines < 1 || lines > paylines) {
        error = "lines must be 1 to " + std::to_string(paylines) + ", got " + std::to_string(lines);
        return nullptr;
    }
    // The smaller of the machine's own limit and the bet table's: a machine with a maxBet of 3
    // takes the steps 0, 1 and 2.
    if (const int betSteps = std::min(effective.maxBet, kMaxBet);
        options.betStep < 0 || options.betStep >= betSteps) {
        error = "bet step must be 0 to " + std::to_string(betSteps - 1) + ", got " +
                std::to_string(options.betStep);
        return nullptr;
    }
    if (options.threads < 1 || options.threads > 1024) {
        error = "threads must be 1 to 1024, got " + std::to_string(options.threads);
        return nullptr;
    }
    // Only faithful mode draws strips, so outcome mode does not ask for a length.
    if (options.mode == Mode::faithful && effective.stripLength(0) < 3) {
        error = "strips need at least 3 positions";
        return nullptr;
    }
    return std::make_unique<Setup>(effective, options, lines);
}

// play adds to these lists by index and does not resize them, so they need one slot per symbol and
// per prize from the start.
Tally emptyTally(const Setup& setup) {
    Tally tally;
    tally.symbolCounts.assign(setup.machine.symbols.size(), 0);
    tally.prizeCounts.assign(setup.table.prizeValues().size(), 0);
    return tally;
}

// Seconds a spin of thread 0's stream takes in the loop stopped after the stage.
template <Stage stage>
double secondsPerSpin(const Setup& setup, std::uint64_t seed, std::uint64_t spins) {
    Tally tally = emptyTally(setup);
    const auto start = std::chrono::steady_clock::now();
    // The time includes making the spinner and the loop's own copies, so it takes many spins for
    // that share to become small.
    playThread<stage>(setup.job(), seed, spins, tally);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return seconds / static_cast<double>(spins);
}

}  // namespace

std::optional<Report> run(const MachineDefinition& machine, const Options& options, std::string& error) {
    const std::unique_ptr<Setup> setup = setUp(machine, options, error);
    if (!setup) return std::nullopt;
    const Job job = setup->job();
    Report report;
    report.options = options;
    report.options.lines = setup->lines;
    report.betPerLine = setup->context.betPerLine;
    report.bonusSymbol = setup->context.bonusIconId;
    for (int r = 0; r < kNumReels; ++r)
        report.stripLengths[static_cast<size_t>(r)] = setup->machine.stripLength(r);
    report.prizeValues = setup->table.prizeValues();
    report.drawsPerSpin = setup->drawsPerSpin();

    const auto threads = static_cast<std::uint64_t>(options.threads);
    // Made at full size before a thread starts, because the workers keep references to the
    // elements and growing the vector would move them.
    std::vector<Tally> tallies(threads, emptyTally(*setup));
    const auto start = std::chrono::steady_clock::now();
    {
        // The block ends before the clock is read, and leaving it destroys the threads, which
        // joins them. Without it the tallies could be merged while still being written.
        std::vector<std::jthread> workers;
        for (std::uint64_t t = 0; t < threads; ++t) {
            // The remainder goes to the first threads, one spin each: 10 spins on 4 threads are
            // dealt as 3, 3, 2, 2.
            const std::uint64_t spins = options.spins / threads + (t < options.spins % threads ? 1 : 0);
            // Each thread has a stream of its own, so a run repeats exactly only with the same
            // seed and the same number of threads.
            const std::uint64_t seed = threadSeed(options.seed, static_cast<int>(t));
            Tally& tally = tallies[t];
            auto work = [&job, seed, spins, &tally] { playThread(job, seed, spins, tally); };
            // The other workers are running by then, so the caller helps instead of waiting. With
            // one thread, none is started at all.
            if (t + 1 == threads)
                work();  // the caller's thread does the last share
            else
                workers.emplace_back(work);
        }
    }
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.tally = emptyTally(*setup);
    for (const auto& t : tallies) report.tally.add(t);  // thread order: the sums come out the same every run
    return report;
}

// Times the spin loop stopped at three depths and, apart from it, the bare random source.
// Everything runs on the calling thread with thread 0's seed, whatever the thread count in the
// options.
std::optional<SpinProfile> profileSpins(const MachineDefinition& machine, const Options& options,
                                        std::string& error) {
    const std::unique_ptr<Setup> setup = setUp(machine, options, error);
    if (!setup) return std::nullopt;
    SpinProfile profile;
    profile.spinsPerPart = std::min<std::uint64_t>(options.spins, SpinProfile::kMostSpinsPerPart);
    profile.drawsPerSpin = setup->drawsPerSpin();
    // As many draws as the timed spins use on average, so the source is timed over a comparable
    // amount of work.
    const auto draws = static_cast<std::uint64_t>(
        std::llround(static_cast<double>(profile.spinsPerPart) * profile.drawsPerSpin));
    const std::uint64_t seed = threadSeed(options.seed, 0);
    // Infinity as the starting value lets the first round replace it without a special case.
    constexpr double kUntimed = std::numeric_limits<double>::infinity();
    double source = kUntimed, draw = kUntimed, evaluate = kUntimed, count = kUntimed;
    for (int round = 0; round < SpinProfile::kRounds; ++round) {
        // The same spins in every part, the parts in turn: a load on the machine that comes and goes
        // slows all of them alike, and the fastest round of each is the one it slowed least.
        source = std::min(source, sim_files::secondsPerDraw(draws) * profile.drawsPerSpin);
        draw = std::min(draw, secondsPerSpin<Stage::draw>(*setup, seed, profile.spinsPerPart));
        evaluate = std::min(evaluate, secondsPerSpin<Stage::evaluate>(*setup, seed, profile.spinsPerPart));
        count = std::min(count, secondsPerSpin<Stage::count>(*setup, seed, profile.spinsPerPart));
    }
    profile.randomSource = source;
    profile.drawing = draw;
    // Each loop includes the work of the one before it, so a stage's own cost is the difference
    // between two neighbours.
    profile.evaluation = evaluate - draw;
    profile.counting = count - evaluate;
    return profile;
}

// ---------------------------------------------------------------------------------------------
// Exact figures

namespace {

// Nominal laws: the 2^-24 steps of value01 move these by less than 1e-7.
constexpr double kBlankStop = 1.0 - 5.0 / 9.99;

// Each reel's share of every table entry among its faces.
std::array<std::vector<double>, kNumReels> faceLaws(const MachineDefinition& machine) {
    const SymbolDrawer drawer(frequencies(machine));
    std::array<std::vector<double>, kNumReels> law;
    for (size_t r = 0; r < kNumReels; ++r) {
        const std::vector<int> weights = drawer.lawWeights(static_cast<int>(r));
        double total = 0;
        for (const int w : weights) total += w;
        // Weights become shares that add up to 1. A reel whose weights are all 0 gets zeros in
        // place of a division by zero.
        for (const int w : weights) law[r].push_back(total > 0 ? w / total : 0);
    }
    return law;
}

// A reel's law by what the rules tell apart: each paying symbol and the bonus symbol on their own,
// every other symbol as one group, given by one of its symbols with the group's chance.
struct SymbolGroup {
    int symbol = 0;
    double chance = 0;
};
// Shortens the triple loop of exactLine without changing its result. If symbol 0 pays with chance
// 0.2, and symbols 5 and 6 neither pay nor are the bonus symbol and have 0.3 and 0.5, the outcome
// is symbol 0 at 0.2 and symbol 5 at 0.8. The chances still add up to the same total.
std::vector<SymbolGroup> groupedLaw(const std::vector<double>& law, int bonusSymbol) {
    std::vector<SymbolGroup> groups;
    std::optional<size_t> others;
    for (size_t s = 0; s < law.size(); ++s) {
        // A symbol the reel cannot show would only add combinations of chance 0.
        if (law[s] == 0) continue;
        const int symbol = static_cast<int>(s);
        if (isPayingSymbol(symbol) || symbol == bonusSymbol) {
            groups.push_back({symbol, law[s]});
            continue;
        }
        // The group is remembered by index and not by pointer, since later additions can move the
        // vector's elements.
        if (!others) {
            others = groups.size();
            groups.push_back({symbol, 0});
        }
        groups[*others].chance += law[s];
    }
    return groups;
}

}  // namespace

// Goes through every combination of symbol groups and blank stops on one line, weighs each by its
// chance and adds up what the rules make of it. The figures are for a single line; exactSpin deals
// with several lines that share a screen.
Exact exactLine(const MachineDefinition& machine, const Options& options) {
    const MachineDefinition effective = effectiveMachine(machine, options);
    const PayContext context = payContext(effective, options);
    const size_t n = effective.symbols.size();
    Exact exact;
    exact.blankStop = kBlankStop;
    exact.symbolShare.assign(n, 0);
    if (n < 2) return exact;

    const auto law = faceLaws(effective);
    std::array<std::vector<SymbolGroup>, kNumReels> groups;
    for (size_t r = 0; r < kNumReels; ++r) {
        // The share is averaged over the three reels, each of which shows the same number of
        // faces.
        for (size_t s = 0; s < n; ++s) exact.symbolShare[s] += law[r][s] / kNumReels;
        groups[r] = groupedLaw(law[r], context.bonusIconId);
    }

    // Combinations with equal prizes fall together under one key, and the map keeps the prizes in
    // ascending order for the report.
    std::map<float, double> prizes;
    const std::array<Row, kNumReels> rows{Row::Middle, Row::Middle, Row::Middle};
    const std::array<double, 2> blankLaw{1 - exact.blankStop, exact.blankStop};
    for (const SymbolGroup& g0 : groups[0])
        for (const SymbolGroup& g1 : groups[1])
            for (const SymbolGroup& g2 : groups[2]) {
                const double ps = g0.chance * g1.chance * g2.chance;
                // Each bit stands for a reel: 5 is binary 101, so reels 0 and 2 make blank stops
                // and reel 1 does not. The eight patterns cover every case, and their chances add
                // up to 1.
                for (int blanks = 0; blanks < 8; ++blanks) {
                    LineValues values{};
                    std::array<float, kNumReels> blank{};
                    double p = ps;
                    const std::array<int, 3> s{g0.symbol, g1.symbol, g2.symbol};
                    for (size_t j = 0; j < kNumReels; ++j) {
                        const int b = (blanks >> j) & 1;
                        blank[j] = b != 0 ? 0.5f : 0.0f;
                        values[j] = static_cast<float>(s[j]) + blank[j];
                        p *= blankLaw[static_cast<size_t>(b)];
                    }
                    const LineResult result = evaluateLine(values, rows, blank, context);
                    const LineBonus bonus = lineBonus(values, context.bonusIconId);
                    // Divided by the bet of one line, so a result of 0.95 means that 95% of the
                    // stake comes back on average.
                    exact.rtp += p * result.winningValue / context.betPerLine;
                    exact.lineHit += result.winner ? p : 0;
                    exact.lineBigWin += isBigWin(result.winningValue, context.betPerLine) ? p : 0;
                    exact.bonusTrigger += bonus.count > 0 ? p : 0;
                    exact.longSpin += bonus.longSpin ? p : 0;
                    prizes[result.winningValue] += p;
                }
            }
    exact.prizes.assign(prizes.begin(), prizes.end());
    return exact;
}

namespace {

// What a face pays as: its paying symbol, or nothing (any other symbol, or a reel on a blank stop).
constexpr int kNothing = role::wild50 + 1;
// A paying symbol's class is its own number, and exactSpin uses that number as the index. Each
// paying symbol must therefore lie below kNothing.
constexpr size_t kPayClasses = kNothing + 1;
using PayLaw = std::array<double, kPayClasses>;
using ClassValues = std::array<std::array<std::array<double, kPayClasses>, kPayClasses>, kPayClasses>;

// One way a reel can stop, by the pay class of its Top, Middle and Bottom rows.
struct ReelPicture {
    std::array<int, 3> rows{};
    double chance = 0;
};

// A row no line in play crosses is left as nothing, whatever it shows.
std::vector<ReelPicture> reelPictures(const PayLaw& law, const std::array<bool, 3>& crossed) {
    // The blank stop goes first, so the loop below can find it at the front and add its own
    // worthless pictures to it.
    std::vector<ReelPicture> pictures{{{kNothing, kNothing, kNothing}, kBlankStop}};  // the blank stop
    // A row that no line crosses has a single class with chance 1, since its symbol cannot matter.
    // A reel crossed only in the middle therefore has at most kPayClasses rolled pictures instead
    // of that number cubed.
    const auto classes = [&](size_t row) {
        return crossed[row] ? std::pair{0, kNothing} : std::pair{kNothing, kNothing};
    };
    const auto chance = [&](size_t row, int k) { return crossed[row] ? law[static_cast<size_t>(k)] : 1.0; };
    const auto [topFrom, topTo] = classes(0);
    const auto [middleFrom, middleTo] = classes(1);
    const auto [bottomFrom, bottomTo] = classes(2);
    for (int top = topFrom; top <= topTo; ++top)
        for (int middle = middleFrom; middle <= middleTo; ++middle)
            for (int bottom = bottomFrom; bottom <= bottomTo; ++bottom) {
                const double p = (1 - kBlankStop) * chance(0, top) * chance(1, middle) * chance(2, bottom);
                if (p == 0) continue;
                // A rolled reel that shows nothing of use pays the same as a blank stop, so one
                // picture carries both chances.
                if (top == kNothing && middle == kNothing && bottom == kNothing)
                    pictures.front().chance += p;
                else
                    pictures.push_back({{top, middle, bottom}, p});
            }
    return pictures;
}

// What the lines add to the spin's win through each row of the third reel, for each class it shows.
using RowAdds = std::array<PayLaw, 3>;

// The spin's win over the third reel's stops, given what each of its rows adds: its rows are
// independent draws from the reel's law unless the reel makes a blank stop.
struct SpinMoments {
    double mean = 0, square = 0, hit = 0, big = 0;
};
// Takes the third reel's rows as three independent amounts instead of listing all their
// combinations. Mean, square and hit follow directly from figures per row. Only the chance of a
// big win may need a loop over combinations, and equal amounts are merged first to keep that loop
// short. The blank stop is mixed in at the end.
SpinMoments thirdReel(const RowAdds& adds, const PayLaw& law, double bigFrom) {
    // Plain arrays: the loops run some hundred thousand times, in debug builds too.
    SpinMoments rolled;
    double mean[3] = {}, none[3] = {};
    // Per row, the values below a big win with their chances; a row's value at or above it makes
    // the spin big by itself, every value being 0 or more.
    double smallValue[3][kPayClasses], smallChance[3][kPayClasses];
    size_t smallCount[3] = {};
    double smallestSum = 0, largestSmallSum = 0;
    const double* chance = law.data();
    for (size_t row = 0; row < 3; ++row) {
        const double* value = adds[row].data();
        double smallest = std::numeric_limits<double>::infinity(), largestSmall = 0;
        for (size_t k = 0; k < kPayClasses; ++k) {
            const double p = chance[k], v = value[k];
            if (p == 0) continue;
            mean[row] += p * v;
            rolled.square += p * v * v;
            none[row] += v == 0 ? p : 0;
            smallest = std::min(smallest, v);
            // An amount this high makes the spin big whatever the other rows add, so it is left
            // out of the small values. Its chance comes back through 1 - notBig.
            if (v >= bigFrom) continue;
            largestSmall = std::max(largestSmall, v);
            // Different classes often add the same amount, and one entry with their joint chance
            // does for all of them.
            size_t at = 0;
            while (at < smallCount[row] && smallValue[row][at] != v) ++at;
            if (at == smallCount[row]) {
                smallValue[row][at] = v;
                smallChance[row][at] = 0;
                ++smallCount[row];
            }
            smallChance[row][at] += p;
        }
        smallestSum += smallest;
        largestSmallSum += largestSmall;
    }
    rolled.mean = mean[0] + mean[1] + mean[2];
    // The square of a sum also holds twice each product of two rows, and for independent rows the
    // mean of a product is the product of the means. Row means of 1, 2 and 3 add 2 * (2 + 3 + 6) =
    // 22.
    rolled.square += 2 * (mean[0] * mean[1] + mean[0] * mean[2] + mean[1] * mean[2]);
    // Amounts are never negative, so a spin wins nothing only when all three rows add 0.
    rolled.hit = 1 - none[0] * none[1] * none[2];
    double notBig = 0;
    // Two shortcuts spare the triple loop. If even the smallest amounts together reach the limit,
    // every spin is big. If the largest small ones together stay below it, a spin is not big
    // exactly when each row is small. With a limit of 10 and largest small amounts of 2, 3 and 4,
    // the sum of 9 settles it.
    if (smallestSum >= bigFrom) {
        notBig = 0;
    } else if (largestSmallSum < bigFrom) {
        notBig = 1;
        for (size_t row = 0; row < 3; ++row) {
            double p = 0;
            for (size_t i = 0; i < smallCount[row]; ++i) p += smallChance[row][i];
            notBig *= p;
        }
    } else {
        for (size_t a = 0; a < smallCount[0]; ++a)
            for (size_t b = 0; b < smallCount[1]; ++b)
                for (size_t c = 0; c < smallCount[2]; ++c)
                    if (smallValue[0][a] + smallValue[1][b] + smallValue[2][c] < bigFrom)
                        notBig += smallChance[0][a] * smallChance[1][b] * smallChance[2][c];
    }
    rolled.big = 1 - notBig;

    // On a blank stop all three rows show nothing at once, so the amount is fixed and not a matter
    // of chance.
    const double blank = adds[0][kNothing] + adds[1][kNothing] + adds[2][kNothing];
    const auto mix = [](double rolledValue, double blankValue) {
        return (1 - kBlankStop) * rolledValue + kBlankStop * blankValue;
    };
    return {mix(rolled.mean, blank), mix(rolled.square, blank * blank), mix(rolled.hit, blank > 0 ? 1 : 0),
            mix(rolled.big, blank >= bigFrom ? 1 : 0)};
}

}  // namespace

// Lines of one spin share symbols, so their wins are not independent and the single-line figures
// cannot simply be combined. This weighs every pair of pictures of the first two reels and leaves
// the third to thirdReel. Options that name no valid number of lines give the default result.
ExactSpin exactSpin(const MachineDefinition& machine, const Options& options) {
    const MachineDefinition effective = effectiveMachine(machine, options);
    const PayContext context = payContext(effective, options);
    const int paylines = static_cast<int>(effective.paylines.size());
    const int lines = options.lines == 0 ? paylines : options.lines;
    ExactSpin exact;
    if (effective.symbols.size() < 2 || lines < 1 || lines > paylines) return exact;

    const auto faces = faceLaws(effective);
    std::array<PayLaw, kNumReels> law{};
    exact.screenWithoutPayingSymbol = 1;
    for (size_t r = 0; r < kNumReels; ++r) {
        // All symbols that do not pay are gathered in one class, which keeps the tables below
        // small.
        for (size_t s = 0; s < faces[r].size(); ++s)
            law[r][isPayingSymbol(static_cast<int>(s)) ? s : kNothing] += faces[r][s];
        // A screen without a paying symbol needs all three independent faces of each reel to be of
        // the nothing class, hence the cube and the product over the reels.
        exact.screenWithoutPayingSymbol *= std::pow(law[r][kNothing], 3);
    }

    // Every line value once, nothing as a blank stop, which matches no symbol.
    ClassValues value{};
    const std::array<Row, kNumReels> middle{Row::Middle, Row::Middle, Row::Middle};
    for (size_t k0 = 0; k0 < kPayClasses; ++k0)
        for (size_t k1 = 0; k1 < kPayClasses; ++k1)
            for (size_t k2 = 0; k2 < kPayClasses; ++k2) {
                const std::array<size_t, 3> k{k0, k1, k2};
                LineValues values{};
                std::array<float, kNumReels> blank{};
                for (size_t j = 0; j < kNumReels; ++j) {
                    blank[j] = k[j] == kNothing ? 0.5f : 0.0f;
                    values[j] = k[j] == kNothing ? 0.5f : static_cast<float>(k[j]);
                }
                value[k0][k1][k2] = evaluateLine(values, middle, blank, context).winningValue;
            }

    std::vector<std::array<int, kNumReels>> rows;
    std::array<std::array<bool, 3>, kNumReels> crossed{};
    for (int i = 0; i < lines; ++i) {
        const auto& line = effective.paylines[static_cast<size_t>(i)].rows;
        rows.push_back({static_cast<int>(line[0]), static_cast<int>(line[1]), static_cast<int>(line[2])});
        // Notes which rows of each reel are in use, so reelPictures can leave the rest out.
        for (size_t r = 0; r < kNumReels; ++r) crossed[r][static_cast<size_t>(line[r])] = true;
    }
    const double bigFrom = bigWinFrom(context.betPerLine);
    const std::vector<ReelPicture> first = reelPictures(law[0], crossed[0]),
                                   second = reelPictures(law[1], crossed[1]);
    SpinMoments total;
    for (const ReelPicture& a : first)
        for (const ReelPicture& b : second) {
            // With the first two reels fixed, each line's win depends only on the class in its own
            // row of the third reel. Lines that end in the same row are added up class by class,
            // which keeps their dependence on each other.
            RowAdds adds{};
            for (const auto& line : rows) {
                const double* values = value[static_cast<size_t>(a.rows[static_cast<size_t>(line[0])])]
                                            [static_cast<size_t>(b.rows[static_cast<size_t>(line[1])])]
                                                .data();
                double* add = adds[static_cast<size_t>(line[2])].data();
                for (size_t k = 0; k < kPayClasses; ++k) add[k] += values[k];
            }
            const SpinMoments m = thirdReel(adds, law[2], bigFrom);
            const double p = a.chance * b.chance;
            total.mean += p * m.mean;
            total.square += p * m.square;
            total.hit += p * m.hit;
            total.big += p * m.big;
        }
    const double stake = lines * static_cast<double>(context.betPerLine);
    exact.rtp = total.mean / stake;
    exact.hit = total.hit;
    exact.bigWin = total.big;
    // Mean square less squared mean, divided by the stake. There is no sample correction here, as
    // these are exact expectations and not measurements.
    exact.returnSd = std::sqrt(std::max(0.0, total.square - total.mean * total.mean)) / stake;
    return exact;
}

// ---------------------------------------------------------------------------------------------
// Pick bonus

float pickBonusVisit(std::vector<float>& arrangement, int picks, float betPerLine, platform::Random& random) {
    // The board is rearranged in place and stays that way for the caller's next visit, so each
    // session or thread needs a board of its own.
    RandomArrangement(arrangement, random);
    const std::vector<float> prizes = chestValues(arrangement, betPerLine);
    // Distinct chests, each as likely as any other: the first picks of a shuffle of the chests.
    std::array<int, kMaxChests> chests{};
    const int count = std::min(static_cast<int>(prizes.size()), kMaxChests);
    std::iota(chests.begin(), chests.begin() + count, 0);
    float paid = 0;
    // Each pick swaps in a chest from those not yet opened: with 5 chests, the second pick draws
    // one of the places 1 to 4. Asking for more picks than there are chests opens each of them
    // once.
    for (int p = 0; p < std::min(picks, count); ++p) {
        std::swap(chests[static_cast<size_t>(p)], chests[static_cast<size_t>(random.rangeInt(p, count - 1))]);
        paid += prizes[static_cast<size_t>(chests[static_cast<size_t>(p)])];
    }
    return paid;
}

VisitFigures simulateVisits(const MachineDefinition& machine, float betPerLine, std::uint64_t visits,
                            std::uint64_t seed) {
    std::vector<float> arrangement = machine.pickBonusFactors;
    platform::Random random(seed ^ kPickStream);
    double sum = 0, squares = 0;
    for (std::uint64_t v = 0; v < visits; ++v) {
        const double pay = pickBonusVisit(arrangement, kPicksPerBonus, betPerLine, random);
        sum += pay;
        squares += pay * pay;
    }
    VisitFigures figures;
    figures.visits = visits;
    // Returns before the divisions below when there was nothing to average.
    if (visits == 0) return figures;
    const double n = static_cast<double>(visits);
    figures.meanPay = sum / n;
    const double variance = std::max(0.0, squares / n - figures.meanPay * figures.meanPay);
    // The half-width of the interval around the mean, in coins.
    figures.ci95 = 1.96 * std::sqrt(variance / n);
    return figures;
}

ExactPickBonus exactPickBonus(const MachineDefinition& machine, const Options& options, const Exact& line) {
    ExactPickBonus exact;
    // At least one step is listed, even for a machine whose maxBet is below 1.
    const int steps = std::clamp(machine.maxBet, 1, kMaxBet);
    for (int step = 0; step < steps; ++step)
        exact.visitPay.push_back(expectedVisitPay(machine.pickBonusFactors, kPicksPerBonus,
                                                  kBetAmounts[static_cast<size_t>(step)]));
    exact.turnsPerSpin = line.bonusTrigger + 1.0 / kSpinsPerBonusOffer;
    const PayContext context = payContext(machine, options);
    const int lines = options.lines > 0 ? options.lines : static_cast<int>(machine.paylines.size());
    const double visitPay = expectedVisitPay(machine.pickBonusFactors, kPicksPerBonus, context.betPerLine);
    // One turn in every rotationLength is the pick bonus. With 0.05 turns a spin, a rotation of 5
    // games, 200 coins a visit and a stake of 20, it adds 0.05 / 5 * 200 / 20 = 0.1 to the line's
    // rate.
    exact.rtpWithPickBonus = line.rtp + exact.turnsPerSpin / handoff::rotationLength() * visitPay /
                                            (lines * static_cast<double>(context.betPerLine));
    return exact;
}

}  // namespace dudur::sim
