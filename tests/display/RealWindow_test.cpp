// The display in a real window (needs a desktop: LUMO_DISPLAY_TESTS=1). With
// LUMO_DISPLAY_HOLD_MS set, each shown picture stays up that long so that it can be
// looked at or captured.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DisplayFixture.h"
#include "graphics/Graphics.h"
#include "platform/messages.h"
#include "platform/time.h"

using namespace Lumo;
using namespace DisplayTest;

namespace {

// Nothing but the exact value "1" counts; unset, empty or "true" leaves the tests skipped.
bool RealDisplayWanted()
{
    const char* v = std::getenv("LUMO_DISPLAY_TESTS");
    return v && std::string(v) == "1";
}

// Presents about every 10 ms until the time is up, 200 ms by default, with the cursor at x, y.
void Hold(DDInterface& display, int x, int y)
{
    const char* v = std::getenv("LUMO_DISPLAY_HOLD_MS");
    const DWORD hold = v ? static_cast<DWORD>(std::atoi(v)) : 200;
    const DWORD start = GetTickCount();
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    while (GetTickCount() - start < hold) {
        MSG msg;
        // Draining the queue keeps the window responding to the system while the test holds it.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        display.SetCursorPosition(x, y);
        display.Present(nullptr);
        Sleep(10);
    }
}

void DrawFrame(DDImage* screen, int width, int height)
{
    Graphics g(screen);
    g.SetColor(Color(20, 40, 90));
    g.FillRect(0, 0, width, height);
    // Bar i starts at (20 + 40i, 20 + 20i), so later bars overlap earlier ones. Bar 0 has the
    // colour 255, 0, 128 and alone covers (30, 30), which the test probes.
    for (int i = 0; i < 8; ++i) {
        g.SetColor(Color(255 - i * 30, i * 30, 128));
        g.FillRect(20 + i * 40, 20 + i * 20, 60, 40);
    }
    g.SetColor(Color(255, 255, 255));
    g.DrawLine(0, 0, width - 1, height - 1);
    g.DrawLine(width - 1, 0, 0, height - 1);
}

class RealWindowTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        // The skip returns before the base SetUp, but TearDown still runs, so it repeats this
        // check.
        if (!RealDisplayWanted())
            GTEST_SKIP() << "needs a desktop (LUMO_DISPLAY_TESTS=1)";
        // Headless mode must be off before the base class creates a window.
        PlatformTestSetHeadless(FALSE);
        DisplayFixture::SetUp();
        app->width = 400;
        app->height = 300;
        // The base SetUp has registered the window class used here; its small hidden window is
        // replaced by a visible one with a caption.
        DestroyWindow(window);
        window = CreateWindowExA(0, "DisplayTest", "display", WS_CAPTION | WS_VISIBLE, 40, 40, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        ShowWindow(window, SW_SHOW);
    }
    void TearDown() override
    {
        if (!RealDisplayWanted())
            return;
        DisplayFixture::TearDown();
        PlatformTestSetHeadless(TRUE);
    }
};

TEST_F(RealWindowTest, AFrameWithTheCursorShowsWindowedAndFullScreen)
{
    display = std::make_unique<DDInterface>(app.get());
    auto cursor = std::make_unique<MemoryImage>(app.get());
    std::vector<uint32_t> arrow(16 * 16, 0u);
    // Row y fills columns 0 to y: black at both ends, white between, and the rest stays
    // transparent. Row 3 is black, white, white, black.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x <= y / 1 && x < 16; ++x)
            arrow[y * 16 + x] = (x == 0 || x == y) ? 0xFF000000u : 0xFFFFFFFFu;
    cursor->SetPixels(arrow.data(), 16, 16, true);

    ASSERT_EQ(display->Init(window, true), RESULT_OK) << display->errorText;
    display->SetCursorImage(cursor.get());
    DrawFrame(display->GetScreenTarget(), 400, 300);
    ASSERT_TRUE(display->Present(nullptr)) << display->errorText;
    Hold(*display, 200, 150);
    int w, h;
    std::vector<uint32_t> frame = Frame(w, h);
    ASSERT_EQ(w, 400);
    // Pixel (100, 5) lies above the bars and off both diagonals, so it shows the background 20,
    // 40, 90, which is 0x14285A.
    EXPECT_EQ(frame[5 * 400 + 100], 0x14285Au);

    app->bitDepth = 32;
    // The same display is initialised again, now in full screen at 32 bits, with the cursor image
    // still set.
    ASSERT_EQ(display->Init(window, false), RESULT_OK) << display->errorText;
    DrawFrame(display->GetScreenTarget(), 400, 300);
    ASSERT_TRUE(display->Present(nullptr)) << display->errorText;
    Hold(*display, 300, 200);
    frame = Frame(w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(frame[5 * 400 + 100], 0x14285Au);
    EXPECT_EQ(frame[30 * 400 + 30], 0xFF0080u);
    // The window was created at (40, 40); full screen must have moved it to the origin.
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);

    // The local cursor image dies before TearDown destroys the display, so the display has to let
    // go of it here.
    display->SetCursorImage(nullptr);
}

}  // namespace
