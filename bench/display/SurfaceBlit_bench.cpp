// Surface-road blits and fills on 800 x 600 surfaces of 5-6-5 and X8R8G8B8 format
// beside pixman on the same pixels and formats (OVER, ADD, SRC, solid OVER). The
// destination stays locked for the whole run, as the screen image is during a frame.
// The summary at the end prints Mpixel/s and our throughput as a ratio of pixman's.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/LumoAppBase.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "platform/ddraw.h"
#include "platform/testing.h"
#include "platform/window.h"

using namespace Lumo;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;

enum class Format { k565, k8888 };

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::vector<uint32_t> SourcePixels(bool partial) {
    std::vector<uint32_t> px(static_cast<size_t>(kPixels));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t a = partial ? 1u + static_cast<uint32_t>((x + y) % 254) : 255u;
            px[static_cast<size_t>(y * kWidth + x)] = a << 24 | static_cast<uint32_t>(x & 0xFF) << 16 |
                                                      static_cast<uint32_t>(y & 0xFF) << 8 |
                                                      static_cast<uint32_t>((x ^ y) & 0x7F);
        }
    return px;
}

// A display over a headless window, a locked destination surface image and a source.
struct Fixture {
    std::unique_ptr<LumoAppBase> app;
    HWND window = nullptr;
    std::unique_ptr<DDInterface> display;
    std::unique_ptr<DDImage> dest;
    std::unique_ptr<MemoryImage> src;
    std::unique_ptr<DDImage> srcInFormat;  // the source's opaque copy as a surface image
    pixman_image_t* pDest = nullptr;
    pixman_image_t* pSrc = nullptr;
    pixman_image_t* pSrcInFormat = nullptr;
    std::vector<uint32_t> srcPixels;

    Fixture(Format format, bool partialSource) {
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
        app = std::make_unique<LumoAppBase>();
        app->width = kWidth;
        app->height = kHeight;
        window = CreateWindowExA(0, "DisplayBench", "bench", 0, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr,
                                 nullptr);
        display = std::make_unique<DDInterface>(app.get());
        if (display->Init(window, true) != RESULT_OK) std::fprintf(stderr, "display: %s\n", display->errorText.c_str());

        std::vector<uint32_t> bg(static_cast<size_t>(kPixels));
        for (size_t i = 0; i < bg.size(); ++i) bg[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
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
        pSrcInFormat = pixman_image_create_bits(code, kWidth, kHeight,
                                                static_cast<uint32_t*>(srcInFormat->lockDesc.lpSurface),
                                                srcInFormat->lockDesc.lPitch);
    }
    ~Fixture() {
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
};

void Rate(benchmark::State& state) {
    state.counters["Mpix/s"] =
        benchmark::Counter(static_cast<double>(kPixels) * static_cast<double>(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate);
}

template <Format F>
void BM_AlphaBlit_Lumo(benchmark::State& state) {
    Fixture f(F, true);
    for (auto _ : state) {
        f.dest->BlitNormal(f.src.get(), 0, 0, Rect(0, 0, kWidth, kHeight), Color::White);
        benchmark::ClobberMemory();
    }
    Rate(state);
}

template <Format F>
void BM_AlphaBlit_PixmanOver(benchmark::State& state) {
    Fixture f(F, true);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, f.pSrc, nullptr, f.pDest, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    Rate(state);
}

template <Format F>
void BM_AdditiveBlit_Lumo(benchmark::State& state) {
    Fixture f(F, false);
    for (auto _ : state) {
        f.dest->BlitAdditive(f.src.get(), 0, 0, Rect(0, 0, kWidth, kHeight), Color::White);
        benchmark::ClobberMemory();
    }
    Rate(state);
}

template <Format F>
void BM_AdditiveBlit_PixmanAdd(benchmark::State& state) {
    Fixture f(F, false);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_ADD, f.pSrc, nullptr, f.pDest, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    Rate(state);
}

template <Format F>
void BM_OpaqueBlit_Lumo(benchmark::State& state) {
    Fixture f(F, false);
    for (auto _ : state) {
        f.dest->BlitNormal(f.src.get(), 0, 0, Rect(0, 0, kWidth, kHeight), Color::White);
        benchmark::ClobberMemory();
    }
    Rate(state);
}

template <Format F>
void BM_OpaqueBlit_PixmanSrc(benchmark::State& state) {
    Fixture f(F, false);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, f.pSrcInFormat, nullptr, f.pDest, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
        benchmark::ClobberMemory();
    }
    Rate(state);
}

template <Format F>
void BM_AlphaFill_Lumo(benchmark::State& state) {
    Fixture f(F, false);
    const Color colour(200, 100, 50, 128);
    for (auto _ : state) {
        f.dest->FillRectNormal(Rect(0, 0, kWidth, kHeight), colour);
        benchmark::ClobberMemory();
    }
    Rate(state);
}

template <Format F>
void BM_AlphaFill_PixmanSolidOver(benchmark::State& state) {
    Fixture f(F, false);
    const pixman_color_t colour = {static_cast<uint16_t>(100 * 257), static_cast<uint16_t>(50 * 257),
                                   static_cast<uint16_t>(25 * 257), static_cast<uint16_t>(128 * 257)};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, f.pDest, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solid);
    Rate(state);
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

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rates;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("Mpix/s");
            if (it != run.counters.end()) rates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintSummary(const std::map<std::string, double>& rates) {
    const std::pair<const char*, const char*> pairs[] = {{"BM_AlphaBlit_Lumo", "BM_AlphaBlit_PixmanOver"},
                                                         {"BM_AdditiveBlit_Lumo", "BM_AdditiveBlit_PixmanAdd"},
                                                         {"BM_OpaqueBlit_Lumo", "BM_OpaqueBlit_PixmanSrc"},
                                                         {"BM_AlphaFill_Lumo", "BM_AlphaFill_PixmanSolidOver"}};
    std::printf("\n%-30s %10s   %-36s %10s   %s\n", "ours", "Mpixel/s", "pixman", "Mpixel/s", "ratio");
    for (const char* format : {"/565", "/8888"})
        for (const auto& [ours, peer] : pairs) {
            const auto a = rates.find(std::string(ours) + format), b = rates.find(std::string(peer) + format);
            if (a == rates.end() || b == rates.end()) continue;
            std::printf("%-30s %10.1f   %-36s %10.1f   %.2f\n", a->first.c_str(), a->second, b->first.c_str(),
                        b->second, a->second / b->second);
        }
}

}  // namespace

int main(int argc, char** argv) {
    PlatformTestSetHeadless(TRUE);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSummary(reporter.rates);
    return 0;
}
