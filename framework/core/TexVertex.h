#pragma once

#include <cstdint>

namespace Lumo {

// A textured-triangle vertex. u and v run from 0 to 1 over the whole texture;
// colour is packed ARGB, 0 meaning no vertex colour.
struct TexVertex {
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
    uint32_t color = 0;
};

// Destination format code handed to the software triangle rasterizer.
using PixelFormatCode = int;
inline constexpr PixelFormatCode kPixelFormat8888 = 0x8888;  // 32-bit ARGB, alpha kept
inline constexpr PixelFormatCode kPixelFormat888 = 0x888;    // 32-bit, alpha ignored
inline constexpr PixelFormatCode kPixelFormat565 = 0x565;    // 16-bit R5G6B5
inline constexpr PixelFormatCode kPixelFormat555 = 0x555;    // 16-bit X1R5G5B5

}  // namespace Lumo
