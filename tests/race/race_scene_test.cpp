// The race scene on its own, headless: backing a horse, the camera, the places as they come in,
// the results board, the end of the race and what the player can still press then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "handoff/handoff.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/render/components.h"
#include "platform/run/engine.h"
#include "race/game.h"
#include "race/horse.h"
#include "race/horse_race_scene.h"
#include "race/race_behaviours.h"
#include "scenes/scene_table.h"
#include "support/recording_gui.h"
#include "support/temp_dir.h"

namespace {

using race::Game;
using race::Horse;

// Gives each test a race scene in a headless engine. The member dir comes before engine because
// open() uses it while engine is being initialised.
struct RaceScene : ::testing::Test {
    TempDir dir;
    std::unique_ptr<platform::Engine> engine = open();

    std::unique_ptr<platform::Engine> open() {
        platform::EngineOptions options;
        options.headless = true;
        options.dataDir = dir.str();
        options.seed = 21;
        auto e = std::make_unique<platform::Engine>(options);
        scenes::registerAll(e->world());
        // The handoff values are static and outlive an engine, so each start resets them;
        // otherwise the winnings of one race would still be there in the next.
        handoff::BetScore::setCoins(0);
        handoff::BetScore::isBetGame = false;
        e->world().loadScene(race::kSceneName);
        e->step();
        return e;
    }
    // Looked up at each call, since open() may have replaced the engine and left older references
    // dangling.
    Game& game() { return *engine->world().find("Game")->get<Game>(); }
    platform::Node& camera() { return *engine->world().find("Main Camera"); }
    float finishX() { return engine->world().findTagged("FinishLine")->position().x; }
    // Finds the horse by name, because the board's own list is sorted as places come in. The index
    // must be 0 to 5 and the race scene loaded, as the result is dereferenced without a check.
    Horse& horse(std::size_t i) {
        Horse* found = nullptr;
        engine->world().forEachNode([&](platform::Node& n) {
            if (auto* h = n.get<Horse>(); h != nullptr && h->Name == nameOf(i)) found = h;
        });
        return *found;
    }
    // The horses in the order of the colour buttons, whatever order the board has sorted them into.
    std::string nameOf(std::size_t i) {
        static const char* names[] = {"Blue Comet", "Cyan Flash", "Green Ace",
                                      "Pink Lady",  "Red Baron",  "Gold Rush"};
        return names[i];
    }
    // Goes from the world position to the screen and from there to the reference frame in which
    // click() takes its coordinates.
    glm::vec2 onScreen(const std::string& name) {
        const auto* eye = camera().get<platform::Camera>();
        return engine->display().toReference(
            eye->toScreen(engine->world().find(name)->position(), engine->display()));
    }
    // The click takes effect in the next frame, so one is run here.
    void press(const std::string& name) {
        engine->click(onScreen(name));
        engine->step();
    }
    bool shown(const platform::NodeRef& node) { return node && node->activeInTree(); }
    // At 60 frames a second the default limit is 40 * 60 = 2400 frames. Running out of time is
    // silent, so callers check the condition or its results afterwards. The condition is asked
    // before each frame, and a caller may also use it to check things on the way.
    void runUntil(const std::function<bool()>& done, double seconds = 40) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) engine->step();
    }
    // Entries 0 to 5 are the places 1 to 6, and entry 6 holds the winnings.
    std::string line(std::size_t entry) { return platform::textOf(game().FinishText[entry]); }
};

TEST_F(RaceScene, EachColourButtonBacksItsHorseAndStartsTheRaceOnce) {
    const char* colours[] = {"BLUE", "CYAN", "GREEN", "PINK", "RED", "YELLOW"};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(colours[i]);
        engine = open();
        EXPECT_FALSE(game().IsStarted);
        EXPECT_EQ(game().PlayerCredits, 1000) << "the machine clears isBetGame: the default stake";
        // Taken before the press, which hides the buttons; the later click goes to the same spot.
        const glm::vec2 other = onScreen(std::string("Button ") + colours[(i + 1) % 6]);
        press(std::string("Button ") + colours[i]);
        ASSERT_TRUE(game().IsStarted);
        EXPECT_EQ(game().playerHorse, &horse(i));
        EXPECT_FALSE(shown(game().ButtonHorseOff));
        EXPECT_TRUE(shown(game().Horse));
        EXPECT_EQ(platform::textOf(engine->world().find("Backing Name")), nameOf(i));
        engine->click(other);
        engine->step();
        EXPECT_EQ(game().playerHorse, &horse(i)) << "a second press backs nothing";
    }
}

TEST_F(RaceScene, TheCameraWaitsForTheBackedHorseThenFollowsItUpToTheFinishLine) {
    const float startX = camera().position().x;
    press("Button PINK");
    Horse& pink = horse(3);
    bool followed = false;
    float furthest = startX;
    // The condition doubles as a check made before each frame: it compares the camera with its
    // start while the horse is behind it, and records the furthest point reached.
    runUntil([&] {
        const float x = camera().position().x;
        if (pink.node().position().x < startX) {
            EXPECT_EQ(x, startX) << "still, until the horse reaches it";
        }
        followed = followed || x > startX;
        furthest = std::max(furthest, x);
        return pink.Place != race::kUnplaced && pink.node().position().x > finishX() + 2;
    });
    EXPECT_TRUE(followed);
    EXPECT_LE(furthest, finishX());
    EXPECT_EQ(camera().position().x, finishX()) << "it ends on the finish line";
    EXPECT_EQ(camera().position().y, 0);
}

TEST_F(RaceScene, HorsesCrossingInOneFrameArePlacedByWhenEachReachedTheLineNotByTheBoardsOrder) {
    press("Button BLUE");
    const float radius = horse(0).collisionSphere.Radius;
    // Puts the whole field far behind the line, so that only the two horses moved next can cross
    // it.
    for (std::size_t i = 0; i < 6; ++i) horse(i).newPos.x = 0;
    // Both cross in the next frame; Cyan comes first on the board, but Red is nearer the line.
    horse(1).newPos.x = finishX() - radius - 0.001f;
    // At a speed of 3 a frame covers about 0.05, so Red needs about 1 % of the frame to reach the
    // line and Cyan about 2 %.
    horse(4).newPos.x = finishX() - radius - 0.0005f;
    horse(1).Velocity = horse(4).Velocity = 3;
    engine->step();
    EXPECT_EQ(horse(4).Place, 1);
    EXPECT_EQ(horse(1).Place, 2);
    EXPECT_EQ(line(0), "1st Red Baron");
    EXPECT_EQ(line(1), "2nd Cyan Flash");
    EXPECT_TRUE(shown(game().TextOn));
    EXPECT_TRUE(game().IsEnded);
    EXPECT_EQ(handoff::BetScore().getCoins(), 0) << "the backed horse is still running";
    EXPECT_FALSE(shown(game().resultsBoard)) << "the race stays in view until the backed horse is placed";
}

TEST_F(RaceScene, TheBoardListsThePlacesTheBackedHorseInLimeAndPaysItsPlaceOnce) {
    press("Button GREEN");
    Horse& green = horse(2);
    // Both conditions are needed: the collect button comes after the fifth place, while the backed
    // horse may be the sixth.
    runUntil([&] { return shown(game().buttoncollect) && green.Place != race::kUnplaced; });
    ASSERT_NE(green.Place, race::kUnplaced);
    const int multiplier[] = {10, 5, 2, 1, 1, 1};
    // The stake is 1000, so second place gives 1000 * 5 = 5000 and the last three places give the
    // stake back.
    const float wins = 1000.0f * static_cast<float>(multiplier[green.Place - 1]);
    EXPECT_EQ(game().PlayerWins, wins);
    EXPECT_EQ(handoff::BetScore().getCoins(), wins);
    EXPECT_EQ(line(6), platform::generalNumber(wins) + " COINS ");
    for (int place = 1; place <= 6; ++place) {
        std::string name;
        for (std::size_t i = 0; i < 6; ++i)
            if (horse(i).Place == place) name = horse(i).Name;
        if (name.empty()) continue;  // the last horse may still be running
        const std::string expected = race::resultLine(place, name);
        EXPECT_EQ(line(static_cast<std::size_t>(place - 1)),
                  place == green.Place ? "<color=lime>" + expected + "</color>" : expected);
    }
    EXPECT_TRUE(shown(game().youWinText));
    EXPECT_TRUE(shown(game().resultsBoard));
    EXPECT_FALSE(shown(game().TextOn));
    // Presses where the colour buttons were, and more frames, change nothing that was paid.
    engine->click({90, 692});
    engine->stepSeconds(5);
    EXPECT_EQ(handoff::BetScore().getCoins(), wins);
    EXPECT_EQ(game().PlayerWins, wins);
}

TEST_F(RaceScene, TheBannerAndCollectComeThreeSecondsAfterTheFifthPlaceWhileTheLastStillRuns) {
    press("Button YELLOW");
    horse(0).newPos.x = -60;  // Blue is sure to be last, and long after the others
    // The next place to be given is in tmp, so 6 means that five horses are placed.
    runUntil([&] { return game().tmp == 6; });
    ASSERT_EQ(game().tmp, 6);
    EXPECT_FALSE(shown(game().buttoncollect));
    // 2.9 seconds and then 0.2 more bracket the three-second wait.
    engine->stepSeconds(2.9);
    EXPECT_FALSE(shown(game().buttoncollect));
    EXPECT_TRUE(shown(game().TextOn));
    engine->stepSeconds(0.2);
    EXPECT_TRUE(shown(game().buttoncollect));
    EXPECT_TRUE(shown(game().youWinText));
    EXPECT_FALSE(shown(game().TextOn));
    EXPECT_EQ(horse(0).Place, race::kUnplaced);
}

TEST_F(RaceScene, TheBackKeyCollectsAfterTheRaceButNotWhileTheHorsesRun) {
    press("Button CYAN");
    engine->pressKey(platform::Key::Escape);
    engine->stepSeconds(0.2);
    EXPECT_EQ(engine->world().sceneName(), race::kSceneName) << "leaving now would hand over nothing";
    runUntil([&] { return shown(game().buttoncollect) && horse(1).Place != race::kUnplaced; });
    // Read before leaving, because the Game object belongs to the scene being left; the handoff's
    // coins stay.
    const float wins = game().PlayerWins;
    engine->pressKey(platform::Key::Escape);
    // One frame takes the key, and a second leaves room for the change of scene.
    engine->step();
    engine->step();
    EXPECT_EQ(engine->world().sceneName(), handoff::DefData::mainScene);
    EXPECT_EQ(handoff::BetScore().getCoins(), wins);
}

TEST_F(RaceScene, BackBeforeAHorseIsBackedAsksFirstAndLeavingWinsNothing) {
    for (const platform::Key key : {platform::Key::Escape, platform::Key::SystemBack}) {
        engine = open();
        engine->pressKey(key);
        engine->step();
        EXPECT_EQ(engine->world().sceneName(), race::kSceneName) << "it asks first";
        ASSERT_TRUE(shown(game().leaveQuestion));
        press("Button BLUE");
        EXPECT_FALSE(game().IsStarted) << "the question takes the presses under it";
        engine->pressKey(key);
        engine->step();
        EXPECT_FALSE(shown(game().leaveQuestion)) << "a second back stays";
    }
    // The last engine of the loop goes on from here with the question closed: first STAY, then a
    // new question and LEAVE.
    engine->pressKey(platform::Key::Escape);
    engine->step();
    press("Leave Race STAY");
    EXPECT_FALSE(shown(game().leaveQuestion));
    EXPECT_EQ(engine->world().sceneName(), race::kSceneName);
    engine->pressKey(platform::Key::Escape);
    engine->step();
    press("Leave Race LEAVE");
    engine->step();
    EXPECT_EQ(engine->world().sceneName(), handoff::DefData::mainScene);
    EXPECT_EQ(handoff::BetScore().getCoins(), 0);
}

TEST_F(RaceScene, UnderTheTrackTheBackedHorseShowsItsLivePlaceAndWhatThatPays) {
    auto standing = [&] {
        return platform::textOf(game().standing.placeCaption) + " " +
               platform::textOf(game().standing.place) + " / " +
               platform::textOf(game().standing.paysCaption) + " " + platform::textOf(game().standing.pays);
    };
    EXPECT_EQ(platform::textOf(engine->world().find("Prizes")),
              "1st 10000   2nd 5000   3rd 2000   others 1000");
    press("Button GREEN");
    EXPECT_EQ(platform::textOf(game().standing.name), "Green Ace");
    EXPECT_EQ(game().standing.name->get<platform::TextView>()->color, horse(2).MinimapColor);
    // Green behind four, ahead of one.
    const float xs[] = {9, 8, 5, 7, 6, 3};
    for (std::size_t i = 0; i < 6; ++i) horse(i).newPos.x = xs[i];
    engine->step();
    // Green at 5 has 9, 8, 7 and 6 ahead of it: fifth place, which pays the stake of 1000. One
    // frame moves the horses far less than the gaps of at least 1 between them.
    EXPECT_EQ(game().livePlace(), 5);
    EXPECT_EQ(standing(), "PLACE NOW 5th / WOULD PAY 1000 COINS");
    // Past the horse at 8 but behind the one at 9, so second.
    horse(2).newPos.x = 8.5f;
    engine->step();
    EXPECT_EQ(standing(), "PLACE NOW 2nd / WOULD PAY 5000 COINS");
    // A placed horse counts ahead wherever it stands; the backed horse keeps its own place.
    horse(5).Place = 1;
    // The place was given by hand, so the next one to give must be moved on too, or 1 would be
    // given twice.
    game().tmp = 2;
    engine->step();
    // Ahead are Blue at 9 and the placed horse, although that one stands near 3.
    EXPECT_EQ(standing(), "PLACE NOW 3rd / WOULD PAY 2000 COINS");
    runUntil([&] { return horse(2).Place != race::kUnplaced; });
    const int place = horse(2).Place;
    EXPECT_EQ(game().livePlace(), place);
    EXPECT_EQ(platform::textOf(game().standing.placeCaption), "FINAL PLACE");
    EXPECT_EQ(platform::textOf(game().standing.pays), platform::generalNumber(game().PlayerWins) + " COINS");
    EXPECT_FALSE(shown(game().Horse)) << "the results board covers it";
}

TEST_F(RaceScene, AHorseStopsAtTheEndOfTheTrackAndKeepsItsLastRunningRate) {
    press("Button RED");
    Horse& red = horse(4);
    const float end = engine->world().find("Track")->get<race::TrackManager>()->TrackWidth();
    // Even the lowest target speed of 1.75 covers about 0.03 in a frame, more than the 0.01 left.
    red.newPos.x = end - 0.01f;
    engine->step();
    EXPECT_FALSE(red.stepping());
    const float x = red.node().position().x;
    const float rate = red.node().get<platform::FrameAnimation>()->speed;
    EXPECT_GT(rate, 0);
    engine->stepSeconds(1);
    EXPECT_EQ(red.node().position().x, x);
    EXPECT_EQ(red.node().get<platform::FrameAnimation>()->speed, rate);
    EXPECT_EQ(red.TrackCompletionPercentage(), 1.0f);
}

TEST_F(RaceScene, TheBackgroundCoversTheViewWithItsLeftEdgeOnTheViewsLeftEdge) {
    const auto* view = engine->world().find("Background")->get<platform::SpriteView>();
    const platform::Bounds box = view->bounds();
    const auto* eye = camera().get<platform::Camera>();
    const float halfWidth = eye->halfHeight * eye->viewAspect(engine->display());
    EXPECT_NEAR(box.center.x - box.extents.x, camera().position().x - halfWidth, 1e-4f);
    EXPECT_GE(box.extents.y, eye->halfHeight - 1e-4f);
    // With the left edges aligned, a background at least as wide as the view also covers its right
    // edge.
    EXPECT_GE(box.extents.x, halfWidth - 1e-4f);
}

TEST_F(RaceScene, TheMinimapShowsEachHorseInItsColourBetweenTheStartAndTheFinishOnlyWhileTheRaceRuns) {
    RecordingGui gui(*engine);
    engine->step();
    EXPECT_TRUE(gui.styledBoxes.empty()) << "no minimap before the race";
    press("Button BLUE");
    engine->stepSeconds(5);
    // Keeps only the boxes of the frame that follows; five seconds of frames would hold each
    // marker many times.
    gui.clear();
    engine->step();
    ASSERT_FALSE(gui.styledBoxes.empty());
    EXPECT_FLOAT_EQ(gui.styledBoxes[0].rect.h, 60) << "the frame: 7.5 % of the 800 high reference frame";
    // The side of a marker: 34 shared by six lanes, about 5.67. With gaps of 4 and a top margin of
    // 4, the last marker ends at 4 + 5 * 9.67 + 5.67, about 58, inside the frame of 60.
    const float s = 34.0f / 6;
    std::vector<RecordingGui::Box> markers;
    for (const RecordingGui::Box& box : gui.styledBoxes)
        if (std::abs(box.rect.w - s) < 1e-3f && std::abs(box.rect.h - s) < 1e-3f) markers.push_back(box);
    ASSERT_EQ(markers.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const RecordingGui::Box& marker = markers[i];
        // Markers are expected in the order of HorsesInfo, so equal indices mean the same horse.
        const race::Horse& h = *game().HorsesInfo[i].HorseScripts;
        EXPECT_EQ(marker.style.fill, h.MinimapColor);
        // The marker travels 480 - 4.8 - 5.67 - 6, about 463.5, from x = 2.4; at half the course
        // it stands at about 234.2.
        EXPECT_NEAR(marker.rect.x, 2.4f + (480 - 4.8f - s - 6) * h.TrackCompletionPercentage(), 1e-3f);
        EXPECT_NEAR(marker.rect.y, 4 + static_cast<float>(i) * (s + 4), 1e-3f);
        EXPECT_GT(h.TrackCompletionPercentage(), 0) << h.Name << " has set off";
        // Its lane runs from the start to the finish in its colour.
        const auto lane =
            std::find_if(gui.styledBoxes.begin(), gui.styledBoxes.end(), [&](const RecordingGui::Box& b) {
                // Compares the colour without its alpha, and the limit on the height keeps the
                // marker itself from matching.
                return b.style.fill.r == h.MinimapColor.r && b.style.fill.g == h.MinimapColor.g &&
                       b.style.fill.b == h.MinimapColor.b && b.rect.h < s;
            });
        ASSERT_NE(lane, gui.styledBoxes.end()) << h.Name;
        // The lane joins the marker's centre at the start to its centre at the finish, hence the s
        // / 2.
        EXPECT_NEAR(lane->rect.x, 2.4f + s / 2, 1e-3f);
        EXPECT_NEAR(lane->rect.x + lane->rect.w, 2.4f + s / 2 + 480 - 4.8f - s - 6, 1e-3f);
    }
    const float bluesX = markers[0].rect.x;
    // The ring must reach beyond the marker on both sides; the upper bound of 20 leaves out the
    // frame, which is 60 high.
    EXPECT_EQ(std::count_if(gui.styledBoxes.begin(), gui.styledBoxes.end(),
                            [&](const RecordingGui::Box& b) {
                                return b.rect.w > s + 1 && b.rect.x < bluesX &&
                                       b.rect.x + b.rect.w > bluesX + s && b.rect.h > s + 1 && b.rect.h < 20;
                            }),
              1)
        << "a ring round the backed horse's marker alone";
    for (const char* end : {"START", "FINISH"})
        EXPECT_NE(std::find(gui.labels.begin(), gui.labels.end(), end), gui.labels.end()) << end;
}

TEST(FinishCaption, WithoutARaceControllerItSaysSoAndMakesNothing) {
    platform::Services services;
    platform::World world(services);
    // Must be in place before the frame runs, to catch what is logged in it.
    platform::log::Capture log;
    auto& caption = world.create("Finish Captions").add<race::FinishText>();
    int made = 0;
    // Takes the place of the caption factory and counts its calls, so that made shows whether a
    // caption was created.
    caption.prefabsFinisText = [&made](platform::World& w) -> platform::Node& {
        ++made;
        return w.create("Caption");
    };
    world.beginFrame(1.0f / 60);
    EXPECT_TRUE(log.contains("Prazna"));
    EXPECT_EQ(made, 0);
}

}  // namespace
