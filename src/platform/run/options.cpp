#include "platform/run/options.h"

#include <charconv>
#include <ctime>

namespace platform {
namespace {

template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

std::string usage() {
    return "usage: zorvella [--headless] [--data-dir DIR] [--settings FILE] [--seed N] [--now \"YYYY-MM-DD HH:MM:SS\"]\n"
           "                [--fps N] [--frames N | --seconds S] [--screenshot PATH] [--script FILE] [--scene NAME]\n"
           "                [--size WxH]";
}

std::optional<TimePoint> parseLocalTime(const std::string& text) {
    std::tm tm{};
    int year, month, day, hour, minute, second;
    char tail;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &year, &month, &day, &hour, &minute, &second, &tail) != 6)
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 60)
        return std::nullopt;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(t);
}

std::optional<EngineOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
    EngineOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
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
            std::uint64_t seed;
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, seed)) {
                error = "--seed: expected a whole number, got \"" + v + "\"";
                return std::nullopt;
            }
            options.seed = seed;
        } else if (arg == "--now") {
            if (!value(v)) return std::nullopt;
            options.now = parseLocalTime(v);
            if (!options.now) {
                error = "--now: expected \"YYYY-MM-DD HH:MM:SS\", got \"" + v + "\"";
                return std::nullopt;
            }
        } else if (arg == "--fps") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, options.fps) || options.fps < 1 || options.fps > 1000) {
                error = "--fps: expected 1 to 1000, got \"" + v + "\"";
                return std::nullopt;
            }
        } else if (arg == "--frames") {
            long long frames;
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, frames) || frames < 0) {
                error = "--frames: expected a whole number, got \"" + v + "\"";
                return std::nullopt;
            }
            options.frames = frames;
        } else if (arg == "--seconds") {
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            const double s = std::strtod(v.c_str(), &end);
            if (end == v.c_str() || *end != '\0' || !(s >= 0)) {
                error = "--seconds: expected a number of seconds, got \"" + v + "\"";
                return std::nullopt;
            }
            options.seconds = s;
        } else if (arg == "--size") {
            if (!value(v)) return std::nullopt;
            if (std::sscanf(v.c_str(), "%dx%d", &options.width, &options.height) != 2 || options.width < 16 ||
                options.height < 16 || options.width > 8192 || options.height > 8192) {
                error = "--size: expected WIDTHxHEIGHT, got \"" + v + "\"";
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
