#pragma once
// Pointer and keys as the game reads them during one frame. Backends feed it; touches
// arrive as pointer presses. Positions are output pixels from the top left.
#include <glm/glm.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Keys by what is printed on them; the game gives them meaning. SystemBack is the back
// button of phones (and of some keyboards). The editing keys move and delete in GUI text fields.
enum class Key { Escape, SystemBack, Space, M, P, A, T, F11, Backspace, Delete, Enter, Left, Right, Home, End };

// The key of a lower-case name ("escape", "space", "m", "p", "f11", "backspace", "enter", …), as
// scripts write it.
std::optional<Key> keyNamed(std::string_view name);

class Input {
public:
    // Clears the "this frame" flags; the backend then feeds the frame's events.
    void beginFrame();
    void pointerDown(glm::vec2 position);
    void pointerUp(glm::vec2 position);
    void pointerMove(glm::vec2 position) { position_ = position; }
    void keyDown(Key key) { keys_.insert(key); }
    // Characters typed this frame (UTF-8), as the keyboard's layout makes them.
    void typeText(std::string_view utf8) { typed_.append(utf8); }

    bool pointerPressed() const { return pressed_; }
    // A UI button took this frame's press; the game below it does not see it.
    void consumePress() { pressed_ = false; }

    // The GUI pass marks each control it draws. A press that lands on a control of the last
    // GUI pass is the GUI's: guiPressed() holds and pointerPressed() does not, so neither
    // the retained buttons nor the game see it.
    void markGuiControl(glm::vec2 topLeft, glm::vec2 size);
    bool guiPressed() const { return guiPressed_; }
    // Called by the engine once the frame's events are in.
    void givePressOnGuiToGui();

    bool pointerReleased() const { return released_; }
    bool pointerHeld() const { return held_; }
    glm::vec2 pointerPosition() const { return position_; }
    bool keyPressed(Key key) const { return keys_.count(key) > 0; }
    const std::string& typedText() const { return typed_; }

    // Touch events act as pointer events (on by default, as phones need).
    bool touchesAsPointer = true;

private:
    struct Area {
        glm::vec2 topLeft, size;
    };
    bool pressed_ = false, released_ = false, held_ = false, guiPressed_ = false;
    glm::vec2 position_{0.0f};
    std::set<Key> keys_;
    std::string typed_;
    std::vector<Area> guiControlsShown_;    // drawn by the last GUI pass
    std::vector<Area> guiControlsDrawing_;  // being drawn by this frame's
};

}  // namespace platform
