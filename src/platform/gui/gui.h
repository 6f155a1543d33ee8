#pragma once
// The immediate-mode GUI: controls drawn and asked anew in every GUI pass
// (Behaviour::gui), over the world. A pass opens a canvas of its own size in canvas units,
// fitted into the screen; every rectangle is in those units, from the top left of the open
// group. A press that lands on a control drawn by the last pass is the GUI's alone.
#include <cstddef>
#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "platform/render/canvas.h"

namespace platform {

struct GuiRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// The look of the controls inside one canvas.
struct GuiSkin {
    float fontSize = 14;  // canvas units
    bool bold = true;
    float rounding = 6;
    float borderWidth = 2;
    Color text = Color::white();
    Color buttonFace = Color::rgb(0x3a1670);
    Color buttonHovered = Color::rgb(0x5a24a0);
    Color buttonPressed = Color::rgb(0x24104a);
    Color border = Color::rgb(0xffd45a);
    Color boxFill = Color::rgb(0x1a0b2a, 0.85f);
    Color fieldFill = Color::rgb(0x0e0620);
    Color fieldText = Color::rgb(0xfff1a8);
};

// A box's own look, for boxes that do not take the skin's (a coloured marker).
struct GuiBoxStyle {
    Color fill = Color::rgb(0x1a0b2a, 0.85f);
    Color border = Color::rgb(0xffd45a);
    float rounding = 6;
    float borderWidth = 2;
};

enum class GuiAlign { Left, Center, Right };

struct GuiLabelStyle {
    GuiAlign align = GuiAlign::Left;
    bool wrap = true;           // breaks lines at the rectangle's width
    float fontSize = 0;         // 0: the skin's
    Color color{0, 0, 0, 0};    // alpha 0: the skin's text colour
    Color outline{0, 0, 0, 0};  // drawn around the letters when its alpha is above 0
};

class Gui {
public:
    virtual ~Gui() = default;

    // A canvas of size canvas units, scaled evenly to fit the game area (the screen above an ad
    // banner) and centred in it, as the world's reference screen is.
    virtual void beginCanvas(glm::vec2 size, const GuiSkin& skin) = 0;
    virtual void endCanvas() = 0;
    // Moves the origin to the rectangle's top left and clips to it until endGroup; boxed
    // draws the skin's box under it.
    virtual void beginGroup(GuiRect rect, bool boxed) = 0;
    virtual void endGroup() = 0;

    virtual void box(GuiRect rect) = 0;
    virtual void styledBox(GuiRect rect, const GuiBoxStyle& style) = 0;
    virtual void label(GuiRect rect, std::string_view text, const GuiLabelStyle& style = {}) = 0;
    // art: a path below the art folder, drawn at the rectangle's pixel size.
    virtual void image(GuiRect rect, const std::string& art) = 0;
    // True in the pass in which a press that began on the control is released on it.
    virtual bool button(GuiRect rect, std::string_view caption) = 0;
    virtual bool imageButton(GuiRect rect, const std::string& art) = 0;
    // Edits text in place, at most maxBytes bytes of UTF-8; true when it changed.
    virtual bool textField(GuiRect rect, std::string& text, std::size_t maxBytes) = 0;
    // A horizontal slider from low to high; returns the value, moved by the pointer.
    virtual float horizontalSlider(GuiRect rect, float value, float low, float high) = 0;

    // Whether the pointer is over the rectangle (and inside the open groups' clip).
    virtual bool pointerInside(GuiRect rect) const = 0;
};

}  // namespace platform
