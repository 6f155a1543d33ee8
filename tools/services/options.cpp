#include "options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>

#include "platform/core/log.h"
#include "platform/core/settings.h"

namespace services {
namespace {

std::optional<int> wholeNumber(const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::string dataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
        return std::string(xdg) + "/zorvella-services";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::string(home) + "/.local/share/zorvella-services";
    return ".";
}

std::string settingsFile(const std::string& given) {
    if (!given.empty()) return given;
    if (const char* env = std::getenv("ZORVELLA_SETTINGS"); env != nullptr && *env != '\0') return env;
    return ZORVELLA_DEFAULT_SETTINGS;
}

// Port and paths from the game's service addresses, so that both always agree.
void takeSettings(const platform::Settings& settings, ServicesConfig& config) {
    config.publicCode = settings.get("leaderboardPublicCode");
    config.privateCode = settings.get("leaderboardPrivateCode");
    const auto ads = splitAddress(settings.get("adSourceUrl"));
    if (ads) {
        config.port = ads->port;
        config.adsPath = ads->path;
    }
    if (const auto country = splitAddress(settings.get("countryCodeUrl"))) config.countryPath = country->path;
    if (const auto board = splitAddress(settings.get("leaderboardUrl"))) config.leaderboardPath = board->path;
}

}  // namespace

std::optional<ServiceAddress> splitAddress(const std::string& url) {
    const std::string scheme = "http://";
    if (!url.starts_with(scheme)) return std::nullopt;
    const std::size_t slash = url.find('/', scheme.size());
    const std::string authority = url.substr(scheme.size(), slash - scheme.size());
    ServiceAddress address;
    address.path = slash == std::string::npos ? "/" : url.substr(slash);
    const std::size_t colon = authority.rfind(':');
    address.host = authority.substr(0, colon);
    if (colon != std::string::npos) {
        const auto port = wholeNumber(authority.substr(colon + 1), 1, 65535);
        if (!port) return std::nullopt;
        address.port = *port;
    }
    if (address.host.empty()) return std::nullopt;
    return address;
}

std::string usage() {
    return "usage: zorvella-services [--settings FILE] [--host ADDRESS] [--port N (0: any free port)]\n"
           "         [--db FILE | --store redis://HOST:PORT [--read-store redis://HOST:PORT]]\n"
           "         [--board-rows N] [--log FILE] [--threads N] [--store-threads N] [--max-connections N]\n"
           "         [--ads TEXT | --ads-file FILE] [--ads-status N] [--ads-delay-ms N] [--ads-drop]\n"
           "         [--country TEXT | --country-file FILE] [--country-status N] [--country-delay-ms N] "
           "[--country-drop]\n"
           "The leaderboard's codes, the port and the paths come from the game's settings file\n"
           "(--settings, else ZORVELLA_SETTINGS, else config/settings.json).\n";
}

std::optional<ServicesConfig> parseOptions(const std::vector<std::string>& args, std::string& error) {
    std::map<std::string, std::string> given;
    const auto takesValue = [](const std::string& flag) {
        return flag != "--ads-drop" && flag != "--country-drop" && flag != "--help";
    };
    static const std::vector<std::string> kFlags = {"--settings",
                                                    "--host",
                                                    "--port",
                                                    "--db",
                                                    "--store",
                                                    "--read-store",
                                                    "--board-rows",
                                                    "--log",
                                                    "--threads",
                                                    "--store-threads",
                                                    "--max-connections",
                                                    "--ads",
                                                    "--ads-file",
                                                    "--ads-status",
                                                    "--ads-delay-ms",
                                                    "--ads-drop",
                                                    "--country",
                                                    "--country-file",
                                                    "--country-status",
                                                    "--country-delay-ms",
                                                    "--country-drop",
                                                    "--help"};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (std::find(kFlags.begin(), kFlags.end(), flag) == kFlags.end()) {
            error = "unknown option " + flag + "\n" + usage();
            return std::nullopt;
        }
        if (flag == "--help") {
            error = usage();
            return std::nullopt;
        }
        if (!takesValue(flag)) {
            given[flag] = "yes";
            continue;
        }
        if (i + 1 >= args.size()) {
            error = flag + " needs a value\n" + usage();
            return std::nullopt;
        }
        given[flag] = args[++i];
    }

    ServicesConfig config;
    config.database = dataFolder() + "/leaderboard.db";
    takeSettings(platform::Settings::load(settingsFile(given["--settings"])), config);
    const auto number = [&](const std::string& flag, int low, int high, auto& into) {
        if (!given.contains(flag)) return true;
        const auto value = wholeNumber(given[flag], low, high);
        if (!value)
            error = flag + ": expected a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high);
        else
            into = std::remove_reference_t<decltype(into)>(*value);
        return value.has_value();
    };
    for (auto [name, answer] : {std::pair{"ads", &config.ads}, std::pair{"country", &config.country}}) {
        const std::string prefix = std::string("--") + name;
        if (given.contains(prefix) && given.contains(prefix + "-file")) {
            error = prefix + " and " + prefix + "-file cannot both be given";
            return std::nullopt;
        }
        if (given.contains(prefix)) answer->text = given[prefix];
        if (given.contains(prefix + "-file")) answer->file = given[prefix + "-file"];
        answer->drop = given.contains(prefix + "-drop");
        if (!number(prefix + "-status", 100, 599, answer->status) ||
            !number(prefix + "-delay-ms", 0, 600'000, answer->delay))
            return std::nullopt;
    }
    if (!number("--port", 0, 65535, config.port) || !number("--threads", 1, 1024, config.threads) ||
        !number("--store-threads", 1, 1024, config.storeThreads) ||
        !number("--max-connections", 1, 1'000'000, config.maxConnections) ||
        !number("--board-rows", 1, 100'000, config.boardRows))
        return std::nullopt;
    if (given.contains("--db") && given.contains("--store")) {
        error = "--db and --store cannot both be given";
        return std::nullopt;
    }
    if (given.contains("--store")) {
        if (!given["--store"].starts_with("redis://")) {
            error = "--store: expected redis://HOST:PORT";
            return std::nullopt;
        }
        config.database = given["--store"];
    }
    if (given.contains("--read-store")) {
        if (!given.contains("--store") || !given["--read-store"].starts_with("redis://")) {
            error = "--read-store: expected redis://HOST:PORT, beside --store";
            return std::nullopt;
        }
        config.readDatabase = given["--read-store"];
    }
    if (given.contains("--host")) config.host = given["--host"];
    if (given.contains("--db")) config.database = given["--db"];
    if (given.contains("--log")) config.logFile = given["--log"];
    return config;
}

}  // namespace services
