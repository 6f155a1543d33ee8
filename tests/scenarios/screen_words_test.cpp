// Every scene's words as a player finds them, at rest and in the states that bring up new words:
// none is smaller than 10 pixels of the 480 × 800 reference screen.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "handoff/handoff.h"
#include "platform/core/world.h"
#include "platform/render/components.h"
#include "scenarios/dice_visit.h"
#include "scenarios/scenario.h"
#include "support/recording_gui.h"

using namespace scenario;

namespace {

constexpr float kSmallest = 10;

// The pixels of a line of world text on the reference screen, through the orthographic camera
// whose view holds it; 0 when no camera shows it.
float referencePixels(platform::Engine& engine, const platform::Node& node, const platform::TextView& text) {
    float pixels = 0;
    engine.world().forEachNode([&](platform::Node& cameraNode) {
        const auto* camera = cameraNode.get<platform::Camera>();
        // This return leaves only the lambda, and the walk goes on to the next node.
        if (camera == nullptr || !camera->enabled || !camera->orthographic || !cameraNode.activeInTree())
            return;
        // The node's own position decides whether the view holds it: up to halfHeight above or
        // below the camera, and that times the aspect to either side.
        const glm::vec3 offset = node.position() - cameraNode.position();
        const float halfWidth = camera->halfHeight * camera->viewAspect(engine.display());
        if (std::abs(offset.x) > halfWidth || std::abs(offset.y) > camera->halfHeight) return;
        // Column 1 of the world matrix is the node's vertical axis, so its length is the height
        // scale with the parents' scales included.
        const float scale = glm::length(glm::vec3(node.localToWorld()[1]));
        // The view is 2 * halfHeight units tall and fills the 800 pixels of the reference screen.
        // At a halfHeight of 5 a unit is 80 pixels, so a characterSize of 0.1 at scale 1.5 gives
        // 12. If several cameras hold the node, the last one visited counts.
        pixels = text.characterSize * scale * 800.0f / (2 * camera->halfHeight);
    });
    return pixels;
}

// The words drawn smaller than the smallest, one a line: where they are, their size and text.
std::string smallWords(platform::Engine& engine) {
    // Made before the step because its lists are read after it. Each call to smallWords therefore
    // moves the game on by one frame.
    RecordingGui gui(engine);
    engine.step();
    std::ostringstream small;
    engine.world().forEachNode([&](platform::Node& node) {
        const auto* text = node.get<platform::TextView>();
        if (text == nullptr || !text->enabled || text->text.empty() || text->color.a <= 0 ||
            !node.activeInTree())
            return;
        const float pixels = referencePixels(engine, node, *text);
        // A size of 0 means that no camera shows the text, so it is passed over. Exactly 10 pixels
        // is still large enough.
        if (pixels > 0 && pixels < kSmallest)
            small << node.name << " " << pixels << " px: " << text->text << "\n";
    });
    // GUI words carry their size in reference pixels already and need no camera. Here a size of 0
    // is not excused: it is listed like any other small one.
    for (const auto* list : {&gui.drawnLabels, &gui.buttonCaptions})
        for (const RecordingGui::Label& label : *list)
            if (!label.text.empty() && label.referencePixels < kSmallest)
                small << "GUI " << label.referencePixels << " px: " << label.text << "\n";
    return small.str();
}

// Replaces the scene that startGame loaded, and gives the new one a second and a half to bring up
// its words before they are measured.
void openScene(platform::Engine& engine, const std::string& scene) {
    engine.world().loadScene(scene);
    engine.stepSeconds(1.5);
}

// Only the state in which reach leaves the game is measured by the loop at the end of the test.
// States passed on the way have to be checked inside reach.
struct View {
    const char* name;
    std::function<void(platform::Engine&)> reach;
};

}  // namespace

TEST(ScreenWords, NoSceneShowsWordsSmallerThanTenReferencePixels) {
    const auto click = [](platform::Engine& engine, glm::vec2 at, double seconds) {
        engine.click(at);
        engine.stepSeconds(seconds);
    };
    const View views[] = {
        {"the consent screen", [](platform::Engine& e) { openScene(e, "GDPR"); }},
        {"the lobby", [](platform::Engine& e) { openScene(e, "Lobby"); }},
        {"the machine", [](platform::Engine& e) { openScene(e, dudur::kSceneName); }},
        {"the machine's menu",
         [&](platform::Engine& e) {
             openScene(e, dudur::kSceneName);
             click(e, {436, 85}, 1);
         }},
        {"the pick bonus, picking and revealed",
         [](platform::Engine& e) {
             openScene(e, dudur::kSceneName);
             // Sets the bonus up by hand and starts it directly, so the view does not depend on
             // what the reels bring. The wait of 3.7 seconds is the one playPickBonus uses before
             // its first click.
             player(e).bonusGame = 5;
             machine(e).BonusSpinWin();
             e.stepSeconds(3.7);
             // A failed ASSERT in a lambda leaves the lambda alone, not the test, so the loop
             // still measures the view in whatever state it has reached.
             ASSERT_EQ(smallWords(e), "") << "picking";
             for (std::size_t chest : {0, 4, 8}) {
                 e.click(chestOnScreen(e, chest));
                 e.step();
             }
             e.stepSeconds(1.5);
         }},
        {"the wheel", [](platform::Engine& e) { openScene(e, "demo"); }},
        {"the memory game", [](platform::Engine& e) { openScene(e, "MemoryGame"); }},
        {"the dice at rest",
         [](platform::Engine& e) {
             openScene(e, handoff::scene::kDice);
             ASSERT_EQ(smallWords(e), "") << "before the throw";
             ASSERT_TRUE(throwDice(e));
         }},
        {"the race, its question, running and its results",
         [&](platform::Engine& e) {
             openScene(e, handoff::scene::kHorseRace);
             // The first Escape brings up the question and the second takes it away again, so that
             // the click below reaches the race. The step keeps the two presses in separate
             // frames.
             e.pressKey(platform::Key::Escape);
             e.step();
             ASSERT_EQ(smallWords(e), "") << "asking to leave";
             e.pressKey(platform::Key::Escape);
             click(e, {90, 697}, 5);
             ASSERT_EQ(smallWords(e), "") << "running";
             // The results are not checked here: these seconds only carry the race to its end, and
             // the loop then measures what is on the screen.
             e.stepSeconds(25);
         }},
        {"the double-up table after a call",
         [&](platform::Engine& e) {
             // Set before the scene opens, so that the coins are in place when the table starts.
             handoff::BetScore::setCoins(40);
             openScene(e, handoff::scene::kDoubleUp);
             click(e, {129, 720}, 1);
         }},
        {"the leaderboard's form", [](platform::Engine& e) { openScene(e, handoff::scene::kLeaderboard); }},
    };
    for (const View& view : views) {
        // Puts the view's name on failures raised inside reach, whose own messages name only the
        // state, such as "running".
        SCOPED_TRACE(view.name);
        TempDir dir;
        auto engine = startGame(dir.path());
        view.reach(*engine);
        EXPECT_EQ(smallWords(*engine), "") << view.name;
    }
}
