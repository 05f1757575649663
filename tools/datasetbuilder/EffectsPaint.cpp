/*
 * Cairo drawing helpers that build light, smoke and simple figures, mostly from gradients with an
 * alpha falloff, layered over whatever the target already holds. They keep no state between calls:
 * everything comes in as arguments, and only the puff painter changes one, by advancing the
 * caller's generator. One helper bypasses the context and blends straight into surface memory, and
 * another splits a canvas into clipped strips and hands each to a callback. The star helper only
 * adds a path, so the caller must fill or stroke it.
 */
#include "tools/datasetbuilder/EffectsPaint.h"

#include <algorithm>
#include <cmath>

namespace Builder::Fx {

void PaintPixels(cairo_surface_t* picture, const std::function<Rgba(double x, double y)>& colour)
{
    // Pending cairo drawing has to reach memory before the pixels are read and written directly.
    cairo_surface_flush(picture);
    const int w = cairo_image_surface_get_width(picture);
    const int h = cairo_image_surface_get_height(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    unsigned char* data = cairo_image_surface_get_data(picture);
    for (int y = 0; y < h; ++y) {
        // Stride counts bytes and may include padding, so the row offset is applied to the byte
        // pointer before the cast to 32-bit pixels.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const Rgba c = colour(x + 0.5, y + 0.5);
            const double a = std::clamp(c.a, 0.0, 1.0);
            // Over the premultiplied pixel already there.
            const uint32_t old = row[x];
            const double oa = ((old >> 24) & 0xFF) / 255.0;
            const double orr = ((old >> 16) & 0xFF) / 255.0;
            const double og = ((old >> 8) & 0xFF) / 255.0;
            const double ob = (old & 0xFF) / 255.0;
            // Source-over: a new alpha of 0.5 over an old 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. The
            // old channels are already premultiplied, so below only the new colour is multiplied
            // by its alpha.
            const double na = a + oa * (1 - a);
            const double nr = std::clamp(c.r, 0.0, 1.0) * a + orr * (1 - a);
            const double ng = std::clamp(c.g, 0.0, 1.0) * a + og * (1 - a);
            const double nb = std::clamp(c.b, 0.0, 1.0) * a + ob * (1 - a);
            auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            // Capping each channel at the alpha keeps the pixel valid as premultiplied data, where
            // no colour may exceed its alpha.
            row[x] =
                byte(na) << 24 | byte(std::min(nr, na)) << 16 | byte(std::min(ng, na)) << 8 | byte(std::min(nb, na));
        }
    }
    // Tells cairo the memory changed behind its back, so that later drawing does not use stale
    // cached contents.
    cairo_surface_mark_dirty(picture);
}

void PaintRays(cairo_t* cr, double cx, double cy, int rays, double length, double width, double angle, Rgb colour,
               double alpha)
{
    for (int i = 0; i < rays; ++i) {
        const double a = angle + 2 * M_PI * i / rays;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, a);
        // The gradient lies along the x axis of the rotated space, so the same coordinates serve
        // every ray.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, length, 0);
        cairo_pattern_add_color_stop_rgba(g, 0, colour.r, colour.g, colour.b, alpha);
        cairo_pattern_add_color_stop_rgba(g, 0.35, colour.r, colour.g, colour.b, alpha * 0.45);
        cairo_pattern_add_color_stop_rgba(g, 1, colour.r, colour.g, colour.b, 0);
        cairo_move_to(cr, 0, -width / 2);
        cairo_curve_to(cr, length * 0.3, -width * 0.18, length * 0.7, -width * 0.05, length, 0);
        cairo_curve_to(cr, length * 0.7, width * 0.05, length * 0.3, width * 0.18, 0, width / 2);
        cairo_close_path(cr);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    }
}

void PaintSoftDot(cairo_t* cr, double cx, double cy, double radius, Rgb colour, double alpha)
{
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    // Samples of exp(-4 d^2), ending at exactly nothing.
    for (int i = 0; i <= 8; ++i) {
        const double d = i / 8.0;
        // At the rim exp(-4) is still about 0.018, which would show as a faint edge; the 1 - d^4
        // factor pulls the tail down to zero. Halfway out, k is 0.368 * 0.9375, about 0.345.
        const double k = i == 8 ? 0.0 : std::exp(-4.0 * d * d) * (1 - d * d * d * d);
        cairo_pattern_add_color_stop_rgba(g, d, colour.r, colour.g, colour.b, alpha * k);
    }
    cairo_set_source(cr, g);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void PaintPuff(cairo_t* cr, Rng& rng, double cx, double cy, double radius, int lobes, Rgb light, Rgb shade,
               double alpha)
{
    for (int i = 0; i < lobes; ++i) {
        // Each lobe takes three draws in this order: angle, distance, size. Adding or reordering
        // draws changes the picture for a given seed.
        const double a = rng.Range(0, 2 * M_PI);
        const double d = rng.Range(0.1, 0.45) * radius;
        // The farthest lobe edge is at 0.45 + 0.62 = 1.07 times the radius, so a puff can reach
        // slightly past it.
        const double r = rng.Range(0.45, 0.62) * radius;
        const double x = cx + d * std::cos(a);
        const double y = cy + d * std::sin(a);
        // Lobes towards the top left catch the light.
        const double lit = std::clamp(0.5 - 0.5 * ((x - cx) + (y - cy)) / radius, 0.0, 1.0);
        // A lobe offset by -0.3 radius on both axes gets lit = 0.5 + 0.3 = 0.8, so mostly the
        // light colour.
        const Rgb c = Mix(shade, light, lit);
        cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, 0, x, y, r);
        cairo_pattern_add_color_stop_rgba(g, 0, light.r, light.g, light.b, alpha * 0.9);
        cairo_pattern_add_color_stop_rgba(g, 0.5, c.r, c.g, c.b, alpha * 0.7);
        cairo_pattern_add_color_stop_rgba(g, 0.85, shade.r, shade.g, shade.b, alpha * 0.25);
        cairo_pattern_add_color_stop_rgba(g, 1, shade.r, shade.g, shade.b, 0);
        cairo_set_source(cr, g);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

void PaintCels(Canvas& canvas, int rows, const std::function<void(cairo_t* cr, int row, double t)>& cel)
{
    // Integer division: leftover pixel rows stay unpainted at the bottom of the sheet.
    const int h = canvas.height() / rows;
    for (int row = 0; row < rows; ++row) {
        cairo_t* cr = canvas.cr();
        cairo_save(cr);
        // The clip keeps a cel from bleeding into its neighbours. It is set in sheet coordinates,
        // hence before the translate.
        cairo_rectangle(cr, 0, row * h, canvas.width(), h);
        cairo_clip(cr);
        cairo_translate(cr, 0, row * h);
        // With 4 rows t is 0, 0.25, 0.5, 0.75; it never reaches 1, so a periodic animation does
        // not repeat its first cel.
        cel(cr, row, static_cast<double>(row) / rows);
        cairo_restore(cr);
    }
}

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, double angle)
{
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        // Points are 36 degrees apart, and the quarter turn back puts the first outer tip straight
        // up when the angle is 0.
        const double a = angle - M_PI / 2 + i * M_PI / 5;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

}  // namespace Builder::Fx

namespace Builder::Fx {

void PaintSkull(cairo_t* cr, double cx, double cy, double r, double glow, Rgb glowColour)
{
    const Ramp bone = MakeRamp(FromHex(0xF1E6CC));
    auto shape = [&] {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy - 0.08 * r, r, 0, 2 * M_PI);
        RoundedRect(cr, cx - 0.56 * r, cy + 0.35 * r, 1.12 * r, 0.62 * r, 0.25 * r);
    };
    // The outline first, twice as wide, then the fill over it: one clean rim round
    // the cranium and the jaw together.
    shape();
    SetSource(cr, bone.outline);
    cairo_set_line_width(cr, std::max(2.0, r * 0.12));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // Stroking consumed the path, so it is built again for the fill, which hides the inner half of
    // the stroke.
    shape();
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - 0.4 * r, cy - 0.5 * r, 0.1 * r, cx, cy, 1.3 * r);
    cairo_pattern_add_color_stop_rgb(g, 0, bone.highlight.r, bone.highlight.g, bone.highlight.b);
    cairo_pattern_add_color_stop_rgb(g, 0.5, bone.base.r, bone.base.g, bone.base.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bone.shade.r, bone.shade.g, bone.shade.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Sockets.
    const Rgb socket = FromHex(0x3A2631);
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, cx + side * 0.38 * r, cy + 0.1 * r);
        // A unit circle scaled into an ellipse; r must not be zero, since cairo rejects a singular
        // matrix.
        cairo_scale(cr, 0.27 * r, 0.31 * r);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // Restoring drops the scale but keeps the path, which is not part of the saved state.
        cairo_restore(cr);
        SetSource(cr, socket);
        cairo_fill(cr);
        if (glow > 0) {
            PaintGlow(cr, cx + side * 0.38 * r, cy + 0.12 * r, 0.3 * r, glowColour, glow);
        } else {
            PaintHighlight(cr, cx + side * 0.38 * r - 0.08 * r, cy + 0.02 * r, 0.07 * r, 0.5);
        }
    }
    // Nose.
    cairo_move_to(cr, cx, cy + 0.32 * r);
    cairo_line_to(cr, cx - 0.11 * r, cy + 0.5 * r);
    cairo_line_to(cr, cx + 0.11 * r, cy + 0.5 * r);
    cairo_close_path(cr);
    SetSource(cr, socket);
    cairo_fill(cr);
    // Teeth.
    SetSource(cr, bone.outline, 0.8);
    cairo_set_line_width(cr, std::max(1.0, r * 0.05));
    cairo_move_to(cr, cx - 0.42 * r, cy + 0.7 * r);
    cairo_line_to(cr, cx + 0.42 * r, cy + 0.7 * r);
    cairo_stroke(cr);
    // Five tooth gaps from -0.34 r to 0.34 r, inside the mouth line's 0.42 r, gathered into one
    // path for a single stroke.
    for (int i = -2; i <= 2; ++i) {
        cairo_move_to(cr, cx + i * 0.17 * r, cy + 0.58 * r);
        cairo_line_to(cr, cx + i * 0.17 * r, cy + 0.86 * r);
    }
    cairo_stroke(cr);
    PaintHighlight(cr, cx - 0.4 * r, cy - 0.5 * r, 0.35 * r, 0.55);
}

}  // namespace Builder::Fx
