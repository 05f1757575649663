/*
 * Tests derive from DisplayFixture, whose SetUp clears the platform's test state, makes a 160 by
 * 120 host and opens a window of the same size. Start then fixes the desktop format and
 * initialises a windowed display over that host; Image and Surface build on this display, so it
 * has to exist first. Put and Get lock a surface for one pixel at a time and move raw values in
 * the surface's own layout, while Frame asks the platform for the picture last shown. The public
 * fields of TestDisplayHost are inputs to edit before Init, and gameRect holds what the display
 * reported back.
 */
#pragma once
// A display on a headless window with a chosen desktop pixel format, and helpers
// that read and write the pixels of surface images.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "support/SoftwareGL.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "display/DisplayHost.h"
#include "graphics/TestImageRegistry.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace DisplayTest {

using LumoTest::SoftwareGL;

struct Format {
    const char* name;
    DWORD bits;
    DWORD red;
    DWORD green;
    DWORD blue;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Format;
// a failing parameterised test then prints "565" instead of raw bytes.
inline void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

// The masks place red in bits 11 to 15, green in 5 to 10 and blue in 0 to 4, so pure red is stored
// as 0xF800. In kBGR16 that same value is pure blue.
inline constexpr Format k565{"565", 16, 0xF800, 0x07E0, 0x001F};
// Five bits per channel; bit 15 belongs to no mask.
inline constexpr Format k555{"555", 16, 0x7C00, 0x03E0, 0x001F};
inline constexpr Format kBGR16{"bgr16", 16, 0x001F, 0x07E0, 0xF800};
inline constexpr Format k8888{"8888", 32, 0xFF0000, 0xFF00, 0xFF};
inline constexpr Format kBGR32{"bgr32", 32, 0xFF, 0xFF00, 0xFF0000};
inline constexpr Format kAllFormats[] = {k565, k555, kBGR16, k8888, kBGR32};

// The application's side of the display: the mode it asks for (with the application
// object's defaults), the game rectangle the display reports back, the shared lock,
// and the registry of the images.
class TestDisplayHost : public Lumo::DisplayHost, public LumoTest::TestImageRegistry {
public:
    // The request is rebuilt from the fields on each call, so a field changed between two Init
    // calls takes effect at the second.
    Lumo::DisplayRequest RequestedDisplay() const override
    {
        Lumo::DisplayRequest request;
        request.width = width;
        request.height = height;
        request.bitDepth = bitDepth;
        request.use3DChosen = use3DChosen;
        request.auto3D = auto3D;
        request.widenToAspect = widenToAspect;
        request.windowAspectOn = windowAspectOn;
        request.windowAspectNumerator = windowAspectNumerator;
        request.windowAspectDenominator = windowAspectDenominator;
        request.allowFlip = allowFlip;
        return request;
    }
    bool SystemBoxShown() const override { return systemBoxShown; }
    // The mutex is recursive, so a thread that already holds it can lock it again without
    // deadlock.
    std::recursive_mutex& ImageLock() override { return imageLock; }
    void OnDisplayInitHook() override {}
    void SetGameRect(const Lumo::Rect& rect) override { gameRect = rect; }

    int32_t width = 640;
    int32_t height = 480;
    int32_t bitDepth = 16;
    bool use3DChosen = false;
    bool auto3D = false;
    bool widenToAspect = false;
    bool windowAspectOn = false;
    int32_t windowAspectNumerator = 4;
    int32_t windowAspectDenominator = 3;
    bool allowFlip = true;
    bool systemBoxShown = false;
    Lumo::Rect gameRect;
    std::recursive_mutex imageLock;
};

inline LRESULT TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

inline HWND MakeWindow(int x, int y, int width, int height)
{
    // The static initialiser runs once per process. Registering the same class name again would
    // fail, and later windows reuse the first registration.
    static bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &TestWindowProc;
        windowClass.lpszClassName = "DisplayTest";
        return RegisterClassA(&windowClass) != 0;
    }();
    (void)registered;
    // Without WS_VISIBLE in the style the window starts hidden.
    return CreateWindowExA(0, "DisplayTest", "display", 0, x, y, width, height, nullptr, nullptr, nullptr, nullptr);
}

// A display host with a small game size, a window and a display over it.
class DisplayFixture : public ::testing::Test {
protected:
    // The platform is reset before anything is created, so failures, surfaces or formats set by an
    // earlier test don't reach this one.
    void SetUp() override
    {
        PlatformTestClearFailures();
        PlatformTestResetDirectDraw();
        PlatformTestResetDirect3D();
        PlatformTestSetDesktopSize(1024, 768);
        app = std::make_unique<TestDisplayHost>();
        app->width = 160;
        app->height = 120;
        window = MakeWindow(100, 50, 160, 120);
    }

    void TearDown() override
    {
        // The display was built on the raw host pointer and initialised with the window, so it
        // goes first, then the window, then the host.
        display.reset();
        if (window)
            DestroyWindow(window);
        app.reset();
        PlatformTestClearFailures();
        PlatformTestResetDirectDraw();
        PlatformTestResetDirect3D();
    }

    // A windowed display whose desktop has the given format.
    Lumo::DDInterface& Start(const Format& format)
    {
        // The format is set before Init, so the display starts on a desktop that already has these
        // masks.
        PlatformTestSetDesktopFormat(format.bits, format.red, format.green, format.blue);
        display = std::make_unique<Lumo::DDInterface>(app.get());
        // EXPECT is used because ASSERT can't return from a function with a result; the caller
        // gets the display even when Init failed.
        const Lumo::DisplayResult r = display->Init(window, true);
        EXPECT_EQ(r, Lumo::RESULT_OK) << display->errorText;
        return *display;
    }

    // A surface image of the display holding the given ARGB pixels.
    std::unique_ptr<Lumo::DDImage> Image(int width, int height, const std::vector<uint32_t>& pixels)
    {
        auto image = std::make_unique<Lumo::DDImage>(display.get());
        image->SetPixels(pixels.data(), width, height, true);
        return image;
    }

    // A surface image of the display whose surface holds the given raw surface values.
    std::unique_ptr<Lumo::DDImage> Surface(int width, int height, uint32_t value)
    {
        // Opaque black only gives the image a size and contents to build the surface from; the
        // loop below overwrites every pixel.
        auto image = Image(width, height, std::vector<uint32_t>(static_cast<size_t>(width * height), 0xFF000000u));
        EXPECT_TRUE(image->BuildSurface());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Put(*image, x, y, value);
        // The memory copies still describe the black pixels, so they are dropped after the last
        // Put and the surface values remain.
        image->DropMemoryCopies();
        return image;
    }

    // Returns the stored bits without converting them to ARGB. A failed lock gives 0xDEADBEEF,
    // which no 16-bit pixel can equal.
    static uint32_t Get(Lumo::DDImage& image, int x, int y)
    {
        if (!image.Lock())
            return 0xDEADBEEF;
        // Rows are lPitch bytes apart, which can be more than width times pixel size. The signed
        // cast keeps the offset right for a negative pitch too.
        const auto* row = static_cast<const uint8_t*>(image.lockDesc.lpSurface) +
                          static_cast<std::ptrdiff_t>(y) * image.lockDesc.lPitch;
        uint32_t v = 0;
        if (image.lockDesc.ddpfPixelFormat.dwRGBBitCount == 16) {
            uint16_t s;
            std::memcpy(&s, row + x * 2, 2);
            v = s;
        } else {
            // The whole word is returned, including the top byte that the 32-bit masks above don't
            // cover.
            std::memcpy(&v, row + x * 4, 4);
        }
        image.Unlock();
        return v;
    }

    // The counterpart of Get: v is already in surface layout, and a 16-bit surface keeps its low
    // half, so 0x12345 is stored as 0x2345. A failed lock leaves the pixel as it was.
    static void Put(Lumo::DDImage& image, int x, int y, uint32_t v)
    {
        if (!image.Lock())
            return;
        auto* row =
            static_cast<uint8_t*>(image.lockDesc.lpSurface) + static_cast<std::ptrdiff_t>(y) * image.lockDesc.lPitch;
        if (image.lockDesc.ddpfPixelFormat.dwRGBBitCount == 16) {
            const uint16_t s = static_cast<uint16_t>(v);
            std::memcpy(row + x * 2, &s, 2);
        } else {
            std::memcpy(row + x * 4, &v, 4);
        }
        image.Unlock();
    }

    // The last frame shown in the window, as 0x00RRGGBB words.
    static std::vector<uint32_t> Frame(int& width, int& height)
    {
        // The first call passes no buffer and just learns the size, and the second fills a vector
        // of that size. With no frame to report the result is empty.
        width = height = 0;
        if (!PlatformTestLastFrame(&width, &height, nullptr, 0))
            return {};
        std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
        PlatformTestLastFrame(&width, &height, pixels.data(), static_cast<int>(pixels.size()));
        return pixels;
    }

    std::unique_ptr<TestDisplayHost> app;
    HWND window = nullptr;
    // Null until Start, or the test itself, creates it.
    std::unique_ptr<Lumo::DDInterface> display;
};

}  // namespace DisplayTest
