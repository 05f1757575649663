// The DirectDraw subset: memory surfaces in the display's pixel format, blits with
// stretch and source colour key, flipping, clippers, palettes, and the primary shown in
// the game window through the host's video system.
#include "ddraw/SurfaceData.h"

#include "core/Context.h"
#include "core/RefCounted.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/modules.h"
#include "platform/testing.h"
#include "window/WindowState.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace LumoPlatform {

namespace {

// Implements the version 1 and version 7 DirectDraw interfaces as thin reference-counted wrappers
// over shared state: a Device for the cooperative level, mode and primary, and a SurfaceData for a
// surface's memory. Asking one version for the other makes a new wrapper over the same state, so
// both see the same changes. The create functions make a Device; a cooperative level must then be
// set before CreateSurfaceCommon grants a surface. Blits and flips change the memory or GL's side
// of it, then show the result when it is the primary. Many entry points first ask Injected whether
// they are to fail.
HRESULT Injected(const char* call)
{
    DWORD error = 0;
    if (!ShouldFail(call, &error))
        return DD_OK;
    // An error left at 0 would read as DD_OK, so it becomes the generic failure instead.
    return error != 0 ? static_cast<HRESULT>(error) : DDERR_GENERIC;
}

// Both surface interfaces lock alike: the GPU copy brought up to date, the rectangle
// checked against the surface, the lock counted, the surface described and the
// address of the rectangle's first pixel handed out.
HRESULT LockSurface(SurfaceData& data, const RECT* rect, DWORD flags, const char* call, DDSURFACEDESC& described,
                    void*& pixels)
{
    if (HRESULT hr = Injected(call); FAILED(hr))
        return hr;
    // A read-only lock leaves GL's picture valid; any other lock counts as a write, after which
    // the next GL draw has to start from the memory.
    if (flags & DDLOCK_READONLY)
        GpuBeforeRead(data, rect);
    else
        GpuBeforeWrite(data, rect);
    std::lock_guard<std::recursive_mutex> guard(data.lock);
    const RECT whole{0, 0, data.width, data.height};
    const RECT r = rect ? *rect : whole;
    if (r.left < 0 || r.top < 0 || r.right > data.width || r.bottom > data.height || r.left > r.right ||
        r.top > r.bottom)
        return DDERR_INVALIDRECT;
    // The mutex is released on return, so this count is what marks the surface as held until
    // Unlock. BlitSurfaces and Flip answer DDERR_SURFACEBUSY while it is not zero. The failing
    // returns above leave it untouched, so a failed lock needs no Unlock.
    ++data.locks;
    data.Describe(described);
    // With 4 bytes a pixel and a pitch of 2560, a rectangle starting at column 10, row 5 gives
    // offset 5 * 2560 + 10 * 4 = 12840.
    pixels = data.Row(r.top) + static_cast<size_t>(r.left) * static_cast<size_t>(data.BytesPerPixel());
    return DD_OK;
}

// ---- Clipper and palette ----

class ClipperImpl final : public RefCounted<IDirectDrawClipper> {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT SetHWnd(DWORD, HWND hwnd) override
    {
        if (HRESULT hr = Injected("IDirectDrawClipper::SetHWnd"); FAILED(hr))
            return hr;
        // A null window is accepted and detaches the clipper from its window; any other handle
        // must belong to a window FindWindow knows.
        if (hwnd && !FindWindow(hwnd))
            return DDERR_INVALIDPARAMS;
        window = hwnd;
        return DD_OK;
    }
    HRESULT GetHWnd(HWND* out) override
    {
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = window;
        return DD_OK;
    }
    // Kept only for GetHWnd: BlitSurfaces looks at whether a clipper is attached, not at its
    // window, and then clips to the surface's own edges.
    HWND window = nullptr;
};

class PaletteImpl final : public RefCounted<IDirectDrawPalette> {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT GetEntries(DWORD, DWORD base, DWORD count, PALETTEENTRY* out) override
    {
        // Testing base first keeps 256 - base from wrapping around. Base 250 allows a count of 6
        // and refuses 7; base 256 passes only with a count of 0, which copies nothing.
        if (!out || base > 256 || count > 256 - base)
            return DDERR_INVALIDPARAMS;
        std::memcpy(out, entries + base, count * sizeof(PALETTEENTRY));
        return DD_OK;
    }
    HRESULT SetEntries(DWORD, DWORD base, DWORD count, const PALETTEENTRY* in) override
    {
        if (!in || base > 256 || count > 256 - base)
            return DDERR_INVALIDPARAMS;
        std::memcpy(entries + base, in, count * sizeof(PALETTEENTRY));
        return DD_OK;
    }
    PALETTEENTRY entries[256] = {};
};

// ---- Surfaces ----

IDirectDrawSurface7* NewSurface7(std::shared_ptr<SurfaceData> data);

// The version 1 view of a surface. Several of these, and Surface7Impl objects too, may share one
// SurfaceData; the memory lives until the last holder lets go of it. Locks, keys, clipper and
// palette belong to the data, not to the wrapper.
class SurfaceImpl final : public RefCounted<IDirectDrawSurface> {
public:
    explicit SurfaceImpl(std::shared_ptr<SurfaceData> d) : data(std::move(d)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return DDERR_INVALIDPARAMS;
        if (iid == IID_IDirectDrawSurface) {
            // Handing out this object adds a reference for the caller; the newly made wrapper
            // below is handed over with the reference it is created with.
            AddRef();
            *object = static_cast<IDirectDrawSurface*>(this);
            return DD_OK;
        }
        if (iid == IID_IDirectDrawSurface7) {
            *object = NewSurface7(data);
            return DD_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE) override
    {
        if (!desc || desc->dwSize != kDDSurfaceDescSize)
            return DDERR_INVALIDPARAMS;
        // Describe does not write lpSurface, so the address goes out through its own reference
        // into the same structure.
        return LockSurface(*data, rect, flags, "IDirectDrawSurface::Lock", *desc, desc->lpSurface);
    }

    HRESULT Unlock(void*) override
    {
        std::lock_guard<std::recursive_mutex> guard(data->lock);
        // Locks are counted for the whole surface, not by rectangle or by interface: an Unlock
        // through any wrapper of this data takes back one Lock, whatever address is passed.
        if (data->locks == 0)
            return DDERR_NOTLOCKED;
        --data->locks;
        return DD_OK;
    }

    HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) override
    {
        if (HRESULT hr = Injected("IDirectDrawSurface::Blt"); FAILED(hr))
            return hr;
        std::shared_ptr<SurfaceData> src;
        // The cast holds only for a source that is a SurfaceImpl, so a surface of another
        // implementation must not be passed here. Holding the shared data also keeps the source's
        // memory alive through the blit.
        if (source)
            src = static_cast<SurfaceImpl*>(source)->data;
        // A frame that GL drew can reach the primary without passing through the memory. This has
        // to be tried before GpuBeforeRead, which would bring the pixels back from GL and lose the
        // gain.
        if (src && GpuPresent(*data, destRect, *src, sourceRect, flags, fx)) {
            if (data->primary)
                ShowPrimary(data);
            return DD_OK;
        }
        // From here the copy runs on the memory, so both sides must be current first. The
        // destination needs it too, because keyed-out pixels and those outside the rectangle keep
        // their old values. A colour fill has no source and skips the read.
        if (src)
            GpuBeforeRead(*src, sourceRect);
        GpuBeforeWrite(*data, destRect);
        const HRESULT hr = BlitSurfaces(*data, destRect, src.get(), sourceRect, flags, fx);
        if (SUCCEEDED(hr) && data->primary)
            ShowPrimary(data);
        return hr;
    }

    HRESULT Flip(IDirectDrawSurface*, DWORD) override
    {
        if (HRESULT hr = Injected("IDirectDrawSurface::Flip"); FAILED(hr))
            return hr;
        // Only a primary made with DDSCAPS_FLIP has a back buffer, so calling this on the back
        // buffer itself or on a plain surface gives DDERR_NOTFLIPPABLE.
        std::shared_ptr<SurfaceData> back = data->backBuffer;
        if (!data->primary || !back)
            return DDERR_NOTFLIPPABLE;
        {
            // Both mutexes are taken together without risk of deadlock, and stay held from the
            // lock check through the exchange so that no Lock can hand out an address in between.
            std::scoped_lock guard(data->lock, back->lock);
            if (data->locks || back->locks)
                return DDERR_SURFACEBUSY;
            GpuFlip(*data, *back);
            // Only the pixel storage changes places; the two SurfaceData objects keep their roles.
            // Interfaces to the back buffer therefore stay valid and now reach the old front
            // picture, while an address from an earlier Lock belongs to the other surface.
            std::swap(data->pixels, back->pixels);
        }
        // Called once both surface locks are released: ShowPrimary takes the device's and the
        // surface's locks itself.
        ShowPrimary(data);
        return DD_OK;
    }

    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) override
    {
        if (!caps || !out)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (HRESULT hr = Injected("IDirectDrawSurface::GetAttachedSurface"); FAILED(hr))
            return hr;
        // The back buffer is the only attachment kept. Each successful call makes another wrapper
        // over the same data, which the caller has to release.
        if (!(caps->dwCaps & DDSCAPS_BACKBUFFER) || !data->backBuffer)
            return DDERR_NOTFOUND;
        *out = new SurfaceImpl(data->backBuffer);
        return DD_OK;
    }

    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override
    {
        if (!desc || desc->dwSize != kDDSurfaceDescSize)
            return DDERR_INVALIDPARAMS;
        data->Describe(*desc);
        // An address is valid only under a lock, so a plain description carries none.
        desc->lpSurface = nullptr;
        return DD_OK;
    }

    HRESULT GetPixelFormat(DDPIXELFORMAT* format) override
    {
        if (!format)
            return DDERR_INVALIDPARAMS;
        *format = data->format;
        return DD_OK;
    }

    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override
    {
        if (!(flags & DDCKEY_SRCBLT)) {
            LogUnsupported("IDirectDrawSurface::SetColorKey (other than a source blit key)");
            return DDERR_UNSUPPORTED;
        }
        std::lock_guard<std::recursive_mutex> guard(data->lock);
        // A null key removes the current one, after which BlitSurfaces refuses DDBLT_KEYSRC with
        // DDERR_NOCOLORKEY. The key is a range of raw source pixel values with both ends included:
        // low 0 and high 0 leaves out just the pixels equal to 0.
        data->hasSourceKey = key != nullptr;
        if (key)
            data->sourceKey = *key;
        return DD_OK;
    }

    HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override
    {
        if (!key || !(flags & DDCKEY_SRCBLT))
            return DDERR_INVALIDPARAMS;
        std::lock_guard<std::recursive_mutex> guard(data->lock);
        if (!data->hasSourceKey)
            return DDERR_NOCOLORKEY;
        *key = data->sourceKey;
        return DD_OK;
    }

    HRESULT SetClipper(IDirectDrawClipper* clipper) override
    {
        std::lock_guard<std::recursive_mutex> guard(data->lock);
        // The new clipper gains its reference before the old one loses its own. When both are the
        // same object, the reverse order could destroy it just before it is stored. SurfaceData's
        // destructor drops the last one held here.
        if (clipper)
            clipper->AddRef();
        if (data->clipper)
            data->clipper->Release();
        data->clipper = clipper;
        return DD_OK;
    }

    HRESULT SetPalette(IDirectDrawPalette* palette) override
    {
        std::lock_guard<std::recursive_mutex> guard(data->lock);
        // AddRef comes first for the same reason as in SetClipper: setting the current palette
        // again must not destroy it.
        if (palette)
            palette->AddRef();
        if (data->palette)
            data->palette->Release();
        data->palette = palette;
        return DD_OK;
    }

    // The pixels are ordinary process memory owned by SurfaceData, which a mode change does not
    // take away, so there is nothing to lose or restore.
    HRESULT IsLost() override { return DD_OK; }
    HRESULT Restore() override { return DD_OK; }

    std::shared_ptr<SurfaceData> data;
};

// The version 7 view of the same SurfaceData. It works through the version 1 description and
// LockSurface, then copies the fields over, because DDSURFACEDESC2 is a different structure with
// its own size check.
class Surface7Impl final : public RefCounted<IDirectDrawSurface7> {
public:
    explicit Surface7Impl(std::shared_ptr<SurfaceData> d) : data(std::move(d)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return DDERR_INVALIDPARAMS;
        *object = nullptr;
        if (HRESULT hr = Injected("IDirectDrawSurface7::QueryInterface"); FAILED(hr))
            return hr;
        if (iid == IID_IDirectDrawSurface) {
            *object = static_cast<IDirectDrawSurface*>(new SurfaceImpl(data));
            return DD_OK;
        }
        if (iid == IID_IDirectDrawSurface7) {
            AddRef();
            *object = static_cast<IDirectDrawSurface7*>(this);
            return DD_OK;
        }
        return E_NOINTERFACE;
    }

    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override
    {
        if (!desc || desc->dwSize != kDDSurfaceDesc2Size)
            return DDERR_INVALIDPARAMS;
        DDSURFACEDESC d{};
        d.dwSize = kDDSurfaceDescSize;
        data->Describe(d);
        desc->dwFlags = d.dwFlags;
        desc->dwWidth = d.dwWidth;
        desc->dwHeight = d.dwHeight;
        desc->lPitch = d.lPitch;
        desc->ddpfPixelFormat = d.ddpfPixelFormat;
        // Only the fields named here are written; the rest of the caller's structure, such as
        // lpSurface, keeps what it held.
        desc->ddsCaps.dwCaps = d.ddsCaps.dwCaps;
        return DD_OK;
    }

    HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE) override
    {
        if (!desc || desc->dwSize != kDDSurfaceDesc2Size)
            return DDERR_INVALIDPARAMS;
        DDSURFACEDESC d{};
        d.dwSize = kDDSurfaceDescSize;
        // The address goes straight into the caller's structure, while the other fields pass
        // through the local description and are copied only once the lock has succeeded.
        if (HRESULT hr = LockSurface(*data, rect, flags, "IDirectDrawSurface7::Lock", d, desc->lpSurface); FAILED(hr))
            return hr;
        desc->dwFlags = d.dwFlags;
        desc->dwWidth = d.dwWidth;
        desc->dwHeight = d.dwHeight;
        desc->lPitch = d.lPitch;
        desc->ddpfPixelFormat = d.ddpfPixelFormat;
        desc->ddsCaps.dwCaps = d.ddsCaps.dwCaps;
        return DD_OK;
    }

    HRESULT Unlock(RECT*) override
    {
        std::lock_guard<std::recursive_mutex> guard(data->lock);
        if (data->locks == 0)
            return DDERR_NOTLOCKED;
        --data->locks;
        return DD_OK;
    }

    HRESULT SetPalette(IDirectDrawPalette* palette) override
    {
        std::lock_guard<std::recursive_mutex> guard(data->lock);
        if (palette)
            palette->AddRef();
        if (data->palette)
            data->palette->Release();
        data->palette = palette;
        // A palette change alters what the stored pixels look like without writing them, so it is
        // counted as a write to make a texture upload again.
        ++data->contentVersion;
        return DD_OK;
    }

    std::shared_ptr<SurfaceData> data;
};

IDirectDrawSurface7* NewSurface7(std::shared_ptr<SurfaceData> data) { return new Surface7Impl(std::move(data)); }

// ---- The DirectDraw object ----

HRESULT CreateSurfaceCommon(const std::shared_ptr<Device>& device, DWORD flags, DWORD width, DWORD height, DWORD caps,
                            DWORD backBuffers, std::shared_ptr<SurfaceData>& out)
{
    // Without DDSD_CAPS the caps field holds nothing meaningful, so the request is treated as one
    // for a plain off-screen surface and must give a width and height.
    if (!(flags & DDSD_CAPS))
        caps = 0;
    std::lock_guard<std::recursive_mutex> guard(device->lock);
    const bool primary = (caps & DDSCAPS_PRIMARYSURFACE) != 0;
    if (!device->cooperativeSet)
        return DDERR_NOCOOPERATIVELEVELSET;
    SurfaceFormat format = device->CurrentFormat();
    int w, h;
    if (primary) {
        // The device refers to its primary weakly, since the surface already owns the device and a
        // strong pointer back would keep both alive forever. Once the last holder of the old
        // primary is gone, this is null and a new one may be made.
        if (device->primary.lock())
            return DDERR_NOSURFACELEFT;  // stands in for "a primary surface already exists"
        device->CurrentSize(w, h);
        // A flipping primary needs exclusive mode and exactly one back buffer, stated explicitly.
        // Outside exclusive mode the answer is DDERR_NOEXCLUSIVEMODE even if the count is wrong as
        // well.
        if ((caps & DDSCAPS_FLIP) && (!(flags & DDSD_BACKBUFFERCOUNT) || backBuffers != 1 || !device->exclusive))
            return (device->exclusive ? DDERR_INVALIDPARAMS : DDERR_NOEXCLUSIVEMODE);
    } else {
        // The limit also keeps the casts to int and the pitch arithmetic in Allocate well within
        // range.
        if (!(flags & DDSD_WIDTH) || !(flags & DDSD_HEIGHT) || width == 0 || height == 0 || width > 16384 ||
            height > 16384)
            return DDERR_INVALIDPARAMS;
        w = static_cast<int>(width);
        h = static_cast<int>(height);
    }
    const bool video = (caps & DDSCAPS_VIDEOMEMORY) != 0;
    auto make = [&](bool isPrimary, DWORD surfaceCaps) -> std::shared_ptr<SurfaceData> {
        auto s = std::make_shared<SurfaceData>();
        s->device = device;
        s->Allocate(w, h, format);
        s->caps = surfaceCaps;
        s->primary = isPrimary;
        return s;
    };
    size_t bytes = 0;
    auto surface = make(primary, caps);
    bytes += surface->pixels.size();
    std::shared_ptr<SurfaceData> back;
    if (primary && (caps & DDSCAPS_FLIP)) {
        // The back buffer inherits the remaining caps, such as DDSCAPS_VIDEOMEMORY, but loses the
        // two that mark a front surface. It takes the same size and format, which lets Flip swap
        // the storage alone.
        back = make(false, (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER);
        bytes += back->pixels.size();
        surface->backBuffer = back;
    }
    // The primary is the desktop's own memory; only surfaces asked for in video
    // memory count against what is left of it.
    if (video) {
        // Front and back are reserved in one step, so a chain is granted whole or not at all. At
        // 640 by 480 with 4 bytes a pixel each takes 1,228,800 bytes, and the pair asks for
        // 2,457,600.
        if (!ReserveVideoMemory(bytes))
            return DDERR_OUTOFVIDEOMEMORY;
        // Recorded only after the reservation succeeded, because the destructor gives back
        // whatever stands here. On the failure path it is still 0 and nothing is returned that was
        // never taken.
        surface->videoBytes = surface->pixels.size();
        if (back)
            back->videoBytes = back->pixels.size();
    }
    if (primary)
        device->primary = surface;
    out = surface;
    return DD_OK;
}

// The version 1 view of a Device. It holds no state of its own, which lets DirectDraw7Impl create
// one for a single call and drop it again.
class DirectDrawImpl final : public RefCounted<IDirectDraw> {
public:
    explicit DirectDrawImpl(std::shared_ptr<Device> d) : device(std::move(d)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        if (HRESULT hr = Injected("IDirectDraw::SetCooperativeLevel"); FAILED(hr))
            return hr;
        if (window && !FindWindow(window))
            return DDERR_INVALIDPARAMS;
        std::lock_guard<std::recursive_mutex> guard(device->lock);
        // Exclusive mode needs both flags. DDSCL_EXCLUSIVE without DDSCL_FULLSCREEN passes only if
        // DDSCL_NORMAL is given too, and then counts as normal.
        const bool exclusive = (flags & DDSCL_EXCLUSIVE) && (flags & DDSCL_FULLSCREEN);
        if (!exclusive && !(flags & DDSCL_NORMAL))
            return DDERR_INVALIDPARAMS;
        // This must come before the window is replaced: LeaveFullScreen finds the window to put
        // back through device->window.
        if (!exclusive && device->exclusive)
            device->LeaveFullScreen();
        device->window = window;
        device->exclusive = exclusive;
        device->cooperativeSet = true;
        // From now on this thread alone shows the primary; ShowPrimary on another thread just
        // marks it dirty for ShowPendingPrimary.
        device->presentThread = std::this_thread::get_id();
        return DD_OK;
    }

    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits) override
    {
        if (HRESULT hr = Injected("IDirectDraw::SetDisplayMode"); FAILED(hr))
            return hr;
        std::lock_guard<std::recursive_mutex> guard(device->lock);
        if (!device->exclusive)
            return DDERR_NOEXCLUSIVEMODE;
        if ((bits != 16 && bits != 32) || width == 0 || height == 0 || width > 8192 || height > 8192)
            return DDERR_INVALIDMODE;
        // The mode is stored before EnterFullScreen, which sizes the window's rectangle from it.
        // Surfaces created later take their format, and a primary its size, from these fields;
        // existing surfaces keep theirs.
        device->modeSet = true;
        device->modeWidth = static_cast<int>(width);
        device->modeHeight = static_cast<int>(height);
        device->modeBits = static_cast<int>(bits);
        device->EnterFullScreen();
        return DD_OK;
    }

    HRESULT RestoreDisplayMode() override
    {
        std::lock_guard<std::recursive_mutex> guard(device->lock);
        // This clears modeSet but leaves the exclusive level in place, so the desktop's size and
        // format apply until SetDisplayMode is called again.
        device->LeaveFullScreen();
        return DD_OK;
    }

    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, IUnknown*) override
    {
        if (!desc || !out || desc->dwSize != kDDSurfaceDescSize)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (HRESULT hr = Injected("IDirectDraw::CreateSurface"); FAILED(hr))
            return hr;
        std::shared_ptr<SurfaceData> data;
        const HRESULT hr = CreateSurfaceCommon(device, desc->dwFlags, desc->dwWidth, desc->dwHeight,
                                               desc->ddsCaps.dwCaps, desc->dwBackBufferCount, data);
        if (SUCCEEDED(hr))
            *out = new SurfaceImpl(data);
        return hr;
    }

    HRESULT CreateClipper(DWORD, IDirectDrawClipper** out, IUnknown*) override
    {
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (HRESULT hr = Injected("IDirectDraw::CreateClipper"); FAILED(hr))
            return hr;
        *out = new ClipperImpl();
        return DD_OK;
    }

    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, IUnknown*) override
    {
        if (!out || !(flags & DDPCAPS_8BIT))
            return DDERR_INVALIDPARAMS;
        auto* palette = new PaletteImpl();
        // The caller must supply all 256 entries, as the whole table is copied whatever it meant
        // to use. Without a table the palette starts zeroed.
        if (entries)
            std::memcpy(palette->entries, entries, sizeof(palette->entries));
        *out = palette;
        return DD_OK;
    }

    HRESULT GetMonitorFrequency(DWORD* frequency) override
    {
        if (!frequency)
            return DDERR_INVALIDPARAMS;
        if (HRESULT hr = Injected("IDirectDraw::GetMonitorFrequency"); FAILED(hr))
            return hr;
        *frequency = MonitorFrequency();
        return DD_OK;
    }

    HRESULT FlipToGDISurface() override
    {
        std::lock_guard<std::recursive_mutex> guard(device->lock);
        auto primary = device->primary.lock();
        if (!primary || !primary->backBuffer)
            return DDERR_NOTFOUND;
        // The buffer shown is the one blitted to: nothing to exchange in memory.
        return DD_OK;
    }

    std::shared_ptr<Device> device;
};

class DirectDraw7Impl final : public RefCounted<IDirectDraw7> {
public:
    explicit DirectDraw7Impl(std::shared_ptr<Device> d) : device(std::move(d)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return DDERR_INVALIDPARAMS;
        *object = nullptr;
        if (HRESULT hr = Injected("IDirectDraw7::QueryInterface"); FAILED(hr))
            return hr;
        if (iid == IID_IDirectDraw) {
            *object = static_cast<IDirectDraw*>(new DirectDrawImpl(device));
            // The new wrapper shares this device, so the cooperative level, mode and primary set
            // through one version hold for the other.
            return DD_OK;
        }
        if (iid == IID_IDirectDraw7) {
            AddRef();
            *object = static_cast<IDirectDraw7*>(this);
            return DD_OK;
        }
        if (iid == IID_IDirect3D7)
            return QueryDirect3D(device, object);
        return E_NOINTERFACE;
    }

    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, IUnknown*) override
    {
        if (!desc || !out || desc->dwSize != kDDSurfaceDesc2Size)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (HRESULT hr = Injected("IDirectDraw7::CreateSurface"); FAILED(hr))
            return hr;
        std::shared_ptr<SurfaceData> data;
        // Textures take the pixel format of their description rather than the display's, so they
        // bypass CreateSurfaceCommon and its primary and flip rules.
        if ((desc->dwFlags & DDSD_CAPS) && (desc->ddsCaps.dwCaps & DDSCAPS_TEXTURE)) {
            const HRESULT hr = CreateTextureSurface(device, *desc, data);
            if (SUCCEEDED(hr))
                *out = new Surface7Impl(data);
            return hr;
        }
        const HRESULT hr = CreateSurfaceCommon(device, desc->dwFlags, desc->dwWidth, desc->dwHeight,
                                               desc->ddsCaps.dwCaps, desc->dwBackBufferCount, data);
        if (SUCCEEDED(hr))
            *out = new Surface7Impl(data);
        return hr;
    }

    HRESULT GetAvailableVidMem(DDSCAPS2*, DWORD* total, DWORD* free) override
    {
        DWORD t = 0, f = 0;
        // The totals go through locals because VideoMemory needs both references, while the caller
        // may leave out either pointer. The requested caps are not looked at: each kind of surface
        // gets the same figures.
        VideoMemory(t, f);
        if (total)
            *total = t;
        if (free)
            *free = f;
        return DD_OK;
    }

    HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override
    {
        if (!desc || desc->dwSize != kDDSurfaceDesc2Size)
            return DDERR_INVALIDPARAMS;
        std::lock_guard<std::recursive_mutex> guard(device->lock);
        int w, h;
        // This is the mode set by SetDisplayMode while exclusive, otherwise the desktop: after 640
        // by 480 at 16 bits it reports that size with the 16-bit mode's masks.
        device->CurrentSize(w, h);
        const SurfaceFormat f = device->CurrentFormat();
        desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc->dwWidth = static_cast<DWORD>(w);
        desc->dwHeight = static_cast<DWORD>(h);
        desc->ddpfPixelFormat = f.ToPixelFormat();
        desc->dwRefreshRate = MonitorFrequency();
        return DD_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        // The temporary wrapper writes to the shared device, so the level outlasts its release. An
        // injected failure is looked up under the version 1 method's name here.
        auto* first = new DirectDrawImpl(device);
        const HRESULT hr = first->SetCooperativeLevel(window, flags);
        first->Release();
        return hr;
    }

    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, IUnknown* outer) override
    {
        // Cleared here because the version 1 method leaves the pointer alone when it refuses the
        // flags. A null pointer passes through and is refused there.
        if (out)
            *out = nullptr;
        if (HRESULT hr = Injected("IDirectDraw7::CreatePalette"); FAILED(hr))
            return hr;
        auto* first = new DirectDrawImpl(device);
        const HRESULT hr = first->CreatePalette(flags, entries, out, outer);
        first->Release();
        return hr;
    }

    HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* identifier, DWORD) override
    {
        if (!identifier)
            return DDERR_INVALIDPARAMS;
        if (HRESULT hr = Injected("IDirectDraw7::GetDeviceIdentifier"); FAILED(hr))
            return hr;
        return DeviceIdentifier(identifier);
    }

    std::shared_ptr<Device> device;
};

// Defined outside the class because it creates a DirectDraw7Impl, which is not yet complete where
// DirectDrawImpl is declared.
HRESULT DirectDrawImpl::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return DDERR_INVALIDPARAMS;
    *object = nullptr;
    if (iid == IID_IDirectDraw) {
        AddRef();
        *object = static_cast<IDirectDraw*>(this);
        return DD_OK;
    }
    if (iid == IID_IDirectDraw7) {
        *object = static_cast<IDirectDraw7*>(new DirectDraw7Impl(device));
        return DD_OK;
    }
    return E_NOINTERFACE;
}

HRESULT DirectDrawCreateImpl(GUID* driver, IDirectDraw** out, IUnknown*)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (driver) {
        LogUnsupported("DirectDrawCreate (with a driver GUID)");
        return DDERR_INVALIDPARAMS;
    }
    if (HRESULT hr = Injected("DirectDrawCreate"); FAILED(hr))
        return hr;
    *out = new DirectDrawImpl(std::make_shared<Device>());
    return DD_OK;
}

HRESULT DirectDrawCreateExImpl(GUID* driver, void** out, REFIID iid, IUnknown*)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (driver) {
        LogUnsupported("DirectDrawCreateEx (with a driver GUID)");
        return DDERR_INVALIDPARAMS;
    }
    // Only the version 7 interface can be asked for here; version 1 is reached from it through
    // QueryInterface.
    if (!(iid == IID_IDirectDraw7))
        return DDERR_INVALIDPARAMS;
    if (HRESULT hr = Injected("DirectDrawCreateEx"); FAILED(hr))
        return hr;
    *out = static_cast<IDirectDraw7*>(new DirectDraw7Impl(std::make_shared<Device>()));
    return DD_OK;
}

// The static object below runs this constructor during program start-up, which registers both
// entry points under the DLL's name. The inner static_cast makes the compiler check each signature
// before reinterpret_cast discards the type.
struct RegisterDirectDraw {
    RegisterDirectDraw()
    {
        PlatformRegisterBuiltinProc("ddraw.dll", "DirectDrawCreate",
                                    reinterpret_cast<void*>(static_cast<DirectDrawCreateProc>(&DirectDrawCreateImpl)));
        PlatformRegisterBuiltinProc(
            "ddraw.dll", "DirectDrawCreateEx",
            reinterpret_cast<void*>(static_cast<DirectDrawCreateExProc>(&DirectDrawCreateExImpl)));
    }
} registerDirectDraw;

}  // namespace

std::shared_ptr<SurfaceData> SurfaceDataOf(IDirectDrawSurface7* surface)
{
    if (!surface)
        return nullptr;
    // The cast requires an interface created by this layer. The returned pointer shares ownership,
    // so the memory stays valid even if the caller releases the interface.
    return static_cast<Surface7Impl*>(surface)->data;
}

}  // namespace LumoPlatform

extern "C" void PlatformTestSurfaceTransfers(IDirectDrawSurface* surface, DWORD* readBacks, DWORD* uploads)
{
    std::shared_ptr<LumoPlatform::SurfaceData> data;
    if (surface)
        data = static_cast<LumoPlatform::SurfaceImpl*>(surface)->data;
    DWORD backs = 0, ups = 0;
    if (data) {
        // Both counters are read under one lock so that they belong to the same moment. A null
        // surface reports zero for each, and either output may be null.
        std::lock_guard<std::recursive_mutex> guard(data->lock);
        backs = data->readBacks;
        ups = data->uploads;
    }
    if (readBacks)
        *readBacks = backs;
    if (uploads)
        *uploads = ups;
}
