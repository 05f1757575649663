/*
 * Pins down the results of helpers for text, numbers, paths, files and the data folder. The pure
 * functions run through tables of inputs and expected results, and print the input on a failure so
 * that the bad row can be found. The file tests work in a temporary folder set up and removed
 * around each test, and one of them makes a platform call fail on purpose. The version test
 * changes a process-wide setting and empties it again at the end.
 */
#include "core/Parse.h"
#include "core/Paths.h"
#include "core/Strings.h"
#include "core/SystemVersion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/errors.h"
#include "platform/testing.h"

using namespace Lumo;

namespace {

TEST(CommonStrings, CaseTrimAndWidening)
{
    EXPECT_EQ(ToLowerCase("AbC-Z\xC4"), "abc-z\xC4");  // only A to Z change
    EXPECT_EQ(Trim("  \t a b \r\n"), "a b");
    EXPECT_EQ(Trim(" \t\n "), "");
    EXPECT_EQ(Trim(""), "");

    std::wstring wide = WidenString("A\xE9\xFF");
    ASSERT_EQ(wide.size(), 3u);
    // Bytes above 0x7F must widen without their sign: where char is signed, a plain conversion of
    // 0xE9 would give a negative value or a huge character code.
    EXPECT_EQ(wide[1], static_cast<wchar_t>(0xE9));
    EXPECT_EQ(wide[2], static_cast<wchar_t>(0xFF));
    EXPECT_EQ(WidenStringCopy("xy"), L"xy");
    EXPECT_EQ(StringCopy("copy"), "copy");
}

TEST(CommonStrings, NarrowStringRoundTripsInTheCLocale)
{
    // Passing nullptr queries the locale without changing it. The test stops here if another
    // locale is active, because the conversions below depend on it.
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    EXPECT_EQ(NarrowString(WidenString("A\xE9\xFF")), "A\xE9\xFF");
    // One character without a single-byte form empties the whole result. The "ok" before it is
    // lost too.
    EXPECT_EQ(NarrowString(std::wstring(L"ok") + static_cast<wchar_t>(0x4E2D)), "");
    std::string big(20000, 'q');  // longer than the small conversion buffer
    EXPECT_EQ(NarrowStringCopy(WidenString(big)), big);
}

TEST(CommonStrings, FindIgnoringCase)
{
    struct Case {
        const char* text;
        const char* pattern;
        int32_t expected;
    };
    // An empty pattern is found at 0, except in an empty text, which gives -1. "aaab" with "AAB"
    // needs the search to restart at index 1 after failing on the third character from index 0.
    const Case cases[] = {
        {"Hello World", "world", 6},
        {"Hello World", "HELLO", 0},
        {"abc", "abcd", -1},
        {"abc", "x", -1},
        {"abc", "", 0},
        {"", "", -1},
        {"", "a", -1},
        {"aaab", "AAB", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindIgnoringCase(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
}

TEST(CommonStrings, CompareNoCaseOrdersAsTheCLocaleComparison)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"Loop", "loop", 0}, {"PINGPONG", "pingpong", 0},
        {"abc", "ABD", -1},  {"b", "A", 1},
        {"ab", "abc", -1},   {"", "", 0},
        {"_", "a", -1},      {"_", "A", -1},  // '_' (0x5F) sits below 'a' once A-Z fold
        {"\xC4", "a", 1},                     // bytes compare unsigned; only A to Z fold
    };
    // Reduces the result to -1, 0 or 1, so the test relies on the sign of the comparison and not
    // on its size.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases)
        EXPECT_EQ(sign(CompareNoCase(c.a, c.b)), c.sign) << c.a << " / " << c.b;
}

TEST(CommonStrings, GroupDigits)
{
    struct Case {
        int32_t value;
        const char* expected;
    };
    // Commas go in from the right, in groups of three, and 2147483647 is the longest result at 13
    // characters. Negative values give an empty string, so a caller can't use this for signed
    // amounts.
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {2147483647, "2,147,483,647"},
        {-5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupDigits(c.value), c.expected) << c.value;
}

TEST(CommonStrings, FormatString)
{
    EXPECT_EQ(FormatString("%s=%d (%.2f)", "x", 42, 1.5), "x=42 (1.50)");
    std::string medium(5000, 'm');
    // The result is 5002 characters long, which checks that text of middling length arrives whole.
    EXPECT_EQ(FormatString("[%s]", medium.c_str()), "[" + medium + "]");
    // Longer than the largest buffer: the text is cut at it.
    std::string huge(kFormatStringLimit + 100, 'h');
    std::string result = FormatString("%s", huge.c_str());
    // The limit includes the terminating zero, which leaves one character less for the text.
    EXPECT_EQ(result.size(), kFormatStringLimit - 1);
    EXPECT_EQ(result, huge.substr(0, kFormatStringLimit - 1));
}

TEST(CommonStrings, DecodeXmlEntities)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // An '&' without a later ';' is copied as it is. An unknown name is dropped along with its ';'
    // but leaves the '&', so "x&foo;y" becomes "x&y". Names are case-sensitive, which makes "&LT;"
    // unknown. A replacement isn't scanned again: "&amp;lt;" ends as "&lt;".
    const Case cases[] = {
        {"a&lt;b", "a<b"},
        {"&amp;&gt;&quot;&apos;&nbsp;", "&>\"' "},
        {"line&cr;next", "line\nnext"},
        {"x&foo;y", "x&y"},
        {"a&amp;lt;b", "a&lt;b"},  // one pass only
        {"tom & jerry", "tom & jerry"},
        {"a & b; c", "a & c"},  // any later ';' closes the name
        {"&LT;", "&"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeXmlEntities(c.text), c.expected) << c.text;
        // The wide version must agree with the narrow one on the same rows, so a new rule has to
        // go into both.
        EXPECT_EQ(DecodeXmlEntitiesW(WidenString(c.text)), WidenString(c.expected)) << c.text;
    }
}

TEST(CommonParsers, ParseInt)
{
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // A lone "-" or "0x" counts as a valid 0, and "08" is decimal, not octal. A sign can't be
    // combined with a hexadecimal prefix. 4294967301 is 2^32 + 5, which would come out as 5 if the
    // parser wrapped. Leading zeros don't count towards the 32 bits of a hexadecimal number.
    const Case cases[] = {
        {"0", true, 0},
        {"123", true, 123},
        {"-12", true, -12},
        {"-", true, 0},
        {"0X7f", true, 127},
        {"0x1A", true, 26},
        {"08", true, 8},
        {"0x", true, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"-0x10", false, 0},
        {"1x5", false, 0},
        {"0xG", false, 0},
        {"12a", false, 0},
        {"00x5", false, 0},
        {"0xx1", false, 0},
        // Out of range fails instead of wrapping; hexadecimal keeps all 32 bits.
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"4294967301", false, 0},
        {"99999999999999999999999", false, 0},
        {"0xFFFFFFFF", true, -1},
        {"0x80000000", true, INT32_MIN},
        {"0x100000000", false, 0},
        {"0x000000000012", true, 18},
    };
    for (const Case& c : cases) {
        // Starting from 99 shows that a failed parse writes 0 to the output instead of leaving it
        // untouched.
        int32_t v = 99;
        EXPECT_EQ(ParseInt(c.text, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(CommonParsers, ParseDouble)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // The grammar is an optional minus, digits and at most one point. Exponents, a leading plus
    // and spaces fail, and a lone "-" is a valid 0.
    const Case cases[] = {
        {"1.", true, 1.0}, {".5", true, 0.5},      {"-2.25", true, -2.25}, {"42", true, 42.0},
        {"-", true, 0.0},  {"0.125", true, 0.125}, {"", false, 0},         {"1e5", false, 0},
        {"+1", false, 0},  {"1.2.3", false, 0},    {" 1", false, 0},
    };
    for (const Case& c : cases) {
        // As with integers, 99 reveals whether a failed parse sets the output to 0.
        double v = 99;
        EXPECT_EQ(ParseDouble(c.text, &v), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

TEST(CommonPaths, ResolveRelativePath)
{
    struct Case {
        const char* relative;
        const char* base;
        const char* expected;
    };
    // Each leading ".." removes one component from the base: "../../a.png" on "x/y/z" drops z and
    // y, which leaves "x/a.png". An absolute path ignores the base. When a relative path is joined
    // and either side has a backslash, the result uses backslashes throughout, so "x\\y.png" on
    // "data/fonts" gives "data\\fonts\\x\\y.png".
    const Case cases[] = {
        {"..\\pic.png", "C:\\game\\data", "C:\\game\\pic.png"},
        {"..\\pic.png", "C:\\game\\data\\", "C:\\game\\pic.png"},
        {"D:\\x\\y.png", "C:\\game", "D:\\x\\y.png"},
        {"/abs/file.png", "fonts/", "/abs/file.png"},
        {"/abs/file.png", "C:\\game", "/abs/file.png"},
        {"pic.png", "fonts", "fonts/pic.png"},
        {"./pic.png", "fonts/", "fonts/pic.png"},
        {"a/../b", "x/", "x/a/../b"},
        {"../../a.png", "x/y/z", "x/a.png"},
        {"../../../a.png", "x/y", "../a.png"},      // the base runs out: the rest is kept
        {"../../a.png", "../data", "../../a.png"},  // ".." over ".." is kept
        {"sub/pic.png", "C:\\game", "C:\\game\\sub\\pic.png"},
        {"x\\y.png", "data/fonts", "data\\fonts\\x\\y.png"},
        {"pic.png", "", "pic.png"},
        {"a//b", "d/", "d/a//b"},  // only leading components are folded
        {".//b", "d/", "d//b"},
        // Climbing past the root stays at the root.
        {"../x", "/", "/x"},
        {"../../x", "/a/", "/x"},
        {"..\\..\\x", "C:\\a", "C:\\x"},
        {"../../x", "\\", "\\x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveRelativePath(c.relative, c.base), c.expected) << c.relative << " @ " << c.base;
}

TEST(CommonPaths, FileNameParts)
{
    struct Case {
        const char* path;
        const char* base;
        const char* dir;
    };
    // Just the last extension is cut, so "b.c.png" gives "b.c", and a dot in a folder name isn't
    // taken for an extension. Either kind of slash ends the folder part, whichever comes last.
    const Case cases[] = {
        {"dir.old/file", "file", "dir.old"},
        {"a/b.c.png", "b.c", "a"},
        {"C:\\x\\y.txt", "y", "C:\\x"},
        {"mixed\\a/b.txt", "b", "mixed\\a"},
        {"plain.txt", "plain", ""},
        {"noext", "noext", ""},
        {"dir/", "", "dir"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileBaseName(c.path), c.base) << c.path;
        EXPECT_EQ(DirectoryOfPath(c.path), c.dir) << c.path;
    }
    EXPECT_EQ(StripTrailingSlash("a/b/"), "a/b");
    // One separator goes per call, so a doubled one leaves a single one behind.
    EXPECT_EQ(StripTrailingSlash("a\\b\\\\"), "a\\b\\");
    EXPECT_EQ(StripTrailingSlash("a"), "a");
    EXPECT_EQ(StripTrailingSlash(""), "");
    // An empty path stays empty; adding a separator would turn it into the root.
    EXPECT_EQ(EnsureTrailingSlash(""), "");
    EXPECT_EQ(EnsureTrailingSlash("a/"), "a/");
    EXPECT_EQ(EnsureTrailingSlash("a\\"), "a\\");
    // The added separator is a backslash, but an existing slash of either kind is accepted.
    EXPECT_EQ(EnsureTrailingSlash("a"), "a\\");
}

}  // namespace

namespace {

// Gives each file test its own empty folder under the system's temporary folder and deletes it
// afterwards.
class CommonFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // Unique per run: other builds may run the same tests at the same time.
        root = std::filesystem::temp_directory_path() /
               ("lumo_common_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(std::random_device()()));
        std::filesystem::create_directories(root);
    }
    void TearDown() override
    {
        // Injected failures are cleared here, even when a test ended early on a failed assertion,
        // so they don't carry over to the next test.
        PlatformTestClearFailures();
        std::filesystem::remove_all(root);
    }
    // The temporary stream closes at the end of the statement, so the file is complete when Touch
    // returns.
    static void Touch(const std::filesystem::path& p) { std::ofstream(p) << "x"; }

    std::filesystem::path root;
};

TEST_F(CommonFiles, MakeAndDeleteDirectoryTree)
{
    std::string top = root.string() + "/made";
    // Both kinds of separator are mixed on purpose, and none of the folders in the chain exists
    // yet.
    MakeDirectoryPath(top + "\\a\\b/c");
    EXPECT_TRUE(std::filesystem::is_directory(root / "made/a/b/c"));
    MakeDirectoryPath(top + "\\a\\b/c");  // existing folders are fine
    Touch(root / "made/a/file.txt");
    Touch(root / "made/a/b/c/deep.txt");
    // A trailing separator is accepted, and folders that still hold files are emptied before they
    // are removed.
    EXPECT_TRUE(DeleteDirectoryTree(top + "\\"));
    EXPECT_FALSE(std::filesystem::exists(root / "made"));

    EXPECT_FALSE(DeleteDirectoryTree(top));  // nothing to search any more
    EXPECT_FALSE(DeleteDirectoryTree("x"));  // too short to be a folder
    EXPECT_FALSE(DeleteDirectoryTree(""));
}

TEST_F(CommonFiles, DeleteDirectoryTreeReportsAFailureButTriesTheRest)
{
    std::string top = root.string() + "/tree";
    MakeDirectoryPath(top + "/keep");
    Touch(root / "tree/keep/a.txt");
    Touch(root / "tree/b.txt");
    // The order in which files are listed isn't fixed, so either a.txt or b.txt may meet the
    // failure. The test therefore counts survivors and doesn't name one.
    PlatformTestFailCall("DeleteFileA", 1, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteDirectoryTree(top));
    // One file survived the injected failure; everything else that could go, went.
    int remaining = 0;
    // The iterator throws if its folder is missing. The tree must still be there, because it holds
    // the file that couldn't be deleted.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "tree"))
        remaining += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(remaining, 1);
}

TEST_F(CommonFiles, DeleteDirectoryTreeRemovesLinksNotTheirTargets)
{
    std::filesystem::create_directories(root / "outside");
    Touch(root / "outside/precious.txt");
    std::string top = root.string() + "/tree";
    MakeDirectoryPath(top);
    // The link sits inside the tree but leads out of it. Deleting through it as if it were a plain
    // folder would destroy precious.txt.
    std::filesystem::create_directory_symlink(root / "outside", root / "tree/link");
    EXPECT_TRUE(DeleteDirectoryTree(top));
    EXPECT_FALSE(std::filesystem::exists(root / "tree"));
    EXPECT_TRUE(std::filesystem::exists(root / "outside/precious.txt"));
}

TEST_F(CommonFiles, FileModifiedTime)
{
    std::filesystem::path file = root / "dated.txt";
    Touch(file);
    // from_sys converts Unix time to the file clock, whose epoch may differ. Whole seconds keep
    // the comparison exact.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::from_sys(
                                               std::chrono::sys_seconds(std::chrono::seconds(1700000000))));
    EXPECT_EQ(FileModifiedTime(file.string()), 1700000000);
    // A missing file gives 0, so a caller can't tell it from a file dated at the Unix epoch.
    EXPECT_EQ(FileModifiedTime((root / "missing.txt").string()), 0);
}

TEST(CommonVersion, DataFolderOnThisSystem)
{
    // The system reports an NT version above 5.
    EXPECT_FALSE(IsWindows9x());
    // The test stops here if the version check fails, before it touches the data folder.
    ASSERT_TRUE(IsWindowsAboveVersion5());
    SetDataFolder("/data/Maker/Product");
    // A missing separator is added as a backslash even when the rest of the path uses forward
    // slashes.
    EXPECT_EQ(GetDataFolder(), "/data/Maker/Product\\");
    SetDataFolder("/data/Maker/Product/");
    EXPECT_EQ(GetDataFolder(), "/data/Maker/Product/");
    // The setting outlives the test, so this last step also leaves it empty for tests that run
    // later in the process.
    SetDataFolder("");
    EXPECT_EQ(GetDataFolder(), "");
}

}  // namespace
