/*
 * Drives one slot machine scene through clicks, keys and direct calls, and checks its geometry,
 * controls, panels, sounds and displays. Most tests use a fixture that starts a fresh game in its
 * own temporary folder. Simulated input is followed by an engine step before its effect is
 * checked. States that play would reach rarely are set straight into the machine's or player's
 * fields, and StopReel is called directly where only the outcome of a stop matters.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "scenarios/scenario.h"

using namespace scenario;
using dudur::ButtonInfo;

namespace {

::testing::AssertionResult samePoints(const std::vector<glm::vec3>& got,
                                      const std::vector<glm::vec3>& expected) {
    // Prints whole point lists, so that a failure shows which end of a line is off and by how
    // much.
    auto describe = [](const std::vector<glm::vec3>& points) {
        std::string text;
        for (const auto& p : points)
            text +=
                " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
        return text;
    };
    // The sizes are compared first, which keeps the loop from reading past the end of the shorter
    // list. Each coordinate may differ by less than 1e-4, as the positions are sums of rounded
    // floats.
    bool same = got.size() == expected.size();
    for (std::size_t i = 0; same && i < got.size(); ++i)
        same = glm::all(glm::lessThan(glm::abs(got[i] - expected[i]), glm::vec3(1e-4f)));
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected" << describe(expected) << ", got" << describe(got);
}

// The member order matters: the engine is built on dir, and slot and user are references into the
// engine. Destruction runs the other way round, so the engine is gone before its folder is
// removed. A test that replaced the engine would leave both references dangling.
struct Machine : ::testing::Test {
    TempDir dir;
    std::unique_ptr<platform::Engine> engine = startGame(dir.path());
    dudur::VegasDudur& slot = machine(*engine);
    profile::UserData& user = player(*engine);

    // The points of a line's connector (segment −1) or of one of its segments.
    std::vector<glm::vec3> linePoints(int line, int segment) const {
        // line counts from 0 here, while lineShown counts from 1 as the labels do. A segment
        // number is an index into the parent's children, so it must be −1 or name an existing
        // child.
        const platform::Node* parent =
            slot.linesInfo.lineInfo[static_cast<std::size_t>(line)].lineParent.get();
        const platform::Node* drawn =
            segment < 0 ? parent : parent->children()[static_cast<std::size_t>(segment)];
        return drawn->get<platform::LineView>()->points;
    }
    bool lineShown(int n) const { return slot.linesInfo.lineInfo[static_cast<std::size_t>(n - 1)].lineParent->isActive(); }
    // Gives up after 600 steps, ten seconds of play, so a reel that never stops cannot hang the
    // test. It does not report that case; callers that depend on the stop must notice it
    // themselves.
    void runUntilStopped() {
        for (int i = 0; i < 600 && slot.spinning; ++i) engine->step();
    }
};

}  // namespace

// Worked out by hand for symbols 2 units wide and high: the reels stand at x = 0.55 − 1.5w,
// 0.95 − 0.5w and 1.35 + 0.5w; the face rows rest at s − 1.15, −1.15 and −s − 1.15, one unit
// lower on a blank stop; an anchor is the symbol's right edge, half a unit in front.
TEST(MachineGeometry, ReelsRestOnTheirRowsAndLinesAnchorOnTheRowsEvenAfterABlankStop) {
    // With w = 2 the reels stand at 0.55 − 3 = −2.45, 0.95 − 1 = −0.05 and 1.35 + 1 = 2.35. With s
    // = 2 the rows rest at 0.85, −1.15 and −3.15, top row first.
    const float reelX[3] = {-2.45f, -0.05f, 2.35f};
    const float rowY[3] = {0.85f, -1.15f, -3.15f};
    // Record which kinds of stop the seeds produced, because the blank-stop offset is only tested
    // when one occurs.
    bool sawBlank = false, sawPlain = false;
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TempDir dir;
        auto engine = startGame(dir.path(), seed);
        const auto& slot = machine(*engine);
        for (int r = 0; r < 3; ++r) {
            const auto& reel = slot.reelInfo[static_cast<std::size_t>(r)];
            const bool blank = slot.blankReel[static_cast<std::size_t>(r)] > 0;
            (blank ? sawBlank : sawPlain) = true;
            const int length = static_cast<int>(reel.slotOrder.size());
            // The visible symbols are the last three of the strip, counted backwards: m = 0 is the
            // last entry and lies in the top row.
            for (int m = 0; m < 3; ++m) {
                const glm::vec3 symbol =
                    reel.slotOrder[static_cast<std::size_t>(length - 1 - m)].sprite->position();
                EXPECT_NEAR(symbol.x, reelX[r], 1e-4) << "reel " << r;
                // After a blank stop the top symbol rests at 0.85 − 1 = −0.15.
                EXPECT_NEAR(symbol.y, rowY[m] - (blank ? 1.0f : 0.0f), 1e-4) << "reel " << r << " row " << m;
                // Anchors are stored reel by reel, three rows each, so the middle row of the
                // second reel is 3 × 1 + 1 = 4.
                const glm::vec3 anchor = slot.linePositions[static_cast<std::size_t>(3 * r + m)];
                EXPECT_NEAR(anchor.x, reelX[r] + 1.0f, 1e-4) << "reel " << r;
                // The row heights are used here without the blank offset: lines must stay on the
                // rows even when the symbols rest lower.
                EXPECT_NEAR(anchor.y, rowY[m], 1e-4)
                    << "reel " << r << " row " << m << (blank ? " after a blank stop" : "");
                EXPECT_FLOAT_EQ(anchor.z, -0.5f);
            }
        }
    }
    EXPECT_TRUE(sawBlank && sawPlain) << "the seeds should give both kinds of stop";
}

TEST_F(Machine, PaylinesKnowTheirFacePositionsAndDrawFromTheirLabelSide) {
    using P = std::vector<glm::vec3>;
    // Line 1, Middle ×3, label box at (−3.8, −1.15): drawn from the left, out 5 units past the last reel.
    EXPECT_EQ(slot.linesInfo.lineInfo[0].lineNumbers, (std::vector<int>{1, 4, 7}));
    // The connector starts half a unit from the label's centre towards the reels, −3.8 + 0.5 =
    // −3.3, and ends at the first reel's anchor, −2.45 + 1 = −1.45.
    EXPECT_TRUE(samePoints(linePoints(0, -1), P{{-3.3f, -1.15f, -0.5f}, {-1.45f, -1.15f, -0.5f}}));
    EXPECT_TRUE(samePoints(linePoints(0, 0), P{{-1.45f, -1.15f, -0.5f}, {0.95f, -1.15f, -0.5f}}));
    // A segment is numbered by the reel it starts from, so segment 2 leaves the last anchor at
    // 3.35 and ends 5 units further out at 8.35.
    EXPECT_TRUE(samePoints(linePoints(0, 2), P{{3.35f, -1.15f, -0.5f}, {8.35f, -1.15f, -0.5f}}));
    // Line 6, Top Middle Top, label box at (3.7, 0.85): drawn from the right, out 3 units past reel 0.
    EXPECT_EQ(slot.linesInfo.lineInfo[5].lineNumbers, (std::vector<int>{0, 4, 6}));
    EXPECT_TRUE(samePoints(linePoints(5, -1), P{{3.2f, 0.85f, -0.5f}, {3.35f, 0.85f, -0.5f}}));
    // Drawn from the right, segment 2 runs back to the middle reel and segment 0 is the one that
    // leaves the machine, from −1.45 to −1.45 − 3 = −4.45.
    EXPECT_TRUE(samePoints(linePoints(5, 2), P{{3.35f, 0.85f, -0.5f}, {0.95f, -1.15f, -0.5f}}));
    EXPECT_TRUE(samePoints(linePoints(5, 0), P{{-1.45f, 0.85f, -0.5f}, {-4.45f, 0.85f, -0.5f}}));
    // Top, Middle, Bottom runs through face positions 0, 4 and 8; Bottom ×3 through 2, 5 and 8.
    EXPECT_EQ(slot.linesInfo.lineInfo[3].lineNumbers, (std::vector<int>{0, 4, 8}));
    // A face position is 3 × reel + row with the top row as 0, so the bottom row gives 2, 3 + 2 =
    // 5 and 6 + 2 = 8.
    EXPECT_EQ(slot.linesInfo.lineInfo[2].lineNumbers, (std::vector<int>{2, 5, 8}));
    for (const auto& line : slot.linesInfo.lineInfo)
        EXPECT_FALSE(line.lineParent->isActive()) << "drawings are hidden while idle";
}

TEST_F(Machine, LineAndBetControlsWrapAndRefreshTheDisplays) {
    const int n = static_cast<int>(slot.linesInfo.lineInfo.size());
    ASSERT_EQ(slot.lineCount, n);
    // The count starts at its maximum, so one step up must wrap to 1 and one step down must wrap
    // back to n.
    slot.IncreaseLines();
    EXPECT_EQ(slot.lineCount, 1);
    slot.DecreaseLines();
    EXPECT_EQ(slot.lineCount, n);
    slot.lineCount = 2;
    slot.IncreaseLines();
    for (int line = 1; line <= n; ++line) EXPECT_EQ(lineShown(line), line <= 3) << "line " << line;

    EXPECT_EQ(textOf(*engine, "Display 0 Value"), "3");
    // currentBet is an index from 0 to 2, not an amount. It wraps from 2 to 0 and back, and the
    // last step down leaves it at 1.
    user.currentBet = 2;
    slot.IncreaseBet();
    EXPECT_EQ(user.currentBet, 0);
    slot.DecreaseBet();
    EXPECT_EQ(user.currentBet, 2);
    slot.DecreaseBet();
    EXPECT_EQ(textOf(*engine, "Display 1 Value"), "2");
    // The total is lines times bet per line: 3 × 2 = 6.
    EXPECT_EQ(textOf(*engine, "Display 2 Value"), "6");
    EXPECT_EQ(textOf(*engine, "Display 3 Value"), "") << "no win yet";

    // Only the flag is set, no reel turns; that is enough to make both controls leave their values
    // at 3 and 1.
    slot.spinning = true;
    slot.IncreaseLines();
    slot.IncreaseBet();
    EXPECT_EQ(slot.lineCount, 3) << "controls are ignored while the reels spin";
    EXPECT_EQ(user.currentBet, 1);
}

TEST_F(Machine, TheMenuButtonOpensTheMenuAndHomeLeavesForTheLobbyOnlyWhileNothingIsUnderWay) {
    engine->click(kMenuButton);
    engine->step();
    EXPECT_TRUE(slot.shown(slot.MenuPanel)) << "the scene's menu action opens the menu";
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_FALSE(slot.shown(slot.MenuPanel));
    // The first Escape closed the menu, so this one finds no panel open and brings up the quit
    // question.
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_TRUE(slot.shown(slot.QuitPanel)) << "back with nothing open asks to leave";
    engine->click(kLobbyButton);
    engine->step();
    EXPECT_EQ(engine->world().sceneName(), dudur::kSceneName) << "the question takes the press";
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_FALSE(slot.shown(slot.QuitPanel));

    startSpin(*engine);
    // The same click is tried in three states: under the quit question, during a spin and at rest.
    // Only the last may change the scene.
    engine->click(kLobbyButton);
    engine->step();
    EXPECT_EQ(engine->world().sceneName(), dudur::kSceneName) << "no spin is left half done";
    runUntilStopped();
    engine->stepSeconds(1);
    engine->click(kLobbyButton);
    engine->step();
    EXPECT_EQ(engine->world().sceneName(), "Lobby");
}

TEST_F(Machine, ARefusedSpinStillCountsAndTheOutOfMoneyPanelClosesInput) {
    user.coins = 5;
    const int counted = user.counterBonus;
    // spinOnce returns false because 5 coins do not cover the stake. The bonus counter still moves
    // on, so refused attempts bring the next bonus offer nearer.
    EXPECT_FALSE(spinOnce(*engine));
    EXPECT_EQ(user.counterBonus, counted + 1);
    EXPECT_EQ(user.coins, 5) << "a stake above the balance is not taken";
    EXPECT_TRUE(slot.shown(slot.isOutofMoney));
    EXPECT_FALSE(slot.inputOpen());
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_FALSE(slot.shown(slot.isOutofMoney));
}

TEST_F(Machine, PendingScatterSpinsBlockTheSpinButtonButNotMaxBet) {
    user.scattersLeft = 3;
    slot.scatterTimer = 2;  // as granted: the first free spin is two seconds away
    // Pressed and held rather than clicked, so that the button's down look can be checked before
    // the release. The look changes although the spin is refused.
    engine->press(kSpinButton);
    engine->step();
    EXPECT_FALSE(slot.spinning);
    EXPECT_EQ(shownSprite(slot.buttonInfo[0].sprite), slot.buttonInfo[0].buttonDown);
    engine->release();
    // Max bet starts a spin at once even with free spins waiting, and sets the highest bet index
    // and all lines on the way.
    engine->click(kMaxBet);
    engine->step();
    EXPECT_TRUE(slot.spinning);
    EXPECT_EQ(user.currentBet, 2);
    EXPECT_EQ(slot.lineCount, static_cast<int>(slot.linesInfo.lineInfo.size()));
}

TEST_F(Machine, AFreeSpinCostsNothingButEarnsTheTotalBetAsExperience) {
    const float coins = user.coins, experience = user.experience;
    // The argument is the stake to take, so 0 makes a free spin.
    slot.startRoutine(slot.Spin(0));
    engine->stepSeconds(0.5);
    EXPECT_FLOAT_EQ(user.coins, coins);
    // Experience grows by the total bet and not by the stake paid: 9 lines at 2 a line would earn
    // 18 although nothing was charged.
    EXPECT_FLOAT_EQ(user.experience, experience + static_cast<float>(slot.lineCount) * slot.betPerLine());
    EXPECT_EQ(textOf(*engine, "Display 3 Value"), "") << "the win display empties when a spin starts";
}

TEST_F(Machine, ReelsStopLeftToRightAndTheLastSlowsWhenABonusIsClose) {
    engine->click(kSpinButton);
    engine->stepSeconds(0.5);
    ASSERT_TRUE(slot.spinning);
    // Forced in mid-spin, so the test need not search for a seed that brings a bonus close.
    slot.longSpin = true;
    std::vector<int> stopOrder;
    bool slowed = false;
    for (int i = 0; i < 600 && slot.spinning; ++i) {
        // Taken before the step, so the slow speed is required from the frame after the second
        // stop and not in the very frame of that stop.
        const bool twoStoppedBefore = stopOrder.size() == 2;
        engine->step();
        for (int r = 0; r < 3; ++r)
            if (!slot.reelInfo[static_cast<std::size_t>(r)].spinning && std::find(stopOrder.begin(), stopOrder.end(), r) == stopOrder.end())
                stopOrder.push_back(r);
        if (slot.slowSpeed && slot.shown(slot.animacijaBonusSpin)) slowed = true;
        if (twoStoppedBefore && slot.spinning) {
            EXPECT_FLOAT_EQ(slot.curSpinSpeed, 15.0f);
        }
    }
    EXPECT_EQ(stopOrder, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(slowed);
    EXPECT_TRUE(slot.shown(slot.animacijaBonusSpin));
    // The two waits bracket the limit: the animation is still there after 0.9 s and gone after 1.1
    // s.
    engine->stepSeconds(0.9);
    EXPECT_TRUE(slot.shown(slot.animacijaBonusSpin));
    engine->stepSeconds(0.2);
    EXPECT_FALSE(slot.shown(slot.animacijaBonusSpin)) << "the anticipation hides 1 s after the last stop";
    // Leaves the reels time to finish their rebound; checked earlier, they could still be away
    // from their targets.
    engine->stepSeconds(2);
    for (const auto& reel : slot.reelInfo)
        EXPECT_NEAR(reel.reel->position().y, reel.targetPosition, 1e-3) << "reels rest at their target after the rebound";
}

TEST_F(Machine, OnlyWinsAboveThirtyNineTimesTheBetShowTheBannerForItsTime) {
    struct Case {
        float win;
        bool big;
    };
    // The threshold itself does not count: 39 stays without a banner and 40 is the first whole win
    // to get one.
    for (const Case c : {Case{39, false}, Case{40, true}}) {
        // What the previous case left behind is cleared first, since an old line win or total
        // would be added to this one.
        for (auto& line : slot.linesInfo.lineInfo) line.winningValue = 0;
        slot.linesInfo.lineInfo[0].winningValue = c.win;
        slot.totalPayout = 0;
        slot.displayWinningEffects = false;
        // Stopping the last reel is what settles the lines, so no real spin is needed.
        slot.StopReel(2);
        EXPECT_EQ(slot.displayWinningEffects, c.big) << "win " << c.win;
        EXPECT_EQ(slot.shown(slot.bigWin), c.big) << "win " << c.win;
        EXPECT_TRUE(user.winDoubleBet);
        EXPECT_EQ(textOf(*engine, "Display 3 Value"), c.win == 39 ? "39" : "40");
        // Outlasts the banner of the second case, which stays 40 / 500 + 1.9 = 1.98 s.
        engine->stepSeconds(3);
    }
    // The banner stays payout / 500 + 1.9 seconds.
    slot.startRoutine(slot.ShowBigWin(2000));
    // For 2000 the banner stays 2000 / 500 + 1.9 = 5.9 s, so it is checked at 5.85 s and again at
    // 5.95 s.
    engine->stepSeconds(5.85);
    EXPECT_TRUE(slot.shown(slot.bigWin));
    engine->stepSeconds(0.1);
    EXPECT_FALSE(slot.shown(slot.bigWin));
}

TEST_F(Machine, TheLeaderboardButtonBlinksAfterAWinUntilTheNextSpin) {
    // Copied before the win, because the win replaces the button's sprites and this look would no
    // longer be at hand to compare with.
    const platform::Sprite ownUp = slot.buttonInfo[5].buttonUp;
    slot.linesInfo.lineInfo[0].winningValue = 10;
    slot.StopReel(2);
    std::set<std::string> looks;
    // 40 frames are two thirds of a second, long enough to see both looks. The set drops repeats,
    // so equality also rules out a third look.
    for (int i = 0; i < 40; ++i) {
        engine->step();
        looks.insert(shownSprite(slot.buttonInfo[5].sprite).art);
    }
    EXPECT_EQ(looks, (std::set<std::string>{slot.winBetButtonUp.art, slot.winBetButtonUpLight.art}));
    EXPECT_EQ(slot.buttonInfo[5].buttonDown, slot.winBetButtonDown);
    engine->click(kSpinButton);
    engine->step();
    EXPECT_FALSE(user.winDoubleBet);
    EXPECT_EQ(slot.buttonInfo[5].buttonUp, ownUp) << "the next spin gives the button its own look back";
    // A second later the button must still show its own look, which proves that the blinking has
    // ended and does not paint over it.
    engine->stepSeconds(1);
    EXPECT_EQ(shownSprite(slot.buttonInfo[5].sprite), ownUp);
}

TEST_F(Machine, EachReelStopsWithOneClickAtTheStopSlotsVolume) {
    // Attached before the spin, so that the sounds of all three stops are recorded.
    RecordingAudio audio(*engine);
    ASSERT_TRUE(spinOnce(*engine));
    ASSERT_FLOAT_EQ(slot.audioInfo[1].audioVolume, 0.8f);
    EXPECT_EQ(audio.timesPlayed("reel_stop"), 3);
    for (const auto& sound : audio.played) {
        if (sound.clip != "reel_stop") continue;
        // A volume applied twice would come out as 0.8 × 0.8 = 0.64.
        EXPECT_FLOAT_EQ(sound.volume, 0.8f) << "not the slot's volume squared";
    }
}

TEST_F(Machine, OnlyTheOffersAndTheQuitQuestionCloseInputAndSpaceAgreesWithAClick) {
    struct Case {
        platform::NodeRef panel;
        bool inputOpen;
    };
    const Case cases[] = {{slot.MenuPanel, true},         {slot.InfoPanel, true},
                          {slot.RateUsPanel, true},       {slot.NoInternetPanel, true},
                          {slot.TriplePayoutPanel, true}, {slot.BonusSpinPanel, false},
                          {slot.QuitPanel, false},        {slot.DoubleWinPanel, false},
                          {slot.boostPanel, false},       {slot.isOutofMoney, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel->name);
        slot.show(c.panel, true);
        // Only a change is checked, not its direction, because the count may wrap from the last
        // line to the first.
        const int lines = slot.lineCount;
        engine->click(kLinesPlus);
        engine->step();
        EXPECT_EQ(slot.lineCount != lines, c.inputOpen) << "a click beside the panel";
        engine->pressKey(platform::Key::Space);
        engine->step();
        EXPECT_EQ(slot.spinning, c.inputOpen) << "Space";
        // A spin that Space started must end here, as the line button is ignored during a spin and
        // the next case would fail for the wrong reason.
        runUntilStopped();
        slot.show(c.panel, false);
    }
}

TEST_F(Machine, InformationLiesOverTheMenuAndAnInputClosingPanelOverEveryButton) {
    engine->click(kMenuButton);
    engine->step();
    engine->click(onScreen(*engine, "MenuPanel INFO"));
    engine->step();
    ASSERT_TRUE(slot.shown(slot.InfoPanel));
    ASSERT_TRUE(slot.shown(slot.MenuPanel));

    // Drawn wholly above the menu, and its plate takes the presses aimed at the menu's buttons under it.
    int menuTop = INT_MIN, infoBottom = INT_MAX;
    engine->world().forEachNode([&](platform::Node& node) {
        const auto* drawn = node.get<platform::Drawable>();
        if (drawn == nullptr) return;
        // Walks up from the node itself to the root, so nested parts count towards their panel
        // however deep they lie.
        for (const platform::Node* up = &node; up != nullptr; up = up->parent()) {
            if (up == slot.MenuPanel.get()) menuTop = std::max(menuTop, drawn->drawOrder);
            if (up == slot.InfoPanel.get()) infoBottom = std::min(infoBottom, drawn->drawOrder);
        }
    });
    // The lowest part of the information must lie strictly above the highest part of the menu;
    // with equal orders the result would not be certain.
    EXPECT_LT(menuTop, infoBottom);
    // The click goes to the spot of the menu's CLOSE button. The menu staying open shows that the
    // press was caught on the way.
    engine->click(onScreen(*engine, "MenuPanel CLOSE"));
    engine->step();
    EXPECT_TRUE(slot.shown(slot.MenuPanel)) << "the menu's button lies under the information";

    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_FALSE(slot.shown(slot.InfoPanel));
    EXPECT_TRUE(slot.shown(slot.MenuPanel));

    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_FALSE(slot.shown(slot.MenuPanel));

    // A panel that closes input takes every press, also those on the menu button, which is a UI button too.
    slot.show(slot.isOutofMoney, true);
    engine->click(kMenuButton);
    engine->step();
    EXPECT_FALSE(slot.shown(slot.MenuPanel));
}

TEST_F(Machine, EveryPanelButtonSitsInsideItsPanelsFrame) {
    for (const platform::NodeRef& panel :
         {slot.MenuPanel, slot.InfoPanel, slot.RateUsPanel, slot.NoInternetPanel, slot.TriplePayoutPanel,
          slot.BonusSpinPanel, slot.QuitPanel, slot.DoubleWinPanel, slot.boostPanel, slot.isOutofMoney,
          slot.paytable->paytableBack}) {
        // The frame is found by name, so each panel needs a child called after it with \" Plate\"
        // added.
        const platform::Node* plate = panel->findChild(panel->name + " Plate");
        ASSERT_NE(plate, nullptr) << panel->name;
        const platform::Bounds frame = plate->get<platform::SpriteView>()->bounds();
        for (const platform::Node* child : panel->children()) {
            // Looks at direct children only, and skips those without both a button and a sprite,
            // since they have no clickable area to measure.
            if (child == plate || child->get<platform::UiButton>() == nullptr ||
                child->get<platform::SpriteView>() == nullptr)
                continue;
            const platform::Bounds button = child->get<platform::SpriteView>()->bounds();
            // Both corners are measured as margins inwards, so a negative one means sticking out.
            // In a frame reaching to x = 2, a button centred at 1.5 with half width 0.5 leaves 0
            // and passes; centred at 1.6 it leaves −0.1 and fails.
            const glm::vec2 lowest =
                glm::vec2(button.center - button.extents) - glm::vec2(frame.center - frame.extents);
            const glm::vec2 highest =
                glm::vec2(frame.center + frame.extents) - glm::vec2(button.center + button.extents);
            EXPECT_TRUE(lowest.x >= 0 && lowest.y >= 0 && highest.x >= 0 && highest.y >= 0)
                << child->name << " sticks out";
        }
    }
}

TEST_F(Machine, TheBackKeyClosesOnePanelAtATimeInItsOrderThenAsksToLeave) {
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_TRUE(slot.shown(slot.QuitPanel)) << "with no panel open";
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_FALSE(slot.shown(slot.QuitPanel));

    // Set to true so that the moment when the rate prompt is answered shows as a change to false.
    user.review = true;
    // Rules 1 to 8, highest first, with the no-internet notice before the bonus-spin offer; every panel is
    // open at once so that only the first matching rule may act.
    const platform::NodeRef order[] = {slot.DoubleWinPanel, slot.RateUsPanel,     slot.boostPanel,
                                       slot.InfoPanel,      slot.MenuPanel,       slot.TriplePayoutPanel,
                                       slot.isOutofMoney,   slot.NoInternetPanel, slot.BonusSpinPanel};
    for (const auto& panel : order) slot.show(panel, true);
    for (std::size_t pressed = 1; pressed <= std::size(order); ++pressed) {
        engine->pressKey(platform::Key::Escape);
        engine->step();
        // After n presses the first n panels of the order must be closed and the others still
        // open, so a press that closed two panels or the wrong one fails.
        for (std::size_t i = 0; i < std::size(order); ++i)
            EXPECT_EQ(slot.shown(order[i]), i >= pressed)
                << order[i]->name << " after " << pressed << " presses";
        // The rate prompt is second in the order: review is still true after one press and false
        // from the second on.
        EXPECT_EQ(user.review, pressed < 2) << "closing the rate prompt answers it";
        EXPECT_FALSE(slot.shown(slot.QuitPanel));
    }
    EXPECT_EQ(slot.tempBonusState, 3) << "back on the bonus-spin offer accepts it";
    EXPECT_EQ(user.counterBonus, 0);
    EXPECT_EQ(user.bonusGame, 5) << "and starts the next bonus of the rotation";
    ASSERT_TRUE(user.inBonusGame) << "whose banner now plays";

    // No panel is open now, which would normally bring up the quit question; the running bonus
    // must prevent it.
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_FALSE(slot.shown(slot.QuitPanel)) << "no leaving in the middle of a bonus game";
}

TEST_F(Machine, TheBonusSymbolRingsOnAReelOnlyAfterAsManyLineHitsAsReelsToItsLeft) {
    RecordingAudio audio(*engine);
    const int bonus = slot.bonusIconID;
    constexpr int kNone = -1;
    struct Case {
        const char* what;
        int lines;
        std::array<int, 3> bonusAt;  // face position of the bonus symbol on each reel
        float firstReelBlank;
        std::array<int, 3> rings;  // bonus-symbol sounds as each reel stops
    };
    const Case cases[] = {
        {"on the middle line of every reel", 1, {1, 4, 7}, 0, {1, 1, 1}},
        {"none on the first reel", 1, {kNone, 4, 7}, 0, {0, 0, 0}},
        {"the first reel on a blank stop", 1, {1, 4, 7}, 0.5f, {0, 0, 0}},
        // Lines 1, 8 and 9 meet the first reel's middle, lines 2, 5 and 6 the last reel's top: three hits
        // on the first reel let the third ring although the second showed none.
        {"line hits are counted, not reels", 9, {1, kNone, 6}, 0, {3, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stop is laid out by hand: lines in play, blank reels and the symbols on the face.
        // Symbol 0 fills the positions that are not the bonus.
        slot.lineCount = c.lines;
        slot.blankReel = {c.firstReelBlank, 0, 0};
        std::fill(slot.faceIcons.begin(), slot.faceIcons.end(), 0);
        for (int position : c.bonusAt)
            if (position != kNone) slot.faceIcons[static_cast<std::size_t>(position)] = bonus;
        // The stops must run from left to right, because the hit count carries over. With the
        // bonus on one line everywhere, the reels find counts 0, 1 and 2, just enough to ring.
        // After a blank first reel the count is still 0, so the second and third stay silent.
        for (int reel = 0; reel < 3; ++reel) {
            // The recorder keeps everything played since the start of the test, so each stop is
            // judged by the difference.
            const int before = audio.timesPlayed("bonus_symbol");
            slot.StopReel(reel);
            EXPECT_EQ(audio.timesPlayed("bonus_symbol") - before, c.rings[static_cast<std::size_t>(reel)])
                << "reel " << reel;
        }
        EXPECT_EQ(slot.tempBonusCounter, 0) << "the count starts afresh with the next spin";
    }
}
