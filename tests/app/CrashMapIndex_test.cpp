// Map-file annotation of crash reports: which map lines are read, and which logical
// addresses become which names and source lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/CrashMapIndex.h"

using Lumo::CrashMapIndex;

namespace {

// A public-symbol line: the name starts at column 21.
std::string Symbol(const char* address, const char* name)
{
    return std::string(" ") + address + "       " + name + "   00401010 f   main.obj";
}

// Four line records of 20 characters each ("%6d %04X:%08X").
std::string Records(int line, unsigned segment, unsigned offset, int count = 4)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        char record[32];
        std::snprintf(record, sizeof record, "%6d %04X:%08X", line + i, segment, offset + 0x10u * i);
        text += record;
    }
    return text;
}

const std::string kMap = Symbol("0001:00000000", "_ZN4Lumo3App4InitEv") + "\r\n" + Symbol("0001:00000100", "main") +
                         "\r\n" + Symbol("0001:00000200", "end_of_text") + "\r\n" +
                         Symbol("0002:00000040", "data_start") + "\r\n" + Symbol("0002:00000080", "data_end") + "\r\n" +
                         "Line numbers for main.obj(src/main.cpp) segment .text\r\n" + Records(10, 1, 0x100) + "\r\n" +
                         Records(90, 1, 0x180, 3) + " " + "\r\n" + Records(95, 1, 0x1C0) + "  \r\n";

}  // namespace

TEST(CrashMapIndexTest, AddressesBecomeNamesAndLines)
{
    CrashMapIndex index;
    index.Read(kMap);
    EXPECT_EQ(index.symbols.size(), 5u);
    // The 79- and 82-character lines under the heading are not records.
    EXPECT_EQ(index.lines.size(), 4u);
    struct Case {
        const char* report;
        const char* annotated;
    };
    const Case cases[] = {
        {"at 0001:00000100 x", "at main\r\n    src/main.cpp line 10 +0x0 x"},
        {"at 0001:00000124", "at main+0x24\r\n    src/main.cpp line 12 +0x4"},
        // Past the last line record: the name alone.
        {"at 0001:00000134", "at main+0x34"},
        {"at 0001:00000008", "at Lumo::App::Init()+0x8"},
        {"at 0002:00000040", "at data_start"},
        // Below its segment's first entry, beyond the last entry, in no segment of the
        // map, or not a whole address: left as it is.
        {"at 0002:00000010", "at 0002:00000010"},
        {"at 0002:00000090", "at 0002:00000090"},
        {"at 0003:00000000", "at 0003:00000000"},
        {"at 0001:0000010", "at 0001:0000010"},
        {"at 0001:0000010G", "at 0001:0000010G"},
        {"0001:00000100 and 0002:00000041", "main\r\n    src/main.cpp line 10 +0x0 and data_start+0x1"},
    };
    for (const Case& c : cases) {
        std::string report = c.report;
        index.Annotate(report);
        EXPECT_EQ(report, c.annotated) << c.report;
    }
}

TEST(CrashMapIndexTest, NamesThatLookLikeAddressesAreNotAnnotatedAgain)
{
    CrashMapIndex index;
    index.Read(Symbol("0001:00000000", "0001:00000000") + "\n" + Symbol("0001:00000100", "x") + "\n");
    std::string report = "at 0001:00000000";
    index.Annotate(report);
    EXPECT_EQ(report, "at 0001:00000000");
    report = "at 0001:00000004 0001:00000004";
    index.Annotate(report);
    EXPECT_EQ(report, "at 0001:00000000+0x4 0001:00000000+0x4");
}

TEST(CrashMapIndexTest, LinesThatAreNotSymbolsOrRecords)
{
    CrashMapIndex index;
    index.Read(
        // Column 20 not a space; no space after the name; not hex.
        " 0001:00000000      Xname rest\n 0001:00000010       nameWithoutEnd\n 00G1:00000020       g rest\n"
        // Records before any heading, and under a heading without a file.
        + Records(1, 1, 0) + "\nLine numbers for nothing\n" + Records(5, 1, 0) + "\n");
    EXPECT_TRUE(index.symbols.empty());
    EXPECT_TRUE(index.lines.empty());
}

TEST(CrashMapIndexTest, ParseHexTakesOnlyHexDigits)
{
    struct Case {
        const char* text;
        bool parsed;
        uint32_t value;
    };
    const Case cases[] = {{"", true, 0},    {"0001", true, 1}, {"aBcD1234", true, 0xABCD1234},
                          {" 1", false, 0}, {"1g", false, 0},  {"-1", false, 0}};
    for (const Case& c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(CrashMapIndex::ParseHex(c.text, value), c.parsed) << c.text;
        if (c.parsed) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}
