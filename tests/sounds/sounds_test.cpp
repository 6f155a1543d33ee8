// Generates the sound files into a scratch folder and reads them back with a
// parser of the test's own, the way the game's mixer will see them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "soundgen/sounds.h"

namespace {

namespace fs = std::filesystem;

// Holds what parseWav got out of one file. When error is set, the other fields keep whatever was
// read before the fault, so test error first.
struct Wav {
    std::string error;  // empty when the file parsed
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int> samples;
};

// A file that cannot be opened gives an empty vector, which parseWav then reports as not being a
// RIFF/WAVE file.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds a little-endian number from its highest byte down, so 44 AC 00 00 gives 0xAC44, which is
// 44100. It does not check the range, so the caller must know that at + bytes lies within b.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

// Walks the chunks instead of assuming a 44-byte header.
Wav parseWav(const std::vector<std::uint8_t>& b) {
    Wav w;
    // The size test comes first, because the two comparisons after it reach up to byte 12.
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        w.error = "not a RIFF/WAVE file";
        return w;
    }
    // The RIFF size leaves out its own eight leading bytes, so a file of 1044 bytes must state
    // 1036.
    if (le(b, 4, 4) + 8 != b.size()) {
        w.error = "RIFF size does not match the file";
        return w;
    }
    bool haveFmt = false, haveData = false;
    // The first chunk follows the 12-byte RIFF/WAVE head. Fewer than eight bytes left over cannot
    // hold a chunk header and end the walk.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 4));
        const std::size_t size = le(b, at + 4, 4);
        const std::size_t body = at + 8;
        // The size comes from the file, so it is checked before the body is touched; the reads
        // below rely on this.
        if (body + size > b.size()) {
            w.error = "chunk " + id + " runs past the end";
            return w;
        }
        // The last field read sits at body + 14 and is two bytes long, hence the minimum of 16. A
        // shorter chunk is skipped and ends up reported as missing.
        if (id == "fmt " && size >= 16) {
            w.format = static_cast<int>(le(b, body, 2));
            w.channels = static_cast<int>(le(b, body + 2, 2));
            w.rate = static_cast<int>(le(b, body + 4, 4));
            w.bits = static_cast<int>(le(b, body + 14, 2));
            // For 44100 Hz, one channel and 16 bits the stored byte rate must be 44100 * 1 * 16 /
            // 8 = 88200.
            if (le(b, body + 8, 4) != static_cast<std::uint32_t>(w.rate * w.channels * w.bits / 8)) {
                w.error = "byte rate inconsistent";
                return w;
            }
            haveFmt = true;
        } else if (id == "data") {
            // Samples are taken as 16-bit whatever the bits field says. The cast restores the
            // sign, so 0xFFFF becomes -1, and an odd last byte is left out.
            for (std::size_t i = 0; i + 1 < size; i += 2) {
                w.samples.push_back(static_cast<std::int16_t>(le(b, body + i, 2)));
            }
            haveData = true;
        }
        // Chunks are padded to an even length: a body of 5 bytes moves on by 6. Without the extra
        // byte the next id would be read one byte early.
        at = body + size + (size & 1U);
    }
    if (!haveFmt || !haveData) w.error = "missing fmt or data chunk";
    return w;
}

// Both bounds are inclusive, and equal bounds demand an exact length. The loop flag swaps the
// silent-ends check for the seam check.
struct Expected {
    const char* name;
    double minSeconds, maxSeconds;
    bool loop;
};

const Expected kSounds[] = {
    {"spin_1", 1.6, 2.2, false},       {"spin_2", 1.6, 2.2, false},      {"spin_3", 1.6, 2.2, false},
    {"spin_4", 1.6, 2.2, false},       {"reel_stop", 0.2, 0.3, false},   {"bonus_symbol", 0.4, 0.6, false},
    {"scatter_award", 1.0, 1.4, false}, {"bonus_word", 2.8, 3.2, false}, {"bonus_start", 1.3, 1.7, false},
    {"bonus_music", 8.0, 8.0, true},   {"chest_open", 0.7, 0.9, false},  {"bonus_end", 1.3, 1.7, false},
    {"coin_count", 0.45, 0.55, true},  {"count_done", 0.7, 0.9, false},  {"big_win", 2.3, 2.7, false},
    {"click", 0.04, 0.08, false},      {"refusal", 0.3, 0.4, false},     {"level_up", 1.2, 1.6, false},
    {"card_flip", 0.15, 0.2, false},   {"card_pair", 0.5, 0.7, false},   {"memory_win", 1.6, 2.0, false},
    {"wheel_tick", 0.06, 0.08, false}, {"wheel_win", 1.5, 1.7, false},
    {"machine_music", 10.0, 10.0, true},
    {"race_start", 1.4, 1.8, false},  {"hooves", 2.4, 2.4, true},      {"race_win", 1.6, 2.0, false},
    {"card_deal", 0.2, 0.25, false},  {"card_win", 0.8, 1.0, false},   {"card_lose", 0.9, 1.1, false},
};

// The process id keeps test runs side by side apart, and the tag keeps the folders within one run
// apart.
fs::path scratch(const char* tag) {
    return fs::temp_directory_path() / ("zorvella-sounds-" + std::string(tag) + "-" + std::to_string(::getpid()));
}

// Generates the sounds once for the whole suite. The tests share dir_ and must only read from it.
class SoundFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = scratch("a");
        // A folder left by an earlier process with the same id would otherwise mix its files into
        // this run.
        fs::remove_all(dir_);
        written_ = soundgen::writeAll(dir_);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    static Wav load(const char* name) { return parseWav(readBytes(dir_ / (std::string(name) + ".wav"))); }

    static inline fs::path dir_;
    static inline bool written_ = false;
};

TEST_F(SoundFiles, EverySoundIsMono16BitPcmOfItsLengthAndLevel) {
    ASSERT_TRUE(written_);
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        const Wav w = load(e.name);
        ASSERT_EQ(w.error, "");
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, 44100);
        EXPECT_EQ(w.bits, 16);
        const double seconds = static_cast<double>(w.samples.size()) / 44100.0;
        // The small tolerance absorbs rounding for the exact lengths, such as 8.0 seconds, which
        // is 352800 samples.
        EXPECT_GE(seconds, e.minSeconds - 1e-9);
        EXPECT_LE(seconds, e.maxSeconds + 1e-9);

        int peak = 0;
        for (int s : w.samples) peak = std::max(peak, std::abs(s));
        // The floor of 1 keeps log10 away from zero, so a silent file comes out near -90 dB and
        // fails the lower bound. The two limits allow peaks from about 19519 to 26028.
        const double peakDb = 20.0 * std::log10(std::max(peak, 1) / 32768.0);
        // Headroom below full scale, yet loud enough to be heard.
        EXPECT_LT(peakDb, -2.0);
        EXPECT_GT(peakDb, -4.5);

        if (!e.loop && !w.samples.empty()) {
            // One-shots start and end on silence, so cutting them off never clicks.
            EXPECT_LE(std::abs(w.samples.front()), 16);
            EXPECT_LE(std::abs(w.samples.back()), 16);
        }
    }
}

TEST_F(SoundFiles, LoopsJoinWithoutAJump) {
    ASSERT_TRUE(written_);
    for (const Expected& e : kSounds) {
        if (!e.loop) continue;
        SCOPED_TRACE(e.name);
        const Wav w = load(e.name);
        ASSERT_EQ(w.error, "");
        const std::vector<int>& s = w.samples;
        // Keeps the indices n - 3 and 2 used below within the samples.
        ASSERT_GE(s.size(), 4U);
        const std::size_t n = s.size();
        // The step heard when playback wraps from the last sample to the first.
        const int seam = std::abs(s[0] - s[n - 1]);
        EXPECT_LE(seam, 32768 / 20) << "first and last samples too far apart";
        // A click is a step much larger than the ones right beside it.
        const int beside = std::max({std::abs(s[n - 1] - s[n - 2]), std::abs(s[n - 2] - s[n - 3]),
                                     std::abs(s[1] - s[0]), std::abs(s[2] - s[1])});
        // The extra 8 lets a nearly flat join pass: neighbours that do not move at all still allow
        // a seam of 8, and steps of 100 allow 308.
        EXPECT_LE(seam, 3 * beside + 8);
    }
}

TEST_F(SoundFiles, EveryRunWritesTheSameBytes) {
    ASSERT_TRUE(written_);
    const fs::path again = scratch("b");
    fs::remove_all(again);
    ASSERT_TRUE(soundgen::writeAll(again));
    for (const Expected& e : kSounds) {
        const std::string file = std::string(e.name) + ".wav";
        EXPECT_TRUE(readBytes(dir_ / file) == readBytes(again / file)) << file;
    }
    fs::remove_all(again);
}

TEST(SoundWriter, UnwritableFolderIsLoggedAndReported) {
    const fs::path blocker = scratch("blocker");
    fs::remove_all(blocker);
    // The temporary stream closes at the end of this statement, so the plain file is in place
    // before writeAll tries to create a folder beneath it.
    std::ofstream(blocker) << "a file where a folder should be";
    platform::log::Capture capture;
    platform::log::setEcho(false);
    EXPECT_FALSE(soundgen::writeAll(blocker / "sounds"));
    platform::log::setEcho(true);
    EXPECT_TRUE(capture.contains("cannot create"));
    fs::remove(blocker);
}

}  // namespace
