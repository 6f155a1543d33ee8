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
    // Adds the other sheet's races, places and prizes; seconds and backed stay.
    RaceSheet& operator+=(const RaceSheet& other);
};

// Below this the six first-place counts of a field sheet are those of a fair field: the χ² of
// six independent counts (six degrees of freedom) at p = 0.001.
inline constexpr double kFairChiSquare = 22.5;

// Races backing each horse in turn, the same number for each.
struct FieldSheet {
    std::array<RaceSheet, race::kHorses> byHorse;
    double seconds = 0;  // wall time of the whole field, all threads together

    double firstShare(int horse) const;
    // One standard error of a horse's first-place share in a fair field.
    double fairShareError() const;
    // The six first-place counts against a sixth of each horse's races, each over its binomial
    // variance.
    double firstPlaceChiSquare() const;
    // Every horse's races as one sheet: the visits of a player who backs each horse alike.
    RaceSheet pooled() const;
};

// What a visit pays for the backed horse's place: the default stake times the place's multiplier,
// nothing for a horse that never finishes.
float visitPrize(int place);

// The prize of one visit: the default stake times the backed horse's place multiplier.
RaceSheet simulateRaces(const race::RaceData& data, std::uint64_t races, int backed, std::uint64_t seed,
                        std::int64_t frameMicros = race::kFrameMicros);

// racesPerHorse races backing each horse, on up to `threads` threads. Each horse's races draw
// from a stream of their own, taken from the seed, so the figures are the same at any thread count.
FieldSheet simulateField(const race::RaceSetup& setup, std::uint64_t racesPerHorse, std::uint64_t seed,
                         std::int64_t frameMicros, int threads);

// The whole of `zorvella-sim --game race ...`; returns the exit code.
int raceMain(int argc, char** argv, const std::string& sourceAssets);

}  // namespace race::sim
