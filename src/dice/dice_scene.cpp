/*
 * Builds the whole dice scene in one pass: camera and sky, then the controller, the table with its
 * bodies, the dice manager, and last the words and sounds. The controller is made early and its
 * references are filled in as the other objects appear. The table and the dice manager share one
 * rigid world, so thrown dice meet the table's fixed bodies. The words are laid out in the 480 by
 * 800 reference frame.
 */
#include "dice/dice_scene.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "dice/app_demo.h"
#include "dice/dice.h"
#include "dice/dice_table.h"
#include "platform/audio/audio.h"
#include "platform/audio/sound_player.h"
#include "platform/core/assets.h"
#include "platform/core/services.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "platform/ui/text_box.h"
#include "scenekit/kit.h"

namespace dice {
namespace {

using platform::Color;
using platform::Node;
using platform::World;

const Color kNight = Color::rgb(0x0b1030);
const Color kNeonPink = Color::rgb(0xff7ac8);

// The player's eye, high over the near rail, looking down the table.
constexpr glm::vec3 kEye{0.0f, 53.0f, -34.0f};
// From the eye the view drops 53 while it runs 34.5 along z, about 57 degrees below the
// horizontal.
constexpr glm::vec3 kLookAt{0.0f, 0.0f, 0.5f};

Node& sound(World& world, const char* name, const std::string& file, float volume) {
    const platform::Services& services = world.services();
    Node& node = world.create(name);
    auto& player = node.add<platform::SoundPlayer>();
    player.clip = services.audio->load(services.assets->sound(file));
    player.volume = volume;
    return node;
}

// Words over the table, in reference pixels.
Node& words(World& world, const char* name, const std::string& text, platform::GuiRect rect, float size,
            Color color) {
    Node& node = world.create(name);
    auto& box = node.add<platform::UiTextBox>();
    box.text = text;
    box.rect = rect;
    box.skin.fontSize = size;
    box.style.align = platform::GuiAlign::Center;
    box.style.wrap = false;
    box.style.color = color;
    box.style.outline = scenekit::kOutline;
    return node;
}

}  // namespace

void buildDemoDice(World& world) {
    Node& cameraNode = world.create("Main Camera");
    cameraNode.localPosition = kEye;
    // The left-handed look makes the node's +z the line of sight, which the sky's placing below
    // relies on. The direction must be of unit length.
    cameraNode.localRotation = glm::quatLookAtLH(glm::normalize(kLookAt - kEye), glm::vec3(0, 1, 0));
    auto& camera = cameraNode.add<platform::Camera>();
    camera.orthographic = false;
    camera.fieldOfViewDegrees = 40.0f;
    // The width over the height of the reference frame, 480 / 800.
    camera.aspect = 0.6f;
    camera.background = kNight;
    camera.depthSort = true;

    // The night sky behind the table, square to the view and far beyond it.
    constexpr float kSkyDistance = 150.0f;
    Node& sky = world.create("Sky");
    sky.localRotation = cameraNode.localRotation;
    // Pushed out along the camera's own z, so the picture's centre lies on the line of sight.
    sky.localPosition = kEye + sky.localRotation * glm::vec3(0, 0, kSkyDistance);
    // The height the view spans at that distance: 2 * 150 * tan(20 degrees) is about 109.2, and
    // 0.6 of it gives a width of about 65.5, so the quad just fills the view.
    const float skyHeight = 2.0f * kSkyDistance * std::tan(glm::radians(camera.fieldOfViewDegrees * 0.5f));
    auto& skyView = sky.add<platform::MeshView>();
    skyView.mesh = platform::quadMesh({skyHeight * camera.aspect, skyHeight});
    auto skyPicture = std::make_shared<platform::Material>();
    skyPicture->mainTexture = {"bonus/background.svg", {480, 800}};
    skyView.materials = {skyPicture};

    // The controller draws first, so the words below come over its plates.
    auto& app = world.create("AppDemo").add<AppDemo>();
    app.MainGUISkin.startBtn = {"bonus/title_plate.svg", 103, "TAP TO ROLL"};

    auto& table = world.create("Table").add<DiceTable>();
    table.build();
    // The manager needs these bodies before the first throw, as spawnTemplate makes no die without
    // them. The table's fixedStep steps the same world, and so moves the dice.
    world.create("Dice").add<Dice>().bodies = table.bodies;
    world.create("spawnPoint").localPosition = kSpawnPoint;
    app.table = &table;

    app.TapHereText =
        &words(world, "TapHereText", "TAP ANYWHERE ON THE TABLE", {0, 500, 480, 30}, 20, kNeonPink);
    app.startText =
        &words(world, "startText", "TWO DICE  ·  ONE THROW", {0, 700, 480, 40}, 26, scenekit::kCream);
    app.endText = &words(world, "endText", "YOU WIN", {0, 604, 480, 32}, 28, scenekit::kGold);
    // Sits inside the controller's score plate, which spans 638 to 718, with 5 pixels to spare
    // above and below; the "YOU WIN" line ends at 636, just over it.
    app.scoreText = &words(world, "scoreText", "0", {120, 643, 240, 70}, 52, scenekit::kGold);
    app.diceText = &words(world, "diceText", "", {0, 172, 480, 40}, 32, Color::white());
    // The scene opens with only the two invitations showing. The list copies the references, but
    // each copy still names the same node.
    for (const platform::NodeRef& shownAfter : {app.endText, app.scoreText, app.diceText})
        shownAfter->setActive(false);

    app.RollAudio = &sound(world, "RollAudio", "reel_stop.wav", 0.9f);
    app.WinAudio = &sound(world, "WinAudio", "bonus_end.wav", 0.9f);
}

}  // namespace dice
