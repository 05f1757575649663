/*
 * Checks the fixed-point floor, the two texel fetches, the 16-bit packing and the division by
 * combined alpha against hand-worked values. Coordinates are 16.16 texels, and each texture is a
 * flat array described by its width, texel count and height. A fetch tests the texel index against
 * the count, not the column against the width, so a column too far reads on into the next row and
 * only an index past the end gives 0. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "raster/PixelSteps.h"
#include "raster/TexelFetch.h"

using namespace Lumo;

TEST(TexelFetch, FixedFloor)
{
    // Rounding goes towards minus infinity, not towards zero: -1 is just below 0, so it becomes
    // -0x10000 (-1.0).
    const struct {
        int32_t in, out;
    } cases[] = {{0, 0}, {-1, -0x10000}, {0xFFFF, 0}, {-0x8000, -0x10000}, {-0x10000, -0x10000}, {0x18000, 0x10000}};
    for (const auto& c : cases)
        EXPECT_EQ(FixedFloor(c.in), c.out) << c.in;
}

TEST(TexelFetch, NearestReadsInsideTheTextureOnly)
{
    const uint32_t texels[4] = {0x10, 0x11, 0x12, 0x13};
    const RasterTexture t{texels, 0, 0, 0, 2, 4, 2};
    const TexelSource tex(&t);
    const struct {
        int32_t u, v;
        uint32_t texel;
    } cases[] = {
        {0x1FFFF, 0x10000, 0x13},  // index 3
        {0x20000, 0x10000, 0},     // column 2 of row 1: index 4, out of range
        {0x20000, 0, 0x12},        // column 2 of row 0 is texel (0, 1)
        {-1, 0, 0},                // column 0xFFFF
        {0, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestFetch(tex, c.u, c.v), c.texel) << c.u << "," << c.v;
}

TEST(TexelFetch, BilinearWeightsByPositionAndAlpha)
{
    const std::vector<uint32_t> white(4, 0xFFFFFFFF);
    const RasterTexture t{white.data(), 0, 0, 0, 2, 4, 2};
    const TexelSource tex(&t);
    // Results are premultiplied: at the corner one white texel has a quarter of the weight, so the
    // colour drops to 0x3E along with the alpha 0x3F. Four such quarters make 4 * 0x3F = 0xFC, not
    // 0xFF.
    const struct {
        int32_t u, v;
        uint32_t filtered;
    } cases[] = {
        {0x8000, 0x8000, 0xFEFDFDFD},    // centre of texel (0, 0)
        {0x10000, 0x8000, 0xFEFDFDFD},   // between (0, 0) and (1, 0)
        {0x10000, 0x10000, 0xFCFBFBFB},  // centre of the four
        {0, 0, 0x3F3E3E3E},              // corner: three neighbours outside
    };
    for (const auto& c : cases)
        EXPECT_EQ(BilinearFetch(tex, c.u, c.v), c.filtered) << std::hex << c.u << "," << c.v;

    // The right neighbour of the last column is the first texel of the next row.
    const uint32_t rows[4] = {0x00000000, 0xFF0000FF, 0xFFFF0000, 0x00000000};
    const RasterTexture r{rows, 0, 0, 0, 2, 4, 2};
    const uint32_t edge = BilinearFetch(TexelSource(&r), 0x20000, 0x8000);
    EXPECT_GT((edge >> 16) & 0xFF, 0u);  // red from texel (0, 1)
    EXPECT_GT(edge & 0xFF, 0u);          // blue from texel (1, 0)

    const std::vector<uint32_t> clear = {0x00FFFFFF, 0x00123456, 0x00FFFFFF, 0x00ABCDEF};
    const RasterTexture c{clear.data(), 0, 0, 0, 2, 4, 2};
    EXPECT_EQ(BilinearFetch(TexelSource(&c), 0x10000, 0x10000), 0u);
}

TEST(TexelFetch, Packs)
{
    // The low bits are cut, not rounded: 0x12, 0x34 and 0x56 become 2, 13 and 10, and 2 << 11 | 13
    // << 5 | 10 = 0x11AA. With 5 bits green is 6, which gives 0x08CA.
    EXPECT_EQ(Pack565(0x00123456), 0x11AAu);
    EXPECT_EQ(Pack555(0x00123456), 0x08CAu);
    EXPECT_EQ(Pack565(0xFFFFFFFF), 0xFFFFu);
    EXPECT_EQ(Pack555(0xFFFFFFFF), 0x7FFFu);
}

TEST(PixelSteps, ReciprocalDivisionIsExact)
{
    // ASSERT stops at the first mismatch, since the loops make over 33 million checks.
    for (uint32_t l = 1; l <= 256; ++l) {
        for (uint32_t x = 0; x < (1u << 17); ++x)
            ASSERT_EQ(Raster::DivideByCombinedAlpha(x, l), x / l) << x << " / " << l;
        for (uint32_t x : {0xFFFFFFu, 0x1000000u, 0xFFFFFFFFu, 0x7FFFFFu})
            ASSERT_EQ(Raster::DivideByCombinedAlpha(x, l), x / l) << x << " / " << l;
    }
    // A divisor above the 256 of the loop must work too.
    EXPECT_EQ(Raster::DivideByCombinedAlpha(1000, 300), 3u);
}
