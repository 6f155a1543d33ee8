#include "random_speed.h"

#include <algorithm>
#include <chrono>

#include "platform/core/random.h"

namespace sim_files {

// The draws are folded together by xor, which waits less than anything else would (a float sum
// can be slower than the source), eight to a round of the loop, so that the loop's own jump and
// where the build happens to place it weigh little.
[[gnu::noinline]] double secondsPerDraw(std::uint64_t draws) {
    constexpr std::uint64_t kRound = 8;
    const std::uint64_t rounds = std::max<std::uint64_t>(1, draws / kRound);
    platform::Random random(0x5eed);
    std::uint64_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t i = 0; i < rounds; ++i) {
#pragma GCC unroll 8
        for (std::uint64_t k = 0; k < kRound; ++k) sink ^= random.next64();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    asm volatile("" : : "m"(sink));
    return seconds / static_cast<double>(rounds * kRound);
}

double rngDrawsPerSecond(double seconds) {
    // The fastest of a few parts of the time: the limit is what the source can do, and other
    // programs on the machine only ever slow a part down.
    constexpr int kParts = 5;
    constexpr std::uint64_t kBatch = 1u << 16;  // well under a millisecond
    double best = 0;
    for (int part = 0; part < kParts; ++part) {
        std::uint64_t batches = 0;
        double elapsed = 0;
        do {
            elapsed += secondsPerDraw(kBatch) * kBatch;
            ++batches;
        } while (elapsed < seconds / kParts);
        best = std::max(best, static_cast<double>(batches * kBatch) / elapsed);
    }
    return best;
}

}  // namespace sim_files
