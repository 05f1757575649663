// Surface memory, blits between surfaces, the device's modes and the showing of the
// primary surface in the game window.
#include "ddraw/SurfaceData.h"

#include "core/Context.h"
#include "platform/debug.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "window/WindowState.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace LumoPlatform {

namespace {

struct DirectDrawControls {
    std::mutex lock;
    SurfaceFormat desktop{};
    SurfaceFormat mode16{16, 0xF800, 0x07E0, 0x001F};
    SurfaceFormat mode32{};
    DWORD monitorHertz = 60;
    DWORD videoTotal = 64u << 20;
    size_t videoUsed = 0;
    std::weak_ptr<SurfaceData> dirtyPrimary;  // changed off the present thread

    // The last frame shown, kept from frame to frame so that showing one allocates
    // nothing while its size holds. Taken after a surface's lock, never before it.
    std::mutex frameLock;
    int presents = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    std::vector<uint32_t> frame;     // 0x00RRGGBB
    SDL_Surface* picture = nullptr;  // over `frame`, for the host's blits
    HWND frameWindow = nullptr;      // the window whose surface took the last frame instead
    // Headless, a frame GL drew stays on the GL side until the last frame is asked for.
    std::weak_ptr<SurfaceData> pendingPrimary;
    RECT pendingArea{};
};

DirectDrawControls& Controls()
{
    static DirectDrawControls* controls = new DirectDrawControls();
    return *controls;
}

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
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}

// One channel of a surface format, as the row loops convert it. Widening to 8 bits
// repeats the channel's bits below it once; narrowing keeps the top bits.
struct ChannelCodec {
    uint32_t mask = 0;
    int shift = 0;          // lowest bit of the mask
    int widen = 0;          // 8 - min(bits, 8)
    int repeat = 0;         // bits when fewer than 8, else 0
    uint32_t repeatOn = 0;  // all ones when the bits repeat

    explicit ChannelCodec(DWORD m = 0)
    {
        const int bits = BitCount(m);
        mask = m;
        shift = LowestBit(m);
        widen = 8 - std::min(bits, 8);
        repeat = bits < 8 ? bits : 0;
        repeatOn = bits < 8 ? ~0u : 0u;
    }
    uint32_t Decode(uint32_t v) const
    {
        uint32_t out = ((v & mask) >> shift) << widen;
        out |= (out >> repeat) & repeatOn;
        return out & 0xFF;
    }
    uint32_t Encode(uint32_t c) const { return ((c >> widen) << shift) & mask; }
};

// A surface format's pixels to and from 0x00RRGGBB.
struct PixelCodec {
    ChannelCodec red, green, blue;

    explicit PixelCodec(const DDPIXELFORMAT& f) : red(f.dwRBitMask), green(f.dwGBitMask), blue(f.dwBBitMask) {}
    uint32_t ToRGB(uint32_t v) const { return (red.Decode(v) << 16) | (green.Decode(v) << 8) | blue.Decode(v); }
    uint32_t FromRGB(uint32_t rgb) const
    {
        return red.Encode((rgb >> 16) & 0xFF) | green.Encode((rgb >> 8) & 0xFF) | blue.Encode(rgb & 0xFF);
    }
};

// Pixels of 2, 3 and 4 bytes (a format of any other size is handled as 4).
template <int B>
uint32_t Load(const uint8_t* p)
{
    if constexpr (B == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (B == 3) {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
    } else {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <int B>
void Store(uint8_t* p, uint32_t v)
{
    if constexpr (B == 2) {
        const uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(p, &w, 2);
    } else if constexpr (B == 3) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
    } else {
        std::memcpy(p, &v, 4);
    }
}

int PixelBytes(const DDPIXELFORMAT& f)
{
    const int bytes = static_cast<int>(f.dwRGBBitCount / 8);
    return bytes == 2 || bytes == 3 ? bytes : 4;
}

// A conversion of pixels of one format into another (or into 0x00RRGGBB) as one table
// per byte of the source pixel: each step of a conversion (mask, shift, or) works on
// the bits separately, so a pixel converts to the "or" of what its bytes convert to.
struct ConversionTables {
    DDPIXELFORMAT from{};
    DDPIXELFORMAT to{};
    bool built = false;
    uint32_t byte[4][256];

    template <int B>
    uint32_t Convert(uint32_t v) const
    {
        uint32_t out = byte[0][v & 0xFF] | byte[1][(v >> 8) & 0xFF];
        if constexpr (B >= 3)
            out |= byte[2][(v >> 16) & 0xFF];
        if constexpr (B >= 4)
            out |= byte[3][v >> 24];
        return out;
    }
};

bool SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b);

// The tables of a conversion, kept per thread for the last conversion into a format
// and the last into 0x00RRGGBB, which is what one frame after another asks for.
const ConversionTables& Tables(const DDPIXELFORMAT& from, const DDPIXELFORMAT* to)
{
    thread_local ConversionTables cache[2];
    ConversionTables& t = cache[to ? 0 : 1];
    if (t.built && SameFormat(t.from, from) && (!to || SameFormat(t.to, *to)))
        return t;
    const PixelCodec source(from);
    const PixelCodec dest(to ? *to : from);
    for (int k = 0; k < 4; ++k)
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t rgb = source.ToRGB(i << (8 * k));
            t.byte[k][i] = to ? dest.FromRGB(rgb) : rgb;
        }
    t.from = from;
    if (to)
        t.to = *to;
    t.built = true;
    return t;
}

// What every row of one blit shares. Source column x of a destination row is
// x * sourceWidth / width, stepped without a division per pixel.
struct RowBlit {
    int width = 0;
    int stepWhole = 0;
    int stepFraction = 0;
    uint32_t keyLow = 0;
    uint32_t keyHigh = 0;
    const ConversionTables* tables = nullptr;
};

// A colour-keyed copy of 2- or 4-byte pixels a vector at a time (the compiler's
// portable vector type): a pixel inside the key's range leaves the destination as it
// is. Returns how many pixels it did; the caller's loop does the rest.
using KeyLanes16 = uint16_t __attribute__((vector_size(16)));
using KeyLanes32 = uint32_t __attribute__((vector_size(16)));

template <int B>
int KeyedCopySpan(const uint8_t* src, uint8_t* dst, int n, uint32_t keyLow, uint32_t keyHigh)
{
    using Word = std::conditional_t<B == 2, uint16_t, uint32_t>;
    using Vector = std::conditional_t<B == 2, KeyLanes16, KeyLanes32>;
    constexpr uint32_t kTop = B == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    constexpr int kLanes = static_cast<int>(sizeof(Vector) / B);
    if (keyLow > kTop || keyLow > keyHigh)
        return 0;  // no pixel value is keyed: the per-pixel loop stores them all
    Vector low, high;
    for (int k = 0; k < kLanes; ++k) {
        low[k] = static_cast<Word>(keyLow);
        high[k] = static_cast<Word>(std::min(keyHigh, kTop));
    }
    int x = 0;
    for (; x + kLanes <= n; x += kLanes) {
        Vector v, d;
        std::memcpy(&v, src + static_cast<size_t>(x) * B, sizeof v);
        std::memcpy(&d, dst + static_cast<size_t>(x) * B, sizeof d);
        const Vector keyed = reinterpret_cast<Vector>((v >= low) & (v <= high));
        d = (d & keyed) | (v & ~keyed);
        std::memcpy(dst + static_cast<size_t>(x) * B, &d, sizeof d);
    }
    return x;
}

template <int SB, int DB, bool Convert, bool Keyed, bool Stretch>
void BlitRow(const RowBlit& r, const uint8_t* src, uint8_t* dst)
{
    // Local copies: the byte stores below could otherwise alias them.
    const int n = r.width;
    const uint32_t keyLow = r.keyLow, keyHigh = r.keyHigh;
    const ConversionTables* tables = r.tables;
    int sx = 0, fraction = 0;
    int x = 0;
    if constexpr (Keyed && !Convert && !Stretch && SB == DB && SB != 3)
        x = KeyedCopySpan<SB>(src, dst, n, keyLow, keyHigh);
    for (; x < n; ++x) {
        const uint8_t* p;
        if constexpr (Stretch) {
            p = src + static_cast<size_t>(sx) * SB;
            sx += r.stepWhole;
            fraction += r.stepFraction;
            if (fraction >= n) {
                fraction -= n;
                ++sx;
            }
        } else {
            p = src + static_cast<size_t>(x) * SB;
        }
        uint32_t v = Load<SB>(p);
        if constexpr (Keyed)
            if (v >= keyLow && v <= keyHigh)
                continue;
        if constexpr (Convert)
            v = tables->Convert<SB>(v);
        Store<DB>(dst + static_cast<size_t>(x) * DB, v);
    }
}

using RowFunction = void (*)(const RowBlit&, const uint8_t*, uint8_t*);

template <int SB, int DB>
RowFunction PickRow(bool convert, bool keyed, bool stretch)
{
    if constexpr (SB == DB) {
        if (!convert) {
            if (keyed)
                return stretch ? &BlitRow<SB, DB, false, true, true> : &BlitRow<SB, DB, false, true, false>;
            return stretch ? &BlitRow<SB, DB, false, false, true> : &BlitRow<SB, DB, false, false, false>;
        }
    }
    if (keyed)
        return stretch ? &BlitRow<SB, DB, true, true, true> : &BlitRow<SB, DB, true, true, false>;
    return stretch ? &BlitRow<SB, DB, true, false, true> : &BlitRow<SB, DB, true, false, false>;
}

template <int SB>
RowFunction PickRow(int destBytes, bool convert, bool keyed, bool stretch)
{
    switch (destBytes) {
    case 2: return PickRow<SB, 2>(convert, keyed, stretch);
    case 3: return PickRow<SB, 3>(convert, keyed, stretch);
    default: return PickRow<SB, 4>(convert, keyed, stretch);
    }
}

RowFunction PickRow(int sourceBytes, int destBytes, bool convert, bool keyed, bool stretch)
{
    switch (sourceBytes) {
    case 2: return PickRow<2>(destBytes, convert, keyed, stretch);
    case 3: return PickRow<3>(destBytes, convert, keyed, stretch);
    default: return PickRow<4>(destBytes, convert, keyed, stretch);
    }
}

template <int B>
void FillRow(uint8_t* dst, int n, uint32_t value)
{
    for (int x = 0; x < n; ++x)
        Store<B>(dst + static_cast<size_t>(x) * B, value);
}

// Four 32-bit pixels at a time (the compiler's portable vector type).
using Lanes = uint32_t __attribute__((vector_size(16)));

// A row of 32-bit pixels as 0x00RRGGBB words through `lanes` four at a time and
// `one` for the rest.
template <typename LanesOp, typename OneOp>
void ConvertRow32(const uint8_t* src, uint32_t* out, int n, LanesOp lanes, OneOp one)
{
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        Lanes v;
        std::memcpy(&v, src + static_cast<size_t>(x) * 4, sizeof v);
        v = lanes(v);
        std::memcpy(out + x, &v, sizeof v);
    }
    for (; x < n; ++x)
        out[x] = one(Load<4>(src + static_cast<size_t>(x) * 4));
}

// A row of a surface as 0x00RRGGBB words.
template <int B>
void RowToRGB(const ConversionTables& tables, const uint8_t* src, uint32_t* out, int n)
{
    if constexpr (B == 4) {
        const DDPIXELFORMAT& f = tables.from;
        // X8R8G8B8: the colour is the pixel less its top byte.
        if (f.dwRBitMask == 0xFF0000 && f.dwGBitMask == 0xFF00 && f.dwBBitMask == 0xFF) {
            const Lanes low = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
            ConvertRow32(
                src, out, n, [low](Lanes v) { return v & low; }, [](uint32_t v) { return v & 0xFFFFFF; });
            return;
        }
        // The BGR layout: red and blue change places.
        if (f.dwRBitMask == 0xFF && f.dwGBitMask == 0xFF00 && f.dwBBitMask == 0xFF0000) {
            const Lanes byte = {0xFF, 0xFF, 0xFF, 0xFF}, green = {0xFF00, 0xFF00, 0xFF00, 0xFF00};
            ConvertRow32(
                src, out, n, [=](Lanes v) { return ((v & byte) << 16) | (v & green) | ((v >> 16) & byte); },
                [](uint32_t v) { return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF); });
            return;
        }
    }
    int x = 0;
    if constexpr (B == 2) {
        // Each channel widened on its own, four pixels at a time: the same words as the
        // byte tables, whose steps act on each bit apart.
        using Words = uint16_t __attribute__((vector_size(8)));
        const PixelCodec codec(tables.from);
        auto channel = [](const ChannelCodec& c, Lanes v) {
            Lanes wide = ((v & c.mask) >> c.shift) << c.widen;
            wide |= (wide >> c.repeat) & c.repeatOn;
            return wide & 0xFF;
        };
        for (; x + 4 <= n; x += 4) {
            Words v;
            std::memcpy(&v, src + static_cast<size_t>(x) * 2, sizeof v);
            const Lanes w = __builtin_convertvector(v, Lanes);
            const Lanes rgb = (channel(codec.red, w) << 16) | (channel(codec.green, w) << 8) | channel(codec.blue, w);
            std::memcpy(out + x, &rgb, sizeof rgb);
        }
    }
    for (; x < n; ++x)
        out[x] = tables.Convert<B>(Load<B>(src + static_cast<size_t>(x) * B));
}

bool SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b)
{
    return a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask &&
           a.dwBBitMask == b.dwBBitMask;
}

// Clips a 1:1 or stretched blit's destination to the surface, moving the source edges
// in proportion.
void ClipToSurface(RECT& d, RECT& s, int width, int height)
{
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

}  // namespace

DDPIXELFORMAT SurfaceFormat::ToPixelFormat() const
{
    DDPIXELFORMAT f{};
    f.dwSize = sizeof(DDPIXELFORMAT);
    f.dwFlags = DDPF_RGB;
    f.dwRGBBitCount = bits;
    f.dwRBitMask = red;
    f.dwGBitMask = green;
    f.dwBBitMask = blue;
    return f;
}

SurfaceFormat Device::CurrentFormat() const
{
    DirectDrawControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    if (exclusive && modeSet)
        return modeBits == 16 ? c.mode16 : c.mode32;
    return c.desktop;
}

void Device::CurrentSize(int& width, int& height) const
{
    if (exclusive && modeSet) {
        width = modeWidth;
        height = modeHeight;
        return;
    }
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
}

void Device::EnterFullScreen()
{
    auto record = FindWindow(window);
    if (!record)
        return;
    {
        // An exclusive window covers the screen of the new mode.
        std::lock_guard<std::recursive_mutex> guard(Windows().lock);
        if (!windowRectSaved) {
            savedWindowRect = record->rect;
            windowRectSaved = true;
        }
        record->rect = RECT{0, 0, modeWidth, modeHeight};
    }
    if (!record->host || std::this_thread::get_id() != presentThread || hostFullScreen)
        return;
    SDL_Window* host = record->host;
    SDL_GetWindowPosition(host, &savedX, &savedY);
    SDL_GetWindowSize(host, &savedWidth, &savedHeight);
    savedBordered = (SDL_GetWindowFlags(host) & SDL_WINDOW_BORDERLESS) == 0;
    // Cover the screen with the window first (a desktop without a window manager
    // honours nothing else), then ask for full screen at the desktop's own mode; the
    // picture is scaled to it when shown.
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        SDL_SetWindowBordered(host, SDL_FALSE);
        SDL_SetWindowPosition(host, 0, 0);
        SDL_SetWindowSize(host, desktop.w, desktop.h);
        coveredByHand = true;
    }
    SDL_SetWindowFullscreen(host, SDL_WINDOW_FULLSCREEN_DESKTOP);
    hostFullScreen = true;
    SDL_RaiseWindow(host);
}

void Device::LeaveFullScreen()
{
    modeSet = false;
    if (windowRectSaved) {
        // The window gets back the place it had before it covered the screen.
        windowRectSaved = false;
        if (auto record = FindWindow(window)) {
            std::lock_guard<std::recursive_mutex> guard(Windows().lock);
            record->rect = savedWindowRect;
        }
    }
    if (!hostFullScreen)
        return;
    hostFullScreen = false;
    auto record = FindWindow(window);
    if (!record || !record->host)
        return;
    SDL_SetWindowFullscreen(record->host, 0);
    if (coveredByHand) {
        SDL_SetWindowBordered(record->host, savedBordered ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowSize(record->host, savedWidth, savedHeight);
        SDL_SetWindowPosition(record->host, savedX, savedY);
        coveredByHand = false;
    }
}

Device::~Device()
{
    if ((hostFullScreen && std::this_thread::get_id() == presentThread) || windowRectSaved)
        LeaveFullScreen();
}

SurfaceData::~SurfaceData()
{
    if (clipper)
        clipper->Release();
    if (palette)
        palette->Release();
    if (videoBytes)
        ReleaseVideoMemory(videoBytes);
}

void SurfaceData::Allocate(int w, int h, const SurfaceFormat& layout)
{
    width = w;
    height = h;
    format = layout.ToPixelFormat();
    const int bytes = static_cast<int>(layout.bits / 8);
    pitch = static_cast<LONG>((w * bytes + 3) & ~3);
    pixels.assign(static_cast<size_t>(pitch) * static_cast<size_t>(h), 0);
}

void SurfaceData::Describe(DDSURFACEDESC& desc) const
{
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_LPSURFACE;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.lPitch = pitch;
    desc.ddpfPixelFormat = format;
    desc.ddsCaps.dwCaps = caps;
    desc.ddckCKSrcBlt = hasSourceKey ? sourceKey : DDCOLORKEY{};
}

HRESULT BlitSurfaces(SurfaceData& dest, RECT* destRect, SurfaceData* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx)
{
    if (fx && fx->dwSize != kDDBltFxSize)
        return DDERR_INVALIDPARAMS;
    RECT d = destRect ? *destRect : RECT{0, 0, dest.width, dest.height};
    if (d.left >= d.right || d.top >= d.bottom)
        return d.left > d.right || d.top > d.bottom ? DDERR_INVALIDRECT : DD_OK;

    if (flags & DDBLT_COLORFILL) {
        if (!fx)
            return DDERR_INVALIDPARAMS;
        std::lock_guard<std::recursive_mutex> guard(dest.lock);
        if (dest.locks)
            return DDERR_SURFACEBUSY;
        RECT s{};
        if (dest.clipper)
            ClipToSurface(d, s, dest.width, dest.height);
        if (d.left < 0 || d.top < 0 || d.right > dest.width || d.bottom > dest.height)
            return DDERR_INVALIDRECT;
        const int bytes = PixelBytes(dest.format);
        const int n = d.right - d.left;
        for (int y = d.top; y < d.bottom; ++y) {
            uint8_t* row = dest.Row(y) + static_cast<size_t>(d.left) * static_cast<size_t>(bytes);
            switch (bytes) {
            case 2: FillRow<2>(row, n, fx->dwFillColor); break;
            case 3: FillRow<3>(row, n, fx->dwFillColor); break;
            default: FillRow<4>(row, n, fx->dwFillColor); break;
            }
        }
        return DD_OK;
    }
    if (!source)
        return DDERR_INVALIDPARAMS;
    if (flags & ~(DDBLT_WAIT | DDBLT_KEYSRC | DDBLT_DDFX)) {
        LogUnsupported("IDirectDrawSurface::Blt (these flags)");
        return DDERR_UNSUPPORTED;
    }

    std::unique_lock<std::recursive_mutex> destGuard(dest.lock, std::defer_lock);
    std::unique_lock<std::recursive_mutex> sourceGuard(source->lock, std::defer_lock);
    if (source == &dest)
        destGuard.lock();
    else
        std::lock(destGuard, sourceGuard);
    if (dest.locks || source->locks)
        return DDERR_SURFACEBUSY;

    RECT s = sourceRect ? *sourceRect : RECT{0, 0, source->width, source->height};
    if (s.left < 0 || s.top < 0 || s.right > source->width || s.bottom > source->height || s.left >= s.right ||
        s.top >= s.bottom)
        return DDERR_INVALIDRECT;
    if (dest.clipper)
        ClipToSurface(d, s, dest.width, dest.height);
    if (d.left < 0 || d.top < 0 || d.right > dest.width || d.bottom > dest.height)
        return DDERR_INVALIDRECT;
    if (d.left >= d.right || d.top >= d.bottom || s.left >= s.right || s.top >= s.bottom)
        return DD_OK;

    const bool keyed = (flags & DDBLT_KEYSRC) != 0;
    if (keyed && !source->hasSourceKey)
        return DDERR_NOCOLORKEY;
    const bool same = SameFormat(dest.format, source->format);
    const int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
    const int sourceBytes = PixelBytes(source->format), destBytes = PixelBytes(dest.format);

    // The rows read: the source's own, or a copy of them when the surface is blitted
    // onto itself (the rectangles may overlap).
    const uint8_t* sourceBase = source->pixels.data() +
                                static_cast<size_t>(s.top) * static_cast<size_t>(source->pitch) +
                                static_cast<size_t>(s.left) * static_cast<size_t>(sourceBytes);
    size_t sourcePitch = static_cast<size_t>(source->pitch);
    if (source == &dest) {
        thread_local std::vector<uint8_t> copy;
        const size_t rowBytes = static_cast<size_t>(sw) * static_cast<size_t>(sourceBytes);
        copy.resize(rowBytes * static_cast<size_t>(sh));
        for (int y = 0; y < sh; ++y)
            std::memcpy(copy.data() + static_cast<size_t>(y) * rowBytes,
                        sourceBase + static_cast<size_t>(y) * sourcePitch, rowBytes);
        sourceBase = copy.data();
        sourcePitch = rowBytes;
    }

    RowBlit row;
    row.width = dw;
    row.stepWhole = sw / dw;
    row.stepFraction = sw % dw;
    row.keyLow = source->sourceKey.dwColorSpaceLowValue;
    row.keyHigh = source->sourceKey.dwColorSpaceHighValue;
    if (!same)
        row.tables = &Tables(source->format, &dest.format);
    const bool stretch = sw != dw;
    const bool copyRows = same && !keyed && !stretch;
    const RowFunction blitRow = PickRow(sourceBytes, destBytes, !same, keyed, stretch);
    const size_t copyBytes = static_cast<size_t>(dw) * static_cast<size_t>(destBytes);
    if (copyRows && sh == dh && copyBytes == sourcePitch && copyBytes == static_cast<size_t>(dest.pitch)) {
        // Whole rows without padding on both sides, none repeated: one block.
        std::memcpy(dest.Row(d.top), sourceBase, copyBytes * static_cast<size_t>(dh));
        return DD_OK;
    }
    for (int y = 0; y < dh; ++y) {
        const int sy = sh == dh ? y : static_cast<int>(static_cast<int64_t>(y) * sh / dh);
        const uint8_t* src = sourceBase + static_cast<size_t>(sy) * sourcePitch;
        uint8_t* dst = dest.Row(d.top + y) + static_cast<size_t>(d.left) * static_cast<size_t>(destBytes);
        if (copyRows)
            std::memcpy(dst, src, copyBytes);
        else
            blitRow(row, src, dst);
    }
    return DD_OK;
}

// The area of the primary as 0x00RRGGBB rows `pitch` bytes apart (the caller holds the
// surface's lock).
static void AreaToRGB(SurfaceData& primary, const RECT& area, uint8_t* out, size_t pitch)
{
    const ConversionTables& tables = Tables(primary.format, nullptr);
    const int bytes = PixelBytes(primary.format);
    const int w = area.right - area.left;
    for (int y = 0; y < area.bottom - area.top; ++y) {
        const uint8_t* src = primary.Row(area.top + y) + static_cast<size_t>(area.left) * static_cast<size_t>(bytes);
        auto* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * pitch);
        switch (bytes) {
        case 2: RowToRGB<2>(tables, src, row, w); break;
        case 3: RowToRGB<3>(tables, src, row, w); break;
        default: RowToRGB<4>(tables, src, row, w); break;
        }
    }
}

void ShowPrimary(const std::shared_ptr<SurfaceData>& primary)
{
    std::shared_ptr<Device> device = primary->device;
    if (!device)
        return;
    if (std::this_thread::get_id() != device->presentThread) {
        {
            std::lock_guard<std::recursive_mutex> guard(primary->lock);
            primary->dirty = true;
        }
        DirectDrawControls& c = Controls();
        std::lock_guard<std::mutex> guard(c.lock);
        c.dirtyPrimary = primary;
        return;
    }
    HWND window;
    bool fullScreen;
    {
        std::lock_guard<std::recursive_mutex> guard(device->lock);
        window = device->window;
        fullScreen = device->exclusive && device->modeSet;
    }
    auto record = FindWindow(window);
    if (!record)
        return;
    // The part of the primary that the window shows: all of it in full screen, the
    // client area (in screen coordinates) in a window.
    RECT area{0, 0, primary->width, primary->height};
    if (!fullScreen) {
        area = record->rect;
        area.left = std::max<LONG>(area.left, 0);
        area.top = std::max<LONG>(area.top, 0);
        area.right = std::min<LONG>(area.right, primary->width);
        area.bottom = std::min<LONG>(area.bottom, primary->height);
    }
    const int w = std::max<int>(0, area.right - area.left), h = std::max<int>(0, area.bottom - area.top);
    DirectDrawControls& c = Controls();
    if (GpuShowsPicture(*primary) && (!record->host || GpuShowInWindow(*primary, record->host, area))) {
        // GL showed its frame in the window itself (or, headless, no one sees the
        // window): the frame is not taken into the memory.
        std::lock_guard<std::recursive_mutex> surfaceGuard(primary->lock);
        std::lock_guard<std::mutex> frameGuard(c.frameLock);
        primary->dirty = false;
        c.pendingPrimary = primary;
        c.pendingArea = w > 0 && h > 0 ? area : RECT{};
        c.frameWindow = nullptr;
        ++c.presents;
        c.frameWidth = w;
        c.frameHeight = h;
        return;
    }
    GpuBeforeRead(*primary, &area);
    SDL_Surface* target = nullptr;
    if (record->host && w > 0 && h > 0) {
        // The window's pixels go straight to the video system (shared memory under X)
        // rather than through a texture of a 3D renderer, which without a graphics
        // processor (a software renderer, or a virtual screen) costs several times the
        // frame. The environment's own setting of this hint still wins.
        static const bool direct =
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT) == SDL_TRUE;
        (void)direct;
        target = SDL_GetWindowSurface(record->host);
    }
    // A window surface of the frame's size that keeps 0x00RRGGBB words (the usual one
    // on a 24- or 32-bit desktop) takes the rows as they are converted: no frame in
    // between and no second copy.
    const bool intoWindow = target && target->w == w && target->h == h && target->format->BytesPerPixel == 4 &&
                            target->format->Rmask == 0xFF0000 && target->format->Gmask == 0xFF00 &&
                            target->format->Bmask == 0xFF && (!SDL_MUSTLOCK(target) || SDL_LockSurface(target) == 0);
    std::unique_lock<std::recursive_mutex> surfaceGuard(primary->lock);
    std::lock_guard<std::mutex> frameGuard(c.frameLock);
    std::vector<uint32_t>& frame = c.frame;
    if (!intoWindow)
        frame.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (intoWindow)
        AreaToRGB(*primary, area, static_cast<uint8_t*>(target->pixels), static_cast<size_t>(target->pitch));
    else
        AreaToRGB(*primary, area, reinterpret_cast<uint8_t*>(frame.data()), static_cast<size_t>(w) * 4);
    primary->dirty = false;
    c.pendingPrimary.reset();
    surfaceGuard.unlock();
    if (intoWindow) {
        if (SDL_MUSTLOCK(target))
            SDL_UnlockSurface(target);
        SDL_UpdateWindowSurface(record->host);
    } else if (target) {
        // The picture over the frame lasts while the frame's memory and size do.
        if (c.picture && (c.picture->pixels != frame.data() || c.picture->w != w || c.picture->h != h)) {
            SDL_FreeSurface(c.picture);
            c.picture = nullptr;
        }
        if (!c.picture)
            c.picture = SDL_CreateRGBSurfaceFrom(frame.data(), w, h, 32, w * 4, 0xFF0000, 0xFF00, 0xFF, 0);
        if (c.picture) {
            SDL_Rect whole{0, 0, target->w, target->h};
            if (target->w == w && target->h == h)
                SDL_BlitSurface(c.picture, nullptr, target, nullptr);
            else
                SDL_BlitScaled(c.picture, nullptr, target, &whole);
            SDL_UpdateWindowSurface(record->host);
        }
    }
    c.frameWindow = intoWindow ? window : nullptr;
    ++c.presents;
    c.frameWidth = w;
    c.frameHeight = h;
}

void ShowPendingPrimary()
{
    std::shared_ptr<SurfaceData> primary;
    {
        DirectDrawControls& c = Controls();
        std::lock_guard<std::mutex> guard(c.lock);
        primary = c.dirtyPrimary.lock();
        if (!primary)
            return;
    }
    if (!primary->device || std::this_thread::get_id() != primary->device->presentThread)
        return;
    {
        std::lock_guard<std::recursive_mutex> guard(primary->lock);
        if (!primary->dirty)
            return;
    }
    ShowPrimary(primary);
}

bool ReserveVideoMemory(size_t bytes)
{
    DirectDrawControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.videoUsed + bytes > c.videoTotal)
        return false;
    c.videoUsed += bytes;
    return true;
}

void ReleaseVideoMemory(size_t bytes)
{
    DirectDrawControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    c.videoUsed -= std::min(bytes, c.videoUsed);
}

void VideoMemory(DWORD& total, DWORD& free)
{
    DirectDrawControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    total = c.videoTotal;
    free = static_cast<DWORD>(c.videoTotal - std::min<size_t>(c.videoUsed, c.videoTotal));
}

DWORD MonitorFrequency()
{
    if (!PlatformIsHeadless() && Windows().hostVideo) {
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(0, &mode) == 0)
            return static_cast<DWORD>(std::max(mode.refresh_rate, 0));
    }
    DirectDrawControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.monitorHertz;
}

}  // namespace LumoPlatform

using namespace LumoPlatform;

extern "C" void PlatformTestSetDesktopFormat(DWORD bits, DWORD redMask, DWORD greenMask, DWORD blueMask)
{
    DirectDrawControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    c.desktop = SurfaceFormat{bits, redMask, greenMask, blueMask};
}

extern "C" void PlatformTestSetModeFormat(DWORD bits, DWORD redMask, DWORD greenMask, DWORD blueMask)
{
    DirectDrawControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    (bits == 16 ? c.mode16 : c.mode32) = SurfaceFormat{bits, redMask, greenMask, blueMask};
}

extern "C" void PlatformTestSetMonitorFrequency(DWORD hertz)
{
    DirectDrawControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    c.monitorHertz = hertz;
}

extern "C" void PlatformTestSetVideoMemory(DWORD bytes)
{
    DirectDrawControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    c.videoTotal = bytes;
}

extern "C" int PlatformTestPresentCount()
{
    DirectDrawControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.frameLock);
    return c.presents;
}

extern "C" BOOL PlatformTestLastFrame(int* width, int* height, uint32_t* pixels, int capacity)
{
    DirectDrawControls& c = Controls();
    // A frame GL drew and no window showed comes back from GL now.
    std::shared_ptr<SurfaceData> pending;
    RECT area{};
    {
        std::lock_guard<std::mutex> guard(c.frameLock);
        pending = c.pendingPrimary.lock();
        area = c.pendingArea;
    }
    if (pending) {
        GpuBeforeRead(*pending, &area);
        std::lock_guard<std::recursive_mutex> surfaceGuard(pending->lock);
        std::lock_guard<std::mutex> guard(c.frameLock);
        if (c.pendingPrimary.lock() == pending) {
            c.frame.resize(static_cast<size_t>(area.right - area.left) * static_cast<size_t>(area.bottom - area.top));
            AreaToRGB(*pending, area, reinterpret_cast<uint8_t*>(c.frame.data()),
                      static_cast<size_t>(area.right - area.left) * 4);
            c.pendingPrimary.reset();
        }
    }
    std::lock_guard<std::mutex> guard(c.frameLock);
    if (c.presents == 0)
        return FALSE;
    // A frame shown straight in a window's surface is read back from there while the
    // window keeps that surface.
    SDL_Surface* shown = nullptr;
    if (c.frameWindow) {
        auto record = FindWindow(c.frameWindow);
        shown = record && record->host ? SDL_GetWindowSurface(record->host) : nullptr;
        if (!shown || shown->w != c.frameWidth || shown->h != c.frameHeight)
            return FALSE;
    }
    if (width)
        *width = c.frameWidth;
    if (height)
        *height = c.frameHeight;
    const size_t count = std::min<size_t>(static_cast<size_t>(c.frameWidth) * static_cast<size_t>(c.frameHeight),
                                          static_cast<size_t>(std::max(capacity, 0)));
    if (pixels && !shown)
        std::copy_n(c.frame.begin(), std::min(c.frame.size(), count), pixels);
    if (pixels && shown)
        for (size_t i = 0; i < count; ++i) {
            const size_t x = i % static_cast<size_t>(c.frameWidth), y = i / static_cast<size_t>(c.frameWidth);
            const auto* row = static_cast<const uint8_t*>(shown->pixels) + y * static_cast<size_t>(shown->pitch);
            pixels[i] = reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
        }
    return TRUE;
}

extern "C" void PlatformTestResetDirectDraw()
{
    DirectDrawControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    c.desktop = SurfaceFormat{};
    c.mode16 = SurfaceFormat{16, 0xF800, 0x07E0, 0x001F};
    c.mode32 = SurfaceFormat{};
    c.monitorHertz = 60;
    c.videoTotal = 64u << 20;
    std::lock_guard<std::mutex> frameGuard(c.frameLock);
    c.presents = 0;
    c.frameWidth = c.frameHeight = 0;
    c.frame.clear();
    c.frameWindow = nullptr;
    c.pendingPrimary.reset();
}
