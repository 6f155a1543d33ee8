// Replays the fuzz corpus, and a few thousand byte-level mutations of it, through the fuzz
// target: a crash, a sanitizer report or a hang fails the test.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/random.h"

// Defined by whichever fuzz target is linked in; the C linkage gives them all the same symbol.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<std::uint8_t>> corpus;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Without this check a wrong folder would replay nothing and still report success.
    if (corpus.empty()) {
        std::fprintf(stderr, "no corpus files in %s\n", argv[1]);
        return 2;
    }
    // The seed is fixed, so the same files read in the same order get the same mutations.
    platform::Random random(20261223);
    std::size_t runs = 0;
    for (const auto& seed : corpus) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        ++runs;
        for (int round = 0; round < 300; ++round) {
            // Every round starts again from the file's own bytes, so edits add up within a round
            // but not across the 300.
            std::vector<std::uint8_t> input = seed;
            const int edits = random.rangeInt(1, 8);
            // Erasing can empty the input, which leaves no position to pick, so the edits stop
            // there.
            for (int e = 0; e < edits && !input.empty(); ++e) {
                const auto at = static_cast<std::size_t>(random.rangeInt(0, static_cast<int>(input.size()) - 1));
                switch (random.rangeInt(0, 3)) {
                case 0: input[at] = static_cast<std::uint8_t>(random.next32()); break;
                case 1: input.erase(input.begin() + static_cast<std::ptrdiff_t>(at)); break;
                case 2: input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), input[at]); break;
                // Cuts the tail off after the chosen byte: position 3 of 10 bytes leaves 4.
                default: input.resize(at + 1); break;
                }
            }
            LLVMFuzzerTestOneInput(input.data(), input.size());
            ++runs;
        }
    }
    // Reached only when no run brought the process down, so the failed count is a constant.
    std::printf("%zu passed, 0 failed\n", runs);
    return 0;
}
