#pragma once
// The system controls' side of the window area: what Window.cpp and the message boxes
// call. The controls keep their own state (ControlState.h); windows keep the tree.
#include "platform/controls.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LumoPlatform::Controls {

// Registers "EDIT" and "BUTTON" once, before the first window is made.
void RegisterSystemClasses();
// Hands a mouse message over a control, or a keyboard message while a control has the
// focus, to that control; notes WM_PAINT of a window with controls.
void RouteMessage(MSG& msg);
// Draws every top-level window with controls that changed (its host window, if any).
void PresentDirtyWindows();
// Gives a control the keyboard focus; returns the control that had it (else the window).
HWND FocusChild(HWND child);
// Forgets a destroyed window's control state.
void Forget(HWND hwnd);
// The client picture of a top-level window: background, then its visible controls.
bool ComposeWindow(HWND top, std::vector<uint32_t>& pixels, int& width, int& height);

// A message box made of a window and these controls, run modally: the button's id.
// 0 when no window could be made.
int RunMessageBox(HWND owner, const std::string& text, const std::string& caption,
                  const std::vector<std::pair<int, std::string>>& buttons, size_t defaultIndex);

}  // namespace LumoPlatform::Controls
