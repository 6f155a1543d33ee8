/*
 * Synthesises the effects and music loops and writes each one as a WAV. A builder fills a silent
 * buffer, mixes synth voices over it at times in seconds, then passes it to oneShot or loop, which
 * set its level and treat its ends; finished tunes come from their own functions and go through
 * music. renderAll gathers the results and writeAll encodes them. Builders share no state: each
 * one that needs noise seeds its own generator with a constant, so adding, dropping or reordering
 * a draw changes what is drawn after it in the same builder.
 */
#include "soundgen/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>

#include "platform/core/log.h"
#include "soundgen/machines.h"
#include "soundgen/music.h"
#include "soundgen/score.h"
#include "soundgen/wav.h"

namespace soundgen {
namespace {

// One-shots start and end on silence so nothing clicks when they are cut in or out.
Sound oneShot(std::string name, Buffer b, double fade) {
    // The order matters: shifting the signal after the fades would lift the silent ends off zero
    // again, and the level is set last so that it is measured on the sound as it will be heard.
    removeDc(b);
    fadeIn(b, 0.001);
    fadeOut(b, fade);
    levelTo(b, kEffectRmsDb, kEffectCeilingDb);
    return {std::move(name), false, std::move(b)};
}

// Loops are mixed with wrap-around, so the seam is already continuous; only
// operations that treat every sample alike, or wrap round the seam, may touch them now.
Sound loop(const char* name, Buffer b) {
    // No fades here: taking both ends down to zero would be heard as a gap each time the loop
    // comes round.
    removeMean(b);
    levelTo(b, kEffectRmsDb, kEffectCeilingDb);
    return {name, true, std::move(b)};
}

// Takes a loop rendered at the full rate and halves that first, so the mean and the peak are
// measured on the samples that get stored. Music is set by its peak, where the effects go through
// levelTo, and it is the only kind that carries its own rate and the extra flag; the effects leave
// both at their defaults.
Sound music(std::string name, const Buffer& full) {
    Buffer b = halfRateLoop(full);
    removeMean(b);
    normalise(b, kMusicPeakDb);
    return {std::move(name), true, std::move(b), kMusicRate, true};
}

// --- reels ---

struct TickStream {
    double rate;         // ticks per second once up to speed
    double startRate;    // ticks per second at the start
    double rampSeconds;  // time to reach `rate`
    double hz;           // ringing pitch of a tick
    double gain;
    // Must stay below 1: the short gap is (1 - swing) / rate, and the loop in spin ends only
    // because time moves forward. At 18 ticks a second, 0.18 gives gaps of about 66 and 46 ms, so
    // the average rate is kept.
    double swing;        // 0 = even; 0.2 = long-short pairs
    // Counted from the first tick, which is itself accented; an accent is louder, lower and struck
    // harder.
    int accentEvery;     // 0 = none
    std::uint64_t seed;
};

// Lays a bed of motor hum and whirr over the whole length, then mixes each tick stream on top. The
// whirr and the body of each tick draw from one generator, while a stream's timing, level and
// pitch come from its own seed, so retiming one stream leaves the rhythm of the others as it was.
Buffer spin(double seconds, double humHz, std::initializer_list<TickStream> streams, std::uint64_t seed) {
    Buffer out = silence(seconds);
    Noise noise(seed);

    // The motor comes up to speed, hums with a slow rotational wobble and
    // whirrs with air through the reels.
    Biquad whirrBand = Biquad::bandpass(900.0, 0.8);
    Biquad whirrLow = Biquad::lowpass(2500.0, 0.7);
    const double humWeights[3] = {1.0, 0.55, 0.25};
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The hum starts at 70% of its pitch and gets there in 0.15 s: for 80 Hz, from 56 Hz up.
        // Because the pitch moves, the phase is accumulated sample by sample; sin(2 * pi * f * t)
        // with a changing f would jump.
        const double spinUp = 0.7 + 0.3 * std::min(1.0, t / 0.15);
        const double wobble = 0.85 + 0.15 * std::sin(kTwoPi * 7.3 * t);
        double hum = 0;
        // The harmonics come from the recurrence sin((n+1)x) = 2cos(x)sin(nx) - sin((n-1)x),
        // starting from sin(0) = 0 and sin(x). One sine and one cosine a sample thus yield the
        // fundamental and two overtones, weighted 1, 0.55 and 0.25.
        double s1 = std::sin(phase), c2 = 2.0 * std::cos(phase), prev = 0, cur = s1;
        for (double w : humWeights) {
            hum += w * cur;
            const double next = c2 * cur - prev;
            prev = cur;
            cur = next;
        }
        const double whirr = whirrLow.step(whirrBand.step(noise.bipolar()));
        out[i] = 0.10 * hum * wobble + 0.22 * whirr * wobble;
        phase += kTwoPi * humHz * spinUp / kRate;
        // One subtraction is enough, as a single step is far smaller than a full turn. All three
        // harmonics are whole multiples, so the wrap is inaudible.
        if (phase >= kTwoPi) phase -= kTwoPi;
    }

    for (const TickStream& s : streams) {
        Noise jitter(s.seed);
        double t = 0.02 + jitter.range(0.0, 0.02);
        // Ticks stop 50 ms before the end, which leaves the last one room to ring.
        for (int k = 0; t < seconds - 0.05; ++k) {
            const bool accent = s.accentEvery > 0 && k % s.accentEvery == 0;
            const double level = s.gain * jitter.range(0.8, 1.0) * (accent ? 1.35 : 1.0);
            const double hz = s.hz * (accent ? 0.8 : 1.0) * jitter.range(0.97, 1.03);
            mixAt(out, tick(noise, hz, 0.006, accent ? 0.8 : 0.35), t, level);
            // The rate slides from startRate to rate over the ramp: for 9 to 22 ticks over 0.6 s,
            // it is 15.5 at 0.3 s. The small floor keeps a ramp of zero from dividing by zero; the
            // first tick is at least 20 ms in, so such a stream runs at full rate at once.
            const double u = std::min(1.0, t / std::max(s.rampSeconds, 1e-6));
            const double rate = s.startRate + (s.rate - s.startRate) * u;
            const double swing = (k % 2 == 0) ? 1.0 + s.swing : 1.0 - s.swing;
            t += swing * jitter.range(0.97, 1.03) / rate;
        }
    }
    fadeIn(out, 0.06);
    return out;
}

// Three layers struck together, a falling thump, a hollow ring and a filtered noise knock, with
// latch ticks mixed over them.
Sound reelStop() {
    Buffer out = silence(0.25);
    Noise noise(0x2e51);
    Biquad knockBand = Biquad::bandpass(520.0, 3.0);
    Biquad knockLow = Biquad::lowpass(2500.0, 0.7);
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The thump drops from 200 Hz towards 70 Hz, passing about 118 Hz after 20 ms. Its pitch
        // moves, so it needs a running phase; the ring below is fixed at 230 Hz and can be worked
        // out from t directly.
        const double f = 70.0 + 130.0 * std::exp(-t / 0.02);
        const double thump = std::sin(phase) * strike(t, 0.001, 0.06);
        // The stopped drum itself rings briefly, low and hollow.
        const double body = kTwoPi * 230.0 * t;
        // The overtone at 2.76 times the base is not a whole multiple, which keeps the ring from
        // sounding like a tuned note.
        const double ring = (std::sin(body) + 0.4 * std::sin(2.76 * body)) * strike(t, 0.001, 0.035);
        const double knock = knockLow.step(knockBand.step(noise.bipolar())) * strike(t, 0.0005, 0.018);
        out[i] = 0.9 * thump + 0.35 * ring + 2.2 * knock;
        phase += kTwoPi * f / kRate;
        if (phase >= kTwoPi) phase -= kTwoPi;
    }
    // The latch snaps in just after the impact and the reel rocks once.
    mixAt(out, tick(noise, 2600.0, 0.006, 0.5), 0.0, 0.45);
    mixAt(out, tick(noise, 3400.0, 0.004, 0.2), 0.018, 0.3);
    mixAt(out, tick(noise, 2200.0, 0.005, 0.6), 0.062, 0.12);
    return oneShot("reel_stop", std::move(out), 0.06);
}

// --- bonus events ---

Sound bonusSymbol() {
    Buffer out = silence(0.5);
    const double notes[3] = {83, 88, 92};
    for (int i = 0; i < 3; ++i) {
        const double at = 0.055 * i;
        const double hz = noteHz(notes[i]);
        // Each bell is cut to what is left of the buffer after its start, so the later ones are
        // shorter: 0.5, 0.445 and 0.39 s.
        mixAt(out, bell(hz, 0.5 - at, 0.16, 3.5, 1.1), at, 0.5);
        mixAt(out, bell(hz * 2.0, 0.5 - at, 0.09, 1.0, 0.3), at, 0.15);
    }
    // A quick upward glint ahead of the chime.
    Buffer glint = silence(0.2);
    double phase = 0;
    for (std::size_t i = 0; i < glint.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Sweeps up one octave, 1300 to 2600 Hz, in 0.12 s and then holds. The power of two makes
        // the rise even to the ear: half-way it is at about 1838 Hz, not 1950.
        const double f = 1300.0 * std::pow(2.0, std::min(1.0, t / 0.12));
        glint[i] = std::sin(phase) * strike(t, 0.004, 0.05);
        phase += kTwoPi * f / kRate;
        if (phase >= kTwoPi) phase -= kTwoPi;
    }
    mixAt(out, glint, 0.0, 0.18);
    return oneShot("bonus_symbol", std::move(out), 0.1);
}

Sound scatterAward() {
    Buffer out = silence(1.2);
    Noise noise(0x5ca7);
    const double arp[9] = {72, 76, 79, 84, 88, 91, 96, 100, 103};
    for (int i = 0; i < 9; ++i) {
        const double at = 0.06 * i;
        // Each bell is a little quieter than the last, from 0.45 down to 0.29, so the high end of
        // the run does not stick out.
        mixAt(out, bell(noteHz(arp[i]), 1.2 - at, 0.22, 2.0, 1.0), at, 0.45 - 0.02 * i);
    }
    for (double m : {84.0, 88.0, 91.0, 96.0}) mixAt(out, bell(noteHz(m), 0.65, 0.4, 2.0, 0.6), 0.56, 0.22);
    sparkles(out, noise, 34, 0.03, 1.0, 0.12);
    return oneShot("scatter_award", std::move(out), 0.15);
}

Sound bonusWord() {
    const double length = 3.0, rollEnd = 2.68;
    Buffer out = silence(length);
    Noise noise(0xd2a3);
    // The roll speeds up and swells; the kettle drum rolls underneath.
    double t = 0;
    for (int k = 0; t < rollEnd; ++k) {
        // The roll is timed by its own progress u: strokes come at 9 a second at first, about 18
        // half-way and close to 32 at the end, while the level climbs from 0.15 towards 1. Odd
        // strokes are softer, like a weaker hand.
        const double u = t / rollEnd;
        const double level = (0.15 + 0.85 * std::pow(u, 1.6)) * (k % 2 == 0 ? 1.0 : 0.85);
        mixAt(out, snare(noise, 0.12, 0.3), t, 0.5 * level);
        t += 1.0 / (9.0 + 23.0 * std::pow(u, 1.3));
    }
    // The kettle drum keeps a steady 14 strokes a second and only swells, so the speeding up is
    // left to the snare.
    for (double r = 0; r < rollEnd; r += 1.0 / 14.0) {
        const double u = r / rollEnd;
        mixAt(out, timpani(noise, noteHz(43), 0.5), r, 0.05 + 0.25 * u * u);
    }
    // Both rolls stop short of rollEnd, so this closing hit stands alone. The cymbal gets exactly
    // the 0.32 s that remain.
    mixAt(out, snare(noise, 0.3, 0.9), rollEnd, 0.8);
    mixAt(out, kick(0.3, 1.0), rollEnd, 0.9);
    mixAt(out, cymbal(noise, length - rollEnd, 0.12), rollEnd, 0.35);
    return oneShot("bonus_word", std::move(out), 0.12);
}

Sound bonusStart() {
    Buffer out = silence(1.5);
    Noise noise(0xb057);
    // Each entry is start, length, MIDI note and gain. The tune is at full brightness, the inner
    // notes at 0.7 and the bass at 0.6, so the tune stays on top although all three share the same
    // brass voice.
    brassLine(out, {{0.00, 0.08, 67, 0.5}, {0.11, 0.08, 67, 0.5}, {0.22, 0.08, 67, 0.5},
                    {0.33, 0.30, 72, 0.6}, {0.70, 0.10, 76, 0.55}, {0.84, 0.52, 79, 0.65}});
    brassLine(out, {{0.33, 0.30, 64, 0.3}, {0.33, 0.30, 67, 0.3},
                    {0.84, 0.52, 64, 0.3}, {0.84, 0.52, 67, 0.3}, {0.84, 0.52, 72, 0.3}}, 0.7);
    brassLine(out, {{0.33, 0.30, 48, 0.4}, {0.84, 0.52, 48, 0.4}}, 0.6);
    for (double at : {0.0, 0.11, 0.22}) mixAt(out, snare(noise, 0.1, 0.4), at, 0.25);
    mixAt(out, timpani(noise, noteHz(43), 0.6), 0.22, 0.4);
    mixAt(out, timpani(noise, noteHz(48), 0.6), 0.33, 0.5);
    mixAt(out, timpani(noise, noteHz(48), 0.8), 0.84, 0.6);
    // Rings for 0.66 s from 0.84, exactly to the end of the buffer; changing either the length of
    // the sound or this start means changing the other.
    mixAt(out, cymbal(noise, 0.66, 0.3), 0.84, 0.3);
    return oneShot("bonus_start", std::move(out), 0.12);
}

Sound bonusEnd() {
    Buffer out = silence(1.5);
    Noise noise(0xe4d);
    // A falling dominant line that settles on the home chord.
    brassLine(out, {{0.00, 0.12, 79, 0.55}, {0.15, 0.12, 77, 0.5}, {0.30, 0.12, 74, 0.5},
                    {0.45, 0.12, 71, 0.5}, {0.62, 0.62, 72, 0.65}});
    // The chord under the falling line is G, B and F over a G bass, a dominant seventh; at 0.62 it
    // resolves to C, E and G over C, together with the last note of the tune, the second drum
    // stroke and the cymbal.
    brassLine(out, {{0.00, 0.55, 55, 0.25}, {0.00, 0.55, 59, 0.25}, {0.00, 0.55, 65, 0.25},
                    {0.62, 0.62, 60, 0.3}, {0.62, 0.62, 64, 0.3}, {0.62, 0.62, 67, 0.3}}, 0.7);
    brassLine(out, {{0.00, 0.55, 43, 0.35}, {0.62, 0.62, 48, 0.4}}, 0.6);
    mixAt(out, timpani(noise, noteHz(43), 0.6), 0.0, 0.45);
    mixAt(out, timpani(noise, noteHz(48), 0.85), 0.62, 0.6);
    mixAt(out, kick(0.3, 0.8), 0.62, 0.5);
    mixAt(out, cymbal(noise, 0.88, 0.4), 0.62, 0.28);
    return oneShot("bonus_end", std::move(out), 0.15);
}

Sound chestOpen() {
    Buffer out = silence(0.8);
    Noise noise(0xc4e5);

    // Creak: stick-slip pulses of the hinge ringing the wooden lid.
    const double creakLen = 0.36;
    Biquad r1 = Biquad::bandpass(620.0, 12.0);
    Biquad r2 = Biquad::bandpass(1310.0, 10.0);
    Biquad r3 = Biquad::bandpass(2450.0, 6.0);
    // Starting at a full count makes the first sample fire a pulse, so the hinge catches at once.
    double pulse = 1.0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(samplesFor(creakLen)); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double u = t / creakLen;
        // Pulses a second, not a pitch: 45 at the ends of the creak and 115 in the middle, with
        // three slow waves on top. The count gains rate / kRate each sample and fires when it
        // reaches one; subtracting one, rather than clearing it, keeps the remainder so that the
        // spacing does not drift.
        const double rate = 45.0 + 70.0 * std::sin(kPi * u) + 15.0 * std::sin(kTwoPi * 3.0 * u);
        pulse += rate / kRate;
        double x = 0.02 * noise.bipolar();
        if (pulse >= 1.0) {
            pulse -= 1.0;
            x += noise.range(0.7, 1.0);
        }
        // The square root opens the swell quickly: a tenth of the way in it is already at 0.56,
        // where the bare sine is at 0.31. u runs from 0 to 1, so the sine under the root is not
        // negative.
        const double swell = std::sqrt(std::sin(kPi * u));
        // This assigns rather than adds, so the creak has to be written before anything is mixed
        // into the buffer.
        out[i] = swell * (6.0 * r1.step(x) + 4.0 * r2.step(x) + 2.0 * r3.step(x));
    }

    // The lid knocks open, then the coins inside shift and chink.
    mixAt(out, kick(0.12, 0.5), 0.34, 0.5);
    mixAt(out, snare(noise, 0.06, 0.2), 0.34, 0.2);
    const int coins = 16;
    for (int k = 0; k < coins; ++k) {
        const double u = static_cast<double>(k) / coins;
        // The power spreads the coins out as they settle: before the random part, the second
        // follows the first by about 4 ms and the last follows its neighbour by about 36 ms. The
        // random part is up to 12 ms, so early coins may swap places.
        const double at = 0.37 + 0.38 * std::pow(u, 1.6) + noise.range(0.0, 0.012);
        const double hz = noise.range(2200.0, 4200.0);
        const double decay = noise.range(0.05, 0.14);
        const double level = (0.5 - 0.25 * u) * noise.range(0.7, 1.0);
        const Buffer ping = coin(noise, hz, decay);
        mixAt(out, ping, at, level);
    }
    return oneShot("chest_open", std::move(out), 0.08);
}

// --- coins ---

Sound coinCount() {
    Buffer out = silence(0.5);
    Noise noise(0xc011);
    const double pitches[5] = {2900, 3300, 2700, 3500, 3100};
    // Ten coins 0.05 s apart fill the 0.5 s exactly, so the first coin of the next pass falls in
    // step with the last of this one. The mixing wraps, so the tail of the last coin rings over
    // the start. A different count or spacing needs a matching buffer length.
    for (int k = 0; k < 10; ++k) {
        const double at = 0.05 * k;
        const double hz = pitches[k % 5] * noise.range(0.98, 1.02);
        mixAt(out, coin(noise, hz, 0.025), at, 0.6, true);
        mixAt(out, tick(noise, 6000.0, 0.003, 0.15), at, 0.3, true);
    }
    return loop("coin_count", std::move(out));
}

Sound countDone() {
    Buffer out = silence(0.8);
    Noise noise(0xca51);
    // "Ka": the drawer's latch and thunk.
    mixAt(out, tick(noise, 1800.0, 0.012, 1.0), 0.0, 0.7);
    mixAt(out, tick(noise, 2500.0, 0.008, 0.6), 0.028, 0.5);
    mixAt(out, kick(0.1, 0.4), 0.0, 0.35);
    // "Ching": metallic bells, each doubled a few hertz apart so they shimmer.
    const double at = 0.06;
    const double len = 0.8 - at;
    // Two copies 2.7 Hz apart drift in and out of phase, which swells the sound 2.7 times a
    // second. The lower bell after the loop is left single as a steady base.
    for (double detune : {0.0, 2.7}) {
        mixAt(out, bell(1568.0 + detune, len, 0.3, 1.41, 1.4), at, 0.3);
        mixAt(out, bell(2093.0 + detune, len, 0.28, 1.41, 1.3), at, 0.26);
        mixAt(out, bell(2637.0 + detune, len, 0.24, 1.41, 1.1), at, 0.18);
    }
    mixAt(out, bell(1046.5, len, 0.35, 2.0, 0.8), at, 0.3);
    return oneShot("count_done", std::move(out), 0.12);
}

Sound bigWin() {
    Buffer out = silence(2.5);
    Noise noise(0xb16);
    brassLine(out, {{0.00, 0.08, 72, 0.5}, {0.10, 0.08, 72, 0.5}, {0.20, 0.08, 72, 0.5},
                    {0.30, 0.28, 79, 0.6}, {0.62, 0.09, 76, 0.5}, {0.74, 0.09, 79, 0.5},
                    {0.86, 1.05, 84, 0.65}});
    brassLine(out, {{0.00, 0.08, 64, 0.25}, {0.10, 0.08, 64, 0.25}, {0.20, 0.08, 64, 0.25},
                    {0.30, 0.28, 71, 0.3}, {0.30, 0.28, 74, 0.3},
                    {0.86, 1.05, 76, 0.3}, {0.86, 1.05, 79, 0.3}, {0.86, 1.05, 72, 0.3}}, 0.75);
    brassLine(out, {{0.00, 0.28, 48, 0.4}, {0.30, 0.28, 43, 0.4}, {0.86, 1.05, 48, 0.45},
                    {0.86, 1.05, 36, 0.3}}, 0.6);
    mixAt(out, kick(0.3, 1.0), 0.0, 0.6);
    mixAt(out, cymbal(noise, 0.86, 0.2), 0.0, 0.25);
    mixAt(out, kick(0.4, 1.0), 0.86, 0.8);
    mixAt(out, cymbal(noise, 1.64, 0.6), 0.86, 0.5);
    mixAt(out, timpani(noise, noteHz(48), 0.8), 0.86, 0.6);
    // The roll dies away as it goes, from a gain of 0.22 to almost nothing at 1.8 s. The loop
    // limit and the 1.8 in the gain belong together: going on past it would turn the gain
    // negative.
    for (double r = 0.92; r < 1.8; r += 0.055) {
        mixAt(out, timpani(noise, noteHz(48), 0.5), r, 0.25 * (1.8 - r));
    }
    const double arp[4] = {91, 96, 100, 103};
    for (int i = 0; i < 4; ++i) mixAt(out, bell(noteHz(arp[i]), 1.0, 0.3, 2.0, 0.8), 1.0 + 0.08 * i, 0.15);
    sparkles(out, noise, 30, 1.0, 2.2, 0.1);
    return oneShot("big_win", std::move(out), 0.3);
}

// A line win on the lounge machine: the electric piano rolls up a major ninth under a soft bell.
Sound winJingle() {
    Buffer out = silence(0.8);
    const double roll[5] = {60, 64, 67, 71, 74};
    // Notes enter 35 ms apart and each is 40 ms shorter than the one before, so the chord is
    // rolled in but released almost together, between 0.58 and 0.6 s.
    for (int i = 0; i < 5; ++i) mixAt(out, keys(noteHz(roll[i]), 0.6 - 0.04 * i, 0.5), 0.035 * i, 0.2);
    mixAt(out, bell(noteHz(79), 0.6, 0.3, 2.0, 0.6), 0.17, 0.22);
    mixAt(out, bass(noteHz(36), 0.5, Adsr{0.01, 0.15, 0.5, 0.1}), 0.0, 0.3);
    return oneShot("win_jingle", std::move(out), 0.12);
}

Sound click() {
    Buffer out = silence(0.06);
    Noise noise(0xc1c);
    Biquad soft = Biquad::lowpass(4000.0, 0.7);
    double p1 = 0, p2 = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A bright and a lower sine with a flick of noise, each dying at its own speed; the noise
        // goes first and the 520 Hz body lasts longest. The phases are not wrapped, since even the
        // faster one makes only 90 turns in 0.06 s.
        out[i] = 0.6 * std::sin(p1) * strike(t, 0.0003, 0.004) + 0.5 * std::sin(p2) * strike(t, 0.0005, 0.009) +
                 0.4 * soft.step(noise.bipolar()) * strike(t, 0.0001, 0.0008);
        p1 += kTwoPi * 1500.0 / kRate;
        p2 += kTwoPi * 520.0 / kRate;
    }
    return oneShot("click", std::move(out), 0.015);
}

// A stake the balance cannot pay: two low, dull notes falling a minor third, short and soft.
Sound refusal() {
    Buffer out = silence(0.36);
    const Adsr env{0.004, 0.05, 0.6, 0.05};
    mixAt(out, lead(noteHz(55), 0.11, env), 0.0, 0.5);
    mixAt(out, lead(noteHz(52), 0.16, env), 0.14, 0.5);
    Biquad dull = Biquad::lowpass(1400.0, 0.7);
    // Filters the finished mix in place, so both notes are dulled alike. It comes before oneShot,
    // which then makes up the level that the filter takes away.
    dull.run(out);
    return oneShot("refusal", std::move(out), 0.06);
}

// A new level: a rising arpeggio of bells over a bright brass chord.
Sound levelUp() {
    Buffer out = silence(1.4);
    Noise noise(0x1e7e1);
    const double arp[5] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i) mixAt(out, bell(noteHz(arp[i]), 0.9, 0.35, 2.0, 1.0), 0.07 * i, 0.3);
    // The chord enters at 0.35 s, the next 70 ms step after the fifth bell, so it sounds like the
    // arrival of the run.
    brassLine(out, {{0.35, 0.7, 72, 0.35}, {0.35, 0.7, 76, 0.3}, {0.35, 0.7, 79, 0.3}, {0.35, 0.7, 60, 0.3}});
    mixAt(out, cymbal(noise, 0.9, 0.35), 0.35, 0.2);
    sparkles(out, noise, 12, 0.4, 1.2, 0.08);
    return oneShot("level_up", std::move(out), 0.25);
}

// --- memory cards ---

// A card snapped over: a soft swish of air, then the light slap of the card landing.
Sound cardFlip() {
    Buffer out = silence(0.18);
    Noise noise(0xf11b);
    Biquad air = Biquad::bandpass(2200.0, 0.9);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double swell = std::sin(kPi * std::min(1.0, t / 0.09));
        // The swish peaks at 45 ms and is shut off at 90 ms, just after the slap begins at 85 ms.
        // The noise is still drawn after that, so the length of the buffer also decides what noise
        // the tick gets.
        out[i] = 0.5 * air.step(noise.bipolar()) * swell * (t < 0.09 ? 1.0 : 0.0);
    }
    mixAt(out, tick(noise, 1400.0, 0.01, 0.7), 0.085, 0.6);
    mixAt(out, kick(0.05, 0.2), 0.085, 0.25);
    return oneShot("card_flip", std::move(out), 0.03);
}

// Two of a kind are face up: a short rising pair of bells.
Sound cardPair() {
    Buffer out = silence(0.6);
    mixAt(out, bell(noteHz(84), 0.55, 0.18, 2.0, 1.0), 0.0, 0.45);
    mixAt(out, bell(noteHz(91), 0.5, 0.22, 2.0, 1.0), 0.09, 0.5);
    return oneShot("card_pair", std::move(out), 0.1);
}

// The third of a kind: a bright brass call over a cascade of bells and sparkles.
Sound memoryWin() {
    Buffer out = silence(1.8);
    Noise noise(0x3e30);
    brassLine(out, {{0.00, 0.10, 72, 0.5}, {0.12, 0.10, 76, 0.5}, {0.24, 0.10, 79, 0.55}, {0.38, 0.9, 84, 0.65}});
    brassLine(out, {{0.38, 0.9, 76, 0.3}, {0.38, 0.9, 79, 0.3}, {0.38, 0.9, 60, 0.35}}, 0.7);
    const double cascade[6] = {96, 91, 88, 84, 88, 91};
    // The bells fall from 96 to 84 and turn up again. They begin 20 ms after the long brass note,
    // which keeps its attack clear.
    for (int i = 0; i < 6; ++i) mixAt(out, bell(noteHz(cascade[i]), 0.7, 0.25, 2.0, 0.8), 0.4 + 0.07 * i, 0.2);
    mixAt(out, kick(0.3, 0.9), 0.38, 0.6);
    mixAt(out, cymbal(noise, 1.2, 0.4), 0.38, 0.3);
    sparkles(out, noise, 24, 0.4, 1.5, 0.1);
    return oneShot("memory_win", std::move(out), 0.25);
}

// --- wheel of fortune ---

// The wheel's peg against the pointer: a short wooden tock with a bright flap on top, short
// enough that five can overlap as the wheel runs fast.
Sound wheelTick() {
    Buffer out = silence(0.07);
    Noise noise(0x71c4);
    mixAt(out, tick(noise, 3200.0, 0.006, 1.0), 0.0, 0.6);
    mixAt(out, bell(880.0, 0.06, 0.02, 1.0, 0.6), 0.0, 0.45);
    mixAt(out, kick(0.04, 0.2), 0.0, 0.25);
    // The longest part, the bell, lasts 60 ms, so the 10 ms fade covers only what is left after
    // it.
    return oneShot("wheel_tick", std::move(out), 0.01);
}

// The wheel's prize: a rising run of bells over a warm chord.
Sound wheelWin() {
    Buffer out = silence(1.6);
    Noise noise(0x71e1);
    const double run[5] = {84, 88, 91, 96, 100};
    for (int i = 0; i < 5; ++i) mixAt(out, bell(noteHz(run[i]), 1.0, 0.35, 2.0, 0.9), 0.09 * i, 0.2);
    for (double note : {72.0, 76.0, 79.0}) mixAt(out, bell(noteHz(note), 1.2, 0.6, 1.0, 0.4), 0.45, 0.16);
    sparkles(out, noise, 18, 0.45, 1.4, 0.08);
    return oneShot("wheel_win", std::move(out), 0.25);
}

// --- horse race ---

// The call to the post: a bugle's rising arpeggio, then the bell that opens the stalls.
Sound raceStart() {
    Buffer out = silence(1.6);
    Noise noise(0x4ace);
    brassLine(out, {{0.00, 0.10, 67, 0.5}, {0.12, 0.10, 72, 0.5}, {0.24, 0.10, 76, 0.5},
                    {0.36, 0.16, 79, 0.55}, {0.56, 0.10, 76, 0.45}, {0.68, 0.40, 79, 0.6}}, 1.1);
    // Strikes come every 80 ms but each rings for 300 ms, so they overlap into one continuous
    // alarm bell.
    for (double at = 0.9; at < 1.3; at += 0.08) mixAt(out, bell(1318.5, 0.3, 0.12, 3.01, 1.6), at, 0.22);
    mixAt(out, cymbal(noise, 0.6, 0.25), 0.9, 0.18);
    return oneShot("race_start", std::move(out), 0.15);
}

// Six horses galloping: each a four-beat stride of dull thuds on dirt, at its own pace, so the
// field never falls into step. The loop holds a whole number of every horse's strides.
Sound hooves() {
    // 2.4 s is the shortest time that holds whole numbers of all three strides: 6 of 0.40, 5 of
    // 0.48 and 4 of 0.60. Any other stride or length must divide as evenly, or a horse will
    // stumble at the seam.
    constexpr double seconds = 2.4;
    Buffer out = silence(seconds);
    Noise noise(0x400f);
    const double strides[] = {0.40, 0.48, 0.60, 0.40, 0.48, 0.60};
    // Horses come in pairs with the same stride, so only these offsets keep the two of a pair
    // apart.
    const double offsets[] = {0.00, 0.07, 0.19, 0.23, 0.31, 0.11};
    // One filter serves all the thuds and carries its state from each to the next, so their order
    // is part of the sound.
    Biquad dirt = Biquad::lowpass(900.0, 0.7);
    for (int horse = 0; horse < 6; ++horse) {
        for (double at = offsets[horse]; at < seconds + offsets[horse]; at += strides[horse]) {
            for (double beat : {0.0, 0.09, 0.17, 0.22}) {
                Buffer thud = silence(0.07);
                const double pitch = noise.range(70.0, 110.0);
                double phase = 0;
                for (std::size_t i = 0; i < thud.size(); ++i) {
                    const double t = static_cast<double>(i) / kRate;
                    thud[i] = (0.7 * std::sin(phase) + 0.5 * dirt.step(noise.bipolar())) * strike(t, 0.002, 0.018);
                    phase += kTwoPi * pitch * (1.0 - 2.0 * t) / kRate;
                }
                // The hoof beats are written for a stride of 0.4 s and stretched to fit: 0.22
                // becomes 0.33 for a stride of 0.6. A hit past the end is folded back, so 2.45 s
                // becomes 0.05 s, and wrapping the mix does the same for the tail of a thud that
                // starts just before the end.
                mixAt(out, thud, std::fmod(at + beat * strides[horse] / 0.4, seconds), noise.range(0.35, 0.5), true);
            }
        }
    }
    return loop("hooves", std::move(out));
}

// The backed horse is placed: a short bright fanfare over a drum roll's last hit.
Sound raceWin() {
    Buffer out = silence(1.8);
    Noise noise(0x417);
    brassLine(out, {{0.00, 0.09, 72, 0.5}, {0.11, 0.09, 76, 0.5}, {0.22, 0.09, 79, 0.5},
                    {0.34, 0.80, 84, 0.65}});
    brassLine(out, {{0.34, 0.80, 76, 0.3}, {0.34, 0.80, 79, 0.3}, {0.34, 0.80, 72, 0.3}}, 0.75);
    brassLine(out, {{0.34, 0.80, 48, 0.4}}, 0.6);
    // A short crescendo of snare strokes, 40 ms apart, that leads into the long chord at 0.34 s.
    for (double r = 0.0; r < 0.32; r += 0.04) mixAt(out, snare(noise, 0.08, 0.4), r, 0.12 + 0.4 * r);
    mixAt(out, timpani(noise, noteHz(48), 0.8), 0.34, 0.6);
    mixAt(out, cymbal(noise, 1.2, 0.45), 0.34, 0.35);
    sparkles(out, noise, 18, 0.4, 1.4, 0.1);
    return oneShot("race_win", std::move(out), 0.25);
}

// --- the double-up table ---

// A card slides off the deck: a short brushed swish that rises.
Sound cardDeal() {
    Buffer out = silence(0.22);
    Noise noise(0xcad1);
    Biquad band = Biquad::bandpass(1800.0, 1.2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double swell = std::sin(kPi * std::min(1.0, t / 0.2));
        // Squaring the swell softens both ends: a quarter of the way through it is at 0.5 rather
        // than 0.71. It is back at zero by 0.2 s, with the tick at 0.17 s placed under its tail.
        out[i] = band.step(noise.bipolar()) * swell * swell;
    }
    mixAt(out, tick(noise, 3200.0, 0.004, 0.3), 0.17, 0.25);
    return oneShot("card_deal", std::move(out), 0.03);
}

// A right call: a quick rising arpeggio of bells over a coin ping.
Sound cardWin() {
    Buffer out = silence(0.9);
    Noise noise(0xcad2);
    const double notes[4] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i) mixAt(out, bell(noteHz(notes[i]), 0.6, 0.25, 2.0, 0.9), 0.07 * i, 0.3);
    mixAt(out, coin(noise, 2637.0, 0.2), 0.3, 0.35);
    sparkles(out, noise, 8, 0.3, 0.8, 0.08);
    return oneShot("card_win", std::move(out), 0.15);
}

// A wrong call: two falling notes, dull and low.
Sound cardLose() {
    Buffer out = silence(1.0);
    const Adsr env{0.01, 0.15, 0.6, 0.2};
    // The second note is five semitones lower, longer and less bright than the first, and the kick
    // falls with it to give the drop its weight.
    mixAt(out, brass(noteHz(55), 0.3, env, 0.5), 0.0, 0.45);
    mixAt(out, brass(noteHz(50), 0.5, env, 0.4), 0.32, 0.5);
    mixAt(out, kick(0.3, 0.5), 0.32, 0.3);
    return oneShot("card_lose", std::move(out), 0.2);
}

}  // namespace

// Renders everything in memory, in a fixed order, before anything is written. The values in a
// spin's inner braces follow the fields of TickStream: rate, startRate, rampSeconds, hz, gain,
// swing, accentEvery, seed.
std::vector<Sound> renderAll() {
    std::vector<Sound> all;
    all.push_back(oneShot("spin_1", spin(1.8, 80.0, {{16.0, 16.0, 0.0, 2400.0, 0.5, 0.0, 0, 0x5101}}, 0x51), 0.18));
    // The second stream runs at half the rate of the first, higher and quieter. Each has its own
    // jitter, so the two only roughly coincide.
    all.push_back(oneShot("spin_2",
                          spin(2.0, 95.0,
                               {{13.0, 13.0, 0.0, 1900.0, 0.5, 0.0, 3, 0x5201},
                                {6.5, 6.5, 0.0, 3100.0, 0.18, 0.0, 0, 0x5202}},
                               0x52),
                          0.2));
    all.push_back(oneShot("spin_3", spin(1.7, 70.0, {{22.0, 9.0, 0.6, 2900.0, 0.45, 0.0, 0, 0x5301}}, 0x53), 0.18));
    // Accents on every second tick fall on the even ones, which are also those followed by the
    // long gap, so swing and accent support each other.
    all.push_back(oneShot("spin_4",
                          spin(2.1, 110.0,
                               {{18.0, 18.0, 0.0, 2100.0, 0.5, 0.18, 2, 0x5401},
                                {9.0, 9.0, 0.0, 2700.0, 0.2, 0.0, 0, 0x5402}},
                               0x54),
                          0.2));
    all.push_back(reelStop());
    all.push_back(bonusSymbol());
    all.push_back(scatterAward());
    all.push_back(bonusWord());
    all.push_back(bonusStart());
    all.push_back(music("bonus_music", bonusMusic()));
    all.push_back(chestOpen());
    all.push_back(bonusEnd());
    all.push_back(coinCount());
    all.push_back(countDone());
    all.push_back(bigWin());
    all.push_back(click());
    all.push_back(refusal());
    all.push_back(levelUp());
    all.push_back(cardFlip());
    all.push_back(cardPair());
    all.push_back(memoryWin());
    all.push_back(wheelTick());
    all.push_back(wheelWin());
    all.push_back(music("machine_music", machineMusic()));
    all.push_back(raceStart());
    all.push_back(hooves());
    all.push_back(raceWin());
    all.push_back(cardDeal());
    all.push_back(cardWin());
    all.push_back(cardLose());
    all.push_back(winJingle());
    // Each machine supplies raw buffers that go through the same music and oneShot steps as the
    // sounds above, with the fades of win_jingle and big_win. The prefix becomes part of the file
    // name, so two machines with the same prefix would overwrite each other.
    for (const MachineSounds& machine : {cherryNights(), barRoyale(), luckySevens(), starJackpot()}) {
        const std::string prefix = machine.prefix;
        all.push_back(music(prefix + "_music", machine.music()));
        all.push_back(oneShot(prefix + "_win", machine.win(), 0.12));
        all.push_back(oneShot(prefix + "_big_win", machine.bigWin(), 0.3));
    }
    return all;
}

// Returns true only if every sound was encoded and written. A folder that cannot be created ends
// the run before anything is rendered; a sound that fails is logged and the rest are still
// written. A folder that already exists is not an error.
bool writeAll(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        platform::log::warning("soundgen: cannot create " + dir.string() + ": " + ec.message());
        return false;
    }
    bool ok = true;
    for (const Sound& s : renderAll()) {
        const std::filesystem::path path = dir / (s.name + ".wav");
        const std::vector<std::uint8_t> bytes =
            s.adpcm ? encodeAdpcmWav(s.samples, s.rate) : encodePcmWav(s.samples, s.rate);
        // An empty result is how the encoder reports samples it cannot store, so no file is opened
        // and an older one of that name is left as it was.
        if (bytes.empty()) {
            platform::log::warning("soundgen: " + s.name + " is not a whole number of ADPCM blocks");
            ok = false;
            continue;
        }
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        // Checked after close, because buffered bytes may reach the disk only then and a full disk
        // would show up no earlier. A failed open or write also leaves the stream in a failed
        // state, so this one test covers all three steps.
        if (!file) {
            platform::log::warning("soundgen: cannot write " + path.string());
            ok = false;
        }
    }
    return ok;
}

}  // namespace soundgen
