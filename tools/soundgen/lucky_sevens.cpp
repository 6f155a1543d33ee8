// LuckySevens: a diner's rock and roll in A, a shuffle at 160 beats a minute through three
// twelve-bar choruses and a stop-time break: twanging surf guitar with a slap-back echo, tonewheel
// organ, a bass that boogies, walks and slaps in turn, and a back beat.
#include <cmath>
#include <cstddef>
#include <utility>

#include "soundgen/machines.h"
#include "soundgen/score.h"

namespace soundgen {
namespace {

constexpr double kSlapBack = 0.11;

// The surf guitar: a bright string pushed into a little overdrive.
Buffer twang(Noise& n, double midi, double held) {
    Buffer b = pluck(n, noteHz(midi), held, 0.85, 1.1);
    for (double& s : b) s = std::tanh(2.0 * s) / 2.0;
    return b;
}

// The same string picked as fast as the hand goes, fading a little between strokes.
Buffer tremolo(Noise& n, double midi, double held) {
    constexpr double kStroke = 0.075;
    Buffer out = silence(held + kStroke);
    for (int k = 0; k * kStroke < held; ++k)
        mixAt(out, twang(n, midi, kStroke * 1.2), k * kStroke, k % 2 == 0 ? 1.0 : 0.75);
    return out;
}

Buffer keyboard(double midi, double held, double percussion) { return organ(noteHz(midi), held, percussion); }

// Slap-back echo on a part alone, then into the song.
void withSlapBack(Song& song, Buffer& part) {
    echo(part, kSlapBack, 0.35, 2, true);
    mixAt(song.out, part, 0, 1.0);
}

Buffer music() {
    const Chord a7{45, {57, 61, 64, 67}, 4, 7}, d7{50, {57, 60, 62, 66}, 4, 7},
        e7{40, {56, 59, 62, 64}, 4, 7};
    enum Section { Riff, Organ, Stop, Surf };
    Form<Section> form;
    const auto twelveBars = {&a7, &d7, &a7, &a7, &d7, &d7, &a7, &a7, &e7, &d7, &a7, &e7};
    form.add(Riff, twelveBars);
    form.add(Organ, twelveBars);
    form.add(Stop, {&a7, &a7, &a7, &e7});
    form.add(Surf, twelveBars);
    Song song(160, static_cast<int>(form.bars.size()), 0x1c77, 0.64);
    Buffer guitar = song.track();

    const Adsr upright{0.005, 0.12, 0.5, 0.05};
    form.eachBar([&](int bar, const Chord& c, Section section, const auto& following) {
        const double r = c.root;
        const bool hit = section == Stop && bar < 27;
        auto bassNote = [&](double midi, double beat, double beats) {
            song.mix(bass(noteHz(midi), beats * song.beat, upright), bar, beat, 0.45);
        };
        // The first chorus boogies, the organ's walks, the surf chorus slaps root, fifth and octave.
        if (section == Riff) {
            const double boogie[8] = {0, 4, 7, 9, 10, 9, 7, 4};
            for (int e = 0; e < 8; ++e) bassNote(r + boogie[e], e * 0.5, 0.4);
        } else if (section == Organ) {
            const double walk[4] = {r, r + 4, r + 7, approach(r + 7, following.chord->root)};
            for (int b = 0; b < 4; ++b) bassNote(walk[b], b, 0.85);
        } else if (section == Surf) {
            const double slap[4] = {r, r + 7, r + 12, r + 7};
            for (int b = 0; b < 4; ++b) bassNote(slap[b], b, 0.5);
            bassNote(r + 10, 3.5, 0.3);
        } else if (hit) {
            bassNote(r, 0, 0.6);
        }

        // Organ and guitar share the chords: organ stabs on two and four while the guitar plays the
        // tune, the guitar's chops while the organ plays it, the organ held under the surf chorus.
        if (section == Riff) {
            for (const double b : {1.0, 3.0})
                for (const double m : c.voicing) song.mix(keyboard(m, 0.3 * song.beat, 0.3), bar, b, 0.05);
        } else if (section == Organ) {
            for (const double b : {1.0, 3.0})
                for (const double m : c.voicing)
                    song.mixOn(guitar, twang(song.noise, m, 0.3 * song.beat), bar, b, 0.07);
        } else if (section == Surf) {
            for (const double m : c.voicing) song.mix(keyboard(m, 3.9 * song.beat, 0.0), bar, 0, 0.035);
        } else if (hit) {
            for (const double m : c.voicing) {
                song.mix(keyboard(m, 0.5 * song.beat, 0.5), bar, 0, 0.08);
                song.mixOn(guitar, twang(song.noise, m - 12, 0.6 * song.beat), bar, 0, 0.08);
            }
        }

        // Bass drum on one and three, the back beat on two and four, the shuffle on the hi-hat.
        if (!hit && section != Stop) {
            song.mix(kick(0.25, 0.8), bar, 0, 0.4);
            song.mix(kick(0.25, 0.8), bar, 2, 0.35);
            if (section == Surf) song.mix(kick(0.25, 0.8), bar, 2.5, 0.2);
            for (const double b : {1.0, 3.0}) {
                song.mix(snare(song.noise, 0.16, 0.5), bar, b, 0.22);
                if (section == Surf) song.mix(snare(song.noise, 0.08, 0.0), bar, b, 0.12);
            }
            for (int e = 0; e < 8; ++e)
                song.mix(hat(song.noise, e % 2 == 0 ? 0.035 : 0.02), bar, e * 0.5, e % 2 == 0 ? 0.1 : 0.06);
        } else if (hit) {
            song.mix(kick(0.3, 0.9), bar, 0, 0.45);
            song.mix(cymbal(song.noise, 1.0, 0.3), bar, 0, 0.1);
            song.mix(snare(song.noise, 0.16, 0.5), bar, 0, 0.2);
            for (const double b : {1.0, 2.0, 3.0}) song.mix(hat(song.noise, 0.015), bar, b, 0.06);
        } else {
            // The break's last bar: the snare fills up to the next chorus.
            for (int k = 0; k < 8; ++k) song.mix(snare(song.noise, 0.12, 0.5), bar, 0.5 * k, 0.16 + 0.03 * k);
            song.mix(kick(0.25, 0.8), bar, 0, 0.4);
        }
        if (following.section != section && section != Stop)
            for (const double b : {3.0, 3.5}) song.mix(snare(song.noise, 0.12, 0.5), bar, b, 0.15);
    });
    for (const int bar : {0, 12, 28}) song.mix(cymbal(song.noise, 1.8, 0.6), bar, 0, 0.1);

    const Phrase riff = {{0, .5, 76},    {.5, .5, 76},  {1, 1, 81},      {2, .5, 79},    {2.5, .5, 76},
                         {3, 1, 73},     {4.5, .5, 72}, {5, .5, 73},     {5.5, 1.5, 69}, {16, .5, 76},
                         {16.5, .5, 76}, {17, 1, 81},   {18, .5, 78},    {18.5, .5, 74}, {19, 1, 72},
                         {20.5, .5, 69}, {21, .5, 72},  {21.5, 1.5, 74}, {32, 1, 80},    {33, .5, 83},
                         {33.5, .5, 80}, {34, 1, 76},   {35, 1, 74},     {36, 1, 78},    {37, .5, 74},
                         {37.5, .5, 72}, {38, 2, 69},   {40, .5, 73},    {40.5, .5, 76}, {41, 1, 81},
                         {42, 2, 76},    {44, 1, 71},   {45, 1, 68},     {46, 2, 64}};
    const Phrase riffAnswers = {{8, .5, 69},    {8.5, .5, 72}, {9, .5, 73},    {9.5, .5, 76},
                                {10, 2, 81},    {24, .5, 69},  {24.5, .5, 72}, {25, .5, 73},
                                {25.5, .5, 76}, {26, 1, 79},   {27, 1, 78},    {28, 2, 76}};
    const Phrase organTune = {{0, 1.5, 81}, {1.5, .5, 79}, {2, 1, 76},    {3, 1, 74},     {4, 1, 78},
                              {5, 1, 76},   {6, 1, 74},    {7, 1, 72},    {8, 2, 73},     {10, 1, 76},
                              {11, 1, 79},  {12, 4, 81},   {16, 1, 78},   {17, .5, 81},   {17.5, .5, 78},
                              {18, 1, 74},  {19, 1, 72},   {20, 1.5, 74}, {21.5, .5, 72}, {22, 2, 69},
                              {24, 1, 73},  {25, 1, 76},   {26, 1, 81},   {27, 1, 84},    {28, 4, 85},
                              {32, 1, 83},  {33, 1, 80},   {34, 1, 76},   {35, 1, 80},    {36, 1, 81},
                              {37, 1, 78},  {38, 2, 74},   {40, 1, 76},   {41, .5, 73},   {41.5, .5, 72},
                              {42, 2, 69},  {44, 1, 68},   {45, 1, 71},   {46, 1, 74},    {47, 1, 76}};
    const Phrase drips = {{1, .5, 81},    {1.5, .5, 80},  {2, .5, 79},  {2.5, .5, 78},  {3, 1, 76},
                          {5, .5, 84},    {5.5, .5, 83},  {6, .5, 82},  {6.5, .5, 81},  {7, 1, 79},
                          {9, .5, 88},    {9.5, .5, 87},  {10, .5, 86}, {10.5, .5, 85}, {11, 1, 81},
                          {12, .5, 52},   {12.5, .5, 55}, {13, .5, 56}, {13.5, .5, 59}, {14, .5, 62},
                          {14.5, .5, 64}, {15, 1, 68}};
    const Phrase surf = {{0, 2, 81},  {2, 1, 80},  {3, 1, 81},  {4, 2, 78},  {6, 2, 74},  {8, 2, 76},
                         {10, 1, 73}, {11, 1, 76}, {12, 4, 69}, {16, 2, 78}, {18, 1, 77}, {19, 1, 78},
                         {20, 2, 81}, {22, 2, 78}, {24, 2, 76}, {26, 1, 73}, {27, 1, 76}, {28, 4, 81},
                         {32, 2, 83}, {34, 2, 80}, {36, 2, 81}, {38, 2, 78}, {40, 2, 76}, {42, 2, 73},
                         {44, 2, 71}, {46, 2, 68}};
    auto picked = [&song](double midi, double held) { return twang(song.noise, midi, held * 0.9); };
    auto trembling = [&song](double midi, double held) { return tremolo(song.noise, midi, held * 0.95); };
    auto played = [](double midi, double held) { return keyboard(midi, held * 0.9, 0.6); };
    play(song, guitar, 0, riff, 0.2, picked);
    play(song, 0, riffAnswers, 0.07, played);
    play(song, 12, organTune, 0.08, played);
    play(song, guitar, 24, drips, 0.28, trembling);
    play(song, guitar, 28, surf, 0.17, trembling);
    withSlapBack(song, guitar);
    return std::move(song.out);
}

// A line win: a quick twang up the scale onto an organ chord.
Buffer win() {
    Buffer out = silence(0.8);
    Noise n(0x1c771);
    Buffer guitar = silence(0.8);
    const double lick[5] = {69, 71, 73, 76, 81};
    for (int i = 0; i < 5; ++i) mixAt(guitar, twang(n, lick[i], i == 4 ? 0.35 : 0.07), 0.055 * i, 0.35);
    echo(guitar, kSlapBack, 0.35, 2, false);
    mixAt(out, guitar, 0, 1.0);
    for (const double m : {57.0, 61.0, 64.0, 66.0}) mixAt(out, keyboard(m, 0.3, 0.4), 0.22, 0.1);
    mixAt(out, bass(noteHz(45), 0.3, Adsr{0.005, 0.12, 0.5, 0.08}), 0.22, 0.3);
    mixAt(out, snare(n, 0.15, 0.5), 0.22, 0.15);
    return out;
}

// A big win: the organ falls down its keys over a snare fill, four hits climb to A, and the band
// holds A nine while the guitar trembles and the crash rings.
Buffer bigWin() {
    Buffer out = silence(2.6);
    Noise n(0x1c772);
    Buffer guitar = silence(2.6);
    for (int k = 0; k < 12; ++k) mixAt(out, keyboard(93 - 2 * k, 0.05, 0.0), 0.03 * k, 0.09);
    for (int k = 0; k < 8; ++k) mixAt(out, snare(n, 0.1, 0.5), 0.05 * k, 0.08 + 0.03 * k);
    const double climb[4] = {64, 67, 68, 69};
    for (int i = 0; i < 4; ++i) {
        const double at = 0.45 + 0.15 * i;
        mixAt(guitar, twang(n, climb[i], 0.1), at, 0.3);
        mixAt(out, keyboard(climb[i] + 12, 0.1, 0.5), at, 0.1);
        mixAt(out, kick(0.2, 0.8), at, 0.3);
        mixAt(out, bass(noteHz(climb[i] - 24), 0.1, Adsr{0.005, 0.1, 0.5, 0.05}), at, 0.3);
    }
    const double at = 1.05, held = 1.4;
    for (const double m : {57.0, 61.0, 64.0, 67.0, 71.0}) mixAt(out, keyboard(m, held, 0.5), at, 0.06);
    mixAt(guitar, tremolo(n, 81, held * 0.8), at, 0.2);
    mixAt(guitar, tremolo(n, 76, held * 0.8), at, 0.14);
    echo(guitar, kSlapBack, 0.35, 2, false);
    mixAt(out, guitar, 0, 1.0);
    mixAt(out, bass(noteHz(33), held, Adsr{0.01, 0.3, 0.7, 0.2}), at, 0.4);
    mixAt(out, kick(0.4, 1.0), at, 0.5);
    mixAt(out, cymbal(n, 1.5, 0.6), at, 0.3);
    return out;
}

}  // namespace

MachineSounds luckySevens() { return {"lucky_sevens", music, win, bigWin}; }

}  // namespace soundgen
