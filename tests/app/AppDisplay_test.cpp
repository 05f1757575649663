// The application on its display: set-up and the mode fallbacks, presenting and a lost
// display, the 3D switch, and the images it loads, clones and shares. Headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "AppTestSupport.h"
#include "core/Color.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/ImageHandle.h"
#include "graphics/MemoryImage.h"
#include "platform/cmdline.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/testing.h"
#include "platform/time.h"
#include "resources/ImageLib.h"
#include "widgets/WidgetManager.h"

using LumoTest::TestApp;

namespace {

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LumoTest::TestFolder();
        PlatformTestSetCommandLine("prog");
        PlatformTestResetDirectDraw();
    }
    void TearDown() override
    {
        PlatformTestClearFailures();
        PlatformTestResetDirectDraw();
        PlatformTestResetDirect3D();
        PlatformTestSetCommandLine(nullptr);
    }
};

uint32_t FirstPixelOfLastFrame()
{
    int w = 0, h = 0;
    if (!PlatformTestLastFrame(&w, &h, nullptr, 0) || w <= 0 || h <= 0)
        return 0xDEADBEEF;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    PlatformTestLastFrame(&w, &h, pixels.data(), static_cast<int>(pixels.size()));
    return pixels[0] & 0xFFFFFF;
}

bool SameWithinFormat(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8) {
        int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        if (ca - cb > 8 || cb - ca > 8)
            return false;
    }
    return true;
}

}  // namespace

TEST_F(DisplayTest, TheWindowGetsADisplayWhoseScreenImageTheWidgetsDrawAndWhichIsPresented)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    ASSERT_NE(app.display, nullptr);
    EXPECT_TRUE(app.display->initialised);
    EXPECT_EQ(app.DisplayFormat(), app.display.get());
    ASSERT_NE(app.display->GetScreenTarget(), nullptr);
    EXPECT_EQ(app.widgetManager->screenImage, app.display->GetScreenTarget());
    EXPECT_EQ(app.gameRect, Lumo::Rect(0, 0, app.width, app.height));
    EXPECT_FALSE(app.Uses3D());

    {
        Lumo::Graphics g(app.display->GetScreenTarget());
        g.SetColor(Lumo::Color(10, 200, 30));
        g.FillRect(0, 0, app.width, app.height);
    }
    app.inMainLoop = true;
    const int before = PlatformTestPresentCount();
    app.RepaintScreen(nullptr);
    EXPECT_GT(PlatformTestPresentCount(), before);
    EXPECT_EQ(FirstPixelOfLastFrame(), 0x0AC81Eu);
}

TEST_F(DisplayTest, AFailedPresentLosesTheDisplayAndTheRetryResetsIt)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    app.active = true;
    PlatformTestFailCall("IDirectDrawSurface::Blt", 1, 0);
    const int invalidations = app.tree.invalidations;
    app.RepaintScreen(nullptr);
    // The retry made a new screen image and gave it to the widgets.
    EXPECT_EQ(app.widgetManager->screenImage, app.display->GetScreenTarget());
    EXPECT_GT(app.tree.invalidations, invalidations);
    EXPECT_TRUE(app.display->initialised);
    const int before = PlatformTestPresentCount();
    app.RepaintScreen(nullptr);
    EXPECT_GT(PlatformTestPresentCount(), before);
}

TEST_F(DisplayTest, ADesktopOfAnotherDepthForcesFullScreen)
{
    PlatformTestSetDesktopFormat(24, 0xFF0000, 0xFF00, 0xFF);
    TestApp app;
    ASSERT_TRUE(app.Init());
    EXPECT_TRUE(app.forcedFullScreen);
    EXPECT_FALSE(app.windowed);
    EXPECT_FALSE(app.windowedNow);
    EXPECT_TRUE(app.display->initialised);
    EXPECT_EQ(app.widgetManager->screenImage, app.display->GetScreenTarget());
}

TEST_F(DisplayTest, AFullScreenModeThatCannotBeSetFallsBackToAWindow)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    PlatformTestFailCall("IDirectDraw::SetDisplayMode", 1, 0);
    app.SetScreenMode(false);
    EXPECT_TRUE(app.fullScreenFailed);
    EXPECT_TRUE(app.windowed);
    EXPECT_TRUE(app.windowedNow);
    EXPECT_TRUE(app.display->initialised);
    // Alt+Enter no longer offers full screen.
    app.HandleWindowMessage(app.mainWindow, WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
    app.HandleQueuedMessage();
    EXPECT_TRUE(app.windowed);
}

TEST_F(DisplayTest, ThreeDThatCannotStartTurnsItselfOffAgain)
{
    PlatformTestDenyGL(TRUE);  // a machine without GL
    TestApp app;
    ASSERT_TRUE(app.Init());
    app.SetUse3D(true, true);
    EXPECT_FALSE(app.Uses3D());
    EXPECT_TRUE(app.use3DChanged);
    EXPECT_TRUE(app.display->initialised);
    EXPECT_EQ(app.widgetManager->screenImage, app.display->GetScreenTarget());
    // Requesting the current mode only applies the 3D choice: the window stays.
    HWND window = app.mainWindow;
    app.SetScreenModeEx(true, true, false);
    EXPECT_EQ(app.mainWindow, window);
    EXPECT_FALSE(app.Uses3D());
    app.ReapplyScreenMode();
    EXPECT_TRUE(app.display->initialised);
}

// "WaitForVSync" paces the presents of a windowed game one display period apart; full
// screen, or without the setting, frames go out as soon as they are drawn. The manual
// clock moves only when the loop sleeps, so the spacing is exact.
TEST_F(DisplayTest, WaitForVSyncSpacesWindowedPresentsOneDisplayPeriodApart)
{
    struct PacedApp : TestApp {
        void RepaintScreen(const Lumo::Rect* area) override
        {
            presents.push_back(timeGetTime());
            TestApp::RepaintScreen(area);
        }
        std::vector<uint32_t> presents;
    };
    struct Case {
        bool waitForVSync;
        bool windowed;
        DWORD monitorHertz;
        uint32_t spacing;
    };
    for (const Case& c :
         {Case{true, true, 60, 16}, Case{true, true, 100, 10}, Case{true, false, 60, 0}, Case{false, true, 60, 0}}) {
        SCOPED_TRACE(testing::Message() << c.waitForVSync << " " << c.windowed << " " << c.monitorHertz);
        PlatformTestResetDirectDraw();
        PlatformTestSetMonitorFrequency(c.monitorHertz);
        if (!c.windowed)
            PlatformTestSetDesktopFormat(24, 0xFF0000, 0xFF00, 0xFF);  // forces full screen
        PlatformTestUseManualClock(1000000000);
        {
            PacedApp app;
            ASSERT_TRUE(app.Init());
            ASSERT_EQ(app.windowedNow, c.windowed);
            app.waitForVSync = c.waitForVSync;
            app.tree.drawResult = true;
            app.presents.clear();
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(app.DrawFrame());
            ASSERT_EQ(app.presents.size(), 4u);
            for (size_t i = 1; i < app.presents.size(); ++i)
                EXPECT_EQ(app.presents[i] - app.presents[i - 1], c.spacing) << i;
        }
        PlatformTestUseRealClock();
    }
}

// A 3D switch made during the run is written at shutdown where "Is3D" was stored; the
// display's flag alone, without a switch, changes nothing.
TEST_F(DisplayTest, TheShutdownKeepsThe3DChoiceWhereOneWasStored)
{
    struct Case {
        bool stored;
        bool switchTo;
        bool switched;  // through SetUse3D, which marks the change
        bool expected;
    };
    int index = 0;
    for (const Case& c :
         {Case{false, true, true, true}, Case{true, false, true, false}, Case{false, true, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.stored << " " << c.switchTo << " " << c.switched);
        const std::string key = "LumoTest\\ThreeD" + std::to_string(++index);
        {
            TestApp app;
            app.registryKey = key;
            ASSERT_TRUE(app.Init());
            ASSERT_TRUE(app.WriteRegistryBool("Is3D", c.stored));
            app.display->use3D = c.switched ? !c.switchTo : c.switchTo;
            if (c.switched)
                app.SetUse3D(c.switchTo, false);
            EXPECT_EQ(app.use3DChanged, c.switched);
        }
        TestApp reader;
        reader.registryKey = key;
        bool is3D = !c.expected;
        ASSERT_TRUE(reader.ReadRegistryBool("Is3D", is3D));
        EXPECT_EQ(is3D, c.expected);
    }
}

TEST_F(DisplayTest, LoadedClonedAndSharedImagesAreDisplayImages)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    // Images are data: the pack layer serves only relative names from the disk.
    std::filesystem::current_path(LumoTest::TestFolder());
    const std::string base = "picture";
    {
        ImageLib::Image picture(4, 3);
        for (int i = 0; i < 12; ++i)
            picture.GetPixels()[i] = 0xFF000000u | (i & 1 ? 0xFF0000u : 0xFFu) | (i & 2 ? 0xFF00u : 0u);
        ASSERT_TRUE(ImageLib::SavePng(base + ".png", &picture));
    }
    EXPECT_EQ(app.LoadImageFile(base + "-missing", true), nullptr);

    std::unique_ptr<Lumo::MemoryImage> loaded(app.LoadImageFile(base, true));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(dynamic_cast<Lumo::DDImage*>(loaded.get()), nullptr);
    EXPECT_EQ(loaded->path, base);
    EXPECT_EQ(loaded->width, 4);
    EXPECT_EQ(loaded->height, 3);

    loaded->rows = 3;
    std::unique_ptr<Lumo::MemoryImage> part(app.CloneImageRect(Lumo::Rect(1, 1, 2, 2), loaded.get()));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->width, 2);
    EXPECT_EQ(part->rows, 3);
    // The copy went through the display's pixel format: a channel may lose its low bits.
    EXPECT_TRUE(SameWithinFormat(part->GetPixels()[0], loaded->GetPixels()[5]));
    std::unique_ptr<Lumo::MemoryImage> whole(app.CloneImage(loaded.get()));
    EXPECT_TRUE(SameWithinFormat(whole->GetPixels()[11], loaded->GetPixels()[11]));

    // Two spellings of one path share one record; "!" variants are empty images.
    bool created = false;
    Lumo::ImageHandle first, second, blank;
    app.AcquireSharedImage(base, "", created, first);
    EXPECT_TRUE(created);
    app.AcquireSharedImage("PICTURE", "", created, second);
    EXPECT_FALSE(created);
    EXPECT_EQ(first.shared, second.shared);
    ASSERT_NE(first.GetImage(), nullptr);
    EXPECT_EQ(first.GetImage()->width, 4);
    app.AcquireSharedImage(base, "!blank", created, blank);
    EXPECT_TRUE(created);
    ASSERT_NE(blank.GetImage(), nullptr);
    EXPECT_EQ(blank.GetImage()->width, 0);

    // A record goes at the first sweep after its last handle let go.
    first.Release();
    app.FreeUnusedSharedImages();
    EXPECT_EQ(app.sharedImages.size(), 2u);
    second.Release();
    EXPECT_EQ(app.sharedImages.size(), 2u);
    app.FreeUnusedSharedImages();
    EXPECT_EQ(app.sharedImages.size(), 1u);
    blank.Release();
}

TEST_F(DisplayTest, TheSoftwareCursorFollowsTheMouseThroughThePresentRectangle)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    Lumo::MemoryImage busy(&app);
    busy.Create(8, 8);
    app.cursorImages[12] = &busy;
    app.mouseInWindow = true;
    app.SetCursorKind(12);
    ASSERT_EQ(app.display->cursorImage, &busy);

    // A picture stretched to twice the width behind a 100-pixel bar: the window position
    // maps back to the drawing surface.
    app.display->presentRect = Lumo::Rect(100, 0, app.width * 2, app.height);
    app.PlaceSoftwareCursor(100 + 300, 50);
    EXPECT_EQ(app.display->cursorX, 150);
    EXPECT_EQ(app.display->cursorY, 50);
    app.display->presentRect = Lumo::Rect(0, 0, app.width, app.height);
    app.PlaceSoftwareCursor(20, 30);
    EXPECT_EQ(app.display->cursorX, 20);
    EXPECT_EQ(app.display->cursorY, 30);

    app.cursorImages[12] = nullptr;
}
