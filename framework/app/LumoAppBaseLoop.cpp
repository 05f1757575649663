// The main loop: message phases, the fixed-step scheduler, frame drawing, the delete
// queue and the loading and cursor threads.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/AppWidgetTree.h"
#include "core/Debug.h"
#include "app/LumoAppBase.h"
#include "audio/DSoundManager.h"
#include "audio/MusicInterface.h"
#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "platform/crash.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/threads.h"
#include "platform/time.h"
#include "platform/window.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

// leaveLoops is cleared on each round, so a request to leave ends only the inner loop. This one
// goes on until shuttingDown is set.
void LumoAppBase::RunMainLoop()
{
    while (!shuttingDown) {
        leaveLoops = false;
        StepUntilUpdate();
    }
}

// Returns true as soon as a step has run an update, and false when StepOnce stops for leaveLoops.
bool LumoAppBase::StepUntilUpdate()
{
    for (;;) {
        bool updated = false;
        if (!StepOnce(updated))
            return false;
        if (updated)
            return true;
    }
}

// One step of the cycle kept in schedulerState: 0 handles messages, 1 tries an update, 2 runs the
// fractional update that belongs to it, and 3 marks the end and becomes 0 on the next step. With
// an update the path is 0, 1, 2, 3; without one it is 0, 1, 3.
bool LumoAppBase::StepOnce(bool& updated)
{
    updated = false;
    if (leaveLoops)
        return false;
    if (scheduler.schedulerState == 3)
        scheduler.schedulerState = 0;
    // The depth tells FlushDeleteQueue which widgets may go when a step runs inside another. Every
    // return after this line must lower it again.
    ++scheduler.stepDepth;

    if (scheduler.schedulerState == 0) {
        MSG msg;
        while (!shuttingDown && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        PlayDemoEvents();
        // While HandleQueuedMessage returns true the state stays 0, so the next step empties the
        // system's queue again before any update is tried.
        if (!HandleQueuedMessage())
            scheduler.schedulerState = 1;
        RefreshCrashReportBlock();
        --scheduler.stepDepth;
        return true;
    }

    if (scheduler.frameStepMode == 0) {
        // The counter is compared because ScheduleFrame's return value speaks of sleeping, not of
        // updates.
        int32_t before = scheduler.updateCount;
        ScheduleFrame(true);
        updated = scheduler.updateCount != before;
    } else if (scheduler.frameStepMode == 2) {
        Sleep(static_cast<DWORD>(scheduler.frameTime));
        scheduler.schedulerState = 3;
    } else {
        // Modes other than 0 and 2 run at most one update, draw a frame and then change to mode 2,
        // which only waits a frame and returns to the messages.
        scheduler.frameStepMode = 2;
        TryRunUpdate();
        RunFractionalUpdate(1.0f);
        DrawFrame();
    }
    --scheduler.stepDepth;
    return true;
}

// Runs one phase of the frame cycle. When maySleep is false and a wait is due, it returns false
// instead of sleeping, so the caller keeps control of its time.
bool LumoAppBase::ScheduleFrame(bool maySleep)
{
    // The time one update costs: a frame time of 10 at speed 2 gives 5 ms. A speed of 0 is caught
    // by the pause branch below before this value is used.
    const double step = scheduler.frameTime / scheduler.speed;

    if (deferredStop)
        StopApp();

    if (demo.playing) {
        bool fastForward = false;
        // Fast-forward runs updates without waiting until the target is reached, or for as long as
        // demoRunOn is set.
        while (scheduler.updateCount < demo.demoTargetUpdate || demo.demoRunOn) {
            fastForward = true;
            if (!demo.fastForwardMuted && !demo.demoDrawNow) {
                demo.fastForwardMuted = true;
                Mute(true);
            }
            ResetUpdateTimer();
            int32_t before = scheduler.updateCount;
            if (TryRunUpdate()) {
                FlushDeleteQueue();
                RunFractionalUpdate(1.0f);
                FlushDeleteQueue();
            }
            if (scheduler.updateCount == before) {
                // Held back (the demo's stream has ended, or its loading point is not
                // reached yet): the next step handles messages, after a step's wait,
                // so that the loop neither spins nor stops listening.
                scheduler.schedulerState = 3;
                return WaitOneStep(scheduler.frameTime, maySleep);
            }
            uint32_t ticks = GetTickCount();
            // At most one frame a second is drawn while fast-forwarding, unless demoDrawNow asks
            // for one. The unsigned difference stays right when the tick counter wraps.
            if (ticks - demo.lastFastForwardDraw >= 1000 || demo.demoDrawNow) {
                demo.demoDrawNow = false;
                demo.lastFastForwardDraw = ticks;
                DrawFrame();
                return true;
            }
        }
        // The target is reached. The channels are stopped before the sound comes back, so that
        // sounds begun while muted are not heard in the middle.
        if (demo.fastForwardMuted) {
            (void)fastForward;
            demo.fastForwardMuted = false;
            if (soundManager)
                soundManager->StopAllChannels();
            Unmute(true);
        }
    }

    if (demo.demoPaused || !(scheduler.speed > 0)) {
        // Nothing is updated or drawn; the loop only handles messages, a frame apart.
        FlushDeleteQueue();
        scheduler.schedulerState = 3;
        return WaitOneStep(scheduler.frameTime, maySleep);
    }

    uint32_t now = timeGetTime();
    uint32_t slept = 0;
    uint32_t t = timeGetTime();
    // Elapsed time is saved up here and spent by updates. The cap of 200 ms limits catching up
    // after a stall to 20 updates at a step of 10 ms. A lastBankTime of 0 means there is no
    // earlier reading to measure from.
    if (scheduler.lastBankTime != 0)
        scheduler.timeBank = std::min(scheduler.timeBank + static_cast<double>(t - scheduler.lastBankTime), 200.0);
    scheduler.lastBankTime = t;

    bool drawOrSleep = false;
    bool heldBack = false;
    if (scheduler.schedulerState == 1) {
        ++scheduler.updatesSinceDraw;
        // Keeps a slow machine from updating without ever drawing. At speed 1 the limit is 10, so
        // after nine updates in a row the tenth pass goes to drawing, even with time left in the
        // bank. This applies only once loading has been handled.
        if (scheduler.updatesSinceDraw >= static_cast<int32_t>(std::ceil(scheduler.speed * 10)) &&
            loading.loadingHandled) {
            drawOrSleep = true;
        } else if (scheduler.timeBank < step) {
            // Less than one step is saved up, so no update is due.
            drawOrSleep = true;
        } else if (TryRunUpdate()) {
            // State 2 follows on the next step without a message phase between, which keeps the
            // update and its fractional part together.
            scheduler.schedulerState = 2;
            scheduler.needsDraw = true;
        } else {
            // No update may run now (the demo's stream has ended, the system
            // screensaver runs): the bank cannot be spent, so the wait is a whole step
            // rather than none.
            heldBack = true;
            drawOrSleep = true;
            // The screensaver watch runs with the frames: it must go on while the
            // screensaver holds the updates back, or they would never come back.
            if (screenSaver.screenSaverActive)
                scheduler.needsDraw = true;
        }
    } else if (scheduler.schedulerState == 2) {
        scheduler.schedulerState = 3;
        // The queue is emptied before the fractional update, so it does not meet widgets the
        // update has given up, and again afterwards for those given up during it.
        FlushDeleteQueue();
        RunFractionalUpdate(1.0f);
        FlushDeleteQueue();
        // The step is paid for only here. With 25 ms saved and a step of 10, two updates run and
        // leave 5, and then the pass goes to drawing or sleeping.
        scheduler.timeBank -= step;
    } else {
        drawOrSleep = true;
    }

    if (drawOrSleep) {
        scheduler.schedulerState = 3;
        scheduler.updatesSinceDraw = 0;
        // Read before DrawFrame, which clears needsDraw. A pass that was to draw does not sleep as
        // well, unless updates are held back.
        const bool draw = scheduler.needsDraw;
        if (draw)
            DrawFrame();
        if (!draw || heldBack) {
            // With a step of 10 and 4 saved, the wait is 6 ms. After a pass sent here by the
            // update limit the value can be negative, and then there is no sleep.
            auto wait = static_cast<int32_t>(heldBack ? step : step - scheduler.timeBank);
            if (wait > 0) {
                if (!maySleep)
                    return false;
                ++scheduler.sleepCount;
                Sleep(static_cast<DWORD>(wait));
                slept = static_cast<uint32_t>(wait);
            }
        }
    }

    if (loading.loadingThrottle) {
        // During loading the main thread rests for twice the time it worked, less what it has
        // slept, leaving the processor to the loader. Busy for 10 ms with 5 ms slept gives 15
        // more; the most is 250.
        int64_t busy = static_cast<int64_t>(timeGetTime() - now) - slept;
        int64_t extra = std::min<int64_t>(2 * busy - static_cast<int64_t>(slept), 250);
        if (extra >= 0) {
            if (!maySleep)
                return false;
            Sleep(static_cast<DWORD>(extra));
        }
    }

    FlushDeleteQueue();
    return true;
}

// Fractions of a millisecond are dropped, so a step below 1 does not wait and returns true. False
// means a wait was due but the caller did not allow it.
bool LumoAppBase::WaitOneStep(double step, bool maySleep)
{
    auto wait = static_cast<int32_t>(step);
    if (wait <= 0)
        return true;
    if (!maySleep)
        return false;
    ++scheduler.sleepCount;
    Sleep(static_cast<DWORD>(wait));
    return true;
}

// Runs an update unless something holds it back, and also notices here, on the main loop's side,
// that the loading thread is done. OnLoadingFinished therefore runs before the update that
// follows.
bool LumoAppBase::TryRunUpdate()
{
    if (screenSaver.screenSaverActive)
        return false;

    if (demo.playing) {
        // In playback the end of loading is taken only when the demo has reached its loading point
        // too, so it falls at the place the recording gave it.
        if (loading.loadingDone && !loading.loadingHandled && demo.demoLoadingPoint) {
            loading.loadingHandled = true;
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
            loading.loadingThrottle = false;
            OnLoadingFinished();
        }
        // Playback waits while only one of the two sides has reached the loading point, or when
        // the counter has come to the last update the events cover.
        if (loading.loadingHandled != demo.demoLoadingPoint || scheduler.updateCount == demo.lastEventUpdate)
            return false;
    } else if (loading.loadingDone && !loading.loadingHandled) {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        loading.loadingHandled = true;
        loading.loadingThrottle = false;
        OnLoadingFinished();
        // Notes the loading point in the recording, after OnLoadingFinished and before the next
        // update is counted.
        if (demo.recording && !shuttingDown) {
            DemoWriteTimeDelta();
            DemoPutLongHeader(kDemoLoadingDone);
        }
    }

    RunUpdate();
    return true;
}

void LumoAppBase::RunUpdate()
{
    // Counted even when the window is minimised and the widgets stand still. StepOnce and
    // ScheduleFrame recognise an update by this number.
    ++scheduler.updateCount;
    if (!windowMinimised && widgetTree)
        widgetTree->UpdateWidgets();
    if (musicInterface)
        musicInterface->StepFades();
    FreeUnusedSharedImages();
}

// Returns true only when it went as far as presenting a frame. With the display lost it makes an
// attempt to recover instead of drawing.
bool LumoAppBase::DrawFrame()
{
    if (displayLost) {
        RepaintScreen(nullptr);
        scheduler.needsDraw = false;
        return false;
    }
    PrepareOverlays();
    const uint32_t watchTime = timeGetTime();
    if (watchTime - screenSaver.lastWatch > 1000) {
        screenSaver.lastWatch = watchTime;
        WatchScreenSaverTimeout(watchTime);
    }
    if (screenSaver.screenSaverActive) {
        scheduler.needsDraw = false;
        return false;
    }

    uint32_t start = timeGetTime();
    // While this is set RepaintScreen returns at once, so a repaint asked for during drawing
    // cannot show a half-drawn picture.
    scheduler.drawing = true;
    bool drawn = widgetTree ? widgetTree->DrawWidgets() : false;
    scheduler.drawing = false;

    uint32_t now = timeGetTime();
    // Even with nothing newly drawn, a present is made once a second or when forced.
    bool due = drawn || now - scheduler.lastPresentTime >= 1000 || scheduler.forcePresent;
    // The signed difference works across a wrap of the timer: at 100 with the next draw at 120 it
    // is -20, so it is too early. forcePresent is left set for a later pass.
    if (!due || static_cast<int32_t>(now - scheduler.nextDrawTime.load()) < 0) {
        scheduler.needsDraw = false;
        return false;
    }

    ++scheduler.drawCount;
    uint32_t drawDuration = now - start;
    scheduler.drawTime += static_cast<int32_t>(drawDuration);
    PlaceOverlays();

    // With "WaitForVSync" in a window, frames are kept one display period apart: a
    // window's present is not held to the refresh, so the pacing is ours. The present's
    // time is the one after the wait, so the next frame measures from when this one
    // reached the screen.
    if (waitForVSync && windowedNow && display && display->frameTime > 0) {
        // With the last present at 1000, a period of 16 and the time now 1006, the wait is 10 ms.
        uint32_t due = scheduler.lastPresentTime + static_cast<uint32_t>(display->frameTime);
        int32_t wait = static_cast<int32_t>(due - now);
        if (wait > 0) {
            Sleep(static_cast<DWORD>(wait));
            now = timeGetTime();
        }
    }

    scheduler.lastPresentTime = now;
    uint32_t presentStart = timeGetTime();
    RepaintScreen(nullptr);
    uint32_t t = timeGetTime();
    // The time spent drawing and presenting is saved up for updates at once, under the same cap as
    // in ScheduleFrame.
    if (scheduler.lastBankTime != 0)
        scheduler.timeBank = std::min(scheduler.timeBank + static_cast<double>(t - scheduler.lastBankTime), 200.0);
    scheduler.lastBankTime = t;
    uint32_t presentEnd = timeGetTime();
    scheduler.lastBlitTime = static_cast<int32_t>(presentEnd - presentStart);

    if (loading.loadingStarted && !loading.loadingDone) {
        // During loading frames are spaced out by at least 50 ms. From a draw time of 1000 and 20
        // ms of drawing the next is 1055; if the present ended later than that, its end is used
        // instead.
        uint32_t next = scheduler.nextDrawTime.load() + std::max<uint32_t>(drawDuration, 15) + 35;
        scheduler.nextDrawTime = static_cast<int32_t>(next - presentEnd) < 0 ? presentEnd : next;
    } else {
        scheduler.nextDrawTime = presentEnd;
    }

    scheduler.needsDraw = false;
    scheduler.forcePresent = false;
    return true;
}

// Presents the picture, or after a failure tries to bring the display back. displayLost is cleared
// only by a later present that succeeds, so a reset alone does not end the lost state.
void LumoAppBase::RepaintScreen(const Rect* area)
{
    if (scheduler.drawing || shuttingDown || screenSaver.screenSaverActive)
        return;
    if (!display)
        return;
    if (display->Present(area)) {
        if (displayLost) {
            displayLost = false;
            lastRepaintRetry = 0;
        }
        return;
    }

    D3DSceneFailed() = false;
    displayLost = true;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    GetWindowPlacement(mainWindow, &placement);
    uint32_t now = GetTickCount();
    // An active program retries on each call, an inactive one only in a window and at most once a
    // second. A minimised window is left alone.
    bool retry = active || (now - lastRepaintRetry > 1000 && windowed);
    if (!retry || placement.showCmd == SW_SHOWMINIMIZED)
        return;
    lastRepaintRetry = now;
    // The widgets must not keep the old screen image through the reset; HandScreenImageToWidgets
    // supplies it again after success.
    if (widgetManager)
        widgetManager->screenImage = nullptr;
    // A window at least as large as the desktop's usable area is turned into full screen, for
    // example one 800 wide on an area 800 wide. If full screen has failed before, neither way is
    // left and the program stops with a message.
    if (windowed && (width >= GetSystemMetrics(SM_CXFULLSCREEN) || height >= GetSystemMetrics(SM_CYFULLSCREEN))) {
        if (fullScreenFailed) {
            ShowError(LookupText("PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 16 bit."));
            StopApp();
        } else {
            forcedFullScreen = true;
            SetScreenMode(false);
        }
        return;
    }
    int32_t result = ResetDisplay();
    // The desktop's colour depth does not suit the window, so full screen is tried, but only while
    // the program is active.
    if (result == RESULT_INVALID_COLORDEPTH && windowed) {
        if (!active)
            return;
        SetScreenMode(false);
        forcedFullScreen = true;
        return;
    }
    // Without working 3D the program turns it off and returns; the next repaint tries again.
    if (result == RESULT_3D_FAIL) {
        SetUse3D(false, true);
        return;
    }
    if (result != RESULT_OK)
        return;
    ApplyStorageFlagsToAllImages();
    HandScreenImageToWidgets();
    scheduler.lastResetTime = timeGetTime();
}

// The widget is queued with the depth of the step that gave it up. A dialog is unregistered first,
// so that no later lookup can return it.
void LumoAppBase::DeleteWidgetLater(Widget* widget)
{
    ForgetDeletedDialog(widget);
    deleteQueue.emplace_back(scheduler.stepDepth, widget);
}

void LumoAppBase::FlushDeleteQueue()
{
    for (auto it = deleteQueue.begin(); it != deleteQueue.end();) {
        // A widget given up at depth 1 stays alive while a nested step runs at depth 2, since the
        // outer step may still be using it. One given up at depth 2 may go at depth 2 or 1.
        if (it->first >= scheduler.stepDepth) {
            Widget* widget = it->second;
            // Taken out of the queue before the deletion, so no entry points at a widget that is
            // gone.
            it = deleteQueue.erase(it);
            if (widgetTree)
                widgetTree->DeleteWidget(widget);
        } else {
            ++it;
        }
    }
}

void LumoAppBase::ResetUpdateTimer() { scheduler.ResetUpdateTimer(); }

// Works once: loadingStarted is not cleared here, and a second call returns. The calling thread is
// raised in priority and throttled until TryRunUpdate handles the end of loading.
void LumoAppBase::LaunchLoadingThread()
{
    if (loading.loadingStarted)
        return;
    loading.loadingThrottle = true;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    loading.loadingStarted = true;
    loading.loadingThread = std::thread([this] {
        PlatformPrepareThreadForCrashes();
        RunLoading();
        DebugPrintf("Resource Loading Time: %d\r\n", static_cast<int>(timeGetTime() - loadTime));
        // Set last, because the main loop takes it as the sign that the results of RunLoading are
        // ready.
        loading.loadingDone = true;
    });
}

void LumoAppBase::AwaitLoadingThread()
{
    while (loading.loadingStarted && !loading.loadingDone)
        Sleep(20);
    // The flag is set shortly before the thread ends, so the join is still needed, and a
    // std::thread destroyed while joinable would end the program.
    if (loading.loadingThread.joinable())
        loading.loadingThread.join();
}

void LumoAppBase::LaunchCursorThread()
{
    if (cursorThreadRunning)
        return;
    // Set before the thread starts, so a second call cannot start another; CursorThreadLoop clears
    // it when it ends.
    cursorThreadRunning = true;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    cursorThread = std::thread([this] { CursorThreadLoop(); });
}

void LumoAppBase::PlaceSoftwareCursor(int x, int y)
{
    // The display keeps the cursor in drawing-surface coordinates; the window shows the
    // drawing surface in its present rectangle, which aspect correction may stretch.
    Rect present;
    int32_t drawWidth = 0;
    int32_t drawHeight = 0;
    int32_t period = 0;
    {
        // The rectangle, size and period are copied under the display's lock, so that they belong
        // to the same display state.
        std::lock_guard<std::recursive_mutex> lock(display->Lock());
        present = display->presentRect;
        drawWidth = display->drawWidth;
        drawHeight = display->drawHeight;
        period = display->frameTime;
    }
    if (present.width > 0 && present.height > 0) {
        // With the rectangle at x 100 and 1600 wide over a surface of 800, window x 500 becomes
        // 400 * 800 / 1600 = 200. The 64-bit product cannot overflow, and an empty rectangle skips
        // the division.
        x = static_cast<int>(int64_t{x - present.x} * drawWidth / present.width);
        y = static_cast<int>(int64_t{y - present.y} * drawHeight / present.height);
    }
    if (x == display->cursorX && y == display->cursorY)
        return;
    // Between frames the cursor moves on the screen at once; close to the next frame
    // only its position is noted and the present draws it there.
    uint32_t now = timeGetTime();
    // With a period of 16 the cursor is moved on the screen once more than 21 ms have passed since
    // nextDrawTime. The difference is signed, so a draw time still ahead only stores the position.
    if (static_cast<int32_t>(now - scheduler.nextDrawTime.load()) > period + 5) {
        display->SetCursorPosition(x, y);
    } else {
        display->cursorX = x;
        display->cursorY = y;
    }
}

void LumoAppBase::CursorThreadLoop()
{
    PlatformPrepareThreadForCrashes();
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    while (!shuttingDown) {
        POINT position{0, 0};
        // In playback the cursor follows the demo's position and not the real mouse.
        if (demo.playing) {
            position = POINT{demo.demoMouseX, demo.demoMouseY};
        } else if (GetCursorPos(&position) && mainWindow) {
            ScreenToClient(mainWindow, &position);
        }
        cursorX = position.x;
        cursorY = position.y;
        // Nothing is placed before the first frame has been counted by DrawFrame.
        if (display && scheduler.drawCount > 0)
            PlaceSoftwareCursor(position.x, position.y);
        // A real sleep: this thread must not move a test's injected clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    cursorThreadRunning = false;
}

}  // namespace Lumo
