/*
 * Checks the built-in ads that stay in place when no recording SDKs are installed: the strip the
 * banner takes from the game, when a full-screen ad can be closed, and what a closed video
 * reports. All but the last test play a whole game with both services unreachable; the last needs
 * only a display and the ads on it.
 */
#include "platform/ads/house_ads.h"

#include <gtest/gtest.h>

#include "ads_support.h"
#include "platform/core/log.h"

using adtest::GameRun;
using adtest::startWith;
using platform::HouseAds;
using scenario::TempDir;

namespace {

GameRun withHouseAds(const TempDir& dir) {
    GameRun run = startWith(dir.path(), std::nullopt, std::nullopt, false);
    run.engine->stepSeconds(0.5);
    return run;
}

// The close button is given in output pixels but click takes reference ones, so its centre is
// converted. Casting before the halving keeps half pixels: a width of 25 gives 12.5. The step lets
// the press be handled.
void clickClose(GameRun& run) {
    const platform::PixelRect close = run.engine->houseAds().closeButton();
    const glm::vec2 centre{static_cast<float>(close.x) + static_cast<float>(close.w) / 2,
                           static_cast<float>(close.y) + static_cast<float>(close.h) / 2};
    run.engine->click(run.engine->display().toReference(centre));
    run.engine->step();
}

}  // namespace

TEST(HouseAds, TheBannerSitsBelowTheGameWhoseControlsStillWork) {
    TempDir dir;
    GameRun run = withHouseAds(dir);
    const platform::Display& display = run.engine->display();
    ASSERT_TRUE(run.engine->houseAds().bannerShown());
    EXPECT_EQ(display.reservedBottom(), 50);
    // Reference y 800 is the game's lower edge; 750 is an 800 pixel high output less the 50 pixel
    // strip.
    EXPECT_LE(display.fromReference({0, 800}).y, 750.0f) << "the game ends above the banner";
    EXPECT_TRUE(scenario::spinOnce(*run.engine));

    scenario::machine(*run.engine).BlockAds();
    EXPECT_FALSE(run.engine->houseAds().bannerShown());
    EXPECT_EQ(display.reservedBottom(), 0) << "the game takes the whole screen again";
}

TEST(HouseAds, AnInterstitialTakesEveryPressAndClosesOnlyAfterAFewSeconds) {
    TempDir dir;
    GameRun run = withHouseAds(dir);
    HouseAds& house = run.engine->houseAds();
    run.ads().ShowInterstitial();
    ASSERT_EQ(house.fullScreen(), HouseAds::FullScreen::Interstitial);

    run.engine->click(scenario::buttonOnScreen(*run.engine, scenario::ButtonFunction::Spin));
    run.engine->step();
    EXPECT_FALSE(scenario::machine(*run.engine).isSpinning()) << "the machine below sees no press";

    // The first press on the close button comes about half a second early, the second just past
    // the limit, since the frames stepped by the presses count too.
    run.engine->stepSeconds(HouseAds::kInterstitialClosableAfter - 0.5);
    clickClose(run);
    EXPECT_EQ(house.fullScreen(), HouseAds::FullScreen::Interstitial) << "not closable yet";
    run.engine->stepSeconds(0.5);
    clickClose(run);
    EXPECT_EQ(house.fullScreen(), HouseAds::FullScreen::None);
}

TEST(HouseAds, ARewardedVideoReportsWhetherItWasWatchedToTheEnd) {
    const struct {
        const char* what;
        float closedAfter;
        const char* reported;
    } cases[] = {
        {"skipped", 1.0f, "ads: rewarded video closed, not watched to the end"},
        {"watched", HouseAds::kVideoSeconds + 0.2f, "ads: rewarded video closed, watched to the end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        GameRun run = withHouseAds(dir);
        run.ads().ShowVideo();
        ASSERT_EQ(run.engine->houseAds().fullScreen(), HouseAds::FullScreen::RewardedVideo);
        // A video can be closed after one second, and then counts as not watched; the 0.2 added to
        // the full length in the other case puts the press clearly past the end.
        run.engine->stepSeconds(c.closedAfter);
        platform::log::Capture log;
        clickClose(run);
        EXPECT_EQ(run.engine->houseAds().fullScreen(), HouseAds::FullScreen::None);
        EXPECT_TRUE(log.contains(c.reported)) << log.text();
    }
}

// A smart banner spans the screen's width; its picture keeps its own shape at the middle of the
// strip instead of stretching across a wide window.
TEST(HouseAds, ASmartBannersPictureKeepsItsShapeAtTheMiddleOfItsStrip) {
    platform::Display display;
    display.setOutputSize({1280, 720});
    HouseAds ads(display);
    ads.bannerNetwork().initialize("app");
    ads.bannerNetwork().requestBanner("banner", platform::BannerSize::Smart);
    ASSERT_TRUE(ads.bannerShown());
    // The strip is 1280 wide but the picture stays 320 by 50, which puts it at x = 480 and y =
    // 670.
    const platform::PixelRect picture = ads.bannerPicture();
    EXPECT_EQ(picture.h, 50);
    EXPECT_EQ(picture.w, 320);
    EXPECT_EQ(picture.x, (1280 - 320) / 2);
    EXPECT_EQ(picture.y, 720 - 50);

    // The same ads object has to follow the new output size without a second banner request.
    display.setOutputSize({300, 720});
    EXPECT_EQ(ads.bannerPicture().w, 300) << "no wider than the screen";
}
