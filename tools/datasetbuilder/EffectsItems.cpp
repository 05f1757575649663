// Things of the stage that are objects rather than light: treasures, cursors, the aim
// arrow and tutorial hint, the doors at the path ends with their warning lamps, the
// level-start emblem and the gun's shadow. Lit from the top left, outlined, shaded.
#include <algorithm>
#include <cmath>

#include "tools/datasetbuilder/EffectsParts.h"
#include "tools/datasetbuilder/EffectsPaint.h"

namespace Builder {

namespace {

using Fx::PaintCels;
using Fx::PaintRays;
using Fx::PaintSoftDot;

const Rgb kWhite{1, 1, 1};
const Ramp kGoldRamp = MakeRamp(FromHex(0xF5B82E));
const Ramp kSteel = MakeRamp(FromHex(0xB9C6D2));
const Ramp kWood = MakeRamp(FromHex(0x9A6234));

void Polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points)
{
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
}

void Fill(cairo_t* cr, Rgb c, double alpha = 1)
{
    SetSource(cr, c, alpha);
    cairo_fill(cr);
}

void Stroke(cairo_t* cr, Rgb c, double width, double alpha = 1)
{
    SetSource(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// ---- treasures -------------------------------------------------------------------

// A gold doubloon turning about its upright axis over the cels: the rim shows as the
// face narrows, an embossed star on the face, a glint on two cels.
void PaintCoin(Canvas& c, int rows)
{
    PaintCels(c, rows, [&](cairo_t* cr, int row, double t) {
        const double w = c.width(), h = c.height() / rows;
        const double cx = w / 2, cy = h / 2, r = w / 2 - 2;
        const double turn = std::cos(2 * M_PI * t);
        const double sx = std::max(std::fabs(turn), 0.12);
        const double rim = 2.2 * std::sqrt(1 - turn * turn);
        // The rim: the edge seen as the coin turns.
        cairo_save(cr);
        cairo_translate(cr, cx + (turn < 0 ? -rim / 2 : rim / 2), cy);
        cairo_scale(cr, sx, 1);
        cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
        cairo_restore(cr);
        Fill(cr, kGoldRamp.shade);
        if (rim > 0.3) {
            cairo_rectangle(cr, cx - rim / 2, cy - r, rim, 2 * r);
            Fill(cr, kGoldRamp.shade);
        }
        cairo_save(cr);
        cairo_translate(cr, cx - (turn < 0 ? -rim / 2 : rim / 2), cy);
        cairo_scale(cr, sx, 1);
        cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
        cairo_restore(cr);
        PaintBody(cr, turn < 0 ? MakeRamp(FromHex(0xE0A020)) : kGoldRamp, cx - r * 0.2, cy - r * 0.1, r, 1.4);
        // The face: an inner ring and a star, squeezed with the coin.
        cairo_save(cr);
        cairo_translate(cr, cx - (turn < 0 ? -rim / 2 : rim / 2), cy);
        cairo_scale(cr, sx, 1);
        cairo_arc(cr, 0, 0, r * 0.72, 0, 2 * M_PI);
        cairo_restore(cr);
        Stroke(cr, kGoldRamp.outline, 0.9, 0.7);
        cairo_save(cr);
        cairo_translate(cr, cx - (turn < 0 ? -rim / 2 : rim / 2), cy);
        cairo_scale(cr, sx, 1);
        Fx::StarPath(cr, 0, 0.5, r * 0.5, r * 0.22, 0);
        cairo_restore(cr);
        Fill(cr, kGoldRamp.light);
        cairo_save(cr);
        cairo_translate(cr, cx - (turn < 0 ? -rim / 2 : rim / 2) + 0.6, cy + 0.6);
        cairo_scale(cr, sx, 1);
        Fx::StarPath(cr, 0, 0.5, r * 0.5, r * 0.22, 0);
        cairo_restore(cr);
        Stroke(cr, kGoldRamp.outline, 0.7, 0.6);
        PaintHighlight(cr, cx - r * 0.35 * sx, cy - r * 0.45, r * 0.35, 0.55);
        if (row == 0 || row == rows / 2)
            PaintRays(cr, cx + r * 0.45 * sx, cy - r * 0.5, 4, r * 0.55, 2.4, 0, kWhite, 1.0);
    });
}

struct Gem {
    const char* name;
    int size;
    uint32_t colour;
};

// A cut gem seen from the side: crown facets over a pointed pavilion, each facet its
// own tone of the ramp, shimmering from cel to cel, and a glint that wanders.
void PaintGem(Canvas& c, int rows, const Gem& gem)
{
    const Ramp ramp = MakeRamp(FromHex(gem.colour));
    PaintCels(c, rows, [&](cairo_t* cr, int row, double t) {
        const double w = c.width(), h = c.height() / rows;
        const double cx = w / 2, cy = h / 2 + w * 0.04, a = w / 2 - 1.5;
        const double g = cy - 0.12 * a, top = cy - 0.58 * a, culet = cy + 0.86 * a;
        PaintShadow(cr, cx + 1, culet - 1, a * 0.5, a * 0.12, 0.25);
        struct Facet {
            std::initializer_list<std::pair<double, double>> points;
            double tone;  // 0 shade .. 1 highlight
        };
        const Facet facets[] = {
            {{{cx - a, g}, {cx - 0.5 * a, top}, {cx - 0.4 * a, g}}, 0.85},
            {{{cx - 0.5 * a, top}, {cx + 0.5 * a, top}, {cx + 0.4 * a, g}, {cx - 0.4 * a, g}}, 0.7},
            {{{cx + 0.5 * a, top}, {cx + a, g}, {cx + 0.4 * a, g}}, 0.45},
            {{{cx - a, g}, {cx - 0.4 * a, g}, {cx, culet}}, 0.5},
            {{{cx - 0.4 * a, g}, {cx + 0.4 * a, g}, {cx, culet}}, 0.3},
            {{{cx + 0.4 * a, g}, {cx + a, g}, {cx, culet}}, 0.1},
        };
        int i = 0;
        for (const Facet& f : facets) {
            const double shimmer = 0.14 * std::sin(2 * M_PI * (t + i / 6.0));
            const double k = std::clamp(f.tone + shimmer, 0.0, 1.0);
            const Rgb tone =
                k > 0.5 ? Mix(ramp.base, ramp.highlight, (k - 0.5) * 2) : Mix(ramp.shade, ramp.base, k * 2);
            Polygon(cr, f.points);
            Fill(cr, tone);
            ++i;
        }
        // Facet edges, then the outline round the whole stone.
        for (const Facet& f : facets) {
            Polygon(cr, f.points);
            Stroke(cr, ramp.light, 0.6, 0.7);
        }
        Polygon(cr, {{cx - a, g}, {cx - 0.5 * a, top}, {cx + 0.5 * a, top}, {cx + a, g}, {cx, culet}});
        Stroke(cr, ramp.outline, 1.3);
        // The glint travels along the crown and flares once per turn.
        const double flare = std::max(0.0, std::sin(2 * M_PI * t));
        const double gx = cx - 0.55 * a + 0.9 * a * t, gy = top + 0.12 * a;
        PaintSoftDot(cr, gx, gy, a * 0.35, kWhite, 0.6);
        PaintRays(cr, gx, gy, 4, a * (0.25 + 0.55 * flare), 2.0, 0, kWhite, 1.0);
        if (row % 4 == 1)
            PaintRays(cr, cx + 0.3 * a, cy + 0.3 * a, 4, a * 0.3, 1.6, M_PI / 4, kWhite, 0.9);
    });
}

// ---- cursors ---------------------------------------------------------------------

// Every cursor is drawn centred on the mouse, so the pointer's tip sits at the middle
// of its 64 x 64 picture.
constexpr int kCursorSize = 64;
constexpr double kTip = kCursorSize / 2.0;

void PointerPath(cairo_t* cr, double x, double y)
{
    Polygon(cr, {{x, y},
                 {x, y + 23},
                 {x + 5.6, y + 17.6},
                 {x + 9.6, y + 26.4},
                 {x + 13.6, y + 24.8},
                 {x + 9.6, y + 16.2},
                 {x + 17, y + 16.2}});
}

void PaintPointer(cairo_t* cr, const Ramp& ramp, Rgb outline)
{
    PointerPath(cr, kTip + 2, kTip + 3);
    Fill(cr, Rgb{0, 0, 0}, 0.28);
    PointerPath(cr, kTip, kTip);
    cairo_pattern_t* g = cairo_pattern_create_linear(kTip, kTip, kTip + 14, kTip + 22);
    cairo_pattern_add_color_stop_rgb(g, 0, ramp.highlight.r, ramp.highlight.g, ramp.highlight.b);
    cairo_pattern_add_color_stop_rgb(g, 0.35, ramp.light.r, ramp.light.g, ramp.light.b);
    cairo_pattern_add_color_stop_rgb(g, 1, ramp.shade.r, ramp.shade.g, ramp.shade.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Stroke(cr, outline, 1.6);
    // A light edge along the upper side.
    cairo_move_to(cr, kTip + 1.6, kTip + 4);
    cairo_line_to(cr, kTip + 1.6, kTip + 17);
    Stroke(cr, kWhite, 1.0, 0.7);
}

// The small picture a special shot's cursor carries below right of its tip.
using Badge = void (*)(cairo_t* cr, double cx, double cy);

void BombBadge(cairo_t* cr, double cx, double cy)
{
    cairo_arc(cr, cx, cy + 1, 8, 0, 2 * M_PI);
    PaintBody(cr, MakeRamp(FromHex(0x3A3A4A)), cx, cy + 1, 8, 1.4);
    RoundedRect(cr, cx + 3, cy - 9, 5, 4, 1);
    Fill(cr, FromHex(0x6A6A7A));
    cairo_move_to(cr, cx + 6, cy - 8);
    cairo_curve_to(cr, cx + 8, cy - 12, cx + 11, cy - 11, cx + 11, cy - 14);
    Stroke(cr, FromHex(0xC8A060), 1.4);
    PaintGlow(cr, cx + 11, cy - 14, 5, FromHex(0xFFB020), 1.0);
    PaintHighlight(cr, cx - 3, cy - 2, 3.5, 0.7);
}

void RainbowBadge(cairo_t* cr, double cx, double cy)
{
    const uint32_t bands[6] = {0xE8402E, 0xF39A2B, 0xF5D93A, 0x58C242, 0x3C8FE0, 0x8A5BD8};
    for (int i = 0; i < 6; ++i) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy + 5, 11 - i * 1.6, M_PI, 2 * M_PI);
        Stroke(cr, FromHex(bands[i]), 1.8);
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy + 5, 12.2, M_PI, 2 * M_PI);
    Stroke(cr, FromHex(0x5A3A60), 0.9, 0.8);
}

void FlushBadge(cairo_t* cr, double cx, double cy)
{
    cairo_move_to(cr, cx, cy - 11);
    cairo_curve_to(cr, cx + 3, cy - 5, cx + 8, cy - 1, cx + 8, cy + 3);
    cairo_curve_to(cr, cx + 8, cy + 8, cx + 4, cy + 11, cx, cy + 11);
    cairo_curve_to(cr, cx - 4, cy + 11, cx - 8, cy + 8, cx - 8, cy + 3);
    cairo_curve_to(cr, cx - 8, cy - 1, cx - 3, cy - 5, cx, cy - 11);
    cairo_close_path(cr);
    PaintBody(cr, MakeRamp(FromHex(0x2FA8E0)), cx, cy + 2, 9, 1.4);
    PaintHighlight(cr, cx - 3, cy + 1, 3, 0.9);
}

void Dagger(cairo_t* cr, double cx, double cy, double angle)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    Polygon(cr, {{-2, -3}, {10, 0}, {-2, 3}});
    PaintBody(cr, kSteel, 3, 0, 8, 1.0);
    RoundedRect(cr, -3, -5, 2, 10, 0.8);
    Fill(cr, kGoldRamp.base);
    RoundedRect(cr, -9, -1.6, 6, 3.2, 1.2);
    Fill(cr, kWood.base);
    cairo_restore(cr);
}

void DaggersBadge(cairo_t* cr, double cx, double cy)
{
    Dagger(cr, cx, cy, -M_PI / 4);
    Dagger(cr, cx, cy, -3 * M_PI / 4);
}

void RocketBadge(cairo_t* cr, double cx, double cy)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -M_PI / 5);
    PaintGlow(cr, 0, 10, 6, FromHex(0xFF9020), 1.0);
    Polygon(cr, {{-4, -4}, {0, -12}, {4, -4}, {4, 6}, {-4, 6}});
    PaintBody(cr, MakeRamp(FromHex(0xE03A30)), 0, -2, 8, 1.2);
    Polygon(cr, {{-4, 2}, {-7, 8}, {-4, 6}});
    Fill(cr, FromHex(0x2E6FC0));
    Polygon(cr, {{4, 2}, {7, 8}, {4, 6}});
    Fill(cr, FromHex(0x2E6FC0));
    cairo_restore(cr);
}

void AxeBadge(cairo_t* cr, double cx, double cy)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, M_PI / 5);
    RoundedRect(cr, -1.6, -10, 3.2, 21, 1.4);
    PaintBody(cr, kWood, 0, 0, 10, 1.0);
    cairo_move_to(cr, 1, -9);
    cairo_curve_to(cr, 6, -11, 10, -8, 10, -3);
    cairo_curve_to(cr, 7, -4, 4, -3, 1, -2);
    cairo_close_path(cr);
    PaintBody(cr, kSteel, 5, -6, 6, 1.0);
    for (int i = 0; i < 2; ++i) {
        cairo_arc(cr, -1, 4 + i * 3.5, 1.6, 0, 2 * M_PI);
        Fill(cr, FromHex(i ? 0x2FA0C0 : 0xE04030));
    }
    cairo_restore(cr);
}

// The Indian's throw: a crosshair on the point the axes fly from.
void PaintCrosshair(cairo_t* cr)
{
    const Rgb red = FromHex(0xE23B2E);
    cairo_arc(cr, kTip, kTip, 12, 0, 2 * M_PI);
    Stroke(cr, Rgb{0, 0, 0}, 4.2, 0.35);
    cairo_arc(cr, kTip, kTip, 12, 0, 2 * M_PI);
    Stroke(cr, red, 2.2);
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 2;
        cairo_move_to(cr, kTip + 6 * std::cos(a), kTip + 6 * std::sin(a));
        cairo_line_to(cr, kTip + 18 * std::cos(a), kTip + 18 * std::sin(a));
    }
    Stroke(cr, Rgb{0, 0, 0}, 4.0, 0.35);
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 2;
        cairo_move_to(cr, kTip + 6 * std::cos(a), kTip + 6 * std::sin(a));
        cairo_line_to(cr, kTip + 18 * std::cos(a), kTip + 18 * std::sin(a));
    }
    Stroke(cr, kWhite, 2.0);
    cairo_arc(cr, kTip, kTip, 1.8, 0, 2 * M_PI);
    Fill(cr, red);
}

struct SpecialCursor {
    int index;
    Badge badge;
};
const SpecialCursor kSpecialCursors[] = {
    {7, BombBadge}, {8, RainbowBadge}, {9, FlushBadge}, {10, DaggersBadge}, {11, RocketBadge}, {12, AxeBadge},
};

void BuildCursors(DataSet& set)
{
    // Cursors 0-6 point in the colour of the gun's bird; 3 (green) is also the
    // ordinary cursor of the menus.
    for (int colour = 0; colour < 7; ++colour) {
        Canvas canvas(kCursorSize, kCursorSize);
        const Ramp ramp = BirdRamp(colour);
        // The near-black pointer takes a light rim so it shows on dark scenery.
        PaintPointer(canvas.cr(), ramp, colour == 6 ? FromHex(0xE8E2F0) : ramp.outline);
        canvas.Save(set, "game", "cursors", BankEntry{"cursor" + std::to_string(colour), 0, 0, 0, 0, 1, 0, 0});
    }
    for (const SpecialCursor& s : kSpecialCursors) {
        Canvas canvas(kCursorSize, kCursorSize);
        cairo_t* cr = canvas.cr();
        if (s.index == 12) {
            PaintCrosshair(cr);
        } else {
            PaintPointer(cr, kGoldRamp, kGoldRamp.outline);
        }
        // The badge on a small parchment disc below right of the tip.
        const double bx = kTip + 21, by = kTip + 21, scale = 0.82;
        PaintShadow(cr, bx + 1.5, by + 2, 10.5, 10.5, 0.3);
        cairo_arc(cr, bx, by, 10, 0, 2 * M_PI);
        Fill(cr, FromHex(0xF6E7C1));
        cairo_arc(cr, bx, by, 10, 0, 2 * M_PI);
        Stroke(cr, FromHex(0x7A4E26), 1.4);
        cairo_save(cr);
        cairo_translate(cr, bx, by);
        cairo_scale(cr, scale, scale);
        s.badge(cr, 0, 0);
        cairo_restore(cr);
        canvas.Save(set, "game", "cursors", BankEntry{"cursor" + std::to_string(s.index), 0, 0, 0, 0, 1, 0, 0});
    }
}

// ---- aim arrow and tutorial hint -------------------------------------------------

// The aim marker under the bird a shot would meet: an upward arrow that bobs, white
// and grey so the game's tint gives it the gun bird's colour.
void PaintAimArrow(Canvas& c, int rows)
{
    PaintCels(c, rows, [&](cairo_t* cr, int row, double) {
        const double bob[4] = {0, 1.2, 2.4, 1.2};
        const double dy = bob[row % 4], x = c.width() / 2.0;
        auto arrow = [&](double ox, double oy) {
            Polygon(cr, {{x + ox, 2 + dy + oy},
                         {x + 10 + ox, 13 + dy + oy},
                         {x + 4 + ox, 13 + dy + oy},
                         {x + 4 + ox, 21 + dy + oy},
                         {x - 4 + ox, 21 + dy + oy},
                         {x - 4 + ox, 13 + dy + oy},
                         {x - 10 + ox, 13 + dy + oy}});
        };
        arrow(0, 0);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 2 + dy, 0, 21 + dy);
        cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.78, 0.78, 0.8);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        Stroke(cr, Rgb{0.42, 0.42, 0.46}, 1.3);
    });
}

// The tutorial's pointer: a gold arrow that comes down from the upper right; its tip
// is the picture's lower left corner, which the game places beside the bird to shoot.
void PaintHint(Canvas& c)
{
    cairo_t* cr = c.cr();
    const double tipX = 5, tipY = c.height() - 5.0;
    const double angle = std::atan2(tipY - 12, tipX - (c.width() - 10.0));
    PaintSoftDot(cr, c.width() * 0.5, c.height() * 0.5, c.width() * 0.5, FromHex(0xFFF1B0), 0.45);
    auto shape = [&](double ox, double oy) {
        cairo_save(cr);
        cairo_translate(cr, tipX + ox, tipY + oy);
        cairo_rotate(cr, angle + M_PI);
        // Tip at the origin, shaft along +x.
        Polygon(cr, {{0, 0}, {22, -15}, {22, -6}, {62, -7}, {64, 0}, {62, 7}, {22, 6}, {22, 15}});
        cairo_restore(cr);
    };
    shape(3, 3);
    Fill(cr, Rgb{0, 0, 0}, 0.25);
    shape(0, 0);
    PaintBody(cr, MakeRamp(FromHex(0xFFC93C)), c.width() * 0.45, c.height() * 0.45, 40, 2.2);
    shape(0, 0);
    cairo_save(cr);
    cairo_clip(cr);
    PaintHighlight(cr, c.width() * 0.55, c.height() * 0.35, 16, 0.6);
    cairo_restore(cr);
}

// ---- doors and warning lamps -----------------------------------------------------

// The hole at each path's end: a stone arch with a skull keystone and a plank door
// that stands closed (0), swings open (1) and gapes with a red glow when a chain
// gets through (2).
void PaintDoors(Canvas& c, int rows)
{
    const Ramp stone = MakeRamp(FromHex(0x9B8E7E));
    PaintCels(c, rows, [&](cairo_t* cr, int row, double) {
        const double w = c.width(), h = c.height() / rows;
        const double cx = w / 2, base = h - 3, outer = w / 2 - 3, inner = outer - 10, spring = 36;
        PaintShadow(cr, cx + 3, base, outer + 4, 5, 0.3);
        // The arch of stones.
        cairo_move_to(cr, cx - outer, base);
        cairo_line_to(cr, cx - outer, spring);
        cairo_arc(cr, cx, spring, outer, M_PI, 2 * M_PI);
        cairo_line_to(cr, cx + outer, base);
        cairo_close_path(cr);
        PaintBody(cr, stone, cx - 8, spring - 10, outer * 1.2, 2.0);
        for (int i = 1; i < 6; ++i) {
            const double a = M_PI + i * M_PI / 6;
            cairo_move_to(cr, cx + inner * std::cos(a), spring + inner * std::sin(a));
            cairo_line_to(cr, cx + outer * std::cos(a), spring + outer * std::sin(a));
        }
        for (int i = 0; i < 3; ++i) {
            const double y = spring + 12 + i * 13;
            cairo_move_to(cr, cx - outer, y);
            cairo_line_to(cr, cx - inner, y);
            cairo_move_to(cr, cx + outer, y + 6);
            cairo_line_to(cr, cx + inner, y + 6);
        }
        Stroke(cr, stone.outline, 1.2, 0.7);
        // The dark inside, glowing once the door is open.
        cairo_move_to(cr, cx - inner, base);
        cairo_line_to(cr, cx - inner, spring + 2);
        cairo_arc(cr, cx, spring + 2, inner, M_PI, 2 * M_PI);
        cairo_line_to(cr, cx + inner, base);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, spring - inner, 0, base);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.05, 0.04, 0.1);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.14, 0.1, 0.16);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        cairo_save(cr);
        cairo_clip(cr);
        if (row > 0)
            PaintGlow(cr, cx, base - 14, inner * (row == 2 ? 1.6 : 1.0), FromHex(0xE8401C), row == 2 ? 0.95 : 0.5);
        if (row == 2) {
            for (int side = -1; side <= 1; side += 2)
                PaintGlow(cr, cx + side * 6, spring + 6, 4.5, FromHex(0xFFD040), 1.0);
        }
        // The door: planks hinged on the left, narrowing as it swings in.
        const double open[3] = {1.0, 0.55, 0.18};
        const double dw = 2 * inner * open[row];
        cairo_move_to(cr, cx - inner, base);
        cairo_line_to(cr, cx - inner, spring + 2);
        cairo_arc(cr, cx, spring + 2, inner, M_PI, 2 * M_PI);
        cairo_line_to(cr, cx + inner, base);
        cairo_close_path(cr);
        cairo_clip(cr);
        cairo_rectangle(cr, cx - inner, spring - inner, dw - (row == 0 ? 3 : 0), base - spring + inner);
        PaintBody(cr, kWood, cx - inner + dw * 0.3, spring, inner * 1.5, 1.5);
        for (double x = cx - inner + 6; x < cx - inner + dw - 3; x += 6) {
            cairo_move_to(cr, x, spring - inner);
            cairo_line_to(cr, x, base);
        }
        Stroke(cr, kWood.outline, 0.8, 0.6);
        // Iron bands and a ring.
        for (double y : {spring + 6.0, base - 10.0}) {
            cairo_rectangle(cr, cx - inner, y, dw - 2, 3);
            Fill(cr, FromHex(0x4A4A55));
        }
        if (row == 0) {
            cairo_arc(cr, cx + inner - 9, spring + 20, 3, 0, 2 * M_PI);
            Stroke(cr, FromHex(0x3A3A44), 1.4);
        }
        cairo_restore(cr);
        Fx::PaintSkull(cr, cx, spring - outer + 8, 6.5, row == 2 ? 1.0 : 0, FromHex(0xFF5020));
    });
}

// A red lamp in a brass cup: dark on cel 0, then brightening and dimming again.
void PaintWarning(Canvas& c, int rows)
{
    PaintCels(c, rows, [&](cairo_t* cr, int row, double) {
        const double w = c.width(), cx = w / 2, cy = w / 2;
        const double glow = row == 0 ? 0.0 : std::sin(M_PI * row / rows);
        if (glow > 0)
            PaintSoftDot(cr, cx, cy, w / 2, FromHex(0xFF3A20), 0.85 * glow);
        cairo_arc(cr, cx, cy + 3, 7, 0, M_PI);
        PaintBody(cr, kGoldRamp, cx, cy + 3, 7, 1.2);
        cairo_arc(cr, cx, cy, 6, 0, 2 * M_PI);
        const Rgb glass = Mix(FromHex(0x6A1510), FromHex(0xFF6A40), glow);
        PaintBody(cr, MakeRamp(glass), cx, cy, 6, 1.2);
        PaintHighlight(cr, cx - 2, cy - 2.5, 2.6, 0.5 + 0.4 * glow);
    });
}

// ---- level-start emblem and the gun's shadow ------------------------------------

void PaintStartSkull(Canvas& c)
{
    cairo_t* cr = c.cr();
    const double w = c.width();
    PaintSoftDot(cr, w / 2, w / 2, w / 2, FromHex(0xFFE6A0), 0.45);
    PaintShadow(cr, w / 2 + 3, w / 2 + 4, w * 0.4, w * 0.42, 0.3);
    const double cx = w / 2, cy = w / 2 - w * 0.08, r = w * 0.33;
    Fx::PaintSkull(cr, cx, cy, r);
    // A red bandana over the crown, knotted at the side with two tails.
    const Ramp red = MakeRamp(FromHex(0xD9362B));
    const double top = cy - 0.08 * r;
    auto tail = [&](double dx, double dy) {
        cairo_move_to(cr, cx + 0.9 * r, top - 0.2 * r);
        cairo_curve_to(cr, cx + (0.95 + dx * 0.5) * r, top + dy * 0.4 * r, cx + (0.9 + dx) * r, top + dy * 0.8 * r,
                       cx + (0.95 + dx) * r, top + dy * r);
        cairo_line_to(cr, cx + (0.8 + dx) * r, top + (dy + 0.05) * r);
        cairo_curve_to(cr, cx + (0.75 + dx * 0.6) * r, top + dy * 0.6 * r, cx + 0.8 * r, top, cx + 0.78 * r,
                       top - 0.12 * r);
        cairo_close_path(cr);
        PaintBody(cr, red, cx + 0.9 * r, top, 0.4 * r, 1.6);
    };
    tail(0.35, 0.55);
    tail(0.12, 0.75);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, top, r + 1.2, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_move_to(cr, cx - r - 2, top - 0.12 * r);
    cairo_curve_to(cr, cx - 0.5 * r, top - 0.42 * r, cx + 0.5 * r, top - 0.42 * r, cx + r + 2, top - 0.12 * r);
    cairo_line_to(cr, cx + r + 2, top - r - 2);
    cairo_line_to(cr, cx - r - 2, top - r - 2);
    cairo_close_path(cr);
    PaintBody(cr, red, cx - 0.2 * r, top - 0.6 * r, r, 1.8);
    for (const auto& [dx, dy] : {std::pair{-0.55, -0.5}, std::pair{-0.15, -0.72}, std::pair{0.3, -0.62},
                                 std::pair{0.62, -0.4}, std::pair{-0.35, -0.88}, std::pair{0.1, -0.95}}) {
        cairo_arc(cr, cx + dx * r, top + dy * r, 0.07 * r, 0, 2 * M_PI);
        Fill(cr, Rgb{1, 0.96, 0.92});
    }
    cairo_restore(cr);
    cairo_arc(cr, cx + 0.9 * r, top - 0.2 * r, 0.14 * r, 0, 2 * M_PI);
    PaintBody(cr, red, cx + 0.88 * r, top - 0.22 * r, 0.14 * r, 1.4);
    PaintHighlight(cr, cx - 0.45 * r, top - 0.65 * r, 0.25 * r, 0.45);
}

// A cutlass running from its hilt at the lower left to its point at the upper right;
// `mirror` gives its partner from the lower right.
void PaintSword(Canvas& c, bool mirror)
{
    cairo_t* cr = c.cr();
    const double w = c.width();
    cairo_save(cr);
    if (mirror) {
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
    }
    cairo_translate(cr, w / 2, w / 2);
    cairo_rotate(cr, -M_PI / 4);
    const double L = w * 0.6;  // half length
    // Shadow of the blade.
    cairo_save(cr);
    cairo_translate(cr, 2, 3);
    Polygon(cr, {{-L * 0.5, -5}, {L * 0.7, -6}, {L, -14}, {L * 0.75, 4}, {-L * 0.5, 6}});
    Fill(cr, Rgb{0, 0, 0}, 0.25);
    cairo_restore(cr);
    // Blade: a straight spine, a curved edge sweeping up to the point.
    cairo_move_to(cr, -L * 0.5, -4.5);
    cairo_line_to(cr, L * 0.62, -5.5);
    cairo_curve_to(cr, L * 0.8, -6, L * 0.92, -9, L, -14);
    cairo_curve_to(cr, L * 0.95, -4, L * 0.82, 4, L * 0.55, 6.5);
    cairo_line_to(cr, -L * 0.5, 5.5);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, -6, 0, 7);
    cairo_pattern_add_color_stop_rgb(g, 0, kSteel.highlight.r, kSteel.highlight.g, kSteel.highlight.b);
    cairo_pattern_add_color_stop_rgb(g, 0.45, kSteel.light.r, kSteel.light.g, kSteel.light.b);
    cairo_pattern_add_color_stop_rgb(g, 1, kSteel.shade.r, kSteel.shade.g, kSteel.shade.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Stroke(cr, kSteel.outline, 1.8);
    cairo_move_to(cr, -L * 0.45, -1.5);
    cairo_line_to(cr, L * 0.6, -2.5);
    Stroke(cr, kWhite, 1.2, 0.75);
    // Guard: a gold shell and knuckle bow.
    cairo_save(cr);
    cairo_translate(cr, -L * 0.52, 0);
    cairo_scale(cr, 0.55, 1);
    cairo_arc(cr, 0, 0, 13, 0, 2 * M_PI);
    cairo_restore(cr);
    PaintBody(cr, kGoldRamp, -L * 0.52 - 2, -3, 13, 1.6);
    cairo_move_to(cr, -L * 0.52, 10);
    cairo_curve_to(cr, -L * 0.62, 18, -L * 0.85, 16, -L * 0.9, 5);
    Stroke(cr, kGoldRamp.outline, 4.4);
    cairo_move_to(cr, -L * 0.52, 10);
    cairo_curve_to(cr, -L * 0.62, 18, -L * 0.85, 16, -L * 0.9, 5);
    Stroke(cr, kGoldRamp.base, 2.4);
    // Grip with its wraps, and the pommel.
    RoundedRect(cr, -L * 0.88, -4, L * 0.33, 8, 3);
    PaintBody(cr, MakeRamp(FromHex(0x6B3A1E)), -L * 0.72, -2, 8, 1.4);
    for (double x = -L * 0.84; x < -L * 0.57; x += 5) {
        cairo_move_to(cr, x, -4);
        cairo_line_to(cr, x + 3, 4);
    }
    Stroke(cr, FromHex(0x3A1E10), 1.0, 0.7);
    cairo_arc(cr, -L * 0.92, 0, 5.5, 0, 2 * M_PI);
    PaintBody(cr, kGoldRamp, -L * 0.93, -1.5, 5.5, 1.4);
    cairo_restore(cr);
}

// A soft shadow under the gun (drawn first, centred on the gun).
void PaintGunShadow(Canvas& c)
{
    const double w = c.width(), h = c.height();
    PaintShadow(c.cr(), w / 2, h * 0.78, w * 0.45, h * 0.16, 0.35);
}

struct ItemPicture {
    const char* name;
    int width;
    int height;  // of one cel
    int rows;
};

}  // namespace

void BuildEffectItems(DataSet& set)
{
    auto save = [&](Canvas& c, const ItemPicture& s, const char* folder) {
        c.Save(set, "game", folder, BankEntry{s.name, 0, 0, 0, 0, s.rows, 0, 0});
    };
    {
        const ItemPicture s{"coin", 28, 28, 8};
        Canvas c(s.width, s.height * s.rows);
        PaintCoin(c, s.rows);
        save(c, s, "items");
    }
    // Three stones of growing size and worth.
    const Gem gems[] = {{"diamond_sm", 20, 0x22C08A}, {"diamond_md", 26, 0xE8304A}, {"diamond_bg", 32, 0x58B8FF}};
    for (const Gem& gem : gems) {
        const ItemPicture s{gem.name, gem.size, gem.size, 8};
        Canvas c(s.width, s.height * s.rows);
        PaintGem(c, s.rows, gem);
        save(c, s, "items");
    }
    BuildCursors(set);
    {
        const ItemPicture s{"arrow", 24, 24, 4};
        Canvas c(s.width, s.height * s.rows);
        PaintAimArrow(c, s.rows);
        save(c, s, "stage");
    }
    {
        const ItemPicture s{"hint", 64, 72, 1};
        Canvas c(s.width, s.height);
        PaintHint(c);
        save(c, s, "stage");
    }
    {
        const ItemPicture s{"doors", 66, 80, 3};
        Canvas c(s.width, s.height * s.rows);
        PaintDoors(c, s.rows);
        save(c, s, "stage");
    }
    {
        const ItemPicture s{"warning", 24, 24, 8};
        Canvas c(s.width, s.height * s.rows);
        PaintWarning(c, s.rows);
        save(c, s, "stage");
    }
    {
        const ItemPicture s{"start_skull", 96, 96, 1};
        Canvas c(s.width, s.height);
        PaintStartSkull(c);
        save(c, s, "stage");
    }
    for (int k = 0; k < 2; ++k) {
        const ItemPicture s{k == 0 ? "start_sword1" : "start_sword2", 150, 150, 1};
        Canvas c(s.width, s.height);
        PaintSword(c, k == 1);
        save(c, s, "stage");
    }
    {
        const ItemPicture s{"gun_sh", 110, 80, 1};
        Canvas c(s.width, s.height);
        PaintGunShadow(c);
        save(c, s, "stage");
    }
}

}  // namespace Builder
