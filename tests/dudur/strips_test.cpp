/*
 * Drives the strip drawer with seeded generators and checks both which symbols come out and how
 * many random numbers are spent. Most tests build a SymbolDrawer from a frequency table, then
 * either count what it draws or run a second generator with the same seed beside it. Comparing
 * next64() at the end shows that both stand at the same point of the stream, which equal symbols
 * alone would not prove. Two tests instead walk the whole 24-bit range to compare integer
 * thresholds with float tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dudur/machine/machine.h"
#include "platform/core/random.h"

namespace dudur {
namespace {

using F = Frequency;

// Gathers the three visible symbols of each strip into one array, reel r filling cells 3r to 3r +
// 2. That is the layout drawReel takes as previous, so the result can be fed straight into the
// next generation.
std::array<int, kFacePositions> facesOf(const std::array<std::vector<int>, 3>& strips) {
    std::array<int, kFacePositions> faces{};
    for (int r = 0; r < 3; ++r) copyFaceIcons(r, strips[static_cast<size_t>(r)], faces);
    return faces;
}

TEST(Strips, NineEntryTablePlacesSevenOnlyOnReelTwoAndEightOnlyOnReelsZeroAndOne) {
    const std::vector<F> table(9, F::MostCommon);
    // With nine equal entries the draw ranges over 0 to 7, as the last entry is excluded. An 8 can
    // therefore appear only as the substitute for a drawn 7, which happens on reels 0 and 1.
    const SymbolDrawer drawer(table);
    platform::Random random(11);
    std::array<std::vector<int>, 3> strips;
    std::array<int, kFacePositions> previous{};
    std::array<std::array<int, 9>, 3> seen{};
    for (int generation = 0; generation < 400; ++generation) {
        for (int r = 0; r < 3; ++r) {
            // The strips have 6, 10 and 14 positions. The first generation has no previous faces,
            // so carrying over starts with the second; carried symbols are counted again in seen,
            // but they stay on their own reel and cannot blur the split between 7 and 8.
            drawReel(random, drawer, r, 6 + 4 * r, generation > 0, previous, strips[static_cast<size_t>(r)]);
            for (int id : strips[static_cast<size_t>(r)]) {
                ASSERT_GE(id, 0);
                ASSERT_LT(id, 9);
                ++seen[static_cast<size_t>(r)][static_cast<size_t>(id)];
            }
        }
        previous = facesOf(strips);
    }
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const auto& s = seen[static_cast<size_t>(r)];
        if (r < 2) {
            EXPECT_EQ(s[7], 0);
            EXPECT_GT(s[8], 0);
        } else {
            EXPECT_EQ(s[8], 0);
            EXPECT_GT(s[7], 0);
        }
        for (int id = 0; id < 7; ++id) EXPECT_GT(s[static_cast<size_t>(id)], 0) << id;
    }
}

TEST(Strips, BlankRollComesFirstThenOneDrawPerPosition) {
    const std::vector<F> table{F::Common, F::Rare,       F::MostCommon, F::LessCommon, F::Common,
                               F::Rare,   F::MostCommon, F::MostCommon, F::Common,     F::Rare};
    const SymbolDrawer drawer(table);
    for (int r = 0; r < 3; ++r) {
        // Equal seeds make replay predict game: one blankRoll, then twelve draws in strip order.
        // Drawing the symbols first would shift the stream and change both.
        platform::Random game(77 + static_cast<std::uint64_t>(r)), replay(77 + static_cast<std::uint64_t>(r));
        std::vector<int> ids;
        const float blank = drawReel(game, drawer, r, 12, false, std::array<int, 9>{}, ids);
        EXPECT_EQ(blank, blankRoll(replay));
        ASSERT_EQ(ids.size(), 12u);
        for (int id : ids) EXPECT_EQ(id, drawer.draw(replay, r));
        EXPECT_EQ(game.next64(), replay.next64()) << "the strip consumed a different number of draws";
    }
}

// The draw as the game first wrote it: a uniform entry kept when value01 is below its chance.
int floatRejectionDraw(platform::Random& random, const std::vector<F>& table, int reel) {
    const int last = static_cast<int>(table.size()) - 2;
    int g = 0;
    do {
        g = random.rangeInt(0, last);
    } while (
        !(random.value01() < 1.0f / static_cast<float>(static_cast<int>(table[static_cast<size_t>(g)]) + 1)));
    return g == role::wild50 && reel < 2 ? role::wild50Stand_in : g;
}

TEST(Strips, IntegerAcceptanceAgreesWithTheFloatCompareOnEvery24BitDraw) {
    // The first four entries have frequency values 0 to 3, so entry i has chance 1 / (i + 1). The
    // fifth is there because the last entry cannot be drawn.
    const std::vector<F> table{F::MostCommon, F::Common, F::LessCommon, F::Rare, F::MostCommon};
    const SymbolDrawer drawer(table);
    for (int entry = 0; entry < 4; ++entry) {
        const float chance = 1.0f / static_cast<float>(entry + 1);
        const std::uint32_t below = drawer.acceptBelow(entry);
        // Disagreements are counted and checked once, so a wrong threshold gives one message
        // instead of up to 16,777,216.
        std::uint32_t disagreements = 0;
        for (std::uint32_t bits = 0; bits < (1u << 24); ++bits)
            disagreements += (platform::Random::unitFloat(bits) < chance) != (bits < below) ? 1 : 0;
        EXPECT_EQ(disagreements, 0u) << "entry " << entry << ", threshold " << below;
    }
}

TEST(Strips, TheBlankRollsIntegerThresholdAgreesWithItsFloatTestOnEvery24BitDraw) {
    const std::uint32_t from = blankStopFrom();
    std::uint32_t disagreements = 0;
    for (std::uint32_t bits = 0; bits < (1u << 24); ++bits)
        disagreements += isBlankStop(bits) != (bits >= from) ? 1 : 0;
    EXPECT_EQ(disagreements, 0u) << "threshold " << from;
    // The test is the blank roll's: a draw from [0, 9.99] above 5, one roll in about two.
    EXPECT_NEAR(1 - from / 16777216.0, 1 - 5 / 9.99, 1e-6);
}

TEST(Strips, StripsAreTheFloatRejectionDrawsOneForOne) {
    const std::vector<F> table{F::MostCommon, F::Common,     F::LessCommon, F::Rare,       F::Rare,
                               F::Rare,       F::MostCommon, F::Rare,       F::MostCommon, F::MostCommon,
                               F::Common,     F::LessCommon, F::MostCommon};
    const SymbolDrawer drawer(table);
    for (std::uint64_t seed = 0; seed < 300; ++seed)
        for (int r = 0; r < 3; ++r) {
            platform::Random game(seed), reference(seed);
            std::vector<int> ids;
            const float blank = drawReel(game, drawer, r, 47, false, std::array<int, 9>{}, ids);
            ASSERT_EQ(blank, blankRoll(reference));
            // A fatal assertion ends the test at the first mismatch, because once the two streams
            // part the later comparisons mean nothing.
            for (size_t i = 0; i < ids.size(); ++i)
                ASSERT_EQ(ids[i], floatRejectionDraw(reference, table, r))
                    << "seed " << seed << ", reel " << r;
            ASSERT_EQ(game.next64(), reference.next64()) << "the strip consumed a different number of draws";
        }
}

TEST(Strips, LaterGenerationsStartWithThePreviousBottomMiddleTop) {
    const std::vector<F> table(12, F::Common);
    const SymbolDrawer drawer(table);
    // The tens digit names the reel and the units digit the row, so a wrong reel or a reversed
    // order shows in the value. For reel 1 the kept strip must begin 22, 21, 20.
    const std::array<int, kFacePositions> previous{10, 11, 12, 20, 21, 22, 30, 31, 32};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        platform::Random a(5), b(5);
        std::vector<int> fresh, kept;
        drawReel(a, drawer, r, 9, false, previous, fresh);
        drawReel(b, drawer, r, 9, true, previous, kept);
        const int base = 10 * (r + 1);
        EXPECT_EQ(kept[0], base + 2);  // previous Bottom
        EXPECT_EQ(kept[1], base + 1);  // previous Middle
        EXPECT_EQ(kept[2], base + 0);  // previous Top
        // The kept positions still consumed their draws, so the rest of the strip is unchanged.
        for (size_t i = 3; i < 9; ++i) EXPECT_EQ(kept[i], fresh[i]);
        EXPECT_EQ(a.next64(), b.next64());

        std::array<int, kFacePositions> faces{};
        copyFaceIcons(r, kept, faces);
        // The last three positions are Bottom, Middle, Top, the same order in which the next strip
        // begins, so the visible symbols carry over without being turned round.
        EXPECT_EQ(faces[static_cast<size_t>(3 * r)], kept[8]);      // Top is the last position
        EXPECT_EQ(faces[static_cast<size_t>(3 * r + 2)], kept[6]);  // Bottom the third-last
    }
}

TEST(Strips, DrawsFollowTheFrequencyLawAndNeverTheLastEntry) {
    // The last entry is MostCommon: were it drawable it would be the most frequent.
    const std::vector<F> table{F::MostCommon, F::Common,     F::LessCommon,
                               F::Rare,       F::MostCommon, F::MostCommon};
    const SymbolDrawer drawer(table);
    platform::Random random(2024);
    constexpr int kDraws = 400000;
    std::array<int, 6> counts{};
    int blanks = 0;
    for (int i = 0; i < kDraws; ++i) {
        // Reel 2 is used because it has no substitution, leaving the counts to the table alone.
        ++counts[static_cast<size_t>(drawer.draw(random, 2))];
        blanks += blankRoll(random) == 0.5f ? 1 : 0;
    }
    EXPECT_EQ(counts[5], 0);
    // The accepted share of an entry is its chance over the sum of chances, here about 3.083.
    // Entry 0 gets 1 / 3.083, about 129,730 of the 400,000 draws, and five sigma is about 1,480
    // either way.
    const double weight = 1 + 0.5 + 1.0 / 3 + 0.25 + 1;
    const std::array<double, 5> acceptance{1, 0.5, 1.0 / 3, 0.25, 1};
    for (size_t s = 0; s < 5; ++s) {
        const double p = acceptance[s] / weight;
        const double sigma = std::sqrt(kDraws * p * (1 - p));
        EXPECT_NEAR(counts[s], kDraws * p, 5 * sigma) << "entry " << s;
    }
    const double pBlank = 1 - 5 / 9.99;
    EXPECT_NEAR(blanks, kDraws * pBlank, 5 * std::sqrt(kDraws * pBlank * (1 - pBlank)));
    // The weights are 12 / (frequency + 1); 12 divides evenly by 1, 2, 3 and 4, so they stay whole
    // numbers. The last entry has weight 0.
    EXPECT_EQ(drawer.lawWeights(2), (std::vector<int>{12, 6, 4, 3, 12, 0}));
}

TEST(Strips, TheLawMovesTheFiftyWildsWeightToItsStandInOnReelsZeroAndOne) {
    const std::vector<F> table{F::MostCommon, F::MostCommon, F::MostCommon, F::MostCommon, F::MostCommon,
                               F::MostCommon, F::MostCommon, F::Rare,       F::Common,     F::MostCommon};
    const SymbolDrawer drawer(table);
    // Entry 7 weighs 3 and entry 8 weighs 6, so on reels 0 and 1 entry 8 gets 9 and entry 7 gets
    // 0. The total stays 93 on each reel.
    EXPECT_EQ(drawer.lawWeights(0), (std::vector<int>{12, 12, 12, 12, 12, 12, 12, 0, 9, 0}));
    EXPECT_EQ(drawer.lawWeights(1), drawer.lawWeights(0));
    EXPECT_EQ(drawer.lawWeights(2), (std::vector<int>{12, 12, 12, 12, 12, 12, 12, 3, 6, 0}));
}

TEST(Strips, TablesTooSmallToDrawFromAreSafe) {
    for (size_t size : {0u, 1u}) {
        SCOPED_TRACE(size);
        const std::vector<F> table(size, F::MostCommon);
        const SymbolDrawer drawer(table);
        EXPECT_TRUE(drawer.empty());
        platform::Random random(3);
        EXPECT_EQ(drawer.draw(random, 0), kNoSymbol);
        // Starts with the wrong length and stale values, and asks for faces to be carried over:
        // the strip must still come out as seven kNoSymbol, with nothing taken from previous.
        std::vector<int> ids{4, 4};
        drawReel(random, drawer, 1, 7, true, std::array<int, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}, ids);
        EXPECT_EQ(ids, std::vector<int>(7, kNoSymbol));
    }
    // A two-entry table can draw only entry 0.
    const std::vector<F> two{F::Rare, F::MostCommon};
    platform::Random random(3);
    // A Rare entry passes about one attempt in four, so this also shows that a rejected attempt is
    // repeated until entry 0 is accepted.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(SymbolDrawer(two).draw(random, 2), 0);
}

}  // namespace
}  // namespace dudur
