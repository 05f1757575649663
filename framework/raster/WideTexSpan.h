#pragma once
// A wide road for the spans of the nearest-texel weighted fillers into 0x8888: eight
// pixels a step where the processor has AVX2, lane for lane the arithmetic of
// TexStep (PixelSteps.h), which stays the road on every other processor.

#include <cstdint>

namespace Lumo::Raster {

// What a span needs of its triangle: the texture as TexelSource holds it and the four
// channel factors, 0..256 each (256 leaves a channel as it is).
struct TexSpan {
    const uint32_t* pixels;
    uint32_t width;
    uint32_t texelCount;
    uint32_t ka, kr, kg, kb;
};

// Draws the count pixels from p on (eight at a time, the last group masked to the
// span's end), u and v starting at the given values and growing by du and dv a pixel.
using TexSpanRoad = void (*)(uint32_t* p, int64_t count, int32_t u, int32_t v, int32_t du, int32_t dv,
                             const TexSpan& span);

// The wide road of the blended (texel alpha) or unblended member, or null where the
// processor has none. Textures of more than 2^31 texels have none either: the wide
// fetch indexes with signed 32-bit offsets.
TexSpanRoad WideTexSpan8888(bool blend, uint32_t texelCount);

}  // namespace Lumo::Raster
