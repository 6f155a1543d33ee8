// Fuzz target: the ad-source service's answer, read as the advertising controller reads it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ads/answers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const auto values = ads::splitAnswer(answer);
    if (!values) return 0;
    for (std::size_t field = 1; field <= 4; ++field) ads::sourceAt(*values, field);
    ads::networksToSwitchOff(*values);
    ads::idsInAnswer(*values);
    return 0;
}
