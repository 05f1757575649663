#pragma once
// The game's screens by number, and the makers that build each kind of screen. The
// application switches screens by number; the screens themselves live in the folders
// above this one and register their makers at program start.
namespace Lumo {

class Widget;

enum ScreenId : int {
    kScreenLoading = 1,
    kScreenMainMenu = 2,
    kScreenTrophies = 3,
    kScreenMap = 4,
    kScreenHelp = 5,
    kScreenStage = 6,
    kScreenResults = 7,
    kScreenScores = 8,
    kScreenContinue = 9,
    kScreenBonus = 10,
    kScreenQuit = 11,
    kScreenComics = 12,
    kScreenNewGame = 13,
};
inline constexpr int kScreenSlots = 14;

// The layout section of each screen id (empty for the ids without a screen).
const char* ScreenSection(int id);

// Makes a new screen for id (1, 2, 3, 4, 5, 7, 8, 9 or 12) with the switch parameter.
using ScreenMaker = Widget* (*)(int param);
void RegisterScreenMaker(int id, ScreenMaker maker);
ScreenMaker FindScreenMaker(int id);

// Starts a new game: makes the stage and loads its level. Null when the level did not
// load (the half-made stage is deleted by the starter).
using NewGameStarter = Widget* (*)();
void RegisterNewGameStarter(NewGameStarter starter);
NewGameStarter FindNewGameStarter();

// The story pages the comic screen shows next and the screen after them, set by a
// screen that cannot reach the comic screen itself (the stage); the program registers
// the setter. False, and nothing set, without one.
using ComicTargetSetter = void (*)(const char* name, int nextScreen);
void RegisterComicTargetSetter(ComicTargetSetter setter);
bool SetComicTarget(const char* name, int nextScreen);

// Tells the player that the files written at exit could not all be written (which of
// them failed) in a dialog whose answer stops the application; registered by the menus.
// False, and nothing shown, without one.
class GameApp;
using ExitWriteFailureTeller = void (*)(GameApp* app, bool profilesFailed, bool scoresFailed);
void RegisterExitWriteFailureTeller(ExitWriteFailureTeller teller);
bool TellExitWriteFailure(GameApp* app, bool profilesFailed, bool scoresFailed);

}  // namespace Lumo
