// The memory game's rules: the layout, the shuffle, the end on the third copy, and the board file.
#include "memory/rules/memory_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>

#include "memory/rules/board_file.h"

namespace {

using namespace memory;

// Card 17 of 18 lies in column 17 % 3 = 2 and row 17 / 3 = 5, so its z is -3.03 + 5 * 1.17 = 2.82.
// Columns are 1.17 apart as well: -1.18 + 2 * 1.17 = 1.16.
TEST(MemoryLayout, ABoardOfSixPicturesHasThreeColumnsAndSixRowsCentredOnItsMiddle) {
    constexpr std::size_t kCards = 18;
    const glm::vec3 first = cardPosition(0, kCards), last = cardPosition(kCards - 1, kCards);
    EXPECT_NEAR(first.x, -1.18f, 1e-5f);
    EXPECT_NEAR(first.z, -3.03f, 1e-5f);
    EXPECT_NEAR(last.x, 1.16f, 1e-5f);
    EXPECT_NEAR(last.z, 2.82f, 1e-5f);
    for (std::size_t i = 0; i < kCards; ++i) {
        SCOPED_TRACE(i);
        const glm::vec3 at = cardPosition(i, kCards);
        EXPECT_EQ(at.y, 0.0f);
        EXPECT_NEAR(at.x, cardPosition(i % 3, kCards).x, 1e-5f) << "the same column, the same x";
        EXPECT_NEAR(at.z - first.z, 1.17f * static_cast<float>(i / 3), 1e-4f) << "rows 1.17 apart";
    }
}

// Three entries have 3! = 6 orders, so each should come up about 10,000 times in 60,000. The
// tolerance of 0.01 is wide enough for chance, yet catches a shuffle that swaps each place with
// any other: that gives orders 4/27 or 5/27 of the time, about 0.0185 off.
TEST(MemoryShuffle, EveryOrderOfTheBoardIsEquallyLikely) {
    platform::Random random(99);
    std::map<std::vector<int>, int> seen;
    constexpr int kShuffles = 60'000;
    for (int i = 0; i < kShuffles; ++i) {
        // Starts from the same order each round. Shuffling the last result again would even out a
        // bias and hide it.
        std::vector<int> entries{0, 1, 2};
        drawWithoutReplacement(entries, random);
        ++seen[entries];
    }
    // An order that never came up has no entry in the map, so the loop below could not report it.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, times] : seen) EXPECT_NEAR(times / double(kShuffles), 1.0 / 6, 0.01);

    // The shuffle may only move cards: the 18 must still hold three copies of each picture
    // afterwards.
    std::vector<int> board = dealPictures(6);
    EXPECT_EQ(board.size(), 18u);
    drawWithoutReplacement(board, random);
    for (int picture = 0; picture < 6; ++picture)
        EXPECT_EQ(std::count(board.begin(), board.end(), picture), 3);
}

// Turns a board in order until a picture's third copy ends the game; gives the cards turned.
int turnsToEnd(const std::vector<int>& board, int& winner) {
    // The card goes in before the count is taken, so the matches include the card just turned.
    std::vector<int> turned;
    for (const int picture : board) {
        turned.push_back(picture);
        if (endsGame(matchesOf(turned, picture))) {
            winner = picture;
            return static_cast<int>(turned.size());
        }
    }
    // No picture reached a third copy; winner keeps the value it came with. The random games below
    // would fail on this, as they expect at least 3 turns.
    return -1;
}

TEST(MemoryRules, OnlyAThirdCopyEndsTheGameWhichComesByThe2kPlus1thCard) {
    // Two of several pictures face up do not end it; the third 50 does.
    int winner = -1;
    // The longest game for three pictures: after six cards each picture lies face up twice, so the
    // seventh must be a third copy, here of picture 2.
    EXPECT_EQ(turnsToEnd({2, 2, 0, 1, 0, 1, 2, 0, 1}, winner), 7);
    EXPECT_EQ(winner, 2);
    platform::Random random(4);
    for (int pictures = 1; pictures <= kMostPictures; ++pictures) {
        SCOPED_TRACE(pictures);
        int longest = 0;
        for (int game = 0; game < 2000; ++game) {
            // Each game deals anew but goes on with the same generator, so the 2000 shuffles
            // differ.
            std::vector<int> board = dealPictures(pictures);
            drawWithoutReplacement(board, random);
            const int turns = turnsToEnd(board, winner);
            EXPECT_GE(turns, 3);
            longest = std::max(longest, turns);
        }
        // With k pictures, 2k cards can be turned with no more than two copies of each, and one
        // more must complete a set: for nine pictures, 19 cards. The turned-cards limit has to
        // leave room for that.
        EXPECT_LE(longest, 2 * pictures + 1);
        EXPECT_LE(2 * pictures + 1, kTurnedCardsLimit);
    }
}

TEST(MemoryBoardFile, ABoardWhosePicturesDoNotFillItIsRefusedNamingTheFileAndTheField) {
    const std::string three =
        R"([{"art": "a.svg", "value": 10}, {"art": "b.svg", "value": 20}, {"art": "c.svg", "value": 50}])";
    std::string ten = "[";
    for (int i = 0; i < 10; ++i) ten += std::string(i ? "," : "") + R"({"art": "a.svg", "value": 1})";
    ten += "]";
    struct Case {
        const char* what;
        std::string json;
        const char* error;  // empty: accepted
    };
    // Some cases break two rules and so fix which is told first. Ten pictures do not fill 27
    // cards, but the picture count is what is named; 30 cards are not filled by three pictures,
    // but the card limit is.
    const Case cases[] = {
        {"three pictures on nine cards", R"({"cards": 9, "pictures": )" + three + "}", ""},
        {"three pictures on a board of twelve", R"({"cards": 12, "pictures": )" + three + "}",
         "board.json: pictures: 3 pictures make 9 cards, but the board holds 12"},
        {"no pictures", R"({"cards": 9, "pictures": []})",
         "board.json: pictures: expected an array of 1 to 9 entries"},
        {"ten pictures, more than the game counts", R"({"cards": 27, "pictures": )" + ten + "}",
         "board.json: pictures: expected an array of 1 to 9 entries"},
        {"a board beyond the card limit", R"({"cards": 30, "pictures": )" + three + "}", "board.json: cards"},
        {"no board size", R"({"pictures": )" + three + "}", "board.json: cards: missing"},
        {"a negative value", R"({"cards": 3, "pictures": [{"art": "a.svg", "value": -5}]})",
         "board.json: pictures[0].value"},
        {"a picture without art", R"({"cards": 3, "pictures": [{"value": 5}]})",
         "board.json: pictures[0].art"},
        {"not JSON", "{cards: 3", "board.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto board = parseBoard(c.json, "board.json", error);
        if (std::string(c.error).empty()) {
            ASSERT_TRUE(board) << error;
            EXPECT_EQ(board->pictures.size(), 3u);
            EXPECT_EQ(board->pictures[2].value, 50);
        } else {
            EXPECT_FALSE(board);
            // Only a part of the message is looked for, so cases that give just the file and field
            // leave the rest of the wording free.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(MemoryBoardFile, TheAuthoredBoardHoldsItsPicturesWithinTheCardLimit) {
    std::string error;
    // ZORVELLA_ASSETS must be set before the run, since a std::string cannot be built from the
    // null that getenv gives otherwise.
    const auto board = loadBoard(std::string(std::getenv("ZORVELLA_ASSETS")) + "/" + kBoardFile, error);
    ASSERT_TRUE(board) << error;
    EXPECT_EQ(board->cards, static_cast<int>(board->pictures.size()) * kCopies);
    EXPECT_LE(static_cast<int>(board->pictures.size()), kMostPictures);
}

}  // namespace
