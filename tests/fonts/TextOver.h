#pragma once
// What the platform's text calls draw by themselves, for checking the fonts drawn
// over them. Kept apart from the display fixture, whose window header and the text
// header declare brushes differently.
#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {
class SysFont;
}

namespace LumoTest {

// The pixels (0x00RRGGBB) of a width x height bitmap of one background colour after
// the text calls drew `text` in `color` (0x00BBGGRR) with its top-left at (x, y).
std::vector<uint32_t> TextOver(uint32_t background, const Lumo::SysFont& font, int width, int height, int x, int y,
                               const std::string& text, uint32_t color);

}  // namespace LumoTest
