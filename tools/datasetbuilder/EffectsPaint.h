#pragma once
// Strokes shared by the effect, item and stage-interface art: a fixed-seed generator,
// star flares, soft puffs, pixel-by-pixel fills and cel sheets. Effect sprites are
// drawn white (or in their own colour) on transparent so the game can tint them and
// add them on top of the scene.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

#include "tools/datasetbuilder/Paint.h"

namespace Builder::Fx {

// A small xorshift generator: the art must come out the same on every run.
class Rng {
public:
    // Small seeds are spread over the whole state first: xorshift starts slowly from them.
    explicit Rng(uint32_t seed) : state_(Spread(seed)) {}
    uint32_t Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    double Unit() { return (Next() >> 8) / 16777216.0; }  // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    static uint32_t Spread(uint32_t seed)
    {
        uint32_t z = seed * 0x9E3779B9u + 0x7F4A7C15u;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        z ^= z >> 16;
        return z ? z : 0x9E3779B9u;
    }
    uint32_t state_;
};

// A straight (not premultiplied) colour with alpha, 0..1 per channel.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

// Sets every pixel of the picture from a function of the pixel centre (x + 0.5, y + 0.5);
// the result is composited over what is there.
void PaintPixels(cairo_surface_t* picture, const std::function<Rgba(double x, double y)>& colour);

// A star flare: `rays` tapered rays from (cx, cy), each a soft gradient from `alpha`
// at the centre to nothing at `length`, `width` wide at the root; the first ray points
// at `angle` (radians).
void PaintRays(cairo_t* cr, double cx, double cy, int rays, double length, double width, double angle, Rgb colour,
               double alpha);

// A soft round spot: alpha `alpha` at the centre falling smoothly (roughly Gaussian)
// to nothing at `radius`.
void PaintSoftDot(cairo_t* cr, double cx, double cy, double radius, Rgb colour, double alpha);

// A billowing puff of `lobes` soft circles around (cx, cy), lit from the top left
// (light towards the top left, shade towards the bottom right).
void PaintPuff(cairo_t* cr, Rng& rng, double cx, double cy, double radius, int lobes, Rgb light, Rgb shade,
               double alpha);

// A sheet of `rows` cels stacked top to bottom, each cel drawn by `cel` with the
// context translated to the cel's top left; `t` runs 0 .. (rows-1)/rows.
void PaintCels(Canvas& canvas, int rows, const std::function<void(cairo_t* cr, int row, double t)>& cel);

// A 5-point star path.
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, double angle);

}  // namespace Builder::Fx

namespace Builder::Fx {

// A friendly pirate skull of radius `r` (cranium) centred on (cx, cy): lit bone with
// its outline, dark sockets, nose and teeth. `glow` above 0 lights the sockets in that
// colour instead of leaving them dark.
void PaintSkull(cairo_t* cr, double cx, double cy, double r, double glow = 0, Rgb glowColour = Rgb{1, 0.4, 0.1});

}  // namespace Builder::Fx
