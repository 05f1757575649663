#pragma once
// The records that travel between the display code, the strip driver and the fillers.

#include <cstdint>

// PixelFormatCode, shared with the image model.
#include "core/TexVertex.h"

namespace Lumo {

// A vertex as the strip driver takes it: position in destination pixels, texture
// coordinates running from 0 to 1 over the whole texture, packed ARGB colour (read only
// when vertex colours are asked for). The image model converts its own vertices to it.
struct StripVertex {
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
    uint32_t color = 0;
};

// A vertex in the fillers' fixed point: x, y, u and v are 16.16, the colour channels
// hold 0..255 in their integer part.
struct RasterVertex {
    int32_t x;
    int32_t y;
    int32_t alpha;
    int32_t red;
    int32_t green;
    int32_t blue;
    int32_t u;
    int32_t v;
};

// The texture as the fillers see it. Only pixels, width and texelCount are read by the
// fillers; the others describe the texture for completeness.
struct RasterTexture {
    const uint32_t* pixels;
    int32_t widthShift;
    int32_t lastColumn;
    int32_t lastRow;
    int32_t width;
    uint32_t texelCount;
    int32_t height;
};

// The draw colour, channels 0..255, in the order the fillers use them.
struct RasterColor {
    int32_t alpha;
    int32_t red;
    int32_t green;
    int32_t blue;
};

}  // namespace Lumo
