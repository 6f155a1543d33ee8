// The wheel scene's frame cost headless: behaviours, the contact step, routines and draw
// submission of one frame while the wheel spins (to a canvas that only counts). BareFrame, a
// frame of a scene with nothing in it, is the baseline.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bare_baseline.h"
#include "bench_start.h"
#include "counting_canvas.h"
#include "platform/core/log.h"
#include "wheel/spin_wheel.h"
#include "wheel/ui_manager.h"
#include "wheel/wheel_scene.h"

namespace {

void WheelFrameMidSpin(benchmark::State& state) {
    platform::log::setEcho(false);
    const std::string dir = benchDir("zorvella-bench-wheel");
    auto engine = startHeadless(dir, wheel::kSceneName);
    auto& spin = *engine->world().find(wheel::SpinWheel::kObjectName)->get<wheel::SpinWheel>();
    auto& ui = *engine->world().find("UIManager")->get<wheel::UIManager>();
    CountingCanvas canvas;
    for (auto _ : state) {
        if (!spin.spinning) {
            state.PauseTiming();
            ui.Coins(3000);
            ui.OnClickPaidSpin();
            state.ResumeTiming();
        }
        frameAndDraw(*engine, canvas);
    }
    countVertices(state, canvas);
    engine.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(WheelFrameMidSpin)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK(BareFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
