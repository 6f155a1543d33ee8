// Fuzz target: the command line, one argument a line.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/run/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> args;
    // An empty line becomes an empty argument and a last line needs no newline: "a\n\nb" gives
    // "a", "" and "b".
    for (std::string arg; std::getline(lines, arg);) args.push_back(arg);
    std::string error;
    platform::parseOptions(args, error);
    return 0;
}
