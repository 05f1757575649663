#pragma once
// The rows of the rotated (and sub-pixel) blit over a locked 16- or 32-bit surface:
// each pixel of a span takes the bilinear sample of the source at (u, v) in 16.16,
// stepping by (du, dv), and blends or adds it in the surface's format. The scalar
// level is the per-pixel rule; the AVX2 level does the same arithmetic eight pixels
// at a time, with the memory image's sampling steps (graphics/RotateLanes.h). Every
// sample of a span, with its right and lower neighbours, lies inside the source
// rectangle, and every pixel of a span inside the surface.
#include <cstdint>

#include "core/Color.h"
#include "display/SurfaceRows.h"

namespace Lumo::SurfaceTurn {

// One row's run: its first surface pixel, its length and its first sample. An empty
// run's samples all lie among transparent pixels: its words are made as a sample of no
// weight makes them, without reading the source.
struct Span {
    uint8_t* out;
    int count;
    int32_t u, v;
    bool empty = false;
};

// How the destination words are made from the weighted sums.
enum class Form {
    kSpread16,  // untinted blend onto 5-6-5 or 5-5-5 in the spread form
    kBytes32,   // untinted blend onto red, green, blue bytes of a 32-bit pixel
    kGeneral,   // any tint or layout, channel by channel
    kAdditive,  // the add, saturating each channel
};

struct Job {
    // The source rectangle's first word: the pixels, or the palette's indices.
    const uint32_t* bits = nullptr;
    const uint32_t* table = nullptr;
    const uint8_t* indices = nullptr;
    int stride = 0;  // source pixels a row
    int32_t du = 0, dv = 0;
    int bytes = 2;  // surface bytes a pixel
    Form form = Form::kGeneral;
    bool scaleWeights = false;  // the normal blend through a tint: weights times its alpha
    bool white = true;
    bool emptyKeeps = false;       // a sample of no weight leaves every surface word as it was
    uint32_t alpha = 255;          // the tint's alpha
    uint32_t spread = 0;           // the spread mask of kSpread16
    uint32_t mask[3] = {0, 0, 0};  // red, green, blue masks of the surface
    uint32_t shift[3] = {0, 0, 0};
    uint32_t colour[3] = {0, 0, 0};  // the tint's channels
    uint32_t added[3] = {0, 0, 0};   // the tint's channels times its alpha, / 255
    uint32_t down[3] = {0, 0, 0};    // the blend's right shifts of a channel's sum
    uint32_t addDown[3] = {0, 0, 0}; // the add's
    uint32_t top[3] = {0, 0, 0};     // each channel's largest value
};

// The job's surface and blend: the surface's bits a pixel and channel masks, the
// display's bits and shifts of each channel and whether its channels lie in red,
// green, blue order, the colour drawn through, and the add or the normal blend.
void SetBlend(Job& job, int surfaceBits, const uint32_t masks[3], const int channelBits[3], const int shifts[3],
              bool rgbOrder, const Color& colour, bool additive);

using RowsFn = void (*)(const Job& job, const Span* spans, int count);

// The rows of one level; a level the build or the processor lacks gives the best one
// below it.
RowsFn RowsAt(SurfaceRows::Level level);
inline RowsFn Best() { return RowsAt(SurfaceRows::BestLevel()); }

}  // namespace Lumo::SurfaceTurn
