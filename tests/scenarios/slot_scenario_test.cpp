/*
 * Plays the machine through its buttons and checks coins, experience and saved values around a
 * spin. Each test has a temporary data folder of its own, and the fixed seed of startGame makes
 * its spins repeatable. Tests about saved values rely on the folder outliving the engine or store
 * that wrote to it: the writer is closed at the end of an inner block, and only then does a game
 * open the same folder. The user and slot references point into the engine's world and are good
 * only while that engine lives.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/store/store.h"
#include "scenarios/scenario.h"

using namespace scenario;

TEST(SlotScenario, FirstRunStartsWithTheDefaultsOnTheDisplays) {
    TempDir dir;
    auto engine = startGame(dir.path());
    auto& user = player(*engine);
    auto& slot = machine(*engine);
    EXPECT_EQ(user.coins, 500);
    EXPECT_EQ(user.level, 1);
    // The bet is kept as a step counted from 0, not as an amount of coins.
    EXPECT_EQ(user.currentBet, 0);
    EXPECT_EQ(user.jokerBr, 1);
    EXPECT_EQ(user.bonusGame, 4);
    EXPECT_EQ(slot.activeLines(), static_cast<int>(slot.paylines().size()));
    EXPECT_EQ(engine->world().find("ExpText")->get<platform::TextView>()->text, "0 / 1000");
    EXPECT_EQ(engine->world().find("CoinText")->get<platform::TextView>()->text, "500");
}

TEST(SlotScenario, SpinTakesTheStakeAndPaysTheLineWinsThroughTheCountingDisplay) {
    TempDir dir;
    auto engine = startGame(dir.path());
    auto& user = player(*engine);
    auto& slot = machine(*engine);
    // Worked out once, as neither the lines nor the bet change in the loop. With 20 lines at 1
    // coin the stake is 20, and a spin that wins 15 has to move 500 coins to 495.
    const float stake = static_cast<float>(slot.activeLines()) * slot.betPerLine();
    bool sawCounting = false, sawWin = false;
    // Stops after the first win whose counting has been watched, and gives up after 40 spins.
    for (int spin = 0; spin < 40 && !sawCounting; ++spin) {
        const float before = user.coins;
        ASSERT_TRUE(spinOnce(*engine)) << "spin " << spin << " did not run";
        float won = 0;
        // Adds up every payline, so one that did not win in this spin must hold 0 and not an
        // earlier win.
        for (const auto& line : slot.paylines()) won += line.winningValue;
        EXPECT_FLOAT_EQ(user.coins, before - stake + won) << "expected the stake off and the line wins on";
        EXPECT_FLOAT_EQ(slot.totalWin(), won);
        EXPECT_EQ(engine->store().getFloat("Coins"), user.coins) << "coins are written the moment they change";
        if (won > 0) {
            sawWin = true;
            EXPECT_TRUE(user.winDoubleBet);
            // fluxCoins is the balance on show and trails the real one. It has to be read before
            // the 8 seconds below, which let it catch up.
            EXPECT_LT(user.fluxCoins, user.coins) << "the shown balance counts up, it does not jump";
            engine->stepSeconds(8);
            EXPECT_FLOAT_EQ(user.fluxCoins, user.coins);
            sawCounting = true;
        }
        // Let a pending offer panel be answered as a player would.
        if (slot.panels.shown(dudur::PanelId::BonusSpinPanel)) slot.BonusSpinWin();
        // An offer left open could stand in the way of the next spin, and spinOnce would then
        // report that it did not run.
        if (slot.panels.shown(dudur::PanelId::DoubleWinPanel))
            slot.panels.show(dudur::PanelId::DoubleWinPanel, false);
    }
    EXPECT_TRUE(sawWin) << "expected at least one win in 40 spins";
}

TEST(SlotScenario, LevelsUpAtTheThresholdAndProgressSurvivesARestart) {
    TempDir dir;
    // Copies, because the first engine and its player are gone when the second game is compared
    // with them.
    float coins = 0, experience = 0;
    int level = 0;
    {
        auto engine = startGame(dir.path());
        auto& user = player(*engine);
        engine->click(buttonOnScreen(*engine, ButtonFunction::IncreaseBet));  // bet step 1
        engine->step();
        engine->click(buttonOnScreen(*engine, ButtonFunction::DecreaseLines));  // one line fewer
        engine->step();
        auto& slot = machine(*engine);
        ASSERT_EQ(user.currentBet, 1);
        // Read after both clicks, since the bet and the number of lines each change it.
        const float stake = static_cast<float>(slot.activeLines()) * slot.betPerLine();
        // Counts on a spin adding its stake to the experience. With a stake of 38 it starts at 963
        // and ends at 1001, just past the threshold of 1000.
        user.experience = 1000 - stake + 1;  // the next spin crosses the first threshold
        ASSERT_TRUE(spinOnce(*engine));
        EXPECT_EQ(user.level, 2);
        EXPECT_FLOAT_EQ(user.experienceToLevel, 2000);
        // The threshold just crossed becomes the lower end of the new level, and 2000 its upper
        // end.
        EXPECT_FLOAT_EQ(user.lastLevelExperience, 1000);
        coins = user.coins;
        experience = user.experience;
        level = user.level;
    }  // closing the game saves
    auto engine = startGame(dir.path());
    auto& user = player(*engine);
    EXPECT_FLOAT_EQ(user.coins, coins);
    EXPECT_FLOAT_EQ(user.experience, experience);
    EXPECT_EQ(user.level, level);
    EXPECT_EQ(user.currentBet, 1);
    EXPECT_EQ(engine->world().find("LevelText")->get<platform::TextView>()->text, "2");
}

TEST(SlotScenario, DamagedSavedValuesStartFromSafeOnes) {
    TempDir dir;
    {
        // The store lives only in this block, so it is closed before the game opens the same
        // folder.
        auto store = platform::openSqliteStore(dir.path());
        // Each value is damaged in its own way. The coins that are not a number and the level in
        // words fall back to the first-run 500 and 1, while numbers out of range are pulled in: 7
        // to 2, 42 to 5 and -5 to 0.
        store->setFloat("Coins", std::nanf(""));
        store->setFloat("CurrentBet", 7);
        store->setInt("BonusGame", 42);
        store->setFloat("DoubleWinPayoutTimer", -5);
        store->setString("Level", "not a number");
        store->flush();
    }
    // In place before the game starts, because the saved values are read, and complained about,
    // during the start.
    platform::log::Capture capture;
    auto engine = startGame(dir.path());
    auto& user = player(*engine);
    EXPECT_EQ(user.coins, 500);
    EXPECT_EQ(user.currentBet, 2);
    EXPECT_EQ(user.bonusGame, 5);
    EXPECT_EQ(user.doubleWinPayoutTimer, 0);
    EXPECT_EQ(user.level, 1);
    EXPECT_TRUE(capture.contains("CurrentBet")) << capture.text();
    EXPECT_TRUE(spinOnce(*engine)) << "the machine plays on";
}

TEST(SlotScenario, ExperienceSavedAtItsThresholdWaitsForTheNextSpinToLevelUp) {
    TempDir dir;
    {
        auto store = platform::openSqliteStore(dir.path());
        store->setFloat("Coins", 500);
        store->setInt("Level", 1);
        // Exactly at the threshold, the edge case between a full bar and the next level.
        store->setFloat("Experience", 1000);
        store->setFloat("LastLevelExperience", 0);
        store->setFloat("ExperienceToLevel", 1000);
        store->flush();
    }
    auto engine = startGame(dir.path());
    auto& user = player(*engine);
    EXPECT_EQ(user.level, 1) << "the start only sizes the bar";
    // The store is checked too, so a level raised and saved during the start would not go
    // unnoticed.
    EXPECT_EQ(engine->store().getInt("Level"), 1);
    EXPECT_EQ(textOf(*engine, "ExpText"), "1000 / 1000");
    EXPECT_FLOAT_EQ(engine->world().find("ExpBar")->localScale.x, 148.5f) << "a full bar";
    // The level-up is decided when a spin adds experience, even though the threshold had been
    // reached before it.
    ASSERT_TRUE(spinOnce(*engine));
    EXPECT_EQ(user.level, 2);
}
