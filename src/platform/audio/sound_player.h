#pragma once
// A sound player attached to a scene object.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/object.h"

namespace platform {

class SoundPlayer : public Component {
public:
    ~SoundPlayer() override;
    SoundClip clip;
    float volume = 1.0f;
    bool loop = false;
    SoundGroup group = SoundGroup::Effects;

    void play();  // restarts the source's own voice with clip, volume and loop
    void playOnce(const SoundClip& oneShot, float oneShotVolume = 1.0f);
    void stop();  // stops everything the source plays, one-shots included
    bool isPlaying() const;  // the source's clip or any of its one-shots
    void setLooping(bool looping);
    void setVolume(float v);

private:
    AudioDevice& device() const;
    int voice_ = -1;
    std::vector<int> oneShots_;
};

// Plays or stops the object's sound player; nothing when it has none or is gone.
void playSound(const NodeRef& node);
void stopSound(const NodeRef& node);

}  // namespace platform
