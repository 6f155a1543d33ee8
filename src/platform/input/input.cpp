#include "platform/input/input.h"

namespace platform {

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
