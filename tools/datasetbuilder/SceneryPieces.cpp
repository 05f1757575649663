// The chapters' palettes and the small scenery pictures: track stamps, tunnel covers,
// foreground pieces, water cels and clouds.
#include <algorithm>
#include <cmath>

#include "tools/datasetbuilder/SceneryArt.h"
#include "tools/datasetbuilder/SceneryKit.h"

namespace Builder {

namespace {

// H is not constexpr, so the colours in kThemes may be computed at program start-up. Another
// file's static initialiser must therefore not count on ThemeOf having its rows ready.
Rgb H(uint32_t rgb) { return FromHex(rgb); }

// Chapter order: morning harbour, jungle, beach at noon, sunset cliffs, caves and
// tunnels, night storm, volcano temple.
const SceneryTheme kThemes[7] = {
    {H(0x76AEE3), H(0xB9D9F0), H(0xFBE2C6), H(0xFFE7B0), H(0x9CCFDB), H(0x2E78A2), H(0x6E9C9A), H(0x4FA43A),
     H(0x6B4A2E), H(0xF3DDB0), H(0xFFFFFF), H(0xE9C4CF), H(0x8E8A86), H(0xA8713F), H(0xFF9A3C)},
    {H(0xD6EAA2), H(0x93C26A), H(0x4D8C47), H(0xFFF4B8), H(0x6FB7A0), H(0x2D6E63), H(0x5F8F58), H(0x3F9A35),
     H(0x5A3D23), H(0xE4D39A), H(0xF4FAEA), H(0xB9D3B8), H(0x7C8470), H(0x8A5A32), H(0xFF5C8A)},
    {H(0x2E9BF0), H(0x71C4F7), H(0xB6E6FB), H(0xFFFBE0), H(0x62D6D6), H(0x1B9CC0), H(0x7FBF9A), H(0x45B040),
     H(0x9A6A3A), H(0xFFF3D0), H(0xFFFFFF), H(0xC8DEF0), H(0xC9A77C), H(0xB98550), H(0xFF7A4A)},
    {H(0x3A3A7C), H(0xD66B7E), H(0xFFB05A), H(0xFFD27A), H(0x8B5E8E), H(0x2E2657), H(0x6A3F5E), H(0x4E8B3E),
     H(0x4E2B2E), H(0xFFC98A), H(0xFFD9A8), H(0xB65E7A), H(0xA8604E), H(0x8E5A3A), H(0xFFB347)},
    {H(0x3D3656), H(0x4C4668), H(0x58527A), H(0xEAF6FF), H(0x3C7C8C), H(0x173A48), H(0x2E2942), H(0x4E8A55),
     H(0x2A2236), H(0xB7C7E8), H(0xC9C6E6), H(0x6E6890), H(0x6C6680), H(0x7E5A3C), H(0x66E0FF)},
    {H(0x0E1730), H(0x203459), H(0x3B5274), H(0xDDE8FF), H(0x3A5878), H(0x0F1E33), H(0x1D2A40), H(0x2F6A48),
     H(0x1A2232), H(0xA9C4E8), H(0x8592AE), H(0x2E3850), H(0x5A6478), H(0x6E5238), H(0xFFC45A)},
    {H(0x2A1420), H(0x83302A), H(0xF07A3A), H(0xFFB060), H(0xFF8A2A), H(0xC8321A), H(0x3E2428), H(0x5B7A3A),
     H(0x2E1A18), H(0xFFB870), H(0x9A8A88), H(0x4A3436), H(0x6A5450), H(0x6A4A34), H(0xFF6A1A)},
};

}  // namespace

// Chapters count from 1 while the rows count from 0. A number outside 1 to 7 takes the nearest
// row, so 0 gives the first palette and 9 the last. The painters below test the raw number, so
// only 1 to 7 gives shapes that match their colours. The reference points into the static table
// and can be kept.
const SceneryTheme& ThemeOf(int chapter) { return kThemes[std::clamp(chapter, 1, 7) - 1]; }

// Fills one soft disc in a square of side size, using a single radial gradient whose opacity falls
// from the centre outwards. The bed itself only appears when many of these discs are laid over
// each other.
void PaintTrackStamp(cairo_t* cr, int chapter, double size)
{
    const SceneryTheme& t = ThemeOf(chapter);
    // The half unit taken off the radius keeps the antialiased edge inside the square: size 81
    // gives a centre of 40.5 and a radius of 40.
    const double c = size / 2, r = size / 2 - 0.5;
    // Stamped every 6 units, the last stamp over a point sees it near its own edge, so
    // the core stays opaque and the rim is thin and translucent: overlapping stamps
    // build a dark bed whose two edges come out light.
    cairo_pattern_t* g = cairo_pattern_create_radial(c, c, 0, c, c, r);
    const Rgb core = t.bed;
    const Rgb mid = Mix(t.bed, t.rim, 0.5);
    // Every change spans more than the 6-unit spacing, or the overlaps would show as
    // rings along the bed.
    cairo_pattern_add_color_stop_rgba(g, 0.0, core.r, core.g, core.b, 1);
    // Stop positions are fractions of the radius, so the ramps shrink with the stamp. With a
    // radius of 40 the step from 0.44 to 0.6 covers 6.4 units, but with a radius of 30 only 4.8,
    // which is less than the stamp spacing.
    cairo_pattern_add_color_stop_rgba(g, 0.44, core.r, core.g, core.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.6, mid.r, mid.g, mid.b, 0.5);
    cairo_pattern_add_color_stop_rgba(g, 0.76, t.rim.r, t.rim.g, t.rim.b, 0.16);
    cairo_pattern_add_color_stop_rgba(g, 0.92, t.rim.r, t.rim.g, t.rim.b, 0.12);
    // Opacity reaches zero at the radius where the filled circle also ends, so the stamp has no
    // hard outline to repeat along the track.
    cairo_pattern_add_color_stop_rgba(g, 1.0, t.rim.r, t.rim.g, t.rim.b, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_fill(cr);
    // The context holds its own reference to its source pattern, so this releases only the
    // reference made by the create call.
    cairo_pattern_destroy(g);
}

void PaintTunnel(cairo_t* cr, int chapter, double w, double h)
{
    const SceneryTheme& t = ThemeOf(chapter);
    const double cx = w / 2, base = h - 6;
    const Ramp rock = MakeRamp(t.rock);
    // Draws a mouth ow wide on the ground line. Both control points sit 1.1 times oh above the
    // ground and a cubic curve reaches three quarters of that, so the arch is about 0.825 times oh
    // high: for an oh of 100 it tops out 82.5 units up.
    auto opening = [&](double ow, double oh) {
        // The dark mouth where the path goes into shade.
        cairo_move_to(cr, cx - ow / 2, base);
        cairo_curve_to(cr, cx - ow / 2, base - oh * 1.1, cx + ow / 2, base - oh * 1.1, cx + ow / 2, base);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_radial(cx, base, 2, cx, base - oh * 0.3, ow * 0.7);
        const Rgb deep = Darker(t.rock, 0.85);
        const Rgb edge = Darker(t.rock, 0.55);
        cairo_pattern_add_color_stop_rgb(g, 0, deep.r, deep.g, deep.b);
        cairo_pattern_add_color_stop_rgb(g, 1, edge.r, edge.g, edge.b);
        cairo_set_source(cr, g);
        // The path has to survive the fill because the outline below strokes the same shape; a
        // plain cairo_fill would clear it and leave nothing to stroke.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        SetSource(cr, rock.outline);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // The stroke above has emptied the path, so this arc starts on its own without a joining
        // line. With y pointing down, these angles run from the left side up to the top, which
        // puts the highlight on the mouth's left shoulder.
        cairo_arc(cr, cx, base - oh * 0.2, ow * 0.5, M_PI * 1.15, M_PI * 1.5);
        SetSource(cr, rock.highlight, 0.5);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    };
    switch (chapter) {
    case 2: {
        const Ramp leaves = MakeRamp(t.foliage);
        PaintBush(cr, cx, base + 2, w * 0.98, h * 0.92, leaves, 6, t.accent, 502);
        opening(w * 0.42, h * 0.38);
        break;
    }
    case 7: {
        // A temple gate: two blocks and a lintel over a dark doorway.
        const Ramp stone = MakeRamp(t.rock);
        PaintShadow(cr, cx + 6, base, w * 0.5, 6, 0.3);
        RoundedRect(cr, w * 0.12, h * 0.28, w * 0.76, base - h * 0.28, 4);
        LitFill(cr, stone, w * 0.12, h * 0.28, w * 0.76, base - h * 0.28, 2);
        opening(w * 0.44, h * 0.46);
        // The lintel goes on after the body and overlaps it. With h at 100 the body starts at 28
        // and the lintel covers 16 to 32, hiding the body's top edge and corners.
        RoundedRect(cr, w * 0.04, h * 0.16, w * 0.92, h * 0.16, 4);
        LitFill(cr, MakeRamp(Lighter(t.rock, 0.1)), w * 0.04, h * 0.16, w * 0.92, h * 0.16, 2);
        // Carved eye on the lintel glowing with the lava's light.
        PaintGlow(cr, cx, h * 0.24, 9, t.accent, 0.9);
        cairo_save(cr);
        // A unit circle under this scale becomes an ellipse 20 wide and 8 high. The transform is
        // restored before the stroke, because the pen would otherwise be stretched 10 to 4 as well
        // and the line would vary in thickness.
        cairo_translate(cr, cx, h * 0.24);
        cairo_scale(cr, 10, 4);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        SetSource(cr, stone.outline);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // The doorway is 0.44 of w wide and so spans 0.28 to 0.72, which leaves side blocks from
        // 0.12 to 0.28 and from 0.72 to 0.88. These joints at 0.2 and 0.8 run down the middle of
        // each.
        for (double x : {w * 0.2, w * 0.8}) {
            cairo_move_to(cr, x, h * 0.4);
            cairo_line_to(cr, x, base - 6);
            SetSource(cr, stone.shade);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        break;
    }
    default: {
        PaintRock(cr, cx, base + 2, w * 0.94, h * 0.84, rock, 700 + chapter);
        opening(w * (chapter == 5 ? 0.52 : 0.42), h * (chapter == 5 ? 0.46 : 0.38));
        if (chapter == 5) {
            PaintCrystals(cr, w * 0.8, base - 4, w * 0.28, h * 0.36, t.accent, 55);
        } else {
            // Tufts of grass (or seaweed) on the crown.
            const Ramp grass = MakeRamp(chapter == 6 ? Darker(t.foliage, 0.1) : t.foliage);
            // Seven tufts follow the curve of the crown: the middle one (i = 3) stands highest,
            // and the outer ones sit 9.6 units lower. Tips lean away from the centre, from 9 units
            // left at i = 0 to 9 units right at i = 6.
            for (int i = 0; i < 7; ++i) {
                const double gx = cx - w * 0.22 + i * w * 0.07, gy = h * 0.2 + std::fabs(i - 3) * 3.2;
                cairo_move_to(cr, gx - 4, gy + 6);
                cairo_curve_to(cr, gx - 3, gy - 4, gx + (i - 3) * 2.0, gy - 10, gx + (i - 3) * 3.0, gy - 12);
                cairo_curve_to(cr, gx + 1, gy - 4, gx + 3, gy, gx + 4, gy + 6);
                cairo_close_path(cr);
                LitFill(cr, grass, gx - 6, gy - 12, 12, 18, 1.1);
            }
        }
        break;
    }
    }
}

// Picks a piece by k and then by chapter; a k other than 1, 2 or 3 falls into the default group.
// Within a piece later calls paint over earlier ones, so their order decides what stands in front.
void PaintDeco(cairo_t* cr, int chapter, int k, double w, double h)
{
    const SceneryTheme& t = ThemeOf(chapter);
    // At night and by the fire the plants lose their daylight green.
    const Rgb foliage = chapter == 6   ? Mix(t.foliage, t.skyTop, 0.35)
                        : chapter == 7 ? Mix(t.foliage, H(0x3A2420), 0.4)
                        : chapter == 4 ? Mix(t.foliage, H(0x5A3040), 0.25)
                                       : t.foliage;
    const Ramp leaves = MakeRamp(foliage);
    const Ramp rock = MakeRamp(t.rock);
    const Ramp wood = MakeRamp(t.wood);
    // The cave accent is a pale blue used for its crystals, so the torch there gets its own orange
    // flame.
    const Rgb flame = chapter == 5 ? H(0xFFA040) : t.accent;
    const Ramp metal = MakeRamp(chapter == 7 ? H(0x5A4A44) : H(0x3E4650));
    const Ramp trunk = MakeRamp(chapter == 6 ? H(0x6A5A4A) : H(0x9A7448));
    // Gives each piece its own block of ten seeds, of which the parts use offsets up to 3. Chapter
    // 2 with k = 1 starts at 2010 and k = 2 at 2020, so two pieces do not share a shape.
    const uint32_t seed = 1000u * chapter + 10u * k;
    const double base = h - 6;
    switch (k) {
    case 1:
        if (chapter == 2) {
            PaintBroadLeaves(cr, w / 2, base, h * 0.95, leaves, seed);
        } else if (chapter == 5) {
            PaintColumn(cr, w * 0.45, base, w * 0.5, h * 0.9, rock, false, seed);
            PaintColumn(cr, w * 0.75, base, w * 0.26, h * 0.45, MakeRamp(Darker(t.rock, 0.1)), false, seed + 1);
            PaintCrystals(cr, w * 0.18, base, w * 0.3, h * 0.28, t.accent, seed + 2);
        } else if (chapter == 7) {
            PaintColumn(cr, w / 2, base, w * 0.48, h * 0.94, rock, true, seed);
            PaintBush(cr, w * 0.78, base + 2, w * 0.4, h * 0.16, leaves, 0, t.accent, seed + 3);
        } else {
            // A palm leaning inward (to the right); the storm bends it further.
            const double lean = chapter == 6 ? 0.42 : chapter == 3 ? 0.3 : 0.18;
            // The lean moves foot and crown apart in opposite directions. At 0.18 they stand at
            // 0.348 and 0.545 of w; at the storm's 0.42 they stand at 0.252 and 0.605.
            PaintPalm(cr, w * (0.42 - lean * 0.4), base, w * (0.5 + lean * 0.25), h * 0.26, w * 0.14, w * 0.38, trunk,
                      leaves, seed);
        }
        break;
    case 2:
        if (chapter == 2) {
            PaintBush(cr, w / 2, base, w * 0.95, h * 0.85, leaves, 7, t.accent, seed);
        } else {
            PaintRock(cr, w * 0.6, base, w * 0.62, h * 0.78, rock, seed);
            PaintRock(cr, w * 0.28, base + 2, w * 0.42, h * 0.48, MakeRamp(Lighter(t.rock, 0.08)), seed + 1);
            if (chapter == 5) {
                PaintCrystals(cr, w * 0.78, base - 2, w * 0.3, h * 0.5, t.accent, seed + 2);
            } else if (chapter == 7) {
                // Embers glowing in the cracks.
                PaintGlow(cr, w * 0.62, base - h * 0.25, 10, t.accent, 0.8);
                PaintGlow(cr, w * 0.4, base - 4, 7, t.accent, 0.7);
            } else {
                PaintBush(cr, w * 0.82, base + 2, w * 0.36, h * 0.32, leaves, chapter == 1 ? 2 : 0, t.accent, seed + 3);
            }
        }
        break;
    case 3:
        if (chapter == 2) {
            PaintCarving(cr, w / 2, base, w * 0.62, h * 0.92, wood, t.accent, false);
        } else if (chapter == 3 || chapter == 5) {
            PaintLamp(cr, LampStyle::Torch, w / 2, base, h * 0.95, wood, MakeRamp(H(0xC9A06A)), flame);
        } else if (chapter == 7) {
            PaintLamp(cr, LampStyle::Brazier, w / 2, base, h * 0.95, rock, metal, t.accent);
        } else {
            PaintLamp(cr, LampStyle::Lantern, w * 0.36, base, h * 0.95, wood, metal, t.accent);
        }
        break;
    default:
        if (chapter == 1) {
            PaintCrate(cr, w * 0.06, base - h * 0.58, w * 0.52, h * 0.58, wood);
            // This crate starts at 0.5 of w while the first ends at 0.58, so it covers the first
            // one's right edge; the darker wood keeps the two apart.
            PaintCrate(cr, w * 0.5, base - h * 0.44, w * 0.44, h * 0.44, MakeRamp(Darker(t.wood, 0.06)));
        } else if (chapter == 2) {
            PaintRock(cr, w * 0.5, base, w * 0.8, h * 0.7, rock, seed);
            PaintBush(cr, w * 0.5, base - h * 0.5, w * 0.6, h * 0.3, leaves, 0, t.accent, seed + 1);
        } else if (chapter == 3) {
            PaintShells(cr, w / 2, base, w * 0.9, MakeRamp(H(0xF7C9B0)), MakeRamp(t.accent));
        } else if (chapter == 5) {
            PaintCrystals(cr, w / 2, base, w * 0.8, h * 0.88, t.accent, seed);
        } else if (chapter == 7) {
            PaintCarving(cr, w / 2, base, w * 0.62, h * 0.92, rock, t.accent, true);
        } else {
            PaintBarrel(cr, w * 0.4, base, w * 0.46, h * 0.86, wood, metal);
            PaintBarrel(cr, w * 0.74, base, w * 0.34, h * 0.62, MakeRamp(Darker(t.wood, 0.08)), metal);
        }
        break;
    }
}

// Paints one frame of a looping strip into the band from y0 to y0 + h. The phase is the fraction
// of the loop, from 0 to 1. The body is filled first, the moving detail is clipped to it, and the
// foam comes last, outside the clip.
void PaintWaterCel(cairo_t* cr, int chapter, double w, double h, double y0, double phase)
{
    const SceneryTheme& t = ThemeOf(chapter);
    const double tau = 2 * M_PI;
    const bool lava = chapter == 7;
    auto crest = [&](double x) {
        // The surface stays within 4.2 units of y0 + 9, or 6.7 in the storm, so it never rises
        // above the strip. The waves of 200, 80 and 400 units all fit into 400, so a width that is
        // a multiple of 400 joins its own copy. The phase enters in whole turns, which closes the
        // loop.
        return y0 + 9 + 2.6 * std::sin(tau * (x / 200.0 + phase)) + 1.6 * std::sin(tau * (x / 80.0 - 2 * phase)) +
               (chapter == 6 ? 2.5 * std::sin(tau * (x / 400.0 + phase)) : 0);
    };
    cairo_save(cr);
    cairo_rectangle(cr, 0, y0, w, h);
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, y0 + h);
    // Samples every 4 units, so w should be a multiple of 4: otherwise the last sample falls short
    // of the right edge and the body slopes straight down to its corner.
    for (double x = 0; x <= w; x += 4)
        cairo_line_to(cr, x, crest(x));
    cairo_line_to(cr, w, y0 + h);
    cairo_close_path(cr);
    // The outline is needed again as a clip after the gradient fill, so a copy is kept. The copy
    // belongs to this function and is freed at its end.
    cairo_path_t* body = cairo_copy_path(cr);
    const Rgb surface = lava ? H(0xFFB040) : Lighter(t.seaFar, 0.12);
    FillLinear(cr, 0, y0, 0, y0 + h,
               {{0, surface}, {0.3, lava ? t.seaFar : Mix(t.seaFar, t.seaNear, 0.5)}, {1, t.seaNear}});
    cairo_append_path(cr, body);
    cairo_clip(cr);
    // The seed depends on the chapter and not on the phase, so every frame draws the same places
    // and only brightness changes. The number and order of draws must stay the same from frame to
    // frame, or the lights would jump about.
    SceneryRng rng(77 + chapter);
    if (lava) {
        // Crusts drifting over the glowing melt, each row a whole period per loop.
        for (int row = 0; row < 3; ++row) {
            const double yy = y0 + 26 + row * 22;
            const double period = 200;
            const double shift = phase * period * (row % 2 ? 1 : -1);
            for (int i = -1; i < 5; ++i) {
                // Each plate has a generator of its own, seeded by row and index, so it keeps its
                // outline in every frame while only the shift moves it. Row 1 with i = -1 uses
                // seed 510.
                SceneryRng plate(500 + row * 10 + (i + 1));
                const double px = i * period + plate.Range(0, 80) + shift;
                const double pw = plate.Range(50, 90), ph = plate.Range(10, 16);
                cairo_new_path(cr);
                for (int k = 0; k < 10; ++k) {
                    const double a = 2 * M_PI * k / 10;
                    const double r = plate.Range(0.75, 1.05);
                    const double x = px + pw / 2 + std::cos(a) * pw / 2 * r, y = yy + std::sin(a) * ph / 2 * r;
                    if (k == 0)
                        cairo_move_to(cr, x, y);
                    else
                        cairo_line_to(cr, x, y);
                }
                cairo_close_path(cr);
                SetSource(cr, H(0x4A2018), 0.85);
                cairo_fill_preserve(cr);
                SetSource(cr, H(0xFFD080), 0.55);
                cairo_set_line_width(cr, 1.4);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_stroke(cr);
            }
        }
        for (int i = 0; i < 10; ++i) {
            const double x = rng.Range(0, w), y = y0 + rng.Range(18, h - 8);
            const double a = 0.5 + 0.5 * std::sin(tau * (phase + rng.Unit()));
            PaintGlow(cr, x, y, 10, H(0xFFE080), 0.6 * a);
        }
    } else {
        // Wave bands that slide with the phase: each band's period divides its shift.
        for (int band = 0; band < 5; ++band) {
            const double yy = y0 + 22 + band * 14;
            const double period = 160 - band * 20;
            const double shift = phase * period * (band % 2 ? -1 : 1);
            const Rgb line = Mix(Lighter(t.seaFar, 0.45), t.seaNear, band * 0.12);
            // Starting one period early and ending one late keeps both edges filled whichever way
            // the band slides. Band 2 has a period of 120, so at phase 0.5 it has moved 60 units,
            // and at phase 1 it lies on its own starting place.
            for (double x = -period; x < w + period; x += period) {
                const double sx = x + shift;
                cairo_move_to(cr, sx, yy);
                cairo_curve_to(cr, sx + period * 0.2, yy - 3, sx + period * 0.35, yy - 3, sx + period * 0.5, yy);
                SetSource(cr, line, 0.55 - band * 0.07);
                cairo_set_line_width(cr, 2.0 - band * 0.2);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_stroke(cr);
            }
        }
        // Glints that twinkle through the loop.
        for (int i = 0; i < 26; ++i) {
            const double x = rng.Range(0, w), y = y0 + rng.Range(16, h * 0.7);
            // Cutting off the negative half of the sine keeps each glint dark for half the loop.
            // Its random offset spreads the glints over time.
            const double a = std::max(0.0, std::sin(tau * (phase + rng.Unit())));
            SoftSpot(cr, x, y, 7, 1.6, H(0xFFFFFF), 0.8 * a);
        }
    }
    // Restoring drops both clips, so the foam line keeps its full width instead of losing the half
    // above the surface. It still fits the strip: the storm's highest crest is y0 + 2.3, and 1
    // unit down less half the 3.0 pen gives y0 + 1.8.
    cairo_restore(cr);
    // Foam along the crest.
    cairo_new_path(cr);
    for (double x = 0; x <= w; x += 4) {
        if (x == 0)
            cairo_move_to(cr, x, crest(x) + 1);
        else
            cairo_line_to(cr, x, crest(x) + 1);
    }
    SetSource(cr, lava ? H(0xFFE9A0) : H(0xFFFFFF), chapter == 6 ? 0.75 : 0.6);
    cairo_set_line_width(cr, chapter == 6 ? 3.0 : 2.2);
    cairo_stroke(cr);
    cairo_path_destroy(body);
}

void PaintCloudPiece(cairo_t* cr, int chapter, bool front, int k, double w, double h)
{
    const SceneryTheme& t = ThemeOf(chapter);
    // Back clouds are hazier; mist (jungle, caves) and smoke are thinner still.
    double alpha = front ? 0.95 : 0.8;
    if (chapter == 2 || chapter == 5)
        alpha *= 0.6;
    // A margin of 4 units is left on all sides. Front and back clouds are 50 seeds apart, so k
    // must stay below 50 for them to differ: chapter 2, front, k = 3 gives 653.
    PaintCloud(cr, 4, 4, w - 8, h - 8, t.cloudLight, t.cloudShade, alpha, 300u * chapter + (front ? 50u : 0u) + k);
}

}  // namespace Builder
