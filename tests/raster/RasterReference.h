/*
 * Fill is the way in: it copies the triangle, scales the vertex colours for some families, lets
 * Walk list the covered pixels with their interpolated values, and stores what Pixel returns for
 * each. Pixel picks the formula by family, takes a texel through Nearest or Bilinear, and merges
 * it with the old pixel through Opaque or BlendInto. Positions, texture coordinates and colours
 * are fixed-point numbers with 16 fraction bits. Every shift cuts bits off and the cut is part of
 * the expected result, so formulas that are equal in exact arithmetic cannot be swapped for one
 * another.
 */
#pragma once
// A slow reference of the fillers, written formula by formula and channel by channel,
// with no shared code with the library. The tests compare every filler with it bit for
// bit.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "raster/RasterTypes.h"

namespace RasterReference {

using Lumo::RasterColor;
using Lumo::RasterTexture;
using Lumo::RasterVertex;

// F8888 keeps a real alpha in the destination and blends with it; F888 also takes four bytes but
// gets 0xFF in the top byte of each pixel it changes. F565 and F555 take two bytes.
enum class Format { F8888, F888, F565, F555 };

enum class Family {
    Nothing,
    Gouraud,               // untextured, vertex colours
    GouraudModulate,       // untextured, vertex colours, draw colour
    Plain,                 // texture only
    Blend,                 // texture with its alpha
    Modulate,              // opaque texture under the draw colour
    TexGouraud,            // opaque texture under vertex colours
    TexGouraudModulate,    // both
    BlendModulate,         // texture alpha and draw colour
    BlendGouraud,          // texture alpha and vertex colours
    BlendGouraudModulate,  // all three
};

inline bool Textured(Family f) { return f != Family::Nothing && f != Family::Gouraud && f != Family::GouraudModulate; }

inline bool Coloured(Family f)
{
    return f == Family::Gouraud || f == Family::GouraudModulate || f == Family::TexGouraud ||
           f == Family::TexGouraudModulate || f == Family::BlendGouraud || f == Family::BlendGouraudModulate;
}

// Families whose vertex colours Fill multiplies by the draw colour before the walk. For
// GouraudModulate this is the whole difference from Gouraud, as both share one branch in Pixel.
inline bool ScalesVertices(Family f)
{
    return f == Family::GouraudModulate || f == Family::TexGouraudModulate || f == Family::BlendGouraudModulate;
}

// One pixel visited by the walk, with the values of u, v, alpha, red, green, blue there.
struct Visit {
    int32_t column;
    int32_t row;
    // Raw interpolated values: rounding can carry a colour slightly outside its range, so Pixel
    // clamps the four of them before use.
    int32_t u, v, a, r, g, b;
};

// Rounds a 16.16 number up to a whole one: 0x18000, which is 1.5, gives 2, and 0x10000 gives 1.
inline int64_t Ceil16(int64_t p) { return (p + 0xFFFF) >> 16; }
// Reciprocal for SlopeOf, scaled by 2^48; d must not be 0. For 3.0 over 2.0, d is 0x20000 and the
// result 2^31; SlopeOf then turns 0x30000 into 0x18000, which is 1.5.
inline int64_t Recip(int64_t d) { return (int64_t{1} << 48) / d; }
inline int32_t SlopeOf(int32_t q, int64_t recip)
{
    // Multiplied as unsigned so that an overflow wraps instead of being undefined; the low 64 bits
    // are the same as for a signed product.
    return static_cast<int32_t>(
        static_cast<int64_t>(static_cast<uint64_t>(int64_t{q}) * static_cast<uint64_t>(recip)) >> 32);
}
// Product of two 16.16 numbers, cut towards minus infinity, since the shift keeps the sign.
inline int32_t ScaledOf(int32_t s, int32_t t) { return static_cast<int32_t>((int64_t{s} * int64_t{t}) >> 16); }

// The walk over one triangle: every pixel with its interpolated values, top to bottom and
// left to right.
inline std::vector<Visit> Walk(const RasterVertex* in)
{
    std::vector<Visit> visits;
    RasterVertex t = in[0], m = in[1], b = in[2];
    // Three exchanges sort the vertices from top to bottom as t, m, b. Vertices of equal height
    // are not exchanged.
    if (t.y > m.y)
        std::swap(t, m);
    if (m.y > b.y)
        std::swap(m, b);
    if (t.y > m.y)
        std::swap(t, m);

    const int64_t first = Ceil16(t.y), middle = Ceil16(m.y), end = Ceil16(b.y);
    // The triangle crosses no pixel row. This also covers three vertices of equal height, so the
    // height divided by below is never 0.
    if (first == end)
        return visits;

    auto field = [](const RasterVertex& v, int k) {
        const int32_t f[6] = {v.u, v.v, v.alpha, v.red, v.green, v.blue};
        return f[k];
    };
    // Steps per row along the long edge, from the top vertex to the bottom one; the interpolated
    // values are carried down this edge only.
    const int64_t rl = Recip(int64_t{b.y} - t.y);
    const int32_t dxl = SlopeOf(b.x - t.x, rl);
    int32_t dql[6];
    for (int k = 0; k < 6; ++k)
        dql[k] = SlopeOf(field(b, k) - field(t, k), rl);
    const int32_t h = m.y - t.y;
    // Where the long edge stands at the height of the middle vertex. If the middle vertex lies on
    // it, the triangle has no width, and leaving here also keeps the width given to Recip from
    // being 0.
    const int32_t xm = t.x + ScaledOf(dxl, h);
    if (m.x == xm)
        return visits;
    const bool longLeft = xm < m.x;

    // Distance from the top vertex down to the first row, by which the edge and its values are
    // advanced. For a top at 1.25 the first row is 2 and p is 0.75, or 0xC000.
    const int32_t p = static_cast<int32_t>(first * 0x10000 - t.y);
    int32_t xl = t.x + ScaledOf(dxl, p);
    int32_t ql[6];
    for (int k = 0; k < 6; ++k)
        ql[k] = field(t, k) + ScaledOf(dql[k], p);

    // Steps per pixel along a row: the value at the middle vertex minus the value on the long edge
    // at that height, divided by the width between them. The width is signed, so the steps are
    // right whichever side the long edge is on.
    const int64_t rw = Recip(int64_t{m.x} - xm);
    int32_t dqp[6];
    for (int k = 0; k < 6; ++k) {
        const int64_t term = (int64_t{dql[k]} * h) >> 16;
        const int64_t diff = int64_t{field(m, k)} - term - field(t, k);
        dqp[k] =
            static_cast<int32_t>(static_cast<int64_t>(static_cast<uint64_t>(diff) * static_cast<uint64_t>(rw)) >> 32);
    }

    int64_t row = first;
    // Lists the pixels of one row between the long edge and the short edge at xs, then moves the
    // long edge to the next row.
    auto line = [&](int32_t xs) {
        const int32_t left = longLeft ? xl : xs;
        const int32_t right = longLeft ? xs : xl;
        // Both ends are rounded up and the right one is left out, so triangles that share an edge
        // do not both draw its pixels. From 2.25 to 5.0 the columns are 3 and 4.
        const int64_t f16 = (int64_t{left} + 0xFFFF) & ~int64_t{0xFFFF};
        const int64_t e16 = (int64_t{right} + 0xFFFF) & ~int64_t{0xFFFF};
        const int64_t count = (e16 - f16) >> 16;
        if (count > 0) {
            // Measured from the long edge, where the values in ql belong. It is negative when that
            // edge is the right one.
            const int32_t e = static_cast<int32_t>(f16 - xl);
            int32_t q[6];
            for (int k = 0; k < 6; ++k)
                q[k] = ql[k] + ScaledOf(dqp[k], e);
            for (int64_t i = 0; i < count; ++i) {
                visits.push_back({static_cast<int32_t>((f16 >> 16) + i), static_cast<int32_t>(row), q[0], q[1], q[2],
                                  q[3], q[4], q[5]});
                for (int k = 0; k < 6; ++k)
                    q[k] += dqp[k];
            }
        }
        // Runs for empty rows as well; otherwise the later rows would be drawn too high up the
        // edge.
        xl += dxl;
        for (int k = 0; k < 6; ++k)
            ql[k] += dql[k];
        ++row;
    };

    // Rows above the middle vertex, along the short edge from t to m. The condition also ensures
    // that h is not 0 in the division.
    if (middle > first) {
        const int32_t su = SlopeOf(m.x - t.x, Recip(h));
        int32_t xs = t.x + ScaledOf(su, p);
        for (int64_t r = middle - first; r > 0; --r) {
            line(xs);
            xs += su;
        }
    }
    // Rows below the middle vertex. Only the short edge starts afresh, moved from m down to its
    // first row; the long edge carries on from where the upper part left it.
    if (end > middle) {
        const int32_t sl = SlopeOf(b.x - m.x, Recip(int64_t{b.y} - m.y));
        int32_t xs = m.x + ScaledOf(sl, static_cast<int32_t>(middle * 0x10000 - m.y));
        for (int64_t r = end - middle; r > 0; --r) {
            line(xs);
            xs += sl;
        }
    }
    return visits;
}

// ---- Texels ----

inline uint32_t Texel(const RasterTexture& tex, uint32_t index)
{
    // An index outside the texture reads as transparent black. The index is unsigned, so one check
    // covers both ends.
    return index < tex.texelCount ? tex.pixels[index] : 0u;
}

inline uint32_t Nearest(const RasterTexture& tex, int32_t u, int32_t v)
{
    const uint32_t column = static_cast<uint32_t>(u) >> 16;
    const uint32_t row = static_cast<uint32_t>(v) >> 16;
    // Neither axis is wrapped or clamped: a column equal to the width reads the first texel of the
    // next row, as only the combined index is checked.
    return Texel(tex, static_cast<uint32_t>(tex.width) * row + column);
}

inline uint32_t Bilinear(const RasterTexture& tex, int32_t u, int32_t v)
{
    // Half a texel is taken off so that whole numbers fall on texel centres; a position of 0.5
    // reads the first texel almost alone.
    const int32_t us = static_cast<int32_t>(static_cast<uint32_t>(u) - 0x8000u);
    const int32_t vs = static_cast<int32_t>(static_cast<uint32_t>(v) - 0x8000u);
    const int32_t fu = static_cast<int32_t>(static_cast<uint32_t>(us) & 0xFFFF0000u);
    const int32_t fv = static_cast<int32_t>(static_cast<uint32_t>(vs) & 0xFFFF0000u);
    const int32_t x0 = fu >> 16, y0 = fv >> 16;
    // The fraction is forced to be odd, from 1 to 0xFFFF. Each product of two weights then fits in
    // 32 bits, whereas 0x10000 times 0x10000 would wrap to 0.
    const uint32_t fx = ((static_cast<uint32_t>(us) - static_cast<uint32_t>(fu)) & 0xFFFE) + 1;
    const uint32_t fy = ((static_cast<uint32_t>(vs) - static_cast<uint32_t>(fv)) & 0xFFFE) + 1;
    const uint32_t W = static_cast<uint32_t>(tex.width);
    const uint32_t i00 = W * static_cast<uint32_t>(y0) + static_cast<uint32_t>(x0);
    const uint32_t T[4] = {Texel(tex, i00), Texel(tex, i00 + 1), Texel(tex, i00 + W), Texel(tex, i00 + W + 1)};
    const uint32_t w[4] = {((0x10000 - fx) * (0x10000 - fy)) >> 16, (fx * (0x10000 - fy)) >> 16,
                           ((0x10000 - fx) * fy) >> 16, (fx * fy) >> 16};
    uint32_t A = 0, R = 0, G = 0, B = 0;
    for (int i = 0; i < 4; ++i) {
        // Each colour is weighted by the alpha of its own texel, so the result is already
        // multiplied by alpha. On the centre of an opaque texel the weight is 0xFFFE and the alpha
        // comes out as 254, not 255.
        const uint32_t aw = (w[i] * (T[i] >> 24)) >> 16;
        A += aw;
        R += ((T[i] >> 16) & 0xFF) * aw;
        G += ((T[i] >> 8) & 0xFF) * aw;
        B += (T[i] & 0xFF) * aw;
    }
    return A << 24 | (R >> 8) << 16 | (G >> 8) << 8 | (B >> 8);
}

inline uint32_t P565(uint32_t p) { return ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F); }
inline uint32_t P555(uint32_t p) { return ((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F); }

// ---- Writes shared by the weighted textured families ----

inline uint32_t Opaque(Format f, uint32_t r, uint32_t g, uint32_t b)
{
    switch (f) {
    case Format::F8888:
    case Format::F888: return 0xFF000000u | r << 16 | g << 8 | b;
    case Format::F565: return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    case Format::F555: return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    }
    return 0;
}

// Blend of source terms s with weight w; returns the new pixel, or D when left unchanged.
inline uint32_t BlendInto(Format f, uint32_t D, uint32_t w, const uint32_t s[3], bool limit255)
{
    // l - 1 is the new alpha: 256 minus what stays transparent of the old pixel. For w 128 over
    // alpha 255, l is 256 and the alpha 255; over alpha 0, l is 128 and the alpha 127. Dividing by
    // l takes the alpha out of the summed colour again.
    if (f == Format::F8888) {
        const uint32_t da = D >> 24, h = 256 - w;
        const uint32_t l = 256 - (((256 - da) * h) >> 8);
        // Happens when both the old alpha and the weight are 0; the division below would fail.
        if (l == 0)
            return D;
        uint32_t out = (l - 1) << 24;
        for (int c = 0; c < 3; ++c) {
            const uint32_t dc = (D >> (16 - 8 * c)) & 0xFF;
            uint32_t ch = (((dc * da) >> 8) * h + s[c] * 256) / l;
            // A quotient above 255 would run into the bits of the next channel.
            if (limit255)
                ch = std::min(ch, 255u);
            out |= ch << (16 - 8 * c);
        }
        return out;
    }
    if (f == Format::F888) {
        uint32_t out = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const uint32_t dc = (D >> (16 - 8 * c)) & 0xFF;
            // The source terms come in already weighted, so only the old channel is scaled here.
            out |= (s[c] + ((dc * (255 - w)) >> 8)) << (16 - 8 * c);
        }
        return out;
    }
    // In the 16-bit formats the weight of the old pixel has only five bits. For w 128, k is 15 and
    // an old channel of 31 becomes 14 before the source is added.
    const uint32_t k = (255 - w) >> 3;
    if (f == Format::F565) {
        const uint32_t r = (((D >> 11) & 31) * k >> 5) + (s[0] >> 3);
        const uint32_t g = (((D >> 5) & 63) * k >> 5) + (s[1] >> 2);
        const uint32_t b = ((D & 31) * k >> 5) + (s[2] >> 3);
        return r << 11 | g << 5 | b;
    }
    const uint32_t r = (((D >> 10) & 31) * k >> 5) + (s[0] >> 3);
    const uint32_t g = (((D >> 5) & 31) * k >> 5) + (s[1] >> 3);
    const uint32_t b = ((D & 31) * k >> 5) + (s[2] >> 3);
    return r << 10 | g << 5 | b;
}

// Channel 0 is red, 1 is green and 2 is blue, the order of the arrays in this header.
inline uint32_t Channel(uint32_t t, int c) { return (t >> (16 - 8 * c)) & 0xFF; }

// Limits a colour to 24 bits, so that its whole part after a shift by 16 lies in 0 to 255.
inline uint32_t ClampQ(int32_t v) { return static_cast<uint32_t>(std::clamp<int32_t>(v, 0, 0xFFFFFF)); }

// The new value of one destination pixel D for one visit.
inline uint32_t Pixel(Family fam, Format f, bool bilinear, uint32_t D, const Visit& q, const RasterTexture& tex,
                      const RasterColor& K)
{
    const uint32_t KA = static_cast<uint32_t>(K.alpha);
    const uint32_t Kc[3] = {static_cast<uint32_t>(K.red), static_cast<uint32_t>(K.green),
                            static_cast<uint32_t>(K.blue)};
    const uint32_t A = ClampQ(q.a);
    const uint32_t C[3] = {ClampQ(q.r), ClampQ(q.g), ClampQ(q.b)};

    if (fam == Family::Nothing)
        return D;

    if (fam == Family::Gouraud || fam == Family::GouraudModulate) {
        const uint32_t R = C[0], G = C[1], B = C[2];
        // Alpha above 240.0 counts as opaque: the colour is stored without blending, and F8888
        // gets full alpha.
        if (A > 0xF00000) {
            if (f == Format::F565)
                return ((R >> 8) & 0xF800) | ((G >> 13) & 0x7E0) | ((B >> 19) & 0x1F);
            if (f == Format::F555)
                return ((R >> 9) & 0x7C00) | ((G >> 14) & 0x3E0) | ((B >> 19) & 0x1F);
            return 0xFF000000u | ((R >> 16) & 0xFF) << 16 | ((G >> 16) & 0xFF) << 8 | ((B >> 16) & 0xFF);
        }
        // Alpha of 8.0 or less leaves the pixel as it was.
        if (A <= 0x80000)
            return D;
        const uint32_t a = A >> 16;
        if (f == Format::F8888) {
            const uint32_t dA = D >> 24, dR = (D >> 16) & 0xFF, dG = (D >> 8) & 0xFF, dB = D & 0xFF;
            const uint32_t s = 256 - a;
            const uint32_t l = 256 - (((256 - dA) * s) >> 8);
            // Blue loses its fraction before it is multiplied by alpha, while green and red take 8
            // and 16 fraction bits into the product. With 0x01FFFF in all three at alpha 192 over
            // opaque black, blue gives 0 but green and red give 1.
            const uint32_t blue = ((((dB * dA) >> 8) * s + (((B >> 16) * a) & 0xFF00)) / l) & 0xFF;
            const uint32_t green = ((((((dG * dA) >> 8) * s) << 8) + (((G >> 8) * a) & 0xFF0000)) / l >> 8) & 0xFF;
            const uint32_t red = ((((((dR * dA) >> 8) * s) << 16) + ((R * a) & 0xFF000000)) / l >> 16) & 0xFF;
            return (l - 1) << 24 | red << 16 | green << 8 | blue;
        }
        if (f == Format::F888) {
            const uint32_t k = 255 - a;
            const uint32_t src = ((R >> 16) * a >> 8) << 16 | ((G >> 16) * a >> 8) << 8 | ((B >> 16) * a >> 8);
            const uint32_t dst =
                ((((D >> 16) & 0xFF) * k) >> 8) << 16 | ((((D >> 8) & 0xFF) * k) >> 8) << 8 | (((D & 0xFF) * k) >> 8);
            return (src + dst) | 0xFF000000u;
        }
        const uint32_t fk = (255 - a) >> 3;
        if (f == Format::F565) {
            const uint32_t r = (((D >> 11) & 31) * fk >> 5) + (((R >> 16) * a) >> 11);
            const uint32_t g = (((D >> 5) & 63) * fk >> 5) + (((G >> 16) * a) >> 10);
            const uint32_t b = ((D & 31) * fk >> 5) + (((B >> 16) * a) >> 11);
            return r << 11 | g << 5 | b;
        }
        const uint32_t r = (((D >> 10) & 31) * fk >> 5) + (((R >> 16) * a) >> 11);
        const uint32_t g = (((D >> 5) & 31) * fk >> 5) + (((G >> 16) * a) >> 11);
        const uint32_t b = ((D & 31) * fk >> 5) + (((B >> 16) * a) >> 11);
        return r << 10 | g << 5 | b;
    }

    // Reached by textured families only, so the untextured ones never read the texture.
    const uint32_t t = bilinear ? Bilinear(tex, q.u, q.v) : Nearest(tex, q.u, q.v);
    const uint32_t ta = t >> 24;

    if (fam == Family::Plain) {
        if (f == Format::F565)
            return P565(t);
        if (f == Format::F555)
            return P555(t);
        return t | 0xFF000000u;
    }

    if (fam == Family::Blend) {
        const uint32_t sa = ta;
        // The limits are those of a whole alpha: up to 8 the texel is skipped, from 240 it is
        // copied, and between them it is blended.
        if (sa <= 8)
            return D;
        if (sa >= 240)
            return f == Format::F565 ? P565(t) : f == Format::F555 ? P555(t) : (t | 0xFF000000u);
        uint32_t P[3];
        // A filtered texel is already multiplied by its alpha; doing it again would darken it. A
        // nearest texel still needs it.
        for (int c = 0; c < 3; ++c)
            P[c] = bilinear ? Channel(t, c) : (Channel(t, c) * sa) >> 8;
        if (f == Format::F565 || f == Format::F555) {
            // The 16-bit source terms: top bits of P for the nearest members, the pack of
            // the filtered texel for the bilinear ones; both equal P's top bits.
            const uint32_t k5 = (255 - sa) >> 3;
            const uint32_t src =
                bilinear ? (f == Format::F565 ? P565(t) : P555(t))
                         : (f == Format::F565 ? ((Channel(t, 0) * sa) >> 11) << 11 | ((Channel(t, 1) * sa) >> 10) << 5 |
                                                    ((Channel(t, 2) * sa) >> 11)
                                              : ((Channel(t, 0) * sa) >> 11) << 10 | ((Channel(t, 1) * sa) >> 11) << 5 |
                                                    ((Channel(t, 2) * sa) >> 11));
            if (f == Format::F565)
                return ((((D >> 11) & 31) * k5 >> 5) << 11 | (((D >> 5) & 63) * k5 >> 5) << 5 | ((D & 31) * k5 >> 5)) +
                       src;
            return ((((D >> 10) & 31) * k5 >> 5) << 10 | (((D >> 5) & 31) * k5 >> 5) << 5 | ((D & 31) * k5 >> 5)) + src;
        }
        return BlendInto(f, D, sa, P, false);
    }

    // Factors, weight and source of the remaining families.
    uint32_t fa = 0, fc[3] = {0, 0, 0};
    bool alphaTest = false;
    uint32_t w = 0;
    // Chooses the factor for the texel's alpha, the factors for its colours and the blend weight
    // w. Families that treat the texture as opaque use 255 in place of its alpha, so a factor of
    // 255 gives w 254, which passes the limit of 240 below.
    switch (fam) {
    case Family::Modulate:
        fa = KA;
        for (int c = 0; c < 3; ++c)
            fc[c] = Kc[c];
        w = (KA * 255) >> 8;
        break;
    case Family::TexGouraud:
        fa = A >> 16;
        for (int c = 0; c < 3; ++c)
            fc[c] = C[c] >> 16;
        w = (fa * 255) >> 8;
        break;
    case Family::TexGouraudModulate:
        fa = (KA * A) >> 24;
        for (int c = 0; c < 3; ++c)
            fc[c] = (Kc[c] * C[c]) >> 24;
        w = (fa * 255) >> 8;
        break;
    case Family::BlendModulate:
        alphaTest = true;
        fa = KA;
        for (int c = 0; c < 3; ++c)
            fc[c] = Kc[c];
        w = (KA * ta) >> 8;
        break;
    case Family::BlendGouraud:
        alphaTest = true;
        fa = A >> 16;
        for (int c = 0; c < 3; ++c)
            fc[c] = C[c] >> 16;
        w = (fa * ta) >> 8;
        break;
    case Family::BlendGouraudModulate:
        alphaTest = true;
        fa = (KA * A) >> 24;
        for (int c = 0; c < 3; ++c)
            fc[c] = (Kc[c] * C[c]) >> 24;
        w = (fa * ta) >> 8;
        break;
    default: return D;
    }
    // Tests the texel's alpha, not the weight. A texel of alpha 200 under a draw alpha of 0 goes
    // on with w 0, and in a 16-bit format an old channel of 31 is then scaled down to 30.
    if (alphaTest && ta <= 8)
        return D;

    uint32_t m[3];
    for (int c = 0; c < 3; ++c) {
        m[c] = (Channel(t, c) * fc[c]) >> 8;
        if (fam == Family::Modulate)
            m[c] &= 0xFF;
        // The filtered texel holds its own alpha already, so only the factor fa is still missing.
        // Nearest texels are multiplied by the full weight further down, and only if they are
        // blended.
        if (bilinear)
            m[c] = (m[c] * fa) >> 8;
    }
    if (w >= 240)
        return Opaque(f, m[0], m[1], m[2]);
    uint32_t s[3];
    for (int c = 0; c < 3; ++c)
        s[c] = bilinear ? m[c] : (m[c] * w) >> 8;
    // Only the bilinear members of the vertex-colour and blend-modulate families limit
    // the 0x8888 quotient; elsewhere it cannot exceed 255.
    const bool limit = bilinear && fam != Family::Modulate;
    return BlendInto(f, D, w, s, limit);
}

// Runs one member over a triangle on a destination of rows pitch bytes apart.
inline void Fill(Family fam, Format f, bool bilinear, const RasterVertex* in, void* pixels, uint32_t pitch,
                 const RasterTexture& tex, const RasterColor& colour)
{
    if (fam == Family::Nothing)
        return;
    // The scaling works on a copy, so the caller can pass the same vertices to the library filler.
    RasterVertex v[3] = {in[0], in[1], in[2]};
    if (ScalesVertices(fam)) {
        for (auto& x : v) {
            // Divides by 256, not 255, so even a full draw colour lowers the value: 0xFF0000 times
            // 255 gives 0xFE0100.
            x.alpha = static_cast<int32_t>((static_cast<uint32_t>(x.alpha) * static_cast<uint32_t>(colour.alpha)) >> 8);
            x.red = static_cast<int32_t>((static_cast<uint32_t>(x.red) * static_cast<uint32_t>(colour.red)) >> 8);
            x.green = static_cast<int32_t>((static_cast<uint32_t>(x.green) * static_cast<uint32_t>(colour.green)) >> 8);
            x.blue = static_cast<int32_t>((static_cast<uint32_t>(x.blue) * static_cast<uint32_t>(colour.blue)) >> 8);
        }
    }
    const bool sixteen = f == Format::F565 || f == Format::F555;
    // The pitch is given in bytes but the index below counts pixels, so the pitch must be a
    // multiple of the pixel size.
    const uint32_t pitchPixels = pitch / (sixteen ? 2 : 4);
    for (const Visit& q : Walk(v)) {
        // Nothing is clipped: the triangle must lie within the destination, as a negative row or
        // column would turn into a huge index.
        const size_t index = static_cast<size_t>(q.row) * pitchPixels + static_cast<size_t>(q.column);
        if (sixteen) {
            uint16_t* p = static_cast<uint16_t*>(pixels) + index;
            *p = static_cast<uint16_t>(Pixel(fam, f, bilinear, *p, q, tex, colour));
        } else {
            uint32_t* p = static_cast<uint32_t*>(pixels) + index;
            *p = Pixel(fam, f, bilinear, *p, q, tex, colour);
        }
    }
}

}  // namespace RasterReference
