#pragma once
// The DirectDraw 7 subset the display calls: the DirectDraw object in its first and
// version-7 interfaces, surfaces (system or "video" memory, 16 or 32 bits per pixel),
// clippers and palettes. Surfaces are memory; the primary surface is shown in the
// window through the host's video system when a frame is blitted or flipped to it on
// the thread that set the cooperative level (the cursor thread only marks it dirty).
//
// The creation entry points "DirectDrawCreate" and "DirectDrawCreateEx" are entry
// points of the built-in module "ddraw.dll" (look them up with GetProcAddress).
//
// Interfaces are plain abstract structs with one reference-counting base. The surface
// descriptions keep their historical size fields (108 and 124) so that callers set and
// the layer checks them, but hold a full-width pointer to the pixels.
#include "platform/types.h"

#ifndef LUMO_GUID_DEFINED
#define LUMO_GUID_DEFINED
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
using REFIID = const GUID&;
#endif

inline constexpr GUID IID_IDirectDraw{0x6C14DB80, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr GUID IID_IDirectDraw7{0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
inline constexpr GUID IID_IDirectDrawSurface{
    0x6C14DB81, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr GUID IID_IDirectDrawSurface7{
    0x06675A80, 0x3B9B, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};

constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DDERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DDERR_INVALIDCAPS = static_cast<HRESULT>(0x88760064u);
constexpr HRESULT DDERR_INVALIDMODE = static_cast<HRESULT>(0x88760078u);
constexpr HRESULT DDERR_INVALIDOBJECT = static_cast<HRESULT>(0x88760082u);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = static_cast<HRESULT>(0x88760091u);
constexpr HRESULT DDERR_INVALIDRECT = static_cast<HRESULT>(0x88760096u);
constexpr HRESULT DDERR_NOSURFACELEFT = static_cast<HRESULT>(0x887600B6u);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = static_cast<HRESULT>(0x887600D4u);
constexpr HRESULT DDERR_NOCOLORKEY = static_cast<HRESULT>(0x887600D7u);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = static_cast<HRESULT>(0x887600E1u);
constexpr HRESULT DDERR_NOTFOUND = static_cast<HRESULT>(0x887600FFu);
constexpr HRESULT DDERR_NOTFLIPPABLE = static_cast<HRESULT>(0x88760230u);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
constexpr HRESULT DDERR_SURFACEBUSY = static_cast<HRESULT>(0x887601AEu);
constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2u);
constexpr HRESULT DDERR_NOTLOCKED = static_cast<HRESULT>(0x887602E6u);

// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;

// Surface description flags.
constexpr DWORD DDSD_CAPS = 0x00000001;
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr DWORD DDSD_LPSURFACE = 0x00000800;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;

// Surface capabilities.
constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
constexpr DWORD DDSCAPS_FLIP = 0x00000010;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_TEXTURE = 0x00001000;
constexpr DWORD DDSCAPS_3DDEVICE = 0x00002000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;

// Pixel format flags.
constexpr DWORD DDPF_RGB = 0x00000040;

// Lock flags.
constexpr DWORD DDLOCK_WAIT = 0x00000001;
constexpr DWORD DDLOCK_READONLY = 0x00000010;
constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;

// Blt flags and effects.
constexpr DWORD DDBLT_COLORFILL = 0x00000400;
constexpr DWORD DDBLT_DDFX = 0x00000800;
constexpr DWORD DDBLT_KEYSRC = 0x00008000;
constexpr DWORD DDBLT_WAIT = 0x01000000;
constexpr DWORD DDBLTFX_ARITHSTRETCHY = 0x00000001;

// Flip flags.
constexpr DWORD DDFLIP_WAIT = 0x00000001;

// Colour keys.
constexpr DWORD DDCKEY_SRCBLT = 0x00000008;

// Palettes.
constexpr DWORD DDPCAPS_8BIT = 0x00000004;
constexpr DWORD DDPCAPS_ALLOW256 = 0x00000040;

// Historical sizes of the description records, written into their size fields.
constexpr DWORD kDDSurfaceDescSize = 108;
constexpr DWORD kDDSurfaceDesc2Size = 124;
constexpr DWORD kDDBltFxSize = 100;

struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};
static_assert(sizeof(DDPIXELFORMAT) == 32, "DDPIXELFORMAT is 32 bytes");

struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

struct DDSCAPS {
    DWORD dwCaps;
};

struct DDSCAPS2 {
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    DWORD dwCaps4;
};

// dwSize must be kDDSurfaceDescSize.
struct DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    DWORD dwBackBufferCount;
    DWORD dwRefreshRate;
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    void* lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};

// dwSize must be kDDSurfaceDesc2Size.
struct DDSURFACEDESC2 {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    DWORD dwBackBufferCount;
    DWORD dwRefreshRate;
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    void* lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS2 ddsCaps;
    DWORD dwTextureStage;
};

// dwSize must be kDDBltFxSize. Only the fields the callers use.
struct DDBLTFX {
    DWORD dwSize;
    DWORD dwDDFX;
    DWORD dwFillColor;
    DDCOLORKEY ddckSrcColorkey;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// One reference-counting base for every interface.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IDirectDrawClipper : IUnknown {
    virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;
    virtual HRESULT GetHWnd(HWND* window) = 0;

protected:
    ~IDirectDrawClipper() = default;
};

struct IDirectDrawPalette : IUnknown {
    virtual HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) = 0;
    virtual HRESULT SetEntries(DWORD flags, DWORD base, DWORD count, const PALETTEENTRY* entries) = 0;

protected:
    ~IDirectDrawPalette() = default;
};

struct IDirectDrawSurface : IUnknown {
    // rect null: the whole surface. The description receives the size, pitch, pixel
    // pointer and pixel format; it must have dwSize = kDDSurfaceDescSize.
    virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT Unlock(void* rect) = 0;
    // Copies (and stretches, nearest pixel) a rectangle of source into a rectangle of
    // this surface; null rectangles mean whole surfaces. DDBLT_KEYSRC skips source
    // pixels equal to the source's colour key; DDBLT_COLORFILL fills with
    // fx->dwFillColor. Both surfaces must be unlocked.
    virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) = 0;
    // Exchanges the primary with its back buffer and shows it.
    virtual HRESULT Flip(IDirectDrawSurface* target, DWORD flags) = 0;
    virtual HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** surface) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
    virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
    virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
    virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
    virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
    virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
    virtual HRESULT IsLost() = 0;
    virtual HRESULT Restore() = 0;

protected:
    ~IDirectDrawSurface() = default;
};

struct IDirectDrawSurface7 : IUnknown {
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
    // As IDirectDrawSurface::Lock, with the version-7 description (dwSize =
    // kDDSurfaceDesc2Size). Texture surfaces are locked through this interface.
    virtual HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT Unlock(RECT* rect) = 0;
    virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;

protected:
    ~IDirectDrawSurface7() = default;
};

struct IDirectDraw : IUnknown {
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    // desc->dwSize must be kDDSurfaceDescSize.
    virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer) = 0;
    virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) = 0;
    virtual HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette,
                                  IUnknown* outer) = 0;
    virtual HRESULT GetMonitorFrequency(DWORD* frequency) = 0;
    virtual HRESULT FlipToGDISurface() = 0;

protected:
    ~IDirectDraw() = default;
};

// The adapter's identity. Only the fields the callers read.
struct DDDEVICEIDENTIFIER2 {
    char szDriver[512];
    char szDescription[512];
    GUID guidDeviceIdentifier;
};

struct IDirectDraw7 : IUnknown {
    // desc->dwSize must be kDDSurfaceDesc2Size. DDSCAPS_TEXTURE with DDSD_PIXELFORMAT
    // makes a texture in that format (see platform/d3d.h).
    virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) = 0;
    virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) = 0;
    virtual HRESULT GetDisplayMode(DDSURFACEDESC2* desc) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // DDPCAPS_ALPHA: each entry's peFlags is its alpha.
    virtual HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette,
                                  IUnknown* outer) = 0;
    // The description is the GL renderer's, the driver the GL driver's file, and the
    // identifier is derived from both. Needs a GL context.
    virtual HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* identifier, DWORD flags) = 0;

protected:
    ~IDirectDraw7() = default;
};

// Signatures of the two creation entry points.
using DirectDrawCreateProc = HRESULT (*)(GUID* driver, IDirectDraw** directDraw, IUnknown* outer);
using DirectDrawCreateExProc = HRESULT (*)(GUID* driver, void** directDraw, REFIID iid, IUnknown* outer);

// ---- Test controls ----
// The desktop's pixel format (default 32 bits X8R8G8B8): the primary surface of a
// window takes it. bits 16 with masks (0xF800, 0x07E0, 0x001F) is 5-6-5,
// (0x7C00, 0x03E0, 0x001F) 5-5-5, (0x001F, 0x07E0, 0xF800) BGR 16-bit; 32 bits with
// (0xFF0000, 0xFF00, 0xFF) X8R8G8B8, (0xFF, 0xFF00, 0xFF0000) the BGR layout; 24 bits
// is accepted here so that callers can meet a desktop they must refuse.
extern "C" LUMO_PLATFORM_API void PlatformTestSetDesktopFormat(DWORD bits, DWORD redMask, DWORD greenMask,
                                                               DWORD blueMask);
// The masks a full-screen mode of 16 or 32 bits gets (default 5-6-5 and X8R8G8B8).
extern "C" LUMO_PLATFORM_API void PlatformTestSetModeFormat(DWORD bits, DWORD redMask, DWORD greenMask, DWORD blueMask);
// What GetMonitorFrequency reports headless (default 60).
extern "C" LUMO_PLATFORM_API void PlatformTestSetMonitorFrequency(DWORD hertz);
// The video memory the layer pretends to have (default 64 MiB); video-memory surfaces
// count against it and fail with DDERR_OUTOFVIDEOMEMORY beyond it.
extern "C" LUMO_PLATFORM_API void PlatformTestSetVideoMemory(DWORD bytes);
// Number of frames shown in windows so far, and a copy of the last one shown: its
// size, then width x height 0x00RRGGBB words (null pixels: size only). False when no
// frame was shown, or when the window whose surface holds it is gone or resized.
extern "C" LUMO_PLATFORM_API int PlatformTestPresentCount();
extern "C" LUMO_PLATFORM_API BOOL PlatformTestLastFrame(int* width, int* height, uint32_t* pixels, int capacity);
// Restores every control above to its default.
extern "C" LUMO_PLATFORM_API void PlatformTestResetDirectDraw();
// Calls that take injected failures (PlatformTestFailCall): "DirectDrawCreate",
// "DirectDrawCreateEx", "IDirectDraw7::QueryInterface", "IDirectDraw::SetCooperativeLevel",
// "IDirectDraw::SetDisplayMode", "IDirectDraw::CreateSurface", "IDirectDraw7::CreateSurface",
// "IDirectDrawSurface7::QueryInterface", "IDirectDraw::CreateClipper",
// "IDirectDrawClipper::SetHWnd", "IDirectDraw::GetMonitorFrequency",
// "IDirectDrawSurface::GetAttachedSurface", "IDirectDrawSurface::Lock",
// "IDirectDrawSurface::Blt" and "IDirectDrawSurface::Flip"; the injected error is the
// returned HRESULT (DDERR_GENERIC when 0).
