/*
 * Turns the text of a script into a list of commands, one per line, without running any of them.
 * Each line loses its comment, is split at white space and is matched on its first word, which
 * decides what arguments are read next. The first bad line ends the parse, so a caller gets either
 * the whole script or an error, never a part of it.
 */
#include "platform/headless/script.h"

#include <sstream>

namespace platform {

std::optional<std::vector<ScriptCommand>> parseScript(const std::string& text, const std::string& fileName,
                                                      std::string& error) {
    std::vector<ScriptCommand> commands;
    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(lines, raw)) {
        // Counted before blank lines are skipped, so the number in an error and in c.line matches
        // the file as an editor shows it.
        ++lineNumber;
        // Cuts from the first # wherever it stands, even inside a word: "wait 2 # settle" becomes
        // "wait 2 ", and a screenshot path cannot contain a #.
        if (const auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::string verb;
        if (!(words >> verb)) continue;
        ScriptCommand c;
        c.line = lineNumber;
        // Fills error and returns nullopt in one step, so a branch can write "return fail(...)". A
        // bad third line of a.txt reads "a.txt:3: ...". On success error is left as the caller
        // passed it.
        auto fail = [&](const std::string& why) {
            error = fileName + ":" + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        };
        std::string rest;
        if (verb == "wait" || verb == "frames") {
            c.kind = verb == "wait" ? ScriptCommand::Kind::Wait : ScriptCommand::Kind::Frames;
            if (!(words >> c.number) || c.number < 0) return fail(verb + ": expected a number that is not negative");
        } else if (verb == "click" || verb == "press") {
            c.kind = verb == "click" ? ScriptCommand::Kind::Click : ScriptCommand::Kind::Press;
            if (!(words >> c.point.x >> c.point.y)) return fail(verb + ": expected X Y in reference pixels");
        } else if (verb == "release") {
            c.kind = ScriptCommand::Kind::Release;
        } else if (verb == "key") {
            c.kind = ScriptCommand::Kind::PressKey;
            std::string name;
            // With no word after "key" the name stays empty and falls through to the error, which
            // then shows "".
            words >> name;
            if (name == "back") c.key = Key::Back;
            else if (name == "space") c.key = Key::Space;
            else if (name == "m") c.key = Key::Mute;
            else if (name == "f11") c.key = Key::FullScreen;
            else return fail("key: expected back, space, m or f11, got \"" + name + "\"");
        } else if (verb == "screenshot") {
            c.kind = ScriptCommand::Kind::Screenshot;
            // Reads one word, so a path with a space fails further down: its second part counts as
            // an unexpected word.
            if (!(words >> c.path)) return fail("screenshot: expected a path");
        } else if (verb == "pause") {
            c.kind = ScriptCommand::Kind::Pause;
        } else if (verb == "resume") {
            c.kind = ScriptCommand::Kind::Resume;
        } else if (verb == "clock") {
            c.kind = ScriptCommand::Kind::Clock;
            std::string amount;
            words >> amount;
            if (amount.empty() || amount[0] != '+') return fail("clock: expected +HOURS");
            char* end = nullptr;
            // Parsing starts after the plus sign. "+1.5" gives 1.5; "+" alone leaves end at the
            // start, "+2h" leaves it at the h, and "+-3" gives a negative number, so those three
            // are refused.
            c.number = std::strtod(amount.c_str() + 1, &end);
            if (end == amount.c_str() + 1 || *end != '\0' || c.number < 0) return fail("clock: expected +HOURS");
        } else if (verb == "quit") {
            c.kind = ScriptCommand::Kind::Quit;
        } else {
            return fail("unknown command \"" + verb + "\"");
        }
        // Shared by all verbs once their arguments are read: "click 10 20 30" fails on the 30, and
        // "quit now" on "now".
        if (words >> rest) return fail("unexpected \"" + rest + "\" after " + verb);
        commands.push_back(c);
    }
    return commands;
}

}  // namespace platform
