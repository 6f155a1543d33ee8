/*
 * Runs whole games against scripted ad-source and country answers, then reads the outcome from the
 * store, the fields of ads::Ads and what the recording SDKs noted. startWith scripts both answers
 * and steps the first frame; the tests then step on, mostly half a second, so that the answers and
 * the consent can settle before anything is checked. Where a later start matters, two games share
 * one TempDir, so the store is what links them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ads_support.h"
#include "platform/core/log.h"
#include "platform/store/store.h"

using adtest::firstCall;
using adtest::GameRun;
using adtest::startWith;
using scenario::TempDir;

namespace {

// Reads the store and not the fields of Ads, so a source held only in memory would not pass.
int storedSource(const GameRun& run, const char* key) { return run.engine->store().getInt(key); }

}  // namespace

// Fields 1 to 4 are the sources of the banner, the interstitial, the video and the second video.
// In "ad|2|2|3|2" the 2s pick the mediation SDK and the 3 picks the video network, with mediation
// behind it.
TEST(Ads, TheUsualAnswerSendsEachKindToItsSdkAndStoresTheSources) {
    TempDir dir;
    GameRun run = startWith(dir.path(), "ad|2|2|3|2", "DE|0");
    run.engine->stepSeconds(0.5);
    ads::Ads& ads = run.ads();
    ASSERT_TRUE(ads.initialized());
    // front() checks the order too: the ad source is asked before the country service, with the
    // bundle id added to the URL from the settings.
    EXPECT_EQ(run.http->requested.front(), run.adSourceUrl() + "?bundle=com.zorvella.slots");
    EXPECT_EQ(ads.state, ads::Ads::State::None);
    // Only the first entry names std::pair. The loop takes its element type from that one and the
    // bare braces convert to it, so whichever entry stands first must keep the name.
    for (const auto& [key, source] :
         {std::pair{"BannerSource", 2}, {"InterstitialSource", 2}, {"VideoSource", 3}, {"VideoSource2", 2}})
        EXPECT_EQ(storedSource(run, key), source) << key;

    platform::RecordingAds& sdks = *run.sdks;
    EXPECT_EQ(sdks.bannerShownBy, "mediation");
    EXPECT_TRUE(sdks.calledWith("mediation showBottomBanner default"));
    EXPECT_EQ(sdks.bannerConsent, true);
    EXPECT_EQ(sdks.interstitialConsent, true);
    EXPECT_EQ(sdks.mediationAppKey, run.engine->settings().get("mediationKey"));
    EXPECT_TRUE(sdks.calledWith("video network initialize same id twice"));
    EXPECT_EQ(sdks.videoNetworkAppId, run.engine->settings().get("videoNetworkKey"));
    EXPECT_EQ(sdks.rewardedVideoConsent, true) << "the mediation SDK is the video fallback";
    EXPECT_FALSE(sdks.calledWith("banner network initialize")) << "source 2 leaves the banner network out";
    // firstCall gives -1 for a call that was not made and nothing is below -1, so each of these
    // two comparisons also fails when its right-hand call is missing.
    EXPECT_LT(firstCall(run, "mediation initialize banner"),
              firstCall(run, "mediation initialize interstitial"));
    EXPECT_LT(firstCall(run, "mediation initialize interstitial"),
              firstCall(run, "video network initialize"));

    ads.ShowInterstitial();
    ads.ShowVideo();
    // The same ShowVideo call now has to fall back: with the video network empty, source 2 from
    // field 4 serves the video.
    sdks.videoNetworkHasAds = false;
    ads.ShowVideo();
    EXPECT_EQ(sdks.shown, (std::vector<std::string>{"mediation interstitial", "video network rewarded video",
                                                    "mediation rewarded video"}));
}

TEST(Ads, AFailingServiceKeepsTheSourcesOfTheLastGoodAnswerAndLeavesTheVideoNetworkOut) {
    TempDir dir;
    {
        // Banner 2, interstitial 3 and video 3 all differ from the defaults 1, 1 and 2, so finding
        // them in the second run shows that they were kept and not set afresh. The block ends this
        // game before the next one opens the same folder.
        GameRun first = startWith(dir.path(), "ad|2|3|3|2", "DE|0");
        first.engine->stepSeconds(0.5);
    }
    // Opened before the start, because the expected line is logged while the ads initialize.
    platform::log::Capture log;
    GameRun run = startWith(dir.path(), std::nullopt, std::nullopt);
    run.engine->stepSeconds(0.5);
    ads::Ads& ads = run.ads();
    EXPECT_EQ(ads.state, ads::Ads::State::ERROR);
    EXPECT_EQ(ads.bannerSource, 2);
    EXPECT_EQ(ads.interstitialSource, 3);
    EXPECT_EQ(ads.videoSource, 3);
    EXPECT_EQ(ads.videoSource2, 2);
    ASSERT_TRUE(ads.initialized());
    // videoSource is still 3 here, yet after a failed answer the video network gets no call at
    // all. That is why the video below comes from mediation.
    EXPECT_EQ(firstCall(run, "video network"), -1);
    ads.ShowVideo();
    EXPECT_EQ(run.sdks->shown, (std::vector<std::string>{"mediation rewarded video"}));
    EXPECT_TRUE(log.contains("reklama inicializacija"));
}

TEST(Ads, AFreshStartStoresTheDefaultSourcesAndServesThroughTheBannerNetwork) {
    TempDir dir;
    // Text without a bar cannot be split into fields, so on an empty folder the defaults 1, 1, 2,
    // 2 are all that is left to store.
    GameRun run = startWith(dir.path(), "not an answer", "DE|0");
    run.engine->stepSeconds(0.5);
    for (const auto& [key, source] :
         {std::pair{"BannerSource", 1}, {"InterstitialSource", 1}, {"VideoSource", 2}, {"VideoSource2", 2}})
        EXPECT_EQ(storedSource(run, key), source) << key;
    EXPECT_FALSE(run.engine->store().hasKey("KeyFromServer")) << "an answer without a bar stores nothing";
    platform::RecordingAds& sdks = *run.sdks;
    EXPECT_EQ(sdks.bannerShownBy, "banner network");
    EXPECT_EQ(sdks.bannerUnitId, run.engine->settings().get("networkBannerId"));
    EXPECT_EQ(sdks.bannerNetworkAppId, run.engine->settings().get("networkAppId"));
    EXPECT_TRUE(sdks.calledWith("banner network requestBanner standard"))
        << "800 px at density 1 is above 720";

    // Covers just the two shows below. No frame is stepped between them, so the second can succeed
    // only if the first has already asked for its successor.
    platform::log::Capture log;
    run.ads().ShowInterstitial();
    run.ads().ShowInterstitial();
    EXPECT_EQ(sdks.shown,
              (std::vector<std::string>{"banner network interstitial", "banner network interstitial"}))
        << "each show asks for the next";
    EXPECT_FALSE(log.contains("Interstitial is not ready yet"));
}

TEST(Ads, TheNetworksAfterNetAreSwitchedOffInTheMediationSdk) {
    TempDir dir;
    GameRun run = startWith(dir.path(), "ad|1|1|2|2|net|2|alpha|beta", "DE|0");
    run.engine->stepSeconds(0.5);
    EXPECT_EQ(run.sdks->disabledNetworks, (std::vector<std::string>{"alpha", "beta"}));
    // Counted from 0, "ad" is field 0, the sources are 1 to 4 and "net" is 5. The count 2 follows
    // in field 6 and the names in 7 and 8.
    EXPECT_EQ(run.ads().netPosition, 5);
    EXPECT_EQ(run.ads().numOfNet, 2);
}

TEST(Ads, ServiceIdsReplaceTheBuiltInOnesForTheRunAndAreOnlyReadBackLater) {
    TempDir dir;
    // The markers in the answer begin with a small letter, while the store keys checked below
    // begin with a capital.
    const std::string answer =
        "ad|1|1|2|2|keyFromServer|yes|ovtarAppId|app-7|ovtarBanner|banner-7|ovtarInterstitial|inter-7";
    {
        // Captures from before the start, so that the check on ids covers the reading of the
        // answer and the setup of the SDKs.
        platform::log::Capture log;
        GameRun run = startWith(dir.path(), answer, "DE|0");
        run.engine->stepSeconds(0.5);
        EXPECT_EQ(run.sdks->bannerNetworkAppId, "app-7");
        EXPECT_EQ(run.sdks->bannerUnitId, "banner-7");
        EXPECT_EQ(run.sdks->interstitialUnitId, "inter-7");
        for (const auto& [key, value] : {std::pair{"KeyFromServer", "yes"},
                                         {"OvtarAppId", "app-7"},
                                         {"OvtarBanner", "banner-7"},
                                         {"OvtarInterstitial", "inter-7"}})
            EXPECT_EQ(run.engine->store().getString(key), value) << key;
        EXPECT_FALSE(log.contains("banner-7") || log.contains("app-7") || log.contains("inter-7"))
            << "ad unit ids are never logged";
    }
    // The ad source is unreachable this time. The stored banner-7 comes back into networkBanner,
    // but the SDK is given the id from the settings: reading an id back does not put it to use.
    GameRun later = startWith(dir.path(), std::nullopt, "DE|0");
    later.engine->stepSeconds(0.5);
    EXPECT_EQ(later.ads().keyFromServer, "yes");
    EXPECT_EQ(later.ads().networkBanner, "banner-7");
    EXPECT_EQ(later.sdks->bannerUnitId, later.engine->settings().get("networkBannerId"))
        << "without a new answer the built-in ids serve";
}

TEST(Ads, AnAnswerWithoutAnIdKeepsTheKnownOneAndStoresAllFour) {
    TempDir dir;
    GameRun run = startWith(dir.path(), "ad|1|1|2|2|keyFromServer|no", "DE|0");
    run.engine->stepSeconds(0.5);
    EXPECT_EQ(run.engine->store().getString("KeyFromServer"), "no");
    // The answer names no banner, so the id stored is the built-in one from the settings; taking
    // one id from an answer writes the others as well.
    EXPECT_EQ(run.engine->store().getString("OvtarBanner"), run.engine->settings().get("networkBannerId"));
}

TEST(Ads, ConsentThatNeverSettlesKeepsEverySdkAsleepAndShowsNothing) {
    TempDir dir;
    GameRun run = adtest::openWith(dir.path(), "ad|2|2|3|2", std::nullopt, true);
    // Has to come before the first frame sends the request, hence openWith and firstFrame in place
    // of startWith. A held request stays open, whereas an unreachable service would count as a
    // failed check and let the ads go on.
    run.http->hold(run.countryUrl());
    adtest::firstFrame(run);
    // Ten times the half second that is enough for the ads to start in the other tests.
    run.engine->stepSeconds(5);
    EXPECT_FALSE(run.ads().initialized());
    run.ads().ShowInterstitial();
    run.ads().ShowVideo();
    EXPECT_TRUE(run.sdks->shown.empty());
    // These two calls are allowed before consent; an SDK call of another kind fails the test and
    // is named in the message.
    for (const std::string& call : run.sdks->calls)
        EXPECT_TRUE(call == "mediation requestRuntimePermissions" ||
                    call == "mediation disableLocationAndStorageChecks")
            << "unexpected: " << call;
}

TEST(Ads, BlockedAdsLeaveBannerAndInterstitialsOutButNotRewardedVideos) {
    TempDir dir;
    {
        GameRun run = startWith(dir.path(), "ad|2|2|2|2", "DE|0");
        run.engine->stepSeconds(0.5);
        dudur::VegasDudur& machine = scenario::machine(*run.engine);
        ASSERT_EQ(run.sdks->bannerShownBy, "mediation");
        machine.BlockAds();
        EXPECT_TRUE(run.sdks->bannerShownBy.empty());
        EXPECT_TRUE(scenario::player(*run.engine).BlockAllAds);
        EXPECT_EQ(run.engine->store().getInt("BlockAllAds"), 1) << "stored at once";
        const auto hides = [&] {
            return std::count(run.sdks->calls.begin(), run.sdks->calls.end(), "mediation hideBanner");
        };
        // Counted after the first block, so the test compares with this number and does not depend
        // on how often the banner was hidden earlier.
        const auto hidesBefore = hides();
        machine.BlockAds();
        EXPECT_EQ(hides(), hidesBefore) << "blocking twice hides once";
        // Tries both ways to an interstitial, through the machine and straight through Ads. The
        // single entry in shown proves that neither got through while the video did.
        machine.InterstitialAds();
        run.ads().ShowInterstitial();
        machine.VideoAds();
        EXPECT_EQ(run.sdks->shown, (std::vector<std::string>{"mediation rewarded video"}));
    }
    // BlockAllAds is read from the store on this start, so the banner and interstitial parts are
    // not even initialized, although the answer names a source for them.
    GameRun next = startWith(dir.path(), "ad|2|2|2|2", "DE|0");
    next.engine->stepSeconds(0.5);
    EXPECT_FALSE(next.sdks->calledWith("mediation initialize banner consent"));
    EXPECT_FALSE(next.sdks->calledWith("mediation initialize interstitial consent"));
    EXPECT_TRUE(next.sdks->calledWith("mediation initialize rewarded video consent"));
}
