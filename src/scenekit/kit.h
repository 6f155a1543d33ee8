#pragma once
// What every scene builder uses: the reference-pixel layout, the game's draw orders and
// palette, and builders of sprites, texts and panels.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/render/components.h"

namespace scenekit {

// Back to front; a scene uses the layers it needs.
enum DrawOrder : int {
    Back = 0,
    Strip = 1,
    Symbols = 2,
    Front = 3,
    Glow = 4,
    Lines = 5,
    LineBoxes = 6,
    Deck = 7,
    Labels = 8,
    Banner = 20,
    BannerText = 21,
    Coins = 22,
    Overlay = 30,
    Panel = 31,
    PanelItems = 32,
    PanelText = 33
};

inline const platform::Color kGold = platform::Color::rgb(0xffd45a);
inline const platform::Color kCream = platform::Color::rgb(0xfff1a8);
inline const platform::Color kOutline = platform::Color::rgb(0x1a0b2a);

// x, y, width, height in reference pixels, from the top left of the art.
using ReferenceRect = std::array<float, 4>;

// What a scene's camera shows: the 800 reference pixels of the screen's height span
// 2 × halfHeight world units.
struct ScreenLayout {
    glm::vec3 cameraCentre{0.0f};
    float halfHeight = 7.0f;
    float aspect = 0.6f;

    float pixelsPerUnit() const { return 800.0f / (2.0f * halfHeight); }
    float leftEdge() const { return cameraCentre.x - halfHeight * aspect; }
    float topEdge() const { return cameraCentre.y + halfHeight; }
    glm::vec2 size(float width, float height) const;
    glm::vec3 centre(const ReferenceRect& rect) const;
};

// An orthographic camera named name that shows the layout's reference screen on background.
platform::Camera& layoutCamera(platform::World& world, const std::string& name, const ScreenLayout& layout,
                               platform::Color background);

// The way out of a scene that cannot be played: scene is loaded as soon as this one starts.
void returnAtStart(platform::World& world, const std::string& scene);

// A button that can do nothing now looks so (plate and label dimmed), or in its own colours again.
void showDimmed(platform::Node& button, bool dimmed);

// A retained button: a plate whose pressed look is the art named "<art>_down.svg", and its label.
struct ButtonSpec {
    std::string name;
    std::string label;
    glm::vec3 position{0.0f};  // world units, the plate's centre
    glm::vec2 size{1.0f};      // world units
    int order = PanelItems;    // the label is drawn one above
    std::function<void()> action;
    std::string art = "ui/button_plate";
    float labelHeight = 0.3f;
    platform::Color labelColor = platform::Color::white();
};

// A panel's plate, in reference pixels.
inline constexpr float kPanelWidth = 400, kPanelHeight = 300;
// The plate of a panel that says a line and asks for an answer, drawn for its own height.
inline constexpr float kShortPanelHeight = 190;
inline constexpr const char* kShortPanelArt = "ui/panel_short.svg";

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
    // The plate in reference pixels and its art; the buttons sit at its bottom.
    float width = kPanelWidth, height = kPanelHeight;
    std::string art = "ui/panel.svg";
};

// The bulbs round the rim of the marquee art (cabinet/marquee.svg, 350 × 110), in its pixels,
// in order round the ring: every other one is drawn lit.
std::vector<glm::vec2> marqueeBulbs();

// Builds one scene's objects in its layout.
class Kit {
public:
    Kit(platform::World& world, const ScreenLayout& layout) : world_(world), layout_(layout) {}

    platform::World& world() const { return world_; }
    const ScreenLayout& layout() const { return layout_; }

    platform::Node& sprite(const std::string& name, const std::string& art, const ReferenceRect& rect,
                           int order, platform::Node* parent = nullptr);
    platform::Node& text(const std::string& name, const std::string& value, glm::vec3 position, float height,
                         platform::Color color, int order, platform::Node* parent = nullptr,
                         platform::TextAlign align = platform::TextAlign::Center);
    platform::Node& button(const ButtonSpec& spec, platform::Node* parent = nullptr);
    // A hidden panel: the plate, a title, a few lines and its buttons side by side inside the
    // frame. Each panel is drawn in a layer wholly above the panels made before it, so a panel
    // opened over another hides it.
    platform::Node& panel(const PanelSpec& spec);
    // Flickering glows over the marquee's bulbs, the lit ones slow and the others fast; with
    // colours, each bulb takes one of them at random.
    void marqueeLights(const ReferenceRect& marquee, std::vector<platform::Color> colours = {});
    // A caption with its outline drawn by copies behind it.
    platform::Node& outlinedText(const std::string& name, const std::string& value, glm::vec3 position,
                                 float height, platform::Color color, int order);
    // The draw order of a layer (Panel to PanelText) inside a panel that panel() made, for what a
    // scene adds to it.
    static int panelOrder(const platform::Node& panel, DrawOrder layer);

private:
    platform::World& world_;
    ScreenLayout layout_;
    int panelsMade_ = 0;
};

// A colour authored as r, g, b, a in 0..1, one or a list.
platform::Color colorOf(const std::array<float, 4>& rgba);
std::vector<platform::Color> colorsOf(const std::vector<std::array<float, 4>>& rgbas);

// The letter height for a title in a window that holds `fits` capitals at fullHeight: longer
// titles shrink to fit.
float fittedHeight(const std::string& title, float fullHeight, std::size_t fits);

}  // namespace scenekit
