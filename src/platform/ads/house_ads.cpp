/*
 * Puts house ads on screen behind three SDK interfaces that all share one HouseAds. Each SDK class
 * keeps only its own readiness and listeners, and passes a show call on to HouseAds, which holds
 * at most one banner and one full-screen ad, each with a copy of the listener to tell. From then
 * on the frame drives the ad: takePress turns presses into Clicked or Closed events, update runs
 * the full-screen clock, and draw paints from the same rectangles the presses are tested against.
 * A listener has to be set before initialising or requesting to hear Loaded, and before showing to
 * hear about that ad.
 */
#include "platform/ads/house_ads.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/display.h"

namespace platform {
namespace {

// The full-screen ads are laid out on the portrait reference screen, fitted into the output.
constexpr glm::vec2 kAdScreen{480.0f, 800.0f};
// Spans x 412 to 460 and y 20 to 68 on the 480 by 800 ad screen; closeButton() scales it to the
// output.
constexpr PixelRect kCloseOnAdScreen{412, 20, 48, 48};

const Color kGold = Color::rgb(0xffd45a);
const Color kCream = Color::rgb(0xfff1a8);
const Color kShade = Color::rgb(0x05040c);

void fill(Canvas& canvas, const PixelRect& rect, Color color) {
    const auto x = static_cast<float>(rect.x), y = static_cast<float>(rect.y);
    const auto w = static_cast<float>(rect.w), h = static_cast<float>(rect.h);
    const glm::vec2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    canvas.drawQuad(Texture{}, corners, color);
}

// Asks for the picture at the size of its rectangle in output pixels. When there is no texture it
// draws nothing, and the rest of the ad still appears.
void drawArt(Canvas& canvas, const std::string& artRoot, const std::string& art, const PixelRect& rect) {
    const Texture texture = canvas.art(artRoot + "/" + art, {rect.w, rect.h});
    if (!texture) return;
    const auto x = static_cast<float>(rect.x), y = static_cast<float>(rect.y);
    const auto w = static_cast<float>(rect.w), h = static_cast<float>(rect.h);
    const glm::vec2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    canvas.drawQuad(texture, corners, Color::white());
}

// Centres one line of text on a point. The quad takes the texture's own size, so long words are
// neither wrapped nor squeezed; the caller has to choose a height that fits.
void drawWords(Canvas& canvas, const std::string& words, float pixelHeight, glm::vec2 centre, Color color) {
    // At least 6, so that a very small window still asks for a usable text height.
    const Texture texture = canvas.text(words, std::max(6, static_cast<int>(std::lround(pixelHeight))), true);
    if (!texture) return;
    const glm::vec2 half = glm::vec2(texture.size) * 0.5f;
    const glm::vec2 corners[4] = {centre - half,
                                  {centre.x + half.x, centre.y - half.y},
                                  centre + half,
                                  {centre.x - half.x, centre.y + half.y}};
    // The shadow falls straight down by 6% of the text height, at least one pixel: 44 pixel words
    // get 2.64. It is drawn first so that the words cover it.
    const glm::vec2 shadow{0.0f, std::max(1.0f, pixelHeight * 0.06f)};
    const glm::vec2 shadowCorners[4] = {corners[0] + shadow, corners[1] + shadow, corners[2] + shadow,
                                        corners[3] + shadow};
    canvas.drawQuad(texture, shadowCorners, Color{0.1f, 0.04f, 0.16f, 0.9f});
    canvas.drawQuad(texture, corners, color);
}

// The right and bottom edges are outside, so a rectangle at x 412 with width 48 takes 412 up to
// but not including 460, and an empty rectangle contains no point.
bool inside(const PixelRect& rect, glm::vec2 point) {
    return point.x >= static_cast<float>(rect.x) && point.x < static_cast<float>(rect.x + rect.w) &&
           point.y >= static_cast<float>(rect.y) && point.y < static_cast<float>(rect.y + rect.h);
}

void tell(AdListener* listener, AdKind kind, AdEvent::What what, bool watchedToEnd = false) {
    if (listener != nullptr) listener->onAdEvent(AdEvent{kind, what, watchedToEnd});
}

// Anything but an interstitial counts as a rewarded video, so this is meant only for an ad that is
// really on screen, not for None.
AdKind kindOf(HouseAds::FullScreen screen) {
    return screen == HouseAds::FullScreen::Interstitial ? AdKind::Interstitial : AdKind::RewardedVideo;
}

}  // namespace

// [SECTION] the three SDKs

class HouseMediation final : public MediationSdk {
public:
    explicit HouseMediation(HouseAds& ads) : ads_(ads) {}

    void requestRuntimePermissions() override {}
    void disableLocationAndStorageChecks() override {}
    void initialize(const std::string&, AdKind kind, bool consent) override {
        log::line(std::string("house ads: mediation ready for ") + adKindName(kind) + " ads" +
                  (consent ? "" : ", without personalisation"));
        // Marked ready before the listener is told, so a listener that shows an ad straight from
        // Loaded finds it ready. Each kind is initialised separately, and banners send no Loaded
        // from here.
        initialised_.insert(kind);
        if (kind != AdKind::Banner) tell(listeners_[static_cast<int>(kind)], kind, AdEvent::What::Loaded);
    }
    void setSmartBanners(bool on) override { smartBanners_ = on; }
    void setListener(AdKind kind, AdListener* listener) override {
        // The kind's enum value is the index into the three slots. An ad already on screen keeps
        // the listener it was shown with.
        listeners_[static_cast<int>(kind)] = listener;
    }
    void showBottomBanner(const std::string&) override {
        if (!initialised_.contains(AdKind::Banner)) return;
        // The size is chosen at this moment, so switching smart banners on or off later changes
        // only the next banner shown.
        ads_.showBanner("mediation", smartBanners_ ? BannerSize::Smart : BannerSize::Standard,
                        listeners_[static_cast<int>(AdKind::Banner)]);
    }
    void hideBanner() override { ads_.hideBanner("mediation"); }
    bool isInterstitialLoaded() const override { return fullScreenReady(AdKind::Interstitial); }
    bool isInterstitialPrecache() const override { return false; }
    // Every interstitial is cached again as soon as the last one closed.
    void cacheInterstitial() override {}
    void showInterstitial() override {
        showFullScreen(AdKind::Interstitial, HouseAds::FullScreen::Interstitial);
    }
    void showRewardedVideo() override {
        showFullScreen(AdKind::RewardedVideo, HouseAds::FullScreen::RewardedVideo);
    }
    void disableNetwork(const std::string& name) override {
        log::line("house ads: mediation no longer asks the network " + name);
    }

private:
    // Readiness depends on the shared screen too: while any network's full-screen ad is up, this
    // is false for both full-screen kinds, and it turns true again once that ad closes.
    bool fullScreenReady(AdKind kind) const {
        return initialised_.contains(kind) && ads_.fullScreen() == HouseAds::FullScreen::None;
    }
    void showFullScreen(AdKind kind, HouseAds::FullScreen screen) {
        if (!fullScreenReady(kind)) {
            log::line(std::string("house ads: mediation has no ") + adKindName(kind) + " ready");
            return;
        }
        // The result needs no check, since fullScreenReady has just established that no
        // full-screen ad is up.
        ads_.showFullScreen(screen, "mediation", listeners_[static_cast<int>(kind)]);
    }

    HouseAds& ads_;
    std::set<AdKind> initialised_;
    AdListener* listeners_[3] = {nullptr, nullptr, nullptr};
    bool smartBanners_ = false;
};

class HouseBannerNetwork final : public BannerNetworkSdk {
public:
    explicit HouseBannerNetwork(HouseAds& ads) : ads_(ads) {}

    void initialize(const std::string&) override { log::line("house ads: banner network ready"); }
    void setListener(AdListener* listener) override { listener_ = listener; }
    void requestBanner(const std::string&, BannerSize size) override {
        // Stored before Loaded is reported, because showBanner does nothing without a size. The
        // listener hears Loaded first and Shown second.
        bannerSize_ = size;
        tell(listener_, AdKind::Banner, AdEvent::What::Loaded);
        showBanner();
    }
    void showBanner() override {
        // Empty until the first request. The size stays after hideBanner, so a hidden banner can
        // be shown again without a new request.
        if (bannerSize_) ads_.showBanner("banner network", *bannerSize_, listener_);
    }
    void hideBanner() override { ads_.hideBanner("banner network"); }
    void requestInterstitial(const std::string&) override {
        // A flag and not a count: two requests in a row still give one interstitial.
        interstitialLoaded_ = true;
        tell(listener_, AdKind::Interstitial, AdEvent::What::Loaded);
    }
    bool isInterstitialLoaded() const override { return interstitialLoaded_; }
    void showInterstitial() override {
        if (!interstitialLoaded_) return;
        // The loaded interstitial is used up only if it went on screen. When another full-screen
        // ad is in the way the flag stays set, and a later call can show it.
        if (ads_.showFullScreen(HouseAds::FullScreen::Interstitial, "banner network", listener_))
            interstitialLoaded_ = false;
    }

private:
    HouseAds& ads_;
    AdListener* listener_ = nullptr;
    std::optional<BannerSize> bannerSize_;
    bool interstitialLoaded_ = false;
};

class HouseVideoNetwork final : public VideoNetworkSdk {
public:
    explicit HouseVideoNetwork(HouseAds& ads) : ads_(ads) {}

    void initialize(const std::string&, const std::string&) override {
        // Set before the report, so a listener that asks isAdAvailable from Loaded gets the new
        // answer.
        initialised_ = true;
        log::line("house ads: video network ready");
        tell(listener_, AdKind::RewardedVideo, AdEvent::What::Loaded);
    }
    void setListener(AdListener* listener) override { listener_ = listener; }
    bool isAdAvailable() const override {
        // Nothing is used up by playing: after initialisation a video is available whenever the
        // screen is free of full-screen ads.
        return initialised_ && ads_.fullScreen() == HouseAds::FullScreen::None;
    }
    void playAd() override {
        if (isAdAvailable())
            ads_.showFullScreen(HouseAds::FullScreen::RewardedVideo, "video network", listener_);
    }

private:
    HouseAds& ads_;
    AdListener* listener_ = nullptr;
    bool initialised_ = false;
};

// [SECTION] what is on screen

HouseAds::HouseAds(Display& display)
    : display_(display),
      mediation_(std::make_unique<HouseMediation>(*this)),
      bannerNetwork_(std::make_unique<HouseBannerNetwork>(*this)),
      videoNetwork_(std::make_unique<HouseVideoNetwork>(*this)) {}

// Gives the banner's strip back to the game, since the display outlives the ads that reserved it.
HouseAds::~HouseAds() { display_.setReservedBottom(0); }

MediationSdk& HouseAds::mediation() { return *mediation_; }
BannerNetworkSdk& HouseAds::bannerNetwork() { return *bannerNetwork_; }
VideoNetworkSdk& HouseAds::videoNetwork() { return *videoNetwork_; }

HouseAds::FullScreen HouseAds::fullScreen() const { return screen_ ? screen_->kind : FullScreen::None; }

bool HouseAds::bannerShown() const { return banner_.has_value(); }

// The newest banner wins: it replaces whatever is up, even another network's, and the earlier
// listener is not told. The strip's height is fixed here from the current density, 50 units at
// density 2 giving 100 pixels.
void HouseAds::showBanner(const std::string& network, BannerSize size, AdListener* listener) {
    banner_ = Banner{network, size, listener};
    display_.setReservedBottom(static_cast<int>(std::lround(kBannerHeight * display_.density)));
    log::line("house ads: " + network + " shows its banner below the game");
    tell(listener, AdKind::Banner, AdEvent::What::Shown);
}

void HouseAds::hideBanner(const std::string& network) {
    // A network can take down only its own banner. If mediation has replaced the banner network's,
    // a late hide from the banner network leaves both the banner and the strip alone.
    if (!banner_ || banner_->network != network) return;
    banner_.reset();
    display_.setReservedBottom(0);
    log::line("house ads: " + network + " hides its banner");
}

bool HouseAds::showFullScreen(FullScreen kind, const std::string& network, AdListener* listener) {
    // One full-screen ad at a time: a second is refused without an event, and the first keeps its
    // clock.
    if (screen_) return false;
    // In place before Shown is sent, so a listener that asks fullScreen() already sees this ad.
    // Its clock starts at zero.
    screen_ = Screen{kind, network, listener, 0.0f};
    log::line("house ads: " + network + " shows " +
              (kind == FullScreen::Interstitial ? "an interstitial" : "a rewarded video"));
    tell(listener, kindOf(kind), AdEvent::What::Shown);
    return true;
}

// Needs an ad on screen, since it reads screen_ unchecked; takePress calls it only after
// closable() has confirmed one.
void HouseAds::closeFullScreen() {
    // Copied and cleared before the listener hears Closed, so that it may open another full-screen
    // ad from the callback without being refused or having the new ad wiped afterwards.
    const Screen closed = *screen_;
    screen_.reset();
    // Only a video can count as watched, and it must have run the full 5 seconds: closed at 4.9 it
    // is skipped, at 5.0 it earns the reward.
    const bool watched = closed.kind == FullScreen::RewardedVideo && closed.elapsed >= kVideoSeconds;
    if (closed.kind == FullScreen::RewardedVideo)
        log::line(std::string("house ads: the rewarded video was ") +
                  (watched ? "watched to the end" : "skipped"));
    tell(closed.listener, kindOf(closed.kind), AdEvent::What::Closed, watched);
}

// A rewarded video may be skipped at any time, at the cost of its reward.
bool HouseAds::closable() const {
    return screen_ &&
           (screen_->kind == FullScreen::RewardedVideo || screen_->elapsed >= kInterstitialClosableAfter);
}

void HouseAds::update(float seconds) {
    // Only full-screen ads have a clock. It runs on past the end of a video, so drawing has to
    // clamp it.
    if (screen_) screen_->elapsed += seconds;
}

bool HouseAds::takePress(Input& input) {
    if (!input.pointerPressed()) return false;
    const glm::vec2 at = input.pointerPosition();
    // The full-screen ad is tested first because it covers the banner and the game. It takes the
    // press wherever it lands, and a press that does not close the ad is reported as a click.
    if (screen_) {
        input.consumePress();
        if (closable() && inside(closeButton(), at))
            closeFullScreen();
        else
            tell(screen_->listener, kindOf(screen_->kind), AdEvent::What::Clicked);
        return true;
    }
    if (banner_ && inside(bannerRect(), at)) {
        // Consumed before the listener is called, so the press does not also reach the game.
        input.consumePress();
        tell(banner_->listener, AdKind::Banner, AdEvent::What::Clicked);
        return true;
    }
    return false;
}

// [SECTION] drawing

namespace {

// The portrait ad screen letterboxed into the output.
struct AdFrame {
    // Top left corner of the ad screen, in output pixels.
    glm::vec2 origin;
    float scale;
    // Rounds position and size to whole pixels for pictures and hit tests, while point() stays
    // exact for placing text.
    PixelRect rect(const PixelRect& onAd) const {
        return {static_cast<int>(std::lround(origin.x + static_cast<float>(onAd.x) * scale)),
                static_cast<int>(std::lround(origin.y + static_cast<float>(onAd.y) * scale)),
                static_cast<int>(std::lround(static_cast<float>(onAd.w) * scale)),
                static_cast<int>(std::lround(static_cast<float>(onAd.h) * scale))};
    }
    glm::vec2 point(float x, float y) const { return origin + glm::vec2(x, y) * scale; }
};

// The smaller ratio makes the whole ad fit, and the spare room is split evenly. An output of 1080
// by 1920 gives min(2.25, 2.4) = 2.25, so the ad is 1080 by 1800 with its origin at (0, 60), and
// the close button lands at (927, 105), 108 pixels square.
AdFrame adFrame(glm::ivec2 output) {
    const glm::vec2 out(output);
    const float scale = std::min(out.x / kAdScreen.x, out.y / kAdScreen.y);
    return {(out - kAdScreen * scale) * 0.5f, scale};
}

}  // namespace

PixelRect HouseAds::closeButton() const { return adFrame(display_.outputSize()).rect(kCloseOnAdScreen); }

// The area that takes the banner's presses, at the bottom centre of the output. With density 2 on
// a 1080 pixel wide output a standard banner is 640 wide and starts at x 220, while a smart one
// takes all 1080. Its height is whatever the display has reserved.
PixelRect HouseAds::bannerRect() const {
    const glm::ivec2 out = display_.outputSize();
    const int height = display_.reservedBottom();
    const int width =
        banner_ && banner_->size == BannerSize::Smart
            ? out.x
            : std::min(out.x, static_cast<int>(std::lround(kStandardBannerWidth * display_.density)));
    return {(out.x - width) / 2, out.y - height, width, height};
}

PixelRect HouseAds::bannerPicture() const {
    const PixelRect strip = bannerRect();
    const int width =
        std::min(strip.w, static_cast<int>(std::lround(strip.h * kStandardBannerWidth / kBannerHeight)));
    return {strip.x + (strip.w - width) / 2, strip.y, width, strip.h};
}

void HouseAds::draw(Canvas& canvas, const std::string& artRoot) {
    // Drops any clip left by the scene, as the banner's strip lies outside the game's area. The
    // full-screen ad comes last so that it covers the banner.
    canvas.setClip(std::nullopt);
    if (banner_) drawBanner(canvas, artRoot);
    if (screen_) drawFullScreen(canvas, artRoot);
}

void HouseAds::drawBanner(Canvas& canvas, const std::string& artRoot) const {
    const glm::ivec2 out = display_.outputSize();
    // Shades the full width, since a standard banner may leave bare strips on either side of it.
    fill(canvas, {0, out.y - display_.reservedBottom(), out.x, display_.reservedBottom()}, kShade);
    const PixelRect rect = bannerPicture();
    drawArt(canvas, artRoot, "ads/banner.svg", rect);
    const auto h = static_cast<float>(rect.h);
    // The words sit right of the middle by 0.3 of the height. In a picture 100 high that is 30
    // pixels, with the two lines centred at 42 and 76 from the top.
    const glm::vec2 centre{static_cast<float>(rect.x) + static_cast<float>(rect.w) * 0.5f + h * 0.3f,
                           static_cast<float>(rect.y) + h * 0.42f};
    drawWords(canvas, "FREE COINS EVERY 3 HOURS", h * 0.34f, centre, kGold);
    drawWords(canvas, "house ad · " + banner_->network, h * 0.2f, centre + glm::vec2(0, h * 0.34f), kCream);
}

void HouseAds::drawFullScreen(Canvas& canvas, const std::string& artRoot) const {
    const glm::ivec2 out = display_.outputSize();
    // Fills the whole output, so the bars around the fitted ad are dark as well.
    fill(canvas, {0, 0, out.x, out.y}, kShade);
    const AdFrame frame = adFrame(out);
    const float px = frame.scale;
    const bool interstitial = screen_->kind == FullScreen::Interstitial;
    drawArt(canvas, artRoot, interstitial ? "ads/interstitial.svg" : "ads/video.svg",
            frame.rect({0, 0, 480, 800}));
    if (interstitial) {
        drawWords(canvas, "SPIN THE WHEEL", 44 * px, frame.point(240, 598), kGold);
        drawWords(canvas, "A free turn every 30 minutes", 24 * px, frame.point(240, 668), kCream);
    } else {
        // Rounded up for the countdown: after 1.2 seconds 3.8 are left and it reads 4. It reaches
        // zero, and the tick appears, at the same 5 seconds closeFullScreen asks for.
        const float left = std::max(0.0f, kVideoSeconds - screen_->elapsed);
        drawWords(canvas, "REWARDED VIDEO", 36 * px, frame.point(240, 112), kGold);
        drawWords(canvas, left > 0 ? std::to_string(static_cast<int>(std::ceil(left))) : "✓", 96 * px,
                  frame.point(240, 392), kCream);
        // Capped at 1 so the bar stops at its full 312 units when the video stays open; at 2.5
        // seconds it is 156 wide.
        const float done = std::min(1.0f, screen_->elapsed / kVideoSeconds);
        fill(canvas, frame.rect({84, 606, static_cast<int>(std::lround(312 * done)), 16}), kGold);
        drawWords(canvas, left > 0 ? "Watch to the end for your reward" : "Reward earned! Close to collect",
                  22 * px, frame.point(240, 668), kCream);
    }
    drawWords(canvas, "house ad · " + screen_->network, 18 * px, frame.point(240, 760), kCream);
    const PixelRect close = closeButton();
    if (closable()) {
        drawArt(canvas, artRoot, "ads/close.svg", close);
    } else {
        drawArt(canvas, artRoot, "ads/close_wait.svg", close);
        // Only an interstitial gets here, as a video is closable from the start. Some time is then
        // still left, so the number runs 3, 2, 1 and does not show 0.
        const int secondsLeft = static_cast<int>(std::ceil(kInterstitialClosableAfter - screen_->elapsed));
        drawWords(canvas, std::to_string(secondsLeft), 24 * px,
                  {static_cast<float>(close.x) + static_cast<float>(close.w) * 0.5f,
                   static_cast<float>(close.y) + static_cast<float>(close.h) * 0.5f},
                  kCream);
    }
}

}  // namespace platform
