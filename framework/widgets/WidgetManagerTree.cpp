/*
 * Connects the application to the widget manager that this tree holds by value. Calls from the
 * application go straight to that manager, and the results of its mouse, key and character
 * handlers are dropped. Attach puts two pointers into the application, and the destructor takes
 * them out again, so the application must outlive the tree.
 */
#include "widgets/WidgetManagerTree.h"

#include "app/LumoAppBase.h"
#include "widgets/Widget.h"

namespace Lumo {

// The application is also the manager's host. A null one is accepted, and Attach and the
// destructor then do nothing.
WidgetManagerTree::WidgetManagerTree(LumoAppBase* app) : app_(app), manager_(app) {}

// Each pointer is cleared only while it still refers to this tree, so destroying an old tree after
// a newer one was attached leaves the newer one in place. This body runs before manager_ is
// destroyed.
WidgetManagerTree::~WidgetManagerTree() {
    if (app_ == nullptr) return;
    if (app_->GetWidgetTree() == this) app_->SetWidgetTree(nullptr);
    if (app_->widgetManager == &manager_) app_->widgetManager = nullptr;
}

// The manager pointer goes in first, so it is already current while SetWidgetTree runs.
void WidgetManagerTree::Attach() {
    if (app_ == nullptr) return;
    app_->widgetManager = &manager_;
    app_->SetWidgetTree(this);
}

void WidgetManagerTree::HandleMousePosition(int x, int y) { manager_.HandleMousePosition(x, y); }

void WidgetManagerTree::HandleMouseDown(int x, int y, int clickCode) {
    manager_.HandleMouseDown(x, y, clickCode);
}

void WidgetManagerTree::HandleMouseUp(int x, int y, int clickCode) {
    manager_.HandleMouseUp(x, y, clickCode);
}

void WidgetManagerTree::HandleMouseWheel(int notches) { manager_.HandleMouseWheel(notches); }

// The manager only needs to know that the mouse is gone; the last position it saw stays.
void WidgetManagerTree::HandleMouseLeftWindow(int, int) { manager_.HandleMouseLeftWindow(); }

void WidgetManagerTree::HandleKeyDown(int key) { manager_.HandleKeyDown(key); }

void WidgetManagerTree::HandleKeyUp(int key) { manager_.HandleKeyUp(key); }

void WidgetManagerTree::HandleChar(char c) { manager_.HandleChar(c); }

// Keys outside 0 to 254 read as not held.
bool WidgetManagerTree::IsKeyDown(int key) const { return manager_.IsKeyDown(key); }

int WidgetManagerTree::HeldButtons() const { return manager_.pressButtons; }

// Forgets the held keys without telling the widgets, as after a system dialog.
void WidgetManagerTree::ReleaseAllKeys() { manager_.keyDown.fill(false); }

bool WidgetManagerTree::UpdateWidgets() { return manager_.UpdateWidgets(); }

bool WidgetManagerTree::DrawWidgets() { return manager_.DrawWidgets(); }

void WidgetManagerTree::InvalidateAll() { manager_.InvalidateAll(); }

void WidgetManagerTree::SystemColorsChangedTree() { manager_.SystemColorsChangedTree(); }

void WidgetManagerTree::SetMouseRects(const Rect& window, const Rect& view) {
    manager_.SetMouseRects(window, view);
}

void WidgetManagerTree::MapWindowToGame(int& x, int& y) const { manager_.MapWindowToGame(x, y); }

void WidgetManagerTree::OnAppActivated() { manager_.OnAppActivated(); }

void WidgetManagerTree::OnAppDeactivated() { manager_.OnAppDeactivated(); }

void WidgetManagerTree::ReleasePressedWidget() { manager_.ReleasePressedWidget(); }

// Widget.h must stay included for this delete, which needs the complete type to run the
// destructor. Null does nothing.
void WidgetManagerTree::DeleteWidget(Widget* widget) { delete widget; }

}  // namespace Lumo
