#pragma once
// What the application object asks of its widget tree. The application drives input,
// updates and drawing through this interface so that the main loop, the message queue
// and demo playback do not depend on how the tree is built; the widget manager is
// adapted to it, and tests plug in a recording tree to compare replayed input.
#include <cstdint>

namespace Lumo {

struct Rect;
class Widget;

class AppWidgetTree {
public:
    virtual ~AppWidgetTree() = default;

    // Input, in game coordinates.
    virtual void HandleMousePosition(int x, int y) = 0;
    virtual void HandleMouseDown(int x, int y, int clickCode) = 0;
    virtual void HandleMouseUp(int x, int y, int clickCode) = 0;
    virtual void HandleMouseWheel(int notches) = 0;
    virtual void HandleMouseLeftWindow(int x, int y) = 0;
    virtual void HandleKeyDown(int key) = 0;
    virtual void HandleKeyUp(int key) = 0;
    virtual void HandleChar(char c) = 0;

    // Held state the window procedure reads.
    virtual bool IsKeyDown(int key) const = 0;
    virtual int HeldButtons() const = 0;  // bits 1 left, 2 right, 4 middle
    virtual void ReleaseAllKeys() = 0;

    // Passes. UpdateWidgets returns whether the tree wants a redraw; DrawWidgets whether
    // anything was drawn.
    virtual bool UpdateWidgets() = 0;
    virtual bool DrawWidgets() = 0;

    virtual void InvalidateAll() = 0;
    virtual void SystemColorsChangedTree() = 0;
    virtual void SetMouseRects(const Rect& window, const Rect& view) = 0;
    virtual void MapWindowToGame(int& x, int& y) const = 0;

    virtual void OnAppActivated() = 0;
    virtual void OnAppDeactivated() = 0;
    virtual void ReleasePressedWidget() = 0;

    // Deletes a widget the application queued for deletion (it owns no widgets itself).
    virtual void DeleteWidget(Widget* widget) = 0;
};

}  // namespace Lumo
