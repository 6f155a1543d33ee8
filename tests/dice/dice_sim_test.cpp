// zorvella-sim's dice sheet: throws through the game's physics against the chances of fair dice.
#include "dice_sim.h"

#include <gtest/gtest.h>

#include <numeric>

#include "platform/core/log.h"

namespace {

TEST(DiceSim, ThrowsOfTheGameComeCloseToFairDice) {
    platform::log::setEcho(false);
    const auto fair = dudur::sim::fairDiceScores();
    double total = 0, mean = 0;
    for (const auto& [score, chance] : fair) {
        total += chance;
        mean += score * chance;
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
    EXPECT_NEAR(mean, 7000.0, 1e-9);
    EXPECT_NEAR(fair.at(12000), 1.0 / 36.0, 1e-12);

    const dudur::sim::DiceSheet sheet = dudur::sim::simulateDice(400, 1);
    EXPECT_EQ(sheet.throws, 400u);
    const std::uint64_t counted =
        std::accumulate(sheet.scores.begin(), sheet.scores.end(), std::uint64_t{0},
                        [](std::uint64_t n, const auto& row) { return n + row.second; });
    EXPECT_EQ(counted, 400u);
    for (const auto& [score, chance] : fair)
        EXPECT_GT(sheet.scores.count(score), 0u) << score << " never came";
    // Dice leaning on a rail count 0, so the game's mean is a little below fair dice's.
    EXPECT_NEAR(sheet.meanScore(), 7000.0, 400.0);
    EXPECT_LT(sheet.facesOnEdge, 20u);
    EXPECT_EQ(sheet.stoppedByRule, 0u);
}

}  // namespace
