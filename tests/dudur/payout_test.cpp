/*
 * Checks the prize rules on hand-made reel faces, without spinning anything. One line goes through
 * evaluate into evaluateLine and is compared with a case table; whole screens are built with lines
 * and faces and go through calculatePayout, which fills one result per payline and returns the
 * total, the bonus state and the long-spin flag. A reel on a blank stop is marked by 0.5 in the
 * blank array. The last test compares the big-win threshold with the rule it stands for.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dudur/machine/machine.h"
#include "platform/core/log.h"

namespace dudur {
namespace {

constexpr int N = kNoHighlight;
// The sign alone tells the two kinds apart, as long as symbol numbers stay below 100: B + 7 is
// -93, and taking B away again gives 7.
constexpr int B = -100;  // marks a reel on a blank stop in the case table: B + symbol

struct LineCase {
    std::string name;
    std::array<int, 3> faces;  // symbol per reel; B + s for symbol s on a blank stop
    float bet;
    bool doubled, tripled;
    float prize;
    // An entry is a row number within its reel, not a position from 0 to 8, so a win on reel 2
    // reads 2 here. N marks a reel that takes no part in the win.
    std::array<int, 3> highlight;  // rows are Top, Middle, Bottom on reels 0, 1, 2
    // The table's prize before the x50 wild, bet and boosts: blue sevens with the x50 wild at bet
    // 2 have base 50 and pay 50 * 50 * 2 = 5000.
    float basePrize;
};

// Turns a table row into the arguments of evaluateLine. The three reels use three different rows,
// so a highlight that took its row from the wrong reel would not match.
LineResult evaluate(const LineCase& c) {
    LineValues v{};
    std::array<float, kNumReels> blank{};
    for (size_t j = 0; j < 3; ++j) {
        const bool onBlank = c.faces[j] < 0;
        blank[j] = onBlank ? 0.5f : 0.0f;
        // A blank stop lies half a symbol further on, so its value carries the same 0.5 as its
        // blank entry: B + 3 becomes 3.5, while a plain 3 stays 3.0.
        v[j] = static_cast<float>(onBlank ? c.faces[j] - B : c.faces[j]) + blank[j];
    }
    PayContext context;
    context.betPerLine = c.bet;
    context.doubleWinPayout = c.doubled;
    context.tripleWinPayout = c.tripled;
    return evaluateLine(v, {Row::Top, Row::Middle, Row::Bottom}, blank, context);
}

TEST(Payout, LinesPayByThePrizeTable) {
    // The cases fix the order of the steps. Two wilds and the x50 wild at bet 3 make 80 * 50 * 3 =
    // 12000, which is raised to 12500 and only then doubled to 25000; doubling first would give
    // 24000 and miss the raise. They also show that wilds left without a better match count as
    // cherries.
    const std::vector<LineCase> cases = {
        // every row of the table, in its order
        {"three wilds", {6, 6, 6}, 1, false, false, 80, {0, 1, 2}, 80},
        {"three red sevens", {5, 5, 5}, 1, false, false, 60, {0, 1, 2}, 60},
        {"three blue sevens", {4, 4, 4}, 1, false, false, 50, {0, 1, 2}, 50},
        {"mixed sevens", {4, 5, 4}, 1, false, false, 40, {0, 1, 2}, 40},
        {"mixed sevens with a wild", {4, 5, 6}, 1, false, false, 40, {0, 1, 2}, 40},
        {"three triple bars", {3, 3, 3}, 1, false, false, 30, {0, 1, 2}, 30},
        {"triple bars completed by a wild", {3, 3, 6}, 1, false, false, 30, {0, 1, 2}, 30},
        {"three double bars", {2, 2, 2}, 1, false, false, 20, {0, 1, 2}, 20},
        {"three single bars", {1, 1, 1}, 1, false, false, 10, {0, 1, 2}, 10},
        {"single bars completed by a wild", {1, 6, 1}, 1, false, false, 10, {0, 1, 2}, 10},
        {"mixed bars", {1, 2, 3}, 1, false, false, 5, {0, 1, 2}, 5},
        {"mixed bars with a wild", {2, 3, 6}, 1, false, false, 5, {0, 1, 2}, 5},
        {"three cherries", {0, 0, 0}, 1, false, false, 10, {0, 1, 2}, 10},
        {"cherries completed by wilds", {0, 6, 6}, 1, false, false, 10, {0, 1, 2}, 10},
        {"two cherries and a blank stop", {0, 0, B + 0}, 1, false, false, 5, {0, 1, N}, 5},
        {"one cherry and two blank stops", {0, B + 3, B + 5}, 1, false, false, 2, {0, N, N}, 2},
        {"one cherry among non-payers", {8, 0, 9}, 1, false, false, 2, {N, 1, N}, 2},
        // wild substitution
        {"wild, bar, seven pays one cherry", {6, 1, 4}, 1, false, false, 2, {0, N, N}, 2},
        {"two wilds beside symbol 8", {6, 6, 8}, 1, false, false, 5, {0, 1, N}, 5},
        {"two wilds beside a blank stop", {6, B + 1, 6}, 1, false, false, 5, {0, N, 2}, 5},
        // the x50 wild
        {"blue sevens with the x50 wild", {4, 4, 7}, 1, false, false, 2500, {0, 1, 2}, 50},
        {"blue sevens with the x50 wild at bet 2", {4, 4, 7}, 2, false, false, 5000, {0, 1, 2}, 50},
        {"wilds with the x50 wild at bet 1", {6, 6, 7}, 1, false, false, 4000, {0, 1, 2}, 80},
        {"12000 becomes 12500", {6, 6, 7}, 3, false, false, 12500, {0, 1, 2}, 80},
        {"12500 is then doubled", {6, 6, 7}, 3, true, false, 25000, {0, 1, 2}, 80},
        {"cherries with the x50 wild", {0, 0, 7}, 1, false, false, 500, {0, 1, 2}, 10},
        {"a lone x50 wild pays one cherry x50", {8, 9, 7}, 1, false, false, 100, {N, N, 2}, 2},
        {"x50 wild on a blank stop counts for nothing", {1, 1, B + 7}, 1, false, false, 0, {N, N, N}, 0},
        // boosts and bet
        {"bet multiplies", {1, 1, 1}, 3, false, false, 30, {0, 1, 2}, 10},
        {"double boost", {1, 1, 1}, 1, true, false, 20, {0, 1, 2}, 10},
        {"triple boost", {1, 1, 1}, 1, false, true, 30, {0, 1, 2}, 10},
        {"double then triple", {1, 1, 1}, 1, true, true, 60, {0, 1, 2}, 10},
        // nothing
        {"three blank stops", {B + 0, B + 6, B + 0}, 1, false, false, 0, {N, N, N}, 0},
        {"symbols 8 and above match nothing", {8, 8, 8}, 1, false, false, 0, {N, N, N}, 0},
        {"chests pay nothing", {9, 9, 9}, 1, false, false, 0, {N, N, N}, 0},
        {"bars and sevens do not mix", {1, 4, 2}, 1, false, false, 0, {N, N, N}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LineResult r = evaluate(c);
        // Exact comparison of floats is fine here, because the expected prizes are whole numbers
        // small enough for a float to hold exactly.
        EXPECT_EQ(r.winningValue, c.prize);
        EXPECT_EQ(r.winner, c.prize > 0);
        EXPECT_EQ(r.basePrize, c.basePrize);
        EXPECT_EQ(r.winningIconIDs, c.highlight);
    }
}

std::vector<PaylineSpec> lines(std::initializer_list<std::array<Row, 3>> rows) {
    std::vector<PaylineSpec> out;
    // Colour and label position are fillers; the checks in these tests depend on the rows alone.
    for (const auto& r : rows) out.push_back(PaylineSpec{r, {1, 1, 1, 1}, {0, 0, 0}});
    return out;
}

// Faces by reel: {top, middle, bottom} for reels 0, 1, 2.
std::array<int, kFacePositions> faces(std::array<std::array<int, 3>, 3> byReel) {
    std::array<int, kFacePositions> out{};
    // The same layout as PaylineSpec::faceIndices: the middle of reel 1 lands at 3 * 1 + 1 = 4.
    for (size_t r = 0; r < 3; ++r)
        for (size_t k = 0; k < 3; ++k) out[3 * r + k] = byReel[r][k];
    return out;
}

// Lines are gone through in order and a later one overwrites the state of an earlier one, so
// changing lineCount can clear a bonus that the same faces gave before.
TEST(Payout, BonusStateAndLongSpinComeFromTheLastActiveLine) {
    constexpr Row T = Row::Top, M = Row::Middle, Bo = Row::Bottom;
    const auto paylines = lines({{M, M, M}, {T, T, T}, {Bo, M, T}});
    struct Case {
        std::string name;
        std::array<std::array<int, 3>, 3> faces;
        std::array<float, 3> blank;
        int lineCount;
        int bonusState;
        bool longSpin;
    };
    // State 3 needs chests on all three reels of the last active line, while the long spin needs
    // them just on reels 0 and 1. That is why the blank stop on reel 2 ends the bonus but keeps
    // the long spin.
    const std::vector<Case> cases = {
        {"three chests on the only line", {{{1, 9, 1}, {1, 9, 1}, {1, 9, 1}}}, {0, 0, 0}, 1, 3, true},
        {"a later line without them clears it", {{{1, 9, 1}, {1, 9, 1}, {1, 9, 1}}}, {0, 0, 0}, 2, 0, false},
        {"the last line holds them", {{{9, 8, 8}, {9, 8, 8}, {9, 8, 8}}}, {0, 0, 0}, 2, 3, true},
        {"two chests on reels 0 and 1 spin long", {{{9, 8, 8}, {9, 8, 8}, {1, 8, 8}}}, {0, 0, 0}, 2, 0, true},
        {"chests on reels 1 and 2 do not", {{{1, 8, 8}, {9, 8, 8}, {9, 8, 8}}}, {0, 0, 0}, 2, 0, false},
        {"a blank stop hides the chest", {{{9, 8, 8}, {9, 8, 8}, {9, 8, 8}}}, {0, 0, 0.5f}, 2, 0, true},
        {"diagonal line reads bottom, middle, top",
         {{{8, 8, 9}, {8, 9, 8}, {9, 8, 8}}},
         {0, 0, 0},
         3,
         3,
         true},
    };
    PayContext context;
    context.bonusIconId = 9;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LineResult> results;
        const auto summary =
            calculatePayout(faces(c.faces), c.blank, paylines, c.lineCount, context, results);
        EXPECT_EQ(summary.tempBonusState, c.bonusState);
        EXPECT_EQ(summary.longSpin, c.longSpin);
    }
}

TEST(Payout, OnlyActiveLinesPayAndTheRestAreCleared) {
    constexpr Row T = Row::Top, M = Row::Middle, Bo = Row::Bottom;
    const auto paylines = lines({{M, M, M}, {T, T, T}, {Bo, Bo, Bo}});
    // Middle: three bars (10); Top: cherry, wild, symbol 8 (two cherries, 5); Bottom: three cherries (10).
    const auto f = faces({{{0, 1, 0}, {6, 1, 0}, {8, 1, 0}}});
    PayContext context;
    context.betPerLine = 2;
    // Seven stale entries go in and three must come out: the call fits the list to the paylines
    // rather than appending to it.
    std::vector<LineResult> results(7);
    const auto two = calculatePayout(f, {0, 0, 0}, paylines, 2, context, results);
    ASSERT_EQ(results.size(), 3u);
    // Three single bars pay 10, times the bet of 2.
    EXPECT_EQ(results[0].winningValue, 20);
    EXPECT_EQ(results[1].winningValue, 10);  // cherry + wild = two cherries
    EXPECT_EQ(results[1].winningIconIDs, (std::array<int, 3>{0, 0, N}));
    // The bottom line holds three cherries but lies beyond the two active lines, so it gets a
    // cleared result instead of a prize.
    EXPECT_FALSE(results[2].winner);
    EXPECT_EQ(results[2].winningValue, 0);
    EXPECT_EQ(two.total, 30);

    // A blank stop on reel 1 moves every row of that reel.
    const auto blank = calculatePayout(f, {0, 0.5f, 0}, paylines, 3, context, results);
    // With reel 1 blank the bars are broken and pay nothing, the top line keeps one cherry (2 * 2
    // = 4) and the bottom line two (5 * 2 = 10).
    EXPECT_EQ(results[0].winningValue, 0);
    EXPECT_EQ(results[1].winningValue, 4);
    EXPECT_EQ(results[2].winningValue, 10);
    EXPECT_EQ(blank.total, 14);

    platform::log::setEcho(false);
    platform::log::Capture log;
    // Twelve lines are cut to the three that exist, with a log entry: 20 + 10 + 20 = 50. The list
    // still holds the previous call's results, which must not leak into the total.
    const auto clamped = calculatePayout(f, {0, 0, 0}, paylines, 12, context, results);
    platform::log::setEcho(true);
    EXPECT_EQ(clamped.total, 50);
    EXPECT_TRUE(log.contains("lineCount 12"));
}

TEST(Payout, BonusSymbolIsTheFirstBonusEntryOrElseCherry) {
    MachineDefinition machine;
    machine.symbols.resize(11);
    EXPECT_EQ(machine.bonusIconId(), 0);
    machine.symbols[9].iconType = IconType::Bonus;
    machine.symbols[10].iconType = IconType::Bonus;
    // Two symbols are marked Bonus, and the lower index wins.
    EXPECT_EQ(machine.bonusIconId(), 9);

    // With cherry as the bonus symbol, three cherries on the last line set the state.
    const auto paylines = lines({{Row::Middle, Row::Middle, Row::Middle}});
    MachineDefinition plain;
    plain.symbols.resize(9);
    PayContext context;
    context.bonusIconId = plain.bonusIconId();
    std::vector<LineResult> results;
    const auto summary =
        calculatePayout(faces({{{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}}), {0, 0, 0}, paylines, 1, context, results);
    // Serving as the bonus symbol does not cost the cherries their prize: the line sets the state
    // and still pays 10.
    EXPECT_EQ(summary.tempBonusState, 3);
    EXPECT_EQ(summary.total, 10);
}

// bigWinFrom turns the rule into one number, so that a plain compare can replace a call to
// isBigWin. The two must agree exactly, also at a bet such as 0.7 that a float cannot hold
// exactly, which is why the neighbouring floats of the threshold are tried as well.
TEST(Payout, TheBigWinCompareAgreesWithTheRuleAtEveryBet) {
    for (const float bet : {1.0f, 2.0f, 3.0f, 0.7f}) {
        SCOPED_TRACE(bet);
        const float from = bigWinFrom(bet);
        for (int coins = 0; coins <= 200'000; ++coins) {
            const auto win = static_cast<float>(coins);
            // ASSERT ends the test at the first mismatch; EXPECT could print up to 200,001
            // failures per bet.
            ASSERT_EQ(win >= from, isBigWin(win, bet)) << "win " << coins;
        }
        // Either side of the threshold, to the float.
        for (const float win : {std::nextafter(from, 0.0f), from, std::nextafter(from, 1e9f)})
            EXPECT_EQ(win >= from, isBigWin(win, bet)) << "win " << win;
    }
    // With infinity as the threshold, the compare is false for any finite win.
    EXPECT_EQ(bigWinFrom(0), std::numeric_limits<float>::infinity()) << "no win is big without a bet";
}

}  // namespace
}  // namespace dudur
