// The start-up scenes, headless:
// - LobbyFrame / ConsentFrame: one frame with its GUI pass (frames are drawn where nobody
//   sees them, so no pixels are rasterised);
// - FreshStartToConsentFrame: engine start on an empty data folder, the loading scene and
//   the first frame of "GDPR";
// - ReturningStartToMachineFrame: engine start of a player who answered, the lobby, a press
//   on the machine and the first frame of "ZuruduRoz";
// - BareFrame and BareStart: the same of a scene with nothing in it, the baselines.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bare_baseline.h"
#include "bench_start.h"
#include "flow/flow_scenes.h"
#include "platform/core/log.h"
#include "platform/run/engine.h"
#include "platform/store/store.h"
#include "scenes/scene_table.h"

namespace {

void frameOf(benchmark::State& state, const std::string& scene) {
    platform::log::setEcho(false);
    const std::string dir = benchDir("zorvella-bench-flow-frame");
    auto engine = startHeadless(dir, scene);
    if (auto* bar = engine->world().find("Canvas"))
        bar->get<flow::LobbyX>()->loading = false;  // stay in the lobby
    engine->stepSeconds(0.5);
    for (auto _ : state) engine->step();
    engine.reset();
    std::filesystem::remove_all(dir);
}

void LobbyFrame(benchmark::State& state) { frameOf(state, "Lobby"); }
BENCHMARK(LobbyFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void ConsentFrame(benchmark::State& state) { frameOf(state, flow::kConsentScene); }
BENCHMARK(ConsentFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void FreshStartToConsentFrame(benchmark::State& state) {
    platform::log::setEcho(false);
    const std::string dir = benchDir("zorvella-bench-fresh");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
        auto engine = startHeadless(dir, scenes::kFirstScene);
        engine->step();
        if (engine->world().sceneName() != flow::kConsentScene)
            state.SkipWithError("the consent screen did not open");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(FreshStartToConsentFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void ReturningStartToMachineFrame(benchmark::State& state) {
    platform::log::setEcho(false);
    const std::string dir = benchDir("zorvella-bench-returning");
    std::filesystem::remove_all(dir);
    platform::openSqliteStore(dir)->setInt("result_gdpr", 1);
    for (auto _ : state) {
        auto engine = startHeadless(dir, scenes::kFirstScene);
        engine->step();  // the lobby's first frame draws the machine strip
        engine->click({111, 113});  // the first machine of the strip
        while (engine->world().sceneName() != "ZuruduRoz") engine->step();
        engine->step();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(ReturningStartToMachineFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK(BareFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BareStart)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
