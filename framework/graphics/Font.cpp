/*
 * Default text measuring and drawing: strings are zero wide, nothing is drawn, and character
 * widths come from StringWidth.
 */
#include "graphics/Font.h"

namespace Lumo {

int Font::StringWidth(const std::string&) const { return 0; }

int Font::CharWidth(char c) const { return StringWidth(std::string(1, c)); }

int Font::KernedCharWidth(char c, char) const { return CharWidth(c); }

void Font::DrawString(Graphics*, int, int, const std::string&, const Color&, const Rect&) {}

}  // namespace Lumo
