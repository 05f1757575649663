#pragma once

#include "app/AppWidgetTree.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

class LumoAppBase;

// The application's widget tree made of a WidgetManager: owns the manager and forwards
// the application's input, passes and state queries to it. Attach installs it in the
// application (as its widget tree and its widget manager); the destructor uninstalls it.
class WidgetManagerTree : public AppWidgetTree {
public:
    explicit WidgetManagerTree(LumoAppBase* app);
    ~WidgetManagerTree() override;
    WidgetManagerTree(const WidgetManagerTree&) = delete;
    WidgetManagerTree& operator=(const WidgetManagerTree&) = delete;

    void Attach();
    WidgetManager& Manager() { return manager_; }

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
    LumoAppBase* app_;
    WidgetManager manager_;
};

}  // namespace Lumo
