// The stage's interface: the bottom panel with its slots, the level's progress bar,
// the bonus bar (a mast whose flag rises as bursts fill it, a skull on top that wakes
// when it is full), the stage's layout rectangles, a medium button, and the help
// screen's page. Warm wood and rope with sea-blue slots for the white HUD texts.
#include <algorithm>
#include <cmath>

#include "tools/datasetbuilder/EffectsPaint.h"
#include "tools/datasetbuilder/EffectsParts.h"
#include "tools/datasetbuilder/HelpPage.h"

namespace Builder {

namespace {

using Fx::PaintSoftDot;
using Fx::Rng;

const Ramp kWood = MakeRamp(FromHex(0xA8693A));
const Ramp kGold = MakeRamp(FromHex(0xF2B630));
const Ramp kSea = MakeRamp(FromHex(0x1D6C8C));
const Rgb kRope = FromHex(0xD8B27A);
const Rgb kRopeDark = FromHex(0x8A6234);

struct Box {
    int x, y, w, h;
};

// ---- layout ----------------------------------------------------------------------
// The bottom panel and what lies on it, in screen pixels. The helper badges are
// 36 x 36 and their flights end on their centres (566, 581), (609, 581), (654, 581).
constexpr Box kPanel{0, 558, 800, 42};
constexpr Box kMenu{10, 565, 88, 28};
constexpr Box kLivesSlot{104, 566, 96, 26};
constexpr Box kSkull{104, 556, 52, 44};  // "bonus_gr_full" doubles as the lives icon
constexpr Box kLives{152, 566, 46, 26};
constexpr Box kLivesTime{108, 566, 90, 26};
constexpr Box kStage{206, 566, 66, 26};
constexpr Box kTrough{280, 566, 256, 26};
constexpr Box kProgress{284, 571, 248, 16};
constexpr Box kProgressFinal{280, 566, 256, 26};
constexpr Box kBadges[3] = {{548, 563, 36, 36}, {591, 563, 36, 36}, {636, 563, 36, 36}};
constexpr Box kScores{682, 566, 108, 26};

// The bonus bar stands at the left edge above the panel; its trails land at the top
// of the mast (20, 400) and spark down it. Offsets below are from the bar's corner.
constexpr Box kBonusBar{0, 392, 52, 132};
constexpr double kMastX = 22;   // the trail leaves from the bar's corner + (22, 0)
constexpr double kSkullY = 19;  // skull centre on the mast
constexpr double kSkullR = 15;  // its cranium radius
constexpr int kFullX = -4;      // "bonus_gr_full" drawn at the bar's corner + this
constexpr int kFullY = -7;
constexpr int kEyeX = -1;  // "bonus_gr_eye" likewise
constexpr int kEyeY = 7;

// ---- strokes ---------------------------------------------------------------------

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

// A twisted rope from (x0, y) to (x1, y).
void Rope(cairo_t* cr, double x0, double x1, double y, double thick)
{
    cairo_move_to(cr, x0, y);
    cairo_line_to(cr, x1, y);
    Stroke(cr, kRopeDark, thick + 1.6);
    cairo_move_to(cr, x0, y);
    cairo_line_to(cr, x1, y);
    Stroke(cr, kRope, thick);
    for (double x = x0 + 2; x < x1 - 2; x += thick * 0.9) {
        cairo_move_to(cr, x, y + thick * 0.45);
        cairo_line_to(cr, x + thick * 0.6, y - thick * 0.45);
    }
    Stroke(cr, kRopeDark, 0.9, 0.75);
    cairo_move_to(cr, x0, y - thick * 0.2);
    cairo_line_to(cr, x1, y - thick * 0.2);
    Stroke(cr, Rgb{1, 0.95, 0.85}, 0.7, 0.45);
}

// Planks with grain, seams and nails, filling the current path.
void Planks(cairo_t* cr, Rng& rng, double x, double y, double w, double h, double plank)
{
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(g, 0, kWood.light.r, kWood.light.g, kWood.light.b);
    cairo_pattern_add_color_stop_rgb(g, 0.45, kWood.base.r, kWood.base.g, kWood.base.b);
    cairo_pattern_add_color_stop_rgb(g, 1, kWood.shade.r, kWood.shade.g, kWood.shade.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Grain: long faint wavy lines.
    for (int i = 0; i < static_cast<int>(w * h / 260); ++i) {
        const double gx = x + rng.Range(-20, w), gy = y + rng.Range(2, h - 2), len = rng.Range(30, 90);
        cairo_move_to(cr, gx, gy);
        cairo_curve_to(cr, gx + len * 0.3, gy + rng.Range(-1.5, 1.5), gx + len * 0.7, gy + rng.Range(-1.5, 1.5),
                       gx + len, gy + rng.Range(-1, 1));
        Stroke(cr, kWood.outline, rng.Range(0.5, 1.0), rng.Range(0.15, 0.35));
    }
    // Seams with a nail at each end.
    for (double sx = x + plank * rng.Range(0.6, 1.0); sx < x + w - 10; sx += plank * rng.Range(0.8, 1.2)) {
        cairo_move_to(cr, sx, y);
        cairo_line_to(cr, sx, y + h);
        Stroke(cr, kWood.outline, 1.4, 0.8);
        cairo_move_to(cr, sx + 1.2, y);
        cairo_line_to(cr, sx + 1.2, y + h);
        Stroke(cr, kWood.highlight, 0.8, 0.35);
        for (double ny : {y + 6, y + h - 6}) {
            cairo_arc(cr, sx - 5, ny, 1.6, 0, 2 * M_PI);
            Fill(cr, FromHex(0x4A3A30));
            cairo_arc(cr, sx - 5.4, ny - 0.5, 0.6, 0, 2 * M_PI);
            Fill(cr, FromHex(0xC8B8A8));
        }
    }
    cairo_restore(cr);
}

// A sunken slot in sea blue with a light lower rim, for white text.
void Slot(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    RoundedRect(cr, x - 1, y - 1, w + 2, h + 2, radius + 1);
    Fill(cr, kWood.outline, 0.9);
    RoundedRect(cr, x, y, w, h, radius);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.03, 0.16, 0.24);
    cairo_pattern_add_color_stop_rgb(g, 0.3, kSea.shade.r, kSea.shade.g, kSea.shade.b);
    cairo_pattern_add_color_stop_rgb(g, 1, kSea.base.r, kSea.base.g, kSea.base.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Inner shadow along the top, light along the bottom.
    cairo_move_to(cr, x + radius, y + 1.5);
    cairo_line_to(cr, x + w - radius, y + 1.5);
    Stroke(cr, Rgb{0, 0, 0}, 2.0, 0.35);
    cairo_move_to(cr, x + radius, y + h + 1.2);
    cairo_line_to(cr, x + w - radius, y + h + 1.2);
    Stroke(cr, kWood.highlight, 1.0, 0.6);
}

// A raised sea-blue plaque with a gold rim: the menu button's face (the game writes
// its label over it).
void Plaque(cairo_t* cr, double x, double y, double w, double h, double lift)
{
    RoundedRect(cr, x + 1, y + 2, w, h, 9);
    Fill(cr, Rgb{0, 0, 0}, 0.3);
    RoundedRect(cr, x, y, w, h, 9);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    const Rgb top = Lighter(kSea.light, lift), bottom = Lighter(kSea.shade, lift);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    RoundedRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, 7.5);
    Stroke(cr, kGold.light, 1.4);
    RoundedRect(cr, x, y, w, h, 9);
    Stroke(cr, kWood.outline, 1.6);
    // Gloss on the upper half.
    RoundedRect(cr, x + 4, y + 3, w - 8, h * 0.4, 6);
    Fill(cr, Rgb{1, 1, 1}, 0.16);
}

// ---- the bottom panel ------------------------------------------------------------

void PaintPanel(Canvas& c)
{
    cairo_t* cr = c.cr();
    Rng rng(58);
    const double top = 7;
    auto local = [](const Box& b) { return Box{b.x - kPanel.x, b.y - kPanel.y, b.w, b.h}; };
    // Shadow over the scene above, then the planks with rounded outer corners.
    cairo_rectangle(cr, 0, top - 5, c.width(), 6);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, top - 5, 0, top + 1);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.35);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    RoundedRect(cr, 0, top, c.width(), c.height() - top + 10, 8);
    Planks(cr, rng, 0, top, c.width(), c.height() - top, 130);
    cairo_move_to(cr, 0, c.height() - 1);
    cairo_line_to(cr, c.width(), c.height() - 1);
    Stroke(cr, kWood.outline, 2);
    Rope(cr, 2, c.width() - 2, top + 1.5, 4.2);

    const Box menu = local(kMenu);
    Plaque(cr, menu.x, menu.y, menu.w, menu.h, 0);
    const Box lives = local(kLivesSlot);
    Slot(cr, lives.x, lives.y, lives.w, lives.h, 8);
    const Box stage = local(kStage);
    Slot(cr, stage.x, stage.y, stage.w, stage.h, 8);
    const Box trough = local(kTrough);
    Slot(cr, trough.x, trough.y, trough.w, trough.h, 11);
    // Tick marks along the trough at each quarter.
    for (int i = 1; i < 4; ++i) {
        const double x = trough.x + trough.w * i / 4.0;
        cairo_move_to(cr, x, trough.y + 3);
        cairo_line_to(cr, x, trough.y + trough.h - 3);
        Stroke(cr, kSea.light, 1.0, 0.35);
    }
    // Round sockets the helper badges sit in.
    for (const Box& b : kBadges) {
        const Box s = local(b);
        Slot(cr, s.x - 1, s.y + 1, s.w + 2, s.h - 1, 9);
    }
    const Box score = local(kScores);
    Slot(cr, score.x - 2, score.y, score.w + 4, score.h, 8);
    // A brass star nail between the groups.
    for (double x : {202.0, 276.0, 542.0, 677.0}) {
        cairo_arc(cr, x, 29, 2.2, 0, 2 * M_PI);
        PaintBody(cr, kGold, x, 29, 2.2, 0.8);
    }
}

// The progress bar's fill: a sea-green tube with a gloss, drawn whole and clipped by
// the game to the level's progress.
void PaintProgress(Canvas& c)
{
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2 - 0.5);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.62, 0.98, 0.86);
    cairo_pattern_add_color_stop_rgb(g, 0.45, 0.16, 0.8, 0.66);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.04, 0.48, 0.48);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Stroke(cr, FromHex(0x0A4A50), 1.0);
    // Slanted stripes and a gloss.
    cairo_save(cr);
    RoundedRect(cr, 1, 1, w - 2, h - 2, h / 2 - 1);
    cairo_clip(cr);
    for (double x = -h; x < w; x += 14) {
        cairo_move_to(cr, x, h);
        cairo_line_to(cr, x + h, 0);
        cairo_line_to(cr, x + h + 5, 0);
        cairo_line_to(cr, x + 5, h);
        cairo_close_path(cr);
    }
    Fill(cr, Rgb{1, 1, 1}, 0.12);
    RoundedRect(cr, 3, 2, w - 6, h * 0.35, h * 0.2);
    Fill(cr, Rgb{1, 1, 1}, 0.4);
    cairo_restore(cr);
}

// The full bar: gold and glowing, a little larger than the trough so its glow spills.
void PaintProgressFinal(Canvas& c)
{
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const double bx = kProgress.x - kProgressFinal.x, by = kProgress.y - kProgressFinal.y;
    const double bw = kProgress.w, bh = kProgress.h;
    for (int i = 0; i < 3; ++i) {
        RoundedRect(cr, bx - 4 + i * 1.5, by - 4 + i * 1.5, bw + 8 - i * 3, bh + 8 - i * 3, bh / 2 + 4 - i * 1.5);
        Fill(cr, FromHex(0xFFE08A), 0.14 + 0.08 * i);
    }
    RoundedRect(cr, bx + 0.5, by + 0.5, bw - 1, bh - 1, bh / 2 - 0.5);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, by, 0, by + bh);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.96, 0.7);
    cairo_pattern_add_color_stop_rgb(g, 0.45, 0.98, 0.76, 0.2);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.8, 0.5, 0.08);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Stroke(cr, kGold.outline, 1.0);
    RoundedRect(cr, bx + 3, by + 2, bw - 6, bh * 0.35, bh * 0.2);
    Fill(cr, Rgb{1, 1, 1}, 0.5);
    Rng rng(61);
    for (int i = 0; i < 7; ++i) {
        const double x = bx + 12 + rng.Unit() * (bw - 24), y = by + rng.Range(2, bh - 2);
        Fx::PaintRays(cr, x, y, 4, rng.Range(4, 7), 2.0, 0, Rgb{1, 1, 1}, 0.95);
    }
    (void)w;
    (void)h;
}

// ---- the bonus bar ---------------------------------------------------------------

// The mast with its halyard, a coil of rope at its foot and a sleeping skull on top.
void PaintBonusBar(Canvas& c)
{
    cairo_t* cr = c.cr();
    const double h = c.height();
    // The skull first, dimmed: it wakes only in "bonus_gr_full".
    Fx::PaintSkull(cr, kMastX, kSkullY, kSkullR);
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_set_source_rgba(cr, 0.25, 0.3, 0.38, 0.45);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
    // Everything below goes behind the skull.
    cairo_push_group(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    PaintShadow(cr, kMastX + 6, h - 6, 20, 5, 0.3);
    RoundedRect(cr, kMastX - 4, kSkullY + 8, 8, h - kSkullY - 14, 3);
    cairo_pattern_t* g = cairo_pattern_create_linear(kMastX - 4, 0, kMastX + 4, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, kWood.light.r, kWood.light.g, kWood.light.b);
    cairo_pattern_add_color_stop_rgb(g, 0.4, kWood.base.r, kWood.base.g, kWood.base.b);
    cairo_pattern_add_color_stop_rgb(g, 1, kWood.shade.r, kWood.shade.g, kWood.shade.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Stroke(cr, kWood.outline, 1.4);
    // Iron hoops on the mast.
    for (double y : {kSkullY + 30.0, h - 40.0}) {
        cairo_rectangle(cr, kMastX - 5, y, 10, 3);
        Fill(cr, FromHex(0x4A4650));
    }
    // The halyard the flag runs on.
    cairo_move_to(cr, kMastX + 5.5, kSkullY + 12);
    cairo_line_to(cr, kMastX + 5.5, h - 12);
    Stroke(cr, kRopeDark, 2.0);
    cairo_move_to(cr, kMastX + 5.5, kSkullY + 12);
    cairo_line_to(cr, kMastX + 5.5, h - 12);
    Stroke(cr, kRope, 1.0);
    // The foot: a cleat block and a coil of rope.
    RoundedRect(cr, 6, h - 16, 34, 14, 4);
    PaintBody(cr, kWood, 14, h - 14, 20, 1.6);
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 36, h - 8 - i * 2.2);
        cairo_scale(cr, 1, 0.45);
        cairo_arc(cr, 0, 0, 9 - i * 1.5, 0, 2 * M_PI);
        cairo_restore(cr);
        Stroke(cr, kRopeDark, 3.0);
        cairo_save(cr);
        cairo_translate(cr, 36, h - 8 - i * 2.2);
        cairo_scale(cr, 1, 0.45);
        cairo_arc(cr, 0, 0, 9 - i * 1.5, 0, 2 * M_PI);
        cairo_restore(cr);
        Stroke(cr, kRope, 1.6);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// The skull awake: lit bone, burning sockets and a gold halo. Drawn over the bar's
// skull when the bar is full, and beside the lives on the panel.
void PaintSkullFull(Canvas& c)
{
    cairo_t* cr = c.cr();
    const double cx = kMastX - kFullX, cy = kSkullY - kFullY;
    PaintSoftDot(cr, cx, cy, c.width() / 2.0, FromHex(0xFFD060), 0.7);
    Fx::PaintSkull(cr, cx, cy, kSkullR, 0.9, FromHex(0xFF7A20));
}

// The eyes' flash, added on top while the skull blinks: two hot spots over the sockets.
void PaintSkullEyes(Canvas& c)
{
    cairo_t* cr = c.cr();
    for (int side = -1; side <= 1; side += 2) {
        const double x = kMastX + side * 0.38 * kSkullR - kEyeX;
        const double y = kSkullY + 0.12 * kSkullR - kEyeY;
        PaintSoftDot(cr, x, y, 8, FromHex(0xFF5A10), 1.0);
        PaintSoftDot(cr, x, y, 3.2, FromHex(0xFFF0A0), 1.0);
    }
}

// The flag hoisted as the bar fills: a red pennant with a gold hem and a white skull.
void PaintFlag(Canvas& c)
{
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    auto shape = [&] {
        cairo_move_to(cr, 1, 2);
        cairo_curve_to(cr, w * 0.35, -1, w * 0.6, 5, w - 1, 2.5);
        cairo_curve_to(cr, w * 0.8, h * 0.4, w * 0.82, h * 0.6, w - 1, h - 3.5);
        cairo_curve_to(cr, w * 0.6, h - 6, w * 0.35, h + 0.5, 1, h - 2);
        cairo_close_path(cr);
    };
    shape();
    PaintBody(cr, MakeRamp(FromHex(0xD8322A)), w * 0.4, h * 0.4, w * 0.7, 1.4);
    shape();
    cairo_save(cr);
    cairo_clip(cr);
    cairo_move_to(cr, 1, h - 4);
    cairo_curve_to(cr, w * 0.35, h - 1.5, w * 0.6, h - 7, w, h - 5);
    Stroke(cr, kGold.light, 1.6);
    cairo_restore(cr);
    cairo_arc(cr, w * 0.45, h * 0.45, 4.2, 0, 2 * M_PI);
    Fill(cr, FromHex(0xF6EEDC));
    cairo_arc(cr, w * 0.45 - 1.5, h * 0.45, 1.0, 0, 2 * M_PI);
    cairo_arc(cr, w * 0.45 + 1.5, h * 0.45, 1.0, 0, 2 * M_PI);
    Fill(cr, FromHex(0x4A2020));
    // Rings on the halyard.
    for (double y : {3.0, h - 3.0}) {
        cairo_arc(cr, 1.5, y, 1.6, 0, 2 * M_PI);
        Stroke(cr, FromHex(0x5A5060), 1.0);
    }
}

// ---- a medium button in three looks ---------------------------------------------

void PaintMediumButton(Canvas& c)
{
    cairo_t* cr = c.cr();
    const double w = c.width() / 3.0, h = c.height();
    const double lift[3] = {0, 0.1, -0.12};
    for (int look = 0; look < 3; ++look) {
        cairo_save(cr);
        cairo_translate(cr, look * w, look == 2 ? 1 : 0);
        if (lift[look] < 0) {
            RoundedRect(cr, 2, 2, w - 4, h - 5, 10);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 2, 0, h - 3);
            const Rgb top = Darker(kSea.light, 0.12), bottom = Darker(kSea.shade, 0.12);
            cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
            cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            RoundedRect(cr, 3.5, 3.5, w - 7, h - 8, 8.5);
            Stroke(cr, kGold.base, 1.4);
            RoundedRect(cr, 2, 2, w - 4, h - 5, 10);
            Stroke(cr, kWood.outline, 1.8);
        } else {
            Plaque(cr, 2, 2, w - 5, h - 6, lift[look]);
        }
        cairo_restore(cr);
    }
}

// ---- the help screen's page -------------------------------------------------------

// A sheet of old parchment over the screen's background, with a rope border, a faint
// compass rose and light sea-blue panes where the help screen's three little
// demonstrations play (a row of birds at the top right, y 70; a gun at the top left,
// y 150; a gun catching a bonus at the bottom right, y 290-440). The help texts go in
// the parchment between them.
void PaintTutorial(Canvas& c)
{
    cairo_t* cr = c.cr();
    const double x0 = 8, y0 = 8, x1 = 792, y1 = 590;
    Rng rng(118);
    // The sheet's ragged outline.
    auto sheet = [&](double grow) {
        Rng edge(119);
        const int n = 60;
        auto jitter = [&] { return edge.Range(-1.8, 1.8); };
        cairo_move_to(cr, x0 - grow, y0 - grow);
        for (int i = 1; i <= n; ++i)
            cairo_line_to(cr, x0 + (x1 - x0) * i / n, y0 - grow + jitter());
        for (int i = 1; i <= n; ++i)
            cairo_line_to(cr, x1 + grow + jitter(), y0 + (y1 - y0) * i / n);
        for (int i = 1; i <= n; ++i)
            cairo_line_to(cr, x1 - (x1 - x0) * i / n, y1 + grow + jitter());
        for (int i = 1; i < n; ++i)
            cairo_line_to(cr, x0 - grow + jitter(), y1 - (y1 - y0) * i / n);
        cairo_close_path(cr);
    };
    cairo_save(cr);
    cairo_translate(cr, 5, 7);
    sheet(0);
    cairo_restore(cr);
    Fill(cr, Rgb{0, 0, 0}, 0.3);
    sheet(0);
    cairo_pattern_t* g = cairo_pattern_create_radial(400, 280, 60, 400, 300, 520);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.98, 0.93, 0.8);
    cairo_pattern_add_color_stop_rgb(g, 0.7, 0.93, 0.83, 0.64);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.8, 0.64, 0.42);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Stroke(cr, FromHex(0x7A5430), 1.5);
    // Stains and fibres.
    sheet(0);
    cairo_save(cr);
    cairo_clip(cr);
    for (int i = 0; i < 14; ++i)
        PaintSoftDot(cr, rng.Range(x0, x1), rng.Range(y0, y1), rng.Range(20, 70), FromHex(0xB8894E),
                     rng.Range(0.06, 0.14));
    for (int i = 0; i < 260; ++i) {
        const double fx = rng.Range(x0, x1), fy = rng.Range(y0, y1), a = rng.Range(0, M_PI);
        cairo_move_to(cr, fx, fy);
        cairo_line_to(cr, fx + 9 * std::cos(a), fy + 9 * std::sin(a));
        Stroke(cr, FromHex(0x9A7A50), 0.6, 0.12);
    }
    // A compass rose in faded ink at the bottom, between the check box and the button.
    const double rx = 530, ry = 538;
    cairo_arc(cr, rx, ry, 40, 0, 2 * M_PI);
    Stroke(cr, FromHex(0x7A5A3A), 1.4, 0.28);
    cairo_arc(cr, rx, ry, 34, 0, 2 * M_PI);
    Stroke(cr, FromHex(0x7A5A3A), 0.8, 0.28);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4, len = i % 2 == 0 ? 39 : 24;
        cairo_move_to(cr, rx, ry);
        cairo_line_to(cr, rx + len * std::cos(a), ry + len * std::sin(a));
        cairo_line_to(cr, rx + 5 * std::cos(a + M_PI / 4), ry + 5 * std::sin(a + M_PI / 4));
        cairo_close_path(cr);
        Fill(cr, FromHex(0x7A5A3A), 0.22);
    }
    cairo_restore(cr);
    // Panes for the demonstrations.
    for (const HelpPage::Pane& p : {HelpPage::kRowPane, HelpPage::kGunPane, HelpPage::kCatchPane}) {
        RoundedRect(cr, p.x, p.y, p.w, p.h, 14);
        cairo_pattern_t* sea = cairo_pattern_create_linear(0, p.y, 0, p.y + p.h);
        cairo_pattern_add_color_stop_rgba(sea, 0, 0.62, 0.86, 0.92, 0.55);
        cairo_pattern_add_color_stop_rgba(sea, 1, 0.3, 0.66, 0.78, 0.55);
        cairo_set_source(cr, sea);
        cairo_fill(cr);
        cairo_pattern_destroy(sea);
        RoundedRect(cr, p.x, p.y, p.w, p.h, 14);
        Stroke(cr, kRopeDark, 3.4);
        RoundedRect(cr, p.x, p.y, p.w, p.h, 14);
        Stroke(cr, kRope, 1.8);
    }
    // A sea-blue band at the bottom left for the check box and its white label.
    Slot(cr, 34, 540, 386, 36, 12);
    // The rope border round the page, with knots at the corners.
    RoundedRect(cr, x0 + 6, y0 + 6, x1 - x0 - 12, y1 - y0 - 12, 10);
    Stroke(cr, kRopeDark, 5);
    RoundedRect(cr, x0 + 6, y0 + 6, x1 - x0 - 12, y1 - y0 - 12, 10);
    Stroke(cr, kRope, 3);
    RoundedRect(cr, x0 + 6, y0 + 6, x1 - x0 - 12, y1 - y0 - 12, 10);
    const double dash[2] = {2.0, 4.0};
    cairo_set_dash(cr, dash, 2, 0);
    Stroke(cr, kRopeDark, 1.0, 0.7);
    cairo_set_dash(cr, nullptr, 0, 0);
    for (const auto& [kx, ky] :
         {std::pair{x0 + 9, y0 + 9}, std::pair{x1 - 9, y0 + 9}, std::pair{x0 + 9, y1 - 9}, std::pair{x1 - 9, y1 - 9}}) {
        cairo_arc(cr, kx, ky, 7, 0, 2 * M_PI);
        PaintBody(cr, MakeRamp(kRope), kx, ky, 7, 1.4);
    }
}

// Every picture of the stage interface: where it is saved and placed.
struct HudImage {
    const char* section;
    const char* name;
    Box place;  // screen position and size; size 0 takes the picture's
    int width, height, rows;
    void (*paint)(Canvas& c);
};

const HudImage kHudImages[] = {
    {"game", "game_plashka", kPanel, kPanel.w, kPanel.h, 1, PaintPanel},
    {"game", "progr_game", kProgress, kProgress.w, kProgress.h, 1, PaintProgress},
    {"game", "progr_final", kProgressFinal, kProgressFinal.w, kProgressFinal.h, 1, PaintProgressFinal},
    {"game", "bonus_gr", kBonusBar, kBonusBar.w, kBonusBar.h, 1, PaintBonusBar},
    {"game", "bonus_gr_flag", {0, 0, 0, 0}, 28, 22, 1, PaintFlag},
    {"game", "bonus_gr_full", {0, 0, 0, 0}, kSkull.w, kSkull.h, 1, PaintSkullFull},
    {"game", "bonus_gr_eye", {0, 0, 0, 0}, 46, 28, 1, PaintSkullEyes},
    {"game", "btn_medium", {0, 0, 0, 0}, 450, 40, 1, PaintMediumButton},
    {"game_sec", "tutorial", {0, 0, 0, 0}, 800, 600, 1, PaintTutorial},
};

// The stage's own rectangles: where its texts, icons and buttons go.
struct StageRect {
    const char* name;
    Box box;
};

const StageRect kStageRects[] = {
    {"stage", kStage}, {"lives", kLives},      {"lives_time", kLivesTime}, {"scull_live", kSkull}, {"scores", kScores},
    {"menu", kMenu},   {"babuin", kBadges[0]}, {"brothers", kBadges[1]},   {"indian", kBadges[2]},
};

}  // namespace

void BuildStageHud(DataSet& set)
{
    for (const HudImage& image : kHudImages) {
        Canvas canvas(image.width, image.height * image.rows);
        image.paint(canvas);
        canvas.Save(
            set, image.section, "stagehud",
            BankEntry{image.name, image.place.x, image.place.y, image.place.w, image.place.h, image.rows, 0, 0});
    }
    for (const StageRect& r : kStageRects)
        set.AddEntry("game_st", BankEntry{r.name, r.box.x, r.box.y, r.box.w, r.box.h, 1, 0, 0});
}

}  // namespace Builder
