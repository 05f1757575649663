// The launcher under the player's bird (a wooden cradle that rolls with the gun, and two
// horns that charge and flash when it fires) and the bomb that leads every chain.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/datasetbuilder/BirdsDraw.h"
#include "tools/datasetbuilder/BirdsKit.h"

namespace Builder {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rows of the fire animation and of the rolling cradle; the shot leaves at row 5.
constexpr int kGunRows = 10;
constexpr int kFireRow = 5;
// Ticks per fire row, kept with "gun_up0".
constexpr int kFirePeriod = 3;

const Ramp& Wood()
{
    static const Ramp r = MakeRamp(FromHex(0x9A6435));
    return r;
}

// The colour a gun part shows: a bird colour, or brass for the neutral part (7).
Ramp GemRamp(int colour) { return colour < 7 ? BirdRamp(colour) : MakeRamp(FromHex(0xE0B040)); }

void Gem(cairo_t* cr, int colour, double x, double y, double rx, double ry, double glow)
{
    const Ramp g = GemRamp(colour);
    if (glow > 0)
        PaintGlow(cr, x, y, rx * 2.6, g.light, 0.45 * glow);
    EllipsePath(cr, x, y, rx, ry);
    PaintBody(cr, g, x, y, std::max(rx, ry), 1.6);
    PaintHighlight(cr, x - rx * 0.35, y - ry * 0.4, std::max(rx, ry) * 0.5, 0.85);
}

// The base: a wooden cradle the rolled-up bird sits in, its rivets rolling as the gun
// moves, and a gem in the colour of the next bird.
void DrawGunBase(const Cel& c)
{
    cairo_t* cr = c.cr;
    const double cx = c.width / 2, cy = c.height / 2;
    const Ramp& wood = Wood();
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    PaintShadow(cr, 4, 20, 34, 5, 0.3);
    // The cradle: the lower half of a thick ring seen a little from above.
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_scale(cr, 1, 0.62);
    cairo_arc(cr, 0, 6, 35, -0.15, kPi + 0.15);
    cairo_arc_negative(cr, 0, 0, 22, kPi + 0.1, -0.1);
    cairo_restore(cr);
    cairo_close_path(cr);
    PaintBody(cr, wood, -6, 4, 34, 2.2);
    // Planks and rivets rolling round the rim.
    // The game shows row 9 - (x mod 9): moving right steps the rows down, and the rim
    // turns the way a wheel rolling right would.
    const double roll = ((9 - c.row % 9) % 9) / 9.0;
    for (int k = 0; k < 8; ++k) {
        const double a = kPi * (k + roll) / 7.0;  // 0..pi along the front
        if (a < 0.12 || a > kPi - 0.12)
            continue;
        const double ox = std::cos(a) * 30, oy = std::sin(a) * 0.62 * 32 + 2;
        const double ix = std::cos(a) * 23, iy = std::sin(a) * 0.62 * 23;
        SetSource(cr, wood.outline, 0.55);
        cairo_set_line_width(cr, 1.1);
        cairo_move_to(cr, ix, iy);
        cairo_line_to(cr, ox, oy);
        cairo_stroke(cr);
        const double rx = std::cos(a + kPi / 14) * 28, ry = std::sin(a + kPi / 14) * 0.62 * 28 + 1.5;
        EllipsePath(cr, rx, ry, 1.7, 1.5);
        PaintBody(cr, MakeRamp(FromHex(0xC9CED6)), rx, ry, 2, 0.8);
    }
    // A rope band along the rim.
    cairo_save(cr);
    cairo_scale(cr, 1, 0.62);
    cairo_arc(cr, 0, 3, 29.5, 0.05, kPi - 0.05);
    cairo_restore(cr);
    SetSource(cr, FromHex(0x6B4A2A));
    cairo_set_line_width(cr, 3.2);
    cairo_stroke_preserve(cr);
    SetSource(cr, FromHex(0xD8B978));
    cairo_set_line_width(cr, 1.6);
    const double dash[2] = {2.5, 1.8};
    cairo_set_dash(cr, dash, 2, roll * 4.3);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    Gem(cr, c.colour, 0, 19, 6.5, 5, 0.8);
    cairo_restore(cr);
}

// The upper part, drawn 20 px above the gun behind the bird: two horns with gems of the
// current colour. Rows 1-4 draw the horns back and charge the gems, row 5 flashes as the
// shot leaves, then the horns spring back.
void DrawGunTop(const Cel& c)
{
    cairo_t* cr = c.cr;
    const int r = c.row;
    double open = 0, charge = 0, flash = 0;
    if (r >= 1 && r <= 4) {
        open = r / 4.0;
        charge = r / 4.0;
    } else if (r == kFireRow) {
        open = 1.1;
        flash = 1;
        charge = 1;
    } else if (r > kFireRow) {
        const double u = (r - kFireRow) / double(kGunRows - kFireRow);
        open = std::cos(u * kPi * 2.5) * (1 - u) * 0.6;
        flash = std::max(0.0, 0.5 - u) * 2 * 0.6;
    }
    const Ramp gem = GemRamp(c.colour);
    cairo_save(cr);
    cairo_translate(cr, c.width / 2, c.height / 2);
    if (flash > 0) {
        PaintGlow(cr, 0, -6, 30 * flash + 8, gem.light, 0.8 * flash);
        // A ring of light where the bird leaves.
        cairo_arc(cr, 0, -4, 14 + 10 * flash, 0, 2 * kPi);
        SetSource(cr, gem.highlight, 0.8 * flash);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    for (int side = -1; side <= 1; side += 2) {
        const double bx = side * 27.0, by = 24.0;
        const double tx = side * (20.0 + 7.0 * open), ty = -12.0 + 3.0 * open;
        // A horn: a tapering curved shape from the cradle to its tip.
        cairo_move_to(cr, bx - side * 5, by);
        cairo_curve_to(cr, bx + side * 6, by - 14, tx + side * 8, ty + 12, tx + side * 1.5, ty);
        cairo_curve_to(cr, tx - side * 3, ty + 10, bx - side * 2, by - 10, bx - side * 10, by - 2);
        cairo_close_path(cr);
        PaintBody(cr, Wood(), bx - side * 4, by - 12, 22, 2.0);
        // Bands on the horn.
        SetSource(cr, FromHex(0xD8B978));
        cairo_set_line_width(cr, 2.0);
        for (int k = 1; k <= 2; ++k) {
            const double u = k / 3.5;
            const double hx = bx + (tx - bx) * u - side * 2.5, hy = by + (ty - by) * u;
            cairo_move_to(cr, hx - 3.5, hy + side * 0.5);
            cairo_line_to(cr, hx + 3.5, hy - side * 0.5);
        }
        cairo_stroke(cr);
        Gem(cr, c.colour, tx + side * 1.5, ty - 2, 4.2 + 1.2 * charge, 4.2 + 1.2 * charge, 0.4 + charge);
    }
    cairo_restore(cr);
}

// The chain's leader: the bomb walking with its fuse swinging over its head. The fuse
// tip follows the spark the game sends round it: from the top right to the top left over
// the first half of the cycle, and back.
void DrawLeader(const Cel& c)
{
    const int h = c.rows / 2;
    const int f = c.row;
    const double angle = f < h ? -kPi / 4 - (kPi / 2) * f / h : (kPi / 2) * (f - h) / h - 3 * kPi / 4;
    const double phase = 2 * kPi * c.t() * 2;
    const double squash = 1.0 - 0.04 * std::cos(2 * phase);
    DrawBombWalker(c.cr, c.width / 2, c.height / 2 - std::abs(std::sin(phase)) * 1.5, phase, angle, 25, squash);
}

}  // namespace

void AppendGear(std::vector<KitSheet>& sheets)
{
    for (int colour = 0; colour <= 7; ++colour) {
        sheets.push_back({"gun_basis" + std::to_string(colour), 84, 56, kGunRows, 0, colour, DrawGunBase});
        sheets.push_back(
            {"gun_up" + std::to_string(colour), 84, 72, kGunRows, colour == 0 ? kFirePeriod : 0, colour, DrawGunTop});
    }
    sheets.push_back({"bomb_last", 64, 64, 40, 0, 0, DrawLeader});
}

}  // namespace Builder
