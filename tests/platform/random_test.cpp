/*
 * Draws from two generators with one seed in step to show equal streams, inclusive ends and an
 * even spread, then asks for ranges without width.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/core/random.h"

TEST(Random, SameSeedSameStreamAndRangesHoldTheirEnds) {
    platform::Random a(42), b(42);
    std::array<int, 3> seen{};
    bool sawZero = false, sawNine = false;
    for (int i = 0; i < 20000; ++i) {
        const int x = a.rangeInt(0, 2);
        ASSERT_EQ(x, b.rangeInt(0, 2));
        ASSERT_GE(x, 0);
        ASSERT_LE(x, 2);
        ++seen[static_cast<size_t>(x)];
        const float f = a.rangeFloat(0.0f, 9.99f);
        // The result is dropped, but the draw keeps b at the same place in its stream as a.
        b.rangeFloat(0.0f, 9.99f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 9.99f);
        sawZero |= f < 0.5f;
        sawNine |= f > 9.5f;
    }
    for (int count : seen) EXPECT_NEAR(count, 20000 / 3, 400) << "expected a uniform spread";
    EXPECT_TRUE(sawZero && sawNine);
}

TEST(Random, DegenerateRangeGivesItsMinimum) {
    platform::Random r(1);
    EXPECT_EQ(r.rangeInt(5, 5), 5);
    // A maximum below the minimum also gives the minimum.
    EXPECT_EQ(r.rangeInt(5, 3), 5);
}
