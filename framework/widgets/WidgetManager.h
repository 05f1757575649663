#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/Rect.h"
#include "widgets/WidgetContainer.h"

namespace Lumo {

class Graphics;
class Image;
class Widget;
class WidgetHost;

// The int that comes with a mouse press or release.
namespace ClickCode {
constexpr int Left = 1;
constexpr int LeftDouble = 2;
constexpr int Right = -1;
constexpr int RightDouble = -2;
constexpr int Middle = 3;
}  // namespace ClickCode

// The held-button bit of a ClickCode: 2 for the right button, 4 for the middle one,
// 1 otherwise (a left double click holds the left bit).
constexpr int32_t ClickCodeButtonBit(int code) { return code < 0 ? 2 : (code == ClickCode::Middle ? 4 : 1); }

// One entry of the modal stack: the modal widget and the state before its push.
struct ModalLayer {
    Widget* widget = nullptr;
    Widget* previousModal = nullptr;
    Widget* previousFocus = nullptr;
    int32_t previousAddMask = 0;
    int32_t previousRemoveMask = 0;
};

// (add, remove) flag masks.
struct FlagMaskPair {
    int32_t add = 0;
    int32_t remove = 0;
};

// The root of the widget tree and the one place where input meets widgets: focus,
// hover and press tracking, modal layers, the popup, the top-draw queue, key state and
// the window-to-game mapping; it runs the update and draw passes.
class WidgetManager : public WidgetContainer {
public:
    static constexpr int kKeyCount = 255;
    static constexpr int kKeyTab = 9;
    static constexpr int kKeyShift = 16;
    static constexpr int kKeyControl = 17;

    explicit WidgetManager(WidgetHost* host);
    ~WidgetManager() override;

    void ForgetWidget(Widget* widget) override;
    void GiveFocus(Widget* widget) override;

    int32_t GetEffectiveFlags() const;
    void LoadFlagMasks(WidgetFlagMasks& masks) const;

    Widget* HitTestAny(int x, int y, int* localX, int* localY);
    Widget* HitTestEnabled(int x, int y, int* localX, int* localY);

    void EnterWidget(Widget* widget);
    void LeaveWidget(Widget* widget);
    void RecheckHover();

    void SetModalLayer(FlagMaskPair masks, Widget* modal);
    void PushModalLayer(Widget* modal, FlagMaskPair masks);
    void PushModalLayerDefault(Widget* modal);
    void PopModalLayer(Widget* modal);
    // Drops what the manager remembers of a widget leaving the tree beyond ForgetWidget:
    // the modal stack's previous-modal and previous-focus references and queued top
    // draws.
    void ForgetRemovedWidget(const Widget* widget);

    bool HandleMouseMove(int x, int y);
    bool HandleMousePosition(int x, int y);
    bool HandleMouseDrag(int x, int y);
    bool HandleMouseDown(int x, int y, int code);
    bool HandleMouseUp(int x, int y, int code);
    bool HandleMouseLeftWindow();
    bool HandleMouseWheel(int delta);
    bool HandleChar(char ch);
    bool HandleKeyDown(int key);
    bool HandleKeyUp(int key);

    void ReleaseHeldButtons(Widget* widget, int32_t buttons);
    void ReleasePressedWidget();
    void ClosePopup();
    void OnAppActivated();
    void OnAppDeactivated();

    void SetMouseRects(const Rect& window, const Rect& view);
    void MapWindowToGame(int& x, int& y) const;

    bool UpdateWidgets();
    bool UpdateWidgetsFraction(float fraction);
    bool DrawWidgets();
    void QueueTopDraw(Widget* widget, int priority);
    void DrawQueuedTops(int limit);

    // The two calls the manager makes into its host.
    void SetCursorKind(int kind);
    bool Uses3D() const;

    bool IsKeyDown(int key) const { return key >= 0 && key < kKeyCount && keyDown[key]; }

    Widget* ctrlTabWidget = nullptr;
    Graphics* currentGraphics = nullptr;
    WidgetHost* host = nullptr;
    Image* screenImage = nullptr;
    Widget* popupWidget = nullptr;
    std::vector<std::pair<Widget*, int32_t>> topDraws;
    int32_t lowestTopDraw = INT32_MAX;
    bool appActive = true;
    Widget* focusWidget = nullptr;
    Widget* pressedWidget = nullptr;
    Widget* hoverWidget = nullptr;
    Widget* modalWidget = nullptr;
    int32_t inactiveAddMask = 0;
    int32_t inactiveRemoveMask = 0;
    int32_t modalAddMask = 0;
    int32_t modalRemoveMask = 0;
    FlagMaskPair defaultModalMasks{0, WidgetFlag::ModalDefaultRemove};
    std::vector<ModalLayer> modalLayers;
    Rect viewRect;
    Rect windowRect;
    bool mouseInWindow = false;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    int32_t pressButtons = 0;
    std::array<bool, kKeyCount> keyDown{};
    int32_t defaultFlags = WidgetFlag::Default;
};

}  // namespace Lumo
