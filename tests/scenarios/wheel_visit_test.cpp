// The wheel of fortune from the slot machine: the bonus rotation opens "demo", the player spins
// with its buttons and collects, and the machine credits exactly what the scene showed; a refused
// configuration sends the player straight back with nothing credited; a kill in the wheel, while it
// turns or after its prize, keeps both the prize owed and the scene's counter.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "scenarios/scenario.h"
#include "scenarios/visits.h"
#include "wheel/rules/wheel_rules.h"
#include "wheel/spin_wheel.h"
#include "wheel/ui_manager.h"
#include "wheel/wheel_scene.h"

using namespace scenario;

namespace {

namespace fs = std::filesystem;

// Looks the wheel up afresh on each call. The reference is good only while the wheel scene is
// loaded, and the lookup needs that scene to be there.
wheel::SpinWheel& wheelOf(platform::Engine& engine) {
    return *engine.world().find(wheel::SpinWheel::kObjectName)->get<wheel::SpinWheel>();
}

// Follows the object's world position through the main camera to the screen, then into the
// reference coordinates that engine.click is given.
glm::vec2 onWheelScreen(platform::Engine& engine, const std::string& name) {
    const platform::Node* camera = engine.world().find("Main Camera");
    return engine.display().toReference(
        camera->get<platform::Camera>()->toScreen(engine.world().find(name)->position(), engine.display()));
}

// Asks the condition once more after the loop, so one met by the very last step still counts. The
// default of 12 seconds is 720 steps.
bool stepUntil(platform::Engine& engine, const std::function<bool()>& done, double seconds = 12) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) engine.step();
    return done();
}

// The next bonus of the rotation is the wheel; the player accepts the bonus-spin offer into it.
bool intoTheWheel(platform::Engine& engine) {
    // Set before the bonus spin is accepted, because the rotation's value decides which game the
    // offer leads to.
    player(engine).bonusGame = 1;
    if (!acceptBonusSpin(engine)) return false;
    return stepUntil(
        engine, [&] { return engine.world().sceneName() == wheel::kSceneName; }, 6);
}

// The scene's name alone is not enough: the machine must also have started, since the tests go on
// to read its credited balance.
bool backInTheMachine(platform::Engine& engine) {
    return stepUntil(engine, [&] {
        return engine.world().sceneName() == handoff::DefData::mainScene && machine(engine).wasStarted();
    });
}

// Spins with the paid button and plays until the wheel rests; gives the amount the result line shows.
int spinAndRead(platform::Engine& engine) {
    engine.click(onWheelScreen(engine, "SpinPaid"));
    engine.step();
    auto& spin = wheelOf(engine);
    EXPECT_TRUE(spin.spinning);
    // Holding the reference across these steps is fine because the wheel scene stays open until
    // Collect is pressed.
    stepUntil(engine, [&] { return !spin.spinning; });
    const std::string line = platform::textOf(engine.world().find("CollectText"));  // " 500 COINS"
    // stoi skips the leading space and stops at the word, so " 500 COINS" gives 500.
    return std::stoi(line);
}

// Takes one paid turn for each of six seeds and compares the amount on the result line with what
// reaches the balance after Collect.
TEST(WheelVisit, TheMachineCreditsExactlyThePrizeTheWheelShowed) {
    platform::log::setEcho(false);
    bool sawCoins = false, sawNoCoins = false;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        TempDir dir;
        auto engine = startGame(dir.path(), seed);
        player(*engine).BlockAllAds = true;
        ASSERT_TRUE(intoTheWheel(*engine));
        const float balance = player(*engine).coins;
        // The statement after this one sets one of the two flags: the conditional yields the flag
        // itself, so a result of 500 marks sawCoins and a result of 0 marks sawNoCoins.
        const int shown = spinAndRead(*engine);
        (shown > 0 ? sawCoins : sawNoCoins) = true;
        engine->click(onWheelScreen(*engine, "Collect"));
        ASSERT_TRUE(backInTheMachine(*engine));
        engine->stepSeconds(4);  // the counting display
        EXPECT_EQ(player(*engine).coins, balance + static_cast<float>(shown));
        // The stored balance is checked beside the one in memory, so a credit that was shown but
        // not saved would fail here.
        EXPECT_EQ(engine->store().getFloat("Coins"), balance + static_cast<float>(shown));
    }
    EXPECT_TRUE(sawCoins && sawNoCoins)
        << "the seeds should show both a coin prize and a paid turn without one";
}

TEST(WheelVisit, AfterSeveralTurnsTheMachineCreditsWhatTheScreenSaidBesideCollect) {
    platform::log::setEcho(false);
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        TempDir dir;
        auto engine = startGame(dir.path(), seed);
        player(*engine).BlockAllAds = true;
        ASSERT_TRUE(intoTheWheel(*engine));
        const float balance = player(*engine).coins;
        int last = 0;
        // Each turn overwrites the result, so only the third is kept; the screen is expected to
        // offer that one and not the sum of the three.
        for (int turn = 0; turn < 3; ++turn) last = spinAndRead(*engine);
        // "YOUR BALANCE +500", "YOUR BALANCE -300" or "YOUR BALANCE UNCHANGED"; "THE WHEEL KEEPS ITS 4900"
        const std::string said = platform::textOf(engine->world().find("BalanceText")).substr(13);
        // The 13 characters cut off are "YOUR BALANCE " with its space. stoi accepts the sign that
        // remains, so "+500" gives 500 and "-300" gives -300.
        const int credit = said == "UNCHANGED" ? 0 : std::stoi(said);
        // "THE WHEEL KEEPS ITS " is 20 characters long, which leaves "4900" to be read.
        const int kept = std::stoi(platform::textOf(engine->world().find("KeptText")).substr(20));
        EXPECT_EQ(credit, last) << "the last change alone";
        engine->click(onWheelScreen(*engine, "Collect"));
        ASSERT_TRUE(backInTheMachine(*engine));
        engine->stepSeconds(4);
        EXPECT_EQ(player(*engine).coins, balance + static_cast<float>(credit));
        // The wheel's own counter is stored apart from the profile's coins and must match the
        // amount the screen said it keeps.
        EXPECT_EQ(engine->store().getInt(wheel::UIManager::COINS_COUNT), kept);
    }
}

TEST(WheelVisit, ARefusedConfigurationSendsThePlayerBackWithNothingCreditedAndOneLine) {
    platform::log::setEcho(false);
    // One directory holds the saved game, the other a set of assets put together for this test.
    TempDir dir, assets;
    // The game's own assets, but for a wheel of fifteen rewards.
    for (const auto& entry : fs::directory_iterator(ZORVELLA_SOURCE_ASSETS))
        if (entry.path().filename() != "wheel")
            fs::create_directory_symlink(entry.path(), assets.path() / entry.path().filename());
    fs::create_directories(assets.path() / "wheel");
    // The list of rewards is left empty, and rewarItem is the key the logged line has to name.
    std::ofstream(assets.path() / "wheel" / "FortuneWheelSetup.json")
        << R"({"rewarItem": [], "speed": 2, "freeTurn": true, "paidTurn": true})";
    auto engine = openGame(dir.path());
    const char* generated = std::getenv("ZORVELLA_GENERATED");
    // getenv gives null when the variable is unset, and a string must not be built from null,
    // hence the empty one.
    platform::Assets own(assets.str(), generated != nullptr ? generated : "");
    platform::Assets* const engines = engine->services().assets;
    // Swapped before the machine's scene is loaded, so everything from there on reads the altered
    // assets.
    engine->services().assets = &own;
    engine->world().loadScene(dudur::kSceneName);
    engine->step();
    player(*engine).BlockAllAds = true;
    const platform::log::Capture log;
    player(*engine).bonusGame = 1;
    ASSERT_TRUE(acceptBonusSpin(*engine));
    const float balance = player(*engine).coins;
    ASSERT_TRUE(playUntilBack(*engine, 8));
    engine->stepSeconds(2);
    EXPECT_EQ(player(*engine).coins, balance);
    EXPECT_FALSE(player(*engine).inBonusGame);
    const std::string& text = log.text();
    const std::string needle = "the wheel is not set up";
    ASSERT_NE(text.find(needle), std::string::npos) << text;
    // Searches again from one character past the first match; finding nothing shows that the line
    // was logged once.
    EXPECT_EQ(text.find(needle, text.find(needle) + 1), std::string::npos) << "one line";
    EXPECT_NE(text.find("FortuneWheelSetup.json: rewarItem"), std::string::npos) << text;
    // The local assets are declared after the engine and so are destroyed before it. Without this
    // the engine would end while holding a pointer to an object already gone.
    engine->services().assets = engines;  // the engine's own again before it ends
}

// What the killed run had shown, or had drawn and not yet shown.
struct Owed {
    // Stays at -1 when the wheel was not reached or no report arrived, which the test's ASSERT_GE
    // then catches.
    float balance = -1;
    // What the turn changes in the balance; it is below zero when a paid turn costs more than it
    // wins.
    int prize = 0;
    int counter = 0;
};

// Plays in a child process into the wheel and through play, which is killed then; gives what it owed.
Owed killedInTheWheel(const std::string& dataDir, std::uint64_t seed,
                      const std::function<void(platform::Engine&, Owed&)>& play) {
    // The pipe carries the struct as raw bytes from child to parent, which works because it holds
    // nothing but a float and two ints.
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // The engine is built after the fork, so the parent never has this data directory open
        // while the child plays.
        auto engine = startGame(dataDir, seed);
        player(*engine).BlockAllAds = true;
        Owed owed;
        if (intoTheWheel(*engine)) {
            owed.balance = player(*engine).coins;
            play(*engine, owed);
        }
        if (write(fds[1], &owed, sizeof owed) != static_cast<ssize_t>(sizeof owed)) _exit(1);
        // Waits here for the kill. Returning would run the engine's destructor, and an orderly end
        // could save what a sudden death does not.
        for (;;) pause();
    }
    // While the parent kept its own writing end open, a child that died without reporting would
    // leave the read below waiting for ever.
    close(fds[1]);
    Owed owed;
    const bool reported = read(fds[0], &owed, sizeof owed) == static_cast<ssize_t>(sizeof owed);
    close(fds[0]);
    kill(child, SIGKILL);
    // Waits until the child is really gone, so the next start does not share the store with it.
    waitpid(child, nullptr, 0);
    return reported ? owed : Owed{};
}

TEST(WheelVisit, AKillInTheWheelPaysWhatTheTurnWonOnceAndKeepsTheScenesCounter) {
    platform::log::setEcho(false);
    struct Case {
        const char* what;
        std::function<void(platform::Engine&, Owed&)> play;
    };
    const Case cases[] = {
        {"after the prize was shown",
         [](platform::Engine& engine, Owed& owed) {
             owed.prize = spinAndRead(engine);
             owed.counter = engine.world().find("UIManager")->get<wheel::UIManager>()->Coins();
         }},
        {"while the wheel turns",
         [](platform::Engine& engine, Owed& owed) {
             engine.click(onWheelScreen(engine, "SpinPaid"));
             // Two seconds in, the wheel is still turning, but its target slice is already chosen
             // and the prize can be worked out from it.
             engine.stepSeconds(2);
             const auto& spin = wheelOf(engine);
             owed.prize = wheel::turnCredit(*spin.setup, spin.targetSlice, true);
             // The counter is read before the prize has reached it. A prize of 500 is added to the
             // expectation; a result of -300 adds nothing.
             owed.counter =
                 engine.world().find("UIManager")->get<wheel::UIManager>()->Coins() + std::max(owed.prize, 0);
         }},
    };
    bool sawCoins = false;
    for (const Case& c : cases)
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
            TempDir dir;
            const Owed owed = killedInTheWheel(dir.path(), seed, c.play);
            ASSERT_GE(owed.balance, 0);
            sawCoins = sawCoins || owed.prize > 0;
            // The first start pays what is owed, and the second must leave balance and counter as
            // they were.
            for (int start = 0; start < 2; ++start) {
                auto engine = startGame(dir.path(), seed);
                engine->stepSeconds(4);
                EXPECT_EQ(player(*engine).coins, owed.balance + static_cast<float>(owed.prize))
                    << "start " << start;
                EXPECT_EQ(engine->store().getInt(wheel::UIManager::COINS_COUNT), owed.counter);
                // Ends this engine before the next start opens the same directory.
                engine->shutdown();
            }
        }
    EXPECT_TRUE(sawCoins) << "the seeds should win coins in a killed turn";
}

}  // namespace
