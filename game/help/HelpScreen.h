#pragma once
// The help page: four texts over the tutorial picture, brought to life by three small
// demonstrations made of the stage's own bird and gun records but driven by the screen:
// a shot knocks a bird out of a row and two runs burst; a gun drives, fires and swaps;
// a second gun catches a falling item. "ok" leads on by where the page was opened from;
// the box marks in the current profile that the page is not shown before an adventure.
#include "core/Rect.h"
#include "game/app/BaseMenu.h"
#include "game/stage/Bird.h"
#include "game/stage/Gun.h"
#include "widgets/Listeners.h"

namespace Lumo {

class Checkbox;

class CHelpMenu : public CBaseMenu, public CheckboxListener {
public:
    // The switch parameter: opened from the in-game menu (the stage shows again under
    // it), from the main menu; anything else is the page before a new adventure.
    static constexpr int kFromGameMenu = 2;
    static constexpr int kFromMainMenu = 1;
    enum ControlId { kOk = 0, kDontShow = 1 };

    static constexpr int kRowBirds = 8;
    // Each demo pauses this many updates after its round (the gun demo never does).
    static constexpr int kDemoPause = 100;
    static constexpr int kStrings = 4;

    // Demo bird states: gone (fading out), falling, moving onto its target, walking in
    // the row, flying up (a shot) or falling (the item).
    enum DemoState { kGone = 0, kFalling = 1, kToTarget = 2, kInRow = 5, kRising = 7 };
    // What a demo record shows, kept in its `path`.
    enum DemoLook { kLookBird = 0, kLookItem = 2 };

    CHelpMenu(const char* section, int param);
    ~CHelpMenu() override;

    void OnAttach(WidgetManager* manager) override;
    void OnDetach(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void OnButtonClick(int id) override;
    void OnCheckboxChange(int id, bool checked) override;

    void ResetDemoRow();
    // One update of a demo record; `n` is the screen's update count.
    void StepDemoBird(CBird& bird, int n);
    void KnockDemoBirdOut(CBird& bird);
    void UpdateRowDemo();
    void UpdateGunDemo();
    void UpdateCatchDemo();
    void DrawDemoBird(Graphics* g, const CBird& bird, int row) const;
    void DrawGun(Graphics* g, const CGun& gun, const CBird* shot) const;

    int param;
    ButtonWidget* button = nullptr;
    Checkbox* dontShowBox = nullptr;
    MemoryImage* tutorial = nullptr;
    const char* strings[kStrings] = {};
    Rect stringRects[kStrings];
    const char* dontShowText = nullptr;
    Rect dontShowRect;

    // Pauses of the row, gun and catch demos: a demo runs and shows while its count is 0.
    int rowPause = 0;
    int gunPause = 0;
    int catchPause = 0;

    CBird row[kRowBirds];
    CGun drivingGun;
    CBird shot;
    bool drivingRight = true;
    CGun catchingGun;
    CBird item;
    int itemRow = 0;

private:
    // Set by "ok" from the in-game menu: the menu has the keyboard again when this
    // screen leaves.
    bool returningToMenu = false;
};

// Registers the help page's maker with the application (program start).
void RegisterHelpScreen();

}  // namespace Lumo
