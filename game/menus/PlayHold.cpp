/*
 * Decides whether a screen paused by a dialog may run again. OpenHoldingDialog passes the pausing
 * screen to the dialog it opens, and that dialog hands it back to ReleasePlayIfLast once it has
 * faded out. The release itself goes through a registered function, so until RegisterPlayReleaser
 * has been called play stays paused.
 */
#include "game/menus/PlayHold.h"

#include "core/Debug.h"
#include "game/app/GameApp.h"
#include "game/app/PlayDialogs.h"
#include "game/menus/GameDialog.h"
#include "game/menus/NewBonusDialog.h"
#include "game/menus/OptionsDialogs.h"
#include "game/menus/TrophyDialog.h"

namespace Lumo {

// The play screens ask for the dialogs by these numbers.
static_assert(kPlayDialogGameMenu == kDialogGameMenu && kPlayDialogTrophy == kDialogTrophy &&
              kPlayDialogBonus == kDialogBonus);

namespace {
PlayReleaser gPlayReleaser = nullptr;
constexpr int kHoldingDialogs[] = {kDialogGameMenu, kDialogTrophy, kDialogBonus};
}  // namespace

void RegisterPlayReleaser(PlayReleaser releaser) { gPlayReleaser = releaser; }

bool ReleasePlayIfLast(GameApp* app, Widget* pausing, int ownId)
{
    if (!app || !pausing)
        return false;
    // The screen may have gone (quit, defeat) while the dialog was shown.
    if (!IsPlayScreen(app, pausing))
        return false;
    // The caller's own id is skipped because its dialog may still be found while it finishes. If
    // the menu (9) closes while a trophy (120) is shown, the loop finds the trophy and returns
    // false; the trophy's own closing can then release play.
    for (int id : kHoldingDialogs)
        if (id != ownId && app->FindDialog(id)) {
            DebugPrintf("play stays paused: dialog %d is still shown\n", id);
            return false;
        }
    if (!gPlayReleaser)
        return false;
    gPlayReleaser(pausing);
    DebugPrintf("play goes on\n");
    return true;
}

bool IsPlayScreen(GameApp* app, Widget* screen)
{
    return app && screen && (app->screens[kScreenStage] == screen || app->screens[kScreenBonus] == screen);
}

bool OpenHoldingDialog(GameApp* app, int dialogId, int param, Widget* pausing)
{
    switch (dialogId) {
    case kDialogGameMenu: return OpenGameMenu(app, pausing) != nullptr;
    case kDialogTrophy: return OpenTrophyDialog(app, param, pausing) != nullptr;
    case kDialogBonus: return OpenNewBonusDialog(app, param, pausing) != nullptr;
    default: return false;
    }
}

}  // namespace Lumo
