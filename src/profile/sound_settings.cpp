/*
 * Moves the sound settings between the key-value store and the audio device. Restoring reads the
 * store and sets the device; the two save functions write only to the store, so a caller must
 * change the device itself.
 */
#include "profile/sound_settings.h"

#include <cmath>
#include <string>

#include "platform/core/format.h"
#include "platform/core/log.h"

namespace profile {
namespace {

const char* keyOf(platform::SoundGroup group) {
    return group == platform::SoundGroup::Music ? kMusicVolumeKey : kEffectsVolumeKey;
}

}  // namespace

void restoreSound(const platform::KeyValueStore& store, platform::AudioDevice& audio) {
    audio.setPaused(store.getInt(kMutedKey) == 1);
    for (const platform::SoundGroup group : {platform::SoundGroup::Music, platform::SoundGroup::Effects}) {
        float volume = store.getFloat(keyOf(group), kDefaultVolume);
        // NaN fails both comparisons, so the range test alone would let it through.
        if (!std::isfinite(volume) || volume < 0 || volume > 1) {
            platform::log::warning(std::string("saved ") + keyOf(group) +
                                   " is not a volume from 0 to 1; using " +
                                   platform::generalNumber(kDefaultVolume));
            // Only the value in use is replaced; the stored one stays, and warns again, until
            // saveVolume overwrites it.
            volume = kDefaultVolume;
        }
        audio.setGroupVolume(group, volume);
    }
}

void saveMuted(platform::KeyValueStore& store, bool muted) { store.setInt(kMutedKey, muted ? 1 : 0); }

void saveVolume(platform::KeyValueStore& store, platform::SoundGroup group, float volume) {
    store.setFloat(keyOf(group), volume);
}

}  // namespace profile
