// Pixel arithmetic of the surface drawers, against values worked out by hand and a
// golden scene per surface format.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "DisplayFixture.h"
#include "graphics/Graphics.h"
#include "support/Golden.h"

using namespace Lumo;
using namespace DisplayTest;

namespace {

// Draws small scenes onto surfaces in several pixel formats and compares the words read back with
// values worked out by hand. The tests share one fixture: Start opens a display in a format,
// Surface and Image build the destination and the source, a fill, line or blit runs, and Get reads
// a pixel. Tests that change format release their images and then the display before the next
// Start. The last part layers many drawers in one scene and compares it with a stored picture per
// format, so there the drawing order is part of the expected result.
class SurfaceDrawingTest : public DisplayFixture {};

// Each row holds a pixel word before and after one fill. At alpha 128 a full channel ends as 127,
// because 255 * 128 / 256 is 127.5 and the fraction is dropped. Red over blue gives 0x007F007F in
// both 32-bit channel orders, since the two halves merely change places. The opaque 32-bit row
// also expects the top byte to go from 0xAA to 0.
TEST_F(SurfaceDrawingTest, NormalFills)
{
    struct Case {
        Format format;
        uint32_t before;
        Color color;
        uint32_t after;
    };
    const Case cases[] = {
        {k565, 0x1234, Color(255, 255, 255, 255), 0xFFFF},
        {k565, 0x1234, Color(0, 0, 0, 255), 0x0000},
        {k8888, 0xAA000000u, Color(255, 128, 0, 255), 0x00FF8000u},
        // Pure blue under half-transparent red: red 15, blue 15.
        {k565, 0x001F, Color(255, 0, 0, 128), (15u << 11) | 15u},
        {k8888, 0x000000FFu, Color(255, 0, 0, 128), 0x007F007Fu},
        {kBGR32, 0x00FF0000u, Color(255, 0, 0, 128), 0x007F007Fu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.name);
        Start(c.format);
        // The fill starts at column 1 of 3, so column 0 shows a rectangle that begins too early
        // and (2, 1), its far corner, one that ends too soon.
        auto image = Surface(3, 2, c.before);
        image->FillRect(Rect(1, 0, 2, 2), c.color, kDrawModeNormal);
        EXPECT_EQ(Get(*image, 0, 0), c.before);
        EXPECT_EQ(Get(*image, 1, 0), c.after);
        EXPECT_EQ(Get(*image, 2, 1), c.after);
        // The image goes first and the display it was made on second, so the next row's Start
        // meets neither.
        image.reset();
        display.reset();
    }
}

TEST_F(SurfaceDrawingTest, AdditiveFillsSaturate)
{
    Start(k565);
    auto image = Surface(1, 1, 0xFFFF);
    // 31 + 31 and 63 + 63 do not fit their fields: each channel has to stop at its maximum and not
    // carry into its neighbour.
    image->FillRect(Rect(0, 0, 1, 1), Color(255, 255, 255, 255), kDrawModeAdditive);
    EXPECT_EQ(Get(*image, 0, 0), 0xFFFFu);
    image = Surface(1, 1, 0x0841);  // 1, 2, 1
    // Colour 8 is 8 >> 3 = 1 in the 5-bit channels and 8 >> 2 = 2 in green; added to 1, 2, 1 that
    // makes 2, 4, 2.
    image->FillRect(Rect(0, 0, 1, 1), Color(8, 8, 8, 255), kDrawModeAdditive);
    EXPECT_EQ(Get(*image, 0, 0), (2u << 11) | (4u << 5) | 2u);
    image.reset();
    display.reset();
    Start(k8888);
    image = Surface(1, 1, 0xAA123456u);
    // Alpha 0 adds no colour, yet the pixel is still written: its top byte goes from 0xAA to 0.
    image->FillRect(Rect(0, 0, 1, 1), Color(255, 255, 255, 0), kDrawModeAdditive);
    EXPECT_EQ(Get(*image, 0, 0), 0x00123456u);
    // Other draw modes draw nothing and keep the memory forms.
    image->GetPixels();
    // Mode 7 is neither normal nor additive. GetPixels runs just before it so that there is a
    // memory form whose survival can be checked.
    image->FillRect(Rect(0, 0, 1, 1), Color(255, 255, 255), 7);
    EXPECT_NE(image->bits, nullptr);
}

// A single pixel per blit isolates the arithmetic of the method chosen by tint and hint. The first
// row packs 0x80, 0xC0, 0xF0 as 16, 48, 30, which is 0x861E. Grey 128 scales 31 to 31 * 16 >> 5 =
// 15 and 63 to 31, giving 0x7BEF, and in 32 bits 255 * 128 >> 8 = 127.
TEST_F(SurfaceDrawingTest, OneDestinationPixelPerBlitMethod)
{
    struct Case {
        const char* what;
        Format format;
        uint32_t dest;
        uint32_t source;
        Color tint;
        // The same half-transparent white over 0 ends as 0x80808080 with hint 0 and as 0x007F7F7F
        // with hint 1, so the two methods need separate expectations. Opaque white with hint 1
        // does not reach full brightness either: 0xF7BE is 30, 61, 30.
        uint8_t hint;
        uint32_t after;
    };
    const Case cases[] = {
        // Opaque, untinted: the premultiplied display word itself.
        {"opaque", k565, 0x1234, 0xFF80C0F0u, Color::White, 0, 0x861E},
        {"opaque", k8888, 0x1234, 0xFF80C0F0u, Color::White, 0, 0xFF80C0F0u},
        // Opaque white tinted grey 128: red 15, green 31, blue 15.
        {"grey tint", k565, 0x0000, 0xFFFFFFFFu, Color(128, 128, 128, 255), 0, 0x7BEF},
        {"grey tint", k8888, 0, 0xFFFFFFFFu, Color(128, 128, 128, 255), 0, 0x007F7F7Fu},
        {"colour tint", k8888, 0, 0xFFFFFFFFu, Color(255, 0, 128, 255), 0, 0x00FE007Fu},
        {"colour tint", kBGR16, 0, 0xFFFFFFFFu, Color(255, 0, 128, 255), 0, 0x781E},
        // A partial pixel by the run method leaves its alpha in the top byte.
        {"run partial", k8888, 0, 0x80FFFFFFu, Color::White, 0, 0x80808080u},
        // The blit-hint method leaves 0 there, and alpha 0 keeps the colour.
        {"hint partial", k8888, 0, 0x80FFFFFFu, Color::White, 1, 0x007F7F7Fu},
        {"hint clear", k8888, 0xAA123456u, 0x00FFFFFFu, Color::White, 1, 0x00123456u},
        {"hint clear", k565, 0x1234u, 0x00FFFFFFu, Color::White, 1, 0x1234u},
        {"hint opaque", k565, 0u, 0xFFFFFFFFu, Color::White, 1, 0xF7BEu},
        {"hint opaque", k555, 0u, 0xFFFFFFFFu, Color::White, 1, 0x7BDEu},
        {"hint generic", kBGR16, 0u, 0xFFFF0000u, Color::White, 1, 0x001Eu},
    };
    for (const Case& c : cases) {
        // Several rows share one description, so the format name is needed to tell a failing row
        // apart.
        SCOPED_TRACE(std::string(c.what) + " " + c.format.name);
        Start(c.format);
        auto dest = Surface(1, 1, c.dest);
        auto source = Image(1, 1, {c.source});
        // The hint has to be set before the blit, which picks its method from it.
        source->SetBlitHint(c.hint);
        dest->Blit(source.get(), 0, 0, Rect(0, 0, 1, 1), c.tint, kDrawModeNormal);
        EXPECT_EQ(Get(*dest, 0, 0), c.after);
        EXPECT_TRUE(source->drawn);
        dest.reset();
        source.reset();
        display.reset();
    }
}

TEST_F(SurfaceDrawingTest, RunsSkipLongTransparentStretchesAndStopAtTheRectangle)
{
    Start(k8888);
    // 300 transparent pixels are more than one byte can count, so a skip length held in a byte
    // would have to be split. The ten opaque green pixels after them show whether the skipping
    // ended in the right column.
    std::vector<uint32_t> row(310, 0u);
    for (int i = 300; i < 310; ++i)
        row[i] = 0xFF00FF00u;
    auto source = Image(310, 1, row);
    source->SetPixels(row.data(), 310, 1, true);
    auto dest = Surface(310, 1, 0x00000011u);
    // A tint sends the blit down the run method.
    dest->Blit(source.get(), 0, 0, Rect(0, 0, 305, 1), Color(255, 255, 255, 254), kDrawModeNormal);
    EXPECT_EQ(Get(*dest, 0, 0), 0x11u);
    EXPECT_EQ(Get(*dest, 299, 0), 0x11u);
    // Tint alpha 254 scales green to 255 * 254 >> 8 = 253, or 0xFD. The background 0x11 has no
    // green of its own, so the masked channel shows the source's share alone.
    EXPECT_EQ(Get(*dest, 300, 0) & 0x00FF00, 0x00FD00u);
    EXPECT_EQ(Get(*dest, 304, 0) & 0x00FF00, 0x00FD00u);
    EXPECT_EQ(Get(*dest, 305, 0), 0x11u);  // the run is cut at the rectangle
}

TEST_F(SurfaceDrawingTest, MirroredAndAdditiveBlits)
{
    Start(k565);
    // 0xF8 and 0xFC are full 5-bit and 6-bit channels once shifted down, so an unmixed red, green
    // and blue come out as 0xF800, 0x07E0 and 0x001F and the mirrored order can be read directly.
    auto source = Image(3, 1, {0xFFF80000u, 0xFF00FC00u, 0xFF0000F8u});
    auto dest = Surface(3, 1, 0);
    dest->BlitMirrored(source.get(), 0, 0, Rect(0, 0, 3, 1), Color::White, kDrawModeNormal);
    EXPECT_EQ(Get(*dest, 0, 0), 0x001Fu);
    EXPECT_EQ(Get(*dest, 1, 0), 0x07E0u);
    EXPECT_EQ(Get(*dest, 2, 0), 0xF800u);

    // Adding black or transparent changes nothing; white on white stays white.
    auto dark = Image(3, 1, {0xFF000000u, 0x00FFFFFFu, 0xFFFFFFFFu});
    auto sum = Surface(3, 1, 0xFFFF);
    // Two unlike background words make a change by the black or the transparent source pixel
    // visible. The transparent one carries white as its colour, so it adds nothing only if its
    // alpha is taken into account.
    Put(*sum, 0, 0, 0x1234);
    Put(*sum, 1, 0, 0x4321);
    sum->Blit(dark.get(), 0, 0, Rect(0, 0, 3, 1), Color::White, kDrawModeAdditive);
    EXPECT_EQ(Get(*sum, 0, 0), 0x1234u);
    EXPECT_EQ(Get(*sum, 1, 0), 0x4321u);
    EXPECT_EQ(Get(*sum, 2, 0), 0xFFFFu);
    // Mirrored additive: column 0 of the source lands on the right.
    auto one = Image(2, 1, {0xFF080000u, 0xFF000000u});
    auto target = Surface(2, 1, 0);
    target->BlitMirrored(one.get(), 0, 0, Rect(0, 0, 2, 1), Color::White, kDrawModeAdditive);
    EXPECT_EQ(Get(*target, 0, 0), 0u);
    // Red 8 is 8 >> 3 = 1 in a 5-bit channel, and bit 11 is the lowest red bit.
    EXPECT_EQ(Get(*target, 1, 0), 1u << 11);
}

TEST_F(SurfaceDrawingTest, Lines)
{
    struct Case {
        Format format;
        uint32_t white;
    };
    // White lines at full alpha end one step below the maximum over black: 31 * 255 >> 8 = 30, 63
    // * 255 >> 8 = 62 and 255 * 255 >> 8 = 254. Both end points are checked because the line
    // includes its last pixel.
    for (const Case& c : {Case{k565, 0xF7DE}, Case{k555, 0x7BDE}, Case{k8888, 0xFEFEFE}}) {
        SCOPED_TRACE(c.format.name);
        Start(c.format);
        auto image = Surface(8, 8, 0);
        image->DrawLine(1.0, 1.0, 6.0, 4.0, Color(255, 255, 255, 255), kDrawModeNormal);
        EXPECT_EQ(Get(*image, 1, 1), c.white);
        EXPECT_EQ(Get(*image, 6, 4), c.white);
        EXPECT_EQ(Get(*image, 0, 0), 0u);
        image.reset();
        display.reset();
    }
    Start(k8888);
    auto smooth = Surface(8, 8, 0);
    smooth->DrawLineSmooth(1.0, 1.0, 6.0, 4.0, Color(255, 255, 255, 255), kDrawModeNormal);
    // The smooth line loses one step more than the plain one at its start pixel: 253 against 254.
    EXPECT_EQ(Get(*smooth, 1, 1), 0xFDFDFDu);
    // A start point with fractions starts at the truncated pixel.
    auto fraction = Surface(8, 8, 0);
    fraction->DrawLine(2.7, 1.4, 6.0, 5.0, Color(255, 255, 255, 255), kDrawModeNormal);
    EXPECT_EQ(Get(*fraction, 2, 1), 0xFEFEFEu);
    // The smooth additive line draws nothing and keeps the memory forms.
    smooth->GetPixels();
    // The pixel is read before the call and compared with itself afterwards, so the test needs no
    // knowledge of how the earlier smooth line shaded it.
    const uint32_t before = Get(*smooth, 3, 2);
    smooth->DrawLineSmooth(1.0, 1.0, 6.0, 4.0, Color(255, 255, 255, 255), kDrawModeAdditive);
    EXPECT_EQ(Get(*smooth, 3, 2), before);
    EXPECT_NE(smooth->bits, nullptr);
    smooth.reset();
    fraction.reset();
    display.reset();

    Start(k565);
    // 0x1082 is 2, 4, 2. Adding white passes the maximum even if the line's white is one step
    // short, as 2 + 30 = 32 and 4 + 62 = 66, so both ends must clamp to 0xFFFF.
    auto added = Surface(8, 8, 0x1082);
    added->DrawLine(1.0, 1.0, 6.0, 4.0, Color(255, 255, 255, 255), kDrawModeAdditive);
    EXPECT_EQ(Get(*added, 1, 1), 0xFFFFu);
    EXPECT_EQ(Get(*added, 6, 4), 0xFFFFu);
    EXPECT_EQ(Get(*added, 6, 1), 0x1082u);
}

TEST_F(SurfaceDrawingTest, QuickStretches)
{
    Start(k565);
    auto source = Image(2, 2, {0xFFF80000u, 0xFF00FC00u, 0xFF0000F8u, 0xFFFFFFFFu});
    source->SetBlitHint(0);
    // A tint keeps DirectDraw out of it: the locked nearest-pixel stretch.
    auto dest = Surface(4, 4, 0);
    dest->BlitStretched(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Color(255, 255, 255, 254),
                        kDrawModeNormal, true);
    // Each source pixel covers a 2 x 2 block, so one sample per block is compared with another
    // corner of the same block.
    const uint32_t tl = Get(*dest, 0, 0), tr = Get(*dest, 2, 0), bl = Get(*dest, 0, 2), br = Get(*dest, 3, 3);
    EXPECT_EQ(Get(*dest, 1, 1), tl);
    EXPECT_EQ(Get(*dest, 3, 1), tr);
    EXPECT_EQ(Get(*dest, 1, 3), bl);
    EXPECT_EQ(Get(*dest, 2, 2), br);
    // Alpha 254 keeps 31 * 254 >> 8 = 30 and 63 * 254 >> 8 = 62, which makes white 0xF7DE.
    EXPECT_EQ(tl >> 11, 30u);
    EXPECT_EQ(br, 0xF7DEu);
    // Untinted between two surface images: DirectDraw stretches.
    auto copy = Surface(4, 4, 0);
    // The source needs a surface of its own here; the results are then the exact 0xF800 and
    // 0xFFFF, without the loss of the tinted road.
    ASSERT_TRUE(source->BuildSurface());
    copy->BlitStretched(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Color::White,
                        kDrawModeNormal, true);
    EXPECT_EQ(Get(*copy, 1, 1), 0xF800u);
    EXPECT_EQ(Get(*copy, 3, 3), 0xFFFFu);

    // Mirrored: (A, B) onto four pixels is B B A A.
    auto row = Image(2, 1, {0xFFF80000u, 0xFF0000F8u});
    auto mirrored = Surface(4, 1, 0);
    mirrored->BlitStretchedMirrored(row.get(), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White,
                                    kDrawModeNormal, true);
    EXPECT_EQ(Get(*mirrored, 0, 0), 0x001Fu);
    EXPECT_EQ(Get(*mirrored, 1, 0), 0x001Fu);
    EXPECT_EQ(Get(*mirrored, 2, 0), 0xF800u);
    EXPECT_EQ(Get(*mirrored, 3, 0), 0xF800u);

    // Alpha 0 leaves the destination; so does a zero word when adding.
    auto clear = Image(1, 1, {0x00FFFFFFu});
    auto kept = Surface(2, 2, 0x1234);
    kept->BlitStretched(clear.get(), Rect(0, 0, 2, 2), Rect(0, 0, 1, 1), Rect(0, 0, 2, 2), Color(255, 255, 255, 200),
                        kDrawModeNormal, true);
    kept->BlitStretched(clear.get(), Rect(0, 0, 2, 2), Rect(0, 0, 1, 1), Rect(0, 0, 2, 2), Color::White,
                        kDrawModeAdditive, true);
    EXPECT_EQ(Get(*kept, 1, 1), 0x1234u);

    // Into an image with partial alpha the quick stretch draws nothing.
    auto partial = Image(2, 2, std::vector<uint32_t>(4, 0x80000000u));
    partial->BlitStretched(row.get(), Rect(0, 0, 2, 2), Rect(0, 0, 2, 1), Rect(0, 0, 2, 2), Color::White,
                           kDrawModeNormal, true);
    EXPECT_EQ(partial->surface, nullptr);
    // The pointer is checked first because the next line reads through it.
    ASSERT_NE(partial->bits, nullptr);
    EXPECT_EQ(partial->bits[0], 0x80000000u);
}

TEST_F(SurfaceDrawingTest, RotatedBlitAtAngleZero)
{
    Start(k8888);
    auto source = Image(4, 3, std::vector<uint32_t>(12, 0xFFFFFFFFu));
    auto dest = Surface(8, 8, 0x00101010u);
    dest->BlitWithRotation(source.get(), 2.0f, 2.0f, Rect(0, 0, 4, 3), Rect(0, 0, 8, 8), Color::White, kDrawModeNormal,
                           0.0, 0.0f, 0.0f);
    // Columns 1 to Ws - 2 and rows 0 to Hs - 2 of the place are drawn.
    const uint32_t expected = 0x10101u * (253 + (2 * 0x10) / 256);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool drawn = x >= 3 && x <= 4 && y >= 2 && y <= 3;
            EXPECT_EQ(Get(*dest, x, y), drawn ? expected : 0x00101010u) << x << "," << y;
        }

    // A box outside the clip draws nothing and does not lock.
    auto other = Surface(8, 8, 0x00202020u);
    other->BlitWithRotation(source.get(), 20.0f, 20.0f, Rect(0, 0, 4, 3), Rect(0, 0, 8, 8), Color::White,
                            kDrawModeNormal, 0.5, 0.0f, 0.0f);
    EXPECT_EQ(Get(*other, 4, 4), 0x00202020u);

    // Fully transparent samples leave the colour; adding black changes nothing.
    auto clear = Image(4, 4, std::vector<uint32_t>(16, 0x00FFFFFFu));
    auto kept = Surface(8, 8, 0xAA303030u);
    kept->BlitWithRotation(clear.get(), 1.0f, 1.0f, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, kDrawModeNormal,
                           0.3, 2.0f, 2.0f);
    // The pixel is written although nothing shows: the colour stays and the top byte 0xAA is
    // cleared.
    EXPECT_EQ(Get(*kept, 2, 2), 0x00303030u);
    auto black = Image(4, 4, std::vector<uint32_t>(16, 0xFF000000u));
    auto same = Surface(8, 8, 0x00303030u);
    same->BlitWithRotation(black.get(), 1.0f, 1.0f, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, kDrawModeAdditive,
                           0.3, 2.0f, 2.0f);
    EXPECT_EQ(Get(*same, 2, 2), 0x00303030u);
}

TEST_F(SurfaceDrawingTest, HalfPixelOffsetSplitsTheWeights)
{
    Start(k8888);
    // Both rows are white, black, black, so the vertical neighbour does not matter and only the
    // horizontal split is measured. White's share is 255 * 127 >> 8 = 126.
    auto source = Image(3, 2, {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u});
    auto dest = Surface(6, 4, 0);
    dest->BlitSubpixel(source.get(), 0.5f, 0.0f, Rect(0, 0, 3, 2), Rect(0, 0, 6, 4), Color::White, kDrawModeNormal);
    // Pixel 1 samples halfway between white and black: weights 127 and 127.
    EXPECT_EQ(Get(*dest, 1, 0) & 0xFF, 126u);
}

// The same rotated blit covers the same pixels on a surface and on a memory image:
// both roads take their box from the one bounds rule.
TEST_F(SurfaceDrawingTest, RotatedBlitCoversTheSamePixelsOnBothRoads)
{
    Start(k8888);
    constexpr int kSize = 40;
    struct Case {
        float x, y;
        Rect source;
        double angle;
        float cx, cy;
    };
    // Quarter and half turns put box edges on or very near whole and half pixels, where a small
    // difference in rounding moves the covered area by a row or column. The source rectangles stay
    // inside the 10 x 9 image.
    const Case cases[] = {
        {10.0f, 22.0f, Rect(0, 0, 6, 6), std::numbers::pi / 2, 0.0f, 0.0f},
        {12.0f, 20.0f, Rect(0, 0, 8, 5), std::numbers::pi / 2, 4.0f, 2.5f},
        {9.5f, 21.25f, Rect(0, 0, 7, 6), std::numbers::pi, 3.0f, 3.0f},
        {14.0f, 14.0f, Rect(0, 0, 9, 7), -std::numbers::pi / 2, 4.5f, 3.5f},
        {15.0f, 12.0f, Rect(1, 1, 8, 6), 0.6, 4.0f, 3.0f},
        {13.25f, 16.5f, Rect(0, 0, 10, 8), -0.4, 5.0f, 4.0f},
        {16.0f, 16.0f, Rect(0, 0, 6, 6), 3 * std::numbers::pi / 2, 3.0f, 3.0f},
    };
    const std::vector<uint32_t> white(10 * 9, 0xFFFFFFFFu);
    auto source = Image(10, 9, white);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " at " << c.x << "," << c.y);
        auto surface = Surface(kSize, kSize, 0);
        surface->BlitWithRotation(source.get(), c.x, c.y, c.source, Rect(0, 0, kSize, kSize), Color::White,
                                  kDrawModeNormal, c.angle, c.cx, c.cy);
        MemoryImage memory(app.get());
        // The memory image starts opaque black and the surface starts at 0, so on both a pixel
        // with any colour is one that the white sprite reached.
        memory.SetPixels(std::vector<uint32_t>(kSize * kSize, 0xFF000000u).data(), kSize, kSize, true);
        memory.BlitWithRotation(source.get(), c.x, c.y, c.source, Rect(0, 0, kSize, kSize), Color::White,
                                kDrawModeNormal, c.angle, c.cx, c.cy);
        const uint32_t* drawn = memory.GetPixels();
        int differing = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const bool onSurface = (Get(*surface, x, y) & 0xFFFFFFu) != 0;
                const bool onMemory = (drawn[y * kSize + x] & 0xFFFFFFu) != 0;
                // The count rises for each difference, but only the first four are reported, which
                // keeps a shifted edge from flooding the log.
                if (onSurface != onMemory && ++differing <= 4)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": surface " << onSurface << ", memory " << onMemory;
            }
        EXPECT_EQ(differing, 0);
    }
}

// ---- Golden scenes ----

std::vector<uint32_t> Sprite()
{
    // Two transparent corners, one row and one column of partial alpha from 40 to 180, and opaque
    // pixels elsewhere give the drawers all three kinds in one sprite. The colour terms stay
    // within a byte: at most 11 * 21 = 231, 9 * 25 = 225, and at least 255 - 198 = 57.
    std::vector<uint32_t> px(12 * 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            uint32_t a = 255;
            if ((x < 2 && y < 2) || (x > 9 && y > 7))
                a = 0;
            else if (x == 5 || y == 4)
                a = static_cast<uint32_t>(40 + 20 * (x % 8));
            px[y * 12 + x] = a << 24 | static_cast<uint32_t>(x * 21) << 16 | static_cast<uint32_t>(y * 25) << 8 |
                             static_cast<uint32_t>(255 - x * y * 2);
        }
    return px;
}

std::vector<uint32_t> OpaqueSprite()
{
    // Red climbs to 35 * 7 = 245 and green falls to 200 - 175 = 25, so neither leaves its byte.
    std::vector<uint32_t> px(6 * 6);
    for (int i = 0; i < 36; ++i)
        px[i] = 0xFF000000u | static_cast<uint32_t>(i * 7) << 16 | static_cast<uint32_t>(200 - i * 5) << 8 | 0x40;
    px[0] = 0;  // one transparent pixel: a colour key
    return px;
}

class GoldenSceneTest : public DisplayFixture, public ::testing::WithParamInterface<Format> {};

// Later calls blend with what earlier ones left, so moving a call changes the picture. Colour,
// draw mode and image tinting stay set on g until changed, while the direct calls on scene take
// colour and mode as arguments.
TEST_P(GoldenSceneTest, EveryDrawerInOneScene)
{
    Start(GetParam());
    auto scene = Surface(64, 48, 0);
    auto sprite = Image(12, 10, Sprite());
    auto opaque = Image(6, 6, OpaqueSprite());
    auto hinted = Image(12, 10, Sprite());
    hinted->SetBlitHint(1);
    Graphics g(scene.get());
    g.SetColor(Color(40, 60, 90));
    g.FillRect(0, 0, 64, 48);
    g.SetColor(Color(250, 120, 10, 100));
    g.FillRect(4, 4, 20, 10);
    g.SetDrawMode(kDrawModeAdditive);
    g.SetColor(Color(60, 200, 30, 180));
    g.FillRect(14, 8, 20, 10);
    g.DrawLine(0, 47, 63, 20);
    g.SetDrawMode(kDrawModeNormal);
    g.SetColor(Color(255, 255, 0));
    g.DrawLine(2, 2, 60, 30);
    g.SetColor(Color(0, 255, 255, 120));
    g.DrawLine(60, 2, 30, 46);
    g.SetColor(Color(255, 255, 255));
    scene->DrawLineSmooth(3.0, 44.0, 50.0, 36.5, Color(255, 255, 255), kDrawModeNormal);
    g.DrawImage(sprite.get(), 36, 2);
    g.DrawImage(hinted.get(), 50, 2);
    g.DrawImage(opaque.get(), 2, 20);
    g.DrawImageMirrored(sprite.get(), 10, 20, true);
    // From here the current colour also tints images; it is switched off again below so that the
    // additive sprite is drawn in its own colours.
    g.SetTintImages(true);
    g.SetColor(Color(128, 128, 128));
    g.DrawImage(sprite.get(), 24, 20);
    g.SetColor(Color(255, 100, 50, 200));
    g.DrawImage(opaque.get(), 38, 20);
    g.SetTintImages(false);
    g.SetDrawMode(kDrawModeAdditive);
    g.DrawImage(sprite.get(), 46, 14);
    g.SetDrawMode(kDrawModeNormal);
    scene->BlitStretched(sprite.get(), Rect(2, 30, 18, 14), Rect(0, 0, 12, 10), Rect(0, 0, 64, 48), Color::White,
                         kDrawModeNormal, true);
    scene->BlitStretchedMirrored(sprite.get(), Rect(20, 32, 9, 12), Rect(0, 0, 12, 10), Rect(0, 0, 64, 48),
                                 Color(200, 255, 200), kDrawModeAdditive, true);
    scene->BlitWithRotation(sprite.get(), 34.0f, 30.0f, Rect(0, 0, 12, 10), Rect(0, 0, 64, 48), Color::White,
                            kDrawModeNormal, 0.6, 6.0f, 5.0f);
    scene->BlitWithRotation(sprite.get(), 48.5f, 32.25f, Rect(0, 0, 12, 10), Rect(0, 0, 64, 48),
                            Color(255, 200, 100, 220), kDrawModeNormal, -0.4, 6.0f, 5.0f);
    scene->BlitWithRotation(opaque.get(), 52.0f, 40.0f, Rect(0, 0, 6, 6), Rect(0, 0, 64, 48), Color::White,
                            kDrawModeAdditive, 2.0, 3.0f, 3.0f);

    const uint32_t* pixels = scene->GetPixels();
    // A missing pixel buffer ends the test here, before the comparison reads 64 x 48 words from
    // it.
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(LumoTest::MatchesGolden(std::string("display/scene_") + GetParam().name, pixels, 64, 48));
}

// The format's name becomes the test's suffix, so the names have to be unique and made of
// characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Formats, GoldenSceneTest, ::testing::ValuesIn(kAllFormats),
                         [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

}  // namespace
