#pragma once
// The dialogs that hold play (the in-game menu, the trophy, the new bonus) share one
// rule: the screen they paused goes on only when the last of them has closed, and a
// dialog never lets go of a screen other than the one that opened it.
namespace Lumo {

class GameApp;
class Widget;

// Lets play go on in `screen` (the stage or the bonus level: the program knows them,
// the menus do not). Without one nothing is released.
using PlayReleaser = void (*)(Widget* screen);
void RegisterPlayReleaser(PlayReleaser releaser);

// Called by a holding dialog, held under `ownId`, when its closing fade has ended:
// releases `pausing` when it is still one of the application's play screens and no
// other holding dialog is left. A null `pausing` (a dialog opened from a menu screen)
// touches nothing. True when play was released.
bool ReleasePlayIfLast(GameApp* app, Widget* pausing, int ownId);

// Whether `screen` is still one of the application's play screens (the stage or the
// bonus level); a dialog touches the screen that opened it only while it is.
bool IsPlayScreen(GameApp* app, Widget* screen);

// The opener the program registers for the play screens' requests: the in-game menu
// (9), a trophy (120, its number) and the new bonus (121, its kind), held by `pausing`.
// True when the dialog was opened.
bool OpenHoldingDialog(GameApp* app, int dialogId, int param, Widget* pausing);

}  // namespace Lumo
