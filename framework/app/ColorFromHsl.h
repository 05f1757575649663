#pragma once
#include <cstdint>

namespace Lumo {

// A colour from hue, saturation and lightness, each 0 to 255, as packed ARGB with
// alpha 255. Integer arithmetic truncating toward zero, as the game's tinted art
// was made with.
uint32_t ColorFromHsl(int hue, int saturation, int lightness);

}  // namespace Lumo
