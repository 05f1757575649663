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
    int presents = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    std::vector<uint32_t> frame;              // 0x00RRGGBB
    std::weak_ptr<SurfaceData> dirtyPrimary;  // changed off the present thread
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

// A pixel of a surface format as 0x00RRGGBB (channels widened by repeating their bits).
uint32_t ToRGB(uint32_t v, const DDPIXELFORMAT& f)
{
    auto channel = [v](DWORD mask) -> uint32_t {
        if (!mask)
            return 0;
        const int bits = BitCount(mask);
        uint32_t c = (v & mask) >> LowestBit(mask);
        uint32_t out = c << (8 - std::min(bits, 8));
        if (bits < 8)
            out |= out >> bits;
        return out & 0xFF;
    };
    return (channel(f.dwRBitMask) << 16) | (channel(f.dwGBitMask) << 8) | channel(f.dwBBitMask);
}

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

uint32_t SurfaceData::ReadPixel(int x, int y) const
{
    const uint8_t* p = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch) +
                       static_cast<size_t>(x) * static_cast<size_t>(BytesPerPixel());
    switch (BytesPerPixel()) {
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3:
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

void SurfaceData::WritePixel(int x, int y, uint32_t value)
{
    uint8_t* p = Row(y) + static_cast<size_t>(x) * static_cast<size_t>(BytesPerPixel());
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
        for (int y = d.top; y < d.bottom; ++y)
            for (int x = d.left; x < d.right; ++x)
                dest.WritePixel(x, y, fx->dwFillColor);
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
    const uint32_t keyLow = source->sourceKey.dwColorSpaceLowValue, keyHigh = source->sourceKey.dwColorSpaceHighValue;
    const bool same = SameFormat(dest.format, source->format);
    const int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
    const bool overlapping = source == &dest;
    std::vector<uint32_t> copy;
    if (overlapping) {
        copy.resize(static_cast<size_t>(sw) * static_cast<size_t>(sh));
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                copy[static_cast<size_t>(y) * sw + x] = source->ReadPixel(s.left + x, s.top + y);
    }
    for (int y = 0; y < dh; ++y) {
        const int sy = static_cast<int>(static_cast<int64_t>(y) * sh / dh);
        for (int x = 0; x < dw; ++x) {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * sw / dw);
            uint32_t v =
                overlapping ? copy[static_cast<size_t>(sy) * sw + sx] : source->ReadPixel(s.left + sx, s.top + sy);
            if (keyed && v >= keyLow && v <= keyHigh)
                continue;
            if (!same)
                v = FromRGB(ToRGB(v, source->format), dest.format);
            dest.WritePixel(d.left + x, d.top + y, v);
        }
    }
    return DD_OK;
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
    std::vector<uint32_t> frame(static_cast<size_t>(w) * static_cast<size_t>(h));
    {
        std::lock_guard<std::recursive_mutex> guard(primary->lock);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                frame[static_cast<size_t>(y) * w + x] =
                    ToRGB(primary->ReadPixel(area.left + x, area.top + y), primary->format);
        primary->dirty = false;
    }
    if (record->host && w > 0 && h > 0) {
        SDL_Surface* target = SDL_GetWindowSurface(record->host);
        SDL_Surface* picture = SDL_CreateRGBSurfaceFrom(frame.data(), w, h, 32, w * 4, 0xFF0000, 0xFF00, 0xFF, 0);
        if (target && picture) {
            SDL_Rect whole{0, 0, target->w, target->h};
            if (target->w == w && target->h == h)
                SDL_BlitSurface(picture, nullptr, target, nullptr);
            else
                SDL_BlitScaled(picture, nullptr, target, &whole);
            SDL_UpdateWindowSurface(record->host);
        }
        if (picture)
            SDL_FreeSurface(picture);
    }
    DirectDrawControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    ++c.presents;
    c.frameWidth = w;
    c.frameHeight = h;
    c.frame = std::move(frame);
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
    std::lock_guard<std::mutex> guard(c.lock);
    return c.presents;
}

extern "C" BOOL PlatformTestLastFrame(int* width, int* height, uint32_t* pixels, int capacity)
{
    DirectDrawControls& c = Controls();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.presents == 0)
        return FALSE;
    if (width)
        *width = c.frameWidth;
    if (height)
        *height = c.frameHeight;
    if (pixels)
        std::copy_n(c.frame.begin(), std::min<size_t>(c.frame.size(), static_cast<size_t>(std::max(capacity, 0))),
                    pixels);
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
    c.presents = 0;
    c.frameWidth = c.frameHeight = 0;
    c.frame.clear();
}
