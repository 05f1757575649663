/*
 * Provides the colour arithmetic and the basic cairo strokes for drawing pictures. Tones are made
 * by converting a colour to HSL, moving its lightness and converting back; MakeRamp builds its
 * five tones this way for PaintBody to use. The painters draw on the caller's context. PaintBody
 * consumes a path the caller has set, RoundedRect only adds one, and the highlight, shadow and
 * glow build their own circle and so expect no path to be pending.
 */
#include "tools/datasetbuilder/Paint.h"

#include <algorithm>
#include <cmath>

namespace Builder {

namespace {

struct Hsl {
    double h, s, l;
};

// Hue comes out as a fraction of a full turn, 0 to 1. A grey keeps hue and saturation at zero,
// which also avoids dividing by a zero spread.
Hsl ToHsl(Rgb c)
{
    const double mx = std::max({c.r, c.g, c.b});
    const double mn = std::min({c.r, c.g, c.b});
    Hsl out{0, 0, (mx + mn) / 2};
    const double d = mx - mn;
    if (d > 1e-9) {
        out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == c.r)
            out.h = std::fmod((c.g - c.b) / d + 6, 6);
        else if (mx == c.g)
            out.h = (c.b - c.r) / d + 2;
        else
            out.h = (c.r - c.g) / d + 4;
        out.h /= 6;
    }
    return out;
}

// Gives one channel's value at hue position t between the low level p and the high level q: a rise
// over the first sixth, q up to a half, a fall up to two thirds, then p. The wrap lets FromHsl
// pass positions a third of a turn either side of the hue.
double HueToChannel(double p, double q, double t)
{
    t = t - std::floor(t);
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

Rgb FromHsl(Hsl c)
{
    if (c.s <= 1e-9)
        return {c.l, c.l, c.l};
    const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
    const double p = 2 * c.l - q;
    return {HueToChannel(p, q, c.h + 1.0 / 3), HueToChannel(p, q, c.h), HueToChannel(p, q, c.h - 1.0 / 3)};
}

}  // namespace

Rgb FromHex(uint32_t rgb) { return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0}; }

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Closes a share of the gap to white: lightness 0.5 with an amount of 0.3 becomes 0.65.
Rgb Lighter(Rgb c, double amount)
{
    Hsl h = ToHsl(c);
    h.l += (1 - h.l) * amount;
    return FromHsl(h);
}

// Takes away a share of the lightness: 0.5 with an amount of 0.25 becomes 0.375.
Rgb Darker(Rgb c, double amount)
{
    Hsl h = ToHsl(c);
    h.l *= 1 - amount;
    return FromHsl(h);
}

void SetSource(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

Ramp MakeRamp(Rgb base)
{
    Hsl h = ToHsl(base);
    // Keep colours saturated but not neon.
    h.s = std::min(h.s, 0.85);
    // The base tone is the capped colour too, not the one passed in: pure red comes out as about
    // (0.925, 0.075, 0.075).
    const Rgb b = FromHsl(h);
    return {Lighter(b, 0.75), Lighter(b, 0.3), b, Darker(b, 0.25), Darker(b, 0.45)};
}

Rgb BirdColor(int colour)
{
    // The game's colour table; white is kept a touch warm and the near-black a deep
    // violet-grey so both still show shading.
    static const uint32_t kColors[7] = {0xF4F1EA, 0xFF2020, 0xFFE718, 0x3CC22A, 0x2948CB, 0xFF6FC8, 0x3A3346};
    // Numbers outside the table take the nearest end, so 9 gives the near-black.
    return FromHex(kColors[std::clamp(colour, 0, 6)]);
}

Ramp BirdRamp(int colour) { return MakeRamp(BirdColor(colour)); }

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), surface_(NewPicture(width, height)), cr_(cairo_create(surface_))
{
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas()
{
    // The context goes first, as it draws on the surface.
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::Save(DataSet& set, const std::string& section, const std::string& folder, const BankEntry& entry)
{
    set.AddImage(section, folder, entry, surface_);
}

void PaintBody(cairo_t* cr, const Ramp& ramp, double cx, double cy, double radius, double outlineWidth)
{
    // The inner circle is shifted up and left to place the light. The outer one is 1.15 times the
    // radius, so the rim of a round body stops just short of full shade.
    cairo_pattern_t* g =
        cairo_pattern_create_radial(cx - radius * 0.35, cy - radius * 0.4, radius * 0.1, cx, cy, radius * 1.15);
    cairo_pattern_add_color_stop_rgb(g, 0.0, ramp.light.r, ramp.light.g, ramp.light.b);
    cairo_pattern_add_color_stop_rgb(g, 0.55, ramp.base.r, ramp.base.g, ramp.base.b);
    cairo_pattern_add_color_stop_rgb(g, 1.0, ramp.shade.r, ramp.shade.g, ramp.shade.b);
    cairo_set_source(cr, g);
    // The path is kept for the outline stroke, which then uses it up.
    cairo_fill_preserve(cr);
    // The context holds its own reference to the gradient, so ours can be dropped while it is
    // still the source.
    cairo_pattern_destroy(g);
    SetSource(cr, ramp.outline);
    cairo_set_line_width(cr, outlineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void PaintHighlight(cairo_t* cr, double cx, double cy, double radius, double alpha)
{
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void PaintShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha)
{
    // Scaling turns the unit circle and its gradient into an ellipse, so both radii must be
    // non-zero. The restore puts back the caller's matrix and source.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.6, 0, 0, 0, alpha * 0.7);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// White gives way to the colour within the first fifth of the radius, 8 px of 40, and the rest
// fades out. The gradient stays set as the context's source afterwards.
void PaintGlow(cairo_t* cr, double cx, double cy, double radius, Rgb colour, double alpha)
{
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.2, colour.r, colour.g, colour.b, alpha * 0.9);
    cairo_pattern_add_color_stop_rgba(g, 0.55, colour.r, colour.g, colour.b, alpha * 0.35);
    cairo_pattern_add_color_stop_rgba(g, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    // The radius is held to half the shorter side so that the corners can't overlap: a box of 100
    // by 20 asked for 15 gets 10 and has round ends.
    const double r = std::min({radius, w / 2, h / 2});
    // Starts a fresh sub-path, so no line is drawn from an earlier current point to the first
    // corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

}  // namespace Builder
