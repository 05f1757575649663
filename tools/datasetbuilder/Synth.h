#pragma once
// A small synthesis palette for the sound effects: additive and FM tones with glides,
// filtered noise, plucked strings, crackle, and the finishing every effect goes
// through (fades, loudness, a peak limiter, 16-bit WAV). Signals are mono doubles at
// 44.1 kHz, full scale 1.0; every voice adds itself into a buffer that grows as needed.
#include <cstdint>
#include <vector>

namespace Builder::Synth {

constexpr int kRate = 44100;
using Buffer = std::vector<double>;

// A fixed-seed generator (xorshift32): the same sounds on every run.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next();
    double Unit();    // [0, 1)
    double Signed();  // [-1, 1)

private:
    uint32_t state_;
};

double Hz(double midiNote);
int Samples(double seconds);

// Linear attack, a hold at full level, then an exponential decay with this time constant.
struct Envelope {
    double attack = 0.003;
    double hold = 0;
    double decay = 0.1;
    double Level(double t) const;
};

// One partial of a tone: frequency ratio, level, and a factor on the decay time.
struct Partial {
    double ratio = 1;
    double amp = 1;
    double decay = 1;
};

struct Tone {
    double start = 0;
    double length = 0.2;
    double freq = 440;
    double freqEnd = 0;  // an exponential glide towards it when not 0
    double glide = 0;    // glide time in seconds; 0 glides over the whole length
    double amp = 0.5;
    Envelope env;
    std::vector<Partial> partials{{1, 1, 1}};
    double fmRatio = 0;  // a sine modulator at freq x ratio when not 0
    double fmIndex = 0;
    double fmIndexEnd = -1;  // the index moves linearly to it over the length; -1 keeps it
    double vibratoRate = 0;
    double vibratoDepth = 0;  // semitones
    double tremoloRate = 0;
    double tremoloDepth = 0;  // 0..1
};
void Add(Buffer& out, const Tone& tone);

enum class Filter { LowPass, HighPass, BandPass };

struct Noise {
    double start = 0;
    double length = 0.2;
    double amp = 0.5;
    Envelope env;
    Filter filter = Filter::LowPass;
    double cutoff = 2000;
    double cutoffEnd = 0;  // an exponential sweep towards it when not 0
    double q = 0.7;
    double tremoloRate = 0;
    double tremoloDepth = 0;
    uint32_t seed = 1;
};
void Add(Buffer& out, const Noise& noise);

// A plucked string (Karplus-Strong): a noise burst in a delay line that averages
// itself away. `brightness` 0..1 colours the burst and the loop.
struct Pluck {
    double start = 0;
    double length = 0.3;
    double freq = 440;
    double amp = 0.5;
    double brightness = 0.5;
    double sustain = 0.996;
    uint32_t seed = 1;
};
void Add(Buffer& out, const Pluck& pluck);

// Sparse clicks through a band-pass: fuses, sparks, fireworks.
struct Crackle {
    double start = 0;
    double length = 0.3;
    double amp = 0.5;
    double rate = 200;  // clicks per second on average
    double cutoff = 3000;
    Envelope env;
    uint32_t seed = 1;
};
void Add(Buffer& out, const Crackle& crackle);

void Reverse(Buffer& signal);
// A feedback delay mixed in: a little room behind chimes and jingles.
void Echo(Buffer& signal, double delay, double feedback, double mix);
// Scales the signal by a level.
void Scale(Buffer& signal, double gain);
// Mixes `other` in at `start` seconds.
void Mix(Buffer& out, const Buffer& other, double start, double gain = 1.0);

// Makes a seamless loop of the signal: its last `crossfade` seconds are wrapped into
// its head, and the result starts at a rising zero crossing in a quiet spot.
Buffer MakeLoop(const Buffer& signal, double crossfade);

// The largest RMS over 50 ms windows, in dB of full scale: the loudness that is
// matched within a category.
double LoudnessDb(const Buffer& signal);

struct Mastering {
    double loudnessDb = -16;
    double peakDb = -3;
    bool looped = false;  // no fades or trimming, the seam is kept
    double longest = 0;   // seconds the sound may last (0: as long as it rings)
};
// DC removed, the silent tail trimmed, fades in (3 ms) and out (15 ms), brought to
// the loudness and limited below the peak; 16-bit samples.
std::vector<int16_t> Master(Buffer signal, const Mastering& how);
// A PCM WAV file: mono, 16 bits, 44.1 kHz.
std::vector<uint8_t> WavFile(const std::vector<int16_t>& samples);

}  // namespace Builder::Synth
