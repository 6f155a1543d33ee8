/*
 * Turns the command line into EngineOptions in a single pass from left to right, stopping at the
 * first word it cannot accept. Options that take a value pull in the following word, and numbers
 * go through readNumber with their bounds, so the returned options hold numbers within range. A
 * refusal is an empty result with the reason in error; on success error is left untouched. The
 * calendar is checked here by hand, because mktime would quietly turn February 30 into a day in
 * March.
 */
#include "platform/run/options.h"

#include <ctime>
#include <limits>

#include "platform/core/format.h"

namespace platform {
namespace {

// 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be 1 to 12, as it indexes the table directly.
int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::string usage() {
    return "usage: zorvella [--headless] [--verbose] [--data-dir DIR] [--settings FILE] [--seed N] [--now "
           "\"YYYY-MM-DD HH:MM:SS\"]\n"
           "                [--fps N] [--frames N | --seconds S] [--screenshot PATH] [--script FILE] "
           "[--scene NAME]\n"
           "                [--size WxH]";
}

std::optional<TimePoint> parseLocalTime(const std::string& text) {
    // Fixed columns: "2026-12-23 12:00:00".
    const std::string_view t(text);
    // With the length and the separators settled here, each substr below stays inside the text.
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The order matters: the day's upper limit comes from the year and month just read, and ||
    // stops at the first failure, so daysInMonth never sees a month outside 1 to 12. "2023-02-29
    // ..." fails here, because that February has 28 days.
    if (!readNumber(t.substr(0, 4), kFirstYear, kLastYear, year) ||
        !readNumber(t.substr(5, 2), 1, 12, month) ||
        !readNumber(t.substr(8, 2), 1, daysInMonth(year, month), day) ||
        !readNumber(t.substr(11, 2), 0, 23, hour) || !readNumber(t.substr(14, 2), 0, 59, minute) ||
        !readNumber(t.substr(17, 2), 0, 59, second))
        return std::nullopt;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value makes mktime work out from the local time zone whether daylight saving
    // applies on that date.
    tm.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&tm);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

std::optional<EngineOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
    EngineOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the word after the option and moves i onto it, so the loop does not read the value
        // again as an option. The message uses arg, which still refers to the option itself.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value\n" + usage();
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            error = usage();
            return std::nullopt;
        } else if (arg == "--data-dir") {
            if (!value(options.dataDir)) return std::nullopt;
        } else if (arg == "--settings") {
            if (!value(options.settingsFile)) return std::nullopt;
        } else if (arg == "--screenshot") {
            if (!value(options.screenshot)) return std::nullopt;
        } else if (arg == "--script") {
            if (!value(options.script)) return std::nullopt;
        } else if (arg == "--scene") {
            if (!value(options.scene)) return std::nullopt;
        } else if (arg == "--seed") {
            std::uint64_t seed = 0;
            if (!value(v)) return std::nullopt;
            // Zero is a valid seed: options.seed is optional, so "--seed 0" stays distinct from
            // giving no seed.
            if (!readNumber(v, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max(), seed)) {
                error = "--seed: expected a whole number, got \"" + v + "\"";
                return std::nullopt;
            }
            options.seed = seed;
        } else if (arg == "--now") {
            if (!value(v)) return std::nullopt;
            // A start time does more than set the clock: the desktop backend then steps by fixed
            // frame lengths instead of measuring them.
            options.now = parseLocalTime(v);
            if (!options.now) {
                error = "--now: expected \"YYYY-MM-DD HH:MM:SS\", a real date in the years " +
                        std::to_string(kFirstYear) + " to " + std::to_string(kLastYear) + ", got \"" + v +
                        "\"";
                return std::nullopt;
            }
        } else if (arg == "--fps") {
            if (!value(v)) return std::nullopt;
            // The lower bound of 1 also protects the frame length, which the desktop backend
            // computes as 1 / fps.
            if (!readNumber(v, 1, 1000, options.fps)) {
                error = "--fps: expected 1 to 1000, got \"" + v + "\"";
                return std::nullopt;
            }
        } else if (arg == "--frames") {
            long long frames = 0;
            if (!value(v)) return std::nullopt;
            if (!readNumber(v, 0LL, kMaxFrames, frames)) {
                error = "--frames: expected a whole number from 0 to " + std::to_string(kMaxFrames) +
                        ", got \"" + v + "\"";
                return std::nullopt;
            }
            options.frames = frames;
        } else if (arg == "--seconds") {
            if (!value(v)) return std::nullopt;
            double seconds = 0;
            if (!readNumber(v, 0.0, kMaxSeconds, seconds)) {
                error = "--seconds: expected a number of seconds from 0 to " + generalNumber(kMaxSeconds) +
                        ", got \"" + v + "\"";
                return std::nullopt;
            }
            options.seconds = seconds;
        } else if (arg == "--size") {
            if (!value(v)) return std::nullopt;
            // "480x800" splits at index 3 into "480" and "800". A missing x is tested first, so no
            // half is read from a text without one; "480x" fails on its empty height.
            const auto x = v.find('x');
            if (x == std::string::npos ||
                !readNumber(std::string_view(v).substr(0, x), 16, 8192, options.width) ||
                !readNumber(std::string_view(v).substr(x + 1), 16, 8192, options.height)) {
                error = "--size: expected WIDTHxHEIGHT, each 16 to 8192, got \"" + v + "\"";
                return std::nullopt;
            }
        } else {
            error = "unknown option \"" + arg + "\"\n" + usage();
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace platform
