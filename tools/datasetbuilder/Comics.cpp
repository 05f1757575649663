// The story pages. A small story in the tropical harbour: a storm of bombs comes to the
// island and marches the birds away in lines; the birds in the launcher cradle set out to
// free them place by place (the chapters' places), win helpers on the way, and sail home
// in the end. Each page is two panels drawn from a few scene pieces and the birds' own
// drawing, with caption boxes and a button bar left for the page screen.
#include "tools/datasetbuilder/Comics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/datasetbuilder/BirdsDraw.h"
#include "tools/datasetbuilder/BirdsKit.h"
#include "tools/datasetbuilder/ComicCast.h"
#include "tools/datasetbuilder/Paint.h"

namespace Builder {

namespace {

// Gives half turns and full circles their radians. With y running down in cairo, angles grow
// clockwise, so -kPi / 2 points straight up; the fronds, feathers, starfish and door arch below
// all count on that.
constexpr double kPi = 3.14159265358979323846;

// A small fixed-seed generator for scattered details (stars, rain, sparkles).
class Scatter {
public:
    // The generator below is an xorshift, which can't leave a state of zero, so adding 1 lets seed
    // 0 start from 1. The same seed gives the same sequence, so each scene piece names its own
    // fixed seed.
    explicit Scatter(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    double Next()
    {
        // Each shift works on the result of the one before, in unsigned arithmetic that drops the
        // overflowing bits. Changing a shift or the order changes the numbers, and with them the
        // place of each star, wave, raindrop, coin and crystal.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Keeps the low 24 bits and divides by 2 to the 24th, so the result runs from 0 up to but
        // not including 1: the largest is 16777215 / 16777216. Callers multiply by a range and
        // stay inside it.
        return (state_ & 0xFFFFFF) / double(0x1000000);
    }

private:
    uint32_t state_;
};

// The look of a place: the morning harbour, then the six places the chapters visit.
struct Place {
    // Colours are packed as 0xRRGGBB for FromHex. The sky blends from skyTop at the panel's top
    // edge to skyLow at the horizon.
    uint32_t skyTop, skyLow;
    // Because 0 is the mark for no sea, a pure black sea can't be asked for; Landscape tests this
    // value before it calls Sea.
    uint32_t sea;     // 0: no sea (the ground runs to the horizon)
    uint32_t ground;  // sand, grass or rock in front
    uint32_t far;     // far islands, hills or cave walls
    bool sun;
    bool moon;
    bool palms;
    bool rain;
    bool volcano;
    bool cave;
};

// The index is the place number: 0 is the harbour and 1 to 6 match the stage numbers that Pages
// passes straight to Landscape. The rows are filled by position, so a new field in the middle of
// Place would shift the flags of all seven.
const Place kPlaces[7] = {
    {0x7CC6F0, 0xFFE6BE, 0x2D9CC6, 0xF2D49B, 0x5E9E7A, true, false, true, false, false, false},   // harbour
    {0x8ACF9A, 0xE4F4C4, 0, 0x4E9A3E, 0x2F6E44, true, false, true, false, false, false},          // jungle
    {0x3FB2F0, 0xC8F0FF, 0x19B0C8, 0xF7DFA6, 0x6FB08A, true, false, true, false, false, false},   // beach
    {0x7A5BA8, 0xFFC27A, 0x6A5C9A, 0xB07A52, 0x6E4A5E, true, false, false, false, false, false},  // cliffs
    {0x2E2A44, 0x5E5478, 0, 0x5A4E44, 0x3E3650, false, false, false, false, false, true},         // caves
    {0x141C36, 0x3A4872, 0x20365A, 0x6E6A5A, 0x1E2A44, false, true, true, true, false, false},    // storm
    {0x6E2A2A, 0xF09A52, 0, 0x4A3A34, 0x5A3030, false, false, false, false, true, false},         // volcano
};

// Sets the colour alone and paints nothing: the caller still has to call cairo_fill or
// cairo_stroke. DrawPanel and DrawPage use it for outlines too.
void Fill(cairo_t* cr, uint32_t hex, double alpha = 1) { SetSource(cr, FromHex(hex), alpha); }

// ---- Scene pieces, in panel coordinates ----

void Sky(cairo_t* cr, const Place& p, double w, double h, double horizon)
{
    // The blend ends at the horizon, and below it cairo carries on the last colour. The rectangle
    // still covers the whole panel, so no gap shows where later pieces leave the background open.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, horizon);
    const Rgb a = FromHex(p.skyTop), b = FromHex(p.skyLow);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    // The context holds its own reference to the source pattern, so this gives up the one made by
    // the create call. Without it each sky would leak a pattern; the other gradients here follow
    // the same steps.
    cairo_pattern_destroy(g);
    if (p.sun)
        PaintGlow(cr, w * 0.78, horizon * 0.35, horizon * 0.45, FromHex(0xFFF2B0), 0.9);
    if (p.moon) {
        PaintGlow(cr, w * 0.8, horizon * 0.3, 40, FromHex(0xBFD4FF), 0.5);
        cairo_arc(cr, w * 0.8, horizon * 0.3, 14, 0, 2 * kPi);
        Fill(cr, 0xF2F4FF);
        cairo_fill(cr);
    }
    if (p.moon || p.cave) {
        // The fixed seed puts the stars in the same spots in each panel of the same size and
        // horizon.
        Scatter s(7);
        for (int k = 0; k < 40; ++k) {
            // The draws are taken in the order x, y, radius, and another order would move the
            // stars. Heights stay in the upper 80% of the sky, so with a horizon at 150 they lie
            // above 120; radii run from 0.6 to just under 1.6.
            const double x = s.Next() * w, y = s.Next() * horizon * 0.8, r = 0.6 + s.Next();
            SetSource(cr, {1, 1, 0.9}, p.cave ? 0.0 : 0.8);
            cairo_arc(cr, x, y, r, 0, 2 * kPi);
            cairo_fill(cr);
        }
    }
}

// The point (x, y) is the middle of the leftmost puff, not of the cloud. The shape reaches about
// 14 units to its left and 47 to its right, times s.
void Cloud(cairo_t* cr, double x, double y, double s, double alpha, uint32_t tint = 0xFFFFFF)
{
    const double puffs[5][3] = {{0, 0, 14}, {16, -6, 17}, {34, 0, 13}, {10, 6, 12}, {26, 6, 12}};
    for (const auto& p : puffs) {
        // Starts each circle apart; otherwise cairo would join the end of one arc to the start of
        // the next with a straight line. The five circles are then filled as one path, so a
        // translucent cloud doesn't grow denser where its puffs overlap.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + p[0] * s, y + p[1] * s, p[2] * s, 0, 2 * kPi);
    }
    // The blend covers about the height of the puffs: the highest reaches 6 + 17 = 23 units above
    // y and the lowest 6 + 12 = 18 below it, each times s.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y - 20 * s, 0, y + 18 * s);
    const Rgb t = FromHex(tint);
    const Rgb top = Lighter(t, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, t.r * 0.85, t.g * 0.88, t.b * 0.95, alpha);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// Draws a pale ridge at the left, then a darker one at the right that overlaps it, both with their
// feet on the horizon. The sea or plain that Landscape paints next starts at that same line, so
// the feet meet it without a gap.
void Hills(cairo_t* cr, const Place& p, double w, double horizon)
{
    const Rgb far = FromHex(p.far);
    SetSource(cr, Lighter(far, 0.25));
    cairo_move_to(cr, 0, horizon);
    cairo_curve_to(cr, w * 0.1, horizon - 30, w * 0.25, horizon - 45, w * 0.4, horizon - 10);
    cairo_curve_to(cr, w * 0.5, horizon - 25, w * 0.6, horizon - 20, w * 0.7, horizon);
    cairo_close_path(cr);
    cairo_fill(cr);
    SetSource(cr, far);
    cairo_move_to(cr, w * 0.55, horizon);
    cairo_curve_to(cr, w * 0.7, horizon - 40, w * 0.85, horizon - 55, w, horizon - 20);
    cairo_line_to(cr, w, horizon);
    cairo_close_path(cr);
    cairo_fill(cr);
    if (p.volcano) {
        // The cone's crater runs from 0.42 to 0.52 of the width, 120 units above the horizon, and
        // the glow is centred on its middle at 0.47. It is drawn after both ridges so that it
        // stands before them.
        cairo_move_to(cr, w * 0.2, horizon);
        cairo_line_to(cr, w * 0.42, horizon - 120);
        cairo_line_to(cr, w * 0.52, horizon - 120);
        cairo_line_to(cr, w * 0.78, horizon);
        cairo_close_path(cr);
        PaintBody(cr, MakeRamp(FromHex(0x5A3A34)), w * 0.47, horizon - 60, 80, 2);
        PaintGlow(cr, w * 0.47, horizon - 124, 40, FromHex(0xFF7A2A), 0.9);
        for (int k = 0; k < 3; ++k) {
            // Three lava streams leave the crater close together and spread as they fall: they
            // start at 0.44, 0.47 and 0.50 of the width and end at 0.36, 0.46 and 0.56, at 30, 20
            // and 10 units above the horizon.
            cairo_move_to(cr, w * (0.44 + 0.03 * k), horizon - 118);
            cairo_curve_to(cr, w * (0.42 + 0.04 * k), horizon - 90, w * (0.40 + 0.06 * k), horizon - 60,
                           w * (0.36 + 0.1 * k), horizon - 30 + 10 * k);
            SetSource(cr, FromHex(0xFF8A2A), 0.9);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
    }
}

// Waves come from a fixed seed, and t slides them sideways by 40 units for each 1.0, so that
// places don't share one pattern. Landscape passes place * 0.3: the beach, place 2, gets a shift
// of 24.
void Sea(cairo_t* cr, const Place& p, double w, double h, double horizon, double t)
{
    const Rgb sea = FromHex(p.sea);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, horizon, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, Lighter(sea, 0.3).r, Lighter(sea, 0.3).g, Lighter(sea, 0.3).b);
    cairo_pattern_add_color_stop_rgb(g, 1, Darker(sea, 0.2).r, Darker(sea, 0.2).g, Darker(sea, 0.2).b);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, horizon, w, h - horizon);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    SetSource(cr, {1, 1, 1}, 0.45);
    cairo_set_line_width(cr, 1.5);
    Scatter s(11);
    for (int k = 0; k < 22; ++k) {
        const double y = horizon + 6 + s.Next() * (h - horizon);
        // The remainder brings a shifted wave back in at the left edge, so x stays from 0 to below
        // w. A wave that starts near the right edge may run past it, where the panel's clip cuts
        // it off.
        const double x = std::fmod(s.Next() * w + t * 40, w);
        // Waves lengthen towards the viewer to give depth: 8 units at the horizon, and 20 at 100
        // units below it.
        const double len = 8 + (y - horizon) * 0.12;
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + len * 0.3, y - 2, x + len * 0.7, y - 2, x + len, y);
        cairo_stroke(cr);
    }
}

// The ground in front: a beach, grass or rock rising to `top` with a soft rim.
void Ground(cairo_t* cr, const Place& p, double w, double h, double top)
{
    const Ramp r = MakeRamp(FromHex(p.ground));
    // The rim starts 12 units below `top` at the left and ends 4 above it at the right. The shape
    // then runs down to the panel's bottom, so it hides whatever sea or plain was painted there
    // before.
    cairo_move_to(cr, 0, top + 12);
    cairo_curve_to(cr, w * 0.3, top - 6, w * 0.7, top + 4, w, top - 4);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, top - 6, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, r.light.r, r.light.g, r.light.b);
    cairo_pattern_add_color_stop_rgb(g, 1, r.shade.r, r.shade.g, r.shade.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// The point (x, y) is the foot of the trunk, and a positive lean tips the crown to the right. With
// s = 0.9 and lean = 0.3 the crown sits 10.8 units to the right of the foot and 99 above it.
void Palm(cairo_t* cr, double x, double y, double s, double lean)
{
    const Ramp trunk = MakeRamp(FromHex(0x9A6A3E));
    const Ramp leaf = MakeRamp(FromHex(0x3FA04A));
    const double tx = x + lean * 40 * s, ty = y - 110 * s;
    cairo_move_to(cr, x - 5 * s, y);
    cairo_curve_to(cr, x + lean * 10 * s, y - 50 * s, tx - 6 * s, ty + 30 * s, tx - 3 * s, ty);
    cairo_line_to(cr, tx + 3 * s, ty);
    cairo_curve_to(cr, tx + 2 * s, ty + 30 * s, x + lean * 14 * s + 8 * s, y - 50 * s, x + 6 * s, y);
    cairo_close_path(cr);
    PaintBody(cr, trunk, x, y - 60 * s, 60 * s, 1.6);
    for (int k = 0; k < 6; ++k) {
        // Six fronds fan from straight left through up to straight right in steps of a fifth of a
        // half turn, tilted a little by the lean.
        const double a = -kPi + k * kPi / 5 + lean * 0.2;
        // The added 26 * s makes the tips hang below the crown. With no lean the outer two end 26
        // units lower, and the two nearest the top, where the sine is about -0.95, still end about
        // 5 lower.
        const double ex = tx + std::cos(a) * 55 * s, ey = ty + std::sin(a) * 22 * s + 26 * s;
        cairo_move_to(cr, tx, ty);
        cairo_curve_to(cr, tx + std::cos(a) * 25 * s, ty - 20 * s, ex - std::cos(a) * 8 * s, ey - 20 * s, ex, ey);
        cairo_curve_to(cr, ex - std::cos(a) * 14 * s, ey - 6 * s, tx + std::cos(a) * 20 * s, ty - 4 * s, tx,
                       ty + 4 * s);
        cairo_close_path(cr);
        PaintBody(cr, leaf, tx, ty - 6 * s, 50 * s, 1.4);
    }
    // The nuts come last so that they lie over the roots of the fronds.
    for (int k = 0; k < 3; ++k) {
        cairo_arc(cr, tx - 4 * s + k * 4 * s, ty + 5 * s, 3.5 * s, 0, 2 * kPi);
        PaintBody(cr, MakeRamp(FromHex(0x7A5028)), tx, ty + 5 * s, 6 * s, 1);
    }
}

// The point (x, y) is where the masts stand, inside the hull; the deck is 10 units above it and
// the keel 20 below, times s. `sailing` changes nothing but how far the sails fill.
void Ship(cairo_t* cr, double x, double y, double s, bool sailing)
{
    const Ramp hull = MakeRamp(FromHex(0x8A5530));
    const Ramp sail = MakeRamp(FromHex(0xFFF6E2));
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    // Masts and sails.
    for (int m = 0; m < 2; ++m) {
        // The second mast stands 44 units to the right and is 10 shorter. Its top and height
        // change together, so both feet stay at 0, where the hull drawn later covers them.
        const double mx = -20 + m * 44;
        cairo_rectangle(cr, mx - 2, -95 + m * 10, 4, 95 - m * 10);
        PaintBody(cr, hull, mx, -50, 40, 1.2);
        for (int k = 0; k < 2; ++k) {
            // Sail tops lie at -88 and -50 on the first mast and 10 lower on the second. Each sail
            // is 32 tall, which leaves 6 units of bare mast between the two. The bulge pushes both
            // side edges to the right, so the wind seems to come from the left.
            const double top = -88 + m * 10 + k * 38, bulge = sailing ? 10 : 4;
            cairo_move_to(cr, mx - 22 + k * 3, top);
            cairo_line_to(cr, mx + 22 - k * 3, top);
            cairo_curve_to(cr, mx + 24 + bulge, top + 14, mx + 24 + bulge, top + 22, mx + 24 - k * 3, top + 32);
            cairo_line_to(cr, mx - 24 + k * 3, top + 32);
            cairo_curve_to(cr, mx - 22 + bulge, top + 22, mx - 22 + bulge, top + 14, mx - 22 + k * 3, top);
            cairo_close_path(cr);
            PaintBody(cr, sail, mx, top + 10, 30, 1.4);
        }
    }
    // A red pennant.
    cairo_move_to(cr, -20, -96);
    cairo_line_to(cr, 0, -92);
    cairo_line_to(cr, -20, -88);
    cairo_close_path(cr);
    Fill(cr, 0xE8342A);
    cairo_fill(cr);
    // Hull.
    cairo_move_to(cr, -70, -10);
    // The hull is painted after the masts and sails so that it hides the mast feet. Its bow is the
    // raised point at the right, which makes the ship head that way.
    cairo_line_to(cr, 62, -10);
    cairo_line_to(cr, 74, -22);
    cairo_curve_to(cr, 66, 10, 50, 18, 30, 20);
    cairo_line_to(cr, -50, 20);
    cairo_curve_to(cr, -62, 14, -70, 4, -70, -10);
    cairo_close_path(cr);
    PaintBody(cr, hull, 0, 0, 70, 2);
    cairo_rectangle(cr, -66, -4, 128, 4);
    Fill(cr, 0xE0B040);
    cairo_fill(cr);
    for (int k = 0; k < 4; ++k) {
        cairo_arc(cr, -40 + k * 24, 8, 3.2, 0, 2 * kPi);
        Fill(cr, 0x3A2418);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// The storm cloud with a skull face that brought the bombs.
void SkullCloud(cairo_t* cr, double x, double y, double s, bool laughing)
{
    // The puffs are centred about 17 units right of the point Cloud is given, and 17 * 2.4 is
    // about 41, so moving the cloud 40 units left puts its middle over the face.
    Cloud(cr, x - 40 * s, y, 2.4 * s, 1.0, 0x4A4660);
    cairo_save(cr);
    cairo_translate(cr, x, y + 4 * s);
    cairo_scale(cr, s, s);
    PaintGlow(cr, -12, -6, 12, FromHex(0xFF4A3A), 0.7);
    PaintGlow(cr, 12, -6, 12, FromHex(0xFF4A3A), 0.7);
    for (int k = -1; k <= 1; k += 2) {
        EllipsePath(cr, k * 12, -6, 7, 6);
        Fill(cr, 0x1A1626);
        cairo_fill(cr);
        cairo_arc(cr, k * 12, -5, 2.2, 0, 2 * kPi);
        Fill(cr, 0xFFD04A);
        cairo_fill(cr);
    }
    cairo_move_to(cr, -16, 12);
    // Both mouths share their corners and the straight upper edge that closing the path adds. A
    // curve reaches three quarters of the way to its control points, so the laughing mouth is
    // about 10.5 units deep and the calm one 3.
    if (laughing)
        cairo_curve_to(cr, -8, 26, 8, 26, 16, 12);
    else
        cairo_curve_to(cr, -8, 16, 8, 16, 16, 12);
    cairo_close_path(cr);
    Fill(cr, 0x1A1626);
    cairo_fill(cr);
    // From here on the drawing is back in panel coordinates, which is why the bolt multiplies each
    // offset and its line width by s by hand.
    cairo_restore(cr);
    // Lightning under it.
    cairo_move_to(cr, x + 20 * s, y + 30 * s);
    cairo_line_to(cr, x + 8 * s, y + 55 * s);
    cairo_line_to(cr, x + 16 * s, y + 55 * s);
    cairo_line_to(cr, x + 2 * s, y + 85 * s);
    SetSource(cr, FromHex(0xFFF07A));
    cairo_set_line_width(cr, 3 * s);
    cairo_stroke(cr);
}

// The pieces go from back to front: glow, box, lid, coins, lock. The point (x, y) lies inside the
// box, whose bottom is 12 units below it, times s.
void Chest(cairo_t* cr, double x, double y, double s)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    PaintGlow(cr, 0, -18, 40, FromHex(0xFFE27A), 0.8);
    RoundedRect(cr, -26, -18, 52, 30, 4);
    PaintBody(cr, MakeRamp(FromHex(0x9A5A2E)), 0, -4, 30, 2);
    cairo_move_to(cr, -26, -18);
    cairo_curve_to(cr, -22, -40, 22, -40, 26, -18);
    cairo_close_path(cr);
    PaintBody(cr, MakeRamp(FromHex(0xB06A36)), 0, -26, 26, 2);
    Scatter sc(5);
    for (int k = 0; k < 9; ++k) {
        // Coins land within 18 units of the middle and 22 to 30 above it, over the lid, so the
        // chest looks heaped full. The shared seed makes the heap the same in each picture.
        const double cx = -18 + sc.Next() * 36, cy = -22 - sc.Next() * 8;
        EllipsePath(cr, cx, cy, 5, 3.5);
        PaintBody(cr, MakeRamp(FromHex(0xF2C230)), cx, cy, 5, 1);
    }
    RoundedRect(cr, -5, -14, 10, 10, 2);
    PaintBody(cr, MakeRamp(FromHex(0xE0B040)), 0, -9, 6, 1.2);
    cairo_restore(cr);
}

void Firework(cairo_t* cr, double x, double y, double r, uint32_t hex)
{
    const Rgb c = FromHex(hex);
    PaintGlow(cr, x, y, r * 0.5, c, 0.8);
    for (int k = 0; k < 14; ++k) {
        // Fourteen rays stand evenly round the circle, about 26 degrees apart. Each starts at 0.3
        // of the radius, which leaves the middle to the glow, and ends in a spark of its own.
        const double a = k * 2 * kPi / 14;
        cairo_move_to(cr, x + std::cos(a) * r * 0.3, y + std::sin(a) * r * 0.3);
        cairo_line_to(cr, x + std::cos(a) * r, y + std::sin(a) * r);
        SetSource(cr, Lighter(c, 0.3), 0.9);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        PaintGlow(cr, x + std::cos(a) * r, y + std::sin(a) * r, 4, c, 1);
    }
}

void Rain(cairo_t* cr, double w, double h)
{
    Scatter s(3);
    SetSource(cr, {0.75, 0.82, 1.0}, 0.55);
    cairo_set_line_width(cr, 1.2);
    // All 70 drops are gathered into one path and stroked once, so crossing drops don't show
    // brighter spots as separate translucent strokes would. Each falls 12 units and drifts 4 to
    // the left.
    for (int k = 0; k < 70; ++k) {
        const double x = s.Next() * w, y = s.Next() * h;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 4, y + 12);
    }
    cairo_stroke(cr);
}

void Crystals(cairo_t* cr, double w, double h)
{
    Scatter s(9);
    for (int k = 0; k < 7; ++k) {
        // Crystals stand between 55% and 90% of the panel's height, 10 to 24 units in size.
        // Landscape draws them after the ground, so they rise from it and aren't covered.
        const double x = s.Next() * w, y = h * (0.55 + s.Next() * 0.35), size = 10 + s.Next() * 14;
        PaintGlow(cr, x, y - size * 0.5, size * 1.4, FromHex(0x7AE0FF), 0.5);
        cairo_move_to(cr, x - size * 0.3, y);
        cairo_line_to(cr, x, y - size * 1.2);
        cairo_line_to(cr, x + size * 0.3, y);
        cairo_close_path(cr);
        PaintBody(cr, MakeRamp(FromHex(0x6AD0F0)), x, y - size * 0.6, size, 1.2);
    }
}

// A temple door in stone, where the bombs march the birds.
void TempleDoor(cairo_t* cr, double x, double y, double s)
{
    cairo_save(cr);
    // The point (x, y) is the middle of the doorstep; the stone block rises 80 units from there
    // and reaches 40 to each side, times s.
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    RoundedRect(cr, -40, -80, 80, 80, 4);
    PaintBody(cr, MakeRamp(FromHex(0x9A8E76)), 0, -40, 50, 2);
    cairo_move_to(cr, -22, 0);
    cairo_line_to(cr, -22, -48);
    // cairo_arc goes through growing angles, so from kPi it runs over the top to a full turn,
    // joining the left post to the right one as an arch. The negative arc would dip downwards
    // instead.
    cairo_arc(cr, 0, -48, 22, kPi, 0);
    cairo_line_to(cr, 22, 0);
    cairo_close_path(cr);
    Fill(cr, 0x1E1620);
    cairo_fill(cr);
    PaintGlow(cr, 0, -30, 20, FromHex(0xFF5A3A), 0.5);
    for (int k = -1; k <= 1; k += 2) {
        EllipsePath(cr, k * 7, -52, 4, 3.5);
        Fill(cr, 0xFFD04A);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// Birds of the story, drawn bigger than on the board.
void Bird(cairo_t* cr, int colour, double x, double y, double size, double yaw, double wing = 0.1, bool happy = false,
          bool angry = false, double beak = 0, bool sitting = false, double eyeOpen = 1)
{
    // Sets just the fields a story bird needs; the others keep what BirdPose starts with. Take
    // care with the order in calls: happy and angry are neighbouring bools and beak is a number,
    // so swapped arguments still compile.
    BirdPose p;
    p.colour = colour;
    p.x = x;
    p.y = y;
    p.size = size;
    p.yaw = yaw;
    p.wing = wing;
    p.happyEyes = happy;
    p.angry = angry;
    p.beakOpen = beak;
    p.sitting = sitting;
    p.eyeOpen = eyeOpen;
    DrawBird(cr, p);
}

// A bird in the air: flying, happy-eyed and without a ground shadow in each use. Bird is the
// counterpart for those on the ground.
void Flyer(cairo_t* cr, int colour, double x, double y, double size, double yaw, double wing)
{
    BirdPose p;
    p.colour = colour;
    p.x = x;
    p.y = y;
    p.size = size;
    p.yaw = yaw;
    p.wing = wing;
    p.flying = true;
    p.shadow = false;
    p.happyEyes = true;
    DrawBird(cr, p);
}

// A line of birds marching behind a walking bomb, seen side on, heading left.
void MarchingLine(cairo_t* cr, double x, double y, double size, int count, double dazed)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The size scales the whole line, gaps included, about the point given. With x = 110 and size
    // 0.95 the last of six birds stands at 110 + 240 * 0.95 = 338.
    cairo_scale(cr, size, size);
    // Runs from the last bird to the first so that each one overlaps the bird behind it, and the
    // bomb, drawn after the loop, comes in front of them all.
    for (int k = count - 1; k >= 0; --k) {
        BirdPose p;
        // Steps of 3 through seven colours don't repeat within seven birds: six of them get 1, 4,
        // 0, 3, 6, 2.
        p.colour = (k * 3 + 1) % 7;
        p.x = 30 + 42 * k;
        p.y = 0;
        p.yaw = -1;
        // Neighbours differ by 1.3 in their step, so the birds aren't drawn in one and the same
        // stride.
        p.step = k * 1.3;
        p.stepAmount = 1;
        p.eyeOpen = dazed;
        DrawBird(cr, p);
    }
    DrawBombWalker(cr, -14, 2, 0.8, -kPi * 0.6, 25, 1.0);
    cairo_restore(cr);
}

// The launcher cradle with a bird in it: the hero of the story.
void HeroInCradle(cairo_t* cr, int colour, double x, double y, double s)
{
    // The order makes the bird sit inside the cradle: the two arms first, then the bird, then the
    // bowl over its lower part.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    const Ramp wood = MakeRamp(FromHex(0x9A6435));
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, side * 22, 4);
        cairo_curve_to(cr, side * 34, -12, side * 30, -30, side * 24, -40);
        SetSource(cr, wood.outline);
        cairo_set_line_width(cr, 8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The path is kept so that it can be stroked twice: 8 units wide in the outline colour,
        // then 5 in the wood colour, which leaves a rim of 1.5 on each side. The baboon's arms are
        // made the same way.
        cairo_stroke_preserve(cr);
        SetSource(cr, wood.base);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        cairo_arc(cr, side * 24, -42, 5, 0, 2 * kPi);
        // The knobs on the arms take the colour of the bird in the cradle.
        PaintBody(cr, BirdRamp(colour), side * 24, -42, 5, 1.4);
    }
    DrawBirdBall(cr, colour, 0, -14, 20, 0, false, 0.3);
    cairo_new_sub_path(cr);
    cairo_save(cr);
    // The squash holds just while the points of the bowl are laid down. It is undone before
    // PaintBody, so the path keeps its flat shape while the shading and outline work in unsquashed
    // coordinates.
    cairo_scale(cr, 1, 0.6);
    cairo_arc(cr, 0, 8, 40, -0.1, kPi + 0.1);
    // Goes back along the smaller circle in the opposite direction, through its lowest point.
    // Together with the larger arc, whose centre is 8 units lower, this leaves a crescent, open at
    // the top.
    cairo_arc_negative(cr, 0, 0, 26, kPi, 0);
    cairo_restore(cr);
    cairo_close_path(cr);
    PaintBody(cr, wood, -6, 6, 38, 2.2);
    cairo_restore(cr);
}

// The island map with its places and a dotted route up to place `reached` (1..6).
void IslandMap(cairo_t* cr, double w, double h, int reached)
{
    // Paper first, then the sea inset by 14 units, then the island. The sheet and the compass
    // follow w and h, but the island and its spots have fixed coordinates, so a panel of another
    // size would need them redrawn.
    Fill(cr, 0xEED9A8);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    Fill(cr, 0x7FC4D8);
    RoundedRect(cr, 14, 14, w - 28, h - 28, 10);
    cairo_fill(cr);
    // The island.
    cairo_move_to(cr, 60, 200);
    cairo_curve_to(cr, 40, 120, 120, 50, 200, 60);
    cairo_curve_to(cr, 290, 40, 350, 110, 320, 170);
    cairo_curve_to(cr, 340, 240, 260, 280, 180, 262);
    cairo_curve_to(cr, 110, 280, 70, 250, 60, 200);
    cairo_close_path(cr);
    PaintBody(cr, MakeRamp(FromHex(0x8CC46A)), 160, 140, 150, 2.5);
    // The index is the place number, as in kPlaces, with 0 the harbour where the route starts.
    // `reached` indexes this table without a check, so it must stay from 0 to 6.
    const double spots[7][2] = {{90, 220}, {120, 130}, {200, 90}, {280, 110}, {290, 190}, {220, 230}, {170, 170}};
    cairo_set_line_width(cr, 2.4);
    const double dash[2] = {5, 5};
    cairo_set_dash(cr, dash, 2, 0);
    SetSource(cr, FromHex(0xB0302A));
    // The route visits each spot in turn. With reached = 2 it runs from (90, 220) through (120,
    // 130) to (200, 90).
    cairo_move_to(cr, spots[0][0], spots[0][1]);
    for (int k = 1; k <= reached; ++k)
        cairo_line_to(cr, spots[k][0], spots[k][1]);
    cairo_stroke(cr);
    // Goes back to solid lines; the dashes would otherwise stay in force for the markers, the
    // cross and the compass.
    cairo_set_dash(cr, nullptr, 0, 0);
    for (int k = 0; k < 7; ++k) {
        cairo_arc(cr, spots[k][0], spots[k][1], k == reached ? 9 : 6, 0, 2 * kPi);
        // Places already reached, the new one included, are red; those still ahead are pale. The
        // new one also has the larger radius of 9.
        PaintBody(cr, MakeRamp(FromHex(k <= reached ? 0xE8342A : 0xC9B48A)), spots[k][0], spots[k][1], 8, 1.5);
    }
    // A big cross on the new place.
    const double cx = spots[reached][0], cy = spots[reached][1] - 20;
    // The cross is centred 20 units above the marker and reaches 7 down from there, so it ends 13
    // above the marker's middle and leaves the disc of radius 9 free.
    SetSource(cr, FromHex(0xB0302A));
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx - 7, cy - 7);
    cairo_line_to(cr, cx + 7, cy + 7);
    cairo_move_to(cr, cx + 7, cy - 7);
    cairo_line_to(cr, cx - 7, cy + 7);
    cairo_stroke(cr);
    // A compass rose.
    cairo_save(cr);
    cairo_translate(cr, w - 50, h - 50);
    for (int k = 0; k < 4; ++k) {
        // The turns add up, so each pass draws the same upward point a quarter turn further on.
        // Colours alternate, which gives opposite points the same one.
        cairo_rotate(cr, kPi / 2);
        cairo_move_to(cr, 0, -22);
        cairo_line_to(cr, 5, 0);
        cairo_line_to(cr, -5, 0);
        cairo_close_path(cr);
        PaintBody(cr, MakeRamp(FromHex(k % 2 ? 0xE0B040 : 0xB0302A)), 0, -10, 12, 1.2);
    }
    cairo_restore(cr);
}

// The indian helper: a bird with a feather headdress.
void IndianBird(cairo_t* cr, double x, double y, double size)
{
    // The feathers are drawn before the bird, so its body covers their roots.
    const uint32_t feathers[5] = {0xE8342A, 0xFFE01A, 0x34C759, 0x2F7BEF, 0xE8342A};
    for (int k = 0; k < 5; ++k) {
        cairo_save(cr);
        cairo_translate(cr, x, y - 22 * size);
        // The fan is centred on straight up, with 0.32 radians between feathers: the outer two
        // lean 0.64 radians, about 37 degrees, to either side.
        cairo_rotate(cr, -kPi / 2 + (k - 2) * 0.32);
        cairo_move_to(cr, 0, -3 * size);
        cairo_curve_to(cr, 12 * size, -6 * size, 22 * size, -3 * size, 26 * size, 0);
        cairo_curve_to(cr, 22 * size, 3 * size, 12 * size, 6 * size, 0, 3 * size);
        cairo_close_path(cr);
        PaintBody(cr, MakeRamp(FromHex(feathers[k])), 12 * size, 0, 14 * size, 1.4);
        cairo_restore(cr);
    }
    BirdPose p;
    p.colour = 1;
    p.x = x;
    p.y = y;
    p.size = size;
    p.yaw = -0.3;
    p.wing = 0.8;
    p.angry = true;
    p.bandana = 0xE0B040;
    DrawBird(cr, p);
}

// The baboon helper standing, waving.
void Baboon(cairo_t* cr, double x, double y, double s)
{
    // Painted from back to front: shadow, legs, arms, then the body over the shoulders, and at
    // last the head from mane to eyes. Moving a part changes what it covers.
    const Ramp fur = MakeRamp(FromHex(0x9A7A55));
    const Ramp mane = MakeRamp(FromHex(0xB89A70));
    const Ramp face = MakeRamp(FromHex(0xF08A8A));
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    PaintShadow(cr, 4, 20, 22, 4, 0.3);
    // Arm waving up, arm down, legs.
    for (int side = -1; side <= 1; side += 2) {
        EllipsePath(cr, side * 9, 14, 6, 7);
        PaintBody(cr, fur, side * 9, 14, 7, 1.6);
    }
    cairo_move_to(cr, 12, -6);
    cairo_curve_to(cr, 24, -12, 26, -26, 22, -34);
    SetSource(cr, fur.outline);
    cairo_set_line_width(cr, 8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    SetSource(cr, fur.base);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    EllipsePath(cr, 22, -36, 4, 4);
    PaintBody(cr, face, 22, -36, 4, 1.2);
    cairo_move_to(cr, -12, -6);
    // The lowered arm uses the same two strokes as the raised one. It doesn't set the line cap
    // again, as the round one chosen above is still in force.
    cairo_curve_to(cr, -20, 0, -20, 8, -17, 14);
    SetSource(cr, fur.outline);
    cairo_set_line_width(cr, 8);
    cairo_stroke_preserve(cr);
    SetSource(cr, fur.base);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    EllipsePath(cr, 0, 2, 14, 16);
    PaintBody(cr, fur, 0, 2, 16, 2);
    EllipsePath(cr, 0, 6, 8, 10);
    PaintBody(cr, face, 0, 6, 10, 1.2);
    // Head with its mane, ears and long muzzle.
    EllipsePath(cr, 0, -20, 17, 14);
    PaintBody(cr, mane, 0, -20, 17, 2);
    for (int side = -1; side <= 1; side += 2) {
        EllipsePath(cr, side * 13, -22, 4, 5);
        PaintBody(cr, face, side * 13, -22, 5, 1.2);
    }
    EllipsePath(cr, 0, -21, 10, 10);
    PaintBody(cr, fur, 0, -22, 10, 1.8);
    EllipsePath(cr, 0, -15, 7, 6);
    PaintBody(cr, face, 0, -16, 7, 1.4);
    SetSource(cr, {0.35, 0.12, 0.15});
    FillEllipse(cr, -2, -17, 1.1, 0.9);
    FillEllipse(cr, 2, -17, 1.1, 0.9);
    cairo_move_to(cr, -4, -12);
    cairo_curve_to(cr, -2, -9.5, 2, -9.5, 4, -12);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Both pupils are shifted the same way, 0.4 units to the right, so the eyes share one
    // direction; the small highlight goes last, up and to the left on each.
    for (int side = -1; side <= 1; side += 2) {
        EllipsePath(cr, side * 4, -25, 2.6, 2.8);
        SetSource(cr, {1, 1, 0.95});
        cairo_fill(cr);
        SetSource(cr, {0.1, 0.08, 0.12});
        FillEllipse(cr, side * 4 + 0.4, -24.6, 1.5, 1.7);
        SetSource(cr, {1, 1, 1});
        FillEllipse(cr, side * 4 - 0.3, -25.4, 0.5, 0.5);
    }
    cairo_restore(cr);
}

// The twin sailors, side by side in their bandanas.
void Twins(cairo_t* cr, double x, double y, double size)
{
    for (int k = 0; k < 2; ++k) {
        BirdPose p;
        p.colour = k ? 4 : 1;
        // The gap grows with the birds: at size 1.35 each twin stands 25 units from x, and at 1.05
        // about 19.4, so the pair keeps its look at each scale.
        p.x = x + (k ? 25 : -25) * size / 1.35;
        p.y = y;
        p.size = size;
        p.yaw = -0.5;
        p.angry = true;
        p.wing = 0.5;
        p.bandana = k ? 0xE8342A : 0x2F7BEF;
        DrawBird(cr, p);
    }
}

// The helpers the table places in a panel, standing on its ground.
void Helpers(cairo_t* cr, const std::string& page, int panel, double w)
{
    // Draws the rows for this page and panel in table order, so a later row stands in front of an
    // earlier one. A page without rows gets nothing. Moving a helper is a matter of editing the
    // table, which ComicPanelShows reads as well.
    for (const ComicHelperPlace& h : kComicHelpers) {
        // The page is a std::string, so this compares the text and not pointers. A row whose name
        // matches no page is passed over silently.
        if (page != h.page || h.panel != panel)
            continue;
        // There is no default case: a new ComicHelper value needs its own case here, or its rows
        // draw nothing. The table gives x as a share of the width, while 262 is the standing
        // height that most birds on the ground use too.
        switch (h.who) {
        case ComicHelper::Baboon:
            Baboon(cr, w * h.x, 262, h.scale);
            break;
        case ComicHelper::Twins:
            Twins(cr, w * h.x, 262, h.scale);
            break;
        case ComicHelper::Chief:
            IndianBird(cr, w * h.x, 262, h.scale);
            break;
        }
    }
}

// A gold coin, as the birds carry them off.
void Coin(cairo_t* cr, double x, double y, double r)
{
    PaintGlow(cr, x, y, r * 2.2, FromHex(0xFFE27A), 0.5);
    EllipsePath(cr, x, y, r, r * 0.8);
    PaintBody(cr, MakeRamp(FromHex(0xF2C230)), x, y, r, 1.2);
}

// Jungle leaves framing a scene: big fronds from the lower corners and vines from the top.
void Foliage(cairo_t* cr, double w, double h)
{
    // Two greens keep the layers apart: vine leaves take the light one, and the corner fronds
    // switch between both so that overlapping fronds can be told from each other.
    const Ramp leaf = MakeRamp(FromHex(0x2E8A3A));
    const Ramp light = MakeRamp(FromHex(0x5DBB4A));
    for (int k = 0; k < 5; ++k) {
        // Five vines hang from the top edge between 0.15 and 0.83 of the width. The k % 3 terms
        // vary their length in a cycle of 70, 84 and 98 units, so they don't look copied.
        cairo_move_to(cr, w * (0.15 + 0.17 * k), 0);
        cairo_curve_to(cr, w * (0.13 + 0.17 * k), 40 + 12 * k, w * (0.18 + 0.17 * k), 60 + 8 * (k % 3),
                       w * (0.15 + 0.17 * k), 70 + 14 * (k % 3));
        SetSource(cr, leaf.shade);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        for (int j = 0; j < 3; ++j) {
            const double vx = w * (0.15 + 0.17 * k) + (j % 2 ? 4 : -4), vy = 22 + j * 18 + 10 * (k % 3);
            EllipsePath(cr, vx + (j % 2 ? 5 : -5), vy, 7, 3.5, j % 2 ? 0.5 : -0.5);
            PaintBody(cr, light, vx, vy, 7, 1.0);
        }
    }
    for (int side = 0; side < 2; ++side) {
        // One set of fronds serves both corners: dir turns the horizontal offsets round for the
        // right side. The roots lie 10 units outside the panel, where the clip hides them.
        const double x0 = side ? w + 10 : -10, dir = side ? -1 : 1;
        for (int k = 0; k < 4; ++k) {
            // Later fronds stand steeper and shorter, from 0.2 radians and 120 units for the first
            // to 1.25 radians and 84 units for the fourth.
            const double a = -0.2 - k * 0.35;
            const double len = 120 - k * 12;
            const double ex = x0 + dir * std::cos(a) * len, ey = h + std::sin(a) * len;
            cairo_move_to(cr, x0, h);
            cairo_curve_to(cr, x0 + dir * len * 0.4, h - len * 0.5 + k * 10, ex - dir * 20, ey - 20, ex, ey);
            cairo_curve_to(cr, ex - dir * 10, ey + 24, x0 + dir * len * 0.3, h - len * 0.1, x0, h + 10);
            cairo_close_path(cr);
            PaintBody(cr, k % 2 ? light : leaf, x0 + dir * 40, h - 40, 80, 1.6);
        }
    }
}

// Small things on the ground that tell the places apart.
void Starfish(cairo_t* cr, double x, double y, double r, uint32_t hex)
{
    cairo_move_to(cr, x, y - r);
    for (int k = 1; k < 10; ++k) {
        const double a = -kPi / 2 + k * kPi / 5;
        // Tips and notches take turns: even steps lie at the full radius and odd ones at 0.45 of
        // it. Ten corners make five arms, and the 0.7 on the height lays the star flat on the
        // sand.
        const double rr = k % 2 ? r * 0.45 : r;
        cairo_line_to(cr, x + std::cos(a) * rr, y + std::sin(a) * rr * 0.7);
    }
    cairo_close_path(cr);
    PaintBody(cr, MakeRamp(FromHex(hex)), x, y, r, 1.2);
}

// A cliff of layered rock rising at one side, with a lighthouse on top.
void Cliff(cairo_t* cr, double w, double h, double top)
{
    cairo_move_to(cr, w, h);
    // The rock fills the right side, from 0.72 of the width at the foot to 0.8 at the top edge,
    // and its upper face lies 90 to 100 units above `top`. The lighthouse at 0.9 stands on that
    // slope, at 96 above.
    cairo_line_to(cr, w * 0.72, h);
    cairo_curve_to(cr, w * 0.74, top, w * 0.78, top - 60, w * 0.8, top - 90);
    cairo_line_to(cr, w, top - 100);
    cairo_close_path(cr);
    PaintBody(cr, MakeRamp(FromHex(0x9A6A52)), w * 0.85, top - 40, 90, 2);
    SetSource(cr, FromHex(0x6E4A3A), 0.5);
    cairo_set_line_width(cr, 1.5);
    // The four rock layers follow the slope of the upper face, 10 units higher at the right, and
    // are stroked together as one path.
    for (int k = 0; k < 4; ++k) {
        cairo_move_to(cr, w * 0.78, top - 70 + k * 25);
        cairo_line_to(cr, w, top - 80 + k * 25);
    }
    cairo_stroke(cr);
    const double lx = w * 0.9, ly = top - 96;
    cairo_move_to(cr, lx - 9, ly);
    cairo_line_to(cr, lx - 6, ly - 44);
    cairo_line_to(cr, lx + 6, ly - 44);
    cairo_line_to(cr, lx + 9, ly);
    cairo_close_path(cr);
    PaintBody(cr, MakeRamp(FromHex(0xF3F0EA)), lx, ly - 22, 24, 1.5);
    cairo_rectangle(cr, lx - 8, ly - 30, 16, 7);
    SetSource(cr, FromHex(0xE8342A));
    cairo_fill(cr);
    PaintGlow(cr, lx, ly - 50, 18, FromHex(0xFFF0A0), 0.9);
    RoundedRect(cr, lx - 6, ly - 54, 12, 10, 2);
    PaintBody(cr, MakeRamp(FromHex(0xFFE07A)), lx, ly - 50, 6, 1.2);
}

// A bolt from (x, y) that bends left, right and left again and ends `len` lower. The glow is
// painted first so that it lies behind the line.
void Lightning(cairo_t* cr, double x, double y, double len)
{
    PaintGlow(cr, x - len * 0.05, y + len * 0.5, len * 0.5, FromHex(0xBFD4FF), 0.4);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - len * 0.15, y + len * 0.4);
    cairo_line_to(cr, x + len * 0.05, y + len * 0.45);
    cairo_line_to(cr, x - len * 0.1, y + len);
    SetSource(cr, FromHex(0xFFF6B0));
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// ---- Panels ----

using PanelFn = std::function<void(cairo_t*, double w, double h)>;

// A landscape of a place with the horizon and the ground line; the birds go on top.
void Landscape(cairo_t* cr, int place, double w, double h, double horizon, double groundTop)
{
    // `place` indexes the table without a check and must be from 0 to 6. The pieces after this go
    // from back to front, so the order of the calls decides what covers what.
    const Place& p = kPlaces[place];
    Sky(cr, p, w, h, horizon);
    if (!p.cave) {
        // Under the moon the clouds get a dull blue tint, since white ones would look like
        // daytime.
        Cloud(cr, w * 0.12, horizon * 0.35, 1.0, 0.85, p.moon ? 0x6A7498 : 0xFFFFFF);
        Cloud(cr, w * 0.5, horizon * 0.22, 0.8, 0.75, p.moon ? 0x6A7498 : 0xFFFFFF);
    }
    if (p.cave) {
        // Cave walls closing in, with a glowing mouth at the back.
        PaintGlow(cr, w * 0.5, horizon, w * 0.4, FromHex(0xFFC27A), 0.5);
        SetSource(cr, FromHex(p.far));
        // The wall covers the top corners and both sides. Its inner edge climbs from the bottom
        // right to the middle, 50 units below the top, and comes down to the bottom left, leaving
        // an arch through which the sky and its glow still show.
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, w, 0);
        cairo_line_to(cr, w, h);
        cairo_curve_to(cr, w * 0.8, horizon, w * 0.75, 40, w * 0.5, 50);
        cairo_curve_to(cr, w * 0.25, 40, w * 0.2, horizon, 0, h);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else {
        Hills(cr, p, w, horizon);
    }
    if (p.sea) {
        // The last argument gives each place its own shift of the waves.
        Sea(cr, p, w, h, horizon, place * 0.3);
    } else if (!p.cave) {
        // Inland: a plain runs from the hills to the ground in front.
        const Rgb a = Mix(FromHex(p.far), FromHex(p.skyLow), 0.45), b = FromHex(p.ground);
        // The blend reaches the ground's own colour at groundTop, so the plain runs into the
        // ground without a hard edge.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, horizon, 0, groundTop);
        cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
        cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
        cairo_set_source(cr, g);
        cairo_rectangle(cr, 0, horizon, w, h - horizon);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    // Comes after the sea or plain, both of which run down to the bottom of the panel, and before
    // the things that stand on it.
    Ground(cr, p, w, h, groundTop);
    if (p.palms) {
        // Both palms stand near the edges and lean inwards, which frames the scene and leaves the
        // middle to the birds.
        Palm(cr, w * 0.08, groundTop + 20, 0.9, 0.3);
        Palm(cr, w * 0.93, groundTop + 16, 0.75, -0.35);
    }
    if (p.cave)
        Crystals(cr, w, h);
    // Foliage, starfish and the cliff hang on the place number and not on a flag in Place, so
    // reordering kPlaces means changing these tests too.
    if (place == 1)
        Foliage(cr, w, h);
    if (place == 2) {
        Starfish(cr, w * 0.36, groundTop + 58, 8, 0xFF7A4A);
        Starfish(cr, w * 0.63, groundTop + 62, 7, 0xFFB04A);
    }
    if (place == 3)
        Cliff(cr, w, h, groundTop);
    // Rain is the last piece of the landscape and falls over all of it. The birds that callers add
    // afterwards stand in front of it.
    if (p.rain) {
        Lightning(cr, w * 0.3, 10, horizon * 0.7);
        Rain(cr, w, h);
    }
}

void DrawPanel(cairo_t* cr, const ComicRect& r, const PanelFn& fn)
{
    cairo_save(cr);
    // Shadow, then the picture clipped to its rounded frame, then the frame.
    PaintShadow(cr, r.x + r.width / 2.0 + 4, r.y + r.height / 2.0 + 6, r.width * 0.55, r.height * 0.55, 0.25);
    RoundedRect(cr, r.x, r.y, r.width, r.height, 10);
    // This inner save holds the clip and the shift to the panel's corner, so `fn` can draw from
    // (0, 0) and anything beyond the frame is cut off.
    cairo_save(cr);
    cairo_clip(cr);
    cairo_translate(cr, r.x, r.y);
    fn(cr, r.width, r.height);
    // Besides the clip and the shift, this undoes line widths, caps and dashes that `fn` left
    // behind. The frame must come after it: under the clip the outer half of its 5-unit line would
    // be lost.
    cairo_restore(cr);
    // cairo_clip used up the first path, so the rectangle has to be laid down again for the frame.
    RoundedRect(cr, r.x, r.y, r.width, r.height, 10);
    Fill(cr, 0x5A3A1E);
    cairo_set_line_width(cr, 5);
    // Keeps the path for the second stroke: the light line of 2 over the dark one of 5 leaves a
    // dark edge of 1.5 on each side.
    cairo_stroke_preserve(cr);
    Fill(cr, 0xE0B878);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The page: parchment, two panels with caption boxes, a plank for the buttons.
void DrawPage(cairo_t* cr, const PanelFn& left, const PanelFn& right)
{
    // The page is laid out in fixed coordinates for a canvas of 800 by 600, the size BuildComics
    // creates. The parchment is brightest around the middle and darkens towards the corners.
    cairo_pattern_t* g = cairo_pattern_create_radial(400, 260, 100, 400, 300, 560);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.98, 0.92, 0.78);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.82, 0.68, 0.46);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    Scatter s(21);
    for (int k = 0; k < 90; ++k) {
        // Each stain is very faint, from 5% to just under 10% opaque, so the 90 of them build up a
        // mottled paper without hiding the blend below.
        SetSource(cr, {0.55, 0.4, 0.22}, 0.05 + 0.05 * s.Next());
        FillEllipse(cr, s.Next() * 800, s.Next() * 600, 3 + s.Next() * 20, 2 + s.Next() * 8);
    }
    DrawPanel(cr, kComicPanels[0], left);
    DrawPanel(cr, kComicPanels[1], right);
    for (const ComicRect& c : kComicCaptions) {
        RoundedRect(cr, c.x, c.y, c.width, c.height, 12);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, c.y, 0, c.y + c.height);
        cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.98, 0.9);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.97, 0.91, 0.76);
        cairo_set_source(cr, p);
        // The box keeps its path for the dashed border. Its pattern can be dropped before that
        // stroke, because the border sets a colour of its own.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        Fill(cr, 0xA07A48);
        cairo_set_line_width(cr, 2);
        const double dash[2] = {6, 3};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
        // Without this the edge and grain of the plank below would come out dashed as well.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    // The plank with its rope and nails.
    const ComicRect& b = kComicButtonBar;
    // Just the top of the button bar is used: the plank starts 30 units below it and has its own
    // fixed size of 780 by 62. Grain and nails are placed from py and move with it.
    const double py = b.y + 30;
    RoundedRect(cr, 10, py, 780, 62, 8);
    cairo_pattern_t* wood = cairo_pattern_create_linear(0, py, 0, py + 62);
    cairo_pattern_add_color_stop_rgb(wood, 0, 0.72, 0.48, 0.27);
    cairo_pattern_add_color_stop_rgb(wood, 1, 0.48, 0.30, 0.16);
    cairo_set_source(cr, wood);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(wood);
    Fill(cr, 0x4A2E16);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    SetSource(cr, {0.35, 0.2, 0.1}, 0.4);
    cairo_set_line_width(cr, 1);
    for (int k = 0; k < 3; ++k) {
        cairo_move_to(cr, 20, py + 16 + k * 15);
        cairo_curve_to(cr, 300, py + 12 + k * 15, 500, py + 20 + k * 15, 780, py + 15 + k * 15);
    }
    cairo_stroke(cr);
    for (int k = 0; k < 2; ++k) {
        const double nx = k ? 770 : 30;
        cairo_arc(cr, nx, py + 31, 4, 0, 2 * kPi);
        PaintBody(cr, MakeRamp(FromHex(0xB8BEC8)), nx, py + 31, 4, 1);
    }
}

// ---- The pages ----

struct ComicPage {
    // The name does two jobs: the picture is saved under it, and Helpers looks it up in
    // kComicHelpers. Renaming a page here without its rows there would make its helpers vanish.
    std::string name;
    PanelFn left, right;
};

// Lists 18 pages: two for the introduction, two for each of the six stages, two for the ending and
// two for defeat. Nothing is drawn yet; each page holds two functions that DrawPage runs later.
std::vector<ComicPage> Pages()
{
    std::vector<ComicPage> pages;
    // Introduction: the happy harbour, the flock making off with the festival chest; the
    // birds marched away, and the hero in the launcher with friends ready to win it back.
    pages.push_back({"1intro",
                     [](cairo_t* cr, double w, double h) {
                         Landscape(cr, 0, w, h, 150, 230);
                         Ship(cr, w * 0.62, 168, 0.75, false);
                         // Five birds on the sand take colours 0 to 4 and the two flyers 5 and 6,
                         // so all seven appear. The middle one, k = 2, spreads its wings and opens
                         // its beak.
                         for (int k = 0; k < 5; ++k)
                             Bird(cr, k, 70 + k * 58, 262 - (k % 2) * 6, 1.15, k < 2 ? 0.5 : -0.4, k == 2 ? 1.0 : 0.1,
                                  true, false, k == 2 ? 0.6 : 0);
                         Flyer(cr, 5, 250, 70, 0.9, 0.9, 1.0);
                         Flyer(cr, 6, 300, 95, 0.8, 0.9, 0.2);
                     },
                     [](cairo_t* cr, double w, double h) {
                         // The flock at the festival chest, making off with its coins.
                         Landscape(cr, 0, w, h, 150, 230);
                         Chest(cr, w * 0.74, 258, 1.3);
                         for (int k = 0; k < 3; ++k) {
                             const double x = 70 + k * 62, y = 262 - (k % 2) * 8;
                             Bird(cr, (k * 2 + 1) % 7, x, y, 1.1, -0.6, 1.0, false, true, 0.5);
                             // The coin is drawn after the bird, 20 units to the left, the side
                             // the bird is turned to, so it shows in front of it.
                             Coin(cr, x - 20, y - 6, 7);
                         }
                         for (int k = 0; k < 2; ++k) {
                             const double x = 110 + k * 110, y = 75 + k * 30;
                             Flyer(cr, k ? 4 : 6, x, y, 0.85, -0.9, k ? 0.2 : 1.0);
                             Coin(cr, x, y + 26, 7);
                         }
                     }});
    pages.push_back({"2intro",
                     [](cairo_t* cr, double w, double h) {
                         Landscape(cr, 0, w, h, 140, 200);
                         TempleDoor(cr, 50, 260, 1.0);
                         MarchingLine(cr, 110, 252, 0.95, 6, 0.35);
                     },
                     [](cairo_t* cr, double w, double h) {
                         Landscape(cr, 0, w, h, 150, 225);
                         HeroInCradle(cr, 4, w * 0.5, 262, 1.5);
                         Bird(cr, 1, 70, 262, 1.2, 0.5, 1.1, false, true);
                         Bird(cr, 3, 300, 262, 1.2, -0.5, 0.3, false, true);
                     }});
    // A new place for each new chapter: the route on the map and the arrival; then the
    // bombs at work there and the birds ready, with a helper joining on the way.
    for (int stage = 1; stage <= 6; ++stage) {
        // Stage n opens chapter n + 1, so stage 1 belongs to chapter 2. The functions take `stage`
        // by value because they run after this loop is over; a reference would point to a variable
        // that is gone.
        pages.push_back({"1stage" + std::to_string(stage),
                         [stage](cairo_t* cr, double w, double h) {
                             IslandMap(cr, w, h, stage);
                             Flyer(cr, (stage + 2) % 7, 90, 60, 1.0, 0.9, 0.9);
                         },
                         [stage](cairo_t* cr, double w, double h) {
                             Landscape(cr, stage, w, h, 150, 228);
                             if (stage == 3)
                                 Ship(cr, w * 0.42, 165, 0.5, true);
                             // Two birds where a new helper joins the crew, three otherwise.
                             const bool helper = stage == 1 || stage >= 5;
                             // Two birds stand at 90 and 170 and leave the right side to the
                             // helper; three stand at 90, 185 and 280. The choice of stages
                             // repeats what kComicHelpers says, so moving a helper to another
                             // stage means changing both.
                             for (int k = 0; k < (helper ? 2 : 3); ++k)
                                 Bird(cr, (stage + k * 2) % 7, 90 + k * (helper ? 80 : 95), 264, 1.2, 0.6 - k * 0.5,
                                      k == 1 ? 0.9 : 0.2, k == 1, false, k == 1 ? 0.5 : 0);
                         }});
        pages.push_back({"2stage" + std::to_string(stage),
                         [stage](cairo_t* cr, double w, double h) {
                             Landscape(cr, stage, w, h, 140, 205);
                             // The signs of the enemy grow with the story: the skull cloud hangs
                             // over the line from stage 5, and the temple door waits at stage 6.
                             if (stage == 6)
                                 TempleDoor(cr, 50, 262, 1.0);
                             MarchingLine(cr, 100, 250, 0.9, 6, 0.4);
                             if (stage >= 5)
                                 SkullCloud(cr, w * 0.72, 52, 0.8, false);
                         },
                         [stage](cairo_t* cr, double w, double h) {
                             Landscape(cr, stage, w, h, 150, 228);
                             // The hero's colour and that of the friend below are 2 apart in the
                             // cycle of seven, so the two differ at each stage.
                             HeroInCradle(cr, (stage + 3) % 7, w * 0.34, 264, 1.3);
                             // The helpers of chapters 2, 6 and 7 come from the table.
                             if (stage >= 2 && stage <= 4)
                                 Bird(cr, (stage + 5) % 7, w * 0.76, 262, 1.3, -0.5, 1.0, false, true);
                         }});
    }
    // The end: the last bomb bursts into fireworks and the birds fly free; then the ship
    // sails home with everyone aboard.
    pages.push_back({"1complete",
                     [](cairo_t* cr, double w, double h) {
                         Landscape(cr, 6, w, h, 150, 228);
                         Firework(cr, w * 0.3, 70, 40, 0xFF5A8A);
                         Firework(cr, w * 0.7, 95, 34, 0x7AE0FF);
                         // Four birds at 60, 145, 230 and 315 alternate in height between 150 and
                         // 120, and in heading, which keeps the row from looking like a formation.
                         for (int k = 0; k < 4; ++k)
                             Flyer(cr, k + 1, 60 + k * 85, 150 - (k % 2) * 30, 1.0, k % 2 ? -0.9 : 0.9,
                                   k % 2 ? 1.0 : 0.1);
                     },
                     [](cairo_t* cr, double w, double h) {
                         Landscape(cr, 2, w, h, 150, 225);
                         Chest(cr, w * 0.5, 255, 1.4);
                         Bird(cr, 2, 80, 262, 1.2, 0.5, 1.2, true, false, 0.6);
                         Bird(cr, 5, 290, 262, 1.2, -0.5, 1.2, true, false, 0.6);
                     }});
    pages.push_back({"2complete",
                     [](cairo_t* cr, double w, double h) {
                         // The horizon and ground are lower here than on the other pages, 190 and
                         // 290, to leave a wide strip of sea for the ship.
                         Landscape(cr, 3, w, h, 190, 290);
                         Ship(cr, w * 0.5, 205, 1.0, true);
                         Flyer(cr, 0, 100, 70, 0.9, 0.9, 0.9);
                         Flyer(cr, 4, 280, 55, 0.9, -0.9, 0.2);
                     },
                     [](cairo_t* cr, double w, double h) {
                         // The two dancers stand at 0.29 and 0.66 of the width, in the gaps
                         // between the helpers that the table puts at 0.14, 0.45 and 0.84.
                         Landscape(cr, 0, w, h, 150, 225);
                         Firework(cr, w * 0.25, 60, 36, 0xFFD04A);
                         Firework(cr, w * 0.75, 50, 30, 0x9A7AFF);
                         // Two birds dance with the whole crew (the helpers come from the table).
                         for (int k = 0; k < 2; ++k)
                             Bird(cr, k ? 5 : 2, w * (k ? 0.66 : 0.29), 262 - 10 * k, 1.0, (k ? -0.4 : 0.4), 1.1, true,
                                  false, 0.5);
                     }});
    // Defeat: the bombs reach the temple and a blast sends everyone flying; under the rain
    // the hero gets up again.
    pages.push_back({"1defeat",
                     [](cairo_t* cr, double w, double h) {
                         Landscape(cr, 6, w, h, 150, 225);
                         TempleDoor(cr, w * 0.5, 240, 1.2);
                         // The blast is two glows on one centre: a wide orange one, then a pale
                         // one of half the size that makes its core.
                         PaintGlow(cr, w * 0.5, 190, 120, FromHex(0xFF8A2A), 1.0);
                         PaintGlow(cr, w * 0.5, 190, 60, FromHex(0xFFF0A0), 1.0);
                         // The two birds are turned away from the blast, the left one to the left
                         // and the right one to the right, as if thrown outwards.
                         Flyer(cr, 1, 70, 90, 0.9, -0.9, 1.2);
                         Flyer(cr, 4, 300, 80, 0.9, 0.9, -0.2);
                     },
                     [](cairo_t* cr, double w, double h) {
                         Landscape(cr, 5, w, h, 150, 225);
                         // Three birds sit with wings down and eyes 0.35 open. The yaw of 0.4, 0
                         // and -0.4 turns the outer two towards the middle one.
                         for (int k = 0; k < 3; ++k)
                             Bird(cr, k * 2, 100 + k * 85, 262, 1.2, (1 - k) * 0.4, 0, false, false, 0, true, 0.35);
                     }});
    pages.push_back({"2defeat",
                     [](cairo_t* cr, double w, double h) {
                         Landscape(cr, 5, w, h, 150, 228);
                         SkullCloud(cr, w * 0.5, 80, 1.4, true);
                     },
                     [](cairo_t* cr, double w, double h) {
                         Landscape(cr, 0, w, h, 150, 225);
                         HeroInCradle(cr, 1, w * 0.5, 262, 1.5);
                         Bird(cr, 3, 70, 262, 1.1, 0.5, 0.9, false, true);
                     }});
    return pages;
}

}  // namespace

// Works in two steps for each page: the first function paints a picture of its own and only reads
// the page list, and the second stores the finished picture in `set`. Keep writes to `set` in the
// second one.
void BuildComics(DataSet& set)
{
    // Both functions below refer to this list and use the same index into it, so it must outlive
    // the call and stay unchanged, or pictures would get other pages' names.
    const std::vector<ComicPage> pages = Pages();
    DrawAndSaveInOrder(
        pages.size(),
        [&](size_t i) {
            auto picture = std::make_unique<Canvas>(800, 600);
            const ComicPage& page = pages[i];
            DrawPage(
                picture->cr(),
                [&](cairo_t* cr, double w, double h) {
                    page.left(cr, w, h);
                    // Helpers come after the page's own drawing and so stand in front of its
                    // birds. They run inside the same panel function, which gives them its clip
                    // and coordinates; 0 and 1 are the left and right panel numbers of the table.
                    Helpers(cr, page.name, 0, w);
                },
                [&](cairo_t* cr, double w, double h) {
                    page.right(cr, w, h);
                    Helpers(cr, page.name, 1, w);
                });
            return picture;
        },
        [&](size_t i, Canvas& picture) {
            BankEntry entry;
            // The entry carries the page's name, such as "1stage3", which is how the pictures in
            // the "comics" group are told apart.
            entry.name = pages[i].name;
            picture.Save(set, "game_sec", "comics", entry);
        });
}

}  // namespace Builder
