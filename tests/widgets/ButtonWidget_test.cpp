/*
 * Drives button widgets with simulated mouse moves, presses, releases and updates, and checks the
 * outcome in one of three forms: a listener's text log, a list of recorded blits, or a rendered
 * picture compared with a golden one. Input enters through the fixture and its widget manager,
 * which passes it on to the buttons; a button then calls its listener or changes the look it draws
 * next. State carries over from call to call within a test, so the order of moves, presses and
 * updates matters.
 */
#include "widgets/ButtonWidget.h"

#include <gtest/gtest.h>

#include <string>

#include "ToolkitTestKit.h"
#include "widgets/DialogButton.h"
#include "widgets/ScrollbuttonWidget.h"

namespace Lumo {
namespace {

using ToolkitTesting::BlitRecorder;
using ToolkitTesting::BoxFont;
using ToolkitTesting::Canvas;
using ToolkitTesting::ToolkitFixture;

// Turns the callbacks into one string joined with "; ", so a single comparison checks both their
// order and their arguments. Held calls are only counted, because they arrive with each update and
// would flood the log.
class RecordingButtonListener : public ButtonListener {
public:
    void OnButtonDownClicks(int id, int count) override
    {
        // Logged before forwarding, so that whatever the base version calls in turn lands after
        // this entry.
        Add("downclicks " + std::to_string(id) + " " + std::to_string(count));
        ButtonListener::OnButtonDownClicks(id, count);
    }
    void OnButtonDown(int id) override { Add("down " + std::to_string(id)); }
    void OnButtonClick(int id) override { Add("click " + std::to_string(id)); }
    void OnButtonHeld(int id) override { ++held; }
    void OnButtonHover(int id) override { Add("hover " + std::to_string(id)); }
    void OnButtonHoverEnd(int id) override { Add("hoverend " + std::to_string(id)); }
    void OnButtonHoverMove(int id, int x, int y) override {}

    void Add(const std::string& s) { log += (log.empty() ? "" : "; ") + s; }
    // Returns the log and empties it, so the next expectation covers only what happened since this
    // call.
    std::string Take()
    {
        std::string out = log;
        log.clear();
        return out;
    }
    std::string log;
    int held = 0;
};

// The listeners are declared before the button, so they exist when the button takes its pointer
// and outlive it on destruction. The button covers x 10 to 49 and y 10 to 29, which is why (20,
// 15) hits it and (100, 100) misses.
class ButtonTest : public ToolkitFixture {
protected:
    ButtonTest() { Add(&button, Rect(10, 10, 40, 20)); }
    RecordingButtonListener listener;
    RecordingButtonListener other;  // for the further buttons of a test
    ButtonWidget button{7, &listener};
};

TEST_F(ButtonTest, PressesAndReleasesReachTheListener)
{
    struct Step {
        const char* what;
        int x, y, code;
        bool press;
        const char* expected;
    };
    // The rows form one sequence, not independent cases. "hover 7" appears only in the first row
    // because the pointer then stays over the button until the last one, where leaving gives
    // "hoverend 7" and no click.
    const Step steps[] = {
        {"left press", 20, 15, ClickCode::Left, true, "hover 7; downclicks 7 1; down 7"},
        {"left release over", 20, 15, ClickCode::Left, false, "click 7"},
        {"right press", 20, 15, ClickCode::Right, true, "downclicks 7 1; down 7"},
        {"right release over", 20, 15, ClickCode::Right, false, "click 7"},
        {"double click", 20, 15, ClickCode::LeftDouble, true, "downclicks 7 2; down 7"},
        {"release after double", 20, 15, ClickCode::LeftDouble, false, "click 7"},
        {"press again", 20, 15, ClickCode::Left, true, "downclicks 7 1; down 7"},
        {"release outside cancels", 100, 100, ClickCode::Left, false, "hoverend 7"},
    };
    for (const Step& s : steps) {
        if (s.press) {
            MoveTo(s.x, s.y);
            Press(s.x, s.y, s.code);
        } else {
            // The pointer moves while a mouse button is down, so the move is delivered as a drag
            // rather than with MoveTo.
            manager->HandleMouseDrag(s.x, s.y);
            Release(s.x, s.y, s.code);
        }
        EXPECT_EQ(listener.Take(), s.expected) << s.what;
    }
}

TEST_F(ButtonTest, AnInactiveApplicationReportsNoClick)
{
    MoveTo(20, 15);
    Press(20, 15);
    // Cleared between press and release: the press is already in the log, and the release must add
    // nothing to it.
    manager->appActive = false;
    Release(20, 15);
    EXPECT_EQ(listener.Take(), "hover 7; downclicks 7 1; down 7");
}

TEST_F(ButtonTest, HeldDownOverTheButtonRepeatsEveryUpdate)
{
    MoveTo(20, 15);
    Press(20, 15);
    Updates(50);  // half a second
    // One held call per update, so 50 updates give 50.
    EXPECT_EQ(listener.held, 50);
    manager->HandleMouseDrag(100, 100);  // still down, no longer over
    Updates(10);
    EXPECT_EQ(listener.held, 50);
    // Being held needs both the mouse button down and the pointer over the widget; the drag ended
    // the second condition only.
    EXPECT_FALSE(button.IsHeldDown());
}

TEST_F(ButtonTest, OverLookFadesInOverTheNormalLook)
{
    Canvas normal(40, 20, 0xFF0000FF);
    Canvas over(40, 20, 0xFFFF0000);
    button.buttonImage = &normal;
    button.overImage = &over;
    // Each update adds 0.25 to the fade, and the over look's alpha is the fade times 255 cut to a
    // whole number: 63.75 gives 63, 127.5 gives 127 and 191.25 gives 191. At 1.0 the normal look
    // is no longer drawn beneath it.
    button.fadeInStep = 0.25;
    MoveTo(20, 15);

    BlitRecorder screen(200, 150);
    std::vector<std::string> frames;
    for (int i = 0; i < 5; ++i) {
        Updates(1);
        // The recorder accumulates, so it is emptied to keep one frame's blits apart from the last
        // one's.
        screen.blits.clear();
        Graphics g(&screen);
        button.Draw(&g);
        std::string frame;
        for (const auto& b : screen.blits)
            frame += std::string(b.source == &normal ? "normal" : "over") + "@" + std::to_string(b.color.alpha) + " ";
        frames.push_back(frame);
    }
    EXPECT_EQ(frames[0], "normal@255 over@63 ");
    EXPECT_EQ(frames[1], "normal@255 over@127 ");
    EXPECT_EQ(frames[2], "normal@255 over@191 ");
    EXPECT_EQ(frames[3], "over@255 ");
    // A fifth update checks that the fade stops at 1.0 instead of running past it.
    EXPECT_EQ(frames[4], "over@255 ");
    EXPECT_DOUBLE_EQ(button.hoverFade, 1.0);
}

TEST_F(ButtonTest, LeavingStartsTheFadeOutFromFull)
{
    Canvas over(40, 20, 0xFFFF0000);
    button.overImage = &over;
    button.buttonImage = &over;
    button.fadeOutStep = 0.5;
    MoveTo(20, 15);
    MoveTo(100, 100);
    // No update has run yet, so the full value comes from leaving the button, not from fading in.
    EXPECT_DOUBLE_EQ(button.hoverFade, 1.0);
    Updates(1);
    EXPECT_DOUBLE_EQ(button.hoverFade, 0.5);
    // The first of these updates reaches 0.0 and the second checks that the fade does not go below
    // it.
    Updates(2);
    EXPECT_DOUBLE_EQ(button.hoverFade, 0.0);
}

// Plain buttons raised, pressed, frameless and inverted; an image button's looks from
// one sheet; a dialog button stretching its whole image and shifting it while held.
TEST_F(ButtonTest, GoldenLooks)
{
    BoxFont font;
    button.label = "Ok";
    button.SetFont(&font);
    button.SetColor(1, Color(200, 0, 0));

    // Despite its name this button is not pressed in any of the three moments; it shows the plain
    // raised look.
    ButtonWidget& pressed = *Make<ButtonWidget>(1, &other);
    pressed.label = "Go";
    pressed.SetFont(&font);
    ButtonWidget& frameless = *Make<ButtonWidget>(2, &other);
    frameless.label = "Hi";
    frameless.frameless = true;
    frameless.SetFont(&font);
    ButtonWidget& inverted = *Make<ButtonWidget>(3, &other);
    inverted.invertPressedLook = true;
    Add(&pressed, Rect(60, 10, 40, 20));
    Add(&frameless, Rect(110, 10, 40, 20));
    Add(&inverted, Rect(160, 10, 30, 20));

    // Sheet: three 16 x 12 looks side by side.
    Canvas sheet(48, 12, 0xFF00A000);
    // Columns 0 to 15 keep the canvas colour, 16 to 31 and 32 to 47 get their own, so the picture
    // tells which look was used.
    for (int y = 0; y < 12; ++y)
        for (int x = 16; x < 48; ++x)
            sheet.bits[y * 48 + x] = x < 32 ? 0xFFE0E000 : 0xFF00E0E0;
    ButtonWidget& sheetButton = *Make<ButtonWidget>(4, &other);
    sheetButton.buttonImage = &sheet;
    sheetButton.normalRect = Rect(0, 0, 16, 12);
    sheetButton.overRect = Rect(16, 0, 16, 12);
    sheetButton.downRect = Rect(32, 0, 16, 12);
    ButtonWidget& sheetOver = *Make<ButtonWidget>(5, &other);
    sheetOver.buttonImage = &sheet;
    sheetOver.normalRect = Rect(0, 0, 16, 12);
    sheetOver.overRect = Rect(16, 0, 16, 12);
    Add(&sheetButton, Rect(10, 40, 16, 12));
    Add(&sheetOver, Rect(30, 40, 16, 12));

    Canvas frame(9, 9, 0xFFFFFFFF);
    for (int y = 3; y < 6; ++y)
        for (int x = 3; x < 6; ++x)
            frame.bits[y * 9 + x] = 0xFF4040C0;
    DialogButton& dialogButton = *Make<DialogButton>(6, &frame, &other);
    dialogButton.label = "Yes";
    dialogButton.SetFont(&font);
    Add(&dialogButton, Rect(60, 40, 50, 24));

    // Three moments, each shown in its part of the picture: the top row with the first
    // button held under the mouse (pressed bevel, hover label colour); the sheet button
    // held while the mouse is off it (over look, raised); the dialog button held.
    auto snapshot = [&](Canvas& into, Rect part) {
        // The whole scene is drawn on a fresh background and only the requested part is copied, so
        // parts taken at other moments stay as they were. The row stride of 200 must match the
        // width of both canvases.
        Canvas shot(200, 70, 0xFF303030);
        DrawAll(shot);
        for (int y = part.y; y < part.y + part.height; ++y)
            for (int x = part.x; x < part.x + part.width; ++x)
                into.bits[y * 200 + x] = shot.bits[y * 200 + x];
    };
    // The three parts tile the 200 x 70 picture without overlap: the top 36 rows, then the lower
    // 34 rows split at x 56.
    Canvas canvas(200, 70, 0xFF303030);
    MoveTo(20, 20);
    Press(20, 20);
    snapshot(canvas, Rect(0, 0, 200, 36));
    Release(20, 20);
    MoveTo(20, 45);
    Press(20, 45);
    // The held button spans x 10 to 25, so x 35 is outside it and inside its neighbour, which
    // starts at x 30.
    manager->HandleMouseDrag(35, 45);
    snapshot(canvas, Rect(0, 36, 56, 34));
    Release(35, 45);
    MoveTo(85, 50);
    Press(85, 50);
    snapshot(canvas, Rect(56, 36, 144, 34));
    Release(85, 50);
    EXPECT_TRUE(LumoTest::MatchesGolden("widgets/buttons", canvas.bits, canvas.width, canvas.height));
}

// Which look of a sheet a dialog button stretches: the first blit of each nine-slice is
// its top-left corner, whose x names the look.
TEST_F(ButtonTest, DialogButtonPicksItsLookFromTheSheet)
{
    Canvas sheet(36, 9, 0xFF808080);
    DialogButton& sheetButton = *Make<DialogButton>(8, &sheet, &other);
    sheetButton.normalRect = Rect(0, 0, 9, 9);
    sheetButton.overRect = Rect(9, 0, 9, 9);
    sheetButton.downRect = Rect(18, 0, 9, 9);
    sheetButton.disabledRect = Rect(27, 0, 9, 9);
    // Two updates complete the fade: the first gives alpha 127, the second leaves the over look
    // alone.
    sheetButton.fadeInStep = 0.5;
    Add(&sheetButton, Rect(100, 100, 30, 20));
    BlitRecorder screen(200, 150);
    auto looks = [&] {
        screen.blits.clear();
        Graphics g(&screen);
        sheetButton.Draw(&g);
        std::string s;
        // Keeps only pieces drawn at the button's origin. The source x of 0, 9, 18 or 27 then
        // stands for the normal, over, down or disabled look.
        for (const auto& b : screen.blits)
            if (b.x == 0 && b.y == 0)
                s += std::to_string(b.sourceRect.x) + "@" + std::to_string(b.color.alpha) + " ";
        return s;
    };
    EXPECT_EQ(looks(), "0@255 ");
    MoveTo(110, 110);
    Updates(1);
    EXPECT_EQ(looks(), "0@255 9@127 ");
    Updates(1);
    EXPECT_EQ(looks(), "9@255 ");
    Press(110, 110);
    // The down look replaces the others at once, without a fade, and is drawn unshifted, or the
    // filter on the origin would miss it.
    EXPECT_EQ(looks(), "18@255 ");
    Release(110, 110);
    // The pointer is still over the button with a finished fade, so this also shows that the
    // disabled look wins over the hover look.
    sheetButton.SetDisabled(true);
    EXPECT_EQ(looks(), "27@255 ");
}

TEST_F(ButtonTest, ScrollButtonShowsTheSecondFrameWhenHoveredOrPressed)
{
    Canvas strip(24, 12, 0xFF102030);
    ScrollbuttonWidget& arrow = *Make<ScrollbuttonWidget>(&other, 0, &strip);
    Add(&arrow, Rect(100, 100, 12, 12));
    BlitRecorder screen(200, 150);
    // Writes a blit as "x,y:source x". Source x 0 is the strip's first 12-pixel frame and 12 its
    // second.
    auto frames = [&] {
        screen.blits.clear();
        Graphics g(&screen);
        arrow.Draw(&g);
        std::string s;
        for (const auto& b : screen.blits)
            s += std::to_string(b.x) + "," + std::to_string(b.y) + ":" + std::to_string(b.sourceRect.x) + " ";
        return s;
    };
    EXPECT_EQ(frames(), "0,0:0 ");
    MoveTo(105, 105);
    EXPECT_EQ(frames(), "0,0:0 0,0:12 ");
    Press(105, 105);
    // The first frame stays in place underneath while the second moves one pixel right and down.
    EXPECT_EQ(frames(), "0,0:0 1,1:12 ");
    // Disabled while still hovered and pressed, and yet only the first frame remains.
    arrow.SetDisabled(true);
    EXPECT_EQ(frames(), "0,0:0 ");
}

}  // namespace
}  // namespace Lumo
