#pragma once
// The per-pixel steps of the filler family. Each filler is WalkTriangle over one of
// these, specialised at compile time by destination format, texel fetch and options, so
// no option is tested per pixel.

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

#include "raster/RasterTypes.h"
#include "raster/TexelFetch.h"
#include "raster/WideTexSpan.h"

namespace Lumo::Raster {

enum class Dest { F8888, F888, F565, F555 };

template <Dest D>
struct DestPixel {
    using Type = uint32_t;
};
template <>
struct DestPixel<Dest::F565> {
    using Type = uint16_t;
};
template <>
struct DestPixel<Dest::F555> {
    using Type = uint16_t;
};

struct Nearest {
    [[gnu::always_inline]] static uint32_t Fetch(const TexelSource& tex, int32_t u, int32_t v)
    {
        return NearestFetch(tex, u, v);
    }
};
struct Bilinear {
    [[gnu::always_inline]] static uint32_t Fetch(const TexelSource& tex, int32_t u, int32_t v)
    {
        return BilinearFetch(tex, u, v);
    }
};

// An interpolated colour channel in 16.16. Rounding toward minus infinity can take a
// channel a few units below 0 next to a vertex of 0; read unsigned, that would turn the
// pixel opaque or saturate it, so channels are held to 0..255.
[[gnu::always_inline]] inline uint32_t ClampChannel(int32_t c)
{
    return static_cast<uint32_t>(std::clamp<int32_t>(c, 0, 0xFFFFFF));
}

// x / l for a combined alpha l of 1..256 (never 0) through a multiplication: with m = ceil(2^32 / l)
// the product's error stays below x / 2^32, under 1 / 256 for x below 2^24, so the
// quotient is exact there; larger dividends fall back to the division.
inline constexpr std::array<uint64_t, 257> CombinedAlphaReciprocals = [] {
    std::array<uint64_t, 257> r{};
    for (uint64_t l = 1; l <= 256; ++l)
        r[l] = ((uint64_t{1} << 32) + l - 1) / l;
    return r;
}();

[[gnu::always_inline]] inline uint32_t DivideByCombinedAlpha(uint32_t x, uint32_t l)
{
    if (x < (1u << 24) && l <= 256)
        return static_cast<uint32_t>((uint64_t{x} * CombinedAlphaReciprocals[l]) >> 32);
    return x / l;
}

// The tinted colour written as is: opaque in the 32-bit formats, packed in 16 bits.
template <Dest D>
[[gnu::always_inline]] inline void WriteOpaque(typename DestPixel<D>::Type* p, uint32_t r, uint32_t g, uint32_t b)
{
    if constexpr (D == Dest::F8888 || D == Dest::F888)
        *p = 0xFF000000u | r << 16 | g << 8 | b;
    else if constexpr (D == Dest::F565)
        *p = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    else
        *p = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

// Blends source terms s (already weighted) into the destination with weight w (0..239).
template <Dest D>
[[gnu::always_inline]] inline void WriteBlend(typename DestPixel<D>::Type* p, uint32_t w, uint32_t sr, uint32_t sg,
                                              uint32_t sb)
{
    const uint32_t d = *p;
    if constexpr (D == Dest::F8888) {
        // Source over a destination with its own alpha, stored unpremultiplied.
        const uint32_t da = d >> 24;
        const uint32_t h = 256 - w;
        const uint32_t l = 256 - (((256 - da) * h) >> 8);
        if (l == 0)
            return;
        // Over an opaque destination l is 256 and the quotient a shift.
        auto channel = [&](uint32_t dc, uint32_t s) {
            const uint32_t x = ((dc * da) >> 8) * h + s * 256;
            return std::min<uint32_t>(l == 256 ? x >> 8 : DivideByCombinedAlpha(x, l), 255);
        };
        const uint32_t r = channel((d >> 16) & 0xFF, sr);
        const uint32_t g = channel((d >> 8) & 0xFF, sg);
        const uint32_t b = channel(d & 0xFF, sb);
        *p = (l - 1) << 24 | r << 16 | g << 8 | b;
    } else if constexpr (D == Dest::F888) {
        const uint32_t k = 255 - w;
        const uint32_t r = ((((d >> 16) & 0xFF) * k) >> 8) + sr;
        const uint32_t g = ((((d >> 8) & 0xFF) * k) >> 8) + sg;
        const uint32_t b = (((d & 0xFF) * k) >> 8) + sb;
        *p = 0xFF000000u | r << 16 | g << 8 | b;
    } else if constexpr (D == Dest::F565) {
        const uint32_t k = (255 - w) >> 3;
        const uint32_t dst =
            (((d >> 11) * k) >> 5) << 11 | ((((d >> 5) & 0x3F) * k) >> 5) << 5 | (((d & 0x1F) * k) >> 5);
        const uint32_t src = (sr >> 3) << 11 | (sg >> 2) << 5 | (sb >> 3);
        *p = static_cast<uint16_t>(dst + src);
    } else {
        const uint32_t k = (255 - w) >> 3;
        const uint32_t dst =
            ((((d >> 10) & 0x1F) * k) >> 5) << 10 | ((((d >> 5) & 0x1F) * k) >> 5) << 5 | (((d & 0x1F) * k) >> 5);
        const uint32_t src = (sr >> 3) << 10 | (sg >> 3) << 5 | (sb >> 3);
        *p = static_cast<uint16_t>(dst + src);
    }
}

// Texture only, written opaque without reading the destination.
template <Dest D, class Fetch>
struct PlainTexStep {
    using Pixel = typename DestPixel<D>::Type;
    static constexpr int Quantities = 2;
    TexelSource tex;

    PlainTexStep(const RasterTexture* t, const RasterColor*) : tex(t) {}
    void Load(const RasterVertex& v, int32_t* q) const
    {
        q[0] = v.u;
        q[1] = v.v;
    }
    [[gnu::always_inline]] void operator()(Pixel* p, const int32_t* q) const
    {
        const uint32_t t = Fetch::Fetch(tex, q[0], q[1]);
        if constexpr (D == Dest::F8888 || D == Dest::F888)
            *p = t | 0xFF000000u;
        else if constexpr (D == Dest::F565)
            *p = static_cast<uint16_t>(Pack565(t));
        else
            *p = static_cast<uint16_t>(Pack555(t));
    }
};

// Every textured member that weights its texel: by the texel's alpha (Blend), by the
// interpolated vertex colours (Gouraud), by the draw colour (Modulate), or by several.
// Each channel factor f scales the texel's colour by f / 256 and the weight by f_a / 256;
// a member without colours uses f = 256, which leaves the texel as it is.
template <Dest D, class Fetch, bool Blend, bool Gouraud, bool Modulate>
struct TexStep {
    using Pixel = typename DestPixel<D>::Type;
    static constexpr bool IsBilinear = std::is_same_v<Fetch, Bilinear>;
    static constexpr int Quantities = Gouraud ? 6 : 2;
    // The nearest-texel members into 0x8888 without vertex colours have a wide road.
    static constexpr bool HasWideRoad = D == Dest::F8888 && std::is_same_v<Fetch, Nearest> && !Gouraud;
    TexelSource tex;
    uint32_t ka, kr, kg, kb;
    TexSpanRoad wide = nullptr;

    TexStep(const RasterTexture* t, const RasterColor* c) : tex(t)
    {
        if constexpr (Modulate) {
            ka = static_cast<uint32_t>(c->alpha);
            kr = static_cast<uint32_t>(c->red);
            kg = static_cast<uint32_t>(c->green);
            kb = static_cast<uint32_t>(c->blue);
        } else {
            ka = kr = kg = kb = 0;
        }
        // The wide road keeps its products in 16 bits, which holds for factors up to
        // 256; a draw colour beyond that keeps the per-pixel road.
        if constexpr (HasWideRoad)
            if (!Modulate || (ka <= 256 && kr <= 256 && kg <= 256 && kb <= 256))
                wide = WideTexSpan8888(Blend, tex.texelCount);
    }

    // The walker's offer of a whole span: draws what the wide road takes and returns
    // how many pixels that was.
    [[gnu::always_inline]] int64_t Span(Pixel* p, int64_t count, const int32_t* q, const int32_t* step) const
    {
        if constexpr (HasWideRoad) {
            if (wide == nullptr)
                return 0;
            const TexSpan span{
                tex.pixels,           tex.width,           tex.texelCount, Modulate ? ka : 256u, Modulate ? kr : 256u,
                Modulate ? kg : 256u, Modulate ? kb : 256u};
            wide(p, count, q[0], q[1], step[0], step[1], span);
            return count;
        } else {
            return 0;
        }
    }

    // With both vertex colours and the draw colour, the vertex channels are scaled by
    // the draw colour before the walk (on these working values, never on the records).
    void Load(const RasterVertex& v, int32_t* q) const
    {
        q[0] = v.u;
        q[1] = v.v;
        if constexpr (Gouraud) {
            if constexpr (Modulate) {
                q[2] = static_cast<int32_t>((static_cast<uint32_t>(v.alpha) * ka) >> 8);
                q[3] = static_cast<int32_t>((static_cast<uint32_t>(v.red) * kr) >> 8);
                q[4] = static_cast<int32_t>((static_cast<uint32_t>(v.green) * kg) >> 8);
                q[5] = static_cast<int32_t>((static_cast<uint32_t>(v.blue) * kb) >> 8);
            } else {
                q[2] = v.alpha;
                q[3] = v.red;
                q[4] = v.green;
                q[5] = v.blue;
            }
        }
    }

    [[gnu::always_inline]] void operator()(Pixel* p, const int32_t* q) const
    {
        const uint32_t t = Fetch::Fetch(tex, q[0], q[1]);
        const uint32_t ta = t >> 24;
        if constexpr (Blend) {
            if (ta <= 8)
                return;
        }

        uint32_t fa, fr, fg, fb;
        if constexpr (Gouraud && Modulate) {
            fa = (ka * ClampChannel(q[2])) >> 24;
            fr = (kr * ClampChannel(q[3])) >> 24;
            fg = (kg * ClampChannel(q[4])) >> 24;
            fb = (kb * ClampChannel(q[5])) >> 24;
        } else if constexpr (Gouraud) {
            fa = ClampChannel(q[2]) >> 16;
            fr = ClampChannel(q[3]) >> 16;
            fg = ClampChannel(q[4]) >> 16;
            fb = ClampChannel(q[5]) >> 16;
        } else if constexpr (Modulate) {
            fa = ka;
            fr = kr;
            fg = kg;
            fb = kb;
        } else {
            fa = fr = fg = fb = 256;
        }

        const uint32_t w = Blend ? (fa * ta) >> 8 : (fa * 255) >> 8;
        uint32_t mr = (((t >> 16) & 0xFF) * fr) >> 8;
        uint32_t mg = (((t >> 8) & 0xFF) * fg) >> 8;
        uint32_t mb = ((t & 0xFF) * fb) >> 8;

        if constexpr (IsBilinear) {
            // The filtered colour already carries the texel alpha; weight it once more by
            // the colour's own alpha and use it unweighted below.
            mr = (mr * fa) >> 8;
            mg = (mg * fa) >> 8;
            mb = (mb * fa) >> 8;
        }
        if (w >= 240) {
            WriteOpaque<D>(p, mr, mg, mb);
            return;
        }
        if constexpr (IsBilinear)
            WriteBlend<D>(p, w, mr, mg, mb);
        else
            WriteBlend<D>(p, w, (mr * w) >> 8, (mg * w) >> 8, (mb * w) >> 8);
    }
};

// Untextured triangles shaded by their vertex colours and blended by vertex alpha.
template <Dest D, bool Modulate>
struct GouraudStep {
    using Pixel = typename DestPixel<D>::Type;
    static constexpr int Quantities = 4;
    uint32_t ka, kr, kg, kb;

    GouraudStep(const RasterTexture*, const RasterColor* c)
    {
        if constexpr (Modulate) {
            ka = static_cast<uint32_t>(c->alpha);
            kr = static_cast<uint32_t>(c->red);
            kg = static_cast<uint32_t>(c->green);
            kb = static_cast<uint32_t>(c->blue);
        } else {
            ka = kr = kg = kb = 0;
        }
    }

    void Load(const RasterVertex& v, int32_t* q) const
    {
        if constexpr (Modulate) {
            q[0] = static_cast<int32_t>((static_cast<uint32_t>(v.alpha) * ka) >> 8);
            q[1] = static_cast<int32_t>((static_cast<uint32_t>(v.red) * kr) >> 8);
            q[2] = static_cast<int32_t>((static_cast<uint32_t>(v.green) * kg) >> 8);
            q[3] = static_cast<int32_t>((static_cast<uint32_t>(v.blue) * kb) >> 8);
        } else {
            q[0] = v.alpha;
            q[1] = v.red;
            q[2] = v.green;
            q[3] = v.blue;
        }
    }

    [[gnu::always_inline]] void operator()(Pixel* p, const int32_t* q) const
    {
        const uint32_t A = ClampChannel(q[0]);
        const uint32_t R = ClampChannel(q[1]);
        const uint32_t G = ClampChannel(q[2]);
        const uint32_t B = ClampChannel(q[3]);

        if (A > 0xF00000u) {
            if constexpr (D == Dest::F8888 || D == Dest::F888)
                *p = 0xFF000000u | ((R >> 16) & 0xFF) << 16 | ((G >> 16) & 0xFF) << 8 | ((B >> 16) & 0xFF);
            else if constexpr (D == Dest::F565)
                *p = static_cast<uint16_t>(((R >> 8) & 0xF800) | ((G >> 13) & 0x7E0) | ((B >> 19) & 0x1F));
            else
                *p = static_cast<uint16_t>(((R >> 9) & 0x7C00) | ((G >> 14) & 0x3E0) | ((B >> 19) & 0x1F));
            return;
        }
        if (A <= 0x80000u)
            return;

        const uint32_t a = A >> 16;
        const uint32_t d = *p;
        if constexpr (D == Dest::F8888) {
            // The source enters blue with its integer part, green with 8 and red with 16
            // fraction bits.
            const uint32_t dA = d >> 24;
            const uint32_t s = 256 - a;
            const uint32_t l = 256 - (((256 - dA) * s) >> 8);
            const uint32_t dR = (d >> 16) & 0xFF, dG = (d >> 8) & 0xFF, dB = d & 0xFF;
            const uint32_t blue = ((((dB * dA) >> 8) * s + (((B >> 16) * a) & 0xFF00)) / l) & 0xFF;
            const uint32_t green = ((((((dG * dA) >> 8) * s) << 8) + (((G >> 8) * a) & 0xFF0000)) / l >> 8) & 0xFF;
            const uint32_t red = ((((((dR * dA) >> 8) * s) << 16) + ((R * a) & 0xFF000000u)) / l >> 16) & 0xFF;
            *p = (l - 1) << 24 | red << 16 | green << 8 | blue;
        } else if constexpr (D == Dest::F888) {
            const uint32_t k = 255 - a;
            const uint32_t src =
                ((((R & 0xFF0000) | (B >> 16)) * a >> 8) & 0xFF00FF) | ((((G & 0xFF0000) * a) >> 16) & 0xFF00);
            const uint32_t dst =
                ((((d >> 16) & 0xFF) * k) >> 8) << 16 | ((((d >> 8) & 0xFF) * k) >> 8) << 8 | (((d & 0xFF) * k) >> 8);
            *p = (src + dst) | 0xFF000000u;
        } else {
            const uint32_t f = (255 - a) >> 3;
            const uint32_t t = ((((R & 0xFF0000) | (B >> 16)) * a) >> 8) & 0xFF00FF;
            if constexpr (D == Dest::F565) {
                const uint32_t dst =
                    (((d >> 11) * f) >> 5) << 11 | ((((d >> 5) & 0x3F) * f) >> 5) << 5 | (((d & 0x1F) * f) >> 5);
                const uint32_t src = ((t >> 3) & 0x1F) | ((t >> 8) & 0xF800) | ((((G & 0xFF0000) * a) >> 21) & 0x7E0);
                *p = static_cast<uint16_t>(dst + src);
            } else {
                const uint32_t dst = ((((d >> 10) & 0x1F) * f) >> 5) << 10 | ((((d >> 5) & 0x1F) * f) >> 5) << 5 |
                                     (((d & 0x1F) * f) >> 5);
                const uint32_t src = ((t >> 3) & 0x1F) | ((t >> 9) & 0x7C00) | ((((G & 0xFF0000) * a) >> 22) & 0x3E0);
                *p = static_cast<uint16_t>(dst + src);
            }
        }
    }
};

}  // namespace Lumo::Raster
