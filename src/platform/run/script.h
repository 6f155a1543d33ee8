#pragma once
// Automation scripts: one command a line (wait, frames, click, press, release, key,
// screenshot, pause, resume, clock, quit); '#' starts a comment.
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/input.h"

namespace platform {

struct ScriptCommand {
    enum class Kind { Wait, Frames, Click, Press, Release, PressKey, Screenshot, Pause, Resume, Clock, Quit };
    Kind kind = Kind::Wait;
    double number = 0;      // seconds, frames or hours
    glm::vec2 point{0.0f};  // reference-screen pixels
    Key key = Key::Escape;
    std::string path;
    int line = 0;
};

std::optional<std::vector<ScriptCommand>> parseScript(const std::string& text, const std::string& fileName,
                                                      std::string& error);

}  // namespace platform
