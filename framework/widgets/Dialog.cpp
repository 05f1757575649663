/*
 * Runs a message box whose buttons are siblings in the manager, so attaching, detaching,
 * restacking and resizing the dialog must each carry the buttons along. A click comes back through
 * OnButtonClick, which stores the result and then tells the dialog listener, while
 * RunUntilAnswered steps the host until a result appears. A shared answer record lets that wait
 * notice that the dialog was deleted under it. HeightForWidth and Draw add up the same margins,
 * insets, gaps and font sizes, so a layout change in one needs its match in the other.
 */
#include "widgets/Dialog.h"

#include <algorithm>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetHost.h"
#include "widgets/WidgetManager.h"
#include "widgets/WidgetServices.h"

namespace Lumo {

namespace {
// Entries 3 and 4 are the button labels; 5 and 6 the plain look's fill and outline.
constexpr int kDialogColors[7][3] = {
    {255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {80, 80, 80}, {255, 255, 255},
};
constexpr int kTitleColor = 0;
constexpr int kBodyColor = 1;
constexpr int kFooterColor = 2;
constexpr int kButtonLabel = 3;
constexpr int kButtonLabelHover = 4;
constexpr int kPlainFill = 5;
constexpr int kPlainOutline = 6;

constexpr int kCursorArrow = 0;
constexpr int kCursorDrag = 2;

// How far the dialog may be pushed past an edge of the screen.
constexpr int kDragSlack = 8;

// A missing font measures 0 in these helpers, so the layout sums need no null checks.
int FontHeight(const Font* f) { return f != nullptr ? f->Height() : 0; }
int FontAscent(const Font* f) { return f != nullptr ? f->Ascent() : 0; }
int FontAscentPadding(const Font* f) { return f != nullptr ? f->AscentPadding() : 0; }
int FontLineSpacing(const Font* f) { return f != nullptr ? f->LineSpacing() : 0; }
}  // namespace

Dialog::Dialog(Image* componentImage, Image* buttonImage, int id, bool isModal, const std::string& title,
               const std::string& body, const std::string& footer, int buttonMode)
    : componentImage(componentImage),
      title(title),
      footer(footer),
      body(body),
      buttonMode(buttonMode),
      id(id),
      isModal(isModal)
{
    // Without a host the listener stays null, and a click then only stores the result.
    if (WidgetHost* host = DefaultWidgetHost())
        dialogListener = host->DefaultDialogListener();
    if (buttonImage != nullptr)
        buttonHeight = buttonImage->height;
    translucent = true;
    seeThrough = true;
    drawLayer = 1;

    // The ids follow the position, not the label: "OK" answers 1000 and "CANCEL" 1001. In mode 3
    // the footer text becomes the button's label, which is why measuring and drawing skip the
    // footer line in that mode.
    if (buttonMode == 1 || buttonMode == 2) {
        yesButton = new DialogButton(kYesButton, buttonImage, this);
        noButton = new DialogButton(kNoButton, buttonImage, this);
        yesButton->label = buttonMode == 1 ? "YES" : "OK";
        noButton->label = buttonMode == 1 ? "NO" : "CANCEL";
    } else if (buttonMode == 3) {
        yesButton = new DialogButton(kYesButton, buttonImage, this);
        yesButton->label = footer;
    }

    SetColorTableRGB(kDialogColors, 7);
    // The plain buttons of a dialog without a button image have a light face: their
    // labels are black. Only this dialog's table changes.
    if (buttonImage == nullptr) {
        // These calls need the buttons to exist already, because SetColor hands the label colours
        // on to them.
        SetColor(kButtonLabel, Color(0, 0, 0));
        SetColor(kButtonLabelHover, Color(0, 0, 0));
    }
}

Dialog::~Dialog()
{
    // A wait in RunUntilAnswered holds its own reference to this record and reads the flag after
    // the dialog is gone.
    answer->alive = false;
    // The buttons live beside the dialog in the manager; never leave them there dangling.
    for (DialogButton* button : {yesButton, noButton})
        if (button != nullptr && button->parent != nullptr)
            button->parent->RemoveChild(button);
    delete yesButton;
    delete noButton;
    delete headerFont;
    delete bodyFont;
}

void Dialog::SetButtonTextFont(Font* f)
{
    if (yesButton != nullptr)
        yesButton->SetFont(f);
    if (noButton != nullptr)
        noButton->SetFont(f);
}

void Dialog::SetTitleFont(Font* f)
{
    delete headerFont;
    headerFont = f != nullptr ? f->Clone() : nullptr;
}

void Dialog::SetBodyFont(Font* f)
{
    delete bodyFont;
    bodyFont = f != nullptr ? f->Clone() : nullptr;
}

// Called before measuring as well as before drawing, so both use the same fonts. A font set
// earlier is kept.
void Dialog::MakeDefaultFonts()
{
    if (headerFont == nullptr)
        headerFont = MakeWidgetFont(WidgetHostOf(this), 14, WidgetCharset::Ansi);
    if (bodyFont == nullptr)
        bodyFont = MakeWidgetFont(WidgetHostOf(this), 12, WidgetCharset::Ansi);
}

// Entries 3 and 4 of the dialog's table become entries 0 and 1 of each button, its label colours
// at rest and hovered.
void Dialog::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
    for (DialogButton* button : {yesButton, noButton}) {
        if (button == nullptr)
            continue;
        if (index == kButtonLabel)
            button->SetColor(0, color);
        if (index == kButtonLabelHover)
            button->SetColor(1, color);
    }
}

void Dialog::OnAttach(WidgetManager* m)
{
    Widget::OnAttach(m);
    // The buttons share the dialog's place in the stacking order, so they land just in
    // front of it and never behind it.
    for (DialogButton* button : {yesButton, noButton}) {
        if (button == nullptr)
            continue;
        button->zOrder = zOrder;
        m->AddChild(button);
    }
}

// The buttons leave the manager but are not deleted; the dialog still owns them and can be
// attached again.
void Dialog::OnDetach(WidgetManager* m)
{
    Widget::OnDetach(m);
    if (yesButton != nullptr)
        m->RemoveChild(yesButton);
    if (noButton != nullptr)
        m->RemoveChild(noButton);
}

void Dialog::OnZOrderChanged()
{
    if (manager == nullptr)
        return;
    // Keep the buttons just in front of the dialog.
    if (yesButton != nullptr && manager->HasChild(yesButton))
        manager->MoveInFront(yesButton, this);
    if (noButton != nullptr && manager->HasChild(noButton))
        manager->MoveInFront(noButton, this);
}

void Dialog::Update() { Widget::Update(); }

bool Dialog::IsModal() { return isModal; }

void Dialog::OnButtonDown(int buttonId)
{
    if (buttonId != kYesButton && buttonId != kNoButton)
        return;
    if (dialogListener != nullptr)
        dialogListener->OnDialogButtonDown(id, buttonId);
}

void Dialog::OnButtonClick(int buttonId)
{
    if (buttonId != kYesButton && buttonId != kNoButton)
        return;
    // The result is stored twice before the listener runs, since the listener may delete the
    // dialog: the copy in the answer record survives that. Nothing after the call may touch a
    // member.
    result = buttonId;
    answer->result = buttonId;
    if (dialogListener != nullptr)
        dialogListener->OnDialogButtonClick(id, buttonId);
}

// A dialog that already has a result returns it without running a step; one without a host or a
// manager returns at once with whatever result it holds.
int Dialog::RunUntilAnswered(bool closeAfter)
{
    WidgetHost* host = WidgetHostOf(this);
    const std::shared_ptr<Answer> waiting = answer;
    if (host != nullptr) {
        bool updated = false;
        // The order of the tests matters. The alive flag is read straight after the step, so when
        // the step deleted the dialog the loop ends before it reads manager or result again.
        while (manager != nullptr && result == kNoResult && host->StepOnce(updated) && waiting->alive) {
        }
    }
    // The answer's handler may have closed and deleted the dialog.
    if (!waiting->alive)
        return waiting->result;
    // Copied before closing, so the return value no longer depends on the dialog.
    const int32_t answered = result;
    if (closeAfter) {
        if (host != nullptr && host->FindDialog(id) == this) {
            // The application closes it and deletes it after the current step.
            host->CloseDialog(id);
        } else if (manager != nullptr) {
            // Not shown through the application (or another dialog holds its id now):
            // only this dialog leaves the tree, and its owner keeps it.
            manager->RemoveChild(this);
        }
    }
    return answered;
}

void Dialog::OnMouseButtonDown(int px, int py, int, int clickCount)
{
    if (clickCount != 1)
        return;
    SetWidgetCursor(this, kCursorDrag);
    dragging = true;
    // The grab point is relative to the dialog's top left corner, as the sums in OnMouseDrag show.
    grabX = px;
    grabY = py;
}

void Dialog::OnMouseButtonUp(int, int, int, int)
{
    if (!dragging)
        return;
    SetWidgetCursor(this, kCursorArrow);
    dragging = false;
}

void Dialog::OnMouseDrag(int px, int py)
{
    if (!dragging || manager == nullptr)
        return;
    const int screenW = manager->width;
    const int screenH = manager->height;
    // With the dialog at x = 100, grabbed at 20 and the pointer now at 35 inside it, the new left
    // edge is 115.
    int nx = x + px - grabX;
    // On a screen 800 wide, a dialog of width 300 can move between -8 and 508.
    if (nx < -kDragSlack)
        nx = -kDragSlack;
    else if (nx + width > screenW + kDragSlack)
        nx = screenW - width + kDragSlack;
    int ny = y + py - grabY;
    if (ny < -kDragSlack)
        ny = -kDragSlack;
    else if (ny + height > screenH + kDragSlack)
        ny = screenH - height + kDragSlack;
    // The grab point follows what the clamp took away, kept inside the frame.
    grabX = px + x - nx;
    grabY = py + y - ny;
    // For example, with x = 0, grabX 20 and px 5, nx is held at -8 instead of -15 and grabX
    // becomes 5 + 0 + 8 = 13, the pointer's place in the moved dialog. Dragging back then moves
    // the dialog at once. The limits below matter when the pointer runs further out.
    if (grabX < 8)
        grabX = 8;
    if (grabX > width - 9)
        grabX = width - 9;
    if (grabY < 8)
        grabY = 8;
    if (grabY > height - 9)
        grabY = height - 9;
    // Moving comes last because the grab sums above need the old x and y.
    Move(nx, ny);
}

int Dialog::HeightForWidth(int w)
{
    MakeDefaultFonts();
    const Rect& f = frameInsets;
    const Rect& m = margins;
    int h = m.height + m.y + f.height + f.y;
    // Set once a part has been counted, so that gaps are added between parts and not above the
    // first one.
    bool any = false;
    if (!title.empty()) {
        h += FontHeight(headerFont) - FontAscentPadding(headerFont);
        any = true;
    }
    if (!body.empty()) {
        if (any)
            h += sectionGap;
        Graphics measure(nullptr);
        measure.SetFont(bodyFont);
        // This width must equal that of the body rectangle in Draw, or the text would wrap into a
        // different number of lines than was measured.
        h += MeasureWrappedHeight(&measure, w - m.width - f.width - f.x - m.x - 4, body,
                                  FontLineSpacing(bodyFont) + bodyExtraSpacing);
        any = true;
    }
    if (!footer.empty() && buttonMode != 3) {
        h += (any ? 8 : 0) + FontLineSpacing(headerFont);
        any = true;
    }
    // Testing yesButton is enough, as each mode with buttons has one. Resize sets the buttons
    // directly on the bottom margin, so at exactly this height both gaps of 8 end up above them.
    if (yesButton != nullptr)
        return h + (any ? 8 : 0) + buttonHeight + 8;
    return h;
}

void Dialog::Draw(Graphics* g)
{
    MakeDefaultFonts();
    const Rect& f = frameInsets;
    const Rect& m = margins;
    if (componentImage != nullptr) {
        g->DrawNineSlice(componentImage, Rect(f.x, f.y, width - f.width - f.x, height - f.height - f.y));
    } else {
        // The plain look ignores the insets.
        // A derived dialog may have a shorter table: the defaults stand in.
        g->SetColor(GetColorOr(kPlainOutline, Color(kDialogColors[kPlainOutline][0], kDialogColors[kPlainOutline][1],
                                                    kDialogColors[kPlainOutline][2])));
        g->DrawRect(12, 12, width - 25, height - 25);
        g->SetColor(GetColorOr(kPlainFill, Color(kDialogColors[kPlainFill][0], kDialogColors[kPlainFill][1],
                                                 kDialogColors[kPlainFill][2])));
        g->FillRect(13, 13, width - 26, height - 26);
        g->SetColor(Color(0, 0, 0, 128));
        // The two half-transparent shadow strips meet without overlapping: the right one ends at
        // height - 12, where the bottom one starts, so the corner is not darkened twice.
        g->FillRect(width - 12, 24, 12, height - 36);
        g->FillRect(24, height - 12, width - 24, 12);
    }

    int top = m.y + f.y;
    if (!title.empty()) {
        // Takes out the padding above the title's letters, as HeightForWidth does.
        top -= FontAscentPadding(headerFont);
        g->SetFont(headerFont);
        g->SetColor(GetColor(kTitleColor));
        DrawCenteredLine(g, top + FontAscent(headerFont), title);
        top += FontHeight(headerFont) + sectionGap;
    }

    g->SetFont(bodyFont);
    g->SetColor(GetColor(kBodyColor));
    const int bodyHeight = DrawWrappedText(g, Rect(f.x + m.x + 2, top, width - m.width - f.x - m.x - f.width - 4, 0),
                                           body, FontLineSpacing(bodyFont) + bodyExtraSpacing, bodyJustification);

    if (!footer.empty() && buttonMode != 3) {
        g->SetFont(headerFont);
        g->SetColor(GetColor(kFooterColor));
        DrawCenteredLine(g, top + bodyHeight + FontLineSpacing(headerFont) + 8, footer);
    }
}

void Dialog::Resize(int32_t nx, int32_t ny, int32_t nwidth, int32_t nheight)
{
    Widget::Resize(nx, ny, nwidth, nheight);
    const Rect& f = frameInsets;
    const Rect& m = margins;
    // The buttons are placed in the manager's coordinates, not the dialog's, hence the added nx
    // and ny.
    const int buttonY = ny + nheight - m.height - f.height - buttonHeight;
    if (yesButton != nullptr && noButton != nullptr) {
        // With width 300, margins of 24, no insets, a gap of 8 and no button margin, each button
        // is (300 - 48 - 8) / 2 = 122 wide; they start at 24 and 154 from the left edge and end at
        // 276, on the right margin.
        const int bw = (nwidth - 2 * buttonMargin - m.width - f.width - f.x - m.x - buttonGap) / 2;
        const int yesX = nx + f.x + m.x + buttonMargin;
        yesButton->Resize(yesX, buttonY, bw, buttonHeight);
        noButton->Resize(yesX + bw + buttonGap, buttonY, bw, buttonHeight);
    } else if (yesButton != nullptr) {
        // A single button fills the whole width between the margins and ignores buttonMargin.
        yesButton->Resize(nx + f.x + m.x, buttonY, nwidth - m.width - f.width - f.x - m.x, buttonHeight);
    }
}

}  // namespace Lumo
