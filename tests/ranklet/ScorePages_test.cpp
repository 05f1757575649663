/*
 * Drives the score library from finished games to the HTML page it writes, then reads that page
 * back from disk to check its texts, links and report. SetUp gives each test the same
 * configuration and a cleared launch counter; a test then calls Init, plays games if it needs
 * them, calls Send or Look, and inspects Page(). The report in the send page is taken apart in
 * reverse order of packing: HtmlData cuts out the field value, the test checks the digest in
 * front, and Inflate undoes the base64 and zlib layers.
 */
#include "RankletFixture.h"

#include "ranklet/Md5.h"
#include "ranklet/PageTemplates.h"
#include "ranklet/ScorePages.h"
#include "ranklet/TextCodecs.h"

#include "platform/shell.h"

#include <zlib.h>

namespace Lumo {
namespace {

class ScorePagesTest : public RankletFixture {
protected:
    void SetUp() override
    {
        RankletFixture::SetUp();
        // Cleared so that the launch counts of 0 and the last index used by OpenedTarget refer to
        // the running test alone.
        PlatformTestClearShellExecutes();
        // The post address already holds a query with an ampersand, which lets the send test see
        // that it reaches the page as &amp;.
        WriteConfig(
            "HScoreUrl=table.example/top\nHScorePostUrl=post.example/in?x=1&y=2\nGName=Birds\n"
            "HScoreLvl0=Timed\nHScoreLvl1=Adventure\nGameVer=1.5\n");
        ASSERT_TRUE(library.ReadConfig());
        // Set after ReadConfig, so the library is switched on whatever the read leaves in this
        // flag.
        library.config.enabled = true;
    }

    // Runs one whole game: start, one level, a single gain of points, end. Init must have been
    // called first, with enough tables for the index given.
    void Play(uint32_t table, int score)
    {
        library.GameNew("skerrow", 3, table);
        library.LevelNew(4);
        library.ScoreAdd(score);
        library.GameEnd();
    }

    std::string Page() const { return ReadFile(PageFilePath()); }

    // Target of the latest launch. At least one launch must have happened, since a count of 0
    // would ask for index -1.
    std::string OpenedTarget() const
    {
        char target[1024] = {};
        PlatformTestShellExecuteTarget(PlatformTestShellExecuteCount() - 1, target, sizeof(target));
        return target;
    }

    // Decodes base64 and then the zlib stream inside it. A stream that zlib rejects gives an empty
    // string, which the caller has to test for.
    static std::string Inflate(const std::string& base64)
    {
        static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::vector<uint8_t> bytes;
        uint32_t bits = 0;
        int count = 0;
        for (char c : base64) {
            if (c == '=')
                break;
            bits = bits << 6 | static_cast<uint32_t>(alphabet.find(c));
            // Each character adds six bits and a byte leaves once eight are waiting. Over four
            // characters the count runs 6, 12 to 4, 10 to 2, 8 to 0, which yields three bytes.
            // Bits already used stay higher up in the word and are cut off by the cast.
            if ((count += 6) >= 8) {
                count -= 8;
                bytes.push_back(static_cast<uint8_t>(bits >> count));
            }
        }
        // One mebibyte is the limit for the unpacked report; a longer one makes uncompress fail
        // and so also comes back empty.
        std::vector<uint8_t> plain(1 << 20);
        // Goes in as the room available and comes back as the number of bytes written.
        uLongf length = plain.size();
        if (uncompress(plain.data(), &length, bytes.data(), bytes.size()) != Z_OK)
            return std::string();
        return std::string(plain.begin(), plain.begin() + long(length));
    }

    // Value of the Data2 field, or an empty string if the page has none. Cutting at the next quote
    // works because neither hex digits nor base64 contain one.
    std::string HtmlData() const
    {
        const std::string page = Page();
        const std::string marker = "name=\"Data2\" value=\"";
        const size_t at = page.find(marker);
        if (at == std::string::npos)
            return std::string();
        const size_t start = at + marker.size();
        return page.substr(start, page.find('"', start) - start);
    }
};

TEST_F(ScorePagesTest, DisabledLibraryWritesNothing)
{
    library.config.enabled = false;
    library.Init(10, 2, "EMPTY");
    library.Send();
    library.Look();
    EXPECT_EQ(PlatformTestShellExecuteCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(PageFilePath()));
}

TEST_F(ScorePagesTest, EmptyTablesGiveTheInfoPage)
{
    library.Init(10, 2, "EMPTY");
    library.Send();
    const std::string page = Page();
    EXPECT_NE(page.find("SEND YOUR HIGH SCORE"), std::string::npos);
    EXPECT_NE(page.find("http://table.example/top?rzp=&amp;referer2=ranklet&amp;event1=hscore_Birds&amp;event2="
                        "look_game_empty"),
              std::string::npos);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(page.rfind("<!-- saved from url=(0014)about:internet -->", 0), 0u);
    EXPECT_EQ(OpenedTarget(), "file://" + PageFilePath());
    EXPECT_EQ(PageFilePath(), (root / "runtime" / "rz_hscore.html").string());
    const std::string appPath = AppPathOf(library.libraryFile);
    EXPECT_NE(page.find("file:///" + appPath + "/RZHSImages/top.jpg"), std::string::npos);
}

TEST_F(ScorePagesTest, LookPageLeadsToTheOnlineTable)
{
    library.Init(10, 2, "EMPTY");
    library.Look();
    const std::string page = Page();
    EXPECT_NE(page.find("CONNECT TO THE INTERNET"), std::string::npos);
    // The closing quote belongs to the pattern: without it, look_game_empty would match as well.
    EXPECT_NE(page.find("event2=look_game\""), std::string::npos);
    EXPECT_EQ(page.find("saved from url"), std::string::npos);
}

TEST_F(ScorePagesTest, SendPageListsScoresAndCarriesTheSignedReport)
{
    // All three games go into table 1, so table 0 stays empty while the page still has rows to
    // list.
    library.Init(10, 2, "EMPTY");
    library.SetName(0, "Tom & Jerry", 1);
    Play(1, 500);
    Play(1, 300);
    Play(1, 100);
    library.Send();
    const std::string page = Page();
    // Post address, escaped as every value of the page.
    EXPECT_NE(page.find("action=\"http://post.example/in?x=1&amp;y=2?rzp="), std::string::npos);
    EXPECT_NE(page.find("<td>Tom &amp; Jerry</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>Adventure</td>"), std::string::npos);
    EXPECT_EQ(page.find("<!---"), std::string::npos);  // two tables: the mode column shows
    // Rows alternate, starting with the light colour.
    std::vector<std::string> colours;
    const std::string row = "<tr bgcolor=\"";
    for (size_t at = page.find(row); at != std::string::npos; at = page.find(row, at + 1))
        colours.push_back(page.substr(at + row.size(), 7));
    EXPECT_EQ(colours, (std::vector<std::string>{"#EFF5E4", "#E1E8D6", "#EFF5E4"}));

    const std::string data = HtmlData();
    // Has to stop the test here, because substr(32) below throws on a shorter string.
    ASSERT_GT(data.size(), 32u);
    EXPECT_EQ(data.find('\n'), std::string::npos);
    const std::string base64 = data.substr(32);
    // The digest covers the key followed by the base64 text, not the plain report, so it can be
    // checked before anything is unpacked.
    const Md5::Digest digest = Md5::Of(LibraryConfig::kDefaultReportKey + base64);
    EXPECT_EQ(data.substr(0, 32), HexEncode(digest.data(), digest.size()));

    const std::string report = Inflate(base64);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.rfind("<?xml version=\"1.0\"?>", 0), 0u);
    EXPECT_NE(report.find("<GAMEVER>1.5</GAMEVER>"), std::string::npos);
    // GAMEID stands outside the loop: entry 0 of table 0, which is empty here.
    EXPECT_NE(report.find("<GAMEID></GAMEID>"), std::string::npos);
    EXPECT_NE(report.find("<Name>Tom &amp; Jerry</Name><Points>500</Points><Level>1</Level>"), std::string::npos);
    EXPECT_NE(report.find("<Points>100</Points>"), std::string::npos);
    EXPECT_NE(report.find("<PStat type=\"text\">500:1;\n</PStat>"), std::string::npos);
    EXPECT_NE(report.find("<LLStat type=\"text\">4:0:3:0;\n</LLStat>"), std::string::npos);
    EXPECT_NE(report.find("<PSp>1000</PSp>"), std::string::npos);
    // Equal counts of opening and closing brackets show that no tag was cut short and no stray
    // bracket came in with a value.
    EXPECT_EQ(std::count(report.begin(), report.end(), '<') - std::count(report.begin(), report.end(), '>'), 0);
    const size_t uid = report.find("<UID>");
    ASSERT_NE(uid, std::string::npos);
    const std::string id = report.substr(uid + 5, 32);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // The opening tag takes 5 characters and the id 32, so the closing tag must begin at 37; a
    // longer or shorter id fails here.
    EXPECT_EQ(report.substr(uid + 37, 6), "</UID>");
    // The machine id is kept in the settings and stays the same.
    EXPECT_EQ(MachineId(), id);
}

TEST_F(ScorePagesTest, OneTableHidesTheModeColumn)
{
    library.Init(10, 1, "EMPTY");
    Play(0, 50);
    library.Send();
    const std::string page = Page();
    // With a single table the heading stays in the page but inside an HTML comment.
    EXPECT_NE(page.find("<!---<th align=\"left\">Game Mode</th>--->"), std::string::npos);
}

TEST_F(ScorePagesTest, ThePageReplacesAnEarlierOneAndNeverFollowsALink)
{
    library.Init(10, 2, "EMPTY");
    const std::filesystem::path victim = root / "work" / "victim.txt";
    WriteFile(victim, "keep me");
    // The page path is now a link to another file. Look has to replace the link itself; writing
    // through it would change victim.txt.
    std::filesystem::create_symlink(victim, PageFilePath());
    library.Look();
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(PageFilePath()));
    EXPECT_NE(Page().find("CONNECT TO THE INTERNET"), std::string::npos);
}

TEST_F(ScorePagesTest, ADamagedTemplateIsRefusedWithAMessage)
{
    library.Init(10, 2, "EMPTY");
    OverrideTemplateForTest(kLookPageId, "<html>%HTML_URL% tampered</html>");
    library.Look();
    // Restored before the first assertion, since a failing ASSERT leaves the test at once and
    // would hand the altered template to later tests.
    OverrideTemplateForTest(kLookPageId, nullptr);
    EXPECT_EQ(PlatformTestShellExecuteCount(), 0);
    ASSERT_EQ(PlatformTestMessageBoxCount(), 1);
    char text[128];
    PlatformTestMessageBoxText(0, text, sizeof(text));
    EXPECT_STREQ(text, "Broken dll - can't load resources");
}

// Needs no fixture, as the result depends on the path alone: the file name is cut off, backslashes
// become slashes and spaces become %20. A bare file name has no folder and gives an empty string.
TEST(ScorePages, AppPathOfTheLibraryFolder)
{
    EXPECT_EQ(AppPathOf("C:\\My Games\\X\\Ranklet.dll"), "C:/My%20Games/X/");
    EXPECT_EQ(AppPathOf("/opt/my game/libRanklet.so"), "/opt/my%20game/");
    EXPECT_EQ(AppPathOf("libRanklet.so"), "");
}

}  // namespace
}  // namespace Lumo
