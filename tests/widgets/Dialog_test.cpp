/*
 * Checks dialogs from layout to answer: where the buttons go, how tall a dialog wants to be, how
 * it drags, which fonts and colours it falls back to, and what its waiting loop returns. The
 * fixture builds a dialog with a measurable font and a logging listener, and a test then adds it
 * to the manager, which is when its buttons get their places. Clicks go to the buttons, which are
 * separate widgets in the manager, and come back through the dialog as a dialog id and a button
 * id. The loop tests send their input first, because the call that waits for the answer blocks.
 */
#include "widgets/Dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolkitTestKit.h"
#include "platform/messages.h"
#include "widgets/DialogButton.h"

namespace Lumo {
namespace {

using ToolkitTesting::BoxFont;
using ToolkitTesting::Canvas;
using ToolkitTesting::DrawnText;
using ToolkitTesting::ToolkitFixture;

// Puts both kinds of call into one list, so their order can be checked along with the ids.
class AnswerLog : public DialogListener {
public:
    void OnDialogButtonDown(int dialogId, int buttonId) override
    {
        calls.push_back("down " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
    void OnDialogButtonClick(int dialogId, int buttonId) override
    {
        calls.push_back("click " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
    std::vector<std::string> calls;
};

class DialogTest : public ToolkitFixture {
protected:
    // Texts drawn with this font end up in the list, where a test can count them after drawing.
    DialogTest() { font.log = &drawn; }

    // Sets the fonts itself so that sizes follow from the box font. Mode 0 has no buttons, 1 has
    // YES and NO, 2 has OK and CANCEL, and 3 has a single button labelled with the footer.
    Dialog* MakeDialog(int mode, const std::string& title, const std::string& body, const std::string& footer,
                       Image* buttonImage = nullptr)
    {
        Dialog* d = Make<Dialog>(nullptr, buttonImage, 40, true, title, body, footer, mode);
        d->SetTitleFont(&font);
        d->SetBodyFont(&font);
        d->SetButtonTextFont(&font);
        d->dialogListener = &answers;
        return d;
    }
    void Post(UINT message, int x, int y) { app.HandleWindowMessage(nullptr, message, 0, MAKELPARAM(x, y)); }

    std::vector<DrawnText> drawn;
    BoxFont font;
    AnswerLog answers;
};

TEST_F(DialogTest, TwoButtonsShareTheWidthBetweenTheMargins)
{
    Dialog* d = MakeDialog(2, "Title", "", "");
    Add(d, Rect(50, 20, 400, 200));
    EXPECT_EQ(d->yesButton->label, "OK");
    EXPECT_EQ(d->noButton->label, "CANCEL");
    // (400 - 48 - 8) / 2 = 172, at x + 24 and x + 204, above the bottom margin.
    EXPECT_EQ(d->yesButton->GetBounds(), Rect(74, 172, 172, 24));
    EXPECT_EQ(d->noButton->GetBounds(), Rect(254, 172, 172, 24));
    // Title only with buttons: margins, the title's line, 8, the buttons and 8.
    EXPECT_EQ(d->HeightForWidth(400), 48 + (11 - 1) + 8 + 24 + 8);
    d->body = "one two";
    Graphics measure(nullptr);
    measure.SetFont(&font);
    const int bodyHeight = measure.MeasureWrappedText("one two", 400 - 48 - 4, font.LineSpacing());
    // A height of zero would let the next check pass without showing that the body counts.
    ASSERT_GT(bodyHeight, 0);
    // Compared with the title alone, the body adds a gap of 10 and its wrapped height, measured at
    // the width less both margins and 4 more pixels.
    EXPECT_EQ(d->HeightForWidth(400), 48 + (11 - 1) + 10 + bodyHeight + 8 + 24 + 8);

    Dialog* single = MakeDialog(3, "", "", "Close");
    single->buttonMargin = 5;
    Add(single, Rect(0, 0, 100, 100));
    // A single button takes the full 100 - 48 = 52 pixels; the margin of 5 set above does not
    // enter into it.
    EXPECT_EQ(single->yesButton->GetBounds(), Rect(24, 52, 52, 24));
    // Modes with fewer buttons leave the pointers null, so code that touches a button has to check
    // for it.
    EXPECT_EQ(single->noButton, nullptr);
    EXPECT_EQ(MakeDialog(0, "", "", "")->yesButton, nullptr);
}

TEST_F(DialogTest, ButtonsStayBesideTheDialogInTheManager)
{
    Dialog* d = MakeDialog(1, "", "Sure?", "");
    Add(d, Rect(20, 20, 160, 100));
    // The buttons are siblings of the dialog, not its children, so stacking and removal have to be
    // kept in step with it.
    EXPECT_EQ(d->yesButton->parent, manager);
    EXPECT_EQ(d->yesButton->label, "YES");
    EXPECT_TRUE(manager->IsBehind(d, d->yesButton));
    Dialog* raised = MakeDialog(1, "", "On top", "");
    // With a raised dialog the buttons must rise too, or the dialog would cover them.
    raised->zOrder = 5;
    Add(raised, Rect(0, 0, 100, 100));
    EXPECT_TRUE(manager->IsBehind(raised, raised->noButton));
    // This dialog covers (50, 90) and lies on top, so it has to go before the click below can
    // reach the first one. There YES spans x 44 to 95 and NO x 104 to 155, both at y 72 to 95.
    manager->RemoveChild(raised);
    MoveTo(50, 90);
    Press(50, 90);
    Release(50, 90);
    Click(130, 90);
    EXPECT_EQ(answers.calls,
              (std::vector<std::string>{"down 40 1000", "click 40 1000", "down 40 1001", "click 40 1001"}));
    // Holds the latest answer: the click on NO replaced the earlier YES.
    EXPECT_EQ(d->result, 1001);
    manager->RemoveChild(d);
    // Removing the dialog takes its buttons out of the manager as well.
    EXPECT_FALSE(manager->HasChild(d->yesButton));
}

TEST_F(DialogTest, DraggingStartsOnSingleClicksAndStopsEightPixelsPastTheEdges)
{
    Dialog* d = MakeDialog(0, "Drag", "", "");
    Add(d, Rect(40, 40, 100, 80));
    MoveTo(60, 50);
    Press(60, 50, ClickCode::LeftDouble);
    // A double click does not start a drag, while a single press with the right button does.
    EXPECT_FALSE(d->dragging);
    Release(60, 50, ClickCode::LeftDouble);
    Press(60, 50, ClickCode::Right);
    EXPECT_TRUE(d->dragging);
    EXPECT_EQ(app.cursorKind, 2);
    manager->HandleMouseDrag(70, 55);
    // The dialog moves by the same (10, 5) as the pointer.
    EXPECT_EQ(d->GetBounds(), Rect(50, 45, 100, 80));
    manager->HandleMouseDrag(-500, -500);
    EXPECT_EQ(d->x, -8);
    EXPECT_EQ(d->y, -8);
    manager->HandleMouseDrag(900, 900);
    // The limit is the manager's width less the dialog's plus 8, so 108; downwards it is 150 - 80
    // + 8 = 78.
    EXPECT_EQ(d->x, 200 - 100 + 8);
    EXPECT_EQ(d->y, 150 - 80 + 8);
    EXPECT_EQ(d->grabX, 100 - 9);  // the grab point stays inside the frame
    Release(900, 900, ClickCode::Right);
    EXPECT_FALSE(d->dragging);
    EXPECT_EQ(app.cursorKind, 0);
}

TEST_F(DialogTest, RunUntilAnsweredReturnsTheClickedButton)
{
    Dialog* d = MakeDialog(2, "Quit?", "", "");
    Add(d, Rect(0, 0, 200, 120));
    // CANCEL sits at (112, 72) .. (188, 96).
    Post(WM_MOUSEMOVE, 150, 80);
    Post(WM_LBUTTONDOWN, 150, 80);
    Post(WM_LBUTTONUP, 150, 80);
    EXPECT_EQ(d->RunUntilAnswered(true), Dialog::kNoButton);
    EXPECT_FALSE(manager->HasChild(d));  // closed
    EXPECT_FALSE(manager->HasChild(d->noButton));
}

// An owner that closes and deletes the dialog while handling its answer.
class ClosingOwner : public DialogListener {
public:
    void OnDialogButtonClick(int, int) override
    {
        // Taken out of the manager before it is deleted, so the manager keeps no pointer to freed
        // memory. Clearing the pointer lets the test see that this ran.
        dialog->manager->RemoveChild(dialog);
        delete dialog;
        dialog = nullptr;
    }
    Dialog* dialog = nullptr;
};

TEST_F(DialogTest, RunUntilAnsweredSurvivesTheAnswerDeletingTheDialog)
{
    ClosingOwner owner;
    // Made with plain new because the owner's callback deletes it.
    owner.dialog = new Dialog(nullptr, nullptr, 42, true, "Quit?", "", "", 1);
    owner.dialog->dialogListener = &owner;
    Add(owner.dialog, Rect(0, 0, 200, 120));
    Post(WM_MOUSEMOVE, 50, 80);
    Post(WM_LBUTTONDOWN, 50, 80);
    Post(WM_LBUTTONUP, 50, 80);
    // The argument asks for the dialog to be closed, but it is already gone by then, so the call
    // has to carry the answer without touching the object again.
    EXPECT_EQ(owner.dialog->RunUntilAnswered(true), Dialog::kYesButton);
    EXPECT_EQ(owner.dialog, nullptr);
}

TEST_F(DialogTest, RunUntilAnsweredGivesUpWhenTheApplicationStops)
{
    Dialog* d = MakeDialog(2, "Quit?", "", "");
    Add(d, Rect(0, 0, 200, 120));
    // Set before the call and with no input sent, so the loop has to end without an answer.
    app.leaveLoops = true;
    EXPECT_EQ(d->RunUntilAnswered(false), Dialog::kNoResult);
    EXPECT_TRUE(manager->HasChild(d));
}

TEST_F(DialogTest, ModeThreeShowsItsFooterOnlyOnTheButton)
{
    Dialog* d = MakeDialog(3, "Note", "Saved.", "Fine");
    Add(d, Rect(0, 0, 200, 120));
    Canvas canvas(200, 150, 0xFF000000);
    DrawAll(canvas);
    int footers = 0;
    for (const DrawnText& t : drawn)
        footers += t.text == "Fine";
    // Mode 3 uses the footer as the label; a second hit would mean it was also drawn as a line of
    // text.
    EXPECT_EQ(footers, 1);
    EXPECT_EQ(d->yesButton->label, "Fine");
}

TEST_F(DialogTest, APlainDialogBlackensOnlyItsOwnButtonLabels)
{
    Canvas buttonImage(12, 20, 0xFF4060A0);
    Dialog* plain = MakeDialog(1, "", "", "");
    EXPECT_FALSE(plain->yesButton->GetColor(0).Differs(Color(0, 0, 0)));
    EXPECT_FALSE(plain->noButton->GetColor(1).Differs(Color(0, 0, 0)));
    Dialog* later = MakeDialog(1, "", "", "", &buttonImage);
    // Made after the plain dialog and still white, which shows that the black went to the plain
    // dialog's own buttons and not into shared defaults.
    EXPECT_FALSE(later->yesButton->GetColor(0).Differs(Color(255, 255, 255)));
    // The button height follows the image, which is 20 pixels high.
    EXPECT_EQ(later->buttonHeight, 20);
    later->SetColor(4, Color(1, 2, 3));
    EXPECT_FALSE(later->noButton->GetColor(1).Differs(Color(1, 2, 3)));
}

TEST_F(DialogTest, MissingFontsBecomeSystemFonts)
{
    // Built without the fixture's helper, which would have set the fonts.
    Dialog* d = Make<Dialog>(nullptr, nullptr, 41, false, "Title", "Body text", "", 1);
    // The right side, 88, is the height without any text, so exceeding it means fonts were already
    // made for measuring.
    EXPECT_GT(d->HeightForWidth(300), 48 + 8 + 24 + 8);
    ASSERT_NE(d->headerFont, nullptr);
    ASSERT_NE(d->bodyFont, nullptr);
    EXPECT_GT(d->headerFont->Height(), 0);
    Add(d, Rect(0, 0, 200, 120));
    Canvas canvas(200, 150, 0xFF000000);
    DrawAll(canvas);  // the buttons make their own label fonts
    EXPECT_NE(d->yesButton->font, nullptr);
}

// The plain look (outline, fill, shadow) with a title, a wrapped body, a footer and
// two plain buttons.
TEST_F(DialogTest, GoldenPlainDialog)
{
    Dialog* d = MakeDialog(1, "Quit", "Do you really want to leave now", "Really");
    // The height comes from the dialog itself, so a change in its spacing also shows in the
    // picture.
    Add(d, Rect(10, 5, 180, d->HeightForWidth(180)));
    Canvas canvas(200, 150, 0xFF2050A0);
    DrawAll(canvas);
    EXPECT_TRUE(LumoTest::MatchesGolden("widgets/dialog", canvas.bits, canvas.width, canvas.height));
}

}  // namespace
}  // namespace Lumo
