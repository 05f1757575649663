#pragma once
// The Direct3D 7 subset the renderer and the 3D capability test call: the Direct3D
// object (queried from IDirectDraw7), the HAL device on a render-target surface,
// pre-transformed lit vertices, the render and two-stage texture states they set,
// managed texture surfaces and palettes with alpha.
//
// The device draws with OpenGL through the host's GL context. A render target keeps
// its pixels in memory as well: locking it (or blitting from or to it) first brings
// back what was drawn, and what is written there reaches the next draw, so DirectDraw
// and Direct3D calls on one surface land in the order they were made. GL runs on the
// thread that made the device. Without a GL context the device cannot be created
// (DDERR_NO3D) and callers keep to DirectDraw.
#include "platform/ddraw.h"

inline constexpr GUID IID_IDirect3D7{0xF5049E77, 0x4861, 0x11D2, {0xA4, 0x07, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};
inline constexpr GUID IID_IDirect3DHALDevice{
    0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT DDERR_NO3D = static_cast<HRESULT>(0x887600AAu);
constexpr HRESULT D3DERR_INVALID_DEVICE = static_cast<HRESULT>(0x887602C1u);
constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = static_cast<HRESULT>(0x887602E0u);
constexpr HRESULT D3DERR_SCENE_IN_SCENE = static_cast<HRESULT>(0x887602F8u);
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = static_cast<HRESULT>(0x887602F9u);
constexpr HRESULT D3DERR_INVALIDVERTEXFORMAT = static_cast<HRESULT>(0x88760800u);

// Pixel format and palette flags the texture code uses.
constexpr DWORD DDPF_ALPHAPIXELS = 0x00000001;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr DWORD DDPCAPS_ALPHA = 0x00000400;
constexpr DWORD DDSCAPS2_TEXTUREMANAGE = 0x00000010;
constexpr DWORD DDSCAPS2_D3DTEXTUREMANAGE = 0x00020000;

// Vertex formats.
constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;
constexpr DWORD D3DFVF_TLVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// The pre-transformed lit vertex (32 bytes) and the two-texture vertex (36 bytes).
struct D3DTLVERTEX {
    float sx;
    float sy;
    float sz;
    float rhw;
    DWORD color;
    DWORD specular;
    float tu;
    float tv;
};
static_assert(sizeof(D3DTLVERTEX) == 32, "D3DTLVERTEX is 32 bytes");

struct D3DTLVERTEX2 {
    float sx;
    float sy;
    float sz;
    float rhw;
    DWORD color;
    float tu1;
    float tv1;
    float tu2;
    float tv2;
};
static_assert(sizeof(D3DTLVERTEX2) == 36, "the two-texture vertex is 36 bytes");

enum D3DPRIMITIVETYPE : DWORD {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

constexpr DWORD D3DDP_WAIT = 0x00000001;
constexpr DWORD D3DCLEAR_TARGET = 0x00000001;

// Render states.
enum D3DRENDERSTATETYPE : DWORD {
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_LIGHTING = 137,
};
constexpr DWORD D3DBLEND_ZERO = 1;
constexpr DWORD D3DBLEND_ONE = 2;
constexpr DWORD D3DBLEND_SRCCOLOR = 3;
constexpr DWORD D3DBLEND_INVSRCCOLOR = 4;
constexpr DWORD D3DBLEND_SRCALPHA = 5;
constexpr DWORD D3DBLEND_INVSRCALPHA = 6;
constexpr DWORD D3DCULL_NONE = 1;

// Texture stage states.
enum D3DTEXTURESTAGESTATETYPE : DWORD {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
};
constexpr DWORD D3DTOP_DISABLE = 1;
constexpr DWORD D3DTOP_SELECTARG1 = 2;
constexpr DWORD D3DTOP_SELECTARG2 = 3;
constexpr DWORD D3DTOP_MODULATE = 4;
constexpr DWORD D3DTOP_ADD = 7;
constexpr DWORD D3DTA_DIFFUSE = 0;
constexpr DWORD D3DTA_CURRENT = 1;
constexpr DWORD D3DTA_TEXTURE = 2;
constexpr DWORD D3DTADDRESS_WRAP = 1;
constexpr DWORD D3DTADDRESS_CLAMP = 3;
constexpr DWORD D3DTFG_POINT = 1;
constexpr DWORD D3DTFG_LINEAR = 2;
constexpr DWORD D3DTFN_POINT = 1;
constexpr DWORD D3DTFN_LINEAR = 2;
constexpr DWORD D3DTFP_NONE = 1;
constexpr DWORD D3DTFP_POINT = 2;

constexpr DWORD D3DPTEXTURECAPS_ALPHAPALETTE = 0x00000080;

struct D3DVIEWPORT7 {
    DWORD dwX;
    DWORD dwY;
    DWORD dwWidth;
    DWORD dwHeight;
    float dvMinZ;
    float dvMaxZ;
};

struct D3DRECT {
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

// Only the fields the callers read.
struct D3DPRIMCAPS {
    DWORD dwSize;
    DWORD dwTextureCaps;
};

struct D3DDEVICEDESC7 {
    DWORD dwDevCaps;
    D3DPRIMCAPS dpcLineCaps;
    D3DPRIMCAPS dpcTriCaps;
    DWORD dwMinTextureWidth;
    DWORD dwMinTextureHeight;
    DWORD dwMaxTextureWidth;
    DWORD dwMaxTextureHeight;
    DWORD dwMaxTextureRepeat;
    DWORD dwMaxTextureAspectRatio;
    WORD wMaxTextureBlendStages;
    WORD wMaxSimultaneousTextures;
};

constexpr HRESULT D3DENUMRET_CANCEL = 0;
constexpr HRESULT D3DENUMRET_OK = 1;
using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPIXELFORMAT* format, void* context);

struct IDirect3DDevice7 : IUnknown {
    virtual HRESULT GetCaps(D3DDEVICEDESC7* desc) = 0;
    virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT SetRenderTarget(IDirectDrawSurface7* target, DWORD flags) = 0;
    virtual HRESULT SetViewport(D3DVIEWPORT7* viewport) = 0;
    virtual HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, DWORD color, float z, DWORD stencil) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) = 0;
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, void* vertices, DWORD count,
                                  DWORD flags) = 0;

protected:
    ~IDirect3DDevice7() = default;
};

struct IDirect3D7 : IUnknown {
    // Only the HAL device, on a surface made with DDSCAPS_3DDEVICE.
    virtual HRESULT CreateDevice(REFIID device, IDirectDrawSurface7* target, IDirect3DDevice7** out) = 0;

protected:
    ~IDirect3D7() = default;
};

// ---- Test controls ----
// Whether a GL context can be had in this process (made on first ask); the tests that
// draw pictures through GL skip without one.
extern "C" LUMO_PLATFORM_API BOOL PlatformTestGLAvailable();
// Makes GL unavailable (as on a machine without it) until called with FALSE.
extern "C" LUMO_PLATFORM_API void PlatformTestDenyGL(BOOL deny);
// What GetCaps reports instead of GL's limits (maxWidth 0: a driver that states no
// limits); cleared by PlatformTestResetDirect3D.
extern "C" LUMO_PLATFORM_API void PlatformTestSetD3DCaps(DWORD minWidth, DWORD minHeight, DWORD maxWidth,
                                                         DWORD maxHeight, DWORD maxAspect, DWORD textureCaps);
// Which texture formats EnumTextureFormats offers: bits 1 A8R8G8B8, 2 A4R4G4B4,
// 4 R5G6B5, 8 palette 8-bit (default 7; 8 also reports the alpha-palette capability).
extern "C" LUMO_PLATFORM_API void PlatformTestSetD3DTextureFormats(DWORD formats);
// The adapter identity GetDeviceIdentifier reports instead of GL's (null: GL's).
extern "C" LUMO_PLATFORM_API void PlatformTestSetD3DIdentity(const char* description, const char* driver);
extern "C" LUMO_PLATFORM_API void PlatformTestResetDirect3D();
// How often a surface's whole picture went between GL and its memory: read back from
// GL before the memory was locked or copied, and taken up again by GL as a render
// target's picture after the memory was written. Null counts are not filled.
extern "C" LUMO_PLATFORM_API void PlatformTestSurfaceTransfers(IDirectDrawSurface* surface, DWORD* readBacks,
                                                               DWORD* uploads);
// Calls that take injected failures (PlatformTestFailCall): "IDirectDraw7::QueryInterface
// IID_IDirect3D7", "IDirect3D7::CreateDevice", "IDirect3DDevice7::GetCaps",
// "IDirect3DDevice7::EnumTextureFormats", "IDirect3DDevice7::BeginScene",
// "IDirect3DDevice7::SetRenderTarget", "IDirect3DDevice7::Clear",
// "IDirect3DDevice7::SetRenderState", "IDirect3DDevice7::SetTextureStageState",
// "IDirect3DDevice7::SetTexture", "IDirect3DDevice7::DrawPrimitive",
// "IDirectDraw7::GetDeviceIdentifier", "IDirectDraw7::CreatePalette" and
// "IDirectDrawSurface7::Lock".
