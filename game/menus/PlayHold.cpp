#include "game/menus/PlayHold.h"

#include "core/Debug.h"
#include "game/app/GameApp.h"
#include "game/menus/GameDialog.h"

namespace Lumo {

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
    if (app->screens[kScreenStage] != pausing && app->screens[kScreenBonus] != pausing)
        return false;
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

}  // namespace Lumo
