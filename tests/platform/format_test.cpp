#include "platform/core/format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The browser build writes and reads numbers with the C library's conversions; they must give
// what the desktop's to_chars and from_chars give.
template <class Number>
std::string shortestByToChars(Number value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

TEST(PortableFormat, ShortestDecimalsMatchToChars) {
    for (const double value : {7.5, 0.1, 1.0 / 3.0, -2.25, 1e-7, 123456.789, 1e21, 2.5e-300, 0.3 - 0.1,
                               std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()})
        EXPECT_EQ(platform::portable::shortestDecimals(value), shortestByToChars(value)) << value;
    for (const float value : {7.5f, 0.1f, 1.0f / 3.0f, 16.7f, -0.001f, 3.4e38f})
        EXPECT_EQ(platform::portable::shortestDecimals(value), shortestByToChars(value)) << value;
    EXPECT_EQ(platform::portable::wholeDecimals(1234567.0), "1234567");
    EXPECT_EQ(platform::portable::wholeDecimals(-3.0), "-3");
}

TEST(PortableFormat, ReadsAndRefusesWhatFromCharsDoes) {
    for (const char* text : {"7.5", "-0.25", "1e3", "12", "0", "nan", "inf", "1e400"}) {
        double portable = -1, standard = -1;
        const std::string_view view(text);
        const bool portableRead = platform::portable::readDecimals(view, portable);
        const auto [ptr, ec] = std::from_chars(view.data(), view.data() + view.size(), standard);
        const bool standardRead = ec == std::errc() && ptr == view.data() + view.size();
        // Out of range is a refusal for from_chars and infinity for the C library: the callers'
        // range check refuses both.
        if (!standardRead && ec == std::errc::result_out_of_range) {
            EXPECT_TRUE(std::isinf(portable)) << text;
            continue;
        }
        ASSERT_EQ(portableRead, standardRead) << text;
        if (std::isnan(standard))
            EXPECT_TRUE(std::isnan(portable)) << text;
        else
            EXPECT_EQ(portable, standard) << text;
    }
    for (const char* text : {"", " 7", "7 ", "+7", "0x1p3", "7.5x", "1e", "--1", "."}) {
        double value = -1;
        EXPECT_FALSE(platform::portable::readDecimals(text, value)) << '"' << text << '"';
    }
}

}  // namespace
