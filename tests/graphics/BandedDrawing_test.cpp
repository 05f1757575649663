// Drawing kept and run in bands of rows on several threads: the same picture, pixel for
// pixel, as drawing at once, for any number of bands; the kept operations run before
// anything reads or changes the images they involve.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "core/Color.h"
#include "core/Matrix3x3.h"
#include "graphics/BandedDrawing.h"
#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"
#include "graphics/MemoryImage.h"

using namespace Lumo;

namespace {

constexpr int kWidth = 160, kHeight = 120;

// Colour ramps with a transparent corner, a half-transparent row and a transparent
// column, so blending, skipping and sampling all show.
std::unique_ptr<MemoryImage> Pattern(int w, int h, uint32_t salt)
{
    auto image = std::make_unique<MemoryImage>(nullptr);
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = 0xFF;
            if ((x < 4 && y < 4) || x == w / 3)
                a = 0;
            else if (y == h / 2 || x == w - 2)
                a = 0x70;
            px[static_cast<size_t>(y) * w + x] =
                (a << 24) | ((static_cast<uint32_t>(x * 255 / (w - 1)) ^ salt) & 0xFF) << 16 |
                (static_cast<uint32_t>(y * 255 / (h - 1)) << 8) | static_cast<uint32_t>(((x + y) & 1) ? 0xC0 : 0x20);
        }
    image->SetPixels(px.data(), w, h, true);
    return image;
}

struct Sources {
    std::unique_ptr<MemoryImage> sprite = Pattern(24, 20, 0x00);
    std::unique_ptr<MemoryImage> wide = Pattern(70, 12, 0x5A);
    std::unique_ptr<MemoryImage> palette = Pattern(16, 16, 0x33);
    Sources()
    {
        // A few colours only, so the picture fits a palette and is read from it.
        std::vector<uint32_t> px(16 * 16);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = i % 7 == 0 ? 0u : (i % 3 == 0 ? 0x80FF4020u : 0xFF20A0E0u);
        palette->SetPixels(px.data(), 16, 16, true);
        palette->ConvertToPalette();
    }
};

// Every kind of operation the bands keep, many of them across band borders, with a
// few that cannot wait (a line, a polygon) in between.
void DrawScene(MemoryImage& target, Sources& s)
{
    Graphics g(&target);
    g.SetColor(Color(30, 60, 90));
    g.FillRect(0, 0, kWidth, kHeight);
    g.SetColor(Color(200, 100, 50, 120));
    g.FillRect(10, 7, 90, 61);
    for (int i = 0; i < 6; ++i)
        g.DrawImage(s.sprite.get(), -5 + 29 * i, 3 + 17 * i);
    g.DrawImage(s.wide.get(), 40, 50);
    g.SetDrawMode(kDrawModeAdditive);
    g.DrawImage(s.sprite.get(), 70, 31);
    g.SetDrawMode(kDrawModeNormal);
    g.SetTintImages(true);
    g.SetColor(Color(255, 180, 90, 160));
    g.DrawImage(s.sprite.get(), 100, 58);
    g.SetTintImages(false);
    g.SetColor(Color(255, 255, 255));
    g.DrawImageSubpixel(s.sprite.get(), 33.37f, 71.81f);
    for (int i = 0; i < 7; ++i)
        g.DrawImageWithRotation(s.sprite.get(), 12.0f + 20.0f * i, 28.5f + 9.25f * i, 12.0f, 10.0f, 0.45 * i);
    g.SetDrawMode(kDrawModeAdditive);
    g.DrawImageWithRotation(s.wide.get(), 60.5f, 90.25f, 35.0f, 6.0f, 0.3);
    g.SetDrawMode(kDrawModeNormal);
    g.DrawImageWithRotation(s.palette.get(), 120.25f, 20.5f, 8.0f, 8.0f, 0.8);
    g.DrawImage(s.palette.get(), 140, 95);
    g.SetQuickStretch(true);
    g.DrawImage(s.sprite.get(), Rect(2, 80, 50, 37), Rect(0, 0, 24, 20));
    g.SetQuickStretch(false);
    g.DrawImage(s.sprite.get(), Rect(95, 75, 61, 43), Rect(0, 0, 24, 20));
    g.SetColor(Color(250, 250, 80));
    g.DrawLine(0, 119, 159, 0);
    const PolygonPoint triangle[3] = {{20, 20}, {150, 40}, {60, 110}};
    g.SetColor(Color(90, 250, 120, 90));
    g.FillPolygon(triangle, 3, false);
    g.SetColor(Color(255, 255, 255));
    LazyTransform turned;
    turned.Scale(1.7f, 1.3f);
    turned.RotateRadians(0.6f);
    g.DrawImageWithTransform(s.sprite.get(), turned, 80.0f, 60.0f);
    g.SetColor(Color(255, 200, 200, 150));
    g.SetTintImages(true);
    LazyTransform grown;
    grown.Scale(2.5f, 2.5f);
    grown.RotateRadians(-1.1f);
    g.DrawImageWithTransform(s.palette.get(), grown, 30.0f, 95.0f);
    g.SetTintImages(false);
}

std::vector<uint32_t> PixelsOf(MemoryImage& image)
{
    const uint32_t* p = image.GetPixels();
    return std::vector<uint32_t>(p, p + static_cast<size_t>(image.GetWidth()) * image.GetHeight());
}

std::vector<uint32_t> DrawnAtOnce()
{
    Sources s;
    MemoryImage target(nullptr);
    target.Create(kWidth, kHeight);
    DrawScene(target, s);
    return PixelsOf(target);
}

}  // namespace

TEST(BandedDrawing, TheSamePictureForAnyNumberOfBands)
{
    const std::vector<uint32_t> expected = DrawnAtOnce();
    for (const int bands : {2, 3, 7, 16, kHeight, 4 * kHeight}) {
        SCOPED_TRACE(bands);
        Sources s;
        MemoryImage target(nullptr);
        target.Create(kWidth, kHeight);
        {
            BandedDrawing banded(&target, bands);
            ASSERT_TRUE(banded.Active());
            DrawScene(target, s);
            // The line and the polygon could not wait: what came before them ran first.
            EXPECT_EQ(banded.FlushCount(), 2);
        }
        EXPECT_EQ(PixelsOf(target), expected);
    }
}

TEST(BandedDrawing, KeptOperationsRunBeforeTheirImagesAreReadChangedOrDropped)
{
    auto ramp = [] { return Pattern(24, 20, 0x11); };
    auto scene = [](MemoryImage& target, std::unique_ptr<MemoryImage>& source, bool banded) {
        std::unique_ptr<BandedDrawing> bands;
        if (banded)
            bands = std::make_unique<BandedDrawing>(&target, 4);
        Graphics g(&target);
        g.DrawImageWithRotation(source.get(), 20.5f, 30.5f, 12.0f, 10.0f, 0.5);
        // The source changes after it was drawn: the first blit shows it as it was.
        Graphics onSource(source.get());
        onSource.SetColor(Color(255, 0, 0));
        onSource.FillRect(0, 0, 12, 20);
        g.DrawImage(source.get(), 60, 40);
        // Reading the target sees everything drawn so far.
        const uint32_t seen = target.GetPixels()[45 * kWidth + 70];
        g.DrawImageSubpixel(source.get(), 100.5f, 80.25f);
        // The source goes away while a blit of it is kept.
        source.reset();
        return seen;
    };
    MemoryImage direct(nullptr), kept(nullptr);
    direct.Create(kWidth, kHeight);
    kept.Create(kWidth, kHeight);
    auto a = ramp(), b = ramp();
    const uint32_t seenDirect = scene(direct, a, false);
    const uint32_t seenKept = scene(kept, b, true);
    EXPECT_NE(seenDirect, 0u);
    EXPECT_EQ(seenKept, seenDirect);
    EXPECT_EQ(PixelsOf(kept), PixelsOf(direct));
}

TEST(BandedDrawing, OnlyOnePlainMemoryImageAtATime)
{
    // One band is no banding; neither is a context without a destination. An image of
    // a kind of its own may draw by roads of its own: it draws at once.
    MemoryImage alone(nullptr);
    alone.Create(40, 40);
    EXPECT_FALSE(BandedDrawing(&alone, 1).Active());
    Graphics none;
    EXPECT_FALSE(BandedDrawing(&none, 4).Active());
    struct OwnKind : MemoryImage {
        OwnKind() : MemoryImage(nullptr) { Create(40, 40); }
    } own;
    Graphics onOwn(&own);
    EXPECT_FALSE(BandedDrawing(&onOwn, 4).Active());
    Graphics onPlain(&alone);
    EXPECT_TRUE(BandedDrawing(&onPlain, 4).Active());

    MemoryImage first(nullptr), second(nullptr);
    first.Create(40, 40);
    second.Create(40, 40);
    BandedDrawing outer(&first, 4);
    EXPECT_TRUE(outer.Active());
    BandedDrawing inner(&second, 4);
    EXPECT_FALSE(inner.Active());
}
