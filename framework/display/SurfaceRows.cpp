/*
 * Combines rows of 32-bit source words with rows of 16-bit or 32-bit pixels: blending, copying,
 * adding, fading, tinting and filling. A source word carries its alpha in the top byte and its
 * colour, already in the destination's layout, below. The scalar functions define the results; the
 * SSE2 and AVX2 forms compute the same in blocks and pass what is left of a row to the next
 * narrower form. Callers check the pixel masks with FieldsOf or ByteFields, then take one table of
 * functions from KernelsAt, which does not hand out AVX2 code on a processor without it.
 */
#include "display/SurfaceRows.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace Lumo::SurfaceRows {

// Turns three colour masks into a shift and a largest value each, as the 16-bit functions need
// them. Mask 0xF800 gives shift 11 and max 31. On false, out may already hold the fields accepted
// before the failing one, so it must not be used.
bool FieldsOf(int bits, const uint32_t masks[3], Fields& out)
{
    if (bits != 16 && bits != 32)
        return false;
    const uint64_t limit = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    uint32_t seen = 0;
    for (int c = 0; c < 3; ++c) {
        const uint32_t m = masks[c];
        // Rejects an empty mask, whose shift would be meaningless, a mask outside the pixel, and
        // one sharing bits with an earlier mask, since fields are later joined with OR.
        if (m == 0 || m > limit || (seen & m) != 0)
            return false;
        const int shift = std::countr_zero(m);
        const uint32_t field = m >> shift;
        // A run of ones plus one has no bit in common with itself: 0x1F & 0x20 is 0, while a mask
        // with a gap such as 5 gives 5 & 6 = 4 and is refused.
        if ((field & (field + 1)) != 0 || field > 0xFF)  // one run of at most 8 bits
            return false;
        out.shift[c] = static_cast<uint32_t>(shift);
        out.max[c] = field;
        seen |= m;
    }
    return true;
}

// Tells whether the three colours are the three low bytes, in whatever order. The 32-bit functions
// take no Fields and handle each byte by position, so they are right only for such formats.
bool ByteFields(int bits, const uint32_t masks[3])
{
    if (bits != 32)
        return false;
    uint32_t seen = 0;
    for (int c = 0; c < 3; ++c) {
        const uint32_t m = masks[c];
        if (m != 0xFF && m != 0xFF00 && m != 0xFF0000)
            return false;
        seen |= m;
    }
    // Each mask is one of three bytes, so the union is complete only if none occurs twice.
    return seen == 0xFFFFFF;
}

namespace {

// ---- The scalar level: the rules, one pixel at a time ----

void Blend16Scalar(uint16_t* d, const uint32_t* e, int n, const Fields& f)
{
    for (int i = 0; i < n; ++i) {
        // The destination's weight in 32nds. Alpha 0 gives 32 and keeps the pixel, 128 gives 16
        // and halves it (31 * 16 >> 5 = 15), 255 gives 0 and drops it.
        const uint32_t w = (256 - (e[i] >> 24)) >> 3;
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c)
            out |= ((((d[i] >> f.shift[c]) & f.max[c]) * w) >> 5) << f.shift[c];
        // The source colour is added unscaled, so it must already be multiplied by its alpha; a
        // field too large for the remaining room would carry into its neighbour. The cast drops
        // the alpha.
        d[i] = static_cast<uint16_t>(out + e[i]);
    }
}

// Blends one pixel with weights in 256ths. With alpha 128 a destination byte of 200 becomes 100,
// and a source byte of 60 makes it 160. The destination's top byte is dropped and the source's
// alpha takes its place. Colours no larger than their alpha can't overflow a byte.
uint32_t Blend32One(uint32_t d, uint32_t e)
{
    const uint32_t inv = 256 - (e >> 24);
    uint32_t out = 0;
    for (uint32_t s = 0; s < 24; s += 8)
        out |= ((((d >> s) & 0xFF) * inv) >> 8) << s;
    return out + e;
}

void Blend32Scalar(uint32_t* d, const uint32_t* e, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = Blend32One(d[i], e[i]);
}

// Reads the source from its end, so d[0] gets e[n - 1]. The blocked forms must keep to this
// pairing for their remainders too.
void Blend32MirroredScalar(uint32_t* d, const uint32_t* e, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = Blend32One(d[i], e[n - 1 - i]);
}

// Takes the low 16 bits of each word. With skipClear, pixels whose source alpha is 0 keep their
// old value; without it alpha is ignored.
void Copy16Scalar(uint16_t* d, const uint32_t* e, int n, bool skipClear)
{
    for (int i = 0; i < n; ++i)
        if (!skipClear || (e[i] >> 24) != 0)
            d[i] = static_cast<uint16_t>(e[i]);
}

// Copies the whole word, alpha byte included, wherever the alpha isn't 0. There is no blending, so
// an alpha of 1 replaces the pixel as fully as 255.
void CopyKeep32Scalar(uint32_t* d, const uint32_t* e, int n)
{
    for (int i = 0; i < n; ++i)
        if ((e[i] >> 24) != 0)
            d[i] = e[i];
}

// Adds field by field and stops at the field's maximum: in a 5-bit field 20 + 15 gives 31, not 35.
// Source alpha plays no part, and bits outside the three fields come out as 0.
void Add16Scalar(uint16_t* d, const uint32_t* e, int n, const Fields& f)
{
    for (int i = 0; i < n; ++i) {
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t sum = ((d[i] >> f.shift[c]) & f.max[c]) + ((e[i] >> f.shift[c]) & f.max[c]);
            out |= (sum < f.max[c] ? sum : f.max[c]) << f.shift[c];
        }
        d[i] = static_cast<uint16_t>(out);
    }
}

// The same saturating sum for byte fields. The top byte of the result is 0 whatever the inputs
// hold there.
void Add32Scalar(uint32_t* d, const uint32_t* e, int n)
{
    for (int i = 0; i < n; ++i) {
        uint32_t out = 0;
        for (uint32_t s = 0; s < 24; s += 8) {
            const uint32_t sum = ((d[i] >> s) & 0xFF) + ((e[i] >> s) & 0xFF);
            out |= (sum < 0xFF ? sum : 0xFF) << s;
        }
        d[i] = out;
    }
}

// Lays one colour over a row: value is in pixel format and already weighted, inv is what remains
// of the destination in 256ths. Adding max before the shift keeps full fields full under a nearly
// clear fill: 31 * 255 + 31 is 7936, and 7936 >> 8 is 31 instead of 30.
void Fill16Scalar(uint16_t* d, int n, uint32_t value, uint32_t inv, const Fields& f)
{
    for (int i = 0; i < n; ++i) {
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c)
            out |= ((((d[i] >> f.shift[c]) & f.max[c]) * inv + f.max[c]) >> 8) << f.shift[c];
        d[i] = static_cast<uint16_t>(value + out);
    }
}

// Unlike the 16-bit fill this one truncates without a rounding term, so 255 at inv 255 becomes
// 254. The top byte of the result is that of value.
void Fill32Scalar(uint32_t* d, int n, uint32_t value, uint32_t inv)
{
    for (int i = 0; i < n; ++i) {
        uint32_t out = 0;
        for (uint32_t s = 0; s < 24; s += 8)
            out |= ((((d[i] >> s) & 0xFF) * inv) >> 8) << s;
        d[i] = value + out;
    }
}

// Draws the source weighted by tg over a destination weakened by source alpha times ta. With alpha
// 255, ta 128 and tg 128 both weights are 16 of 32, so a source field of 31 over 0 gives 31 * 16
// >> 5 = 15.
void Fade16Scalar(uint16_t* d, const uint32_t* e, int n, uint32_t tg, uint32_t ta, const Fields& f)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t iw = (256 - ((e[i] >> 24) * ta) / 255) >> 3, tw = tg >> 3;
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t ce = (e[i] >> f.shift[c]) & f.max[c], cd = (d[i] >> f.shift[c]) & f.max[c];
            // The mask keeps an oversized sum from spilling into the next field; such a sum wraps
            // and doesn't saturate.
            out |= (((ce * tw + cd * iw) >> 5) & f.max[c]) << f.shift[c];
        }
        d[i] = static_cast<uint16_t>(out);
    }
}

// The 32-bit fade keeps full 8-bit weights. With alpha 255, ta 128 and tg 128, a destination of
// 200 and a source of 100 give (200 * 128 + 100 * 128) >> 8 = 150. The 0xFFFF mask repeats the
// wrap of the 16-bit lanes in the vector forms, so all levels agree.
void Fade32Scalar(uint32_t* d, const uint32_t* e, int n, uint32_t tg, uint32_t ta)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t inv = 256 - ((e[i] >> 24) * ta) / 255;
        uint32_t out = 0;
        for (uint32_t s = 0; s < 24; s += 8)
            out |= ((((((d[i] >> s) & 0xFF) * inv + ((e[i] >> s) & 0xFF) * tg) & 0xFFFF) >> 8) << s);
        d[i] = out;
    }
}

// Scales each source field by its own tc in 256ths, then adds with saturation. A tc of 256 would
// leave the source as it is; 255 already turns 31 into 30. Here tc follows the order of the masks
// in Fields.
void AddTint16Scalar(uint16_t* d, const uint32_t* e, int n, const uint32_t tc[3], const Fields& f)
{
    for (int i = 0; i < n; ++i) {
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t sum = ((d[i] >> f.shift[c]) & f.max[c]) + ((((e[i] >> f.shift[c]) & f.max[c]) * tc[c]) >> 8);
            out |= (sum < f.max[c] ? sum : f.max[c]) << f.shift[c];
        }
        d[i] = static_cast<uint16_t>(out);
    }
}

// Here tc goes by byte position: tc[0] belongs to the lowest byte, whatever colour that is. A
// source byte of 200 with tc 128 adds 100, and on a destination of 180 the sum 280 stops at 255.
void AddTint32Scalar(uint32_t* d, const uint32_t* e, int n, const uint32_t tc[3])
{
    for (int i = 0; i < n; ++i) {
        uint32_t out = 0;
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t s = 8 * k;
            const uint32_t sum = ((d[i] >> s) & 0xFF) + ((((e[i] >> s) & 0xFF) * tc[k]) >> 8);
            out |= (sum < 0xFF ? sum : 0xFF) << s;
        }
        d[i] = out;
    }
}

// Multiplies the source by a colour. With withDest the destination shows through by 256 minus
// alpha * ta / 255; without it that weight is 0 and the tinted source simply replaces the pixel,
// whatever its alpha.
void Tint16Scalar(uint16_t* d, const uint32_t* e, int n, const uint32_t tc[3], uint32_t ta, bool withDest,
                  const Fields& f)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t inv = withDest ? 256 - ((e[i] >> 24) * ta) / 255 : 0;
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t ce = (e[i] >> f.shift[c]) & f.max[c], cd = (d[i] >> f.shift[c]) & f.max[c];
            out |= ((((cd * inv + ce * tc[c]) & 0xFFFF) >> 8) & f.max[c]) << f.shift[c];
        }
        d[i] = static_cast<uint16_t>(out);
    }
}

// The byte-field form of the tint, with tc by byte position as in AddTint32Scalar. The sum wraps
// at 16 bits like the vector lanes, and the top byte is left 0.
void Tint32Scalar(uint32_t* d, const uint32_t* e, int n, const uint32_t tc[3], uint32_t ta, bool withDest)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t inv = withDest ? 256 - ((e[i] >> 24) * ta) / 255 : 0;
        uint32_t out = 0;
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t s = 8 * k;
            out |= (((((d[i] >> s) & 0xFF) * inv + ((e[i] >> s) & 0xFF) * tc[k]) & 0xFFFF) >> 8) << s;
        }
        d[i] = out;
    }
}

// The entries are matched to the members of Kernels by position. Several share a signature, for
// instance Blend32, CopyKeep32, Add32 and the mirrored blend, so a swapped pair would compile and
// draw wrongly; the three tables must keep one order.
constexpr Kernels kScalar{&Blend16Scalar, &Blend32Scalar, &Copy16Scalar,         &CopyKeep32Scalar,
                          &Add16Scalar,   &Add32Scalar,   &AddTint16Scalar,      &AddTint32Scalar,
                          &Fade16Scalar,  &Fade32Scalar,  &Tint16Scalar,         &Tint32Scalar,
                          &Fill16Scalar,  &Fill32Scalar,  &Blend32MirroredScalar};

#if defined(__SSE2__)
// ---- SSE2: eight 16-bit or four 32-bit pixels a step ----

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
// Unaligned access is needed because the loops start at whatever pixel the row begins with.
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// Eight words as two halves of 16-bit lanes: their low halves and their alphas.
inline __m128i LowHalves(__m128i a, __m128i b)
{
    // The pack saturates signed values. Sign-extending the low 16 bits first makes 0xF800 the lane
    // value -2048, which packs back to 0xF800; taken as 63488 it would be cut to 0x7FFF. The upper
    // half of each word, alpha included, disappears.
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
}
// Alphas lie between 0 and 255, so the signed pack passes them unchanged without a sign extension.
inline __m128i Alphas(__m128i a, __m128i b) { return _mm_packs_epi32(_mm_srli_epi32(a, 24), _mm_srli_epi32(b, 24)); }

// One field of eight 16-bit pixels, moved down to bit 0.
struct Field16 {
    // The shift is known only at run time, so the count sits in a register for the shift
    // instructions that take one count for all lanes.
    __m128i shift;
    __m128i max;
    explicit Field16(const Fields& f, int c)
        : shift(_mm_cvtsi32_si128(static_cast<int>(f.shift[c]))), max(_mm_set1_epi16(static_cast<short>(f.max[c])))
    {
    }
    // A logical shift brings in zeros, and the mask removes the fields above this one.
    __m128i Of(__m128i v) const { return _mm_and_si128(_mm_srl_epi16(v, shift), max); }
    // Nothing is masked on the way back, so the value must not exceed max or it would run into the
    // neighbouring field.
    __m128i Back(__m128i v) const { return _mm_sll_epi16(v, shift); }
};

// Each pixel's value in all four 16-bit lanes of its colour, for the pixels that
// unpacklo (first) and unpackhi (second) of a 32-bit row bring out.
inline void SpreadPerPixel(__m128i v32, __m128i& lo, __m128i& hi)
{
    // A pixel's value must fit 16 bits: 0x00000080 becomes 0x00800080, and doubling each 32-bit
    // lane then gives four equal 16-bit lanes, one for each byte of the pixel.
    const __m128i both = _mm_or_si128(v32, _mm_slli_epi32(v32, 16));
    lo = _mm_unpacklo_epi32(both, both);
    hi = _mm_unpackhi_epi32(both, both);
}

// Blend16Scalar for eight pixels at once. Two loads of four source words match one load of eight
// destination pixels. Rows shorter than eight go entirely to the scalar form.
void Blend16Sse2(uint16_t* d, const uint32_t* e, int n, const Fields& f)
{
    const Field16 fr(f, 0), fg(f, 1), fb(f, 2);
    const __m128i k256 = _mm_set1_epi16(256);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i e0 = Load(e + i), e1 = Load(e + i + 4);
        const __m128i w = _mm_srli_epi16(_mm_sub_epi16(k256, Alphas(e0, e1)), 3);
        const __m128i dv = Load(d + i);
        // Even an 8-bit field times the largest weight, 255 * 32 = 8160, fits a 16-bit lane, so
        // taking the low half of the product loses nothing.
        __m128i out = fr.Back(_mm_srli_epi16(_mm_mullo_epi16(fr.Of(dv), w), 5));
        out = _mm_or_si128(out, fg.Back(_mm_srli_epi16(_mm_mullo_epi16(fg.Of(dv), w), 5)));
        out = _mm_or_si128(out, fb.Back(_mm_srli_epi16(_mm_mullo_epi16(fb.Of(dv), w), 5)));
        // The lane addition wraps at 16 bits exactly as the scalar form's cast does.
        Store(d + i, _mm_add_epi16(out, LowHalves(e0, e1)));
    }
    // Fewer than eight pixels are left; i is where the blocks ended, and n - i may be 0.
    Blend16Scalar(d + i, e + i, n - i, f);
}

// Four words e over four pixels d of byte fields.
inline __m128i Blend4(__m128i dv, __m128i ev)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i invLo, invHi;
    // The weight reaches 256 at alpha 0, and 255 * 256 = 65280 still fits an unsigned 16-bit lane,
    // so the low product is exact.
    SpreadPerPixel(_mm_sub_epi32(_mm_set1_epi32(256), _mm_srli_epi32(ev, 24)), invLo, invHi);
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), invLo), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), invHi), 8);
    // The destination's own top byte is masked away before the addition, so the result's top byte
    // comes from the source's alpha.
    return _mm_add_epi32(_mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF)), ev);
}

void Blend32Sse2(uint32_t* d, const uint32_t* e, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        Store(d + i, Blend4(Load(d + i), Load(e + i)));
    Blend32Scalar(d + i, e + i, n - i);
}

// Takes source blocks from the end and turns each around. With n = 10 the blocks read e[6] to
// e[9], then e[2] to e[5]; the last two pixels use e[1] and e[0], which is why the remainder
// passes e itself and not e + i.
void Blend32MirroredSse2(uint32_t* d, const uint32_t* e, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        Store(d + i, Blend4(Load(d + i), _mm_shuffle_epi32(Load(e + n - 4 - i), _MM_SHUFFLE(0, 1, 2, 3))));
    // The rest of d takes the first n - i words, still from the end.
    Blend32MirroredScalar(d + i, e, n - i);
}

void Copy16Sse2(uint16_t* d, const uint32_t* e, int n, bool skipClear)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i e0 = Load(e + i), e1 = Load(e + i + 4);
        __m128i out = LowHalves(e0, e1);
        if (skipClear) {
            // The mask is all ones where alpha is 0. AND and ANDNOT then choose between old pixel
            // and source, as SSE2 has no blend instruction. Kept pixels are stored back with the
            // value just read.
            const __m128i clear = _mm_cmpeq_epi16(Alphas(e0, e1), zero);
            out = _mm_or_si128(_mm_and_si128(clear, Load(d + i)), _mm_andnot_si128(clear, out));
        }
        Store(d + i, out);
    }
    Copy16Scalar(d + i, e + i, n - i, skipClear);
}

// Blocked form of CopyKeep32Scalar: comparing the shifted alpha with 0 gives a full 32-bit mask,
// so each pixel is taken whole from either the source or the destination.
void CopyKeep32Sse2(uint32_t* d, const uint32_t* e, int n)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i ev = Load(e + i);
        const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(ev, 24), zero);
        Store(d + i, _mm_or_si128(_mm_and_si128(clear, Load(d + i)), _mm_andnot_si128(clear, ev)));
    }
    CopyKeep32Scalar(d + i, e + i, n - i);
}

void Add16Sse2(uint16_t* d, const uint32_t* e, int n, const Fields& f)
{
    const Field16 fr(f, 0), fg(f, 1), fb(f, 2);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i ev = LowHalves(Load(e + i), Load(e + i + 4));
        const __m128i dv = Load(d + i);
        // A signed minimum is enough, since two fields of at most 255 add up to no more than 510.
        __m128i out = fr.Back(_mm_min_epi16(_mm_add_epi16(fr.Of(dv), fr.Of(ev)), fr.max));
        out = _mm_or_si128(out, fg.Back(_mm_min_epi16(_mm_add_epi16(fg.Of(dv), fg.Of(ev)), fg.max)));
        out = _mm_or_si128(out, fb.Back(_mm_min_epi16(_mm_add_epi16(fb.Of(dv), fb.Of(ev)), fb.max)));
        Store(d + i, out);
    }
    Add16Scalar(d + i, e + i, n - i, f);
}

void Add32Sse2(uint32_t* d, const uint32_t* e, int n)
{
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        Store(d + i, _mm_and_si128(_mm_adds_epu8(Load(d + i), Load(e + i)), colour));
    Add32Scalar(d + i, e + i, n - i);
}

void Fill16Sse2(uint16_t* d, int n, uint32_t value, uint32_t inv, const Fields& f)
{
    const Field16 fr(f, 0), fg(f, 1), fb(f, 2);
    const __m128i iv = _mm_set1_epi16(static_cast<short>(inv));
    const __m128i add = _mm_set1_epi16(static_cast<short>(value));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i dv = Load(d + i);
        // In the extreme case of an 8-bit field and inv 256 the sum is 255 * 256 + 255 = 65535,
        // just within the lane.
        __m128i out = fr.Back(_mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(fr.Of(dv), iv), fr.max), 8));
        out = _mm_or_si128(out, fg.Back(_mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(fg.Of(dv), iv), fg.max), 8)));
        out = _mm_or_si128(out, fb.Back(_mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(fb.Of(dv), iv), fb.max), 8)));
        Store(d + i, _mm_add_epi16(out, add));
    }
    Fill16Scalar(d + i, n - i, value, inv, f);
}

// All pixels share one weight, so no spreading per pixel is needed. The destination's top byte is
// masked out before value is added, which leaves value's own top byte in the result.
void Fill32Sse2(uint32_t* d, int n, uint32_t value, uint32_t inv)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i iv = _mm_set1_epi16(static_cast<short>(inv));
    const __m128i add = _mm_set1_epi32(static_cast<int>(value));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = Load(d + i);
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), iv), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), iv), 8);
        Store(d + i, _mm_add_epi32(_mm_and_si128(_mm_packus_epi16(lo, hi), colour), add));
    }
    Fill32Scalar(d + i, n - i, value, inv);
}

// a * ta / 255 for a * ta below 65536, exactly: (x * 0x8081) >> 23.
inline __m128i DivideBy255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(-32639)), 7); }

// The weights are worked out once for all three fields of a pixel. DivideBy255 needs alpha * ta
// below 65536, which holds for ta up to 255 (65025).
void Fade16Sse2(uint16_t* d, const uint32_t* e, int n, uint32_t tg, uint32_t ta, const Fields& f)
{
    const Field16 fr(f, 0), fg(f, 1), fb(f, 2);
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i tint = _mm_set1_epi16(static_cast<short>(ta));
    const __m128i tw = _mm_set1_epi16(static_cast<short>(tg >> 3));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i e0 = Load(e + i), e1 = Load(e + i + 4);
        const __m128i iw = _mm_srli_epi16(_mm_sub_epi16(k256, DivideBy255(_mm_mullo_epi16(Alphas(e0, e1), tint))), 3);
        const __m128i ev = LowHalves(e0, e1), dv = Load(d + i);
        auto field = [&](const Field16& fl) {
            // The sum may wrap at 16 bits without harm: after the shift by 5 the lost bits would
            // lie at bit 11 and above, outside a field of at most 8 bits, so the result still
            // equals the scalar one.
            const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(fl.Of(ev), tw), _mm_mullo_epi16(fl.Of(dv), iw));
            return fl.Back(_mm_and_si128(_mm_srli_epi16(sum, 5), fl.max));
        };
        Store(d + i, _mm_or_si128(_mm_or_si128(field(fr), field(fg)), field(fb)));
    }
    Fade16Scalar(d + i, e + i, n - i, tg, ta, f);
}

void Fade32Sse2(uint32_t* d, const uint32_t* e, int n, uint32_t tg, uint32_t ta)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i k256 = _mm_set1_epi32(256);
    const __m128i tint = _mm_set1_epi32(static_cast<int>(ta));
    const __m128i grey = _mm_set1_epi16(static_cast<short>(tg));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i ev = Load(e + i), dv = Load(d + i);
        // The products fit the low halves of the 32-bit lanes; the high halves stay 0.
        const __m128i inv = _mm_sub_epi32(k256, DivideBy255(_mm_mullo_epi16(_mm_srli_epi32(ev, 24), tint)));
        __m128i invLo, invHi;
        // The weights come out in the same pixel order as the bytes unpacked below: pixels 0 and 1
        // in the low part, 2 and 3 in the high part.
        SpreadPerPixel(inv, invLo, invHi);
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), invLo),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(ev, zero), grey)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), invHi),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(ev, zero), grey)),
                                          8);
        // After the shift by 8 each lane is at most 255, so the pack doesn't saturate and merely
        // narrows.
        Store(d + i, _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
    }
    Fade32Scalar(d + i, e + i, n - i, tg, ta);
}

// AddTint16Scalar for eight pixels. Each field of the source is scaled in its own 16-bit lanes,
// which holds as long as field times tc stays below 65536, as it does for tc up to 256.
void AddTint16Sse2(uint16_t* d, const uint32_t* e, int n, const uint32_t tc[3], const Fields& f)
{
    const Field16 fr(f, 0), fg(f, 1), fb(f, 2);
    const __m128i tr = _mm_set1_epi16(static_cast<short>(tc[0])), tgr = _mm_set1_epi16(static_cast<short>(tc[1])),
                  tb = _mm_set1_epi16(static_cast<short>(tc[2]));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i ev = LowHalves(Load(e + i), Load(e + i + 4));
        const __m128i dv = Load(d + i);
        auto field = [&](const Field16& fl, __m128i t) {
            const __m128i add = _mm_srli_epi16(_mm_mullo_epi16(fl.Of(ev), t), 8);
            return fl.Back(_mm_min_epi16(_mm_add_epi16(fl.Of(dv), add), fl.max));
        };
        Store(d + i, _mm_or_si128(_mm_or_si128(field(fr, tr), field(fg, tgr)), field(fb, tb)));
    }
    AddTint16Scalar(d + i, e + i, n - i, tc, f);
}

void AddTint32Sse2(uint32_t* d, const uint32_t* e, int n, const uint32_t tc[3])
{
    const __m128i zero = _mm_setzero_si128();
    const short t0 = static_cast<short>(tc[0]), t1 = static_cast<short>(tc[1]), t2 = static_cast<short>(tc[2]);
    // The arguments run from the highest lane down, so tc[0] ends up on byte 0 of each pixel and
    // the alpha lane is multiplied by 0.
    const __m128i tcv = _mm_set_epi16(0, t2, t1, t0, 0, t2, t1, t0);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i ev = Load(e + i);
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(ev, zero), tcv), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(ev, zero), tcv), 8);
        // The scaled source has alpha 0 here, but the destination's top byte passes through the
        // addition and has to be masked off.
        Store(d + i, _mm_and_si128(_mm_adds_epu8(Load(d + i), _mm_packus_epi16(lo, hi)), colour));
    }
    AddTint32Scalar(d + i, e + i, n - i, tc);
}

void Tint16Sse2(uint16_t* d, const uint32_t* e, int n, const uint32_t tc[3], uint32_t ta, bool withDest,
                const Fields& f)
{
    const Field16 fr(f, 0), fg(f, 1), fb(f, 2);
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i tint = _mm_set1_epi16(static_cast<short>(ta));
    const __m128i tr = _mm_set1_epi16(static_cast<short>(tc[0])), tgr = _mm_set1_epi16(static_cast<short>(tc[1])),
                  tb = _mm_set1_epi16(static_cast<short>(tc[2]));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i e0 = Load(e + i), e1 = Load(e + i + 4);
        // With a weight of 0 the destination is still loaded but drops out of the sums below, so
        // one loop serves both cases.
        const __m128i inv =
            withDest ? _mm_sub_epi16(k256, DivideBy255(_mm_mullo_epi16(Alphas(e0, e1), tint))) : _mm_setzero_si128();
        const __m128i ev = LowHalves(e0, e1), dv = Load(d + i);
        auto field = [&](const Field16& fl, __m128i t) {
            const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(fl.Of(dv), inv), _mm_mullo_epi16(fl.Of(ev), t));
            return fl.Back(_mm_and_si128(_mm_srli_epi16(sum, 8), fl.max));
        };
        Store(d + i, _mm_or_si128(_mm_or_si128(field(fr, tr), field(fg, tgr)), field(fb, tb)));
    }
    Tint16Scalar(d + i, e + i, n - i, tc, ta, withDest, f);
}

// Joins the weight per pixel of Fade32Sse2 with the factor per byte of AddTint32Sse2. Sums wrap at
// 16 bits as in Tint32Scalar, and the remainder gets the same withDest.
void Tint32Sse2(uint32_t* d, const uint32_t* e, int n, const uint32_t tc[3], uint32_t ta, bool withDest)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i k256 = _mm_set1_epi32(256);
    const __m128i tint = _mm_set1_epi32(static_cast<int>(ta));
    const short t0 = static_cast<short>(tc[0]), t1 = static_cast<short>(tc[1]), t2 = static_cast<short>(tc[2]);
    const __m128i tcv = _mm_set_epi16(0, t2, t1, t0, 0, t2, t1, t0);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i ev = Load(e + i), dv = Load(d + i);
        const __m128i inv = withDest ? _mm_sub_epi32(k256, DivideBy255(_mm_mullo_epi16(_mm_srli_epi32(ev, 24), tint)))
                                     : _mm_setzero_si128();
        __m128i invLo, invHi;
        SpreadPerPixel(inv, invLo, invHi);
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), invLo),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(ev, zero), tcv)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), invHi),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(ev, zero), tcv)),
                                          8);
        Store(d + i, _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
    }
    Tint32Scalar(d + i, e + i, n - i, tc, ta, withDest);
}

// Same member order as kScalar. This table serves each build with SSE2, and KernelsAt also falls
// back to it when AVX2 is asked for but not present.
constexpr Kernels kSse2{&Blend16Sse2, &Blend32Sse2,   &Copy16Sse2,    &CopyKeep32Sse2, &Add16Sse2,
                        &Add32Sse2,   &AddTint16Sse2, &AddTint32Sse2, &Fade16Sse2,     &Fade32Sse2,
                        &Tint16Sse2,  &Tint32Sse2,    &Fill16Sse2,    &Fill32Sse2,     &Blend32MirroredSse2};
// Tells the AVX2 section, which finishes its rows with these functions, and KernelsAt and
// BestLevel below that the SSE2 table exists.
#define LUMO_SURFACE_ROWS_SSE2 1
#endif

#if defined(LUMO_SURFACE_ROWS_SSE2) && defined(__x86_64__) && defined(__GNUC__)
// ---- AVX2: sixteen 16-bit or eight 32-bit pixels a step, the SSE2 forms finish ----
// Each loop clears the registers' upper halves before SSE2 code runs again (here or in
// the caller): the compiler does not always do so before a tail call, and SSE2 code
// after dirty upper halves runs several times slower on many processors.
#define LUMO_AVX2 __attribute__((target("avx2")))

// Eight 32-bit words or sixteen 16-bit pixels, again without any demand on alignment.
LUMO_AVX2 inline __m256i Load8(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
LUMO_AVX2 inline void Store8(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }

// The packs work inside each 128-bit half; the permute puts the sixteen in order.
LUMO_AVX2 inline __m256i InOrder(__m256i v) { return _mm256_permute4x64_epi64(v, 0xD8); }
// The pack delivers a0-3, b0-3, a4-7, b4-7; swapping the two middle quarters gives the pixels in
// row order, so they line up with sixteen destination pixels loaded directly.
LUMO_AVX2 inline __m256i LowHalves16(__m256i a, __m256i b)
{
    return InOrder(_mm256_packs_epi32(_mm256_srai_epi32(_mm256_slli_epi32(a, 16), 16),
                                      _mm256_srai_epi32(_mm256_slli_epi32(b, 16), 16)));
}
// Needs the same reordering as LowHalves16, otherwise alphas would be applied to the wrong pixels
// in the middle of a block.
LUMO_AVX2 inline __m256i Alphas16(__m256i a, __m256i b)
{
    return InOrder(_mm256_packs_epi32(_mm256_srli_epi32(a, 24), _mm256_srli_epi32(b, 24)));
}

// The sixteen-pixel counterpart of Field16. The shift count stays a 128-bit register because the
// 256-bit shift instructions take it in that form.
struct Field16x2 {
    __m128i shift;
    __m256i max;
    LUMO_AVX2 explicit Field16x2(const Fields& f, int c)
        : shift(_mm_cvtsi32_si128(static_cast<int>(f.shift[c]))), max(_mm256_set1_epi16(static_cast<short>(f.max[c])))
    {
    }
    LUMO_AVX2 __m256i Of(__m256i v) const { return _mm256_and_si256(_mm256_srl_epi16(v, shift), max); }
    LUMO_AVX2 __m256i Back(__m256i v) const { return _mm256_sll_epi16(v, shift); }
};

// Blocks of sixteen, then the SSE2 form, then the scalar one: a row of 29 pixels is done as 16 + 8
// + 5.
LUMO_AVX2 void Blend16Avx2(uint16_t* d, const uint32_t* e, int n, const Fields& f)
{
    const Field16x2 fr(f, 0), fg(f, 1), fb(f, 2);
    const __m256i k256 = _mm256_set1_epi16(256);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i e0 = Load8(e + i), e1 = Load8(e + i + 8);
        const __m256i w = _mm256_srli_epi16(_mm256_sub_epi16(k256, Alphas16(e0, e1)), 3);
        const __m256i dv = Load8(d + i);
        __m256i out = fr.Back(_mm256_srli_epi16(_mm256_mullo_epi16(fr.Of(dv), w), 5));
        out = _mm256_or_si256(out, fg.Back(_mm256_srli_epi16(_mm256_mullo_epi16(fg.Of(dv), w), 5)));
        out = _mm256_or_si256(out, fb.Back(_mm256_srli_epi16(_mm256_mullo_epi16(fb.Of(dv), w), 5)));
        Store8(d + i, _mm256_add_epi16(out, LowHalves16(e0, e1)));
    }
    _mm256_zeroupper();
    Blend16Sse2(d + i, e + i, n - i, f);
}

// Blend4 for eight pixels. Unpacking and packing both work inside the 128-bit halves, and weights
// and bytes are unpacked alike (pixels 0, 1, 4, 5, then 2, 3, 6, 7), so the pixels return to their
// places without a permute.
LUMO_AVX2 inline __m256i Blend8(__m256i dv, __m256i ev)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i inv = _mm256_sub_epi32(_mm256_set1_epi32(256), _mm256_srli_epi32(ev, 24));
    const __m256i both = _mm256_or_si256(inv, _mm256_slli_epi32(inv, 16));
    const __m256i lo =
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi32(both, both)), 8);
    const __m256i hi =
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi32(both, both)), 8);
    return _mm256_add_epi32(_mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0x00FFFFFF)), ev);
}

LUMO_AVX2 void Blend32Avx2(uint32_t* d, const uint32_t* e, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        Store8(d + i, Blend8(Load8(d + i), Load8(e + i)));
    _mm256_zeroupper();
    Blend32Sse2(d + i, e + i, n - i);
}

LUMO_AVX2 void Blend32MirroredAvx2(uint32_t* d, const uint32_t* e, int n)
{
    // The first lane takes index 7 and the last index 0. Reversing eight words has to cross the
    // 128-bit halves, which the in-half shuffle of the SSE2 form could not do.
    const __m256i backwards = _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        Store8(d + i, Blend8(Load8(d + i), _mm256_permutevar8x32_epi32(Load8(e + n - 8 - i), backwards)));
    _mm256_zeroupper();
    // The remaining pixels of d belong to the first n - i source words, so e is passed without an
    // offset.
    Blend32MirroredSse2(d + i, e, n - i);
}

LUMO_AVX2 void Copy16Avx2(uint16_t* d, const uint32_t* e, int n, bool skipClear)
{
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i e0 = Load8(e + i), e1 = Load8(e + i + 8);
        __m256i out = LowHalves16(e0, e1);
        if (skipClear) {
            const __m256i clear = _mm256_cmpeq_epi16(Alphas16(e0, e1), zero);
            // The blend takes its second operand where the mask is set, so clear source pixels
            // keep the destination.
            out = _mm256_blendv_epi8(out, Load8(d + i), clear);
        }
        Store8(d + i, out);
    }
    _mm256_zeroupper();
    Copy16Sse2(d + i, e + i, n - i, skipClear);
}

// Chooses whole pixels by mask as CopyKeep32Sse2 does. At most seven pixels are left for that
// function afterwards.
LUMO_AVX2 void CopyKeep32Avx2(uint32_t* d, const uint32_t* e, int n)
{
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i ev = Load8(e + i);
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(ev, 24), zero);
        Store8(d + i, _mm256_blendv_epi8(ev, Load8(d + i), clear));
    }
    _mm256_zeroupper();
    CopyKeep32Sse2(d + i, e + i, n - i);
}

// Saturating sum of sixteen pixels with the same signed minimum as the SSE2 form. The source has
// to go through LowHalves16 so that its pixels stand in the destination's order.
LUMO_AVX2 void Add16Avx2(uint16_t* d, const uint32_t* e, int n, const Fields& f)
{
    const Field16x2 fr(f, 0), fg(f, 1), fb(f, 2);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i ev = LowHalves16(Load8(e + i), Load8(e + i + 8));
        const __m256i dv = Load8(d + i);
        __m256i out = fr.Back(_mm256_min_epi16(_mm256_add_epi16(fr.Of(dv), fr.Of(ev)), fr.max));
        out = _mm256_or_si256(out, fg.Back(_mm256_min_epi16(_mm256_add_epi16(fg.Of(dv), fg.Of(ev)), fg.max)));
        out = _mm256_or_si256(out, fb.Back(_mm256_min_epi16(_mm256_add_epi16(fb.Of(dv), fb.Of(ev)), fb.max)));
        Store8(d + i, out);
    }
    _mm256_zeroupper();
    Add16Sse2(d + i, e + i, n - i, f);
}

LUMO_AVX2 void Add32Avx2(uint32_t* d, const uint32_t* e, int n)
{
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        Store8(d + i, _mm256_and_si256(_mm256_adds_epu8(Load8(d + i), Load8(e + i)), colour));
    // Runs even when no block was processed, which costs little and keeps the rule for the upper
    // halves simple.
    _mm256_zeroupper();
    Add32Sse2(d + i, e + i, n - i);
}

// Fill16Scalar in blocks of sixteen. The largest possible sum is again 65535, so the unsigned
// shift by 8 sees the true value.
LUMO_AVX2 void Fill16Avx2(uint16_t* d, int n, uint32_t value, uint32_t inv, const Fields& f)
{
    const Field16x2 fr(f, 0), fg(f, 1), fb(f, 2);
    const __m256i iv = _mm256_set1_epi16(static_cast<short>(inv));
    const __m256i add = _mm256_set1_epi16(static_cast<short>(value));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i dv = Load8(d + i);
        __m256i out = fr.Back(_mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(fr.Of(dv), iv), fr.max), 8));
        out = _mm256_or_si256(
            out, fg.Back(_mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(fg.Of(dv), iv), fg.max), 8)));
        out = _mm256_or_si256(
            out, fb.Back(_mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(fb.Of(dv), iv), fb.max), 8)));
        Store8(d + i, _mm256_add_epi16(out, add));
    }
    _mm256_zeroupper();
    Fill16Sse2(d + i, n - i, value, inv, f);
}

// Packs inside the halves just as it unpacked, so the pixel order is kept. The constants are built
// anew from value and inv in the narrower form that finishes the row.
LUMO_AVX2 void Fill32Avx2(uint32_t* d, int n, uint32_t value, uint32_t inv)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i iv = _mm256_set1_epi16(static_cast<short>(inv));
    const __m256i add = _mm256_set1_epi32(static_cast<int>(value));
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i dv = Load8(d + i);
        const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), iv), 8);
        const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), iv), 8);
        Store8(d + i, _mm256_add_epi32(_mm256_and_si256(_mm256_packus_epi16(lo, hi), colour), add));
    }
    _mm256_zeroupper();
    Fill32Sse2(d + i, n - i, value, inv);
}

// -32639 is 0x8081 as an unsigned word. The high half of the product is a shift by 16, and 7 more
// make 23: 65025 gives 255, the same as dividing by 255.
LUMO_AVX2 inline __m256i DivideBy255x2(__m256i x)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(-32639)), 7);
}

// Gives the same results as Fade16Sse2, with the source weight cut to 32nds once before the loop
// and the destination weight worked out for each pixel.
LUMO_AVX2 void Fade16Avx2(uint16_t* d, const uint32_t* e, int n, uint32_t tg, uint32_t ta, const Fields& f)
{
    const Field16x2 fr(f, 0), fg(f, 1), fb(f, 2);
    const __m256i k256 = _mm256_set1_epi16(256);
    const __m256i tint = _mm256_set1_epi16(static_cast<short>(ta));
    const __m256i tw = _mm256_set1_epi16(static_cast<short>(tg >> 3));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i e0 = Load8(e + i), e1 = Load8(e + i + 8);
        const __m256i iw =
            _mm256_srli_epi16(_mm256_sub_epi16(k256, DivideBy255x2(_mm256_mullo_epi16(Alphas16(e0, e1), tint))), 3);
        const __m256i ev = LowHalves16(e0, e1), dv = Load8(d + i);
        // Weighted sum, shift and mask for the first field; the other two differ only in their
        // Field16x2. Masking before Back keeps a wrapped sum inside its field.
        const __m256i r = fr.Back(_mm256_and_si256(
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(fr.Of(ev), tw), _mm256_mullo_epi16(fr.Of(dv), iw)),
                              5),
            fr.max));
        const __m256i g = fg.Back(_mm256_and_si256(
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(fg.Of(ev), tw), _mm256_mullo_epi16(fg.Of(dv), iw)),
                              5),
            fg.max));
        const __m256i b = fb.Back(_mm256_and_si256(
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(fb.Of(ev), tw), _mm256_mullo_epi16(fb.Of(dv), iw)),
                              5),
            fb.max));
        Store8(d + i, _mm256_or_si256(_mm256_or_si256(r, g), b));
    }
    _mm256_zeroupper();
    Fade16Sse2(d + i, e + i, n - i, tg, ta, f);
}

// Fade32Sse2 for eight pixels, with the spreading of the weights written out in place. ta has to
// stay within the range where alpha * ta is below 65536.
LUMO_AVX2 void Fade32Avx2(uint32_t* d, const uint32_t* e, int n, uint32_t tg, uint32_t ta)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k256 = _mm256_set1_epi32(256);
    const __m256i tint = _mm256_set1_epi32(static_cast<int>(ta));
    const __m256i grey = _mm256_set1_epi16(static_cast<short>(tg));
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i ev = Load8(e + i), dv = Load8(d + i);
        const __m256i inv = _mm256_sub_epi32(k256, DivideBy255x2(_mm256_mullo_epi16(_mm256_srli_epi32(ev, 24), tint)));
        // Copies each weight into the upper half of its 32-bit lane; the unpacks below double that
        // again, giving one weight for each of a pixel's four bytes.
        const __m256i both = _mm256_or_si256(inv, _mm256_slli_epi32(inv, 16));
        const __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi32(both, both)),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(ev, zero), grey)),
            8);
        const __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi32(both, both)),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(ev, zero), grey)),
            8);
        Store8(d + i, _mm256_and_si256(_mm256_packus_epi16(lo, hi), colour));
    }
    _mm256_zeroupper();
    Fade32Sse2(d + i, e + i, n - i, tg, ta);
}

LUMO_AVX2 void Tint32Avx2(uint32_t* d, const uint32_t* e, int n, const uint32_t tc[3], uint32_t ta, bool withDest)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k256 = _mm256_set1_epi32(256);
    const __m256i tint = _mm256_set1_epi32(static_cast<int>(ta));
    const short t0 = static_cast<short>(tc[0]), t1 = static_cast<short>(tc[1]), t2 = static_cast<short>(tc[2]);
    // The four factors are repeated for each pair of pixels in both halves, since the unpacked
    // rows hold two pixels in every 128 bits.
    const __m256i tcv = _mm256_set_epi16(0, t2, t1, t0, 0, t2, t1, t0, 0, t2, t1, t0, 0, t2, t1, t0);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i ev = Load8(e + i), dv = Load8(d + i);
        // Weight 0 removes the destination from the sums when withDest is false, as in the
        // narrower forms.
        const __m256i inv =
            withDest ? _mm256_sub_epi32(k256, DivideBy255x2(_mm256_mullo_epi16(_mm256_srli_epi32(ev, 24), tint)))
                     : zero;
        const __m256i both = _mm256_or_si256(inv, _mm256_slli_epi32(inv, 16));
        const __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi32(both, both)),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(ev, zero), tcv)),
            8);
        const __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi32(both, both)),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(ev, zero), tcv)),
            8);
        Store8(d + i, _mm256_and_si256(_mm256_packus_epi16(lo, hi), colour));
    }
    _mm256_zeroupper();
    Tint32Sse2(d + i, e + i, n - i, tc, ta, withDest);
}

// Scales the source bytes by position, adds them with saturation and clears the top byte, as in
// AddTint32Scalar. Products are exact for factors up to 256.
LUMO_AVX2 void AddTint32Avx2(uint32_t* d, const uint32_t* e, int n, const uint32_t tc[3])
{
    const __m256i zero = _mm256_setzero_si256();
    const short t0 = static_cast<short>(tc[0]), t1 = static_cast<short>(tc[1]), t2 = static_cast<short>(tc[2]);
    const __m256i tcv = _mm256_set_epi16(0, t2, t1, t0, 0, t2, t1, t0, 0, t2, t1, t0, 0, t2, t1, t0);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i ev = Load8(e + i);
        const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(ev, zero), tcv), 8);
        const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(ev, zero), tcv), 8);
        Store8(d + i, _mm256_and_si256(_mm256_adds_epu8(Load8(d + i), _mm256_packus_epi16(lo, hi)), colour));
    }
    _mm256_zeroupper();
    AddTint32Sse2(d + i, e + i, n - i, tc);
}

// The 16-bit tint and tinted sum keep their SSE2 forms.
constexpr Kernels kAvx2{&Blend16Avx2, &Blend32Avx2,   &Copy16Avx2,    &CopyKeep32Avx2, &Add16Avx2,
                        &Add32Avx2,   &AddTint16Sse2, &AddTint32Avx2, &Fade16Avx2,     &Fade32Avx2,
                        &Tint16Sse2,  &Tint32Avx2,    &Fill16Avx2,    &Fill32Avx2,     &Blend32MirroredAvx2};
// KernelsAt and BestLevel test this name, so builds without the AVX2 section don't refer to its
// table.
#define LUMO_SURFACE_ROWS_AVX2 1

bool ProcessorHasAvx2()
{
    // Prepares the processor data that the next call reads, so the test doesn't depend on start-up
    // code having run already.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#endif

}  // namespace

namespace {

// Sixteen bytes of the pattern a store, the ends one pixel at a time.
template <typename Pixel>
void SolidRow(Pixel* d, int n, Pixel value)
{
    int i = 0;
#if defined(__SSE2__)
    // Single pixels up to a 16-byte boundary, which the aligned store below requires. A 16-bit row
    // at an address ending in 0xA takes three. If the boundary is never met, this loop fills the
    // whole row and the result is still right.
    while (i < n && (reinterpret_cast<uintptr_t>(d + i) & 15) != 0)
        d[i++] = value;
    const __m128i v =
        sizeof(Pixel) == 2 ? _mm_set1_epi16(static_cast<short>(value)) : _mm_set1_epi32(static_cast<int>(value));
    // Eight 16-bit or four 32-bit pixels in a store.
    constexpr int kStep = static_cast<int>(16 / sizeof(Pixel));
    for (; i + kStep <= n; i += kStep)
        _mm_store_si128(reinterpret_cast<__m128i*>(d + i), v);
#endif
    // Writes the end of the row, or the entire row in a build without SSE2. A count of 0 or less
    // writes nothing at all.
    for (; i < n; ++i)
        d[i] = value;
}

}  // namespace

// Plain fills stand outside the tables and are the same for every level; value is written as it
// is, including bits that belong to no colour field.
void Solid16(uint16_t* d, int n, uint16_t value) { SolidRow(d, n, value); }
void Solid32(uint32_t* d, int n, uint32_t value) { SolidRow(d, n, value); }

// Writes the row back to front. The two rows must not overlap, as the first block would overwrite
// words still to be read. With n = 6 the block takes in[2] to in[5] for out[0] to out[3], then
// in[1] and in[0] follow one by one.
void Reversed(uint32_t* out, const uint32_t* in, int n)
{
    int k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= n; k += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 4 - k)),
                                           _MM_SHUFFLE(0, 1, 2, 3)));
#endif
    for (; k < n; ++k)
        out[k] = in[n - 1 - k];
}

// Returns the table for the wanted level or the best one below it that can run: AVX2 on a
// processor without it yields SSE2, and a build without SSE2 yields the scalar table. The tables
// are constants, so the reference stays valid for the whole run.
const Kernels& KernelsAt(Level level)
{
#ifdef LUMO_SURFACE_ROWS_AVX2
    // A request alone isn't enough, since AVX2 instructions on a processor lacking them would end
    // the program.
    if (level == Level::kAvx2 && BestLevel() == Level::kAvx2)
        return kAvx2;
#endif
#ifdef LUMO_SURFACE_ROWS_SSE2
    // The scalar level is honoured even where faster code exists, so its results can be compared
    // with the others.
    if (level != Level::kScalar)
        return kSse2;
#endif
    (void)level;
    return kScalar;
}

// The highest level this build contains and this processor runs. SSE2 is settled when compiling;
// only AVX2 needs a test at run time.
Level BestLevel()
{
#ifdef LUMO_SURFACE_ROWS_AVX2
    // The processor is asked once, on the first call. Initialising a local static is thread-safe
    // in C++, so threads may call this at the same time.
    static const bool avx2 = ProcessorHasAvx2();
    if (avx2)
        return Level::kAvx2;
#endif
#ifdef LUMO_SURFACE_ROWS_SSE2
    return Level::kSse2;
#else
    return Level::kScalar;
#endif
}

}  // namespace Lumo::SurfaceRows
