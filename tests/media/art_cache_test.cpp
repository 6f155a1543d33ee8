// The rasterised art kept between runs: what comes back is what was kept, and a file that
// is damaged in any way is a miss with one log line, never a wrong picture.
#include "platform/sdl/art_cache.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "media/media_test_support.h"
#include "platform/core/log.h"

namespace {

namespace fs = std::filesystem;
using platform::ArtDiskCache;
using namespace media_test;

// Stores a small patterned picture under a content number and a size, changes or adds files in the
// folder, and checks what a cache on that folder gives back, logs and leaves on disk. The fixture
// owns the stored picture, and a surface returned by find belongs to the test, which frees it. The
// log is captured only around the call under test, so lines from the preparation are not counted.
constexpr glm::ivec2 kSize{7, 5};  // rows of 28 bytes: not a whole number of 8-byte words

// The caller owns the surface. Rows are reached through the pitch, because SDL may pad them beyond
// width times 4.
SDL_Surface* pattern(glm::ivec2 size, int seed) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < size.y; ++y) {
        auto* row =
            static_cast<unsigned char*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        // With seed 1, byte 3 of row 2 is 31 + 14 + 3 = 48. Larger sums wrap at 256, and
        // neighbouring bytes differ, so shifted rows or columns show up.
        for (int i = 0; i < size.x * 4; ++i) row[i] = static_cast<unsigned char>(seed * 31 + y * 7 + i);
    }
    return surface;
}

// Size and format are compared first, so the row comparison cannot read past the smaller picture.
// Padding is left out because its bytes mean nothing and the pitches may differ.
bool samePixels(const SDL_Surface* a, const SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                        static_cast<const char*>(b->pixels) + y * b->pitch,
                        static_cast<std::size_t>(a->w) * 4) != 0)
            return false;
    return true;
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    // With an error code, a missing folder gives an empty list instead of an exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) files.push_back(entry.path());
    return files;
}

class ArtCacheTest : public ::testing::Test {
protected:
    void SetUp() override { platform::log::setEcho(false); }
    void TearDown() override {
        SDL_FreeSurface(kept);
        platform::log::setEcho(true);
    }

    fs::path folder() const { return dir.file("art-cache"); }
    // Stores the pattern and gives the one file it made.
    fs::path storeOne(ArtDiskCache& cache) {
        cache.store(42, kSize, kept);
        const std::vector<fs::path> files = filesIn(folder());
        EXPECT_EQ(files.size(), 1u);
        // EXPECT_EQ does not stop the test, and front() on an empty vector would be undefined.
        return files.empty() ? fs::path{} : files.front();
    }

    ScratchDir dir;
    SDL_Surface* kept = pattern(kSize, 1);
};

TEST_F(ArtCacheTest, GivesBackWhatWasKeptForTheSameContentAndSizeOnly) {
    // This cache is gone at the end of the statement, so the next one can only find the picture on
    // disk.
    ArtDiskCache(folder()).store(42, kSize, kept);
    ArtDiskCache cache(folder());  // a later run
    SDL_Surface* found = cache.find(42, kSize);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(samePixels(found, kept));
    SDL_FreeSurface(found);
    // The content number and the size are both part of the key, so changing either one is a miss.
    EXPECT_EQ(cache.find(43, kSize), nullptr);
    EXPECT_EQ(cache.find(42, {kSize.x, kSize.y + 1}), nullptr);
    EXPECT_EQ(ArtDiskCache({}).find(42, kSize), nullptr);  // no folder: nothing kept
}

TEST_F(ArtCacheTest, ADamagedFileIsAMissLoggedOnceAndRemoved) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* said;
    };
    // Each case names the message expected, which pins down the check that must catch it. A
    // changed pixel keeps the file's length, so only the checksum can notice it.
    const Case cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, "shorter than its header"},
        {"header cut", [](std::string& b) { b.resize(10); }, "shorter than its header"},
        {"pixels cut", [](std::string& b) { b.resize(b.size() - 3); }, "cut short"},
        {"bytes added", [](std::string& b) { b += "xyz"; }, "longer than its pixels"},
        {"a pixel changed", [](std::string& b) { b[b.size() - 5] ^= 0x10; }, "do not match their checksum"},
        {"another kind of file", [](std::string& b) { b[0] = '<'; }, "not a file of this cache"},
        {"size unlike its name", [](std::string& b) { b[8] ^= 1; }, "another size"},
    };
    for (const Case& c : cases) {
        // A new cache for each case carries over nothing remembered from the case before.
        ArtDiskCache cache(folder());
        const fs::path file = storeOne(cache);
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        c.damage(bytes);
        // Truncating matters for the shortened cases, which would otherwise keep the old tail. The
        // stream closes here, so find sees the whole change.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        platform::log::Capture capture;
        EXPECT_EQ(cache.find(42, kSize), nullptr) << c.what;
        EXPECT_EQ(countOf(capture.text(), "art cache: "), 1) << c.what << ": " << capture.text();
        EXPECT_NE(capture.text().find(c.said), std::string::npos) << c.what << ": " << capture.text();
        // The next case relies on this too, as storeOne expects exactly one file in the folder.
        EXPECT_FALSE(fs::exists(file)) << c.what;
    }
}

TEST_F(ArtCacheTest, KeepsUnderItsLimitByRemovingTheOldestFiles) {
    ArtDiskCache probe(folder());
    const fs::path probed = storeOne(probe);
    // The size is measured, so the limit below follows the file format. The probe is then removed
    // so that it does not count towards it.
    const std::uintmax_t fileBytes = fs::file_size(probed);
    fs::remove(probed);
    // Over three files' worth it trims to three quarters of that: two files.
    ArtDiskCache cache(folder(), fileBytes * 3);
    // These times lie in the past, so a file just stored is the newest when the cache trims,
    // before its own time is set back.
    const auto start = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 0; i < 5; ++i) {
        const auto content = 100 + static_cast<std::uint64_t>(i);
        cache.store(content, kSize, kept);
        char name[32];
        std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(content));
        // Files stored in quick succession could share a timestamp, leaving the oldest undecided.
        // The hexadecimal content number at the start of the name finds the right file.
        for (const fs::path& file : filesIn(folder()))  // written a minute apart, in this order
            if (file.filename().string().starts_with(name))
                fs::last_write_time(file, start + std::chrono::minutes(i));
    }
    std::uintmax_t held = 0;
    for (const fs::path& file : filesIn(folder())) held += fs::file_size(file);
    EXPECT_LE(held, fileBytes * 3);
    // Files 0 to 2 fit. File 3 makes four, which trims to 2 and 3, and file 4 brings it back to
    // three, not over the limit. So 2, 3 and 4 remain.
    for (int i = 0; i < 5; ++i) {
        SDL_Surface* found = cache.find(100 + static_cast<std::uint64_t>(i), kSize);
        EXPECT_EQ(found != nullptr, i >= 2) << "file " << i;
        // SDL_FreeSurface accepts null, so the removed files need no branch.
        SDL_FreeSurface(found);
    }
}

TEST_F(ArtCacheTest, ATemporaryFileOfAKilledRunIsRemoved) {
    fs::create_directories(folder());
    // The name is that of content 42, hexadecimal 2a, at 7 by 5, with a suffix that is not this
    // process's id.
    const fs::path left = folder() / "000000000000002a-7x5.pixels.tmp-99999";
    writeText(left.string(), "half written");
    ArtDiskCache cache(folder());
    cache.store(7, kSize, kept);
    EXPECT_FALSE(fs::exists(left));
}

// Another cache of this process (on another thread) may be writing it.
TEST_F(ArtCacheTest, ATemporaryFileOfThisProcessIsLeftAlone) {
    fs::create_directories(folder());
    // The same picture's temporary name, but with this process's id in it, which is all that
    // protects the file.
    const fs::path writing =
        folder() / ("000000000000002a-7x5.pixels.tmp-" + std::to_string(getpid()) + "-0");
    writeText(writing.string(), "being written");
    ArtDiskCache cache(folder());
    cache.store(7, kSize, kept);
    EXPECT_TRUE(fs::exists(writing));
}

TEST_F(ArtCacheTest, AFolderThatCannotBeWrittenIsLoggedOnceAndArtStillComes) {
    // A plain file in the folder's place makes writing fail even for root, whom permissions would
    // not stop.
    writeText(folder().string(), "a file where the folder should be");
    ArtDiskCache cache(folder());
    platform::log::Capture capture;
    cache.store(42, kSize, kept);
    // The second store fails in the same way and must add no second line.
    cache.store(43, kSize, kept);
    EXPECT_EQ(countOf(capture.text(), "art cache: cannot write"), 1) << capture.text();
    EXPECT_EQ(cache.find(42, kSize), nullptr);
}

}  // namespace
