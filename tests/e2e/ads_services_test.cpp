// The ads and the consent check against the real zorvella-services over loopback, through the
// engine's own HTTP client: where each ad kind goes, what a failing service leaves, and when
// consent holds the ads.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "ads/ads_support.h"
#include "e2e_support.h"
#include "platform/net/curl_http.h"
#include "platform/store/store.h"

using ads::Ads;
using adtest::GameRun;
using scenario::TempDir;

namespace {

// The four numbers are the banner, interstitial, video and second video sources, in the order
// expectStoredSources takes them. The digit after the country is 0 where the player need not be
// asked for consent and 1 where they must.
const std::vector<std::string> kUsualAnswers = {"--ads", "ad|2|2|3|2", "--country", "DE|0"};

// The run comes back after its first frame, when the services may not have answered yet, so
// callers step until the state they need. Using the same dataDir again plays the next start of the
// same game.
GameRun startAgainst(const std::filesystem::path& dataDir, const std::string& settingsFile) {
    GameRun run = adtest::openAgainst(dataDir.string(), settingsFile);
    adtest::firstFrame(run);
    return run;
}

void expectStoredSources(GameRun& run, int banner, int interstitial, int video, int video2) {
    // Only the first entry names std::pair. The element type is deduced from it, and the bare
    // braces after it convert to that type.
    for (const auto& [key, source] : {std::pair{"BannerSource", banner},
                                      {"InterstitialSource", interstitial},
                                      {"VideoSource", video},
                                      {"VideoSource2", video2}})
        EXPECT_EQ(run.engine->store().getInt(key), source) << key;
}

}  // namespace

TEST(AdsAgainstServices, TheUsualAnswerSendsEachKindToItsSdkAndStoresTheSources) {
    TempDir dir;
    e2e::Services services(dir.path(), kUsualAnswers);
    ASSERT_TRUE(services.running());
    {
        GameRun run = startAgainst(dir.path() / "data", services.settingsFile());
        ASSERT_TRUE(e2e::stepUntilAdsInitialized(*run.engine));
        expectStoredSources(run, 2, 2, 3, 2);
        EXPECT_EQ(run.ads().state, Ads::State::None);

        platform::RecordingAds& sdks = *run.sdks;
        // Source 2 sends the banner to the mediation SDK, so the banner network should not even be
        // initialised. Video source 3 is the video network, with the second source, 2, behind it.
        EXPECT_EQ(sdks.bannerShownBy, "mediation");
        EXPECT_FALSE(sdks.calledWith("banner network initialize"));
        EXPECT_EQ(sdks.interstitialConsent, true);
        EXPECT_TRUE(sdks.calledWith("video network initialize same id twice"));
        EXPECT_EQ(sdks.rewardedVideoConsent, true) << "the mediation SDK is the video fallback";

        run.ads().ShowInterstitial();
        run.ads().ShowVideo();
        // With the first video source out of ads, the same call must fall through to the second.
        // The list below holds all three shows in order, so it also proves that the earlier video
        // did not use the fallback.
        sdks.videoNetworkHasAds = false;
        run.ads().ShowVideo();
        EXPECT_EQ(sdks.shown,
                  (std::vector<std::string>{"mediation interstitial", "video network rewarded video",
                                            "mediation rewarded video"}));
    }
    // Counted once the game has ended: a stop waits for the connection it keeps alive.
    EXPECT_EQ(services.stopAndCountRequests("/ads?bundle=com.zorvella.slots"), 1);
}

TEST(AdsAgainstServices, FailingServicesLeaveTheStoredSourcesAndTheVideoNetworkOut) {
    TempDir dir;
    // One good start fills this folder with sources 2, 2, 3, 2, and each failing case begins from
    // a copy of it.
    const std::filesystem::path stored = dir.path() / "data";
    {
        e2e::Services services(dir.path(), kUsualAnswers);
        ASSERT_TRUE(services.running());
        // Declared after the services, so the game is destroyed first and has let go of the folder
        // before it is copied.
        GameRun first = startAgainst(stored, services.settingsFile());
        ASSERT_TRUE(e2e::stepUntilAdsInitialized(*first.engine));
    }
    // One second beyond the client's own limit, taken from HttpLimits so that the delay still
    // outlasts the time-out if that limit changes.
    const std::string pastTimeOut =
        std::to_string((platform::HttpLimits{}.totalTimeout + std::chrono::seconds(1)).count());
    // Each serves an answer that would change the sources if it were taken.
    const std::vector<std::string> other = {"--ads", "ad|1|1|1|1"};
    struct Case {
        const char* what;
        std::optional<std::vector<std::string>> failure;  // none: nothing listens
    };
    const Case cases[] = {
        {"nothing listening", std::nullopt},
        {"an error status", std::vector<std::string>{"--ads-status", "503"}},
        {"a dropped connection", std::vector<std::string>{"--ads-drop"}},
        {"a delay past the client's time-out", std::vector<std::string>{"--ads-delay-ms", pastTimeOut}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir own;
        // A copy for each case keeps anything one failure writes from reaching the next case.
        std::filesystem::copy(stored, own.path() / "data", std::filesystem::copy_options::recursive);
        // Both live outside the game's block, so the refusing port or the services stay in place
        // for as long as the game runs.
        std::optional<RefusingPort> nobody;
        std::optional<e2e::Services> services;
        std::string settingsFile;
        if (c.failure) {
            std::vector<std::string> flags = other;
            flags.insert(flags.end(), c.failure->begin(), c.failure->end());
            services.emplace(own.path(), flags);
            ASSERT_TRUE(services->running());
            settingsFile = services->settingsFile();
        } else {
            nobody.emplace();
            // No Services object exists in this case to write the settings, so the file is made
            // here with the refusing address.
            settingsFile = e2e::settingsFor(own.path(), nobody->url(""));
        }

        {
            GameRun run = startAgainst(own.path() / "data", settingsFile);
            ASSERT_TRUE(e2e::stepUntilAdsInitialized(*run.engine));
            Ads& ads = run.ads();
            // The failure is recorded but does not block start-up: the SDKs are initialised all
            // the same, with the sources stored earlier.
            EXPECT_EQ(ads.state, Ads::State::ERROR);
            EXPECT_EQ(ads.bannerSource, 2);
            EXPECT_EQ(ads.interstitialSource, 2);
            EXPECT_EQ(ads.videoSource, 3);
            EXPECT_EQ(ads.videoSource2, 2);
            expectStoredSources(run, 2, 2, 3, 2);
            EXPECT_EQ(run.sdks->bannerShownBy, "mediation");
            // The stored video source is still 3, yet after a failed answer the video network is
            // not set up. That is why the video below comes from mediation at once.
            EXPECT_EQ(adtest::firstCall(run, "video network"), -1);
            ads.ShowVideo();
            EXPECT_EQ(run.sdks->shown, (std::vector<std::string>{"mediation rewarded video"}));
        }
        // With nothing listening there is no log to read. In the other cases a count of 1 shows
        // that the failed request was not repeated.
        if (services) {
            EXPECT_EQ(services->stopAndCountRequests("/ads"), 1);
        }
    }
}

TEST(ConsentAgainstServices, ACountryThatMustAskHoldsTheAdsUntilThePlayerAgrees) {
    TempDir dir;
    e2e::Services services(dir.path(), {"--ads", "ad|2|2|3|2", "--country", "DE|1"});
    ASSERT_TRUE(services.running());
    GameRun run = startAgainst(dir.path() / "data", services.settingsFile());
    // Both answers are in: the panel is up and the ad-source answer is stored.
    ASSERT_TRUE(e2e::stepUntil(*run.engine, [&] {
        return run.consent().TermsOfServicePanel->isActive() &&
               run.engine->store().getInt("BannerSource") == 2;
    }));
    // Gives the ads time to start wrongly. Checked in the frame where the panel appeared, the
    // lines below could pass merely because nothing had happened yet.
    run.engine->stepSeconds(2);
    EXPECT_FALSE(run.ads().initialized());
    EXPECT_EQ(adtest::firstCall(run, "mediation initialize"), -1);
    EXPECT_TRUE(run.sdks->bannerShownBy.empty());

    run.engine->click(adtest::panelButton(run, "Agree"));
    // Time for the click to be handled, the panel to close and the held SDKs to start.
    run.engine->stepSeconds(0.5);
    EXPECT_FALSE(run.consent().TermsOfServicePanel->isActive());
    EXPECT_EQ(run.engine->store().getInt("AgreeBool"), 1);
    EXPECT_TRUE(run.ads().initialized());
    EXPECT_EQ(run.sdks->bannerShownBy, "mediation");
    EXPECT_EQ(run.sdks->bannerConsent, true);
}

TEST(ConsentAgainstServices, ACountryThatNeedNotAskIsStoredAndTheNextStartDoesNotAsk) {
    TempDir dir;
    e2e::Services services(dir.path(), kUsualAnswers);
    ASSERT_TRUE(services.running());
    // Both passes use one data folder, and each run ends with its pass, so the second start can
    // know the consent only from what the first one stored.
    for (const char* start : {"first start", "next start"}) {
        SCOPED_TRACE(start);
        GameRun run = startAgainst(dir.path() / "data", services.settingsFile());
        ASSERT_TRUE(e2e::stepUntilAdsInitialized(*run.engine));
        EXPECT_FALSE(run.consent().TermsOfServicePanel->isActive());
        // Where asking is not needed, agreement is stored without the panel, with the same value a
        // click on Agree leaves.
        EXPECT_EQ(run.engine->store().getInt("AgreeBool"), 1);
        EXPECT_EQ(run.sdks->bannerConsent, true);
    }
    EXPECT_EQ(services.stopAndCountRequests("/country"), 1) << "only the first start asks";
    // The services are already stopped by the call above; this one reads the same log again for
    // another path.
    EXPECT_EQ(services.stopAndCountRequests("/ads"), 2) << "the ad source is asked at every start";
}
