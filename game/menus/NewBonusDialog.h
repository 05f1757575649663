#pragma once
// The dialog a level opens with when it introduces a bonus or a helper: the kind's
// picture (a bonus animating through its cels, a helper's badge), its description and
// the prompt to click. A press closes it; a bonus the gun can take is thrown into play
// with it, and the helpers the level brings fly to their badges.
#include "game/menus/GameDialog.h"

namespace Lumo {

// What a press does to the play screen below (the program hands it to the stage): the
// kind thrown in (-1 none) and the badge flights of the new helpers. Called only while
// the screen that opened the dialog is still shown.
using NewBonusPress = void (*)(Widget* screen, int throwKind);
void RegisterNewBonusPress(NewBonusPress press);

class CDialogBonus : public CGameDialog {
public:
    static constexpr int kBackdrop = 140;
    static constexpr int kCelPeriod = 7;
    static constexpr int kPictureX = 243;
    static constexpr int kPictureY = 252;

    // The kind thrown into play by a press: the bonuses the gun can take, else -1.
    static int ThrowKind(int kind);

    // `textId` names the description; `pausing` is the play screen that set its hold
    // before opening it, the only one released when the dialog is gone.
    CDialogBonus(const char* textId, int bonus, GameApp* app, Widget* pausing);

    void Update() override;
    void Draw(Graphics* g) override;
    // Any press, at any alpha, closes it; a press while it fades out throws again.
    void OnMouseDown(int x, int y, int code) override;

    int bonusKind;
    Widget* pausing;
    MemoryImage* frame = nullptr;
    MemoryImage* picture = nullptr;
    const char* description = nullptr;
    const char* prompt = nullptr;
    int celRow = 0;
    bool helper = false;
    int throwKind = -1;
};

// Opens the dialog of `kind` (a bonus 0-9 or a helper 15-17) over the whole window with
// the text of the current level; another kind opens nothing (null). The stage sets its
// dialog-open byte first and passes itself as `pausing`.
CDialogBonus* OpenNewBonusDialog(GameApp* app, int kind, Widget* pausing);

}  // namespace Lumo
