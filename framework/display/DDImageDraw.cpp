// The choice of road for each drawing operation of a surface image: the 3D screen,
// the locked surface, or the memory bits.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/RectD.h"
#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDImagePixels.h"
#include "display/DDInterface.h"
#include "graphics/LineWalk.h"

namespace Lumo {

// Returns true once the polygon has gone to the 3D renderer. False means that nothing was drawn,
// so the caller still has to fill the shape itself.
bool DDImage::TryFillPolygon(const PolygonPoint* points, int count, const Rect& clip, const Color& color, DrawMode mode,
                             int offsetX, int offsetY, bool)
{
    if (IsScreen3D()) {
        display->renderer->FillPolygon(points, count, &clip, mode, offsetX, offsetY, color);
        return true;
    }
    return false;
}

// Takes the first road that is open: the 3D renderer, then the locked surface, then the memory
// bits of the base class. DrawLine sends its horizontal and vertical lines here too, so the road
// is chosen again for them.
void DDImage::FillRect(const Rect& rect, const Color& color, DrawMode mode)
{
    if (IsScreen3D()) {
        display->renderer->FillRect(rect, color, mode);
        return;
    }
    if (SurfaceRoadAllowed()) {
        // writeSerial stands for the surface's content. If it is unchanged after the drawer ran,
        // nothing reached the surface and the memory copies still match it, so they are kept. A
        // mode that is neither normal nor additive calls no drawer.
        const int32_t before = writeSerial;
        if (mode == kDrawModeNormal)
            FillRectNormal(rect, color);
        else if (mode == kDrawModeAdditive)
            FillRectAdditive(rect, color);
        if (writeSerial != before)
            DropMemoryCopies();
        return;
    }
    MemoryImage::FillRect(rect, color, mode);
}

// The surface road splits in two. Straight lines become fills, and slanted ones are walked pixel
// by pixel by DrawLineNormal or DrawLineAdditive. Those two leave the memory copies alone, so
// dropping them is this method's task.
void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode)
{
    if (IsScreen3D()) {
        display->renderer->DrawLine(mode, x1, y1, x2, y2, color);
        return;
    }
    if (SurfaceRoadOpaque()) {
        // The comparison is exact: (2, 5) to (9, 5) is a fill, while (2, 5) to (9, 5.01) is walked
        // as a slanted line. FillRect drops the memory copies itself, hence the early return.
        if (y1 == y2 || x1 == x2) {
            // Horizontal and vertical lines are rectangle fills over the pixels they cover.
            FillRect(StraightLineRect(x1, y1, x2, y2), color, mode);
            return;
        }
        UpdateAlphaFlags();
        const int32_t before = writeSerial;
        if (mode == kDrawModeNormal)
            DrawLineNormal(x1, y1, x2, y2, color);
        else if (mode == kDrawModeAdditive)
            DrawLineAdditive(x1, y1, x2, y2, color);
        if (writeSerial != before)
            DropMemoryCopies();
        return;
    }
    MemoryImage::DrawLine(x1, y1, x2, y2, color, mode);
}

// On the 3D screen this makes the same renderer call as DrawLine. Only the surface and memory
// roads have smooth drawers of their own.
void DDImage::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode)
{
    if (IsScreen3D()) {
        display->renderer->DrawLine(mode, x1, y1, x2, y2, color);
        return;
    }
    if (SurfaceRoadOpaque()) {
        // A straight line goes to the same fill as in DrawLine, so it gets no softened edge even
        // when its coordinates are fractional.
        if (y1 == y2 || x1 == x2) {
            FillRect(StraightLineRect(x1, y1, x2, y2), color, mode);
            return;
        }
        const int32_t before = writeSerial;
        if (mode == kDrawModeNormal)
            DrawLineSmoothNormal(x1, y1, x2, y2, color);
        else if (mode == kDrawModeAdditive)
            DrawLineSmoothAdditive(x1, y1, x2, y2, color);
        if (writeSerial != before)
            DropMemoryCopies();
        return;
    }
    MemoryImage::DrawLineSmooth(x1, y1, x2, y2, color, mode);
}

// Blends one colour into the spans, weighted by a byte of coverage per pixel. coverageX and
// coverageY are the image position of the map's first byte, and coveragePitch is the map's row
// length in bytes. On a locked surface the mode is ignored and the colour is always blended over
// the old pixel.
void DDImage::FillSpansCoverage(const ScanSpan* spans, int count, const Color& color, DrawMode mode,
                                const uint8_t* coverage, int coverageX, int coverageY, int coveragePitch, int)
{
    if (count <= 0 || !spans || !coverage)
        return;
    if (IsScreen3D()) {
        FillSpansCoverage3D(const_cast<ScanSpan*>(spans), count, color, mode, coverage, coverageX, coverageY,
                            coveragePitch);
        return;
    }
    (void)mode;
    if (noSoftwareAccess || !Lock())
        return;
    SurfacePixels::Target t(lockDesc);
    if (t.Drawable()) {
        const uint32_t alpha = SurfacePixels::Channel(color.alpha);
        // The colour is scaled into each channel's own bit position once, before the loops. With a
        // red mask of 0xF800 and a red of 128 the product shifts down to 0x7C00, and the mask
        // leaves 0x7800, which is level 15 of 31.
        uint32_t packed[3];
        for (int c = 0; c < 3; ++c)
            packed[c] = ((t.m[c] * SurfacePixels::ColorChannel(color, c)) >> 8) & t.m[c];
        for (int i = 0; i < count; ++i) {
            const ScanSpan& s = spans[i];
            // The spans come clipped from the polygon fill; a stray one is cut to the
            // surface rather than written past it.
            if (s.y < 0 || s.y >= height)
                continue;
            // The range is half open, so a span with x = -3 and width 10 covers columns 0 to 6.
            const int from = std::max(s.x, 0), to = std::min(s.x + s.width, static_cast<int>(width));
            for (int x = from; x < to; ++x) {
                // With the map's origin at (10, 20) and a pitch of 64, pixel (12, 21) reads byte
                // 66. Only the surface's bounds are checked here, so the spans must also lie
                // within the map.
                const uint32_t c =
                    coverage[static_cast<std::ptrdiff_t>(s.y - coverageY) * coveragePitch + (x - coverageX)];
                // Adding 1 to the coverage lets full coverage keep the whole alpha: 255 and 255
                // give 255, while coverage 0 gives 0 for any alpha. The weight stays below 256, so
                // the old pixel's share never reaches zero.
                const uint32_t a = ((c + 1) * alpha) >> 8;
                const uint32_t d = t.Get(x, s.y);
                uint32_t out = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    // The channel stays in place, so the product is kept in 64 bits.
                    const uint64_t v = (uint64_t{d & t.m[ch]} * (256 - a) + uint64_t{packed[ch]} * a) >> 8;
                    out |= static_cast<uint32_t>(v) & t.m[ch];
                }
                t.Put(x, s.y, out);
            }
        }
    }
    // The copies are dropped without a look at writeSerial, even when no span touched the surface.
    Unlock();
    DropMemoryCopies();
}

// Copies between two surfaces with DirectDraw's own Blt. With keyed set, source pixels that match
// the source surface's colour key are skipped. The memory copies are not dropped here.
void DDImage::DirectBlit(DDImage* source, const RECT& destRect, const RECT& sourceRect, bool keyed)
{
    if (!surface)
        return;
    IDirectDrawSurface* from = source->GetSurface();
    if (!from)
        return;
    // DirectDraw does not blit to a locked surface, so a lock that is held is released for the
    // copy and taken again below. lockCount stays as it is, which keeps the Unlock calls of the
    // outer holders in balance.
    if (lockCount > 0)
        surface->Unlock(nullptr);
    DDBLTFX fx{};
    fx.dwSize = kDDBltFxSize;
    // Blt takes pointers to non-const rectangles, so it is given local copies.
    RECT d = destRect, s = sourceRect;
    surface->Blt(&d, from, &s, DDBLT_WAIT | (keyed ? DDBLT_KEYSRC : 0), &fx);
    ++writeSerial;
    if (lockCount > 0) {
        // The surface memory may lie elsewhere after the new lock, so the description is filled
        // afresh. A pixel pointer read from lockDesc before this call must not be used after it.
        // DirectDraw needs dwSize set before Lock.
        lockDesc = DDSURFACEDESC{};
        lockDesc.dwSize = kDDSurfaceDescSize;
        surface->Lock(nullptr, &lockDesc, DDLOCK_WAIT, nullptr);
    }
}

void DDImage::Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, DrawMode mode)
{
    if (!source)
        return;
    source->drawn = true;
    if (IsScreen3D()) {
        auto* dd = dynamic_cast<DDImage*>(source);
        // A plain surface copy can neither tint, add nor blend. It is therefore kept for a source
        // that has a surface, in normal mode with a white colour and no partly transparent pixels.
        // The source's flags are brought up to date before they are read.
        if (dd && dd->surface && mode == kDrawModeNormal && color.IsWhite()) {
            dd->UpdateAlphaFlags();
            if (!dd->hasPartialAlpha) {
                DirectBlit(
                    dd, RECT{x, y, x + sourceRect.width, y + sourceRect.height},
                    RECT{sourceRect.x, sourceRect.y, sourceRect.x + sourceRect.width, sourceRect.y + sourceRect.height},
                    dd->hasTransparent);
                return;
            }
        }
        // All other sources go through the renderer, which takes a MemoryImage. An image of
        // another kind draws nothing here.
        if (auto* mem = dynamic_cast<MemoryImage*>(source))
            display->renderer->Blit(*mem, static_cast<float>(x), static_cast<float>(y), sourceRect, color, mode);
        return;
    }
    if (SurfaceRoadAllowed(true)) {
        const int32_t before = writeSerial;
        if (mode == kDrawModeNormal)
            BlitNormal(source, x, y, sourceRect, color);
        else if (mode == kDrawModeAdditive)
            BlitAdditive(source, x, y, sourceRect, color);
        if (writeSerial != before)
            DropMemoryCopies();
        return;
    }
    MemoryImage::Blit(source, x, y, sourceRect, color, mode);
}

// Draws at a fractional position, cut to clip. The 3D road sorts the picture into wholly visible,
// partly visible and out of sight.
void DDImage::BlitSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                           const Color& color, DrawMode mode)
{
    if (!source)
        return;
    source->drawn = true;
    if (IsScreen3D()) {
        auto* mem = dynamic_cast<MemoryImage*>(source);
        if (!mem)
            return;
        const RectD dest(x, y, sourceRect.width, sourceRect.height);
        const RectD cut = RectD::Intersection(dest, RectD(clip.x, clip.y, clip.width, clip.height));
        // An intersection as large as the picture means the clip cuts nothing, so the call without
        // a clip will do. At x = 10.5 with a width of 32, a clip from 0 to 640 leaves all 32,
        // while one from 0 to 40 leaves 29.5 and needs the clipped call.
        if (cut.width == dest.width && cut.height == dest.height)
            display->renderer->Blit(*mem, x, y, sourceRect, color, mode);
        else if (cut.width > 0 && cut.height > 0)
            display->renderer->BlitSubpixel(*mem, x, y, sourceRect, &clip, color, mode);
        return;
    }
    // A turn by angle 0 about (0, 0) is a plain sub-pixel blit with clipping. BlitWithRotation
    // then chooses between the surface and the memory bits.
    BlitWithRotation(source, x, y, sourceRect, clip, color, mode, 0.0, 0.0f, 0.0f);
}

void DDImage::BlitMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color, DrawMode mode)
{
    if (!source)
        return;
    if (IsScreen3D()) {
        if (auto* mem = dynamic_cast<MemoryImage*>(source))
            display->renderer->BlitMirrored(sourceRect, *mem, static_cast<float>(x), static_cast<float>(y), color,
                                            mode);
        return;
    }
    // No road is chosen at this point: off the 3D screen the mirrored drawers are called directly,
    // and the memory copies go only if writeSerial moved.
    const int32_t before = writeSerial;
    if (mode == kDrawModeNormal)
        BlitMirroredNormal(source, x, y, sourceRect, color);
    else if (mode == kDrawModeAdditive)
        BlitMirroredAdditive(source, x, y, sourceRect, color);
    if (writeSerial != before)
        DropMemoryCopies();
}

// Draws the source through a matrix. The mode reaches only the 3D renderer. The software
// rasterizer works on the locked surface and is the only one to receive the caller's bilinear
// choice.
void DDImage::BlitTransformed(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                              const Color& color, DrawMode mode, const Rect& sourceRect, bool bilinear)
{
    if (!source)
        return;
    source->drawn = true;
    if (IsScreen3D()) {
        if (auto* mem = dynamic_cast<MemoryImage*>(source))
            display->renderer->BlitTransformed(*mem, &clip, color, mode, sourceRect, matrix, x, y, true);
        return;
    }
    auto* mem = dynamic_cast<MemoryImage*>(source);
    if (!mem || !Lock())
        return;
    // The pixel pointer is passed as 32-bit words whatever the depth, so the format code has to
    // tell the rasterizer the true layout. lPitch counts bytes.
    const PixelFormatCode code = LockedFormatCode();
    // A 16-bit layout without fillers is left alone.
    if (code != 0 && lockDesc.lpSurface)
        RasterizeTransformed(mem, x, y, matrix, clip, color, sourceRect, bilinear,
                             static_cast<uint32_t*>(lockDesc.lpSurface), lockDesc.lPitch, code);
    Unlock();
    DropMemoryCopies();
}

// Draws textured triangles along the same roads as BlitTransformed. Here clip and bilinear go only
// to the software rasterizer, and the mode only to the 3D renderer.
void DDImage::BlitTriangles(Image* source, const TexVertex (*triangles)[3], int count, const Rect& clip,
                            const Color& color, DrawMode mode, float offsetX, float offsetY, bool bilinear)
{
    if (!source)
        return;
    source->drawn = true;
    if (IsScreen3D()) {
        if (auto* mem = dynamic_cast<MemoryImage*>(source))
            display->renderer->DrawTriangles(*mem, color, triangles, count, mode, offsetX, offsetY);
        return;
    }
    auto* mem = dynamic_cast<MemoryImage*>(source);
    if (!mem || !Lock())
        return;
    const PixelFormatCode code = LockedFormatCode();
    if (code != 0 && lockDesc.lpSurface)
        RasterizeTriangles(mem, triangles, count, clip, color, offsetX, offsetY, bilinear,
                           static_cast<uint32_t*>(lockDesc.lpSurface), lockDesc.lPitch, code);
    Unlock();
    DropMemoryCopies();
}

// Works on the 3D screen alone and draws nothing elsewhere. Both images must be memory images, or
// the call is dropped.
void DDImage::BlitDualTexture(Image* source, int x, int y, const Rect& sourceRect, const Color& color, DrawMode mode,
                              Image* second, float u0, float v0, float u1, float v1, int combine)
{
    if (IsScreen3D()) {
        UpdateAlphaFlags();
        auto* mem = dynamic_cast<MemoryImage*>(source);
        auto* mem2 = dynamic_cast<MemoryImage*>(second);
        if (mem && mem2)
            display->renderer->BlitDualTexture(*mem, *mem2, static_cast<float>(x), static_cast<float>(y), sourceRect,
                                               color, mode, u0, v0, u1, v1, combine);
    }
}

// Has an effect only on the 3D screen, where the texture coordinates are handed on unchanged.
void DDImage::BlitTextureUV(Image* source, float x, float y, float w, float h, const Color& color, DrawMode mode, bool,
                            float u0, float v0, float u1, float v1)
{
    if (IsScreen3D()) {
        UpdateAlphaFlags();
        if (auto* mem = dynamic_cast<MemoryImage*>(source))
            display->renderer->BlitTextureUV(*mem, x, y, w, h, color, mode, u0, v0, u1, v1);
    }
}

// Needs at least one span, since the first one seeds the box; FillSpansCoverage has already turned
// empty lists away. The spans are moved in place, so the caller's array holds box coordinates
// afterwards.
void DDImage::FillSpansCoverage3D(ScanSpan* spans, int count, const Color& color, DrawMode mode,
                                  const uint8_t* coverage, int coverageX, int coverageY, int coveragePitch)
{
    // The spans' box is filled in a memory image and that is blitted onto the screen.
    int left = spans[0].x, right = spans[0].x + spans[0].width - 1, top = spans[0].y, bottom = spans[0].y;
    // right and bottom are inclusive: a span at x = 10 with width 5 ends at 14, and the box width
    // is 14 - 10 + 1 = 5.
    for (int i = 1; i < count; ++i) {
        left = std::min(left, spans[i].x);
        right = std::max(right, spans[i].x + spans[i].width - 1);
        top = std::min(top, spans[i].y);
        bottom = std::max(bottom, spans[i].y);
    }
    const int w = right - left + 1, h = bottom - top + 1;
    if (w <= 0 || h <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        spans[i].x -= left;
        spans[i].y -= top;
    }
    MemoryImage box(nullptr);
    box.Create(w, h);
    // The map's origin moves by the same amount as the spans, so each pixel still finds its own
    // byte. With left = 105, x = 110 and coverageX = 100 become 5 and -5, and the distance stays
    // 10.
    box.FillSpansCoverage(spans, count, color, mode, coverage, coverageX - left, coverageY - top, coveragePitch, 0);
    // The colour is already in the box, so the blit uses white to avoid tinting it twice.
    Blit(&box, left, top, Rect(0, 0, w, h), Color::White, mode);
    // The box dies with this call, so its textures are released while it still exists and after
    // the blit that needs them.
    display->renderer->ReleaseImageTextures(box);
}

}  // namespace Lumo
