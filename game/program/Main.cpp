// The game's program: makes the one game application in the program's folder, where
// its data files are, runs it and deletes it. A start that fails ends with a failure
// status after its message.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Debug.h"
#include "game/app/GameApp.h"
#include "game/app/Screens.h"
#include "game/stage/Game.h"
#include "game/stage/SavedGame.h"
#include "game/bonus/GameBonus.h"
#include "game/help/HelpScreen.h"
#include "game/menus/ComicTarget.h"
#include "game/menus/Confirmations.h"
#include "game/menus/ContinueScreen.h"
#include "game/menus/LevelResults.h"
#include "game/menus/MenuMap.h"
#include "game/menus/MenuScreens.h"
#include "game/menus/NewBonusDialog.h"
#include "game/app/PlayDialogs.h"
#include "game/menus/PlayHold.h"
#include "platform/folders.h"
#include "platform/modules.h"
#include "platform/version.h"

LUMO_PRODUCT_VERSION("1.0.0.0");

namespace {

// The game runs from its own folder: its files are named relative to it.
void EnterProgramFolder()
{
    char path[4096] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string program(path, length);
    const size_t cut = program.find_last_of("/\\");
    if (cut != std::string::npos)
        SetCurrentDirectoryA(program.substr(0, cut + 1).c_str());
}

// Stops after a number of updates when LUMO_EXIT_AFTER_UPDATES asks for it (tests and
// tools).
class BirdsApp : public Lumo::GameApp {
public:
    BirdsApp()
    {
        if (const char* limit = std::getenv("LUMO_EXIT_AFTER_UPDATES"))
            exitAfterUpdates = std::atoi(limit);
    }
    void RunUpdate() override
    {
        GameApp::RunUpdate();
        if (exitAfterUpdates > 0 && scheduler.updateCount >= exitAfterUpdates)
            StopApp();
    }

private:
    int exitAfterUpdates = 0;
};

// The stage asks for the comic pages through the application layer.
void WriteComicTarget(const char* name, int nextScreen)
{
    std::snprintf(Lumo::gComicName, sizeof Lumo::gComicName, "%s", name);
    Lumo::gComicNextScreen = nextScreen;
}

// The won level's numbers for the results screen; the bonus level's trophy is announced
// there once.
Lumo::LevelOutcome TakeLevelOutcome()
{
    Lumo::LevelOutcome outcome;
    for (int i = 0; i < Lumo::LevelOutcome::kStats && i < Lumo::kLevelStatCount; ++i)
        outcome.stats[i] = Lumo::LevelStats[i];
    outcome.bonusTrophy = Lumo::gBonusTrophy;
    Lumo::gBonusTrophy = -1;
    return outcome;
}

// The holding dialogs' last one has closed: play goes on in the screen it paused.
void ReleasePlay(Lumo::Widget* screen)
{
    if (auto* stage = dynamic_cast<Lumo::CGame*>(screen))
        stage->dialogOpen = 0;
    else if (auto* bonus = dynamic_cast<Lumo::CGameBonus*>(screen))
        bonus->menuOpen = 0;
}

// A press on the new-bonus dialog: its bonus flies into play, the level's new helpers
// to their badges.
void PressNewBonus(Lumo::Widget* screen, int throwKind)
{
    if (auto* stage = dynamic_cast<Lumo::CGame*>(screen)) {
        stage->ThrowIntroducedBonus(throwKind);
        stage->CreateHelperBadges();
    }
}

}  // namespace

// Read by the leak checker of sanitizer builds only: the desktop bus library that the
// video system opens on a real display keeps one buffer for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main()
{
    EnterProgramFolder();
    Lumo::RegisterNewGameStarter(Lumo::StartNewGame);
    Lumo::RegisterBonusLevelStarter(Lumo::StartBonusLevel);
    Lumo::RegisterMenuScreens();
    Lumo::RegisterAdventureSaver(Lumo::SaveAdventure);
    Lumo::RegisterComicTargetSetter(WriteComicTarget);
    Lumo::RegisterLevelOutcomeSource(TakeLevelOutcome);
    Lumo::RegisterPlayReleaser(ReleasePlay);
    Lumo::RegisterHelpScreen();
    Lumo::RegisterSavedGameHooks(
        {Lumo::SavedGamePath, Lumo::CGame::SavedGameMatches, Lumo::ContinueSavedGameAtNextStart});
    Lumo::RegisterPlayDialogOpener(Lumo::OpenHoldingDialog);
    Lumo::RegisterNewBonusPress(PressNewBonus);
    auto* app = new BirdsApp();
    const bool started = app->Init() != 0;
    if (started)
        app->Run();
    const bool failed = !started || app->StartFailed();
    delete app;
    return failed ? 1 : 0;
}
