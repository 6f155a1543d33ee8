/*
 * Runs the command-line parser over one full set of accepted options, then over a table of single
 * options it has to refuse, checking both the values and the wording of the error. A second test
 * takes the date parser alone and converts its result back to a local calendar time. The error
 * string is handed in by reference and reused between cases.
 */
#include "platform/run/options.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace platform;

namespace {

std::optional<EngineOptions> parse(std::vector<std::string> args, std::string& error) {
    return parseOptions(args, error);
}

}  // namespace

TEST(Options, EveryNumberIsCheckedAndARefusalNamesTheOption) {
    std::string error;
    // The seed is the largest 64-bit unsigned value and the frame count the largest accepted one:
    // adding one to either puts it among the refusals below.
    const auto good = parse({"--headless", "--seed", "18446744073709551615", "--now", "2024-02-29 23:59:59",
                             "--fps", "30", "--frames", "100000000", "--seconds", "2.5", "--size", "240x400"},
                            error);
    ASSERT_TRUE(good) << error;
    EXPECT_EQ(*good->seed, 18446744073709551615ULL);
    EXPECT_EQ(*good->frames, 100000000);
    EXPECT_DOUBLE_EQ(*good->seconds, 2.5);
    EXPECT_EQ(good->width, 240);
    EXPECT_EQ(good->height, 400);

    for (const auto& [option, value] : std::vector<std::pair<std::string, std::string>>{
             {"--now", "1677-06-01 12:00:00"},  // before what a time point holds
             {"--now", "2263-06-01 12:00:00"},  // after it
             {"--now", "1969-12-31 23:59:59"},
             {"--now", "2201-01-01 00:00:00"},
             {"--now", "2026-02-30 12:00:00"},
             {"--now", "2025-02-29 12:00:00"},
             {"--now", "2026-04-31 12:00:00"},
             {"--now", "2026-13-01 12:00:00"},
             {"--now", "2026-01-01 24:00:00"},
             {"--now", "2026-01-01 12:00:60"},
             {"--now", "99999999999-01-01 00:00:00"},
             {"--now", "2026-1-1 12:00:00"},
             {"--now", "2026-01-01 12:00:00 trailing"},
             {"--frames", "1e19"},
             {"--frames", "-1"},
             {"--frames", "100000001"},
             {"--seconds", "inf"},
             {"--seconds", "nan"},
             {"--seconds", "1e10"},
             {"--seconds", "-2"},
             {"--seconds", "0x10"},
             {"--fps", "0"},
             {"--fps", "60.5"},
             {"--seed", "-1"},
             {"--seed", "18446744073709551616"},
             {"--size", "480x800junk"},
             {"--size", "99999999999x800"},
             {"--size", "480"},
         }) {
        // Cleared before each case, so a message left by the previous refusal cannot pass for this
        // one. rfind from position 0 makes the check a prefix test.
        error.clear();
        EXPECT_FALSE(parse({option, value}, error)) << option << " " << value;
        EXPECT_EQ(error.rfind(option + ":", 0), 0u)
            << "expected \"" << option << ": ...\", got \"" << error << "\"";
    }
}

TEST(Options, ALocalTimeReadsBackAsTheSameCalendarTime) {
    // The last second before the refused 2201-01-01. tm_year counts from 1900 and tm_mon from 0,
    // so December reads as 11.
    const auto t = parseLocalTime("2200-12-31 23:59:59");
    ASSERT_TRUE(t);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(*t);
    std::tm local{};
    localtime_r(&seconds, &local);
    EXPECT_EQ(local.tm_year + 1900, 2200);
    EXPECT_EQ(local.tm_mon, 11);
    EXPECT_EQ(local.tm_mday, 31);
    EXPECT_EQ(local.tm_sec, 59);
}
