#pragma once
// How a song is written down and composed: a key, a tempo and a list of sections, each
// with its chord progression and the parts that play in it; the composer turns that into
// notes on a grid of sixteenth notes (melody from motifs that are repeated, moved along
// the chords, broken up and answered; bass, chords, arpeggios and drum grooves from
// patterns). The same score feeds the rendered songs and the tracker module.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datasetbuilder/MusicSynth.h"

namespace Builder::Music {

enum class Mode { Major, Minor, Dorian };

// Parts of a song. Counter doubles the melody a diatonic third below (or plays it
// instead, in its own voice); Pad holds the chords under the rhythmic Chords part.
enum class Part { Melody, Counter, Chords, Pad, Bass, Arp, Drums };

enum Layer : unsigned {
    kMelody = 1,
    kCounter = 2,  // the third below the melody
    kChords = 4,
    kPad = 8,
    kBass = 16,
    kArp = 32,
    kDrums = 64,
    kSwapLead = 128,  // the melody in the counter's voice (and no third)
    kAll = kMelody | kChords | kPad | kBass | kArp | kDrums,
};

// A pattern is a string of sixteenth-note slots, repeated over the section; what the
// letters mean depends on the part (see MusicScore.cpp). '-' holds, '.' rests.
struct PartPlan {
    Voice voice = Voice::Pluck;
    float gain = 0.0f;
    float pan = 0.0f;
    float room = 0.0f;  // send to the room
    float echo = 0.0f;  // send to the echo
    int octave = 0;     // octaves from the tonic's octave
    std::string pattern;
};

struct DrumLine {
    Drum drum;
    std::string hits;  // 'X' accent, 'x' normal, 'o' ghost, '.' none
    float gain;
    float pan;
    float room;
};

using Groove = std::vector<DrumLine>;

struct SectionPlan {
    const char* chords;  // bars separated by '|', at most two chords a bar: "1|6|4|2 5"
    unsigned layers;
    int motif;     // which melodic idea this section develops
    int variant;   // 0 as first stated, 1 ornamented and lifted
    int groove;    // index into the song's grooves
    bool cadence;  // true: the melody comes home to the tonic at the end
};

struct SongPlan {
    std::string file;  // under data/sound/
    std::string mood;
    int tonic;  // MIDI note of the key's tonic near middle C
    Mode mode;
    int bpm;
    double swing;  // delay of every second sixteenth, in sixteenths
    uint64_t seed;
    int density;  // melody rhythm: 0 slow, 1 flowing, 2 busy
    PartPlan melody, counter, chords, pad, bass, arp;
    std::vector<Groove> grooves;
    Groove fill;  // the last bar of every section
    float roomSize = 0.6f;
    float echoBeats = 0.75f;
    float echoFeedback = 0.35f;
    std::vector<SectionPlan> sections;
};

// A chord of the key: root as a scale degree (0 = tonic), with a seventh, and with its
// third raised a semitone (the major dominant of a minor key).
struct Chord {
    int root = 0;
    bool seventh = false;
    bool raised = false;
};

struct Event {
    int slot;   // sixteenth from the song's start
    int slots;  // length
    int midi;
    float velocity;
    Part part;
    int line;    // drums: the line of the groove (or of the fill)
    int groove;  // drums: which groove
    bool fill;
};

struct Score {
    int slots = 0;              // the loop's length
    std::vector<Chord> chords;  // one per half bar
    std::vector<Event> events;
};

inline constexpr int kSlotsPerBar = 16;

// The MIDI note of a scale degree (any integer; 7 is the tonic an octave up).
int DegreeToMidi(int tonic, Mode mode, int degree);
// The chord tones of `chord` from its root upwards, as MIDI notes in the root's octave
// above `tonic` (with the raised third applied).
std::vector<int> ChordTones(int tonic, Mode mode, const Chord& chord);
std::string KeyName(int tonic, Mode mode);

Score Compose(const SongPlan& plan);

// The songs of the data set: the menu's and the six chapters', then the tune of the
// tracker module.
std::vector<SongPlan> SongPlans();
SongPlan TrackerPlan();

}  // namespace Builder::Music
