// The 2D surfaces' blits, fills and shown frames against a plain per-pixel reference
// (one read, one conversion through 0x00RRGGBB and one write per pixel) on seeded
// random pictures, sizes and rectangles in every pixel format a surface can take.
#include "platform/ddraw.h"
#include "platform/modules.h"
#include "platform/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's run time calls these hooks on every allocation and release
// (declared here: the compiler does not always ship the sanitizer's headers).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
// Defined only under the address sanitizer; without it the allocation test at the end skips
// itself.
#define LUMO_COUNTS_ALLOCATIONS 1
#endif

namespace {

// The bit count is that of a whole pixel, and the three masks say which of its bits hold each
// colour.
struct Format {
    const char* name;
    DWORD bits, red, green, blue;
};

// The BGR entries have the bit count of another entry but red and blue exchanged, so equal pixel
// sizes do not imply a plain copy. The allocation test picks entries 0 and 3 by index, so keep a
// 16-bit and a 32-bit format there.
const Format kFormats[] = {
    {"565", 16, 0xF800, 0x07E0, 0x001F},   {"555", 16, 0x7C00, 0x03E0, 0x001F},
    {"BGR16", 16, 0x001F, 0x07E0, 0xF800}, {"X8R8G8B8", 32, 0xFF0000, 0xFF00, 0xFF},
    {"BGR32", 32, 0xFF, 0xFF00, 0xFF0000}, {"24-bit", 24, 0xFF0000, 0xFF00, 0xFF},
};

// ---- The reference: the surfaces' first, pixel-at-a-time implementation ----

namespace Reference {

// An empty mask gives 0, the same as a mask starting at bit 0, so the conversions test for an
// empty mask before they call this.
int LowestBit(DWORD mask)
{
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i))
            return i;
    return 0;
}

int BitCount(DWORD mask)
{
    int n = 0;
    // Each step clears the lowest set bit, so the loop runs once per set bit: 0x07E0 takes 6
    // steps.
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}

// Widens each channel to 8 bits and packs them as 0x00RRGGBB. In 565 the value 0xF800 has red 31,
// which becomes 248 and then 255, so the result is 0xFF0000.
uint32_t ToRGB(uint32_t v, const DDPIXELFORMAT& f)
{
    auto channel = [v](DWORD mask) -> uint32_t {
        if (!mask)
            return 0;
        const int bits = BitCount(mask);
        uint32_t c = (v & mask) >> LowestBit(mask);
        uint32_t out = c << (8 - std::min(bits, 8));
        // Repeating the top bits in the freed low ones makes full intensity reach 255 and keeps 0
        // at 0. A 5-bit 16 becomes 128, then 128 | 4 = 132.
        if (bits < 8)
            out |= out >> bits;
        return out & 0xFF;
    };
    return (channel(f.dwRBitMask) << 16) | (channel(f.dwGBitMask) << 8) | channel(f.dwBBitMask);
}

// Cuts each 8-bit channel down to its mask's width without rounding, and leaves bits outside the
// masks 0. For 565, 0xFF8040 gives red 31, green 32 and blue 8, that is 0xFC08.
uint32_t FromRGB(uint32_t rgb, const DDPIXELFORMAT& f)
{
    auto channel = [](uint32_t c, DWORD mask) -> uint32_t {
        if (!mask)
            return 0;
        const int bits = BitCount(mask);
        return ((c >> (8 - std::min(bits, 8))) << LowestBit(mask)) & mask;
    };
    return channel((rgb >> 16) & 0xFF, f.dwRBitMask) | channel((rgb >> 8) & 0xFF, f.dwGBitMask) |
           channel(rgb & 0xFF, f.dwBBitMask);
}

// Decides between copying raw values and converting them. The difference shows even where no
// colour changes: a raw copy keeps the unused top byte of a 32-bit pixel, a conversion clears it.
bool SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b)
{
    return a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask &&
           a.dwBBitMask == b.dwBBitMask;
}

// A surface's memory as the reference sees it.
struct Picture {
    int width = 0;
    int height = 0;
    // Bytes from one row to the next, padding included, so it may exceed width times the pixel
    // size.
    LONG pitch = 0;
    DDPIXELFORMAT format{};
    // Whether a clipper is attached. Snapshot leaves it false, so a test that clips the surface
    // must set it here too.
    bool clipped = false;
    bool hasKey = false;
    DDCOLORKEY key{};
    // All rows at full pitch, so comparing two pictures compares the padding as well.
    std::vector<uint8_t> bytes;

    int BytesPerPixel() const { return static_cast<int>(format.dwRGBBitCount / 8); }
    // Returns the raw pixel value, not a colour. The copy through memcpy works at any alignment,
    // and three-byte pixels are put together lowest byte first.
    uint32_t Read(int x, int y) const
    {
        const uint8_t* p = bytes.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * BytesPerPixel();
        switch (BytesPerPixel()) {
        case 2: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 3: return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
        default: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        }
    }
    // The counterpart of Read. Two- and three-byte pixels store only the low bytes of the value,
    // which is how a fill colour with surplus high bits gets cut.
    void Write(int x, int y, uint32_t value)
    {
        uint8_t* p = bytes.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * BytesPerPixel();
        switch (BytesPerPixel()) {
        case 2: {
            const uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(p, &v, 2);
            break;
        }
        case 3:
            p[0] = static_cast<uint8_t>(value);
            p[1] = static_cast<uint8_t>(value >> 8);
            p[2] = static_cast<uint8_t>(value >> 16);
            break;
        default: std::memcpy(p, &value, 4); break;
        }
    }
};

// Trims the destination to the surface and takes the matching share off the source, so the visible
// part keeps its scale. With source 0..10 and destination -5..15 the ratio is 0.5: the 5 columns
// cut take 2.5, truncated to 2, off the source, leaving 2..10 onto 0..15. A destination wholly
// outside ends up with its edges crossed, which callers must expect.
void ClipToSurface(RECT& d, RECT& s, int width, int height)
{
    // Both ratios are taken before any edge moves; computed later, they would differ between the
    // first edge trimmed and the second.
    const double sx = d.right > d.left ? double(s.right - s.left) / (d.right - d.left) : 1.0;
    const double sy = d.bottom > d.top ? double(s.bottom - s.top) / (d.bottom - d.top) : 1.0;
    if (d.left < 0) {
        s.left += static_cast<LONG>(-d.left * sx);
        d.left = 0;
    }
    if (d.top < 0) {
        s.top += static_cast<LONG>(-d.top * sy);
        d.top = 0;
    }
    if (d.right > width) {
        s.right -= static_cast<LONG>((d.right - width) * sx);
        d.right = width;
    }
    if (d.bottom > height) {
        s.bottom -= static_cast<LONG>((d.bottom - height) * sy);
        d.bottom = height;
    }
}

// `source` may be `&dest`.
HRESULT Blt(Picture& dest, const RECT* destRect, Picture* source, const RECT* sourceRect, DWORD flags,
            const DDBLTFX* fx)
{
    RECT d = destRect ? *destRect : RECT{0, 0, dest.width, dest.height};
    // An empty rectangle is a success that draws nothing, an inverted one an error: left 5 and
    // right 5 give DD_OK, left 6 and right 5 give DDERR_INVALIDRECT.
    if (d.left >= d.right || d.top >= d.bottom)
        return d.left > d.right || d.top > d.bottom ? DDERR_INVALIDRECT : DD_OK;
    if (flags & DDBLT_COLORFILL) {
        // A fill has no source, so an all-zero rectangle stands in for it in the clipping and its
        // changed edges are ignored.
        RECT s{};
        if (dest.clipped)
            ClipToSurface(d, s, dest.width, dest.height);
        // Without a clipper a rectangle that sticks out is refused. With one, a rectangle wholly
        // outside has crossed edges by now, so the loops below do not run and the fill succeeds.
        if (d.left < 0 || d.top < 0 || d.right > dest.width || d.bottom > dest.height)
            return DDERR_INVALIDRECT;
        for (int y = d.top; y < d.bottom; ++y)
            for (int x = d.left; x < d.right; ++x)
                dest.Write(x, y, fx->dwFillColor);
        return DD_OK;
    }
    RECT s = sourceRect ? *sourceRect : RECT{0, 0, source->width, source->height};
    // The source rectangle must be non-empty and lie inside the source even when the destination
    // has a clipper, so this comes before the clipping changes it.
    if (s.left < 0 || s.top < 0 || s.right > source->width || s.bottom > source->height || s.left >= s.right ||
        s.top >= s.bottom)
        return DDERR_INVALIDRECT;
    if (dest.clipped)
        ClipToSurface(d, s, dest.width, dest.height);
    if (d.left < 0 || d.top < 0 || d.right > dest.width || d.bottom > dest.height)
        return DDERR_INVALIDRECT;
    // Clipping may have left nothing to draw. Returning here also keeps the divisions by dw and dh
    // below away from zero.
    if (d.left >= d.right || d.top >= d.bottom || s.left >= s.right || s.top >= s.bottom)
        return DD_OK;
    const bool keyed = (flags & DDBLT_KEYSRC) != 0;
    // Checked after the rectangles, so a keyed blit that is clipped away entirely succeeds even if
    // the source has no key.
    if (keyed && !source->hasKey)
        return DDERR_NOCOLORKEY;
    const uint32_t keyLow = source->key.dwColorSpaceLowValue, keyHigh = source->key.dwColorSpaceHighValue;
    const bool same = SameFormat(dest.format, source->format);
    const int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
    const Picture from = *source;  // a copy: the rectangles of a surface onto itself may overlap
    for (int y = 0; y < dh; ++y) {
        // Picks the nearest source row, rounding down, with 64 bits so that the product cannot
        // overflow. The columns work alike: 3 source pixels across 7 give 0, 0, 0, 1, 1, 2, 2.
        const int sy = static_cast<int>(static_cast<int64_t>(y) * sh / dh);
        for (int x = 0; x < dw; ++x) {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * sw / dw);
            uint32_t v = from.Read(s.left + sx, s.top + sy);
            // The key is a range with both ends included and is compared with the raw source
            // value, before any conversion. A match leaves the destination pixel as it was.
            if (keyed && v >= keyLow && v <= keyHigh)
                continue;
            if (!same)
                v = FromRGB(ToRGB(v, from.format), dest.format);
            dest.Write(d.left + x, d.top + y, v);
        }
    }
    return DD_OK;
}

}  // namespace Reference

// ---- The surfaces under test ----

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Gives each test its own DirectDraw object and cleans up after it. Make enters surfaces in the
// list that TearDown releases, so a test that releases one itself must take it off the list first,
// and one that destroys the window must set the handle back to null.
class Surfaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformTestResetDirectDraw();
        HMODULE module = LoadLibraryA("ddraw.dll");
        ASSERT_NE(module, nullptr);
        auto create = reinterpret_cast<DirectDrawCreateProc>(GetProcAddress(module, "DirectDrawCreate"));
        ASSERT_NE(create, nullptr);
        ASSERT_EQ(create(nullptr, &ddraw, nullptr), DD_OK);
        ASSERT_EQ(ddraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    }
    void TearDown() override
    {
        // Surfaces go before the object that created them, and the window last, because the
        // cooperative level may still refer to it.
        for (IDirectDrawSurface* s : surfaces)
            s->Release();
        if (ddraw)
            ddraw->Release();
        if (window)
            DestroyWindow(window);
        PlatformTestResetDirectDraw();
        // Desktop size and headless mode outlive the fixture, so they are set again here for
        // whichever test runs next, even after an assertion cut this one short.
        PlatformTestSetDesktopSize(1024, 768);
        PlatformTestSetHeadless(TRUE);
    }

    void OpenWindow(int x, int y, int width, int height)
    {
        // A class name can be registered only once per process, while this helper runs many times;
        // the static runs the registration on the first call and keeps its result.
        static const bool registered = [] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = &WindowProc;
            windowClass.lpszClassName = "SurfacesTest";
            return RegisterClassA(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        window = CreateWindowExA(0, "SurfacesTest", "surfaces", WS_POPUP, x, y, width, height, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }

    // A plain surface of the format, or the primary (and its back buffer) of the
    // current mode when caps say so.
    IDirectDrawSurface* Make(const Format& f, int width, int height, DWORD caps = DDSCAPS_OFFSCREENPLAIN)
    {
        // The description below names no pixel format; the surface takes it from the desktop
        // format set here, which lets consecutive calls make surfaces of different formats.
        PlatformTestSetDesktopFormat(f.bits, f.red, f.green, f.blue);
        DDSURFACEDESC desc{};
        desc.dwSize = kDDSurfaceDescSize;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = static_cast<DWORD>(width);
        desc.dwHeight = static_cast<DWORD>(height);
        desc.ddsCaps.dwCaps = caps;
        // A flipping primary brings one back buffer with it, which the caller fetches with
        // GetAttachedSurface.
        if (caps & DDSCAPS_FLIP) {
            desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
            desc.dwBackBufferCount = 1;
        }
        IDirectDrawSurface* s = nullptr;
        EXPECT_EQ(ddraw->CreateSurface(&desc, &s, nullptr), DD_OK) << f.name;
        // The list takes over the reference, so callers use the pointer without releasing it.
        if (s)
            surfaces.push_back(s);
        return s;
    }

    // Copies a surface's whole memory, layout and source colour key into a Picture that the
    // reference code can work on. The copy is made while the surface is locked, as the pointer is
    // good only until Unlock.
    static Reference::Picture Snapshot(IDirectDrawSurface* s)
    {
        Reference::Picture p;
        DDSURFACEDESC desc{};
        desc.dwSize = kDDSurfaceDescSize;
        EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        p.width = static_cast<int>(desc.dwWidth);
        p.height = static_cast<int>(desc.dwHeight);
        p.pitch = desc.lPitch;
        p.format = desc.ddpfPixelFormat;
        const auto* bytes = static_cast<const uint8_t*>(desc.lpSurface);
        p.bytes.assign(bytes, bytes + static_cast<size_t>(desc.lPitch) * desc.dwHeight);
        s->Unlock(nullptr);
        DDCOLORKEY key{};
        // A failing GetColorKey is how a surface without a key shows itself.
        p.hasKey = s->GetColorKey(DDCKEY_SRCBLT, &key) == DD_OK;
        p.key = key;
        return p;
    }

    // Random bytes, or (with a palette) pixels drawn from a few values so that colour
    // keys meet them.
    static void Fill(IDirectDrawSurface* s, std::mt19937& random, const std::vector<uint32_t>& palette = {})
    {
        DDSURFACEDESC desc{};
        desc.dwSize = kDDSurfaceDescSize;
        ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        auto* bytes = static_cast<uint8_t*>(desc.lpSurface);
        const int bpp = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
        // The padding at the row ends gets random bytes too, so a blit that writes past the width
        // shows up in the comparison.
        for (size_t i = 0; i < static_cast<size_t>(desc.lPitch) * desc.dwHeight; ++i)
            bytes[i] = static_cast<uint8_t>(random());
        if (!palette.empty())
            for (DWORD y = 0; y < desc.dwHeight; ++y)
                for (DWORD x = 0; x < desc.dwWidth; ++x) {
                    // Overwrites just the pixels and leaves the padding random. The low bpp bytes
                    // of the value come first in memory on a little-endian machine.
                    const uint32_t v = palette[random() % palette.size()];
                    std::memcpy(bytes + y * desc.lPitch + x * bpp, &v, static_cast<size_t>(bpp));
                }
        s->Unlock(nullptr);
    }

    void Clip(IDirectDrawSurface* s)
    {
        IDirectDrawClipper* clipper = nullptr;
        ASSERT_EQ(ddraw->CreateClipper(0, &clipper, nullptr), DD_OK);
        s->SetClipper(clipper);
        // The surface holds its own reference to the clipper, so the one from CreateClipper can
        // go.
        clipper->Release();
    }

    IDirectDraw* ddraw = nullptr;
    HWND window = nullptr;
    // One reference per entry, released in TearDown.
    std::vector<IDirectDrawSurface*> surfaces;
};

// Both ends are included, and low must not exceed high.
int Between(std::mt19937& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

// A rectangle inside width x height, or (when `loose`) one that may stick out of it.
RECT RandomRect(std::mt19937& random, int width, int height, bool loose)
{
    // The rectangle is never empty, since right and bottom start one past left and top. Loose ones
    // begin up to 6 pixels before the surface and end up to 6 after it, so one from -6 to -2 lies
    // wholly outside.
    const int margin = loose ? 6 : 0;
    const int left = Between(random, -margin, width - 1), top = Between(random, -margin, height - 1);
    const int right = Between(random, left + 1, width + margin), bottom = Between(random, top + 1, height + margin);
    return RECT{left, top, right, bottom};
}

std::string Describe(const RECT* r)
{
    if (!r)
        return "whole";
    return std::to_string(r->left) + "," + std::to_string(r->top) + "-" + std::to_string(r->right) + "," +
           std::to_string(r->bottom);
}

TEST_F(Surfaces, BlitsMatchTheReferenceInEveryFormatPairSizeAndRectangle)
{
    // A fixed seed makes a failing trial come back with the same sizes, pixels and rectangles on
    // the next run.
    std::mt19937 random(20261217);
    for (const Format& sourceFormat : kFormats)
        for (const Format& destFormat : kFormats) {
            SCOPED_TRACE(std::string(sourceFormat.name) + " onto " + destFormat.name);
            for (int trial = 0; trial < 48; ++trial) {
                // The remainders of the trial number mix the conditions. Trials 7, 15, 23 and so
                // on blit a surface onto itself, and all of these are also clipped and stretched.
                // Comparing addresses works because both loops refer to entries of the same array.
                const bool self = trial % 8 == 7 && &sourceFormat == &destFormat;
                const bool keyed = trial % 3 == 1;
                const bool clipped = trial % 4 >= 2;
                const bool stretched = trial % 2 == 1;
                // Whole surface onto a whole surface of its size: rows may form one block.
                const bool sameSize = trial % 12 == 0 && trial > 0;
                // Sources one pixel wide or high come up regularly, as the edge case for scaling
                // and row handling.
                const int sw = trial % 5 == 0 ? 1 : Between(random, 1, 37);
                const int sh = trial % 7 == 0 ? 1 : Between(random, 1, 19);
                IDirectDrawSurface* source = Make(sourceFormat, sw, sh);
                // Trials 12, 24 and 36 use equal sizes; their numbers also make them unkeyed,
                // unclipped and unstretched, so they are plain whole-surface copies.
                IDirectDrawSurface* dest = self ? source
                                           : sameSize
                                               ? Make(destFormat, sw, sh)
                                               : Make(destFormat, Between(random, 1, 41), Between(random, 1, 23));
                ASSERT_TRUE(source && dest);
                std::vector<uint32_t> palette;
                // Palette values are cut to the pixel size, so they compare equal to what is read
                // back. 32 bits need their own mask because shifting a 32-bit 1 by 32 is
                // undefined.
                if (keyed)
                    for (int i = 0; i < 3; ++i)
                        palette.push_back(static_cast<uint32_t>(random()) &
                                          (sourceFormat.bits == 32 ? 0xFFFFFFFFu : (1u << sourceFormat.bits) - 1));
                Fill(source, random, palette);
                if (!self)
                    Fill(dest, random);
                if (keyed) {
                    // Two of the three palette values bound the key, so some pixels are left out,
                    // while the third value may fall outside and be drawn. Even trials narrow the
                    // range to the lower value alone.
                    DDCOLORKEY key{std::min(palette[0], palette[1]), std::max(palette[0], palette[1])};
                    if (trial % 2 == 0)
                        key.dwColorSpaceHighValue = key.dwColorSpaceLowValue;
                    source->SetColorKey(DDCKEY_SRCBLT, &key);
                }
                if (clipped)
                    Clip(dest);

                // Taken after filling and setting the key but before the blit, so the reference
                // and the surface start from the same bytes.
                Reference::Picture refSource = Snapshot(source), refDest = Snapshot(dest);
                refDest.clipped = clipped;
                RECT sourceRect = RandomRect(random, sw, sh, false);
                RECT destRect{};
                const int sourceWidth = sourceRect.right - sourceRect.left;
                const int sourceHeight = sourceRect.bottom - sourceRect.top;
                if (stretched) {
                    // Only with a clipper may a stretched target stick out.
                    destRect = RandomRect(random, refDest.width, refDest.height, clipped);
                } else {
                    // The lower bound of 0 keeps the range valid when the source rectangle is
                    // larger than the target. A 30-wide rectangle on a 10-wide unclipped surface
                    // then ends at 30, and both sides must refuse it with DDERR_INVALIDRECT.
                    const int x = Between(random, clipped ? -4 : 0, std::max(0, refDest.width - sourceWidth));
                    const int y = Between(random, clipped ? -4 : 0, std::max(0, refDest.height - sourceHeight));
                    destRect = RECT{x, y, x + sourceWidth, y + sourceHeight};
                }
                if (sameSize)
                    destRect = RECT{0, 0, sw, sh};
                // A null source rectangle means the whole source. Outside the equal-size trials
                // the target still has the size drawn for sourceRect, so such a blit usually
                // scales even when it is not marked as stretched.
                const bool wholeSource = trial % 11 == 3 || sameSize;
                RECT* sourceArg = wholeSource ? nullptr : &sourceRect;
                const DWORD flags = DDBLT_WAIT | (keyed ? DDBLT_KEYSRC : 0);
                // For a blit onto itself the reference gets refDest on both sides as well, so it
                // also has to cope with overlap.
                const HRESULT expected =
                    Reference::Blt(refDest, &destRect, self ? &refDest : &refSource, sourceArg, flags, nullptr);
                const HRESULT got = dest->Blt(&destRect, source, sourceArg, flags, nullptr);
                SCOPED_TRACE("trial " + std::to_string(trial) + ": " + Describe(sourceArg) + " of " +
                             std::to_string(sw) + "x" + std::to_string(sh) + " to " + Describe(&destRect) + " of " +
                             std::to_string(refDest.width) + "x" + std::to_string(refDest.height) +
                             (keyed ? " keyed" : "") + (clipped ? " clipped" : "") + (self ? " onto itself" : ""));
                EXPECT_EQ(got, expected);
                // Whole rows, padding included: nothing outside the rectangle changes.
                ASSERT_EQ(Snapshot(dest).bytes, refDest.bytes);
            }
        }
}

// A copy in place can destroy its own source. In the first move below, row 0 lands on row 3; going
// from the top down, row 3 would be overwritten before it is read for row 6.
TEST_F(Surfaces, AnOverlappingBlitOntoItselfReadsThePictureAsItWasBefore)
{
    std::mt19937 random(7);
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.name);
        IDirectDrawSurface* s = Make(f, 33, 17);
        ASSERT_NE(s, nullptr);
        // Down, up, left, right by a few pixels, and a stretch over itself.
        const RECT moves[][2] = {
            {{0, 0, 30, 14}, {2, 3, 32, 17}}, {{2, 3, 32, 17}, {0, 0, 30, 14}}, {{3, 0, 33, 17}, {0, 0, 30, 17}},
            {{0, 0, 30, 17}, {3, 0, 33, 17}}, {{5, 5, 20, 12}, {0, 0, 33, 17}},
        };
        for (const auto& move : moves) {
            // New contents for each move, so an earlier mismatch cannot carry over into the next
            // comparison.
            Fill(s, random);
            Reference::Picture ref = Snapshot(s);
            RECT from = move[0], to = move[1];
            EXPECT_EQ(Reference::Blt(ref, &to, &ref, &from, DDBLT_WAIT, nullptr), DD_OK);
            EXPECT_EQ(s->Blt(&to, s, &from, DDBLT_WAIT, nullptr), DD_OK);
            EXPECT_EQ(Snapshot(s).bytes, ref.bytes) << Describe(&from) << " to " << Describe(&to);
        }
    }
}

// Odd trials attach a clipper and let the rectangle stick out of the surface; even trials have
// none and stay inside it.
TEST_F(Surfaces, ColourFillsMatchTheReference)
{
    std::mt19937 random(11);
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.name);
        for (int trial = 0; trial < 24; ++trial) {
            const bool clipped = trial % 2 == 1;
            IDirectDrawSurface* s = Make(f, Between(random, 1, 29), Between(random, 1, 13));
            ASSERT_NE(s, nullptr);
            Fill(s, random);
            if (clipped)
                Clip(s);
            Reference::Picture ref = Snapshot(s);
            ref.clipped = clipped;
            RECT r = RandomRect(random, ref.width, ref.height, clipped);
            DDBLTFX fx{};
            fx.dwSize = kDDBltFxSize;
            // All 32 bits are random: 16- and 24-bit surfaces must drop the high ones, while
            // 32-bit surfaces must store even the byte that carries no colour.
            fx.dwFillColor = static_cast<DWORD>(random());
            EXPECT_EQ(s->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx),
                      Reference::Blt(ref, &r, nullptr, nullptr, DDBLT_COLORFILL, &fx))
                << Describe(&r);
            ASSERT_EQ(Snapshot(s).bytes, ref.bytes) << Describe(&r);
        }
    }
}

// The frame shown: the window's part of the primary, pixel by pixel as 0x00RRGGBB.
std::vector<uint32_t> ExpectedFrame(const Reference::Picture& primary, RECT area)
{
    // The window's place is in desktop coordinates, and the parts beyond the primary are left out
    // of the frame, not padded. A window at -4..20 therefore yields 20 columns.
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, primary.width);
    area.bottom = std::min<LONG>(area.bottom, primary.height);
    std::vector<uint32_t> frame;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            frame.push_back(Reference::ToRGB(primary.Read(x, y), primary.format));
    // Rows follow one another from the top without padding; an area with nothing visible gives an
    // empty frame.
    return frame;
}

// Asks for the size first and for the pixels second, once the buffer is large enough. The sizes
// start at 0, so if nothing was shown the result is empty.
std::vector<uint32_t> LastFrame(int& width, int& height)
{
    width = height = 0;
    EXPECT_TRUE(PlatformTestLastFrame(&width, &height, nullptr, 0));
    std::vector<uint32_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height));
    PlatformTestLastFrame(nullptr, nullptr, frame.data(), static_cast<int>(frame.size()));
    return frame;
}

// Headless, then with a host window (the platform's dummy video driver), whose surface
// takes the frame itself when the window lies inside the desktop.
TEST_F(Surfaces, AWindowShowsItsPartOfThePrimaryInEveryFormat)
{
    std::mt19937 random(3);
    PlatformTestSetDesktopSize(57, 31);
    // Windows at odd places: inside, over the right and bottom edges, one pixel wide.
    const RECT places[] = {{0, 0, 57, 31}, {3, 5, 40, 22}, {-4, 7, 20, 40}, {50, -3, 70, 9}, {9, 9, 10, 30}};
    constexpr size_t kPlaces = std::size(places);
    // The first pass over the places runs headless, the second with a host window.
    for (size_t run = 0; run < 2 * kPlaces; ++run) {
        const RECT& place = places[run % kPlaces];
        const bool host = run >= kPlaces;
        PlatformTestSetHeadless(host ? FALSE : TRUE);
        OpenWindow(place.left, place.top, place.right - place.left, place.bottom - place.top);
        // Ties DirectDraw to this window, whose place then decides which part of the primary is
        // shown.
        ASSERT_EQ(ddraw->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
        for (const Format& f : kFormats) {
            SCOPED_TRACE(std::string(f.name) + " window " + Describe(&place) + (host ? " with a host" : ""));
            // No size is given: a primary takes the desktop's.
            IDirectDrawSurface* primary = Make(f, 0, 0, DDSCAPS_PRIMARYSURFACE);
            IDirectDrawSurface* picture = Make(f, 57, 31);
            ASSERT_TRUE(primary && picture);
            Fill(picture, random);
            // The difference is checked, so one blit to the primary must present exactly one
            // frame.
            const int before = PlatformTestPresentCount();
            ASSERT_EQ(primary->Blt(nullptr, picture, nullptr, DDBLT_WAIT, nullptr), DD_OK);
            EXPECT_EQ(PlatformTestPresentCount(), before + 1);
            int width = 0, height = 0;
            const std::vector<uint32_t> frame = LastFrame(width, height);
            // The primary is the desktop's size: the one set here, or the video driver's.
            const Reference::Picture shown = Snapshot(primary);
            EXPECT_EQ(frame, ExpectedFrame(shown, place));
            // On a 57x31 desktop the window {50, -3, 70, 9} shows 57 - 50 = 7 columns and 9 - 0 =
            // 9 rows.
            EXPECT_EQ(width, std::max(0, static_cast<int>(std::min<LONG>(place.right, shown.width) -
                                                          std::max<LONG>(place.left, 0))));
            EXPECT_EQ(height, std::max(0, static_cast<int>(std::min<LONG>(place.bottom, shown.height) -
                                                           std::max<LONG>(place.top, 0))));
            // Only one primary at a time.
            surfaces.erase(std::find(surfaces.begin(), surfaces.end(), primary));
            primary->Release();
        }
        DestroyWindow(window);
        // Otherwise TearDown would destroy the same window again after the last place.
        window = nullptr;
    }
}

TEST_F(Surfaces, AFlipShowsTheWholeBackBufferInEveryModeFormat)
{
    std::mt19937 random(5);
    OpenWindow(0, 0, 640, 480);
    ASSERT_EQ(ddraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    for (const Format& f : kFormats) {
        if (f.bits == 24)
            continue;  // modes are 16 or 32 bits
        SCOPED_TRACE(f.name);
        // The mode's format has to be chosen before SetDisplayMode switches to it.
        PlatformTestSetModeFormat(f.bits, f.red, f.green, f.blue);
        ASSERT_EQ(ddraw->SetDisplayMode(37, 21, f.bits), DD_OK);
        IDirectDrawSurface* primary = Make(f, 0, 0, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX);
        ASSERT_NE(primary, nullptr);
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        IDirectDrawSurface* back = nullptr;
        ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
        // GetAttachedSurface hands out a reference of its own. Listing it at once lets TearDown
        // release it if an assertion below ends the test early.
        surfaces.push_back(back);
        Fill(back, random);
        // Taken before the flip, because a flip exchanges the buffers and the back surface need
        // not hold this picture afterwards.
        const Reference::Picture drawn = Snapshot(back);
        ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        int width = 0, height = 0;
        // The frame has the size of the mode, 37x21, not that of the 640x480 window opened above.
        EXPECT_EQ(LastFrame(width, height), ExpectedFrame(drawn, RECT{0, 0, 37, 21}));
        EXPECT_EQ(width, 37);
        EXPECT_EQ(height, 21);
        for (IDirectDrawSurface* s : {back, primary}) {
            surfaces.erase(std::find(surfaces.begin(), surfaces.end(), s));
            s->Release();
        }
    }
}

#if defined(LUMO_COUNTS_ALLOCATIONS)
// Per thread, because the hooks run on whichever thread allocates: only allocations made by the
// thread that switched counting on are counted.
thread_local bool countAllocations = false;
thread_local int allocations = 0;
void CountAllocation(const volatile void*, size_t)
{
    if (countAllocations)
        ++allocations;
}
// The hooks are installed as a pair, and releases do not matter here.
void IgnoreFree(const volatile void*) {}
#endif

// Showing frames of one size allocates nothing once the first has been shown, with a
// host window (the platform's dummy video driver) as well as without one.
TEST_F(Surfaces, ShowingFramesOfOneSizeAllocatesNothing)
{
#if !defined(LUMO_COUNTS_ALLOCATIONS)
    GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
#else
    // Hooks stay installed for the life of the process, so the static adds them once even if the
    // test is repeated. A result of 0 means that the installation failed.
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &IgnoreFree) != 0;
    ASSERT_TRUE(hooked);
    std::mt19937 random(9);
    PlatformTestSetDesktopSize(160, 120);
    for (const bool host : {false, true}) {
        SCOPED_TRACE(host ? "host window" : "headless");
        PlatformTestSetHeadless(host ? FALSE : TRUE);
        OpenWindow(0, 0, 160, 120);
        ASSERT_EQ(ddraw->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
        // One 16-bit and one 32-bit format.
        for (const Format& f : {kFormats[0], kFormats[3]}) {
            IDirectDrawSurface* primary = Make(f, 0, 0, DDSCAPS_PRIMARYSURFACE);
            IDirectDrawSurface* picture = Make(f, 160, 120);
            ASSERT_TRUE(primary && picture);
            Fill(picture, random);
            RECT part{10, 10, 150, 110};
            // This first frame may allocate its buffers, so it is shown before counting starts.
            ASSERT_EQ(primary->Blt(nullptr, picture, nullptr, DDBLT_WAIT, nullptr), DD_OK);
            countAllocations = true;
            allocations = 0;
            // Ten blits are counted, alternating between the whole picture and a part of it, so a
            // partial update must not allocate either.
            for (int i = 0; i < 5; ++i) {
                primary->Blt(nullptr, picture, nullptr, DDBLT_WAIT, nullptr);
                primary->Blt(&part, picture, &part, DDBLT_WAIT, nullptr);
            }
            // Switched off before the check, since the test framework may allocate while
            // reporting.
            countAllocations = false;
            EXPECT_EQ(allocations, 0) << f.name;
            surfaces.erase(std::find(surfaces.begin(), surfaces.end(), primary));
            primary->Release();
        }
        DestroyWindow(window);
        window = nullptr;
    }
    PlatformTestSetHeadless(TRUE);
#endif
}

}  // namespace
