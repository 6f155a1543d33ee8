/*
 * Converts booleans and clock times to and from stored values. Writing a time goes through
 * ticksOf, which clamps it, then encodeLocalTime, which adds the local mark; reading goes through
 * decodeTime, which checks the text, then timeOf, which checks the range. No state is kept between
 * calls: the caller passes the store and the string that receives the text.
 */
#include "profile/prefs_codec.h"

#include <charconv>
#include <cstdint>
#include <ratio>

#include "platform/core/log.h"

namespace profile {
namespace {

using Clock = std::chrono::system_clock;
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kEpochSeconds = 62'135'596'800;             // 0001-01-01 to 1970-01-01
constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;      // 9999-12-31 23:59:59.9999999
constexpr std::int64_t kMaxSeconds = kMaxTicks / kTicksPerSecond;  // since 0001-01-01
constexpr std::uint64_t kLocalBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kUtcBit = std::uint64_t{1} << 62;
// The low 62 bits; kMaxTicks is below 2^62, so a valid count never reaches the kind bits.
constexpr std::uint64_t kTickMask = kUtcBit - 1;

// Works in whole seconds plus a remainder so that no step multiplies a count that could overflow,
// whether the clock counts nanoseconds (a few centuries) or microseconds (beyond year 9999).
static_assert(std::ratio_less_equal_v<Clock::period, std::ratio<1>>);

std::int64_t ticksOf(Clock::time_point time) {
    const Clock::duration sinceEpoch = time.time_since_epoch();
    std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
    Clock::duration rest = sinceEpoch % std::chrono::seconds(1);
    // The cast truncates toward zero, so a time before 1970 leaves a negative remainder: half a
    // second before it gives 0 and -0.5 s, turned here into -1 and +0.5 s.
    if (rest < Clock::duration::zero()) {
        rest += std::chrono::seconds(1);
        --seconds;
    }
    // Times outside years 1 to 9999 are clamped to the nearer end, so encoding has no failure to
    // report.
    if (seconds < -kEpochSeconds) return 0;
    if (seconds > kMaxSeconds - kEpochSeconds) return kMaxTicks;
    return (seconds + kEpochSeconds) * kTicksPerSecond + std::chrono::floor<Ticks>(rest).count();
}

std::optional<Clock::time_point> timeOf(std::int64_t ticks) {
    if (ticks < 0 || ticks > kMaxTicks) return std::nullopt;
    const std::int64_t seconds = ticks / kTicksPerSecond - kEpochSeconds;
    const Ticks rest{ticks % kTicksPerSecond};
    // Both limits truncate toward zero, so the lowest whole second still fits the clock's unit,
    // and the remainder, never negative, only moves up from it.
    constexpr std::int64_t lowest =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::duration::min()).count();
    constexpr std::int64_t highest =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::duration::max()).count();
    // highest itself is excluded: its count of seconds fits but adding the remainder may not.
    if (seconds < lowest || seconds >= highest) return std::nullopt;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(seconds)) +
                             std::chrono::duration_cast<Clock::duration>(rest));
}

std::string shortened(const std::string& text) {
    constexpr size_t limit = 48;
    return text.size() <= limit ? text : text.substr(0, limit) + "...";
}

}  // namespace

void setBoolPrefs(platform::KeyValueStore& store, const std::string& key, bool value) {
    store.setInt(key, value ? 1 : 0);
}

bool getBoolPrefs(const platform::KeyValueStore& store, const std::string& key) {
    return store.getInt(key, 0) == 1;
}

std::string encodeLocalTime(Clock::time_point time) {
    // Bit 63 is the sign bit, so the text is negative: 1970-01-01 is 621355968000000000 ticks and
    // is written as -8602016068854775808.
    const auto bits = static_cast<std::uint64_t>(ticksOf(time)) | kLocalBit;
    return std::to_string(static_cast<std::int64_t>(bits));
}

std::optional<Clock::time_point> decodeTime(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so without the end check "12x" would
    // pass as 12.
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    const auto bits = static_cast<std::uint64_t>(value);
    if ((bits & kLocalBit) != 0 && (bits & kUtcBit) != 0) return std::nullopt;
    return timeOf(static_cast<std::int64_t>(bits & kTickMask));
}

void setTimePrefs(platform::KeyValueStore& store, const std::string& key, Clock::time_point value,
                  std::string& lastText) {
    lastText = encodeLocalTime(value);
    store.setString(key, lastText);
}

Clock::time_point getTimePrefs(platform::KeyValueStore& store, const std::string& key, Clock::time_point now,
                               std::string& lastText) {
    const std::string text = store.getString(key, {});
    if (!text.empty()) {
        if (const auto time = decodeTime(text)) {
            // The text is kept as read, not encoded anew, so a UTC or unspecified mark survives.
            lastText = text;
            return *time;
        }
        platform::log::warning("profile: " + key + " holds \"" + shortened(text) +
                               "\", which is not a date-time; starting it again from now");
    }
    // Reached silently for an empty text and after the warning for a damaged one.
    setTimePrefs(store, key, now, lastText);
    return now;
}

}  // namespace profile
