#pragma once
// Pixel access and arithmetic shared by the surface drawers of DDImage: rows of the
// locked surface, the spread form of 16-bit pixels and the saturation lookups.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/Color.h"
#include "display/DDInterface.h"
#include "platform/ddraw.h"
#include "platform/debug.h"

namespace Lumo::SurfacePixels {

constexpr uint32_t kSpread565 = 0x07E0F81Fu;
constexpr uint32_t kSpread555 = 0x03E07C1Fu;

inline uint32_t Spread(uint32_t p, uint32_t k) { return ((p & 0xFFFF) | ((p & 0xFFFF) << 16)) & k; }
inline uint32_t Fold(uint32_t x) { return (x | (x >> 16)) & 0xFFFF; }

// A colour channel as the drawers take it: the low byte range, so that a colour
// built out of range cannot index past a table.
inline uint32_t Channel(int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }

// The locked surface seen as rows of 16- or 32-bit pixels.
struct Target {
    uint8_t* base = nullptr;
    int32_t pitch = 0;
    int bits = 0;
    uint32_t m[3] = {0, 0, 0};  // red, green, blue masks of the surface

    explicit Target(const DDSURFACEDESC& d)
        : base(static_cast<uint8_t*>(d.lpSurface)),
          pitch(d.lPitch),
          bits(static_cast<int>(d.ddpfPixelFormat.dwRGBBitCount)),
          m{d.ddpfPixelFormat.dwRBitMask, d.ddpfPixelFormat.dwGBitMask, d.ddpfPixelFormat.dwBBitMask}
    {
    }

    bool Drawable() const { return base != nullptr && (bits == 16 || bits == 32); }
    uint8_t* Row(int y) const { return base + static_cast<std::ptrdiff_t>(y) * pitch; }
    uint32_t Get(int x, int y) const
    {
        const uint8_t* r = Row(y);
        if (bits == 16) {
            uint16_t v;
            std::memcpy(&v, r + static_cast<std::ptrdiff_t>(x) * 2, 2);
            return v;
        }
        uint32_t v;
        std::memcpy(&v, r + static_cast<std::ptrdiff_t>(x) * 4, 4);
        return v;
    }
    void Put(int x, int y, uint32_t v) const
    {
        uint8_t* r = Row(y);
        if (bits == 16) {
            const uint16_t s = static_cast<uint16_t>(v);
            std::memcpy(r + static_cast<std::ptrdiff_t>(x) * 2, &s, 2);
        } else {
            std::memcpy(r + static_cast<std::ptrdiff_t>(x) * 4, &v, 4);
        }
    }
    // 0 for layouts other than 5-6-5 and 5-5-5 (in either channel order).
    uint32_t SpreadMask() const
    {
        if (bits != 16)
            return 0;
        if (m[1] == 0x07E0)
            return kSpread565;
        if (m[1] == 0x03E0)
            return kSpread555;
        return 0;
    }
};

// The display's per-channel values: bit counts, shifts and saturation tables.
struct Channels {
    int b[3] = {0, 0, 0};
    int s[3] = {0, 0, 0};
    const int32_t* sat[3] = {nullptr, nullptr, nullptr};

    explicit Channels(const DDInterface& d)
        : b{d.redBits, d.greenBits, d.blueBits},
          s{d.redShift, d.greenShift, d.blueShift},
          sat{d.redSaturation, d.greenSaturation, d.blueSaturation}
    {
    }

    bool Ready() const { return sat[0] && sat[1] && sat[2]; }
    // Entry i of channel c's table: min(i, 2^b - 1).
    uint32_t Sat(int c, uint32_t i) const
    {
        const uint32_t count = (2u << std::clamp(b[c], 0, 16)) - 1;
        return static_cast<uint32_t>(sat[c][std::min(i, count - 1)]);
    }
    uint32_t Shift(int c) const { return static_cast<uint32_t>(std::clamp(s[c], 0, 31)); }
    // Right shift that brings an 8-bit channel value down to the channel's width.
    uint32_t Drop(int c) const { return static_cast<uint32_t>(std::clamp(8 - b[c], 0, 31)); }
};

inline uint32_t ColorChannel(const Color& c, int i) { return Channel(i == 0 ? c.red : i == 1 ? c.green : c.blue); }

}  // namespace Lumo::SurfacePixels
