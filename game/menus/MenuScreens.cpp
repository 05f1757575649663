/*
 * Ties each menu screen id to a function that builds that screen, so the application can make one
 * from its id without including its class. Every maker looks up the section of its own id and
 * returns the new screen as a Widget. RegisterMenuScreens hands the makers over and has to run
 * before the first of these screens is asked for.
 */
#include "game/menus/MenuScreens.h"

#include "game/app/Screens.h"
#include "game/menus/ComicPages.h"
#include "game/menus/Confirmations.h"
#include "game/menus/ContinueScreen.h"
#include "game/menus/LevelResults.h"
#include "game/menus/LoadingScreen.h"
#include "game/menus/MainMenu.h"
#include "game/menus/MenuMap.h"
#include "game/menus/HighScoreScreen.h"
#include "game/menus/TrophyScreen.h"

namespace Lumo {

namespace {

Widget* MakeLoadingScreen(int) { return new CLoadingMenuGame(ScreenSection(kScreenLoading)); }
Widget* MakeMainMenu(int) { return new CMainMenu(ScreenSection(kScreenMainMenu)); }
// Only the map and the score screen use the integer; the other makers drop it.
Widget* MakeMap(int param) { return new CMenuMap(ScreenSection(kScreenMap), param); }
Widget* MakeResults(int) { return new CMenuNextLevel(ScreenSection(kScreenResults)); }
Widget* MakeContinue(int) { return new CContinueMenu(ScreenSection(kScreenContinue)); }
Widget* MakeComics(int) { return new CKomicsMenu(ScreenSection(kScreenComics)); }
Widget* MakeTrophies(int) { return new CTrophyMenu(ScreenSection(kScreenTrophies)); }
Widget* MakeScores(int param) { return new CMenuScore(ScreenSection(kScreenScores), param); }

}  // namespace

void RegisterMenuScreens()
{
    RegisterScreenMaker(kScreenLoading, MakeLoadingScreen);
    RegisterScreenMaker(kScreenMainMenu, MakeMainMenu);
    RegisterScreenMaker(kScreenMap, MakeMap);
    RegisterScreenMaker(kScreenResults, MakeResults);
    RegisterScreenMaker(kScreenContinue, MakeContinue);
    RegisterScreenMaker(kScreenComics, MakeComics);
    RegisterScreenMaker(kScreenTrophies, MakeTrophies);
    RegisterScreenMaker(kScreenScores, MakeScores);
    // Not a maker but a plain callback, so it has no screen id.
    RegisterExitWriteFailureTeller(ShowExitSaveFailure);
}

}  // namespace Lumo
