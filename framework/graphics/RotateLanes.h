#pragma once
// The eight-pixel steps of the rotated blit's bilinear sample, shared by the memory
// image's rows and the surface's: the corners read with gathers, the products of the
// fractions, each corner's weight spread over its four channel words, and the
// weighted channel sums in 16-bit lanes. Every step gives lane for lane the integers
// of the per-pixel rule (see RotatePixel in MemoryImageTransform.cpp).
//
// The weights live one pixel to a 32-bit lane. The fractions fu, gu, fv and gv are
// 1..0xFFFF and alpha at most 255, so every ((a * b) >> 16) of the rule is the high
// half of a 16-bit product on the lanes' low halves (their high halves are 0 and stay
// so). The four weights of a pixel add up to at most 255, so a sum of weight x channel
// over the corners fits 16 bits: the sums are taken with the four channels of a pixel
// side by side in 16-bit lanes (pixels 0 1 4 5 in one register, 2 3 6 7 in the other,
// as the byte unpacks leave them).
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include <cstdint>

#define LUMO_HAVE_ROTATE_LANES 1
#define LUMO_LANES_AVX2 __attribute__((target("avx2")))

namespace Lumo::RotateLanes {

// The pixels at index and index + 1 for eight indices: one 64-bit gather per four
// lanes reads both neighbours, then the words are sorted back into lane order.
LUMO_LANES_AVX2 inline void GatherPairs(const long long* row, __m256i index, __m256i& left, __m256i& right)
{
    const __m256 low = _mm256_castsi256_ps(_mm256_i32gather_epi64(row, _mm256_castsi256_si128(index), 4));
    const __m256 high = _mm256_castsi256_ps(_mm256_i32gather_epi64(row, _mm256_extracti128_si256(index, 1), 4));
    // Lanes 0 1 4 5 | 2 3 6 7 after the shuffles; the 64-bit permute puts them in order.
    const __m256i even = _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i odd = _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
    left = _mm256_permute4x64_epi64(even, _MM_SHUFFLE(3, 1, 2, 0));
    right = _mm256_permute4x64_epi64(odd, _MM_SHUFFLE(3, 1, 2, 0));
}

// The four corners' shares (gu gv, fu gv, gu fv, fu fv) >> 16 of positions U, V in
// 16.16, with the rule's fractions (the low 16 bits, the lowest one set).
LUMO_LANES_AVX2 inline void CornerShares(__m256i U, __m256i V, __m256i k[4])
{
    const __m256i fraction = _mm256_set1_epi32(0xFFFE);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i whole = _mm256_set1_epi32(0x10000);
    const __m256i fu = _mm256_add_epi32(_mm256_and_si256(U, fraction), one);
    const __m256i fv = _mm256_add_epi32(_mm256_and_si256(V, fraction), one);
    const __m256i gu = _mm256_sub_epi32(whole, fu);
    const __m256i gv = _mm256_sub_epi32(whole, fv);
    k[0] = _mm256_mulhi_epu16(gu, gv);
    k[1] = _mm256_mulhi_epu16(fu, gv);
    k[2] = _mm256_mulhi_epu16(gu, fv);
    k[3] = _mm256_mulhi_epu16(fu, fv);
}

// A corner's weight: (share x its alpha) >> 16.
LUMO_LANES_AVX2 inline __m256i CornerWeight(__m256i share, __m256i corner)
{
    return _mm256_mulhi_epu16(share, _mm256_srli_epi32(corner, 24));
}

// A weight scaled by the tint's alpha: (w x a) >> 8.
LUMO_LANES_AVX2 inline __m256i TintWeight(__m256i w, __m256i tintAlpha)
{
    return _mm256_srli_epi32(_mm256_mullo_epi16(w, tintAlpha), 8);
}

// A pixel's 32-bit weight spread over its four channel words, for the low and the
// high byte unpacks.
LUMO_LANES_AVX2 inline __m256i SpreadLow(__m256i w)
{
    return _mm256_shuffle_epi8(w, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1,
                                                   0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
}
LUMO_LANES_AVX2 inline __m256i SpreadHigh(__m256i w)
{
    return _mm256_shuffle_epi8(w, _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9,
                                                   8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
}

// Sum over the four corners of channel x weight, every channel of a pixel in its own
// 16-bit word: low for pixels 0 1 4 5, high for 2 3 6 7.
LUMO_LANES_AVX2 inline void ChannelSums(const __m256i c[4], const __m256i sLow[4], const __m256i sHigh[4],
                                        __m256i& low, __m256i& high)
{
    const __m256i zero = _mm256_setzero_si256();
    auto product = [zero](__m256i corner, __m256i spread, bool upper) LUMO_LANES_AVX2 {
        return _mm256_mullo_epi16(upper ? _mm256_unpackhi_epi8(corner, zero) : _mm256_unpacklo_epi8(corner, zero),
                                  spread);
    };
    low = _mm256_add_epi16(_mm256_add_epi16(product(c[0], sLow[0], false), product(c[1], sLow[1], false)),
                           _mm256_add_epi16(product(c[2], sLow[2], false), product(c[3], sLow[3], false)));
    high = _mm256_add_epi16(_mm256_add_epi16(product(c[0], sHigh[0], true), product(c[1], sHigh[1], true)),
                            _mm256_add_epi16(product(c[2], sHigh[2], true), product(c[3], sHigh[3], true)));
}

// One channel's sums (0 blue, 1 green, 2 red, 3 alpha) as 32-bit lanes in pixel order.
LUMO_LANES_AVX2 inline __m256i ChannelLanes(__m256i low, __m256i high, int channel)
{
    const char a = static_cast<char>(2 * channel), b = static_cast<char>(2 * channel + 1);
    const char c = static_cast<char>(8 + 2 * channel), d = static_cast<char>(9 + 2 * channel);
    constexpr char z = static_cast<char>(0x80);
    const __m256i fromLow = _mm256_setr_epi8(a, b, z, z, c, d, z, z, z, z, z, z, z, z, z, z, a, b, z, z, c, d, z, z, z,
                                             z, z, z, z, z, z, z);
    const __m256i fromHigh = _mm256_setr_epi8(z, z, z, z, z, z, z, z, a, b, z, z, c, d, z, z, z, z, z, z, z, z, z, z,
                                              a, b, z, z, c, d, z, z);
    return _mm256_or_si256(_mm256_shuffle_epi8(low, fromLow), _mm256_shuffle_epi8(high, fromHigh));
}

}  // namespace Lumo::RotateLanes
#endif
