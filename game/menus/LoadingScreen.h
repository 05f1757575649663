#pragma once
// The first screen: a bar that fills while the loading thread works, then, in its
// place, a button that leads to the main menu, surrounded by sparks.
#include "core/Rect.h"
#include "game/app/BaseMenu.h"

namespace Lumo {

class ButtonWidget;
class MemoryImage;
struct cEmitter;

class CLoadingMenuGame : public CBaseMenu {
public:
    explicit CLoadingMenuGame(const char* section);
    ~CLoadingMenuGame() override;

    void OnAttach(WidgetManager* manager) override;
    void OnDetach(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void OnButtonClick(int id) override;

    MemoryImage* background = nullptr;
    MemoryImage* barImage = nullptr;
    MemoryImage* barBack = nullptr;
    Rect barRect;
    const char* loadingText = nullptr;
    Rect loadingRect;
    Rect fillSource;
    Rect fillDest;
    ButtonWidget* clickButton = nullptr;
    // Of gParticleSystem, taken the first time the sparks run.
    cEmitter* sparks = nullptr;

private:
    void RunSparks();
};

}  // namespace Lumo
