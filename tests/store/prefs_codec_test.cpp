/*
 * Checks how booleans and instants become preference values and how they are read back. An instant
 * is stored as decimal text of a 64-bit number: a count of 100-nanosecond ticks with the kind in
 * its top two bits. The codec is first called directly against texts worked out by hand, then
 * through a memory store, where unusable text has to be replaced by the current time. The time
 * zone and the log echo belong to the whole process, so the tests change them through guards that
 * act again when their scope ends.
 */
#include "profile/prefs_codec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/store.h"

using namespace std::chrono;
using Time = system_clock::time_point;

namespace {

// Counts from midnight UTC of the given day, so the result does not depend on TZ. The date is not
// validated.
Time utc(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

// Silences the log echo for a scope. The end of the scope turns the echo on whatever it was
// before, so use one guard at a time.
struct Quiet {
    Quiet() { platform::log::setEcho(false); }
    ~Quiet() { platform::log::setEcho(true); }
};

// Sets TZ for its lifetime and puts the old one back.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // The text is copied, since the setenv call below may invalidate the pointer from getenv.
        // An empty old_ means TZ was not set, which differs from TZ set to an empty text.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        // localtime_r is not required to look at TZ by itself, so the new zone has to be made
        // known here.
        tzset();
    }
    ~TimeZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would put the old zone back a second time, possibly in the middle of another guard's
    // life.
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace

TEST(BoolPrefs, OnlyExactlyOneIsTrue) {
    struct Case {
        const char* name;
        std::function<void(platform::KeyValueStore&)> store;
        bool expected;
    };
    // Float and text values that look like one must still read as false, because the kind counts
    // as well as the value.
    const std::vector<Case> cases{
        {"missing", [](auto&) {}, false},
        {"1", [](auto& s) { s.setInt("AgreeBool", 1); }, true},
        {"0", [](auto& s) { s.setInt("AgreeBool", 0); }, false},
        {"2", [](auto& s) { s.setInt("AgreeBool", 2); }, false},
        {"-1", [](auto& s) { s.setInt("AgreeBool", -1); }, false},
        {"float 1", [](auto& s) { s.setFloat("AgreeBool", 1.0f); }, false},
        {"text 1", [](auto& s) { s.setString("AgreeBool", "1"); }, false},
        {"written true", [](auto& s) { profile::setBoolPrefs(s, "AgreeBool", true); }, true},
        {"written false", [](auto& s) { profile::setBoolPrefs(s, "AgreeBool", false); }, false},
    };
    const Quiet quiet;
    for (const Case& c : cases) {
        // A fresh store per case keeps one case's value from answering for the next, above all for
        // the missing key.
        auto s = platform::makeMemoryStore();
        c.store(*s);
        EXPECT_EQ(profile::getBoolPrefs(*s, "AgreeBool"), c.expected) << c.name;
    }
    auto s = platform::makeMemoryStore();
    profile::setBoolPrefs(*s, "AgreeBool", true);
    // Reads the raw int with a fallback of -1, so a key that was never written cannot pass for a
    // stored 0.
    EXPECT_EQ(s->getInt("AgreeBool", -1), 1);
    profile::setBoolPrefs(*s, "AgreeBool", false);
    EXPECT_EQ(s->getInt("AgreeBool", -1), 0);
}

// Ticks worked out by hand: (unix seconds + 62135596800) * 10^7, then minus 2^63 for the local bit.
TEST(TimeText, KnownInstantsEncodeAndDecode) {
    struct Case {
        Time time;
        const char* text;
    };
    // For 2026-01-01 the sum is 1767225600 + 62135596800 = 63902822400 seconds, or
    // 639028224000000000 ticks; taking off 2^63 gives the first text. The last two cases lie one
    // tick on either side of 1970.
    const std::vector<Case> cases{
        {utc(2026, 1, 1), "-8584343812854775808"},
        {utc(2026, 3, 14, 14, 30), "-8584281082854775808"},
        {utc(1970, 1, 1), "-8602016068854775808"},
        {utc(1970, 1, 1) + nanoseconds(100), "-8602016068854775807"},
        {utc(1970, 1, 1) - nanoseconds(100), "-8602016068854775809"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(profile::encodeLocalTime(c.time), c.text);
        EXPECT_EQ(profile::decodeTime(c.text), c.time) << c.text;
    }
    // Finer than a tick rounds down, also before 1970.
    EXPECT_EQ(profile::encodeLocalTime(utc(1970, 1, 1) + nanoseconds(199)), "-8602016068854775807");
    // Rounding towards zero would give the text of 1970 itself, ending in 808; rounding down gives
    // the tick before it.
    EXPECT_EQ(profile::encodeLocalTime(utc(1970, 1, 1) - nanoseconds(1)), "-8602016068854775809");
}

TEST(TimeText, UtcAndUnspecifiedKindsReadAsUtcTicks) {
    // The number is 2^62 + 639028224000000000. The kind bits are stripped and the same ticks
    // remain as in the next line, so both give one instant.
    EXPECT_EQ(profile::decodeTime("5250714242427387904"), utc(2026, 1, 1)) << "bit 62: UTC";
    EXPECT_EQ(profile::decodeTime("639028224000000000"), utc(2026, 1, 1)) << "no kind bits";
    EXPECT_EQ(profile::decodeTime("0639028224000000000"), utc(2026, 1, 1))
        << "leading zeros are still a number";
}

TEST(TimeText, MalformedTextIsRejected) {
    // The decoder must use up the whole text and accept a minus sign as the only extra. The entry
    // with an explicit length of 21 carries a NUL after 20 good characters, which a reader of C
    // strings would miss. The three entries past 9999-12-31 all come down to 3155378976000000000
    // ticks once their kind is removed.
    const std::vector<std::string> texts{
        "",
        " ",
        "abc",
        "12a",
        " -8584343812854775808",
        "-8584343812854775808 ",
        "+639028224000000000",
        "1.5",
        "0x10",
        "--1",
        "-",
        std::string("-8584343812854775808\0", 21),
        "99999999999999999999",   // past 64 bits
        "-99999999999999999999",  // past 64 bits
        "-3972657794427387904",   // both kind bits set
        "-6067993060854775808",   // local, one tick past 9999-12-31
        "3155378976000000000",    // unspecified, one tick past 9999-12-31
        "7767064994427387904",    // UTC, one tick past 9999-12-31
    };
    for (const std::string& text : texts)
        EXPECT_EQ(profile::decodeTime(text), std::nullopt) << '"' << text << '"';
}

TEST(TimeText, ClockExtremesNeitherOverflowNorDrift) {
    for (const Time t : {Time::min(), Time::max(), Time{}, system_clock::now()}) {
        const std::string text = profile::encodeLocalTime(t);
        const auto back = profile::decodeTime(text);
        // The very ends of the clock may not come back, but what comes back is the same instant to a tick.
        if (back) {
            // Rounding down to a tick loses less than 100 nanoseconds, so the bound is strict.
            EXPECT_LT(abs(*back - t), nanoseconds(100)) << text;
        }
    }
    // Without this check the loop above would also pass if decoding gave nothing at all.
    EXPECT_NE(profile::decodeTime(profile::encodeLocalTime(system_clock::now())), std::nullopt);
}

TEST(TimePrefs, SameInstantReadInAnotherTimeZone) {
    auto s = platform::makeMemoryStore();
    std::string written, read;
    Time stored;
    {
        // In this notation the sign counts hours west of Greenwich, so EST+5 is UTC-5 and JST-9
        // further down is UTC+9.
        const TimeZone zone("EST+5");
        std::tm local{};
        local.tm_year = 2026 - 1900;
        // Months count from zero, so 2 is March.
        local.tm_mon = 2;
        local.tm_mday = 14;
        local.tm_hour = 9;
        local.tm_min = 30;
        // A negative value leaves it to mktime to find out whether daylight saving applies.
        local.tm_isdst = -1;
        stored = system_clock::from_time_t(std::mktime(&local));
        // Checks the test's own conversion before the codec is involved: 09:30 plus five hours is
        // 14:30 UTC.
        ASSERT_EQ(stored, utc(2026, 3, 14, 14, 30));
        profile::setTimePrefs(*s, "LastFreeBonus", stored, written);
    }
    EXPECT_EQ(written, "-8584281082854775808");
    EXPECT_EQ(s->getString("LastFreeBonus"), written);
    // The first guard ended with the block above. This one lasts to the end of the test, so both
    // the read and localtime_r run in the new zone.
    const TimeZone zone("JST-9");
    // The time offered as now lies years away from the stored one, so falling back to it would
    // show.
    const Time back = profile::getTimePrefs(*s, "LastFreeBonus", utc(2030, 1, 1), read);
    EXPECT_EQ(back, stored);
    EXPECT_EQ(read, written);
    const std::time_t t = system_clock::to_time_t(back);
    std::tm local{};
    localtime_r(&t, &local);
    EXPECT_EQ(local.tm_mday, 14);
    EXPECT_EQ(local.tm_hour, 23) << "09:30 in UTC-5 is 23:30 in UTC+9";
    EXPECT_EQ(local.tm_min, 30);
}

TEST(TimePrefs, EmptyOrDamagedTextBecomesNow) {
    const Time now = utc(2026, 5, 2, 8, 0, 0);
    const std::string nowText = profile::encodeLocalTime(now);
    struct Case {
        const char* name;
        std::function<void(platform::KeyValueStore&)> store;
        // True demands a log line that names the key; false leaves the log unchecked.
        bool logs;
    };
    const std::vector<Case> cases{
        {"missing", [](auto&) {}, false},
        {"empty", [](auto& s) { s.setString("LastFreeBonus", ""); }, false},
        {"not a number", [](auto& s) { s.setString("LastFreeBonus", "yesterday"); }, true},
        {"out of range", [](auto& s) { s.setString("LastFreeBonus", "-6067993060854775808"); }, true},
        {"another kind", [](auto& s) { s.setInt("LastFreeBonus", 5); }, false},
    };
    const Quiet quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = platform::makeMemoryStore();
        c.store(*s);
        // Any text left from before must be overwritten, also when the store holds nothing.
        std::string lastText = "stale";
        const platform::log::Capture capture;
        EXPECT_EQ(profile::getTimePrefs(*s, "LastFreeBonus", now, lastText), now);
        // The replacement goes into the store as well, so a later read finds a valid time instead
        // of the damaged text.
        EXPECT_EQ(s->getString("LastFreeBonus"), nowText) << "now is stored";
        EXPECT_EQ(lastText, nowText);
        if (c.logs) {
            EXPECT_TRUE(capture.contains("LastFreeBonus")) << capture.text();
        }
    }
    auto s = platform::makeMemoryStore();
    s->setString("LastFreeBonus", "-8584343812854775808");
    std::string lastText;
    EXPECT_EQ(profile::getTimePrefs(*s, "LastFreeBonus", now, lastText), utc(2026, 1, 1));
    EXPECT_EQ(s->getString("LastFreeBonus"), "-8584343812854775808") << "a sound value is left alone";
    EXPECT_EQ(lastText, "-8584343812854775808");
}
