// The memory scene's frame cost, headless: behaviours, routines, animations and draw submission of
// one frame while cards turn (a player's turns through presses, then the reveal's, then turns
// replayed on the revealed board). Submission goes to a canvas that only counts. BareFrame, a
// frame of a scene with nothing in it, is the baseline.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bare_baseline.h"
#include "bench_start.h"
#include "counting_canvas.h"
#include "memory/memory_game.h"
#include "memory/memory_scene.h"
#include "platform/core/log.h"
#include "platform/render/display.h"
#include "platform/render/draw.h"

namespace {

memory::Shuffle& shuffleOf(platform::Engine& engine) {
    return *engine.world().find("Main Camera")->get<memory::Shuffle>();
}

bool anyTurning(const memory::Shuffle& shuffle) {
    for (const platform::NodeRef& card : shuffle.allMemoryCard)
        if (card->get<platform::FrameAnimation>()->isPlaying()) return true;
    return false;
}

// Presses the next face-down card while the game runs, else turns the next card over again.
void turnNext(platform::Engine& engine, std::size_t& next) {
    memory::Shuffle& shuffle = shuffleOf(engine);
    auto* card = shuffle.allMemoryCard[next++ % shuffle.allMemoryCard.size()]->get<memory::MemoryCard>();
    if (!card->selected && !engine.world().find("EndText")->isActive()) {
        const auto* camera = engine.world().find("Main Camera")->get<platform::Camera>();
        engine.click(
            engine.display().toReference(camera->toScreen(card->node().position(), engine.display())));
    } else if (!anyTurning(shuffle)) {
        card->playFlip();
    }
}

void MemoryFrameWithCardsTurning(benchmark::State& state) {
    platform::log::setEcho(false);
    const std::string dir = benchDir("zorvella-bench-memory");
    auto engine = startHeadless(dir, "MemoryGame");
    CountingCanvas canvas;
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!anyTurning(shuffleOf(*engine))) turnNext(*engine, next);
        state.ResumeTiming();
        frameAndDraw(*engine, canvas);
    }
    engine.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(MemoryFrameWithCardsTurning)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BareFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
