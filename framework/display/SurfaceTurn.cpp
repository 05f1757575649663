/*
 * Draws the rows of a turned or sub-pixel-placed picture into 16- or 32-bit surface memory.
 * SetBlend works out the shifts, masks and form of a job, and RowsAt hands out the function that
 * walks the spans. For each pixel the four neighbouring source words are weighted by position and
 * alpha, their channels are summed, and Combine merges the sums with the word already there. The
 * eight-lane path repeats the scalar arithmetic, truncations included, so a change to one needs
 * the same change in the other. SetBlend leaves the source fields and steps alone; they must be
 * filled before the rows run.
 */
#include "display/SurfaceTurn.h"

#include <algorithm>
#include <cstring>

#include "display/DDImagePixels.h"
#include "graphics/RotateLanes.h"

namespace Lumo::SurfaceTurn {

using SurfacePixels::Fold;
using SurfacePixels::kSpread565;
using SurfacePixels::Spread;

namespace {

// memcpy asks for no aligned address. A 16-bit word comes back with its upper half zero, so
// Combine sees no stray bits.
uint32_t Load(const uint8_t* at, int bytes)
{
    if (bytes == 2) {
        uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// A 2-byte store keeps the low half of v and drops whatever a form leaves above bit 15.
void Store(uint8_t* at, int bytes, uint32_t v)
{
    if (bytes == 2) {
        const uint16_t s = static_cast<uint16_t>(v);
        std::memcpy(at, &s, 2);
    } else {
        std::memcpy(at, &v, 4);
    }
}

// The destination word from the weighted sums S (red << 16, green << 8, blue), their
// weight W and the word d that was there.
uint32_t Combine(const Job& j, const uint32_t S[3], uint32_t W, uint32_t d)
{
    // The weights of one sample add up to at most 255, so inv lies between 1 and 256. At W 0 it is
    // exactly 256 and the destination's channels come through unchanged.
    const uint32_t inv = 256 - W;
    switch (j.form) {
    case Form::kSpread16: {
        // S[0] holds red times weight in bits 16 to 31 and S[2] blue times weight in bits 0 to 15,
        // so they add without meeting. Keeping the high byte of each product divides it by 256:
        // full red at weight 254 is 0xFD02, of which 0xFD stays. C ends up with red, green and
        // blue as plain bytes, red highest.
        const uint32_t SRB = S[0] + S[2];
        const uint32_t C = ((SRB & 0xFF00FF00u) | (S[1] & 0x00FF0000u)) >> 8;
        const uint32_t K = j.spread;
        // Green moves to the upper half, away from red and blue, to match the spread destination.
        // For 5-6-5, green's bits 10-15 go to 21-26, red's 19-23 to 11-15 and blue's 3-7 to 0-4.
        const uint32_t packed = K == kSpread565 ? ((C & 0xFC00) << 11) + ((C >> 3) & 0x1F) + ((C >> 8) & 0xF800)
                                                : ((C >> 3) & 0x1F) + ((C >> 9) & 0x7C00) + ((C & 0xF800) << 10);
        // inv >> 3 is at most 32, and the gaps between the spread fields have room for the five
        // extra bits, so one multiply scales all three. The mask then removes the fractions that
        // slid into the gaps.
        return Fold((((Spread(d, K) * (inv >> 3)) >> 5) & K) + packed);
    }
    case Form::kBytes32: {
        const uint32_t SRB = S[0] + S[2];
        // Red and blue share one multiply. Their sums cannot pass 255 * W + 255 * (256 - W) =
        // 0xFF00, so blue never carries into red.
        const uint32_t xrb = (SRB & 0xFF00FF00u) + (d & 0xFF00FFu) * inv;
        const uint32_t xg = (S[1] & 0xFFFF0000u) + (d & 0x00FF00u) * inv;
        // Bits 16 to 23 of xrb are red's fraction; green's high byte takes their place before the
        // shift. The word's top byte comes out 0.
        return ((xrb & ~0x00FF0000u) | (xg & 0x00FF0000u)) >> 8;
    }
    case Form::kGeneral: {
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t m = j.mask[c];
            // The down shift leaves the channel's top bits at bit 0, S[0] >> 27 for a five-bit
            // red. A tint multiplies by its channel plus 1, so 255 scales by exactly 256, and the
            // >> 8 before it keeps the product within 32 bits.
            const uint32_t colour = j.white ? (S[c] >> j.down[c]) << j.shift[c]
                                            : (((S[c] >> 8) * (j.colour[c] + 1)) >> j.down[c]) << j.shift[c];
            out += colour + ((((d & m) * inv) >> 8) & m);
        }
        return out;
    }
    case Form::kAdditive:
        break;
    }
    // Red's sum reaches bit 31, so it is cut to the channel's width before the tint multiplies it;
    // green and blue have room to be multiplied first. At weight 254 and tint 255 a full five-bit
    // red adds (31 * 255) >> 8 = 30 and a full six-bit green 63, so the order decides the
    // rounding.
    const uint32_t i[3] = {(((S[0] >> j.addDown[0]) * j.added[0]) >> 8) + ((d & j.mask[0]) >> j.shift[0]),
                           ((S[1] * j.added[1]) >> j.addDown[1]) + ((d & j.mask[1]) >> j.shift[1]),
                           ((S[2] * j.added[2]) >> j.addDown[2]) + ((d & j.mask[2]) >> j.shift[2])};
    // Each channel is capped before it moves back, or it would spill into its neighbour: 20 + 15
    // in five bits becomes 31.
    return (std::min(i[0], j.top[0]) << j.shift[0]) | (std::min(i[1], j.top[1]) << j.shift[1]) |
           (std::min(i[2], j.top[2]) << j.shift[2]);
}

void RowsScalar(const Job& j, const Span* spans, int count)
{
    auto word = [&j](int col, int row) -> uint32_t {
        const size_t i = static_cast<size_t>(row) * static_cast<size_t>(j.stride) + static_cast<size_t>(col);
        // A palette takes precedence over bits, and its indices are laid out with the same stride.
        return j.table ? j.table[j.indices[i]] : j.bits[i];
    };
    for (const Span* span = spans; span != spans + count; ++span) {
        int32_t u = span->u, v = span->v;
        uint8_t* at = span->out;
        if (span->empty) {
            // The words are still rewritten through Combine, so bits outside the three channels
            // can be lost when emptyKeeps is false.
            const uint32_t none[3] = {0, 0, 0};
            for (int i = 0; i < span->count; ++i, at += j.bytes)
                Store(at, j.bytes, Combine(j, none, 0, Load(at, j.bytes)));
            continue;
        }
        for (int i = 0; i < span->count; ++i, u += j.du, v += j.dv, at += j.bytes) {
            const int col = u >> 16, line = v >> 16;
            const uint32_t c00 = word(col, line), c10 = word(col + 1, line), c01 = word(col, line + 1),
                           c11 = word(col + 1, line + 1);
            // Clearing the lowest bit and adding 1 makes each fraction odd, from 1 to 0xFFFF, so
            // neither it nor its complement reaches 0x10000 and their products fit 32 bits. On a
            // whole position fu and fv are 1: for alpha 255, w00 is (0xFFFE * 255) >> 16 = 254 and
            // the other weights are 0.
            const uint32_t fu = (static_cast<uint32_t>(u) & 0xFFFE) + 1, fv = (static_cast<uint32_t>(v) & 0xFFFE) + 1;
            const uint32_t gu = 0x10000 - fu, gv = 0x10000 - fv;
            uint32_t w00 = (((gu * gv) >> 16) * (c00 >> 24)) >> 16;
            uint32_t w10 = (((fu * gv) >> 16) * (c10 >> 24)) >> 16;
            uint32_t w01 = (((gu * fv) >> 16) * (c01 >> 24)) >> 16;
            uint32_t w11 = (((fu * fv) >> 16) * (c11 >> 24)) >> 16;
            // Off for the add, whose added channels already contain the tint's alpha; scaling here
            // as well would apply it twice.
            if (j.scaleWeights) {
                w00 = (w00 * j.alpha) >> 8;
                w10 = (w10 * j.alpha) >> 8;
                w01 = (w01 * j.alpha) >> 8;
                w11 = (w11 * j.alpha) >> 8;
            }
            // Channels are summed where they lie in the word. With weights totalling at most 255,
            // red reaches 0xFF0000 * 255, still below 2^32.
            auto sum = [&](uint32_t mask) {
                return (c00 & mask) * w00 + (c10 & mask) * w10 + (c01 & mask) * w01 + (c11 & mask) * w11;
            };
            const uint32_t S[3] = {sum(0xFF0000), sum(0x00FF00), sum(0x0000FF)};
            Store(at, j.bytes, Combine(j, S, w00 + w10 + w01 + w11, Load(at, j.bytes)));
        }
    }
}

#ifdef LUMO_HAVE_ROTATE_LANES
#define LUMO_AVX2 LUMO_LANES_AVX2

// The count is a run-time value, so it goes through a register and applies to all eight lanes
// alike.
LUMO_AVX2 inline __m256i ShiftRight(__m256i x, uint32_t n) { return _mm256_srl_epi32(x, _mm_cvtsi32_si128(static_cast<int>(n))); }
LUMO_AVX2 inline __m256i ShiftLeft(__m256i x, uint32_t n) { return _mm256_sll_epi32(x, _mm_cvtsi32_si128(static_cast<int>(n))); }
LUMO_AVX2 inline __m256i Splat(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }

// Combine, eight lanes at a time.
LUMO_AVX2 inline __m256i CombineLanes(const Job& j, __m256i S0, __m256i S1, __m256i S2, __m256i W, __m256i d)
{
    const __m256i inv = _mm256_sub_epi32(Splat(256), W);
    switch (j.form) {
    case Form::kSpread16: {
        const __m256i SRB = _mm256_add_epi32(S0, S2);
        const __m256i C = _mm256_srli_epi32(
            _mm256_or_si256(_mm256_and_si256(SRB, Splat(0xFF00FF00u)), _mm256_and_si256(S1, Splat(0x00FF0000u))), 8);
        const __m256i K = Splat(j.spread);
        __m256i packed;
        if (j.spread == kSpread565)
            packed = _mm256_add_epi32(
                _mm256_add_epi32(_mm256_slli_epi32(_mm256_and_si256(C, Splat(0xFC00)), 11),
                                 _mm256_and_si256(_mm256_srli_epi32(C, 3), Splat(0x1F))),
                _mm256_and_si256(_mm256_srli_epi32(C, 8), Splat(0xF800)));
        else
            packed = _mm256_add_epi32(
                _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(C, 3), Splat(0x1F)),
                                 _mm256_and_si256(_mm256_srli_epi32(C, 9), Splat(0x7C00))),
                _mm256_slli_epi32(_mm256_and_si256(C, Splat(0xF800)), 10));
        // Spread written out for lanes: the word is copied into both halves and masked. The return
        // below folds the halves together again.
        const __m256i spread = _mm256_and_si256(_mm256_or_si256(d, _mm256_slli_epi32(d, 16)), K);
        const __m256i x = _mm256_add_epi32(
            _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(spread, _mm256_srli_epi32(inv, 3)), 5), K), packed);
        return _mm256_and_si256(_mm256_or_si256(x, _mm256_srli_epi32(x, 16)), Splat(0xFFFF));
    }
    case Form::kBytes32: {
        const __m256i SRB = _mm256_add_epi32(S0, S2);
        const __m256i xrb = _mm256_add_epi32(_mm256_and_si256(SRB, Splat(0xFF00FF00u)),
                                             _mm256_mullo_epi32(_mm256_and_si256(d, Splat(0xFF00FFu)), inv));
        const __m256i xg = _mm256_add_epi32(_mm256_and_si256(S1, Splat(0xFFFF0000u)),
                                            _mm256_mullo_epi32(_mm256_and_si256(d, Splat(0x00FF00u)), inv));
        return _mm256_srli_epi32(
            _mm256_or_si256(_mm256_andnot_si256(Splat(0x00FF0000u), xrb), _mm256_and_si256(xg, Splat(0x00FF0000u))),
            8);
    }
    case Form::kGeneral: {
        const __m256i S[3] = {S0, S1, S2};
        __m256i out = _mm256_setzero_si256();
        for (int c = 0; c < 3; ++c) {
            const __m256i m = Splat(j.mask[c]);
            const __m256i colour =
                j.white ? ShiftLeft(ShiftRight(S[c], j.down[c]), j.shift[c])
                        : ShiftLeft(ShiftRight(_mm256_mullo_epi32(_mm256_srli_epi32(S[c], 8), Splat(j.colour[c] + 1)),
                                               j.down[c]),
                                    j.shift[c]);
            const __m256i kept =
                _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(d, m), inv), 8), m);
            out = _mm256_add_epi32(out, _mm256_add_epi32(colour, kept));
        }
        return out;
    }
    case Form::kAdditive:
        break;
    }
    auto own = [&](int c) LUMO_AVX2 { return ShiftRight(_mm256_and_si256(d, Splat(j.mask[c])), j.shift[c]); };
    // The shifts and multiplies keep Combine's order: _mm256_mullo_epi32 returns the low 32 bits,
    // so red has to be shifted down first here too.
    const __m256i iR = _mm256_add_epi32(
        _mm256_srli_epi32(_mm256_mullo_epi32(ShiftRight(S0, j.addDown[0]), Splat(j.added[0])), 8), own(0));
    const __m256i iG = _mm256_add_epi32(ShiftRight(_mm256_mullo_epi32(S1, Splat(j.added[1])), j.addDown[1]), own(1));
    const __m256i iB = _mm256_add_epi32(ShiftRight(_mm256_mullo_epi32(S2, Splat(j.added[2])), j.addDown[2]), own(2));
    return _mm256_or_si256(
        _mm256_or_si256(ShiftLeft(_mm256_min_epu32(iR, Splat(j.top[0])), j.shift[0]),
                        ShiftLeft(_mm256_min_epu32(iG, Splat(j.top[1])), j.shift[1])),
        ShiftLeft(_mm256_min_epu32(iB, Splat(j.top[2])), j.shift[2]));
}

// The four corners of eight samples on one source row (and the row below), whose
// columns lie `offset` (0 to 7) after the word at `at`: the `need` words from `at` on
// each row are read, and no other.
LUMO_AVX2 inline void RowLoads(const uint32_t* at, int stride, int need, __m256i offset, __m256i c[4])
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // need is at most 9, so one masked load brings the first eight words and a second the ninth.
    // At need 9 the second mask has lane 0 set; below that need - 8 is 0 or negative and the
    // signed compare sets no lane. Masked-out words are not accessed, which matters at the end of
    // the source.
    const __m256i firstPart = _mm256_cmpgt_epi32(Splat(static_cast<uint32_t>(need)), lane);
    const __m256i ninth = _mm256_cmpgt_epi32(Splat(static_cast<uint32_t>(need - 8)), lane);
    const __m256i next = _mm256_add_epi32(offset, Splat(1));
    // The permute looks at an index's low three bits, so a right neighbour at column 8 would wrap
    // round to word 0. Those lanes take the ninth word instead.
    const __m256i fromNinth = _mm256_cmpeq_epi32(next, Splat(8));
    for (int r = 0; r < 2; ++r) {
        const int* row = reinterpret_cast<const int*>(at + static_cast<ptrdiff_t>(r) * stride);
        const __m256i words = _mm256_maskload_epi32(row, firstPart);
        const __m256i more = _mm256_maskload_epi32(row + 8, ninth);
        c[2 * r] = _mm256_permutevar8x32_epi32(words, offset);
        c[2 * r + 1] = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(words, next),
                                          _mm256_permutevar8x32_epi32(more, _mm256_setzero_si256()), fromNinth);
    }
}

LUMO_AVX2 void RowsAvx2(const Job& j, const Span* spans, int count)
{
    // The lanes read colour words directly, so a job that has palette indices and no bits goes to
    // the scalar rows.
    if (!j.bits) {
        RowsScalar(j, spans, count);
        return;
    }
    // As 64-bit elements, a sample and its right neighbour can be fetched together, and one index
    // serves both the upper and the lower row.
    const long long* top = reinterpret_cast<const long long*>(j.bits);
    const long long* bottom = reinterpret_cast<const long long*>(j.bits + j.stride);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i laneU = _mm256_mullo_epi32(lane, Splat(static_cast<uint32_t>(j.du)));
    const __m256i laneV = _mm256_mullo_epi32(lane, Splat(static_cast<uint32_t>(j.dv)));
    const __m256i stepU = Splat(static_cast<uint32_t>(8 * j.du));
    const __m256i stepV = Splat(static_cast<uint32_t>(8 * j.dv));
    const __m256i rowStride = Splat(static_cast<uint32_t>(j.stride));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i all = _mm256_set1_epi32(-1);
    const __m256i alphaMask = Splat(0xFF000000u);
    const __m256i tintAlpha = Splat(j.alpha);
    const int bytes = j.bytes;
    const uint32_t du = static_cast<uint32_t>(j.du), dv = static_cast<uint32_t>(j.dv);

    for (const Span* span = spans; span != spans + count; ++span) {
        __m256i U = _mm256_add_epi32(Splat(static_cast<uint32_t>(span->u)), laneU);
        __m256i V = _mm256_add_epi32(Splat(static_cast<uint32_t>(span->v)), laneV);
        for (int done = 0; done < span->count;
             done += 8, U = _mm256_add_epi32(U, stepU), V = _mm256_add_epi32(V, stepV)) {
            // The last turn holds what is left: 19 pixels go as 8, 8 and 3, while 16 go as two
            // full turns without a tail.
            const int rest = span->count - done;
            const bool last = rest < 8;
            const __m256i live = last ? _mm256_cmpgt_epi32(Splat(static_cast<uint32_t>(rest)), lane) : all;
            // Lanes past the row's end read the rectangle's first pixels and write nothing.
            // Four transparent corners give no weight and no sums.
            __m256i W = zero, S0 = zero, S1 = zero, S2 = zero;
            __m256i c[4] = {zero, zero, zero, zero};
            if (!span->empty) {
                // The first and the last live sample: when both read the same source rows
                // and at most eight columns apart, the corners come from loads of those
                // rows' columns instead of gathers.
                const int n = last ? rest : 8;
                // Unsigned arithmetic wraps as the lane additions do, so these positions agree
                // with U and V.
                const uint32_t uFirst = static_cast<uint32_t>(span->u) + static_cast<uint32_t>(done) * du;
                const uint32_t vFirst = static_cast<uint32_t>(span->v) + static_cast<uint32_t>(done) * dv;
                const uint32_t uLast = uFirst + static_cast<uint32_t>(n - 1) * du;
                const uint32_t vLast = vFirst + static_cast<uint32_t>(n - 1) * dv;
                const int line = static_cast<int32_t>(vFirst) >> 16;
                const int colFirst = static_cast<int32_t>(uFirst) >> 16, colLast = static_cast<int32_t>(uLast) >> 16;
                const int from = std::min(colFirst, colLast);
                const int to = std::max(colFirst, colLast);
                // u and v change evenly, so what holds for the first and last sample holds for
                // those between. A step of 0x10000 from the start of column 10 covers columns 10
                // to 17 and needs 9 words; a step of 0x14000 reaches column 18 and takes the
                // gathers.
                if (line == static_cast<int32_t>(vLast) >> 16 && to - from <= 7) {
                    const __m256i offset = _mm256_sub_epi32(_mm256_srli_epi32(U, 16), Splat(static_cast<uint32_t>(from)));
                    RowLoads(j.bits + static_cast<ptrdiff_t>(line) * j.stride + from, j.stride, to + 2 - from, offset, c);
                } else {
                    // Masking with live turns the index of a dead lane into 0; its own position
                    // may lie outside the source.
                    const __m256i index =
                        _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(V, 16), rowStride),
                                                          _mm256_srli_epi32(U, 16)),
                                         live);
                    RotateLanes::GatherPairs(top, index, c[0], c[1]);
                    RotateLanes::GatherPairs(bottom, index, c[2], c[3]);
                }
            }
            const __m256i anyAlpha =
                _mm256_and_si256(_mm256_or_si256(_mm256_or_si256(c[0], c[1]), _mm256_or_si256(c[2], c[3])), alphaMask);
            // A weight is a share times alpha, so colours under zero alpha cannot matter. One
            // nonzero alpha in the group is enough to compute all eight lanes.
            if (!_mm256_testz_si256(anyAlpha, anyAlpha)) {
                __m256i k[4], sLow[4], sHigh[4];
                RotateLanes::CornerShares(U, V, k);
                for (int q = 0; q < 4; ++q) {
                    __m256i w = RotateLanes::CornerWeight(k[q], c[q]);
                    if (j.scaleWeights)
                        w = RotateLanes::TintWeight(w, tintAlpha);
                    W = _mm256_add_epi32(W, w);
                    sLow[q] = RotateLanes::SpreadLow(w);
                    sHigh[q] = RotateLanes::SpreadHigh(w);
                }
                __m256i low, high;
                RotateLanes::ChannelSums(c, sLow, sHigh, low, high);
                // The shifts put the sums where the scalar masks leave them: red from bit 16,
                // green from bit 8, blue from bit 0.
                S0 = _mm256_slli_epi32(RotateLanes::ChannelLanes(low, high, 2), 16);
                S1 = _mm256_slli_epi32(RotateLanes::ChannelLanes(low, high, 1), 8);
                S2 = RotateLanes::ChannelLanes(low, high, 0);
            }
            uint8_t* at = span->out + static_cast<ptrdiff_t>(done) * bytes;
            // The loads and stores below cover eight pixels whatever rest is, so a short turn
            // works on a copy instead of running past the span. Three 16-bit pixels copy 6 bytes
            // in and 6 bytes back.
            alignas(32) uint8_t tail[32] = {};
            uint8_t* from = at;
            if (last) {
                std::memcpy(tail, at, static_cast<size_t>(rest * bytes));
                from = tail;
            }
            if (bytes == 2) {
                const __m256i d = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
                // The pack clamps larger values to 0xFFFF, so the upper bits must go first to
                // match the truncation in Store.
                const __m256i out = _mm256_and_si256(CombineLanes(j, S0, S1, S2, W, d), Splat(0xFFFF));
                // The pack works within each 128-bit half, leaving pixels 0-3 in the first quarter
                // and 4-7 in the third; the permute sets them side by side.
                const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(out, out), _MM_SHUFFLE(3, 1, 2, 0));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(from), _mm256_castsi256_si128(packed));
            } else {
                const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(from), CombineLanes(j, S0, S1, S2, W, d));
            }
            if (last)
                std::memcpy(at, tail, static_cast<size_t>(rest * bytes));
        }
    }
    // Clears the upper register halves so that SSE code run afterwards pays no transition cost.
    _mm256_zeroupper();
}

bool ProcessorHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#endif

}  // namespace

// mask comes from the surface, while shift, top and the down shifts come from the display's
// channel description. Both must describe the same layout for the channels to land in their own
// bits.
void SetBlend(Job& job, int surfaceBits, const uint32_t masks[3], const int channelBits[3], const int shifts[3],
              bool rgbOrder, const Color& colour, bool additive)
{
    const bool white = colour.IsWhite();
    const uint32_t A = SurfacePixels::Channel(colour.alpha);
    job.bytes = surfaceBits / 8;
    job.white = white;
    job.alpha = A;
    job.scaleWeights = !additive && !white;
    // K stays 0 unless the surface is 16-bit in red, green, blue order with a green mask of 0x07E0
    // or 0x03E0. A 0 sends the untinted blend to the general form.
    uint32_t K = 0;
    if (rgbOrder && surfaceBits == 16)
        K = masks[1] == 0x07E0 ? kSpread565 : masks[1] == 0x03E0 ? SurfacePixels::kSpread555 : 0;
    job.spread = K;
    for (int c = 0; c < 3; ++c) {
        job.colour[c] = SurfacePixels::ColorChannel(colour, c);
        // The add takes its alpha here: channel 200 at alpha 128 gives 25600 / 255 = 100.
        job.added[c] = job.colour[c] * A / 255;
        job.mask[c] = masks[c];
        // The clamp keeps shift counts below 32, beyond which C++ leaves the result undefined.
        job.shift[c] = static_cast<uint32_t>(std::clamp(shifts[c], 0, 31));
        job.top[c] = (1u << std::clamp(channelBits[c], 0, 16)) - 1;
    }
    // With no weight every form keeps each channel's bits and drops the rest; on a 16-bit
    // surface whose three channels fill the word side by side, that is the word itself.
    job.emptyKeeps = surfaceBits == 16 && (masks[0] | masks[1] | masks[2]) == 0xFFFF && (masks[0] & masks[1]) == 0 &&
                     (masks[0] & masks[2]) == 0 && (masks[1] & masks[2]) == 0;
    // The additive form rebuilds words from shift and top, so these must give the same fields as
    // the masks. A 5-6-5 layout can pass; 5-5-5 masks join to 0x7FFF, leave bit 15 uncovered and
    // already fail above.
    for (int c = 0; c < 3; ++c)
        job.emptyKeeps = job.emptyKeeps && (job.top[c] << job.shift[c]) == masks[c];
    // from is one past the highest bit a channel's sum can reach. For 5-6-5 the blend shifts by
    // 27, 18 and 11, the add by 27, 26 and 19, since its green and blue grow by eight bits in the
    // multiply.
    auto down = [&](int from, int c) { return static_cast<uint32_t>(std::clamp(from - channelBits[c], 0, 31)); };
    job.down[0] = down(32, 0);
    job.down[1] = down(24, 1);
    job.down[2] = down(16, 2);
    job.addDown[0] = down(32, 0);
    job.addDown[1] = down(32, 1);
    job.addDown[2] = down(24, 2);
    // The add is chosen before the tint is looked at. The two quick forms need a white tint and a
    // matching layout; the rest goes channel by channel.
    if (additive)
        job.form = Form::kAdditive;
    else if (white && surfaceBits == 16 && K)
        job.form = Form::kSpread16;
    else if (white && surfaceBits == 32 && rgbOrder)
        job.form = Form::kBytes32;
    else
        job.form = Form::kGeneral;
}

RowsFn RowsAt(SurfaceRows::Level level)
{
#ifdef LUMO_HAVE_ROTATE_LANES
    // The processor is asked once, on the first call. A request for kSse2 gets the scalar rows, as
    // there are none in between.
    static const bool avx2 = ProcessorHasAvx2();
    if (level == SurfaceRows::Level::kAvx2 && avx2)
        return &RowsAvx2;
#endif
    (void)level;
    return &RowsScalar;
}

}  // namespace Lumo::SurfaceTurn
