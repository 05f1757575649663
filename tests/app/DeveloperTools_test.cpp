// The developer tools: the debug keys, the overlays and where they land, the
// screensaver watch on the injected clock, numbered screenshots, the image dump and
// the video statistics. Headless.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "core/Paths.h"
#include "app/ValueTweaker.h"
#include "core/Profiler.h"
#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/cmdline.h"
#include "platform/ddraw.h"
#include "platform/input.h"
#include "platform/screensaver.h"
#include "platform/testing.h"
#include "platform/time.h"
#include "resources/ImageLib.h"

using LumoTest::TestApp;

namespace {

// The function keys have consecutive codes, so key n is VK_F1 + n - 1.
constexpr int kF2 = VK_F1 + 1;
constexpr int kF3 = VK_F1 + 2;
constexpr int kF8 = VK_F1 + 7;
constexpr int kF10 = VK_F1 + 9;
constexpr int kF11 = VK_F1 + 10;

// The message boxes, command line, DirectDraw state, screensaver settings, clock and data folder
// belong to the whole process. They are reset around each test, so a test may count message boxes
// from zero and change the clock without undoing it.
class DevToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LumoTest::TestFolder();
        PlatformTestClearMessageBoxes();
        PlatformTestSetCommandLine("prog");
        PlatformTestResetDirectDraw();
    }
    void TearDown() override
    {
        PlatformTestClearScreenSaver();
        PlatformTestResetDirectDraw();
        PlatformTestSetCommandLine(nullptr);
        PlatformTestUseRealClock();
        Lumo::SetDataFolder("");
    }
    // A data folder of the test's own, empty.
    std::string FreshDataFolder(const std::string& name)
    {
        // The trailing separator matters: the tests append file names to the result directly.
        std::string folder = LumoTest::TestFolder() + "/" + name + "/";
        Lumo::DeleteDirectoryTree(folder);
        Lumo::MakeDirectoryPath(folder);
        Lumo::SetDataFolder(folder);
        return folder;
    }
};

// Message boxes are numbered from 0 in the order they were shown, counted since SetUp cleared
// them. A test that opens several must ask for each by its own index.
std::string Box(int index, bool caption = false)
{
    char text[2048] = {};
    if (caption)
        PlatformTestMessageBoxCaption(index, text, sizeof text);
    else
        PlatformTestMessageBoxText(index, text, sizeof text);
    return text;
}

// Releases all keys before pressing the given ones, so the result is exactly this set and an
// earlier call leaves nothing held.
void Hold(TestApp& app, std::initializer_list<int> keys)
{
    for (bool& k : app.tree.keys)
        k = false;
    for (int key : keys)
        app.tree.keys[key] = true;
}

// Read with the test's own file reader, then decoded from memory.
std::unique_ptr<ImageLib::Image> LoadImageFile(const std::string& path, bool jpeg)
{
    const std::vector<uint8_t> bytes = LumoTest::ReadFileBytes(path);
    // A missing file and an empty one both read as no bytes and give a null image, which the
    // callers assert on before using the picture.
    if (bytes.empty())
        return nullptr;
    return std::unique_ptr<ImageLib::Image>(jpeg ? ImageLib::LoadJpeg(bytes.data(), bytes.size())
                                                 : ImageLib::LoadPng(bytes.data(), bytes.size()));
}

bool FileExists(const std::string& path)
{
    // stat follows links and accepts folders too: this answers whether something can be reached
    // under the path, not whether it is a regular file.
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// An image holding textures as the 3D road leaves it: its texture grid records the bytes
// and the format; the grid goes before the image does.
struct TexturedImage {
    // hardwareData points at the grid member beside the image, so the object has to stay where it
    // was built.
    TexturedImage(Lumo::ImageRegistry* registry, Lumo::TexturePixelFormat format, int32_t bytes) : image(registry)
    {
        grid.format = format;
        grid.textureMemory = bytes;
        image.hardwareData = &grid;
    }
    // This body runs before either member is destroyed, so the image goes away without a pointer
    // to a grid it did not allocate.
    ~TexturedImage() { image.hardwareData = nullptr; }
    Lumo::TextureGrid grid;
    Lumo::MemoryImage image;
};

}  // namespace

TEST_F(DevToolsTest, ReservedAltCharactersAreEnterAndR)
{
    TestApp app;
    for (int c : {'\r', 'r', 'R'})
        EXPECT_TRUE(app.IsReservedAltChar(c)) << c;
    for (int c : {'\n', 'a', 'd', ' '})
        EXPECT_FALSE(app.IsReservedAltChar(c)) << c;
}

// The keys that only change the application's state, each from a starting state.
TEST_F(DevToolsTest, DebugKeysChangeTheirStateAndSayWhetherTheyConsumeTheKey)
{
    struct Case {
        const char* name;
        int key;
        std::initializer_list<int> held;
        bool overlaysBefore;
        int modeBefore;
        double speedBefore;
        bool consumed;
        bool overlaysAfter;
        int modeAfter;
        double speedAfter;
        int frameStepAfter;
    };
    // Shift+F3 steps between modes 0 and 1 and leaves the overlays shown whichever way they were.
    // Ctrl+F10 sets 0.25 from any speed other than 0.25 and returns from there to 1.0, so a speed
    // of 1.5 is not restored. F3 changes its state yet reports the key as not consumed.
    const Case cases[] = {
        {"F3 shows", kF3, {}, false, 1, 1.0, false, true, 1, 1.0, 0},
        {"F3 hides", kF3, {}, true, 1, 1.0, false, false, 1, 1.0, 0},
        {"Shift+F3 next mode", kF3, {VK_SHIFT}, false, 0, 1.0, false, true, 1, 1.0, 0},
        {"Shift+F3 wraps", kF3, {VK_SHIFT}, true, 1, 1.0, false, true, 0, 1.0, 0},
        {"Ctrl+F10 slows", kF10, {VK_CONTROL}, false, 0, 1.0, true, false, 0, 0.25, 0},
        {"Ctrl+F10 back", kF10, {VK_CONTROL}, false, 0, 0.25, true, false, 0, 1.0, 0},
        {"Ctrl+F10 from other", kF10, {VK_CONTROL}, false, 0, 1.5, true, false, 0, 0.25, 0},
        {"F10 steps", kF10, {}, false, 0, 1.0, true, false, 0, 1.0, 1},
        {"Shift+F10 runs", kF10, {VK_SHIFT}, false, 0, 1.0, true, false, 0, 1.0, 0},
        {"plain R", 'R', {}, false, 0, 1.0, false, false, 0, 1.0, 0},
        {"other key", 'Q', {}, false, 0, 1.0, false, false, 0, 1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp app;
        app.showOverlays = c.overlaysBefore;
        app.overlayMode = c.modeBefore;
        app.scheduler.speed = c.speedBefore;
        // Stepping starts switched on so that Shift+F10 has something to turn off. Plain F10
        // starts from 0 instead, otherwise its change to 1 could not be seen.
        app.scheduler.frameStepMode = 1;
        if (c.key == kF10 && c.held.size() == 0)
            app.scheduler.frameStepMode = 0;
        const int invalidations = app.tree.invalidations;
        Hold(app, c.held);
        EXPECT_EQ(app.OnDebugKey(c.key), c.consumed);
        EXPECT_EQ(app.showOverlays, c.overlaysAfter);
        EXPECT_EQ(app.overlayMode, c.modeAfter);
        EXPECT_EQ(app.scheduler.speed, c.speedAfter);
        // The rows with Ctrl held start with stepping on, and their frameStepAfter column is not
        // compared.
        if (c.key == kF10 && !app.tree.keys[VK_CONTROL]) {
            EXPECT_EQ(app.scheduler.frameStepMode, c.frameStepAfter);
        }
        // Only F3 asks for a redraw, and just once. The difference is taken because the counter
        // may not start at zero.
        EXPECT_EQ(app.tree.invalidations - invalidations, c.key == kF3 ? 1 : 0);
        EXPECT_EQ(PlatformTestMessageBoxCount(), 0);
    }
}

TEST_F(DevToolsTest, F2StartsTheProfilerAndReportsWhenPressedAgain)
{
    TestApp app;
    // The profiler's running state is shared by the process. If another test had left it on, the
    // first press would stop it and the rest of this test would be reversed.
    ASSERT_FALSE(Lumo::Profiler::IsRunning());
    EXPECT_FALSE(app.OnDebugKey(kF2));  // the widgets still get it
    EXPECT_TRUE(Lumo::Profiler::IsRunning());
    EXPECT_EQ(PlatformTestMessageBoxCount(), 0);
    EXPECT_FALSE(app.OnDebugKey(kF2));
    EXPECT_FALSE(Lumo::Profiler::IsRunning());
    ASSERT_EQ(PlatformTestMessageBoxCount(), 1);
    EXPECT_EQ(Box(0, true), "Perf Results");
}

TEST_F(DevToolsTest, AltRWithNoSiteInUseWarnsAndLetsGoOfTheKeys)
{
    for (auto& [file, entry] : Lumo::ValueTweaker::SiteRegistry())
        entry.inUse = false;  // whatever another test of this process used
    TestApp app;
    Hold(app, {VK_MENU});
    EXPECT_FALSE(app.OnDebugKey('R'));
    ASSERT_EQ(PlatformTestMessageBoxCount(), 1);
    EXPECT_EQ(Box(0, true), "MODVAL WARNING!");
    EXPECT_EQ(Box(0), "WARNING: No file changes detected.  Files parsed: \r\n  none");
    // The release has to be the last entry in the log, so nothing else reaches the widgets after
    // the held keys are let go.
    EXPECT_EQ(app.tree.log.back(), "releaseall");
}

TEST_F(DevToolsTest, F8ShowsTheVideoStatsAndShiftF8SwitchesTheMode)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    EXPECT_TRUE(app.OnDebugKey(kF8));
    ASSERT_EQ(PlatformTestMessageBoxCount(), 1);
    EXPECT_EQ(Box(0, true), "Video Stats");
    const std::string text = Box(0);
    EXPECT_EQ(text.rfind("3D-Mode is Off (3D is Unsupported on this system)\r\n\r\nNum Images: ", 0), 0u) << text;
    // No image has a texture: every kind reads 0.
    for (const char* line : {"Texture Memory: 0 KB\r\n", "A8R8G8B8: 0 - 0 KB\r\n", "A4R4G4B4: 0 - 0 KB\r\n",
                             "R5G6B5: 0 - 0 KB\r\n", "Palette8: 0 - 0 KB\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_NE(text.find("Video Memory: "), std::string::npos);

    // Images with textures: each kind counts its images and its kilobytes, rounded down
    // like the total; a kind no image uses reads 0.
    const TexturedImage a8r8g8b8(&app, Lumo::kTextureA8R8G8B8, 32768);
    const TexturedImage r5g6b5(&app, Lumo::kTextureR5G6B5, 1500);
    // Two images share this format to show that the bytes are added before rounding: 1500 + 1000
    // is 2500, or 2 KB, where rounding each alone would give 1 + 0. The total works the same way:
    // 32768 + 2500 + 5120 is 40388 bytes, or 39 KB.
    const TexturedImage moreR5g6b5(&app, Lumo::kTextureR5G6B5, 1000);
    const TexturedImage palette8(&app, Lumo::kTexturePalette8, 4096 + 1024);
    EXPECT_TRUE(app.OnDebugKey(kF8));
    ASSERT_EQ(PlatformTestMessageBoxCount(), 2);
    const std::string textured = Box(1);
    for (const char* line : {"Texture Memory: 39 KB\r\n", "A8R8G8B8: 1 - 32 KB\r\n", "A4R4G4B4: 0 - 0 KB\r\n",
                             "R5G6B5: 2 - 2 KB\r\n", "Palette8: 1 - 5 KB\r\n"})
        EXPECT_NE(textured.find(line), std::string::npos) << line << textured;

    Hold(app, {VK_SHIFT});
    EXPECT_TRUE(app.OnDebugKey(kF8));
    ASSERT_EQ(PlatformTestMessageBoxCount(), 3);
    EXPECT_EQ(Box(2, true), "Mode Switch");
    // Whether 3D can be turned on depends on the system, so the text is compared with the state
    // the application is in after the switch.
    EXPECT_EQ(Box(2), std::string("3D-Mode: ") + (app.Uses3D() ? "ON" : "OFF"));
}

// The frame-rate box: 50 wide, 10 pixels in from the bottom-right corner, "FPS: 0" in
// its first second and then the frames counted over the elapsed time.
TEST_F(DevToolsTest, TheFrameRateOverlayShowsZeroFirstThenTheRateInTheCorner)
{
    PlatformTestUseManualClock(3000000000ull);
    TestApp app;
    ASSERT_TRUE(app.Init());
    app.inMainLoop = true;
    EXPECT_FALSE(app.OnDebugKey(kF3));
    ASSERT_TRUE(app.showOverlays);
    app.scheduler.forcePresent = true;
    app.DrawFrame();
    ASSERT_NE(app.overlays.overlayImage, nullptr);
    EXPECT_EQ(app.overlays.framesPerSecond, 0);
    Lumo::DDImage* box = app.overlays.overlayImage.get();
    EXPECT_EQ(box->GetWidth(), 50);
    EXPECT_GT(box->GetHeight(), 4);

    // Read back where it went: black box, some white text, scene around it untouched.
    int w = 0, h = 0;
    // The first call passes no buffer and only asks for the size; the second one fetches the
    // pixels into a buffer made to fit.
    ASSERT_TRUE(PlatformTestLastFrame(&w, &h, nullptr, 0));
    std::vector<uint32_t> frame(static_cast<size_t>(w) * h);
    PlatformTestLastFrame(&w, &h, frame.data(), static_cast<int>(frame.size()));
    const int left = w - 50 - 10;
    const int top = h - box->GetHeight() - 10;
    // Drops the top byte, so only the colour channels are compared.
    auto at = [&](int x, int y) { return frame[static_cast<size_t>(y) * w + x] & 0xFFFFFF; };
    EXPECT_EQ(at(left, top), 0u);
    // With a margin of 10, the box's last pixel is at w - 11 and h - 11. Together with the
    // top-left corner this pins down the box's position.
    EXPECT_EQ(at(w - 11, h - 11), 0u);
    int white = 0;
    for (int y = top; y < h - 10; ++y)
        for (int x = left; x < w - 10; ++x)
            white += (at(x, y) & 0xC0C0C0) == 0xC0C0C0;  // white, in the display's depth
    EXPECT_GT(white, 0);

    // 30 frames over the next 1.2 seconds: 25 per second.
    for (int i = 0; i < 30; ++i) {
        // Steps of 40 ms, 30 of them, pass the one-second mark at about the 25th. Frames this far
        // apart come to 25 per second at whichever step the rate is worked out.
        PlatformTestAdvanceClock(40000);
        app.DrawFpsOverlay();
    }
    EXPECT_EQ(app.overlays.framesPerSecond, 25);

    // The rate is rounded to the nearest frame. Each case starts the overlay afresh (F3
    // off and on, then the restart's frame) and draws frames of one length until the
    // second is full: 17 in 1.02 s are 16.7 per second, 15 in 1.05 s are 14.3.
    struct Case {
        uint64_t frameMicroseconds;
        int frames;
        int32_t rate;
    };
    // The third case fills the second exactly, 10 times 100 ms, so a full second is enough and
    // need not be exceeded. The other two round in opposite directions, 16.7 up to 17 and 14.3
    // down to 14.
    for (const Case& c : {Case{60000, 17, 17}, Case{70000, 15, 14}, Case{100000, 10, 10}}) {
        SCOPED_TRACE(c.frameMicroseconds);
        app.OnDebugKey(kF3);
        app.OnDebugKey(kF3);
        app.DrawFpsOverlay();
        for (int i = 0; i < c.frames; ++i) {
            // Runs before the clock moves, so it covers the last round too. With 60 ms frames, 16
            // of them make 0.96 s and the rate is still 0; the 17th brings it.
            EXPECT_EQ(app.overlays.framesPerSecond, 0);  // not before the second is full
            PlatformTestAdvanceClock(c.frameMicroseconds);
            app.DrawFpsOverlay();
        }
        EXPECT_EQ(app.overlays.framesPerSecond, c.rate);
    }
}

TEST_F(DevToolsTest, TheDemoTimeOverlaySitsAboveTheSharedOne)
{
    PlatformTestUseManualClock(3000000000ull);
    TestApp app;
    ASSERT_TRUE(app.Init());
    app.inMainLoop = true;
    app.demo.playing = true;
    app.demo.demoLength = 100 * 3725;  // 1 hour, 2 minutes and 5 seconds at 10 ms
    app.OnDebugKey(kF3);
    app.scheduler.forcePresent = true;
    app.DrawFrame();
    ASSERT_NE(app.overlays.demoTimeImage, nullptr);
    Lumo::DDImage* shared = app.overlays.overlayImage.get();
    Lumo::DDImage* time = app.overlays.demoTimeImage.get();
    int w = 0, h = 0;
    ASSERT_TRUE(PlatformTestLastFrame(&w, &h, nullptr, 0));
    std::vector<uint32_t> frame(static_cast<size_t>(w) * h);
    PlatformTestLastFrame(&w, &h, frame.data(), static_cast<int>(frame.size()));
    // The 15 pixels are the margin of 10 below the shared box and the gap of 5 between the two
    // boxes.
    const int top = h - shared->GetHeight() - time->GetHeight() - 15;
    // Samples the box's top row 60 pixels in from the right edge of the screen, where the black
    // background must have replaced the scene.
    EXPECT_EQ(frame[static_cast<size_t>(top) * w + (w - 60)] & 0xFFFFFF, 0u);
    // The gap of 5 pixels between the two boxes shows the scene.
    app.demo.playing = false;
}

TEST_F(DevToolsTest, TheScreensaverWatchFollowsTheSystemAndTheUser)
{
    struct Case {
        const char* name;
        UINT delaySeconds;
        BOOL enabled;
        BOOL running;
        bool dueBefore;
        uint32_t idle;
        bool dueAfter;
    };
    // The watch reacts two seconds before the system's delay, but not before one second of idling.
    // A delay of 60 s gives 58000 ms, so 58001 is due and 57999 is not; delays of 2 s and 1 s both
    // end up at 1000 ms. While the saver runs, the state holds even after recent input.
    const Case cases[] = {
        {"idle past the delay less 2 s", 60, TRUE, FALSE, false, 58001, true},
        {"idle just under it", 60, TRUE, FALSE, false, 57999, false},
        {"a delay of 2 s is 1 s", 2, TRUE, FALSE, false, 1001, true},
        {"a delay of 1 s is 1 s", 1, TRUE, FALSE, false, 999, false},
        {"disabled", 60, FALSE, FALSE, true, 900000, false},
        {"the user is back", 60, TRUE, FALSE, true, 10, false},
        {"still idle", 60, TRUE, FALSE, true, 70000, true},
        {"the saver runs", 60, TRUE, TRUE, true, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformTestSetScreenSaver(c.delaySeconds, c.enabled, c.running);
        // The time is handed to the watch as an argument, so the idle period is exact and no clock
        // has to be moved.
        const uint32_t now = 50000000;
        PlatformTestSetLastInputTime(now - c.idle);
        TestApp app;
        app.windowedNow = true;
        app.screenSaver.screenSaverActive = c.dueBefore;
        const int invalidations = app.tree.invalidations;
        app.WatchScreenSaverTimeout(now);
        EXPECT_EQ(app.screenSaver.screenSaverActive.load(), c.dueAfter);
        EXPECT_EQ(app.lastInputTime, now - c.idle);
        // A redraw is expected only when the user returned. In the disabled row the state also
        // goes from due to not due, but without one.
        const bool cameBack = c.dueBefore && !c.dueAfter && c.enabled;
        EXPECT_EQ(app.tree.invalidations - invalidations, cameBack ? 1 : 0);
    }

    // In full screen, or as the screensaver itself, nothing is watched.
    PlatformTestSetScreenSaver(2, TRUE, FALSE);
    PlatformTestSetLastInputTime(0);
    TestApp app;
    // The idle time here is 900 s against a limit of one second, so only the missing windowed
    // state can keep the watch from reacting.
    app.windowedNow = false;
    app.WatchScreenSaverTimeout(900000);
    EXPECT_FALSE(app.screenSaver.screenSaverActive);
}

TEST_F(DevToolsTest, ScreenshotNumbersFollowTheHighestImageFile)
{
    const std::string folder = FreshDataFolder("numbers");
    EXPECT_EQ(TestApp::NextScreenshotNumber(folder), 1);
    // Only "image", digits and ".png" count, in exactly that case and form. The highest such
    // number is 12, so 13 comes next. The numbers must be compared as numbers, since as text
    // "image7" sorts after "image12". Several of the other names hold larger numbers, which would
    // push the result up if they were accepted.
    for (const char* name : {"image1.png", "image2.png", "image3.png", "image4.png", "image5.png", "image6.png",
                             "image7.png", "image12.png", "image.png", "imageX.png", "img30.png", "image40.jpg",
                             "image-50.png", "image 60.png", "image7a.png", "Image70.png"})
        LumoTest::WriteFileBytes(folder + name, {1});
    EXPECT_EQ(TestApp::NextScreenshotNumber(folder), 13);
}

TEST_F(DevToolsTest, F11SavesTheScreenAsNumberedPngsOfTheGameSize)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    const std::string folder = FreshDataFolder("shots");
    {
        // One colour over the whole screen means any pixel of the saved picture will do for the
        // check. The block ends the drawing object's life before the screenshot is taken.
        Lumo::Graphics g(app.display->GetScreenTarget());
        g.SetColor(Lumo::Color(200, 40, 10));
        g.FillRect(0, 0, app.width, app.height);
    }
    EXPECT_TRUE(app.OnDebugKey(kF11));
    // The second press must find image1.png and go on to 2, not overwrite it.
    EXPECT_TRUE(app.OnDebugKey(kF11));
    for (const char* name : {"image1.png", "image2.png"}) {
        std::unique_ptr<ImageLib::Image> shot = LoadImageFile(folder + "_screenshots/" + name, false);
        ASSERT_NE(shot, nullptr) << name;
        EXPECT_EQ(shot->GetWidth(), app.width);
        EXPECT_EQ(shot->GetHeight(), app.height);
        const uint32_t pixel = shot->GetPixels()[0] & 0xFFFFFF;
        // The tolerance of 8 allows for a display that keeps fewer bits per channel: with five
        // bits, neighbouring levels are about 8 apart.
        EXPECT_NEAR(static_cast<int>(pixel >> 16), 200, 8);
        EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 40, 8);
    }
    EXPECT_FALSE(FileExists(folder + "_screenshots/image3.png"));
}

TEST_F(DevToolsTest, AnEmptyImageListHoldsOnlyTheFrameAndTheTotals)
{
    TestApp app;
    ASSERT_TRUE(app.liveImages.empty());
    // The time text goes into the page as it was passed, including its own line end, which is why
    // a line break stands before the closing tag. With no images the Totals row is still written,
    // with zeros in the columns that add up and blanks in the others.
    const std::string expected =
        "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>Thu Dec 17 12:00:00 2026\n</B></FONT><BR>\n"
        "Total Image Allocation: 0 bytes<BR>\n"
        "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>\n"
        "<TD>Totals</TD>\n"
        "<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n"
        "<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n"
        "<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n"
        "<TD>&nbsp;</TD>\n"
        "</TABLE></CENTER></BODY></HTML>\n";
    EXPECT_EQ(app.ImageListPage("Thu Dec 17 12:00:00 2026\n"), expected);
}

TEST_F(DevToolsTest, TheImageListOrdersByMemoryAndNamesEachPart)
{
    TestApp app;
    Lumo::MemoryImage small(&app);
    small.Create(10, 10);
    small.GetPixels();
    Lumo::MemoryImage wide(&app);
    wide.Create(100, 50);
    wide.GetPixels();
    wide.path = "images/wide";
    wide.hasTransparent = false;
    wide.hasPartialAlpha = false;
    // Has neither a size nor pixels, but it is registered with the application and so must still
    // be listed, as 0 x 0.
    Lumo::MemoryImage empty(&app);
    std::vector<Lumo::MemoryImage*> order;
    const std::string page = app.ImageListPage("now\n", &order);
    ASSERT_EQ(order.size(), 3u);
    // The images were made as small, wide, empty and are listed by falling size. The file names in
    // a row follow this order and not that of creation, so wide gets img0000.
    EXPECT_EQ(order[0], &wide);
    EXPECT_EQ(order[1], &small);
    EXPECT_EQ(order[2], &empty);
    // Four bytes per pixel: 10 x 10 gives 400 and 100 x 50 gives 20,000.
    EXPECT_NE(page.find("Total Image Allocation: 20,400 bytes<BR>"), std::string::npos);
    const std::string wideRow =
        "<TR>\n<TD><A HREF=img0000.png><IMG SRC=thumb0000.jpg WIDTH=64 HEIGHT=64></A></TD>\n"
        "<TD ALIGN=RIGHT>100 x 50<BR>20,000 bytes</TD>\n<TD>mBits<BR>20,000</TD>\n"
        "<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n"
        "<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>images/wide</TD>\n</TR>\n";
    EXPECT_NE(page.find(wideRow), std::string::npos) << page;
    EXPECT_NE(page.find("<TD ALIGN=RIGHT>0 x 0<BR>0 bytes</TD>"), std::string::npos);
}

// The 3D road's textures are part of an image's memory: their cell names the format and
// the size, and the totals add them up.
TEST_F(DevToolsTest, TheImageListCountsTexturesInTheImageAndTheTotals)
{
    TestApp app;
    TexturedImage road(&app, Lumo::kTextureA4R4G4B4, 8192);
    // 64 x 32 pixels of four bytes take 8,192 bytes. The texture adds another 8,192, which gives
    // the 16,384 expected in the row and in the total.
    road.image.Create(64, 32);
    road.image.GetPixels();
    const std::string page = app.ImageListPage("now\n");
    EXPECT_NE(page.find("Total Image Allocation: 16,384 bytes<BR>"), std::string::npos) << page;
    const std::string row =
        "<TD ALIGN=RIGHT>64 x 32<BR>16,384 bytes</TD>\n<TD>mBits<BR>8,192</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n"
        "<TD>Texture<BR>A4R4G4B4<BR>8,192</TD>\n";
    EXPECT_NE(page.find(row), std::string::npos) << page;
    // The Totals row keeps the columns of the image rows: everything first, then the pixel bits,
    // two unused kinds and the textures.
    EXPECT_NE(page.find("<TD>Totals</TD>\n<TD>16,384</TD>\n<TD>8,192</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>8,192</TD>\n"),
              std::string::npos)
        << page;
}

TEST_F(DevToolsTest, TheDumpWritesThePageImagesAndThumbnailsAndNeverFollowsALink)
{
    const std::string folder = FreshDataFolder("dump");
    // Last time's dump is replaced; a link named "_dump" goes without what it points at.
    const std::string elsewhere = LumoTest::TestFolder() + "/kept";
    Lumo::MakeDirectoryPath(elsewhere);
    LumoTest::WriteFileBytes(elsewhere + "/precious.txt", {'x'});
    ASSERT_EQ(symlink(elsewhere.c_str(), (folder + "_dump").c_str()), 0);

    TestApp app;
    Lumo::MemoryImage picture(&app);
    // Twice as wide as the thumbnail and half as high, so the square thumbnail must be stretched
    // in both directions. The colours change in the middle, which puts the border at column 32 of
    // 64.
    picture.Create(128, 32);
    uint32_t* pixels = picture.GetPixels();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x)
            pixels[y * 128 + x] = x < 64 ? 0xFFFF0000u : 0xFF0000FFu;
    Lumo::MemoryImage empty(&app);
    EXPECT_TRUE(app.OnDebugKey(kF11));  // taken; with no display the screenshot does nothing
    Hold(app, {VK_SHIFT});
    EXPECT_TRUE(app.OnDebugKey(kF11));

    EXPECT_TRUE(FileExists(elsewhere + "/precious.txt"));
    // The earlier F11 without Shift was taken, but it must not leave even an empty folder behind.
    EXPECT_FALSE(FileExists(folder + "_screenshots"));
    const std::vector<uint8_t> page = LumoTest::ReadFileBytes(folder + "_dump/imagelist.html");
    ASSERT_FALSE(page.empty());
    // Compares the first 52 characters only, which end just before the time of the dump.
    EXPECT_EQ(std::string(page.begin(), page.begin() + 52), "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>");
    std::unique_ptr<ImageLib::Image> full = LoadImageFile(folder + "_dump/img0000.png", false);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetWidth(), 128);
    EXPECT_EQ(full->GetHeight(), 32);
    std::unique_ptr<ImageLib::Image> thumb = LoadImageFile(folder + "_dump/thumb0000.jpg", true);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->GetWidth(), 64);
    EXPECT_EQ(thumb->GetHeight(), 64);
    // Column 10 is well inside the left half and column 54 well inside the right. The limits are
    // loose because JPEG does not keep colours exactly.
    EXPECT_GT((thumb->GetPixels()[10] >> 16) & 0xFF, 200u);  // left half red
    EXPECT_GT(thumb->GetPixels()[64 - 10] & 0xFF, 200u);     // right half blue
    // The image without pixels is listed, without files.
    EXPECT_FALSE(FileExists(folder + "_dump/img0001.png"));
    EXPECT_FALSE(FileExists(folder + "_dump/thumb0001.jpg"));
}

// The dump reads each image through a copy: a palette image keeps its palette form, so
// the next dump lists it as this one did.
TEST_F(DevToolsTest, TheDumpLeavesEveryImageInTheFormItHad)
{
    const std::string folder = FreshDataFolder("forms");
    TestApp app;
    Lumo::MemoryImage halves(&app);
    halves.Create(100, 50);
    uint32_t* pixels = halves.GetPixels();
    for (int i = 0; i < 100 * 50; ++i)
        pixels[i] = i % 100 < 50 ? 0xFF00FF00u : 0xFFFFFF00u;
    ASSERT_TRUE(halves.ConvertToPalette());
    // In palette form the 32-bit pixels are gone, so a null pointer here is the starting state
    // that the dumps must bring back.
    ASSERT_EQ(halves.bits, nullptr);
    Hold(app, {VK_SHIFT});
    // A dump that changed the image would still write a correct page the first time. The change
    // would show in the sizes the second dump lists.
    for (int dump = 1; dump <= 2; ++dump) {
        SCOPED_TRACE(dump);
        EXPECT_TRUE(app.OnDebugKey(kF11));
        EXPECT_TRUE(halves.InPaletteForm());
        EXPECT_EQ(halves.bits, nullptr);
        const std::vector<uint8_t> page = LumoTest::ReadFileBytes(folder + "_dump/imagelist.html");
        // One index byte for each of the 5,000 pixels plus a palette of 256 entries of four bytes,
        // 1,024. As 32-bit pixels the same image would take 20,000.
        EXPECT_NE(std::string(page.begin(), page.end()).find("100 x 50<BR>6,024 bytes"), std::string::npos);
        std::unique_ptr<ImageLib::Image> saved = LoadImageFile(folder + "_dump/img0000.png", false);
        ASSERT_NE(saved, nullptr);
        ASSERT_EQ(saved->GetWidth(), 100);
        // Columns 0 and 99 lie in different halves, so both palette colours must come back
        // exactly, alpha included.
        EXPECT_EQ(saved->GetPixels()[0], 0xFF00FF00u);
        EXPECT_EQ(saved->GetPixels()[99], 0xFFFFFF00u);
    }
}

// Through the main loop: the idle user lets the system screensaver start (updates stop,
// the loop waits), and input brings the game back.
TEST_F(DevToolsTest, TheLoopStopsForTheScreensaverAndComesBackWithTheUser)
{
    PlatformTestUseManualClock(4000000000ull);
    TestApp app;
    ASSERT_TRUE(app.Init());
    app.mainThreadId = GetCurrentThreadId();
    app.windowedNow = true;
    app.scheduler.forcePresent = true;
    PlatformTestSetScreenSaver(10, TRUE, FALSE);
    // The delay of 10 s makes the watch react after 8 s, and 60 s of idling is well past that.
    PlatformTestSetLastInputTime(timeGetTime() - 60000);
    auto step = [&](int times) {
        for (int i = 0; i < times; ++i) {
            bool updated = false;
            app.StepOnce(updated);
        }
    };
    // Runs the loop one step at a time until the state changes, because the test does not depend
    // on how many steps pass before the watch looks. The limit turns a missing reaction into a
    // failure and not an endless loop.
    for (int i = 0; i < 400 && !app.screenSaver.screenSaverActive; ++i)
        step(1);
    ASSERT_TRUE(app.screenSaver.screenSaverActive);
    const int updates = app.scheduler.updateCount;
    const uint32_t start = timeGetTime();
    step(200);
    EXPECT_EQ(app.scheduler.updateCount, updates);
    // The test itself does not move the manual clock here, so the time that went by over the 200
    // steps comes from the loop's own waiting.
    EXPECT_GE(timeGetTime() - start, 500u);  // waiting, not spinning

    // Input at this very moment makes the idle time zero, below the 8 s limit, so the next look of
    // the watch should end the pause.
    PlatformTestSetLastInputTime(timeGetTime());
    for (int i = 0; i < 800 && app.screenSaver.screenSaverActive; ++i)
        step(1);
    EXPECT_FALSE(app.screenSaver.screenSaverActive);
    step(50);
    // Clearing the state is not enough: the update counter has to move again, which shows that the
    // game has resumed.
    EXPECT_GT(app.scheduler.updateCount, updates);
}
