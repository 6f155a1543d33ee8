// The table of bonus games in the whole game: every game's scene is in the game, and a game added
// through its row alone, with a stand-in scene for its folder, plays through the rotation, the
// hand-off, a kill in its scene and the return.
#include "handoff/bonus_games.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/store/store.h"
#include "scenarios/visits.h"
#include "support/killed_child.h"

using namespace scenario;

namespace {

constexpr const char* kStandInScene = "StandInGame";
constexpr handoff::Visit kStandInVisit{7};
constexpr float kStandInPrize = 1234;

// Place 6 follows the place 5 that the tests start from, so one accepted offer opens this game.
// The row borrows the memory game's record and flag, which is why the prize is written through
// MemoryScore and the tests watch isMemoryScene.
handoff::BonusGame standInGame() {
    return {.name = "the stand-in game",
            .rotationPlace = 6,
            .visit = kStandInVisit,
            .scene = kStandInScene,
            .record = handoff::RecordId::memoryScore,
            .flag = &handoff::SceneFlags::isMemoryScene,
            .simulator = {"stand-in", "stand-in"}};
}

void standInWins(const std::string& scene) {
    if (scene == kStandInScene) handoff::MemoryScore::setCoins(kStandInPrize);
}

// The table holds the stand-in game for the test's lifetime, in a run killed in a child as well.
struct AddedGame : ::testing::Test {
    // Built with the fixture, before SetUp, so the row is already in the table when a test starts
    // its engine. If the row was refused, the assertion in SetUp keeps the test body from running.
    handoff::AddedBonusGame added{standInGame()};
    void SetUp() override { ASSERT_TRUE(added.added()); }
};

}  // namespace

// Else a game of the table would open nothing, and the machine would play on without it.
TEST(BonusGameScenes, EveryGameOfItsOwnSceneHasItsSceneInTheGame) {
    const TempDir dir;
    auto engine = openGame(dir.str());
    for (const handoff::BonusGame& game : handoff::bonusGames()) {
        // A row without a scene name has no scene of its own to look for.
        if (game.scene == nullptr) continue;
        EXPECT_TRUE(engine->world().hasScene(handoff::sceneOf(game, engine->settings()))) << game.name;
    }
}

TEST_F(AddedGame, TheRotationReachesItItsResultIsCreditedOnReturnAndThePickBonusComesNext) {
    const TempDir dir;
    StandIns standIns;
    standIns.write = standInWins;
    auto engine = gameWithStandIns(dir.str(), standIns);
    auto& user = player(*engine);
    user.bonusGame = 5;
    ASSERT_TRUE(acceptBonusSpin(*engine));
    EXPECT_EQ(user.bonusGame, 6);
    EXPECT_EQ(engine->store().getInt("BonusGame"), 6);
    // Read after the offer is accepted and before the visit returns, so the difference is the
    // prize alone.
    const float before = user.coins;
    ASSERT_TRUE(playUntilBack(*engine));
    ASSERT_EQ(standIns.arrivals.size(), 1u);
    EXPECT_EQ(standIns.arrivals[0].scene, kStandInScene);
    EXPECT_TRUE(standIns.arrivals[0].handedOver);
    EXPECT_EQ(user.coins, before + kStandInPrize);
    EXPECT_FALSE(user.inBonusGame);
    EXPECT_FALSE(user.isMemoryScene);
    EXPECT_EQ(engine->store().getInt("PendingVisit"), 0) << "nothing is owed any more";

    auto& slot = machine(*engine);
    // From place 6 the next bonus wraps to 1. The 3 set here is the number of picks expected on
    // the board.
    slot.tempBonusState = 3;
    slot.CallBonus();
    EXPECT_EQ(user.bonusGame, 1) << "the rotation starts again after its last place";
    EXPECT_EQ(slot.pickBoard.picks(), 3) << "with the pick bonus";
}

TEST_F(AddedGame, AKillInItsSceneEndsInItsPrizeOnceWhetherItsResultWasWrittenOrNot) {
    struct Shown {
        float balance = -1;
    };
    struct Case {
        const char* what;
        bool resultWritten;
    };
    for (const Case c : {Case{"before its result", false}, {"after its result", true}}) {
        SCOPED_TRACE(c.what);
        const TempDir run;
        const auto shown = reportThenKilled<Shown>([&] {
            platform::log::setEcho(false);
            StandIns standIns;
            standIns.goBack = false;
            auto engine = gameWithStandIns(run.str(), standIns);
            player(*engine).bonusGame = 5;
            Shown report;
            if (!acceptBonusSpin(*engine)) return report;
            engine->stepSeconds(5);  // the banner, then the scene
            if (engine->world().sceneName() != kStandInScene) return report;
            // No write hook is set in this run, so this line is the only difference between the
            // two cases.
            if (c.resultWritten) handoff::MemoryScore::setCoins(kStandInPrize);
            report.balance = player(*engine).coins;
            return report;
        });
        ASSERT_TRUE(shown && shown->balance >= 0) << "the killed run did not get into the stand-in's scene";
        {
            // The block closes this store before the engines below open the same directory.
            const auto store = platform::openSqliteStore(run.str());
            EXPECT_EQ(store->getInt("BonusGame"), 6);
            EXPECT_EQ(store->getInt("PendingVisit"), static_cast<int>(kStandInVisit));
        }
        // The first start settles the visit; the second shows that nothing is paid or played
        // again.
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            StandIns standIns;
            standIns.write = standInWins;
            auto engine = gameWithStandIns(run.str(), standIns);
            engine->stepSeconds(6);
            // Only the first start after a kill without a result plays the game: one arrival
            // there, none in the other three combinations.
            EXPECT_EQ(standIns.arrivals.size(), !c.resultWritten && start == 1 ? 1u : 0u)
                << "a game left before its result is played again";
            EXPECT_EQ(player(*engine).bonusGame, 6) << "a game played again does not move the rotation";
            EXPECT_EQ(player(*engine).coins, shown->balance + kStandInPrize);
            EXPECT_EQ(engine->store().getInt("PendingVisit"), 0);
            EXPECT_FALSE(player(*engine).inBonusGame);
        }
    }
}
