// The frame's order and who takes a press, on the headless engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/net/http.h"
#include "platform/os/links.h"
#include "platform/physics/collider.h"
#include "platform/render/components.h"
#include "platform/run/engine.h"
#include "platform/ui/button.h"
#include "support/temp_dir.h"

using namespace platform;

namespace {

// A GUI with one control in the top left corner; it notes each press it is given.
struct Gui : Behaviour {
    // Not owned: it points at the test's vector, which must outlive the world holding this
    // behaviour.
    std::vector<std::string>* log;
    explicit Gui(std::vector<std::string>* l) : log(l) {}
    void gui() override {
        Input& input = *services().input;
        // Asked before the control is marked in this pass, so the press is judged by the rectangle
        // marked in an earlier frame.
        if (input.guiPressed()) log->push_back("gui");
        input.markGuiControl({0, 0}, {100, 100});
    }
};

// The game under everything: notes each press that reaches it, and the passes' order.
struct Game : Behaviour {
    // The same vector the GUI and the button write to, so one list shows who took a press and
    // whether anyone else saw it too.
    std::vector<std::string>* log;
    explicit Game(std::vector<std::string>* l) : log(l) {}
    void perFrame() override {
        // Stays quiet when the GUI or the button has taken the press, which is what the test
        // relies on.
        if (services().input->pointerPressed()) log->push_back("game");
    }
};

struct Passes : Behaviour {
    // Kept in the behaviour itself; the test finds the node after the frames and reads it from
    // there.
    std::vector<std::string> order;
    void fixedStep() override { order.push_back("fixed"); }
    void perFrame() override { order.push_back("frame"); }
    void afterFrame() override { order.push_back("after"); }
    void gui() override { order.push_back("gui"); }
};

// 480 × 800 headless: the camera shows 6 × 10 units; the button covers the top half.
void buildPressScene(World& world, std::vector<std::string>& log) {
    Node& camera = world.create("camera");
    camera.localPosition = {0, 0, -10};
    // Ten units over 800 pixels make 80 pixels a unit, so 480 pixels show six units across.
    camera.add<Camera>().halfHeight = 5;
    Node& button = world.create("button");
    // Centred at 2.5 and five units high, it spans y from 0 to 5, which is pixel rows 0 to 400.
    button.localPosition = {0, 2.5f, 0};
    button.add<HitBox>(glm::vec3(6, 5, 1));
    button.add<UiButton>().onClick = [&log] { log.push_back("button"); };
    world.create("gui").add<Gui>(&log);
    world.create("game").add<Game>(&log);
}

// The press scene on a headless engine, one frame in, so the GUI has drawn its control once.
std::unique_ptr<Engine> openPressScene(const TempDir& dir, std::vector<std::string>& log) {
    EngineOptions options;
    options.headless = true;
    options.dataDir = dir.str();
    auto engine = std::make_unique<Engine>(options);
    // The scene keeps a reference to log, so the caller must declare log before the engine and
    // thereby destroy it after.
    engine->world().registerScene("press", [&log](World& world) { buildPressScene(world, log); });
    engine->world().loadScene("press");
    // The GUI pass comes last in a frame; without this step the first press would find no marked
    // control.
    engine->step();
    return engine;
}

}  // namespace

TEST(Frame, APressGoesToTheGuiControlThenTheRetainedButtonThenTheGame) {
    TempDir dir;
    std::vector<std::string> log;
    auto opened = openPressScene(dir, log);
    Engine& engine = *opened;

    struct Case {
        glm::vec2 at;
        const char* taker;
    };
    // (50, 50) lies in the GUI's square and also over the button, so it tests precedence. (300,
    // 200) is at world y 5 - 200 / 80 = 2.5, clear of the GUI but on the button. (240, 700) is at
    // y -3.75, below both.
    for (const Case& c : {Case{{50, 50}, "gui"}, Case{{300, 200}, "button"}, Case{{240, 700}, "game"}}) {
        log.clear();
        engine.click(c.at);
        engine.step();
        // Comparing the whole list also proves that nobody beneath the taker noted the press.
        EXPECT_EQ(log, std::vector<std::string>{c.taker}) << "press at " << c.at.x << ", " << c.at.y;
    }
}

TEST(Frame, FixedStepsComeBeforeTheFrameStepAndTheGuiPassLast) {
    TempDir dir;
    EngineOptions options;
    options.headless = true;
    options.dataDir = dir.str();
    options.fps = 30;
    Engine engine(options);
    engine.world().registerScene("passes", [](World& world) { world.create("p").add<Passes>(); });
    engine.world().loadScene("passes");
    engine.step();
    engine.step();
    const auto& order = engine.world().find("p")->get<Passes>()->order;
    // The first frame runs one fixed step and the second two: the number per frame varies, but
    // they come before the frame step each time.
    EXPECT_EQ(order, (std::vector<std::string>{"fixed", "frame", "after", "gui", "fixed", "fixed", "frame",
                                               "after", "gui"}));
}

// A world built without the engine (unit tests of behaviours) gets do-nothing services.
TEST(Frame, WithoutANetworkEveryRequestFailsOnceAtTheNextPollAndACancelledOneStaysSilent) {
    Services services;
    std::vector<std::string> answers;
    HttpClient& http = *services.http;
    http.get("http://127.0.0.1:1/ads", [&](const HttpResponse& response) {
        answers.push_back(response.ok ? "ok" : response.error);
    });
    const auto cancelled = http.get("http://127.0.0.1:1/country", [&](const HttpResponse&) { answers.push_back("cancelled"); });
    // Cancelled before the first poll, while its failure is still waiting to be handed over.
    http.cancel(cancelled);
    EXPECT_TRUE(answers.empty()) << "an answer must wait for the poll";
    http.poll();
    // A second poll, to show that the answer is not given twice.
    http.poll();
    EXPECT_EQ(answers, std::vector<std::string>{"no network in this run"});
    EXPECT_FALSE(services.network->reachable());
    EXPECT_FALSE(services.links->open("https://example.invalid/"));
}

TEST(Frame, ARetainedButtonLooksPressedWhileHeldAndNotAfterATapWithinOneFrame) {
    TempDir dir;
    std::vector<std::string> log;
    auto opened = openPressScene(dir, log);
    Engine& engine = *opened;
    Node& node = *engine.world().find("button");
    auto& button = *node.get<UiButton>();
    button.up = Sprite{"up.svg", {6, 5}};
    button.down = Sprite{"down.svg", {6, 5}};
    // Sits on the button's own node, where the button swaps the picture; the reference lets the
    // test watch it change.
    auto& shown = node.add<SpriteView>(button.up, 1);

    engine.click({300, 200});  // pressed and released before the frame
    engine.step();
    EXPECT_EQ(shown.sprite.art, "up.svg");
    engine.press({300, 200});
    engine.step();
    EXPECT_EQ(shown.sprite.art, "down.svg");
    engine.release();
    engine.step();
    EXPECT_EQ(shown.sprite.art, "up.svg");
    // One click from the quick tap and one from the held press: the tap never showed the pressed
    // picture but still counted.
    EXPECT_EQ(log, (std::vector<std::string>{"button", "button"}));
}
