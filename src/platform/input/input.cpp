/*
 * Collects one frame's pointer and key events and decides whether a press belongs to the GUI or to
 * the game. The order within a frame matters: beginFrame() first, then the events, then
 * givePressOnGuiToGui(), and only then the readers. Controls marked while the GUI draws are used
 * for hit tests one frame later, because a press has to be assigned before the new frame's GUI
 * exists.
 */
#include "platform/input/input.h"

#include <utility>

namespace platform {

// Compares exactly, so "Escape" with a capital finds nothing. A new key needs a row here before
// scripts can name it.
std::optional<Key> keyNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, Key> kNames[] = {{"escape", Key::Escape},
                                                                  {"space", Key::Space},
                                                                  {"m", Key::M},
                                                                  {"a", Key::A},
                                                                  {"t", Key::T},
                                                                  {"p", Key::P},
                                                                  {"f11", Key::F11},
                                                                  {"backspace", Key::Backspace},
                                                                  {"delete", Key::Delete},
                                                                  {"enter", Key::Enter},
                                                                  {"left", Key::Left},
                                                                  {"right", Key::Right},
                                                                  {"home", Key::Home},
                                                                  {"end", Key::End}};
    for (const auto& [spelling, key] : kNames)
        if (spelling == name) return key;
    return std::nullopt;
}

// Leaves held_ and position_ alone: they describe a lasting state, and a button held across frames
// must still read as held.
void Input::beginFrame() {
    pressed_ = false;
    released_ = false;
    guiPressed_ = false;
    keys_.clear();
    typed_.clear();
    // What was marked since the last call becomes the set to test presses against. If no GUI was
    // drawn in between, the set becomes empty and old controls stop taking presses.
    guiControlsShown_ = std::move(guiControlsDrawing_);
    guiControlsDrawing_.clear();
}

void Input::markGuiControl(glm::vec2 topLeft, glm::vec2 size) { guiControlsDrawing_.push_back({topLeft, size}); }

void Input::givePressOnGuiToGui() {
    if (!pressed_) return;
    for (const Area& control : guiControlsShown_) {
        const glm::vec2 offset = position_ - control.topLeft;
        // The left and top edges belong to the control, the right and bottom ones do not: a
        // control at x 10 with width 20 takes 10 up to but not including 30, so neighbours that
        // touch never share a point.
        if (offset.x >= 0 && offset.y >= 0 && offset.x < control.size.x && offset.y < control.size.y) {
            guiPressed_ = true;
            pressed_ = false;
            return;
        }
    }
}

void Input::pointerDown(glm::vec2 position) {
    position_ = position;
    pressed_ = true;
    held_ = true;
}

// pressed_ is not cleared, so a tap that goes down and up within one frame still reads as both
// pressed and released, with held_ false.
void Input::pointerUp(glm::vec2 position) {
    position_ = position;
    released_ = true;
    held_ = false;
}

}  // namespace platform
