// The system screensaver's settings and the idle time, from the X server's screen-saver
// extension; fixed answers while a test has set them.
#include "screensaver/ScreenSaver.h"

#include "core/Context.h"
#include "platform/errors.h"
#include "platform/modules.h"
#include "platform/screensaver.h"
#include "platform/testing.h"
#include "platform/time.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace LumoPlatform {

namespace {

// Shared by the queries and the test setters, under the lock. The screensaver answers and the last
// input time are fixed by separate flags, so a test can set one and leave the other to the X
// server.
struct ScreenSaverState {
    std::mutex lock;
    bool fixed = false;
    UINT timeoutSeconds = 0;
    bool enabled = false;
    bool running = false;
    bool fixedInput = false;
    DWORD lastInput = 0;
    bool triedServer = false;
    Display* server = nullptr;
    // Meaningful only while server is not null.
    bool extension = false;
};

ScreenSaverState& State()
{
    static ScreenSaverState state;
    return state;
}

// Runs at exit. State() was constructed before this was registered, so its mutex still exists
// here. triedServer stays set, so a later query finds no server instead of opening a new
// connection.
void CloseServer()
{
    ScreenSaverState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    if (s.server)
        XCloseDisplay(s.server);
    s.server = nullptr;
}

// Our own connection to the X server the windows are on; null when the video system
// does not run on X (headless, another driver). Call with the lock held.
Display* Server(ScreenSaverState& s)
{
    if (s.triedServer)
        return s.server;
    if (PlatformIsHeadless())
        return nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return nullptr;
    // Set only once the driver is known to be x11: a query made before video starts can succeed
    // later, while a failed connection is not tried again.
    s.triedServer = true;
    s.server = XOpenDisplay(nullptr);
    if (!s.server)
        return nullptr;
    int eventBase = 0;
    int errorBase = 0;
    s.extension = XScreenSaverQueryExtension(s.server, &eventBase, &errorBase) != 0;
    std::atexit(CloseServer);
    return s.server;
}

}  // namespace

// The value's type follows the action: UINT for the timeout, BOOL for the other two. It must not
// be null for these. The lock is held throughout, which also keeps the calls on the shared
// connection from overlapping.
bool ScreenSaverParameter(UINT action, void* value)
{
    ScreenSaverState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    UINT timeout = 0;
    bool running = false;
    if (s.fixed) {
        // A disabled screensaver reports no timeout, and the active answer below is derived from
        // that: 300 seconds with enabled false gives timeout 0 and inactive.
        timeout = s.enabled ? s.timeoutSeconds : 0;
        running = s.running;
    } else {
        Display* server = Server(s);
        if (!server) {
            LogUnsupported("SystemParametersInfoA (screensaver settings without an X server)");
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return false;
        }
        int seconds = 0;
        int interval = 0;
        int blanking = 0;
        int exposures = 0;
        XGetScreenSaver(server, &seconds, &interval, &blanking, &exposures);
        // X uses a timeout of 0 for a disabled screensaver, so the same number answers both the
        // timeout and the active query.
        timeout = seconds > 0 ? static_cast<UINT>(seconds) : 0;
        // Without the extension the timeout is still known, and running stays false.
        if (s.extension) {
            XScreenSaverInfo info{};
            if (XScreenSaverQueryInfo(server, DefaultRootWindow(server), &info))
                running = info.state == ScreenSaverOn;
        }
    }
    switch (action) {
    case SPI_GETSCREENSAVETIMEOUT: *static_cast<UINT*>(value) = timeout; return true;
    case SPI_GETSCREENSAVEACTIVE: *static_cast<BOOL*>(value) = timeout > 0 ? TRUE : FALSE; return true;
    case SPI_GETSCREENSAVERRUNNING: *static_cast<BOOL*>(value) = running ? TRUE : FALSE; return true;
    default: return false;
    }
}

}  // namespace LumoPlatform

using namespace LumoPlatform;

extern "C" BOOL GetLastInputInfo(LASTINPUTINFO* info)
{
    if (!info)
        return FALSE;
    ScreenSaverState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    if (s.fixedInput) {
        info->dwTime = s.lastInput;
        return TRUE;
    }
    Display* server = Server(s);
    // Unlike the settings query, this one has no answer without the extension, because the idle
    // time comes from it alone.
    if (!server || !s.extension) {
        LogUnsupported("GetLastInputInfo (without the X screen-saver extension)");
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    XScreenSaverInfo xinfo{};
    if (!XScreenSaverQueryInfo(server, DefaultRootWindow(server), &xinfo))
        return FALSE;
    // The idle time is in milliseconds, like the tick count. The subtraction may wrap: tick 100
    // with idle 300 gives 4294967096, and a caller subtracting that from tick 100 as a DWORD gets
    // 300 again.
    info->dwTime = GetTickCount() - static_cast<DWORD>(xinfo.idle);
    return TRUE;
}

// From here until the clear call, the screensaver settings are answered from these numbers without
// touching the X server.
extern "C" void PlatformTestSetScreenSaver(UINT timeoutSeconds, BOOL enabled, BOOL running)
{
    ScreenSaverState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.fixed = true;
    s.timeoutSeconds = timeoutSeconds;
    s.enabled = enabled != FALSE;
    s.running = running != FALSE;
}

extern "C" void PlatformTestSetLastInputTime(DWORD tick)
{
    ScreenSaverState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.fixedInput = true;
    s.lastInput = tick;
}

// Dropping the flags is enough: the stored numbers are not read without them, and an open
// connection is kept for the next query.
extern "C" void PlatformTestClearScreenSaver()
{
    ScreenSaverState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.fixed = false;
    s.fixedInput = false;
}

namespace {
// The constant exists so that its initializer registers the function during static initialization,
// without a call from elsewhere.
const bool kUser32Registered = [] {
    PlatformRegisterBuiltinProc("user32.dll", "GetLastInputInfo", reinterpret_cast<void*>(&GetLastInputInfo));
    return true;
}();
}
