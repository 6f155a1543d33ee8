/*
 * Builds the wheel scene's node tree in code and joins its components by pointers. The setup is
 * checked first: when it is unusable, the scene gets just a camera and a return to the machine.
 * Otherwise the interface is built before the wheel, because the wheel takes a pointer to it, and
 * the link back is set once both exist. The spin's easing is read from a data file and checked key
 * by key, with a built-in curve when that fails. Positions are written in reference pixels and
 * turned into world units through the one layout.
 */
#include "wheel/wheel_scene.h"

#include <glm/gtc/quaternion.hpp>

#include "handoff/handoff.h"
#include "platform/audio/sound_player.h"
#include "platform/core/assets.h"
#include "platform/core/data_file.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/text_file.h"
#include "platform/ui/button.h"
#include "scenekit/kit.h"
#include "wheel/spin_wheel.h"
#include "wheel/ui_manager.h"

namespace wheel {
namespace {

using platform::Color;
using platform::Node;
using platform::World;
using scenekit::kCream;
using scenekit::kGold;
using scenekit::Kit;
using scenekit::ScreenLayout;
using enum scenekit::DrawOrder;

// The 0.6 aspect is that of the 480 by 800 reference pixels in which the rectangles below are laid
// out (480 / 800 = 0.6), so the two have to change together.
constexpr ScreenLayout kLayout{.cameraCentre = {0, 0, -10}, .halfHeight = 8, .aspect = 0.6f};
// The wheel's centre and the radius its slices' art reaches, in reference pixels.
constexpr float kWheelX = 240, kWheelY = 372, kSliceRadiusPx = 180;
const Color kNight = Color::rgb(0x0b1030);
const Color kPink = Color::rgb(0xff7ac8);
const Color kNeon = Color::rgb(0x3ff0ff);
const Color kLilac = Color::rgb(0xc8b8ff);
// Listed in the order of the theme's numeric value, which picks the entry shown: value 2 shows
// RUBY. A list shorter than kThemeCount would still compile but leave null pointers, which cannot
// become the strings the drop-down is filled with.
const char* const kThemeNames[kThemeCount] = {"ROYAL", "OCEAN", "RUBY", "EMERALD", "NEON"};

float units(float pixels) { return pixels / kLayout.pixelsPerUnit(); }

// A file that cannot be read and one whose curve is refused end the same way: curve stays empty,
// error holds the reason from whichever step failed, and the built-in easing is returned.
EasingCurve loadCurve(const platform::Assets& assets) {
    const std::string path = assets.path("scenes/demo.json");
    std::string text, error;
    std::optional<EasingCurve> curve;
    if (platform::readTextFile(path, text, error)) curve = parseSpinCurve(text, path, error);
    if (curve) return *curve;
    platform::log::warning("SpinWheel: spin curve refused, the wheel eases out on its own curve: " + error);
    return EasingCurve::easeOut();
}

void buildCamera(World& world) { scenekit::layoutCamera(world, "Main Camera", kLayout, kNight); }

// One slice: its wedge, reward picture, amount and three pegs on the rim, all turning with it.
ChunkSlice& buildSlice(Kit& kit, SpinWheel& wheel, Node& parent, int index, const RewardItem& reward) {
    World& world = kit.world();
    Node& node = world.create("Chunk " + std::to_string(index), &parent);
    const float radius = units(kSliceRadiusPx);
    // The wedge stands on the middle of its lower edge, so the node's origin is the slice's point
    // at the wheel's centre and turning the node swings the slice around it.
    auto& wedge = node.add<platform::SpriteView>(platform::Sprite{"", {units(72), radius}}, Strip);
    wedge.pivot = {0.5f, 0.0f};
    // Neighbours differ in shade, so the slices read apart in any theme.
    if (index % 2 == 1) wedge.color = Color{0.8f, 0.8f, 0.86f, 1.0f};
    auto& slice = node.add<ChunkSlice>();
    slice.wheel = &wheel;

    Node& icon = world.create("Icon", &node);
    icon.localPosition = {0, units(142), 0};
    icon.add<platform::SpriteView>(platform::Sprite{"", {units(40), units(40)}}, Symbols);
    slice.iconSpRend = &icon;
    // The number of a slice that pays no coins must not read as a coin amount.
    const bool coins = paysCoins(reward);
    Node& value = kit.text("Value", "", {0, 0, 0}, units(coins ? 19 : 16), coins ? Color::white() : kLilac,
                           Labels, &node);
    value.localPosition = {0, units(104), 0};
    slice.valueText = &value;

    for (int j = 0; j < 3; ++j) {
        Node& peg = world.create("Peg " + std::to_string(j), &node);
        // Pegs stand at -11.25, -3.75 and 3.75 degrees. A neighbour turned by 22.5 degrees starts
        // at 11.25, so the 7.5 degree spacing runs on across the edge and no peg is doubled there.
        const float degrees = -11.25f + 7.5f * static_cast<float>(j);
        // Angles count from straight up, positive to the left: -11.25 degrees gives about x = 37
        // and y = 186 pixels for the radius of 190.
        peg.localPosition = {-std::sin(glm::radians(degrees)) * units(190),
                             std::cos(glm::radians(degrees)) * units(190), 0};
        peg.add<platform::SpriteView>(platform::Sprite{"", {units(16), units(16)}}, Glow);
        slice.pointCollider.push_back(&peg.add<PointCollider>());
    }
    return slice;
}

Node& buildButton(Kit& kit, const std::string& name, const std::string& label,
                  const scenekit::ReferenceRect& rect, const std::string& art, float labelHeight) {
    return kit.button({.name = name,
                       .label = label,
                       .position = kLayout.centre(rect),
                       .size = kLayout.size(rect[2], rect[3]),
                       .order = PanelItems,
                       .action = {},
                       .art = art,
                       .labelHeight = labelHeight});
}

void buildUi(Kit& kit, UIManager& ui) {
    World& world = kit.world();
    // The counter of the scene's own coins.
    kit.sprite("Coin Plate", "ui/coin_panel.svg", {14, 76, 196, 48}, Deck);
    kit.sprite("Coin Icon", "fx/coin.svg", {22, 80, 40, 40}, Labels);
    ui.coinsText = &kit.text("CoinsText", "", kLayout.centre({66, 76, 136, 48}), units(26), kGold, Labels);
    // Under the counter, rising a little towards it as it fades.
    Node& cost = kit.text("AnimCost", "", kLayout.centre({66, 132, 136, 26}), units(22), kNeon, Banner);
    cost.add<RisingText>().rise = units(14);
    cost.setActive(false);
    // Both references point at this one node, so hiding or moving it through either acts on the
    // same line.
    ui._animCost = &cost;
    ui.animTextCost = &cost;

    ui.spinBtnPaid = &buildButton(kit, "SpinPaid", "SPIN", {130, 656, 220, 64}, "flow/gold_plate", units(30));
    // Moves the label's centre from 240 to 200 to make room for the coin and the cost at its
    // right. The label is found by a name that contains the button's, so renaming the button means
    // changing this string too.
    ui.spinBtnPaid->findChild("SpinPaid Label")->localPosition.x = -units(40);
    kit.sprite("SpinPaid Coin", "fx/coin.svg", {256, 670, 36, 36}, PanelText, ui.spinBtnPaid.get());
    ui.paidTurnCostText = &kit.text("SpinPaid Cost", "", kLayout.centre({290, 656, 56, 64}), units(24),
                                    Color::white(), PanelText, ui.spinBtnPaid.get());
    ui.spinBtnFree =
        &buildButton(kit, "SpinFree", "FREE SPIN", {130, 656, 220, 64}, "ui/button_plate", units(30));

    Node& timerNode = world.create("SpinTurnTimer");
    auto& timer = timerNode.add<SpinTurnTimer>();
    timer.ui = &ui;
    timer.timerText =
        &kit.text("TimerText", "", kLayout.centre({0, 722, 480, 26}), units(18), kPink, Labels, &timerNode);
    ui.spinTimer = &timer;
}

// The checks are chained, so the first field that fails ends the entry. Slope is read without the
// require call that time and value have. Value may run from -1 to 2, which lets a curve swing past
// its end and come back.
bool readCurveKey(platform::DataReader& reader, platform::DataValue entry, const std::string& at,
                  EasingCurve::Key& key) {
    return reader.require(entry, at, "time") && reader.readFloat(entry, at, "time", key.time, 0, 1) &&
           reader.require(entry, at, "value") && reader.readFloat(entry, at, "value", key.value, -1, 2) &&
           reader.readFloat(entry, at, "slope", key.slope, -100, 100);
}

bool readCurve(platform::DataReader& reader, platform::DataValue root, EasingCurve& curve) {
    if (!reader.readObjects(root, "spinCurve", 2, 32, true, {"time", "value", "slope"}, curve.keys,
                            readCurveKey))
        return false;
    // Times must rise strictly, so that no two neighbouring keys share a moment: times 0, 0.5,
    // 0.5, 1 fail at index 2. Written as a negated greater-than, the test refuses a NaN as well.
    for (std::size_t i = 1; i < curve.keys.size(); ++i)
        if (!(curve.keys[i].time > curve.keys[i - 1].time))
            return reader.fail(platform::DataReader::index("spinCurve", i) + ".time",
                               "expected a time after the key before");
    const EasingCurve::Key &first = curve.keys.front(), &last = curve.keys.back();
    // Exact comparison works because 0 and 1 have exact float values; a last value of 0.999 is
    // refused. Only the end keys are pinned, so a key between them may hold 1.1.
    if (first.time != 0 || first.value != 0 || last.time != 1 || last.value != 1)
        return reader.fail("spinCurve", "expected to run from value 0 at time 0 to value 1 at time 1");
    return true;
}

}  // namespace

std::optional<EasingCurve> parseSpinCurve(const std::string& jsonText, const std::string& fileName,
                                          std::string& error) {
    return platform::readDataObject<EasingCurve>(jsonText, fileName, {"spinCurve"}, error, readCurve);
}

void buildWheelScene(World& world) {
    platform::Services& services = world.services();
    // The setup is held by reference and the components below keep pointers to it, so it has to
    // outlive the scene; a local copy here would leave them dangling.
    const SpinWheelSetup::Loaded& loaded = SpinWheelSetup::Instance(*services.assets);
    // The camera comes before the check, so the scene has one on the way back to the machine too.
    buildCamera(world);
    if (!loaded.usable()) {
        platform::log::warning(
            "SpinWheel: the wheel is not set up, back to the machine with nothing credited: " + loaded.error);
        scenekit::returnAtStart(world, handoff::DefData::mainScene);
        return;
    }
    const SpinWheelSetup& setup = loaded.setup;
    Kit kit(world, kLayout);
    kit.sprite("Background", "wheel/background.svg", {0, 0, 480, 800}, Back);
    kit.text("Title", "WHEEL OF FORTUNE", kLayout.centre({0, 10, 480, 44}), units(34), kGold, Labels);

    Node& uiNode = world.create("UIManager");
    auto& ui = uiNode.add<UIManager>();
    ui.setup = &setup;
    uiNode.add<platform::SoundPlayer>();
    ui.winSound = services.audio->load(services.assets->sound("wheel_win.wav"));
    buildUi(kit, ui);

    // The wheel: slices and pegs under one turning parent, the rim, hub and pointer still.
    Node& wheelNode = world.create(SpinWheel::kObjectName);
    wheelNode.setPosition(kLayout.centre({kWheelX, kWheelY, 0, 0}));
    Node& chunks = world.create("Chunks", &wheelNode);
    Node& border = kit.sprite("CircleBorder", "", {kWheelX - 210, kWheelY - 210, 420, 420}, Front);
    kit.sprite("Hub", "wheel/hub.svg", {kWheelX - 46, kWheelY - 46, 92, 92}, Glow);
    // The arrow's art spans y 126 to 218, so its lower end lies over the slices' upper edge at 372
    // - 180 = 192.
    Node& arrow = kit.sprite("ArrowBg", "", {kWheelX - 32, kWheelY - 180 - 66, 64, 92}, Banner);
    auto& spin = wheelNode.add<SpinWheel>();
    for (int i = 0; i < kRewardCount; ++i)
        buildSlice(kit, spin, chunks, i, setup.rewarItem[static_cast<std::size_t>(i)]);
    spin.setup = &setup;
    spin.ui = &ui;
    spin.chunksParent = &chunks;
    spin.circleBorderSpRend = &border;
    spin.arrowBgSpRend = &arrow;
    spin.chunkSp[1] = platform::Sprite{"wheel/chunk_lit.svg", {1, 1}};
    spin.pointSp[1] = platform::Sprite{"wheel/dot_lit.svg", {1, 1}};
    spin.animationCurve = loadCurve(*services.assets);
    spin.pointHitSound = services.audio->load(services.assets->sound("wheel_tick.wav"));
    spin.sliceRadius = units(kSliceRadiusPx);
    // The same 190 places the pegs in buildSlice, and the 8 below is half their 16 pixel art, so
    // both must follow any change made there.
    spin.pegRadius = units(190);
    spin.pegSize = units(8);
    // The tip is 158 pixels above the wheel's centre, inside the pegs' circle at 190. Measured
    // upwards from there, the 48 pixel length reaches 206, past the pegs' outer edge at 190 + 8 =
    // 198.
    spin.pointerTip = {0, units(kSliceRadiusPx - 22)};
    spin.pointerLength = units(48);
    spin.pointerHalfWidth = units(3);
    ui.wheel = &spin;

    spin.starttext = &kit.text("StartText", "TAP SPIN TO WIN!", kLayout.centre({0, 596, 480, 44}), units(30),
                               kCream, Labels);
    // The ribbon covers the same strip as the start text, so it begins hidden.
    Node& ribbon = kit.sprite("ScoreImage", "wheel/result_ribbon.svg", {40, 584, 400, 72}, Deck);
    ribbon.setActive(false);
    spin.scoreimage = &ribbon;
    Node& won = kit.text("ScoreText", "", kLayout.centre({72, 584, 150, 72}), units(24), kCream, Labels);
    won.setActive(false);
    spin.scoretext = &won;
    spin.noCoinsText = &kit.text("NoCoinsText", "PAYS NO COINS", kLayout.centre({72, 630, 150, 20}),
                                 units(14), kPink, Labels, &won);
    ui.collectText = &kit.text("CollectText", " 0 COINS", kLayout.centre({196, 584, 220, 72}), units(30),
                               kGold, Labels, &ribbon);
    Node& collect = buildButton(kit, "Collect", "COLLECT", {24, 748, 168, 46}, "ui/button_plate", units(24));
    // The lambda refers to the wheel component itself, not to this function's local name for it,
    // so it stays valid for as long as that component lives.
    collect.get<platform::UiButton>()->onClick = [&spin] { spin.Collectbutton(); };
    collect.setActive(false);
    spin.buttoncollect = &collect;
    // Beside the button: what it takes to the balance, and that the counter's coins stay here.
    ui.balanceText = &kit.text("BalanceText", "", kLayout.centre({206, 748, 0, 26}), units(19), kGold, Labels,
                               &collect, platform::TextAlign::Left);
    // With no width and left alignment, the rectangle's x is where the text starts: 206, or 14
    // pixels right of the button's edge at 24 + 168 = 192.
    ui.keptText = &kit.text("KeptText", "", kLayout.centre({206, 772, 0, 20}), units(15), kCream, Labels,
                            &collect, platform::TextAlign::Left);

    Node& selector = world.create("ThemeDropDown");
    auto& drop = selector.add<ThemeDropDown>();
    drop.options.assign(std::begin(kThemeNames), std::end(kThemeNames));
    drop.value = static_cast<int>(setup.theme);
    drop.rect = {318, 82, 148, 36};
    spin.dropDown = &drop;
}

}  // namespace wheel
