// One frame of the leaderboard screen, headless, with its GUI pass: in the name form, and with
// a full board of 25 entries and the player's own row. The service's answers are scripted, so
// the frame is all that is timed. BareFrame, a frame of a scene with nothing in it, is the baseline.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bare_baseline.h"
#include "bench_start.h"
#include "handoff/handoff.h"
#include "leaderboard/leader_board_sample.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "support/scripted_http.h"

namespace {

void screenFrame(benchmark::State& state, bool named) {
    platform::log::setEcho(false);
    const std::string dir = benchDir("zorvella-bench-board");
    std::filesystem::remove_all(dir);
    ScriptedHttp http;
    std::string board;
    for (int i = 0; i < 25; ++i)
        board += "Player" + std::to_string(i) + "|" + std::to_string(50'000 - 1000 * i) +
                 "|0||2026-12-24 10:00:00|" + std::to_string(i) + "\n";
    http.answer("http", ScriptedHttp::ok(board));
    auto engine = startHeadless(dir, "Lobby");
    engine->services().http = &http;
    if (named) engine->store().setString(leaderboard::kPlayerNameKey, "Player7");
    handoff::Score::setCoins(43'000);
    engine->world().loadScene(handoff::scene::kLeaderboard);
    engine->stepSeconds(0.5);
    for (auto _ : state) engine->step();
    engine.reset();
    std::filesystem::remove_all(dir);
}

void NameFormFrame(benchmark::State& state) { screenFrame(state, false); }
BENCHMARK(NameFormFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void FullBoardFrame(benchmark::State& state) { screenFrame(state, true); }
BENCHMARK(FullBoardFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK(BareFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
