// Rotated, sub-pixel, stretched, matrix and triangle drawing on memory images: the
// exact arithmetic of the rotated and stretched blits, their rectangle helpers, the
// hand-off to the rasterizer, and that nothing is written outside the clip.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "core/Color.h"
#include "core/Matrix3x3.h"
#include "graphics/MemoryImage.h"
#include "support/Golden.h"

using namespace Lumo;

namespace {

// The word that destinations are filled with before drawing, so a pixel still holding it counts as
// unwritten. The tests build small sources with Fill or Pattern, draw them into such a
// destination, then compare words worked out by hand, a golden image, or a second drawing of the
// same thing by another route. A drawn colour that happened to equal this word would go unnoticed,
// which is why expected results differ from it.
constexpr uint32_t kSentinel = 0xFF102030;

// An image of w x h filled with one word.
void Fill(MemoryImage& image, int w, int h, uint32_t word)
{
    // Widening w before the multiplication keeps the product out of int arithmetic. The vector
    // dies when the helper returns, so callers rely on the image holding pixels of its own after
    // SetPixels.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, word);
    image.SetPixels(px.data(), w, h, true);
}

// A patterned source: opaque colour ramps with a transparent corner and a
// half-transparent band, so that blending and sampling both show.
void Pattern(MemoryImage& image, int w, int h)
{
    // Both sizes must be at least 2, since the ramps divide by w - 1 and h - 1. For the 16 x 12
    // source used in most tests, red climbs by 17 a column (255 / 15) and green by about 23 a row.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = 0xFF;
            if (x < 3 && y < 3)
                a = 0;
            // Tested after the corner, so the band wins where the two meet, which takes a height
            // below 6. At height 12 the band is row 6, clear of the corner's rows 0 to 2.
            if (y == h / 2)
                a = 0x80;
            // Blue alternates between 0xC0 and 0x20 like a chessboard, so a sample taken one pixel
            // off changes the result sharply. The transparent corner keeps its colours, as in
            // 0x00000020 at 0,0, so a blend that ignored alpha would show them.
            px[static_cast<size_t>(y) * w + x] = (a << 24) | (static_cast<uint32_t>(x * 255 / (w - 1)) << 16) |
                                                 (static_cast<uint32_t>(y * 255 / (h - 1)) << 8) |
                                                 static_cast<uint32_t>(((x + y) & 1) ? 0xC0 : 0x20);
        }
    image.SetPixels(px.data(), w, h, true);
}

// Rows follow one another without padding, so the width is the stride. Nothing checks x and y;
// callers must stay inside the image.
uint32_t At(MemoryImage& image, int x, int y) { return image.GetPixels()[y * image.GetWidth() + x]; }

// Every pixel outside the rectangle still holds the sentinel.
::testing::AssertionResult UntouchedOutside(MemoryImage& image, const Rect& r)
{
    // The rectangle is half-open: x + width and y + height are already outside. A rectangle of no
    // width or height makes inside false everywhere, and callers pass an empty one to demand that
    // nothing at all was drawn.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            // Pixels inside the rectangle are not judged here; tests that care about them compare
            // them separately. The first stray pixel ends the search and is the one reported.
            if (!inside && At(image, x, y) != kSentinel)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " written outside the clip";
        }
    return ::testing::AssertionSuccess();
}

TexVertex P(float x, float y, float u = 0, float v = 0, uint32_t colour = 0xFFFFFFFF) { return {x, y, u, v, colour}; }

}  // namespace

// A 6 x 5 source placed at 3,2 would span columns 3 to 8 and rows 2 to 6, yet only columns 4 to 7
// and rows 2 to 5 are written. Bilinear sampling needs neighbours, and pixels lacking one in the
// source are left alone rather than faded.
TEST(MemoryImageTransform, SubpixelAtAWholePixelLeavesTheLastRowAndEdgeColumns)
{
    MemoryImage source(nullptr);
    Fill(source, 6, 5, 0xFF80C040);
    // Channel by channel for the normal case: 0x80 gives (254 x 128) >> 8 = 127 = 0x7F, 0xC0 gives
    // 190 = 0xBE and 0x40 gives 63 = 0x3F. The additive case adds those same three to 0x10, 0x20
    // and 0x30, giving 0x8F, 0xDE and 0x6F.
    const struct {
        DrawMode mode;
        uint32_t dest;
        uint32_t expected;
    } cases[] = {
        // Weight 254 of 256, alpha 255.
        {kDrawModeNormal, kSentinel, 0xFF7FBE3F},
        // Additive: the destination's alpha stays, channels add 254/256 of the source.
        {kDrawModeAdditive, 0x40102030, 0x408FDE6F},
    };
    for (const auto& c : cases) {
        MemoryImage dest(nullptr);
        Fill(dest, 12, 10, c.dest);
        // Cleared for each mode, since the source is shared between the cases and the flag left by
        // the first would satisfy the check of the second.
        source.drawn = false;
        dest.BlitSubpixel(&source, 3.0f, 2.0f, Rect(0, 0, 6, 5), Rect(0, 0, 12, 10), Color::White, c.mode);
        EXPECT_TRUE(source.drawn);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                // Pixels outside this 4 x 4 block must keep the destination word exactly, so the
                // loop covers the whole image and not just the block.
                const bool drawn = x >= 3 + 1 && x <= 3 + 4 && y >= 2 && y <= 2 + 3;
                EXPECT_EQ(At(dest, x, y), drawn ? c.expected : c.dest) << c.mode << " at " << x << "," << y;
            }
    }
}

TEST(MemoryImageTransform, RotatedBlitCombines)
{
    // One opaque sample at a whole pixel: W = 254 in normal mode; a tint scales the
    // weights by its alpha (below 251 the pixel blends with the destination).
    MemoryImage source(nullptr);
    Fill(source, 4, 4, 0xFFC86432);
    // With white in normal mode, 200, 100 and 50 become (254 x 200) >> 8 = 198, then 99 and 49,
    // which is 0xC66331. The last case adds these to 128: 326 is held at 0xFF, while 227 and 177
    // fit as 0xE3 and 0xB1. The fourth case draws on a fully transparent pixel, where the result
    // takes its alpha from the source, 0x7E, and keeps nearly full colour.
    const struct {
        Color colour;
        DrawMode mode;
        uint32_t dest;
        uint32_t expected;
    } cases[] = {
        {Color::White, kDrawModeNormal, 0xFF000000, 0xFFC66331},
        {Color(255, 128, 0, 255), kDrawModeNormal, 0xFF000000, 0xFFC53100},
        {Color(255, 255, 255, 128), kDrawModeNormal, 0xFF000000, 0xFF633118},
        {Color(255, 255, 255, 128), kDrawModeNormal, 0x00000000, 0x7EC76230},
        {Color(255, 128, 0, 255), kDrawModeAdditive, 0xFF101010, 0xFFD54110},
        {Color::White, kDrawModeAdditive, 0xFF808080, 0xFFFFE3B1},
    };
    for (const auto& c : cases) {
        MemoryImage dest(nullptr);
        Fill(dest, 8, 8, c.dest);
        dest.BlitWithRotation(&source, 2.0f, 2.0f, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), c.colour, c.mode, 0.0, 0.0f,
                              0.0f);
        // Pixel 3,2 reads source pixel 1,0, the first column with a sample before it. The source
        // has one colour throughout, so the value tests the weights and the combining, not the
        // sampling position.
        EXPECT_EQ(At(dest, 3, 2), c.expected) << std::hex << c.expected;
        EXPECT_EQ(At(dest, 2, 2), c.dest);  // the first column needs the previous sample
    }
}

TEST(MemoryImageTransform, RotatedBounds)
{
    // The arc cosine of 0 is a quarter turn in radians, correct only to double precision, which is
    // one reason the box is compared with a tolerance.
    const double halfPi = std::acos(0.0);
    // In the first case the source's own corner 5,5 leaves no trace in the box; only its size
    // counts. In the second, columns 20 to 30 meet a clip ending at 25, leaving a width of 5. The
    // quarter turn pivots on 20 + 5, 30 + 3 = 25,33, so half extents of 5 and 3 become 3 and 5:
    // columns 22 to 28, rows 28 to 38.
    const struct {
        Rect source;
        Rect clip;
        float x, y;
        double angle;
        float cx, cy;
        bool result;
        RectD box;
    } cases[] = {
        {Rect(5, 5, 10, 6), Rect(0, 0, 100, 100), 20, 30, 0.0, 0, 0, true, RectD(20, 30, 10, 6)},
        {Rect(0, 0, 10, 6), Rect(0, 0, 25, 100), 20, 30, 0.0, 0, 0, true, RectD(20, 30, 5, 6)},
        // A quarter turn about the centre swaps width and height around it.
        {Rect(0, 0, 10, 6), Rect(0, 0, 100, 100), 20, 30, halfPi, 5, 3, true, RectD(22, 28, 6, 10)},
        {Rect(0, 0, 10, 6), Rect(0, 0, 10, 10), 20, 30, 0.0, 0, 0, false, RectD()},
    };
    for (const auto& c : cases) {
        RectD box;
        EXPECT_EQ(MemoryImage::GetRotatedBounds(c.source, c.clip, c.x, c.y, c.angle, c.cx, c.cy, box), c.result);
        // The box is an output whose contents are only compared when the function reports
        // something to draw.
        if (!c.result)
            continue;
        EXPECT_NEAR(box.x, c.box.x, 1e-5);
        EXPECT_NEAR(box.y, c.box.y, 1e-5);
        EXPECT_NEAR(box.width, c.box.width, 1e-5);
        EXPECT_NEAR(box.height, c.box.height, 1e-5);
    }
}

TEST(MemoryImageTransform, RotatedBlitStaysInsideClipAndDestination)
{
    MemoryImage source(nullptr);
    Pattern(source, 16, 12);
    // The second clip reaches past the image on all sides, so the blit has to cut itself to the
    // buffer as well as to the clip. The intersection below is then the whole image.
    const Rect clips[] = {Rect(4, 6, 20, 18), Rect(-50, -50, 500, 500)};
    for (const Rect& clip : clips) {
        // Runs from -3.2 to about 3.09 in 18 steps, just over one full turn, so all four quadrants
        // and both signs are drawn.
        for (double angle = -3.2; angle < 3.3; angle += 0.37) {
            MemoryImage dest(nullptr);
            Fill(dest, 32, 32, kSentinel);
            dest.BlitWithRotation(&source, 6.3f, 7.7f, Rect(0, 0, 16, 12), clip, Color(200, 255, 90, 200),
                                  kDrawModeNormal, angle, 8.0f, 6.0f);
            EXPECT_TRUE(UntouchedOutside(dest, Rect::Intersection(clip, Rect(0, 0, 32, 32)))) << angle;
        }
    }
    // A source rectangle larger than the source reads only the source.
    MemoryImage dest(nullptr);
    Fill(dest, 32, 32, kSentinel);
    // The rectangle spans -4 to 36 both ways while the source is 16 x 12, so it overhangs on every
    // side, and the turn brings samples from beyond each edge into play.
    dest.BlitWithRotation(&source, 2.0f, 2.0f, Rect(-4, -4, 40, 40), Rect(0, 0, 32, 32), Color::White,
                          kDrawModeAdditive, 0.5, 0.0f, 0.0f);
}

// Two turned blits land on top of each other, so the recorded image depends on their order: the
// second adds to pixels the first has already blended.
TEST(MemoryImageTransform, RotatedGolden)
{
    MemoryImage source(nullptr);
    Pattern(source, 16, 12);
    MemoryImage dest(nullptr);
    Fill(dest, 32, 32, 0xFF203040);
    dest.BlitWithRotation(&source, 8.0f, 10.0f, Rect(0, 0, 16, 12), Rect(2, 2, 28, 28), Color::White, kDrawModeNormal,
                          0.6, 8.0f, 6.0f);
    // A tint, the additive mode, a negative angle and a pivot between pixels are combined here, in
    // contrast to the plain white turn about the centre above.
    dest.BlitWithRotation(&source, 8.0f, 10.0f, Rect(0, 0, 16, 12), Rect(2, 2, 28, 28), Color(255, 120, 60, 160),
                          kDrawModeAdditive, -2.0, 3.5f, 2.25f);
    // All 32 x 32 words are compared, including the two-pixel frame outside the clip, which must
    // still hold the fill colour.
    EXPECT_TRUE(LumoTest::MatchesGolden("raster/rotated", dest.GetPixels(), 32, 32));
}

TEST(MemoryImageTransform, MapStretchRects)
{
    // The scale is source size over destination size, 0.5 both ways in these cases. In the second,
    // the cut of 5 and 2 moves the source corner from 4,0 to 4 + 2.5, 0 + 1, and the remaining 15
    // x 8 maps to 7.5 x 4. The mirrored case and the one after it share their rectangles: the same
    // cut on the right removes 2.5 source pixels from the left when mirrored and from the right
    // when not.
    const struct {
        Rect dest, source, clip;
        bool mirrored;
        bool result;
        Rect clipped;
        RectD mapped;
    } cases[] = {
        // Wholly inside: the source rectangle unchanged.
        {Rect(10, 10, 20, 10), Rect(0, 0, 10, 5), Rect(0, 0, 100, 100), false, true, Rect(10, 10, 20, 10),
         RectD(0, 0, 10, 5)},
        // Cut 5 on the left and 2 at the top.
        {Rect(10, 10, 20, 10), Rect(4, 0, 10, 5), Rect(15, 12, 100, 100), false, true, Rect(15, 12, 15, 8),
         RectD(6.5, 1, 7.5, 4)},
        // Mirrored, cut 5 on the right: the source loses 5 x sx on its left.
        {Rect(10, 10, 20, 10), Rect(0, 0, 10, 5), Rect(0, 0, 25, 100), true, true, Rect(10, 10, 15, 10),
         RectD(2.5, 0, 7.5, 5)},
        {Rect(10, 10, 20, 10), Rect(0, 0, 10, 5), Rect(0, 0, 25, 100), false, true, Rect(10, 10, 15, 10),
         RectD(0, 0, 7.5, 5)},
        // Wholly outside the clip.
        {Rect(10, 10, 20, 10), Rect(0, 0, 10, 5), Rect(50, 50, 10, 10), false, false, Rect(), RectD()},
        {Rect(10, 10, 20, 10), Rect(0, 0, 10, 5), Rect(30, 0, 10, 100), true, false, Rect(), RectD()},
        // An empty destination has no scale.
        {Rect(10, 10, 0, 10), Rect(0, 0, 10, 5), Rect(0, 0, 100, 100), false, false, Rect(), RectD()},
    };
    for (const auto& c : cases) {
        Rect clipped;
        RectD mapped;
        // The clipped rectangle is the second argument and the mapped one the last; both are
        // outputs, read below only when the result is true. A clip beginning at 30 gives false for
        // a destination of columns 10 to 29, since touching edges share no pixel.
        const bool result = c.mirrored ? MemoryImage::MapStretchRectsMirrored(c.dest, clipped, c.source, c.clip, mapped)
                                       : MemoryImage::MapStretchRects(c.dest, clipped, c.source, c.clip, mapped);
        EXPECT_EQ(result, c.result);
        if (!c.result)
            continue;
        EXPECT_EQ(clipped.x, c.clipped.x);
        EXPECT_EQ(clipped.y, c.clipped.y);
        EXPECT_EQ(clipped.width, c.clipped.width);
        EXPECT_EQ(clipped.height, c.clipped.height);
        // Exact equality is enough here because halves such as 6.5 and 7.5 have exact binary
        // forms. Other scales would call for a tolerance.
        EXPECT_EQ(mapped, c.mapped);
    }
}

TEST(MemoryImageTransform, QuickStretchSamplesNearestAndSkipsTransparent)
{
    MemoryImage source(nullptr);
    // Row by row: red and a transparent white on top, blue and a half-transparent blue below. Were
    // the transparent pixel's white drawn, it would stand out against the sentinel.
    const uint32_t px[4] = {0xFFFF0000, 0x00FFFFFF, 0xFF0000FF, 0x800000FF};
    source.SetPixels(px, 2, 2, true);
    MemoryImage dest(nullptr);
    Fill(dest, 8, 8, kSentinel);
    dest.BlitStretched(&source, Rect(2, 2, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8), Color::White, kDrawModeNormal,
                       true);
    // 255 x 255 >> 8 is 254, so even an opaque pixel loses one step at full intensity: 0xFF
    // becomes 0xFE.
    const uint32_t red = 0xFFFE0000;  // exact source-over of an opaque pixel
    const uint32_t blue = 0xFF0000FE;
    // Half of the sentinel survives: 0x10, 0x20 and 0x30 become 8, 16 and 24. The source adds (128
    // x 255) >> 8 = 127 to blue, making 151 = 0x97.
    const uint32_t half = 0xFF081097;  // alpha 0x80 over the sentinel
    // Stretching 2 x 2 onto 4 x 4 gives each source pixel a solid 2 x 2 block; any filtering would
    // put mixed colours along the seams.
    const uint32_t expected[4][4] = {{red, red, kSentinel, kSentinel},
                                     {red, red, kSentinel, kSentinel},
                                     {blue, blue, half, half},
                                     {blue, blue, half, half}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(dest, 2 + x, 2 + y), expected[y][x]) << x << "," << y;
    EXPECT_TRUE(UntouchedOutside(dest, Rect(2, 2, 4, 4)));

    // Tinted: nothing on a memory image.
    MemoryImage tinted(nullptr);
    Fill(tinted, 8, 8, kSentinel);
    tinted.BlitStretched(&source, Rect(2, 2, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8), Color(255, 0, 0, 255),
                         kDrawModeNormal, true);
    EXPECT_TRUE(UntouchedOutside(tinted, Rect()));
}

TEST(MemoryImageTransform, StretchesIgnoreModeAndStayInsideClip)
{
    // The filtered stretch takes a tint and a mode but must give the same words whatever they are,
    // so a plain drawing is compared with one given a faint tint and the additive mode.
    MemoryImage source(nullptr);
    Pattern(source, 16, 12);
    const struct {
        Rect dest;
        Rect clip;
    } cases[] = {
        {Rect(3, 4, 40, 30), Rect(5, 6, 30, 20)},        // enlarging, clipped
        {Rect(3, 4, 7, 5), Rect(0, 0, 48, 40)},          // shrinking
        {Rect(-10, -6, 70, 9), Rect(-5, -5, 100, 100)},  // wider, flatter, past the image
        {Rect(2, 2, 1, 1), Rect(0, 0, 48, 40)},          // one pixel
    };
    for (const auto& c : cases) {
        MemoryImage white(nullptr), tinted(nullptr);
        Fill(white, 48, 40, kSentinel);
        Fill(tinted, 48, 40, kSentinel);
        white.BlitStretched(&source, c.dest, Rect(0, 0, 16, 12), c.clip, Color::White, kDrawModeNormal, false);
        tinted.BlitStretched(&source, c.dest, Rect(0, 0, 16, 12), c.clip, Color(10, 20, 30, 40), kDrawModeAdditive,
                             false);
        // The destination, the clip and the image all limit the drawing. The third case spans
        // columns -10 to 59 and rows -6 to 2, of which columns 0 to 47 and rows 0 to 2 remain.
        const Rect inside = Rect::Intersection(Rect::Intersection(c.dest, c.clip), Rect(0, 0, 48, 40));
        EXPECT_TRUE(UntouchedOutside(white, inside));
        MemoryImage quick(nullptr);
        Fill(quick, 48, 40, kSentinel);
        // The nearest-pixel route is held only to the bounds here; its colours are covered by the
        // quick-stretch test.
        quick.BlitStretched(&source, c.dest, Rect(0, 0, 16, 12), c.clip, Color::White, kDrawModeNormal, true);
        EXPECT_TRUE(UntouchedOutside(quick, inside));
        // Guards against an empty pass: two images that were never drawn on would also be equal.
        // Even the one-pixel destination has to change.
        bool changed = false;
        for (int i = 0; i < 48 * 40; ++i) {
            // The tinted image has no bounds check of its own. Being equal to the white one word
            // for word, it is covered by that image's check.
            EXPECT_EQ(white.GetPixels()[i], tinted.GetPixels()[i]);
            changed = changed || white.GetPixels()[i] != kSentinel;
        }
        EXPECT_TRUE(changed);
    }
}

// With filtering on but no change of size, each output pixel must depend on its own source pixel
// alone, without bleeding from the very different neighbours. The weighting still costs up to one
// step: 0x80 becomes (255 x 128) >> 8 = 0x7F, and 0xFF becomes 0xFE.
TEST(MemoryImageTransform, FilteredStretchAtScaleOneKeepsOpaqueColours)
{
    MemoryImage source(nullptr);
    const uint32_t px[4] = {0xFF000000, 0xFFFFFFFF, 0xFF804020, 0xFF10E0F0};
    source.SetPixels(px, 2, 2, true);
    MemoryImage dest(nullptr);
    Fill(dest, 2, 2, 0xFF000000);
    dest.BlitStretched(&source, Rect(0, 0, 2, 2), Rect(0, 0, 2, 2), Rect(0, 0, 2, 2), Color::White, kDrawModeNormal,
                       false);
    // o = 255 and P = the source channel: (255 P) >> 8 over black.
    const uint32_t expected[4] = {0xFF000000, 0xFFFEFEFE, 0xFF7F3F1F, 0xFF0FDFEF};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dest.GetPixels()[i], expected[i]) << i;
}

// Records an enlargement from 16 x 12 to 30 x 20, a reduction to 11 x 8, and a nearest-pixel
// stretch of an inner 12 x 10 part. The three destinations do not overlap, so a difference in the
// golden image points to one of the calls.
TEST(MemoryImageTransform, StretchedGolden)
{
    MemoryImage source(nullptr);
    Pattern(source, 16, 12);
    MemoryImage dest(nullptr);
    Fill(dest, 48, 32, 0xFF304050);
    dest.BlitStretched(&source, Rect(1, 1, 30, 20), Rect(0, 0, 16, 12), Rect(0, 0, 48, 32), Color::White,
                       kDrawModeNormal, false);
    dest.BlitStretched(&source, Rect(33, 2, 11, 8), Rect(0, 0, 16, 12), Rect(0, 0, 48, 32), Color::White,
                       kDrawModeNormal, false);
    dest.BlitStretched(&source, Rect(32, 14, 14, 17), Rect(2, 1, 12, 10), Rect(0, 0, 48, 32), Color::White,
                       kDrawModeNormal, true);
    EXPECT_TRUE(LumoTest::MatchesGolden("raster/stretched", dest.GetPixels(), 48, 32));
}

TEST(MemoryImageTransform, FormatCodeFollowsForcedTransparencyFlags)
{
    MemoryImage image(nullptr);
    image.Create(4, 4);
    EXPECT_EQ(image.GetPixelFormatCode(), kPixelFormat8888);
    image.SetTransparencyFlags(false, false);
    EXPECT_EQ(image.GetPixelFormatCode(), kPixelFormat888);
    // Creating the image again, even at the same size, drops the forced flags, so a caller that
    // needs them has to set them after each Create.
    image.Create(4, 4);
    EXPECT_EQ(image.GetPixelFormatCode(), kPixelFormat8888);
}

TEST(MemoryImageTransform, MatrixDrawingMatchesTheStripAboutTheCentre)
{
    MemoryImage source(nullptr);
    Pattern(source, 16, 12);
    // With unequal scale factors, scaling and turning do not commute. Both drawings below use this
    // same matrix, so the test does not depend on which of the two is applied first.
    AffineMatrix m;
    m.Scale(1.5f, 0.75f);
    m.RotateRadians(0.4f);
    const Rect clip(3, 2, 26, 27);
    for (const bool bilinear : {false, true}) {
        MemoryImage dest(nullptr);
        Fill(dest, 32, 32, kSentinel);
        source.drawn = false;
        dest.BlitTransformed(&source, 16.0f, 15.0f, m, clip, Color(255, 200, 100, 220), kDrawModeNormal,
                             Rect(2, 1, 12, 10), bilinear);
        EXPECT_TRUE(source.drawn);
        EXPECT_TRUE(UntouchedOutside(dest, clip));

        // The same four vertices drawn by hand: centred on the source rectangle,
        // mapped, moved to the position less half a pixel.
        std::vector<uint32_t> expected(32 * 32, kSentinel);
        // Half of the 12 x 10 source rectangle gives the corners at 6 and 5 either side of the
        // origin. Texture coordinates are fractions of the whole image: columns 2 to 14 of 16,
        // rows 1 to 11 of 12. The order is top left, top right, bottom left, bottom right, so the
        // strip's two triangles share a diagonal.
        TexVertex strip[4] = {{-6, -5, 2 / 16.f, 1 / 12.f, 0xFFFFFFFF},
                              {6, -5, 14 / 16.f, 1 / 12.f, 0xFFFFFFFF},
                              {-6, 5, 2 / 16.f, 11 / 12.f, 0xFFFFFFFF},
                              {6, 5, 14 / 16.f, 11 / 12.f, 0xFFFFFFFF}};
        for (TexVertex& v : strip) {
            float X, Y, Z;
            // The third input of 1 lets a translation in the matrix take effect. Z is received but
            // not used, as an affine matrix needs no division by it.
            m.MapVector3(v.x, v.y, 1, X, Y, Z);
            v.x = X + 16.0f - 0.5f;
            v.y = Y + 15.0f - 0.5f;
        }
        // The stride is in bytes, hence 32 x 4. The final false turns vertex colours off, so the
        // white in the vertices plays no part and only the tint colours the result.
        RasterizeTriangleStrip(clip, Color(255, 200, 100, 220), strip, 4, &source, expected.data(), 32 * 4,
                               kPixelFormat8888, bilinear, false);
        // ASSERT leaves the test at the first differing word, instead of printing up to 1024
        // failures for one misplaced edge.
        for (int i = 0; i < 32 * 32; ++i)
            ASSERT_EQ(dest.GetPixels()[i], expected[i]) << i;
    }
}

TEST(MemoryImageTransform, IdentityMatrixCopiesAnOpaqueSource)
{
    MemoryImage source(nullptr);
    std::vector<uint32_t> px(6 * 4);
    // All 24 colours differ, so a shifted or swapped pixel is caught. The largest, 23 x 0x0A0B0C =
    // 0xE6FE14, still fits in 24 bits and leaves the opaque alpha untouched.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0A0B0C);
    source.SetPixels(px.data(), 6, 4, true);
    MemoryImage dest(nullptr);
    Fill(dest, 12, 10, kSentinel);
    // The matrix acts about the source's centre: position (x + 3, y + 2) puts its corner at (x, y).
    dest.BlitTransformed(&source, 5.0f, 4.0f, Matrix3x3(), Rect(0, 0, 400, 400), Color::White, kDrawModeNormal,
                         Rect(0, 0, 6, 4), false);
    // The words must match exactly. Unlike the sub-pixel and stretched blits, which take
    // full-strength channels down a step, this route copies opaque texels unchanged.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(At(dest, 2 + x, 2 + y), px[y * 6 + x]) << x << "," << y;
    EXPECT_TRUE(UntouchedOutside(dest, Rect(2, 2, 6, 4)));
}

TEST(MemoryImageTransform, TrianglesUseVertexColoursOnlyWhenAnyIsSet)
{
    MemoryImage source(nullptr);
    Pattern(source, 16, 12);
    // An all-zero set stands for no vertex colours, and the texture is then drawn with the tint
    // only. One non-zero colour is enough to switch them on for all three vertices, including
    // those left at 0, as the second case shows.
    const struct {
        uint32_t colours[3];
        bool vertexColours;
    } cases[] = {
        {{0, 0, 0}, false},
        {{0, 0xFF00FF00, 0}, true},
        {{0x80FF0000, 0xFF00FF00, 0xFF0000FF}, true},
    };
    for (const auto& c : cases) {
        // The two triangles share the edge from 20,2 to 3,18. They carry the same three colours in
        // a different order, so either both have a colour set or neither does.
        const TexVertex tris[2][3] = {
            {{0, 0, 0, 0, c.colours[0]}, {20, 2, 1, 0, c.colours[1]}, {3, 18, 0, 1, c.colours[2]}},
            {{20, 2, 1, 0, c.colours[1]}, {22, 20, 1, 1, c.colours[2]}, {3, 18, 0, 1, c.colours[0]}},
        };
        const Rect clip(1, 1, 20, 22);
        MemoryImage dest(nullptr);
        Fill(dest, 24, 24, kSentinel);
        source.drawn = false;
        dest.BlitTriangles(&source, tris, 2, clip, Color::White, kDrawModeNormal, 1.5f, 2.0f, true);
        EXPECT_TRUE(source.drawn);
        EXPECT_TRUE(UntouchedOutside(dest, clip));

        std::vector<uint32_t> expected(24 * 24, kSentinel);
        // Triangles are rasterized one by one in array order, as strips of three. The order counts
        // where both touch a pixel, because the source has translucent parts that blend with what
        // is already there.
        for (const auto& tri : tris) {
            // The vertices are const and the offset has to be applied before rasterizing, so each
            // triangle is moved in a copy.
            TexVertex moved[3] = {tri[0], tri[1], tri[2]};
            for (TexVertex& v : moved) {
                v.x += 1.5f;
                v.y += 2.0f;
            }
            RasterizeTriangleStrip(clip, Color::White, moved, 3, &source, expected.data(), 24 * 4, kPixelFormat8888,
                                   true, c.vertexColours);
        }
        for (int i = 0; i < 24 * 24; ++i)
            ASSERT_EQ(dest.GetPixels()[i], expected[i]) << i;
    }
}

TEST(MemoryImageTransform, SourcesThatAreNotMemoryImagesDrawNothing)
{
    Image plain;
    MemoryImage dest(nullptr);
    Fill(dest, 8, 8, kSentinel);
    const Rect all(0, 0, 8, 8);
    // If it were drawn, this triangle would fill about half of the destination, so the final check
    // is a real one.
    const TexVertex tri[1][3] = {{{0, 0, 0, 0, 0}, {8, 0, 1, 0, 0}, {0, 8, 0, 1, 0}}};
    dest.BlitSubpixel(&plain, 1.5f, 1.5f, Rect(0, 0, 4, 4), all, Color::White, kDrawModeNormal);
    dest.BlitStretched(&plain, all, Rect(0, 0, 4, 4), all, Color::White, kDrawModeNormal, false);
    dest.BlitTransformed(&plain, 4, 4, Matrix3x3(), all, Color::White, kDrawModeNormal, Rect(0, 0, 4, 4), false);
    dest.BlitTriangles(&plain, tri, 1, all, Color::White, kDrawModeNormal, 0, 0, false);
    // The flag ends up set although no pixel changes: it tells that drawing was asked for, not
    // that anything appeared.
    EXPECT_TRUE(plain.drawn);
    EXPECT_TRUE(UntouchedOutside(dest, Rect()));
}

TEST(MemoryImageTransform, PaletteSourcesDrawLikeTheirBits)
{
    MemoryImage bits(nullptr), palette(nullptr);
    Pattern(bits, 16, 12);
    Pattern(palette, 16, 12);
    // Asserted because the comparison depends on it: were the conversion to fail, both images
    // would take the same route and agree trivially.
    ASSERT_TRUE(palette.ConvertToPalette());
    ASSERT_TRUE(palette.InPaletteForm());
    // Draws one of four fixed operations on a fresh destination: a tinted turn, an additive turn,
    // a nearest stretch and a filtered stretch. Neither source is changed between calls, so the
    // order of the cases does not matter.
    auto draw = [](MemoryImage& source, int which) {
        MemoryImage dest(nullptr);
        Fill(dest, 40, 30, kSentinel);
        switch (which) {
        case 0:
            dest.BlitWithRotation(&source, 9.5f, 6.25f, Rect(1, 1, 14, 10), Rect(0, 0, 40, 30),
                                  Color(255, 90, 200, 180), kDrawModeNormal, 0.8, 7.0f, 5.0f);
            break;
        case 1:
            dest.BlitWithRotation(&source, 9.5f, 6.25f, Rect(0, 0, 16, 12), Rect(0, 0, 40, 30), Color::White,
                                  kDrawModeAdditive, -1.1, 2.0f, 3.0f);
            break;
        case 2:
            dest.BlitStretched(&source, Rect(2, 3, 33, 25), Rect(0, 0, 16, 12), Rect(0, 0, 40, 30), Color::White,
                               kDrawModeNormal, true);
            break;
        default:
            dest.BlitStretched(&source, Rect(2, 3, 9, 25), Rect(0, 0, 16, 12), Rect(0, 0, 40, 30), Color::White,
                               kDrawModeNormal, false);
            break;
        }
        // The pixels are copied out because dest is destroyed when the lambda returns.
        return std::vector<uint32_t>(dest.GetPixels(), dest.GetPixels() + 40 * 30);
    };
    for (int which = 0; which < 4; ++which) {
        EXPECT_EQ(draw(palette, which), draw(bits, which)) << which;
        EXPECT_TRUE(palette.InPaletteForm()) << which;  // read through its table, not converted back
    }
}

TEST(MemoryImageTransform, RotatedBlitsOfWideRowsDrawLikeThePaletteForm)
{
    // The 32-bit form draws rows several pixels at a time where it can, the palette form
    // one pixel at a time: over seeded sprites, places, turns, tints and destinations
    // (opaque, and with every alpha) both give the same words.
    std::mt19937 random(20261217u);
    // Both bounds are inclusive. All random choices come from one sequence, so adding or removing
    // a call changes every case after it.
    auto number = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    constexpr int kW = 41, kH = 29, kDW = 96, kDH = 80;
    // Drawing the sprite from 200 words limits its distinct colours so that it can be converted to
    // a palette; 41 x 29 freely random pixels would give far more.
    std::vector<uint32_t> colours(200);
    for (uint32_t& c : colours) {
        const int kind = number(0, 3);
        // About a quarter of the colours are transparent, a quarter opaque and half in between.
        // Transparent ones keep a random colour, which must not leak into the result.
        const uint32_t a = kind == 0 ? 0u : kind == 1 ? 255u : static_cast<uint32_t>(number(1, 254));
        c = (a << 24) | (static_cast<uint32_t>(number(0, 0xFFFFFF)));
    }
    std::vector<uint32_t> sprite(static_cast<size_t>(kW) * kH);
    for (uint32_t& c : sprite)
        c = colours[static_cast<size_t>(number(0, 199))];
    MemoryImage bits(nullptr), palette(nullptr);
    bits.SetPixels(sprite.data(), kW, kH, true);
    palette.SetPixels(sprite.data(), kW, kH, true);
    ASSERT_TRUE(palette.ConvertToPalette());
    const Color tints[] = {Color::White, Color(255, 255, 255, 128), Color(200, 90, 255, 255), Color(10, 250, 60, 30),
                           Color(255, 255, 255, 0)};
    // Destination kind, mode and tint repeat every 20 cases, which covers all 2 x 2 x 5
    // combinations, six times each over the 120.
    for (int i = 0; i < 120; ++i) {
        const bool opaque = i % 2 == 0;
        std::vector<uint32_t> under(static_cast<size_t>(kDW) * kDH);
        for (uint32_t& c : under)
            c = (opaque ? 0xFF000000u : static_cast<uint32_t>(number(0, 255)) << 24) |
                static_cast<uint32_t>(number(0, 0xFFFFFF));
        // The largest choice ends at 6 + 35 = 41 and 4 + 25 = 29, exactly the sprite's size, so
        // the rectangle does not overhang the source in this test.
        const Rect source(number(0, 6), number(0, 4), number(10, 35), number(8, 25));
        const Rect clip(number(-10, 30), number(-10, 30), number(20, 110), number(20, 100));
        // Sixteenths have an exact float form, so both drawings start from the same fraction. The
        // range runs from -25 to 93.75 across, putting sprites partly or wholly off the 96 x 80
        // destination.
        const float x = static_cast<float>(number(-400, 1500)) / 16.0f,
                    y = static_cast<float>(number(-400, 1200)) / 16.0f;
        const float cx = static_cast<float>(number(0, 16 * source.width)) / 16.0f;
        const float cy = static_cast<float>(number(0, 16 * source.height)) / 16.0f;
        const double angle = number(-6400, 6400) / 1000.0;
        const Color tint = tints[i % 5];
        const DrawMode mode = (i / 2) % 2 == 0 ? kDrawModeNormal : kDrawModeAdditive;
        // Starts from the same background for both forms, so a difference can only come from how
        // the source was read and drawn.
        auto draw = [&](MemoryImage& from) {
            MemoryImage dest(nullptr);
            dest.SetPixels(under.data(), kDW, kDH, true);
            dest.BlitWithRotation(&from, x, y, source, clip, tint, mode, angle, cx, cy);
            return std::vector<uint32_t>(dest.GetPixels(), dest.GetPixels() + kDW * kDH);
        };
        const std::vector<uint32_t> wide = draw(bits), single = draw(palette);
        ASSERT_EQ(wide.size(), single.size());
        for (size_t k = 0; k < wide.size(); ++k)
            ASSERT_EQ(wide[k], single[k])
                << "case " << i << " pixel " << k % kDW << "," << k / kDW << " of 0x" << std::hex << under[k];
    }
}

TEST(MemoryImageTransform, UnturnedBlitsOfWideRowsDrawLikeThePaletteForm)
{
    // Sub-pixel blits and blits turned by exactly 0 step one source pixel per pixel: the
    // 32-bit form reads their rows without gathering and weighs a whole row alike. Over
    // seeded sprites (a blob on a transparent field whose hidden colours differ), places,
    // tints and destinations (opaque, every alpha, opaque with a sprinkle of others)
    // they give the words of the palette form, which draws one pixel at a time.
    std::mt19937 random(1217u);
    auto number = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    constexpr int kW = 37, kH = 23, kDW = 80, kDH = 50;
    std::vector<uint32_t> colours(200);
    // A third of the colours each are opaque, partial and transparent, on average. The sprite
    // below adds at most 40 more words, the first 40 with their alpha removed, so 240 distinct
    // words is the limit.
    for (uint32_t& c : colours) {
        const int kind = number(0, 2);
        const uint32_t a = kind == 0 ? 255u : kind == 1 ? static_cast<uint32_t>(number(1, 254)) : 0u;
        c = (a << 24) | (static_cast<uint32_t>(number(0, 0xFFFFFF)));
    }
    const Color tints[] = {Color::White, Color(255, 255, 255, 128), Color(200, 90, 255, 255), Color(10, 250, 60, 30),
                           Color(255, 255, 255, 0)};
    for (int i = 0; i < 90; ++i) {
        std::vector<uint32_t> sprite(static_cast<size_t>(kW) * kH);
        const double rx = number(4, kW / 2), ry = number(4, kH / 2);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Scales the offset from the middle by the radii, so the ellipse is where the
                // squares add up to 1 or less. Radii reach 18 and 11, about half the sprite, so
                // large blobs come close to its edges.
                const double ex = (x - kW / 2.0) / rx, ey = (y - kH / 2.0) / ry;
                const size_t k = static_cast<size_t>(number(0, 199));
                // Outside the blob alpha is cleared but colour kept, so rows contain long
                // transparent runs whose words are not all the same.
                sprite[static_cast<size_t>(y) * kW + x] =
                    ex * ex + ey * ey <= 1.0 ? colours[k] : colours[k % 40] & 0x00FFFFFFu;
            }
        MemoryImage bits(nullptr), palette(nullptr);
        bits.SetPixels(sprite.data(), kW, kH, true);
        palette.SetPixels(sprite.data(), kW, kH, true);
        ASSERT_TRUE(palette.ConvertToPalette());
        const int under = i % 3;  // opaque, any alpha, opaque but for one pixel in eight
        std::vector<uint32_t> dest(static_cast<size_t>(kDW) * kDH);
        for (uint32_t& c : dest) {
            // Short-circuiting means the one-in-eight draw is made only for the third kind of
            // destination; the other two do not advance the random sequence here.
            const bool opaque = under == 0 || (under == 2 && number(0, 7) != 0);
            c = (opaque ? 0xFF000000u : static_cast<uint32_t>(number(0, 255)) << 24) |
                static_cast<uint32_t>(number(0, 0xFFFFFF));
        }
        // Unlike in the previous test, the rectangle may overhang the sprite, for example from
        // column 5 with a width of 37, so both forms must also agree on how it is cut.
        const Rect source(number(0, 5), number(0, 4), number(2, kW), number(2, kH));
        const Rect clip(number(-10, 30), number(-10, 20), number(10, 100), number(10, 70));
        const float x = static_cast<float>(number(-600, 1400)) / 16.0f,
                    y = static_cast<float>(number(-400, 900)) / 16.0f;
        const float cx = static_cast<float>(number(0, 16 * source.width)) / 16.0f;
        const float cy = static_cast<float>(number(0, 16 * source.height)) / 16.0f;
        // Together with the destination kind and the mode, the choices repeat every 30 cases, so
        // each combination of the three appears three times in 90.
        const Color tint = tints[(i / 3) % 5];
        const DrawMode mode = (i / 15) % 2 == 0 ? kDrawModeNormal : kDrawModeAdditive;
        const bool subpixel = i % 2 == 0;
        auto draw = [&](MemoryImage& from) {
            MemoryImage image(nullptr);
            image.SetPixels(dest.data(), kDW, kDH, true);
            if (subpixel)
                image.BlitSubpixel(&from, x, y, source, clip, tint, mode);
            else
                image.BlitWithRotation(&from, x, y, source, clip, tint, mode, 0.0, cx, cy);
            return std::vector<uint32_t>(image.GetPixels(), image.GetPixels() + kDW * kDH);
        };
        const std::vector<uint32_t> wide = draw(bits), single = draw(palette);
        for (size_t k = 0; k < wide.size(); ++k)
            ASSERT_EQ(wide[k], single[k])
                << "case " << i << " pixel " << k % kDW << "," << k / kDW << " of 0x" << std::hex << dest[k];
    }
}

TEST(MemoryImageTransform, RotatedBlitDrawsEverySampleNearAVisiblePixel)
{
    // Blobs of seeded alpha inside a transparent border of two pixels, drawn turned onto
    // an opaque destination, against the rule written out plainly: every pixel of the
    // box whose sample and its right and lower neighbours lie in the source (the border
    // keeps the rectangle's own edge rule out of it).
    std::mt19937 random(7u);
    auto number = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int i = 0; i < 90; ++i) {
        const int sw = number(8, 40), sh = number(8, 40), dw = 90, dh = 70;
        std::vector<uint32_t> sprite(static_cast<size_t>(sw) * sh, 0);
        const double rx = (sw - 6) / 2.0, ry = (sh - 6) / 2.0;
        // Starting at 3 and stopping 3 short leaves that many rows and columns transparent on each
        // side, whatever the blob's shape.
        for (int y = 3; y < sh - 3; ++y)
            for (int x = 3; x < sw - 3; ++x) {
                const double ex = (x + 0.5 - sw / 2.0) / rx, ey = (y + 0.5 - sh / 2.0) / ry;
                // The factor with ex makes the blob slimmer towards the right, so a mirrored
                // drawing would not match. The random limit of 0.8 or 1.0 frays the outline,
                // giving transparent gaps beside visible pixels.
                if (ex * ex + ey * ey * (1.0 + 0.5 * ex) <= 0.8 + 0.2 * number(0, 1))
                    sprite[static_cast<size_t>(y) * sw + x] =
                        (static_cast<uint32_t>(number(0, 3) == 0 ? number(1, 254) : 255) << 24) |
                        static_cast<uint32_t>(number(0, 0xFFFFFF));
            }
        std::vector<uint32_t> under(static_cast<size_t>(dw) * dh);
        for (uint32_t& c : under)
            c = 0xFF000000u | static_cast<uint32_t>(number(0, 0xFFFFFF));
        const float x = static_cast<float>(number(-300, 1300)) / 16.0f,
                    y = static_cast<float>(number(-300, 1000)) / 16.0f;
        const float cx = static_cast<float>(number(0, 16 * sw)) / 16.0f,
                    cy = static_cast<float>(number(0, 16 * sh)) / 16.0f;
        // The last cases are level: turned by 0, a half turn or a whole one, every row
        // reads two source rows only.
        const double angle =
            i < 60 ? number(-6400, 6400) / 1000.0 : std::array{0.0, std::numbers::pi, -2.0 * std::numbers::pi}[i % 3];

        MemoryImage source(nullptr), dest(nullptr);
        source.SetPixels(sprite.data(), sw, sh, true);
        dest.SetPixels(under.data(), dw, dh, true);
        dest.BlitWithRotation(&source, x, y, Rect(0, 0, sw, sh), Rect(0, 0, dw, dh), Color::White, kDrawModeNormal,
                              angle, cx, cy);

        // Starts as the background, so pixels that the rule skips are expected to stay exactly as
        // they were.
        std::vector<uint32_t> expected = under;
        RectD box;
        // The box comes from the image class itself, so this test covers what happens within it,
        // while the box's own numbers are checked in RotatedBounds.
        if (!MemoryImage::GetRotatedBounds(Rect(0, 0, sw, sh), Rect(0, 0, dw, dh), x, y, angle, cx, cy, box))
            box = RectD();  // off the destination: nothing drawn
        const double cosA = std::cos(angle), sinA = std::sin(angle);
        // Steps through the source per destination pixel, in 16.16 fixed point. The cast drops the
        // rest towards zero: at a half turn the sine is around 1e-16, so dv is exactly 0 and du is
        // -65536.
        const int64_t du = static_cast<int64_t>(cosA * 65536.0), dv = static_cast<int64_t>(sinA * 65536.0);
        const int X0 = static_cast<int>(box.x), Y0 = static_cast<int>(box.y);
        // Offset from the pivot, which lies at x + cx, y + cy on the destination. Narrowing to
        // float is part of the rule: another rounding could shift u by a few units and change the
        // weights.
        const float tx = static_cast<float>(X0 - static_cast<double>(cx) - x);
        for (int row = 0; row < box.height; ++row) {
            const int Y = Y0 + row;
            const float ty = static_cast<float>(Y - static_cast<double>(cy) - y);
            // Turns the offset back into the source and adds the pivot again. At angle 0 this
            // comes to X0 - x. Each row is computed afresh, so the error of the truncated steps
            // builds up along a row but not from one row to the next.
            const int64_t uRow = static_cast<int64_t>((tx * cosA - ty * sinA + cx) * 65536.0);
            const int64_t vRow = static_cast<int64_t>((tx * sinA + ty * cosA + cy) * 65536.0);
            // Columns and rows round differently. A box 10.5 wide has k from 0 to 9, ten columns,
            // whereas a box 10.5 high gives eleven rows, because the outer loop compares with the
            // height directly.
            for (int64_t k = 0; k <= static_cast<int64_t>(box.width - 1.0); ++k) {
                const int64_t u = uRow + k * du, v = vRow + k * dv;
                const int X = X0 + static_cast<int>(k);
                // The limit is size - 2 because the sample also reads the pixel to its right and
                // the row below. The sign is tested on the full value, so a position just left of
                // the source is not taken for column 0.
                if (u < 0 || v < 0 || (u >> 16) > sw - 2 || (v >> 16) > sh - 2 || X < 0 || X >= dw || Y < 0 || Y >= dh)
                    continue;
                const size_t at = static_cast<size_t>((v >> 16) * sw + (u >> 16));
                const uint32_t c[4] = {sprite[at], sprite[at + 1], sprite[at + sw], sprite[at + sw + 1]};
                // Replacing the lowest bit with 1 keeps the fraction between 1 and 65535, so
                // neither it nor its complement is ever zero. The largest product, 65535 x 65535,
                // still fits in 32 bits.
                const uint32_t fu = static_cast<uint32_t>(u & 0xFFFE) + 1, fv = static_cast<uint32_t>(v & 0xFFFE) + 1;
                const uint32_t gu = 0x10000 - fu, gv = 0x10000 - fv;
                // On a whole pixel fu and fv are 1 and gu and gv 65535: the first weight is (65534
                // x 255) >> 16 = 254 for an opaque sample and the other three are 0. This is where
                // the 254 in the fixed cases above comes from.
                const uint32_t w[4] = {
                    (((gu * gv) >> 16) * (c[0] >> 24)) >> 16, (((fu * gv) >> 16) * (c[1] >> 24)) >> 16,
                    (((gu * fv) >> 16) * (c[2] >> 24)) >> 16, (((fu * fv) >> 16) * (c[3] >> 24)) >> 16};
                const uint32_t W = w[0] + w[1] + w[2] + w[3];
                // All four samples are transparent or too faint to count, and the destination
                // keeps its word.
                if (W == 0)
                    continue;
                uint32_t out = 0xFF000000u;
                uint32_t& d = expected[static_cast<size_t>(Y) * dw + X];
                for (int shift : {16, 8, 0}) {
                    uint32_t sum = 0;
                    for (int n = 0; n < 4; ++n)
                        sum += w[n] * ((c[n] >> shift) & 0xFF);
                    // The weights already contain alpha, so p is a premultiplied channel. With W =
                    // 127, p = 100 and d = 200, (255 x 200) >> 8 is 199 and the result (25600 +
                    // 129 x 199) / 256 = 200. From W = 251 the destination is dropped and p stands
                    // alone.
                    const uint32_t p = sum >> 8;
                    // Onto an opaque destination: (p 256 + (256 - W) ((255 d) >> 8)) / 256.
                    const uint32_t channel =
                        W >= 251 ? p : (p * 256 + (256 - W) * ((255 * ((d >> shift) & 0xFF)) >> 8)) / 256;
                    out |= (channel & 0xFF) << shift;
                }
                // Stored only after the loop, because d is still read for the remaining channels
                // while out is being built.
                d = out;
            }
        }
        for (size_t k = 0; k < expected.size(); ++k)
            ASSERT_EQ(dest.GetPixels()[k], expected[k])
                << "case " << i << " pixel " << k % dw << "," << k / dw << " angle " << angle;
    }
}

TEST(RasterizeTriangleStrip, DrawsAMemoryImage)
{
    // Corners in strip order, with the whole texture spread over 8 x 8 pixels. The texels below
    // are all alike, so the results depend on the combining and not on which texel is hit.
    const TexVertex quad[4] = {P(0, 0, 0, 0), P(8, 0, 1, 0), P(0, 8, 0, 1), P(8, 8, 1, 1)};
    // Half-transparent red over white gives 127 + 127 = 254 in red and 127 in the others. For the
    // tint, (255 x 200) >> 8 = 199 = 0xC7, then 99 and 49; its alpha of 241 lets none of the white
    // through, so it counts as opaque here.
    const struct {
        uint32_t texel;
        Color colour;
        uint32_t after;
    } cases[] = {
        {0xFF123456, Color::White, 0xFF123456},              // opaque: copied
        {0x80FF0000, Color::White, 0xFFFE7F7F},              // partial alpha: blended over white
        {0xFFFFFFFF, Color(200, 100, 50, 241), 0xFFC76331},  // tinted
    };
    for (const auto& c : cases) {
        MemoryImage image(nullptr);
        const uint32_t texels[4] = {c.texel, c.texel, c.texel, c.texel};
        image.SetPixels(texels, 2, 2, false);
        std::vector<uint32_t> dest(64, 0xFFFFFFFF);
        RasterizeTriangleStrip(Rect(0, 0, 8, 8), c.colour, quad, 4, &image, dest.data(), 32, 0x8888, false, false);
        // Index 9 is pixel 1,1, well inside the quad, and index 63 is pixel 7,7.
        EXPECT_EQ(dest[9], c.after) << std::hex << c.texel;
        EXPECT_EQ(dest[63], 0xFFFFFFFFu);  // the clip's last row and column stay
    }

    // Untextured, vertex colours only.
    std::vector<uint16_t> dest(64, 0);
    const TexVertex red[3] = {P(0, 0, 0, 0, 0xFFFF0000), P(8, 0, 0, 0, 0xFFFF0000), P(0, 8, 0, 0, 0xFFFF0000)};
    RasterizeTriangleStrip(Rect(0, 0, 8, 8), Color::White, red, 3, nullptr, dest.data(), 16, 0x565, false, true);
    // Full red fills the top five bits and leaves green and blue at 0, giving 0xF800.
    EXPECT_EQ(dest[9], 0xF800u);
}
