// The chapters' 800 x 600 backdrops. Each is a sky or cave gradient with a light at
// the top left, a few parallax layers (far islands or hills, then near plants), and a
// calm middle where the tracks and the birds must read; the detail sits at the edges.
#include <cmath>

#include "tools/datasetbuilder/SceneryArt.h"
#include "tools/datasetbuilder/SceneryKit.h"

namespace Builder {

namespace {

// The layouts below use fixed coordinates for this size, so changing these two values would not
// rescale the pictures.
constexpr double kW = 800, kH = 600;

Rgb H(uint32_t rgb) { return FromHex(rgb); }

// The fill goes two units below the horizon while the gradient ends on it, so no gap can show
// where Sea begins. Passing kH as the horizon covers the whole picture, as Jungle does.
void Sky(cairo_t* cr, const SceneryTheme& t, double horizon)
{
    FillRectLinear(cr, 0, 0, kW, horizon + 2, 0, 0, 0, horizon, {{0, t.skyTop}, {0.55, t.skyMid}, {1, t.skyLow}});
}

// The first stop mixes the far water with the low sky, which softens the line where the two meet.
// `bottom` need not be the picture's edge: the beach ends its sea just behind the sand.
void Sea(cairo_t* cr, const SceneryTheme& t, double horizon, double bottom)
{
    FillRectLinear(cr, 0, horizon, kW, bottom - horizon, 0, horizon, 0, bottom,
                   {{0, Mix(t.seaFar, t.skyLow, 0.35)}, {0.25, t.seaFar}, {1, t.seaNear}});
}

// Thin glints on the water, denser and longer toward the viewer.
void WaterGlints(cairo_t* cr, double top, double bottom, Rgb colour, double alpha, uint32_t seed, double avoidX0 = 0,
                 double avoidX1 = 0)
{
    SceneryRng rng(seed);
    for (int i = 0; i < 90; ++i) {
        // One value drives the whole glint, so position, length, width and opacity agree. At 0.5
        // it lies a quarter of the way down, because f is squared, and is 19 units long and 1.5
        // wide.
        const double f = rng.Unit();
        const double y = top + (bottom - top) * f * f;
        const double x = rng.Range(0, kW);
        // Drops about four in five of the glints that start inside the band, to keep the middle
        // calm. The default band of 0 to 0 matches nothing. The extra draw happens only inside the
        // band, so moving the band also changes the glints that follow.
        if (x > avoidX0 && x < avoidX1 && rng.Unit() < 0.8)
            continue;
        const double len = 6 + 26 * f;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + len, y);
        SetSource(cr, colour, alpha * (0.35 + 0.65 * f));
        cairo_set_line_width(cr, 1 + f);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// A column of light on the water under the sun (or moon).
void Reflection(cairo_t* cr, double x, double top, double bottom, Rgb colour, double alpha)
{
    // The seed is fixed, so callers get the same broken column, fitted to their own height and
    // colour.
    SceneryRng rng(11);
    for (double y = top + 3; y < bottom; y += rng.Range(4, 9)) {
        const double f = (y - top) / (bottom - top);
        // The strokes widen toward the viewer, from a half width of at most 6 at the top to at
        // most 52 at the bottom, while the opacity below falls to 30 percent.
        const double half = (6 + 46 * f) * rng.Range(0.4, 1.0);
        const double dx = rng.Range(-18, 18) * (0.3 + f);
        cairo_move_to(cr, x + dx - half, y);
        cairo_line_to(cr, x + dx + half, y);
        SetSource(cr, colour, alpha * (1 - 0.7 * f));
        cairo_set_line_width(cr, 1.6 + 1.5 * f);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// The two halos go down first, a wide faint one and a tighter bright one, and the disc covers
// their centre. The night scene uses the same function for its moon.
void Sun(cairo_t* cr, double x, double y, double r, Rgb colour, double haloAlpha)
{
    SoftSpot(cr, x, y, r * 6, r * 5, colour, haloAlpha * 0.45);
    SoftSpot(cr, x, y, r * 2.6, r * 2.6, Lighter(colour, 0.4), haloAlpha);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    // The inner circle is shifted up and left by 0.3 r, so the nearly white highlight sits off
    // centre and the disc reads as a ball. Cairo's source keeps its own reference to the pattern,
    // so it can be destroyed after the fill.
    cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, 1, x, y, r);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 0.97);
    cairo_pattern_add_color_stop_rgb(g, 1, colour.r, colour.g, colour.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// Long flat clouds painted into the sky.
void SkyStreaks(cairo_t* cr, const SceneryTheme& t, double top, double bottom, int count, double alpha, uint32_t seed)
{
    SceneryRng rng(seed);
    for (int i = 0; i < count; ++i) {
        const double y = rng.Range(top, bottom);
        // Starting as far left as -100 lets streaks run in over the left edge instead of all
        // beginning inside the picture.
        const double x = rng.Range(-100, kW);
        const double w = rng.Range(160, 320);
        SoftSpot(cr, x + w / 2, y, w / 2, rng.Range(6, 12), t.cloudLight, alpha);
        SoftSpot(cr, x + w * 0.6, y + 5, w * 0.4, 5, t.cloudShade, alpha * 0.5);
    }
}

// A frond hanging into the picture from outside its edge.
void HangingFronds(cairo_t* cr, double x, double y, bool fromLeft, const Ramp& leaves, uint32_t seed)
{
    SceneryRng rng(seed);
    const double dir = fromLeft ? 1 : -1;
    for (int i = 0; i < 4; ++i) {
        // Angles grow clockwise on screen, so 0.05 to 0.9 points right and slightly down.
        // Subtracting from pi mirrors that range for fronds coming from the right.
        const double ang = fromLeft ? rng.Range(0.05, 0.9) : M_PI - rng.Range(0.05, 0.9);
        PaintFrond(cr, x + dir * rng.Range(-10, 10), y + rng.Range(-10, 10), ang, rng.Range(130, 190), 20, 0.35,
                   i % 2 ? leaves : MakeRamp(Darker(leaves.base, 0.15)));
    }
}

void SailingShip(cairo_t* cr, double x, double y, double s, Rgb hull, Rgb sail, double alpha)
{
    // The ship is drawn opaque into a group and blended once at the end. Applying alpha to each
    // part would let the masts show through the sails.
    cairo_push_group(cr);
    cairo_move_to(cr, x - 40 * s, y - 10 * s);
    cairo_line_to(cr, x + 44 * s, y - 10 * s);
    cairo_line_to(cr, x + 32 * s, y);
    cairo_line_to(cr, x - 30 * s, y);
    cairo_close_path(cr);
    SetSource(cr, hull);
    cairo_fill(cr);
    for (int m = -1; m <= 1; ++m) {
        // Three masts stand 22 s apart, the middle one taller: 52 s against 42 s.
        const double mx = x + m * 22 * s, mh = (m == 0 ? 52 : 42) * s;
        cairo_rectangle(cr, mx - 1, y - 10 * s - mh, 2, mh);
        SetSource(cr, hull);
        cairo_fill(cr);
        for (int k = 0; k < 2; ++k) {
            // The -14 s and +4 s add up to the deck height, so the first sail hangs from the very
            // top of the mast. The second starts 0.45 of the mast lower; with sails 0.38 high, a
            // narrow gap stays between them.
            const double sy = y - 14 * s - mh + k * mh * 0.45 + 4 * s, sw = (14 - k * 2) * s, sh = mh * 0.38;
            cairo_move_to(cr, mx - sw, sy);
            // The left edge curves inward and the right edge outward by the control points, so the
            // sail looks filled by wind blowing to the right.
            cairo_curve_to(cr, mx - sw * 0.7, sy + sh * 0.5, mx - sw * 0.7, sy + sh * 0.8, mx - sw, sy + sh);
            cairo_line_to(cr, mx + sw, sy + sh);
            cairo_curve_to(cr, mx + sw * 1.2, sy + sh * 0.6, mx + sw * 1.2, sy + sh * 0.4, mx + sw, sy);
            cairo_close_path(cr);
            SetSource(cr, sail);
            cairo_fill(cr);
        }
    }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
}

void Rain(cairo_t* cr, uint32_t seed)
{
    SceneryRng rng(seed);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 260; ++i) {
        const double x = rng.Range(-100, kW), y = rng.Range(-20, kH);
        const double len = rng.Range(14, 30);
        cairo_move_to(cr, x, y);
        // Each drop moves right by 0.35 of its fall, so one of 20 units shifts by 7. Starting x at
        // -100 lets some of the slanted drops cross the left edge.
        cairo_line_to(cr, x + len * 0.35, y + len);
        SetSource(cr, H(0xC8D8F0), rng.Range(0.08, 0.2));
        cairo_set_line_width(cr, 1.1);
        cairo_stroke(cr);
    }
}

// ---- the chapters ----------------------------------------------------------------

void MorningHarbour(cairo_t* cr, const SceneryTheme& t)
{
    const double horizon = 250;
    Sky(cr, t, horizon);
    Sun(cr, 140, 120, 26, t.glow, 0.7);
    SkyStreaks(cr, t, 50, 200, 7, 0.55, 1);
    PaintHills(cr, kW, horizon, 70, horizon + 4, t.land, t.skyLow, 0.55, 12);
    // The waterline is two units below the horizon. Sea is painted next and covers that strip, so
    // the hull sits in the water; the same order hides the feet of the hills.
    SailingShip(cr, 600, horizon + 2, 0.9, Mix(H(0x5A6B7A), t.skyLow, 0.35), Mix(H(0xF4EEE4), t.skyLow, 0.3), 0.85);
    Sea(cr, t, horizon, kH);
    Reflection(cr, 140, horizon + 2, 470, H(0xFFF1C8), 0.5);
    WaterGlints(cr, horizon + 6, kH, H(0xFFFFFF), 0.35, 3, 200, 600);
    // Mooring piles standing in the water on the left, then plants in the corners.
    const Ramp pile = MakeRamp(Darker(t.wood, 0.15));
    // Each row holds the left edge, the top and the width of a pile. The height is extended by 10
    // past the picture's bottom, which keeps the rounded lower corners out of sight.
    const double piles[][3] = {{26, 440, 16}, {70, 470, 18}, {122, 500, 20}};
    for (const auto& p : piles) {
        RoundedRect(cr, p[0], p[1], p[2], kH - p[1] + 10, 5);
        LitFill(cr, pile, p[0], p[1], p[2], kH - p[1], 1.6);
        // A flat pale spot 60 units below the top marks where the water meets the pile.
        SoftSpot(cr, p[0] + p[2] / 2, p[1] + 60, p[2] * 1.3, 3, H(0xFFFFFF), 0.45);
        for (int k = 0; k < 2; ++k) {
            cairo_move_to(cr, p[0] - 1, p[1] + 14 + k * 6);
            cairo_line_to(cr, p[0] + p[2] + 1, p[1] + 16 + k * 6);
        }
        SetSource(cr, H(0xD9BE84));
        cairo_set_line_width(cr, 2.4);
        cairo_stroke(cr);
    }
    // The rope's ends are the piles' centre lines: 26 + 8 = 34, 70 + 9 = 79 and 122 + 10 = 132,
    // each 18 to 20 units below the top. Moving a pile means changing these numbers as well.
    cairo_move_to(cr, 34, 458);
    cairo_curve_to(cr, 50, 476, 62, 480, 79, 490);
    cairo_move_to(cr, 79, 490);
    cairo_curve_to(cr, 95, 508, 110, 512, 132, 520);
    SetSource(cr, H(0x8A7048));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    const Ramp leaves = MakeRamp(t.foliage);
    HangingFronds(cr, -20, -10, true, leaves, 5);
    HangingFronds(cr, kW + 20, -20, false, leaves, 6);
    PaintRock(cr, 740, 612, 150, 90, MakeRamp(t.rock), 8);
    PaintBush(cr, 770, 560, 120, 70, leaves, 3, t.accent, 9);
}

void Jungle(cairo_t* cr, const SceneryTheme& t)
{
    Sky(cr, t, kH);
    Sun(cr, 110, 70, 20, t.glow, 0.55);
    // Layers of canopy, far to near, each veiled by the air in front of it: the far
    // one across the whole width, the nearer ones only at the sides.
    for (int layer = 0; layer < 3; ++layer) {
        const Ramp r = MakeRamp(Darker(t.foliage, 0.1 + 0.08 * layer));
        SceneryRng rng(40 + layer);
        for (int i = 0; i < 9; ++i) {
            const double x = -40 + i * 110 + rng.Range(-30, 30);
            // Leaves the middle open for the nearer layers. The test comes after the draw for x
            // but before the others, so a skipped tree uses up one random value only.
            if (layer > 0 && x > 190 && x < 610)
                continue;
            const double y = 200 + layer * 60 + rng.Range(-30, 20);
            cairo_rectangle(cr, x - 6, y, 12, kH - y);
            SetSource(cr, H(0x5A4030));
            cairo_fill(cr);
            PaintBush(cr, x, y + 40, rng.Range(130, 190), rng.Range(120, 160), r, 0, t.accent, 50 + layer * 10 + i);
        }
        // The veil covers everything painted so far, so veils add up on the far layers. The
        // farthest trees keep 0.45 * 0.7 * 0.7, about 22 percent of their own colour, the middle
        // ones 49 percent and the nearest 70 percent.
        cairo_rectangle(cr, 0, 0, kW, kH);
        SetSource(cr, Mix(t.skyMid, t.skyTop, 0.3), layer == 0 ? 0.55 : 0.3);
        cairo_fill(cr);
    }
    // The forest floor.
    cairo_rectangle(cr, 0, 400, kW, kH - 400);
    FillLinear(cr, 0, 400, 0, kH, {{0, Mix(H(0x7E9F55), t.skyMid, 0.4)}, {0.5, H(0x5E8240)}, {1, H(0x3F6330)}});
    SoftSpot(cr, 400, 330, 300, 160, H(0xF4F8D0), 0.35);
    // Shafts of light from the top left.
    for (int i = 0; i < 4; ++i) {
        // Each shaft is 40 to 58 units wide at the top and 100 at the bottom, leaning right as it
        // falls. It fades out completely at the lower edge, so no hard end shows on the floor.
        const double x = 60 + i * 110;
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + 40 + i * 6, 0);
        cairo_line_to(cr, x + 330 + i * 30, kH);
        cairo_line_to(cr, x + 230 + i * 30, kH);
        cairo_close_path(cr);
        FillLinear(cr, x, 0, x + 280, kH, {{0, H(0xFFF8C8), 0.22}, {1, H(0xFFF8C8), 0}});
    }
    // Near trees and vines at the edges.
    const Ramp bark = MakeRamp(H(0x6B4A30));
    // The trunks are cut by the picture's edges: the left one shows up to about x = 56, the right
    // one from about 760.
    for (double x : {-20.0, 760.0}) {
        cairo_move_to(cr, x, kH);
        cairo_curve_to(cr, x + 10, 300, x - 5, 150, x + 8, -10);
        cairo_line_to(cr, x + 62, -10);
        cairo_curve_to(cr, x + 50, 150, x + 66, 300, x + 76, kH);
        cairo_close_path(cr);
        LitFill(cr, bark, x, 0, 80, kH, 2);
    }
    const Ramp vine = MakeRamp(H(0x4E8A35));
    SceneryRng rng(9);
    for (int i = 0; i < 7; ++i) {
        // The first four vines hang at x = 30 to 165 and the other three at 560 to 680, leaving
        // the space between them free.
        const double x = i < 4 ? 30 + i * 45 : 560 + (i - 4) * 60;
        const double len = rng.Range(90, 200);
        cairo_move_to(cr, x, -5);
        cairo_curve_to(cr, x + 12, len * 0.4, x - 12, len * 0.7, x + 4, len);
        SetSource(cr, vine.outline);
        cairo_set_line_width(cr, 4);
        // Keeps the path for the second, thinner stroke. The darker line then shows 0.8 units on
        // either side as an outline.
        cairo_stroke_preserve(cr);
        SetSource(cr, vine.base);
        cairo_set_line_width(cr, 2.4);
        cairo_stroke(cr);
        for (double y = 20; y < len; y += 26) {
            PaintFrond(cr, x + 2, y, (i + int(y)) % 2 ? 0.5 : 2.6, 18, 5, 0.2, vine);
        }
    }
    const Ramp leaves = MakeRamp(t.foliage);
    PaintBroadLeaves(cr, 50, 612, 230, leaves, 3);
    PaintBroadLeaves(cr, 760, 615, 210, leaves, 4);
    PaintBush(cr, 180, 615, 160, 70, leaves, 4, t.accent, 5);
}

void BeachAtNoon(cairo_t* cr, const SceneryTheme& t)
{
    const double horizon = 210, surf = 330;
    Sky(cr, t, horizon);
    Sun(cr, 90, 60, 28, t.glow, 0.75);
    SkyStreaks(cr, t, 60, 170, 4, 0.6, 2);
    PaintHills(cr, kW, horizon, 45, horizon + 4, t.land, t.skyLow, 0.5, 21);
    // The sea goes 20 units past the surf line because the sand's upper edge swings by up to 9
    // either way. Ending it at surf would leave bare strips in the dips.
    Sea(cr, t, horizon, surf + 20);
    WaterGlints(cr, horizon + 5, surf, H(0xFFFFFF), 0.45, 4);
    // Sand with a wet band and the surf's foam line.
    cairo_move_to(cr, 0, surf);
    for (double x = 0; x <= kW; x += 8)
        cairo_line_to(cr, x, surf + 6 * std::sin(x / 70.0) + 3 * std::sin(x / 23.0));
    cairo_line_to(cr, kW, kH);
    cairo_line_to(cr, 0, kH);
    cairo_close_path(cr);
    FillLinear(cr, 0, surf, 0, kH, {{0, H(0xD9C08A)}, {0.08, H(0xEED9A2)}, {0.3, H(0xF6E4B0)}, {1, H(0xEACB86)}});
    // Starts from an empty path, so the foam stroke cannot pick up the outline of the sand.
    cairo_new_path(cr);
    for (double x = 0; x <= kW; x += 8) {
        // The same curve as the sand's edge, one unit higher. The two formulas have to change
        // together, or the foam drifts off the shore.
        const double y = surf - 1 + 6 * std::sin(x / 70.0) + 3 * std::sin(x / 23.0);
        if (x == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    SetSource(cr, H(0xFFFFFF), 0.85);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    SoftSpot(cr, 400, 460, 340, 60, H(0xFFF6D8), 0.35);
    // Ripples in the sand.
    SceneryRng rng(5);
    for (int i = 0; i < 26; ++i) {
        const double x = rng.Range(0, kW), y = rng.Range(380, 590);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + 10, y - 3, x + 20, y - 3, x + 30, y);
        SetSource(cr, H(0xC9A96A), 0.35);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    }
    const Ramp trunk = MakeRamp(H(0x9A7448));
    const Ramp leaves = MakeRamp(t.foliage);
    PaintPalm(cr, 40, 620, 110, 120, 30, 120, trunk, leaves, 31);
    PaintPalm(cr, 790, 630, 700, 170, 26, 110, trunk, leaves, 32);
    PaintShells(cr, 680, 590, 90, MakeRamp(H(0xF7C9B0)), MakeRamp(t.accent));
}

void SunsetCliffs(cairo_t* cr, const SceneryTheme& t)
{
    const double horizon = 300;
    Sky(cr, t, horizon);
    Sun(cr, 170, 235, 40, t.glow, 0.8);
    SkyStreaks(cr, t, 80, 260, 8, 0.5, 4);
    PaintHills(cr, kW, horizon, 40, horizon + 4, t.land, t.skyLow, 0.45, 41);
    Sea(cr, t, horizon, kH);
    // Shares x = 170 with the sun, so the light column stands right below it.
    Reflection(cr, 170, horizon + 2, 560, t.glow, 0.7);
    WaterGlints(cr, horizon + 6, kH, t.glow, 0.35, 5, 260, 560);
    // The cliff on the right, its left face lit by the low sun.
    cairo_move_to(cr, 600, kH);
    cairo_line_to(cr, 590, 420);
    cairo_curve_to(cr, 600, 330, 620, 260, 640, 200);
    cairo_line_to(cr, 690, 150);
    cairo_line_to(cr, 760, 140);
    cairo_line_to(cr, kW, 150);
    cairo_line_to(cr, kW, kH);
    cairo_close_path(cr);
    const Ramp cliff = MakeRamp(Darker(t.rock, 0.25));
    // The gradient runs sideways over x = 590 to 800. The glow-tinted stop sits on the left edge,
    // facing the sun, and the plain rock colour is reached a quarter of the way in, near x = 642.
    FillLinear(cr, 590, 0, kW, 0, {{0, Mix(cliff.light, t.glow, 0.35)}, {0.25, cliff.base}, {1, cliff.shade}});
    SceneryRng rng(6);
    // Nine cracks about 45 units apart go down the face. Each gets a faint light patch 8 units
    // above it, so it reads as a ledge.
    for (int i = 0; i < 9; ++i) {
        const double y = 200 + i * 45 + rng.Range(-10, 10);
        const double x0 = 625 + rng.Range(0, 40);
        cairo_move_to(cr, x0, y);
        cairo_curve_to(cr, x0 + 30, y + rng.Range(-6, 6), x0 + 70, y + rng.Range(-6, 6), x0 + rng.Range(90, 150),
                       y + rng.Range(-4, 8));
        SetSource(cr, cliff.outline, 0.35);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        SoftSpot(cr, x0 + 40, y - 8, 40, 6, Mix(cliff.light, t.glow, 0.3), 0.25);
    }
    // The sunlit edge of the cliff face.
    cairo_move_to(cr, 590, 420);
    cairo_curve_to(cr, 600, 330, 620, 260, 640, 200);
    cairo_line_to(cr, 690, 150);
    SetSource(cr, t.glow, 0.6);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    const Ramp leaves = MakeRamp(Mix(t.foliage, H(0x5A3040), 0.45));
    PaintBush(cr, 710, 160, 180, 60, leaves, 0, t.accent, 7);
    // A low rock shelf at the bottom left.
    PaintRock(cr, 90, 640, 260, 150, MakeRamp(t.rock), 8);
    PaintRock(cr, 230, 630, 120, 70, MakeRamp(Lighter(t.rock, 0.05)), 9);
    HangingFronds(cr, -20, -20, true, MakeRamp(Mix(t.foliage, H(0x302030), 0.45)), 10);
}

void CavesAndTunnels(cairo_t* cr, const SceneryTheme& t)
{
    FillRectLinear(cr, 0, 0, kW, kH, 0, 0, 0, kH, {{0, t.skyTop}, {0.5, t.skyMid}, {1, t.skyLow}});
    // Rock texture: soft light and dark blotches.
    SceneryRng rng(3);
    for (int i = 0; i < 40; ++i) {
        // The blotches use the generator that later shapes the stalactites, so changing their
        // number also changes the ceiling.
        const double x = rng.Range(0, kW), y = rng.Range(0, kH);
        SoftSpot(cr, x, y, rng.Range(40, 110), rng.Range(20, 60),
                 i % 2 ? Lighter(t.skyMid, 0.12) : Darker(t.skyMid, 0.2), 0.35);
    }
    // The cave mouth at the top left lets the daylight in.
    SoftSpot(cr, 120, 70, 260, 200, H(0xBFE6FF), 0.35);
    // The outer save holds the state without a clip and the inner one the unscaled matrix.
    // Restoring the matrix does not drop the path, so the unit circle stays an ellipse of 105 by
    // 62 and becomes the clip.
    cairo_save(cr);
    cairo_save(cr);
    cairo_translate(cr, 110, 55);
    cairo_scale(cr, 105, 62);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_clip(cr);
    // The rectangle is larger than the visible part of the ellipse, which reaches x = 215 and y =
    // 117, so the daylight fills the mouth to its rim.
    FillRectLinear(cr, 0, 0, 230, 120, 0, 0, 0, 120, {{0, H(0xEAF8FF)}, {1, H(0x9FD0EA)}});
    PaintHills(cr, 230, 100, 25, 120, H(0x6C9A7A), H(0xBFE6FF), 0.5, 51);
    cairo_restore(cr);
    // Drawn after the clip is lifted, because the beams leave the mouth and cross the whole cave
    // to the floor.
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 60 + i * 40, 90);
        cairo_line_to(cr, 110 + i * 50, 90);
        cairo_line_to(cr, 560 + i * 60, kH);
        cairo_line_to(cr, 380 + i * 60, kH);
        cairo_close_path(cr);
        FillLinear(cr, 100, 90, 450, kH, {{0, H(0xDFF4FF), 0.22}, {1, H(0xDFF4FF), 0}});
    }
    // The rim of the mouth and stalactites along the ceiling.
    const Ramp rock = MakeRamp(t.rock);
    // Under the even-odd rule, a rectangle with an ellipse inside it encloses only the area
    // between them. Clipping to that protects the mouth while its rim is painted.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, -10, -10, 260, 150);
    cairo_save(cr);
    cairo_translate(cr, 110, 55);
    cairo_scale(cr, 105, 62);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_save(cr);
    cairo_translate(cr, 110, 55);
    // This ellipse is larger than the mouth, 118 by 76 against 105 by 62. With the mouth clipped
    // away, what remains is a ring 13 to 14 units wide.
    cairo_scale(cr, 118, 76);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    LitFill(cr, rock, 0, 0, 240, 140, 0);
    cairo_restore(cr);
    // The restore above brings back the even-odd rule that was active at the matching save, so the
    // normal rule has to be set once more for the shapes that follow.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (int i = 0; i < 14; ++i) {
        const double x = 250 + i * 42 + rng.Range(-10, 10);
        // Stalactites 4 to 9, around x = 418 to 628, get 60 percent of their length, so they hang
        // less far into the middle.
        const double len = rng.Range(30, 90) * (i > 3 && i < 10 ? 0.6 : 1.0);
        cairo_move_to(cr, x - 14, -2);
        cairo_curve_to(cr, x - 8, len * 0.4, x - 2, len * 0.8, x, len);
        cairo_curve_to(cr, x + 3, len * 0.8, x + 8, len * 0.4, x + 14, -2);
        cairo_close_path(cr);
        LitFill(cr, rock, x - 14, 0, 28, len, 1.6);
    }
    // Side walls, crystals and stalagmites at the bottom corners.
    for (int side = 0; side < 2; ++side) {
        // One outline serves both walls: dir mirrors its offsets, and x0 is the picture edge it
        // grows from.
        const double x0 = side ? kW : 0, dir = side ? -1 : 1;
        cairo_move_to(cr, x0, 160);
        cairo_curve_to(cr, x0 + dir * 60, 260, x0 + dir * 30, 380, x0 + dir * 70, kH);
        cairo_line_to(cr, x0, kH);
        cairo_close_path(cr);
        LitFill(cr, MakeRamp(Darker(t.rock, 0.2)), side ? kW - 80 : 0, 160, 80, 440, 1.6);
    }
    PaintColumn(cr, 90, 606, 70, 130, rock, false, 61);
    PaintColumn(cr, 140, 606, 40, 70, rock, false, 62);
    PaintCrystals(cr, 720, 596, 110, 120, t.accent, 63);
    PaintCrystals(cr, 40, 300, 50, 60, H(0xC27CFF), 64);
}

void NightStorm(cairo_t* cr, const SceneryTheme& t)
{
    const double horizon = 260;
    Sky(cr, t, horizon);
    Sun(cr, 120, 95, 22, t.glow, 0.45);
    // Heavy clouds with moon-lit edges.
    for (int i = 0; i < 6; ++i) {
        const double x = -60 + i * 150, y = 10 + (i % 2) * 40;
        PaintCloud(cr, x, y, 260, 110, Mix(t.cloudLight, t.skyTop, 0.35), Mix(t.cloudShade, t.skyTop, 0.4), 0.85,
                   90 + i);
    }
    // Far lightning over the sea on the right.
    cairo_move_to(cr, 650, 120);
    cairo_line_to(cr, 630, 170);
    cairo_line_to(cr, 648, 175);
    cairo_line_to(cr, 622, 240);
    SetSource(cr, H(0xCFE0FF), 0.35);
    cairo_set_line_width(cr, 7);
    // The bolt is stroked twice on one path: a wide faint blue glow first, then a thin white core.
    cairo_stroke_preserve(cr);
    SetSource(cr, H(0xFFFFFF), 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    SoftSpot(cr, 640, 160, 90, 70, H(0xA8C4FF), 0.25);
    PaintHills(cr, kW, horizon, 55, horizon + 4, t.land, t.skyLow, 0.35, 61);
    // A lighthouse on the far point, its beam sweeping left.
    cairo_move_to(cr, 205, 232);
    cairo_line_to(cr, -40, 190);
    cairo_line_to(cr, -40, 250);
    cairo_close_path(cr);
    FillLinear(cr, 205, 0, -40, 0, {{0, H(0xFFF0B0), 0.5}, {1, H(0xFFF0B0), 0}});
    cairo_rectangle(cr, 200, 228, 10, 30);
    SetSource(cr, H(0x1A2232));
    cairo_fill(cr);
    PaintGlow(cr, 205, 230, 14, t.accent, 0.9);
    Sea(cr, t, horizon, kH);
    Reflection(cr, 120, horizon + 2, 420, t.glow, 0.3);
    // Whitecaps.
    SceneryRng rng(7);
    for (int i = 0; i < 34; ++i) {
        const double f = rng.Unit();
        // As with the glints, squaring f gathers the caps toward the horizon and goes with small
        // sizes there. At 0.5 a cap lies at y = 353 and is 22 units wide.
        const double y = horizon + 8 + (kH - horizon) * f * f;
        const double x = rng.Range(0, kW), s = 0.4 + f * 1.4;
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + 6 * s, y - 5 * s, x + 14 * s, y - 5 * s, x + 20 * s, y);
        SetSource(cr, H(0xDDE8F5), 0.15 + 0.25 * f);
        cairo_set_line_width(cr, 1 + f);
        cairo_stroke(cr);
    }
    const Ramp leaves = MakeRamp(Mix(t.foliage, t.skyTop, 0.35));
    HangingFronds(cr, kW + 10, -10, false, leaves, 12);
    PaintRock(cr, 80, 640, 220, 130, MakeRamp(t.rock), 13);
    // Rain goes last, so it falls in front of everything, the near rocks and fronds included.
    Rain(cr, 14);
}

void VolcanoTemple(cairo_t* cr, const SceneryTheme& t)
{
    const double horizon = 330;
    Sky(cr, t, horizon);
    SoftSpot(cr, 110, 80, 240, 160, t.glow, 0.35);
    // The volcano at the back, its crater glowing and smoking.
    cairo_move_to(cr, 330, horizon + 4);
    cairo_curve_to(cr, 430, 250, 470, 150, 500, 120);
    cairo_line_to(cr, 580, 118);
    cairo_curve_to(cr, 610, 150, 660, 250, 800, horizon - 10);
    cairo_line_to(cr, 800, horizon + 4);
    cairo_close_path(cr);
    FillLinear(cr, 430, 0, 700, 0, {{0, H(0x6A3A36)}, {0.4, H(0x4A2A2C)}, {1, H(0x2E1A20)}});
    SoftSpot(cr, 540, 118, 50, 14, H(0xFFC060), 0.9);
    // Each puff lies 22 further right and 20 higher than the one before and is larger. The column
    // drifts off to the right and leaves through the top: the last is centred at y = -10.
    for (int i = 0; i < 6; ++i)
        SoftSpot(cr, 540 + i * 22, 90 - i * 20, 40 + i * 10, 22 + i * 6, H(0x4A3A3C), 0.45);
    for (double x : {515.0, 560.0}) {
        cairo_move_to(cr, x, 122);
        // The two lava streams part on the way down: the one from 515 ends at 485, the one from
        // 560 at 600.
        cairo_curve_to(cr, x - 10, 170, x + 20, 210, x + (x < 540 ? -30 : 40), 280);
        SetSource(cr, H(0xFF7A20), 0.7);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
    PaintHills(cr, kW, horizon, 50, horizon + 4, H(0x3E2630), t.skyLow, 0.35, 71);
    // A stepped temple on the left, hazy with distance.
    const Ramp stone = MakeRamp(Mix(t.rock, t.skyLow, 0.25));
    for (int step = 0; step < 5; ++step) {
        // Each step is 40 narrower and starts 20 further right, so all five stay centred on x =
        // 160. The lowest reaches 20 units below the horizon, and the ground painted later covers
        // that part.
        const double w = 240 - step * 40, h = 26;
        const double x = 40 + step * 20, y = horizon - (step + 1) * h + 20;
        cairo_rectangle(cr, x, y, w, h);
        LitFill(cr, stone, x, y, w, h, 1.6);
    }
    cairo_rectangle(cr, 130, horizon - 150, 60, 30);
    LitFill(cr, stone, 130, horizon - 150, 60, 30, 1.6);
    PaintGlow(cr, 160, horizon - 135, 12, t.accent, 0.8);
    // The basalt ground with glowing cracks.
    cairo_rectangle(cr, 0, horizon, kW, kH - horizon);
    FillLinear(cr, 0, horizon, 0, kH, {{0, H(0x5A3A34)}, {0.4, H(0x4A302C)}, {1, H(0x301E1E)}});
    SoftSpot(cr, 400, 440, 380, 60, H(0x8A5A44), 0.35);
    SceneryRng rng(8);
    for (int i = 0; i < 9; ++i) {
        const double x = rng.Range(0, kW), y = rng.Range(horizon + 20, kH);
        // Keeps the middle of the ground free of cracks down to y = 520. A skipped crack is not
        // replaced, so fewer than nine may appear.
        if (x > 200 && x < 600 && y < 520)
            continue;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + rng.Range(10, 30), y + rng.Range(-6, 6));
        cairo_line_to(cr, x + rng.Range(30, 50), y + rng.Range(-4, 10));
        SetSource(cr, H(0xFF9A40), 0.6);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    const Ramp rock = MakeRamp(t.rock);
    PaintColumn(cr, 40, 620, 70, 330, rock, true, 81);
    PaintColumn(cr, 770, 620, 64, 260, rock, true, 82);
    PaintRock(cr, 700, 620, 160, 80, rock, 83);
    PaintBush(cr, 120, 610, 150, 60, MakeRamp(Mix(t.foliage, H(0x3A2420), 0.4)), 0, t.accent, 84);
    // Embers drifting up.
    for (int i = 0; i < 30; ++i)
        PaintGlow(cr, rng.Range(0, kW), rng.Range(0, horizon), rng.Range(2, 4), t.accent, rng.Range(0.4, 0.9));
}

}  // namespace

// Picks the painter by chapter number and hands it that chapter's palette. Chapter 7 has no case
// of its own: it takes the default, as would a number outside 1 to 7.
void PaintBackdrop(cairo_t* cr, int chapter)
{
    const SceneryTheme& t = ThemeOf(chapter);
    switch (chapter) {
    case 1: MorningHarbour(cr, t); break;
    case 2: Jungle(cr, t); break;
    case 3: BeachAtNoon(cr, t); break;
    case 4: SunsetCliffs(cr, t); break;
    case 5: CavesAndTunnels(cr, t); break;
    case 6: NightStorm(cr, t); break;
    default: VolcanoTemple(cr, t); break;
    }
}

}  // namespace Builder
