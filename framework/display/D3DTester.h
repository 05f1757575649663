#pragma once
// The 3D capability test: identifies the adapter, checks its video memory, driver age
// and the card lists, draws blend tests on a 100 x 100 render target and compares what
// comes back. Its results (failure reason, warning, first run) are cached in the
// registry key "Test3D" and pass through demo recording and playback.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/registry.h"

namespace Lumo {

class DisplayHost;

class D3DTestImage {
public:
    D3DTestImage() = default;
    // A 64 x 64 image.
    explicit D3DTestImage(bool square64);
    D3DTestImage(const D3DTestImage&) = delete;
    D3DTestImage& operator=(const D3DTestImage&) = delete;
    virtual ~D3DTestImage();

    void Resize(int width, int height);
    void FillRect(int first, int rows, int perRow, uint32_t color);
    void FillStripes();
    void UploadTile32(IDirectDrawSurface7* texture, int tileX, int tileY);
    void UploadTile4444(IDirectDrawSurface7* texture, int tileX, int tileY);
    void DrawTile(int tileX, int tileY, IDirectDrawSurface7* texture, IDirect3DDevice7* device, int screenX,
                  int screenY, uint32_t diffuse);
    void Draw(IDirectDrawSurface7* texture, IDirect3DDevice7* device, int x, int y, uint32_t diffuse);
    // Over the top-left 10 x 10: the number of pixels farther than 768 from expected
    // (squared RGB distance), and whether all equal the first.
    int CheckUniform(uint32_t expected, bool& uniform) const;
    // Over the top-left 62 x 62: pixels farther than 768 from the stripes.
    int CountStripeErrors() const;

    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;

    static bool useA8R8G8B8;
};

int ColorDistanceSq(uint32_t a, uint32_t b);
int HighestSetBit(uint32_t v);
void ConvertLockedSurface32(D3DTestImage& image, const DDSURFACEDESC2& desc);
void ConvertLockedSurface16(D3DTestImage& image, const DDSURFACEDESC2& desc);
bool FileHasMatchingLine(FILE* file, const std::string& description);

class D3DTester {
public:
    class TestException : public std::exception {
    public:
        explicit TestException(std::string text) : message(std::move(text)) {}
        const char* what() const noexcept override { return message.c_str(); }
        std::string message;
    };

    // The host gives the registry key, the demo and the folder of the card lists; may
    // be null (no cache, no demo).
    explicit D3DTester(DisplayHost* host = nullptr);
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;
    virtual ~D3DTester();

    void SetVideoMemoryLimits(uint32_t minimumMB, uint32_t recommendedMB);
    void RunTest(IDirectDraw7* directDraw, HWND window);

    bool Prepare(HWND window, IDirectDraw7* directDraw);
    bool RunBlendTests();
    bool CheckAlphaBlend();
    bool CheckAdditiveBlend();
    bool CheckAlphaAdditiveBlend();
    bool CheckModulatedAlpha();
    bool CheckClipping();
    bool ReadCache();
    void WriteCache();
    bool IsCardSupported(const std::string& description);
    void Cleanup();
    bool RecordFailure(const std::string& text);
    bool RecordWarning(const std::string& text);
    static void ThrowOnDXFailure(const std::string& operation, HRESULT result);
    void CapturePrimary();

    IDirectDraw7* directDraw = nullptr;
    IDirectDrawSurface7* renderTarget = nullptr;
    IDirectDrawSurface7* testTexture1 = nullptr;
    IDirectDrawSurface7* testTexture2 = nullptr;
    IDirect3D7* direct3D = nullptr;
    IDirect3DDevice7* device = nullptr;
    HKEY cacheKey = nullptr;
    GUID displayGuid{};
    std::string driverName;
    std::string cardDescription;
    D3DTestImage capture;
    std::string failureReason;
    std::string warning;
    uint32_t minVideoMemory = 0;
    uint32_t recommendedVideoMemory = 0;
    bool resultsChanged = false;
    bool firstRun = false;
    int32_t driverYear = 0;

private:
    // One blend check: the two render states, the draws, the capture and the comparison.
    bool CheckBlend(const char* sourceText, DWORD source, const char* destText, DWORD dest, uint32_t fill1,
                    uint32_t diffuse1, uint32_t fill2, uint32_t diffuse2, uint32_t expected, const char* failure,
                    const char* notUniform, bool modulate);
    void BeginCheck();
    DisplayHost* host = nullptr;
};

}  // namespace Lumo
