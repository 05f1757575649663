// The main window, the window procedure, the queue of input messages, activation,
// the clipboard and the single-instance hand-off.
#include <cstring>

#include "app/AppWidgetTree.h"
#include "core/Buffer.h"
#include "core/Debug.h"
#include "app/LumoAppBase.h"
#include "audio/DSoundManager.h"
#include "display/D3DTester.h"
#include "display/DDInterface.h"
#include "platform/clipboard.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/sound.h"
#include "platform/time.h"
#include "platform/window.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

namespace {

constexpr uintptr_t kFrameTimerId = 100;
constexpr int kKeyControl = 17;
constexpr int kKeyAlt = 18;
constexpr int kKeyEnter = 13;
constexpr int kKeyF4 = 0x73;

// The range runs from 0x200 to 0x208: moves plus the left, right and middle button messages. It
// stops short of the middle double click (0x209) and of the wheel (0x20A), which IsQueuedGroup
// therefore lists by itself.
bool IsMouseMessage(UINT message) { return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP; }

// Picks the messages that HandleWindowMessage puts in the queue to be recorded and dispatched
// later. A message left out of this list is dealt with at once or goes to the default procedure,
// so it can't appear in a demo recording.
bool IsQueuedGroup(UINT message)
{
    switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_ACTIVATEAPP:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_MOUSEWHEEL: return true;
    default: return IsMouseMessage(message);
    }
}

}  // namespace

// Replaces any existing window, then brings the display up on the new one. Display failures are
// answered by switching mode or turning 3D off, and several of those branches return early,
// skipping the activation, image and timer steps at the end of this call.
void LumoAppBase::CreateMainWindow()
{
    if (mainWindow) {
        // With the user data cleared, WindowProc finds no object and gives the messages of the
        // destruction default handling. Otherwise the old window's WM_DESTROY and activation
        // changes would reach HandleWindowMessage as if they concerned the running window.
        SetWindowLongPtrA(mainWindow, GWLP_USERDATA, 0);
        DestroyWindow(mainWindow);
        mainWindow = nullptr;
        if (widgetManager)
            widgetManager->screenImage = nullptr;
    }

    if (demo.playing || windowed) {
        DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        RECT outer{0, 0, width, height};
        // Turns the wanted client size into the outer size, so that width by height is left for
        // drawing inside the caption and borders.
        AdjustWindowRect(&outer, style, FALSE);
        int outerWidth = outer.right - outer.left;
        int outerHeight = outer.bottom - outer.top;
        RECT work{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        int x = 64;
        int y = 64;
        // A preferredX of -1 means no position is stored. The window is then created at 64, 64 and
        // moved once its outer size and the work area are known.
        bool centre = preferredX == -1;
        if (!centre) {
            x = preferredX;
            y = preferredY;
            // Left and top are limited first, right and bottom last, so the latter win when the
            // window is too large. With a work area from 0 to 800, an outer width of 806 and a
            // preferredX of 100, x ends at 800 - 4 - 806 = -10.
            if (x < work.left + 4)
                x = work.left + 4;
            if (y < work.top + 4)
                y = work.top + 4;
            if (x + outerWidth > work.right - 4)
                x = work.right - 4 - outerWidth;
            if (y + outerHeight > work.bottom - 4)
                y = work.bottom - 4 - outerHeight;
        }
        mainWindow = CreateWindowExA(0, "MainWindow", title.c_str(), style, x, y, outerWidth, outerHeight, nullptr,
                                     nullptr, nullptr, nullptr);
        if (mainWindow && centre) {
            int freeWidth = (work.right - work.left) - outerWidth;
            int freeHeight = (work.bottom - work.top) - outerHeight;
            x = work.left + freeWidth / 2;
            // Places the window above the true middle: with 300 free pixels, 114 are left above it
            // and 186 below.
            y = work.top + static_cast<int>(freeHeight * 0.382);
            MoveWindow(mainWindow, x, y, outerWidth, outerHeight, FALSE);
        }
        windowedNow = true;
    } else {
        mainWindow = CreateWindowExA(WS_EX_TOPMOST, "MainWindow", title.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, width,
                                     height, nullptr, nullptr, nullptr, nullptr);
        windowedNow = false;
    }
    if (!mainWindow)
        return;
    // Messages sent while CreateWindowExA was running came before this pointer was stored and got
    // default handling. An activation among them was not seen, so active is read from
    // GetActiveWindow further down.
    SetWindowLongPtrA(mainWindow, GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    if (programIcon)
        SetWindowIcon(programIcon);

    // The display object outlives the window: it is made on the first call and reused when the
    // window is created again, so the stored 3D choice is read just once.
    if (!display) {
        display = std::make_unique<DDInterface>(this);
        displayFormat = display.get();
        bool is3D = false;
        if (ReadRegistryBool("Is3D", is3D)) {
            // A stored value outranks the automatic choice, whether it says true or false: auto3D
            // is turned off and the choice counts as made.
            if (auto3D) {
                auto3D = false;
                use3DChosen = true;
            }
            if (is3D)
                use3DChosen = true;
            display->use3D = is3D;
        }
    }

    // After the 3D test's first run its own decision replaces the stored choice.
    const bool testedBefore = display->tester != nullptr;
    int32_t result = ResetDisplay();
    if (!testedBefore && display->tester && display->tester->firstRun)
        DeleteRegistryValue("Is3D");
    // A desktop with an unusable colour depth can't host the windowed mode, so full screen is
    // tried instead. If full screen has already failed, neither mode is left and the program ends
    // with a message. The forcedFullScreen flag also blocks Alt+Enter later.
    if (result == RESULT_INVALID_COLORDEPTH && windowed) {
        if (fullScreenFailed) {
            ShowError(LookupText("PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 16 bit."));
            ExitNow(1);
        }
        forcedFullScreen = true;
        SetScreenMode(false);
        return;
    }
    if ((result == RESULT_EXCLUSIVE_FAIL || result == RESULT_DISPCHANGE_FAIL) && !windowed) {
        // This flag outlasts the call: it disables Alt+Enter in DispatchQueuedMessage and makes a
        // later colour depth failure fatal, which keeps the program from switching back and forth
        // between two failing modes.
        fullScreenFailed = true;
        SetScreenMode(true);
    } else if (result == RESULT_3D_FAIL) {
        SetUse3D(false, true);
        return;
    } else if (result != RESULT_OK) {
        // Any other failure gets one more chance without 3D. FailDisplay is reached when 3D was
        // already off.
        if (Uses3D()) {
            SetUse3D(false, true);
            return;
        }
        FailDisplay(result);
    }

    windowMinimised = false;
    bool wasActive = active;
    active = GetActiveWindow() == mainWindow;
    // The new window does not start as an icon, so a minimised state carried over from the old one
    // is ended here. A second UpdateActiveState call just below does no harm, since it returns
    // when the combined state is unchanged.
    if (minimised) {
        if (muteWhenMinimised)
            Unmute(true);
        minimised = false;
        UpdateActiveState();
    }
    if (active != wasActive)
        UpdateActiveState();
    ApplyStorageFlagsToAllImages();
    HandScreenImageToWidgets();
    // A timer belongs to its window and went away with the old one, so each new window needs its
    // own. The period is the scheduler's frame time in milliseconds.
    SetTimer(mainWindow, kFrameTimerId, static_cast<UINT>(scheduler.frameTime), nullptr);
}

LRESULT LumoAppBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointer is null before CreateMainWindow has stored it and after it has been cleared for
    // destruction. Such messages must not touch the object.
    auto* app = reinterpret_cast<LumoAppBase*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!app)
        return DefWindowProcA(window, message, wParam, lParam);
    return app->HandleWindowMessage(window, message, wParam, lParam);
}

// Runs as messages arrive. It answers some of them on the spot, keeps the active, Ctrl and Alt
// flags current, and queues input for HandleQueuedMessage, so the effects of queued input come
// later than the flags set here.
LRESULT LumoAppBase::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (screenSaverMode) {
        LRESULT result = 0;
        if (ScreenSaverFilter(window, message, wParam, lParam, result))
            return result;
    }

    switch (message) {
    case WM_DESTROY:
        DebugPrintf("DESTROYED HWND: %d\r\n", static_cast<int>(reinterpret_cast<uintptr_t>(window)));
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_ENABLE: windowDisabled = wParam == 0; break;
    case WM_PAINT:
        if (initialised && !crashed) {
            // The BeginPaint and EndPaint pair marks the area as painted even when nothing is
            // drawn outside the main loop. Without it Windows would keep sending WM_PAINT.
            PAINTSTRUCT paint{};
            BeginPaint(window, &paint);
            if (inMainLoop)
                RepaintScreen(nullptr);
            EndPaint(window, &paint);
            return 0;
        }
        break;
    case WM_QUERYOPEN:
        // Answering 0 to WM_QUERYOPEN refuses to open the window from its icon.
        if (!CanRestoreWindow())
            return 0;
        break;
    case WM_ENDSESSION:
        // Only an ending session stops the program; a cancelled shutdown does not.
        if (wParam != 0)
            StopApp();
        return 0;
    case WM_SETCURSOR:
        if (!crashed)
            ApplyCursor();
        // A nonzero answer ends the cursor handling, so the window class's cursor doesn't replace
        // the one just applied.
        return 1;
    // Claims that the background is already erased, which keeps the system from filling it before
    // each repaint and causing flicker.
    case WM_ERASEBKGND: return 1;
    case WM_NCLBUTTONDOWN: {
        // Pressing on the title bar can keep DefWindowProcA in its own move loop until the button
        // is released. The update timer is reset afterwards, when that time has already passed.
        LRESULT result = DefWindowProcA(window, message, wParam, lParam);
        ResetUpdateTimer();
        return result;
    }
    case WM_SYSCHAR:
        if (IsReservedAltChar(static_cast<int>(wParam)))
            return 0;
        break;
    case WM_SYSCOMMAND:
        if (wParam == SC_MONITORPOWER) {
            // ScreenSaverFilter compares this time with the current one, to ignore closes and
            // activation changes within a second of the request.
            screenSaver.saverMonitorPowerTime = timeGetTime();
            if (!loading.loadingHandled)
                return 0;
        } else if (wParam == SC_SCREENSAVE) {
            if (!(loading.loadingHandled && windowed))
                return 0;
        }
        break;
    default: break;
    }

    // The flag changes on arrival, while UpdateActiveState applies the consequences when the
    // queued message is dispatched. Demo playback ignores real activation changes.
    if (message == WM_ACTIVATEAPP && window == mainWindow && !demo.playing)
        active = wParam != 0;

    if (IsQueuedGroup(message)) {
        if (systemBoxShown)
            return DefWindowProcA(window, message, wParam, lParam);
        if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) {
            bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            // The modifiers are tracked before queueing, so InterceptKeyDown sees them as they are
            // now. A key it takes is neither queued nor recorded.
            if (wParam == kKeyControl)
                ctrlDown = down;
            if (wParam == kKeyAlt)
                altDown = down;
            if (down && InterceptKeyDown(static_cast<int>(wParam), ctrlDown, altDown))
                return 0;
        }
        // Playback doesn't dispatch queued messages, so the user's own keys have to be offered to
        // these handlers here.
        if (demo.playing) {
            if (message == WM_CHAR)
                OnPlaybackKey(static_cast<int>(wParam & 0xFF));
            else if (message == WM_KEYDOWN)
                OnDebugKey(static_cast<int>(wParam));
        }
        QueueMessage(window, message, wParam, lParam);
        switch (message) {
        // Set on arrival, whereas minimised changes when the queued WM_SIZE is dispatched; the two
        // can differ for a while.
        case WM_SIZE: windowMinimised = wParam == SIZE_MINIMIZED; break;
        case WM_SYSKEYDOWN:
            // Alt+F4 must reach the default procedure, which turns it into a WM_CLOSE. Other
            // system keys stop here, so they don't open the window menu.
            if (wParam != kKeyF4)
                return 0;
            break;
        // Not passed on, because the default procedure would destroy the window at once. The
        // queued copy ends the program in order, through HandleQueuedMessage.
        case WM_CLOSE: OnCloseRequested(); return 0;
        default: break;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    // Zero means that no notification message is set. Without that test a WM_NULL, whose number is
    // 0, would match it.
    if (notifyMessage != 0 && message == notifyMessage && window == mainWindow) {
        OnInstanceNotify(wParam, lParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void LumoAppBase::QueueMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!messageQueue.empty()) {
        UINT newest = messageQueue.back().message;
        // A close ends the input: nothing after it is kept.
        if (newest == WM_CLOSE)
            return;
        // Merges timer messages that follow each other directly, so a slow frame doesn't pile them
        // up. Timer, mouse move, timer still leaves two timers, which keeps their order relative
        // to the input.
        if (message == WM_TIMER && newest == WM_TIMER)
            return;
    }
    // One change notice anywhere in the queue is enough, and either kind stands for the other,
    // since DispatchQueuedMessage treats them alike.
    if (message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE) {
        for (const QueuedMessage& queued : messageQueue) {
            if (queued.message == WM_SYSCOLORCHANGE || queued.message == WM_DISPLAYCHANGE)
                return;
        }
    }
    messageQueue.push_back(QueuedMessage{window, message, wParam, lParam});
}

// Handles one message and tells whether more are waiting. The result is therefore false both for
// an empty queue and after the last message has been handled.
bool LumoAppBase::HandleQueuedMessage()
{
    if (messageQueue.empty())
        return false;
    // Copied and removed before it is handled, because handling can call into Windows and so bring
    // new messages into the queue.
    QueuedMessage msg = messageQueue.front();
    messageQueue.pop_front();

    // Recording comes before dispatch, so the message stands in the stream ahead of anything its
    // handling writes, such as a mouse-enter entry.
    if (demo.recording && !shuttingDown)
        RecordQueuedMessage(msg);
    if (!demo.playing)
        DispatchQueuedMessage(msg);

    // Checked apart from dispatch, so closing the window also ends the program during playback.
    if (msg.message == WM_CLOSE) {
        windowClosed = true;
        StopApp();
    }
    return !messageQueue.empty();
}

// Writes an entry as time delta, header and payload, in that order. Messages without a case, such
// as WM_TIMER and WM_MOVE, leave nothing in the stream.
void LumoAppBase::RecordQueuedMessage(const QueuedMessage& msg)
{
    switch (msg.message) {
    case WM_ACTIVATEAPP:
        if (msg.window == mainWindow) {
            DemoWriteTimeDelta();
            DemoPutLongHeader(kDemoActivate);
            demo.demoStream->PutBits(msg.wParam != 0 ? 1 : 0, 1);
        }
        break;
    case WM_CLOSE:
        DemoWriteTimeDelta();
        DemoPutLongHeader(kDemoClose);
        break;
    case WM_SIZE:
        DemoWriteTimeDelta();
        DemoPutLongHeader(kDemoMinimise);
        demo.demoStream->PutByte(msg.wParam == SIZE_MINIMIZED ? 1 : 0);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        DemoWriteTimeDelta();
        DemoPutLongHeader(kDemoKeyDown);
        demo.demoStream->PutBits(static_cast<uint32_t>(msg.wParam & 0xFF), 8);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        DemoWriteTimeDelta();
        DemoPutLongHeader(kDemoKeyUp);
        demo.demoStream->PutBits(static_cast<uint32_t>(msg.wParam & 0xFF), 8);
        break;
    case WM_CHAR:
        DemoWriteTimeDelta();
        DemoPutLongHeader(kDemoChar);
        demo.demoStream->PutBits(0, 1);
        demo.demoStream->PutBits(static_cast<uint32_t>(msg.wParam & 0xFF), 8);
        break;
    case WM_MOUSEWHEEL: {
        DemoWriteTimeDelta();
        DemoPutLongHeader(kDemoMouseWheel);
        // WHEEL_DELTA is 120, so a turn of -240 gives -2 and is stored as 0xFE in 8 bits. A turn
        // of less than a notch rounds to 0 and is still written.
        int notches = GET_WHEEL_DELTA_WPARAM(msg.wParam) / WHEEL_DELTA;
        demo.demoStream->PutBits(static_cast<uint32_t>(static_cast<int8_t>(notches)) & 0xFF, 8);
        break;
    }
    default:
        if (IsMouseMessage(msg.message)) {
            int x = GET_X_LPARAM(msg.lParam);
            int y = GET_Y_LPARAM(msg.lParam);
            // Stores game coordinates, the same ones DispatchQueuedMessage hands to the widgets.
            if (widgetTree)
                widgetTree->MapWindowToGame(x, y);
            // Button codes: 1 left, -1 right, 3 middle, and 2 or -2 for a left or right double
            // click. A plain move keeps 0 and false. DispatchQueuedMessage uses the same codes.
            int button = 0;
            bool pressed = false;
            switch (msg.message) {
            case WM_LBUTTONDOWN:
                button = 1;
                pressed = true;
                break;
            case WM_LBUTTONDBLCLK:
                button = 2;
                pressed = true;
                break;
            case WM_RBUTTONDOWN:
                button = -1;
                pressed = true;
                break;
            case WM_RBUTTONDBLCLK:
                button = -2;
                pressed = true;
                break;
            case WM_MBUTTONDOWN:
                button = 3;
                pressed = true;
                break;
            case WM_LBUTTONUP: button = 1; break;
            case WM_RBUTTONUP: button = -1; break;
            case WM_MBUTTONUP: button = 3; break;
            default: break;
            }
            RecordMouseEvent(x, y, button, pressed);
        }
        break;
    }
}

void LumoAppBase::DispatchQueuedMessage(const QueuedMessage& msg)
{
    switch (msg.message) {
    case WM_ACTIVATEAPP:
        if (msg.window == mainWindow && !crashed && !shuttingDown) {
            UpdateActiveState();
            // HandleWindowMessage has already set active. A full-screen window that returns to the
            // front is redrawn completely.
            if (active && !windowed && widgetTree)
                widgetTree->InvalidateAll();
            // Losing activation while a URL is pending is taken as the sign that something else
            // came up to show it.
            if (urlOpenPending && !active)
                OnUrlOpened(pendingUrl);
        }
        return;
    case WM_MOVE:
        if (msg.window == mainWindow && windowed) {
            WINDOWPLACEMENT placement{};
            placement.length = sizeof placement;
            // The position is stored for the next CreateMainWindow just in the normal state, so
            // minimising or maximising doesn't overwrite it.
            if (GetWindowPlacement(mainWindow, &placement) &&
                (placement.showCmd == SW_SHOWNORMAL || placement.showCmd == SW_SHOW)) {
                preferredX = placement.rcNormalPosition.left;
                preferredY = placement.rcNormalPosition.top;
            }
        }
        return;
    case WM_SIZE:
        if (msg.window == mainWindow && !shuttingDown) {
            bool nowMinimised = msg.wParam == SIZE_MINIMIZED;
            // Only a real change mutes or unmutes; an ordinary resize leaves the sound alone. A
            // maximise, tested further down, is taken as a request for full screen.
            if (nowMinimised != minimised) {
                minimised = nowMinimised;
                if (minimised) {
                    if (muteWhenMinimised)
                        Mute(true);
                } else {
                    if (muteWhenMinimised)
                        Unmute(true);
                    if (widgetTree)
                        widgetTree->InvalidateAll();
                }
            }
            UpdateActiveState();
            if (msg.wParam == SIZE_MAXIMIZED)
                SetScreenMode(false);
        }
        return;
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
        if (widgetTree) {
            widgetTree->SystemColorsChangedTree();
            widgetTree->InvalidateAll();
        }
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        // Takes the time of the latest frame timer message instead of reading the clock, so it is
        // only as exact as that timer.
        lastInputTime = lastTimerTick;
        int key = static_cast<int>(msg.wParam);
        if (key == kKeyEnter && msg.message == WM_SYSKEYDOWN) {
            // Alt+Enter switches mode unless one of the modes has been ruled out in
            // CreateMainWindow. The keys are then released, because the key-up messages for Alt
            // and Enter may not arrive after the switch.
            if (!forcedFullScreen && !fullScreenFailed) {
                SetScreenMode(!windowed);
                ReleaseAllKeys();
            }
            return;
        }
        // Ctrl+Alt+D toggles the debug keys and is not passed on. The modifiers come from the
        // widget tree, which follows the queued messages, and not from ctrlDown and altDown, which
        // may already be ahead.
        if (key == 'D' && widgetTree && widgetTree->IsKeyDown(kKeyControl) && widgetTree->IsKeyDown(kKeyAlt)) {
            debugKeys = !debugKeys;
            PlaySoundA(kMenuCommandSound, nullptr, SND_FILENAME | SND_ASYNC);
            return;
        }
        if (debugKeys && OnDebugKey(key))
            return;
        if (widgetTree)
            widgetTree->HandleKeyDown(key);
        return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        lastInputTime = lastTimerTick;
        if (widgetTree)
            widgetTree->HandleKeyUp(static_cast<int>(msg.wParam));
        return;
    case WM_CHAR:
        lastInputTime = lastTimerTick;
        if (widgetTree)
            widgetTree->HandleChar(static_cast<char>(msg.wParam & 0xFF));
        return;
    case WM_TIMER:
        if (!crashed && inMainLoop)
            HandleFrameTimer(msg.window);
        return;
    case WM_MOUSEWHEEL:
        if (widgetTree) {
            int notches = GET_WHEEL_DELTA_WPARAM(msg.wParam) / WHEEL_DELTA;
            widgetTree->HandleMouseWheel(static_cast<int8_t>(notches));
        }
        return;
    default: break;
    }

    if (!IsMouseMessage(msg.message) || crashed)
        return;
    int x = GET_X_LPARAM(msg.lParam);
    int y = GET_Y_LPARAM(msg.lParam);
    if (widgetTree)
        widgetTree->MapWindowToGame(x, y);
    lastInputTime = lastTimerTick;
    // The position is reported before any button, so the widgets know where the pointer is when
    // the press arrives.
    if (widgetTree)
        widgetTree->HandleMousePosition(x, y);
    // The first mouse message after an absence counts as entering. Leaving sends no such message
    // and is found by polling in HandleFrameTimer.
    if (!mouseInWindow) {
        if (demo.recording && !shuttingDown) {
            DemoWriteTimeDelta();
            DemoPutLongHeader(kDemoMouseEnter);
        }
        mouseInWindow = true;
        ApplyCursor();
    }
    int down = 0;
    int up = 0;
    switch (msg.message) {
    case WM_LBUTTONDOWN: down = 1; break;
    case WM_RBUTTONDOWN: down = -1; break;
    case WM_MBUTTONDOWN: down = 3; break;
    case WM_LBUTTONDBLCLK: down = 2; break;
    case WM_RBUTTONDBLCLK: down = -2; break;
    case WM_LBUTTONUP: up = 1; break;
    case WM_RBUTTONUP: up = -1; break;
    case WM_MBUTTONUP: up = 3; break;
    default: break;
    }
    if (down != 0) {
        // Capture brings the button-up here even when the pointer has left the window by then.
        SetCapture(msg.window);
        if (widgetTree)
            widgetTree->HandleMouseDown(x, y, down);
    } else if (up != 0) {
        // Left is bit 1, right is 2 and middle is 4. With left and right held (3), releasing left
        // leaves 3 & ~1 = 2, so the capture stays; releasing right then leaves 0 and ends it. The
        // held set is read before HandleMouseUp, hence the mask.
        int bit = up == 1 ? 1 : up == -1 ? 2 : 4;
        int held = widgetTree ? widgetTree->HeldButtons() : 0;
        if ((held & ~bit) == 0)
            ReleaseCapture();
        if (widgetTree)
            widgetTree->HandleMouseUp(x, y, up);
    }
}

void LumoAppBase::HandleFrameTimer(HWND window)
{
    uint32_t now = GetTickCount();
    // A gap of more than 500 ms means the timer was held up, so the waiting period for a pending
    // URL starts again. Unsigned subtraction keeps the differences right when the tick count
    // wraps.
    if (now - lastTimerTick > 500)
        timerResumeTime = now;
    lastTimerTick = now;

    if (urlOpenPending && now - timerResumeTime > 5000) {
        // After at least 5 seconds of steady ticks, an inactive window counts as success once 8
        // seconds have passed since urlOpenTime, and an active one as failure after 12. An active
        // window at 10 seconds simply waits on.
        if (now - urlOpenTime > 8000 && !active)
            OnUrlOpened(pendingUrl);
        else if (now - urlOpenTime > 12000 && active)
            OnUrlOpenFailed(pendingUrl);
    }

    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // WindowFromPoint rules out places covered by another window, and the comparison with the
    // client area rules out the caption and borders.
    bool inside = WindowFromPoint(cursor) == window && cursor.x >= origin.x && cursor.y >= origin.y &&
                  cursor.x < origin.x + width && cursor.y < origin.y + height;
    if (inside == mouseInWindow)
        return;
    if (demo.recording && !shuttingDown) {
        DemoWriteTimeDelta();
        DemoPutLongHeader(inside ? kDemoMouseEnter : kDemoMouseLeave);
    }
    if (!inside && widgetTree) {
        int x = cursor.x - origin.x;
        int y = cursor.y - origin.y;
        widgetTree->MapWindowToGame(x, y);
        widgetTree->HandleMouseLeftWindow(x, y);
    }
    mouseInWindow = inside;
    ApplyCursor();
}

// Joins activation and minimising into one state and acts just on its changes, so callers may call
// it freely after touching either flag.
void LumoAppBase::UpdateActiveState()
{
    bool state = active && !minimised;
    if (state == activeState)
        return;
    activeState = state;
    if (state) {
        if (muteWhenMinimised)
            Unmute(true);
        if (widgetTree)
            widgetTree->OnAppActivated();
        OnFocusGained();
    } else {
        if (muteWhenMinimised)
            Mute(true);
        if (widgetTree)
            widgetTree->OnAppDeactivated();
        OnFocusLost();
        // The button-up may now go to another window, so the capture and the pressed widget are
        // let go here; otherwise the widget would stay pressed.
        ReleaseCapture();
        if (widgetTree)
            widgetTree->ReleasePressedWidget();
    }
}

// Clears both records of the keyboard: the widget tree's and the Ctrl and Alt flags kept by
// HandleWindowMessage.
void LumoAppBase::ReleaseAllKeys()
{
    if (widgetTree)
        widgetTree->ReleaseAllKeys();
    ctrlDown = false;
    altDown = false;
}

void LumoAppBase::SetWindowIcon(HICON icon)
{
    if (mainWindow)
        SendMessageA(mainWindow, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

// ---- Single instance ----

void LumoAppBase::HandOffToRunningInstance()
{
    if (!singleInstance)
        return;
    // Zero parameters are what OnInstanceNotify expects. The message is posted, not sent, so this
    // process can exit without waiting for an answer.
    if (notifyMessage != 0)
        PostMessageA(HWND_BROADCAST, notifyMessage, 0, 0);
    ExitNow(0);
}

void LumoAppBase::OnInstanceNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 0 || !mainWindow)
        return;
    // Restoring comes first, because SetForegroundWindow doesn't open a minimised window.
    if (IsIconic(mainWindow))
        ShowWindow(mainWindow, SW_RESTORE);
    SetForegroundWindow(mainWindow);
}

// ---- Clipboard ----

void LumoAppBase::PutClipboardText(const std::string& text)
{
    if (demo.playing || !OpenClipboard(mainWindow))
        return;
    // Frees the former contents and makes this window the owner, which has to happen before new
    // data is set.
    EmptyClipboard();
    for (UINT format : {CF_TEXT, CF_OEMTEXT}) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
        if (void* bytes = block ? GlobalLock(block) : nullptr) {
            std::memcpy(bytes, text.c_str(), text.size() + 1);
            GlobalUnlock(block);
            // After a successful call the system owns the block, and freeing it here would destroy
            // the clipboard's data. It is still ours only when the call fails.
            if (!SetClipboardData(format, block))
                GlobalFree(block);
        }
    }
    // The first call just measures. A length of -1 includes the terminator, so "abc" needs 4
    // units, or 8 bytes.
    int units = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.c_str(), -1, nullptr, 0);
    if (units > 0) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<size_t>(units) * sizeof(wchar_t));
        if (auto* wide = block ? static_cast<wchar_t*>(GlobalLock(block)) : nullptr) {
            MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.c_str(), -1, wide, units);
            GlobalUnlock(block);
            if (!SetClipboardData(CF_UNICODETEXT, block))
                GlobalFree(block);
        }
    }
    CloseClipboard();
}

std::string LumoAppBase::TakeClipboardText()
{
    std::string text;
    if (!demo.playing && OpenClipboard(mainWindow)) {
        HANDLE block = GetClipboardData(CF_TEXT);
        if (const auto* bytes = block ? static_cast<const char*>(GlobalLock(block)) : nullptr) {
            // The block can be larger than the text and comes from another program, so the search
            // for the terminator stops at the block's size.
            text.assign(bytes, strnlen(bytes, GlobalSize(block)));
            GlobalUnlock(block);
        }
        CloseClipboard();
    }
    // Reached on every path, even with an empty text, so the demo code gets its turn whether or
    // not the clipboard could be read.
    SyncStringWithDemo(text);
    return text;
}

// ---- Screensaver mode ----

bool LumoAppBase::ScreenSaverFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Once closing has begun, messages pass unfiltered. That lets the WM_CLOSE posted below
    // through.
    if (screenSaver.saverClosing)
        return false;
    bool close = false;
    switch (message) {
    case WM_CREATE:
        if (screenSaver.saverFirstCreate) {
            screenSaver.saverFirstCreate = false;
            GetCursorPos(&screenSaver.saverCursor);
        }
        return false;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        if (wParam != 0)
            return false;
        close = true;
        break;
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: close = true; break;
    case WM_SYSCOMMAND:
        if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE || wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW) {
            result = 0;
            return true;
        }
        return false;
    case WM_MOUSEMOVE: {
        POINT position{0, 0};
        GetCursorPos(&position);
        // Windows can send WM_MOUSEMOVE without movement, so only a changed position counts. Three
        // changes are tolerated and the fourth closes the saver.
        if (position.x != screenSaver.saverCursor.x || position.y != screenSaver.saverCursor.y) {
            screenSaver.saverCursor = position;
            ++screenSaver.saverMoves;
        }
        if (screenSaver.saverMoves > 3) {
            close = true;
            break;
        }
        result = 0;
        return true;
    }
    default: return false;
    }
    if (!close || window != mainWindow)
        return false;
    // Shortly after a monitor-power request, moves, closes and activation changes are
    // echoes of it.
    if (timeGetTime() - screenSaver.saverMonitorPowerTime < 1000 &&
        (message == WM_CLOSE || message == WM_MOUSEMOVE || message == WM_ACTIVATE || message == WM_ACTIVATEAPP ||
         message == WM_NCACTIVATE))
        return false;
    // The password check of older systems does not exist here.
    screenSaver.saverClosing = true;
    // Posted after saverClosing is set, so the filter lets it pass and it reaches the queue. If
    // the trigger was itself a WM_CLOSE, QueueMessage keeps just the first.
    PostMessageA(window, WM_CLOSE, 0, 0);
    return false;
}

}  // namespace Lumo
