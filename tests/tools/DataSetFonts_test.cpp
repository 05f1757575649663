// The built set's image fonts, read by the framework's own reader: each loads, covers
// every printable Windows-1252 character, keeps its digits of one width, fits the boxes
// the screens draw it in, and has the face colour the screens rely on (its own colour
// when drawn in white, a neutral face when tinted or drawn black).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "DataSetFiles.h"
#include "fonts/FontData.h"
#include "fonts/ImageFont.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ImageLib.h"

using namespace Lumo;

namespace {

bool Printable1252(int c)
{
    static const int kUndefined[] = {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D};
    return c >= 0x20 && std::find(std::begin(kUndefined), std::end(kUndefined), c) == std::end(kUndefined);
}

}  // namespace

TEST(DataSetFonts, EveryFontLoadsCoversTheCodePageAndKeepsDigitsEven)
{
    const auto fonts = LumoTest::ManifestEntries("Font");
    ASSERT_FALSE(fonts.empty());
    for (const auto& [id, path] : fonts) {
        SCOPED_TRACE(id);
        ImageFont font(static_cast<FontHost*>(nullptr), path);
        ASSERT_TRUE(font.IsLoaded());
        ASSERT_FALSE(font.ActiveLayers().empty());
        EXPECT_GT(font.Height(), 0);
        const GlyphLayer* main = font.ActiveLayers()[0]->layer;
        for (int c = 0; c < 256; ++c) {
            if (!Printable1252(c))
                continue;
            EXPECT_GT(font.CharWidth(static_cast<char>(c)), 0) << c;
            // Blanks have nothing to draw; every other character has its picture.
            if (c != 0x20 && c != 0xA0) {
                EXPECT_GT(main->glyphs[static_cast<size_t>(c)].imageRect.width, 0) << c;
            }
        }
        for (char d = '1'; d <= '9'; ++d)
            EXPECT_EQ(font.CharWidth(d), font.CharWidth('0')) << d;
    }
}

TEST(DataSetFonts, FontsFitTheBoxesTheScreensDrawThemIn)
{
    const auto fonts = LumoTest::ManifestEntries("Font");
    // Lines the screens stack a fixed distance apart, and fixed boxes.
    const struct {
        const char* id;
        int maxHeight;
        const char* where;
    } cases[] = {
        {"FONT_MINI_SCORE", 20, "the two lines of a score pop-up are 20 px apart"},
        {"FONT_STAT_WHITE", 20, "the map's level name is 20 px under its caption"},
        {"FONT_STAGE_NAME", 40, "the trophy name box is 40 px high"},
        {"FONT_GENERAL", 40, "the trophy prompt box is 40 px high"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(fonts.count(c.id));
        ImageFont font(static_cast<FontHost*>(nullptr), fonts.at(c.id));
        ASSERT_TRUE(font.IsLoaded());
        EXPECT_LE(font.Height(), c.maxHeight) << c.where;
    }
}

TEST(DataSetFonts, FacesAreColouredWhereTheCodeDrawsWhite)
{
    const auto fonts = LumoTest::ManifestEntries("Font");
    // How the screens draw each: in white, tinted, or in black (the sample shows that).
    const struct {
        const char* id;
        bool coloured;
        Color drawn;
    } cases[] = {
        {"FONT_STAT_YELOW", true, Color::White},
        {"FONT_STAT_SCORES_BIG", true, Color::White},
        {"FONT_STAGE", true, Color::White},
        {"FONT_STAGE_NAME", true, Color::White},
        {"FONT_GENERAL", false, Color(255, 255, 0)},
        {"FONT_MINI_SCORE", false, Color(235, 60, 50)},
        {"FONT_GENERAL_BLACK", false, Color(0, 0, 0)},
        {"FONT_STAT_TEXT", false, Color(0, 0, 0)},
        {"FONT_TUTORIAL", false, Color(0, 0, 0)},
    };
    const bool keepSample = std::getenv("LUMO_FONT_SAMPLE") != nullptr;
    MemoryImage sample(static_cast<ImageRegistry*>(nullptr));
    sample.Create(760, 60 * static_cast<int>(std::size(cases)));
    Graphics sampleGraphics(&sample);
    int sampleY = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(fonts.count(c.id));
        ImageFont font(static_cast<FontHost*>(nullptr), fonts.at(c.id));
        ASSERT_TRUE(font.IsLoaded());
        // A wide stem drawn in white: the brightest opaque pixel just above the
        // baseline lies in the face.
        MemoryImage image(static_cast<ImageRegistry*>(nullptr));
        image.Create(80, 80);
        Graphics g(&image);
        const int baseline = 60;
        font.DrawString(&g, 10, baseline, "HI", Color::White, Rect());
        int best = -1;
        uint32_t face = 0;
        for (int x = 0; x < 80; ++x) {
            const uint32_t p = image.GetPixels()[(baseline - 3) * 80 + x];
            const int r = (p >> 16) & 255, gr = (p >> 8) & 255, b = p & 255;
            if ((p >> 24) == 255 && r + gr + b > best) {
                best = r + gr + b;
                face = p;
            }
        }
        ASSERT_GE(best, 0);
        const int r = (face >> 16) & 255, gr = (face >> 8) & 255, b = face & 255;
        const int chroma = std::max({r, gr, b}) - std::min({r, gr, b});
        if (c.coloured)
            EXPECT_GT(chroma, 60) << std::hex << face;
        else
            EXPECT_LT(chroma, 24) << std::hex << face;
        if (keepSample) {
            // On a parchment strip, in the colour the screens use.
            sampleGraphics.SetColor(Color(226, 200, 150));
            sampleGraphics.FillRect(0, sampleY, 760, 60);
            font.DrawString(&sampleGraphics, 8, sampleY + 40, std::string(c.id) + " \xC9t\xE9 0123456789 Wave!",
                            c.drawn, Rect());
            sampleY += 60;
        }
    }
    if (keepSample) {
        ImageLib::Image out(760, sampleY);
        std::copy(sample.GetPixels(), sample.GetPixels() + 760 * sampleY, out.GetPixels());
        ImageLib::SavePng(std::getenv("LUMO_FONT_SAMPLE"), &out);
    }
}
