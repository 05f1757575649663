// The rotated (and sub-pixel) blit into a locked surface: inverse mapping in 16.16
// fixed point, rows clipped so that every bilinear sample lies inside the source
// rectangle, and the blend or add of the alpha-weighted sample in the surface format.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDImagePixels.h"
#include "display/DDInterface.h"
#include "platform/debug.h"

namespace Lumo {

using namespace SurfacePixels;

namespace {

// Narrows the drawn part [s, e] of a row by one coordinate (u or v) stepping by
// delta from start, inside a source extent of size pixels; false when the row is out.
bool ClipAxis(int32_t start, int32_t delta, int32_t size, bool isU, int32_t& s, int32_t& e)
{
    const int64_t whole = static_cast<int64_t>(size) << 16;
    if (delta > 0) {
        if ((start >> 16) >= size - 1)
            return false;
        const int64_t first = (0x10000 - int64_t{start}) / delta;
        if (isU) {
            if (first > 0)
                s = static_cast<int32_t>(first);
        } else {
            s = std::max<int64_t>(s, first);
        }
        e = static_cast<int32_t>(std::min<int64_t>(e, (whole - start - 0x17FFF) / delta));
    } else if (delta < 0) {
        if ((start >> 16) < 0)
            return false;
        const int64_t first = (whole - start - 0x27FFF) / delta;
        if (isU) {
            if (first >= 0)
                s = static_cast<int32_t>(first);
            e = static_cast<int32_t>(std::min<int64_t>(e, (0x7FFF - int64_t{start}) / delta));
        } else {
            s = static_cast<int32_t>(std::max<int64_t>(s, first));
            e = static_cast<int32_t>(std::min<int64_t>(e, -(int64_t{start} / delta)));
        }
    } else {
        if (start < 0 || start >= whole - 0x10000)
            return false;
    }
    return true;
}

}  // namespace

void DDImage::BlitWithRotation(Image* sourceImage, float x, float y, const Rect& sourceRect, const Rect& clip,
                               const Color& color, DrawMode mode, double angle, float centreX, float centreY)
{
    if (!sourceImage)
        return;
    sourceImage->drawn = true;
    if (noSoftwareAccess)
        return;
    UpdateAlphaFlags();
    if (IsScreen3D()) {
        if (auto* mem = dynamic_cast<MemoryImage*>(sourceImage))
            display->renderer->BlitWithRotation(*mem, x, y, sourceRect, color, mode, centreX, centreY, clip, angle);
        return;
    }
    if (!SurfaceRoadAllowed()) {
        MemoryImage::BlitWithRotation(sourceImage, x, y, sourceRect, clip, color, mode, angle, centreX, centreY);
        return;
    }
    // The memory road's own bounds rule, so that both roads cover the same pixels.
    RectD box;
    if (!GetRotatedBounds(sourceRect, clip, x, y, angle, centreX, centreY, box))
        return;
    auto* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (!source) {
        DropMemoryCopies();
        return;
    }
    source->UpdateAlphaFlags();
    if (!Lock())
        return;
    RotateLocked(source, x, y, sourceRect, box, color, mode, angle, centreX, centreY);
    Unlock();
    DropMemoryCopies();
}

void DDImage::RotateLocked(MemoryImage* source, float x, float y, const Rect& sr, const RectD& box, const Color& color,
                           DrawMode mode, double angle, float centreX, float centreY)
{
    Target t(lockDesc);
    Channels ch(*display);
    if (!t.Drawable() || !ch.Ready())
        return;
    const uint32_t* table = source->InPaletteForm() ? source->colorTable : nullptr;
    const uint8_t* indices = table ? source->colorIndices : nullptr;
    const uint32_t* bitsOf = table ? nullptr : source->GetPixels();
    if (!table && !bitsOf)
        return;
    const int stride = source->width;
    auto word = [&](int col, int row) -> uint32_t {
        const size_t i =
            static_cast<size_t>(sr.y + row) * static_cast<size_t>(stride) + static_cast<size_t>(sr.x + col);
        return table ? table[indices[i]] : bitsOf[i];
    };

    const double cosA = std::cos(angle), sinA = std::sin(angle);
    const int32_t du = static_cast<int32_t>(cosA * 65536), dv = static_cast<int32_t>(sinA * 65536);
    const int X0 = static_cast<int>(box.x), Y0 = static_cast<int>(box.y);
    const int32_t N = static_cast<int32_t>(box.width - 1.0);
    const float tx = static_cast<float>(X0 - centreX - x);

    const bool white = color.IsWhite();
    const uint32_t A = Channel(color.alpha);
    const uint32_t v[3] = {ColorChannel(color, 0), ColorChannel(color, 1), ColorChannel(color, 2)};
    uint32_t tAdd[3];
    for (int c = 0; c < 3; ++c)
        tAdd[c] = v[c] * A / 255;
    const bool scaleWeights = mode == kDrawModeNormal && !white;
    const uint32_t K = display->rgbOrder ? t.SpreadMask() : 0;
    const uint32_t q[3] = {static_cast<uint32_t>(std::clamp(32 - ch.b[0], 0, 31)),
                           static_cast<uint32_t>(std::clamp(24 - ch.b[1], 0, 31)),
                           static_cast<uint32_t>(std::clamp(16 - ch.b[2], 0, 31))};

    for (int row = 0; row < box.height; ++row) {
        const int Y = Y0 + row;
        // The clip lies inside the surface; a wider one is still kept off its edges.
        if (Y < 0 || Y >= height)
            continue;
        const float ty = static_cast<float>(Y - centreY - y);
        const int32_t uRow = static_cast<int32_t>(65536 * (tx * cosA - ty * sinA + centreX));
        const int32_t vRow = static_cast<int32_t>(65536 * (tx * sinA + ty * cosA + centreY));
        int32_t s = 0, e = N;
        if (!ClipAxis(uRow, du, sr.width, true, s, e))
            continue;
        if (!ClipAxis(vRow, dv, sr.height, false, s, e))
            continue;
        if (s > e)
            continue;
        int32_t u = uRow + s * du, vv = vRow + s * dv;
        for (int32_t i = s; i <= e; ++i, u += du, vv += dv) {
            const int col = u >> 16, line = vv >> 16;
            const uint32_t c00 = word(col, line), c10 = word(col + 1, line), c01 = word(col, line + 1),
                           c11 = word(col + 1, line + 1);
            const uint32_t fu = (static_cast<uint32_t>(u) & 0xFFFE) + 1, fv = (static_cast<uint32_t>(vv) & 0xFFFE) + 1;
            const uint32_t gu = 0x10000 - fu, gv = 0x10000 - fv;
            uint32_t w00 = (((gu * gv) >> 16) * (c00 >> 24)) >> 16;
            uint32_t w10 = (((fu * gv) >> 16) * (c10 >> 24)) >> 16;
            uint32_t w01 = (((gu * fv) >> 16) * (c01 >> 24)) >> 16;
            uint32_t w11 = (((fu * fv) >> 16) * (c11 >> 24)) >> 16;
            if (scaleWeights) {
                w00 = (w00 * A) >> 8;
                w10 = (w10 * A) >> 8;
                w01 = (w01 * A) >> 8;
                w11 = (w11 * A) >> 8;
            }
            const uint32_t W = w00 + w10 + w01 + w11, inv = 256 - W;
            auto sum = [&](uint32_t mask) {
                return (c00 & mask) * w00 + (c10 & mask) * w10 + (c01 & mask) * w01 + (c11 & mask) * w11;
            };
            const uint32_t S[3] = {sum(0xFF0000), sum(0x00FF00), sum(0x0000FF)};
            const int dx = X0 + i;
            if (dx < 0 || dx >= width)
                continue;
            const uint32_t d = t.Get(dx, Y);
            uint32_t out = 0;
            if (mode == kDrawModeNormal) {
                if (white && t.bits == 16 && K) {
                    const uint32_t SRB = S[0] + S[2];
                    const uint32_t C = ((SRB & 0xFF00FF00u) | (S[1] & 0x00FF0000u)) >> 8;
                    const uint32_t packed = K == kSpread565
                                                ? ((C & 0xFC00) << 11) + ((C >> 3) & 0x1F) + ((C >> 8) & 0xF800)
                                                : ((C >> 3) & 0x1F) + ((C >> 9) & 0x7C00) + ((C & 0xF800) << 10);
                    out = Fold((((Spread(d, K) * (inv >> 3)) >> 5) & K) + packed);
                } else if (white && t.bits == 32 && display->rgbOrder) {
                    const uint32_t SRB = S[0] + S[2];
                    const uint32_t xrb = (SRB & 0xFF00FF00u) + (d & 0xFF00FFu) * inv;
                    const uint32_t xg = (S[1] & 0xFFFF0000u) + (d & 0x00FF00u) * inv;
                    out = ((xrb & ~0x00FF0000u) | (xg & 0x00FF0000u)) >> 8;
                } else {
                    for (int c = 0; c < 3; ++c) {
                        const uint32_t m = t.m[c];
                        const uint32_t colour =
                            white ? (S[c] >> q[c]) << ch.Shift(c) : (((S[c] >> 8) * (v[c] + 1)) >> q[c]) << ch.Shift(c);
                        out += colour + ((((d & m) * inv) >> 8) & m);
                    }
                }
            } else {
                const uint32_t iR =
                    (((S[0] >> std::clamp(32 - ch.b[0], 0, 31)) * tAdd[0]) >> 8) + ((d & t.m[0]) >> ch.Shift(0));
                const uint32_t iG =
                    ((S[1] * tAdd[1]) >> std::clamp(32 - ch.b[1], 0, 31)) + ((d & t.m[1]) >> ch.Shift(1));
                const uint32_t iB =
                    ((S[2] * tAdd[2]) >> std::clamp(24 - ch.b[2], 0, 31)) + ((d & t.m[2]) >> ch.Shift(2));
                out = (ch.Sat(0, iR) << ch.Shift(0)) | (ch.Sat(1, iG) << ch.Shift(1)) | (ch.Sat(2, iB) << ch.Shift(2));
            }
            t.Put(dx, Y, out);
        }
    }
}

}  // namespace Lumo
