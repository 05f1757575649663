#pragma once
// The base of every game screen: its layout is data. Images, rectangles and texts are
// looked up by name in the screen's own bank (its section), the common bank, the
// on-demand bank and the catalogue's text table. It draws the common background and
// paces the screen's repaints.
#include <cstddef>
#include <string>

#include "core/Rect.h"
#include "widgets/Listeners.h"
#include "widgets/Widget.h"

namespace Lumo {

class ButtonWidget;
class CEngineImageBase;
class Font;
class GameApp;
class MemoryImage;

class CBaseMenu : public Widget, public ButtonListener {
public:
    CBaseMenu();
    ~CBaseMenu() override;

    virtual const char* GetText(const char* id);
    virtual const char* GetTextRect(const char* id, Rect& out);
    virtual MemoryImage* GetImage(const char* name);
    virtual MemoryImage* GetCommonImage(const char* name);
    virtual void GetRect(Rect& out, const char* name);
    virtual void GetCommonRect(Rect& out, const char* name);
    virtual void SetupButton(ButtonWidget* button, Rect& rect, const char* name, Font* font, const char* textId);
    virtual int GetCommonValue(const char* name);
    virtual MemoryImage* GetOnDemandImage(const char* name);
    virtual void GetOnDemandRect(Rect& out, const char* name);
    virtual void UnloadOnDemandImages();
    virtual void UnloadOnDemandImage(const char* name);

    void Update() override;
    void Draw(Graphics* g) override;
    void OnMouseMove(int x, int y) override;

    // The window lost (true) or regained (false) the focus while this screen plays:
    // the stage and the bonus level pause; other screens ignore it.
    virtual void SetFocusPause(bool on) {}
    // A level loading in front of this screen has come this far (0 to 1); the map
    // shows it on its bar, other screens ignore it.
    virtual void ShowLoadProgress(float fraction) {}

    // A screen button in the menus' common look: FONT_GENERAL labels in white shades,
    // no frame, the hand cursor, the three looks of the common image `look` ("btn_small"
    // or "btn_big"), laid out from the own-bank entry `name` with the label `textId`.
    ButtonWidget* MakeMenuButton(int id, const char* name, const char* textId, const char* look = "btn_small");
    // Takes a screen's buttons, which stand beside it in the widget tree, out of the tree
    // (those not in it are left alone).
    static void RemoveMenuButtons(WidgetManager* manager, ButtonWidget* const* buttons, size_t count);

    // The screen's own bank, made and loaded by the derived screen's constructor.
    CEngineImageBase* ownBank = nullptr;
    GameApp* application;

protected:
    // Makes the own bank and loads the section whole (a screen bank's failure is
    // ignored: the screen's lookups then come back empty).
    void LoadOwnBank(const char* section);
};

// Shared by the screens and the dialogs: a button laid out from the entry `name` of
// `bank` (its rectangle, its image's three looks side by side, or its label centred).
void LayoutButtonFrom(CEngineImageBase* bank, GameApp* app, ButtonWidget* button, Rect& rect, const char* name,
                      Font* font, const char* textId);

// A screen with nothing but its own bank and the common background: what the loading
// slot shows until the loading screen proper exists.
class CPlainScreen : public CBaseMenu {
public:
    explicit CPlainScreen(const char* section) { LoadOwnBank(section); }
};

}  // namespace Lumo
