// Rotated, sub-pixel, stretched, matrix and triangle drawing of memory images.
//
// Rotated and sub-pixel blits sample the source bilinearly in 16.16 fixed point;
// stretched blits come in a quick nearest-neighbour form and a filtered
// (area-weighted or interpolating) form; matrix and triangle drawing hand
// textured vertices to the software triangle rasterizer with the destination's
// format code. All of them write only inside the destination and the clip.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Matrix3x3.h"
#include "graphics/BandedDrawing.h"
#include "graphics/BlendKernels.h"
#include "graphics/MemoryImage.h"
#include "graphics/PixelBlend.h"
#include "graphics/RotateLanes.h"
#include "graphics/StepRange.h"
#include "raster/RasterTextureSource.h"
#include "raster/RasterizeTriangleStrip.h"
#include "raster/RowWindow.h"

#ifdef LUMO_HAVE_ROTATE_LANES
#define LUMO_HAVE_WIDE_ROTATE 1
#endif

namespace Lumo {

using namespace PixelBlend;

namespace {

// Reads source words through the colour table in palette form, else from the bits,
// without converting the source out of its palette form.
struct TransformSource {
    const uint32_t* bits = nullptr;
    const uint32_t* table = nullptr;
    const uint8_t* indices = nullptr;
    size_t stride = 0;

    explicit TransformSource(MemoryImage* src) : stride(static_cast<size_t>(src->GetWidth()))
    {
        if (src->InPaletteForm()) {
            table = src->colorTable;
            indices = src->colorIndices;
        } else {
            bits = src->GetPixels();
        }
    }
    uint32_t At(int x, int y) const { return bits ? Read<false>(x, y) : Read<true>(x, y); }
    // The form known in advance, for inner loops made per form.
    template <bool Palette>
    uint32_t Read(int x, int y) const
    {
        const size_t i = static_cast<size_t>(y) * stride + static_cast<size_t>(x);
        if constexpr (Palette)
            return table[indices[i]];
        else
            return bits[i];
    }
};

// 65536 x value, truncated; false when it does not fit the fixed-point range
// (such a row cannot touch the source anyway).
bool ToFixed(double value, int64_t& out)
{
    const double scaled = value * 65536.0;
    if (!(scaled > -4.0e15 && scaled < 4.0e15))
        return false;
    out = static_cast<int64_t>(scaled);
    return true;
}

struct RotateParams {
    uint32_t* dest;
    int destWidth;
    TransformSource source;
    int sourceX, sourceY;  // top-left of the source rectangle inside the source image
    uint32_t tintR, tintG, tintB, tintA;
    bool wide;  // eight pixels at a time (32-bit pixels, distinct images, indices that fit)
};

// One row's run of pixels: where it starts in the destination, its length, and the
// source position (16.16, inside the source rectangle) of its first pixel.
struct RotateSpan {
    uint32_t* out;
    int count;
    int64_t u, v;
};

// One pixel of the rotated blit at (u, v) of the source rectangle.
template <bool Additive, bool Tinted, bool Palette>
inline void RotatePixel(const RotateParams& p, uint32_t* out, int64_t u, int64_t v)
{
    const int cx = p.sourceX + static_cast<int>(u >> 16);
    const int cy = p.sourceY + static_cast<int>(v >> 16);
    const uint32_t c00 = p.source.Read<Palette>(cx, cy);
    const uint32_t c10 = p.source.Read<Palette>(cx + 1, cy);
    const uint32_t c01 = p.source.Read<Palette>(cx, cy + 1);
    const uint32_t c11 = p.source.Read<Palette>(cx + 1, cy + 1);
    const uint32_t fu = static_cast<uint32_t>(u & 0xFFFE) + 1;
    const uint32_t fv = static_cast<uint32_t>(v & 0xFFFE) + 1;
    const uint32_t gu = 0x10000 - fu;
    const uint32_t gv = 0x10000 - fv;
    uint32_t w00 = (((gu * gv) >> 16) * A(c00)) >> 16;
    uint32_t w10 = (((fu * gv) >> 16) * A(c10)) >> 16;
    uint32_t w01 = (((gu * fv) >> 16) * A(c01)) >> 16;
    uint32_t w11 = (((fu * fv) >> 16) * A(c11)) >> 16;
    if (!Additive && Tinted) {
        w00 = (w00 * p.tintA) >> 8;
        w10 = (w10 * p.tintA) >> 8;
        w01 = (w01 * p.tintA) >> 8;
        w11 = (w11 * p.tintA) >> 8;
    }
    const uint32_t W = w00 + w10 + w01 + w11;
    if (W == 0)
        return;
    const uint32_t sR = w00 * R(c00) + w10 * R(c10) + w01 * R(c01) + w11 * R(c11);
    const uint32_t sG = w00 * G(c00) + w10 * G(c10) + w01 * G(c01) + w11 * G(c11);
    const uint32_t sB = w00 * B(c00) + w10 * B(c10) + w01 * B(c01) + w11 * B(c11);
    const uint32_t d = *out;
    if (Additive) {
        uint32_t aR, aG, aB;
        if (Tinted) {
            aR = (((sR >> 8) & 0xFF) * p.tintR) >> 8;
            aG = (sG * p.tintG) >> 16;
            aB = (sB * p.tintB) >> 16;
        } else {
            aR = sR >> 8;
            aG = sG >> 8;
            aB = sB >> 8;
        }
        *out = (d & 0xFF000000u) | (Saturate(R(d) + aR) << 16) | (Saturate(G(d) + aG) << 8) | Saturate(B(d) + aB);
        return;
    }
    uint32_t pR, pG, pB;
    if (Tinted) {
        pR = ((p.tintR + 1) * sR) >> 16;
        pG = ((sG >> 8) * (p.tintG + 1)) >> 8;
        pB = ((sB >> 8) * (p.tintB + 1)) >> 8;
    } else {
        pR = sR >> 8;
        pG = sG >> 8;
        pB = sB >> 8;
    }
    if (W >= 251) {
        *out = Pack(255, pR, pG, pB);
        return;
    }
    const uint32_t dA = A(d);
    const uint32_t iw = 256 - W;
    const uint32_t k = (iw * (256 - dA)) >> 8;
    const uint32_t div = 256 - k;
    *out = Pack(255 - k, (pR * 256 + iw * ((dA * R(d)) >> 8)) / div, (pG * 256 + iw * ((dA * G(d)) >> 8)) / div,
                (pB * 256 + iw * ((dA * B(d)) >> 8)) / div);
}

#ifdef LUMO_HAVE_WIDE_ROTATE
#define LUMO_AVX2 __attribute__((target("avx2")))

LUMO_AVX2 inline __m256i PackChannels(__m256i a, __m256i r, __m256i g, __m256i b)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(r, 16)),
                           _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
}

// The same four 16-bit values for the blue, green, red and alpha words of every pixel.
LUMO_AVX2 inline __m256i PerChannel(uint32_t b, uint32_t g, uint32_t r, uint32_t a)
{
    return _mm256_set1_epi64x(
        static_cast<long long>((uint64_t{a} << 48) | (uint64_t{r} << 32) | (uint64_t{g} << 16) | b));
}

// Eight pixels of the rotated blit at a time, lane for lane the arithmetic of
// RotatePixel, over each span of a batch of rows; a last group of fewer lanes reads
// and writes only those. Every sample of a span lies inside the source rectangle with
// its right and lower neighbours, so the fixed-point positions and the indices fit 32
// bits. Stepped: the rows step one whole source pixel to the right per pixel (no
// turn), so their corners are plain loads and a row's bilinear weights are the same
// all along it.
//
// The weights and sums are taken as RotateLanes.h lays out, and packed back in pixel
// order.
template <bool Additive, bool Tinted, bool Stepped>
LUMO_AVX2 void RotateRowsWide(const RotateParams& p, const RotateSpan* spans, int spanCount, int64_t du, int64_t dv)
{
    const int stride = static_cast<int>(p.source.stride);
    const uint32_t* origin = p.source.bits + static_cast<size_t>(p.sourceY) * p.source.stride + p.sourceX;
    const long long* top = reinterpret_cast<const long long*>(origin);
    const long long* bottom = reinterpret_cast<const long long*>(origin + stride);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i laneU = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(du)));
    const __m256i laneV = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dv)));
    const __m256i stepU = _mm256_set1_epi32(static_cast<int>(8 * du));
    const __m256i stepV = _mm256_set1_epi32(static_cast<int>(8 * dv));
    const __m256i rowStride = _mm256_set1_epi32(stride);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i all = _mm256_set1_epi32(-1);
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i k255 = _mm256_set1_epi32(255);
    const __m256i k256 = _mm256_set1_epi32(256);
    const __m256i solidFrom = _mm256_set1_epi32(250);
    const __m256i one16 = _mm256_set1_epi16(1);
    const __m256i tintA = _mm256_set1_epi32(static_cast<int>(p.tintA));
    // The tints as high halves of 16-bit products: the normal rule takes red's whole
    // sum and green's and blue's upper bytes, the additive one the other way round.
    const __m256i channelMask =
        Additive ? PerChannel(0xFFFF, 0xFFFF, 0xFF00, 0) : PerChannel(0xFF00, 0xFF00, 0xFFFF, 0);
    const __m256i channelTint =
        Additive ? PerChannel(p.tintB, p.tintG, p.tintR, 0) : PerChannel(p.tintB + 1, p.tintG + 1, p.tintR + 1, 0);
    auto tinted = [tintA](__m256i w) LUMO_AVX2 {
        if constexpr (!Additive && Tinted)
            return RotateLanes::TintWeight(w, tintA);
        else
            return w;
    };

    for (const RotateSpan* span = spans; span != spans + spanCount; ++span) {
        const int count = span->count;
        const int64_t u = span->u, v = span->v;
        uint32_t* const out = span->out;
        __m256i U = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)), laneU);
        __m256i V = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)), laneV);
        // A stepped row's corners start here, with the same products of fractions
        // throughout; where all four corners are opaque, the weights are the same too.
        const uint32_t* first = origin + static_cast<size_t>(v >> 16) * p.source.stride + static_cast<size_t>(u >> 16);
        __m256i rowK[4] = {zero, zero, zero, zero}, fullW[4] = {zero, zero, zero, zero},
                fullSpread[4] = {zero, zero, zero, zero}, fullSum = zero;
        if constexpr (Stepped) {
            const uint32_t fu = static_cast<uint32_t>(u & 0xFFFE) + 1, fv = static_cast<uint32_t>(v & 0xFFFE) + 1;
            const uint32_t gu = 0x10000 - fu, gv = 0x10000 - fv;
            const uint32_t K[4] = {(gu * gv) >> 16, (fu * gv) >> 16, (gu * fv) >> 16, (fu * fv) >> 16};
            uint32_t sum = 0;
            for (int j = 0; j < 4; ++j) {
                uint32_t w = (K[j] * 255) >> 16;
                if (!Additive && Tinted)
                    w = (w * p.tintA) >> 8;
                sum += w;
                rowK[j] = _mm256_set1_epi32(static_cast<int>(K[j]));
                fullW[j] = _mm256_set1_epi32(static_cast<int>(w));
                fullSpread[j] = _mm256_set1_epi16(static_cast<short>(w));
            }
            fullSum = _mm256_set1_epi32(static_cast<int>(sum));
        }
        for (int done = 0; done < count; done += 8, U = _mm256_add_epi32(U, stepU), V = _mm256_add_epi32(V, stepV)) {
            const bool last = count - done < 8;
            const __m256i live = last ? _mm256_cmpgt_epi32(_mm256_set1_epi32(count - done), lane) : all;
            __m256i c0, c1, c2, c3;
            if constexpr (Stepped) {
                const uint32_t* at = first + done;
                auto load = [last, live](const uint32_t* from) LUMO_AVX2 {
                    return last ? _mm256_maskload_epi32(reinterpret_cast<const int*>(from), live)
                                : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
                };
                c0 = load(at);
                c1 = load(at + 1);
                c2 = load(at + stride);
                c3 = load(at + stride + 1);
            } else {
                // Lanes past the row's end read the rectangle's first pixels and write nothing.
                const __m256i index = _mm256_and_si256(
                    _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(V, 16), rowStride), _mm256_srli_epi32(U, 16)),
                    live);
                RotateLanes::GatherPairs(top, index, c0, c1);
                RotateLanes::GatherPairs(bottom, index, c2, c3);
            }
            // Four transparent corners give no weight anywhere: the destination stays.
            const __m256i anyAlpha =
                _mm256_and_si256(_mm256_or_si256(_mm256_or_si256(c0, c1), _mm256_or_si256(c2, c3)), alphaMask);
            if (_mm256_testz_si256(anyAlpha, anyAlpha))
                continue;
            const __m256i c[4] = {c0, c1, c2, c3};
            __m256i w0, w1, w2, w3, W;
            __m256i sLow[4], sHigh[4];
            const __m256i allAlpha = _mm256_and_si256(_mm256_and_si256(c0, c1), _mm256_and_si256(c2, c3));
            if (Stepped && _mm256_testc_si256(allAlpha, alphaMask)) {
                w0 = fullW[0], w1 = fullW[1], w2 = fullW[2], w3 = fullW[3];
                W = fullSum;
                for (int j = 0; j < 4; ++j)
                    sLow[j] = sHigh[j] = fullSpread[j];
            } else {
                __m256i k[4] = {rowK[0], rowK[1], rowK[2], rowK[3]};
                if constexpr (!Stepped)
                    RotateLanes::CornerShares(U, V, k);
                w0 = tinted(RotateLanes::CornerWeight(k[0], c0));
                w1 = tinted(RotateLanes::CornerWeight(k[1], c1));
                w2 = tinted(RotateLanes::CornerWeight(k[2], c2));
                w3 = tinted(RotateLanes::CornerWeight(k[3], c3));
                W = _mm256_add_epi32(_mm256_add_epi32(w0, w1), _mm256_add_epi32(w2, w3));
                const __m256i w[4] = {w0, w1, w2, w3};
                for (int j = 0; j < 4; ++j) {
                    sLow[j] = RotateLanes::SpreadLow(w[j]);
                    sHigh[j] = RotateLanes::SpreadHigh(w[j]);
                }
            }
            const __m256i none = _mm256_cmpeq_epi32(W, zero);
            if (_mm256_movemask_epi8(none) == -1)
                continue;
            __m256i low, high;
            RotateLanes::ChannelSums(c, sLow, sHigh, low, high);
            // The colour each channel brings, 0..254 (the alpha words are left over).
            if constexpr (Tinted) {
                low = _mm256_mulhi_epu16(_mm256_and_si256(low, channelMask), channelTint);
                high = _mm256_mulhi_epu16(_mm256_and_si256(high, channelMask), channelTint);
            } else {
                low = _mm256_srli_epi16(low, 8);
                high = _mm256_srli_epi16(high, 8);
            }
            uint32_t* at = out + done;
            auto store = [at, last, live](__m256i result) LUMO_AVX2 {
                if (last)
                    _mm256_maskstore_epi32(reinterpret_cast<int*>(at), live, result);
                else
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), result);
            };
            if constexpr (!Additive) {
                // Where every pixel has weight above 250 they replace the destination.
                const __m256i solid = _mm256_cmpgt_epi32(W, solidFrom);
                if (_mm256_movemask_epi8(_mm256_or_si256(solid, _mm256_xor_si256(live, all))) == -1) {
                    store(_mm256_or_si256(_mm256_packus_epi16(low, high), alphaMask));
                    continue;
                }
            }
            const __m256i d = last ? _mm256_maskload_epi32(reinterpret_cast<const int*>(at), live)
                                   : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            if constexpr (Additive) {
                // Channel sums saturate at 255 and the destination keeps its alpha; a pixel
                // without weight adds nothing, so it needs no case of its own.
                store(_mm256_adds_epu8(d, _mm256_andnot_si256(alphaMask, _mm256_packus_epi16(low, high))));
                continue;
            }
            const __m256i solid = _mm256_cmpgt_epi32(W, solidFrom);
            const __m256i opaque = _mm256_cmpeq_epi32(_mm256_and_si256(d, alphaMask), alphaMask);
            __m256i result;
            if (_mm256_movemask_epi8(_mm256_or_si256(opaque, _mm256_xor_si256(live, all))) == -1) {
                // Over an opaque destination the result stays opaque and the division
                // is by 256: channel + ((256 - W) x ((255 x dc) >> 8)) >> 8, where
                // (255 x dc) >> 8 is dc - 1 but 0 for 0. A solid pixel blends with
                // weight 0.
                const __m256i iw = _mm256_andnot_si256(solid, _mm256_sub_epi32(k256, W));
                const __m256i dLow = _mm256_subs_epu16(_mm256_unpacklo_epi8(d, zero), one16);
                const __m256i dHigh = _mm256_subs_epu16(_mm256_unpackhi_epi8(d, zero), one16);
                low = _mm256_add_epi16(
                    low, _mm256_srli_epi16(_mm256_mullo_epi16(RotateLanes::SpreadLow(iw), dLow), 8));
                high = _mm256_add_epi16(
                    high, _mm256_srli_epi16(_mm256_mullo_epi16(RotateLanes::SpreadHigh(iw), dHigh), 8));
                result = _mm256_or_si256(_mm256_packus_epi16(low, high), alphaMask);
            } else {
                const __m256i channels = _mm256_packus_epi16(low, high);
                const __m256i pR = _mm256_and_si256(_mm256_srli_epi32(channels, 16), byte);
                const __m256i pG = _mm256_and_si256(_mm256_srli_epi32(channels, 8), byte);
                const __m256i pB = _mm256_and_si256(channels, byte);
                const __m256i dR = _mm256_and_si256(_mm256_srli_epi32(d, 16), byte);
                const __m256i dG = _mm256_and_si256(_mm256_srli_epi32(d, 8), byte);
                const __m256i dB = _mm256_and_si256(d, byte);
                const __m256i dA = _mm256_srli_epi32(d, 24);
                const __m256i iw = _mm256_sub_epi32(k256, W);
                const __m256i k = _mm256_srli_epi32(_mm256_mullo_epi32(iw, _mm256_sub_epi32(k256, dA)), 8);
                // Numerators stay below 2^24 and divisors are 1..256 where there is
                // weight, so the float quotient truncates to the integer one.
                const __m256 divisor = _mm256_cvtepi32_ps(_mm256_sub_epi32(k256, k));
                auto blend = [&](__m256i s, __m256i dc) LUMO_AVX2 {
                    const __m256i n =
                        _mm256_add_epi32(_mm256_slli_epi32(s, 8),
                                         _mm256_mullo_epi32(iw, _mm256_srli_epi32(_mm256_mullo_epi32(dA, dc), 8)));
                    return _mm256_and_si256(_mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), divisor)), byte);
                };
                const __m256i blended =
                    PackChannels(_mm256_sub_epi32(k255, k), blend(pR, dR), blend(pG, dG), blend(pB, dB));
                result = _mm256_blendv_epi8(blended, _mm256_or_si256(channels, alphaMask), solid);
            }
            store(_mm256_blendv_epi8(result, d, none));
        }
    }
    _mm256_zeroupper();
}
#endif

template <bool Additive, bool Tinted, bool Palette>
void RotateRows(const RotateParams& p, const RotateSpan* spans, int spanCount, int64_t du, int64_t dv)
{
#ifdef LUMO_HAVE_WIDE_ROTATE
    if constexpr (!Palette)
        if (p.wide)
            return du == 0x10000 && dv == 0 ? RotateRowsWide<Additive, Tinted, true>(p, spans, spanCount, du, dv)
                                            : RotateRowsWide<Additive, Tinted, false>(p, spans, spanCount, du, dv);
#endif
    for (const RotateSpan* span = spans; span != spans + spanCount; ++span) {
        int64_t u = span->u, v = span->v;
        for (int i = 0; i < span->count; ++i, u += du, v += dv)
            RotatePixel<Additive, Tinted, Palette>(p, span->out + i, u, v);
    }
}

using RotateRowsFn = void (*)(const RotateParams&, const RotateSpan*, int, int64_t, int64_t);

// One inner loop for each combination of mode, tint and source form.
RotateRowsFn PickRotateRows(bool additive, bool tinted, bool palette)
{
    static constexpr RotateRowsFn rows[8] = {
        RotateRows<false, false, false>, RotateRows<false, false, true>, RotateRows<false, true, false>,
        RotateRows<false, true, true>,   RotateRows<true, false, false>, RotateRows<true, false, true>,
        RotateRows<true, true, false>,   RotateRows<true, true, true>,
    };
    return rows[(additive ? 4 : 0) + (tinted ? 2 : 0) + (palette ? 1 : 0)];
}

// Narrows [s, e] of one row so that every sample and its right and lower
// neighbours lie inside the Ws x Hs source rectangle. False: the row is skipped.
[[gnu::always_inline]] inline bool ClipRotatedRow(int64_t uRow, int64_t vRow, int64_t du, int64_t dv, int64_t Ws,
                                                  int64_t Hs, int64_t& s, int64_t& e)
{
    if (du > 0) {
        if ((uRow >> 16) >= Ws - 1)
            return false;
        const int64_t first = (0x10000 - uRow) / du;
        if (first > 0)
            s = first;
        e = std::min(e, ((Ws << 16) - uRow - 0x17FFF) / du);
    } else if (du < 0) {
        if ((uRow >> 16) < 0)
            return false;
        const int64_t first = ((Ws << 16) - uRow - 0x27FFF) / du;
        if (first >= 0)
            s = first;
        e = std::min(e, (0x7FFF - uRow) / du);
    } else if (uRow < 0 || uRow >= (Ws << 16) - 0x10000) {
        return false;
    }
    if (dv > 0) {
        if ((vRow >> 16) >= Hs - 1)
            return false;
        s = std::max(s, (0x10000 - vRow) / dv);
        e = std::min(e, ((Hs << 16) - vRow - 0x17FFF) / dv);
    } else if (dv < 0) {
        if ((vRow >> 16) < 0)
            return false;
        s = std::max(s, ((Hs << 16) - vRow - 0x27FFF) / dv);
        e = std::min(e, -(vRow / dv));
    } else if (vRow < 0 || vRow >= (Hs << 16) - 0x10000) {
        return false;
    }
    // The divisions above round toward zero; a sample they let through at either
    // end that would still read past the rectangle is dropped here.
    auto inside = [&](int64_t i) {
        const int64_t u = uRow + i * du, v = vRow + i * dv;
        return u >= 0 && v >= 0 && (u >> 16) <= Ws - 2 && (v >> 16) <= Hs - 2;
    };
    while (s <= e && !inside(s))
        ++s;
    while (s <= e && !inside(e))
        --e;
    return s <= e;
}

using StepRange::KeepWithin;

// The box of the pixels with alpha above 0 inside rectangle r of the image, relative
// to r; empty (x0 > x1) when there are none.
struct VisibleBox {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};

VisibleBox FindVisibleBox(MemoryImage* image, const Rect& r)
{
    const int32_t* extents = image->GetAlphaExtents();
    VisibleBox box{r.width, r.height, -1, -1};
    for (int row = 0; row < r.height; ++row) {
        const size_t y = static_cast<size_t>(r.y + row);
        const int first = std::max(extents[2 * y], r.x), last = std::min(extents[2 * y + 1], r.x + r.width - 1);
        if (first > last)
            continue;
        box.x0 = std::min(box.x0, first - r.x);
        box.x1 = std::max(box.x1, last - r.x);
        box.y0 = std::min(box.y0, row);
        box.y1 = row;
    }
    return box;
}

// One accumulator cell of the filtered stretch.
struct Cell {
    uint32_t b, g, r, a;
};

// Weights of one axis of the filtered stretch: for each destination index, up to
// two (source index, weight) pairs in enlarging, or, in shrinking, each source
// index spread onto one or two destination indices.
struct Tap {
    int source;
    int dest;
    uint32_t weight;
};

// The taps of one axis. part: number of source cells (their first is the
// rounded-down start, offset = start - that), span: mapped source length,
// count: destination length, scale: 257 or 256.
void AxisTaps(double offset, double span, int part, int count, uint32_t scale, std::vector<Tap>& taps)
{
    taps.clear();
    if (count <= 0 || part <= 0)
        return;
    if (count <= span) {
        // Shrinking: source cell c covers [c, c + 1] of the source, cut to the mapped
        // span; in destination units that is [p0, p1], at most one column wide.
        const double toDest = count / span;
        auto weightAt = [scale](double p, int d) { return static_cast<uint32_t>((p - d) * scale); };
        for (int c = 0; c < part; ++c) {
            const double lo = std::max<double>(c, offset), hi = std::min<double>(c + 1, offset + span);
            if (hi <= lo)
                continue;
            double p0 = (lo - offset) * toDest, p1 = (hi - offset) * toDest;
            p0 = std::clamp(p0, 0.0, static_cast<double>(count));
            p1 = std::clamp(p1, p0, static_cast<double>(count));
            const int d = std::min(static_cast<int>(p0), count - 1);
            if (p1 <= d + 1 || d + 1 >= count) {
                const double end = std::min(p1, d + 1.0);
                const uint32_t w = weightAt(end, d) - weightAt(p0, d);
                if (w)
                    taps.push_back({c, d, w});
            } else {
                const uint32_t w1 = scale - weightAt(p0, d);
                const uint32_t w2 = weightAt(p1, d + 1);
                if (w1)
                    taps.push_back({c, d, w1});
                if (w2)
                    taps.push_back({c, d + 1, w2});
            }
        }
        return;
    }
    // Enlarging: each destination index interpolates between its two nearest
    // source cells.
    const double step = count > 1 ? (span - 1.0) / (count - 1) : span / count;
    for (int j = 0; j < count; ++j) {
        double pos = offset + j * step;
        pos = std::clamp(pos, 0.0, static_cast<double>(part - 1));
        const int c0 = static_cast<int>(pos);
        const int c1 = std::min(c0 + 1, part - 1);
        const uint32_t h = static_cast<uint32_t>((1.0 - (pos - c0)) * scale);
        if (h)
            taps.push_back({c0, j, h});
        if (scale - h)
            taps.push_back({c1, j, scale - h});
    }
}

// Scratch buffers of the filtered stretch, kept between calls.
struct StretchScratch {
    std::vector<Cell> horizontal;
    std::vector<Cell> vertical;
    std::vector<Tap> taps;
};

StretchScratch& Scratch()
{
    thread_local StretchScratch scratch;
    return scratch;
}

}  // namespace

void MemoryImage::BlitSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                               const Color& color, DrawMode mode)
{
    if (source && !source->drawn)
        source->drawn = true;
    BlitWithRotation(source, x, y, sourceRect, clip, color, mode, 0.0, 0.0f, 0.0f);
}

bool MemoryImage::GetRotatedBounds(const Rect& sourceRect, const Rect& clip, float x, float y, double angle,
                                   float centreX, float centreY, RectD& out)
{
    AffineMatrix rotation;
    rotation.RotateRadians(static_cast<float>(angle));
    const double c = rotation.m00, s = rotation.m01;
    const double px[2] = {0.0 - centreX, static_cast<double>(sourceRect.width) - centreX};
    const double py[2] = {0.0 - centreY, static_cast<double>(sourceRect.height) - centreY};
    double minX = 10000000.0, minY = 10000000.0, maxX = -10000000.0, maxY = -10000000.0;
    for (double cornerX : px) {
        for (double cornerY : py) {
            const double X = static_cast<double>(x) + centreX + c * cornerX + s * cornerY;
            const double Y = static_cast<double>(y) + centreY + c * cornerY - s * cornerX;
            minX = std::min(minX, X);
            maxX = std::max(maxX, X);
            minY = std::min(minY, Y);
            maxY = std::max(maxY, Y);
        }
    }
    out = RectD::Intersection(RectD(minX, minY, maxX - minX, maxY - minY),
                              RectD(clip.x, clip.y, clip.width, clip.height));
    return out.width > 0 && out.height > 0;
}

void MemoryImage::BlitWithRotation(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                                   const Color& color, DrawMode mode, double angle, float centreX, float centreY)
{
    if (!source)
        return;
    if (banded && banded->DeferRotated(source, x, y, sourceRect, clip, color, mode, angle, centreX, centreY))
        return;
    if (!source->drawn)
        source->drawn = true;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || (mode != kDrawModeNormal && mode != kDrawModeAdditive))
        return;
    // Samples never leave the source image and writes never leave this one.
    const Rect sr = Rect::Intersection(sourceRect, Rect(0, 0, src->GetWidth(), src->GetHeight()));
    const Rect box = Rect::Intersection(clip, Rect(0, 0, width, height));
    if (sr.width < 2 || sr.height < 2 || box.width <= 0 || box.height <= 0)
        return;
    RectD bounds;
    if (!GetRotatedBounds(sr, box, x, y, angle, centreX, centreY, bounds))
        return;

    uint32_t* pixels = GetPixels();
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    const int64_t du = static_cast<int64_t>(cosA * 65536.0);
    const int64_t dv = static_cast<int64_t>(sinA * 65536.0);
    const int X0 = static_cast<int>(bounds.x);
    const int Y0 = static_cast<int>(bounds.y);
    const int64_t N = static_cast<int64_t>(bounds.width - 1.0);
    const float tx = static_cast<float>(X0 - static_cast<double>(centreX) - x);
    const bool white = color.IsWhite();
    const bool additive = mode == kDrawModeAdditive;
    RotateParams p{pixels, width, TransformSource(src), sr.x, sr.y, 0, 0, 0, 0, false};
    // The eight-pixel rows gather with 32-bit indices and read a whole group before
    // writing it, so they need a source apart from this image that such indices reach.
    const int64_t sourceWords = int64_t{src->GetWidth()} * src->GetHeight();
    p.wide = p.source.bits && src != this && sourceWords < (int64_t{1} << 30) && BlendKernels::UseWideKernels();
    const uint32_t cA = static_cast<uint32_t>(color.alpha) & 0xFF;
    p.tintA = cA;
    if (additive) {
        p.tintR = ((static_cast<uint32_t>(color.red) & 0xFF) * cA) / 255;
        p.tintG = ((static_cast<uint32_t>(color.green) & 0xFF) * cA) / 255;
        p.tintB = ((static_cast<uint32_t>(color.blue) & 0xFF) * cA) / 255;
    } else {
        p.tintR = static_cast<uint32_t>(color.red) & 0xFF;
        p.tintG = static_cast<uint32_t>(color.green) & 0xFF;
        p.tintB = static_cast<uint32_t>(color.blue) & 0xFF;
    }
    const RotateRowsFn rotateRows = PickRotateRows(additive, !white, p.source.bits == nullptr);
    // A sample whose four neighbours are all transparent leaves the destination as it
    // is: each row skips those at its ends, outside the box of the visible pixels.
    const VisibleBox visible = FindVisibleBox(src, sr);
    const int64_t uLow = (int64_t{visible.x0} - 1) << 16, uHigh = ((int64_t{visible.x1} + 1) << 16) - 1;
    const int64_t vLow = (int64_t{visible.y0} - 1) << 16, vHigh = ((int64_t{visible.y1} + 1) << 16) - 1;
    const bool anyVisible = visible.x0 <= visible.x1;
    // Rows outside the thread's window are left to the other bands.
    const RowWindow window = tRowWindow;
    // Columns of this image inside the clip, as indices from X0.
    const int64_t firstColumn = box.x - int64_t{X0};
    const int64_t lastColumn = box.x + int64_t{box.width} - 1 - X0;

    // A level row reads two source rows only: a sample left of both rows' first visible
    // pixel and its left neighbour, or right of their last, leaves the destination as
    // it is. The columns (relative to the rectangle) of those rows' samples that may
    // not; lo > hi: none.
    const int32_t* extents = src->GetAlphaExtents();
    auto levelColumns = [&](int64_t vRow, int& lo, int& hi) {
        const size_t top = static_cast<size_t>(sr.y + (vRow >> 16));
        lo = sr.width;
        hi = -1;
        for (const size_t r : {top, top + 1})
            if (extents[2 * r] <= extents[2 * r + 1]) {
                lo = std::min(lo, extents[2 * r] - 1 - sr.x);
                hi = std::max(hi, extents[2 * r + 1] - sr.x);
            }
    };
    // Rows go to the inner loops in batches, which keep their set-up between rows.
    constexpr int kSpanBatch = 64;
    RotateSpan spans[kSpanBatch];
    int spanCount = 0;
    auto addSpan = [&](int Y, int64_t s, int64_t e, int64_t uRow, int64_t vRow) {
        uint32_t* out = pixels + static_cast<size_t>(Y) * static_cast<size_t>(width) + static_cast<size_t>(X0 + s);
        spans[spanCount++] = {out, static_cast<int>(e - s + 1), uRow + s * du, vRow + s * dv};
        if (spanCount == kSpanBatch) {
            rotateRows(p, spans, spanCount, du, dv);
            spanCount = 0;
        }
    };

    if (sinA == 0.0 && cosA == 1.0) {
        // Not turned: every row starts at the same u (ty x sin is 0) and its sample k
        // reads column (u >> 16) + k, so what the columns allow is found once and a
        // row only checks its v and the visible columns of its two source rows.
        const float ty = static_cast<float>(Y0 - static_cast<double>(centreY) - y);
        int64_t uRow;
        int64_t sAll = 0, eAll = N;
        if (!anyVisible || !ToFixed(tx * cosA - ty * sinA + centreX, uRow) ||
            !ClipRotatedRow(uRow, 0, 0x10000, 0, sr.width, sr.height, sAll, eAll) ||
            !KeepWithin(uRow, 0x10000, uLow, uHigh, sAll, eAll)) {
            MarkBitsChanged();
            return;
        }
        sAll = std::max(sAll, firstColumn);
        eAll = std::min(eAll, lastColumn);
        const int64_t column = uRow >> 16;
        const int64_t vEnd = std::min((int64_t{sr.height} << 16) - 0x10000 - 1, vHigh);
        for (int row = 0; row < bounds.height; ++row) {
            const int Y = Y0 + row;
            if (Y < box.y || Y >= box.y + box.height || !window.Contains(Y))
                continue;
            const float rowY = static_cast<float>(Y - static_cast<double>(centreY) - y);
            int64_t vRow;
            if (!ToFixed(tx * sinA + rowY * cosA + centreY, vRow) || vRow < 0 || vRow < vLow || vRow > vEnd)
                continue;
            int lo, hi;
            levelColumns(vRow, lo, hi);
            const int64_t s = std::max(sAll, lo - column), e = std::min(eAll, hi - column);
            if (s <= e)
                addSpan(Y, s, e, uRow, vRow);
        }
    } else {
        // Turned by a step of one source pixel per pixel after all, the rows are set
        // up with that step known, which spares the divisions.
        const bool stepped = du == 0x10000 && dv == 0;
        auto rowSpan = [&](int64_t uRow, int64_t vRow, int64_t stepU, int64_t stepV, int64_t & s, int64_t & e)
            __attribute__((always_inline))
        {
            if (!ClipRotatedRow(uRow, vRow, stepU, stepV, sr.width, sr.height, s, e))
                return false;
            s = std::max(s, firstColumn);
            e = std::min(e, lastColumn);
            if (!anyVisible || !KeepWithin(uRow, stepU, uLow, uHigh, s, e) ||
                !KeepWithin(vRow, stepV, vLow, vHigh, s, e))
                return false;
            if (stepV != 0)
                return true;
            int lo, hi;
            levelColumns(vRow, lo, hi);
            return lo <= hi && KeepWithin(uRow, stepU, int64_t{lo} << 16, ((int64_t{hi} + 1) << 16) - 1, s, e);
        };
        for (int row = 0; row < bounds.height; ++row) {
            const int Y = Y0 + row;
            if (Y < box.y || Y >= box.y + box.height || !window.Contains(Y))
                continue;
            const float ty = static_cast<float>(Y - static_cast<double>(centreY) - y);
            int64_t uRow, vRow;
            if (!ToFixed(tx * cosA - ty * sinA + centreX, uRow) || !ToFixed(tx * sinA + ty * cosA + centreY, vRow))
                continue;
            int64_t s = 0, e = N;
            if (stepped ? rowSpan(uRow, vRow, 0x10000, 0, s, e) : rowSpan(uRow, vRow, du, dv, s, e))
                addSpan(Y, s, e, uRow, vRow);
        }
    }
    if (spanCount > 0)
        rotateRows(p, spans, spanCount, du, dv);
    MarkBitsChanged();
}

bool MemoryImage::MapStretchRects(const Rect& dest, Rect& clippedDest, const Rect& sourceRect, const Rect& clip,
                                  RectD& sourceOut)
{
    clippedDest = Rect::Intersection(dest, clip);
    if (dest.width <= 0 || dest.height <= 0) {
        // No scale to map by: an empty destination draws nothing.
        sourceOut = RectD();
        return false;
    }
    const double sx = static_cast<double>(sourceRect.width) / dest.width;
    const double sy = static_cast<double>(sourceRect.height) / dest.height;
    sourceOut = RectD(sourceRect.x + sx * (clippedDest.x - dest.x), sourceRect.y + sy * (clippedDest.y - dest.y),
                      sourceRect.width + sx * (clippedDest.width - dest.width),
                      sourceRect.height + sy * (clippedDest.height - dest.height));
    return sourceOut.width > 0 && sourceOut.height > 0;
}

bool MemoryImage::MapStretchRectsMirrored(const Rect& dest, Rect& clippedDest, const Rect& sourceRect, const Rect& clip,
                                          RectD& sourceOut)
{
    clippedDest = Rect::Intersection(dest, clip);
    if (dest.width <= 0 || dest.height <= 0) {
        // No scale to map by: an empty destination draws nothing.
        sourceOut = RectD();
        return false;
    }
    const double sx = static_cast<double>(sourceRect.width) / dest.width;
    const double sy = static_cast<double>(sourceRect.height) / dest.height;
    sourceOut =
        RectD(sourceRect.x + sx * (static_cast<double>(dest.x) + dest.width - clippedDest.x - clippedDest.width),
              sourceRect.y + sy * (clippedDest.y - dest.y), sourceRect.width + sx * (clippedDest.width - dest.width),
              sourceRect.height + sy * (clippedDest.height - dest.height));
    return sourceOut.width > 0 && sourceOut.height > 0;
}

void MemoryImage::BlitStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                                const Color& color, DrawMode mode, bool quick)
{
    if (!source)
        return;
    if (banded && banded->DeferStretched(source, destRect, sourceRect, clip, color, mode, quick))
        return;
    if (!source->drawn)
        source->drawn = true;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src)
        return;
    Rect clipped;
    RectD mapped;
    const Rect inside = Rect::Intersection(clip, Rect(0, 0, width, height));
    if (!MapStretchRects(destRect, clipped, sourceRect, inside, mapped))
        return;
    if (quick)
        BlitStretchedNearest(src, clipped, mapped, color);
    else
        BlitStretchedFiltered(src, clipped, mapped);
}

void MemoryImage::BlitStretchedNearest(MemoryImage* source, const Rect& clippedDest, const RectD& sourceRect,
                                       const Color& color)
{
    if (!source || !color.IsWhite())
        return;
    const Rect d = Rect::Intersection(clippedDest, Rect(0, 0, width, height));
    if (d.width <= 0 || d.height <= 0)
        return;
    const int W = clippedDest.width, H = clippedDest.height;
    const int sw = source->GetWidth(), sh = source->GetHeight();
    uint32_t* pixels = GetPixels();
    const TransformSource in(source);
    const RowWindow window = tRowWindow;
    for (int y = d.y; y < d.y + d.height; ++y) {
        if (!window.Contains(y))
            continue;
        const int i = y - clippedDest.y;
        const double sy = sourceRect.y + i * sourceRect.height / H;
        if (!(sy >= 0 && sy < sh))
            continue;
        const int row = static_cast<int>(sy);
        uint32_t* out = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = d.x; x < d.x + d.width; ++x) {
            const int j = x - clippedDest.x;
            const double sx = sourceRect.x + j * sourceRect.width / W;
            if (!(sx >= 0 && sx < sw))
                continue;
            const uint32_t c = in.At(static_cast<int>(sx), row);
            const uint32_t a = A(c);
            if (a == 0)
                continue;
            out[x] = SourceOver(out[x], R(c), G(c), B(c), a);
        }
    }
    MarkBitsChanged();
}

void MemoryImage::BlitStretchedFiltered(MemoryImage* source, const Rect& clippedDest, const RectD& sourceRect)
{
    if (!source)
        return;
    const int W = clippedDest.width, H = clippedDest.height;
    if (W <= 0 || H <= 0)
        return;
    // The source cells the mapped rectangle touches, limited to the image.
    const double left = std::floor(sourceRect.x), top = std::floor(sourceRect.y);
    const double right = std::ceil(sourceRect.x + sourceRect.width);
    const double bottom = std::ceil(sourceRect.y + sourceRect.height);
    const int x0 = static_cast<int>(std::clamp(left, 0.0, static_cast<double>(source->GetWidth())));
    const int y0 = static_cast<int>(std::clamp(top, 0.0, static_cast<double>(source->GetHeight())));
    const int x1 = static_cast<int>(std::clamp(right, 0.0, static_cast<double>(source->GetWidth())));
    const int y1 = static_cast<int>(std::clamp(bottom, 0.0, static_cast<double>(source->GetHeight())));
    const int partW = x1 - x0, partH = y1 - y0;
    if (partW <= 0 || partH <= 0)
        return;

    StretchScratch& scratch = Scratch();
    const size_t columns = static_cast<size_t>(W) + 4;
    scratch.horizontal.assign(columns * static_cast<size_t>(partH), Cell{0, 0, 0, 0});
    scratch.vertical.assign(columns * (static_cast<size_t>(H) + 4), Cell{0, 0, 0, 0});
    const TransformSource in(source);

    // Horizontal pass: source rows into destination columns, weights of 257.
    AxisTaps(sourceRect.x - x0, sourceRect.width, partW, W, 257, scratch.taps);
    for (int r = 0; r < partH; ++r) {
        Cell* line = scratch.horizontal.data() + static_cast<size_t>(r) * columns;
        for (const Tap& t : scratch.taps) {
            const uint32_t c = in.At(x0 + t.source, y0 + r);
            Cell& cell = line[t.dest];
            cell.b += B(c) * t.weight;
            cell.g += G(c) * t.weight;
            cell.r += R(c) * t.weight;
            cell.a += A(c) * t.weight;
        }
    }
    // Vertical pass: rows of the first buffer into destination rows, weights of 256.
    AxisTaps(sourceRect.y - y0, sourceRect.height, partH, H, 256, scratch.taps);
    for (const Tap& t : scratch.taps) {
        const Cell* from = scratch.horizontal.data() + static_cast<size_t>(t.source) * columns;
        Cell* to = scratch.vertical.data() + static_cast<size_t>(t.dest) * columns;
        for (int j = 0; j < W; ++j) {
            to[j].b += from[j].b * t.weight;
            to[j].g += from[j].g * t.weight;
            to[j].r += from[j].r * t.weight;
            to[j].a += from[j].a * t.weight;
        }
    }
    // Combine onto this image, inside it only.
    const Rect d = Rect::Intersection(clippedDest, Rect(0, 0, width, height));
    if (d.width <= 0 || d.height <= 0)
        return;
    uint32_t* pixels = GetPixels();
    const RowWindow window = tRowWindow;
    for (int y = d.y; y < d.y + d.height; ++y) {
        if (!window.Contains(y))
            continue;
        const Cell* line = scratch.vertical.data() + static_cast<size_t>(y - clippedDest.y) * columns;
        uint32_t* out = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = d.x; x < d.x + d.width; ++x) {
            const Cell& cell = line[x - clippedDest.x];
            const uint32_t o = std::min<uint32_t>(cell.a >> 16, 255);
            if (o == 0)
                continue;
            const uint32_t pr = std::min<uint32_t>(cell.r >> 16, 255), pg = std::min<uint32_t>(cell.g >> 16, 255),
                           pb = std::min<uint32_t>(cell.b >> 16, 255);
            const uint32_t dst = out[x];
            const uint32_t dA = A(dst);
            const uint32_t io = 256 - o;
            out[x] = Pack(dA + ((255 - dA) * o) / 255, ((o * pr) >> 8) + ((R(dst) * io) >> 8),
                          ((o * pg) >> 8) + ((G(dst) * io) >> 8), ((o * pb) >> 8) + ((B(dst) * io) >> 8));
        }
    }
    MarkBitsChanged();
}

void MemoryImage::BlitTransformed(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                                  const Color& color, DrawMode mode, const Rect& sourceRect, bool bilinear)
{
    if (!source)
        return;
    if (banded && banded->DeferTransformed(source, x, y, matrix, clip, color, mode, sourceRect, bilinear))
        return;
    if (!source->drawn)
        source->drawn = true;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src)
        return;
    uint32_t* pixels = GetPixels();
    RasterizeTransformed(src, x, y, matrix, clip, color, sourceRect, bilinear, pixels, width * 4, GetPixelFormatCode());
    MarkBitsChanged();
}

void MemoryImage::BlitTriangles(Image* source, const TexVertex (*triangles)[3], int count, const Rect& clip,
                                const Color& color, DrawMode, float offsetX, float offsetY, bool bilinear)
{
    SettleBands();
    if (!source)
        return;
    source->drawn = true;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src)
        return;
    uint32_t* pixels = GetPixels();
    RasterizeTriangles(src, triangles, count, clip, color, offsetX, offsetY, bilinear, pixels, width * 4,
                       GetPixelFormatCode());
    MarkBitsChanged();
}

namespace {

// A memory image as the rasterizer's texture.
class MemoryImageTexture final : public RasterTextureSource {
public:
    explicit MemoryImageTexture(MemoryImage* image) : image(image) {}
    void UpdateAlphaFlags() override { image->UpdateAlphaFlags(); }
    bool HasTransparent() const override { return image->hasTransparent; }
    bool HasPartialAlpha() const override { return image->hasPartialAlpha; }
    int32_t Width() const override { return image->GetWidth(); }
    int32_t Height() const override { return image->GetHeight(); }
    const uint32_t* GetPixels() override { return image->GetPixels(); }

private:
    MemoryImage* image;
};

// Strips up to this long are converted on the stack: the quads and triangles drawn here.
constexpr int kShortStrip = 4;

}  // namespace

void RasterizeTriangleStrip(const Rect& clip, const Color& colour, const TexVertex* vertices, int count,
                            MemoryImage* texture, void* pixels, int pitch, PixelFormatCode format, bool bilinear,
                            bool vertexColours)
{
    const RasterClip rasterClip{clip.x, clip.y, clip.width, clip.height};
    const RasterColor rasterColour{colour.alpha, colour.red, colour.green, colour.blue};
    const bool modulate = colour.Differs(Color::White);
    StripVertex shortStrip[kShortStrip];
    std::vector<StripVertex> longStrip;
    StripVertex* strip = nullptr;
    if (vertices) {
        if (count > kShortStrip)
            longStrip.resize(static_cast<size_t>(count));
        strip = count > kShortStrip ? longStrip.data() : shortStrip;
        for (int i = 0; i < count; ++i)
            strip[i] = {vertices[i].x, vertices[i].y, vertices[i].u, vertices[i].v, vertices[i].color};
    }
    MemoryImageTexture source(texture);
    RasterizeStrip(rasterClip, rasterColour, modulate, strip, count, texture ? &source : nullptr, pixels, pitch, format,
                   bilinear, vertexColours);
}

void MemoryImage::RasterizeTransformed(MemoryImage* source, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                                       const Color& color, const Rect& sourceRect, bool bilinear, uint32_t* pixels,
                                       int pitch, PixelFormatCode format)
{
    // The rasterizer needs a clip inside the destination, whose size is this image's.
    const Rect inside = Rect::Intersection(clip, Rect(0, 0, width, height));
    if (!source || !pixels || inside.width <= 0 || inside.height <= 0)
        return;
    const float iw = static_cast<float>(source->GetWidth()), ih = static_cast<float>(source->GetHeight());
    if (iw <= 0 || ih <= 0)
        return;
    const float halfW = sourceRect.width / 2.0f, halfH = sourceRect.height / 2.0f;
    const float u0 = sourceRect.x / iw, u1 = (sourceRect.x + sourceRect.width) / iw;
    const float v0 = sourceRect.y / ih, v1 = (sourceRect.y + sourceRect.height) / ih;
    TexVertex strip[4] = {
        {-halfW, -halfH, u0, v0, 0xFFFFFFFFu},
        {halfW, -halfH, u1, v0, 0xFFFFFFFFu},
        {-halfW, halfH, u0, v1, 0xFFFFFFFFu},
        {halfW, halfH, u1, v1, 0xFFFFFFFFu},
    };
    for (TexVertex& v : strip) {
        float X, Y, Z;
        matrix.MapVector3(v.x, v.y, 1.0f, X, Y, Z);
        v.x = X + x - 0.5f;
        v.y = Y + y - 0.5f;
    }
    RasterizeTriangleStrip(inside, color, strip, 4, source, pixels, pitch, format, bilinear, false);
}

void MemoryImage::RasterizeTriangles(MemoryImage* source, const TexVertex (*triangles)[3], int count, const Rect& clip,
                                     const Color& color, float offsetX, float offsetY, bool bilinear, uint32_t* pixels,
                                     int pitch, PixelFormatCode format)
{
    const Rect inside = Rect::Intersection(clip, Rect(0, 0, width, height));
    if (!source || !triangles || !pixels || inside.width <= 0 || inside.height <= 0)
        return;
    for (int t = 0; t < count; ++t) {
        TexVertex tri[3];
        bool vertexColours = false;
        for (int k = 0; k < 3; ++k) {
            tri[k] = triangles[t][k];
            tri[k].x += offsetX;
            tri[k].y += offsetY;
            vertexColours = vertexColours || tri[k].color != 0;
        }
        RasterizeTriangleStrip(inside, color, tri, 3, source, pixels, pitch, format, bilinear, vertexColours);
    }
}

}  // namespace Lumo
