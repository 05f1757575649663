/*
 * Turns a song plan into a time-sorted list of notes on a grid of sixteenths. Compose joins the
 * chords of the sections into one list, an entry per half bar, then draws the motifs, then writes
 * each section part by part: the melody through MelodyWriter, the other parts from pattern strings
 * that PatternHits expands. Melody pitches stay scale degrees until they become events, when the
 * chord at their slot settles the semitone. One generator seeded from the plan serves motifs and
 * accents in turn, so adding or moving a draw changes whatever is drawn after it.
 */
#include "tools/datasetbuilder/MusicScore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "tools/datasetbuilder/DataSet.h"

namespace Builder::Music {

namespace {

constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
// Differs from minor only in the sixth, 9 semitones instead of 8, which makes the chord on the
// fourth degree major (5, 9, 12).
constexpr int kDorian[7] = {0, 2, 3, 5, 7, 9, 10};

const int* Scale(Mode mode) { return mode == Mode::Major ? kMajor : mode == Mode::Minor ? kMinor : kDorian; }

// Rounds down where plain division would round towards zero. Together with Mod7, degree -1 becomes
// octave -1, step 6: the scale note just under the tonic. Needs a positive `b`.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int Mod7(int d) { return ((d % 7) + 7) % 7; }

// The raised third is matched in whatever octave it falls. In D minor (tonic 62) the third of 5M
// is degree 6, and 62 + 10 is raised to 73. Melody, bass, chords and arpeggio share this step, so
// they agree on the altered note.
int ChordDegreeToMidi(int tonic, Mode mode, int degree, const Chord& chord)
{
    int midi = DegreeToMidi(tonic, mode, degree);
    if (chord.raised && Mod7(degree) == Mod7(chord.root + 2))
        ++midi;
    return midi;
}

bool IsChordTone(int degree, const Chord& chord)
{
    const int d = Mod7(degree - chord.root);
    return d == 0 || d == 2 || d == 4;
}

// "1|6|4|2 5": a chord per half bar (a bar with one chord holds it for both halves).
std::vector<Chord> ParseProgression(const char* text)
{
    std::vector<Chord> halves;
    std::vector<Chord> bar;
    // A bar with one chord has the same front and back, so both pushes store it and entry n covers
    // slots 8n to 8n + 7. The end of the text closes a bar as '|' does, so a trailing '|' or an
    // empty text leaves an empty bar and throws.
    auto flush = [&] {
        if (bar.empty() || bar.size() > 2)
            throw BuildError(std::string("a bar needs one or two chords: ") + text);
        halves.push_back(bar.front());
        halves.push_back(bar.back());
        bar.clear();
    };
    for (const char* p = text;; ++p) {
        if (*p >= '1' && *p <= '7') {
            Chord c;
            c.root = *p - '1';
            // Marks belong to the digit right before them: "57" is one chord with a seventh, "5 7"
            // is two chords.
            while (p[1] == '7' || p[1] == 'M') {
                (p[1] == '7' ? c.seventh : c.raised) = true;
                ++p;
            }
            bar.push_back(c);
        } else if (*p == '|' || *p == '\0') {
            flush();
            if (*p == '\0')
                break;
        } else if (*p != ' ') {
            throw BuildError(std::string("unknown chord mark in ") + text);
        }
    }
    // Sixteen halves are 128 slots, the length that Sentence writes in one go. Compose walks a
    // section in such strides, so a shorter remainder would let the melody run past the section's
    // end.
    if (halves.size() % 16 != 0)
        throw BuildError(std::string("sections run in whole phrases of 8 bars: ") + text);
    return halves;
}

// A run of a pattern: where a letter starts, how long it lasts (to the next letter or
// rest), and the letter.
struct Hit {
    int slot;
    int slots;
    char mark;
};

// The pattern repeated from `from` to `to` (absolute slots, pattern aligned at `from`).
// With `chords`, a held note is cut where the chord changes and struck again there.
std::vector<Hit> PatternHits(const std::string& pattern, int from, int to, const std::vector<Chord>* chords)
{
    std::vector<Hit> hits;
    if (pattern.empty())
        return hits;
    const int length = int(pattern.size());
    auto changes = [&](int slot) {
        // Nothing is held into the first slot of the run, so it never counts as a change; at slot
        // 0 this also keeps the index of the previous half bar from going below zero.
        if (!chords || slot % 8 != 0 || slot == from)
            return false;
        const Chord& a = (*chords)[size_t(slot / 8 - 1)];
        const Chord& b = (*chords)[size_t(slot / 8)];
        return a.root != b.root || a.raised != b.raised || a.seventh != b.seventh;
    };
    for (int s = from; s < to; ++s) {
        const char mark = pattern[size_t((s - from) % length)];
        if (mark == '.')
            continue;
        // A hold needs a hit that reaches right up to this slot; after a rest or before the first
        // letter it stays silent. An X held for a whole bar over "2 5" gives two X hits of 8 slots
        // each.
        if (mark == '-') {
            if (!hits.empty() && hits.back().slot + hits.back().slots == s && changes(s))
                hits.push_back({s, 1, hits.back().mark});
            else if (!hits.empty() && hits.back().slot + hits.back().slots == s)
                ++hits.back().slots;
            continue;
        }
        // The length grows with the dashes that follow, so "R-----R-" gives 6 and 2 slots, while a
        // letter followed by '.' lasts one.
        hits.push_back({s, 1, mark});
    }
    return hits;
}

// A motif note: where it starts within its two bars, how long it is, and its step in
// scale degrees from the note before (the first note's step is ignored).
struct MotifNote {
    int slot;
    int slots;
    int step;
};
using Motif = std::vector<MotifNote>;

// One-bar rhythm cells by density: an opening bar and a closing bar that ends long.
struct Cells {
    std::vector<const char*> open, close;
};

// Each cell is 16 characters long and starts with 'x'. MakeMotif relies on both: two cells fill
// exactly two bars, and a motif has a note at slot 0.
const Cells& RhythmCells(int density)
{
    static const Cells kCells[3] = {
        {{"x-----x-x-------", "x-------x---x---", "x---x-------x---", "x-----x---x-x---"},
         {"x---x---x-------", "x-----x-x-------", "x-------x-------", "x---x-----------"}},
        {{"x-x-x---x---x-x-", "x---x-x-x-x-x---", "x-x---x-x---x---", "x--x--x---x-x---", "x--x--x-x-x-x---"},
         {"x-x-x-----------", "x---x-x-x-------", "x--x--x---------", "x-x-x-x-x-------"}},
        {{"x-xxx-x-x-x-x-x-", "x-x-xx-xx-x-x---", "xx-x-xx-x-x-x-x-", "x-xxx-x-x---x-x-", "x-x-x-xxx-x-x-x-"},
         {"x-x-x-x-x-------", "x-xxx-x-x-------", "x-x-x-xx--------", "xx-x-x-x--------"}},
    };
    return kCells[std::clamp(density, 0, 2)];
}

Motif MakeMotif(Rng& rng, int density, bool rising)
{
    const Cells& cells = RhythmCells(density);
    const std::string rhythm = std::string(cells.open[size_t(rng.Below(int(cells.open.size())))]) +
                               cells.close[size_t(rng.Below(int(cells.close.size())))];
    Motif motif;
    for (int s = 0; s < int(rhythm.size()); ++s) {
        if (rhythm[size_t(s)] == 'x')
            motif.push_back({s, 1, 0});
        else if (rhythm[size_t(s)] == '-' && !motif.empty())
            ++motif.back().slots;
    }
    // Mostly steps, now and then a leap that the next note answers by stepping back.
    static const int kSteps[] = {1, 1, 1, 1, -1, -1, -1, -1, 2, -2, 2, -2, 3, -3, 0};
    int height = 0;
    int lastLeap = 0;
    for (size_t i = 1; i < motif.size(); ++i) {
        int step;
        // The answer to a leap takes no random draw, so the number of draws a motif uses depends
        // on its own shape.
        if (lastLeap != 0) {
            step = lastLeap > 0 ? -1 : 1;
        } else {
            step = kSteps[rng.Below(int(std::size(kSteps)))];
            if (rising && i < 3 && step < 0)
                step = -step;
        }
        // Keeps the contour between 4 degrees below and 5 above the first note. Turning the step
        // round is enough because no step is larger than 3: at height 4, a step of 3 would reach 7
        // and leads to 1 instead.
        if (height + step > 5 || height + step < -4)
            step = -step;
        height += step;
        motif[i].step = step;
        lastLeap = std::abs(step) >= 3 ? step : 0;
    }
    return motif;
}

struct MelodyNote {
    int slot;
    int slots;
    int degree;
};

// Writes a section's melody as sentences of eight bars: the motif, the motif again over
// the next chords with a new ending, the motif's head broken off and sequenced, then the
// head turned upside down and a long closing note.
class MelodyWriter {
public:
    explicit MelodyWriter(const std::vector<Chord>& chords) : chords_(chords) {}

    // Fills the 128 slots from `start`: bars 1-2 and 3-4 hold the motif, 5-6 the sequence, 7 the
    // inverted opening and 8 the closing note. `anchor` is the degree to open near. `start` has to
    // lie on a half-bar line, since Place finds strong beats from absolute slots.
    void Sentence(int start, const Motif& motif, int anchor, bool cadence)
    {
        const int first = Snap(anchor, ChordAt(start), 1);
        int last = Place(motif, start, first, false, false, 32);
        // The answer starts on the chord tone of its own chord nearest the opening note.
        const Chord& second = ChordAt(start + 32);
        last =
            Place(motif, start + 32, Snap(first, second, second.root >= ChordAt(start).root ? 1 : -1), false, true, 32);

        Motif head;
        for (const MotifNote& n : motif)
            if (n.slot < 8)
                head.push_back(n);
        int cell = 8;
        // A single note has no shape to sequence. When the first half bar holds just one, as in
        // "x-------x---x---", the whole first bar is used and played twice instead of four times.
        if (head.size() < 2) {
            head.clear();
            for (const MotifNote& n : motif)
                if (n.slot < 16)
                    head.push_back(n);
            cell = 16;
        }
        int net = 0;
        for (const MotifNote& n : motif)
            net += &n == &motif.front() ? 0 : n.step;
        // The sequence moves against the motif: one that ends higher than it began is taken
        // downwards, any other upwards.
        const int direction = net > 0 ? -1 : 1;
        int seed = last;
        for (int k = 0; k * cell < 32; ++k) {
            Place(head, start + 64 + k * cell, Snap(seed, ChordAt(start + 64 + k * cell), direction), false, false,
                  cell);
            seed += direction;
        }

        Motif opening;
        for (const MotifNote& n : motif)
            if (n.slot < 16)
                opening.push_back(n);
        last = Place(opening, start + 96, Snap(seed, ChordAt(start + 96), -direction), true, false, 16);
        // Home to the tonic, or to the nearest tone of the closing chord.
        int close = cadence ? 7 * int(std::lround(last / 7.0)) : Snap(last, ChordAt(start + 112), last > 3 ? -1 : 1);
        // With a cadence, a last degree of 3 has been rounded to tonic 0 and a 4 to tonic 7,
        // whichever is nearer.
        close = Clamp(close, last);
        // Twelve of the bar's 16 slots, which leaves a quarter note of rest before the next
        // sentence.
        notes_.push_back({start + 112, 12, close});
    }

    // Passing notes between notes a third apart: the long note gives its second half.
    void Ornament(int from, int to)
    {
        // Written to a second list because the test needs the next note as it was before any
        // splitting. Notes before `from` keep their count, so the index Compose saved still points
        // at the section's first note.
        std::vector<MelodyNote> out;
        for (size_t i = 0; i < notes_.size(); ++i) {
            MelodyNote n = notes_[i];
            const bool inside = n.slot >= from && n.slot < to;
            if (inside && i + 1 < notes_.size() && n.slots >= 4 && n.slot + n.slots == notes_[i + 1].slot &&
                std::abs(notes_[i + 1].degree - n.degree) == 2) {
                const int half = n.slots / 2;
                out.push_back({n.slot, half, n.degree});
                // A distance of exactly 2 makes the mean a whole degree: 2 and 4 give 3.
                out.push_back({n.slot + half, n.slots - half, (n.degree + notes_[i + 1].degree) / 2});
                continue;
            }
            out.push_back(n);
        }
        notes_ = std::move(out);
    }

    const std::vector<MelodyNote>& Notes() const { return notes_; }
    const Chord& ChordAt(int slot) const { return chords_[size_t(slot / 8) % chords_.size()]; }

private:
    static constexpr int kLow = -3, kHigh = 10;

    // Tries the degree itself, then its neighbours outwards, the side of `direction` first: over
    // chord 1, degree 3 goes to 4 or to 2. Well inside the range a chord tone is at most one
    // degree away, so the wider tries matter near kLow and kHigh. When none fits, the degree comes
    // back unchanged, so the result need not be a chord tone.
    int Snap(int degree, const Chord& chord, int direction) const
    {
        direction = direction >= 0 ? 1 : -1;
        for (int delta : {0, direction, -direction, 2 * direction, -2 * direction, 3 * direction}) {
            const int d = degree + delta;
            if (IsChordTone(d, chord) && d >= kLow && d <= kHigh)
                return d;
        }
        return degree;
    }
    // Mirrors a step that would leave the range: from 9, a step of 3 would reach 12 and goes to 6
    // instead.
    static int Clamp(int degree, int previous)
    {
        if (degree > kHigh || degree < kLow)
            return previous + (degree > kHigh ? -std::abs(degree - previous) : std::abs(degree - previous));
        return degree;
    }
    // The motif from `at` starting on degree `first`; strong beats and long notes land
    // on chord tones; no note rings past `span`. Returns the last degree.
    int Place(const Motif& motif, int at, int first, bool invert, bool newEnding, int span)
    {
        int degree = first;
        for (size_t i = 0; i < motif.size(); ++i) {
            const MotifNote& n = motif[i];
            int step = invert ? -n.step : n.step;
            const bool lastNote = i + 1 == motif.size();
            // The changed ending turns the last step round, by at least two degrees when it goes
            // up: +1 becomes -1, while -1 and 0 become +2.
            if (lastNote && newEnding)
                step = step > 0 ? -std::max(1, step) : std::max(2, -step);
            if (i > 0)
                degree = Clamp(degree + step, degree);
            const int slot = at + n.slot;
            // The snapped degree is carried on, so the next step counts from the note really
            // written and not from the motif's own contour.
            if (i == 0 || slot % 8 == 0 || n.slots >= 6)
                degree = Snap(degree, ChordAt(slot), step);
            // A head note can be longer than its cell; the cut keeps it from sounding into the
            // next repeat.
            notes_.push_back({slot, std::min(n.slots, span - n.slot), degree});
        }
        return degree;
    }

    const std::vector<Chord>& chords_;
    std::vector<MelodyNote> notes_;
};

float Accent(int slot, Rng& rng)
{
    const float base = slot % 16 == 0 ? 0.95f : slot % 4 == 0 ? 0.85f : 0.72f;
    return std::clamp(base + float(rng.Signed()) * 0.05f, 0.1f, 1.0f);
}

// Chord tones voiced near `centre`, moving as little as possible from the last voicing.
std::vector<int> VoiceChord(const std::vector<int>& tones, int centre, const std::vector<int>& previous)
{
    // Each inversion is built in close position and the one with the lowest score wins, the
    // earlier on a tie. Around 60 with nothing before it, 60 64 67 becomes 55 60 64, whose outer
    // notes centre best. A following 65 69 72 becomes 57 60 65, moving 3 semitones in all, against
    // 27 and 15 for the other two.
    std::vector<int> best;
    int bestScore = 1 << 30;
    for (size_t inversion = 0; inversion < tones.size(); ++inversion) {
        std::vector<int> notes;
        int low = tones[inversion];
        while (low < centre - 6)
            low += 12;
        while (low >= centre + 6)
            low -= 12;
        notes.push_back(low);
        for (size_t k = 1; k < tones.size(); ++k) {
            int n = tones[(inversion + k) % tones.size()];
            while (n <= notes.back())
                n += 12;
            while (n - 12 > notes.back())
                n -= 12;
            notes.push_back(n);
        }
        int score = 0;
        // Voicings can be compared note by note only at equal size; between a triad and a seventh
        // chord the choice falls back to the distance from `centre`.
        if (previous.size() == notes.size())
            for (size_t k = 0; k < notes.size(); ++k)
                score += std::abs(notes[k] - previous[k]);
        else
            score = std::abs(notes.front() + notes.back() - 2 * centre);
        if (score < bestScore) {
            bestScore = score;
            best = notes;
        }
    }
    return best;
}

}  // namespace

// With tonic 60 in major, degree 9 is 60 + 12 + 4 = 76 and degree -1 is 60 - 12 + 11 = 59.
int DegreeToMidi(int tonic, Mode mode, int degree)
{
    return tonic + 12 * FloorDiv(degree, 7) + Scale(mode)[Mod7(degree)];
}

std::vector<int> ChordTones(int tonic, Mode mode, const Chord& chord)
{
    std::vector<int> tones;
    for (int k = 0; k < (chord.seventh ? 4 : 3); ++k)
        tones.push_back(ChordDegreeToMidi(tonic, mode, chord.root + 2 * k, chord));
    return tones;
}

std::string KeyName(int tonic, Mode mode)
{
    static const char* kNames[12] = {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    return std::string(kNames[((tonic % 12) + 12) % 12]) + (mode == Mode::Major   ? " major"
                                                            : mode == Mode::Minor ? " minor"
                                                                                  : " dorian");
}

Score Compose(const SongPlan& plan)
{
    Score score;
    Rng rng(plan.seed);
    std::vector<int> sectionStart;
    // All chords are gathered before any note is written, because a bass approach may look at the
    // first chord of the next section.
    for (const SectionPlan& section : plan.sections) {
        sectionStart.push_back(int(score.chords.size()) * 8);
        const std::vector<Chord> halves = ParseProgression(section.chords);
        score.chords.insert(score.chords.end(), halves.begin(), halves.end());
    }
    score.slots = int(score.chords.size()) * 8;
    auto chordAt = [&](int slot) -> const Chord& { return score.chords[size_t(slot / 8) % score.chords.size()]; };
    auto add = [&](int slot, int slots, int midi, float velocity, Part part) {
        score.events.push_back({slot, slots, midi, velocity, part, 0, 0, false});
    };

    // Motifs are drawn for each index up to the highest one named, used or not, and before any
    // accent. Sections with the same index develop the same motif; odd-numbered ones start
    // upwards.
    int motifCount = 0;
    for (const SectionPlan& section : plan.sections)
        motifCount = std::max(motifCount, section.motif + 1);
    std::vector<Motif> motifs;
    for (int m = 0; m < motifCount; ++m)
        motifs.push_back(MakeMotif(rng, plan.density, m % 2 == 1));

    MelodyWriter melody(score.chords);
    std::vector<int> voicing, padVoicing;
    for (size_t si = 0; si < plan.sections.size(); ++si) {
        const SectionPlan& section = plan.sections[si];
        const int from = sectionStart[si];
        const int to = si + 1 < plan.sections.size() ? sectionStart[si + 1] : score.slots;

        // Melody, sentence by sentence; a section of sixteen bars half-closes at its middle.
        const size_t before = melody.Notes().size();
        if (section.layers & (kMelody | kSwapLead)) {
            const int anchor = section.variant == 1 ? 4 : 2;
            for (int s = from; s < to; s += 128)
                melody.Sentence(s, motifs[size_t(section.motif)], anchor, s + 128 >= to ? section.cadence : false);
            if (section.variant == 1)
                melody.Ornament(from, to);
        }
        const int melodyTonic = plan.tonic + 12 * plan.melody.octave;
        const int counterTonic = plan.tonic + 12 * plan.counter.octave;
        for (size_t i = before; i < melody.Notes().size(); ++i) {
            const MelodyNote& n = melody.Notes()[i];
            const float v = Accent(n.slot, rng);
            if (section.layers & kSwapLead) {
                add(n.slot, n.slots, ChordDegreeToMidi(counterTonic, plan.mode, n.degree, chordAt(n.slot)), v,
                    Part::Counter);
                continue;
            }
            add(n.slot, n.slots, ChordDegreeToMidi(melodyTonic, plan.mode, n.degree, chordAt(n.slot)), v, Part::Melody);
            if (section.layers & kCounter)
                add(n.slot, n.slots, ChordDegreeToMidi(counterTonic, plan.mode, n.degree - 2, chordAt(n.slot)),
                    v * 0.75f, Part::Counter);
        }

        if (section.layers & kChords)
            for (const Hit& h : PatternHits(plan.chords.pattern, from, to, &score.chords)) {
                voicing = VoiceChord(ChordTones(plan.tonic, plan.mode, chordAt(h.slot)),
                                     plan.tonic + 12 * plan.chords.octave, voicing);
                for (int note : voicing)
                    add(h.slot, h.slots, note, (h.mark == 'X' ? 0.9f : 0.65f) * Accent(h.slot, rng), Part::Chords);
            }
        if (section.layers & kPad)
            for (const Hit& h : PatternHits(plan.pad.pattern, from, to, &score.chords)) {
                padVoicing = VoiceChord(ChordTones(plan.tonic, plan.mode, chordAt(h.slot)),
                                        plan.tonic + 12 * plan.pad.octave, padVoicing);
                for (int note : padVoicing)
                    add(h.slot, h.slots, note, 0.8f, Part::Pad);
            }
        if (section.layers & kBass) {
            const int bassTonic = plan.tonic + 12 * plan.bass.octave;
            // Passing no chords leaves held bass notes whole: a note keeps the chord it started
            // on.
            for (const Hit& h : PatternHits(plan.bass.pattern, from, to, nullptr)) {
                const Chord& chord = chordAt(h.slot);
                // Roots a fifth or more above the bass tonic drop an octave, so they lie between 5
                // semitones below it and 6 above. With the tonic at 36, chord 5 moves from 43 to
                // 31.
                const int fold = ChordDegreeToMidi(bassTonic, plan.mode, chord.root, chord) >= bassTonic + 7 ? -12 : 0;
                const int root = ChordDegreeToMidi(bassTonic, plan.mode, chord.root, chord) + fold;
                int note = root;
                switch (h.mark) {
                case 'F': note = root + 7; break;
                case 'L': note = root - 5; break;
                case 'O': note = root + 12; break;
                case 'T': note = ChordDegreeToMidi(bassTonic, plan.mode, chord.root + 2, chord) + fold; break;
                case 'A': {
                    // The target is the root of the chord in force where this hit ends, folded
                    // like the root itself. The note lies a semitone short of it on the side the
                    // line comes from, or two semitones above when the root stays the same. At the
                    // song's end chordAt wraps to the first chord, so the line leads into the
                    // repeat.
                    const Chord& next = chordAt(h.slot + h.slots);
                    int target = ChordDegreeToMidi(bassTonic, plan.mode, next.root, next);
                    if (target >= bassTonic + 7)
                        target -= 12;
                    note = target + (target > root ? -1 : target < root ? 1 : 2);
                    break;
                }
                default: break;
                }
                add(h.slot, h.slots, note, Accent(h.slot, rng), Part::Bass);
            }
        }
        if (section.layers & kArp)
            for (const Hit& h : PatternHits(plan.arp.pattern, from, to, nullptr)) {
                if (h.mark < '0' || h.mark > '9')
                    continue;
                const std::vector<int> tones =
                    ChordTones(plan.tonic + 12 * plan.arp.octave, plan.mode, chordAt(h.slot));
                const int index = h.mark - '0';
                // Three tones make one turn even when the chord has a seventh, so index 3 is the
                // root an octave up and 4 the third above that.
                const size_t count = std::min<size_t>(tones.size(), 3);
                add(h.slot, h.slots, tones[size_t(index) % count] + 12 * (index / int(count)),
                    Accent(h.slot, rng) * 0.9f, Part::Arp);
            }
        if ((section.layers & kDrums) && !plan.grooves.empty()) {
            const Groove& groove = plan.grooves[size_t(section.groove)];
            // The groove stops a bar early to make room for the fill; without a fill it runs to
            // the section's end.
            const int fillFrom = plan.fill.empty() ? to : to - kSlotsPerBar;
            for (size_t line = 0; line < groove.size(); ++line)
                for (const Hit& h : PatternHits(groove[line].hits, from, fillFrom, nullptr)) {
                    const float v = h.mark == 'X' ? 1.0f : h.mark == 'x' ? 0.72f : 0.45f;
                    score.events.push_back({h.slot, 1, 0, v * (0.94f + 0.06f * float(rng.Unit())), Part::Drums,
                                            int(line), section.groove, false});
                }
            for (size_t line = 0; line < plan.fill.size(); ++line)
                for (const Hit& h : PatternHits(plan.fill[line].hits, fillFrom, to, nullptr)) {
                    const float v = h.mark == 'X' ? 1.0f : h.mark == 'x' ? 0.72f : 0.45f;
                    score.events.push_back(
                        {h.slot, 1, 0, v * (0.94f + 0.06f * float(rng.Unit())), Part::Drums, int(line), 0, true});
                }
        }
    }
    // Events were added section by section and part by part; a stable sort keeps that order among
    // those on the same slot.
    std::stable_sort(score.events.begin(), score.events.end(),
                     [](const Event& a, const Event& b) { return a.slot < b.slot; });
    return score;
}

}  // namespace Builder::Music
