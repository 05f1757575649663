// Fills and blits written straight into a locked 16- or 32-bit surface: normal and
// additive fills, the blit-hint, run, opaque and additive blits, their mirrored forms,
// and the DirectDraw copy between two surface images.
#include <algorithm>

#include "graphics/DDImage.h"
#include "graphics/DDImagePixels.h"
#include "graphics/DDInterface.h"

namespace Lumo {

using namespace SurfacePixels;

namespace {

bool IsWhite(const Color& c) { return !c.Differs(Color::White); }

// The source's words of the premultiplied display copy for one row: per pixel, or
// through the colour indices in palette form.
struct SourceWords {
    const uint32_t* words = nullptr;
    const uint8_t* indices = nullptr;
    int stride = 0;

    // Rows are packed without padding: with stride 10, pixel (3, 2) has i = 23, and in palette
    // form its colour is words[indices[23]]. There is no bounds check, so the rectangle must lie
    // inside the source.
    uint32_t At(int x, int y) const {
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x);
        return indices ? words[indices[i]] : words[i];
    }
};

// The colours are already multiplied by alpha, with the alpha in the top byte. Callers test words
// for null before reading.
SourceWords PremultipliedOf(MemoryImage* source, const DDInterface& display) {
    SourceWords w;
    w.words = source->GetPremultipliedCopy(display);
    w.indices = source->InPaletteForm() ? source->colorIndices : nullptr;
    w.stride = source->width;
    return w;
}

// These colours are not multiplied by alpha, so BlitWithHint applies the weight itself; the other
// blitters expect PremultipliedOf.
SourceWords ArgbOf(MemoryImage* source) {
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

// Walks the runs of one source row: run(i, n, firstWord) for each run of n pixels
// starting at column i of the rectangle.
template <typename Run>
void WalkRuns(const uint8_t* table, const SourceWords& words, int sx, int sy, int width, Run run) {
    const uint8_t* row = table + static_cast<size_t>(sy) * static_cast<size_t>(words.stride);
    for (int i = 0; i < width;) {
        // The table gives the run length from this column onward, cut at the rectangle's right
        // edge: an entry of 5 at i = 6 with width 8 gives n = 2. Raising a zero entry to 1 keeps
        // the loop moving.
        int n = std::min<int>(row[sx + i], width - i);
        if (n <= 0) n = 1;
        run(i, n, words.At(sx + i, sy));
        i += n;
    }
}

}  // namespace

// ---- Fills ----

void DDImage::FillRectNormal(const Rect& rect, const Color& color) {
    // Lock is tried last, so a return here leaves nothing locked; past this line Unlock is reached
    // even when the target cannot be drawn on.
    if (noSoftwareAccess || !GetSurface() || !Lock()) return;
    Target t(lockDesc);
    if (t.Drawable() && rect.width > 0 && rect.height > 0) {
        const uint32_t A = Channel(color.alpha);
        uint32_t value = 0;
        if (A == 255) {
            // Scales an 8-bit channel straight into its mask. Adding 1 makes 255 give the full
            // mask, since 256 * m >> 8 = m.
            for (int c = 0; c < 3; ++c) value += (((ColorChannel(color, c) + 1) * t.m[c]) >> 8) & t.m[c];
            for (int y = rect.y; y < rect.y + rect.height; ++y)
                for (int x = rect.x; x < rect.x + rect.width; ++x) t.Put(x, y, value);
        } else {
            const uint32_t round = t.bits == 16 ? 128 : 127;
            // With A = 128, channel 255 and mask 0xFF on a 32-bit surface, (32640 + 127) >> 8 =
            // 127, plus 1, times 255, >> 8 gives 127. The loop adds the destination's share: for
            // 100 that is 100 * 128 >> 8 = 50, so 177.
            for (int c = 0; c < 3; ++c)
                value += (((((A * ColorChannel(color, c) + round) >> 8) + 1) * t.m[c]) >> 8) & t.m[c];
            const uint32_t inv = 256 - A;
            for (int y = rect.y; y < rect.y + rect.height; ++y)
                for (int x = rect.x; x < rect.x + rect.width; ++x) {
                    const uint32_t d = t.Get(x, y);
                    uint32_t out = value;
                    for (int c = 0; c < 3; ++c)
                        out += t.bits == 16 ? ((((d & t.m[c]) * inv + t.m[c]) >> 8) & t.m[c])
                                            : ((((d & t.m[c]) * inv) >> 8) & t.m[c]);
                    t.Put(x, y, out);
                }
        }
    }
    Unlock();
}

void DDImage::FillRectAdditive(const Rect& rect, const Color& color) {
    if (noSoftwareAccess || !GetSurface() || !Lock()) return;
    Target t(lockDesc);
    // Masks come from the locked surface but shifts and drops from the display, so both must
    // describe the same channel layout.
    Channels ch(*display);
    if (t.Drawable() && ch.Ready()) {
        const uint32_t A = Channel(color.alpha);
        uint32_t add[3];
        for (int c = 0; c < 3; ++c) add[c] = ((A * ColorChannel(color, c)) / 255) >> ch.Drop(c);
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            for (int x = rect.x; x < rect.x + rect.width; ++x) {
                const uint32_t d = t.Get(x, y);
                uint32_t out = 0;
                for (int c = 0; c < 3; ++c)
                    out |= ch.Sat(c, ((d & t.m[c]) >> ch.Shift(c)) + add[c]) << ch.Shift(c);
                t.Put(x, y, out);
            }
    }
    Unlock();
}

// ---- Normal blits ----

void DDImage::BlitNormal(Image* sourceImage, int x, int y, const Rect& sourceRect, const Color& color) {
    if (!sourceImage) return;
    sourceImage->drawn = true;
    auto* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (!source) return;
    source->UpdateAlphaFlags();
    auto* ddSource = dynamic_cast<DDImage*>(source);
    const bool sourceHasSurface = ddSource && ddSource->surface;
    const bool white = IsWhite(color);

    // The hint path is tested first and takes even sources with partial alpha, as it blends by
    // each pixel's own alpha. It applies no tint, so any other colour falls to BlitRuns.
    if (source->blitHint && !sourceHasSurface && !noSoftwareAccess && white) {
        BlitWithHint(source, x, y, sourceRect);
    } else if (source->hasPartialAlpha || !white) {
        BlitRuns(source, x, y, sourceRect, color, false);
    } else if (sourceHasSurface && !(ddSource->wantVideoMemory && !wantVideoMemory)) {
        // A source that wants video memory while this image does not goes to BlitOpaque instead.
        // The software paths obtain the surface themselves; here it must be done before
        // DirectBlit.
        if (!GetSurface()) return;
        DirectBlit(ddSource, RECT{x, y, x + sourceRect.width, y + sourceRect.height},
                   RECT{sourceRect.x, sourceRect.y, sourceRect.x + sourceRect.width, sourceRect.y + sourceRect.height},
                   source->hasTransparent);
    } else {
        BlitOpaque(source, x, y, sourceRect);
    }
}

void DDImage::BlitWithHint(MemoryImage* source, int x, int y, const Rect& sr) {
    if (noSoftwareAccess || !GetSurface() || !Lock()) return;
    Target t(lockDesc);
    const SourceWords words = ArgbOf(source);
    if (t.Drawable() && words.words) {
        const uint32_t K = display->rgbOrder ? t.SpreadMask() : 0;
        for (int r = 0; r < sr.height; ++r)
            for (int i = 0; i < sr.width; ++i) {
                const uint32_t c = words.At(sr.x + i, sr.y + r);
                const uint32_t a = c >> 24;
                const uint32_t d = t.Get(x + i, y + r);
                uint32_t out = 0;
                if (t.bits == 16 && K == kSpread565) {
                    // Green moves to bits 21 to 26 while red and blue stay in the low half,
                    // leaving gaps so one multiplication serves three channels. The weight a >> 3
                    // runs from 0 to 31, in 32nds. s - sd may wrap, but adding sd back and masking
                    // with K restores the fields.
                    const uint32_t s = ((c & 0xFC00) << 11) + ((c >> 3) & 0x1F) + ((c >> 8) & 0xF800);
                    const uint32_t sd = Spread(d, K);
                    out = Fold((sd + (((s - sd) * (a >> 3)) >> 5)) & K);
                } else if (t.bits == 16 && K == kSpread555) {
                    const uint32_t s = ((c >> 3) & 0x1F) + ((c >> 9) & 0x7C00) + ((c & 0xF800) << 10);
                    const uint32_t sd = Spread(d, K);
                    out = Fold((sd + (((s - sd) * (a >> 3)) >> 5)) & K);
                } else if (t.bits == 16) {
                    const uint32_t v[3] = {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
                    for (int ch = 0; ch < 3; ++ch) {
                        const uint32_t m = t.m[ch];
                        // m >> 1 rounds to nearest. With mask 0x1F, v = 255, a = 128 and a black
                        // destination, 255 * 128 * 31 >> 8 = 3952, plus 15, >> 8 gives 15.
                        out += (((d & m) * (256 - a) + ((v[ch] * a * m) >> 8) + (m >> 1)) >> 8) & m;
                    }
                } else if (display->rgbOrder) {
                    // Red and blue share one multiplication and green gets its own; the mask drops
                    // what spills between them. Source 200 over 100 at a = 128 gives 100 + (100 *
                    // 128 >> 8) = 150.
                    for (uint32_t k : {0xFF00FFu, 0x00FF00u})
                        out |= ((d & k) + ((((c & k) - (d & k)) * a) >> 8)) & k;
                } else {
                    const uint32_t v[3] = {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
                    for (int ch = 0; ch < 3; ++ch) {
                        const uint32_t m = t.m[ch];
                        // Here v * a is shifted before it meets m: the full product times a mask
                        // such as 0xFF0000 would overflow 32 bits.
                        out += (((d & m) * (256 - a) + ((v[ch] * a) >> 8) * m + (m >> 1)) >> 8) & m;
                    }
                }
                t.Put(x + i, y + r, out);
            }
    }
    Unlock();
}

void DDImage::BlitOpaque(MemoryImage* source, int x, int y, const Rect& sr) {
    if (noSoftwareAccess || !GetSurface() || !Lock()) return;
    Target t(lockDesc);
    const SourceWords words = PremultipliedOf(source, *display);
    if (t.Drawable() && words.words) {
        const bool skipClear = source->hasTransparent;
        for (int r = 0; r < sr.height; ++r)
            for (int i = 0; i < sr.width; ++i) {
                const uint32_t e = words.At(sr.x + i, sr.y + r);
                if (skipClear && (e >> 24) == 0) continue;
                t.Put(x + i, y + r, e);
            }
    }
    Unlock();
}

void DDImage::BlitRuns(MemoryImage* source, int x, int y, const Rect& sr, const Color& color, bool mirrored) {
    if (noSoftwareAccess || !GetSurface() || !Lock()) return;
    Target t(lockDesc);
    const SourceWords words = PremultipliedOf(source, *display);
    const uint8_t* table = source->GetAlphaRunTable();
    if (t.Drawable() && words.words && table) {
        const uint32_t K = t.SpreadMask();
        const bool white = IsWhite(color);
        const uint32_t TA = Channel(color.alpha);
        uint32_t tc[3];
        for (int c = 0; c < 3; ++c) tc[c] = (TA * ColorChannel(color, c)) / 255;
        const bool grey = tc[0] == tc[1] && tc[1] == tc[2];
        const uint32_t tg = tc[0];
        // Mirroring changes the destination column, not the source walk, so the run table is still
        // read left to right. With x = 10 and width 8, column 0 lands at 17 and column 7 at 10.
        auto destX = [&](int i) { return mirrored ? x + sr.width - 1 - i : x + i; };

        // One pixel d of the destination with source word e.
        auto untintedPartial = [&](uint32_t d, uint32_t e) -> uint32_t {
            // e is already multiplied by its alpha, so it is added whole and just the destination
            // is weighed: alpha 128, e = 100 and d = 200 give (200 * 128 >> 8) + 100 = 200.
            const uint32_t a = e >> 24;
            if (K) return Fold(((Spread(d, K) * ((256 - a) >> 3)) >> 5) & K) + e;
            if (t.bits == 16) {
                uint32_t out = e;
                for (int c = 0; c < 3; ++c) out += (((d & t.m[c]) * (256 - a)) >> 8) & t.m[c];
                return out;
            }
            return ((((d & 0xFF00FFu) * (256 - a)) >> 8) & 0xFF00FFu) + e +
                   ((((d & 0x00FF00u) * (256 - a)) >> 8) & 0x00FF00u);
        };
        auto tintedOpaque = [&](uint32_t e) -> uint32_t {
            if (grey && K) return Fold(((Spread(e, K) * (tg >> 3)) >> 5) & K);
            if (grey && t.bits == 32)
                return ((((e & 0xFF00FFu) * tg) >> 8) & 0xFF00FFu) | ((((e & 0x00FF00u) * tg) >> 8) & 0x00FF00u);
            uint32_t out = 0;
            for (int c = 0; c < 3; ++c) out += (((e & t.m[c]) * tc[c]) >> 8) & t.m[c];
            return out;
        };
        auto tintedBlend = [&](uint32_t d, uint32_t e) -> uint32_t {
            // Source alpha 128 with TA = 128 gives a combined 64, so the destination keeps 192 of
            // 256. e carries the source alpha and the tint factors carry TA, so their product
            // needs no further weighing.
            const uint32_t inv = 256 - ((e >> 24) * TA) / 255;
            if (grey && K) return Fold(((Spread(e, K) * (tg >> 3) + Spread(d, K) * (inv >> 3)) >> 5) & K);
            if (grey && t.bits == 32)
                return ((((d & 0xFF00FFu) * inv + (e & 0xFF00FFu) * tg) >> 8) & 0xFF00FFu) |
                       ((((d & 0x00FF00u) * inv + (e & 0x00FF00u) * tg) >> 8) & 0x00FF00u);
            uint32_t out = 0;
            for (int c = 0; c < 3; ++c) out += (((d & t.m[c]) * inv + (e & t.m[c]) * tc[c]) >> 8) & t.m[c];
            return out;
        };

        for (int r = 0; r < sr.height; ++r) {
            const int sy = sr.y + r, dy = y + r;
            WalkRuns(table, words, sr.x, sy, sr.width, [&](int i, int n, uint32_t first) {
                // The first pixel's alpha chooses between skip, copy and blend for the whole run,
                // so a run must not mix clear, partial and opaque pixels. Partial pixels still
                // blend by their own alpha.
                const uint32_t a = first >> 24;
                if (a == 0) return;
                for (int j = i; j < i + n; ++j) {
                    const uint32_t e = words.At(sr.x + j, sy);
                    const int dx = destX(j);
                    if (white) {
                        t.Put(dx, dy, a == 255 ? e : untintedPartial(t.Get(dx, dy), e));
                    } else if (a == 255 && TA == 255) {
                        t.Put(dx, dy, tintedOpaque(e));
                    } else {
                        t.Put(dx, dy, tintedBlend(t.Get(dx, dy), e));
                    }
                }
            });
        }
    }
    Unlock();
}

// ---- Additive blits ----

void DDImage::BlitAdditive(Image* sourceImage, int x, int y, const Rect& sourceRect, const Color& color) {
    if (!sourceImage) return;
    sourceImage->drawn = true;
    auto* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (!source) return;
    source->UpdateAlphaFlags();
    BlitAdditiveRuns(source, x, y, sourceRect, color, false);
}

void DDImage::BlitAdditiveRuns(MemoryImage* source, int x, int y, const Rect& sr, const Color& color,
                               bool mirrored) {
    if (noSoftwareAccess || !GetSurface() || !Lock()) return;
    Target t(lockDesc);
    Channels ch(*display);
    const SourceWords words = PremultipliedOf(source, *display);
    const uint8_t* table = source->GetAdditiveRunTable(*display);
    if (t.Drawable() && ch.Ready() && words.words && table) {
        const bool white = IsWhite(color);
        const uint32_t TA = Channel(color.alpha);
        uint32_t tc[3];
        for (int c = 0; c < 3; ++c) tc[c] = (TA * ColorChannel(color, c)) / 255;
        for (int r = 0; r < sr.height; ++r) {
            const int sy = sr.y + r, dy = y + r;
            WalkRuns(table, words, sr.x, sy, sr.width, [&](int i, int n, uint32_t first) {
                // Black adds nothing, so the run is skipped on its first word; the table must
                // therefore not place coloured pixels behind a black one in the same run.
                if ((first & 0xFFFFFF) == 0) return;
                for (int j = i; j < i + n; ++j) {
                    const uint32_t e = words.At(sr.x + j, sy);
                    const int dx = mirrored ? x + sr.width - 1 - j : x + j;
                    const uint32_t d = t.Get(dx, dy);
                    uint32_t out = 0;
                    for (int c = 0; c < 3; ++c) {
                        const uint32_t m = t.m[c], s = ch.Shift(c);
                        // The sum may pass the channel's top, so it goes through ch.Sat before
                        // being shifted back: 20 + 18 = 38 in a 5-bit channel. A tint factor of
                        // 128 halves the 18 to 9, giving 29.
                        const uint32_t i_c = white ? ((d & m) + (e & m)) >> s
                                                   : ((d & m) >> s) + (tc[c] * ((e & m) >> s)) / 256;
                        out |= ch.Sat(c, i_c) << s;
                    }
                    t.Put(dx, dy, out);
                }
            });
        }
    }
    Unlock();
}

// ---- Mirrored blits ----

void DDImage::BlitMirroredNormal(Image* sourceImage, int x, int y, const Rect& sourceRect, const Color& color) {
    if (!sourceImage) return;
    sourceImage->drawn = true;
    auto* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (!source) return;
    source->UpdateAlphaFlags();
    // Mirrored blits use the run path whatever the source's flags: untinted opaque runs are copied
    // and clear ones skipped, so it covers opaque sources too.
    BlitRuns(source, x, y, sourceRect, color, true);
}

void DDImage::BlitMirroredAdditive(Image* sourceImage, int x, int y, const Rect& sourceRect, const Color& color) {
    if (!sourceImage) return;
    sourceImage->drawn = true;
    auto* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (!source) return;
    source->UpdateAlphaFlags();
    BlitAdditiveRuns(source, x, y, sourceRect, color, true);
}

}  // namespace Lumo
