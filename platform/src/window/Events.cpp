// Translation of the host's events into window messages.
#include "window/WindowState.h"
#include "platform/controls.h"
#include "platform/debug.h"

#include "ddraw/SurfaceData.h"
#include "platform/input.h"
#include "platform/testing.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <string>
#include <vector>

namespace LumoPlatform {

// Virtual-key code of a host key, or 0 for keys the callers never read.
static int VirtualKeyOf(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + static_cast<int>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + static_cast<int>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<int>(key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<int>(key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

int ScaleHostAxis(int value, int hostSize, int clientSize)
{
    if (hostSize <= 0 || clientSize <= 0 || hostSize == clientSize)
        return value;
    return static_cast<int>(int64_t{value} * clientSize / hostSize);
}

POINT HostToClient(const WindowRecord& record, int x, int y)
{
    if (!record.host)
        return POINT{x, y};
    int hostWidth = 0;
    int hostHeight = 0;
    SDL_GetWindowSize(record.host, &hostWidth, &hostHeight);
    return POINT{ScaleHostAxis(x, hostWidth, static_cast<int>(record.rect.right - record.rect.left)),
                 ScaleHostAxis(y, hostHeight, static_cast<int>(record.rect.bottom - record.rect.top))};
}

static HWND WindowOfHost(uint32_t hostId)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    for (const auto& [id, record] : w.windows) {
        if (record->host && record->hostId == hostId)
            return HandleOf(id);
    }
    return nullptr;
}

// Decodes one UTF-8 sequence; returns the code point and advances, or -1.
static long NextCodePoint(const char*& p)
{
    auto c = static_cast<unsigned char>(*p);
    if (c == 0)
        return -1;
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
        ++p;
        return 0xFFFD;
    }
    long cp = extra == 0 ? c : c & (0x3F >> extra);
    ++p;
    for (int i = 0; i < extra; ++i) {
        auto n = static_cast<unsigned char>(*p);
        if ((n & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (n & 0x3F);
        ++p;
    }
    return cp;
}

static LPARAM KeyLParam(const SDL_KeyboardEvent& key, bool up, bool alt)
{
    uint32_t lp = 1u | (static_cast<uint32_t>(key.keysym.scancode & 0xFF) << 16);
    if (alt)
        lp |= 1u << 29;
    if (key.repeat)
        lp |= 1u << 30;
    if (up)
        lp |= (1u << 30) | (1u << 31);
    return static_cast<LPARAM>(lp);
}

static WPARAM MouseButtons(WindowState& w)
{
    WPARAM b = 0;
    if (w.keys[VK_LBUTTON] & 0x80)
        b |= MK_LBUTTON;
    if (w.keys[VK_RBUTTON] & 0x80)
        b |= MK_RBUTTON;
    if (w.keys[VK_MBUTTON] & 0x80)
        b |= MK_MBUTTON;
    if (w.keys[VK_SHIFT] & 0x80)
        b |= MK_SHIFT;
    if (w.keys[VK_CONTROL] & 0x80)
        b |= MK_CONTROL;
    return b;
}

// Not SDL_WaitEventTimeout: while that waits, the video system wakes it by sending an
// event to a shown window over a second connection to the X server. When the key that
// woke it closes that very window (a dialog answered with Return), the server can take
// the window's destruction first; the send then fails, and the X error it raises ends
// the whole process with status 1 (seen when the connection closes at exit). Polling
// sends nothing.
void WaitForHostEvents(uint32_t ms)
{
    const Uint32 end = SDL_GetTicks() + ms;
    while (SDL_PollEvent(nullptr) == 0 && !SDL_TICKS_PASSED(SDL_GetTicks(), end))
        SDL_Delay(1);
}

static void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool)
{
    Enqueue(hwnd, message, wParam, lParam);
}

static void TranslateWindowEvent(const SDL_WindowEvent& e)
{
    HWND hwnd = WindowOfHost(e.windowID);
    auto record = FindWindow(hwnd);
    if (!record)
        return;
    WindowState& w = Windows();
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: Post(hwnd, WM_CLOSE, 0, 0, false); break;
    case SDL_WINDOWEVENT_MOVED: {
        int width = record->rect.right - record->rect.left;
        int height = record->rect.bottom - record->rect.top;
        record->rect = RECT{e.data1, e.data2, e.data1 + width, e.data2 + height};
        if (!record->minimised && !record->maximised)
            record->normalRect = record->rect;
        Post(hwnd, WM_MOVE, 0, MAKELPARAM(e.data1, e.data2), false);
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        record->minimised = true;
        Post(hwnd, WM_SIZE, SIZE_MINIMIZED, 0, false);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        record->maximised = true;
        Post(hwnd, WM_SIZE, SIZE_MAXIMIZED, 0, false);
        break;
    case SDL_WINDOWEVENT_RESTORED: {
        record->minimised = false;
        record->maximised = false;
        int width = record->rect.right - record->rect.left;
        int height = record->rect.bottom - record->rect.top;
        Post(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height), false);
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED: {
        std::lock_guard<std::recursive_mutex> lock(w.lock);
        w.active = hwnd;
        Post(hwnd, WM_ACTIVATEAPP, 1, 0, false);
        // Keys go to the window that holds the keyboard, whatever window they were sent
        // to: whoever drives the program from outside waits for this before typing.
        const std::string line = "platform: window \"" + record->title + "\" has the keyboard\n";
        OutputDebugStringA(line.c_str());
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        std::lock_guard<std::recursive_mutex> lock(w.lock);
        if (w.active == hwnd)
            w.active = nullptr;
        // Keys held while the focus leaves never report their release.
        for (auto& k : w.keys)
            k = 0;
        Post(hwnd, WM_ACTIVATEAPP, 0, 0, false);
        break;
    }
    case SDL_WINDOWEVENT_EXPOSED: Post(hwnd, WM_PAINT, 0, 0, false); break;
    default: break;
    }
}

// The process was asked to end (SIGTERM or SIGINT): each top-level window that is shown
// on the screen (headless: that would be) hears a close request, as when its close box
// is clicked, so the program ends the way it ends for the user.
static void RequestEnd()
{
    WindowState& w = Windows();
    const bool headless = PlatformIsHeadless();
    std::vector<HWND> hosted;
    {
        std::lock_guard<std::recursive_mutex> lock(w.lock);
        for (const auto& [id, record] : w.windows) {
            const bool sized = record->rect.right > record->rect.left && record->rect.bottom > record->rect.top;
            if (record->host || (headless && !record->parent && (record->style & WS_CHILD) == 0 && sized))
                hosted.push_back(HandleOf(id));
        }
    }
    for (HWND hwnd : hosted)
        Post(hwnd, WM_CLOSE, 0, 0, false);
    // Without such a window (the report windows, a bare message loop) the loop that
    // stops on WM_QUIT stops.
    if (hosted.empty())
        PostQuitMessage(0);
}

// SIGTERM and SIGINT, caught by the layer itself in every mode (the video system's own
// catching only works while its events are read, which headless they are not). The
// request is taken at the next pass of the message loop; a second one before that ends
// the process at once, for a program that no longer reads its messages.
static std::atomic<int> gEndSignal{0};

static void OnEndSignal(int signal)
{
    if (gEndSignal.exchange(signal) != 0) {
        ::signal(signal, SIG_DFL);
        raise(signal);
    }
}

void CatchEndSignals()
{
    static std::atomic<bool> caught{false};
    if (caught.exchange(true))
        return;
    for (int signal : {SIGTERM, SIGINT}) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        // A program started to ignore them (nohup, a background job) keeps ignoring them.
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

static void TranslateEvent(const SDL_Event& e)
{
    WindowState& w = Windows();
    switch (e.type) {
    case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
    case SDL_APP_TERMINATING: {
        // The session is ending: every window hears it.
        std::vector<HWND> all;
        {
            std::lock_guard<std::recursive_mutex> lock(w.lock);
            for (const auto& [id, record] : w.windows)
                all.push_back(HandleOf(id));
        }
        for (HWND hwnd : all)
            Post(hwnd, WM_ENDSESSION, 1, 0, false);
        break;
    }
    case SDL_QUIT: RequestEnd(); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        HWND hwnd = WindowOfHost(e.key.windowID);
        int vk = VirtualKeyOf(e.key.keysym.sym);
        if (!hwnd || vk == 0)
            break;
        bool down = e.type == SDL_KEYDOWN;
        bool alt;
        {
            std::lock_guard<std::recursive_mutex> lock(w.lock);
            w.keys[vk] = down ? 0x80 : 0;
            alt = (w.keys[VK_MENU] & 0x80) != 0;
        }
        // With Alt held (or for Alt itself, or F10) the system variants are sent.
        bool system = alt || vk == VK_MENU || vk == 0x79;
        UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        Post(hwnd, message, static_cast<WPARAM>(vk), KeyLParam(e.key, !down, alt), true);
        break;
    }
    case SDL_TEXTINPUT: {
        HWND hwnd = WindowOfHost(e.text.windowID);
        if (!hwnd)
            break;
        {
            std::lock_guard<std::recursive_mutex> lock(w.lock);
            if (w.keys[VK_MENU] & 0x80)
                break;  // Alt combinations arrive as WM_SYSCHAR from TranslateMessage
        }
        const char* p = e.text.text;
        for (long cp = NextCodePoint(p); cp >= 0; cp = NextCodePoint(p)) {
            // Characters arrive in the 8-bit code page; others cannot be typed.
            int c = cp >= 0x20 && cp != 0x7F ? CodePointTo1252(static_cast<uint32_t>(cp)) : -1;
            if (c >= 0)
                Post(hwnd, WM_CHAR, static_cast<WPARAM>(c), 1, true);
        }
        break;
    }
    case SDL_MOUSEMOTION: {
        HWND hwnd = WindowOfHost(e.motion.windowID);
        auto record = FindWindow(hwnd);
        if (!record)
            break;
        WPARAM buttons;
        POINT at;
        {
            std::lock_guard<std::recursive_mutex> lock(w.lock);
            at = HostToClient(*record, e.motion.x, e.motion.y);
            w.cursor = POINT{record->rect.left + at.x, record->rect.top + at.y};
            buttons = MouseButtons(w);
            if (w.capture && w.capture != hwnd)
                hwnd = w.capture;
        }
        Post(hwnd, WM_MOUSEMOVE, buttons, MAKELPARAM(at.x, at.y), true);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        HWND hwnd = WindowOfHost(e.button.windowID);
        auto record = FindWindow(hwnd);
        if (!record)
            break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        bool dbl = down && e.button.clicks >= 2 && (e.button.clicks % 2) == 0 && (record->classStyle & CS_DBLCLKS);
        UINT message;
        int vk;
        switch (e.button.button) {
        case SDL_BUTTON_LEFT:
            message = down ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
            vk = VK_LBUTTON;
            break;
        case SDL_BUTTON_RIGHT:
            message = down ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
            vk = VK_RBUTTON;
            break;
        case SDL_BUTTON_MIDDLE:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            vk = VK_MBUTTON;
            break;
        default: return;
        }
        WPARAM buttons;
        POINT at;
        {
            std::lock_guard<std::recursive_mutex> lock(w.lock);
            w.keys[vk] = down ? 0x80 : 0;
            at = HostToClient(*record, e.button.x, e.button.y);
            w.cursor = POINT{record->rect.left + at.x, record->rect.top + at.y};
            buttons = MouseButtons(w);
        }
        Post(hwnd, message, buttons, MAKELPARAM(at.x, at.y), true);
        break;
    }
    case SDL_MOUSEWHEEL: {
        HWND hwnd = WindowOfHost(e.wheel.windowID);
        if (!hwnd)
            break;
        int delta = e.wheel.y * WHEEL_DELTA;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            delta = -delta;
        WPARAM buttons;
        POINT at;
        {
            std::lock_guard<std::recursive_mutex> lock(w.lock);
            buttons = MouseButtons(w);
            at = w.cursor;
        }
        WPARAM wp = (buttons & 0xFFFF) | (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16);
        Post(hwnd, WM_MOUSEWHEEL, wp, MAKELPARAM(at.x, at.y), true);
        break;
    }
    default: break;
    }
}

// The character of a translated key comes before anything queued after the key.
static void EnqueueNext(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.pt = w.cursor;
    w.queue.push_front(msg);
}

void PumpHostEvents()
{
    CatchEndSignals();
    if (gEndSignal.exchange(0) != 0)
        RequestEnd();
    WindowState& w = Windows();
    if (!w.hostVideo)
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        TranslateEvent(e);
    // A software cursor the cursor thread moved since the last frame shows now.
    ShowPendingPrimary();
}

}  // namespace LumoPlatform

using namespace LumoPlatform;

extern "C" BOOL TranslateMessage(const MSG* msg)
{
    if (!msg)
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return FALSE;
    int vk = static_cast<int>(msg->wParam);
    if (msg->message == WM_SYSKEYDOWN) {
        // Alt+letter or Alt+digit: the character as a system character.
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
            int c = (vk >= 'A' && vk <= 'Z') ? vk - 'A' + 'a' : vk;
            EnqueueNext(msg->hwnd, WM_SYSCHAR, static_cast<WPARAM>(c), msg->lParam);
            return TRUE;
        }
        if (vk == VK_RETURN) {
            EnqueueNext(msg->hwnd, WM_SYSCHAR, 13, msg->lParam);
            return TRUE;
        }
        return FALSE;
    }
    // Keys whose characters the host does not report as text.
    int c = 0;
    WindowState& w = Windows();
    bool ctrl;
    {
        std::lock_guard<std::recursive_mutex> lock(w.lock);
        ctrl = (w.keys[VK_CONTROL] & 0x80) != 0;
    }
    switch (vk) {
    case VK_BACK: c = 8; break;
    case VK_TAB: c = 9; break;
    case VK_RETURN: c = 13; break;
    case VK_ESCAPE: c = 27; break;
    default:
        if (ctrl && vk >= 'A' && vk <= 'Z')
            c = vk - 'A' + 1;  // control characters (Ctrl+C is 3, Ctrl+V is 22)
        break;
    }
    if (c == 0)
        return FALSE;
    EnqueueNext(msg->hwnd, WM_CHAR, static_cast<WPARAM>(c), msg->lParam);
    return TRUE;
}
