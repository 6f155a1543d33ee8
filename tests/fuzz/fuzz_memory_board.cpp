// Fuzz target: the memory game's board file. A board that loads must also deal and play through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "memory/rules/board_file.h"
#include "memory/rules/memory_rules.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::log::setEcho(false), true);
    (void)quiet;
    std::string error;
    const auto board =
        memory::parseBoard(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", error);
    if (!board) return 0;
    platform::Random random(size);
    std::vector<int> cards = memory::dealPictures(static_cast<int>(board->pictures.size()));
    memory::drawWithoutReplacement(cards, random);
    std::vector<int> turned;
    for (const int picture : cards) {
        turned.push_back(picture);
        if (memory::endsGame(memory::matchesOf(turned, picture))) break;
    }
    // The game ends within the turned cards it counts, and pays a picture of the board.
    if (turned.size() > static_cast<std::size_t>(memory::kTurnedCardsLimit)) __builtin_trap();
    if (board->pictures.at(static_cast<std::size_t>(turned.back())).value < 0) __builtin_trap();
    return 0;
}
