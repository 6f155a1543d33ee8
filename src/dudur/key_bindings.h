#pragma once
// What the game's keys mean: the one place that binds a key to an action.
#include <array>

#include "platform/input/input.h"

namespace dudur {

enum class KeyAction { Back, Spin, Mute, FullScreen, Paytable, Autospin, Turbo };

struct KeyBinding {
    platform::Key key;
    KeyAction action;
};

inline constexpr std::array kKeyBindings{
    KeyBinding{platform::Key::Escape, KeyAction::Back},
    KeyBinding{platform::Key::SystemBack, KeyAction::Back},
    KeyBinding{platform::Key::Space, KeyAction::Spin},
    KeyBinding{platform::Key::M, KeyAction::Mute},
    KeyBinding{platform::Key::F11, KeyAction::FullScreen},
    KeyBinding{platform::Key::P, KeyAction::Paytable},
    KeyBinding{platform::Key::A, KeyAction::Autospin},
    KeyBinding{platform::Key::T, KeyAction::Turbo},
};

// True when a key bound to the action went down this frame.
inline bool actionPressed(const platform::Input& input, KeyAction action) {
    for (const KeyBinding& binding : kKeyBindings)
        if (binding.action == action && input.keyPressed(binding.key)) return true;
    return false;
}

}  // namespace dudur
