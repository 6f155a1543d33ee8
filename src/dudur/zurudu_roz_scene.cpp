/*
 * Builds the slot machine's scene in code: cabinet, buttons, displays, sounds, pick-bonus board
 * and panels, placed mostly in reference pixels that a ScreenLayout turns into world units.
 * buildZuruduRoz loads the chosen machine's data, or shows an error screen, and then runs the
 * builders in turn. They create nodes and keep references to them, either straight in the
 * VegasDudur controller or in PartScenes, whose pieces are attached to the controller's parts at
 * the end. Order matters: some builders find nodes by the names earlier ones gave them, and click
 * sounds are added only once the buttons exist.
 */
#include "dudur/zurudu_roz_scene.h"

#include <functional>
#include <utility>

#include "ads/player_profile.h"
#include "behaviours/behaviours.h"
#include "dudur/machine_choice.h"
#include "dudur/paytable_screen.h"
#include "dudur/vegas_dudur.h"
#include "dudur/win_ticker_scene.h"
#include "handoff/handoff.h"
#include "platform/audio/sound_player.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "profile/user_data.h"
#include "scenekit/kit.h"

namespace dudur {
namespace {

using platform::Color;
using platform::Node;
using platform::Sprite;
using platform::World;
using scenekit::kCream;
using scenekit::kGold;
using scenekit::Kit;
using scenekit::ReferenceRect;
using scenekit::ScreenLayout;
using enum scenekit::DrawOrder;

// What the builder gathers for the controller's parts, handed over once the scene is built.
struct PartScenes {
    // Filled in pieces by buildReelWindow, buildAutoButton and buildAutospinPanel, so it is
    // complete only after the panels are built.
    Autospin::Scene autospin;
    // Filled by buildButtons (the lit collect picture), buildIndicators (badges, timers, triple
    // button) and buildPanels (the charge count and two panel buttons).
    BoostsAndOffers::Scene boosts;
    // buildBonusWord sets the opening word in this scene's bonusInfo and buildPickBonusBoard adds
    // the rest to the same object, so neither may replace it whole.
    PickBoard::Scene board;
    // buildSounds sets the music and click sources; the sliders and the sound switch come later,
    // with the menu panel.
    MachineSound::Scene sound;
};

// The cabinet art is 469 × 800 reference pixels, 57.14 pixels a world unit.
constexpr ScreenLayout kCabinet{
    .cameraCentre = {-0.05f, -0.6f, -10.0f}, .halfHeight = 7.0f, .aspect = 0.5859375f};
// Reel centres in world units, 2.4 apart, with the middle reel on the camera's centre line at x
// -0.05. Strips are 2 units wide, which leaves a 0.4 gap between neighbours.
constexpr float kReelX[kNumReels] = {-2.45f, -0.05f, 2.35f};
// Centre of the reels. A strip is 6 units tall, so it spans y -4.15 to 1.85; with the view's top
// edge at 6.4 that puts its upper end 4.55 units, or 260 pixels, down the screen, below the
// marquee, which ends at pixel 228.
constexpr float kReelY = -1.15f;

platform::Camera& buildCamera(World& world, Color background) {
    return scenekit::layoutCamera(world, "SlotCamera", kCabinet, background);
}

// Stands in for the whole scene when the data cannot be loaded. It makes its own camera because
// the builder returns before it reaches the normal one, and no controller is created, so nothing
// here reacts to input.
void buildErrorScene(Kit& kit, const std::string& error) {
    platform::log::warning("ZuruduRoz: scene data refused: " + error);
    buildCamera(kit.world(), Color::rgb(0x140a24));
    kit.text("Error Title", "The machine cannot start", {kCabinet.cameraCentre.x, 1.0f, 0}, 0.4f, kGold,
             Labels);
    kit.text("Error Text", error, {kCabinet.cameraCentre.x, 0.2f, 0}, 0.18f, Color::white(), Labels);
}

// The back layer, reel strips, and the face drawn over the scrolling symbols, in the machine's look.
void buildCabinet(Kit& kit, const MachineLook& look) {
    const ReferenceRect screen{0, 0, 469, 800};
    kit.sprite("Cabinet Back", look.background, screen, Back);
    for (int r = 0; r < kNumReels; ++r) {
        Node& strip = kit.world().create("Reel Strip " + std::to_string(r));
        // Reels are placed straight in world units from kReelX and kReelY, not from a pixel
        // rectangle like the art around them. The anticipation glow and the reel window use the
        // same constants, so moving a reel there moves all three, but not the window painted in
        // the cabinet front.
        strip.setPosition({kReelX[r], kReelY, 0});
        strip.add<platform::SpriteView>(Sprite{look.strip, {2.0f, 6.0f}}, Strip);
    }
    kit.sprite("Cabinet Front", look.front, screen, Front);
    // The same rectangle is passed again to marqueeLights below; change both together or the bulbs
    // no longer follow the edge of the plate.
    Node& marquee = kit.sprite("Marquee", look.marquee, {60, 118, 350, 110}, Deck);
    kit.marqueeLights({60, 118, 350, 110}, scenekit::colorsOf(look.lights));
    // The marquee's window holds about nine capitals at the full height.
    kit.outlinedText("Title", look.title, marquee.position() + glm::vec3(0, 0.05f, 0),
                     scenekit::fittedHeight(look.title, 0.95f, 9), scenekit::colorOf(look.titleColor),
                     Labels);
    // Not a dialog: one line in the gap under the marquee, for as long as nothing can be saved.
    if (!kit.world().services().store->savesToDisk())
        kit.text("NoSaveNotice", "Progress cannot be saved on this device",
                 kCabinet.centre({60, 229, 350, 20}), 0.26f, kCream, Labels);
}

// The coin, experience and level panels across the top, which the profile keeps up to date.
VegasDudur::ProfileDisplays buildProfilePanels(Kit& kit) {
    // Collects references to the nodes made here, and the caller attaches them to the controller.
    // The texts are only starting values.
    VegasDudur::ProfileDisplays displays;
    Node& coinInfo = kit.sprite("CoinInfo", "ui/coin_panel.svg", {8, 8, 176, 44}, Deck);
    displays.coinText =
        &kit.text("CoinText", "0", kCabinet.centre({52, 8, 126, 44}), 0.36f, kCream, Labels, &coinInfo);
    Node& expInfo = kit.sprite("ExpInfo", "ui/exp_panel.svg", {190, 8, 164, 44}, Deck);
    Node& expBar = kit.world().create("ExpBar", &expInfo);
    displays.expBar = &expBar;
    const float pixelsPerUnit = kCabinet.pixelsPerUnit();
    // The node sits at the left end of the bar, not its middle: 224 pixels, or 3.92 units, in from
    // the left edge and 30 pixels, or 0.525 units, below the top.
    expBar.setPosition(
        {kCabinet.leftEdge() + 224.0f / pixelsPerUnit, kCabinet.topEdge() - 30.0f / pixelsPerUnit, 0});
    // The sprite is made narrower by kExpBarFullScale, so that a localScale.x of exactly that
    // value stretches it to the full 122 pixels; half the value gives 61. Whoever sets the scale
    // must work in the range 0 to kExpBarFullScale, not 0 to 1.
    auto& bar = expBar.add<platform::SpriteView>(
        Sprite{"ui/exp_fill.svg", glm::vec2(122.0f / pixelsPerUnit / profile::UserData::kExpBarFullScale,
                                            14.0f / pixelsPerUnit)},
        Labels);
    // With the pivot at the left edge the bar grows to the right as its x scale rises; a centred
    // pivot would make it spread both ways from the left end of its slot.
    bar.pivot = {0.0f, 0.5f};
    // Starts empty, in step with the "0 / 1000" beside it.
    expBar.localScale.x = 0;
    displays.expText = &kit.text("ExpText", "0 / 1000", kCabinet.centre({224, 4, 122, 22}), 0.2f,
                                 Color::white(), Labels + 1, &expInfo);
    Node& levelInfo = kit.sprite("LevelInfo", "ui/level_panel.svg", {360, 8, 100, 44}, Deck);
    displays.levelText =
        &kit.text("LevelText", "1", kCabinet.centre({398, 8, 56, 44}), 0.38f, kCream, Labels, &levelInfo);
    return displays;
}

// The machine's numbers and its symbol table.
void configureMachine(VegasDudur& controller, const MachineDefinition& machine) {
    // Hands over the function itself, not its result: nothing is created at this point.
    controller.prefabUserData = ads::makePlayerProfile;
    controller.configure(machine);
    for (const SymbolSpec& symbol : machine.symbols) {
        IconInfo icon;
        icon.Name = symbol.name;
        // Symbols are 2 by 2 units, so three of them fill the height of a 2 by 6 strip. The
        // animation frames below use the same size, or a symbol would jump in scale when it starts
        // to move.
        icon.sprite = Sprite{symbol.sprite, {2.0f, 2.0f}};
        // Frame 0 is the still image, which the animation returns to when it ends.
        if (!symbol.animation.empty()) icon.spriteAnimation.push_back(icon.sprite);
        // An animation of three files gives four frames, the still one first. A symbol without an
        // animation skips both steps and keeps an empty list rather than a list of one.
        for (const auto& frame : symbol.animation)
            icon.spriteAnimation.push_back(Sprite{frame, {2.0f, 2.0f}});
        icon.animatedFramesPerSecond = symbol.animatedFramesPerSecond;
        icon.iconType = symbol.iconType;
        icon.frequency = symbol.frequency;
        icon.xTwo = symbol.xTwo;
        icon.xThree = symbol.xThree;
        icon.xFour = symbol.xFour;
        icon.xFive = symbol.xFive;
        // Entries keep the order of the machine's symbol list.
        controller.iconInfo.push_back(icon);
    }
}

// A connector and one segment per reel for each payline, with numbered label boxes at the sides.
void buildPaylines(Kit& kit, VegasDudur& controller, const std::vector<PaylineSpec>& paylines) {
    World& world = kit.world();
    for (std::size_t i = 0; i < paylines.size(); ++i) {
        const PaylineSpec& spec = paylines[i];
        LineInfo line;
        // rows holds one entry per reel, from left to right; they are copied as they stand, with
        // no range check here.
        line.LineNumbers.firstReel = spec.rows[0];
        line.LineNumbers.secondReel = spec.rows[1];
        line.LineNumbers.thirdReel = spec.rows[2];
        line.lineBoxPosition = {spec.lineBoxPosition[0], spec.lineBoxPosition[1], spec.lineBoxPosition[2]};
        line.thisColor = Color{spec.color[0], spec.color[1], spec.color[2], spec.color[3]};
        Node& parent = world.create("Line " + std::to_string(i + 1));
        parent.add<platform::LineView>().drawOrder = Lines;
        // The segments are children of the line's node, so switching that node off hides the
        // connector and its segments together. The numbered box is a separate node and keeps its
        // own state.
        for (int r = 0; r < kNumReels; ++r)
            world.create("Segment " + std::to_string(r), &parent).add<platform::LineView>().drawOrder = Lines;
        line.lineParent = &parent;
        Node& box = world.create("Line Box " + std::to_string(i + 1));
        box.setPosition(line.lineBoxPosition);
        box.add<platform::SpriteView>(Sprite{"ui/line_box.svg", kCabinet.size(28, 40)}, LineBoxes).color =
            line.thisColor;
        line.lineBoxNumber = &kit.text("Line Number " + std::to_string(i + 1), std::to_string(i + 1),
                                       line.lineBoxPosition, 0.3f, Color::white(), LineBoxes + 1, &box);
        line.lineBox = &box;
        // Pushed last, once the references to the line's nodes are set, because the entry is
        // stored by value and later changes to the local would not reach it.
        controller.linesInfo.lineInfo.push_back(line);
    }
}

void buildButtons(Kit& kit, VegasDudur& controller, const std::vector<ButtonSpec>& buttons,
                  PartScenes& parts) {
    // A common parent for the menu and home buttons only. As an inactive node hides what hangs
    // from it, both can be switched through this one node while the other machine buttons stay.
    Node& buttonsMenu = kit.world().create("ButtonsMenu");
    for (const ButtonSpec& spec : buttons) {
        // The number in the data is cast without a check here, so it has to be a valid
        // FunctionType. It also supplies the node's name through functionName, and buildAutoButton
        // later finds its button by that name.
        const auto type = static_cast<ButtonInfo::FunctionType>(spec.functionType);
        Node& node = kit.sprite(std::string("Button ") + functionName(type), spec.up, spec.rect, Deck);
        if (type == ButtonInfo::FunctionType::Settings || type == ButtonInfo::FunctionType::Lobby)
            node.setParent(&buttonsMenu);
        // One size in world units serves the hit box and both press pictures, so the button keeps
        // its shape when pressed.
        const glm::vec2 size = kCabinet.size(spec.rect[2], spec.rect[3]);
        node.add<platform::HitBox>(glm::vec3(size, 0.2f));
        if (!spec.label.empty())
            kit.text(node.name + " Label", spec.label, node.position() + glm::vec3(0, -0.02f, 0), 0.34f,
                     Color::white(), Labels, &node);
        // A hidden button is still built in full and registered below, so it can be shown later
        // just by making the node active.
        if (spec.hidden) node.setActive(false);
        controller.buttonInfo.push_back({.sprite = &node,
                                         .buttonUp = Sprite{spec.up, size},
                                         .buttonDown = Sprite{spec.down, size},
                                         .functionType = type});
    }
    controller.ButtonsMenu = &buttonsMenu;
    // These two buttons are read by fixed position in the list, not by function type. The data
    // must therefore keep its button order and be long enough for both indexes; a button inserted
    // ahead of them would give the replacement pictures below the wrong size.
    const std::array<float, 4> leaderboardRect = buttons[kLeaderboardButton].rect;
    const glm::vec2 leaderboardSize = kCabinet.size(leaderboardRect[2], leaderboardRect[3]);
    controller.winBetButtonUpLight = Sprite{"ui/doubleup_light.svg", leaderboardSize};
    controller.winBetButtonUp = Sprite{"ui/doubleup_up.svg", leaderboardSize};
    controller.winBetButtonDown = Sprite{"ui/doubleup_down.svg", leaderboardSize};
    parts.boosts.collectBonusButtonUpLight =
        Sprite{"ui/collect_light.svg",
               kCabinet.size(buttons[kCollectBonusButton].rect[2], buttons[kCollectBonusButton].rect[3])};
}

// A machine button whose press acts through the scene's UI, as the panels' buttons do.
void actThroughUi(VegasDudur& controller, ButtonInfo::FunctionType type, std::function<void()> action) {
    // Walks the controller's own list, so it must run after buildButtons. Each entry of the type
    // gets the action, and a type with no entry is passed over silently.
    for (const ButtonInfo& info : controller.buttonInfo) {
        if (info.functionType != type) continue;
        auto& ui = info.sprite->add<platform::UiButton>();
        ui.up = info.buttonUp;
        ui.down = info.buttonDown;
        // Copied rather than moved, because the loop may reach another button of the same type
        // that needs the action too.
        ui.onClick = action;
    }
}

// The menu and home buttons name no operation of the machine; the scene gives them theirs. Home
// leaves for the lobby only while nothing is under way, so no spin or bonus is left half done.
void wireMenuAndHome(VegasDudur& controller) {
    actThroughUi(controller, ButtonInfo::FunctionType::Settings, [&controller] { controller.call("MenuOn"); });
    actThroughUi(controller, ButtonInfo::FunctionType::Lobby, [&controller] {
        // Both conditions are tested at the moment of the press, not when the button is built. If
        // either fails the press does nothing: no message appears and the request is not
        // remembered.
        if (!controller.machineIdle() || !controller.inputOpen()) return;
        const platform::Services& services = controller.world().services();
        // The lobby's scene name is read from the settings on each press, with kLobbyDefault as
        // the fallback, so a setting changed while the machine runs takes effect without
        // rebuilding this scene.
        controller.world().loadScene(
            services.settings->get(handoff::scene::kLobbySetting, handoff::scene::kLobbyDefault));
    });
}

// The plates of the line, bet and win displays, and the words written on the cabinet.
void buildDisplays(Kit& kit, VegasDudur& controller, const SceneData& data) {
    for (std::size_t i = 0; i < data.displays.size(); ++i) {
        const DisplaySpec& spec = data.displays[i];
        Node& plate = kit.sprite("Display " + std::to_string(i), "ui/display_plate.svg", spec.rect, Deck);
        kit.text(plate.name + " Caption", spec.caption, plate.position() + glm::vec3(0, 0.25f, 0), 0.18f,
                 kGold, Labels, &plate);
        // Starts empty; the controller reaches it through displayInfo, where the function type
        // from the data says which number it shows. That type is cast unchecked, like the
        // buttons'.
        Node& value = kit.text(plate.name + " Value", "", plate.position() + glm::vec3(0, -0.1f, 0), 0.36f,
                               Color::white(), Labels, &plate);
        controller.displayInfo.push_back({&value, static_cast<DisplayInfo::FunctionType>(spec.functionType)});
    }
    // The rectangle's height sets the size of the words: 20 pixels gives 20 × 1.3 / 57.14, about
    // 0.46 units. The width only centres the text and does not limit it.
    for (const CaptionSpec& caption : data.captions)
        kit.text("Caption " + caption.text, caption.text, kCabinet.centre(caption.rect),
                 caption.rect[3] * 1.3f / kCabinet.pixelsPerUnit(), kGold, Labels);
}

// The anticipation glow over the last reel, the big-win banner and the coin shower.
void buildWinPresentation(Kit& kit, VegasDudur& controller, VegasDudur::Cues& cues) {
    World& world = kit.world();
    Node& anticipation = world.create("animacijaBonusSpin");
    anticipation.setPosition({kReelX[2], kReelY, 0});
    const glm::vec2 glowSize = kCabinet.size(140, 370);
    anticipation.add<platform::SpriteView>(Sprite{"reels/anticipation.svg", glowSize}, Glow);
    auto& pulse = anticipation.add<platform::FrameAnimation>();
    pulse.clips["pulse"] = {
        {Sprite{"reels/anticipation.svg", glowSize}, Sprite{"reels/anticipation_dim.svg", glowSize}},
        0.12f,
        true};
    // The clip is chosen before the node is switched off, so the controller has only to activate
    // the node to show the glow. It loops over two frames of 0.12 s, a full pulse every 0.24 s.
    pulse.play("pulse");
    anticipation.setActive(false);
    controller.animacijaBonusSpin = &anticipation;

    // Over the marquee, above the reels' top row: it hides none of the symbols that won.
    Node& banner = kit.sprite("BigWin", "fx/bigwin.svg", {42, 56, 385, 200}, Banner);
    // Goes into the cues, not the controller's own fields, because buildWinExplained receives the
    // same cues before they are attached.
    cues.bigWinWords = &kit.text("BigWin Words", "BIG WIN", banner.position() + glm::vec3(0, 0.63f, 0), 0.56f,
                                 kGold, BannerText, &banner);
    controller.bigWinText = &kit.text("BigWinText", "0", banner.position() + glm::vec3(0, -0.7f, 0), 0.62f,
                                      Color::white(), BannerText, &banner);
    // Switched off only after its words and amount are made as children, so a single switch brings
    // up the whole banner.
    banner.setActive(false);
    controller.bigWin = &banner;

    Node& shower = world.create("CoinShower");
    // Half a unit above the top of the view, so coins enter from outside the picture instead of
    // appearing in it.
    shower.setPosition({kCabinet.cameraCentre.x, kCabinet.topEdge() + 0.5f, 0});
    auto& emitter = shower.add<platform::ParticleEmitter>();
    emitter.sprite = Sprite{"fx/coin.svg", {0.6f, 0.6f}};
    emitter.drawOrder = Coins;
    emitter.emitBox = {8.5f, 0.2f};
    emitter.startVelocityMin = {-1.0f, -3.0f};
    emitter.startVelocityMax = {1.0f, 0.0f};
    emitter.gravity = -5.0f;
    // Long enough to cross the whole view: a coin that starts with no downward speed falls 0.5 × 5
    // × 3.2², about 25.6 units, and the view is 14 high. A shorter life or weaker gravity could
    // make coins vanish in mid-air. At 45 a second, about 144 are alive at once.
    emitter.lifetime = 3.2f;
    emitter.ratePerSecond = 45;
    controller.coinShower = &shower;
}

// The word that opens every bonus game: it springs up over the reels, glows three times and
// shrinks away, its last frame empty at 3.1 s, when the game takes over. Its empty sprite shows
// nothing until the clip plays and after it ends.
void buildBonusWord(World& world, PartScenes& parts) {
    Node& word = world.create("BonusText");
    word.setPosition({kCabinet.cameraCentre.x, kReelY, 0});
    const glm::vec2 full = kCabinet.size(420, 176);
    word.add<platform::SpriteView>(Sprite{}, Banner);
    const Sprite plain{"fx/bonus_word.svg", full}, lit{"fx/bonus_word_lit.svg", full};
    // Scales the sprite's size instead of the node, so every frame carries its own size and the
    // node's scale stays untouched.
    auto at = [](const Sprite& sprite, float scale) { return Sprite{sprite.art, sprite.size * scale}; };
    std::vector<Sprite> frames;
    // Seven frames of springing up, overshooting to 1.12 before settling at 1. With three glows of
    // six frames and six shrinking frames that makes 7 + 18 + 6 = 31 frames of 0.1 s, which is
    // where the 3.1 s comes from. Adding or removing a frame moves the moment the word is gone.
    for (const float scale : {0.25f, 0.5f, 0.75f, 1.0f, 1.12f, 1.06f, 1.0f}) frames.push_back(at(plain, scale));
    for (int glow = 0; glow < 3; ++glow) {
        frames.insert(frames.end(), 3, at(lit, 1.03f));
        frames.insert(frames.end(), 3, plain);
    }
    for (const float scale : {1.06f, 0.9f, 0.7f, 0.5f, 0.3f, 0.15f}) frames.push_back(at(lit, scale));
    // The clip does not loop, so the last frame is the one left standing; without this empty one
    // the word would stay on the reels at 0.15 of its size.
    frames.push_back(Sprite{});
    word.add<platform::FrameAnimation>().clips["ShowBonusWord"] = {std::move(frames), 0.1f, false};
    parts.board.bonusInfo.bonusText = &word;
}

// The sound slots, the spin sounds, and the sources of the scatter, bonus and bonus-symbol sounds.
void buildSounds(World& world, VegasDudur& controller, const SceneData& data, PartScenes& parts) {
    const platform::Services& services = world.services();
    // Captures by reference and is used only inside this function, while the services are at hand.
    auto clip = [&](const std::string& file) { return services.audio->load(services.assets->sound(file)); };
    for (const SoundSpec& sound : data.sounds)
        controller.audioInfo.push_back({sound.clipName, sound.volume, clip(sound.file)});
    for (const auto& file : data.spinSounds) controller.spinsAudio.push_back(clip(file));
    Node& special = world.create("SpecialAudio");
    // Gets a player but no clip here, unlike the bonus-symbol source below, whose clip is fixed.
    special.add<platform::SoundPlayer>();
    controller.specialAudio = &special;
    Node& bonusSymbol = world.create("BonusSymbolAudio");
    bonusSymbol.add<platform::SoundPlayer>().clip = clip(data.bonusSymbolSound);
    controller.bonusSymbolAudio = &bonusSymbol;
    Node& music = world.create("MachineMusic");
    auto& musicPlayer = music.add<platform::SoundPlayer>();
    musicPlayer.clip = clip(data.machine.look.music);
    // Looping is set here but playback is not started; the node is handed to the sound part. The
    // Music group puts it under the menu's music slider.
    musicPlayer.loop = true;
    musicPlayer.volume = 0.5f;
    musicPlayer.group = platform::SoundGroup::Music;
    parts.sound.machineMusic = &music;
    Node& click = world.create("ClickAudio");
    auto& clickPlayer = click.add<platform::SoundPlayer>();
    clickPlayer.clip = clip(data.clickSound);
    clickPlayer.volume = 0.7f;
    parts.sound.clickAudio = &click;
}

// The reels take a tap (to stop an autospin, or with turbo to stop the reels), behind the buttons.
void buildReelWindow(World& world, PartScenes& parts) {
    Node& window = world.create("ReelWindow");
    window.setPosition({kReelX[1], kReelY, 1.0f});
    // The width reaches one unit past the centres of the outer reels: 2.35 + 2.45 + 2 = 6.8, or x
    // -3.45 to 3.35, which is the outer edges of the strips. Depth 1 is farther from the camera at
    // z -10 than the buttons' plane, so a button in front takes the tap first.
    window.add<platform::HitBox>(glm::vec3(kReelX[2] - kReelX[0] + 2.0f, 6.0f, 0.2f));
    parts.autospin.reelWindow = &window;
}

// The AUTO button's word or count, and the lamp that says turbo is on.
void buildAutoButton(Kit& kit, PartScenes& parts) {
    // Depends on the name buildButtons gives, "Button " and the function's name, so it must run
    // after it. A machine without this button is allowed for: the count text and the turbo badge
    // then stay unset in the autospin scene.
    Node* button = kit.world().find("Button Auto");
    if (button == nullptr) return;
    parts.autospin.autoCountText =
        &kit.text("AutoCount", "AUTO", kCabinet.centre({8, 147, 50, 11}), 0.19f, kCream, Labels, button);
    Node& badge = kit.sprite("TurboBadge", "ui/turbo_badge.svg", {9, 101, 48, 15}, Labels, button);
    kit.text("TurboBadge Word", "TURBO", badge.position(), 0.15f, Color::white(), Labels + 1, &badge);
    parts.autospin.turboBadge = &badge;
}

// [SECTION] the pick bonus: its board of chests

// The board stands apart from the cabinet and is seen through a camera of its own, over the
// whole reference screen.
constexpr ScreenLayout kBoard{.cameraCentre = {40.0f, 0.0f, -10.0f}, .halfHeight = 7.0f, .aspect = 0.6f};
// In reference pixels. The chest's sprites, its hit box and the opened copy all take their size
// from these two, so they stay aligned when it changes.
constexpr float kChestWidth = 136, kChestHeight = 122;
// A chest's object stands at the middle of its front, where the open chest shows its prize.
constexpr float kChestPivotY = 0.305f;
constexpr int kChestsPerRow = 3;

// Chest centres in reference pixels: rows of three across the field, the last row centred.
glm::vec2 chestCentre(std::size_t index, std::size_t count) {
    // Rounds up, so eight chests give (8 + 2) / 3 = 3 rows. count must be at least 1, because rows
    // - 1 below is unsigned and would wrap at zero; the board's loop asks only for chests that
    // exist.
    const std::size_t rows = (count + kChestsPerRow - 1) / kChestsPerRow;
    const std::size_t row = index / kChestsPerRow;
    // Full rows hold three and the last holds what remains: of eight chests, 8 - 2 × 3 = 2. The
    // test is written row + 1 < rows to avoid subtracting from an unsigned number.
    const std::size_t inRow = row + 1 < rows ? kChestsPerRow : count - row * kChestsPerRow;
    // Offset from the middle of the row, in columns. Chest 7 of eight is second in a row of two: 1
    // - 0.5 = 0.5, so x is 240 + 74 = 314, and its neighbour, chest 6, lands at 166.
    const float column = static_cast<float>(index % kChestsPerRow) - static_cast<float>(inRow - 1) * 0.5f;
    constexpr float kFieldTop = 168, kFieldHeight = 500, kRowPitch = 146;
    // Centres the block of rows on the field's middle at 418. Three rows start at 418 - 146 = 272,
    // and after the 8-pixel lift below their centres are at 264, 410 and 556. The last pedestals
    // then end at 635, clear of the plates that begin at 690.
    const float firstRow = kFieldTop + kFieldHeight * 0.5f - kRowPitch * static_cast<float>(rows - 1) * 0.5f;
    return {240 + column * 148, firstRow + kRowPitch * static_cast<float>(row) - 8};
}

void buildPickBonusBoard(World& world, const MachineDefinition& machine, PartScenes& parts) {
    // A second kit with the board's own layout, so pixel rectangles here land around x = 40. The
    // board's view spans about x 35.8 to 44.2, well clear of the cabinet's right edge near 4.05.
    // Using the cabinet's kit would put the pieces on the machine.
    Kit board(world, kBoard);
    BonusInfo& info = parts.board.bonusInfo;
    Node& cameraNode = scenekit::layoutCamera(world, "BonusCamera", kBoard, Color::rgb(0x0b1030)).node();
    cameraNode.add<platform::SoundPlayer>();
    info.bonusCamera = &cameraNode;
    // The board hangs from its camera, which is active only while the board is shown in place
    // of the machine: until then nothing of it is drawn or hit.
    Node* const root = &cameraNode;
    cameraNode.setActive(false);

    const ReferenceRect screen{0, 0, 480, 800};
    board.sprite("Bonus Board", "bonus/background.svg", screen, Back, root);
    Node& lights = board.sprite("BonusBackground", "bonus/lights_even.svg", screen, Front, root);
    const glm::vec2 screenSize = kBoard.size(480, 800);
    // Two clips share the node: the first alternates even and odd lamps every 0.3 s until
    // something else is played, the second flashes once for 0.3 s in all and ends on the full set.
    auto& lightsAnimation = lights.add<platform::FrameAnimation>();
    lightsAnimation.clips["BonusStart"] = {
        {Sprite{"bonus/lights_even.svg", screenSize}, Sprite{"bonus/lights_odd.svg", screenSize}},
        0.3f,
        true};
    lightsAnimation.clips["BonusEnd"] = {
        {Sprite{"bonus/lights_all.svg", screenSize}, Sprite{"bonus/lights_even.svg", screenSize},
         Sprite{"bonus/lights_all.svg", screenSize}},
        0.1f,
        false};
    lights.add<platform::SoundPlayer>().group = platform::SoundGroup::Music;
    info.bonusBackground = &lights;

    Node& title = board.sprite("Bonus Title", "bonus/title_plate.svg", {30, 34, 420, 120}, Deck, root);
    board.text("Bonus Title Text", "TREASURE BONUS", title.position() + glm::vec3(0, 0.12f, 0), 0.62f, kCream,
               Labels, &title);

    parts.board.openChest = Sprite{"bonus/chest_open.svg", kBoard.size(kChestWidth, kChestHeight)};
    parts.board.closedChest = Sprite{"bonus/chest_closed.svg", kBoard.size(kChestWidth, kChestHeight)};
    // One chest is built for each factor. The list is copied in the data's order, and
    // bonusItemInfo and revealed are filled by the same loop, so index i names the same chest in
    // the last two.
    info.winningAmounts = machine.pickBonusFactors;
    for (std::size_t i = 0; i < machine.pickBonusFactors.size(); ++i) {
        const glm::vec2 at = chestCentre(i, machine.pickBonusFactors.size());
        board.sprite("Pedestal " + std::to_string(i), "bonus/pedestal.svg", {at.x - 70, at.y + 30, 140, 49},
                     Symbols, root);
        Node& chest =
            board.sprite("Chest " + std::to_string(i), "bonus/chest_closed.svg",
                         {at.x - kChestWidth / 2, at.y - kChestHeight / 2, kChestWidth, kChestHeight}, Deck,
                         root);
        chest.tag = "Item";
        const glm::vec2 size = kBoard.size(kChestWidth, kChestHeight);
        const glm::vec3 lift{0, (0.5f - kChestPivotY) * size.y, 0};
        // The node moves down to the chest's front while the pivot set below moves by the same
        // share, so the picture stays where the rectangle put it. The lift is (0.5 - 0.305) × 122,
        // about 23.8 pixels or 0.42 units. Changing only one of the two would shift the chest off
        // its pedestal.
        chest.setPosition(chest.position() - lift);
        auto& renderer = *chest.get<platform::SpriteView>();
        renderer.pivot = {0.5f, kChestPivotY};
        // Picture and hit box both start disabled, apart from the node's own active state, so
        // showing the board does not yet show or offer the chests; they have to be enabled
        // separately. The pedestals are visible at once.
        renderer.enabled = false;
        auto& box = chest.add<platform::HitBox>(glm::vec3(size, 0.2f));
        // Counters the lowered node, so the tap area again covers the whole chest and not a region
        // shifted downwards.
        box.center = lift;
        box.enabled = false;
        chest.add<BonusObjectValue>();
        info.bonusItemInfo.push_back({.object = &chest});

        // In the chest's place once the prizes are revealed: a glow and a tag for a picked one,
        // and the chest opened.
        Node& picked = board.sprite("Chest " + std::to_string(i) + " Picked", "bonus/chest_glow.svg",
                                    {at.x - 84, at.y - 84, 168, 151}, Glow, root);
        Node& tag = board.sprite("Chest " + std::to_string(i) + " Picked Tag", "bonus/picked_tag.svg",
                                 {at.x - 44, at.y + 46, 88, 24}, Labels, &picked);
        board.text(tag.name + " Word", "PICKED", tag.position(), 0.22f, Color::white(), Labels + 1, &tag);
        picked.setActive(false);
        Node& opened = board.sprite(
            "Chest " + std::to_string(i) + " Opened", "bonus/chest_open.svg",
            {at.x - kChestWidth / 2, at.y - kChestHeight / 2, kChestWidth, kChestHeight}, Deck, root);
        // Takes the chest's lowered position and the same pivot, so the open chest appears exactly
        // where the closed one stood.
        opened.setPosition(chest.position());
        opened.get<platform::SpriteView>()->pivot = renderer.pivot;
        opened.setActive(false);
        // Pushed at the same index as the chest in bonusItemInfo. The glow and the opened chest
        // are separate nodes, since each chest gets opened but only a picked one gets the glow.
        parts.board.revealed.push_back({.opened = &opened, .picked = &picked});
    }

    // The picks left and the board's running total, both shown for the whole visit; the hint to
    // pick goes once the prizes are revealed.
    Node& picksPlate =
        board.sprite("Bonus Picks Plate", "ui/display_plate.svg", {46, 690, 173, 83}, Deck, root);
    board.text("Bonus Picks Caption", "PICKS LEFT", picksPlate.position() + glm::vec3(0, 0.38f, 0), 0.26f,
               kGold, Labels, &picksPlate);
    info.bonusAmountText = &board.text("Bonus Picks", "3", picksPlate.position() + glm::vec3(0, -0.16f, 0),
                                       0.6f, Color::white(), Labels, &picksPlate);
    info.bonusInfoParent = &board.text("BonusInfo", "PICK A CHEST!", kBoard.centre({14, 170, 452, 30}), 0.36f,
                                       kGold, Labels, root);
    Node& winPlate = board.sprite("Bonus Win Plate", "ui/display_plate.svg", {261, 690, 173, 83}, Deck, root);
    board.text("Bonus Win Caption", "BONUS WIN", winPlate.position() + glm::vec3(0, 0.38f, 0), 0.26f, kGold,
               Labels, &winPlate);
    parts.board.bonusWinningsText =
        &board.text("Bonus Win", "0", winPlate.position() + glm::vec3(0, -0.16f, 0), 0.6f, Color::white(),
                    Labels, &winPlate);

    // Dark over the board while the machine is shown; it clears as the board comes in.
    info.fadeObjects.push_back(&board.sprite("Bonus Curtain", "bonus/curtain.svg", screen, Overlay, root));
}

// Indicators shown by the boosts and the free spins, the boosts' timers, and the triple-X button.
void buildIndicators(Kit& kit, VegasDudur& controller, PartScenes& parts) {
    BoostsAndOffers::Scene& boosts = parts.boosts;
    Node& scatter = kit.sprite("ScatterIndicator", "ui/scatter_badge.svg", {160, 206, 150, 50}, Labels);
    kit.text("ScatterCaption", "FREE SPINS", scatter.position() + glm::vec3(0, 0.14f, 0), 0.15f, kGold,
             Labels + 1, &scatter);
    controller.scatterCountObject =
        &kit.text("ScatterCount", "0", scatter.position() + glm::vec3(0, -0.1f, 0), 0.3f, Color::white(),
                  Labels + 1, &scatter);
    controller.scatterObject = &scatter;
    // The running boosts' badges line up in the row between the home and menu buttons, over the
    // marquee: clear of its frame, of the reels and of every panel's plate.
    constexpr ReferenceRect kBadge{180.5f, 65, 108, 40};
    // Where a lone badge would sit: the rectangle's middle, 180.5 + 54 = 234.5, is the middle of
    // the 469-pixel screen.
    boosts.badgeRow = kCabinet.centre(kBadge);
    // Distance between neighbouring badges, 114 pixels for a plate of 108, so 6 pixels stay free
    // between them.
    boosts.badgePitch = kCabinet.size(114, 0).x;
    // Builds one boost's plate, icon and timer, and writes the timer's node into timerText before
    // returning the plate. All three plates are created on the same spot and switched off;
    // badgeRow and badgePitch give the boosts part what it needs to spread out those that run.
    // iconRect counts from the badge's top left, so {5, 7} means pixel 185.5, 72.
    auto badge = [&](const std::string& name, const std::string& icon, const ReferenceRect& iconRect,
                     const std::string& timerName, platform::NodeRef& timerText) -> Node& {
        Node& plate = kit.sprite(name, "ui/boost_badge.svg", kBadge, Labels);
        kit.sprite(name + " Icon", icon,
                   {kBadge[0] + iconRect[0], kBadge[1] + iconRect[1], iconRect[2], iconRect[3]}, Labels + 1,
                   &plate);
        timerText = &kit.text(timerName, "00:00", kCabinet.centre({kBadge[0] + 51, kBadge[1], 50, 40}), 0.27f,
                              kCream, Labels + 2, &plate);
        plate.setActive(false);
        return plate;
    };
    boosts.doubleWinIdicator = &badge("DoubleWinIndicator", "ui/x2_badge.svg", {5, 7, 46, 26},
                                      "DoubleWinTimerText", boosts.doubleWinTimerText);
    boosts.tripleWinIdicator = &badge("TripleWinIndicator", "ui/x3_badge.svg", {5, 7, 46, 26},
                                      "TripleTimerText", boosts.TripleTimerText);
    boosts.bonusTimerObject =
        &badge("BonusTimer", "symbols/chest.svg", {7, 1, 38, 38}, "BonusTimerText", boosts.bonusTimerText);

    // Between the menu and the collect button; its picture and attention animation are its own.
    const ReferenceRect tripleRect{411, 112, 50, 56};
    const glm::vec2 size = kCabinet.size(tripleRect[2], tripleRect[3]);
    // The idle picture is first and the running one second. The attention clip below reuses entry
    // 0, so this must be set before it.
    boosts.TriplexTimer = {Sprite{"ui/triplex_idle.svg", size}, Sprite{"ui/triplex_running.svg", size}};
    Node& triple = kit.sprite("TripleX", "ui/triplex_idle.svg", tripleRect, Deck);
    triple.add<platform::HitBox>(glm::vec3(size, 0.2f));
    triple.add<platform::UiButton>().onClick = [&controller] { controller.call("TriplePayoutOn"); };
    // Three idle frames and one glowing, 0.25 s each: the button flashes for a quarter of every
    // second while the clip plays. It is only defined here, not started.
    auto& attention = triple.add<platform::FrameAnimation>();
    attention.clips[BoostsAndOffers::kTripleXAttention] = {
        {boosts.TriplexTimer[0], boosts.TriplexTimer[0], boosts.TriplexTimer[0],
         Sprite{"ui/triplex_glow.svg", size}},
        0.25f,
        true};
    // One node plays all three roles, so hiding or disabling it through one name affects the
    // others as well.
    boosts.TripleX = boosts.TripleButtonImage = boosts.animatorTripleX = &triple;
}

// What an offer's panel adds to the kit's plate: pictures, lines and buttons, placed in pixels of
// the plate from its top left, in the panel's own layers.
class Plate {
public:
    // Only references are kept, so the kit and the panel must outlive the Plate. The Plate itself
    // can be short-lived, as the nodes and actions it creates do not refer back to it.
    Plate(Kit& kit, Node& panel) : kit_(kit), panel_(panel) {}

    // Turns plate pixels into a world position. Pixel y grows downwards and world y upwards, hence
    // the reversed subtraction; the point (kPanelWidth / 2, kPanelHeight / 2) gives the panel's
    // own position. The result is fixed when called, so the panel must already be in its place.
    glm::vec3 at(float x, float y) const {
        const float ppu = kCabinet.pixelsPerUnit();
        return panel_.position() +
               glm::vec3((x - scenekit::kPanelWidth / 2) / ppu, (scenekit::kPanelHeight / 2 - y) / ppu, 0);
    }
    // The layer Panel lies on the plate, PanelItems over it.
    Node& picture(const std::string& name, const std::string& art, const ReferenceRect& rect,
                  scenekit::DrawOrder layer = PanelItems) {
        Node& node = kit_.world().create(panel_.name + " " + name, &panel_);
        // rect gives a top left corner and a size, while the node is placed by its middle, so half
        // the size is added on each axis.
        node.setPosition(at(rect[0] + rect[2] / 2, rect[1] + rect[3] / 2));
        node.add<platform::SpriteView>(Sprite{art, kCabinet.size(rect[2], rect[3])},
                                       Kit::panelOrder(panel_, layer));
        return node;
    }
    Node& line(const std::string& name, const std::string& words, float x, float y, float height, Color color,
               platform::TextAlign align = platform::TextAlign::Center) {
        return kit_.text(panel_.name + " " + name, words, at(x, y), height, color,
                         Kit::panelOrder(panel_, PanelText), &panel_, align);
    }
    // Named "<panel> <name>", as the kit names the buttons of its row.
    // Centred lines, 25 pixels apart from the first's centre down, named "<panel> Line <i>".
    struct Words {
        const char* text;
        Color color = Color::white();
    };
    void lines(float top, std::initializer_list<Words> words) {
        float y = top;
        for (const Words& w : words) {
            // The index comes from the element's address, which works because the list is
            // contiguous and w is a reference; taking w by value would make the subtraction
            // meaningless. Three lines from 160 land at 160, 185 and 210 and are named 0, 1 and 2.
            line("Line " + std::to_string(&w - words.begin()), w.text, scenekit::kPanelWidth / 2, y, 0.26f,
                 w.color);
            y += 25;
        }
    }
    Node& button(const std::string& name, const std::string& label, const ReferenceRect& rect,
                 std::function<void()> action, float labelHeight = 0.26f) {
        // The panel's name goes in front, so equal labels on different panels stay distinct for
        // lookups by name.
        return kit_.button({.name = panel_.name + " " + name,
                            .label = label,
                            .position = at(rect[0] + rect[2] / 2, rect[1] + rect[3] / 2),
                            .size = kCabinet.size(rect[2], rect[3]),
                            .order = Kit::panelOrder(panel_, PanelItems),
                            .action = std::move(action),
                            .labelHeight = labelHeight},
                           &panel_);
    }

private:
    Kit& kit_;
    Node& panel_;
};

// The music and effects volumes in the menu, each a track with a knob that follows the finger.
void buildVolumeSliders(Kit& kit, VegasDudur& controller, Node& menu, MachineSound::Scene& sound) {
    Plate plate(kit, menu);
    const char* names[] = {"MUSIC", "EFFECTS"};
    const platform::SoundGroup groups[] = {platform::SoundGroup::Music, platform::SoundGroup::Effects};
    // names, groups and sound.volumeSliders are matched by index, music first. The rows lie at y
    // 82 and 126.
    for (std::size_t i = 0; i < 2; ++i) {
        const float y = 82 + 44 * static_cast<float>(i);
        plate.line(std::string(names[i]) + " Caption", names[i], 30, y, 0.24f, kGold,
                   platform::TextAlign::Left);
        MachineSound::VolumeSlider& slider = sound.volumeSliders[i];
        slider.group = groups[i];
        slider.track =
            &plate.picture(std::string(names[i]) + " Slider", "ui/slider_track.svg", {130, y - 9, 190, 18});
        // The knob's travel, 174 pixels, not the track's full 190: 8 pixels are left at each end.
        // The fill below has the same width and starts at the same inset, 138, so these numbers
        // have to change together.
        slider.width = kCabinet.size(174, 0).x;
        // Taller and wider than the drawn track, to be easy to hit with a finger. At 40 pixels
        // high it still fits the 44-pixel spacing, so the two sliders' areas do not overlap.
        slider.track->add<platform::HitBox>(glm::vec3(kCabinet.size(210, 40), 0.1f));
        // The group is captured by value because the groups array is gone once this function
        // returns; the press comes much later.
        slider.track->add<platform::UiButton>().onClick = [&controller, group = groups[i]] {
            controller.sound.GrabSlider(group);
        };
        Node& fill = plate.picture(std::string(names[i]) + " Fill", "ui/slider_fill.svg",
                                   {138, y - 4, 174, 8}, scenekit::PanelItems);
        // Anchored at the left end and moved there from the centre that picture() used, so scaling
        // its x makes it grow to the right from the start of the travel.
        fill.get<platform::SpriteView>()->pivot = {0.0f, 0.5f};
        fill.setPosition(plate.at(138, y));
        // Fill and knob share the track's layer, so the order is raised by one and by two to draw
        // track, fill and knob from back to front.
        fill.get<platform::SpriteView>()->drawOrder += 1;
        slider.fill = &fill;
        Node& knob =
            plate.picture(std::string(names[i]) + " Knob", "ui/slider_knob.svg", {300, y - 13, 26, 26});
        knob.get<platform::SpriteView>()->drawOrder += 2;
        slider.knob = &knob;
        slider.value = &plate.line(std::string(names[i]) + " Value", "80%", 370, y, 0.22f, Color::white());
    }
}

// The sound switch in the menu, under the volumes: its speaker picture and its word take the tap.
void buildSoundSwitch(Kit& kit, VegasDudur& controller, Node& menu, MachineSound::Scene& sound) {
    Plate plate(kit, menu);
    constexpr float kRowY = 172;
    plate.line("SOUND Caption", "SOUND", 30, kRowY, 0.24f, kGold, platform::TextAlign::Left);
    // Index 0 is the picture for sound on, index 1 for sound off.
    sound.OnOff = {Sprite{"ui/sound_on.svg", kCabinet.size(40, 40)},
                   Sprite{"ui/sound_off.svg", kCabinet.size(40, 40)}};
    Node& onOff = plate.picture("ONOFF", "ui/sound_on.svg", {130, kRowY - 20, 40, 40});
    auto& hit = onOff.add<platform::HitBox>(glm::vec3(kCabinet.size(110, 44), 0.1f));
    // The box is 110 pixels wide and moved 35 to the right of the picture's middle at 150, so it
    // covers 130 to 240 and takes in the word, which starts at 182.
    hit.center = glm::vec3(kCabinet.size(35, 0).x, 0, 0);  // over the word beside the picture too
    onOff.add<platform::UiButton>().onClick = [&controller] { controller.call("Mute"); };
    sound.ONOFF = &onOff;
    sound.OnOffText = &plate.line("OnOffText", "ON", 182, kRowY, 0.26f, kCream, platform::TextAlign::Left);
}

// Autospin: how many spins, when a win stops them, and turbo.
void buildAutospinPanel(Kit& kit, VegasDudur& controller, Autospin::Scene& autospin) {
    Node& panel = kit.panel(
        {.name = "AutospinPanel",
         .title = "AUTOSPIN",
         .body = {},
         .buttons = {{"TURBO", [&controller] { controller.autospin.ToggleTurbo(); }},
                     {"CLOSE", [&controller] { controller.panels.show(PanelId::AutospinPanel, false); }}},
         .closesInput = true});
    Plate plate(kit, panel);
    plate.line("Count Caption", "SPINS", 200, 64, 0.22f, kGold);
    // Buttons are laid out left to right, each starting 8 pixels after the last one ends: 22, then
    // 88, then 154 for the 58-pixel ones. The row is not wrapped or fitted, so a longer list of
    // counts has to be checked against the plate's width.
    float x = 22;
    for (const int count : Autospin::kAutospinCounts) {
        // kUntilStopped is a marker in the list, not a number to show: it gets words, a wider
        // button and smaller lettering, but it goes to StartAutospin like any other count.
        const bool untilStopped = count == Autospin::kUntilStopped;
        const std::string label = untilStopped ? "UNTIL STOP" : std::to_string(count);
        const float width = untilStopped ? 110 : 58;
        plate.button(
            "Spins " + label, label, {x, 78, width, 44},
            [&controller, count] { controller.autospin.StartAutospin(count); }, untilStopped ? 0.2f : 0.3f);
        x += width + 8;
    }
    plate.line("Limit Caption", "STOP ON A WIN ABOVE", 200, 146, 0.22f, kGold);
    plate.button(
        "Limit Down", "-", {62, 160, 44, 40}, [&controller] { controller.autospin.ChangeWinLimit(-1); },
        0.4f);
    plate.picture("Limit Plate", "ui/display_plate.svg", {114, 158, 172, 44});
    autospin.winLimitText = &plate.line("Limit", "NO LIMIT", 200, 180, 0.26f, Color::white());
    autospin.winLimitText->get<platform::TextView>()->drawOrder += 1;
    plate.button(
        "Limit Up", "+", {294, 160, 44, 40}, [&controller] { controller.autospin.ChangeWinLimit(1); }, 0.4f);
    // Found by the name the kit gives the label of the TURBO button, so renaming the button or the
    // panel above must be repeated here. Keeping the label lets the autospin part change its
    // words.
    autospin.turboText = kit.world().find("AutospinPanel TURBO Label");
    controller.panels.attach(PanelId::AutospinPanel, &panel);
}

// Menu, information, rate, no-connection and triple-win panels leave the machine's input open; the
// offers and the quit question close it. The order of creation is the order of the layers:
// information opens over the menu, and an input-closing panel over any other. The offers' panels
// have no body of the kit's: their pictures and lines are laid out on the plate.
void buildPanels(Kit& kit, VegasDudur& controller, PartScenes& parts) {
    Panels& panels = controller.panels;
    World& world = kit.world();
    // Makes an action that looks the panel up by name when pressed and does nothing if it is not
    // there. It only switches the node off and does not go through the controller, unlike op.
    auto hide = [&world](const std::string& name) {
        return [&world, name] {
            if (Node* panel = world.find(name)) panel->setActive(false);
        };
    };
    // Makes an action that runs a controller operation by name. The name is copied into the
    // action, since the string passed in does not last until the press. It is plain text that
    // nothing here checks, so a new button needs a name that call knows.
    auto op = [&controller](const std::string& name) {
        return [&controller, name] { controller.call(name); };
    };
    Node& menu = kit.panel({.name = "MenuPanel",
                            .title = "MENU",
                            .body = {},
                            .buttons = {{"INFO", op("InfoOn")}, {"CLOSE", op("MenuQuit")}}});
    panels.attach(PanelId::MenuPanel, &menu);
    buildVolumeSliders(kit, controller, menu, parts.sound);
    buildSoundSwitch(kit, controller, menu, parts.sound);
    Node& info = kit.panel({.name = "InfoPanel",
                            .title = "HOW TO PLAY",
                            .body = {"Pick your lines and bet, then SPIN.", "Symbols pay in any order; a lone",
                                     "cherry pays too, and wilds stand in.", "Coins have no cash value."},
                            .buttons = {{"CLOSE", op("InfoQuit")}, {"PRIVACY", op("PrivacyPolicy")}}});
    Plate(kit, info).button("PAYTABLE", "PAYTABLE", {115, 170, 170, 40}, op("PaytableOn"), 0.26f);
    panels.attach(PanelId::InfoPanel, &info);
    // Built right after the information panel, which opens it, so that it lies above that panel;
    // moved before it, the table would open underneath.
    buildPaytableScreen(kit, controller);

    Node& triple =
        kit.panel({.name = "TriplePayoutPanel",
                   .title = "TRIPLE WINS",
                   .body = {},
                   .buttons = {{"USE A CHARGE", op("TriplexButton")}, {"CLOSE", op("TriplePayoutQuit")}}});
    Plate triplePlate(kit, triple);
    triplePlate.picture("Badge", "ui/x3_badge.svg", {70, 70, 112, 64});
    triplePlate.picture("Charges Plate", "ui/display_plate.svg", {236, 68, 108, 68});
    triplePlate.line("Charges Caption", "CHARGES", 290, 82, 0.2f, kGold);
    parts.boosts.TripleBrText = &triplePlate.line("Charges", "0", 290, 110, 0.46f, Color::white());
    triplePlate.lines(160, {{"Spend a charge: every win pays"},
                            {"triple for 60 s; a double win waits."},
                            {"Each new level brings a charge.", kCream}});
    panels.attach(PanelId::TriplePayoutPanel, &triple);
    // The button belongs to the panel's own row, which returns no reference, so it is looked up by
    // panel name and label. It can only follow the panel's creation, and changing the label breaks
    // the lookup.
    parts.boosts.TripleXButton = world.find("TriplePayoutPanel USE A CHARGE");

    Node& rate = kit.panel({.name = "RateUsPanel",
                            .title = "ENJOYING ZORVELLA?",
                            .body = {},
                            .buttons = {{"RATE IT NOW", op("rateuson")}, {"NO THANKS", op("rateusoff")}}});
    Plate ratePlate(kit, rate);
    ratePlate.picture("Stars", "ui/stars.svg", {90, 72, 220, 44});
    ratePlate.lines(
        152,
        {{"If you like the game, please"}, {"rate it in the store."}, {"Thank you for playing!", kCream}});
    panels.attach(PanelId::RateUsPanel, &rate);

    Node& offline = kit.panel({.name = "NoInternetPanel",
                               .title = "NO CONNECTION",
                               .body = {},
                               .buttons = {{"CLOSE", op("CloseInternetPanel")}}});
    Plate offlinePlate(kit, offline);
    offlinePlate.picture("Signal", "ui/no_signal.svg", {155, 64, 90, 70});
    offlinePlate.lines(156, {{"Videos need a network connection."},
                             {"Connect, then try again."},
                             {"Nothing was spent.", kCream}});
    panels.attach(PanelId::NoInternetPanel, &offline);

    // These short panels need no additions of their own, so the node goes straight from the kit to
    // attach.
    panels.attach(PanelId::BonusSpinPanel, &kit.panel({.name = "BonusSpinPanel",
                                                       .title = "BONUS SPIN",
                                                       .body = {"Your bonus game is ready!"},
                                                       .buttons = {{"PLAY", op("BonusSpinWin")}},
                                                       .closesInput = true,
                                                       .height = scenekit::kShortPanelHeight,
                                                       .art = scenekit::kShortPanelArt}));

    Node& broke = kit.panel({.name = "OutOfMoneyPanel",
                             .title = "OUT OF COINS",
                             .body = {},
                             .buttons = {{"GET 1000", op("GetCoin")}, {"CLOSE", hide("OutOfMoneyPanel")}},
                             .closesInput = true});
    Plate brokePlate(kit, broke);
    brokePlate.picture("Coins", "ui/coin_stack.svg", {140, 64, 120, 70});
    brokePlate.lines(160,
                     {{"Your balance is below 10 coins."}, {"Take 1000 coins on us and play on!", kCream}});
    panels.attach(PanelId::isOutofMoney, &broke);

    Node& offer = kit.panel({.name = "DoubleWinPanel",
                             .title = "DOUBLE WINS",
                             .body = {},
                             .buttons = {{"WATCH NOW", op("watchnow")}, {"NOT NOW", op("notnow")}},
                             .closesInput = true});
    Plate offerPlate(kit, offer);
    offerPlate.picture("Badge", "ui/x2_badge.svg", {158, 62, 84, 48});
    offerPlate.lines(132, {{"Watch a short video and every"}, {"win pays double for 5 minutes!"}});
    offerPlate.button("DON'T OFFER AGAIN", "DON'T OFFER AGAIN", {110, 178, 180, 32}, op("dontofferagain"),
                      0.2f);
    panels.attach(PanelId::DoubleWinPanel, &offer);

    Node& boost = kit.panel({.name = "BoostPanel",
                             .title = "BOOSTS",
                             .body = {},
                             .buttons = {{"CLOSE", op("quitboostpanel")}},
                             .closesInput = true});
    Plate boostPlate(kit, boost);
    struct Offer {
        const char* name;
        const char* title;
        const char* line;
        const char* art;
        ReferenceRect artRect;  // inside the row
        // Passed to op, so it must name an operation of the controller.
        const char* operation;
    };
    const Offer offers[] = {
        {"Double",
         "DOUBLE WINS",
         "Every win x2 for 5 min",
         "ui/x2_badge.svg",
         {10, 13, 70, 40},
         "Doublepayout"},
        {"Bonus", "MORE BONUS", "More chests for 2 min", "symbols/chest.svg", {12, 0, 66, 66}, "Morebonus"},
    };
    // Rows start at y 64 and 138 and are 66 high, which leaves 8 pixels between them. Everything
    // in a row is placed relative to its top, so another offer only needs another entry in the
    // table, as far as the plate has room.
    for (std::size_t i = 0; i < std::size(offers); ++i) {
        const Offer& o = offers[i];
        const float top = 64 + 74 * static_cast<float>(i);
        boostPlate.picture(std::string(o.name) + " Row", "ui/offer_row.svg", {14, top, 372, 66}, Panel);
        boostPlate.picture(std::string(o.name) + " Picture", o.art,
                           {14 + o.artRect[0], top + o.artRect[1], o.artRect[2], o.artRect[3]});
        boostPlate.line(std::string(o.name) + " Title", o.title, 110, top + 22, 0.28f, kGold,
                        platform::TextAlign::Left);
        boostPlate.line(std::string(o.name) + " Line", o.line, 110, top + 45, 0.21f, Color::white(),
                        platform::TextAlign::Left);
        Node& watch = boostPlate.button(std::string("WATCH ") + o.name, "WATCH", {284, top + 12, 92, 42},
                                        op(o.operation), 0.24f);
        // Only the first offer's button is kept, for the double-win boost, so "Double" must remain
        // the first entry.
        if (i == 0) parts.boosts.boostDoubleWinButton = &watch;
    }
    panels.attach(PanelId::boostPanel, &boost);

    buildAutospinPanel(kit, controller, parts.autospin);

    panels.attach(PanelId::QuitPanel, &kit.panel({.name = "QuitPanel",
                                                  .title = "LEAVE?",
                                                  .body = {"Your coins are saved."},
                                                  .buttons = {{"YES", op("YesQuit")}, {"NO", op("NoQuit")}},
                                                  .closesInput = true,
                                                  .height = scenekit::kShortPanelHeight,
                                                  .art = scenekit::kShortPanelArt}));
}

// Every retained button of the scene clicks through the click behaviour, on the machine's click
// source; the machine's own buttons click in Click.
void addClickSounds(World& world, const platform::NodeRef& clickAudio) {
    world.forEachNode([&clickAudio](Node& node) {
        const auto* button = node.get<platform::UiButton>();
        // Buttons without an action are left silent. Since the test is made during this one walk,
        // a button that gets its action later would be silent too, so this has to run after the
        // builders that set actions. The sliders, the sound switch, and the menu and home buttons
        // are all included.
        if (button == nullptr || !button->onClick) return;
        node.add<behaviours::ButtonClick>().SoundSource = clickAudio;
    });
}

}  // namespace

void buildZuruduRoz(World& world) {
    Kit kit(world, kCabinet);
    std::string error;
    const platform::Services& services = world.services();
    // The stored choice decides which machine's data is read. On failure the result is empty and
    // error holds the reason, which the error scene both logs and shows.
    auto loaded = loadSceneData(*services.assets, chosenMachine(*services.store), error);
    if (!loaded) {
        buildErrorScene(kit, error);
        return;
    }
    // Refers into loaded, which ends with this function, so whatever has to last beyond the build
    // must be copied out of it.
    const SceneData& data = *loaded;
    platform::log::line("ZuruduRoz: playing the machine " + data.machineName);
    platform::Camera& camera = buildCamera(world, scenekit::colorOf(data.machine.look.backdrop));
    // The camera's node carries the controller, the paytable and a sound player, so they share its
    // life. Many button actions hold a reference to the controller and rely on it staying there.
    Node& cameraNode = camera.node();
    cameraNode.add<platform::SoundPlayer>();
    buildCabinet(kit, data.machine.look);
    const VegasDudur::ProfileDisplays profileDisplays = buildProfilePanels(kit);
    auto& controller = cameraNode.add<VegasDudur>();
    controller.attach(profileDisplays);
    cameraNode.add<Paytable>();
    configureMachine(controller, data.machine);
    buildPaylines(kit, controller, data.machine.paylines);
    // Gathers what several builders contribute; the controller's parts receive it only at the end,
    // when it is complete.
    PartScenes parts;
    buildButtons(kit, controller, data.buttons, parts);
    buildDisplays(kit, controller, data);
    // Needs the list made by buildButtons, and must come before addClickSounds, because it creates
    // the buttons that the walk looks for.
    wireMenuAndHome(controller);
    VegasDudur::Cues cues;
    buildWinPresentation(kit, controller, cues);
    buildWinExplained(kit, controller, data.machine.look, cues);
    // Attached only after both builders above have had the cues; attaching sooner could leave out
    // what the second one adds.
    controller.attach(cues);
    buildBonusWord(world, parts);
    buildSounds(world, controller, data, parts);
    buildReelWindow(world, parts);
    buildAutoButton(kit, parts);
    buildIndicators(kit, controller, parts);
    buildPickBonusBoard(world, data.machine, parts);
    buildPanels(kit, controller, parts);
    // Runs after the last builder that makes buttons, and after buildSounds, which creates the
    // click source it passes on.
    addClickSounds(world, parts.sound.clickAudio);
    controller.autospin.attach(parts.autospin);
    controller.boosts.attach(parts.boosts);
    // Moved rather than copied, as this scene holds lists of chests and prizes; parts.board must
    // not be used after this.
    controller.pickBoard.attach(std::move(parts.board));
    controller.sound.attach(parts.sound);
}

}  // namespace dudur
