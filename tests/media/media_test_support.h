/*
 * Builds the inputs of the media tests on disk and checks their log output. A test makes a
 * ScratchDir, takes paths from file() and fills them with writeText or writeBytes; the folder goes
 * when the ScratchDir does, so paths must not outlive it. For sound, wavBytes turns a WavShape
 * into a complete RIFF image in memory, using put and putTag for each field.
 */
#pragma once
// Scratch files for the media tests: a folder that cleans itself up, and small WAV and
// SVG files written on the spot.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace media_test {

namespace fs = std::filesystem;

// The last argument 0 keeps a driver already set in the environment. Call this before SDL starts.
inline void useDummyDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer.
        std::string pattern = (fs::temp_directory_path() / "zv-media-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(path_, ec);
    }
    // A copy would delete the folder while the original still used it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

inline void writeText(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << text;
}

// The defaults make one second of sound: 8000 frames at 8000 a second.
struct WavShape {
    int channels = 1;
    int rate = 8000;
    int bits = 16;
    std::uint32_t frames = 8000;
    bool chunkBeforeData = false;  // an odd-sized LIST chunk between fmt and data
};

// Writes the low byte first, as WAV requires: 16 in four bytes is 10 00 00 00 in hex.
inline void put(std::vector<char>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

inline void putTag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Silence in PCM, or a quiet square wave so the mixer has something to play.
inline std::vector<char> wavBytes(const WavShape& w) {
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(w.channels * w.bits / 8);
    const std::uint32_t dataBytes = w.frames * blockAlign;
    std::vector<char> body;
    putTag(body, "WAVE");
    putTag(body, "fmt ");
    put(body, 16, 4);
    put(body, 1, 2);
    put(body, static_cast<std::uint32_t>(w.channels), 2);
    put(body, static_cast<std::uint32_t>(w.rate), 4);
    put(body, static_cast<std::uint32_t>(w.rate) * blockAlign, 4);
    put(body, blockAlign, 2);
    put(body, static_cast<std::uint32_t>(w.bits), 2);
    if (w.chunkBeforeData) {
        putTag(body, "LIST");
        // RIFF leaves the padding byte out of the size, so 3 is written although four bytes
        // follow.
        put(body, 3, 4);
        body.insert(body.end(), {'a', 'b', 'c', '\0'});  // padded to even
    }
    putTag(body, "data");
    put(body, dataBytes, 4);
    // The level changes every 64 bytes, starting with zeros.
    for (std::uint32_t i = 0; i < dataBytes; ++i) body.push_back(static_cast<char>((i / 64) % 2 ? 8 : 0));
    std::vector<char> out;
    putTag(out, "RIFF");
    // The size counts everything after this field, from the WAVE tag on.
    put(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline void writeBytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline int countOf(const std::string& text, const std::string& needle) {
    int n = 0;
    // Moving on by one character counts overlapping matches too.
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

}  // namespace media_test
