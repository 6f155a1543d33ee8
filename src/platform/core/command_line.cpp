/*
 * Matches the words of a command line to rows of an option table and passes each value to its
 * row's take, which writes straight into the caller's variable. Exclusions between options are
 * checked once the whole line has been read. Options ahead of a refused one have already been
 * stored by then, so the targets are settled only when the result is true.
 */
#include "platform/core/command_line.h"

#include <algorithm>
#include <optional>
#include <set>

namespace platform {
namespace {

const CommandOption* find(const std::vector<CommandOption>& table, const std::string& name) {
    const auto row =
        std::find_if(table.begin(), table.end(), [&](const CommandOption& o) { return o.name == name; });
    return row == table.end() ? nullptr : &*row;
}

}  // namespace

bool readCommandLine(const std::vector<std::string>& args, const std::vector<CommandOption>& table,
                     const std::string& usage, std::string& error) {
    const auto refuse = [&](const std::string& refusal) {
        error = refusal + "\n" + usage;
        return false;
    };
    std::set<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // The first '=' splits the word: "--out=a=b" gives the value "a=b", and "--out=" gives an
        // empty value, which still counts as given.
        if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        if (name == "--help" || name == "-h") {
            error = usage;
            return false;
        }
        const CommandOption* option = find(table, name);
        if (option == nullptr) return refuse("unknown option \"" + name + "\"");
        if (!option->takesValue && value) return refuse(name + ": takes no value");
        if (option->takesValue && !value) {
            if (i + 1 >= args.size()) return refuse(name + ": needs a value");
            // The next word is the value even when it starts with "--"; moving i past it keeps it
            // from being read as an option.
            value = args[++i];
        }
        const std::string text = value.value_or("");
        if (const std::string expected = option->take(text); !expected.empty())
            return refuse(name + ": " + expected + ", got \"" + text + "\"");
        given.insert(name);
    }
    // Done after the loop so that the order on the line does not matter; it is enough for one row
    // of a pair to name the other.
    for (const CommandOption& option : table)
        if (!option.excludes.empty() && given.contains(option.name) && given.contains(option.excludes))
            return refuse(option.excludes + " and " + option.name + " cannot both be given");
    return true;
}

// Holds on by reference, so the variable must outlive the row.
CommandOption switchOption(std::string name, bool& on) {
    return {std::move(name), false, [&on](const std::string&) {
                on = true;
                return std::string();
            }};
}

CommandOption textOption(std::string name, std::string& text) {
    return {std::move(name), true, [&text](const std::string& value) {
                text = value;
                return std::string();
            }};
}

}  // namespace platform
