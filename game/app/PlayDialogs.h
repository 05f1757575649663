#pragma once
// The dialogs a play screen (the stage, the bonus level) asks for: the in-game menu, a
// trophy and the new bonus. The menus make them and the play screens cannot reach the
// menus, so the program registers the opener. Also which bonus or helper a level
// introduces: the first "<kind>_lev_<chapter>_<level>" text the table holds.
#include <functional>

namespace Lumo {

class GameApp;
class Widget;

inline constexpr int kPlayDialogGameMenu = 9;
inline constexpr int kPlayDialogTrophy = 120;
inline constexpr int kPlayDialogBonus = 121;

// Opens dialog `dialogId` with its parameter (the trophy, the bonus kind) over `screen`,
// which has set its hold and is the one the dialog lets go. True when it was opened.
using PlayDialogOpener = bool (*)(GameApp* app, int dialogId, int param, Widget* screen);
void RegisterPlayDialogOpener(PlayDialogOpener opener);
// False, with nothing opened, without an opener.
bool OpenPlayDialog(GameApp* app, int dialogId, int param, Widget* screen);

// A bonus or helper kind and the stem of its texts.
struct NewBonusKind {
    int code;
    const char* stem;
};
// In the order they are asked for: the first the text table holds wins, so a level
// naming both the colour bomb and the bomb introduces the colour bomb.
inline constexpr NewBonusKind kNewBonusProbes[] = {
    {0, "stop"},   {1, "slow"}, {2, "back"},    {3, "help"},  {8, "cbomb"},    {4, "bomb"},    {6, "flush"},
    {7, "dagger"}, {9, "rock"}, {15, "babuin"}, {5, "popka"}, {16, "brother"}, {17, "indian"},
};
inline constexpr int kFirstHelperKind = 15;

// The kind a level introduces (chapter and level from 0), with its text id written into
// `buffer`; -1 when the table names none. `lookup` gives a text or null.
int FindNewBonusKind(const std::function<const char*(const char*)>& lookup, int chapter, int level, char* buffer,
                     int size);
// The same for the current profile's position in the current game mode.
int FindNewBonusKind(GameApp* app, char* buffer, int size);
// The text id of `kind` at the current profile's position; false for a kind that has
// none.
bool NewBonusTextId(int kind, char* buffer, int size);

}  // namespace Lumo
