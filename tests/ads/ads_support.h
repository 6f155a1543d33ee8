#pragma once
// A whole game on a data folder of the test's own, whose services answer as the test scripts
// (or, opened against real services, as they answer) and whose ad SDKs record what they are asked.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "ads/ads.h"
#include "ads/consent.h"
#include "platform/ads/recording_ads.h"
#include "platform/core/settings.h"
#include "scenarios/scenario.h"
#include "support/scripted_http.h"

namespace adtest {

struct GameRun {
    // Null when the engine's own HTTP client speaks to real services.
    std::unique_ptr<ScriptedHttp> http;
    std::unique_ptr<platform::RecordingAds> sdks;
    // Last, so that it goes first, while the fakes it calls still live.
    std::unique_ptr<platform::Engine> engine;

    std::string adSourceUrl() const { return engine->settings().get("adSourceUrl"); }
    std::string countryUrl() const { return engine->settings().get("countryCodeUrl"); }
    ads::Ads& ads() const { return *scenario::player(*engine).ads; }
    ads::Consent& consent() const { return *engine->world().findTagged("Player")->get<ads::Consent>(); }
};

// Where the first SDK call with this start is among all calls; -1 when there is none.
inline std::ptrdiff_t firstCall(const GameRun& run, const std::string& start) {
    const auto& calls = run.sdks->calls;
    const auto found =
        std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(start); });
    return found == calls.end() ? -1 : found - calls.begin();
}

inline void installRecordingSdks(GameRun& run) {
    run.sdks = std::make_unique<platform::RecordingAds>();
    run.sdks->install(run.engine->services());
}

// Before the first frame, which sends the requests.
inline GameRun openWith(const std::string& dataDir, std::optional<std::string> adSourceAnswer,
                        std::optional<std::string> countryAnswer, bool recordSdks) {
    GameRun run;
    run.http = std::make_unique<ScriptedHttp>();
    run.engine = scenario::openGame(dataDir);
    run.engine->services().http = run.http.get();
    if (recordSdks) installRecordingSdks(run);
    if (adSourceAnswer) run.http->answer(run.adSourceUrl(), ScriptedHttp::ok(*adSourceAnswer));
    if (countryAnswer) run.http->answer(run.countryUrl(), ScriptedHttp::ok(*countryAnswer));
    return run;
}

inline void firstFrame(GameRun& run) {
    run.engine->world().loadScene(dudur::kSceneName);
    run.engine->step();
}

// An unset answer is a service that cannot be reached. recordSdks false keeps the house ads.
inline GameRun startWith(const std::string& dataDir, std::optional<std::string> adSourceAnswer,
                         std::optional<std::string> countryAnswer, bool recordSdks = true) {
    GameRun run = openWith(dataDir, std::move(adSourceAnswer), std::move(countryAnswer), recordSdks);
    firstFrame(run);
    return run;
}

// Real HTTP to the services that the settings file names, with recording SDKs; before the first frame.
inline GameRun openAgainst(const std::string& dataDir, const std::string& settingsFile) {
    GameRun run;
    run.engine = scenario::openGame(dataDir, 7, settingsFile);
    installRecordingSdks(run);
    return run;
}

// Where a button of the consent controller's terms panel appears, in reference-screen pixels.
inline glm::vec2 panelButton(const GameRun& run, const std::string& label) {
    platform::World& world = run.engine->world();
    const auto* camera = world.find("TermsOfServicePanel Camera")->get<platform::Camera>();
    const glm::vec2 output =
        camera->toScreen(world.find("TermsOfServicePanel " + label)->position(), run.engine->display());
    return run.engine->display().toReference(output);
}

}  // namespace adtest
