#pragma once
// The race's authored data (assets/scenes/HorseRaceGame.json): the six horses, the track and
// its markers. The scene is built from it and the simulator races on it.
#include <array>
#include <optional>
#include <string>

#include "race/rules/race_rules.h"

namespace race {

struct HorseSpec {
    std::string name;
    std::uint32_t minimapColor = 0xffffff;  // 0xrrggbb, also the colour of the silks
    float startVelocity = 0;
};

struct RaceData {
    // In the order of the colour buttons: blue, cyan, green, pink, red, yellow.
    std::array<HorseSpec, kHorses> horses;
    float startX = 1;  // where the horses stand
    float horseRadius = 0;
    int tiles = 10;
    float tileWidth = 4.2f;
    float startLineX = 2;
    float finishLineX = 36;

    float trackWidth() const { return static_cast<float>(tiles) * tileWidth; }
    RaceSetup setup() const;
};

inline constexpr const char* kDataFile = "scenes/HorseRaceGame.json";

// A refusal names the file and the field, in error.
std::optional<RaceData> parseRaceData(const std::string& jsonText, const std::string& fileName,
                                      std::string& error);
std::optional<RaceData> loadRaceData(const std::string& path, std::string& error);

}  // namespace race
