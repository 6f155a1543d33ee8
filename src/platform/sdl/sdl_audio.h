#pragma once
#include <memory>

#include "platform/audio/audio.h"

namespace platform {

// Opens SDL_mixer; on failure logs and returns the silent device.
std::unique_ptr<AudioDevice> openMixerAudio();

}  // namespace platform
