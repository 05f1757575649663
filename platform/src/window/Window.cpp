// Windows, classes, timers and the message queue.
#include "window/WindowState.h"
#include "screensaver/ScreenSaver.h"
#include "platform/screensaver.h"

#include "controls/Controls.h"
#include "d3d/GLContext.h"
#include "core/Context.h"
#include "platform/controls.h"
#include "platform/debug.h"
#include "platform/errors.h"
#include "platform/hooks.h"
#include "platform/testing.h"
#include "platform/time.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace LumoPlatform {

void PumpHostEvents();   // Events.cpp
void CatchEndSignals();  // Events.cpp

WindowState& Windows()
{
    static WindowState* state = new WindowState();
    return *state;
}

HWND HandleOf(uintptr_t id) { return reinterpret_cast<HWND>(id); }

std::shared_ptr<WindowRecord> FindWindow(HWND hwnd)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    auto it = w.windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == w.windows.end() ? nullptr : it->second;
}

void Enqueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = timeGetTime();
    msg.pt = w.cursor;
    w.queue.push_back(msg);
}

HWND TopLevelOf(HWND hwnd)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    for (int depth = 0; depth < 64; ++depth) {
        auto it = w.windows.find(reinterpret_cast<uintptr_t>(hwnd));
        if (it == w.windows.end() || !it->second->parent)
            return hwnd;
        hwnd = it->second->parent;
    }
    return hwnd;
}

std::vector<HWND> ChildrenOf(HWND hwnd)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    std::vector<HWND> children;
    for (const auto& [id, record] : w.windows)
        if (record->parent == hwnd && hwnd)
            children.push_back(HandleOf(id));
    return children;
}

std::string RegisteredMessageName(UINT id)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    for (const auto& [name, value] : w.registeredMessages) {
        if (value == id)
            return name;
    }
    return std::string();
}

// At exit the video system is shut down, and SDL as a whole once nothing else of it
// runs, so that its connections to the desktop are closed rather than left behind.
static void ShutdownHostVideo()
{
    WindowState& w = Windows();
    if (!w.hostVideo)
        return;
    w.hostVideo = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

static bool UseHost()
{
    if (PlatformIsHeadless())
        return false;
    WindowState& w = Windows();
    if (!w.hostVideo) {
        // A click that activates a window is also a click in it, as users of the
        // system expect (SDL would drop a press that comes just after the focus).
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // The windows' drawing may load the GL driver: its shader cache stays off.
        TurnOffDriverDiskCache();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            OutputDebugStringA("platform: the video system did not start; windows have no host window\n");
            return false;
        }
        w.hostVideo = true;
        // The system screensaver may start while the program runs (in a window the
        // application's watch lets it); the video system would hold it off.
        SDL_EnableScreenSaver();
        std::atexit(ShutdownHostVideo);
    }
    return true;
}

// Sends a message to a window's procedure without holding the state lock.
static LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto record = FindWindow(hwnd);
    if (!record || !record->proc)
        return 0;
    return record->proc(hwnd, message, wParam, lParam);
}

// Makes a window the active one; the windows that gain and lose the activation hear
// it as WM_ACTIVATEAPP, as when the user switches.
static void Activate(HWND hwnd)
{
    HWND old;
    {
        WindowState& w = Windows();
        std::lock_guard<std::recursive_mutex> lock(w.lock);
        old = w.active;
        if (old == hwnd)
            return;
        w.active = hwnd;
    }
    if (old && FindWindow(old))
        Enqueue(old, WM_ACTIVATEAPP, 0, 0);
    if (hwnd)
        Enqueue(hwnd, WM_ACTIVATEAPP, 1, 0);
}

}  // namespace LumoPlatform

using namespace LumoPlatform;

extern "C" {

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    std::string name = windowClass->lpszClassName;
    if (w.classes.count(name)) {
        SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
        return 0;
    }
    w.classNames[name] = name;
    WNDCLASSA copy = *windowClass;
    copy.lpszClassName = w.classNames[name].c_str();
    copy.lpszMenuName = nullptr;
    w.classes[name] = copy;
    return static_cast<ATOM>(0xC000 + w.classes.size());
}

BOOL UnregisterClassA(const char* className, HINSTANCE)
{
    if (!className)
        return FALSE;
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    return w.classes.erase(className) ? TRUE : FALSE;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE, void*)
{
    WindowState& w = Windows();
    auto record = std::make_shared<WindowRecord>();
    HWND hwnd;
    bool child = (style & WS_CHILD) != 0;
    // From the first window on, an end request closes the program's windows.
    if (!child)
        CatchEndSignals();
    if (child && !FindWindow(parent)) {
        SetLastError(1400);  // ERROR_INVALID_WINDOW_HANDLE
        return nullptr;
    }
    Controls::RegisterSystemClasses();
    {
        std::lock_guard<std::recursive_mutex> lock(w.lock);
        auto cls = className ? w.classes.find(className) : w.classes.end();
        if (cls == w.classes.end()) {
            SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
            return nullptr;
        }
        record->className = className;
        record->title = title ? title : "";
        record->proc = cls->second.lpfnWndProc;
        record->classStyle = cls->second.style;
        record->classIcon = cls->second.hIcon;
        record->style = style;
        record->exStyle = exStyle;
        if (x == CW_USEDEFAULT)
            x = 0;
        if (y == CW_USEDEFAULT)
            y = 0;
        record->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
        record->normalRect = record->rect;
        record->visible = (style & WS_VISIBLE) != 0;
        record->enabled = (style & WS_DISABLED) == 0;
        if (child) {
            record->parent = parent;
            record->controlId = static_cast<int>(reinterpret_cast<intptr_t>(menu));
        }
        hwnd = HandleOf(w.nextWindow++);
        w.windows[reinterpret_cast<uintptr_t>(hwnd)] = record;
    }
    if (!child && width > 0 && height > 0 && UseHost()) {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (!(style & WS_CAPTION))
            flags |= SDL_WINDOW_BORDERLESS;
        if (exStyle & WS_EX_TOPMOST)
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        // Made for GL where the display can, so that the 3D road shows its frames
        // through GL; the software road draws into the same window's surface.
        SDL_Window* host = SDL_CreateWindow(record->title.c_str(), x, y, width, height, flags | SDL_WINDOW_OPENGL);
        if (!host)
            host = SDL_CreateWindow(record->title.c_str(), x, y, width, height, flags);
        if (!host) {
            std::string text = std::string("platform: CreateWindowExA: ") + SDL_GetError() + "\r\n";
            OutputDebugStringA(text.c_str());
            std::lock_guard<std::recursive_mutex> lock(w.lock);
            w.windows.erase(reinterpret_cast<uintptr_t>(hwnd));
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        record->host = host;
        record->hostId = SDL_GetWindowID(host);
        {
            std::lock_guard<std::recursive_mutex> lock(w.lock);
            ShowIconOnHost(w, *record);
        }
        if (record->visible)
            SDL_ShowWindow(host);
    }
    OpenBroadcastChannel();
    CallProc(hwnd, WM_CREATE, 0, 0);
    if (child)
        InvalidateRect(hwnd, nullptr, TRUE);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    auto record = FindWindow(hwnd);
    if (!record) {
        SetLastError(1400);  // ERROR_INVALID_WINDOW_HANDLE
        return FALSE;
    }
    for (HWND child : ChildrenOf(hwnd))
        DestroyWindow(child);
    CallProc(hwnd, WM_DESTROY, 0, 0);
    Controls::Forget(hwnd);
    if (record->parent)
        InvalidateRect(record->parent, nullptr, TRUE);
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    if (auto parentRecord =
            record->parent ? w.windows.find(reinterpret_cast<uintptr_t>(TopLevelOf(record->parent))) : w.windows.end();
        parentRecord != w.windows.end() && parentRecord->second->focusChild == hwnd)
        parentRecord->second->focusChild = nullptr;
    if (record->host)
        SDL_DestroyWindow(record->host);
    record->host = nullptr;
    w.windows.erase(reinterpret_cast<uintptr_t>(hwnd));
    if (w.active == hwnd)
        w.active = nullptr;
    if (w.capture == hwnd)
        w.capture = nullptr;
    // Messages still queued for the window are dropped with it.
    w.queue.erase(std::remove_if(w.queue.begin(), w.queue.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                  w.queue.end());
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindow(hwnd) ? TRUE : FALSE; }

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 asks the window to close.
        if (wParam == 0x73 && (lParam & (1 << 29)))
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SETICON: return SetWindowIconMessage(hwnd, wParam, reinterpret_cast<HICON>(lParam));
    case WM_SETTEXT:
        if (auto record = FindWindow(hwnd)) {
            record->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
            if (record->host)
                SDL_SetWindowTitle(record->host, record->title.c_str());
            return 1;
        }
        return 0;
    case WM_GETICON: return GetWindowIconMessage(hwnd, wParam);
    case WM_QUERYOPEN:
    case WM_ERASEBKGND:
    case WM_QUERYENDSESSION: return 1;
    default: return 0;
    }
}

intptr_t SetWindowLongPtrA(HWND hwnd, int index, intptr_t value)
{
    auto record = FindWindow(hwnd);
    if (!record || index != GWLP_USERDATA) {
        SetLastError(record ? ERROR_INVALID_PARAMETER : 1400);
        return 0;
    }
    intptr_t old = record->userData;
    record->userData = value;
    return old;
}

intptr_t GetWindowLongPtrA(HWND hwnd, int index)
{
    auto record = FindWindow(hwnd);
    if (!record || index != GWLP_USERDATA)
        return 0;
    return record->userData;
}

BOOL ShowWindow(HWND hwnd, int command)
{
    auto record = FindWindow(hwnd);
    if (!record)
        return FALSE;
    BOOL wasVisible = record->visible ? TRUE : FALSE;
    if (record->parent) {
        record->visible = command != SW_HIDE;
        InvalidateRect(hwnd, nullptr, TRUE);
        return wasVisible;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    switch (command) {
    case SW_HIDE:
        record->visible = false;
        if (record->host)
            SDL_HideWindow(record->host);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        record->visible = true;
        record->minimised = true;
        if (record->host)
            SDL_MinimizeWindow(record->host);
        break;
    case SW_RESTORE:
        record->visible = true;
        record->minimised = false;
        if (record->host) {
            SDL_ShowWindow(record->host);
            SDL_RestoreWindow(record->host);
        }
        break;
    default:
        record->visible = true;
        if (record->host)
            SDL_ShowWindow(record->host);
        if (command != SW_SHOWNOACTIVATE && !GetActiveWindow())
            Activate(hwnd);
        break;
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND hwnd) { return FindWindow(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd)
{
    auto record = FindWindow(hwnd);
    return record && record->visible ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    auto record = FindWindow(hwnd);
    return record && record->minimised ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    auto record = FindWindow(hwnd);
    if (!record)
        return FALSE;
    BOOL wasDisabled = record->enabled ? FALSE : TRUE;
    record->enabled = enable != FALSE;
    CallProc(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
    return wasDisabled;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    auto record = FindWindow(hwnd);
    if (!record)
        return FALSE;
    if (record->host)
        SDL_RaiseWindow(record->host);
    Activate(hwnd);
    return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND GetActiveWindow()
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    return w.active;
}

HWND SetFocus(HWND hwnd)
{
    auto record = FindWindow(hwnd);
    if (record && record->parent)
        return Controls::FocusChild(hwnd);
    HWND old = GetActiveWindow();
    if (FindWindow(hwnd))
        Activate(hwnd);
    return old;
}

BOOL SetWindowTextA(HWND hwnd, const char* text)
{
    auto record = FindWindow(hwnd);
    if (!record)
        return FALSE;
    // A control takes its text through its procedure (an edit control lays it out).
    if (record->parent) {
        SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
        return TRUE;
    }
    record->title = text ? text : "";
    if (record->host)
        SDL_SetWindowTitle(record->host, record->title.c_str());
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    auto record = FindWindow(hwnd);
    if (!record || !rect)
        return FALSE;
    *rect = RECT{0, 0, record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    auto record = FindWindow(hwnd);
    if (!record || !rect)
        return FALSE;
    *rect = record->rect;
    if (record->parent) {
        RECT outer{};
        GetWindowRect(record->parent, &outer);
        *rect =
            RECT{rect->left + outer.left, rect->top + outer.top, rect->right + outer.left, rect->bottom + outer.top};
    }
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    RECT rect{};
    if (!point || !GetWindowRect(hwnd, &rect))
        return FALSE;
    point->x += rect.left;
    point->y += rect.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    RECT rect{};
    if (!point || !GetWindowRect(hwnd, &rect))
        return FALSE;
    point->x -= rect.left;
    point->y -= rect.top;
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL)
{
    auto record = FindWindow(hwnd);
    if (!record)
        return FALSE;
    record->rect = RECT{x, y, x + width, y + height};
    if (!record->minimised && !record->maximised)
        record->normalRect = record->rect;
    if (record->host) {
        SDL_SetWindowPosition(record->host, x, y);
        SDL_SetWindowSize(record->host, width, height);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD, BOOL)
{
    // The host draws the frame outside the client area, so outer and client sizes agree.
    return rect ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    auto record = FindWindow(hwnd);
    if (!record || !placement)
        return FALSE;
    placement->flags = 0;
    placement->showCmd = !record->visible    ? SW_HIDE
                         : record->minimised ? SW_SHOWMINIMIZED
                         : record->maximised ? SW_SHOWMAXIMIZED
                                             : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = record->normalRect;
    return TRUE;
}

HWND WindowFromPoint(POINT point)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    // The active window first, then any visible window under the point.
    auto inside = [&](const WindowRecord& r) {
        return r.visible && !r.minimised && point.x >= r.rect.left && point.x < r.rect.right && point.y >= r.rect.top &&
               point.y < r.rect.bottom;
    };
    if (w.active) {
        auto it = w.windows.find(reinterpret_cast<uintptr_t>(w.active));
        if (it != w.windows.end() && inside(*it->second))
            return w.active;
    }
    for (const auto& [id, record] : w.windows) {
        if (!record->parent && inside(*record))
            return HandleOf(id);
    }
    return nullptr;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    if (!paint || !FindWindow(hwnd))
        return nullptr;
    paint->hdc = nullptr;
    paint->fErase = FALSE;
    GetClientRect(hwnd, &paint->rcPaint);
    return nullptr;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*) { return FindWindow(hwnd) ? TRUE : FALSE; }

static RECT WorkArea()
{
    WindowState& w = Windows();
    if (!PlatformIsHeadless() && UseHost()) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(0, &r) == 0)
            return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
    }
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    return RECT{0, 0, w.desktopWidth, w.desktopHeight};
}

int GetSystemMetrics(int index)
{
    WindowState& w = Windows();
    int screenWidth = w.desktopWidth;
    int screenHeight = w.desktopHeight;
    if (!PlatformIsHeadless() && UseHost()) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            screenWidth = mode.w;
            screenHeight = mode.h;
        }
    }
    // The client area of a full-screen window: the work area less a caption.
    constexpr int kCaption = 23;
    RECT work = WorkArea();
    switch (index) {
    case SM_CXSCREEN: return screenWidth;
    case SM_CYSCREEN: return screenHeight;
    case SM_CXFULLSCREEN: return work.right - work.left;
    case SM_CYFULLSCREEN: return work.bottom - work.top - kCaption;
    case SM_TABLETPC: return 0;
    default: LogUnsupported("GetSystemMetrics (this index)"); return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT, void* pvParam, UINT)
{
    if (action == SPI_GETWORKAREA && pvParam) {
        *static_cast<RECT*>(pvParam) = WorkArea();
        return TRUE;
    }
    if ((action == SPI_GETSCREENSAVETIMEOUT || action == SPI_GETSCREENSAVEACTIVE ||
         action == SPI_GETSCREENSAVERRUNNING) &&
        pvParam)
        return ScreenSaverParameter(action, pvParam) ? TRUE : FALSE;
    LogUnsupported("SystemParametersInfoA (this action)");
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT elapse, TIMERPROC proc)
{
    if (proc) {
        LogUnsupported("SetTimer with a timer procedure");
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return 0;
    }
    auto record = FindWindow(hwnd);
    if (!record)
        return 0;
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    WindowTimer& timer = record->timers[id];
    timer.elapse = std::max<UINT>(elapse, 1);
    timer.nextDue = timeGetTime() + timer.elapse;
    return id;
}

BOOL KillTimer(HWND hwnd, uintptr_t id)
{
    auto record = FindWindow(hwnd);
    if (!record)
        return FALSE;
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    return record->timers.erase(id) ? TRUE : FALSE;
}

static bool IsInputMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP ||
           (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
}

static BOOL PeekOne(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    PumpHostEvents();
    // Input hooks see every input message once, as it leaves the queue; a hook may
    // discard it.
    for (;;) {
        if (!PeekOne(msg, hwnd, filterMin, filterMax, removeFlags)) {
            // With nothing to hand out, windows with controls show their changes.
            Controls::PresentDirtyWindows();
            return FALSE;
        }
        Controls::RouteMessage(*msg);
        if (!(removeFlags & PM_REMOVE) || !IsInputMessage(msg->message))
            return TRUE;
        POINT screen = msg->pt;
        if (msg->message != WM_MOUSEWHEEL && msg->message >= WM_MOUSEMOVE) {
            screen = POINT{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
            ClientToScreen(msg->hwnd, &screen);
        }
        if (!PlatformDispatchInputHooks(msg->hwnd, msg->message, msg->wParam, msg->lParam, screen))
            return TRUE;
    }
}

static BOOL PeekOne(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    CollectBroadcasts();
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    auto matches = [&](const MSG& m) {
        if (hwnd && m.hwnd != hwnd)
            return false;
        if (filterMin == 0 && filterMax == 0)
            return true;
        return m.message >= filterMin && m.message <= filterMax;
    };
    auto it = std::find_if(w.queue.begin(), w.queue.end(), matches);
    if (it == w.queue.end()) {
        // Timers fire only when nothing else waits, as one message per due timer.
        uint32_t now = timeGetTime();
        for (auto& [id, record] : w.windows) {
            for (auto& [timerId, timer] : record->timers) {
                if (static_cast<int32_t>(now - timer.nextDue) >= 0) {
                    timer.nextDue = now + timer.elapse;
                    MSG t{};
                    t.hwnd = HandleOf(id);
                    t.message = WM_TIMER;
                    t.wParam = timerId;
                    t.time = now;
                    t.pt = w.cursor;
                    w.queue.push_back(t);
                }
            }
        }
        it = std::find_if(w.queue.begin(), w.queue.end(), matches);
        if (it == w.queue.end())
            return FALSE;
    }
    *msg = *it;
    if (removeFlags & PM_REMOVE)
        w.queue.erase(it);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> targets;
        {
            WindowState& w = Windows();
            std::lock_guard<std::recursive_mutex> lock(w.lock);
            for (const auto& [id, record] : w.windows)
                targets.push_back(HandleOf(id));
        }
        for (HWND target : targets)
            Enqueue(target, message, wParam, lParam);
        std::string name = message >= 0xC000 ? RegisteredMessageName(message) : std::string();
        if (!name.empty())
            BroadcastToOtherProcesses(name, wParam, lParam);
        return TRUE;
    }
    if (hwnd && !FindWindow(hwnd)) {
        SetLastError(1400);
        return FALSE;
    }
    Enqueue(hwnd, message, wParam, lParam);
    return TRUE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg)
        return -1;
    while (!PeekMessageA(msg, hwnd, filterMin, filterMax, PM_REMOVE)) {
        // Host events wake the wait; timers and other threads' posts are seen within 10 ms.
        if (Windows().hostVideo && !PlatformIsHeadless())
            WaitForHostEvents(10);
        else
            SDL_Delay(10);
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

void PostQuitMessage(int code) { Enqueue(nullptr, WM_QUIT, static_cast<WPARAM>(code), 0); }

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallProc(hwnd, message, wParam, lParam);
}

UINT RegisterWindowMessageA(const char* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    auto it = w.registeredMessages.find(name);
    if (it != w.registeredMessages.end())
        return it->second;
    if (w.nextRegistered > 0xFFFF)
        return 0;
    UINT id = w.nextRegistered++;
    w.registeredMessages[name] = id;
    return id;
}

void PlatformTestSetDesktopSize(int width, int height)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    w.desktopWidth = width;
    w.desktopHeight = height;
}

void PlatformTestSetActiveWindow(HWND hwnd) { Activate(hwnd); }

}  // extern "C"
