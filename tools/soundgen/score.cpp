/*
 * Turns musical positions and pitches into mixed sound. A Song's buffer is sized from its bars and
 * tempo; mixOn converts a bar and beat to seconds through at, then mixes with wrap-around, so the
 * song's buffer and any separate track keep one clock. harmonyOf shifts a copy of a tune through
 * thirdBelow and leaves its timing alone. brassLine and sparkles are placed in plain seconds
 * instead.
 */
#include "soundgen/score.h"

#include <cmath>

namespace soundgen {

Buffer silence(double seconds) { return Buffer(static_cast<std::size_t>(samplesFor(seconds)), 0.0); }

Song::Song(double beatsPerMinute, int bars, std::uint64_t seed, double swingAt)
    : beat(60.0 / beatsPerMinute),
      swing(swingAt),
      noise(seed),
      out(static_cast<std::size_t>(samplesFor(bars * 4 * 60.0 / beatsPerMinute)), 0.0) {}

double Song::at(int bar, double inBar) const {
    // The first half of each beat is stretched to `swing`, the second squeezed into the rest; at a
    // half both scale by one and the beat is unchanged.
    const double whole = std::floor(inBar);
    const double part = inBar - whole;
    // With swing at two thirds, a note written at 0.5 lands at 0.667 and one at 0.75 at 0.833;
    // whole beats stay put.
    const double swung = part < 0.5 ? part * (swing / 0.5) : swing + (part - 0.5) * ((1.0 - swing) / 0.5);
    return (bar * 4 + (whole + swung)) * beat;
}

void Song::mixOn(Buffer& track, const Buffer& note, int bar, double inBar, double gain) const {
    mixAt(track, note, at(bar, inBar), gain, true);
}

double thirdBelow(double midi, int key) {
    constexpr int kScale[7] = {0, 2, 4, 5, 7, 9, 11};
    const int note = static_cast<int>(midi) - key;
    const int octave = note / 12, pitch = note % 12;
    for (int degree = 6; degree >= 0; --degree) {
        // A note outside the scale counts as the degree beneath it. For 60 in key 0, below is -2,
        // which borrows from the octave under: 4 * 12 + 9 = 57.
        if (kScale[degree] > pitch) continue;
        const int below = degree - 2;
        return key + (below >= 0 ? octave * 12 + kScale[below] : (octave - 1) * 12 + kScale[below + 7]);
    }
    return midi - 3;
}

Phrase harmonyOf(const Phrase& tune, int key) {
    Phrase harmony = tune;
    for (Tone& t : harmony) t.midi = thirdBelow(t.midi, key);
    return harmony;
}

double approach(double from, double nextRoot) {
    while (nextRoot > from + 7) nextRoot -= 12;
    while (nextRoot < from - 7) nextRoot += 12;
    // Equal roots are approached from beneath: 36 to 48 folds to 36 and gives 35.
    return nextRoot >= from ? nextRoot - 1 : nextRoot + 1;
}

void brassLine(Buffer& out, std::initializer_list<Note> notes, double brightness) {
    const Adsr env{0.02, 0.09, 0.75, 0.09};
    for (const Note& n : notes) mixAt(out, brass(noteHz(n.midi), n.len, env, brightness), n.at, n.gain);
}

void sparkles(Buffer& out, Noise& n, int count, double from, double to, double gain) {
    // Draws are named one by one: argument evaluation order differs between compilers.
    for (int i = 0; i < count; ++i) {
        const double at = n.range(from, to);
        const double hz = n.range(3000.0, 6000.0);
        const double decay = n.range(0.025, 0.05);
        const double level = gain * n.range(0.4, 1.0);
        mixAt(out, bell(hz, 0.2, decay, 1.41, 0.8), at, level);
    }
}

}  // namespace soundgen
