// Pixel storage and derived data of memory images: palette form, display copy,
// run tables, transparency analysis, storage requests and registration.
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestImageRegistry.h"
#include "graphics/ImageAnimation.h"

using namespace Lumo;

namespace {

// Describes a 32-bit display with eight bits per channel, red highest and blue lowest. Masks,
// widths and shifts must agree: 0xFF00 is eight one bits moved up by 8. The layout matches the
// colour part of the pixel words used in the tests, so an opaque pixel passes into its display
// copy unchanged.
NativeDisplay Display32()
{
    NativeDisplay d;
    d.rgbBits = 32;
    d.redMask = 0xFF0000;
    d.greenMask = 0xFF00;
    d.blueMask = 0xFF;
    d.redBits = d.greenBits = d.blueBits = 8;
    d.redShift = 16;
    d.greenShift = 8;
    d.blueShift = 0;
    return d;
}

// Describes a 16-bit display where green has one bit more than red and blue: 31 << 11 is 0xF800,
// 63 << 5 is 0x07E0 and 31 is 0x001F. It serves to check that channels are cut down when packed
// and widened again when read back.
NativeDisplay Display565()
{
    NativeDisplay d;
    d.rgbBits = 16;
    d.redMask = 0xF800;
    d.greenMask = 0x07E0;
    d.blueMask = 0x001F;
    d.redBits = 5;
    d.greenBits = 6;
    d.blueBits = 5;
    d.redShift = 11;
    d.greenShift = 5;
    d.blueShift = 0;
    return d;
}

// A memory image not registered with any application.
struct Img : MemoryImage {
    // The null registry is passed explicitly because the default constructor picks up the default
    // registry instead, which would tie these images to the application a test has set up.
    Img() : MemoryImage(static_cast<ImageRegistry*>(nullptr)) {}
    // The vector must hold w * h words, which nothing here checks. It is gone once the constructor
    // returns, so the tests depend on SetPixels storing its own copy.
    Img(int w, int h, std::vector<uint32_t> px) : Img() { SetPixels(px.data(), w, h, true); }
};

// Copies n words so that they can be compared as a vector and outlive the array they came from.
// Callers pass the pixel count plus one when the guard word behind the last pixel is to be checked
// too.
std::vector<uint32_t> Words(const uint32_t* p, size_t n) { return std::vector<uint32_t>(p, p + n); }

}  // namespace

TEST(MemoryImage, FreshImageIsEmptyWithNoFlags)
{
    Img img;
    EXPECT_EQ(img.GetWidth(), 0);
    EXPECT_EQ(img.bits, nullptr);
    EXPECT_FALSE(img.hasTransparent);
    EXPECT_FALSE(img.alphaDirty);
    EXPECT_EQ(img.rows, 1);
    EXPECT_EQ(img.columns, 1);
}

// Uses one pixel of each alpha class: 0xFF is opaque, 0x80 sets hasPartialAlpha and 0x00 sets
// hasTransparent. With three pixels the guard word sits at index 3, so the array is longer than
// the image has pixels.
TEST(MemoryImage, SetPixelsWritesTheGuardWordAndAnalysesAlpha)
{
    Img img(3, 1, {0xFF000000, 0x80FFFFFF, 0x00000000});
    ASSERT_NE(img.bits, nullptr);
    EXPECT_EQ(img.bits[3], kBitsGuardWord);
    EXPECT_TRUE(img.hasTransparent);
    EXPECT_TRUE(img.hasPartialAlpha);
    EXPECT_EQ(img.changeCount, 1);

    // Its own array: nothing happens, no change count, caches kept.
    img.GetAlphaRunTable();
    // The run table was built just before so that there is a cache this call could lose.
    img.SetPixels(img.bits, 3, 1, true);
    EXPECT_EQ(img.changeCount, 1);
    EXPECT_NE(img.alphaRunTable, nullptr);
}

// Create leaves bits null and GetPixels makes the array. Both flags are true even before that, in
// line with pixels that will start out as zero. The nine words compared are 4 * 2 pixels and the
// guard.
TEST(MemoryImage, CreateMakesZeroBitsOnDemand)
{
    Img img;
    img.Create(4, 2);
    EXPECT_EQ(img.bits, nullptr);
    EXPECT_TRUE(img.hasTransparent);
    EXPECT_TRUE(img.hasPartialAlpha);
    const uint32_t* p = img.GetPixels();
    EXPECT_EQ(Words(p, 9), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, kBitsGuardWord}));
    EXPECT_EQ(img.GetPixelFormatCode(), kPixelFormat8888);
}

// Both pixels contradict the forced flags: by content, alpha 0 would set hasTransparent and 0x80
// would set hasPartialAlpha. The forced values must outlast the drawing and UpdateAlphaFlags, and
// the format code follows the flags rather than the pixels.
TEST(MemoryImage, ForcedTransparencyFlagsSurviveDrawing)
{
    Img img(2, 1, {0x00000000, 0x80000000});
    img.SetTransparencyFlags(false, false);
    img.FillRect(Rect(0, 0, 1, 1), Color(255, 0, 0, 128), 0);
    img.UpdateAlphaFlags();
    EXPECT_FALSE(img.hasTransparent);
    EXPECT_FALSE(img.hasPartialAlpha);
    EXPECT_EQ(img.GetPixelFormatCode(), kPixelFormat888);
}

// Converts three images around the limit of 256 colours: 255 distinct ones, exactly 256, and 257,
// which must be refused. A converted image holds one index per pixel and a colour table, and
// GetPixels turns it back into the same words.
TEST(MemoryImage, PaletteConvertsUpTo256ColoursAndRoundTrips)
{
    std::vector<uint32_t> px(256);
    for (uint32_t i = 0; i < 256; ++i)
        px[i] = 0xFF000000u | (i * 0x010101u);
    // Breaks the grey ramp with a colour that is not opaque but still distinct from the others, so
    // the table is shown to keep alpha as well.
    px[7] = 0x12345678;
    std::vector<uint32_t> with256 = px;
    with256[255] = px[3];  // 255 distinct colours plus a repeat
    Img img(16, 16, with256);
    ASSERT_TRUE(img.ConvertToPalette());
    EXPECT_TRUE(img.InPaletteForm());
    EXPECT_EQ(img.bits, nullptr);
    EXPECT_TRUE(img.keepPalettized);
    // Colours numbered in order of first appearance.
    EXPECT_EQ(img.colorTable[0], with256[0]);
    EXPECT_EQ(img.colorTable[7], 0x12345678u);
    EXPECT_EQ(img.colorIndices[255], img.colorIndices[3]);
    // Reading the pixels ends the palette form: the bits are rebuilt, guard word included, and
    // InPaletteForm turns false.
    const uint32_t* back = img.GetPixels();
    EXPECT_EQ(Words(back, 256), with256);
    EXPECT_EQ(back[256], kBitsGuardWord);
    EXPECT_FALSE(img.InPaletteForm());

    Img exactly256(16, 16, px);
    EXPECT_TRUE(exactly256.ConvertToPalette());

    std::vector<uint32_t> px257(257);
    for (uint32_t i = 0; i < 257; ++i)
        px257[i] = 0xFF000000u | i;
    // The last pixel, 0xFF000100, brings in colour number 257. The failed conversion must leave
    // the bits as they were and keepPalettized unset.
    Img tooMany(257, 1, px257);
    EXPECT_FALSE(tooMany.ConvertToPalette());
    EXPECT_FALSE(tooMany.keepPalettized);
    ASSERT_NE(tooMany.bits, nullptr);
    EXPECT_EQ(tooMany.bits[256], 0xFF000100u);
}

// Indices follow first appearance even though the lookup is sorted by colour. Traced: 9, 7, 5, 3,
// 1 take 0 to 4, the second 5 and 9 find 2 and 0 again, then 2 and 8 take 5 and 6. If an insert
// separated a colour from its index, the repeats would come back wrong.
TEST(MemoryImage, BuildPaletteKeepsSortedLookupConsistent)
{
    // Colours arriving in descending order force inserts at the front.
    const uint32_t px[] = {9, 7, 5, 3, 1, 5, 9, 2, 8};
    uint8_t idx[9];
    // Zeroed first, so that table[7] still being 0 after the call fits a table of exactly seven
    // colours.
    uint32_t table[256] = {};
    ASSERT_TRUE(BuildPalette(px, idx, 9, 1, table));
    const uint8_t expectedIdx[] = {0, 1, 2, 3, 4, 2, 0, 5, 6};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(idx[i], expectedIdx[i]) << i;
    EXPECT_EQ(table[5], 2u);
    EXPECT_EQ(table[6], 8u);
    EXPECT_EQ(table[7], 0u);
}

// An entry holds how many pixels, counted from its own to the right, share its alpha class; the
// classes are 0, 255 and anything between. In the first case three transparent pixels give 3, 2,
// 1, two opaque ones give 2, 1 and the partial one gives 1. Runs stop at the row end even if the
// next row continues with the same class.
TEST(MemoryImage, AlphaRunTableTable)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> alphas;
        int width;
        std::vector<uint8_t> runs;
    };
    const Case cases[] = {
        {"classes", {0, 0, 0, 255, 255, 128}, 6, {3, 2, 1, 2, 1, 1}},
        {"rows do not join", {0, 0, 0, 0}, 2, {2, 1, 2, 1}},
        {"width one", {0, 0, 255}, 1, {1, 1, 1}},
        {"partials of any level join", {1, 254, 128, 0}, 4, {3, 2, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> px;
        // The shift is done before the or, so alpha lands in the top byte over one fixed colour
        // and the runs can differ by alpha alone.
        for (uint32_t a : c.alphas)
            px.push_back(a << 24 | 0x123456);
        const int h = static_cast<int>(px.size()) / c.width;
        Img img(c.width, h, px);
        const uint8_t* t = img.GetAlphaRunTable();
        EXPECT_EQ(std::vector<uint8_t>(t, t + px.size()), c.runs) << c.name;
    }
}

// Entries are single bytes, so a run of 300 pixels is stored as the smaller of 255 and 300 - i.
// Index 45 is the last with 255 pixels left; index 46 has 254, and the entries count down to 1
// from there.
TEST(MemoryImage, LongRunsAreCappedAt255)
{
    Img img(300, 1, std::vector<uint32_t>(300, 0));
    const uint8_t* t = img.GetAlphaRunTable();
    for (int i = 0; i < 46; ++i)
        ASSERT_EQ(t[i], 255) << i;
    for (int i = 46; i < 300; ++i)
        ASSERT_EQ(t[i], 300 - i) << i;
}

// The alpha table gives the two transparent pixels a run of their own, while the additive table
// joins them to the opaque black before them: three blacks count 3, 2, 1 and the pixel with blue 1
// stands alone. Both tables must be filled without leaving the palette form.
TEST(MemoryImage, RunTablesReadThePaletteForm)
{
    Img img(4, 1, {0xFF000000, 0x00FFFFFF, 0x00FFFFFF, 0xFF000001});
    ASSERT_TRUE(img.ConvertToPalette());
    const uint8_t* alpha = img.GetAlphaRunTable();
    EXPECT_EQ(std::vector<uint8_t>(alpha, alpha + 4), (std::vector<uint8_t>{1, 2, 1, 1}));
    // Additive classes come from the display copy: transparent pixels are black.
    const uint8_t* add = img.GetAdditiveRunTable(Display32());
    EXPECT_EQ(std::vector<uint8_t>(add, add + 4), (std::vector<uint8_t>{3, 2, 1, 1}));
    EXPECT_TRUE(img.InPaletteForm());
}

// The weight for alpha 0x80 is 128 + 1 = 129: 255 * 129 >> 8 is 128, 128 gives 64 and 64 gives 32,
// hence 0x80804020. Going back, 128 * 256 / 129 is 254 when cut to a whole number, so 0xFF returns
// as 0xFE.
TEST(MemoryImage, DisplayCopyIsPremultipliedAndLossy)
{
    Img img(1, 1, {0x80FF8040});
    const uint32_t* copy = img.GetPremultipliedCopy(Display32());
    EXPECT_EQ(copy[0], 0x80804020u);
    EXPECT_EQ(img.GetPremultipliedCopy(Display32()), copy);  // cached
    // Dropping the bits leaves the display copy; the bits come back from it.
    delete[] img.bits;
    // The pointer must be cleared after the delete: null bits tell GetPixels that the pixels have
    // to come from another form, and a stale pointer would be read after being freed.
    img.bits = nullptr;
    EXPECT_EQ(img.GetPixels()[0], 0x80FE7F3Fu);
    EXPECT_NE(img.displayCopy, nullptr);
}

// Alpha stays in the top byte above the packed 16 bits, so opaque white becomes 0xFF00FFFF. The
// second pixel comes back exactly because its channels have zeros in the low bits that packing
// drops: 16 << 3 is 128, 16 << 2 is 64 and 4 << 3 is 32.
TEST(MemoryImage, DisplayCopyPacks16BitFormats)
{
    Img img(2, 1, {0xFFFFFFFF, 0xFF804020});
    const uint32_t* copy = img.GetPremultipliedCopy(Display565());
    EXPECT_EQ(copy[0], 0xFF00FFFFu);
    // red 128 -> 16, green 64 -> 16, blue 32 -> 4 (after the weight (A + 1) >> 8)
    EXPECT_EQ(copy[1], 0xFF000000u | (16u << 11) | (16u << 5) | 4u);
    delete[] img.bits;
    img.bits = nullptr;
    EXPECT_EQ(img.GetPixels()[1], 0xFF804020u);
}

// The additive table is made from the display copy, so the two table requests fill all three
// caches that have to be dropped. A cache that survived would describe the old pixels.
TEST(MemoryImage, MarkBitsChangedDropsCachesAndDirtiesFlags)
{
    Img img(2, 1, {0xFFFFFFFF, 0x00000000});
    img.GetAlphaRunTable();
    img.GetAdditiveRunTable(Display32());
    const int before = img.changeCount;
    img.MarkBitsChanged();
    EXPECT_EQ(img.changeCount, before + 1);
    EXPECT_TRUE(img.alphaDirty);
    EXPECT_EQ(img.displayCopy, nullptr);
    EXPECT_EQ(img.alphaRunTable, nullptr);
    EXPECT_EQ(img.additiveRunTable, nullptr);
}

TEST(MemoryImage, FlagsStayRightAcrossBlitsThatKeepTheAlphaCounts)
{
    // Blits onto an image whose flags are up to date keep its alpha counts instead of
    // leaving a look at every pixel to the next update: after each step of a stamping
    // sequence the flags are those a fresh look at the same pixels finds, including the
    // steps that take the last transparent or partly transparent pixel away.
    const uint32_t soft[4] = {0x00FFFFFF, 0x80FF0000, 0xFF00FF00, 0x40000000};
    const uint32_t solid[4] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};
    const uint32_t clear[4] = {0, 0, 0, 0};
    MemoryImage softImage(nullptr), solidImage(nullptr), clearImage(nullptr);
    softImage.SetPixels(soft, 2, 2, true);
    solidImage.SetPixels(solid, 2, 2, true);
    clearImage.SetPixels(clear, 2, 2, true);
    struct Step {
        MemoryImage* source;
        int x, y;
        DrawMode mode;
        Color tint;
    };
    // The steps build on one another, so their order matters. Step 0 leaves the right half clear,
    // step 1 covers the partly transparent pixels and step 2 the last transparent ones, after
    // which both flags should be false.
    const Step steps[] = {
        {&softImage, 0, 0, kDrawModeNormal, Color::White},                // transparent and partial
        {&solidImage, 0, 0, kDrawModeNormal, Color::White},               // covered again
        {&solidImage, 2, 0, kDrawModeNormal, Color::White},               // the rest: opaque all over
        {&softImage, 3, 1, kDrawModeNormal, Color::White},                // partly outside the image
        {&solidImage, 3, 1, kDrawModeNormal, Color::White},               // opaque again
        {&clearImage, 1, 0, kDrawModeNormal, Color::White},               // draws nothing
        {&solidImage, 0, 0, kDrawModeNormal, Color(255, 255, 255, 128)},  // tinted: opaque stays
        {&softImage, 1, 0, kDrawModeAdditive, Color::White},              // alpha kept
    };
    const uint32_t start[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    MemoryImage image(nullptr);
    image.SetPixels(start, 4, 2, true);
    // Brings the flags up to date before the first blit, which is the state in which a blit can
    // keep the counts.
    image.UpdateAlphaFlags();
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        image.Blit(step.source, step.x, step.y, Rect(0, 0, 2, 2), step.tint, step.mode);
        // Checked before UpdateAlphaFlags, which could otherwise hide that the blit had let the
        // counts go. For the additive step only the flags are compared.
        if (step.mode == kDrawModeNormal) {
            EXPECT_TRUE(image.AlphaCountsKept()) << "step " << i;
        }
        image.UpdateAlphaFlags();
        // A new image knows nothing of the blits, so its flags come from the pixels alone and
        // serve as the reference.
        MemoryImage fresh(nullptr);
        fresh.SetPixels(image.GetPixels(), 4, 2, true);
        fresh.UpdateAlphaFlags();
        EXPECT_EQ(image.hasTransparent, fresh.hasTransparent) << "step " << i;
        EXPECT_EQ(image.hasPartialAlpha, fresh.hasPartialAlpha) << "step " << i;
    }
}

// The display copy and the additive table go together because the table is made from the copy. The
// alpha run table depends only on the pixels' alpha, so it stays until FreeSoftwareTables, which
// in turn leaves the bits alone.
TEST(MemoryImage, FreeDisplayCopiesKeepsTheAlphaRunTable)
{
    Img img(2, 1, {0xFFFFFFFF, 0x00000000});
    img.GetAlphaRunTable();
    img.GetAdditiveRunTable(Display32());
    img.FreeDisplayCopies();
    EXPECT_EQ(img.displayCopy, nullptr);
    EXPECT_EQ(img.additiveRunTable, nullptr);
    EXPECT_NE(img.alphaRunTable, nullptr);
    img.FreeSoftwareTables();
    EXPECT_EQ(img.alphaRunTable, nullptr);
    EXPECT_NE(img.bits, nullptr);
}

// Runs the same four pixels through three storage forms. Bits and palette are exact, so what was
// derived from them can be dropped and made again.
TEST(MemoryImage, DropDrawingCachesKeepsWhatCannotBeRebuiltExactly)
{
    const std::vector<uint32_t> pixels = {0xFF112233, 0x80445566, 0x00000000, 0xFF000000};
    struct Case {
        const char* form;
        bool palette;
        bool displayCopyOnly;
    };
    for (const Case& c : {Case{"bits", false, false}, Case{"palette", true, false}, Case{"display copy", false, true}}) {
        SCOPED_TRACE(c.form);
        Img img(2, 2, pixels);
        if (c.palette) {
            ASSERT_TRUE(img.ConvertToPalette());
        }
        // In palette form the copy holds 256 converted table colours instead of one word per
        // pixel, hence the two counts. The words are saved now because the array may be gone after
        // DropDrawingCaches.
        const std::vector<uint32_t> drawn = Words(img.GetPremultipliedCopy(Display32()), c.palette ? 256 : 4);
        img.GetAlphaRunTable();
        img.GetAdditiveRunTable(Display32());
        // The bits are removed only once the copy exists, so that the pixels live on in the
        // display copy alone.
        if (c.displayCopyOnly) {
            delete[] img.bits;
            img.bits = nullptr;
        }
        img.DropDrawingCaches();
        if (c.displayCopyOnly) {
            // Its one form: dropping it would lose the picture (the copy is lossy).
            ASSERT_NE(img.displayCopy, nullptr);
            EXPECT_EQ(Words(img.displayCopy, 4), drawn);
            continue;
        }
        EXPECT_EQ(img.displayCopy, nullptr);
        EXPECT_EQ(img.alphaRunTable, nullptr);
        EXPECT_EQ(img.additiveRunTable, nullptr);
        EXPECT_EQ(img.InPaletteForm(), c.palette);
        // The next draw builds the same copy again.
        EXPECT_EQ(Words(img.GetPremultipliedCopy(Display32()), c.palette ? 256 : 4), drawn);
    }
}

// Five words are compared for four pixels, because clearing must leave the guard word in place.
TEST(MemoryImage, ClearZeroesEveryPixel)
{
    Img img(2, 2, {1, 2, 3, 4});
    img.Clear();
    EXPECT_EQ(Words(img.bits, 5), (std::vector<uint32_t>{0, 0, 0, 0, kBitsGuardWord}));
}

// Arrays and animation must be duplicated, not shared, so that a change in one image cannot show
// in the other. The bits are compared over three words, two pixels and the guard, and the display
// copy over its two pixels.
TEST(MemoryImage, CopyDuplicatesEveryFormAndLeavesThePathEmpty)
{
    Img src(2, 1, {0xFF112233, 0x80445566});
    src.path = "data/a.png";
    src.textureFlags = 8;
    src.columns = 2;
    src.animation = new ImageAnimation();
    src.animation->celDelays = {3, 4};
    src.GetAlphaRunTable();
    src.GetPremultipliedCopy(Display32());
    MemoryImage copy(src);
    EXPECT_EQ(copy.registry, nullptr);
    EXPECT_TRUE(copy.path.empty());
    EXPECT_EQ(copy.columns, 2);
    ASSERT_NE(copy.animation, nullptr);
    EXPECT_NE(copy.animation, src.animation);
    EXPECT_EQ(copy.animation->celDelays, src.animation->celDelays);
    EXPECT_EQ(copy.textureFlags, 8u);
    EXPECT_EQ(Words(copy.bits, 3), Words(src.bits, 3));
    EXPECT_EQ(Words(copy.displayCopy, 2), Words(src.displayCopy, 2));
    EXPECT_EQ(copy.alphaRunTable[0], src.alphaRunTable[0]);
    EXPECT_NE(copy.bits, src.bits);
}

// The copy gets bits rebuilt from the display copy, and the source must not gain any as a side
// effect. Opaque red survives exactly, since 255 * 256 >> 8 is 255 again.
TEST(MemoryImage, CopyOfADisplayCopyOnlyImageMakesBitsForTheCopyOnly)
{
    Img src(1, 1, {0xFFFF0000});
    src.GetPremultipliedCopy(Display32());
    delete[] src.bits;
    src.bits = nullptr;
    MemoryImage copy(src);
    EXPECT_EQ(src.bits, nullptr);
    ASSERT_NE(copy.bits, nullptr);
    EXPECT_EQ(copy.bits[0], 0xFFFF0000u);
}

// Without a registry there is no display format, hence no display copy to take over the pixels.
// The request is remembered in purgeBits, but freeing the bits now would lose the picture.
TEST(MemoryImage, DiscardBitsWithoutADisplayKeepsThePixels)
{
    Img img(1, 1, {0xFF00FF00});
    img.DiscardBits();
    EXPECT_TRUE(img.purgeBits);
    ASSERT_NE(img.bits, nullptr);
    EXPECT_EQ(img.bits[0], 0xFF00FF00u);
}

// An image is listed from construction to destruction, and a copy joins the registry of its
// source. The inner block ends before app does, so the images sign off while the registry still
// exists.
TEST(MemoryImage, RegistersWithItsApplicationWhileItLives)
{
    LumoTest::TestImageRegistry app;
    NativeDisplay display = Display32();
    app.displayFormat = &display;
    {
        MemoryImage a(&app);
        MemoryImage b;  // the default registry
        EXPECT_EQ(b.registry, &app);
        EXPECT_EQ(app.liveImages.size(), 2u);
        {
            MemoryImage c(a);
            EXPECT_EQ(app.liveImages.count(&c), 1u);
        }
        EXPECT_EQ(app.liveImages.size(), 2u);

        // With a display the bits go once the display copy holds the pixels.
        const uint32_t px[] = {0xFFFF8000};
        a.SetPixels(px, 1, 1, true);
        a.DiscardBits();
        EXPECT_EQ(a.bits, nullptr);
        EXPECT_NE(a.displayCopy, nullptr);
        EXPECT_EQ(a.GetPixels()[0], 0xFFFF8000u);

        b.SetPixels(px, 1, 1, true);
        b.keepPalettized = true;
        b.purgeBits = true;
        // Setting the two fields changes nothing until this call acts on them. With both set the
        // pixels end up in palette form, and no display copy is needed before the bits go.
        b.ApplyStorageFlags();
        EXPECT_TRUE(b.InPaletteForm());
        EXPECT_EQ(b.bits, nullptr);
    }
    EXPECT_TRUE(app.liveImages.empty());
}

// Ping-pong over two or more cels plays up and back without repeating either end, which gives 2 *
// cels - 2 frames: 4 cels make 6. With a begin delay of 20 the total is 20 + 5 * 5 = 45. In these
// cases a delay list results only from a begin delay, an end delay or a list given beforehand; the
// given 7 is padded with 2, 2, 2 to a total of 13.
TEST(ImageAnimation, BuildFrameMapTable)
{
    struct Case {
        const char* name;
        int type, celDelay, cels, begin, end;
        std::vector<int32_t> delaysIn;
        int frameCount;
        std::vector<int32_t> frameMap, celDelays;
        int total;
    };
    const Case cases[] = {
        {"fresh, no cels", 0, 1, 0, 0, 0, {}, 1, {}, {}, 1},
        {"ping-pong example", 2, 5, 4, 20, 0, {}, 6, {0, 1, 2, 3, 2, 1}, {20, 5, 5, 5, 5, 5}, 45},
        {"ping-pong one cel", 2, 1, 1, 0, 0, {}, 1, {}, {}, 1},
        {"ping-pong two cels", 2, 1, 2, 0, 0, {}, 2, {0, 1}, {}, 2},
        {"end delay only", 3, 4, 3, 0, 9, {}, 3, {}, {4, 4, 9}, 17},
        {"zero cel delay becomes 1", 1, 0, 3, 0, 0, {}, 3, {}, {}, 3},
        {"short delay list grows", 3, 2, 4, 0, 0, {7}, 4, {}, {7, 2, 2, 2}, 13},
    };
    for (const Case& c : cases) {
        ImageAnimation a;
        a.type = c.type;
        a.celDelay = c.celDelay;
        // Set before BuildFrameMap, which takes the given delays as its start and extends the list
        // in place.
        a.celDelays = c.delaysIn;
        a.BuildFrameMap(c.cels, c.begin, c.end);
        EXPECT_EQ(a.frameCount, c.frameCount) << c.name;
        EXPECT_EQ(a.frameMap, c.frameMap) << c.name;
        EXPECT_EQ(a.celDelays, c.celDelays) << c.name;
        EXPECT_EQ(a.totalDuration, c.total) << c.name;
    }
}

// The target starts with an animation of its own so that the copy has something to replace.
// Copying from an image that has none must clear it rather than keep the old one.
TEST(ImageBase, CopyAnimationFromTakesGridAndDeepCopy)
{
    Image a, b;
    a.rows = 2;
    a.columns = 3;
    a.animation = new ImageAnimation();
    a.animation->frameMap = {1, 0};
    b.animation = new ImageAnimation();
    b.CopyAnimationFrom(a);
    EXPECT_EQ(b.rows, 2);
    EXPECT_EQ(b.columns, 3);
    ASSERT_NE(b.animation, a.animation);
    EXPECT_EQ(b.animation->frameMap, a.animation->frameMap);
    Image none;
    b.CopyAnimationFrom(none);
    EXPECT_EQ(b.animation, nullptr);
}
