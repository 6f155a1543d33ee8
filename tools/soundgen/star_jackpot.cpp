// StarJackpot: a spacey synth loop in F sharp minor at 128 beats a minute. Filtered-sawtooth
// arpeggios echo over an ensemble pad and a sub bass; it drifts, goes into orbit, lifts with a
// lead, then holds a pedal under a rising sweep until the loop lets go, as a jackpot keeps you waiting.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "soundgen/machines.h"
#include "soundgen/score.h"

namespace soundgen {
namespace {

constexpr double kTempo = 128;
constexpr double kDottedEighth = 0.75 * 60.0 / kTempo;

Buffer arp(double midi, double held, double open) {
    const Adsr env{0.002, 0.12, 0.25, 0.06};
    return sweptSaw(noteHz(midi), held, env, open, 350.0, 0.07, 3.0);
}

Buffer synthLead(double midi, double held) {
    const Adsr env{0.03, 0.3, 0.7, 0.25};
    return sweptSaw(noteHz(midi), held, env, 3200.0, 1300.0, 0.25, 1.4);
}

Buffer chime(double midi) { return bell(noteHz(midi), 2.5, 0.9, 3.5, 1.2); }

// Noise through a band that climbs from `fromHz` to `toHz`, swelling as it goes.
Buffer riser(Noise& n, double seconds, double fromHz, double toHz) {
    Buffer out = silence(seconds);
    SweptFilter band;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(out.size());
        out[i] = u * u * band.step(n.bipolar(), fromHz * std::pow(toHz / fromHz, u), 2.0).band;
    }
    fadeOut(out, 0.02);
    return out;
}

Buffer music() {
    const Chord fsm9{42, {57, 61, 64, 68}, 3, 7}, dmaj9{38, {57, 61, 64, 66}, 4, 7},
        bm9{47, {57, 61, 62, 66}, 3, 7}, cs7sus{49, {56, 59, 61, 66}, 5, 7}, e6{40, {56, 59, 61, 64}, 4, 7},
        gmaj7{43, {54, 59, 62, 66}, 4, 7};
    enum Section { Drift, Orbit, Lift, Pedal };
    Form<Section> form;
    form.add(Drift, {&fsm9, &dmaj9, &bm9, &cs7sus, &fsm9, &dmaj9, &bm9, &cs7sus});
    form.add(Orbit, {&fsm9, &dmaj9, &bm9, &cs7sus, &fsm9, &dmaj9, &bm9, &cs7sus});
    form.add(Lift, {&dmaj9, &e6, &fsm9, &fsm9, &dmaj9, &e6, &fsm9, &cs7sus});
    form.add(Pedal, {&fsm9, &gmaj7, &fsm9, &gmaj7, &fsm9, &gmaj7, &bm9, &cs7sus});
    Song song(kTempo, static_cast<int>(form.bars.size()), 0x57a2);
    Buffer arps = song.track(), space = song.track();

    const Adsr swell{1.2, 0.8, 0.8, 1.5};
    const Adsr sub{0.01, 0.2, 0.7, 0.1};
    form.eachBar([&](int bar, const Chord& c, Section section, const auto& following) {
        const std::size_t inSection = static_cast<std::size_t>(bar % 8);
        // The pad holds every chord; in the pedal it sits over F sharp whatever the chord.
        for (const double m : c.voicing)
            song.mix(pad(noteHz(m), 3.8 * song.beat, swell, 1400), bar, 0, 0.045);
        const double root = section == Pedal && bar < 30 ? 42 : c.root;
        if (section == Drift) {
            song.mix(bass(noteHz(root - 12), 3.8 * song.beat, sub), bar, 0, 0.4);
        } else {
            for (int e = 0; e < (section == Pedal ? 16 : 8); ++e) {
                const double step = section == Pedal ? 0.25 : 0.5;
                song.mix(bass(noteHz(root), step * 0.7 * song.beat, sub), bar, e * step, 0.3);
            }
        }

        // The arpeggio: quavers climbing in the drift, semiquavers up and down in orbit, broken in the
        // lift, and in the pedal tapping one note between the chord's.
        std::vector<double> tones = c.voicing;
        for (const double m : c.voicing) tones.push_back(m + 12);
        const double open = 900.0 + 350.0 * static_cast<double>(inSection);
        if (section == Drift) {
            for (int e = 0; e < 8; ++e)
                song.mixOn(arps, arp(tones[static_cast<std::size_t>(e)] + 12, 0.2, open), bar, e * 0.5, 0.1);
        } else {
            const int upDown[16] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 2, 3};
            const int broken[16] = {0, 4, 2, 6, 1, 5, 3, 7, 0, 4, 2, 6, 3, 7, 5, 4};
            for (int s = 0; s < 16; ++s) {
                const double midi = section == Orbit  ? tones[static_cast<std::size_t>(upDown[s])]
                                    : section == Lift ? tones[static_cast<std::size_t>(broken[s])]
                                    : s % 2 == 0      ? tones[4]
                                                      : tones[static_cast<std::size_t>(s / 2 % 4 + 4)];
                song.mixOn(arps, arp(midi + 12, 0.1, open), bar, s * 0.25, s % 4 == 0 ? 0.1 : 0.075);
            }
        }

        // Four on the floor from orbit on, the lift with a snare on two and four; the pedal's drums
        // thin out and roll up to the top of the loop.
        if (section != Drift) {
            for (int b = 0; b < 4; ++b)
                song.mix(kick(0.35, 0.9), bar, b, section == Pedal && bar < 28 ? 0.25 : 0.4);
            for (int b = 0; b < 4; ++b) song.mix(hat(song.noise, 0.03), bar, b + 0.5, 0.08);
        }
        if (section == Lift)
            for (const double b : {1.0, 3.0}) song.mix(snare(song.noise, 0.2, 0.2), bar, b, 0.16);
        if (bar == 31)
            for (int k = 0; k < 16; ++k)
                song.mix(snare(song.noise, 0.1, 0.2), bar, 0.25 * k, 0.03 + 0.012 * k);
        if (following.section != section) song.mix(cymbal(song.noise, 1.5, 0.4), bar + 1, 0, 0.08);
    });
    // The sweep stops a beat short of the top, so the loop comes round out of a breath.
    song.mix(riser(song.noise, 31 * song.beat, 250.0, 7000.0), 24, 0, 0.25);

    // Chimes far off in the drift and the orbit, left to ring through the echo.
    const Phrase chimes = {{0, 4, 80},  {6, 2, 76},  {8, 4, 81},  {14, 2, 80},
                           {16, 4, 76}, {22, 2, 73}, {24, 4, 78}, {30, 2, 80}};
    play(song, space, 0, chimes, 0.1, [](double midi, double) { return chime(midi); });
    play(song, space, 8, chimes, 0.06, [](double midi, double) { return chime(midi + 12); });
    const Phrase lift = {{0, 2, 73},  {2, 1, 76},  {3, 1, 78},  {4, 3, 80},  {7, 1, 78},  {8, 2, 81},
                         {10, 2, 80}, {12, 4, 73}, {16, 2, 73}, {18, 1, 76}, {19, 1, 78}, {20, 2, 83},
                         {22, 2, 80}, {24, 3, 85}, {27, 1, 81}, {28, 4, 80}};
    play(song, space, 16, lift, 0.16, [](double midi, double held) { return synthLead(midi, held * 0.9); });
    echo(arps, kDottedEighth, 0.45, 4, true);
    echo(space, 2 * kDottedEighth, 0.4, 3, true);
    mixAt(song.out, arps, 0, 1.0);
    mixAt(song.out, space, 0, 1.0);
    return std::move(song.out);
}

// A line win: a quick arpeggio climbs a minor ninth and echoes away over a soft pad.
Buffer win() {
    Buffer out = silence(0.8);
    Buffer lit = silence(0.8);
    const double climb[5] = {66, 69, 73, 76, 80};
    for (int i = 0; i < 5; ++i) mixAt(lit, arp(climb[i], 0.08, 2000.0), 0.05 * i, 0.16);
    echo(lit, 0.12, 0.45, 4, false);
    mixAt(out, lit, 0, 1.0);
    const Adsr soft{0.05, 0.3, 0.6, 0.3};
    for (const double m : {57.0, 61.0, 64.0, 68.0}) mixAt(out, pad(noteHz(m), 0.45, soft, 1500), 0.0, 0.14);
    mixAt(out, bass(noteHz(42), 0.5, Adsr{0.01, 0.2, 0.6, 0.2}), 0.0, 0.3);
    return out;
}

// A big win: a sweep climbs with an arpeggio that speeds up, then a wide F sharp chord lands on a
// deep boom with a shower of chimes.
Buffer bigWin() {
    Buffer out = silence(2.9);
    Noise n(0x57a21);
    Buffer lit = silence(2.9);
    mixAt(out, riser(n, 1.0, 300.0, 8000.0), 0.0, 0.6);
    const double tones[8] = {54, 57, 61, 64, 66, 69, 73, 76};
    double at = 0;
    for (int k = 0; at < 0.95; ++k) {
        mixAt(lit, arp(tones[k % 8] + 12 * (k / 8), 0.07, std::min(1500.0 + 250.0 * k, 4500.0)), at, 0.2);
        at += 0.11 * std::pow(0.9, k);
    }
    const double land = 1.0, held = 1.5;
    const Adsr wide{0.02, 0.4, 0.8, 0.4};
    for (const double m : {54.0, 61.0, 64.0, 68.0, 73.0, 76.0}) {
        mixAt(out, pad(noteHz(m), held, wide, 3000), land, 0.25);
        mixAt(lit, arp(m + 12, 0.3, 5000.0), land, 0.08);
    }
    const double sparkle[6] = {85, 88, 92, 90, 85, 97};
    for (int i = 0; i < 6; ++i) mixAt(lit, chime(sparkle[i]), land + 0.12 * i, 0.05);
    echo(lit, 0.18, 0.45, 4, false);
    mixAt(out, lit, 0, 1.0);
    mixAt(out, bass(noteHz(30), held, Adsr{0.005, 0.5, 0.6, 0.4}), land, 0.35);
    mixAt(out, kick(0.6, 1.0), land, 0.2);
    mixAt(out, cymbal(n, 1.8, 0.8), land, 0.18);
    return out;
}

}  // namespace

MachineSounds starJackpot() { return {"star_jackpot", music, win, bigWin}; }

}  // namespace soundgen
