// One game-like scene drawn on the 800 x 600 screen image and presented, through the
// 3D road (GL, headless) and through the software road in the same run: 200 alpha
// sprites of 64 x 64, 500 additive particles of 32 x 32, a full-screen fill at alpha
// 128 and a rotated sprite of 128 x 128. The counter fps is frames per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "display/DisplayHost.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/d3d.h"
#include "platform/testing.h"
#include "platform/window.h"

using namespace Lumo;

namespace {

// Scene() runs the same frame through either road: it builds a window, a SceneHost and a
// DDInterface, makes three sprites, draws a few untimed frames and then times drawing plus
// Present. The host and the display point at each other, the host through a raw pointer set after
// the display is constructed. Images refer to the display as well, so teardown runs images,
// display, window, then the platform's DirectDraw state. If the display comes up on another road
// than the one asked for, the run is skipped.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The application's side for a display of its own: the mode, the lock, and the images'
// textures dropped when they go.
class SceneHost : public DisplayHost {
public:
    DisplayRequest RequestedDisplay() const override
    {
        DisplayRequest r;
        r.width = kWidth;
        r.height = kHeight;
        return r;
    }
    bool SystemBoxShown() const override { return false; }
    std::recursive_mutex& ImageLock() override { return lock; }
    void OnDisplayInitHook() override {}
    void SetGameRect(const Rect&) override {}
    void RegisterImage(MemoryImage*) override {}
    void UnregisterImage(MemoryImage* image) override
    {
        // The pointer is null until Scene() sets it, so a call made while the display is being
        // constructed does nothing.
        if (display)
            display->DropTextures(image);
    }
    void ReleaseImageDisplayData(MemoryImage* image) override { UnregisterImage(image); }
    // Reads the display's current flag, so a change made to it during Init shows here at once.
    bool Uses3D() const override { return display && display->use3D; }
    const NativeDisplay* DisplayFormat() const override { return display; }
    void MarkSharedImagesReleasable() override {}

    // Not owned; Scene() holds the display in a unique_ptr and must release the images while this
    // pointer is still good.
    DDInterface* display = nullptr;
    std::recursive_mutex lock;
};

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::unique_ptr<DDImage> Sprite(DDInterface& display, int size, bool soft)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(size * size));
    const int c = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int d2 = (x - c) * (x - c) + (y - c) * (y - c);
            // Alpha is 0 from the radius outwards. Inside, a soft sprite falls off with the
            // squared distance: at size 64, c is 32, so the centre has 255 and a point 16 pixels
            // away has 255 - 255 * 256 / 1024 = 192. A hard sprite is 255 right up to the edge.
            const int a = d2 >= c * c ? 0 : (soft ? 255 - 255 * d2 / (c * c) : 255);
            pixels[static_cast<size_t>(y * size + x)] = static_cast<uint32_t>(a) << 24 |
                                                        static_cast<uint32_t>(x * 255 / size) << 16 | 0x8000u |
                                                        static_cast<uint32_t>(y * 255 / size);
        }
    auto image = std::make_unique<DDImage>(&display);
    image->SetPixels(pixels.data(), size, size, true);
    return image;
}

void Scene(benchmark::State& state, bool threeD)
{
    PlatformTestSetHeadless(TRUE);
    PlatformTestSetDesktopSize(1024, 768);
    // Both roads get the same 32-bit desktop, so their times differ by the road and not by the
    // pixel format.
    PlatformTestSetDesktopFormat(32, 0xFF0000, 0xFF00, 0xFF);
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &WindowProc;
        windowClass.lpszClassName = "SceneBench";
        return RegisterClassA(&windowClass) != 0;
    }();
    (void)registered;
    HWND window =
        CreateWindowExA(0, "SceneBench", "scene", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    SceneHost host;
    auto display = std::make_unique<DDInterface>(&host);
    host.display = display.get();
    display->use3D = threeD;
    // Init can succeed with use3D changed; without the second test, software frames would be
    // reported under the 3D name. No images exist yet, so only the display and window need
    // undoing.
    if (display->Init(window, true) != RESULT_OK || display->use3D != threeD) {
        state.SkipWithError(threeD ? "no 3D road here (no GL)" : "no display");
        display.reset();
        DestroyWindow(window);
        return;
    }
    auto sprite = Sprite(*display, 64, true);
    auto particle = Sprite(*display, 32, true);
    auto big = Sprite(*display, 128, false);
    double angle = 0;
    auto frame = [&] {
        // A new Graphics for each frame, so the colour and draw mode left by the previous frame do
        // not carry over.
        Graphics g(display->GetScreenTarget());
        g.SetColor(Color(20, 30, 60));
        g.FillRect(0, 0, kWidth, kHeight);
        // The multipliers scatter the sprites the same way in every frame, and the modulus keeps
        // them whole on the screen: i = 20 lands at (4, 524), and x is at most 735, ending at
        // column 799.
        for (int i = 0; i < 200; ++i)
            g.DrawImage(sprite.get(), (i * 37) % (kWidth - 64), (i * 53) % (kHeight - 64));
        g.SetDrawMode(kDrawModeAdditive);
        for (int i = 0; i < 500; ++i)
            g.DrawImage(particle.get(), (i * 71) % (kWidth - 32), (i * 29) % (kHeight - 32));
        // Back to normal before the fill, which would otherwise be added to the picture instead of
        // blended over it.
        g.SetDrawMode(kDrawModeNormal);
        g.SetColor(Color(200, 100, 50, 128));
        g.FillRect(0, 0, kWidth, kHeight);
        // The angle lives outside the lambda and advances with each frame, so the rotated sprite
        // is never drawn twice running at the same angle.
        angle += 0.05;
        // The 128-pixel sprite turns about its own middle, 64 in from its corner, which puts the
        // pivot at the screen's centre (400, 300).
        g.DrawImageWithRotation(big.get(), 336.0f, 236.0f, 64.0f, 64.0f, angle);
        return display->Present(nullptr);
    };
    // The first frames make the textures (and the GL driver's code for each state).
    for (int i = 0; i < 3; ++i)
        frame();
    for (auto _ : state) {
        if (!frame()) {
            state.SkipWithError("the frame failed");
            break;
        }
    }
    // kIsRate divides the count by the elapsed time: 120 iterations in 2 seconds show as 60.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    sprite.reset();
    particle.reset();
    big.reset();
    display.reset();
    DestroyWindow(window);
    PlatformTestResetDirectDraw();
}

void BM_Scene_3DRoad(benchmark::State& state) { Scene(state, true); }
void BM_Scene_SoftwareRoad(benchmark::State& state) { Scene(state, false); }

// Wall-clock time, so waiting and work done outside this thread count towards the frame.
BENCHMARK(BM_Scene_3DRoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scene_SoftwareRoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
