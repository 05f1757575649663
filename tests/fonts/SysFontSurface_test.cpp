// System fonts drawn into surface images: straight from the text calls, on the
// pixels where a memory image gets the text.
#include <gtest/gtest.h>

#include <vector>

#include "TextOver.h"
#include "display/DisplayFixture.h"
#include "fonts/SysFont.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

using namespace Lumo;
using LumoTest::TextOver;

namespace {

class SysFontOnSurfaceTest : public DisplayTest::DisplayFixture {};

}  // namespace

// On a surface image the text comes straight from the text calls (opaque whatever the
// colour's alpha, no blend of a recovered alpha), on the pixels where a memory image
// gets it; the clip cuts it.
TEST_F(SysFontOnSurfaceTest, TextComesFromTheTextCallsAtTheMemoryRoadsPlace)
{
    Start(DisplayTest::k8888);
    SysFont font("DejaVu Sans", 12);
    constexpr int kWidth = 48, kHeight = 24;
    const uint32_t background = 0x00204060u;
    auto surface = Surface(kWidth, kHeight, background);
    Graphics onSurface(surface.get());
    onSurface.translateX = 2.5f;
    onSurface.translateY = 1.0f;
    onSurface.SetFont(&font);
    onSurface.SetColor(Color(250, 200, 40, 0));
    onSurface.DrawString("Hg", 1, font.Ascent());

    // The text's top-left is at (trunc(1 + 2.5), ascent - ascent + 1).
    // COLORREF is 0x00BBGGRR.
    const std::vector<uint32_t> expected = TextOver(background, font, kWidth, kHeight, 3, 1, "Hg", 0x0028C8FAu);
    ASSERT_EQ(expected.size(), static_cast<size_t>(kWidth * kHeight));
    int wrong = 0, covered = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t got = Get(*surface, x, y) & 0xFFFFFFu, want = expected[y * kWidth + x];
            covered += want != background;
            if (got != want && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " is 0x" << std::hex << got << ", the text call gives 0x"
                              << want;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(covered, 40);

    // A memory image under the same context gets the text on the same pixels.
    MemoryImage memory(app.get());
    memory.SetPixels(std::vector<uint32_t>(kWidth * kHeight, 0xFF000000u | background).data(), kWidth, kHeight, true);
    Graphics onMemory(&memory);
    onMemory.translateX = 2.5f;
    onMemory.translateY = 1.0f;
    onMemory.SetFont(&font);
    onMemory.SetColor(Color(250, 200, 40, 255));
    onMemory.DrawString("Hg", 1, font.Ascent());
    int elsewhere = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
        elsewhere += ((memory.GetPixels()[i] & 0xFFFFFFu) != background) != (expected[i] != background);
    EXPECT_EQ(elsewhere, 0);

    // The clip cuts the text: nothing right of column 8 or below row 9 changes.
    auto cut = Surface(kWidth, kHeight, background);
    Graphics clipped(cut.get());
    clipped.IntersectClip(0, 0, 8, 9);
    clipped.SetFont(&font);
    clipped.SetColor(Color(255, 255, 255));
    clipped.DrawString("Hg", 3, font.Ascent() + 1);
    const std::vector<uint32_t> whole = TextOver(background, font, kWidth, kHeight, 3, 1, "Hg", 0x00FFFFFFu);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t want = x < 8 && y < 9 ? whole[y * kWidth + x] : background;
            EXPECT_EQ(Get(*cut, x, y) & 0xFFFFFFu, want) << x << "," << y;
        }
}

// A 16-bit surface keeps the pixels the text leaves alone and takes the text colour
// exactly where the text covers it fully.
TEST_F(SysFontOnSurfaceTest, SixteenBitSurfaceKeepsUntouchedPixels)
{
    Start(DisplayTest::k565);
    SysFont font("DejaVu Sans", 12);
    auto surface = Surface(40, 24, 0x2104);
    Graphics g(surface.get());
    g.SetFont(&font);
    g.SetColor(Color(255, 255, 255));
    g.DrawString("H", 2, font.Ascent());
    const std::vector<uint32_t> text = TextOver(0, font, 40, 24, 2, 0, "H", 0x00FFFFFFu);
    int full = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint32_t coverage = text[y * 40 + x] & 0xFF;
            const uint32_t got = Get(*surface, x, y);
            if (coverage == 0) {
                EXPECT_EQ(got, 0x2104u) << x << "," << y;
            } else if (coverage == 255) {
                EXPECT_EQ(got, 0xFFFFu) << x << "," << y;
                ++full;
            }
        }
    EXPECT_GT(full, 10);
}
