/*
 * Drives a slot machine by clicks, keys and direct calls, and checks what a player would see and
 * hear: reels, lines, displays, buttons, panels and sounds. The fixture gives each of its tests a
 * fresh game in a folder of its own. Clicks and key presses are handled in the next step, so a
 * step comes between an input and the check of its effect. Where the outcome of a spin matters,
 * tests write the faces, blank stops or winning values themselves and then call the method that
 * works on them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "scenarios/scenario.h"

using namespace scenario;
using dudur::ButtonInfo;
using dudur::PanelId;

namespace {

::testing::AssertionResult samePoints(const std::vector<glm::vec3>& got,
                                      const std::vector<glm::vec3>& expected) {
    auto describe = [](const std::vector<glm::vec3>& points) {
        std::string text;
        for (const auto& p : points)
            text +=
                " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
        return text;
    };
    // The sizes are compared first and the loop ends at the first difference, so both lists are
    // only read within their bounds. Coordinates may differ by less than 1e-4, because the points
    // come from sums of floats.
    bool same = got.size() == expected.size();
    for (std::size_t i = 0; same && i < got.size(); ++i)
        same = glm::all(glm::lessThan(glm::abs(got[i] - expected[i]), glm::vec3(1e-4f)));
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected" << describe(expected) << ", got" << describe(got);
}

// Members are built in this order: the folder, the game that runs in it, then the references into
// that game. They go in reverse, so the engine is gone before its folder is. Keep the order when
// adding members.
struct Machine : ::testing::Test {
    TempDir dir;
    std::unique_ptr<platform::Engine> engine = startGame(dir.path());
    dudur::VegasDudur& slot = machine(*engine);
    profile::UserData& user = player(*engine);

    // The points of a line's connector (segment −1) or of one of its segments.
    std::vector<glm::vec3> linePoints(int line, int segment) const {
        const platform::Node* parent = slot.paylines()[static_cast<std::size_t>(line)].lineParent.get();
        const platform::Node* drawn =
            segment < 0 ? parent : parent->children()[static_cast<std::size_t>(segment)];
        return drawn->get<platform::LineView>()->points;
    }
    // Lines count from 1 here, as on their labels, while linePoints takes an index from 0.
    bool lineShown(int n) const {
        return slot.paylines()[static_cast<std::size_t>(n - 1)].lineParent->isActive();
    }
    // Stops after 600 frames, 10 s of game time, so that a spin that never ends makes a test go on
    // to its checks instead of hanging.
    void runUntilStopped() {
        for (int i = 0; i < 600 && slot.isSpinning(); ++i) engine->step();
    }
    // Clicks at the button's place on the screen instead of calling its action, so a panel that
    // lies over the button or closes input can take the press, as it would for a player.
    void click(ButtonFunction function) {
        engine->click(buttonOnScreen(*engine, function));
        engine->step();
    }
};

}  // namespace

// Worked out by hand for symbols 2 units wide and high: the reels stand at x = 0.55 − 1.5w,
// 0.95 − 0.5w and 1.35 + 0.5w; the face rows rest at s − 1.15, −1.15 and −s − 1.15, one unit
// lower on a blank stop; an anchor is the symbol's right edge, half a unit in front.
TEST(MachineGeometry, ReelsRestOnTheirRowsAndLinesAnchorOnTheRowsEvenAfterABlankStop) {
    // With w = s = 2 the formulas give 0.55 − 3 = −2.45, 0.95 − 1 = −0.05 and 1.35 + 1 = 2.35
    // across, and 0.85, −1.15 and −3.15 down.
    const float reelX[3] = {-2.45f, -0.05f, 2.35f};
    const float rowY[3] = {0.85f, -1.15f, -3.15f};
    // These flags guard the test itself: if the seeds gave no blank stop, the loop would pass
    // without having checked the case it is there for.
    bool sawBlank = false, sawPlain = false;
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TempDir dir;
        auto engine = startGame(dir.path(), seed);
        const auto& slot = machine(*engine);
        for (int r = 0; r < 3; ++r) {
            const auto& reel = slot.reels()[static_cast<std::size_t>(r)];
            const bool blank = slot.blankStops()[static_cast<std::size_t>(r)] > 0;
            (blank ? sawBlank : sawPlain) = true;
            // The face is made of the last three entries of slotOrder, with the top row at the
            // very end: m = 0 reads entry length − 1, expected at 0.85, and m = 2 reads length −
            // 3, expected at −3.15.
            const int length = static_cast<int>(reel.slotOrder.size());
            for (int m = 0; m < 3; ++m) {
                const glm::vec3 symbol =
                    reel.slotOrder[static_cast<std::size_t>(length - 1 - m)].sprite->position();
                EXPECT_NEAR(symbol.x, reelX[r], 1e-4) << "reel " << r;
                EXPECT_NEAR(symbol.y, rowY[m] - (blank ? 1.0f : 0.0f), 1e-4) << "reel " << r << " row " << m;
                // Face positions run down one reel and then on to the next, so 3r + m gives 0, 1
                // and 2 for the first reel and 4 for the middle of the second. The anchor's height
                // has no blank-stop offset, unlike the symbol's above, so lines stay on the rows.
                const glm::vec3 anchor = slot.lineAnchor(3 * r + m);
                EXPECT_NEAR(anchor.x, reelX[r] + 1.0f, 1e-4) << "reel " << r;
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
    EXPECT_EQ(slot.paylines()[0].lineNumbers, (std::vector<int>{1, 4, 7}));
    // The connector leaves the label box half a unit from its centre, −3.8 + 0.5 = −3.3, and ends
    // at the first reel's anchor, −2.45 + 1 = −1.45.
    EXPECT_TRUE(samePoints(linePoints(0, -1), P{{-3.3f, -1.15f, -0.5f}, {-1.45f, -1.15f, -0.5f}}));
    EXPECT_TRUE(samePoints(linePoints(0, 0), P{{-1.45f, -1.15f, -0.5f}, {0.95f, -1.15f, -0.5f}}));
    // The last segment starts at the third reel's anchor, 2.35 + 1 = 3.35, and runs 5 units on to
    // 8.35.
    EXPECT_TRUE(samePoints(linePoints(0, 2), P{{3.35f, -1.15f, -0.5f}, {8.35f, -1.15f, -0.5f}}));
    // Line 6, Top Middle Top, label box at (3.7, 0.85): drawn from the right, out 3 units past reel 0.
    EXPECT_EQ(slot.paylines()[5].lineNumbers, (std::vector<int>{0, 4, 6}));
    // From the right, the connector starts at 3.7 − 0.5 = 3.2 and meets the third reel's anchor at
    // 3.35 first.
    EXPECT_TRUE(samePoints(linePoints(5, -1), P{{3.2f, 0.85f, -0.5f}, {3.35f, 0.85f, -0.5f}}));
    // The segments now run towards the left: segment 2 goes from the third reel's top to the
    // second reel's middle, and segment 0 leaves the first reel's anchor for −1.45 − 3 = −4.45.
    EXPECT_TRUE(samePoints(linePoints(5, 2), P{{3.35f, 0.85f, -0.5f}, {0.95f, -1.15f, -0.5f}}));
    EXPECT_TRUE(samePoints(linePoints(5, 0), P{{-1.45f, 0.85f, -0.5f}, {-4.45f, 0.85f, -0.5f}}));
    // Top, Middle, Bottom runs through face positions 0, 4 and 8; Bottom ×3 through 2, 5 and 8.
    EXPECT_EQ(slot.paylines()[3].lineNumbers, (std::vector<int>{0, 4, 8}));
    EXPECT_EQ(slot.paylines()[2].lineNumbers, (std::vector<int>{2, 5, 8}));
    for (const auto& line : slot.paylines())
        EXPECT_FALSE(line.lineParent->isActive()) << "drawings are hidden while idle";
}

TEST_F(Machine, LineAndBetControlsWrapAndRefreshTheDisplays) {
    const int n = static_cast<int>(slot.paylines().size());
    ASSERT_EQ(slot.activeLines(), n);
    // All lines play at the start, so one more wraps round to 1, and one fewer than 1 wraps back
    // to all of them.
    slot.IncreaseLines();
    EXPECT_EQ(slot.activeLines(), 1);
    slot.DecreaseLines();
    EXPECT_EQ(slot.activeLines(), n);
    setLines(slot, 2);
    slot.IncreaseLines();
    for (int line = 1; line <= n; ++line) EXPECT_EQ(lineShown(line), line <= 3) << "line " << line;

    EXPECT_EQ(textOf(*engine, "Display 0 Value"), "3");
    // currentBet is an index from 0 to 2 and wraps at both ends. The last step down leaves it at
    // 1, where the bet shows as 2, so 3 lines cost 3 × 2 = 6 in the display after it.
    user.currentBet = 2;
    slot.IncreaseBet();
    EXPECT_EQ(user.currentBet, 0);
    slot.DecreaseBet();
    EXPECT_EQ(user.currentBet, 2);
    slot.DecreaseBet();
    EXPECT_EQ(textOf(*engine, "Display 1 Value"), "2");
    EXPECT_EQ(textOf(*engine, "Display 2 Value"), "6");
    EXPECT_EQ(textOf(*engine, "Display 3 Value"), "") << "no win yet";

    startSpin(*engine);
    ASSERT_TRUE(slot.isSpinning());
    slot.IncreaseLines();
    slot.IncreaseBet();
    EXPECT_EQ(slot.activeLines(), 3) << "controls are ignored while the reels spin";
    EXPECT_EQ(user.currentBet, 1);
}

// The drawings show only while the count changes; the number boxes say at all times which lines play.
TEST_F(Machine, TheNumberBoxesOfLinesThatDoNotPlayAreFadedOut) {
    auto payline = [&](int line) -> const dudur::LineInfo& {
        return slot.paylines()[static_cast<std::size_t>(line - 1)];
    };
    auto boxColour = [&](int line) { return payline(line).lineBox->get<platform::SpriteView>()->color; };
    auto numberColour = [&](int line) {
        return payline(line).lineBoxNumber->get<platform::TextView>()->color;
    };
    const int n = static_cast<int>(slot.paylines().size());
    // Compares only the alpha of a playing line's box, since the rest of its colour may be
    // darkened at that moment. The limits of 0.7 and 0.5 for the other lines only ask that they
    // are visibly faded, not by how much.
    auto expectPlaying = [&](int playing) {
        for (int line = 1; line <= n; ++line) {
            SCOPED_TRACE("line " + std::to_string(line) + " of " + std::to_string(playing));
            const platform::Color own = payline(line).thisColor;
            if (line <= playing) {
                // In its colour, or darkened while the ticker names another line, never faded.
                EXPECT_EQ(boxColour(line).a, own.a);
                EXPECT_EQ(numberColour(line), platform::Color::white());
            } else {
                EXPECT_LT(boxColour(line).a, 0.7f) << "faded";
                EXPECT_LT(numberColour(line).a, 0.5f);
            }
        }
    };
    expectPlaying(n);
    setLines(slot, 5);
    expectPlaying(5);
    // Straight after the change of lines no box is darkened, so here the whole colour can be
    // compared.
    for (int line = 1; line <= 5; ++line) EXPECT_EQ(boxColour(line), payline(line).thisColor);
    for (int spin = 0; spin < 3; ++spin) {
        ASSERT_TRUE(spinOnce(*engine));
        for (int line = 1; line <= n; ++line) EXPECT_FALSE(lineShown(line)) << "the spin hid the drawings";
        expectPlaying(5);
    }
    slot.IncreaseLines();
    expectPlaying(6);
    // The spins above may have used up the balance. With 1000 coins no lack of money can hold
    // MaxBet back, and it has to bring all n lines into play.
    user.coins = 1000;
    slot.MaxBet();
    expectPlaying(n);
}

TEST_F(Machine, TheMenuButtonOpensTheMenuAndHomeLeavesForTheLobbyOnlyWhileNothingIsUnderWay) {
    click(ButtonFunction::Settings);
    EXPECT_TRUE(slot.panels.shown(PanelId::MenuPanel)) << "the scene's menu action opens the menu";
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_FALSE(slot.panels.shown(PanelId::MenuPanel));
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_TRUE(slot.panels.shown(PanelId::QuitPanel)) << "back with nothing open asks to leave";
    click(ButtonFunction::Lobby);
    EXPECT_EQ(engine->world().sceneName(), dudur::kSceneName) << "the question takes the press";
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_FALSE(slot.panels.shown(PanelId::QuitPanel));

    // The quit question was closed just above, so it can only be the running spin that keeps this
    // press on the lobby button from leaving.
    startSpin(*engine);
    click(ButtonFunction::Lobby);
    EXPECT_EQ(engine->world().sceneName(), dudur::kSceneName) << "no spin is left half done";
    runUntilStopped();
    engine->stepSeconds(1);
    click(ButtonFunction::Lobby);
    EXPECT_EQ(engine->world().sceneName(), "Lobby");
}

// With 5 coins the balance is below the stake, so spinOnce reports false and the coins stay as
// they are. counterBonus still goes up by one: it counts tries, not paid spins.
TEST_F(Machine, ARefusedSpinStillCountsAndTheOutOfMoneyPanelClosesInput) {
    user.coins = 5;
    const int counted = user.counterBonus;
    EXPECT_FALSE(spinOnce(*engine));
    EXPECT_EQ(user.counterBonus, counted + 1);
    EXPECT_EQ(user.coins, 5) << "a stake above the balance is not taken";
    EXPECT_TRUE(slot.panels.shown(PanelId::isOutofMoney));
    EXPECT_FALSE(slot.inputOpen());
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_FALSE(slot.panels.shown(PanelId::isOutofMoney));
}

TEST_F(Machine, PendingScatterSpinsBlockTheSpinButtonButNotMaxBet) {
    // Granted by the authored number at the end of a spin: the first free spin is two seconds away.
    dudur::MachineSettings settings = slot.settings();
    settings.tempScatter = 3;
    slot.configure(settings);
    ASSERT_TRUE(spinOnce(*engine));
    ASSERT_EQ(user.scattersLeft, 3);
    const ButtonInfo& spin = *slot.button(ButtonFunction::Spin);
    // Pressed and held, without a release, so that the button can be seen in its down look. It
    // answers the press although no spin starts.
    engine->press(buttonOnScreen(*engine, ButtonFunction::Spin));
    engine->step();
    EXPECT_FALSE(slot.isSpinning());
    EXPECT_EQ(shownSprite(spin.sprite), spin.buttonDown);
    engine->release();
    // MaxBet does start a spin while free spins wait, and first sets the highest bet index, 2, and
    // all lines.
    click(ButtonFunction::MaxBet);
    EXPECT_TRUE(slot.isSpinning());
    EXPECT_EQ(user.currentBet, 2);
    EXPECT_EQ(slot.activeLines(), static_cast<int>(slot.paylines().size()));
}

TEST_F(Machine, AFreeSpinCostsNothingButEarnsTheTotalBetAsExperience) {
    const float coins = user.coins, experience = user.experience;
    slot.startRoutine(slot.Spin(0));
    // The reels are still turning half a second in, so no win can have changed the coins yet, and
    // an unchanged balance means that no stake was taken.
    engine->stepSeconds(0.5);
    EXPECT_FLOAT_EQ(user.coins, coins);
    // The gain is lines times bet per line: 9 lines at a bet of 2 would earn 18, the same as if
    // the spin had been paid for.
    EXPECT_FLOAT_EQ(user.experience, experience + static_cast<float>(slot.activeLines()) * slot.betPerLine());
    EXPECT_EQ(textOf(*engine, "Display 3 Value"), "") << "the win display empties when a spin starts";
}

TEST_F(Machine, ReelsStopLeftToRightAndTheLastSlowsWhenABonusIsClose) {
    click(ButtonFunction::Spin);
    engine->stepSeconds(0.5);
    ASSERT_TRUE(slot.isSpinning());
    // The outcome: bonus symbols on the first two reels of the deciding line, none on the last.
    std::vector<int>& faces = slot.faces();
    // The outcome is replaced while the reels still turn. faces is laid out reel by reel, so its
    // first 6 entries are the first two reels and the rest is the third.
    std::fill(faces.begin(), faces.begin() + 6, slot.bonusSymbol());
    std::fill(faces.begin() + 6, faces.end(), dudur::role::cherry);
    slot.blankStops() = {0, 0, 0};
    // Has to come after the faces and blank stops are written, or the payouts would still belong
    // to the outcome drawn at the start of the spin.
    slot.CalculatePayout();
    // Takes in each reel once, in the frame where it is first seen at rest.
    std::vector<int> stopOrder;
    bool slowed = false;
    for (int i = 0; i < 600 && slot.isSpinning(); ++i) {
        // Noted before the step, so the speed is checked only in frames that began with two reels
        // at rest. In the frame that stops the second reel the slower speed need not apply yet.
        const bool twoStoppedBefore = stopOrder.size() == 2;
        engine->step();
        for (int r = 0; r < 3; ++r)
            if (!slot.reels()[static_cast<std::size_t>(r)].spinning &&
                std::find(stopOrder.begin(), stopOrder.end(), r) == stopOrder.end())
                stopOrder.push_back(r);
        if (slot.anticipating() && isShown(*engine, "animacijaBonusSpin")) slowed = true;
        if (twoStoppedBefore && slot.isSpinning()) {
            EXPECT_FLOAT_EQ(slot.reelSpeedNow(), 15.0f);
        }
    }
    EXPECT_EQ(stopOrder, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(slowed);
    EXPECT_TRUE(isShown(*engine, "animacijaBonusSpin"));
    // The animation must still show 0.9 s after the last stop and be gone at 1.1 s, which fixes
    // the moment it hides to about 1 s.
    engine->stepSeconds(0.9);
    EXPECT_TRUE(isShown(*engine, "animacijaBonusSpin"));
    engine->stepSeconds(0.2);
    EXPECT_FALSE(isShown(*engine, "animacijaBonusSpin")) << "the anticipation hides 1 s after the last stop";
    // Two more seconds let the rebound die down, so the reels are measured at rest.
    engine->stepSeconds(2);
    for (const auto& reel : slot.reels())
        EXPECT_NEAR(reel.reel->position().y, reel.targetPosition, 1e-3) << "reels rest at their target after the rebound";
}

TEST_F(Machine, OnlyWinsAboveThirtyNineTimesTheBetShowTheBannerForItsTime) {
    struct Case {
        float win;
        bool big;
    };
    // 39 is the limit itself and gives no banner, while 40 is the first whole win above it. Each
    // case has a game of its own, so a banner or effect from one cannot show up in the other.
    for (const Case c : {Case{39, false}, Case{40, true}}) {
        TempDir caseDir;
        auto game = startGame(caseDir.path());
        auto& machineOfCase = machine(*game);
        // Puts a win on the first line by hand and stops the last reel, which is the point where a
        // spin's win is shown. No spin has to run for it.
        machineOfCase.paylines()[0].winningValue = c.win;
        machineOfCase.StopReel(2);
        EXPECT_EQ(machineOfCase.winEffectsOn(), c.big) << "win " << c.win;
        EXPECT_EQ(isShown(*game, "BigWin"), c.big) << "win " << c.win;
        EXPECT_TRUE(player(*game).winDoubleBet);
        EXPECT_EQ(textOf(*game, "Display 3 Value"), c.win == 39 ? "39" : "40");
    }
    // The banner stays payout / 500 + 1.9 seconds.
    slot.startRoutine(slot.ShowBigWin(2000));
    engine->stepSeconds(5.85);
    EXPECT_TRUE(isShown(*engine, "BigWin"));
    engine->stepSeconds(0.1);
    EXPECT_FALSE(isShown(*engine, "BigWin"));
}

TEST_F(Machine, TheLeaderboardButtonBlinksAfterAWinUntilTheNextSpin) {
    const ButtonInfo& leaderboard = *slot.button(ButtonFunction::PayTable);
    // A copy, not a reference: the win replaces buttonUp in the button itself, and the test needs
    // the former sprite to compare with at the end.
    const platform::Sprite ownUp = leaderboard.buttonUp;
    slot.paylines()[0].winningValue = 10;
    slot.StopReel(2);
    // Gathers the looks shown over 40 frames, two thirds of a second. A set is used because only
    // which looks appear matters, not their order or how long each stays.
    std::set<std::string> looks;
    for (int i = 0; i < 40; ++i) {
        engine->step();
        looks.insert(shownSprite(leaderboard.sprite).art);
    }
    EXPECT_EQ(looks, (std::set<std::string>{"ui/doubleup_up.svg", "ui/doubleup_light.svg"}));
    EXPECT_EQ(leaderboard.buttonDown, (platform::Sprite{"ui/doubleup_down.svg", ownUp.size}));
    click(ButtonFunction::Spin);
    EXPECT_FALSE(user.winDoubleBet);
    EXPECT_EQ(leaderboard.buttonUp, ownUp) << "the next spin gives the button its own look back";
    // Another second of the spin must not bring the blinking back: the sprite on the screen has to
    // stay the button's own, not only the stored buttonUp.
    engine->stepSeconds(1);
    EXPECT_EQ(shownSprite(leaderboard.sprite), ownUp);
}

TEST_F(Machine, EachReelStopsWithOneClickAtTheStopSlotsVolume) {
    RecordingAudio audio(*engine);
    ASSERT_TRUE(spinOnce(*engine));
    std::string error;
    const auto data = dudur::loadSceneData(engine->assets(), "", error);
    ASSERT_TRUE(data) << error;
    // Ties the 0.8 expected below to the scene's own data. The value also tells the cases apart: a
    // volume applied twice would come out as 0.8 × 0.8 = 0.64.
    ASSERT_FLOAT_EQ(data->sounds[1].volume, 0.8f) << "the stop slot";
    EXPECT_EQ(audio.timesPlayed("reel_stop"), 3);
    for (const auto& sound : audio.played) {
        if (sound.clip != "reel_stop") continue;
        EXPECT_FLOAT_EQ(sound.volume, 0.8f) << "not the slot's volume squared";
    }
}

TEST_F(Machine, OnlyTheOffersAndTheQuitQuestionCloseInputAndSpaceAgreesWithAClick) {
    struct Case {
        PanelId panel;
        bool inputOpen;
    };
    const Case cases[] = {{PanelId::MenuPanel, true},         {PanelId::InfoPanel, true},
                          {PanelId::RateUsPanel, true},       {PanelId::NoInternetPanel, true},
                          {PanelId::TriplePayoutPanel, true}, {PanelId::BonusSpinPanel, false},
                          {PanelId::QuitPanel, false},        {PanelId::DoubleWinPanel, false},
                          {PanelId::boostPanel, false},       {PanelId::isOutofMoney, false}};
    // Shows one panel at a time and tries both ways in, a click on a machine button and the Space
    // key. Both must get through or both must be refused, as the table says.
    for (const Case& c : cases) {
        SCOPED_TRACE(slot.panels.node(c.panel)->name);
        slot.panels.show(c.panel, true);
        // IncreaseLines wraps at the top instead of stopping there, so a click that gets through
        // changes the count from any value, and an equal count means that it was refused.
        const int lines = slot.activeLines();
        click(ButtonFunction::IncreaseLines);
        EXPECT_EQ(slot.activeLines() != lines, c.inputOpen) << "a click beside the panel";
        engine->pressKey(platform::Key::Space);
        engine->step();
        EXPECT_EQ(slot.isSpinning(), c.inputOpen) << "Space";
        // Where Space started a spin it has to end before the next panel's turn, since the line
        // controls are ignored while the reels turn.
        runUntilStopped();
        slot.panels.show(c.panel, false);
    }
}

TEST_F(Machine, InformationLiesOverTheMenuAndAnInputClosingPanelOverEveryButton) {
    click(ButtonFunction::Settings);
    engine->click(onScreen(*engine, "MenuPanel INFO"));
    engine->step();
    ASSERT_TRUE(slot.panels.shown(PanelId::InfoPanel));
    ASSERT_TRUE(slot.panels.shown(PanelId::MenuPanel));

    // Drawn wholly above the menu, and its plate takes the presses aimed at the menu's buttons under it.
    int menuTop = INT_MIN, infoBottom = INT_MAX;
    // Walks up from each drawable to learn which of the two panels holds it, at whatever depth.
    // The highest order in the menu is then compared with the lowest in the information panel, so
    // no part of one can show through the other.
    engine->world().forEachNode([&](platform::Node& node) {
        const auto* drawn = node.get<platform::Drawable>();
        if (drawn == nullptr) return;
        for (const platform::Node* up = &node; up != nullptr; up = up->parent()) {
            if (up == slot.panels.node(PanelId::MenuPanel).get())
                menuTop = std::max(menuTop, drawn->drawOrder);
            if (up == slot.panels.node(PanelId::InfoPanel).get())
                infoBottom = std::min(infoBottom, drawn->drawOrder);
        }
    });
    EXPECT_LT(menuTop, infoBottom);
    engine->click(onScreen(*engine, "MenuPanel CLOSE"));
    engine->step();
    EXPECT_TRUE(slot.panels.shown(PanelId::MenuPanel)) << "the menu's button lies under the information";

    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_FALSE(slot.panels.shown(PanelId::InfoPanel));
    EXPECT_TRUE(slot.panels.shown(PanelId::MenuPanel));

    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_FALSE(slot.panels.shown(PanelId::MenuPanel));

    // A panel that closes input takes every press, also those on the menu button, which is a UI button too.
    slot.panels.show(PanelId::isOutofMoney, true);
    click(ButtonFunction::Settings);
    EXPECT_FALSE(slot.panels.shown(PanelId::MenuPanel));
}

TEST_F(Machine, EveryPanelButtonSitsInsideItsPanelsFrame) {
    for (const char* name :
         {"MenuPanel", "InfoPanel", "RateUsPanel", "NoInternetPanel", "TriplePayoutPanel", "BonusSpinPanel",
          "QuitPanel", "DoubleWinPanel", "BoostPanel", "OutOfMoneyPanel", "PaytablePanel"}) {
        const platform::Node* panel = engine->world().find(name);
        ASSERT_NE(panel, nullptr) << name;
        const platform::Node* plate = panel->findChild(panel->name + " Plate");
        ASSERT_NE(plate, nullptr) << panel->name;
        const platform::Bounds frame = plate->get<platform::SpriteView>()->bounds();
        // Looks only at direct children that are buttons and have a sprite of their own; the plate
        // is the frame they are measured against.
        for (const platform::Node* child : panel->children()) {
            if (child == plate || child->get<platform::UiButton>() == nullptr ||
                child->get<platform::SpriteView>() == nullptr)
                continue;
            const platform::Bounds button = child->get<platform::SpriteView>()->bounds();
            // lowest is how far the button's lower left corner lies inside the frame's, and
            // highest the same for the upper right corner. A negative part means that it sticks
            // out on that side: a frame ending at x = 4 and a button ending at 4.2 give highest.x
            // = −0.2.
            const glm::vec2 lowest =
                glm::vec2(button.center - button.extents) - glm::vec2(frame.center - frame.extents);
            const glm::vec2 highest =
                glm::vec2(frame.center + frame.extents) - glm::vec2(button.center + button.extents);
            EXPECT_TRUE(lowest.x >= 0 && lowest.y >= 0 && highest.x >= 0 && highest.y >= 0)
                << child->name << " sticks out";
        }
    }
}

// A panel's plate holds what it says: no wide empty band between its words or pictures and its buttons.
TEST_F(Machine, EveryPanelIsSizedToWhatItHolds) {
    // Pixels per world unit on a screen 800 pixels high, where halfHeight units fill 400 pixels.
    // With a halfHeight of 5 this would be 80, and the 60 pixels allowed below would be 0.75
    // units.
    const float ppu = 400.0f / engine->world().find("SlotCamera")->get<platform::Camera>()->halfHeight;
    for (const char* name :
         {"MenuPanel", "RateUsPanel", "NoInternetPanel", "TriplePayoutPanel", "BonusSpinPanel", "QuitPanel",
          "DoubleWinPanel", "BoostPanel", "OutOfMoneyPanel", "AutospinPanel"}) {
        SCOPED_TRACE(name);
        const platform::Node* panel = engine->world().find(name);
        const platform::Node* plate = panel->findChild(panel->name + " Plate");
        const platform::Bounds frame = plate->get<platform::SpriteView>()->bounds();
        // contentBottom starts at the plate's top edge and only moves down, buttonsTop starts at
        // its bottom edge and only moves up. A panel without a row of buttons is therefore
        // measured down to the plate's lower edge.
        float contentBottom = frame.center.y + frame.extents.y, buttonsTop = frame.center.y - frame.extents.y;
        engine->world().forEachNode([&](platform::Node& node) {
            bool inPanel = false;
            for (const platform::Node* up = &node; up != nullptr && !inPanel; up = up->parent())
                inPanel = up == panel;
            if (!inPanel || &node == plate) return;
            // The row of the kit's buttons is the lowest thing on the plate.
            const bool rowButton = node.parent() == panel && node.get<platform::UiButton>() != nullptr;
            if (const auto* sprite = node.get<platform::SpriteView>()) {
                const platform::Bounds b = sprite->bounds();
                if (rowButton)
                    buttonsTop = std::max(buttonsTop, b.center.y + b.extents.y);
                else
                    contentBottom = std::min(contentBottom, b.center.y - b.extents.y);
            } else if (const auto* text = node.get<platform::TextView>();
                       text != nullptr && node.parent() != nullptr &&
                       node.parent()->get<platform::UiButton>() == nullptr) {
                // The lower edge of a text is taken as half its character size below its position.
                // Labels that sit on a button are left out by the condition above: they would pull
                // contentBottom below the top of the buttons and hide an empty band.
                contentBottom = std::min(contentBottom, node.position().y - text->characterSize / 2);
            }
        });
        const float emptyPixels = (contentBottom - buttonsTop) * ppu;
        EXPECT_LT(emptyPixels, 60) << "pixels of empty plate above the buttons";
    }
}

TEST_F(Machine, TheBackKeyClosesOnePanelAtATimeInItsOrderThenAsksToLeave) {
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_TRUE(slot.panels.shown(PanelId::QuitPanel)) << "with no panel open";
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_FALSE(slot.panels.shown(PanelId::QuitPanel));

    // Set to true so that closing the rate prompt has something to change; it must turn false at
    // the second press and at no other.
    user.review = true;
    // Rules 1 to 8, highest first, with the no-internet notice before the bonus-spin offer; every panel is
    // open at once so that only the first matching rule may act.
    const PanelId order[] = {PanelId::DoubleWinPanel, PanelId::RateUsPanel,     PanelId::boostPanel,
                             PanelId::InfoPanel,      PanelId::MenuPanel,       PanelId::TriplePayoutPanel,
                             PanelId::isOutofMoney,   PanelId::NoInternetPanel, PanelId::BonusSpinPanel};
    for (const PanelId panel : order) slot.panels.show(panel, true);
    // After a number of presses, that many panels from the front of order must be closed and all
    // the others still open: after 3 presses entries 0 to 2 are hidden and entry 3, the
    // information panel, still shows. A press that closed two panels, or the wrong one, fails at
    // once.
    for (std::size_t pressed = 1; pressed <= std::size(order); ++pressed) {
        engine->pressKey(platform::Key::Escape);
        engine->step();
        for (std::size_t i = 0; i < std::size(order); ++i)
            EXPECT_EQ(slot.panels.shown(order[i]), i >= pressed)
                << slot.panels.node(order[i])->name << " after " << pressed << " presses";
        EXPECT_EQ(user.review, pressed < 2) << "closing the rate prompt answers it";
        EXPECT_FALSE(slot.panels.shown(PanelId::QuitPanel));
    }
    EXPECT_EQ(slot.bonusPicksPending(), 3) << "back on the bonus-spin offer accepts it";
    EXPECT_EQ(user.counterBonus, 0);
    EXPECT_EQ(user.bonusGame, 5) << "and starts the next bonus of the rotation";
    ASSERT_TRUE(user.inBonusGame) << "whose banner now plays";

    // No panel is left open now, the state in which the first press of this test brought up the
    // quit question. The running bonus game is what must hold it back here.
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_FALSE(slot.panels.shown(PanelId::QuitPanel)) << "no leaving in the middle of a bonus game";
}

// The sound for a reel plays once for each playing line that meets the bonus symbol there, but
// only if the reels before it gave at least as many hits as their number: none for the first, 1
// for the second, 2 for the third.
TEST_F(Machine, TheBonusSymbolRingsOnAReelOnlyAfterAsManyLineHitsAsReelsToItsLeft) {
    RecordingAudio audio(*engine);
    const int bonus = slot.bonusSymbol();
    constexpr int kNone = -1;
    struct Case {
        const char* what;
        int lines;
        std::array<int, 3> bonusAt;  // face position of the bonus symbol on each reel
        float firstReelBlank;
        std::array<int, 3> rings;  // bonus-symbol sounds as each reel stops
    };
    // In the second case the first reel gives 0 hits, so the second reel lacks the 1 it needs and
    // the third the 2. A blank stop on the first reel has the same effect, although the symbol is
    // on its face. In the last case the 3 hits of the first reel are enough for the third, which
    // needs 2.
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
        setLines(slot, c.lines);
        slot.blankStops() = {c.firstReelBlank, 0, 0};
        std::vector<int>& faces = slot.faces();
        // Clears what the case before left on the faces, so only the positions named in bonusAt
        // hold the bonus symbol.
        std::fill(faces.begin(), faces.end(), 0);
        for (int position : c.bonusAt)
            if (position != kNone) faces[static_cast<std::size_t>(position)] = bonus;
        for (int reel = 0; reel < 3; ++reel) {
            // The recording adds up over all cases, so the sounds of one stop are the difference
            // between the count before it and after it.
            const int before = audio.timesPlayed("bonus_symbol");
            slot.StopReel(reel);
            EXPECT_EQ(audio.timesPlayed("bonus_symbol") - before, c.rings[static_cast<std::size_t>(reel)])
                << "reel " << reel;
        }
        // Stopping the last reel sets the count of hits back to zero, which is why the cases can
        // follow one another on one machine without a spin between them.
        EXPECT_EQ(slot.bonusSymbolsLanded(), 0) << "the count starts afresh with the next spin";
    }
}
