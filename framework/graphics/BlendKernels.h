#pragma once

// Row kernels of the memory-image blitters and fills. Each gives exactly the
// words of the per-pixel combines in PixelBlend.h; where the target has SSE2
// they work on four pixels at a time.
#include <cstdint>

namespace Lumo::BlendKernels {

// Copies n pixels between images that do not overlap.
void CopyRow(uint32_t* dest, const uint32_t* src, int n);

// Opaque-destination blend of n source pixels, each with its own alpha.
void BlendOpaqueDest(uint32_t* dest, const uint32_t* src, int n);

// The opaque-destination blit of n source pixels of any alpha: an opaque one is
// copied, a transparent one leaves the destination as it is, any other is blended as
// BlendOpaqueDest does.
void BlendOrCopyOpaqueDest(uint32_t* dest, const uint32_t* src, int n);

// Tinted blit of n source pixels onto any destination: each pixel's weight is
// m = tA x alpha / 255 and its colour (c x t) >> 8 per channel, combined by exact
// source-over; a weight below 1 leaves the destination as it is.
void TintOver(uint32_t* dest, const uint32_t* src, int n, uint32_t tA, uint32_t tr, uint32_t tg, uint32_t tb);

// Additive combine: each colour channel of dest gains the source's value,
// saturating at 255; dest's alpha is kept. partial weighs every value by the
// source alpha ((v * sA) >> 8); a tint (t channels, already scaled by the
// tint's alpha) first makes each value (s * t) >> 8.
void AddRow(uint32_t* dest, const uint32_t* src, int n, bool partial);
void AddRowTinted(uint32_t* dest, const uint32_t* src, int n, bool partial, uint32_t tr, uint32_t tg, uint32_t tb);

// Exact source-over of colour (r, g, b) with alpha a (1..254) onto n pixels.
// outA[dA] and w[dA] are the combine's results for every destination alpha.
void FillOver(uint32_t* dest, int n, uint32_t r, uint32_t g, uint32_t b, uint32_t a, const uint8_t* outA,
              const uint16_t* w);

// Whether the eight-pixel forms run on this processor (the wider kernels of other
// blitters ask it too).
bool UseWideKernels();

}  // namespace Lumo::BlendKernels
