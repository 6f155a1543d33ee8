/*
 * Chooses who serves banners, interstitials and rewarded videos, by source numbers kept in the
 * store and refreshed from a web answer. Creation wires up the SDKs and reads the stored choices;
 * the first-frame routine then fetches the answer, applies it, waits for the consent window to
 * close and initialises what the sources ask for. For banners and interstitials, source 1 is the
 * banner network and the others go to mediation; for video, 1 means none and 3 the video network.
 * ShowInterstitial() and ShowVideo() only log a line until initialisation is done.
 */
#include "ads/ads.h"

#include <array>

#include "ads/answers.h"
#include "ads/consent.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/render/display.h"
#include "platform/store/store.h"
#include "profile/user_data.h"

namespace ads {
namespace {

using platform::AdKind;

// Screens up to this many density-independent pixels high get full-width banners.
constexpr float kSmartBannerMaxHeight = 720;

// The stored sources, in the order of the answer's fields 1 to 4.
struct SourceKey {
    // The name is the key in the store, so changing it drops what players have saved.
    const char* name;
    int fallback;
    int Ads::*field;
};
// SetAdsSource() gives entry i the answer's field i + 1, so VideoSource, at index 2, takes field
// 3. Reordering the entries would swap the sources.
constexpr std::array<SourceKey, 4> kSourceKeys{{
    {"BannerSource", 1, &Ads::bannerSource},
    {"InterstitialSource", 1, &Ads::interstitialSource},
    {"VideoSource", 2, &Ads::videoSource},
    {"VideoSource2", 2, &Ads::videoSource2},
}};

// The answer's ids, in the order of Ads' fields.
struct IdKey {
    const char* name;
    std::string Ads::*field;
    // Empty when the answer holds no such id; the Ads field then keeps its value.
    std::optional<std::string> ServerIds::*fromAnswer;
};
constexpr std::array<IdKey, 4> kIdKeys{{
    {"KeyFromServer", &Ads::keyFromServer, &ServerIds::keyFromServer},
    {"OvtarAppId", &Ads::networkAppId, &ServerIds::appId},
    {"OvtarBanner", &Ads::networkBanner, &ServerIds::banner},
    {"OvtarInterstitial", &Ads::networkInterstitial, &ServerIds::interstitial},
}};

const char* eventName(platform::AdEvent::What what) {
    switch (what) {
        case platform::AdEvent::What::Loaded:
            return "loaded";
        case platform::AdEvent::What::Shown:
            return "shown";
        case platform::AdEvent::What::Clicked:
            return "clicked";
        case platform::AdEvent::What::Closed:
            return "closed";
    }
    return "reported";
}

}  // namespace

// [SECTION] the banner network's client and the listener

void NetworkAds::attach(platform::BannerNetworkSdk& sdk, platform::AdListener& listener) {
    // Only the addresses are kept, so both objects must outlive this one, and attach() must come
    // before any request.
    sdk_ = &sdk;
    listener_ = &listener;
}

// The app id is read once, at the first request, so an id from the service must be in appId by
// then. The listener is set first so that events raised during initialisation reach it.
void NetworkAds::initializeOnce() {
    if (initialized_) return;
    initialized_ = true;
    sdk_->setListener(listener_);
    sdk_->initialize(appId);
}

void NetworkAds::RequestBanner(bool smart) {
    initializeOnce();
    sdk_->requestBanner(bannerId, smart ? platform::BannerSize::Smart : platform::BannerSize::Standard);
}

void NetworkAds::HideBanner() { sdk_->hideBanner(); }

void NetworkAds::RequestInterstitial() {
    initializeOnce();
    sdk_->requestInterstitial(interstitialId);
}

void NetworkAds::ShowInterstitial() {
    // This does not ask for another ad; Ads::ShowInterstitial() requests one after each call,
    // shown or not.
    if (sdk_->isInterstitialLoaded())
        sdk_->showInterstitial();
    else
        platform::log::line("Interstitial is not ready yet");
}

void MediationListener::attach(platform::MediationSdk& sdk, std::string key) {
    appKey = std::move(key);
    sdk.requestRuntimePermissions();
    sdk.disableLocationAndStorageChecks();
}

void MediationListener::onAdEvent(const platform::AdEvent& event) {
    std::string line = std::string("ads: ") + platform::adKindName(event.kind) + " " + eventName(event.what);
    if (event.kind == AdKind::RewardedVideo && event.what == platform::AdEvent::What::Closed)
        line += event.watchedToEnd ? ", watched to the end" : ", not watched to the end";
    platform::log::line(line);
}

// [SECTION] creation and the first frame

Ads::~Ads() {
    // The request's callback captures this, so a pending request must not outlive the object.
    if (fetching_) http_->cancel(request_);
}

void Ads::created() {
    const platform::Settings& settings = *services().settings;
    http_ = services().http;
    // Both networks report to the one mediationListener. Only its address is taken here, so it may
    // be attached afterwards.
    networkAds.attach(*services().bannerNetwork, mediationListener);
    mediationListener.attach(mediation(), settings.get("mediationKey"));
    bundle = settings.get("packageId");
    videoNetworkKey = settings.get("videoNetworkKey");
    URL = settings.get("adSourceUrl") + "?bundle=" + bundle;
    userData = node().get<profile::UserData>();
    // User data is optional: without it blocked() is false and ads are on.
    if (userData != nullptr) userData->ads = this;
    // readSources() uses this as its upper bound, so it must be set first.
    numberOfSource = kSources;
    state = State::None;
    readSources();
    readIds();
}

// An absent, 0 or damaged source is its default, which is stored.
void Ads::readSources() {
    platform::KeyValueStore& store = *services().store;
    const platform::StoreBatch defaults(store);
    for (const SourceKey& key : kSourceKeys) {
        // A stored -1 under VideoSource is warned about and replaced by 2; a 0 is replaced without
        // a warning.
        const int stored = store.getInt(key.name);
        if (stored >= 1 && stored <= numberOfSource) {
            this->*key.field = stored;
            continue;
        }
        if (stored != 0)
            platform::log::warning(std::string("ads: saved ") + key.name + " " + std::to_string(stored) +
                                   " is no source; using " + std::to_string(key.fallback));
        this->*key.field = key.fallback;
        store.setInt(key.name, key.fallback);
    }
}

// The ids a service answer stored are read back but used only when a new answer says so.
void Ads::readIds() {
    const platform::Settings& settings = *services().settings;
    networkAds.appId = settings.get("networkAppId");
    networkAds.bannerId = settings.get("networkBannerId");
    networkAds.interstitialId = settings.get("networkInterstitialId");
    const platform::KeyValueStore& store = *services().store;
    // KeyFromServer() writes all four ids together, so this one key tells whether any were stored.
    // Without it the built-in ids are copied and nothing is written.
    if (store.hasKey("KeyFromServer")) {
        for (const IdKey& key : kIdKeys) this->*key.field = store.getString(key.name);
        return;
    }
    keyFromServer = "no";
    networkAppId = networkAds.appId;
    networkBanner = networkAds.bannerId;
    networkInterstitial = networkAds.interstitialId;
}

void Ads::started() { startRoutine(FirstFrame()); }

platform::Routine Ads::FirstFrame() {
    // The fetch comes first because Initialize() acts on the sources and ids it may change. A
    // failed request also ends the wait, and the stored sources are then used.
    co_await startRoutine(FetchConfiguration());
    while (!Consent::windowClosed) co_await platform::seconds(0.1f);
    platform::log::line("reklama inicializacija");
    Initialize();
}

platform::Routine Ads::FetchConfiguration() {
    // Set before the call, so that a callback running at once can clear it; set afterwards, it
    // would leave the routine waiting for good.
    fetching_ = true;
    request_ = http_->get(URL, [this](const platform::HttpResponse& response) {
        fetching_ = false;
        answered(response);
    });
    co_await platform::until([this] { return !fetching_; });
}

// The answer carries ad unit ids, so none of it is logged.
void Ads::answered(const platform::HttpResponse& response) {
    if (!response.ok) {
        state = State::ERROR;
        platform::log::warning("ads: the ad-source service failed (" + response.error +
                               "); the stored sources stay, and no video network this run");
        return;
    }
    std::optional<std::vector<std::string>> split = splitAnswer(response.body);
    // Unlike a failed request, an unusable answer leaves state alone, so the video network can
    // still be used.
    if (!split || split->front() != "ad") {
        platform::log::warning("ads: the ad-source answer (" + std::to_string(response.body.size()) +
                               " bytes) is not one; the stored sources stay");
        return;
    }
    // Both calls below read values, so it must be filled first.
    values = std::move(*split);
    SetAdsSource();
    KeyFromServer();
}

// [SECTION] applying an answer

void Ads::SetAdsSource() {
    platform::KeyValueStore& store = *services().store;
    {
        const platform::StoreBatch sources(store);
        for (std::size_t i = 0; i < kSourceKeys.size(); ++i) {
            const std::optional<int> source = sourceAt(values, i + 1);
            // A source the answer lacks leaves both the field and the store as they were.
            if (!source) continue;
            this->*kSourceKeys[i].field = *source;
            store.setInt(kSourceKeys[i].name, *source);
        }
    }
    const NetworksOff off = networksToSwitchOff(values);
    netPosition = off.netPosition;
    numOfNet = off.numOfNet;
    // This runs before Initialize(), so the networks are off before mediation is initialised.
    for (const std::string& name : off.names) {
        mediation().disableNetwork(name);
        platform::log::line("ads: network switched off: " + name);
    }
    const std::size_t read = off.names.size() + off.notNames;
    // With numOfNet 3, two usable names and no bad ones, read is 2 and the warning appears.
    // Testing numOfNet > 0 first keeps a negative count from turning huge in the cast.
    if (off.notNames > 0 || (numOfNet > 0 && read < static_cast<std::size_t>(numOfNet)))
        platform::log::warning("ads: of the " + std::to_string(numOfNet) + " networks to switch off, " +
                               std::to_string(off.names.size()) + " were names that could be used");
}

void Ads::KeyFromServer() {
    const ServerIds ids = idsInAnswer(values);
    platform::KeyValueStore& store = *services().store;
    {
        const platform::StoreBatch stored(store);
        for (const IdKey& key : kIdKeys) {
            if (const std::optional<std::string>& value = ids.*key.fromAnswer) this->*key.field = *value;
            // Written even when the answer lacks the id, so the store holds the full set that
            // readIds() expects.
            store.setString(key.name, this->*key.field);
        }
    }
    // Past this line the ids go into networkAds, where the next requests pick them up; before it
    // they are only stored.
    if (keyFromServer != "yes") return;
    // An id the store lost keeps the built-in one.
    for (auto [id, inForce] :
         {std::pair{&networkAppId, &networkAds.appId}, std::pair{&networkBanner, &networkAds.bannerId},
          std::pair{&networkInterstitial, &networkAds.interstitialId}})
        if (!id->empty()) *inForce = *id;
    platform::log::line("ads: the banner network uses the service's ids for this run");
}

// [SECTION] initialising the SDKs

platform::MediationSdk& Ads::mediation() const { return *services().mediation; }

// Banners and interstitials ask this; InitVideo() and ShowVideo() do not, so rewarded videos stay
// available to players who block ads.
bool Ads::blocked() const { return userData != nullptr && userData->BlockAllAds; }

bool Ads::smartBanners() const {
    return services().display->heightInDensityPixels() <= kSmartBannerMaxHeight;
}

void Ads::Initialize() {
    InitBanner(bannerSource);
    InitInterstitial(interstitialSource);
    InitVideo(videoSource, videoSource2);
    // Set even when ads are blocked, since ShowVideo() needs it too.
    initialized_ = true;
}

void Ads::InitBanner(int source) {
    if (blocked()) return;
    if (source == 1) {
        networkAds.RequestBanner(smartBanners());
        return;
    }
    // The size is chosen before the banner is shown. Consent is read at initialisation, which is
    // why FirstFrame() waits for the window to close.
    mediation().setSmartBanners(smartBanners());
    mediation().initialize(mediationListener.appKey, AdKind::Banner, Consent::AgreeBool);
    mediation().setListener(AdKind::Banner, &mediationListener);
    mediation().showBottomBanner("default");
}

void Ads::InitInterstitial(int source) {
    if (blocked()) return;
    if (source == 1) {
        networkAds.RequestInterstitial();
        return;
    }
    mediation().initialize(mediationListener.appKey, AdKind::Interstitial, Consent::AgreeBool);
    // Nothing is requested here; ShowInterstitial() asks mediation to cache one when none is
    // ready.
    mediation().setListener(AdKind::Interstitial, &mediationListener);
}

// Sources 3 and 2 prepare both the video network and mediation, so ShowVideo() has something to
// fall back on; 1 and 1 prepare neither.
void Ads::InitVideo(int source, int source2) {
    const auto prepareMediation = [this] {
        mediation().initialize(mediationListener.appKey, AdKind::RewardedVideo, Consent::AgreeBool);
        mediation().setListener(AdKind::RewardedVideo, &mediationListener);
    };
    if (source == 3) {
        if (state != State::ERROR) {
            platform::VideoNetworkSdk& network = *services().videoNetwork;
            network.setListener(&mediationListener);
            network.initialize(videoNetworkKey, videoNetworkKey);
        }
    } else if (source != 1) {
        prepareMediation();
    }
    if (source2 != 1) prepareMediation();
}

// [SECTION] showing and hiding

void Ads::ShowInterstitial() {
    if (blocked()) return;
    if (!initialized_) {
        platform::log::line("ads: not initialised yet; no interstitial");
        return;
    }
    if (interstitialSource == 1) {
        networkAds.ShowInterstitial();
        networkAds.RequestInterstitial();
        return;
    }
    // A precached ad counts as not ready: this call then shows nothing and asks for a proper one.
    if (mediation().isInterstitialLoaded() && !mediation().isInterstitialPrecache())
        mediation().showInterstitial();
    else
        mediation().cacheInterstitial();
}

void Ads::ShowVideo() {
    if (!initialized_) {
        platform::log::line("ads: not initialised yet; no rewarded video");
        return;
    }
    if (videoSource == 1) return;
    if (videoSource == 3) {
        platform::VideoNetworkSdk& network = *services().videoNetwork;
        if (network.isAdAvailable() && state != State::ERROR) {
            network.playAd();
            return;
        }
        // With sources 3 and 2, a video network that has no ad, or is barred by a failed request,
        // gives way to mediation; with 3 and 1 nothing is shown.
        if (videoSource2 != 2) return;
    }
    mediation().showRewardedVideo();
}

// Blocking is not checked, so a banner already on screen can still be hidden after ads are
// blocked.
void Ads::HideBanner() {
    if (bannerSource == 1)
        networkAds.HideBanner();
    else
        mediation().hideBanner();
}

}  // namespace ads
