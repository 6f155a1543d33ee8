// zorvella-sim's race visits: backed in turn, each horse of a field of equals wins a sixth of its
// races at any frame rate, a horse given a head start is caught, and the sheet adds up.
#include "race_sim.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using race::sim::FieldSheet;
using race::sim::simulateField;

race::RaceSetup authoredSetup() {
    std::string error;
    const auto data = race::loadRaceData(std::string(ZORVELLA_SOURCE_ASSETS) + "/" + race::kDataFile, error);
    EXPECT_TRUE(data) << error;
    return data ? data->setup() : race::RaceSetup{};
}

constexpr std::int64_t kThirtyFps = 33'333;

// Each horse within about four standard errors of a sixth, and the six together below the bound.
void expectFair(const FieldSheet& field) {
    for (int h = 0; h < race::kHorses; ++h) {
        EXPECT_EQ(field.byHorse[static_cast<std::size_t>(h)].unfinished, 0u) << "horse " << h;
        EXPECT_NEAR(field.firstShare(h), 1.0 / 6, 4.5 * field.fairShareError()) << "horse " << h;
    }
    EXPECT_LT(field.firstPlaceChiSquare(), race::sim::kFairChiSquare);
}

TEST(RaceSim, EachHorseBackedInTurnWinsASixthOfItsRacesAndAHeadStartIsCaught) {
    const race::RaceSetup setup = authoredSetup();
    const FieldSheet field = simulateField(setup, 10'000, 11, race::kFrameMicros, 6);
    expectFair(field);

    const race::sim::RaceSheet all = field.pooled();
    EXPECT_EQ(all.races, 60'000u);
    std::uint64_t placed = 0;
    double mean = 0;
    for (int place = 1; place <= race::kHorses; ++place) {
        const std::uint64_t n = all.places[static_cast<std::size_t>(place - 1)];
        placed += n;
        mean += all.share(n) * race::kDefaultStake * race::CheckMiltiplier(place, false);
    }
    EXPECT_EQ(placed, all.races);
    EXPECT_NEAR(all.meanPrize(), mean, 1e-6);

    // Blue a few lengths ahead wins 46 % of its races (the fault a random backing never showed);
    // half a unit ahead, 21 %.
    for (const float lead : {3.0f, 0.5f}) {
        race::RaceSetup headStart = setup;
        headStart.startX[0] += lead;
        const FieldSheet unfair = simulateField(headStart, 10'000, 11, race::kFrameMicros, 6);
        EXPECT_GT(unfair.firstShare(0), 0.2) << "lead " << lead;
        EXPECT_GT(unfair.firstPlaceChiSquare(), race::sim::kFairChiSquare) << "lead " << lead;
    }

    const FieldSheet oneThread = simulateField(setup, 300, 5, race::kFrameMicros, 1);
    const FieldSheet sixThreads = simulateField(setup, 300, 5, race::kFrameMicros, 6);
    for (std::size_t h = 0; h < race::kHorses; ++h)
        EXPECT_EQ(oneThread.byHorse[h].places, sixThreads.byHorse[h].places) << "one seed, one sheet";
}

TEST(RaceSim, WhereMostRacesEndWithHorsesCrossingInOneFrameEachStillWinsASixthAtThirtyAndSixtyFps) {
    // The line a few frames from the start: the field is still bunched as it crosses.
    race::RaceSetup bunched = authoredSetup();
    bunched.course.finishX = bunched.startX[0] + bunched.radius + 0.3f;
    const FieldSheet sixty = simulateField(bunched, 20'000, 3, race::kFrameMicros, 6);
    const FieldSheet thirty = simulateField(bunched, 20'000, 3, kThirtyFps, 6);
    expectFair(sixty);
    expectFair(thirty);
    const double gapError = std::sqrt(2.0) * sixty.fairShareError();
    for (int h = 0; h < race::kHorses; ++h)
        EXPECT_NEAR(sixty.firstShare(h), thirty.firstShare(h), 4.5 * gapError) << "horse " << h;
}

}  // namespace
