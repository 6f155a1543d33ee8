#pragma once
// The simulator's command lines, each mode's read by its own table of options. A refusal prints
// it with the usage and ends the program with status 2; --help and -h print the usage and end it
// with 0.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/command_line.h"

namespace sim_files {

[[noreturn]] inline void refuse(const std::string& message, const char* usage) {
    std::fprintf(stderr, "zorvella-sim: %s\n%s", message.c_str(), usage);
    std::exit(2);
}

inline void readOptions(int argc, char** argv, const std::vector<platform::CommandOption>& table,
                        const char* usage) {
    std::string error;
    if (platform::readCommandLine(std::vector<std::string>(argv + 1, argv + argc), table, usage, error))
        return;
    if (error == usage) {
        std::fputs(usage, stdout);
        std::exit(0);
    }
    std::fprintf(stderr, "zorvella-sim: %s", error.c_str());
    std::exit(2);
}

// The --game row of a mode that plays one game: it takes that game's name only.
inline platform::CommandOption playsOnly(std::string game) {
    return {"--game", true, [game = std::move(game)](const std::string& given) {
                return given == game ? std::string() : "expected " + game;
            }};
}

}  // namespace sim_files
