// A message box built from a window and the layer's controls, for when the host cannot
// show one: the text in a read-only edit, the buttons in a row at the bottom right. It
// runs its own message loop (other windows keep getting their messages, timers
// included) with its owner disabled, and answers with the id of the button pressed;
// closing it answers Cancel where there is one.
#include "controls/ControlState.h"
#include "controls/Controls.h"
#include "platform/input.h"
#include "window/WindowState.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace LumoPlatform::Controls {

namespace {

// Builds a window sized to its text and buttons, then holds the caller in a nested message loop
// until there is an answer. BoxState links the two halves: it lives on RunMessageBox's stack,
// BoxProc reaches it through GWLP_USERDATA and sets `answer` and `done`, and the loop ends on
// `done`. The buttons' control ids are themselves the answers, so a click needs no lookup.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kGap = 8;
constexpr int kTextWidth = 320;
constexpr int kCancelId = 2;  // IDCANCEL

// An `answer` of 0 is what the caller gets when the loop ends without a choice; a `cancelId` of 0
// means closing has no answer to give.
struct BoxState {
    int answer = 0;
    bool done = false;
    int cancelId = 0;
};

LRESULT BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until RunMessageBox has stored the pointer, hence the tests of `box` below.
    auto* box = reinterpret_cast<BoxState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_COMMAND:
        // The low word is the control id and the high word the notification, as Clicked packs
        // them. Other notifications have no effect.
        if (box && HIWORD(wParam) == BN_CLICKED) {
            box->answer = LOWORD(wParam);
            box->done = true;
        }
        return 0;
    case WM_CLOSE:
        // WM_CLOSE stops here, since DefWindowProcA usually destroys the window for it. Without a
        // cancel answer the box stays open.
        if (box && box->cancelId != 0) {
            box->answer = box->cancelId;
            box->done = true;
        }
        return 0;
    case WM_KEYDOWN:
        if (box && wParam == VK_ESCAPE && box->cancelId != 0) {
            box->answer = box->cancelId;
            box->done = true;
        }
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int RunMessageBox(HWND owner, const std::string& text, const std::string& caption,
                  const std::vector<std::pair<int, std::string>>& buttons, size_t defaultIndex)
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        WNDCLASSA boxClass{};
        boxClass.lpfnWndProc = BoxProc;
        // A colour index + 1 in place of a brush, the form BackgroundOf reads back.
        boxClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        boxClass.lpszClassName = "LumoMessageBox";
        RegisterClassA(&boxClass);
    });
    BoxState box;
    for (const auto& [id, label] : buttons)
        if (id == kCancelId)
            box.cancelId = id;
    // A lone button is the cancel answer whatever its id: closing a box with only id 1 answers 1.
    if (buttons.size() == 1)
        box.cancelId = buttons[0].first;

    // The text's height at its width decides the box's.
    HFONT font = FontOr(nullptr);
    // The last button has no gap after it. Three buttons take 3 * 83 - 8 = 241, so the text
    // decides and the width is 320 + 24 = 344; four take 324 and make it 348.
    int rowWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kGap) - kGap;
    int width = std::max(kTextWidth, rowWidth) + 2 * 12;
    // Created without WS_VISIBLE and with a provisional height; the real place and height follow
    // once the text is measured.
    HWND window = CreateWindowExA(0, "LumoMessageBox", caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, width,
                                  100, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return 0;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<intptr_t>(&box));
    HWND textBox = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 12, 12,
                                   width - 24, 40, window, nullptr, nullptr, nullptr);
    SetWindowTextA(textBox, text.c_str());
    int lines = static_cast<int>(SendMessageA(textBox, EM_GETLINECOUNT, 0, 0));
    // The line count depends on the wrapping, so the edit gets its width and text first. An empty
    // text still has one row, and beyond 30 lines the box grows no further.
    int textHeight = std::clamp(lines, 1, 30) * LineHeight(font);
    MoveWindow(textBox, 12, 12, width - 24, textHeight, FALSE);
    // Margin, text, gap, buttons, margin: three lines of 13 pixels give 12 + 39 + 16 + 23 + 12 =
    // 102.
    int height = 12 + textHeight + 16 + kButtonHeight + 12;
    int x = width - 12 - rowWidth;
    HWND defaultButton = nullptr;
    for (size_t i = 0; i < buttons.size(); ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND button = CreateWindowExA(
            0, "BUTTON", buttons[i].second.c_str(), style, x, height - 12 - kButtonHeight, kButtonWidth, kButtonHeight,
            window, reinterpret_cast<HMENU>(static_cast<intptr_t>(buttons[i].first)), nullptr, nullptr);
        // An index past the list leaves this null, and no button is given the focus.
        if (i == defaultIndex)
            defaultButton = button;
        x += kButtonWidth + kGap;
    }
    // Over the owner's middle, else the desktop's.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner)
        GetWindowRect(owner, &area);
    // On a desktop 800 wide a box of 344 starts at (800 - 344) / 2 = 228. The floor of 0 keeps its
    // corner from going negative.
    int left = std::max<int>((area.left + area.right - width) / 2, 0);
    int top = std::max<int>((area.top + area.bottom - height) / 2, 0);
    MoveWindow(window, left, top, width, height, TRUE);
    // Remembered so that an owner which was already disabled is not enabled at the end.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    if (defaultButton)
        SetFocus(defaultButton);
    std::fprintf(stderr, "message box: %s: %s\n", caption.c_str(), text.c_str());

    while (!box.done && IsWindow(window)) {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // PM_REMOVE has taken the quit message, so it is posted again for the outer loop
                // to see.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        WaitForHostEvents(10);
    }
    // The window holds a pointer to `box`, so it must not outlive this call.
    if (IsWindow(window))
        DestroyWindow(window);
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    return box.answer;
}

}  // namespace LumoPlatform::Controls
