#include "dice/dice_scene.h"

#include "dice/app_demo.h"
#include "dice/dice.h"
#include "dice/dice_table.h"
#include "platform/audio/audio.h"
#include "platform/audio/sound_player.h"
#include "platform/core/assets.h"
#include "platform/core/services.h"
#include "scenekit/kit.h"

namespace dice {
namespace {

using platform::Color;
using platform::Node;
using platform::World;
using scenekit::Kit;
using scenekit::ScreenLayout;
using enum scenekit::DrawOrder;

constexpr ScreenLayout kScreen{.cameraCentre = {0, 0, -10}, .halfHeight = 8, .aspect = 0.6f};
const Color kNight = Color::rgb(0x0b1030);
const Color kNeonPink = Color::rgb(0xff7ac8);

// Above the near rail, so the dice fall in towards the middle of the felt.
constexpr glm::vec3 kSpawnPoint{0.0f, 12.0f, 6.0f};

Node& sound(World& world, const char* name, const std::string& file, float volume) {
    const platform::Services& services = world.services();
    Node& node = world.create(name);
    auto& player = node.add<platform::SoundPlayer>();
    player.clip = services.audio->load(services.assets->sound(file));
    player.volume = volume;
    return node;
}

}  // namespace

void buildDemoDice(platform::World& world) {
    Kit kit(world, kScreen);
    Node& cameraNode = world.create("Main Camera");
    cameraNode.localPosition = kScreen.cameraCentre;
    auto& camera = cameraNode.add<platform::Camera>();
    camera.halfHeight = kScreen.halfHeight;
    camera.aspect = kScreen.aspect;
    camera.background = kNight;

    kit.sprite("Background", "bonus/background.svg", {0, 0, 480, 800}, Back);

    Node& tableNode = world.create("Table");
    auto& table = tableNode.add<DiceTable>();
    table.build();
    auto& view = tableNode.add<TableView>();
    view.size = table.size;
    view.drawOrder = Strip;

    auto& dice = world.create("Dice").add<Dice>();
    dice.bodies = table.bodies;
    world.create("spawnPoint").localPosition = kSpawnPoint;

    kit.sprite("TitlePlate", "bonus/title_plate.svg", {30, 18, 420, 120}, Front);
    kit.text("Title", "LUCKY DICE", kScreen.centre({30, 44, 420, 60}), 0.85f, scenekit::kCream, Labels);
    kit.text("Rule", "1000 COINS FOR EVERY PIP", kScreen.centre({0, 140, 480, 30}), 0.42f, scenekit::kGold, Labels);

    auto& app = world.create("AppDemo").add<AppDemo>();
    app.table = &table;
    app.MainGUISkin.startBtn = {"bonus/title_plate.svg", 103, "TAP TO ROLL"};
    app.TapHereText = &kit.text("TapHereText", "TAP ANYWHERE ON THE TABLE", kScreen.centre({0, 470, 480, 30}), 0.4f,
                                kNeonPink, Labels);
    app.startText = &kit.text("startText", "TWO DICE  ·  ONE THROW", kScreen.centre({0, 700, 480, 40}), 0.5f,
                              scenekit::kCream, Labels);

    Node& plate = kit.sprite("ScorePlate", "ui/display_plate.svg", {110, 600, 260, 110}, Front);
    app.endText = &kit.text("endText", "YOU WIN", kScreen.centre({0, 570, 480, 40}), 0.6f, scenekit::kGold, Labels);
    app.scoreText = &kit.text("scoreText", "0", kScreen.centre({110, 612, 260, 86}), 1.2f, scenekit::kGold, Labels);
    app.diceText = &kit.text("diceText", "", kScreen.centre({0, 515, 480, 40}), 0.6f, Color::white(), Labels);
    app.collectButton = &kit.button({.name = "Button Collect",
                                     .label = "COLLECT",
                                     .position = kScreen.centre({147, 722, 186, 60}),
                                     .size = kScreen.size(186, 60),
                                     .order = PanelItems,
                                     .action = [&app] { app.Back(); },
                                     .art = "flow/gold_plate",
                                     .labelHeight = 0.45f,
                                     .labelColor = Color::rgb(0x2a0e4a)});
    app.scorePlate = &plate;
    for (Node* shownAfter : {&plate, app.endText.get(), app.scoreText.get(), app.diceText.get(),
                             app.collectButton.get()})
        shownAfter->setActive(false);

    app.RollAudio = &sound(world, "RollAudio", "reel_stop.wav", 0.9f);
    app.WinAudio = &sound(world, "WinAudio", "bonus_end.wav", 0.9f);
}

}  // namespace dice
