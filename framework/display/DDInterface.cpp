// Display set-up: DirectDraw objects, windowed and full-screen modes with their aspect
// correction, the primary, back buffer, drawing and cursor surfaces, and the pixel
// format every surface image converts to.
#include "display/DDInterface.h"

#include <algorithm>

#include "core/Debug.h"
#include "display/D3DInterface.h"
#include "display/D3DTester.h"
#include "display/DDImage.h"
#include "display/DirectXErrorName.h"
#include "platform/debug.h"
#include "platform/modules.h"
#include "platform/window.h"

namespace Lumo {

namespace {

constexpr HRESULT kNoDirectDrawSupport = static_cast<HRESULT>(0x887600DEu);  // DDERR_NODIRECTDRAWSUPPORT

// Negative sizes become 0, because a direct conversion to DWORD would make them huge. DirectDraw
// reads the width and height only when the flags name them.
DDSURFACEDESC2 Description(DWORD flags, DWORD caps, int width = 0, int height = 0)
{
    DDSURFACEDESC2 d{};
    d.dwSize = kDDSurfaceDesc2Size;
    d.dwFlags = flags;
    d.ddsCaps.dwCaps = caps;
    d.dwWidth = static_cast<DWORD>(std::max(width, 0));
    d.dwHeight = static_cast<DWORD>(std::max(height, 0));
    return d;
}

// Clearing the pointer after the release lets Cleanup run repeatedly, or after a set-up that
// stopped halfway.
template <typename T>
void ReleaseField(T*& field)
{
    if (field) {
        field->Release();
        field = nullptr;
    }
}

// Gives a channel's shift: the mask 0x07E0 yields 5. An empty mask yields -1, which callers must
// not use as a shift.
int LowestBit(uint32_t mask)
{
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i))
            return i;
    return -1;
}

// With LowestBit this gives a channel's width: 0x07E0 has its highest bit at 10, so 10 - 5 + 1 is
// 6 bits.
int HighestBit(uint32_t mask)
{
    for (int i = 31; i >= 0; --i)
        if (mask & (1u << i))
            return i;
    return -1;
}

}  // namespace

// Strictly wider: 16:9 against 4:3 gives 4 * 9 / 3 = 12, below 16, so true. Equal ratios give
// false, and no correction is made for them.
bool AspectIsWider(const Ratio& a, const Ratio& b)
{
    // Both forms of the comparison, as the display has always made it; a zero
    // denominator compares as not wider instead of dividing by zero.
    if (a.denominator == 0 || b.denominator == 0)
        return false;
    // The products are formed in 64 bits, as two large 32-bit terms would overflow.
    const int64_t an = a.numerator, ad = a.denominator, bn = b.numerator, bd = b.denominator;
    return bn * ad / bd < an || bn < an * bd / ad;
}

// Loads DirectDraw at run time, so the program can start without it. A missing module or entry
// point is not reported here but when Init finds nothing to create the object with.
DDInterface::DDInterface(DisplayHost* owner) : host(owner)
{
    // The host's image lock is shared, so display and image work under one recursive mutex.
    if (host)
        lock = &host->ImageLock();
    renderer = new D3DInterface();
    module = LoadLibraryA("ddraw.dll");
    if (module) {
        // The version-7 entry first: a build whose module lacks it still finds the
        // older one.
        createExProc = reinterpret_cast<DirectDrawCreateExProc>(GetProcAddress(module, "DirectDrawCreateEx"));
        createProc = reinterpret_cast<DirectDrawCreateProc>(GetProcAddress(module, "DirectDrawCreate"));
    }
}

// The order matters: Cleanup still uses the renderer and the DirectDraw objects, and the module
// holding their code is unloaded last.
DDInterface::~DDInterface()
{
    Cleanup();
    errorText.clear();
    {
        // Images that outlive the display keep their pixels in memory and forget it,
        // instead of reaching a display that is gone.
        std::lock_guard<std::recursive_mutex> guard(Lock());
        // The loop runs over a copy, so it stays valid if detaching an image removes it from the
        // set.
        const std::set<DDImage*> left = images;
        for (DDImage* image : left)
            image->DetachFromDisplay();
        images.clear();
    }
    FreeSaturationTables();
    delete renderer;
    renderer = nullptr;
    delete tester;
    tester = nullptr;
    if (module)
        FreeLibrary(module);
}

std::string DDInterface::ResultName(int32_t result)
{
    switch (result) {
    case RESULT_OK: return "RESULT_OK";
    case RESULT_FAIL: return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL: return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL: return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL: return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL: return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH: return "RESULT_INVALID_COLORDEPTH";
    default: return "RESULT_UNKNOWN";
    }
}

// Returns true on failure, so callers can leave in the same statement. A success keeps the text of
// an earlier error.
bool DDInterface::RecordDXError(const std::string& operation, HRESULT result)
{
    if (SUCCEEDED(result))
        return false;
    errorText = operation + ": " + DirectXErrorName(result);
    return true;
}

// Returns true only when the card test was run by this call. The tester is kept afterwards, which
// both stops a second test and lets RoadLine give its reasons.
bool DDInterface::Decide3D(HWND theWindow)
{
    // The decision of an earlier Init stands.
    if (tester || !host)
        return false;
    const DisplayRequest request = host->RequestedDisplay();
    // Without a choice of 3D or permission to pick it automatically, no test is run and use3D
    // keeps its value.
    if (!request.use3DChosen && !request.auto3D)
        return false;
    tester = new D3DTester(host);
    tester->SetVideoMemoryLimits(request.minVideoMemory, request.recVideoMemory);
    tester->RunTest(directDraw7, theWindow);
    // Automatic choice needs a result with neither failure nor warning. The two tests after it can
    // only switch 3D off, so their order gives them the last word.
    if (request.auto3D && tester->failureReason.empty() && tester->warning.empty())
        use3D = true;
    if (!tester->failureReason.empty())
        use3D = false;
    // A warning counts against 3D only on the first run; later it leaves an explicit choice in
    // place.
    if (tester->firstRun && (!tester->failureReason.empty() || !tester->warning.empty()))
        use3D = false;
    return true;
}

// Releases what InitSteps made, from the users of the surfaces down to the DirectDraw objects. It
// copes with a partly finished set-up because null fields are skipped.
void DDInterface::Cleanup()
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    initialised = false;
    if (renderer)
        renderer->Cleanup();
    // The images go before the surfaces they wrap, so no image is left holding a released surface.
    delete oldAreaImage;
    oldAreaImage = nullptr;
    delete newAreaImage;
    newAreaImage = nullptr;
    ReleaseField(oldArea);
    ReleaseField(newArea);
    delete screenImage;
    screenImage = nullptr;
    ReleaseField(drawSurface);
    ReleaseField(secondSurface);
    ReleaseField(primary);
    if (directDraw) {
        // Returning to the normal level gives up exclusive use of the screen, and must happen
        // while the DirectDraw object still exists.
        directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
        ReleaseField(directDraw);
    }
    ReleaseField(directDraw7);
    cursorDrawn = false;
}

// Holds the lock for the whole set-up. The mutex is recursive, so Cleanup and MakeSurface can take
// it again inside.
DisplayResult DDInterface::Init(HWND theWindow, bool isWindowed)
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    return InitSteps(theWindow, isWindowed);
}

// A failing step returns at once and leaves earlier objects in their fields; the next Init or the
// destructor releases them through Cleanup. Until the last step initialised stays false.
DisplayResult DDInterface::InitSteps(HWND theWindow, bool isWindowed)
{
    initialised = false;
    aspectCorrected = false;
    Cleanup();

    HRESULT createResult = DD_OK;
    if (createExProc) {
        void* object = nullptr;
        HRESULT hr = createExProc(nullptr, &object, IID_IDirectDraw7, nullptr);
        if (RecordDXError("DirectDrawCreateEx", hr))
            return RESULT_DD_CREATE_FAIL;
        directDraw7 = static_cast<IDirectDraw7*>(object);
        object = nullptr;
        // The rest of the set-up works through the older interface. It is a second counted
        // reference to the same object, so Cleanup releases both.
        hr = directDraw7->QueryInterface(IID_IDirectDraw, &object);
        if (RecordDXError("QueryrInterface IID_IDirectDraw", hr))
            return RESULT_DD_CREATE_FAIL;
        directDraw = static_cast<IDirectDraw*>(object);
    } else if (createProc) {
        // A failure here is kept and reported further down, after the sizes and the window have
        // been recorded.
        createResult = createProc(nullptr, &directDraw, nullptr);
    } else {
        createResult = kNoDirectDrawSupport;
    }

    // The hook runs only when this call did the test and it was a first run. The request is read
    // after it, so changes the host makes there take effect.
    if (Decide3D(theWindow) && host && tester && tester->firstRun)
        host->OnDisplayInitHook();
    const DisplayRequest request = host ? host->RequestedDisplay() : DisplayRequest();

    window = theWindow;
    drawWidth = request.width;
    drawHeight = request.height;
    drawAspect.Set(drawWidth, drawHeight);
    desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    desktopAspect.Set(desktopWidth, desktopHeight);
    // The display starts out equal to the drawing size; only the aspect corrections below make
    // them differ.
    displayWidth = drawWidth;
    displayHeight = drawHeight;
    displayAspect = drawAspect;
    presentRect = Rect(0, 0, drawWidth, drawHeight);
    if (host)
        host->SetGameRect(presentRect);
    bitDepth = request.bitDepth;
    windowed = isWindowed;
    cursorDrawn = false;

    DebugPrintf("Application requests %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(drawWidth),
                static_cast<unsigned long>(drawHeight), drawAspect.numerator, drawAspect.denominator);

    if (!directDraw) {
        RecordDXError("DirectDrawCreate", FAILED(createResult) ? createResult : kNoDirectDrawSupport);
        return RESULT_DD_CREATE_FAIL;
    }

    HRESULT hr;
    if (!windowed) {
        DebugPrintf("Desktop is           %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(desktopWidth),
                    static_cast<unsigned long>(desktopHeight), desktopAspect.numerator, desktopAspect.denominator);
        // Full-screen correction needs 3D. Without it the display mode is set to the requested
        // size.
        if (use3D && AspectIsWider(desktopAspect, drawAspect)) {
            aspectCorrected = true;
            displayWidth = desktopWidth;
            displayHeight = desktopHeight;
            displayAspect = desktopAspect;
            if (request.widenToAspect) {
                drawAspect = desktopAspect;
                // Widening keeps the height: a request of 800 x 600 on a 16:9 desktop draws 16 *
                // 600 / 9 = 1066 columns.
                drawWidth = desktopAspect.numerator * drawHeight / desktopAspect.denominator;
                presentRect = Rect(0, 0, desktopWidth, desktopHeight);
            } else {
                // Without widening the picture is scaled to the desktop's height and centred: 800
                // x 600 on 1920 x 1080 becomes 1440 wide with 240 columns free on each side.
                const int32_t w = drawWidth * desktopHeight / drawHeight;
                presentRect = Rect((desktopWidth - w) / 2, 0, w, desktopHeight);
            }
        }
        DebugPrintf("Display is           %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(displayWidth),
                    static_cast<unsigned long>(displayHeight), displayAspect.numerator, displayAspect.denominator);

        // DirectDraw requires the exclusive level before the display mode may be changed.
        hr = directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
        if (RecordDXError("SetCooperativeLevel FullScreen", hr))
            return RESULT_EXCLUSIVE_FAIL;
        hr = directDraw->SetDisplayMode(static_cast<DWORD>(displayWidth), static_cast<DWORD>(displayHeight),
                                        static_cast<DWORD>(bitDepth));
        if (RecordDXError("SetDisplayMode FullScreen", hr))
            return RESULT_DISPCHANGE_FAIL;

        DDSURFACEDESC2 desc =
            Description(DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                        DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | (use3D ? DDSCAPS_3DDEVICE : 0));
        desc.dwBackBufferCount = 1;
        hr = MakeSurface(desc, &primary);
        if (RecordDXError("CreateSurface FullScreen Primary", hr))
            return RESULT_SURFACE_FAIL;
        // The back buffer was created along with the primary, so it is fetched from the chain
        // rather than made.
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        hr = primary->GetAttachedSurface(&caps, &secondSurface);
        if (RecordDXError("GetAttachedSurface", hr))
            return RESULT_SURFACE_FAIL;
        if (aspectCorrected) {
            // Both buffers are blackened because the strips beside presentRect lie outside the
            // picture and would show old contents.
            ZeroSurface(primary);
            ZeroSurface(secondSurface);
        }
        hr = MakeDrawSurface();
        if (RecordDXError("CreateSurface FullScreen DrawSurface", hr))
            return RESULT_SURFACE_FAIL;

        IDirectDrawClipper* clipper = nullptr;
        hr = directDraw->CreateClipper(0, &clipper, nullptr);
        if (RecordDXError("CreateClipper FullScreen", hr))
            return RESULT_FAIL;
        if (SUCCEEDED(clipper->SetHWnd(0, window)))
            primary->SetClipper(clipper);
        // The primary holds its own reference to an attached clipper, so the local one is released
        // whether or not attaching worked.
        clipper->Release();

        if (!request.allowFlip)
            directDraw->FlipToGDISurface();
    } else {
        const Ratio windowAspect(request.windowAspectNumerator, request.windowAspectDenominator);
        DebugPrintf("Hack aspect is                   [%2d:%2d]\n", windowAspect.numerator, windowAspect.denominator);
        if (request.windowAspectOn && AspectIsWider(windowAspect, drawAspect)) {
            aspectCorrected = true;
            // The window is widened at the same height: a 16:9 setting with 800 x 600 gives 1066
            // columns.
            displayWidth = windowAspect.numerator * drawHeight / windowAspect.denominator;
            displayHeight = drawHeight;
            displayAspect = windowAspect;
            POINT origin{0, 0};
            ClientToScreen(window, &origin);
            // Half of the added width goes to the left, which keeps the window centred on its
            // former place.
            RECT outer{origin.x - (displayWidth - drawWidth) / 2, origin.y - (displayHeight - drawHeight) / 2, 0, 0};
            outer.right = outer.left + displayWidth;
            outer.bottom = outer.top + displayHeight;
            // The layer's windows have no frame inside their outer rectangle, so the
            // style does not change the size.
            AdjustWindowRect(&outer, 0, FALSE);
            // A wider window could start beyond the left or top edge, so its corner is held at 0.
            MoveWindow(window, std::max<LONG>(outer.left, 0), std::max<LONG>(outer.top, 0), outer.right - outer.left,
                       outer.bottom - outer.top, FALSE);
            if (request.widenToAspect) {
                drawWidth = displayWidth;
                drawAspect = displayAspect;
                presentRect = Rect(0, 0, displayWidth, displayHeight);
            } else {
                // Unlike full screen, the picture keeps its size and is only centred: (1066 - 800)
                // / 2 puts it at column 133.
                presentRect = Rect((displayWidth - drawWidth) / 2, 0, drawWidth, drawHeight);
            }
        }
        DebugPrintf("Window is            %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(displayWidth),
                    static_cast<unsigned long>(displayHeight), displayAspect.numerator, displayAspect.denominator);

        directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
        DDSURFACEDESC2 desc = Description(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE | (use3D ? DDSCAPS_3DDEVICE : 0));
        hr = MakeSurface(desc, &primary);
        // An unsupported colour depth has its own result, so the caller can tell it from other
        // surface failures. No error text is recorded for it.
        if (hr == DDERR_INVALIDPIXELFORMAT)
            return RESULT_INVALID_COLORDEPTH;
        if (RecordDXError("CreateSurface Windowed Primary", hr))
            return RESULT_SURFACE_FAIL;
        hr = MakeDrawSurface();
        if (RecordDXError("CreateSurface Windowed DrawSurface", hr))
            return RESULT_SURFACE_FAIL;

        IDirectDrawClipper* clipper = nullptr;
        hr = directDraw->CreateClipper(0, &clipper, nullptr);
        if (RecordDXError("CreateClipper Windowed", hr))
            return RESULT_FAIL;
        if (SUCCEEDED(clipper->SetHWnd(0, window)))
            primary->SetClipper(clipper);
        clipper->Release();
    }

    DebugPrintf("Draw buffer is       %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(drawWidth),
                static_cast<unsigned long>(drawHeight), drawAspect.numerator, drawAspect.denominator);

    DWORD frequency = 0;
    // A failed query or a rate below 60 counts as 60, and higher rates stop at 100. The frame time
    // is therefore between 10 and 16 whole milliseconds, and the division cannot meet zero.
    if (FAILED(directDraw->GetMonitorFrequency(&frequency)) || frequency < 60)
        refreshRate = 60;
    else if (frequency > 100)
        refreshRate = 100;
    else
        refreshRate = static_cast<int32_t>(frequency);
    frameTime = 1000 / refreshRate;

    // The two cursor areas are plain system-memory surfaces of equal size, wrapped as images
    // further down so that image blits can use them.
    DDSURFACEDESC2 areaDesc =
        Description(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY,
                    cursorAreaWidth, cursorAreaHeight);
    hr = MakeSurface(areaDesc, &oldArea);
    if (RecordDXError("CreateSurface OldCursorArea", hr))
        return RESULT_SURFACE_FAIL;
    areaDesc = Description(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY,
                           cursorAreaWidth, cursorAreaHeight);
    hr = MakeSurface(areaDesc, &newArea);
    if (RecordDXError("CreateSurface NewCursorArea", hr))
        return RESULT_SURFACE_FAIL;
    oldAreaImage = new DDImage(this);
    oldAreaImage->AdoptSurface(oldArea);
    oldAreaImage->SetTransparencyFlags(false, false);
    newAreaImage = new DDImage(this);
    newAreaImage->AdoptSurface(newArea);
    newAreaImage->SetTransparencyFlags(false, false);

    // The masks and tables must be ready before initialised is set, since images convert their
    // pixels to this format.
    if (primary && !ReadPixelFormat())
        return RESULT_INVALID_COLORDEPTH;

    SetVideoMemoryDraw(videoMemoryDraw);

    // Only a new 3D attempt clears the old reason. A retry in 2D keeps it, so RoadLine can still
    // say why software drawing is used.
    if (use3D)
        road3DFailure.clear();
    if (use3D && !renderer->Init(*this)) {
        // DirectDraw stays usable for the application's retry in 2D.
        errorText = "3D init error: " + D3DErrorText();
        road3DFailure = errorText;
        return RESULT_3D_FAIL;
    }

    ++initCount;
    initialised = true;
    OutputDebugStringA((RoadLine() + "\n").c_str());
    return RESULT_OK;
}

// Names the drawing method with the most direct reason first: a failed 3D start, then a failed
// card test, then a first-run warning, then no test at all.
std::string DDInterface::RoadLine() const
{
    if (use3D)
        return "display: 3D road";
    std::string why;
    if (!road3DFailure.empty()) {
        why = road3DFailure;
    } else if (tester && !tester->failureReason.empty()) {
        why = tester->failureReason;
        if (!tester->cardDescription.empty())
            why += " on " + tester->cardDescription;
    } else if (tester && tester->firstRun && !tester->warning.empty()) {
        why = "first start with a warning: " + tester->warning;
    } else if (!tester) {
        why = "3D not asked for";
    } else {
        why = "3D not chosen";
    }
    return "display: software road (" + why + ")";
}

// Uses drawWidth and drawHeight, so it must follow the aspect correction. Software drawing reads
// pixels back while blending, which is slow from video memory, hence system memory without 3D.
HRESULT DDInterface::MakeDrawSurface()
{
    DDSURFACEDESC2 desc = Description(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH,
                                      use3D ? (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY | DDSCAPS_3DDEVICE)
                                            : (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY),
                                      drawWidth, drawHeight);
    return MakeSurface(desc, &drawSurface);
}

// Creates a surface through the version-7 object when there is one, otherwise through the older
// one, and hands back the older interface in both cases. On success the caller owns one reference.
HRESULT DDInterface::MakeSurface(DDSURFACEDESC2& description, IDirectDrawSurface** target)
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!target)
        return DDERR_INVALIDPARAMS;
    HRESULT hr;
    if (directDraw7) {
        IDirectDrawSurface7* surface7 = nullptr;
        hr = directDraw7->CreateSurface(&description, &surface7, nullptr);
        if (FAILED(hr))
            return hr;
        void* object = nullptr;
        hr = surface7->QueryInterface(IID_IDirectDrawSurface, &object);
        // The queried interface has its own reference, so the version-7 one is dropped even if the
        // query failed.
        surface7->Release();
        if (FAILED(hr))
            return hr;
        *target = static_cast<IDirectDrawSurface*>(object);
    } else if (directDraw) {
        // The older description has a different size and layout, so the shared fields are copied
        // one by one.
        DDSURFACEDESC desc{};
        desc.dwSize = kDDSurfaceDescSize;
        desc.dwFlags = description.dwFlags;
        desc.dwHeight = description.dwHeight;
        desc.dwWidth = description.dwWidth;
        desc.lPitch = description.lPitch;
        desc.dwBackBufferCount = description.dwBackBufferCount;
        desc.dwRefreshRate = description.dwRefreshRate;
        desc.dwAlphaBitDepth = description.dwAlphaBitDepth;
        desc.dwReserved = description.dwReserved;
        desc.lpSurface = description.lpSurface;
        desc.ddpfPixelFormat = description.ddpfPixelFormat;
        desc.ddsCaps.dwCaps = description.ddsCaps.dwCaps;
        hr = directDraw->CreateSurface(&desc, target, nullptr);
        if (FAILED(hr))
            return hr;
    } else {
        return kNoDirectDrawSupport;
    }

    // When the primary itself is being made, target points at this field, so the new surface is
    // the one checked. Later surfaces are checked against the existing primary.
    if (primary) {
        DDPIXELFORMAT format{};
        format.dwSize = sizeof(format);
        primary->GetPixelFormat(&format);
        // True when blue lies lowest and red highest, as with the masks 0x001F, 0x07E0 and 0xF800.
        rgbOrder = format.dwBBitMask < format.dwGBitMask && format.dwGBitMask < format.dwRBitMask;
        if (format.dwRGBBitCount != 16 && format.dwRGBBitCount != 32) {
            // A rejected surface is released and its field cleared, so a failure leaves the caller
            // nothing to free.
            ReleaseField(*target);
            return DDERR_INVALIDPIXELFORMAT;
        }
    }
    return DD_OK;
}

void DDInterface::ZeroSurface(IDirectDrawSurface* surface)
{
    if (!surface)
        return;
    DDSURFACEDESC desc{};
    desc.dwSize = kDDSurfaceDescSize;
    if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr)))
        return;
    auto* row = static_cast<uint8_t*>(desc.lpSurface);
    // Only the visible bytes of a row are cleared, while the step uses the pitch, which can be
    // longer than the row.
    const size_t bytes = static_cast<size_t>(desc.ddpfPixelFormat.dwRGBBitCount / 8) * desc.dwWidth;
    for (DWORD y = 0; y < desc.dwHeight; ++y, row += desc.lPitch)
        std::fill_n(row, bytes, uint8_t{0});
    surface->Unlock(nullptr);
}

// Reads the primary's masks and derives each channel's shift and width. It returns false for
// depths other than 16 and 32 bits, before changing the stored format.
bool DDInterface::ReadPixelFormat()
{
    DDSURFACEDESC desc{};
    desc.dwSize = kDDSurfaceDescSize;
    if (FAILED(primary->GetSurfaceDesc(&desc)))
        return false;
    const DDPIXELFORMAT& f = desc.ddpfPixelFormat;
    if (f.dwRGBBitCount != 16 && f.dwRGBBitCount != 32)
        return false;
    rgbBits = static_cast<int32_t>(f.dwRGBBitCount);
    redMask = f.dwRBitMask;
    greenMask = f.dwGBitMask;
    blueMask = f.dwBBitMask;
    // An empty mask leaves the channel's shift and width as they were, which keeps the -1 of
    // LowestBit out of the fields.
    auto channel = [](uint32_t mask, int32_t& shift, int32_t& bits) {
        if (mask == 0)
            return;
        shift = LowestBit(mask);
        bits = HighestBit(mask) - shift + 1;
    };
    channel(redMask, redShift, redBits);
    channel(greenMask, greenShift, greenBits);
    channel(blueMask, blueShift, blueBits);
    // Comes last because the table sizes depend on the channel widths just read.
    BuildSaturationTables();
    return true;
}

// Deleting null does nothing and the pointers are cleared, so both the rebuild and the destructor
// can call this freely.
void DDInterface::FreeSaturationTables()
{
    delete[] redSaturation;
    delete[] greenSaturation;
    delete[] blueSaturation;
    redSaturation = greenSaturation = blueSaturation = nullptr;
}

void DDInterface::BuildSaturationTables()
{
    FreeSaturationTables();
    auto build = [](int32_t bits) {
        // The limit keeps the shifts below within the range of a 32-bit integer.
        bits = std::clamp(bits, 0, 16);
        // A table covers the sum of two full channels: 5 bits give 63 entries, 0 to 62, where 62
        // is 31 + 31. Entries above 31 hold 31, so entry 40 reads as 31.
        const int32_t count = (1 << (bits + 1)) - 1;
        const int32_t top = (1 << bits) - 1;
        auto* table = new int32_t[static_cast<size_t>(count)];
        for (int32_t i = 0; i < count; ++i)
            table[i] = std::min(i, top);
        return table;
    };
    redSaturation = build(redBits);
    greenSaturation = build(greenBits);
    blueSaturation = build(blueBits);
}

// The set lists the images to be detached when the display is destroyed. Adding one twice has no
// effect.
void DDInterface::TrackImage(DDImage* image)
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    images.insert(image);
}

// An image that is not in the set is ignored, so it may be removed more than once.
void DDInterface::UntrackImage(DDImage* image)
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    images.erase(image);
}

// Does nothing for a null image or once the renderer is gone.
void DDInterface::DropTextures(MemoryImage* image)
{
    if (renderer && image)
        renderer->ReleaseImageTextures(*image);
}

}  // namespace Lumo
