#pragma once

#include <cstdint>
#include <string>

#include "core/Color.h"
#include "core/Rect.h"

namespace Lumo {

class Graphics;

// Abstract text interface: four metrics and the operations that measure and draw
// an 8-bit string. Concrete fonts override the measuring and drawing.
class Font {
public:
    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font() = default;

    virtual int Ascent() const { return ascent; }
    virtual int AscentPadding() const { return ascentPadding; }
    virtual int Descent() const { return height - ascent; }
    virtual int Height() const { return height; }
    virtual int LineSpacingOffset() const { return lineSpacingOffset; }
    virtual int LineSpacing() const { return height + lineSpacingOffset; }
    virtual int StringWidth(const std::string& text) const;
    virtual int CharWidth(char c) const;
    virtual int KernedCharWidth(char c, char previous) const;
    // Draws the text with its baseline at y; the font adds the context's translation.
    virtual void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect& clip);
    virtual Font* Clone() const = 0;

    int32_t ascent = 0;
    int32_t ascentPadding = 0;
    int32_t height = 0;
    int32_t lineSpacingOffset = 0;
};

}  // namespace Lumo
