// One frame of the slot machine scene during a spin, headless (behaviours and routines),
// and the time from start to the first frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "dudur/vegas_dudur.h"
#include "dudur/zurudu_roz_scene.h"
#include "platform/core/log.h"
#include "platform/run/engine.h"

namespace {

std::unique_ptr<platform::Engine> start(const std::string& dir) {
    platform::EngineOptions options;
    options.headless = true;
    options.dataDir = dir;
    options.seed = 5;
    auto engine = std::make_unique<platform::Engine>(options);
    engine->world().registerScene(dudur::kSceneName, dudur::buildZuruduRoz);
    engine->world().loadScene(dudur::kSceneName);
    engine->step();
    return engine;
}

void FrameDuringSpin(benchmark::State& state) {
    platform::log::setEcho(false);
    const std::string dir = std::filesystem::temp_directory_path() / "zorvella-bench-frame";
    auto engine = start(dir);
    auto& slot = *engine->world().find("SlotCamera")->get<dudur::VegasDudur>();
    for (auto _ : state) {
        if (!slot.spinning) {
            state.PauseTiming();
            slot.startRoutine(slot.Spin(0));
            state.ResumeTiming();
        }
        engine->step();
    }
    engine.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(FrameDuringSpin)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void StartToFirstFrame(benchmark::State& state) {
    platform::log::setEcho(false);
    const std::string dir = std::filesystem::temp_directory_path() / "zorvella-bench-start";
    for (auto _ : state) {
        auto engine = start(dir);
        benchmark::DoNotOptimize(engine.get());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
