// What one saved value costs: every set is its own committed, synced transaction; and what it
// costs the frame when another program holds the file's write lock.
// Runs on a real file in a temporary folder (ZORVELLA_BENCH_DIR picks the disk), then prints
// the median, 99th percentile and worst of the single writes it timed, beside the baseline: a
// bare write of a few bytes to a file of the same folder, made durable with fdatasync, which is
// what the disk makes any commit wait for.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/store.h"

namespace {

std::string benchDir;
std::vector<double> writeMicros;
std::vector<double> lockedWriteMicros;
std::vector<double> bareWriteMicros;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void timeSets(benchmark::State& state, platform::KeyValueStore& store, std::vector<double>& micros) {
    float coins = 500.0f;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        store.setFloat("Coins", coins);
        const double took = secondsSince(start);
        state.SetIterationTime(took);
        micros.push_back(took * 1e6);
        coins += 1.0f;
    }
}

void BM_CommittedSetFloat(benchmark::State& state) {
    auto store = platform::openSqliteStore(benchDir);
    timeSets(state, *store, writeMicros);
}
BENCHMARK(BM_CommittedSetFloat)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Each set tries to commit, meets the lock, waits its few milliseconds and stays pending.
void BM_SetFloatWhileAnotherProgramHoldsTheLock(benchmark::State& state) {
    auto store = platform::openSqliteStore(benchDir);
    sqlite3* other = nullptr;
    sqlite3_open((benchDir + "/prefs.db").c_str(), &other);
    if (sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot take the write lock");
    } else {
        timeSets(state, *store, lockedWriteMicros);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(other);
}
BENCHMARK(BM_SetFloatWhileAnotherProgramHoldsTheLock)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BareSyncedWrite(benchmark::State& state) {
    const std::string path = benchDir + "/bare";
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) {
        state.SkipWithError("cannot open the bare file");
        return;
    }
    float coins = 500.0f;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (pwrite(file, &coins, sizeof coins, 0) != static_cast<ssize_t>(sizeof coins) ||
            fdatasync(file) != 0) {
            state.SkipWithError("the bare write failed");
            break;
        }
        const double took = secondsSince(start);
        state.SetIterationTime(took);
        bareWriteMicros.push_back(took * 1e6);
        coins += 1.0f;
    }
    close(file);
}
BENCHMARK(BM_BareSyncedWrite)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_GetFloat(benchmark::State& state) {
    auto store = platform::openSqliteStore(benchDir);
    store->setFloat("Coins", 500.0f);
    for (auto _ : state) benchmark::DoNotOptimize(store->getFloat("Coins"));
}
BENCHMARK(BM_GetFloat)->Unit(benchmark::kMicrosecond);

double percentile(std::vector<double> samples, double fraction) {
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[index];
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const char* base = std::getenv("ZORVELLA_BENCH_DIR");
    std::string pattern =
        ((base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
         "zv-bench-XXXXXX")
            .string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "bench_store: cannot make a folder from %s\n", pattern.c_str());
        return 1;
    }
    benchDir = pattern;
    platform::log::setEcho(false);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto report = [](const char* what, const std::vector<double>& micros) {
        if (micros.empty()) return;
        std::printf("%s on %s: %zu writes, median %.1f us, p99 %.1f us, max %.1f us\n", what,
                    benchDir.c_str(), micros.size(), percentile(micros, 0.5), percentile(micros, 0.99),
                    percentile(micros, 1.0));
    };
    report("committed setFloat", writeMicros);
    report("setFloat while the file is locked (the frame's stall)", lockedWriteMicros);
    report("bare write and fdatasync (the baseline)", bareWriteMicros);
    std::error_code ec;
    std::filesystem::remove_all(benchDir, ec);
    return 0;
}
