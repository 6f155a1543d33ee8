// The slot scene's frame cost and footprint, headless:
// - SixtySecondsOfPlay: peak memory (max RSS) of a minute of spinning, with a screenshot at the end;
// - FrameDuringSpin: behaviours, routines and draw submission of one frame while the reels run
//   (submission goes to a canvas that only counts, so no pixels are rasterised);
// - StartToFirstFrame: engine start, scene build and the first frame;
// - BareFrame and BareStart: the same of a scene with nothing in it, the baselines.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>

#include "bare_baseline.h"
#include "bench_start.h"
#include "counting_canvas.h"
#include "dudur/vegas_dudur.h"
#include "dudur/zurudu_roz_scene.h"
#include "platform/core/log.h"
#include "platform/render/canvas.h"
#include "platform/render/draw.h"
#include "platform/run/engine.h"
#include "scenes/scene_table.h"

namespace {

dudur::VegasDudur& slotOf(platform::Engine& engine) {
    return *engine.world().find("SlotCamera")->get<dudur::VegasDudur>();
}

void SixtySecondsOfPlay(benchmark::State& state) {
    platform::log::setEcho(false);
    const std::string dir = benchDir("zorvella-bench-minute");
    for (auto _ : state) {
        auto engine = startHeadless(dir, dudur::kSceneName);
        auto& slot = slotOf(*engine);
        for (int frame = 0; frame < 60 * 60; ++frame) {
            if (!slot.spinning) slot.startRoutine(slot.Spin(0));
            engine->step();
        }
        engine->screenshot(dir + "/minute.png");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::filesystem::remove_all(dir);
}
BENCHMARK(SixtySecondsOfPlay)->Unit(benchmark::kMillisecond)->Iterations(1);

void FrameDuringSpin(benchmark::State& state) {
    platform::log::setEcho(false);
    const std::string dir = benchDir("zorvella-bench-frame");
    auto engine = startHeadless(dir, dudur::kSceneName);
    auto& slot = slotOf(*engine);
    CountingCanvas canvas;
    for (auto _ : state) {
        if (!slot.spinning) {
            state.PauseTiming();
            slot.startRoutine(slot.Spin(0));
            state.ResumeTiming();
        }
        frameAndDraw(*engine, canvas);
    }
    countVertices(state, canvas);
    engine.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(FrameDuringSpin)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void StartToFirstFrame(benchmark::State& state) {
    platform::log::setEcho(false);
    const std::string dir = benchDir("zorvella-bench-start");
    for (auto _ : state) {
        auto engine = startHeadless(dir, dudur::kSceneName);
        benchmark::DoNotOptimize(engine.get());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK(BareFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BareStart)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
