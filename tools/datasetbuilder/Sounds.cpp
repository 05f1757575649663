// The game's sound effects, synthesised: each a small recipe of the palette in
// Synth.h, made for the moment the game plays it (a shot leaving the gun, a run of
// birds bursting, higher with every link of a chain reaction, a bonus taken, a
// splash), then mastered to the loudness of its category. The three sounds the stage
// loops while a bomb, flush or rocket bird waits in the gun are seamless loops.
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "tools/datasetbuilder/Parts.h"
#include "tools/datasetbuilder/Synth.h"

namespace Builder {

namespace {

using namespace Synth;

// ---- Instruments ----------------------------------------------------------------

void Bell(Buffer& b, double start, double note, double amp, double decay = 0.4)
{
    // The tone lasts five times its decay, 2 seconds at the default 0.4, so the tail can die
    // before it is cut. The upper partials are not whole multiples of the note, which gives the
    // metallic colour, and their third values fall so that the high ones fade first.
    Tone t;
    t.start = start;
    t.length = decay * 5;
    t.freq = Hz(note);
    t.amp = amp;
    t.env = {0.002, 0, decay};
    t.partials = {{1, 1, 1}, {2.76, 0.4, 0.55}, {5.40, 0.2, 0.35}, {8.93, 0.08, 0.2}};
    Add(b, t);
}

// Unlike Bell it has a fixed length and decay, so each note rings for the same 0.8 seconds however
// closely the notes follow each other.
void Marimba(Buffer& b, double start, double note, double amp)
{
    Tone t;
    t.start = start;
    t.length = 0.8;
    t.freq = Hz(note);
    t.amp = amp;
    t.env = {0.001, 0, 0.22};
    t.partials = {{1, 1, 1}, {3.93, 0.35, 0.3}, {9.2, 0.1, 0.12}};
    Add(b, t);
}

// A soft horn: FM with the modulator at the carrier, brighter at the onset.
void Horn(Buffer& b, double start, double length, double note, double amp, double brightness = 2.6)
{
    Tone t;
    t.start = start;
    // The note sounds 0.35 seconds longer than asked, to leave room for its release. A 0.1 second
    // note therefore lasts 0.45 and overlaps the next one in a quick run, which ties the run
    // together.
    t.length = length + 0.35;
    t.freq = Hz(note);
    t.amp = amp;
    t.env = {0.03, length * 0.75, 0.12};
    t.fmRatio = 1;
    t.fmIndex = brightness;
    // The modulation falls to 45 percent, from 2.6 to 1.17 at the default, so the note starts
    // bright and mellows.
    t.fmIndexEnd = brightness * 0.45;
    t.vibratoRate = 5.5;
    t.vibratoDepth = 0.08;
    Add(b, t);
}

// A square-ish chip tone (odd harmonics).
void Chip(Buffer& b, double start, double length, double note, double amp)
{
    // Here length is the whole tone, and the envelope's parts are fractions of it that add up to
    // about three quarters. The partials approximate one over their number (1/3, 1/5, 1/7), as in
    // a square wave.
    Tone t;
    t.start = start;
    t.length = length;
    t.freq = Hz(note);
    t.amp = amp;
    t.env = {0.002, length * 0.4, length * 0.35};
    t.partials = {{1, 1, 1}, {3, 0.33, 1}, {5, 0.2, 1}, {7, 0.14, 1}};
    Add(b, t);
}

// A falling sine: the body of pops, thumps and drums.
void Thump(Buffer& b, double start, double from, double to, double amp, double decay)
{
    // The pitch reaches its end after one and a half decays of a tone six decays long. A decay of
    // 0.08 means a glide of 0.12 seconds within 0.48, so the fall is heard in the loud part and
    // the rest stays on the low note.
    Tone t;
    t.start = start;
    t.length = decay * 6;
    t.freq = from;
    t.freqEnd = to;
    t.glide = decay * 1.5;
    t.amp = amp;
    t.env = {0.002, 0, decay};
    t.partials = {{1, 1, 1}, {2, 0.15, 0.5}};
    Add(b, t);
}

// Pitch drops from 2.2 times freq to freq in 30 milliseconds, so 700 starts at 1540. A very short
// noise click at half the level marks the onset. The seed only shapes that click.
void Pop(Buffer& b, double start, double freq, double amp, uint32_t seed)
{
    Tone t;
    t.start = start;
    t.length = 0.18;
    t.freq = freq * 2.2;
    t.freqEnd = freq;
    t.glide = 0.03;
    t.amp = amp;
    t.env = {0.001, 0, 0.05};
    t.partials = {{1, 1, 1}, {2, 0.3, 0.5}};
    Add(b, t);
    Noise click;
    click.start = start;
    click.length = 0.015;
    click.amp = amp * 0.5;
    click.env = {0.0005, 0, 0.004};
    click.filter = Filter::BandPass;
    click.cutoff = 3000;
    click.seed = seed;
    Add(b, click);
}

// The envelope scales with the length: 45 percent rise and 25 percent decay. A 0.4 second whoosh
// swells for 0.18 seconds, so its peak comes well after start; allow for that when lining it up
// with a hit.
void Whoosh(Buffer& b, double start, double length, double from, double to, double amp, uint32_t seed, double q = 1.2)
{
    Noise n;
    n.start = start;
    n.length = length;
    n.amp = amp;
    n.env = {length * 0.45, 0, length * 0.25};
    n.filter = Filter::BandPass;
    n.cutoff = from;
    n.cutoffEnd = to;
    n.q = q;
    n.seed = seed;
    Add(b, n);
}

// All envelope parts are fractions of the length, so a cheep of 0.035 seconds keeps the same shape
// as one of 0.05. Passing a higher from than to makes it fall.
void Chirp(Buffer& b, double start, double length, double from, double to, double amp)
{
    Tone t;
    t.start = start;
    t.length = length;
    t.freq = from;
    t.freqEnd = to;
    t.amp = amp;
    t.env = {length * 0.25, length * 0.2, length * 0.3};
    t.partials = {{1, 1, 1}, {2, 0.12, 0.5}};
    Add(b, t);
}

// Little rising blips: air bubbles, droplets.
void Bubbles(Buffer& b, Random& r, double start, double span, int count, double low, double high, double amp)
{
    // Each bubble takes three draws: start, pitch and level. Changing count therefore also changes
    // whatever the recipe draws from r afterwards. With low 900, high 2400 and a draw of 0.5 the
    // bubble starts at 1650 Hz and rises to 2970. One that starts at the end of span still sounds
    // for 0.045 seconds beyond it.
    for (int i = 0; i < count; ++i) {
        Tone t;
        t.start = start + r.Unit() * span;
        t.length = 0.045;
        t.freq = low + r.Unit() * (high - low);
        t.freqEnd = t.freq * 1.8;
        t.glide = 0.03;
        t.amp = amp * (0.6 + 0.4 * r.Unit());
        t.env = {0.002, 0, 0.014};
        Add(b, t);
    }
}

// A noise band sinking from 2600 to 700 Hz is the water, and seven bubbles at 35 percent of its
// level follow 20 milliseconds later. The noise seed is drawn before the bubbles, so swapping the
// two parts would change both.
void Splash(Buffer& b, Random& r, double start, double amp)
{
    Noise n;
    n.start = start;
    n.length = 0.5;
    n.amp = amp;
    n.env = {0.004, 0.01, 0.12};
    n.filter = Filter::BandPass;
    n.cutoff = 2600;
    n.cutoffEnd = 700;
    n.q = 0.8;
    n.seed = r.Next();
    Add(b, n);
    Bubbles(b, r, start + 0.02, 0.25, 7, 900, 2400, amp * 0.35);
}

// A metal ring: inharmonic partials, as of a blade or a coin.
void Metal(Buffer& b, double start, double freq, double amp, double decay, std::vector<Partial> partials)
{
    // The caller supplies the partials, so the same routine serves rough blades with ratios such
    // as 1.52 and clean coins with whole ones. The list is taken by value and moved into the tone.
    Tone t;
    t.start = start;
    t.length = decay * 5;
    t.freq = freq;
    t.amp = amp;
    t.env = {0.001, 0, decay};
    t.partials = std::move(partials);
    t.vibratoRate = 6;
    t.vibratoDepth = 0.03;
    Add(b, t);
}

// Size makes the blast lower, longer and slower to settle. At 1.0 the thump starts at 70 Hz with a
// decay of 0.27; at 0.3 it starts at 84 Hz with 0.186. The debris rate is 250 - 100 * size, so
// size must stay below 2.5 to keep it positive. All layers start at time 0.
void Explosion(Buffer& b, Random& r, double size)
{
    Thump(b, 0, 90 - 20 * size, 35, 0.8, 0.15 + 0.12 * size);
    Noise body;
    body.length = 0.7 + 0.4 * size;
    body.amp = 0.75;
    body.env = {0.002, 0.02 + 0.03 * size, 0.18 + 0.14 * size};
    body.cutoff = 3500 + 1500 * size;
    body.cutoffEnd = 160;
    body.seed = r.Next();
    Add(b, body);
    Noise crack;
    crack.length = 0.02;
    crack.amp = 0.6;
    crack.env = {0.0005, 0, 0.006};
    crack.filter = Filter::HighPass;
    crack.cutoff = 3000;
    crack.seed = r.Next();
    Add(b, crack);
    Crackle debris;
    debris.length = 0.7 + 0.3 * size;
    debris.amp = 0.3;
    debris.rate = 250 - 100 * size;
    debris.cutoff = 2500;
    debris.env = {0.02, 0.05, 0.2 + 0.1 * size};
    debris.seed = r.Next();
    Add(b, debris);
}

// An electric zap: a buzzing FM fall, a fluttering hiss and sparks.
void Zap(Buffer& b, Random& r, double start, double freq, double length)
{
    // Three layers share start and length. The buzz drops to 35 percent of its pitch, 1400 to 490,
    // while its modulation calms from 6 to 1, so it begins harsh and ends nearly plain.
    Tone buzz;
    buzz.start = start;
    buzz.length = length;
    buzz.freq = freq;
    buzz.freqEnd = freq * 0.35;
    buzz.amp = 0.3;
    buzz.env = {0.002, length * 0.1, length * 0.3};
    buzz.fmRatio = 0.5;
    buzz.fmIndex = 6;
    buzz.fmIndexEnd = 1;
    Add(b, buzz);
    Noise hiss;
    hiss.start = start;
    hiss.length = length * 0.85;
    hiss.amp = 0.45;
    hiss.env = {0.001, 0, length * 0.22};
    hiss.filter = Filter::BandPass;
    hiss.cutoff = 4500;
    hiss.q = 0.6;
    // The flutter rate is drawn just before the noise seed. Reordering these two draws would alter
    // both the hiss and the sparks after it.
    hiss.tremoloRate = 55 + 20 * r.Unit();
    hiss.tremoloDepth = 0.8;
    hiss.seed = r.Next();
    Add(b, hiss);
    Crackle sparks;
    sparks.start = start;
    sparks.length = length;
    sparks.amp = 0.35;
    sparks.rate = 900;
    sparks.cutoff = 5000;
    sparks.env = {0.001, 0, length * 0.35};
    sparks.seed = r.Next();
    Add(b, sparks);
}

// A run of birds bursting: a pop and a chord rising with the size of the moment.
Buffer Burst(Random& r, double popFreq, std::vector<double> notes, double sparkle)
{
    // Layers a pop, a puff of noise and one FM tone per entry in notes. The caller controls how
    // big the moment feels through a higher popFreq, more or higher notes, and sparkle.
    Buffer b;
    Pop(b, 0, popFreq, 0.55, r.Next());
    Noise puff;
    puff.length = 0.14;
    puff.amp = 0.3;
    puff.env = {0.001, 0, 0.04};
    puff.filter = Filter::BandPass;
    puff.cutoff = 1500;
    puff.cutoffEnd = 400;
    puff.seed = r.Next();
    Add(b, puff);
    for (size_t i = 0; i < notes.size(); ++i) {
        Tone t;
        // Notes enter 30 milliseconds apart, at 0.015, 0.045 and 0.075 seconds for a chord of
        // three, so the chord is heard as a quick upward flick.
        t.start = 0.015 + 0.03 * static_cast<double>(i);
        t.length = 0.5;
        t.freq = Hz(notes[i]);
        t.amp = 0.3;
        t.env = {0.001, 0, 0.09 + 0.03 * sparkle};
        t.fmRatio = 2;
        t.fmIndex = 1.8;
        t.fmIndexEnd = 0;
        Add(b, t);
    }
    // With sparkle at 0 no glitter is added and no seed is drawn. At 2 it lasts 0.45 seconds at a
    // level of 0.24.
    if (sparkle > 0) {
        Crackle glitter;
        glitter.start = 0.03;
        glitter.length = 0.25 + 0.1 * sparkle;
        glitter.amp = 0.12 * sparkle;
        glitter.rate = 250;
        glitter.cutoff = 7500;
        glitter.env = {0.01, 0, 0.1 + 0.04 * sparkle};
        glitter.seed = r.Next();
        Add(b, glitter);
    }
    return b;
}

// ---- The effects ------------------------------------------------------------------

Buffer BackTaken(Random& r)
{
    // A rewind: a chord rung backwards, swelling into the moment, over a rising rush.
    Buffer bell;
    Bell(bell, 0, 84, 0.35, 0.25);
    Bell(bell, 0, 91, 0.25, 0.2);
    // The cut has to come before the reversal. The longer bell rings for 1.25 seconds, so
    // reversing it whole would place its strike at 1.25; trimmed to 0.45, the strike ends up at
    // 0.45 seconds, where the rush ends and the pop sounds.
    bell.resize(static_cast<size_t>(Samples(0.45)));
    Reverse(bell);
    Buffer b;
    Mix(b, bell, 0);
    Whoosh(b, 0, 0.45, 400, 2500, 0.3, r.Next());
    Pop(b, 0.45, 600, 0.25, r.Next());
    return b;
}

// Uses the same explosion as the bomb at size 0.3, with a narrow crunch at 650 Hz on top to make
// it sound like something breaking.
Buffer BlackKaput(Random& r)
{
    Buffer b;
    Explosion(b, r, 0.3);
    Noise crunch;
    crunch.length = 0.15;
    crunch.amp = 0.5;
    crunch.env = {0.001, 0.01, 0.05};
    crunch.filter = Filter::BandPass;
    crunch.cutoff = 650;
    crunch.q = 1.5;
    crunch.seed = r.Next();
    Add(b, crunch);
    return b;
}

Buffer BombBlast(Random& r)
{
    Buffer b;
    Explosion(b, r, 1.0);
    return b;
}

Buffer BombFuse(Random& r)
{
    // A fuse spitting sparks while the bomb waits in the gun.
    Buffer b;
    Noise hiss;
    hiss.length = 1.15;
    hiss.amp = 0.35;
    // The hold value of 10 is far longer than the 1.15 seconds of sound, so the level stays flat
    // to the end. A fade here would be heard as a dip on every turn of the loop.
    hiss.env = {0.0001, 10, 1};
    hiss.filter = Filter::BandPass;
    hiss.cutoff = 5000;
    hiss.q = 0.6;
    hiss.tremoloRate = 7;
    hiss.tremoloDepth = 0.35;
    hiss.seed = r.Next();
    Add(b, hiss);
    Crackle spit;
    spit.length = 1.15;
    spit.amp = 0.5;
    spit.rate = 60;
    spit.cutoff = 3000;
    spit.env = {0.0001, 10, 1};
    spit.seed = r.Next();
    Add(b, spit);
    return MakeLoop(b, 0.15);
}

Buffer BonusBarFull(Random& r)
{
    // The bar is full and the skull rises: a swelling rush into a dark, shining chord.
    Buffer b;
    Noise swell;
    swell.length = 0.3;
    swell.amp = 0.3;
    // The swell climbs for 0.26 seconds, and the chord and the bell both start at 0.26, so the
    // rush peaks as they strike. Change one of these times and the others must follow.
    swell.env = {0.26, 0, 0.02};
    swell.filter = Filter::BandPass;
    swell.cutoff = 250;
    swell.cutoffEnd = 1400;
    swell.seed = r.Next();
    Add(b, swell);
    // The notes lie 3 and 4 semitones apart, a minor triad, and the modulator at 1.4 times the
    // carrier adds inharmonic tones. Together they give the dark colour.
    for (double note : {57.0, 60.0, 64.0}) {
        Tone t;
        t.start = 0.26;
        t.length = 0.7;
        t.freq = Hz(note);
        t.amp = 0.18;
        t.env = {0.01, 0.05, 0.25};
        t.fmRatio = 1.4;
        t.fmIndex = 2;
        t.fmIndexEnd = 0.4;
        Add(b, t);
    }
    Bell(b, 0.26, 81, 0.2, 0.25);
    return b;
}

Buffer BonusElement(Random& r)
{
    // The trail arrives and the bird now carries a bonus: two sparkling dings.
    Buffer b;
    Bell(b, 0, 88, 0.35, 0.16);
    Bell(b, 0.08, 95, 0.3, 0.18);
    Crackle glitter;
    glitter.length = 0.3;
    glitter.amp = 0.15;
    glitter.rate = 150;
    glitter.cutoff = 7000;
    glitter.env = {0.01, 0, 0.1};
    glitter.seed = r.Next();
    Add(b, glitter);
    // The echo works on what is already in the buffer, so it comes last to repeat both bells and
    // the glitter.
    Echo(b, 0.07, 0.25, 0.25);
    return b;
}

Buffer BrothersHit(Random& r)
{
    Buffer b;
    Thump(b, 0, 150, 60, 0.7, 0.07);
    Noise slap;
    slap.length = 0.12;
    slap.amp = 0.5;
    slap.env = {0.001, 0, 0.035};
    slap.cutoff = 2500;
    slap.cutoffEnd = 400;
    slap.seed = r.Next();
    Add(b, slap);
    Pop(b, 0.01, 600, 0.25, r.Next());
    return b;
}

Buffer BrothersTaken(Random& r)
{
    // The brothers arrive: two drum beats and a horn call.
    Buffer b;
    // Each beat draws its own noise seed, so the two strokes are not exact copies.
    for (double at : {0.0, 0.12}) {
        Thump(b, at, 140, 70, 0.6, 0.08);
        Noise skin;
        skin.start = at;
        skin.length = 0.06;
        skin.amp = 0.25;
        skin.env = {0.001, 0, 0.015};
        skin.filter = Filter::BandPass;
        skin.cutoff = 400;
        skin.seed = r.Next();
        Add(b, skin);
    }
    // The first horn rings until 0.71 seconds, under the second that enters at 0.38, five
    // semitones higher. The second runs to 1.03, beyond the 0.8 that the table gives as the
    // longest length.
    Horn(b, 0.24, 0.12, 67, 0.3);
    Horn(b, 0.38, 0.3, 72, 0.3);
    return b;
}

// Nothing is drawn here, but the parameter must stay, unnamed, because the table's function
// pointer requires this signature.
Buffer CoinSpawn(Random&)
{
    Buffer b;
    Metal(b, 0, 3100, 0.4, 0.07, {{1, 1, 1}, {1.34, 0.5, 0.7}, {2.1, 0.3, 0.5}});
    Metal(b, 0.06, 3900, 0.3, 0.08, {{1, 1, 1}, {1.34, 0.5, 0.7}, {2.1, 0.3, 0.5}});
    return b;
}

Buffer CoinCaught(Random& r)
{
    Buffer b;
    // The coins here are tuned notes with whole-number partials, the second five semitones above
    // the first, so the catch rings clear and rising; CoinSpawn uses uneven ratios and so sounds
    // more like raw metal.
    Metal(b, 0, Hz(95), 0.35, 0.1, {{1, 1, 1}, {2.0, 0.4, 0.6}, {3.0, 0.2, 0.4}});
    Metal(b, 0.07, Hz(100), 0.35, 0.14, {{1, 1, 1}, {2.0, 0.4, 0.6}, {3.0, 0.2, 0.4}});
    Crackle glitter;
    glitter.start = 0.05;
    glitter.length = 0.2;
    glitter.amp = 0.12;
    glitter.rate = 200;
    glitter.cutoff = 8000;
    glitter.env = {0.005, 0, 0.07};
    glitter.seed = r.Next();
    Add(b, glitter);
    return b;
}

Buffer RevealDing(Random&)
{
    // One line of the results appears.
    Buffer b;
    Tone t;
    t.length = 0.7;
    t.freq = Hz(86);
    t.amp = 0.4;
    t.env = {0.001, 0, 0.2};
    t.partials = {{1, 1, 1}, {2.0, 0.3, 0.7}, {4.0, 0.15, 0.4}};
    Add(b, t);
    // The faint bell is 12 semitones above the main tone, an octave, so it brightens the ding
    // without adding a new note.
    Bell(b, 0, 98, 0.1, 0.12);
    return b;
}

Buffer Splashdown(Random& r)
{
    // A little bird drops into the sea: a plop and a splash.
    Buffer b;
    Tone plop;
    plop.length = 0.15;
    plop.freq = 350;
    // The pitch rises from 350 to 1300 Hz in 60 milliseconds, which the ear takes for a drop
    // closing over air; a falling glide would sound like a thump.
    plop.freqEnd = 1300;
    plop.glide = 0.06;
    plop.amp = 0.6;
    plop.env = {0.001, 0, 0.05};
    Add(b, plop);
    Splash(b, r, 0.01, 0.3);
    return b;
}

Buffer ButtonClick(Random& r)
{
    Buffer b;
    Pluck p;
    p.length = 0.2;
    p.freq = Hz(76);
    p.amp = 0.5;
    p.brightness = 0.7;
    p.sustain = 0.985;
    p.seed = r.Next();
    Add(b, p);
    Noise click;
    click.length = 0.012;
    click.amp = 0.25;
    click.env = {0.0005, 0, 0.003};
    click.filter = Filter::BandPass;
    click.cutoff = 2500;
    click.seed = r.Next();
    Add(b, click);
    Thump(b, 0, 900, 600, 0.15, 0.015);
    return b;
}

// The table calls this with 1100, 1400 and 1750 Hz to get three different strikes from one recipe.
Buffer Lightning(Random& r, double freq)
{
    Buffer b;
    Zap(b, r, 0, freq, 0.3);
    return b;
}

Buffer ColourBombTaken(Random& r)
{
    // Charging up: a rising buzz, crackling harder, then the first zap.
    Buffer b;
    Tone charge;
    charge.length = 0.45;
    charge.freq = 180;
    charge.freqEnd = 1400;
    charge.amp = 0.25;
    // The rise of 0.3 and the hold of 0.15 add up to the full 0.45 seconds, so the charge is still
    // at its loudest when the zap cuts in at 0.42.
    charge.env = {0.3, 0.15, 0.1};
    charge.fmRatio = 0.5;
    charge.fmIndex = 4;
    charge.tremoloRate = 30;
    charge.tremoloDepth = 0.5;
    Add(b, charge);
    Crackle sparks;
    sparks.length = 0.45;
    sparks.amp = 0.25;
    sparks.rate = 400;
    sparks.cutoff = 4500;
    sparks.env = {0.3, 0.1, 0.1};
    sparks.seed = r.Next();
    Add(b, sparks);
    Zap(b, r, 0.42, 1500, 0.18);
    return b;
}

Buffer ChainArrives(Random& r)
{
    // Birds marching in: three quick cheeps.
    Buffer b;
    const double starts[] = {0, 0.11, 0.2};
    for (double at : starts) {
        // One random factor is used for both halves of a cheep. The rise ends at 4200 * lift and
        // the fall starts there 5 milliseconds before the rise is over, so separate factors would
        // put a jump in the middle.
        const double lift = 1.0 + 0.06 * r.Signed();
        Chirp(b, at, 0.05, 2600 * lift, 4200 * lift, 0.35);
        Chirp(b, at + 0.045, 0.035, 4200 * lift, 3300 * lift, 0.3);
    }
    return b;
}

Buffer DaggerHit(Random& r)
{
    Buffer b;
    Thump(b, 0, 220, 90, 0.5, 0.05);
    Noise thunk;
    thunk.length = 0.1;
    thunk.amp = 0.5;
    thunk.env = {0.001, 0, 0.03};
    thunk.filter = Filter::BandPass;
    thunk.cutoff = 1200;
    thunk.q = 1.5;
    thunk.seed = r.Next();
    Add(b, thunk);
    Metal(b, 0, 2600, 0.12, 0.05, {{1, 1, 1}, {1.48, 0.6, 0.7}});
    return b;
}

Buffer DaggerThrow(Random& r)
{
    Buffer b;
    Whoosh(b, 0, 0.18, 1500, 6500, 0.6, r.Next(), 2.0);
    Metal(b, 0.02, 3400, 0.08, 0.06, {{1, 1, 1}, {1.51, 0.5, 0.8}});
    return b;
}

// The ring and the scrape both start at 0.18 seconds, just before the 0.2 second swish ends, so
// the movement seems to cause the sound. The arguments set the sweep and the ring.
Buffer BladeShing(Random& r, double swishFrom, double swishTo, double ring, double amp)
{
    Buffer b;
    Whoosh(b, 0, 0.2, swishFrom, swishTo, 0.5, r.Next(), 1.5);
    Metal(b, 0.18, ring, amp, 0.22, {{1, 1, 1}, {1.52, 0.7, 0.8}, {2.37, 0.5, 0.6}, {3.11, 0.3, 0.5}});
    Noise scrape;
    scrape.start = 0.18;
    scrape.length = 0.2;
    scrape.amp = 0.2;
    scrape.env = {0.002, 0, 0.06};
    scrape.filter = Filter::HighPass;
    scrape.cutoff = 5000;
    scrape.seed = r.Next();
    Add(b, scrape);
    return b;
}

Buffer SwordClang(Random& r)
{
    Buffer b;
    Whoosh(b, 0, 0.2, 600, 2600, 0.5, r.Next(), 1.5);
    // Keeps the timing of BladeShing, but the ring is lower at 1250 Hz with wider-spaced partials,
    // and a short thump lands with it, so it is heard as two blades meeting.
    Metal(b, 0.18, 1250, 0.3, 0.28, {{1, 1, 1}, {2.41, 0.6, 0.7}, {3.27, 0.45, 0.5}, {4.9, 0.25, 0.35}});
    Thump(b, 0.18, 420, 300, 0.15, 0.02);
    return b;
}

Buffer DaggersTaken(Random& r)
{
    Buffer b = BladeShing(r, 2000, 7000, 2100, 0.22);
    // A second, higher ring 0.12 seconds after the first one suggests more than one blade.
    Metal(b, 0.3, 2800, 0.12, 0.2, {{1, 1, 1}, {1.52, 0.7, 0.8}, {2.37, 0.5, 0.6}});
    return b;
}

Buffer Defeat(Random&)
{
    // The chain reached the hole: a slow, sinking horn, the last note wavering.
    Buffer b;
    // The horns start at 0, 0.32 and 0.64 and sink a semitone each time. The last note continues
    // both patterns, with 64 at 0.96, but is built by hand to get a vibrato depth of 0.35 in place
    // of the 0.08 that Horn sets.
    const double notes[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i)
        Horn(b, 0.32 * i, 0.22, notes[i], 0.3, 1.6);
    Tone last;
    last.start = 0.96;
    last.length = 1.05;
    last.freq = Hz(64);
    last.amp = 0.32;
    last.env = {0.04, 0.55, 0.18};
    last.fmRatio = 1;
    last.fmIndex = 1.6;
    last.fmIndexEnd = 0.6;
    last.vibratoRate = 5;
    last.vibratoDepth = 0.35;
    Add(b, last);
    Thump(b, 0.96, 90, 55, 0.35, 0.12);
    Echo(b, 0.14, 0.2, 0.2);
    return b;
}

Buffer BonusReleased(Random& r)
{
    // A bonus pops out of a bird: a pop and a glittering run upwards.
    Buffer b;
    Pop(b, 0, 520, 0.5, r.Next());
    const double notes[] = {84, 88, 91};
    // Three notes of a major chord enter at 0.04, 0.08 and 0.12 seconds, after the pop's own 30
    // millisecond drop is over.
    for (int i = 0; i < 3; ++i) {
        Tone t;
        t.start = 0.04 + 0.04 * i;
        t.length = 0.2;
        t.freq = Hz(notes[i]);
        t.amp = 0.25;
        t.env = {0.002, 0, 0.06};
        t.partials = {{1, 1, 1}, {2, 0.2, 0.5}};
        Add(b, t);
    }
    return b;
}

Buffer BaboonBite(Random& r)
{
    Buffer b;
    // Two bites 0.09 seconds apart. Crunch and bits last at most 0.08, so a small gap keeps the
    // bites separate, while the low thumps overlap and join them.
    for (double at : {0.0, 0.09}) {
        Noise crunch;
        crunch.start = at;
        crunch.length = 0.08;
        crunch.amp = 0.5;
        crunch.env = {0.002, 0, 0.04};
        crunch.filter = Filter::BandPass;
        crunch.cutoff = 900;
        crunch.q = 0.9;
        crunch.seed = r.Next();
        Add(b, crunch);
        Crackle bits;
        bits.start = at;
        bits.length = 0.06;
        bits.amp = 0.3;
        bits.rate = 800;
        bits.cutoff = 2000;
        bits.env = {0.001, 0, 0.03};
        bits.seed = r.Next();
        Add(b, bits);
        Thump(b, at, 180, 90, 0.35, 0.04);
    }
    return b;
}

Buffer BaboonCall(Random&)
{
    // The baboon: "ooh, ooh, aah" (a voice that opens up on the last call).
    Buffer b;
    struct Call {
        double start, length, from, to, brightness;
    };
    // The calls end before the next one begins, at 0.16 against 0.2 and 0.36 against 0.42, which
    // leaves the breaths between them. The third is longer and higher, and its stronger modulation
    // is what opens up the voice.
    const Call calls[] = {{0, 0.16, 330, 440, 0.8}, {0.2, 0.16, 350, 470, 0.8}, {0.42, 0.3, 520, 820, 2.4}};
    for (const Call& c : calls) {
        Tone t;
        t.start = c.start;
        t.length = c.length;
        t.freq = c.from;
        t.freqEnd = c.to;
        t.glide = c.length * 0.5;
        t.amp = 0.35;
        t.env = {0.02, c.length * 0.5, c.length * 0.25};
        t.fmRatio = 1;
        t.fmIndex = c.brightness;
        t.vibratoRate = 7;
        t.vibratoDepth = 0.5;
        Add(b, t);
    }
    return b;
}

Buffer Firework(Random& r)
{
    Buffer b;
    Thump(b, 0, 200, 60, 0.5, 0.06);
    Noise bang;
    bang.length = 0.3;
    bang.amp = 0.5;
    bang.env = {0.001, 0, 0.1};
    bang.cutoff = 4000;
    bang.cutoffEnd = 300;
    bang.seed = r.Next();
    Add(b, bang);
    Crackle sparkle;
    sparkle.start = 0.05;
    sparkle.length = 0.9;
    sparkle.amp = 0.45;
    sparkle.rate = 400;
    sparkle.cutoff = 6000;
    sparkle.env = {0.08, 0.15, 0.25};
    sparkle.seed = r.Next();
    Add(b, sparkle);
    // The copy carries over the start, length and envelope, so both crackles swell and fade
    // together. It needs its own seed, or it would be built from the same random sequence as the
    // first.
    Crackle low = sparkle;
    low.amp = 0.3;
    low.rate = 150;
    low.cutoff = 3000;
    low.seed = r.Next();
    Add(b, low);
    return b;
}

Buffer FlushWave(Random& r)
{
    // The wave of colour washing over the chain.
    Buffer b;
    Noise wave;
    wave.length = 0.55;
    wave.amp = 0.6;
    wave.env = {0.12, 0.05, 0.18};
    wave.filter = Filter::BandPass;
    // The band sweeps up from 350 to 2600 Hz while the low body noise stays in place, so the wave
    // seems to pass over rather than just get louder.
    wave.cutoff = 350;
    wave.cutoffEnd = 2600;
    wave.q = 0.8;
    wave.seed = r.Next();
    Add(b, wave);
    Noise body;
    body.length = 0.5;
    body.amp = 0.3;
    body.env = {0.02, 0.1, 0.2};
    body.cutoff = 900;
    body.seed = r.Next();
    Add(b, body);
    Bubbles(b, r, 0.05, 0.35, 10, 300, 900, 0.18);
    return b;
}

Buffer FlushWaiting(Random& r)
{
    // Water bubbling in the waiting flush bird.
    Buffer b;
    Noise water;
    water.length = 1.4;
    water.amp = 0.25;
    water.env = {0.0001, 10, 1};
    water.cutoff = 600;
    water.q = 0.5;
    water.seed = r.Next();
    Add(b, water);
    // The bubbles start within 1.35 seconds and last 0.045, so the latest ends at 1.395, still
    // inside the 1.4 seconds of water.
    Bubbles(b, r, 0.0, 1.35, 20, 250, 700, 0.2);
    return MakeLoop(b, 0.2);
}

Buffer BarFull(Random&)
{
    Buffer b;
    const double notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        Bell(b, 0.07 * i, notes[i], 0.35, 0.25);
    // The bells step every 0.07 seconds through a major chord, and this fifth one takes the next
    // step, 4 * 0.07 = 0.28, with a longer decay to close the run.
    Bell(b, 0.28, 88, 0.25, 0.35);
    Echo(b, 0.11, 0.3, 0.3);
    return b;
}

Buffer GuideTaken(Random&)
{
    // The aiming line switches on: a rising, shimmering scan.
    Buffer b;
    // The second tone keeps 1.5 times the first throughout, 750 to 3900 Hz against 500 to 2600, so
    // the two glide as a fixed fifth. Comparing ratio with 1.0 is exact because it is the same
    // literal.
    for (double ratio : {1.0, 1.5}) {
        Tone t;
        t.length = 0.45;
        t.freq = 500 * ratio;
        t.freqEnd = 2600 * ratio;
        t.glide = 0.3;
        t.amp = ratio == 1.0 ? 0.3 : 0.12;
        t.env = {0.01, 0.25, 0.1};
        t.fmRatio = 3;
        t.fmIndex = 1.5;
        t.fmIndexEnd = 0.3;
        t.tremoloRate = 16;
        t.tremoloDepth = 0.3;
        Add(b, t);
    }
    return b;
}

Buffer AxesThrown(Random& r)
{
    // Spinning axes: a whoosh that throbs with every turn.
    Buffer b;
    Noise spin;
    spin.length = 0.45;
    spin.amp = 0.5;
    spin.env = {0.1, 0.1, 0.15};
    spin.filter = Filter::BandPass;
    spin.cutoff = 700;
    spin.cutoffEnd = 1600;
    spin.q = 2;
    spin.tremoloRate = 14;
    spin.tremoloDepth = 0.85;
    spin.seed = r.Next();
    Add(b, spin);
    // The copy repeats the length, envelope and throb rate of spin, so both layers beat together
    // at 14 per second, about six throbs in 0.45 seconds. Resetting cutoffEnd drops the 1600 that
    // would otherwise be carried over.
    Noise edge = spin;
    edge.amp = 0.25;
    edge.cutoff = 2500;
    edge.cutoffEnd = 0;
    edge.q = 1.5;
    edge.tremoloDepth = 0.7;
    edge.seed = r.Next();
    Add(b, edge);
    return b;
}

Buffer IndianTaken(Random& r)
{
    // Tom-toms: DUM dum dum DUM.
    Buffer b;
    struct Beat {
        double at, from, to, amp;
    };
    // Four beats, evenly 0.15 seconds apart. The outer two are lower and louder, and the skin
    // noise follows each beat's level at 40 percent: 0.24 for the strong ones and 0.16 for the
    // weak.
    const Beat beats[] = {{0, 110, 75, 0.6}, {0.15, 140, 95, 0.4}, {0.3, 140, 95, 0.4}, {0.45, 110, 75, 0.6}};
    for (const Beat& beat : beats) {
        Thump(b, beat.at, beat.from, beat.to, beat.amp, 0.09);
        Noise skin;
        skin.start = beat.at;
        skin.length = 0.05;
        skin.amp = beat.amp * 0.4;
        skin.env = {0.001, 0, 0.012};
        skin.filter = Filter::BandPass;
        skin.cutoff = 450;
        skin.seed = r.Next();
        Add(b, skin);
    }
    return b;
}

Buffer LetterHit(Random& r)
{
    Buffer b;
    Tone t;
    t.length = 0.1;
    t.freq = 1250;
    t.amp = 0.5;
    t.env = {0.0008, 0, 0.025};
    t.partials = {{1, 1, 1}, {2.7, 0.3, 0.4}};
    Add(b, t);
    Noise click;
    click.length = 0.008;
    click.amp = 0.15;
    click.env = {0.0005, 0, 0.002};
    click.filter = Filter::BandPass;
    click.cutoff = 4000;
    click.seed = r.Next();
    Add(b, click);
    return b;
}

Buffer LifeAdded(Random&)
{
    Buffer b;
    const double notes[] = {76, 79, 88, 84, 86, 91};
    // Notes start every 0.055 seconds but last 0.09, so each runs into the next. Only the sixth
    // gets 0.2 seconds, to give the run an ending.
    for (int i = 0; i < 6; ++i)
        Chip(b, 0.055 * i, i == 5 ? 0.2 : 0.09, notes[i], 0.25);
    Echo(b, 0.09, 0.25, 0.3);
    return b;
}

Buffer NoMatch(Random& r)
{
    // The shot joins the chain without a match: a dull wooden knock.
    Buffer b;
    Thump(b, 0, 300, 170, 0.5, 0.04);
    Pluck p;
    p.length = 0.15;
    // This pitch is given directly in hertz, not as a note number passed through Hz.
    p.freq = 196;
    p.amp = 0.35;
    p.brightness = 0.3;
    p.sustain = 0.98;
    p.seed = r.Next();
    Add(b, p);
    return b;
}

Buffer FlyAway(Random& r)
{
    // A miss: the little bird whistles away out of the screen.
    Buffer b;
    Tone whistle;
    whistle.length = 0.4;
    whistle.freq = 2200;
    whistle.freqEnd = 700;
    whistle.amp = 0.4;
    whistle.env = {0.02, 0.1, 0.12};
    whistle.partials = {{1, 1, 1}, {2, 0.1, 1}};
    whistle.vibratoRate = 9;
    whistle.vibratoDepth = 0.4;
    Add(b, whistle);
    Whoosh(b, 0, 0.25, 2500, 900, 0.12, r.Next());
    return b;
}

Buffer PauseTaken(Random& r)
{
    // Time freezes: an icy rush, then a glassy chord that shimmers.
    Buffer b;
    Noise rush;
    rush.length = 0.22;
    rush.amp = 0.2;
    // The rush rises for 0.2 seconds, exactly until the chord starts at 0.2, so the chord seems to
    // break out of it.
    rush.env = {0.2, 0, 0.02};
    rush.filter = Filter::HighPass;
    rush.cutoff = 3000;
    rush.seed = r.Next();
    Add(b, rush);
    for (double note : {88.0, 95.0, 104.0}) {
        Tone t;
        t.start = 0.2;
        t.length = 1.2;
        t.freq = Hz(note);
        t.amp = 0.18;
        t.env = {0.002, 0, 0.28};
        // The 3.01 partial lies slightly off a whole multiple, so the tones do not lock into a
        // plain harmonic sound; the tremolo adds the visible shimmer on top.
        t.partials = {{1, 1, 1}, {2.0, 0.3, 0.6}, {3.01, 0.15, 0.4}};
        t.tremoloRate = 12;
        t.tremoloDepth = 0.35;
        Add(b, t);
    }
    return b;
}

Buffer SpringBounce(Random&)
{
    // The boat's spring board: boing.
    Buffer b;
    Tone t;
    t.length = 0.45;
    t.freq = 140;
    t.freqEnd = 330;
    t.glide = 0.12;
    t.amp = 0.5;
    t.env = {0.002, 0.05, 0.15};
    t.partials = {{1, 1, 1}, {2, 0.3, 0.6}};
    t.vibratoRate = 13;
    // A vibrato this deep, 1.5 against the 0.08 of Horn, is the wobble of the spring itself and
    // the main thing that makes the sound.
    t.vibratoDepth = 1.5;
    Add(b, t);
    Thump(b, 0, 120, 70, 0.3, 0.04);
    return b;
}

Buffer LostInSea(Random& r)
{
    Buffer b;
    // The same splash as in Splashdown at twice its level, with a thump and a falling tone added,
    // so losing something sounds heavier than a bird dropping in.
    Splash(b, r, 0, 0.6);
    Thump(b, 0, 160, 70, 0.4, 0.08);
    Tone sad;
    sad.start = 0.05;
    sad.length = 0.4;
    sad.freq = 700;
    sad.freqEnd = 330;
    sad.glide = 0.3;
    sad.amp = 0.2;
    sad.env = {0.01, 0.15, 0.1};
    sad.partials = {{1, 1, 1}, {2, 0.15, 0.6}};
    Add(b, sad);
    return b;
}

Buffer RainbowBurst(Random& r)
{
    Buffer b;
    Pop(b, 0, 700, 0.45, r.Next());
    const double notes[] = {84, 88, 91, 96, 100};
    // The bells are only 0.025 seconds apart with a decay of 0.2, so all five are still ringing
    // when the last enters at 0.12, and they blend into one chord.
    for (int i = 0; i < 5; ++i)
        Bell(b, 0.02 + 0.025 * i, notes[i], 0.2, 0.2);
    Crackle glitter;
    glitter.length = 0.5;
    glitter.amp = 0.2;
    glitter.rate = 200;
    glitter.cutoff = 8000;
    glitter.env = {0.005, 0, 0.2};
    glitter.seed = r.Next();
    Add(b, glitter);
    Echo(b, 0.08, 0.25, 0.25);
    return b;
}

Buffer RainbowTaken(Random& r)
{
    // A harp glissando up two octaves of the pentatonic scale.
    Buffer b;
    const double notes[] = {72, 74, 76, 79, 81, 84, 86, 88, 91, 93, 96};
    // Eleven strings 0.035 seconds apart span 24 semitones; the last starts at 0.35 and ends at
    // 0.85. Each pluck draws its own seed, so the strings do not share one noise burst.
    for (int i = 0; i < 11; ++i) {
        Pluck p;
        p.start = 0.035 * i;
        p.length = 0.5;
        p.freq = Hz(notes[i]);
        p.amp = 0.3;
        p.brightness = 0.6;
        p.sustain = 0.997;
        p.seed = r.Next();
        Add(b, p);
    }
    Echo(b, 0.1, 0.3, 0.3);
    return b;
}

Buffer RocketWaiting(Random& r)
{
    // The rocket's engine idling in the gun: rumble, an unsteady drone and hiss.
    Buffer b;
    Noise rumble;
    rumble.length = 1.2;
    rumble.amp = 0.9;
    rumble.env = {0.0001, 10, 1};
    rumble.cutoff = 220;
    rumble.seed = r.Next();
    Add(b, rumble);
    Tone drone;
    drone.length = 1.2;
    drone.freq = 55;
    drone.amp = 0.15;
    drone.env = {0.0001, 10, 1};
    // Partials 1 to 4 at falling levels give 55, 110, 165 and 220 Hz. The upper ones keep the
    // drone audible where 55 Hz alone is weak.
    drone.partials = {{1, 1, 1}, {2, 0.5, 1}, {3, 0.33, 1}, {4, 0.25, 1}};
    drone.vibratoRate = 5;
    drone.vibratoDepth = 0.3;
    Add(b, drone);
    Noise hiss;
    hiss.length = 1.2;
    hiss.amp = 0.12;
    hiss.env = {0.0001, 10, 1};
    hiss.filter = Filter::BandPass;
    hiss.cutoff = 1800;
    hiss.tremoloRate = 9;
    hiss.tremoloDepth = 0.5;
    hiss.seed = r.Next();
    Add(b, hiss);
    return MakeLoop(b, 0.2);
}

Buffer RocketLaunch(Random& r)
{
    Buffer b;
    Thump(b, 0, 160, 50, 0.6, 0.12);
    Noise roar;
    roar.length = 0.5;
    roar.amp = 0.5;
    roar.env = {0.01, 0.05, 0.12};
    roar.cutoff = 600;
    // The filter opens from 600 to 5000 Hz as the roar goes on, so the rocket seems to gain power
    // instead of dying away.
    roar.cutoffEnd = 5000;
    roar.seed = r.Next();
    Add(b, roar);
    Crackle sparks;
    sparks.length = 0.4;
    sparks.amp = 0.3;
    sparks.rate = 300;
    sparks.cutoff = 4000;
    sparks.env = {0.005, 0.05, 0.15};
    sparks.seed = r.Next();
    Add(b, sparks);
    return b;
}

Buffer Shot(Random& r)
{
    // A bird leaves the gun: a soft pop and a puff of air.
    Buffer b;
    Thump(b, 0, 520, 170, 0.5, 0.05);
    Noise puff;
    puff.length = 0.16;
    puff.amp = 0.35;
    puff.env = {0.002, 0, 0.05};
    puff.cutoff = 1800;
    puff.cutoffEnd = 500;
    puff.seed = r.Next();
    Add(b, puff);
    Whoosh(b, 0.01, 0.12, 1200, 2800, 0.2, r.Next());
    return b;
}

Buffer SpeedShot(Random& r)
{
    Buffer b;
    // Starts higher and ends sooner than the plain Shot: 900 to 260 Hz with a decay of 0.035,
    // against 520 to 170 with 0.05. That contrast is what tells the faster shot apart by ear.
    Thump(b, 0, 900, 260, 0.45, 0.035);
    Noise hiss;
    hiss.length = 0.12;
    hiss.amp = 0.3;
    hiss.env = {0.003, 0, 0.04};
    hiss.filter = Filter::HighPass;
    hiss.cutoff = 2500;
    hiss.cutoffEnd = 6000;
    hiss.seed = r.Next();
    Add(b, hiss);
    Whoosh(b, 0, 0.1, 2000, 5000, 0.25, r.Next());
    return b;
}

Buffer SlowTaken(Random&)
{
    // Slowing down: a chord sagging an octave, like a tape winding down.
    Buffer b;
    for (double note : {72.0, 76.0, 79.0}) {
        Tone t;
        t.length = 0.6;
        t.freq = Hz(note);
        // Each note falls by its own 12 semitones, 72 to 60 for the first, so the chord keeps its
        // shape while it sinks. The glide takes 0.55 of the 0.6 seconds, so it is still moving
        // almost to the end.
        t.freqEnd = Hz(note - 12);
        t.glide = 0.55;
        t.amp = 0.15;
        t.env = {0.01, 0.3, 0.2};
        t.partials = {{1, 1, 1}, {2, 0.5, 1}, {3, 0.3, 1}, {4, 0.2, 1}};
        Add(b, t);
    }
    return b;
}

Buffer LevelStart(Random&)
{
    // The level begins: a horn call, short-short-short-long.
    Buffer b;
    const double notes[] = {67, 72, 76};
    for (int i = 0; i < 3; ++i)
        Horn(b, 0.14 * i, 0.1, notes[i], 0.3);
    // The long note comes in at 3 * 0.14 = 0.42, on the beat of the short ones, and a thump marks
    // it as well as the first note.
    Horn(b, 0.42, 0.4, 79, 0.32);
    Thump(b, 0, 120, 70, 0.3, 0.06);
    Thump(b, 0.42, 120, 70, 0.35, 0.08);
    Echo(b, 0.12, 0.25, 0.25);
    return b;
}

Buffer Swap(Random&)
{
    // The two gun birds change places: bloop-blip.
    Buffer b;
    Tone up;
    up.length = 0.065;
    up.freq = 500;
    up.freqEnd = 950;
    up.amp = 0.45;
    up.env = {0.003, 0.03, 0.02};
    up.partials = {{1, 1, 1}, {3, 0.11, 1}};
    Add(b, up);
    // The second blip begins 5 milliseconds before the first ends and at the pitch the first
    // reached, 950 Hz, so the two join into one up-and-down gesture. It ends at 0.135 seconds,
    // inside the table's 0.14.
    Tone down = up;
    down.start = 0.06;
    down.length = 0.075;
    down.freq = 950;
    down.freqEnd = 520;
    down.amp = 0.4;
    Add(b, down);
    return b;
}

Buffer Trophy(Random& r)
{
    // A trophy: a rising sparkle, a bell arpeggio and a warm chord.
    Buffer b;
    Crackle rise;
    rise.length = 0.27;
    rise.amp = 0.2;
    rise.rate = 300;
    rise.cutoff = 7000;
    // The crackle climbs for 0.25 seconds and the first bell strikes at 0.25. The horns and the
    // glitter enter at 0.46, together with the last bell at 0.25 + 3 * 0.07, so shifting one group
    // means shifting all.
    rise.env = {0.25, 0, 0.03};
    rise.seed = r.Next();
    Add(b, rise);
    const double notes[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i)
        Bell(b, 0.25 + 0.07 * i, notes[i], 0.25, 0.3);
    for (double note : {72.0, 76.0, 79.0})
        Horn(b, 0.46, 0.5, note, 0.13, 1.8);
    Crackle glitter;
    glitter.start = 0.46;
    glitter.length = 0.7;
    glitter.amp = 0.12;
    glitter.rate = 150;
    glitter.cutoff = 8000;
    glitter.env = {0.01, 0.2, 0.2};
    glitter.seed = r.Next();
    Add(b, glitter);
    Echo(b, 0.12, 0.3, 0.3);
    return b;
}

Buffer Landed(Random&)
{
    Buffer b;
    Marimba(b, 0, 79, 0.45);
    Marimba(b, 0.09, 84, 0.45);
    // The bell is struck with the second marimba note and four semitones above it, so it brightens
    // the arrival and leaves the first note plain.
    Bell(b, 0.09, 88, 0.15, 0.15);
    Echo(b, 0.08, 0.2, 0.2);
    return b;
}

Buffer Thrown(Random& r)
{
    // A new element flies out of the boat.
    Buffer b;
    Whoosh(b, 0, 0.3, 500, 3000, 0.45, r.Next());
    Tone rise;
    rise.length = 0.3;
    rise.freq = 420;
    rise.freqEnd = 900;
    rise.glide = 0.2;
    rise.amp = 0.2;
    rise.env = {0.02, 0.05, 0.1};
    Add(b, rise);
    return b;
}

Buffer Warning(Random&)
{
    // The chain nears the hole: two short alarm beeps, falling.
    Buffer b;
    // Each beep lasts 0.11 seconds and they start 0.15 apart, which leaves 0.04 of silence between
    // them. The second ends at 0.26, the longest length the table allows.
    for (int i = 0; i < 2; ++i) {
        Tone beep;
        beep.start = 0.15 * i;
        beep.length = 0.11;
        beep.freq = Hz(i == 0 ? 81 : 77);
        beep.amp = 0.4;
        beep.env = {0.004, 0.06, 0.03};
        beep.fmRatio = 2;
        beep.fmIndex = 1.5;
        Add(b, beep);
    }
    return b;
}

Buffer Win(Random& r)
{
    // Level won: a rising fanfare, then the full chord under a shower of bells.
    Buffer b;
    const double run[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i)
        Horn(b, 0.13 * i, 0.1, run[i], 0.28);
    // The run steps every 0.13 seconds and this held note lands on the fourth step. It rings until
    // 1.19, so it still sounds when the full chord enters at 0.95 and no gap opens between the two
    // parts.
    Horn(b, 0.39, 0.45, 84, 0.3);
    for (double note : {72.0, 76.0, 79.0, 84.0})
        Horn(b, 0.95, 0.6, note, 0.12, 1.8);
    const double bells[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i)
        Bell(b, 0.95 + 0.06 * i, bells[i], 0.15, 0.3);
    Thump(b, 0.39, 110, 60, 0.3, 0.08);
    Thump(b, 0.95, 110, 60, 0.35, 0.1);
    Crackle glitter;
    glitter.start = 0.95;
    glitter.length = 0.8;
    glitter.amp = 0.1;
    glitter.rate = 150;
    glitter.cutoff = 8000;
    glitter.env = {0.01, 0.3, 0.2};
    glitter.seed = r.Next();
    Add(b, glitter);
    Echo(b, 0.13, 0.25, 0.25);
    return b;
}

// ---- The table ------------------------------------------------------------------------

// Loudness (largest 50 ms RMS) per category, matched within each.
constexpr double kInterface = -20;  // buttons and captions
constexpr double kLight = -18;      // shots, swaps, chirps, warnings
constexpr double kHit = -15;        // bursts, hits, coins, the bonus level's moments
constexpr double kBig = -13;        // explosions, lightning, sweeping effects
constexpr double kPower = -15;      // bonuses and helpers taken, bars filled
constexpr double kJingle = -16;     // start, win, defeat, trophy
// The quietest level of the table, 4 dB under the interface sounds, so that a bird waiting in the
// gun does not cover the play around it.
constexpr double kLoop = -24;       // what waits in the gun, looping

// One row ties an identifier to its recipe and its mastering. The recipe is a plain function
// pointer, so a lambda in the table cannot capture anything; values such as a pitch have to be
// written inside its body.
struct SoundRecipe {
    const char* id;
    double loudness;
    Buffer (*make)(Random&);
    bool looped;
    double longest;  // seconds; 0 for the loops, which keep their own length
};

// An identifier must start with SOUND_ and be unique even when case is ignored, because its
// remainder becomes the file name. It also seeds the recipe's random numbers, so renaming a sound
// changes its noise.
const SoundRecipe kSounds[] = {
    {"SOUND_BACK_TR", kPower, BackTaken, false, 0.6},
    {"SOUND_BLACK_KAPUT", kBig, BlackKaput, false, 0.7},
    {"SOUND_BOMB", kBig, BombBlast, false, 0.9},
    {"SOUND_BOMB_TR", kLoop, BombFuse, true, 0},
    {"SOUND_BONUS_BAR_FULL", kPower, BonusBarFull, false, 0.9},
    {"SOUND_BONUS_ELEM", kHit, BonusElement, false, 0.5},
    {"SOUND_BROTHERS", kHit, BrothersHit, false, 0.35},
    {"SOUND_BROTHERS_TR", kPower, BrothersTaken, false, 0.8},
    {"SOUND_BRULIK", kHit, CoinSpawn, false, 0.35},
    {"SOUND_BRULIK_1", kHit, CoinCaught, false, 0.5},
    {"SOUND_BRULIK_2", kHit, RevealDing, false, 0.5},
    {"SOUND_BULK", kLight, Splashdown, false, 0.45},
    {"SOUND_BUTTON", kInterface, ButtonClick, false, 0.15},
    {"SOUND_CBOMB", kBig, [](Random& r) { return Lightning(r, 1400); }, false, 0.3},
    {"SOUND_CBOMB1", kBig, [](Random& r) { return Lightning(r, 1100); }, false, 0.3},
    {"SOUND_CBOMB2", kBig, [](Random& r) { return Lightning(r, 1750); }, false, 0.3},
    {"SOUND_CBOMB_TR", kPower, ColourBombTaken, false, 0.6},
    {"SOUND_CICI", kLight, ChainArrives, false, 0.3},
    {"SOUND_DAGGER", kHit, DaggerHit, false, 0.25},
    {"SOUND_DAGGER_SHOT", kLight, DaggerThrow, false, 0.25},
    {"SOUND_DAGGER_TR", kPower, DaggersTaken, false, 0.6},
    {"SOUND_DEFEAT", kJingle, Defeat, false, 2.2},
    {"SOUND_ELEM_BONUS", kHit, BonusReleased, false, 0.35},
    {"SOUND_FENIX", kHit, BaboonBite, false, 0.3},
    {"SOUND_FENIX_TR", kPower, BaboonCall, false, 0.75},
    {"SOUND_FIREWORK", kBig, Firework, false, 0.9},
    {"SOUND_FLUSH", kBig, FlushWave, false, 0.55},
    {"SOUND_FLUSH_TR", kLoop, FlushWaiting, true, 0},
    {"SOUND_FULL_BAR", kPower, BarFull, false, 0.8},
    {"SOUND_GUIDE_TR", kPower, GuideTaken, false, 0.45},
    {"SOUND_INDIAN", kBig, AxesThrown, false, 0.45},
    {"SOUND_INDIAN_TR", kPower, IndianTaken, false, 0.7},
    {"SOUND_LETTERHIT", kInterface, LetterHit, false, 0.1},
    {"SOUND_LIVE_ADD", kPower, LifeAdded, false, 0.6},
    {"SOUND_NON_SL", kLight, NoMatch, false, 0.2},
    {"SOUND_OUT_SCREEN", kLight, FlyAway, false, 0.4},
    {"SOUND_PAUSE_TR", kPower, PauseTaken, false, 0.8},
    {"SOUND_PRIG_SKOK", kHit, SpringBounce, false, 0.45},
    {"SOUND_PROPAST", kHit, LostInSea, false, 0.5},
    {"SOUND_RAINBOW", kBig, RainbowBurst, false, 0.7},
    {"SOUND_RAINBOW_TR", kPower, RainbowTaken, false, 0.7},
    {"SOUND_ROCKET_TR", kLoop, RocketWaiting, true, 0},
    {"SOUND_ROCK_SHOT", kBig, RocketLaunch, false, 0.6},
    {"SOUND_SABRE_1", kPower, [](Random& r) { return BladeShing(r, 800, 3500, 1800, 0.25); }, false, 0.6},
    {"SOUND_SABRE_2", kPower, SwordClang, false, 0.7},
    {"SOUND_SHOT", kLight, Shot, false, 0.25},
    // A match made by a shot (and two spare takes of it), then the links of a chain
    // reaction, each a step higher.
    {"SOUND_SL0_0", kHit,
     [](Random& r) {
         // The three takes differ in pop frequency (700, 740 and 660) and in their two notes, so
         // repeated matches vary while staying in the same range. None of them has glitter.
         return Burst(r, 700, {79, 83}, 0);
     },
     false, 0.45},
    {"SOUND_SL0_1", kHit,
     [](Random& r) {
         return Burst(r, 740, {81, 84}, 0);
     },
     false, 0.45},
    {"SOUND_SL0_2", kHit,
     [](Random& r) {
         return Burst(r, 660, {77, 81}, 0);
     },
     false, 0.45},
    {"SOUND_SL1", kHit,
     [](Random& r) {
         // From here each link raises the pop, the notes and the sparkle together. At 0.5 the
         // glitter lasts 0.3 seconds at a level of 0.06, so it is only just present.
         return Burst(r, 760, {84, 88}, 0.5);
     },
     false, 0.5},
    {"SOUND_SL2", kHit,
     [](Random& r) {
         return Burst(r, 850, {88, 91}, 1);
     },
     false, 0.5},
    {"SOUND_SL3", kHit,
     [](Random& r) {
         return Burst(r, 950, {91, 96}, 1.5);
     },
     false, 0.5},
    {"SOUND_SL4", kHit,
     [](Random& r) {
         // The top link is the only one with three notes and has the highest sparkle, 2, so its
         // row also allows a longer sound than the other bursts.
         return Burst(r, 1060, {96, 100, 103}, 2);
     },
     false, 0.6},
    {"SOUND_SLOW_TR", kPower, SlowTaken, false, 0.6},
    {"SOUND_SPEED_SHOT", kLight, SpeedShot, false, 0.2},
    {"SOUND_START", kJingle, LevelStart, false, 1.1},
    {"SOUND_SWAP", kLight, Swap, false, 0.14},
    {"SOUND_TROFI", kJingle, Trophy, false, 1.6},
    {"SOUND_USPECH", kHit, Landed, false, 0.5},
    {"SOUND_VILET_NEW", kHit, Thrown, false, 0.3},
    {"SOUND_WARNING", kLight, Warning, false, 0.26},
    {"SOUND_WIN", kJingle, Win, false, 2.2},
};

// "SOUND_SL0_0" -> "sl0_0"
std::string FileName(const std::string& id)
{
    // Drops the first six characters, the length of "SOUND_", without checking them. An identifier
    // shorter than six would make substr throw.
    std::string name = id.substr(6);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

uint32_t Seed(const std::string& text)
{
    // The 32-bit FNV-1a hash: each byte is mixed in by exclusive or and then multiplied, and the
    // unsigned overflow is intended. Unlike std::hash it gives the same value with every standard
    // library, so a sound keeps its seed wherever the builder runs.
    uint32_t h = 2166136261u;
    for (char c : text)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

}  // namespace

// Takes each row through the same steps: seed, synthesise, master, write, register.
void BuildSounds(DataSet& set)
{
    for (const SoundRecipe& recipe : kSounds) {
        // Every sound starts its own generator from its identifier, so adding, removing or moving
        // rows leaves the other sounds' random draws unchanged.
        Random random(Seed(recipe.id));
        Buffer signal = recipe.make(random);
        // The signal is moved into Master and must not be used afterwards.
        const std::vector<int16_t> samples =
            Master(std::move(signal), {recipe.loudness, -3, recipe.looped, recipe.longest});
        const std::string path = "data/sound/" + FileName(recipe.id);
        // The file gets its extension here, while AddSound below receives the bare path; both must
        // come from the same string so that the registered name leads to the written file.
        set.WriteFile(path + ".wav", WavFile(samples));
        // Sounds are named without extension; the reader tries its formats in turn.
        set.AddSound(recipe.id, path);
    }
}

}  // namespace Builder
