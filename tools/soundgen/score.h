#pragma once
// What the music and the longer effects are written with: loops counted in bars and beats, tunes
// as lists of notes, chords bar by bar, and the figures several sounds share.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "soundgen/synth.h"

namespace soundgen {

Buffer silence(double seconds);

struct Chord {
    double root;                  // the bass's note
    std::vector<double> voicing;  // the chord instrument's notes
    double third, fifth;          // above the root, in semitones
};

// A tune's note: where it starts and how long it is held, in beats from its phrase's start.
struct Tone {
    double beat, beats, midi;
};
using Phrase = std::vector<Tone>;

// One loop being written: its tempo and its buffer, in bars of four beats. Everything is mixed
// with wrap-around, so a tail that rings past the end lands on the start and the seam is continuous.
class Song {
public:
    // `swing` is where the off-beat quaver falls within its beat: a half plays straight, two
    // thirds is a shuffle.
    Song(double beatsPerMinute, int bars, std::uint64_t seed, double swing = 0.5);

    double at(int bar, double inBar) const;
    void mix(const Buffer& note, int bar, double inBar, double gain) { mixOn(out, note, bar, inBar, gain); }
    // A part that is treated on its own (an echo, say) is written on a track, then mixed in whole.
    Buffer track() const { return Buffer(out.size(), 0.0); }
    void mixOn(Buffer& track, const Buffer& note, int bar, double inBar, double gain) const;

    const double beat;
    const double swing;
    Noise noise;
    Buffer out;
};

// Every note of the phrase, from `bar` on, as `voice(midi, seconds written)` renders it.
template <typename Voice>
void play(Song& song, Buffer& onto, int bar, const Phrase& phrase, double gain, Voice voice) {
    for (const Tone& t : phrase) song.mixOn(onto, voice(t.midi, t.beats * song.beat), bar, t.beat, gain);
}
template <typename Voice>
void play(Song& song, int bar, const Phrase& phrase, double gain, Voice voice) {
    play(song, song.out, bar, phrase, gain, voice);
}

// The note a diatonic third below in the major key whose tonic is `key` semitones above C.
double thirdBelow(double midi, int key = 0);
Phrase harmonyOf(const Phrase& tune, int key = 0);

// The next root as the bass approaches it: a semitone away, from the side it comes from.
double approach(double from, double nextRoot);

// The chords bar by bar, each with the section of the song it belongs to.
template <typename Section>
struct Form {
    struct Bar {
        const Chord* chord;
        Section section;
    };
    void add(Section section, std::initializer_list<const Chord*> chords) {
        for (const Chord* chord : chords) bars.push_back({chord, section});
    }
    // write(bar, its chord, its section, the bar after it), for every bar in turn.
    template <typename Write>
    void eachBar(Write write) const {
        for (std::size_t i = 0; i < bars.size(); ++i)
            write(static_cast<int>(i), *bars[i].chord, bars[i].section, bars[(i + 1) % bars.size()]);
    }
    std::vector<Bar> bars;
};

// --- the effects' shared figures, timed in seconds ---

struct Note {
    double at;   // seconds
    double len;  // seconds held
    double midi;
    double gain;
};

void brassLine(Buffer& out, std::initializer_list<Note> notes, double brightness = 1.0);
// High, quick glints scattered between `from` and `to` seconds.
void sparkles(Buffer& out, Noise& n, int count, double from, double to, double gain);

}  // namespace soundgen
