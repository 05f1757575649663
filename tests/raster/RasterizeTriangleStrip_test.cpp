// The strip driver: which triangles reach the fillers, with which fixed-point values and
// options, and what the whole road covers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "FillerMembers.h"
#include "RasterReference.h"
#include "raster/RasterizeTriangleStrip.h"
#include "raster/TriangleClip.h"
#include "raster/TriangleFillerTable.h"
#include "raster/TriangleWalker.h"

using namespace Lumo;

namespace {

// What one filler call was given, copied by value so that a test can still inspect it once
// RasterizeStrip has returned and its arguments are gone.
struct Call {
    int index;
    RasterVertex v[3];
    RasterTexture texture;
    RasterColor colour;
};

// Shared by the recorders and the tests, because a table entry is a plain function with nowhere to
// carry state. SetUp empties it; a test that draws more than once clears it between draws when it
// needs to tell them apart.
std::vector<Call> calls;

template <int I>
void Record(const RasterVertex* v, void*, uint32_t, const RasterTexture* t, const RasterColor* c)
{
    // Texture and colour are dereferenced without a check, so the driver must pass both structs
    // even for an untextured draw.
    calls.push_back({I, {v[0], v[1], v[2]}, *t, *c});
}

// The fold assigns one recorder per index in the sequence, so the sequence must span the whole
// table; a slot left out would keep its real filler and write into the tiny destination.
template <int... I>
void InstallRecorders(std::integer_sequence<int, I...>)
{
    ((TriangleFillerTable[I] = Record<I>), ...);
}

// Counts, in a 32-bit destination, how often the walker visits each pixel.
struct CountStep {
    using Pixel = uint32_t;
    // Nothing is interpolated across the triangle, so Load has no values to produce and only
    // coverage is observed.
    static constexpr int Quantities = 0;
    void Load(const RasterVertex&, int32_t*) const {}
    // Adds to what is already there, so the buffer has to start at zero for the counts to mean
    // anything.
    void operator()(uint32_t* p, const int32_t*) const { ++*p; }
};

// Has the signature of a table entry but ignores texture and colour. The walker steps in 32-bit
// pixels here, so callers draw with a pitch of four bytes per pixel.
void Count(const RasterVertex* v, void* pixels, uint32_t pitch, const RasterTexture*, const RasterColor*)
{
    CountStep step;
    WalkTriangle(v, pixels, pitch, step);
}

// Replaces the table for one test and restores the real one after.
class StripTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    // The table is global, so a replacement left behind would leak into later tests, including
    // those outside this fixture that need the real fillers.
    void TearDown() override { TriangleFillerTable = DefaultTriangleFillers; }
    void Recording() { InstallRecorders(std::make_integer_sequence<int, TriangleFillerCount>()); }
    // All slots get the same function, so coverage is counted whichever entry the draw options
    // select.
    void Counting() { std::fill(std::begin(TriangleFillerTable), std::end(TriangleFillerTable), Count); }
};

constexpr RasterColor White{255, 255, 255, 255};
const RasterClip BigClip{0, 0, 100, 100};

// The defaults give an opaque white vertex at texture origin, so a test spells out only the values
// it cares about.
StripVertex P(float x, float y, float u = 0, float v = 0, uint32_t colour = 0xFFFFFFFF) { return {x, y, u, v, colour}; }

// A texture source that counts what the driver asks of it.
class CountingTexture final : public RasterTextureSource {
public:
    // In the initialisers the name in parentheses is the parameter and the one before it the
    // member, so the texels are moved in, not copied.
    CountingTexture(std::vector<uint32_t> texels, int32_t w, int32_t h) : texels(std::move(texels)), w(w), h(h) {}
    void UpdateAlphaFlags() override { ++updates; }
    bool HasTransparent() const override { return transparent; }
    bool HasPartialAlpha() const override { return partial; }
    int32_t Width() const override { return w; }
    int32_t Height() const override { return h; }
    const uint32_t* GetPixels() override
    {
        // Counted before the availability check, so a refused request counts as well.
        ++pixelRequests;
        return available ? texels.data() : nullptr;
    }
    std::vector<uint32_t> texels;
    int32_t w, h;
    // Tests set these flags by hand; they are not derived from the texels. Clearing available
    // makes GetPixels return null.
    bool transparent = false, partial = false, available = true;
    int updates = 0, pixelRequests = 0;
};

// The expected 16.16 value, cut toward zero: 10.3f times 65536 is about 675020.8 and becomes
// 675020, where rounding would give 675021.
int32_t Fx(float f) { return static_cast<int32_t>(static_cast<double>(f) * 65536.0); }

}  // namespace

// Odd triangles swap their last two vertices so that the whole strip keeps one winding: (1, 2, 3)
// would turn the opposite way from (0, 1, 2), while (1, 3, 2) turns the same way. The vertices lie
// well inside the clip, so clipping leaves them as they are.
TEST_F(StripTest, StripOrderAndAlternation)
{
    Recording();
    const StripVertex strip[5] = {P(1, 1), P(20, 1), P(1, 20), P(20, 20), P(1, 40)};
    uint32_t dest[4];
    // Counts 0 to 2 form no triangle, and from there each further vertex adds one. The calls of
    // the last pass, with count 5, stay in place for the vertex checks below.
    for (int count = 0; count <= 5; ++count) {
        calls.clear();
        RasterizeStrip(BigClip, White, false, strip, count, nullptr, dest, 400, 0x8888, false, true);
        ASSERT_EQ(calls.size(), static_cast<size_t>(count < 3 ? 0 : count - 2));
    }
    // (0, 1, 2), (1, 3, 2), (2, 3, 4), each in strip order, converted exactly.
    const int expected[3][3] = {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(calls[k].v[i].x, Fx(strip[expected[k][i]].x)) << k << i;
            EXPECT_EQ(calls[k].v[i].y, Fx(strip[expected[k][i]].y)) << k << i;
        }
}

TEST_F(StripTest, ClippedPolygonIsDrawnAsAFan)
{
    Recording();
    // One corner of the clip rectangle cuts the triangle into a pentagon.
    const StripVertex t[3] = {P(5, 5), P(30, 5), P(5, 30)};
    uint32_t dest[4];
    // With clip edges at 20, one less than the width and height, the polygon is (5,5), (20,5),
    // (20,15), (15,20), (5,20). Five corners make three fan triangles.
    RasterizeStrip(RasterClip{0, 0, 21, 21}, White, false, t, 3, nullptr, dest, 400, 0x8888, false, true);
    ASSERT_EQ(calls.size(), 3u);
    // The fan pivots on one vertex, so all pieces must start with the same point.
    for (const Call& c : calls) {
        EXPECT_EQ(c.v[0].x, calls[0].v[0].x);
        EXPECT_EQ(c.v[0].y, calls[0].v[0].y);
    }
    // Neighbouring pieces share a diagonal: the last vertex of one is the middle vertex of the
    // next. A mismatch would open a gap or an overlap between them.
    EXPECT_EQ(calls[0].v[2].x, calls[1].v[1].x);
    EXPECT_EQ(calls[1].v[2].x, calls[2].v[1].x);
}

TEST_F(StripTest, FixedPointConversion)
{
    Recording();
    // A width of 3 is no power of two, so it shows that coordinates are scaled by the real width:
    // u = 0.5 becomes 1.5 texels.
    CountingTexture narrow({0xFF000000, 0xFF000000, 0xFF000000}, 3, 1);
    const StripVertex t[3] = {P(10.75f, 10.3f, 0.5f, 1.0f, 0x80FF4000), P(30, 10, 1, 0), P(10, 30, 0, 1)};
    uint32_t dest[4];
    RasterizeStrip(BigClip, White, false, t, 3, &narrow, dest, 400, 0x8888, false, true);
    ASSERT_EQ(calls.size(), 1u);
    const RasterVertex& v = calls[0].v[0];
    EXPECT_EQ(v.x, static_cast<int32_t>(10.75 * 65536));
    EXPECT_EQ(v.y, static_cast<int32_t>(static_cast<double>(10.3f) * 65536));  // truncated, not rounded
    EXPECT_EQ(v.u, 0x18000);                                                   // 1.5 texels
    EXPECT_EQ(v.v, 0x10000);
    // Channels come from the packed colour 0x80FF4000, alpha in the top byte, and each moves into
    // the integer half of a 16.16 value.
    EXPECT_EQ(v.alpha, 0x80 << 16);
    EXPECT_EQ(v.red, 0xFF << 16);
    EXPECT_EQ(v.green, 0x40 << 16);
    EXPECT_EQ(v.blue, 0);
    EXPECT_EQ(calls[0].texture.width, 3);
    EXPECT_EQ(calls[0].texture.texelCount, 3u);
    // The last column is also fixed point: width 3 gives column 2, shifted up by 16.
    EXPECT_EQ(calls[0].texture.lastColumn, 2 << 16);

    const struct {
        // The expected shift is 16 less the whole part of log2 of the width: 256 gives 16 - 8 = 8,
        // and 300 gives 8 too. Width 0 has no logarithm and is expected to act like width 1.
        int32_t width, shift;
    } shifts[] = {{0, 16}, {1, 16}, {256, 8}, {300, 8}};
    for (const auto& s : shifts) {
        calls.clear();
        // One texel more than the width keeps the vector non-empty at width 0. An empty one may
        // return a null pointer, which the driver takes as pixels that cannot be had, and no call
        // would be recorded.
        CountingTexture tex(std::vector<uint32_t>(static_cast<size_t>(s.width) + 1, 0xFF000000), s.width, 1);
        RasterizeStrip(BigClip, White, false, t, 3, &tex, dest, 400, 0x8888, false, false);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].texture.widthShift, s.shift) << s.width;
        if (s.width == 256) {
            EXPECT_EQ(calls[0].v[1].u, 256 << 16);  // u = 1 is one past the last column
        }
    }
}

TEST_F(StripTest, OptionsSelectTheEntry)
{
    Recording();
    const StripVertex t[3] = {P(1, 1, 0, 0), P(20, 1, 1, 0), P(1, 20, 0, 1)};
    uint32_t dest[4];
    CountingTexture opaque({0xFF102030}, 1, 1);
    CountingTexture clear({0x00102030}, 1, 1);
    clear.transparent = true;
    CountingTexture partial({0x80102030}, 1, 1);
    partial.partial = true;
    // The expected indices are sums: 1 for bilinear, 2 for modulate, 4 for vertex colours, 8 for
    // blended, 16 for textured, and 0, 32, 64 or 96 for formats 0x8888, 0x888, 0x565 and 0x555.
    // The fourth case is 64 + 16 + 8 + 4 + 2 = 94, the fifth 96 + 4 + 1 = 101.
    const struct {
        RasterTextureSource* texture;
        RasterColor colour;
        bool modulate, bilinear, vertexColours;
        PixelFormatCode format;
        int index;
    } cases[] = {
        {&opaque, White, false, false, false, 0x8888, 16},
        {&opaque, White, false, true, false, 0x8888, 25},  // bilinear always blends
        {&clear, White, false, false, false, 0x888, 56},
        {&partial, {254, 255, 255, 255}, true, false, true, 0x565, 94},
        {nullptr, White, false, true, true, 0x555, 101},  // untextured is never blended
        {nullptr, {128, 255, 255, 255}, true, false, false, 0x8888, 2},
    };
    for (const auto& c : cases) {
        calls.clear();
        RasterizeStrip(BigClip, c.colour, c.modulate, t, 3, c.texture, dest, 400, c.format, c.bilinear,
                       c.vertexColours);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].index, c.index);
        EXPECT_EQ(calls[0].colour.alpha, c.colour.alpha);
    }
}

TEST_F(StripTest, EveryReachableEntryIsSelected)
{
    Recording();
    const StripVertex t[3] = {P(1, 1, 0, 0), P(20, 1, 1, 0), P(1, 20, 0, 1)};
    uint32_t dest[4];
    CountingTexture opaque({0xFF102030}, 1, 1);
    CountingTexture clear({0x00102030}, 1, 1);
    clear.transparent = true;
    CountingTexture partial({0x80102030}, 1, 1);
    partial.partial = true;
    RasterTextureSource* textures[] = {nullptr, &opaque, &clear, &partial};
    std::set<int> reached;
    for (PixelFormatCode format : {0x8888, 0x888, 0x565, 0x555})
        for (RasterTextureSource* texture : textures)
            for (bool bilinear : {false, true})
                for (bool vertexColours : {false, true})
                    for (bool modulate : {false, true}) {
                        calls.clear();
                        // Modulated draws use a colour one step away from white, so the colour
                        // really differs from the one used without modulation.
                        const RasterColor colour = modulate ? RasterColor{255, 255, 255, 254} : White;
                        RasterizeStrip(BigClip, colour, modulate, t, 3, texture, dest, 400, format, bilinear,
                                       vertexColours);
                        ASSERT_EQ(calls.size(), 1u);
                        const bool textured = texture != nullptr;
                        // Blending follows from the texture and the filter and is not an option of
                        // its own: a texture with any transparency blends, and so does an opaque
                        // one once it is filtered bilinearly.
                        const bool blended = textured && (texture != &opaque || bilinear);
                        EXPECT_EQ(calls[0].index,
                                  FillerIndex(format, textured, blended, vertexColours, modulate, bilinear));
                        reached.insert(calls[0].index);
                    }
    // Per format, untextured draws reach 8 entries, textured unblended ones 4, as bilinear is
    // ruled out there, and textured blended ones 8. That is 20, times four formats. The 128 draws
    // overlap because the clear and partial textures select the same entries.
    EXPECT_EQ(reached.size(), 80u);
}

TEST_F(StripTest, TextureIsAskedOncePerDrawAndPerSurvivingTriangle)
{
    Recording();
    CountingTexture tex({0xFF000000}, 1, 1);
    // The last vertex is far outside the clip, yet the second triangle still crosses it and
    // survives.
    const StripVertex strip[4] = {P(1, 1), P(20, 1), P(1, 20), P(-50, -50)};
    uint32_t dest[4];
    RasterizeStrip(BigClip, White, false, strip, 2, &tex, dest, 400, 0x8888, false, false);
    EXPECT_EQ(tex.updates, 1);  // flags are brought up to date even when nothing is drawn
    EXPECT_EQ(tex.pixelRequests, 0);
    RasterizeStrip(BigClip, White, false, strip, 4, &tex, dest, 400, 0x8888, false, false);
    EXPECT_EQ(tex.updates, 2);
    // The second triangle is clipped to five corners and drawn in three pieces, but its pixels are
    // requested once, so the two triangles make two requests.
    EXPECT_EQ(tex.pixelRequests, 2);

    // Pixels that cannot be had draw nothing.
    calls.clear();
    tex.available = false;
    RasterizeStrip(BigClip, White, false, strip, 3, &tex, dest, 400, 0x8888, false, false);
    EXPECT_TRUE(calls.empty());
}

TEST_F(StripTest, NonFiniteVerticesDrawNothing)
{
    Recording();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The NaN vertex belongs to the first two triangles and the infinite one to the third, so each
    // of the three has a bad vertex.
    const StripVertex strip[5] = {P(1, 1), P(nan, 1), P(1, 20), P(20, 20), P(40, inf)};
    uint32_t dest[4];
    RasterizeStrip(BigClip, White, false, strip, 5, nullptr, dest, 400, 0x8888, false, true);
    EXPECT_TRUE(calls.empty());

    const StripVertex strip2[5] = {P(1, 1), P(nan, 1), P(1, 20), P(20, 20), P(1, 40)};
    RasterizeStrip(BigClip, White, false, strip2, 5, nullptr, dest, 400, 0x8888, false, true);
    ASSERT_EQ(calls.size(), 1u);  // only the third triangle, still in alternated order
    // The surviving triangle is (2, 3, 4), whose first vertex is (1, 20). Skipping a triangle must
    // not restart the alternation.
    EXPECT_EQ(calls[0].v[0].x, Fx(1));
    EXPECT_EQ(calls[0].v[0].y, Fx(20));

    // Non-finite texture coordinates too, when textured.
    calls.clear();
    CountingTexture tex({0xFF000000}, 1, 1);
    const StripVertex t[3] = {P(1, 1, nan, 0), P(20, 1), P(1, 20)};
    RasterizeStrip(BigClip, White, false, t, 3, &tex, dest, 400, 0x8888, false, false);
    EXPECT_TRUE(calls.empty());
}

// Runs the real fillers, since neither recorders nor counters are installed. Two triangles far
// larger than the clip cover all of it, so the clip alone decides what is drawn.
TEST_F(StripTest, WholeClipRectangleLeavesItsLastRowAndColumn)
{
    const int W = 16, H = 12;
    std::vector<uint32_t> dest(W * H, 0);
    const RasterClip clip{3, 2, 9, 7};
    const StripVertex strip[4] = {P(-5, -5, 0, 0, 0xFF00FF00), P(50, -5, 0, 0, 0xFF00FF00), P(-5, 50, 0, 0, 0xFF00FF00),
                                  P(50, 50, 0, 0, 0xFF00FF00)};
    RasterizeStrip(clip, White, false, strip, 4, nullptr, dest.data(), W * 4, 0x8888, false, true);
    int drawn = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The polygon is cut at x + width - 1 and y + height - 1, and pixels on those right
            // and bottom edges stay unfilled. Here that leaves columns 3 to 10 and rows 2 to 7.
            const bool inside =
                x >= clip.x && x < clip.x + clip.width - 1 && y >= clip.y && y < clip.y + clip.height - 1;
            EXPECT_EQ(dest[y * W + x], inside ? 0xFF00FF00u : 0u) << x << "," << y;
            drawn += dest[y * W + x] != 0;
        }
    // 8 columns by 6 rows, 48 pixels.
    EXPECT_EQ(drawn, (clip.width - 1) * (clip.height - 1));
}

TEST_F(StripTest, SharedEdgesAndFansCoverEachPixelOnce)
{
    Counting();
    std::mt19937 rng(99);
    const int W = 48, H = 40;
    for (int round = 0; round < 300; ++round) {
        // A strip of random vertices whose triangles share edges, over a random clip.
        const RasterClip clip{static_cast<int32_t>(rng() % 10), static_cast<int32_t>(rng() % 10),
                              static_cast<int32_t>(10 + rng() % 30), static_cast<int32_t>(10 + rng() % 25)};
        // Yields multiples of 1/32 from a quarter of the size below zero to nearly 1.75 times the
        // size, so strips hang over the clip on various sides. Such steps convert to 16.16 without
        // loss.
        auto coord = [&](int size) {
            return static_cast<float>(static_cast<int>(rng() % (size * 64)) - size * 8) / 32.0f;
        };
        // A grid row of quads: a convex band, so the strip's triangles never overlap.
        std::vector<StripVertex> strip;
        // The bottom is at least 5 below y0 while the top vertices stray by less than 1, so the
        // band cannot fold over itself.
        const float y0 = coord(H), y1 = y0 + 5 + static_cast<float>(rng() % 30);
        float x = coord(W) - 20;
        for (int i = 0; i < 6; ++i) {
            strip.push_back(P(x, y0 + coord(4) / 8));
            strip.push_back(P(x + coord(4) / 8, y1));
            // Steps of nearly 3 or more outweigh the sideways jitter of the bottom vertices, which
            // stays below 1, so both rows run left to right.
            x += 3 + static_cast<float>(rng() % 12) + coord(4) / 16;
        }
        std::vector<uint32_t> dest(W * H, 0);
        RasterizeStrip(clip, White, false, strip.data(), static_cast<int32_t>(strip.size()), nullptr, dest.data(),
                       W * 4, 0x8888, false, false);
        for (int py = 0; py < H; ++py)
            for (int px = 0; px < W; ++px) {
                const uint32_t n = dest[py * W + px];
                // A pixel on a shared edge or a fan diagonal must go to just one of the triangles
                // beside it; a second visit would blend it twice in a blended draw.
                ASSERT_LE(n, 1u) << "round " << round << " pixel " << px << "," << py;
                if (n) {
                    ASSERT_TRUE(px >= clip.x && px < clip.x + clip.width && py >= clip.y && py < clip.y + clip.height);
                }
            }
    }
}

TEST_F(StripTest, VertexOrderDoesNotChangeCoverage)
{
    Counting();
    std::mt19937 rng(5);
    const int W = 40, H = 40;
    for (int round = 0; round < 200; ++round) {
        auto c = [&] { return static_cast<float>(static_cast<int>(rng() % 3000) - 500) / 50.0f; };
        StripVertex t[3] = {P(c(), c()), P(c(), c()), P(c(), c())};
        const RasterClip clip{2, 3, 30, 28};
        std::set<int> first;
        int permutations = 0;
        // next_permutation stops at the highest order, so it must start from the sorted one to go
        // through them all. With distinct x values that is six orders, three of each winding.
        std::sort(t, t + 3, [](auto& a, auto& b) { return a.x < b.x; });
        do {
            std::vector<uint32_t> dest(W * H, 0);
            RasterizeStrip(clip, White, false, t, 3, nullptr, dest.data(), W * 4, 0x8888, false, false);
            std::set<int> covered;
            for (int i = 0; i < W * H; ++i) {
                ASSERT_LE(dest[i], 1u);
                if (dest[i])
                    covered.insert(i);
            }
            // The first order sets the covered pixels that the later ones must match exactly.
            if (permutations++ == 0) {
                first = covered;
            } else {
                ASSERT_EQ(covered, first) << "round " << round;
            }
        } while (std::next_permutation(t, t + 3, [](auto& a, auto& b) { return a.x < b.x; }));
    }
}

TEST_F(StripTest, NothingOutsideTheClipEvenForSlivers)
{
    std::mt19937 rng(3);
    // The buffer is larger than the clip on every side, so a pixel drawn just outside it lands
    // where the scan can see it.
    const int W = 1100, H = 8;
    const RasterClip clip{40, 2, 1000, 5};
    std::vector<uint32_t> dest(W * H);
    for (int round = 0; round < 3000; ++round) {
        // Triangles a few 16.16 units high and up to a thousand pixels wide.
        const float y = 2.0f + static_cast<float>(rng() % 4000) / 1000.0f;
        // From 1 to 40 units of 1/65536. With so little height, x changes enormously per unit of
        // y, so a small slip in y could throw a span far past its ends.
        const float e = static_cast<float>(1 + rng() % 40) / 65536.0f;
        auto x = [&] { return static_cast<float>(rng() % 1400) - 150.0f; };
        const StripVertex t[3] = {P(x(), y, 0, 0, 0xFFFFFFFF), P(x(), y + e, 1, 1, 0xFFFFFFFF),
                                  P(x(), y + e * static_cast<float>(rng() % 100) / 100.0f, 0, 1, 0xFFFFFFFF)};
        // The buffer is reused between rounds, so earlier pixels have to go.
        std::fill(dest.begin(), dest.end(), 0);
        RasterizeStrip(clip, White, false, t, 3, nullptr, dest.data(), W * 4, 0x8888, false, true);
        for (int py = 0; py < H; ++py)
            for (int px = 0; px < W; ++px)
                if (dest[py * W + px] != 0) {
                    ASSERT_TRUE(px >= clip.x && px < clip.x + clip.width && py >= clip.y && py < clip.y + clip.height)
                        << round << ": " << px << "," << py;
                }
    }
}

TEST(RasterizeTriangleStrip, ExtremeInputsStayInsideTheClip)
{
    std::mt19937 rng(17);
    const int W = 64, H = 48;
    std::vector<uint32_t> texels(9 * 7);
    for (auto& t : texels)
        t = rng();
    PixelTexture texture(texels.data(), 9, 7);
    // Mixes ordinary coordinates with huge ones. A value like 1e30 is finite, so a check for NaN
    // and infinity lets it through, yet times 65536 it is far beyond 32 bits.
    auto wild = [&]() -> float {
        switch (rng() % 6) {
        case 0: return static_cast<float>(static_cast<int>(rng() % 2000000001u) - 1000000000);
        case 1: return static_cast<float>(rng() % 100) - 20;
        case 2: return static_cast<float>(static_cast<int>(rng() % 200000) - 100000) / 3.0f;
        case 3: return 1e30f * (rng() % 2 ? 1 : -1);
        default: return static_cast<float>(rng() % 7000) / 100.0f - 5;
        }
    };
    for (int round = 0; round < 3000; ++round) {
        // Width and height may be zero or negative, and then no pixel may change. The largest clip
        // ends at column 64 and row 44, still within the destination.
        const RasterClip clip{static_cast<int32_t>(rng() % 20), static_cast<int32_t>(rng() % 20),
                              static_cast<int32_t>(rng() % 50) - 4, static_cast<int32_t>(rng() % 30) - 4};
        StripVertex strip[5];
        for (auto& v : strip)
            v = {wild(), wild(), wild(), wild(), static_cast<uint32_t>(rng())};
        const PixelFormatCode format = (rng() % 2) ? 0x8888 : 0x565;
        const RasterColor colour{static_cast<int32_t>(rng() & 0xFF), static_cast<int32_t>(rng() & 0xFF),
                                 static_cast<int32_t>(rng() & 0xFF), static_cast<int32_t>(rng() & 0xFF)};
        // Sized for 32-bit pixels in either format. A 16-bit picture fills only the first half,
        // and a change after it maps to a row of 48 or more, which fails the clip check.
        std::vector<uint32_t> dest(W * H, 0x5A5A5A5A);
        RasterizeStrip(clip, colour, rng() % 2, strip, 5, rng() % 3 ? &texture : nullptr, dest.data(),
                       format == 0x8888 ? W * 4 : W * 2, format, rng() % 2, rng() % 2);
        const int pixelsPerRow = W;
        for (int i = 0; i < W * H; ++i) {
            if (dest[i] == 0x5A5A5A5Au)
                continue;
            // A changed 32-bit word covers one 0x8888 pixel or two 0x565 pixels.
            for (int half = 0; half < (format == 0x8888 ? 1 : 2); ++half) {
                // For 16-bit pixels, word 33 with half 1 is pixel 67, which is column 3 of row 1.
                const int p = format == 0x8888 ? i : i * 2 + half;
                // Halves are read in memory order, so half 0 is the left pixel whatever the byte
                // order of the machine.
                const uint16_t* words = reinterpret_cast<const uint16_t*>(&dest[i]);
                if (format != 0x8888 && words[half] == 0x5A5A)
                    continue;
                const int x = p % pixelsPerRow, y = p / pixelsPerRow;
                ASSERT_TRUE(x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height)
                    << "round " << round << " pixel " << x << "," << y;
            }
        }
    }
}

// The whole road against the reference: strips clipped, converted and fanned as the
// driver's rules say, each triangle filled by the reference of the member its options
// select.
TEST(RasterizeTriangleStrip, StripsMatchTheReference)
{
    using namespace RasterReference;
    std::mt19937 rng(4242);
    const int W = 40, H = 32;
    int reachedEntries = 0;
    std::set<int> entries;
    for (int round = 0; round < 1500; ++round) {
        const PixelFormatCode formats[] = {0x8888, 0x888, 0x565, 0x555};
        const PixelFormatCode format = formats[rng() % 4];
        const bool sixteen = format == 0x565 || format == 0x555;
        const uint32_t pitch = W * (sixteen ? 2 : 4);
        const int tw = 1 + static_cast<int>(rng() % 8), th = 1 + static_cast<int>(rng() % 8);
        std::vector<uint32_t> texels(static_cast<size_t>(tw) * th);
        const int kind = static_cast<int>(rng() % 3);  // opaque, with transparent texels, with partial alpha
        for (auto& t : texels) {
            const uint32_t rgb = static_cast<uint32_t>(rng()) & 0xFFFFFF;
            // Kind 1 draws alpha as 0 or 255 at random, so a small texture may still come out
            // fully opaque. The expected blending therefore comes from the texture's flags, not
            // from the kind.
            const uint32_t a = kind == 0   ? 255u
                               : kind == 1 ? (rng() % 2 ? 255u : 0u)
                                           : static_cast<uint32_t>(rng() & 0xFF);
            t = a << 24 | rgb;
        }
        PixelTexture texture(texels.data(), tw, th);
        const bool textured = rng() % 5 != 0;
        const bool bilinear = rng() % 2;
        const bool vertexColours = rng() % 2;
        const bool white = rng() % 2;
        const RasterColor colour =
            white ? RasterColor{255, 255, 255, 255}
                  : RasterColor{static_cast<int32_t>(rng() & 0xFF), static_cast<int32_t>(rng() & 0xFF),
                                static_cast<int32_t>(rng() & 0xFF), static_cast<int32_t>(rng() & 0xFF)};
        const bool modulate = !white;
        const int32_t cx = static_cast<int32_t>(rng() % 8), cy = static_cast<int32_t>(rng() % 8);
        // At least 8 pixels each way and at most up to the edge of the destination, so clip and
        // buffer always agree.
        const RasterClip clip{cx, cy, static_cast<int32_t>(8 + rng() % (W - 8 - cx + 1)),
                              static_cast<int32_t>(8 + rng() % (H - 8 - cy + 1))};
        std::vector<StripVertex> strip(3 + rng() % 4);
        // Positions reach beyond the clip, and texture coordinates run from -1 to almost 2, so
        // reads beyond the texture's edges are compared too.
        for (auto& v : strip)
            v = {static_cast<float>(static_cast<int>(rng() % 6000) - 1000) / 100.0f,
                 static_cast<float>(static_cast<int>(rng() % 5000) - 1000) / 100.0f,
                 static_cast<float>(static_cast<int>(rng() % 300) - 100) / 100.0f,
                 static_cast<float>(static_cast<int>(rng() % 300) - 100) / 100.0f, static_cast<uint32_t>(rng())};

        // Random background bytes make blending results depend on real destination values and
        // expose stray writes. The reference starts from a copy taken before the draw.
        std::vector<uint8_t> dest(static_cast<size_t>(pitch) * H);
        for (auto& b : dest)
            b = static_cast<uint8_t>(rng());
        std::vector<uint8_t> expected = dest;
        RasterizeStrip(clip, colour, modulate, strip.data(), static_cast<int32_t>(strip.size()),
                       textured ? &texture : nullptr, dest.data(), static_cast<int32_t>(pitch), format, bilinear,
                       vertexColours);

        // The reference road.
        texture.UpdateAlphaFlags();
        const bool blended = textured && (texture.HasTransparent() || texture.HasPartialAlpha() || bilinear);
        const int index = FillerIndex(format, textured, blended, vertexColours, modulate, bilinear);
        const Member* member = nullptr;
        // Finds the reference description through the function pointer in the table, so this needs
        // the real fillers in place.
        for (const Member& m : AllMembers())
            if (m.fill == TriangleFillerTable[index])
                member = &m;
        ASSERT_NE(member, nullptr);
        const Format referenceFormat = format == 0x888   ? Format::F888
                                       : format == 0x565 ? Format::F565
                                       : format == 0x555 ? Format::F555
                                                         : Format::F8888;
        const RasterTexture rt{texels.data(), 0, 0, 0, tw, static_cast<uint32_t>(tw * th), th};
        // The edges sit one less than the width and height from the origin, as in the driver.
        const float left = static_cast<float>(clip.x), right = static_cast<float>(clip.x + clip.width - 1);
        const float top = static_cast<float>(clip.y), bottom = static_cast<float>(clip.y + clip.height - 1);
        for (size_t k = 0; k + 2 < strip.size(); ++k) {
            const StripVertex* tri[3] = {&strip[k], &strip[k + 1], &strip[k + 2]};
            if (k % 2)
                std::swap(tri[1], tri[2]);
            const StripVertex* polygon[ClipListCapacity];
            const int n = ClipPolygonToRect(tri, polygon, left, right, top, bottom);
            // Fewer than three corners leave the fan loop below with nothing to draw, and a
            // negative result gives an empty vector.
            std::vector<RasterVertex> fixed(static_cast<size_t>(std::max(n, 0)));
            for (int i = 0; i < n; ++i) {
                const StripVertex& v = *polygon[i];
                RasterVertex& f = fixed[static_cast<size_t>(i)];
                // Clipping works in floats, so the fixed-point position is held to the rectangle's
                // edges, both included. With x = 3 and width 9 the range is 3 * 65536 to 11 *
                // 65536.
                f.x = std::clamp(static_cast<int32_t>(static_cast<double>(v.x) * 65536), clip.x * 65536,
                                 (clip.x + clip.width - 1) * 65536);
                f.y = std::clamp(static_cast<int32_t>(static_cast<double>(v.y) * 65536), clip.y * 65536,
                                 (clip.y + clip.height - 1) * 65536);
                f.u = static_cast<int32_t>(static_cast<double>(v.u) * tw * 65536);
                f.v = static_cast<int32_t>(static_cast<double>(v.v) * th * 65536);
                f.alpha = static_cast<int32_t>(((v.color >> 24) & 0xFF) << 16);
                // Red already sits in bits 16 to 23, which is its 16.16 position; green has to
                // move up by 8 and blue by 16.
                f.red = static_cast<int32_t>(v.color & 0xFF0000);
                f.green = static_cast<int32_t>((v.color & 0xFF00) << 8);
                f.blue = static_cast<int32_t>((v.color & 0xFF) << 16);
            }
            for (int j = 2; j < n; ++j) {
                const RasterVertex fan[3] = {fixed[0], fixed[static_cast<size_t>(j - 1)],
                                             fixed[static_cast<size_t>(j)]};
                // Pieces are filled one after another in strip and fan order, because a blended
                // pixel depends on what was drawn beneath it.
                Fill(member->family, referenceFormat, member->bilinear, fan, expected.data(), pitch, rt, colour);
            }
        }
        // Compares the whole buffer, so pixels outside the clip must also be untouched.
        ASSERT_EQ(dest, expected) << "round " << round << " via " << member->name;
        entries.insert(index);
        reachedEntries = static_cast<int>(entries.size());
    }
    // The same 80 entries that the selection test counts. The fixed seed keeps the draws
    // repeatable, so changing the seed or the number of rounds can alter this total.
    EXPECT_EQ(reachedEntries, 80);
}
