// The wheel's law: where a spin comes to rest, the easing of the turn, the scene's purse, and the
// prize of a visit simulated through the rules against the law its configuration gives exactly.
#include "wheel/rules/wheel_rules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/text_file.h"
#include "wheel/rules/spin_wheel_setup.h"
#include "wheel/wheel_scene.h"
#include "wheel_sim.h"

namespace {

using namespace wheel;

// Checks the wheel's arithmetic apart from a running scene: angles, draws, easing, purse and
// credits are called as plain functions, and simulated prize shares are held against the exact
// ones. The tests that need a configuration get the authored JSON through this helper, so their
// expected figures follow that file's rewards. When reading or parsing fails, it hands back a
// default record and the test goes on with that.
SpinWheelSetup authored() {
    std::string text, error;
    EXPECT_TRUE(platform::readTextFile(ZORVELLA_SOURCE_ASSETS "/wheel/FortuneWheelSetup.json", text, error));
    return parseSpinWheelSetup(text, "FortuneWheelSetup.json", error).value_or(SpinWheelSetup{});
}

TEST(WheelRules, ASpinEndsOnWholeTurnsPlusTheDrawnSlicesShare) {
    // Whole turns are speed times multiplier, 2 * 2 * 360 = 1440, and each slice adds 360 / 16 =
    // 22.5 degrees. Multiples of 22.5 are exact in a float, so equality needs no tolerance.
    EXPECT_EQ(targetAngle(2, {.randomTime = 2, .slice = 0}), 1440.0f);
    EXPECT_EQ(targetAngle(2, {.randomTime = 2, .slice = 5}), 1440.0f + 5 * 22.5f);
    EXPECT_EQ(targetAngle(3, {.randomTime = 1, .slice = 15}), 1080.0f + 337.5f);
    EXPECT_EQ(spinSeconds({.randomTime = 1, .slice = 0}), 5.0f);
    EXPECT_EQ(spinSeconds({.randomTime = 2, .slice = 0}), 10.0f);
    // Read back as a rest angle, the target is the slice's share alone.
    EXPECT_EQ(restAngle(1440.0f + 5 * 22.5f), 112.5f);
    // A rest angle runs from 0 up to but not including 360: -22.5 wraps round to 337.5 and a full
    // turn becomes 0.
    EXPECT_EQ(restAngle(-22.5f), 337.5f);
    EXPECT_EQ(restAngle(360.0f), 0.0f);
}

TEST(WheelRules, TheDrawsCoverBothMultipliersAndEverySlice) {
    platform::Random random(3);
    std::array<int, kRewardCount> slices{};
    std::array<int, 3> times{};
    for (int i = 0; i < 16000; ++i) {
        const SpinDraw draw = drawSpin(random);
        ASSERT_GE(draw.slice, 0);
        ASSERT_LT(draw.slice, kRewardCount);
        ASSERT_TRUE(draw.randomTime == 1 || draw.randomTime == 2);
        ++slices[static_cast<std::size_t>(draw.slice)];
        ++times[static_cast<std::size_t>(draw.randomTime)];
    }
    // An even draw gives each slice 16000 / 16 = 1000 hits with a standard deviation near 31, so
    // 150 leaves almost five of them.
    for (int count : slices) EXPECT_NEAR(count, 1000, 150);
    EXPECT_NEAR(times[1], 8000, 400);
}

TEST(WheelRules, TheEaseOutCurveRunsFromZeroToOneAndSlowsToAStop) {
    const EasingCurve curve = EasingCurve::easeOut();
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 1.0f})
        EXPECT_NEAR(curve(t), 1 - std::pow(1 - t, 3.0f), 1e-6f) << t;
    EXPECT_EQ(curve(-1.0f), 0.0f);
    EXPECT_EQ(curve(2.0f), 1.0f);
    // The authored three keys are the same cubic, key for key.
    const EasingCurve authoredCurve{{{0, 0, 3}, {0.5f, 0.875f, 0.75f}, {1, 1, 0}}};
    // Each key is time, value and slope. For 1 - (1 - t)^3 the slope is 3(1 - t)^2, which gives 3,
    // 0.75 and 0 at the three times.
    for (float t = 0; t <= 1.0f; t += 0.05f) EXPECT_NEAR(authoredCurve(t), curve(t), 1e-5f) << t;
}

TEST(WheelRules, ThePurseTakesTenPricesOfThreeHundredFromThreeThousandAndRefusesTheEleventh) {
    WheelPurse purse{.coins = 3000};
    for (int turn = 0; turn < 10; ++turn) EXPECT_TRUE(purse.payTurn(300)) << turn;
    EXPECT_EQ(purse.coins, 0);
    EXPECT_EQ(purse.lastChange, -300);
    EXPECT_FALSE(purse.payTurn(300));
    EXPECT_EQ(purse.coins, 0);
}

TEST(WheelRules, AVisitCreditsTheCoinRewardOrForAPaidTurnWithoutCoinsMinusThePrice) {
    const SpinWheelSetup setup = authored();
    // A coin prize is credited in full even on a paid turn; the price shows in the credit only
    // when the slice pays no coins.
    EXPECT_EQ(turnCredit(setup, 4, false), 500);
    EXPECT_EQ(turnCredit(setup, 4, true), 500);
    EXPECT_EQ(turnCredit(setup, 7, false), 0);  // a shield pays nothing
    EXPECT_EQ(turnCredit(setup, 7, true), -300);
}

TEST(WheelLaw, TheExactLawIsTheConfigurationsSlicesEachOneSixteenth) {
    const SpinWheelSetup setup = authored();
    int coins = 0, others = 0;
    for (const RewardItem& reward : setup.rewarItem)
        paysCoins(reward) ? coins += reward.rewardQuantity : ++others;
    for (bool paid : {false, true}) {
        SCOPED_TRACE(paid ? "paid" : "free");
        const auto law = exactLaw(setup, paid);
        double total = 0;
        for (const auto& [credit, probability] : law) total += probability;
        EXPECT_DOUBLE_EQ(total, 1.0);
        const double mean = (coins + (paid ? -setup.spinTurnCost * others : 0)) / 16.0;
        EXPECT_DOUBLE_EQ(exactMean(setup, paid), mean);
        EXPECT_DOUBLE_EQ(law.at(paid ? -300 : 0), others / 16.0);
    }
    // Nine coin slices add up to 4900, and 4900 / 16 = 306.25. Paid, the seven others take off 7 *
    // 300 = 2100, and 2800 / 16 = 175. New rewards in the authored file change both figures.
    EXPECT_DOUBLE_EQ(exactMean(setup, false), 306.25);
    EXPECT_DOUBLE_EQ(exactMean(setup, true), 175.0);
}

TEST(WheelLaw, SimulatedVisitsAgreeWithTheExactLaw) {
    const SpinWheelSetup setup = authored();
    for (bool paid : {false, true}) {
        SCOPED_TRACE(paid ? "paid" : "free");
        const auto sheet = sim::simulateWheel(setup, 400'000, 11, paid);
        EXPECT_NEAR(sheet.mean, exactMean(setup, paid), 2 * sheet.ci95);
        for (const auto& [credit, probability] : exactLaw(setup, paid)) {
            const double share = static_cast<double>(sheet.counts.at(credit)) / 400'000.0;
            // Spread of a share over 400,000 visits: for the seven slices without coins, p =
            // 0.4375 gives about 0.00078, so their share may stray by about 0.0039.
            const double sd = std::sqrt(probability * (1 - probability) / 400'000.0);
            EXPECT_NEAR(share, probability, 5 * sd) << credit;
        }
        // Each credit of the law was found above, so equal sizes mean the simulation made no
        // credit the law lacks.
        EXPECT_EQ(sheet.counts.size(), exactLaw(setup, paid).size());
    }
}

}  // namespace

namespace {

TEST(WheelSpinCurve, TheSceneDataCurveIsReadAndABadOneRefusedNamingItsField) {
    std::string text, error;
    ASSERT_TRUE(platform::readTextFile(ZORVELLA_SOURCE_ASSETS "/scenes/demo.json", text, error)) << error;
    const auto curve = wheel::parseSpinCurve(text, "demo.json", error);
    ASSERT_TRUE(curve) << error;
    for (float t = 0; t <= 1.0f; t += 0.1f) EXPECT_NEAR((*curve)(t), wheel::EasingCurve::easeOut()(t), 1e-5f);
    struct Case {
        const char* text;
        const char* field;
    };
    // In order: a first value other than 0, a last value other than 1, two keys at the same time,
    // a single key, and a key without its time. An index in the field counts keys from 0.
    const Case cases[] = {
        {R"({"spinCurve": [{"time": 0, "value": 0.2}, {"time": 1, "value": 1}]})", "spinCurve"},
        {R"({"spinCurve": [{"time": 0, "value": 0}, {"time": 1, "value": 0.5}]})", "spinCurve"},
        {R"({"spinCurve": [{"time": 0, "value": 0}, {"time": 0, "value": 0.5}, {"time": 1, "value": 1}]})",
         "spinCurve[1].time"},
        {R"({"spinCurve": [{"time": 0, "value": 0}]})", "spinCurve"},
        {R"({"spinCurve": [{"value": 0}, {"time": 1, "value": 1}]})", "spinCurve[0].time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(wheel::parseSpinCurve(c.text, "scenes/demo.json", error));
        EXPECT_NE(error.find("scenes/demo.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

}  // namespace
