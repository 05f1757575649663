#pragma once
// Texel reads and 16-bit packs shared by every textured filler. Every read is
// bound-tested against the texel count; an index out of range reads as 0.

#include <cstdint>

#include "raster/RasterTypes.h"

namespace Lumo {

// The largest multiple of 0x10000 not above a.
constexpr int32_t FixedFloor(int32_t a) { return static_cast<int32_t>(static_cast<uint32_t>(a) & 0xFFFF0000u); }

constexpr uint32_t Pack565(uint32_t p) { return ((p >> 8) & 0xF800u) | ((p >> 5) & 0x07E0u) | ((p >> 3) & 0x001Fu); }

constexpr uint32_t Pack555(uint32_t p) { return ((p >> 9) & 0x7C00u) | ((p >> 6) & 0x03E0u) | ((p >> 3) & 0x001Fu); }

// The texture fields a filler loads once per triangle.
struct TexelSource {
    const uint32_t* pixels;
    uint32_t width;
    uint32_t texelCount;

    explicit TexelSource(const RasterTexture* t)
        : pixels(t->pixels), width(static_cast<uint32_t>(t->width)), texelCount(t->texelCount)
    {
    }

    [[gnu::always_inline]] uint32_t At(uint32_t index) const { return index < texelCount ? pixels[index] : 0u; }
};

// The texel under (u, v); negative coordinates become huge unsigned indices and read 0.
[[gnu::always_inline]] inline uint32_t NearestFetch(const TexelSource& tex, int32_t u, int32_t v)
{
    const uint32_t column = static_cast<uint32_t>(u) >> 16;
    const uint32_t row = static_cast<uint32_t>(v) >> 16;
    return tex.At(tex.width * row + column);
}

// Four texels weighted by position and by their own alpha; the result's colours are
// multiplied by its alpha.
[[gnu::always_inline]] inline uint32_t BilinearFetch(const TexelSource& tex, int32_t u, int32_t v)
{
    const int32_t us = static_cast<int32_t>(static_cast<uint32_t>(u) - 0x8000u);
    const int32_t vs = static_cast<int32_t>(static_cast<uint32_t>(v) - 0x8000u);
    const int32_t x0 = FixedFloor(us) >> 16;
    const int32_t y0 = FixedFloor(vs) >> 16;
    const uint32_t fx = ((static_cast<uint32_t>(us) - static_cast<uint32_t>(FixedFloor(us))) & 0xFFFEu) + 1u;
    const uint32_t fy = ((static_cast<uint32_t>(vs) - static_cast<uint32_t>(FixedFloor(vs))) & 0xFFFEu) + 1u;

    const uint32_t i00 = tex.width * static_cast<uint32_t>(y0) + static_cast<uint32_t>(x0);
    const uint32_t t00 = tex.At(i00);
    const uint32_t t10 = tex.At(i00 + 1u);
    const uint32_t t01 = tex.At(i00 + tex.width);
    const uint32_t t11 = tex.At(i00 + tex.width + 1u);

    const uint32_t gx = 0x10000u - fx;
    const uint32_t gy = 0x10000u - fy;
    const uint32_t w00 = (gx * gy) >> 16;
    const uint32_t w10 = (fx * gy) >> 16;
    const uint32_t w01 = (gx * fy) >> 16;
    const uint32_t w11 = (fx * fy) >> 16;

    const uint32_t a00 = (w00 * (t00 >> 24)) >> 16;
    const uint32_t a10 = (w10 * (t10 >> 24)) >> 16;
    const uint32_t a01 = (w01 * (t01 >> 24)) >> 16;
    const uint32_t a11 = (w11 * (t11 >> 24)) >> 16;

    // Red, green and blue summed side by side: each sum stays below 65536.
    auto spread = [](uint32_t t) {
        const uint64_t x = t;
        return (x & 0xFF0000u) << 16 | (x & 0xFF00u) << 8 | (x & 0xFFu);
    };
    const uint64_t sum = spread(t00) * a00 + spread(t10) * a10 + spread(t01) * a01 + spread(t11) * a11;
    const uint32_t red = static_cast<uint32_t>(sum >> 32) >> 8;
    const uint32_t green = static_cast<uint32_t>(sum >> 16 & 0xFFFF) >> 8;
    const uint32_t blue = static_cast<uint32_t>(sum & 0xFFFF) >> 8;
    const uint32_t alpha = a00 + a10 + a01 + a11;
    return alpha << 24 | red << 16 | green << 8 | blue;
}

}  // namespace Lumo
