// The whole first start, headless, with the services stopped and with them up: the consent
// screen, the lobby, the machine and a few spins play the same; only the ads differ.
#include <gtest/gtest.h>

#include "ads/ads_support.h"
#include "e2e_support.h"
#include "flow/flow_support.h"

using scenario::TempDir;

namespace {

// Read just after a spin. Coins and experience are the player's running totals, not the change
// made by that spin.
struct Spin {
    float coins, payout, experience;
};

// What one run leaves behind for comparison. The values are copies, so they outlive the engine and
// the ad SDKs, which end with the run.
struct Played {
    float startCoins = 0;
    std::vector<Spin> spins;
    ads::Ads::State adsState = ads::Ads::State::None;
    std::string bannerShownBy;
};

// Uses EXPECT throughout because a fatal gtest assertion cannot be used in a function that returns
// a value; the caller checks the number of spins instead.
Played playFirstStart(const std::filesystem::path& dataDir, const std::string& settingsFile) {
    adtest::GameRun run = adtest::openAgainst(dataDir.string(), settingsFile);
    platform::Engine& engine = *run.engine;
    engine.world().loadScene(scenes::kFirstScene);
    engine.step();
    EXPECT_EQ(engine.world().sceneName(), flow::kConsentScene);
    flowtest::clickAndSettle(engine, flowtest::kYes);
    flowtest::clickAndSettle(engine, flowtest::kContinue);
    EXPECT_EQ(engine.world().sceneName(), "Lobby");
    EXPECT_TRUE(e2e::stepUntil(engine, [&] { return engine.world().sceneName() == dudur::kSceneName; }))
        << "the lobby's loading bar opens the machine";
    // Waits for the ads to settle before the first spin, so that the state and the banner read at
    // the end are the outcome of the ad request and not a moment during it.
    EXPECT_TRUE(e2e::stepUntilAdsInitialized(engine));

    Played played;
    played.startCoins = scenario::player(engine).coins;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(scenario::spinOnce(engine)) << "spin " << i;
        const profile::UserData& player = scenario::player(engine);
        played.spins.push_back({player.coins, scenario::machine(engine).totalWin(), player.experience});
    }
    played.adsState = run.ads().state;
    played.bannerShownBy = run.sdks->bannerShownBy;
    return played;
}

}  // namespace

// Each run has its own data folder, so both are first starts and neither sees the other's saved
// profile. The refusing port and the services each live in a block around their run, as the game
// needs its address for the whole of it.
TEST(GameAgainstServices, PlaysTheSameWithTheServicesStoppedAsWithThemUp) {
    TempDir stoppedDir, upDir;
    Played stopped, up;
    {
        RefusingPort nobody;
        stopped =
            playFirstStart(stoppedDir.path() / "data", e2e::settingsFor(stoppedDir.path(), nobody.url("")));
    }
    {
        e2e::Services services(upDir.path(), {"--ads", "ad|2|2|3|2", "--country", "DE|0"});
        // Without this, services that failed to start would turn the second run into another
        // stopped one.
        ASSERT_TRUE(services.running());
        up = playFirstStart(upDir.path() / "data", services.settingsFile());
    }
    ASSERT_EQ(stopped.spins.size(), 5u);
    ASSERT_EQ(up.spins.size(), 5u);
    // Coins after the spin are the start less the stake plus the payout, so strictly less means a
    // stake was paid. This keeps two runs in which nothing happened from passing as equal.
    EXPECT_LT(stopped.spins.front().coins, stopped.startCoins + stopped.spins.front().payout)
        << "the spin took its stake";
    EXPECT_EQ(stopped.startCoins, up.startCoins);
    for (std::size_t i = 0; i < stopped.spins.size(); ++i) {
        EXPECT_EQ(stopped.spins[i].coins, up.spins[i].coins) << "spin " << i;
        EXPECT_EQ(stopped.spins[i].payout, up.spins[i].payout) << "spin " << i;
        EXPECT_EQ(stopped.spins[i].experience, up.spins[i].experience) << "spin " << i;
    }

    EXPECT_EQ(stopped.adsState, ads::Ads::State::ERROR);
    EXPECT_EQ(stopped.bannerShownBy, "banner network") << "a fresh start's default sources";
    // None is also the default in Played, so the banner's source on the next line is what shows
    // that the ads really ran.
    EXPECT_EQ(up.adsState, ads::Ads::State::None);
    EXPECT_EQ(up.bannerShownBy, "mediation");
}
