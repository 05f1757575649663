#pragma once
// One trophy presented over the whole window: it flies from its place on the trophy
// shelf to the middle, growing and turning once, under its name, its description and
// the prompt to click; any press sends it back and closes the dialog.
#include "game/menus/GameDialog.h"

namespace Lumo {

class CDialogTrophy : public CGameDialog {
public:
    static constexpr int kTrophies = 13;
    static constexpr float kStepFactor = 0.0196f;
    static constexpr float kScaleStart = 0.2f;
    static constexpr float kScaleStep = 0.01568f;
    static constexpr float kTurnStep = 0.1231f;

    // `pausing` is the play screen that set its hold before opening it (the stage), or
    // null from a menu screen: only that screen is released when the dialog is gone.
    CDialogTrophy(GameApp* app, int trophy, Widget* pausing = nullptr);

    void Update() override;
    void Draw(Graphics* g) override;
    // Any press, at any alpha, sends the trophy back.
    void OnMouseDown(int x, int y, int code) override;

    int trophy;
    Widget* pausing;
    MemoryImage* image = nullptr;
    const char* name = nullptr;
    const char* description = nullptr;
    const char* prompt = nullptr;
    float startX = 0, startY = 0;
    float flightX = 0, flightY = 0;
    float stepX = 0, stepY = 0;
    float scaleX = kScaleStart, scaleY = kScaleStart;
    float rotation = 0;
};

// Opens the dialog for trophy 0-12 over the whole window; a number outside opens
// nothing (null). The stage sets its dialog-open byte and plays the trophy sound first,
// then passes itself as `pausing`.
CDialogTrophy* OpenTrophyDialog(GameApp* app, int trophy, Widget* pausing);

}  // namespace Lumo
