// The memory game reached from the machine: the bonus rotation opens it, a player turns its cards
// and collects, and the machine credits what the scene showed; presses held across the scene
// changes, a refused board and kills during the game.
#include <gtest/gtest.h>

#include "memory/memory_play.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "scenarios/kill_child.h"
#include "scenarios/visits.h"

using namespace scenario;
using namespace memoryplay;

namespace {

// The machine's next bonus is the memory game; the bonus-spin offer starts it.
bool intoMemoryGame(platform::Engine& engine) {
    player(engine).bonusGame = 2;
    if (!acceptBonusSpin(engine)) return false;
    for (int i = 0; i < 60 * 6 && !inMemoryGame(engine); ++i) engine.step();
    engine.step();
    return inMemoryGame(engine);
}

int prizeOf(const std::string& shown) { return std::stoi(shown); }

// Plays until the machine's scene has started.
bool untilMachineStarted(platform::Engine& engine) {
    for (int i = 0; i < 120; ++i) {
        if (engine.world().sceneName() == handoff::DefData::mainScene && machine(engine).wasStarted())
            return true;
        engine.step();
    }
    return false;
}

// Collects the prize and plays until the machine has started again.
bool collect(platform::Engine& engine) {
    engine.stepSeconds(0.5);
    clickBack(engine);
    return untilMachineStarted(engine);
}

// A machine kept in the store after a kill: its start, and the memory game it may start again.
std::unique_ptr<platform::Engine> restart(const TempDir& dir) {
    auto engine = startGame(dir.path());
    engine->step();
    return engine;
}

}  // namespace

TEST(MemoryVisit, TheRotationOpensTheMemoryGameAndTheMachineCreditsThePrizeItShowed) {
    TempDir dir;
    auto engine = startGame(dir.path());
    ASSERT_TRUE(intoMemoryGame(*engine));
    EXPECT_EQ(player(*engine).bonusGame, 3);
    const float balance = player(*engine).coins;
    const std::string shown = playThrough(*engine);
    ASSERT_EQ(shown.substr(shown.find(' ')), " coins");
    EXPECT_EQ(handoff::MemoryScore().getCoins(), static_cast<float>(prizeOf(shown)));
    ASSERT_TRUE(collect(*engine));
    EXPECT_EQ(player(*engine).coins, balance + static_cast<float>(prizeOf(shown)));
    EXPECT_FALSE(player(*engine).isMemoryScene);
    EXPECT_FALSE(player(*engine).inBonusGame);
    EXPECT_EQ(engine->store().getInt("PendingVisit"), 0) << "nothing is owed any more";
}

TEST(MemoryVisit, PressesHeldAcrossTheSceneChangesTurnNoCardAndCreditOnce) {
    TempDir dir;
    auto engine = startGame(dir.path());
    player(*engine).bonusGame = 2;
    ASSERT_TRUE(acceptBonusSpin(*engine));
    engine->press({234, 430});  // over the reels, where the board's middle card will lie
    for (int i = 0; i < 60 * 6 && !inMemoryGame(*engine); ++i) engine->step();
    ASSERT_TRUE(inMemoryGame(*engine));
    engine->stepSeconds(0.2);
    engine->release();
    engine->stepSeconds(0.2);
    EXPECT_EQ(logic(*engine).cardsOpen, 0) << "a press from the machine is no pick";

    const float balance = player(*engine).coins;
    const int prize = prizeOf(playThrough(*engine));
    engine->stepSeconds(0.5);
    engine->press(onScreen(*engine, *engine->world().find("Back")));
    engine->step();
    ASSERT_TRUE(untilMachineStarted(*engine));
    engine->stepSeconds(0.5);
    engine->release();
    engine->stepSeconds(1);
    EXPECT_EQ(player(*engine).coins, balance + static_cast<float>(prize));
    EXPECT_FALSE(machine(*engine).isSpinning()) << "the release on the machine presses none of its buttons";
}

TEST(MemoryVisit, ARefusedBoardSendsTheBonusBackWithNothingCreditedAndOneLine) {
    BoardAssets board(R"({"cards": 18, "pictures": [{"art": "memory/cherry.svg", "value": 10}]})");
    TempDir dir;
    auto engine = startGame(dir.path());
    platform::log::Capture log;
    player(*engine).bonusGame = 2;
    player(*engine).BlockAllAds = true;  // no interstitial after the return to take the next spin's press
    ASSERT_TRUE(acceptBonusSpin(*engine));
    const float balance = player(*engine).coins;
    ASSERT_TRUE(playUntilBack(*engine));
    EXPECT_EQ(player(*engine).coins, balance);
    const std::string text = log.text();
    const std::string line = "MemoryGame.json: pictures: 1 pictures make 3 cards, but the board holds 18";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line)) << "one line";
    EXPECT_EQ(engine->store().getInt("PendingVisit"), 0);
    EXPECT_FALSE(player(*engine).inBonusGame);
    EXPECT_TRUE(spinOnce(*engine)) << "the machine plays on";
}

TEST(MemoryVisit, AKillDuringTheGameReplaysItAndAKillAfterItsResultCreditsItOnce) {
    struct Shown {
        float balance = -1;
        int prize = -1;  // -1 before the result
        int bonusGame = 0;
    };
    for (const bool afterResult : {false, true}) {
        SCOPED_TRACE(afterResult ? "after the result" : "two cards into the game");
        TempDir dir;
        const auto shown = reportThenKill<Shown>(dir.str(), 7, [afterResult](platform::Engine& engine) {
            Shown s;
            if (!intoMemoryGame(engine)) return s;
            s.balance = player(engine).coins;
            s.bonusGame = player(engine).bonusGame;
            if (afterResult) {
                s.prize = prizeOf(playThrough(engine));
            } else {
                clickCard(engine, *cards(engine)[0]);
                clickCard(engine, *cards(engine)[1]);
            }
            return s;
        });
        ASSERT_TRUE(shown && shown->balance >= 0) << "the killed run did not get there";
        auto engine = restart(dir);
        float owed = static_cast<float>(shown->prize);
        if (!afterResult) {
            // The game the player saw start and got nothing from starts again.
            for (int i = 0; i < 60 * 6 && !inMemoryGame(*engine); ++i) engine->step();
            ASSERT_TRUE(inMemoryGame(*engine));
            engine->step();
            EXPECT_EQ(logic(*engine).cardsOpen, 0);
            owed = static_cast<float>(prizeOf(playThrough(*engine)));
            ASSERT_TRUE(collect(*engine));
        }
        engine->stepSeconds(1);
        EXPECT_EQ(player(*engine).coins, shown->balance + owed);
        EXPECT_EQ(player(*engine).bonusGame, shown->bonusGame)
            << "a game played again does not move the rotation";
        EXPECT_EQ(engine->store().getInt("PendingVisit"), 0);
        engine.reset();
        engine = restart(dir);
        engine->stepSeconds(5);
        EXPECT_EQ(player(*engine).coins, shown->balance + owed) << "a second start changes nothing";
        EXPECT_FALSE(inMemoryGame(*engine));
    }
}
