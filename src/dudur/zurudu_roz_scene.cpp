#include "dudur/zurudu_roz_scene.h"

#include <algorithm>
#include <filesystem>

#include "dudur/vegas_dudur.h"
#include "platform/audio/sound_player.h"
#include "platform/core/assets.h"
#include "platform/core/data_file.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/text_file.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "profile/user_data.h"

namespace dudur {
namespace {

using platform::DataDocument;
using platform::DataReader;
using platform::DataValue;
using platform::Color;
using platform::Node;
using platform::Sprite;
using platform::World;

// [SECTION] layout: the cabinet art is 469 × 800 reference pixels, 57.14 pixels a world unit.
constexpr float kPixelsPerUnit = 800.0f / 14.0f;
constexpr glm::vec3 kCameraCentre{-0.05f, -0.6f, -10.0f};
constexpr float kCameraHalfHeight = 7.0f;
constexpr float kCameraAspect = 0.5859375f;
const float kLeftEdge = kCameraCentre.x - kCameraHalfHeight * kCameraAspect;
const float kTopEdge = kCameraCentre.y + kCameraHalfHeight;

glm::vec2 worldSize(float w, float h) { return {w / kPixelsPerUnit, h / kPixelsPerUnit}; }
glm::vec3 worldCentre(const std::array<float, 4>& r) {
    return {kLeftEdge + (r[0] + r[2] * 0.5f) / kPixelsPerUnit, kTopEdge - (r[1] + r[3] * 0.5f) / kPixelsPerUnit, 0.0f};
}

enum Order { Back = 0, Strip = 1, Symbols = 2, Front = 3, Glow = 4, Lines = 5, LineBoxes = 6, Deck = 7, Labels = 8,
             Banner = 20, BannerText = 21, Coins = 22, Overlay = 30, Panel = 31, PanelItems = 32, PanelText = 33 };

const Color kGold = Color::rgb(0xffd45a);
const Color kCream = Color::rgb(0xfff1a8);
const Color kOutline = Color::rgb(0x1a0b2a);

Node& sprite(World& world, const std::string& name, const std::string& art, const std::array<float, 4>& rect, int order,
             Node* parent = nullptr) {
    Node& node = world.create(name, parent);
    node.setPosition(worldCentre(rect));
    node.add<platform::SpriteView>(Sprite{art, worldSize(rect[2], rect[3])}, order);
    return node;
}

Node& text(World& world, const std::string& name, const std::string& value, glm::vec3 position, float height, Color color,
           int order, Node* parent = nullptr, platform::TextAlign align = platform::TextAlign::Center) {
    Node& node = world.create(name, parent);
    node.setPosition(position);
    auto& mesh = node.add<platform::TextView>();
    mesh.text = value;
    mesh.characterSize = height;
    mesh.color = color;
    mesh.drawOrder = order;
    mesh.align = align;
    mesh.outline = Color{kOutline.r, kOutline.g, kOutline.b, 0.9f};
    return node;
}

// [SECTION] data

// Counts and ranges of the authored scene: room to spare around the authored file; positions
// and sizes in reference pixels of the cabinet art.
constexpr std::size_t kMaxSounds = 32, kMaxSpinSounds = 16, kMaxButtons = 32, kMaxDisplays = 16,
                      kMaxCaptions = 32;
constexpr float kMinEdge = -800, kMaxEdge = 1600, kMinSide = 1, kMaxSide = 1600;

constexpr std::initializer_list<const char*> kButtonFunctions = {
    "Spin",   "DecreaseLines", "IncreaseLines", "DecreaseBet", "IncreaseBet", "PayTable",
    "MaxBet", "Settings",      "Lobby",         "Boost",       "CollectBonus"};
constexpr std::initializer_list<const char*> kDisplayFunctions = {"LineCount", "BetAmount", "TotalBet",
                                                                  "TotalWin"};

bool readRect(DataReader& reader, DataValue object, const std::string& path, std::array<float, 4>& out) {
    const auto rect = reader.array(object, path, "rect", 4, 4, true);
    if (!rect) return false;
    const std::string at = DataReader::join(path, "rect");
    for (std::size_t i = 0; i < 4; ++i) {
        const bool side = i >= 2;
        if (!reader.floatValue((*rect)[i], DataReader::index(at, i), out[i], side ? kMinSide : kMinEdge,
                               side ? kMaxSide : kMaxEdge))
            return false;
    }
    return true;
}

bool readMachineName(DataReader& reader, DataValue root, std::string& out) {
    if (!root.isObject()) return reader.fail("(top level)", "expected an object");
    reader.warnUnknown(
        root, "", {"machine", "sounds", "spinSounds", "bonusSymbolSound", "buttons", "captions", "displays"});
    if (!reader.requireString(root, "", "machine", out)) return false;
    const std::filesystem::path name(out);
    const bool inside = !name.empty() && name.is_relative() &&
                        std::none_of(name.begin(), name.end(), [](const auto& part) { return part == ".."; });
    return inside ||
           reader.fail("machine", "expected a file name under the assets folder, got \"" + out + "\"");
}

bool readSound(DataReader& reader, DataValue entry, const std::string& at, SoundSpec& spec) {
    return reader.requireString(entry, at, "file", spec.file) &&
           reader.readString(entry, at, "clipName", spec.clipName) &&
           reader.readFloat(entry, at, "volume", spec.volume, 0, 1);
}

bool readButton(DataReader& reader, DataValue entry, const std::string& at, ButtonSpec& spec) {
    ButtonInfo::FunctionType type{};
    if (!reader.requireEnum(entry, at, "function", kButtonFunctions, type)) return false;
    spec.functionType = static_cast<int>(type);
    return reader.requireString(entry, at, "up", spec.up) &&
           reader.requireString(entry, at, "down", spec.down) && readRect(reader, entry, at, spec.rect) &&
           reader.readString(entry, at, "label", spec.label) &&
           reader.readBool(entry, at, "hidden", spec.hidden);
}

bool readDisplay(DataReader& reader, DataValue entry, const std::string& at, DisplaySpec& spec) {
    DisplayInfo::FunctionType type{};
    if (!reader.requireEnum(entry, at, "function", kDisplayFunctions, type)) return false;
    spec.functionType = static_cast<int>(type);
    return readRect(reader, entry, at, spec.rect) && reader.readString(entry, at, "caption", spec.caption);
}

bool readCaption(DataReader& reader, DataValue entry, const std::string& at, CaptionSpec& spec) {
    return reader.requireString(entry, at, "text", spec.text) && readRect(reader, entry, at, spec.rect);
}

bool readScene(DataReader& reader, DataValue root, SceneData& data) {
    if (!reader.readObjects(root, "sounds", 3, kMaxSounds, true, {"clipName", "file", "volume"}, data.sounds,
                            readSound))
        return false;
    const auto spins = reader.array(root, "", "spinSounds", 1, kMaxSpinSounds, true);
    if (!spins) return false;
    data.spinSounds.resize(spins->size());
    for (std::size_t i = 0; i < spins->size(); ++i)
        if (!reader.stringValue((*spins)[i], DataReader::index("spinSounds", i), data.spinSounds[i]))
            return false;
    if (!reader.readString(root, "", "bonusSymbolSound", data.bonusSymbolSound) ||
        !reader.readObjects(root, "buttons", 9, kMaxButtons, true,
                            {"function", "up", "down", "rect", "label", "hidden"}, data.buttons,
                            readButton) ||
        !reader.readObjects(root, "displays", 0, kMaxDisplays, true, {"function", "rect", "caption"},
                            data.displays, readDisplay) ||
        !reader.readObjects(root, "captions", 0, kMaxCaptions, false, {"text", "rect"}, data.captions,
                            readCaption))
        return false;
    if (data.buttons[5].functionType != static_cast<int>(ButtonInfo::FunctionType::PayTable))
        return reader.fail("buttons[5].function", "entry 5 must be the PayTable button");
    if (data.buttons[8].functionType != static_cast<int>(ButtonInfo::FunctionType::CollectBonus))
        return reader.fail("buttons[8].function", "entry 8 must be the CollectBonus button");
    return true;
}

}  // namespace

std::optional<SceneData> parseSceneData(const std::string& jsonText, const std::string& fileName,
                                        const platform::Assets& assets, std::string& error) {
    DataReader reader(fileName);
    DataDocument root;
    std::string machineFile;
    if (!reader.parse(jsonText, root) || !readMachineName(reader, root.root(), machineFile)) {
        error = reader.error();
        return std::nullopt;
    }
    auto machine = loadMachineFile(assets.path(machineFile), error);
    if (!machine) return std::nullopt;
    SceneData data;
    data.machine = std::move(*machine);
    if (!readScene(reader, root.root(), data)) {
        error = reader.error();
        return std::nullopt;
    }
    return data;
}

std::optional<SceneData> loadSceneData(const platform::Assets& assets, std::string& error) {
    const std::string path = assets.path("scenes/ZuruduRoz.json");
    std::string text;
    if (!platform::readTextFile(path, text, error)) return std::nullopt;
    return parseSceneData(text, "ZuruduRoz.json", assets, error);
}

namespace {

struct PanelButton {
    std::string label;
    std::function<void()> action;
};

struct PanelSpec {
    std::string name;
    std::string title;
    std::vector<std::string> body;
    std::vector<PanelButton> buttons;
    // A panel that closes the machine's input dims the whole screen and takes every press;
    // the others take only the presses on their own plate.
    bool closesInput = false;
};

// Panels are drawn in layers, a later layer wholly above an earlier one, so a panel opened
// over another hides it.
constexpr int kPanelLayerOrders = PanelText - Overlay + 1;

// A panel: the plate, a title, a few lines and its buttons side by side inside the frame.
Node& makePanel(World& world, const PanelSpec& spec, int layer) {
    const int lift = kPanelLayerOrders * layer;
    Node& panel = world.create(spec.name);
    panel.setPosition({kCameraCentre.x, kCameraCentre.y, 0});
    if (spec.closesInput) {
        Node& dim = world.create(spec.name + " Dim", &panel);
        dim.add<platform::RectView>(glm::vec2(10, 16), Color{0.02f, 0.0f, 0.06f, 0.7f}, Overlay + lift);
        dim.add<platform::HitBox>(glm::vec3(10, 16, 0.1f));
        dim.add<platform::UiButton>();
    }
    constexpr float kPlateWidth = 400, kPlateHeight = 300;
    Node& plate = world.create(spec.name + " Plate", &panel);
    plate.add<platform::SpriteView>(Sprite{"ui/panel.svg", worldSize(kPlateWidth, kPlateHeight)},
                                    Panel + lift);
    plate.add<platform::HitBox>(glm::vec3(worldSize(kPlateWidth, kPlateHeight), 0.1f));
    plate.add<platform::UiButton>();  // a press on the panel is not the machine's
    const float top = kCameraCentre.y + worldSize(0, kPlateHeight).y * 0.5f;
    text(world, spec.name + " Title", spec.title, {kCameraCentre.x, top - 0.48f, 0}, 0.42f, kGold,
         PanelText + lift, &panel);
    for (std::size_t i = 0; i < spec.body.size(); ++i)
        text(world, spec.name + " Line " + std::to_string(i), spec.body[i],
             {kCameraCentre.x, top - 1.35f - 0.45f * static_cast<float>(i), 0}, 0.3f, Color::white(),
             PanelText + lift, &panel);
    // The buttons share the width inside the gold rim.
    constexpr float kInnerWidth = kPlateWidth - 40, kGap = 12;
    const auto count = static_cast<float>(spec.buttons.size());
    const float buttonWidth = std::min(150.0f, (kInnerWidth - kGap * (count - 1)) / count);
    const glm::vec2 size = worldSize(buttonWidth, 52);
    const float spacing = worldSize(buttonWidth + kGap, 0).x;
    const float first = kCameraCentre.x - spacing * 0.5f * (count - 1);
    for (std::size_t i = 0; i < spec.buttons.size(); ++i) {
        const PanelButton& entry = spec.buttons[i];
        Node& button = world.create(spec.name + " " + entry.label, &panel);
        button.setPosition({first + spacing * static_cast<float>(i), top - 4.35f, 0});
        button.add<platform::SpriteView>(Sprite{"ui/button_plate_up.svg", size}, PanelItems + lift);
        button.add<platform::HitBox>(glm::vec3(size, 0.1f));
        auto& ui = button.add<platform::UiButton>();
        ui.onClick = entry.action;
        ui.up = Sprite{"ui/button_plate_up.svg", size};
        ui.down = Sprite{"ui/button_plate_down.svg", size};
        text(world, spec.name + " " + entry.label + " Label", entry.label, button.position(), 0.3f,
             Color::white(), PanelText + lift, &button);
    }
    panel.setActive(false);
    return panel;
}

void buildErrorScene(World& world, const std::string& error) {
    platform::log::line("ZuruduRoz: scene data refused: " + error);
    Node& camera = world.create("SlotCamera");
    camera.localPosition = kCameraCentre;
    auto& cam = camera.add<platform::Camera>();
    cam.halfHeight = kCameraHalfHeight;
    cam.background = Color::rgb(0x140a24);
    text(world, "Error Title", "The machine cannot start", {kCameraCentre.x, 1.0f, 0}, 0.4f, kGold, Labels);
    text(world, "Error Text", error, {kCameraCentre.x, 0.2f, 0}, 0.18f, Color::white(), Labels);
}

}  // namespace

void buildZuruduRoz(World& world) {
    const platform::Services& services = world.services();
    std::string error;
    auto loaded = loadSceneData(*services.assets, error);
    if (!loaded) {
        buildErrorScene(world, error);
        return;
    }
    const SceneData& data = *loaded;
    const MachineDefinition& machine = data.machine;
    platform::AudioDevice* audio = services.audio;
    auto clip = [&](const std::string& file) { return audio->load(services.assets->sound(file)); };

    Node& cameraNode = world.create("SlotCamera");
    cameraNode.localPosition = kCameraCentre;
    auto& camera = cameraNode.add<platform::Camera>();
    camera.halfHeight = kCameraHalfHeight;
    camera.aspect = kCameraAspect;
    camera.background = Color::rgb(0x0b1030);
    cameraNode.add<platform::SoundPlayer>();

    // The cabinet: back layer, reel strips, and the face drawn over the scrolling symbols.
    const std::array<float, 4> screen{0, 0, 469, 800};
    sprite(world, "Cabinet Back", "cabinet/background.svg", screen, Back);
    const float reelX[3] = {-2.45f, -0.05f, 2.35f};
    for (int r = 0; r < 3; ++r) {
        Node& strip = world.create("Reel Strip " + std::to_string(r));
        strip.setPosition({reelX[r], -1.15f, 0});
        strip.add<platform::SpriteView>(Sprite{"reels/strip.svg", {2.0f, 6.0f}}, Strip);
    }
    sprite(world, "Cabinet Front", "cabinet/front.svg", screen, Front);
    Node& marquee = sprite(world, "Marquee", "cabinet/marquee.svg", {60, 118, 350, 110}, Deck);
    text(world, "Title", "ZORVELLA", marquee.position() + glm::vec3(0, 0.05f, 0), 0.95f, kGold, Labels);
    // Not a dialog: one line in the gap under the marquee, for as long as nothing can be saved.
    if (!world.services().store->savesToDisk())
        text(world, "NoSaveNotice", "Progress cannot be saved on this device",
             worldCentre({60, 229, 350, 20}), 0.26f, kCream, Labels);

    // The profile's panels.
    Node& coinInfo = sprite(world, "CoinInfo", "ui/coin_panel.svg", {8, 8, 176, 44}, Deck);
    text(world, "CoinText", "0", worldCentre({52, 8, 126, 44}), 0.36f, kCream, Labels, &coinInfo);
    Node& expInfo = sprite(world, "ExpInfo", "ui/exp_panel.svg", {190, 8, 164, 44}, Deck);
    Node& expBar = world.create("ExpBar", &expInfo);
    expBar.setPosition({kLeftEdge + 224.0f / kPixelsPerUnit, kTopEdge - 30.0f / kPixelsPerUnit, 0});
    auto& bar = expBar.add<platform::SpriteView>(
        Sprite{"ui/exp_fill.svg", glm::vec2(122.0f / kPixelsPerUnit / profile::UserData::kExpBarFullScale, 14.0f / kPixelsPerUnit)},
        Labels);
    bar.pivot = {0.0f, 0.5f};
    expBar.localScale.x = 0;
    text(world, "ExpText", "0 / 1000", worldCentre({224, 4, 122, 22}), 0.2f, Color::white(), Labels + 1, &expInfo);
    Node& levelInfo = sprite(world, "LevelInfo", "ui/level_panel.svg", {360, 8, 100, 44}, Deck);
    text(world, "LevelText", "1", worldCentre({398, 8, 56, 44}), 0.38f, kCream, Labels, &levelInfo);

    auto& controller = cameraNode.add<VegasDudur>();
    cameraNode.add<Paytable>();
    controller.prefabUserData = profile::makeUserData;
    controller.payoutOrder = machine.payoutOrder;
    controller.iconsPerReel = machine.iconsPerReel;
    controller.iconsPerReelDifference = machine.iconsPerReelDifference;
    controller.iconSize = machine.iconSize;
    controller.reboundAmount = machine.reboundAmount;
    controller.reboundSpeed = machine.reboundSpeed;
    controller.maxBet = machine.maxBet;
    controller.tempScatter = machine.tempScatter;
    for (const SymbolSpec& symbol : machine.symbols) {
        IconInfo icon;
        icon.Name = symbol.name;
        icon.sprite = Sprite{symbol.sprite, {2.0f, 2.0f}};
        // Frame 0 is the still image, which the animation returns to when it ends.
        if (!symbol.animation.empty()) icon.spriteAnimation.push_back(icon.sprite);
        for (const auto& frame : symbol.animation) icon.spriteAnimation.push_back(Sprite{frame, {2.0f, 2.0f}});
        icon.animatedFramesPerSecond = symbol.animatedFramesPerSecond;
        icon.iconType = symbol.iconType;
        icon.frequency = symbol.frequency;
        icon.xTwo = symbol.xTwo;
        icon.xThree = symbol.xThree;
        icon.xFour = symbol.xFour;
        icon.xFive = symbol.xFive;
        controller.iconInfo.push_back(icon);
    }
    for (const SoundSpec& sound : data.sounds) controller.audioInfo.push_back({sound.clipName, sound.volume, clip(sound.file)});
    for (const auto& file : data.spinSounds) controller.spinsAudio.push_back(clip(file));

    // Paylines: a connector and one segment per reel, with numbered label boxes at the sides.
    for (std::size_t i = 0; i < machine.paylines.size(); ++i) {
        const PaylineSpec& spec = machine.paylines[i];
        LineInfo line;
        line.LineNumbers.firstReel = spec.rows[0];
        line.LineNumbers.secondReel = spec.rows[1];
        line.LineNumbers.thirdReel = spec.rows[2];
        line.lineBoxPosition = {spec.lineBoxPosition[0], spec.lineBoxPosition[1], spec.lineBoxPosition[2]};
        line.thisColor = Color{spec.color[0], spec.color[1], spec.color[2], spec.color[3]};
        Node& parent = world.create("Line " + std::to_string(i + 1));
        parent.add<platform::LineView>().drawOrder = Lines;
        for (int r = 0; r < 3; ++r) world.create("Segment " + std::to_string(r), &parent).add<platform::LineView>().drawOrder = Lines;
        line.lineParent = &parent;
        Node& box = world.create("Line Box " + std::to_string(i + 1));
        box.setPosition(line.lineBoxPosition);
        box.add<platform::SpriteView>(Sprite{"ui/line_box.svg", worldSize(28, 40)}, LineBoxes).color = line.thisColor;
        text(world, "Line Number " + std::to_string(i + 1), std::to_string(i + 1), line.lineBoxPosition, 0.3f,
             Color::white(), LineBoxes + 1, &box);
        controller.linesInfo.lineInfo.push_back(line);
    }

    // The machine's buttons and displays.
    Node& buttonsMenu = world.create("ButtonsMenu");
    for (std::size_t i = 0; i < data.buttons.size(); ++i) {
        const ButtonSpec& spec = data.buttons[i];
        const auto type = static_cast<ButtonInfo::FunctionType>(spec.functionType);
        Node& node = sprite(world, std::string("Button ") + functionName(type), spec.up, spec.rect, Deck);
        if (type == ButtonInfo::FunctionType::Settings || type == ButtonInfo::FunctionType::Lobby) node.setParent(&buttonsMenu);
        node.add<platform::HitBox>(glm::vec3(worldSize(spec.rect[2], spec.rect[3]), 0.2f));
        if (!spec.label.empty()) text(world, node.name + " Label", spec.label, node.position() + glm::vec3(0, -0.02f, 0), 0.34f, Color::white(), Labels, &node);
        if (spec.hidden) node.setActive(false);
        ButtonInfo info;
        info.sprite = &node;
        info.buttonUp = Sprite{spec.up, worldSize(spec.rect[2], spec.rect[3])};
        info.buttonDown = Sprite{spec.down, worldSize(spec.rect[2], spec.rect[3])};
        info.functionType = type;
        controller.buttonInfo.push_back(info);
    }
    const std::array<float, 4> leaderboardRect = data.buttons[5].rect;
    const glm::vec2 leaderboardSize = worldSize(leaderboardRect[2], leaderboardRect[3]);
    controller.winBetButtonUpLight = Sprite{"ui/doubleup_light.svg", leaderboardSize};
    controller.winBetButtonUp = Sprite{"ui/doubleup_up.svg", leaderboardSize};
    controller.winBetButtonDown = Sprite{"ui/doubleup_down.svg", leaderboardSize};
    controller.collectBonusButtonUpLight = Sprite{"ui/collect_light.svg", worldSize(data.buttons[8].rect[2], data.buttons[8].rect[3])};
    for (std::size_t i = 0; i < data.displays.size(); ++i) {
        const DisplaySpec& spec = data.displays[i];
        Node& plate = sprite(world, "Display " + std::to_string(i), "ui/display_plate.svg", spec.rect, Deck);
        text(world, plate.name + " Caption", spec.caption, plate.position() + glm::vec3(0, 0.24f, 0), 0.17f, kGold, Labels, &plate);
        Node& value = text(world, plate.name + " Value", "", plate.position() + glm::vec3(0, -0.1f, 0), 0.36f, Color::white(), Labels, &plate);
        controller.displayInfo.push_back({&value, static_cast<DisplayInfo::FunctionType>(spec.functionType)});
    }
    for (const CaptionSpec& caption : data.captions)
        text(world, "Caption " + caption.text, caption.text, worldCentre(caption.rect), caption.rect[3] * 1.3f / kPixelsPerUnit,
             kGold, Labels);
    controller.ButtonsMenu = &buttonsMenu;
    // The menu button's press opens the menu through the scene's UI, as the panels' buttons do.
    for (const ButtonInfo& info : controller.buttonInfo) {
        if (info.functionType != ButtonInfo::FunctionType::Settings) continue;
        auto& ui = info.sprite->add<platform::UiButton>();
        ui.up = info.buttonUp;
        ui.down = info.buttonDown;
        ui.onClick = [&controller] { controller.call("MenuOn"); };
    }

    // Win presentation: anticipation glow, banner, coin shower.
    Node& anticipation = world.create("animacijaBonusSpin");
    anticipation.setPosition({reelX[2], -1.15f, 0});
    const glm::vec2 glowSize = worldSize(140, 370);
    anticipation.add<platform::SpriteView>(Sprite{"reels/anticipation.svg", glowSize}, Glow);
    auto& pulse = anticipation.add<platform::FrameAnimation>();
    pulse.clips["pulse"] = {{Sprite{"reels/anticipation.svg", glowSize}, Sprite{"reels/anticipation_dim.svg", glowSize}}, 0.12f, true};
    pulse.play("pulse");
    anticipation.setActive(false);
    controller.animacijaBonusSpin = &anticipation;
    Node& banner = world.create("BigWin");
    banner.setPosition({kCameraCentre.x, -1.15f, 0});
    banner.add<platform::SpriteView>(Sprite{"fx/bigwin.svg", worldSize(420, 220)}, Banner);
    text(world, "BigWin Words", "BIG WIN", banner.position() + glm::vec3(0, 0.95f, 0), 0.62f, kGold, BannerText, &banner);
    controller.bigWinText = &text(world, "BigWinText", "0", banner.position() + glm::vec3(0, -0.55f, 0), 0.7f,
                                  Color::white(), BannerText, &banner);
    banner.setActive(false);
    controller.bigWin = &banner;
    Node& shower = world.create("CoinShower");
    shower.setPosition({kCameraCentre.x, kTopEdge + 0.5f, 0});
    auto& emitter = shower.add<platform::ParticleEmitter>();
    emitter.sprite = Sprite{"fx/coin.svg", {0.6f, 0.6f}};
    emitter.drawOrder = Coins;
    emitter.emitBox = {8.5f, 0.2f};
    emitter.startVelocityMin = {-1.0f, -3.0f};
    emitter.startVelocityMax = {1.0f, 0.0f};
    emitter.gravity = -5.0f;
    emitter.lifetime = 3.2f;
    emitter.ratePerSecond = 45;
    controller.coinShower = &shower;

    Node& special = world.create("SpecialAudio");
    special.add<platform::SoundPlayer>();
    controller.specialAudio = &special;
    Node& bonusSymbol = world.create("BonusSymbolAudio");
    bonusSymbol.add<platform::SoundPlayer>().clip = clip(data.bonusSymbolSound);
    controller.bonusSymbolAudio = &bonusSymbol;

    // Indicators shown by the boosts and the free spins.
    Node& scatter = sprite(world, "ScatterIndicator", "ui/scatter_badge.svg", {175, 232, 120, 26}, Labels);
    controller.scatterObject = &scatter;
    controller.doubleWinIdicator = &sprite(world, "DoubleWinIndicator", "ui/x2_badge.svg", {68, 200, 70, 40}, Labels);
    controller.doubleWinIdicator->setActive(false);
    controller.tripleWinIdicator = &sprite(world, "TripleWinIndicator", "ui/x3_badge.svg", {331, 200, 70, 40}, Labels);
    controller.tripleWinIdicator->setActive(false);
    controller.bonusTimerObject = &sprite(world, "BonusTimer", "ui/timer_plate.svg", {190, 232, 90, 26}, Labels);
    controller.bonusTimerObject->setActive(false);

    // Panels. Offers' own buttons arrive with their features; each panel opens and closes.
    auto hide = [&world](const std::string& name) {
        return [&world, name] {
            if (Node* panel = world.find(name)) panel->setActive(false);
        };
    };
    auto op = [&controller](const std::string& name) { return [&controller, name] { controller.call(name); }; };
    // Menu, information, rate, no-connection and triple-win panels leave the machine's input
    // open; the offers and the quit question close it. The order of creation is the order of
    // the layers: information opens over the menu, and an input-closing panel over any other.
    int layer = 0;
    auto panel = [&world, &layer](const PanelSpec& spec) { return &makePanel(world, spec, layer++); };
    controller.MenuPanel =
        panel({.name = "MenuPanel",
               .title = "MENU",
               .body = {"Sound and information"},
               .buttons = {{"INFO", op("InfoOn")}, {"SOUND", op("Mute")}, {"CLOSE", op("MenuQuit")}}});
    Node* soundButton = world.find("MenuPanel SOUND");
    controller.OnOff = {Sprite{"ui/sound_on.svg", worldSize(40, 40)}, Sprite{"ui/sound_off.svg", worldSize(40, 40)}};
    Node& onOff = world.create("ONOFF", controller.MenuPanel.get());
    onOff.setPosition(soundButton->position() + glm::vec3(0, 1.0f, 0));
    onOff.add<platform::SpriteView>(controller.OnOff[0], PanelText);
    controller.ONOFF = &onOff;
    controller.OnOffText = &text(world, "OnOffText", "ON", soundButton->position() + glm::vec3(0, 0.55f, 0), 0.26f, kGold,
                                 PanelText, controller.MenuPanel.get());
    controller.InfoPanel =
        panel({.name = "InfoPanel",
               .title = "HOW TO PLAY",
               .body = {"Pick your lines and bet, then SPIN.", "Three of a kind on a line pays;",
                        "WILD stars stand in for any symbol,", "the golden x50 wild multiplies by 50.",
                        "Coins have no cash value."},
               .buttons = {{"CLOSE", op("InfoQuit")}}});
    controller.TriplePayoutPanel = panel({.name = "TriplePayoutPanel",
                                          .title = "TRIPLE WINS",
                                          .body = {"Triple every win for 60 s."},
                                          .buttons = {{"CLOSE", hide("TriplePayoutPanel")}}});
    controller.RateUsPanel =
        panel({.name = "RateUsPanel",
               .title = "ENJOYING ZORVELLA?",
               .body = {"Tell us what you think."},
               .buttons = {{"RATE", op("rateuson")}, {"NO THANKS", hide("RateUsPanel")}}});
    controller.NoInternetPanel = panel({.name = "NoInternetPanel",
                                        .title = "NO CONNECTION",
                                        .body = {"Videos need a network connection."},
                                        .buttons = {{"CLOSE", op("CloseInternetPanel")}}});
    controller.BonusSpinPanel = panel({.name = "BonusSpinPanel",
                                       .title = "BONUS SPIN",
                                       .body = {"Your bonus game is ready!"},
                                       .buttons = {{"PLAY", op("BonusSpinWin")}},
                                       .closesInput = true});
    controller.isOutofMoney =
        panel({.name = "OutOfMoneyPanel",
               .title = "OUT OF COINS",
               .body = {"Running low on coins?"},
               .buttons = {{"GET COINS", op("GetCoin")}, {"CLOSE", hide("OutOfMoneyPanel")}},
               .closesInput = true});
    controller.DoubleWinPanel =
        panel({.name = "DoubleWinPanel",
               .title = "DOUBLE WINS",
               .body = {"Double every win for 5 minutes?"},
               .buttons = {{"WATCH", op("watchnow")}, {"NOT NOW", hide("DoubleWinPanel")}},
               .closesInput = true});
    controller.boostPanel = panel({.name = "BoostPanel",
                                   .title = "BOOSTS",
                                   .body = {"Boost your wins."},
                                   .buttons = {{"CLOSE", hide("BoostPanel")}},
                                   .closesInput = true});
    controller.QuitPanel = panel({.name = "QuitPanel",
                                  .title = "LEAVE?",
                                  .body = {"Your coins are saved."},
                                  .buttons = {{"YES", op("YesQuit")}, {"NO", op("NoQuit")}},
                                  .closesInput = true});
}

}  // namespace dudur
