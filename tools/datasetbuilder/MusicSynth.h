#pragma once
// The instruments the songs are played on: tones and drums rendered one note at a time
// into mono sample runs, a loop-shaped stereo mix that wraps whatever runs past its end
// back onto its start, and the room (a small reverb) that is run on the loop as if it
// had been playing for ever. Everything is plain loops on floats at 44.1 kHz.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Builder::Music {

inline constexpr int kRate = 44100;

// A small fixed-seed generator (xorshift64*), so the songs come out the same every run.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    uint32_t Next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return uint32_t((state_ * 0x2545F4914F6CDD1Dull) >> 32);
    }
    double Unit() { return Next() / 4294967296.0; }  // [0, 1)
    double Signed() { return Unit() * 2.0 - 1.0; }   // [-1, 1)
    int Below(int n) { return n <= 0 ? 0 : int(Next() % uint32_t(n)); }

private:
    uint64_t state_;
};

// Melodic instruments. The gate is how long the key is held; each voice adds its own
// ring or release after it.
enum class Voice {
    Pluck,       // plucked string (ukulele, harp)
    Mallet,      // marimba
    Steel,       // steel pan
    Bell,        // glassy FM bell
    EPiano,      // electric piano
    Pad,         // soft detuned saw pad
    Strings,     // string section
    Flute,       // breathy flute
    SquareLead,  // soft square lead
    SawLead,     // filtered saw lead
    SynthBass,   // filtered saw bass with a sub
    RoundBass,   // warm round bass with a thump
    Organ,       // drawbar organ
    Kalimba,     // thumb piano
};

enum class Drum {
    Kick,
    Snare,
    Clap,
    HatClosed,
    HatOpen,
    Shaker,
    CongaHigh,
    CongaLow,
    Bongo,
    Rim,
    Woodblock,
    Tom,
    Triangle,
    Thunder
};

// Appends nothing: `out` is replaced by the note's samples (peak about `velocity`).
void RenderTone(Voice voice, double hz, double gateSeconds, float velocity, Rng& rng, std::vector<float>& out);
void RenderDrum(Drum drum, float velocity, Rng& rng, std::vector<float>& out);

// A stereo loop of a fixed number of frames; writes past the end wrap to the start, so
// what rings over the loop's end is heard at its beginning, as it is when it repeats.
class LoopMix {
public:
    explicit LoopMix(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t Frames() const { return left.size(); }
    // Adds `mono` from frame `at` with a pan from -1 (left) to 1 (right).
    void Add(const std::vector<float>& mono, size_t at, float gain, float pan);

    std::vector<float> left, right;
};

// A mono loop of the same kind, for what is sent to the room and the echo.
class LoopSend {
public:
    explicit LoopSend(size_t frames) : samples(frames, 0.0f) {}
    size_t Frames() const { return samples.size(); }
    void Add(const std::vector<float>& mono, size_t at, float gain);

    std::vector<float> samples;
};

// A small room (parallel combs and series all-passes per side), run over the loop's end
// first so that its tail is already ringing when the loop's start is processed.
void ApplyRoom(const LoopSend& send, LoopMix& out, float size, float damping, float gain);
// Echoes at `delaySeconds`, each `feedback` times the last, bouncing from left to right.
void ApplyEcho(const LoopSend& send, LoopMix& out, double delaySeconds, float feedback, float gain);

}  // namespace Builder::Music
