#pragma once
// WAV files of one channel: 16-bit PCM, or 4-bit IMA ADPCM, which SDL reads as it reads PCM and
// which takes a quarter of the bytes (the music, which the browser downloads before it starts).
#include <cstdint>
#include <vector>

#include "soundgen/synth.h"

namespace soundgen {

// Samples in one ADPCM block: the first in the block's header, then two to a byte. Every
// length the generator encodes this way is a whole number of blocks, so no block is cut short.
inline constexpr int kAdpcmBlockSamples = 1225;

std::vector<std::uint8_t> encodePcmWav(const Buffer& samples, int rate);
// Empty when the length is not a whole number of blocks.
std::vector<std::uint8_t> encodeAdpcmWav(const Buffer& samples, int rate);

}  // namespace soundgen
