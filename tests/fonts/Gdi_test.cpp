// The GDI subset under the system fonts: contexts, DIB sections, fills, clipping,
// fonts over FreeType and text measuring and drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi.h"

namespace {

// Bundles a memory context, a 32-bit bitmap selected into it and a pointer to its pixels, so a
// test can draw with GDI calls and read the result directly.
struct Dib {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    uint32_t* bits = nullptr;
    HGDIOBJ previous = nullptr;
    int width;
    int height;

    Dib(int w, int h, bool topDown = true) : width(w), height(h)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // A negative height puts the top row first in memory, a positive one the bottom row.
        info.bmiHeader.biHeight = topDown ? -h : h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        previous = SelectObject(dc, bitmap);
    }
    ~Dib()
    {
        // The order matters: a bitmap cannot be deleted while it is selected into a context, so
        // the former one goes back first.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    int Count(uint32_t value) const
    {
        int n = 0;
        for (int i = 0; i < width * height; ++i)
            n += bits[i] == value;
        return n;
    }
};

// A negative height asks for the size of the em, a positive one for the height of the whole cell.
HFONT DejaVu(int height, int weight = FW_NORMAL, const char* face = "DejaVu Sans")
{
    return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                       ANTIALIASED_QUALITY, 0, face);
}

}  // namespace

TEST(GdiMulDiv, RoundsAndRefuses)
{
    struct Case {
        int a, b, c, result;
    };
    // Halves round away from zero, so 1 * 1 / 2 gives 1 and -1 * 1 / 2 gives -1. A zero divisor
    // and a result too large for an int also give -1, so that value alone does not prove a
    // failure.
    const Case cases[] = {{12, 96, 72, 16}, {10, 96, 72, 13}, {-10, 96, 72, -13},     {1, 1, 2, 1},
                          {-1, 1, 2, -1},   {5, 5, 0, -1},    {0x7FFFFFFF, 4, 1, -1}, {7, -96, -72, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(GdiObjects, DibFillClipAndStaleHandles)
{
    Dib dib(8, 4, false);  // bottom-up rows
    ASSERT_NE(dib.bits, nullptr);
    EXPECT_EQ(dib.Count(0), 32);
    RECT all{0, 0, 8, 4};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    EXPECT_EQ(FillRect(dib.dc, &all, red), 1);
    // RGB() keeps red in the low byte but a pixel holds it in bits 16 to 23, hence 0x00FF0000. The
    // fill leaves the top byte at zero.
    EXPECT_EQ(dib.Count(0x00FF0000u), 32);
    RECT top{0, 0, 8, 1};
    FillRect(dib.dc, &top, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(dib.bits[3 * 8], 0x00FFFFFFu);  // the top row is the last in memory
    EXPECT_EQ(IntersectClipRect(dib.dc, 2, 0, 4, 4), SIMPLEREGION);
    FillRect(dib.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Only columns 2 and 3 of the four rows are inside the clip: 2 * 4 = 8 pixels.
    EXPECT_EQ(dib.Count(0), 8);
    EXPECT_EQ(IntersectClipRect(dib.dc, 5, 0, 6, 4), NULLREGION);

    EXPECT_TRUE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(red));
    EXPECT_EQ(FillRect(dib.dc, &all, red), 0);
    EXPECT_EQ(SelectObject(dib.dc, red), nullptr);

    BITMAPINFO bad{};
    bad.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bad.bmiHeader.biWidth = 4;
    bad.bmiHeader.biHeight = 4;
    bad.bmiHeader.biBitCount = 24;
    // Starts as a non-null value to show that a failed call clears it.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &p, nullptr, 0), nullptr);
    EXPECT_EQ(p, nullptr);
    bad.bmiHeader.biBitCount = 32;
    // 2^20 * 2^20 pixels of 4 bytes are 2^42 bytes, more than a 32-bit size can hold.
    bad.bmiHeader.biWidth = 1 << 20;
    bad.bmiHeader.biHeight = 1 << 20;
    EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &p, nullptr, 0), nullptr);
}

TEST(GdiFonts, MetricsLogFontAndMeasuring)
{
    HFONT font = DejaVu(-16);
    ASSERT_NE(font, nullptr);
    LOGFONTA log{};
    // The call returns the bytes written: five 4-byte fields, eight 1-byte fields and the 32-byte
    // face name, 20 + 8 + 32 = 60.
    EXPECT_EQ(GetObjectA(font, sizeof(log), &log), 60);
    EXPECT_EQ(log.lfHeight, -16);
    EXPECT_STREQ(log.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(log.lfQuality, ANTIALIASED_QUALITY);

    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    HGDIOBJ previous = SelectObject(dc, font);
    ASSERT_NE(previous, nullptr);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    // DejaVu Sans: 2048 units per em, Windows ascent 1901 and descent 483.
    EXPECT_EQ(tm.tmAscent, 15);
    // At an em of 16 pixels, 1901 * 16 / 2048 = 14.85 gives 15 and 483 * 16 / 2048 = 3.77 gives 4;
    // the height is their sum, 19.
    EXPECT_EQ(tm.tmDescent, 4);
    EXPECT_EQ(tm.tmHeight, 19);

    char text[] = "A&&b\nlonger line";
    RECT r{0, 0, 0, 0};
    // With DT_CALCRECT nothing is drawn: the return value is the height and the rectangle gets the
    // width. The count of 4 stops before the line break.
    EXPECT_EQ(DrawTextExA(dc, text, 4, &r, DT_CALCRECT | DT_NOPREFIX, nullptr), 19);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "A&&b", 4, &size));
    EXPECT_EQ(r.right, size.cx);
    // Prefix processing: "&&" shows one ampersand.
    RECT p{0, 0, 0, 0};
    DrawTextExA(dc, text, 4, &p, DT_CALCRECT, nullptr);
    SIZE single{};
    GetTextExtentPoint32A(dc, "A&b", 3, &single);
    EXPECT_EQ(p.right, single.cx);
    // Lines: the widest wins, heights add.
    RECT m{0, 0, 0, 0};
    EXPECT_EQ(DrawTextExA(dc, text, -1, &m, DT_CALCRECT | DT_NOPREFIX, nullptr), 38);
    SIZE second{};
    GetTextExtentPoint32A(dc, "longer line", 11, &second);
    EXPECT_EQ(m.right, second.cx);
    RECT e{0, 0, 0, 0};
    DrawTextExA(dc, text, 0, &e, DT_CALCRECT | DT_NOPREFIX, nullptr);
    EXPECT_EQ(e.right, 0);

    // Drawing on a window context is not supported and says so.
    EXPECT_FALSE(TextOutA(dc, 0, 0, "x", 1));
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);

    // A missing face still gives a usable font; bold is wider.
    HFONT missing = DejaVu(-16, FW_NORMAL, "Arial Unicode MS");
    HFONT bold = DejaVu(-16, FW_BOLD);
    HDC measure = GetDC(nullptr);
    SIZE a{}, b{}, c{};
    SelectObject(measure, missing);
    EXPECT_TRUE(GetTextExtentPoint32A(measure, "Hello", 5, &a));
    SelectObject(measure, font);
    GetTextExtentPoint32A(measure, "Hello", 5, &b);
    SelectObject(measure, bold);
    GetTextExtentPoint32A(measure, "Hello", 5, &c);
    EXPECT_GT(a.cx, 0);
    EXPECT_GT(c.cx, b.cx);
    // Released before the fonts are deleted, because bold is still selected in it.
    ReleaseDC(nullptr, measure);
    DeleteObject(missing);
    DeleteObject(bold);
    DeleteObject(font);
}

TEST(GdiFonts, TextOutBlendsAndClips)
{
    HFONT font = DejaVu(-16);
    Dib dib(40, 19);
    SelectObject(dib.dc, font);
    RECT all{0, 0, 40, 19};
    FillRect(dib.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dib.dc, TRANSPARENT);
    SetTextColor(dib.dc, RGB(0, 0, 255));
    ASSERT_TRUE(TextOutA(dib.dc, 0, 0, "\x80I", 2));  // the euro sign of Windows-1252
    int blue = 0, touched = 0;
    for (int i = 0; i < 40 * 19; ++i) {
        blue += dib.bits[i] == 0x000000FFu;
        touched += dib.bits[i] != 0x00FFFFFFu;
    }
    // Fully covered pixels take the pure text colour, and glyph edges blend it with white, so more
    // pixels change than turn pure blue.
    EXPECT_GT(blue, 10);
    EXPECT_GT(touched, blue);

    // Nothing lands outside the clip.
    FillRect(dib.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    IntersectClipRect(dib.dc, 0, 0, 3, 19);
    TextOutA(dib.dc, 0, 0, "MMMM", 4);
    for (int y = 0; y < 19; ++y)
        for (int x = 3; x < 40; ++x)
            ASSERT_EQ(dib.bits[y * 40 + x], 0x00FFFFFFu) << x << "," << y;

    // Opaque mode paints the cell in the background colour first.
    Dib opaque(40, 19);
    SelectObject(opaque.dc, font);
    SetBkColor(opaque.dc, RGB(0, 255, 0));
    // A space has no ink, so the green can only come from the cell background, which a new context
    // paints by default.
    TextOutA(opaque.dc, 0, 0, " ", 1);
    EXPECT_EQ(opaque.bits[0], 0x0000FF00u);
    DeleteObject(font);
}
