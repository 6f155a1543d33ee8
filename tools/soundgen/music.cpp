/*
 * Builds two background tracks by mixing synthesised notes into a Song. Each builder lists its
 * chords bar by bar in a Form, sizes the Song from that list, then goes through the bars with
 * eachBar for bass, chords and drums, and last lays written melodies over them by bar number. The
 * form and those bar numbers are matched by hand: adding or dropping a bar means moving the
 * phrases, the cymbals and tests such as bar < 28 as well. Snares, hats and cymbals share the one
 * song.noise.
 */
#include "soundgen/music.h"

#include <cstddef>
#include <initializer_list>

#include "soundgen/score.h"

namespace soundgen {
namespace {

// A phrase of bells, each left to ring; or of softer instruments held as written.
void bells(Song& song, int bar, const Phrase& phrase, double gain) {
    // The written length is dropped, so in a phrase played by bells alone just the start and the
    // pitch count.
    play(song, bar, phrase, gain, [](double midi, double) { return bell(noteHz(midi), 1.4, 0.5, 2.0, 0.9); });
}

// A transpose of -12 puts the part an octave down, so one phrase can serve both the bells and the
// keys.
void keysTune(Song& song, int bar, const Phrase& phrase, double gain, double transpose = 0) {
    play(song, bar, phrase, gain,
         [transpose](double midi, double held) { return keys(noteHz(midi + transpose), held * 0.9, 0.7); });
}

void leadTune(Song& song, int bar, const Phrase& phrase, double gain) {
    // The lambda below holds env by reference, so it is good only until this call returns.
    const Adsr env{0.008, 0.12, 0.55, 0.08};
    play(song, bar, phrase, gain,
         [&env](double midi, double held) { return lead(noteHz(midi), held * 0.85, env); });
}

// The gain is for one note, not the chord: four voices at 0.07 can add up to 0.28. The beats count
// from 0 within the bar, so 1.5 falls halfway between the second and third beats.
void chordStabs(Song& song, int bar, const Chord& chord, std::initializer_list<double> beats, double gate,
                double decay, double gain) {
    for (const double b : beats)
        for (const double m : chord.voicing) song.mix(keys(noteHz(m), gate, decay), bar, b, gain);
}

}  // namespace

// Twenty-six bars at 96 beats a minute: a beat lasts 0.625 seconds, so the 104 beats take 65
// seconds.
Buffer machineMusic() {
    // Each chord gives the bass root, the notes the keys play, then the third and fifth as
    // semitones above the root: Dm7 walks from 38 to 41 and 45. The form keeps pointers to these
    // locals, so they must outlive it.
    const Chord dm7{38, {62, 65, 69, 72}, 3, 7}, g7{43, {59, 62, 65, 67}, 4, 7},
        cmaj7{36, {60, 64, 67, 71}, 4, 7}, am7{45, {57, 60, 64, 67}, 3, 7}, fmaj7{41, {57, 60, 64, 65}, 4, 7},
        em7{40, {55, 59, 62, 64}, 3, 7}, a7{45, {55, 61, 64, 67}, 4, 7};
    // Again repeats the chords of A under its own name, so that the bass and the stabs can tell
    // the two apart.
    enum Section { A, B, Again, Turn };
    Form<Section> form;
    form.add(A, {&dm7, &g7, &cmaj7, &am7, &dm7, &g7, &cmaj7, &am7});
    form.add(B, {&fmaj7, &em7, &dm7, &g7, &fmaj7, &em7, &dm7, &g7});
    form.add(Again, {&dm7, &g7, &cmaj7, &am7, &dm7, &g7, &cmaj7, &am7});
    // Em7 and A7 pull back to the Dm7 of bar 0, which joins the end of the loop to its start.
    form.add(Turn, {&em7, &a7});
    Song song(96, static_cast<int>(form.bars.size()), 0x7a11);

    const Adsr bassEnv{0.01, 0.15, 0.5, 0.1};
    form.eachBar([&](int bar, const Chord& c, Section section, const auto& following) {
        const double next = following.chord->root;
        // Bars count from 0, so the phrases of four end on bars 3, 7, 11 and so on; both bars of
        // the turnaround count as last.
        const bool lastOfPhrase = bar % 4 == 3 || section == Turn;
        // A walking bass: up the chord, then a step into the next root; B climbs to the octave.
        const double r = c.root;
        // Over Dm7 in A this gives 38, 41, 45 and a step towards 43, the root of G7. Over Fmaj7 in
        // B it gives 41, 48, 53, and the step is still reckoned from the fifth, 48. The plain
        // octave on the fourth beat is left to the bars of Again that don't end a phrase.
        const double walk[4] = {r, section == B ? r + c.fifth : r + c.third,
                                section == B ? r + 12 : r + c.fifth,
                                lastOfPhrase || section != Again ? approach(r + c.fifth, next) : r + 12};
        for (int b = 0; b < 4; ++b) song.mix(bass(noteHz(walk[b]), song.beat * 0.8, bassEnv), bar, b, 0.45);

        switch (section) {
            case A:
                chordStabs(song, bar, c, {0.0, 1.5, 2.5}, song.beat * 0.6, 0.5, 0.07);
                break;
            case B:
                // Held for 1.8 beats and struck every two, these chords nearly join up, where the
                // other sections play short stabs.
                chordStabs(song, bar, c, {0.0, 2.0}, song.beat * 1.8, 0.9, 0.06);
                break;
            case Again:
                chordStabs(song, bar, c, {0.0, 1.5, 2.5, 3.5}, song.beat * 0.5, 0.45, 0.065);
                break;
            case Turn:
                chordStabs(song, bar, c, {0.0, 1.5, 2.5, 3.0}, song.beat * 0.5, 0.45, 0.07);
                break;
        }

        song.mix(kick(0.3, 0.4), bar, 0, 0.3);
        song.mix(kick(0.3, 0.4), bar, 2.5, 0.2);
        for (int e = 0; e < 8; ++e) {
            const bool offBeat = e % 2 == 1;
            const double decay = offBeat ? (section == B ? 0.06 : 0.04) : 0.02;
            song.mix(hat(song.noise, decay), bar, e * 0.5, offBeat ? 0.08 : 0.05);
        }
        // With the soft snare on beat 3 below, this gives B a back beat on two and four.
        if (section == B) song.mix(snare(song.noise, 0.1, 0.3), bar, 1, 0.05);
        // The last bar of a section rolls into the next; the others keep a soft back beat.
        if (following.section != section) {
            // Four sixteenths on the last beat, at gains of 0.05, 0.07, 0.09 and 0.11.
            for (int k = 0; k < 4; ++k)
                song.mix(snare(song.noise, 0.1, 0.3), bar, 3 + 0.25 * k, 0.05 + 0.02 * k);
        } else {
            song.mix(snare(song.noise, 0.12, 0.3), bar, 3, 0.08);
        }
    });
    // Bars 8 and 16 are where B and Again begin; these numbers don't follow the form if it
    // changes.
    for (const int bar : {8, 16}) song.mix(cymbal(song.noise, 1.5, 0.6), bar, 0, 0.05);

    // Over Dm7 G7 Cmaj7 Am7: the tune, its answer, and the answer the last time round that leads
    // into the turnaround; over Fmaj7 Em7 Dm7 G7 the middle's two phrases.
    const Phrase tune = {{0, 1, 81},   {1.5, 1, 77}, {2.5, 1, 76}, {4, 1, 79},  {5.5, 1, 77},
                         {6.5, 1, 74}, {8, 1, 76},   {9, 1, 79},   {10, 1, 83}, {11.5, 1, 84},
                         {12, 1, 81},  {14, 1, 79},  {15, 1, 76}};
    const Phrase answer = {{0, 1, 81},   {1, 1, 79},   {1.5, 1, 77}, {2.5, 1, 74}, {4, 1, 77},  {5, 1, 79},
                           {5.5, 1, 81}, {6.5, 1, 83}, {8, 1, 84},   {9.5, 1, 83}, {10, 1, 79}, {11, 1, 76},
                           {12, 1, 72},  {13, 1, 76},  {14, 1, 79},  {15, 1, 81}};
    // The keys double this phrase, so its lengths matter: 81 is held for 0.9 of a beat while 84
    // enters at 0.5, and the two overlap.
    const Phrase lastAnswer = {{0, 1, 81},  {0.5, 1, 84}, {1.5, 1, 81}, {2.5, 1, 77},  {4, 1, 79},
                               {5, 1, 77},  {5.5, 1, 74}, {6.5, 1, 71}, {8, 1, 72},    {9, 1, 76},
                               {10, 1, 79}, {11, 1, 83},  {12, 1, 81},  {13.5, 1, 79}, {14.5, 1, 76}};
    const Phrase middle = {{0, 2, 76},   {2, 1, 77},     {3, 1, 79},  {4, 2, 79},  {6, 1, 76},  {7, 1, 74},
                           {8, 1.5, 77}, {9.5, 0.5, 76}, {10, 2, 74}, {12, 1, 71}, {13, 1, 74}, {14, 2, 77}};
    const Phrase middleAnswer = {{0, 2, 81}, {2, 1, 79},  {3, 1, 76},  {4, 2, 74},  {6, 1, 76}, {7, 1, 79},
                                 {8, 3, 77}, {11, 1, 74}, {12, 2, 71}, {14, 1, 74}, {15, 1, 79}};
    // Two bars, one for each chord: 85 is the C sharp of A7, its root 45 plus 4, three octaves up.
    const Phrase turn = {{0, 1, 76}, {1, 1, 79}, {2, 1, 83}, {3, 1, 86},
                         {4, 1, 85}, {5, 1, 81}, {6, 1, 79}, {7, 1, 76}};
    // Phrases count beats from the bar given here, so beat 4 of the answer falls in bar 5. Each of
    // the phrases but the turn fills four bars.
    bells(song, 0, tune, 0.1);
    bells(song, 4, answer, 0.1);
    keysTune(song, 8, middle, 0.13);
    keysTune(song, 12, middleAnswer, 0.13);
    // The tune again, with the keys an octave under it.
    bells(song, 16, tune, 0.1);
    keysTune(song, 16, tune, 0.05, -12);
    bells(song, 20, lastAnswer, 0.1);
    keysTune(song, 20, lastAnswer, 0.05, -12);
    bells(song, 24, turn, 0.09);
    // A member of a local isn't moved on return by itself; the explicit move spares copying the
    // whole track, and song.out must not be read after it.
    return std::move(song.out);
}

// Thirty-two bars at 120 beats a minute, half a second a beat, come to 64 seconds. The chords are
// triads, so a stab here adds up three notes rather than four.
Buffer bonusMusic() {
    const Chord c{48, {60, 64, 67}, 4, 7}, am{45, {57, 60, 64}, 3, 7}, f{41, {57, 60, 65}, 4, 7},
        g{43, {59, 62, 67}, 4, 7}, em{40, {59, 64, 67}, 3, 7};
    enum Section { A, B, Again, Break };
    Form<Section> form;
    form.add(A, {&c, &am, &f, &g, &c, &am, &f, &g});
    form.add(B, {&f, &g, &em, &am, &f, &g, &c, &g});
    form.add(Again, {&c, &am, &f, &g, &c, &am, &f, &g});
    form.add(Break, {&am, &f, &c, &g, &am, &f, &c, &g});
    Song song(120, static_cast<int>(form.bars.size()), 0x3a51c);

    const Adsr bassEnv{0.005, 0.1, 0.6, 0.06};
    form.eachBar([&](int bar, const Chord& ch, Section section, const auto& following) {
        // The break's first half holds its chords still; its second half builds back up.
        const bool quiet = section == Break && bar < 28;
        if (quiet) {
            // One note lasts 1.8 of the bar's 2 seconds, in place of a pulse.
            song.mix(bass(noteHz(ch.root), song.beat * 3.6, bassEnv), bar, 0, 0.45);
            chordStabs(song, bar, ch, {0.0, 2.5}, 0.3, 0.4, 0.12);
        } else if (section == B || section == Break) {
            // Eighths leap between the root and its octave, 41 and 53 over F; each lasts 0.2 of
            // its 0.25 seconds, which keeps the repeats apart.
            for (int e = 0; e < 8; ++e)
                song.mix(bass(noteHz(ch.root + (e % 2 == 1 ? 12 : 0)), 0.2, bassEnv), bar, e * 0.5, 0.42);
        } else {
            // Root and fifth take turns, 48 and 55 over C.
            for (int b = 0; b < 4; ++b)
                song.mix(bass(noteHz(ch.root + (b % 2 == 1 ? ch.fifth : 0)), 0.4, bassEnv), bar, b, 0.5);
        }
        // Stabs between the beats answer the bass and drums on them; B adds one on the first beat
        // as well.
        if (!quiet) chordStabs(song, bar, ch, {0.5, 1.5, 2.5, 3.5}, 0.16, 0.2, 0.13);
        if (section == B) chordStabs(song, bar, ch, {0.0}, 0.3, 0.3, 0.08);

        song.mix(kick(0.3, 0.8), bar, 0, 0.55);
        if (!quiet) {
            song.mix(kick(0.3, 0.8), bar, 2, 0.55);
            if (section == B) song.mix(kick(0.3, 0.8), bar, 2.5, 0.3);
            for (const double b : {1.0, 3.0}) song.mix(snare(song.noise, 0.15, 0.5), bar, b, 0.22);
        }
        for (int e = 0; e < 8; ++e) {
            const bool offBeat = e % 2 == 1;
            // Skipping the odd eighths leaves the hat on the four beats alone.
            if (quiet && offBeat) continue;
            song.mix(hat(song.noise, offBeat ? 0.035 : 0.025), bar, e * 0.5, offBeat ? 0.14 : 0.09);
        }
        // A pickup kick and an open hat turn each section into the next.
        if (following.section != section) {
            // Bar 27 gets no pickup, since both halves of the break are one section. The hat here
            // sounds on top of the off-beat one already mixed at 3.5.
            song.mix(kick(0.3, 0.8), bar, 3.5, 0.4);
            song.mix(hat(song.noise, 0.09), bar, 3.5, 0.08);
        }
    });
    for (const int bar : {0, 8, 16}) song.mix(cymbal(song.noise, 1.6, 0.5), bar, 0, 0.12);
    // The break opens on a softer crash than the other sections, with larger settings for its
    // sound.
    song.mix(cymbal(song.noise, 2.0, 0.8), 24, 0, 0.08);
    // The snare rolls up to the top of the loop.
    for (int k = 0; k < 16; ++k) song.mix(snare(song.noise, 0.1, 0.4), 31, 0.25 * k, 0.04 + 0.012 * k);

    const Phrase tune = {{0, 1, 76},    {1, .5, 79},    {1.5, .5, 81}, {2, 1, 79},    {3, .5, 76},
                         {3.5, .5, 72}, {4, 1, 81},     {5, .5, 84},   {5.5, .5, 83}, {6, 1, 81},
                         {7, 1, 76},    {8, 1, 77},     {9, .5, 81},   {9.5, .5, 84}, {10, 1, 86},
                         {11, .5, 84},  {11.5, .5, 81}, {12, 1, 83},   {13, .5, 86},  {13.5, .5, 83},
                         {14, .5, 79},  {14.5, .5, 77}, {15, 1, 74}};
    const Phrase answer = {{0, 1, 79},   {1, .5, 76},    {1.5, .5, 77}, {2, 1, 79},  {3, 1, 84},
                           {4, 1, 81},   {5, .5, 79},    {5.5, .5, 76}, {6, 2, 72},  {8, 1, 77},
                           {9, .5, 76},  {9.5, .5, 74},  {10, 1, 72},   {11, 1, 69}, {12, 1, 71},
                           {13, .5, 74}, {13.5, .5, 77}, {14, 2, 79}};
    const Phrase middle = {{0, 1.5, 81},  {1.5, .5, 79}, {2, 1, 77},  {3, 1, 72}, {4, 1.5, 79},
                           {5.5, .5, 77}, {6, 1, 74},    {7, 1, 71},  {8, 1, 76}, {9, 1, 79},
                           {10, 1, 83},   {11, 1, 79},   {12, 3, 81}, {15, 1, 76}};
    const Phrase middleAnswer = {{0, 1, 77},    {1, 1, 81},  {2, 1, 84},  {3, 1, 81},  {4, 1.5, 83},
                                 {5.5, .5, 81}, {6, 1, 79},  {7, 1, 74},  {8, 2, 76},  {10, 1, 72},
                                 {11, 1, 76},   {12, 1, 74}, {13, 1, 79}, {14, 1, 83}, {15, 1, 86}};
    const Phrase breakBells = {{0, 1, 76}, {2, 1, 72},  {4, 1, 77},  {6, 1, 72},
                               {8, 1, 79}, {10, 1, 76}, {12, 1, 74}, {14, 1, 79}};
    // Starts at bar 28, just as the bass pulse and back beat return.
    const Phrase build = {{0, .5, 69}, {.5, .5, 72},  {1, .5, 76}, {1.5, .5, 81}, {2, 2, 79},
                          {4, .5, 69}, {4.5, .5, 72}, {5, .5, 77}, {5.5, .5, 81}, {6, 2, 84},
                          {8, .5, 72}, {8.5, .5, 76}, {9, .5, 79}, {9.5, .5, 84}, {10, 2, 83},
                          {12, 1, 79}, {13, 1, 81},   {14, 1, 83}, {15, 1, 86}};
    leadTune(song, 0, tune, 0.3);
    leadTune(song, 4, answer, 0.3);
    leadTune(song, 8, middle, 0.28);
    leadTune(song, 12, middleAnswer, 0.28);
    // The tune again, now with its harmony a third under it and bells on the first beats.
    leadTune(song, 16, tune, 0.28);
    // The harmony is made from the same phrase as the tune, so an edit to the tune carries over;
    // about half the gain keeps it underneath.
    leadTune(song, 16, harmonyOf(tune), 0.15);
    leadTune(song, 20, answer, 0.28);
    leadTune(song, 20, harmonyOf(answer), 0.15);
    // The bell takes the lowest note of the bar's chord two octaves up: 60 becomes 84 over C in
    // bars 16 and 20, and 57 becomes 81 over F in 18 and 22. Reading the form keeps the pitch
    // right if the chords change.
    for (const int bar : {16, 18, 20, 22})
        song.mix(
            bell(noteHz(form.bars[static_cast<std::size_t>(bar)].chord->voicing[0] + 24), 0.9, 0.3, 2.0, 0.7),
            bar, 0, 0.12);
    bells(song, 24, breakBells, 0.14);
    leadTune(song, 28, build, 0.28);
    return std::move(song.out);
}

}  // namespace soundgen
