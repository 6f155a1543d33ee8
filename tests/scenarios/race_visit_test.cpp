// The horse race reached from the machine, headless: the bonus rotation opens it, a scripted
// player backs a horse with its buttons, and the machine credits what the board showed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ads/house_ads.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "race/game.h"
#include "race/horse.h"
#include "race/horse_race_scene.h"
#include "race/rules/race_data.h"
#include "scenarios/kill_child.h"
#include "scenarios/visits.h"

using namespace scenario;

namespace {

namespace fs = std::filesystem;

// The scene name alone does not say the race is playable, so this also waits for the Game
// component to have started. The node is tested before it is looked into, so a scene without a
// Game node gives false.
bool inRace(platform::Engine& engine) {
    return engine.world().sceneName() == race::kSceneName && engine.world().find("Game") != nullptr &&
           engine.world().find("Game")->get<race::Game>()->wasStarted();
}

// Dereferences the node and component unchecked, so call it after inRace has returned true.
race::Game& raceGame(platform::Engine& engine) { return *engine.world().find("Game")->get<race::Game>(); }

// Where a named object of the race appears, in reference-screen pixels.
glm::vec2 onRaceScreen(platform::Engine& engine, const std::string& name) {
    // The race is drawn through "Main Camera", so onScreen from scenario.h, which looks through
    // SlotCamera, cannot serve here. The position goes from world to output pixels, then to the
    // reference pixels that click takes.
    const auto* camera = engine.world().find("Main Camera")->get<platform::Camera>();
    return engine.display().toReference(
        camera->toScreen(engine.world().find(name)->position(), engine.display()));
}

// Counts 60 steps to the second, so the default 40 gives up after 2400 steps. The condition is
// tested before each step, and running out of time is not reported: callers must check the
// condition again themselves.
void stepUntil(platform::Engine& engine, const std::function<bool()>& done, double seconds = 40) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) engine.step();
}

// Accepts the bonus-spin offer of a fresh install, whose first bonus game is the race.
bool intoRace(platform::Engine& engine) {
    // Bonus game 5 is the race. Checking the number first makes a different bonus fail at once
    // instead of after 360 fruitless steps.
    if (!acceptBonusSpin(engine) || player(engine).bonusGame != 5) return false;
    stepUntil(
        engine, [&] { return inRace(engine); }, 6);
    return inRace(engine);
}

// No horse is backed until a colour button has been pressed, hence the null test before Place is
// read.
bool backedHorsePlaced(platform::Engine& engine) {
    const race::Game& game = raceGame(engine);
    return game.playerHorse != nullptr && game.playerHorse->Place != race::kUnplaced;
}

// The winnings the board shows: "10000 COINS ".
float shownWinnings(platform::Engine& engine) {
    // Splits at the first space: "10000 COINS " becomes "10000" and " COINS ", trailing space
    // included. Text without a space or with another suffix records a non-fatal failure and
    // returns -1, so the calling test runs on and its own comparisons fail too.
    const std::string words = platform::textOf(engine.world().find("Winnings"));
    float coins = -1;
    const auto space = words.find(' ');
    if (space == std::string::npos || words.substr(space) != " COINS " ||
        !platform::readNumber<float>(words.substr(0, space), 0, 1e7f, coins))
        ADD_FAILURE() << "the board shows \"" << words << "\"";
    return coins;
}

// Presses the board's collect button and plays until the machine has started again.
bool collect(platform::Engine& engine) {
    engine.click(onRaceScreen(engine, "buttoncollect"));
    stepUntil(
        engine,
        [&] {
            // The scene name must come first: machine() dereferences the SlotCamera node
            // unchecked, and the condition is also evaluated while the race is still loaded.
            return engine.world().sceneName() == handoff::DefData::mainScene && machine(engine).wasStarted();
        },
        2);
    return engine.world().sceneName() == handoff::DefData::mainScene;
}

// The machine's counting display is done when the balance stops moving.
void countUp(platform::Engine& engine) { engine.stepSeconds(8); }

TEST(RaceVisit, EachColourButtonBacksItsHorseAndTheMachineCreditsStakeTimesItsPlace) {
    // The order matters: entry i names the button to press and must match HorsesInfo[i].
    const char* colours[] = {"BLUE", "CYAN", "GREEN", "PINK", "RED", "YELLOW"};
    // Indexed by finishing place, not by colour. With the stake of 1000, first place shows 10000,
    // second 5000, third 2000, and fourth to sixth 1000.
    const int multiplier[] = {10, 5, 2, 1, 1, 1};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(colours[i]);
        TempDir dir;
        // Each colour gets its own data folder and its own seed, 100 to 105, so no balance or
        // pending visit carries over from the colour before.
        auto engine = startGame(dir.path(), 100 + static_cast<std::uint64_t>(i));
        ASSERT_TRUE(intoRace(*engine));
        const float balance = player(*engine).coins;
        EXPECT_EQ(handoff::BetScore().getCoins(), 0) << "the machine cleared the record";
        engine->click(onRaceScreen(*engine, std::string("Button ") + colours[i]));
        engine->step();
        race::Game& game = raceGame(*engine);
        ASSERT_TRUE(game.IsStarted);
        EXPECT_EQ(game.playerHorse, game.HorsesInfo[static_cast<std::size_t>(i)].HorseScripts);
        // Being placed is not enough to go on, because the collect button must be showing before
        // it can be pressed.
        stepUntil(*engine, [&] { return backedHorsePlaced(*engine) && game.collectShown(); });
        ASSERT_TRUE(game.collectShown());
        const int place = game.playerHorse->Place;
        // Read before collecting, while the board's scene is still loaded.
        const float shown = shownWinnings(*engine);
        EXPECT_EQ(shown, 1000.0f * static_cast<float>(multiplier[place - 1])) << "place " << place;
        ASSERT_TRUE(collect(*engine));
        countUp(*engine);
        EXPECT_EQ(player(*engine).coins, balance + shown);
        // The stored balance is compared as well as the one in memory, so a credit that was
        // displayed but not written fails here.
        EXPECT_EQ(engine->store().getFloat("Coins", 0), balance + shown);
        EXPECT_FALSE(player(*engine).inBonusGame);
        EXPECT_FALSE(player(*engine).isHorceRace);
        EXPECT_EQ(engine->store().getInt("PendingVisit"), 0);
    }
}

TEST(RaceVisit, APressHeldAcrossTheSceneChangeBacksNoHorseAndADoubleCollectPaysOnce) {
    TempDir dir;
    auto engine = startGame(dir.path(), 7);
    // intoRace is not used because the press has to begin on the machine, before the scene
    // changes.
    ASSERT_TRUE(acceptBonusSpin(*engine));
    // Held from the machine where the race's blue button will be, released once the race is up.
    engine->press({90, 692});
    stepUntil(
        *engine, [&] { return inRace(*engine); }, 6);
    ASSERT_TRUE(inRace(*engine));
    // The press stays down for half a second inside the race and the release gets another half
    // second, so a reaction to either would show in IsStarted.
    engine->stepSeconds(0.5);
    engine->release();
    engine->stepSeconds(0.5);
    EXPECT_FALSE(raceGame(*engine).IsStarted);

    const float balance = player(*engine).coins;
    engine->click(onRaceScreen(*engine, "Button BLUE"));
    engine->step();
    ASSERT_TRUE(raceGame(*engine).IsStarted);
    stepUntil(*engine, [&] { return backedHorsePlaced(*engine) && raceGame(*engine).collectShown(); });
    const float shown = shownWinnings(*engine);
    // No step runs between this click and the one inside collect, so both presses land on the same
    // board. A board showing 5000 must add 5000, not 10000.
    engine->click(onRaceScreen(*engine, "buttoncollect"));
    ASSERT_TRUE(collect(*engine)) << "two presses";
    countUp(*engine);
    EXPECT_EQ(player(*engine).coins, balance + shown);
}

// A copy of the game's assets whose race has only five horses.
class RaceWithAMissingHorse {
public:
    // Mirrors the assets with links, except that scenes is a real folder and the race's data file
    // a real file. Writing through a link would change the original assets. ZORVELLA_ASSETS must
    // already be set.
    RaceWithAMissingHorse() {
        const fs::path source = std::getenv("ZORVELLA_ASSETS");
        for (const auto& entry : fs::directory_iterator(source))
            if (entry.path().filename() != "scenes")
                fs::create_directory_symlink(entry.path(), dir_.path() / entry.path().filename());
        fs::create_directory(dir_.path() / "scenes");
        for (const auto& entry : fs::directory_iterator(source / "scenes"))
            if (entry.path().filename() != "HorseRaceGame.json")
                fs::create_symlink(entry.path(), dir_.path() / "scenes" / entry.path().filename());
        std::ifstream in(source / race::kDataFile);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string last = ",\n    {\"name\": \"Gold Rush\"";
        // Removes the entry from its leading comma through its closing brace, so the array stays
        // valid JSON. If the comma is at 100 and the brace at 160, 61 characters go. The layout
        // must match exactly; if it is not found, erase throws std::out_of_range.
        text.erase(text.find(last), text.find('}', text.find(last)) + 1 - text.find(last));
        std::ofstream(dir_.path() / race::kDataFile) << text;
        setenv("ZORVELLA_ASSETS", dir_.str().c_str(), 1);
        saved_ = source.string();
    }
    // The variable is restored before dir_ is destroyed, so it does not go on naming the temporary
    // folder.
    ~RaceWithAMissingHorse() { setenv("ZORVELLA_ASSETS", saved_.c_str(), 1); }
    RaceWithAMissingHorse(const RaceWithAMissingHorse&) = delete;
    RaceWithAMissingHorse& operator=(const RaceWithAMissingHorse&) = delete;

private:
    TempDir dir_;
    std::string saved_;
};

TEST(RaceVisit, ARaceWithAMissingHorseIsRefusedWithOneLineAndTheMachinePlaysOnCreditingNothing) {
    // Declared before the engine and therefore destroyed after it, which keeps the altered assets
    // in place for the engine's whole life.
    const RaceWithAMissingHorse assets;
    TempDir dir;
    auto engine = startGame(dir.path());
    ASSERT_TRUE(acceptBonusSpin(*engine));
    const float balance = player(*engine).coins;
    platform::log::Capture log;
    ASSERT_TRUE(playUntilBack(*engine));
    const std::string refusal =
        "HorseRaceGame: the race cannot be run: HorseRaceGame.json: horses: expected an array of 6 entries, "
        "got 5; "
        "back to the machine";
    EXPECT_TRUE(log.contains(refusal)) << log.text();
    const std::string text = log.text();
    // Equal first and last positions mean a single occurrence. The "HorseRaceGame.json:" inside
    // the message does not match, since the colon must directly follow the name.
    EXPECT_EQ(text.find("HorseRaceGame:"), text.rfind("HorseRaceGame:")) << "one line:\n" << text;
    countUp(*engine);
    EXPECT_EQ(player(*engine).coins, balance);
    EXPECT_FALSE(player(*engine).inBonusGame);
    EXPECT_EQ(engine->store().getInt("PendingVisit"), 0);
    // The interstitial that follows every return from a bonus game, closed once it lets the player.
    for (int i = 0; i < 60 * 10 && engine->houseAds().fullScreen() != platform::HouseAds::FullScreen::None;
         ++i) {
        // The rectangle is in output pixels, so its centre is converted before the click: x 10 and
        // w 20 give 20. It is read again for each attempt, up to 600 steps.
        const platform::PixelRect close = engine->houseAds().closeButton();
        engine->click(engine->display().toReference({close.x + close.w / 2.0f, close.y + close.h / 2.0f}));
        engine->step();
    }
    EXPECT_TRUE(spinOnce(*engine)) << "the machine plays on";
}

// A balance still at -1 tells the test that the run ended before reaching the race.
struct Shown {
    float balance = -1;
    float winnings = -1;
};

// Both cases restart twice on the killed run's folder. The first start must settle the interrupted
// visit, and the second must find nothing left to settle.
TEST(RaceVisit, AKillDuringTheRaceLosesNothingShownAndPaysNothingTwice) {
    struct Case {
        const char* what;
        bool afterResult;
    };
    for (const Case c :
         {Case{"while the horses run", false}, Case{"after the backed horse was placed", true}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto shown = reportThenKill<Shown>(dir.str(), 3, [&c](platform::Engine& engine) {
            Shown s;
            if (!intoRace(engine)) return s;
            s.balance = player(engine).coins;
            engine.click(onRaceScreen(engine, "Button GREEN"));
            engine.step();
            if (c.afterResult) {
                // Stops as soon as the horse is placed, without waiting for the collect button, so
                // the kill falls between the result and its collection.
                stepUntil(engine, [&] { return backedHorsePlaced(engine); });
                s.winnings = shownWinnings(engine);
            } else {
                engine.stepSeconds(4);
                s.winnings = 0;
            }
            return s;
        });
        ASSERT_TRUE(shown && shown->balance >= 0) << "the killed run did not get there";
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            auto engine = startGame(dir.path(), 4);
            engine->stepSeconds(6);
            if (!c.afterResult && start == 1) {
                // The race that was cut short is run again, from the machine's start.
                ASSERT_TRUE(inRace(*engine));
                EXPECT_EQ(player(*engine).coins, shown->balance);
                engine->click(onRaceScreen(*engine, "Button GREEN"));
                engine->step();
                stepUntil(*engine,
                          [&] { return backedHorsePlaced(*engine) && raceGame(*engine).collectShown(); });
                // The rerun has seed 4 where the killed run had 3, so its winnings are read from
                // its own board rather than assumed.
                const float again = shownWinnings(*engine);
                ASSERT_TRUE(collect(*engine));
                countUp(*engine);
                EXPECT_EQ(player(*engine).coins, shown->balance + again);
                continue;
            }
            EXPECT_EQ(engine->world().sceneName(), dudur::kSceneName);
            countUp(*engine);
            if (c.afterResult) {
                // Checked after both starts against the same sum: with 2000 shown, the balance is
                // up by 2000 each time, not by 4000 after the second.
                EXPECT_EQ(player(*engine).coins, shown->balance + shown->winnings);
            }
            EXPECT_EQ(engine->store().getInt("PendingVisit"), 0);
            EXPECT_FALSE(player(*engine).inBonusGame);
        }
    }
}

}  // namespace
