#pragma once
// A system font: a GDI font handle, measured on the main window's device context. It
// draws straight into a surface image, and into any other image through memory
// bitmaps over white and over black, from which colour and coverage are recovered
// into an image drawn through the drawing context.
#include <string>

#include "fonts/FontHost.h"
#include "graphics/Font.h"
#include "platform/types.h"

namespace Lumo {

class SysFont : public Font {
public:
    // The default host, 96 dots per inch, the ANSI character set.
    SysFont(const std::string& face, int pointSize, bool bold = false, bool italic = false, bool underline = false);
    // Not bold, italic or underlined; dots per inch read from the screen.
    SysFont(FontHost* host, const std::string& face, int pointSize, int charSet);
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    int StringWidth(const std::string& text) const override;
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect& clip) override;
    Font* Clone() const override;

    // Combines the text drawn over white (W) and over black (B), pixels 0x00RRGGBB,
    // into 0xAARRGGBB pixels of the text's colour and coverage.
    static void RecoverAlpha(const uint32_t* overWhite, const uint32_t* overBlack, uint32_t* out, size_t count);

    HFONT fontHandle = nullptr;  // owned
    FontHost* host = nullptr;
    bool drawShadow = false;
    bool simulateBold = false;

private:
    // The shadow, the text and the simulated bold, with the text's top-left at (x, y).
    void PaintText(HDC dc, int x, int y, const std::string& text, const Color& color) const;
    void MakeFont(FontHost* fontHost, const std::string& face, int pointSize, bool bold, bool italic, bool underline,
                  int charSet, bool screenDpi);
};

}  // namespace Lumo
