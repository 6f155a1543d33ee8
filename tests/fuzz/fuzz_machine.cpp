// Fuzz target: the authored machine file. A machine that loads must also draw and pay
// without faults.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dudur/machine/machine.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static is initialised once, on the first input: the comma expression turns the log echo
    // off and yields true.
    static const bool quiet = (platform::log::setEcho(false), true);
    (void)quiet;
    std::string error;
    const auto machine =
        dudur::parseMachine(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", error);
    if (!machine) return 0;
    std::vector<dudur::Frequency> frequencies;
    for (const auto& symbol : machine->symbols) frequencies.push_back(symbol.frequency);
    const dudur::SymbolDrawer drawer(frequencies);
    // Seeding with the input's size makes the draws repeat exactly when the same input is run
    // again.
    platform::Random random(size);
    std::array<int, dudur::kFacePositions> faces{};
    std::vector<int> ids;
    std::array<float, dudur::kNumReels> blanks{};
    for (int r = 0; r < dudur::kNumReels; ++r) {
        blanks[static_cast<std::size_t>(r)] =
            dudur::drawReel(random, drawer, r, machine->stripLength(r), true, faces, ids);
        // The last three ids go in reverse into faces 3r to 3r+2: for reel 1 with ids ending 7, 8,
        // 9, faces 3, 4, 5 become 9, 8, 7. This happens before the next draw, which is handed the
        // faces so far.
        for (int k = 0; k < 3 && static_cast<int>(ids.size()) > k; ++k)
            faces[static_cast<std::size_t>(3 * r + k)] = ids[ids.size() - 1 - static_cast<std::size_t>(k)];
    }
    std::vector<dudur::LineResult> results;
    dudur::calculatePayout(faces, blanks, machine->paylines, static_cast<int>(machine->paylines.size()),
                           dudur::PayContext{}, results);
    return 0;
}
