// The platform's text calls drawing straight into a surface image: the part of the
// surface under the text is lent to a device context as 0x00RRGGBB pixels and the
// pixels the text changed are written back in the surface's format.
#include <bit>
#include <vector>

#include "display/DDImage.h"
#include "display/DDImagePixels.h"
#include "platform/gdi.h"

namespace Lumo {

using SurfacePixels::Target;

namespace {

// One channel of a surface pixel widened to 8 bits by repeating its top bits, so that
// a pixel the text leaves alone converts back to the same value.
uint32_t Widen(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8)
        return v >> (bits - 8);
    uint32_t out = 0;
    for (int filled = 0; filled < 8; filled += bits)
        out |= filled + bits <= 8 ? v << (8 - filled - bits) : v >> (filled + bits - 8);
    return out & 0xFF;
}

uint32_t Narrow(uint32_t value, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t v = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    return (v << shift) & mask;
}

}  // namespace

bool DDImage::PaintThroughDeviceContext(const Rect& area, const std::function<void(HDC, int, int)>& paint)
{
    if (IsScreen3D())
        return false;
    // As with a device context of the surface: without a surface nothing is drawn.
    if (!GetSurface())
        return true;
    const Rect r = Rect::Intersection(area, Rect(0, 0, width, height));
    if (r.width <= 0 || r.height <= 0 || !paint)
        return true;
    if (!Lock())
        return true;
    const Target t(lockDesc);
    HDC dc = t.Drawable() ? CreateCompatibleDC(nullptr) : nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = r.width;
    info.bmiHeader.biHeight = -r.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* dibBits = nullptr;
    HBITMAP dib = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &dibBits, nullptr, 0) : nullptr;
    if (dib && dibBits) {
        HGDIOBJ previous = SelectObject(dc, dib);
        auto* lent = static_cast<uint32_t*>(dibBits);
        const size_t count = static_cast<size_t>(r.width) * static_cast<size_t>(r.height);
        std::vector<uint32_t> before(count);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const uint32_t p = t.Get(r.x + x, r.y + y);
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(r.width) + static_cast<size_t>(x);
                before[i] = Widen(p, t.m[0]) << 16 | Widen(p, t.m[1]) << 8 | Widen(p, t.m[2]);
                lent[i] = before[i];
            }
        paint(dc, r.x, r.y);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(r.width) + static_cast<size_t>(x);
                const uint32_t now = lent[i] & 0xFFFFFFu;
                if (now == before[i])
                    continue;
                const uint32_t keep = t.Get(r.x + x, r.y + y) & ~(t.m[0] | t.m[1] | t.m[2]);
                t.Put(
                    r.x + x, r.y + y,
                    keep | Narrow(now >> 16, t.m[0]) | Narrow((now >> 8) & 0xFF, t.m[1]) | Narrow(now & 0xFF, t.m[2]));
            }
        if (previous)
            SelectObject(dc, previous);
    }
    if (dib)
        DeleteObject(dib);
    if (dc)
        DeleteDC(dc);
    Unlock();
    // The surface now holds the text; memory copies of the pixels are stale.
    DropMemoryCopies();
    return true;
}

}  // namespace Lumo
