/*
 * Drives the cursor and caret calls and reads their effect back through the PlatformTest probes,
 * which report a pixel, the visibility or the caret's hide level as plain numbers. The current
 * cursor and the display counter outlive a single test, so the fixture resets them before and
 * after each one; the caret test destroys its own caret instead. Within a test the steps build on
 * one another: later expectations count on the cursor, counter or hide level that the earlier
 * calls left behind.
 */
#include "platform/cursor.h"
#include "platform/errors.h"
#include "platform/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class CursorArea : public ::testing::Test {
protected:
    void SetUp() override { PlatformTestResetCursors(); }
    void TearDown() override { PlatformTestResetCursors(); }
};

TEST_F(CursorArea, MonochromeCursorsReadBothMasksAndRefuseBadShapes)
{
    // 17 pixels wide: each row takes two 16-bit words, so pixel 16 starts the second.
    constexpr int kStride = 4;
    // A set AND bit with a clear XOR bit is transparent, so these fills start from an empty
    // cursor. The leftmost pixel is the highest bit: 0x3F clears the top two, for pixels 0 and 1.
    std::vector<uint8_t> andPlane(kStride * 2, 0xFF), xorPlane(kStride * 2, 0);
    andPlane[0] = 0x3F;            // (0, 0) and (1, 0) opaque
    xorPlane[0] = 0x40;            // (1, 0) white, (0, 0) black
    xorPlane[0] |= 0x20;           // (2, 0): transparent in AND, set in XOR: inverted
    andPlane[kStride + 2] = 0x7F;  // (16, 1) opaque black
    HCURSOR cursor = CreateCursor(nullptr, 16, 1, 17, 2, andPlane.data(), xorPlane.data());
    ASSERT_NE(cursor, nullptr);
    // Expected codes: 0 transparent, 1 black, 2 white, 3 inverted, -1 outside. Column 17 has bits
    // in the second word but is only padding.
    const struct {
        int x, y, pixel;
    } pixels[] = {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 0}, {16, 1, 1}, {15, 1, 0}, {17, 1, -1}};
    for (const auto& p : pixels)
        EXPECT_EQ(PlatformTestCursorPixel(cursor, p.x, p.y), p.pixel) << p.x << "," << p.y;

    // One thing is wrong in each row: an empty size, a width of 257, a hot spot outside the shape
    // (8 is already past a width of 8), or no AND plane.
    const struct {
        int hotX, hotY, width, height;
        bool planes;
    } refused[] = {
        {0, 0, 0, 8, true}, {0, 0, 8, 0, true},  {0, 0, 257, 8, true},
        {8, 0, 8, 8, true}, {0, -1, 8, 8, true}, {0, 0, 8, 8, false},
    };
    std::vector<uint8_t> big(2 * 257, 0);
    for (const auto& r : refused) {
        // Cleared so that the code left by the row before cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(CreateCursor(nullptr, r.hotX, r.hotY, r.width, r.height, r.planes ? big.data() : nullptr, big.data()),
                  nullptr)
            << r.width << "x" << r.height << " hot " << r.hotX << "," << r.hotY;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }

    // A destroyed cursor is gone; making it current changes nothing.
    EXPECT_EQ(SetCursor(cursor), nullptr);
    // The cursor is the current one here, so destroying it must also leave no current cursor.
    EXPECT_TRUE(DestroyCursor(cursor));
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_FALSE(DestroyCursor(cursor));
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(cursor), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_CURSOR_HANDLE);
    EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(CursorArea, SystemCursorsAreSharedAndTheDisplayCounterDecidesVisibility)
{
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    EXPECT_NE(LoadCursorA(nullptr, IDC_IBEAM), arrow);
    EXPECT_EQ(LoadCursorA(nullptr, MakeIntResourceA(1)), nullptr);
    EXPECT_EQ(LoadCursorA(reinterpret_cast<HINSTANCE>(0x400000), IDC_ARROW), nullptr);
    EXPECT_TRUE(DestroyCursor(arrow));  // shared: kept
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);

    // Being visible takes both a current cursor and a counter of at least 0. The counter starts at
    // 0, so two hides reach -2 and only the second show brings the cursor back.
    EXPECT_FALSE(PlatformTestCursorShown());
    SetCursor(arrow);
    EXPECT_TRUE(PlatformTestCursorShown());
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(PlatformTestCursorShown());
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_FALSE(PlatformTestCursorShown());
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(PlatformTestCursorShown());
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_FALSE(PlatformTestCursorShown());
}

TEST_F(CursorArea, TheCaretIsMadeHiddenCountsHidesAndBelongsToItsWindow)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "CaretTest";
    RegisterClassA(&windowClass);
    HWND owner = CreateWindowExA(0, "CaretTest", "", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND stranger = CreateWindowExA(0, "CaretTest", "", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);

    EXPECT_FALSE(SetCaretPos(1, 2));
    EXPECT_FALSE(ShowCaret(nullptr));
    EXPECT_FALSE(DestroyCaret());
    EXPECT_FALSE(CreateCaret(reinterpret_cast<HWND>(0x7FFF0), nullptr, 0, 0));

    // -1 means there is no caret, 0 a visible one, and higher values count the hides still to be
    // undone.
    auto hideLevel = [] {
        int level = -1;
        return PlatformTestCaretState(nullptr, nullptr, nullptr, nullptr, &level) ? level : -1;
    };
    ASSERT_TRUE(CreateCaret(owner, nullptr, 2, 14));
    EXPECT_EQ(hideLevel(), 1);
    EXPECT_TRUE(ShowCaret(owner));
    // The second show has nothing to undo and the level stays at 0. The stranger's hide is refused
    // without counting, so the two accepted hides below give exactly 2.
    EXPECT_TRUE(ShowCaret(owner));
    EXPECT_EQ(hideLevel(), 0);
    EXPECT_FALSE(HideCaret(stranger));
    EXPECT_TRUE(HideCaret(owner));
    EXPECT_TRUE(HideCaret(nullptr));
    EXPECT_EQ(hideLevel(), 2);
    EXPECT_TRUE(SetCaretPos(30, 40));
    POINT at{};
    EXPECT_TRUE(GetCaretPos(&at));
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 40);

    // A new caret replaces the old one, hidden again.
    ASSERT_TRUE(CreateCaret(stranger, nullptr, 0, 0));
    HWND holder = nullptr;
    ASSERT_TRUE(PlatformTestCaretState(&holder, &at, nullptr, nullptr, nullptr));
    EXPECT_EQ(holder, stranger);
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(hideLevel(), 1);
    EXPECT_TRUE(DestroyCaret());
    EXPECT_EQ(hideLevel(), -1);

    DestroyWindow(owner);
    DestroyWindow(stranger);
}

}  // namespace
