#pragma once
// The main menu: the harbour scene with its swinging logo and three birds, the
// greeting of the current player, and the buttons to every other part of the game.
#include "core/Rect.h"
#include "game/app/BaseMenu.h"
#include "game/app/MenuScenery.h"
#include "game/menus/MenuBirds.h"

namespace Lumo {

class ButtonWidget;
class MemoryImage;

class CMainMenu : public CBaseMenu {
public:
    enum ButtonId { kTrophies = 0, kScores = 1, kOptions = 2, kHelp = 3, kExit = 4, kStart = 6, kPlayer = 8 };
    // Dialog ids the buttons open.
    static constexpr int kDialogConfirm = 2;
    static constexpr int kDialogName = 3;
    static constexpr int kDialogPlayers = 5;
    static constexpr int kDialogOptions = 8;

    explicit CMainMenu(const char* section);
    ~CMainMenu() override;

    void OnAttach(WidgetManager* manager) override;
    void OnDetach(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int x, int y, int button, int clickCount) override;
    void OnMouseButtonUp(int x, int y, int button, int clickCount) override;
    void OnMouseDrag(int x, int y) override;
    void OnButtonClick(int id) override;

    // The greeting: "<welcome>, <name>" with a current player, else "<welcome>".
    void RefreshWelcome();
    void StartAdventure();
    // One step of the logo's swing.
    void SwingLogo();

    ButtonWidget* buttons[9] = {};
    MemoryImage* ship = nullptr;
    MemoryImage* stolb = nullptr;
    MemoryImage* logo = nullptr;
    MemoryImage* palmShadow = nullptr;
    MemoryImage* trap = nullptr;
    MemoryImage* anchor = nullptr;
    MemoryImage* glow1 = nullptr;
    MemoryImage* glow2 = nullptr;
    MemoryImage* copyright = nullptr;
    Rect shipRect, stolbRect, logoRect, palmShadowRect, trapRect, anchorRect, glow1Rect, glow2Rect, copyrightRect;
    MemoryImage* arrowLeft = nullptr;
    MemoryImage* arrowRight = nullptr;
    MemoryImage* startImage = nullptr;
    const char* welcomeText = nullptr;
    char welcomeLine[64] = {};
    Rect welcomeRect;
    Rect notYouRect;
    float glowAngle1 = 0;
    float glowAngle2 = 0;
    float logoAngle = 0;
    bool logoSwinging = false;
    bool logoTurningPositive = false;
    bool firstPlayer = false;
    bird_0 bird0;
    bird_1 bird1;
    bird_2 bird2;
    CSwingImage water;

    // Shared by every main menu of the run.
    static Rect logoGrabArea;
    static float swingLimitPositive;
    static float swingLimitNegative;
    static int dragStartX;

private:
    // The name entry of a first start: one "ok", no way out without a name.
    void OpenNameDialog();
};

}  // namespace Lumo
