/*
 * Tests the reading of settings text in two layers. The parser turns bytes, plain or UTF-16, into
 * key and value pairs handed to a callback; the configuration takes such pairs, fills its fields
 * and reports whether both addresses are present. The helpers here collect the callback's pairs in
 * order and build UTF-16 input.
 */
#include "ranklet/IniParser.h"
#include "ranklet/LibraryConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Lumo {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The pairs go into a vector and not a map, because order and repeated keys are part of what is
// tested. The callback has no captures, so the vector reaches it through the user pointer.
Pairs Parse(const std::string& text)
{
    Pairs pairs;
    ParseIniText(
        reinterpret_cast<const uint8_t*>(text.data()), text.size(),
        [](const std::string& key, const std::string& value, void* user) {
            static_cast<Pairs*>(user)->emplace_back(key, value);
        },
        &pairs);
    return pairs;
}

// Writes the byte order mark and then each unit low byte first.
std::string Utf16(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

TEST(IniParser, LinesKeysAndValues)
{
    struct Case {
        const char* text;
        Pairs expected;
    };
    // Points that are easy to break: unquoted values lose trailing spaces but keep tabs; in quotes
    // a double slash becomes one and a backslash escapes; an unclosed quote drops the pair; text
    // after a closing quote is read as another pair; comment marks count just at the start of a
    // line.
    const Case cases[] = {
        {"GName = My Game   \n", {{"GName", "My Game"}}},
        {"GName= \"a//b\"\n", {{"GName", "a/b"}}},
        {"GName=\"a\\\\b\\\"c\"", {{"GName", "a\\b\"c"}}},
        {"GameVer=\n", {{"GameVer", ""}}},
        {"GameVer=", {{"GameVer", ""}}},
        {"HScoreUrl=host/path   ", {{"HScoreUrl", "host/path"}}},
        {"# c\n; c\n// c\n\\\\ c\n  a=1\r\nb=2", {{"a", "1"}, {"b", "2"}}},
        {"x=1 # not a comment\n", {{"x", "1 # not a comment"}}},
        {"/a=1\n\\b=2\n", {{"/a", "1"}, {"\\b", "2"}}},
        {"nokey\nk=\"unclosed", {}},
        {"k=\"v\" rest=1\n", {{"k", "v"}, {"rest", "1"}}},
        {"tab=\tx\t\n", {{"tab", "\tx\t"}}},
        {"a = 1\na = 2\n", {{"a", "1"}, {"a", "2"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << c.text;
}

TEST(IniParser, Utf16TextIsConvertedWithItsCodePage)
{
    // "//CodePage 1251" names the code page and is itself a comment.
    EXPECT_EQ(Parse(Utf16(u"//CodePage 1251\r\nGName=\u0418\u0433\u0440\u0430\r\n")),
              (Pairs{{"GName", "\xC8\xE3\xF0\xE0"}}));
    // With no code page named, the euro sign becomes 0x80, as in Windows-1252.
    EXPECT_EQ(Parse(Utf16(u"GName=Caf\u00E9 \u20AC\r\n")), (Pairs{{"GName", "Caf\xE9 \x80"}}));
    // The number may be hexadecimal: 0xFDE9 is 65001, UTF-8, so one letter becomes two bytes.
    EXPECT_EQ(Parse(Utf16(u"//codepage 0xFDE9\nGName=\u00E9\n")), (Pairs{{"GName", "\xC3\xA9"}}));
    // A lone mark, or an odd byte at the end, is harmless.
    EXPECT_EQ(Parse("\xFF\xFE"), Pairs{});
    EXPECT_EQ(Parse(Utf16(u"a=b") + "x"), (Pairs{{"a", "b"}}));
}

TEST(LibraryConfig, KeysFillTheirFields)
{
    const std::string text =
        "hscoreurl=table.example/top\n"
        "HScorePostUrl=post.example/in\n"
        "GName=Birds\n"
        "GameVer=1.2.3.4.5.6\n"
        "HScoreVer=  -17x\n"
        "HScoreLvl=Easy\n"
        "HScoreLvl3=Hard\n"
        "HScoreLvl12=Expert\n"
        "HScoreLvl-1=Master\n"
        "Unknown=1\n";
    LibraryConfig config;
    EXPECT_TRUE(config.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    // The key in the text is in lower case, so names match without regard to case.
    EXPECT_EQ(config.HScoreUrl, "table.example/top");
    EXPECT_EQ(config.HScorePostUrl, "post.example/in");
    EXPECT_EQ(config.GName, "Birds");
    // Cut to 8 characters, which leaves the trailing dot.
    EXPECT_EQ(config.GameVer, "1.2.3.4.");
    // Leading spaces are skipped and the number ends at the first character that is not a digit.
    EXPECT_EQ(config.HScoreVer, -17);
    // A level key without a number means index 0, while the -1 further on ends up at index 9
    // instead of outside the array.
    EXPECT_EQ(config.HScoreLvl[0], "Easy");
    EXPECT_EQ(config.HScoreLvl[3], "Hard");
    EXPECT_EQ(config.HScoreLvl[9], "Master");
    EXPECT_EQ(config.ReportKey, LibraryConfig::kDefaultReportKey);
}

TEST(LibraryConfig, EnabledOnlyWithBothAddresses)
{
    const std::pair<std::string, bool> cases[] = {
        {"HScoreUrl=a\nHScorePostUrl=b\n", true},
        {"HScoreUrl=a\n", false},
        {"HScorePostUrl=b\n", false},
        {"HScoreUrl=a\nHScorePostUrl=\n", false},
        {"", false},
    };
    for (const auto& [text, enabled] : cases) {
        LibraryConfig config;
        // An address that is present but empty counts as missing.
        EXPECT_EQ(config.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size()), enabled) << text;
        EXPECT_EQ(config.GameVer, "0");
    }
}

TEST(LibraryConfig, NumbersSaturate)
{
    EXPECT_EQ(ParseDecimal("99999999999"), INT32_MAX);
    EXPECT_EQ(ParseDecimal("-99999999999"), INT32_MIN);
    // The lowest value fits exactly and must not be taken for an overflow, though its positive
    // counterpart would not fit.
    EXPECT_EQ(ParseDecimal("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseDecimal("abc"), 0);
    EXPECT_EQ(ParseDecimal(" +42 "), 42);
}

}  // namespace
}  // namespace Lumo
