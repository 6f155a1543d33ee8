#pragma once
// A whole game on a data folder of the test's own, whose services answer as the test scripts
// and whose ad SDKs record what they are asked.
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
    std::unique_ptr<ScriptedHttp> http = std::make_unique<ScriptedHttp>();
    std::unique_ptr<platform::RecordingAds> sdks;
    // Last, so that it goes first, while the fakes it calls still live.
    std::unique_ptr<platform::Engine> engine;

    std::string adSourceUrl() const { return engine->settings().get("adSourceUrl"); }
    std::string countryUrl() const { return engine->settings().get("countryCodeUrl"); }
    ads::Ads& ads() const { return *scenario::player(*engine).ads; }
    ads::Consent& consent() const { return *engine->world().findTagged("Player")->get<ads::Consent>(); }
};

// Before the first frame, which sends the requests.
inline GameRun openWith(const std::string& dataDir, std::optional<std::string> adSourceAnswer,
                        std::optional<std::string> countryAnswer, bool recordSdks) {
    GameRun run;
    run.engine = scenario::openGame(dataDir);
    run.engine->services().http = run.http.get();
    if (recordSdks) {
        run.sdks = std::make_unique<platform::RecordingAds>();
        run.sdks->install(run.engine->services());
    }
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

}  // namespace adtest
