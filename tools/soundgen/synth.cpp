/*
 * Builds sounds sample by sample as buffers at kRate. A voice sizes its buffer from its times,
 * runs an oscillator or filtered noise under an envelope, and goes through a short closing fade;
 * the caller places the result in a longer buffer with mixAt, may add echoes, then levels the
 * whole. Oscillators accumulate phase instead of computing it from the time, so pitch can bend
 * without a jump. Voices that take a Noise advance the caller's generator, so the order and length
 * of the calls decide which random values later sounds get, and reordering them changes the
 * output.
 */
#include "soundgen/synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

namespace soundgen {

// Rounds to the nearest sample. Negative times give 0, which matters because callers cast the
// result to an unsigned size.
int samplesFor(double seconds) { return std::max(0, static_cast<int>(std::lround(seconds * kRate))); }

// Twelve steps double the frequency and note 69 is 440 Hz, so 42 gives 440 * 2^(-27/12), about
// 92.5 Hz. Fractional notes work too.
double noteHz(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

// Amplitude decibels: 20 dB is a factor of 10, and -3 dB is about 0.708.
double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

// One call moves the state one step, so an extra or missing call anywhere shifts every value drawn
// afterwards.
std::uint64_t Noise::next() {
    // splitmix64: tiny, fast, and the same sequence everywhere.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53. The result lies
// in [0, 1) and cannot round up to 1.
double Noise::unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

// The level at time t for a note let go at `gate`. With attack 0.03, decay 0.3, sustain 0.7 and
// gate 0.18, the level at the gate is 1 - 0.3 * 0.15 / 0.3 = 0.85; halfway through the release it
// is 0.85 * 0.25, about 0.21.
double Adsr::at(double t, double gate) const {
    auto held = [this](double u) {
        if (u < 0) return 0.0;
        // The strict comparisons skip a stage of zero length, so neither division can be by zero.
        if (u < attack) return u / attack;
        if (u < attack + decay) return 1.0 - (1.0 - sustain) * (u - attack) / decay;
        return sustain;
    };
    if (t < gate) return held(t);
    // The release starts from the level actually reached, so a note let go during its attack or
    // decay falls without a jump.
    const double level = held(gate);
    const double r = (t - gate) / release;
    return r >= 1.0 ? 0.0 : level * (1.0 - r) * (1.0 - r);
}

// An envelope with no gate: a straight rise to 1, then an exponential fall in which `decay` is the
// time to drop to 1/e, about 37 %. It never quite reaches zero, which is why the voices need a
// closing fade.
double strike(double t, double attack, double decay) {
    if (t < 0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

namespace {
// Terms the three filter designs share: the cutoff as an angle per sample, its cosine, and the
// bandwidth term.
struct Rbj {
    double w, cw, alpha;
};
Rbj rbj(double hz, double q) {
    // The cap keeps the angle below pi. At half the sample rate the sine, and with it alpha, would
    // reach zero, and beyond that turn negative and make the filter unstable.
    const double w = kTwoPi * std::min(hz, kRate * 0.49) / kRate;
    return {w, std::cos(w), std::sin(w) / (2.0 * q)};
}
}  // namespace

// All the designs divide through by a0, so step() needs only five coefficients. Here the gain at 0
// Hz is exactly 1.
Biquad Biquad::lowpass(double hz, double q) {
    const Rbj p = rbj(hz, q);
    const double a0 = 1 + p.alpha;
    Biquad f;
    f.b0_ = (1 - p.cw) / 2 / a0;
    f.b1_ = (1 - p.cw) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2 * p.cw / a0;
    f.a2_ = (1 - p.alpha) / a0;
    return f;
}

// The feedback terms match the lowpass; only the b terms differ. They sum to zero, so a steady
// offset is removed entirely.
Biquad Biquad::highpass(double hz, double q) {
    const Rbj p = rbj(hz, q);
    const double a0 = 1 + p.alpha;
    Biquad f;
    f.b0_ = (1 + p.cw) / 2 / a0;
    f.b1_ = -(1 + p.cw) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2 * p.cw / a0;
    f.a2_ = (1 - p.alpha) / a0;
    return f;
}

// The gain at the centre is 1 whatever q is. A higher q therefore narrows the band and passes less
// of a noise source in total.
Biquad Biquad::bandpass(double hz, double q) {
    const Rbj p = rbj(hz, q);
    const double a0 = 1 + p.alpha;
    Biquad f;
    f.b0_ = p.alpha / a0;
    f.b1_ = 0;
    f.b2_ = -p.alpha / a0;
    f.a1_ = -2 * p.cw / a0;
    f.a2_ = (1 - p.alpha) / a0;
    return f;
}

// The two state values carry over from call to call, so one filter belongs to one signal, fed in
// order.
double Biquad::step(double x) {
    const double y = b0_ * x + z1_;
    // z1_ needs the previous z2_, so these two updates cannot be swapped.
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
}

// Filters in place and carries on from the current state; it does not reset first.
void Biquad::run(Buffer& b) {
    for (double& s : b) s = step(s);
}

// Returns low, band and high outputs from one pair of memories, with the cutoff free to change on
// each sample. The outputs satisfy high + band / q + low = x. The band output is not normalised:
// its gain at the cutoff is q, so raising q also makes it louder there.
SweptFilter::Out SweptFilter::step(double x, double hz, double q) {
    // The trapezoidal form: stable however fast the cutoff moves.
    const double g = std::tan(kPi * std::clamp(hz, 10.0, kRate * 0.45) / kRate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double v3 = x - s2_;
    const double v1 = a1 * s1_ + g * a1 * v3;
    const double v2 = s2_ + g * v1;
    // The memories may change only after v1 and v2 are worked out, since both are computed from
    // the old values.
    s1_ = 2.0 * v1 - s1_;
    s2_ = 2.0 * v2 - s2_;
    return {v2, v1, x - k * v1 - v2};
}

// Adds to what is already there and never lengthens `dst`. Without wrap, samples falling before
// the start or past the end are dropped. With wrap they land round the loop: in 1000 samples, a
// 20-sample sound starting at 990 puts its last ten at 0 to 9.
void mixAt(Buffer& dst, const Buffer& src, double atSeconds, double gain, bool wrap) {
    if (dst.empty()) return;
    const std::size_t n = dst.size();
    const long start = std::lround(atSeconds * kRate);
    for (std::size_t i = 0; i < src.size(); ++i) {
        long at = start + static_cast<long>(i);
        if (wrap) {
            at %= static_cast<long>(n);
            // The remainder keeps the sign of a negative position: -3 % 10 is -3, which becomes 7.
            if (at < 0) at += static_cast<long>(n);
        } else if (at < 0 || at >= static_cast<long>(n)) {
            continue;
        }
        dst[static_cast<std::size_t>(at)] += gain * src[i];
    }
}

void fadeIn(Buffer& b, double seconds) {
    // A fade longer than the buffer is cut to fit. With n at 0 the loop does not run, so there is
    // no division by zero.
    const std::size_t n = std::min(b.size(), static_cast<std::size_t>(samplesFor(seconds)));
    for (std::size_t i = 0; i < n; ++i) b[i] *= static_cast<double>(i) / static_cast<double>(n);
}

void fadeOut(Buffer& b, double seconds) {
    const std::size_t n = std::min(b.size(), static_cast<std::size_t>(samplesFor(seconds)));
    // Raised cosine: no corner where the fade begins, exactly zero at the end.
    for (std::size_t i = 0; i < n; ++i) {
        // Counting i back from the end, x runs from 0 at the last sample to 1 where the fade
        // begins. Dividing by n - 1 makes it reach exactly 1; a fade of one sample avoids the zero
        // divisor and silences that sample.
        const double x = static_cast<double>(i) / static_cast<double>(n > 1 ? n - 1 : 1);
        b[b.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * x);
    }
}

// A gentle highpass at 15 Hz that follows a drifting offset. It starts from zero memory, so it
// treats the two ends of a loop differently; removeMean subtracts one constant and leaves the seam
// as it was.
void removeDc(Buffer& b) {
    const double r = std::exp(-kTwoPi * 15.0 / kRate);
    double prevIn = 0, prevOut = 0;
    for (double& s : b) {
        const double out = s - prevIn + r * prevOut;
        prevIn = s;
        prevOut = out;
        s = out;
    }
}

void removeMean(Buffer& b) {
    if (b.empty()) return;
    double sum = 0;
    for (double s : b) sum += s;
    const double mean = sum / static_cast<double>(b.size());
    for (double& s : b) s -= mean;
}

double peakOf(const Buffer& b) {
    double peak = 0;
    for (double s : b) peak = std::max(peak, std::abs(s));
    return peak;
}

void normalise(Buffer& b, double peakDb) {
    const double peak = peakOf(b);
    // A silent or empty buffer has no peak to scale and is left alone.
    if (peak <= 0) return;
    const double g = dbToGain(peakDb) / peak;
    for (double& s : b) s *= g;
}

double rmsDbOf(const Buffer& b) {
    if (b.empty()) return -200.0;
    double sum = 0;
    for (double s : b) sum += s * s;
    // The floor of 1e-20 keeps the logarithm finite and gives -200 dB for silence, the same answer
    // as for an empty buffer.
    return 10.0 * std::log10(std::max(sum / static_cast<double>(b.size()), 1e-20));
}

void levelTo(Buffer& b, double rmsDb, double ceilingDb) {
    const double peak = peakOf(b);
    if (peak <= 0) return;
    // The smaller gain wins, so the ceiling takes precedence over loudness. At -20 dB RMS with a
    // target of -16 the loudness gain is 1.58. Under a -1 dB ceiling a peak of 0.5 allows 1.78, so
    // the target is met; a peak of 0.8 allows only 1.11, and the sound ends up quieter than asked.
    const double g = std::min(dbToGain(rmsDb - rmsDbOf(b)), dbToGain(ceilingDb) / peak);
    for (double& s : b) s *= g;
}

void echo(Buffer& b, double delaySeconds, double feedback, int repeats, bool wrap) {
    // Repeats are taken from this untouched copy. Reading from `b` while mixing into it would echo
    // the echoes as well.
    const Buffer dry = b;
    double gain = 1.0;
    for (int k = 1; k <= repeats; ++k) {
        // With feedback 0.45 the repeats come at 0.45, 0.2025, 0.091 and so on. The buffer does
        // not grow, so without wrap the caller must leave room for the tail.
        gain *= feedback;
        mixAt(b, dry, k * delaySeconds, gain, wrap);
    }
}

// Filters and keeps every second sample in one pass, computing only the samples that are kept. The
// input is treated as circular, so the seam stays smooth; an even length keeps the loop's duration
// exact. Without the filter, tones above the new half rate would fold back: 12 kHz would turn up
// at 10.05 kHz.
Buffer halfRateLoop(const Buffer& b) {
    // A windowed sinc cut off at 10 kHz, the kept band of a 22.05 kHz file.
    constexpr int kHalfTaps = 48;
    constexpr double kCutoff = 10000.0 / kRate;
    double taps[2 * kHalfTaps + 1];
    double sum = 0;
    for (int k = -kHalfTaps; k <= kHalfTaps; ++k) {
        const double x = kTwoPi * kCutoff * k;
        // The centre tap is the limit of sin(x) / x, which cannot be computed at zero.
        const double sinc = k == 0 ? 1.0 : std::sin(x) / x;
        // Dividing by kHalfTaps + 1 puts the window's zeros one step beyond the outermost taps, so
        // those taps still contribute.
        const double window =
            0.42 + 0.5 * std::cos(kPi * k / (kHalfTaps + 1)) + 0.08 * std::cos(kTwoPi * k / (kHalfTaps + 1));
        taps[k + kHalfTaps] = sinc * window;
        sum += taps[k + kHalfTaps];
    }
    const auto n = static_cast<long>(b.size());
    Buffer out(b.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const long centre = 2 * static_cast<long>(i);
        double acc = 0;
        if (centre >= kHalfTaps && centre + kHalfTaps < n) {
            // Away from the seam no tap wraps.
            const double* x = b.data() + (centre - kHalfTaps);
            for (int k = 0; k <= 2 * kHalfTaps; ++k) acc += taps[k] * x[k];
        } else {
            for (int k = -kHalfTaps; k <= kHalfTaps; ++k) {
                // The remainder also covers buffers shorter than the filter, where a tap may go
                // round more than once.
                long at = (centre + k) % n;
                if (at < 0) at += n;
                acc += taps[k + kHalfTaps] * b[static_cast<std::size_t>(at)];
            }
        }
        // Dividing by the sum of the taps makes the gain at 0 Hz exactly 1, so the level is kept.
        out[i] = acc / sum;
    }
    return out;
}

namespace {

// Sum of w[k] * sin(k * phase) for k = 1..count, via the Chebyshev recurrence
// so a note costs one sin and one cos per sample however many partials it has.
double partials(double phase, const double* w, int count) {
    const double s1 = std::sin(phase);
    const double c2 = 2.0 * std::cos(phase);
    // The recurrence starts from sin(0) and sin(phase), so w[0] weights the fundamental and w[k]
    // harmonic k + 1.
    double prev = 0, cur = s1, sum = 0;
    for (int k = 0; k < count; ++k) {
        sum += w[k] * cur;
        const double next = c2 * cur - prev;
        prev = cur;
        cur = next;
    }
    return sum;
}

// Sizes the weight arrays on the voices' stacks; partialCount never returns more, which keeps
// their loops in bounds.
constexpr int kMaxPartials = 40;

int partialCount(double hz, double ceiling) {
    // Truncation keeps the highest partial at or under the ceiling: 9000 / 440 gives 20. A low
    // note stops at 40, and a note above the ceiling still keeps its fundamental.
    return std::clamp(static_cast<int>(ceiling / hz), 1, kMaxPartials);
}

// A single subtraction is enough as long as a phase moves by less than a full turn per sample.
double wrapPhase(double p) { return p >= kTwoPi ? p - kTwoPi : p; }

// Whatever is left of a decay when a note's buffer runs out would click.
Buffer tapered(Buffer b) {
    // The fade takes 10 ms, or a fifth of the buffer when that is under 50 ms, so a very short
    // sound keeps its attack.
    fadeOut(b, std::min(0.01, 0.2 * static_cast<double>(b.size()) / kRate));
    return b;
}

}  // namespace

// One sine swings the phase of another; a ratio that is not a whole number gives the clangorous
// partials of struck metal. The index limit keeps hz + (index + 1) * hz * ratio at 18 kHz: at 2500
// Hz and ratio 3.5 it is 0.77, so a requested 1.2 is cut. `index` must not be negative, since it
// is the upper bound of the clamp.
Buffer bell(double hz, double seconds, double decay, double ratio, double index) {
    Buffer out(static_cast<std::size_t>(samplesFor(seconds)));
    // High notes get a smaller index so their sidebands stay below the top of
    // the band instead of folding back as harsh, unrelated tones.
    index = std::clamp((18000.0 - hz) / (hz * ratio) - 1.0, 0.0, index);
    double pc = 0, pm = 0;
    const double dc = kTwoPi * hz / kRate, dm = kTwoPi * hz * ratio / kRate;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The index falls faster than the level: bright strike, mellow ring.
        const double idx = index * std::exp(-t / (decay * 0.35));
        out[i] = strike(t, 0.0015, decay) * std::sin(pc + idx * std::sin(pm));
        pc = wrapPhase(pc + dc);
        pm = wrapPhase(pm + dm);
    }
    return tapered(std::move(out));
}

// The envelope drives brightness as well as loudness, so the weights have to be rebuilt for each
// sample.
Buffer brass(double hz, double gate, const Adsr& env, double brightness) {
    Buffer out(static_cast<std::size_t>(samplesFor(gate + env.release)));
    const int count = partialCount(hz, 12000.0);
    double w[kMaxPartials];
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double e = env.at(t, gate);
        // Players scoop up into the note and add vibrato once it settles.
        const double vibrato = 0.005 * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.3);
        // The note starts 3 % flat, about half a semitone, and closes most of that gap within 50
        // ms.
        const double f = hz * (1.0 - 0.03 * std::exp(-t / 0.025) + vibrato);
        // Partial k + 1 gets roll^k / (k + 1). At full level with brightness 1 the roll is 0.85;
        // the cap of 0.92 keeps the upper partials falling away however bright the note is.
        const double roll = std::clamp(0.35 + 0.5 * e * brightness, 0.0, 0.92);
        double g = 1.0;
        for (int k = 0; k < count; ++k) {
            w[k] = g / (k + 1);
            g *= roll;
        }
        out[i] = e * partials(phase, w, count);
        phase = wrapPhase(phase + kTwoPi * f / kRate);
    }
    return tapered(std::move(out));
}

Buffer lead(double hz, double gate, const Adsr& env) {
    Buffer out(static_cast<std::size_t>(samplesFor(gate + env.release)));
    const int count = partialCount(hz, 9000.0);
    double w[kMaxPartials];
    for (int k = 0; k < count; ++k) {
        const int n = k + 1;
        // Odd harmonics dominate for a hollow tone: the first three weights are 1, 0.04 and about
        // 0.21.
        w[k] = (n % 2 == 1) ? std::pow(0.8, k) / n : 0.08 / n;
    }
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double vibrato = 0.003 * std::sin(kTwoPi * 6.0 * t) * std::min(1.0, t / 0.2);
        out[i] = env.at(t, gate) * partials(phase, w, count);
        phase = wrapPhase(phase + kTwoPi * hz * (1.0 + vibrato) / kRate);
    }
    return tapered(std::move(out));
}

Buffer keys(double hz, double gate, double decay) {
    // The extra 0.08 s is the release computed in the loop; the two values must change together or
    // the note is cut short or trails silence.
    Buffer out(static_cast<std::size_t>(samplesFor(gate + 0.08)));
    double pc = 0, pm = 0;
    const double dc = kTwoPi * hz / kRate, dm = kTwoPi * hz / kRate;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double release = t < gate ? 1.0 : std::max(0.0, 1.0 - (t - gate) / 0.08);
        // Both sines run at the note's own frequency, so the partials stay harmonic. The index
        // falls from 2 to 0.4, giving a bright strike that mellows quickly.
        const double idx = 0.4 + 1.6 * std::exp(-t / 0.04);
        out[i] = strike(t, 0.002, decay) * release * std::sin(pc + idx * std::sin(pm));
        pc = wrapPhase(pc + dc);
        pm = wrapPhase(pm + dm);
    }
    return tapered(std::move(out));
}

Buffer bass(double hz, double gate, const Adsr& env) {
    Buffer out(static_cast<std::size_t>(samplesFor(gate + env.release)));
    const double w[3] = {1.0, 0.35, 0.12};
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        out[i] = env.at(t, gate) * partials(phase, w, 3);
        phase = wrapPhase(phase + kTwoPi * hz / kRate);
    }
    return tapered(std::move(out));
}

// A plucked string: a burst of noise one period long circulates in a loop, and the output buffer
// itself serves as the delay line. Each trip smooths the signal a little, so high partials die
// first.
Buffer pluck(Noise& n, double hz, double seconds, double brightness, double decay) {
    Buffer out(static_cast<std::size_t>(samplesFor(seconds)));
    const double period = kRate / hz;
    // The loop's two-point smoothing delays by (1 - a) of a sample; the read point makes up for it.
    const double a = 0.5 + 0.45 * std::clamp(brightness, 0.0, 1.0);
    // At 441 Hz the period is 100 samples if kRate is 44100. Brightness 0.5 gives a = 0.725, so
    // the loop reads 99.725 back and the smoothing supplies the other 0.275. Without this the note
    // would sound flat.
    const double delay = period - (1.0 - a);
    // The loss applies once per trip, and there are hz trips a second, so after `decay` seconds
    // the level is down to 1/e before smoothing.
    const double loss = std::exp(-1.0 / (decay * hz));
    const auto burst = static_cast<std::size_t>(period);
    Buffer excitation(std::min(burst, out.size()));
    Biquad edge = Biquad::lowpass(hz * (1.5 + 12.0 * brightness), 0.6);
    for (double& x : excitation) x = edge.step(n.bipolar());
    removeMean(excitation);  // a string holds no steady offset
    // Reads between samples by linear interpolation, with silence before the start. The delay must
    // exceed one sample, so that out[i + 1] has already been written.
    auto past = [&out](double at) {
        if (at < 0) return 0.0;
        const auto i = static_cast<std::size_t>(at);
        const double f = at - static_cast<double>(i);
        return out[i] * (1.0 - f) + out[i + 1] * f;
    };
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double at = static_cast<double>(i) - delay;
        const double fed = a * past(at) + (1.0 - a) * past(at - 1.0);
        out[i] = (i < excitation.size() ? excitation[i] : 0.0) + loss * fed;
    }
    return tapered(std::move(out));
}

Buffer organ(double hz, double gate, double percussion) {
    constexpr double kRelease = 0.04;
    Buffer out(static_cast<std::size_t>(samplesFor(gate + kRelease)));
    // Harmonics 1 to 8 as the drawbars set them; whatever would pass the top of the band is left out.
    constexpr double kDrawbars[8] = {1.0, 0.7, 0.45, 0.35, 0.0, 0.2, 0.0, 0.15};
    // The limit of 8 matches the drawbar table, which is shorter than kMaxPartials.
    const int count = std::min(partialCount(hz, 9500.0), 8);
    double phase = 0, sub = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double level =
            t < 0.004 ? t / 0.004 : (t < gate ? 1.0 : std::max(0.0, 1.0 - (t - gate) / kRelease));
        double w[8];
        std::copy(std::begin(kDrawbars), std::end(kDrawbars), w);
        // The percussion is a fading boost to the third harmonic, added to a fresh copy so it does
        // not build up from sample to sample.
        w[2] += percussion * std::exp(-t / 0.18);
        const double swirl = 1.0 + 0.12 * std::sin(kTwoPi * 6.4 * t);
        out[i] = level * swirl * (partials(phase, w, count) + 0.4 * std::sin(sub));
        const double f = hz * (1.0 + 0.0015 * std::sin(kTwoPi * 6.4 * t + 1.0));
        phase = wrapPhase(phase + kTwoPi * f / kRate);
        // Steps by pi where the main phase steps by two pi, so this tone sits an octave below and
        // follows the same wobble.
        sub = wrapPhase(sub + kPi * f / kRate);
    }
    return tapered(std::move(out));
}

Buffer pad(double hz, double gate, const Adsr& env, double tone) {
    Buffer out(static_cast<std::size_t>(samplesFor(gate + env.release)));
    const int count = partialCount(hz, std::min(9000.0, 4.0 * tone));
    double w[kMaxPartials];
    for (int k = 0; k < count; ++k) {
        // A soft rolloff on top of the sawtooth's 1/n: a partial at `tone` is halved, and one at
        // four times `tone` is down to 1/17, which is where the partial count stops.
        const double over = (k + 1) * hz / tone;
        w[k] = 1.0 / ((k + 1) * (1.0 + over * over));
    }
    // The wave's shape never changes, so one cycle is worked out once and read at three speeds.
    constexpr std::size_t kCycle = 2048;
    // The extra entry repeats the start of the cycle, so reading cycle[j + 1] stays in bounds at
    // the last step.
    Buffer cycle(kCycle + 1);
    for (std::size_t j = 0; j <= kCycle; ++j)
        cycle[j] = partials(kTwoPi * static_cast<double>(j) / kCycle, w, count);
    // The outer voices sit under 8 cents either side. At 220 Hz they run at about 221 and 219 Hz,
    // beating against the middle one roughly once a second.
    const double detune[3] = {1.0, 1.0045, 0.9957};
    double phase[3] = {0.0, 0.33, 0.67};  // in cycles
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double s = 0;
        for (int v = 0; v < 3; ++v) {
            const double at = phase[v] * kCycle;
            const auto j = static_cast<std::size_t>(at);
            s += cycle[j] + (cycle[j + 1] - cycle[j]) * (at - static_cast<double>(j));
            phase[v] += hz * detune[v] / kRate;
            if (phase[v] >= 1.0) phase[v] -= 1.0;
        }
        out[i] = env.at(t, gate) * s / 3.0;
    }
    return tapered(std::move(out));
}

Buffer sweptSaw(double hz, double gate, const Adsr& env, double open, double closed, double sweep, double q) {
    Buffer out(static_cast<std::size_t>(samplesFor(gate + env.release)));
    const int count = partialCount(hz, 9000.0);
    double w[kMaxPartials];
    for (int k = 0; k < count; ++k) w[k] = 1.0 / (k + 1);
    SweptFilter filter;
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The cutoff glides from `open` to `closed`, with 37 % of the gap left after `sweep`
        // seconds: from 3200 to 1300 over 0.25 it stands near 2000 at that point. It runs from the
        // note's start and ignores the gate.
        const double cutoff = closed + (open - closed) * std::exp(-t / sweep);
        out[i] = env.at(t, gate) * filter.step(partials(phase, w, count), cutoff, q).low;
        phase = wrapPhase(phase + kTwoPi * hz / kRate);
    }
    return tapered(std::move(out));
}

Buffer flute(Noise& n, double hz, double gate, const Adsr& env) {
    Buffer out(static_cast<std::size_t>(samplesFor(gate + env.release)));
    const double w[3] = {1.0, 0.22, 0.07};
    Biquad breath = Biquad::bandpass(std::min(hz * 2.0, 8000.0), 1.5);
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double e = env.at(t, gate);
        // The breath is loudest as the note speaks, then settles under the tone.
        const double air = breath.step(n.bipolar()) * (0.12 + 0.5 * std::exp(-t / 0.05));
        // Vibrato waits 0.15 s and is at full depth by 0.55 s, so short notes stay straight.
        const double vibrato = 0.004 * std::sin(kTwoPi * 5.0 * t) * std::clamp((t - 0.15) / 0.4, 0.0, 1.0);
        out[i] = e * (partials(phase, w, 3) + air);
        phase = wrapPhase(phase + kTwoPi * hz * (1.0 + vibrato) / kRate);
    }
    return tapered(std::move(out));
}

Buffer kick(double seconds, double punch) {
    Buffer out(static_cast<std::size_t>(samplesFor(seconds)));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch drop makes the thump: with punch 1 it starts at 168 Hz, passes 92 Hz after 30
        // ms and settles at 48 Hz.
        const double f = 48.0 + 120.0 * punch * std::exp(-t / 0.03);
        out[i] = strike(t, 0.001, seconds * 0.35) * std::sin(phase);
        phase = wrapPhase(phase + kTwoPi * f / kRate);
    }
    return tapered(std::move(out));
}

Buffer snare(Noise& n, double seconds, double tone) {
    Buffer out(static_cast<std::size_t>(samplesFor(seconds)));
    Biquad band = Biquad::bandpass(3200.0, 0.7);
    Biquad high = Biquad::highpass(1500.0, 0.7);
    double p1 = 0, p2 = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double x = n.bipolar();
        // The same noise value feeds both filters, so each sample draws once. The rattle's decay
        // scales with `seconds`, while the drum body below always fades over 40 ms.
        const double rattle = (band.step(x) + 0.6 * high.step(x)) * strike(t, 0.001, seconds * 0.3);
        const double drop = 1.0 + 0.4 * std::exp(-t / 0.01);
        const double body = (std::sin(p1) + 0.5 * std::sin(p2)) * strike(t, 0.001, 0.04);
        out[i] = rattle + tone * body;
        p1 = wrapPhase(p1 + kTwoPi * 185.0 * drop / kRate);
        p2 = wrapPhase(p2 + kTwoPi * 330.0 * drop / kRate);
    }
    return tapered(std::move(out));
}

Buffer hat(Noise& n, double decay) {
    // After six decays the level is about 0.25 %, so little is left for the closing fade to cut.
    Buffer out(static_cast<std::size_t>(samplesFor(decay * 6.0)));
    Biquad high = Biquad::highpass(7500.0, 0.9);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        out[i] = high.step(n.bipolar()) * strike(t, 0.0008, decay);
    }
    return tapered(std::move(out));
}

Buffer cymbal(Noise& n, double seconds, double decay) {
    Buffer out(static_cast<std::size_t>(samplesFor(seconds)));
    // Six clashing square waves give the metallic clang; noise gives the wash.
    const double freqs[6] = {263.0, 400.0, 421.0, 531.0, 587.0, 845.0};
    double phase[6] = {};
    Biquad metalBand = Biquad::bandpass(8500.0, 1.2);
    Biquad metalHigh = Biquad::highpass(5500.0, 0.7);
    Biquad washHigh = Biquad::highpass(4000.0, 0.6);
    Biquad washLow = Biquad::lowpass(14000.0, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double metal = 0;
        for (int k = 0; k < 6; ++k) {
            metal += phase[k] < kPi ? 1.0 : -1.0;
            // The factor 3.1 lifts all six pitches together, to between about 815 and 2620 Hz; the
            // filters then keep mostly their upper overtones.
            phase[k] = wrapPhase(phase[k] + kTwoPi * freqs[k] * 3.1 / kRate);
        }
        metal = metalHigh.step(metalBand.step(metal / 6.0));
        const double wash = washLow.step(washHigh.step(n.bipolar()));
        const double e = strike(t, 0.002, decay);
        const double splash = strike(t, 0.001, 0.05);
        out[i] = e * (0.9 * metal + 0.7 * wash) + splash * 0.5 * wash;
    }
    return tapered(std::move(out));
}

Buffer timpani(Noise& n, double hz, double seconds) {
    Buffer out(static_cast<std::size_t>(samplesFor(seconds)));
    const double ratios[4] = {1.0, 1.5, 1.98, 2.44};
    const double gains[4] = {1.0, 0.45, 0.3, 0.15};
    // Fractions of `seconds`: the higher modes fade sooner, leaving the fundamental to ring. It
    // still stands near 19 % at the end, so the closing fade is plainly needed here.
    const double decays[4] = {0.6, 0.35, 0.25, 0.18};
    double phase[4] = {};
    Biquad thud = Biquad::lowpass(900.0, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double drop = 1.0 + 0.05 * std::exp(-t / 0.04);
        double s = 0;
        for (int k = 0; k < 4; ++k) {
            s += gains[k] * strike(t, 0.002, decays[k] * seconds) * std::sin(phase[k]);
            phase[k] = wrapPhase(phase[k] + kTwoPi * hz * ratios[k] * drop / kRate);
        }
        out[i] = s + 0.5 * thud.step(n.bipolar()) * strike(t, 0.001, 0.015);
    }
    return tapered(std::move(out));
}

Buffer tick(Noise& n, double hz, double decay, double body) {
    Buffer out(static_cast<std::size_t>(samplesFor(decay * 7.0 + 0.004)));
    Biquad ring = Biquad::bandpass(hz, 4.0);
    Biquad low = Biquad::bandpass(hz * 0.37, 2.0);
    double p = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A burst of about a millisecond sets both resonators ringing. They must be stepped on
        // every sample after it, since their ring comes from filter memory and not from new input.
        const double burst = n.bipolar() * strike(t, 0.0002, 0.0012);
        const double ping = std::sin(p) * strike(t, 0.0004, decay);
        out[i] = 2.5 * ring.step(burst) + 0.35 * ping + body * 2.0 * low.step(burst);
        p = wrapPhase(p + kTwoPi * hz * 1.07 / kRate);
    }
    return tapered(std::move(out));
}

Buffer coin(Noise& n, double hz, double decay) {
    Buffer out(static_cast<std::size_t>(samplesFor(decay * 6.0)));
    // Ratios of a thin struck disc; a random start phase keeps pings from
    // sounding cloned when many overlap.
    const double ratios[3] = {1.0, 2.32, 4.25};
    // The only three draws this voice makes, whatever its length. The envelope starts at zero, so
    // a random phase does not cause a click.
    double phase[3] = {n.unit() * kTwoPi, n.unit() * kTwoPi, n.unit() * kTwoPi};
    double gains[3] = {1.0, 0.6, 0.3};
    for (int k = 0; k < 3; ++k) {
        // The third partial drops out above about 2820 Hz and the second above about 5170 Hz.
        if (hz * ratios[k] > 12000.0) gains[k] = 0;  // keep clear of the top of the band
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double s = 0;
        for (int k = 0; k < 3; ++k) {
            s += gains[k] * std::sin(phase[k]) * strike(t, 0.0005, decay / (1.0 + k * 0.6));
            phase[k] = wrapPhase(phase[k] + kTwoPi * hz * ratios[k] / kRate);
        }
        out[i] = s;
    }
    return tapered(std::move(out));
}

}  // namespace soundgen
