#pragma once
// The line walks shared by memory images and locked surfaces. Each hands the pixels it
// visits to the caller's plot, which does the clipping and the blend of its own pixel
// format.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "core/Rect.h"

namespace Lumo {

inline int LineTrunc(double v) { return static_cast<int>(v); }

// A horizontal or vertical line (y1 == y2 or x1 == x2) as the rectangle of pixels it
// covers, end points included; such lines are filled, not walked.
inline Rect StraightLineRect(double x1, double y1, double x2, double y2)
{
    if (y1 == y2) {
        const int a = LineTrunc(std::min(x1, x2)), b = LineTrunc(std::max(x1, x2));
        return Rect(a, LineTrunc(y1), b - a + 1, 1);
    }
    const int a = LineTrunc(std::min(y1, y2)), b = LineTrunc(std::max(y1, y2));
    return Rect(LineTrunc(x1), a, 1, b - a + 1);
}

// The Bresenham walk of the plain and additive lines, calling plot(x, y) for
// every pixel. withFraction selects the error start of the plain line.
template <typename Plot>
void WalkLine(double x1, double y1, double x2, double y2, bool withFraction, Plot plot)
{
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dy) >= std::fabs(dx)) {
        if (dy < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dx = -dx;
            dy = -dy;
        }
        int xstep = 1;
        if (dx < 0) {
            xstep = -1;
            dx = -dx;
        }
        int x = LineTrunc(x1);
        plot(x, LineTrunc(y1));
        int err = withFraction ? LineTrunc((x1 - LineTrunc(x1)) * LineTrunc(2 * dx) + LineTrunc(2 * dx - dy))
                               : LineTrunc(2 * dx - dy);
        const int errMinor = LineTrunc(2 * dx), errBoth = LineTrunc(2 * (dx - dy));
        for (int r = LineTrunc(y1 + 1); r <= y2; ++r) {
            if (err < 1) {
                err += errMinor;
            } else {
                x += xstep;
                if (x < minX || x > maxX || r < minY || r > maxY)
                    return;
                err += errBoth;
            }
            plot(x, r);
        }
    } else {
        if (dx < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dx = -dx;
            dy = -dy;
        }
        int ystep = 1;
        if (dy < 0) {
            ystep = -1;
            dy = -dy;
        }
        int y = LineTrunc(y1);
        plot(LineTrunc(x1), y);
        int err = withFraction ? LineTrunc((y1 - LineTrunc(y1)) * LineTrunc(2 * dy) + LineTrunc(2 * dy - dx))
                               : LineTrunc(2 * dy - dx);
        const int errMinor = LineTrunc(2 * dy), errBoth = LineTrunc(2 * (dy - dx));
        for (int c = LineTrunc(x1 + 1); c <= x2; ++c) {
            if (err < 1) {
                err += errMinor;
            } else {
                y += ystep;
                if (y < minY || y > maxY || c < minX || c > maxX)
                    return;
                err += errBoth;
            }
            plot(c, y);
        }
    }
}

// The anti-aliased walk steps along the major axis in 16.16 fixed point and gives each
// pixel its 0..255 weight.
template <class Plot>
void WalkSmoothLine(double x1, double y1, double x2, double y2, Plot&& plot)
{
    int ix1 = LineTrunc(x1), iy1 = LineTrunc(y1), ix2 = LineTrunc(x2), iy2 = LineTrunc(y2);
    if (iy1 > iy2) {
        std::swap(ix1, ix2);
        std::swap(iy1, iy2);
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int xstep = ix2 >= ix1 ? 1 : -1;
    const int spanX = std::abs(ix2 - ix1);
    const int spanY = iy2 - iy1;
    uint32_t acc = static_cast<uint32_t>(LineTrunc(std::fabs(y1 - iy1) * std::fabs(x1 - ix1) * 65536));
    uint32_t f = (acc >> 8) & 0xFF;
    if (spanX < spanY) {
        const uint32_t step = static_cast<uint32_t>(LineTrunc(std::fabs(x2 - x1) / (y2 - y1) * 65536));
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
        const uint32_t step = static_cast<uint32_t>(LineTrunc((y2 - y1) / std::fabs(x2 - x1) * 65536));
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
