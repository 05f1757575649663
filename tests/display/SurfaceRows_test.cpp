// The surface road's row kernels, bit for bit against the per-pixel rules: every
// kernel level against the scalar one on rows of every short length, and the blits
// and fills that use them (normal, faded, colour tinted, additive, opaque, mirrored, from
// palette form)
// against a reference written here per pixel, on seeded random images, sizes and
// places in every surface format.
#include "display/SurfaceRows.h"
#include "display/SurfaceTurn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "DisplayFixture.h"

using namespace Lumo;
using namespace DisplayTest;

namespace {

// ---- Levels against the scalar rule ----

TEST(SurfaceRowKernels, EveryLevelGivesTheScalarWords)
{
    const SurfaceRows::Kernels& ref = SurfaceRows::KernelsAt(SurfaceRows::Level::kScalar);
    const uint32_t layouts[][3] = {{0xF800, 0x07E0, 0x001F}, {0x7C00, 0x03E0, 0x001F}, {0x001F, 0x07E0, 0xF800}};
    std::mt19937 rng(77);
    for (SurfaceRows::Level level : {SurfaceRows::Level::kSse2, SurfaceRows::Level::kAvx2}) {
        const SurfaceRows::Kernels& k = SurfaceRows::KernelsAt(level);
        for (int n = 0; n < 70; ++n) {
            SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level) << " length " << n);
            std::vector<uint32_t> e(static_cast<size_t>(n)), d32(e.size());
            std::vector<uint16_t> d16(e.size());
            for (size_t i = 0; i < e.size(); ++i) {
                e[i] = rng();
                const uint32_t pick = rng() % 4;  // the alpha extremes often
                if (pick == 0)
                    e[i] &= 0x00FFFFFF;
                else if (pick == 1)
                    e[i] |= 0xFF000000;
                d32[i] = rng();
                d16[i] = static_cast<uint16_t>(rng());
            }
            SurfaceRows::Fields f;
            ASSERT_TRUE(SurfaceRows::FieldsOf(16, layouts[n % 3], f));
            const uint32_t inv = 1 + rng() % 256, value = rng();
            auto same16 = [&](auto op) {
                std::vector<uint16_t> a = d16, b = d16;
                op(ref, a.data());
                op(k, b.data());
                return a == b;
            };
            auto same32 = [&](auto op) {
                std::vector<uint32_t> a = d32, b = d32;
                op(ref, a.data());
                op(k, b.data());
                return a == b;
            };
            using K = SurfaceRows::Kernels;
            EXPECT_TRUE(same16([&](const K& x, uint16_t* d) { x.blend16(d, e.data(), n, f); })) << "blend16";
            EXPECT_TRUE(same16([&](const K& x, uint16_t* d) { x.copy16(d, e.data(), n, false); })) << "copy16";
            EXPECT_TRUE(same16([&](const K& x, uint16_t* d) { x.copy16(d, e.data(), n, true); })) << "copy16 keep";
            EXPECT_TRUE(same16([&](const K& x, uint16_t* d) { x.add16(d, e.data(), n, f); })) << "add16";
            EXPECT_TRUE(same16([&](const K& x, uint16_t* d) { x.fill16(d, n, value, inv, f); })) << "fill16";
            const uint32_t tg = rng() % 256, ta = rng() % 255;
            EXPECT_TRUE(same16([&](const K& x, uint16_t* d) { x.fade16(d, e.data(), n, tg, ta, f); })) << "fade16";
            EXPECT_TRUE(same32([&](const K& x, uint32_t* d) { x.fade32(d, e.data(), n, tg, ta); })) << "fade32";
            const uint32_t tc[3] = {static_cast<uint32_t>(rng() % 256), static_cast<uint32_t>(rng() % 256),
                                    static_cast<uint32_t>(rng() % 256)};
            EXPECT_TRUE(same16([&](const K& x, uint16_t* d) { x.addTint16(d, e.data(), n, tc, f); })) << "addTint16";
            EXPECT_TRUE(same32([&](const K& x, uint32_t* d) { x.addTint32(d, e.data(), n, tc); })) << "addTint32";
            for (bool withDest : {false, true}) {
                EXPECT_TRUE(same16([&](const K& x, uint16_t* d) { x.tint16(d, e.data(), n, tc, ta, withDest, f); }))
                    << "tint16";
                EXPECT_TRUE(same32([&](const K& x, uint32_t* d) { x.tint32(d, e.data(), n, tc, ta, withDest); }))
                    << "tint32";
            }
            EXPECT_TRUE(same32([&](const K& x, uint32_t* d) { x.blend32(d, e.data(), n); })) << "blend32";
            // A mirrored run read where it lies gives the plain blend of the words turned round.
            const std::vector<uint32_t> turned(e.rbegin(), e.rend());
            for (const K* x : {&ref, &k}) {
                std::vector<uint32_t> a = d32, b = d32;
                ref.blend32(a.data(), turned.data(), n);
                x->blend32Mirrored(b.data(), e.data(), n);
                EXPECT_TRUE(a == b) << "blend32Mirrored" << (x == &ref ? " scalar" : "");
            }
            EXPECT_TRUE(same32([&](const K& x, uint32_t* d) { x.copyKeep32(d, e.data(), n); })) << "copyKeep32";
            EXPECT_TRUE(same32([&](const K& x, uint32_t* d) { x.add32(d, e.data(), n); })) << "add32";
            EXPECT_TRUE(same32([&](const K& x, uint32_t* d) { x.fill32(d, n, value, inv); })) << "fill32";
        }
    }
}

// The turned blit's rows: the eight-lane level against the per-pixel rule, for every
// form of combine on 16- and 32-bit layouts, on runs of every short length whose
// samples walk the source rectangle at many angles, over a source with transparent,
// partly and wholly opaque pixels.
TEST(SurfaceTurnKernels, EveryLevelGivesThePerPixelWords)
{
    struct Layout {
        int bits;
        uint32_t masks[3];
        int channelBits[3], shifts[3];
        bool rgbOrder;
    };
    const Layout layouts[] = {
        {16, {0xF800, 0x07E0, 0x001F}, {5, 6, 5}, {11, 5, 0}, true},
        {16, {0x7C00, 0x03E0, 0x001F}, {5, 5, 5}, {10, 5, 0}, true},
        {16, {0x001F, 0x07E0, 0xF800}, {5, 6, 5}, {0, 5, 11}, false},
        {32, {0xFF0000, 0xFF00, 0xFF}, {8, 8, 8}, {16, 8, 0}, true},
        {32, {0xFF, 0xFF00, 0xFF0000}, {8, 8, 8}, {0, 8, 16}, false},
    };
    const Color colours[] = {Color::White, Color(255, 255, 255, 254), Color(255, 200, 60, 255),
                             Color(90, 255, 10, 128), Color(255, 255, 255, 0)};
    std::mt19937 rng(20261218);
    constexpr int kW = 23, kH = 17, kStride = 29;
    std::vector<uint32_t> source(static_cast<size_t>(kStride) * kH);
    for (size_t i = 0; i < source.size(); ++i) {
        const uint32_t pick = rng() % 4;  // transparent and opaque runs, some partial alpha
        source[i] = pick == 0 ? rng() & 0x00FFFFFF : pick == 1 ? rng() | 0xFF000000 : rng();
    }
    const SurfaceTurn::RowsFn ref = SurfaceTurn::RowsAt(SurfaceRows::Level::kScalar);
    for (SurfaceRows::Level level : {SurfaceRows::Level::kSse2, SurfaceRows::Level::kAvx2}) {
        const SurfaceTurn::RowsFn rows = SurfaceTurn::RowsAt(level);
        for (const Layout& l : layouts)
            for (const Color& colour : colours)
                for (bool additive : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level) << " bits " << l.bits
                                                    << " red mask " << l.masks[0] << " additive " << additive
                                                    << " colour " << colour.red << "," << colour.green << ","
                                                    << colour.blue << "," << colour.alpha);
                    SurfaceTurn::Job job;
                    job.bits = source.data() + kStride + 1;  // a rectangle inside the image
                    job.stride = kStride;
                    SurfaceTurn::SetBlend(job, l.bits, l.masks, l.channelBits, l.shifts, l.rgbOrder, colour,
                                          additive);
                    for (int trial = 0; trial < 40; ++trial) {
                        const double angle = (static_cast<int>(rng() % 7200) - 3600) / 1000.0;
                        job.du = static_cast<int32_t>(std::cos(angle) * 65536);
                        job.dv = static_cast<int32_t>(std::sin(angle) * 65536);
                        // A start inside, then as many samples as stay inside (up to 40).
                        const int32_t u = static_cast<int32_t>(rng() % ((kW - 4) << 16));
                        const int32_t v = static_cast<int32_t>(rng() % ((kH - 4) << 16));
                        int count = 0;
                        while (count < 40) {
                            const int64_t su = u + int64_t{count} * job.du, sv = v + int64_t{count} * job.dv;
                            if (su < 0 || sv < 0 || (su >> 16) > kW - 4 || (sv >> 16) > kH - 4)
                                break;
                            ++count;
                        }
                        std::vector<uint8_t> a(48 * 4), b;
                        for (uint8_t& byte : a)
                            byte = static_cast<uint8_t>(rng());
                        b = a;
                        const int offset = static_cast<int>(rng() % 4);
                        // Now and then a run made without the source, as over transparent margins.
                        const bool empty = trial % 5 == 0;
                        SurfaceTurn::Span spanA{a.data() + offset * job.bytes, count, u, v, empty};
                        SurfaceTurn::Span spanB{b.data() + offset * job.bytes, count, u, v, empty};
                        ref(job, &spanA, 1);
                        rows(job, &spanB, 1);
                        ASSERT_EQ(a, b) << "angle " << angle << " from " << u << "," << v << " count " << count
                                        << (empty ? " empty" : "");
                    }
                }
    }
}

TEST(SurfaceRowKernels, ReversedTurnsEveryLengthRound)
{
    for (int n = 0; n < 12; ++n) {
        std::vector<uint32_t> in(static_cast<size_t>(n)), out(in.size() + 1, 0xABCDu);
        for (int i = 0; i < n; ++i)
            in[static_cast<size_t>(i)] = static_cast<uint32_t>(i + 1);
        SurfaceRows::Reversed(out.data(), in.data(), n);
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(out[static_cast<size_t>(k)], static_cast<uint32_t>(n - k)) << n;
        EXPECT_EQ(out.back(), 0xABCDu) << "wrote past the end at length " << n;
    }
}

TEST(SurfaceRowKernels, FieldsOnlyForSeparateRunsOfBits)
{
    struct Case {
        int bits;
        uint32_t masks[3];
        bool fields;
        bool bytes;
    };
    const Case cases[] = {
        {16, {0xF800, 0x07E0, 0x001F}, true, false},      {16, {0x001F, 0x03E0, 0x7C00}, true, false},
        {32, {0xFF0000, 0xFF00, 0xFF}, true, true},       {32, {0xFF, 0xFF00, 0xFF0000}, true, true},
        {16, {0xF800, 0x0FE0, 0x001F}, false, false},      // overlapping
        {16, {0xF000, 0x07E0, 0x001D}, false, false},      // a gap inside a field
        {16, {0x1F0000, 0x07E0, 0x001F}, false, false},    // outside 16 bits
        {32, {0xFF000000, 0xFF00, 0xFF}, true, false},     // the top byte is not a colour byte here
        {32, {0x3FF00000, 0xFFC00, 0x3FF}, false, false},  // fields wider than a byte
        {24, {0xFF0000, 0xFF00, 0xFF}, false, false},
    };
    for (const Case& c : cases) {
        SurfaceRows::Fields f;
        EXPECT_EQ(SurfaceRows::FieldsOf(c.bits, c.masks, f), c.fields) << std::hex << c.masks[0];
        EXPECT_EQ(SurfaceRows::ByteFields(c.bits, c.masks), c.bytes) << std::hex << c.masks[0];
    }
}

// ---- The drawers against the per-pixel rules ----

constexpr uint32_t kSpread565 = 0x07E0F81Fu;
constexpr uint32_t kSpread555 = 0x03E07C1Fu;
uint32_t Spread(uint32_t p, uint32_t k) { return ((p & 0xFFFF) | ((p & 0xFFFF) << 16)) & k; }
uint32_t Fold(uint32_t x) { return (x | (x >> 16)) & 0xFFFF; }

struct Layout {
    int bits;
    uint32_t m[3];
    uint32_t K;  // spread mask of a 16-bit layout
    uint32_t truncate;
};

Layout LayoutOf(const Format& f)
{
    Layout l{static_cast<int>(f.bits), {f.red, f.green, f.blue}, 0, f.bits == 16 ? 0xFFFFu : 0xFFFFFFFFu};
    if (f.bits == 16)
        l.K = f.green == 0x07E0 ? kSpread565 : kSpread555;
    return l;
}

// A partly transparent premultiplied word e over d, untinted.
uint32_t BlendRule(const Layout& l, uint32_t d, uint32_t e)
{
    const uint32_t a = e >> 24;
    if (l.bits == 16)
        return Fold(((Spread(d, l.K) * ((256 - a) >> 3)) >> 5) & l.K) + e;
    return ((((d & 0xFF00FFu) * (256 - a)) >> 8) & 0xFF00FFu) + e + ((((d & 0x00FF00u) * (256 - a)) >> 8) & 0x00FF00u);
}

// A premultiplied word e over d through a grey tint tg of alpha ta (below 255).
uint32_t FadeRule(const Layout& l, uint32_t d, uint32_t e, uint32_t tg, uint32_t ta)
{
    const uint32_t inv = 256 - ((e >> 24) * ta) / 255;
    if (l.bits == 16)
        return Fold(((Spread(e, l.K) * (tg >> 3) + Spread(d, l.K) * (inv >> 3)) >> 5) & l.K);
    return ((((d & 0xFF00FFu) * inv + (e & 0xFF00FFu) * tg) >> 8) & 0xFF00FFu) |
           ((((d & 0x00FF00u) * inv + (e & 0x00FF00u) * tg) >> 8) & 0x00FF00u);
}

// A premultiplied word e over d through a colour tint (tc per channel, alpha ta); an
// opaque run under an opaque tint leaves the destination out.
uint32_t TintRule(const Layout& l, uint32_t d, uint32_t e, const uint32_t tc[3], uint32_t ta, bool opaqueRun)
{
    uint32_t out = 0;
    if (ta == 255 && opaqueRun) {
        for (int c = 0; c < 3; ++c)
            out += (((e & l.m[c]) * tc[c]) >> 8) & l.m[c];
        return out;
    }
    const uint32_t inv = 256 - ((e >> 24) * ta) / 255;
    for (int c = 0; c < 3; ++c)
        out += ((((d & l.m[c]) * inv + (e & l.m[c]) * tc[c]) >> 8) & l.m[c]);
    return out;
}

// tc: the tint of each channel, already scaled by the tint's alpha (unused untinted).
uint32_t AddRule(const Layout& l, uint32_t d, uint32_t e, bool white, const uint32_t tc[3])
{
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const uint32_t m = l.m[c], s = static_cast<uint32_t>(std::countr_zero(m)), top = m >> s;
        const uint32_t sum = white ? ((d & m) + (e & m)) >> s : ((d & m) >> s) + (tc[c] * ((e & m) >> s)) / 256;
        out |= std::min(sum, top) << s;
    }
    return out;
}

// One random source: runs of transparent, opaque and partly transparent pixels of
// random lengths (some longer than a run table counts), or only the classes asked for.
std::vector<uint32_t> RandomSource(std::mt19937& rng, int w, int h, bool partial, bool transparent)
{
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    size_t i = 0;
    while (i < px.size()) {
        const size_t run = rng() % 5 == 0 ? 200 + rng() % 200 : 1 + rng() % 12;
        uint32_t cls = rng() % 3;
        if (cls == 0 && !transparent)
            cls = 1;
        if (cls == 2 && !partial)
            cls = 1;
        for (size_t k = 0; k < run && i < px.size(); ++k, ++i) {
            const uint32_t colour = rng() & 0xFFFFFF;
            const uint32_t a = cls == 0 ? 0 : cls == 1 ? 255 : 1 + rng() % 254;
            px[i] = a << 24 | colour;
        }
    }
    return px;
}

// Where two pictures of raw values first differ, for the failure message.
std::string FirstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int width)
{
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        if (got[i] != want[i])
            return (testing::Message() << "first difference at (" << i % static_cast<size_t>(width) << ","
                                       << i / static_cast<size_t>(width) << "): " << std::hex << got[i] << " for "
                                       << want[i])
                .GetString();
    return got.size() == want.size() ? "none" : "sizes differ";
}

class SurfaceRowsDrawing : public DisplayFixture, public ::testing::WithParamInterface<Format> {
protected:
    // The destination's raw values, row by row (read through a lock).
    static std::vector<uint32_t> Raw(DDImage& image)
    {
        std::vector<uint32_t> out;
        EXPECT_TRUE(image.Lock());
        const int bits = static_cast<int>(image.lockDesc.ddpfPixelFormat.dwRGBBitCount);
        for (int y = 0; y < image.GetHeight(); ++y) {
            const auto* row = static_cast<const uint8_t*>(image.lockDesc.lpSurface) +
                              static_cast<std::ptrdiff_t>(y) * image.lockDesc.lPitch;
            for (int x = 0; x < image.GetWidth(); ++x) {
                uint32_t v = 0;
                std::memcpy(&v, row + x * bits / 8, static_cast<size_t>(bits / 8));
                out.push_back(v);
            }
        }
        image.Unlock();
        return out;
    }
    static void Fill(DDImage& image, std::mt19937& rng)
    {
        ASSERT_TRUE(image.Lock());
        const int bits = static_cast<int>(image.lockDesc.ddpfPixelFormat.dwRGBBitCount);
        for (int y = 0; y < image.GetHeight(); ++y) {
            auto* row = static_cast<uint8_t*>(image.lockDesc.lpSurface) +
                        static_cast<std::ptrdiff_t>(y) * image.lockDesc.lPitch;
            for (int x = 0; x < image.GetWidth(); ++x) {
                const uint32_t v = rng();
                std::memcpy(row + x * bits / 8, &v, static_cast<size_t>(bits / 8));
            }
        }
        image.Unlock();
    }
};

TEST_P(SurfaceRowsDrawing, BlitsAndFillsFollowThePerPixelRules)
{
    const Format format = GetParam();
    Start(format);
    const Layout l = LayoutOf(format);
    std::mt19937 rng(format.red + format.blue);
    constexpr int kDestW = 340, kDestH = 9;
    auto dest = Surface(kDestW, kDestH, 0);
    for (int round = 0; round < 84; ++round) {
        // The source: sizes from a single pixel to wider than a kernel's buffer (the
        // single pixels on a schedule apart from the kinds', so every kind has wide ones).
        const int w = round % 5 == 0 ? 1 : 1 + static_cast<int>(rng() % 330);
        const int h = 1 + static_cast<int>(rng() % 6);
        // 0 normal, 1 additive, 2 opaque, 3 opaque with holes, 4 palette normal, 5 faded,
        // 6 colour tinted
        const int kind = round % 7;
        const bool partial = kind == 0 || kind == 1 || kind >= 4;
        std::vector<uint32_t> argb = RandomSource(rng, w, h, partial, kind != 2);
        if (kind == 4) {  // few colours, so that the palette form takes them
            for (uint32_t& p : argb) {
                const uint32_t a = p >> 24;
                p = (a == 0 || a == 255 ? a : 64 + (a & 0x80)) << 24 | (p & 3) * 0x405060;
            }
        }
        MemoryImage source(app.get());
        source.SetPixels(argb.data(), w, h, true);
        if (kind == 4) {
            ASSERT_TRUE(source.ConvertToPalette());
        }
        const uint32_t* e = source.GetPremultipliedCopy(*display);
        const uint8_t* indices = source.InPaletteForm() ? source.colorIndices : nullptr;
        auto word = [&](int sx, int sy) {
            const size_t i = static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx);
            return indices ? e[indices[i]] : e[i];
        };

        // A source rectangle inside the source and a place inside the destination.
        const int sx = static_cast<int>(rng() % static_cast<uint32_t>(w)),
                  sy = static_cast<int>(rng() % static_cast<uint32_t>(h));
        const int sw = std::min(w - sx, 1 + static_cast<int>(rng() % static_cast<uint32_t>(w - sx))),
                  sh = std::min(h - sy, 1 + static_cast<int>(rng() % static_cast<uint32_t>(h - sy)));
        const int dx = static_cast<int>(rng() % static_cast<uint32_t>(kDestW - sw + 1)),
                  dy = static_cast<int>(rng() % static_cast<uint32_t>(kDestH - sh + 1));
        const bool mirrored = (kind <= 1 || kind >= 4) && rng() % 2 == 0;
        const uint32_t grey = rng() % 256, fade = rng() % 255;
        // A colour tint whose channels differ once scaled by its alpha (an opaque one
        // half the time).
        uint32_t tc[3] = {0, 0, 0};
        Color colourTint = Color::White;
        // Half the additive blits tinted.
        const bool addTinted = kind == 1 && rng() % 2 == 0;
        while ((kind == 6 || addTinted) && tc[0] == tc[1] && tc[1] == tc[2]) {
            colourTint = Color(static_cast<int>(rng() % 256), static_cast<int>(rng() % 256),
                               static_cast<int>(rng() % 256), rng() % 2 ? 255 : static_cast<int>(rng() % 256));
            const uint32_t ta = static_cast<uint32_t>(colourTint.alpha);
            tc[0] = ta * static_cast<uint32_t>(colourTint.red) / 255;
            tc[1] = ta * static_cast<uint32_t>(colourTint.green) / 255;
            tc[2] = ta * static_cast<uint32_t>(colourTint.blue) / 255;
        }
        const Color tint = kind == 6 || addTinted ? colourTint
                           : kind == 5 ? Color(static_cast<int>(grey), static_cast<int>(grey), static_cast<int>(grey),
                                               static_cast<int>(fade))
                                       : Color::White;
        const uint32_t tg = fade * grey / 255;
        const Rect sr(sx, sy, sw, sh);

        Fill(*dest, rng);
        std::vector<uint32_t> expected = Raw(*dest);
        for (int r = 0; r < sh; ++r)
            for (int j = 0; j < sw; ++j) {
                const uint32_t s = word(sx + j, sy + r);
                const int ox = mirrored ? dx + sw - 1 - j : dx + j;
                uint32_t& d = expected[static_cast<size_t>(dy + r) * kDestW + static_cast<size_t>(ox)];
                const uint32_t a = s >> 24;
                if (kind == 1) {
                    if ((s & 0xFFFFFF) != 0)
                        d = AddRule(l, d, s, !addTinted, tc);
                } else if (kind == 6) {
                    if (a != 0)
                        d = TintRule(l, d, s, tc, static_cast<uint32_t>(colourTint.alpha), a == 255) & l.truncate;
                } else if (kind == 5) {
                    if (a != 0)
                        d = FadeRule(l, d, s, tg, fade) & l.truncate;
                } else if (kind == 2 || kind == 3) {
                    if (kind == 2 || a != 0)
                        d = s & l.truncate;
                } else if (a == 255) {
                    d = s & l.truncate;
                } else if (a != 0) {
                    d = BlendRule(l, d, s) & l.truncate;
                }
            }
        const DrawMode mode = kind == 1 ? kDrawModeAdditive : kDrawModeNormal;
        if (mirrored)
            dest->BlitMirrored(&source, dx, dy, sr, tint, mode);
        else
            dest->Blit(&source, dx, dy, sr, tint, mode);
        std::vector<uint32_t> got = Raw(*dest);
        ASSERT_TRUE(got == expected) << FirstDifference(got, expected, kDestW) << " round " << round << " kind " << kind
                                     << (mirrored ? " mirrored" : "") << " source " << w << "x" << h << " rect " << sx
                                     << "," << sy << " " << sw << "x" << sh << " at " << dx << "," << dy;

        // A fill of a random colour and alpha over a random rectangle.
        const Color colour(static_cast<int>(rng() % 256), static_cast<int>(rng() % 256), static_cast<int>(rng() % 256),
                           round % 6 == 0 ? 255 : static_cast<int>(rng() % 256));
        const int fx = static_cast<int>(rng() % kDestW), fy = static_cast<int>(rng() % kDestH);
        const Rect fill(fx, fy, 1 + static_cast<int>(rng() % static_cast<uint32_t>(kDestW - fx)),
                        1 + static_cast<int>(rng() % static_cast<uint32_t>(kDestH - fy)));
        expected = Raw(*dest);
        const uint32_t A = static_cast<uint32_t>(colour.alpha), inv = 256 - A;
        const uint32_t channels[3] = {static_cast<uint32_t>(colour.red), static_cast<uint32_t>(colour.green),
                                      static_cast<uint32_t>(colour.blue)};
        uint32_t value = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t m = l.m[c];
            value += A == 255 ? (((channels[c] + 1) * m) >> 8) & m
                              : (((((A * channels[c] + (l.bits == 16 ? 128 : 127)) >> 8) + 1) * m) >> 8) & m;
        }
        for (int y = fill.y; y < fill.y + fill.height; ++y)
            for (int x = fill.x; x < fill.x + fill.width; ++x) {
                uint32_t& d = expected[static_cast<size_t>(y) * kDestW + static_cast<size_t>(x)];
                uint32_t out = value;
                if (A != 255)
                    for (uint32_t m : l.m)
                        out += ((((d & m) * inv + (l.bits == 16 ? m : 0)) >> 8) & m);
                d = out & l.truncate;
            }
        dest->FillRect(fill, colour, kDrawModeNormal);
        got = Raw(*dest);
        ASSERT_TRUE(got == expected) << FirstDifference(got, expected, kDestW) << " fill round " << round << " alpha "
                                     << A;
    }
}

// A mirrored row of more runs than the blit walks at once (a run at every pixel, the
// classes in turn), drawn whole and clipped to an odd stretch.
TEST_P(SurfaceRowsDrawing, AMirroredRowOfManyRunsFollowsTheRule)
{
    const Format format = GetParam();
    Start(format);
    const Layout l = LayoutOf(format);
    std::mt19937 rng(5);
    constexpr int kW = 331;
    std::vector<uint32_t> argb(kW);
    // Opaque, clear and partly clear in turn: the runs at the boundary of the walk's
    // stretches (the 256th of the row, whole or clipped) are drawn.
    for (int i = 0; i < kW; ++i) {
        const uint32_t a = i % 3 == 0 ? 255 : i % 3 == 1 ? 0 : 1 + rng() % 254;
        argb[static_cast<size_t>(i)] = a << 24 | (rng() & 0xFFFFFF);
    }
    MemoryImage source(app.get());
    source.SetPixels(argb.data(), kW, 1, true);
    const uint32_t* e = source.GetPremultipliedCopy(*display);
    auto dest = Surface(kW + 2, 1, 0);
    for (const Rect& sr : {Rect(0, 0, kW, 1), Rect(3, 0, 290, 1)}) {
        Fill(*dest, rng);
        std::vector<uint32_t> expected = Raw(*dest);
        for (int j = 0; j < sr.width; ++j) {
            const uint32_t w = e[sr.x + j], a = w >> 24;
            uint32_t& d = expected[static_cast<size_t>(1 + sr.width - 1 - j)];
            if (a == 255)
                d = w & l.truncate;
            else if (a != 0)
                d = BlendRule(l, d, w) & l.truncate;
        }
        dest->BlitMirrored(&source, 1, 0, sr, Color::White, kDrawModeNormal);
        const std::vector<uint32_t> got = Raw(*dest);
        EXPECT_TRUE(got == expected) << FirstDifference(got, expected, kW + 2) << " rect " << sr.x << " " << sr.width;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SurfaceRowsDrawing, ::testing::ValuesIn(kAllFormats),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
