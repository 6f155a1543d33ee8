#include "platform/ads/recording_ads.h"

#include <algorithm>

#include "platform/core/services.h"

namespace platform {

class RecordingAds::Mediation final : public MediationSdk {
public:
    explicit Mediation(RecordingAds& record) : record_(record) {}

    void requestRuntimePermissions() override { note("requestRuntimePermissions"); }
    void disableLocationAndStorageChecks() override { note("disableLocationAndStorageChecks"); }
    void initialize(const std::string& appKey, AdKind kind, bool consent) override {
        // The entry carries the kind and the consent but not the key, so a test can match it
        // without knowing the key.
        note(std::string("initialize ") + adKindName(kind) + (consent ? " consent" : " no-consent"));
        record_.mediationAppKey = appKey;
        switch (kind) {
            case AdKind::Banner:
                // Storing even a false consent engages the optional, and has_value() then serves
                // as the sign that this kind was initialised.
                record_.bannerConsent = consent;
                break;
            case AdKind::Interstitial:
                record_.interstitialConsent = consent;
                interstitialReady_ = true;
                break;
            case AdKind::RewardedVideo:
                record_.rewardedVideoConsent = consent;
                rewardedVideoReady_ = true;
                break;
        }
    }
    void setSmartBanners(bool on) override { note(std::string("setSmartBanners ") + (on ? "on" : "off")); }
    void setListener(AdKind kind, AdListener*) override {
        note(std::string("setListener ") + adKindName(kind));
    }
    void showBottomBanner(const std::string& placement) override {
        note("showBottomBanner " + placement);
        // Tests whether banners were initialised, not what the consent was: a consent of false
        // still shows the banner.
        if (record_.bannerConsent.has_value()) record_.bannerShownBy = "mediation";
    }
    void hideBanner() override {
        note("hideBanner");
        // Clears only its own banner; one put up by the banner network stays on record.
        if (record_.bannerShownBy == "mediation") record_.bannerShownBy.clear();
    }
    bool isInterstitialLoaded() const override { return interstitialReady_; }
    bool isInterstitialPrecache() const override { return false; }
    void cacheInterstitial() override {
        note("cacheInterstitial");
        // Caching before interstitials are initialised is noted but makes nothing ready.
        if (record_.interstitialConsent.has_value()) interstitialReady_ = true;
    }
    void showInterstitial() override {
        note("showInterstitial");
        // The call is already noted by now, so an attempt without a ready ad appears in calls but
        // not in shown.
        if (!interstitialReady_) return;
        // An interstitial is used up by showing it; another needs cacheInterstitial() or a new
        // initialize().
        interstitialReady_ = false;
        record_.shown.push_back("mediation interstitial");
    }
    void showRewardedVideo() override {
        note("showRewardedVideo");
        // The ready flag is not lowered here, so after one initialize() each call adds an entry to
        // shown.
        if (rewardedVideoReady_) record_.shown.push_back("mediation rewarded video");
    }
    void disableNetwork(const std::string& name) override {
        note("disableNetwork " + name);
        record_.disabledNetworks.push_back(name);
    }

private:
    void note(const std::string& call) { record_.calls.push_back("mediation " + call); }
    RecordingAds& record_;
    bool interstitialReady_ = false;
    bool rewardedVideoReady_ = false;
};

class RecordingAds::BannerNetwork final : public BannerNetworkSdk {
public:
    explicit BannerNetwork(RecordingAds& record) : record_(record) {}

    void initialize(const std::string& appId) override {
        note("initialize");
        record_.bannerNetworkAppId = appId;
    }
    void setListener(AdListener*) override { note("setListener"); }
    void requestBanner(const std::string& unitId, BannerSize size) override {
        note(std::string("requestBanner ") + (size == BannerSize::Smart ? "smart" : "standard"));
        record_.bannerUnitId = unitId;
        // A request counts as showing at once and takes over the record from a mediation banner.
        record_.bannerShownBy = "banner network";
    }
    void showBanner() override {
        note("showBanner");
        record_.bannerShownBy = "banner network";
    }
    void hideBanner() override {
        note("hideBanner");
        if (record_.bannerShownBy == "banner network") record_.bannerShownBy.clear();
    }
    void requestInterstitial(const std::string& unitId) override {
        note("requestInterstitial");
        record_.interstitialUnitId = unitId;
        interstitialReady_ = true;
    }
    bool isInterstitialLoaded() const override { return interstitialReady_; }
    void showInterstitial() override {
        note("showInterstitial");
        if (!interstitialReady_) return;
        interstitialReady_ = false;
        record_.shown.push_back("banner network interstitial");
    }

private:
    void note(const std::string& call) { record_.calls.push_back("banner network " + call); }
    RecordingAds& record_;
    bool interstitialReady_ = false;
};

class RecordingAds::VideoNetwork final : public VideoNetworkSdk {
public:
    explicit VideoNetwork(RecordingAds& record) : record_(record) {}

    void initialize(const std::string& appId, const std::string& otherPlatformAppId) override {
        // Says whether the two ids match without logging either; only appId is stored.
        note(appId == otherPlatformAppId ? "initialize same id twice" : "initialize two ids");
        record_.videoNetworkAppId = appId;
        initialised_ = true;
    }
    void setListener(AdListener* listener) override {
        note("setListener");
        // Kept in the open so that a test can drive the callbacks itself; playAd() does not touch
        // it.
        record_.videoListener = listener;
    }
    // Reads the public flag on each call, so a test that changes it affects the very next query or
    // playAd().
    bool isAdAvailable() const override { return initialised_ && record_.videoNetworkHasAds; }
    void playAd() override {
        note("playAd");
        if (isAdAvailable()) record_.shown.push_back("video network rewarded video");
    }

private:
    void note(const std::string& call) { record_.calls.push_back("video network " + call); }
    RecordingAds& record_;
    bool initialised_ = false;
};

RecordingAds::RecordingAds()
    : mediation_(std::make_unique<Mediation>(*this)),
      bannerNetwork_(std::make_unique<BannerNetwork>(*this)),
      videoNetwork_(std::make_unique<VideoNetwork>(*this)) {}

// Defined here because unique_ptr needs the nested classes complete to delete them, and the header
// only declares them.
RecordingAds::~RecordingAds() = default;

void RecordingAds::install(Services& services) {
    services.mediation = mediation_.get();
    services.bannerNetwork = bannerNetwork_.get();
    services.videoNetwork = videoNetwork_.get();
}

// Matches a whole entry, SDK name included: "mediation hideBanner" can match, "hideBanner" alone
// cannot.
bool RecordingAds::calledWith(const std::string& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

}  // namespace platform
