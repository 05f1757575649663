// The platform's share of presenting an 800 x 600 frame in a window: the blit of the
// drawing surface onto the primary and the primary's window area turned into the
// 0x00RRGGBB frame, i.e. everything before the pixels are handed to the host's video
// system (headless, there is none). Beside it, a plain memcpy of the drawing
// surface's bytes. One run per pixel format the primary can take.
#include <cstring>
#include <vector>

#include "platform/ddraw.h"
#include "platform/modules.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "support/BlitBench.h"

using namespace LumoBench;

namespace {

// Benchmarks here build a PresentFixture for one channel layout, check Ready() and pass
// MeasurePixels a lambda, so creating the window and surfaces stays outside the measured
// operation. One lambda blits the drawing surface to the primary; the other copies as many bytes
// from the locked drawing surface into a heap buffer. The fixture changes process-wide desktop
// settings, so two must not be alive at once. The registered names end in a format label, by which
// the summary in SurfaceBlit_bench.cpp pairs the two results.
struct Format {
    DWORD bits, red, green, blue;
};

constexpr Format k565{16, 0xF800, 0x07E0, 0x001F};
// Five bits a channel; the masks together cover 0x7FFF, so the top bit of a pixel belongs to no
// channel.
constexpr Format k555{16, 0x7C00, 0x03E0, 0x001F};
constexpr Format kBGR16{16, 0x001F, 0x07E0, 0xF800};
constexpr Format k8888{32, 0xFF0000, 0xFF00, 0xFF};
constexpr Format kBGR32{32, 0xFF, 0xFF00, 0xFF0000};

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// An 800 x 600 window over an 800 x 600 desktop, its primary and a drawing surface
// holding a picture, all in one format.
struct PresentFixture {
    HWND window = nullptr;
    IDirectDraw* ddraw = nullptr;
    IDirectDrawSurface* primary = nullptr;
    IDirectDrawSurface* drawing = nullptr;
    // Stays 0 until the drawing surface has been locked and filled, so it doubles as the success
    // flag behind Ready().
    size_t bytes = 0;

    explicit PresentFixture(const Format& f)
    {
        // The desktop must have its size and format before the surfaces exist: neither surface
        // description below names a pixel format.
        PlatformTestSetDesktopSize(kWidth, kHeight);
        PlatformTestSetDesktopFormat(f.bits, f.red, f.green, f.blue);
        // The static runs the registration once per process, though a fixture is built for every
        // run; registering the same class name again would fail.
        static const bool registered = [] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = &WindowProc;
            windowClass.lpszClassName = "PresentBench";
            return RegisterClassA(&windowClass) != 0;
        }();
        (void)registered;
        window = CreateWindowExA(0, "PresentBench", "present", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                 nullptr, nullptr);
        auto create =
            reinterpret_cast<DirectDrawCreateProc>(GetProcAddress(LoadLibraryA("ddraw.dll"), "DirectDrawCreate"));
        // An early return still leaves a fully constructed object, so the destructor runs and
        // releases whatever was made up to then.
        if (!window || !create || FAILED(create(nullptr, &ddraw, nullptr)) ||
            FAILED(ddraw->SetCooperativeLevel(window, DDSCL_NORMAL)))
            return;
        DDSURFACEDESC desc{};
        desc.dwSize = kDDSurfaceDescSize;
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        if (FAILED(ddraw->CreateSurface(&desc, &primary, nullptr)))
            return;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = kWidth;
        desc.dwHeight = kHeight;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        if (FAILED(ddraw->CreateSurface(&desc, &drawing, nullptr)))
            return;
        if (SUCCEEDED(drawing->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
            // Counted by pitch, not width: a pitch of 1600 gives 960,000 bytes, one of 3200 gives
            // 1,920,000.
            bytes = static_cast<size_t>(desc.lPitch) * kHeight;
            const std::vector<uint32_t> picture = OpaqueBackground();
            // The 32-bit pixels go in as raw bytes without conversion, so on a 16-bit surface each
            // one fills two pixels. The picture must hold at least this many bytes.
            std::memcpy(desc.lpSurface, picture.data(), bytes);
            drawing->Unlock(nullptr);
        }
    }
    ~PresentFixture()
    {
        // Surfaces go before the DirectDraw object that made them, and the window last.
        if (drawing)
            drawing->Release();
        if (primary)
            primary->Release();
        if (ddraw)
            ddraw->Release();
        if (window)
            DestroyWindow(window);
        PlatformTestResetDirectDraw();
        PlatformTestSetDesktopSize(1024, 768);
    }
    bool Ready() const { return bytes != 0; }
};

// The format is a reference template argument, which needs an object with static storage; the
// namespace-scope constants provide it.
template <const Format& F>
void BM_Present_StandIn(benchmark::State& state)
{
    PresentFixture f(F);
    if (!f.Ready()) {
        state.SkipWithError("no primary surface");
        return;
    }
    MeasurePixels(state, [&] { f.primary->Blt(nullptr, f.drawing, nullptr, DDBLT_WAIT, nullptr); });
}

template <const Format& F>
void BM_Present_Memcpy(benchmark::State& state)
{
    PresentFixture f(F);
    if (!f.Ready()) {
        state.SkipWithError("no primary surface");
        return;
    }
    DDSURFACEDESC desc{};
    desc.dwSize = kDDSurfaceDescSize;
    // The lock is held through the whole measurement because the source pointer is valid only
    // until Unlock.
    f.drawing->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    std::vector<uint8_t> copy(f.bytes);
    const auto* from = static_cast<const uint8_t*>(desc.lpSurface);
    MeasurePixels(state, [&] { std::memcpy(copy.data(), from, f.bytes); });
    f.drawing->Unlock(nullptr);
}

#define LUMO_BENCH_PRESENT(name, format, label) \
    BENCHMARK_TEMPLATE(name, format)->Name(#name "/" label)->Unit(benchmark::kMillisecond)

LUMO_BENCH_PRESENT(BM_Present_StandIn, k565, "565");
LUMO_BENCH_PRESENT(BM_Present_Memcpy, k565, "565");
LUMO_BENCH_PRESENT(BM_Present_StandIn, k555, "555");
LUMO_BENCH_PRESENT(BM_Present_Memcpy, k555, "555");
LUMO_BENCH_PRESENT(BM_Present_StandIn, kBGR16, "BGR16");
LUMO_BENCH_PRESENT(BM_Present_Memcpy, kBGR16, "BGR16");
LUMO_BENCH_PRESENT(BM_Present_StandIn, k8888, "8888");
LUMO_BENCH_PRESENT(BM_Present_Memcpy, k8888, "8888");
LUMO_BENCH_PRESENT(BM_Present_StandIn, kBGR32, "BGR32");
LUMO_BENCH_PRESENT(BM_Present_Memcpy, kBGR32, "BGR32");

}  // namespace
