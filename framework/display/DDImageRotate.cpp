// The rotated (and sub-pixel) blit into a locked surface: inverse mapping in 16.16
// fixed point, rows clipped so that every bilinear sample lies inside the source
// rectangle, and the blend or add of the alpha-weighted sample in the surface format.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>

#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDImagePixels.h"
#include "display/DDInterface.h"
#include "display/SurfaceTurn.h"
#include "graphics/StepRange.h"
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

using StepRange::CeilDiv;
using StepRange::FloorDiv;
using StepRange::KeepWithin;

// Where a row's samples read a source whose rows have their visible (alpha above 0)
// pixels between known columns: a sample reads its pixel and its right and lower
// neighbours, so one left of both rows' first visible column less one, or right of
// both rows' last, reads only transparent pixels.
class VisibleSamples {
public:
    // extents: the source image's (first, last) visible column of each row; r: the
    // rectangle drawn from it.
    VisibleSamples(const int32_t* extents, const Rect& r) : extents(extents), left(r.x), top(r.y)
    {
        // The box of the visible pixels, relative to the rectangle.
        for (int row = 0; row < r.height; ++row) {
            const size_t y = static_cast<size_t>(r.y + row);
            const int first = std::max(extents[2 * y], r.x), last = std::min(extents[2 * y + 1], r.x + r.width - 1);
            if (first > last)
                continue;
            x0 = std::min<int64_t>(x0, first - r.x);
            x1 = std::max<int64_t>(x1, last - r.x);
            y0 = std::min<int64_t>(y0, row);
            y1 = row;
        }
    }

    // Narrows [s, e] of the samples u + i du, v + i dv to the first and the last that
    // read a visible pixel; false when none does.
    bool Narrow(int64_t u, int64_t v, int64_t du, int64_t dv, int64_t& s, int64_t& e) const
    {
        // First the samples that read the box at all, then row by row of the source.
        if (x0 > x1 || !KeepWithin(u, du, (x0 - 1) * 0x10000, (x1 + 1) * 0x10000 - 1, s, e) ||
            !KeepWithin(v, dv, (y0 - 1) * 0x10000, (y1 + 1) * 0x10000 - 1, s, e))
            return false;
        int64_t first = -1;
        for (int64_t i = s; i <= e && first < 0;) {
            const int64_t line = (v + i * dv) >> 16;
            const int64_t end = std::min(e, dv > 0   ? FloorDiv(((line + 1) << 16) - 1 - v, dv)
                                            : dv < 0 ? FloorDiv(v - (line << 16), -dv)
                                                     : e);
            int64_t a = i, b = end;
            if (Within(line, u, du, a, b))
                first = a;
            i = end + 1;
        }
        if (first < 0)
            return false;
        int64_t last = first;
        for (int64_t i = e; i >= first;) {
            const int64_t line = (v + i * dv) >> 16;
            const int64_t begin = std::max(first, dv > 0   ? CeilDiv((line << 16) - v, dv)
                                                  : dv < 0 ? CeilDiv(v - ((line + 1) << 16) + 1, -dv)
                                                           : first);
            int64_t a = begin, b = i;
            if (Within(line, u, du, a, b)) {
                last = b;
                break;
            }
            i = begin - 1;
        }
        s = first;
        e = last;
        return true;
    }

private:
    // Narrows [a, b], whose samples all lie on source row `line` (and read `line` + 1
    // too), to those whose columns may read a visible pixel.
    bool Within(int64_t line, int64_t u, int64_t du, int64_t& a, int64_t& b) const
    {
        int64_t lo = INT64_MAX, hi = INT64_MIN;
        for (const int64_t r : {line, line + 1}) {
            const size_t row = static_cast<size_t>(top + r);
            if (extents[2 * row] <= extents[2 * row + 1]) {
                lo = std::min<int64_t>(lo, extents[2 * row] - 1 - left);
                hi = std::max<int64_t>(hi, extents[2 * row + 1] - left);
            }
        }
        return lo <= hi && KeepWithin(u, du, lo * 0x10000, (hi + 1) * 0x10000 - 1, a, b);
    }

    const int32_t* extents;
    int left, top;
    int64_t x0 = INT64_MAX, x1 = INT64_MIN, y0 = INT64_MAX, y1 = INT64_MIN;
};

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
    SurfaceTurn::Job job;
    const SurfaceTurn::RowsFn rows = SurfaceTurn::Best();
    const size_t first = static_cast<size_t>(sr.y) * static_cast<size_t>(source->width) + static_cast<size_t>(sr.x);
    job.stride = source->width;
    if (source->InPaletteForm()) {
        if (rows == SurfaceTurn::RowsAt(SurfaceRows::Level::kScalar)) {
            job.table = source->colorTable;
            job.indices = source->colorIndices + first;
        } else if (const uint32_t* words = source->GetPaletteWords()) {
            // The wide rows read words: the palette's, looked up once for the image.
            job.bits = words + first;
        }
    } else if (const uint32_t* bits = source->GetPixels()) {
        job.bits = bits + first;
    }
    if (!job.table && !job.bits)
        return;

    const double cosA = std::cos(angle), sinA = std::sin(angle);
    const int32_t du = static_cast<int32_t>(cosA * 65536), dv = static_cast<int32_t>(sinA * 65536);
    const int X0 = static_cast<int>(box.x), Y0 = static_cast<int>(box.y);
    const int32_t N = static_cast<int32_t>(box.width - 1.0);
    const float tx = static_cast<float>(X0 - centreX - x);
    job.du = du;
    job.dv = dv;

    const int channelBits[3] = {ch.b[0], ch.b[1], ch.b[2]};
    const int shifts[3] = {ch.s[0], ch.s[1], ch.s[2]};
    SurfaceTurn::SetBlend(job, t.bits, t.m, channelBits, shifts, display->rgbOrder, color, mode != kDrawModeNormal);

    // Rows go to the kernel in batches; each is clipped to the source rectangle and to
    // the surface's columns once. Its samples before the first and after the last that
    // read a visible pixel need no source: they are left out where such a sample keeps
    // the surface's word, and made without reading the source elsewhere.
    const VisibleSamples visible(source->GetAlphaExtents(), sr);
    constexpr int kBatch = 64;
    SurfaceTurn::Span spans[kBatch];
    int count = 0;
    auto add = [&](int Y, int32_t s, int32_t e, int32_t uRow, int32_t vRow, bool empty) {
        if (s > e || (empty && job.emptyKeeps))
            return;
        spans[count++] = {t.Row(Y) + static_cast<std::ptrdiff_t>(X0 + s) * job.bytes, e - s + 1, uRow + s * du,
                          vRow + s * dv, empty};
        if (count == kBatch) {
            rows(job, spans, count);
            count = 0;
        }
    };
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
        s = std::max(s, -X0);
        e = std::min(e, width - 1 - X0);
        if (s > e)
            continue;
        int64_t first = s, last = e;
        if (!visible.Narrow(uRow, vRow, du, dv, first, last)) {
            add(Y, s, e, uRow, vRow, true);
            continue;
        }
        add(Y, s, static_cast<int32_t>(first) - 1, uRow, vRow, true);
        add(Y, static_cast<int32_t>(first), static_cast<int32_t>(last), uRow, vRow, false);
        add(Y, static_cast<int32_t>(last) + 1, e, uRow, vRow, true);
    }
    if (count > 0)
        rows(job, spans, count);
}

}  // namespace Lumo
