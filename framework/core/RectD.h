#pragma once

namespace Lumo {

// Rectangle of doubles for the rotated and sub-pixel blitters.
struct RectD {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr RectD() = default;
    constexpr RectD(double x, double y, double width, double height) : x(x), y(y), width(width), height(height) {}

    // A negative overlap gives all zero; a zero-wide overlap keeps its position
    // (callers treat width <= 0 or height <= 0 as empty).
    static RectD Intersection(const RectD& a, const RectD& b);

    bool operator==(const RectD&) const = default;
};

}  // namespace Lumo
