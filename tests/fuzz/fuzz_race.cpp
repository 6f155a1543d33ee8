// Fuzz target: the authored race file. A race that loads must also be run to its end
// without faults, whichever horse is backed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/log.h"
#include "race/rules/race_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::log::setEcho(false), true);
    (void)quiet;
    std::string error;
    const auto race =
        race::parseRaceData(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", error);
    if (!race) return 0;
    platform::Random random(size);
    const int place = race::runRace(race->setup(), static_cast<int>(size % race::kHorses), random);
    if (place != race::kUnplaced && (place < 1 || place > race::kHorses)) __builtin_trap();
    return 0;
}
