// Font descriptor commands, their error texts and the legacy widths files.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FontTestFiles.h"
#include "fonts/FontData.h"
#include "fonts/FontHost.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "graphics/TestImageRegistry.h"
#include "support/Golden.h"

using namespace Lumo;

namespace {

// The application's side of the fonts: it keeps the error texts shown and a shared
// image table by path, as the application does.
class RecordingHost : public FontHost, public LumoTest::TestImageRegistry {
public:
    // The records hold bare image pointers that AcquireSharedImage took over, so the table deletes
    // the images itself. Fonts must be gone by then; TearDown releases the fixture's font before
    // app is destroyed.
    ~RecordingHost() override
    {
        for (auto& entry : shared)
            delete entry.second->image;
    }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    HWND MainWindow() const override { return nullptr; }
    // The first request for a path and variant makes the record and loads the file; later ones get
    // the same record with created = false. A failed load also leaves its record, without a loaded
    // image, so the file is not tried again.
    void AcquireSharedImage(const std::string& path, const std::string& variant, bool& created, ImageHandle& handle,
                            uint32_t) override
    {
        ++acquired;
        auto& record = shared[path + "|" + variant];
        created = !record;
        if (created) {
            record = std::make_unique<CountedImage>();
            ImageHandle loaded;
            bool fresh = false;
            if (FontData::LoadImageFromFile(this, path, loaded, fresh)) {
                record->image = loaded.unshared;  // the table owns it from here
                // The handle would otherwise delete the image when it goes out of scope at the end
                // of this block.
                loaded.ownsUnshared = false;
            }
        }
        handle = record.get();
    }
    std::vector<std::string> errors;
    std::map<std::string, std::unique_ptr<CountedImage>> shared;
    int acquired = 0;
};

// A 40 x 20 glyph sheet file of a few colours.
std::string WriteSheet()
{
    std::vector<uint32_t> pixels(40 * 20, 0xFF00FF00u);
    return LumoTest::WriteArgbPng(LumoTest::FontTestFolder() + "/sheet.png", pixels.data(), 40, 20)
               ? LumoTest::FontTestFolder() + "/sheet.png"
               : std::string();
}

class FontDataTest : public ::testing::Test {
protected:
    // The font is set up by hand, without Load, so that single commands can run. The path only
    // needs the right folder, because image names are looked up beside it; font.txt itself is
    // never written. The AddRef here pairs with the Release in TearDown.
    void SetUp() override
    {
        data = new FontData();
        data->AddRef();
        data->host = &app;
        data->path = LumoTest::FontTestFolder() + "/font.txt";
    }
    void TearDown() override { data->Release(); }

    // Runs the commands; the texts shown (without the file prefix) land in errors().
    bool Run(const std::string& text)
    {
        app.errors.clear();
        return data->RunCommandLine(text);
    }
    const std::vector<std::string>& errors() const { return app.errors; }
    // Index keys are the upper-case names, so callers pass "MAIN" for a layer created as Main;
    // at() throws for an unknown key.
    GlyphLayer& Layer(const std::string& name) { return *data->layerIndex.at(name); }

    RecordingHost app;
    FontData* data = nullptr;
};

}  // namespace

TEST_F(FontDataTest, CommandErrorsTable)
{
    ASSERT_TRUE(Run("CreateLayer Main"));
    struct Case {
        const char* command;
        std::vector<std::string> errors;
    };
    // Where a row has two texts, the lookup reported first and the command then refused the
    // parameter. Layer names ignore case, so "main" clashes with Main. A character must be a
    // string of length one and a kerning entry one of length two. A colour multiplier needs four
    // numbers, as does a rectangle, and 1e300 is refused even though the count is right.
    const Case cases[] = {
        {"NoSuchCommand 1", {"Unknown Command"}},
        {"(x) 1", {"Missing Command"}},
        {"CreateLayer", {"Invalid Number of Parameters"}},
        {"LayerSetHeight Main 1 2", {"Invalid Number of Parameters"}},
        {"CreateLayer main", {"Layer Already Exists"}},
        {"CreateLayer (a)", {"Invalid Paramater Type"}},
        {"LayerSetHeight Other 20", {"Undefined Layer", "Invalid Paramater Type"}},
        {"LayerSetHeight (Main) 20", {"Invalid Paramater Type"}},
        {"LayerSetHeight Main x", {"Invalid Paramater Type"}},
        {"LayerSetDrawMode Main 2", {"Invalid Paramater Type"}},
        {"LayerSetDrawMode Main -1", {"Invalid Paramater Type"}},
        {"Define 5 x", {"Invalid Paramater Type"}},
        {"Define Name (a, missing)", {"Unable to Dereference \"a\""}},
        {"SetCharMap ('a', 'bc') ('x', 'y')", {"Invalid Paramater Type"}},
        {"SetCharMap ('a', 'b') ('x')", {"List Size Mismatch"}},
        {"LayerSetCharWidths Main ('a', 'b') (1)", {"List Size Mismatch"}},
        {"LayerSetCharWidths Main ('ab', 'b') (1)",
         {
             "Invalid Paramater Type",
         }},
        {"LayerSetImageMap Main ('a') ((0 0 1 1))", {"Layer image not set"}},
        {"LayerSetImage Main 'missing.png'",
         {"Failed to Load Image: \"" + LumoTest::FontTestFolder() + "/missing.png\" is missing"}},
        {"LayerSetColorMult Main (1, 0.5, 0)", {"Invalid Paramater Type"}},
        {"LayerSetColorMult Main (1e300, 1, 1, 1)", {"Invalid Paramater Type"}},
        {"LayerSetOffset Main (1, 2, 3)", {"Invalid Paramater Type"}},
        {"LayerSetCharOffsets Main ('a') ((1 2 3))", {"Invalid Paramater Type"}},
        {"LayerSetKerningPairs Main ('A') (1)", {"Invalid Paramater Type"}},
        {"LayerRequireTags Main (x)", {"Unable to Dereference \"x\"", "Invalid Paramater Type"}},
        {"CreateHorzSpanRectList Row (0, 10, 999) (5)", {"Invalid Paramater Type"}},
        {"CreateLayerFrom Copy Nothing", {"Undefined Layer", "Invalid Paramater Type"}},
        {"SetDefaultPointSize Five", {"Invalid Paramater Type"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_FALSE(Run(c.command));
        EXPECT_EQ(errors(), c.errors);
    }
}

TEST_F(FontDataTest, LayerSettings)
{
    ASSERT_TRUE(Run("CreateLayer Main"));
    const char* commands[] = {
        "LayerSetHeight MAIN 20",
        "LayerSetAscent main 15",
        "LayerSetAscentPadding Main 2",
        "LayerSetLineSpacingOffset Main -3",
        "LayerSetSpacing Main 1",
        "LayerSetBaseOrder Main -1",
        "LayerSetPointSize Main 0x14",
        "LayerPointRange Main 10 -1",
        "LayerSetDrawMode Main 1",
        "LayerSetOffset Main (4, -5)",
        "LayerSetColorMult Main (1, 0.5, 0, 1)",
        "LayerSetColorAdd Main 0x80FF0000",
        "LayerRequireTags Main ('bold', Big)",
        "Define Big huge",
        "LayerExcludeTags Main (Big)",
        "SetDefaultPointSize 20",
        "LayerSetCharWidths Main ('a', 'b') (7, 8)",
        "LayerSetCharOrders Main ('a') (3)",
        "LayerSetKerningPairs Main ('AV', 'ab') (-300, 2)",
        "LayerSetCharOffsets Main ('a') ((1, -2))",
    };
    // "Big" is used before it is defined for the required tags: define it first.
    ASSERT_TRUE(Run("Define Big bigger"));
    for (const char* command : commands)
        EXPECT_TRUE(Run(command)) << command;
    GlyphLayer& l = Layer("MAIN");
    EXPECT_EQ(l.height, 20);
    EXPECT_EQ(l.ascent, 15);
    EXPECT_EQ(l.ascentPadding, 2);
    EXPECT_EQ(l.lineSpacingOffset, -3);
    EXPECT_EQ(l.spacing, 1);
    EXPECT_EQ(l.baseOrder, -1);
    EXPECT_EQ(l.pointSize, 20);
    EXPECT_EQ(l.minPointSize, 10);
    EXPECT_EQ(l.maxPointSize, -1);
    EXPECT_EQ(l.drawMode, 1);
    EXPECT_EQ(l.offsetX, 4);
    EXPECT_EQ(l.offsetY, -5);
    // 0.5 becomes 127, since 0.5 * 255 = 127.5 is cut and not rounded.
    EXPECT_EQ(l.colorMult.ToARGB(), Color(255, 127, 0, 255).ToARGB());
    EXPECT_EQ(l.colorAdd.ToARGB(), 0x80FF0000u);
    // Tags are resolved when their command runs: Big is bigger for LayerRequireTags and, once the
    // Define between them has run, huge for LayerExcludeTags.
    EXPECT_EQ(l.requiredTags, (std::vector<std::string>{"BOLD", "BIGGER"}));
    EXPECT_EQ(l.excludedTags, (std::vector<std::string>{"HUGE"}));
    EXPECT_EQ(data->defaultPointSize, 20);
    EXPECT_EQ(l.glyphs['a'].width, 7);
    EXPECT_EQ(l.glyphs['b'].width, 8);
    EXPECT_EQ(l.glyphs['a'].order, 3);
    // Kerning is kept in a signed 8-bit value, so -300 wraps to -300 + 256 = -44, while 2 is
    // stored as given.
    EXPECT_EQ(l.glyphs['A'].kerning['V'], -44);
    EXPECT_EQ(l.glyphs['a'].kerning['b'], 2);
    EXPECT_EQ(l.glyphs['a'].offsetX, 1);
    EXPECT_EQ(l.glyphs['a'].offsetY, -2);

    // A packed colour with a zero top byte is taken as opaque: 0xFF0000 becomes 0xFFFF0000, while
    // 0x80FF0000 above kept its own alpha.
    ASSERT_TRUE(Run("LayerSetColorMult Main 0xFF0000"));
    EXPECT_EQ(l.colorMult.ToARGB(), 0xFFFF0000u);

    // A copy takes every field; the names stay case-insensitive.
    ASSERT_TRUE(Run("CreateLayerFrom Shadow main"));
    GlyphLayer& s = Layer("SHADOW");
    EXPECT_EQ(s.height, 20);
    EXPECT_EQ(s.glyphs['a'].width, 7);
    EXPECT_EQ(s.owner, data);
    EXPECT_EQ(data->layers.size(), 2u);
    EXPECT_EQ(data->layers[1].get(), &s);
}

TEST_F(FontDataTest, DefinesAndCharMap)
{
    // The first list is x, y, an ignored width and the height; the second holds the real widths.
    // Each rectangle starts where the one before it ends: 0, then 0 + 5 = 5, then 5 + 7 = 12. The
    // 999 appears nowhere in the result.
    ASSERT_TRUE(Run("CreateHorzSpanRectList Row (0, 10, 999, 20) (5, 7, 6)"));
    EXPECT_EQ(DescParser::ElementToText(data->FindDefine("row")), "((0, 10, 5, 20), (5, 10, 7, 20), (12, 10, 6, 20))");

    ASSERT_TRUE(Run("Define Five 5"));
    ASSERT_TRUE(Run("Define Copy Five"));
    EXPECT_EQ(DescParser::ElementToText(data->FindDefine("copy")), "5");
    ASSERT_TRUE(Run("Define Quoted 'a b'"));
    // A single quoted token keeps its quotes in the define, whereas the same kind of token inside
    // a list loses them: 'x' becomes x below.
    EXPECT_EQ(DescParser::ElementToText(data->FindDefine("QUOTED")), "'a b'");
    ASSERT_TRUE(Run("Define L (Five, 2, 'x')"));
    EXPECT_EQ(DescParser::ElementToText(data->FindDefine("l")), "(5, 2, x)");
    ASSERT_TRUE(Run("Define L 3"));  // replaces
    EXPECT_EQ(DescParser::ElementToText(data->FindDefine("l")), "3");

    // Int parameters take the raw token only.
    ASSERT_TRUE(Run("CreateLayer Main"));
    EXPECT_FALSE(Run("LayerSetHeight Main Five"));

    // The valid pairs apply even when the command fails.
    EXPECT_FALSE(Run("SetCharMap ('a', 'bc') ('x', 'y')"));
    // The pair 'a' and 'x' is good and applies; 'bc' is too long for one character and is skipped,
    // so b still maps to itself.
    EXPECT_EQ(data->charMap['a'], 'x');
    EXPECT_EQ(data->charMap['b'], 'b');
    ASSERT_TRUE(Run("SetCharMap ('\xE9') ('e')"));
    // The byte must index the map as unsigned: as a signed char it would be -23.
    EXPECT_EQ(data->charMap[0xE9], 'e');
}

TEST_F(FontDataTest, ImageMapBoundsAndDefaultHeight)
{
    std::string sheet = WriteSheet();
    ASSERT_FALSE(sheet.empty());
    ASSERT_TRUE(Run("CreateLayer Main"));
    // The offset must be set before the image map, because the default height is worked out from
    // the rectangles and offsets while LayerSetImageMap runs.
    ASSERT_TRUE(Run("LayerSetCharOffsets Main ('b') ((0, 3))"));
    ASSERT_TRUE(Run("LayerSetImage Main 'sheet.png'"));  // beside the descriptor
    GlyphLayer& l = Layer("MAIN");
    ASSERT_NE(l.image.GetImage(), nullptr);
    EXPECT_EQ(l.image.GetImage()->GetWidth(), 40);
    ASSERT_NE(l.image.AsMemoryImage(), nullptr);
    EXPECT_TRUE(l.image.AsMemoryImage()->InPaletteForm());

    // The first rectangle ends exactly at the right edge, 30 + 10 = 40, which is allowed.
    EXPECT_TRUE(Run("LayerSetImageMap Main ('a', 'b') ((30, 0, 10, 20), (0, 5, 4, 12))"));
    EXPECT_EQ(l.glyphs['a'].imageRect.x, 30);
    EXPECT_EQ(l.glyphs['b'].imageRect.height, 12);
    EXPECT_EQ(l.defaultHeight, 20);  // max(20 + 0, 12 + 3)

    // One pixel too far: 31 + 10 = 41 on a sheet 40 wide.
    EXPECT_FALSE(Run("LayerSetImageMap Main ('a') ((31, 0, 10, 20))"));
    EXPECT_EQ(errors(), (std::vector<std::string>{"Image rectangle out of bounds"}));
    EXPECT_FALSE(Run("LayerSetImageMap Main ('a') ((-1, 0, 1, 1))"));
    EXPECT_FALSE(Run("LayerSetImageMap Main ('a') ((0, 0, 2147483647, 1))"));
    EXPECT_EQ(errors(), (std::vector<std::string>{"Image rectangle out of bounds"}));
    EXPECT_FALSE(Run("LayerSetImageMap Main ('a', 'b') ((0, 0, 1, 1))"));
    EXPECT_EQ(errors(), (std::vector<std::string>{"List Size Mismatch"}));
    // The pair that both lists have was applied although the sizes differ: a now has the 1 x 1
    // rectangle.
    EXPECT_EQ(l.glyphs['a'].imageRect.width, 1);
}

// Glyph sheets come from the application's shared-image table: two fonts over one
// sheet draw from one image, converted to its palette form once, and each font's
// layers hold a share of it until the font goes.
TEST_F(FontDataTest, FontsOverOneSheetShareItsImage)
{
    ASSERT_FALSE(WriteSheet().empty());
    // Shadow copies Main's image handle, so this font holds two shares of the sheet and the other
    // font one.
    const std::string descriptor = "CreateLayer Main; LayerSetImage Main 'sheet.png'; CreateLayerFrom Shadow Main;";
    FontData* first = new FontData();
    first->AddRef();
    FontData* second = new FontData();
    second->AddRef();
    first->Load(LumoTest::WriteFontTestFile("first.txt", descriptor), &app);
    second->Load(LumoTest::WriteFontTestFile("second.txt", "CreateLayer Body; LayerSetImage Body 'sheet.png';"), &app);
    ASSERT_TRUE(first->loaded);
    ASSERT_TRUE(second->loaded);
    // One request for each LayerSetImage; copying a layer adds a share without asking the host.
    EXPECT_EQ(app.acquired, 2);

    Image* image = first->layerIndex.at("MAIN")->image.GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(second->layerIndex.at("BODY")->image.GetImage(), image);
    EXPECT_EQ(first->layerIndex.at("SHADOW")->image.GetImage(), image);
    ASSERT_NE(first->layerIndex.at("MAIN")->image.shared, nullptr);
    EXPECT_EQ(first->layerIndex.at("MAIN")->image.shared, second->layerIndex.at("BODY")->image.shared);
    EXPECT_EQ(first->layerIndex.at("MAIN")->image.shared->refCount, 3);
    ASSERT_NE(first->layerIndex.at("MAIN")->image.AsMemoryImage(), nullptr);
    EXPECT_TRUE(first->layerIndex.at("MAIN")->image.AsMemoryImage()->InPaletteForm());

    // Kept because the layers die with their fonts. The record belongs to app.shared and can still
    // be read afterwards.
    CountedImage* record = first->layerIndex.at("MAIN")->image.shared;
    // Lowered so that only the coming releases can raise it. Dropping the first font takes two
    // shares, 3 - 2 = 1, and leaves the flag down; it goes up when the last share goes.
    app.sharedImagesReleasable = false;
    first->Release();
    EXPECT_EQ(record->refCount, 1);
    EXPECT_FALSE(app.sharedImagesReleasable);
    second->Release();
    EXPECT_EQ(record->refCount, 0);
    EXPECT_TRUE(app.sharedImagesReleasable);  // the application may now sweep it
}

TEST_F(FontDataTest, LoadShowsFileAndLineAndRefusesSecondLoad)
{
    data->Release();
    data = new FontData();
    data->AddRef();
    std::string path =
        LumoTest::WriteFontTestFile("bad.txt", "CreateLayer Main;\n\nCreateLayer\n  main;\nSetDefaultPointSize 3;");
    // Load returns true even though a command failed; loaded tells whether the descriptor ran to
    // its end.
    EXPECT_TRUE(data->Load(path, &app));
    EXPECT_FALSE(data->loaded);
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.errors[0],
              "Font Descriptor Error in " + path + "\r\nLayer Already Exists on Line 3:\r\n\r\nCreateLayer\nmain");
    EXPECT_EQ(data->defaultPointSize, 0);  // never reached
    EXPECT_EQ(data->layers.size(), 1u);    // earlier commands keep their effect

    FontData good;
    std::string goodPath = LumoTest::WriteFontTestFile("good.txt", "SetDefaultPointSize 12");
    EXPECT_TRUE(good.Load(goodPath, nullptr));
    EXPECT_TRUE(good.loaded);
    // A font loads once: both ways of loading refuse a font that is already loaded.
    EXPECT_FALSE(good.Load(goodPath, nullptr));
    EXPECT_FALSE(good.LoadFromWidths(nullptr, goodPath));

    // Without an application errors are not shown anywhere.
    FontData silent;
    silent.Load(LumoTest::WriteFontTestFile("silent.txt", "Nonsense"), nullptr);
    EXPECT_FALSE(silent.loaded);
    EXPECT_EQ(app.errors.size(), 1u);

    // The image map before the image fails.
    FontData early;
    early.Load(LumoTest::WriteFontTestFile("early.txt", "CreateLayer A; LayerSetImageMap A ('a') ((0 0 1 1))"), &app);
    EXPECT_FALSE(early.loaded);
    EXPECT_NE(app.errors.back().find("Layer image not set on Line 1:"), std::string::npos);
}

TEST(FontDataWidths, LegacyWidthsFiles)
{
    // The strip is declared outside the blocks so that it outlives the fonts. Their layers use it
    // directly, without a copy, and must not delete it, as it lives on the stack.
    MemoryImage strip(static_cast<ImageRegistry*>(nullptr));
    strip.Create(30, 9);
    {
        FontData data;
        // The file starts with the width of the space and the ascent. The default height is the
        // strip's own height.
        ASSERT_TRUE(data.LoadFromWidths(&strip, LumoTest::WriteFontTestFile("w1.txt", "5 12")));
        EXPECT_TRUE(data.loaded);
        const GlyphLayer& l = *data.layers[0];
        EXPECT_EQ(l.glyphs[' '].width, 5);
        EXPECT_EQ(l.ascent, 12);
        EXPECT_EQ(l.defaultHeight, 9);
        EXPECT_EQ(l.image.GetImage(), &strip);
        EXPECT_EQ(data.layerIndex.count(""), 1u);
    }
    {
        FontData data;
        // After the two leading numbers come pairs of character and width, on one line or several.
        // Glyphs stand side by side in the strip, so x is the sum of the widths before: a at 0, b
        // at 3, c at 3 + 5 = 8. Each is as tall as the strip.
        ASSERT_TRUE(data.LoadFromWidths(&strip, LumoTest::WriteFontTestFile("w2.txt", "4 7\na 3\nb 5 c 2\n")));
        const GlyphLayer& l = *data.layers[0];
        EXPECT_EQ(l.glyphs['a'].imageRect.x, 0);
        EXPECT_EQ(l.glyphs['b'].imageRect.x, 3);
        EXPECT_EQ(l.glyphs['c'].imageRect.x, 8);
        EXPECT_EQ(l.glyphs['c'].imageRect.width, 2);
        EXPECT_EQ(l.glyphs['c'].imageRect.height, 9);
        EXPECT_EQ(l.glyphs['b'].width, 5);
        // Only lower case listed: upper case maps onto it.
        EXPECT_EQ(data.charMap['A'], 'a');
        // No d was listed, so D has nothing to map onto and stays itself.
        EXPECT_EQ(data.charMap['D'], 'D');
        EXPECT_EQ(data.charMap['a'], 'a');
    }
    {
        FontData data;
        EXPECT_FALSE(data.LoadFromWidths(&strip, LumoTest::FontTestFolder() + "/missing-widths.txt"));
        EXPECT_FALSE(data.loaded);
    }
}
