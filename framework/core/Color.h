#pragma once

#include <cstdint>

namespace Lumo {

// Three int channels as the dialogs store their default colours.
struct RGBTriple {
    int red;
    int green;
    int blue;
};

// A colour as four ints. Channels are meant to be 0..255 but nothing here clamps
// them: callers get back exactly what they stored.
class Color {
public:
    constexpr Color() : red(0), green(0), blue(0), alpha(255) {}
    constexpr Color(int r, int g, int b) : red(r), green(g), blue(b), alpha(255) {}
    constexpr Color(int r, int g, int b, int a) : red(r), green(g), blue(b), alpha(a) {}
    // 0xAARRGGBB; an alpha byte of 0 means opaque, so a packed value is never
    // fully transparent.
    explicit constexpr Color(int packed)
        : red(static_cast<int>((static_cast<uint32_t>(packed) >> 16) & 0xFFu)),
          green(static_cast<int>((static_cast<uint32_t>(packed) >> 8) & 0xFFu)),
          blue(static_cast<int>(static_cast<uint32_t>(packed) & 0xFFu)),
          alpha(static_cast<int>((static_cast<uint32_t>(packed) >> 24) & 0xFFu))
    {
        if (alpha == 0)
            alpha = 255;
    }
    constexpr Color(const RGBTriple& rgb) : red(rgb.red), green(rgb.green), blue(rgb.blue), alpha(255) {}

    constexpr int GetRed() const { return red; }
    constexpr int GetGreen() const { return green; }
    constexpr int GetBlue() const { return blue; }
    constexpr int GetAlpha() const { return alpha; }

    // Each channel shifted in with no masking: out-of-range channels spill into
    // their neighbours, as the packed word always has.
    constexpr uint32_t ToARGB() const
    {
        uint32_t v = static_cast<uint32_t>(alpha);
        v = (v << 8) | static_cast<uint32_t>(red);
        v = (v << 8) | static_cast<uint32_t>(green);
        v = (v << 8) | static_cast<uint32_t>(blue);
        return v;
    }

    bool IsWhite() const;
    constexpr bool Differs(const Color& other) const
    {
        return red != other.red || green != other.green || blue != other.blue || alpha != other.alpha;
    }

    // Opaque white: drawing that receives it does not tint.
    static const Color White;
    static const Color Black;

    int red;
    int green;
    int blue;
    int alpha;
};

// Constant-initialised, so it holds its value before any dynamic initialiser runs.
inline constexpr Color Color::White{255, 255, 255, 255};
inline constexpr Color Color::Black{0, 0, 0, 255};

}  // namespace Lumo
