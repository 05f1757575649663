// One-pixel, additive and anti-aliased lines written into a locked surface. The pixels
// visited are those of the memory image's lines; the arithmetic is the surface's.
#include <algorithm>
#include <cmath>

#include "display/DDImage.h"
#include "display/DDImagePixels.h"
#include "display/DDInterface.h"
#include "graphics/LineWalk.h"

namespace Lumo {

using namespace SurfacePixels;

// Blends or sets the pixels of a slanted line. The memory copies are left to DrawLine, which
// compares writeSerial around the call.
void DDImage::DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color)
{
    // Lock comes last in the test, so no early return leaves a lock behind.
    if (noSoftwareAccess || !GetSurface() || !Lock())
        return;
    Target t(lockDesc);
    if (t.Drawable()) {
        // The caller clipped the end points; the walk is still kept on the surface.
        auto inside = [this](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };
        const uint32_t a = Channel(color.alpha);
        // At full alpha the pixel value is the same along the whole line, so the surface is
        // written without being read.
        if (a == 255) {
            // Half the mask is added before the shift to round the result. A blue of 200 with mask
            // 0x1F gives (200 * 31 + 15) >> 8 = 24.
            uint32_t value = 0;
            for (int c = 0; c < 3; ++c)
                value |= ((ColorChannel(color, c) * t.m[c] + (t.m[c] >> 1)) >> 8) & t.m[c];
            WalkLine(x1, y1, x2, y2, true, [&](int x, int y) {
                if (inside(x, y))
                    t.Put(x, y, value);
            });
        } else {
            // The colour's share is the same for each pixel, so it is worked out once. Added to
            // the old pixel's share, it cannot carry into the next channel: at alpha 128, full
            // blue over a blue of 31 gives 15 + 15 = 30.
            uint32_t s = 0;
            for (int c = 0; c < 3; ++c)
                s += ((((a * ColorChannel(color, c) + 128) >> 8) * t.m[c] + (t.m[c] >> 1)) >> 8) & t.m[c];
            WalkLine(x1, y1, x2, y2, true, [&](int x, int y) {
                if (!inside(x, y))
                    return;
                const uint32_t d = t.Get(x, y);
                uint32_t out = s;
                for (int c = 0; c < 3; ++c)
                    out += (((d & t.m[c]) * (256 - a) + (t.m[c] >> 1)) >> 8) & t.m[c];
                t.Put(x, y, out);
            });
        }
    }
    Unlock();
}

// Adds the alpha-weighted colour to each pixel, with the display's tables holding every channel at
// its maximum. Without all three tables nothing is drawn.
void DDImage::DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    if (noSoftwareAccess || !GetSurface() || !Lock())
        return;
    Target t(lockDesc);
    Channels ch(*display);
    if (t.Drawable() && ch.Ready()) {
        const uint32_t a = Channel(color.alpha);
        // The amount is brought to the channel's width first: alpha 128 and red 200 give 100,
        // which is 12 in a 5-bit channel.
        uint32_t add[3];
        for (int c = 0; c < 3; ++c)
            add[c] = ((a * ColorChannel(color, c)) / 255) >> ch.Drop(c);
        WalkLine(x1, y1, x2, y2, true, [&](int x, int y) {
            if (x < 0 || y < 0 || x >= width || y >= height)
                return;
            // Each channel is shifted down to bit 0 before the addition, so a sum has room to pass
            // the maximum and be cut: 25 + 12 = 37 becomes 31 in 5 bits.
            const uint32_t p = t.Get(x, y);
            uint32_t out = 0;
            for (int c = 0; c < 3; ++c)
                out |= ch.Sat(c, ((p & t.m[c]) >> ch.Shift(c)) + add[c]) << ch.Shift(c);
            t.Put(x, y, out);
        });
    }
    Unlock();
}

void DDImage::DrawLineSmoothNormal(double x1, double y1, double x2, double y2, const Color& color)
{
    if (!GetSurface() || !Lock())
        return;
    Target t(lockDesc);
    if (t.Drawable()) {
        const uint32_t alpha = Channel(color.alpha);
        uint32_t packed = 0;
        for (int c = 0; c < 3; ++c)
            packed |= ((ColorChannel(color, c) * t.m[c]) >> 8) & t.m[c];
        // Zero here means 32-bit pixels or an unusual 16-bit layout, and sends plot to one of its
        // per-channel branches.
        const uint32_t K = t.SpreadMask();
        const uint32_t spreadColor = K ? Spread(packed, K) : 0;
        auto plot = [&](int x, int y, uint32_t w) {
            if (x < 0 || y < 0 || x >= width || y >= height)
                return;
            // The line's alpha scales the weight of the pixel: alpha 127 turns a weight of 200
            // into 100.
            if (alpha < 255)
                w = ((alpha + 1) * w) >> 8;
            const uint32_t d = t.Get(x, y);
            uint32_t out = 0;
            if (t.bits == 32) {
                for (int shift : {16, 8, 0}) {
                    const uint32_t cc = (packed >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                    out |= (((cc * w + dc * (256 - w)) >> 8) & 0xFF) << shift;
                }
            } else if (K) {
                // Spreading leaves gaps between the channels, so one multiplication by a weight of
                // at most 32 scales all three without overlap. Weights lose their low 3 bits: 100
                // becomes 12 for the colour and 19 for the old pixel.
                out = Fold(((spreadColor * (w >> 3)) >> 5) & K) + Fold(((Spread(d, K) * ((256 - w) >> 3)) >> 5) & K);
            } else {
                for (int c = 0; c < 3; ++c)
                    out |= (((d & t.m[c]) * (256 - w) + (packed & t.m[c]) * w) >> 8) & t.m[c];
            }
            t.Put(x, y, out);
        };

        WalkSmoothLine(x1, y1, x2, y2, plot);
    }
    Unlock();
}

void DDImage::DrawLineSmoothAdditive(double, double, double, double, const Color&) {}

}  // namespace Lumo
