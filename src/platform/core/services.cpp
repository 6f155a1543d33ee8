#include "platform/core/services.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/ads/ad_sdks.h"
#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/core/assets.h"
#include "platform/core/clock.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/net/http.h"
#include "platform/os/links.h"
#include "platform/os/notifications.h"
#include "platform/render/display.h"
#include "platform/store/store.h"

namespace platform {
namespace {

// Scheduled notifications are dropped, so cancel has nothing to look up.
class NoNotifications final : public Notifications {
public:
    void schedule(const LocalNotification&) override {}
    void cancel(int) override {}
};

// Nothing outside the world to quit or to make full screen.
class NoApplication final : public Application {
public:
    // The request is remembered, so code that polls quitRequested can still end its loop.
    void requestQuit() override { quitRequested_ = true; }
    bool quitRequested() const override { return quitRequested_; }
    void toggleFullScreen() override {}

private:
    bool quitRequested_ = false;
};

// Every request fails at the next poll, as with no connection.
class NoHttp final : public HttpClient {
public:
    RequestId get(const std::string&, Done done) override {
        // Ids count up from 1. The callback is not run here, so a caller has its id before the
        // failure arrives.
        pending_.push_back({++lastId_, std::move(done)});
        return lastId_;
    }
    // A cancelled request leaves the list, and poll then never runs its callback.
    void cancel(RequestId id) override { std::erase_if(pending_, [id](const auto& p) { return p.first == id; }); }
    void poll() override {
        // The list is taken over before any callback runs, because a callback may call get again
        // and grow pending_. Such a new request fails at the following poll, not in this loop.
        auto due = std::move(pending_);
        pending_.clear();
        HttpResponse failed;
        failed.error = "no network in this run";
        for (auto& [id, done] : due) done(failed);
    }

private:
    RequestId lastId_ = 0;
    std::vector<std::pair<RequestId, Done>> pending_;
};

// Agrees with NoHttp: code that checks for a connection first and code that just sends a request
// both see an offline run.
class NoNetwork final : public NetworkStatus {
public:
    bool reachable() const override { return false; }
};

class NoLinks final : public LinkOpener {
public:
    // False tells the caller that no page was opened.
    bool open(const std::string&) override { return false; }
};

// Draws nothing; no control is ever pressed.
class NoGui final : public Gui {
public:
    void beginCanvas(glm::vec2, const GuiSkin&) override {}
    void endCanvas() override {}
    void beginGroup(GuiRect, bool) override {}
    void endGroup() override {}
    void box(GuiRect) override {}
    void styledBox(GuiRect, const GuiBoxStyle&) override {}
    void label(GuiRect, std::string_view, const GuiLabelStyle&) override {}
    void image(GuiRect, const std::string&) override {}
    bool button(GuiRect, std::string_view) override { return false; }
    bool imageButton(GuiRect, const std::string&) override { return false; }
    // The caller's string is left as it was.
    bool textField(GuiRect, std::string&, std::size_t) override { return false; }
    // Handing back the value passed in keeps the caller's setting unchanged when it stores the
    // result.
    float horizontalSlider(GuiRect, float value, float, float) override { return value; }
    bool pointerInside(GuiRect) const override { return false; }
};

// No ad is ever ready, so none is shown.
class NoMediation final : public MediationSdk {
public:
    void requestRuntimePermissions() override {}
    void disableLocationAndStorageChecks() override {}
    void initialize(const std::string&, AdKind, bool) override {}
    void setSmartBanners(bool) override {}
    // The listener is not kept, so no ad callback ever comes from here; callers must not wait for
    // one.
    void setListener(AdKind, AdListener*) override {}
    void showBottomBanner(const std::string&) override {}
    void hideBanner() override {}
    bool isInterstitialLoaded() const override { return false; }
    bool isInterstitialPrecache() const override { return false; }
    void cacheInterstitial() override {}
    void showInterstitial() override {}
    void showRewardedVideo() override {}
    void disableNetwork(const std::string&) override {}
};

// With no interstitial ever loaded, callers that check before showing skip the show call.
class NoBannerNetwork final : public BannerNetworkSdk {
public:
    void initialize(const std::string&) override {}
    void setListener(AdListener*) override {}
    void requestBanner(const std::string&, BannerSize) override {}
    void showBanner() override {}
    void hideBanner() override {}
    void requestInterstitial(const std::string&) override {}
    bool isInterstitialLoaded() const override { return false; }
    void showInterstitial() override {}
};

class NoVideoNetwork final : public VideoNetworkSdk {
public:
    void initialize(const std::string&, const std::string&) override {}
    void setListener(AdListener*) override {}
    bool isAdAvailable() const override { return false; }
    void playAd() override {}
};

}  // namespace

// Defined here so that the header gets by with forward declarations of the service types.
struct Services::DoNothing {
    // Two generators with fixed, different seeds: runs repeat, and cosmetic draws do not move the
    // machine's sequence.
    Random random{1};
    Random machineRandom{2};
    SystemWallClock wallClock;
    Input input;
    std::unique_ptr<AudioDevice> audio = makeSilentAudio();
    std::unique_ptr<KeyValueStore> store = makeMemoryStore();
    NoNotifications notifications;
    Assets assets = Assets::locate();
    Display display;
    NoApplication application;
    // Holds no values at all, not even the defaults that Settings::load adds, so get returns the
    // caller's fallback.
    Settings settings;
    NoHttp http;
    NoNetwork network;
    NoLinks links;
    NoGui gui;
    NoMediation mediation;
    NoBannerNetwork bannerNetwork;
    NoVideoNetwork videoNetwork;
};

// The fields have no initializers of their own, so a pointer added to Services must also be set
// here or it starts out indeterminate. DoNothing lives on the heap, and its addresses hold for the
// record's whole life.
Services::Services() : doNothing_(std::make_unique<DoNothing>()) {
    random = &doNothing_->random;
    machineRandom = &doNothing_->machineRandom;
    wallClock = &doNothing_->wallClock;
    input = &doNothing_->input;
    // The device stays owned by DoNothing; the public field only borrows it, as with store below.
    audio = doNothing_->audio.get();
    store = doNothing_->store.get();
    notifications = &doNothing_->notifications;
    assets = &doNothing_->assets;
    display = &doNothing_->display;
    application = &doNothing_->application;
    settings = &doNothing_->settings;
    http = &doNothing_->http;
    network = &doNothing_->network;
    links = &doNothing_->links;
    gui = &doNothing_->gui;
    mediation = &doNothing_->mediation;
    bannerNetwork = &doNothing_->bannerNetwork;
    videoNetwork = &doNothing_->videoNetwork;
}

// Defaulted here, where DoNothing is complete, because unique_ptr needs the full type to delete
// it. Services put in by others are not deleted.
Services::~Services() = default;

}  // namespace platform
