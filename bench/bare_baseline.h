#pragma once
// The baselines a benchmark's figures are read against, measured in the same run: the same
// headless engine with a scene that holds nothing. A scene's frame is so many bare frames, its
// start so many bare starts, which says what the scene adds to the engine's own loop whatever
// the machine. Each program registers the ones it reads, with BENCHMARK(BareFrame) and so on.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_start.h"
#include "counting_canvas.h"
#include "platform/core/log.h"

// One frame of the empty scene, with its (empty) draw submission.
inline void BareFrame(benchmark::State& state) {
    platform::log::setEcho(false);
    const std::string dir = benchDir("zorvella-bench-bare-frame");
    auto engine = startHeadless(dir, kBareScene);
    CountingCanvas canvas;
    for (auto _ : state) frameAndDraw(*engine, canvas);
    engine.reset();
    std::filesystem::remove_all(dir);
}

// Engine start on a data folder, the empty scene and its first frame.
inline void BareStart(benchmark::State& state) {
    platform::log::setEcho(false);
    const std::string dir = benchDir("zorvella-bench-bare-start");
    for (auto _ : state) {
        auto engine = startHeadless(dir, kBareScene);
        benchmark::DoNotOptimize(engine.get());
    }
    std::filesystem::remove_all(dir);
}
