/*
 * Turns a buffer of doubles into the bytes of a complete one-channel WAV, in memory, as plain
 * 16-bit samples or as 4-bit ADPCM. Both encoders append their header and data to a Writer, leave
 * the RIFF size as zero, and patch it last, when the total is known. The ADPCM path passes one
 * AdpcmState through the blocks in order, because each code depends on the prediction and step
 * left by the code before it.
 */
#include "soundgen/wav.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace soundgen {
namespace {

// The IMA ADPCM step sizes and how each code moves through them.
constexpr int kStepSizes[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kIndexMoves[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// One channel's decoder state; the encoder runs the decoder's own steps, so both stay in step.
struct AdpcmState {
    int predicted = 0;
    int index = 0;

    int decode(int code) {
        const int step = kStepSizes[index];
        // The eighth of a step is added for every code, so even code 0 moves the prediction once
        // the step reaches 8. At step 7, code 7 gives 0 + 7 + 3 + 1 = 11.
        int diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        predicted = std::clamp(code & 8 ? predicted - diff : predicted + diff, -32768, 32767);
        // Small codes shrink the next step and large ones grow it; the clamp keeps the index
        // inside the 89-entry table.
        index = std::clamp(index + kIndexMoves[code & 7], 0, 88);
        return predicted;
    }
    // The code whose decoded sample comes nearest to the wanted one.
    int encode(int wanted) {
        int best = 0;
        long bestError = -1;
        for (int code = 0; code < 16; ++code) {
            // Each trial decodes on a copy, so the real state stays put until the winner is known.
            AdpcmState trial = *this;
            const long error = std::labs(static_cast<long>(trial.decode(code)) - wanted);
            // Strictly less, so a tie keeps the lower code: from 0 at step 7, codes 0 and 8 both
            // decode to 0, and 0 wins.
            if (bestError < 0 || error < bestError) {
                best = code;
                bestError = error;
            }
        }
        decode(best);
        return best;
    }
};

// Full scale is symmetric: 1.0 gives 32767, -1.0 gives -32767, and louder samples are clipped
// there rather than wrapping.
int toInt16(double s) { return static_cast<int>(std::clamp(std::lround(s * 32767.0), -32767L, 32767L)); }

class Writer {
public:
    void tag(std::string_view t) { bytes.insert(bytes.end(), t.begin(), t.end()); }
    // Little-endian, lowest byte first; `count` must not exceed 4, the width of `v`.
    void le(std::uint32_t v, int count) {
        for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xffU));
    }
    // RIFF's size, once everything after it is written.
    void closeRiff() {
        // The size leaves out the tag and the size field itself, 8 bytes in all.
        const auto size = static_cast<std::uint32_t>(bytes.size() - 8);
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    std::vector<std::uint8_t> bytes;
};

}  // namespace

std::vector<std::uint8_t> encodePcmWav(const Buffer& samples, int rate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    Writer w;
    w.bytes.reserve(44 + dataBytes);
    w.tag("RIFF");
    w.le(0, 4);
    w.tag("WAVE");
    w.tag("fmt ");
    w.le(16, 4);
    w.le(1, 2);  // PCM
    w.le(1, 2);  // mono
    w.le(static_cast<std::uint32_t>(rate), 4);
    w.le(static_cast<std::uint32_t>(rate) * 2, 4);
    w.le(2, 2);
    w.le(16, 2);
    w.tag("data");
    w.le(dataBytes, 4);
    for (double s : samples) w.le(static_cast<std::uint16_t>(static_cast<std::int16_t>(toInt16(s))), 2);
    w.closeRiff();
    return w.bytes;
}

std::vector<std::uint8_t> encodeAdpcmWav(const Buffer& samples, int rate) {
    // An empty buffer also gives an empty result, not a bare header.
    if (samples.empty() || samples.size() % kAdpcmBlockSamples != 0) return {};
    constexpr std::uint32_t kBlockBytes = 4 + (kAdpcmBlockSamples - 1) / 2;
    const auto blocks = static_cast<std::uint32_t>(samples.size() / kAdpcmBlockSamples);
    Writer w;
    w.bytes.reserve(60 + blocks * kBlockBytes);
    w.tag("RIFF");
    w.le(0, 4);
    w.tag("WAVE");
    w.tag("fmt ");
    w.le(20, 4);
    w.le(0x11, 2);  // IMA ADPCM
    w.le(1, 2);
    w.le(static_cast<std::uint32_t>(rate), 4);
    // Multiplied before dividing to keep precision: at 44100 Hz, 44100 * 616 / 1225 = 22176 bytes
    // a second.
    w.le(static_cast<std::uint32_t>(rate) * kBlockBytes / kAdpcmBlockSamples, 4);
    w.le(kBlockBytes, 2);
    w.le(4, 2);
    w.le(2, 2);  // the extension: samples per block
    w.le(kAdpcmBlockSamples, 2);
    w.tag("fact");
    w.le(4, 4);
    w.le(static_cast<std::uint32_t>(samples.size()), 4);
    w.tag("data");
    w.le(blocks * kBlockBytes, 4);
    AdpcmState state;
    for (std::size_t first = 0; first < samples.size(); first += kAdpcmBlockSamples) {
        // Each block starts from its first sample exactly, with the step the last block reached.
        state.predicted = toInt16(samples[first]);
        w.le(static_cast<std::uint16_t>(static_cast<std::int16_t>(state.predicted)), 2);
        // Stored so that a decoder can start at any block; at most 88, it fits one byte.
        w.le(static_cast<std::uint32_t>(state.index), 1);
        w.le(0, 1);
        // The 1224 samples after the first pair up evenly, so `i + 1` stays inside the block.
        for (std::size_t i = first + 1; i < first + kAdpcmBlockSamples; i += 2) {
            const int low = state.encode(toInt16(samples[i]));
            const int high = state.encode(toInt16(samples[i + 1]));
            // The earlier sample takes the low four bits: codes 3 and 10 pack to 163.
            w.le(static_cast<std::uint32_t>(low | (high << 4)), 1);
        }
    }
    w.closeRiff();
    return w.bytes;
}

}  // namespace soundgen
