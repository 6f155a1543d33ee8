// The mixing device. A voice id is a mixer channel plus that channel's generation, so an
// id kept after its sound ended never touches a newer sound on the same channel.
//
// Looping changed while a voice plays: turning it off lets the current pass play out (the
// channel is set to expire where that pass ends); turning it on for a one-shot restarts
// the sound from its beginning, looping, since a playing sound's loop count is fixed.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/log.h"

namespace platform {
namespace {

constexpr int kChannels = 32;
constexpr int kChannelBits = 6;  // 1 << kChannelBits must exceed kChannels
constexpr int kGenerationMask = (1 << 24) - 1;
static_assert((1 << kChannelBits) > kChannels);

int mixerVolume(float volume) {
    if (!(volume > 0.0f)) return 0;  // also NaN
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

class MixerAudio : public AudioDevice {
public:
    MixerAudio() {
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&frequency, &format, &channels) != 0)
            bytesPerSecond_ = static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    }

    ~MixerAudio() override {
        Mix_HaltChannel(-1);
        for (Mix_Chunk* chunk : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    SoundClip load(const std::string& path) override {
        if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
        if (failed_.contains(path)) return {};
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (chunk == nullptr) {
            failed_.insert(path);
            log::warning("audio: cannot load " + path + ": " + Mix_GetError());
            return {};
        }
        const float seconds = bytesPerSecond_ > 0 ? static_cast<float>(chunk->alen / bytesPerSecond_) : 0.0f;
        SoundClip clip{static_cast<int>(chunks_.size()), seconds,
                       std::filesystem::path(path).stem().string()};
        chunks_.push_back(chunk);
        lengths_.push_back(seconds);
        byPath_.emplace(path, clip);
        return clip;
    }

    int play(const SoundClip& clip, float volume, bool loop, SoundGroup group) override {
        if (!clip || clip.id >= static_cast<int>(chunks_.size())) return -1;
        if (paused_ && !loop) return -1;
        const int ch = freeChannel();
        if (ch < 0) {
            warnOnce("audio: all " + std::to_string(kChannels) + " voices are busy; a sound is dropped");
            return -1;
        }
        Channel& c = channels_[static_cast<std::size_t>(ch)];
        c.generation = (c.generation + 1) & kGenerationMask;
        c.clip = clip.id;
        c.loop = loop;
        c.volume = volume;
        c.group = group;
        Mix_Volume(ch, mixerVolume(volume * groupVolume(group)));
        // A loop started while paused waits for the resume rather than sounding for a moment.
        if (paused_)
            c.pending = true;
        else if (!start(ch))
            return -1;
        return (c.generation << kChannelBits) | ch;
    }

    void stop(int voice) override {
        Channel* c = find(voice);
        if (c == nullptr) return;
        if (c->pending)
            c->pending = false;
        else
            Mix_HaltChannel(channelOf(voice));
    }

    bool isPlaying(int voice) const override {
        const Channel* c = find(voice);
        return c != nullptr && (c->pending || Mix_Playing(channelOf(voice)) != 0);
    }

    void setVolume(int voice, float volume) override {
        Channel* c = find(voice);
        if (c == nullptr) return;
        c->volume = volume;
        Mix_Volume(channelOf(voice), mixerVolume(volume * groupVolume(c->group)));
    }

    void setGroupVolume(SoundGroup group, float volume) override {
        groupVolumes_[static_cast<std::size_t>(group)] = volume;
        for (int ch = 0; ch < kChannels; ++ch) {
            const Channel& c = channels_[static_cast<std::size_t>(ch)];
            if (c.clip >= 0 && c.group == group) Mix_Volume(ch, mixerVolume(c.volume * volume));
        }
    }
    float groupVolume(SoundGroup group) const override {
        return groupVolumes_[static_cast<std::size_t>(group)];
    }

    void setLooping(int voice, bool loop) override {
        Channel* c = find(voice);
        if (c == nullptr || c->loop == loop) return;
        const int ch = channelOf(voice);
        c->loop = loop;
        if (c->pending || Mix_Playing(ch) == 0) return;
        if (!loop) {
            const Uint64 lengthMs =
                static_cast<Uint64>(lengths_[static_cast<std::size_t>(c->clip)] * 1000.0f);
            const Uint64 played = playedMs(*c);
            const Uint64 left = lengthMs > 0 ? lengthMs - played % lengthMs : 1;
            Mix_ExpireChannel(ch, static_cast<int>(std::max<Uint64>(1, left)));
        } else if (c->mixerLoops) {
            Mix_ExpireChannel(ch, 0);  // the sound still loops; only the planned end goes
        } else if (paused_) {
            Mix_HaltChannel(ch);
            c->pending = true;
        } else {
            start(ch);
        }
    }

    void setPaused(bool paused) override {
        if (paused == paused_) return;
        paused_ = paused;
        const Uint64 now = SDL_GetTicks64();
        if (paused) {
            pausedSince_ = now;
            Mix_Pause(-1);
            return;
        }
        Mix_Resume(-1);
        for (int ch = 0; ch < kChannels; ++ch) {
            Channel& c = channels_[static_cast<std::size_t>(ch)];
            if (c.pending)
                start(ch);
            else
                c.pausedMs += now - pausedSince_;
        }
    }

    bool paused() const override { return paused_; }

    void update(float) override {}

private:
    struct Channel {
        int generation = 0;
        int clip = -1;
        bool loop = false;
        bool mixerLoops = false;  // what the mixer was told when the sound started
        bool pending = false;     // a loop started while paused
        float volume = 1;
        SoundGroup group = SoundGroup::Effects;
        Uint64 startedMs = 0;
        Uint64 pausedMs = 0;  // paused time since it started
    };

    static int channelOf(int voice) { return voice & ((1 << kChannelBits) - 1); }

    Channel* find(int voice) {
        return const_cast<Channel*>(static_cast<const MixerAudio*>(this)->find(voice));
    }
    const Channel* find(int voice) const {
        if (voice < 0) return nullptr;
        const int ch = channelOf(voice);
        if (ch >= kChannels) return nullptr;
        const Channel& c = channels_[static_cast<std::size_t>(ch)];
        return c.generation == (voice >> kChannelBits) && c.clip >= 0 ? &c : nullptr;
    }

    // Picking the channel ourselves lets its volume be set before the sound starts.
    int freeChannel() {
        for (int i = 0; i < kChannels; ++i) {
            const int ch = (cursor_ + i) % kChannels;
            if (!channels_[static_cast<std::size_t>(ch)].pending && Mix_Playing(ch) == 0) {
                cursor_ = (ch + 1) % kChannels;
                return ch;
            }
        }
        return -1;
    }

    bool start(int ch) {
        Channel& c = channels_[static_cast<std::size_t>(ch)];
        c.pending = false;
        c.mixerLoops = c.loop;
        c.startedMs = SDL_GetTicks64();
        c.pausedMs = 0;
        if (Mix_PlayChannel(ch, chunks_[static_cast<std::size_t>(c.clip)], c.loop ? -1 : 0) < 0) {
            warnOnce(std::string("audio: cannot play a sound: ") + Mix_GetError());
            c.clip = -1;
            return false;
        }
        return true;
    }

    Uint64 playedMs(const Channel& c) const {
        const Uint64 now = SDL_GetTicks64();
        Uint64 held = c.pausedMs + (paused_ ? now - pausedSince_ : 0);
        const Uint64 since = now - c.startedMs;
        return since > held ? since - held : 0;
    }

    void warnOnce(const std::string& message) {
        if (warned_.insert(message).second) log::warning(message);
    }

    std::vector<Mix_Chunk*> chunks_;
    std::vector<float> lengths_;
    std::unordered_map<std::string, SoundClip> byPath_;
    std::unordered_set<std::string> failed_;
    std::unordered_set<std::string> warned_;
    std::array<Channel, kChannels> channels_{};
    std::array<float, 2> groupVolumes_{1.0f, 1.0f};
    double bytesPerSecond_ = 0;
    int cursor_ = 0;
    bool paused_ = false;
    Uint64 pausedSince_ = 0;
};

// Opening the device probes the system's sound servers and drivers, which takes tens of
// milliseconds; the first frames need no sound, so that runs on its own thread. Until it is
// done no clip is loaded and no voice plays, so only load and play wait for it.
class OpeningAudio final : public AudioDevice {
public:
    OpeningAudio() : opening_(std::async(std::launch::async, openMixerAudio)) {}

    SoundClip load(const std::string& path) override { return opened().load(path); }
    int play(const SoundClip& clip, float volume, bool loop, SoundGroup group) override {
        return opened().play(clip, volume, loop, group);
    }
    void stop(int voice) override {
        if (device_) device_->stop(voice);
    }
    bool isPlaying(int voice) const override { return device_ && device_->isPlaying(voice); }
    void setVolume(int voice, float volume) override {
        if (device_) device_->setVolume(voice, volume);
    }
    void setLooping(int voice, bool loop) override {
        if (device_) device_->setLooping(voice, loop);
    }
    void setPaused(bool paused) override {
        paused_ = paused;
        if (device_) device_->setPaused(paused);
    }
    bool paused() const override { return paused_; }
    void setGroupVolume(SoundGroup group, float volume) override {
        groupVolumes_[static_cast<std::size_t>(group)] = volume;
        if (device_) device_->setGroupVolume(group, volume);
    }
    float groupVolume(SoundGroup group) const override {
        return groupVolumes_[static_cast<std::size_t>(group)];
    }
    void update(float deltaSeconds) override {
        if (!device_ && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) opened();
        if (device_) device_->update(deltaSeconds);
    }

private:
    AudioDevice& opened() {
        if (!device_) {
            device_ = opening_.get();
            device_->setPaused(paused_);
            for (SoundGroup group : {SoundGroup::Effects, SoundGroup::Music})
                device_->setGroupVolume(group, groupVolumes_[static_cast<std::size_t>(group)]);
        }
        return *device_;
    }

    std::future<std::unique_ptr<AudioDevice>> opening_;
    std::unique_ptr<AudioDevice> device_;
    bool paused_ = false;
    std::array<float, 2> groupVolumes_{1.0f, 1.0f};
};

// The ALSA library writes its own complaints (no card, no default device) to stderr while
// SDL probes it. Its messages go to the log file instead; it is looked up at run time, since
// the game does not link it and a system without it has nothing to say.
void alsaMessage(const char* file, int line, const char* function, int, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log::line(std::string("audio driver: ") + file + ":" + std::to_string(line) + " " + function + ": " +
              text);
}

void quietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = SDL_LoadObject("libasound.so.2");
    if (alsa == nullptr) return;
    auto* setHandler =
        reinterpret_cast<int (*)(Handler)>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(alsaMessage);
}

}  // namespace

std::unique_ptr<AudioDevice> openMixerAudioInBackground() { return std::make_unique<OpeningAudio>(); }

std::unique_ptr<AudioDevice> openMixerAudio() {
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::warning(std::string("audio: no audio device (") + SDL_GetError() + "); sounds are silent");
        return makeSilentAudio();
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::warning(std::string("audio: cannot open the mixer (") + Mix_GetError() + "); sounds are silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return makeSilentAudio();
    }
    Mix_AllocateChannels(kChannels);
    return std::make_unique<MixerAudio>();
}

}  // namespace platform
