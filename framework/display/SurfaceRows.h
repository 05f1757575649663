#pragma once
// Row kernels of the surface road: blends, copies, additive sums and fills over a
// run of 16- or 32-bit surface pixels. Every kernel gives exactly the words of the
// per-pixel rule it stands for (the scalar level is that rule written once more as a
// loop); the SSE2 and AVX2 levels do the same arithmetic several pixels at a time.
// The drawers take the best level the processor has; tests run every level.
#include <cstdint>

namespace Lumo::SurfaceRows {

// The three colour fields of a pixel: lowest bit and largest value of each.
struct Fields {
    uint32_t shift[3] = {0, 0, 0};
    uint32_t max[3] = {0, 0, 0};
};

// The fields of the three masks when each is one run of bits inside the pixel's
// width and none overlap; false otherwise (the drawers then keep their general form).
bool FieldsOf(int bits, const uint32_t masks[3], Fields& out);
// True when the masks are the three low bytes of a 32-bit pixel, in any order.
bool ByteFields(int bits, const uint32_t masks[3]);

// Words `e` are a source's premultiplied display copy: the colour in the surface's
// layout and the source alpha in the top byte.
struct Kernels {
    // A partly transparent run onto 16-bit pixels with a spread layout: each field
    // becomes (field * ((256 - a) >> 3)) >> 5, then the word's low half is added.
    void (*blend16)(uint16_t* d, const uint32_t* e, int n, const Fields& f);
    // The same onto 32-bit pixels with byte fields: each colour byte becomes
    // (byte * (256 - a)) >> 8, the top byte 0, then the whole word is added.
    void (*blend32)(uint32_t* d, const uint32_t* e, int n);
    // The words' low halves stored; with skipClear, words of alpha 0 leave d as it is.
    void (*copy16)(uint16_t* d, const uint32_t* e, int n, bool skipClear);
    // The words stored except those of alpha 0.
    void (*copyKeep32)(uint32_t* d, const uint32_t* e, int n);
    // Each field: min(d's field + e's field, the field's largest value).
    void (*add16)(uint16_t* d, const uint32_t* e, int n, const Fields& f);
    // The same on byte fields; the top byte becomes 0.
    void (*add32)(uint32_t* d, const uint32_t* e, int n);
    // Each field: min(d's field + (e's field * tc) >> 8, the field's largest value),
    // tc the field's tint (below 256).
    void (*addTint16)(uint16_t* d, const uint32_t* e, int n, const uint32_t tc[3], const Fields& f);
    // The same on byte fields (tc per byte, lowest first); the top byte becomes 0.
    void (*addTint32)(uint32_t* d, const uint32_t* e, int n, const uint32_t tc[3]);
    // A faded run (grey tint tg, tint alpha ta below 255) onto 16-bit pixels with a
    // spread layout: with inv = 256 - a * ta / 255, each field becomes
    // ((e's field * (tg >> 3) + d's field * (inv >> 3)) >> 5) & max.
    void (*fade16)(uint16_t* d, const uint32_t* e, int n, uint32_t tg, uint32_t ta, const Fields& f);
    // The same onto byte fields: each colour byte becomes the low 16 bits of
    // (d's byte * inv + e's byte * tg), >> 8; the top byte 0.
    void (*fade32)(uint32_t* d, const uint32_t* e, int n, uint32_t tg, uint32_t ta);
    // A run through a colour tint (tc: each field's tint, ta: the tint's alpha): with
    // inv = 256 - a * ta / 255 when the destination takes part (else 0), each field
    // becomes ((d's field * inv + e's field * tc) >> 8) & max, taken in 16 bits.
    void (*tint16)(uint16_t* d, const uint32_t* e, int n, const uint32_t tc[3], uint32_t ta, bool withDest,
                   const Fields& f);
    // The same on byte fields (tc per byte, lowest first); the top byte 0.
    void (*tint32)(uint32_t* d, const uint32_t* e, int n, const uint32_t tc[3], uint32_t ta, bool withDest);
    // Source-over of a fill: each field becomes (field * inv + max) >> 8, then value
    // is added (16-bit wrap).
    void (*fill16)(uint16_t* d, int n, uint32_t value, uint32_t inv, const Fields& f);
    // On byte fields: each colour byte becomes (byte * inv) >> 8, the top byte 0,
    // then value is added.
    void (*fill32)(uint32_t* d, int n, uint32_t value, uint32_t inv);
    // blend32 over a mirrored run read where it lies: d[k] takes e[n - 1 - k].
    void (*blend32Mirrored)(uint32_t* d, const uint32_t* e, int n);
};

// n pixels of 16 or 32 bits set to value (the low 16 bits for 16).
void Solid16(uint16_t* d, int n, uint16_t value);
void Solid32(uint32_t* d, int n, uint32_t value);

// out[k] = in[n - 1 - k]: a mirrored run's source words turned round.
void Reversed(uint32_t* out, const uint32_t* in, int n);

enum class Level { kScalar, kSse2, kAvx2 };

// The kernels of one level; a level the build or the processor lacks gives the best
// one below it.
const Kernels& KernelsAt(Level level);
// The best level this processor runs.
Level BestLevel();
inline const Kernels& Best() { return KernelsAt(BestLevel()); }

}  // namespace Lumo::SurfaceRows
