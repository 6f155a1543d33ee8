#include "platform/input/input.h"

namespace platform {

std::optional<Key> keyNamed(std::string_view name) {
    if (name == "escape") return Key::Escape;
    if (name == "space") return Key::Space;
    if (name == "m") return Key::M;
    if (name == "f11") return Key::F11;
    return std::nullopt;
}

void Input::beginFrame() {
    pressed_ = false;
    released_ = false;
    guiPressed_ = false;
    keys_.clear();
    guiControlsShown_ = std::move(guiControlsDrawing_);
    guiControlsDrawing_.clear();
}

void Input::markGuiControl(glm::vec2 topLeft, glm::vec2 size) { guiControlsDrawing_.push_back({topLeft, size}); }

void Input::givePressOnGuiToGui() {
    if (!pressed_) return;
    for (const Area& control : guiControlsShown_) {
        const glm::vec2 offset = position_ - control.topLeft;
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

void Input::pointerUp(glm::vec2 position) {
    position_ = position;
    released_ = true;
    held_ = false;
}

}  // namespace platform
