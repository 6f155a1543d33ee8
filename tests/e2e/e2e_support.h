#pragma once
// The game against the real zorvella-services over loopback: the program answering as a test's
// flags say, a settings file pointing the game at it, its request log, and frames run until a
// real answer has come.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ads/ads.h"
#include "platform/run/engine.h"
#include "profile/user_data.h"
#include "support/services_process.h"

namespace e2e {

// The build's settings, written into folder, with the ad source and the country check moved to
// the server at base ("http://127.0.0.1:PORT") and their paths kept, which the services also read.
inline std::string settingsFor(const std::filesystem::path& folder, const std::string& base) {
    std::ifstream in(ZORVELLA_GAME_SETTINGS);
    nlohmann::json settings = nlohmann::json::parse(in);
    for (const char* key : {"adSourceUrl", "countryCodeUrl"}) {
        const std::string url = settings[key];
        settings[key] = base + url.substr(url.find('/', std::string("http://").size()));
    }
    const std::filesystem::path file = folder / "settings.json";
    std::ofstream(file) << settings.dump(2);
    return file.string();
}

// The services for one test, answering as the flags say, and the game's settings naming them.
class Services {
public:
    Services(const std::filesystem::path& folder, std::vector<std::string> flags)
        : log_(folder / "services.log"),
          process_(withLog(std::move(flags), log_)),
          settingsFile_(settingsFor(folder, process_.url(""))) {}

    bool running() const { return process_.port() != 0; }
    const std::string& settingsFile() const { return settingsFile_; }

    // Stops the services, so that every request they answered is in their log, and counts the
    // GET requests logged whose target starts with targetStart.
    int stopAndCountRequests(const std::string& targetStart) {
        process_.stop();
        std::ifstream in(log_);
        int count = 0;
        for (std::string line; std::getline(in, line);) count += line.starts_with("GET " + targetStart);
        return count;
    }

private:
    static std::vector<std::string> withLog(std::vector<std::string> flags,
                                            const std::filesystem::path& log) {
        flags.insert(flags.end(), {"--log", log.string()});
        return flags;
    }

    std::filesystem::path log_;
    ServicesProcess process_;
    std::string settingsFile_;
};

// Runs frames until done() holds, a moment apart so that an answer can arrive without hours of
// game time passing; false if it still does not hold after a minute.
inline bool stepUntil(platform::Engine& engine, const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        engine.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The advertising controller once the profile exists (the lobby makes it), else null.
inline ads::Ads* adsOf(platform::Engine& engine) {
    platform::Node* player = engine.world().findTagged(profile::UserData::kTag);
    return player != nullptr ? player->get<profile::UserData>()->ads : nullptr;
}

// The ad-source answer came or failed, consent is settled and the SDKs are initialised.
inline bool stepUntilAdsInitialized(platform::Engine& engine) {
    return stepUntil(engine, [&] {
        const ads::Ads* ads = adsOf(engine);
        return ads != nullptr && ads->initialized();
    });
}

}  // namespace e2e
