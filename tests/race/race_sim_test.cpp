// zorvella-sim's race visits: every race places the backed horse, and the sheet adds up.
#include "race_sim.h"

#include <gtest/gtest.h>

namespace {

TEST(RaceSim, EachPlaceOfAFieldOfEqualsComesAboutASixthOfTheTimeAndTheMeanIsThePlacesPay) {
    std::string error;
    const auto data = race::loadRaceData(std::string(ZORVELLA_SOURCE_ASSETS) + "/" + race::kDataFile, error);
    ASSERT_TRUE(data) << error;
    const race::sim::RaceSheet sheet = race::sim::simulateRaces(*data, 30000, -1, 11);
    EXPECT_EQ(sheet.unfinished, 0u);
    std::uint64_t placed = 0;
    double mean = 0;
    for (int place = 1; place <= race::kHorses; ++place) {
        const std::uint64_t n = sheet.places[static_cast<std::size_t>(place - 1)];
        placed += n;
        // Six horses alike: within about four standard errors of a sixth.
        EXPECT_NEAR(sheet.share(n), 1.0 / 6, 0.009) << "place " << place;
        mean += sheet.share(n) * race::kDefaultStake * race::CheckMiltiplier(place, false);
    }
    EXPECT_EQ(placed, sheet.races);
    EXPECT_NEAR(sheet.meanPrize(), mean, 1e-6);
    EXPECT_EQ(race::sim::simulateRaces(*data, 500, 2, 5).totalPrize,
              race::sim::simulateRaces(*data, 500, 2, 5).totalPrize)
        << "one seed, one sheet";
}

}  // namespace
