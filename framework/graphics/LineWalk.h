#pragma once
// The anti-aliased line walk shared by memory images and locked surfaces: it steps along
// the major axis in 16.16 fixed point and hands each pixel with its 0..255 weight to the
// caller's plot, which does the clipping and the blend of its own pixel format.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace Lumo {

template <class Plot>
void WalkSmoothLine(double x1, double y1, double x2, double y2, Plot&& plot)
{
    auto trunc = [](double v) { return static_cast<int>(v); };
    int ix1 = trunc(x1), iy1 = trunc(y1), ix2 = trunc(x2), iy2 = trunc(y2);
    if (iy1 > iy2) {
        std::swap(ix1, ix2);
        std::swap(iy1, iy2);
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int xstep = ix2 >= ix1 ? 1 : -1;
    const int spanX = std::abs(ix2 - ix1);
    const int spanY = iy2 - iy1;
    uint32_t acc = static_cast<uint32_t>(trunc(std::fabs(y1 - iy1) * std::fabs(x1 - ix1) * 65536));
    uint32_t f = (acc >> 8) & 0xFF;
    if (spanX < spanY) {
        const uint32_t step = static_cast<uint32_t>(trunc(std::fabs(x2 - x1) / (y2 - y1) * 65536));
        plot(ix1, iy1, 255 - f);
        int x = ix1;
        for (int row = iy1 + 1; row < iy1 + spanY; ++row) {
            acc += step;
            if (acc >= 65536) {
                x += xstep;
                acc &= 0xFFFF;
            }
            f = (acc >> 8) & 0xFF;
            plot(x, row, 255 - f);
            plot(x + xstep, row, f);
        }
    } else {
        const uint32_t step = static_cast<uint32_t>(trunc((y2 - y1) / std::fabs(x2 - x1) * 65536));
        plot(ix1, iy1, 255 - f);
        int y = iy1;
        int x = ix1;
        for (int k = 1; k < spanX; ++k) {
            x += xstep;
            acc += step;
            if (acc >= 65536) {
                ++y;
                acc &= 0xFFFF;
            }
            f = (acc >> 8) & 0xFF;
            plot(x, y, 255 - f);
            plot(x, y + 1, f);
        }
    }
    plot(ix2, iy2, 255 - f);
}

}  // namespace Lumo
