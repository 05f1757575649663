/*
 * Checks how a color converts between separate channels and a packed value with alpha in the top
 * byte, then red, green and blue. Channels are kept as plain integers, so values above 255 survive
 * until they are packed. Both ways into the type give an opaque color when no alpha is supplied.
 */
#include "core/Color.h"

#include <gtest/gtest.h>

using Lumo::Color;

namespace {

void ExpectChannels(const Color& c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.GetRed(), r);
    EXPECT_EQ(c.GetGreen(), g);
    EXPECT_EQ(c.GetBlue(), b);
    EXPECT_EQ(c.GetAlpha(), a);
}

TEST(Color, Constructors)
{
    ExpectChannels(Color(), 0, 0, 0, 255);
    ExpectChannels(Color(1, 2, 3), 1, 2, 3, 255);
    ExpectChannels(Color(1, 2, 3, 4), 1, 2, 3, 4);
    ExpectChannels(Color(Lumo::RGBTriple{7, 8, 9}), 7, 8, 9, 255);
}

// An alpha byte of 0 is read as "not given", so 0x00FF0000 and 0xFFFF0000 make the same red. A
// fully transparent color can't be made this way.
TEST(Color, PackedConstructorTreatsZeroAlphaAsOpaque)
{
    struct Case {
        uint32_t packed;
        int r, g, b, a;
    };
    const Case cases[] = {
        {0x00000000u, 0, 0, 0, 255},   {0x01000000u, 0, 0, 0, 1},     {0x80FF8040u, 255, 128, 64, 128},
        {0x00FF0000u, 255, 0, 0, 255}, {0xFFFF0000u, 255, 0, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        ExpectChannels(Color(static_cast<int>(c.packed)), c.r, c.g, c.b, c.a);
    }
}

TEST(Color, ToARGBShiftsWithoutMasking)
{
    EXPECT_EQ(Color(255, 255, 255).ToARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(Color(1, 2, 3, 4).ToARGB(), 0x04010203u);
    Color big(300, 0, 0);
    EXPECT_EQ(big.GetRed(), 300);
    // 300 is 0x12C, so its ninth bit lands in the alpha byte. Alpha is already 0xFF there, which
    // leaves 0xFF2C0000.
    EXPECT_EQ(big.ToARGB(), 0xFF2C0000u);
    // Round trip through the packed form.
    EXPECT_EQ(Color(static_cast<int>(0x80FF8040u)).ToARGB(), 0x80FF8040u);
}

TEST(Color, WhiteAndDiffers)
{
    ExpectChannels(Color::White, 255, 255, 255, 255);
    EXPECT_TRUE(Color::White.IsWhite());
    EXPECT_TRUE(Color(255, 255, 255).IsWhite());
    // Alpha counts in both IsWhite and Differs: one step below opaque is no longer white.
    Color almost(255, 255, 255, 254);
    EXPECT_FALSE(almost.IsWhite());
    EXPECT_TRUE(almost.Differs(Color::White));
    EXPECT_FALSE(Color(1, 2, 3, 4).Differs(Color(1, 2, 3, 4)));
    EXPECT_TRUE(Color(1, 2, 3, 4).Differs(Color(1, 2, 4, 4)));
}

}  // namespace
