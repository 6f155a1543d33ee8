/*
 * Builds the node trees of three screens: the loading screen, the consent screen and the lobby.
 * Each builder makes a Kit and a camera from one shared layout, places the art in reference
 * pixels, then attaches the behaviour that runs the screen and hands it the nodes it needs.
 * Sprites take their pixel rectangle directly, while texts and buttons take a world position
 * worked out with the layout's centre(). The lobby also reads its authored data and machine cards,
 * and these decide which machine is showcased and what the loading bar's caption says.
 */
#include "flow/flow_scenes.h"

#include "ads/player_profile.h"
#include "behaviours/behaviours.h"
#include "dudur/machine/machine.h"
#include "dudur/machine_choice.h"
#include "flow/gdpr.h"
#include "flow/start_up.h"
#include "handoff/handoff.h"
#include "platform/audio/audio.h"
#include "platform/audio/sound_player.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/core/text_file.h"
#include "platform/physics/collider.h"
#include "platform/ui/button.h"
#include "platform/ui/text_box.h"
#include "profile/user_data.h"
#include "scenekit/kit.h"

namespace flow {
namespace {

using platform::Color;
using platform::Node;
using platform::World;
using scenekit::kCream;
using scenekit::kGold;
using scenekit::Kit;
using scenekit::ScreenLayout;
using enum scenekit::DrawOrder;

// The consent and loading screens fill the reference screen; the lobby's camera is a
// little wider (camera::kAspect), so its art is laid out on 500 × 800 pixels.
constexpr ScreenLayout kFullScreen{.cameraCentre = {0, 0, -10}, .halfHeight = 8, .aspect = 0.6f};
constexpr ScreenLayout kLobbyView{.cameraCentre = {0, 0, -10}, .halfHeight = 8, .aspect = camera::kAspect};

const Color kNight = Color::rgb(0x0b1030);
const Color kPink = Color::rgb(0xff7ac8);

// Pass the same layout that the screen's Kit was made with, or the pixel rectangles no longer line
// up with the view. The node is returned so that a screen can add its own behaviour to the camera,
// as the lobby does.
Node& buildCamera(World& world, const ScreenLayout& layout) {
    return scenekit::layoutCamera(world, "Main Camera", layout, kNight).node();
}

// The width follows from the aspect, so the title is centred on either layout: 0.6 × 800 gives the
// 480 pixels of the full screen, and a 500-pixel-wide lobby needs 0.625. The top is in reference
// pixels and may be slightly negative, as in the lobby; the height is in world units.
void buildTitle(Kit& kit, const ScreenLayout& layout, float top, float height = 1.1f) {
    kit.outlinedText("Title", "ZORVELLA", layout.centre({0, top, layout.aspect * 800, 56}), height, kGold,
                     Labels);
}

// The neon colours the lobby's marquee bulbs take.
const std::vector<Color> kNeon = {Color::rgb(0xfff1a8), Color::rgb(0xff7ac8), Color::rgb(0x3ff0ff),
                                  Color::rgb(0xffd45a)};

// A burst of sparkles over the featured machine as the lobby opens; it goes once its last spark has.
void buildWelcomeSparkles(World& world) {
    // The rectangle is the one buildShowcase gives the marquee, so the two must be moved together.
    Node& burst = world.create("Welcome Sparkles");
    burst.setPosition(kLobbyView.centre({75, 240, 350, 100}));
    auto& sparks = burst.add<platform::ParticleEmitter>();
    sparks.sprite = platform::Sprite{"fx/sparkle.svg", kLobbyView.size(22, 22)};
    sparks.drawOrder = Labels;
    sparks.emitting = true;
    // At 30 sparks a second this gives about 36 sparks. The last of them appears after 1.2 seconds
    // and lives 1.4 more, so the whole burst takes about 2.6 seconds.
    sparks.emitFor = 1.2f;
    sparks.ratePerSecond = 30;
    sparks.lifetime = 1.4f;
    sparks.emitBox = kLobbyView.size(340, 100);
    sparks.startVelocityMin = {-1.0f, 0.5f};
    sparks.startVelocityMax = {1.0f, 2.5f};
    sparks.gravity = -2.5f;
    burst.add<behaviours::DestroyParticle>();
}

// Every button of the screen clicks as it is pressed.
void addClicks(World& world, const std::vector<Node*>& buttons) {
    // One audio node and one loaded clip serve the whole screen. Each button keeps a pointer to
    // this node, so it has to stay in the world as long as the buttons do.
    Node& audio = world.create("ClickAudio");
    const platform::Services& services = world.services();
    audio.add<platform::SoundPlayer>().clip = services.audio->load(services.assets->sound("click.wav"));
    for (Node* button : buttons) button->add<behaviours::ButtonClick>().SoundSource = &audio;
}

// The skin for what the Lobby behaviour draws itself; buildLobby stores it in menuSkin. The plates
// and texts made through Kit don't use it.
platform::GuiSkin lobbySkin() {
    platform::GuiSkin skin;
    skin.fontSize = 30;
    skin.rounding = 12;
    skin.borderWidth = 3;
    skin.text = kCream;
    skin.buttonFace = Color::rgb(0x431a6b);
    skin.buttonHovered = Color::rgb(0x6a2aa8);
    skin.buttonPressed = Color::rgb(0x1a0b2a);
    skin.border = kGold;
    skin.boxFill = Color::rgb(0x0b1030, 0.88f);
    return skin;
}

// Reading and parsing share one error string, and either failure leaves the result empty, so a
// single warning covers both. The caller gets an empty optional and has to choose its own
// fallback.
std::optional<LobbyData> loadLobbyData(const platform::Assets& assets) {
    const std::string path = assets.path(kLobbyDataFile);
    std::string text, error;
    std::optional<LobbyData> data;
    if (platform::readTextFile(path, text, error)) data = parseLobbyData(text, path, error);
    if (!data) platform::log::warning("Lobby: scene data refused, no machines are offered: " + error);
    return data;
}

// The machine the loading bar opens, between the selection strip and the loading bar: its
// marquee, its title and three of its symbols.
void buildShowcase(Kit& kit, const dudur::MachineDefinition& machine) {
    const dudur::MachineLook& look = machine.look;
    Node& marquee = kit.sprite("Showcase Marquee", look.marquee, {75, 240, 350, 100}, Deck);
    // A machine that authors no lights of its own gets the lobby's neon colours, so the marquee is
    // lit either way.
    kit.marqueeLights({75, 240, 350, 100}, look.lights.empty() ? kNeon : scenekit::colorsOf(look.lights));
    kit.text("Showcase Name", look.title, marquee.position() + glm::vec3(0, 0.04f, 0),
             scenekit::fittedHeight(look.title, 0.7f, 9), scenekit::colorOf(look.titleColor), Labels);
    kit.sprite("Showcase Reels", "flow/showcase_reels.svg", {60, 350, 380, 150}, Strip);
    // A red seven, the ×50 wild and a blue seven: the table's roles, in this machine's art.
    constexpr std::size_t kShown[] = {5, 7, 4};
    // The symbols start at x = 96, 208 and 320, each 84 wide with a gap of 28. They end at 404,
    // which leaves 36 pixels on both sides of the reel panel, which spans 60 to 440. The indexes
    // are used without a check, so the machine needs at least eight symbols.
    for (std::size_t i = 0; i < 3; ++i)
        kit.sprite("Showcase Symbol " + std::to_string(i), machine.symbols[kShown[i]].sprite,
                   {96.0f + 112.0f * static_cast<float>(i), 369, 84, 104}, Symbols);
}

// Amounts run on a scale of 0 to 100: start goes unchanged into currentAmount, and as a fraction
// into the fill's width. The caption, frame and fill are all children of the canvas that carries
// the behaviour.
LobbyX& buildLoadingBar(Kit& kit, float start, float speed, const std::string& caption) {
    World& world = kit.world();
    Node& canvas = world.create("Canvas");
    auto& bar = canvas.add<LobbyX>();
    bar.currentAmount = start;
    bar.speed = speed;
    kit.text("Loading Caption", caption, kLobbyView.centre({0, 612, 500, 26}), 0.42f, kCream, Labels, &canvas);
    kit.sprite("Loading Frame", "flow/loading_frame.svg", {50, 644, 400, 44}, Front, &canvas);
    // The fill grows rightwards from the frame's inner left edge.
    constexpr float kFillLeft = 62, kFillTop = 654, kFillWidth = 376, kFillHeight = 24;
    Node& fill = world.create("LoadingBar", &canvas);
    // Only the height is taken from centre(), so the width of 1 given there has no effect. The x
    // is the fill's left edge rather than its middle, which goes with the pivot set below. The
    // fill sits 12 pixels inside the frame at both ends and 10 at top and bottom.
    fill.setPosition({kLobbyView.leftEdge() + kFillLeft / kLobbyView.pixelsPerUnit(),
                      kLobbyView.centre({0, kFillTop, 1, kFillHeight}).y, 0});
    auto& sprite = fill.add<platform::SpriteView>(
        platform::Sprite{"flow/loading_fill.svg", kLobbyView.size(kFillWidth, kFillHeight)}, Strip);
    // With the pivot on the left edge, scaling x stretches the bar to the right only; a centred
    // pivot would make it grow both ways.
    sprite.pivot = {0.0f, 0.5f};
    // Shows the starting amount from the outset: a start of 25 gives a scale of 0.25, which is 94
    // of the 376 pixels.
    fill.localScale.x = start / 100;
    bar.LoadingBar = &fill;
    return bar;
}

}  // namespace

// The name comes from the settings, with a default when none is stored, so code that opens the
// lobby should ask here instead of using a fixed name.
std::string lobbySceneName(const platform::Settings& settings) {
    return settings.get(handoff::scene::kLobbySetting, handoff::scene::kLobbyDefault);
}

// Everything but the last node is a still picture; the behaviour on "Loading" is the only part
// added here that can act.
void buildLoading(World& world) {
    Kit kit(world, kFullScreen);
    buildCamera(world, kFullScreen);
    kit.sprite("Background", kScreenBackground, {0, 0, 480, 800}, Back);
    buildTitle(kit, kFullScreen, 330);
    kit.text("Loading Text", "LOADING", kFullScreen.centre({0, 400, 480, 30}), 0.42f, kCream, Labels);
    world.create("Loading").add<loading>();
}

// The thanks text lies at y = 380, behind the consent panel that spans 156 to 676, so it shows
// once the panel is hidden. What belongs to the question is a child of the panel and goes with it.
// The close button at y = 706 is not a child, so it remains.
void buildGdpr(World& world) {
    Kit kit(world, kFullScreen);
    buildCamera(world, kFullScreen);
    kit.sprite("Background", kScreenBackground, {0, 0, 480, 800}, Back);
    kit.sprite("Shield", "flow/shield.svg", {206, 26, 68, 78}, Deck);
    kit.outlinedText("Title", "YOUR PRIVACY", kFullScreen.centre({0, 108, 480, 40}), 0.8f, kGold, Labels);
    kit.text("Thanks", "Thank you! Your choice is saved.", kFullScreen.centre({0, 380, 480, 30}), 0.44f,
             kCream, Labels);

    // Created before the buttons because their actions capture this behaviour by reference. It
    // must therefore live as long as any button that can still be pressed.
    Node& controller = world.create("GDPR");
    auto& gdpr = controller.add<GDPR>();
    Node& panel = kit.sprite("MainPanel", "flow/consent_panel.svg", {20, 156, 440, 520}, Panel);
    panel.add<platform::HitBox>(glm::vec3(kFullScreen.size(440, 520), 0.1f));
    panel.add<platform::UiButton>();  // a press on the plate is not the screen's below
    gdpr.mainPanel = &panel;
    kit.text("MainPanel Heading", "Personalised ads", kFullScreen.centre({20, 168, 440, 40}), 0.5f, kGold,
             PanelText, &panel);

    // The box gets its place and style here but no words; the behaviour reaches it through
    // mainText. It ends at y = 488, just above the link at 500, so longer text or a larger font
    // has little room to spare.
    Node& text = world.create("MainText", &panel);
    auto& box = text.add<platform::UiTextBox>();
    box.rect = {48, 226, 384, 262};
    box.skin.fontSize = 17;
    box.skin.bold = false;
    box.skin.text = Color::white();
    gdpr.mainText = &text;

    scenekit::ButtonSpec link{.name = "LearnMore",
                              .label = "Learn more",
                              .position = kFullScreen.centre({170, 500, 140, 40}),
                              .size = kFullScreen.size(140, 40),
                              .order = PanelItems,
                              .action = [&gdpr] { gdpr.onPLClick(); },
                              .art = "flow/link_plate",
                              .labelHeight = 0.34f,
                              .labelColor = Color::rgb(0x3ff0ff)};
    Node& learnMore = kit.button(link, &panel);
    scenekit::ButtonSpec yes{.name = "Yes",
                             .label = "YES, I AGREE",
                             .position = kFullScreen.centre({44, 572, 186, 60}),
                             .size = kFullScreen.size(186, 60),
                             .order = PanelItems,
                             .action = [&gdpr] { gdpr.onYesClick(); },
                             .art = "flow/gold_plate",
                             .labelHeight = 0.34f,
                             .labelColor = Color::white()};
    gdpr.yesPanel = &kit.button(yes, &panel);
    scenekit::ButtonSpec no{.name = "No",
                            .label = "NO, THANKS",
                            .position = kFullScreen.centre({250, 572, 186, 60}),
                            .size = kFullScreen.size(186, 60),
                            .order = PanelItems,
                            .action = [&gdpr] { gdpr.onNoClick(); },
                            .labelHeight = 0.34f};
    gdpr.noPanel = &kit.button(no, &panel);

    Node& close = kit.button({.name = "Close",
                              .label = "CONTINUE",
                              .position = kFullScreen.centre({140, 706, 200, 60}),
                              .size = kFullScreen.size(200, 60),
                              .order = Deck,
                              .action = [&gdpr] { gdpr.onCloseClick(); },
                              .labelHeight = 0.38f});
    // Comes last because it needs all four buttons to exist, and the two answers are read back
    // from the references stored above.
    addClicks(world, {&learnMore, gdpr.yesPanel.get(), gdpr.noPanel.get(), &close});
}

// Refused data is replaced by a default LobbyData, so the rest of the scene is built the same way,
// with no machines and the default loading start and speed.
void buildLobby(World& world) {
    Kit kit(world, kLobbyView);
    buildCamera(world, kLobbyView).add<camera>();
    kit.sprite("Background", kScreenBackground, {0, 0, 500, 800}, Back);
    buildTitle(kit, kLobbyView, -2, 0.85f);
    kit.text("Footer", "Virtual coins only: no cash value, no prizes", kLobbyView.centre({0, 744, 500, 24}),
             0.3f, Color::rgb(0xb9a6d8), Labels);

    const platform::Services& services = world.services();
    const std::optional<LobbyData> data = loadLobbyData(*services.assets);
    const LobbyData authored = data.value_or(LobbyData{});
    Node& node = world.create("Lobby");
    auto& lobby = node.add<Lobby>();
    lobby.menuSkin = lobbySkin();
    lobby.userData = ads::makePlayerProfile;
    lobby.slotData = authored.machines;
    lobby.buttonSize = authored.buttonSize;
    lobby.lockTexture = authored.lockTexture;
    lobby.lockSize = authored.lockSize;
    lobby.lockOffset = authored.lockOffset;
    lobby.cards = readMachineCards(authored.machines, *services.assets);

    // The cards must be filled before this call, which weighs them against the player's stored
    // choice. The result may be null.
    const MachineCard* next =
        machineToOpen(authored.machines, lobby.cards, dudur::chosenMachine(*services.store));
    // Without a machine to open, the showcase and its hints are left out and the bar below falls
    // back to a general caption. A card returned here must hold a machine, since it is
    // dereferenced without a further check.
    if (next) {
        buildShowcase(kit, *next->machine);
        kit.text("Showcase Hint", "TAP A MACHINE TO PLAY", kLobbyView.centre({0, 512, 500, 30}), 0.5f, kCream,
                 Labels);
        kit.text("Showcase Levels", "MORE MACHINES OPEN AS YOU LEVEL UP", kLobbyView.centre({0, 550, 500, 24}),
                 0.34f, kPink, Labels);
    }
    // The bar opens the machine last played, or the first, by itself when it is full.
    buildLoadingBar(kit, authored.loadingStart, authored.loadingSpeed,
                    next ? "OPENING " + next->title : std::string("OPENING THE MACHINE"));
    buildWelcomeSparkles(world);
}

}  // namespace flow
