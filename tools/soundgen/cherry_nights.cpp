// CherryNights: a late-night bossa nova in F at 108 beats a minute on nylon guitar, flute, upright
// bass and hand percussion. Its wins come often, so everything stays warm and soft.
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "soundgen/machines.h"
#include "soundgen/score.h"

namespace soundgen {
namespace {

// Nylon strings: round, and damped when the note is let go.
Buffer nylon(Noise& n, double midi, double held, double brightness = 0.3) {
    return pluck(n, noteHz(midi), held, brightness, 1.4);
}

// The chord rolled from the lowest string up, `roll` seconds apart.
Buffer strum(Noise& n, const std::vector<double>& notes, double held, double roll) {
    Buffer out = silence(held + roll * static_cast<double>(notes.size()));
    for (std::size_t i = 0; i < notes.size(); ++i)
        mixAt(out, nylon(n, notes[i], held), roll * static_cast<double>(i), 1.0);
    return out;
}

Buffer breathy(Noise& n, double midi, double held) {
    const Adsr env{0.06, 0.2, 0.8, 0.15};
    return flute(n, noteHz(midi), held, env);
}

Buffer rim(Noise& n) { return tick(n, 1700.0, 0.006, 0.5); }

Buffer music() {
    const Chord fmaj7{41, {57, 60, 64, 67}, 4, 7}, gm7{43, {55, 58, 62, 65}, 3, 7},
        c7{36, {58, 62, 64, 69}, 4, 7}, am7{45, {55, 60, 64, 67}, 3, 7}, d7{38, {54, 57, 60, 63}, 4, 7},
        f7{41, {57, 60, 63, 67}, 4, 7}, bbmaj7{46, {57, 62, 65, 69}, 4, 7}, bbm6{46, {55, 58, 61, 65}, 3, 7},
        eb9{39, {55, 61, 65, 70}, 4, 7};
    enum Section { Tune, Answer, Bridge, Tag };
    Form<Section> form;
    form.add(Tune, {&fmaj7, &fmaj7, &gm7, &c7, &am7, &d7, &gm7, &c7});
    form.add(Answer, {&fmaj7, &f7, &bbmaj7, &bbm6, &am7, &d7, &gm7, &c7});
    form.add(Bridge, {&bbmaj7, &eb9, &am7, &d7, &gm7, &bbm6, &am7, &d7});
    form.add(Tag, {&gm7, &c7, &fmaj7, &c7});
    Song song(108, static_cast<int>(form.bars.size()), 0xc4e7);
    Buffer pads = song.track();

    const Adsr upright{0.01, 0.25, 0.45, 0.08};
    const Adsr strings{0.6, 0.5, 0.8, 0.8};
    form.eachBar([&](int bar, const Chord& c, Section section, const auto& following) {
        // The bossa's bass: the root and the fifth, each with a quaver before the next.
        const double r = c.root, fifth = c.root + c.fifth;
        const double bassLine[4][3] = {
            {0, 1.4, r}, {1.5, 0.4, r}, {2, 1.4, fifth}, {3.5, 0.4, approach(fifth, following.chord->root)}};
        for (const auto& [beat, beats, midi] : bassLine)
            song.mix(bass(noteHz(midi), beats * song.beat, upright), bar, beat, 0.5);

        // The guitar answers the bass on the two-bar clave; under the bridge's tune it only marks the
        // bar, and in the tag it lets each chord ring.
        const bool firstOfPair = bar % 2 == 0;
        const std::vector<double> clave =
            firstOfPair ? std::vector<double>{0, 1.5, 3} : std::vector<double>{1, 2.5};
        if (section == Tag) {
            song.mix(strum(song.noise, c.voicing, 3.6 * song.beat, 0.03), bar, 0, 0.11);
        } else if (section == Bridge) {
            song.mix(strum(song.noise, c.voicing, 0.9 * song.beat, 0.012), bar, 0, 0.08);
        } else {
            for (const double b : clave)
                song.mix(strum(song.noise, c.voicing, 0.8 * song.beat, 0.01), bar, b, 0.1);
        }
        if (section == Answer || section == Bridge) {
            for (const double m : c.voicing)
                song.mixOn(pads, pad(noteHz(m), 3.7 * song.beat, strings, 1100), bar, 0, 0.05);
        }

        // The rim on the clave, a shaker on the quavers, a soft bass drum; the tag leaves the drum out.
        if (section != Tag)
            for (const double b : clave) song.mix(rim(song.noise), bar, b, 0.12);
        for (int e = 0; e < 8; ++e) {
            const bool offBeat = e % 2 == 1;
            song.mix(hat(song.noise, offBeat ? 0.04 : 0.025), bar, e * 0.5, offBeat ? 0.06 : 0.035);
        }
        if (section != Tag) {
            song.mix(kick(0.25, 0.25), bar, 0, 0.3);
            song.mix(kick(0.25, 0.25), bar, 2, 0.2);
        }
        if (section == Bridge)
            for (const double b : {1.0, 3.0}) song.mix(snare(song.noise, 0.18, 0.1), bar, b, 0.035);
    });
    mixAt(song.out, pads, 0, 1.0);

    const Phrase tune = {{0.5, 1.5, 76},  {2, 0.5, 74},    {2.5, 1.5, 72}, {4, 1, 69},    {5, 0.5, 72},
                         {5.5, 2.5, 76},  {8.5, 1, 77},    {9.5, 0.5, 76}, {10, 1, 74},   {11, 1, 70},
                         {12, 1.5, 72},   {13.5, 0.5, 74}, {14, 2, 76},    {16.5, 1, 79}, {17.5, 0.5, 76},
                         {18, 2, 72},     {20, 1, 75},     {21, 0.5, 74},  {21.5, 2, 72}, {24, 1.5, 74},
                         {25.5, 0.5, 77}, {26, 2, 74},     {28, 1, 72},    {29, 1, 70},   {30, 1.5, 67}};
    const Phrase answer = {{0.5, 1.5, 76}, {2, 0.5, 74},    {2.5, 1.5, 72},  {4, 1, 69},      {5, 0.5, 72},
                           {5.5, 2.5, 75}, {8.5, 1.5, 74},  {10, 0.5, 72},   {10.5, 1.5, 69}, {12, 1, 73},
                           {13, 0.5, 72},  {13.5, 2.5, 70}, {16.5, 1, 72},   {17.5, 0.5, 76}, {18, 2, 79},
                           {20, 1.5, 78},  {21.5, 0.5, 76}, {22, 2, 75},     {24, 1, 74},     {25, 1, 77},
                           {26, 2, 81},    {28, 1.5, 79},   {29.5, 0.5, 76}, {30, 2, 74}};
    const Phrase bridge = {{0, 0.5, 77},    {0.5, 0.5, 74}, {1, 1, 81},      {2, 0.5, 79},    {2.5, 1.5, 77},
                           {4, 0.5, 79},    {4.5, 0.5, 77}, {5, 1, 73},      {6, 2, 70},      {8, 0.5, 72},
                           {8.5, 0.5, 76},  {9, 1, 79},     {10, 0.5, 81},   {10.5, 1.5, 79}, {12, 0.5, 78},
                           {12.5, 0.5, 74}, {13, 1, 72},    {14, 2, 69},     {16, 0.5, 70},   {16.5, 0.5, 74},
                           {17, 1, 77},     {18, 0.5, 81},  {18.5, 1.5, 79}, {20, 0.5, 77},   {20.5, 0.5, 73},
                           {21, 1, 70},     {22, 2, 67},    {24, 1, 72},     {25, 0.5, 76},   {25.5, 0.5, 79},
                           {26, 2, 84},     {28, 1, 81},    {29, 1, 78},     {30, 2, 74}};
    const Phrase bridgeHold = {{0, 4, 74}, {4, 4, 73}, {8, 4, 76}, {12, 4, 78}};
    const Phrase tag = {{0, 1, 74},     {1, 0.5, 77}, {1.5, 2.5, 81}, {4, 1, 79},  {5, 0.5, 76},
                        {5.5, 2.5, 72}, {8, 1, 69},   {9, 1, 72},     {10, 2, 77}, {12, 1, 76},
                        {13, 1, 74},    {14, 1, 72},  {15, 1, 70}};
    auto flutePart = [&song](double midi, double held) { return breathy(song.noise, midi, held * 0.95); };
    auto guitarPart = [&song](double midi, double held) { return nylon(song.noise, midi, held, 0.5); };
    play(song, 0, tune, 0.2, flutePart);
    play(song, 8, answer, 0.2, flutePart);
    play(song, 16, bridge, 0.2, guitarPart);
    play(song, 20, bridgeHold, 0.1, flutePart);
    play(song, 24, tag, 0.18, flutePart);
    Phrase tagBelow = tag;
    for (Tone& t : tagBelow) t.midi -= 12;
    play(song, 24, tagBelow, 0.14, guitarPart);
    return std::move(song.out);
}

// A line win: the guitar rolls up a major ninth and the flute leans a semitone up onto its top.
Buffer win() {
    Buffer out = silence(0.9);
    Noise n(0xc4e71);
    const Adsr upright{0.01, 0.25, 0.45, 0.1};
    mixAt(out, bass(noteHz(41), 0.6, upright), 0.0, 0.35);
    mixAt(out, strum(n, {53, 57, 60, 64, 67}, 0.7, 0.03), 0.0, 0.22);
    mixAt(out, breathy(n, 76, 0.12), 0.1, 0.3);
    mixAt(out, breathy(n, 77, 0.45), 0.24, 0.35);
    mixAt(out, rim(n), 0.0, 0.15);
    return out;
}

// A big win: the guitar walks up Bb, C and home to F while the flute runs up the scale and sings.
Buffer bigWin() {
    Buffer out = silence(2.6);
    Noise n(0xc4e72);
    const Adsr upright{0.01, 0.3, 0.5, 0.15};
    const struct {
        double at, held, root;
        std::vector<double> chord;
    } steps[] = {{0.0, 0.42, 46, {57, 62, 65, 69}},
                 {0.45, 0.42, 48, {58, 62, 65, 70}},
                 {0.9, 1.5, 41, {57, 60, 64, 67, 72}}};
    for (const auto& s : steps) {
        mixAt(out, bass(noteHz(s.root), s.held, upright), s.at, 0.4);
        mixAt(out, strum(n, s.chord, s.held, 0.025), s.at, 0.2);
        mixAt(out, rim(n), s.at, 0.15);
    }
    const double run[8] = {72, 74, 76, 77, 79, 81, 82, 84};
    for (int i = 0; i < 8; ++i) mixAt(out, breathy(n, run[i], 0.06), 0.9 + 0.06 * i, 0.25);
    mixAt(out, breathy(n, 81, 1.0), 0.9 + 0.06 * 8, 0.32);
    for (int e = 0; e < 10; ++e) mixAt(out, hat(n, 0.04), 0.9 + 0.14 * e, 0.06);
    mixAt(out, cymbal(n, 1.6, 0.5), 0.9, 0.06);
    return out;
}

}  // namespace

MachineSounds cherryNights() { return {"cherry_nights", music, win, bigWin}; }

}  // namespace soundgen
