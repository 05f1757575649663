// The bonus level's pictures: the spring board, its spring, the boat's turning cels,
// the ripple and bow-wave cels, the thrown elements, and each chapter's ledge and deck.
#include <algorithm>
#include <cmath>

#include "tools/datasetbuilder/Bonus.h"
#include "tools/datasetbuilder/Paint.h"
#include "tools/datasetbuilder/SceneryArt.h"
#include "tools/datasetbuilder/SceneryKit.h"

namespace Builder {

namespace {

// Draws the bonus pictures as vector shapes into the caller's cairo context, mostly by laying a
// path and handing it to a shared shading helper with the box or circle to light it by. Cel
// painters take the top of their row as y0 plus a row number or a phase from 0 up to 1, and draw
// one cel of a sheet per call. Squashed or mirrored shapes are usually built under a temporary
// transform that is undone before painting: cairo keeps the path, while outlines stay evenly wide
// and light keeps coming from the same side. Surfaces and margins inside the ledge and deck
// pictures must agree with the positions the level descriptions give them.
Rgb H(uint32_t rgb) { return FromHex(rgb); }

// Built on the first call and kept for the rest of the run, so callers may hold the reference and
// the ramp is not made again for each medallion cel.
const Ramp& Gold()
{
    static const Ramp ramp = MakeRamp(H(0xF2B82E));
    return ramp;
}

// The emblem of a bonus item, drawn in a unit box centred on (0, 0), radius about 1.
void Emblem(cairo_t* cr, int kind, Rgb ink)
{
    SetSource(cr, ink);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (kind) {
    case 0:  // stop: an hourglass
        // The waist is left 0.16 wide, so the two halves stay joined when drawn small.
        cairo_move_to(cr, -0.55, -0.7);
        cairo_line_to(cr, 0.55, -0.7);
        cairo_line_to(cr, 0.08, 0);
        cairo_line_to(cr, 0.55, 0.7);
        cairo_line_to(cr, -0.55, 0.7);
        cairo_line_to(cr, -0.08, 0);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case 1:  // slow: a snail's shell spiral
        cairo_set_line_width(cr, 0.2);
        // Two full turns in steps of 0.1 rad, the radius growing from 0.08 to about 0.77. The test
        // for a == 0 is exact because the loop starts from that very value, and it opens the path
        // once.
        for (double a = 0; a < 4 * M_PI; a += 0.1) {
            const double r = 0.08 + a * 0.055;
            if (a == 0)
                cairo_move_to(cr, std::cos(a) * r, std::sin(a) * r - 0.1);
            else
                cairo_line_to(cr, std::cos(a) * r, std::sin(a) * r - 0.1);
        }
        cairo_stroke(cr);
        cairo_move_to(cr, -0.8, 0.62);
        cairo_line_to(cr, 0.85, 0.62);
        cairo_set_line_width(cr, 0.24);
        cairo_stroke(cr);
        break;
    case 2:  // back: a turning arrow
        cairo_set_line_width(cr, 0.26);
        // Angles grow clockwise on screen because y points down. The arrowhead sits at the arc's
        // starting angle of -0.3 and points up, so the arrow reads as turning anticlockwise.
        cairo_arc(cr, 0, 0, 0.55, -0.3, M_PI * 1.35);
        cairo_stroke(cr);
        cairo_move_to(cr, 0.8, -0.05);
        cairo_line_to(cr, 0.5, -0.55);
        cairo_line_to(cr, 0.2, -0.05);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case 3:  // help: a sight
        cairo_set_line_width(cr, 0.18);
        cairo_arc(cr, 0, 0, 0.5, 0, 2 * M_PI);
        cairo_stroke(cr);
        for (int i = 0; i < 4; ++i) {
            const double a = i * M_PI / 2;
            // Each tick runs from 0.2 to 0.82 and so crosses the ring at 0.5, leaving the centre
            // open. The move_to keeps the four ticks apart within one stroke.
            cairo_move_to(cr, std::cos(a) * 0.2, std::sin(a) * 0.2);
            cairo_line_to(cr, std::cos(a) * 0.82, std::sin(a) * 0.82);
        }
        cairo_stroke(cr);
        break;
    case 4:  // bomb
        cairo_arc(cr, -0.08, 0.12, 0.55, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_line_width(cr, 0.16);
        // The fuse starts about 0.57 from the ball's centre, just outside its radius of 0.55; the
        // round cap closes the gap.
        cairo_move_to(cr, 0.25, -0.35);
        cairo_curve_to(cr, 0.4, -0.6, 0.55, -0.55, 0.62, -0.75);
        cairo_stroke(cr);
        break;
    default:  // popka: a parrot's head
        cairo_arc(cr, -0.1, -0.05, 0.55, 0, 2 * M_PI);
        cairo_fill(cr);
        // The beak starts inside the head's circle, so the two fills overlap and leave no seam.
        cairo_move_to(cr, 0.3, -0.3);
        cairo_curve_to(cr, 0.85, -0.3, 0.85, 0.2, 0.55, 0.45);
        cairo_curve_to(cr, 0.55, 0.15, 0.4, 0.0, 0.3, 0.05);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    }
}

// Indexed by kind, for the six bonus items only. The heart, kind 6, has no entry and must be
// handled before the table is read.
const uint32_t kEnamel[6] = {0x3F7FD8, 0x3CB55A, 0x8A58D0, 0x2BB3B0, 0xD8483A, 0xF08A24};

}  // namespace

void PaintBoard(cairo_t* cr)
{
    const double w = kBoard.width, h = kBoard.height;
    const Ramp wood = MakeRamp(H(0xC98A4B));
    RoundedRect(cr, 1, 4, w - 2, h - 8, 5);
    LitFill(cr, wood, 1, 4, w - 2, h - 8, 1.8);
    // A painted stripe and a rubber pad in the middle where the elements land.
    RoundedRect(cr, 6, 7.5, w - 12, 3, 1.5);
    SetSource(cr, H(0xE04A3A), 0.85);
    cairo_fill(cr);
    // The pad starts at y = 2, above the board's top edge at 4, so it stands proud of the wood. It
    // is 36 px wide and centred on x = 49.
    RoundedRect(cr, w / 2 - 18, 2, 36, 5, 2.5);
    LitFill(cr, MakeRamp(H(0x3A4A5A)), w / 2 - 18, 2, 36, 5, 1.2);
    // The end fittings cover x = 4-12 and 86-94, leaving the same 4 px margin on both sides of the
    // 98 px picture.
    for (double x : {4.0, w - 12}) {
        RoundedRect(cr, x, 3, 8, h - 6, 2);
        LitFill(cr, MakeRamp(H(0x9AA6B2)), x, 3, 8, h - 6, 1.2);
    }
    // A 1 px line centred on y = 5.5 fills exactly one pixel row; at a whole number it would blur
    // over two.
    cairo_move_to(cr, 14, 5.5);
    cairo_line_to(cr, w - 14, 5.5);
    SetSource(cr, wood.highlight, 0.7);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void PaintSpring(cairo_t* cr)
{
    const double w = kSpring.width, h = kSpring.height;
    const Ramp steel = MakeRamp(H(0x8E9AA8));
    const int loops = 5;
    const double top = 3, bottom = h - 5;
    // The coils share the 28 px between top and bottom, 5.6 px each, with their centres at y =
    // 5.8, 11.4 and so on to 28.2.
    const double step = (bottom - top) / loops;
    // Back halves of the coils first, darker, then the front halves over them.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < loops; ++i) {
            const double y = top + step * (i + 0.5);
            cairo_save(cr);
            cairo_translate(cr, w / 2, y);
            cairo_scale(cr, w * 0.38, step * 0.45);
            if (pass == 0)
                cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
            else
                cairo_arc(cr, 0, 0, 1, 0, M_PI);
            cairo_restore(cr);
            SetSource(cr, steel.outline);
            cairo_set_line_width(cr, 4.2);
            // The path is kept for a second, narrower stroke: 2.4 px over 4.2 px leaves a dark
            // border of 0.9 px on each side.
            cairo_stroke_preserve(cr);
            SetSource(cr, pass == 0 ? steel.shade : steel.light);
            cairo_set_line_width(cr, 2.4);
            cairo_stroke(cr);
        }
    }
    // The two end plates come last and cover the outer coils.
    RoundedRect(cr, 3, bottom - 1, w - 6, 5, 2);
    LitFill(cr, MakeRamp(H(0x5A6470)), 3, bottom - 1, w - 6, 5, 1.2);
    RoundedRect(cr, 5, 0.5, w - 10, 4, 2);
    LitFill(cr, steel, 5, 0, w - 10, 4, 1.2);
}

void PaintBoatCel(cairo_t* cr, double y0, int row)
{
    const double w = kBoat.width;
    // Rows 0 to 6 go through half a turn: the bow points right in row 0, toward or away from the
    // viewer in row 3, and left in row 6. Dividing by rows - 1 includes both ends, so the sheet
    // needs at least two rows.
    const double theta = M_PI * row / (kBoat.rows - 1);
    const double sx = std::cos(theta);
    const double cx = w / 2;
    const double waterline = y0 + 45;
    const Ramp hull = MakeRamp(H(0xF2EEE6));
    const Ramp rim = MakeRamp(H(0x9A6236));
    const Ramp stripe = MakeRamp(H(0x2E72C8));
    // The cosines are 1, 0.87, 0.5, 0, -0.5, -0.87 and -1, so only row 3 is end-on. It has its own
    // shapes because the side view would shrink to nothing there, and cairo cannot draw with a
    // scale of zero.
    const bool endOn = std::fabs(sx) < 0.3;
    const double dir = sx >= 0 ? 1 : -1;
    const double s = endOn ? 1 : std::fabs(sx);

    // Lays the hull's outline without painting it, as it is needed once to fill and once to clip.
    // The side view is one drawing with its bow at +68, narrowed by s and mirrored by dir: at s =
    // 0.5 the 132 px hull is 66 px long.
    auto hullPath = [&]() {
        cairo_save(cr);
        cairo_translate(cr, cx, y0);
        if (endOn) {
            cairo_move_to(cr, -30, 24);
            cairo_line_to(cr, 30, 24);
            cairo_curve_to(cr, 30, 44, 18, 58, 0, 60);
            cairo_curve_to(cr, -18, 58, -30, 44, -30, 24);
        } else {
            cairo_scale(cr, dir * s, 1);
            cairo_move_to(cr, -64, 28);
            cairo_curve_to(cr, -20, 31, 30, 30, 68, 20);
            cairo_curve_to(cr, 62, 40, 54, 54, 40, 59);
            cairo_line_to(cr, -50, 59);
            cairo_curve_to(cr, -58, 52, -62, 40, -64, 28);
        }
        cairo_close_path(cr);
        cairo_restore(cr);
    };
    // Pennant pole at the stern (or in the middle, seen end-on).
    const double poleX = cx + (endOn ? 0 : -54 * dir * s);
    // Pole and pennant are painted first so that the boat covers the pole's foot.
    cairo_move_to(cr, poleX, y0 + 30);
    cairo_line_to(cr, poleX, y0 + 3);
    SetSource(cr, rim.outline);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    cairo_move_to(cr, poleX, y0 + 3);
    // The pennant streams away from the bow and shortens with the hull. In row 0 the pole stands
    // at x = 21 and the tip at x = 1; in row 6 the tip is at 149, so both stay inside the 150 px
    // cel.
    cairo_line_to(cr, poleX - (endOn ? 10 : 18 * dir * s + 2 * dir), y0 + 7);
    cairo_line_to(cr, poleX, y0 + 12);
    cairo_close_path(cr);
    SetSource(cr, H(0xE0483A));
    cairo_fill_preserve(cr);
    SetSource(cr, Darker(H(0xE0483A), 0.4));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The open top of the boat, seen a little from above.
    cairo_save(cr);
    cairo_translate(cr, cx, y0);
    if (endOn) {
        cairo_save(cr);
        cairo_translate(cr, 0, 24);
        cairo_scale(cr, 30, 6);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    } else {
        // The lower edge of this opening follows the hull's top edge, and the hull is painted over
        // it afterwards, which hides the join.
        cairo_scale(cr, dir * s, 1);
        cairo_move_to(cr, -64, 28);
        cairo_curve_to(cr, -20, 22, 30, 18, 68, 20);
        cairo_curve_to(cr, 30, 30, -20, 31, -64, 28);
        cairo_close_path(cr);
    }
    cairo_restore(cr);
    LitFill(cr, MakeRamp(H(0x6E4526)), cx - 64, y0 + 16, 128, 16, 1.4);
    // The hull, lit from the top left whatever way it faces.
    hullPath();
    LitFill(cr, hull, cx - 66, y0 + 18, 132, 44, 2.0);
    cairo_save(cr);
    // The outline is laid again to serve as a clip, so the stripe and the water tint can be plain
    // rectangles across the whole cel and still end at the hull.
    hullPath();
    cairo_clip(cr);
    cairo_rectangle(cr, 0, y0 + 30, w, 6);
    SetSource(cr, stripe.base);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, y0 + 36, w, 1.5);
    SetSource(cr, stripe.light, 0.8);
    cairo_fill(cr);
    // The part under water takes the sea's colour.
    cairo_rectangle(cr, 0, waterline, w, 30);
    FillLinear(cr, 0, waterline, 0, waterline + 19, {{0, H(0x2E78A2), 0.55}, {1, H(0x1E5A80), 0.85}});
    // The shine is placed left of the centre without regard to dir, so it does not swing round
    // with the boat.
    SoftSpot(cr, cx - 25 * s, y0 + 32, 30 * s + 6, 6, hull.highlight, 0.45);
    cairo_restore(cr);
    // The wooden rim along the gunwale.
    cairo_save(cr);
    cairo_translate(cr, cx, y0);
    if (endOn) {
        cairo_move_to(cr, -30, 24);
        cairo_line_to(cr, 30, 24);
    } else {
        cairo_scale(cr, dir * s, 1);
        // The same curve as the top edge in hullPath; change both together or the rim will leave
        // the hull.
        cairo_move_to(cr, -64, 28);
        cairo_curve_to(cr, -20, 31, 30, 30, 68, 20);
    }
    cairo_restore(cr);
    SetSource(cr, rim.outline);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    SetSource(cr, rim.light);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The oars resting in their locks, blades dipped at the waterline.
    const Ramp oarWood = MakeRamp(H(0xC28E52));
    // Draws the shaft and then a blade: an ellipse of 8 by 3.2 px turned to the shaft's direction.
    // The transform is undone before filling so the light does not turn with it.
    auto oar = [&](double x0, double y0o, double x1, double y1) {
        cairo_move_to(cr, x0, y0o);
        cairo_line_to(cr, x1, y1);
        SetSource(cr, oarWood.outline);
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke_preserve(cr);
        SetSource(cr, oarWood.light);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
        const double a = std::atan2(y1 - y0o, x1 - x0);
        cairo_save(cr);
        cairo_translate(cr, x1, y1);
        cairo_rotate(cr, a);
        cairo_scale(cr, 8, 3.2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        LitFill(cr, oarWood, x1 - 8, y1 - 4, 16, 8, 1.2);
    };
    // End-on, an oar shows on each side. From the side only one is drawn, with its blade toward
    // the stern: in row 0 it runs from x = 87 to x = 29.
    if (endOn) {
        oar(cx - 20, y0 + 22, cx - 58, y0 + 44);
        oar(cx + 20, y0 + 22, cx + 58, y0 + 44);
    } else {
        oar(cx + dir * s * 12, y0 + 22, cx - dir * s * 46, y0 + 46);
    }
    // A waterline of foam hugging the hull.
    SoftSpot(cr, cx, waterline + 1, (endOn ? 34 : 66 * s) + 4, 3, H(0xFFFFFF), 0.6);
}

void PaintRipple(cairo_t* cr)
{
    const double w = kRipple.width, h = kRipple.height;
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / 2 - 1, h / 2 - 1);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.62, 1, 1, 1, 0.05);
    cairo_pattern_add_color_stop_rgba(g, 0.82, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 0.9, 1, 1, 1, 0.6);
    cairo_pattern_add_color_stop_rgba(g, 1.0, 1, 1, 1, 0);
    // The gradient is bound to the scale in force at this call, so the circular ring becomes an
    // ellipse 88 px wide and 22 px high. It is brightest at 0.82 of the radius and clear at the
    // rim, so no edge shows. The context holds its own reference, which is why the pattern can be
    // destroyed after use.
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void PaintWavesCel(cairo_t* cr, double y0, double phase)
{
    // The bow wave of a boat moving right: foam along the waterline growing toward the
    // bow at the right end, a curl of spray there, and a trail of foam behind.
    const double w = kWaves.width;
    const double tau = 2 * M_PI;
    // The fixed seed gives each foam spot the same offset in every cel. A seed that changed with
    // the phase would make the foam jitter.
    SceneryRng rng(404);
    cairo_save(cr);
    // Some spray rises above y0, so without this clip it would mark the cel above in the sheet.
    cairo_rectangle(cr, 0, y0, w, kWaves.height);
    cairo_clip(cr);
    for (int i = 0; i < 14; ++i) {
        // Spots are spaced evenly along the trail and move on with the phase, wrapping from the
        // stern back to the bow. At phase 1 each would be back at its start, which closes the
        // loop. On the way x goes from 102 toward 2 while the spot shrinks from 12 to 3 and fades.
        const double t = std::fmod(i / 14.0 + phase, 1.0);
        const double x = w - 18 - t * (w - 20);
        const double y = y0 + 6 + t * 10 + rng.Range(-1.5, 1.5);
        const double size = (1 - t) * 9 + 3;
        SoftSpot(cr, x, y, size * 1.6, size * 0.5, H(0xFFFFFF), 0.75 * (1 - t * 0.8));
    }
    // The curl at the bow.
    for (int k = 0; k < 3; ++k) {
        // Three arcs a third of a cycle apart swell between radius 4 and 8, so the curl is never
        // at its smallest all at once.
        const double a = tau * (phase + k / 3.0);
        cairo_arc(cr, w - 14, y0 + 8, 6 + 2 * std::sin(a), M_PI * 0.9, M_PI * 1.9);
        SetSource(cr, H(0xFFFFFF), 0.65);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
    }
    // Spray drops thrown ahead and falling.
    for (int i = 0; i < 6; ++i) {
        const double t = std::fmod(i / 6.0 + phase, 1.0);
        const double x = w - 16 + t * 12 + i;
        // The sine lifts the drop and the t term pulls it down, so it lands 6 px lower than it
        // started. Size and opacity fall along the way, and the drop has faded out by the time it
        // wraps.
        const double y = y0 + 6 - 10 * std::sin(M_PI * t) + t * 6;
        cairo_arc(cr, x, y, 1.6 * (1 - t) + 0.6, 0, 2 * M_PI);
        SetSource(cr, H(0xFFFFFF), 0.9 * (1 - t));
        cairo_fill(cr);
    }
    // Two lines of foam spreading back and down.
    for (int line = 0; line < 2; ++line) {
        cairo_move_to(cr, w - 20, y0 + 10 + line * 4);
        for (double x = w - 20; x > 8; x -= 4) {
            // f grows from 0 at the bow toward 1 at the tail, so the lines sink by up to 14 and 22
            // px and spread apart. Adding the phase to x / 30 moves the ripples left, 30 px per
            // loop, as fits a boat moving right.
            const double f = (w - 20 - x) / (w - 28);
            cairo_line_to(cr, x, y0 + 10 + line * 4 + f * (14 + line * 8) + 1.5 * std::sin(tau * (phase + x / 30.0)));
        }
        SetSource(cr, H(0xFFFFFF), 0.45 - line * 0.15);
        cairo_set_line_width(cr, 2 - line * 0.6);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void PaintElementCel(cairo_t* cr, int kind, double y0, double phase)
{
    const double w = kElement.width;
    const double cx = w / 2, cy = y0 + kElement.height / 2;
    const double tau = 2 * M_PI;
    if (kind == 6) {
        // The heart beats once and bobs over the loop (a loop passes in 40 updates).
        const double beat = 1 + 0.1 * std::pow(std::max(0.0, std::sin(tau * phase)), 3);
        const double r = 15 * beat;
        const double y = cy + 1 - 1.5 * std::sin(tau * phase);
        PaintGlow(cr, cx, y, 21, H(0xFF6A8A), 0.35);
        cairo_move_to(cr, cx, y + r * 0.95);
        // Two mirrored curves, from the bottom tip up to the notch and back. All points scale with
        // r, so the beat keeps the shape.
        cairo_curve_to(cr, cx - r * 1.5, y - r * 0.05, cx - r * 0.95, y - r * 1.25, cx, y - r * 0.45);
        cairo_curve_to(cr, cx + r * 0.95, y - r * 1.25, cx + r * 1.5, y - r * 0.05, cx, y + r * 0.95);
        cairo_close_path(cr);
        PaintBody(cr, MakeRamp(H(0xE8283E)), cx, y, r, 2.0);
        PaintHighlight(cr, cx - r * 0.5, y - r * 0.5, r * 0.35, 0.8);
        return;
    }
    // A gold medallion rocking about its upright axis, its emblem always in view.
    const double spin = std::cos(0.85 * std::sin(tau * phase));
    const double sx = std::max(0.1, std::fabs(spin));
    const double r = 18;
    // The narrower the face, the more of the edge shows. The disc behind is shifted by 0.6 of this
    // value: 0.6 px seen straight on and about 1.3 px at the end of the swing.
    const double edge = 3.5 * (1 - sx) + 1;
    const Ramp& gold = Gold();
    PaintGlow(cr, cx, cy, 22, H(0xFFE27A), 0.3);
    // The coin's edge, seen as it turns.
    cairo_save(cr);
    cairo_translate(cr, cx + (spin >= 0 ? edge : -edge) * 0.6, cy);
    cairo_scale(cr, sx, 1);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_restore(cr);
    SetSource(cr, gold.shade);
    cairo_fill_preserve(cr);
    SetSource(cr, gold.outline);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, sx, 1);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_restore(cr);
    PaintBody(cr, gold, cx, cy, r, 1.8);
    const Ramp enamel = MakeRamp(H(kEnamel[kind]));
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, sx, 1);
    cairo_arc(cr, 0, 0, r * 0.68, 0, 2 * M_PI);
    cairo_restore(cr);
    if (spin >= 0) {
        PaintBody(cr, enamel, cx, cy, r * 0.68, 1.4);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // The emblem takes the same squeeze as the face and is drawn with the transform still
        // active, so its strokes narrow along with it. Its unit is 18 x 0.48 = 8.64 px.
        cairo_scale(cr, sx * r * 0.48, r * 0.48);
        Emblem(cr, kind, H(0xFFF6DC));
        cairo_restore(cr);
    } else {
        // The back: plain gold with a star.
        PaintBody(cr, MakeRamp(Darker(gold.base, 0.1)), cx, cy, r * 0.68, 1.2);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, sx, 1);
        for (int i = 0; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double rr = i % 2 ? r * 0.22 : r * 0.5;
            if (i == 0)
                cairo_move_to(cr, std::cos(a) * rr, std::sin(a) * rr);
            else
                cairo_line_to(cr, std::cos(a) * rr, std::sin(a) * rr);
        }
        cairo_close_path(cr);
        cairo_restore(cr);
        SetSource(cr, gold.highlight);
        cairo_fill(cr);
    }
    // A glint crossing the face.
    const double g = std::sin(tau * phase);
    // The glint sways with the swing, and both its offset and its travel shrink with sx, which
    // keeps it on the narrowed face.
    PaintHighlight(cr, cx - 6 * sx + 4 * g * sx, cy - 8, 6, 0.75);
}

void PaintLedge(cairo_t* cr, int chapter)
{
    const SceneryTheme& t = ThemeOf(chapter);
    const double w = kLedge.width, h = kLedge.height;
    // SpritesOf places this picture at elemY + 10, so the surface lies at elemY + 20. Moving one
    // without the other leaves the elements floating or sunk.
    const double top = 10;  // meets the feet of the elements walking at elemY
    if (chapter == 1) {
        // A harbour jetty: planks on posts.
        const Ramp wood = MakeRamp(t.wood);
        for (double x : {14.0, 70.0, 118.0}) {
            // The posts are longer than the picture, so their rounded feet are cut off, and their
            // tops disappear under the planks painted next.
            RoundedRect(cr, x, top + 8, 14, h, 4);
            LitFill(cr, MakeRamp(Darker(t.wood, 0.2)), x, top, 14, h, 1.6);
        }
        // Starting at x = -6 puts the left end outside the picture, so the jetty seems to come in
        // from the edge.
        RoundedRect(cr, -6, top, w + 2, 18, 4);
        LitFill(cr, wood, -6, top, w, 18, 1.8);
        SetSource(cr, wood.outline, 0.6);
        cairo_set_line_width(cr, 1.2);
        for (double x = 24; x < w - 6; x += 32) {
            cairo_move_to(cr, x, top + 1);
            cairo_line_to(cr, x, top + 17);
        }
        cairo_stroke(cr);
        // A coil of rope on the post.
        for (int i = 0; i < 3; ++i) {
            cairo_save(cr);
            cairo_translate(cr, 125, top + 40 + i * 5);
            cairo_scale(cr, 12, 4);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            SetSource(cr, H(0x6E5532));
            cairo_set_line_width(cr, 4);
            cairo_stroke_preserve(cr);
            SetSource(cr, H(0xD9BE84));
            cairo_set_line_width(cr, 2.4);
            cairo_stroke(cr);
        }
        return;
    }
    // A rock shelf with a flat top, its face falling into the water.
    const Ramp rock = MakeRamp(t.rock);
    // The outline runs 4 px past the left and bottom edges, so its border shows only along the top
    // and the right-hand face.
    cairo_move_to(cr, -4, top);
    cairo_line_to(cr, w - 22, top);
    cairo_curve_to(cr, w - 8, top + 2, w - 4, top + 16, w - 8, top + 40);
    cairo_curve_to(cr, w - 14, top + 80, w - 2, h - 30, w - 16, h + 4);
    cairo_line_to(cr, -4, h + 4);
    cairo_close_path(cr);
    // The outline is copied because it is needed again as a clip after the fill. The copy belongs
    // to this function and is destroyed below.
    cairo_path_t* shape = cairo_copy_path(cr);
    LitFill(cr, rock, 0, top, w, h - top, 2.0);
    cairo_save(cr);
    cairo_append_path(cr, shape);
    cairo_clip(cr);
    SceneryRng rng(600 + chapter);
    // Blotches, strata with a lit upper edge, cracks, and the wet foot by the water.
    for (int i = 0; i < 10; ++i)
        SoftSpot(cr, rng.Range(0, w), rng.Range(top + 20, h), rng.Range(14, 30), rng.Range(8, 16),
                 i % 2 ? rock.light : rock.shade, 0.45);
    for (int i = 0; i < 5; ++i) {
        const double y = top + 28 + i * 25 + rng.Range(-4, 4);
        // The bends are stored because two curves use them: the lit line repeats the dark one 2 px
        // lower, so the pair stays parallel.
        const double y1 = y + rng.Range(-6, 6), y2 = y + rng.Range(-6, 6), y3 = y + rng.Range(-4, 4);
        cairo_move_to(cr, -4, y);
        cairo_curve_to(cr, w * 0.3, y1, w * 0.6, y2, w, y3);
        SetSource(cr, rock.outline, 0.55);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        cairo_move_to(cr, -4, y + 2);
        cairo_curve_to(cr, w * 0.3, y1 + 2, w * 0.6, y2 + 2, w, y3 + 2);
        SetSource(cr, rock.highlight, 0.3);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 3; ++i) {
        const double x = rng.Range(20, w - 40), y = rng.Range(top + 30, h - 40);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + rng.Range(-6, 6), y + 12);
        cairo_line_to(cr, x + rng.Range(-4, 10), y + 24);
        SetSource(cr, rock.outline, 0.6);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    }
    // The top face, a shade lighter, and the foot darkened by the water.
    cairo_rectangle(cr, -4, top, w, 9);
    SetSource(cr, rock.light, 0.6);
    cairo_fill(cr);
    cairo_rectangle(cr, -4, h - 70, w + 8, 74);
    // The tint is fully clear at h - 70 and reaches 0.7 at the bottom, so it begins without a
    // visible line.
    FillLinear(cr, 0, h - 70, 0, h, {{0, rock.shade, 0}, {1, Darker(t.rock, 0.5), 0.7}});
    // The clip has to go before the lip is painted: the grass rises 3 px above the rock's top edge
    // and would be cut off.
    cairo_restore(cr);
    cairo_path_destroy(shape);
    // A lip of grass or moss on the top edge (crystals in the caves).
    if (chapter == 5) {
        PaintCrystals(cr, 40, h - 20, 50, 60, t.accent, 610);
    } else {
        const Ramp grass = MakeRamp(t.foliage);
        RoundedRect(cr, -6, top - 3, w - 18, 8, 4);
        LitFill(cr, grass, -6, top - 3, w - 18, 8, 1.4);
        // Twelve blades, 9 px apart from x = 4 to 103, hang from the strip, which ends at x = 116,
        // just short of the end of the flat top at 118.
        for (double x = 4; x < w - 28; x += 9) {
            cairo_move_to(cr, x, top + 4);
            cairo_curve_to(cr, x + 1, top + 10, x + 3, top + 14, x + 2, top + 16);
            SetSource(cr, grass.shade, 0.9);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
    }
}

void PaintDeck(cairo_t* cr, int chapter)
{
    const SceneryTheme& t = ThemeOf(chapter);
    const double w = kDeck.width, h = kDeck.height;
    // These margins mirror the deck's place in SpritesOf, grenzRight - 14 and elemY + 10. The free
    // strip on the left also gives the life ring room to overhang the deck.
    const double top = 10, left = 14;  // the deck begins at grenzRight
    const Ramp wood = MakeRamp(t.wood);
    const Ramp post = MakeRamp(Darker(t.wood, 0.2));
    for (double x : {left + 6, left + 56.0, w - 14}) {
        RoundedRect(cr, x, top + 10, 14, h, 4);
        LitFill(cr, post, x, top, 14, h, 1.6);
    }
    // Cross braces between the posts.
    cairo_move_to(cr, left + 13, top + 22);
    cairo_line_to(cr, left + 63, top + 80);
    cairo_move_to(cr, left + 63, top + 22);
    cairo_line_to(cr, left + 13, top + 80);
    SetSource(cr, post.outline);
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    SetSource(cr, post.base);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // The planks extend 6 px beyond the right edge, so the rounded end is cut off and the deck
    // seems to go on.
    RoundedRect(cr, left, top, w - left + 6, 18, 4);
    LitFill(cr, wood, left, top, w - left, 18, 1.8);
    SetSource(cr, wood.outline, 0.6);
    cairo_set_line_width(cr, 1.2);
    for (double x = left + 26; x < w; x += 30) {
        cairo_move_to(cr, x, top + 1);
        cairo_line_to(cr, x, top + 17);
    }
    cairo_stroke(cr);
    // A life ring on the front post.
    const double rx = left + 13, ry = top + 52;
    PaintShadow(cr, rx + 4, ry + 4, 16, 16, 0.25);
    // Even-odd filling leaves the inner circle open; both circles run the same way, so the winding
    // rule would fill the hole. The new sub-path stops cairo from joining them with a line.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_arc(cr, rx, ry, 15, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, rx, ry, 8, 0, 2 * M_PI);
    PaintBody(cr, MakeRamp(H(0xF4F0E8)), rx, ry, 15, 1.6);
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 2 + M_PI / 4;
        // Each band goes along the outer circle and back along the inner one, making a closed
        // piece of ring 0.6 rad wide, centred on a diagonal.
        cairo_arc(cr, rx, ry, 15, a - 0.3, a + 0.3);
        cairo_arc_negative(cr, rx, ry, 8, a + 0.3, a - 0.3);
        cairo_close_path(cr);
        SetSource(cr, H(0xE0483A));
        cairo_fill(cr);
    }
    // The fill rule was changed without a save, so it is set back to cairo's default for whatever
    // is drawn next in this context.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

}  // namespace Builder
