/*
 * Checks how an image keeps its pixels in two forms, 32-bit values in bits and a DirectDraw
 * surface in the display's format, and which form is valid after each operation. The tests start a
 * display in a chosen format, make images from ARGB or raw surface values, and compare what comes
 * back. Building a surface turns transparent pixels into a colour key, and reading it back
 * restores only the bits the format holds. A write through one form drops the other, so a stale
 * copy is not read later.
 */
#include <gtest/gtest.h>

#include "DisplayFixture.h"
#include "graphics/Graphics.h"

using namespace Lumo;
using namespace DisplayTest;

namespace {

class DDImageTest : public DisplayFixture {};

// Needs a built surface, so callers assert BuildSurface first. Low and high must be equal because
// the key is one colour, not a range. If GetColorKey fails, the test is marked failed but goes on
// with the zeroed key.
uint32_t SourceKey(DDImage& image)
{
    DDCOLORKEY key{};
    EXPECT_EQ(image.surface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, key.dwColorSpaceHighValue);
    return key.dwColorSpaceLowValue;
}

TEST_F(DDImageTest, The16BitColourKeyAvoidsOpaqueColours)
{
    Start(k565);
    // Transparent black first, no opaque black: key 0.
    auto a = Image(3, 1, {0x00000000u, 0xFFFFFFFFu, 0x00123456u});
    ASSERT_TRUE(a->BuildSurface());
    // Both transparent pixels take the key value, so the 0x123456 under the third pixel's zero
    // alpha is lost.
    EXPECT_EQ(SourceKey(*a), 0u);
    EXPECT_EQ(Get(*a, 0, 0), 0u);
    EXPECT_EQ(Get(*a, 2, 0), 0u);
    EXPECT_EQ(Get(*a, 1, 0), 0xFFFFu);
    // An opaque black pixel too: the lowest free value of the highest group with one.
    auto b = Image(3, 1, {0x00000000u, 0xFF000000u, 0xFFFFFFFFu});
    ASSERT_TRUE(b->BuildSurface());
    // Opaque black now occupies 0 and white occupies 0xFFFF. The group that ends at 0xFFFF starts
    // at 0xFFE0, which no opaque pixel uses, so the transparent pixel can be stored as that value.
    EXPECT_EQ(SourceKey(*b), 0xFFE0u);
    EXPECT_EQ(Get(*b, 0, 0), 0xFFE0u);
    EXPECT_EQ(Get(*b, 1, 0), 0u);
    EXPECT_EQ(Get(*b, 2, 0), 0xFFFFu);
    // A colour-keyed surface is copied by DirectDraw without its transparent pixels.
    auto dest = Surface(3, 1, 0x1234);
    dest->Blit(b.get(), 0, 0, Rect(0, 0, 3, 1), Color::White, kDrawModeNormal);
    EXPECT_EQ(Get(*dest, 0, 0), 0x1234u);
    EXPECT_EQ(Get(*dest, 1, 0), 0u);
    EXPECT_EQ(Get(*dest, 2, 0), 0xFFFFu);
}

TEST_F(DDImageTest, The32BitColourKeyIsTheLowestUnusedColour)
{
    Start(k8888);
    auto a = Image(2, 1, {0x00000000u, 0xFF000000u});
    ASSERT_TRUE(a->BuildSurface());
    // The transparent pixel's own colour, 0, is also the opaque black, so the key moves up to the
    // next free value, 1.
    EXPECT_EQ(SourceKey(*a), 1u);
    EXPECT_EQ(Get(*a, 0, 0), 1u);
    EXPECT_EQ(Get(*a, 1, 0), 0u);
    auto b = Image(2, 1, {0x00ABCDEFu, 0xFF000000u});
    ASSERT_TRUE(b->BuildSurface());
    // No opaque pixel has the colour 0xABCDEF, so the transparent pixel keeps it and it becomes
    // the key.
    EXPECT_EQ(SourceKey(*b), 0x00ABCDEFu);
}

TEST_F(DDImageTest, SurfacesReadBackWithLowBitsZeroAndOpaqueAlpha)
{
    Start(k565);
    auto image = Surface(2, 1, 0);
    Put(*image, 0, 0, 0xF800);
    Put(*image, 1, 0, 0x001F);
    uint32_t* px = image->GetPixels();
    ASSERT_NE(px, nullptr);
    // The 5-bit red 31 is shifted up by 3 to 248, or 0xF8. The three low bits stay zero instead of
    // being filled to reach 255.
    EXPECT_EQ(px[0], 0xFFF80000u);
    EXPECT_EQ(px[1], 0xFF0000F8u);
    // The image has two pixels, so index 2 is the guard word directly behind them; a changed value
    // would mean a write past the end.
    EXPECT_EQ(px[2], kBitsGuardWord);
    EXPECT_NE(image->surface, nullptr);  // both forms are valid now
}

TEST_F(DDImageTest, ConversionToEveryFormatAndBack)
{
    const uint32_t argb = 0xFF80C0F0u;
    // For 5-6-5, red 0x80 gives 16, green 0xC0 gives 48 and blue 0xF0 gives 30: 16 << 11 | 48 << 5
    // | 30 is 0x861E. The BGR layouts swap the places of red and blue.
    const std::pair<Format, uint32_t> cases[] = {
        {k565, 0x861Eu}, {k555, 0x431Eu}, {kBGR16, 0xF610u}, {k8888, 0x80C0F0u}, {kBGR32, 0xF0C080u}};
    for (const auto& [format, raw] : cases) {
        SCOPED_TRACE(format.name);
        Start(format);
        auto image = Image(1, 1, {argb});
        ASSERT_TRUE(image->BuildSurface());
        EXPECT_EQ(Get(*image, 0, 0), raw);
        // With the memory copies gone, GetPixels has to convert from the surface; otherwise it
        // could hand back the original values and prove nothing.
        image->DropMemoryCopies();
        ASSERT_NE(image->GetPixels(), nullptr);
        const uint32_t back = image->GetPixels()[0];
        EXPECT_EQ(back >> 24, 0xFFu);
        // Only the bits the format keeps come back.
        EXPECT_EQ((back >> 16 & 0xFF) >> (8 - display->redBits), (argb >> 16 & 0xFF) >> (8 - display->redBits));
        EXPECT_EQ((back & 0xFF) >> (8 - display->blueBits), (argb & 0xFF) >> (8 - display->blueBits));
        // The image goes before its display, since a display that dies first makes its surviving
        // images read their surfaces back.
        image.reset();
        display.reset();
    }
}

TEST_F(DDImageTest, PartialAlphaKeepsAnImageOnTheMemoryRoad)
{
    Start(k8888);
    auto image = Image(2, 1, {0x80FF0000u, 0xFF00FF00u});
    // A colour key can only say drawn or not drawn, so alpha 0x80 cannot be expressed and
    // BuildSurface refuses. Drawing then works on bits.
    EXPECT_FALSE(image->BuildSurface());
    EXPECT_EQ(image->surface, nullptr);
    image->FillRect(Rect(1, 0, 1, 1), Color(0, 0, 255), kDrawModeNormal);
    EXPECT_EQ(image->surface, nullptr);
    ASSERT_NE(image->bits, nullptr);
    EXPECT_EQ(image->bits[1] & 0xFFFFFF, 0x0000FFu);
    // The mirrored blit has no memory road: nothing is drawn and the pixels stay.
    auto source = Image(1, 1, {0xFFFFFFFFu});
    image->BlitMirrored(source.get(), 0, 0, Rect(0, 0, 1, 1), Color::White, kDrawModeNormal);
    ASSERT_NE(image->bits, nullptr);
    EXPECT_EQ(image->bits[0], 0x80FF0000u);
}

TEST_F(DDImageTest, LocksNestAndTheSurfaceRoadDropsTheMemoryForms)
{
    Start(k565);
    auto image = Image(4, 4, std::vector<uint32_t>(16, 0xFF000000u));
    ASSERT_TRUE(image->Lock());
    ASSERT_TRUE(image->Lock());
    // The first Unlock only lowers the count from 2 to 1; the DirectDraw surface is released by
    // the second.
    EXPECT_EQ(image->lockCount, 2);
    image->Unlock();
    // Still locked: DirectDraw refuses to blit from it.
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(display->oldArea->Blt(&r, image->surface, &r, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
    image->Unlock();
    EXPECT_EQ(display->oldArea->Blt(&r, image->surface, &r, DDBLT_WAIT, nullptr), DD_OK);

    // GetPixels adds the memory form beside the surface. The fill then changes only the surface,
    // so bits must go or they would show the old black.
    image->GetPixels();
    ASSERT_NE(image->bits, nullptr);
    image->FillRect(Rect(0, 0, 2, 2), Color(255, 255, 255), kDrawModeNormal);
    EXPECT_EQ(image->bits, nullptr);
    EXPECT_EQ(Get(*image, 1, 1), 0xFFFFu);
    // A memory-road write releases the surface; the bits then hold the pixels.
    image->SetPixels(std::vector<uint32_t>(16, 0xFF0000FFu).data(), 4, 4, true);
    EXPECT_EQ(image->surface, nullptr);
}

TEST_F(DDImageTest, RequestVideoMemoryRemakesTheSurfaceWithTheSamePixels)
{
    Start(k8888);
    auto image = Surface(2, 2, 0x00102030u);
    IDirectDrawSurface* before = image->surface;
    // Asking for what is already so must not cost a new surface, hence the same pointer.
    image->RequestVideoMemory(false);
    EXPECT_EQ(image->surface, before);
    // A real change releases the surface after its pixels are kept, and GetSurface makes the new
    // one on demand.
    image->RequestVideoMemory(true);
    EXPECT_EQ(image->surface, nullptr);
    ASSERT_NE(image->GetSurface(), nullptr);
    EXPECT_EQ(Get(*image, 1, 1), 0x00102030u);
    DDSURFACEDESC desc{};
    desc.dwSize = kDDSurfaceDescSize;
    image->surface->GetSurfaceDesc(&desc);
    EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY);
}

TEST_F(DDImageTest, FormatCodesOfLockedSurfaces)
{
    // The 16-bit BGR layout has no code and gives 0. Both 32-bit layouts share one code, so it
    // does not tell the channel order.
    const std::pair<Format, PixelFormatCode> cases[] = {{k565, kPixelFormat565},
                                                        {k555, kPixelFormat555},
                                                        {kBGR16, 0},
                                                        {k8888, kPixelFormat888},
                                                        {kBGR32, kPixelFormat888}};
    for (const auto& [format, code] : cases) {
        SCOPED_TRACE(format.name);
        Start(format);
        auto image = Surface(1, 1, 0);
        ASSERT_TRUE(image->Lock());
        EXPECT_EQ(image->LockedFormatCode(), code);
        image->Unlock();
        image.reset();
        display.reset();
    }
}

TEST_F(DDImageTest, ImagesAreTrackedByTheirDisplayAndTheApplication)
{
    Start(k565);
    // Counted relative to the start, because the display already owns images of its own, such as
    // the screen target.
    const size_t before = display->images.size();
    {
        DDImage image(display.get());
        EXPECT_EQ(display->images.size(), before + 1);
        EXPECT_EQ(app->liveImages.count(&image), 1u);
        EXPECT_FALSE(IsDDImage3D(&image));
    }
    EXPECT_EQ(display->images.size(), before);
    EXPECT_FALSE(IsDDImage3D(display->GetScreenTarget()));
    // Only the flag is set here, no 3D device is started; the screen target answers by the flag
    // alone and refuses to be locked. It is cleared again before teardown.
    display->use3D = true;
    EXPECT_TRUE(IsDDImage3D(display->GetScreenTarget()));
    EXPECT_FALSE(display->GetScreenTarget()->Lock());
    display->use3D = false;
}

TEST_F(DDImageTest, AnImageOutlivingItsDisplayKeepsItsPixels)
{
    Start(k565);
    auto image = Surface(2, 1, 0xF800);
    // The dying display must read the surface into bits before releasing it, and clear the image's
    // display pointer so that nothing follows it later.
    display.reset();
    EXPECT_EQ(image->display, nullptr);
    EXPECT_EQ(image->surface, nullptr);
    ASSERT_NE(image->bits, nullptr);
    EXPECT_EQ(image->bits[0], 0xFFF80000u);
    // Drawing takes the memory road from now on.
    image->FillRect(Rect(1, 0, 1, 1), Color(0, 0, 255), kDrawModeNormal);
    EXPECT_EQ(image->bits[1] & 0xFFFFFF, 0x0000FFu);
}

TEST_F(DDImageTest, StorageRequestsKeepOnlyTheSurface)
{
    Start(k565);
    auto image = Image(2, 2, std::vector<uint32_t>(4, 0xFF00FF00u));
    ASSERT_TRUE(image->BuildSurface());
    image->DiscardBits();
    EXPECT_EQ(image->bits, nullptr);
    EXPECT_NE(image->surface, nullptr);
    image->FreeDisplayCopies();
    EXPECT_EQ(image->surface, nullptr);
    ASSERT_NE(image->bits, nullptr);  // read back before the surface went
    // Green 255 became 63 in six bits and returns as 63 << 2 = 252, or 0xFC: these pixels came
    // from the surface, not from the original values.
    EXPECT_EQ(image->bits[3], 0xFF00FC00u);
    // Adopted surfaces are the display's: storage requests leave them alone.
    DDImage* screen = display->GetScreenTarget();
    screen->FreeDisplayCopies();
    screen->DiscardBits();
    EXPECT_EQ(screen->surface, display->drawSurface);
}

}  // namespace
