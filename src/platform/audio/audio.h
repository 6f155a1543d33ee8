#pragma once
// Sound: clips loaded from WAV files and voices that play them. The desktop device mixes
// with SDL_mixer; without an audio device (headless, or none found) the silent device keeps
// the same bookkeeping on game time so "is it playing" answers the same way.
#include <memory>
#include <string>

namespace platform {

struct SoundClip {
    int id = -1;
    float lengthSeconds = 0;
    std::string name;
    explicit operator bool() const { return id >= 0; }
    bool operator==(const SoundClip& other) const { return id == other.id; }
};

// Music and effects have volumes of their own, which scale every voice of the group.
enum class SoundGroup { Effects = 0, Music = 1 };

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // A missing or unreadable file logs once and gives an invalid clip.
    virtual SoundClip load(const std::string& path) = 0;
    // Returns a voice id (or −1 when the clip is invalid, or when a sound that does not loop
    // starts during the global pause: it would come late, all at once with the others).
    virtual int play(const SoundClip& clip, float volume, bool loop,
                     SoundGroup group = SoundGroup::Effects) = 0;
    virtual void stop(int voice) = 0;
    virtual bool isPlaying(int voice) const = 0;
    virtual void setVolume(int voice, float volume) = 0;
    virtual void setLooping(int voice, bool loop) = 0;
    // The global pause: every voice holds still and keeps counting as playing; a loop started
    // during it begins when it ends.
    virtual void setPaused(bool paused) = 0;
    virtual bool paused() const = 0;
    // 0 to 1, applied to the group's voices at once.
    virtual void setGroupVolume(SoundGroup group, float volume) = 0;
    virtual float groupVolume(SoundGroup group) const = 0;
    // Advances the silent device's voices; the mixing device ignores it.
    virtual void update(float deltaSeconds) = 0;
};

// The device of runs without sound, and of worlds made without an engine.
std::unique_ptr<AudioDevice> makeSilentAudio();

}  // namespace platform
