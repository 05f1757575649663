// A frame GL drew goes to the screen inside GL, in a window (a blit onto the primary)
// and in full screen (a blit onto the back buffer, then a flip): neither the render
// target nor the surface shown is read back, and yet the frame shown, a small part read
// from the screen and a part written onto it (what a software cursor does) are exact.
// Headless, and (with a desktop: LUMO_DISPLAY_TESTS=1) in a window of the host's video
// system, which GL draws itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DisplayFixture.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/modules.h"
#include "platform/testing.h"

namespace {

struct Format {
    const char* name;
    DWORD bits, red, green, blue;
};

// Position of the lowest set bit: 0x07E0 gives 5. An empty mask gives 32, and the range test comes
// first so that the shift itself never reaches 32.
int Shift(DWORD mask)
{
    int s = 0;
    while (s < 32 && !(mask & (1u << s)))
        ++s;
    return s;
}

int Bits(DWORD mask)
{
    int n = 0;
    // Each step clears the lowest set bit, so 0xF800 takes five rounds and gives 5.
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}

// A 0x00RRGGBB colour stored in the format, and a stored pixel as 0x00RRGGBB (short
// channels repeat their top bits below).
uint32_t Store(uint32_t rgb, const Format& f)
{
    uint32_t v = 0;
    int from = 16;
    for (DWORD mask : {f.red, f.green, f.blue}) {
        const uint32_t c = (rgb >> from) & 0xFF;
        // Low bits that don't fit are cut off. In 565, 0x20C040 has red 0x20 >> 3 = 4, green 0xC0
        // >> 2 = 0x30 and blue 0x40 >> 3 = 8, which makes 0x2608. Channels must have at most 8
        // bits, or the shift count would be negative.
        v |= ((c >> (8 - Bits(mask))) << Shift(mask)) & mask;
        from -= 8;
    }
    return v;
}

uint32_t Load(uint32_t v, const Format& f)
{
    uint32_t rgb = 0;
    int to = 16;
    for (DWORD mask : {f.red, f.green, f.blue}) {
        const int bits = Bits(mask);
        uint32_t c = ((v & mask) >> Shift(mask)) << (8 - bits);
        // Repeating the top bits makes a full channel come out as full: 0x1F becomes 0xF8, then
        // 0xFF. The 0x2608 above loads as 0x21C342. With 8 bits the shift gives zero and the
        // channel is unchanged.
        c |= c >> bits;
        rgb |= (c & 0xFF) << to;
        to -= 8;
    }
    return rgb;
}

// The colour a test should expect after a trip through the format: 0x20C040 becomes 0x21C342 in
// 565 and stays the same in 32 bits.
uint32_t Shown(uint32_t rgb, const Format& f) { return Load(Store(rgb, f), f); }

// A surface's pixels as 0x00RRGGBB, locked for reading.
std::vector<uint32_t> Pixels(IDirectDrawSurface* s, const Format& f)
{
    DDSURFACEDESC desc{};
    desc.dwSize = kDDSurfaceDescSize;
    std::vector<uint32_t> out;
    EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    // The descriptor starts zeroed, so a failed lock that sets no pointer returns an empty vector,
    // which then fails the caller's comparison.
    if (!desc.lpSurface)
        return out;
    for (DWORD y = 0; y < desc.dwHeight; ++y)
        for (DWORD x = 0; x < desc.dwWidth; ++x) {
            // Rows are found by pitch, but the output is packed, with exactly dwWidth entries per
            // row.
            const auto* p = static_cast<const uint8_t*>(desc.lpSurface) + y * static_cast<DWORD>(desc.lPitch);
            uint32_t v = 0;
            // Copies two or four bytes into the low end of v, which relies on little-endian order.
            std::memcpy(&v, p + x * (f.bits / 8), f.bits / 8);
            out.push_back(Load(v, f));
        }
    s->Unlock(nullptr);
    return out;
}

// Reads the platform's counter of transfers from GL to memory for this surface; the upload count
// is required by the call but not used.
DWORD ReadBacks(IDirectDrawSurface* s)
{
    DWORD readBacks = 0, uploads = 0;
    PlatformTestSurfaceTransfers(s, &readBacks, &uploads);
    return readBacks;
}

// Each pass draws two colour halves with the device, shows them, saves and overwrites a small
// rectangle as a software cursor would, and then compares the shown frame and the surface memory
// with computed pixels. The order matters: the read-back counters are checked before the test
// itself asks for the frame.
TEST(ScreenPicture, AFrameGLDrewIsShownWithoutReadingItBack)
{
    DisplayTest::SoftwareGL allowed{"1"};
    // With a desktop the whole test runs there (GL is made once, on one video system).
    const char* desktop = std::getenv("LUMO_DISPLAY_TESTS");
    const bool host = desktop && std::string(desktop) == "1";
    PlatformTestSetHeadless(host ? FALSE : TRUE);
    if (!PlatformTestGLAvailable())
        GTEST_SKIP() << "no GL in this process";
    // One format loses low colour bits and the other keeps all of them, so both the rounding and
    // the exact path are compared.
    const Format kFormats[] = {{"565", 16, 0xF800, 0x07E0, 0x001F}, {"X8R8G8B8", 32, 0xFF0000, 0xFF00, 0xFF}};
    constexpr int kWidth = 64, kHeight = 48;
    // The rectangle is 12 by 10 and crosses the middle at x = 32: four columns lie on the left
    // colour and eight on the right, so a sideways shift would show.
    const RECT kCursor{28, 10, 40, 20};
    constexpr uint32_t kLeft = 0x20C040, kRight = 0xF08010, kCursorColour = 0x0000FF;
    HMODULE module = LoadLibraryA("ddraw.dll");
    auto create = reinterpret_cast<DirectDrawCreateExProc>(GetProcAddress(module, "DirectDrawCreateEx"));
    ASSERT_NE(create, nullptr);
    for (const bool fullScreen : {false, true})
        for (const Format& f : kFormats) {
            // A host window in full screen covers the desktop: its picture is scaled.
            if (host && fullScreen)
                continue;
            SCOPED_TRACE(std::string(f.name) + (fullScreen ? " full screen" : " in a window") +
                         (host ? " with a host" : ""));
            PlatformTestResetDirectDraw();
            // Desktop, window and render target share one size, so window coordinates equal
            // desktop coordinates and no blit scales.
            PlatformTestSetDesktopSize(kWidth, kHeight);
            PlatformTestSetDesktopFormat(f.bits, f.red, f.green, f.blue);
            // The mode format gets the same masks, so the full-screen pass stores pixels in the
            // layout that Store and Load assume.
            PlatformTestSetModeFormat(f.bits, f.red, f.green, f.blue);
            HWND window = DisplayTest::MakeWindow(0, 0, kWidth, kHeight);
            void* object = nullptr;
            ASSERT_EQ(create(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
            auto* ddraw7 = static_cast<IDirectDraw7*>(object);
            // Surfaces are made through the older interface, because the helpers take
            // IDirectDrawSurface and DDSURFACEDESC; the version 7 object is kept for Direct3D.
            ASSERT_EQ(ddraw7->QueryInterface(IID_IDirectDraw, &object), DD_OK);
            auto* ddraw = static_cast<IDirectDraw*>(object);
            auto make = [&](int w, int h, DWORD caps) {
                DDSURFACEDESC desc{};
                desc.dwSize = kDDSurfaceDescSize;
                desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
                desc.dwWidth = static_cast<DWORD>(w);
                desc.dwHeight = static_cast<DWORD>(h);
                desc.ddsCaps.dwCaps = caps;
                // A flipping primary needs a back buffer count, and the flag tells DirectDraw that
                // the field is filled in.
                if (caps & DDSCAPS_FLIP) {
                    desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
                    desc.dwBackBufferCount = 1;
                }
                IDirectDrawSurface* s = nullptr;
                // A failed creation is reported here, and the callers check for null before they
                // use the surface.
                EXPECT_EQ(ddraw->CreateSurface(&desc, &s, nullptr), DD_OK);
                return s;
            };
            IDirectDrawSurface *primary = nullptr, *back = nullptr;
            if (fullScreen) {
                // Exclusive access comes first, then the mode, then the primary, so that the flip
                // chain is made in the final mode.
                ASSERT_EQ(ddraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
                ASSERT_EQ(ddraw->SetDisplayMode(kWidth, kHeight, f.bits), DD_OK);
                primary = make(0, 0, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX);
                ASSERT_NE(primary, nullptr);
                DDSCAPS caps{DDSCAPS_BACKBUFFER};
                // The back buffer is the one created along with the primary. The call adds a
                // reference, which the cleanup below releases.
                ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
            } else {
                ASSERT_EQ(ddraw->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
                primary = make(0, 0, DDSCAPS_PRIMARYSURFACE);
                ASSERT_NE(primary, nullptr);
            }
            // The 3DDEVICE capability lets the surface serve as a render target for CreateDevice.
            IDirectDrawSurface* target = make(kWidth, kHeight, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
            IDirectDrawSurface* under = make(kCursor.right - kCursor.left, kCursor.bottom - kCursor.top,
                                             DDSCAPS_OFFSCREENPLAIN);
            ASSERT_TRUE(target && under);
            // Another interface to the same surface: CreateDevice takes version 7, while the blits
            // and counters go on using target.
            ASSERT_EQ(target->QueryInterface(IID_IDirectDrawSurface7, &object), DD_OK);
            auto* target7 = static_cast<IDirectDrawSurface7*>(object);
            ASSERT_EQ(ddraw7->QueryInterface(IID_IDirect3D7, &object), DD_OK);
            auto* d3d = static_cast<IDirect3D7*>(object);
            IDirect3DDevice7* device = nullptr;
            ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target7, &device), DD_OK);

            // The frame: a left half and a right half of two colours.
            D3DRECT left{0, 0, kWidth / 2, kHeight}, right{kWidth / 2, 0, kWidth, kHeight};
            ASSERT_EQ(device->BeginScene(), D3D_OK);
            // Clearing one rectangle per half gives GL content with sharp edges and known colours,
            // without vertices or render states.
            ASSERT_EQ(device->Clear(1, &left, D3DCLEAR_TARGET, 0xFF000000 | kLeft, 0, 0), D3D_OK);
            ASSERT_EQ(device->Clear(1, &right, D3DCLEAR_TARGET, 0xFF000000 | kRight, 0, 0), D3D_OK);
            ASSERT_EQ(device->EndScene(), D3D_OK);
            if (fullScreen) {
                ASSERT_EQ(back->Blt(nullptr, target, nullptr, DDBLT_WAIT, nullptr), DD_OK);
                // The flip makes the back buffer's picture the one that primary shows, so the
                // later blits through primary work on the new frame.
                ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
            } else {
                RECT place{0, 0, kWidth, kHeight};
                ASSERT_EQ(primary->Blt(&place, target, nullptr, DDBLT_WAIT, nullptr), DD_OK);
            }
            // The expected colour depends on x alone, since both halves run the full height: x =
            // 31 is left and x = 32 is right.
            auto frameAt = [&](int x) { return Shown(x < kWidth / 2 ? kLeft : kRight, f); };

            // What lies under the cursor, read from the screen, and the cursor put there.
            RECT cursor = kCursor;
            // A partial blit from the screen, as a cursor makes to save its background. Pixels
            // then locks the small surface, not the primary, so the primary needs no read-back.
            ASSERT_EQ(under->Blt(nullptr, primary, &cursor, DDBLT_WAIT, nullptr), DD_OK);
            const std::vector<uint32_t> saved = Pixels(under, f);
            std::vector<uint32_t> expectedUnder;
            for (LONG y = kCursor.top; y < kCursor.bottom; ++y)
                for (LONG x = kCursor.left; x < kCursor.right; ++x)
                    expectedUnder.push_back(frameAt(x));
            EXPECT_EQ(saved, expectedUnder);
            DDBLTFX fx{};
            fx.dwSize = kDDBltFxSize;
            // A colour fill takes a value in the surface's own format: 0x0000FF becomes 0x001F in
            // 565.
            fx.dwFillColor = Store(kCursorColour, f);
            // The fill reuses the surface that held the background, which is possible because
            // saved already has a copy of it.
            ASSERT_EQ(under->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
            ASSERT_EQ(primary->Blt(&cursor, under, nullptr, DDBLT_WAIT, nullptr), DD_OK);
            // Checked here because the PlatformTestLastFrame call with a buffer below does bring
            // the frame back and would raise the primary's count.
            EXPECT_EQ(ReadBacks(target), 0u);
            EXPECT_EQ(ReadBacks(primary), 0u);

            std::vector<uint32_t> expected;
            // The expected frame is built row by row, in the order that the platform returns it;
            // the rectangle's right and bottom edges are exclusive.
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    expected.push_back(x >= kCursor.left && x < kCursor.right && y >= kCursor.top && y < kCursor.bottom
                                           ? Shown(kCursorColour, f)
                                           : frameAt(x));
            int width = 0, height = 0;
            // Without a buffer the call reports just the size, which is then used to size the
            // vector for the second call.
            ASSERT_TRUE(PlatformTestLastFrame(&width, &height, nullptr, 0));
            EXPECT_EQ(width, kWidth);
            EXPECT_EQ(height, kHeight);
            std::vector<uint32_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height));
            PlatformTestLastFrame(nullptr, nullptr, frame.data(), static_cast<int>(frame.size()));
            EXPECT_EQ(frame, expected);
            // Asked for, the frame came back from GL once; locked, the memory shows it.
            EXPECT_EQ(ReadBacks(primary), 1u);
            // Locking the primary reads its memory, which must match the frame, including the
            // cursor rectangle written after the first blit.
            std::vector<uint32_t> memory = Pixels(primary, f);
            if (host) {  // the desktop's primary: the window's part of it
                DDSURFACEDESC desc{};
                desc.dwSize = kDDSurfaceDescSize;
                // Pixels packs its rows, so the row step within memory is the surface width in
                // pixels and not its pitch. With a 1920 pixel wide desktop, row 2 starts at index
                // 3840.
                ASSERT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
                std::vector<uint32_t> part;
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x)
                        part.push_back(memory[static_cast<size_t>(y) * desc.dwWidth + static_cast<size_t>(x)]);
                memory = part;
            }
            EXPECT_EQ(memory, expected);

            // The device goes first, then the surfaces, then the DirectDraw interfaces they came
            // from, so nothing is released after what it depends on.
            device->Release();
            d3d->Release();
            target7->Release();
            // In a window there is no back buffer, so back is null and is passed over.
            for (IDirectDrawSurface* s : {under, target, back, primary})
                if (s)
                    s->Release();
            ddraw->Release();
            ddraw7->Release();
            DestroyWindow(window);
        }
    // The size and headless mode that other tests start from are put back, since this platform
    // state is shared by the process.
    PlatformTestResetDirectDraw();
    PlatformTestSetDesktopSize(1024, 768);
    PlatformTestSetHeadless(TRUE);
}

}  // namespace
