// The leaderboard service's answer lines as the screen reads them.
#include "platform/net/leaderboard_lines.h"

#include <gtest/gtest.h>

#include <climits>

using platform::LeaderboardEntry;
using platform::parseBoard;
using platform::parseEntry;

// Feeds literal answer lines to the two parsers and checks the entries they build, parseEntry
// field by field against a table and parseBoard by count, order and position. A bad field falls
// back alone and leaves its neighbours as read, and no line in the table is marked as an error.
TEST(BoardLines, FieldsMissingOrUnreadableFallBackAndThePositionCountsFromOne) {
    struct Case {
        const char* line;
        LeaderboardEntry expected;
    };
    // A number must be readable as a whole, so 12.9 and 12abc give 0. The position is the sixth
    // field plus 1: 4 gives 5, -1 gives 0, and one too large to read counts as 0 and gives 1. A
    // missing field gives 0, and INT_MAX stays as it is because adding 1 would overflow.
    const Case cases[] = {
        {"ana|1200|30|gg|2026-12-24 08:00:00|0", {"ana", 1200, 30, "gg", "2026-12-24 08:00:00", 1, false}},
        {"bo|77", {"bo", 77, 0, "", "", 0, false}},
        {"solo", {"solo", 0, 0, "", "", 0, false}},
        {"", {"", 0, 0, "", "", 0, false}},
        {"cy|12.9|x|||4", {"cy", 0, 0, "", "", 5, false}},
        {"di|12abc|-3|t|d|-1", {"di", 0, -3, "t", "d", 0, false}},
        {"ed|99999999999|1|||99999999999", {"ed", 0, 1, "", "", 1, false}},
        {"fa|5|0|||2147483647", {"fa", 5, 0, "", "", INT_MAX, false}},
        {"gi|5|0|||3|extra|fields", {"gi", 5, 0, "", "", 4, false}},
        {"ha|8|0|||2\r", {"ha", 8, 0, "", "", 3, false}},
    };
    for (const Case& c : cases) {
        const LeaderboardEntry e = parseEntry(c.line);
        EXPECT_EQ(e.playerName, c.expected.playerName) << c.line;
        EXPECT_EQ(e.score, c.expected.score) << c.line;
        EXPECT_EQ(e.seconds, c.expected.seconds) << c.line;
        EXPECT_EQ(e.shortText, c.expected.shortText) << c.line;
        EXPECT_EQ(e.dateString, c.expected.dateString) << c.line;
        EXPECT_EQ(e.position, c.expected.position) << c.line;
        EXPECT_FALSE(e.error) << c.line;
    }
}

TEST(BoardLines, ABoardSkipsEmptyLinesAndListsTheHighestScoreFirst) {
    // The lines come in the order 10, 900, 300, so the result shows sorting by score.
    const auto board = parseBoard("low|10|0|||2\n\ntop|900|0|||0\r\nmid|300|0|||1\n\n");
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[0].playerName, "top");
    EXPECT_EQ(board[1].playerName, "mid");
    EXPECT_EQ(board[2].playerName, "low");
    EXPECT_EQ(board[0].position, 1);
    EXPECT_TRUE(parseBoard("").empty());
    // A line holding only a carriage return counts as empty too.
    EXPECT_TRUE(parseBoard("\n\r\n\n").empty());
}
