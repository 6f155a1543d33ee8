#pragma once
// Stand-ins for the three ad SDKs that note every call, for tests. Ads become ready the way the
// real SDKs make them ready (initialising, caching, requesting) and are "shown" only when ready,
// so a test can tell a call from an ad the player saw.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_sdks.h"

namespace platform {

struct Services;

class RecordingAds {
public:
    RecordingAds();
    RecordingAds(const RecordingAds&) = delete;
    RecordingAds& operator=(const RecordingAds&) = delete;
    ~RecordingAds();

    // Points the services' three SDKs at these; they must outlive every user of the services.
    void install(Services& services);

    // Every call in order, as "sdk operation arguments"; keys and ids are kept apart below.
    std::vector<std::string> calls;
    // The ads a player would have seen, as "sdk kind".
    std::vector<std::string> shown;
    std::vector<std::string> disabledNetworks;
    std::string mediationAppKey, bannerNetworkAppId, bannerUnitId, interstitialUnitId, videoNetworkAppId;
    std::optional<bool> bannerConsent, interstitialConsent, rewardedVideoConsent;
    // The banner on screen, by the sdk that shows it; empty when none.
    std::string bannerShownBy;
    // The video network has an ad to play once initialised; a test can take it away.
    bool videoNetworkHasAds = true;
    AdListener* videoListener = nullptr;

    bool calledWith(const std::string& call) const;

private:
    class Mediation;
    class BannerNetwork;
    class VideoNetwork;
    std::unique_ptr<Mediation> mediation_;
    std::unique_ptr<BannerNetwork> bannerNetwork_;
    std::unique_ptr<VideoNetwork> videoNetwork_;
};

}  // namespace platform
