/*
 * Builds the services' configuration in layers: built-in defaults, then the command line, then the
 * game's settings file. parseOptions fills one ServicesConfig through a table of flags that write
 * into it or into locals, and splitAddress takes the service URLs of the settings apart for their
 * port and paths. The flags are read first because one of them names the settings file, so a port
 * given by flag is held aside and applied last. A refusal comes back as an empty optional with the
 * reason in error.
 */
#include "options.h"

#include <cstdlib>
#include <filesystem>

#include "platform/core/command_line.h"
#include "platform/core/format.h"
#include "platform/core/settings.h"

namespace services {
namespace {

// An empty variable counts as unset here; with neither variable set, the working directory is
// used.
std::string dataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
        return std::string(xdg) + "/zorvella-services";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::string(home) + "/.local/share/zorvella-services";
    return ".";
}

// The flag wins over the environment, and the path built into the program is the last resort.
std::string settingsFile(const std::string& given) {
    if (!given.empty()) return given;
    if (const char* env = std::getenv("ZORVELLA_SETTINGS"); env != nullptr && *env != '\0') return env;
    return ZORVELLA_DEFAULT_SETTINGS;
}

// Port and paths from the game's service addresses, so that both always agree.
void takeSettings(const platform::Settings& settings, ServicesConfig& config) {
    config.publicCode = settings.get("leaderboardPublicCode");
    config.privateCode = settings.get("leaderboardPrivateCode");
    // Only the ad address decides the port; the other two give just their paths, so a different
    // port in them has no effect. An address that does not parse leaves the configured default in
    // place.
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
    // No colon keeps port 80, but a colon must be followed by a usable port, or the whole address
    // is refused rather than falling back to 80.
    if (colon != std::string::npos) {
        if (!platform::readNumber(std::string_view(authority).substr(colon + 1), 1, 65535, address.port))
            return std::nullopt;
    }
    if (address.host.empty()) return std::nullopt;
    return address;
}

std::string usage() {
    return "usage: zorvella-services [--settings FILE] [--host ADDRESS] [--port N (0: any free port)]\n"
           "         [--db FILE | --store redis://HOST:PORT [--read-store redis://HOST:PORT]]\n"
           "         [--board-rows N] [--log FILE] [--threads N] [--store-threads N] [--max-connections N]\n"
           "         [--web DIR (the browser build's page and files, served beside the services)]\n"
           "         [--ads TEXT | --ads-file FILE] [--ads-status N] [--ads-delay-ms N] [--ads-drop]\n"
           "         [--country TEXT | --country-file FILE] [--country-status N] [--country-delay-ms N] "
           "[--country-drop]\n"
           "The leaderboard's codes, the port and the paths come from the game's settings file\n"
           "(--settings, else ZORVELLA_SETTINGS, else config/settings.json).\n";
}

std::optional<ServicesConfig> parseOptions(const std::vector<std::string>& args, std::string& error) {
    using platform::textOption;
    using platform::wholeNumberOption;
    ServicesConfig config;
    // Set before the table is read, so that --db or --store simply replaces it.
    config.database = dataFolder() + "/leaderboard.db";
    std::string settings;
    // Kept optional because 0 is a valid choice (any free port) and must differ from a flag not
    // given.
    std::optional<int> port;  // over the settings' port
    std::vector<platform::CommandOption> table = {
        textOption("--settings", settings),
        textOption("--host", config.host),
        wholeNumberOption("--port", port, 0, 65535),
        textOption("--db", config.database),
        platform::CommandOption{"--store", true,
                                [&config](const std::string& store) -> std::string {
                                    // Only the scheme is looked at here; host and port are checked
                                    // when the board is opened. --store writes the same field as
                                    // --db, which is why the two exclude each other.
                                    if (!store.starts_with("redis://")) return "expected redis://HOST:PORT";
                                    config.database = store;
                                    return {};
                                }}
            .excluding("--db"),
        platform::CommandOption{"--read-store", true,
                                [&config](const std::string& store) -> std::string {
                                    if (!store.starts_with("redis://")) return "expected redis://HOST:PORT";
                                    config.readDatabase = store;
                                    return {};
                                }},
        wholeNumberOption("--board-rows", config.boardRows, 1, 100'000),
        textOption("--log", config.logFile),
        wholeNumberOption("--threads", config.threads, 1, 1024),
        wholeNumberOption("--store-threads", config.storeThreads, 1, 1024),
        wholeNumberOption("--max-connections", config.maxConnections, 1, 1'000'000),
    };
    // Both answers get the same five flags; the pointer leads to the answer inside config, so the
    // copied pair still writes to the real one.
    for (auto [name, answer] : {std::pair{"--ads", &config.ads}, std::pair{"--country", &config.country}}) {
        const std::string prefix = name;
        table.push_back(textOption(prefix, answer->text));
        table.push_back(textOption(prefix + "-file", answer->file).excluding(prefix));
        table.push_back(wholeNumberOption(prefix + "-status", answer->status, 100, 599));
        table.push_back(wholeNumberOption(prefix + "-delay-ms", answer->delay, 0, 600'000));
        table.push_back(platform::switchOption(prefix + "-drop", answer->drop));
    }
    table.push_back(
        {"--web", true, [&config](const std::string& folder) -> std::string {
             // With an error code, a folder that is missing or cannot be read gives false instead
             // of throwing.
             std::error_code ec;
             if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / "index.html", ec))
                 return "expected a folder holding index.html (bash scripts/build.sh web makes "
                        "build-web/bin)";
             config.webFolder = folder;
             return {};
         }});
    if (!platform::readCommandLine(args, table, usage(), error)) return std::nullopt;
    // Checked once all flags are in, so their order does not matter. The default database is a
    // file, so --read-store alone ends here.
    if (!config.readDatabase.empty() && !config.database.starts_with("redis://")) {
        // The prefix keeps this text different from usage() alone, which main takes as a request
        // for help and exits with 0.
        error = "--read-store: expected beside --store\n" + usage();
        return std::nullopt;
    }
    takeSettings(platform::Settings::load(settingsFile(settings)), config);
    // Comes after takeSettings, which may have overwritten config.port: with 8470 in the settings
    // and --port 9000, the server gets 9000.
    if (port) config.port = *port;
    return config;
}

}  // namespace services
