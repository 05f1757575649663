/*
 * Turns a score into the bytes of a tracker module, one sixteenth-note slot to a row.
 * WriteTrackerModule places the events in a grid of rows by eight channels, in three passes that
 * depend on their order: first the single lines and drums, then a melody echo that uses only what
 * the first pass left free, then the chords. The finished grid is cut into packed patterns, and
 * equal ones are stored once. Header, patterns and instruments are then appended in that order to
 * one byte vector through the Put functions, low byte first. The instruments are synthesised here
 * at the moment they are written.
 */
#include "tools/datasetbuilder/MusicTracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "tools/datasetbuilder/DataSet.h"

namespace Builder::Music {

namespace {

constexpr int kChannels = 8;
constexpr int kRowsPerPattern = 64;
constexpr int kSpeed = 6;    // ticks a row: a row is a sixteenth note at the header's tempo
constexpr int kCycle = 128;  // frames of one cycle of the looped waveforms
// One above 96, the highest note NoteOf returns, so a clamped pitch can't turn into a key-off.
constexpr uint8_t kKeyOff = 97;

// Channels and instruments (instrument numbers start at 1).
enum Channel {
    // The values are column numbers in the grid and must stay below kChannels.
    kLeadChannel,
    kHarmonyChannel,
    kChordChannel,
    kBassChannel,
    kKickChannel,
    kSnareChannel,
    kHatChannel,
    kSparkleChannel
};
// Numbering starts at 1 because 0 in a cell means that no instrument is given. The order must
// match the list Instruments() returns, as cells refer to the instruments by position.
enum Instrument { kLead = 1, kSoftLead, kChip, kChipBass, kKick, kSnare, kHat, kSparkle, kInstrumentCount = kSparkle };

// A zero field counts as absent and PackCell leaves it out, so values that must be stored may not
// be zero.
struct Cell {
    uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
    bool Empty() const { return note == 0 && instrument == 0 && volume == 0 && effect == 0 && param == 0; }
};

void Put8(std::vector<uint8_t>& out, unsigned v) { out.push_back(uint8_t(v)); }
void Put16(std::vector<uint8_t>& out, unsigned v)
{
    Put8(out, v & 0xFF);
    Put8(out, (v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Fills a field of exactly `size` bytes: longer text is cut and shorter text padded with zeros, so
// "Bonus Bay" in 20 bytes gets 11 of them.
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        Put8(out, i < text.size() ? uint8_t(text[i]) : 0);
}

struct EnvelopePoint {
    int tick, level;
};

struct SampledInstrument {
    const char* name;
    std::vector<float> frames;  // the sample, full scale 1.0
    bool looped;
    double pitch;                         // the MIDI pitch the frames sound at when played at 44.1 kHz
    int volume;                           // default volume 0-64
    int panning;                          // 0-255
    std::vector<EnvelopePoint> envelope;  // empty: no volume envelope
    int sustain;                          // sustain point, -1 none
    int fadeout;
    int vibratoDepth;
};

// One cycle from harmonic amplitudes (sine phase), normalised to full scale.
std::vector<float> Cycle(const std::vector<double>& harmonics)
{
    // Each harmonic makes a whole number of turns in the 128 frames, so the cycle's end runs into
    // its start without a click when looped.
    std::vector<float> cycle(kCycle, 0.0f);
    for (size_t h = 0; h < harmonics.size(); ++h)
        for (int i = 0; i < kCycle; ++i)
            cycle[size_t(i)] += float(harmonics[h] * std::sin(2.0 * M_PI * double(h + 1) * i / kCycle));
    // Starts just above zero so that a silent cycle isn't divided by zero.
    float peak = 1e-9f;
    for (float v : cycle)
        peak = std::max(peak, std::fabs(v));
    for (float& v : cycle)
        v /= peak;
    return cycle;
}

// Harmonic amplitudes of a pulse wave that is high for `duty` of its cycle, with the upper ones
// eased off by 3 % a step. At a duty of 0.25 every fourth harmonic comes out as good as zero.
std::vector<double> Pulse(double duty, int count)
{
    std::vector<double> h;
    for (int k = 1; k <= count; ++k)
        h.push_back(2.0 / (k * M_PI) * std::sin(k * M_PI * duty) * std::pow(0.97, k));
    return h;
}

std::vector<SampledInstrument> Instruments()
{
    // The pitch of a looped cycle played at 44.1 kHz.
    const double cyclePitch = 69.0 + 12.0 * std::log2(double(kRate) / kCycle / 440.0);
    std::vector<double> triangle, square, saw;
    // Entry k - 1 holds harmonic k. The triangle has odd harmonics only, with alternating signs:
    // 1, -1/9, 1/25 and so on.
    for (int k = 1; k <= 15; ++k) {
        triangle.push_back(k % 2 ? (((k / 2) % 2) ? -1.0 : 1.0) / (k * k) : 0.0);
        square.push_back(k % 2 ? 1.0 / k : 0.0);
        saw.push_back((k == 1 ? 1.6 : 1.0) / k);
    }
    triangle[1] = 0.15;  // a touch of octave makes it sing
    // One generator with a fixed seed goes through all the renders, so whatever one of them draws
    // shifts the next; reordering the calls can change the samples.
    Rng rng(9001);
    std::vector<float> kick, snare, clap, hat, bell;
    RenderDrum(Drum::Kick, 0.95f, rng, kick);
    RenderDrum(Drum::Snare, 0.8f, rng, snare);
    RenderDrum(Drum::Clap, 0.6f, rng, clap);
    RenderDrum(Drum::HatClosed, 0.9f, rng, hat);
    RenderTone(Voice::Bell, 523.25, 0.3, 0.95f, rng, bell);
    // The bell rings on for seconds; its first part is all a sparkle needs.
    bell.resize(std::min(bell.size(), size_t(kRate * 7 / 10)));
    // Scales the last 4410 frames down to exactly zero at the final one, so the cut is not heard.
    // The bell must be at least that long for the index to stay in range.
    for (size_t i = 0, fade = kRate / 10; i < fade; ++i)
        bell[bell.size() - 1 - i] *= float(i) / float(fade);
    // Lengthened to the clap if need be, so that adding the clap stays within the buffer. A sum
    // above full scale is clamped when the sample is written.
    snare.resize(std::max(snare.size(), clap.size()), 0.0f);
    for (size_t i = 0; i < clap.size(); ++i)
        snare[i] += clap[i];
    // Envelope ticks run at kSpeed to a row: the chip chords reach silence at tick 60, ten rows
    // after they are struck, and so need no key-off. The sustain values are indices into the
    // envelope's points.
    return {
        {"lead",
         Cycle(Pulse(0.25, 20)),
         true,
         cyclePitch,
         48,
         112,
         {{0, 64}, {4, 56}, {16, 46}, {40, 40}},
         3,
         0x0C00,
         3},
        {"soft lead", Cycle(triangle), true, cyclePitch, 44, 150, {{0, 56}, {8, 46}, {30, 40}}, 2, 0x0A00, 2},
        {"chip chords",
         Cycle(square),
         true,
         cyclePitch,
         30,
         92,
         {{0, 60}, {3, 44}, {10, 28}, {24, 16}, {60, 0}},
         -1,
         0x0800,
         0},
        {"chip bass", Cycle(saw), true, cyclePitch, 50, 128, {{0, 64}, {6, 52}, {30, 44}}, 2, 0x1000, 0},
        {"kick", kick, false, 60.0, 56, 128, {}, -1, 0, 0},
        {"snare", snare, false, 60.0, 40, 136, {}, -1, 0, 0},
        {"hat", hat, false, 60.0, 28, 176, {}, -1, 0, 0},
        {"sparkle", bell, false, 72.0, 30, 84, {}, -1, 0, 0},
    };
}

void WriteInstrument(std::vector<uint8_t>& out, const SampledInstrument& sample)
{
    // The size of the instrument header, counted from this field to the end of the 22 zero bytes
    // after the fadeout. It has to change with any field added or removed there.
    Put32(out, 263);
    PutText(out, sample.name, 22);
    Put8(out, 0);
    Put16(out, 1);
    // The size of the sample header, from the data length to the end of the second name.
    Put32(out, 40);
    // One sample number for each of the 96 notes; all are zero, as the instrument has a single
    // sample.
    for (int i = 0; i < 96; ++i)
        Put8(out, 0);
    // The volume envelope has room for twelve points and unused ones are zero. A longer envelope
    // would lose its tail here while its full count is still written below.
    for (int i = 0; i < 12; ++i) {
        const bool used = size_t(i) < sample.envelope.size();
        Put16(out, used ? unsigned(sample.envelope[size_t(i)].tick) : 0);
        Put16(out, used ? unsigned(sample.envelope[size_t(i)].level) : 0);
    }
    // The panning envelope's twelve points, left empty; its type byte below is zero as well.
    for (int i = 0; i < 24; ++i)
        Put16(out, 0);
    Put8(out, unsigned(sample.envelope.size()));
    Put8(out, 0);
    Put8(out, unsigned(std::max(sample.sustain, 0)));
    Put8(out, 0);
    Put8(out, 0);
    Put8(out, 0);
    Put8(out, 0);
    Put8(out, 0);
    // Bit 0 turns the envelope on and bit 1 its sustain point. A sustain of -1 was stored above as
    // point 0, so only the missing bit keeps it from being used.
    Put8(out, sample.envelope.empty() ? 0 : (1u | (sample.sustain >= 0 ? 2u : 0u)));
    Put8(out, 0);
    Put8(out, 0);                              // vibrato: sine
    Put8(out, sample.vibratoDepth ? 48 : 0);   // sweep
    Put8(out, unsigned(sample.vibratoDepth));  // depth
    Put8(out, sample.vibratoDepth ? 20 : 0);   // rate
    Put16(out, unsigned(sample.fadeout));
    for (int i = 0; i < 22; ++i)
        Put8(out, 0);

    // The sample's rate as a note offset: the instrument sounds at the played note.
    const double offset = 12.0 * std::log2(double(kRate) / 8363.0) + 60.0 - sample.pitch;
    // The offset is split into whole semitones and 128ths of one. A looped cycle sounds at about
    // MIDI 64.77, which gives 24.02: relative note 24, finetune 2. A drum at pitch 60 gives 28.78:
    // relative note 29, finetune -28.
    const int relative = int(std::lround(offset));
    const int finetune = std::clamp(int(std::lround((offset - relative) * 128.0)), -128, 127);
    // Lengths are in bytes, two to a frame, so a looped cycle of 128 frames is written as 256 and
    // its loop covers all of it.
    const uint32_t bytes = uint32_t(sample.frames.size() * 2);
    Put32(out, bytes);
    Put32(out, 0);
    Put32(out, sample.looped ? bytes : 0);
    Put8(out, unsigned(sample.volume));
    Put8(out, uint8_t(int8_t(finetune)));
    Put8(out, (sample.looped ? 1u : 0u) | 0x10u);  // forward loop, 16-bit
    Put8(out, unsigned(sample.panning));
    Put8(out, uint8_t(int8_t(relative)));
    Put8(out, 0);
    PutText(out, sample.name, 22);
    // Samples are stored as differences from the one before, starting from zero. They wrap at 16
    // bits: a step from 30000 to -30000 is stored as 5536, and adding that in 16 bits lands on
    // -30000 again.
    int16_t previous = 0;
    for (float f : sample.frames) {
        const int16_t v = int16_t(std::lround(std::clamp(f, -1.0f, 1.0f) * 30000.0f));
        Put16(out, uint16_t(int16_t(v - previous)));
        previous = v;
    }
}

// A row of a channel packed: a mark byte telling which of the five fields follow.
void PackCell(std::vector<uint8_t>& out, const Cell& c)
{
    // The high bit marks a packed cell, so an empty one takes a single byte, 0x80. The fields must
    // follow in the order of their bits.
    uint8_t mask = 0x80;
    if (c.note)
        mask |= 1;
    if (c.instrument)
        mask |= 2;
    if (c.volume)
        mask |= 4;
    if (c.effect)
        mask |= 8;
    if (c.param)
        mask |= 16;
    Put8(out, mask);
    if (c.note)
        Put8(out, c.note);
    if (c.instrument)
        Put8(out, c.instrument);
    if (c.volume)
        Put8(out, c.volume);
    if (c.effect)
        Put8(out, c.effect);
    if (c.param)
        Put8(out, c.param);
}

uint8_t NoteOf(int midi)
{
    // Note 1 is C-0; 49, C-4, is MIDI 60.
    return uint8_t(std::clamp(midi - 11, 1, 96));
}

// The volume column holds 0x10 for silence up to 0x50 for 64. The base of 0x10 keeps a volume of
// zero distinct from an empty field.
uint8_t Volume(double level) { return uint8_t(0x10 + std::clamp(int(std::lround(level)), 0, 64)); }

}  // namespace

std::vector<uint8_t> WriteTrackerModule(const SongPlan& plan, const Score& score, TrackerInfo* info)
{
    // The packing loop reads whole blocks of 64 rows, so a partly filled last pattern would run
    // past the grid.
    if (score.slots % kRowsPerPattern != 0)
        throw BuildError("the tune must fill whole patterns");
    const int rows = score.slots;
    std::vector<Cell> grid(size_t(rows) * kChannels);
    // Rows wrap round the tune in both directions: in 256 rows, row 258 is row 2. A note held over
    // the end thus gets its key-off near the start.
    auto cell = [&](int row, int channel) -> Cell& {
        return grid[size_t((row % rows + rows) % rows) * kChannels + size_t(channel)];
    };
    std::vector<bool> harmonyBusy(size_t(rows), false);

    // Held notes end with a key-off where nothing else starts.
    auto note = [&](int channel, int instrument, const Event& e, double level) {
        Cell& c = cell(e.slot, channel);
        c.note = NoteOf(e.midi);
        c.instrument = uint8_t(instrument);
        c.volume = Volume(level);
        // The key-off goes only where no note stands, and a note placed later overwrites it, so
        // neighbouring notes may come in either order.
        Cell& end = cell(e.slot + e.slots, channel);
        if (end.note == 0)
            end.note = kKeyOff;
    };
    bool swapped = false;
    // The extra row covers the key-off after the note. The map is complete before the echo pass
    // asks which rows are free.
    for (const Event& e : score.events)
        if (e.part == Part::Counter)
            for (int r = e.slot; r < e.slot + e.slots + 1; ++r)
                harmonyBusy[size_t(r % rows)] = true;
    for (const Event& e : score.events) {
        switch (e.part) {
        case Part::Melody: note(kLeadChannel, kLead, e, 40 + 24 * e.velocity); break;
        case Part::Counter:
            // A counter line under a melody, or the melody itself in the softer voice.
            swapped = std::none_of(score.events.begin(), score.events.end(),
                                   [&](const Event& m) { return m.part == Part::Melody && m.slot == e.slot; });
            // At full velocity the soft voice reaches 64 when it carries the tune on the lead
            // channel, but only 50 beneath a melody.
            note(swapped ? kLeadChannel : kHarmonyChannel, kSoftLead, e, (swapped ? 44 : 30) + 20 * e.velocity);
            break;
        case Part::Bass: note(kBassChannel, kChipBass, e, 40 + 24 * e.velocity); break;
        case Part::Arp: note(kSparkleChannel, kSparkle, e, 24 + 30 * e.velocity); break;
        case Part::Drums: {
            const DrumLine& line = e.fill ? plan.fill[size_t(e.line)] : plan.grooves[size_t(e.groove)][size_t(e.line)];
            const bool kick = line.drum == Drum::Kick;
            const bool hat = line.drum == Drum::HatClosed || line.drum == Drum::HatOpen || line.drum == Drum::Shaker;
            Cell& c = cell(e.slot, kick ? kKickChannel : hat ? kHatChannel : kSnareChannel);
            // C-4 is MIDI 60, the pitch the drum samples are declared at, so they sound at their
            // natural rate. They aren't looped and end by themselves, without a key-off.
            c.note = 49;
            c.instrument = uint8_t(kick ? kKick : hat ? kHat : kSnare);
            c.volume = Volume(64 * e.velocity);
            break;
        }
        // Chords are placed in a pass of their own below; the pad gets no channel.
        case Part::Chords:
        case Part::Pad: break;
        }
    }
    // A light echo of the melody where no counter line plays: three rows late, softer.
    for (const Event& e : score.events) {
        if (e.part != Part::Melody)
            continue;
        const int at = e.slot + 3;
        bool free = true;
        for (int r = at; r <= at + e.slots; ++r)
            free = free && !harmonyBusy[size_t(r % rows)];
        // A key-off may be replaced, since it is where an earlier echo ends. Melody notes of four
        // rows at slots 0 and 4 echo at rows 3 and 7, and row 7 first held the key-off of the
        // first echo.
        const Cell& there = cell(at, kHarmonyChannel);
        if (!free || !(there.Empty() || there.note == kKeyOff))
            continue;
        Cell& c = cell(at, kHarmonyChannel);
        c.note = NoteOf(e.midi);
        c.instrument = kSoftLead;
        c.volume = Volume(14 + 10 * e.velocity);
        Cell& end = cell(at + e.slots, kHarmonyChannel);
        if (end.Empty() && !harmonyBusy[size_t((at + e.slots) % rows)])
            end.note = kKeyOff;
    }
    // Chords as fast arpeggios over the root: struck where the pattern strikes, the
    // arpeggio running on every row the chord is held.
    int lastSlot = -1;
    for (const Event& e : score.events) {
        // Of successive chord events on one slot only the first is used, and its velocity and
        // length stand for the whole chord.
        if (e.part != Part::Chords || e.slot == lastSlot)
            continue;
        lastSlot = e.slot;
        // Each chord spans eight slots, half a bar, so slot 20 takes chord 2.
        const Chord& chord = score.chords[size_t(e.slot / 8)];
        const std::vector<int> tones = ChordTones(plan.tonic + 12 * plan.chords.octave, plan.mode, chord);
        // The semitones from the root to the second and third tones, four bits each: a major chord
        // of 0, 4 and 7 gives 0x47. Both steps must lie within 0 to 15.
        const uint8_t arpeggio = uint8_t(((tones[1] - tones[0]) << 4) | (tones[2] - tones[0]));
        Cell& c = cell(e.slot, kChordChannel);
        c.note = NoteOf(tones[0]);
        c.instrument = kChip;
        c.volume = Volume(30 + 26 * e.velocity);
        // Effect 0 with a parameter is the arpeggio, and it acts only on rows that carry it. Six
        // ticks a row make room for two rounds of the three tones.
        for (int r = e.slot; r < e.slot + e.slots; ++r) {
            cell(r, kChordChannel).effect = 0;
            cell(r, kChordChannel).param = arpeggio;
        }
    }

    // Patterns of four bars; a pattern equal to an earlier one is played again.
    std::vector<std::vector<uint8_t>> patterns;
    std::vector<uint8_t> order;
    for (int start = 0; start < rows; start += kRowsPerPattern) {
        std::vector<uint8_t> packed;
        for (int r = start; r < start + kRowsPerPattern; ++r)
            for (int ch = 0; ch < kChannels; ++ch)
                PackCell(packed, cell(r, ch));
        const auto found = std::find(patterns.begin(), patterns.end(), packed);
        // For a new pattern `found` is the end, so its distance is the index the pattern is about
        // to get: blocks A B A C give 0, 1, 0, 2. It is taken before push_back, which can
        // invalidate the iterator.
        order.push_back(uint8_t(found - patterns.begin()));
        if (found == patterns.end())
            patterns.push_back(std::move(packed));
    }

    std::vector<uint8_t> out;
    PutText(out, "Extended Module: ", 17);
    PutText(out, "Bonus Bay", 20);
    Put8(out, 0x1A);
    PutText(out, "datasetbuilder", 20);
    Put16(out, 0x0104);
    // The header's size from this field on: 4 bytes here, eight 16-bit values and the 256-byte
    // order table, which is written in full however short the tune.
    Put32(out, 276);
    Put16(out, unsigned(order.size()));
    Put16(out, 0);  // restart at the first order
    Put16(out, kChannels);
    Put16(out, unsigned(patterns.size()));
    Put16(out, kInstrumentCount);
    Put16(out, 1);  // linear frequencies
    Put16(out, kSpeed);
    Put16(out, unsigned(plan.bpm));
    for (int i = 0; i < 256; ++i)
        Put8(out, size_t(i) < order.size() ? order[size_t(i)] : 0);
    for (const auto& packed : patterns) {
        // The pattern header's own length: this field, the packing type, the row count and the
        // packed size.
        Put32(out, 9);
        Put8(out, 0);
        Put16(out, kRowsPerPattern);
        Put16(out, unsigned(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    for (const SampledInstrument& sample : Instruments())
        WriteInstrument(out, sample);
    if (info) {
        info->patterns = int(patterns.size());
        info->orders = int(order.size());
        // Four rows make a beat, so 256 rows at 120 beats a minute last 32 seconds.
        info->seconds = rows * 60.0 / plan.bpm / 4.0;
    }
    return out;
}

}  // namespace Builder::Music
