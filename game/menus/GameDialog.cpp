/*
 * Drives a dialog through opening fade, standing, closing fade and final action, one step per
 * Update. A click only records the answer in `closing`; OnFadedOut acts on it once the alpha has
 * reached 0. The controls are owned through `companions`: they join the tree after the dialog,
 * move with it and leave on detach, but are deleted only in the destructor. ShowCentred must find
 * the dialog fully constructed, since showing it leads to OnAttach, which calls the virtual
 * MakeControls.
 */
#include "game/menus/GameDialog.h"

#include "core/Debug.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/core/ImageBank.h"
#include "game/menus/PlayHold.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/Slider.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

namespace {
// The framework dialog's colour entries of the title and the body.
constexpr int kTitleColour = 0;
constexpr int kBodyColour = 1;

// The id is read from each concrete class in turn. Anything else gives -1, so a real id never
// matches it in FindControl.
int ControlId(const Widget* widget)
{
    if (const auto* button = dynamic_cast<const ButtonWidget*>(widget))
        return button->id;
    if (const auto* edit = dynamic_cast<const EditWidget*>(widget))
        return edit->id;
    if (const auto* list = dynamic_cast<const ListWidget*>(widget))
        return list->id;
    if (const auto* bar = dynamic_cast<const ScrollbarWidget*>(widget))
        return bar->id;
    return -1;
}

// What the debug output names a control by: sliders and boxes too.
int LoggedId(const Widget* widget)
{
    if (const auto* slider = dynamic_cast<const Slider*>(widget))
        return slider->id;
    if (const auto* box = dynamic_cast<const Checkbox*>(widget))
        return box->id;
    return ControlId(widget);
}
}  // namespace

// A null application or id also gives "", so the result can be used as a string without a check.
const char* DialogText(GameApp* app, const char* id)
{
    const char* text = app && id ? app->LookupText(id) : nullptr;
    return text ? text : "";
}

CGameDialog::CGameDialog(const char* kind, int dialogId, int baseId, GameApp* app, const char* frame, const char* title,
                         const char* body, const Rect& insets, int titleGap)
    : Dialog(app && app->commonBank && frame ? app->commonBank->FindImage(frame) : nullptr, nullptr, baseId, true,
             title ? title : "", body ? body : "", "", 0),
      application(app),
      kind(kind),
      dialogId(dialogId)
{
    // Each font is set only when loaded; otherwise the framework dialog keeps the one it has.
    if (FONT_GENERAL_BLACK)
        SetTitleFont(FONT_GENERAL_BLACK);
    if (FONT_STAT_TEXT)
        SetBodyFont(FONT_STAT_TEXT);
    margins = insets;
    sectionGap = titleGap;
    // The backdrop darkens the whole window, wherever the dialog stands.
    clipsToBounds = false;
    // Title and body start fully transparent, in step with dialogAlpha at 0, so they can't flash
    // up before the first update.
    SetColor(kTitleColour, Color(0, 0, 0, 0));
    SetColor(kBodyColour, Color(0, 0, 0, 0));
}

// Each control is taken out of its parent before it is deleted, or the tree would be left with a
// dangling pointer.
CGameDialog::~CGameDialog()
{
    for (Companion& companion : companions) {
        if (companion.widget->parent)
            companion.widget->parent->RemoveChild(companion.widget);
        delete companion.widget;
    }
}

MemoryImage* CGameDialog::CommonImage(const char* name)
{
    return application ? application->LayoutImage(name, application->commonBank) : nullptr;
}

void CGameDialog::CommonRect(Rect& out, const char* name)
{
    if (application)
        application->LayoutRect(out, name, application->commonBank);
}

const char* CGameDialog::Text(const char* id) { return DialogText(application, id); }

// Ownership passes to the dialog. A companion with `attached` false stays out of the tree, yet it
// is still moved by Resize, found by FindControl and deleted with the rest.
void CGameDialog::AddCompanion(Widget* widget, const Rect& relative, bool placed, bool attached)
{
    companions.push_back(Companion{widget, relative, placed, attached});
}

ButtonWidget* CGameDialog::MakeSmallButton(int id, const char* textId, const Rect& relative)
{
    auto* button = new ButtonWidget(id, this);
    if (FONT_GENERAL)
        button->SetFont(FONT_GENERAL);
    button->label = Text(textId);
    button->buttonImage = CommonImage("btn_small");
    Rect size = relative;
    if (button->buttonImage) {
        // The three cels lie side by side: an image 270 wide gives cels of 90 at x 0, 90 and 180.
        // The cel size replaces the size in `relative`, which counts only when the image is
        // missing.
        const int w = button->buttonImage->width / 3;
        const int h = button->buttonImage->height;
        button->normalRect = Rect(0, 0, w, h);
        button->overRect = Rect(w, 0, w, h);
        button->downRect = Rect(2 * w, 0, w, h);
        size.width = w;
        size.height = h;
    }
    button->tintImages = true;
    button->frameless = true;
    button->SetHandCursor(true);
    AddCompanion(button, size);
    return button;
}

// The controls are made on the first attach only; a later one adds the same widgets again. The
// dialog must have its final position by now, because the controls are placed from its x and y.
void CGameDialog::OnAttach(WidgetManager* m)
{
    Dialog::OnAttach(m);
    if (!controlsMade) {
        controlsMade = true;
        MakeControls();
    }
    for (Companion& companion : companions) {
        if (!companion.attached)
            continue;
        companion.widget->zOrder = zOrder;
        m->AddChild(companion.widget);
        if (!companion.placed)
            companion.widget->Resize(x + companion.relative.x, y + companion.relative.y, companion.relative.width,
                                     companion.relative.height);
    }
    DebugPrintf("dialog %s (%d) opens at %d %d size %d %d\n", kind, dialogId, x, y, width, height);
    // Where each control stands, in window coordinates (the X tests click there).
    for (const Companion& companion : companions) {
        const Widget* w = companion.widget;
        if (companion.attached)
            DebugPrintf("dialog %s control %d at %d %d size %d %d\n", kind, LoggedId(w), w->x, w->y, w->width,
                        w->height);
    }
}

// The controls are only taken out, not deleted, so the dialog can be attached again. The test
// passes over those that never joined the tree.
void CGameDialog::OnDetach(WidgetManager* m)
{
    Dialog::OnDetach(m);
    for (Companion& companion : companions)
        if (m->HasChild(companion.widget))
            m->RemoveChild(companion.widget);
    DebugPrintf("dialog %s (%d) closes\n", kind, dialogId);
}

void CGameDialog::Resize(int32_t nx, int32_t ny, int32_t nwidth, int32_t nheight)
{
    Dialog::Resize(nx, ny, nwidth, nheight);
    for (Companion& companion : companions)
        if (!companion.placed)
            companion.widget->Resize(nx + companion.relative.x, ny + companion.relative.y, companion.relative.width,
                                     companion.relative.height);
}

// For a window 400 wide and a dialog of 431 the difference is -31, and the shift gives -16 where a
// division would give -15.
void CGameDialog::ShowCentred(int w, int h)
{
    if (!application)
        return;
    // Halves rounding toward minus infinity, also for a window smaller than the dialog.
    Resize((application->width - w) >> 1, (application->height - h) >> 1, w, h);
    // Comes after Resize, since OnAttach lays out the controls from the position set there.
    application->ShowDialogWithId(dialogId, this);
}

Widget* CGameDialog::FindControl(int id) const
{
    for (const Companion& companion : companions)
        if (ControlId(companion.widget) == id)
            return companion.widget;
    return nullptr;
}

// Another dialog may have taken over the id meanwhile; closing by id alone would then close that
// one. The object may be gone after this call, so callers should not touch members afterwards.
void CGameDialog::RemoveSelf()
{
    if (application && application->FindDialog(dialogId) == this)
        application->CloseDialog(dialogId);
}

// Only buttons are recoloured here; a dialog with other kinds of controls that should fade has to
// override this.
void CGameDialog::ApplyAlpha(int alpha)
{
    SetColor(kTitleColour, Color(0, 0, 0, alpha));
    SetColor(kBodyColour, Color(0, 0, 0, alpha));
    for (Companion& companion : companions) {
        auto* button = dynamic_cast<ButtonWidget*>(companion.widget);
        if (!button)
            continue;
        button->SetColor(0, Color(255, 255, 255, alpha));
        button->SetColor(1, Color(255, 255, 255, alpha));
        button->SetColor(2, Color(245, 245, 245, alpha));
        button->tintColor = Color(buttonTintValue, buttonTintValue, buttonTintValue, alpha);
        button->Invalidate();
    }
}

// From 0 the dialog needs 51 updates of 5 to reach 255, and the backdrop 50 updates of 2 to reach
// 100. The alpha step must divide 255: with 10 the value would go from 250 to 260, and Answers,
// which asks for exactly 255, would refuse each click.
void CGameDialog::Update()
{
    if (closing == 0) {
        if (backdropAlpha < backdropLimit)
            backdropAlpha += kBackdropStep;
        if (dialogAlpha < 255) {
            dialogAlpha += kAlphaStep;
            if (dialogAlpha == 255)
                DebugPrintf("dialog %s (%d) shown\n", kind, dialogId);
        }
    } else {
        if (backdropAlpha > 0)
            backdropAlpha -= kBackdropStep;
        if (dialogAlpha > 0)
            dialogAlpha -= kAlphaStep;
        // Closing may start at a partial alpha where Answers is overridden, so the fade ends at or
        // below 0 and is set to exactly 0.
        if (dialogAlpha <= 0) {
            dialogAlpha = 0;
            DebugPrintf("dialog %s (%d) faded out after button %d\n", kind, dialogId, closing - 1);
            OnFadedOut(closing);
            // OnFadedOut may have removed the dialog, so nothing after it may use a member.
            return;
        }
    }
    // A dialog standing still is not redrawn: over a full window it would redraw what
    // lies behind it every update.
    if (dialogAlpha != 255)
        ApplyAlpha(dialogAlpha);
    // The shown values start at -1, which no alpha equals, so the first update asks for a redraw.
    if (dialogAlpha != shownAlpha || backdropAlpha != shownBackdrop)
        Invalidate();
    shownAlpha = dialogAlpha;
    shownBackdrop = backdropAlpha;
    Dialog::Update();
}

// Play is released while the dialog is still held under its id, which is passed along; RemoveSelf
// comes last because the object may not outlive it.
void CGameDialog::FinishHoldingFadeOut(Widget* pausing)
{
    dialogAlpha = 0;
    DebugPrintf("dialog %s (%d) faded out after button 0\n", kind, dialogId);
    ReleasePlayIfLast(application, pausing, dialogId);
    RemoveSelf();
}

bool CGameDialog::BeginWholeWindowDraw(Graphics* g)
{
    const int w = application ? application->width : width;
    const int h = application ? application->height : height;
    g->SetColor(Color(0, 0, 0, backdropAlpha));
    // The rectangle reaches from -w to w + 20, for a window of 800 from -800 to 820. It covers the
    // window for a dialog whose corner lies anywhere from -20 to w, without using x and y.
    g->FillRect(-w, -h, 2 * w + 20, 2 * h + 20);
    // Tinting is left on when this returns true, so the caller has to turn it off after its own
    // drawing.
    const bool tinted = dialogAlpha < 255;
    if (tinted)
        g->SetTintImages(true);
    g->SetColor(Color(255, 255, 255, dialogAlpha));
    return tinted;
}

// The backdrop goes first, under the frame. Tinting makes the frame image follow dialogAlpha; the
// controls are siblings that draw themselves, with the colours ApplyAlpha gave them.
void CGameDialog::Draw(Graphics* g)
{
    const int w = application ? application->width : width;
    const int h = application ? application->height : height;
    // The whole window in the dialog's coordinates, wherever the dialog stands (also
    // partly outside the window).
    g->SetColor(Color(0, 0, 0, backdropAlpha));
    g->FillRect(-x, -y, w, h);
    g->SetTintImages(true);
    g->SetColor(Color(255, 255, 255, dialogAlpha));
    Dialog::Draw(g);
    g->SetTintImages(false);
}

// The id is stored plus one because 0 means open: button 0 gives state 1, button 1 state 2. Once
// it is set, the default Answers refuses further clicks, which then make no sound either.
void CGameDialog::OnButtonClick(int buttonId)
{
    if (!Answers())
        return;
    if (application)
        application->PlaySoundById(SOUND_BUTTON);
    closing = buttonId + 1;
}

}  // namespace Lumo
