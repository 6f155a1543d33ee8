// The horse race's costs, headless:
// - FrameMidRace: behaviours, routines, the minimap's GUI pass and draw submission of one frame
//   while the six horses run (submission goes to a canvas that only counts);
// - WholeRace: one race played through the race's rules, as zorvella-sim plays it;
// - BareFrame: a frame of a scene with nothing in it, the baseline.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bare_baseline.h"
#include "bench_start.h"
#include "counting_canvas.h"
#include "platform/core/log.h"
#include "race/game.h"
#include "race/horse_race_scene.h"
#include "race/rules/race_data.h"
#include "race/rules/race_rules.h"

namespace {

// A race backed on its blue horse and run until the field is in full flight.
std::unique_ptr<platform::Engine> raceUnderWay(const std::string& dir) {
    auto engine = startHeadless(dir, race::kSceneName);
    engine->world().find("Game")->get<race::Game>()->StartRace(0);
    engine->stepSeconds(4);
    return engine;
}

void FrameMidRace(benchmark::State& state) {
    platform::log::setEcho(false);
    const std::string dir = benchDir("zorvella-bench-race");
    auto engine = raceUnderWay(dir);
    CountingCanvas canvas;
    int frames = 0;
    for (auto _ : state) {
        // Every eight seconds the race starts again, so each measured frame is one of a race in progress.
        if (++frames % (60 * 8) == 0) {
            state.PauseTiming();
            engine = raceUnderWay(dir);
            state.ResumeTiming();
        }
        frameAndDraw(*engine, canvas);
    }
    countVertices(state, canvas);
    engine.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(FrameMidRace)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void WholeRace(benchmark::State& state) {
    std::string error;
    const auto data = race::loadRaceData(std::string(ZORVELLA_SOURCE_ASSETS) + "/" + race::kDataFile, error);
    if (!data) {
        state.SkipWithError(error.c_str());
        return;
    }
    const race::RaceSetup setup = data->setup();
    platform::Random random(9);
    int backed = 0;
    for (auto _ : state) benchmark::DoNotOptimize(race::runRace(setup, backed++ % race::kHorses, random));
    state.counters["races_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(WholeRace)->Unit(benchmark::kMicrosecond);

BENCHMARK(BareFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
