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
    keys_.clear();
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
