/*
 * Lets the application drive its widgets through the AppWidgetTree interface while the work is
 * done by the WidgetManager given at construction.
 */
#pragma once
// The application's widget tree over the widget manager.
#include "app/AppWidgetTree.h"

namespace Lumo {

// Declared by name alone, since a pointer is all this header needs; code that includes it does not
// pull in the manager.
class WidgetManager;

class WidgetManagerTree : public AppWidgetTree {
public:
    explicit WidgetManagerTree(WidgetManager* manager) : manager(manager) {}

    void HandleMousePosition(int x, int y) override;
    void HandleMouseDown(int x, int y, int clickCode) override;
    void HandleMouseUp(int x, int y, int clickCode) override;
    void HandleMouseWheel(int notches) override;
    void HandleMouseLeftWindow(int x, int y) override;
    void HandleKeyDown(int key) override;
    void HandleKeyUp(int key) override;
    void HandleChar(char c) override;
    bool IsKeyDown(int key) const override;
    int HeldButtons() const override;
    void ReleaseAllKeys() override;
    bool UpdateWidgets() override;
    bool DrawWidgets() override;
    void InvalidateAll() override;
    void SystemColorsChangedTree() override;
    void SetMouseRects(const Rect& window, const Rect& view) override;
    void MapWindowToGame(int& x, int& y) const override;
    void OnAppActivated() override;
    void OnAppDeactivated() override;
    void ReleasePressedWidget() override;
    void DeleteWidget(Widget* widget) override;

private:
    // Borrowed: it is not deleted here. It must not be null and must outlive this object, because
    // the calls use it unchecked.
    WidgetManager* manager;
};

}  // namespace Lumo
