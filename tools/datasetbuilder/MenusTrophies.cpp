// The thirteen trophies: a large picture each for the trophy dialog, a small one with
// its normal and highlighted looks side by side standing on the trophy screen's
// shelves (the common entry holds its place there), and an empty outline for a
// trophy not yet won; and the trophy screen's own section.
#include <cmath>
#include <string>

#include "tools/datasetbuilder/Menus.h"
#include "tools/datasetbuilder/MenusLayout.h"
#include "tools/datasetbuilder/MenusPaint.h"
#include "tools/datasetbuilder/TrophyShelf.h"

namespace Builder {

namespace L = MenuLayout;

namespace {

// Nine drawings serve the thirteen trophies: Cup and Star appear twice and Medal three times, told
// apart by their colours alone. A new value here also needs its own case in PaintTrophy, which has
// no default and would draw nothing for it.
enum class Shape { Cup, Medal, Star, Shell, Wheel, Bird, Anchor, Crown, Gem };

// One row of the table below. Both colours are plain hex values that PaintTrophy widens into
// ramps, so a row gives one base tone and gets its outline, shade and light from MakeRamp.
struct Trophy {
    Shape shape;
    uint32_t metal;
    uint32_t accent;
};
// The index is the trophy's number: it goes into the entry names and, through SmallPlace, picks
// the compartment. Reordering rows therefore moves pictures to other names and places. The loop in
// MakeTrophies repeats the count 13.
const Trophy kTrophies[13] = {
    {Shape::Cup, 0xF2C12E, 0x1FB5B0},   {Shape::Medal, 0xC8793A, 0xE8513A}, {Shape::Medal, 0xC9D2DA, 0x2E6FB5},
    {Shape::Medal, 0xF2C12E, 0x3CC22A}, {Shape::Star, 0xC9D2DA, 0x1FB5B0},  {Shape::Shell, 0xF5B9A0, 0xF2C12E},
    {Shape::Wheel, 0xC8793A, 0xF2C12E}, {Shape::Bird, 0xF2C12E, 0xFF2020},  {Shape::Anchor, 0xC9D2DA, 0x2E6FB5},
    {Shape::Crown, 0xF2C12E, 0xE8513A}, {Shape::Cup, 0xC9D2DA, 0xFF6FC8},   {Shape::Star, 0xF2C12E, 0xE8513A},
    {Shape::Gem, 0xF2C12E, 0x35C8F0},
};

// Side of the large picture and also of the box that PaintTrophy's literal coordinates assume.
// Changing it alone does not resize the drawing: at 100 the large picture would be cut off and
// DrawScaled would draw at twice the wanted size.
constexpr int kBig = 200;
constexpr int kSmall = 90;

// Places of the small trophies: five on the top shelf, four on each below, each in the
// middle of its compartment, standing on the shelf.
void SmallPlace(int n, int& x, int& y)
{
    // Numbers 0 to 4 fill the top shelf, then every four start a new one: 5 gives shelf 1 slot 0,
    // 8 gives shelf 1 slot 3, 9 gives shelf 2 slot 0 and 12 gives shelf 2 slot 3. A thirteenth
    // index would ask for a fourth shelf.
    const int shelf = n < 5 ? 0 : (n - 5) / 4 + 1, slot = n < 5 ? n : (n - 5) % 4;
    const TrophyShelf::Compartment c = TrophyShelf::Get(shelf, slot);
    x = c.x + (c.w - kSmall) / 2;
    // The place is the picture's top left corner, so its height is taken off to put the bottom
    // edge on the shelf line.
    y = TrophyShelf::kShelfTop[shelf] - kSmall;
}

// The wooden base with its gold plate, from y 160 to 188, shared by every shape but the medal. It
// is painted first in those cases, so that stems and bodies reaching below y 160 lie over it.
void Plinth(cairo_t* cr)
{
    PaintShadow(cr, 104, 188, 70, 8, 0.3);
    RoundedRect(cr, 50, 160, 100, 28, 5);
    // The next shape begins without cairo_new_path, here and throughout PaintTrophy, so the
    // drawing counts on PaintBody using up the current path.
    PaintBody(cr, MakeRamp(FromHex(0x6E3F1C)), 90, 166, 60, 2);
    RoundedRect(cr, 66, 166, 68, 14, 3);
    SetSource(cr, Palette::kGold, 0.85);
    cairo_fill(cr);
}

// The trophy in a 200 x 200 box.
void PaintTrophy(cairo_t* cr, const Trophy& t)
{
    const Ramp metal = MakeRamp(FromHex(t.metal));
    const Ramp accent = MakeRamp(FromHex(t.accent));
    // Each case paints from back to front, because later shapes cover earlier ones; changing the
    // order of the steps changes what shows.
    switch (t.shape) {
    case Shape::Cup:
        Plinth(cr);
        // The stem narrows from 28 wide on the plinth to 16 at the top. It goes in before the
        // bowl, whose lowest point at y 126 hides the stem's upper edge at 124.
        cairo_move_to(cr, 86, 160);
        cairo_line_to(cr, 92, 124);
        cairo_line_to(cr, 108, 124);
        cairo_line_to(cr, 114, 160);
        cairo_close_path(cr);
        PaintBody(cr, metal, 100, 140, 24, 2);
        // The two handles are full circles centred at x 48 and 152. The bowl is painted afterwards
        // and covers their inner parts, leaving only the outer loops.
        for (int s = -1; s <= 1; s += 2) {
            cairo_arc(cr, 100 + s * 52, 70, 18, 0, 2 * M_PI);
            SetSource(cr, metal.outline);
            cairo_set_line_width(cr, 9);
            // Keeping the path lets the same circle be stroked again, 5 wide over 9, which leaves
            // a dark edge of 2 on either side.
            cairo_stroke_preserve(cr);
            SetSource(cr, metal.base);
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
        }
        cairo_move_to(cr, 50, 34);
        cairo_line_to(cr, 150, 34);
        cairo_curve_to(cr, 150, 90, 130, 124, 100, 126);
        cairo_curve_to(cr, 70, 124, 50, 90, 50, 34);
        cairo_close_path(cr);
        PaintBody(cr, metal, 100, 76, 56, 2.5);
        cairo_save(cr);
        // Squashes a circle into the bowl's oval mouth. The scale also moves the centre, hence 34
        // * 4: 136 * 0.25 is back at y 34, level with the rim, and the radius of 50 becomes 12.5
        // in height. The path keeps its shape after the restore, so the fill can follow it.
        cairo_scale(cr, 1, 0.25);
        cairo_arc(cr, 100, 34 * 4, 50, 0, 2 * M_PI);
        cairo_restore(cr);
        SetSource(cr, metal.shade);
        cairo_fill(cr);
        StarPath(cr, 100, 80, 20, 9);
        PaintBody(cr, accent, 100, 80, 20, 1.5);
        PaintHighlight(cr, 72, 60, 18, 0.7);
        break;
    case Shape::Medal:
        // The ribbon's two bands cross above the medal. Their lower ends at y 92 to 96 vanish
        // under the disc, which is painted later and starts at y 72.
        cairo_move_to(cr, 60, 10);
        cairo_line_to(cr, 90, 10);
        cairo_line_to(cr, 112, 92);
        cairo_line_to(cr, 88, 96);
        cairo_close_path(cr);
        PaintBody(cr, accent, 86, 50, 46, 2);
        // The first band mirrored about x 100, in a lighter accent so that the crossing can be
        // made out.
        cairo_move_to(cr, 140, 10);
        cairo_line_to(cr, 110, 10);
        cairo_line_to(cr, 88, 92);
        cairo_line_to(cr, 112, 96);
        cairo_close_path(cr);
        PaintBody(cr, MakeRamp(Lighter(FromHex(t.accent), 0.25)), 114, 50, 46, 2);
        cairo_arc(cr, 100, 128, 56, 0, 2 * M_PI);
        PaintBody(cr, metal, 100, 128, 56, 2.5);
        cairo_arc(cr, 100, 128, 44, 0, 2 * M_PI);
        SetSource(cr, metal.outline, 0.6);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        StarPath(cr, 100, 130, 30, 13);
        PaintBody(cr, metal, 100, 128, 30, 1.5);
        PaintHighlight(cr, 78, 104, 20, 0.7);
        break;
    case Shape::Star:
        Plinth(cr);
        cairo_rectangle(cr, 94, 130, 12, 32);
        PaintBody(cr, metal, 100, 146, 16, 1.5);
        StarPath(cr, 100, 78, 72, 32);
        PaintBody(cr, metal, 100, 78, 72, 2.5);
        StarPath(cr, 100, 78, 34, 15);
        PaintBody(cr, accent, 100, 78, 34, 1.5);
        PaintHighlight(cr, 80, 54, 20, 0.7);
        break;
    case Shape::Shell:
        Plinth(cr);
        cairo_move_to(cr, 100, 156);
        // Eleven points run over the upper half circle, since y grows downwards and the angles go
        // from pi to 2 pi. Odd points lie at radius 87 and even ones at 80, giving the scalloped
        // edge; the factor 1.1 stretches it upwards, so the middle point comes to about y 54.
        for (int i = 0; i <= 10; ++i) {
            const double a = M_PI + i * M_PI / 10;
            const double r = 80 + 7 * (i % 2);
            cairo_line_to(cr, 100 + r * std::cos(a), 150 + r * std::sin(a) * 1.1);
        }
        cairo_close_path(cr);
        PaintBody(cr, metal, 100, 100, 80, 2.5);
        // Ribs for the nine inner points only, as the two end ones would lie along the shell's
        // lower edge. They stop at 76, inside the smallest edge radius of 80. One stroke for all
        // keeps the translucent lines from darkening where they meet.
        for (int i = 1; i < 10; ++i) {
            const double a = M_PI + i * M_PI / 10;
            cairo_move_to(cr, 100, 150);
            cairo_line_to(cr, 100 + 76 * std::cos(a), 150 + 76 * std::sin(a) * 1.1);
        }
        SetSource(cr, metal.outline, 0.55);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_arc(cr, 100, 120, 12, 0, 2 * M_PI);
        PaintBody(cr, accent, 100, 120, 12, 1.5);
        PaintHighlight(cr, 70, 90, 22, 0.6);
        break;
    case Shape::Wheel:
        Plinth(cr);
        // All eight spokes are outlined before any is filled in by the second loop. The rim then
        // covers them from radius 49 to 63, and what sticks out beyond it makes the handles.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            cairo_move_to(cr, 100 + 30 * std::cos(a), 84 + 30 * std::sin(a));
            cairo_line_to(cr, 100 + 78 * std::cos(a), 84 + 78 * std::sin(a));
        }
        SetSource(cr, metal.outline);
        cairo_set_line_width(cr, 11);
        // The round cap stays set for the rest of the drawing. DrawScaled's save and restore keep
        // it from reaching the next trophy on the same canvas.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            cairo_move_to(cr, 100 + 30 * std::cos(a), 84 + 30 * std::sin(a));
            cairo_line_to(cr, 100 + 76 * std::cos(a), 84 + 76 * std::sin(a));
        }
        SetSource(cr, metal.base);
        cairo_set_line_width(cr, 7);
        cairo_stroke(cr);
        cairo_arc(cr, 100, 84, 56, 0, 2 * M_PI);
        SetSource(cr, metal.outline);
        cairo_set_line_width(cr, 14);
        cairo_stroke_preserve(cr);
        SetSource(cr, metal.light);
        cairo_set_line_width(cr, 9);
        cairo_stroke(cr);
        cairo_arc(cr, 100, 84, 20, 0, 2 * M_PI);
        PaintBody(cr, accent, 100, 84, 20, 2);
        PaintHighlight(cr, 80, 48, 16, 0.6);
        break;
    case Shape::Bird: {
        Plinth(cr);
        // A round bird of precious metal with a jewel eye.
        cairo_arc(cr, 96, 104, 56, 0, 2 * M_PI);
        PaintBody(cr, metal, 96, 104, 56, 2.5);
        cairo_move_to(cr, 40, 110);
        cairo_curve_to(cr, 22, 96, 22, 80, 30, 70);
        cairo_curve_to(cr, 40, 86, 46, 94, 48, 100);
        cairo_close_path(cr);
        PaintBody(cr, metal, 34, 88, 20, 2);
        // The beak's base at x 146 lies inside the body, whose right edge is near 151 at that
        // height, so no gap opens between them.
        cairo_move_to(cr, 146, 92);
        cairo_line_to(cr, 176, 102);
        cairo_line_to(cr, 146, 114);
        cairo_close_path(cr);
        PaintBody(cr, MakeRamp(FromHex(0xF08A1C)), 158, 102, 16, 2);
        cairo_arc(cr, 120, 84, 14, 0, 2 * M_PI);
        SetSource(cr, FromHex(0xFFFFFF));
        cairo_fill_preserve(cr);
        SetSource(cr, metal.outline);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // The jewel sits 4 right and 2 down from the middle of the white, which turns the bird's
        // look towards its beak.
        cairo_arc(cr, 124, 86, 7, 0, 2 * M_PI);
        PaintBody(cr, accent, 124, 86, 7, 1);
        PaintHighlight(cr, 121, 83, 3, 0.9);
        cairo_move_to(cr, 60, 110);
        cairo_curve_to(cr, 80, 140, 110, 140, 120, 118);
        SetSource(cr, metal.outline, 0.6);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        PaintHighlight(cr, 72, 72, 22, 0.7);
        break;
    }
    case Shape::Anchor:
        Plinth(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The whole anchor is drawn in the dark outline first, 15 wide, then again in the metal,
        // 10 wide, leaving an edge of 2.5. Outlining part by part would leave dark seams where
        // ring, shank, bar and arms meet.
        for (int pass = 0; pass < 2; ++pass) {
            SetSource(cr, pass ? metal.base : metal.outline);
            cairo_set_line_width(cr, pass ? 10 : 15);
            // cairo_arc draws a line from the current point if there is one, so the path is
            // emptied before the ring.
            cairo_new_path(cr);
            cairo_arc(cr, 100, 28, 14, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_move_to(cr, 100, 42);
            cairo_line_to(cr, 100, 150);
            cairo_move_to(cr, 70, 60);
            cairo_line_to(cr, 130, 60);
            cairo_stroke(cr);
            // Runs backwards from 171 to 9 degrees through 90, which is the bottom with y
            // downwards, so the arms hang to y 156. A plain cairo_arc between the same angles
            // would go round over the top.
            cairo_arc_negative(cr, 100, 104, 52, M_PI * 0.95, M_PI * 0.05);
            cairo_stroke(cr);
        }
        cairo_arc(cr, 100, 100, 12, 0, 2 * M_PI);
        PaintBody(cr, accent, 100, 100, 12, 1.5);
        PaintHighlight(cr, 96, 70, 10, 0.6);
        break;
    case Shape::Crown:
        Plinth(cr);
        cairo_move_to(cr, 36, 150);
        cairo_line_to(cr, 30, 60);
        cairo_line_to(cr, 66, 96);
        cairo_line_to(cr, 100, 40);
        cairo_line_to(cr, 134, 96);
        cairo_line_to(cr, 170, 60);
        cairo_line_to(cr, 164, 150);
        cairo_close_path(cr);
        PaintBody(cr, metal, 100, 100, 70, 2.5);
        // A jewel on each point of the crown, its centre 2 above the tip: y 38 for the middle tip
        // at 40, y 58 for the outer ones at 60. The comparison with 100 is exact, since the values
        // are whole numbers.
        for (double x : {30.0, 100.0, 170.0}) {
            cairo_arc(cr, x, x == 100 ? 38 : 58, 8, 0, 2 * M_PI);
            PaintBody(cr, accent, x, x == 100 ? 38 : 58, 8, 1.5);
        }
        // Jewels along the band at x 62, 100 and 138; the middle one is a fixed blue whatever the
        // accent.
        for (int i = 0; i < 3; ++i) {
            cairo_arc(cr, 62 + i * 38, 128, 9, 0, 2 * M_PI);
            PaintBody(cr, i == 1 ? MakeRamp(FromHex(0x2E6FB5)) : accent, 62 + i * 38, 128, 9, 1.5);
        }
        PaintHighlight(cr, 70, 90, 18, 0.6);
        break;
    case Shape::Gem:
        Plinth(cr);
        cairo_move_to(cr, 52, 70);
        cairo_line_to(cr, 76, 36);
        cairo_line_to(cr, 124, 36);
        cairo_line_to(cr, 148, 70);
        cairo_line_to(cr, 100, 150);
        cairo_close_path(cr);
        PaintBody(cr, accent, 100, 80, 70, 2.5);
        // The facet lines are separate runs in one path, stroked once, so the translucent white
        // does not get brighter at the corners they share.
        cairo_move_to(cr, 52, 70);
        cairo_line_to(cr, 148, 70);
        cairo_move_to(cr, 76, 36);
        cairo_line_to(cr, 88, 70);
        cairo_line_to(cr, 100, 150);
        cairo_line_to(cr, 112, 70);
        cairo_line_to(cr, 124, 36);
        cairo_move_to(cr, 100, 36);
        cairo_line_to(cr, 88, 70);
        cairo_move_to(cr, 100, 36);
        cairo_line_to(cr, 112, 70);
        SetSource(cr, FromHex(0xFFFFFF), 0.55);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        PaintGlow(cr, 84, 52, 22, FromHex(0xFFFFFF), 0.8);
        break;
    }
}

// Paints the trophy with its box's corner at x, y. The move comes before the scale so that x and y
// stay in canvas pixels. Line widths shrink too: at size 86 the factor is 0.43, and an outline of
// 2.5 becomes about 1.1.
void DrawScaled(cairo_t* cr, const Trophy& t, double x, double y, double size)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / kBig, size / kBig);
    PaintTrophy(cr, t);
    cairo_restore(cr);
}

void MakeTrophies(DataSet& set)
{
    for (int n = 0; n < 13; ++n) {
        const Trophy& t = kTrophies[n];
        const std::string stem = "troph_" + std::to_string(n);
        {
            Canvas c(kBig, kBig);
            PaintTrophy(c.cr(), t);
            c.Save(set, "game", "menus/trophies", {stem});
        }
        // One place serves both small pictures of this trophy, the won pair and the empty shape.
        int x = 0, y = 0;
        SmallPlace(n, x, y);
        {
            // Normal on the left, highlighted on the right.
            Canvas c(2 * kSmall, kSmall);
            cairo_t* cr = c.cr();
            DrawScaled(cr, t, 2, 2, kSmall - 4);
            // The glow goes under the trophy and is centred in the right half, at x 135. Its reach
            // of 45 ends at x 90, the seam, so it does not tint the normal look.
            PaintGlow(cr, kSmall * 1.5, kSmall * 0.45, kSmall * 0.5, FromHex(0xFFF1B0), 0.75);
            // Two pixels larger than the normal look, 88 against 86, so the trophy seems to grow
            // when highlighted; it spans x 91 to 179 and stays within its half.
            DrawScaled(cr, t, kSmall + 1, 0, kSmall - 2);
            // The clip holds the sparkles to the highlighted half, and the restore lifts it again.
            cairo_save(cr);
            cairo_rectangle(cr, kSmall, 0, kSmall, kSmall);
            cairo_clip(cr);
            StarPath(cr, kSmall + 14, 14, 7, 2.5, 4);
            StarPath(cr, 2 * kSmall - 12, 30, 5, 2, 4);
            cairo_set_source_rgba(cr, 1, 1, 0.9, 0.95);
            cairo_fill(cr);
            cairo_restore(cr);
            c.Save(set, "game", "menus/trophies", {stem + "_sm", x, y});
        }
        {
            // The trophy's silhouette, a pale chalk outline on the shelf's dark back
            // wall with a shadow under it, so a trophy still to win shows its shape.
            Canvas shape(kSmall, kSmall);
            // Drawn with the same offset and size as the normal look, so both have the same shape
            // in the same spot of their pictures.
            DrawScaled(shape.cr(), t, 2, 2, kSmall - 4);
            cairo_surface_flush(shape.surface());
            Canvas c(kSmall, kSmall);
            cairo_t* cr = c.cr();
            cairo_set_source_rgba(cr, 0.08, 0.04, 0.01, 0.5);
            // Masking takes only the drawing's alpha and paints it in the current colour, so the
            // trophy's own colours drop out. The dark copy, moved 1 right and 2 down, shows past
            // the pale one as its shadow.
            cairo_mask_surface(cr, shape.surface(), 1, 2);
            cairo_set_source_rgba(cr, 1, 0.93, 0.78, 0.6);
            cairo_mask_surface(cr, shape.surface(), 0, 0);
            // The empty shape's entry lies five pixels higher than the won trophy's.
            c.Save(set, "game", "menus/trophies", {stem + "_sm_em", x, y - 5});
        }
    }
}

// Paints the background from back to front, wall, dividers, shelves, then frame and floor, so that
// each layer hides the raw ends of the one before. The text and button places are added after the
// picture is saved.
void MakeTrophyScreen(DataSet& set)
{
    Canvas c(kScreenWidth, kScreenHeight);
    cairo_t* cr = c.cr();
    // A cabinet of dark wood: back wall planks, three shelves, a frame.
    cairo_rectangle(cr, 0, 0, kScreenWidth, kScreenHeight);
    SetSource(cr, FromHex(0x4A2A14));
    cairo_fill(cr);
    for (int i = 0; i < 8; ++i)
        PaintWoodBoard(cr, 40 + i * 90, 20, 90, 440, 2, FromHex(0x6B3E1E), 700 + i);
    const int* kShelf = TrophyShelf::kShelfTop;
    // The upright boards between the compartments, each from the shelf above down to
    // its own shelf.
    for (int s = 0; s < 3; ++s)
        for (int n = 1; n < TrophyShelf::kCompartments[s]; ++n) {
            const TrophyShelf::Compartment c = TrophyShelf::Get(s, n);
            const int x = c.x - TrophyShelf::kDivider;
            PaintShadow(cr, x + TrophyShelf::kDivider + 4, c.y + c.h / 2, 4, c.h / 2, 0.35);
            // Begins 6 above the compartment to leave no gap under the shelf above. The last
            // argument differs for every board on this screen, which holds here as long as n stays
            // below 8.
            PaintWoodBoard(cr, x, c.y - 6, TrophyShelf::kDivider, c.h + 6, 2, FromHex(0x9A5E2A), 740 + s * 8 + n);
        }
    // The shelves come after the dividers and cover their lower ends.
    for (int s = 0; s < 3; ++s) {
        PaintShadow(cr, 400, kShelf[s] + 14, 360, 10, 0.45);
        PaintWoodBoard(cr, 32, kShelf[s] - 6, 736, 18, 4, FromHex(0xA8692F), 720 + s);
        // Darkens the wall towards the shelf, from clear at the top to 22 percent black where the
        // board begins at 6 above the shelf line. The gradient's two ends must match this
        // rectangle's top and bottom.
        cairo_rectangle(cr, 40, kShelf[s] - 100, 720, 94);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, kShelf[s] - 100, 0, kShelf[s] - 6);
        cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.22);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        // The context holds its own reference to the pattern, so this gives up only the one from
        // the create call.
        cairo_pattern_destroy(g);
    }
    // The sides and the top of the cabinet.
    PaintWoodBoard(cr, 8, 8, 36, 470, 6, FromHex(0x8E5426), 731);
    PaintWoodBoard(cr, kScreenWidth - 44, 8, 36, 470, 6, FromHex(0x8E5426), 732);
    // Painted after the sides, it covers their upper corners; the rope runs along its middle at y
    // 17.
    PaintWoodBoard(cr, 8, 4, kScreenWidth - 16, 26, 6, FromHex(0x8E5426), 733);
    PaintRope(cr, 30, 17, kScreenWidth - 30, 17, 4);
    // The floor below the cabinet, where the trophy's name and description stand.
    cairo_rectangle(cr, 0, 478, kScreenWidth, kScreenHeight - 478);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 478, 0, kScreenHeight);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.2, 0.35, 0.5);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.08, 0.2, 0.35);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Comes last to hide the line at y 478 where the sides end and the floor begins.
    PaintWoodBoard(cr, 0, 470, kScreenWidth, 14, 3, FromHex(0x8E5426), 734);
    c.Save(set, "trophy", "menus/trophy", {"back_trophy"});
    // These entries have no picture, only a rectangle each: two lines of text and the button,
    // which is centred across the screen.
    set.AddEntry("trophy", {"name_trophy", 60, 488, 680, 30});
    set.AddEntry("trophy", {"opis_trophy", 60, 516, 680, 30});
    set.AddEntry("trophy", {"ok", (kScreenWidth - L::kBtnSmall.w) / 2, 550, L::kBtnSmall.w, L::kBtnSmall.h});
}

}  // namespace

void BuildMenuTrophies(DataSet& set)
{
    MakeTrophies(set);
    MakeTrophyScreen(set);
}

}  // namespace Builder
