// Live value tweaking: the value parsers, the site text's suffix, the marker search, a
// reread of a temporary source whose sites are laid out here, and the scan finding the
// sites declared in this file. The site registry lives for the whole process, so a test
// that rereads takes every file but its own out of use first, and reads from a working
// folder where its file names lead to its files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/TweakSite.h"
#include "app/ValueTweaker.h"
#include "platform/testing.h"

namespace VT = Lumo::ValueTweaker;

namespace {

std::string Box(int index, bool caption = false)
{
    char text[2048] = {};
    if (caption)
        PlatformTestMessageBoxCaption(index, text, sizeof text);
    else
        PlatformTestMessageBoxText(index, text, sizeof text);
    return text;
}

// Site records as the declaring construct lays them out, in one writable block.
struct SiteBlock {
    std::vector<uint8_t> bytes;
    std::vector<size_t> offsets;

    void Add(const std::string& file, int counter, int line)
    {
        offsets.push_back(bytes.size());
        const std::string text = file + std::to_string(counter) + "," + std::to_string(line);
        bytes.insert(bytes.end(), {1, 0, 0, 0, 0});
        bytes.insert(bytes.end(), VT::kMarker, VT::kMarker + VT::kMarkerLength);
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        bytes.insert(bytes.end(), {0x55, 0x55, 0x55});  // whatever lies between sites
    }
    uint8_t* Site(size_t index) { return bytes.data() + offsets[index]; }
    VT::Range All() const { return VT::Range{bytes.data(), bytes.size()}; }
};

int TweakedAnswer() { return M(41); }
const int kTweakedLine = __LINE__ - 1;
int TweakedNumberedAnswer() { return M7(43); }
const int kTweakedNumberedLine = __LINE__ - 1;

// A folder from which this file's name as compiled (__FILE__, which may be relative to
// the folder the compiler ran in) names this file: the nearest folder above the file
// that does. A reread opens the names from the working folder, which an application's
// Init moves to its program's folder.
std::string FolderOfTheCompiledName()
{
    const std::string self = std::string(LUMO_SOURCE_DIR) + "/tests/app/ValueTweaker_test.cpp";
    char* real = realpath(self.c_str(), nullptr);
    const std::string target = real ? real : "";
    std::free(real);
    for (std::string folder = self.substr(0, self.rfind('/')); !folder.empty();
         folder = folder.substr(0, folder.rfind('/'))) {
        char* resolved = realpath((folder + "/" + __FILE__).c_str(), nullptr);
        const bool names = resolved && target == resolved;
        std::free(resolved);
        if (names)
            return folder;
    }
    return "/";
}

// Leaves in use only the given file (none for an empty key), whatever other tests of
// this process have put in use.
void UseOnly(const std::string& key)
{
    for (auto& [file, entry] : VT::SiteRegistry())
        entry.inUse = entry.inUse && file == key;
}

}  // namespace

TEST(ValueTweaker, ValuesParseAsTextIntegerOrReal)
{
    VT::NamedConstants()["SPEED"] = 7;
    struct Case {
        const char* text;  // what follows the opening parenthesis
        bool isText;
        std::string textValue;
        bool isInteger;
        int32_t integer;
        bool isReal;
        double real;
    };
    const Case cases[] = {
        {"12)", false, "", true, 12, true, 12.0},
        {"1.5f)", false, "", false, 0, true, 1.5},
        {"-2.25) + 1", false, "", false, 0, true, -2.25},
        {"\"a\\tb\")", true, "a\tb", false, 0, false, 0},
        {"\"q\\\"\\\\\\n\"  )", true, "q\"\\\n", false, 0, false, 0},
        {"-0x10)", false, "", false, 0, false, 0},
        {"0x1F)", false, "", true, 31, false, 0},
        {"-7)", false, "", true, -7, true, -7.0},
        {"SPEED)", false, "", true, 7, false, 0},
        {"UNKNOWN)", false, "", false, 0, false, 0},
        {"\"bad \\q escape\")", false, "", false, 0, false, 0},
        {"\"never closed)", false, "", false, 0, false, 0},
        {"12", false, "", false, 0, false, 0},
        {"12 )", false, "", false, 0, false, 0},
        {")", false, "", false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = "unchanged";
        int32_t integer = -1;
        double real = -1;
        EXPECT_EQ(VT::ParseStringValue(c.text, text), c.isText);
        if (c.isText) {
            EXPECT_EQ(text, c.textValue);
        }
        EXPECT_EQ(VT::ParseIntValue(c.text, integer), c.isInteger);
        EXPECT_EQ(integer, c.integer);  // 0 on failure
        EXPECT_EQ(VT::ParseDoubleValue(c.text, real), c.isReal);
        EXPECT_EQ(real, c.real);
    }
}

TEST(ValueTweaker, TheSiteTextSplitsIntoFileCounterAndLine)
{
    struct Case {
        const char* text;
        bool ok;
        const char* key;
        int32_t counter;
        int32_t line;
    };
    const Case cases[] = {
        {"/src/game/Bird.cpp12,345", true, "/src/game/Bird.cpp", 12, 345},
        {"c:\\src\\a.h0,1", true, "c:\\src\\a.h", 0, 1},
        {"/src/a.cpp12", false, "", 0, 0},    // no line
        {"/src/a.cpp,12", false, "", 0, 0},   // no counter
        {"/src/a.cpp1,2x", false, "", 0, 0},  // not ending in a digit
        {"12,34", false, "", 0, 0},           // nothing before the numbers
        {"", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string key;
        int32_t counter = -1;
        int32_t line = -1;
        ASSERT_EQ(VT::StripCounterSuffix(c.text, key, counter, line), c.ok);
        if (c.ok) {
            EXPECT_EQ(key, c.key);
            EXPECT_EQ(counter, c.counter);
            EXPECT_EQ(line, c.line);
        }
    }
}

TEST(ValueTweaker, FindInRangeLooksFromTheStartGiven)
{
    const std::string text = "xxLUMOMODVALyyLUMOMODVAL";
    const VT::Range range{reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    EXPECT_EQ(VT::FindInRange("LUMOMODVAL", range, 0), std::optional<size_t>(2));
    EXPECT_EQ(VT::FindInRange("LUMOMODVAL", range, 3), std::optional<size_t>(14));
    EXPECT_EQ(VT::FindInRange("LUMOMODVAL", range, 15), std::nullopt);
    // A marker cut by the end of the range is not there.
    EXPECT_EQ(VT::FindInRange("LUMOMODVAL", VT::Range{range.start, text.size() - 1}, 3), std::nullopt);
}

// The source is read with its strings and comments understood: tokens in them are not
// tokens, two on a line take that line's sites in counter order, a token at the very
// start of a line is not one, "M" with one digit 1 to 9 is one, and an "M" after a
// letter is none.
TEST(ValueTweaker, ARereadGivesTheSitesTheirEditedValues)
{
    LumoTest::TestFolder();
    PlatformTestClearMessageBoxes();
    const std::string file = LumoTest::TestFolder() + "/Tweaked.cpp";
    UseOnly(file);
    const std::string source =
        "// the first line: M(99) is in a comment\n"
        "int a = M(12) + M(1.5f);\n"
        "const char* s = \"M(7) is text \\\" still\"; /* M(8) starts\n"
        "a block M(9) */ const char* t = M(\"a\\tb\");\n"
        "M(5);\n"
        "int b = SUM(30) + M2(4) + AM3(60) + M9(\"nine\") + M0(70);\n";
    LumoTest::WriteFileBytes(file, std::vector<uint8_t>(source.begin(), source.end()));

    SiteBlock block;
    block.Add(file, 2, 2);
    block.Add(file, 1, 2);
    block.Add(file, 3, 4);
    block.Add(file, 4, 5);
    block.Add(file, 5, 6);
    block.Add(file, 6, 6);
    block.Add(file, 7, 6);
    ASSERT_TRUE(VT::ScanForMarkers(block.All()));
    ASSERT_EQ(VT::SiteRegistry()[file].sites.size(), 7u);
    // The first site evaluated puts its file in use.
    VT::ValueRecord* first = VT::RegisterOnFirstUse(block.Site(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(block.Site(1)[0], 0);
    EXPECT_FALSE(first->overridden);

    ASSERT_TRUE(VT::RereadSources());
    EXPECT_EQ(PlatformTestMessageBoxCount(), 0);
    VT::ValueRecord* second = VT::RecordOf(block.Site(0));
    VT::ValueRecord* text = VT::RecordOf(block.Site(2));
    ASSERT_NE(second, nullptr);  // registered by the reread
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(first->overridden);
    EXPECT_EQ(first->intValue, 12);  // counter 1, the line's first token
    EXPECT_EQ(first->realValue, 0.0);
    EXPECT_EQ(second->intValue, 0);
    EXPECT_EQ(second->realValue, 1.5);
    EXPECT_EQ(text->textValue, "a\tb");
    EXPECT_EQ(VT::RecordOf(block.Site(3)), nullptr);  // "M(" opening the line
    // Line 6: "SUM(", "AM3(" and "M0(" are no tokens; "M2(" and "M9(" take its sites.
    VT::ValueRecord* numbered = VT::RecordOf(block.Site(4));
    VT::ValueRecord* nine = VT::RecordOf(block.Site(5));
    ASSERT_NE(numbered, nullptr);
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(numbered->intValue, 4);
    EXPECT_EQ(nine->textValue, "nine");
    EXPECT_EQ(VT::RecordOf(block.Site(6)), nullptr);  // more sites than tokens on the line

    // Nothing changed since: the warning lists the file, and the values stay.
    EXPECT_FALSE(VT::RereadSources());
    ASSERT_EQ(PlatformTestMessageBoxCount(), 1);
    EXPECT_EQ(Box(0, true), "MODVAL WARNING!");
    EXPECT_EQ(Box(0), "WARNING: No file changes detected.  Files parsed: \r\n  " + file);
    EXPECT_EQ(first->intValue, 12);

    // Errors stop the reread with their message; what was stored stays.
    struct Broken {
        const char* source;
        const char* caption;
        std::string message;
    };
    const Broken broken[] = {
        {"int a = M(12) + M(abc);\n", "MODVAL ERROR", "ERROR in " + file + " on line 2.  Parsing Error."},
        {"int a = M(3);\nconst char* s = \"open;\n", "MODVAL ERROR",
         "ERROR in " + file + " on line 3: Error parsing quotes"},
        {nullptr, "MODVAL ERROR!", "ERROR: Unable to open " + file + " for reparsing."},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.message);
        PlatformTestClearMessageBoxes();
        if (b.source) {
            const std::string text = std::string("// edited\n") + b.source;
            LumoTest::WriteFileBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
        } else {
            std::remove(file.c_str());
        }
        EXPECT_FALSE(VT::RereadSources());
        ASSERT_EQ(PlatformTestMessageBoxCount(), 1);
        EXPECT_EQ(Box(0, true), b.caption);
        EXPECT_EQ(Box(0), b.message);
    }
    EXPECT_EQ(first->intValue, 3);  // the second case stored line 2's first token before failing
}

// The program's own data holds the sites its code declares; a site reads as its literal
// until a reread stores the value its source line holds, even when the file is older
// than the program.
TEST(ValueTweaker, TheScanFindsASiteDeclaredHere)
{
    PlatformTestClearMessageBoxes();
    UseOnly("");
    ASSERT_TRUE(VT::ScanImageMemory());
    const auto found = VT::SiteRegistry().find(__FILE__);
    ASSERT_NE(found, VT::SiteRegistry().end());
    for (int line : {kTweakedLine, kTweakedNumberedLine}) {
        bool seen = false;
        for (const auto& [counter, site] : found->second.sites)
            seen = seen || site.line == line;
        EXPECT_TRUE(seen) << line;
    }

    EXPECT_EQ(TweakedAnswer(), 41);
    EXPECT_EQ(TweakedNumberedAnswer(), 43);
    EXPECT_TRUE(found->second.inUse);
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(FolderOfTheCompiledName().c_str()), 0);
    EXPECT_FALSE(VT::RereadSources());  // the source is older than the program
    EXPECT_EQ(chdir(previous), 0);
    std::free(previous);
    EXPECT_EQ(Box(0, true), "MODVAL WARNING!");
    EXPECT_EQ(Box(0), std::string("WARNING: No file changes detected.  Files parsed: \r\n  ") + __FILE__);
    EXPECT_EQ(TweakedAnswer(), 41);
    EXPECT_EQ(TweakedNumberedAnswer(), 43);
    for (int line : {kTweakedLine, kTweakedNumberedLine}) {
        bool overridden = false;
        for (const auto& [counter, site] : found->second.sites)
            if (site.line == line)
                overridden = VT::RecordOf(site.site) && VT::RecordOf(site.site)->overridden;
        EXPECT_TRUE(overridden) << line;
    }
}
