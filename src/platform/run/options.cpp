/*
 * Turns the command line into EngineOptions through a table that ties each option to the field it
 * fills. Options with their own format bring a small parser that writes the field and returns an
 * empty string, or says what was expected. Dates are checked field by field before the C library
 * converts them, since it would otherwise roll an impossible date over into a later one.
 */
#include "platform/run/options.h"

#include <ctime>
#include <limits>

#include "platform/core/command_line.h"
#include "platform/core/format.h"

namespace platform {
namespace {

// Centuries matter within the accepted years: 2000 is a leap year, 2100 and 2200 are not.
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be known to lie in 1 to 12, because it indexes the table.
int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::string usage() {
    return "usage: zorvella [--headless] [--verbose] [--debug] [--data-dir DIR] [--settings FILE]\n"
           "                [--seed N] [--now \"YYYY-MM-DD HH:MM:SS\"] [--fps N] [--frames N | --seconds S]\n"
           "                [--screenshot PATH] [--script FILE] [--scene NAME] [--size WxH]";
}

std::optional<TimePoint> parseLocalTime(const std::string& text) {
    // Fixed columns: "2026-12-23 12:00:00".
    const std::string_view t(text);
    // Checking the length first keeps the indexing here and the substr calls below inside the
    // text.
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The order matters: year and month are read and bounded before daysInMonth() uses them. For
    // 2023-02-29 the day's upper bound is 28, so the date is refused.
    if (!readNumber(t.substr(0, 4), kFirstYear, kLastYear, year) ||
        !readNumber(t.substr(5, 2), 1, 12, month) ||
        !readNumber(t.substr(8, 2), 1, daysInMonth(year, month), day) ||
        !readNumber(t.substr(11, 2), 0, 23, hour) || !readNumber(t.substr(14, 2), 0, 59, minute) ||
        !readNumber(t.substr(17, 2), 0, 59, second))
        return std::nullopt;
    std::tm tm{};
    // The C structure counts years from 1900 and months from 0, so 2026-12-23 becomes 126, 11, 23.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies on that date; a
    // fixed 0 would put summer times an hour off in zones that use it.
    tm.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&tm);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

std::optional<EngineOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
    EngineOptions options;
    // The entries refer to the local options, so the table must not outlive it. A field whose
    // option is not given keeps its default from the struct.
    const std::vector<CommandOption> table = {
        switchOption("--headless", options.headless),
        switchOption("--verbose", options.verbose),
        switchOption("--debug", options.debug),
        textOption("--data-dir", options.dataDir),
        textOption("--settings", options.settingsFile),
        textOption("--screenshot", options.screenshot),
        textOption("--script", options.script),
        textOption("--scene", options.scene),
        wholeNumberOption("--seed", options.seed, std::uint64_t{0},
                          std::numeric_limits<std::uint64_t>::max()),
        {"--now", true,
         [&options](const std::string& text) -> std::string {
             options.now = parseLocalTime(text);
             if (options.now) return {};
             return "expected \"YYYY-MM-DD HH:MM:SS\", a real date in the years " +
                    std::to_string(kFirstYear) + " to " + std::to_string(kLastYear);
         }},
        wholeNumberOption("--fps", options.fps, 1, 1000),
        wholeNumberOption("--frames", options.frames, 0LL, kMaxFrames),
        {"--seconds", true,
         [&options](const std::string& text) -> std::string {
             double seconds = 0;
             if (!readNumber(text, 0.0, kMaxSeconds, seconds))
                 return "expected a number of seconds from 0 to " + generalNumber(kMaxSeconds);
             options.seconds = seconds;
             return {};
         }},
        {"--size", true,
         [&options](const std::string& text) -> std::string {
             const std::string_view size(text);
             const auto x = size.find('x');
             // The test for a missing x must come first: x + 1 would wrap to 0, and "640" alone
             // would be read as both width and height.
             if (x == std::string_view::npos || !readNumber(size.substr(0, x), 16, 8192, options.width) ||
                 !readNumber(size.substr(x + 1), 16, 8192, options.height))
                 return "expected WIDTHxHEIGHT, each 16 to 8192";
             return {};
         }},
    };
    if (!readCommandLine(args, table, usage(), error)) return std::nullopt;
    return options;
}

}  // namespace platform
