// Stretched blits into a surface image: DirectDraw's stretch between two surface
// images, the nearest-pixel stretch into the locked surface (also mirrored), and the
// filtered stretch through a temporary memory image.
#include <algorithm>
#include <atomic>
#include <memory>

#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDImagePixels.h"
#include "display/DDInterface.h"
#include "platform/debug.h"

namespace Lumo {

using namespace SurfacePixels;

namespace {

// The destination cut by the clip, and the part of the source that lands in it (the
// mirrored form takes what is cut on the right from the left of the source).
bool MapStretch(const Rect& dest, const Rect& sourceRect, const Rect& clip, bool mirrored, Rect& clipped, RectD& source)
{
    // The cut is written before the size test, so clipped holds a value even when the method
    // returns false.
    clipped = Rect::Intersection(dest, clip);
    if (dest.width <= 0 || dest.height <= 0)
        return false;
    // Source pixels per destination pixel. The test above keeps an empty destination from dividing
    // by zero.
    const double sx = static_cast<double>(sourceRect.width) / dest.width;
    const double sy = static_cast<double>(sourceRect.height) / dest.height;
    // With a source 50 wide at 0, a destination 100 wide at 0 and a clip keeping the first 80
    // columns, sx is 0.5. The plain form starts at source 0, the mirrored one at 0.5 * 20 = 10.
    const double left = mirrored ? sourceRect.x + sx * (dest.x + dest.width - clipped.x - clipped.width)
                                 : sourceRect.x + sx * (clipped.x - dest.x);
    // The size shrinks by the scaled amount that was cut: 50 + 0.5 * (80 - 100) = 40 source
    // columns in the same example.
    source = RectD(left, sourceRect.y + sy * (clipped.y - dest.y), sourceRect.width + sx * (clipped.width - dest.width),
                   sourceRect.height + sy * (clipped.height - dest.height));
    return clipped.width > 0 && clipped.height > 0 && source.width > 0 && source.height > 0;
}

}  // namespace

// Chooses between the renderer, DirectDraw's own stretch, the locked nearest-pixel stretch, a
// filtered temporary and the base class. The quick flag gives up filtering and matters only off
// the 3D screen.
void DDImage::BlitStretched(Image* sourceImage, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                            const Color& color, DrawMode mode, bool quick)
{
    if (!sourceImage)
        return;
    // Set before the clipping, so a source whose stretch is cut away entirely is marked as well.
    sourceImage->drawn = true;
    UpdateAlphaFlags();
    if (IsScreen3D()) {
        // The renderer receives the uncut rectangles together with the clip, so MapStretch is not
        // used here. A source that is not a MemoryImage draws nothing.
        if (auto* mem = dynamic_cast<MemoryImage*>(sourceImage))
            display->renderer->BlitStretched(sourceRect, destRect, *mem, clip, color, mode, false);
        return;
    }
    Rect clipped;
    RectD source;
    if (!MapStretch(destRect, sourceRect, clip, false, clipped, source))
        return;
    auto* mem = dynamic_cast<MemoryImage*>(sourceImage);
    if (!mem)
        return;

    if (quick) {
        auto* dd = dynamic_cast<DDImage*>(sourceImage);
        // DirectDraw's stretch copies pixels without tint or blending, so it is used only for a
        // white colour in normal mode.
        if (dd && color.IsWhite() && mode == kDrawModeNormal) {
            // The source's flags are refreshed first because the next test and the choice of
            // colour key read them.
            dd->UpdateAlphaFlags();
            if (!dd->hasPartialAlpha && dd->GetSurface() && GetSurface()) {
                // DirectDraw refuses to blit to a locked surface, so an outstanding lock is
                // dropped while lockCount keeps its value.
                if (lockCount > 0)
                    surface->Unlock(nullptr);
                DDBLTFX fx{};
                fx.dwSize = kDDBltFxSize;
                // The casts drop fractions, so a source from 10.75 to 50.5 is read from column 10
                // up to, but not including, column 50.
                RECT from{static_cast<LONG>(source.x), static_cast<LONG>(source.y),
                          static_cast<LONG>(source.x + source.width), static_cast<LONG>(source.y + source.height)};
                RECT to{clipped.x, clipped.y, clipped.x + clipped.width, clipped.y + clipped.height};
                surface->Blt(&to, dd->surface, &from, DDBLT_WAIT | (dd->hasTransparent ? DDBLT_KEYSRC : 0), &fx);
                if (lockCount > 0) {
                    // The lock is taken again to match lockCount. The description is filled afresh
                    // because the surface's address can change between locks.
                    lockDesc = DDSURFACEDESC{};
                    lockDesc.dwSize = kDDSurfaceDescSize;
                    surface->Lock(nullptr, &lockDesc, DDLOCK_WAIT, nullptr);
                }
                DropMemoryCopies();
                return;
            }
        }
        StretchLocked(mem, clipped, source, color, mode, false);
        return;
    }

    if (SurfaceRoadOpaque()) {
        // The temporary is only as large as the visible part, so clipped pixels are not filtered.
        // Colour and mode are left to the Blit that follows.
        auto temporary = std::make_unique<MemoryImage>(registry);
        temporary->Create(clipped.width, clipped.height);
        temporary->BlitStretchedFiltered(mem, Rect(0, 0, clipped.width, clipped.height), source);
        Blit(temporary.get(), clipped.x, clipped.y, Rect(0, 0, clipped.width, clipped.height), color, mode);
        temporary.reset();
        DropMemoryCopies();
        return;
    }
    // The base class gets the original rectangles and the clip, not the values cut above, which
    // would otherwise be clipped twice.
    MemoryImage::BlitStretched(sourceImage, destRect, sourceRect, clip, color, mode, false);
}

// The last parameter is ignored: off the 3D screen a mirrored stretch takes the nearest-pixel path
// whatever the caller asks for.
void DDImage::BlitStretchedMirrored(Image* sourceImage, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                                    const Color& color, DrawMode mode, bool)
{
    if (!sourceImage)
        return;
    sourceImage->drawn = true;
    UpdateAlphaFlags();
    if (IsScreen3D()) {
        if (auto* mem = dynamic_cast<MemoryImage*>(sourceImage))
            display->renderer->BlitStretched(sourceRect, destRect, *mem, clip, color, mode, true);
        return;
    }
    Rect clipped;
    RectD source;
    if (!MapStretch(destRect, sourceRect, clip, true, clipped, source))
        return;
    auto* mem = dynamic_cast<MemoryImage*>(sourceImage);
    if (!mem)
        return;
    StretchLocked(mem, clipped, source, color, mode, true);
}

// Walks the source in 16.16 fixed point and blends each chosen pixel into the locked surface. The
// destination must have a positive size, which MapStretch has checked for both callers.
void DDImage::StretchLocked(MemoryImage* source, const Rect& dest, const RectD& sr, const Color& color, DrawMode mode,
                            bool mirrored)
{
    source->UpdateAlphaFlags();
    if (!Lock())
        return;
    const uint32_t* words = source->GetPremultipliedCopy(*display);
    // For a palette image the words are the converted palette and the indices select from it;
    // otherwise the words are the pixels themselves.
    const uint8_t* indices = source->InPaletteForm() ? source->colorIndices : nullptr;
    Target t(lockDesc);
    Channels ch(*display);
    if (words && t.Drawable() && ch.Ready() && source->width > 0 && source->height > 0) {
        const int32_t x0 = static_cast<int32_t>(sr.x * 65536), y0 = static_cast<int32_t>(sr.y * 65536);
        // Stretching 50 source columns over 100 gives a step of 32768, half a pixel, so each
        // source column is used twice.
        const int32_t xstep = static_cast<int32_t>(sr.width * 65536 / dest.width);
        const int32_t ystep = static_cast<int32_t>(sr.height * 65536 / dest.height);
        const bool white = color.IsWhite();
        const uint32_t ta = Channel(color.alpha);
        uint32_t tc[3];
        // The tint is multiplied by its alpha once here, matching the premultiplied source: a
        // channel of 200 with alpha 128 becomes 100.
        for (int c = 0; c < 3; ++c)
            tc[c] = ColorChannel(color, c) * ta / 255;
        const int maxX = source->width - 1, maxY = source->height - 1;
        int32_t v = y0;
        for (int r = 0; r < dest.height; ++r, v += ystep) {
            // The clamp keeps rounding, or a source rectangle reaching past the image, from
            // reading outside the pixels.
            const int sy = std::clamp(v >> 16, 0, maxY);
            const size_t row = static_cast<size_t>(sy) * static_cast<size_t>(source->width);
            const int dy = dest.y + r;
            int32_t u = x0;
            for (int i = 0; i < dest.width; ++i, u += xstep) {
                const int sx = std::clamp(u >> 16, 0, maxX);
                const uint32_t s = indices ? words[indices[row + sx]] : words[row + sx];
                // Mirroring reverses only the writing side; the source is still read from left to
                // right.
                const int dx = mirrored ? dest.x + dest.width - 1 - i : dest.x + i;
                const uint32_t d = t.Get(dx, dy);
                uint32_t out = 0;
                if (mode == kDrawModeNormal) {
                    if (white) {
                        const uint32_t a = s >> 24;
                        if (a == 0)
                            continue;
                        out = s;
                        // The source is already multiplied by its alpha, so only the surface pixel
                        // is scaled. The mask removes the bits the shift pushes into the channel
                        // below.
                        for (int c = 0; c < 3; ++c)
                            out += (((d & t.m[c]) * (256 - a)) >> 8) & t.m[c];
                    } else {
                        const uint32_t a = (s >> 24) * ta / 255;
                        if (a == 0)
                            continue;
                        for (int c = 0; c < 3; ++c)
                            out += (((s & t.m[c]) * tc[c] + (d & t.m[c]) * (256 - a)) >> 8) & t.m[c];
                    }
                } else if (mode == kDrawModeAdditive) {
                    if (s == 0)
                        continue;
                    for (int c = 0; c < 3; ++c) {
                        const uint32_t m = t.m[c], sh = ch.Shift(c);
                        const uint32_t i_c =
                            white ? ((d & m) + (s & m)) >> sh : ((d & m) >> sh) + ((((s & m) >> sh) * tc[c]) >> 8);
                        // Channels are added as small numbers and limited by Sat before being
                        // shifted back, since a sum above the channel's maximum would carry into
                        // its neighbour.
                        out |= ch.Sat(c, i_c) << sh;
                    }
                } else {
                    // Modes other than normal and additive leave the surface unchanged.
                    continue;
                }
                t.Put(dx, dy, out);
            }
        }
    }
    // Reached even when the tests above rejected the pixels, so the successful Lock is balanced.
    Unlock();
    DropMemoryCopies();
}

}  // namespace Lumo
