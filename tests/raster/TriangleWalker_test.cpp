// Which pixels the walker visits and the values it hands to the per-pixel step.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "RasterReference.h"
#include "raster/TriangleWalker.h"

using namespace Lumo;

namespace {

// Records every visit with its position and the six quantities.
struct RecordingStep {
    using Pixel = uint32_t;
    // The walker reads this to know how many values to interpolate; it must equal the number of
    // slots that Load fills.
    static constexpr int Quantities = 6;
    // Must be the same pointer that goes to WalkTriangle, since positions are recovered by
    // subtracting it.
    uint32_t* origin;
    // Counted in pixels, whereas WalkTriangle takes its pitch in bytes.
    uint32_t pitchPixels;
    std::vector<RasterReference::Visit> visits;

    // The slot order set here, u and v before the colours, is the order in which operator() reads
    // the values back into a Visit.
    void Load(const RasterVertex& v, int32_t* q) const
    {
        q[0] = v.u;
        q[1] = v.v;
        q[2] = v.alpha;
        q[3] = v.red;
        q[4] = v.green;
        q[5] = v.blue;
    }
    void operator()(Pixel* p, const int32_t* q)
    {
        // The step gets only a pointer, so column and row come from its distance to origin: with a
        // pitch of 64, offset 130 is column 2 of row 2. A column left of 0 would show up at the
        // right end of the row above.
        const auto offset = static_cast<int32_t>(p - origin);
        visits.push_back({offset % static_cast<int32_t>(pitchPixels), offset / static_cast<int32_t>(pitchPixels), q[0],
                          q[1], q[2], q[3], q[4], q[5]});
    }
};

constexpr int Size = 64;

std::vector<RasterReference::Visit> Visit(const RasterVertex* v, uint32_t pitchBytes = Size * 4)
{
    // The step takes addresses from this buffer but writes no pixels, so one buffer can serve all
    // calls without carrying results over.
    static std::vector<uint32_t> dest(Size * Size * 2);
    RecordingStep step{dest.data(), pitchBytes / 4, {}};
    WalkTriangle(v, dest.data(), pitchBytes, step);
    return step.visits;
}

// A vertex in pixels whose u and v equal its position.
RasterVertex At(double x, double y)
{
    // The cast truncates towards zero, but fractions such as 0.25 and 0.5 are exact in 16.16, so
    // 0.5 becomes 0x8000.
    const auto fx = static_cast<int32_t>(x * 65536), fy = static_cast<int32_t>(y * 65536);
    return RasterVertex{fx, fy, 0, 0, 0, 0, fx, fy};
}

bool SameVisit(const RasterReference::Visit& a, const RasterReference::Visit& b)
{
    return a.column == b.column && a.row == b.row && a.u == b.u && a.v == b.v && a.a == b.a && a.r == b.r &&
           a.g == b.g && a.b == b.b;
}

}  // namespace

TEST(TriangleWalker, TopLeftRuleCoverage)
{
    const RasterVertex t[3] = {At(0, 0), At(4, 0), At(0, 4)};
    const auto visits = Visit(t);
    // Rows 0 to 3 hold 4, 3, 2 and 1 pixels. The pixels on the slanted edge, such as column 3 of
    // row 1, are left out.
    ASSERT_EQ(visits.size(), 10u);
    for (const auto& v : visits) {
        EXPECT_LE(v.column, 3 - v.row);
        EXPECT_LT(v.row, 4);
    }
}

TEST(TriangleWalker, ExactValuesInEveryVertexOrder)
{
    std::array<RasterVertex, 3> t = {At(0, 0), At(8, 0), At(0, 8)};
    // next_permutation returns false once it wraps round to sorted order, so starting sorted, with
    // the same comparison, is what makes the loop reach all six orders.
    std::sort(t.begin(), t.end(), [](auto& a, auto& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    int orders = 0;
    do {
        const auto visits = Visit(t.data());
        ASSERT_EQ(visits.size(), 36u);
        for (const auto& v : visits) {
            EXPECT_EQ(v.u, v.column * 0x10000);
            EXPECT_EQ(v.v, v.row * 0x10000);
        }
        ++orders;
    } while (std::next_permutation(t.begin(), t.end(),
                                   [](auto& a, auto& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }));
    EXPECT_EQ(orders, 6);
}

TEST(TriangleWalker, HalfPixelShift)
{
    // With every corner half a pixel in, row 1 covers columns 1 to 7 and each later row one fewer,
    // down to a single pixel in row 7: 28 in all.
    RasterVertex t[3] = {At(0.5, 0.5), At(8.5, 0.5), At(0.5, 8.5)};
    t[0].u = t[0].v = 0;
    t[1].u = 8 << 16, t[1].v = 0;
    t[2].u = 0, t[2].v = 8 << 16;
    const auto visits = Visit(t);
    ASSERT_EQ(visits.size(), 28u);
    EXPECT_EQ(visits.front().row, 1);
    EXPECT_EQ(visits.back().row, 7);
    for (const auto& v : visits) {
        EXPECT_GE(v.column, 1);
        // u is 0 at x = 0.5, so column 1 must already read 0x8000. A walker that started from the
        // vertex value without stepping to the pixel would give 0.
        EXPECT_EQ(v.u, v.column * 0x10000 - 0x8000);
        EXPECT_EQ(v.v, v.row * 0x10000 - 0x8000);
    }
}

TEST(TriangleWalker, LongEdgeOnTheRight)
{
    // The edge from (0, 0) to (8, 8) spans the full height and bounds every row on the right,
    // while the left side bends at (0, 4). Rows 1 to 7 hold 1, 2, 3, 4, 3, 2 and 1 pixels.
    const RasterVertex t[3] = {At(0, 0), At(0, 4), At(8, 8)};
    const auto visits = Visit(t);
    ASSERT_EQ(visits.size(), 16u);
    for (const auto& v : visits) {
        EXPECT_EQ(v.u, v.column * 0x10000);
        EXPECT_EQ(v.v, v.row * 0x10000);
        if (v.row == 1 || v.row == 7) {
            EXPECT_EQ(v.column, v.row - 1);
        }
    }
}

TEST(TriangleWalker, EmptyTriangles)
{
    // The heights run from 0.25 to 0.75, so no whole scan line falls inside.
    const RasterVertex thin[3] = {At(0, 0.25), At(5, 0.5), At(2, 0.75)};
    EXPECT_TRUE(Visit(thin).empty());
    // These points are collinear and already sorted by x, as the permutation loop needs. Row 1 is
    // crossed, but with zero width.
    std::array<RasterVertex, 3> line = {At(0, 0), At(2, 1), At(4, 2)};
    auto less = [](auto& a, auto& b) { return a.x < b.x; };
    do {
        EXPECT_TRUE(Visit(line.data()).empty());
    } while (std::next_permutation(line.begin(), line.end(), less));
}

TEST(TriangleWalker, FlatTopAndFlatBottom)
{
    const RasterVertex flatTop[3] = {At(2, 1), At(9, 1), At(5, 7)};
    const RasterVertex flatBottom[3] = {At(5, 1), At(2, 7), At(9, 7)};
    for (const RasterVertex* t : {flatTop, flatBottom}) {
        const auto visits = Visit(t);
        EXPECT_FALSE(visits.empty());
        const auto reference = RasterReference::Walk(t);
        ASSERT_EQ(visits.size(), reference.size());
        // Comparing by index also checks that both walkers visit pixels in the same order.
        for (size_t i = 0; i < visits.size(); ++i)
            EXPECT_TRUE(SameVisit(visits[i], reference[i]));
    }
}

TEST(TriangleWalker, PitchIsRoundedDownToWholePixels)
{
    const RasterVertex t[3] = {At(0, 0), At(4, 0), At(0, 4)};
    std::vector<uint32_t> dest(Size * Size);
    RecordingStep step{dest.data(), 10, {}};
    // 42 bytes round down to 10 pixels, so row 3 starts at offset 30. Stepping by the raw 42 bytes
    // would put it at 31 and the last visit in column 1.
    WalkTriangle(t, dest.data(), 10 * 4 + 2, step);
    ASSERT_EQ(step.visits.size(), 10u);
    EXPECT_EQ(step.visits.back().row, 3);
    EXPECT_EQ(step.visits.back().column, 0);
}

TEST(TriangleWalker, MatchesTheReferenceOnRandomTriangles)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        RasterVertex t[3];
        for (auto& v : t) {
            // Staying below 60 pixels keeps each triangle inside the 64 pixel grid that Visit
            // uses.
            v.x = static_cast<int32_t>(rng() % (60u << 16));
            v.y = static_cast<int32_t>(rng() % (60u << 16));
            if (rng() % 3 == 0)
                v.y &= ~0xFFFF;
            // The modulus makes 0xFF0000 itself a possible value; green and blue stay fixed at the
            // two ends of that range.
            v.alpha = static_cast<int32_t>(rng() % 0xFF0001);
            v.red = static_cast<int32_t>(rng() % 0xFF0001);
            v.green = 0;
            v.blue = 0xFF0000;
            v.u = static_cast<int32_t>(rng() % (600u << 16)) - (300 << 16);
            v.v = static_cast<int32_t>(rng() % (600u << 16)) - (300 << 16);
        }
        const auto visits = Visit(t);
        const auto reference = RasterReference::Walk(t);
        ASSERT_EQ(visits.size(), reference.size()) << round;
        for (size_t i = 0; i < visits.size(); ++i)
            ASSERT_TRUE(SameVisit(visits[i], reference[i])) << round << " pixel " << i;
    }
}

TEST(TriangleWalker, SliversStayInsideTheirColumns)
{
    // Edges far steeper than 16.16 can express: one scan line, hundreds of pixels wide.
    const RasterVertex slivers[][3] = {
        {{0x10000 * 2, 0xFFFF, 0, 0, 0, 0, 0, 0},
         {0x10000 * 600, 0x10001, 0, 0, 0, 0, 0, 0},
         {0x10000 * 300, 0x10000, 0, 0, 0, 0, 0, 0}},
        {{0x10000 * 600, 0xFFFF, 0, 0, 0, 0, 0, 0},
         {0x10000 * 2, 0x10001, 0, 0, 0, 0, 0, 0},
         {0x10000 * 5, 0x10000, 0, 0, 0, 0, 0, 0}},
        {{0x10000 * 2, 0x7FFF, 0, 0, 0, 0, 0, 0},
         {0x10000 * 900, 0x10001, 0, 0, 0, 0, 0, 0},
         {0x10000 * 3, 0x28000, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& t : slivers) {
        std::vector<uint32_t> dest(1024 * 4);
        RecordingStep step{dest.data(), 1024, {}};
        WalkTriangle(t, dest.data(), 1024 * 4, step);
        // The leftmost x is rounded down and the rightmost up, giving a half-open column range: a
        // vertex at x = 600 allows columns up to 599.
        const int32_t minX = std::min({t[0].x, t[1].x, t[2].x}) >> 16;
        const int32_t maxX = (std::max({t[0].x, t[1].x, t[2].x}) + 0xFFFF) >> 16;
        for (const auto& v : step.visits) {
            EXPECT_GE(v.column, minX);
            EXPECT_LT(v.column, maxX);
            EXPECT_GE(v.row, 1);
            EXPECT_LT(v.row, t[2].y == 0x28000 ? 3 : 2);
        }
    }

    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        // Heights of a few 16.16 units under widths of hundreds of pixels.
        const int32_t y = static_cast<int32_t>(0x10000 - 1 - rng() % 64);
        const int32_t h = static_cast<int32_t>(2 + rng() % 2000);
        RasterVertex t[3] = {
            {static_cast<int32_t>(rng() % (1000u << 16)), y, 0, 0, 0, 0, 0, 0},
            {static_cast<int32_t>(rng() % (1000u << 16)), y + h, 0, 0, 0, 0, 0, 0},
            {static_cast<int32_t>(rng() % (1000u << 16)), y + static_cast<int32_t>(rng() % h), 0, 0, 0, 0, 0, 0}};
        std::vector<uint32_t> dest(1024 * 3);
        RecordingStep step{dest.data(), 1024, {}};
        WalkTriangle(t, dest.data(), 1024 * 4, step);
        const int32_t minX = std::min({t[0].x, t[1].x, t[2].x}) >> 16;
        const int32_t maxX = (std::max({t[0].x, t[1].x, t[2].x}) + 0xFFFF) >> 16;
        for (const auto& v : step.visits) {
            ASSERT_GE(v.column, minX) << round;
            ASSERT_LT(v.column, maxX) << round;
        }
    }
}
