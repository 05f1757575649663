/*
 * Shows a new bonus or helper over the paused play screen and passes the player's press on through
 * a registered callback. OpenNewBonusDialog refuses unknown kinds and kinds without a text, the
 * constructor picks the picture, and a press sets closing, which makes Update fade out instead of
 * in. When the fade ends, the paused screen is handed to FinishHoldingFadeOut and the dialog does
 * no more work.
 */
#include "game/menus/NewBonusDialog.h"

#include <cstdio>

#include "core/Debug.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/PlayDialogs.h"
#include "game/menus/PlayHold.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

namespace {
NewBonusPress gNewBonusPress = nullptr;
constexpr int kLastBonusKind = 9;
constexpr int kLastHelperKind = 17;

bool KnownKind(int kind)
{
    return (kind >= 0 && kind <= kLastBonusKind) || (kind >= kFirstHelperKind && kind <= kLastHelperKind);
}
}  // namespace

void RegisterNewBonusPress(NewBonusPress press) { gNewBonusPress = press; }

int CDialogBonus::ThrowKind(int kind)
{
    // Only these are thrown for the gun to take; the stop, slow and back bonuses, the
    // colour bomb and the helpers are only shown.
    const bool thrown = (kind >= 3 && kind <= 7) || kind == 9;
    return thrown ? kind : -1;
}

CDialogBonus::CDialogBonus(const char* textId, int bonus, GameApp* app, Widget* pausing)
    : CGameDialog("CDialogBonus", kDialogBonus, 0, app, nullptr, "", "", Rect(30, 40, 30, 20), 10),
      bonusKind(bonus),
      pausing(pausing)
{
    backdropLimit = kBackdrop;
    frame = CommonImage("dlg");
    description = app && textId ? app->LookupText(textId) : nullptr;
    prompt = app ? app->LookupText("clikmouse") : nullptr;
    static const char* const kHelperImages[3] = {"btn_babuin", "btn_brother", "btn_indian"};
    // Helper kinds 15 to 17 index the three badge names, so 16 gives btn_brother; a wider range
    // needs more names here. throwKind stays -1 for them. A bonus builds its name from its number:
    // 4 gives bird_bonus4.
    if (bonus >= kFirstHelperKind && bonus <= kLastHelperKind) {
        helper = true;
        picture = CommonImage(kHelperImages[bonus - kFirstHelperKind]);
    } else {
        char name[32];
        std::snprintf(name, sizeof name, "bird_bonus%d", bonus);
        picture = CommonImage(name);
        throwKind = ThrowKind(bonus);
    }
}

void CDialogBonus::OnMouseDown(int, int, int)
{
    closing = 1;
    if (throwKind >= 0 && application)
        application->PlaySoundById(SOUND_ELEM_BONUS);
    // Called with -1 as well: nothing is thrown then, but the helpers' flights still start from
    // this press.
    if (gNewBonusPress && IsPlayScreen(application, pausing))
        gNewBonusPress(pausing, throwKind);
}

void CDialogBonus::Update()
{
    // Closing fades down from whatever alpha was reached, so a press halfway through the opening
    // causes no jump.
    if (closing == 0) {
        if (backdropAlpha < backdropLimit)
            backdropAlpha += kBackdropStep;
        if (dialogAlpha < 255) {
            dialogAlpha += kAlphaStep;
            Invalidate();
            if (dialogAlpha == 255)
                DebugPrintf("dialog %s (%d) shown\n", kind, dialogId);
        }
    } else {
        if (backdropAlpha > 0)
            backdropAlpha -= kBackdropStep;
        if (dialogAlpha > 0) {
            dialogAlpha -= kAlphaStep;
            Invalidate();
        }
        if (dialogAlpha <= 0) {
            FinishHoldingFadeOut(pausing);
            // The dialog is finished, so the cel step and the base update must not follow.
            return;
        }
    }
    if (!helper && picture && updateCount % kCelPeriod == 0) {
        // A picture with no rows counts as one, which avoids a modulo by zero; with 4 rows the
        // cels run 0, 1, 2, 3, 0.
        celRow = (celRow + 1) % (picture->rows > 0 ? picture->rows : 1);
        Invalidate();
    }
    Dialog::Update();
}

void CDialogBonus::Draw(Graphics* g)
{
    const bool tinted = BeginWholeWindowDraw(g);
    if (frame)
        g->DrawImage(frame, (800 - frame->width) / 2, (600 - frame->height) / 2);
    if (prompt && FONT_GENERAL) {
        g->SetFont(FONT_GENERAL);
        DrawWrappedText(g, Rect(0, 350, 800, 200), prompt, 0, 0);
    }
    if (description && FONT_STAT_WHITE) {
        g->SetFont(FONT_STAT_WHITE);
        DrawWrappedText(g, Rect(321, 233, 230, 300), description, FONT_STAT_WHITE->Height() + 3, -1);
    }
    if (picture) {
        // A helper shows the second quarter of its sheet: a sheet 200 wide is read from x 50, 50
        // wide.
        if (helper)
            g->DrawImage(picture, kPictureX, kPictureY,
                         Rect(picture->width / 4, 0, picture->width / 4, picture->height));
        else
            g->DrawCel(picture, kPictureX, kPictureY, 0, celRow);
    }
    if (tinted)
        g->SetTintImages(false);
}

CDialogBonus* OpenNewBonusDialog(GameApp* app, int kind, Widget* pausing)
{
    char textId[64] = {};
    if (!app || !KnownKind(kind) || !NewBonusTextId(kind, textId, sizeof textId)) {
        DebugPrintf("new bonus %d: no such kind, no dialog\n", kind);
        return nullptr;
    }
    // The text id may live on the stack: the constructor only looks the description up with it and
    // does not keep it.
    auto* dialog = new CDialogBonus(textId, kind, app, pausing);
    dialog->Resize(0, 0, 800, 600);
    app->ShowDialogWithId(kDialogBonus, dialog);
    return dialog;
}

}  // namespace Lumo
