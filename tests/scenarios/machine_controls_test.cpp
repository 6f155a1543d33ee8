#include <gtest/gtest.h>

#include <set>

#include "scenarios/scenario.h"

using namespace scenario;
using dudur::ButtonInfo;

namespace {

struct Machine : ::testing::Test {
    TempDir dir;
    std::unique_ptr<platform::Engine> engine = startGame(dir.path());
    dudur::VegasDudur& slot = machine(*engine);
    profile::UserData& user = player(*engine);

    bool lineShown(int n) const { return slot.linesInfo.lineInfo[static_cast<std::size_t>(n - 1)].lineParent->isActive(); }
    void runUntilStopped() {
        for (int i = 0; i < 600 && slot.spinning; ++i) engine->step();
    }
};

}  // namespace

TEST_F(Machine, PaylinesKnowTheirFacePositionsAndDrawFromTheirLabelSide) {
    for (const auto& line : slot.linesInfo.lineInfo) {
        const std::vector<int> expected{static_cast<int>(line.LineNumbers.firstReel),
                                        static_cast<int>(line.LineNumbers.secondReel) + 3,
                                        static_cast<int>(line.LineNumbers.thirdReel) + 6};
        EXPECT_EQ(line.lineNumbers, expected);
        const auto& connector = line.lineParent->get<platform::LineView>()->points;
        const glm::vec3 start = line.lineBoxPosition.x > 0 ? line.lineBoxPosition - glm::vec3(0.5f, 0, 0.5f)
                                                           : line.lineBoxPosition + glm::vec3(0.5f, 0, -0.5f);
        EXPECT_EQ(connector.front(), start);
        EXPECT_FALSE(line.lineParent->isActive()) << "drawings are hidden while idle";
    }
    // Top, Middle, Bottom runs through face positions 0, 4 and 8, as the Top-Middle-Bottom line does.
    EXPECT_EQ(slot.linesInfo.lineInfo[3].lineNumbers, (std::vector<int>{0, 4, 8}));
    EXPECT_EQ(slot.linesInfo.lineInfo[2].lineNumbers, (std::vector<int>{2, 5, 8}));
}

TEST_F(Machine, LineAndBetControlsWrapAndRefreshTheDisplays) {
    const int n = static_cast<int>(slot.linesInfo.lineInfo.size());
    ASSERT_EQ(slot.lineCount, n);
    slot.IncreaseLines();
    EXPECT_EQ(slot.lineCount, 1);
    slot.DecreaseLines();
    EXPECT_EQ(slot.lineCount, n);
    slot.lineCount = 2;
    slot.IncreaseLines();
    for (int line = 1; line <= n; ++line) EXPECT_EQ(lineShown(line), line <= 3) << "line " << line;

    EXPECT_EQ(textOf(*engine, "Display 0 Value"), "3");
    user.currentBet = 2;
    slot.IncreaseBet();
    EXPECT_EQ(user.currentBet, 0);
    slot.DecreaseBet();
    EXPECT_EQ(user.currentBet, 2);
    slot.DecreaseBet();
    EXPECT_EQ(textOf(*engine, "Display 1 Value"), "2");
    EXPECT_EQ(textOf(*engine, "Display 2 Value"), "6");
    EXPECT_EQ(textOf(*engine, "Display 3 Value"), "") << "no win yet";

    slot.spinning = true;
    slot.IncreaseLines();
    slot.IncreaseBet();
    EXPECT_EQ(slot.lineCount, 3) << "controls are ignored while the reels spin";
    EXPECT_EQ(user.currentBet, 1);
}

TEST_F(Machine, MenuAndLobbyButtonsOnlyChangeTheirImageOnTheMachine) {
    const auto linesBefore = slot.lineCount;
    engine->press(kLobbyButton);
    engine->step();
    EXPECT_EQ(shownSprite(slot.buttonInfo[10].sprite), slot.buttonInfo[10].buttonDown);
    engine->release();
    engine->step();
    EXPECT_EQ(shownSprite(slot.buttonInfo[10].sprite), slot.buttonInfo[10].buttonUp);
    EXPECT_EQ(slot.lineCount, linesBefore);
    EXPECT_FALSE(slot.spinning);

    engine->click(kMenuButton);
    engine->step();
    EXPECT_TRUE(slot.shown(slot.MenuPanel)) << "the scene's menu action opens the menu";
    engine->pressKey(platform::Key::Back);
    engine->step();
    EXPECT_FALSE(slot.shown(slot.MenuPanel));
    engine->pressKey(platform::Key::Back);
    engine->step();
    EXPECT_TRUE(slot.shown(slot.QuitPanel)) << "back with nothing open asks to leave";
    engine->pressKey(platform::Key::Back);
    engine->step();
    EXPECT_FALSE(slot.shown(slot.QuitPanel));
}

TEST_F(Machine, ARefusedSpinStillCountsAndTheOutOfMoneyPanelClosesInput) {
    user.coins = 5;
    const int counted = user.counterBonus;
    EXPECT_FALSE(spinOnce(*engine));
    EXPECT_EQ(user.counterBonus, counted + 1);
    EXPECT_EQ(user.coins, 5) << "a stake above the balance is not taken";
    EXPECT_TRUE(slot.shown(slot.isOutofMoney));
    EXPECT_FALSE(slot.inputOpen());
    engine->pressKey(platform::Key::Back);
    engine->step();
    EXPECT_FALSE(slot.shown(slot.isOutofMoney));
}

TEST_F(Machine, PendingScatterSpinsBlockTheSpinButtonButNotMaxBet) {
    user.scattersLeft = 3;
    engine->press(kSpinButton);
    engine->step();
    EXPECT_FALSE(slot.spinning);
    EXPECT_EQ(shownSprite(slot.buttonInfo[0].sprite), slot.buttonInfo[0].buttonDown);
    engine->release();
    engine->click(kMaxBet);
    engine->step();
    EXPECT_TRUE(slot.spinning);
    EXPECT_EQ(user.currentBet, 2);
    EXPECT_EQ(slot.lineCount, static_cast<int>(slot.linesInfo.lineInfo.size()));
}

TEST_F(Machine, AFreeSpinCostsNothingButEarnsTheTotalBetAsExperience) {
    const float coins = user.coins, experience = user.experience;
    slot.startRoutine(slot.Spin(0));
    engine->stepSeconds(0.5);
    EXPECT_FLOAT_EQ(user.coins, coins);
    EXPECT_FLOAT_EQ(user.experience, experience + static_cast<float>(slot.lineCount) * slot.betPerLine());
    EXPECT_EQ(textOf(*engine, "Display 3 Value"), "") << "the win display empties when a spin starts";
}

TEST_F(Machine, ReelsStopLeftToRightAndTheLastSlowsWhenABonusIsClose) {
    engine->click(kSpinButton);
    engine->stepSeconds(0.5);
    ASSERT_TRUE(slot.spinning);
    slot.longSpin = true;
    std::vector<int> stopOrder;
    bool slowed = false;
    for (int i = 0; i < 600 && slot.spinning; ++i) {
        const bool twoStoppedBefore = stopOrder.size() == 2;
        engine->step();
        for (int r = 0; r < 3; ++r)
            if (!slot.reelInfo[static_cast<std::size_t>(r)].spinning && std::find(stopOrder.begin(), stopOrder.end(), r) == stopOrder.end())
                stopOrder.push_back(r);
        if (slot.slowSpeed && slot.shown(slot.animacijaBonusSpin)) slowed = true;
        if (twoStoppedBefore && slot.spinning) {
            EXPECT_FLOAT_EQ(slot.curSpinSpeed, 15.0f);
        }
    }
    EXPECT_EQ(stopOrder, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(slowed);
    EXPECT_TRUE(slot.shown(slot.animacijaBonusSpin));
    engine->stepSeconds(0.9);
    EXPECT_TRUE(slot.shown(slot.animacijaBonusSpin));
    engine->stepSeconds(0.2);
    EXPECT_FALSE(slot.shown(slot.animacijaBonusSpin)) << "the anticipation hides 1 s after the last stop";
    engine->stepSeconds(2);
    for (const auto& reel : slot.reelInfo)
        EXPECT_NEAR(reel.reel->position().y, reel.targetPosition, 1e-3) << "reels rest at their target after the rebound";
}

TEST_F(Machine, OnlyWinsAboveThirtyNineTimesTheBetShowTheBannerForItsTime) {
    struct Case {
        float win;
        bool big;
    };
    for (const Case c : {Case{39, false}, Case{40, true}}) {
        for (auto& line : slot.linesInfo.lineInfo) line.winningValue = 0;
        slot.linesInfo.lineInfo[0].winningValue = c.win;
        slot.totalPayout = 0;
        slot.displayWinningEffects = false;
        slot.StopReel(2);
        EXPECT_EQ(slot.displayWinningEffects, c.big) << "win " << c.win;
        EXPECT_EQ(slot.shown(slot.bigWin), c.big) << "win " << c.win;
        EXPECT_TRUE(user.winDoubleBet);
        EXPECT_EQ(textOf(*engine, "Display 3 Value"), c.win == 39 ? "39" : "40");
        engine->stepSeconds(3);
    }
    // The banner stays payout / 500 + 1.9 seconds.
    slot.startRoutine(slot.ShowBigWin(2000));
    engine->stepSeconds(5.85);
    EXPECT_TRUE(slot.shown(slot.bigWin));
    engine->stepSeconds(0.1);
    EXPECT_FALSE(slot.shown(slot.bigWin));
}

TEST_F(Machine, TheLeaderboardButtonBlinksAfterAWinUntilTheNextSpin) {
    const platform::Sprite ownUp = slot.buttonInfo[5].buttonUp;
    slot.linesInfo.lineInfo[0].winningValue = 10;
    slot.StopReel(2);
    std::set<std::string> looks;
    for (int i = 0; i < 40; ++i) {
        engine->step();
        looks.insert(shownSprite(slot.buttonInfo[5].sprite).art);
    }
    EXPECT_EQ(looks, (std::set<std::string>{slot.winBetButtonUp.art, slot.winBetButtonUpLight.art}));
    EXPECT_EQ(slot.buttonInfo[5].buttonDown, slot.winBetButtonDown);
    engine->click(kSpinButton);
    engine->step();
    EXPECT_FALSE(user.winDoubleBet);
    EXPECT_EQ(slot.buttonInfo[5].buttonUp, ownUp) << "the next spin gives the button its own look back";
    engine->stepSeconds(1);
    EXPECT_EQ(shownSprite(slot.buttonInfo[5].sprite), ownUp);
}
