// The songs, one mood each: the key, the tempo, the instruments and their patterns, the
// drum grooves and the order of the sections. Every song's last bar sits on the
// dominant (or a chord leading to the tonic), so its end leads back into its start.
#include "tools/datasetbuilder/MusicScore.h"

namespace Builder::Music {

namespace {

// A hit on the first slot of every `bars` bars.
std::string Every(int bars, char mark = 'X') { return mark + std::string(size_t(bars * kSlotsPerBar - 1), '.'); }

// Each layer is a single bit, so the sections can add chords, pad or arpeggio to this core with
// '|'.
constexpr unsigned kLead = kMelody | kBass | kDrums;

SongPlan Menu()
{
    SongPlan s;
    s.file = "menu.ogg";
    s.mood = "warm, inviting harbour";
    s.tonic = 65;  // F
    s.mode = Mode::Major;
    // Compose reads neither tempo nor swing: the score stays on whole slots, and changing either
    // leaves its events as they are.
    s.bpm = 100;
    s.swing = 0.16;
    // Feeds the draws for motifs and accents, so another number gives the song another melody over
    // the same chords.
    s.seed = 101;
    s.density = 1;
    // The pattern stays empty here and for the counter: both take their notes from the motifs, and
    // Compose does not look at a pattern for them.
    s.melody = {Voice::Steel, 0.55f, 0.1f, 0.25f, 0.12f, 0, ""};
    s.counter = {Voice::Mallet, 0.4f, -0.35f, 0.2f, 0.0f, 0, ""};
    s.chords = {Voice::Pluck, 0.45f, -0.25f, 0.2f, 0.0f, 0, "X.x.X.x.X.x.X.x."};
    s.pad = {Voice::Pad, 0.16f, 0.0f, 0.4f, 0.0f, 0, "X---------------"};
    // The letters choose notes relative to the chord, the dashes make them 6, 2, 6 and 2 slots
    // long. The bass tonic is 65 - 24 = 41, so a bar of chord 1 before chord 6 plays 41, 41, 48
    // and then 39, a semitone above the coming 38.
    s.bass = {Voice::RoundBass, 0.36f, 0.0f, 0.05f, 0.0f, -2, "R-----R-F-----A-"};
    // Digits index the chord's tones, here on slots 2, 6, 10 and 14, between the beats. Over chord
    // 1, an octave up, they give 77, 81, 84, 81.
    s.arp = {Voice::Kalimba, 0.2f, 0.4f, 0.3f, 0.15f, 1, "..0...1...2...1."};
    // A section names its groove by position in this list, and drum events carry a line number
    // rather than a drum, so the order of both matters. The second groove keeps the first one's
    // four lines in place and adds two after them.
    s.grooves = {
        {{Drum::Kick, "X.........X.....", 0.5f, 0.0f, 0.0f},
         {Drum::Shaker, "x.o.x.o.x.o.x.o.", 0.16f, 0.3f, 0.1f},
         {Drum::Rim, "....x.......x...", 0.2f, -0.2f, 0.2f},
         {Drum::CongaHigh, "......o...o..o..", 0.22f, 0.45f, 0.15f}},
        {{Drum::Kick, "X.........X.....", 0.5f, 0.0f, 0.0f},
         {Drum::Shaker, "x.o.x.o.x.o.x.o.", 0.16f, 0.3f, 0.1f},
         {Drum::Rim, "....x.......x...", 0.2f, -0.2f, 0.2f},
         {Drum::CongaHigh, "......o...o..o..", 0.22f, 0.45f, 0.15f},
         {Drum::CongaLow, "X.......x.....x.", 0.22f, -0.4f, 0.15f},
         {Drum::Triangle, Every(2), 0.1f, 0.55f, 0.3f}},
    };
    // Replaces the whole groove in the last bar, so drums without a line here, the rim and the
    // triangle, are silent in that bar.
    s.fill = {{Drum::Kick, "X.....X...X.....", 0.5f, 0.0f, 0.0f},
              {Drum::Shaker, "x.o.x.o.x.o.x.o.", 0.16f, 0.3f, 0.1f},
              {Drum::CongaHigh, "....x.x.X.x.x.o.", 0.24f, 0.45f, 0.15f},
              {Drum::CongaLow, "..........x..x.x", 0.24f, -0.4f, 0.15f}};
    // Sections 1 and 3 share motif 0; on its return variant 1 opens it higher and fills thirds
    // with passing notes, and the counter joins below. The last section sets kSwapLead without
    // kMelody, so the tune sounds in the counter's voice alone. Four sections of 8 bars make 512
    // slots.
    s.sections = {
        {"1|6|4|5|1|6|2 5|1", kLead | kChords | kPad, 0, 0, 0, true},
        {"4|5|3 6|6|2|5|4|5", kAll, 1, 0, 1, false},
        {"1|6|4|5|1|6|2 5|1", kAll | kCounter, 0, 1, 1, true},
        {"6|3|4|1|2|5|4|57", kBass | kDrums | kChords | kPad | kArp | kSwapLead, 2, 0, 0, false},
    };
    return s;
}

SongPlan MorningHarbour()
{
    SongPlan s;
    s.file = "music1.ogg";
    s.mood = "morning harbour";
    s.tonic = 62;  // D
    s.mode = Mode::Major;
    s.bpm = 112;
    s.swing = 0.08;
    s.seed = 211;
    s.density = 1;
    s.melody = {Voice::Flute, 0.42f, 0.05f, 0.3f, 0.1f, 1, ""};
    // The counter sits an octave lower than the melody, so its third below comes out as a tenth:
    // melody degree 2 is 62 + 12 + 4 = 78, and the degree 0 under it is 62.
    s.counter = {Voice::Mallet, 0.38f, -0.3f, 0.2f, 0.0f, 0, ""};
    s.chords = {Voice::EPiano, 0.32f, 0.2f, 0.25f, 0.0f, 0, "X.....x...x....."};
    s.pad = {Voice::Strings, 0.1f, 0.0f, 0.4f, 0.0f, 0, "X---------------"};
    s.bass = {Voice::RoundBass, 0.34f, 0.0f, 0.05f, 0.0f, -2, "R-----R-F---R---"};
    s.arp = {Voice::Mallet, 0.2f, -0.4f, 0.25f, 0.0f, 1, "0.2.1.2.0.2.1.2."};
    s.grooves = {
        {{Drum::Kick, "X.......X.......", 0.5f, 0.0f, 0.0f},
         {Drum::Shaker, "x.o.x.o.x.o.x.o.", 0.15f, 0.3f, 0.1f},
         {Drum::Rim, "....x.......x...", 0.18f, -0.2f, 0.2f},
         {Drum::Triangle, Every(2), 0.1f, 0.5f, 0.3f}},
        {{Drum::Kick, "X.......X.x.....", 0.5f, 0.0f, 0.0f},
         {Drum::Shaker, "x.o.x.o.x.o.x.o.", 0.15f, 0.3f, 0.1f},
         {Drum::HatClosed, "..x...x...x...x.", 0.12f, 0.35f, 0.05f},
         {Drum::Clap, "....X.......X...", 0.32f, -0.1f, 0.25f},
         {Drum::Triangle, Every(2), 0.1f, 0.5f, 0.3f}},
    };
    s.fill = {{Drum::Kick, "X.......X.X.....", 0.5f, 0.0f, 0.0f},
              {Drum::Shaker, "x.o.x.o.x.o.x.o.", 0.15f, 0.3f, 0.1f},
              {Drum::Clap, "....X.......X...", 0.32f, -0.1f, 0.25f}};
    s.sections = {
        {"1|5|6|4|1|5|4 5|1", kLead | kPad | kArp, 0, 0, 0, true},
        {"6|4|1|5|6|4|2|5", kAll, 1, 0, 1, false},
        {"1|5|6|4|1|5|4 5|1", kAll | kCounter, 0, 1, 1, true},
        {"4|5|3 6|6|2|5|4|5", kBass | kDrums | kChords | kPad | kArp | kSwapLead, 2, 0, 0, false},
    };
    return s;
}

SongPlan Jungle()
{
    SongPlan s;
    s.file = "music2.ogg";
    s.mood = "jungle";
    s.tonic = 64;  // E
    // The Dorian sixth makes chord 4 major (69, 73, 76). The 5M in the sections below raises the
    // third of chord 5 as well, from 74 to 75.
    s.mode = Mode::Dorian;
    s.bpm = 118;
    s.swing = 0.2;
    s.seed = 307;
    s.density = 2;
    s.melody = {Voice::Kalimba, 0.5f, 0.15f, 0.25f, 0.18f, 0, ""};
    s.counter = {Voice::Flute, 0.3f, -0.2f, 0.3f, 0.1f, 1, ""};
    s.chords = {Voice::Mallet, 0.24f, -0.3f, 0.2f, 0.0f, 0, "x..x..x...x..x.."};
    // Struck anew every half bar, so no hit outlasts its chord and PatternHits has nothing to cut.
    s.pad = {Voice::Pad, 0.1f, 0.0f, 0.4f, 0.0f, 0, "X-------X-------"};
    s.bass = {Voice::SynthBass, 0.8f, 0.0f, 0.0f, 0.0f, -2, "R..R..F.O..R..A."};
    s.grooves = {
        {{Drum::Kick, "X.......X.......", 0.5f, 0.0f, 0.0f},
         {Drum::CongaHigh, "..x..x....x..x..", 0.28f, 0.35f, 0.15f},
         {Drum::CongaLow, "X.....X...X.....", 0.3f, -0.2f, 0.15f},
         {Drum::Shaker, "xoxoxoxoxoxoxoxo", 0.12f, 0.4f, 0.1f},
         {Drum::Woodblock, "......x.......x.", 0.12f, -0.45f, 0.2f}},
        {{Drum::Kick, "X..X....X..X....", 0.5f, 0.0f, 0.0f},
         {Drum::CongaHigh, "..x..x....x..x..", 0.28f, 0.35f, 0.15f},
         {Drum::CongaLow, "X.....X...X.....", 0.3f, -0.2f, 0.15f},
         {Drum::Shaker, "xoxoxoxoxoxoxoxo", 0.12f, 0.4f, 0.1f},
         {Drum::Bongo, "x.x...x.x.x...x.", 0.18f, -0.5f, 0.15f},
         {Drum::Woodblock, "......x.......x.", 0.12f, -0.45f, 0.2f}},
    };
    s.fill = {{Drum::Kick, "X.......X.......", 0.5f, 0.0f, 0.0f},
              {Drum::CongaHigh, "x.x.x.xxx.x.x.x.", 0.28f, 0.35f, 0.15f},
              {Drum::CongaLow, "........X.X.X.X.", 0.3f, -0.2f, 0.15f}};
    // kAll includes the arpeggio, but this song gives it no pattern. PatternHits returns no hits
    // for an empty string, so that layer stays silent.
    s.sections = {
        {"1|4|1|4|3|7|4|1", kLead | kChords | kPad, 0, 0, 0, true},
        {"3|7|4|1|3|7|4|5M", kAll, 1, 0, 1, false},
        {"1|4|1|4|3|7|4|1", kAll | kCounter, 0, 1, 1, true},
        {"4|5|3|4|4|5|7|5M", kBass | kDrums | kChords | kPad | kSwapLead, 2, 0, 0, false},
    };
    return s;
}

SongPlan BeachAtNoon()
{
    SongPlan s;
    s.file = "music3.ogg";
    s.mood = "beach at noon";
    s.tonic = 67;  // G
    s.mode = Mode::Major;
    s.bpm = 126;
    s.swing = 0.0;
    s.seed = 401;
    s.density = 2;
    s.melody = {Voice::Steel, 0.55f, 0.1f, 0.2f, 0.1f, 0, ""};
    s.counter = {Voice::Mallet, 0.35f, -0.3f, 0.2f, 0.0f, 0, ""};
    s.chords = {Voice::Organ, 0.16f, 0.3f, 0.2f, 0.0f, 0, "..X-..x-..X-..x-"};
    // The pad part plays at a fixed velocity of 0.8, so 'X' and 'x' come out equally loud here and
    // only their positions count.
    s.pad = {Voice::Pluck, 0.4f, -0.3f, 0.15f, 0.0f, 0, "X..x..x.X..x..x."};
    s.bass = {Voice::RoundBass, 0.4f, 0.0f, 0.0f, 0.0f, -2, "R..F..R.R..F..A."};
    s.grooves = {
        {{Drum::Kick, "X...X...X...X...", 0.45f, 0.0f, 0.0f},
         {Drum::HatClosed, "..x...x...x...x.", 0.14f, 0.3f, 0.05f},
         {Drum::Shaker, "oxoxoxoxoxoxoxox", 0.12f, -0.35f, 0.1f},
         {Drum::Clap, "....X.......X...", 0.32f, 0.0f, 0.25f},
         {Drum::CongaHigh, "......x..x....x.", 0.22f, 0.45f, 0.15f}},
        {{Drum::Kick, "X.......X.......", 0.45f, 0.0f, 0.0f},
         {Drum::Shaker, "oxoxoxoxoxoxoxox", 0.12f, -0.35f, 0.1f},
         {Drum::Rim, "...x..x....x..x.", 0.16f, 0.25f, 0.2f},
         {Drum::CongaHigh, "......x..x....x.", 0.22f, 0.45f, 0.15f},
         {Drum::CongaLow, "X.......X.......", 0.2f, -0.45f, 0.15f}},
    };
    s.fill = {{Drum::Kick, "X...X...X...X...", 0.45f, 0.0f, 0.0f},
              {Drum::CongaHigh, "x.x.x.x.xxxxx.x.", 0.24f, 0.45f, 0.15f},
              {Drum::CongaLow, "..........X.X.X.", 0.24f, -0.45f, 0.15f}};
    // Five sections, 640 slots. The last one brings back motif 1, ornamented and with the counter.
    // Its closing 57 has four tones, so its first voicing is chosen by distance from the centre
    // and not by movement from the triad before.
    s.sections = {
        {"1|4|5|1|1|4|5|1", kLead | kChords | kPad, 0, 0, 0, true},
        {"4|1|5|1|4|1|2 5|5", kAll, 1, 0, 1, false},
        {"1|4|5|1|1|4|5|1", kAll | kCounter, 0, 1, 0, true},
        {"6|2|5|1|6|2|4|5", kBass | kDrums | kChords | kPad | kSwapLead, 2, 0, 1, false},
        {"4|1|5|1|4|1|2 5|57", kAll | kCounter, 1, 1, 0, false},
    };
    return s;
}

SongPlan SunsetCliffs()
{
    SongPlan s;
    s.file = "music4.ogg";
    s.mood = "sunset cliffs";
    s.tonic = 63;  // Eb
    s.mode = Mode::Major;
    s.bpm = 92;
    s.swing = 0.12;
    s.seed = 503;
    // Picks the sparsest cells. One of their opening bars has a single note in its first half;
    // with it, Sentence sequences the whole bar instead of the half bar.
    s.density = 0;
    s.melody = {Voice::Flute, 0.45f, 0.05f, 0.35f, 0.12f, 0, ""};
    s.counter = {Voice::Strings, 0.4f, -0.25f, 0.35f, 0.0f, 0, ""};
    s.chords = {Voice::EPiano, 0.24f, -0.15f, 0.3f, 0.0f, 0, "X-------x---x---"};
    s.pad = {Voice::Strings, 0.12f, 0.1f, 0.45f, 0.0f, -1, "X---------------"};
    s.bass = {Voice::RoundBass, 0.34f, 0.0f, 0.05f, 0.0f, -2, "R-------R---F---"};
    // From index 3 on, the chord's tones repeat an octave higher: over chord 1 the figure climbs
    // 75, 79, 82, 87, 91 and comes back down.
    s.arp = {Voice::Pluck, 0.32f, 0.4f, 0.35f, 0.1f, 1, "0.1.2.3.4.3.2.1."};
    // The only groove, so every section below has to name groove 0.
    s.grooves = {
        {{Drum::Kick, "X.........x.....", 0.4f, 0.0f, 0.0f},
         {Drum::Rim, "....x.......x...", 0.14f, -0.2f, 0.25f},
         {Drum::Shaker, "x.x.x.x.x.x.x.x.", 0.1f, 0.35f, 0.1f}},
    };
    s.fill = {{Drum::Kick, "X.......X.......", 0.4f, 0.0f, 0.0f},
              {Drum::Tom, "........x...x.x.", 0.25f, -0.2f, 0.3f},
              {Drum::Shaker, "x.x.x.x.x.x.x.x.", 0.1f, 0.35f, 0.1f}};
    s.roomSize = 0.75f;
    // The opening has no drums and therefore no fill, which Compose writes under the same layer.
    s.sections = {
        {"1|5|6|3|4|1|4|5", kMelody | kBass | kChords | kPad, 0, 0, 0, false},
        {"6|4|1|5|6|4|2 5|1", kAll, 1, 0, 0, true},
        {"1|5|6|3|4|1|4|5", kAll | kCounter, 0, 1, 0, false},
        {"6|4|1|5|6|4|2|5", kBass | kDrums | kChords | kPad | kArp | kSwapLead, 1, 1, 0, false},
    };
    return s;
}

SongPlan Caves()
{
    SongPlan s;
    s.file = "music5.ogg";
    s.mood = "caves and tunnels";
    s.tonic = 62;  // D
    s.mode = Mode::Minor;
    s.bpm = 104;
    s.swing = 0.1;
    s.seed = 601;
    s.density = 1;
    s.melody = {Voice::Bell, 0.42f, 0.1f, 0.3f, 0.3f, 0, ""};
    s.counter = {Voice::Kalimba, 0.34f, -0.35f, 0.25f, 0.2f, 0, ""};
    s.chords = {Voice::Mallet, 0.14f, 0.3f, 0.35f, 0.1f, 0, "x.......x......."};
    s.pad = {Voice::Pad, 0.2f, 0.0f, 0.35f, 0.0f, -1, "X---------------"};
    // The approach note fills slots 14 and 15, so it looks at the next bar's chord. In the song's
    // last bar that lookup wraps to chord 1: the bass goes from 33, the root of 5M, to 37, a
    // semitone under the 38 that starts the loop again.
    s.bass = {Voice::SynthBass, 0.7f, 0.0f, 0.05f, 0.0f, -2, "R-------R-----A-"};
    s.arp = {Voice::Mallet, 0.18f, -0.4f, 0.3f, 0.35f, 1, "0..2..1...2..3.."};
    s.grooves = {
        {{Drum::Kick, "X.........X.....", 0.45f, 0.0f, 0.0f},
         {Drum::Rim, "......x.......x.", 0.15f, 0.4f, 0.4f},
         {Drum::Shaker, "..o...o...o...o.", 0.08f, -0.3f, 0.2f},
         {Drum::Woodblock, "...........x....", 0.1f, -0.5f, 0.4f}},
        {{Drum::Kick, "X.......X.x.....", 0.45f, 0.0f, 0.0f},
         {Drum::Snare, "....x.......x...", 0.16f, 0.0f, 0.35f},
         {Drum::HatClosed, "x.x.x.x.x.x.x.x.", 0.08f, 0.3f, 0.1f},
         {Drum::Rim, "......x.......x.", 0.15f, 0.4f, 0.4f}},
    };
    s.fill = {{Drum::Kick, "X.......X.......", 0.45f, 0.0f, 0.0f},
              {Drum::Tom, "x.....x.....x.x.", 0.25f, -0.25f, 0.4f}};
    s.roomSize = 0.85f;
    s.echoBeats = 0.75f;
    s.echoFeedback = 0.45f;
    // Chord 5 is written 5M each time: its third becomes 73, a semitone under the tonic at 74,
    // where the minor scale has 72.
    s.sections = {
        {"1|6|7|1|1|6|4|5M", kLead | kPad | kArp, 0, 0, 0, false},
        {"4|1|6|5M|4|1|2 5M|1", kAll, 1, 0, 1, true},
        {"1|6|7|1|1|6|4|5M", kAll | kCounter, 0, 1, 1, false},
        {"6|7|1|1|4|4|5M|5M", kBass | kDrums | kChords | kPad | kArp | kSwapLead, 2, 0, 0, false},
    };
    return s;
}

SongPlan NightStorm()
{
    SongPlan s;
    s.file = "music6.ogg";
    s.mood = "night storm";
    s.tonic = 60;  // C
    s.mode = Mode::Minor;
    s.bpm = 128;
    s.swing = 0.0;
    s.seed = 709;
    s.density = 2;
    s.melody = {Voice::SawLead, 0.6f, 0.05f, 0.25f, 0.2f, 0, ""};
    s.counter = {Voice::Strings, 0.4f, -0.25f, 0.3f, 0.0f, 0, ""};
    // This song sets no chord pattern, so the kChords bit inside kAll adds nothing and the harmony
    // is left to pad, arpeggio and bass.
    s.pad = {Voice::Strings, 0.14f, 0.1f, 0.4f, 0.0f, 0, "X-------X-------"};
    s.bass = {Voice::SynthBass, 0.8f, 0.0f, 0.0f, 0.0f, -2, "R.R.R.R.O.R.R.A."};
    s.arp = {Voice::Pluck, 0.4f, 0.4f, 0.25f, 0.1f, 1, "0.2.1.2.0.2.1.2."};
    // Every(8) makes a pattern of 128 slots, as long as each section below, so the thunder strikes
    // once, on a section's first slot.
    s.grooves = {
        {{Drum::Kick, "X.....X.X.......", 0.45f, 0.0f, 0.0f},
         {Drum::Snare, "....X.......X...", 0.32f, 0.0f, 0.3f},
         {Drum::HatClosed, "x.x.x.x.x.x.x.x.", 0.13f, 0.3f, 0.05f},
         {Drum::Thunder, Every(8), 0.45f, -0.3f, 0.5f}},
        {{Drum::Kick, "X.....X.X.....X.", 0.45f, 0.0f, 0.0f},
         {Drum::Snare, "....X.......X..o", 0.32f, 0.0f, 0.3f},
         {Drum::HatClosed, "x.xxx.xxx.xxx.xx", 0.11f, 0.3f, 0.05f},
         {Drum::HatOpen, "..............x.", 0.1f, 0.35f, 0.1f},
         {Drum::Thunder, Every(8), 0.45f, -0.3f, 0.5f}},
    };
    s.fill = {{Drum::Kick, "X.....X.X.......", 0.45f, 0.0f, 0.0f},
              {Drum::Tom, "........X.X.X.XX", 0.3f, -0.2f, 0.3f},
              {Drum::Snare, "....x..x..x.xxxx", 0.28f, 0.0f, 0.3f}};
    s.sections = {
        {"1|6|4|5M|1|6|4 5M|1", kLead | kPad | kArp, 0, 0, 0, true},
        {"6|7|3|6|4|1|2 5M|5M", kAll, 1, 0, 1, false},
        {"1|6|4|5M|1|6|4 5M|1", kAll | kCounter, 0, 1, 1, true},
        {"4|5M|1|6|4|5M|1|1", kBass | kDrums | kPad | kArp | kSwapLead, 2, 0, 0, true},
        {"6|7|3|6|4|1|2|5M", kAll | kCounter, 1, 1, 1, false},
    };
    return s;
}

}  // namespace

std::vector<SongPlan> SongPlans()
{
    // The plans are returned by value; the chord texts they point to are string literals, so those
    // pointers stay valid.
    return {Menu(), MorningHarbour(), Jungle(), BeachAtNoon(), SunsetCliffs(), Caves(), NightStorm()};
}

SongPlan TrackerPlan()
{
    // Bright and bouncy: C major, busy melody, chords as arpeggios, a straight beat.
    SongPlan s;
    s.file = "music.mo3";
    s.mood = "bonus levels: bright and bouncy";
    s.tonic = 60;
    s.mode = Mode::Major;
    s.bpm = 125;
    s.swing = 0.0;
    s.seed = 811;
    s.density = 2;
    // For the pitched parts only octaves and patterns are set. Voice and gain keep their defaults,
    // Pluck and 0, and Compose reads neither of them.
    s.melody.octave = 1;
    s.counter.octave = 1;
    s.chords.pattern = "X-x-X-x-X-x-X-x-";
    s.bass.octave = -2;
    s.bass.pattern = "R.O.R.O.F.O.R.A.";
    s.arp.octave = 2;
    // Index 3 is the root an octave above index 0, so over chord 1 the figure runs 84, 88, 91, 88,
    // 96, 88, 91, 88.
    s.arp.pattern = "0.1.2.1.3.1.2.1.";
    s.grooves = {
        {{Drum::Kick, "X.......X.......", 1.0f, 0.0f, 0.0f},
         {Drum::Snare, "....X.......X...", 1.0f, 0.0f, 0.0f},
         {Drum::HatClosed, "x.x.x.x.x.x.x.x.", 1.0f, 0.0f, 0.0f}},
        {{Drum::Kick, "X.....X.X.......", 1.0f, 0.0f, 0.0f},
         {Drum::Snare, "....X.......X..x", 1.0f, 0.0f, 0.0f},
         {Drum::HatClosed, "xxx.xxx.xxx.xxx.", 1.0f, 0.0f, 0.0f}},
    };
    s.fill = {{Drum::Kick, "X.......X.......", 1.0f, 0.0f, 0.0f},
              {Drum::Snare, "....X...x.x.XXXX", 1.0f, 0.0f, 0.0f},
              {Drum::HatClosed, "x.x.x.x.........", 1.0f, 0.0f, 0.0f}};
    // The pad has no pattern here, so kAll adds no pad events. The last section uses no kMelody
    // bit, yet kSwapLead alone is enough to have its melody written, as counter events.
    s.sections = {
        {"1|5|6|4|1|5|4 5|1", kMelody | kChords | kBass | kDrums, 0, 0, 0, true},
        {"4|5|3|6|4|5|1 6|2 5", kAll, 1, 0, 1, false},
        {"1|5|6|4|1|5|4 5|1", kAll | kCounter, 0, 1, 1, true},
        {"6|4|1|5|6|4|2|5", kChords | kBass | kDrums | kArp | kSwapLead, 2, 0, 0, false},
    };
    return s;
}

}  // namespace Builder::Music
