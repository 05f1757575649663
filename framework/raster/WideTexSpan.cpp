#include "raster/WideTexSpan.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LUMO_WIDE_TEX_SPAN 1
#endif

namespace Lumo::Raster {

#ifdef LUMO_WIDE_TEX_SPAN

namespace {

#define LUMO_AVX2 __attribute__((target("avx2")))

// Products of the 16-bit halves of each lane whose factors and results all stay below
// 2^16: the 16-bit multiply is exact there, and one multiply serves two channels.
LUMO_AVX2 inline __m256i Mul16(__m256i a, __m256i b) { return _mm256_mullo_epi16(a, b); }

// A value below 2^16 in both halves of its lane.
LUMO_AVX2 inline __m256i BothHalves(__m256i x) { return _mm256_or_si256(x, _mm256_slli_epi32(x, 16)); }

// TexStep's operator() for eight pixels: the same fetch, factors, weights, opaque
// write and blend over the destination's own alpha, each lane as the scalar step
// computes it. The quotient of a dividend x (below 2^17) by the combined alpha l
// (1..256) is taken in float as (x + 1/2) * (1 / l): the exact value lies at least
// 1 / (2 l) from either whole number around it, the two roundings move it by less than
// 2^17 / l * 2^-23, so its truncation is the integer quotient.
template <bool Blend>
LUMO_AVX2 void TexSpanAvx2(uint32_t* p, int64_t count, int32_t u, int32_t v, int32_t du, int32_t dv, const TexSpan& s)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i U = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(du)));
    __m256i V = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(dv)));
    const __m256i stepU = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(du) * 8u));
    const __m256i stepV = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(dv) * 8u));
    const __m256i width = _mm256_set1_epi32(static_cast<int32_t>(s.width));
    const __m256i sign = _mm256_set1_epi32(INT32_MIN);
    const __m256i limit = _mm256_set1_epi32(static_cast<int32_t>(s.texelCount ^ 0x80000000u));
    const __m256i kBR = _mm256_set1_epi32(static_cast<int32_t>(s.kb | s.kr << 16));
    const __m256i kGA = _mm256_set1_epi32(static_cast<int32_t>(s.kg | s.ka << 16));
    const __m256i lowBytes = _mm256_set1_epi32(0x00FF00FF);
    const __m256i ff = _mm256_set1_epi32(0xFF);
    const __m256i k256 = _mm256_set1_epi32(256);
    const __m256i opaqueAlpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i all = _mm256_cmpeq_epi32(zero, zero);
    const __m256 half = _mm256_set1_ps(0.5f);
    // Without the texel's alpha the weight is the same for every pixel.
    const __m256i fixedWeight = _mm256_set1_epi32(static_cast<int32_t>((s.ka * 255u) >> 8));
    const int* texels = reinterpret_cast<const int*>(s.pixels);

    for (int64_t done = 0; done < count; done += 8, p += 8) {
        // The last group of a span shorter than eight reads and writes only its own pixels.
        const bool whole = count - done >= 8;
        const __m256i within =
            whole ? all : _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(count - done)), lanes);
        // The texel under (u, v); an index past the texels (negative coordinates
        // included, as huge unsigned values) reads 0 and is never fetched.
        const __m256i index =
            _mm256_add_epi32(_mm256_mullo_epi32(width, _mm256_srli_epi32(V, 16)), _mm256_srli_epi32(U, 16));
        const __m256i inside = _mm256_and_si256(within, _mm256_cmpgt_epi32(limit, _mm256_xor_si256(index, sign)));
        const __m256i t = _mm256_mask_i32gather_epi32(zero, texels, index, inside, 4);
        U = _mm256_add_epi32(U, stepU);
        V = _mm256_add_epi32(V, stepV);

        const __m256i ta = _mm256_srli_epi32(t, 24);
        __m256i drawn = within;
        __m256i w = fixedWeight;
        if constexpr (Blend) {
            drawn = _mm256_and_si256(within, _mm256_cmpgt_epi32(ta, _mm256_set1_epi32(8)));
            if (_mm256_testz_si256(drawn, drawn))
                continue;
        }
        // Two channels to a lane, one in each 16-bit half: blue and red, green and alpha.
        const __m256i tBR = _mm256_and_si256(t, lowBytes);
        const __m256i tGA = _mm256_and_si256(_mm256_srli_epi32(t, 8), lowBytes);
        const __m256i mBR = _mm256_srli_epi16(Mul16(tBR, kBR), 8);
        const __m256i mGA = _mm256_srli_epi16(Mul16(tGA, kGA), 8);
        if constexpr (Blend)
            w = _mm256_srli_epi32(mGA, 16);
        const __m256i solid =
            _mm256_or_si256(_mm256_or_si256(opaqueAlpha, mBR), _mm256_slli_epi32(_mm256_and_si256(mGA, ff), 8));
        const __m256i opaque = _mm256_cmpgt_epi32(w, _mm256_set1_epi32(239));

        const __m256i d = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
                                : _mm256_maskload_epi32(reinterpret_cast<const int*>(p), within);
        __m256i result = solid;
        __m256i write = _mm256_and_si256(drawn, opaque);
        if (!_mm256_testc_si256(opaque, drawn)) {
            // Source over a destination with its own alpha, stored unpremultiplied.
            const __m256i da = _mm256_srli_epi32(d, 24);
            const __m256i h = _mm256_sub_epi32(k256, w);
            const __m256i l =
                _mm256_sub_epi32(k256, _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(k256, da), h), 8));
            const __m256i da2 = BothHalves(da), h2 = BothHalves(h), w2 = BothHalves(w);
            // The destination's part ((dc * da) >> 8) * h and the source's (mc * w) >> 8 of
            // each channel; the alpha halves carry values nobody reads.
            const __m256i dBR = Mul16(_mm256_srli_epi16(Mul16(_mm256_and_si256(d, lowBytes), da2), 8), h2);
            const __m256i dGA =
                Mul16(_mm256_srli_epi16(Mul16(_mm256_and_si256(_mm256_srli_epi32(d, 8), lowBytes), da2), 8), h2);
            const __m256i sBR = _mm256_srli_epi16(Mul16(mBR, w2), 8);
            const __m256i sGA = _mm256_srli_epi16(Mul16(mGA, w2), 8);
            __m256i blended;
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(l, k256)) == -1) {
                // Over an opaque destination l is 256: (dpart + s * 256) >> 8 is
                // (dpart >> 8) + s, which stays within 16 bits.
                const __m256i limit255 = _mm256_set1_epi16(255);
                const __m256i cBR = _mm256_min_epu16(_mm256_add_epi16(_mm256_srli_epi16(dBR, 8), sBR), limit255);
                const __m256i cGA = _mm256_min_epu16(_mm256_add_epi16(_mm256_srli_epi16(dGA, 8), sGA), limit255);
                blended =
                    _mm256_or_si256(_mm256_or_si256(opaqueAlpha, cBR), _mm256_slli_epi32(_mm256_and_si256(cGA, ff), 8));
            } else {
                const __m256 reciprocal =
                    _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(_mm256_max_epi32(l, one)));
                const __m256i low = _mm256_set1_epi32(0xFFFF);
                auto channel = [&](__m256i dpart, __m256i spart) LUMO_AVX2 {
                    const __m256i x = _mm256_add_epi32(dpart, _mm256_slli_epi32(spart, 8));
                    const __m256i q =
                        _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(x), half), reciprocal));
                    return _mm256_min_epu32(q, ff);
                };
                const __m256i r = channel(_mm256_srli_epi32(dBR, 16), _mm256_srli_epi32(sBR, 16));
                const __m256i g = channel(_mm256_and_si256(dGA, low), _mm256_and_si256(sGA, low));
                const __m256i b = channel(_mm256_and_si256(dBR, low), _mm256_and_si256(sBR, low));
                blended = _mm256_or_si256(
                    _mm256_or_si256(_mm256_slli_epi32(_mm256_sub_epi32(l, one), 24), _mm256_slli_epi32(r, 16)),
                    _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
            }
            result = _mm256_blendv_epi8(blended, solid, opaque);
            // A combined alpha of 0 leaves the pixel as it is.
            const __m256i covers = _mm256_andnot_si256(_mm256_cmpeq_epi32(l, zero), drawn);
            write = _mm256_or_si256(write, covers);
        }
        if (whole)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_blendv_epi8(d, result, write));
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(p), write, result);
    }
    // SSE code after dirty upper halves runs several times slower on many processors.
    _mm256_zeroupper();
}

bool ProcessorHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

}  // namespace

TexSpanRoad WideTexSpan8888(bool blend, uint32_t texelCount)
{
    static const bool avx2 = ProcessorHasAvx2();
    if (!avx2 || texelCount > 0x80000000u)
        return nullptr;
    return blend ? &TexSpanAvx2<true> : &TexSpanAvx2<false>;
}

#else

TexSpanRoad WideTexSpan8888(bool, uint32_t) { return nullptr; }

#endif

}  // namespace Lumo::Raster
