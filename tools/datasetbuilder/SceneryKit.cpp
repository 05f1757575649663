/*
 * Draws outdoor scenery pieces such as hills, clouds, plants, rocks and lamps onto a cairo
 * context. A painter builds a path from its position and size arguments, then passes it to a fill
 * helper that shades and consumes it, so the context's current path is the main state passed
 * between functions. Pieces are layered back to front: ground shadow or glow first, then the body,
 * then details, often clipped to the body's outline. Painters that vary their shapes build a local
 * random generator from a seed argument, so the order of random draws is part of the resulting
 * picture. Line widths, joins and sources often stay set on the context after a call.
 */
#include "tools/datasetbuilder/SceneryKit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Builder {

namespace {

struct Pt {
    double x, y;
};

// Offsets run from 0 to 1 along the pattern's line. The pattern still belongs to the caller, who
// must destroy it.
void AddStops(cairo_pattern_t* p, std::initializer_list<Stop> stops)
{
    for (const Stop& s : stops)
        cairo_pattern_add_color_stop_rgba(p, s.at, s.colour.r, s.colour.g, s.colour.b, s.alpha);
}

// A closed smooth curve through the points (Catmull-Rom turned into Bezier segments).
void SmoothClosed(cairo_t* cr, const std::vector<Pt>& p)
{
    // The list must hold at least one point, because p[0] is read and indexes are taken modulo n.
    const size_t n = p.size();
    cairo_move_to(cr, p[0].x, p[0].y);
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero: with 12
        // points and i = 0 this picks point 11, the neighbour across the seam.
        const Pt& p0 = p[(i + n - 1) % n];
        const Pt& p1 = p[i];
        const Pt& p2 = p[(i + 1) % n];
        const Pt& p3 = p[(i + 2) % n];
        // Each handle is a sixth of the chord between a point's two neighbours. The handle
        // arriving at p2 and the one leaving it in the next round use the same chord p3 - p1, so
        // the curve passes through p2 without a corner.
        cairo_curve_to(cr, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6, p2.x - (p3.x - p1.x) / 6,
                       p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
    }
    // The last segment already ends on p[0]. Closing makes a later stroke join there instead of
    // showing two line ends.
    cairo_close_path(cr);
}

// A ribbon along a spine: left side out, right side back, widths per spine point.
void Ribbon(cairo_t* cr, const std::vector<Pt>& spine, const std::vector<double>& widths)
{
    // The spine needs at least one point, and widths needs an entry for each. A width is measured
    // from the spine to one side, so 5 gives a ribbon 10 across.
    const size_t n = spine.size();
    std::vector<Pt> left, right;
    for (size_t i = 0; i < n; ++i) {
        // The direction at a point comes from its two neighbours. At the ends the missing
        // neighbour is replaced by the point itself, so the first and last directions follow a
        // single segment.
        const Pt a = spine[i == 0 ? 0 : i - 1];
        const Pt b = spine[i + 1 < n ? i + 1 : n - 1];
        double dx = b.x - a.x, dy = b.y - a.y;
        // The floor avoids a division by zero when both neighbours coincide. The direction then
        // stays (0, 0) and both edges collapse onto the spine point.
        const double len = std::max(1e-6, std::hypot(dx, dy));
        dx /= len;
        dy /= len;
        // (-dy, dx) is the unit direction turned by a quarter. For a spine running right, (1, 0),
        // a width of 3 puts this edge at y + 3 and the other at y - 3.
        left.push_back({spine[i].x - dy * widths[i], spine[i].y + dx * widths[i]});
        right.push_back({spine[i].x + dy * widths[i], spine[i].y - dx * widths[i]});
    }
    cairo_move_to(cr, left[0].x, left[0].y);
    for (size_t i = 1; i < n; ++i)
        cairo_line_to(cr, left[i].x, left[i].y);
    // Testing before decrementing walks an unsigned index from n - 1 down to 0 without wrapping.
    // The reversed order makes the two edges one loop instead of a crossed shape.
    for (size_t i = n; i-- > 0;)
        cairo_line_to(cr, right[i].x, right[i].y);
    cairo_close_path(cr);
}

// Quadratic curve from a at t = 0 to c at t = 1. It is pulled towards b without reaching it in
// general: at t = 0.5 the weights are 0.25, 0.5 and 0.25.
Pt Bezier(Pt a, Pt b, Pt c, double t)
{
    const double u = 1 - t;
    return {u * u * a.x + 2 * u * t * b.x + t * t * c.x, u * u * a.y + 2 * u * t * b.y + t * t * c.y};
}

}  // namespace

// Fills whatever path is current with the gradient and leaves the path empty, so a caller that
// needs the shape again must rebuild or copy it. The gradient line is in the user space of the
// moment, including any rotation in force.
void FillLinear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    AddStops(p, stops);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the pattern since cairo_set_source, so this releases
    // just the local one.
    cairo_pattern_destroy(p);
}

// The rectangle is added to the current path, so anything left there is filled with it. The
// gradient line is independent of the rectangle and may start or end outside it.
void FillRectLinear(cairo_t* cr, double x, double y, double w, double h, double x0, double y0, double x1, double y1,
                    std::initializer_list<Stop> stops)
{
    cairo_rectangle(cr, x, y, w, h);
    FillLinear(cr, x0, y0, x1, y1, stops);
}

// Paints an elliptical blot that fades to nothing at its rim. A unit circle with a radial gradient
// is drawn in a scaled space, so circle and gradient stretch to rx and ry together. Call it with
// no open path: the arc would otherwise be joined to the current point, and the fill empties the
// path.
void SoftSpot(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb colour, double alpha)
{
    // A zero scale has no inverse and would put the context into an error state, after which cairo
    // ignores further drawing.
    if (rx <= 0 || ry <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, colour.r, colour.g, colour.b, alpha);
    // Halfway out the spot keeps 55% of its strength, slightly above a straight fade: an alpha of
    // 0.4 goes 0.4, 0.22, 0.
    cairo_pattern_add_color_stop_rgba(g, 0.5, colour.r, colour.g, colour.b, alpha * 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// Shades the current path from light at the top left to dark at the lower right, then strokes it
// if asked. The box x, y, w, h only places the gradient and does not shape or clip anything: at
// (0, 0) with size 100 by 50 the gradient runs from (0, 0) to (60, 50). The path is empty
// afterwards in both branches.
void LitFill(cairo_t* cr, const Ramp& ramp, double x, double y, double w, double h, double outline)
{
    cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x + w * 0.6, y + h);
    cairo_pattern_add_color_stop_rgb(g, 0, ramp.light.r, ramp.light.g, ramp.light.b);
    cairo_pattern_add_color_stop_rgb(g, 0.45, ramp.base.r, ramp.base.g, ramp.base.b);
    cairo_pattern_add_color_stop_rgb(g, 1, ramp.shade.r, ramp.shade.g, ramp.shade.b);
    cairo_set_source(cr, g);
    // The fill keeps the path so that the stroke can follow the same edge on top of it. Half of
    // the outline width falls outside the shape. An outline of 0 gives a plain fill, as the
    // barrel's bands use.
    if (outline > 0) {
        cairo_fill_preserve(cr);
        SetSource(cr, ramp.outline);
        cairo_set_line_width(cr, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
    cairo_pattern_destroy(g);
}

// Fills a hilly band from the ridge line down to bottom. Hills rise upwards from ridgeY, so ridgeY
// is the lowest level of the ridge, not its top. Where bumps overlap their heights add up, and the
// crest can pass ridgeY - amplitude.
void PaintHills(cairo_t* cr, double width, double ridgeY, double amplitude, double bottom, Rgb base, Rgb haze,
                double hazeAmount, uint32_t seed)
{
    SceneryRng rng(seed);
    struct Bump {
        double c, w, h;
    };
    std::vector<Bump> bumps;
    // The remainder is 0 to 2, giving three to five hills.
    const int n = 3 + int(rng.Next() % 3);
    for (int i = 0; i < n; ++i)
        bumps.push_back({rng.Range(-40, width + 40), rng.Range(50, 150), rng.Range(0.35, 1.0) * amplitude});
    auto ridge = [&](double x) {
        double y = 0;
        // Bell-shaped bumps: at the centre a bump has its full height, and b.w away from it about
        // 37% of that, so neighbours blend without a crease.
        for (const Bump& b : bumps)
            y += b.h * std::exp(-((x - b.c) / b.w) * ((x - b.c) / b.w));
        y += 2.0 * std::sin(x * 0.05 + seed);  // a little roughness on the ridge
        // The ripple can make the sum negative between hills. Clamping it at zero keeps the ridge
        // from sinking below ridgeY.
        return ridgeY - std::max(0.0, y);
    };
    cairo_new_path(cr);
    cairo_move_to(cr, 0, bottom);
    for (double x = 0; x <= width; x += 4)
        cairo_line_to(cr, x, ridge(x));
    cairo_line_to(cr, width, bottom);
    cairo_close_path(cr);
    // The same haze amount goes into the body and both flank colours, so the contrast between them
    // fades along with the hill.
    const Rgb c = Mix(base, haze, hazeAmount);
    const Rgb lit = Mix(Lighter(base, 0.25), haze, hazeAmount);
    const Rgb dark = Mix(Darker(base, 0.2), haze, hazeAmount);
    cairo_save(cr);
    // The outline becomes the clip and also stays as the path for the next fill. The clip then
    // keeps the light and dark spots from spilling into the sky, until the restore lifts it.
    cairo_clip_preserve(cr);
    FillLinear(cr, 0, ridgeY - amplitude, 0, bottom, {{0, c}, {1, Mix(c, haze, 0.3)}});
    // Light from the top left: each hill's left flank a touch brighter, right darker.
    for (const Bump& b : bumps) {
        // The extra 10 in the vertical radius keeps very low hills shaded too, since the radius
        // stays positive even when b.h is zero.
        SoftSpot(cr, b.c - b.w * 0.35, ridgeY - b.h * 0.6, b.w * 0.6, b.h * 0.8 + 10, lit, 0.55);
        SoftSpot(cr, b.c + b.w * 0.45, ridgeY - b.h * 0.3, b.w * 0.5, b.h * 0.7 + 10, dark, 0.35);
    }
    cairo_restore(cr);
}

// Draws an opaque cloud of puffs on a flat slab into a temporary group, then paints that group
// once with alpha. Applying alpha to the parts instead would show their overlaps as denser
// patches.
void PaintCloud(cairo_t* cr, double x, double y, double w, double h, Rgb light, Rgb shade, double alpha, uint32_t seed)
{
    SceneryRng rng(seed);
    struct Puff {
        double x, y, r;
    };
    std::vector<Puff> puffs;
    const double baseY = y + h * 0.78;
    const int n = 5;
    for (int i = 0; i < n; ++i) {
        const double t = (i + 0.5) / n;
        // t takes the values 0.1, 0.3, 0.5, 0.7 and 0.9, so hump is about 0.31 at the outer puffs
        // and 1 in the middle.
        const double hump = std::sin(t * M_PI);
        // For h = 100 the middle puff has a radius of 42 and the outer ones about 28, before the
        // random factor.
        const double r = h * (0.22 + 0.2 * hump) * rng.Range(0.85, 1.1);
        // The middle puff is lifted by 0.85 of its radius and so peaks 1.85 r above baseY. With r
        // = 0.42 h that is about 0.78 h, which brings the crown close to y.
        puffs.push_back({x + w * (0.14 + 0.72 * t) + rng.Range(-4, 4), baseY - r * (0.35 + 0.5 * hump), r});
    }
    // Rebuilds the outline from scratch, since filling and clipping both consume the path. dx and
    // dy shift it and grow widens it.
    auto shape = [&](double dx, double dy, double grow) {
        cairo_new_path(cr);
        for (const Puff& p : puffs) {
            // Without a new sub-path, cairo would draw a straight line from the end of one circle
            // to the start of the next.
            cairo_new_sub_path(cr);
            cairo_arc(cr, p.x + dx, p.y + dy, p.r + grow, 0, 2 * M_PI);
        }
        RoundedRect(cr, x + w * 0.08 + dx, baseY - h * 0.2 + dy, w * 0.84, h * 0.2 + grow, h * 0.1);
    };
    cairo_save(cr);
    cairo_push_group(cr);
    shape(0, 0, 0);
    // Under the winding rule overlapping circles count as one solid area. Even-odd would leave
    // holes where two of them overlap. The clip below follows the same rule.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    FillLinear(cr, 0, y, 0, y + h, {{0.1, light}, {0.62, Mix(light, shade, 0.45)}, {1, shade}});
    // Lit tops: the same puffs nudged up-left, brighter, kept inside the cloud.
    shape(0, 0, 0);
    cairo_clip(cr);
    for (const Puff& p : puffs)
        SoftSpot(cr, p.x - p.r * 0.3, p.y - p.r * 0.35, p.r * 0.8, p.r * 0.7, Lighter(light, 0.6), 0.65);
    // A soft shade along the belly.
    SoftSpot(cr, x + w * 0.6, baseY, w * 0.45, h * 0.18, shade, 0.5);
    cairo_reset_clip(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// Draws one leaf from its root at (x, y). Angles are in radians with y growing downwards, so
// negative angles point up. width is the half-width before the outline is shaped, and droop lowers
// the tip by that fraction of length.
void PaintFrond(cairo_t* cr, double x, double y, double angle, double length, double width, double droop,
                const Ramp& leaves)
{
    const Pt a{x, y};
    // The control point is raised by 0.12 of the length, so the frond arches before it falls. With
    // angle 0, length 100 and droop 0.25 the offsets from the root are (55, -12) for b and (100,
    // 25) for c.
    const Pt b{x + std::cos(angle) * length * 0.55, y + std::sin(angle) * length * 0.55 - length * 0.12};
    const Pt c{x + std::cos(angle) * length, y + std::sin(angle) * length + droop * length};
    std::vector<Pt> spine;
    std::vector<double> widths;
    const int n = 26;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        spine.push_back(Bezier(a, b, c, t));
        // The cap at 1 stops the sine from going negative, where a fractional power would give
        // NaN. The profile reaches zero at about t = 0.93, and the second factor slims the outer
        // part.
        const double profile = std::pow(std::sin(M_PI * std::min(1.0, t * 1.08)), 0.6) * (1 - 0.35 * t);
        // Leaflets: every other point pulled in, so the edge reads as a row of leaflets.
        const double notch = (i % 2 == 0) ? 1.0 : 0.55;
        // The floor of 0.3 keeps a sliver of ribbon where the profile vanishes, at the root and
        // near the tip.
        widths.push_back(std::max(0.3, width * profile * (i == 0 || i == n ? 0.2 : notch)));
    }
    Ribbon(cr, spine, widths);
    // The curve stays within the bounds of its three control points, so this box padded by width
    // covers the leaf. It is used for placing the gradient.
    double minX = std::min({a.x, b.x, c.x}) - width, minY = std::min({a.y, b.y, c.y}) - width;
    double maxX = std::max({a.x, b.x, c.x}) + width, maxY = std::max({a.y, b.y, c.y}) + width;
    LitFill(cr, leaves, minX, minY, maxX - minX, maxY - minY, 1.4);
    // The midrib.
    cairo_move_to(cr, a.x, a.y);
    // Handles two thirds of the way from each end to b give exactly the same quadratic curve in
    // cubic form, so the rib runs down the middle of the ribbon.
    cairo_curve_to(cr, a.x + (b.x - a.x) * 2 / 3, a.y + (b.y - a.y) * 2 / 3, c.x + (b.x - c.x) * 2 / 3,
                   c.y + (b.y - c.y) * 2 / 3, c.x, c.y);
    SetSource(cr, leaves.highlight, 0.55);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// Draws trunk, rear fronds, nuts and front fronds in that order, so the nuts sit inside the crown.
// The top is expected above the base, with topY less than baseY. Base and top must differ, because
// the ring directions are divided by the length of a spine step.
void PaintPalm(cairo_t* cr, double baseX, double baseY, double topX, double topY, double trunkWidth, double frondLength,
               const Ramp& trunk, const Ramp& leaves, uint32_t seed)
{
    SceneryRng rng(seed);
    const Pt a{baseX, baseY};
    // The control point covers 60% of the rise but just 15% of the sideways shift, so the trunk
    // starts steep and bends towards the top.
    const Pt b{baseX + (topX - baseX) * 0.15, baseY + (topY - baseY) * 0.6};
    const Pt c{topX, topY};
    std::vector<Pt> spine;
    std::vector<double> widths;
    const int n = 30;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        spine.push_back(Bezier(a, b, c, t));
        // The half-width tapers from 0.5 to 0.3 of trunkWidth, with a flare at the first point. A
        // trunkWidth of 20 gives 12.4 at the ground, about 9.9 one step up and 6 at the top.
        widths.push_back(trunkWidth * (0.5 - 0.2 * t) + (i == 0 ? trunkWidth * 0.12 : 0));
    }
    PaintShadow(cr, baseX + 8, baseY, trunkWidth * 1.6, trunkWidth * 0.35, 0.3);
    Ribbon(cr, spine, widths);
    LitFill(cr, trunk, std::min(baseX, topX) - trunkWidth, topY, std::fabs(topX - baseX) + 2 * trunkWidth, baseY - topY,
            1.8);
    // Rings of the trunk.
    for (int i = 2; i < n - 1; i += 2) {
        const Pt p = spine[i];
        const Pt q = spine[i + 1];
        const double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
        const double nx = -dy / len, ny = dx / len;
        const double w = widths[i] * 0.95;
        cairo_move_to(cr, p.x - nx * w, p.y - ny * w);
        // The handles are pushed half a spine step towards the crown, which bows the ring and
        // makes the trunk look round. The factor 0.95 on the width keeps the ring's ends inside
        // the outline.
        cairo_curve_to(cr, p.x - nx * w * 0.3 + dx * 0.5, p.y - ny * w * 0.3 + dy * 0.5, p.x + nx * w * 0.3 + dx * 0.5,
                       p.y + ny * w * 0.3 + dy * 0.5, p.x + nx * w, p.y + ny * w);
        SetSource(cr, trunk.outline, 0.55);
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
    }
    // Fronds behind, coconuts, fronds in front.
    const double back[] = {-2.6, -1.9, -1.2, -0.45};
    for (double ang : back)
        PaintFrond(cr, topX, topY, ang + rng.Range(-0.12, 0.12), frondLength * rng.Range(0.8, 0.95), frondLength * 0.13,
                   0.25, MakeRamp(Darker(leaves.base, 0.18)));
    const Ramp nut = MakeRamp(FromHex(0x7A4E24));
    for (int i = 0; i < 3; ++i) {
        // With a trunkWidth of 20 the nuts sit at -6.4, 0 and 6.4 with a radius of 4.4, so
        // neighbours overlap. The middle one hangs 3 units lower and is painted over the left one.
        const double cx = topX + (i - 1) * trunkWidth * 0.32, cy = topY + trunkWidth * 0.28 + (i == 1 ? 3 : 0);
        cairo_arc(cr, cx, cy, trunkWidth * 0.22, 0, 2 * M_PI);
        PaintBody(cr, nut, cx, cy, trunkWidth * 0.22, 1.2);
    }
    const double front[] = {-3.0, -2.3, -0.8, -0.1, 0.55, 2.6};
    for (double ang : front)
        PaintFrond(cr, topX, topY, ang + rng.Range(-0.1, 0.1), frondLength * rng.Range(0.9, 1.05), frondLength * 0.14,
                   ang > 0 && ang < 2 ? 0.15 : 0.32, leaves);
}

// Places 12 points around an ellipse at uneven radii, smooths them into a closed outline and adds
// light, shade and cracks inside it. cx is the middle and baseY the ground line.
void PaintRock(cairo_t* cr, double cx, double baseY, double w, double h, const Ramp& ramp, uint32_t seed)
{
    SceneryRng rng(seed);
    std::vector<Pt> pts;
    const int n = 12;
    const double cy = baseY - h * 0.5;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = rng.Range(0.82, 1.05);
        double px = cx + std::cos(a) * w * 0.5 * r;
        double py = cy + std::sin(a) * h * 0.5 * r;
        // Flattens the underside so the rock sits on the ground. With h = 100 and baseY = 200 the
        // lowest point could reach 202.5 and is held at 200.
        py = std::min(py, baseY);
        pts.push_back({px, py});
    }
    PaintShadow(cr, cx + w * 0.08, baseY - 2, w * 0.58, h * 0.12, 0.3);
    SmoothClosed(cr, pts);
    // Copied before the body is painted, so that the same outline can become the clip for the
    // facets. The copy is owned here and freed at the end.
    cairo_path_t* outline = cairo_copy_path(cr);
    PaintBody(cr, ramp, cx, cy, std::max(w, h) * 0.55, 2.0);
    // Facets and cracks, kept inside the rock.
    cairo_save(cr);
    cairo_append_path(cr, outline);
    cairo_clip(cr);
    SoftSpot(cr, cx - w * 0.2, cy - h * 0.25, w * 0.3, h * 0.22, ramp.highlight, 0.45);
    SoftSpot(cr, cx + w * 0.3, cy + h * 0.3, w * 0.35, h * 0.3, ramp.shade, 0.5);
    SetSource(cr, ramp.outline, 0.5);
    cairo_set_line_width(cr, 1.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int k = 0; k < 2; ++k) {
        // Each crack starts above the centre within the middle half of the width and runs down by
        // 0.3 h in two strokes. The sideways steps are fixed units and do not scale with the rock.
        double x0 = cx + rng.Range(-0.25, 0.25) * w, y0 = cy - h * rng.Range(0.05, 0.3);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x0 + rng.Range(4, 10), y0 + h * 0.15);
        cairo_line_to(cr, x0 + rng.Range(-2, 8), y0 + h * 0.3);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    cairo_path_destroy(outline);
}

// Builds the crown as a union of puffs and a rounded slab, then scatters flowers over it. A
// flowers count of zero or less draws none.
void PaintBush(cairo_t* cr, double cx, double baseY, double w, double h, const Ramp& leaves, int flowers,
               Rgb flowerColour, uint32_t seed)
{
    SceneryRng rng(seed);
    struct Puff {
        double x, y, r;
    };
    std::vector<Puff> puffs;
    // Puffs of uneven size along a dome, so the crown's edge is bumpy, not boxy.
    const int n = 9;
    for (int i = 0; i < n; ++i) {
        const double t = (i + 0.5) / n;
        const double hump = std::pow(std::sin(t * M_PI), 1.3);
        // Capping the base size at 1.6 h keeps a wide, low bush from getting oversized puffs: 200
        // by 80 uses 128, so a middle puff is about 28 before the random factor. Odd puffs come
        // out smaller than even ones, which makes the edge uneven.
        const double r =
            std::min(w, h * 1.6) * (0.12 + 0.1 * hump) * (i % 2 ? rng.Range(0.75, 0.9) : rng.Range(1.0, 1.15));
        puffs.push_back(
            {cx - w * 0.38 + w * 0.76 * t, baseY - r - std::max(0.0, h - 2 * r) * hump * rng.Range(0.8, 1.0), r});
    }
    PaintShadow(cr, cx + w * 0.06, baseY - 2, w * 0.55, h * 0.1, 0.3);
    auto shape = [&]() {
        cairo_new_path(cr);
        for (const Puff& p : puffs) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, p.x, p.y, p.r, 0, 2 * M_PI);
        }
        RoundedRect(cr, cx - w * 0.42, baseY - h * 0.55, w * 0.84, h * 0.55, h * 0.2);
    };
    // The outline under the union, then the fill, so inner puff edges do not show.
    shape();
    SetSource(cr, leaves.outline);
    // The stroke is centred on the edges. The fill covers its inner half, leaving a rim about 1.8
    // wide around the union.
    cairo_set_line_width(cr, 3.6);
    cairo_stroke(cr);
    shape();
    FillLinear(cr, cx - w * 0.4, baseY - h, cx + w * 0.2, baseY,
               {{0, leaves.light}, {0.5, leaves.base}, {1, leaves.shade}});
    cairo_save(cr);
    // The fill emptied the path, so the outline is built once more to serve as the clip for
    // highlights and leaf strokes.
    shape();
    cairo_clip(cr);
    for (const Puff& p : puffs) {
        SoftSpot(cr, p.x - p.r * 0.3, p.y - p.r * 0.35, p.r * 0.7, p.r * 0.55, leaves.highlight, 0.4);
        // Leaf strokes along the puff's lit edge.
        for (int k = 0; k < 3; ++k) {
            // The arcs start near 1.05, 1.35 and 1.65 times pi. With y growing downwards these lie
            // on the upper half of the puff, going from left to right.
            const double a = M_PI * (1.05 + 0.3 * k) + rng.Range(-0.1, 0.1);
            cairo_arc(cr, p.x, p.y, p.r * 0.72, a, a + 0.4);
            SetSource(cr, leaves.highlight, 0.45);
            cairo_set_line_width(cr, 1.6);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
    const Ramp fr = MakeRamp(flowerColour);
    for (int i = 0; i < flowers; ++i) {
        // The modulo keeps the index within the list. Several flowers may land on the same puff.
        const Puff& p = puffs[rng.Next() % puffs.size()];
        // Upper half of the puff again, at 0.6 of its radius, so a flower's centre lies on the
        // foliage. The clip is already lifted, so petals may reach past the edge.
        const double a = rng.Range(M_PI * 1.1, M_PI * 1.9);
        const double fx = p.x + std::cos(a) * p.r * 0.6, fy = p.y + std::sin(a) * p.r * 0.6;
        // Petals scale with the bush but stay at least 2.5: a width of 50 gives 2.5 instead of
        // 1.4, and 200 gives 5.6.
        const double pr = std::max(2.5, w * 0.028);
        for (int k = 0; k < 5; ++k) {
            const double pa = k * 2 * M_PI / 5;
            cairo_arc(cr, fx + std::cos(pa) * pr, fy + std::sin(pa) * pr, pr * 0.8, 0, 2 * M_PI);
            // The shading is centred on the flower and not on the petal, so the five petals are
            // lit as one shape.
            PaintBody(cr, fr, fx, fy, pr * 2, 0.8);
        }
        cairo_arc(cr, fx, fy, pr * 0.55, 0, 2 * M_PI);
        SetSource(cr, FromHex(0xFFE36A));
        cairo_fill(cr);
    }
}

// Draws a fan of six leaves growing from one point on the ground, in two passes so that neighbours
// overlap cleanly. Later leaves cover earlier ones.
void PaintBroadLeaves(cairo_t* cr, double cx, double baseY, double height, const Ramp& leaves, uint32_t seed)
{
    SceneryRng rng(seed);
    PaintShadow(cr, cx + 6, baseY - 2, height * 0.35, height * 0.06, 0.3);
    const double angles[] = {-2.55, -2.05, -1.7, -1.35, -0.95, -0.5};
    // The first pass takes leaves 0, 2 and 4 in a darker ramp and the second puts 1, 3 and 5 over
    // them, so each rear leaf lies next to a front one.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 6; ++i) {
            if ((i % 2) != pass)
                continue;
            const double ang = angles[i] + rng.Range(-0.08, 0.08);
            // Leaves 2 and 3 are the two nearest to vertical and get the greatest length, which
            // gives the plant a raised middle.
            const double len = height * (i == 2 || i == 3 ? 0.95 : 0.75) * rng.Range(0.9, 1.0);
            const Ramp r = pass == 0 ? MakeRamp(Darker(leaves.base, 0.15)) : leaves;
            // Stem.
            const Pt a{cx, baseY};
            const Pt tip{cx + std::cos(ang) * len, baseY + std::sin(ang) * len};
            const Pt ctrl{cx + std::cos(ang) * len * 0.5, baseY + std::sin(ang) * len * 0.5 - len * 0.15};
            std::vector<Pt> spine;
            std::vector<double> widths;
            const int n = 22;
            for (int k = 0; k <= n; ++k) {
                const double t = double(k) / n;
                spine.push_back(Bezier(a, ctrl, tip, t));
                // The first 30% of the spine is a thin stem, and the blade swells and closes over
                // the rest. For len = 100 the half-width is 2.15 on the stem and peaks at 14.5
                // around t = 0.65.
                const double leaf = t < 0.3 ? 0.05 : std::pow(std::sin(M_PI * (t - 0.3) / 0.7), 0.7);
                widths.push_back(1.5 + len * 0.13 * leaf);
            }
            Ribbon(cr, spine, widths);
            LitFill(cr, r, cx - len, baseY - len, 2 * len, len, 1.5);
            cairo_move_to(cr, a.x, a.y);
            cairo_curve_to(cr, a.x + (ctrl.x - a.x) * 2 / 3, a.y + (ctrl.y - a.y) * 2 / 3,
                           tip.x + (ctrl.x - tip.x) * 2 / 3, tip.y + (ctrl.y - tip.y) * 2 / 3, tip.x, tip.y);
            SetSource(cr, r.highlight, 0.6);
            cairo_set_line_width(cr, 1.4);
            cairo_stroke(cr);
            // Veins.
            for (int k = 8; k < n - 1; k += 3) {
                const Pt p = spine[k];
                const Pt q = spine[k + 1];
                const double dx = q.x - p.x, dy = q.y - p.y, l = std::hypot(dx, dy);
                const double nx = -dy / l, ny = dx / l;
                for (int side = -1; side <= 1; side += 2) {
                    cairo_move_to(cr, p.x, p.y);
                    // side mirrors the vein across the midrib. It ends at 85% of the half-width to
                    // stay inside the outline, and leans forward by one and a half spine steps
                    // towards the tip.
                    cairo_line_to(cr, p.x + side * nx * widths[k] * 0.85 + dx * 1.5,
                                  p.y + side * ny * widths[k] * 0.85 + dy * 1.5);
                }
                SetSource(cr, r.shade, 0.55);
                cairo_set_line_width(cr, 0.9);
                cairo_stroke(cr);
            }
        }
    }
}

// Layers a planked box, a raised frame, a diagonal brace and nails. x and y are the top left
// corner here, unlike the painters that take a centre and a ground line.
void PaintCrate(cairo_t* cr, double x, double y, double w, double h, const Ramp& wood)
{
    PaintShadow(cr, x + w * 0.55, y + h - 1, w * 0.6, h * 0.1, 0.3);
    RoundedRect(cr, x, y, w, h, 3);
    LitFill(cr, wood, x, y, w, h, 2.0);
    // Planks.
    SetSource(cr, wood.outline, 0.6);
    cairo_set_line_width(cr, 1.2);
    // Three grooves at quarter heights divide the front into four planks. They are gathered into
    // one path and stroked together.
    for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, x + 3, y + h * i / 4);
        cairo_line_to(cr, x + w - 3, y + h * i / 4);
    }
    cairo_stroke(cr);
    // Frame boards and a brace.
    const double b = std::max(5.0, w * 0.12);
    // Both rectangles run in the same direction, so the winding rule would fill the whole front.
    // Even-odd leaves out the inner one and yields a frame.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, x + 1, y + 1, w - 2, h - 2);
    cairo_rectangle(cr, x + b, y + b, w - 2 * b, h - 2 * b);
    const Ramp frame = MakeRamp(Lighter(wood.base, 0.12));
    LitFill(cr, frame, x, y, w, h, 1.4);
    // The fill rule stays on the context, so it is put back before other shapes are filled.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_move_to(cr, x + b, y + h - b - b * 0.4);
    cairo_line_to(cr, x + b + b * 0.4, y + h - b);
    cairo_line_to(cr, x + w - b, y + b + b * 0.4);
    cairo_line_to(cr, x + w - b - b * 0.4, y + b);
    cairo_close_path(cr);
    LitFill(cr, frame, x, y, w, h, 1.2);
    // Nails.
    const double nails[][2] = {{b / 2, b / 2}, {w - b / 2, b / 2}, {b / 2, h - b / 2}, {w - b / 2, h - b / 2}};
    for (const auto& nl : nails) {
        cairo_arc(cr, x + nl[0], y + nl[1], 1.4, 0, 2 * M_PI);
        SetSource(cr, wood.outline);
        cairo_fill(cr);
    }
    SoftSpot(cr, x + w * 0.3, y + h * 0.2, w * 0.3, h * 0.15, wood.highlight, 0.35);
}

// The body is drawn first and its outline reused as a clip for staves and bands, then the lid goes
// over the top edge. w is a nominal width: the sides bulge to about 0.525 w from the centre, a
// little more than half.
void PaintBarrel(cairo_t* cr, double cx, double baseY, double w, double h, const Ramp& wood, const Ramp& bands)
{
    const double top = baseY - h;
    PaintShadow(cr, cx + w * 0.1, baseY - 1, w * 0.62, h * 0.08, 0.3);
    cairo_move_to(cr, cx - w * 0.42, top + h * 0.08);
    cairo_curve_to(cr, cx - w * 0.56, top + h * 0.35, cx - w * 0.56, top + h * 0.65, cx - w * 0.42, baseY - h * 0.06);
    cairo_curve_to(cr, cx - w * 0.2, baseY + 1, cx + w * 0.2, baseY + 1, cx + w * 0.42, baseY - h * 0.06);
    cairo_curve_to(cr, cx + w * 0.56, top + h * 0.65, cx + w * 0.56, top + h * 0.35, cx + w * 0.42, top + h * 0.08);
    cairo_close_path(cr);
    cairo_path_t* body = cairo_copy_path(cr);
    // The line is horizontal, so shading varies only across the barrel. The lightest stop sits at
    // 30%, left of the centre, which makes the side look rounded.
    cairo_pattern_t* g = cairo_pattern_create_linear(cx - w * 0.5, 0, cx + w * 0.5, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, wood.base.r, wood.base.g, wood.base.b);
    cairo_pattern_add_color_stop_rgb(g, 0.3, wood.light.r, wood.light.g, wood.light.b);
    cairo_pattern_add_color_stop_rgb(g, 1, wood.shade.r, wood.shade.g, wood.shade.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetSource(cr, wood.outline);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_append_path(cr, body);
    cairo_clip(cr);
    SetSource(cr, wood.outline, 0.45);
    cairo_set_line_width(cr, 1.1);
    for (int i = -2; i <= 2; ++i) {
        // Stave lines spread from 0.17 w apart at the ends towards the 0.23 w handles in the
        // middle, following the bulge.
        cairo_move_to(cr, cx + i * w * 0.17, top);
        cairo_curve_to(cr, cx + i * w * 0.23, top + h * 0.4, cx + i * w * 0.23, top + h * 0.6, cx + i * w * 0.17,
                       baseY);
    }
    cairo_stroke(cr);
    for (double f : {0.2, 0.78}) {
        // The rectangle is deliberately wider than the barrel, and the clip trims it to the curved
        // sides. No outline is asked for, since its ends would lie outside the clip.
        cairo_rectangle(cr, cx - w, top + h * f, 2 * w, h * 0.09);
        LitFill(cr, bands, cx - w * 0.5, top + h * f, w, h * 0.09, 0);
    }
    cairo_restore(cr);
    cairo_path_destroy(body);
    cairo_save(cr);
    cairo_translate(cr, cx, top + h * 0.08);
    cairo_scale(cr, w * 0.42, h * 0.07);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path is not part of the saved state, so the ellipse survives the restore. Leaving the
    // scaled space before the lid is painted keeps its outline equally thick all round.
    cairo_restore(cr);
    LitFill(cr, MakeRamp(Lighter(wood.base, 0.2)), cx - w * 0.4, top, w * 0.8, h * 0.15, 1.6);
    SoftSpot(cr, cx - w * 0.18, top + h * 0.4, w * 0.12, h * 0.25, wood.highlight, 0.35);
}

// Stacks three flame shapes at scales 1, 0.7 and 0.4 over a glow, going from the given colour to
// near white at the core. They share the point (cx, baseY). phase sets the lean of the tips, so
// different values give different flames.
void PaintFlame(cairo_t* cr, double cx, double baseY, double w, double h, Rgb colour, double phase)
{
    PaintGlow(cr, cx, baseY - h * 0.4, h * 1.1, colour, 0.45);
    const Rgb layers[3] = {colour, Mix(colour, FromHex(0xFFE680), 0.7), FromHex(0xFFFBE6)};
    for (int i = 0; i < 3; ++i) {
        const double s = 1.0 - i * 0.3;
        // Only the tip moves, by at most 0.12 w: 2.4 units for a width of 20. Adding i gives the
        // layers different leans.
        const double sway = std::sin(phase + i) * w * 0.12;
        const double fw = w * 0.5 * s, fh = h * s;
        cairo_move_to(cr, cx, baseY);
        cairo_curve_to(cr, cx - fw * 1.2, baseY - fh * 0.1, cx - fw * 0.8, baseY - fh * 0.6, cx + sway, baseY - fh);
        cairo_curve_to(cr, cx + fw * 0.8, baseY - fh * 0.6, cx + fw * 1.2, baseY - fh * 0.1, cx, baseY);
        cairo_close_path(cr);
        SetSource(cr, layers[i], 0.95);
        cairo_fill(cr);
    }
}

// Lantern and Torch have their own branches that return early, and any other style falls through
// to the brazier. Dimensions derive mostly from height, with post for the support and metal for
// the fittings.
void PaintLamp(cairo_t* cr, LampStyle style, double cx, double baseY, double height, const Ramp& post,
               const Ramp& metal, Rgb flame)
{
    // Base unit for thickness: a height of 100 gives 8.
    const double pw = height * 0.08;
    PaintShadow(cr, cx + pw, baseY - 2, pw * 3.0, pw * 0.7, 0.3);
    if (style == LampStyle::Lantern) {
        const double top = baseY - height;
        RoundedRect(cr, cx - pw / 2, top + height * 0.06, pw, height * 0.94, pw * 0.3);
        LitFill(cr, post, cx - pw / 2, top, pw, height, 1.6);
        // Arm with the hanging lantern.
        RoundedRect(cr, cx - pw / 2, top + height * 0.06, height * 0.32, pw * 0.55, 2);
        LitFill(cr, post, cx, top, height * 0.3, pw, 1.4);
        // For a height of 100 the arm ends 28 to the right of cx and the lantern hangs at 24, just
        // inside that end, with its top 20 below the top of the lamp.
        const double lx = cx + height * 0.24, ly = top + height * 0.2;
        cairo_move_to(cr, lx, top + height * 0.06 + pw * 0.5);
        cairo_line_to(cr, lx, ly);
        SetSource(cr, metal.outline);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        const double lw = height * 0.15, lh = height * 0.2;
        // The glow goes down before cap, glass and base, so it surrounds them without washing out
        // their outlines.
        PaintGlow(cr, lx, ly + lh * 0.6, lh * 1.6, flame, 0.55);
        // Cap, glass, base.
        cairo_move_to(cr, lx - lw * 0.6, ly + lh * 0.18);
        cairo_line_to(cr, lx, ly);
        cairo_line_to(cr, lx + lw * 0.6, ly + lh * 0.18);
        cairo_close_path(cr);
        LitFill(cr, metal, lx - lw, ly, 2 * lw, lh * 0.2, 1.2);
        RoundedRect(cr, lx - lw / 2, ly + lh * 0.18, lw, lh * 0.7, 2);
        cairo_pattern_t* g = cairo_pattern_create_radial(lx, ly + lh * 0.55, 1, lx, ly + lh * 0.55, lw * 0.8);
        cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.98, 0.85);
        cairo_pattern_add_color_stop_rgb(g, 1, flame.r, flame.g, flame.b);
        cairo_set_source(cr, g);
        // Keeping the path lets the metal frame be stroked along the exact edge of the glass.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        SetSource(cr, metal.outline);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        // The centre bar uses the metal source and line width still set from the frame stroke.
        cairo_move_to(cr, lx, ly + lh * 0.18);
        cairo_line_to(cr, lx, ly + lh * 0.88);
        cairo_stroke(cr);
        RoundedRect(cr, lx - lw * 0.6, ly + lh * 0.86, lw * 1.2, lh * 0.14, 2);
        LitFill(cr, metal, lx - lw, ly + lh * 0.8, 2 * lw, lh * 0.2, 1.2);
        // Rope coil at the foot of the post.
        return;
    }
    if (style == LampStyle::Torch) {
        // The pole takes 78% of the height and the flame's 0.22 fills the rest, so the flame's tip
        // lies at baseY - height.
        const double top = baseY - height * 0.78;
        cairo_move_to(cr, cx - pw * 0.35, baseY);
        cairo_line_to(cr, cx - pw * 0.5, top);
        cairo_line_to(cr, cx + pw * 0.5, top);
        cairo_line_to(cr, cx + pw * 0.35, baseY);
        cairo_close_path(cr);
        LitFill(cr, post, cx - pw, top, 2 * pw, height, 1.6);
        // Wrapped head.
        RoundedRect(cr, cx - pw * 0.8, top - pw * 0.2, pw * 1.6, pw * 1.8, pw * 0.4);
        LitFill(cr, metal, cx - pw, top, 2 * pw, pw * 2, 1.4);
        SetSource(cr, metal.outline, 0.6);
        cairo_set_line_width(cr, 1);
        for (int i = 1; i < 4; ++i) {
            // The left end is higher than the right by 0.2 pw, so the bindings slant across the
            // head.
            cairo_move_to(cr, cx - pw * 0.8, top - pw * 0.2 + i * pw * 0.45);
            cairo_line_to(cr, cx + pw * 0.8, top + i * pw * 0.45);
        }
        cairo_stroke(cr);
        PaintFlame(cr, cx, top, height * 0.2, height * 0.22, flame, 0.7);
        return;
    }
    // Brazier: a stone pedestal with a metal bowl of fire.
    const double bowlY = baseY - height * 0.62;
    cairo_move_to(cr, cx - pw * 1.2, baseY);
    cairo_line_to(cr, cx - pw * 0.8, bowlY);
    cairo_line_to(cr, cx + pw * 0.8, bowlY);
    cairo_line_to(cr, cx + pw * 1.2, baseY);
    cairo_close_path(cr);
    LitFill(cr, post, cx - pw * 1.2, bowlY, pw * 2.4, height * 0.62, 1.8);
    RoundedRect(cr, cx - pw * 1.8, baseY - pw * 0.8, pw * 3.6, pw * 0.8, 2);
    LitFill(cr, post, cx - pw * 2, baseY - pw, pw * 4, pw, 1.4);
    const double bw = height * 0.3;
    // The fire is painted before the bowl, whose front then hides the root of the flame.
    PaintFlame(cr, cx, bowlY - 2, bw * 0.9, height * 0.32, flame, 0.2);
    cairo_move_to(cr, cx - bw * 0.5, bowlY - 4);
    cairo_curve_to(cr, cx - bw * 0.45, bowlY + bw * 0.35, cx + bw * 0.45, bowlY + bw * 0.35, cx + bw * 0.5, bowlY - 4);
    cairo_close_path(cr);
    LitFill(cr, metal, cx - bw * 0.5, bowlY - 4, bw, bw * 0.3, 1.6);
    SoftSpot(cr, cx - bw * 0.2, bowlY + 2, bw * 0.15, bw * 0.06, metal.highlight, 0.5);
}

// Draws one of two figures on the same ground line: a single stone head when idol is true,
// otherwise a post with two faces and wings. Features are placed as fractions of w and h, and s =
// -1 and 1 mirror the paired parts.
void PaintCarving(cairo_t* cr, double cx, double baseY, double w, double h, const Ramp& material, Rgb eyes, bool idol)
{
    const double top = baseY - h;
    PaintShadow(cr, cx + w * 0.12, baseY - 2, w * 0.6, h * 0.06, 0.3);
    if (idol) {
        // A stone head: broad brow, long nose, flat chin.
        cairo_move_to(cr, cx - w * 0.38, baseY);
        cairo_curve_to(cr, cx - w * 0.44, top + h * 0.5, cx - w * 0.48, top + h * 0.1, cx - w * 0.2, top + h * 0.04);
        cairo_curve_to(cr, cx, top - h * 0.01, cx + w * 0.2, top + h * 0.02, cx + w * 0.4, top + h * 0.1);
        cairo_curve_to(cr, cx + w * 0.48, top + h * 0.45, cx + w * 0.42, top + h * 0.8, cx + w * 0.38, baseY);
        cairo_close_path(cr);
        LitFill(cr, material, cx - w / 2, top, w, h, 2.0);
        const double ey = top + h * 0.36;
        // Brow.
        RoundedRect(cr, cx - w * 0.36, ey - h * 0.1, w * 0.72, h * 0.08, 3);
        LitFill(cr, MakeRamp(Lighter(material.base, 0.15)), cx - w * 0.36, ey - h * 0.1, w * 0.72, h * 0.08, 1.2);
        for (int s = -1; s <= 1; s += 2) {
            cairo_save(cr);
            cairo_translate(cr, cx + s * w * 0.18, ey + h * 0.03);
            cairo_scale(cr, w * 0.11, h * 0.05);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            // Restoring before the fill is harmless because the ellipse is already in the path and
            // the path is not restored. The glow then follows in normal, unscaled space.
            cairo_restore(cr);
            SetSource(cr, material.outline);
            cairo_fill(cr);
            PaintGlow(cr, cx + s * w * 0.18, ey + h * 0.03, w * 0.14, eyes, 0.9);
        }
        // Nose and mouth.
        cairo_move_to(cr, cx, ey);
        cairo_line_to(cr, cx - w * 0.08, ey + h * 0.25);
        cairo_line_to(cr, cx + w * 0.08, ey + h * 0.25);
        cairo_close_path(cr);
        LitFill(cr, MakeRamp(Darker(material.base, 0.1)), cx - w * 0.1, ey, w * 0.2, h * 0.25, 1.2);
        RoundedRect(cr, cx - w * 0.2, ey + h * 0.34, w * 0.4, h * 0.07, 3);
        SetSource(cr, material.outline);
        cairo_fill(cr);
        SoftSpot(cr, cx - w * 0.2, top + h * 0.2, w * 0.18, h * 0.1, material.highlight, 0.35);
        return;
    }
    // A totem: two stacked faces and little wings.
    const double wingY = top + h * 0.18;
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, cx + s * w * 0.25, wingY);
        cairo_line_to(cr, cx + s * w * 0.5, wingY - h * 0.06);
        cairo_line_to(cr, cx + s * w * 0.44, wingY + h * 0.08);
        cairo_line_to(cr, cx + s * w * 0.25, wingY + h * 0.1);
        cairo_close_path(cr);
        LitFill(cr, material, cx - w / 2, wingY - h * 0.06, w, h * 0.16, 1.6);
    }
    RoundedRect(cr, cx - w * 0.28, top, w * 0.56, h, w * 0.12);
    LitFill(cr, material, cx - w * 0.28, top, w * 0.56, h, 2.0);
    const Rgb paint[2] = {FromHex(0xD9482B), FromHex(0x2F8FB8)};
    for (int f = 0; f < 2; ++f) {
        // With h = 100 the faces span 12 to 50 and 57 to 95, which leaves a gap between them and a
        // margin at both ends.
        const double fy = top + h * (0.12 + f * 0.45);
        const double fh = h * 0.38;
        // Eyes.
        for (int s = -1; s <= 1; s += 2) {
            cairo_arc(cr, cx + s * w * 0.11, fy + fh * 0.3, w * 0.075, 0, 2 * M_PI);
            SetSource(cr, FromHex(0xF3E9D2));
            cairo_fill_preserve(cr);
            SetSource(cr, material.outline);
            cairo_set_line_width(cr, 1.4);
            cairo_stroke(cr);
            cairo_arc(cr, cx + s * w * 0.11 + 1, fy + fh * 0.32, w * 0.035, 0, 2 * M_PI);
            // Only the upper face gets the eye colour. The lower one has plain dark pupils.
            SetSource(cr, f == 0 ? eyes : material.outline);
            cairo_fill(cr);
        }
        // Brow band, nose, mouth.
        RoundedRect(cr, cx - w * 0.24, fy + fh * 0.04, w * 0.48, fh * 0.09, 2);
        SetSource(cr, paint[f], 0.9);
        cairo_fill(cr);
        cairo_move_to(cr, cx, fy + fh * 0.35);
        cairo_line_to(cr, cx - w * 0.05, fy + fh * 0.6);
        cairo_line_to(cr, cx + w * 0.05, fy + fh * 0.6);
        cairo_close_path(cr);
        SetSource(cr, material.shade);
        cairo_fill(cr);
        RoundedRect(cr, cx - w * 0.15, fy + fh * 0.7, w * 0.3, fh * 0.16, 3);
        SetSource(cr, material.outline);
        cairo_fill(cr);
        for (int t = -1; t <= 1; ++t) {
            // Three teeth, 0.05 w wide and 0.07 w apart, hang from the top edge of the mouth and
            // cover a bit less than half its height.
            cairo_rectangle(cr, cx + t * w * 0.07 - w * 0.025, fy + fh * 0.7, w * 0.05, fh * 0.07);
            SetSource(cr, FromHex(0xF3E9D2));
            cairo_fill(cr);
        }
    }
    SoftSpot(cr, cx - w * 0.12, top + h * 0.15, w * 0.1, h * 0.2, material.highlight, 0.35);
}

// Draws a fluted pillar with end blocks when pillar is true, otherwise a tapering spike. The seed
// affects just the spike, whose bands are jittered. The pillar looks the same for any seed.
void PaintColumn(cairo_t* cr, double cx, double baseY, double w, double h, const Ramp& material, bool pillar,
                 uint32_t seed)
{
    SceneryRng rng(seed);
    const double top = baseY - h;
    PaintShadow(cr, cx + w * 0.15, baseY - 2, w * 0.7, h * 0.04, 0.3);
    if (!pillar) {
        cairo_move_to(cr, cx - w * 0.5, baseY);
        cairo_curve_to(cr, cx - w * 0.35, baseY - h * 0.4, cx - w * 0.12, top + h * 0.2, cx - 2, top);
        cairo_curve_to(cr, cx + 2, top - 2, cx + 4, top, cx + 4, top + 2);
        cairo_curve_to(cr, cx + w * 0.12, top + h * 0.25, cx + w * 0.35, baseY - h * 0.35, cx + w * 0.5, baseY);
        cairo_close_path(cr);
        cairo_path_t* body = cairo_copy_path(cr);
        LitFill(cr, material, cx - w / 2, top, w, h, 2.0);
        cairo_save(cr);
        cairo_append_path(cr, body);
        cairo_clip(cr);
        SetSource(cr, material.shade, 0.6);
        cairo_set_line_width(cr, 1.3);
        for (int i = 1; i < 7; ++i) {
            // Six bands at sevenths of the height, each moved by up to 3 units. They run past both
            // sides and sag by a few units, and the clip cuts them to the spike's outline.
            const double y = top + h * i / 7.0 + rng.Range(-3, 3);
            cairo_move_to(cr, cx - w, y);
            cairo_curve_to(cr, cx - w * 0.2, y + 5, cx + w * 0.2, y + 5, cx + w, y);
            cairo_stroke(cr);
        }
        SoftSpot(cr, cx - w * 0.15, top + h * 0.5, w * 0.12, h * 0.4, material.highlight, 0.4);
        cairo_restore(cr);
        cairo_path_destroy(body);
        return;
    }
    // Height of each end block: 9 for h = 100, leaving 82 for the shaft between them.
    const double cap = h * 0.09;
    RoundedRect(cr, cx - w * 0.34, top + cap, w * 0.68, h - 2 * cap, 2);
    cairo_path_t* shaft = cairo_copy_path(cr);
    LitFill(cr, material, cx - w * 0.34, top, w * 0.68, h, 2.0);
    cairo_save(cr);
    cairo_append_path(cr, shaft);
    cairo_clip(cr);
    for (int i = -2; i <= 2; ++i) {
        cairo_move_to(cr, cx + i * w * 0.12, top + cap);
        cairo_line_to(cr, cx + i * w * 0.12, baseY - cap);
        SetSource(cr, material.shade, 0.7);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
        cairo_move_to(cr, cx + i * w * 0.12 - 2, top + cap);
        cairo_line_to(cr, cx + i * w * 0.12 - 2, baseY - cap);
        SetSource(cr, material.highlight, 0.35);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    // A crack and some moss.
    cairo_move_to(cr, cx + w * 0.2, top + h * 0.3);
    cairo_line_to(cr, cx + w * 0.05, top + h * 0.42);
    cairo_line_to(cr, cx + w * 0.15, top + h * 0.52);
    SetSource(cr, material.outline, 0.8);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_path_destroy(shaft);
    // The end blocks are wider than the shaft and painted last, outside the clip, so they cover
    // its ends.
    RoundedRect(cr, cx - w * 0.5, top, w, cap, 3);
    LitFill(cr, material, cx - w / 2, top, w, cap, 1.8);
    RoundedRect(cr, cx - w * 0.5, baseY - cap, w, cap, 3);
    LitFill(cr, material, cx - w / 2, baseY - cap, w, cap, 1.8);
}

// Stands five prisms in front of a glow and hides their feet behind two small rocks. The ramp for
// the faces is derived from the one colour given.
void PaintCrystals(cairo_t* cr, double cx, double baseY, double w, double h, Rgb colour, uint32_t seed)
{
    SceneryRng rng(seed);
    PaintGlow(cr, cx, baseY - h * 0.45, h * 0.6, colour, 0.4);
    const Ramp ramp = MakeRamp(colour);
    // Proportions of one crystal: dx and wid are multiplied by w, len by h, and ang is a lean in
    // radians. wid counts from the middle to one side.
    struct C {
        double dx, ang, len, wid;
    };
    // The order is the paint order, so the short upright crystal in the middle ends up in front.
    // Those left of centre lean left and those to the right lean right, which fans the group out.
    const C crystals[] = {{-0.28, -0.5, 0.55, 0.13},
                          {0.26, 0.45, 0.6, 0.13},
                          {-0.1, -0.15, 0.95, 0.18},
                          {0.12, 0.2, 0.75, 0.15},
                          {0.0, 0.0, 0.45, 0.12}};
    for (const C& c : crystals) {
        const double ang = c.ang + rng.Range(-0.05, 0.05);
        const double bx = cx + c.dx * w, by = baseY;
        const double len = c.len * h, wid = c.wid * w;
        cairo_save(cr);
        cairo_translate(cr, bx, by);
        // The crystal turns about its foot, which is now the origin with up as negative y. The
        // gradients below are set in this turned space, so the shading leans with the crystal.
        cairo_rotate(cr, ang);
        // Two faces of a prism with a pointed tip.
        cairo_move_to(cr, -wid, 0);
        cairo_line_to(cr, -wid, -len * 0.8);
        cairo_line_to(cr, 0, -len);
        cairo_line_to(cr, 0, 0);
        cairo_close_path(cr);
        FillLinear(cr, -wid, -len, 0, 0, {{0, ramp.highlight}, {1, ramp.light}});
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 0, -len);
        cairo_line_to(cr, wid, -len * 0.8);
        cairo_line_to(cr, wid, 0);
        cairo_close_path(cr);
        FillLinear(cr, 0, -len, wid, 0, {{0, ramp.base}, {1, ramp.shade}});
        // The outline is left open along the bottom, so no line is drawn across the foot.
        cairo_move_to(cr, -wid, 0);
        cairo_line_to(cr, -wid, -len * 0.8);
        cairo_line_to(cr, 0, -len);
        cairo_line_to(cr, wid, -len * 0.8);
        cairo_line_to(cr, wid, 0);
        SetSource(cr, ramp.outline);
        cairo_set_line_width(cr, 1.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        cairo_move_to(cr, -wid * 0.55, -len * 0.15);
        cairo_line_to(cr, -wid * 0.55, -len * 0.7);
        SetSource(cr, FromHex(0xFFFFFF), 0.7);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    // Rubble at the foot.
    PaintRock(cr, cx - w * 0.3, baseY + 2, w * 0.3, h * 0.12, MakeRamp(FromHex(0x5A5560)), seed + 1);
    PaintRock(cr, cx + w * 0.3, baseY + 2, w * 0.25, h * 0.1, MakeRamp(FromHex(0x5A5560)), seed + 2);
}

// Places a starfish to the right and a fan-shaped shell to the left of cx, both sized from w
// alone.
void PaintShells(cairo_t* cr, double cx, double baseY, double w, const Ramp& shell, const Ramp& star)
{
    // Starfish.
    const double sx = cx + w * 0.2, sy = baseY - w * 0.22, sr = w * 0.24;
    PaintShadow(cr, sx + 3, sy + sr * 0.5, sr * 1.1, sr * 0.35, 0.3);
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5 + 0.2;
        // Ten corners, 36 degrees apart, alternate between arm tips and the notches between them.
        // With w = 100 the radii are 24 and 10.8. The 0.8 on y flattens the star as if it lay on
        // the ground.
        const double r = (i % 2 == 0) ? sr : sr * 0.45;
        const double px = sx + std::cos(a) * r, py = sy + std::sin(a) * r * 0.8;
        if (i == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    PaintBody(cr, star, sx, sy, sr, 1.8);
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 2 * M_PI / 5 + 0.2;
        for (int k = 1; k <= 3; ++k) {
            // The dots sit at 25, 50 and 75% of an arm. The factor 0.2 on y is 0.25 times the
            // star's 0.8 flattening, which keeps them on the arm's centre line.
            cairo_arc(cr, sx + std::cos(a) * sr * 0.25 * k, sy + std::sin(a) * sr * 0.2 * k, 1.2, 0, 2 * M_PI);
            SetSource(cr, star.highlight, 0.8);
            cairo_fill(cr);
        }
    }
    // Scallop shell.
    const double hx = cx - w * 0.22, hy = baseY - 3, hr = w * 0.2;
    PaintShadow(cr, hx + 3, hy, hr * 1.1, hr * 0.25, 0.3);
    cairo_move_to(cr, hx, hy);
    // Because a current point exists, cairo joins it to the start of the arc. Closing draws the
    // other straight edge, giving a fan of about 137 degrees that opens upwards from the hinge.
    cairo_arc(cr, hx, hy, hr, M_PI * 1.12, M_PI * 1.88);
    cairo_close_path(cr);
    PaintBody(cr, shell, hx, hy - hr * 0.5, hr, 1.6);
    SetSource(cr, shell.outline, 0.6);
    cairo_set_line_width(cr, 1);
    for (int i = 1; i < 6; ++i) {
        // Ribs fall at sixths of the fan's angle. Both ends are left out, as those edges already
        // carry the outline.
        const double a = M_PI * (1.12 + 0.76 * i / 6);
        cairo_move_to(cr, hx, hy);
        cairo_line_to(cr, hx + std::cos(a) * hr, hy + std::sin(a) * hr);
    }
    cairo_stroke(cr);
    // The hinge tab comes last, so it covers the point where the ribs meet.
    RoundedRect(cr, hx - hr * 0.25, hy - 3, hr * 0.5, 5, 2);
    LitFill(cr, shell, hx - hr * 0.25, hy - 3, hr * 0.5, 5, 1.2);
}

}  // namespace Builder
