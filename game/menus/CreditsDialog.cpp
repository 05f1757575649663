/*
 * Builds the credits page from three sources: a bank of its own gives the rectangles, the common
 * bank the logos, and the application's text table the words. The logos and text blocks are drawn
 * in the dialog's coordinates, while the button is a separate widget placed in window coordinates.
 * Fading and closing are left to the base class.
 */
#include "game/menus/CreditsDialog.h"

#include "game/app/BaseMenu.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/core/ImageBank.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"

namespace Lumo {

CDialogCredits::CDialogCredits(const char* title, const char* section, GameApp* app)
    : CGameDialog("CDialogCredits", kDialogNameEntry, 1, app, "back_menu", title, "", Rect(24, 80, 24, 20), 10)
{
    ownBank = new CEngineImageBase(app ? app->catalogue : nullptr, app);
    ownBank->LoadSection(section ? section : "");
    for (int i = 0; i < 3; ++i) {
        logos[i] = CommonImage(kLogos[i]);
        ownBank->GetRect(logoRects[i], kLogos[i]);
    }
    for (int i = 0; i < 5; ++i)
        ownBank->GetRect(blockRects[i], kBlocks[i]);
    // ApplyAlpha tints the button with this value; 255 keeps the image's full brightness, where
    // the base's 245 would darken it slightly.
    buttonTintValue = 255;
}

// The button goes before the bank it was laid out from. Clearing the list is essential: the base
// destructor walks the same list and would delete the button a second time.
CDialogCredits::~CDialogCredits()
{
    for (Companion& companion : companions) {
        if (companion.widget->parent)
            companion.widget->parent->RemoveChild(companion.widget);
        delete companion.widget;
    }
    companions.clear();
    ownBank->UnloadAll();
    delete ownBank;
}

void CDialogCredits::MakeControls()
{
    auto* button = new ButtonWidget(0, this);
    button->buttonImage = CommonImage("btn_small");
    button->tintImages = true;
    button->frameless = true;
    button->SetHandCursor(true);
    // These colours last only until the first update, when ApplyAlpha sets all three again with
    // the fading alpha.
    button->SetColor(0, Color(255, 255, 255, 215));
    button->SetColor(1, Color(255, 255, 255));
    button->SetColor(2, Color(245, 245, 245));
    Rect rect;
    LayoutButtonFrom(ownBank, application, button, rect, "ok", FONT_GENERAL, "ok");
    // Marked as placed, so OnAttach and Resize leave the button where the bank's layout put it;
    // the empty rectangle is never used.
    AddCompanion(button, Rect(), true);
}

void CDialogCredits::Draw(Graphics* g)
{
    CGameDialog::Draw(g);
    // The base Draw ends with tinting off, so it is turned on again to let the logos fade along
    // with the frame.
    g->SetTintImages(true);
    g->SetColor(Color(255, 255, 255, dialogAlpha));
    for (int i = 0; i < 3; ++i)
        if (logos[i])
            g->DrawImage(logos[i], logoRects[i].x, logoRects[i].y);
    g->SetTintImages(false);
    g->SetColor(Color(0, 0, 0, dialogAlpha));
    for (int i = 0; i < 5; ++i) {
        const char* text = application ? application->LookupText(kBlocks[i]) : nullptr;
        Font* font = i == 0 ? FONT_GENERAL_BLACK : FONT_STAT_TEXT;
        if (!text || !font)
            continue;
        g->SetFont(font);
        DrawWrappedText(g, blockRects[i], text, i == 0 ? 0 : font->LineSpacing(), 0);
    }
}

CDialogCredits* OpenCredits(GameApp* app)
{
    if (!app)
        return nullptr;
    auto* dialog = new CDialogCredits(DialogText(app, "credits"), "credits", app);
    dialog->ShowCentred(CGameDialog::kBigWidth, CGameDialog::kBigHeight);
    return dialog;
}

}  // namespace Lumo
