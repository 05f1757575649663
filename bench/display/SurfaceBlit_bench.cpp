// Surface-road blits and fills on 800 x 600 surfaces of 5-6-5 and X8R8G8B8 format
// beside pixman on the same pixels and formats (OVER, ADD, SRC, solid OVER). The
// destination stays locked for the whole run, as the screen image is during a frame.
// The summary at the end prints Mpixel/s and our throughput as a ratio of pixman's,
// and of a memcpy's for the frame presents of Present_bench.cpp (this file's main
// runs both).
#include <pixman.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "display/DisplayHost.h"
#include "platform/ddraw.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "support/BlitBench.h"

using namespace Lumo;
using namespace LumoBench;

namespace {

enum class Format { k565, k8888 };

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The application's side of the display: the bench's game size, no 3D, and a
// registry that keeps no list of the images.
struct BenchHost : DisplayHost {
    DisplayRequest RequestedDisplay() const override
    {
        DisplayRequest request;
        request.width = kWidth;
        request.height = kHeight;
        request.bitDepth = 16;
        return request;
    }
    bool SystemBoxShown() const override { return false; }
    std::recursive_mutex& ImageLock() override { return imageLock; }
    void OnDisplayInitHook() override {}
    void SetGameRect(const Rect&) override {}
    void RegisterImage(MemoryImage*) override {}
    void UnregisterImage(MemoryImage*) override {}
    void ReleaseImageDisplayData(MemoryImage*) override {}
    bool Uses3D() const override { return false; }
    const NativeDisplay* DisplayFormat() const override { return nullptr; }
    void MarkSharedImagesReleasable() override {}

    std::recursive_mutex imageLock;
};

// A display over a headless window, a locked destination surface image and a source.
struct Fixture {
    std::unique_ptr<BenchHost> app;
    HWND window = nullptr;
    std::unique_ptr<DDInterface> display;
    std::unique_ptr<DDImage> dest;
    std::unique_ptr<MemoryImage> src;
    std::unique_ptr<DDImage> srcInFormat;  // the source's opaque copy as a surface image
    pixman_image_t* pDest = nullptr;
    pixman_image_t* pSrc = nullptr;
    pixman_image_t* pSrcInFormat = nullptr;
    std::vector<uint32_t> srcPixels;

    Fixture(Format format, bool partialSource)
    {
        if (format == Format::k565)
            PlatformTestSetDesktopFormat(16, 0xF800, 0x07E0, 0x001F);
        else
            PlatformTestSetDesktopFormat(32, 0xFF0000, 0xFF00, 0xFF);
        static const bool registered = [] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = &WindowProc;
            windowClass.lpszClassName = "DisplayBench";
            return RegisterClassA(&windowClass) != 0;
        }();
        (void)registered;
        app = std::make_unique<BenchHost>();
        window =
            CreateWindowExA(0, "DisplayBench", "bench", 0, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
        display = std::make_unique<DDInterface>(app.get());
        if (display->Init(window, true) != RESULT_OK)
            std::fprintf(stderr, "display: %s\n", display->errorText.c_str());

        const std::vector<uint32_t> bg = OpaqueBackground();
        dest = std::make_unique<DDImage>(display.get());
        dest->SetPixels(bg.data(), kWidth, kHeight, true);
        dest->Lock();
        dest->DropMemoryCopies();

        srcPixels = SourcePixels(partialSource);
        src = std::make_unique<MemoryImage>(app.get());
        src->SetPixels(srcPixels.data(), kWidth, kHeight, true);
        src->GetPremultipliedCopy(*display);
        src->GetAlphaRunTable();
        src->GetAdditiveRunTable(*display);

        srcInFormat = std::make_unique<DDImage>(display.get());
        srcInFormat->SetPixels(SourcePixels(false).data(), kWidth, kHeight, true);
        srcInFormat->Lock();

        const pixman_format_code_t code = format == Format::k565 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8;
        pDest = pixman_image_create_bits(code, kWidth, kHeight, static_cast<uint32_t*>(dest->lockDesc.lpSurface),
                                         dest->lockDesc.lPitch);
        pSrc = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, src->GetPixels(), kWidth * 4);
        pSrcInFormat =
            pixman_image_create_bits(code, kWidth, kHeight, static_cast<uint32_t*>(srcInFormat->lockDesc.lpSurface),
                                     srcInFormat->lockDesc.lPitch);
    }
    ~Fixture()
    {
        pixman_image_unref(pDest);
        pixman_image_unref(pSrc);
        pixman_image_unref(pSrcInFormat);
        srcInFormat->Unlock();
        dest->Unlock();
        srcInFormat.reset();
        dest.reset();
        src.reset();
        display.reset();
        DestroyWindow(window);
        app.reset();
    }
    void Composite(pixman_op_t op, pixman_image_t* from)
    {
        pixman_image_composite32(op, from, nullptr, pDest, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }
};

template <Format F>
void BM_AlphaBlit_Lumo(benchmark::State& state)
{
    Fixture f(F, true);
    MeasurePixels(state, [&] { f.dest->BlitNormal(f.src.get(), 0, 0, Rect(0, 0, kWidth, kHeight), Color::White); });
}

template <Format F>
void BM_AlphaBlit_PixmanOver(benchmark::State& state)
{
    Fixture f(F, true);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_OVER, f.pSrc); });
}

template <Format F>
void BM_AdditiveBlit_Lumo(benchmark::State& state)
{
    Fixture f(F, false);
    MeasurePixels(state, [&] { f.dest->BlitAdditive(f.src.get(), 0, 0, Rect(0, 0, kWidth, kHeight), Color::White); });
}

template <Format F>
void BM_AdditiveBlit_PixmanAdd(benchmark::State& state)
{
    Fixture f(F, false);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_ADD, f.pSrc); });
}

template <Format F>
void BM_OpaqueBlit_Lumo(benchmark::State& state)
{
    Fixture f(F, false);
    MeasurePixels(state, [&] { f.dest->BlitNormal(f.src.get(), 0, 0, Rect(0, 0, kWidth, kHeight), Color::White); });
}

template <Format F>
void BM_OpaqueBlit_PixmanSrc(benchmark::State& state)
{
    Fixture f(F, false);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_SRC, f.pSrcInFormat); });
}

template <Format F>
void BM_AlphaFill_Lumo(benchmark::State& state)
{
    Fixture f(F, false);
    const Color colour(200, 100, 50, 128);
    MeasurePixels(state, [&] { f.dest->FillRectNormal(Rect(0, 0, kWidth, kHeight), colour); });
}

template <Format F>
void BM_AlphaFill_PixmanSolidOver(benchmark::State& state)
{
    Fixture f(F, false);
    const pixman_color_t colour = {static_cast<uint16_t>(100 * 257), static_cast<uint16_t>(50 * 257),
                                   static_cast<uint16_t>(25 * 257), static_cast<uint16_t>(128 * 257)};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_OVER, solid); });
    pixman_image_unref(solid);
}

#define LUMO_BENCH_BOTH(name)                                   \
    BENCHMARK_TEMPLATE(name, Format::k565)->Name(#name "/565"); \
    BENCHMARK_TEMPLATE(name, Format::k8888)->Name(#name "/8888")

LUMO_BENCH_BOTH(BM_AlphaBlit_Lumo);
LUMO_BENCH_BOTH(BM_AlphaBlit_PixmanOver);
LUMO_BENCH_BOTH(BM_AdditiveBlit_Lumo);
LUMO_BENCH_BOTH(BM_AdditiveBlit_PixmanAdd);
LUMO_BENCH_BOTH(BM_OpaqueBlit_Lumo);
LUMO_BENCH_BOTH(BM_OpaqueBlit_PixmanSrc);
LUMO_BENCH_BOTH(BM_AlphaFill_Lumo);
LUMO_BENCH_BOTH(BM_AlphaFill_PixmanSolidOver);

}  // namespace

int main(int argc, char** argv)
{
    PlatformTestSetHeadless(TRUE);
    return RunWithPeerSummary(argc, argv,
                              {{"BM_AlphaBlit_Lumo", "BM_AlphaBlit_PixmanOver"},
                               {"BM_AdditiveBlit_Lumo", "BM_AdditiveBlit_PixmanAdd"},
                               {"BM_OpaqueBlit_Lumo", "BM_OpaqueBlit_PixmanSrc"},
                               {"BM_AlphaFill_Lumo", "BM_AlphaFill_PixmanSolidOver"},
                               {"BM_Present_StandIn", "BM_Present_Memcpy"}},
                              {"/565", "/8888", "/555", "/BGR16", "/BGR32"});
}
