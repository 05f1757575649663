// Fills and blits written straight into a locked 16- or 32-bit surface: normal and
// additive fills, the blit-hint, run, opaque and additive blits, their mirrored forms,
// and the DirectDraw copy between two surface images.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "display/DDImage.h"
#include "display/DDImagePixels.h"
#include "display/DDInterface.h"
#include "display/SurfaceRows.h"

namespace Lumo {

using namespace SurfacePixels;

namespace {

// The source's words of the premultiplied display copy for one row: per pixel, or
// through the colour indices in palette form.
struct SourceWords {
    // With indices set this is the colour table, looked up by colour number; with indices null it
    // holds one word per pixel.
    const uint32_t* words = nullptr;
    const uint8_t* indices = nullptr;
    // Counted in pixels, not bytes: the full width of the source, whatever part of it is drawn.
    int stride = 0;

    uint32_t At(int x, int y) const
    {
        // The offset is formed in size_t, so the multiplication is not done in int. In palette
        // form it picks a colour number first and the word second.
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x);
        return indices ? words[indices[i]] : words[i];
    }
};

// Up to this many source words at a time go through a buffer on their way to a row
// kernel (palette indices looked up, or a mirrored run turned round); the run tables
// count at most 255 pixels a run.
constexpr int kSpanWords = 256;

// The n words from index i of the source as one array: the source's own, or in
// `buffer` (n <= kSpanWords), reversed when asked.
const uint32_t* SpanOf(const SourceWords& w, size_t i, int n, bool reversed, uint32_t* buffer)
{
    // Only this unreversed, index-free case returns the source's own memory and leaves the buffer
    // alone. The other cases return the buffer, so a caller must be done with one span before it
    // asks for the next with the same buffer.
    if (!w.indices) {
        if (!reversed)
            return w.words + i;
        SurfaceRows::Reversed(buffer, w.words + i, n);
        return buffer;
    }
    // Lookup and reversal happen in one pass. For n = 4 reversed, k = 0 reads index i + 3 and k =
    // 3 reads index i.
    for (int k = 0; k < n; ++k)
        buffer[k] = w.words[w.indices[i + static_cast<size_t>(reversed ? n - 1 - k : k)]];
    return buffer;
}

// The fields the spread form of a 16-bit layout works on.
SurfaceRows::Fields SpreadFields(uint32_t K)
{
    // Any K other than kSpread565 gets the 5-5-5 fields, zero included. BlitRuns calls this before
    // it has looked at K, but hands the result to a kernel only for 16-bit pixels with a non-zero
    // K.
    SurfaceRows::Fields f;
    f.shift[0] = K == kSpread565 ? 11 : 10;
    f.max[0] = 31;
    f.shift[1] = 5;
    f.max[1] = K == kSpread565 ? 63 : 31;
    f.shift[2] = 0;
    f.max[2] = 31;
    return f;
}

SourceWords PremultipliedOf(MemoryImage* source, const DDInterface& display)
{
    // The words carry alpha in the top byte and, below it, a colour already multiplied by that
    // alpha and laid out for the display's pixels. The copy is requested before the palette form
    // is read, so the indices match the form the image has after that call. A null copy is passed
    // on, and the callers test for it.
    SourceWords w;
    w.words = source->GetPremultipliedCopy(display);
    w.indices = source->InPaletteForm() ? source->colorIndices : nullptr;
    w.stride = source->width;
    return w;
}

SourceWords ArgbOf(MemoryImage* source)
{
    // Here the words are plain ARGB with the colour not yet multiplied by alpha, which is what the
    // blending in BlitWithHint expects. Palette form uses the image's own colour table in place of
    // a display copy.
    SourceWords w;
    if (source->InPaletteForm()) {
        w.words = source->colorTable;
        w.indices = source->colorIndices;
    } else {
        w.words = source->GetPixels();
    }
    w.stride = source->width;
    return w;
}

}  // namespace

// ---- Fills ----

void DDImage::FillRectNormal(const Rect& rect, const Color& color)
{
    // The tests run left to right, so the lock is attempted only once there is a surface to lock.
    // From a successful Lock on, control has to reach the Unlock at the end, which is why later
    // conditions wrap the drawing instead of returning.
    if (noSoftwareAccess || !GetSurface() || !Lock())
        return;
    // Target reads the row address, pixel size and masks from lockDesc, so it is built after Lock
    // and used only until Unlock.
    Target t(lockDesc);
    if (t.Drawable() && rect.width > 0 && rect.height > 0) {
        const uint32_t A = Channel(color.alpha);
        const uint32_t m0 = t.m[0], m1 = t.m[1], m2 = t.m[2];
        uint32_t value = 0;
        // The pointer argument is always null and serves only to carry the pixel type; the second
        // argument computes a new pixel from the old one.
        auto fill = [&](auto* pixelType, auto pixel) {
            using Pixel = std::remove_pointer_t<decltype(pixelType)>;
            for (int y = rect.y; y < rect.y + rect.height; ++y) {
                Pixel* out = reinterpret_cast<Pixel*>(t.Row(y)) + rect.x;
                for (int i = 0; i < rect.width; ++i)
                    out[i] = static_cast<Pixel>(pixel(static_cast<uint32_t>(out[i])));
            }
        };
        SurfaceRows::Fields fields;
        // FieldsOf also fills in fields, which fill16 needs later. When the answer is false, the
        // blend below falls back to arithmetic on the masks themselves, which needs no particular
        // layout.
        const bool rowKernels =
            t.bits == 16 ? SurfaceRows::FieldsOf(16, t.m, fields) : SurfaceRows::ByteFields(32, t.m);
        // An opaque colour does not depend on the destination, so one value is computed and stored
        // across each row. Adding 1 makes 255 a factor of exactly 256: with mask 0xF800, channel
        // 255 gives 0xF800, channel 128 gives 129 * 0xF800 >> 8 = 0x7CF8, masked to 0x7800, and
        // channel 0 gives 0.
        if (A == 255) {
            for (int c = 0; c < 3; ++c)
                value += (((ColorChannel(color, c) + 1) * t.m[c]) >> 8) & t.m[c];
            for (int y = rect.y; y < rect.y + rect.height; ++y) {
                if (t.bits == 16)
                    SurfaceRows::Solid16(reinterpret_cast<uint16_t*>(t.Row(y)) + rect.x, rect.width,
                                         static_cast<uint16_t>(value));
                else
                    SurfaceRows::Solid32(reinterpret_cast<uint32_t*>(t.Row(y)) + rect.x, rect.width, value);
            }
        } else {
            // The rounding differs by depth and can change the result. For A = 128 and channel 255
            // the product is 32640: adding 127 gives a factor of 127 + 1 = 128, adding 128 gives
            // 128 + 1 = 129. The fill's colour is thus scaled by alpha once, ahead of the loops.
            const uint32_t round = t.bits == 16 ? 128 : 127;
            for (int c = 0; c < 3; ++c)
                value += (((((A * ColorChannel(color, c) + round) >> 8) + 1) * t.m[c]) >> 8) & t.m[c];
            // The destination's weight runs from 256 at alpha 0, which keeps it unchanged, down to
            // 2 at alpha 254; alpha 255 took the other branch.
            const uint32_t inv = 256 - A;
            const SurfaceRows::Kernels& k = SurfaceRows::Best();
            if (rowKernels) {
                for (int y = rect.y; y < rect.y + rect.height; ++y) {
                    if (t.bits == 16)
                        k.fill16(reinterpret_cast<uint16_t*>(t.Row(y)) + rect.x, rect.width, value, inv, fields);
                    else
                        k.fill32(reinterpret_cast<uint32_t*>(t.Row(y)) + rect.x, rect.width, value, inv);
                }
            } else if (t.bits == 16)
                fill(static_cast<uint16_t*>(nullptr), [=](uint32_t d) {
                    // One extra mask is added before the shift so that a full field survives the
                    // weakest alpha. For a five-bit field with A = 1, 31 * 255 + 31 = 7936 and
                    // 7936 >> 8 = 31, where the product alone would give 30.
                    return value + ((((d & m0) * inv + m0) >> 8) & m0) + ((((d & m1) * inv + m1) >> 8) & m1) +
                           ((((d & m2) * inv + m2) >> 8) & m2);
                });
            else
                fill(static_cast<uint32_t*>(nullptr), [=](uint32_t d) {
                    // The 32-bit form truncates without the extra mask: 255 at inv = 128 leaves
                    // 127.
                    return value + ((((d & m0) * inv) >> 8) & m0) + ((((d & m1) * inv) >> 8) & m1) +
                           ((((d & m2) * inv) >> 8) & m2);
                });
        }
    }
    Unlock();
}

// The fill adds the colour, scaled by its alpha, to what is already there and does not weaken the
// destination first. An empty rectangle runs no loop, so no size test is needed.
void DDImage::FillRectAdditive(const Rect& rect, const Color& color)
{
    if (noSoftwareAccess || !GetSurface() || !Lock())
        return;
    Target t(lockDesc);
    Channels ch(*display);
    if (t.Drawable() && ch.Ready()) {
        const uint32_t A = Channel(color.alpha);
        // The amounts are reduced to the field's width once for the whole rectangle. Alpha 128 and
        // channel 255 give 128, and a drop of 3 bits makes that 16.
        uint32_t add[3];
        for (int c = 0; c < 3; ++c)
            add[c] = ((A * ColorChannel(color, c)) / 255) >> ch.Drop(c);
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            for (int x = rect.x; x < rect.x + rect.width; ++x) {
                const uint32_t d = t.Get(x, y);
                uint32_t out = 0;
                // Each field is brought down to bit 0, summed and bounded on its own, so a sum too
                // large for one channel cannot carry into its neighbour.
                for (int c = 0; c < 3; ++c)
                    out |= ch.Sat(c, ((d & t.m[c]) >> ch.Shift(c)) + add[c]) << ch.Shift(c);
                t.Put(x, y, out);
            }
    }
    Unlock();
}

// ---- Normal blits ----

void DDImage::BlitNormal(Image* sourceImage, int x, int y, const Rect& sourceRect, const Color& color)
{
    if (!sourceImage)
        return;
    // The mark is set before the type test, so an image that is not a memory image counts as drawn
    // even though nothing is copied from it.
    sourceImage->drawn = true;
    auto* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (!source)
        return;
    // The road chosen below depends on hasPartialAlpha and hasTransparent, so the flags are
    // brought up to date first.
    source->UpdateAlphaFlags();
    auto* ddSource = dynamic_cast<DDImage*>(source);
    const bool sourceHasSurface = ddSource && ddSource->surface;
    const bool white = color.IsWhite();

    // The order of these tests matters. The hint wins over the alpha test, but only for an
    // untinted source without a surface. Partial alpha or a tint then needs the run blit, which
    // blends. What is left has whole or clear pixels only and can be copied: by DirectDraw if the
    // source has a surface, unless that source wants video memory and this image does not,
    // otherwise by BlitOpaque.
    if (source->blitHint && !sourceHasSurface && !noSoftwareAccess && white) {
        BlitWithHint(source, x, y, sourceRect);
    } else if (source->hasPartialAlpha || !white) {
        BlitRuns(source, x, y, sourceRect, color, false);
    } else if (sourceHasSurface && !(ddSource->wantVideoMemory && !wantVideoMemory)) {
        if (!GetSurface())
            return;
        // RECT holds right and bottom edges, not sizes: x = 10 with width 20 gives right = 30.
        // Both rectangles have the same size, so nothing is scaled. The last argument asks for
        // colour keying when the source has clear pixels.
        DirectBlit(ddSource, RECT{x, y, x + sourceRect.width, y + sourceRect.height},
                   RECT{sourceRect.x, sourceRect.y, sourceRect.x + sourceRect.width, sourceRect.y + sourceRect.height},
                   source->hasTransparent);
    } else {
        BlitOpaque(source, x, y, sourceRect);
    }
}

// Every pixel is blended by its own alpha against the destination, with no run table and no
// shortcut for clear or opaque pixels.
void DDImage::BlitWithHint(MemoryImage* source, int x, int y, const Rect& sr)
{
    if (noSoftwareAccess || !GetSurface() || !Lock())
        return;
    Target t(lockDesc);
    const SourceWords words = ArgbOf(source);
    if (t.Drawable() && words.words) {
        // The two spread shortcuts expect red above blue in the word, so they are used only when
        // the display says so. Otherwise K = 0 sends a 16-bit surface to the arithmetic on its
        // masks.
        const uint32_t K = display->rgbOrder ? t.SpreadMask() : 0;
        for (int r = 0; r < sr.height; ++r)
            for (int i = 0; i < sr.width; ++i) {
                const uint32_t c = words.At(sr.x + i, sr.y + r);
                const uint32_t a = c >> 24;
                const uint32_t d = t.Get(x + i, y + r);
                uint32_t out = 0;
                if (t.bits == 16 && K == kSpread565) {
                    // The ARGB word goes straight to spread form: red in bits 11 to 15, blue in
                    // bits 0 to 4 and green lifted to bits 21 to 26, leaving gaps for the
                    // products. 0xFFFF8040 becomes 0x0400F808.
                    const uint32_t s = ((c & 0xFC00) << 11) + ((c >> 3) & 0x1F) + ((c >> 8) & 0xF800);
                    const uint32_t sd = Spread(d, K);
                    // Alpha is cut to five bits to fit those gaps: 128 becomes 16, and a field of
                    // 31 over 0 gives 31 * 16 >> 5 = 15. A negative difference wraps in the
                    // unsigned word and comes right once sd is added and K strips the stray bits.
                    out = Fold((sd + (((s - sd) * (a >> 3)) >> 5)) & K);
                } else if (t.bits == 16 && K == kSpread555) {
                    // Five bits of each channel are kept here: red lands in bits 10 to 14, green
                    // in bits 21 to 25.
                    const uint32_t s = ((c >> 3) & 0x1F) + ((c >> 9) & 0x7C00) + ((c & 0xF800) << 10);
                    const uint32_t sd = Spread(d, K);
                    out = Fold((sd + (((s - sd) * (a >> 3)) >> 5)) & K);
                } else if (t.bits == 16) {
                    const uint32_t v[3] = {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
                    for (int ch = 0; ch < 3; ++ch) {
                        const uint32_t m = t.m[ch];
                        // The product of value, alpha and mask fits 32 bits because the mask lies
                        // within 16: 255 * 255 * 0xF800 is still below 2^32. Half a mask is added
                        // so that the final shift rounds.
                        out += (((d & m) * (256 - a) + ((v[ch] * a * m) >> 8) + (m >> 1)) >> 8) & m;
                    }
                } else if (display->rgbOrder) {
                    // Surface and source share one layout here, so red and blue are blended
                    // together in one word and green in another. The empty byte above each channel
                    // takes its product: 255 over 0 at alpha 128 gives 127.
                    for (uint32_t k : {0xFF00FFu, 0x00FF00u})
                        out |= ((d & k) + ((((c & k) - (d & k)) * a) >> 8)) & k;
                } else {
                    const uint32_t v[3] = {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
                    for (int ch = 0; ch < 3; ++ch) {
                        const uint32_t m = t.m[ch];
                        // Unlike the 16-bit form, value times alpha is shifted down before it
                        // meets the mask. With a mask of 0xFF0000 the full product would overflow
                        // 32 bits, while 254 * 0xFF0000 still fits.
                        out += (((d & m) * (256 - a) + ((v[ch] * a) >> 8) * m + (m >> 1)) >> 8) & m;
                    }
                }
                t.Put(x + i, y + r, out);
            }
    }
    Unlock();
}

// BlitNormal comes here only when no pixel is partly transparent and the colour is white, so
// pixels are copied or skipped and not blended. Nothing in this function clips: both rectangles
// must already lie inside their images.
void DDImage::BlitOpaque(MemoryImage* source, int x, int y, const Rect& sr)
{
    if (noSoftwareAccess || !GetSurface() || !Lock())
        return;
    Target t(lockDesc);
    const SourceWords words = PremultipliedOf(source, *display);
    if (t.Drawable() && words.words) {
        const bool skipClear = source->hasTransparent;
        const SurfaceRows::Kernels& k = SurfaceRows::Best();
        uint32_t buffer[kSpanWords];
        for (int r = 0; r < sr.height; ++r) {
            uint8_t* row = t.Row(y + r);
            const size_t base =
                static_cast<size_t>(sr.y + r) * static_cast<size_t>(words.stride) + static_cast<size_t>(sr.x);
            // This needs a 32-bit surface, one word per pixel and no clear pixels to keep out;
            // then source words are surface pixels as they stand, alpha byte included.
            if (t.bits == 32 && !skipClear && !words.indices) {
                // The whole row in one copy: the library's, rather than an inline one a
                // bounded stretch invites.
                std::memcpy(reinterpret_cast<uint32_t*>(row) + x, words.words + base,
                            static_cast<size_t>(sr.width) * 4);
                continue;
            }
            // Wider rows go in pieces that fit the buffer: 600 pixels become 256, 256 and 88.
            for (int i = 0; i < sr.width; i += kSpanWords) {
                const int n = std::min(kSpanWords, sr.width - i);
                const uint32_t* e = SpanOf(words, base + static_cast<size_t>(i), n, false, buffer);
                if (t.bits == 16)
                    k.copy16(reinterpret_cast<uint16_t*>(row) + x + i, e, n, skipClear);
                else if (skipClear)
                    k.copyKeep32(reinterpret_cast<uint32_t*>(row) + x + i, e, n);
                else
                    std::memcpy(reinterpret_cast<uint32_t*>(row) + x + i, e, static_cast<size_t>(n) * 4);
            }
        }
    }
    Unlock();
}

namespace {

// The walk of the run and additive blits over whole runs: for each run of the source
// row, skip(first) decides whether it is skipped, and every other run is handed to
// span(out, e, n, opaqueRun) as the destination pixels it covers (left to right) and
// the source words that land on them. A span that takes a fifth argument,
// span(out, e, n, opaqueRun, backwards), reads a mirrored run of the source's own words
// where it lies (backwards true: out[k] takes e[n - 1 - k]) instead of through a copy
// turned round.
template <typename Pixel, typename Skip, typename SpanFn>
void RunSpans(const Target& t, const SourceWords& words, const uint8_t* table, const Rect& sr, int x, int y,
              bool mirrored, Skip skip, SpanFn span)
{
    // Whether the span function accepts a fifth argument is settled per instantiation, so a
    // four-argument function pays nothing for the backward road.
    constexpr bool kReadsBackwards = std::is_invocable_v<SpanFn&, Pixel*, const uint32_t*, int, bool, bool>;
    // Palette indices rule out reading in place, since the words must be looked up into the buffer
    // first.
    const bool inPlace = kReadsBackwards && mirrored && !words.indices;
    uint32_t buffer[kSpanWords];
    for (int r = 0; r < sr.height; ++r) {
        const int sy = sr.y + r;
        Pixel* out = reinterpret_cast<Pixel*>(t.Row(y + r));
        const size_t base = static_cast<size_t>(sy) * static_cast<size_t>(words.stride) + static_cast<size_t>(sr.x);
        // The table holds one byte for each source pixel and is addressed just like the words. A
        // rectangle may begin in the middle of a run, so the entry at its first pixel must give
        // the length from there.
        const uint8_t* runs = table + base;
        // The length is cut at the rectangle's right edge and raised to at least 1. A run of 200
        // met at i = 150 in a width of 180 gives 30, and a zero entry still moves the walk on.
        auto runLength = [&](int i) { return std::max(1, std::min<int>(runs[i], sr.width - i)); };
        if (inPlace) {
            if constexpr (kReadsBackwards) {
                // The runs of a stretch of the row taken right to left, each read from its
                // end: the source is read, and the destination written, in one direction
                // each, which the processor's prefetch follows.
                int starts[kSpanWords + 1];
                for (int i = 0; i < sr.width;) {
                    int count = 0;
                    for (; i < sr.width && count < kSpanWords; ++count) {
                        starts[count] = i;
                        i += runLength(i);
                    }
                    // The entry past the last run holds where the stretch ends, so each length is
                    // the difference of two neighbours; this is why the array has one element more
                    // than the batch.
                    starts[count] = i;
                    for (int c = count - 1; c >= 0; --c) {
                        const int from = starts[c], n = starts[c + 1] - from;
                        const uint32_t* e = words.words + base + static_cast<size_t>(from);
                        // The first word speaks for its whole run, both for skipping and for
                        // opacity. The run's place is counted from the right edge: with width 10,
                        // a run of 3 from pixel 2 lands on x + 5 to x + 7.
                        if (!skip(*e))
                            span(out + x + sr.width - from - n, e, n, (*e >> 24) == 255, true);
                    }
                }
            }
            continue;
        }
        for (int i = 0; i < sr.width;) {
            const int n = runLength(i);
            const uint32_t first = words.indices ? words.words[words.indices[base + i]] : words.words[base + i];
            if (!skip(first)) {
                Pixel* to = out + (mirrored ? x + sr.width - i - n : x + i);
                const uint32_t* e = SpanOf(words, base + static_cast<size_t>(i), n, mirrored, buffer);
                // A mirrored run reaching this point was already turned round by SpanOf, so a
                // five-argument function is told to read forwards.
                if constexpr (kReadsBackwards)
                    span(to, e, n, (first >> 24) == 255, false);
                else
                    span(to, e, n, (first >> 24) == 255);
            }
            i += n;
        }
    }
}

// The same walk pixel by pixel: every pixel of a run not skipped becomes
// pixel(d, e, opaqueRun).
template <typename Pixel, typename Skip, typename PixelFn>
void RunRows(const Target& t, const SourceWords& words, const uint8_t* table, const Rect& sr, int x, int y,
             bool mirrored, Skip skip, PixelFn pixel)
{
    for (int r = 0; r < sr.height; ++r) {
        const int sy = sr.y + r;
        Pixel* out = reinterpret_cast<Pixel*>(t.Row(y + r));
        const size_t base = static_cast<size_t>(sy) * static_cast<size_t>(words.stride) + static_cast<size_t>(sr.x);
        const uint8_t* runs = table + base;
        const uint8_t* indices = words.indices ? words.indices + base : nullptr;
        const uint32_t* direct = words.indices ? nullptr : words.words + base;
        for (int i = 0; i < sr.width;) {
            // The same bounds as in RunSpans apply: not past the rectangle, and at least one pixel
            // so that the loop ends.
            int n = std::min<int>(runs[i], sr.width - i);
            if (n <= 0)
                n = 1;
            const uint32_t first = indices ? words.words[indices[i]] : direct[i];
            if (!skip(first)) {
                const bool opaqueRun = (first >> 24) == 255;
                for (int j = i; j < i + n; ++j) {
                    const uint32_t e = indices ? words.words[indices[j]] : direct[j];
                    // Mirroring only changes where a pixel lands: with width 10, source pixel 2
                    // goes to x + 7. The reference is read for the blend and then written.
                    Pixel& d = out[mirrored ? x + sr.width - 1 - j : x + j];
                    d = static_cast<Pixel>(pixel(static_cast<uint32_t>(d), e, opaqueRun));
                }
            }
            i += n;
        }
    }
}

}  // namespace

// Clear runs are skipped, opaque ones are copied or only tinted where possible, and the rest are
// blended. Both the normal and the mirrored blit end here.
void DDImage::BlitRuns(MemoryImage* source, int x, int y, const Rect& sr, const Color& color, bool mirrored)
{
    if (noSoftwareAccess || !GetSurface() || !Lock())
        return;
    Target t(lockDesc);
    const SourceWords words = PremultipliedOf(source, *display);
    const uint8_t* table = source->GetAlphaRunTable();
    if (t.Drawable() && words.words && table) {
        // The branches below take a non-zero K to mean a 16-bit pixel with a spread form; zero
        // leaves them to the masks or to the 32-bit code.
        const uint32_t K = t.SpreadMask();
        const uint32_t m0 = t.m[0], m1 = t.m[1], m2 = t.m[2];
        const bool white = color.IsWhite();
        const uint32_t TA = Channel(color.alpha);
        uint32_t tc[3];
        // The tint is multiplied by its own alpha once: alpha 128 and channel 200 give 25600 / 255
        // = 100. Greyness is tested on these products, since one common factor lets several fields
        // be scaled in a single multiplication.
        for (int c = 0; c < 3; ++c)
            tc[c] = (TA * ColorChannel(color, c)) / 255;
        const bool grey = tc[0] == tc[1] && tc[1] == tc[2];
        const uint32_t tg = tc[0];
        auto transparent = [](uint32_t first) { return (first >> 24) == 0; };

        auto untintedPartial = [&](uint32_t d, uint32_t e) -> uint32_t {
            // The source colour already contains its alpha, so only the destination is weighted
            // before the two are added. At alpha 128 a destination field of 20 leaves 10.
            const uint32_t a = e >> 24;
            if (K)
                return Fold(((Spread(d, K) * ((256 - a) >> 3)) >> 5) & K) + e;
            if (t.bits == 16)
                return e + ((((d & m0) * (256 - a)) >> 8) & m0) + ((((d & m1) * (256 - a)) >> 8) & m1) +
                       ((((d & m2) * (256 - a)) >> 8) & m2);
            return ((((d & 0xFF00FFu) * (256 - a)) >> 8) & 0xFF00FFu) + e +
                   ((((d & 0x00FF00u) * (256 - a)) >> 8) & 0x00FF00u);
        };
        auto tintedOpaque = [&](uint32_t e) -> uint32_t {
            if (grey && K)
                return Fold(((Spread(e, K) * (tg >> 3)) >> 5) & K);
            if (grey && t.bits == 32)
                return ((((e & 0xFF00FFu) * tg) >> 8) & 0xFF00FFu) | ((((e & 0x00FF00u) * tg) >> 8) & 0x00FF00u);
            return ((((e & m0) * tc[0]) >> 8) & m0) + ((((e & m1) * tc[1]) >> 8) & m1) +
                   ((((e & m2) * tc[2]) >> 8) & m2);
        };
        auto tintedBlend = [&](uint32_t d, uint32_t e) -> uint32_t {
            // The destination gives way to both alphas together: source alpha 128 under tint alpha
            // 128 covers 16384 / 255 = 64, leaving a weight of 192. The source gets no further
            // alpha factor, because e and tc each contain theirs.
            const uint32_t inv = 256 - ((e >> 24) * TA) / 255;
            if (grey && K)
                return Fold(((Spread(e, K) * (tg >> 3) + Spread(d, K) * (inv >> 3)) >> 5) & K);
            if (grey && t.bits == 32)
                return ((((d & 0xFF00FFu) * inv + (e & 0xFF00FFu) * tg) >> 8) & 0xFF00FFu) |
                       ((((d & 0x00FF00u) * inv + (e & 0x00FF00u) * tg) >> 8) & 0x00FF00u);
            return ((((d & m0) * inv + (e & m0) * tc[0]) >> 8) & m0) +
                   ((((d & m1) * inv + (e & m1) * tc[1]) >> 8) & m1) +
                   ((((d & m2) * inv + (e & m2) * tc[2]) >> 8) & m2);
        };
        const SurfaceRows::Kernels& k = SurfaceRows::Best();
        const SurfaceRows::Fields spread = SpreadFields(K);
        // A colour tint through the row kernels: each field's tint, per byte on 32 bits.
        SurfaceRows::Fields fields;
        // FieldsOf comes first because it fills in fields as well as answering. On 32 bits each
        // channel must also occupy a whole byte for the kernels to apply.
        bool tintKernels =
            SurfaceRows::FieldsOf(t.bits, t.m, fields) && (t.bits == 16 || SurfaceRows::ByteFields(32, t.m));
        uint32_t tintOfByte[3] = {0, 0, 0};
        // The 32-bit kernels take tints by byte position, not by channel: a channel at shift 16
        // puts its tint in entry 2.
        if (tintKernels && t.bits == 32)
            for (int c = 0; c < 3; ++c)
                tintOfByte[fields.shift[c] / 8] = tc[c];
        // Both pixel widths are instantiated with every branch, since the surface's depth is known
        // only at run time. The sizeof tests keep a kernel from being called with pixels of the
        // wrong width.
        auto draw = [&](auto* pixelType) {
            using Pixel = std::remove_pointer_t<decltype(pixelType)>;
            // Tests run from the cheapest case to the most general, and later ones rely on earlier
            // ones having failed: past the white branches the colour is a real tint.
            if (white && K)
                RunSpans<Pixel>(t, words, table, sr, x, y, mirrored, transparent,
                                [&](Pixel* out, const uint32_t* e, int n, bool opaqueRun) {
                                    if constexpr (sizeof(Pixel) == 2) {
                                        if (opaqueRun)
                                            k.copy16(out, e, n, false);
                                        else
                                            k.blend16(out, e, n, spread);
                                    }
                                });
            else if (white && t.bits == 32)
                // A mirrored run is read backwards where it lies.
                RunSpans<Pixel>(t, words, table, sr, x, y, mirrored, transparent,
                                [&](Pixel* out, const uint32_t* e, int n, bool opaqueRun, bool backwards) {
                                    if constexpr (sizeof(Pixel) == 4) {
                                        if (opaqueRun && backwards)
                                            SurfaceRows::Reversed(out, e, n);
                                        else if (opaqueRun)
                                            std::memcpy(out, e, static_cast<size_t>(n) * 4);
                                        else if (backwards)
                                            k.blend32Mirrored(out, e, n);
                                        else
                                            k.blend32(out, e, n);
                                    }
                                });
            else if (white)
                RunRows<Pixel>(
                    t, words, table, sr, x, y, mirrored, transparent,
                    [&](uint32_t d, uint32_t e, bool opaqueRun) { return opaqueRun ? e : untintedPartial(d, e); });
            else if (!grey && tintKernels)
                RunSpans<Pixel>(t, words, table, sr, x, y, mirrored, transparent,
                                [&](Pixel* out, const uint32_t* e, int n, bool opaqueRun) {
                                    // An opaque run under an opaque tint does not show the destination.
                                    const bool withDest = !(TA == 255 && opaqueRun);
                                    if constexpr (sizeof(Pixel) == 2)
                                        k.tint16(out, e, n, tc, TA, withDest, fields);
                                    else
                                        k.tint32(out, e, n, tintOfByte, TA, withDest);
                                });
            else if (TA == 255)
                RunRows<Pixel>(t, words, table, sr, x, y, mirrored, transparent,
                               [&](uint32_t d, uint32_t e, bool opaqueRun) {
                                   // With the tint's alpha at 255, only the source's own alpha can
                                   // let the destination through, so an opaque run needs no blend.
                                   return opaqueRun ? tintedOpaque(e) : tintedBlend(d, e);
                               });
            else if (grey && (K || t.bits == 32))
                RunSpans<Pixel>(t, words, table, sr, x, y, mirrored, transparent,
                                [&](Pixel* out, const uint32_t* e, int n, bool) {
                                    // The opaque flag is ignored because a tint alpha below 255
                                    // lets the destination show through every run.
                                    if constexpr (sizeof(Pixel) == 2)
                                        k.fade16(out, e, n, tg, TA, spread);
                                    else
                                        k.fade32(out, e, n, tg, TA);
                                });
            else
                RunRows<Pixel>(t, words, table, sr, x, y, mirrored, transparent,
                               [&](uint32_t d, uint32_t e, bool) { return tintedBlend(d, e); });
        };
        if (t.bits == 16)
            draw(static_cast<uint16_t*>(nullptr));
        else
            draw(static_cast<uint32_t*>(nullptr));
    }
    Unlock();
}

// ---- Additive blits ----

void DDImage::BlitAdditive(Image* sourceImage, int x, int y, const Rect& sourceRect, const Color& color)
{
    if (!sourceImage)
        return;
    sourceImage->drawn = true;
    auto* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (!source)
        return;
    source->UpdateAlphaFlags();
    BlitAdditiveRuns(source, x, y, sourceRect, color, false);
}

// Source colours are added to the destination, which keeps its full weight. Source alpha acts
// through the premultiplied words and the tint's alpha through tc.
void DDImage::BlitAdditiveRuns(MemoryImage* source, int x, int y, const Rect& sr, const Color& color, bool mirrored)
{
    if (noSoftwareAccess || !GetSurface() || !Lock())
        return;
    Target t(lockDesc);
    Channels ch(*display);
    const SourceWords words = PremultipliedOf(source, *display);
    const uint8_t* table = source->GetAdditiveRunTable(*display);
    if (t.Drawable() && ch.Ready() && words.words && table) {
        const bool white = color.IsWhite();
        const uint32_t TA = Channel(color.alpha);
        uint32_t tc[3];
        for (int c = 0; c < 3; ++c)
            tc[c] = (TA * ColorChannel(color, c)) / 255;
        const uint32_t m0 = t.m[0], m1 = t.m[1], m2 = t.m[2];
        const uint32_t s0 = ch.Shift(0), s1 = ch.Shift(1), s2 = ch.Shift(2);
        // Both sums stay below twice a channel's largest value, inside its table,
        // when the masks are the display's; other masks go through the bounded lookup.
        const bool masksMatch = m0 == display->redMask && m1 == display->greenMask && m2 == display->blueMask;
        const int32_t* sat0 = ch.sat[0];
        const int32_t* sat1 = ch.sat[1];
        const int32_t* sat2 = ch.sat[2];
        // Adding black changes nothing, so runs that start with a black word are skipped whatever
        // their alpha byte holds.
        auto black = [](uint32_t first) { return (first & 0xFFFFFF) == 0; };
        // Row kernels when each field's table ends at the field's largest value.
        SurfaceRows::Fields fields;
        bool rowKernels =
            SurfaceRows::FieldsOf(t.bits, t.m, fields) && (t.bits == 16 || SurfaceRows::ByteFields(32, t.m));
        // The loop stops at the first channel that fails, and the range test on b stands before
        // the shift that uses it. A channel with b = 5 must have a largest field value of 31.
        for (int c = 0; c < 3 && rowKernels; ++c)
            rowKernels =
                fields.shift[c] == ch.Shift(c) && ch.b[c] >= 0 && ch.b[c] <= 8 && fields.max[c] == (1u << ch.b[c]) - 1;
        const SurfaceRows::Kernels& k = SurfaceRows::Best();
        uint32_t tintOfByte[3] = {0, 0, 0};
        if (rowKernels && t.bits == 32)
            for (int c = 0; c < 3; ++c)
                tintOfByte[fields.shift[c] / 8] = tc[c];
        auto draw = [&](auto* pixelType) {
            using Pixel = std::remove_pointer_t<decltype(pixelType)>;
            if (!white && rowKernels)
                RunSpans<Pixel>(t, words, table, sr, x, y, mirrored, black,
                                [&](Pixel* out, const uint32_t* e, int n, bool) {
                                    if constexpr (sizeof(Pixel) == 2)
                                        k.addTint16(out, e, n, tc, fields);
                                    else
                                        k.addTint32(out, e, n, tintOfByte);
                                });
            else if (white && masksMatch && rowKernels)
                RunSpans<Pixel>(t, words, table, sr, x, y, mirrored, black,
                                [&](Pixel* out, const uint32_t* e, int n, bool) {
                                    if constexpr (sizeof(Pixel) == 2)
                                        k.add16(out, e, n, fields);
                                    else
                                        k.add32(out, e, n);
                                });
            else if (white && masksMatch)
                RunRows<Pixel>(t, words, table, sr, x, y, mirrored, black, [&](uint32_t d, uint32_t e, bool) {
                    // Each field is summed in a full 32-bit word before it is shifted down, so its
                    // carry is kept for the lookup: 0xF800 + 0xF800 = 0x1F000, which at shift 11
                    // is index 62.
                    return (static_cast<uint32_t>(sat0[((d & m0) + (e & m0)) >> s0]) << s0) |
                           (static_cast<uint32_t>(sat1[((d & m1) + (e & m1)) >> s1]) << s1) |
                           (static_cast<uint32_t>(sat2[((d & m2) + (e & m2)) >> s2]) << s2);
                });
            else
                RunRows<Pixel>(t, words, table, sr, x, y, mirrored, black, [&](uint32_t d, uint32_t e, bool) {
                    uint32_t out = 0;
                    for (int c = 0; c < 3; ++c) {
                        const uint32_t m = t.m[c], sh = ch.Shift(c);
                        // A tint scales the source field alone: tc = 128 on a field of 31 adds
                        // 3968 / 256 = 15, so a destination of 20 becomes 35 before Sat bounds it.
                        const uint32_t i_c =
                            white ? ((d & m) + (e & m)) >> sh : ((d & m) >> sh) + (tc[c] * ((e & m) >> sh)) / 256;
                        out |= ch.Sat(c, i_c) << sh;
                    }
                    return out;
                });
        };
        if (t.bits == 16)
            draw(static_cast<uint16_t*>(nullptr));
        else
            draw(static_cast<uint32_t*>(nullptr));
    }
    Unlock();
}

// ---- Mirrored blits ----

void DDImage::BlitMirroredNormal(Image* sourceImage, int x, int y, const Rect& sourceRect, const Color& color)
{
    if (!sourceImage)
        return;
    sourceImage->drawn = true;
    auto* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (!source)
        return;
    source->UpdateAlphaFlags();
    // Mirrored drawing uses the run blit for every source, opaque ones included; the hint, the
    // plain copy and the DirectDraw copy are not considered.
    BlitRuns(source, x, y, sourceRect, color, true);
}

// This differs from BlitAdditive only in the mirrored flag: the same run table is used, and the
// walk turns each run round.
void DDImage::BlitMirroredAdditive(Image* sourceImage, int x, int y, const Rect& sourceRect, const Color& color)
{
    if (!sourceImage)
        return;
    sourceImage->drawn = true;
    auto* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (!source)
        return;
    source->UpdateAlphaFlags();
    BlitAdditiveRuns(source, x, y, sourceRect, color, true);
}

}  // namespace Lumo
