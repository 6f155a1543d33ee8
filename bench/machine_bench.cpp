// The machine's math: one draw, one strip, one payout, whole spins in both simulator modes,
// and whole simulator runs: spins per second beside the random source's limit, and the
// speed-up at 1, 2, 4 and 8 threads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "dudur/machine/machine.h"
#include "random_speed.h"
#include "sim_core.h"

namespace {

using namespace dudur;

// Loads the machine on the first call and keeps it in a function static, so later calls return the
// same object and references to it stay valid until the process ends. The folder comes from
// ZORVELLA_ASSETS, or the source assets when that is unset. A failed load prints its error and
// exits with status 1.
const MachineDefinition& machine() {
    static const MachineDefinition m = [] {
        const char* assets = std::getenv("ZORVELLA_ASSETS");
        const std::string dir = assets != nullptr ? assets : ZORVELLA_SOURCE_ASSETS;
        std::string error;
        auto loaded = loadMachineFile(dir + "/machines/ZuruduRoz.json", error);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        return *loaded;
    }();
    return m;
}

void SymbolDraw(benchmark::State& state) {
    const auto table = sim::frequencies(machine());
    const SymbolDrawer drawer(table);
    platform::Random random(1);
    for (auto _ : state) benchmark::DoNotOptimize(drawer.draw(random, 2));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SymbolDraw);

void DrawLongestReel(benchmark::State& state) {
    const auto table = sim::frequencies(machine());
    const SymbolDrawer drawer(table);
    platform::Random random(1);
    // Declared outside the loop, so the same vector is handed to each draw instead of a new one
    // being built inside the timing.
    std::vector<int> ids;
    const std::array<int, kFacePositions> previous{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawReel(random, drawer, 2, machine().stripLength(2), true, previous, ids));
        // DoNotOptimize covers just the returned value; the clobber makes the compiler treat what
        // was written to memory as read, so those stores stay in the measurement.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DrawLongestReel);

void CalculatePayoutAllLines(benchmark::State& state) {
    const auto table = sim::frequencies(machine());
    const SymbolDrawer drawer(table);
    sim::FaithfulSpinner spinner(machine(), drawer, 3);
    constexpr size_t kSpins = 1024;
    std::vector<sim::Faces> faces(kSpins);
    std::vector<sim::Blanks> blanks(kSpins);
    // The spins are made before the timed loop, which leaves the payout calculation alone in the
    // measured time.
    for (size_t i = 0; i < kSpins; ++i) spinner.spin(faces[i], blanks[i]);
    const PayContext context = sim::payContext(machine(), sim::Options{});
    std::vector<LineResult> results;
    size_t i = 0;
    const int lines = static_cast<int>(machine().paylines.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            calculatePayout(faces[i], blanks[i], machine().paylines, lines, context, results));
        // Cycles through the prepared spins: after index 1023, 1024 % 1024 gives 0 again.
        i = (i + 1) % kSpins;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CalculatePayoutAllLines);

// Shared by both modes, so their rates differ by the spinner alone. Spinner needs a spin() that
// takes the line table, the spin to fill and a callback; the callback here does nothing.
template <typename Spinner>
void spinLoop(benchmark::State& state, Spinner& spinner) {
    const PayContext context = sim::payContext(machine(), sim::Options{});
    const sim::LineTable table(machine(), context);
    const sim::ActiveLines lines(machine(), static_cast<int>(machine().paylines.size()));
    // One zeroed counter for each pair of line and prize value: 20 lines and 10 values would make
    // 200. pay() gets a bare pointer, so the size must be settled here.
    std::vector<std::uint64_t> counts(lines.size() * table.prizeValues().size());
    sim::LineTable::Spin spin;
    for (auto _ : state) {
        spinner.spin(table, spin, [](size_t, int) {});
        benchmark::DoNotOptimize(table.pay(spin, lines, counts.data()));
    }
    state.SetItemsProcessed(state.iterations());
}

void OutcomeSpin(benchmark::State& state) {
    const auto table = sim::frequencies(machine());
    const SymbolDrawer drawer(table);
    sim::OutcomeSpinner spinner(drawer, 1);
    spinLoop(state, spinner);
}
BENCHMARK(OutcomeSpin);

void FaithfulSpin(benchmark::State& state) {
    const auto table = sim::frequencies(machine());
    const SymbolDrawer drawer(table);
    sim::FaithfulSpinner spinner(machine(), drawer, 1);
    spinLoop(state, spinner);
}
BENCHMARK(FaithfulSpin);

// Whole simulator runs of a few seconds with all their statistics; state.range(0) is the mode,
// state.range(1) the threads. Each thread plays the same number of spins, so the speed-up is
// the ratio of the rates to the one-thread run of the same mode, which runs first.
void SimulatorRun(benchmark::State& state) {
    sim::Options options;
    options.mode = state.range(0) == 0 ? sim::Mode::outcome : sim::Mode::faithful;
    options.threads = static_cast<int>(state.range(1));
    // hardware_concurrency() may return 0 when the count is unknown, and then even the one-thread
    // run is skipped.
    if (static_cast<unsigned>(options.threads) > std::thread::hardware_concurrency()) {
        state.SkipWithError("fewer cores than threads");
        return;
    }
    const std::uint64_t spinsPerThread = options.mode == sim::Mode::outcome ? 80'000'000 : 8'000'000;
    // The total grows with the threads: four threads play 320,000,000 spins in outcome mode and
    // 32,000,000 in faithful mode.
    options.spins = spinsPerThread * static_cast<std::uint64_t>(options.threads);
    std::string error;
    std::optional<sim::Report> report;
    for (auto _ : state) {
        report = sim::run(machine(), options, error);
        if (!report) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    // Measured right after the run, so that both see the same load on the machine.
    const double drawsPerSecond = sim_files::rngDrawsPerSecond(0.2);
    const double rate = report->spinsPerSecond();
    // Static, because the library calls this function anew for each pair of arguments and later
    // runs need the earlier rate.
    static std::map<sim::Mode, double> oneThreadRate;
    if (options.threads == 1) oneThreadRate[options.mode] = rate;
    state.counters["spins/s"] = rate;
    state.counters["limit/s"] = report->limit(drawsPerSecond) * options.threads;
    state.counters["share"] = report->limitShare(drawsPerSecond);
    // A rate of 120 million against a one-thread 40 million gives 3. Without a one-thread run of
    // the mode, as when a filter drops it, the counter is left out.
    if (oneThreadRate.contains(options.mode)) state.counters["speed-up"] = rate / oneThreadRate[options.mode];
    state.SetLabel(options.mode == sim::Mode::outcome ? "outcome" : "faithful");
}
// Two modes by four thread counts make eight runs. Real time is used because the work is spread
// over threads, and one iteration is enough as each already plays millions of spins.
BENCHMARK(SimulatorRun)
    ->ArgNames({"faithful", "threads"})
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
