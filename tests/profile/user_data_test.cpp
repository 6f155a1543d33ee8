/*
 * Runs the game on a temporary directory and checks the player's coins, levels, boosts, free
 * bonus, reminder and saved state. A test calls the profile or sets its fields, steps the engine
 * by frames or seconds, then reads the fields, the store or the text on screen. Boosts run on
 * stepped time, while the free bonus follows the wall clock, which a test moves separately. Tests
 * about restarts build one engine after another over the same directory, so that what was saved
 * carries over.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/audio/sound_player.h"
#include "platform/store/store.h"
#include "scenarios/scenario.h"

using namespace scenario;

namespace {

// The order of the members matters: the engine opens its data in dir, and user refers to an object
// inside the engine. They are destroyed in reverse, so the engine closes before dir goes.
struct Profile : ::testing::Test {
    TempDir dir;
    std::unique_ptr<platform::Engine> engine = startGame(dir.path());
    profile::UserData& user = player(*engine);
};

}  // namespace

TEST_F(Profile, CreditsCountUpFasterEveryFrameJumpsDoNotAndDebitsDropAtOnce) {
    // A new profile holds 500 coins, so coins and the store read 1500 at once, while fluxCoins,
    // the amount shown, still has to catch up.
    user.AddCoins(1000, true, 1);
    EXPECT_EQ(user.coins, 1500);
    EXPECT_EQ(engine->store().getFloat("Coins"), 1500);
    float shown = user.fluxCoins;
    const float dt = 1.0f / 60.0f;
    // The speed starts at 10 coins a second and gains 6 with each frame, so the first frame adds
    // 10 / 60, about 0.167, and the second 16 / 60.
    for (int expected : {10, 16, 22, 28}) {
        engine->step();
        EXPECT_NEAR(user.fluxCoins - shown, static_cast<float>(expected) * dt, 1e-3) << "counting speed " << expected;
        shown = user.fluxCoins;
    }
    EXPECT_TRUE(user.sound()->isPlaying() && user.sound()->loop) << "the count loop plays while counting";

    user.AddCoins(250, false, 1);
    EXPECT_EQ(user.fluxCoins, user.coins) << "a credit without counting shows at once";
    EXPECT_EQ(user.sound()->clip, user.audioInfo[1].clip) << "and rings the count-finished sound";

    user.AddCoins(-100, true, 1);
    EXPECT_GT(user.fluxCoins, user.coins);
    engine->step();
    EXPECT_EQ(user.fluxCoins, user.coins) << "a debit never counts";
    EXPECT_EQ(textOf(*engine, "CoinText"), "1650");
}

TEST_F(Profile, OneLevelAtATimeOnTheDoublingCurve) {
    // 2500 passes both the 1000 and the 2000 mark, but one call raises one level. The later call
    // with 0 adds nothing and only runs the check again, which gives level 3 and doubles the mark
    // to 4000.
    user.AddExperience(2500);
    EXPECT_EQ(user.level, 2);
    EXPECT_EQ(user.experienceToLevel, 2000);
    EXPECT_EQ(user.lastLevelExperience, 1000);
    user.AddExperience(0);
    EXPECT_EQ(user.level, 3);
    EXPECT_EQ(user.experienceToLevel, 4000);
    EXPECT_EQ(engine->store().getInt("Level"), 3);
    EXPECT_EQ(textOf(*engine, "ExpText"), "2500 / 4000");
    // Level 3 starts at 2000 and ends at 4000, so 500 of 2000 is a quarter of the full 148.5:
    // 37.125.
    EXPECT_NEAR(engine->world().find("ExpBar")->localScale.x, (2500.0f - 2000.0f) / 2000.0f * 148.5f, 1e-3);

    // Experience below the level's start, as a store edited by hand may hold: an empty bar, not a
    // bar drawn backwards over the coin panel.
    user.experience = 100;
    user.setExpBar();
    EXPECT_EQ(engine->world().find("ExpBar")->localScale.x, 0);
}

TEST_F(Profile, ATripleBoostSuspendsTheDoubleOneWhichResumesWithItsTimeLeft) {
    user.SetDoubleWinPayout();
    engine->stepSeconds(10);
    user.SetTripleWinPayout();
    user.doubleWinPayout = false;  // the machine suspends the double boost while the triple one runs
    // The triple boost lasts 60 seconds: 59.9 and a further 0.2 bracket its end. The double one
    // had 300 and ran for 10, so 290 are left.
    engine->stepSeconds(59.9);
    EXPECT_TRUE(user.tripleWinPayout);
    engine->stepSeconds(0.2);
    EXPECT_FALSE(user.tripleWinPayout);
    EXPECT_TRUE(user.doubleWinPayout);
    EXPECT_NEAR(user.doubleWinPayoutTimer, 290, 0.1);
}

// A double win with no time left, because it never ran or ran out, does not come back when a triple win ends.
TEST_F(Profile, ATripleBoostEndsWithoutADoubleOneThatHasNoTimeLeftAndNoTimerGoesBelowZero) {
    for (const bool doubleRanBefore : {false, true}) {
        SCOPED_TRACE(doubleRanBefore ? "the double win ran out before" : "no double win ever ran");
        if (doubleRanBefore) {
            user.SetDoubleWinPayout();
            engine->stepSeconds(300.1);
            ASSERT_FALSE(user.doubleWinPayout);
        }
        user.SetTripleWinPayout();
        // Jumps to just before the end, then goes frame by frame, so that the checks see the very
        // frame in which the triple win ends.
        engine->stepSeconds(59.9);
        while (user.tripleWinPayout) engine->step();
        EXPECT_FALSE(user.doubleWinPayout) << "not even for the frame the triple win ends in";
        EXPECT_EQ(user.tripleWinPayoutTimer, 0);
        EXPECT_EQ(user.doubleWinPayoutTimer, 0);
    }
}

TEST_F(Profile, TheFreeBonusIsNoticedAtMostAboutFiveSecondsAfterItIsDue) {
    // The argument is in hours and the period is 3 hours, so this leaves 20 seconds; 6 seconds
    // later the bonus is still not due.
    engine->advanceWallClock(3.0 - 20.0 / 3600.0);
    engine->stepSeconds(6);
    EXPECT_FALSE(user.freeBonusActive);
    engine->advanceWallClock(20.0 / 3600.0);
    engine->stepSeconds(5.1);
    EXPECT_TRUE(user.freeBonusActive);
}

TEST_F(Profile, TheReminderIsRecordedForFortyEightHoursUnderTheProductName) {
    std::ifstream in(dir.path() / "notifications.json");
    const auto all = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(all.is_array() && all.size() == 1) << all.dump();
    const auto& n = all[0];
    EXPECT_EQ(n["id"], 1);
    EXPECT_EQ(n["delayMillis"], 172800000);
    EXPECT_EQ(n["repeatMillis"], 172800000);
    EXPECT_EQ(n["title"], "Zorvella");
    EXPECT_EQ(n["text"], "Your bonus is ready, click here to collect");
    EXPECT_EQ(n["color"], 0xff4444);
    EXPECT_EQ(n["largeIcon"], "app_icon");
    EXPECT_EQ(n["smallIcon"], "notify_icon_small");
}

TEST(ProfileAcrossStarts, TheRatePromptComesOnTheThirdEighthAndThirteenthStart) {
    TempDir dir;
    std::vector<int> promptedAt;
    for (int start = 1; start <= 13; ++start) {
        auto engine = startGame(dir.path());
        if (player(*engine).review) promptedAt.push_back(start);
    }
    EXPECT_EQ(promptedAt, (std::vector<int>{3, 8, 13}));
}

TEST(ProfileAcrossStarts, BoostTimeSurvivesARestartAndAStoreWithoutJokersGetsOne) {
    TempDir dir;
    {
        auto engine = startGame(dir.path());
        auto& user = player(*engine);
        user.SetDoubleWinPayout();
        user.doubleWinPayoutTimer = 120;
        engine->setPaused(true);  // leaving the game saves
    }
    auto engine = startGame(dir.path());
    EXPECT_TRUE(player(*engine).doubleWinPayout);
    EXPECT_NEAR(player(*engine).doubleWinPayoutTimer, 120, 0.1) << "paused and closed time does not count";

    TempDir older;
    platform::openSqliteStore(older.path().string())->setFloat("Coins", 700);
    auto again = startGame(older.path());
    EXPECT_EQ(player(*again).coins, 700);
    EXPECT_EQ(player(*again).jokerBr, 1);
    EXPECT_EQ(again->store().getInt("JokerBr"), 1);
}

// The clock set back before the last collection: the period starts again from now, once, instead
// of waiting for the clock to come back to that day.
TEST_F(Profile, AFreeBonusCollectedInTheFutureOfTheClockRestartsItsPeriodNow) {
    const platform::TimePoint now = engine->services().wallClock->now();
    user.lastFreeBonusDate = now + std::chrono::hours(24 * 400);
    // Longer than the five seconds or so between checks, so at least one has seen the date 400
    // days ahead.
    engine->stepSeconds(5.5);
    EXPECT_FALSE(user.freeBonusActive);
    EXPECT_LE(user.lastFreeBonusDate, engine->services().wallClock->now());
    EXPECT_GE(user.lastFreeBonusDate, now);
    const platform::TimePoint restarted = user.lastFreeBonusDate;
    EXPECT_LT(std::chrono::abs(user.GetTimePrefs("LastFreeBonus") - restarted), std::chrono::microseconds(1))
        << "stored at once, to the store's 100 ns";
    engine->stepSeconds(30);
    EXPECT_EQ(user.lastFreeBonusDate, restarted) << "restarted once, not at every check";
    engine->advanceWallClock(3);
    engine->stepSeconds(5.5);
    EXPECT_TRUE(user.freeBonusActive);
}
