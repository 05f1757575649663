#pragma once
// A story page: the page's full-screen picture with up to ten text boxes, and buttons
// that turn to the story's other page or go on to the screen after the story. Which page
// and where it leads come from gComicName and gComicNextScreen (ComicTarget.h).
#include "core/Rect.h"
#include "game/app/BaseMenu.h"

namespace Lumo {

class ButtonWidget;
class MemoryImage;

class CKomicsMenu : public CBaseMenu {
public:
    enum ButtonId { kNext = 0, kContinue = 1, kPrev = 2, kOk = 3 };
    static constexpr int kButtons = 4;
    static constexpr int kTexts = 10;

    explicit CKomicsMenu(const char* section);
    ~CKomicsMenu() override;

    void OnAttach(WidgetManager* manager) override;
    void OnDetach(WidgetManager* manager) override;
    void Draw(Graphics* g) override;
    void OnButtonClick(int id) override;

    ButtonWidget* buttons[kButtons] = {};
    // The page has the button's layout entry (a zero width hides it).
    bool present[kButtons] = {};
    MemoryImage* buttonImage = nullptr;
    char pageName[20] = {};
    int pageSet = 0;
    int nextScreen = 0;
    MemoryImage* picture = nullptr;
    const char* texts[kTexts] = {};
    Rect textRects[kTexts];

private:
    void LoadTexts();
    void FindButtons();
    // Turns to the page of `set` ('1' or '2') of the same story.
    void TurnTo(char set);
};

}  // namespace Lumo
