// Text layout of the drawing context: colour codes, justification and word
// wrapping, with a test font of fixed advances (letters 6, space 3, others 4;
// ascent 8, padding 1, height 11, line spacing 13).
#include <gtest/gtest.h>

#include "RecordingImage.h"
#include "TestFont.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "support/Golden.h"

using namespace Lumo;
using LumoTest::DrawnString;
using LumoTest::RecordingImage;
using LumoTest::Str;
using LumoTest::TestFont;

namespace {

// TestFont keeps a record of each piece of text it is asked to draw, with position and colour, and
// Drawn() turns those records into strings to compare. A colour code ends one piece and starts
// another, so the list shows where the text was split. SetUp gives g the font and a colour with
// alpha 200, a value that would show if a code replaced the alpha. WriteText leaves its last
// colour on g, and the records pile up, so tables reset both between cases where it matters.
struct GraphicsTextTest : ::testing::Test {
    RecordingImage dest{300, 200};
    Graphics g{&dest};
    TestFont font;
    void SetUp() override
    {
        g.SetFont(&font);
        g.SetColor(Color(10, 20, 30, 200));
    }
    std::vector<std::string> Drawn() const
    {
        std::vector<std::string> out;
        for (const DrawnString& d : font.drawn)
            out.push_back(d.text + "@" + std::to_string(d.x) + "," + std::to_string(d.y) + " " + Str(d.color));
        return out;
    }
};

}  // namespace

TEST_F(GraphicsTextTest, ColourCodesSwitchColourAndKeepTheAlpha)
{
    // The code takes no width: b starts at 5 + 6 = 11 and the result is two letters, 12.
    const int w = g.WriteText("a^FF0000^b", 5, 20, 0, -1);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"a@5,20 rgba(10,20,30,200)", "b@11,20 rgba(255,0,0,200)"}));
    EXPECT_EQ(Str(g.GetColor()), "rgba(255,0,0,200)");  // left at the last code's colour
}

TEST_F(GraphicsTextTest, CodeTable)
{
    struct Case {
        const char* name;
        const char* text;
        int width;
        std::vector<std::string> drawn;
    };
    // A code is six characters between carets. As oldclr also begins with o, the word has to be
    // told apart from the black code. In G1zz2F the bad digits count as 0, giving 01, 00 and 2F,
    // or 1, 0 and 47. Text that opens with a code first yields an empty piece.
    const Case cases[] = {
        {"double caret is one caret", "a^^b", 16, {"a^b@0,0 rgba(10,20,30,200)"}},
        {"short code ends the text", "ab^12", 12, {"ab@0,0 rgba(10,20,30,200)"}},
        {"oldclr restores the start colour",
         "^00FF00^x^oldclr^y",
         12,
         {"@0,0 rgba(10,20,30,200)", "x@0,0 rgba(0,255,0,200)", "y@6,0 rgba(10,20,30,200)"}},
        {"o means black", "^o12345^z", 6, {"@0,0 rgba(10,20,30,200)", "z@0,0 rgba(0,0,0,200)"}},
        {"other characters count as 0", "^G1zz2F^q", 6, {"@0,0 rgba(10,20,30,200)", "q@0,0 rgba(1,0,47,200)"}},
    };
    for (const Case& c : cases) {
        font.drawn.clear();
        // The case before may have left g at the colour of its last code.
        g.SetColor(Color(10, 20, 30, 200));
        EXPECT_EQ(g.WriteText(c.text, 0, 0, 0, -1), c.width) << c.name;
        EXPECT_EQ(Drawn(), c.drawn) << c.name;
    }
    g.SetColoredStrings(false);
    font.drawn.clear();
    EXPECT_EQ(g.WriteText("a^FF0000^", 0, 0, 0, -1), 6 + 4 + 6 + 6 + 4 * 4 + 4);  // measured as plain characters
}

TEST_F(GraphicsTextTest, JustificationTable)
{
    struct Case {
        int justification;
        int x;
    };
    // 0 centres and 1 aligns right; the other two values start at the left edge. With text 12 wide
    // in 100, centring gives 10 + 44 = 54.
    const Case cases[] = {{0, 10 + (100 - 12) / 2}, {1, 10 + 100 - 12}, {2, 10}, {-1, 10}};
    for (const Case& c : cases) {
        font.drawn.clear();
        g.WriteText("ab", 10, 0, 100, c.justification);
        ASSERT_EQ(font.drawn.size(), 1u);
        EXPECT_EQ(font.drawn[0].x, c.x) << c.justification;
    }
    font.drawn.clear();
    // Only the two characters from offset 2 are measured and drawn, so the right edge puts them at
    // 20 - 12 = 8.
    g.WriteText("xxabyy", 0, 0, 20, 1, true, 2, 2);  // a range of the text
    ASSERT_EQ(font.drawn.size(), 1u);
    EXPECT_EQ(font.drawn[0].text, "ab");
    EXPECT_EQ(font.drawn[0].x, 8);
}

TEST_F(GraphicsTextTest, WrapTable)
{
    struct Case {
        const char* name;
        const char* text;
        int width;
        std::vector<std::string> lines;  // text@y
        int height;
    };
    const int first = 8 - 1;  // ascent - padding
    const int ls = 13;
    const int descent = 3;
    // Heights are the first baseline plus 13 for each further line plus the descent, so two lines
    // give 7 + 13 + 3 = 23. A trailing or doubled line feed adds height but draws nothing. A width
    // below one letter still places one letter on each line, as wrapping could not advance
    // otherwise.
    const Case cases[] = {
        {"fits", "ab cd", 100, {"ab cd@7"}, first + descent},
        {"two words", "hello world", 40, {"hello@7", "world@20"}, first + ls + descent},
        {"spaces after a break are skipped", "ab    cd", 14, {"ab@7", "cd@20"}, first + ls + descent},
        {"long word broken", "abcdef", 13, {"ab@7", "cd@20", "ef@33"}, first + 2 * ls + descent},
        {"narrower than a letter", "abc", 3, {"a@7", "b@20", "c@33"}, first + 2 * ls + descent},
        {"line feed", "ab\ncd", 100, {"ab@7", "cd@20"}, first + ls + descent},
        {"trailing line feed", "ab\n", 100, {"ab@7"}, first + ls + descent},
        {"empty line between feeds", "a\n\nb", 100, {"a@7", "b@33"}, first + 2 * ls + descent},
        {"colour codes take no width", "^FF0000^abc ^00FF00^de", 30, {"abc@7", "de@20"}, first + ls + descent},
    };
    for (const Case& c : cases) {
        font.drawn.clear();
        const int h = g.WriteWrappedText(c.text, Rect(0, 0, c.width, 100), -1, -1);
        std::vector<std::string> lines;
        std::string line;
        int y = -1;
        for (const DrawnString& d : font.drawn) {
            // Pieces on the same baseline are joined, so a line split by colour codes compares as
            // one line.
            if (d.y != y && !line.empty()) {
                lines.push_back(line + "@" + std::to_string(y));
                line.clear();
            }
            y = d.y;
            line += d.text;
        }
        if (!line.empty())
            lines.push_back(line + "@" + std::to_string(y));
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(h, c.height) << c.name;
        // Unlike WriteText, the wrapped form puts the context colour back even when the text ends
        // in another colour.
        EXPECT_EQ(Str(g.GetColor()), "rgba(10,20,30,200)") << c.name;
        // Measuring has to agree with drawing, since callers can use it to reserve space.
        EXPECT_EQ(g.MeasureWrappedText(c.text, c.width), c.height) << c.name;
    }
}

TEST_F(GraphicsTextTest, WrappedLinesOutsideTheClipAreSkipped)
{
    g.clip = Rect(0, 15, 300, 10);
    // A pair of letters is 12 wide and a space with one more letter would need 21, so each pair
    // gets its own line.
    g.WriteWrappedText("aa bb cc dd", Rect(0, 0, 14, 100), -1, -1);
    // Baselines 7, 20, 33, 46: only those in [15, 15 + 10 + 13) are written, and
    // the last line always is.
    std::vector<int> ys;
    for (const DrawnString& d : font.drawn)
        if (!d.text.empty())
            ys.push_back(d.y);
    EXPECT_EQ(ys, (std::vector<int>{20, 33, 46}));
}

TEST_F(GraphicsTextTest, WrappedTextStartsColourCodesFromTheContextColour)
{
    g.SetColor(Color(1, 2, 3, 255));
    // Both a and b fill the width of 12, so c wraps. The start colour has to be remembered across
    // the line break for oldclr to bring it back.
    g.WriteWrappedText("a^00FF00^b ^oldclr^c", Rect(0, 0, 12, 100), -1, -1);
    ASSERT_GE(font.drawn.size(), 3u);
    EXPECT_EQ(Str(font.drawn.back().color), "rgba(1,2,3,255)");
}

// No font is set, so each call returns 0 before reaching the destination.
TEST(GraphicsTextNoFont, DrawsNothing)
{
    RecordingImage dest(10, 10);
    Graphics g(&dest);
    EXPECT_EQ(g.WriteText("abc", 0, 0, 10, 0), 0);
    EXPECT_EQ(g.WriteWrappedText("abc def", Rect(0, 0, 10, 10)), 0);
    EXPECT_EQ(g.MeasureWrappedText("abc def", 10), 0);
    EXPECT_TRUE(dest.calls.empty());
}

TEST(GraphicsTextScene, GoldenWrappedColouredText)
{
    struct Mem : MemoryImage {
        Mem() : MemoryImage(static_cast<ImageRegistry*>(nullptr))
        {
            std::vector<uint32_t> px(96 * 64, 0xFF101010);
            SetPixels(px.data(), 96, 64, true);
        }
    } screen;
    Graphics g(&screen);
    TestFont font;
    // The golden picture needs the font to put pixels on the image, not just record its calls.
    font.paint = true;
    g.SetFont(&font);
    g.SetColor(Color(230, 230, 230));
    // The last word has 19 letters, 114 pixels, and is broken inside the width of 60 after at most
    // ten letters.
    g.WriteWrappedText("the ^FF4040^red^oldclr^ fox jumps\nover a ^40FF40^lazydogwithlongname", Rect(2, 2, 60, 60), -1,
                       -1);
    g.SetColor(Color(80, 160, 255, 128));
    // Six letters are 36 wide, so centring in 96 starts them at x 30. The descent of 3 below
    // baseline 60 still fits the 64 rows.
    g.WriteText("centre", 0, 60, 96, 0);
    EXPECT_TRUE(LumoTest::MatchesGolden("graphics/text", screen.bits, screen.width, screen.height));
}
