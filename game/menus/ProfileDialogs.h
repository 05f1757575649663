#pragma once
// The player dialog (the profiles in file order, a row click makes one current at once,
// create, delete, done) and the name entry that makes a new profile.
#include <string>

#include "game/menus/GameDialog.h"
#include "widgets/Listeners.h"

namespace Lumo {

class ButtonWidget;
class CEngineImageBase;
class EditWidget;
class ListWidget;
class ScrollbarWidget;

class CDialogPlayer : public CGameDialog, public ListListener {
public:
    enum ControlId { kDone = 0, kDelete = 1, kCreate = 2, kList = 3, kScroll = 4 };

    CDialogPlayer(const char* title, const char* section, GameApp* app);
    ~CDialogPlayer() override;

    void OnAttach(WidgetManager* m) override;
    void Draw(Graphics* g) override;
    void OnButtonClick(int buttonId) override;
    void OnListClick(int id, int row, int clickCount) override;

    // Rows of the profiles in list order, the current one selected.
    void RefreshList();

    CEngineImageBase* ownBank = nullptr;
    ListWidget* list = nullptr;
    ScrollbarWidget* scrollbar = nullptr;
    ButtonWidget* buttons[3] = {};
    MemoryImage* backSel = nullptr;
    Rect backSelRect;

protected:
    void MakeControls() override;
    void ApplyAlpha(int alpha) override;
    void Update() override;
};

class CDialogName : public CGameDialog, public EditListener {
public:
    static constexpr int kMaxNameChars = 10;
    enum ControlId { kOk = 0, kCancel = 1, kEdit = 2 };

    // `owner` is the player dialog that opened it, or null (the main menu's first start).
    CDialogName(const char* title, const char* body, GameApp* app, CDialogPlayer* owner);

    void OnAttach(WidgetManager* m) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void OnButtonClick(int buttonId) override;

    bool AcceptChar(int id, char ch) override;
    bool AcceptKey(int id, int key) override;
    bool AcceptText(int id, std::string& text) override;
    void OnEditSubmit(int id, std::string& text) override;

    // The characters a name may not hold.
    static bool IsRefused(char ch);

    CDialogPlayer* owner;
    bool profilesExist;
    EditWidget* edit = nullptr;
    ButtonWidget* buttons[2] = {};
    MemoryImage* nameField = nullptr;
    Rect nameFieldRect;
    // The name checked when the first button was pressed; the one created.
    std::string acceptedName;
    // The text last reported in the debug output.
    std::string reportedText;

protected:
    bool Answers() const override { return true; }
    void MakeControls() override;
    void ApplyAlpha(int alpha) override;
    void OnFadedOut(int state) override;
};

}  // namespace Lumo
