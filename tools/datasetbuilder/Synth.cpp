/*
 * Mixes synthesised tones, noise, plucked strings and crackles into a buffer of doubles, then
 * turns the finished mix into 16-bit samples and the bytes of a mono WAV file. Each Add overload
 * calls Reach to lengthen the buffer and adds its samples onto what is there, so voices can
 * overlap and come in any order. Echo, Mix, Scale, Reverse and MakeLoop then work on whole
 * buffers, and a loop has to be cut by MakeLoop before it goes to Master. Master sets loudness and
 * peak and rounds to integers, and WavFile puts the header in front. Random voices start from
 * their own seed, so the same settings give the same sound.
 */
#include "tools/datasetbuilder/Synth.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace Builder::Synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Partials above this are left out: they would only sizzle.
constexpr double kHighest = 16000;

// Only ever lengthens the buffer. The new part is zero, so that voices can be added onto it with
// +=.
void Reach(Buffer& out, double start, double length)
{
    const size_t end = static_cast<size_t>(std::max(0, Samples(start + length)));
    if (out.size() < end)
        out.resize(end, 0.0);
}

// A short fade at a voice's own end, so that voices cut off mid-decay never click.
double EndFade(double t, double length)
{
    // Linear over the last 5 ms: 2 ms before the end the gain is 0.4, and past the end it stays at
    // 0.
    const double left = length - t;
    return left >= 0.005 ? 1.0 : std::max(0.0, left / 0.005);
}

// A state-variable filter (trapezoidal), retuned every sample.
class Svf {
public:
    double Run(double x, double cutoff, double q, Filter kind)
    {
        // The tangent below grows without bound towards half the sample rate; stopping at 0.45 of
        // the rate keeps g under about 6.4.
        const double fc = std::clamp(cutoff, 10.0, kRate * 0.45);
        const double g = std::tan(kPi * fc / kRate);
        // Damping is the inverse of q, at most 10. The band-pass output has a gain of q at the
        // cutoff, so a narrower band is also a louder one there.
        const double k = 1.0 / std::max(0.1, q);
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        // Solves both integrators at once from the input and the two stored states: v1 is the
        // band-pass output, v2 the low-pass.
        const double v3 = x - ic2_;
        const double v1 = a1 * ic1_ + a2 * v3;
        const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
        // The states move on only after v1 and v2 are both known, because both formulas need the
        // old values.
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        switch (kind) {
        case Filter::LowPass: return v2;
        case Filter::BandPass: return v1;
        case Filter::HighPass: return x - k * v1 - v2;
        }
        return v2;
    }

private:
    // The filter's memory from one sample to the next. Each voice needs its own Svf, run over its
    // samples in order.
    double ic1_ = 0, ic2_ = 0;
};

double Sweep(double from, double to, double t, double length)
{
    // An end value of zero or less means no sweep, so the start value holds throughout.
    if (to <= 0 || length <= 0)
        return from;
    // Equal times give equal ratios: from 200 to 800 over one second passes 400 at the half, not
    // 500. After the length the end value holds.
    return from * std::pow(to / from, std::clamp(t / length, 0.0, 1.0));
}

}  // namespace

// A 32-bit xorshift generator. A state of zero would stay zero for good, so it must start from
// something else.
uint32_t Random::Next()
{
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// The top 24 bits over 2^24: from 0 up to, but never reaching, 1.
double Random::Unit() { return (Next() >> 8) / 16777216.0; }

double Random::Signed() { return Unit() * 2.0 - 1.0; }

// Note 69 is 440 Hz and each 12 notes double it, so 81 gives 880. Fractions of a note work too.
double Hz(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

double Envelope::Level(double t) const
{
    if (t < 0)
        return 0;
    // With an attack of zero this branch is never taken, so the division is never by zero.
    if (t < attack)
        return 0.5 - 0.5 * std::cos(kPi * t / attack);
    if (t < attack + hold)
        return 1;
    // Decay is a time constant: one decay after the hold the level is about 0.37. It never quite
    // reaches zero, which is why the voices also need EndFade.
    return std::exp(-(t - attack - hold) / std::max(1e-4, decay));
}

void Add(Buffer& out, const Tone& tone)
{
    Reach(out, tone.start, tone.length);
    const int first = Samples(tone.start);
    const int count = Samples(tone.length);
    const double glide = tone.glide > 0 ? tone.glide : tone.length;
    // The phase is summed step by step instead of computed as frequency times time, so sweeps and
    // vibrato bend the pitch without jumps in the wave.
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double f = tone.freqEnd > 0 ? Sweep(tone.freq, tone.freqEnd, t, glide) : tone.freq;
        // Depth is in semitones: a depth of 1 swings the frequency between about 0.944 and 1.059
        // times its value.
        if (tone.vibratoRate > 0)
            f *= std::pow(2.0, tone.vibratoDepth / 12.0 * std::sin(2 * kPi * tone.vibratoRate * t));
        phase += 2 * kPi * f / kRate;
        double fm = 0;
        if (tone.fmRatio > 0) {
            // A negative end index keeps the modulation constant; otherwise it moves in a straight
            // line over the tone's length.
            const double index =
                tone.fmIndexEnd < 0 ? tone.fmIndex
                                    : tone.fmIndex + (tone.fmIndexEnd - tone.fmIndex) * t / std::max(1e-4, tone.length);
            fm = index * std::sin(phase * tone.fmRatio);
        }
        double sum = 0;
        for (const Partial& p : tone.partials) {
            // Checked for each sample, so a rising sweep can lose partials on its way. At 5000 Hz
            // a ratio of 3 still sounds (15000) and a ratio of 4 is skipped (20000).
            if (f * p.ratio > kHighest)
                continue;
            // Works on a copy, since each partial scales the decay for itself: a factor of 0.5
            // makes it die away twice as fast.
            Envelope e = tone.env;
            e.decay *= p.decay;
            sum += p.amp * e.Level(t) * std::sin(phase * p.ratio + fm);
        }
        double level = tone.amp * EndFade(t, tone.length);
        // Tremolo only lowers the level: a depth of 0.4 moves it between 0.6 and 1, starting from
        // 0.8.
        if (tone.tremoloRate > 0)
            level *= 1.0 - tone.tremoloDepth * (0.5 + 0.5 * std::sin(2 * kPi * tone.tremoloRate * t));
        out[static_cast<size_t>(first + i)] += level * sum;
    }
}

void Add(Buffer& out, const Noise& noise)
{
    Reach(out, noise.start, noise.length);
    Random random(noise.seed);
    Svf filter;
    const int first = Samples(noise.start);
    const int count = Samples(noise.length);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double cutoff = Sweep(noise.cutoff, noise.cutoffEnd, t, noise.length);
        double y = filter.Run(random.Signed(), cutoff, noise.q, noise.filter);
        double level = noise.amp * noise.env.Level(t) * EndFade(t, noise.length);
        if (noise.tremoloRate > 0)
            level *= 1.0 - noise.tremoloDepth * (0.5 + 0.5 * std::sin(2 * kPi * noise.tremoloRate * t));
        out[static_cast<size_t>(first + i)] += level * y;
    }
}

void Add(Buffer& out, const Pluck& pluck)
{
    Reach(out, pluck.start, pluck.length);
    Random random(pluck.seed);
    // The string is a delay line one period long that feeds back into itself. Its length is a
    // whole number of samples, so the pitch is approximate: a period of 100.4 becomes 100.
    const int period = std::max(2, static_cast<int>(std::lround(kRate / pluck.freq)));
    std::vector<double> line(static_cast<size_t>(period));
    // A burst darkened by the brightness: a one-pole low-pass over white noise.
    double smooth = 0;
    // Brightness 1 keeps nothing of the previous value and leaves the noise white; lower values
    // smooth it more.
    const double keep = 1.0 - std::clamp(pluck.brightness, 0.05, 1.0);
    for (double& v : line) {
        smooth = smooth * keep + random.Signed() * (1 - keep);
        v = smooth;
    }
    // The averaging in the loop below can't wear down a constant offset, so it is taken out before
    // the string starts.
    double mean = 0;
    for (double v : line)
        mean += v;
    mean /= period;
    // Starts just above zero to avoid dividing by zero. Dividing by the peak later makes the
    // loudness independent of the brightness.
    double peak = 1e-9;
    for (double& v : line) {
        v -= mean;
        peak = std::max(peak, std::abs(v));
    }
    // From 0.5 for a dull string to 0.2 for a bright one. The closer to an even average, the
    // faster the high partials die.
    const double blend = 0.5 - 0.3 * std::clamp(pluck.brightness, 0.0, 1.0);
    const int first = Samples(pluck.start);
    const int count = Samples(pluck.length);
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const size_t next = (at + 1) % line.size();
        const double y = line[at];
        // Each pass round the line averages neighbours and scales by sustain, which must stay
        // below 1 for the note to die away. The old value was read into y first, as that is what
        // sounds.
        line[at] = pluck.sustain * ((1 - blend) * line[at] + blend * line[next]);
        at = next;
        const double attack = std::min(1.0, t / 0.0015);
        out[static_cast<size_t>(first + i)] += pluck.amp * attack * EndFade(t, pluck.length) * y / peak;
    }
}

void Add(Buffer& out, const Crackle& crackle)
{
    Reach(out, crackle.start, crackle.length);
    Random random(crackle.seed);
    Svf filter;
    const int first = Samples(crackle.start);
    const int count = Samples(crackle.length);
    // The chance of a click at each sample, so that rate is the average number of clicks a second.
    const double chance = crackle.rate / kRate;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double x = 0;
        if (random.Unit() < chance)
            x = random.Signed() * 8.0;
        // The filter runs on the zeros between clicks too, which lets each click ring on.
        const double y = filter.Run(x, crackle.cutoff, 1.2, Filter::BandPass);
        out[static_cast<size_t>(first + i)] += crackle.amp * crackle.env.Level(t) * EndFade(t, crackle.length) * y;
    }
}

void Reverse(Buffer& signal) { std::reverse(signal.begin(), signal.end()); }

void Echo(Buffer& signal, double delay, double feedback, double mix)
{
    // At least one sample, or wet[i] below would read itself.
    const size_t d = static_cast<size_t>(std::max(1, Samples(delay)));
    // Room for the echoes to die away.
    const size_t tail = static_cast<size_t>(d * std::ceil(std::log(0.001) / std::log(std::max(0.05, feedback))));
    signal.resize(signal.size() + tail, 0.0);
    std::vector<double> wet(signal.size(), 0.0);
    // The first echo comes at feedback, the second at its square: 0.5, then 0.25, and so on. With
    // 0.5 the tail is ten delays long, where the echoes are below a thousandth. Feedback must be
    // below 1.
    for (size_t i = d; i < signal.size(); ++i)
        wet[i] = (signal[i - d] + wet[i - d]) * feedback;
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] += mix * wet[i];
}

void Scale(Buffer& signal, double gain)
{
    for (double& v : signal)
        v *= gain;
}

void Mix(Buffer& out, const Buffer& other, double start, double gain)
{
    const size_t first = static_cast<size_t>(std::max(0, Samples(start)));
    if (out.size() < first + other.size())
        out.resize(first + other.size(), 0.0);
    for (size_t i = 0; i < other.size(); ++i)
        out[first + i] += gain * other[i];
}

Buffer MakeLoop(const Buffer& signal, double crossfade)
{
    const size_t fade = static_cast<size_t>(Samples(crossfade));
    // The loop is shorter than the signal by the crossfade, which must be the shorter of the two.
    // With 1000 samples and a fade of 100 the loop has 900: it ends on signal[899] and begins
    // close to signal[900], so it runs on smoothly.
    const size_t length = signal.size() - fade;
    Buffer loop(signal.begin(), signal.begin() + static_cast<std::ptrdiff_t>(length));
    for (size_t i = 0; i < fade; ++i) {
        // The squares of the two weights add up to 1, which holds the power level when the two
        // ends are unrelated, as in noise.
        const double w = (static_cast<double>(i) + 0.5) / static_cast<double>(fade) * kPi / 2;
        loop[i] = signal[i] * std::sin(w) + signal[length + i] * std::cos(w);
    }
    // Start where the loop rises through zero with the smallest step: the seam then
    // joins two samples either side of zero.
    size_t best = 0;
    double bestStep = 1e9;
    for (size_t i = 0; i < length; ++i) {
        // For the first sample the one before is the loop's last. If no rising crossing is found,
        // best stays 0 and the rotation changes nothing.
        const double before = loop[(i + length - 1) % length];
        const double here = loop[i];
        if (before < 0 && here >= 0 && here - before < bestStep) {
            bestStep = here - before;
            best = i;
        }
    }
    std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(best), loop.end());
    return loop;
}

double LoudnessDb(const Buffer& signal)
{
    const size_t window = static_cast<size_t>(Samples(0.05));
    const size_t hop = static_cast<size_t>(Samples(0.01));
    // The floor makes silence read -120 dB instead of taking the logarithm of zero.
    double best = 1e-12;
    for (size_t start = 0; start == 0 || start + window <= signal.size(); start += hop) {
        double sum = 0;
        const size_t end = std::min(signal.size(), start + window);
        for (size_t i = start; i < end; ++i)
            sum += signal[i] * signal[i];
        // Divides by the full window even when the signal is shorter, so brief sounds read
        // quieter: 10 ms at a steady level counts 7 dB below the same level held for 50 ms.
        best = std::max(best, sum / static_cast<double>(window));
        if (end == signal.size())
            break;
    }
    return 10.0 * std::log10(best);
}

namespace {

// The limiter: the gain each sample needs, its minimum over 2 ms either side, a 50 ms
// release forward and a 1 ms attack backward, never above what is needed. False when
// nothing needed limiting.
bool Limit(Buffer& signal, double ceiling)
{
    const size_t n = signal.size();
    std::vector<double> need(n);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        // 1 for samples within the ceiling, 0.5 for one at twice the ceiling.
        need[i] = std::min(1.0, ceiling / std::max(1e-12, std::abs(signal[i])));
        any = any || need[i] < 1.0;
    }
    if (!any)
        return false;
    // The sliding minimum, kept in a queue of rising values.
    const size_t reach = static_cast<size_t>(Samples(0.002));
    std::vector<double> gain(n);
    std::deque<size_t> window;
    size_t added = 0;
    for (size_t i = 0; i < n; ++i) {
        for (; added < n && added <= i + reach; ++added) {
            // An earlier entry that is no smaller than the new one leaves the window sooner and
            // can't be the minimum again. The front is therefore always the smallest.
            while (!window.empty() && need[window.back()] >= need[added])
                window.pop_back();
            window.push_back(added);
        }
        while (window.front() + reach < i)
            window.pop_front();
        gain[i] = need[window.front()];
    }
    const double release = 1.0 - std::exp(-1.0 / (0.05 * kRate));
    const double attack = 1.0 - std::exp(-1.0 / (0.001 * kRate));
    // Both passes only ever lower the gain, so the ceiling found above still holds. This one slows
    // the recovery after a peak; the backward one eases the gain down before it.
    for (size_t i = 1; i < n; ++i)
        gain[i] = std::min(gain[i], gain[i - 1] + (1.0 - gain[i - 1]) * release);
    for (size_t i = n - 1; i-- > 0;)
        gain[i] = std::min(gain[i], gain[i + 1] + (1.0 - gain[i + 1]) * attack);
    for (size_t i = 0; i < n; ++i)
        signal[i] *= gain[i];
    return true;
}

}  // namespace

std::vector<int16_t> Master(Buffer signal, const Mastering& how)
{
    // A loop keeps its length and its ends: trimming or fading would break the seam made by
    // MakeLoop.
    if (!how.looped) {
        // DC away (a gentle high-pass at 20 Hz).
        const double r = 1.0 - 2 * kPi * 20.0 / kRate;
        double px = 0, py = 0;
        for (double& v : signal) {
            const double y = v - px + r * py;
            px = v;
            py = y;
            v = y;
        }
        // The silent tail trimmed: 10 ms after the last sample above -54 dB of the peak.
        double peak = 0;
        for (double v : signal)
            peak = std::max(peak, std::abs(v));
        // In a signal of pure zeros nothing passes the test, so last stays 0 and at most 10 ms
        // remain.
        size_t last = 0;
        for (size_t i = 0; i < signal.size(); ++i)
            if (std::abs(signal[i]) > peak * 0.002)
                last = i;
        signal.resize(std::min(signal.size(), last + static_cast<size_t>(Samples(0.01))));
        // Raised-cosine fades: 3 ms in, 15 ms out; a sound cut to its longest fades
        // over its last quarter (at most 150 ms). The ends are exactly silent.
        size_t out = static_cast<size_t>(Samples(0.015));
        if (how.longest > 0 && signal.size() > static_cast<size_t>(Samples(how.longest))) {
            signal.resize(static_cast<size_t>(Samples(how.longest)));
            // A longest of 0.2 s fades over 50 ms; one of 1 s would give 250 ms and is held to
            // 150.
            out = static_cast<size_t>(Samples(std::clamp(how.longest * 0.25, 0.015, 0.15)));
        }
        const size_t in = static_cast<size_t>(Samples(0.003));
        for (size_t i = 0; i < in && i < signal.size(); ++i)
            signal[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(in));
        for (size_t i = 0; i < out && i < signal.size(); ++i)
            signal[signal.size() - 1 - i] *=
                0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(out));
    }
    const double ceiling = std::pow(10.0, how.peakDb / 20.0) * 0.98;
    // Loudness and limiting take turns: what the limiter takes off a loud transient
    // is made up again until the loudness holds.
    for (int round = 0; round < 8; ++round) {
        Scale(signal, std::pow(10.0, (how.loudnessDb - LoudnessDb(signal)) / 20.0));
        // A loop gets one gain for all its samples, since a limiter's changing gain could differ
        // on the two sides of the seam.
        if (how.looped)
            break;
        // Nothing was over the ceiling, so the loudness just set stands.
        if (!Limit(signal, ceiling))
            break;
    }
    double peak = 0;
    for (double v : signal)
        peak = std::max(peak, std::abs(v));
    // The peak wins over the loudness. This matters above all for loops, which skipped the
    // limiter.
    if (peak > ceiling)
        Scale(signal, ceiling / peak);

    std::vector<int16_t> samples(signal.size());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(std::clamp(std::lround(signal[i] * 32767.0), -32767L, 32767L));
    return samples;
}

std::vector<uint8_t> WavFile(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    // Writes the low byte first, as WAV requires, whatever the byte order of the machine.
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36. For 1000 samples it is 2036, in a file of 2044 bytes.
    u32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    // Bytes per second, then bytes per sample frame and bits per sample; all three must change
    // together with the sample format.
    u32(kRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataSize);
    for (int16_t s : samples)
        u16(static_cast<uint16_t>(s));
    return out;
}

}  // namespace Builder::Synth
