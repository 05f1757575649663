#include "app/ColorFromHsl.h"

#include <gtest/gtest.h>

TEST(ColorFromHsl, TruncatesAndClampsEachSector)
{
    struct Case {
        int hue, saturation, lightness;
        uint32_t argb;
    };
    const Case cases[] = {
        {0, 255, 127, 0xFFFE0000},    // high 254, low 0
        {0, 255, 128, 0xFFFF0101},    // high 255, low 1
        {85, 255, 127, 0xFF00FE00},   // sector 1: the falling channel clamps at 0
        {0, 0, 200, 0xFFC8C8C8},      // grey
        {128, 255, 127, 0xFF00FEFE},  // sector 3 at its start: falling = high
        {255, 255, 128, 0xFFFF0103},  // sector 5: 255 - 251.01 truncates to 3
        {200, 128, 64, 0xFF4D2060},   // sector 4: high 96, low 32, rising 32 + 45.18
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hue << " " << c.saturation << " " << c.lightness);
        EXPECT_EQ(Lumo::ColorFromHsl(c.hue, c.saturation, c.lightness), c.argb);
    }
}
