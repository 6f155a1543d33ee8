/*
 * Plays a scene object's sounds through the world's audio device, keeping one main voice that play
 * restarts and a list of one-shot voices that may overlap. The device is looked up on each use, so
 * the player must be attached to a node in a world.
 */
#include "platform/audio/sound_player.h"

#include "platform/core/services.h"
#include "platform/core/world.h"

namespace platform {

SoundPlayer::~SoundPlayer() = default;

void playSound(const NodeRef& node) {
    if (!node) return;
    if (auto* player = node->get<SoundPlayer>()) player->play();
}

void stopSound(const NodeRef& node) {
    if (!node) return;
    if (auto* player = node->get<SoundPlayer>()) player->stop();
}

AudioDevice& SoundPlayer::device() const { return *node().world().services().audio; }

void SoundPlayer::play() {
    AudioDevice& audio = device();
    if (voice_ >= 0) audio.stop(voice_);
    voice_ = audio.play(clip, volume, loop, group);
}

void SoundPlayer::playOnce(const SoundClip& oneShot, float oneShotVolume) {
    AudioDevice& audio = device();
    // Voices that have ended are dropped here, so the list does not grow with every sound.
    std::erase_if(oneShots_, [&audio](int v) { return !audio.isPlaying(v); });
    // The player's volume is multiplied in once, at the start: 0.5 on a player at 0.5 plays at
    // 0.25.
    const int v = audio.play(oneShot, oneShotVolume * volume, false, group);
    if (v >= 0) oneShots_.push_back(v);
}

void SoundPlayer::stop() {
    AudioDevice& audio = device();
    if (voice_ >= 0) audio.stop(voice_);
    for (int v : oneShots_) audio.stop(v);
    voice_ = -1;
    oneShots_.clear();
}

bool SoundPlayer::isPlaying() const {
    const AudioDevice& audio = device();
    if (voice_ >= 0 && audio.isPlaying(voice_)) return true;
    for (int v : oneShots_)
        if (audio.isPlaying(v)) return true;
    return false;
}

void SoundPlayer::setLooping(bool looping) {
    loop = looping;
    if (voice_ >= 0) device().setLooping(voice_, looping);
}

void SoundPlayer::setVolume(float v) {
    volume = v;
    // Reaches only the main voice; one-shots already playing keep their starting volume.
    if (voice_ >= 0) device().setVolume(voice_, v);
}

}  // namespace platform
