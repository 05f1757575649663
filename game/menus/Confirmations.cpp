/*
 * Asks the player to confirm something, or tells of a failure, in small dialogs that differ mainly
 * in a constant layout. The base constructor takes title and text from the layout and MakeControls
 * adds one or two buttons. The work is done in OnFadedOut, after the dialog has faded: state 1
 * carries the action out, and other values just close the dialog. Two messages wait in flags, a
 * failed save on quitting and a damaged player file, until a ShowPending function is called with
 * an application.
 */
#include "game/menus/Confirmations.h"

#include <string>
#include <utility>

#include "audio/MusicInterface.h"
#include "core/Debug.h"
#include "game/app/GameApp.h"
#include "game/app/ScoreReport.h"
#include "game/core/Profiles.h"
#include "game/menus/ComicTarget.h"
#include "game/menus/MenuMap.h"
#include "game/menus/ProfileDialogs.h"
#include "ranklet/Exports.h"
#include "widgets/ButtonWidget.h"

namespace Lumo {

namespace {

// Null until a saver is registered; a later registration replaces the earlier one. CDialogQuit
// takes its result as whether the adventure was saved.
AdventureSaver gAdventureSaver = nullptr;

// The layouts last as long as the program, so they outlive the dialogs built from them. Those with
// a null second label get one button, and the 0 after their first button's x is not used.
constexpr CConfirmDialog::Layout kDeleteLayout{
    "CDialogDelete", kDialogConfirm, "del_tit", "del_text_profile", "delete", "back", 40, 220, 166, 30};
constexpr CConfirmDialog::Layout kDelScoreLayout{
    "CDialogDelScore", kDialogConfirm, "new_game", "new_game_start", "yes", "no", 40, 220, 166, 24};
constexpr CConfirmDialog::Layout kExitLayout{
    "CDialogExit", kDialogConfirm, "exit_from_game", "exit_dlg", "yes", "no", 40, 220, 155, 24};
constexpr CConfirmDialog::Layout kQuitLayout{
    "CDialogQuit", kDialogConfirm, "quit_tit", "quit_text", "yes", "no", 40, 220, 160, 24};
constexpr CConfirmDialog::Layout kUniqLayout{
    "CDialogUniqName", kDialogUniqName, "prof_tit_uniq", "prof_uniq", "ok", nullptr, 130, 0, 155, 30};
constexpr CConfirmDialog::Layout kSaveFailedLayout{
    "CDialogSaveFailed", kDialogConfirm, "save_fail_tit", "save_fail_text", "ok", nullptr, 130, 0, 155, 30};
constexpr CConfirmDialog::Layout kExitSaveFailedLayout{
    "CDialogExitSaveFailed", kDialogConfirm, "exit_fail_tit", "exit_fail_text", "ok", nullptr, 130, 0, 155, 30};
constexpr CConfirmDialog::Layout kProfileDamagedLayout{
    "CDialogProfileDamaged", kDialogConfirm, "prof_damaged_tit", "prof_damaged_text", "ok", nullptr, 130, 0, 155, 30};
constexpr CConfirmDialog::Layout kLevelUnreadableLayout{
    "CDialogLevelUnreadable", kDialogConfirm, "level_fail_tit", "level_fail_text", "ok", nullptr, 130, 0, 155, 30};

}  // namespace

bool gQuitSaveFailed = false;

void RegisterAdventureSaver(AdventureSaver saver) { gAdventureSaver = saver; }

// The flag is cleared before the dialog is shown, so one failure is told once. A call without an
// application leaves it set for a later call.
void ShowPendingSaveFailure(GameApp* app)
{
    if (!gQuitSaveFailed || !app)
        return;
    gQuitSaveFailed = false;
    (new CDialogSaveFailed(app))->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
}

CConfirmDialog::CConfirmDialog(const Layout& layout, GameApp* app)
    : CGameDialog(layout.kind, layout.dialogId, layout.dialogId, app, "dlg", DialogText(app, layout.title),
                  DialogText(app, layout.body), Rect(layout.insetSide, 40, layout.insetSide, 20), 10),
      layout(layout)
{
}

void CConfirmDialog::MakeControls()
{
    MakeSmallButton(0, layout.first, Rect(layout.firstX, layout.buttonY, 0, 0));
    if (layout.second)
        MakeSmallButton(1, layout.second, Rect(layout.secondX, layout.buttonY, 0, 0));
}

// ---- delete a profile ----

CDialogDelete::CDialogDelete(GameApp* app, CDialogPlayer* owner) : CConfirmDialog(kDeleteLayout, app), owner(owner) {}

// The order is delete, save, refresh, so the owner's list is rebuilt from the profiles that
// remain. The owner may be null; otherwise it has to outlive this dialog.
void CDialogDelete::OnFadedOut(int state)
{
    if (state == 1 && gProfiles.current) {
        // A copy, because the name is still needed for the log after the record it came from has
        // been deleted.
        const std::string name = gProfiles.current->name;
        DeleteProfile(name);
        // A crash after this point must not bring the player back.
        SaveProfiles();
        DebugPrintf("profiles: deleted %s\n", name.c_str());
        if (owner)
            owner->RefreshList();
    }
    RemoveSelf();
}

// ---- new game ----

CDialogDelScore::CDialogDelScore(GameApp* app, int targetStage, int targetLevel)
    : CConfirmDialog(kDelScoreLayout, app), targetStage(targetStage), targetLevel(targetLevel)
{
}

// Starts the profile over, at the chosen level if there is one. A target of 2, 5 sets chapter 2
// and level 5 and starts that level through the map; 0, 0 plays the intro story first. A negative
// target, or no map screen, only puts the progress back to 0, 0.
void CDialogDelScore::OnFadedOut(int state)
{
    ProfileRecord* profile = gProfiles.current;
    if (state == 1 && profile && application) {
        // Reported before the reset, while the profile still holds the progress of the game that
        // is ending.
        ReportGameEnd();
        ResetProfileProgress(*profile);
        RZHScoreGameScoreSet(0);
        RZHScoreGameLifesSet(3);
        auto* map = dynamic_cast<CMenuMap*>(application->screens[kScreenMap]);
        if (targetStage < 0 || targetLevel < 0 || !map) {
            ProfileProgress(*profile, kProgressChapter) = 0;
            ProfileProgress(*profile, kProgressLevel) = 0;
        } else {
            ProfileProgress(*profile, kProgressLevel) = targetLevel;
            ProfileProgress(*profile, kProgressChapter) = targetStage;
            if (targetStage == 0 && targetLevel == 0) {
                PrepareIntroComic(profile->noHelpScreen != 0);
                application->FadeToScreen(kScreenComics, kScreenMap, 0);
            } else {
                map->StartLevel();
            }
        }
        // When the dialog was opened over the continue screen, that screen gives way to the map.
        if (application->screens[kScreenContinue])
            application->FadeToScreen(kScreenMap, kScreenContinue, 0);
    }
    RemoveSelf();
}

// ---- exit ----

CDialogExit::CDialogExit(GameApp* app) : CConfirmDialog(kExitLayout, app) {}

void CDialogExit::OnFadedOut(int state)
{
    if (state != 1 || !application) {
        RemoveSelf();
        return;
    }
    // The program ends with the fade: the dialog stays, invisible, until then.
    application->FadeToScreen(kScreenQuit, kScreenMainMenu, 0);
    if (application->musicInterface)
        application->musicInterface->FadeSongOut(0, true, 0.001);
}

// ---- quit the running game ----

CDialogQuit::CDialogQuit(GameApp* app, CGameDialog* gameMenu) : CConfirmDialog(kQuitLayout, app), gameMenu(gameMenu) {}

// Leaves the running game for the main menu. What can be saved is saved first, before the fade
// that takes the stage away. The fade names the screen being left: the stage if it exists, else
// the bonus screen.
void CDialogQuit::OnFadedOut(int state)
{
    if (state != 1 || !application) {
        RemoveSelf();
        return;
    }
    application->SetCursorImage(3);
    int left = kScreenBonus;
    bool saveFailed = false;
    if (application->screens[kScreenStage]) {
        left = kScreenStage;
        if (gGameMode == 1) {
            // Having no saver is not a failure: saveFailed needs a saver that was called and
            // returned false. The profiles are written only after the adventure itself was saved.
            const bool saved = gAdventureSaver && gAdventureSaver();
            saveFailed = gAdventureSaver && !saved;
            if (saved)
                SaveProfiles();
            else
                DebugPrintf("quit: the adventure is %s\n",
                            gAdventureSaver ? "not saved: the save failed" : "not saved yet: there are no saved games");
        } else {
            ReportGameEnd();
        }
    }
    if (gameMenu)
        gameMenu->closing = 1;
    application->FadeToScreen(kScreenMainMenu, left, 0);
    if (application->musicInterface) {
        // Songs are counted one above the chapters, with 0 for the menu: chapter 2 fades out song
        // 3. Without a profile the chapter counts as 0, so song 1 fades out.
        const int chapter = gProfiles.current ? ProfileProgress(*gProfiles.current, kProgressChapter) : 0;
        application->musicInterface->FadeSongOut(chapter + 1, true, 0.01);
        application->musicInterface->FadeSongIn(0, 0, 0.02, false);
    }
    // The player still reaches the main menu, and learns there that the level will not
    // be waiting to carry on from.
    gQuitSaveFailed = saveFailed;
    RemoveSelf();
}

// ---- name taken ----

CDialogUniqName::CDialogUniqName(GameApp* app) : CConfirmDialog(kUniqLayout, app) {}

// ---- the adventure could not be saved ----

CDialogSaveFailed::CDialogSaveFailed(GameApp* app) : CConfirmDialog(kSaveFailedLayout, app) {}

// ---- the files of the exit could not be written ----

CDialogExitSaveFailed::CDialogExitSaveFailed(GameApp* app, bool profilesFailed, bool scoresFailed)
    : CConfirmDialog(kExitSaveFailedLayout, app)
{
    // Puts a sentence for each file that failed before the layout's own text, with single spaces
    // between them. If both failed the order is players, scores, general text; if neither did, the
    // body stays as it was.
    std::string text;
    for (const auto& [failed, id] :
         {std::pair{profilesFailed, "exit_fail_players"}, std::pair{scoresFailed, "exit_fail_scores"}})
        if (failed)
            text += std::string(text.empty() ? "" : " ") + DialogText(app, id);
    body = text + (text.empty() ? "" : " ") + body;
}

void CDialogExitSaveFailed::OnFadedOut(int state)
{
    // Read before RemoveSelf, so that nothing of this dialog is needed after it has been removed.
    GameApp* app = application;
    RemoveSelf();
    // Whatever the answer, the program goes on ending.
    if (app)
        app->StopApp();
}

// Returns at once; the program is stopped later, when the dialog has faded out. Without an
// application there is no dialog, and so nothing here stops the program.
void ShowExitSaveFailure(GameApp* app, bool profilesFailed, bool scoresFailed)
{
    if (!app)
        return;
    (new CDialogExitSaveFailed(app, profilesFailed, scoresFailed))
        ->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
}

// ---- the level chosen on the map could not be read ----

CDialogLevelUnreadable::CDialogLevelUnreadable(GameApp* app) : CConfirmDialog(kLevelUnreadableLayout, app) {}

// ---- the players' file was damaged ----

CDialogProfileDamaged::CDialogProfileDamaged(GameApp* app) : CConfirmDialog(kProfileDamagedLayout, app)
{
    // The place is the player's own path: joined to the text, never used as a format.
    if (gProfiles.damagedCopy.empty())
        body = DialogText(app, "prof_damaged_unkept");
    else
        body = std::string(DialogText(app, "prof_damaged_text")) + " " + gProfiles.damagedCopy;
}

// Works like ShowPendingSaveFailure: the flag is cleared first, so the damage is told once, and it
// stays set while there is no application to show the dialog.
void ShowPendingProfileDamage(GameApp* app)
{
    if (!gProfiles.damagedUntold || !app)
        return;
    gProfiles.damagedUntold = false;
    DebugPrintf("profiles: the player file was damaged; its copy is %s\n",
                gProfiles.damagedCopy.empty() ? "not kept" : gProfiles.damagedCopy.c_str());
    (new CDialogProfileDamaged(app))->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
}

}  // namespace Lumo
