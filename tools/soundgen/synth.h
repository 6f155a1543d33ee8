#pragma once
// Small synthesis kit for the sound generator: buffers, envelopes, filters and
// a handful of instruments. Everything is mono at one fixed rate, in doubles;
// conversion to 16-bit happens only when a file is written.
#include <cstdint>
#include <vector>

namespace soundgen {

inline constexpr int kRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

using Buffer = std::vector<double>;

int samplesFor(double seconds);
double noteHz(double midiNote);
double dbToGain(double db);

// Own generator rather than <random> distributions, whose output may differ
// between standard libraries; the files must come out byte-identical.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double unit();                          // [0, 1)
    double bipolar() { return unit() * 2.0 - 1.0; }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint64_t state_;
};

// Linear attack/decay/release; `gate` is how long the note is held.
struct Adsr {
    double attack = 0.005;
    double decay = 0.05;
    double sustain = 0.7;
    double release = 0.08;
    double at(double t, double gate) const;
};

// Exponential decay with a short linear attack, the shape of anything struck.
double strike(double t, double attack, double decay);

// RBJ biquad, transposed direct form II.
class Biquad {
public:
    static Biquad lowpass(double hz, double q);
    static Biquad highpass(double hz, double q);
    static Biquad bandpass(double hz, double q);  // 0 dB peak gain
    double step(double x);
    void run(Buffer& b);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

// A state-variable filter whose cutoff may move from one sample to the next, for sweeps.
class SweptFilter {
public:
    struct Out {
        double low, band, high;
    };
    Out step(double x, double hz, double q);

private:
    double s1_ = 0, s2_ = 0;
};

// Adds `src` into `dst` at `atSeconds`; past the end it is cut, or, with
// `wrap`, it continues from the start so a loop's tails land on its head.
void mixAt(Buffer& dst, const Buffer& src, double atSeconds, double gain, bool wrap = false);

void fadeIn(Buffer& b, double seconds);
void fadeOut(Buffer& b, double seconds);
void removeDc(Buffer& b);  // one-pole high-pass, for one-shots
void removeMean(Buffer& b);  // keeps a loop's seam intact
void normalise(Buffer& b, double peakDb);
double peakOf(const Buffer& b);
// The RMS of the whole buffer, in dB of full scale.
double rmsDbOf(const Buffer& b);
// Scaled to the RMS asked for, or less where its peak would pass the ceiling.
void levelTo(Buffer& b, double rmsDb, double ceilingDb);
// Adds `repeats` echoes of `b` to itself, `delaySeconds` apart, each `feedback` times the one
// before; with `wrap`, echoes past the end land on the start, as a loop's should.
void echo(Buffer& b, double delaySeconds, double feedback, int repeats, bool wrap);
// A loop at half the rate: low-passed below the new top of the band, wrapping round the seam,
// then every other sample.
Buffer halfRateLoop(const Buffer& b);

// --- instruments; each returns a freshly rendered note starting at 0 ---

// FM bell: `ratio` sets the colour (non-integer gives metal), `index` the brightness.
Buffer bell(double hz, double seconds, double decay, double ratio, double index);
// Brass-like: a sawtooth whose upper harmonics open with the envelope.
Buffer brass(double hz, double gate, const Adsr& env, double brightness);
// Hollow square-ish lead (odd harmonics), softened at the top.
Buffer lead(double hz, double gate, const Adsr& env);
// Electric-piano stab: harmonic FM with a fast-falling index.
Buffer keys(double hz, double gate, double decay);
// Round bass: sine plus a little second and third harmonic.
Buffer bass(double hz, double gate, const Adsr& env);
// Plucked string: a burst of noise circulating in a tuned delay. `brightness` (0 to 1) is the
// pick's edge and how long the upper partials ring; `decay` the fundamental's time to fall by e.
Buffer pluck(Noise& n, double hz, double seconds, double brightness, double decay);
// Tonewheel organ: a fixed drawbar mix, the percussion's quick third harmonic on the attack and the
// rotating speaker's swirl.
Buffer organ(double hz, double gate, double percussion);
// Ensemble pad: three sawtooths a few cents apart, rolled off above `tone` hertz.
Buffer pad(double hz, double gate, const Adsr& env, double tone);
// Analogue pluck: a sawtooth through a resonant low-pass that closes from `open` to `closed` hertz,
// `sweep` seconds to fall most of the way.
Buffer sweptSaw(double hz, double gate, const Adsr& env, double open, double closed, double sweep, double q);
// Flute: a near-sine with breath around it and a vibrato that grows in.
Buffer flute(Noise& n, double hz, double gate, const Adsr& env);
Buffer kick(double seconds, double punch);
Buffer snare(Noise& n, double seconds, double tone);
Buffer hat(Noise& n, double decay);
Buffer cymbal(Noise& n, double seconds, double decay);
Buffer timpani(Noise& n, double hz, double seconds);
// Short mechanical tick: a noise burst ringing a small resonance.
Buffer tick(Noise& n, double hz, double decay, double body);
// Small coin ping: a pair of inharmonic partials.
Buffer coin(Noise& n, double hz, double decay);

}  // namespace soundgen
