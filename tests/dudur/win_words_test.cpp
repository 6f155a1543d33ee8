/*
 * Checks the wording of wins against rows that the payout code itself chose. The first test pays a
 * line with evaluateLine and hands the resulting row to describeLineWin. The second goes the other
 * way: it builds a line from each row's example and expects evaluateLine to return that same row,
 * then checks a few row labels.
 */
#include "dudur/machine/win_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dudur {
namespace {

// The index is the symbol id, so the line {1, 6, 7} reads Bar, Wild, Wild x50.
const std::vector<std::string> kNames = {"Cherry",    "Bar",  "Double Bar", "Triple Bar", "Blue Seven",
                                         "Red Seven", "Wild", "Wild x50",   "Prazna",     "Chest"};

// Lines as the payout code pays them, in the words the ticker shows for them.
TEST(WinWords, ALineIsNamedByItsRowWithTheWildsThatStoodIn) {
    struct Case {
        LineValues line;
        bool doubled;
        const char* words;
    };
    const Case cases[] = {
        {{5, 5, 5}, false, "3 × Red Seven"},
        {{5, 6, 5}, false, "3 × Red Seven: Wild stands in"},
        {{4, 5, 6}, false, "Any 3 Sevens: Wild stands in"},
        {{1, 6, 7}, false, "3 × Bar: Wild and Wild x50 stand in · ×50"},
        {{6, 6, 6}, false, "3 × Wild"},
        {{6, 6, 7}, false, "3 × Wild: Wild x50 stands in · ×50"},
        {{0, 8, 9}, false, "Lone Cherry"},
        {{0, 1.5f, 8.5f}, false, "Lone Cherry"},
        {{6, 1, 4}, false, "Wild stands in as a lone Cherry"},
        {{8, 9, 7}, false, "Wild x50 stands in as a lone Cherry · ×50"},
        {{0, 0, 9}, true, "2 × Cherry · ×2"},
        {{6, 6, 8}, false, "2 × Cherry: 2 × Wild stand in"},
        {{2, 3, 1}, false, "Any 3 Bars"},
    };
    for (const Case& c : cases) {
        PayContext context;
        context.doubleWinPayout = c.doubled;
        std::array<float, kNumReels> blank{};
        // A fractional value marks a reel stopped on a blank: 1.5 gives a blank of 0.5, while 5
        // gives 0.
        for (std::size_t j = 0; j < kNumReels; ++j)
            blank[j] = c.line[j] == static_cast<int>(c.line[j]) ? 0.0f : 0.5f;
        const LineResult paid = evaluateLine(c.line, {Row::Middle, Row::Middle, Row::Middle}, blank, context);
        // Stops here on a losing line, because the wording below needs the row that was paid.
        ASSERT_TRUE(paid.winner) << c.words;
        EXPECT_EQ(describeLineWin(c.line, paid.prizeRow, context, kNames), c.words);
    }
}

// Each row's picture is a line that row pays, whatever stands on its open positions.
TEST(WinWords, EveryRowsPictureIsPaidByThatRow) {
    for (std::size_t r = 0; r < kPrizeTable.size(); ++r) {
        const auto example = rowExample(kPrizeTable[r]);
        LineValues line{};
        // Open positions get symbol 8, which adds nothing to a win: {0, 8, 9} above pays only as a
        // lone Cherry.
        for (std::size_t j = 0; j < kNumReels; ++j)
            line[j] = example[j] == kAnyOther ? 8.0f : static_cast<float>(example[j]);
        const LineResult paid = evaluateLine(line, {Row::Top, Row::Top, Row::Top}, {0, 0, 0}, PayContext{});
        // Comparing the row as well as the prize catches a picture that a different row would
        // claim.
        EXPECT_EQ(paid.prizeRow, static_cast<int>(r)) << rowLabel(kPrizeTable[r], kNames);
        EXPECT_EQ(paid.basePrize, kPrizeTable[r].prize);
    }
    EXPECT_EQ(rowLabel(kPrizeTable[0], kNames), "3 × Wild");
    EXPECT_EQ(rowLabel(kPrizeTable[3], kNames), "Any 3 Sevens");
    EXPECT_EQ(rowLabel(kPrizeTable[10], kNames), "1 × Cherry");
    EXPECT_EQ(rowLabel(kPrizeTable[1], std::vector<std::string>{}), "3 × Symbol 5")
        << "a short table still names it";
}

}  // namespace
}  // namespace dudur
