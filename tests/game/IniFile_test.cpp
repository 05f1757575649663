/*
 * Checks INI lookups at three levels: matching in a block of bytes, turning a value's text into a
 * number, and reading by file name through a cache. The cache holds one file for the whole
 * process, so a name looked up twice in a row is answered from memory even if the file has
 * changed. The cached tests therefore run in a folder of their own and drop the cache before and
 * after each test.
 */
#include "game/core/IniFile.h"

#include "GameTestFolder.h"

#include <gtest/gtest.h>

#include <climits>

namespace Lumo {
namespace {

bool Find(const std::string& text, const std::string& section, const std::string& key, std::string& value, int n = 64)
{
    // A copy of exactly the text's bytes, so the sanitizer sees any read beyond them.
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // The length is passed separately because the bytes have no terminating zero. n is the longest
    // value accepted, not a size to cut to.
    return IniFindValue(bytes.data(), bytes.size(), section, key, value, n);
}

TEST(IniFile, LookupFollowsTheGamesMatchingRules)
{
    struct Case {
        const char* what;
        const char* text;
        const char* section;
        const char* key;
        int n;
        const char* value;  // null: not found
    };
    // Blanks and a line end straight after the equals sign are both passed over, so an empty value
    // yields "x=1" from the next line. Trailing blanks belong to the value and count towards n:
    // "200" with three blanks is 6 characters and fits in 10, while "ab" with n = 1 is refused,
    // not shortened. The blank that matches any character is the one in the file's text, not in
    // the name asked for.
    const Case cases[] = {
        {"plain entry", "[game]\nscore_one=200\n", "game", "score_one", 10, "200"},
        {"CR LF lines", "[game]\r\nscore_one=200\r\nx=1\r\n", "game", "score_one", 10, "200"},
        {"last line without a line end", "[game]\nscore_one=200", "game", "score_one", 10, "200"},
        {"blank before the equals sign hides the key", "[game]\nscore_one = 200\n", "game", "score_one", 10, nullptr},
        {"tab before the equals sign hides the key", "[game]\nscore_one\t=200\n", "game", "score_one", 10, nullptr},
        {"blanks before the key are skipped", "[game]\n  \tscore_one=200\n", "game", "score_one", 10, "200"},
        {"value keeps inner and trailing blanks", "[game]\nscore_one=   200   \n", "game", "score_one", 10, "200   "},
        {"empty value takes the next line", "[game]\nrasdel_znak=\nx=1\n", "game", "rasdel_znak", 10, "x=1"},
        {"empty value at the end of the text", "[game]\nrasdel_znak=", "game", "rasdel_znak", 10, ""},
        {"value longer than n", "[game]\nrasdel_znak=ab\n", "game", "rasdel_znak", 1, nullptr},
        {"value of exactly n", "[game]\nrasdel_znak=.\n", "game", "rasdel_znak", 1, "."},
        {"a later equals sign on the line", "[game]\nx=score_one=7\n", "game", "score_one", 10, "7"},
        {"key in another section", "[other]\nscore_one=1\n[game]\nx=2\n", "game", "score_one", 10, nullptr},
        {"section missing", "[other]\nscore_one=1\n", "game", "score_one", 10, nullptr},
        {"section with a blank is longer", "[game ]\nscore_one=1\n", "game", "score_one", 10, nullptr},
        {"a blank in a name stands for any character", "[ga e]\nscore one=1\n", "game", "score_one", 10, "1"},
        {"first matching section wins", "[game]\nx=1\n[game]\nscore_one=2\n", "game", "score_one", 10, nullptr},
        {"names compare with case", "[Game]\nscore_one=1\n", "game", "score_one", 10, nullptr},
        {"'[' in a value ends the section", "[game]\na=x[y\nb=2\n", "game", "b", 10, nullptr},
        {"keys before that '[' are found", "[game]\na=x[y\nb=2\n", "game", "a", 10, "x[y"},
        {"unclosed bracket at the end", "[game]\nx=1\n[gam", "gam", "x", 10, nullptr},
        {"equals sign is the last byte", "[game]\nkey=", "game", "key", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from old text shows that a failed lookup empties the output, so a caller cannot
        // keep a default in it.
        std::string value = "stale";
        EXPECT_EQ(Find(c.text, c.section, c.key, value, c.n), c.value != nullptr);
        EXPECT_EQ(value, c.value != nullptr ? c.value : "");
    }
}

TEST(IniFile, IntegersReadTheirLeadingDigitsAndClamp)
{
    struct Case {
        const char* value;
        int number;
    };
    // Reading stops at the first character that is no digit, and no digits at all give 0, as in "-
    // 5", where the blank follows the sign. 2147483648 is one above INT_MAX and is clamped;
    // -2147483648 is exactly INT_MIN and fits.
    const Case cases[] = {
        {"200", 200},
        {"200   ", 200},
        {"-5", -5},
        {"+7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"- 5", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"9999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IniParseInt(c.value), c.number) << '"' << c.value << '"';
}

// Several tests write a file with the same name, "game.ini", in different folders. Without the
// resets, text cached by one test could answer the lookups of the next.
class IniFileCache : public GameTestFolder {
protected:
    void SetUp() override
    {
        GameTestFolder::SetUp();
        IniFreeCache();
    }
    void TearDown() override
    {
        // The cache is released while the test's folder is still current; the base class then
        // moves back and deletes the folder.
        IniFreeCache();
        GameTestFolder::TearDown();
    }
};

TEST_F(IniFileCache, NumbersChangeTheOutputOnlyWhenFound)
{
    WriteFile("game.ini", "[s]\ni=42\nf=-5.6\nword=abc\nlong=12345678901\nfl=2.5e1\n");
    int i = 7;
    float f = 7.0f;
    EXPECT_TRUE(IniGetInt("game.ini", "s", "i", i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(IniGetFloat("game.ini", "s", "f", f));
    EXPECT_EQ(f, -5.6f);
    EXPECT_TRUE(IniGetFloat("game.ini", "s", "fl", f));
    EXPECT_EQ(f, 25.0f);
    // The key exists, so the call succeeds and stores 0 although the text is no number. Only a
    // missing entry leaves the output alone, as the second half shows.
    EXPECT_TRUE(IniGetInt("game.ini", "s", "word", i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(IniGetFloat("game.ini", "s", "word", f));
    EXPECT_EQ(f, 0.0f);

    // 7 appears nowhere in the file, so it reveals any write by the failing calls below.
    i = 7;
    f = 7.0f;
    EXPECT_FALSE(IniGetInt("game.ini", "s", "missing", i));
    // The value has 11 characters, so it counts as not found; it never reaches the clamping that
    // would give INT_MAX.
    EXPECT_FALSE(IniGetInt("game.ini", "s", "long", i));  // more than 10 characters
    EXPECT_FALSE(IniGetFloat("game.ini", "t", "f", f));
    EXPECT_FALSE(IniGetInt("none.ini", "s", "i", i));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(f, 7.0f);
}

// The same key has a different value in each version of the files, so the number read tells which
// text answered.
TEST_F(IniFileCache, OneFileStaysReadUntilAnotherIsLookedUpOrTheCacheIsReset)
{
    WriteFile("game.ini", "[s]\nk=1\n");
    WriteFile("tune.ini", "[s]\nk=9\n");
    int value = 0;
    ASSERT_TRUE(IniGetInt("game.ini", "s", "k", value));
    EXPECT_EQ(value, 1);

    // The second lookup does not read the file again: it still sees the old text.
    WriteFile("game.ini", "[s]\nk=2\n");
    ASSERT_TRUE(IniGetInt("game.ini", "s", "k", value));
    EXPECT_EQ(value, 1);

    // Another file in between replaces the cache, so the next lookup reads again.
    ASSERT_TRUE(IniGetInt("tune.ini", "s", "k", value));
    EXPECT_EQ(value, 9);
    ASSERT_TRUE(IniGetInt("game.ini", "s", "k", value));
    EXPECT_EQ(value, 2);

    WriteFile("game.ini", "[s]\nk=3\n");
    // After a reset even the same name is read from disk again, with no other file in between.
    IniResetCache();
    ASSERT_TRUE(IniGetInt("game.ini", "s", "k", value));
    EXPECT_EQ(value, 3);
}

TEST_F(IniFileCache, AMissingFileIsLookedForAgain)
{
    int value = 0;
    // A failed read is not remembered: the same name succeeds once the file exists, with no reset
    // needed.
    EXPECT_FALSE(IniGetInt("late.ini", "s", "k", value));
    WriteFile("late.ini", "[s]\nk=5\n");
    EXPECT_TRUE(IniGetInt("late.ini", "s", "k", value));
    EXPECT_EQ(value, 5);
}

}  // namespace
}  // namespace Lumo
