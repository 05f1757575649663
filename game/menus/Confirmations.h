#pragma once
// The small confirmations: deleting a profile, starting a new game over saved progress,
// leaving the program, leaving the running game, and the note that a name is taken.
#include "game/menus/GameDialog.h"

namespace Lumo {

class CDialogPlayer;

// Two buttons (ids 0 and 1) or one (id 0) at fixed places inside a small dialog.
class CConfirmDialog : public CGameDialog {
public:
    struct Layout {
        const char* kind;
        int dialogId;
        const char* title;
        const char* body;
        const char* first;
        const char* second;  // null: one button
        int firstX, secondX, buttonY;
        int insetSide;
    };
    CConfirmDialog(const Layout& layout, GameApp* app);

protected:
    void MakeControls() override;
    const Layout layout;
};

// Deletes the current profile and rebuilds the owner's list.
class CDialogDelete : public CConfirmDialog {
public:
    CDialogDelete(GameApp* app, CDialogPlayer* owner);

protected:
    void OnFadedOut(int state) override;
    CDialogPlayer* owner;
};

// A new game over the player's progress: from the map with the level to start
// (chapter and level from 0), from the continue screen with -1, -1.
class CDialogDelScore : public CConfirmDialog {
public:
    CDialogDelScore(GameApp* app, int targetStage, int targetLevel);

protected:
    void OnFadedOut(int state) override;
    int targetStage;
    int targetLevel;
};

// "yes" ends the program.
class CDialogExit : public CConfirmDialog {
public:
    explicit CDialogExit(GameApp* app);

protected:
    void OnFadedOut(int state) override;
};

// Leaves the running game for the main menu, saving the adventure first; `gameMenu`,
// the in-game menu that opened it (may be null), fades out with it.
class CDialogQuit : public CConfirmDialog {
public:
    CDialogQuit(GameApp* app, CGameDialog* gameMenu);

protected:
    void OnFadedOut(int state) override;
    CGameDialog* gameMenu;
};

class CDialogUniqName : public CConfirmDialog {
public:
    explicit CDialogUniqName(GameApp* app);
};

// Tells, over the main menu, that quitting could not save the adventure; "ok" closes it.
class CDialogSaveFailed : public CConfirmDialog {
public:
    explicit CDialogSaveFailed(GameApp* app);
};

// Tells that the files written at exit (the players, the high scores) could not all be
// written; its "ok" ends the program.
class CDialogExitSaveFailed : public CConfirmDialog {
public:
    CDialogExitSaveFailed(GameApp* app, bool profilesFailed, bool scoresFailed);

protected:
    void OnFadedOut(int state) override;
};
// Shows CDialogExitSaveFailed (the teller GameApp::StopApp calls).
void ShowExitSaveFailure(GameApp* app, bool profilesFailed, bool scoresFailed);

// Tells, over the main menu, that the players' file read at the start was damaged, and
// where its copy was kept (or that none could be kept and the file is left alone).
class CDialogProfileDamaged : public CConfirmDialog {
public:
    explicit CDialogProfileDamaged(GameApp* app);
};
// Shows CDialogProfileDamaged once, when the file read at the start was damaged.
void ShowPendingProfileDamage(GameApp* app);

// Tells, over the map, that the level chosen there could not be read (its file missing
// or damaged); "ok" closes it and the map stays.
class CDialogLevelUnreadable : public CConfirmDialog {
public:
    explicit CDialogLevelUnreadable(GameApp* app);
};

// Set when quitting could not save the adventure. The main menu tells the player once it
// is shown: a dialog opened during the screen fade would end up under the new screen.
extern bool gQuitSaveFailed;
void ShowPendingSaveFailure(GameApp* app);

// Saves the running adventure for the current profile; true when the save was written
// (and its path recorded). Set by the saved games; without one nothing is saved.
using AdventureSaver = bool (*)();
void RegisterAdventureSaver(AdventureSaver saver);

}  // namespace Lumo
