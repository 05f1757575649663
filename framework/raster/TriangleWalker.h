#pragma once
// The scan converter that every filler runs: one walk over a triangle in 16.16 fixed
// point with a top-left fill rule, handing each pixel and the interpolated quantities
// to a per-pixel step. Fillers are instances of WalkTriangle over their step.
//
// A Step provides:
//   using Pixel = uint32_t or uint16_t;
//   static constexpr int Quantities;              // 0..6
//   void Load(const RasterVertex&, int32_t* q);   // the vertex's quantities
//   void operator()(Pixel* pixel, const int32_t* q);
// and may provide
//   int64_t Span(Pixel* p, int64_t count, const int32_t* q, const int32_t* step);
// which draws the first pixels of a span at once (q at its first pixel, step per pixel)
// and returns how many it drew.
//
// All 32-bit arithmetic wraps, as the fixed-point rules expect; 64-bit products that
// could exceed 64 bits wrap too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "raster/RasterTypes.h"
#include "raster/RowWindow.h"

namespace Lumo::Fixed {

constexpr int32_t Add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t Sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// 2^48 / d, truncated toward zero; d must not be 0.
constexpr int64_t Reciprocal(int32_t d) { return (int64_t{1} << 48) / static_cast<int64_t>(d); }

// Product of two 64-bit values modulo 2^64.
constexpr int64_t WrapMul(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// q / d in 16.16 through the reciprocal of d, rounded toward minus infinity.
constexpr int32_t Slope(int32_t q, int64_t reciprocal) { return static_cast<int32_t>(WrapMul(q, reciprocal) >> 32); }

// s * t for two 16.16 values, rounded toward minus infinity.
constexpr int32_t Scaled(int32_t s, int32_t t)
{
    return static_cast<int32_t>((static_cast<int64_t>(s) * static_cast<int64_t>(t)) >> 16);
}

// Whole pixels: ceiling and floor of a 16.16 value, without overflow.
constexpr int64_t CeilPixel(int32_t p) { return (static_cast<int64_t>(p) + 0xFFFF) >> 16; }

constexpr int64_t FloorPixel(int32_t p) { return static_cast<int64_t>(p) >> 16; }

}  // namespace Lumo::Fixed

namespace Lumo {

template <class Step>
void WalkTriangleWith(const RasterVertex* vertices, void* destination, uint32_t pitch, Step& step)
{
    using Pixel = typename Step::Pixel;
    constexpr int N = Step::Quantities;
    using namespace Fixed;

    const RasterVertex* v1 = &vertices[0];
    const RasterVertex* v2 = &vertices[1];
    const RasterVertex* v3 = &vertices[2];
    if (v1->y > v2->y)
        std::swap(v1, v2);
    if (v2->y > v3->y)
        std::swap(v2, v3);
    if (v1->y > v2->y)
        std::swap(v1, v2);

    const int64_t firstLine = CeilPixel(v1->y);
    const int64_t middleLine = CeilPixel(v2->y);
    const int64_t endLine = CeilPixel(v3->y);
    if (firstLine == endLine)
        return;

    // Heights beyond 32 bits lie outside the fixed-point model; such a triangle is not drawn.
    const int64_t longHeight = static_cast<int64_t>(v3->y) - v1->y;
    if (longHeight > INT32_MAX)
        return;

    int32_t q1[N > 0 ? N : 1], q2[N > 0 ? N : 1], q3[N > 0 ? N : 1];
    step.Load(*v1, q1);
    step.Load(*v2, q2);
    step.Load(*v3, q3);

    const int64_t longReciprocal = Reciprocal(static_cast<int32_t>(longHeight));
    const int32_t longStepX = Slope(Sub(v3->x, v1->x), longReciprocal);
    int32_t longStep[N > 0 ? N : 1];
    for (int k = 0; k < N; ++k)
        longStep[k] = Slope(Sub(q3[k], q1[k]), longReciprocal);

    const int32_t h = Sub(v2->y, v1->y);
    const int32_t xm = Add(v1->x, Scaled(longStepX, h));
    if (v2->x == xm)
        return;
    const bool longOnLeft = xm < v2->x;

    const int32_t p = Sub(static_cast<int32_t>(static_cast<uint32_t>(firstLine) << 16), v1->y);
    int32_t longX = Add(v1->x, Scaled(longStepX, p));
    int32_t longQ[N > 0 ? N : 1];
    for (int k = 0; k < N; ++k)
        longQ[k] = Add(q1[k], Scaled(longStep[k], p));

    const int64_t widthReciprocal = Reciprocal(Sub(v2->x, xm));
    int32_t pixelStep[N > 0 ? N : 1];
    for (int k = 0; k < N; ++k) {
        const int64_t stepTerm = (static_cast<int64_t>(longStep[k]) * h) >> 16;
        const int64_t d = static_cast<int64_t>(q2[k]) - stepTerm - q1[k];
        pixelStep[k] = static_cast<int32_t>(WrapMul(d, widthReciprocal) >> 32);
    }

    // No span leaves the triangle's own columns, widened to whole pixels: an edge whose
    // step does not fit 16.16 (a near-horizontal sliver) can never write elsewhere.
    const int32_t minX = std::min({v1->x, v2->x, v3->x});
    const int32_t maxX = std::max({v1->x, v2->x, v3->x});
    const int64_t columnMin = FloorPixel(minX);
    const int64_t columnEnd = CeilPixel(maxX);

    const std::ptrdiff_t pitchPixels = static_cast<std::ptrdiff_t>(pitch >> (sizeof(Pixel) == 4 ? 2 : 1));
    Pixel* row = static_cast<Pixel*>(destination) + static_cast<std::ptrdiff_t>(firstLine) * pitchPixels;
    // Rows outside the thread's window are walked (the edges step as ever) but not drawn.
    const RowWindow window = tRowWindow;
    int64_t line = firstLine;

    // The upper half runs from the first to the middle scan line along the upper edge,
    // the lower half on to the end along the lower edge; the long edge runs through both.
    const int64_t halfRows[2] = {middleLine - firstLine, endLine - middleLine};
    for (int half = 0; half < 2; ++half) {
        int64_t rows = halfRows[half];
        if (rows <= 0)
            continue;
        int32_t shortStep;
        int32_t shortX;
        if (half == 0) {
            shortStep = Slope(Sub(v2->x, v1->x), Reciprocal(h));
            shortX = Add(v1->x, Scaled(shortStep, p));
        } else {
            shortStep = Slope(Sub(v3->x, v2->x), Reciprocal(Sub(v3->y, v2->y)));
            const int32_t pm = Sub(static_cast<int32_t>(static_cast<uint32_t>(middleLine) << 16), v2->y);
            shortX = Add(v2->x, Scaled(shortStep, pm));
        }
        for (; rows > 0; --rows) {
            const int32_t xL = longOnLeft ? longX : shortX;
            const int32_t xR = longOnLeft ? shortX : longX;
            const int64_t first = std::max(CeilPixel(xL), columnMin);
            const int64_t end = std::min(CeilPixel(xR), columnEnd);
            if (end > first && window.Contains(line)) {
                const int32_t e = Sub(static_cast<int32_t>(static_cast<uint32_t>(first) << 16), longX);
                int32_t values[N > 0 ? N : 1];
#pragma GCC unroll 6
                for (int k = 0; k < N; ++k)
                    values[k] = Add(longQ[k], Scaled(pixelStep[k], e));
                Pixel* pixel = row + first;
                int64_t count = end - first;
                if constexpr (requires { step.Span(pixel, count, values, pixelStep); }) {
                    // A step with a wide road draws what it can of the span at once; the
                    // rest goes on pixel by pixel from where it stopped.
                    const int64_t done = step.Span(pixel, count, values, pixelStep);
                    if (done > 0) {
                        pixel += done;
                        count -= done;
                        for (int k = 0; k < N; ++k)
                            values[k] = Add(values[k], static_cast<int32_t>(static_cast<uint32_t>(pixelStep[k]) *
                                                                            static_cast<uint32_t>(done)));
                    }
                }
                for (; count > 0; --count, ++pixel) {
                    step(pixel, values);
#pragma GCC unroll 6
                    for (int k = 0; k < N; ++k)
                        values[k] = Add(values[k], pixelStep[k]);
                }
            }
            longX = Add(longX, longStepX);
#pragma GCC unroll 6
            for (int k = 0; k < N; ++k)
                longQ[k] = Add(longQ[k], longStep[k]);
            shortX = Add(shortX, shortStep);
            row += pitchPixels;
            ++line;
        }
    }
}

// Runs the walk with the step. A plain step is copied first, so that its fields live in
// registers and pixel writes cannot be taken to change them.
template <class Step>
void WalkTriangle(const RasterVertex* vertices, void* destination, uint32_t pitch, Step& step)
{
    if constexpr (std::is_trivially_copyable_v<Step>) {
        Step local = step;
        WalkTriangleWith(vertices, destination, pitch, local);
    } else {
        WalkTriangleWith(vertices, destination, pitch, step);
    }
}

}  // namespace Lumo
