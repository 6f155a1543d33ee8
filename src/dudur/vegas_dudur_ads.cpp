// The machine's three ad operations, through the advertising controller on the profile's object.
#include "ads/ads.h"
#include "dudur/vegas_dudur.h"
#include "platform/core/log.h"
#include "profile/saved_keys.h"
#include "profile/user_data.h"

namespace dudur {
namespace {

// Null when either the profile or its controller is absent, so callers test the result; both cases
// log the same warning.
ads::Ads* adsOf(profile::UserData* userData) {
    ads::Ads* controller = userData != nullptr ? userData->ads : nullptr;
    if (controller == nullptr)
        platform::log::warning("VegasDudur: the profile has no advertising controller");
    return controller;
}

}  // namespace

// Ignores BlockAllAds, unlike InterstitialAds: videos are still requested after ads are blocked.
void VegasDudur::VideoAds() {
    if (ads::Ads* controller = adsOf(userData)) controller->ShowVideo();
}

void VegasDudur::InterstitialAds() {
    if (userData == nullptr || userData->BlockAllAds) return;
    if (ads::Ads* controller = adsOf(userData)) controller->ShowInterstitial();
}

void VegasDudur::BlockAds() {
    if (userData == nullptr || userData->BlockAllAds) return;
    // A missing controller skips only the banner; the block is still set and stored below, and a
    // repeated call returns above.
    if (ads::Ads* controller = adsOf(userData)) controller->HideBanner();
    userData->BlockAllAds = true;
    userData->SetBoolPrefs(profile::key::blockAllAds.name, true);
}

}  // namespace dudur
