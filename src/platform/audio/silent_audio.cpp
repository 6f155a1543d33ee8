// The device without sound: clips are only their lengths, read from the WAV header, and
// voices count game time down so "is it playing" answers as the mixer would.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/log.h"

namespace platform {
namespace {

// Starts at the last byte and shifts each earlier one in below it: the bytes 0x10 0x27 give 0x27,
// then 0x2710, which is 10000. At most four bytes fit the result.
std::uint32_t littleEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Walks the RIFF chunks for "fmt " and "data"; false with a reason when it cannot.
bool readWavLength(const std::string& path, float& seconds, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    unsigned char header[12];
    // Bytes 4 to 7 hold the RIFF size, which is not checked. The read comes first in the
    // condition, so a file shorter than 12 bytes fails before the unfilled buffer is compared.
    if (!in.read(reinterpret_cast<char*>(header), 12) || std::string(header, header + 4) != "RIFF" ||
        std::string(header + 8, header + 12) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return false;
    }
    std::error_code ec;
    // The error_code form does not throw when the size cannot be read; ec is looked at again where
    // the data size is capped.
    const auto fileSize = std::filesystem::file_size(path, ec);
    std::uint32_t byteRate = 0;
    bool haveFormat = false;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), 8)) {
        const std::string id(chunk, chunk + 4);
        const std::uint32_t size = littleEndian(chunk + 4, 4);
        // The position just after the chunk's 8-byte header. The skip to the next chunk is
        // measured from here, so it does not matter how much of the chunk was read.
        const auto start = static_cast<std::uint64_t>(in.tellg());
        if (id == "fmt ") {
            unsigned char fmt[16];
            // Only the first 16 bytes are needed; a longer format chunk is accepted and its rest
            // skipped.
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) {
                error = "the format chunk is too short";
                return false;
            }
            const std::uint32_t rate = littleEndian(fmt + 4, 4);
            const std::uint32_t blockAlign = littleEndian(fmt + 12, 2);
            byteRate = littleEndian(fmt + 8, 4);
            // Falls back to frames per second times bytes per frame, for example 44100 * 4 =
            // 176400.
            if (byteRate == 0) byteRate = rate * blockAlign;
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                error = "the data chunk comes before the format chunk";
                return false;
            }
            if (byteRate == 0) {
                error = "the format gives no byte rate";
                return false;
            }
            // A cut-off file plays only what is there.
            std::uint64_t bytes = size;
            // With 176400 bytes declared but 88200 left in the file, at 176400 bytes per second
            // the clip lasts 0.5 s, not 1 s. If the file size is unknown, the declared size
            // stands.
            if (!ec && fileSize >= start) bytes = std::min<std::uint64_t>(bytes, fileSize - start);
            seconds = static_cast<float>(static_cast<double>(bytes) / byteRate);
            return true;
        }
        // Chunks are padded to an even size.
        in.seekg(static_cast<std::streamoff>(start + size + (size & 1u)));
    }
    // Reached when no further 8-byte chunk header can be read.
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

// A voice counts as playing exactly while it is in voices_: play() adds it, and stop() or the end
// of a pass in update() removes it. Clip ids are indexes into lengths_, so entries there must not
// be removed or reordered.
class SilentAudio : public AudioDevice {
public:
    SoundClip load(const std::string& path) override {
        // Both outcomes are remembered per path string. A repeated load returns the same clip id,
        // and a failed path is neither read nor logged again, even if the file turns up later.
        if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
        if (failed_.contains(path)) return {};
        float seconds = 0;
        std::string error;
        if (!readWavLength(path, seconds, error)) {
            failed_.insert(path);
            log::warning("audio: cannot load " + path + ": " + error);
            return {};
        }
        // The id is the index that the push_back below fills, so the two must stay together.
        SoundClip clip{static_cast<int>(lengths_.size()), seconds,
                       std::filesystem::path(path).stem().string()};
        lengths_.push_back(seconds);
        byPath_.emplace(path, clip);
        return clip;
    }

    int play(const SoundClip& clip, float volume, bool loop, SoundGroup group) override {
        if (!clip || clip.id >= static_cast<int>(lengths_.size())) return -1;
        if (paused_ && !loop) return -1;
        // Ids are never reused, so a stale one finds nothing.
        const int id = nextVoice_;
        nextVoice_ = nextVoice_ == INT32_MAX ? 0 : nextVoice_ + 1;
        voices_[id] = Voice{lengths_[static_cast<std::size_t>(clip.id)], 0.0f, loop, volume, group};
        return id;
    }

    // Erasing an id that is not there does nothing, so −1 or a finished voice may be passed.
    void stop(int voice) override { voices_.erase(voice); }

    bool isPlaying(int voice) const override { return voices_.contains(voice); }

    void setVolume(int voice, float volume) override {
        if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
    }

    // Turning looping off lets the current pass play out.
    void setLooping(int voice, bool loop) override {
        if (auto it = voices_.find(voice); it != voices_.end()) it->second.loop = loop;
    }

    void setPaused(bool paused) override { paused_ = paused; }
    bool paused() const override { return paused_; }

    void setGroupVolume(SoundGroup group, float volume) override {
        // The enumerator is the index, so a new SoundGroup needs a larger array.
        groupVolumes_[static_cast<std::size_t>(group)] = volume;
    }
    float groupVolume(SoundGroup group) const override {
        return groupVolumes_[static_cast<std::size_t>(group)];
    }

    void update(float deltaSeconds) override {
        // Written as a negated comparison so that NaN is turned away too; an infinite step would
        // make fmod yield NaN.
        if (paused_ || !(deltaSeconds > 0.0f) || !std::isfinite(deltaSeconds)) return;
        for (auto it = voices_.begin(); it != voices_.end();) {
            Voice& v = it->second;
            v.position += static_cast<double>(deltaSeconds);
            if (v.loop) {
                // Keeps the position inside the pass: at length 2, 1.9 + 0.3 becomes 0.2, so a
                // loop switched off now has 1.8 s left. A zero length is skipped because fmod by
                // zero gives NaN.
                if (v.length > 0.0f) v.position = std::fmod(v.position, static_cast<double>(v.length));
                ++it;
            } else if (v.position >= v.length) {
                // erase() returns the next voice, which is why the loop header has no increment.
                it = voices_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    struct Voice {
        float length;
        double position;  // seconds into the current pass
        bool loop;
        float volume;
        SoundGroup group;
    };
    std::array<float, 2> groupVolumes_{1.0f, 1.0f};
    std::vector<float> lengths_;
    std::unordered_map<std::string, SoundClip> byPath_;
    std::unordered_set<std::string> failed_;
    std::map<int, Voice> voices_;
    int nextVoice_ = 0;
    bool paused_ = false;
};

}  // namespace

std::unique_ptr<AudioDevice> makeSilentAudio() { return std::make_unique<SilentAudio>(); }

}  // namespace platform
