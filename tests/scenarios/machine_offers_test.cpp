#include <gtest/gtest.h>

#include "platform/store/store.h"
#include "scenarios/scenario.h"

using namespace scenario;

namespace {

struct Offers : ::testing::Test {
    TempDir dir;
    std::unique_ptr<platform::Engine> engine = startGame(dir.path());
    dudur::VegasDudur& slot = machine(*engine);
    profile::UserData& user = player(*engine);

    // Spin requests for more than the balance: each is counted by the offers and then refused.
    void refusedRequests(int count) {
        for (int i = 0; i < count; ++i) slot.startRoutine(slot.Spin(1e9f));
    }
};

}  // namespace

TEST_F(Offers, TheDoubleWinOfferTakesTheHundredthRequestThenEveryFiveHundredthBeforeTheStake) {
    refusedRequests(99);
    EXPECT_FALSE(slot.shown(slot.DoubleWinPanel));
    const float coins = user.coins;
    engine->click(kSpinButton);
    engine->stepSeconds(0.5);
    EXPECT_TRUE(slot.shown(slot.DoubleWinPanel)) << "the 100th request of the run";
    EXPECT_FALSE(slot.spinning);
    EXPECT_EQ(user.coins, coins) << "the offer ends the request before the stake";
    EXPECT_EQ(user.counterDoubleWin, 0);
    slot.show(slot.DoubleWinPanel, false);

    refusedRequests(499);
    EXPECT_FALSE(slot.shown(slot.DoubleWinPanel));
    refusedRequests(1);
    EXPECT_TRUE(slot.shown(slot.DoubleWinPanel)) << "500 requests after the last offer";
    slot.show(slot.DoubleWinPanel, false);

    struct Pause {
        const char* what;
        bool* flag;
        bool value;
    };
    for (const Pause& p : {Pause{"a double-win boost", &user.doubleWinPayout, true},
                           Pause{"a triple-win boost", &user.tripleWinPayout, true},
                           Pause{"don't offer again", &user.doubleWinEnabled, false}}) {
        const bool before = *p.flag;
        *p.flag = p.value;
        refusedRequests(600);
        EXPECT_EQ(user.counterDoubleWin, 0) << "no counting with " << p.what;
        EXPECT_FALSE(slot.shown(slot.DoubleWinPanel)) << p.what;
        *p.flag = before;
    }
}

TEST_F(Offers, TheBonusSpinOfferFollowsTheSpinThatMakesThirtyAttempts) {
    refusedRequests(28);
    ASSERT_TRUE(spinOnce(*engine));
    EXPECT_FALSE(slot.shown(slot.BonusSpinPanel)) << "29 attempts";
    engine->click(kSpinButton);
    engine->stepSeconds(0.5);
    ASSERT_TRUE(slot.spinning);
    EXPECT_FALSE(slot.shown(slot.BonusSpinPanel)) << "the offer waits for the reels";
    for (int i = 0; i < 600 && slot.spinning; ++i) engine->step();
    EXPECT_TRUE(slot.shown(slot.BonusSpinPanel));
    EXPECT_FALSE(slot.inputOpen());

    engine->click(onScreen(*engine, "BonusSpinPanel PLAY"));
    engine->step();
    EXPECT_FALSE(slot.shown(slot.BonusSpinPanel));
    EXPECT_EQ(user.counterBonus, 0);
    EXPECT_EQ(slot.tempBonusState, 3);
}

TEST_F(Offers, NoBonusSpinOfferWhenEveryLineOfTheTableWins) {
    for (const bool oneLineLoses : {false, true}) {
        user.counterBonus = user.nextBonus;
        slot.show(slot.BonusSpinPanel, false);
        for (auto& line : slot.linesInfo.lineInfo) line.winningValue = 2;
        if (oneLineLoses) slot.linesInfo.lineInfo.back().winningValue = 0;
        slot.StopReel(2);
        EXPECT_EQ(slot.shown(slot.BonusSpinPanel), oneLineLoses)
            << (oneLineLoses ? "one line lost" : "every line won");
    }
}

TEST_F(Offers, AFreshInstallsRotationRunsHorseRacePickWheelMemoryDiceAndIsStoredAtEachStep) {
    const int expected[] = {5, 1, 2, 3, 4, 5, 1};
    for (const int game : expected) {
        if (user.inBonusGame) playPickBonus(*engine);  // an offer waits for the bonus game under way
        slot.BonusSpinWin();
        EXPECT_EQ(user.bonusGame, game);
        EXPECT_EQ(engine->store().getInt("BonusGame"), game) << "written when it moves, not only at pause";
    }
    EXPECT_EQ(slot.picks, 3) << "the pick bonus gets the offer's three picks";
}
