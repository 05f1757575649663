// The surface road's tinted and additive rotated blits and its filtered stretch,
// checked pixel by pixel against a small reference written here from the arithmetic
// rules, on hand-picked and seeded cases in several surface formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "DisplayFixture.h"

using namespace Lumo;
using namespace DisplayTest;

namespace {

// ---- The reference ----

struct Layout {
    // Total bits of a surface word. 16 makes the reference cut its results to the low half, and it
    // selects the packed 16-bit blends.
    int bits = 0;
    // Index 0 is red, 1 green and 2 blue in all three arrays, whatever order the format stores
    // them in.
    uint32_t m[3] = {0, 0, 0};
    uint32_t b[3] = {0, 0, 0};  // bits per channel
    uint32_t s[3] = {0, 0, 0};  // shift per channel
};

// Width and position follow from the masks: 0x07E0 has 6 bits set and 5 zeros below them. The
// masks must be unbroken runs of bits and not 0, or the shifts would be useless.
Layout LayoutOf(const Format& f)
{
    Layout l;
    l.bits = static_cast<int>(f.bits);
    const uint32_t masks[3] = {f.red, f.green, f.blue};
    for (int c = 0; c < 3; ++c) {
        l.m[c] = masks[c];
        l.b[c] = static_cast<uint32_t>(std::popcount(masks[c]));
        l.s[c] = static_cast<uint32_t>(std::countr_zero(masks[c]));
    }
    return l;
}

// Clamps a channel value to what its field holds: with 5 bits, 33 becomes 31. Without it an
// overflow would spill into the channel above.
uint32_t Sat(const Layout& l, int c, uint32_t i) { return std::min(i, (1u << l.b[c]) - 1); }

uint32_t ChannelOf(const Color& color, int c)
{
    return static_cast<uint32_t>(c == 0 ? color.red : c == 1 ? color.green : color.blue);
}

// A destination of raw surface values, row by row.
struct Raw {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> px;
    // There is no bounds check; an x past the width would silently land in the next row, so
    // callers clip first.
    uint32_t& at(int x, int y) { return px[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// A source of ARGB words.
struct Argb {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// Doubles, because the box keeps its fractions until the row and column counts are taken from it.
// The default, all zeros, stands for an empty box.
struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};

// The box of the turned source rectangle cut by the clip; false when it is empty.
bool TurnedBox(const Rect& sr, const Rect& clip, float x, float y, double angle, float cx, float cy, Box& out)
{
    // The rotation matrix holds the cosine and sine of the angle as floats.
    const float fc = std::cos(static_cast<float>(angle)), fs = std::sin(static_cast<float>(angle));
    // Widened only after the rounding to float, so the loss sits in the cosine and sine alone and
    // the corner sums below are done in double.
    const double c = fc, s = fs;
    double minX = 10000000.0, minY = 10000000.0, maxX = -10000000.0, maxY = -10000000.0;
    const double corners[4][2] = {
        {0, 0}, {double(sr.width), 0}, {0, double(sr.height)}, {double(sr.width), double(sr.height)}};
    // Each corner is turned about the pivot. The minus sign in Y makes a positive angle turn
    // counter-clockwise on a screen whose y grows downwards: at a quarter turn about (0, 0),
    // corner (6, 0) goes to about (0, -6).
    for (const auto& corner : corners) {
        const double px = corner[0] - cx, py = corner[1] - cy;
        const double X = double(x) + cx + c * px + s * py;
        const double Y = double(y) + cy + c * py - s * px;
        minX = std::min(minX, X);
        maxX = std::max(maxX, X);
        minY = std::min(minY, Y);
        maxY = std::max(maxY, Y);
    }
    // The size is taken before clipping, and the far edge is rebuilt as minX + w. That can differ
    // from maxX in the last bit, which matters because the width is cut to a whole number later.
    const double w = maxX - minX, h = maxY - minY;
    out.x = std::max(minX, double(clip.x));
    out.width = std::min(minX + w, double(clip.x) + clip.width) - out.x;
    out.y = std::max(minY, double(clip.y));
    out.height = std::min(minY + h, double(clip.y) + clip.height) - out.y;
    // One negative side empties the whole box; a side of exactly 0 keeps its values but still
    // returns false.
    if (out.width < 0 || out.height < 0)
        out = Box();
    return out.width > 0 && out.height > 0;
}

// Narrows [s, e] of a row by one coordinate; false when the row draws nothing.
bool Narrow(int64_t start, int64_t delta, int64_t size, bool isU, int64_t& s, int64_t& e)
{
    // Coordinates are 16.16 fixed point. For size 4, start 0 and delta 0x10000, first is 1 and the
    // end is (0x40000 - 0x17FFF) / 0x10000 = 2, so cells 1 and 2 are drawn and cell 2 still has a
    // right neighbour.
    if (delta > 0) {
        if ((start >> 16) >= size - 1)
            return false;
        const int64_t first = (0x10000 - start) / delta;
        if (isU) {
            if (first > 0)
                s = first;
        } else {
            s = std::max(s, first);
        }
        e = std::min(e, ((size << 16) - start - 0x17FFF) / delta);
    } else if (delta < 0) {
        if ((start >> 16) < 0)
            return false;
        // Walking backwards, the row first has to come down to a cell with a right neighbour: size
        // 4 and start 4.0 with delta -1.0 give 163839 / 65536, so 2 steps, landing on cell 2.
        const int64_t first = ((size << 16) - start - 0x27FFF) / delta;
        if (isU) {
            if (first >= 0)
                s = first;
            // The column limit stops earlier than the row limit in the other branch. From 2.0 at
            // delta -1.0 it allows 1 step, while -(start / delta) allows 2 and so reaches cell 0.
            e = std::min(e, (0x7FFF - start) / delta);
        } else {
            s = std::max(s, first);
            e = std::min(e, -(start / delta));
        }
    } else if (start < 0 || start >= (size << 16) - 0x10000) {
        return false;
    }
    return true;
}

// The surface road of the rotated blit, tinted (mode 0, colour not white) or adding.
void ReferenceRotate(const Layout& l, Raw& dest, const Argb& src, float x, float y, const Rect& sr, const Rect& clip,
                     const Color& color, DrawMode mode, double angle, float cx, float cy)
{
    Box box;
    if (!TurnedBox(sr, clip, x, y, angle, cx, cy, box))
        return;
    // One step right on the destination moves the source position by the cosine in u and the sine
    // in v. Both are cut toward zero to 16.16, from the double angle and not from the float values
    // that shaped the box.
    const int64_t du = static_cast<int64_t>(std::cos(angle) * 65536),
                  dv = static_cast<int64_t>(std::sin(angle) * 65536);
    const int X0 = static_cast<int>(box.x), Y0 = static_cast<int>(box.y);
    // The index of the last step, not a count: a box 4 wide gives 3, and one 0.5 wide gives 0, so
    // one pixel may still be drawn.
    const int64_t N = static_cast<int64_t>(box.width - 1.0);
    const float tx = static_cast<float>(double(X0) - cx - x);
    const uint32_t A = static_cast<uint32_t>(color.alpha);
    // Shifts that leave only the top bits of each channel after the weight and the tint are
    // multiplied in. For 5, 6 and 5 bits they are 27, 18 and 11.
    const uint32_t q[3] = {32 - l.b[0], 24 - l.b[1], 16 - l.b[2]};
    // The height may have a fraction, and the comparison counts a partly covered last row: 2.5
    // gives rows 0, 1 and 2.
    for (int row = 0; row < box.height; ++row) {
        const int Y = Y0 + row;
        const float ty = static_cast<float>(double(Y) - cy - y);
        // The start of the row turned back into the source: pivot removed, rotation undone, pivot
        // added again. The whole sum is cut to fixed point once, so rounding does not build up
        // from row to row.
        const int64_t uRow = static_cast<int32_t>(65536 * (tx * std::cos(angle) - ty * std::sin(angle) + cx));
        const int64_t vRow = static_cast<int32_t>(65536 * (tx * std::sin(angle) + ty * std::cos(angle) + cy));
        int64_t s = 0, e = N;
        // The u pass must come first: it may overwrite s outright, while the v pass only tightens
        // what it finds. Swapped, a limit set by v could be lost.
        if (!Narrow(uRow, du, sr.width, true, s, e) || !Narrow(vRow, dv, sr.height, false, s, e) || s > e)
            continue;
        for (int64_t i = s; i <= e; ++i) {
            const uint32_t u = static_cast<uint32_t>(uRow + i * du), v = static_cast<uint32_t>(vRow + i * dv);
            const int col = static_cast<int32_t>(u) >> 16, line = static_cast<int32_t>(v) >> 16;
            const uint32_t c[4] = {src.at(sr.x + col, sr.y + line), src.at(sr.x + col + 1, sr.y + line),
                                   src.at(sr.x + col, sr.y + line + 1), src.at(sr.x + col + 1, sr.y + line + 1)};
            // Making the fraction odd keeps each factor between 1 and 0xFFFF, so the products fit
            // 32 bits. A plain 0x10000 * 0x10000 would wrap to 0 and lose a pixel lying exactly on
            // the grid; here it gets 0xFFFE, and with alpha 255 a weight of 254.
            const uint32_t fu = (u & 0xFFFE) + 1, fv = (v & 0xFFFE) + 1, gu = 0x10000 - fu, gv = 0x10000 - fv;
            uint32_t w[4] = {(((gu * gv) >> 16) * (c[0] >> 24)) >> 16, (((fu * gv) >> 16) * (c[1] >> 24)) >> 16,
                             (((gu * fv) >> 16) * (c[2] >> 24)) >> 16, (((fu * fv) >> 16) * (c[3] >> 24)) >> 16};
            // When blending, the tint's alpha scales the weights, so it also decides how much
            // destination stays. When adding, it goes into the colour factors below instead.
            if (mode == kDrawModeNormal)
                for (uint32_t& weight : w)
                    weight = (weight * A) >> 8;
            // The four weights add up to at most 255, so inv is at least 1 and the subtraction
            // cannot wrap.
            const uint32_t W = w[0] + w[1] + w[2] + w[3], inv = 256 - W;
            uint32_t S[3] = {0, 0, 0};
            const uint32_t byteMask[3] = {0xFF0000, 0x00FF00, 0x0000FF};
            for (int k = 0; k < 4; ++k)
                for (int ch = 0; ch < 3; ++ch)
                    S[ch] += (c[k] & byteMask[ch]) * w[k];
            const int X = X0 + static_cast<int>(i);
            const uint32_t d = dest.at(X, Y);
            uint32_t out = 0;
            // The tint is raised by one so that 255 multiplies by 256 and the shift gives the
            // value back unchanged. The destination part is masked after its shift, which drops
            // the fraction bits that fell into the channel below.
            if (mode == kDrawModeNormal) {
                for (int ch = 0; ch < 3; ++ch)
                    out += ((((S[ch] >> 8) * (ChannelOf(color, ch) + 1)) >> q[ch]) << l.s[ch]) +
                           ((((d & l.m[ch]) * inv) >> 8) & l.m[ch]);
            } else {
                uint32_t t[3];
                for (int ch = 0; ch < 3; ++ch)
                    t[ch] = ChannelOf(color, ch) * A / 255;
                // Red is shifted down before its multiplication because its sum already reaches
                // the top of 32 bits. Green and blue sit lower and can be multiplied first: 0xFF00
                // * 255 * 255 still fits.
                const uint32_t i_c[3] = {(((S[0] >> (32 - l.b[0])) * t[0]) >> 8) + ((d & l.m[0]) >> l.s[0]),
                                         ((S[1] * t[1]) >> (32 - l.b[1])) + ((d & l.m[1]) >> l.s[1]),
                                         ((S[2] * t[2]) >> (24 - l.b[2])) + ((d & l.m[2]) >> l.s[2])};
                for (int ch = 0; ch < 3; ++ch)
                    out |= Sat(l, ch, i_c[ch]) << l.s[ch];
            }
            dest.at(X, Y) = l.bits == 16 ? (out & 0xFFFF) : out;
        }
    }
}

// The filtered stretch's weights along one axis, for a part of `span` source cells
// onto `count` destination cells, where the weights are exact: the same size (each
// cell whole, `scale`) or an enlargement whose step (span - 1) / (count - 1) is a
// whole fraction. weights[dest] lists (source cell, weight).
std::vector<std::vector<std::pair<int, uint32_t>>> AxisWeights(int span, int count, uint32_t scale)
{
    std::vector<std::vector<std::pair<int, uint32_t>>> weights(static_cast<size_t>(count));
    // Handled apart so that each cell maps to itself. It also covers count 1 for span 1, where the
    // step below would divide by 0.
    if (count == span) {
        for (int j = 0; j < count; ++j)
            weights[static_cast<size_t>(j)].push_back({j, scale});
        return weights;
    }
    const double step = static_cast<double>(span - 1) / (count - 1);
    for (int j = 0; j < count; ++j) {
        const double pos = j * step;
        const int left = static_cast<int>(pos);
        // Three cells onto five give a step of 0.5. Destination cell 1 lies halfway, so with scale
        // 257 its left weight is 128 and the right one takes the remaining 129; the pair adds up
        // to the scale exactly.
        const uint32_t h = static_cast<uint32_t>((1.0 - (pos - left)) * scale);
        weights[static_cast<size_t>(j)].push_back({left, h});
        // A full left weight means the position is on a cell. Without this test the last
        // destination cell would name a source cell past the end of the span.
        if (h != scale)
            weights[static_cast<size_t>(j)].push_back({left + 1, scale - h});
    }
    return weights;
}

// The filtered stretch of a whole source rectangle onto an unclipped destination of
// a surface: the stretch into a new (empty) memory image, then that image's blit.
void ReferenceStretch(const Layout& l, Raw& dest, const Argb& src, const Rect& sr, const Rect& to, const Color& color,
                      DrawMode mode)
{
    // The stretch into an image of w x h empty pixels (alpha and colour 0).
    const auto across = AxisWeights(sr.width, to.width, 257);
    // With 257 across and 256 down, a full byte gives 255 * 257 * 256 = 16776960, which is 255
    // again after the shift by 16.
    const auto down = AxisWeights(sr.height, to.height, 256);
    Argb stretched{to.width, to.height, std::vector<uint32_t>(static_cast<size_t>(to.width * to.height), 0)};
    for (int i = 0; i < to.height; ++i)
        for (int j = 0; j < to.width; ++j) {
            uint32_t acc[4] = {0, 0, 0, 0};  // alpha, red, green, blue
            for (const auto& [row, wy] : down[static_cast<size_t>(i)])
                for (const auto& [col, wx] : across[static_cast<size_t>(j)]) {
                    const uint32_t c = src.at(sr.x + col, sr.y + row);
                    // Colours are averaged without regard to alpha, so a transparent neighbour's
                    // colour takes part in the result.
                    for (int k = 0; k < 4; ++k)
                        acc[k] += ((c >> (24 - 8 * k)) & 0xFF) * wx * wy;
                }
            const uint32_t o = acc[0] >> 16;
            // Where no alpha arrives the image keeps its empty word, and the blit that follows
            // finds nothing to draw there.
            if (o == 0)
                continue;
            // Over an empty pixel: colour (o x P) >> 8, alpha 0 + (255 - 0) x o / 255.
            uint32_t pixel = (255 * o / 255) << 24;
            // The shift by 8 costs a step even for opaque pixels: white gives 255 * 255 >> 8 =
            // 254, so 0xFFFFFFFF comes through as 0xFFFEFEFE.
            for (int k = 1; k < 4; ++k)
                pixel |= ((o * (acc[k] >> 16)) >> 8) << (24 - 8 * k);
            stretched.px[static_cast<size_t>(i * to.width + j)] = pixel;
        }

    // Its premultiplied words in the surface's format, alpha on top.
    auto word = [&](uint32_t c) {
        // Premultiplying by a + 1 leaves opaque colours unchanged. For 0x80FFFFFF it gives 255 *
        // 129 >> 8 = 128, so the 32-bit word is 0x80808080. In 16-bit formats the alpha sits above
        // the pixel and is cut off when it is stored.
        const uint32_t a = c >> 24;
        uint32_t e = a << 24;
        for (int ch = 0; ch < 3; ++ch) {
            const uint32_t v = (c >> (16 - 8 * ch)) & 0xFF;
            e |= ((((v * (a + 1)) >> 8) >> (8 - l.b[ch])) << l.s[ch]) & l.m[ch];
        }
        return e;
    };
    const bool white = color.IsWhite();
    uint32_t t[3];
    for (int ch = 0; ch < 3; ++ch)
        t[ch] = static_cast<uint32_t>(color.alpha) * ChannelOf(color, ch) / 255;
    // Grey is judged after alpha has been multiplied in, since the three scaled factors are what
    // the blend uses.
    const bool grey = t[0] == t[1] && t[1] == t[2];
    // The mask puts green in the upper half and the other two channels in the lower one. Only
    // green's mask is tested, as exchanging red and blue leaves K the same; 0 means there is no
    // packed form.
    const uint32_t K = l.bits != 16 ? 0 : l.m[1] == 0x07E0 ? 0x07E0F81Fu : l.m[1] == 0x03E0 ? 0x03E07C1Fu : 0;
    // Doubling the word and masking it leaves at least five free bits above each channel. All
    // three can then be multiplied by a factor up to 32 at once, with no carry between them.
    auto spread = [&](uint32_t p) { return ((p & 0xFFFF) | (p & 0xFFFF) << 16) & K; };
    auto fold = [](uint32_t v) { return v | v >> 16; };
    for (int i = 0; i < to.height; ++i)
        for (int j = 0; j < to.width; ++j) {
            const uint32_t e = word(stretched.px[static_cast<size_t>(i * to.width + j)]);
            const uint32_t a = e >> 24;
            uint32_t& d = dest.at(to.x + j, to.y + i);
            uint32_t out = 0;
            if (mode == kDrawModeAdditive) {
                // A word without colour is skipped, not added, so the destination also keeps its
                // top byte.
                if ((e & 0xFFFFFF) == 0)
                    continue;
                for (int ch = 0; ch < 3; ++ch) {
                    // The untinted sum is made in place and then shifted down, so a carry out of
                    // the channel survives as a larger number for Sat to clamp.
                    const uint32_t i_c = white
                                             ? ((d & l.m[ch]) + (e & l.m[ch])) >> l.s[ch]
                                             : ((d & l.m[ch]) >> l.s[ch]) + (t[ch] * ((e & l.m[ch]) >> l.s[ch])) / 256;
                    out |= Sat(l, ch, i_c) << l.s[ch];
                }
            } else if (a == 0) {
                continue;
            } else if (white) {
                // Opaque pixels replace the destination word whole, alpha byte included. The
                // packed form uses only the top five bits of the inverse: a = 128 gives 128 >> 3 =
                // 16, half of 32, while the plain forms use all eight bits.
                if (a == 255)
                    out = e;
                else if (K)
                    out = fold(((spread(d) * ((256 - a) >> 3)) >> 5) & K) + e;
                else if (l.bits == 16)
                    out = e + ((((d & l.m[0]) * (256 - a)) >> 8) & l.m[0]) +
                          ((((d & l.m[1]) * (256 - a)) >> 8) & l.m[1]) + ((((d & l.m[2]) * (256 - a)) >> 8) & l.m[2]);
                else
                    out = ((((d & 0xFF00FF) * (256 - a)) >> 8) & 0xFF00FF) + e +
                          ((((d & 0x00FF00) * (256 - a)) >> 8) & 0x00FF00);
            } else {
                // The copy form needs both the pixel and the tint opaque; otherwise some
                // destination shows through. Pixel and tint alpha of 128 give 128 * 128 / 255 =
                // 64, so inv is 192.
                const bool copy = a == 255 && color.alpha == 255;
                const uint32_t inv = 256 - (a * static_cast<uint32_t>(color.alpha)) / 255;
                if (grey && K) {
                    const uint32_t tg = t[0];
                    // A grey factor of 128 becomes 16, and 31 * 16 >> 5 = 15. Factors that differ
                    // only in their low three bits give the same result here, unlike in the 32-bit
                    // and per-channel forms.
                    out = copy ? fold(((spread(e) * (tg >> 3)) >> 5) & K)
                               : fold(((spread(e) * (tg >> 3) + spread(d) * (inv >> 3)) >> 5) & K);
                } else if (grey && l.bits == 32) {
                    const uint32_t tg = t[0];
                    // Red and blue share one multiplication because each has eight free bits above
                    // it; green is done by itself and masked afterwards.
                    out = copy ? ((((e & 0xFF00FF) * tg) >> 8) & 0xFF00FF) | ((((e & 0x00FF00) * tg) >> 8) & 0x00FF00)
                               : ((((d & 0xFF00FF) * inv + (e & 0xFF00FF) * tg) >> 8) & 0xFF00FF) |
                                     ((((d & 0x00FF00) * inv + (e & 0x00FF00) * tg) >> 8) & 0x00FF00);
                } else {
                    for (int ch = 0; ch < 3; ++ch)
                        out += copy ? ((((e & l.m[ch]) * t[ch]) >> 8) & l.m[ch])
                                    : ((((d & l.m[ch]) * inv + (e & l.m[ch]) * t[ch]) >> 8) & l.m[ch]);
                }
            }
            // Cuts away the alpha byte and the upper half left by fold, neither of which belongs
            // to a 16-bit pixel.
            d = l.bits == 16 ? (out & 0xFFFF) : out;
        }
}

// ---- Seeded cases ----

// Reproducible numbers on every standard library: the engine's output is fixed,
// the distributions of the library are not.
class Numbers {
public:
    explicit Numbers(uint32_t seed) : engine(seed) {}
    // Both ends are included: Int(0, 3) takes the remainder by 4. low must not exceed high, since
    // a range of 0 would divide by 0.
    int Int(int low, int high) { return low + static_cast<int>(engine() % static_cast<uint32_t>(high - low + 1)); }
    uint32_t Word() { return static_cast<uint32_t>(engine()); }
    // Multiples of 1/16, exact in a float.
    float Sixteenths(int low, int high) { return static_cast<float>(Int(low * 16, high * 16)) / 16.0f; }

private:
    // All draws come from this one sequence, so adding, removing or moving a draw changes the
    // cases after it.
    std::mt19937 engine;
};

// Opaque, transparent and partly transparent pixels, in runs as sprites have them.
Argb RandomSprite(Numbers& n, int width, int height)
{
    Argb a{width, height, std::vector<uint32_t>(static_cast<size_t>(width * height))};
    for (uint32_t& p : a.px) {
        // Half the pixels are opaque, a sixth transparent and a third in between. Transparent ones
        // keep a random colour, so a blend that forgets their alpha shows up.
        const int kind = n.Int(0, 5);
        const uint32_t alpha = kind <= 2 ? 255u : kind == 3 ? 0u : static_cast<uint32_t>(n.Int(1, 254));
        p = alpha << 24 | (n.Word() & 0xFFFFFFu);
    }
    return a;
}

Color RandomTint(Numbers& n)
{
    // One tint in five is forced opaque, because the copy forms need alpha 255 and an even draw
    // would seldom give it.
    return Color(n.Int(0, 255), n.Int(0, 255), n.Int(0, 255), n.Int(0, 4) == 0 ? 255 : n.Int(0, 255));
}

// Bits outside the channels are left 0, so each word is one that a drawer could have written
// itself.
uint32_t RandomSurfaceValue(Numbers& n, const Layout& l) { return n.Word() & (l.m[0] | l.m[1] | l.m[2]); }

// Filled by brace lists in field order, so a new field belongs at the end. The pivot cx, cy is
// measured from the corner of the source rectangle, not from the image or the destination.
struct RotateCase {
    int destWidth, destHeight;
    float x, y;
    Rect source;
    Rect clip;
    Color color;
    DrawMode mode;
    double angle;
    float cx, cy;
};

// The text holds what is needed to repeat a failing case by hand, apart from the destination size
// and its random background.
std::string Describe(const RotateCase& c)
{
    std::ostringstream o;
    o << (c.mode == kDrawModeNormal ? "tinted" : "additive") << " rotation " << c.angle << " at " << c.x << "," << c.y
      << " of (" << c.source.x << "," << c.source.y << "," << c.source.width << "," << c.source.height << ") about "
      << c.cx << "," << c.cy << " clip (" << c.clip.x << "," << c.clip.y << "," << c.clip.width << "," << c.clip.height
      << ") colour " << c.color.red << "," << c.color.green << "," << c.color.blue << "," << c.color.alpha;
    return o.str();
}

class SurfaceReferenceTest : public DisplayFixture, public ::testing::WithParamInterface<Format> {
protected:
    // A surface image holding the raw values of `raw`.
    std::unique_ptr<DDImage> SurfaceOf(const Raw& raw)
    {
        auto image = Surface(raw.width, raw.height, 0);
        for (int y = 0; y < raw.height; ++y)
            for (int x = 0; x < raw.width; ++x)
                Put(*image, x, y, raw.px[static_cast<size_t>(y * raw.width + x)]);
        // Dropped after the last Put, so the test starts from the surface alone and no older
        // memory copy can stand in for it.
        image->DropMemoryCopies();
        return image;
    }

    // Every pixel of the surface equals the reference; reports the first few others.
    void ExpectSurfaceIs(DDImage& image, const Raw& expected, const std::string& what)
    {
        int wrong = 0;
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x) {
                const uint32_t got = Get(image, x, y);
                const uint32_t want = expected.px[static_cast<size_t>(y * expected.width + x)];
                // Counting goes on after the third report, so the final check gives the full
                // number. The coordinates are printed before the stream switches to hexadecimal.
                if (got != want && ++wrong <= 3)
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " is 0x" << std::hex << got
                                  << ", the rule gives 0x" << want;
            }
        EXPECT_EQ(wrong, 0) << what;
    }

    // Case c drawn from `source` (whose pixels are `sprite`) onto a surface holding
    // `expected`, checked word for word against the rule.
    void ExpectRotation(const Layout& l, const Argb& sprite, DDImage& source, const RotateCase& c, Raw expected,
                        const std::string& what)
    {
        // The surface is built from expected before the reference draws into that same array. In
        // the other order the blit would start from the finished picture. The by-value parameter
        // keeps the caller's background unchanged.
        auto dest = SurfaceOf(expected);
        dest->BlitWithRotation(&source, c.x, c.y, c.source, c.clip, c.color, c.mode, c.angle, c.cx, c.cy);
        ReferenceRotate(l, expected, sprite, c.x, c.y, c.source, c.clip, c.color, c.mode, c.angle, c.cx, c.cy);
        ExpectSurfaceIs(*dest, expected, what);
    }
};

TEST_P(SurfaceReferenceTest, TintedAndAdditiveRotationFollowTheRule)
{
    Start(GetParam());
    const Layout l = LayoutOf(GetParam());
    Numbers n(20261217u);
    const Argb sprite = RandomSprite(n, 12, 10);

    std::vector<RotateCase> cases = {
        // Half-transparent grey tint at a quarter turn, exactly on the pixel grid.
        {32, 32, 10.0f, 8.0f, Rect(0, 0, 12, 10), Rect(0, 0, 32, 32), Color(128, 128, 128, 128), kDrawModeNormal,
         std::numbers::pi / 2, 6.0f, 5.0f},
        // A coloured opaque tint and a sub-pixel place; the clip cuts the box.
        {32, 32, 9.5f, 7.25f, Rect(1, 1, 10, 8), Rect(4, 3, 20, 15), Color(255, 200, 60, 255), kDrawModeNormal, 0.6,
         5.0f, 4.0f},
        // Adding untinted and tinted, turning the other way.
        {32, 32, 11.0f, 9.0f, Rect(0, 0, 12, 10), Rect(0, 0, 32, 32), Color::White, kDrawModeAdditive, -0.4, 6.0f,
         5.0f},
        {32, 32, 8.75f, 10.5f, Rect(2, 0, 9, 10), Rect(0, 0, 32, 32), Color(90, 255, 10, 200), kDrawModeAdditive, 2.5,
         4.5f, 5.0f},
        // Alpha 0 in the tint: the blend keeps the destination, the add adds nothing.
        {32, 32, 10.0f, 10.0f, Rect(0, 0, 12, 10), Rect(0, 0, 32, 32), Color(255, 255, 255, 0), kDrawModeNormal, 1.0,
         6.0f, 5.0f},
    };
    for (int i = 0; i < 40; ++i) {
        RotateCase c;
        c.destWidth = 40;
        c.destHeight = 36;
        // At least 2 x 2, because a sample also reads its right and lower neighbours; one cell
        // alone would draw nothing.
        c.source.width = n.Int(2, 12);
        c.source.height = n.Int(2, 10);
        c.source.x = n.Int(0, 12 - c.source.width);
        c.source.y = n.Int(0, 10 - c.source.height);
        c.clip.x = n.Int(0, 10);
        c.clip.y = n.Int(0, 10);
        // The clip ends inside the destination, which the reference relies on when it writes
        // without a bounds check.
        c.clip.width = n.Int(1, 40 - c.clip.x);
        c.clip.height = n.Int(1, 36 - c.clip.y);
        // Places from just outside the edge to near the far side give boxes that are whole, cut,
        // or missed altogether.
        c.x = n.Sixteenths(-4, 34);
        c.y = n.Sixteenths(-4, 30);
        c.cx = n.Sixteenths(0, c.source.width);
        c.cy = n.Sixteenths(0, c.source.height);
        // From -3.6 to 3.6 radians, a little more than half a turn each way, so cosine and sine
        // take both signs.
        c.angle = (n.Int(-3600, 3600) / 1000.0);
        c.mode = n.Int(0, 1) == 0 ? kDrawModeNormal : kDrawModeAdditive;
        c.color = RandomTint(n);
        if (c.mode == kDrawModeNormal && c.color.IsWhite())
            c.color.alpha = 254;  // the untinted blend has forms of its own
        cases.push_back(c);
    }

    auto source = Image(sprite.width, sprite.height, sprite.px);
    for (const RotateCase& c : cases) {
        const std::string what = Describe(c);
        SCOPED_TRACE(what);
        Raw expected{c.destWidth, c.destHeight, std::vector<uint32_t>(static_cast<size_t>(c.destWidth * c.destHeight))};
        for (uint32_t& p : expected.px)
            p = RandomSurfaceValue(n, l);
        ExpectRotation(l, sprite, *source, c, expected, what);
    }
}

// A sprite as the game's turning art has it: wide transparent margins, a hole, and
// lone visible pixels that stretch a row's visible part; the surface words carry bits
// outside the channels too. Drawn from its pixels and from its palette form.
TEST_P(SurfaceReferenceTest, RotationOverTransparentMarginsFollowsTheRule)
{
    Start(GetParam());
    const Layout l = LayoutOf(GetParam());
    Numbers n(20261218u);
    constexpr int kW = 24, kH = 20;
    const uint32_t colours[] = {0xFF3080C0u, 0x80E02010u, 0xFF10F040u, 0x40FFFFFFu, 0xFFFFFFFFu};
    // The transparent background carries a colour of its own, 0x123456. Should it ever leak into a
    // blend, the margins no longer match.
    Argb sprite{kW, kH, std::vector<uint32_t>(kW * kH, 0x00123456u)};
    for (int y = 5; y < 15; ++y)
        for (int x = 6; x < 18; ++x)
            sprite.px[static_cast<size_t>(y * kW + x)] = colours[n.Int(0, 4)];
    for (int y = 8; y < 11; ++y)
        for (int x = 10; x < 14; ++x)
            sprite.px[static_cast<size_t>(y * kW + x)] = 0x00FFFFFFu;
    // Lone pixels at (1, 2), (21, 17) and (22, 11), far from the main block, widen their rows so
    // that the visible part includes long transparent stretches.
    sprite.px[2 * kW + 1] = colours[0];
    sprite.px[17 * kW + 21] = colours[1];
    sprite.px[11 * kW + 22] = colours[2];

    std::vector<RotateCase> cases;
    // No turn, a slight one either way, exact quarter and half turns and one beyond half a turn,
    // each drawn in both modes.
    const double angles[] = {0.0, 0.03, -0.2, 0.7, std::numbers::pi / 2, 1.9, -2.8, std::numbers::pi, 4.0};
    for (const double angle : angles)
        for (const DrawMode mode : {kDrawModeNormal, kDrawModeAdditive}) {
            RotateCase c{48, 44, n.Sixteenths(4, 14), n.Sixteenths(4, 14), Rect(0, 0, kW, kH), Rect(0, 0, 48, 44),
                         RandomTint(n), mode, angle, n.Sixteenths(0, kW), n.Sixteenths(0, kH)};
            if (mode == kDrawModeNormal && c.color.IsWhite())
                c.color.alpha = 254;
            cases.push_back(c);
        }
    // A part of the sprite, cut by the clip.
    cases.push_back({48, 44, 10.5f, 3.25f, Rect(3, 4, 17, 13), Rect(6, 2, 30, 36), Color(200, 255, 90, 180),
                     kDrawModeAdditive, 0.45, 8.0f, 6.0f});

    // The source is rebuilt for each form, so the first pass runs on plain pixels. The sprite has
    // at most seven different words, which a palette can hold.
    for (const bool palette : {false, true}) {
        auto source = Image(sprite.width, sprite.height, sprite.px);
        if (palette) {
            ASSERT_TRUE(source->ConvertToPalette());
        }
        for (const RotateCase& c : cases) {
            const std::string what = Describe(c) + (palette ? " from the palette form" : "");
            SCOPED_TRACE(what);
            Raw expected{c.destWidth, c.destHeight,
                         std::vector<uint32_t>(static_cast<size_t>(c.destWidth * c.destHeight))};
            // Unmasked words: a drawn pixel has to lose the stray bits and an untouched one has to
            // keep them, and the word-for-word comparison checks both.
            for (uint32_t& p : expected.px)
                p = l.bits == 16 ? n.Word() & 0xFFFF : n.Word();
            ExpectRotation(l, sprite, *source, c, expected, what);
        }
    }
}

// A palette image turned, given new pixels and turned again shows the new pixels.
TEST_P(SurfaceReferenceTest, ATurnedPaletteImageShowsItsNewPixels)
{
    Start(GetParam());
    const Layout l = LayoutOf(GetParam());
    Numbers n(7u);
    const Argb before{4, 4, std::vector<uint32_t>(16, 0xFFFF0000u)};
    // Opaque green against the opaque red of the first drawing makes a leftover of the old pixels
    // obvious, and the half-transparent word at (1, 1) checks that alpha is renewed as well as
    // colour.
    Argb after{4, 4, std::vector<uint32_t>(16, 0xFF00FF00u)};
    after.px[5] = 0x8000FFFFu;
    auto source = Image(4, 4, before.px);
    ASSERT_TRUE(source->ConvertToPalette());
    const RotateCase c{12, 12, 4.0f, 4.0f, Rect(0, 0, 4, 4), Rect(0, 0, 12, 12), Color(255, 255, 255, 200),
                       kDrawModeNormal, 0.5, 2.0f, 2.0f};
    Raw expected{12, 12, std::vector<uint32_t>(144)};
    for (uint32_t& p : expected.px)
        p = RandomSurfaceValue(n, l);
    auto dest = SurfaceOf(expected);
    dest->BlitWithRotation(source.get(), c.x, c.y, c.source, c.clip, c.color, c.mode, c.angle, c.cx, c.cy);
    source->SetPixels(after.px.data(), 4, 4, true);
    // Converted again after the new pixels, so the second turn also starts from a palette form and
    // a result kept from the first one would show.
    ASSERT_TRUE(source->ConvertToPalette());
    dest->BlitWithRotation(source.get(), c.x, c.y, c.source, c.clip, c.color, c.mode, c.angle, c.cx, c.cy);
    // The reference repeats both draws in the same order. With tint alpha 200 the second lets part
    // of the first show through, so the old picture belongs in the expected result too.
    ReferenceRotate(l, expected, before, c.x, c.y, c.source, c.clip, c.color, c.mode, c.angle, c.cx, c.cy);
    ReferenceRotate(l, expected, after, c.x, c.y, c.source, c.clip, c.color, c.mode, c.angle, c.cx, c.cy);
    ExpectSurfaceIs(*dest, expected, Describe(c));
}

struct StretchCase {
    Rect source;
    Rect dest;
    Color color;
    DrawMode mode;
};

// Sizes whose weights the rule fixes exactly: the same size, or (n - 1) x k + 1 cells
// from n, so that every destination cell sits a whole fraction 1/k between two.
int ExactSize(Numbers& n, int from)
{
    // From 3 cells, k = 2 gives 5 and k = 3 gives 7, while 0 and 1 both give 3. The largest sizes
    // used below, 16 x 13 from 6 x 5, still fit the 40 x 32 destination.
    const int k = n.Int(0, 3);
    return k == 0 ? from : (from - 1) * k + 1;
}

TEST_P(SurfaceReferenceTest, FilteredStretchFollowsTheRule)
{
    Start(GetParam());
    const Layout l = LayoutOf(GetParam());
    Numbers n(41u);
    Argb sprite = RandomSprite(n, 8, 6);
    sprite.px[0] = 0xFF000000u;  // an opaque black pixel: skipped when adding
    // The sizes follow the exact-weight rule by hand: 3 to 5 and 2 to 3 have steps of a half, 4 to
    // 10 and 3 to 9 steps of a third and a quarter.
    std::vector<StretchCase> cases = {
        {Rect(0, 0, 3, 2), Rect(2, 3, 5, 3), Color::White, kDrawModeNormal},
        {Rect(1, 1, 4, 3), Rect(10, 4, 10, 5), Color(128, 128, 128, 255), kDrawModeNormal},
        {Rect(2, 0, 3, 4), Rect(1, 12, 9, 4), Color(200, 90, 30, 160), kDrawModeNormal},
        {Rect(0, 2, 5, 3), Rect(20, 2, 9, 9), Color(120, 120, 120, 100), kDrawModeNormal},
        {Rect(0, 0, 8, 6), Rect(14, 14, 8, 6), Color::White, kDrawModeAdditive},
        {Rect(3, 1, 4, 4), Rect(4, 18, 7, 10), Color(40, 255, 160, 200), kDrawModeAdditive},
    };
    for (int i = 0; i < 30; ++i) {
        StretchCase c;
        c.source.width = n.Int(2, 6);
        c.source.height = n.Int(2, 5);
        c.source.x = n.Int(0, 8 - c.source.width);
        c.source.y = n.Int(0, 6 - c.source.height);
        c.dest.width = ExactSize(n, c.source.width);
        c.dest.height = ExactSize(n, c.source.height);
        // The whole target lies inside the destination because the reference stretch does no
        // clipping.
        c.dest.x = n.Int(0, 40 - c.dest.width);
        c.dest.y = n.Int(0, 32 - c.dest.height);
        c.mode = n.Int(0, 1) == 0 ? kDrawModeNormal : kDrawModeAdditive;
        const int tint = n.Int(0, 2);
        // White, a random tint or an opaque shade of red, so the untinted, blended and copying
        // forms all come up; half the random tints are made grey for the packed and paired forms.
        c.color = tint == 0 ? Color::White : tint == 1 ? RandomTint(n) : Color(n.Int(0, 255), 0, 0, 255);
        if (tint == 1 && n.Int(0, 1) == 0)
            c.color.green = c.color.blue = c.color.red;  // grey
        cases.push_back(c);
    }

    auto source = Image(sprite.width, sprite.height, sprite.px);
    for (const StretchCase& c : cases) {
        std::ostringstream o;
        o << (c.mode == kDrawModeNormal ? "normal" : "additive") << " stretch of (" << c.source.x << "," << c.source.y
          << "," << c.source.width << "," << c.source.height << ") onto (" << c.dest.x << "," << c.dest.y << ","
          << c.dest.width << "," << c.dest.height << ") colour " << c.color.red << "," << c.color.green << ","
          << c.color.blue << "," << c.color.alpha;
        SCOPED_TRACE(o.str());
        Raw expected{40, 32, std::vector<uint32_t>(40 * 32)};
        for (uint32_t& p : expected.px)
            p = RandomSurfaceValue(n, l);
        auto dest = SurfaceOf(expected);
        // The last argument, false, asks for the filtered stretch instead of the quick
        // nearest-pixel one.
        dest->BlitStretched(source.get(), c.dest, c.source, Rect(0, 0, 40, 32), c.color, c.mode, false);
        ReferenceStretch(l, expected, sprite, c.source, c.dest, c.color, c.mode);
        ExpectSurfaceIs(*dest, expected, o.str());
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SurfaceReferenceTest, ::testing::ValuesIn(kAllFormats),
                         [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

}  // namespace
