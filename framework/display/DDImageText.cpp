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

// Widen and Narrow of one channel with the mask's position and width found once per
// call rather than per pixel, and the widened values of a narrow channel in a table.
struct ChannelLend {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    uint8_t widened[256] = {};

    explicit ChannelLend(uint32_t m) : mask(m)
    {
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
        if (bits < 8)
            for (uint32_t v = 0; v < (1u << bits); ++v)
                widened[v] = static_cast<uint8_t>(Widen(v << shift, m));
    }
    uint32_t Wide(uint32_t pixel) const
    {
        if (mask == 0)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        return bits >= 8 ? v >> (bits - 8) : widened[v];
    }
    uint32_t Narrow(uint32_t value) const
    {
        if (mask == 0)
            return 0;
        const uint32_t v = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
        return (v << shift) & mask;
    }
};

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
        const ChannelLend red(t.m[0]), green(t.m[1]), blue(t.m[2]);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const uint32_t p = t.Get(r.x + x, r.y + y);
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(r.width) + static_cast<size_t>(x);
                before[i] = red.Wide(p) << 16 | green.Wide(p) << 8 | blue.Wide(p);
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
                t.Put(r.x + x, r.y + y,
                      keep | red.Narrow(now >> 16) | green.Narrow((now >> 8) & 0xFF) | blue.Narrow(now & 0xFF));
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
