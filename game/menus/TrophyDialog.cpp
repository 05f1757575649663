/*
 * Shows one trophy flying from its place on the shelf to the middle of the window and back. The
 * constructor looks up the pictures and texts and works out the step of the flight; Update then
 * moves alpha, scale, position and rotation together, forwards while `closing` is 0 and backwards
 * after a press. When the fade is over, the paused screen is handed to FinishHoldingFadeOut.
 */
#include "game/menus/TrophyDialog.h"

#include <cstdio>

#include "core/Debug.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/menus/PlayHold.h"
#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

namespace {
constexpr int kTrophyBackdrop = 180;
// The middle of the 800 by 600 area that OpenTrophyDialog gives the dialog.
constexpr float kCentreX = 400;
constexpr float kCentreY = 300;

const char* TextOrNull(GameApp* app, const char* id) { return app ? app->LookupText(id) : nullptr; }
}  // namespace

CDialogTrophy::CDialogTrophy(GameApp* app, int trophy, Widget* pausing)
    : CGameDialog("CDialogTrophy", kDialogTrophy, kDialogTrophy, app, nullptr, "", "", Rect(24, 40, 24, 20), 3),
      trophy(trophy),
      pausing(pausing)
{
    backdropLimit = kTrophyBackdrop;
    char id[32];
    std::snprintf(id, sizeof id, "troph_%d", trophy);
    image = CommonImage(id);
    name = TextOrNull(app, id);
    std::snprintf(id, sizeof id, "troph_%d_op", trophy);
    description = TextOrNull(app, id);
    prompt = TextOrNull(app, "clikmouse");
    std::snprintf(id, sizeof id, "troph_%d_sm", trophy);
    Rect shelf;
    CommonRect(shelf, id);
    const MemoryImage* small = CommonImage(id);
    // A missing picture counts as size 0, and the flight then starts at the corner of the shelf
    // rectangle. For a picture 80 wide one look is 40 wide, so its middle lies 80 / 4 = 20 from
    // the left.
    const int smallW = small ? small->width : 0;
    const int smallH = small ? small->height : 0;
    // The centre of the left (normal) half of the shelf picture.
    startX = static_cast<float>(shelf.x + smallW / 4);
    startY = static_cast<float>(shelf.y + smallH / 4);
    flightX = startX;
    flightY = startY;
    stepX = (kCentreX - startX) * kStepFactor;
    stepY = (kCentreY - startY) * kStepFactor;
}

// Works during the opening too: Update then undoes just the steps taken so far, so the trophy
// returns to where it started.
void CDialogTrophy::OnMouseDown(int, int, int) { closing = 1; }

void CDialogTrophy::Update()
{
    if (closing == 0) {
        if (backdropAlpha < backdropLimit)
            backdropAlpha += kBackdropStep;
        // Alpha decides how many steps are made, so the other steps must fit that number. Over 51
        // steps the flight covers 51 * 0.0196 = 0.9996 of the way, the scale grows from 0.2 to
        // 0.99968 and the trophy turns 6.278 radians, nearly a full circle.
        if (dialogAlpha < 255) {
            dialogAlpha += kAlphaStep;
            scaleX += kScaleStep;
            scaleY += kScaleStep;
            flightX += stepX;
            flightY += stepY;
            rotation += kTurnStep;
            Invalidate();
            if (dialogAlpha == 255)
                DebugPrintf("dialog %s (%d) shown\n", kind, dialogId);
        }
    } else {
        if (backdropAlpha > 0)
            backdropAlpha -= kBackdropStep;
        if (dialogAlpha > 0) {
            dialogAlpha -= kAlphaStep;
            scaleX -= kScaleStep;
            scaleY -= kScaleStep;
            flightX -= stepX;
            flightY -= stepY;
            rotation -= kTurnStep;
            Invalidate();
        }
        if (dialogAlpha <= 0) {
            // The dialog is finished here, so the update returns at once instead of going on to
            // Dialog::Update.
            FinishHoldingFadeOut(pausing);
            return;
        }
    }
    Dialog::Update();
}

void CDialogTrophy::Draw(Graphics* g)
{
    const bool tinted = BeginWholeWindowDraw(g);
    LazyTransform transform;
    if (tinted) {
        transform.RotateRadians(rotation);
        transform.Scale(scaleX, scaleY);
    }
    struct Line {
        const char* text;
        Font* font;
        int y;
    };
    for (const Line& line :
         {Line{name, FONT_STAGE_NAME, 35}, Line{description, FONT_STAT_WHITE, 75}, Line{prompt, FONT_GENERAL, 560}}) {
        // A text or font that was not found leaves out its own line only; the others are still
        // drawn.
        if (!line.text || !line.font)
            continue;
        g->SetFont(line.font);
        DrawWrappedText(g, Rect(0, line.y, 800, 40), line.text, 0, 0);
    }
    if (image)
        g->DrawImageWithTransform(image, transform, flightX, flightY);
    if (tinted)
        g->SetTintImages(false);
}

CDialogTrophy* OpenTrophyDialog(GameApp* app, int trophy, Widget* pausing)
{
    // Accepts 0 to 12; any other number, or a null application, gives null before anything is
    // made.
    if (!app || trophy < 0 || trophy >= CDialogTrophy::kTrophies) {
        DebugPrintf("trophy %d: no such trophy, no dialog\n", trophy);
        return nullptr;
    }
    auto* dialog = new CDialogTrophy(app, trophy, pausing);
    dialog->Resize(0, 0, 800, 600);
    app->ShowDialogWithId(kDialogTrophy, dialog);
    return dialog;
}

}  // namespace Lumo
