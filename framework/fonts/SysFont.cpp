/*
 * Wraps a GDI font handle for measuring and drawing. Creating the font also reads its height and
 * ascent, which drawing needs to place text by its baseline. Drawing first offers the text to the
 * destination image; if that declines, the text is painted over white and over black, and the
 * difference between the two gives each pixel's alpha, which GDI text calls do not supply. Objects
 * selected into a device context are swapped out again before it is released or deleted.
 */
#include "fonts/SysFont.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/gdi.h"

namespace Lumo {

namespace {

// With a null window GetDC returns the context of the whole screen, so fonts without a host can
// still be measured.
HWND MainWindowOf(const FontHost* host) { return host ? host->MainWindow() : nullptr; }

}  // namespace

SysFont::SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline)
{
    MakeFont(FontHost::Default(), face, pointSize, bold, italic, underline, static_cast<int>(ANSI_CHARSET), false);
}

SysFont::SysFont(FontHost* fontHost, const std::string& face, int pointSize, int charSet)
{
    MakeFont(fontHost, face, pointSize, false, false, false, charSet, true);
}

SysFont::SysFont(const SysFont& other) : Font(other), host(other.host)
{
    // The font's description is read back to create a second handle, because each object deletes
    // its own.
    LOGFONTA log{};
    GetObjectA(other.fontHandle, static_cast<int>(sizeof(LOGFONTA)), &log);
    fontHandle = CreateFontIndirectA(&log);
}

SysFont::~SysFont()
{
    if (fontHandle)
        DeleteObject(fontHandle);
}

Font* SysFont::Clone() const { return new SysFont(*this); }

void SysFont::MakeFont(FontHost* fontHost, const std::string& face, int pointSize, bool bold, bool italic,
                       bool underline, int charSet, bool screenDpi)
{
    host = fontHost;
    HWND window = MainWindowOf(host);
    HDC dc = GetDC(window);
    const int dpi = screenDpi ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    // A point is 1/72 inch, and MulDiv rounds to nearest: at 96 dots per inch 12 points give 16
    // pixels and 11 points give 15, from 14.67.
    const int pixels = MulDiv(pointSize, dpi, 72);
    // A negative height asks for that character height; a positive one would be taken as the cell
    // height, which includes internal leading.
    fontHandle =
        CreateFontA(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, underline, FALSE, static_cast<DWORD>(charSet),
                    OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, face.c_str());
    // Metrics are those of the font selected in the context, so selection comes first.
    HGDIOBJ previous = SelectObject(dc, fontHandle);
    TEXTMETRICA metrics{};
    if (GetTextMetricsA(dc, &metrics)) {
        height = metrics.tmHeight;
        ascent = metrics.tmAscent;
    }
    if (previous)
        SelectObject(dc, previous);
    ReleaseDC(window, dc);
    drawShadow = false;
    simulateBold = false;
}

int SysFont::StringWidth(const std::string& text) const
{
    HWND window = MainWindowOf(host);
    HDC dc = GetDC(window);
    HGDIOBJ previous = SelectObject(dc, fontHandle);
    // DrawTextEx takes a writable buffer.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    RECT rect{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and only extends the rectangle, which starts at 0, so its right
    // edge is the width. DT_NOPREFIX makes an ampersand count as a character instead of an
    // underline mark.
    DrawTextExA(dc, buffer.data(), static_cast<int>(text.size()), &rect, DT_NOPREFIX | DT_CALCRECT, nullptr);
    if (previous)
        SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return rect.right;
}

void SysFont::RecoverAlpha(const uint32_t* overWhite, const uint32_t* overBlack, uint32_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // The top byte is not colour and must not affect the comparisons below.
        const uint32_t w = overWhite[i] & 0xFFFFFFu;
        const uint32_t b = overBlack[i] & 0xFFFFFFu;
        // Equal pixels mean the background is fully covered; pure white against pure black means
        // it is untouched. Both shortcuts give what the loop would, without its divisions.
        if (w == b) {
            out[i] = w | 0xFF000000u;
            continue;
        }
        if (w == 0xFFFFFFu && b == 0) {
            out[i] = 0;
            continue;
        }
        uint32_t alpha = 255;
        uint32_t pixel = 0;
        // With coverage a, black shows b = c * a / 255 and white shows w = b + 255 - a, so a = b -
        // w + 255 and c = b * 255 / a. For w 191 and b 64, a is 128 and c is 127.
        for (int shift = 16; shift >= 0; shift -= 8) {
            const int wc = static_cast<int>((w >> shift) & 0xFF);
            const int bc = static_cast<int>((b >> shift) & 0xFF);
            // The coverage of this channel; 0 only where the channel is uncovered,
            // which leaves its value 0 instead of dividing by it.
            const int a = std::clamp(bc - wc + 255, 0, 255);
            const int value = a == 0 ? 0 : std::min(bc * 255 / a, 255);
            // A pixel has one alpha, so the least covered channel decides: coverages 255, 200 and
            // 180 give 180.
            alpha = std::min(alpha, static_cast<uint32_t>(a));
            pixel |= static_cast<uint32_t>(value) << shift;
        }
        out[i] = alpha << 24 | pixel;
    }
}

void SysFont::PaintText(HDC dc, int x, int y, const std::string& text, const Color& color) const
{
    // An opaque background mode would fill the character cells and hide the white or black that
    // RecoverAlpha compares.
    SetBkMode(dc, TRANSPARENT);
    const int length = static_cast<int>(text.size());
    // The shadow goes first so that the text covers it where they overlap.
    if (drawShadow) {
        SetTextColor(dc, RGB(0, 0, 0));
        TextOutA(dc, x + 1, y + 1, text.data(), length);
        if (simulateBold)
            TextOutA(dc, x + 2, y + 1, text.data(), length);
    }
    SetTextColor(dc, RGB(color.red, color.green, color.blue));
    TextOutA(dc, x, y, text.data(), length);
    if (simulateBold)
        TextOutA(dc, x + 1, y, text.data(), length);
}

void SysFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect& clip)
{
    if (!g || g->destination == Graphics::EmptyImage())
        return;
    const int textWidth = StringWidth(text);
    // Besides having nothing to show, an empty size could not make the bitmaps below.
    if (textWidth <= 0 || height <= 0)
        return;
    // The shadow (one pixel right and down) and the simulated bold (one more pixel to
    // the right) get room instead of being cut off at the text's box.
    const int w = textWidth + (drawShadow ? 1 : 0) + (simulateBold ? 1 : 0);
    const int h = height + (drawShadow ? 1 : 0);

    // A surface image takes the text straight from the text calls, opaque whatever the
    // colour's alpha, cut by the clip and not scaled. Its top sits where the memory
    // road below puts it, so text lands on the same pixels on either kind of image.
    const int left = static_cast<int>(x + g->translateX);
    const int top = static_cast<int>(y - ascent + g->translateY);
    const Rect area = Rect::Intersection(Rect(left, top, w, h), clip);
    // Positions are relative to the origin handed in: left 30 with origin 20 paints at 10.
    auto paintOnSurface = [&](HDC dc, int originX, int originY) {
        HGDIOBJ previous = SelectObject(dc, fontHandle);
        PaintText(dc, left - originX, top - originY, text, color);
        if (previous)
            SelectObject(dc, previous);
    };
    if (g->destination->PaintThroughDeviceContext(area, paintOnSurface))
        return;

    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previousFont = SelectObject(dc, fontHandle);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height stores the rows from the top down, the order in which the pixels are
    // passed on. At 32 bits rows have no padding, so the bitmap is one run of w * h pixels.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* whiteBits = nullptr;
    void* blackBits = nullptr;
    HBITMAP overWhite = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &whiteBits, nullptr, 0);
    HBITMAP overBlack = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &blackBits, nullptr, 0);
    HGDIOBJ previousBitmap = nullptr;

    // If either bitmap is missing nothing is drawn, but the cleanup below still runs.
    if (overWhite && overBlack && whiteBits && blackBits) {
        const RECT all{0, 0, w, h};
        auto paint = [&](HBITMAP bitmap, int brush) {
            HGDIOBJ before = SelectObject(dc, bitmap);
            // Only the first selection returns the context's original bitmap; the second returns
            // the white one, which must not be kept as the one to restore.
            if (!previousBitmap)
                previousBitmap = before;
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(brush)));
            PaintText(dc, 0, 0, text, color);
        };
        paint(overWhite, WHITE_BRUSH);
        paint(overBlack, BLACK_BRUSH);

        const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
        std::vector<uint32_t> pixels(count);
        RecoverAlpha(static_cast<const uint32_t*>(whiteBits), static_cast<const uint32_t*>(blackBits), pixels.data(),
                     count);
        MemoryImage image(host);
        image.SetPixels(pixels.data(), w, h, true);
        g->DrawImage(&image, x, y - ascent);
    }

    // GDI does not delete a bitmap still selected into a context, so the originals go back first.
    if (previousBitmap)
        SelectObject(dc, previousBitmap);
    if (previousFont)
        SelectObject(dc, previousFont);
    if (overWhite)
        DeleteObject(overWhite);
    if (overBlack)
        DeleteObject(overBlack);
    DeleteDC(dc);
}

}  // namespace Lumo
