#pragma once
// The desktop's stand-ins for the three ad SDKs: house ads of our own, with no network, drawn
// by the engine over every scene. A banner takes a strip below the game, so it covers none of
// the game's controls; an interstitial covers the screen and can be closed after a few seconds;
// a rewarded video counts down and tells its listener whether it was watched to the end. An ad
// is ready as soon as its SDK is initialised or asks for one.
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/ad_sdks.h"
#include "platform/render/canvas.h"

namespace platform {

class Display;
class Input;

class HouseAds {
public:
    static constexpr float kInterstitialClosableAfter = 3.0f;
    static constexpr float kVideoSeconds = 5.0f;
    // In density-independent pixels.
    static constexpr float kBannerHeight = 50.0f;
    static constexpr float kStandardBannerWidth = 320.0f;

    explicit HouseAds(Display& display);
    HouseAds(const HouseAds&) = delete;
    HouseAds& operator=(const HouseAds&) = delete;
    ~HouseAds();

    MediationSdk& mediation();
    BannerNetworkSdk& bannerNetwork();
    VideoNetworkSdk& videoNetwork();

    // Sees the frame's press before anyone else: a full-screen ad takes every press, the banner
    // those on it. True when an ad took it.
    bool takePress(Input& input);
    void update(float seconds);
    void draw(Canvas& canvas, const std::string& artRoot);

    // What is on screen.
    enum class FullScreen { None, Interstitial, RewardedVideo };
    FullScreen fullScreen() const;
    bool bannerShown() const;
    // The close button of the full-screen ad, in output pixels.
    PixelRect closeButton() const;
    // Where the banner's picture is drawn, in output pixels: the banner's strip, or in a smart
    // banner's strip wider than the picture, the picture in its own shape at the middle.
    PixelRect bannerPicture() const;

private:
    friend class HouseMediation;
    friend class HouseBannerNetwork;
    friend class HouseVideoNetwork;

    struct Banner {
        std::string network;
        BannerSize size = BannerSize::Standard;
        AdListener* listener = nullptr;
    };
    struct Screen {
        FullScreen kind = FullScreen::None;
        std::string network;
        AdListener* listener = nullptr;
        float elapsed = 0;
    };

    void showBanner(const std::string& network, BannerSize size, AdListener* listener);
    void hideBanner(const std::string& network);
    // False when another full-screen ad is on screen.
    bool showFullScreen(FullScreen kind, const std::string& network, AdListener* listener);
    void closeFullScreen();
    bool closable() const;
    PixelRect bannerRect() const;
    void drawBanner(Canvas& canvas, const std::string& artRoot) const;
    void drawFullScreen(Canvas& canvas, const std::string& artRoot) const;

    Display& display_;
    std::optional<Banner> banner_;
    std::optional<Screen> screen_;
    std::unique_ptr<MediationSdk> mediation_;
    std::unique_ptr<BannerNetworkSdk> bannerNetwork_;
    std::unique_ptr<VideoNetworkSdk> videoNetwork_;
};

}  // namespace platform
