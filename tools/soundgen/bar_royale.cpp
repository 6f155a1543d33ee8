// BarRoyale: a stately big band in B flat, swinging at 120 beats a minute: a brass fanfare, then
// reeds with the brass answering, the brass's own chorus, a shout chorus and a stop-time tag, over
// walking bass, chopped rhythm guitar and the ride cymbal.
#include <cstddef>
#include <utility>
#include <vector>

#include "soundgen/machines.h"
#include "soundgen/score.h"

namespace soundgen {
namespace {

// Handed to Song once; the patterns and phrases below write their off-beats as plain halves of a
// beat and apply no swing themselves.
constexpr double kSwing = 0.64;

// Serves the whole brass section: the low parts call it an octave down with a brightness below 1.
Buffer trumpet(double midi, double held, double brightness = 1.0) {
    const Adsr env{0.02, 0.09, 0.75, 0.09};
    return brass(noteHz(midi), held, env, brightness);
}

Buffer reed(double midi, double held) {
    const Adsr env{0.02, 0.15, 0.7, 0.1};
    return lead(noteHz(midi), held, env);
}

// The section under a lead note: the chord's own tones below it, nearest first.
std::vector<double> tonesBelow(double midi, const Chord& chord, int count) {
    std::vector<bool> inChord(12, false);
    // Tones are reduced to their place in the octave, so a chord voiced in one octave can
    // harmonise a tune in another.
    for (const double m : chord.voicing) inChord[static_cast<std::size_t>(static_cast<int>(m) % 12)] = true;
    std::vector<double> below;
    // The scan starts a semitone under the lead, so the lead itself is never doubled. A 77 over
    // the voicing 62, 65, 70 with count 2 gives 74 and 70. The m > 0 bound ends the search when
    // the chord has too few tones, and the result is then shorter than count.
    for (int m = static_cast<int>(midi) - 1; static_cast<int>(below.size()) < count && m > 0; --m)
        if (inChord[static_cast<std::size_t>(m % 12)]) below.push_back(m);
    return below;
}

// A tune voiced in close harmony: every note with `voices` of its bar's chord tones under it.
template <typename Section, typename Voice>
void closeHarmony(Song& song, const Form<Section>& form, int bar, const Phrase& tune, int voices, double gain,
                  Voice voice) {
    for (const Tone& t : tune) {
        // Beats run on from the start of the phrase, four to a bar, so a note at beat 13.5 takes
        // the chord three bars after the first. A note held over a bar line keeps the chord it
        // began on. The index is unchecked: the phrase must fit inside the form.
        const Chord& chord = *form.bars[static_cast<std::size_t>(bar + static_cast<int>(t.beat / 4))].chord;
        song.mix(voice(t.midi, t.beats * song.beat), bar, t.beat, gain);
        for (const double m : tonesBelow(t.midi, chord, voices))
            song.mix(voice(m, t.beats * song.beat), bar, t.beat, gain * 0.7);
    }
}

// The rhythm section is laid down bar by bar from the form, then the tunes and their backing are
// mixed over it at fixed bar numbers. The two halves agree only while the section lengths stay as
// they are.
Buffer music() {
    // Each chord is a root, a voicing, then its third and fifth in semitones above the root; edim7
    // has 6 for its flattened fifth. The form keeps pointers to these locals, so they must outlive
    // it.
    const Chord bb{46, {62, 65, 70}, 4, 7}, eb{39, {63, 67, 70}, 4, 7}, bb6{46, {62, 65, 67, 70}, 4, 7},
        eb6{39, {63, 67, 70, 72}, 4, 7}, ebm6{39, {63, 66, 70, 72}, 3, 7}, f7{41, {63, 65, 69, 72}, 4, 7},
        g7{43, {62, 65, 67, 71}, 4, 7}, cm7{48, {63, 67, 70, 72}, 3, 7}, dm7{50, {62, 65, 69, 72}, 3, 7},
        c7{48, {64, 67, 70, 72}, 4, 7}, bb7{46, {62, 65, 68, 70}, 4, 7}, edim7{40, {64, 67, 70, 73}, 3, 6};
    enum Section { Fanfare, Reeds, Brass, Shout, Tag };
    Form<Section> form;
    // The sections start at bars 0, 4, 12, 20 and 28, 32 bars in all. Those numbers are written
    // out again below, so adding or removing a bar here means moving each of them.
    form.add(Fanfare, {&bb, &eb, &f7, &f7});
    form.add(Reeds, {&bb6, &g7, &cm7, &f7, &dm7, &g7, &cm7, &f7});
    form.add(Brass, {&eb6, &ebm6, &bb6, &g7, &c7, &c7, &f7, &f7});
    form.add(Shout, {&bb6, &bb7, &eb6, &edim7, &bb6, &g7, &cm7, &f7});
    form.add(Tag, {&cm7, &f7, &bb6, &f7});
    // The length is taken from the form, so every section has to be added before the song is
    // built.
    Song song(120, static_cast<int>(form.bars.size()), 0xba6, kSwing);

    const Adsr walking{0.008, 0.2, 0.55, 0.08};
    form.eachBar([&](int bar, const Chord& c, Section part, const auto& following) {
        const double r = c.root, next = following.chord->root;
        // Bars 28 to 30 stop; bar 31, the last of the tag, goes back to the full rhythm section
        // under the climb.
        const bool stop = part == Tag && bar < 31;
        if (part == Fanfare) {
            // Half notes under the fanfare, the kettle drums rolling into each bar.
            for (const double b : {0.0, 2.0})
                song.mix(bass(noteHz(b == 0 ? r : r + c.fifth), 1.8 * song.beat, walking), bar, b, 0.35);
            // Roots from 43 up drop an octave to stay in the drums' low range: 46 becomes 34,
            // while 39 and 41 are left alone.
            song.mix(timpani(song.noise, noteHz(r < 43 ? r : r - 12), 1.2), bar, 0, 0.15);
            // Eight strokes a quarter of a beat apart fill beats 2 to 3.75, growing from 0.02 to
            // 0.09, on the same pitch whatever the chord.
            for (int k = 0; k < 8; ++k)
                song.mix(timpani(song.noise, noteHz(41), 0.4), bar, 2 + 0.25 * k, 0.02 + 0.01 * k);
        } else if (stop) {
            // One short note, then nothing from the bass for the rest of the bar, which leaves
            // room for the reeds' break.
            song.mix(bass(noteHz(r), 0.4 * song.beat, walking), bar, 0, 0.55);
        } else {
            // Walking: up the chord, then a semitone into the next root; the shout climbs the octave.
            const double walk[4] = {r, part == Shout ? r + 12 : r + c.third, r + c.fifth,
                                    approach(r + c.fifth, next)};
            // Over bb6 the first three notes are 46, 50 and 53; in the shout the second is 58
            // instead. Each lasts 0.85 of a beat, so the steps stay apart.
            for (int b = 0; b < 4; ++b)
                song.mix(bass(noteHz(walk[b]), 0.85 * song.beat, walking), bar, b, 0.45);
        }

        // Four to the bar on the guitar, each chord chopped short.
        if (part != Fanfare && !stop) {
            // The voicing sits an octave lower here to keep clear of the tunes, and the second and
            // fourth beats are a little louder.
            for (int b = 0; b < 4; ++b)
                for (const double m : c.voicing)
                    song.mix(pluck(song.noise, noteHz(m - 12), 0.16, 0.2, 0.5), bar, b,
                             b % 2 == 0 ? 0.07 : 0.09);
        }

        // The ride's ding, ding-a, the hi-hat's foot on two and four, the bass drum feathered.
        if (part != Fanfare && !stop) {
            const double level = part == Shout ? 0.09 : 0.06;
            // Strokes with a fraction in their beat, 1.5 and 3.5, are the light ones: 0.6 of the
            // level, so 0.036 normally and 0.054 in the shout.
            for (const double b : {0.0, 1.0, 1.5, 2.0, 3.0, 3.5})
                song.mix(cymbal(song.noise, 0.6, 0.22), bar, b,
                         b - static_cast<int>(b) > 0 ? level * 0.6 : level);
            for (int b = 0; b < 4; ++b) song.mix(kick(0.2, 0.3), bar, b, 0.12);
        }
        // This runs through the stop bars too, where it is the only drum still marking time after
        // the first beat.
        if (part != Fanfare)
            for (const double b : {1.0, 3.0}) song.mix(hat(song.noise, 0.015), bar, b, 0.08);
        if (part == Fanfare && bar % 2 == 0) song.mix(cymbal(song.noise, 2.0, 0.7), bar, 0, 0.05);
        if (stop) {
            song.mix(kick(0.3, 0.6), bar, 0, 0.35);
            song.mix(cymbal(song.noise, 1.2, 0.4), bar, 0, 0.06);
            // The stop hit takes the chord twice, bright an octave above the voicing and darker an
            // octave below, leaving the middle register to the reeds.
            for (const double m : c.voicing) song.mix(trumpet(m + 12, 0.4 * song.beat), bar, 0, 0.05);
            for (const double m : c.voicing) song.mix(trumpet(m - 12, 0.4 * song.beat, 0.6), bar, 0, 0.06);
        }
        // The drummer kicks each section off from the bar before.
        if (following.section != part) {
            for (const double b : {2.5, 3.0, 3.5}) song.mix(snare(song.noise, 0.12, 0.5), bar, b, 0.07);
        }
    });
    // Bar 20 is the first bar of the shout, so this crash has to move if the form changes.
    song.mix(cymbal(song.noise, 2.0, 0.6), 20, 0, 0.1);

    // Each tone is its beat from the start of the phrase, its length in beats and its pitch. This
    // phrase ends on beat 16, filling the four bars of its section exactly.
    const Phrase fanfare = {{0, .5, 77}, {.5, .5, 77}, {1, 2, 82}, {3, 1, 77}, {4, 1, 79},
                            {5, 1, 82},  {6, 2, 84},   {8, 1, 86}, {9, 1, 84}, {10, 1, 81},
                            {11, 1, 77}, {12, 2, 75},  {14, 2, 77}};
    const Phrase reeds = {{0, 1.5, 74},   {1.5, .5, 77},  {2, 1, 79},     {3, 1, 77},     {4, 1.5, 74},
                          {5.5, .5, 71},  {6, 2, 74},     {8, .5, 72},    {8.5, .5, 75},  {9, 1, 79},
                          {10, 1, 77},    {11, .5, 75},   {11.5, .5, 72}, {12, 1.5, 74},  {13.5, .5, 72},
                          {14, 1, 69},    {15, 1, 65},    {16, 1.5, 77},  {17.5, .5, 74}, {18, 1, 81},
                          {19, 1, 79},    {20, 1.5, 77},  {21.5, .5, 74}, {22, 2, 71},    {24, 1, 72},
                          {25, .5, 75},   {25.5, .5, 79}, {26, 1, 82},    {27, 1, 79},    {28, 1.5, 81},
                          {29.5, .5, 77}, {30, 2, 75}};
    // The tune follows the harmony closely: 79 is the major third of eb6, and the 78 at beat 4 is
    // the minor third of ebm6. A changed chord needs its notes checked here.
    const Phrase brassTune = {{0, 2, 79},  {2, 1, 77},   {3, 1, 75},    {4, 2, 78},     {6, 1, 75},
                              {7, 1, 72},  {8, 1.5, 74}, {9.5, .5, 77}, {10, 2, 82},    {12, 1, 83},
                              {13, 1, 81}, {14, 2, 77},  {16, 1.5, 79}, {17.5, .5, 76}, {18, 2, 72},
                              {20, 1, 70}, {21, 1, 72},  {22, 1, 76},   {23, 1, 79},    {24, 2, 81},
                              {26, 1, 77}, {27, 1, 75},  {28, 1, 74},   {29, 1, 72},    {30, 2, 69}};
    // Some notes belong to one chord alone, such as the 80 at beat 4, the seventh of bb7, and the
    // 73 at beat 13.5, from edim7.
    const Phrase shout = {{0.5, .5, 77},  {1, .5, 79},     {1.5, 1.5, 82}, {3.5, .5, 79},  {4, 1, 80},
                          {5, .5, 77},    {5.5, 2, 74},    {8.5, .5, 79},  {9, .5, 82},    {9.5, 1.5, 84},
                          {11.5, .5, 82}, {12, 1, 79},     {13, .5, 76},   {13.5, 2, 73},  {16.5, .5, 74},
                          {17, .5, 77},   {17.5, 1.5, 82}, {19.5, .5, 86}, {20, 1, 83},    {21, .5, 81},
                          {21.5, 2, 77},  {24, .5, 75},    {24.5, .5, 77}, {25, .5, 79},   {25.5, .5, 82},
                          {26, 1, 84},    {27, 1, 82},     {28, 1.5, 81},  {29.5, .5, 77}, {30, 1, 75},
                          {31, 1, 72}};
    // The first beat of each bar is left empty for the band's stop hit, and the phrase ends at
    // beat 12, where the climb takes over.
    const Phrase tagBreak = {{1, .5, 79}, {1.5, .5, 82}, {2, .5, 84},  {2.5, .5, 82},  {3, 1, 79},
                             {5, .5, 77}, {5.5, .5, 81}, {6, .5, 84},  {6.5, .5, 81},  {7, 1, 77},
                             {9, .5, 74}, {9.5, .5, 77}, {10, .5, 79}, {10.5, .5, 82}, {11, 1, 86}};
    // The tones of f7 run upward from 65 to 84, leading towards B flat, the chord the form opens
    // with.
    const Phrase climb = {{0, .5, 65}, {.5, .5, 69},  {1, .5, 72}, {1.5, .5, 75},
                          {2, .5, 77}, {2.5, .5, 81}, {3, 1, 84}};

    // Holding nine tenths of the written length leaves a gap, so repeated notes such as the two
    // opening 77s of the fanfare are heard separately.
    auto trumpets = [](double midi, double held) { return trumpet(midi, held * 0.9); };
    auto trombones = [](double midi, double held) { return trumpet(midi - 12, held * 0.9, 0.6); };
    auto reedsPart = [](double midi, double held) { return reed(midi, held * 0.9); };
    closeHarmony(song, form, 0, fanfare, 2, 0.08, trumpets);
    // The low brass move in the same half notes as the bass, on beats 0 and 2 for 1.8 beats.
    for (int bar = 0; bar < 4; ++bar)
        for (const double b : {0.0, 2.0})
            for (const double m : form.bars[static_cast<std::size_t>(bar)].chord->voicing)
                song.mix(trumpet(m - 12, 1.8 * song.beat, 0.6), bar, b, 0.035);

    closeHarmony(song, form, 4, reeds, 2, 0.12, reedsPart);
    // The brass answer the reeds: a short "ba-dap" in every other bar.
    for (int bar = 5; bar < 12; bar += 2)
        for (const double b : {2.5, 3.5})
            for (const double m : form.bars[static_cast<std::size_t>(bar)].chord->voicing)
                song.mix(trumpet(m + 12, 0.3 * song.beat, 0.8), bar, b, 0.05);

    // This chorus is not harmonised: trumpets and trombones share the tune an octave apart, and
    // the reeds' held chords below supply the harmony.
    play(song, 12, brassTune, 0.12, trumpets);
    play(song, 12, brassTune, 0.1, trombones);
    for (int bar = 12; bar < 20; ++bar)
        for (const double m : form.bars[static_cast<std::size_t>(bar)].chord->voicing)
            song.mix(reed(m, 3.6 * song.beat), bar, 0, 0.04);

    // Three tones under the lead make four-part chords: the opening 77 over bb6 gets 74, 70 and
    // 67.
    closeHarmony(song, form, 20, shout, 3, 0.1, trumpets);
    for (int bar = 20; bar < 28; ++bar)
        for (const double m : form.bars[static_cast<std::size_t>(bar)].chord->voicing)
            song.mix(trumpet(m - 12, 0.5 * song.beat, 0.7), bar, 0, 0.06);

    play(song, 28, tagBreak, 0.14, reedsPart);
    play(song, 31, climb, 0.12, trumpets);
    play(song, 31, climb, 0.1, trombones);
    // The buffer is a member of song, so without the move it would be copied. Nothing may use
    // song.out after this.
    return std::move(song.out);
}

// A line win: a swung "ba-da-dah" from the trumpets onto a B flat sixth chord.
Buffer win() {
    Buffer out = silence(0.8);
    Noise n(0xba41);
    // The swing is written into the times here, since no Song is involved: the gaps are 0.16 and
    // then 0.14 before the chord at 0.3.
    mixAt(out, trumpet(77, 0.09, 0.6), 0.0, 0.3);
    mixAt(out, trumpet(79, 0.09, 0.6), 0.16, 0.3);
    for (const double m : {82.0, 79.0, 77.0, 74.0}) mixAt(out, trumpet(m, 0.32, 0.6), 0.3, 0.2);
    mixAt(out, trumpet(58, 0.32, 0.5), 0.3, 0.25);
    // The longest held note sets the room needed: it starts at 0.3, holds for 0.35 and releases
    // over 0.1, ending at 0.75 inside the 0.8 buffer.
    mixAt(out, bass(noteHz(46), 0.35, Adsr{0.008, 0.2, 0.55, 0.1}), 0.3, 0.35);
    mixAt(out, kick(0.25, 0.5), 0.3, 0.3);
    mixAt(out, cymbal(n, 0.5, 0.2), 0.3, 0.08);
    return out;
}

// A big win: three shout hits, the reeds rip up, and the band holds B flat six-nine while the
// trumpets shake and the kettle drums roll.
Buffer bigWin() {
    Buffer out = silence(2.8);
    Noise n(0xba42);
    const double hit[5] = {82, 79, 77, 74, 70};
    // The hits are 0.22 apart, and a trumpet note takes 0.12 plus its 0.09 release, so each one
    // has just died away when the next lands.
    for (const double at : {0.0, 0.22, 0.44}) {
        for (const double m : hit) mixAt(out, trumpet(m, 0.12), at, 0.16);
        mixAt(out, trumpet(58, 0.12, 0.6), at, 0.2);
        mixAt(out, snare(n, 0.12, 0.5), at, 0.25);
        mixAt(out, kick(0.25, 0.7), at, 0.35);
    }
    const double rip[8] = {65, 67, 70, 72, 74, 77, 79, 82};
    // The last of the eight notes starts at 0.935 and is held to 0.985, which brings the run up
    // right against the chord at 1.0.
    for (int i = 0; i < 8; ++i) mixAt(out, reed(rip[i], 0.05), 0.62 + 0.045 * i, 0.22);
    // The final chord, the shake, the drums and the roll all take their start from at, so moving
    // it shifts them together; the rip above has its own times.
    const double held = 1.5, at = 1.0;
    for (const double m : {74.0, 77.0, 79.0, 84.0}) mixAt(out, trumpet(m, held), at, 0.13);
    // The shake: the lead trumpet flutters between its note and the one a third above.
    for (int k = 0; k < 14; ++k) mixAt(out, trumpet(k % 2 == 0 ? 86 : 89, 0.07), at + 0.1 * k, 0.12);
    for (const double m : {46.0, 53.0, 58.0, 62.0}) mixAt(out, trumpet(m, held, 0.6), at, 0.14);
    mixAt(out, bass(noteHz(34), held, Adsr{0.01, 0.3, 0.7, 0.2}), at, 0.4);
    mixAt(out, kick(0.4, 1.0), at, 0.5);
    mixAt(out, cymbal(n, 1.8, 0.7), at, 0.3);
    // The strokes come every 0.06 for as long as the chord is held, swelling from 0.1 to nearly
    // 0.25.
    for (double r = at; r < at + held; r += 0.06)
        mixAt(out, timpani(n, noteHz(46), 0.4), r, 0.1 + 0.1 * (r - at));
    return out;
}

}  // namespace

// The functions themselves are passed, not finished buffers, so building this entry renders no
// sound.
MachineSounds barRoyale() { return {"bar_royale", music, win, bigWin}; }

}  // namespace soundgen
