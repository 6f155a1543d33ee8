/*
 * Reads a script into a flat list of commands, one for each line that holds a verb. The verb
 * selects the kind, and its arguments are checked at once against the reference screen or the
 * limits shared with the command line. The first bad line ends the parse with "file:line: reason"
 * in error and no list, so a mistake near the end is found before the first command could run.
 */
#include "platform/run/script.h"

#include <sstream>

#include "platform/core/format.h"
#include "platform/render/display.h"
#include "platform/run/options.h"

namespace platform {

std::optional<std::vector<ScriptCommand>> parseScript(const std::string& text, const std::string& fileName,
                                                      std::string& error) {
    std::vector<ScriptCommand> commands;
    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(lines, raw)) {
        ++lineNumber;
        // The cut falls at the first '#' wherever it stands, so an argument such as a screenshot
        // path cannot contain one.
        if (const auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::string verb;
        // Blank and comment-only lines yield no word. They were counted above, so later line
        // numbers still match the file.
        if (!(words >> verb)) continue;
        ScriptCommand c;
        c.line = lineNumber;
        // Sets the error and gives back nullopt, which converts to the function's return type;
        // "return fail(...)" is therefore enough to refuse a line.
        auto fail = [&](const std::string& why) {
            error = fileName + ":" + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        };
        std::string rest;
        // The next word as a number from min to max.
        auto number = [&words]<class Number>(Number min, Number max, Number& out) {
            std::string word;
            // A missing word and a malformed one both give false, so the caller's single message
            // covers both.
            return static_cast<bool>(words >> word) && readNumber(word, min, max, out);
        };
        if (verb == "wait") {
            c.kind = ScriptCommand::Kind::Wait;
            if (!number(0.0, kMaxSeconds, c.number))
                return fail("wait: expected seconds from 0 to " + generalNumber(kMaxSeconds));
        } else if (verb == "frames") {
            c.kind = ScriptCommand::Kind::Frames;
            long long frames = 0;
            if (!number(0LL, kMaxFrames, frames))
                return fail("frames: expected a whole number from 0 to " + std::to_string(kMaxFrames));
            // Frames are read as a whole number, so "2.5" is refused, and then kept in the shared
            // double. kMaxFrames is far below 2^53, so the conversion is exact.
            c.number = static_cast<double>(frames);
        } else if (verb == "click" || verb == "press") {
            c.kind = verb == "click" ? ScriptCommand::Kind::Click : ScriptCommand::Kind::Press;
            double x = 0, y = 0;
            // Widened to double so that both bounds and the output have the one type the lambda
            // deduces. The edges count as inside.
            const glm::dvec2 screen(Display::kReference);
            if (!number(0.0, screen.x, x) || !number(0.0, screen.y, y))
                return fail(verb + ": expected X Y in reference pixels, within " + generalNumber(screen.x) +
                            " x " + generalNumber(screen.y));
            c.point = {static_cast<float>(x), static_cast<float>(y)};
        } else if (verb == "release") {
            c.kind = ScriptCommand::Kind::Release;
        } else if (verb == "key") {
            c.kind = ScriptCommand::Kind::PressKey;
            std::string name;
            words >> name;
            // "back" names Escape, the back key, as older scripts write it.
            const auto key = keyNamed(name == "back" ? "escape" : name);
            if (!key)
                return fail(
                    "key: expected escape (or back), space, m, f11 or an editing key (backspace, delete, "
                    "enter, left, right, home, end), got \"" +
                    name + "\"");
            c.key = *key;
        } else if (verb == "screenshot") {
            c.kind = ScriptCommand::Kind::Screenshot;
            // The path is a single word, so it cannot contain spaces.
            if (!(words >> c.path)) return fail("screenshot: expected a path");
        } else if (verb == "pause") {
            c.kind = ScriptCommand::Kind::Pause;
        } else if (verb == "resume") {
            c.kind = ScriptCommand::Kind::Resume;
        } else if (verb == "clock") {
            c.kind = ScriptCommand::Kind::Clock;
            std::string amount;
            words >> amount;
            // The emptiness test comes first, so amount[0] and substr(1) have something to work
            // on. "+2.5" gives 2.5 hours; "2.5" is refused for lacking the plus.
            if (amount.empty() || amount[0] != '+' ||
                !readNumber(std::string_view(amount).substr(1), 0.0, kMaxClockJumpHours, c.number))
                return fail("clock: expected +HOURS from +0 to +" + generalNumber(kMaxClockJumpHours));
        } else if (verb == "quit") {
            c.kind = ScriptCommand::Kind::Quit;
        } else {
            return fail("unknown command \"" + verb + "\"");
        }
        // The verb has taken its own arguments by now, so any word left is one too many: "click 10
        // 20 30" fails on "30".
        if (words >> rest) return fail("unexpected \"" + rest + "\" after " + verb);
        commands.push_back(c);
    }
    // A run with nothing to do would never end by itself.
    if (commands.empty()) {
        error = fileName + ": no commands";
        return std::nullopt;
    }
    return commands;
}

}  // namespace platform
