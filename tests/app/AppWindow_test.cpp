// The main window, the window procedure's queue, queued input handling, activation,
// the clipboard and the single-instance hand-off, headless.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppTestSupport.h"
#include "platform/clipboard.h"
#include "platform/cmdline.h"
#include "platform/input.h"
#include "platform/instance.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/testing.h"
#include "platform/window.h"

using LumoTest::TestApp;

namespace {

// Gives each test a plain command line and the private folders, both in place before the test body
// builds its first application.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LumoTest::TestFolder();
        PlatformTestSetCommandLine("prog");
    }
    void TearDown() override { PlatformTestSetCommandLine(nullptr); }

    // Hands every waiting platform message to its window procedure.
    static void Pump()
    {
        MSG msg;
        // A null window takes messages for any window of this thread, and the peek does not block,
        // so the loop ends when nothing waits. Characters that TranslateMessage adds are picked up
        // by a later round.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
};

std::vector<UINT> QueuedMessages(const TestApp& app)
{
    std::vector<UINT> out;
    for (const auto& m : app.messageQueue)
        out.push_back(m.message);
    return out;
}

// The whole line has to match, so "keydown 6" does not find "keydown 65".
bool Logged(const TestApp& app, const std::string& line)
{
    return std::find(app.tree.log.begin(), app.tree.log.end(), line) != app.tree.log.end();
}

}  // namespace

TEST_F(WindowTest, QueueKeepsOneTimerOneColourChangeAndNothingAfterClose)
{
    TestApp app;
    // Init is not called, so there is no real window; the procedure is called directly and only
    // needs some handle.
    HWND w = reinterpret_cast<HWND>(0x10);
    // Eleven messages go in and six stay. A timer merges with a timer at the end of the queue, but
    // the key between the two pairs keeps the second pair's timer as its own entry. The display
    // change adds nothing while a colour change waits, even with a mouse move in between. The key
    // and timer after the close are dropped.
    app.HandleWindowMessage(w, WM_TIMER, 100, 0);
    app.HandleWindowMessage(w, WM_TIMER, 100, 0);
    app.HandleWindowMessage(w, WM_KEYDOWN, 'A', 0);
    app.HandleWindowMessage(w, WM_TIMER, 100, 0);
    app.HandleWindowMessage(w, WM_TIMER, 100, 0);
    app.HandleWindowMessage(w, WM_SYSCOLORCHANGE, 0, 0);
    app.HandleWindowMessage(w, WM_MOUSEMOVE, 0, 0);
    app.HandleWindowMessage(w, WM_DISPLAYCHANGE, 0, 0);
    app.HandleWindowMessage(w, WM_CLOSE, 0, 0);
    app.HandleWindowMessage(w, WM_KEYDOWN, 'B', 0);
    app.HandleWindowMessage(w, WM_TIMER, 100, 0);
    EXPECT_EQ(QueuedMessages(app),
              (std::vector<UINT>{WM_TIMER, WM_KEYDOWN, WM_TIMER, WM_SYSCOLORCHANGE, WM_MOUSEMOVE, WM_CLOSE}));

    // The close is handled after everything before it, and stops the application.
    while (app.HandleQueuedMessage()) {
    }
    EXPECT_TRUE(app.windowClosed);
    EXPECT_TRUE(app.shuttingDown);
    EXPECT_TRUE(Logged(app, "keydown 65"));
    EXPECT_FALSE(Logged(app, "keydown 66"));
}

TEST_F(WindowTest, NothingIsQueuedWhileASystemBoxIsUp)
{
    TestApp app;
    // The flag is checked when a message arrives, so input during a system box is lost rather than
    // handled later.
    app.systemBoxShown = true;
    app.HandleWindowMessage(nullptr, WM_KEYDOWN, 'A', 0);
    app.HandleWindowMessage(nullptr, WM_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(app.messageQueue.empty());
}

TEST_F(WindowTest, AltF4ClosesAndOtherAltKeysAreKept)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    HWND w = app.mainWindow;
    ASSERT_NE(w, nullptr);
    // Start-up messages are delivered and then thrown away, so that the checks below see just what
    // the two key presses cause.
    Pump();
    app.messageQueue.clear();
    // Bit 29 of a key message's lParam says that Alt was held.
    LPARAM alt = 1 << 29;
    SendMessageA(w, WM_SYSKEYDOWN, 'X', alt);
    Pump();
    EXPECT_EQ(std::count_if(app.messageQueue.begin(), app.messageQueue.end(),
                            [](const Lumo::QueuedMessage& m) { return m.message == WM_CLOSE; }),
              0);
    // The pump that follows delivers anything the window procedure posted instead of queueing at
    // once, so the close is in the queue before it is checked.
    SendMessageA(w, WM_SYSKEYDOWN, VK_F4, alt);
    Pump();
    EXPECT_EQ(app.messageQueue.back().message, static_cast<UINT>(WM_CLOSE));
}

TEST_F(WindowTest, AltEnterTogglesTheModeUnlessFullScreenIsForcedOrFailed)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    ASSERT_TRUE(app.windowed);
    // Start-up may already have logged lines; clearing them ties "releaseall" to the mode change.
    app.tree.log.clear();
    // The toggle takes effect when the queued message is handled, not when it arrives. Held keys
    // are let go in the tree, and Enter itself is not passed on as a key press.
    app.HandleWindowMessage(app.mainWindow, WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
    app.HandleQueuedMessage();
    EXPECT_FALSE(app.windowed);
    EXPECT_FALSE(app.windowedNow);
    EXPECT_TRUE(Logged(app, "releaseall"));
    EXPECT_FALSE(Logged(app, "keydown 13"));

    // The application is in full screen by now, so a toggle that got through would set windowed to
    // true. The first round has only the forced flag set and the second only the failed flag,
    // which shows that either one blocks the switch on its own.
    for (bool forced : {true, false}) {
        app.forcedFullScreen = forced;
        app.fullScreenFailed = !forced;
        app.HandleWindowMessage(app.mainWindow, WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
        app.HandleQueuedMessage();
        EXPECT_FALSE(app.windowed);
    }
    // Forced full screen also wins over a request for a window.
    app.forcedFullScreen = true;
    app.SetScreenMode(true);
    EXPECT_FALSE(app.windowed);
}

TEST_F(WindowTest, AMaximiseRequestTurnsToFullScreen)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    // The message alone is the request; no real window has to be maximised for it.
    app.HandleWindowMessage(app.mainWindow, WM_SIZE, SIZE_MAXIMIZED, 0);
    app.HandleQueuedMessage();
    EXPECT_FALSE(app.windowed);
}

TEST_F(WindowTest, ReleasingOneButtonKeepsTheCaptureWhileAnotherIsHeld)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    HWND w = app.mainWindow;
    // Queues one message and handles it before the next, so the capture can be checked between two
    // button changes. MAKELPARAM puts x in the low word and y in the high word.
    auto send = [&](UINT message) {
        app.HandleWindowMessage(w, message, 0, MAKELPARAM(10, 20));
        app.HandleQueuedMessage();
    };
    send(WM_LBUTTONDOWN);
    send(WM_RBUTTONDOWN);
    EXPECT_EQ(GetCapture(), w);
    // The capture goes with the last held button, not with the first one released; otherwise a
    // drag with the right button would stop getting moves outside the window.
    send(WM_LBUTTONUP);
    EXPECT_EQ(GetCapture(), w);
    send(WM_RBUTTONUP);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Logged(app, "down 10 20 1"));
    EXPECT_TRUE(Logged(app, "down 10 20 -1"));
    EXPECT_TRUE(Logged(app, "up 10 20 -1"));
    EXPECT_TRUE(app.mouseInWindow);

    app.HandleWindowMessage(w, WM_LBUTTONDBLCLK, 0, MAKELPARAM(1, 2));
    // The wheel distance is a signed 16-bit value in the high word. -360 becomes 0xFE98 there, and
    // at 120 units a notch it must come out as -3; read as unsigned it would be a large positive
    // turn.
    app.HandleWindowMessage(w, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-360)) << 16, 0);
    while (app.HandleQueuedMessage()) {
    }
    EXPECT_TRUE(Logged(app, "down 1 2 2"));
    EXPECT_TRUE(Logged(app, "wheel -3"));
}

TEST_F(WindowTest, OnlyAnEndingSessionStopsTheProgram)
{
    TestApp app;
    // A zero wParam means that the session goes on after all. Neither call needs
    // HandleQueuedMessage: the message acts as soon as it arrives.
    app.HandleWindowMessage(nullptr, WM_ENDSESSION, 0, 0);
    EXPECT_FALSE(app.shuttingDown);
    app.HandleWindowMessage(nullptr, WM_ENDSESSION, 1, 0);
    EXPECT_TRUE(app.shuttingDown);
}

TEST_F(WindowTest, DeactivationAndMinimisingMuteAutomatically)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    Pump();
    while (app.HandleQueuedMessage()) {
    }
    // Start-up activation messages are drained first, then the state is set by hand, so that the
    // mute count taken below is a steady base for what follows.
    app.active = true;
    app.UpdateActiveState();
    int mutes = app.muteCount;

    app.HandleWindowMessage(app.mainWindow, WM_ACTIVATEAPP, 0, 0);
    app.HandleQueuedMessage();
    EXPECT_FALSE(app.activeState);
    // Losing activation adds exactly one mute. It is counted as automatic too, which lets
    // activation take it back without touching mutes of another origin.
    EXPECT_EQ(app.muteCount, mutes + 1);
    EXPECT_EQ(app.autoMuteCount, app.muteCount);
    EXPECT_TRUE(Logged(app, "deactivated"));

    app.HandleWindowMessage(app.mainWindow, WM_ACTIVATEAPP, 1, 0);
    app.HandleQueuedMessage();
    EXPECT_TRUE(app.activeState);
    EXPECT_EQ(app.muteCount, mutes);

    app.HandleWindowMessage(app.mainWindow, WM_SIZE, SIZE_MINIMIZED, 0);
    // There are two flags: windowMinimised changes when the message arrives, minimised when it
    // leaves the queue.
    EXPECT_TRUE(app.windowMinimised);
    app.HandleQueuedMessage();
    EXPECT_TRUE(app.minimised);
    EXPECT_FALSE(app.activeState);
    EXPECT_TRUE(app.IsMuted());
    app.HandleWindowMessage(app.mainWindow, WM_SIZE, SIZE_RESTORED, 0);
    app.HandleQueuedMessage();
    EXPECT_FALSE(app.IsMuted());
    // The user's own mutes are what the settings keep.
    app.Mute(false);
    // Mutes are counted, not switched: two mutes and one unmute leave a count of 1, still muted.
    // The next two unmutes bring it to 0 and keep it there, so a surplus unmute cannot cancel a
    // later mute.
    app.Mute(false);
    app.Unmute(false);
    EXPECT_TRUE(app.IsMuted());
    app.Unmute(false);
    app.Unmute(false);  // nothing to undo
    EXPECT_EQ(app.muteCount, 0);
}

TEST_F(WindowTest, ClipboardTextRoundTripsAndIsOfferedInEveryForm)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    // Text is in the Windows-1252 code page, where 0x80 is the euro sign. The wide form must
    // therefore hold U+20AC; widening each byte as it is would give U+0080.
    app.PutClipboardText("caf\xE9 \x80");
    EXPECT_EQ(app.TakeClipboardText(), "caf\xE9 \x80");
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle belongs to the clipboard, so it is locked and unlocked but not freed. The
    // clipboard must be closed again before the application can open it.
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(wide, nullptr);
    const auto* units = static_cast<const wchar_t*>(GlobalLock(wide));
    EXPECT_EQ(std::wstring(units), L"caf\u00E9 \u20AC");
    GlobalUnlock(wide);
    CloseClipboard();

    // While a demo plays, the clipboard is left alone.
    app.demo.playing = true;
    app.windowClosed = true;
    app.PutClipboardText("other");
    app.demo.playing = false;
    // The earlier text is still there, so the call made during the demo neither replaced nor
    // emptied it.
    EXPECT_EQ(app.TakeClipboardText(), "caf\xE9 \x80");
}

TEST_F(WindowTest, ASecondInstanceHandsOffAndTheFirstComesToTheFront)
{
    TestApp first;
    first.productName = "LumoSingle";
    ASSERT_TRUE(first.Init());
    // Minimised, the first window has something visible to undo once the second instance has
    // notified it.
    ShowWindow(first.mainWindow, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(first.mainWindow));
    // A child of this process that ends normally (as an earlier death test's may) leaves
    // this process's notify channel where the next instance finds it.
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");

    // The second instance runs in a child process because the hand-off ends its process. The exit
    // code tells the cases apart: 0 for a hand-off, 3 if Init came back.
    EXPECT_EXIT(
        {
            TestApp second;
            second.productName = "LumoSingle";
            second.Init();
            std::exit(3);  // not reached: the hand-off ends the process with 0
        },
        ::testing::ExitedWithCode(0), "");

    // The notice comes from another process and is acted on only while messages are pumped, so
    // this polls, for about a tenth of a second at most, and stops early once the window is
    // restored.
    for (int i = 0; i < 100 && IsIconic(first.mainWindow); ++i) {
        Pump();
        usleep(1000);
    }
    EXPECT_FALSE(IsIconic(first.mainWindow));
    EXPECT_EQ(GetActiveWindow(), first.mainWindow);

    // In screensaver mode several instances may run.
    TestApp saver;
    saver.productName = "LumoSingle";
    // Has to be set before Init, which decides there whether to look for another instance. The
    // first application is still alive under the same product name, so an ordinary start would
    // hand off.
    saver.screenSaverMode = true;
    EXPECT_TRUE(saver.Init());
    EXPECT_FALSE(saver.singleInstance);
}

TEST_F(WindowTest, PlatformTimersCoalesceAndKeysTranslateToCharacters)
{
    PlatformTestUseManualClock(1000000);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "TimerTest";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND w = CreateWindowExA(0, "TimerTest", "t", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(SetTimer(w, 100, 10, nullptr), 100u);
    MSG msg;
    // With the clock standing still, no period has passed and no timer message may appear.
    EXPECT_FALSE(PeekMessageA(&msg, w, 0, 0, PM_REMOVE));
    // The clock counts microseconds: 35,000 is 35 ms, three and a half periods of 10 ms. Missed
    // periods are not made up for, so a slow program is not flooded with timer messages.
    PlatformTestAdvanceClock(35 * 1000);  // three periods late: one message
    ASSERT_TRUE(PeekMessageA(&msg, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, 100u);
    EXPECT_FALSE(PeekMessageA(&msg, w, 0, 0, PM_REMOVE));

    PostMessageA(w, WM_KEYDOWN, VK_RETURN, 1);
    // The key-up already waits when the key-down is translated, so a character simply added at the
    // end would come out after it.
    PostMessageA(w, WM_KEYUP, VK_RETURN, 1);
    ASSERT_TRUE(PeekMessageA(&msg, w, 0, 0, PM_REMOVE));
    TranslateMessage(&msg);
    ASSERT_TRUE(PeekMessageA(&msg, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));  // the character comes before the key-up
    EXPECT_EQ(msg.wParam, 13u);
    KillTimer(w, 100);
    DestroyWindow(w);
    // The clock is shared by the whole process, so real time is restored for the tests that
    // follow.
    PlatformTestUseRealClock();

    // Named mutexes report an existing holder.
    HANDLE a = CreateMutexA(nullptr, TRUE, "LumoTestNamed");
    // CreateMutexA gives a usable handle in either case; only the last error, read before any
    // other call can change it, tells a new mutex from an existing one.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE b = CreateMutexA(nullptr, TRUE, "LumoTestNamed");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(b);
    CloseHandle(a);
    // The name lives as long as a handle to it is open. With both closed, the same name makes a
    // new mutex.
    HANDLE c = CreateMutexA(nullptr, TRUE, "LumoTestNamed");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(c);
    EXPECT_EQ(RegisterWindowMessageA("NotifyX"), RegisterWindowMessageA("NotifyX"));
    // Registered messages are numbered from 0xC000 up, clear of the system's and the program's own
    // numbers.
    EXPECT_GE(RegisterWindowMessageA("NotifyX"), 0xC000u);
}

TEST_F(WindowTest, WindowIsCentredOrKeptInsideTheWorkArea)
{
    // The window is 640 by 480. Centred, its left edge is (1024 - 640) / 2 = 192 and its top 0.382
    // * 288 = 110. A wanted top of 5000 is pulled back to 768 - 480 - 4 = 284, and a wanted left
    // of -50 becomes 4. A preferred position of -1, -1 stands for no preference.
    PlatformTestSetDesktopSize(1024, 768);
    struct Case {
        int preferredX, preferredY;
        RECT expected;
    };
    const Case cases[] = {
        {-1, -1, RECT{192, 110, 832, 590}},    // centred, top at 0.382 of the free height
        {-50, 5000, RECT{4, 284, 644, 764}},   // pulled back 4 pixels inside
        {300, 200, RECT{300, 200, 940, 680}},  // kept where it was
    };
    for (const Case& c : cases) {
        TestApp app;
        app.preferredX = c.preferredX;
        app.preferredY = c.preferredY;
        ASSERT_TRUE(app.Init());
        RECT r{};
        GetWindowRect(app.mainWindow, &r);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        EXPECT_TRUE(app.windowedNow);
    }
    // A game that does not fit a window starts in full screen, and stays there.
    TestApp big;
    // The desktop is still 1024 by 768, so a game 1024 wide leaves no room beside it even though
    // its height would fit.
    big.width = 1024;
    big.height = 700;
    ASSERT_TRUE(big.Init());
    EXPECT_FALSE(big.windowed);
    EXPECT_TRUE(big.forcedFullScreen);
    EXPECT_FALSE(big.windowedNow);
}

// The program's icon is shown by every main window the screen modes make, and goes
// with the application.
TEST_F(WindowTest, TheMainWindowShowsTheProgramIcon)
{
    std::vector<BYTE> mask(4 * 16, 0);
    std::vector<BYTE> colours(16 * 16 * 4, 0x80);
    HICON icon = CreateIcon(nullptr, 16, 16, 1, 32, mask.data(), colours.data());
    ASSERT_NE(icon, nullptr);
    {
        TestApp app;
        app.programIcon = icon;
        ASSERT_TRUE(app.Init());
        ASSERT_NE(app.mainWindow, nullptr);
        EXPECT_EQ(PlatformTestWindowIcon(app.mainWindow), icon);
        HWND first = app.mainWindow;
        app.SetScreenMode(false);
        // The mode change makes a new window, so the icon has to be given again. The differing
        // handle shows that the next check really looks at a new window.
        ASSERT_NE(app.mainWindow, first);
        EXPECT_EQ(PlatformTestWindowIcon(app.mainWindow), icon);
        // A game can still give the window another icon.
        HICON other = CreateIcon(nullptr, 16, 16, 1, 32, mask.data(), colours.data());
        app.SetWindowIcon(other);
        EXPECT_EQ(PlatformTestWindowIcon(app.mainWindow), other);
        EXPECT_EQ(SendMessageA(app.mainWindow, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(other));
        // An icon passed to SetWindowIcon stays the caller's to destroy, unlike programIcon.
        DestroyIcon(other);
    }
    // The application destroyed programIcon when it went out of scope, so the handle no longer has
    // pixels to read. Destroying it here as well would free it twice.
    EXPECT_FALSE(PlatformTestIconPixels(icon, nullptr, nullptr, nullptr, 0));
}
