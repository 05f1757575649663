#pragma once
// The continue screen: the adventure stands at a level with a running score; the player
// goes back, carries on (from the saved game when one belongs to this position, else from
// the map) or starts anew after a confirmation.
#include <string>

#include "core/Rect.h"
#include "game/app/BaseMenu.h"

namespace Lumo {

class ButtonWidget;
class MemoryImage;
struct ProfileRecord;

// What the continue screen needs of the saved games, which live with the stage (the
// program registers them): the save path of the profile's position in the current mode
// (empty when none can be formed), whether the file there is a save of that position,
// and the request that the next level start restore it.
struct SavedGameHooks {
    std::string (*savePath)(const ProfileRecord& profile) = nullptr;
    bool (*matches)(const std::string& path) = nullptr;
    void (*restoreAtNextStart)() = nullptr;
};
void RegisterSavedGameHooks(const SavedGameHooks& hooks);

class CContinueMenu : public CBaseMenu {
public:
    enum ButtonId { kBack = 0, kContinueSaved = 1, kStartNew = 2 };
    static constexpr int kButtons = 3;

    explicit CContinueMenu(const char* section);
    ~CContinueMenu() override;

    void OnAttach(WidgetManager* manager) override;
    void OnDetach(WidgetManager* manager) override;
    void Draw(Graphics* g) override;
    void OnButtonClick(int id) override;

    // The current profile's save is there, of its position, and the one its record names.
    static bool SavedGameContinues();
    void Continue();

    struct Label {
        const char* text = nullptr;
        Rect rect;
    };

    ButtonWidget* buttons[kButtons] = {};
    MemoryImage* backMenu = nullptr;
    int backMenuX = 0;
    int backMenuY = 0;
    Label title;
    Label question;
    char caption[64] = {};
    Rect captionRect;
    const char* levelName = nullptr;
    Rect nameRect;
    Label scoreLabel;
    char score[16] = {};
    Rect scoreRect;
};

}  // namespace Lumo
