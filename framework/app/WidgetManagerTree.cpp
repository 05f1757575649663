/*
 * Passes the application's input, update, draw and activation calls on to one widget manager,
 * mostly by a call of the same name. The widget headers are needed here because these bodies use
 * the members of both types, which the class header only names.
 */
#include "app/WidgetManagerTree.h"

#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

void WidgetManagerTree::HandleMousePosition(int x, int y) { manager->HandleMousePosition(x, y); }
void WidgetManagerTree::HandleMouseDown(int x, int y, int clickCode) { manager->HandleMouseDown(x, y, clickCode); }
void WidgetManagerTree::HandleMouseUp(int x, int y, int clickCode) { manager->HandleMouseUp(x, y, clickCode); }
void WidgetManagerTree::HandleMouseWheel(int notches) { manager->HandleMouseWheel(notches); }
// The position is dropped, as the manager's call takes none.
void WidgetManagerTree::HandleMouseLeftWindow(int, int) { manager->HandleMouseLeftWindow(); }
void WidgetManagerTree::HandleKeyDown(int key) { manager->HandleKeyDown(key); }
void WidgetManagerTree::HandleKeyUp(int key) { manager->HandleKeyUp(key); }
void WidgetManagerTree::HandleChar(char c) { manager->HandleChar(c); }
bool WidgetManagerTree::IsKeyDown(int key) const { return manager->IsKeyDown(key); }
int WidgetManagerTree::HeldButtons() const { return manager->pressButtons; }
// Clears the key table directly, so no key-up call goes out for the keys that were held.
void WidgetManagerTree::ReleaseAllKeys() { manager->keyDown.fill(false); }
bool WidgetManagerTree::UpdateWidgets() { return manager->UpdateWidgets(); }
bool WidgetManagerTree::DrawWidgets() { return manager->DrawWidgets(); }
void WidgetManagerTree::InvalidateAll() { manager->InvalidateAll(); }
void WidgetManagerTree::SystemColorsChangedTree() { manager->SystemColorsChangedTree(); }
void WidgetManagerTree::SetMouseRects(const Rect& window, const Rect& view) { manager->SetMouseRects(window, view); }
void WidgetManagerTree::MapWindowToGame(int& x, int& y) const { manager->MapWindowToGame(x, y); }
void WidgetManagerTree::OnAppActivated() { manager->OnAppActivated(); }
void WidgetManagerTree::OnAppDeactivated() { manager->OnAppDeactivated(); }
void WidgetManagerTree::ReleasePressedWidget() { manager->ReleasePressedWidget(); }
// Deletes the widget without telling the manager, so the caller must have taken it out of the tree
// first. Null is harmless to delete.
void WidgetManagerTree::DeleteWidget(Widget* widget) { delete widget; }

}  // namespace Lumo
