/*
 * Checks the helpers of the Widget base class against worked results: centred text and shadows,
 * forced colour codes, the colour table, digit counts, click codes and digits cut from a strip.
 * The widgets, the font and the recording image of a test write to the one log of its fixture.
 * Taking the log after a check empties it, so the next case is compared with its own lines alone.
 * Helpers that return a value are checked on that value, and those that draw are checked on the
 * logged text.
 */
#include "widgets/Widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetTestKit.h"
#include "graphics/Font.h"

namespace Lumo {
namespace {

using WidgetTesting::EventLog;
using WidgetTesting::RecWidget;

// A fixed-pitch font of 8-pixel cells, ascent 10 and height 14, that logs its strings.
class LogFont : public Font {
public:
    explicit LogFont(EventLog& log) : log_(log)
    {
        ascent = 10;
        height = 14;
    }
    // Eight pixels a character makes the expected numbers easy to work out: "abcd" is 32 wide.
    int StringWidth(const std::string& text) const override { return 8 * static_cast<int>(text.size()); }
    int CharWidth(char) const override { return 8; }
    int KernedCharWidth(char, char) const override { return 8; }
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect&) override
    {
        // Just the red channel is logged, enough to tell shadow from text. The suffix shows
        // whether colour codes were on at the moment of drawing.
        log_.Add("text " + text + " at " + std::to_string(x) + "," + std::to_string(y) + " colour " +
                 std::to_string(color.red) + (g->coloredStrings ? " coded" : ""));
    }
    // A clone writes to the same log, so text drawn through a copy of the font is still recorded.
    Font* Clone() const override { return new LogFont(log_); }

private:
    EventLog& log_;
};

class WidgetFixture : public ::testing::Test {
protected:
    RecWidget* Make(const std::string& name, Rect bounds = Rect())
    {
        // The fixture owns the widget. The returned pointer stays valid when the vector grows,
        // because the widget itself does not move.
        owned.push_back(std::make_unique<RecWidget>(log, name, bounds));
        return owned.back().get();
    }

    // Declared before the widgets so that it is destroyed after them, since they keep a reference
    // to it.
    EventLog log;
    std::vector<std::unique_ptr<RecWidget>> owned;
};

TEST_F(WidgetFixture, CentredLinesAndTheirShadows)
{
    WidgetTesting::BlankImage screen(800, 600);
    Graphics g(&screen);
    LogFont font(log);
    g.SetFont(&font);
    RecWidget* w = Make("w", {0, 0, 100, 30});
    struct Case {
        int width;
        const char* text;
        int dx, dy;  // shadow offset; 0, 0 draws without a shadow
        Rect result;
        const char* drawn;
    };
    // The text starts at (width - 32) / 2: 34 for width 100, 34 again for 101 as the half is
    // dropped, and -11 for width 10. The top is the baseline 20 less the ascent 10. With a shadow
    // the result covers both copies: offset 2, -1 gives x 34 to 68 and y 9 to 24, so 34 by 15. The
    // shadow is drawn first, beneath the text.
    const Case cases[] = {
        {100, "abcd", 0, 0, {34, 10, 32, 14}, "text abcd at 34,20 colour 0 coded"},
        {101, "abcd", 0, 0, {34, 10, 32, 14}, "text abcd at 34,20 colour 0 coded"},
        {10, "abcd", 0, 0, {-11, 10, 32, 14}, "text abcd at -11,20 colour 0 coded"},
        {100, "abcd", 2, -1, {34, 9, 34, 15}, "text abcd at 36,19 colour 7 coded; text abcd at 34,20 colour 200 coded"},
        {100,
         "abcd",
         -3,
         4,
         {31, 10, 35, 18},
         "text abcd at 31,24 colour 7 coded; text abcd at 34,20 colour 200 coded"},
    };
    for (const Case& c : cases) {
        w->width = c.width;
        const Rect r = c.dx == 0 && c.dy == 0 ? w->DrawCenteredLine(&g, 20, c.text)
                                              : w->DrawCenteredLineWithShadow(&g, 20, c.text, Color(200, 0, 0),
                                                                              Color(7, 0, 0), c.dx, c.dy);
        EXPECT_EQ(r, c.result) << c.width << " " << c.dx;
        EXPECT_EQ(log.Take(), c.drawn) << c.width << " " << c.dx;
    }

    // Without a font there is nothing to draw or measure.
    g.SetFont(nullptr);
    w->width = 100;
    // What remains is the centre, 100 / 2 = 50, and the unshifted baseline, with an empty size.
    EXPECT_EQ(w->DrawCenteredLine(&g, 20, "abcd"), Rect(50, 20, 0, 0));
    EXPECT_EQ(w->DrawCenteredLineWithShadow(&g, 20, "abcd", Color(), Color(), 1, 1), Rect(50, 20, 0, 0));
    EXPECT_EQ(log.Take(), "");
}

TEST_F(WidgetFixture, TextHelpersForceColourCodesOnForTheCallOnly)
{
    WidgetTesting::BlankImage screen(800, 600);
    Graphics g(&screen);
    LogFont font(log);
    g.SetFont(&font);
    // Codes start switched off, so a "coded" suffix can only come from the helper, and the flag
    // must read false again afterwards.
    g.SetColoredStrings(false);
    RecWidget* w = Make("w", {0, 0, 100, 30});

    EXPECT_EQ(w->DrawJustifiedText(&g, "ab", 10, 20, 100, -1, true, 0, -1), 16);
    EXPECT_EQ(log.Take(), "text ab at 10,20 colour 0 coded");
    EXPECT_FALSE(g.coloredStrings);

    const int height = w->DrawWrappedText(&g, Rect(0, 0, 100, 100), "ab", -1, -1);
    // Drawing and measuring the same text at the same width must agree, or layouts sized by the
    // measurement would not fit.
    EXPECT_EQ(height, w->MeasureWrappedHeight(&g, 100, "ab", -1));
    EXPECT_NE(log.Take().find(" coded"), std::string::npos);
    EXPECT_FALSE(g.coloredStrings);
}

TEST_F(WidgetFixture, ColourTableGrowsAndFallsBack)
{
    RecWidget* w = Make("w");
    w->SetColor(2, Color(1, 2, 3));
    // Setting index 2 in an empty table makes three entries; the skipped ones read as opaque
    // black, as do indices outside the table.
    ASSERT_EQ(w->colors.size(), 3u);
    EXPECT_EQ(w->GetColor(0).ToARGB(), 0xFF000000u);
    EXPECT_EQ(w->GetColor(2).ToARGB(), 0xFF010203u);
    EXPECT_EQ(w->GetColor(7).ToARGB(), 0xFF000000u);
    EXPECT_EQ(w->GetColor(-1).ToARGB(), 0xFF000000u);
    EXPECT_EQ(w->GetColorOr(7, Color(9, 9, 9)).ToARGB(), 0xFF090909u);
    EXPECT_EQ(w->GetColorOr(2, Color(9, 9, 9)).ToARGB(), 0xFF010203u);
    w->SetColor(-1, Color(4, 4, 4));  // ignored
    EXPECT_EQ(w->colors.size(), 3u);

    const int rgb[][3] = {{10, 20, 30}, {40, 50, 60}};
    // Loading a table replaces the old one rather than overlaying it, so the size drops from 3 to
    // 2. The second row, 40, 50, 60, is 28, 32, 3C in hexadecimal.
    w->SetColorTableRGB(rgb, 2);
    ASSERT_EQ(w->colors.size(), 2u);
    EXPECT_EQ(w->GetColor(1).ToARGB(), 0xFF28323Cu);
    const int rgba[][4] = {{1, 2, 3, 4}};
    w->SetColorTableRGBA(rgba, 1);
    ASSERT_EQ(w->colors.size(), 1u);
    EXPECT_EQ(w->GetColor(0).alpha, 4);
}

TEST_F(WidgetFixture, CountDigitsTable)
{
    RecWidget* w = Make("w");
    // Zero has one digit, a minus sign is not counted, and the large values sit on either side of
    // the step from 9 to 10 digits and at the top of a 32-bit int.
    const std::pair<int, int> cases[] = {{0, 1},  {9, 1},           {10, 2},          {99, 2},       {100, 3},
                                         {-5, 1}, {2147483647, 10}, {1000000000, 10}, {999999999, 9}};
    for (auto [n, digits] : cases)
        EXPECT_EQ(w->CountDigits(n), digits) << n;
}

TEST_F(WidgetFixture, ClickCodesMapToButtonAndClickCount)
{
    RecWidget* w = Make("w");
    const std::pair<int, const char*> cases[] = {
        {ClickCode::Left, "button w 0x1"},   {ClickCode::LeftDouble, "button w 0x2"},
        {ClickCode::Right, "button w 1x1"},  {ClickCode::RightDouble, "button w 1x2"},
        {ClickCode::Middle, "button w 2x1"},
    };
    for (auto [code, expected] : cases) {
        // The qualified call skips RecWidget's override, so no "down" line appears, while the base
        // still reaches the recorder's OnMouseButtonDown.
        w->Widget::OnMouseDown(0, 0, code);
        EXPECT_EQ(log.Take(), expected) << code;
    }
}

TEST_F(WidgetFixture, DigitsAreCutFromTheStrip)
{
    WidgetTesting::BlitLogImage screen(log, 800, 600);
    WidgetTesting::BlankImage strip(100, 20);  // cells of 10
    Graphics g(&screen);
    RecWidget* w = Make("w");
    struct Case {
        int value, spacing;
        const char* blits;
    };
    // Digit d is cut at x = 10 * d, and the next one lands a cell plus the spacing further on: 305
    // with spacing 2 goes to 5, 17 and 29.
    const Case cases[] = {
        {0, 0, "blit 5,7 from 0,0,10,20"},
        {305, 2, "blit 5,7 from 30,0,10,20; blit 17,7 from 0,0,10,20; blit 29,7 from 50,0,10,20"},
        {90, 0, "blit 5,7 from 90,0,10,20; blit 15,7 from 0,0,10,20"},
    };
    for (const Case& c : cases) {
        w->DrawDigitsFromStrip(&g, c.value, 5, 7, &strip, c.spacing);
        EXPECT_EQ(log.Take(), c.blits) << c.value;
    }
    EXPECT_EQ(g.clip, Rect(0, 0, 800, 600));  // the clones' clips do not leak back
    w->DrawDigitsFromStrip(&g, 5, 0, 0, nullptr, 0);
    EXPECT_EQ(log.Take(), "");
}

}  // namespace
}  // namespace Lumo
