#pragma once
// The display back-end over DirectDraw: screen modes and their surfaces, presenting the
// frame, the software cursor and the set of surface images made on it.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "core/Ratio.h"
#include "display/DisplayHost.h"
#include "graphics/NativeDisplay.h"
#include "platform/ddraw.h"
#include "platform/types.h"
#include "core/Rect.h"

namespace Lumo {

class D3DInterface;
class D3DTester;
class DDImage;
class Image;
class MemoryImage;

// Result of DDInterface::Init.
enum DisplayResult : int32_t {
    RESULT_OK = 0,
    RESULT_FAIL = 1,
    RESULT_DD_CREATE_FAIL = 2,
    RESULT_SURFACE_FAIL = 3,
    RESULT_EXCLUSIVE_FAIL = 4,
    RESULT_DISPCHANGE_FAIL = 5,
    RESULT_INVALID_COLORDEPTH = 6,
    RESULT_3D_FAIL = 7,
};

// True when a is wider than b (compared with the truncating divisions the display
// has always used).
bool AspectIsWider(const Ratio& a, const Ratio& b);

class DDInterface : public NativeDisplay {
public:
    explicit DDInterface(DisplayHost* host);
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;
    ~DDInterface() override;

    // ---- Set-up ----
    DisplayResult Init(HWND window, bool windowed);
    void Cleanup();
    bool Decide3D(HWND window);
    // Every surface of the program is made here, under the display lock. The field
    // receives the first-interface surface.
    HRESULT MakeSurface(DDSURFACEDESC2& description, IDirectDrawSurface** target);
    void ZeroSurface(IDirectDrawSurface* surface);
    bool RecordDXError(const std::string& operation, HRESULT result);
    static std::string ResultName(int32_t result);
    DDImage* GetScreenTarget() const { return screenImage; }

    // ---- Presenting, cursor and images ----
    bool Present(const Rect* area);
    void SetVideoMemoryDraw(bool on);
    bool SetCursorImage(Image* image);
    void SetCursorPosition(int x, int y);
    void DrawCursor(IDirectDrawSurface* target, bool screenCoordinates);
    void EraseCursor(IDirectDrawSurface* target);
    void MoveCursor(IDirectDrawSurface* target, int x, int y);
    void TrackImage(DDImage* image);
    void UntrackImage(DDImage* image);
    // The 3D renderer's textures of an image.
    void DropTextures(MemoryImage* image);

    // Which road the display took and why, as its debug output says once it is set up:
    // "display: 3D road" or "display: software road (<why>)".
    std::string RoadLine() const;

    // The display's critical section (the host's image lock when there is a host, so
    // that both guard the same structures).
    std::recursive_mutex& Lock() { return *lock; }

    // ---- Fields ----
    DisplayHost* host = nullptr;
    bool use3D = false;
    std::atomic<bool> presenting{false};
    IDirectDraw* directDraw = nullptr;
    IDirectDraw7* directDraw7 = nullptr;
    IDirectDrawSurface* primary = nullptr;
    IDirectDrawSurface* secondSurface = nullptr;
    IDirectDrawSurface* drawSurface = nullptr;
    int32_t drawWidth = 0;
    int32_t drawHeight = 0;
    Ratio drawAspect{1, 1};
    int32_t desktopWidth = 0;
    int32_t desktopHeight = 0;
    Ratio desktopAspect{1, 1};
    bool aspectCorrected = false;
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    Ratio displayAspect{1, 1};
    Rect presentRect;
    int32_t bitDepth = 0;
    int32_t refreshRate = 60;
    int32_t frameTime = 16;
    int32_t* redSaturation = nullptr;
    int32_t* greenSaturation = nullptr;
    int32_t* blueSaturation = nullptr;
    bool initialised = false;
    HWND window = nullptr;
    bool windowed = true;
    DDImage* screenImage = nullptr;
    std::set<DDImage*> images;
    bool videoMemoryDraw = false;
    int32_t initCount = 0;
    std::string errorText;
    // Why the last start of the 3D renderer failed, for the road line of the retry.
    std::string road3DFailure;
    // Set by every surface creation: the primary's blue mask is below its green mask
    // and that below its red mask.
    bool rgbOrder = false;
    // The Direct3D renderer (started by Init when use3D is on) and the 3D capability
    // test, made by the first 3D decision.
    D3DInterface* renderer = nullptr;
    D3DTester* tester = nullptr;

    // Software cursor.
    int32_t cursorAreaWidth = 64;
    int32_t cursorAreaHeight = 64;
    // Written by the cursor thread without the lock.
    std::atomic<int32_t> cursorX{0};
    std::atomic<int32_t> cursorY{0};
    int32_t drawnX = 0;
    int32_t drawnY = 0;
    Image* cursorImage = nullptr;
    float cursorFrame = 0;
    bool cursorDrawn = false;
    IDirectDrawSurface* oldArea = nullptr;
    IDirectDrawSurface* newArea = nullptr;
    DDImage* oldAreaImage = nullptr;
    DDImage* newAreaImage = nullptr;

private:
    DisplayResult InitSteps(HWND window, bool windowed);
    HRESULT MakeDrawSurface();
    bool ReadPixelFormat();
    void BuildSaturationTables();
    void FreeSaturationTables();
    Rect CursorArea(int x, int y) const;
    POINT ClientOrigin() const;
    void DrawCursorPicture(DDImage* destination, int offsetX, int offsetY, bool advance);
    void GetPrimarySize(int& width, int& height);

    HMODULE module = nullptr;
    DirectDrawCreateProc createProc = nullptr;
    DirectDrawCreateExProc createExProc = nullptr;
    std::recursive_mutex ownLock;
    std::recursive_mutex* lock = &ownLock;
};

}  // namespace Lumo
