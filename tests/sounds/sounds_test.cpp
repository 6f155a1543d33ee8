// Generates the sound files into a scratch folder and reads them back, the PCM with a parser
// of the test's own and the compressed music through SDL, the way the game's mixer sees them.
#include "soundgen/sounds.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"

namespace {

namespace fs = std::filesystem;

// When error is set the other fields may be half filled, so tests assert an empty error before
// using them.
struct Wav {
    std::string error;  // empty when the file parsed
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int> samples;  // decoded
};

// A file that cannot be opened gives an empty vector, which parseWav then reports as not being a
// RIFF/WAVE file.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian number by starting at its highest byte: 44 AC 00 00 gives 0xAC44, which is
// 44100. The index is not checked, so callers first make sure the bytes are there.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

// These are the format codes stored in a WAV file's fmt chunk.
constexpr int kPcm = 1, kImaAdpcm = 0x11;

// ADPCM is decoded by SDL, as the game's mixer decodes it.
std::vector<int> decodeWithSdl(const std::vector<std::uint8_t>& file, std::string& error) {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 hands the memory stream over to SDL, which frees it whether or not the load succeeds.
    if (SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, &spec, &buffer,
                       &length) == nullptr) {
        error = std::string("SDL cannot read it: ") + SDL_GetError();
        return {};
    }
    if (spec.format != AUDIO_S16SYS || spec.channels != 1) error = "SDL decodes it to another format";
    const auto* decoded = reinterpret_cast<const Sint16*>(buffer);
    // The length counts bytes and a sample takes two, hence the halving. The samples are copied
    // out before SDL's buffer is released.
    std::vector<int> samples(decoded, decoded + length / 2);
    SDL_FreeWAV(buffer);
    return samples;
}

// Walks the chunks instead of assuming a 44-byte header.
Wav parseWav(const std::vector<std::uint8_t>& b) {
    Wav w;
    // The size test has to stand first, since the comparisons after it read up to byte 12.
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        w.error = "not a RIFF/WAVE file";
        return w;
    }
    // The RIFF size leaves out the first 8 bytes, the tag and the size field itself.
    if (le(b, 4, 4) + 8 != b.size()) {
        w.error = "RIFF size does not match the file";
        return w;
    }
    bool haveFmt = false, haveData = false;
    std::size_t blockAlign = 0, factSamples = 0;
    // A chunk is a 4-byte name, a 4-byte size and then its body. The loop goes on while a whole
    // chunk header still fits.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 4));
        const std::size_t size = le(b, at + 4, 4);
        const std::size_t body = at + 8;
        // Checked before the body is read, so the fixed offsets below stay inside the file once
        // the chunk's own size is known to be large enough.
        if (body + size > b.size()) {
            w.error = "chunk " + id + " runs past the end";
            return w;
        }
        if (id == "fmt " && size >= 16) {
            w.format = static_cast<int>(le(b, body, 2));
            w.channels = static_cast<int>(le(b, body + 2, 2));
            w.rate = static_cast<int>(le(b, body + 4, 4));
            blockAlign = le(b, body + 12, 2);
            w.bits = static_cast<int>(le(b, body + 14, 2));
            const std::uint32_t byteRate = le(b, body + 8, 4);
            // For the effects this is 44100 * 1 * 16 / 8 = 88200 bytes a second.
            if (w.format == kPcm &&
                byteRate != static_cast<std::uint32_t>(w.rate * w.channels * w.bits / 8)) {
                w.error = "byte rate inconsistent";
                return w;
            }
            // A mono block has a 4-byte header that carries one sample, then two samples to a
            // byte, so a block of 256 bytes would hold 2 * 252 + 1 = 505. The tests run in this
            // order for a reason: the size makes offset 18 readable, and the block check keeps the
            // subtraction from wrapping and leaves a nonzero divisor for the byte rate.
            if (w.format == kImaAdpcm &&
                (size < 20 || blockAlign <= 4 || le(b, body + 18, 2) != 2 * (blockAlign - 4) + 1 ||
                 byteRate != static_cast<std::uint32_t>(w.rate) * blockAlign / le(b, body + 18, 2))) {
                w.error = "ADPCM block layout inconsistent";
                return w;
            }
            haveFmt = true;
        } else if (id == "fact" && size >= 4) {
            // The sample count the file claims. It is compared at the end with the number SDL
            // really decoded.
            factSamples = le(b, body, 4);
        } else if (id == "data" && haveFmt) {
            if (w.format == kImaAdpcm) {
                // The fmt check has already refused a block size of 4 or less, so this never
                // divides by zero.
                if (size % blockAlign != 0) {
                    w.error = "the last ADPCM block is cut short";
                    return w;
                }
                // SDL gets the whole file and not this chunk, because it parses the header itself.
                w.samples = decodeWithSdl(b, w.error);
            } else {
                // The cast to 16 bits brings the sign back: the bytes FF FF read as 65535 and
                // become -1.
                for (std::size_t i = 0; i + 1 < size; i += 2)
                    w.samples.push_back(static_cast<std::int16_t>(le(b, body + i, 2)));
            }
            haveData = true;
        }
        // RIFF pads chunks to an even length without counting the padding, so a chunk of 5 bytes
        // is followed by the next one after 6.
        at = body + size + (size & 1U);
    }
    // A missing chunk is reported ahead of anything else, while the fact comparison runs only if
    // no earlier error would be overwritten.
    if (!haveFmt || !haveData) w.error = "missing fmt or data chunk";
    else if (w.error.empty() && w.format == kImaAdpcm && factSamples != w.samples.size())
        w.error = "fact chunk disagrees with the data";
    return w;
}

// Loudness relative to full scale: a constant 16384 gives about -6 dB. Raising the mean square to
// at least 1 keeps the logarithm finite, so silence comes out near -90 dB, and an empty list
// divides by 1 instead of 0.
double rmsDb(const std::vector<int>& s) {
    double sum = 0;
    for (int v : s) sum += static_cast<double>(v) * v;
    return 10.0 * std::log10(std::max(sum / static_cast<double>(std::max<std::size_t>(s.size(), 1)), 1.0) /
                             (32768.0 * 32768.0));
}

// The factor is 20 here and 10 in rmsDb because this ratio is an amplitude and that one a power. A
// peak of 16384 gives about -6 dB on both scales.
double peakDb(const std::vector<int>& s) {
    int peak = 0;
    for (int v : s) peak = std::max(peak, std::abs(v));
    return 20.0 * std::log10(std::max(peak, 1) / 32768.0);
}

// The kind decides which checks apply. Effect and EffectLoop are PCM held to the common loudness,
// but only Effect has to begin and end in silence. EffectLoop and Music are both tested at the
// seam, and Music alone for repetition and coding noise.
enum class Kind { Effect, EffectLoop, Music };

struct Expected {
    const char* name;
    double minSeconds, maxSeconds;
    Kind kind = Kind::Effect;
    double barSeconds = 0;  // music: the length of one of its bars
};

// Equal minimum and maximum ask for an exact length. A music length holds a whole number of its
// bars: 64 s is 32 bars of 2 s and 65 s is 26 of 2.5 s. A bar of 240.0 / 108 is 2.222 s, and 28 of
// them make 62.22 s, hence the small range there. A new sound needs a row here, as the last
// SoundFiles test rejects any generated file without one.
const Expected kSounds[] = {
    {"spin_1", 1.6, 2.2},
    {"spin_2", 1.6, 2.2},
    {"spin_3", 1.6, 2.2},
    {"spin_4", 1.6, 2.2},
    {"reel_stop", 0.2, 0.3},
    {"bonus_symbol", 0.4, 0.6},
    {"scatter_award", 1.0, 1.4},
    {"bonus_word", 2.8, 3.2},
    {"bonus_start", 1.3, 1.7},
    {"bonus_music", 64.0, 64.0, Kind::Music, 2.0},
    {"chest_open", 0.7, 0.9},
    {"bonus_end", 1.3, 1.7},
    {"coin_count", 0.45, 0.55, Kind::EffectLoop},
    {"count_done", 0.7, 0.9},
    {"big_win", 2.3, 2.7},
    {"click", 0.04, 0.08},
    {"refusal", 0.3, 0.4},
    {"level_up", 1.2, 1.6},
    {"card_flip", 0.15, 0.2},
    {"card_pair", 0.5, 0.7},
    {"memory_win", 1.6, 2.0},
    {"wheel_tick", 0.06, 0.08},
    {"wheel_win", 1.5, 1.7},
    {"machine_music", 65.0, 65.0, Kind::Music, 2.5},
    {"race_start", 1.4, 1.8},
    {"hooves", 2.4, 2.4, Kind::EffectLoop},
    {"race_win", 1.6, 2.0},
    {"card_deal", 0.2, 0.25},
    {"card_win", 0.8, 1.0},
    {"card_lose", 0.9, 1.1},
    // Each machine's line-win jingle, music loop and big-win fanfare.
    {"win_jingle", 0.5, 1.2},
    {"cherry_nights_music", 62.2, 62.3, Kind::Music, 240.0 / 108},
    {"cherry_nights_win", 0.5, 1.2},
    {"cherry_nights_big_win", 2.0, 3.0},
    {"bar_royale_music", 64.0, 64.0, Kind::Music, 2.0},
    {"bar_royale_win", 0.5, 1.2},
    {"bar_royale_big_win", 2.0, 3.0},
    {"lucky_sevens_music", 60.0, 60.0, Kind::Music, 1.5},
    {"lucky_sevens_win", 0.5, 1.2},
    {"lucky_sevens_big_win", 2.0, 3.0},
    {"star_jackpot_music", 60.0, 60.0, Kind::Music, 1.875},
    {"star_jackpot_win", 0.5, 1.2},
    {"star_jackpot_big_win", 2.0, 3.0},
};

// The process id keeps test runs going on at the same time apart, and the tag separates the
// folders within one run.
fs::path scratch(const char* tag) {
    return fs::temp_directory_path() / ("zorvella-sounds-" + std::string(tag) + "-" + std::to_string(::getpid()));
}

class SoundFiles : public ::testing::Test {
protected:
    // The sounds are generated once for the whole suite and the tests only read them. The result
    // is kept in written_ and asserted at the start of each test, so a failed generation is
    // reported there and not as a series of unreadable files.
    static void SetUpTestSuite() {
        dir_ = scratch("a");
        fs::remove_all(dir_);
        written_ = soundgen::writeAll(dir_);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    static Wav load(const char* name) { return parseWav(readBytes(dir_ / (std::string(name) + ".wav"))); }

    static inline fs::path dir_;
    static inline bool written_ = false;
};

// The effects at the device's rate in 16-bit PCM; the music at half of it in IMA ADPCM, which
// takes a quarter of the bytes.
TEST_F(SoundFiles, EverySoundIsMonoOfItsFormatAndLength) {
    ASSERT_TRUE(written_);
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        const Wav w = load(e.name);
        ASSERT_EQ(w.error, "");
        const bool music = e.kind == Kind::Music;
        EXPECT_EQ(w.format, music ? kImaAdpcm : kPcm);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, music ? 22050 : 44100);
        EXPECT_EQ(w.bits, music ? 4 : 16);
        // Taken from the decoded samples and not from a header field, so a wrong length in the
        // data itself is noticed.
        const double seconds = static_cast<double>(w.samples.size()) / w.rate;
        EXPECT_GE(seconds, e.minSeconds - 1e-9);
        EXPECT_LE(seconds, e.maxSeconds + 1e-9);
        // Loops are left out because their two ends have to fit each other, not silence. The limit
        // of 16 is 1/2048 of full scale, about -66 dB.
        if (e.kind == Kind::Effect && !w.samples.empty()) {
            // One-shots start and end on silence, so cutting them off never clicks.
            EXPECT_LE(std::abs(w.samples.front()), 16);
            EXPECT_LE(std::abs(w.samples.back()), 16);
        }
    }
}

// One loudness for every effect, the click as loud as the refusal; peaks below full scale.
TEST_F(SoundFiles, EveryEffectHasOneLoudnessWithinThreeDecibels) {
    ASSERT_TRUE(written_);
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        const Wav w = load(e.name);
        ASSERT_EQ(w.error, "");
        // Music is held to a peak between -4.5 and -2 dB, roughly 19500 to 26000 of 32768,
        // measured after decoding. The RMS target below is for effects only.
        if (e.kind == Kind::Music) {
            EXPECT_LT(peakDb(w.samples), -2.0);
            EXPECT_GT(peakDb(w.samples), -4.5);
            continue;
        }
        EXPECT_NEAR(rmsDb(w.samples), soundgen::kEffectRmsDb, 3.0) << "RMS of the whole file, dB";
        // The extra 0.01 dB leaves room for rounding to whole sample values.
        EXPECT_LE(peakDb(w.samples), soundgen::kEffectCeilingDb + 0.01);
    }
}

TEST_F(SoundFiles, LoopsJoinWithoutAJump) {
    ASSERT_TRUE(written_);
    for (const Expected& e : kSounds) {
        if (e.kind == Kind::Effect) continue;
        SCOPED_TRACE(e.name);
        const Wav w = load(e.name);
        ASSERT_EQ(w.error, "");
        const std::vector<int>& s = w.samples;
        // The comparisons below reach three samples in from the end and three from the start.
        ASSERT_GE(s.size(), 4U);
        const std::size_t n = s.size();
        // When the loop plays on, the last sample is followed directly by the first, so their
        // difference is the step heard at the join.
        const int seam = std::abs(s[0] - s[n - 1]);
        EXPECT_LE(seam, 32768 / 20) << "first and last samples too far apart";
        // A click is a step much larger than the ones right beside it.
        const int beside = std::max({std::abs(s[n - 1] - s[n - 2]), std::abs(s[n - 2] - s[n - 3]),
                                     std::abs(s[1] - s[0]), std::abs(s[2] - s[1])});
        // If the steps beside the seam reach 100, the seam may reach 308. The added 8 keeps a
        // nearly flat passage from failing over a difference of a few units.
        EXPECT_LE(seam, 3 * beside + 8);
    }
}

// A minute of music that is not a short loop played over: moved by any whole number of bars,
// the tune, the chords and the bass (below 1.5 kHz, where the random hats do not reach) differ.
TEST_F(SoundFiles, EachMusicLoopLastsAMinuteWithoutRepeatingAShorterOne) {
    ASSERT_TRUE(written_);
    for (const Expected& e : kSounds) {
        if (e.kind != Kind::Music) continue;
        SCOPED_TRACE(e.name);
        const Wav w = load(e.name);
        ASSERT_EQ(w.error, "");
        ASSERT_GE(static_cast<double>(w.samples.size()) / w.rate, 60.0);
        // Low-passed by a running mean over a third of a millisecond's worth of samples, circularly.
        std::vector<double> low(w.samples.size());
        // Eight samples at 22050 a second last about 0.36 ms. The index wraps round the end
        // because the music is a loop.
        constexpr int kWidth = 8;
        const std::size_t n = w.samples.size();
        for (std::size_t i = 0; i < n; ++i) {
            double sum = 0;
            for (int k = 0; k < kWidth; ++k) sum += w.samples[(i + static_cast<std::size_t>(k)) % n];
            low[i] = sum / kWidth;
        }
        // The energy of the filtered loop, used below to make the difference independent of how
        // loud the music is.
        double power = 0;
        for (double v : low) power += v * v;
        // At 22050 samples a second a bar of 240.0 / 108 s is exactly 49000 samples, while one of
        // 1.875 s is 41343.75 and gets rounded to 41344.
        const auto bar = static_cast<std::size_t>(std::lround(e.barSeconds * w.rate));
        double closest = 1e300;
        // Compares the loop with itself moved by one bar, two bars and so on. The ratio is 0 for
        // an exact repeat and about 2 for passages that have nothing in common. The smallest ratio
        // counts, as a single matching shift is enough to make the music a shorter loop.
        for (std::size_t shift = bar; shift < n; shift += bar) {
            double difference = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const double d = low[(i + shift) % n] - low[i];
                difference += d * d;
            }
            closest = std::min(closest, difference / power);
        }
        // A ratio of 0.5 corresponds to a correlation of 0.75 between the loop and its moved self.
        EXPECT_GT(closest, 0.5) << "moved by some number of bars, the loop comes back to itself";
    }
}

// The compressed music, as SDL decodes it, keeps the rendered music's shape.
TEST_F(SoundFiles, TheCompressedMusicIsCloseToWhatWasRendered) {
    ASSERT_TRUE(written_);
    std::map<std::string, soundgen::Buffer> rendered;
    // Renders everything again in memory, since the files hold only the compressed form. The
    // result is keyed by name so that it can be matched with the table.
    for (soundgen::Sound& sound : soundgen::renderAll()) rendered[sound.name] = std::move(sound.samples);
    for (const Expected& e : kSounds) {
        if (e.kind != Kind::Music) continue;
        SCOPED_TRACE(e.name);
        const Wav w = load(e.name);
        ASSERT_EQ(w.error, "");
        const soundgen::Buffer& source = rendered[e.name];
        // A name that was not rendered gives an empty buffer and stops here. Equal sizes also make
        // the shared index in the loop below valid.
        ASSERT_EQ(source.size(), w.samples.size());
        double signal = 0, noise = 0;
        for (std::size_t i = 0; i < source.size(); ++i) {
            // Rendered samples are fractions of full scale and are brought to the 16-bit range
            // before they are compared.
            const double wanted = source[i] * 32767.0;
            signal += wanted * wanted;
            noise += (w.samples[i] - wanted) * (w.samples[i] - wanted);
        }
        // 25 dB means the coding error carries less than 1/316 of the music's power.
        EXPECT_GT(10.0 * std::log10(signal / noise), 25.0) << "signal to coding noise, dB";
    }
}

TEST_F(SoundFiles, EveryRunWritesTheSameBytes) {
    ASSERT_TRUE(written_);
    const fs::path again = scratch("b");
    fs::remove_all(again);
    // Writes a second complete set within the same process, so random parts such as the hats have
    // to start from the same state at each call.
    ASSERT_TRUE(soundgen::writeAll(again));
    for (const Expected& e : kSounds) {
        const std::string file = std::string(e.name) + ".wav";
        // Compared inside EXPECT_TRUE so that a failure names the file without printing the
        // contents of two byte vectors.
        EXPECT_TRUE(readBytes(dir_ / file) == readBytes(again / file)) << file;
    }
    fs::remove_all(again);
}

// A sound the game names in its data or its code that the generator does not write plays as
// silence; one the generator writes that the table above leaves out escapes every check here.
TEST_F(SoundFiles, TheGameNamesOnlyGeneratedSoundsAndTheTableChecksThemAll) {
    ASSERT_TRUE(written_);
    std::set<std::string> named;
    // Finds only complete names in double quotes made of lower-case letters, digits and
    // underscores. A name the code puts together from pieces goes unnoticed.
    const std::regex quotedWav("\"([a-z0-9_]+\\.wav)\"");
    for (const char* folder : {"assets", "src"}) {
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(fs::path(ZV_SOURCE_ROOT) / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".json" && ext != ".cpp" && ext != ".h") continue;
            const std::vector<std::uint8_t> bytes = readBytes(entry.path());
            const std::string text(bytes.begin(), bytes.end());
            for (std::sregex_iterator m(text.begin(), text.end(), quotedWav), end; m != end; ++m)
                named.insert((*m)[1].str());
        }
    }
    // Without this, a wrong source folder or a pattern that no longer matches would leave the set
    // nearly empty and the loop below would pass without checking much.
    EXPECT_GT(named.size(), 20U) << "the scan found too few names to be reading the game's files";
    for (const std::string& file : named)
        EXPECT_TRUE(fs::exists(dir_ / file)) << file << " is named but not generated";

    std::set<std::string> inTable;
    for (const Expected& e : kSounds) inTable.insert(std::string(e.name) + ".wav");
    // The opposite direction: each file in the folder needs its row in the table.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_))
        EXPECT_TRUE(inTable.count(entry.path().filename().string()))
            << entry.path().filename() << " is not in the table";
}

TEST(SoundWriter, UnwritableFolderIsLoggedAndReported) {
    const fs::path blocker = scratch("blocker");
    fs::remove_all(blocker);
    // A regular file cannot contain a folder, so creating "sounds" beneath it fails whatever
    // rights the test runs with.
    std::ofstream(blocker) << "a file where a folder should be";
    platform::log::Capture capture;
    // The expected error stays out of the test output while the capture still records it. The
    // check in between is an EXPECT and not an ASSERT, so the echo is turned on again even when it
    // fails.
    platform::log::setEcho(false);
    EXPECT_FALSE(soundgen::writeAll(blocker / "sounds"));
    platform::log::setEcho(true);
    EXPECT_TRUE(capture.contains("cannot create"));
    fs::remove(blocker);
}

}  // namespace
