/*
 * Tests icons from creation to display. Icons are built from a one-bit mask and 32-bit colours,
 * and their stored pixels are read back through a test hook to see how mask and alpha combine.
 * Refused shapes and formats follow, then the choice a window makes between its big, small and
 * class icons as messages set and clear them. The last test covers the shared stock icon. Icons
 * are compared by handle except where their pixels are the subject.
 */
#include "platform/cursor.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Pixels of an icon as 0xAARRGGBB, empty for an unknown handle.
std::vector<uint32_t> IconPixels(HICON icon, int& width, int& height)
{
    // With no buffer the call gives just the size, which is needed to allocate the pixels for the
    // second call.
    if (!PlatformTestIconPixels(icon, &width, &height, nullptr, 0))
        return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    PlatformTestIconPixels(icon, &width, &height, pixels.data(), static_cast<int>(pixels.size()));
    return pixels;
}

// A 17 x 2 icon: each mask row takes two 16-bit words, so pixel 16 starts the second.
struct IconPlanes {
    static constexpr int kWidth = 17;
    static constexpr int kHeight = 2;
    // 17 bits round up to two 16-bit words, so a mask row is 4 bytes. Colour rows need no padding
    // at 4 bytes a pixel.
    static constexpr int kMaskStride = 4;
    std::vector<BYTE> mask = std::vector<BYTE>(kMaskStride * kHeight, 0);
    std::vector<BYTE> colours = std::vector<BYTE>(kWidth * kHeight * 4, 0);
    // Stores the channels in memory order blue, green, red, alpha, which reads as 0xAARRGGBB in a
    // little-endian word.
    void Set(int x, int y, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
    {
        BYTE* p = &colours[static_cast<size_t>((y * kWidth + x) * 4)];
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = a;
    }
    // The leftmost pixel is the highest bit of its byte: x = 2 sets 0x20 in byte 0, and x = 16
    // would set 0x80 in byte 2, the start of the second word.
    void Mask(int x, int y) { mask[static_cast<size_t>(y * kMaskStride + x / 8)] |= 0x80 >> (x % 8); }
    HICON Make() { return CreateIcon(nullptr, kWidth, kHeight, 1, 32, mask.data(), colours.data()); }
};

TEST(WindowIcon, IconsKeepTheirPixelsWithTheMaskAndAlpha)
{
    struct Case {
        const char* name;
        bool withAlpha;
        // Expected pixels at (0,0), (1,0), (2,0) and (16,1).
        uint32_t first, second, masked, last;
    };
    const Case cases[] = {
        // Without any alpha the colours are opaque where the mask is clear.
        {"no alpha", false, 0xFF102030u, 0xFF405060u, 0x00000000u, 0xFFA0B0C0u},
        // With alpha it is kept, and the mask still makes its pixels transparent.
        {"alpha", true, 0x80102030u, 0x00405060u, 0x00000000u, 0xFFA0B0C0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IconPlanes planes;
        planes.Set(0, 0, 0x30, 0x20, 0x10, c.withAlpha ? 0x80 : 0);
        // Alpha is 0 in both cases, yet the results differ: with no alpha anywhere in the icon the
        // pixel becomes opaque, 0xFF405060, while alpha elsewhere makes this 0 count, giving
        // 0x00405060.
        planes.Set(1, 0, 0x60, 0x50, 0x40, 0);
        // White under a set mask bit must come out as 0, colour included, even when its alpha is
        // 0xFF.
        planes.Set(2, 0, 0xFF, 0xFF, 0xFF, c.withAlpha ? 0xFF : 0);
        planes.Mask(2, 0);
        planes.Set(16, 1, 0xC0, 0xB0, 0xA0, c.withAlpha ? 0xFF : 0);
        HICON icon = planes.Make();
        ASSERT_NE(icon, nullptr);
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = IconPixels(icon, width, height);
        ASSERT_EQ(width, IconPlanes::kWidth);
        ASSERT_EQ(height, IconPlanes::kHeight);
        EXPECT_EQ(pixels[0], c.first);
        EXPECT_EQ(pixels[1], c.second);
        EXPECT_EQ(pixels[2], c.masked);
        // Index 17 + 16 = 33 is the last pixel of the icon, so a wrong row length in the colours
        // would show here.
        EXPECT_EQ(pixels[IconPlanes::kWidth + 16], c.last);
        EXPECT_TRUE(DestroyIcon(icon));
        EXPECT_FALSE(PlatformTestIconPixels(icon, &width, &height, nullptr, 0));
        // Clears the last error, so the code checked below must come from this DestroyIcon.
        SetLastError(0);
        EXPECT_FALSE(DestroyIcon(icon));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_ICON_HANDLE);
    }
}

TEST(WindowIcon, BadShapesAndOtherFormatsAreRefused)
{
    // Large enough for the widest shape tried, 257 pixels of 4 bytes, so the refusal cannot be put
    // down to a short buffer.
    std::vector<BYTE> plane(257 * 4, 0);
    // Each row breaks one rule: zero width, zero height, a width of 257, no mask, 24-bit colours,
    // two planes.
    const struct {
        int width, height;
        BYTE planes, bits;
        bool withMask;
    } refused[] = {
        {0, 8, 1, 32, true},  {8, 0, 1, 32, true}, {257, 1, 1, 32, true},
        {8, 1, 1, 32, false}, {8, 1, 1, 24, true}, {8, 1, 2, 32, true},
    };
    for (const auto& r : refused) {
        // The BYTE fields are widened to int because a stream would print them as characters.
        SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << " " << int{r.planes} << "x" << int{r.bits});
        SetLastError(0);
        EXPECT_EQ(
            CreateIcon(nullptr, r.width, r.height, r.planes, r.bits, r.withMask ? plane.data() : nullptr, plane.data()),
            nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(WindowIcon, AWindowShowsItsClassIconUntilOneIsSet)
{
    // One set of planes makes three icons with equal pixels but distinct handles, so the checks
    // below tell them apart by handle.
    IconPlanes planes;
    HICON classIcon = planes.Make();
    HICON big = planes.Make();
    HICON small = planes.Make();
    ASSERT_TRUE(classIcon && big && small);

    WNDCLASSA withIcon{};
    withIcon.lpfnWndProc = &PlainProc;
    withIcon.lpszClassName = "IconTestWithIcon";
    withIcon.hIcon = classIcon;
    ASSERT_NE(RegisterClassA(&withIcon), 0);
    // A copy, so the two classes differ just in name and icon.
    WNDCLASSA without = withIcon;
    without.lpszClassName = "IconTestWithout";
    without.hIcon = nullptr;
    ASSERT_NE(RegisterClassA(&without), 0);

    HWND bare = CreateWindowExA(0, "IconTestWithout", "", 0, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(PlatformTestWindowIcon(bare), nullptr);

    HWND window = CreateWindowExA(0, "IconTestWithIcon", "", 0, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(PlatformTestWindowIcon(window), classIcon);
    EXPECT_EQ(SendMessageA(window, WM_GETICON, ICON_BIG, 0), 0);  // the class's is not a given one

    // Small, then big: the big one is shown first; each message returns the previous.
    EXPECT_EQ(SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small)), 0);
    EXPECT_EQ(PlatformTestWindowIcon(window), small);
    EXPECT_EQ(SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
    EXPECT_EQ(PlatformTestWindowIcon(window), big);
    EXPECT_EQ(SendMessageA(window, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(big));
    EXPECT_EQ(SendMessageA(window, WM_GETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(small));
    // Null takes each back, down to the class's icon.
    EXPECT_EQ(SendMessageA(window, WM_SETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(big));
    EXPECT_EQ(PlatformTestWindowIcon(window), small);
    EXPECT_EQ(SendMessageA(window, WM_SETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(small));
    EXPECT_EQ(PlatformTestWindowIcon(window), classIcon);
    // Another kind of icon is not one the window has.
    EXPECT_EQ(SendMessageA(window, WM_SETICON, 7, reinterpret_cast<LPARAM>(big)), 0);
    EXPECT_EQ(PlatformTestWindowIcon(window), classIcon);

    // Windows go first, then their classes, and the icons last, because a class or window may
    // still refer to them.
    DestroyWindow(window);
    DestroyWindow(bare);
    EXPECT_EQ(PlatformTestWindowIcon(window), nullptr);
    UnregisterClassA("IconTestWithIcon", nullptr);
    UnregisterClassA("IconTestWithout", nullptr);
    // Success here shows that destroying the windows and classes left the icons to their creator.
    for (HICON icon : {classIcon, big, small})
        EXPECT_TRUE(DestroyIcon(icon));
}

}  // namespace

// The stock error icon: a red disc with a white cross, shared (loading it again gives the
// same icon, and destroying it leaves it); other names are not known.
TEST(WindowIcon, TheStockErrorIconIsARedDiscWithAWhiteCross)
{
    HICON error = LoadIconA(nullptr, IDI_ERROR);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(LoadIconA(nullptr, IDI_HAND), error);
    // Destroying a shared icon reports success but has no effect, as the next load shows by
    // returning the same handle.
    EXPECT_TRUE(DestroyIcon(error));
    EXPECT_EQ(LoadIconA(nullptr, IDI_ERROR), error);

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels(32 * 32);
    ASSERT_TRUE(PlatformTestIconPixels(error, &width, &height, pixels.data(), static_cast<int>(pixels.size())));
    ASSERT_EQ(width, 32);
    ASSERT_EQ(height, 32);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * 32 + x)]; };
    EXPECT_EQ(at(0, 0) >> 24, 0u) << "the corners are transparent";
    EXPECT_EQ(at(16, 16), 0xFFFFFFFFu) << "the cross's middle is white";
    // Ten rows above the middle, where the disc shows. Its colour is checked by range, strong red
    // with little green and blue, so the exact shade may vary.
    const uint32_t disc = at(16, 6);  // between the cross's arms
    EXPECT_EQ(disc >> 24, 0xFFu);
    EXPECT_GT((disc >> 16) & 0xFF, 0xC0u);
    EXPECT_LT((disc >> 8) & 0xFF, 0x40u);
    EXPECT_LT(disc & 0xFF, 0x40u);

    SetLastError(0);
    // Stock names are numbers carried in the pointer; this one is not known here and must be
    // refused, not read as text.
    EXPECT_EQ(LoadIconA(nullptr, reinterpret_cast<const char*>(static_cast<uintptr_t>(32512))), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}
