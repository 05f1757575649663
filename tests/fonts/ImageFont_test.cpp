// Image fonts: layer selection by point size and tags, scaled strips, metrics,
// measuring with kerning and drawing in layer order through the drawing context.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FontTestFiles.h"
#include "tools/fonts/GeneratedFont.h"
#include "fonts/FontData.h"
#include "graphics/Graphics.h"
#include "fonts/ImageFont.h"
#include "graphics/MemoryImage.h"
#include "support/Golden.h"

using namespace Lumo;

namespace {

// A memory image that logs each blit: source image, position, source rectangle,
// colour and mode.
class BlitLog : public MemoryImage {
public:
    // The typed null selects the constructor that takes a registry pointer, so the log needs no
    // application behind it.
    BlitLog(int w, int h) : MemoryImage(static_cast<ImageRegistry*>(nullptr)) { Create(w, h); }
    // Nothing is passed on to MemoryImage, so the pixels stay as Create left them and a test reads
    // only the log.
    void Blit(Image* source, int x, int y, const Rect& s, const Color& c, DrawMode mode) override
    {
        // One string per blit, such as "4,1 0,6 0,0,0,99 m0": position, source x and width, colour
        // with alpha, mode. The source rectangle's y and height are left out, so a wrong row would
        // not show here.
        std::ostringstream o;
        o << x << "," << y << " " << s.x << "," << s.width << " " << c.red << "," << c.green << "," << c.blue << ","
          << c.alpha << " m" << mode;
        calls.push_back(o.str());
        // Entry i belongs to calls[i]. The pointers are not owned and are only good for comparing
        // while the font or strip behind them lives.
        sources.push_back(source);
    }
    std::vector<std::string> calls;
    std::vector<Image*> sources;
};

// Writes a descriptor whose layers have an image of 4 x 4 cells per character a-d
// (each 4 wide) and returns its path.
std::string SmallFont(const std::string& name, const std::string& layers)
{
    // A static local, so the sheet is written on the first call and shared by the descriptors of
    // later tests.
    static const std::string sheet = [] {
        ImageLib::Image image(16, 4);
        // 16 x 4 = 64 pixels. The largest factor, 63, gives 189, 126 and 63 in the three colour
        // bytes, so no byte carries into the next and each pixel is opaque with a colour of its
        // own.
        for (int i = 0; i < 64; ++i)
            image.GetPixels()[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x030201);
        std::string path = LumoTest::FontTestFolder() + "/small.png";
        ImageLib::SavePng(path, &image);
        return path;
    }();
    (void)sheet;
    // The Cells define goes ahead of the layers because their LayerSetImageMap commands refer to
    // it by name.
    return LumoTest::WriteFontTestFile(name, "Define Cells ((0 0 4 4) (4 0 4 4) (8 0 4 4) (12 0 4 4));\n" + layers);
}

// The advance of 5 differs from the cell width of 4 on purpose for the checks: positions step by 5
// while source rectangles stay 4 wide. With an ascent of 4, a baseline at y = 4 puts the glyph's
// top at 0.
const char kLayer[] =
    "CreateLayer %s; LayerSetImage %s 'small.png'; LayerSetImageMap %s ('a' 'b' 'c' 'd') Cells;"
    "LayerSetCharWidths %s ('a' 'b' 'c' 'd') (5 5 5 5); LayerSetAscent %s 4;\n";

// Fills in the name at each "%s". The search restarts at the beginning after each replacement, so
// a name that itself contains "%s" would loop forever.
std::string Layer(const std::string& name)
{
    std::string s = kLayer;
    for (size_t at; (at = s.find("%s")) != std::string::npos;)
        s.replace(at, 2, name);
    return s;
}

// Active layers hold no name to compare here, so each is found in the index by its pointer. The
// result keeps the order of the active layers, and the names are the index keys, which are in
// capitals even where the descriptor wrote "Main".
std::vector<std::string> Names(const ImageFont& font)
{
    std::vector<std::string> names;
    for (const ActiveFontLayer* active : font.ActiveLayers())
        for (auto& entry : font.GetFontData()->layerIndex)
            if (entry.second == active->layer)
                names.push_back(entry.first);
    return names;
}

}  // namespace

TEST(ImageFontTest, GeneratedFontDrawsLikeItsGolden)
{
    std::string path = LumoTools::WriteGeneratedFont(LumoTest::FontTestFolder());
    ASSERT_FALSE(path.empty());
    ImageFont font(static_cast<FontHost*>(nullptr), path);
    ASSERT_TRUE(font.IsLoaded());
    EXPECT_EQ(font.GetPointSize(), 10);
    EXPECT_EQ(font.Ascent(), 10);
    EXPECT_EQ(font.Height(), 10);
    EXPECT_EQ(font.LineSpacing(), 12);
    // Lower case maps onto the capitals; kerning pulls T under L.
    EXPECT_EQ(font.StringWidth("lumo"), 32);
    EXPECT_EQ(font.StringWidth("LT"), 14);
    // The second argument is the character before: T is 8 wide and the pair LT takes off 2. Both
    // letters go through the lower-case mapping first.
    EXPECT_EQ(font.KernedCharWidth('t', 'l'), 6);

    MemoryImage image(static_cast<ImageRegistry*>(nullptr));
    image.Create(100, 14);
    Graphics g(&image);
    g.SetFont(&font);
    g.SetColor(Color(40, 160, 255));
    g.DrawString("Lumo fonts", 2, 11);
    EXPECT_TRUE(LumoTest::MatchesGolden("fonts/imagefont_line", image.GetPixels(), 100, 14));
    // Drawing changes the context's tint and colour for each glyph; both must be back as the
    // caller left them.
    EXPECT_FALSE(g.GetTintImages());
    EXPECT_EQ(g.GetColor().ToARGB(), Color(40, 160, 255).ToARGB());

    std::vector<Rect> rects;
    int width = -1;
    // Baseline 10 less the ascent of 10 puts the top at 0. The rectangles come character by
    // character, L's two layers and then T's two, unlike the blits, which go layer by layer.
    font.DrawStringWithRects(&g, 0, 10, "LT", Color::White, Rect(), &rects, &width);
    EXPECT_EQ(width, 14);
    ASSERT_EQ(rects.size(), 4u);  // two layers per character
    EXPECT_EQ(rects[0].x, 0);
    EXPECT_EQ(rects[1].x, 1);  // the shadow's offset
    EXPECT_EQ(rects[2].x, 6);  // 8 - 2 of kerning
    EXPECT_EQ(font.DefineText("capitals").substr(0, 10), "(A, B, C, ");
    // An unknown define gives an empty text, not an error.
    EXPECT_EQ(font.DefineText("none"), "");
}

// If each character were drawn complete before the next, a later letter's shadow could fall on an
// earlier letter, so the commands are sorted by layer order before any blit.
TEST(ImageFontTest, ShadowLayerIsDrawnUnderTheWholeString)
{
    ImageFont font(static_cast<FontHost*>(nullptr), LumoTools::WriteGeneratedFont(LumoTest::FontTestFolder()));
    BlitLog log(60, 20);
    Graphics g(&log);
    g.Translate(3, 0);
    // The translation of 3 applies to both layers. A lands at 3 and B at 3 + 8 = 11; their shadows
    // are one further right and down. Layer alpha and text alpha multiply: 127 x 200 / 255 = 99.6,
    // cut to 99.
    font.DrawString(&g, 0, 10, "AB", Color(255, 100, 0, 200), Rect());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"4,1 0,6 0,0,0,99 m0",
                                                   "12,1 6,6 0,0,0,99 m0",  // shadows first: 127 x 200 / 255
                                                   "3,0 0,6 255,100,0,200 m0", "11,0 6,6 255,100,0,200 m0"}));
}

TEST(ImageFontTest, OrdersColoursAndDrawModes)
{
    // Orders outside the range are clamped: 500 ends in the last bucket and -500 in the first. d
    // gets no order and falls in the middle with c. Red is multiplied before the addition: 100 x
    // 0.5 + 255 = 305, capped at 255; adding first would allow 177.
    std::string path = SmallFont("orders.txt", Layer("Main") +
                                                   "LayerSetCharOrders Main ('a' 'b' 'c') (500 -500 0);"
                                                   "LayerSetColorAdd Main (1, 0, 0, 0);"
                                                   "LayerSetColorMult Main (0.5, 1, 1, 1);"
                                                   "LayerSetDrawMode Main 1;");
    ImageFont font(static_cast<FontHost*>(nullptr), path);
    ASSERT_TRUE(font.IsLoaded());
    BlitLog log(40, 10);
    Graphics g(&log);
    g.SetDrawMode(kDrawModeNormal);
    // Sorting changes only the drawing order. Each glyph keeps the x it got from its place in the
    // text, and c and d, equal in order, stay in text order.
    font.DrawString(&g, 0, 4, "abcd", Color(100, 100, 100, 100), Rect());
    // b (bucket 0), then c and d (bucket 128), then a (bucket 255); red made 255.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"5,0 4,4 255,100,100,100 m1", "10,0 8,4 255,100,100,100 m1",
                                                   "15,0 12,4 255,100,100,100 m1", "0,0 0,4 255,100,100,100 m1"}));
    // The layer's mode 1 holds for its own blits only; the context's mode is put back.
    EXPECT_EQ(g.GetDrawMode(), kDrawModeNormal);
}

TEST(ImageFontTest, LayersByPointSizeAndTags)
{
    // Both ends of a range count, and an upper end of -1 means no limit: Mid is in at 10 and 12
    // but out at 13, while Big is still in at 1000.
    std::string path = SmallFont("select.txt", Layer("Any") + Layer("Big") + Layer("Mid") + Layer("Bold") +
                                                   Layer("Plain") + "Define Italic 'x';" +
                                                   "LayerPointRange Big 10 -1; LayerPointRange Mid 10 12;"
                                                   "LayerRequireTags Bold ('bold'); LayerExcludeTags Plain (Italic);");
    ImageFont font(static_cast<FontHost*>(nullptr), path);
    ASSERT_TRUE(font.IsLoaded());
    EXPECT_EQ(Names(font), (std::vector<std::string>{"ANY", "PLAIN"}));
    struct Case {
        int size;
        std::vector<std::string> layers;
    };
    const Case cases[] = {{9, {"ANY", "PLAIN"}},
                          {10, {"ANY", "BIG", "MID", "PLAIN"}},
                          {12, {"ANY", "BIG", "MID", "PLAIN"}},
                          {13, {"ANY", "BIG", "PLAIN"}},
                          {1000, {"ANY", "BIG", "PLAIN"}}};
    for (const Case& c : cases) {
        font.SetPointSize(c.size);
        // A new size or tag only makes the selection out of date. ActiveLayers would show the old
        // layers without this call.
        font.EnsureLayers();
        EXPECT_EQ(Names(font), c.layers) << c.size;
    }
    // Size 0 lies below both ranges, so Big and Mid drop out and only the tags decide from here
    // on.
    font.SetPointSize(0);
    EXPECT_TRUE(font.AddTag("Bold"));
    // Tags are compared without regard to case, and adding one already there is refused.
    EXPECT_FALSE(font.AddTag("BOLD"));
    EXPECT_TRUE(font.HasTag("bold"));
    font.EnsureLayers();
    EXPECT_EQ(Names(font), (std::vector<std::string>{"ANY", "BOLD", "PLAIN"}));
    // The excluded tag list holds the define's value as written, quotes and all.
    EXPECT_TRUE(font.AddTag("'x'"));
    font.EnsureLayers();
    EXPECT_EQ(Names(font), (std::vector<std::string>{"ANY", "BOLD"}));
    EXPECT_TRUE(font.RemoveTag("bold"));
    EXPECT_FALSE(font.RemoveTag("bold"));
    EXPECT_EQ(font.tags, (std::vector<std::string>{"'X'"}));
    font.EnsureLayers();
    // Plain stays out because the tag 'X' is still set; removing "bold" affects only the layer
    // that required it.
    EXPECT_EQ(Names(font), (std::vector<std::string>{"ANY"}));
}

TEST(ImageFontTest, ScaledStripsAndMetrics)
{
    // The layer's point size equals the default size, so the font starts at a factor of 1 and the
    // later size of 30 gives exactly 1.5.
    std::string path = SmallFont("scaled.txt", Layer("Main") +
                                                   "LayerSetPointSize Main 20; SetDefaultPointSize 20;"
                                                   "LayerSetHeight Main 6; LayerSetAscentPadding Main 2;"
                                                   "LayerSetKerningPairs Main ('ab') (2); LayerSetSpacing Main 1;");
    ImageFont font(static_cast<FontHost*>(nullptr), path);
    ASSERT_TRUE(font.IsLoaded());
    ASSERT_EQ(font.ActiveLayers().size(), 1u);
    const ActiveFontLayer* active = font.ActiveLayers()[0];
    // At a factor of 1 the layer's own image is used directly and must not be freed by the active
    // layer.
    EXPECT_FALSE(active->ownsImage);
    EXPECT_EQ(active->image, active->layer->image.GetImage());
    // Kerning and spacing apply between two characters, not after the last, so spacing counts once
    // here.
    EXPECT_EQ(font.StringWidth("ab"), 5 + 5 + 2 + 1);
    EXPECT_EQ(font.Height(), 6);
    EXPECT_EQ(font.AscentPadding(), 2);

    font.SetPointSize(30);
    EXPECT_EQ(font.Height(), 6);        // not selected again until measured or drawn
    EXPECT_EQ(font.CharWidth('a'), 7);  // trunc(5 x 1.5)
    EXPECT_EQ(font.Height(), 9);
    EXPECT_EQ(font.Ascent(), 6);
    EXPECT_EQ(font.AscentPadding(), 3);
    // Fetched again because the selection for the new size has replaced what the earlier pointer
    // described.
    active = font.ActiveLayers()[0];
    ASSERT_TRUE(active->ownsImage);
    EXPECT_EQ(active->glyphRects['a'].x, 0);
    EXPECT_EQ(active->glyphRects['a'].width, 6);
    EXPECT_EQ(active->glyphRects['b'].x, 6);
    // Four cells of trunc(4 x 1.5) = 6 pixels side by side; the scaled strip is packed anew and
    // its rectangles are no longer those of the sheet.
    EXPECT_EQ(active->image->GetWidth(), 24);
    EXPECT_EQ(active->image->GetHeight(), 6);
    // Measured: 7 + 7 + trunc(3 x 1.5); drawn: the same.
    EXPECT_EQ(font.StringWidth("ab"), 18);
    BlitLog log(60, 20);
    Graphics g(&log);
    int width = 0;
    std::vector<Rect> rects;
    font.DrawStringWithRects(&g, 0, 10, "ab", Color::White, Rect(), &rects, &width);
    EXPECT_EQ(width, 18);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[1].x, 11);  // 7 + trunc(3 x 1.5)
    EXPECT_EQ(rects[1].y, 4);   // 10 - trunc(4 x 1.5)
    EXPECT_EQ(rects[1].width, 6);
    ASSERT_EQ(log.sources.size(), 2u);
    EXPECT_EQ(log.sources[0], active->image);

    // A copy made while current owns a strip of its own.
    ImageFont copy(font);
    EXPECT_EQ(copy.GetFontData(), font.GetFontData());
    // The copy shares the parsed data by reference count, but not the scaled strip: each font
    // frees its own, so a shared one would be freed twice.
    EXPECT_EQ(font.GetFontData()->refCount, 2);
    ASSERT_EQ(copy.ActiveLayers().size(), 1u);
    EXPECT_TRUE(copy.ActiveLayers()[0]->ownsImage);
    EXPECT_NE(copy.ActiveLayers()[0]->image, active->image);
    EXPECT_EQ(copy.StringWidth("ab"), 18);

    font.SetScale(2.0);
    font.SetPointSize(20);
    // The scale multiplies the point size factor: 20 / 20 x 2 = 2, so 5 becomes 10. The clone must
    // carry both values to measure the same.
    EXPECT_EQ(font.CharWidth('a'), 10);
    std::unique_ptr<Font> clone(font.Clone());
    EXPECT_EQ(clone->CharWidth('a'), 10);
}

TEST(ImageFontTest, EmptyTextUnloadedFontsAndThePoolLimit)
{
    std::string path = SmallFont("pool.txt", Layer("Main"));
    ImageFont font(static_cast<FontHost*>(nullptr), path);
    BlitLog log(40, 10);
    Graphics g(&log);
    int width = -1;
    // A leftover rectangle and a width of -1 show that the call resets both outputs even when
    // there is nothing to draw.
    std::vector<Rect> rects{Rect(1, 1, 1, 1)};
    font.DrawStringWithRects(&g, 0, 4, "", Color::White, Rect(), &rects, &width);
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(rects.empty());
    EXPECT_TRUE(log.calls.empty());

    ImageFont missing(static_cast<FontHost*>(nullptr), LumoTest::FontTestFolder() + "/missing.txt");
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.StringWidth("abc"), 0);
    width = -1;
    // A font that failed to load still writes the width, so callers need not check IsLoaded before
    // measuring.
    missing.DrawStringWithRects(&g, 0, 4, "abc", Color::White, Rect(), &rects, &width);
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(log.calls.empty());

    // More glyphs than the pool holds: the rest is neither drawn nor counted.
    const std::string longText(ImageFont::kMaxGlyphDrawCommands + 100, 'a');
    font.DrawStringWithRects(&g, 0, 4, longText, Color::White, Rect(), &rects, &width);
    EXPECT_EQ(rects.size(), static_cast<size_t>(ImageFont::kMaxGlyphDrawCommands));
    EXPECT_EQ(width, 5 * ImageFont::kMaxGlyphDrawCommands);
}

TEST(ImageFontTest, WidthsFileFont)
{
    MemoryImage strip(static_cast<ImageRegistry*>(nullptr));
    strip.Create(12, 8);
    std::string widths = LumoTest::WriteFontTestFile("font-widths.txt", "3 6\na 4\nb 5\nc 3\n");
    // The first line of the widths file gives the space width 3 and the ascent 6; the height is
    // the strip's own 8. The glyphs lie side by side in file order, 4 + 5 + 3 = 12 pixels. The
    // font uses the strip itself, not a copy, so the strip has to outlive it.
    ImageFont font(&strip, widths);
    ASSERT_TRUE(font.IsLoaded());
    EXPECT_EQ(font.Ascent(), 6);
    EXPECT_EQ(font.Height(), 8);
    EXPECT_EQ(font.StringWidth("ABC a"), 4 + 5 + 3 + 3 + 4);
    BlitLog log(40, 10);
    Graphics g(&log);
    font.DrawString(&g, 0, 6, "Ab", Color::White, Rect());
    // Capitals are drawn with the lower-case glyphs: b's source starts at 4, after a's width.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"0,0 0,4 255,255,255,255 m0", "4,0 4,5 255,255,255,255 m0"}));
    EXPECT_EQ(log.sources[0], &strip);
}

// As a signed char, 0xE9 is -23 and would index before the start of a table, so each lookup has to
// convert to unsigned first.
TEST(ImageFontTest, HighBytesIndexTablesAsUnsigned)
{
    std::string path = SmallFont("high.txt", Layer("Main") +
                                                 "LayerSetImageMap Main ('\xE9') ((8 0 4 4));"
                                                 "LayerSetCharWidths Main ('\xE9' '\xFF') (6 3);"
                                                 "LayerSetKerningPairs Main ('\xE9\xFF' '\xFF\xE9') (-2 1);"
                                                 "SetCharMap ('\xC9') ('\xE9');");
    ImageFont font(static_cast<FontHost*>(nullptr), path);
    ASSERT_TRUE(font.IsLoaded());
    // The character map comes before widths and kerning: 0xC9 turns into 0xE9, whose pair with
    // 0xFF takes off 2.
    EXPECT_EQ(font.StringWidth("\xC9\xFF"), 6 + 3 - 2);
    EXPECT_EQ(font.KernedCharWidth('\xE9', '\xFF'), 6 + 1);
    BlitLog log(40, 10);
    Graphics g(&log);
    int width = 0;
    std::vector<Rect> rects;
    font.DrawStringWithRects(&g, 0, 4, "\xC9\xFF", Color::White, Rect(), &rects, &width);
    EXPECT_EQ(width, 7);
    // A character without an image still advances the pen and gets a rectangle, so there can be
    // more rectangles than blits.
    EXPECT_EQ(rects.size(), 2u);
    ASSERT_EQ(log.calls.size(), 1u);  // 0xFF has no image rectangle
    EXPECT_EQ(log.calls[0], "0,0 8,4 255,255,255,255 m0");
}
