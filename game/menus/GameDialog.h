#pragma once
// What every game dialog shares: a framework dialog without its own buttons whose
// controls are its siblings in the widget tree, a black backdrop over the whole window
// and a fade in and out. Buttons answer only once the dialog is fully shown; the action
// comes when the closing fade has ended. Each dialog is held by the application under
// its id, and showing one under an id closes the one held there.
#include <string>
#include <vector>

#include "core/Rect.h"
#include "widgets/Dialog.h"

namespace Lumo {

class ButtonWidget;
class Font;
class GameApp;
class MemoryImage;

enum DialogId : int {
    kDialogUniqName = 1,
    kDialogConfirm = 2,  // delete a profile, new game, exit, quit
    kDialogNameEntry = 3,
    kDialogPlayers = 5,
    kDialogOptions = 8,
    kDialogGameMenu = 9,
    kDialogTrophy = 120,
    kDialogBonus = 121,
};

class CGameDialog : public Dialog {
public:
    static constexpr int kSmallWidth = 431;
    static constexpr int kSmallHeight = 249;
    static constexpr int kBigWidth = 597;
    static constexpr int kBigHeight = 534;
    static constexpr int kAlphaStep = 5;
    static constexpr int kBackdropStep = 2;

    // `kind` names the dialog in the debug output; `frame` is the common image drawn as
    // the dialog's nine-slice.
    CGameDialog(const char* kind, int dialogId, int baseId, GameApp* app, const char* frame, const char* title,
                const char* body, const Rect& insets, int titleGap);
    ~CGameDialog() override;

    void OnAttach(WidgetManager* m) override;
    void OnDetach(WidgetManager* m) override;
    void Resize(int32_t nx, int32_t ny, int32_t nwidth, int32_t nheight) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void OnButtonClick(int buttonId) override;
    // Game dialogs stay where they were put: the controls laid out from a bank would
    // not follow a dragged dialog.
    void OnMouseButtonDown(int, int, int, int) override {}
    void OnMouseDrag(int, int) override {}

    // Sizes the dialog, centres it in the window and shows it under its id.
    void ShowCentred(int w, int h);
    // The control with `id` (buttons, field, list), or null.
    Widget* FindControl(int id) const;

    // 0 open or opening, 1 closing after the first button, 2 after the second.
    int closing = 0;
    int backdropAlpha = 0;
    int dialogAlpha = 0;
    int backdropLimit = 100;
    GameApp* application;
    const char* kind;
    int dialogId;

protected:
    struct Companion {
        Widget* widget;
        Rect relative;  // inside the dialog; unused when `placed`
        bool placed;    // laid out once in window coordinates
        bool attached;  // joins the tree with the dialog
    };

    // Called once, when the dialog first joins the tree.
    virtual void MakeControls() {}
    // The closing fade has ended; `state` is the closing state. The default removes the
    // dialog.
    virtual void OnFadedOut(int state) { RemoveSelf(); }
    // For the dialogs that hold play and draw themselves over the whole window: the end of
    // the closing fade (play released when no other holding dialog is left, the dialog
    // removed), and the start of a frame (backdrop over the whole window, the colour and
    // tint of the dialog's alpha; true while the dialog is not fully shown).
    void FinishHoldingFadeOut(Widget* pausing);
    bool BeginWholeWindowDraw(Graphics* g);
    // Colours of the dialog and its controls while fading.
    virtual void ApplyAlpha(int alpha);
    // Whether a click counts: only fully shown and not yet closing (a second click in
    // the frame of the first would otherwise change the answer). The name entry answers
    // at any alpha.
    virtual bool Answers() const { return dialogAlpha == 255 && closing == 0; }

    // A button of the confirmation family: "btn_small" in three cels, label from the text
    // table, at `relative` inside the dialog.
    ButtonWidget* MakeSmallButton(int id, const char* textId, const Rect& relative);
    void AddCompanion(Widget* widget, const Rect& relative, bool placed = false, bool attached = true);
    MemoryImage* CommonImage(const char* name);
    void CommonRect(Rect& out, const char* name);
    const char* Text(const char* id);
    void RemoveSelf();

    std::vector<Companion> companions;
    int buttonTintValue = 245;
    int shownAlpha = -1;  // as last drawn
    int shownBackdrop = -1;
    bool controlsMade = false;
};

// The text of `id` in the catalogue's text table, or "" when it is missing.
const char* DialogText(GameApp* app, const char* id);

}  // namespace Lumo
