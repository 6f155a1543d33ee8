/*
 * Plays the running slot machine through its offers, timed boosts, free bonus and rating prompt,
 * and checks what the player sees, owns and has saved. Most scenarios share a fixture that starts
 * a game in its own temporary folder, swaps in a controllable network and steps frames until ads
 * are ready. A scenario then presses on-screen buttons or sets the player's counters, steps the
 * engine so that the change takes effect, and compares panels, payouts, timers and stored keys.
 * Loading a scene builds a new machine, so scenarios that do so fetch the machine again. The video
 * and rating scenarios start their own engines, because they need a different start-up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

#include "ads/ads.h"
#include "platform/ads/ad_sdks.h"
#include "platform/ads/house_ads.h"
#include "platform/net/http.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "scenarios/dice_visit.h"
#include "scenarios/scenario.h"
#include "scenarios/visits.h"

using namespace scenario;
using dudur::ButtonInfo;
using dudur::Frequency;
using dudur::PanelId;

namespace {

// Answers from a plain flag, so a test can go offline between two frames without restarting the
// game.
class FakeNetwork final : public platform::NetworkStatus {
public:
    bool online = true;
    bool reachable() const override { return online; }
};

// Stands between the game and the mediation SDK: notes, at each rewarded video, whether the offer's
// reward was already granted, and keeps the video's listener so a test can tell it the outcome.
class VideoSpy final : public platform::MediationSdk {
public:
    explicit VideoSpy(platform::MediationSdk& sdk) : sdk_(sdk) {}
    // Set by the test to read the offer's reward from live game state. It may stay empty, in which
    // case each video is noted as not granted.
    std::function<bool()> granted;
    // One entry for each request to show a video, in order, including requests that find no video.
    // Its size therefore also tells how often the game asked.
    std::vector<bool> grantedAtVideo;
    // When false, the request is still noted but goes no further, so the wrapped SDK does not
    // start a video.
    bool videoAvailable = true;
    // The listener most recently registered for rewarded videos, null until there is one. A test
    // calls it directly to report how the video ended.
    platform::AdListener* videoListener = nullptr;

    void requestRuntimePermissions() override { sdk_.requestRuntimePermissions(); }
    void disableLocationAndStorageChecks() override { sdk_.disableLocationAndStorageChecks(); }
    void initialize(const std::string& key, platform::AdKind kind, bool consent) override {
        sdk_.initialize(key, kind, consent);
    }
    void setSmartBanners(bool on) override { sdk_.setSmartBanners(on); }
    // The listener is both kept and passed on, so the wrapped SDK goes on reporting its own events
    // to the game.
    void setListener(platform::AdKind kind, platform::AdListener* listener) override {
        if (kind == platform::AdKind::RewardedVideo) videoListener = listener;
        sdk_.setListener(kind, listener);
    }
    void showBottomBanner(const std::string& placement) override { sdk_.showBottomBanner(placement); }
    void hideBanner() override { sdk_.hideBanner(); }
    bool isInterstitialLoaded() const override { return sdk_.isInterstitialLoaded(); }
    bool isInterstitialPrecache() const override { return sdk_.isInterstitialPrecache(); }
    void cacheInterstitial() override { sdk_.cacheInterstitial(); }
    void showInterstitial() override { sdk_.showInterstitial(); }
    void showRewardedVideo() override {
        // The reward is sampled before the call is forwarded, since afterwards a reward given by
        // the video could not be told from one given by the tap. Testing the function first
        // matters because calling an empty std::function throws.
        grantedAtVideo.push_back(granted && granted());
        if (videoAvailable) sdk_.showRewardedVideo();
    }
    void disableNetwork(const std::string& name) override { sdk_.disableNetwork(name); }

private:
    platform::MediationSdk& sdk_;
};

// A game whose network status the test sets; ready to show rewarded videos.
struct Offers : ::testing::Test {
    // Declaration order counts here: the engine starts from the folder, and the two references
    // below come from the engine. Destruction runs in reverse, so the engine is gone before the
    // network it points to and the folder it saves in.
    TempDir dir;
    FakeNetwork network;
    std::unique_ptr<platform::Engine> engine = startGame(dir.path());
    // Bound once, to the machine of the first scene. After a scene load, call machine(*engine)
    // again instead of using this reference.
    dudur::VegasDudur& slot = machine(*engine);
    profile::UserData& user = player(*engine);

    void SetUp() override {
        // The services hold a bare pointer to the fixture's fake, put in place once startGame has
        // returned.
        engine->services().network = &network;
        // Ads become ready over several frames. The wait is capped at 300 so that a failed start
        // ends in the assertion below, which also keeps the test body from running.
        for (int i = 0; i < 300 && !user.ads->initialized(); ++i) engine->step();
        ASSERT_TRUE(user.ads->initialized());
    }

    // Spin requests for more than the balance: each is counted by the offers and then refused.
    void refusedRequests(int count) {
        // No frame is stepped between requests, so callers depend on startRoutine carrying each
        // one as far as the count and the refusal. That makes hundreds of requests cheap.
        for (int i = 0; i < count; ++i) slot.startRoutine(slot.Spin(1e9f));
    }

    // The step after the click lets the game act on the press before the caller checks anything.
    // It also costs running timers one frame.
    void tap(const std::string& name) {
        engine->click(onScreen(*engine, name));
        engine->step();
    }

    // The house video takes every press until the player closes it.
    void closeVideo() {
        // A failed assertion here leaves this helper but not the calling test, which goes on with
        // the video still up.
        ASSERT_EQ(engine->houseAds().fullScreen(), platform::HouseAds::FullScreen::RewardedVideo);
        // The button's rectangle is in display pixels while click takes reference coordinates, so
        // its centre is converted first. A button at x 10 with width 20 is pressed at pixel 20.
        const platform::PixelRect close = engine->houseAds().closeButton();
        engine->click(engine->display().toReference({close.x + close.w / 2.0f, close.y + close.h / 2.0f}));
        engine->step();
    }

    // What the first line pays for three cherries now; the reels are left as the test set them.
    float threeCherries() {
        // With one line, no blank stops and cherries on every face, the payout is computed
        // directly, without a spin or a stake. Two calls can then differ only through the boosts
        // running at the time, which is how the tests measure a multiplier.
        setLines(slot, 1);
        slot.blankStops() = {0, 0, 0};
        std::fill(slot.faces().begin(), slot.faces().end(), dudur::role::cherry);
        slot.CalculatePayout();
        return slot.paylines()[0].winningValue;
    }

    // How often the chest symbol comes up on the fixture's machine. The more-bonus boost works by
    // changing this class.
    Frequency chestClass() const {
        return slot.symbols()[static_cast<std::size_t>(slot.bonusSymbol())].frequency;
    }
};

}  // namespace

TEST_F(Offers, TheDoubleWinOfferTakesTheHundredthRequestThenEveryFiveHundredthBeforeTheStake) {
    // The count stands one short of the first offer: 99 here, and the button press below makes
    // 100.
    refusedRequests(99);
    EXPECT_FALSE(slot.panels.shown(PanelId::DoubleWinPanel));
    const float coins = user.coins;
    // The 100th request comes from the real Spin button and not from an oversized stake, so
    // unchanged coins show that the offer stepped in and not that the balance was too small.
    engine->click(buttonOnScreen(*engine, ButtonFunction::Spin));
    engine->stepSeconds(0.5);
    EXPECT_TRUE(slot.panels.shown(PanelId::DoubleWinPanel)) << "the 100th request of the run";
    EXPECT_FALSE(slot.isSpinning());
    EXPECT_EQ(user.coins, coins) << "the offer ends the request before the stake";
    EXPECT_EQ(user.counterDoubleWin, 0);
    // Hidden by hand, so that the next check sees a newly opened panel and not this one.
    slot.panels.show(PanelId::DoubleWinPanel, false);

    // The counter went back to 0 with the offer, so 499 more requests stay silent and the next one
    // makes 500.
    refusedRequests(499);
    EXPECT_FALSE(slot.panels.shown(PanelId::DoubleWinPanel));
    refusedRequests(1);
    EXPECT_TRUE(slot.panels.shown(PanelId::DoubleWinPanel)) << "500 requests after the last offer";
    slot.panels.show(PanelId::DoubleWinPanel, false);

    // One reason for the offers to pause: the player flag concerned and the value that causes the
    // pause.
    struct Pause {
        const char* what;
        bool* flag;
        bool value;
    };
    for (const Pause& p : {Pause{"a double-win boost", &user.doubleWinPayout, true},
                           Pause{"a triple-win boost", &user.tripleWinPayout, true},
                           Pause{"don't offer again", &user.doubleWinEnabled, false}}) {
        // The old value is put back at the end of each pass, so each reason is tried alone.
        const bool before = *p.flag;
        *p.flag = p.value;
        // 600 is more than the 500 between offers, so a panel would have opened if these requests
        // had counted. The counter starts each pass at 0 and has to stay there.
        refusedRequests(600);
        EXPECT_EQ(user.counterDoubleWin, 0) << "no counting with " << p.what;
        EXPECT_FALSE(slot.panels.shown(PanelId::DoubleWinPanel)) << p.what;
        *p.flag = before;
    }
}

TEST_F(Offers, TheBonusSpinOfferFollowsTheSpinThatMakesThirtyAttempts) {
    // Refused requests count as attempts too: 28 of them and one full spin make 29, and the press
    // below is the 30th.
    refusedRequests(28);
    ASSERT_TRUE(spinOnce(*engine));
    EXPECT_FALSE(slot.panels.shown(PanelId::BonusSpinPanel)) << "29 attempts";
    engine->click(buttonOnScreen(*engine, ButtonFunction::Spin));
    engine->stepSeconds(0.5);
    ASSERT_TRUE(slot.isSpinning());
    EXPECT_FALSE(slot.panels.shown(PanelId::BonusSpinPanel)) << "the offer waits for the reels";
    // Steps until the reels stop, for at most 600 frames, so a spin that does not end fails the
    // checks below instead of hanging the run.
    for (int i = 0; i < 600 && slot.isSpinning(); ++i) engine->step();
    EXPECT_TRUE(slot.panels.shown(PanelId::BonusSpinPanel));
    EXPECT_FALSE(slot.inputOpen());

    engine->click(onScreen(*engine, "BonusSpinPanel PLAY"));
    engine->step();
    EXPECT_FALSE(slot.panels.shown(PanelId::BonusSpinPanel));
    EXPECT_EQ(user.counterBonus, 0);
    EXPECT_EQ(slot.bonusPicksPending(), 3);
}

TEST_F(Offers, NoBonusSpinOfferWhenEveryLineOfTheTableWins) {
    for (const bool oneLineLoses : {false, true}) {
        // Makes the offer due again on each pass, leaving the lines' results as the one thing that
        // decides.
        user.counterBonus = user.nextBonus;
        slot.panels.show(PanelId::BonusSpinPanel, false);
        for (auto& line : slot.paylines()) line.winningValue = 2;
        // A single losing line at the end of the table is enough to bring the offer back, so a
        // check that stopped at the first winning line would fail here.
        if (oneLineLoses) slot.paylines().back().winningValue = 0;
        // Stopping the last of reels 0 to 2 is the moment the offer is decided. It is called
        // without a spin, so the winning values set by hand above are the ones it judges.
        slot.StopReel(2);
        EXPECT_EQ(slot.panels.shown(PanelId::BonusSpinPanel), oneLineLoses)
            << (oneLineLoses ? "one line lost" : "every line won");
    }
}

TEST_F(Offers, AFreshInstallsRotationRunsHorseRacePickWheelMemoryDiceAndIsStoredAtEachStep) {
    // Seven steps run through all five games and pass the wrap from 5 to 1 twice, at the start and
    // at the end.
    const int expected[] = {5, 1, 2, 3, 4, 5, 1};
    // The games of their own scenes come straight back, to a machine scene built anew, with no
    // interstitial after them to take the chests' presses.
    StandIns standIns;
    registerStandIns(*engine, standIns);
    user.BlockAllAds = true;
    for (const int game : expected) {
        // An offer waits for the bonus game under way.
        if (user.inExternalBonusGame)
            ASSERT_TRUE(playUntilBack(*engine));
        else if (user.inBonusGame)
            playPickBonus(*engine);
        // Fetched anew on each pass, because a bonus game in its own scene comes back to a newly
        // built machine.
        machine(*engine).BonusSpinWin();
        EXPECT_EQ(user.bonusGame, game);
        EXPECT_EQ(engine->store().getInt("BonusGame"), game) << "written when it moves, not only at pause";
    }
    // The last step landed on game 1, the pick bonus, so its board is open on the machine at this
    // point.
    EXPECT_EQ(machine(*engine).pickBoard.picks(), 3) << "the pick bonus gets the offer's three picks";
}

TEST_F(Offers, TheOffersButtonsWatchDismissOrStopTheOffersForTheRun) {
    struct Case {
        const char* button;
        bool boosted;
        bool enabledAfter;
    };
    // The button that stops the offers comes last. Each pass still resets the boost and the
    // enabled flag, so the cases do not depend on one another.
    for (const Case& c : {Case{"WATCH NOW", true, true}, Case{"NOT NOW", false, true},
                          Case{"DON'T OFFER AGAIN", false, false}}) {
        SCOPED_TRACE(c.button);
        user.ResetDoubleWinPayout();
        user.doubleWinEnabled = true;
        // One short of the threshold, so the single Spin press below brings up the offer without
        // hundreds of requests.
        user.counterDoubleWin = user.nextDoubleWinPopup - 1;
        engine->click(buttonOnScreen(*engine, ButtonFunction::Spin));
        engine->step();
        ASSERT_TRUE(slot.panels.shown(PanelId::DoubleWinPanel));
        tap(std::string("DoubleWinPanel ") + c.button);
        EXPECT_FALSE(slot.panels.shown(PanelId::DoubleWinPanel));
        EXPECT_EQ(user.doubleWinPayout, c.boosted);
        EXPECT_EQ(user.doubleWinEnabled, c.enabledAfter);
        // The running video takes every press, so it has to be closed before the next case can
        // reach the Spin button.
        if (c.boosted) closeVideo();
    }
}

TEST_F(Offers, ADoubleWinThenATripleXBoostPaysTripleForSixtySecondsNeverSixfoldThenTheDoubleWinGoesOn) {
    const float base = threeCherries();
    ASSERT_GT(base, 0);
    engine->click(onScreen(*engine, "Button Boost"));
    engine->step();
    ASSERT_TRUE(slot.panels.shown(PanelId::boostPanel));
    tap("BoostPanel WATCH Double");
    EXPECT_FALSE(slot.panels.shown(PanelId::boostPanel));
    EXPECT_TRUE(user.doubleWinPayout);
    EXPECT_EQ(engine->store().getInt("DoubleWinPayout"), 1) << "written when it starts";
    EXPECT_EQ(threeCherries(), 2 * base);
    engine->stepSeconds(6);
    closeVideo();
    EXPECT_TRUE(isShown(*engine, "DoubleWinIndicator"));

    // Gives the player exactly one charge, so the tap below must bring the count to 0.
    user.TripleXBr = 1;
    tap("TripleX");
    ASSERT_TRUE(slot.panels.shown(PanelId::TriplePayoutPanel));
    tap("TriplePayoutPanel USE A CHARGE");
    EXPECT_FALSE(slot.panels.shown(PanelId::TriplePayoutPanel));
    EXPECT_EQ(user.TripleXBr, 0);
    EXPECT_EQ(threeCherries(), 3 * base) << "from the frame the charge is spent";
    EXPECT_EQ(engine->store().getInt("TripleXBr"), 0);
    EXPECT_EQ(engine->store().getInt("TripleWinPayout"), 1);
    EXPECT_EQ(engine->store().getInt("DoubleWinPayout"), 0) << "the suspension is in the same commit";
    // Read once the triple win is running, as the value the suspended timer has to hold until that
    // boost ends.
    const float doubleLeft = user.doubleWinPayoutTimer;

    // About 30.5 of the 60 seconds pass, leaving 29.5, which the display cuts to 00:29.
    engine->stepSeconds(30.5);
    EXPECT_EQ(threeCherries(), 3 * base);
    EXPECT_TRUE(isShown(*engine, "TripleWinIndicator"));
    EXPECT_FALSE(isShown(*engine, "DoubleWinIndicator"));
    EXPECT_EQ(textOf(*engine, "TripleTimerText"), "00:29");
    EXPECT_FALSE(engine->world().find("TripleX")->get<platform::UiButton>()->interactable);
    EXPECT_EQ(user.doubleWinPayoutTimer, doubleLeft) << "a suspended double win keeps its time";

    // Together with the 30.5 seconds above this makes 60.1, just past the end of the triple win.
    // The double win has then been running again for about a tenth of a second, hence the
    // tolerance on its timer below.
    engine->stepSeconds(29.6);
    EXPECT_FALSE(user.tripleWinPayout);
    EXPECT_TRUE(user.doubleWinPayout);
    EXPECT_EQ(threeCherries(), 2 * base);
    EXPECT_TRUE(isShown(*engine, "DoubleWinIndicator"));
    EXPECT_FALSE(isShown(*engine, "TripleWinIndicator"));
    EXPECT_FALSE(isShown(*engine, "TripleTimerText"));
    EXPECT_TRUE(engine->world().find("TripleX")->get<platform::UiButton>()->interactable);
    EXPECT_NEAR(user.doubleWinPayoutTimer, doubleLeft, 0.1);

    user.doubleWinPayoutTimer = 1;  // the end of the double win, without playing its minutes
    engine->stepSeconds(1.1);
    EXPECT_FALSE(user.doubleWinPayout);
    EXPECT_EQ(threeCherries(), base);
    EXPECT_EQ(user.doubleWinPayoutTimer, 0) << "an expired timer stops at 0";
}

// Each running boost shows its own picture and time left, in the row over the marquee: clear of its
// frame, of the reels and of every panel's plate, and of the other badges.
TEST_F(Offers, RunningBoostsShowTheirBadgesSideBySideClearOfTheMarqueeAndEveryPanel) {
    struct Box {
        float left, right, bottom, top;
        // The comparisons are strict, so boxes that merely share an edge do not overlap. With
        // spans 0 to 2 and 2 to 4, the test 2 < 2 fails.
        bool overlaps(const Box& o) const {
            return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
        }
    };
    // Extents are half sizes, so each edge lies one extent from the centre. Visibility plays no
    // part, which lets closed panels be checked as well.
    auto box = [&](const std::string& name) {
        const platform::Bounds b = engine->world().find(name)->get<platform::SpriteView>()->bounds();
        return Box{b.center.x - b.extents.x, b.center.x + b.extents.x, b.center.y - b.extents.y,
                   b.center.y + b.extents.y};
    };
    // Converts world units to screen units from the camera's half height. With a half height of 5
    // this gives 80, and a character size of 0.2 would come to 16, above the minimum of 14 used
    // below.
    const float ppu = 400.0f / engine->world().find("SlotCamera")->get<platform::Camera>()->halfHeight;
    std::vector<std::string> plates = {"Marquee", "Reel Strip 0", "CoinInfo", "Button Lobby",
                                       "Button Settings"};
    // Plates are collected by name from the live scene, so a panel added later is covered if its
    // plate follows the same naming.
    engine->world().forEachNode([&](platform::Node& node) {
        // The paytable is a screen of its own, over the whole machine.
        if (node.name.ends_with("Panel Plate") && node.name != "PaytablePanel Plate")
            plates.push_back(node.name);
    });
    // Takes pairs of badge and timer names for the boosts expected to be running. The assertion
    // inside leaves this lambda alone, so the rest of the test goes on after a missing badge.
    auto expectBadges = [&](const std::vector<std::pair<std::string, std::string>>& running) {
        // A set keeps equal pictures once, so its size matches the number of badges when no two of
        // them share a picture.
        std::set<std::string> icons;
        std::vector<Box> badges;
        for (const auto& [badge, timer] : running) {
            SCOPED_TRACE(badge);
            ASSERT_TRUE(isShown(*engine, badge));
            const Box b = box(badge);
            icons.insert(engine->world().find(badge + " Icon")->get<platform::SpriteView>()->sprite.art);
            const platform::Node* text = engine->world().find(timer);
            EXPECT_TRUE(text->activeInTree());
            EXPECT_TRUE(text->position().x > b.left && text->position().x < b.right &&
                        text->position().y > b.bottom && text->position().y < b.top)
                << "the time is on the badge";
            EXPECT_GE(text->get<platform::TextView>()->characterSize * ppu, 14) << "readable";
            for (const std::string& other : plates) EXPECT_FALSE(b.overlaps(box(other))) << other;
            // Each badge is compared with those accepted before it, which covers every pair once.
            for (const Box& before : badges) EXPECT_FALSE(b.overlaps(before));
            badges.push_back(b);
        }
        EXPECT_EQ(icons.size(), running.size()) << "each its own picture";
    };

    user.SetDoubleWinPayout();
    slot.SetMoreBonus();
    // From 300 and 120 seconds, 1.5 seconds leave 298.5 and 118.5, shown as 04:58 and 01:58.
    engine->stepSeconds(1.5);
    expectBadges({{"DoubleWinIndicator", "DoubleWinTimerText"}, {"BonusTimer", "BonusTimerText"}});
    EXPECT_EQ(textOf(*engine, "DoubleWinTimerText"), "04:58");
    EXPECT_EQ(textOf(*engine, "BonusTimerText"), "01:58");

    user.TripleXBr = 1;
    slot.TriplexButton();
    // The triple win has 60 - 1.5 = 58.5 seconds left, shown as 00:58.
    engine->stepSeconds(1.5);
    EXPECT_FALSE(isShown(*engine, "DoubleWinIndicator")) << "the double win waits";
    expectBadges({{"TripleWinIndicator", "TripleTimerText"}, {"BonusTimer", "BonusTimerText"}});
    EXPECT_EQ(textOf(*engine, "TripleTimerText"), "00:58");

    slot.ReSetMoreBonus();
    engine->step();
    expectBadges({{"TripleWinIndicator", "TripleTimerText"}});
}

// Before any frame has suspended the double win, as a store saved with both flags would start.
TEST_F(Offers, ATripleWinPaysTripleEvenWhileTheDoubleWinIsStillSet) {
    const float base = threeCherries();
    user.SetDoubleWinPayout();
    user.SetTripleWinPayout();
    // The factors must not multiply: a base of 2 has to give 6 here, where double times triple
    // would give 12.
    EXPECT_EQ(threeCherries(), 3 * base);
}

TEST_F(Offers, ATripleXTapWithoutChargesChangesNothingOnAButtonThatLooksSo) {
    // The button's state is judged by its tint: white means usable, and any other colour counts as
    // spent.
    const auto looksLive = [&] {
        return engine->world().find("TriplePayoutPanel USE A CHARGE")->get<platform::SpriteView>()->color ==
               platform::Color::white();
    };
    tap("TripleX");
    EXPECT_FALSE(looksLive());
    EXPECT_EQ(textOf(*engine, "TriplePayoutPanel Line 2"), "Each new level brings a charge.");
    // Pressing the dimmed button must not push the charges below 0, start the boost or close the
    // panel.
    tap("TriplePayoutPanel USE A CHARGE");
    EXPECT_EQ(user.TripleXBr, 0);
    EXPECT_FALSE(user.tripleWinPayout);
    EXPECT_EQ(textOf(*engine, "TriplePayoutPanel Charges"), "0");
    EXPECT_TRUE(slot.panels.shown(PanelId::TriplePayoutPanel));

    // Exactly the experience missing for one level, so one level and one charge are gained. The
    // panel is still open and no frame is stepped, so its text and tint must follow at once.
    slot.AddExperience(user.experienceToLevel);
    EXPECT_EQ(textOf(*engine, "TriplePayoutPanel Charges"), "1");
    EXPECT_TRUE(looksLive());
    tap("TriplePayoutPanel USE A CHARGE");
    EXPECT_TRUE(user.tripleWinPayout);
    EXPECT_FALSE(looksLive()) << "the last charge spent";
}

// The reward comes with the tap, before the video, and no outcome of the video takes it back;
// with no network only the gift is given, and the others show the no-internet panel.
TEST(OfferVideos, ATappedOfferGrantsBeforeTheVideoWhateverItsOutcomeAndNothingOffline) {
    struct Offer {
        const char* what;
        const char* button;
        // Brings up the panel that holds the button, without waiting for the event that would
        // normally open it.
        std::function<void(dudur::VegasDudur&)> open;
        // Reads the reward from the player and the machine, both from the spy at the moment of the
        // video and from the checks after it.
        std::function<bool(dudur::VegasDudur&, profile::UserData&)> granted;
        // False for the gift, which is given offline as well.
        bool needsNetwork;
    };
    const Offer offers[] = {
        {"the boost panel's double win", "BoostPanel WATCH Double", [](auto& slot) { slot.Boost(); },
         [](auto&, auto& user) { return user.doubleWinPayout; }, true},
        {"the boost panel's more bonus", "BoostPanel WATCH Bonus", [](auto& slot) { slot.Boost(); },
         [](auto& slot, auto& user) {
             // The flag alone is not enough: the machine's chest symbol must also have moved to
             // the most common class.
             return user.isMoreBonus &&
                    slot.symbols()[static_cast<std::size_t>(slot.bonusSymbol())].frequency ==
                        Frequency::MostCommon;
         },
         true},
        {"the double-win offer", "DoubleWinPanel WATCH NOW",
         [](auto& slot) { slot.panels.show(PanelId::DoubleWinPanel, true); },
         [](auto&, auto& user) { return user.doubleWinPayout; }, true},
        {"the out-of-money gift", "OutOfMoneyPanel GET 1000",
         [](auto& slot) { slot.panels.show(PanelId::isOutofMoney, true); },
         [](auto&, auto& user) { return user.coins == 1500 && user.fluxCoins == 1500; }, false},
    };
    enum class Outcome { watched, skipped, unavailable, offline };
    for (const Offer& offer : offers) {
        for (const Outcome outcome :
             {Outcome::watched, Outcome::skipped, Outcome::unavailable, Outcome::offline}) {
            SCOPED_TRACE(std::string(offer.what) + ", outcome " + std::to_string(static_cast<int>(outcome)));
            // Every pairing of offer and outcome gets a new folder and a new game, so no saved
            // reward carries over. The gift's check for exactly 1500 coins depends on this.
            TempDir dir;
            FakeNetwork network;
            auto engine = openGame(dir.path());
            VideoSpy spy(*engine->services().mediation);
            engine->services().mediation = &spy;
            engine->services().network = &network;
            // The scene is loaded after the spy and the fake network are in place, so the requests
            // its offers make go through them.
            engine->world().loadScene(dudur::kSceneName);
            engine->step();
            auto& slot = machine(*engine);
            auto& user = player(*engine);
            for (int i = 0; i < 300 && !user.ads->initialized(); ++i) engine->step();
            ASSERT_TRUE(user.ads->initialized());
            spy.granted = [&] { return offer.granted(slot, user); };
            spy.videoAvailable = outcome != Outcome::unavailable;
            network.online = outcome != Outcome::offline;

            offer.open(slot);
            engine->step();
            engine->click(onScreen(*engine, offer.button));
            engine->step();
            // Offline, the gift gives false || true, so it is granted; the other offers give false
            // || false and are refused.
            const bool grants = network.online || !offer.needsNetwork;
            EXPECT_EQ(offer.granted(slot, user), grants);
            EXPECT_EQ(slot.panels.shown(PanelId::NoInternetPanel), !grants);
            // A granted offer asks for exactly one video, with the reward already in place, while
            // a refused one asks for none. The gift makes its request even offline.
            EXPECT_EQ(spy.grantedAtVideo, grants ? std::vector<bool>{true} : std::vector<bool>{});
            if (outcome == Outcome::watched || outcome == Outcome::skipped) {
                ASSERT_NE(spy.videoListener, nullptr);
                // The outcome is reported straight to the game's listener, so the video need not
                // be played. Unavailable and offline videos send no event from here.
                spy.videoListener->onAdEvent({.kind = platform::AdKind::RewardedVideo,
                                              .what = platform::AdEvent::What::Closed,
                                              .watchedToEnd = outcome == Outcome::watched});
            }
            // Six more seconds give a late reaction to the video time to show, so a reward taken
            // back after a delay would be caught.
            engine->stepSeconds(6);
            EXPECT_EQ(offer.granted(slot, user), grants) << "after the video";
        }
    }
}

TEST_F(Offers, TheTimersShowWholeMinutesAndSecondsAndNothingBelowZero) {
    // Fractions are cut and not rounded, so 59.7 shows 00:59, and 61 splits into one minute and
    // one second. The two negative values check that neither part goes below zero.
    const std::pair<float, const char*> cases[] = {{120, "02:00"}, {59.7f, "00:59"}, {61, "01:01"},
                                                   {300, "05:00"}, {0, "00:00"},     {-0.4f, "00:00"},
                                                   {-75, "00:00"}};
    for (const auto& [seconds, shown] : cases) {
        dudur::VegasDudur::setDisplayedTimer(engine->world().find("TripleTimerText"), seconds);
        EXPECT_EQ(textOf(*engine, "TripleTimerText"), shown) << seconds << " s";
    }
}

TEST_F(Offers, MoreBonusStartedTwiceEndsOnTheAuthoredClassAndPausesOutsideTheMachine) {
    // Read before any boost starts, since afterwards the machine shows the boosted class.
    const Frequency authored = chestClass();
    ASSERT_NE(authored, Frequency::MostCommon) << "else the boost would change nothing";
    slot.Boost();
    engine->step();
    tap("BoostPanel WATCH Bonus");
    EXPECT_EQ(chestClass(), Frequency::MostCommon);
    EXPECT_TRUE(isShown(*engine, "BonusTimer"));
    EXPECT_EQ(textOf(*engine, "BonusTimerText"), "01:59") << "one frame counted";
    EXPECT_EQ(engine->store().getInt("IsMoreBonus"), 1) << "written when it starts";
    closeVideo();
    engine->stepSeconds(5);
    // The second start finds the chest already in the boosted class. Were that class remembered as
    // the one to restore, the check against the authored class at the end would fail.
    slot.Boost();
    engine->step();
    tap("BoostPanel WATCH Bonus");
    // The time goes back to 120; adding to the remainder of about 115 would give some 235.
    EXPECT_NEAR(user.moreBonusTimer, 120, 0.1) << "a second start restarts the time";
    closeVideo();

    // Another scene: the time there does not count, and the machine's new table is boosted again.
    engine->world().loadScene("Lobby");
    engine->step();
    const float left = user.moreBonusTimer;
    engine->stepSeconds(0.5);
    EXPECT_EQ(user.moreBonusTimer, left);
    engine->world().loadScene(dudur::kSceneName);
    engine->step();
    // The reload built a new machine, so the fixture's slot is no longer the one on screen.
    dudur::VegasDudur& again = machine(*engine);
    EXPECT_EQ(again.symbols()[static_cast<std::size_t>(again.bonusSymbol())].frequency,
              Frequency::MostCommon);
    EXPECT_TRUE(isShown(*engine, "BonusTimer"));

    // Stops shortly before the end, and the 0.2 seconds below then cross it. The pair checks both
    // that the boost lasts its full time and that it does end.
    engine->stepSeconds(left - 0.1);
    EXPECT_TRUE(user.isMoreBonus);
    engine->stepSeconds(0.2);
    EXPECT_FALSE(user.isMoreBonus);
    EXPECT_EQ(again.symbols()[static_cast<std::size_t>(again.bonusSymbol())].frequency, authored);
    EXPECT_FALSE(isShown(*engine, "BonusTimer"));
    EXPECT_EQ(user.moreBonusTimer, 0);
    EXPECT_EQ(engine->store().getInt("IsMoreBonus"), 0);
}

TEST_F(Offers, TheMoreBonusBoostEndsOnThisMachinesAuthoredClassWhateverWasSaved) {
    const Frequency authored = chestClass();
    // Picks a class that is certain to differ from the authored one: Rare, or Common when the
    // authored class is itself Rare. Restoring the saved value would therefore be noticed.
    const int otherMachines = authored == Frequency::Rare ? static_cast<int>(Frequency::Common)
                                                          : static_cast<int>(Frequency::Rare);
    for (const int saved : {9, otherMachines}) {  // damaged; the class of a machine the boost began on
        user.isMoreBonus = true;
        user.moreBonusTimer = 1;
        user.tempBonusFrequency = saved;
        // Loads the machine with the boost already marked as running, as when a player returns to
        // it. The one second left then runs out within the 1.1 seconds below.
        engine->world().loadScene(dudur::kSceneName);
        engine->step();
        engine->stepSeconds(1.1);
        dudur::VegasDudur& again = machine(*engine);
        EXPECT_FALSE(user.isMoreBonus);
        EXPECT_EQ(again.symbols()[static_cast<std::size_t>(again.bonusSymbol())].frequency, authored) << saved;
    }
}

TEST_F(Offers, TheFreeBonusButtonBlinksWhenDueAndStartsTheNextBonusOnceWhateverTheClock) {
    const ButtonInfo& collect = *slot.button(ButtonFunction::CollectBonus);
    EXPECT_FALSE(slot.shown(collect.sprite));
    engine->advanceWallClock(10'000);  // far forwards
    // Moving the clock is not enough by itself; frames have to run before the game checks whether
    // the bonus is due.
    engine->stepSeconds(5.5);
    ASSERT_TRUE(user.freeBonusActive);
    ASSERT_TRUE(slot.shown(collect.sprite));
    std::set<std::string> pictures;
    // Forty frames span at least one full blink. Comparing whole sets shows that both pictures
    // appear and that no third one does.
    for (int i = 0; i < 40; ++i) {
        engine->step();
        pictures.insert(shownSprite(collect.sprite).art);
    }
    EXPECT_EQ(pictures, (std::set<std::string>{collect.buttonUp.art, "ui/collect_light.svg"}));

    startSpin(*engine);
    engine->click(onScreen(*engine, "Button CollectBonus"));
    engine->step();
    EXPECT_TRUE(user.freeBonusActive) << "refused while the reels spin";
    for (int i = 0; i < 600 && slot.isSpinning(); ++i) engine->step();

    // Noted before the press, because the expected game is worked out from it: 2 leads to 3, and 5
    // % 5 + 1 leads back to 1.
    const int game = user.bonusGame;
    engine->click(onScreen(*engine, "Button CollectBonus"));
    engine->step();
    EXPECT_FALSE(user.freeBonusActive);
    EXPECT_FALSE(slot.shown(collect.sprite));
    EXPECT_EQ(user.bonusGame, game % 5 + 1) << "the next game of the rotation";
    EXPECT_EQ(engine->store().getInt("BonusGame"), user.bonusGame);
    EXPECT_EQ(engine->store().getInt("FreeBonusActive"), 0);
    // The date moves up to the present clock and not by one interval, so a long absence leaves no
    // further bonuses due.
    EXPECT_EQ(user.lastFreeBonusDate, engine->services().wallClock->now());
    // Long enough for several more checks, each of which must find nothing due.
    engine->stepSeconds(16);
    EXPECT_FALSE(user.freeBonusActive) << "one bonus for the jump, not one at every check";
}

TEST(RatePrompt, TheThirdStartAsksAndEitherAnswerClosesItForGood) {
    for (const bool rate : {true, false}) {
        SCOPED_TRACE(rate ? "rate it now" : "no thanks");
        TempDir dir;
        // Each unnamed game is destroyed at the end of its own statement, so these are two
        // complete runs on the same folder and the game below is the third start.
        startGame(dir.path());
        startGame(dir.path());
        auto engine = startGame(dir.path());
        auto& slot = machine(*engine);
        auto& user = player(*engine);
        ASSERT_TRUE(slot.panels.shown(PanelId::RateUsPanel));
        // Read while the prompt is open, because the expected value depends on the answer: rating
        // stores this number plus 10, and declining leaves it as it is.
        const int counter = user.counterrateUs;
        engine->click(onScreen(*engine, rate ? "RateUsPanel RATE IT NOW" : "RateUsPanel NO THANKS"));
        engine->step();
        EXPECT_FALSE(slot.panels.shown(PanelId::RateUsPanel));
        EXPECT_FALSE(user.review);
        EXPECT_EQ(engine->store().getInt("rateUsCounter"), rate ? counter + 10 : counter);
        // Opened links are recorded in the game's own folder, so the test can compare the address
        // with the setting without a browser.
        std::ifstream opened(dir.path() / "opened-links.txt");
        std::string link;
        std::getline(opened, link);
        EXPECT_EQ(link, rate ? engine->settings().get("storeWebLink") : "");
    }
}
