// The free spin every 30 minutes of the wall clock: counted from the first visit across restarts
// and kills, a grant that the clock moved far forwards makes only once, a clock set back, and a
// damaged stamp.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "handoff/handoff.h"
#include "platform/core/log.h"
#include "profile/prefs_codec.h"
#include "wheel_support.h"

namespace {

using namespace wheeltest;

// gtest builds a new fixture for each test, so a stamp saved by one test can't reach another.
// Within a test, opening an engine again on the same folder stands for a restart of the game.
class FreeSpinTimer : public ::testing::Test {
protected:
    void SetUp() override { platform::log::setEcho(false); }
    std::string timerText(platform::Engine& engine) {
        return platform::textOf(engine.world().find("TimerText"));
    }
    // Both halves are needed: a screen where the free and the paid button show together doesn't
    // count as an offer.
    bool freeOffered(platform::Engine& engine) {
        return interactable(engine, "SpinFree") && !shown(engine, "SpinPaid");
    }
    TempDir dir;
};

TEST_F(FreeSpinTimer, TheFirstFreeSpinComesThirtyMinutesAfterTheFirstVisitAcrossARestart) {
    {
        auto engine = openWheel(dir.str());
        EXPECT_EQ(timerText(*engine), "Next Free Spin: 0:30:00");
        EXPECT_FALSE(shown(*engine, "SpinFree"));
        EXPECT_TRUE(interactable(*engine, "SpinPaid"));
        engine->shutdown();
    }
    // One minute left at 12:29:00 puts the first visit at 12:00:00, the time openWheel uses when
    // none is given.
    auto engine = openWheel(dir.str(), "2026-12-23 12:29:00");
    EXPECT_EQ(timerText(*engine), "Next Free Spin: 0:01:00");
    EXPECT_FALSE(freeOffered(*engine));
    // The two steps close in on the due moment: 59.5 seconds leave half a second of the last
    // minute, and 0.6 more make 60.1.
    engine->stepSeconds(59.5);
    EXPECT_FALSE(freeOffered(*engine));
    engine->stepSeconds(0.6);
    EXPECT_TRUE(freeOffered(*engine));
    EXPECT_FALSE(shown(*engine, "SpinTurnTimer"));
}

TEST_F(FreeSpinTimer, TheFirstVisitsStampSurvivesAKill) {
    const pid_t child = fork();
    if (child == 0) {
        platform::log::setEcho(false);
        auto engine = openWheel(dir.str());
        engine->stepSeconds(1);
        // SIGKILL runs no destructor and no shutdown, so only what the game had already stored by
        // itself is left for the parent to find.
        kill(getpid(), SIGKILL);
    }
    ASSERT_GT(child, 0);
    // The child must be gone before this process opens the same folder.
    waitpid(child, nullptr, 0);
    auto early = openWheel(dir.str(), "2026-12-23 12:20:00");
    EXPECT_FALSE(freeOffered(*early));
    early->shutdown();
    early.reset();
    // Had the visit at 12:20:00 written a new stamp, only 11 minutes would have passed by now and
    // nothing would be offered.
    auto engine = openWheel(dir.str(), "2026-12-23 12:31:00");
    engine->step();
    EXPECT_TRUE(freeOffered(*engine));
}

TEST_F(FreeSpinTimer, AClockFarForwardsGrantsOneFreeSpinAndTheNextIsThirtyMinutesAfterIt) {
    auto engine = openWheel(dir.str());
    engine->advanceWallClock(10);
    engine->step();
    engine->step();
    ASSERT_TRUE(freeOffered(*engine));
    const int coins = uiOf(*engine).Coins();
    press(*engine, "SpinFree");
    EXPECT_TRUE(wheelOf(*engine).spinning);
    EXPECT_FALSE(shown(*engine, "SpinFree"));
    ASSERT_TRUE(spinToRest(*engine));
    engine->step();
    EXPECT_FALSE(freeOffered(*engine));
    EXPECT_TRUE(shown(*engine, "SpinPaid"));
    EXPECT_GE(uiOf(*engine).Coins(), coins);  // nothing was charged
    // The first 19 characters end at the tens digit of the minutes, so any wait from 20 to 29
    // minutes passes, however long the wheel took to come to rest.
    EXPECT_EQ(timerText(*engine).substr(0, 19), "Next Free Spin: 0:2");
}

TEST_F(FreeSpinTimer, AStampInTheFutureWaitsNoLongerThanThirtyMinutesFromNow) {
    auto engine = openGameAt(dir.str());
    std::string text;
    const auto later = *platform::parseLocalTime("2026-12-23 17:00:00");
    // The stamp has to be stored before the scene loads. The text written is kept, to show below
    // that the wheel replaced it.
    profile::setTimePrefs(engine->store(), wheel::SpinTurnTimer::TIMER_KEY, later, text);
    const platform::log::Capture log;
    engine->world().loadScene(wheel::kSceneName);
    engine->step();
    EXPECT_EQ(timerText(*engine), "Next Free Spin: 0:30:00");
    EXPECT_TRUE(log.contains("the clock went back")) << log.text();
    EXPECT_NE(engine->store().getString(wheel::SpinTurnTimer::TIMER_KEY), text);
}

TEST_F(FreeSpinTimer, AnOldStampOrADamagedOneOffersTheFreeSpinInTheFirstFrame) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "old");
        // A folder for each round, so that the damaged round doesn't start from the old one's
        // data.
        TempDir own;
        auto engine = openGameAt(own.str());
        std::string text;
        if (damaged)
            engine->store().setString(wheel::SpinTurnTimer::TIMER_KEY, "yesterday-ish");
        else
            profile::setTimePrefs(engine->store(), wheel::SpinTurnTimer::TIMER_KEY,
                                  *platform::parseLocalTime("2026-12-23 11:29:00"), text);
        const platform::log::Capture log;
        engine->world().loadScene(wheel::kSceneName);
        engine->step();
        EXPECT_TRUE(freeOffered(*engine));
        // Checks both ways: the damaged stamp must be logged, and the merely old one must not be.
        EXPECT_EQ(log.contains("which is no date"), damaged) << log.text();
    }
}

// 29 * 60 + 5 is 1745 seconds; minutes and seconds keep two digits, hours one.
TEST(FreeSpinTimerLine, ShowsHoursMinutesAndSeconds) {
    using std::chrono::seconds;
    EXPECT_EQ(wheel::SpinTurnTimer::timerLine(seconds(29 * 60 + 5)), "Next Free Spin: 0:29:05");
    EXPECT_EQ(wheel::SpinTurnTimer::timerLine(seconds(0)), "Next Free Spin: 0:00:00");
}

}  // namespace
