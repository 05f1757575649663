#pragma once
// The trophy shelf: the thirteen trophies, won ones as pictures (highlighted under the
// pointer), missing ones as outlines; pointing shows a trophy's name and description,
// a click on a won one opens its dialog; "ok" leads to the main menu.
#include "core/Rect.h"
#include "game/app/BaseMenu.h"

namespace Lumo {

class CTrophyMenu : public CBaseMenu {
public:
    static constexpr int kTrophies = 13;
    // The missing trophy's outline stands this much higher than the picture would.
    static constexpr int kOutlineLift = 5;

    explicit CTrophyMenu(const char* section);
    ~CTrophyMenu() override;

    void OnAttach(WidgetManager* manager) override;
    void OnDetach(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void OnMouseMove(int x, int y) override;
    void OnMouseDown(int x, int y, int code) override;
    void OnButtonClick(int id) override;

    void ShowTrophyText(int n);
    // Won by the current profile (none without one).
    static bool Won(int n);
    // The first trophy whose rectangle holds the point (bounds included), or -1.
    int TrophyAt(int x, int y, bool wonOnly) const;

    ButtonWidget* button = nullptr;
    MemoryImage* background = nullptr;
    MemoryImage* wonImages[kTrophies] = {};
    MemoryImage* emptyImages[kTrophies] = {};
    Rect places[kTrophies];
    Rect nameRect, descriptionRect;
    int highlighted = -1;
    const char* nameText = nullptr;
    const char* descriptionText = nullptr;
};

}  // namespace Lumo
