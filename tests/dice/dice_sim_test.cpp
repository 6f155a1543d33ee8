// zorvella-sim's dice sheet: throws through the game's physics on several threads, against the
// chances of fair dice.
#include "dice_sim.h"

#include <gtest/gtest.h>

#include <numeric>

#include "platform/core/log.h"

namespace {

TEST(DiceSim, FairDiceScoresAreTheThirtySixPairs) {
    const auto fair = dudur::sim::fairDiceScores();
    double total = 0, mean = 0;
    for (const auto& [score, chance] : fair) {
        total += chance;
        mean += score * chance;
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
    EXPECT_NEAR(mean, 7000.0, 1e-9);
    EXPECT_NEAR(fair.at(12000), 1.0 / 36.0, 1e-12);
}

TEST(DiceSim, ASeedGivesTheSameThrowsOnOneThreadAsOnSeveral) {
    platform::log::setEcho(false);
    const dudur::sim::DiceSheet one = dudur::sim::simulateDice(300, 5, 1);
    const dudur::sim::DiceSheet four = dudur::sim::simulateDice(300, 5, 4);
    EXPECT_EQ(one.throws, 300u);
    EXPECT_EQ(four.throws, 300u);
    EXPECT_EQ(four.motionHash, one.motionHash) << "every throw's motion, bit for bit";
    EXPECT_EQ(four.scores, one.scores);
    for (std::size_t die = 0; die < one.dice.size(); ++die)
        EXPECT_EQ(four.dice[die].faces, one.dice[die].faces);
    EXPECT_NE(dudur::sim::simulateDice(300, 6, 4).motionHash, one.motionHash) << "another seed, other throws";
}

}  // namespace
