/*
 * Blends, tints, adds, fills and copies runs of n 32-bit pixels whose alpha sits in the top byte.
 * Each public function at the end asks once-cached processor state whether AVX2 can be used, then
 * calls either an eight-pixel form or a Base form. The AVX2 forms pass their leftover pixels to
 * the Base forms, or to memcpy when copying, and some Base forms in turn run an SSE2 loop of four
 * before a scalar tail. One row can thus pass through three pieces of arithmetic, so a change to
 * rounding in one has to be made in all of them, or pixels would differ by their position in the
 * row. Loads and stores are unaligned, so a row may start at any pixel.
 */
#include "graphics/BlendKernels.h"

#include <cstring>

#include "graphics/PixelBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace Lumo::BlendKernels {

using namespace PixelBlend;

namespace {

// Adds amounts that are already scaled to the colour channels of d. The alpha byte is carried over
// from d and never summed, which matches the vector loops, where the addend's alpha byte is masked
// to 0.
inline uint32_t AddScalar(uint32_t d, uint32_t ar, uint32_t ag, uint32_t ab)
{
    return (d & 0xFF000000u) | (Saturate(R(d) + ar) << 16) | (Saturate(G(d) + ag) << 8) | Saturate(B(d) + ab);
}

#if defined(__SSE2__)
// Each pixel's alpha, repeated over its four 16-bit lanes.
inline __m128i SpreadAlpha(__m128i px16)
{
    // After widening, alpha is the highest of a pixel's four lanes, index 3. SSE2 shuffles 16-bit
    // lanes only within the low or the high 64 bits, so two pixels take two shuffles.
    const __m128i lo = _mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(lo, _MM_SHUFFLE(3, 3, 3, 3));
}
#endif

}  // namespace

// Weighs the source by a and the destination by 256 - a, and shifts each product before adding.
// With d = 100, s = 200 and a = 128 that is 50 + 100 = 150. The result's alpha is 255 whatever the
// destination held. A fully opaque source is not copied exactly: 200 at a = 255 gives 199 + 0 when
// d is 100. BlendOrCopyOpaqueDestBase is the form that keeps such pixels as they are.
static void BlendOpaqueDestBase(uint32_t* dest, const uint32_t* src, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Weights run to 256, not 255, so that a = 0 gives (d x 256) >> 8 = d and the colour stays as
    // it was.
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        __m128i halves[2];
        for (int h = 0; h < 2; ++h) {
            // Bytes are widened with zeros to 16 bits. The largest product, 255 x 256 = 65280,
            // fits a lane only as an unsigned number, which is why the shifts below are the
            // logical ones.
            const __m128i s16 = h == 0 ? _mm_unpacklo_epi8(s, zero) : _mm_unpackhi_epi8(s, zero);
            const __m128i d16 = h == 0 ? _mm_unpacklo_epi8(d, zero) : _mm_unpackhi_epi8(d, zero);
            const __m128i a = SpreadAlpha(s16);
            const __m128i dPart = _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(k256, a)), 8);
            const __m128i sPart = _mm_srli_epi16(_mm_mullo_epi16(s16, a), 8);
            halves[h] = _mm_add_epi16(dPart, sPart);
        }
        // The two parts add up to at most 255, so the pack does not clamp. The alpha lanes hold a
        // meaningless blend at this point, and the OR overwrites them with 255.
        const __m128i out = _mm_or_si128(_mm_packus_epi16(halves[0], halves[1]), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), out);
    }
#endif
    // Takes the last n mod 4 pixels, or the whole row where SSE2 is not compiled in.
    for (; i < n; ++i)
        dest[i] = OpaqueDestBlend(dest[i], src[i], A(src[i]));
}

// Scales the source's alpha by tA / 255 and its colours by tint / 256. A tint factor of 256
// therefore leaves a channel alone, while 255 turns 200 into 199. With tA = 128 and a source alpha
// of 200 the weight m is 25600 / 255 = 100.
static void TintOverBase(uint32_t* dest, const uint32_t* src, int n, uint32_t tA, uint32_t tr, uint32_t tg, uint32_t tb)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t c = src[i];
        const uint32_t m = tA * A(c) / 255;
        // The division rounds down, so m is 0 for any product under 255, such as 2 x 127 = 254.
        // The destination word is then left whole, its alpha included.
        if (m < 1)
            continue;
        dest[i] = SourceOver(dest[i], (R(c) * tr) >> 8, (G(c) * tg) >> 8, (B(c) * tb) >> 8, m);
    }
}

// Exact at both ends, unlike BlendOpaqueDestBase: an opaque source pixel is copied bit for bit,
// and a transparent one leaves the destination word unwritten. Only the alphas between go through
// the blend.
static void BlendOrCopyOpaqueDestBase(uint32_t* dest, const uint32_t* src, int n)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t a = A(src[i]);
        if (a == 255)
            dest[i] = src[i];
        else if (a != 0)
            dest[i] = OpaqueDestBlend(dest[i], src[i], a);
    }
}

// Adds source colour to the destination, each channel stopping at 255, and keeps the destination's
// alpha. With partial set, the source is first scaled by its own alpha: 200 at alpha 128 adds 100,
// so a destination of 180 ends at 255. Without it the source's alpha is ignored, and even a pixel
// of alpha 0 adds its full colour.
static void AddRowBase(uint32_t* dest, const uint32_t* src, int n, bool partial)
{
    int i = 0;
#if defined(__SSE2__)
    // Clears the addend's alpha byte, so the byte-wise add leaves the destination's alpha
    // unchanged.
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    // Unscaled colours need no widening: the saturating byte add works on the packed pixels
    // directly.
    if (!partial) {
        for (; i + 4 <= n; i += 4) {
            const __m128i s = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), colour);
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_adds_epu8(d, s));
        }
    } else {
        for (; i + 4 <= n; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
            const __m128i lo = _mm_unpacklo_epi8(s, zero), hi = _mm_unpackhi_epi8(s, zero);
            // A channel times alpha is at most 255 x 255 = 65025, which fits an unsigned lane. The
            // alpha lane gets multiplied by itself here, and the mask below discards it.
            const __m128i wlo = _mm_srli_epi16(_mm_mullo_epi16(lo, SpreadAlpha(lo)), 8);
            const __m128i whi = _mm_srli_epi16(_mm_mullo_epi16(hi, SpreadAlpha(hi)), 8);
            const __m128i add = _mm_and_si128(_mm_packus_epi16(wlo, whi), colour);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_adds_epu8(d, add));
        }
    }
#endif
    for (; i < n; ++i) {
        const uint32_t c = src[i];
        if (partial) {
            const uint32_t sA = A(c);
            dest[i] = AddScalar(dest[i], (R(c) * sA) >> 8, (G(c) * sA) >> 8, (B(c) * sA) >> 8);
        } else {
            dest[i] = AddScalar(dest[i], R(c), G(c), B(c));
        }
    }
}

// Tints first, then scales by alpha if partial is set, rounding down after each step. The order is
// part of the result: a channel of 255 with tint 2 and alpha 255 gives 1 and then 0, whereas alpha
// first would give 254 and then 1. The vector and scalar paths keep the same order for that
// reason.
static void AddRowTintedBase(uint32_t* dest, const uint32_t* src, int n, bool partial, uint32_t tr, uint32_t tg,
                             uint32_t tb)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    // Tint per lane (b, g, r, a) with the alpha lane 0.
    const __m128i tint = _mm_set_epi16(0, static_cast<short>(tr), static_cast<short>(tg), static_cast<short>(tb), 0,
                                       static_cast<short>(tr), static_cast<short>(tg), static_cast<short>(tb));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        const __m128i lo = _mm_unpacklo_epi8(s, zero), hi = _mm_unpackhi_epi8(s, zero);
        // Tint factors up to 256 keep this product within 65280. The lanes hold only 16 bits, so a
        // much larger factor would wrap here but not in the 32-bit scalar tail.
        __m128i vlo = _mm_srli_epi16(_mm_mullo_epi16(lo, tint), 8);
        __m128i vhi = _mm_srli_epi16(_mm_mullo_epi16(hi, tint), 8);
        if (partial) {
            // Alpha is taken from the untinted lo and hi. In vlo and vhi the alpha lane is already
            // 0 from the tint, and spreading that would wipe out every channel.
            vlo = _mm_srli_epi16(_mm_mullo_epi16(vlo, SpreadAlpha(lo)), 8);
            vhi = _mm_srli_epi16(_mm_mullo_epi16(vhi, SpreadAlpha(hi)), 8);
        }
        const __m128i add = _mm_and_si128(_mm_packus_epi16(vlo, vhi), colour);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_adds_epu8(d, add));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t c = src[i];
        uint32_t ar = (R(c) * tr) >> 8, ag = (G(c) * tg) >> 8, ab = (B(c) * tb) >> 8;
        if (partial) {
            const uint32_t sA = A(c);
            ar = (sA * ar) >> 8;
            ag = (sA * ag) >> 8;
            ab = (sA * ab) >> 8;
        }
        dest[i] = AddScalar(dest[i], ar, ag, ab);
    }
}

// Lays one colour over the row. Both tables are indexed by the destination's alpha: outA gives the
// resulting alpha, w the weight of the fill colour out of 256. With r = 200, a destination of 100
// and a weight of 128 the channel becomes (25600 + 12800) >> 8 = 150.
static void FillOverBase(uint32_t* dest, int n, uint32_t r, uint32_t g, uint32_t b, uint32_t a, const uint8_t* outA,
                         const uint16_t* w)
{
    int i = 0;
#if defined(__SSE2__)
    // Over an opaque destination w = a and outA = 255: four pixels at a time
    // while all four are opaque.
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // The fill's share is the same for every opaque pixel, so it is multiplied out once. A product
    // such as 200 x 200 = 40000 turns negative as a short, but its 16 bits are unchanged, and the
    // add and logical shift below treat them as unsigned.
    const __m128i sw =
        _mm_set_epi16(0, static_cast<short>(r * a), static_cast<short>(g * a), static_cast<short>(b * a), 0,
                      static_cast<short>(r * a), static_cast<short>(g * a), static_cast<short>(b * a));
    const __m128i iw = _mm_set1_epi16(static_cast<short>(256 - a));
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        // The mask has one bit per byte, so 0xFFFF means that all four alphas are 255. One other
        // alpha sends the group of four to the tables, since the weight then differs from pixel to
        // pixel.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alphaMask), alphaMask)) != 0xFFFF) {
            for (int k = 0; k < 4; ++k) {
                const uint32_t p = dest[i + k];
                const uint32_t dA = A(p), wk = w[dA], ik = 256 - wk;
                dest[i + k] =
                    Pack(outA[dA], (r * wk + R(p) * ik) >> 8, (g * wk + G(p) * ik) >> 8, (b * wk + B(p) * ik) >> 8);
            }
            continue;
        }
        // The two shares are summed before the single shift, as in the scalar formula. Shifting
        // each first would lose fractions: 1 over 1 at a = 128 is (128 + 128) >> 8 = 1, but 0 + 0
        // if shifted separately. The sum is at most 255 x 256, so it does not wrap.
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), iw), sw);
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), iw), sw);
        const __m128i out = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_or_si128(out, alphaMask));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t p = dest[i];
        const uint32_t dA = A(p), wk = w[dA], ik = 256 - wk;
        dest[i] = Pack(outA[dA], (r * wk + R(p) * ik) >> 8, (g * wk + G(p) * ik) >> 8, (b * wk + B(p) * ik) >> 8);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Tells the public functions below that the AVX2 forms exist in this build. Elsewhere their
// dispatch lines drop out and the Base forms do all the work.
#define LUMO_HAVE_AVX2_KERNELS 1
// Eight pixels at a time where the processor has AVX2; the same arithmetic,
// lane for lane, so the results are the same words. The four-pixel forms above
// finish the remainders, after the registers' upper halves are cleared: SSE2 code
// that runs with them dirty (the remainders, the caller's, a peer library's) is
// several times slower on many processors, and the compiler does not always clear
// them before a tail call.
namespace {

// Lets single functions use AVX2 while the rest of the file is compiled for the ordinary target.
// Such a function may run only after UseAvx2 has returned true, as its instructions fault on a
// processor that lacks them.
#define LUMO_AVX2 __attribute__((target("avx2")))

// The shuffles work within each 128-bit half. That is enough here, because the four lanes of a
// pixel always lie in the same half.
LUMO_AVX2 inline __m256i SpreadAlpha8(__m256i px16)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Eight source pixels over eight opaque destination pixels, the result opaque:
// ((d (256 - a)) >> 8) + ((s a) >> 8) for each channel.
LUMO_AVX2 inline __m256i OverOpaque8(__m256i s, __m256i d)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k256 = _mm256_set1_epi16(256);
    // Unpacking works per 128-bit half, so the lo registers hold pixels 0, 1, 4, 5 and the hi
    // registers 2, 3, 6, 7. The pack at the end works per half too and puts them back in order, so
    // no permute is needed.
    const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
    const __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
    const __m256i alo = SpreadAlpha8(slo), ahi = SpreadAlpha8(shi);
    const __m256i lo = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(dlo, _mm256_sub_epi16(k256, alo)), 8),
                                        _mm256_srli_epi16(_mm256_mullo_epi16(slo, alo), 8));
    const __m256i hi = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(dhi, _mm256_sub_epi16(k256, ahi)), 8),
                                        _mm256_srli_epi16(_mm256_mullo_epi16(shi, ahi), 8));
    return _mm256_or_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

LUMO_AVX2 void BlendOpaqueDestAvx2(uint32_t* dest, const uint32_t* src, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dest + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i), OverOpaque8(s, d));
    }
    _mm256_zeroupper();
    BlendOpaqueDestBase(dest + i, src + i, n - i);
}

// Eight pixels a step where all eight destination pixels are opaque: there the
// combine's weight is m itself and every sum fits 16 bits (c m + d (256 - m) is at
// most 255 x 256), and tA x alpha / 255 is (x + 1 + (x >> 8)) >> 8 for x up to
// 255 x 255. A weight of 0 gives the destination back. Other steps take the per-pixel
// rule.
LUMO_AVX2 void TintOverAvx2(uint32_t* dest, const uint32_t* src, int n, uint32_t tA, uint32_t tr, uint32_t tg,
                            uint32_t tb)
{
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i k256 = _mm256_set1_epi16(256);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i alpha = _mm256_set1_epi16(static_cast<short>(tA));
    const short r = static_cast<short>(tr), g = static_cast<short>(tg), b = static_cast<short>(tb);
    const __m256i tint = _mm256_set_epi16(0, r, g, b, 0, r, g, b, 0, r, g, b, 0, r, g, b);
    // Handles four of the eight pixels, already widened. The lambda's body is a function of its
    // own, so it carries the target attribute itself.
    auto half = [&](__m256i s16, __m256i d16) LUMO_AVX2 {
        const __m256i x = _mm256_mullo_epi16(SpreadAlpha8(s16), alpha);
        // With tA = 128 and alpha 200, x is 25600 and (25600 + 1 + 100) >> 8 = 100, the same as
        // 25600 / 255. At the edge, 254 gives 255 >> 8 = 0 and 255 gives 256 >> 8 = 1. The largest
        // sum, 65025 + 1 + 254 = 65280, still fits the lane.
        const __m256i m = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, one), _mm256_srli_epi16(x, 8)), 8);
        const __m256i c = _mm256_srli_epi16(_mm256_mullo_epi16(s16, tint), 8);
        return _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(c, m), _mm256_mullo_epi16(d16, _mm256_sub_epi16(k256, m))), 8);
    };
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dest + i));
        // -1 means all 32 byte bits are set, so all eight destination alphas are 255. Otherwise
        // the whole group goes through TintOverBase, whose SourceOver call gets each destination
        // pixel with its own alpha.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(d, opaque), opaque)) != -1) {
            TintOverBase(dest + i, src + i, 8, tA, tr, tg, tb);
            continue;
        }
        const __m256i lo = half(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
        const __m256i hi = half(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
    }
    _mm256_zeroupper();
    TintOverBase(dest + i, src + i, n - i, tA, tr, tg, tb);
}

// Eight pixels a step: a step without alpha is skipped, an opaque one copied, any
// other blended, its opaque pixels then copied and its transparent ones kept.
LUMO_AVX2 void BlendOrCopyOpaqueDestAvx2(uint32_t* dest, const uint32_t* src, int n)
{
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i alpha = _mm256_and_si256(s, opaque);
        // True only when all eight alphas are 0. Skipping the store keeps the destination words as
        // they are, alpha included.
        if (_mm256_testz_si256(alpha, alpha))
            continue;
        // All ones in the 32 bits of each pixel whose alpha is 255. The same mask serves the
        // whole-group test and the per-pixel choice further down.
        const __m256i whole = _mm256_cmpeq_epi32(alpha, opaque);
        if (_mm256_movemask_epi8(whole) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i), s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dest + i));
        const __m256i blended = OverOpaque8(s, d);
        // The inner choice puts the exact source back where it is opaque, since the blend would
        // darken it slightly. The outer one restores the destination under transparent pixels:
        // their blended colour would be right, but OverOpaque8 has set their alpha to 255. The
        // masks span whole pixels, so the four bytes of a pixel are always chosen together.
        const __m256i kept =
            _mm256_blendv_epi8(_mm256_blendv_epi8(blended, s, whole), d, _mm256_cmpeq_epi32(alpha, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i), kept);
    }
    _mm256_zeroupper();
    BlendOrCopyOpaqueDestBase(dest + i, src + i, n - i);
}

// One loop serves both modes: partial only replaces s by its alpha-scaled form, and the masking
// and saturating add after it are shared.
LUMO_AVX2 void AddRowAvx2(uint32_t* dest, const uint32_t* src, int n, bool partial)
{
    int i = 0;
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i zero = _mm256_setzero_si256();
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dest + i));
        if (partial) {
            const __m256i lo = _mm256_unpacklo_epi8(s, zero), hi = _mm256_unpackhi_epi8(s, zero);
            s = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(lo, SpreadAlpha8(lo)), 8),
                                    _mm256_srli_epi16(_mm256_mullo_epi16(hi, SpreadAlpha8(hi)), 8));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i), _mm256_adds_epu8(d, _mm256_and_si256(s, colour)));
    }
    _mm256_zeroupper();
    AddRowBase(dest + i, src + i, n - i, partial);
}

// Follows AddRowTintedBase step by step, tint before alpha with a shift after each, so that the
// leftover pixels handed to it round the same way.
LUMO_AVX2 void AddRowTintedAvx2(uint32_t* dest, const uint32_t* src, int n, bool partial, uint32_t tr, uint32_t tg,
                                uint32_t tb)
{
    int i = 0;
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i zero = _mm256_setzero_si256();
    const short r = static_cast<short>(tr), g = static_cast<short>(tg), b = static_cast<short>(tb);
    const __m256i tint = _mm256_set_epi16(0, r, g, b, 0, r, g, b, 0, r, g, b, 0, r, g, b);
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dest + i));
        const __m256i lo = _mm256_unpacklo_epi8(s, zero), hi = _mm256_unpackhi_epi8(s, zero);
        __m256i vlo = _mm256_srli_epi16(_mm256_mullo_epi16(lo, tint), 8);
        __m256i vhi = _mm256_srli_epi16(_mm256_mullo_epi16(hi, tint), 8);
        if (partial) {
            vlo = _mm256_srli_epi16(_mm256_mullo_epi16(vlo, SpreadAlpha8(lo)), 8);
            vhi = _mm256_srli_epi16(_mm256_mullo_epi16(vhi, SpreadAlpha8(hi)), 8);
        }
        const __m256i add = _mm256_and_si256(_mm256_packus_epi16(vlo, vhi), colour);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i), _mm256_adds_epu8(d, add));
    }
    _mm256_zeroupper();
    AddRowTintedBase(dest + i, src + i, n - i, partial, tr, tg, tb);
}

LUMO_AVX2 void FillOverAvx2(uint32_t* dest, int n, uint32_t r, uint32_t g, uint32_t b, uint32_t a, const uint8_t* outA,
                            const uint16_t* w)
{
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // Bit patterns of unsigned products, held in shorts because the set intrinsic takes them. They
    // must be read as unsigned, which the 16-bit add and the logical shift below do.
    const short ra = static_cast<short>(r * a), ga = static_cast<short>(g * a), ba = static_cast<short>(b * a);
    const __m256i sw = _mm256_set_epi16(0, ra, ga, ba, 0, ra, ga, ba, 0, ra, ga, ba, 0, ra, ga, ba);
    const __m256i iw = _mm256_set1_epi16(static_cast<short>(256 - a));
    for (; i + 8 <= n; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dest + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(d, alphaMask), alphaMask)) != -1) {
            // FillOverBase runs SSE2 code of its own, so the upper halves are cleared before this
            // call inside the loop as well as at the end.
            _mm256_zeroupper();
            // The group is tested again there as two sets of four, so a single translucent pixel
            // sends only its own set to the tables.
            FillOverBase(dest + i, 8, r, g, b, a, outA, w);
            continue;
        }
        const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), iw), sw);
        const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), iw), sw);
        const __m256i out = _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i), _mm256_or_si256(out, alphaMask));
    }
    _mm256_zeroupper();
    FillOverBase(dest + i, n - i, r, g, b, a, outA, w);
}

// Moves 32 pixels, or 128 bytes, a step and leaves up to 31 to memcpy. The rows must not overlap,
// as memcpy does not allow it.
LUMO_AVX2 void CopyRowAvx2(uint32_t* dest, const uint32_t* src, int n)
{
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 16));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i + 8), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i + 16), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i + 24), d);
    }
    if (i < n)
        std::memcpy(dest + i, src + i, static_cast<size_t>(n - i) * sizeof(uint32_t));
}

// The check runs once, on the first call, and the answer holds for the rest of the process.
// Initialisation of a local static is thread-safe, so several threads may make their first call at
// the same time.
bool UseAvx2()
{
    static const bool use = [] {
        // Fills in the processor data that the next call reads, in case this runs from a static
        // initialiser before the runtime has done so.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return use;
}

}  // namespace
#endif

// Lets callers outside learn which path the functions below will take. The answer does not change
// while the program runs.
bool UseWideKernels()
{
#ifdef LUMO_HAVE_AVX2_KERNELS
    return UseAvx2();
#else
    return false;
#endif
}

void CopyRow(uint32_t* dest, const uint32_t* src, int n)
{
#ifdef LUMO_HAVE_AVX2_KERNELS
    if (UseAvx2())
        return CopyRowAvx2(dest, src, n);
#endif
    // n must not be negative here: the cast to size_t would make it an enormous count. Zero copies
    // nothing.
    std::memcpy(dest, src, static_cast<size_t>(n) * sizeof(uint32_t));
}

// For destinations known to be opaque: their alpha is not consulted, and every pixel handled by
// the vector loops is written back with alpha 255.
void BlendOpaqueDest(uint32_t* dest, const uint32_t* src, int n)
{
#ifdef LUMO_HAVE_AVX2_KERNELS
    if (UseAvx2())
        return BlendOpaqueDestAvx2(dest, src, n);
#endif
    BlendOpaqueDestBase(dest, src, n);
}

// tA must lie in 0 to 255, and the tint factors should not exceed 256. The eight-pixel form relies
// on both to keep its products within 16 bits.
void TintOver(uint32_t* dest, const uint32_t* src, int n, uint32_t tA, uint32_t tr, uint32_t tg, uint32_t tb)
{
#ifdef LUMO_HAVE_AVX2_KERNELS
    if (UseAvx2())
        return TintOverAvx2(dest, src, n, tA, tr, tg, tb);
#endif
    TintOverBase(dest, src, n, tA, tr, tg, tb);
}

// Suits rows with long empty or solid stretches, which the eight-pixel form skips or copies
// without blending. The destination is taken to be opaque wherever the source is partly
// transparent.
void BlendOrCopyOpaqueDest(uint32_t* dest, const uint32_t* src, int n)
{
#ifdef LUMO_HAVE_AVX2_KERNELS
    if (UseAvx2())
        return BlendOrCopyOpaqueDestAvx2(dest, src, n);
#endif
    BlendOrCopyOpaqueDestBase(dest, src, n);
}

// partial should be set when source alphas below 255 are meant to weaken what is added, as
// otherwise they have no effect.
void AddRow(uint32_t* dest, const uint32_t* src, int n, bool partial)
{
#ifdef LUMO_HAVE_AVX2_KERNELS
    if (UseAvx2())
        return AddRowAvx2(dest, src, n, partial);
#endif
    AddRowBase(dest, src, n, partial);
}

void AddRowTinted(uint32_t* dest, const uint32_t* src, int n, bool partial, uint32_t tr, uint32_t tg, uint32_t tb)
{
#ifdef LUMO_HAVE_AVX2_KERNELS
    if (UseAvx2())
        return AddRowTintedAvx2(dest, src, n, partial, tr, tg, tb);
#endif
    AddRowTintedBase(dest, src, n, partial, tr, tg, tb);
}

// outA and w each need an entry for every alpha from 0 to 255. They must also agree with a:
// outA[255] has to be 255 and w[255] has to be a, because the vector loops use those values for
// opaque pixels without looking them up. Tables built for another a would make opaque pixels
// differ between the vector loops and the tail.
void FillOver(uint32_t* dest, int n, uint32_t r, uint32_t g, uint32_t b, uint32_t a, const uint8_t* outA,
              const uint16_t* w)
{
#ifdef LUMO_HAVE_AVX2_KERNELS
    if (UseAvx2())
        return FillOverAvx2(dest, n, r, g, b, a, outA, w);
#endif
    FillOverBase(dest, n, r, g, b, a, outA, w);
}

}  // namespace Lumo::BlendKernels
