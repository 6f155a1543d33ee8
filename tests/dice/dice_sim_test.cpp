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

// As many throws as the suite affords: enough to see a die that leans or favours a face grossly,
// not the last per cent (zorvella-sim --game dice measures that over 200,000).
TEST(DiceSim, EachDieShowsEveryFaceAboutEquallyAndRarelyRestsOnAnEdge) {
    platform::log::setEcho(false);
    constexpr std::uint64_t kThrows = 6000;
    const dudur::sim::DiceSheet sheet = dudur::sim::simulateDice(kThrows, 1, 4);
    for (std::size_t die = 0; die < sheet.dice.size(); ++die) {
        SCOPED_TRACE("die " + std::to_string(die + 1));
        const dudur::sim::DieTally& tally = sheet.dice[die];
        EXPECT_EQ(tally.throws(), kThrows);
        EXPECT_LT(tally.chiSquare(), 20.5) << "a fair die lies above this once in a thousand";
        EXPECT_LE(tally.edgeShare(), 0.003) << tally.faces[0] << " throws left it on an edge";
    }
    EXPECT_NEAR(sheet.meanScore(), 7000.0, 150.0);
    for (const auto& [score, chance] : dudur::sim::fairDiceScores())
        EXPECT_GT(sheet.scores.count(score), 0u) << score << " never came";
    EXPECT_EQ(sheet.stoppedByRule, 0u) << "every die came to rest on the table by itself";
}

}  // namespace
