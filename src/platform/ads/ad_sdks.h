#pragma once
// The three advertising SDKs as the game sees them: a mediation SDK (banner, interstitial,
// rewarded video), a banner network (banner and interstitial) and a video network (rewarded
// video). The desktop backend puts house ads of our own behind them; a phone backend would put
// the real SDKs there. Keys and ad unit ids pass through these calls and are never logged.
#include <string>

namespace platform {

enum class AdKind { Banner, Interstitial, RewardedVideo };

const char* adKindName(AdKind kind);

// What an SDK reports about its ads.
struct AdEvent {
    enum class What { Loaded, Shown, Clicked, Closed };
    AdKind kind = AdKind::Banner;
    What what = What::Loaded;
    bool watchedToEnd = false;  // a rewarded video's Closed: the player saw it to the end
};

class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void onAdEvent(const AdEvent& event) = 0;
};

class MediationSdk {
public:
    virtual ~MediationSdk() = default;
    virtual void requestRuntimePermissions() = 0;
    virtual void disableLocationAndStorageChecks() = 0;
    // Later show and cache calls of that kind work once it is initialised.
    virtual void initialize(const std::string& appKey, AdKind kind, bool consent) = 0;
    // Full-width banners instead of the standard size.
    virtual void setSmartBanners(bool on) = 0;
    virtual void setListener(AdKind kind, AdListener* listener) = 0;
    virtual void showBottomBanner(const std::string& placement) = 0;
    virtual void hideBanner() = 0;
    virtual bool isInterstitialLoaded() const = 0;
    // A precache interstitial is a cheap stand-by, not one to show.
    virtual bool isInterstitialPrecache() const = 0;
    virtual void cacheInterstitial() = 0;
    virtual void showInterstitial() = 0;
    virtual void showRewardedVideo() = 0;
    // One of the networks it mediates, by its name, is not asked for ads any more.
    virtual void disableNetwork(const std::string& name) = 0;
};

enum class BannerSize { Standard, Smart };

class BannerNetworkSdk {
public:
    virtual ~BannerNetworkSdk() = default;
    virtual void initialize(const std::string& appId) = 0;
    virtual void setListener(AdListener* listener) = 0;
    // A banner at the bottom of the screen, shown once it has loaded.
    virtual void requestBanner(const std::string& unitId, BannerSize size) = 0;
    virtual void showBanner() = 0;
    virtual void hideBanner() = 0;
    // Replaces the interstitial loaded or loading before; it loads for later.
    virtual void requestInterstitial(const std::string& unitId) = 0;
    virtual bool isInterstitialLoaded() const = 0;
    virtual void showInterstitial() = 0;
};

class VideoNetworkSdk {
public:
    virtual ~VideoNetworkSdk() = default;
    // The network takes an app id for each of the two phone platforms.
    virtual void initialize(const std::string& appId, const std::string& otherPlatformAppId) = 0;
    virtual void setListener(AdListener* listener) = 0;
    virtual bool isAdAvailable() const = 0;
    virtual void playAd() = 0;
};

}  // namespace platform
