// The dice game reached from the machine: one throw, the score it shows paid by the machine,
// and a run killed during the throw or after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dice/dice_table.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "scenarios/dice_visit.h"
#include "scenarios/visits.h"
#include "support/killed_child.h"
#include "support/recording_gui.h"

using namespace scenario;

namespace {

// The pips of "a  +  b".
int pipsShown(const std::string& faces) {
    // For "3  +  4" the first piece is "3  " and the second "  4"; stoi skips leading blanks and
    // stops at trailing ones, so the sum is 7. An empty text gives 0, and a piece without digits
    // throws.
    int sum = 0;
    std::size_t at = 0;
    while (at < faces.size()) {
        const std::size_t next = faces.find('+', at);
        // With no further plus sign the length is huge, and substr cuts it at the end of the text.
        sum += std::stoi(faces.substr(at, next - at));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return sum;
}

// A game whose next bonus is the dice game, left for through the bonus-spin offer.
std::unique_ptr<platform::Engine> intoDiceGame(const std::string& dataDir) {
    auto engine = startGame(dataDir);
    // Accepting the offer moves the rotation on by one, so 3 makes the dice game the next one. A
    // null engine tells the caller that the offer or the scene did not come.
    player(*engine).bonusGame = 3;
    if (!acceptBonusSpin(*engine) || !untilDiceScene(*engine)) return nullptr;
    return engine;
}

// Both values start at -1, which no real balance or score takes, so a test can tell a step that
// was not reached from a result of zero.
struct Shown {
    float balance = -1;  // as the dice game found it
    int score = -1;      // on the dice table, -1 before the dice rest
};

// Plays in a child process, killed once play returns; gives what the player had been shown.
Shown killedAfter(const std::string& dataDir, const std::function<void(platform::Engine&, Shown&)>& play) {
    // If the child reports nothing, the default Shown comes back with both values at -1, and the
    // callers' ASSERT_GE checks stop the test there.
    return reportThenKilled<Shown>([&] {
               platform::log::setEcho(false);
               Shown shown;
               if (auto engine = intoDiceGame(dataDir)) {
                   // Taken before play runs, so it is the balance without anything the throw may
                   // earn.
                   shown.balance = player(*engine).coins;
                   play(*engine, shown);
               }
               return shown;
           })
        .value_or(Shown{});
}

}  // namespace

TEST(DiceGame, TheWholeTableIsOnTheScreenAboveTheScoreAndEachDieAtRestWearsItsValue) {
    TempDir dir;
    auto engine = intoDiceGame(dir.path());
    ASSERT_NE(engine, nullptr);
    const auto* camera = engine->world().find("Main Camera")->get<platform::Camera>();
    // Projects a point of the world into reference pixels, the units of the plate and badge
    // rectangles it is compared with.
    auto onScreen = [&](glm::vec3 at) {
        return engine->display().toReference(camera->toScreen(at, engine->display()));
    };
    const dice::TableSize& table = engine->world().find("Table")->get<dice::DiceTable>()->size;
    // The corners tested are the outer ones, a rail's width beyond the playing area and at the
    // rail's height.
    const float w = table.railWidth, h = table.railHeight;
    for (const float x : {table.left - w, table.right + w})
        for (const float z : {table.nearEdge - w, table.farEdge + w}) {
            const glm::vec2 corner = onScreen({x, h, z});
            SCOPED_TRACE(testing::Message() << "the rail's corner at " << x << ", " << z);
            // The reference screen is 480 wide and y grows downwards, so a corner above the plate
            // has the smaller y.
            EXPECT_GE(corner.x, 0);
            EXPECT_LE(corner.x, 480);
            EXPECT_LT(corner.y, dice::AppDemo::kScorePlateRect.y)
                << "the score's plate stays clear of the table";
        }

    ASSERT_TRUE(throwDice(*engine));
    // Attached after the dice rest and followed by a single step, so it holds one frame and each
    // badge is counted once.
    RecordingGui gui(*engine);
    engine->step();
    std::vector<RecordingGui::Label> badges;
    for (const RecordingGui::Label& label : gui.drawnLabels)
        if (label.rect.w == dice::AppDemo::kBadgeSize.x) badges.push_back(label);
    EXPECT_EQ(std::count(gui.images.begin(), gui.images.end(), "dice/value_badge.svg"), 2);
    ASSERT_EQ(badges.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& die = dice::Dice::allDice[i];
        const platform::Node& node = die->live()->node();
        const glm::vec2 at = onScreen(node.position());
        float top = at.y;
        // A resting die can be turned any way, so its highest point on the screen is the smallest
        // y among its projected corners, and the badge must end above that.
        for (const glm::vec3& corner : die->live()->shape().corners)
            top = std::min(top, onScreen(glm::vec3(node.localToWorld() * glm::vec4(corner, 1))).y);
        EXPECT_NEAR(badges[i].rect.x + badges[i].rect.w / 2, at.x, 1) << "over its die";
        EXPECT_LE(badges[i].rect.y + badges[i].rect.h, top) << "clear of the die it marks";
        // A die whose value reads 0 is marked with a question mark instead of a number.
        EXPECT_EQ(badges[i].text, die->value() == 0 ? "?" : std::to_string(die->value()));
    }
}

TEST(DiceGame, TheRotationOpensItTheThrowRestsAndTheMachineCreditsExactlyAThousandPerPipShown) {
    TempDir dir;
    auto engine = intoDiceGame(dir.path());
    ASSERT_NE(engine, nullptr);
    // Attached before the throw, so the counts below cover the whole visit from here.
    RecordingAudio audio(*engine);
    auto& user = player(*engine);
    const float arrival = user.coins;
    EXPECT_TRUE(user.isMemoryScene);
    EXPECT_EQ(engine->world().find("Table")->get<dice::DiceTable>()->bodies->gravity(), glm::vec3(0, -60, 0));

    // A tap at the screen's edge, outside the table's area, throws nothing.
    engine->stepSeconds(0.1);
    engine->click({10, 10});
    engine->step();
    EXPECT_FALSE(diceGame(*engine).diceRolledFlag);

    ASSERT_TRUE(throwDice(*engine));
    EXPECT_EQ(audio.timesPlayed("reel_stop"), 1) << "the throw's sound";
    // The score is checked against the dice text and not against the dice themselves: "3  +  4"
    // must come with 7000.
    const int score = std::stoi(diceWords(*engine, "scoreText"));
    EXPECT_EQ(score, 1000 * pipsShown(diceWords(*engine, "diceText"))) << diceWords(*engine, "diceText");
    // Two dice show from 2 to 12 pips, at a thousand each.
    EXPECT_GE(score, 2000);
    EXPECT_LE(score, 12000);
    EXPECT_EQ(dice::Dice::Value(""), score);
    EXPECT_TRUE(engine->world().find("endText")->isActive());
    EXPECT_FALSE(engine->world().find("startText")->isActive());
    // The result is in the record before COLLECT is pressed; a run killed at this point is paid
    // from it at the next start.
    EXPECT_EQ(handoff::MemoryScore().getCoins(), static_cast<float>(score))
        << "kept from the moment it shows";
    engine->stepSeconds(1);
    EXPECT_EQ(audio.timesPlayed("bonus_end"), 1) << "the win sound, once";

    // One throw per visit: a second tap changes nothing.
    engine->click(kDiceTable);
    engine->stepSeconds(1);
    EXPECT_EQ(dice::Dice::Count(""), 2);
    EXPECT_EQ(std::stoi(diceWords(*engine, "scoreText")), score);

    ASSERT_TRUE(collectDice(*engine));
    EXPECT_EQ(player(*engine).coins, arrival + static_cast<float>(score));
    EXPECT_FALSE(player(*engine).isMemoryScene);
    EXPECT_FALSE(player(*engine).inBonusGame);
    EXPECT_EQ(engine->store().getInt("PendingVisit"), 0) << "nothing is owed any more";
}

TEST(DiceGame, BackLeavesAtOnceBeforeTheThrowWithNothingAndWaitsWhileTheDiceRoll) {
    // Presses the back key and gives the machine's scene up to three frames to appear. The answer
    // serves both ways: true where leaving is expected, false where the dice must hold the player.
    auto back = [](platform::Engine& engine) {
        engine.pressKey(platform::Key::Escape);
        for (int i = 0; i < 3 && engine.world().sceneName() != dudur::kSceneName; ++i) engine.step();
        return engine.world().sceneName() == dudur::kSceneName;
    };
    {
        SCOPED_TRACE("before the throw");
        TempDir dir;
        auto engine = intoDiceGame(dir.path());
        ASSERT_NE(engine, nullptr);
        const float arrival = player(*engine).coins;
        ASSERT_TRUE(back(*engine));
        // The helper stops as soon as the scene's name changes; one more frame lets the machine
        // settle the visit before the coins are read.
        engine->step();
        EXPECT_EQ(player(*engine).coins, arrival);
        EXPECT_EQ(engine->store().getInt("PendingVisit"), 0);
    }
    {
        SCOPED_TRACE("while the dice roll");
        TempDir dir;
        auto engine = intoDiceGame(dir.path());
        ASSERT_NE(engine, nullptr);
        const float arrival = player(*engine).coins;
        engine->stepSeconds(0.1);
        // The tap is made by hand because throwDice returns only once the dice rest, and here they
        // must still be rolling.
        engine->click(kDiceTable);
        engine->step();
        ASSERT_TRUE(dice::Dice::rolling);
        EXPECT_FALSE(back(*engine)) << "the dice are still in the air";
        // Waits at most 15 seconds of 60 frames, so dice that never rest fail the test instead of
        // hanging it. The extra step afterwards lets the score text be written.
        for (int i = 0; i < 60 * 15 && dice::Dice::rolling; ++i) engine->step();
        engine->step();
        const int score = std::stoi(diceWords(*engine, "scoreText"));
        // With the dice at rest the back key pays the score just as COLLECT does.
        ASSERT_TRUE(back(*engine));
        engine->step();
        EXPECT_EQ(player(*engine).coins, arrival + static_cast<float>(score));
    }
}

TEST(DiceGame, AKilledThrowIsCreditedAsItRestedOrPlayedAgainIfItHadNot) {
    {
        SCOPED_TRACE("killed while the dice roll");
        TempDir dir;
        // The report's score is left at -1, as only the balance is needed. Half a second after the
        // tap the dice are still in the air, so no result has been kept when the run is killed.
        const Shown shown = killedAfter(dir.path(), [](platform::Engine& engine, Shown&) {
            engine.stepSeconds(0.1);
            engine.click(kDiceTable);
            engine.stepSeconds(0.5);
        });
        ASSERT_GE(shown.balance, 0);
        // Set up before the game starts, because the message is logged during the start.
        platform::log::Capture log;
        auto engine = startGame(dir.path());
        EXPECT_EQ(player(*engine).coins, shown.balance)
            << "nothing is credited for a throw that had not rested";
        EXPECT_TRUE(
            log.contains("the last run ended during the dice game, before its result; it starts again"))
            << log.text();
        // No offer is accepted here: the pending visit alone must open the dice scene again.
        EXPECT_TRUE(untilDiceScene(*engine)) << "the dice game is offered again";
    }
    {
        SCOPED_TRACE("killed with the dice at rest, before collect");
        TempDir dir;
        const Shown shown = killedAfter(dir.path(), [](platform::Engine& engine, Shown& s) {
            // The score is filled in only when the throw came to rest; otherwise it stays at -1
            // and fails the check for 2000, the lowest possible throw.
            if (throwDice(engine)) s.score = std::stoi(diceWords(engine, "scoreText"));
        });
        ASSERT_GE(shown.score, 2000);
        auto engine = startGame(dir.path());
        EXPECT_EQ(player(*engine).coins, shown.balance + static_cast<float>(shown.score));
        EXPECT_EQ(engine->store().getInt("PendingVisit"), 0);
        // The first engine is gone before the second opens the same directory, so the second start
        // works from what was saved. A second payment of a 7000 score would show as 14000 above
        // the old balance.
        engine.reset();
        auto again = startGame(dir.path());
        EXPECT_EQ(player(*again).coins, shown.balance + static_cast<float>(shown.score)) << "paid once";
    }
}
