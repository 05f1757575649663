#include "tools/datasetbuilder/BirdsDraw.h"

#include <algorithm>
#include <cmath>

namespace Builder {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Body and head of a bird at size 1, relative to the body's centre.
constexpr double kBodyRx = 13.5;
constexpr double kBodyRy = 12.5;
constexpr double kHeadR = 12.5;
constexpr double kHeadY = -13.5;

const Rgb kPupil = {0.10, 0.08, 0.16};
const Rgb kEyeWhite = {1.0, 1.0, 0.98};

Ramp BeakRamp() { return MakeRamp(FromHex(0xFF9F1C)); }

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// The feather ramp of a bird: a touch darker than the body for wings, tail and crest.
Ramp FeatherRamp(int colour)
{
    Ramp r = BirdRamp(colour);
    Ramp f = r;
    f.light = r.base;
    f.base = Mix(r.base, r.shade, 0.5);
    f.shade = Mix(r.shade, r.outline, 0.5);
    return f;
}

// The soft belly patch colour.
Rgb BellyColour(int colour)
{
    const Ramp r = BirdRamp(colour);
    return Mix(r.highlight, r.light, colour == 0 ? 0.0 : 0.35);
}

void StrokeOutline(cairo_t* cr, const Ramp& ramp, double width)
{
    SetSource(cr, ramp.outline);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// A feather: a pointed leaf from (0, 0) along +x of the given length and width.
void FeatherPath(cairo_t* cr, double length, double width)
{
    cairo_move_to(cr, 0, -width * 0.5);
    cairo_curve_to(cr, length * 0.45, -width * 0.7, length * 0.85, -width * 0.45, length, 0);
    cairo_curve_to(cr, length * 0.85, width * 0.45, length * 0.45, width * 0.7, 0, width * 0.5);
    cairo_close_path(cr);
}

// A wing from its shoulder at (px, py) pointing at `angle` (screen), `side` +1 or -1 tells
// which way the feather tips fan. Drawn as a covert with three primaries.
void DrawWing(cairo_t* cr, const Ramp& ramp, double px, double py, double angle, double side, double length)
{
    cairo_save(cr);
    cairo_translate(cr, px, py);
    cairo_rotate(cr, angle);
    const double fan[3] = {-0.30, 0.0, 0.30};
    // Outline pass over all pieces, then the fills, so the wing reads as one shape.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 3; ++k) {
            cairo_save(cr);
            cairo_translate(cr, length * 0.35, 0);
            cairo_rotate(cr, fan[k] * side);
            FeatherPath(cr, length * (0.78 - 0.08 * std::abs(k - 1)), length * 0.36);
            cairo_restore(cr);
            if (pass == 0) {
                StrokeOutline(cr, ramp, 3.0);
            } else {
                FillLit(cr, ramp, length * 0.6, 0, length, false);
            }
        }
        EllipsePath(cr, length * 0.38, 0, length * 0.5, length * 0.33);
        if (pass == 0) {
            StrokeOutline(cr, ramp, 3.0);
        } else {
            FillLit(cr, ramp, length * 0.2, -length * 0.1, length * 0.7, false);
        }
    }
    // Two feather lines.
    SetSource(cr, ramp.shade, 0.8);
    cairo_set_line_width(cr, 0.9);
    for (int k = -1; k <= 1; k += 2) {
        cairo_move_to(cr, length * 0.55, k * side * length * 0.08);
        cairo_line_to(cr, length * 0.95, k * side * length * 0.2);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A foot: leg from the body to the ground, then three toes pointing towards `dir`
// (-1 left, 0 at the viewer, 1 right).
void DrawFoot(cairo_t* cr, double x, double topY, double groundY, double dir)
{
    const Ramp beak = BeakRamp();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetSource(cr, beak.outline);
    cairo_set_line_width(cr, 3.2);
    cairo_move_to(cr, x, topY);
    cairo_line_to(cr, x, groundY - 1);
    cairo_stroke(cr);
    SetSource(cr, beak.base);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, x, topY);
    cairo_line_to(cr, x, groundY - 1);
    cairo_stroke(cr);
    // Toes: a rounded fan.
    const double spread = 1.0 - 0.6 * std::abs(dir);
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = -1; k <= 1; ++k) {
            const double tx = x + dir * 4.2 + k * 2.6 * spread;
            const double ty = groundY + (1 - std::abs(dir)) * 0.8;
            cairo_move_to(cr, x, groundY - 1);
            cairo_line_to(cr, tx, ty);
            SetSource(cr, pass == 0 ? beak.outline : beak.base);
            cairo_set_line_width(cr, pass == 0 ? 3.0 : 1.5);
            cairo_stroke(cr);
        }
    }
}

// One eye of the bird at (ex, ey); `squeeze` foreshortens it horizontally.
void DrawEye(cairo_t* cr, const BirdPose& p, const Ramp& ramp, double ex, double ey, double squeeze, double lookX)
{
    const double rx = 4.9 * squeeze;
    const double ry = 5.6;
    if (p.happyEyes || p.eyeOpen < 0.12) {
        // Shut: a smile-shaped lid line (happy) or a soft closed line.
        SetSource(cr, kPupil);
        cairo_set_line_width(cr, 1.7);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        if (p.happyEyes) {
            cairo_move_to(cr, ex - rx * 0.9, ey + 1);
            cairo_curve_to(cr, ex - rx * 0.5, ey - 3.2, ex + rx * 0.5, ey - 3.2, ex + rx * 0.9, ey + 1);
        } else {
            cairo_move_to(cr, ex - rx * 0.9, ey + 0.5);
            cairo_curve_to(cr, ex - rx * 0.4, ey + 2.6, ex + rx * 0.4, ey + 2.6, ex + rx * 0.9, ey + 0.5);
        }
        cairo_stroke(cr);
        return;
    }
    EllipsePath(cr, ex, ey, rx, ry);
    SetSource(cr, kEyeWhite);
    cairo_fill_preserve(cr);
    SetSource(cr, Mix(ramp.outline, kPupil, 0.5));
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    // Pupil with its catch-light.
    const double px = ex + (lookX * 1.4) * squeeze + (p.yaw * 0.6);
    const double py = ey + 0.6 + p.lookY * 1.4;
    cairo_save(cr);
    EllipsePath(cr, ex, ey, rx, ry);
    cairo_clip(cr);
    EllipsePath(cr, px, py, 3.2 * std::max(squeeze, 0.6), 3.7);
    SetSource(cr, kPupil);
    cairo_fill(cr);
    SetSource(cr, {1, 1, 1});
    FillEllipse(cr, px - 1.1, py - 1.4, 1.25, 1.25);
    FillEllipse(cr, px + 1.1, py + 1.3, 0.5, 0.5);
    // Lids close from the top.
    if (p.eyeOpen < 1) {
        const double lid = (1 - p.eyeOpen) * 2 * ry;
        cairo_rectangle(cr, ex - rx - 1, ey - ry - 1, 2 * rx + 2, lid + 1);
        SetSource(cr, ramp.light);
        cairo_fill(cr);
        SetSource(cr, ramp.outline);
        cairo_set_line_width(cr, 1.2);
        cairo_move_to(cr, ex - rx, ey - ry + lid);
        cairo_line_to(cr, ex + rx, ey - ry + lid);
        cairo_stroke(cr);
    }
    if (p.angry) {
        cairo_rectangle(cr, ex - rx - 1, ey - ry - 1, 2 * rx + 2, ry * 0.7);
        SetSource(cr, ramp.light);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    if (p.angry) {
        // A brow slanting down towards the beak.
        const double inward = ex < p.yaw * 4 ? 1 : -1;
        SetSource(cr, kPupil);
        cairo_set_line_width(cr, 1.8);
        cairo_move_to(cr, ex - inward * rx, ey - ry * 0.75);
        cairo_line_to(cr, ex + inward * rx, ey - ry * 0.2);
        cairo_stroke(cr);
    }
}

void DrawBeak(cairo_t* cr, double bx, double by, double yaw, double open)
{
    const Ramp beak = BeakRamp();
    // The beak turns to a side-on shape early, so a three-quarter face shows it pointing
    // the way the bird looks, only shorter.
    const double a = std::min(1.0, std::abs(yaw) * 2.4);
    const double s = yaw >= 0 ? 1 : -1;
    // Upper mandible.
    const double p1x = Lerp(bx - 3.6, bx - s * 0.8, a), p1y = Lerp(by - 2.2, by - 3.0, a);
    const double p2x = Lerp(bx + 3.6, bx - s * 0.8, a), p2y = Lerp(by - 2.2, by + 2.2, a);
    const double tx = Lerp(bx, bx + s * 7.0 * (0.6 + 0.4 * std::abs(yaw)), a), ty = Lerp(by + 3.2, by + 0.6, a);
    if (open > 0) {
        // The open mouth, then the lower mandible below it.
        const double drop = open * 3.5;
        const double mx = Lerp(bx, bx + s * 2.5, a);
        EllipsePath(cr, mx, by + 2.2 + drop * 0.5, Lerp(3.0, 2.6, a), 1.4 + drop * 0.5);
        SetSource(cr, {0.62, 0.10, 0.16});
        cairo_fill(cr);
        SetSource(cr, {1.0, 0.45, 0.5});
        FillEllipse(cr, mx, by + 2.8 + drop * 0.75, Lerp(1.7, 1.3, a), 0.5 + drop * 0.2);
        const double ly = by + 2.0 + drop;
        cairo_move_to(cr, Lerp(bx - 2.6, bx - s * 0.5, a), ly);
        cairo_line_to(cr, Lerp(bx + 2.6, bx - s * 0.5, a), Lerp(ly, ly + 2.4, a));
        cairo_line_to(cr, Lerp(bx, bx + s * 5.0, a), Lerp(ly + 2.6, ly + 0.6, a));
        cairo_close_path(cr);
        PaintBody(cr, beak, bx, ly, 4, 0.8);
    }
    cairo_move_to(cr, p1x, p1y);
    cairo_curve_to(cr, (p1x + p2x) / 2, Lerp(p1y - 1.2, p1y, a), p2x, p2y, p2x, p2y);
    cairo_line_to(cr, tx, ty);
    cairo_close_path(cr);
    PaintBody(cr, beak, bx - 1, by - 1, 5, 0.9);
    PaintHighlight(cr, Lerp(bx - 1, bx + s * 1.5, a), by - 1.2, 1.6, 0.7);
}

}  // namespace

void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double angle)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void FillEllipse(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    EllipsePath(cr, cx, cy, rx, ry);
    cairo_fill(cr);
}

void FillLit(cairo_t* cr, const Ramp& ramp, double cx, double cy, double radius, bool keep)
{
    cairo_pattern_t* g =
        cairo_pattern_create_radial(cx - radius * 0.35, cy - radius * 0.45, radius * 0.08, cx, cy, radius * 1.15);
    cairo_pattern_add_color_stop_rgb(g, 0.0, ramp.light.r, ramp.light.g, ramp.light.b);
    cairo_pattern_add_color_stop_rgb(g, 0.55, ramp.base.r, ramp.base.g, ramp.base.b);
    cairo_pattern_add_color_stop_rgb(g, 1.0, ramp.shade.r, ramp.shade.g, ramp.shade.b);
    cairo_set_source(cr, g);
    if (keep)
        cairo_fill_preserve(cr);
    else
        cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void DrawBird(cairo_t* cr, const BirdPose& p)
{
    const Ramp ramp = BirdRamp(p.colour);
    const Ramp feather = FeatherRamp(p.colour);
    const double yaw = std::clamp(p.yaw, -1.0, 1.0);
    const double facing = yaw * kPi / 2;  // longitude of the beak: 0 at the viewer
    const double sq = p.squash;
    const double bob = p.sitting ? 3.0 : 0.0;

    // Feet first reach the ground at this height below the body centre.
    const double ground = kBodyRy + 6.5;

    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    cairo_scale(cr, p.size, p.size);

    if (p.shadow) {
        const double sy = p.sitting ? ground - 3 : ground + 0.5;
        PaintShadow(cr, 3, sy, 15, 3.6, 0.3);
    }

    cairo_rotate(cr, p.tilt);
    cairo_translate(cr, 0, bob);

    const double bodyRy = kBodyRy * sq;
    const double headX = yaw * 4.5;
    const double headY = kHeadY * (0.55 + 0.45 * sq) + (p.sitting ? 0.5 : 0);

    // Tail: three feathers behind the body, on the side away from the beak.
    const double tailSide = yaw >= 0 ? -1 : 1;
    const double tailShow = std::min(1.0, std::abs(yaw) * 1.6);
    auto drawTail = [&] {
        const double tx = tailSide * (kBodyRx - 3) * (0.35 + 0.65 * tailShow);
        const double ty = p.flying ? 0.0 : 3.0;
        for (int pass = 0; pass < 2; ++pass)
            for (int k = -1; k <= 1; ++k) {
                cairo_save(cr);
                cairo_translate(cr, tx, ty);
                const double base = p.flying ? (tailSide > 0 ? 0.1 : kPi - 0.1) : (tailSide > 0 ? -0.55 : kPi + 0.55);
                cairo_rotate(cr, base + k * 0.32 * tailSide);
                FeatherPath(cr, 10 + 3 * tailShow - std::abs(k) * 2, 5.5);
                cairo_restore(cr);
                if (pass == 0)
                    StrokeOutline(cr, feather, 3.0);
                else
                    FillLit(cr, feather, tx, ty - 2, 10);
            }
    };
    if (tailShow > 0.05)
        drawTail();

    // Wings: shoulders on the sides of the body sphere; the far one goes behind.
    struct WingPlace {
        double x, y, depth, side;
    };
    WingPlace wings[2];
    for (int k = 0; k < 2; ++k) {
        const double lon = facing + (k == 0 ? -kPi / 2 : kPi / 2);
        const double sx = std::sin(lon);
        double side = sx > 0 ? 1 : -1;
        if (std::abs(sx) < 0.35)
            side = yaw >= 0 ? -1 : 1;  // seen side on, the near wing points back
        wings[k] = {sx * (kBodyRx - 2.5), -1.5 * sq, std::cos(lon), side};
    }
    auto drawWing = [&](const WingPlace& w) {
        // Folded points down along the body, raised points up and out.
        const double folded = 1.25, raised = -0.75;
        double a = folded + (raised - folded) * p.wing;
        if (std::abs(yaw) > 0.6 && std::abs(w.x) < 6)
            a = 0.55 + (raised - 0.55) * p.wing;  // side on: the folded wing lies back along the body
        if (p.flying && std::abs(yaw) > 0.6)
            a = 1.2 - 2.5 * p.wing - (w.depth < -0.3 ? 0.45 : 0);  // a wing beat, the far wing a little ahead
        const double dx = std::cos(a) * w.side;
        const double dy = std::sin(a);
        const double angle = std::atan2(dy, dx);
        const double length = p.flying ? 21 : 14;
        DrawWing(cr, feather, w.x, w.y, angle, w.side * (dy >= 0 ? 1 : -1), length);
    };
    for (const auto& w : wings)
        if (w.depth < -0.3)
            drawWing(w);

    // Legs and feet (hidden in flight; only the toes show when sitting).
    if (!p.flying) {
        const double spread = 5.0 * std::cos(facing) + 1.0;
        for (int k = 0; k < 2; ++k) {
            const double phase = p.step + k * kPi;
            const double lift = p.sitting ? 0 : std::max(0.0, std::sin(phase)) * 4.5 * p.stepAmount;
            const double along = p.sitting ? 0 : std::cos(phase) * 6.0 * p.stepAmount * std::abs(yaw);
            const double footX = (k == 0 ? -spread : spread) * (1 - 0.75 * std::abs(yaw)) + along;
            const double dir = std::abs(yaw) < 0.2 ? 0 : yaw;
            if (p.sitting) {
                const Ramp beak = BeakRamp();
                EllipsePath(cr, footX + dir * 2, ground - 4.5, 3.6, 1.8);
                PaintBody(cr, beak, footX, ground - 5, 4, 1.0);
            } else {
                DrawFoot(cr, footX, bodyRy - 3, ground - lift, dir);
            }
        }
    }

    // Body and head: one outline around both, then the two lit fills.
    EllipsePath(cr, 0, 0, kBodyRx, bodyRy);
    cairo_new_sub_path(cr);
    cairo_arc(cr, headX, headY, kHeadR, 0, 2 * kPi);
    StrokeOutline(cr, ramp, 4.4);
    EllipsePath(cr, 0, 0, kBodyRx, bodyRy);
    FillLit(cr, ramp, 0, 0, kBodyRx);
    // A soft belly.
    {
        const double bx = yaw * 5.5;
        cairo_pattern_t* g = cairo_pattern_create_radial(bx - 1, 3, 1, bx, 4, 10);
        const Rgb belly = BellyColour(p.colour);
        cairo_pattern_add_color_stop_rgba(g, 0, belly.r, belly.g, belly.b, 0.95);
        cairo_pattern_add_color_stop_rgba(g, 0.7, belly.r, belly.g, belly.b, 0.55);
        cairo_pattern_add_color_stop_rgba(g, 1, belly.r, belly.g, belly.b, 0);
        cairo_set_source(cr, g);
        EllipsePath(cr, bx, 4 * sq, 9.5 * (1 - 0.3 * std::abs(yaw)), 8.5 * sq);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    // Neck shade under the head, then the head.
    cairo_save(cr);
    EllipsePath(cr, 0, 0, kBodyRx, bodyRy);
    cairo_clip(cr);
    PaintShadow(cr, headX + 1, headY + kHeadR - 1, kHeadR * 0.9, 3.5, 0.18);
    cairo_restore(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, headX, headY, kHeadR, 0, 2 * kPi);
    FillLit(cr, ramp, headX, headY, kHeadR);
    PaintHighlight(cr, headX - 4.5, headY - 5, 4.5, 0.55);
    PaintHighlight(cr, -5.5, -4.5 * sq, 5, 0.35);

    // Crest: three small feathers on top, leaning back.
    {
        const double cx = headX + yaw * 2.0;
        const double cy = headY - kHeadR + 2.0;
        for (int pass = 0; pass < 2; ++pass)
            for (int k = -1; k <= 1; ++k) {
                cairo_save(cr);
                cairo_translate(cr, cx + k * 2.2, cy);
                cairo_rotate(cr, -kPi / 2 + k * 0.42 - yaw * 0.45);
                FeatherPath(cr, 6.5 - std::abs(k) * 1.5, 3.6);
                cairo_restore(cr);
                if (pass == 0)
                    StrokeOutline(cr, feather, 2.6);
                else
                    FillLit(cr, feather, cx, cy - 4, 6);
            }
    }

    for (const auto& w : wings)
        if (w.depth >= -0.3)
            drawWing(w);

    // Face: eyes on the head sphere, beak at the facing longitude.
    const double eyeY = headY - 0.6;
    for (int k = -1; k <= 1; k += 2) {
        // Cartoon eyes stay on the face: they turn less than the head and spread as it
        // turns, so a three-quarter view keeps both and a profile shows one mid-head.
        const double lon = facing * 0.6 + k * (0.47 + 0.25 * std::abs(yaw));
        const double depth = std::cos(lon);
        if (depth < 0.2)
            continue;
        const double ex = headX + std::sin(lon) * (kHeadR - 3.2);
        DrawEye(cr, p, ramp, ex, eyeY, std::max(0.45, depth), p.lookX);
        // A soft cheek under each eye.
        cairo_pattern_t* g = cairo_pattern_create_radial(ex, eyeY + 6, 0, ex, eyeY + 6, 3.2);
        cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.45, 0.55, 0.45);
        cairo_pattern_add_color_stop_rgba(g, 1, 1.0, 0.45, 0.55, 0);
        cairo_set_source(cr, g);
        cairo_arc(cr, ex + std::sin(lon) * 1.5, eyeY + 6, 3.2, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    if (std::cos(facing) > -0.2)
        DrawBeak(cr, headX + std::sin(facing * (0.75 + 0.25 * yaw * yaw)) * (kHeadR - 1.5), headY + 7.2, yaw,
                 p.beakOpen);

    if (p.bandana) {
        // A pirate scarf tied round the head, its knot at the back.
        const Ramp cloth = MakeRamp(FromHex(p.bandana));
        cairo_save(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, headX, headY, kHeadR + 0.8, 0, 2 * kPi);
        cairo_clip(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, headX, headY + 3, kHeadR + 1, kPi * 1.08, kPi * 1.92);
        cairo_arc_negative(cr, headX, headY + 9, kHeadR + 2.5, kPi * 1.85, kPi * 1.15);
        cairo_close_path(cr);
        PaintBody(cr, cloth, headX, headY - 6, 10, 1.2);
        cairo_restore(cr);
        const double kx = headX - (yaw >= 0 ? 1 : -1) * (kHeadR - 1);
        for (int k = 0; k < 2; ++k) {
            cairo_save(cr);
            cairo_translate(cr, kx, headY - 4);
            cairo_rotate(cr, (yaw >= 0 ? kPi : 0) + (k ? 0.5 : -0.2) * (yaw >= 0 ? -1 : 1));
            FeatherPath(cr, 7, 4);
            cairo_restore(cr);
            PaintBody(cr, cloth, kx, headY - 4, 5, 1.1);
        }
    }
    cairo_restore(cr);
}

void DrawBirdBall(cairo_t* cr, int colour, double x, double y, double r, double spin, bool happy, double wing)
{
    const Ramp ramp = BirdRamp(colour);
    const Ramp feather = FeatherRamp(colour);
    const double s = r / 17.0;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Tail tuft behind, crest on top, both turning with the ball.
    cairo_save(cr);
    cairo_rotate(cr, spin);
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = -1; k <= 1; ++k) {
            cairo_save(cr);
            cairo_translate(cr, k * 2.6 * s, -r + 2.5 * s);
            cairo_rotate(cr, -kPi / 2 + k * 0.45);
            FeatherPath(cr, (8 - std::abs(k) * 2) * s, 4.2 * s);
            cairo_restore(cr);
            if (pass == 0)
                StrokeOutline(cr, feather, 2.6);
            else
                FillLit(cr, feather, 0, -r - 3 * s, 7 * s);
        }
    }
    cairo_restore(cr);
    // Wings hugging the sides, lifting with `wing`.
    for (int side = -1; side <= 1; side += 2) {
        const double a = 1.2 - 1.9 * wing;
        DrawWing(cr, feather, side * (r - 3 * s), -2 * s, std::atan2(std::sin(a), side * std::cos(a)), side, 13 * s);
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
    StrokeOutline(cr, ramp, 4.0);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
    FillLit(cr, ramp, 0, 0, r);
    // Folded wing arcs across the front.
    cairo_save(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, r - 0.5, 0, 2 * kPi);
    cairo_clip(cr);
    {
        const Rgb belly = BellyColour(colour);
        cairo_pattern_t* g = cairo_pattern_create_radial(0, r * 0.45, 1, 0, r * 0.5, r * 0.7);
        cairo_pattern_add_color_stop_rgba(g, 0, belly.r, belly.g, belly.b, 0.9);
        cairo_pattern_add_color_stop_rgba(g, 1, belly.r, belly.g, belly.b, 0);
        cairo_set_source(cr, g);
        FillEllipse(cr, 0, r * 0.5, r * 0.65, r * 0.55);
        cairo_pattern_destroy(g);
    }
    cairo_restore(cr);
    PaintHighlight(cr, -r * 0.38, -r * 0.42, r * 0.45, 0.55);
    // Face, turning a little with the spin.
    cairo_save(cr);
    cairo_rotate(cr, spin);
    BirdPose face;
    face.colour = colour;
    face.happyEyes = happy;
    const double eyeY = -r * 0.18;
    for (int k = -1; k <= 1; k += 2) {
        const double ex = k * r * 0.33;
        cairo_save(cr);
        cairo_translate(cr, ex, eyeY);
        cairo_scale(cr, s, s);
        DrawEye(cr, face, ramp, 0, 0, 0.95, 0);
        cairo_restore(cr);
        cairo_pattern_t* g = cairo_pattern_create_radial(ex, eyeY + 6 * s, 0, ex, eyeY + 6 * s, 3.4 * s);
        cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.45, 0.55, 0.45);
        cairo_pattern_add_color_stop_rgba(g, 1, 1.0, 0.45, 0.55, 0);
        cairo_set_source(cr, g);
        cairo_arc(cr, ex + k * 1.5 * s, eyeY + 6 * s, 3.4 * s, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    cairo_save(cr);
    cairo_translate(cr, 0, eyeY + 5.5 * s);
    cairo_scale(cr, s, s);
    DrawBeak(cr, 0, 0, 0, happy ? 0.6 : 0);
    cairo_restore(cr);
    cairo_restore(cr);
    cairo_restore(cr);
}

void DrawBombWalker(cairo_t* cr, double x, double y, double step, double fuseAngle, double fuseReach, double squash)
{
    const Ramp iron = MakeRamp(FromHex(0x3B3F52));
    const Ramp brass = MakeRamp(FromHex(0xD9A93A));
    const double r = 14.5;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    PaintShadow(cr, 3, 20.5, 15, 3.6, 0.3);
    // Two stubby legs stepping.
    for (int k = 0; k < 2; ++k) {
        const double phase = step + k * kPi;
        const double lift = std::max(0.0, std::sin(phase)) * 3.0;
        const double fx = (k ? 5.5 : -5.5) + std::cos(phase) * 2.0;
        SetSource(cr, iron.outline);
        cairo_set_line_width(cr, 3.4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, fx, 10);
        cairo_line_to(cr, fx, 17 - lift);
        cairo_stroke(cr);
        EllipsePath(cr, fx + 1.5, 18.5 - lift, 4.2, 2.3);
        PaintBody(cr, MakeRamp(FromHex(0x6B4A2E)), fx + 1, 18 - lift, 4, 1.2);
    }
    cairo_scale(cr, 1 / std::sqrt(squash), squash);
    // Fuse: a rope curling from the cap to its burning tip.
    const double tipX = std::cos(fuseAngle) * fuseReach;
    const double tipY = std::sin(fuseAngle) * fuseReach / squash;
    cairo_move_to(cr, 0, -r - 2);
    cairo_curve_to(cr, tipX * 0.2, -r - 8, tipX * 0.9, tipY + 6, tipX, tipY);
    SetSource(cr, {0.33, 0.22, 0.12});
    cairo_set_line_width(cr, 3.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    SetSource(cr, {0.78, 0.62, 0.38});
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    PaintGlow(cr, tipX, tipY, 6, FromHex(0xFFB030), 0.95);
    // The iron ball.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
    PaintBody(cr, iron, 0, 0, r, 2.2);
    PaintHighlight(cr, -5, -6, 6, 0.6);
    // Brass cap.
    RoundedRect(cr, -5, -r - 4, 10, 6, 2);
    PaintBody(cr, brass, 0, -r - 1, 6, 1.2);
    // A cheeky angry face.
    for (int k = -1; k <= 1; k += 2) {
        EllipsePath(cr, k * 4.6, 0.5, 3.3, 3.9);
        SetSource(cr, kEyeWhite);
        cairo_fill(cr);
        SetSource(cr, kPupil);
        FillEllipse(cr, k * 4.6 + 0.6, 1.3, 1.8, 2.2);
        SetSource(cr, {1, 1, 1});
        FillEllipse(cr, k * 4.6, 0.5, 0.7, 0.7);
        SetSource(cr, FromHex(0x15131C));
        cairo_set_line_width(cr, 2.0);
        cairo_move_to(cr, k * 8.2, -4.8);
        cairo_line_to(cr, k * 1.6, -2.4);
        cairo_stroke(cr);
    }
    SetSource(cr, FromHex(0x15131C));
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, -3.5, 7.5);
    cairo_curve_to(cr, -1.5, 9.5, 1.5, 9.5, 4, 6.8);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace Builder
