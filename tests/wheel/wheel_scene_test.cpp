// The wheel scene played headless through its own buttons: the spin's target and its second spin
// from the rest angle, selection by contact, what each reward pays and hands off, the paid turn
// refused without coins, clicks while the wheel turns, and the sound pool of the pegs.
#include <gtest/gtest.h>

#include "handoff/handoff.h"
#include "platform/core/log.h"
#include "wheel/rules/wheel_rules.h"
#include "wheel_support.h"

namespace {

using namespace wheeltest;

// Plays the wheel scene in a headless engine, partly through button presses and partly by calling
// its components directly, and compares the places a prize reaches: the counter on screen, the
// stored counter and the score handed to the rest of the game. A wheel opened without changes
// starts at 3000 coins and a paid turn costs 300, which the expected sums build on. Some tests
// store another counter first, because the scene takes its coins from there when it loads. Tests
// that try several seeds open an engine for each, in a folder of its own.
class WheelScene : public ::testing::Test {
protected:
    void SetUp() override {
        platform::log::setEcho(false);
        // The score is shared by all WheelScore objects and outlives an engine, so a prize from an
        // earlier test in the same process would still be read here.
        handoff::WheelScore::setCoins(0);
    }
    TempDir dir;
};

TEST_F(WheelScene, EachSpinEndsExactlyOnItsTargetAndTheNextStartsFromTheRestAngle) {
    auto engine = openWheel(dir.str());
    auto& spin = wheelOf(*engine);
    const platform::log::Capture log;
    float rest = 0;
    for (int turn = 0; turn < 6; ++turn) {
        SCOPED_TRACE(turn);
        // The spin's first step runs within the click: the wheel starts where the last one rested.
        uiOf(*engine).OnClickPaidSpin();
        ASSERT_TRUE(spin.spinning);
        EXPECT_EQ(spin.wheelAngle, rest);
        // The target counts from zero, not from the last rest: at speed 2, slice 5 with multiplier
        // 2 ends on 1440 + 112.5 = 1552.5, which reads back as 112.5. Rounding therefore does not
        // add up from turn to turn.
        const float target = wheel::targetAngle(spin.setup->speed, {spin.randomTime, spin.targetSlice});
        const double seconds = wheel::spinSeconds({spin.randomTime, spin.targetSlice});
        // Brackets the end of the spin: still turning 0.05 s before it, at rest 0.05 s after.
        engine->stepSeconds(seconds - 0.05);
        EXPECT_TRUE(spin.spinning);
        engine->stepSeconds(0.1);
        EXPECT_FALSE(spin.spinning);
        EXPECT_EQ(spin.wheelAngle, target);
        rest = wheel::restAngle(spin.wheelAngle);
        EXPECT_EQ(rest, static_cast<float>(spin.targetSlice) * 22.5f);
        // The pointer's contacts chose the slice the wheel rests on.
        EXPECT_EQ(spin.SelectedReward(), spin.targetSlice);
    }
    // The message is logged when contacts and rest slice disagree. The selection is corrected
    // then, so the comparison above alone would not show it.
    EXPECT_FALSE(log.contains("the pointer's contacts chose")) << log.text();
}

TEST_F(WheelScene, ACoinRewardIsCountedHandedOffAndStoredAtOnceAndAShieldPaysNothing) {
    auto engine = openWheel(dir.str());
    auto& spin = wheelOf(*engine);
    auto& ui = uiOf(*engine);
    // Sets the drawn and the touched slice alike, so no correction steps in, and pays without a
    // spin, so no price is taken: 3000 + 500 = 3500.
    const auto pay = [&](int slice) {
        spin.targetSlice = slice;
        spin.SelectedReward(slice);
        spin.RewardPlayer();
    };
    pay(4);  // 500 coins
    EXPECT_EQ(ui.Coins(), 3500);
    EXPECT_EQ(handoff::WheelScore().getCoins(), 500);
    EXPECT_EQ(engine->store().getInt(wheel::UIManager::COINS_COUNT), 3500);
    EXPECT_EQ(platform::textOf(engine->world().find("CollectText")), " 500 COINS");
    EXPECT_EQ(platform::textOf(engine->world().find("AnimCost")), "+ 500");
    pay(7);  // a shield
    EXPECT_EQ(ui.Coins(), 3500);
    EXPECT_EQ(handoff::WheelScore().getCoins(), 500);
}

TEST_F(WheelScene, TheResultCaptionNamesASliceThatPaysNoCoinsAndSaysSo) {
    auto engine = openWheel(dir.str());
    auto& spin = wheelOf(*engine);
    const platform::Node* noCoins = engine->world().find("NoCoinsText");
    const struct {
        int slice;
        const char* caption;
    } cases[] = {{4, "YOU WON"}, {1, "DIAMOND"}, {3, "CLOCK"}, {5, "MAGNET"}, {7, "SHIELD"}, {13, "YOU WON"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slice);
        spin.targetSlice = c.slice;
        spin.SelectedReward(c.slice);
        spin.RewardPlayer();
        const bool coins = wheel::paysCoins(spin.setup->rewarItem[static_cast<std::size_t>(c.slice)]);
        EXPECT_EQ(platform::textOf(engine->world().find("ScoreText")), c.caption);
        // One engine plays the whole list, with coins first and last, so the text has to go away
        // again as well as appear.
        EXPECT_EQ(noCoins->isActive(), !coins);
    }
}

TEST_F(WheelScene, BesideCollectItSaysTheBalanceGetsTheLastChangeAndTheWheelKeepsItsCoins) {
    auto engine = openWheel(dir.str());
    auto& spin = wheelOf(*engine);
    int counter = 3000;
    bool sawPrize = false, sawPrice = false;
    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        press(*engine, "SpinPaid");
        ASSERT_TRUE(spinToRest(*engine));
        const wheel::RewardItem& reward = spin.setup->rewarItem[static_cast<std::size_t>(spin.targetSlice)];
        const int change = wheel::paysCoins(reward) ? reward.rewardQuantity : -300;
        // A coin prize still has the price taken from the counter, while for other slices the
        // change is the price itself. With 2000, 500 and a shield the counter goes 3000, 4700,
        // 4900, 4600.
        counter += change - (change > 0 ? 300 : 0);
        (change > 0 ? sawPrize : sawPrice) = true;
        ASSERT_TRUE(shown(*engine, "BalanceText"));
        EXPECT_EQ(platform::textOf(engine->world().find("BalanceText")),
                  (change > 0 ? "YOUR BALANCE +" : "YOUR BALANCE ") + std::to_string(change));
        EXPECT_EQ(platform::textOf(engine->world().find("KeptText")),
                  "THE WHEEL KEEPS ITS " + std::to_string(counter));
        EXPECT_EQ(handoff::WheelScore().getCoins(), static_cast<float>(change));
    }
    EXPECT_TRUE(sawPrize && sawPrice) << "seed 7 wins 2000 and 500, then a shield";
}

TEST_F(WheelScene, APrizeThatCoversThePriceAgainLeavesThePaidTurnLive) {
    bool sawPrize = false, sawNone = false;
    for (std::uint64_t seed = 1; seed <= 8 && !(sawPrize && sawNone); ++seed) {
        SCOPED_TRACE(seed);
        TempDir own;
        auto engine = openGameAt(own.str(), kStart, seed);
        // The counter has to be stored before the scene loads. 500 pays one turn and leaves 200,
        // so only a prize can bring back the 300 for a second; the smallest, 100, just does.
        engine->store().setInt(wheel::UIManager::COINS_COUNT, 500);
        engine->world().loadScene(wheel::kSceneName);
        engine->step();
        press(*engine, "SpinPaid");
        EXPECT_EQ(uiOf(*engine).Coins(), 200);
        ASSERT_TRUE(spinToRest(*engine));
        const auto& spin = wheelOf(*engine);
        const wheel::RewardItem& reward = spin.setup->rewarItem[static_cast<std::size_t>(spin.targetSlice)];
        const bool prize = wheel::paysCoins(reward);
        (prize ? sawPrize : sawNone) = true;
        EXPECT_EQ(uiOf(*engine).Coins(), 200 + (prize ? reward.rewardQuantity : 0));
        EXPECT_EQ(interactable(*engine, "SpinPaid"), prize) << "every coin prize is at least 100";
        if (!prize) continue;
        press(*engine, "SpinPaid");
        EXPECT_TRUE(spin.spinning);
        EXPECT_EQ(uiOf(*engine).Coins(), 200 + reward.rewardQuantity - 300);
    }
    EXPECT_TRUE(sawPrize && sawNone);
}

TEST_F(WheelScene, ContactsThatReportAnotherSliceAtRestArePaidTheSliceTheWheelRestsOn) {
    auto engine = openWheel(dir.str());
    auto& spin = wheelOf(*engine);
    const platform::log::Capture log;
    // Target and contacts are set apart by hand. The rest slice wins, so slice 4's 500 coins are
    // added to the 3000.
    spin.targetSlice = 4;
    spin.SelectedReward(9);
    spin.RewardPlayer();
    EXPECT_EQ(spin.SelectedReward(), 4);
    EXPECT_EQ(uiOf(*engine).Coins(), 3500);
    EXPECT_TRUE(log.contains("chose slice 9 but the wheel rests on slice 4; paying slice 4")) << log.text();
}

TEST_F(WheelScene, APaidTurnWithoutEnoughSceneCoinsIsRefused) {
    auto engine = openGameAt(dir.str());
    engine->store().setInt(wheel::UIManager::COINS_COUNT, 299);
    engine->world().loadScene(wheel::kSceneName);
    engine->step();
    EXPECT_TRUE(shown(*engine, "SpinPaid"));
    EXPECT_FALSE(interactable(*engine, "SpinPaid"));
    press(*engine, "SpinPaid");
    // Called past the button, since the handler must refuse by itself when 299 coins miss the
    // price by one.
    uiOf(*engine).OnClickPaidSpin();
    EXPECT_FALSE(wheelOf(*engine).spinning);
    EXPECT_EQ(uiOf(*engine).Coins(), 299);
    EXPECT_EQ(handoff::WheelScore().getCoins(), 0);
}

TEST_F(WheelScene, APauseWhileTheWheelTurnsKeepsTheTurnsPrizeCommittedInTheStore) {
    bool sawCoins = false;
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        TempDir own;
        auto engine = openWheel(own.str(), kStart, seed);
        press(*engine, "SpinPaid");
        // The shortest spin takes 5 s at the authored setup, so after 1 s the wheel still turns,
        // yet the slice is already drawn and its credit known.
        engine->stepSeconds(1);
        const auto& spin = wheelOf(*engine);
        const int credit = wheel::turnCredit(*spin.setup, spin.targetSlice, true);
        sawCoins = sawCoins || credit > 0;
        engine->setPaused(true);
        // The price left the counter at the click, so a credit of -300 must not be taken off
        // again. A prize of 500 stores 3200 and hands off 500; a shield stores 2700 and hands off
        // -300.
        EXPECT_EQ(engine->store().getInt(wheel::UIManager::COINS_COUNT), 2700 + std::max(credit, 0));
        EXPECT_EQ(handoff::WheelScore().getCoins(), static_cast<float>(credit));
        EXPECT_EQ(uiOf(*engine).Coins(), 2700) << "shown when the wheel rests";
    }
    EXPECT_TRUE(sawCoins);
}

TEST_F(WheelScene, ADamagedCounterStartsWithinWhatPlayCanMake) {
    // Stored values beyond either end are brought back to it, -5 to 0 and 2,000,000,000 to
    // 16,777,216, each with a line in the log.
    for (const auto& [stored, starts] : {std::pair{-5, 0}, std::pair{2'000'000'000, 16'777'216}}) {
        TempDir own;
        auto engine = openGameAt(own.str());
        engine->store().setInt(wheel::UIManager::COINS_COUNT, stored);
        const platform::log::Capture log;
        engine->world().loadScene(wheel::kSceneName);
        engine->step();
        EXPECT_EQ(uiOf(*engine).Coins(), starts);
        EXPECT_TRUE(log.contains("which no play makes")) << log.text();
    }
}

TEST_F(WheelScene, ClicksWhileTheWheelTurnsChargeNothingMoreAndDoNotLeave) {
    auto engine = openWheel(dir.str());
    auto& spin = wheelOf(*engine);
    press(*engine, "SpinPaid");
    ASSERT_TRUE(spin.spinning);
    press(*engine, "SpinPaid");
    // The handlers are called past the buttons as well; none of the extra clicks may add to the
    // first charge, 3000 - 300 = 2700.
    uiOf(*engine).OnClickPaidSpin();
    uiOf(*engine).OnClickFreeSpin();
    EXPECT_EQ(uiOf(*engine).Coins(), 2700);
    ASSERT_TRUE(spinToRest(*engine));
    // A second paid turn: the collect button is shown now, and refuses while the wheel turns.
    const int before = uiOf(*engine).Coins();
    press(*engine, "SpinPaid");
    ASSERT_TRUE(spin.spinning);
    EXPECT_EQ(uiOf(*engine).Coins(), before - 300);
    press(*engine, "Collect");
    // Steps once, as after the accepted Collect below, so that a scene change would show.
    engine->step();
    EXPECT_EQ(engine->world().sceneName(), wheel::kSceneName);
    ASSERT_TRUE(spinToRest(*engine));
    press(*engine, "Collect");
    engine->step();
    EXPECT_EQ(engine->world().sceneName(), handoff::DefData::mainScene);
}

TEST_F(WheelScene, SixPegsWithinOneClickSoundAtMostFiveClicks) {
    auto engine = openWheel(dir.str());
    auto& spin = wheelOf(*engine);
    // Five players serve the pegs, so a sixth click within one clip length cannot add a sixth
    // sound.
    for (int peg = 0; peg < 6; ++peg) spin.PlayHitClip();
    int playing = 0;
    for (const platform::SoundPlayer* player : spin.audSource) playing += player->isPlaying() ? 1 : 0;
    EXPECT_EQ(playing, 5);
    EXPECT_GT(spin.pointHitSound.lengthSeconds, 0.0f);
    // Waits past the clip's end, so that the one player heard afterwards is the new click alone.
    engine->stepSeconds(spin.pointHitSound.lengthSeconds + 0.05);
    spin.PlayHitClip();
    playing = 0;
    for (const platform::SoundPlayer* player : spin.audSource) playing += player->isPlaying() ? 1 : 0;
    EXPECT_EQ(playing, 1);
}

TEST_F(WheelScene, TheIdleShowLightsSlicesAndPegsUntilTheFirstSpin) {
    auto engine = openWheel(dir.str());
    auto& spin = wheelOf(*engine);
    const auto litSlices = [&] {
        int lit = 0;
        // A slice counts as lit while it shows chunkSp[1].
        for (const wheel::ChunkSlice* slice : spin.chunkSlices) lit += slice->shows(spin.chunkSp[1]) ? 1 : 0;
        return lit;
    };
    engine->stepSeconds(0.21);
    EXPECT_GE(litSlices(), 7);  // the odd slices, plus the pointer's
    press(*engine, "SpinPaid");
    EXPECT_EQ(litSlices(), 0);
    engine->stepSeconds(0.5);
    EXPECT_LE(litSlices(), 2);  // the show is over: only slices passing the pointer light
}

TEST_F(WheelScene, TheThemeSelectorSwapsTheRimAndPointerAtOnceAndTheSlicesAtTheirNextChange) {
    auto engine = openWheel(dir.str());
    auto& spin = wheelOf(*engine);
    const auto& ui = uiOf(*engine);
    // Theme 3 is indexed below, so a shorter list has to stop the test here.
    ASSERT_EQ(ui.circleBorderSp.size(), 5u);
    spin.OnThemeChanged(3);
    EXPECT_EQ(engine->world().find("CircleBorder")->get<platform::SpriteView>()->sprite.art,
              ui.circleBorderSp[3].art);
    EXPECT_EQ(engine->world().find("ArrowBg")->get<platform::SpriteView>()->sprite.art, ui.arrowSp[3].art);
    // For slices and pegs the check is on the sprite they will take at their next change, not on
    // what they show now.
    EXPECT_EQ(spin.chunkSp[0].art, ui.chunkSp[3].art);
    EXPECT_EQ(spin.pointSp[0].art, ui.dotSp[3].art);
}

}  // namespace
