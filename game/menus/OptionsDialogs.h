#pragma once
// The options dialog (from the main menu) and the in-game menu (from the stage or the
// bonus level, which stand still while it is shown): music and sound sliders, the
// full-screen and custom-cursor boxes, "ok" and "credits"; the in-game menu adds
// "help" and "quit_game". Every change goes at once into the application and the
// current profile; there is no cancel.
#include "game/menus/GameDialog.h"
#include "widgets/Listeners.h"

namespace Lumo {

class ButtonWidget;
class CEngineImageBase;
class Checkbox;
class Slider;

class COptionsDialogBase : public CGameDialog, public CheckboxListener, public SliderListener {
public:
    // Control ids and bank entries; the two dialogs number them differently.
    struct Ids {
        int music, sound, fullScreen, customCursor;
        const char* ok;
        const char* credits;
    };
    enum ButtonId { kOk = 0, kCredits = 1, kHelp = 2, kQuit = 3 };

    ~COptionsDialogBase() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void OnButtonClick(int buttonId) override;
    void OnSliderChange(int id, double value) override;
    void OnCheckboxChange(int id, bool checked) override;

    CEngineImageBase* ownBank = nullptr;
    Slider* musicSlider = nullptr;
    Slider* soundSlider = nullptr;
    Checkbox* fullScreenBox = nullptr;  // null when the bank lacks "check_box"
    Checkbox* cursorBox = nullptr;
    const Ids ids;

protected:
    COptionsDialogBase(const char* kind, int dialogId, const Ids& ids, const char* title, const char* section,
                       GameApp* app);
    void MakeControls() override;
    void ApplyAlpha(int alpha) override;
    ButtonWidget* AddButton(int id, const char* entry, const char* textId);
};

class CDialogOptions : public COptionsDialogBase {
public:
    static constexpr Ids kIds{3, 4, 2, 5, "ok", "credits"};
    CDialogOptions(const char* title, const char* section, GameApp* app);
};

class CDialogGameMenu : public COptionsDialogBase {
public:
    static constexpr Ids kIds{5, 6, 4, 7, "ok_gm", "credits_gm"};
    // `pausing` is the play screen that set its hold before opening the menu; only it
    // is released when the menu is gone (and no other holding dialog is left).
    CDialogGameMenu(const char* title, const char* section, GameApp* app, Widget* pausing);

    void OnAttach(WidgetManager* m) override;
    void OnButtonClick(int buttonId) override;
    // Escape acts as "ok".
    void OnChar(char ch) override;

    Widget* pausing;

protected:
    void MakeControls() override;
    void OnFadedOut(int state) override;
};

// The main menu's options dialog, centred.
CDialogOptions* OpenOptions(GameApp* app);
// The in-game menu, centred; the stage or the bonus level sets its dialog-open byte
// first and passes itself as `pausing`.
CDialogGameMenu* OpenGameMenu(GameApp* app, Widget* pausing);

}  // namespace Lumo
