#pragma once
// The game's sound effects and music, synthesised from fixed seeds so every
// run writes the same bytes.
#include <filesystem>
#include <string>
#include <vector>

#include "soundgen/synth.h"

namespace soundgen {

struct Sound {
    std::string name;   // file name without ".wav"
    bool loop = false;  // rendered circularly: the last sample leads into the first
    Buffer samples;     // finished: levelled, faded where it is not a loop
    int rate = kRate;
    bool adpcm = false;  // written as IMA ADPCM, a quarter of the bytes of 16-bit PCM
};

// Every effect is levelled to one loudness, the RMS of its whole file, its peaks kept under a
// ceiling. The music plays under a volume of its own and keeps its own level.
inline constexpr double kEffectRmsDb = -16.0;
inline constexpr double kEffectCeilingDb = -1.0;
inline constexpr double kMusicPeakDb = -3.0;
// The music is written at half the effects' rate: its band ends at 10 kHz.
inline constexpr int kMusicRate = kRate / 2;

std::vector<Sound> renderAll();

// Writes <name>.wav for every sound into `dir`, creating it if needed.
// Returns false, after a log line, if anything could not be written.
bool writeAll(const std::filesystem::path& dir);

}  // namespace soundgen
