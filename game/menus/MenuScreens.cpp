#include "game/menus/MenuScreens.h"

#include "game/app/Screens.h"
#include "game/menus/ComicPages.h"
#include "game/menus/ContinueScreen.h"
#include "game/menus/LevelResults.h"
#include "game/menus/LoadingScreen.h"
#include "game/menus/MainMenu.h"
#include "game/menus/MenuMap.h"

namespace Lumo {

namespace {

Widget* MakeLoadingScreen(int) { return new CLoadingMenuGame(ScreenSection(kScreenLoading)); }
Widget* MakeMainMenu(int) { return new CMainMenu(ScreenSection(kScreenMainMenu)); }
Widget* MakeMap(int param) { return new CMenuMap(ScreenSection(kScreenMap), param); }
Widget* MakeResults(int) { return new CMenuNextLevel(ScreenSection(kScreenResults)); }
Widget* MakeContinue(int) { return new CContinueMenu(ScreenSection(kScreenContinue)); }
Widget* MakeComics(int) { return new CKomicsMenu(ScreenSection(kScreenComics)); }

}  // namespace

void RegisterMenuScreens()
{
    RegisterScreenMaker(kScreenLoading, MakeLoadingScreen);
    RegisterScreenMaker(kScreenMainMenu, MakeMainMenu);
    RegisterScreenMaker(kScreenMap, MakeMap);
    RegisterScreenMaker(kScreenResults, MakeResults);
    RegisterScreenMaker(kScreenContinue, MakeContinue);
    RegisterScreenMaker(kScreenComics, MakeComics);
}

}  // namespace Lumo
