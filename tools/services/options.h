#pragma once
// The command line of zorvella-services. The leaderboard's codes, the port and the paths
// come from the game's settings file; flags replace the port and the answers.
#include <optional>
#include <string>
#include <vector>

#include "config.h"

namespace services {

// Nothing, with error set, when the flags are refused; "--help" sets error to the usage.
std::optional<ServicesConfig> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();

// The host, port and path of "http://host:port/path" (port 80 when not given).
struct ServiceAddress {
    std::string host;
    int port = 80;
    std::string path;
};
std::optional<ServiceAddress> splitAddress(const std::string& url);

}  // namespace services
