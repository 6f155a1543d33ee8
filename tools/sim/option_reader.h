#pragma once
// The simulator's command lines, read one option at a time: "--name value" or "--name=value". A
// fault prints the message and the usage and ends the program with status 2; --help and -h print
// the usage and end it with 0.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/format.h"

namespace sim_files {

class OptionReader {
public:
    OptionReader(int argc, char** argv, const char* usage) : argc_(argc), argv_(argv), usage_(usage) {}

    // Moves to the next option; false once the line is read.
    bool next() {
        if (++at_ >= argc_) return false;
        name_ = argv_[at_];
        given_.reset();
        if (const auto eq = name_.find('='); name_.rfind("--", 0) == 0 && eq != std::string::npos) {
            given_ = name_.substr(eq + 1);
            name_.resize(eq);
        }
        if (name_ == "--help" || name_ == "-h") {
            std::fputs(usage_, stdout);
            std::exit(0);
        }
        return true;
    }
    bool is(const char* name) const { return name_ == name; }
    const std::string& name() const { return name_; }

    // The option's value, after "=" or as the next word.
    std::string value() {
        if (given_) return *given_;
        if (at_ + 1 >= argc_) refuse(name_ + ": missing value");
        return argv_[++at_];
    }
    // A whole number from min to max.
    std::uint64_t count(std::uint64_t min, std::uint64_t max) {
        const std::string text = value();
        std::uint64_t number = 0;
        if (!platform::readNumber<std::uint64_t>(text, min, max, number))
            refuse(name_ + ": expected a whole number from " + std::to_string(min) + " to " +
                   std::to_string(max) + ", got '" + text + "'");
        return number;
    }

    [[noreturn]] void refuse(const std::string& message) const {
        std::fprintf(stderr, "zorvella-sim: %s\n%s", message.c_str(), usage_);
        std::exit(2);
    }
    [[noreturn]] void unknown() const { refuse("unknown option '" + name_ + "'"); }

private:
    int argc_;
    char** argv_;
    const char* usage_;
    int at_ = 0;
    std::string name_;
    std::optional<std::string> given_;
};

}  // namespace sim_files
