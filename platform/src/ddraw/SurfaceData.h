#pragma once
// State behind the DirectDraw interfaces: the device (cooperative level, mode, the
// primary) and the memory of each surface, shared by every interface that names it.
#include "platform/ddraw.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct SDL_Window;

namespace LumoPlatform {

struct GpuSurface;

struct SurfaceFormat {
    DWORD bits = 32;
    DWORD red = 0xFF0000;
    DWORD green = 0x00FF00;
    DWORD blue = 0x0000FF;

    DDPIXELFORMAT ToPixelFormat() const;
};

struct Device {
    std::recursive_mutex lock;
    HWND window = nullptr;
    bool cooperativeSet = false;
    bool exclusive = false;
    bool modeSet = false;
    bool hostFullScreen = false;
    // The host window's place before full screen, when the layer had to cover the
    // screen with it itself.
    bool coveredByHand = false;
    bool windowRectSaved = false;
    RECT savedWindowRect{};
    bool savedBordered = true;
    int savedX = 0;
    int savedY = 0;
    int savedWidth = 0;
    int savedHeight = 0;
    int modeWidth = 0;
    int modeHeight = 0;
    int modeBits = 0;
    std::weak_ptr<struct SurfaceData> primary;
    // The thread that set the cooperative level (the main thread): only it talks to
    // the host's video system.
    std::thread::id presentThread;

    // The format and size new surfaces and the primary take now.
    SurfaceFormat CurrentFormat() const;
    void CurrentSize(int& width, int& height) const;
    void EnterFullScreen();
    void LeaveFullScreen();
    ~Device();
};

struct SurfaceData {
    std::recursive_mutex lock;
    std::shared_ptr<Device> device;
    int width = 0;
    int height = 0;
    LONG pitch = 0;
    DDPIXELFORMAT format{};
    DWORD caps = 0;
    bool primary = false;
    std::vector<uint8_t> pixels;
    int locks = 0;
    bool hasSourceKey = false;
    DDCOLORKEY sourceKey{};
    IDirectDrawClipper* clipper = nullptr;
    IDirectDrawPalette* palette = nullptr;
    std::shared_ptr<SurfaceData> backBuffer;
    size_t videoBytes = 0;
    // Changed from a thread that may not show it (the cursor thread).
    bool dirty = false;
    // The 3D step: the GL side of a render target or a texture (d3d/), and a count of
    // the writes into the memory, by which a texture knows to upload again.
    std::shared_ptr<GpuSurface> gpu;
    uint32_t contentVersion = 0;
    // Whole-surface transfers between GL and the memory: what GL drew read back, and
    // the memory taken up again as the render target's picture (tests count them).
    uint32_t readBacks = 0;
    uint32_t uploads = 0;

    ~SurfaceData();
    void Allocate(int w, int h, const SurfaceFormat& layout);
    int BytesPerPixel() const { return static_cast<int>(format.dwRGBBitCount / 8); }
    uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch); }
    void Describe(DDSURFACEDESC& desc) const;
};

// Copies between surfaces (either may be the same); see IDirectDrawSurface::Blt.
HRESULT BlitSurfaces(SurfaceData& dest, RECT* destRect, SurfaceData* source, RECT* sourceRect, DWORD flags,
                     DDBLTFX* fx);
// After the primary changed: show it in its window (on the present thread) or mark it.
void ShowPrimary(const std::shared_ptr<SurfaceData>& primary);
// For the window area's message pump (the thread that owns the windows): shows the
// primary when the cursor thread changed it since it was last shown. Between frames
// this is what makes a moved software cursor visible.
void ShowPendingPrimary();
// The 3D step (d3d/): before the memory is read, what Direct3D drew comes back into
// it; before it is written, the same, and the next draw starts from the memory.
// A rectangle limits what a primary showing GL's picture takes back into its memory.
void GpuBeforeRead(SurfaceData& surface, const RECT* rect = nullptr);
void GpuBeforeWrite(SurfaceData& surface, const RECT* rect = nullptr);
// The present of a frame GL drew: a 1:1 copy from a render target whose newest pixels
// are GL's onto the primary stays on the GL side (a copy between textures), and the
// primary's memory there comes back only where it is read. False when the blit is not
// of that kind: the caller copies through the memory.
bool GpuPresent(SurfaceData& primary, const RECT* destRect, SurfaceData& source, const RECT* sourceRect,
                DWORD flags, const DDBLTFX* fx);
// A flip of a chain whose surfaces show GL's pictures: the pictures change places with
// the memories (the caller checked neither is locked).
void GpuFlip(SurfaceData& front, SurfaceData& back);
// Shows the primary's area in a host window made for GL when the area is GL's picture
// (with what the memory holds newer over it) at the window's size: no read-back. False
// when it is not: the caller shows the memory.
bool GpuShowInWindow(SurfaceData& primary, SDL_Window* window, const RECT& area);
// Whether part of the surface's picture is on the GL side only.
bool GpuShowsPicture(SurfaceData& surface);
// A texture surface (DDSCAPS_TEXTURE) in the description's pixel format.
HRESULT CreateTextureSurface(const std::shared_ptr<Device>& device, const DDSURFACEDESC2& desc,
                             std::shared_ptr<SurfaceData>& out);
// IDirectDraw7::QueryInterface for IID_IDirect3D7, and the adapter's identity.
HRESULT QueryDirect3D(const std::shared_ptr<Device>& device, void** object);
HRESULT DeviceIdentifier(DDDEVICEIDENTIFIER2* identifier);
// The memory behind a version-7 surface interface of this layer (null for null).
std::shared_ptr<SurfaceData> SurfaceDataOf(IDirectDrawSurface7* surface);
bool ReserveVideoMemory(size_t bytes);
void ReleaseVideoMemory(size_t bytes);
void VideoMemory(DWORD& total, DWORD& free);
DWORD MonitorFrequency();

}  // namespace LumoPlatform
