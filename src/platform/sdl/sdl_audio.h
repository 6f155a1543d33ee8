#pragma once
#include <memory>

#include "platform/audio/audio.h"

namespace platform {

// Opens SDL_mixer; on failure logs and returns the silent device.
std::unique_ptr<AudioDevice> openMixerAudio();
// The same, opened on another thread: the device is usable at once, and only loading or
// playing a sound waits for the opening to finish.
std::unique_ptr<AudioDevice> openMixerAudioInBackground();

}  // namespace platform
