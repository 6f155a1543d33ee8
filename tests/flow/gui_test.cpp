// The GUI facade inside the engine's frame: the press rule and the text field, driven
// through Input as scripts drive it.
#include <gtest/gtest.h>

#include "flow_support.h"
#include "platform/core/services.h"
#include "platform/input/input.h"

using namespace flowtest;

namespace {

// A button and a text field over the top of the screen; notes what the game below saw.
class Panel : public platform::Behaviour {
public:
    static constexpr platform::GuiRect kButton{100, 100, 200, 80}, kField{100, 300, 200, 40};
    int gamePresses = 0, buttonPresses = 0;
    std::string name;

    void perFrame() override { gamePresses += services().input->pointerPressed() ? 1 : 0; }
    void gui() override {
        platform::Gui& gui = *services().gui;
        gui.beginCanvas({480, 800}, {});
        if (gui.button(kButton, "OK")) ++buttonPresses;
        gui.textField(kField, name, 8);
        gui.endCanvas();
    }
};

Panel& panelIn(platform::Engine& engine) {
    engine.world().registerScene("Panel", [](platform::World& world) { world.create("Panel").add<Panel>(); });
    engine.world().loadScene("Panel");
    engine.step();
    return *engine.world().find("Panel")->get<Panel>();
}

}  // namespace

TEST(Gui, APressOnAControlIsTheGuisAndOneBesideItIsTheGames) {
    TempDir dir;
    auto engine = startIn(dir.str(), "Lobby");
    Panel& panel = panelIn(*engine);
    clickAndSettle(*engine, {200, 140});
    EXPECT_EQ(panel.buttonPresses, 1);
    EXPECT_EQ(panel.gamePresses, 0);
    clickAndSettle(*engine, {200, 220});
    EXPECT_EQ(panel.buttonPresses, 1);
    EXPECT_EQ(panel.gamePresses, 1);
}

TEST(Gui, ATextFieldTakesTypedTextAndEditingKeysUpToItsLimit) {
    TempDir dir;
    auto engine = startIn(dir.str(), "Lobby");
    Panel& panel = panelIn(*engine);
    clickAndSettle(*engine, {200, 320});
    engine->typeText("Ana");
    engine->step();
    EXPECT_EQ(panel.name, "Ana");
    engine->pressKey(platform::Key::Backspace);
    engine->step();
    engine->step();
    EXPECT_EQ(panel.name, "An");
    engine->typeText("nabelle Lee");
    engine->step();
    EXPECT_EQ(panel.name, "Annabell") << "eight bytes at most";
    EXPECT_EQ(panel.gamePresses, 0);
}
