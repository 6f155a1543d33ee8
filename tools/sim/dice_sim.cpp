#include "dice_sim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dice/dice_run.h"
#include "option_reader.h"
#include "platform/core/log.h"

namespace dudur::sim {
namespace {

constexpr const char* kUsage = "usage: zorvella-sim --game dice [--throws N] [--seed S] [--json]\n";

}  // namespace

double DiceSheet::meanScore() const {
    double sum = 0;
    for (const auto& [score, count] : scores) sum += static_cast<double>(score) * static_cast<double>(count);
    return throws > 0 ? sum / static_cast<double>(throws) : 0.0;
}

DiceSheet simulateDice(std::uint64_t throws, std::uint64_t seed) {
    DiceSheet sheet;
    dice::DiceRun run(seed);
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t i = 0; i < throws; ++i) {
        const dice::ThrowResult result = run.throwOnce();
        ++sheet.throws;
        ++sheet.scores[result.score];
        for (const int face : result.faces) sheet.facesOnEdge += face == 0 ? 1 : 0;
        sheet.stoppedByRule += result.stoppedByRule ? 1 : 0;
    }
    sheet.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return sheet;
}

std::map<int, double> fairDiceScores() {
    std::map<int, double> chances;
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b) chances[(a + b) * 1000] += 1.0 / 36.0;
    return chances;
}

int runDiceSim(int argc, char** argv) {
    std::uint64_t throws = 1000, seed = 1;
    bool json = false;
    sim_files::readOptions(argc, argv,
                           {
                               sim_files::playsOnly("dice"),
                               platform::wholeNumberOption("--throws", throws, 1ULL, 1'000'000'000ULL),
                               platform::wholeNumberOption("--seed", seed, 0ULL, UINT64_MAX),
                               platform::switchOption("--json", json),
                           },
                           kUsage);
    platform::log::setEcho(false);
    const DiceSheet sheet = simulateDice(throws, seed);
    const std::map<int, double> fair = fairDiceScores();
    const double perSecond = sheet.seconds > 0 ? static_cast<double>(sheet.throws) / sheet.seconds : 0.0;
    if (json) {
        std::printf(
            "{\"game\":\"dice\",\"throws\":%llu,\"seed\":%llu,\"meanScore\":%.3f,\"fairMeanScore\":7000,"
            "\"diceOnEdge\":%llu,\"throwsStoppedByRule\":%llu,\"throwsPerSecond\":%.1f,\"scores\":{",
            static_cast<unsigned long long>(sheet.throws), static_cast<unsigned long long>(seed),
            sheet.meanScore(), static_cast<unsigned long long>(sheet.facesOnEdge),
            static_cast<unsigned long long>(sheet.stoppedByRule), perSecond);
        bool first = true;
        for (const auto& [score, count] : sheet.scores) {
            std::printf("%s\"%d\":%llu", first ? "" : ",", score, static_cast<unsigned long long>(count));
            first = false;
        }
        std::printf("}}\n");
        return 0;
    }
    std::printf("Dice game: %llu throws of two d6 (seed %llu), through the game's physics\n\n",
                static_cast<unsigned long long>(sheet.throws), static_cast<unsigned long long>(seed));
    std::printf("%8s %10s %10s %10s\n", "score", "throws", "share", "fair dice");
    std::map<int, double> rows = fair;
    for (const auto& [score, count] : sheet.scores) rows.try_emplace(score, 0.0);
    for (const auto& [score, chance] : rows) {
        const auto found = sheet.scores.find(score);
        const std::uint64_t count = found != sheet.scores.end() ? found->second : 0;
        std::printf("%8d %10llu %9.2f%% %9.2f%%\n", score, static_cast<unsigned long long>(count),
                    100.0 * static_cast<double>(count) / static_cast<double>(sheet.throws), 100.0 * chance);
    }
    std::printf("\nmean score        %10.1f   (fair dice: 7000)\n", sheet.meanScore());
    std::printf("dice on an edge   %10llu   (count 0)\n", static_cast<unsigned long long>(sheet.facesOnEdge));
    std::printf("throws with a die stopped by the time bound or a fall: %llu\n",
                static_cast<unsigned long long>(sheet.stoppedByRule));
    std::printf("throws per second %10.1f   (%.2f s in all)\n", perSecond, sheet.seconds);
    return 0;
}

}  // namespace dudur::sim
