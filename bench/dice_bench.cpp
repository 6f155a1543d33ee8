// The dice game's cost while the dice are in the air, headless:
// - PhysicsStep: one fixed step of the table's rigid bodies with both dice tumbling;
// - FrameMidThrow: a whole frame of the dice scene (behaviours, physics, GUI pass and the
//   drawing of the meshes), the engine's headless frame;
// - BareFrame: a frame of a scene with nothing in it, the baseline.
// Each throw is restarted, untimed, before its dice come to rest.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bare_baseline.h"
#include "bench_start.h"
#include "dice/dice.h"
#include "dice/dice_run.h"
#include "dice/dice_table.h"
#include "handoff/handoff.h"
#include "platform/core/log.h"

namespace {

// Frames after the tap at which both dice are out and tumbling, and the most that a benchmark
// lets a throw run before it starts another.
constexpr int kInTheAir = 40;
constexpr int kMostFrames = 90;

void PhysicsStep(benchmark::State& state) {
    platform::log::setEcho(false);
    dice::DiceRun run(3);
    platform::RigidWorld* bodies = nullptr;
    int steps = kMostFrames;
    for (auto _ : state) {
        if (steps >= kMostFrames || !dice::Dice::rolling) {
            state.PauseTiming();
            run.startThrow();
            for (int i = 0; i < kInTheAir; ++i) run.frame();
            bodies = run.world().find("Table")->get<dice::DiceTable>()->bodies.get();
            steps = kInTheAir;
            state.ResumeTiming();
        }
        bodies->step(platform::World::kFixedStepSeconds);
        ++steps;
    }
}
BENCHMARK(PhysicsStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void FrameMidThrow(benchmark::State& state) {
    platform::log::setEcho(false);
    const std::string dir = benchDir("zorvella-bench-dice");
    auto engine = startHeadless(dir, handoff::scene::kDice);
    int frames = kMostFrames;
    for (auto _ : state) {
        if (frames >= kMostFrames || !dice::Dice::rolling) {
            state.PauseTiming();
            engine->world().loadScene(handoff::scene::kDice);
            engine->stepSeconds(0.1);
            engine->click({240, 400});
            for (int i = 0; i < kInTheAir; ++i) engine->step();
            frames = kInTheAir;
            state.ResumeTiming();
        }
        engine->step();
        ++frames;
    }
    engine.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(FrameMidThrow)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK(BareFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
