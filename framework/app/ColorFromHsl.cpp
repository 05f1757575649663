/*
 * Finds the largest and smallest channel from saturation and lightness, then moves the third
 * channel between them within one of six hue sectors.
 */
#include "app/ColorFromHsl.h"

namespace Lumo {

uint32_t ColorFromHsl(int hue, int saturation, int lightness)
{
    const int high =
        lightness < 128 ? lightness * (saturation + 255) / 255 : saturation + lightness - saturation * lightness / 255;
    const int low = 2 * lightness - high;

    const int sector = (hue * 6) / 256;
    // Sector starts truncate too, so the fraction can pass 255: hue 85 is in sector 1, which
    // starts at 42, giving 43 * 6 = 258. With high 255 and low 0, falling is then -3, which the
    // clamp below lifts to 0.
    const int fraction = (hue - sector * 256 / 6) * 6;
    const double step = static_cast<double>(high - low) * fraction / 255.0;
    int rising = static_cast<int>(low + step);
    if (rising > 255)
        rising = 255;
    int falling = static_cast<int>(high - step);
    if (falling < 0)
        falling = 0;

    int red = 0, green = 0, blue = 0;
    switch (sector) {
    case 0: red = high, green = rising, blue = low; break;
    case 1: red = falling, green = high, blue = low; break;
    case 2: red = low, green = high, blue = rising; break;
    case 3: red = low, green = falling, blue = high; break;
    case 4: red = rising, green = low, blue = high; break;
    default: red = high, green = low, blue = falling; break;
    }
    return 0xFF000000u | (static_cast<uint32_t>(red & 0xFF) << 16) | (static_cast<uint32_t>(green & 0xFF) << 8) |
           static_cast<uint32_t>(blue & 0xFF);
}

}  // namespace Lumo
