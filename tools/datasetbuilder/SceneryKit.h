#pragma once
// The stage scenery's drawing kit: a seeded random source, gradient fills and the
// pieces the chapters and the bonus levels are built from (hills, clouds, palms,
// rocks, bushes, crates, lamps...). Every piece is lit from the top left and takes its
// colours from the caller, so one piece serves several chapters.
#include <cairo.h>

#include <cstdint>
#include <initializer_list>

#include "tools/datasetbuilder/Paint.h"

namespace Builder {

// A small xorshift generator: the same seed gives the same picture on every run.
class SceneryRng {
public:
    explicit SceneryRng(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    double Unit() { return (Next() >> 8) / double(1u << 24); }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    uint32_t state_;
};

struct Stop {
    double at;
    Rgb colour;
    double alpha = 1.0;
};

// Fills the current path (consumed) with a linear gradient from (x0, y0) to (x1, y1).
void FillLinear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops);
// Fills a rectangle with a linear gradient.
void FillRectLinear(cairo_t* cr, double x, double y, double w, double h, double x0, double y0, double x1, double y1,
                    std::initializer_list<Stop> stops);
// A soft elliptic spot of one colour fading to nothing at its edge.
void SoftSpot(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb colour, double alpha);
// A lit fill of the current path (consumed): a linear gradient light at the top left to
// shade at the bottom right over the box, then the outline.
void LitFill(cairo_t* cr, const Ramp& ramp, double x, double y, double w, double h, double outline = 2.0);

// A silhouette of hills from x 0 to width whose ridge wobbles around `ridgeY` by
// `amplitude`, filled down to `bottom`, faded toward `haze` by `hazeAmount` and lit
// from the left.
void PaintHills(cairo_t* cr, double width, double ridgeY, double amplitude, double bottom, Rgb base, Rgb haze,
                double hazeAmount, uint32_t seed);

// A fluffy cloud filling the box (x, y, w, h): puffs lit from the top left.
void PaintCloud(cairo_t* cr, double x, double y, double w, double h, Rgb light, Rgb shade, double alpha, uint32_t seed);

// A palm: trunk from (baseX, baseY) bending to the crown at (topX, topY), fronds of
// `frondLength` around it.
void PaintPalm(cairo_t* cr, double baseX, double baseY, double topX, double topY, double trunkWidth, double frondLength,
               const Ramp& trunk, const Ramp& leaves, uint32_t seed);
// One palm frond from (x, y) at `angle` (radians, 0 to the right) drooping as it goes.
void PaintFrond(cairo_t* cr, double x, double y, double angle, double length, double width, double droop,
                const Ramp& leaves);

// A lumpy rock resting on `baseY`, centred on cx.
void PaintRock(cairo_t* cr, double cx, double baseY, double w, double h, const Ramp& ramp, uint32_t seed);
// A round leafy bush resting on `baseY`; `flowers` > 0 sprinkles blossoms of that colour.
void PaintBush(cairo_t* cr, double cx, double baseY, double w, double h, const Ramp& leaves, int flowers,
               Rgb flowerColour, uint32_t seed);
// A broad-leaved plant (banana-like leaves) growing from (cx, baseY).
void PaintBroadLeaves(cairo_t* cr, double cx, double baseY, double height, const Ramp& leaves, uint32_t seed);
// A wooden crate with its top left at (x, y).
void PaintCrate(cairo_t* cr, double x, double y, double w, double h, const Ramp& wood);
// A barrel standing on baseY.
void PaintBarrel(cairo_t* cr, double cx, double baseY, double w, double h, const Ramp& wood, const Ramp& bands);

enum class LampStyle { Lantern, Torch, Brazier };
// A lamp on a post standing on baseY: a hanging lantern, a torch or a brazier bowl.
void PaintLamp(cairo_t* cr, LampStyle style, double cx, double baseY, double height, const Ramp& post,
               const Ramp& metal, Rgb flame);
// A small flame licking upward from (cx, baseY).
void PaintFlame(cairo_t* cr, double cx, double baseY, double w, double h, Rgb colour, double phase);

// A carved face post (totem) or a stone idol head standing on baseY.
void PaintCarving(cairo_t* cr, double cx, double baseY, double w, double h, const Ramp& material, Rgb eyes, bool idol);
// A stalagmite (pointed) or a temple pillar (square top) standing on baseY.
void PaintColumn(cairo_t* cr, double cx, double baseY, double w, double h, const Ramp& material, bool pillar,
                 uint32_t seed);
// A cluster of glowing crystals growing from (cx, baseY).
void PaintCrystals(cairo_t* cr, double cx, double baseY, double w, double h, Rgb colour, uint32_t seed);
// Shells and a starfish lying on baseY.
void PaintShells(cairo_t* cr, double cx, double baseY, double w, const Ramp& shell, const Ramp& star);

}  // namespace Builder
