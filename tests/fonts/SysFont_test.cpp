// System fonts with DejaVu Sans: metrics, measuring, alpha recovery and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "fonts/SysFont.h"
#include "platform/gdi.h"
#include "support/Golden.h"
#include "TextOver.h"

using namespace Lumo;

namespace {

int CountNonZero(MemoryImage& image)
{
    int n = 0;
    const uint32_t* p = image.GetPixels();
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
        n += p[i] != 0;
    return n;
}

}  // namespace

TEST(SysFontTest, MetricsAndMeasuring)
{
    SysFont font("DejaVu Sans", 12);  // 16 pixels at 96 dots per inch
    EXPECT_EQ(font.Ascent(), 15);
    EXPECT_EQ(font.Height(), 19);
    EXPECT_EQ(font.Descent(), 4);
    EXPECT_EQ(font.LineSpacing(), 19);
    EXPECT_EQ(font.AscentPadding(), 0);
    EXPECT_EQ(font.StringWidth(""), 0);
    EXPECT_EQ(font.StringWidth("ab"), font.CharWidth('a') + font.CharWidth('b'));
    EXPECT_EQ(font.KernedCharWidth('b', 'a'), font.CharWidth('b'));
    // An ampersand is an ordinary character.
    EXPECT_EQ(font.StringWidth("a&b"), font.StringWidth("ab") + font.CharWidth('&'));
    EXPECT_GT(font.CharWidth('&'), 0);

    SysFont screen(nullptr, "Arial Unicode MS", 12, 0);
    EXPECT_GT(screen.Height(), 0);
    EXPECT_GT(screen.StringWidth("Hello"), 0);

    SysFont bold("DejaVu Sans", 12, true);
    EXPECT_GT(bold.StringWidth("Hello"), font.StringWidth("Hello"));
}

TEST(SysFontTest, CloneKeepsTheFontButNotTheFlags)
{
    SysFont font("DejaVu Sans", 10);
    font.drawShadow = true;
    font.simulateBold = true;
    std::unique_ptr<Font> copy(font.Clone());
    auto* sys = dynamic_cast<SysFont*>(copy.get());
    ASSERT_NE(sys, nullptr);
    EXPECT_FALSE(sys->drawShadow);
    EXPECT_FALSE(sys->simulateBold);
    EXPECT_NE(sys->fontHandle, font.fontHandle);
    EXPECT_EQ(sys->Height(), font.Height());
    EXPECT_EQ(sys->Ascent(), font.Ascent());
    EXPECT_EQ(sys->StringWidth("Clone"), font.StringWidth("Clone"));
}

TEST(SysFontTest, AlphaRecoveryTable)
{
    struct Case {
        uint32_t white, black, result;
    };
    const Case cases[] = {
        {0x00123456, 0x00123456, 0xFF123456},  // fully covered
        {0x00FFFFFF, 0x00000000, 0x00000000},  // untouched
        {0x00FF8080, 0x00FF0000, 0x7FFF0000},  // half-covered red: a = 127
        {0x00808080, 0x00000000, 0x7F000000},  // half-covered black
        // Channels covered differently (subpixel smoothing): the smallest coverage
        // wins and an uncovered channel gives 0 without dividing by 0.
        {0x00FFFF00, 0x00000000, 0x00000000},
        {0x0000FFFF, 0x00000000, 0x00000000},
        {0x00FF0000, 0x00FF0000, 0xFFFF0000},
        // A pixel over black that reads brighter than over white stays in range.
        {0x00000000, 0x00202020, 0xFF202020},
    };
    for (const Case& c : cases) {
        uint32_t out = 0xDEADBEEF;
        SysFont::RecoverAlpha(&c.white, &c.black, &out, 1);
        EXPECT_EQ(out, c.result) << std::hex << c.white << " " << c.black;
    }
}

TEST(SysFontTest, DrawsThroughTheContext)
{
    SysFont font("DejaVu Sans", 12);
    MemoryImage image(static_cast<ImageRegistry*>(nullptr));
    image.Create(80, 24);
    Graphics g(&image);
    g.SetColor(Color(200, 40, 0));
    g.Translate(2, 1);
    g.SetFont(&font);
    g.DrawString("Lumo &x", 0, font.Ascent());
    EXPECT_TRUE(LumoTest::MatchesGolden("fonts/sysfont_line", image.GetPixels(), 80, 24));

    // Empty text and a context without a destination draw nothing.
    MemoryImage empty(static_cast<ImageRegistry*>(nullptr));
    empty.Create(20, 20);
    Graphics ge(&empty);
    font.DrawString(&ge, 0, 15, "", Color(255, 255, 255), Rect(0, 0, 20, 20));
    EXPECT_EQ(CountNonZero(empty), 0);
    Graphics none(nullptr);
    font.DrawString(&none, 0, 15, "text", Color(255, 255, 255), Rect());

    // A colour with alpha 0 still draws: the coverage alone makes the alpha.
    font.DrawString(&ge, 0, 15, "I", Color(255, 255, 255, 0), Rect(0, 0, 20, 20));
    EXPECT_GT(CountNonZero(empty), 5);
}

TEST(SysFontTest, ShadowAndBoldStayInsideTheBitmap)
{
    SysFont font("DejaVu Sans", 12);
    struct Case {
        bool shadow, bold;
        int extraWidth, extraHeight;
    };
    const Case cases[] = {{false, false, 0, 0}, {true, false, 1, 1}, {false, true, 1, 0}, {true, true, 2, 1}};
    int plainRight = 0, plainBottom = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shadow " << c.shadow << " bold " << c.bold);
        font.drawShadow = c.shadow;
        font.simulateBold = c.bold;
        MemoryImage image(static_cast<ImageRegistry*>(nullptr));
        image.Create(60, 24);
        Graphics g(&image);
        font.DrawString(&g, 0, font.Ascent(), "Wg", Color(255, 255, 0), Rect(0, 0, 60, 24));
        // The drawn area grows by exactly the offsets: nothing is cut off.
        const uint32_t* p = image.GetPixels();
        int right = 0, bottom = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 60; ++x)
                if (p[y * 60 + x] != 0) {
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        if (!c.shadow && !c.bold) {
            plainRight = right;
            plainBottom = bottom;
        }
        EXPECT_EQ(right, plainRight + c.extraWidth);
        EXPECT_EQ(bottom, plainBottom + c.extraHeight);
        if (c.shadow && c.bold) {
            EXPECT_TRUE(LumoTest::MatchesGolden("fonts/sysfont_shadow_bold", image.GetPixels(), 60, 24));
        }
    }
}

namespace LumoTest {

// What the text calls themselves draw over a background of one colour: the pixels
// (0x00RRGGBB) of a width x height bitmap with the text's top-left at (x, y).
std::vector<uint32_t> TextOver(uint32_t background, const Lumo::SysFont& font, int width, int height, int x, int y,
                               const std::string& text, uint32_t color)
{
    std::vector<uint32_t> out;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
        HGDIOBJ previousFont = SelectObject(dc, font.fontHandle);
        auto* p = static_cast<uint32_t*>(bits);
        std::fill(p, p + width * height, background);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, color);
        TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
        out.assign(p, p + width * height);
        for (uint32_t& v : out)
            v &= 0xFFFFFFu;
        SelectObject(dc, previousFont);
        SelectObject(dc, previousBitmap);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    return out;
}

}  // namespace LumoTest
