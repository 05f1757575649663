#pragma once

// Per-pixel combines of the software drawing on 0xAARRGGBB words. All divisions
// truncate; weights are 256-based.
#include <cstdint>

namespace Lumo::PixelBlend {

inline constexpr uint32_t A(uint32_t p) { return p >> 24; }
inline constexpr uint32_t R(uint32_t p) { return (p >> 16) & 0xFF; }
inline constexpr uint32_t G(uint32_t p) { return (p >> 8) & 0xFF; }
inline constexpr uint32_t B(uint32_t p) { return p & 0xFF; }
inline constexpr uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// Exact source-over of colour (r, g, b) with alpha a (1..255) onto d:
// outA = dA + (255 - dA) * a / 255, w = a * 255 / outA, channel = (s w + d (256 - w)) >> 8.
inline constexpr uint32_t SourceOver(uint32_t d, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    const uint32_t dA = A(d);
    const uint32_t outA = dA + ((255 - dA) * a) / 255;
    const uint32_t w = (a * 255) / outA;
    const uint32_t iw = 256 - w;
    return Pack(outA, (r * w + R(d) * iw) >> 8, (g * w + G(d) * iw) >> 8, (b * w + B(d) * iw) >> 8);
}

// Blend of source pixel s with alpha a onto an opaque destination d.
inline constexpr uint32_t OpaqueDestBlend(uint32_t d, uint32_t s, uint32_t a)
{
    const uint32_t ia = 256 - a;
    return Pack(255, ((R(d) * ia) >> 8) + ((a * R(s)) >> 8), ((G(d) * ia) >> 8) + ((a * G(s)) >> 8),
                ((B(d) * ia) >> 8) + ((a * B(s)) >> 8));
}

inline constexpr uint32_t Saturate(uint32_t v) { return v > 255 ? 255 : v; }

}  // namespace Lumo::PixelBlend
