#pragma once
// The game's sound effects and music, synthesised from fixed seeds so every
// run writes the same bytes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "soundgen/synth.h"

namespace soundgen {

struct Sound {
    std::string name;  // file name without ".wav"
    bool loop = false;  // rendered circularly: the last sample leads into the first
    Buffer samples;     // finished: normalised, faded where it is not a loop
};

inline constexpr double kPeakDb = -3.0;

std::vector<Sound> renderAll();

// 16-bit PCM mono WAV at kRate.
std::vector<std::uint8_t> encodeWav(const Buffer& samples);

// Writes <name>.wav for every sound into `dir`, creating it if needed.
// Returns false, after a log line, if anything could not be written.
bool writeAll(const std::filesystem::path& dir);

}  // namespace soundgen
