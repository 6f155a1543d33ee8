/*
 * Plays many dice throws over several threads, gathers them in one sheet and prints it as JSON or
 * as tables beside the chances of two fair dice. The threads draw ranges of throw numbers from a
 * shared atomic counter, and each fills a sheet of its own, so no lock is needed. After all have
 * joined, the partial sheets are summed. Seeds come from the throw number, and the sums do not
 * depend on order, so it does not matter which thread plays which throw.
 */
#include "dice_sim.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "dice/rules/dice_thrower.h"
#include "option_reader.h"
#include "platform/core/log.h"
#include "random_speed.h"
#include "sim_core.h"

namespace dudur::sim {
namespace {

constexpr const char* kUsage =
    "usage: zorvella-sim --game dice [--throws N] [--seed S] [--threads T] [--json]\n";

// Throws a thread takes at a time: few enough that the threads finish together.
constexpr std::uint64_t kThrowsPerTake = 64;

// Sums the counts of one thread's sheet into the total. The seconds and threads fields are left
// alone, since simulateDice sets them for the whole run; a new counter in DiceSheet needs its line
// here.
void add(DiceSheet& into, const DiceSheet& part) {
    into.throws += part.throws;
    for (const auto& [score, count] : part.scores) into.scores[score] += count;
    for (std::size_t die = 0; die < into.dice.size(); ++die)
        for (std::size_t face = 0; face < into.dice[die].faces.size(); ++face)
            into.dice[die].faces[face] += part.dice[die].faces[face];
    into.stoppedByRule += part.stoppedByRule;
    // Unsigned addition wraps without error and gives the same result in any order, so the hash
    // does not depend on how the throws were shared out.
    into.motionHash += part.motionHash;
}

// Books one throw. The hash mixes the motion with the throw's number, so the same motions under
// other numbers generally give another sum. The remainder keeps the number within a non-negative
// int; the command line stops at 1'000'000'000 throws, where it changes nothing.
void addThrow(DiceSheet& sheet, std::uint64_t index, const dice::ThrowResult& result) {
    ++sheet.throws;
    ++sheet.scores[result.score];
    // The loop stops at the shorter of the two arrays, and the clamp keeps the index within the
    // seven counters: a 7 would be counted as 6, a -1 as 0.
    for (std::size_t die = 0; die < result.faces.size() && die < sheet.dice.size(); ++die)
        ++sheet.dice[die].faces[static_cast<std::size_t>(std::clamp(result.faces[die], 0, 6))];
    sheet.stoppedByRule += result.stoppedByRule ? 1 : 0;
    // A sum does not care in which order the threads add their throws.
    sheet.motionHash += threadSeed(result.motionHash, static_cast<int>(index % 0x7fffffff));
}

}  // namespace

// Includes the throws that ended on an edge, which is why chiSquare takes faces[0] off again.
std::uint64_t DieTally::throws() const {
    return std::accumulate(faces.begin(), faces.end(), std::uint64_t{0});
}

double DieTally::edgeShare() const {
    return throws() > 0 ? static_cast<double>(faces[0]) / static_cast<double>(throws()) : 0.0;
}

// Sums (count - expected)² / expected over the six faces, where expected is a sixth of the throws
// that showed a face. With 600 such throws and counts 110, 90, 100, 100, 100, 100, expected is 100
// and the sum is 1 + 1 = 2.0.
double DieTally::chiSquare() const {
    const double shown = static_cast<double>(throws() - faces[0]);
    // With no face shown the expected count would be 0 and the division below meaningless.
    if (shown <= 0) return 0.0;
    double sum = 0;
    for (std::size_t face = 1; face <= 6; ++face) {
        const double off = static_cast<double>(faces[face]) - shown / 6.0;
        sum += off * off / (shown / 6.0);
    }
    return sum;
}

double DiceSheet::meanScore() const {
    double sum = 0;
    for (const auto& [score, count] : scores) sum += static_cast<double>(score) * static_cast<double>(count);
    return throws > 0 ? sum / static_cast<double>(throws) : 0.0;
}

// Fills the sheet for throws 0 to throws - 1. The thread count changes the speed and the threads
// field, not the counts.
DiceSheet simulateDice(std::uint64_t throws, std::uint64_t seed, int threads) {
    // At least one sheet must exist, because the calling thread works on parts.back().
    threads = std::max(1, threads);
    std::vector<DiceSheet> parts(static_cast<std::size_t>(threads));
    // Each fetch_add claims 64 numbers for one thread alone. With 150 throws the takes start at 0,
    // 64 and 128; the last is cut at 150, and a take starting at 192 or later ends its thread's
    // loop.
    std::atomic<std::uint64_t> nextThrow{0};
    // Each thread makes its own table, its dice manager included, and keeps it for all its throws.
    auto work = [&](DiceSheet& part) {
        dice::DiceThrower thrower;
        for (std::uint64_t first = nextThrow.fetch_add(kThrowsPerTake); first < throws;
             first = nextThrow.fetch_add(kThrowsPerTake))
            for (std::uint64_t i = first; i < std::min(throws, first + kThrowsPerTake); ++i)
                addThrow(part, i, thrower.throwDice(threadSeed(seed, static_cast<int>(i % 0x7fffffff))));
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    // Starts one thread fewer than asked for, as the caller plays too. With threads at 1 nothing
    // is started.
    for (int t = 0; t + 1 < threads; ++t)
        workers.emplace_back(work, std::ref(parts[static_cast<std::size_t>(t)]));
    work(parts.back());
    // The partial sheets may be read only after the join; until then the workers still write to
    // them.
    for (std::thread& worker : workers) worker.join();

    DiceSheet sheet;
    for (const DiceSheet& part : parts) add(sheet, part);
    // The time covers starting the threads, building their throwers and adding the sheets, not
    // just the throws, so very short runs show a lower rate.
    sheet.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sheet.threads = threads;
    return sheet;
}

// Adds 1/36 for each ordered pair, so 7000 collects six of them, 6/36 or about 0.167, while 2000
// and 12000 get one each.
std::map<int, double> fairDiceScores() {
    std::map<int, double> chances;
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b) chances[(a + b) * 1000] += 1.0 / 36.0;
    return chances;
}

int runDiceSim(int argc, char** argv) {
    std::uint64_t throws = 1000, seed = 1;
    // hardware_concurrency may return 0 when the count is unknown.
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool json = false;
    // The lower bound of 1 on --throws matters below, where the shares in the score table divide
    // by sheet.throws without a check.
    sim_files::readOptions(argc, argv,
                           {
                               sim_files::playsOnly("dice"),
                               platform::wholeNumberOption("--throws", throws, 1ULL, 1'000'000'000ULL),
                               platform::wholeNumberOption("--seed", seed, 0ULL, UINT64_MAX),
                               platform::wholeNumberOption("--threads", threads, 1ULL, 1024ULL),
                               platform::switchOption("--json", json),
                           },
                           kUsage);
    platform::log::setEcho(false);
    const DiceSheet sheet = simulateDice(throws, seed, threads);
    const std::map<int, double> fair = fairDiceScores();
    const double perSecond = sheet.seconds > 0 ? static_cast<double>(sheet.throws) / sheet.seconds : 0.0;
    // Timed right after the throws, so that both see the same load on the machine.
    const double rngRate = sim_files::rngDrawsPerSecond(std::min(0.2, sheet.seconds / 20));
    const double drawsPerThrow = sim_files::drawsPerItem(rngRate, perSecond, sheet.threads);
    // std::uint64_t is unsigned long on some platforms, while %llu needs unsigned long long.
    const auto n = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
    // The JSON is written piece by piece, with each comma printed before an item unless it is the
    // first. This branch returns before the tables, so standard output gets no table text after
    // the object.
    if (json) {
        std::printf(
            "{\"game\":\"dice\",\"throws\":%llu,\"seed\":%llu,\"threads\":%d,\"meanScore\":%.3f,"
            "\"fairMeanScore\":7000,\"throwsStoppedByRule\":%llu,\"throwsPerSecond\":%.1f,"
            "\"rngDrawsPerSecond\":%.0f,\"rngDrawsPerThrow\":%.0f,\"dice\":[",
            n(sheet.throws), n(seed), sheet.threads, sheet.meanScore(), n(sheet.stoppedByRule), perSecond,
            rngRate, drawsPerThrow);
        for (std::size_t die = 0; die < sheet.dice.size(); ++die) {
            const DieTally& tally = sheet.dice[die];
            std::printf("%s{\"onEdge\":%llu,\"faces\":[", die == 0 ? "" : ",", n(tally.faces[0]));
            for (std::size_t face = 1; face <= 6; ++face)
                std::printf("%s%llu", face == 1 ? "" : ",", n(tally.faces[face]));
            std::printf("],\"chiSquare\":%.3f,\"edgeShare\":%.6f}", tally.chiSquare(), tally.edgeShare());
        }
        std::printf("],\"scores\":{");
        bool first = true;
        // The map gives the scores in rising order; they are quoted because JSON object keys must
        // be strings.
        for (const auto& [score, count] : sheet.scores) {
            std::printf("%s\"%d\":%llu", first ? "" : ",", score, n(count));
            first = false;
        }
        std::printf("}}\n");
        return 0;
    }
    std::printf("Dice game: %llu throws of two d6 (seed %llu), through the game's physics\n\n",
                n(sheet.throws), n(seed));
    std::printf("%5s %9s %9s %9s %9s %9s %9s %9s %8s %11s\n", "die", "1", "2", "3", "4", "5", "6", "on edge",
                "chi2", "edge share");
    for (std::size_t die = 0; die < sheet.dice.size(); ++die) {
        const DieTally& tally = sheet.dice[die];
        std::printf("%5zu", die + 1);
        for (std::size_t face = 1; face <= 6; ++face) std::printf(" %9llu", n(tally.faces[face]));
        std::printf(" %9llu %8.2f %10.3f%%\n", n(tally.faces[0]), tally.chiSquare(),
                    100.0 * tally.edgeShare());
    }
    std::printf(
        "(chi2 over the six faces, 5 degrees of freedom: above 20.5 has a chance below 0.001 for a fair "
        "die)\n\n");
    std::printf("%8s %10s %10s %10s\n", "score", "throws", "share", "fair dice");
    std::map<int, double> rows = fair;
    // Adds the scores that fair dice cannot make, such as 1000 with one die on its edge, at chance
    // 0. try_emplace leaves the fair chances already there untouched.
    for (const auto& [score, count] : sheet.scores) rows.try_emplace(score, 0.0);
    for (const auto& [score, chance] : rows) {
        // A fair score that did not come up has no entry in the sheet and is printed with a count
        // of 0.
        const auto found = sheet.scores.find(score);
        const std::uint64_t count = found != sheet.scores.end() ? found->second : 0;
        std::printf("%8d %10llu %9.2f%% %9.2f%%\n", score, n(count),
                    100.0 * static_cast<double>(count) / static_cast<double>(sheet.throws), 100.0 * chance);
    }
    // The 7000 is fixed text here and in the JSON: the mean of two fair dice is 7, times the 1000
    // that fairDiceScores uses.
    std::printf("\nmean score        %10.1f   (fair dice: 7000)\n", sheet.meanScore());
    std::printf("throws with a die stopped by the time bound or a fall: %llu\n", n(sheet.stoppedByRule));
    std::printf("throws per second %10.1f   (%.2f s in all, %d threads)\n", perSecond, sheet.seconds,
                sheet.threads);
    std::printf(
        "a throw takes a thread as long as %.0f raw draws (platform::Random %.0f draws/s on one thread)\n",
        drawsPerThrow, rngRate);
    return 0;
}

}  // namespace dudur::sim
