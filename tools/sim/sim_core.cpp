#include "sim_core.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>

namespace dudur::sim {

MachineDefinition effectiveMachine(const MachineDefinition& machine, const Options& options) {
    MachineDefinition effective = machine;
    if (options.moreBonus && !effective.symbols.empty())
        effective.symbols[static_cast<size_t>(effective.bonusIconId())].frequency = Frequency::MostCommon;
    return effective;
}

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
    for (int r = 0; r < kNumReels; ++r) lengths_[static_cast<size_t>(r)] = machine.stripLength(r);
    Blanks unused{};
    generate(false, unused);  // the scene-start picture, never paid
}

void FaithfulSpinner::generate(bool iconsSet, Blanks& blanks) {
    const Faces previous = faces_;
    for (int r = 0; r < kNumReels; ++r) {
        auto& strip = strips_[static_cast<size_t>(r)];
        blanks[static_cast<size_t>(r)] =
            drawReel(random_, drawer_, r, lengths_[static_cast<size_t>(r)], iconsSet, previous, strip);
        copyFaceIcons(r, strip, faces_);
    }
}

void FaithfulSpinner::spin(Faces& faces, Blanks& blanks) {
    generate(true, blanks);
    faces = faces_;
}

// ---------------------------------------------------------------------------------------------
// Line table

LineTable::LineTable(const MachineDefinition& machine, const PayContext& context) {
    const size_t v = 2 * std::min(machine.symbols.size(), kMaxSymbols);
    std::vector<Entry> full(v * v * v);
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

    auto same = [](const Entry& a, const Entry& b) {
        return a.value == b.value && a.bonus == b.bonus && a.longSpin == b.longSpin;
    };
    std::array<std::vector<size_t>, kNumReels> representatives;
    for (size_t j = 0; j < kNumReels; ++j) {
        classOf_[j].resize(v);
        auto entry = [&](size_t x, size_t a, size_t b) -> const Entry& {
            return j == 0 ? full[at(x, a, b)] : j == 1 ? full[at(a, x, b)] : full[at(a, b, x)];
        };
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
            classOf_[j][x] = static_cast<std::uint8_t>(c);
        }
        classes_[j] = representatives[j].size();
    }

    entries_.resize(classes_[0] * classes_[1] * classes_[2]);
    prizeValues_.push_back(0);
    for (size_t c0 = 0; c0 < classes_[0]; ++c0)
        for (size_t c1 = 0; c1 < classes_[1]; ++c1)
            for (size_t c2 = 0; c2 < classes_[2]; ++c2) {
                const Entry& e =
                    full[at(representatives[0][c0], representatives[1][c1], representatives[2][c2])];
                entries_[(c0 * classes_[1] + c1) * classes_[2] + c2] = e;
                prizeValues_.push_back(e.value);
            }
    std::sort(prizeValues_.begin(), prizeValues_.end());
    prizeValues_.erase(std::unique(prizeValues_.begin(), prizeValues_.end()), prizeValues_.end());
    for (Entry& e : entries_) e.prize = static_cast<std::uint16_t>(prizeIndex(e.value));
}

size_t LineTable::prizeIndex(float value) const {
    const auto it = std::lower_bound(prizeValues_.begin(), prizeValues_.end(), value);
    return it != prizeValues_.end() && *it == value ? static_cast<size_t>(it - prizeValues_.begin())
                                                    : prizeValues_.size();
}

PayoutSummary LineTable::pay(const Faces& faces, const Blanks& blanks,
                             std::span<const std::array<int, kNumReels>> lineFaces,
                             std::uint64_t* prizeCounts, bool& hit) const {
    // Each face's class once, pre-multiplied by its reel's stride in the table.
    const std::array<size_t, kNumReels> stride{classes_[1] * classes_[2], classes_[2], 1};
    std::array<size_t, kFacePositions> offset{};
    for (size_t p = 0; p < kFacePositions; ++p)
        offset[p] = cls(p / 3, faces[p], blanks[p / 3]) * stride[p / 3];
    PayoutSummary summary;
    std::uint64_t paying = 0;
    for (const auto& f : lineFaces) {
        const Entry& e = entries_[offset[static_cast<size_t>(f[0])] + offset[static_cast<size_t>(f[1])] +
                                  offset[static_cast<size_t>(f[2])]];
        summary.total += e.value;
        // Most lines pay nothing; counting those once per spin keeps the loop off one hot counter.
        if (e.prize != 0) {
            ++prizeCounts[e.prize];
            ++paying;
        }
        // The last active line decides the bonus, as in calculatePayout.
        summary.tempBonusState = e.bonus;
        summary.longSpin = e.longSpin;
    }
    prizeCounts[0] += lineFaces.size() - paying;
    hit = paying > 0;
    return summary;
}

namespace {

constexpr size_t kMaxTableSymbols = LineTable::kMaxSymbols;

struct Job {
    const MachineDefinition& machine;
    const SymbolDrawer& drawer;
    const LineTable& table;
    const PayContext& context;
    int lines = 1;
    Mode mode = Mode::outcome;
};

void countSpin(Tally& tally, const Faces& faces, const Blanks& blanks, float total, bool hit,
               const PayoutSummary& summary, float betPerLine) {
    ++tally.spins;
    for (float b : blanks) tally.blankStops += b != 0 ? 1 : 0;
    for (int id : faces) ++tally.symbolCounts[static_cast<size_t>(id)];
    tally.won += total;
    tally.wonSquares += static_cast<double>(total) * total;
    tally.hits += hit ? 1 : 0;
    tally.bigWins += isBigWin(total, betPerLine) ? 1 : 0;
    tally.bonusTriggers += summary.tempBonusState > 0 ? 1 : 0;
    tally.longSpins += summary.longSpin ? 1 : 0;
}

template <typename Spinner>
void play(const Job& job, Spinner& spinner, std::uint64_t spins, Tally& out) {
    // A local tally: counters of neighbouring threads must not share cache lines.
    Tally tally = out;
    std::vector<std::array<int, kNumReels>> lineFaces;
    for (int i = 0; i < job.lines; ++i)
        lineFaces.push_back(job.machine.paylines[static_cast<size_t>(i)].faceIndices());
    Faces faces{};
    Blanks blanks{};
    bool hit = false;
    for (std::uint64_t n = 0; n < spins; ++n) {
        spinner.spin(faces, blanks);
        const PayoutSummary summary = job.table.pay(faces, blanks, lineFaces, tally.prizeCounts.data(), hit);
        countSpin(tally, faces, blanks, summary.total, hit, summary, job.context.betPerLine);
    }
    out = std::move(tally);
}

void playThread(const Job& job, std::uint64_t seed, std::uint64_t spins, Tally& tally) {
    if (job.mode == Mode::outcome) {
        OutcomeSpinner spinner(job.drawer, seed);
        play(job, spinner, spins, tally);
    } else {
        FaithfulSpinner spinner(job.machine, job.drawer, seed);
        play(job, spinner, spins, tally);
    }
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
    won += other.won;
    wonSquares += other.wonSquares;
    symbolCounts.resize(std::max(symbolCounts.size(), other.symbolCounts.size()));
    for (size_t i = 0; i < other.symbolCounts.size(); ++i) symbolCounts[i] += other.symbolCounts[i];
    prizeCounts.resize(std::max(prizeCounts.size(), other.prizeCounts.size()));
    for (size_t i = 0; i < other.prizeCounts.size(); ++i) prizeCounts[i] += other.prizeCounts[i];
}

double Report::rtp() const { return staked() > 0 ? tally.won / staked() : 0; }

std::pair<double, double> Report::rtpCi95() const {
    const double n = static_cast<double>(tally.spins);
    if (n < 2) return {rtp(), rtp()};
    const double mean = tally.won / n;
    const double variance = std::max(0.0, (tally.wonSquares / n - mean * mean) * n / (n - 1));
    const double half = 1.96 * std::sqrt(variance / n) / (options.lines * betPerLine);
    return {rtp() - half, rtp() + half};
}

double Report::share(std::uint64_t count) const {
    return tally.spins > 0 ? static_cast<double>(count) / static_cast<double>(tally.spins) : 0;
}

double Report::blankStopProbability() const {
    return tally.spins > 0 ? static_cast<double>(tally.blankStops) / (3.0 * static_cast<double>(tally.spins))
                           : 0;
}

std::optional<Report> run(const MachineDefinition& machine, const Options& options, std::string& error) {
    const MachineDefinition effective = effectiveMachine(machine, options);
    const auto paylines = static_cast<int>(effective.paylines.size());
    Report report;
    report.options = options;
    if (report.options.lines == 0) report.options.lines = paylines;
    if (effective.symbols.size() < 9 || effective.symbols.size() > kMaxTableSymbols) {
        error = "the simulator takes symbol tables of 9 to " + std::to_string(kMaxTableSymbols) +
                " entries, got " + std::to_string(effective.symbols.size());
        return std::nullopt;
    }
    if (paylines == 0 || report.options.lines < 1 || report.options.lines > paylines) {
        error = "lines must be 1 to " + std::to_string(paylines) + ", got " +
                std::to_string(report.options.lines);
        return std::nullopt;
    }
    if (const int betSteps = std::min(effective.maxBet, kMaxBet);
        options.betStep < 0 || options.betStep >= betSteps) {
        error = "bet step must be 0 to " + std::to_string(betSteps - 1) + ", got " +
                std::to_string(options.betStep);
        return std::nullopt;
    }
    if (options.threads < 1 || options.threads > 1024) {
        error = "threads must be 1 to 1024, got " + std::to_string(options.threads);
        return std::nullopt;
    }
    if (options.mode == Mode::faithful && effective.stripLength(0) < 3) {
        error = "strips need at least 3 positions";
        return std::nullopt;
    }

    const auto table_frequencies = frequencies(effective);
    const SymbolDrawer drawer(table_frequencies);
    const PayContext context = payContext(effective, options);
    const LineTable table(effective, context);
    const Job job{effective, drawer, table, context, report.options.lines, options.mode};

    report.betPerLine = context.betPerLine;
    report.bonusSymbol = context.bonusIconId;
    for (int r = 0; r < kNumReels; ++r)
        report.stripLengths[static_cast<size_t>(r)] = effective.stripLength(r);
    report.prizeValues = table.prizeValues();

    const auto threads = static_cast<std::uint64_t>(options.threads);
    std::vector<Tally> tallies(threads);
    for (auto& t : tallies) {
        t.symbolCounts.assign(effective.symbols.size(), 0);
        t.prizeCounts.assign(report.prizeValues.size(), 0);
    }
    const auto start = std::chrono::steady_clock::now();
    {
        std::vector<std::jthread> workers;
        for (std::uint64_t t = 0; t < threads; ++t) {
            const std::uint64_t spins = options.spins / threads + (t < options.spins % threads ? 1 : 0);
            const std::uint64_t seed = threadSeed(options.seed, static_cast<int>(t));
            Tally& tally = tallies[t];
            auto work = [&job, seed, spins, &tally] { playThread(job, seed, spins, tally); };
            if (t + 1 == threads)
                work();  // the caller's thread does the last share
            else
                workers.emplace_back(work);
        }
    }
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.tally.symbolCounts.assign(effective.symbols.size(), 0);
    report.tally.prizeCounts.assign(report.prizeValues.size(), 0);
    for (const auto& t : tallies) report.tally.add(t);  // thread order: the sums come out the same every run
    return report;
}

// ---------------------------------------------------------------------------------------------
// Exact line figures

Exact exactLine(const MachineDefinition& machine, const Options& options) {
    const MachineDefinition effective = effectiveMachine(machine, options);
    const PayContext context = payContext(effective, options);
    const size_t n = effective.symbols.size();
    Exact exact;
    // Nominal laws: the 2^-24 steps of value01 move these by less than 1e-7.
    exact.blankStop = 1.0 - 5.0 / 9.99;
    exact.symbolShare.assign(n, 0);
    if (n < 2) return exact;

    std::array<std::vector<double>, kNumReels> law;
    double weight = 0;
    for (size_t g = 0; g + 1 < n; ++g) weight += 1.0 / (static_cast<int>(effective.symbols[g].frequency) + 1);
    for (int r = 0; r < kNumReels; ++r) {
        auto& l = law[static_cast<size_t>(r)];
        l.assign(n, 0);
        for (size_t g = 0; g + 1 < n; ++g) {
            const size_t s = (static_cast<int>(g) == role::wild50 && r < 2) ? role::wild50Stand_in : g;
            l[s] += 1.0 / (static_cast<int>(effective.symbols[g].frequency) + 1) / weight;
        }
        for (size_t s = 0; s < n; ++s) exact.symbolShare[s] += l[s] / kNumReels;
    }

    std::map<float, double> prizes;
    const std::array<Row, kNumReels> rows{Row::Middle, Row::Middle, Row::Middle};
    const std::array<double, 2> blankLaw{1 - exact.blankStop, exact.blankStop};
    for (size_t s0 = 0; s0 < n; ++s0)
        for (size_t s1 = 0; s1 < n; ++s1)
            for (size_t s2 = 0; s2 < n; ++s2) {
                const double ps = law[0][s0] * law[1][s1] * law[2][s2];
                if (ps == 0) continue;
                for (int blanks = 0; blanks < 8; ++blanks) {
                    LineValues values{};
                    std::array<float, kNumReels> blank{};
                    double p = ps;
                    const std::array<size_t, 3> s{s0, s1, s2};
                    for (size_t j = 0; j < kNumReels; ++j) {
                        const int b = (blanks >> j) & 1;
                        blank[j] = b != 0 ? 0.5f : 0.0f;
                        values[j] = static_cast<float>(s[j]) + blank[j];
                        p *= blankLaw[static_cast<size_t>(b)];
                    }
                    const LineResult result = evaluateLine(values, rows, blank, context);
                    const LineBonus bonus = lineBonus(values, context.bonusIconId);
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

double measureRngDrawsPerSecond() {
    platform::Random random(0x5eed);
    float sink = 0;
    std::uint64_t draws = 0;
    constexpr std::uint64_t kBatch = 1u << 22;
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    do {
        for (std::uint64_t i = 0; i < kBatch; ++i) sink += random.value01();
        draws += kBatch;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (seconds < 0.2);
    // Keeps the loop from being optimised away.
    if (sink < 0) std::puts("");
    return static_cast<double>(draws) / seconds;
}


}  // namespace dudur::sim
