// The looks of the bonus kinds: the icons 0-9 that fall from a bonus carrier (a glass
// bubble with a gold rim around a picture of the bonus, shimmering over its rows), the
// special shots 10-14 the gun holds, and the helpers 15 (the baboon walking back along the
// path, seen from above) and 16 (the two brothers).
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/datasetbuilder/BirdsDraw.h"
#include "tools/datasetbuilder/BirdsKit.h"

namespace Builder {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The rim's stroke reaches 28.5 px from the bubble's centre, and 1.5 px of bobbing makes 30, which
// stays within the 32 px from the middle of the cel to its edge. Check this sum when changing the
// icon size, the bubble or the bob.
constexpr int kIconSize = 64;
constexpr int kIconRows = 8;
constexpr double kBubble = 27;

// Paints the path that the caller has just built. The centre and radius are separate from that
// path and need not match it: the rocket's hull passes (-2, -4), off its axis.
void Lit(cairo_t* cr, uint32_t hex, double cx, double cy, double radius, double outline = 1.6)
{
    PaintBody(cr, MakeRamp(FromHex(hex)), cx, cy, radius, outline);
}

// ---- Pictures inside the bubbles; all centred on (0, 0), about 40 px across. ----

void Anchor(cairo_t* cr)
{
    const Ramp iron = MakeRamp(FromHex(0x5E7391));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Strokes the current path twice, first 2.4 px wider in the dark colour, which leaves a 1.2 px
    // outline on both sides. The first stroke keeps the path for the second, and the second clears
    // it, so a new path is needed before the next call.
    auto stroke = [&](double w) {
        SetSource(cr, iron.outline);
        cairo_set_line_width(cr, w + 2.4);
        cairo_stroke_preserve(cr);
        SetSource(cr, iron.light);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    };
    cairo_move_to(cr, 0, -10);
    cairo_line_to(cr, 0, 14);
    stroke(3.6);
    cairo_move_to(cr, -8, -6);
    cairo_line_to(cr, 8, -6);
    stroke(3.0);
    // Angles grow clockwise on screen because y points down. Going backwards from 0.95 pi to 0.05
    // pi therefore passes through the bottom and gives the anchor its curved arms.
    cairo_arc_negative(cr, 0, 2, 14, kPi * 0.95, kPi * 0.05);
    stroke(3.4);
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, s * 14, 3);
        cairo_line_to(cr, s * 17, -2);
        cairo_line_to(cr, s * 10, 0);
        cairo_close_path(cr);
        PaintBody(cr, iron, s * 13, 0, 5, 1.2);
    }
    // An arc is joined by a line to the current point if there is one; starting a new sub-path
    // rules out that stray line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, -14, 4.2, 0, 2 * kPi);
    SetSource(cr, iron.outline);
    cairo_set_line_width(cr, 4.6);
    cairo_stroke_preserve(cr);
    SetSource(cr, iron.light);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
}

void Turtle(cairo_t* cr, double step)
{
    const Ramp skin = MakeRamp(FromHex(0x8FCB5A));
    for (int k = 0; k < 4; ++k) {
        // Bit 1 of k picks the side and bit 0 the end: 0 is upper left, 1 lower left, 2 upper
        // right and 3 lower right.
        const double sx = k < 2 ? -1 : 1, sy = k % 2 ? 1 : -1;
        // A quarter turn between neighbouring values of k keeps the four feet from swinging
        // together; the swing is at most 1.5 px either way.
        const double swing = std::sin(step + k * kPi / 2) * 1.5;
        EllipsePath(cr, sx * 11 + swing, sy * 8 + 3, 4.5, 3.2, sx * sy * 0.6);
        PaintBody(cr, skin, sx * 11, sy * 8, 5, 1.2);
    }
    EllipsePath(cr, 16, -1, 6, 5);  // head, looking right
    PaintBody(cr, skin, 16, -1, 6, 1.3);
    SetSource(cr, {0.1, 0.08, 0.15});
    FillEllipse(cr, 18, -2.5, 1.4, 1.7);
    // The shell comes after the legs and head so that it covers their inner ends.
    EllipsePath(cr, -1, 1, 15, 12);
    Lit(cr, 0x2F8F5B, -1, 1, 15, 1.8);
    SetSource(cr, FromHex(0x1D5E3A), 0.8);
    cairo_set_line_width(cr, 1.2);
    // Six seams, 60 degrees apart, run outwards from the middle of the shell. They are gathered
    // into one path and stroked once, and the central plate painted next goes over their inner
    // ends.
    for (int k = 0; k < 6; ++k) {
        const double a = k * kPi / 3;
        cairo_move_to(cr, -1 + 5 * std::cos(a), 1 + 4.5 * std::sin(a));
        cairo_line_to(cr, -1 + 13 * std::cos(a), 1 + 10.5 * std::sin(a));
    }
    cairo_stroke(cr);
    EllipsePath(cr, -1, 0.5, 5.5, 4.8);
    Lit(cr, 0x58B87A, -1, 0.5, 6, 1.0);
    PaintHighlight(cr, -6, -5, 5, 0.5);
}

void Crab(cairo_t* cr, double step)
{
    const Ramp shell = MakeRamp(FromHex(0xF0553A));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int s = -1; s <= 1; s += 2)
        for (int k = 0; k < 3; ++k) {
            // Neighbouring legs are 2.1 radians apart, about a third of a cycle, and the two sides
            // are half a cycle apart, so the legs ripple instead of lifting at once.
            const double lift = std::sin(step + k * 2.1 + (s > 0 ? kPi : 0)) * 1.5;
            cairo_move_to(cr, s * 8, 4 + k * 2.5);
            cairo_line_to(cr, s * 14, 6 + k * 3 + lift);
            cairo_line_to(cr, s * 17, 11 + k * 2.5 + lift);
            SetSource(cr, shell.outline);
            cairo_set_line_width(cr, 3.0);
            cairo_stroke_preserve(cr);
            SetSource(cr, shell.base);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
    for (int s = -1; s <= 1; s += 2) {
        // Claws raised, snapping with the rows.
        const double snap = 0.25 + 0.2 * std::sin(step * 2);
        cairo_move_to(cr, s * 9, -2);
        cairo_line_to(cr, s * 14, -8);
        SetSource(cr, shell.outline);
        cairo_set_line_width(cr, 3.4);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, s * 15, -11);
        for (int j = -1; j <= 1; j += 2) {
            cairo_save(cr);
            // Minus a quarter turn makes the jaw's x axis point up, and j * snap then opens the
            // two jaws to opposite sides. Snap runs from 0.05 to 0.45 radians, so it stays
            // positive and the jaws do not cross.
            cairo_rotate(cr, -kPi / 2 + j * snap);
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, 3, -4.5 * j * s, 8, -3.5 * j * s, 9, 0);
            cairo_curve_to(cr, 6, 1 * j * s, 3, 1.5 * j * s, 0, 0);
            // Cairo fixes path points in device space as they are added, so undoing the rotation
            // leaves the jaw where it is. Both jaws collect in one path and are painted together
            // below.
            cairo_restore(cr);
        }
        PaintBody(cr, shell, 0, -4, 7, 1.3);
        cairo_restore(cr);
    }
    // Painted over the legs and claw arms to hide where they join the body.
    EllipsePath(cr, 0, 4, 12, 8.5);
    PaintBody(cr, shell, 0, 4, 12, 1.8);
    PaintHighlight(cr, -4, 0, 5, 0.5);
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, s * 3.5, -2);
        cairo_line_to(cr, s * 4.5, -7);
        SetSource(cr, shell.outline);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
        EllipsePath(cr, s * 4.5, -8.5, 2.6, 2.9);
        SetSource(cr, {1, 1, 1});
        cairo_fill_preserve(cr);
        SetSource(cr, shell.outline);
        cairo_set_line_width(cr, 0.9);
        cairo_stroke(cr);
        SetSource(cr, {0.1, 0.08, 0.15});
        // The 0.6 shift is not mirrored by s, so both pupils look to the left, the way the arrow
        // points.
        FillEllipse(cr, s * 4.5 - 0.6, -8.2, 1.2, 1.5);
    }
    // A curved arrow back over its head.
    cairo_arc_negative(cr, 0, 6, 17, -0.25 * kPi, -0.78 * kPi);
    SetSource(cr, {1, 1, 1}, 0.95);
    cairo_set_line_width(cr, 2.6);
    cairo_stroke(cr);
    // The arrowhead sits at -0.8 pi, slightly beyond the arc's end at -0.78 pi, so that it covers
    // the end of the stroke. This puts it at about (-13.8, -4).
    const double ax = std::cos(-0.8 * kPi) * 17, ay = 6 + std::sin(-0.8 * kPi) * 17;
    cairo_move_to(cr, ax - 2, ay - 5);
    cairo_line_to(cr, ax - 2.5, ay + 3);
    cairo_line_to(cr, ax + 5, ay + 1);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Spyglass(cairo_t* cr)
{
    cairo_save(cr);
    // With y pointing down, a negative angle lifts the right-hand end, where the lens is.
    cairo_rotate(cr, -0.6);
    // Start, end and half height of the three tubes along the axis. They meet at -5 and 6 and
    // widen towards the lens.
    const double segs[3][3] = {{-17, -5, 4.5}, {-5, 6, 5.5}, {6, 17, 6.8}};
    for (const auto& s : segs) {
        RoundedRect(cr, s[0], -s[2], s[1] - s[0], 2 * s[2], 2);
        Lit(cr, 0xD8A640, (s[0] + s[1]) / 2, -2, s[2] * 2, 1.4);
        SetSource(cr, FromHex(0x7A4F1C));
        cairo_set_line_width(cr, 1.1);
        cairo_move_to(cr, s[1] - 1.5, -s[2]);
        cairo_line_to(cr, s[1] - 1.5, s[2]);
        cairo_stroke(cr);
    }
    EllipsePath(cr, 17, 0, 2.4, 6.3);
    Lit(cr, 0x8FD3FF, 17, -2, 6, 1.2);
    cairo_restore(cr);
    // Aim marks ahead of the lens.
    SetSource(cr, {1, 1, 1}, 0.95);
    for (int k = 1; k <= 3; ++k)
        FillEllipse(cr, 13 + k * 3.2, -12 - k * 2.4, 1.4, 1.4);
}

// The body is centred on the origin with radius r, and the fuse ends at (fuseX, fuseY). The fuse
// is drawn first so that the body and the brass cap cover its root. Spark is meant to run from 0
// to 1, as both callers pass it.
void Bomb(cairo_t* cr, double r, double fuseX, double fuseY, double spark)
{
    cairo_move_to(cr, r * 0.45, -r * 0.8);
    cairo_curve_to(cr, r * 0.7, -r * 1.2, fuseX - 4, fuseY + 2, fuseX, fuseY);
    SetSource(cr, {0.33, 0.22, 0.12});
    cairo_set_line_width(cr, 3.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    SetSource(cr, {0.8, 0.65, 0.4});
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
    Lit(cr, 0x3B3F52, 0, 0, r, 2.0);
    PaintHighlight(cr, -r * 0.35, -r * 0.4, r * 0.45, 0.6);
    cairo_save(cr);
    cairo_translate(cr, r * 0.5, -r * 0.72);
    cairo_rotate(cr, 0.6);
    RoundedRect(cr, -3.5, -2.5, 7, 5, 1.5);
    Lit(cr, 0xD9A93A, 0, 0, 4, 1.0);
    cairo_restore(cr);
    // Spark drives three things at once: the glow grows from 5 to 8 px, the rays reach from 5 to 7
    // px, and the cross of rays turns by that many radians.
    PaintGlow(cr, fuseX, fuseY, 5 + 3 * spark, FromHex(0xFFB030), 1.0);
    SetSource(cr, {1, 1, 0.85});
    for (int k = 0; k < 4; ++k) {
        const double a = k * kPi / 2 + spark;
        cairo_move_to(cr, fuseX + std::cos(a) * 2, fuseY + std::sin(a) * 2);
        cairo_line_to(cr, fuseX + std::cos(a) * (5 + 2 * spark), fuseY + std::sin(a) * (5 + 2 * spark));
    }
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// The seven bird colours as bands.
void RainbowArc(cairo_t* cr, double cx, double cy, double r, double width)
{
    // Listed from the outside in. Band k has radius r - k * width, so radius 20 and width 2.6 give
    // 20, 17.4 and so on down to 7.
    const uint32_t bands[6] = {0xFF3B30, 0xFF9500, 0xFFE01A, 0x34C759, 0x2F7BEF, 0xA24BDB};
    for (int k = 0; k < 6; ++k) {
        // With y pointing down, the angles from pi to 2 pi are the upper half; the arc stops just
        // short of level at both ends.
        cairo_arc(cr, cx, cy, r - k * width, kPi * 1.02, kPi * 1.98);
        SetSource(cr, FromHex(bands[k]));
        // The extra 0.4 makes neighbouring bands overlap, so no gap shows between them.
        cairo_set_line_width(cr, width + 0.4);
        cairo_stroke(cr);
    }
}

void Rainbow(cairo_t* cr, double t)
{
    RainbowArc(cr, 0, 10, 20, 2.6);
    // Drawn after the arc, so the ball hides the inner bands behind it.
    DrawBirdBall(cr, 2, 0, 4, 10, 0.2 * std::sin(2 * kPi * t), true, 0.6 + 0.4 * std::sin(2 * kPi * t * 2));
}

void Flask(cairo_t* cr, double t)
{
    // A round flask of swirling paint.
    RoundedRect(cr, -4.5, -18, 9, 9, 2);
    Lit(cr, 0xC9E9F5, 0, -14, 6, 1.3);
    RoundedRect(cr, -5.5, -21, 11, 4.5, 1.5);
    Lit(cr, 0xA0703A, 0, -19, 5, 1.2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 4, 14, 0, 2 * kPi);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    const uint32_t swirl[4] = {0xFF4FA0, 0x3CC8FF, 0xFFE01A, 0x52D66B};
    for (int k = 0; k < 4; ++k) {
        // The four blobs sit a quarter turn apart and go round once as t runs from 0 to 1, so the
        // last position leads back to the first.
        const double a = 2 * kPi * (t + k / 4.0);
        EllipsePath(cr, 5 * std::cos(a), 6 + 4 * std::sin(a), 9, 6, a);
        SetSource(cr, FromHex(swirl[k]), 0.85);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    SetSource(cr, FromHex(0x2A6C8A));
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    PaintHighlight(cr, -5, -1, 6, 0.8);
    SetSource(cr, {1, 1, 1}, 0.8);
    for (int k = 0; k < 3; ++k) {
        // Bubbles rise from y 14 towards -10 and wrap round. They start 8 px apart, at 14, 6 and
        // -2 for t = 0, and t = 1 is a whole 24 px later, so the cycle closes without a jump.
        const double y = 14 - std::fmod(t * 24 + k * 8, 24);
        FillEllipse(cr, -4 + k * 4, y, 1.3, 1.3);
    }
}

// The origin is at the guard, which is also the point the dagger turns about. Length is the blade
// alone; the grip adds 0.4 of it below, so 20 gives a grip of 8 px and a pommel centred at 12.5.
void Dagger(cairo_t* cr, double angle, double length)
{
    cairo_save(cr);
    cairo_rotate(cr, angle);
    // Blade pointing up.
    cairo_move_to(cr, 0, -length);
    cairo_line_to(cr, 3.6, -length * 0.35);
    cairo_line_to(cr, 3.0, 0);
    cairo_line_to(cr, -3.0, 0);
    cairo_line_to(cr, -3.6, -length * 0.35);
    cairo_close_path(cr);
    Lit(cr, 0xDCE4EE, -1, -length * 0.5, length * 0.6, 1.3);
    SetSource(cr, FromHex(0x8893A3));
    cairo_set_line_width(cr, 0.9);
    cairo_move_to(cr, 0, -length + 3);
    cairo_line_to(cr, 0, -1);
    cairo_stroke(cr);
    // The guard follows the blade and covers its lower edge.
    RoundedRect(cr, -8, -1, 16, 4, 2);
    Lit(cr, 0xD9A93A, 0, 1, 8, 1.2);
    RoundedRect(cr, -2.2, 3, 4.4, length * 0.4, 1.5);
    Lit(cr, 0x7A3E1E, 0, 6, 5, 1.1);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 3 + length * 0.4 + 1.5, 2.6, 0, 2 * kPi);
    Lit(cr, 0xD9A93A, 0, 3 + length * 0.4, 3, 1.0);
    cairo_restore(cr);
}

void ColourBomb(cairo_t* cr, double t)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 2, 15, 0, 2 * kPi);
    Lit(cr, 0x5B2A86, 0, 2, 15, 2.0);
    PaintHighlight(cr, -5, -4, 6, 0.6);
    // The strength of the glow pulses between 0.1 and 0.7 once as t goes from 0 to 1.
    PaintGlow(cr, 0, 2, 12, FromHex(0xB57CFF), 0.4 + 0.3 * std::sin(2 * kPi * t));
    // A lightning bolt across it.
    cairo_move_to(cr, 4, -16);
    cairo_line_to(cr, -6, 3);
    cairo_line_to(cr, 0, 3);
    cairo_line_to(cr, -5, 19);
    cairo_line_to(cr, 8, -1);
    cairo_line_to(cr, 2, -1);
    cairo_line_to(cr, 9, -16);
    cairo_close_path(cr);
    // The bolt runs from -16 to 19, beyond the ball's -13 to 17, so both tips stand out over the
    // edge.
    PaintBody(cr, MakeRamp(FromHex(0xFFE23A)), 0, 0, 14, 1.4);
}

void Rocket(cairo_t* cr, double t, double scale)
{
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    // Flame below.
    const double flick = 0.8 + 0.2 * std::sin(2 * kPi * t * 3);
    PaintGlow(cr, 0, 16, 7 * flick, FromHex(0xFF8A1E), 0.9);
    cairo_move_to(cr, -4, 10);
    cairo_curve_to(cr, -4, 16, 0, 22 * flick, 0, 24 * flick);
    cairo_curve_to(cr, 0, 22 * flick, 4, 16, 4, 10);
    cairo_close_path(cr);
    SetSource(cr, FromHex(0xFFD03A), 0.95);
    cairo_fill(cr);
    // Fins.
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, s * 5, 2);
        cairo_line_to(cr, s * 10, 12);
        cairo_line_to(cr, s * 4, 10);
        cairo_close_path(cr);
        // The fins are painted before the hull, which then covers their inner edges.
        Lit(cr, 0x2F7BEF, s * 7, 7, 6, 1.2);
    }
    // Body.
    cairo_move_to(cr, 0, -18);
    cairo_curve_to(cr, 7, -12, 6, 4, 5, 11);
    cairo_line_to(cr, -5, 11);
    cairo_curve_to(cr, -6, 4, -7, -12, 0, -18);
    cairo_close_path(cr);
    Lit(cr, 0xF3F0EA, -2, -4, 14, 1.6);
    // Clips to the hull so that the plain red rectangles follow its curve as nose cone and band.
    // The outline is traced a second time for this; the two copies must stay the same, or the red
    // will miss the hull's edge.
    cairo_save(cr);
    cairo_move_to(cr, 0, -18);
    cairo_curve_to(cr, 7, -12, 6, 4, 5, 11);
    cairo_line_to(cr, -5, 11);
    cairo_curve_to(cr, -6, 4, -7, -12, 0, -18);
    cairo_clip(cr);
    cairo_rectangle(cr, -8, -19, 16, 7);
    cairo_rectangle(cr, -8, 3, 16, 3.5);
    SetSource(cr, FromHex(0xE8342A));
    cairo_fill(cr);
    // Ends the clip before the porthole is drawn.
    cairo_restore(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, -5, 3, 0, 2 * kPi);
    Lit(cr, 0x8FD3FF, 0, -6, 3, 1.0);
    cairo_restore(cr);
}

// The glass bubble around an icon, with a light sweeping across it over the rows.
void IconBubble(const Cel& c, void (*picture)(cairo_t*, double))
{
    // Builds the icon from back to front: glow, glass disc, picture, moving light, rim, highlight.
    // The picture callback draws around (0, 0) and gets the animation time. Everything shares one
    // translation, so the bubble and its contents bob together.
    cairo_t* cr = c.cr;
    const double t = c.t();
    const double bob = std::sin(2 * kPi * t) * 1.5;
    cairo_save(cr);
    cairo_translate(cr, c.width / 2, c.height / 2 + bob);
    PaintGlow(cr, 0, 0, kBubble + 4, FromHex(0xFFE9A0), 0.35);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, kBubble - 1, 0, 2 * kPi);
    cairo_pattern_t* g = cairo_pattern_create_radial(-8, -10, 2, 0, 0, kBubble);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.75, 0.95, 1.0, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 0.7, 0.30, 0.70, 0.85, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.12, 0.42, 0.62, 0.95);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to a pattern set as its source, so the local one is
    // released once the drawing is done.
    cairo_pattern_destroy(g);
    // A picture may move or turn the coordinates without putting them back, as the bomb, dagger
    // and rocket icons do. The matching restore undoes that along with the clip, before the rim is
    // drawn.
    cairo_save(cr);
    cairo_new_sub_path(cr);
    // The picture is cut off at radius 24. The rim's dark stroke covers 23.5 to 28.5, so it hides
    // the cut edge.
    cairo_arc(cr, 0, 0, kBubble - 3, 0, 2 * kPi);
    cairo_clip(cr);
    picture(cr, t);
    // The sweep of light.
    const double sx = -40 + 80 * t;
    cairo_pattern_t* s = cairo_pattern_create_linear(sx - 8, -20, sx + 8, 20);
    cairo_pattern_add_color_stop_rgba(s, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(s, 0.5, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(s, 1, 1, 1, 1, 0);
    cairo_set_source(cr, s);
    cairo_paint(cr);
    cairo_pattern_destroy(s);
    cairo_restore(cr);
    // Gold rim and the glass highlight.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, kBubble - 1, 0, 2 * kPi);
    SetSource(cr, FromHex(0x7A4E10));
    // The 5 px brown stroke under the 3 px gold one leaves a dark edge of 1 px on both sides. The
    // path is kept between the two strokes.
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* rim = cairo_pattern_create_linear(-kBubble, -kBubble, kBubble, kBubble);
    cairo_pattern_add_color_stop_rgb(rim, 0, 1.0, 0.93, 0.55);
    cairo_pattern_add_color_stop_rgb(rim, 0.5, 0.88, 0.66, 0.18);
    cairo_pattern_add_color_stop_rgb(rim, 1, 0.62, 0.40, 0.08);
    cairo_set_source(cr, rim);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
    cairo_save(cr);
    EllipsePath(cr, -9, -13, 9, 4.5, -0.6);
    SetSource(cr, {1, 1, 1}, 0.55);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_restore(cr);
}

void IconStop(const Cel& c)
{
    // A lambda without captures converts to the plain function pointer IconBubble takes; this one
    // drops the time, since the anchor does not move.
    IconBubble(c, [](cairo_t* cr, double) { Anchor(cr); });
}
void IconSlow(const Cel& c)
{
    IconBubble(c, [](cairo_t* cr, double t) { Turtle(cr, 2 * kPi * t); });
}
void IconBack(const Cel& c)
{
    IconBubble(c, [](cairo_t* cr, double t) { Crab(cr, 2 * kPi * t); });
}
void IconHelp(const Cel& c)
{
    IconBubble(c, [](cairo_t* cr, double) { Spyglass(cr); });
}
void IconBomb(const Cel& c)
{
    IconBubble(c, [](cairo_t* cr, double t) {
        // The shift brings the spark from (11, -15) to (9, -12), 15 px from the centre. With a
        // glow of up to 8 px that makes 23, within the clip radius of 24.
        cairo_translate(cr, -2, 3);
        Bomb(cr, 13, 11, -15, std::sin(2 * kPi * t * 2) * 0.5 + 0.5);
    });
}
// Rainbow already has the callback's signature, so it needs no wrapper.
void IconRainbow(const Cel& c) { IconBubble(c, Rainbow); }
void IconFlush(const Cel& c) { IconBubble(c, Flask); }
void IconDagger(const Cel& c)
{
    IconBubble(c, [](cairo_t* cr, double) {
        // Both daggers turn about the same point, so they cross at their guards, with the second
        // lying on top.
        cairo_translate(cr, 0, 4);
        Dagger(cr, -0.55, 20);
        Dagger(cr, 0.55, 20);
    });
}
void IconColourBomb(const Cel& c) { IconBubble(c, ColourBomb); }
void IconRocket(const Cel& c)
{
    IconBubble(c, [](cairo_t* cr, double t) {
        cairo_rotate(cr, 0.45);
        // Coming after the rotation, this moves the rocket 3 px along its own tilted axis rather
        // than straight up.
        cairo_translate(cr, 0, -3);
        Rocket(cr, t, 0.95);
    });
}

// ---- The special shots, drawn where the gun's bird would be. ----

void ShotBomb(const Cel& c)
{
    cairo_save(c.cr);
    cairo_translate(c.cr, c.width / 2, c.height / 2);
    // The spark is a constant because this shot has a single row and so no animation.
    Bomb(c.cr, 15, 16, -16, 0.6);  // the game's sparks sit at (16, -16)
    cairo_restore(c.cr);
}

void ShotRainbow(const Cel& c)
{
    cairo_t* cr = c.cr;
    cairo_save(cr);
    cairo_translate(cr, c.width / 2, c.height / 2);
    const uint32_t bands[6] = {0xFF3B30, 0xFF9500, 0xFFE01A, 0x34C759, 0x2F7BEF, 0xA24BDB};
    for (int k = 0; k < 6; ++k) {
        cairo_move_to(cr, 0, 0);
        // Six wedges of 60 degrees; subtracting a quarter turn puts the start of the first at the
        // top, and they follow clockwise.
        cairo_arc(cr, 0, 0, 17, k * kPi / 3 - kPi / 2, (k + 1) * kPi / 3 - kPi / 2);
        cairo_close_path(cr);
        SetSource(cr, FromHex(bands[k]));
        cairo_fill(cr);
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 17, 0, 2 * kPi);
    cairo_pattern_t* g = cairo_pattern_create_radial(-6, -7, 1, 0, 0, 19);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.75);
    cairo_pattern_add_color_stop_rgba(g, 0.45, 1, 1, 1, 0.1);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0.1, 0.35);
    cairo_set_source(cr, g);
    // Lays a gloss over the wedges, bright at the upper left and dark at the edge, and keeps the
    // circle for the white outline.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetSource(cr, {1, 1, 1});
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    // A white star in the middle.
    cairo_move_to(cr, 0, -8);
    // Ten corners 36 degrees apart make a five-pointed star: even k lies at radius 8 and odd k at
    // 3.5. The move above is corner 0, so the loop starts at 1.
    for (int k = 1; k < 10; ++k) {
        const double a = -kPi / 2 + k * kPi / 5;
        const double r = k % 2 ? 3.5 : 8;
        cairo_line_to(cr, std::cos(a) * r, std::sin(a) * r);
    }
    cairo_close_path(cr);
    PaintBody(cr, MakeRamp(FromHex(0xFFFFFF)), 0, 0, 8, 1.0);
    cairo_restore(cr);
}

void ShotFlush(const Cel& c)
{
    cairo_save(c.cr);
    cairo_translate(c.cr, c.width / 2, c.height / 2 - 1);
    cairo_scale(c.cr, 1.05, 1.05);
    // A fixed time freezes the swirl and bubbles, as this shot has one row.
    Flask(c.cr, 0.1);
    cairo_restore(c.cr);
}

void ShotDagger(const Cel& c)
{
    cairo_save(c.cr);
    // The dagger reaches 26 px above its origin and 17.5 below. Shifted down by 6 in a cel 64
    // high, it fills 12 to 55.5, close to the middle.
    cairo_translate(c.cr, c.width / 2, c.height / 2 + 6);
    PaintGlow(c.cr, 0, -8, 16, FromHex(0xCFE6FF), 0.5);
    Dagger(c.cr, 0, 26);
    cairo_restore(c.cr);
}

void ShotRocket(const Cel& c)
{
    cairo_save(c.cr);
    cairo_translate(c.cr, c.width / 2, c.height / 2 - 4);
    // At scale 1.2 the nose is at -21.6 and the longest flame at 28.8. With the shift of -4 they
    // span 6.4 to 56.8 of the 64 px cel.
    Rocket(c.cr, c.t(), 1.2);
    cairo_restore(c.cr);
}

// ---- Helpers ----

// The baboon seen from above, walking towards the bottom of the picture: the game turns
// it along the path as it walks back from the path's end.
void Baboon(const Cel& c)
{
    cairo_t* cr = c.cr;
    const double phase = 2 * kPi * c.t();
    const Ramp fur = MakeRamp(FromHex(0x9A7A55));
    const Ramp dark = MakeRamp(FromHex(0x6E5236));
    const Ramp face = MakeRamp(FromHex(0xF08A8A));
    cairo_save(cr);
    cairo_translate(cr, c.width / 2, c.height / 2);
    PaintShadow(cr, 3, 4, 16, 20, 0.25);
    // Tail curling behind.
    cairo_move_to(cr, 0, -12);
    // The end of the tail sways by 3 px to either side and the curve's control point by 2, so the
    // tail bends as it swings.
    cairo_curve_to(cr, 2, -20, 10 + 2 * std::sin(phase), -24, 8 + 3 * std::sin(phase), -16);
    SetSource(cr, dark.outline);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    SetSource(cr, dark.base);
    cairo_set_line_width(cr, 2.8);
    cairo_stroke(cr);
    // Legs and arms stepping in turn.
    for (int side = -1; side <= 1; side += 2) {
        // The two sides are half a cycle apart. The hind leg subtracts s where the arm adds it, so
        // an arm moves forward together with the opposite hind leg; forward is downwards here. At
        // s = 1 the arm is at 12 and the leg on its side at -13.
        const double s = std::sin(phase + (side > 0 ? 0 : kPi));
        EllipsePath(cr, side * 10, -8 - s * 5, 5, 6.5, side * 0.3);
        PaintBody(cr, dark, side * 10, -8, 6, 1.6);
        EllipsePath(cr, side * 12.5, 7 + s * 5, 4.5, 6, -side * 0.35);
        PaintBody(cr, dark, side * 12.5, 7, 6, 1.6);
        EllipsePath(cr, side * 13, 11 + s * 5, 3.2, 2.6);
        PaintBody(cr, face, side * 13, 11, 3, 1.0);
    }
    // Body and the mane over the shoulders.
    EllipsePath(cr, 0, -3, 11.5, 13.5);
    PaintBody(cr, fur, 0, -3, 13, 2.0);
    EllipsePath(cr, 0, 6, 13, 8);
    PaintBody(cr, MakeRamp(FromHex(0xB89A70)), 0, 5, 12, 1.6);
    // Head with ears, brow and the long pink muzzle pointing ahead.
    for (int side = -1; side <= 1; side += 2) {
        EllipsePath(cr, side * 9, 11, 3, 3.5);
        PaintBody(cr, face, side * 9, 11, 3.5, 1.2);
    }
    EllipsePath(cr, 0, 12, 8.5, 8);
    PaintBody(cr, fur, 0, 11, 8.5, 1.8);
    EllipsePath(cr, 0, 19, 5.5, 5.5);
    PaintBody(cr, face, 0, 18, 6, 1.4);
    SetSource(cr, {0.35, 0.12, 0.15});
    FillEllipse(cr, -1.6, 21.5, 0.9, 0.7);
    FillEllipse(cr, 1.6, 21.5, 0.9, 0.7);
    for (int side = -1; side <= 1; side += 2) {
        EllipsePath(cr, side * 3.6, 13.5, 2.3, 2.0);
        SetSource(cr, {1, 1, 0.95});
        cairo_fill(cr);
        SetSource(cr, {0.1, 0.08, 0.12});
        FillEllipse(cr, side * 3.6, 14.2, 1.3, 1.2);
    }
    PaintHighlight(cr, -4, -8, 6, 0.35);
    cairo_restore(cr);
}

// The two brothers: burly pirate birds stomping in turn.
void Brothers(const Cel& c)
{
    const double phase = 2 * kPi * c.t();
    for (int k = 0; k < 2; ++k) {
        BirdPose p;
        p.colour = k == 0 ? 1 : 4;
        p.size = 0.95;
        // Cutting off the negative half of the sine keeps a bird on the ground for half the cycle.
        // The half-cycle offset for k means that one stands while the other is in the air.
        const double stomp = std::max(0.0, std::sin(phase + k * kPi));
        p.x = c.width / 2 + (k == 0 ? -14 : 14);
        // The toes are 19.5 * size below the pose's centre, which puts them 6 px above the bottom
        // edge when standing. The stomp lifts them by up to 4 px.
        p.y = c.height - 6 - 19.5 * p.size - stomp * 4;
        // The left bird turns right and the right one left, so they face each other.
        p.yaw = k == 0 ? 0.5 : -0.5;
        p.angry = true;
        p.squash = 1.0 + 0.06 * stomp;
        p.wing = 0.3 + 0.3 * stomp;
        p.step = phase + k * kPi;
        p.stepAmount = 0.6;
        p.bandana = k == 0 ? 0x2F7BEF : 0xE8342A;
        DrawBird(c.cr, p);
    }
}

}  // namespace

// Adds to the end of the list and leaves earlier entries alone. The number in a sheet's name is
// the bonus kind, so an entry's place in the two arrays below decides which picture that kind
// gets; reordering them swaps the pictures.
void AppendBonuses(std::vector<KitSheet>& sheets)
{
    // Bonus ids 0-9: the icons that fall and that the new-bonus dialog shows.
    void (*const icons[10])(const Cel&) = {IconStop,    IconSlow,  IconBack,   IconHelp,       IconBomb,
                                           IconRainbow, IconFlush, IconDagger, IconColourBomb, IconRocket};
    for (int k = 0; k < 10; ++k)
        sheets.push_back({"bird_bonus" + std::to_string(k), kIconSize, kIconSize, kIconRows, 0, 0, icons[k]});
    // Kinds 10-14: the special shots in the gun and in flight (row 0 is drawn).
    void (*const shots[5])(const Cel&) = {ShotBomb, ShotRainbow, ShotFlush, ShotDagger, ShotRocket};
    // The index is offset by 10, so k = 4 is kind 14, the rocket. It gets four rows for its
    // flickering flame, while the other shots are still pictures with one.
    for (int k = 0; k < 5; ++k)
        sheets.push_back({"bird_bonus" + std::to_string(10 + k), 52, 64, k == 4 ? 4 : 1, 0, 0, shots[k]});
    // Kind 15: the baboon's walk, 12 frames; kind 16: the brothers.
    sheets.push_back({"bird_bonus15", 56, 56, 12, 0, 0, Baboon});
    // Wider than the other sheets because two birds stand side by side, 14 px to the left and
    // right of the middle.
    sheets.push_back({"bird_bonus16", 88, 68, 8, 0, 0, Brothers});
}

}  // namespace Builder
