/*
 * Turns reference-pixel rectangles and specs into world nodes carrying sprites, texts, buttons,
 * panels and marquee lights. ScreenLayout does the conversion: pixels are divided by
 * pixelsPerUnit() and y is flipped, since pixels run down from the top left and world y runs up.
 * Kit keeps a copy of the layout and a count of the panels it has made, which decides how high
 * each panel is drawn. Child nodes are named after their owner ("X Label", "X Plate"), and
 * showDimmed and panelOrder find them again by those names, so the suffixes must stay in step.
 */
#include "scenekit/kit.h"

#include <algorithm>

#include "behaviours/behaviours.h"
#include "platform/core/behaviour.h"
#include "platform/physics/collider.h"
#include "platform/ui/button.h"

namespace scenekit {

using platform::Color;
using platform::Node;
using platform::Sprite;

platform::Camera& layoutCamera(platform::World& world, const std::string& name, const ScreenLayout& layout,
                               platform::Color background) {
    Node& node = world.create(name);
    node.localPosition = layout.cameraCentre;
    auto& camera = node.add<platform::Camera>();
    camera.halfHeight = layout.halfHeight;
    camera.aspect = layout.aspect;
    camera.background = background;
    return camera;
}

namespace {

// Asks for the other scene from started() and not from its constructor, so a builder can add it
// while its own scene is still being put together.
class ReturnAtStart final : public platform::Behaviour {
public:
    explicit ReturnAtStart(std::string scene) : scene_(std::move(scene)) {}
    void started() override { world().loadScene(scene_); }

private:
    std::string scene_;
};

}  // namespace

void returnAtStart(platform::World& world, const std::string& scene) {
    world.create("Return").add<ReturnAtStart>(scene);
}

// With the default half height of 7, a world unit is 800 / 14, about 57.1 pixels, so 480 × 800
// pixels become 8.4 × 14 units.
glm::vec2 ScreenLayout::size(float width, float height) const {
    return {width / pixelsPerUnit(), height / pixelsPerUnit()};
}

// Half the rectangle's size is added because nodes are placed by their centre. In the default
// layout {0, 0, 480, 800} gives x = -4.2 + 4.2 and y = 7 - 7, the camera's centre.
glm::vec3 ScreenLayout::centre(const ReferenceRect& rect) const {
    return {leftEdge() + (rect[0] + rect[2] * 0.5f) / pixelsPerUnit(),
            topEdge() - (rect[1] + rect[3] * 0.5f) / pixelsPerUnit(), 0.0f};
}

// Works on nodes shaped like those of Kit::button; a missing plate or label is skipped. Undimming
// sets the plate to white and the label's alpha to 1, whatever they were before, while the label's
// own hue is kept.
void showDimmed(Node& button, bool dimmed) {
    if (auto* plate = button.get<platform::SpriteView>())
        plate->color = dimmed ? Color{0.5f, 0.5f, 0.55f, 1.0f} : Color::white();
    if (Node* label = button.findChild(button.name + " Label"))
        if (auto* text = label->get<platform::TextView>()) text->color.a = dimmed ? 0.5f : 1.0f;
}

Node& Kit::sprite(const std::string& name, const std::string& art, const ReferenceRect& rect, int order,
                  Node* parent) {
    Node& node = world_.create(name, parent);
    node.setPosition(layout_.centre(rect));
    node.add<platform::SpriteView>(Sprite{art, layout_.size(rect[2], rect[3])}, order);
    return node;
}

// Unlike sprite(), this takes its position and height in world units, not reference pixels.
Node& Kit::text(const std::string& name, const std::string& value, glm::vec3 position, float height,
                Color color, int order, Node* parent, platform::TextAlign align) {
    Node& node = world_.create(name, parent);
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

// The hit box has the plate's size, so the label adds nothing to the pressable area. The label is
// a child of the button, which lets showDimmed find it.
Node& Kit::button(const ButtonSpec& spec, Node* parent) {
    Node& node = world_.create(spec.name, parent);
    node.setPosition(spec.position);
    const Sprite up{spec.art + "_up.svg", spec.size}, down{spec.art + "_down.svg", spec.size};
    node.add<platform::SpriteView>(up, spec.order);
    node.add<platform::HitBox>(glm::vec3(spec.size, 0.1f));
    auto& ui = node.add<platform::UiButton>();
    ui.onClick = spec.action;
    ui.up = up;
    ui.down = down;
    text(spec.name + " Label", spec.label, spec.position, spec.labelHeight, spec.labelColor, spec.order + 1,
         &node);
    return node;
}

Node& Kit::panel(const PanelSpec& spec) {
    // The four layers Overlay to PanelText move up together. The first panel uses 30 to 33, the
    // second 34 to 37, so even the second one's dim lies above the first one's text. The count
    // belongs to this Kit, so panels made by another Kit start at 30 again.
    constexpr int kOrdersPerLayer = PanelText - Overlay + 1;
    const int lift = kOrdersPerLayer * panelsMade_++;
    const glm::vec3 centre = layout_.cameraCentre;
    Node& panel = world_.create(spec.name);
    panel.setPosition({centre.x, centre.y, 0});
    if (spec.closesInput) {
        Node& dim = world_.create(spec.name + " Dim", &panel);
        dim.add<platform::RectView>(glm::vec2(10, 16), Color{0.02f, 0.0f, 0.06f, 0.7f}, Overlay + lift);
        dim.add<platform::HitBox>(glm::vec3(10, 16, 0.1f));
        // A button without an action: it takes the press, so nothing beneath the dim gets it.
        dim.add<platform::UiButton>();
    }
    Node& plate = world_.create(spec.name + " Plate", &panel);
    const glm::vec2 plateSize = layout_.size(spec.width, spec.height);
    plate.add<platform::SpriteView>(Sprite{spec.art, plateSize}, Panel + lift);
    plate.add<platform::HitBox>(glm::vec3(plateSize, 0.1f));
    plate.add<platform::UiButton>();  // a press on the panel is not the machine's
    // Title, lines and buttons are placed from the plate's edges, so they follow its height. A
    // 300-pixel plate in the default layout is 5.25 units tall: the first line is 1.35 below the
    // top and the button row 4.35 below it.
    const float top = centre.y + plateSize.y * 0.5f;
    const float bottom = centre.y - plateSize.y * 0.5f;
    text(spec.name + " Title", spec.title, {centre.x, top - 0.48f, 0}, 0.42f, kGold, PanelText + lift,
         &panel);
    for (std::size_t i = 0; i < spec.body.size(); ++i)
        text(spec.name + " Line " + std::to_string(i), spec.body[i],
             {centre.x, top - 1.35f - 0.45f * static_cast<float>(i), 0}, 0.3f, Color::white(),
             PanelText + lift, &panel);
    // The buttons share the width inside the gold rim.
    const float innerWidth = spec.width - 40;
    constexpr float kGap = 12;
    const auto count = static_cast<float>(spec.buttons.size());
    // Buttons are 150 pixels wide until they no longer fit. On a 400-pixel plate two stay at 150,
    // while three get (360 - 24) / 3 = 112 each.
    const float buttonWidth = std::min(150.0f, (innerWidth - kGap * (count - 1)) / count);
    const glm::vec2 size = layout_.size(buttonWidth, 52);
    const float spacing = layout_.size(buttonWidth + kGap, 0).x;
    // Centres the row: three buttons stand at -1, 0 and +1 spacings from the middle, two at -0.5
    // and +0.5.
    const float first = centre.x - spacing * 0.5f * (count - 1);
    for (std::size_t i = 0; i < spec.buttons.size(); ++i) {
        const PanelButton& entry = spec.buttons[i];
        button({.name = spec.name + " " + entry.label,
                .label = entry.label,
                .position = {first + spacing * static_cast<float>(i), bottom + 0.9f, 0},
                .size = size,
                .order = PanelItems + lift,
                .action = entry.action},
               &panel);
    }
    // Hidden only once all its children are made; the caller shows it with setActive(true).
    panel.setActive(false);
    return panel;
}

// Reads the lift back from the plate's draw order. For the second panel the plate is at 35, so the
// lift is 4 and PanelText becomes 37. A node without such a plate gets the plain layer.
int Kit::panelOrder(const Node& panel, DrawOrder layer) {
    const Node* plate = panel.findChild(panel.name + " Plate");
    const int lift = plate != nullptr ? plate->get<platform::SpriteView>()->drawOrder - Panel : 0;
    return layer + lift;
}

// Clockwise from the top left: 19 along the top, 6 down the right side with its corners, 19 back
// along the bottom and 6 up the left. The total of 50 is even, so the lit and unlit alternation
// also holds where the last bulb meets the first.
std::vector<glm::vec2> marqueeBulbs() {
    std::vector<glm::vec2> ring;
    constexpr float kStep = 290.0f / 18;  // 19 bulbs from x 30 to 320
    for (int i = 0; i < 19; ++i) ring.push_back({30 + kStep * static_cast<float>(i), 11});
    ring.push_back({335.2f, 14.8f});
    for (const float y : {32.0f, 47.33f, 62.67f, 78.0f}) ring.push_back({339, y});
    ring.push_back({335.2f, 95.2f});
    for (int i = 18; i >= 0; --i) ring.push_back({30 + kStep * static_cast<float>(i), 99});
    ring.push_back({14.8f, 95.2f});
    for (const float y : {78.0f, 62.67f, 47.33f, 32.0f}) ring.push_back({11, y});
    ring.push_back({14.8f, 14.8f});
    return ring;
}

Color colorOf(const std::array<float, 4>& rgba) { return Color{rgba[0], rgba[1], rgba[2], rgba[3]}; }

std::vector<Color> colorsOf(const std::vector<std::array<float, 4>>& rgbas) {
    std::vector<Color> colors;
    for (const auto& rgba : rgbas) colors.push_back(colorOf(rgba));
    return colors;
}

// Height shrinks in proportion to length: 20 characters where 10 fit are drawn at half height.
// size() counts bytes, so a letter stored as several bytes counts more than once. An empty title
// takes the first branch and never reaches the division.
float fittedHeight(const std::string& title, float fullHeight, std::size_t fits) {
    return title.size() <= fits ? fullHeight
                                : fullHeight * static_cast<float>(fits) / static_cast<float>(title.size());
}

void Kit::marqueeLights(const ReferenceRect& marquee, std::vector<Color> colours) {
    constexpr float kGlow = 20;
    const std::vector<glm::vec2> bulbs = marqueeBulbs();
    for (std::size_t i = 0; i < bulbs.size(); ++i) {
        const glm::vec2 at = {marquee[0] + bulbs[i].x, marquee[1] + bulbs[i].y};
        Node& bulb = world_.create("Marquee Bulb " + std::to_string(i));
        // centre() expects a top left corner, so half the glow is taken off first to put its
        // middle on the bulb.
        bulb.setPosition(layout_.centre({at.x - kGlow / 2, at.y - kGlow / 2, kGlow, kGlow}));
        auto& light = bulb.add<platform::Light>();
        light.sprite = platform::Sprite{"fx/bulb_glow.svg", layout_.size(kGlow, kGlow)};
        light.drawOrder = Labels;
        light.color = Color::rgb(0xfff1a8);
        // Even bulbs are the brighter ones and get the longer strobe time below; both tests must
        // use the same parity to match the art.
        light.intensity = i % 2 == 0 ? 0.95f : 0.7f;
        bulb.add<behaviours::StrobeLight>().time = i % 2 == 0 ? 0.5f : 0.25f;
        if (!colours.empty()) {
            auto& look = bulb.add<behaviours::RandomLook>();
            look.randomcolor = true;
            look.colors = colours;
        }
    }
}

Node& Kit::outlinedText(const std::string& name, const std::string& value, glm::vec3 position, float height,
                        Color color, int order) {
    Node& node = text(name, value, position, height, color, order);
    // text() has already set an outline of its own; it is made fully transparent so that only the
    // TextOutline copies show.
    node.get<platform::TextView>()->outline = Color{0, 0, 0, 0};
    auto& outline = node.add<behaviours::TextOutline>();
    outline.pixelSize = 2;
    outline.outlineColor = kOutline;
    outline.resolutionDependant = true;
    return node;
}

}  // namespace scenekit
