#pragma once
// A program's command line, read against the program's own table of options: "--name value"
// and "--name=value" alike, "--help" or "-h" for the usage, and the same refusals in every
// program.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/format.h"

namespace platform {

// One row of a program's options. A switch takes no value; an option with one hands it to
// take, which answers what it expected when it refuses the value ("expected ...") and
// nothing when it takes it.
struct CommandOption {
    std::string name;  // "--seed"
    bool takesValue = true;
    std::function<std::string(const std::string& value)> take;
    // Another option this one cannot be given with.
    std::string excludes = {};

    CommandOption excluding(std::string other) && {
        excludes = std::move(other);
        return std::move(*this);
    }
};

// Reads args (the words after the program's name) by the table, one option after another.
// False when the line is refused, error then being the refusal with the usage under it; false
// for --help or -h, error then being the usage alone.
bool readCommandLine(const std::vector<std::string>& args, const std::vector<CommandOption>& table,
                     const std::string& usage, std::string& error);

// Rows of the common kinds: a switch that sets on, and a value taken as it is written.
CommandOption switchOption(std::string name, bool& on);
CommandOption textOption(std::string name, std::string& text);

// A whole number from min to max, of min's type, kept in target (a number, or what is made of one).
template <typename Whole, typename Target>
CommandOption wholeNumberOption(std::string name, Target& target, Whole min,
                                std::type_identity_t<Whole> max) {
    return {std::move(name), true, [&target, min, max](const std::string& text) {
                Whole number{};
                if (!readNumber(text, min, max, number))
                    return "expected a whole number from " + std::to_string(min) + " to " +
                           std::to_string(max);
                target = Target(number);
                return std::string();
            }};
}

// One of the named choices, kept in target as the value paired with it.
template <typename Target>
CommandOption choiceOption(std::string name, Target& target,
                           std::vector<std::pair<std::string, std::type_identity_t<Target>>> choices) {
    return {std::move(name), true, [&target, choices = std::move(choices)](const std::string& text) {
                for (const auto& [word, value] : choices)
                    if (word == text) {
                        target = value;
                        return std::string();
                    }
                std::string expected = "expected ";
                for (std::size_t i = 0; i < choices.size(); ++i)
                    expected += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i].first;
                return expected;
            }};
}

}  // namespace platform
