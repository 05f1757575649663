/*
 * Keeps the function pointers through which screens are made and cross-screen requests are passed
 * on, so callers need no link to the code behind them. Each starts null and a later registration
 * replaces the earlier one. Registration must therefore come before use: the finders return null
 * until then, and the two forwarding calls return false.
 */
#include "game/app/Screens.h"

namespace Lumo {

namespace {

ScreenMaker gScreenMakers[kScreenSlots] = {};
NewGameStarter gNewGameStarter = nullptr;
ComicTargetSetter gComicTargetSetter = nullptr;

}  // namespace

const char* ScreenSection(int id)
{
    // Indexed by screen id, so the order matters: 6, 10 and 13 share "game_st", while 0 and 11 are
    // empty.
    static const char* const kSections[kScreenSlots] = {
        "",        "game_l", "main",   "trophy",  "map", "help",   "game_st",
        "nextlev", "score",  "contin", "game_st", "",    "komics", "game_st",
    };
    return id >= 0 && id < kScreenSlots ? kSections[id] : "";
}

void RegisterScreenMaker(int id, ScreenMaker maker)
{
    if (id >= 0 && id < kScreenSlots)
        gScreenMakers[id] = maker;
}

ScreenMaker FindScreenMaker(int id) { return id >= 0 && id < kScreenSlots ? gScreenMakers[id] : nullptr; }

void RegisterNewGameStarter(NewGameStarter starter) { gNewGameStarter = starter; }
NewGameStarter FindNewGameStarter() { return gNewGameStarter; }

void RegisterComicTargetSetter(ComicTargetSetter setter) { gComicTargetSetter = setter; }

namespace {
ExitWriteFailureTeller gExitWriteFailureTeller = nullptr;
}

void RegisterExitWriteFailureTeller(ExitWriteFailureTeller teller) { gExitWriteFailureTeller = teller; }

bool TellExitWriteFailure(GameApp* app, bool profilesFailed, bool scoresFailed)
{
    if (!gExitWriteFailureTeller)
        return false;
    gExitWriteFailureTeller(app, profilesFailed, scoresFailed);
    return true;
}

bool SetComicTarget(const char* name, int nextScreen)
{
    if (!gComicTargetSetter)
        return false;
    gComicTargetSetter(name, nextScreen);
    return true;
}

}  // namespace Lumo
