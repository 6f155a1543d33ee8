// Whole headless runs as the command line makes them: pauses, scripts and their failures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "scenarios/scenario.h"

using namespace scenario;

namespace {

double secondsBetween(platform::TimePoint from, platform::TimePoint to) {
    return std::chrono::duration<double>(to - from).count();
}

// A scene with nothing in it: a run of it takes hardly any real time beyond what its script asks.
constexpr const char* kBareScene = "Bare";

struct ScriptedRun {
    std::unique_ptr<platform::Engine> engine;
    int exitCode = 0;
    double realSeconds = 0;  // of the run alone
};

// Writes the script into dir, builds an engine with the scenes registered, and times the call to
// run alone. Headless mode, data folder, seed and start time are set here, so what a caller puts
// in those options is overwritten; the frame limit, the screenshot and a script path pass through.
// Two runs on one dir share its data folder, and the second replaces the first one's script.
ScriptedRun runScript(const TempDir& dir, const std::string& script, platform::EngineOptions options = {},
                      const std::string& scene = dudur::kSceneName) {
    const auto scriptPath = dir.path() / "play.script";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the engine looks for it.
    std::ofstream(scriptPath) << script;
    options.headless = true;
    options.dataDir = (dir.path() / "data").string();
    options.seed = 7;
    options.now = platform::parseLocalTime("2026-12-23 12:00:00");
    // A script path set by the caller wins, and the file written above is then left unread.
    if (options.script.empty()) options.script = scriptPath.string();
    ScriptedRun run{std::make_unique<platform::Engine>(options)};
    scenes::registerAll(run.engine->world());
    run.engine->world().registerScene(kBareScene, [](platform::World&) {});
    // The steady clock is not moved by a change of the system's time, which could otherwise
    // falsify the lower bounds checked on realSeconds.
    const auto began = std::chrono::steady_clock::now();
    run.exitCode = run.engine->run(scene);
    run.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return run;
}

}  // namespace

TEST(HeadlessPause, NoFrameRunsWhilePausedYetTheWallClockMoves) {
    TempDir dir;
    auto engine = startGame(dir.path());
    auto& user = player(*engine);
    user.SetDoubleWinPayout();
    // Set after SetDoubleWinPayout, so that the test counts from a known 120 whatever that call
    // left in the timer.
    user.doubleWinPayoutTimer = 120;
    const std::uint64_t frames = engine->world().frameCount();
    const float freeBonusClock = user.intervalTimer;
    const auto wall = engine->services().wallClock->now();

    engine->setPaused(true);
    engine->stepSeconds(600);
    EXPECT_EQ(engine->world().frameCount(), frames);
    EXPECT_EQ(user.doubleWinPayoutTimer, 120) << "a boost timer counts only while the game runs";
    EXPECT_EQ(user.intervalTimer, freeBonusClock);
    EXPECT_NEAR(secondsBetween(wall, engine->services().wallClock->now()), 600, 0.1);

    engine->setPaused(false);
    engine->step();
    EXPECT_EQ(engine->world().frameCount(), frames + 1);
    // One frame takes 1/60 s, so the timer should stand near 119.9833. The tolerance is far
    // smaller than a frame, so a frame too few or too many fails.
    EXPECT_NEAR(user.doubleWinPayoutTimer, 120 - 1.0f / 60, 1e-4);
}

// Short waits: what counts is that they take at least their time for real.
TEST(HeadlessPause, AScriptRunsOnThroughAPauseWhoseWaitsTakeTheirTimeForRealAndAnUnresumedPauseEndsTheRun) {
    TempDir dir;
    // The 3 frames before the pause and the 2 after it make the 5 counted below. The 6 asked for
    // during the pause turn into 6/60 = 0.1 s of waiting.
    auto resumed = runScript(dir, "frames 3\npause\nwait 0.3\nframes 6\nclock +1\nresume\nframes 2\nquit\n",
                             {}, kBareScene);
    EXPECT_GE(resumed.realSeconds, 0.3 + 6.0 / 60) << "the pause's wait and frames take their time for real";
    EXPECT_EQ(resumed.exitCode, 0);
    EXPECT_EQ(resumed.engine->world().frameCount(), 5u) << "the pause's wait and frames pass without frames";
    const auto start = *platform::parseLocalTime("2026-12-23 12:00:00");
    // The sum is 0.3 s waited, 0.1 s of paused frames, 3600 s for the one-hour clock jump and 5/60
    // s for the frames that ran, about 3600.483 s.
    EXPECT_NEAR(secondsBetween(start, resumed.engine->services().wallClock->now()),
                0.3 + 6.0 / 60 + 3600 + 5.0 / 60, 0.01);

    // Created between the two runs, so that the text searched below comes from the second run
    // only.
    platform::log::Capture capture;
    platform::EngineOptions limited;
    // The count stops at 2 when the script pauses, so it is the unresumed pause that ends the run
    // and not this limit.
    limited.frames = 50;
    auto unresumed = runScript(dir, "frames 2\npause\nwait 0.1\n", limited);
    EXPECT_EQ(unresumed.exitCode, 0);
    EXPECT_EQ(unresumed.engine->world().frameCount(), 2u);
    EXPECT_TRUE(capture.contains("paused with nothing left in the script to resume it")) << capture.text();
}

// Exit code 2 is expected where the script itself is unusable, and 1 where a usable script meets a
// failure, such as a screenshot that cannot be written.
TEST(HeadlessRun, ScriptsThatCannotRunAndUnsavedScreenshotsFailTheRun) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "a-folder");
    // A path below a regular file cannot be created by any user, so the save fails whatever rights
    // the tests run with.
    std::ofstream(dir.path() / "a-file") << "not a folder";
    const std::string underAFile = (dir.path() / "a-file" / "shot.png").string();
    struct Case {
        const char* what;
        std::string script;
        // When empty, options.script stays empty too and runScript plays the file it wrote itself.
        std::string scriptPath;  // instead of the script's own file
        std::string screenshot;
        int exitCode;
        const char* logged;
    };
    const Case cases[] = {
        {"an empty script", "", "", "", 2, "play.script: no commands"},
        {"a script of comments", "# nothing\n\n", "", "", 2, "play.script: no commands"},
        {"a folder as the script", "", (dir.path() / "a-folder").string(), "", 2, "not a regular file"},
        {"a bad command", "jump 3\n", "", "", 2, "play.script:1: unknown command"},
        {"a screenshot under a file", "frames 1\n", "", underAFile, 1, "was not saved"},
        {"a script's screenshot under a file", "screenshot " + underAFile + "\nframes 1\n", "", "", 1,
         "was not saved"},
        {"a screenshot onto a full device", "frames 1\n", "", "/dev/full", 1, "No space left on device"},
        {"a clock jump past what the clock holds",
         [] {
             // 87600 hours are 3650 days, so thirty jumps ask for about 300 years beyond 2026 and
             // the limit has to be met on the way.
             std::string jumps;
             for (int i = 0; i < 30; ++i) jumps += "clock +87600\n";
             return jumps;
         }(),
         "", "", 1, "would move the wall clock past the year"},
    };
    for (const Case& c : cases) {
        platform::log::Capture capture;
        platform::EngineOptions options;
        options.script = c.scriptPath;
        options.screenshot = c.screenshot;
        const auto run = runScript(dir, c.script, options);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
        EXPECT_TRUE(capture.contains(c.logged))
            << c.what << ": expected \"" << c.logged << "\" in " << capture.text();
        // A save that failed must not also leave a line that names the screenshot in this form.
        EXPECT_FALSE(capture.contains("screenshot: " + c.screenshot + "\n")) << c.what;
    }
}

// The log holds what happened: a machine left alone writes nothing, frame after frame.
TEST(HeadlessRun, AMinuteAtTheIdleMachineWritesNoLogLine) {
    TempDir dir;
    auto engine = startGame(dir.path());
    // These two seconds pass before the capture begins, so lines logged while the game starts up
    // do not count against the idle minute.
    engine->stepSeconds(2);
    platform::log::Capture capture;
    engine->stepSeconds(60);
    EXPECT_EQ(capture.text(), "");
}
