#pragma once
// The advertising controller, on the profile's object: once a run it asks the ad-source service
// which SDK serves the banner, the interstitials and the rewarded videos, keeps the answer in
// the store for the runs the service cannot be reached, waits until the consent question is
// settled and then initialises the SDKs.
#include <string>
#include <vector>

#include "platform/ads/ad_sdks.h"
#include "platform/core/behaviour.h"
#include "platform/net/http.h"

namespace profile {
class UserData;
}

namespace ads {

// The game's client of the banner network: it holds the app and ad unit ids in force.
class NetworkAds {
public:
    std::string appId, bannerId, interstitialId;

    void attach(platform::BannerNetworkSdk& sdk, platform::AdListener& listener);
    void RequestBanner(bool smart);
    void HideBanner();
    void RequestInterstitial();
    // Shows the loaded interstitial; logs "Interstitial is not ready yet" when there is none.
    void ShowInterstitial();

private:
    // The app id in force when the first ad is asked for is the one the network gets.
    void initializeOnce();
    platform::BannerNetworkSdk* sdk_ = nullptr;
    platform::AdListener* listener_ = nullptr;
    bool initialized_ = false;
};

// Carries the mediation app key and hears every SDK's callbacks, which are only logged.
class MediationListener final : public platform::AdListener {
public:
    std::string appKey;

    // Takes the key and sets up the SDK's permissions, once.
    void attach(platform::MediationSdk& sdk, std::string key);
    void onAdEvent(const platform::AdEvent& event) override;
};

class Ads : public platform::Behaviour {
public:
    enum class State { None = 0, WaitingForResponse = 1, ERROR = 2, OK = 3 };

    NetworkAds networkAds;
    MediationListener mediationListener;
    profile::UserData* userData = nullptr;
    int bannerSource = 0, interstitialSource = 0, videoSource = 0, videoSource2 = 0;
    int numberOfSource = 3;
    int netPosition = 0, numOfNet = 0;
    std::string URL;
    std::string bundle;
    std::string videoNetworkKey;
    std::string keyFromServer;
    std::string networkAppId, networkBanner, networkInterstitial;
    State state = State::None;
    std::vector<std::string> values;

    ~Ads() override;
    void created() override;
    void started() override;

    void Initialize();
    void InitBanner(int source);
    void InitInterstitial(int source);
    void InitVideo(int source, int source2);
    void ShowInterstitial();
    void ShowVideo();
    void HideBanner();
    // The banner is shown once, by InitBanner.
    void ShowBanner() {}
    void SetAdsSource();
    void KeyFromServer();

    // Initialize has run.
    bool initialized() const { return initialized_; }

private:
    platform::Routine FirstFrame();
    platform::Routine FetchConfiguration();
    void answered(const platform::HttpResponse& response);
    void readSources();
    void readIds();
    bool blocked() const;
    bool smartBanners() const;
    platform::MediationSdk& mediation() const;

    platform::HttpClient* http_ = nullptr;
    platform::HttpClient::RequestId request_ = 0;
    bool fetching_ = false;
    bool initialized_ = false;
};

}  // namespace ads
