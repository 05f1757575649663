// Software drawing on the bits of memory images: fills, lines (plain,
// additive and anti-aliased), span coverage and the normal and additive blits.
// The drawing context has clipped everything; each operation still keeps its
// writes inside the image.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <cstring>

#include "graphics/BandedDrawing.h"
#include "graphics/BlendKernels.h"
#include "graphics/MemoryImage.h"
#include "graphics/LineWalk.h"
#include "graphics/PixelBlend.h"

namespace Lumo {

using namespace PixelBlend;

namespace {

inline int Trunc(double v) { return static_cast<int>(v); }

// Keeps the low eight bits instead of clamping, so 256 becomes 0 and -1 becomes 255; a component
// must already lie in 0..255 to keep its value.
inline uint32_t Channel(int v) { return static_cast<uint32_t>(v) & 0xFF; }

// Source-over weights for every destination alpha, for one source alpha a (1..255):
// outA and w as the exact combine computes them.
struct OverTable {
    // With a = 128, a destination alpha of 0 gives outA 128 and w 255, so the new colour replaces
    // the old one outright. A destination alpha of 128 gives 191 and 170, and one of 255 gives 255
    // and 128.
    uint8_t outA[256];
    uint16_t w[256];
    // The source alpha must be at least 1: with 0, the entry for destination alpha 0 would divide
    // by zero. FillRect builds a table only for alphas 1 to 254.
    explicit OverTable(uint32_t a)
    {
        for (uint32_t dA = 0; dA < 256; ++dA) {
            const uint32_t o = dA + ((255 - dA) * a) / 255;
            outA[dA] = static_cast<uint8_t>(o);
            w[dA] = static_cast<uint16_t>((a * 255) / o);
        }
    }
};

// Reads source pixels either through the colour table or from the bits.
struct SourceReader {
    // The constructor sets either bits or the pair of table and indices, and At chooses by testing
    // bits alone. The pointers are borrowed from the source, so a reader must not outlive a change
    // of the source's form.
    const uint32_t* bits = nullptr;
    const uint32_t* table = nullptr;
    const uint8_t* indices = nullptr;
    int stride = 0;

    explicit SourceReader(MemoryImage* src) : stride(src->GetWidth())
    {
        if (src->InPaletteForm()) {
            table = src->colorTable;
            indices = src->colorIndices;
        } else {
            bits = src->GetPixels();
        }
    }
    uint32_t At(int x, int y) const
    {
        // Widened before multiplying, so that the index of a pixel in a very large image does not
        // overflow int.
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x);
        return bits ? bits[i] : table[indices[i]];
    }
};

// The source rectangle inside the source and the destination place inside this
// image, cut by the same amounts. False when nothing remains.
bool FitBlit(const MemoryImage* dest, const Image* src, int& x, int& y, Rect& s)
{
    // Cutting the source on its left or top moves the destination by the same amount. With s.x =
    // -2, width 10 and x = 5, the fitted part starts at 0 with width 8 and x becomes 7.
    Rect fitted = Rect::Intersection(s, Rect(0, 0, src->GetWidth(), src->GetHeight()));
    x += fitted.x - s.x;
    y += fitted.y - s.y;
    const Rect place =
        Rect::Intersection(Rect(x, y, fitted.width, fitted.height), Rect(0, 0, dest->GetWidth(), dest->GetHeight()));
    // Uses x and y from before the destination cut, so it must come before they are overwritten.
    // With x = -3, place.x is 0 and the source start moves 3 columns right.
    s = Rect(fitted.x + place.x - x, fitted.y + place.y - y, place.width, place.height);
    x = place.x;
    y = place.y;
    // On false, the caller's x, y and s have already been altered and must not be used for
    // drawing.
    return s.width > 0 && s.height > 0;
}

}  // namespace

void MemoryImage::FillRect(const Rect& rect, const Color& color, DrawMode mode)
{
    // A true result means the banding has kept the fill to run later, so nothing may be written or
    // marked here. The original rectangle is handed over, not the clamped one.
    if (banded && banded->DeferFill(rect, color, mode))
        return;
    const Rect r = ClampToImage(rect);
    if (r.width <= 0 || r.height <= 0)
        return;
    uint32_t* p = GetPixels();
    const uint32_t a = static_cast<uint32_t>(color.alpha);
    const uint32_t cr = Channel(color.red), cg = Channel(color.green), cb = Channel(color.blue);
    // An opaque fill needs nothing from the destination, so it is a plain store. Alpha 0 matches
    // neither branch and writes no pixel, yet the image is still marked as changed below.
    if (color.alpha == 255) {
        const uint32_t word = Pack(255, cr, cg, cb);
        for (int y = r.y; y < r.y + r.height; ++y) {
            uint32_t* row = p + static_cast<size_t>(y) * static_cast<size_t>(width) + r.x;
            std::fill(row, row + r.width, word);
        }
    } else if (color.alpha > 0 && color.alpha < 255) {
        // The weights depend only on the destination alpha: one table per fill.
        const OverTable t(a);
        for (int y = r.y; y < r.y + r.height; ++y) {
            uint32_t* row = p + static_cast<size_t>(y) * static_cast<size_t>(width) + r.x;
            // The kernel looks up each pixel's own alpha in the two tables, which saves a division
            // for every pixel.
            BlendKernels::FillOver(row, r.width, cr, cg, cb, a, t.outA, t.w);
        }
    }
    MarkBitsChanged();
}

void MemoryImage::ClearRect(const Rect& rect)
{
    // Kept operations are older than this clear and have to land first; run later, they would draw
    // over the cleared rectangle.
    SettleBands();
    const Rect r = ClampToImage(rect);
    if (r.width <= 0 || r.height <= 0)
        return;
    uint32_t* p = GetPixels();
    for (int y = r.y; y < r.y + r.height; ++y) {
        uint32_t* row = p + static_cast<size_t>(y) * static_cast<size_t>(width) + r.x;
        // Stores transparent black over what was there; blending a colour of alpha 0 would leave
        // the pixels as they were.
        std::fill(row, row + r.width, 0u);
    }
    MarkBitsChanged();
}

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode)
{
    SettleBands();
    // The comparison is exact: only a truly level or upright line, or a single point, becomes a
    // rectangle. A line from y 10.0 to y 10.2 still goes to the line walkers. FillRect may hand
    // the rectangle to the banding again, even though the kept operations have just been settled.
    if (y1 == y2 || x1 == x2) {
        FillRect(StraightLineRect(x1, y1, x2, y2), color, mode);
    } else if (mode == kDrawModeNormal) {
        DrawLineNormal(x1, y1, x2, y2, color, mode);
    } else if (mode == kDrawModeAdditive) {
        DrawLineAdditive(x1, y1, x2, y2, color, mode);
    }
}

void MemoryImage::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode)
{
    SettleBands();
    // A level or upright line has no slanted edge to soften, so it takes the same fill as in
    // DrawLine.
    if (y1 == y2 || x1 == x2) {
        FillRect(StraightLineRect(x1, y1, x2, y2), color, mode);
    } else if (mode == kDrawModeNormal) {
        DrawLineSmoothNormal(x1, y1, x2, y2, color, mode);
    }
}

void MemoryImage::DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color, DrawMode)
{
    uint32_t* p = GetPixels();
    const int w = width, h = height;
    // The walker gets the unclipped end points, so each position is tested before it is used;
    // without this a line leaving the image would write outside the bits.
    auto inside = [w, h](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h; };
    const uint32_t cr = Channel(color.red), cg = Channel(color.green), cb = Channel(color.blue);
    if (color.alpha == 255) {
        // This rounding can lower a channel by one: 255 becomes (65025 + 127) >> 8 = 254, while
        // 100 stays 100. An opaque slanted line may thus differ slightly from a FillRect of the
        // same colour.
        const uint32_t word = Pack(255, (cr * 255 + 127) >> 8, (cg * 255 + 127) >> 8, (cb * 255 + 127) >> 8);
        WalkLine(x1, y1, x2, y2, true, [&](int x, int y) {
            if (inside(x, y))
                p[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = word;
        });
    } else {
        const uint32_t a = static_cast<uint32_t>(color.alpha) & 0xFF;
        // Taken from 256, not 255, to match the shift by 8 below. Alpha 255 has its own branch
        // above.
        const uint32_t ia = 256 - a;
        // The colour's share is computed once per line. For a = 128 and c = 255 the first step
        // gives 128 and the second 127.
        auto pre = [a](uint32_t c) { return ((((a * c + 128) >> 8) * 255) + 127) >> 8; };
        const uint32_t hr = pre(cr), hg = pre(cg), hb = pre(cb);
        WalkLine(x1, y1, x2, y2, true, [&](int x, int y) {
            if (!inside(x, y))
                return;
            uint32_t& d = p[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            // A destination channel of 255 under a = 128 keeps 127, which with a colour share of
            // 127 makes 254. The two shares never add up to more than 255, so no clamp is needed
            // before packing. The stored alpha is 255 whatever the destination had.
            d = Pack(255, hr + ((R(d) * ia + 127) >> 8), hg + ((G(d) * ia + 127) >> 8), hb + ((B(d) * ia + 127) >> 8));
        });
    }
    MarkBitsChanged();
}

void MemoryImage::DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color, DrawMode)
{
    uint32_t* p = GetPixels();
    const int w = width, h = height;
    const uint32_t a = static_cast<uint32_t>(color.alpha) & 0xFF;
    // Alpha is folded into the colour once, before the walk: alpha 128 and red 200 give 25600 /
    // 255 = 100 to add at each pixel.
    const uint32_t ar = a * Channel(color.red) / 255, ag = a * Channel(color.green) / 255,
                   ab = a * Channel(color.blue) / 255;
    WalkLine(x1, y1, x2, y2, false, [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint32_t& d = p[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        // Sums stop at 255, so 200 + 100 does not spill into the neighbouring channel. The pixel
        // becomes opaque here, whereas BlitAdditive keeps the destination's alpha.
        d = Pack(255, Saturate(R(d) + ar), Saturate(G(d) + ag), Saturate(B(d) + ab));
    });
    MarkBitsChanged();
}

void MemoryImage::DrawLineSmoothNormal(double x1, double y1, double x2, double y2, const Color& color, DrawMode)
{
    uint32_t* p = GetPixels();
    const int w = width, h = height;
    const uint32_t cr = Channel(color.red), cg = Channel(color.green), cb = Channel(color.blue);
    const uint32_t alpha = static_cast<uint32_t>(color.alpha) & 0xFF;
    // Receives a position and its weight k from the walker. Positions outside the image are
    // dropped here, since the line is not clipped beforehand.
    auto plot = [&](int x, int y, uint32_t k) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        // Scales the weight by the colour's alpha: alpha 127 and k = 200 give (128 * 200) >> 8 =
        // 100. At alpha 255 the factor would be 256 / 256, so the step can be left out.
        if (alpha < 255)
            k = ((alpha + 1) * k) >> 8;
        if (k == 0)
            return;  // a zero weight leaves the pixel as it is
        uint32_t& d = p[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        d = SourceOver(d, cr, cg, cb, k);
    };

    WalkSmoothLine(x1, y1, x2, y2, plot);
    MarkBitsChanged();
}

void MemoryImage::FillSpansCoverage(const ScanSpan* spans, int count, const Color& color, DrawMode,
                                    const uint8_t* coverage, int coverageX, int coverageY, int coveragePitch, int)
{
    SettleBands();
    // Checked after settling, so even a call that draws nothing has run the kept operations.
    if (!spans || !coverage || count <= 0)
        return;
    uint32_t* p = GetPixels();
    const uint32_t cr = Channel(color.red), cg = Channel(color.green), cb = Channel(color.blue);
    const uint32_t alpha = static_cast<uint32_t>(color.alpha) & 0xFF;
    for (int i = 0; i < count; ++i) {
        const ScanSpan& s = spans[i];
        if (s.y < 0 || s.y >= height)
            continue;
        // Cuts the span to the image's columns; a span wholly outside gives from >= to and the
        // loop does not run.
        const int from = std::max(s.x, 0), to = std::min(s.x + s.width, width);
        for (int x = from; x < to; ++x) {
            // coverageX and coverageY are the image position of the coverage map's first byte. The
            // index is signed and not checked against the map, so the caller must supply a map
            // that covers every part of the spans inside the image.
            const uint32_t k = coverage[static_cast<std::ptrdiff_t>(s.y - coverageY) * coveragePitch + (x - coverageX)];
            // Adding 1 to k lets full coverage keep the whole alpha: 255 * 256 >> 8 = 255. Alpha
            // 200 with k = 127 gives 100, and k = 0 gives 0, which is skipped.
            const uint32_t a = (alpha * (k + 1)) >> 8;
            if (a < 1)
                continue;
            uint32_t& d = p[static_cast<size_t>(s.y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            d = SourceOver(d, cr, cg, cb, a);
        }
    }
    MarkBitsChanged();
}

void MemoryImage::Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, DrawMode mode)
{
    if (!source)
        return;
    // The kept blit carries the source pointer along with the other arguments. Nothing below may
    // run for it now.
    if (banded && banded->DeferBlit(source, x, y, sourceRect, color, mode))
        return;
    // Bands drawing from one source at once find it marked already and only read.
    if (!source->drawn)
        source->drawn = true;
    // A source that is not a memory image has no bits to read here, so it draws nothing, though it
    // has already been marked as drawn.
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src)
        return;
    if (mode == kDrawModeNormal)
        BlitNormal(src, x, y, sourceRect, color, mode);
    else if (mode == kDrawModeAdditive)
        BlitAdditive(src, x, y, sourceRect, color, mode);
}

void MemoryImage::BlitNormal(MemoryImage* src, int x, int y, const Rect& sourceRect, const Color& color, DrawMode)
{
    SettleBands();
    // FitBlit changes its rectangle in place, so it works on a copy of the caller's.
    Rect s = sourceRect;
    if (!FitBlit(this, src, x, y, s))
        return;
    // Taken before anything is written, so it describes the image as it was before the blit. It
    // selects the roads that blend without looking at the destination's alpha.
    const bool destOpaque = !hasTransparent && !hasPartialAlpha;
    const bool white = color.IsWhite();
    // Alpha counts found right stay so: the rectangle is counted out before the blit and
    // in again after it, so stamping a picture many times into a large image never
    // needs a look at every pixel for its flags. Onto an image counted wholly opaque the
    // opaque road writes opaque pixels only, so the counts stay 0 without a look.
    struct Recount {
        MemoryImage* image;
        Rect written;
        bool kept, opaque;
        // Runs on each way out of the blit, after MarkBitsChanged, and so records the new change
        // count. Marking the change later than this would make the counts look stale again.
        ~Recount()
        {
            if (opaque) {
                image->countedBits = image->bits;
                image->countedChange = image->changeCount;
            } else if (kept) {
                image->CountAlpha(written, 1);
            }
        }
    } recount{this, Rect(x, y, s.width, s.height), AlphaCountsKept(), false};
    // Requires valid counts of zero as well as the flags; without valid counts there is nothing to
    // carry over.
    recount.opaque = recount.kept && transparentCount == 0 && partialCount == 0 && destOpaque && white;
    // Must run before the first write, because the old pixels are then lost. With 10 transparent
    // pixels in the image, 4 of them in the rectangle and 1 there after the blit, the count goes
    // 10 - 4 + 1 = 7.
    if (recount.kept && !recount.opaque)
        CountAlpha(recount.written, -1);
    if (destOpaque && white) {
        // Runs of the source's alpha classes: opaque runs are copied, transparent
        // runs skipped, partial runs blended onto the opaque destination.
        uint32_t* p = GetPixels();
        // The test below relies on these flags; an out-of-date one could send pixels with alpha
        // down the plain copying road.
        src->UpdateAlphaFlags();
        if (!src->transparencyForced && !src->hasTransparent && !src->hasPartialAlpha && !src->InPaletteForm() &&
            src != this) {
            // Every source pixel is opaque: the whole rectangle is one run per
            // row, and rows of images of one width form one block.
            const uint32_t* sb = src->GetPixels();
            const int sw = src->GetWidth();
            if (s.x == 0 && x == 0 && s.width == sw && s.width == width) {
                // One copy is possible only because neither image has pixels between the rows of
                // the rectangle: 10 rows of 64 pixels are 2560 adjoining bytes.
                std::memcpy(p + static_cast<size_t>(y) * static_cast<size_t>(width),
                            sb + static_cast<size_t>(s.y) * static_cast<size_t>(sw),
                            static_cast<size_t>(s.height) * static_cast<size_t>(s.width) * 4);
            } else {
                for (int row = 0; row < s.height; ++row)
                    BlendKernels::CopyRow(p + static_cast<size_t>(y + row) * static_cast<size_t>(width) + x,
                                          sb + static_cast<size_t>(s.y + row) * static_cast<size_t>(sw) + s.x, s.width);
            }
            MarkBitsChanged();
            return;
        }
        // Holds one byte per source pixel: how many pixels from there on share its alpha class. A
        // rectangle may therefore start in the middle of a run. Each entry must be at least 1, or
        // the loops below would not advance.
        const uint8_t* runs = src->GetAlphaRunTable();
        const SourceReader in(src);
        const int sw = src->GetWidth();
        // This road needs 32-bit words in memory separate from the destination. Palette sources
        // and the image drawn onto itself go to the loop further down.
        if (in.bits && in.bits != p) {
            // Only transparent runs of some length are worth a step of their own: all
            // between them goes to one kernel that copies, blends and keeps by each
            // pixel's alpha.
            constexpr int kGap = 16;
            for (int row = 0; row < s.height; ++row) {
                const int sy = s.y + row;
                uint32_t* out = p + static_cast<size_t>(y + row) * static_cast<size_t>(width) + x;
                const size_t runRow = static_cast<size_t>(sy) * static_cast<size_t>(sw);
                const uint32_t* from = in.bits + runRow + static_cast<size_t>(s.x);
                const uint8_t* rowRuns = runs + runRow + static_cast<size_t>(s.x);
                int j = 0;
                while (j < s.width) {
                    if (A(from[j]) == 0) {
                        // A run can reach past the rectangle's right side, so its length is cut to
                        // what is left of the row.
                        j += std::min<int>(rowRuns[j], s.width - j);
                        continue;
                    }
                    // The alpha classes the region holds: 1 transparent, 2 opaque, 4 partial.
                    auto classOf = [](uint32_t a) { return a == 0 ? 1 : a == 255 ? 2 : 4; };
                    // Collects the classes seen as bits. For 5 opaque, 3 transparent, 8 partial
                    // and 20 transparent pixels, the region covers the first 16 with classes 2 | 1
                    // | 4 = 7; the last 20 end it and are skipped by the next pass.
                    int classes = classOf(A(from[j]));
                    int k = j + std::min<int>(rowRuns[j], s.width - j);
                    while (k < s.width) {
                        const int n = std::min<int>(rowRuns[k], s.width - k);
                        const uint32_t a = A(from[k]);
                        if (a == 0 && n >= kGap)
                            break;
                        classes |= classOf(a);
                        k += n;
                    }
                    // The two narrower kernels are used only when the whole region is of one
                    // class; one short transparent gap is enough to need the kernel that decides
                    // per pixel.
                    if (classes == 2)
                        BlendKernels::CopyRow(out + j, from + j, k - j);
                    else if (classes == 4)
                        BlendKernels::BlendOpaqueDest(out + j, from + j, k - j);
                    else
                        BlendKernels::BlendOrCopyOpaqueDest(out + j, from + j, k - j);
                    j = k;
                }
            }
            MarkBitsChanged();
            return;
        }
        for (int row = 0; row < s.height; ++row) {
            const int sy = s.y + row;
            uint32_t* out = p + static_cast<size_t>(y + row) * static_cast<size_t>(width) + x;
            const size_t runRow = static_cast<size_t>(sy) * static_cast<size_t>(sw);
            int j = 0;
            while (j < s.width) {
                const int sx = s.x + j;
                const uint32_t a = A(in.At(sx, sy));
                // Numbered differently from the bits above: here 0 is transparent, 1 opaque and 2
                // partial, and the values are only compared with each other.
                const int cls = a == 0 ? 0 : (a == 255 ? 1 : 2);
                // Neighbouring runs of one class (a run stops at 255 pixels) are
                // handled as one.
                int n = std::min<int>(runs[runRow + static_cast<size_t>(sx)], s.width - j);
                // An opaque stretch of 600 pixels is stored as runs of 255, 255 and 90, which this
                // joins into n = 600.
                while (j + n < s.width) {
                    const uint32_t na = A(in.At(sx + n, sy));
                    if ((na == 0 ? 0 : (na == 255 ? 1 : 2)) != cls)
                        break;
                    n += std::min<int>(runs[runRow + static_cast<size_t>(sx + n)], s.width - j - n);
                }
                if (a == 255) {
                    if (in.bits == p)  // the image onto itself: the rows may overlap
                        std::memmove(out + j, in.bits + runRow + static_cast<size_t>(sx), static_cast<size_t>(n) * 4);
                    else if (in.bits)
                        BlendKernels::CopyRow(out + j, in.bits + runRow + static_cast<size_t>(sx), n);
                    else
                        for (int k = 0; k < n; ++k)
                            out[j + k] = in.At(sx + k, sy);
                } else if (a != 0) {
                    if (in.bits) {
                        BlendKernels::BlendOpaqueDest(out + j, in.bits + runRow + static_cast<size_t>(sx), n);
                    } else {
                        for (int k = 0; k < n; ++k) {
                            const uint32_t c = in.At(sx + k, sy);
                            out[j + k] = OpaqueDestBlend(out[j + k], c, A(c));
                        }
                    }
                }
                // Also passes over transparent runs, which neither branch above writes.
                j += n;
            }
        }
    } else if (white) {
        // The destination may have alpha of its own, so the opaque shortcuts do not hold and each
        // visible source pixel is combined separately.
        uint32_t* p = GetPixels();
        const SourceReader in(src);
        for (int row = 0; row < s.height; ++row) {
            uint32_t* out = p + static_cast<size_t>(y + row) * static_cast<size_t>(width) + x;
            for (int j = 0; j < s.width; ++j) {
                const uint32_t c = in.At(s.x + j, s.y + row);
                const uint32_t a = A(c);
                if (a == 0)
                    continue;
                out[j] = SourceOver(out[j], R(c), G(c), B(c), a);
            }
        }
    } else {
        uint32_t* p = GetPixels();
        const SourceReader in(src);
        const uint32_t tA = static_cast<uint32_t>(color.alpha) & 0xFF;
        const uint32_t tr = Channel(color.red), tg = Channel(color.green), tb = Channel(color.blue);
        for (int row = 0; row < s.height; ++row) {
            uint32_t* out = p + static_cast<size_t>(y + row) * static_cast<size_t>(width) + x;
            // The kernel takes whole rows of separate 32-bit pixels; palette sources and
            // self-blits use the loop below.
            if (in.bits && in.bits != p) {
                BlendKernels::TintOver(out,
                                       in.bits + static_cast<size_t>(s.y + row) * static_cast<size_t>(in.stride) + s.x,
                                       s.width, tA, tr, tg, tb);
                continue;
            }
            for (int j = 0; j < s.width; ++j) {
                const uint32_t c = in.At(s.x + j, s.y + row);
                // The tint's alpha scales the pixel's: 128 and 200 give 25600 / 255 = 100.
                // Products that round down to 0 leave the destination untouched.
                const uint32_t m = tA * A(c) / 255;
                if (m < 1)
                    continue;
                // The shift divides by 256, so a channel of 255 under a tint of 255 comes out as
                // 254. The white road above avoids this by not scaling.
                out[j] = SourceOver(out[j], (R(c) * tr) >> 8, (G(c) * tg) >> 8, (B(c) * tb) >> 8, m);
            }
        }
    }
    // Has to stay the last step: the recount's destructor follows it and ties the counts to this
    // change.
    MarkBitsChanged();
}

void MemoryImage::BlitAdditive(MemoryImage* src, int x, int y, const Rect& sourceRect, const Color& color, DrawMode)
{
    SettleBands();
    Rect s = sourceRect;
    if (!FitBlit(this, src, x, y, s))
        return;
    uint32_t* p = GetPixels();
    const SourceReader in(src);
    const bool partial = src->hasPartialAlpha;
    const bool white = color.IsWhite();
    const uint32_t ca = static_cast<uint32_t>(color.alpha) & 0xFF;
    // The colour's alpha is folded into the tint, so alpha 0 makes all three factors 0 and a
    // tinted blit adds nothing.
    const uint32_t tr = ca * Channel(color.red) / 255, tg = ca * Channel(color.green) / 255,
                   tb = ca * Channel(color.blue) / 255;
    for (int row = 0; row < s.height; ++row) {
        uint32_t* out = p + static_cast<size_t>(y + row) * static_cast<size_t>(width) + x;
        if (in.bits) {
            const uint32_t* srcRow = in.bits + static_cast<size_t>(s.y + row) * static_cast<size_t>(in.stride) + s.x;
            if (white)
                BlendKernels::AddRow(out, srcRow, s.width, partial);
            else
                BlendKernels::AddRowTinted(out, srcRow, s.width, partial, tr, tg, tb);
            continue;
        }
        for (int j = 0; j < s.width; ++j) {
            const uint32_t c = in.At(s.x + j, s.y + row);
            uint32_t ar, ag, ab;
            if (white) {
                ar = R(c);
                ag = G(c);
                ab = B(c);
            } else {
                // Only palette sources reach this loop. A red of 200 with tr = 100 adds 20000 >> 8
                // = 78.
                ar = (R(c) * tr) >> 8;
                ag = (G(c) * tg) >> 8;
                ab = (B(c) * tb) >> 8;
            }
            // Scales by the pixel's own alpha after the tint: 78 at alpha 128 becomes 39. Without
            // the flag the colour is added in full and the pixel's alpha is not read.
            if (partial) {
                const uint32_t sA = A(c);
                ar = (ar * sA) >> 8;
                ag = (ag * sA) >> 8;
                ab = (ab * sA) >> 8;
            }
            const uint32_t d = out[j];
            // Each sum is capped before it is shifted into place, as a carry would change the next
            // channel. The destination's alpha bits are kept.
            out[j] = (d & 0xFF000000u) | (Saturate(R(d) + ar) << 16) | (Saturate(G(d) + ag) << 8) | Saturate(B(d) + ab);
        }
    }
    MarkBitsChanged();
}

}  // namespace Lumo
