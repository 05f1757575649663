// The effect sprites of the common bank: soft glows, sparks, puffs, feathers, flares,
// the lightning beam and the water shimmer. Most are white so the particle templates,
// tweens and beams can tint them; sprites drawn additively keep black out of their
// colour (transparent instead) so they only ever brighten the scene.
#include <algorithm>
#include <cmath>

#include "tools/datasetbuilder/EffectsParts.h"
#include "tools/datasetbuilder/EffectsPaint.h"

namespace Builder {

namespace {

using Fx::PaintCels;
using Fx::PaintRays;
using Fx::PaintSoftDot;
using Fx::Rng;

const Rgb kWhite{1, 1, 1};
const Rgb kGold = FromHex(0xFFC83A);
const Rgb kDeepGold = FromHex(0xC07A10);
const Rgb kDusk = FromHex(0x2B2140);
const Rgb kFoam = FromHex(0xEAFBFF);
const Rgb kSea = FromHex(0x3FB4D8);

struct Sprite {
    const char* name;
    int width;
    int height;  // of one cel
    int rows;
    void (*paint)(Canvas& canvas, const Sprite& sprite);
    uint32_t seed;
};

// A soft white spot with a bright core: the trail head, the flush flash and the
// colour-change glow.
void GlowSpot(Canvas& c, const Sprite& s)
{
    const double r = s.width / 2.0;
    PaintSoftDot(c.cr(), r, r, r, kWhite, 0.85);
    PaintSoftDot(c.cr(), r, r, r * 0.35, kWhite, 1.0);
}

// Its dark twin, drawn tinted black where a bird turns near-black.
void DarkSpot(Canvas& c, const Sprite& s)
{
    const double r = s.width / 2.0;
    PaintSoftDot(c.cr(), r, r, r, Rgb{0, 0, 0}, 0.9);
    PaintSoftDot(c.cr(), r, r, r * 0.4, Rgb{0, 0, 0}, 0.6);
}

void WarmGlow(Canvas& c, const Sprite& s)
{
    const double r = s.width / 2.0;
    PaintGlow(c.cr(), r, r, r, kGold, 0.9);
}

// A sparkle: a halo, four long rays, four short ones, a hot core. `twinkle` scales the
// rays from cel to cel.
void Sparkle(cairo_t* cr, double cx, double cy, double size, double twinkle, double turn, Rgb colour, Rgb core)
{
    PaintSoftDot(cr, cx, cy, size * 0.62, colour, 0.45);
    PaintRays(cr, cx, cy, 4, size * (0.62 + 0.36 * twinkle), size * 0.26, turn, colour, 1.0);
    PaintRays(cr, cx, cy, 4, size * (0.3 + 0.2 * (1 - twinkle)), size * 0.16, turn + M_PI / 4, colour, 0.7);
    PaintSoftDot(cr, cx, cy, size * 0.24, core, 1.0);
}

double Twinkle(double t) { return 0.5 + 0.5 * std::cos(2 * M_PI * t); }

void GlowStar(Canvas& c, const Sprite& s)
{
    PaintCels(c, s.rows, [&](cairo_t* cr, int, double t) {
        const double r = s.width / 2.0;
        Sparkle(cr, r, r, r, Twinkle(t), 0, kWhite, kWhite);
    });
}

void RocketSpark(Canvas& c, const Sprite& s)
{
    PaintCels(c, s.rows, [&](cairo_t* cr, int, double t) {
        const double r = s.width / 2.0;
        Sparkle(cr, r, r, r, Twinkle(t), t * M_PI / 4, kWhite, kWhite);
    });
}

// A round ember that flickers.
void BombSpark(Canvas& c, const Sprite& s)
{
    PaintCels(c, s.rows, [&](cairo_t* cr, int row, double) {
        const double r = s.width / 2.0;
        const double flicker = row % 2 == 0 ? 1.0 : 0.8;
        PaintSoftDot(cr, r, r, r, kWhite, 0.55 * flicker);
        PaintSoftDot(cr, r, r, r * 0.45 * flicker, kWhite, 1.0);
    });
}

// A round firework star with a small cross that turns.
void FireworkSpark(Canvas& c, const Sprite& s)
{
    PaintCels(c, s.rows, [&](cairo_t* cr, int, double t) {
        const double r = s.width / 2.0;
        PaintSoftDot(cr, r, r, r, kWhite, 0.6);
        PaintRays(cr, r, r, 4, r * (0.75 + 0.25 * Twinkle(t)), r * 0.3, t * M_PI / 2, kWhite, 0.8);
        PaintSoftDot(cr, r, r, r * 0.42, kWhite, 1.0);
    });
}

// Sparks drawn normally rather than added: a white star in a dark rim, so they show
// on bright sky where added light would not, and take any tint (the near-black
// bird's grey, the rainbow burst's hues) on their white.
void DarkRocket(Canvas& c, const Sprite& s)
{
    PaintCels(c, s.rows, [&](cairo_t* cr, int, double t) {
        const double r = s.width / 2.0;
        PaintSoftDot(cr, r, r, r, kDusk, 0.7);
        PaintRays(cr, r, r, 4, r * (0.82 + 0.18 * Twinkle(t)), r * 0.46, t * M_PI / 4, kWhite, 1.0);
        PaintSoftDot(cr, r, r, r * 0.3, kWhite, 1.0);
    });
}

void DarkBombSpark(Canvas& c, const Sprite& s)
{
    PaintCels(c, s.rows, [&](cairo_t* cr, int row, double) {
        const double r = s.width / 2.0;
        PaintSoftDot(cr, r, r, r, kDusk, 0.7);
        PaintSoftDot(cr, r, r, r * (row % 2 == 0 ? 0.55 : 0.45), kWhite, 1.0);
    });
}

// A billowing white puff: added on top it becomes a fireball in the templates' tints.
void BombCloud(Canvas& c, const Sprite& s)
{
    Rng rng(s.seed);
    const double r = s.width / 2.0;
    Fx::PaintPuff(c.cr(), rng, r, r, r * 0.98, 10, kWhite, Rgb{0.72, 0.72, 0.75}, 0.9);
    PaintSoftDot(c.cr(), r, r, r * 0.55, kWhite, 0.5);
}

// Smoke and dust, drawn normally: light grey, shaded, ragged at the edge.
void BombDust(Canvas& c, const Sprite& s)
{
    Rng rng(s.seed);
    const double r = s.width / 2.0;
    Fx::PaintPuff(c.cr(), rng, r, r, r * 0.95, 12, Rgb{0.97, 0.96, 0.94}, Rgb{0.55, 0.53, 0.56}, 0.8);
}

// A licking flame that burns down to smoke over its cels.
void FlameDust(Canvas& c, const Sprite& s)
{
    const Rgb hot[4] = {FromHex(0xFFF3B0), FromHex(0xFFC23C), FromHex(0xE4632A), FromHex(0x6A5A58)};
    const Rgb edge[4] = {FromHex(0xFF9A1E), FromHex(0xE2501C), FromHex(0x8C3A2A), FromHex(0x3C3638)};
    PaintCels(c, s.rows, [&](cairo_t* cr, int row, double) {
        Rng rng(s.seed + row * 7919);
        const double r = s.width / 2.0;
        const int k = std::min(row * 4 / s.rows, 3);
        Fx::PaintPuff(cr, rng, r, r + 1, r * (0.9 - 0.08 * k), 9, hot[k], edge[k], 0.85 - 0.12 * k);
        if (k < 2)
            PaintSoftDot(cr, r, r + 2, r * 0.45, hot[0], 0.7);
    });
}

// A ring splash where the trails reach the bonus bar.
void ManaSplash(Canvas& c, const Sprite& s)
{
    cairo_t* cr = c.cr();
    const double r = s.width / 2.0;
    cairo_pattern_t* g = cairo_pattern_create_radial(r, r, 0, r, r, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 0.45, 1, 1, 1, 0.15);
    cairo_pattern_add_color_stop_rgba(g, 0.72, 1, 1, 1, 1.0);
    cairo_pattern_add_color_stop_rgba(g, 0.86, 1, 1, 1, 0.4);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, r, r, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A feather that tumbles: its width follows the cosine of a turn through the cels and
// its back shows darker. White and grey so the burst's bird colour tints it.
void Feather(Canvas& c, const Sprite& s)
{
    PaintCels(c, s.rows, [&](cairo_t* cr, int, double t) {
        const double w = s.width, h = s.height;
        const double turn = std::cos(2 * M_PI * t);
        const double sx = std::max(std::fabs(turn), 0.18);
        const bool back = turn < 0;
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_rotate(cr, 0.35 * std::sin(2 * M_PI * t));
        cairo_scale(cr, sx, 1);
        const double hw = w * 0.42, hh = h * 0.46;
        // The vane: a leaf with a rounded tip and a notch near the quill.
        cairo_move_to(cr, 0, hh);
        cairo_curve_to(cr, -hw * 0.9, hh * 0.55, -hw * 1.05, -hh * 0.35, -hw * 0.15, -hh);
        cairo_curve_to(cr, hw * 0.2, -hh * 1.02, hw * 0.3, -hh * 0.98, hw * 0.35, -hh * 0.9);
        cairo_curve_to(cr, hw * 1.05, -hh * 0.3, hw * 0.85, hh * 0.25, hw * 0.25, hh * 0.62);
        cairo_line_to(cr, 0, hh);
        cairo_close_path(cr);
        const Rgb face = back ? Rgb{0.8, 0.8, 0.82} : kWhite;
        const Rgb shade = back ? Rgb{0.6, 0.6, 0.63} : Rgb{0.82, 0.82, 0.85};
        cairo_pattern_t* g = cairo_pattern_create_linear(-hw, -hh, hw, hh);
        cairo_pattern_add_color_stop_rgb(g, 0, face.r, face.g, face.b);
        cairo_pattern_add_color_stop_rgb(g, 1, shade.r, shade.g, shade.b);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 0.45, 0.45, 0.5, 0.9);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        // The quill.
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_rotate(cr, 0.35 * std::sin(2 * M_PI * t));
        cairo_scale(cr, sx, 1);
        cairo_move_to(cr, 0, hh * 1.05);
        cairo_curve_to(cr, 0, 0, hw * 0.05, -hh * 0.5, hw * 0.1, -hh * 0.85);
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 0.55, 0.55, 0.6, 0.95);
        cairo_set_line_width(cr, 0.9);
        cairo_stroke(cr);
        // Barbs slanting up from the quill on both sides.
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_rotate(cr, 0.35 * std::sin(2 * M_PI * t));
        cairo_scale(cr, sx, 1);
        for (int k = 0; k < 3; ++k) {
            const double y = hh * (0.45 - 0.42 * k);
            cairo_move_to(cr, hw * 0.04, y);
            cairo_line_to(cr, hw * 0.7, y - hh * 0.28);
            cairo_move_to(cr, hw * 0.02, y + hh * 0.1);
            cairo_line_to(cr, -hw * 0.65, y - hh * 0.2);
        }
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 0.5, 0.5, 0.56, back ? 0.3 : 0.4);
        cairo_set_line_width(cr, 0.6);
        cairo_stroke(cr);
    });
}

// The turning marks of a bonus carrier: a soft four-point flare.
void MarkGlow(Canvas& c, const Sprite& s)
{
    cairo_t* cr = c.cr();
    const double r = s.width / 2.0;
    PaintSoftDot(cr, r, r, r, kWhite, 0.3);
    PaintRays(cr, r, r, 4, r, r * 0.2, 0, kWhite, 1.0);
    PaintRays(cr, r, r, 4, r * 0.55, r * 0.12, M_PI / 4, kWhite, 0.55);
    PaintSoftDot(cr, r, r, r * 0.22, kWhite, 1.0);
}

// A sunburst of alternating long and short rays, tinted through the rainbow's hues.
void RainbowRays(Canvas& c, const Sprite& s)
{
    cairo_t* cr = c.cr();
    const double r = s.width / 2.0;
    PaintRays(cr, r, r, 8, r * 0.98, r * 0.3, 0, kWhite, 0.95);
    PaintRays(cr, r, r, 8, r * 0.7, r * 0.22, M_PI / 8, kWhite, 0.75);
    PaintSoftDot(cr, r, r, r * 0.45, kWhite, 0.8);
}

// The sea's shimmer: bright caustic threads that tile seamlessly in both directions.
void WaterTexture(Canvas& c, const Sprite& s)
{
    const double w = s.width, h = s.height;
    Fx::PaintPixels(c.surface(), [&](double x, double y) {
        const double u = 2 * M_PI * x / w, v = 2 * M_PI * y / h;
        const double warp = 0.9 * std::sin(u - 2 * v) + 0.6 * std::sin(3 * u + v);
        const double a = std::sin(2 * u + v + warp);
        const double b = std::sin(-u + 3 * v + 0.8 * warp);
        const double k = std::sin(3 * u - 2 * v - warp);
        auto thread = [](double f) { return std::pow(1 - std::fabs(f), 7); };
        const double value = std::min(1.0, thread(a) * 0.8 + thread(b) * 0.7 + thread(k) * 0.5);
        return Fx::Rgba{0.9, 0.98, 1.0, 0.08 + 0.92 * value};
    });
}

// Six cels of a jagged bolt along the width, centred across each cel; the beam draws a
// cel stretched between two points and fades its ends.
void Lightning(Canvas& c, const Sprite& s)
{
    PaintCels(c, s.rows, [&](cairo_t* cr, int row, double) {
        Rng rng(s.seed + 131 * row);
        const double w = s.width, mid = s.height / 2.0, amp = s.height * 0.34;
        const int n = 17;
        double ys[n];
        ys[0] = mid;
        ys[n - 1] = mid;
        // Midpoint displacement, twice, then a jitter.
        for (int i = 1; i < n - 1; ++i)
            ys[i] = mid + rng.Range(-amp, amp) * std::sin(M_PI * i / (n - 1));
        auto bolt = [&](double width, double alpha) {
            cairo_move_to(cr, 0, ys[0]);
            for (int i = 1; i < n; ++i)
                cairo_line_to(cr, w * i / (n - 1), ys[i]);
            cairo_set_line_width(cr, width);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_source_rgba(cr, 1, 1, 1, alpha);
            cairo_stroke(cr);
        };
        bolt(s.height * 0.55, 0.08);
        bolt(s.height * 0.3, 0.18);
        bolt(s.height * 0.14, 0.45);
        bolt(2.2, 1.0);
        // A forked branch or two.
        for (int b = 0; b < 2; ++b) {
            const int at = 3 + static_cast<int>(rng.Unit() * (n - 8));
            double x = w * at / (n - 1), y = ys[at];
            const double dir = rng.Unit() < 0.5 ? -1 : 1;
            cairo_move_to(cr, x, y);
            for (int k = 0; k < 4; ++k) {
                x += w / (n - 1) * 0.8;
                y += dir * rng.Range(1.0, amp * 0.35);
                cairo_line_to(cr, x, std::clamp(y, 2.0, s.height - 2.0));
            }
            cairo_set_line_width(cr, 1.3);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
            cairo_stroke(cr);
        }
    });
}

// Golden glitter: a few glints that each brighten and fade at their own phase.
void GoldDust(Canvas& c, const Sprite& s)
{
    Rng layout(s.seed);
    struct Glint {
        double x, y, size, phase;
    };
    Glint glints[7];
    for (Glint& g : glints)
        g = {layout.Range(6, s.width - 6), layout.Range(6, s.height - 6), layout.Range(3, 6.5), layout.Unit()};
    PaintCels(c, s.rows, [&](cairo_t* cr, int, double t) {
        PaintSoftDot(cr, s.width / 2.0, s.height / 2.0, s.width * 0.45, kGold, 0.22);
        for (const Glint& g : glints) {
            const double k = 0.5 + 0.5 * std::sin(2 * M_PI * (t + g.phase));
            if (k < 0.08)
                continue;
            Sparkle(cr, g.x, g.y, g.size * (0.5 + 0.6 * k), k, 0, Mix(kDeepGold, kGold, k), FromHex(0xFFF8D8));
        }
    });
}

// A splash crown: drops thrown up and out on arcs, a ring spreading on the water, all
// fading over the cels.
void Splash(Canvas& c, const Sprite& s)
{
    Rng layout(s.seed);
    struct Drop {
        double angle, speed, size;
    };
    Drop drops[9];
    for (Drop& d : drops)
        d = {layout.Range(-M_PI * 0.88, -M_PI * 0.12), layout.Range(0.75, 1.25), layout.Range(0.07, 0.11)};
    PaintCels(c, s.rows, [&](cairo_t* cr, int row, double) {
        const double w = s.width, h = s.height;
        const double t = (row + 0.6) / s.rows;
        const double fade = 1 - t * t;
        const double base = h * 0.86;
        // The ring on the water.
        cairo_save(cr);
        cairo_translate(cr, w / 2, base);
        cairo_scale(cr, 1, 0.3);
        cairo_arc(cr, 0, 0, w * (0.12 + 0.34 * t), 0, 2 * M_PI);
        cairo_restore(cr);
        SetSource(cr, kFoam, 0.85 * fade);
        cairo_set_line_width(cr, std::max(1.0, w * 0.05 * (1 - t)));
        cairo_stroke(cr);
        // The column of water, tall early and sinking back.
        const double column = h * 0.55 * std::sin(M_PI * std::min(1.0, t * 1.4));
        if (column > 1) {
            cairo_move_to(cr, w / 2 - w * 0.16, base);
            cairo_curve_to(cr, w / 2 - w * 0.07, base - column * 0.6, w / 2 - w * 0.06, base - column, w / 2,
                           base - column);
            cairo_curve_to(cr, w / 2 + w * 0.06, base - column, w / 2 + w * 0.07, base - column * 0.6, w / 2 + w * 0.16,
                           base);
            cairo_close_path(cr);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, base - column, 0, base);
            cairo_pattern_add_color_stop_rgba(g, 0, kFoam.r, kFoam.g, kFoam.b, 0.95 * fade);
            cairo_pattern_add_color_stop_rgba(g, 1, kSea.r, kSea.g, kSea.b, 0.55 * fade);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
        // Drops on their arcs.
        for (const Drop& d : drops) {
            const double reach = d.speed * h * 1.1;
            const double x = w / 2 + std::cos(d.angle) * reach * t;
            const double y = base + std::sin(d.angle) * reach * t + 0.75 * h * t * t;
            if (y > base + 2)
                continue;
            const double r = d.size * w * (1 - 0.4 * t);
            cairo_arc(cr, x, y, r, 0, 2 * M_PI);
            SetSource(cr, kSea, 0.9 * fade);
            cairo_fill(cr);
            cairo_arc(cr, x - r * 0.3, y - r * 0.3, r * 0.55, 0, 2 * M_PI);
            SetSource(cr, kFoam, fade);
            cairo_fill(cr);
        }
    });
}

// The halo behind a bonus: a gold ring of light.
void GlowBonus(Canvas& c, const Sprite& s)
{
    cairo_t* cr = c.cr();
    const double r = s.width / 2.0;
    PaintSoftDot(cr, r, r, r, kGold, 0.55);
    cairo_pattern_t* g = cairo_pattern_create_radial(r, r, r * 0.45, r, r, r * 0.95);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.9, 0.5, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 0.95, 0.7, 0.8);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.9, 0.5, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, r, r, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A gold medallion with a sea-blue face that a bonus picture sits in.
void MainBonus(Canvas& c, const Sprite& s)
{
    cairo_t* cr = c.cr();
    const double r = s.width / 2.0;
    PaintShadow(cr, r + 2, r + 3, r * 0.9, r * 0.9, 0.3);
    cairo_arc(cr, r, r, r * 0.86, 0, 2 * M_PI);
    PaintBody(cr, MakeRamp(FromHex(0xF2B630)), r, r, r * 0.86, 2.0);
    cairo_arc(cr, r, r, r * 0.64, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(r - 6, r - 8, 2, r, r, r * 0.64);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.35, 0.78, 0.88);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.05, 0.3, 0.5);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetSource(cr, FromHex(0x8A5A10));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Rivets round the rim.
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        cairo_arc(cr, r + r * 0.75 * std::cos(a), r + r * 0.75 * std::sin(a), 1.6, 0, 2 * M_PI);
        SetSource(cr, FromHex(0xFFF0B0));
        cairo_fill(cr);
    }
    PaintHighlight(cr, r - r * 0.3, r - r * 0.35, r * 0.3, 0.5);
}

// A white ramp, opaque at the top to clear at the bottom.
void Gradient(Canvas& c, const Sprite& s)
{
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, s.height);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(c.cr(), g);
    cairo_paint(c.cr());
    cairo_pattern_destroy(g);
}

// Every effect sprite: name, cel size, cel rows, painter, seed.
const Sprite kSprites[] = {
    {"glow_spot", 64, 64, 1, GlowSpot, 1},
    {"dark_spot", 64, 64, 1, DarkSpot, 2},
    {"glow", 64, 64, 1, WarmGlow, 3},
    {"glow_star", 32, 32, 4, GlowStar, 4},
    {"rocket_spark", 16, 16, 4, RocketSpark, 5},
    {"bomb_spark", 16, 16, 4, BombSpark, 6},
    {"firework_spark", 16, 16, 4, FireworkSpark, 7},
    {"dark_rocket", 16, 16, 4, DarkRocket, 8},
    {"dark_bomb_spark", 16, 16, 4, DarkBombSpark, 9},
    {"bomb_cloud", 32, 32, 1, BombCloud, 10},
    {"bomb_dust", 32, 32, 1, BombDust, 11},
    {"flame_dust", 32, 32, 4, FlameDust, 12},
    {"mana_splash", 32, 32, 1, ManaSplash, 13},
    {"patel_sm", 12, 18, 8, Feather, 14},
    {"patel_bg", 16, 26, 8, Feather, 15},
    {"mark_glow", 128, 128, 1, MarkGlow, 16},
    {"rainbow_rays", 128, 128, 1, RainbowRays, 17},
    {"water_tex", 128, 128, 1, WaterTexture, 18},
    {"lightning", 256, 32, 6, Lightning, 19},
    {"gold_dust", 32, 32, 8, GoldDust, 20},
    {"splash_small", 32, 32, 6, Splash, 21},
    {"splash_big", 64, 64, 6, Splash, 22},
    {"glow_bonus", 64, 64, 1, GlowBonus, 23},
    {"main_bonus", 64, 64, 1, MainBonus, 24},
    {"grad_multipl", 64, 64, 1, Gradient, 25},
};

}  // namespace

void BuildEffectSprites(DataSet& set)
{
    for (const Sprite& s : kSprites) {
        Canvas canvas(s.width, s.height * s.rows);
        s.paint(canvas, s);
        canvas.Save(set, "game", "fx", BankEntry{s.name, 0, 0, 0, 0, s.rows, 0, 0});
    }
}

}  // namespace Builder
