/*
 * Tests the pick bonus arithmetic apart from any screen: the chest shuffle, chest values at a bet,
 * the sum owed by an unfinished board and the mean pay of a visit. Only the shuffle draws random
 * numbers, and its seeds are fixed so a run repeats; the other functions are compared with figures
 * worked out by hand.
 */
#include "dudur/machine/pick_bonus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

namespace dudur {
namespace {

TEST(PickBonus, TheShuffleMovesEveryPrizeAndReachesEveryCycleEquallyOften) {
    platform::Random random(5);
    const std::vector<float> authored{5, 10, 20, 50};
    std::map<std::vector<float>, int> seen;
    constexpr int kShuffles = 60000;
    for (int i = 0; i < kShuffles; ++i) {
        std::vector<float> values = authored;
        RandomArrangement(values, random);
        // Compares by position, which proves that a prize moved only because the four values are
        // distinct.
        for (std::size_t k = 0; k < values.size(); ++k) ASSERT_NE(values[k], authored[k]) << "shuffle " << i;
        ++seen[values];
    }
    // Four values make 3! = 6 single cycles, and Sattolo's shuffle draws each with chance 1/6.
    ASSERT_EQ(seen.size(), 6u);
    // The standard deviation of one count is sqrt(60000 * 1/6 * 5/6), about 91, so 600 leaves over
    // six of them.
    for (const auto& [arrangement, count] : seen) EXPECT_NEAR(count, kShuffles / 6.0, 600);
}

// Zero or one value cannot move and must pass through unharmed, while two values have a single
// cycle, the swap.
TEST(PickBonus, ShortListsShuffleAsTheRuleSays) {
    platform::Random random(1);
    std::vector<float> none;
    RandomArrangement(none, random);
    EXPECT_TRUE(none.empty());
    std::vector<float> one{7};
    RandomArrangement(one, random);
    EXPECT_EQ(one, std::vector<float>{7});
    std::vector<float> two{1, 2};
    RandomArrangement(two, random);
    EXPECT_EQ(two, (std::vector<float>{2, 1}));
}

TEST(PickBonus, ChestsHoldTheirFactorTimesTheBetPerLine) {
    const std::vector<float> factors{5, 10, 20, 50};
    EXPECT_EQ(chestValues(factors, 2), (std::vector<float>{10, 20, 40, 100}));
    EXPECT_EQ(chestValues(factors, 1), factors);
}

TEST(PickBonus, ABoardThatCannotFinishOwesThePicksAndTheAverageOfTheClosedChests) {
    struct Case {
        const char* what;
        float picked;
        int picksLeft;
        std::vector<float> closed;
        float owed;
    };
    // Owed is the picked sum plus picks left times the closed average, rounded: 40 + 2 * 130 / 3 =
    // 126.67 gives 127. Picks left are capped at the closed chests, so 5 picks on {20, 40} add 2 *
    // 30.
    const std::vector<Case> cases = {
        {"nothing picked yet: three averages of 42.5, rounded up", 0, 3, {10, 20, 40, 100}, 128},
        {"one pick of 40, two left of 10, 20, 100", 40, 2, {10, 20, 100}, 127},
        {"every pick made", 150, 0, {20}, 150},
        {"more picks than chests: each closed chest once", 10, 5, {20, 40}, 70},
        {"no chest left", 30, 2, {}, 30},
    };
    for (const Case& c : cases) EXPECT_EQ(owedByBoard(c.picked, c.picksLeft, c.closed), c.owed) << c.what;
}

TEST(PickBonus, AVisitIsWorthThePicksTimesTheAverageChest) {
    const std::vector<float> factors{5, 10, 20, 50};
    // The average factor is 85 / 4 = 21.25, and three picks at bet 1 give 63.75.
    EXPECT_DOUBLE_EQ(expectedVisitPay(factors, 3, 1), 63.75);
    EXPECT_DOUBLE_EQ(expectedVisitPay(factors, 3, 3), 191.25);
    EXPECT_DOUBLE_EQ(expectedVisitPay(factors, 9, 1), 85) << "at most every chest";
    EXPECT_DOUBLE_EQ(expectedVisitPay({}, 3, 1), 0);
}

}  // namespace
}  // namespace dudur
