// Software drawing on memory images: exact values of the combines for single
// pixels, and golden scenes for lines and blits.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "graphics/MemoryImage.h"
#include "graphics/PixelBlend.h"
#include "support/Golden.h"

using namespace Lumo;

namespace {

// Draws on small memory images that belong to no registry and reads the resulting 32-bit words,
// alpha in the top byte, straight from their bits. Fills, lines, coverage spans and blits are
// checked in tables of single pixels, where the integer rounding of a combine shows up as exact
// values. Sets of changed positions check the shape of lines and the clipping of rectangles. A
// random test compares blits with a per-pixel model, and two larger scenes are compared with
// stored golden images, so a change in rounding, path choice or drawing order shows up there.
struct Img : MemoryImage {
    Img() : MemoryImage(static_cast<ImageRegistry*>(nullptr)) {}
    Img(int w, int h, uint32_t fill) : Img()
    {
        std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
        SetPixels(px.data(), w, h, true);
    }
    Img(int w, int h, std::vector<uint32_t> px) : Img() { SetPixels(px.data(), w, h, true); }
    uint32_t At(int x, int y) const { return bits[y * width + x]; }
};

// Finds drawn pixels by comparing with the background, so a pixel painted in exactly the
// background colour is not reported; callers pick a contrasting colour.
std::set<std::pair<int, int>> Changed(const Img& img, uint32_t background)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.At(x, y) != background)
                out.insert({x, y});
    return out;
}

}  // namespace

TEST(MemoryImageDrawing, FillRectCombinesTable)
{
    struct Case {
        const char* name;
        uint32_t dest;
        Color color;
        uint32_t expected;
    };
    // The colour is weighted by w and the old pixel by 256 - w, and the sum is shifted once. Half
    // red over white has w = 128: green is (255 * 128) >> 8 = 127, and red is (255 * 128 + 255 *
    // 128) >> 8 = 255, where shifting each product alone would give 254. Over transparent black w
    // is 255, so white comes out as (255 * 255) >> 8 = 254 while the alpha stays 128.
    const Case cases[] = {
        {"opaque colour replaces", 0x00123456, Color(1, 2, 3), 0xFF010203},
        {"half red over opaque white", 0xFFFFFFFF, Color(255, 0, 0, 128), 0xFFFF7F7F},
        {"half white over transparent black", 0x00000000, Color(255, 255, 255, 128), 0x80FEFEFE},
        {"alpha 0 leaves the pixel", 0x40102030, Color(255, 255, 255, 0), 0x40102030},
        // outA = 64 + 191 * 64 / 255 = 111, w = 64 * 255 / 111 = 147, blue (255 * 147 + 128 * 109) >> 8
        {"quarter blue over quarter grey", 0x40808080, Color(0, 0, 255, 64), 0x6F3636C8},
    };
    for (const Case& c : cases) {
        Img img(1, 1, c.dest);
        img.FillRect(Rect(0, 0, 1, 1), c.color, 0);
        EXPECT_EQ(img.At(0, 0), c.expected) << c.name << std::hex << " got 0x" << img.At(0, 0);
    }
}

TEST(MemoryImageDrawing, FillAndClearStayInsideTheImage)
{
    Img img(4, 4, 0xFF000000);
    img.FillRect(Rect(-2, -2, 4, 4), Color(255, 255, 255), 0);
    img.ClearRect(Rect(3, 3, 10, 10));
    // The fill from -2 with size 4 keeps just columns and rows 0 and 1, and the clear from 3 keeps
    // the single corner pixel.
    EXPECT_EQ(Changed(img, 0xFF000000), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {3, 3}}));
    // Clearing writes zero to alpha as well as colour, instead of painting black.
    EXPECT_EQ(img.At(3, 3), 0u);
    // The word right after the 16 pixels is a guard; finding it unchanged shows that nothing wrote
    // past the end of the buffer.
    EXPECT_EQ(img.bits[16], kBitsGuardWord);
}

TEST(MemoryImageDrawing, LineColoursTable)
{
    struct Case {
        const char* name;
        bool smooth;
        double x1, y1, x2, y2;
        Color color;
        DrawMode mode;
        uint32_t dest;
        int px, py;
        uint32_t expected;
    };
    // In the saturating case red is 200 + 128, clamped to 255, and green is 10 * 128 / 255 = 5.
    // The sampled pixel px, py lies on the line in all cases, so in those that draw nothing an
    // unchanged value means the mode was refused, not that the line missed.
    const Case cases[] = {
        {"opaque white line writes 254", false, 0, 0, 3, 2, Color(255, 255, 255), 0, 0xFF000000, 0, 0, 0xFFFEFEFE},
        {"opaque white horizontal is a fill", false, 0, 1, 3, 1, Color(255, 255, 255), 0, 0xFF000000, 2, 1, 0xFFFFFFFF},
        // c' = (128*200+128)>>8 = 100, H = (100*255+127)>>8 = 100; d: (50*128+127)>>8 = 25
        {"half alpha line", false, 0, 0, 3, 2, Color(200, 0, 0, 128), 0, 0xFF323232, 0, 0, 0xFF7D1919},
        {"horizontal additive line blends normally", false, 0, 1, 3, 1, Color(255, 0, 0, 128), 1, 0xFFFFFFFF, 1, 1,
         0xFFFF7F7F},
        // add = 128 * 255 / 255 = 128 on red; alpha becomes 255
        {"additive line saturates", false, 0, 0, 3, 2, Color(255, 10, 0, 128), 1, 0x10C80000, 0, 0, 0xFFFF0500},
        {"line mode 2 draws nothing", false, 0, 0, 3, 2, Color(255, 255, 255), 2, 0xFF000000, 0, 0, 0xFF000000},
        {"smooth additive draws nothing", true, 0, 0, 3, 2, Color(255, 255, 255), 1, 0xFF000000, 0, 0, 0xFF000000},
        // The start pixel of an integer line has coverage 255: exact combine with a = 255.
        {"smooth start pixel", true, 0, 0, 3, 2, Color(255, 255, 255), 0, 0xFF000000, 0, 0, 0xFFFEFEFE},
    };
    for (const Case& c : cases) {
        // A 5 by 5 image holds the lines whole, so clipping plays no part in the values.
        Img img(5, 5, c.dest);
        if (c.smooth)
            img.DrawLineSmooth(c.x1, c.y1, c.x2, c.y2, c.color, c.mode);
        else
            img.DrawLine(c.x1, c.y1, c.x2, c.y2, c.color, c.mode);
        EXPECT_EQ(img.At(c.px, c.py), c.expected) << c.name << std::hex << " got 0x" << img.At(c.px, c.py);
    }
}

TEST(MemoryImageDrawing, LineWalkTable)
{
    using P = std::set<std::pair<int, int>>;
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        DrawMode mode;
        P pixels;
    };
    // For (0, 0) to (4, 2) the error starts at 0, and exactly 0 does not step: row 0 is kept for x
    // 1, the error grows to 4, then y steps and it falls back to 0. With the fractional start it
    // begins at 2, so y steps at once, the error falls to -2, and the row changes come at x 1 and
    // x 3 instead of x 2 and x 4. Swapping the ends must give the same pixels.
    const Case cases[] = {
        {"x-major", 0, 0, 4, 2, 0, P{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"x-major reversed", 4, 2, 0, 0, 0, P{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"y-major", 0, 0, 2, 4, 0, P{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {"y-major leaning left", 2, 0, 0, 4, 0, P{{2, 0}, {2, 1}, {1, 2}, {1, 3}, {0, 4}}},
        {"diagonal", 0, 0, 3, 3, 0, P{{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        // Without the fractional term the additive walk starts its error at 2*2-4 = 0 as well.
        {"additive x-major", 0, 0, 4, 2, 1, P{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        // A fractional start shifts the plain walk's error: trunc(0.5*4 + 0) = 2.
        {"fractional start", 0, 0.5, 4, 2.5, 0, P{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"fractional start, additive", 0, 0.5, 4, 2.5, 1, P{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
    };
    for (const Case& c : cases) {
        Img img(6, 6, 0xFF000000);
        img.DrawLine(c.x1, c.y1, c.x2, c.y2, Color(255, 255, 255), c.mode);
        // Comparing whole sets catches stray pixels as well as missing ones.
        EXPECT_EQ(Changed(img, 0xFF000000), c.pixels) << c.name;
    }
}

TEST(MemoryImageDrawing, SmoothLineSplitsCoverageBetweenNeighbours)
{
    // Shallow line from (0, 0) to (4, 2): step = 0.5 in 16.16; columns 1..3 get
    // 255 - f and the pixel below f, where f is the fraction byte.
    Img img(6, 6, 0xFF000000);
    img.DrawLineSmooth(0, 0, 4, 2, Color(255, 255, 255), 0);
    struct Expect {
        int x, y;
        uint32_t grey;
    };
    // acc after each column: 0x8000 (f 128), 0x0000 after carry (f 0), 0x8000 (f 128)
    const Expect expected[] = {{0, 0, 255}, {1, 0, 127}, {1, 1, 128}, {2, 1, 255},
                               {2, 2, 0},   {3, 1, 127}, {3, 2, 128}, {4, 2, 127}};
    for (const Expect& e : expected) {
        // Exact combine over opaque black with a = k: (255 * k) >> 8.
        const uint32_t v = (255u * e.grey) >> 8;
        const uint32_t want = e.grey == 0 ? 0xFF000000u : (0xFF000000u | v << 16 | v << 8 | v);
        EXPECT_EQ(img.At(e.x, e.y), want) << e.x << "," << e.y << std::hex << " got 0x" << img.At(e.x, e.y);
    }
}

TEST(MemoryImageDrawing, SpanCoverageWeightsTheColour)
{
    Img img(4, 2, 0xFFFFFFFF);
    // The trailing 9s lie outside the span, which is 3 pixels wide. Were they used, pixel 3 would
    // turn slightly darker than white.
    const uint8_t coverage[] = {0, 127, 255, 9, 9, 9, 9, 9};
    const ScanSpan spans[] = {{0, 0, 3}};
    img.FillSpansCoverage(spans, 1, Color(0, 0, 0, 255), 0, coverage, 0, 0, 4, 0);
    // a = 255 * (k + 1) >> 8: 0 (skipped), 127, 255
    EXPECT_EQ(img.At(0, 0), 0xFFFFFFFFu);
    // The old white pixel is weighted by 256 - 127 = 129, and (255 * 129) >> 8 = 128, or 0x80.
    EXPECT_EQ(img.At(1, 0), 0xFF808080u);
    EXPECT_EQ(img.At(2, 0), 0xFF000000u);
    EXPECT_EQ(img.At(3, 0), 0xFFFFFFFFu);
}

TEST(MemoryImageDrawing, BlitPathsTable)
{
    struct Case {
        const char* name;
        uint32_t dest;
        uint32_t src;
        Color color;
        DrawMode mode;
        uint32_t expected;
    };
    // The path depends on the mode, on whether the destination is opaque and on whether the colour
    // is plain white, so the rows vary these one or two at a time. Alpha is handled differently
    // too: additive blits leave the destination's alpha at 0x40, while the normal blend over a
    // transparent pixel writes a new one. A tint can round a faint pixel away: 1 * 128 / 255 is 0,
    // and the pixel is skipped.
    const Case cases[] = {
        // Opaque destination, white: runs of the source's alpha classes.
        {"fast: opaque copied", 0xFF000000, 0xFF123456, Color::White, 0, 0xFF123456},
        {"fast: transparent skipped", 0xFF0000FF, 0x00FFFFFF, Color::White, 0, 0xFF0000FF},
        // ((255 * 128) >> 8) + ((128 * 0) >> 8) = 127
        {"fast: partial blend", 0xFFFFFFFF, 0x80000000, Color::White, 0, 0xFF7F7F7F},
        // Transparent destination: the exact combine, writing outA.
        {"untinted over transparent", 0x00000000, 0x80FFFFFF, Color::White, 0, 0x80FEFEFE},
        // m = 255, w = 255: red ((255 * 128) >> 8) * 255 >> 8 = 126, green (254 * 255) >> 8 = 253
        {"tinted", 0xFF000000, 0xFFFFFFFF, Color(128, 255, 0), 0, 0xFF7EFD00},
        // m = 128 * 255 / 255 = 128 over opaque white, grey tint 255
        {"tinted by alpha", 0xFFFFFFFF, 0xFF000000, Color(255, 255, 255, 128), 0, 0xFF7F7F7F},
        {"tinted, m below 1", 0xFF00FF00, 0x01FFFFFF, Color(255, 255, 255, 128), 0, 0xFF00FF00},
        {"additive white onto red 200", 0x40C80000, 0xFFFFFFFF, Color::White, 1, 0x40FFFFFF},
        {"additive transparent colour still adds", 0xFF000000, 0x00102030, Color::White, 1, 0xFF102030},
        // t = 128 * 255 / 255 = 128: (0x40 * 128) >> 8 = 0x20
        {"additive tinted", 0xFF000000, 0xFF404040, Color(255, 255, 255, 128), 1, 0xFF202020},
        {"mode 2 draws nothing", 0xFF000000, 0xFFFFFFFF, Color::White, 2, 0xFF000000},
    };
    for (const Case& c : cases) {
        Img dest(1, 1, c.dest);
        Img src(1, 1, c.src);
        dest.Blit(&src, 0, 0, Rect(0, 0, 1, 1), c.color, c.mode);
        EXPECT_EQ(dest.At(0, 0), c.expected) << c.name << std::hex << " got 0x" << dest.At(0, 0);
        // The source is marked as drawn on all these paths, even when the mode or the alpha leaves
        // the destination as it was.
        EXPECT_TRUE(src.drawn) << c.name;
    }
}

TEST(MemoryImageDrawing, OpaqueDestinationBlitFollowsEachPixelsAlpha)
{
    // Rows of runs of every alpha class and length (transparent gaps short and long,
    // runs longer than the run table counts), blitted whole and in part onto opaque
    // images: an opaque pixel is copied, a transparent one keeps the destination,
    // any other blends as OpaqueDestBlend.
    std::mt19937 random(2026u);
    auto number = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    constexpr int kW = 700, kH = 9;
    for (int round = 0; round < 6; ++round) {
        std::vector<uint32_t> sprite(static_cast<size_t>(kW) * kH);
        // Runs are laid over the array without regard to rows, so a long one wraps into the next
        // row and is cut by the row end. About a quarter are 100 to 400 long, the rest 1 to 40.
        for (size_t i = 0; i < sprite.size();) {
            const int kind = number(0, 2), length = number(0, 3) == 0 ? number(100, 400) : number(1, 40);
            for (int k = 0; k < length && i < sprite.size(); ++k, ++i) {
                // A transparent or opaque run has one alpha throughout, whereas a partial run
                // draws a new alpha from 1 to 254 for each pixel, so it never contains the two
                // special values.
                const uint32_t a = kind == 0 ? 0u : kind == 1 ? 255u : static_cast<uint32_t>(number(1, 254));
                // Transparent pixels get random colours as well, so copying one by mistake would
                // show.
                sprite[i] = a << 24 | static_cast<uint32_t>(number(0, 0xFFFFFF));
            }
        }
        Img src(kW, kH, sprite);
        std::vector<uint32_t> under(static_cast<size_t>(kW + 20) * (kH + 4));
        for (uint32_t& c : under)
            c = 0xFF000000u | static_cast<uint32_t>(number(0, 0xFFFFFF));
        Img dest(kW + 20, kH + 4, under);
        // Even rounds blit the whole sprite. Odd rounds take a part starting at column 1 to 50 and
        // row 1, ending at column 650 at most, so runs are entered and left in the middle.
        const Rect part = round % 2 == 0 ? Rect(0, 0, kW, kH) : Rect(number(1, 50), 1, number(300, 600), kH - 2);
        // The destination is 20 wider and 4 higher than the sprite, so these offsets never push
        // the blit over an edge and clipping stays out of the comparison.
        const int x = number(0, 20), y = number(0, 4);
        dest.Blit(&src, x, y, part, Color::White, kDrawModeNormal);
        for (int row = 0; row < dest.height; ++row)
            for (int col = 0; col < dest.width; ++col) {
                uint32_t expected = under[static_cast<size_t>(row * dest.width + col)];
                // Maps a destination pixel back to the sprite, undoing the blit position and
                // adding the corner of the part.
                const int sx = col - x + part.x, sy = row - y + part.y;
                // The checks on col and row come first because they keep sx and sy from falling
                // before the part's corner; pixels outside keep the old value, which also catches
                // writes beyond the part.
                if (col >= x && row >= y && sx < part.x + part.width && sy < part.y + part.height) {
                    const uint32_t c = sprite[static_cast<size_t>(sy * kW + sx)], a = c >> 24;
                    expected = a == 255 ? c : a == 0 ? expected : PixelBlend::OpaqueDestBlend(expected, c, a);
                }
                ASSERT_EQ(dest.At(col, row), expected) << "round " << round << " at " << col << "," << row;
            }
    }
}

TEST(MemoryImageDrawing, AdditiveBlitWeighsBySourceAlphaOnlyWithPartialAlpha)
{
    Img dest(2, 1, 0xFF000000);
    // One partially transparent pixel changes how the whole image is added: the opaque neighbour
    // is weighted as well and loses a level, 0x40 becoming 0x3F. In a source without partial
    // alpha, colours are added unweighted, as the table of blit paths shows.
    Img src(2, 1, {0x80404040, 0xFF404040});  // has partial alpha
    dest.Blit(&src, 0, 0, Rect(0, 0, 2, 1), Color::White, 1);
    EXPECT_EQ(dest.At(0, 0), 0xFF202020u);
    EXPECT_EQ(dest.At(1, 0), 0xFF3F3F3Fu);  // (0x40 * 255) >> 8
}

TEST(MemoryImageDrawing, BlitReadsThePaletteFormAndKeepsIt)
{
    Img src(3, 1, {0xFF112233, 0x00000000, 0xFF112233});
    // Without a successful conversion the blit below would read ordinary pixels and prove nothing
    // about palettes, so the test stops here on failure.
    ASSERT_TRUE(src.ConvertToPalette());
    Img dest(4, 1, 0xFF000000);
    dest.Blit(&src, 1, 0, Rect(0, 0, 3, 1), Color::White, 0);
    EXPECT_EQ(dest.At(0, 0), 0xFF000000u);
    EXPECT_EQ(dest.At(1, 0), 0xFF112233u);
    EXPECT_EQ(dest.At(2, 0), 0xFF000000u);
    EXPECT_EQ(dest.At(3, 0), 0xFF112233u);
    // Reading must not turn the source back into full pixels as a side effect.
    EXPECT_TRUE(src.InPaletteForm());
}

TEST(MemoryImageDrawing, BlitOfANonMemoryImageOnlyMarksItDrawn)
{
    Img dest(1, 1, 0xFF000000);
    Image plain;
    dest.Blit(&plain, 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
    // A base Image offers no pixels to read, so the destination stays black, yet the mark is still
    // set for whoever relies on it.
    EXPECT_TRUE(plain.drawn);
    EXPECT_EQ(dest.At(0, 0), 0xFF000000u);
}

TEST(MemoryImageDrawing, MirroredBlitDrawsNothing)
{
    Img dest(2, 2, 0xFF000000);
    Img src(2, 2, 0xFFFFFFFF);
    dest.BlitMirrored(&src, 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
    // A memory image leaves mirrored blits out, so white on black must change nothing.
    EXPECT_TRUE(Changed(dest, 0xFF000000).empty());
}

TEST(MemoryImageDrawing, BlitKeepsInsideBothImages)
{
    Img dest(4, 4, 0xFF000000);
    Img src(3, 3, 0xFFFFFFFF);
    // Cutting the source rectangle at -1 also moves the target: source pixel 0 lands at 2 + 1 = 3,
    // not at 2. Source pixels 1 and 2 would fall on 4 and 5, outside the destination, so one pixel
    // remains.
    dest.Blit(&src, 2, 2, Rect(-1, -1, 5, 5), Color::White, 0);
    EXPECT_EQ(Changed(dest, 0xFF000000), (std::set<std::pair<int, int>>{{3, 3}}));
}

namespace {

// A sprite with a transparent border, an opaque body and a ramp of partial
// alphas, in colours that show which path drew what.
std::vector<uint32_t> Sprite(int w, int h)
{
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            // The product is taken before the remainder, so alpha lies between 40 and 254 and is
            // never fully transparent or opaque. At x 5, y 1 it is 40 + 120 % 215 = 160; at x 8, y
            // 8 it is 40 + 320 % 215 = 145.
            const uint32_t a = x < w / 2 ? 255u : static_cast<uint32_t>(40 + 20 * (y + x) % 215);
            px[static_cast<size_t>(y * w + x)] =
                a << 24 | static_cast<uint32_t>(x * 20) << 16 | static_cast<uint32_t>(y * 20) << 8 | 0x60;
        }
    return px;
}

void Background(Img& img, bool opaque)
{
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // The translucent variant starts at alpha 0 in column 0 and rises by 8 per column,
            // reaching 120 at the right side of a 16 wide image, so one blit meets many
            // destination alphas.
            const uint32_t a = opaque ? 255u : static_cast<uint32_t>((x * 8) & 0xFF);
            img.bits[y * img.width + x] =
                a << 24 | static_cast<uint32_t>(y * 7) << 16 | 0x4000 | static_cast<uint32_t>(x * 5);
        }
    // The loop wrote straight into bits, so the image must be told of the change and its alpha
    // flags worked out again; blits choose their path by whether the destination is opaque.
    img.MarkBitsChanged();
    img.UpdateAlphaFlags();
}

}  // namespace

TEST(MemoryImageDrawing, GoldenBlits)
{
    Img src(10, 10, Sprite(10, 10));
    // The four sprites of the top row stand side by side 10 pixels apart and the lower ones start
    // at row 12, so the results of the paths do not mix and a difference can be traced to one
    // call.
    Img dest(40, 24, 0u);
    Background(dest, true);
    dest.Blit(&src, 0, 0, Rect(0, 0, 10, 10), Color::White, 0);                // fast path
    dest.Blit(&src, 10, 0, Rect(0, 0, 10, 10), Color(255, 128, 64, 200), 0);   // tinted
    dest.Blit(&src, 20, 0, Rect(0, 0, 10, 10), Color::White, 1);               // additive
    dest.Blit(&src, 30, 0, Rect(0, 0, 10, 10), Color(100, 200, 255, 180), 1);  // additive tinted
    dest.Blit(&src, 2, 12, Rect(2, 2, 7, 7), Color(90, 90, 90), 0);            // grey tint, part
    Img translucent(16, 10, 0u);
    Background(translucent, false);
    translucent.Blit(&src, 3, 0, Rect(0, 0, 10, 10), Color::White, 0);  // untinted exact
    // This has to come after the sprite was drawn on translucent, since it uses that result as a
    // source with a wide range of alphas.
    dest.Blit(&translucent, 14, 12, Rect(0, 0, 16, 10), Color::White, 0);
    EXPECT_TRUE(LumoTest::MatchesGolden("graphics/blits", dest.bits, dest.width, dest.height));
}

TEST(MemoryImageDrawing, GoldenLinesAndFills)
{
    Img img(48, 48, 0u);
    Background(img, true);
    img.FillRect(Rect(2, 2, 20, 10), Color(255, 0, 0, 128), 0);
    img.FillRect(Rect(26, 2, 20, 10), Color(0, 255, 0, 60), 0);
    // The hole lies inside the green fill and makes the image no longer opaque, so the yellow fill
    // that covers it whole has to combine with alpha 0 there and with opaque pixels around it.
    img.ClearRect(Rect(40, 6, 4, 4));
    img.FillRect(Rect(38, 4, 6, 6), Color(255, 255, 0, 100), 0);  // over the cleared hole
    const Color colours[] = {Color(255, 255, 255), Color(0, 200, 255, 150), Color(255, 80, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        // Shifts the lines by 4 pixels per colour so that the three sets stay distinguishable
        // where they cross.
        const double o = i * 4;
        img.DrawLine(1 + o, 14, 20 + o, 46, colours[i], 0);
        // The fractional ends exercise truncation in the additive walk, and the line runs from
        // right to left.
        img.DrawLine(46 - o, 14.5, 24 - o, 30.25, colours[i], 1);
        // The first smooth line is shallower and the next one steep, so both main directions of
        // the coverage split are drawn, the second from a fractional start.
        img.DrawLineSmooth(22 + o, 46, 46, 32 + o * 0.5, colours[i], 0);
        img.DrawLineSmooth(2.5 + o, 30, 14 + o, 16, colours[i], 0);
    }
    EXPECT_TRUE(LumoTest::MatchesGolden("graphics/lines_fills", img.bits, img.width, img.height));
}
