#pragma once

#include <algorithm>
#include <cstdint>

namespace Lumo {

// Integer rectangle of the widget toolkit and the drawing context.
struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    constexpr Rect() = default;
    constexpr Rect(int32_t x, int32_t y, int32_t width, int32_t height) : x(x), y(y), width(width), height(height) {}

    constexpr void Clear() { x = y = width = height = 0; }

    constexpr void Set(int32_t nx, int32_t ny, int32_t nw, int32_t nh)
    {
        x = nx;
        y = ny;
        width = nw;
        height = nh;
    }

    // Overlap of a and b. Rectangles that only touch keep their position with a zero
    // width or height; rectangles apart give all zero.
    static constexpr Rect Intersection(const Rect& a, const Rect& b)
    {
        // Edges are summed in 64 bits so that huge rectangles cannot overflow.
        const int64_t left = std::max<int64_t>(a.x, b.x);
        const int64_t right = std::min<int64_t>(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
        const int64_t top = std::max<int64_t>(a.y, b.y);
        const int64_t bottom = std::min<int64_t>(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
        const int64_t w = right - left;
        const int64_t h = bottom - top;
        if (w < 0 || h < 0)
            return Rect();
        return Rect(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(w),
                    static_cast<int32_t>(h));
    }

    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace Lumo
