/*
 * RecordingDirectDraw hands out its RecordingDirect3D, whose CreateDevice hands out the test's own
 * RecordingDevice. The device appends drawing and state calls to one list in order and then looks
 * the name up in failing, so a call made to fail is still recorded. State values also go into maps
 * where the last write wins, which lets a test check either the sequence or the final state.
 * Release never deletes these objects: the test owns them, and the device must outlive the two
 * wrappers that lead to it.
 */
#pragma once
// A Direct3D device that records the calls the renderer makes instead of drawing, with
// the capabilities and formats a test gives it and failures a test injects per call.
// RecordingDirectDraw hands it out through QueryInterface(IID_IDirect3D7) and passes
// every other call (texture surfaces, palettes) to the platform's DirectDraw.
#include <map>
#include <string>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw.h"

namespace DisplayTest {

// The meaning of a and b depends on name: Clear puts its colour in a, and SetTextureStageState
// puts the stage in a and the value in b, with the state itself found only in stageStates.
struct RecordedCall {
    std::string name;  // "DrawPrimitive", "SetTexture", "SetRenderState", ...
    DWORD a = 0;       // primitive type, stage or state
    DWORD b = 0;       // vertex format, state value
    // Kept without a reference, so it is good for comparing pointers but may outlive the surface.
    IDirectDrawSurface7* texture = nullptr;
    std::vector<D3DTLVERTEX> vertices;
    std::vector<D3DTLVERTEX2> vertices2;
};

class RecordingDevice final : public IDirect3DDevice7 {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // The count falls but nothing is freed, so a test can compare refs before and after to see
    // whether references balance.
    ULONG Release() override { return --refs; }

    HRESULT GetCaps(D3DDEVICEDESC7* desc) override
    {
        // D3D_OK is zero, so any other injected result returns here and leaves desc untouched.
        // This call is not added to the list.
        if (HRESULT hr = Fail("GetCaps"))
            return hr;
        *desc = caps;
        return D3D_OK;
    }
    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override
    {
        // The callback gets a copy, so it can't change formats. Its return value isn't looked at,
        // and all formats are offered.
        for (DDPIXELFORMAT f : formats)
            callback(&f, context);
        return D3D_OK;
    }
    HRESULT BeginScene() override { return Record("BeginScene"); }
    HRESULT EndScene() override { return Record("EndScene"); }
    HRESULT SetRenderTarget(IDirectDrawSurface7*, DWORD) override { return Record("SetRenderTarget"); }
    HRESULT SetViewport(D3DVIEWPORT7* v) override
    {
        viewport = *v;
        return Record("SetViewport");
    }
    HRESULT Clear(DWORD, D3DRECT*, DWORD, DWORD colour, float, DWORD) override { return Record("Clear", colour); }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        // Stored before the injected result is looked up, so the map holds the value even when the
        // call reports failure.
        renderStates[state] = value;
        return Record("SetRenderState", state, value);
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override
    {
        // The key is the pair of stage and state, so the same state on two stages stays separate.
        stageStates[{stage, state}] = value;
        return Record("SetTextureStageState", stage, value);
    }
    HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override
    {
        // Built by hand because Record has no texture parameter.
        RecordedCall c{"SetTexture", stage, 0, texture, {}, {}};
        calls.push_back(c);
        return Fail("SetTexture");
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count, DWORD) override
    {
        RecordedCall c{"DrawPrimitive", type, fvf, nullptr, {}, {}};
        // The vertex format decides how the memory is read. Anything other than D3DFVF_TLVERTEX is
        // taken as D3DTLVERTEX2, so callers must pass one of these two layouts. The vertices are
        // copied, since the caller may reuse its array after the call.
        if (fvf == D3DFVF_TLVERTEX) {
            const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
            c.vertices.assign(v, v + count);
        } else {
            const auto* v = static_cast<const D3DTLVERTEX2*>(vertices);
            c.vertices2.assign(v, v + count);
        }
        calls.push_back(c);
        return Fail("DrawPrimitive");
    }

    // Returns copies in the order the calls were made; an unknown name gives an empty vector.
    std::vector<RecordedCall> Named(const std::string& name) const
    {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : calls)
            if (c.name == name)
                out.push_back(c);
        return out;
    }

    D3DDEVICEDESC7 caps{};
    std::vector<DDPIXELFORMAT> formats;
    std::vector<RecordedCall> calls;
    std::map<DWORD, DWORD> renderStates;
    std::map<std::pair<DWORD, DWORD>, DWORD> stageStates;
    D3DVIEWPORT7 viewport{};
    // Calls by name that fail with the given result.
    std::map<std::string, HRESULT> failing;
    // Starts at 1 for the test's own hold, so a created device stands at 2.
    ULONG refs = 1;

private:
    // With failing["DrawPrimitive"] set to E_FAIL, each draw fails until the entry is removed; a
    // name without an entry succeeds.
    HRESULT Fail(const std::string& name)
    {
        auto it = failing.find(name);
        return it == failing.end() ? D3D_OK : it->second;
    }
    HRESULT Record(const char* name, DWORD a = 0, DWORD b = 0)
    {
        calls.push_back(RecordedCall{name, a, b, nullptr, {}, {}});
        return Fail(name);
    }
};

class RecordingDirect3D final : public IDirect3D7 {
public:
    explicit RecordingDirect3D(RecordingDevice& d) : device(d) {}
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed numbers because the lifetime isn't counted; Release never reports zero.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateDevice(REFIID, IDirectDrawSurface7*, IDirect3DDevice7** out) override
    {
        // As COM expects, the pointer handed out carries a reference that the caller releases.
        device.AddRef();
        *out = &device;
        return D3D_OK;
    }
    RecordingDevice& device;
};

class RecordingDirectDraw final : public IDirectDraw7 {
public:
    // The real interface is borrowed: no reference is taken here and none is released.
    RecordingDirectDraw(IDirectDraw7* real, RecordingDevice& device) : inner(real), direct3D(device) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IDirect3D7) {
            *object = static_cast<IDirect3D7*>(&direct3D);
            return D3D_OK;
        }
        // Interfaces obtained this way belong to the real object, so calls through them bypass
        // this wrapper.
        return inner->QueryInterface(iid, object);
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) override
    {
        // Counts attempts, including those that the real DirectDraw turns down.
        ++surfacesMade;
        return inner->CreateSurface(desc, surface, outer);
    }
    HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) override
    {
        return inner->GetAvailableVidMem(caps, total, free);
    }
    HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override { return inner->GetDisplayMode(desc); }
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override { return inner->SetCooperativeLevel(window, flags); }
    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette, IUnknown* outer) override
    {
        return inner->CreatePalette(flags, entries, palette, outer);
    }
    HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* id, DWORD flags) override
    {
        return inner->GetDeviceIdentifier(id, flags);
    }

    IDirectDraw7* inner;
    RecordingDirect3D direct3D;
    int surfacesMade = 0;
};

}  // namespace DisplayTest
