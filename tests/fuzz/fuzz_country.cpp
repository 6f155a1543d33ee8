// Fuzz target: the country-code service's answer and its log line.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ads/answers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    ads::forLog(answer);
    ads::countryAsksConsent(ads::splitAnswer(answer).value_or(std::vector<std::string>{}));
    return 0;
}
