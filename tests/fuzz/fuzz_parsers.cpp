// Fuzz targets for the parsers of files a player or a build can hand the game: the machine
// file, the scene file and automation scripts. Built with clang's libFuzzer when
// ZORVELLA_FUZZ is on; otherwise replay_main.cpp runs the corpus and its mutations in CI.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dudur/machine/machine.h"
#include "dudur/zurudu_roz_scene.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::log::setEcho(false), true);
    (void)quiet;
    if (size == 0) return 0;
    // The first byte picks the parser so one corpus serves all three.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    switch (data[0] % 3) {
    case 0:
        if (auto machine = dudur::parseMachine(text, "fuzz.json", error)) {
            // A machine that loads must also draw and pay without faults.
            std::vector<dudur::Frequency> frequencies;
            for (const auto& symbol : machine->symbols) frequencies.push_back(symbol.frequency);
            const dudur::SymbolDrawer drawer(frequencies);
            platform::Random random(size);
            std::array<int, dudur::kFacePositions> faces{};
            std::vector<int> ids;
            std::array<float, dudur::kNumReels> blanks{};
            for (int r = 0; r < dudur::kNumReels; ++r) {
                blanks[static_cast<std::size_t>(r)] =
                    dudur::drawReel(random, drawer, r, machine->stripLength(r), true, faces, ids);
                for (int k = 0; k < 3 && static_cast<int>(ids.size()) > k; ++k)
                    faces[static_cast<std::size_t>(3 * r + k)] = ids[ids.size() - 1 - static_cast<std::size_t>(k)];
            }
            std::vector<dudur::LineResult> results;
            dudur::calculatePayout(faces, blanks, machine->paylines, static_cast<int>(machine->paylines.size()),
                                   dudur::PayContext{}, results);
        }
        break;
    case 1: {
        static const platform::Assets assets = platform::Assets::locate();
        dudur::parseSceneData(text, "fuzz.json", assets, error);
        break;
    }
    default:
        platform::parseScript(text, "fuzz.script", error);
        break;
    }
    return 0;
}
