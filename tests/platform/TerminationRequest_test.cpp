// A request to end the process (SIGTERM, SIGINT) reaches the program as a close request
// of its windows, so it ends the way it ends when the user closes it, instead of the
// signal being swallowed while the program runs on.
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/messages.h"
#include "platform/testing.h"
#include "platform/time.h"
#include "platform/window.h"

namespace {

std::vector<HWND> gClosed;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        gClosed.push_back(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

TEST(TerminationRequest, EachHostedWindowHearsACloseRequest)
{
    // Under a display and headless alike: headless, the windows that would be shown hear
    // it as the shown ones do.
    struct Case {
        int signal;
        BOOL headless;
    };
    for (Case c : {Case{SIGTERM, TRUE}, Case{SIGINT, TRUE}, Case{SIGTERM, FALSE}, Case{SIGINT, FALSE}}) {
        const int signal = c.signal;
        SCOPED_TRACE(testing::Message() << "signal " << signal << (c.headless ? " headless" : " with a host"));
        gClosed.clear();
        // A host window needs the video system (the dummy driver suffices).
        PlatformTestSetHeadless(c.headless);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &RecordingProc;
        windowClass.lpszClassName = "TerminationTest";
        RegisterClassA(&windowClass);
        HWND shown = CreateWindowExA(0, "TerminationTest", "shown", WS_CAPTION | WS_VISIBLE, 0, 0, 64, 48, nullptr,
                                     nullptr, nullptr, nullptr);
        // A window of no size has no host (headless, would have none): nobody could have
        // closed it.
        HWND bare = CreateWindowExA(0, "TerminationTest", "bare", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(bare, nullptr);

        std::raise(signal);
        MSG msg;
        for (int i = 0; i < 50 && gClosed.empty(); ++i) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            if (gClosed.empty())
                Sleep(10);
        }
        EXPECT_EQ(gClosed, std::vector<HWND>{shown});
        DestroyWindow(shown);
        DestroyWindow(bare);
        PlatformTestSetHeadless(TRUE);
    }
}
