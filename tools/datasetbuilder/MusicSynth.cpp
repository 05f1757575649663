/*
 * Renders musical notes and drum hits into mono sample buffers, then mixes them into a loop that
 * joins its own end to its start. RenderTone and RenderDrum size the buffer for the sound, fill it
 * from oscillators, decaying partials, noise or a delay line, and finish with a short fade to
 * silence. The Add methods lay such a buffer into a stereo mix or an effect send, wrapping what
 * passes the loop's end back to the beginning. ApplyRoom and ApplyEcho read a finished send and
 * add their wet signal to the mix, so they belong after the notes have been added.
 */
#include "tools/datasetbuilder/MusicSynth.h"

#include <algorithm>
#include <cmath>

namespace Builder::Music {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Highest frequency allowed for filter cutoffs and for the partials checked against it. It stays
// under half the rate, where the tangent in the filter grows without bound and a partial would
// fold back as a false lower pitch.
constexpr double kNyquistGuard = 0.45 * kRate;

// Zero-delay state-variable filter: low, band and high outputs from one update.
class Svf {
public:
    // Changes only the coefficients and keeps the filter's memory, so the cutoff can move in the
    // middle of a note without restarting it. The cutoff is clamped, but q is a divisor and must
    // not be zero.
    void Set(double hz, double q)
    {
        const double g = std::tan(M_PI * std::clamp(hz, 20.0, kNyquistGuard) / kRate);
        k_ = 1.0 / q;
        a1_ = 1.0 / (1.0 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    // Advances the two integrator states by one frame; the outputs hold until the next call. Set
    // has to come first: with the initial zero coefficients low and band stay at 0 and high is
    // just the input.
    void Tick(double in)
    {
        const double v3 = in - ic2_;
        const double v1 = a1_ * ic1_ + a2_ * v3;
        const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        low = v2;
        band = v1;
        high = in - k_ * v1 - v2;
    }
    double low = 0, band = 0, high = 0;

private:
    double ic1_ = 0, ic2_ = 0, a1_ = 0, a2_ = 0, a3_ = 0, k_ = 1;
};

// Band-limited steps for the saw and square oscillators.
double PolyBlep(double t, double dt)
{
    // The phase t runs from 0 to 1 and dt is its step per frame. Only the frames on either side of
    // the wrap get a correction: with dt = 0.01, t = 0.005 gives -0.25 and t = 0.995 gives +0.25.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// The correction meets the jump at its middle: just before the wrap the ramp's 1 is pulled down to
// 0, and at phase 0 its -1 is lifted to 0.
double Saw(double phase, double dt) { return 2.0 * phase - 1.0 - PolyBlep(phase, dt); }

double Square(double phase, double dt)
{
    double v = phase < 0.5 ? 1.0 : -1.0;
    v += PolyBlep(phase, dt);
    // The wave falls at phase 0.5. Shifting by half a cycle moves that edge to the wrap, where
    // PolyBlep can see it, and the sign flips because this edge goes down while the one at phase 0
    // goes up.
    double shifted = phase + 0.5;
    if (shifted >= 1.0)
        shifted -= 1.0;
    return v - PolyBlep(shifted, dt);
}

inline void Advance(double& phase, double dt)
{
    // One subtraction is enough only while dt is below 1, that is, while the frequency is below
    // the sample rate. PolyBlep relies on the phase staying in that single cycle.
    phase += dt;
    if (phase >= 1.0)
        phase -= 1.0;
}

// A sine of a phase in cycles, from a table: a few times quicker than the library's and
// far below audible error.
class SineTable {
public:
    SineTable()
    {
        // One entry more than a cycle holds, so that interpolating from the last step can read its
        // right-hand neighbour without wrapping the index.
        for (int i = 0; i <= kSize; ++i)
            table_[size_t(i)] = float(std::sin(kTwoPi * i / kSize));
    }
    float operator()(double cycles) const
    {
        // The cast truncates towards zero, so a negative phase leaves a negative remainder that
        // needs a whole cycle added: -0.25 becomes 0.75. RenderFm depends on this, since its
        // modulation can push the phase below zero.
        cycles -= double(long(cycles));
        if (cycles < 0)
            cycles += 1.0;
        const double at = cycles * kSize;
        const int i = int(at);
        const float f = float(at - i);
        return table_[size_t(i)] + f * (table_[size_t(i) + 1] - table_[size_t(i)]);
    }

private:
    static constexpr int kSize = 4096;
    float table_[kSize + 1];
};

float Sine(double cycles)
{
    // Built on the first call and shared by every later one.
    static const SineTable table;
    return table(cycles);
}

// Per-frame factor of an exponential decay with time constant `tau` seconds.
double DecayPerFrame(double tau) { return std::exp(-1.0 / (tau * kRate)); }

// Attack, decay towards a sustain level, and an exponential release after the gate.
struct Envelope {
    double attack = 0.005;
    double decay = 1.0;  // time constant
    double sustain = 1.0;
    double release = 0.08;  // time constant

    double Length(double gate) const { return gate + release * 5.0; }  // -43 dB, then a short fade

    // The whole envelope, frame by frame, by running products instead of exponentials.
    std::vector<float> Curve(double gate, size_t frames) const
    {
        std::vector<float> curve(frames);
        // At least one frame, because the ramp divides by this count.
        const size_t attackFrames = std::max<size_t>(1, size_t(attack * kRate));
        const size_t gateFrame = size_t(gate * kRate);
        const double fall = DecayPerFrame(decay), fade = DecayPerFrame(release);
        // The level after the attack is the sustain level plus an excess that dies away. With a
        // sustain of 0.85 the excess starts at 0.15, so the decay begins at exactly 1.0, where the
        // attack ramp was heading.
        double excess = 1.0 - sustain, level = 0.0, released = 1.0;
        for (size_t i = 0; i < frames; ++i) {
            if (i < attackFrames) {
                level = double(i) / double(attackFrames);
            } else {
                level = sustain + excess;
                excess *= fall;
            }
            // The release multiplies the running level instead of replacing it. A gate that ends
            // during the attack therefore causes no jump: the ramp goes on rising while the
            // release pulls it down.
            if (i >= gateFrame) {
                released *= fade;
                curve[i] = float(level * released);
            } else {
                curve[i] = float(level);
            }
        }
        return curve;
    }
};

// Negative times count as zero and the extra frame means the result is never 0, so a buffer sized
// this way always has a sample in it.
size_t Frames(double seconds) { return size_t(std::max(0.0, seconds) * kRate) + 1; }

// The last few milliseconds go to silence so that a cut note never clicks.
void FadeEnd(std::vector<float>& out)
{
    // Counted from the end, the last sample is multiplied by 0, the one before it by 1/96 and so
    // on. A buffer shorter than 96 frames is faded over its whole length.
    const size_t n = std::min<size_t>(out.size(), 96);
    for (size_t i = 0; i < n; ++i)
        out[out.size() - 1 - i] *= float(i) / float(n);
}

// Partials of a struck bar or pan: ratio, level, decay time constant.
struct Partial {
    double ratio, level, decay;
};

// Sums one decaying sine per partial, then applies velocity and a linear attack to the whole. The
// bend is a fraction of the pitch: 0.006 starts the note 0.6% sharp, and it settles with a time
// constant of 30 ms.
void RenderPartials(const Partial* partials, int count, double hz, double gate, double damp, double attack,
                    double length, float velocity, double bend, std::vector<float>& out)
{
    out.assign(Frames(length), 0.0f);
    for (int p = 0; p < count; ++p) {
        const double f = hz * partials[p].ratio;
        if (f >= kNyquistGuard)
            continue;
        double phase = 0, a = partials[p].level, sweep = bend;
        const double fall = DecayPerFrame(partials[p].decay), muted = DecayPerFrame(damp), settle = DecayPerFrame(0.03);
        const size_t gateFrame = size_t(gate * kRate);
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] += float(a) * Sine(phase);
            // After the gate both factors apply, so damping adds to the natural decay. A decay of
            // 0.9 s with a damp of 0.2 s falls with a time constant of about 0.16 s.
            a *= i < gateFrame ? fall : fall * muted;
            Advance(phase, f * (1.0 + sweep) / kRate);
            sweep *= settle;
        }
    }
    const size_t attackFrames = Frames(attack);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] *= velocity;
        if (i < attackFrames)
            out[i] *= float(i) / float(attackFrames);
    }
}

// A plucked string: a noise burst one period long goes round a delay line one period long, losing
// a little level and treble on each trip. The output buffer is itself the delay line, so scaling
// has to wait until the loop is done.
void RenderPluck(double hz, double gate, float velocity, Rng& rng, std::vector<float>& out)
{
    const double period = kRate / hz;
    // Seconds the string takes to fall by 60 dB, shorter for higher notes: 2.2 at 220 Hz and 1.1
    // at 880 Hz.
    const double ring = std::clamp(2.2 * std::sqrt(220.0 / hz), 0.6, 4.0);
    const double length = std::min(gate, ring) + 0.12;
    out.assign(Frames(length), 0.0f);
    // Averaging two neighbouring samples in the loop delays the signal by half a frame. Taking
    // that off here keeps the string in tune.
    const double delay = period - 0.5;
    const size_t whole = size_t(delay);
    // The fractional part is made by interpolation. A period of 100.7 frames gives a delay of
    // 100.2, read as 0.8 of the sample 100 frames back and 0.2 of the one 101 back; rounding to
    // whole frames would detune high notes most.
    const double frac = delay - double(whole);
    // Gain per trip, chosen so that the trips made in `ring` seconds multiply to 0.001. The muted
    // gain does the same over 0.06 s once the gate has ended.
    const double hold = std::pow(0.001, period / (ring * kRate));
    const double muted = std::pow(0.001, period / (0.06 * kRate));
    const size_t gateFrame = Frames(gate);
    const size_t burst = size_t(period);
    const double bright = 0.25 + 0.6 * velocity;
    double excite = 0, previous = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double in = 0;
        if (i < burst) {
            // A one-pole low-pass on the noise whose coefficient grows with velocity, up to 0.85
            // at full velocity, so harder plucks are brighter as well as louder.
            excite += bright * (rng.Signed() - excite);
            in = excite;
        }
        double z = 0;
        if (i > whole)
            z = (1.0 - frac) * out[i - whole] + (i > whole + 1 ? frac * out[i - whole - 1] : 0.0);
        const double g = i < gateFrame ? hold : muted;
        out[i] = float(in + g * 0.5 * (z + previous));
        previous = z;
    }
    // The burst is random, so its level varies from note to note. Scaling to the peak makes the
    // loudest sample 0.9 times the velocity, and the tiny starting value keeps a silent buffer
    // from dividing by zero.
    float peak = 1e-9f;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    for (float& v : out)
        v *= velocity * 0.9f / peak;
}

// One sine modulates the phase of another. The modulation index glides from indexStart to indexEnd
// with time constant indexDecay, so the note starts bright and mellows apart from its loudness
// envelope.
void RenderFm(double hz, double ratio, double indexStart, double indexEnd, double indexDecay, const Envelope& env,
              double gate, float velocity, std::vector<float>& out)
{
    out.assign(Frames(env.Length(gate)), 0.0f);
    const std::vector<float> curve = env.Curve(gate, out.size());
    double pc = 0, pm = 0, excess = indexStart - indexEnd;
    const double fall = DecayPerFrame(indexDecay);
    for (size_t i = 0; i < out.size(); ++i) {
        // The index is in radians while Sine takes cycles, hence the division.
        const double mod = (indexEnd + excess) * Sine(pm) / kTwoPi;
        out[i] = velocity * curve[i] * Sine(pc + mod);
        excess *= fall;
        Advance(pc, hz / kRate);
        Advance(pm, hz * ratio / kRate);
    }
}

}  // namespace

// Replaces the contents of `out` with one note, whose length depends on the voice as well as the
// gate; hz must be above zero. Pluck, Pad, Strings, Flute and Organ draw from rng, so changing how
// many draws they make alters every later sound that shares the generator.
void RenderTone(Voice voice, double hz, double gate, float velocity, Rng& rng, std::vector<float>& out)
{
    gate = std::max(gate, 0.02);
    switch (voice) {
    case Voice::Pluck: RenderPluck(hz, gate, velocity, rng, out); break;
    case Voice::Mallet: {
        static const Partial kBar[] = {{1.0, 1.0, 0.45}, {3.93, 0.3, 0.09}, {9.54, 0.08, 0.03}};
        // Only the fundamental's decay follows the pitch: 0.5 s at 330 Hz, 0.25 s at 1320 Hz. That
        // is why the bar is rebuilt for each note from the fixed table.
        const double decay = std::clamp(0.5 * std::sqrt(330.0 / hz), 0.2, 0.9);
        const Partial bar[] = {{kBar[0].ratio, kBar[0].level, decay}, kBar[1], kBar[2]};
        RenderPartials(bar, 3, hz, gate, 0.12, 0.0015, std::min(gate + 0.8, decay * 6), velocity, 0.0, out);
        break;
    }
    case Voice::Steel: {
        static const Partial kPan[] = {{1.0, 1.0, 0.9}, {2.0, 0.5, 0.5}, {3.0, 0.28, 0.3}, {4.2, 0.08, 0.12}};
        RenderPartials(kPan, 4, hz, gate, 0.2, 0.004, std::min(gate + 1.0, 3.5), velocity * 0.8f, 0.006, out);
        break;
    }
    case Voice::Kalimba: {
        static const Partial kTine[] = {{1.0, 1.0, 0.9}, {2.0, 0.08, 0.3}, {5.9, 0.25, 0.04}};
        RenderPartials(kTine, 3, hz, gate, 0.25, 0.001, std::min(gate + 1.2, 3.5), velocity, 0.0, out);
        break;
    }
    case Voice::Bell: {
        Envelope env{0.002, 1.6, 0.0, 0.5};
        // The gate is stretched by up to a second so that the bell rings on after a short note.
        // With a sustain of 0 it dies away by itself even while held.
        RenderFm(hz, 3.5, 2.6, 0.3, 0.5, env, std::min(gate + 1.0, 3.0), velocity * 0.8f, out);
        break;
    }
    case Voice::EPiano: {
        Envelope env{0.003, std::clamp(1.4 * std::sqrt(260.0 / hz), 0.5, 2.5), 0.0, 0.1};
        // Velocity raises the index as well as the level: it starts at 2.8 for a velocity of 1 and
        // 1.7 for 0.5, so harder notes have more overtones.
        RenderFm(hz, 1.0, 0.6 + 2.2 * velocity, 0.2, 0.35, env, gate, velocity * 0.85f, out);
        // A short metallic ping 14 times above the note, left out when it would pass the frequency
        // limit. It decays with a 12 ms time constant, so it is down to under 2% when it stops at
        // 50 ms.
        if (hz * 14.0 < kNyquistGuard)
            for (size_t i = 0; i < std::min<size_t>(out.size(), Frames(0.05)); ++i) {
                const double t = double(i) / kRate;
                out[i] += float(0.12 * velocity * std::exp(-t / 0.012)) * Sine(hz * 14.0 * t);
            }
        break;
    }
    case Voice::Pad:
    case Voice::Strings: {
        const bool pad = voice == Voice::Pad;
        Envelope env = pad ? Envelope{0.35, 1.0, 1.0, 0.45} : Envelope{0.16, 1.0, 1.0, 0.3};
        out.assign(Frames(env.Length(gate)), 0.0f);
        // Detuning as a fraction of the pitch; 0.0035 is about 6 cents. The slow beating between
        // the three saws gives the width.
        static const double kPadDetune[] = {-0.0035, 0.0035, 0.0};
        static const double kStringDetune[] = {-0.005, 0.0, 0.0046};
        const double* detune = pad ? kPadDetune : kStringDetune;
        // Random starting phases keep the three saws from lining up at the start of each note.
        double phases[3] = {rng.Unit(), rng.Unit(), rng.Unit()};
        double sub = 0;
        Svf filter;
        const std::vector<float> curve = env.Curve(gate, out.size());
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = double(i) / kRate;
            // Set computes a tangent, so the cutoff is refreshed only every 32 frames. Frame 0 is
            // included, which also gives the filter its first coefficients.
            if (i % 32 == 0)
                filter.Set(pad ? 900.0 + 600.0 * velocity + 250.0 * Sine(0.25 * t) : 2600.0, 0.7);
            const double vibrato = pad ? 0.0 : 0.0025 * std::min(1.0, t / 0.4) * Sine(5.2 * t);
            double v = 0;
            for (int k = 0; k < 3; ++k) {
                const double dt = hz * (1.0 + detune[k] + vibrato) / kRate;
                v += Saw(phases[k], dt);
                Advance(phases[k], dt);
            }
            if (pad) {
                v += 0.6 * Sine(sub);
                Advance(sub, hz * 0.5 / kRate);
            }
            filter.Tick(v);
            out[i] = float(0.3 * velocity * curve[i] * filter.low);
        }
        break;
    }
    case Voice::Flute: {
        Envelope env{0.06, 0.3, 0.85, 0.07};
        out.assign(Frames(env.Length(gate)), 0.0f);
        double phase = 0;
        Svf breath;
        breath.Set(hz * 2.0, 3.0);
        const std::vector<float> curve = env.Curve(gate, out.size());
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = double(i) / kRate;
            // No vibrato for the first 0.18 s, then its depth grows to full at 0.48 s.
            const double vibrato = 0.004 * std::clamp((t - 0.18) / 0.3, 0.0, 1.0) * Sine(5.0 * t);
            // The overtones are read from multiples of one phase, so they stay locked to the
            // fundamental through the vibrato. Sine accepts the phases above 1 that this makes.
            const double tone = Sine(phase) + 0.18 * Sine(2.0 * phase) + 0.06 * Sine(3.0 * phase);
            breath.Tick(rng.Signed());
            out[i] = float(velocity * curve[i] * (0.8 * tone + 0.35 * breath.band));
            Advance(phase, hz * (1.0 + vibrato) / kRate);
        }
        break;
    }
    case Voice::SquareLead:
    case Voice::SawLead: {
        const bool square = voice == Voice::SquareLead;
        Envelope env{0.005, 0.25, 0.75, 0.07};
        out.assign(Frames(env.Length(gate)), 0.0f);
        double p1 = 0, p2 = 0.3;
        Svf filter;
        const std::vector<float> curve = env.Curve(gate, out.size());
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = double(i) / kRate;
            // The cutoff starts high and falls back with a time constant of 0.25 s. For SawLead at
            // full velocity it goes from 3700 Hz towards 900 Hz.
            if (i % 16 == 0)
                filter.Set((square ? 2400.0 : 900.0) + 2800.0 * velocity * std::exp(-t / 0.25), square ? 0.7 : 1.1);
            const double vibrato = 0.005 * std::clamp((t - 0.2) / 0.3, 0.0, 1.0) * Sine(5.5 * t);
            const double dt1 = hz * (1.0 + vibrato) / kRate;
            const double dt2 = hz * (1.003 + vibrato) / kRate;
            const double v = square ? Square(p1, dt1) : 0.6 * (Saw(p1, dt1) + Saw(p2, dt2));
            Advance(p1, dt1);
            Advance(p2, dt2);
            filter.Tick(v);
            out[i] = float((square ? 0.45 : 0.8) * velocity * curve[i] * filter.low);
        }
        break;
    }
    case Voice::SynthBass: {
        Envelope env{0.003, 0.35, 0.6, 0.04};
        out.assign(Frames(env.Length(gate)), 0.0f);
        double phase = 0, sub = 0;
        Svf filter;
        const std::vector<float> curve = env.Curve(gate, out.size());
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = double(i) / kRate;
            if (i % 16 == 0)
                filter.Set(220.0 + 1300.0 * velocity * std::exp(-t / 0.09), 1.4);
            filter.Tick(Saw(phase, hz / kRate));
            // The sine bypasses the filter, so the bass keeps its fundamental as the cutoff closes
            // from 1520 Hz at full velocity towards 220 Hz.
            const double v = 0.55 * filter.low + 0.75 * Sine(sub);
            Advance(phase, hz / kRate);
            Advance(sub, hz / kRate);
            out[i] = float(velocity * curve[i] * v);
        }
        break;
    }
    case Voice::RoundBass: {
        Envelope env{0.004, 0.9, 0.25, 0.05};
        out.assign(Frames(env.Length(gate)), 0.0f);
        // The pitch starts half as high again and drops within a few hundredths of a second: a 100
        // Hz note begins at 150 Hz, which gives the attack its knock.
        double phase = 0, thump = 0.5;
        const double drive = 1.6, settle = DecayPerFrame(0.012);
        const std::vector<float> curve = env.Curve(gate, out.size());
        for (size_t i = 0; i < out.size(); ++i) {
            const double v = Sine(phase) + 0.3 * Sine(2.0 * phase) + 0.08 * Sine(3.0 * phase);
            // A soft saturation, cheaper than tanh: x / (1 + |x|) scaled to meet it at the peak.
            const double x = drive * v;
            out[i] = float(velocity * curve[i] * (x / (1.0 + std::fabs(x))) * (1.0 + drive) / drive);
            Advance(phase, hz * (1.0 + thump) / kRate);
            thump *= settle;
        }
        break;
    }
    case Voice::Organ: {
        static const double kBars[][2] = {{1, 1.0}, {2, 0.6}, {3, 0.35}, {4, 0.22}, {6, 0.1}, {8, 0.05}};
        Envelope env{0.006, 0.5, 0.85, 0.045};
        out.assign(Frames(env.Length(gate)), 0.0f);
        for (const auto& bar : kBars) {
            const double f = hz * bar[0];
            if (f >= kNyquistGuard)
                continue;
            double phase = 0;
            for (size_t i = 0; i < out.size(); ++i) {
                // The harmonics are first summed raw into `out`; the loop below then reads them
                // back, adds the key click and applies the envelope in place.
                out[i] += float(bar[1]) * Sine(phase);
                Advance(phase, f / kRate);
            }
        }
        const std::vector<float> curve = env.Curve(gate, out.size());
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = double(i) / kRate;
            const double click = t < 0.004 ? 0.3 * rng.Signed() * (1.0 - t / 0.004) : 0.0;
            out[i] = float(0.42 * velocity * curve[i] * (out[i] + click));
        }
        break;
    }
    }
    FadeEnd(out);
}

// Replaces the contents of `out` with one hit. Each case sizes the buffer first, because the two
// helpers only add to it and stop at its end; velocity is applied once, after all the layers are
// in.
void RenderDrum(Drum drum, float velocity, Rng& rng, std::vector<float>& out)
{
    // The sweep is a fraction added to the pitch that dies away with sweepTime. The kick starts at
    // 46 * 3.2 = 147 Hz and sinks towards 46 Hz; a sweep of 0 holds the pitch steady.
    auto tonal = [&](double seconds, double hz, double sweep, double sweepTime, double decay, double level) {
        double phase = 0, a = level, bend = sweep;
        const double fall = DecayPerFrame(decay), settle = DecayPerFrame(sweepTime);
        for (size_t i = 0; i < std::min(out.size(), Frames(seconds)); ++i) {
            out[i] += float(a) * Sine(phase);
            Advance(phase, hz * (1.0 + bend) / kRate);
            a *= fall;
            bend *= settle;
        }
    };
    // Filtered noise: mode 0 low-pass, 1 band-pass, 2 high-pass.
    auto noise = [&](double seconds, double hz, double q, int mode, double decay, double level, double delay) {
        Svf filter;
        filter.Set(hz, q);
        // Frames adds one to its result, so it is taken off again to let a delay of 0 start at the
        // first frame.
        const size_t start = Frames(delay) - 1;
        double a = level;
        const double fall = DecayPerFrame(decay);
        for (size_t i = start; i < std::min(out.size(), start + Frames(seconds)); ++i) {
            filter.Tick(rng.Signed());
            const double v = mode == 0 ? filter.low : mode == 1 ? filter.band : filter.high;
            out[i] += float(a * v);
            a *= fall;
        }
    };
    switch (drum) {
    case Drum::Kick:
        out.assign(Frames(0.45), 0.0f);
        tonal(0.45, 46.0, 2.2, 0.03, 0.2, 1.0);
        noise(0.004, 3000.0, 0.7, 0, 0.002, 0.4, 0.0);
        break;
    case Drum::Snare:
        out.assign(Frames(0.3), 0.0f);
        tonal(0.3, 185.0, 0.4, 0.01, 0.05, 0.45);
        noise(0.3, 1800.0, 0.7, 2, 0.09, 0.8, 0.0);
        break;
    case Drum::Clap:
        out.assign(Frames(0.35), 0.0f);
        // Three bursts 11 ms apart, then a longer tail at 30 ms, like several hands not quite
        // together.
        for (double d : {0.0, 0.011, 0.022})
            noise(0.012, 1150.0, 1.6, 1, 0.006, 4.5, d);
        noise(0.3, 1150.0, 1.6, 1, 0.09, 3.6, 0.03);
        break;
    case Drum::HatClosed:
        out.assign(Frames(0.09), 0.0f);
        noise(0.09, 7500.0, 0.8, 2, 0.025, 1.6, 0.0);
        break;
    case Drum::HatOpen:
        out.assign(Frames(0.45), 0.0f);
        noise(0.45, 7000.0, 0.8, 2, 0.15, 1.3, 0.0);
        break;
    case Drum::Shaker: {
        out.assign(Frames(0.14), 0.0f);
        noise(0.14, 5500.0, 1.2, 1, 0.05, 2.4, 0.0);
        const size_t rise = Frames(0.018);
        for (size_t i = 0; i < rise; ++i)
            out[i] *= float(i) / float(rise);
        break;
    }
    case Drum::CongaHigh:
    case Drum::CongaLow:
        out.assign(Frames(0.4), 0.0f);
        tonal(0.4, drum == Drum::CongaHigh ? 330.0 : 220.0, 0.35, 0.012, 0.16, 1.0);
        noise(0.01, 2500.0, 0.8, 1, 0.004, 0.4, 0.0);
        break;
    case Drum::Bongo:
        out.assign(Frames(0.22), 0.0f);
        tonal(0.22, 480.0, 0.3, 0.008, 0.08, 1.0);
        break;
    case Drum::Rim:
        out.assign(Frames(0.07), 0.0f);
        tonal(0.07, 1700.0, 0.0, 1.0, 0.01, 1.1);
        tonal(0.07, 820.0, 0.0, 1.0, 0.015, 1.0);
        noise(0.005, 4000.0, 0.8, 1, 0.002, 0.4, 0.0);
        break;
    case Drum::Woodblock:
        out.assign(Frames(0.12), 0.0f);
        tonal(0.12, 1050.0, 0.05, 0.005, 0.035, 0.9);
        tonal(0.12, 2800.0, 0.0, 1.0, 0.015, 0.25);
        break;
    case Drum::Tom:
        out.assign(Frames(0.6), 0.0f);
        tonal(0.6, 105.0, 0.6, 0.04, 0.22, 1.0);
        noise(0.05, 900.0, 0.7, 0, 0.02, 0.25, 0.0);
        break;
    case Drum::Triangle:
        out.assign(Frames(1.2), 0.0f);
        tonal(1.2, 4150.0, 0.0, 1.0, 0.35, 0.35);
        tonal(1.2, 6120.0, 0.0, 1.0, 0.2, 0.15);
        break;
    case Drum::Thunder: {
        // A far rumble: low noise swelling in and rolling off, a crackle at its front.
        out.assign(Frames(4.0), 0.0f);
        Svf low;
        low.Set(160.0, 0.6);
        Svf crack;
        crack.Set(900.0, 0.9);
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = double(i) / kRate;
            // The product of a rise and a fall: it peaks near 0.46 s at about 0.59 and then rolls
            // off.
            const double swell = (1.0 - std::exp(-t / 0.25)) * std::exp(-t / 1.3);
            low.Tick(rng.Signed());
            crack.Tick(rng.Signed());
            const double roll = 0.75 + 0.25 * Sine(1.7 * t);
            out[i] = float(swell * (3.2 * low.low * roll + 0.25 * crack.band * std::exp(-t / 0.2)));
        }
        break;
    }
    }
    for (float& v : out)
        v *= velocity;
    FadeEnd(out);
}

// Adds to what is already there. A start beyond the loop's end is wrapped, and a sound longer than
// the loop overlaps itself. Both channels must hold Frames() samples.
void LoopMix::Add(const std::vector<float>& mono, size_t at, float gain, float pan)
{
    const size_t n = Frames();
    if (n == 0)
        return;
    // Constant-power panning: the pan becomes an angle from 0 to 90 degrees. The factor of root 2
    // makes the centre gain 1 on both sides, so a hard-panned sound gets about 1.41 on one side
    // and 0 on the other.
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * M_PI / 4.0;
    const float gl = float(gain * std::cos(angle) * M_SQRT2);
    const float gr = float(gain * std::sin(angle) * M_SQRT2);
    // In runs that do not cross the loop's end.
    size_t to = at % n;
    for (size_t from = 0; from < mono.size();) {
        // In a loop of 1000 frames, a sound of 250 starting at 900 goes in as a run of 100 and
        // then one of 150 from frame 0. The inner loop thus needs no wrap test.
        const size_t run = std::min(mono.size() - from, n - to);
        float* l = left.data() + to;
        float* r = right.data() + to;
        const float* m = mono.data() + from;
        for (size_t i = 0; i < run; ++i) {
            l[i] += m[i] * gl;
            r[i] += m[i] * gr;
        }
        from += run;
        to = 0;
    }
}

// The mono counterpart of the mix's Add, with the same wrapping but no pan, for signals on their
// way to an effect.
void LoopSend::Add(const std::vector<float>& mono, size_t at, float gain)
{
    const size_t n = Frames();
    if (n == 0)
        return;
    size_t to = at % n;
    for (size_t from = 0; from < mono.size();) {
        const size_t run = std::min(mono.size() - from, n - to);
        float* s = samples.data() + to;
        const float* m = mono.data() + from;
        for (size_t i = 0; i < run; ++i)
            s[i] += m[i] * gain;
        from += run;
        to = 0;
    }
}

namespace {

// A feedback delay whose echoes get duller each time round. The length must be at least 1, because
// Tick reads the buffer before anything else.
class Comb {
public:
    explicit Comb(size_t length) : buffer_(length, 0.0f) {}
    float Tick(float in, float feedback, float damp)
    {
        const float out = buffer_[at_];
        // A low-pass inside the feedback path: a damp of 0 repeats the sound unchanged, and values
        // nearer 1 lose treble faster. The old sample has to be read before its slot is
        // overwritten.
        store_ = out * (1.0f - damp) + store_ * damp;
        buffer_[at_] = in + store_ * feedback;
        if (++at_ == buffer_.size())
            at_ = 0;
        return out;
    }

private:
    std::vector<float> buffer_;
    size_t at_ = 0;
    float store_ = 0;
};

// Thickens the echoes: a single 1 comes out as -1 at once, then as 1, 0.5, 0.25 and so on, each
// `length` frames apart.
class AllPass {
public:
    explicit AllPass(size_t length) : buffer_(length, 0.0f) {}
    float Tick(float in)
    {
        const float held = buffer_[at_];
        buffer_[at_] = in + held * 0.5f;
        if (++at_ == buffer_.size())
            at_ = 0;
        return held - in;
    }

private:
    std::vector<float> buffer_;
    size_t at_ = 0;
};

// Runs `process(frame, warm)` over the loop's last `warm` frames and then over the whole
// loop, so that effects with memory start the loop in the state its end leaves them in.
template <typename F>
void AroundTheLoop(size_t frames, size_t warm, F process)
{
    // The warm-up is at most one pass of the loop, which also keeps the start index from going
    // below zero. Effects must skip their output while `warm` is true, or the loop's end would be
    // added twice.
    warm = std::min(warm, frames);
    for (size_t i = frames - warm; i < frames; ++i)
        process(i, true);
    for (size_t i = 0; i < frames; ++i)
        process(i, false);
}

}  // namespace

void ApplyRoom(const LoopSend& send, LoopMix& out, float size, float damping, float gain)
{
    // The room runs at half rate: its tail is soft and dark, and it costs half as much.
    static const size_t kCombs[] = {558, 594, 638, 678, 711, 745, 778, 808};
    static const size_t kAllPasses[] = {278, 220, 170, 112};
    constexpr size_t kSpread = 11;
    std::vector<Comb> combsL, combsR;
    std::vector<AllPass> passesL, passesR;
    for (size_t c : kCombs) {
        combsL.emplace_back(c);
        combsR.emplace_back(c + kSpread);
    }
    for (size_t a : kAllPasses) {
        passesL.emplace_back(a);
        passesR.emplace_back(a + kSpread);
    }
    const size_t frames = send.Frames();
    const size_t pairs = frames / 2;
    if (pairs == 0)
        return;
    // A size of 0 gives 0.28 and a size of 1 gives 0.98. The feedback has to stay below 1, or the
    // tail would grow instead of dying.
    const float feedback = 0.28f + 0.7f * size;
    const float input = 0.021f;
    std::vector<float> wetL(pairs), wetR(pairs);
    // Each step covers two frames, so this warm-up is four seconds of sound, or the whole loop if
    // that is shorter.
    AroundTheLoop(pairs, size_t(2.0 * kRate), [&](size_t k, bool warm) {
        // Averaging each pair is the step down to half rate, and it softens the treble that the
        // lower rate cannot carry.
        const float in = (send.samples[2 * k] + send.samples[2 * k + 1]) * 0.5f * input;
        float l = 0, r = 0;
        for (size_t c = 0; c < combsL.size(); ++c) {
            l += combsL[c].Tick(in, feedback, damping);
            r += combsR[c].Tick(in, feedback, damping);
        }
        for (size_t a = 0; a < passesL.size(); ++a) {
            l = passesL[a].Tick(l);
            r = passesR[a].Tick(r);
        }
        if (!warm) {
            wetL[k] = l * gain;
            wetR[k] = r * gain;
        }
    });
    // Back to full rate, each missing frame halfway between its neighbours (the last
    // pair's neighbour is the loop's first).
    for (size_t k = 0; k < pairs; ++k) {
        const size_t next = k + 1 < pairs ? k + 1 : 0;
        out.left[2 * k] += wetL[k];
        out.right[2 * k] += wetR[k];
        out.left[2 * k + 1] += 0.5f * (wetL[k] + wetL[next]);
        out.right[2 * k + 1] += 0.5f * (wetR[k] + wetR[next]);
    }
    // Pairs cover an even number of frames. In a loop of 7, the three pairs fill frames 0 to 5,
    // and frame 6 gets the midpoint between the last pair and the first.
    if (frames % 2) {
        out.left[frames - 1] += 0.5f * (wetL[pairs - 1] + wetL[0]);
        out.right[frames - 1] += 0.5f * (wetR[pairs - 1] + wetR[0]);
    }
}

void ApplyEcho(const LoopSend& send, LoopMix& out, double delaySeconds, float feedback, float gain)
{
    const size_t delay = std::max<size_t>(1, size_t(delaySeconds * kRate));
    // The right line is a third longer, so the echoes fall unevenly. With a delay of 0.3 s they
    // come left at 0.3, right at 0.7 and left again at 1.0.
    const size_t offset = delay / 3;
    std::vector<float> lineL(delay, 0.0f), lineR(delay + offset, 0.0f);
    size_t atL = 0, atR = 0;
    // The number of repeats needed to fall to 0.0001, plus one more delay. A feedback of 0.5 gives
    // 14 + 1 delays. The floor of 0.01 avoids the logarithm of zero, and the feedback must be
    // below 1 for the count to make sense.
    const size_t warm = delay * size_t(std::ceil(std::log(1e-4) / std::log(std::max(feedback, 0.01f)))) + delay;
    AroundTheLoop(send.Frames(), warm, [&](size_t i, bool warmOnly) {
        // Both lines are read before either is written, since each one feeds the other. The send
        // enters on the left only, and the right side hears it first as an echo of the left.
        const float l = lineL[atL], r = lineR[atR];
        lineL[atL] = send.samples[i] + r * feedback;  // the echoes cross from side to side
        lineR[atR] = l * feedback;
        if (++atL == lineL.size())
            atL = 0;
        if (++atR == lineR.size())
            atR = 0;
        if (!warmOnly) {
            out.left[i] += l * gain;
            out.right[i] += r * gain;
        }
    });
}

}  // namespace Builder::Music
