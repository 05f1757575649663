#pragma once
// The entry of the software rasterizer: a strip of vertices, clipped to a rectangle and
// filled through the filler table into 32-bit or 16-bit destination pixels.
// Not re-entrant on one thread.

#include <cstdint>

#include "raster/RasterTextureSource.h"
#include "raster/RasterTypes.h"

namespace Lumo {

// The clip rectangle: drawable pixels are columns x .. x + width - 1 and rows
// y .. y + height - 1; it must lie inside the destination.
struct RasterClip {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// Draws triangles (k, k + 1, k + 2) of the strip, odd ones with their last two vertices
// swapped so every triangle keeps the winding of the first. The texture may be null
// (untextured); modulate says whether the draw colour tints, i.e. differs from opaque white.
// pixels points at row 0; rows lie pitch bytes apart.
void RasterizeStrip(const RasterClip& clip, const RasterColor& colour, bool modulate, const StripVertex* vertices,
                    int32_t count, RasterTextureSource* texture, void* pixels, int32_t pitch, PixelFormatCode format,
                    bool bilinear, bool vertexColours);

}  // namespace Lumo
