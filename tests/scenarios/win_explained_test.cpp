/*
 * Checks that what the slot machine tells the player about wins, prizes, bets and levels agrees
 * with what its own state and payout code hold. The tests press buttons and keys, step the engine
 * and read texts, colours and visibility back from the scene. Where play alone would seldom reach
 * a situation, they write the line wins, coins or experience directly. The ticker test searches
 * for a seed with a suitable first spin and replays it; the others share a fixture that starts a
 * new game on an empty data directory for each test.
 */
#include <gtest/gtest.h>

#include <map>

#include "dudur/machine/win_words.h"
#include "platform/core/format.h"
#include "scenarios/scenario.h"

using namespace scenario;
using dudur::kPrizeTable;

namespace {

// Counts lines whose last result is above zero. Both the search for a seed and the check that the
// ticker named every line rely on it.
int payingLines(dudur::VegasDudur& slot) {
    int n = 0;
    for (const auto& line : slot.paylines()) n += line.winningValue > 0 ? 1 : 0;
    return n;
}

// The first seed whose first spin on a fresh profile pays on two lines or more, without a bonus
// game or a big win taking the stage; 0 when none of the first two hundred does.
std::uint64_t multiLineWinSeed() {
    // A new directory for each seed keeps every spin a first spin. The caller replays the found
    // seed in another empty directory and depends on getting the same result.
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        TempDir dir;
        auto engine = startGame(dir.path(), seed);
        auto& slot = machine(*engine);
        // The spin has to come first in the condition: the tests after it read the state it leaves
        // behind, and they are skipped if it fails.
        if (spinOnce(*engine) && payingLines(slot) >= 2 && slot.bonusPicksPending() == 0 &&
            !slot.winEffectsOn())
            return seed;
    }
    // Usable as "none found" because the search starts at seed 1.
    return 0;
}

// Takes the sprite's colour if the node has one and the text's otherwise. The node must carry one
// of the two.
platform::Color colourOf(const platform::NodeRef& node) {
    if (const auto* sprite = node->get<platform::SpriteView>()) return sprite->color;
    return node->get<platform::TextView>()->color;
}

// Members are initialised in the order they are declared: the engine needs the directory, and both
// references need the engine. Destruction runs the other way, so the engine ends before its
// directory goes.
struct WinExplained : ::testing::Test {
    TempDir dir;
    std::unique_ptr<platform::Engine> engine = startGame(dir.path());
    dudur::VegasDudur& slot = machine(*engine);
    profile::UserData& user = player(*engine);
};

}  // namespace

// Follows the ticker for eight seconds after a win on two or more lines, comparing every change
// with the payline it names, then spins again to see it all cleared.
TEST(WinTicker, AWinOnTwoLinesNamesBothLinesWithTheirAmountsInTurnUntilTheNextSpin) {
    const std::uint64_t seed = multiLineWinSeed();
    ASSERT_NE(seed, 0u) << "no first spin of the first 200 seeds paid on two lines";
    TempDir dir;
    auto engine = startGame(dir.path(), seed);
    auto& slot = machine(*engine);
    ASSERT_TRUE(spinOnce(*engine));
    ASSERT_TRUE(isShown(*engine, "WinTicker"));

    std::map<int, std::string> amounts;  // line number → the amount the ticker showed for it
    // The lines in the order they were shown, repeats included, while the map above holds each
    // line once.
    std::vector<int> order;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        const int shown = slot.winTicker.line();
        // Checked before the value is cast to an unsigned index, where a negative number would
        // become a huge one.
        ASSERT_GE(shown, 0);
        const auto& line = slot.paylines()[static_cast<std::size_t>(shown)];
        ASSERT_GT(line.winningValue, 0) << "the ticker names only paying lines";
        // The checks below run only when the ticker moves to another line, not on each of the 480
        // frames.
        if (order.empty() || order.back() != shown) {
            order.push_back(shown);
            SCOPED_TRACE("line " + std::to_string(shown + 1));
            // The index counts from 0 and the display from 1, so index 4 is shown as "5".
            EXPECT_EQ(textOf(*engine, "WinTicker Line"), std::to_string(shown + 1));
            amounts[shown] = textOf(*engine, "WinTicker Amount");
            EXPECT_EQ(amounts[shown], platform::generalNumber(line.winningValue));
            EXPECT_FALSE(textOf(*engine, "WinTicker Words").empty());
            EXPECT_EQ(colourOf(engine->world().find("WinTicker Frame")), line.thisColor)
                << "the ticker takes the line's colour";
            EXPECT_EQ(colourOf(line.lineBox), line.thisColor) << "its number box is lit";
            EXPECT_TRUE(isShown(*engine, "LineBoxGlow"));
            EXPECT_EQ(engine->world().find("LineBoxGlow")->position(), line.lineBox->position());
            for (const auto& other : slot.paylines())
                if (&other != &line) {
                    EXPECT_NE(colourOf(other.lineBox), other.thisColor) << "the other boxes dim";
                }
        }
        engine->step();
    }
    EXPECT_EQ(static_cast<int>(amounts.size()), payingLines(slot)) << "every paying line was named";
    // With two paying lines at least four entries are needed, for instance 1, 2, 1, 2, which shows
    // that the ticker starts over.
    EXPECT_GE(order.size(), 2 * amounts.size()) << "round and round, not once";
    for (std::size_t i = 1; i < order.size(); ++i) EXPECT_NE(order[i], order[i - 1]);

    engine->click(buttonOnScreen(*engine, ButtonFunction::Spin));
    // Half a second is enough for the spin to begin and leaves the reels still turning, which the
    // next check requires.
    engine->stepSeconds(0.5);
    ASSERT_TRUE(slot.isSpinning());
    EXPECT_FALSE(isShown(*engine, "WinTicker")) << "the next spin clears the ticker";
    EXPECT_FALSE(isShown(*engine, "LineBoxGlow"));
    // Boxes that were dimmed for another line must have their own colour back.
    for (const auto& line : slot.paylines()) EXPECT_EQ(colourOf(line.lineBox), line.thisColor);
}

TEST_F(WinExplained, TheBigWinBannerHidesNoSymbolClimbsItsTiersAndPlaysTheFanfare) {
    RecordingAudio audio(*engine);
    // Above the top row's symbols, the highest the reels show.
    const platform::Bounds banner = engine->world().find("BigWin")->get<platform::SpriteView>()->bounds();
    for (const auto& reel : slot.reels()) {
        const platform::Bounds top = reel.slotOrder.back().sprite->get<platform::SpriteView>()->bounds();
        // Compares the banner's lower edge with the upper edge of each reel's top symbol. The
        // small allowance absorbs rounding in the float sums.
        EXPECT_GE(banner.center.y - banner.extents.y, top.center.y + top.extents.y - 1e-3f);
    }

    // 45 + 60 + 495 at bet 1: BIG, then MEGA past 100, then EPIC past 500 as the count climbs.
    slot.paylines()[0].winningValue = 45;
    slot.paylines()[1].winningValue = 60;
    slot.paylines()[2].winningValue = 495;
    // No spin is made: the wins are written into the lines by hand, and stopping the third reel
    // sets off the banner for their total of 600.
    slot.StopReel(2);
    ASSERT_TRUE(isShown(*engine, "BigWin"));
    EXPECT_EQ(audio.timesPlayed("big_win"), 1);
    std::vector<std::string> tiers;
    while (isShown(*engine, "BigWin")) {
        const std::string words = textOf(*engine, "BigWin Words");
        // Records the words only when they change, so a long count leaves one entry for each tier
        // in the order reached.
        if (tiers.empty() || tiers.back() != words) tiers.push_back(words);
        engine->step();
    }
    EXPECT_EQ(tiers, (std::vector<std::string>{"BIG WIN", "MEGA WIN", "EPIC WIN"}));
}

// The screen's rows, read back from what it draws, paid through the payout code: pictures to
// symbols by their art, an "any other" position by every filler that pays nothing alone.
TEST_F(WinExplained, ThePaytablesRowsAreWhatThePayoutCodePaysAtTheBet) {
    // Leads from a picture back to its symbol's index. emplace keeps the first index if two
    // symbols share the same art.
    std::map<std::string, int> symbolOfArt;
    for (std::size_t s = 0; s < slot.symbols().size(); ++s)
        symbolOfArt.emplace(slot.symbols()[s].sprite.art, static_cast<int>(s));
    const float blankPlate = 8, blankStop = 1.5f, bonusChest = static_cast<float>(slot.bonusSymbol());

    engine->click(buttonOnScreen(*engine, ButtonFunction::Settings));
    engine->step();
    engine->click(onScreen(*engine, "MenuPanel INFO"));
    engine->step();
    engine->click(onScreen(*engine, "InfoPanel PAYTABLE"));
    engine->step();
    ASSERT_TRUE(isShown(*engine, "PaytablePanel"));

    // A fresh game stands at bet 1, so the first pass needs no clicks. The loop's end raises the
    // bet for the second.
    for (const float bet : {1.0f, 3.0f}) {
        SCOPED_TRACE("bet " + platform::generalNumber(bet));
        EXPECT_EQ(textOf(*engine, "PaytablePanel Bet"),
                  "Line prizes in coins at a bet of " + platform::generalNumber(bet) + " per line");
        for (std::size_t r = 0; r < kPrizeTable.size(); ++r) {
            const std::string row = "PaytablePanel Row " + std::to_string(r);
            const float prize = std::stof(textOf(*engine, row + " Prize"));
            // A row with an "any other" position must pay the same whichever filler stands there.
            // A row without one simply gives the same result three times.
            for (const float filler : {blankPlate, blankStop, bonusChest}) {
                dudur::LineValues values{};
                std::array<float, 3> blanks{};
                for (std::size_t j = 0; j < 3; ++j) {
                    const std::string art =
                        shownSprite(engine->world().find(row + " Symbol " + std::to_string(j))).art;
                    const auto known = symbolOfArt.find(art);
                    // Art that belongs to no symbol marks an "any other" position and takes the
                    // filler; known art gives its symbol's index.
                    values[j] = known != symbolOfArt.end() ? static_cast<float>(known->second) : filler;
                    // A blank stop also needs its entry in the second array. The exact comparison
                    // works because the value is a copy of the same constant, and 1.5 has an exact
                    // float form.
                    blanks[j] = values[j] == blankStop ? 0.5f : 0.0f;
                }
                dudur::PayContext context;
                context.betPerLine = bet;
                const dudur::LineResult paid = dudur::evaluateLine(
                    values, {dudur::Row::Top, dudur::Row::Top, dudur::Row::Top}, blanks, context);
                // The row number is compared as well as the amount, since two rows could pay the
                // same and hide a wrong match.
                EXPECT_EQ(paid.prizeRow, static_cast<int>(r)) << row << " with filler " << filler;
                EXPECT_FLOAT_EQ(paid.winningValue, prize) << row << " with filler " << filler;
            }
        }
        // Bet 3 is two steps up; the screen closes input, so close it, step the bet and come back with P.
        engine->pressKey(platform::Key::Escape);
        engine->step();
        ASSERT_FALSE(isShown(*engine, "PaytablePanel"));
        // These clicks follow the pass at bet 3 too, yet the rule text read at the end must still
        // speak of bet 3.
        for (int click = 0; click < 2; ++click) {
            engine->click(buttonOnScreen(*engine, ButtonFunction::IncreaseBet));
            engine->step();
        }
        engine->pressKey(platform::Key::P);
        engine->step();
        ASSERT_TRUE(isShown(*engine, "PaytablePanel"));
    }
    EXPECT_EQ(textOf(*engine, "PaytablePanel Rule 5"),
              "At bet 3, 3 × Wild with the ×50 pays 12500, not 12000.");
}

TEST_F(WinExplained, ThePaytableScreenCoversTheMachineUntilBackOrCloseTakesItAway) {
    engine->pressKey(platform::Key::P);
    engine->step();
    ASSERT_TRUE(isShown(*engine, "PaytablePanel"));
    // The reels stand still here, so it is the open screen that closes the input. The key and the
    // button are then tried separately because they reach the machine by different ways.
    EXPECT_FALSE(slot.inputOpen());
    engine->pressKey(platform::Key::Space);
    engine->step();
    EXPECT_FALSE(slot.isSpinning()) << "nothing spins unseen under it";
    engine->click(buttonOnScreen(*engine, ButtonFunction::Spin));
    engine->step();
    EXPECT_FALSE(slot.isSpinning()) << "its plate takes the presses";
    engine->click(onScreen(*engine, "PaytablePanel CLOSE"));
    engine->step();
    EXPECT_FALSE(isShown(*engine, "PaytablePanel"));
    // Closing the paytable must not bring up the quit dialog in its place.
    EXPECT_FALSE(slot.panels.shown(dudur::PanelId::QuitPanel));
    EXPECT_TRUE(slot.inputOpen());
}

TEST_F(WinExplained, MaxBetShowsWhatItSetAndARefusedSpinFlashesTheTotalBetWithASound) {
    RecordingAudio audio(*engine);
    user.coins = 20;  // above the out-of-money line, below 9 lines at 3
    user.fluxCoins = 20;
    // Takes the lines from 9 to 8, so that MaxBet has something visible to put back.
    engine->click(buttonOnScreen(*engine, ButtonFunction::DecreaseLines));
    engine->step();
    ASSERT_EQ(textOf(*engine, "Display 0 Value"), "8");
    // Sets 9 lines at bet 3, a total of 27. With only 20 coins the spin is refused, but the new
    // bet stays on the displays.
    engine->click(buttonOnScreen(*engine, ButtonFunction::MaxBet));
    engine->step();
    EXPECT_FALSE(slot.isSpinning());
    EXPECT_EQ(user.coins, 20) << "nothing is taken";
    EXPECT_EQ(textOf(*engine, "Display 0 Value"), "9");
    EXPECT_EQ(textOf(*engine, "Display 1 Value"), "3");
    EXPECT_EQ(textOf(*engine, "Display 2 Value"), "27");
    EXPECT_FALSE(slot.panels.shown(dudur::PanelId::isOutofMoney)) << "no dialog";
    EXPECT_EQ(audio.timesPlayed("refusal"), 1);

    const platform::NodeRef plate = engine->world().find("Display 2");
    const platform::NodeRef value = engine->world().find("Display 2 Value");
    const platform::Color plateColour = platform::Color::white(), valueColour = platform::Color::white();
    int redFrames = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // White has a green part of 1 and red one near 0, so falling below one half marks a red
        // frame. Plate and number must both be red in the same frame to count.
        if (colourOf(plate).g < 0.5f && colourOf(value).g < 0.5f) ++redFrames;
        engine->step();
    }
    EXPECT_GT(redFrames, 10) << "the plate and its number flash red";
    // Read after 60 frames, about a second, by which time the flash must be over.
    EXPECT_EQ(colourOf(plate), plateColour) << "and come back";
    EXPECT_EQ(colourOf(value), valueColour);
    EXPECT_NE(colourOf(engine->world().find("Display 2 Caption")), platform::Color::white())
        << "the caption keeps its gold";

    // Spin with too few coins refuses the same way, and an affordable one does not flash.
    engine->click(buttonOnScreen(*engine, ButtonFunction::Spin));
    engine->step();
    EXPECT_EQ(audio.timesPlayed("refusal"), 2);
    user.coins = 500;
    ASSERT_TRUE(spinOnce(*engine));
    // Still two: the spin that could be paid for added no refusal.
    EXPECT_EQ(audio.timesPlayed("refusal"), 2);
}

TEST_F(WinExplained, ALevelUpShowsABannerWithTheNewLevelAndItsTripleXChargeAndASoundAndPaysNoCoins) {
    RecordingAudio audio(*engine);
    const float stake = static_cast<float>(slot.activeLines()) * slot.betPerLine();
    // Leaves the player one stake short of 1000. With 9 lines at bet 1 that is 991, and the 9
    // staked by the next spin complete the level.
    user.experience = 1000 - stake;
    engine->click(buttonOnScreen(*engine, ButtonFunction::Spin));
    // Early enough that the reels still turn: the level comes from the stake and does not wait for
    // the result.
    engine->stepSeconds(0.45);
    ASSERT_EQ(user.level, 2);
    EXPECT_TRUE(isShown(*engine, "LevelUp"));
    EXPECT_EQ(textOf(*engine, "LevelUp Level"), "LEVEL 2 · +1 ×3 CHARGE");
    EXPECT_EQ(user.TripleXBr, 1);
    EXPECT_EQ(audio.timesPlayed("level_up"), 1);
    // Lets the spin finish, for at most ten seconds, because the line wins summed below are
    // settled only then.
    for (int i = 0; i < 600 && slot.isSpinning(); ++i) engine->step();
    float won = 0;
    for (const auto& line : slot.paylines()) won += line.winningValue;
    // The game starts with 500 coins. With a stake of 9 and wins of 20 the balance must be 511,
    // and any coins given for the level would show as a difference.
    EXPECT_FLOAT_EQ(user.coins, 500 - stake + won) << "a level brings no coins";
    engine->stepSeconds(2.5);
    EXPECT_FALSE(isShown(*engine, "LevelUp"));

    // A spin that levels nothing shows nothing.
    if (slot.panels.shown(dudur::PanelId::BonusSpinPanel)) slot.BonusSpinWin();
    // The bonus offer, if the last spin brought one, is dealt with first so that this spin can
    // start.
    ASSERT_TRUE(spinOnce(*engine));
    EXPECT_EQ(audio.timesPlayed("level_up"), 1);
    // The charge came with the level and not with the spin, so a second spin leaves it at one.
    EXPECT_EQ(user.TripleXBr, 1);
}
