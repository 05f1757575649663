// The application's cursor: the system cursor of each kind, the built-in hand and drag
// cursors, image cursors drawn by the display, and the arrow when the mouse is away, the
// program has crashed or a demo's replayed cursor is on show. Headless.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "display/DDInterface.h"
#include "graphics/MemoryImage.h"
#include "platform/cmdline.h"
#include "platform/cursor.h"
#include "platform/ddraw.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/testing.h"
#include "platform/window.h"

using LumoTest::TestApp;

namespace {

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LumoTest::TestFolder();
        PlatformTestSetCommandLine("prog");
        PlatformTestResetDirectDraw();
        PlatformTestResetCursors();
    }
    void TearDown() override
    {
        PlatformTestResetCursors();
        PlatformTestResetDirectDraw();
        PlatformTestSetCommandLine(nullptr);
    }
};

HCURSOR Arrow() { return LoadCursorA(nullptr, IDC_ARROW); }

}  // namespace

TEST_F(CursorTest, EachKindSetsItsSystemCursor)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    ASSERT_NE(app.handCursor, nullptr);
    ASSERT_NE(app.dragCursor, nullptr);

    // A mouse message brings the mouse into the window, which applies the cursor.
    app.SetCursorKind(3);
    app.HandleWindowMessage(app.mainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    app.HandleQueuedMessage();
    ASSERT_TRUE(app.mouseInWindow);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));

    const struct {
        int32_t kind;
        HCURSOR expected;
    } cases[] = {
        {0, Arrow()},
        {1, app.handCursor},
        {2, app.dragCursor},
        {3, LoadCursorA(nullptr, IDC_IBEAM)},
        {4, LoadCursorA(nullptr, IDC_NO)},
        {5, LoadCursorA(nullptr, IDC_SIZEALL)},
        {6, LoadCursorA(nullptr, IDC_SIZENESW)},
        {7, LoadCursorA(nullptr, IDC_SIZENS)},
        {8, LoadCursorA(nullptr, IDC_SIZENWSE)},
        {9, LoadCursorA(nullptr, IDC_SIZEWE)},
        {10, LoadCursorA(nullptr, IDC_WAIT)},
        {11, nullptr},
        {12, nullptr},
        {13, Arrow()},
        {-1, Arrow()},
    };
    for (const auto& c : cases) {
        app.SetCursorKind(c.kind);
        EXPECT_EQ(GetCursor(), c.expected) << "kind " << c.kind;
        EXPECT_EQ(PlatformTestCursorShown() != FALSE, c.expected != nullptr) << "kind " << c.kind;
    }
}

TEST_F(CursorTest, TheBuiltInCursorsAreOutlinedHandsWithTheirHotSpots)
{
    HCURSOR hand = nullptr;
    HCURSOR drag = nullptr;
    {
        TestApp app;
        ASSERT_TRUE(app.Init());
        hand = app.handCursor;
        drag = app.dragCursor;
        const struct {
            HCURSOR cursor;
            int hotX, hotY;
            int hotPixel;  // the hot spot: the fingertip's outline, or inside the hand
        } cases[] = {{hand, 11, 4, 1}, {drag, 15, 10, 2}};
        for (const auto& c : cases) {
            int hotX = -1, hotY = -1, width = 0, height = 0;
            ASSERT_TRUE(PlatformTestCursorShape(c.cursor, &hotX, &hotY, &width, &height));
            EXPECT_EQ(hotX, c.hotX);
            EXPECT_EQ(hotY, c.hotY);
            EXPECT_EQ(width, 32);
            EXPECT_EQ(height, 32);
            EXPECT_EQ(PlatformTestCursorPixel(c.cursor, c.hotX, c.hotY), c.hotPixel);
            int counts[4] = {};
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x)
                    ++counts[PlatformTestCursorPixel(c.cursor, x, y)];
            }
            EXPECT_EQ(PlatformTestCursorPixel(c.cursor, 0, 0), 0);
            EXPECT_GT(counts[1], 0);          // outline
            EXPECT_GT(counts[2], counts[1]);  // more fill than outline
            EXPECT_EQ(counts[3], 0);          // nothing inverts the screen
        }
    }
    // The application takes its cursors with it.
    EXPECT_FALSE(PlatformTestCursorShape(hand, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(PlatformTestCursorShape(drag, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(CursorTest, ImageCursorsHideTheSystemCursorAndSwitchingBackRemovesThem)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    Lumo::MemoryImage pointer(&app), busy(&app);
    pointer.Create(8, 8);
    busy.Create(8, 8);
    app.cursorImages[1] = &pointer;
    app.cursorImages[12] = &busy;
    app.mouseInWindow = true;

    // Without custom cursors only kind 12 uses its image.
    app.SetCursorKind(1);
    EXPECT_EQ(GetCursor(), app.handCursor);
    EXPECT_EQ(app.display->cursorImage, nullptr);
    app.scheduler.forcePresent = false;
    app.SetCursorKind(12);
    EXPECT_EQ(app.display->cursorImage, &busy);
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_TRUE(app.scheduler.forcePresent);

    app.SetCustomCursorsEnabled(true);
    app.SetCursorKind(1);
    EXPECT_EQ(app.display->cursorImage, &pointer);
    EXPECT_EQ(GetCursor(), nullptr);

    // A kind without an image falls back to its system cursor and takes the image away.
    app.scheduler.forcePresent = false;
    app.SetCursorKind(3);
    EXPECT_EQ(app.display->cursorImage, nullptr);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
    EXPECT_TRUE(app.scheduler.forcePresent);

    app.SetCursorKind(1);
    app.SetCustomCursorsEnabled(false);
    EXPECT_EQ(app.display->cursorImage, nullptr);
    EXPECT_EQ(GetCursor(), app.handCursor);

    app.cursorImages[1] = nullptr;
    app.cursorImages[12] = nullptr;
}

TEST_F(CursorTest, TheArrowShowsOutsideTheWindowAfterACrashAndBesideAReplayedCursor)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    Lumo::MemoryImage pointer(&app);
    pointer.Create(8, 8);
    app.cursorImages[0] = &pointer;

    app.mouseInWindow = false;
    app.SetCursorKind(3);
    EXPECT_EQ(GetCursor(), Arrow());
    app.mouseInWindow = true;
    app.SetCursorKind(3);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
    app.crashed = true;
    app.ApplyCursor();
    EXPECT_EQ(GetCursor(), Arrow());
    app.crashed = false;

    // While a demo plays its cursor is the display's; the real mouse is "not allowed"
    // over the game and the arrow beside it.
    app.demo.playing = true;
    POINT origin{0, 0};
    ClientToScreen(app.mainWindow, &origin);
    PlatformTestSetCursorPos(origin.x + 10, origin.y + 10);
    app.SetCursorKind(0);
    EXPECT_EQ(app.display->cursorImage, &pointer);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_NO));
    PlatformTestSetCursorPos(origin.x + app.width + 5, origin.y + 10);
    app.ApplyCursor();
    EXPECT_EQ(GetCursor(), Arrow());
    app.demo.playing = false;

    app.cursorImages[0] = nullptr;
}
