#pragma once
// zorvella-sim --game race: visits of the horse race, played through the race's own rules.
#include <array>
#include <cstdint>
#include <string>

#include "race/rules/race_data.h"

namespace race::sim {

struct RaceSheet {
    std::uint64_t races = 0;
    int backed = -1;                                    // -1: a horse chosen at random each visit
    std::array<std::uint64_t, race::kHorses> places{};  // how often the backed horse came 1st..6th
    std::uint64_t unfinished = 0;
    double totalPrize = 0;
    double seconds = 0;

    double meanPrize() const { return races > 0 ? totalPrize / static_cast<double>(races) : 0; }
    double share(std::uint64_t count) const {
        return races > 0 ? static_cast<double>(count) / static_cast<double>(races) : 0;
    }
    double racesPerSecond() const { return seconds > 0 ? static_cast<double>(races) / seconds : 0; }
};

// What a visit pays for the backed horse's place: the default stake times the place's multiplier,
// nothing for a horse that never finishes.
float visitPrize(int place);

// The prize of one visit: the default stake times the backed horse's place multiplier.
RaceSheet simulateRaces(const race::RaceData& data, std::uint64_t races, int backed, std::uint64_t seed);

// The whole of `zorvella-sim --game race ...`; returns the exit code.
int raceMain(int argc, char** argv, const std::string& sourceAssets);

}  // namespace race::sim
