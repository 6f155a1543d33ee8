// The bonus games of their own scenes, the double-up game and the leaderboard, played through the
// machine's buttons against stand-in scenes: what leaves, what comes back, and the ads after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ads/ads_support.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "scenarios/visits.h"
#include "support/pictures.h"

using namespace scenario;

namespace {

// A game with stand-in scenes and recording ad SDKs, whose interstitials a test can count.
struct Visits : ::testing::Test {
    TempDir dir;
    StandIns standIns;
    adtest::GameRun run = open();

    // Called once for the run member and again by a test that restarts the game. Both calls use
    // the same directory, so what the first run stored is there for the second.
    adtest::GameRun open() {
        adtest::GameRun game = adtest::openWith(dir.path(), "not an answer", "DE|0", true);
        registerStandIns(*game.engine, standIns);
        adtest::firstFrame(game);
        game.engine->stepSeconds(0.5);  // the ads start
        return game;
    }
    platform::Engine& engine() { return *run.engine; }
    profile::UserData& user() { return player(engine()); }
    dudur::VegasDudur& slot() { return machine(engine()); }
    // Counts over the whole current run, so a test compares totals and not the ads of one visit. A
    // run opened anew brings its own record of what was shown.
    int interstitials() const {
        return static_cast<int>(
            std::count(run.sdks->shown.begin(), run.sdks->shown.end(), "banner network interstitial"));
    }
    // Scene names in order of arrival since the arrivals were last cleared. An empty list means
    // that the machine was never left.
    std::vector<std::string> visited() const {
        std::vector<std::string> scenes;
        for (const auto& arrival : standIns.arrivals) scenes.push_back(arrival.scene);
        return scenes;
    }
};

void writeScores(const std::string& scene) {
    if (scene == handoff::scene::kHorseRace) handoff::BetScore::setCoins(5000);
    if (scene == handoff::scene::kWheel) handoff::WheelScore::setCoins(300);
    if (scene == handoff::scene::kDice) handoff::MemoryScore::setCoins(8000);
    // Reads the stake the machine handed over and writes back twice that: a stake of 40 returns as
    // 80.
    if (scene == handoff::scene::kDoubleUp) handoff::BetScore::setCoins(handoff::BetScore().getCoins() * 2);
    if (scene == "MemoryGame") handoff::MemoryScore::setCoins(700);
}

}  // namespace

// Each accepted trigger moves the rotation on by one before it picks the game, and after 5 comes
// 1. The expected numbers therefore run 5, 1, 2, 3.
TEST_F(Visits, AFreshInstallsFirstFourTriggersStartTheHorseRaceThePickBonusTheWheelAndTheMemoryGame) {
    standIns.write = writeScores;
    struct Trigger {
        int bonusGame;
        const char* scene;  // null for the pick bonus, which stays in the machine
        float credit;
    };
    // The credits are the amounts writeScores reports for these scenes, so the two must change
    // together.
    const Trigger triggers[] = {{5, handoff::scene::kHorseRace, 5000},
                                {1, nullptr, 0},
                                {2, handoff::scene::kWheel, 300},
                                {3, "MemoryGame", 700}};
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(std::to_string(trigger.bonusGame));
        // Without this, visited() would still list the scenes of earlier triggers and arrivals[0]
        // would be the wrong visit.
        standIns.arrivals.clear();
        ASSERT_TRUE(acceptBonusSpin(engine()));
        EXPECT_EQ(user().bonusGame, trigger.bonusGame);
        if (trigger.scene == nullptr) {
            EXPECT_EQ(slot().pickBoard.picks(), 3) << "the pick bonus gets the offer's picks";
            engine().stepSeconds(5);
            EXPECT_TRUE(visited().empty()) << "the pick bonus has no scene of its own";
            // The pick bonus is played elsewhere; a new start leaves it, and the rotation runs on.
            run.engine.reset();
            // The right side of an assignment runs first, so the reset above is what ends the old
            // engine before a second one opens on the same directory. The next trigger expects
            // game 2, which holds only if the rotation was stored across the restart.
            run = open();
            continue;
        }
        // Read after the bonus spin is accepted, so the comparison below sees only what the visit
        // credits.
        const float before = user().coins;
        ASSERT_TRUE(playUntilBack(engine()));
        EXPECT_EQ(visited(), std::vector<std::string>{trigger.scene});
        EXPECT_TRUE(standIns.arrivals[0].handedOver);
        EXPECT_EQ(user().coins, before + trigger.credit);
        EXPECT_FALSE(user().inBonusGame);
        EXPECT_EQ(engine().store().getInt("PendingVisit"), 0) << "nothing is owed any more";
    }
}

TEST_F(Visits, AWheelTriggerWhileTheReelsSpinIsSkippedAndTheNextStartsTheMemoryGame) {
    // From 1 the next trigger moves to 2, the wheel. That turn is used up although the wheel does
    // not start, so the trigger after it moves to 3, the memory game.
    user().bonusGame = 1;
    startSpin(engine());
    ASSERT_TRUE(slot().isSpinning());
    platform::log::Capture log;
    slot().BonusSpinWin();  // a trigger of three picks
    ASSERT_EQ(slot().bonusPicksPending(), 3);
    EXPECT_EQ(user().bonusGame, 2);
    EXPECT_FALSE(user().inBonusGame);
    EXPECT_TRUE(log.contains("the wheel does not start while the reels spin")) << log.text();
    // The trigger's picks are still there when the reels stop, which triggers again.
    ASSERT_TRUE(playUntilBack(engine(), 12));
    EXPECT_EQ(user().bonusGame, 3);
    EXPECT_EQ(visited(), std::vector<std::string>{"MemoryGame"});
}

TEST_F(Visits, ReturningFromTheDiceGameCreditsMemoryScoreAndClearsIsMemoryScene) {
    standIns.write = writeScores;
    user().bonusGame = 3;
    ASSERT_TRUE(acceptBonusSpin(engine()));
    ASSERT_TRUE(playUntilBack(engine()));
    ASSERT_EQ(visited(), std::vector<std::string>{handoff::scene::kDice});
    // The base is the balance the dice scene saw on arrival, so nothing that happened before the
    // visit can blur the credit.
    EXPECT_EQ(user().coins, standIns.arrivals[0].balance + 8000);
    EXPECT_FALSE(user().isMemoryScene);
    EXPECT_FALSE(user().inBonusGame);
    EXPECT_FALSE(user().inExternalBonusGame);
    EXPECT_TRUE(slot().winEffectsOn()) << "the coin shower runs while the balance counts";
    // The full amount is in coins at once, while fluxCoins is still climbing towards it.
    EXPECT_LT(user().fluxCoins, user().coins) << "counting up";
}

// Returns from the double-up game are counted in a stored counter that goes 1, 2, 0 and shows an
// ad as it wraps. Returns from bonus scenes show one each time.
TEST_F(Visits, ThreeReturnsFromTheDoubleUpGameGiveOneInterstitialAndEveryBonusReturnGivesOne) {
    standIns.write = writeScores;
    for (int visit = 1; visit <= 3; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_TRUE(spinUntilAWin(engine()));
        engine().click(leaderboardButton(engine()));
        ASSERT_TRUE(playUntilBack(engine()));
        EXPECT_EQ(interstitials(), visit == 3 ? 1 : 0);
        EXPECT_EQ(engine().store().getInt("InterstitialCounter"), visit % 3) << "written as it changes";
    }
    // Game 1 is left out because the pick bonus has no scene to return from. One ad is already
    // counted from the double-up visits, so after game 2 the total is 2, after game 3 it is 3, and
    // so on: the total equals the game's number.
    for (const int game : {2, 3, 4, 5}) {
        SCOPED_TRACE(game);
        // The trigger adds one before choosing, so the rotation is set one short of the wanted
        // game.
        user().bonusGame = game - 1;
        ASSERT_TRUE(acceptBonusSpin(engine()));
        ASSERT_TRUE(playUntilBack(engine()));
        EXPECT_EQ(interstitials(), game);
    }
}

TEST_F(Visits, TheLeaderboardButtonTakesAWinToTheDoubleUpGameUntilTheNextSpinThenOpensTheLeaderboard) {
    standIns.write = writeScores;
    ASSERT_TRUE(spinUntilAWin(engine()));
    // Both are read before the click, because the button takes the win off the balance as the
    // stake. With a balance of 1000 and a win of 40, the scene sees 960 and a BetScore of 40,
    // writes 80, and the machine ends at 1040.
    const float win = slot().totalWin();
    const float balance = user().coins;
    engine().click(leaderboardButton(engine()));
    ASSERT_TRUE(playUntilBack(engine()));
    ASSERT_EQ(visited(), std::vector<std::string>{handoff::scene::kDoubleUp});
    EXPECT_EQ(standIns.arrivals[0].balance, balance - win) << "the win is the stake";
    EXPECT_EQ(standIns.arrivals[0].betScore, win);
    EXPECT_EQ(user().coins, balance + win) << "the doubled stake is credited";
    EXPECT_FALSE(user().winDoubleBet);

    engine().click(leaderboardButton(engine()));
    ASSERT_TRUE(playUntilBack(engine()));
    EXPECT_EQ(visited().back(), handoff::scene::kLeaderboard) << "a win goes to the double-up game once";
    EXPECT_EQ(user().coins, balance + win) << "the leaderboard credits nothing";

    ASSERT_TRUE(spinUntilAWin(engine()));
    const float kept = user().coins;
    // At least one spin is needed to end the earlier win, and a spin that wins would offer a
    // double-up of its own. The loop goes on until a spin wins nothing.
    do {
        ASSERT_TRUE(spinOnce(engine()));
    } while (slot().totalWin() > 0);
    const float afterSpins = user().coins;
    ASSERT_LT(afterSpins, kept);
    engine().click(leaderboardButton(engine()));
    ASSERT_TRUE(playUntilBack(engine()));
    EXPECT_EQ(visited().back(), handoff::scene::kLeaderboard) << "the spin after a win ends its double-up";
    EXPECT_EQ(user().coins, afterSpins);
    EXPECT_EQ(handoff::Score().getCoins(), static_cast<int>(afterSpins))
        << "the leaderboard gets the balance";
}

// Any visit at all would show in visited(), whether the button had chosen the double-up game or
// the leaderboard.
TEST_F(Visits, TheLeaderboardButtonWaitsWhileTheReelsSpinOrABonusRuns) {
    ASSERT_TRUE(spinUntilAWin(engine()));
    startSpin(engine());
    engine().click(leaderboardButton(engine()));
    engine().step();
    user().inBonusGame = true;
    engine().click(leaderboardButton(engine()));
    engine().step();
    EXPECT_TRUE(visited().empty());
}

// [SECTION] what a damaged or hostile scene brings back

TEST(HostileScenes, AReturningAmountIsCreditedSafelyOrIgnoredWithOneLineAndNeverTakesTheBalanceBelowZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One row is one visit: the value a scene writes, the change expected on the balance, and the
    // log text to look for. NaN and infinity have two roles, as written values and, in credited,
    // as markers for the two ends of the balance's range.
    struct Case {
        const char* what;
        int gameBefore;  // the rotation before the trigger; 0 for the double-up game
        float written;
        float credited;  // NaN: the balance ends at 0; inf: at the most a balance holds
        const char* logged;
    };
    // Only the wheel may take coins, so -300 is charged there while -500 from the horse race is
    // ignored. A finite win that is too large is capped, but an infinite one is no amount and
    // credits nothing. The limit in the log text, 16777216, is 2 to the 24th, up to which a float
    // holds every whole number exactly.
    const Case cases[] = {
        {"a horse race that wins no number", 4, nan, 0, "BetScore from the horse race: nan is not an amount"},
        {"a horse race that takes coins", 4, -500, 0, "-500 is a debit where none is due"},
        {"a paid wheel turn", 1, -300, -300, nullptr},
        {"a wheel turn costing more than the balance", 1, -1e6f, nan, "is more than the balance"},
        {"a dice game that wins without end", 3, inf, 0, "inf is not an amount"},
        {"a memory game that wins beyond any balance", 2, 1e30f, inf, "would take the balance past 16777216"},
        {"a double-up game that ends in no number", 0, nan, 0, "nan is not an amount"},
        {"a double-up game that takes coins", 0, -5, 0, "-5 is a debit where none is due"},
    };
    // Each case gets its own directory and engine, so a balance driven to 0 or to the limit does
    // not carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        StandIns standIns;
        // Routes the same value to whichever record the visited scene reports through; the dice
        // and memory games share the last branch.
        standIns.write = [&c](const std::string& scene) {
            if (scene == handoff::scene::kWheel)
                handoff::WheelScore::setCoins(c.written);
            else if (scene == handoff::scene::kHorseRace || scene == handoff::scene::kDoubleUp)
                handoff::BetScore::setCoins(c.written);
            else
                handoff::MemoryScore::setCoins(c.written);
        };
        auto engine = openGame(dir.path());
        registerStandIns(*engine, standIns);
        engine->world().loadScene(dudur::kSceneName);
        engine->step();
        auto& user = player(*engine);
        float before = 0;
        platform::log::Capture log;
        if (c.gameBefore == 0) {
            ASSERT_TRUE(spinUntilAWin(*engine));
            before = user.coins;  // the stake comes back: the round is void
            engine->click(leaderboardButton(*engine));
        } else {
            user.bonusGame = c.gameBefore;
            ASSERT_TRUE(acceptBonusSpin(*engine));
            before = user.coins;
        }
        ASSERT_TRUE(playUntilBack(*engine));
        // NaN compares unequal even to itself, so the markers are tested with isnan and isinf. For
        // a real number the change is added: 1000 before a paid wheel turn of -300 gives 700.
        const float expected = std::isnan(c.credited)   ? 0
                               : std::isinf(c.credited) ? handoff::kMostCoins
                                                        : before + c.credited;
        EXPECT_EQ(user.coins, expected);
        // The stored balance must match the one in memory, or a restart would bring back a
        // different amount.
        EXPECT_EQ(engine->store().getFloat("Coins"), expected);
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        }
        EXPECT_EQ(engine->store().getInt("PendingVisit"), 0);
        EXPECT_TRUE(machine(*engine).machineIdle() && machine(*engine).inputOpen()) << "the machine plays on";
    }
}

TEST(HostileScenes, ARecordWrittenWithNoVisitUnderWayIsIgnoredWithOneLine) {
    TempDir dir;
    auto engine = startGame(dir.path());
    const float balance = player(*engine).coins;
    platform::log::Capture log;
    // The record is written by hand and the wheel flag cleared, so when the machine's scene loads
    // again it finds coins that no visit accounts for.
    handoff::WheelScore::setCoins(900);
    player(*engine).isWheelScene = false;
    engine->world().loadScene(dudur::kSceneName);
    engine->stepSeconds(0.5);
    EXPECT_EQ(player(*engine).coins, balance);
    EXPECT_TRUE(log.contains("WheelScore brought 900 coins, but no visit of its scene is under way"))
        << log.text();
}

TEST(HostileScenes, ARotationOutOfRangeStartsNothingWithOneLineAndTheNextTriggerComesBackIntoRange) {
    TempDir dir;
    auto engine = startGame(dir.path());
    auto& user = player(*engine);
    auto& slot = machine(*engine);
    // The trigger adds one first, so -2 becomes -1, the number in the log line. Starting from 5
    // below, the same step wraps to 1.
    user.bonusGame = -2;
    platform::log::Capture log;
    slot.CallBonus();
    EXPECT_TRUE(log.contains("bonus game -1 is none of the five; nothing starts")) << log.text();
    EXPECT_FALSE(user.inBonusGame);
    user.bonusGame = 5;
    slot.CallBonus();
    EXPECT_EQ(user.bonusGame, 1);
}

// [SECTION] scenes that this build does not have

TEST(MissingScenes, ABonusGameWithoutItsSceneEndsAfterItsBannerAndTheMachinePlaysOn) {
    TempDir dir;
    auto engine = startGame(dir.path());
    auto& user = player(*engine);
    engine->world().forgetScene(handoff::scene::kDice);
    user.bonusGame = 3;
    ASSERT_TRUE(acceptBonusSpin(*engine));
    ASSERT_EQ(user.bonusGame, 4);
    const float balance = user.coins;
    platform::log::Capture log;
    // At 3 s the banner still holds the bonus open. The refusal comes only by 4.5 s, when the game
    // would have opened, so the flags are checked on both sides of that moment.
    engine->stepSeconds(3);
    EXPECT_TRUE(user.inBonusGame);
    engine->stepSeconds(1.5);
    EXPECT_TRUE(log.contains("the dice game cannot open: this build has no scene \"demoDice\"")) << log.text();
    EXPECT_EQ(engine->world().sceneName(), dudur::kSceneName);
    EXPECT_FALSE(user.inBonusGame);
    EXPECT_FALSE(user.inExternalBonusGame);
    EXPECT_FALSE(user.isMemoryScene);
    // These panels must be showing again, since the machine stays on screen without a scene change
    // to restore them.
    for (const char* panel : {"CoinInfo", "ExpInfo", "LevelInfo"})
        EXPECT_TRUE(engine->world().find(panel)->isActive()) << panel;
    EXPECT_EQ(user.coins, balance);
    EXPECT_EQ(engine->store().getInt("PendingVisit"), 0) << "nothing is owed for a game that could not open";
    EXPECT_TRUE(spinOnce(*engine)) << "the machine plays on";
}

TEST(MissingScenes, WithoutTheDoubleUpSceneTheWinStaysAndWithNoWinTheButtonOpensTheLeaderboard) {
    TempDir dir;
    auto engine = startGame(dir.path());
    engine->world().forgetScene(handoff::scene::kDoubleUp);
    auto& user = player(*engine);
    ASSERT_TRUE(spinUntilAWin(*engine));
    const float balance = user.coins;
    platform::log::Capture log;
    engine->click(leaderboardButton(*engine));
    engine->step();
    EXPECT_TRUE(log.contains("no double-up scene \"Blackjack\"; the win stays on the balance")) << log.text();
    EXPECT_EQ(user.coins, balance);
    EXPECT_FALSE(user.isDoubleWinScene);
    EXPECT_EQ(engine->store().getInt("PendingVisit"), 0);

    // Clearing the flag by hand puts the button in its state for no win, so the second click takes
    // the leaderboard path with the balance unchanged.
    user.winDoubleBet = false;
    engine->click(leaderboardButton(*engine));
    engine->step();
    EXPECT_EQ(engine->world().sceneName(), handoff::scene::kLeaderboard);
    EXPECT_EQ(handoff::Score().getCoins(), static_cast<int>(balance)) << "the balance goes with it";
}

// [SECTION] the banner

// The word over the reels is the banner's purple plate with its gold letters; before it and after it
// the reels' cream shows there.
TEST(BonusWord, TheWordSpringsUpOverTheReelsGlowsAndShrinksAwayBeforeTheGameOpens) {
    TempDir dir;
    auto engine = startGame(dir.path());
    RecordingAudio audio(*engine);
    ASSERT_TRUE(acceptBonusSpin(*engine));
    // Taken once, so all the pictures are sampled at the same place, including the last, when the
    // word is gone.
    const glm::vec2 centre = onScreen(*engine, "BonusText");
    struct Moment {
        double at;
        bool wordShown;
        int startSounds;  // the bonus start sounds after the word's 3.1 s
    };
    double now = 0;
    for (const Moment moment :
         {Moment{0.5, true, 0}, {1.0, true, 0}, {2.0, true, 0}, {2.55, true, 0}, {3.95, false, 1}}) {
        // The moments are counted from the accepted spin, so only the difference is stepped: from
        // 1.0 to 2.0 is one second, from 2.0 to 2.55 is 0.55.
        engine->stepSeconds(moment.at - now);
        now = moment.at;
        const std::string shot =
            shotPath(dir, "bonus_word_" + std::to_string(static_cast<int>(now * 100)) + ".png");
        ASSERT_TRUE(engine->screenshot(shot));
        // The plate inside the O, and the left stroke of the N.
        const Rgb plate = meanAt(engine->display(), shot, centre.x - 80, centre.y - 8, 10, 16);
        // The patch is narrow so that it stays inside one stroke of the letter; a wider one would
        // mix the plate's purple into the mean.
        const Rgb letters = meanAt(engine->display(), shot, centre.x - 24, centre.y - 15, 8, 30);
        SCOPED_TRACE(now);
        EXPECT_EQ(purple(plate), moment.wordShown) << plate.r << " " << plate.g << " " << plate.b;
        // Lit, the letters are nearly cream, but far warmer than the reels' cream.
        const bool goldLetters = letters.r > 180 && letters.g > 120 && letters.r - letters.b > 70;
        EXPECT_EQ(goldLetters, moment.wordShown) << letters.r << " " << letters.g << " " << letters.b;
        // Checked at every moment, so a word sound that started again later would be caught as
        // well.
        EXPECT_EQ(audio.timesPlayed("bonus_word"), 1);
        EXPECT_EQ(audio.timesPlayed("bonus_start"), moment.startSounds);
    }
}
