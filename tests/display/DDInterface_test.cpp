/*
 * Drives the display object through start, failure, presenting and cursor movement, and checks its
 * public state, its error text and the picture that reaches the window or screen. Settings in app
 * and the platform's test switches must be in place before Init, which reads them and can be
 * called again on the same object. Present copies or flips the drawing surface to the visible one
 * and adds the software cursor there. SetCursorPosition repaints the cursor on its own between
 * frames, using saved pixels to restore the old place, so it shares state with Present across
 * threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "DisplayFixture.h"
#include "display/D3DInterface.h"
#include "platform/d3d.h"
#include "graphics/Graphics.h"

using namespace Lumo;
using namespace DisplayTest;

namespace {

class DDInterfaceTest : public DisplayFixture {};

// The display turns this code into the name DDERR_SURFACELOST at the end of its error text.
constexpr DWORD kSurfaceLost = 0x887601C2u;

TEST_F(DDInterfaceTest, WindowedInitReadsTheDesktopFormatInEveryLayout)
{
    struct Expect {
        Format format;
        int bits[3];
        int shifts[3];
        bool rgbOrder;
    };
    // Bits and shifts follow from the masks: a 5-6-5 green mask of 0x07E0 has six set bits and its
    // lowest one at position 5. rgbOrder is true when red lies above blue.
    const Expect cases[] = {
        {k565, {5, 6, 5}, {11, 5, 0}, true},    {k555, {5, 5, 5}, {10, 5, 0}, true},
        {kBGR16, {5, 6, 5}, {0, 5, 11}, false}, {k8888, {8, 8, 8}, {16, 8, 0}, true},
        {kBGR32, {8, 8, 8}, {0, 8, 16}, false},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.format.name);
        DDInterface& d = Start(c.format);
        EXPECT_TRUE(d.initialised);
        EXPECT_EQ(d.initCount, 1);
        EXPECT_EQ(d.rgbBits, static_cast<int>(c.format.bits));
        EXPECT_EQ(d.redMask, c.format.red);
        EXPECT_EQ(d.greenMask, c.format.green);
        EXPECT_EQ(d.blueMask, c.format.blue);
        EXPECT_EQ(d.redBits, c.bits[0]);
        EXPECT_EQ(d.greenBits, c.bits[1]);
        EXPECT_EQ(d.blueBits, c.bits[2]);
        EXPECT_EQ(d.redShift, c.shifts[0]);
        EXPECT_EQ(d.greenShift, c.shifts[1]);
        EXPECT_EQ(d.blueShift, c.shifts[2]);
        EXPECT_EQ(d.rgbOrder, c.rgbOrder);
        // Saturation tables: 2^(b+1) - 1 entries, min(i, 2^b - 1).
        const int top = (1 << d.greenBits) - 1;
        // With six green bits top is 63, so the entries 62, 63 and 126 must give 62, 63 and 63.
        // The sum of two full values, 126, is still a valid index.
        EXPECT_EQ(d.greenSaturation[top - 1], top - 1);
        EXPECT_EQ(d.greenSaturation[top], top);
        EXPECT_EQ(d.greenSaturation[2 * top], top);
        ASSERT_NE(d.GetScreenTarget(), nullptr);
        EXPECT_EQ(d.GetScreenTarget()->width, 160);
        EXPECT_EQ(d.GetScreenTarget()->height, 120);
        EXPECT_EQ(d.presentRect, Rect(0, 0, 160, 120));
        EXPECT_EQ(app->gameRect, Rect(0, 0, 160, 120));
        ASSERT_NE(d.oldAreaImage, nullptr);
        EXPECT_EQ(d.oldAreaImage->width, 64);
        EXPECT_EQ(d.images.size(), 3u);  // screen and the two cursor areas
        // Each round needs a new display, because the desktop format is read during Init.
        display.reset();
    }
}

TEST_F(DDInterfaceTest, AWindowOnADesktopOfOtherDepthIsRefusedWithoutErrorText)
{
    PlatformTestSetDesktopFormat(24, 0xFF0000, 0xFF00, 0xFF);
    display = std::make_unique<DDInterface>(app.get());
    EXPECT_EQ(display->Init(window, true), RESULT_INVALID_COLORDEPTH);
    EXPECT_EQ(DDInterface::ResultName(RESULT_INVALID_COLORDEPTH), "RESULT_INVALID_COLORDEPTH");
    // The refusal comes from a check of the depth, not from a failed DirectDraw call, so there is
    // no error name to report and only the result tells the reason.
    EXPECT_TRUE(display->errorText.empty());
    EXPECT_FALSE(display->initialised);
}

TEST_F(DDInterfaceTest, ResultNames)
{
    // 7 and -1 lie just outside the named values and must give RESULT_UNKNOWN rather than read
    // past a list of names.
    const std::pair<int, const char*> cases[] = {
        {0, "RESULT_OK"},
        {1, "RESULT_FAIL"},
        {2, "RESULT_DD_CREATE_FAIL"},
        {3, "RESULT_SURFACE_FAIL"},
        {4, "RESULT_EXCLUSIVE_FAIL"},
        {5, "RESULT_DISPCHANGE_FAIL"},
        {6, "RESULT_INVALID_COLORDEPTH"},
        {7, "RESULT_UNKNOWN"},
        {-1, "RESULT_UNKNOWN"},
    };
    for (const auto& [value, name] : cases)
        EXPECT_EQ(DDInterface::ResultName(value), name) << value;
}

TEST_F(DDInterfaceTest, RefreshRateIsClampedAndGivesTheFrameTime)
{
    struct Case {
        DWORD hertz;
        bool fail;
        int rate;
        int frame;
    };
    // The rate is held between 60 and 100, and the frame time is 1000 / rate in whole
    // milliseconds: 1000 / 60 gives 16 and 1000 / 75 gives 13. A monitor that reports 0 counts as
    // 60, and so does a failed query, even with 85 set.
    const Case cases[] = {{0, false, 60, 16},    {59, false, 60, 16},   {75, false, 75, 13},
                          {100, false, 100, 10}, {120, false, 100, 10}, {85, true, 60, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hertz);
        PlatformTestSetMonitorFrequency(c.hertz);
        if (c.fail)
            PlatformTestFailCall("IDirectDraw::GetMonitorFrequency", 1, 0);
        DDInterface& d = Start(k565);
        EXPECT_EQ(d.refreshRate, c.rate);
        EXPECT_EQ(d.frameTime, c.frame);
        display.reset();
    }
}

TEST_F(DDInterfaceTest, FullScreenAspectCorrection)
{
    app->width = 800;
    app->height = 600;
    // The game is 4:3 and the desktop 16:10, so a picture that fills the desktop's height leaves
    // room at the sides.
    PlatformTestSetDesktopSize(1680, 1050);
    display = std::make_unique<DDInterface>(app.get());

    // 3D off: the mode is the game's own size.
    EXPECT_EQ(display->Init(window, false), RESULT_OK) << display->errorText;
    EXPECT_FALSE(display->aspectCorrected);
    EXPECT_EQ(display->displayWidth, 800);
    EXPECT_EQ(display->presentRect, Rect(0, 0, 800, 600));
    ASSERT_NE(display->secondSurface, nullptr);

    // 3D on: the desktop's mode with bars; the 3D start itself fails (no GL here)
    // after the surfaces are made, so DirectDraw stays usable for the 2D retry.
    PlatformTestDenyGL(TRUE);
    // use3D and the denied GL both stay in force for the following Init calls, which is why each
    // of them ends in RESULT_3D_FAIL.
    display->use3D = true;
    EXPECT_EQ(display->Init(window, false), RESULT_3D_FAIL);
    // rfind from position 0 tests for a prefix only; what follows it depends on the 3D error.
    EXPECT_EQ(display->errorText.rfind("3D init error: ", 0), 0u) << display->errorText;
    EXPECT_TRUE(display->aspectCorrected);
    EXPECT_EQ(display->displayWidth, 1680);
    EXPECT_EQ(display->displayHeight, 1050);
    // The full height of 1050 allows a width of 1050 * 4 / 3 = 1400, and the remaining 280 columns
    // are split into bars of 140.
    EXPECT_EQ(display->presentRect, Rect(140, 0, 1400, 1050));
    // Still 1 from the 2D start: an Init that fails is not counted, however far it got.
    EXPECT_EQ(display->initCount, 1);

    app->widenToAspect = true;
    EXPECT_EQ(display->Init(window, false), RESULT_3D_FAIL);
    // Instead of bars, the drawing area grows to the desktop's shape: 600 * 1680 / 1050 = 960. The
    // picture then fills the whole mode.
    EXPECT_EQ(display->drawWidth, 960);
    EXPECT_EQ(display->drawHeight, 600);
    EXPECT_EQ(display->presentRect, Rect(0, 0, 1680, 1050));

    // A desktop narrower than the game never corrects.
    PlatformTestSetDesktopSize(1280, 1024);
    // 1280 x 1024 is 5:4, narrower than 4:3, so side bars cannot help. The mode falls back to the
    // game's own size, although widenToAspect is still set.
    EXPECT_EQ(display->Init(window, false), RESULT_3D_FAIL);
    EXPECT_FALSE(display->aspectCorrected);
    EXPECT_EQ(display->presentRect, Rect(0, 0, 800, 600));
}

TEST_F(DDInterfaceTest, WindowedAspectCorrectionWidensTheWindow)
{
    app->width = 800;
    app->height = 600;
    app->windowAspectOn = true;
    app->windowAspectNumerator = 16;
    app->windowAspectDenominator = 9;
    // The fixture's window is replaced by one of the game's size, at a left edge small enough to
    // make the widening reach past the screen.
    DestroyWindow(window);
    window = MakeWindow(50, 40, 800, 600);
    display = std::make_unique<DDInterface>(app.get());
    ASSERT_EQ(display->Init(window, true), RESULT_OK) << display->errorText;
    EXPECT_TRUE(display->aspectCorrected);
    // 600 * 16 / 9 is 1066.67, cut to 1066. The extra 266 columns are halved, which puts the
    // picture at x 133.
    EXPECT_EQ(display->displayWidth, 1066);
    EXPECT_EQ(display->displayHeight, 600);
    EXPECT_EQ(display->presentRect, Rect(133, 0, 800, 600));
    RECT r{};
    GetWindowRect(window, &r);
    // 50 - 133 would leave the screen: the window is placed at 0.
    EXPECT_EQ(r.left, 0);
    // Only the width grows, so the top edge stays where it was.
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 1066);
}

TEST_F(DDInterfaceTest, EachFailureGivesItsResultAndText)
{
    struct Case {
        const char* call;
        bool windowed;
        DisplayResult result;
        const char* text;
    };
    // CreateSurface and CreateClipper appear in both modes: the result is the same, and only the
    // text tells which path failed. The texts are compared whole, so any change in a message shows
    // up here.
    const Case cases[] = {
        {"DirectDrawCreateEx", true, RESULT_DD_CREATE_FAIL, "DirectDrawCreateEx: "},
        {"IDirectDraw7::QueryInterface", true, RESULT_DD_CREATE_FAIL, "QueryrInterface IID_IDirectDraw: "},
        {"IDirectDraw::SetCooperativeLevel", false, RESULT_EXCLUSIVE_FAIL, "SetCooperativeLevel FullScreen: "},
        {"IDirectDraw::SetDisplayMode", false, RESULT_DISPCHANGE_FAIL, "SetDisplayMode FullScreen: "},
        {"IDirectDraw7::CreateSurface", false, RESULT_SURFACE_FAIL, "CreateSurface FullScreen Primary: "},
        {"IDirectDraw7::CreateSurface", true, RESULT_SURFACE_FAIL, "CreateSurface Windowed Primary: "},
        {"IDirectDrawSurface::GetAttachedSurface", false, RESULT_SURFACE_FAIL, "GetAttachedSurface: "},
        {"IDirectDraw::CreateClipper", false, RESULT_FAIL, "CreateClipper FullScreen: "},
        {"IDirectDraw::CreateClipper", true, RESULT_FAIL, "CreateClipper Windowed: "},
    };
    // One display serves all the cases, so a failed Init must also leave the object fit for
    // another try.
    display = std::make_unique<DDInterface>(app.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + (c.windowed ? " windowed" : " full screen"));
        PlatformTestFailCall(c.call, 1, static_cast<DWORD>(0x8876017Cu));  // DDERR_OUTOFVIDEOMEMORY
        EXPECT_EQ(display->Init(window, c.windowed), c.result);
        EXPECT_EQ(display->errorText, std::string(c.text) + "DDERR_OUTOFVIDEOMEMORY");
        EXPECT_FALSE(display->initialised);
        // Clears the armed failure so that it cannot reach the next case.
        PlatformTestClearFailures();
    }
    // A refused clipper window is ignored.
    PlatformTestFailCall("IDirectDrawClipper::SetHWnd", 1, 0);
    EXPECT_EQ(display->Init(window, true), RESULT_OK);
    // The count of 1 also shows that none of the failed attempts above was counted.
    EXPECT_EQ(display->initCount, 1);
}

TEST_F(DDInterfaceTest, WithoutTheVersion7EntryTheFirstInterfaceServes)
{
    // The lookup of DirectDrawCreateEx fails, so Init falls back to DirectDrawCreate and
    // directDraw7 stays null. Surfaces must then be made through the first interface, which the
    // image below tries out.
    PlatformTestFailCall("GetProcAddress", 1, 127);
    display = std::make_unique<DDInterface>(app.get());
    ASSERT_EQ(display->Init(window, true), RESULT_OK) << display->errorText;
    EXPECT_EQ(display->directDraw7, nullptr);
    auto image = Image(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    EXPECT_TRUE(image->BuildSurface());

    // Init takes the DirectDrawCreate path again, and now that call fails as well; its own name
    // must lead the text.
    PlatformTestFailCall("DirectDrawCreate", 1, kSurfaceLost);
    EXPECT_EQ(display->Init(window, true), RESULT_DD_CREATE_FAIL);
    EXPECT_EQ(display->errorText, "DirectDrawCreate: DDERR_SURFACELOST");
}

TEST_F(DDInterfaceTest, InitAgainReplacesTheSurfacesAndCountsSuccesses)
{
    DDInterface& d = Start(k8888);
    IDirectDrawSurface* first = d.drawSurface;
    // The extra reference keeps the old surface alive, so its address cannot be reused and the
    // pointer comparison below means something. It also lets the last Release show that the
    // display held no reference any more: 0 remain.
    first->AddRef();
    ASSERT_EQ(d.Init(window, true), RESULT_OK);
    EXPECT_NE(d.drawSurface, first);
    EXPECT_EQ(d.initCount, 2);
    EXPECT_EQ(first->Release(), 0u);  // the display let go of it
}

// ---- Presenting ----

TEST_F(DDInterfaceTest, PresentShowsTheFrameInTheWindow)
{
    DDInterface& d = Start(k565);
    Graphics g(d.GetScreenTarget());
    g.SetColor(Color(255, 0, 0));
    g.FillRect(0, 0, 160, 120);
    g.SetColor(Color(0, 0, 255));
    g.FillRect(10, 20, 5, 5);
    ASSERT_TRUE(d.Present(nullptr));
    int w, h;
    std::vector<uint32_t> frame = Frame(w, h);
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 120);
    EXPECT_EQ(frame[0], 0xFF0000u);
    // The frame is stored row by row, so the pixel at x 10, y 20 has index 20 * 160 + 10 = 3210,
    // the first one of the blue square.
    EXPECT_EQ(frame[20 * 160 + 10], 0x0000FFu);

    // With an area only that part is copied.
    g.SetColor(Color(0, 255, 0));
    g.FillRect(0, 0, 160, 120);
    const Rect area(0, 0, 8, 8);
    ASSERT_TRUE(d.Present(&area));
    frame = Frame(w, h);
    EXPECT_EQ(frame[0], 0x00FF00u);
    // The drawing surface is green everywhere by now; the blue pixel is left from the previous
    // frame, because it lies outside the 8 x 8 area.
    EXPECT_EQ(frame[20 * 160 + 10], 0x0000FFu);

    PlatformTestFailCall("IDirectDrawSurface::Blt", 1, kSurfaceLost);
    EXPECT_FALSE(d.Present(nullptr));
    EXPECT_EQ(d.errorText, "Redraw Windowed: DDERR_SURFACELOST");
}

TEST_F(DDInterfaceTest, FullScreenPresentFlipsOrBlits)
{
    // The mode's format and depth must be set before Init, which switches to that mode.
    PlatformTestSetModeFormat(32, 0xFF0000, 0xFF00, 0xFF);
    app->bitDepth = 32;
    display = std::make_unique<DDInterface>(app.get());
    ASSERT_EQ(display->Init(window, false), RESULT_OK) << display->errorText;
    Graphics g(display->GetScreenTarget());
    g.SetColor(Color(10, 20, 30));
    g.FillRect(0, 0, 160, 120);
    const int before = PlatformTestPresentCount();
    ASSERT_TRUE(display->Present(nullptr));
    EXPECT_EQ(PlatformTestPresentCount(), before + 1);
    int w, h;
    std::vector<uint32_t> frame = Frame(w, h);
    ASSERT_EQ(w, 160);
    EXPECT_EQ(frame[5 * 160 + 5], 0x0A141Eu);

    // Full screen, the window is moved to cover the 160 pixels of the mode; its old place has to
    // be remembered for the return.
    RECT covered{};
    GetWindowRect(window, &covered);
    EXPECT_EQ(covered.left, 0);
    EXPECT_EQ(covered.right, 160);

    PlatformTestFailCall("IDirectDrawSurface::Flip", 1, kSurfaceLost);
    EXPECT_FALSE(display->Present(nullptr));
    EXPECT_EQ(display->errorText, "Redraw FullScreen Flip: DDERR_SURFACELOST");

    // Present looks at allowFlip for each frame, so the change to copying needs no new Init. The
    // error text shows which of the two ways was taken.
    app->allowFlip = false;
    PlatformTestFailCall("IDirectDrawSurface::Blt", 1, kSurfaceLost);
    EXPECT_FALSE(display->Present(nullptr));
    EXPECT_EQ(display->errorText, "Redraw FullScreen Blt: DDERR_SURFACELOST");

    // Back in a window, the window has its old place again.
    ASSERT_EQ(display->Init(window, true), RESULT_OK);
    RECT back{};
    GetWindowRect(window, &back);
    EXPECT_EQ(back.left, 100);
    EXPECT_EQ(back.top, 50);
}

TEST_F(DDInterfaceTest, PresentBeforeInitAndWith3DOnFails)
{
    display = std::make_unique<DDInterface>(app.get());
    EXPECT_FALSE(display->Present(nullptr));
    ASSERT_EQ(display->Init(window, true), RESULT_OK);
    // A Direct3D failure during the frame fails it and switches 3D off.
    display->use3D = true;
    // No 3D device is needed: the error text is shared, global state, and Present treats any text
    // left in it as a failed frame.
    D3DErrorText() = "DrawPrimitive (Rect): DDERR_SURFACELOST";
    EXPECT_FALSE(display->Present(nullptr));
    EXPECT_FALSE(display->use3D);
    // Cleared so that a leftover error cannot fail the frames of later tests.
    D3DErrorText().clear();
}

// ---- Software cursor ----

class CursorTest : public DisplayFixture {
protected:
    // Fills the screen with dark blue, 0x000040, and makes an opaque red 4 x 4 cursor, so each
    // pixel tells whether the cursor or the background is shown. The cursor is not handed to the
    // display yet; tests do that themselves.
    void SetUp() override
    {
        DisplayFixture::SetUp();
        Start(k8888);
        Graphics g(display->GetScreenTarget());
        g.SetColor(Color(0, 0, 64));
        g.FillRect(0, 0, 160, 120);
        cursor = std::make_unique<MemoryImage>(app.get());
        cursor->SetPixels(std::vector<uint32_t>(16, 0xFFFF0000u).data(), 4, 4, true);
    }
    // The cursor was created with app, so it goes before the fixture is torn down.
    void TearDown() override
    {
        cursor.reset();
        DisplayFixture::TearDown();
    }
    // The frame's pixel at a client position of the window.
    uint32_t Shown(int x, int y)
    {
        // Takes a new frame on each call, so it also sees cursor moves made without a Present. A
        // position past the right or lower edge gives a value with a non-zero top byte, which
        // matches none of the expected colours; x and y must not be negative.
        int w, h;
        const std::vector<uint32_t> frame = Frame(w, h);
        return (x < w && y < h) ? frame[static_cast<size_t>(y * w + x)] : 0xDEADBEEF;
    }
    std::unique_ptr<MemoryImage> cursor;
};

TEST_F(CursorTest, TheCursorIsDrawnAtItsPlaceAndMovedWithoutTrails)
{
    // The return value tells whether the image changed, so setting the same one again gives false.
    EXPECT_TRUE(display->SetCursorImage(cursor.get()));
    EXPECT_FALSE(display->SetCursorImage(cursor.get()));
    display->SetCursorPosition(50, 40);
    ASSERT_TRUE(display->Present(nullptr));
    EXPECT_TRUE(display->cursorDrawn);
    // 4 x 4 centred in the 64 x 64 area around (50, 40): (48..51, 38..41).
    EXPECT_EQ(Shown(48, 38), 0xFF0000u);
    EXPECT_EQ(Shown(51, 41), 0xFF0000u);
    EXPECT_EQ(Shown(52, 41), 0x000040u);
    // The drawing surface itself does not keep the cursor.
    EXPECT_EQ(Get(*display->GetScreenTarget(), 48, 38) & 0xFFFFFF, 0x000040u);

    // Moved by less than the area: the overlap step runs; the old place is clean.
    display->SetCursorPosition(53, 42);
    // No Present happens in between: the move itself repaints the window. The cursor now covers
    // 51..54 by 40..43, while the old and new 64 x 64 areas overlap, so pixels saved for the new
    // place must not contain the old cursor.
    EXPECT_EQ(display->drawnX, 53);
    EXPECT_EQ(Shown(48, 38), 0x000040u);
    EXPECT_EQ(Shown(51, 40), 0xFF0000u);
    EXPECT_EQ(Shown(54, 43), 0xFF0000u);
    // Moved far away.
    display->SetCursorPosition(130, 100);
    // From x 53 to x 130 is 77 pixels, more than the area's 64, so the two areas no longer touch
    // and are handled apart. The new area, 98..161 by 68..131, also hangs over the right and lower
    // edges.
    EXPECT_EQ(Shown(51, 40), 0x000040u);
    EXPECT_EQ(Shown(128, 98), 0xFF0000u);
    display->SetCursorPosition(53, 42);
    EXPECT_EQ(Shown(128, 98), 0x000040u);
    EXPECT_EQ(Shown(51, 40), 0xFF0000u);
}

TEST_F(CursorTest, ACursorAtTheCornerSavesOnlyItsVisiblePart)
{
    display->SetCursorImage(cursor.get());
    // Centred on the corner, the cursor covers -2..1 in both directions, so only 2 x 2 pixels are
    // visible and (2, 2) stays background. The area must be clipped before it is saved or
    // restored.
    display->SetCursorPosition(0, 0);
    ASSERT_TRUE(display->Present(nullptr));
    EXPECT_TRUE(display->cursorDrawn);
    EXPECT_EQ(Shown(0, 0), 0xFF0000u);
    EXPECT_EQ(Shown(2, 2), 0x000040u);
    display->SetCursorPosition(20, 20);
    EXPECT_EQ(Shown(0, 0), 0x000040u);
    EXPECT_EQ(Shown(18, 18), 0xFF0000u);
}

TEST_F(CursorTest, WithoutACursorImageNothingIsDrawn)
{
    // A move without an image only records the position; there is nothing to save or draw.
    display->SetCursorPosition(50, 40);
    EXPECT_FALSE(display->cursorDrawn);
    ASSERT_TRUE(display->Present(nullptr));
    EXPECT_FALSE(display->cursorDrawn);
    EXPECT_EQ(Shown(50, 40), 0x000040u);
}

TEST_F(CursorTest, AnAnimatedCursorAdvancesItsCelEveryThirdOrFourthDrawAndWrapsToTheFirst)
{
    auto animated = std::make_unique<MemoryImage>(app.get());
    animated->SetPixels(std::vector<uint32_t>(16, 0xFF00FF00u).data(), 2, 8, true);
    // Four rows split the 2 x 8 image into four cels of 2 x 2.
    animated->rows = 4;
    display->SetCursorImage(animated.get());
    std::vector<int> cels;
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(display->Present(nullptr));
        cels.push_back(static_cast<int>(display->cursorFrame));
    }
    // The four cels last 3 + 3 + 4 + 3 = 13 draws, so the fourteenth shows cel 0 again. Only
    // Present advances the cel here, as the cursor is not moved.
    const std::vector<int> expected = {0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 0, 0, 0};
    EXPECT_EQ(cels, expected);
    // Detaches the local image before it is destroyed, so the display does not keep it as its
    // cursor.
    display->SetCursorImage(nullptr);
}

TEST_F(CursorTest, AnAspectCorrectedWindowShowsTheCursorInsideThePicture)
{
    // The display made in SetUp is dropped, so the new one starts with the aspect settings below.
    display.reset();
    app->width = 160;
    app->height = 120;
    app->windowAspectOn = true;
    app->windowAspectNumerator = 16;
    app->windowAspectDenominator = 9;
    display = std::make_unique<DDInterface>(app.get());
    ASSERT_EQ(display->Init(window, true), RESULT_OK);
    // 120 * 16 / 9 gives a width of 213, and half of the 53 extra columns, rounded down, is 26.
    ASSERT_EQ(display->presentRect, Rect(26, 0, 160, 120));
    Graphics g(display->GetScreenTarget());
    g.SetColor(Color(0, 0, 64));
    g.FillRect(0, 0, 160, 120);
    display->SetCursorImage(cursor.get());
    // Positions count from the corner of the picture, not of the window: the cursor covers 8..11
    // in the picture, which is 34..37 in the window.
    display->SetCursorPosition(10, 10);
    ASSERT_TRUE(display->Present(nullptr));
    EXPECT_EQ(Shown(26 + 8, 8), 0xFF0000u);
    EXPECT_EQ(Shown(26 + 12, 8), 0x000040u);
    display->SetCursorPosition(30, 10);
    // Restoring must add the same offset of 26 as drawing does, or the old cursor would stay and a
    // wrong spot would be overwritten.
    EXPECT_EQ(Shown(26 + 8, 8), 0x000040u);
    EXPECT_EQ(Shown(26 + 28, 8), 0xFF0000u);
}

TEST_F(CursorTest, FullScreenFlipsShowTheCursorAndMoveItOnTheFrontBuffer)
{
    app->bitDepth = 16;
    // The running windowed display is switched to full screen, which makes new surfaces; the
    // background has to be painted again.
    ASSERT_EQ(display->Init(window, false), RESULT_OK) << display->errorText;
    Graphics g(display->GetScreenTarget());
    g.SetColor(Color(0, 0, 64));
    g.FillRect(0, 0, 160, 120);
    display->SetCursorImage(cursor.get());
    display->SetCursorPosition(40, 30);
    ASSERT_TRUE(display->Present(nullptr));
    EXPECT_EQ(Shown(38, 28), 0xFF0000u);
    EXPECT_EQ(Shown(42, 28), 0x000039u);  // 5-6-5 blue 64 is 7 of 31, shown as 0x39
    display->SetCursorPosition(100, 90);
    // The move happens after the flip and without a new frame, so the old place must be restored
    // on the buffer that is being shown.
    EXPECT_EQ(Shown(38, 28), 0x000039u);
    EXPECT_EQ(Shown(98, 88), 0xFF0000u);
    // The next frame draws the cursor at its latest place again.
    ASSERT_TRUE(display->Present(nullptr));
    EXPECT_EQ(Shown(98, 88), 0xFF0000u);
    EXPECT_EQ(Shown(38, 28), 0x000039u);
}

TEST_F(CursorTest, TheCursorThreadMovesTheCursorWhileFramesArePresented)
{
    display->SetCursorImage(cursor.get());
    // Atomic, because the main thread sets it while the mover reads it on each turn.
    std::atomic<bool> stop{false};
    std::thread mover([&] {
        for (int i = 0; !stop; ++i) {
            // Keeps x in 20..119 and y in 20..89, so the whole cursor stays on the 160 x 120
            // screen while its 64 x 64 area still crosses the edges.
            display->SetCursorPosition(20 + i % 100, 20 + i % 70);
            std::this_thread::yield();
        }
    });
    Graphics g(display->GetScreenTarget());
    for (int frame = 0; frame < 50; ++frame) {
        g.SetColor(Color(0, 0, 64));
        g.FillRect(0, 0, 160, 120);
        // An ASSERT would return from the test here and destroy the running thread object, which
        // ends the program; EXPECT lets the loop go on to the join.
        EXPECT_TRUE(display->Present(nullptr));
    }
    stop = true;
    mover.join();
    // Read only after the join, when no other thread uses the display. A flag still set would mean
    // that Present had not finished its frame properly.
    EXPECT_FALSE(display->presenting);
}

TEST_F(DDInterfaceTest, VideoMemoryDrawMovesTheScreenImageAndFallsBackWhenMemoryIsShort)
{
    DDInterface& d = Start(k565);
    d.SetVideoMemoryDraw(true);
    ASSERT_TRUE(d.videoMemoryDraw);
    // With the drawing surface in video memory, software access to its pixels is switched off, and
    // frames must still be presented.
    EXPECT_TRUE(d.GetScreenTarget()->noSoftwareAccess);
    EXPECT_TRUE(d.GetScreenTarget()->wantVideoMemory);
    EXPECT_TRUE(d.Present(nullptr));

    // A 160 x 120 image at 16 bits takes 38400 bytes, far more than this limit. Init itself still
    // succeeds; only the request for video memory is given up, and software access stays allowed.
    PlatformTestSetVideoMemory(1024);
    ASSERT_EQ(d.Init(window, true), RESULT_OK);
    d.SetVideoMemoryDraw(true);
    EXPECT_FALSE(d.videoMemoryDraw);
    EXPECT_FALSE(d.GetScreenTarget()->noSoftwareAccess);
}

}  // namespace
