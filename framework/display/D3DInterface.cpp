// The renderer's device: start-up on the display's drawing surface, the limits and
// texture formats it reads, the scene with its fixed states, blend modes and the
// process-wide record of failed calls.
#include "display/D3DInterface.h"

#include <algorithm>
#include <mutex>

#include "display/DDInterface.h"
#include "display/DirectXErrorName.h"
#include "display/DisplayHost.h"
#include "graphics/MemoryImage.h"
#include "platform/window.h"

namespace Lumo {

// One set for the whole process: constructing a renderer resets it, and CreateDevice fills it from
// the device's capabilities.
D3DDeviceLimits gD3DLimits;
std::string& D3DErrorText()
{
    static std::string text;
    return text;
}

// Set when EnsureScene cannot select the render target, and cleared the next time it can.
bool& D3DSceneFailed()
{
    static bool failed = false;
    return failed;
}

namespace {

// Where a failed call's text is stored besides D3DErrorText: the host of the last
// renderer started.
DisplayHost* gD3DRegistryHost = nullptr;

// Setting the field to null lets Cleanup run again, for instance from the destructor, without
// releasing twice.
template <typename T>
void ReleaseField(T*& field)
{
    if (field) {
        field->Release();
        field = nullptr;
    }
}

struct FormatRow {
    TexturePixelFormat format;
    DWORD flags;
    DWORD bits;
    DWORD alpha, red, green, blue;
};

// Read in both directions: FillPixelFormat looks up a row by format, ClassifyPixelFormat by its
// masks. The palette format has no channel masks and is handled separately in both.
constexpr FormatRow kFormats[] = {
    {kTextureA8R8G8B8, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF},
    {kTextureA4R4G4B4, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xF000, 0x0F00, 0x00F0, 0x000F},
    {kTextureR5G6B5, DDPF_RGB, 16, 0, 0xF800, 0x07E0, 0x001F},
};

}  // namespace

// Returns true on failure, so callers write "if (CheckD3DResult(...)) return false". Success
// leaves an earlier error text in place.
bool CheckD3DResult(const std::string& operation, HRESULT result)
{
    if (SUCCEEDED(result))
        return false;
    D3DErrorText() = operation + ": " + DirectXErrorName(result);
    if (gD3DRegistryHost)
        gD3DRegistryHost->WriteRegistryText("Test3D\\RuntimeError", D3DErrorText());
    return true;
}

D3DInterface::D3DInterface() { gD3DLimits = D3DDeviceLimits{}; }

D3DInterface::~D3DInterface()
{
    Cleanup();
    // A renderer started later may have registered its own host, which must stay.
    if (gD3DRegistryHost == host)
        gD3DRegistryHost = nullptr;
}

// Copies what it needs from the display and then creates the device. directDraw7 is borrowed and
// not released here, while QueryInterface adds a reference to the surface that Cleanup gives back.
bool D3DInterface::Init(DDInterface& owner)
{
    D3DErrorText().clear();
    display = &owner;
    host = owner.host;
    gD3DRegistryHost = host;
    directDraw7 = owner.directDraw7;
    window = owner.window;
    width = owner.drawWidth;
    height = owner.drawHeight;
    if (!directDraw7)
        return false;
    void* object = nullptr;
    // A missing surface is turned into an error code so that it is reported like a failed query.
    const HRESULT hr = owner.drawSurface ? owner.drawSurface->QueryInterface(IID_IDirectDrawSurface7, &object)
                                         : static_cast<HRESULT>(DDERR_INVALIDOBJECT);
    if (CheckD3DResult("Query DrawSurface", hr))
        return false;
    drawSurface7 = static_cast<IDirectDrawSurface7*>(object);
    windowed = owner.windowed;
    return CreateDevice();
}

// Needs directDraw7 and drawSurface7 to be set. When a step fails, the interfaces obtained so far
// stay in their fields until Cleanup releases them.
bool D3DInterface::CreateDevice()
{
    if (host)
        gD3DRegistryHost = host;
    void* object = nullptr;
    if (CheckD3DResult("QueryInterface IID_IDirect3D7", directDraw7->QueryInterface(IID_IDirect3D7, &object)))
        return false;
    direct3D = static_cast<IDirect3D7*>(object);
    // Only the hardware device is requested, with no software fallback, so start-up fails without
    // one.
    if (CheckD3DResult("CreateDevice IID_IDirect3DHALDevice",
                       direct3D->CreateDevice(IID_IDirect3DHALDevice, drawSurface7, &device)))
        return false;
    D3DDEVICEDESC7 desc{};
    if (CheckD3DResult("", device->GetCaps(&desc)))
        return false;

    D3DDeviceLimits& l = gD3DLimits;
    // A device that reports no maximum width gets fixed 64 by 64 square textures.
    if (desc.dwMaxTextureWidth == 0) {
        l.maxTextureWidth = l.maxTextureHeight = l.minTextureWidth = l.minTextureHeight = 64;
        l.maxTextureAspect = 1;
    } else {
        // Sizes are capped at 1024, so a reported 2048 is stored as 1024. Minimums are also raised
        // to at least 1, so a reported 0 becomes 1.
        auto clampMax = [](DWORD v) { return static_cast<int32_t>(std::min<DWORD>(v, 1024)); };
        auto clampMin = [](DWORD v) { return static_cast<int32_t>(std::clamp<DWORD>(v, 1, 1024)); };
        l.maxTextureWidth = clampMax(desc.dwMaxTextureWidth);
        l.maxTextureHeight = clampMax(desc.dwMaxTextureHeight);
        l.minTextureWidth = clampMin(desc.dwMinTextureWidth);
        l.minTextureHeight = clampMin(desc.dwMinTextureHeight);
        // A reported 0 becomes 65536, a ratio that no texture within the 1024 cap can reach.
        l.maxTextureAspect = desc.dwMaxTextureAspectRatio == 0
                                 ? 65536
                                 : static_cast<int32_t>(std::min<DWORD>(desc.dwMaxTextureAspectRatio, 65536));
    }
    // Must be zeroed before the enumeration, because the callback only adds bits.
    l.supportedTextureFormats = 0;
    device->EnumTextureFormats(&D3DInterface::OnTextureFormat, &l.supportedTextureFormats);
    // Palette textures are kept only when the device supports alpha in the palette entries.
    if (!(desc.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE))
        l.supportedTextureFormats &= ~kTexturePalette8;
    // Set before Clear, which fills no more than the current viewport.
    FitViewport();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    return true;
}

void D3DInterface::FitViewport()
{
    // The viewport is the window's client area, cut to the render target: a window
    // larger than the drawing surface must not make the device refuse it.
    RECT client{0, 0, width, height};
    if (window)
        GetClientRect(window, &client);
    POINT topLeft{client.left, client.top}, bottomRight{client.right, client.bottom};
    // Converting both corners to screen coordinates moves them together; only their difference is
    // used, and the viewport starts at 0, 0.
    if (window) {
        ClientToScreen(window, &topLeft);
        ClientToScreen(window, &bottomRight);
    }
    // std::max keeps the upper bound from dropping below 0, which std::clamp does not allow. A
    // client width of 1024 on an 800-wide target gives 800.
    const LONG w = std::clamp<LONG>(bottomRight.x - topLeft.x, 0, std::max(width, 0));
    const LONG h = std::clamp<LONG>(bottomRight.y - topLeft.y, 0, std::max(height, 0));
    viewport = D3DVIEWPORT7{0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0.0f, 1.0f};
    if (device)
        device->SetViewport(&viewport);
}

// Opens the scene on demand and returns true when drawing may go on. The states below are sent
// once per scene, so later calls return early until Flush closes it.
bool D3DInterface::EnsureScene()
{
    if (!device)
        return false;
    // Tested before sceneBegun, so a minimised window refuses drawing even while a scene is open.
    if (host && host->WindowMinimised())
        return false;
    if (sceneBegun)
        return true;
    // On failure no scene is begun and sceneBegun stays false, so the next call tries again.
    if (FAILED(device->SetRenderTarget(drawSurface7, 0))) {
        D3DSceneFailed() = true;
        return false;
    }
    D3DSceneFailed() = false;
    device->BeginScene();
    // Ordinary transparency: with a source alpha of 0.25 the result is a quarter of the source
    // plus three quarters of the destination.
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Clamping keeps filtering at a texture's edge from picking up texels of the opposite edge.
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(1, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    device->SetTextureStageState(1, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    device->SetTextureStageState(1, D3DTSS_MIPFILTER, D3DTFP_POINT);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // Stage 1 is switched off here; its filter and address settings matter only once something
    // enables it.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    // Stage 0 samples bilinearly after all: the point filters above are replaced.
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
    device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, FALSE);
    device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, FALSE);
    // Without depth test or culling, triangles cover each other in drawing order and either
    // winding is visible.
    device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    sceneBegun = true;
    return true;
}

// Call after EnsureScene, which enables blending and puts the normal mode back with each new
// scene. For source 200 at alpha 0.5 over destination 100, additive gives 100 + 100 = 200 and the
// other modes give 100 + 50 = 150.
void D3DInterface::ApplyBlendMode(DrawMode mode)
{
    if (!device)
        return;
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, mode == kDrawModeAdditive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
}

// Ends the open scene so that the next EnsureScene starts one and sends its states again. The
// error text is cleared with it, but stays when no scene was open.
void D3DInterface::Flush()
{
    if (!sceneBegun)
        return;
    if (device)
        device->EndScene();
    sceneBegun = false;
    D3DErrorText().clear();
}

// Works from the dependants down: the scene ends first, then the textures go, then the device, and
// the interfaces it was made from come last.
void D3DInterface::Cleanup()
{
    Flush();
    {
        // Stays empty when Init never supplied a display; otherwise it holds the display's lock
        // while the image list is emptied.
        std::unique_lock<std::recursive_mutex> guard;
        if (display)
            guard = std::unique_lock<std::recursive_mutex>(display->Lock());
        for (MemoryImage* image : texturedImages) {
            // The cast gives delete the type whose destructor must run. The image itself is kept,
            // so its pointer is set to null rather than left on a freed grid.
            delete static_cast<TextureGrid*>(image->hardwareData);
            image->hardwareData = nullptr;
        }
        texturedImages.clear();
    }
    ReleaseField(device);
    ReleaseField(direct3D);
    ReleaseField(drawSurface7);
}

// A format found neither here nor in the table leaves only dwSize filled in.
void D3DInterface::FillPixelFormat(DDPIXELFORMAT& out, TexturePixelFormat format)
{
    out = DDPIXELFORMAT{};
    out.dwSize = sizeof(DDPIXELFORMAT);
    if (format == kTexturePalette8) {
        out.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
        out.dwRGBBitCount = 8;
        return;
    }
    for (const FormatRow& row : kFormats) {
        if (row.format != format)
            continue;
        out.dwFlags = row.flags;
        out.dwRGBBitCount = row.bits;
        out.dwRGBAlphaBitMask = row.alpha;
        out.dwRBitMask = row.red;
        out.dwGBitMask = row.green;
        out.dwBBitMask = row.blue;
    }
}

TexturePixelFormat D3DInterface::ClassifyPixelFormat(const DDPIXELFORMAT& f)
{
    // Every field must match exactly, so a known layout with an extra flag is not recognised. The
    // result is then 0, which adds nothing to the supported set.
    for (const FormatRow& row : kFormats)
        if (f.dwFlags == row.flags && f.dwRGBBitCount == row.bits && f.dwRGBAlphaBitMask == row.alpha &&
            f.dwRBitMask == row.red && f.dwGBitMask == row.green && f.dwBBitMask == row.blue)
            return row.format;
    if (f.dwFlags == (DDPF_RGB | DDPF_PALETTEINDEXED8) && f.dwRGBBitCount == 8)
        return kTexturePalette8;
    return 0;
}

// Called once per format during EnumTextureFormats, with context pointing at the set of supported
// formats. Returning D3DENUMRET_OK keeps the enumeration going, even after an unrecognised format.
HRESULT D3DInterface::OnTextureFormat(DDPIXELFORMAT* format, void* context)
{
    if (format && context)
        *static_cast<TexturePixelFormat*>(context) |= ClassifyPixelFormat(*format);
    return D3DENUMRET_OK;
}

}  // namespace Lumo
