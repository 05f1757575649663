#pragma once
// The ten best scores of the current game mode's table, as the score library keeps
// them (read only: count, values, names), the current player's rows highlighted;
// "ok" leads to the main menu.
#include "core/Rect.h"
#include "game/app/BaseMenu.h"

namespace Lumo {

class CMenuScore : public CBaseMenu {
public:
    static constexpr int kPlaces = 11;
    static constexpr int kDrawnRows = 10;
    static constexpr int kFieldSize = 32;  // 31 characters and the NUL
    // The switch parameter that highlights the current player's rows.
    static constexpr int kHighlightPlayer = 100;

    // `param` 100 highlights the rows carrying the current player's name, another value
    // that row alone.
    CMenuScore(const char* section, int param);
    ~CMenuScore() override;

    void OnAttach(WidgetManager* manager) override;
    void OnDetach(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void OnButtonClick(int id) override;

    void FillTable();
    bool Highlighted(int row) const;

    ButtonWidget* button = nullptr;
    MemoryImage* backMenu = nullptr;
    Rect backMenuRect;
    Rect rankRect, scoreRect, nameRect, titleRect;
    int highlight = -1;
    const char* title = nullptr;
    char scores[kPlaces][kFieldSize] = {};
    char names[kPlaces][kFieldSize] = {};
};

}  // namespace Lumo
