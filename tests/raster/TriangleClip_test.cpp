/*
 * Checks the clipping of a triangle to a rectangle given as min x, max x, min y and max y. The
 * clipper works on lists of vertex pointers: vertices that survive are passed on by address,
 * crossings are computed into a scratch pool that belongs to the thread, and the list ends with a
 * null pointer. InPool tells the two kinds apart by address alone, so it has to be asked on the
 * thread that did the clipping.
 */
#include <gtest/gtest.h>

#include <thread>

#include "raster/TriangleClip.h"

using namespace Lumo;

namespace {

// Texture position is a tenth of the position, so an interpolated u or v can be foretold from x or
// y.
StripVertex V(float x, float y, uint32_t colour = 0xFFFFFFFF) { return StripVertex{x, y, x / 10, y / 10, colour}; }

bool InPool(const StripVertex* v)
{
    const ClipScratchPool& pool = ClipScratchPool::ForThisThread();
    return v >= pool.vertices && v < pool.vertices + ClipScratchPool::Capacity;
}

}  // namespace

TEST(TriangleClip, InsideTriangleComesBackUnchanged)
{
    const StripVertex a = V(1, 1), b = V(5, 1), c = V(1, 5);
    const StripVertex* in[3] = {&a, &b, &c};
    const StripVertex* out[ClipListCapacity];
    ASSERT_EQ(ClipPolygonToRect(in, out, 0, 9, 0, 9), 3);
    EXPECT_EQ(out[0], &a);
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(out[2], &c);
    EXPECT_EQ(out[3], nullptr);
    // No crossing was needed, so nothing was taken from the pool.
    EXPECT_EQ(ClipScratchPool::ForThisThread().count, 0);
}

TEST(TriangleClip, OneVertexLeftOfTheRectangle)
{
    // The side x = 0 cuts a-b at 2/7 of its length, y = 4 - 3 * 2/7 = 3.14, and c-a at y = 4.86.
    // One vertex goes and two come, hence 4.
    const StripVertex a = V(-2, 4), b = V(5, 1), c = V(5, 7);
    const StripVertex* in[3] = {&a, &b, &c};
    const StripVertex* out[ClipListCapacity];
    ASSERT_EQ(ClipPolygonToRect(in, out, 0, 9, 0, 9), 4);
    int fresh = 0;
    for (int i = 0; i < 4; ++i) {
        if (InPool(out[i])) {
            ++fresh;
            EXPECT_NEAR(out[i]->x, 0.0f, 1e-5);  // computed, not set to the side
        }
    }
    EXPECT_EQ(fresh, 2);
    // Cyclic order kept: new, b, c, new.
    EXPECT_TRUE(InPool(out[0]));
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(out[2], &c);
    EXPECT_TRUE(InPool(out[3]));
}

TEST(TriangleClip, OutsideTriangleStopsAtTheFirstSide)
{
    const StripVertex a = V(-9, 1), b = V(-5, 1), c = V(-5, 5);
    const StripVertex* in[3] = {&a, &b, &c};
    // Filling the list with a known pointer shows whether a result of 0 leaves it alone. Callers
    // must go by the count, as no null pointer is stored then.
    const StripVertex* sentinel = &a;
    const StripVertex* out[ClipListCapacity];
    std::fill(std::begin(out), std::end(out), sentinel);
    EXPECT_EQ(ClipPolygonToRect(in, out, 0, 9, 0, 9), 0);
    EXPECT_EQ(out[0], sentinel);  // the caller's list was not written

    // No x is both at least 5 and at most 4, so even a triangle that touches x = 5 is clipped
    // away.
    const StripVertex d = V(1, 1), e = V(5, 1), f = V(1, 5);
    const StripVertex* in2[3] = {&d, &e, &f};
    EXPECT_EQ(ClipPolygonToRect(in2, out, 5, 4, 0, 9), 0);  // inverted rectangle
}

TEST(TriangleClip, VertexOnASide)
{
    // On the side with both neighbours inside: nothing added.
    const StripVertex a = V(0, 4), b = V(5, 1), c = V(5, 7);
    const StripVertex* in[3] = {&a, &b, &c};
    const StripVertex* out[ClipListCapacity];
    EXPECT_EQ(ClipPolygonToRect(in, out, 0, 9, 0, 9), 3);

    // On the side with one neighbour outside: the crossing falls on the vertex itself.
    const StripVertex* list[4] = {&a, &b, nullptr, nullptr};
    const StripVertex o = V(-3, 8);
    list[2] = &o;
    const StripVertex* clipped[ClipListCapacity];
    // This calls the clip for one side directly, on a null-terminated list, so the test empties
    // the pool itself.
    ClipScratchPool::ForThisThread().count = 0;
    // The result is a, b, the crossing of b-o and the crossing of o-a. The last repeats the
    // position of a exactly; such duplicates are not removed.
    ASSERT_EQ(ClipPolygonMinX(clipped, list, 0), 4);
    EXPECT_EQ(clipped[0], &a);
    EXPECT_EQ(clipped[3]->x, a.x);
    EXPECT_EQ(clipped[3]->y, a.y);
}

TEST(TriangleClip, CoveringTriangleBecomesTheRectangle)
{
    // The long edge is x + y = 200 and the far corner of the rectangle has 50 + 60 = 110, so all
    // four corners lie inside and no input vertex survives.
    const StripVertex a = V(-100, -100), b = V(300, -100), c = V(-100, 300);
    const StripVertex* in[3] = {&a, &b, &c};
    const StripVertex* out[ClipListCapacity];
    ASSERT_EQ(ClipPolygonToRect(in, out, 10, 50, 20, 60), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(InPool(out[i]));
        EXPECT_TRUE(std::abs(out[i]->x - 10) < 1e-3 || std::abs(out[i]->x - 50) < 1e-3) << out[i]->x;
        EXPECT_TRUE(std::abs(out[i]->y - 20) < 1e-3 || std::abs(out[i]->y - 60) < 1e-3) << out[i]->y;
    }
}

TEST(TriangleClip, ColourInterpolation)
{
    // x = 0 is halfway, and 255 / 2 = 127.5 is cut to 0x7F in each channel.
    const StripVertex white = V(-1, 0, 0xFFFFFFFF), black = V(1, 0, 0x00000000);
    StripVertex out{};
    LerpClipVertexX(white, black, out, 0);
    EXPECT_EQ(out.color, 0x7F7F7F7Fu);
    EXPECT_FLOAT_EQ(out.u, 0.0f);
}

TEST(TriangleClip, SharedEdgeGivesTheSameCrossingFromBothSides)
{
    // The edge a-b meets x = 0 at y = 4.53. The comparison is exact because a difference in the
    // last bit could open a gap between two triangles that share the edge.
    const StripVertex a = V(-3.3f, 2.7f, 0x80FF4020), b = V(6.1f, 7.9f, 0xFF00C0FF), c = V(8, 0.5f), d = V(-1, 9);
    // Triangle (a, b, c) walks the edge a->b; triangle (b, a, d) walks it b->a.
    const StripVertex* t1[3] = {&a, &b, &c};
    const StripVertex* t2[3] = {&b, &a, &d};
    const StripVertex* out[ClipListCapacity];
    // The y range 3 to 6 picks the a-b crossing: the other edges meet x = 0 at about 2.06 and
    // 8.85. The vertex is returned by value, so the second clip cannot change the first result in
    // the pool. A y of -1 means not found.
    auto crossing = [&](const StripVertex* const* tri) {
        const int n = ClipPolygonToRect(tri, out, 0, 20, 0, 20);
        for (int i = 0; i < n; ++i)
            if (InPool(out[i]) && std::abs(out[i]->x) < 1e-4 && out[i]->y > 3 && out[i]->y < 6)
                return *out[i];
        return StripVertex{-1, -1, -1, -1, 0};
    };
    const StripVertex first = crossing(t1);
    const StripVertex second = crossing(t2);
    ASSERT_GE(first.y, 0);
    EXPECT_EQ(first.x, second.x);
    EXPECT_EQ(first.y, second.y);
    EXPECT_EQ(first.u, second.u);
    EXPECT_EQ(first.v, second.v);
    EXPECT_EQ(first.color, second.color);
}

TEST(TriangleClip, EachThreadHasItsOwnPool)
{
    const ClipScratchPool* mine = &ClipScratchPool::ForThisThread();
    const ClipScratchPool* theirs = nullptr;
    // Only the address is kept, as the pool may be gone after join. This thread's pool is still
    // alive, so its address cannot have been reused.
    std::thread([&] { theirs = &ClipScratchPool::ForThisThread(); }).join();
    EXPECT_NE(mine, theirs);
}
