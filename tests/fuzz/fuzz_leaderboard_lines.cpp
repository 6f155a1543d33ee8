// Fuzz target: the leaderboard service's answer, read as a board and as one looked-up line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/net/leaderboard_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    platform::parseBoard(answer);
    platform::parseEntry(answer);
    return 0;
}
