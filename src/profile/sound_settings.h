#pragma once
// The player's sound settings: the switch and the music and effects volumes. They belong to
// the device, not to one scene, so they are restored once when the run's profile is made.
#include "platform/audio/audio.h"
#include "platform/store/store.h"

namespace profile {

inline constexpr const char* kMutedKey = "SoundMuted";
inline constexpr const char* kMusicVolumeKey = "MusicVolume";
inline constexpr const char* kEffectsVolumeKey = "EffectsVolume";
inline constexpr float kDefaultVolume = 0.8f;

// A stored volume outside 0..1, or not a number, logs a line and reads as the default.
void restoreSound(const platform::KeyValueStore& store, platform::AudioDevice& audio);
void saveMuted(platform::KeyValueStore& store, bool muted);
void saveVolume(platform::KeyValueStore& store, platform::SoundGroup group, float volume);

}  // namespace profile
