// Memory-image blits and fills on an 800 x 600 image beside their pixman peers
// (OVER, ADD, SRC and a solid OVER fill) and a plain memcpy of the same bytes.
// Every pair runs on the same pixels in the same run; the summary at the end
// prints Mpixel/s and our throughput as a ratio of the peer's.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/MemoryImage.h"

using namespace Lumo;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;

struct Image : MemoryImage {
    Image() : MemoryImage(static_cast<LumoAppBase*>(nullptr)) {}
};

// Source pixels of one kind: every alpha from 1 to 254 (alpha-blended), opaque
// (opaque and additive).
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

std::vector<uint32_t> OpaqueBackground() {
    std::vector<uint32_t> px(static_cast<size_t>(kPixels));
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    return px;
}

struct Fixture {
    Image dest;
    Image src;
    pixman_image_t* pDest = nullptr;
    pixman_image_t* pSrc = nullptr;

    explicit Fixture(bool partialSource) {
        const std::vector<uint32_t> bg = OpaqueBackground();
        dest.SetPixels(bg.data(), kWidth, kHeight, true);
        const std::vector<uint32_t> s = SourcePixels(partialSource);
        src.SetPixels(s.data(), kWidth, kHeight, true);
        src.GetAlphaRunTable();  // a cache every later blit reuses
        pDest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dest.GetPixels(), kWidth * 4);
        pSrc = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, src.GetPixels(), kWidth * 4);
    }
    ~Fixture() {
        pixman_image_unref(pDest);
        pixman_image_unref(pSrc);
    }
};

void Rate(benchmark::State& state) {
    state.counters["Mpix/s"] =
        benchmark::Counter(static_cast<double>(kPixels) * static_cast<double>(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate);
}

void BM_AlphaBlit_Lumo(benchmark::State& state) {
    Fixture f(true);
    for (auto _ : state) {
        f.dest.Blit(&f.src, 0, 0, Rect(0, 0, kWidth, kHeight), Color::White, kDrawModeNormal);
        benchmark::DoNotOptimize(f.dest.bits);
    }
    Rate(state);
}
void BM_AlphaBlit_PixmanOver(benchmark::State& state) {
    Fixture f(true);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, f.pSrc, nullptr, f.pDest, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(f.dest.bits);
    }
    Rate(state);
}

void BM_AdditiveBlit_Lumo(benchmark::State& state) {
    Fixture f(false);
    for (auto _ : state) {
        f.dest.Blit(&f.src, 0, 0, Rect(0, 0, kWidth, kHeight), Color::White, kDrawModeAdditive);
        benchmark::DoNotOptimize(f.dest.bits);
    }
    Rate(state);
}
void BM_AdditiveBlit_PixmanAdd(benchmark::State& state) {
    Fixture f(false);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_ADD, f.pSrc, nullptr, f.pDest, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(f.dest.bits);
    }
    Rate(state);
}

void BM_OpaqueBlit_Lumo(benchmark::State& state) {
    Fixture f(false);
    for (auto _ : state) {
        f.dest.Blit(&f.src, 0, 0, Rect(0, 0, kWidth, kHeight), Color::White, kDrawModeNormal);
        benchmark::DoNotOptimize(f.dest.bits);
    }
    Rate(state);
}
void BM_OpaqueBlit_PixmanSrc(benchmark::State& state) {
    Fixture f(false);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, f.pSrc, nullptr, f.pDest, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(f.dest.bits);
    }
    Rate(state);
}
void BM_OpaqueBlit_Memcpy(benchmark::State& state) {
    Fixture f(false);
    for (auto _ : state) {
        std::memcpy(f.dest.GetPixels(), f.src.GetPixels(), static_cast<size_t>(kPixels) * 4);
        benchmark::DoNotOptimize(f.dest.bits);
        benchmark::ClobberMemory();
    }
    Rate(state);
}

void BM_AlphaFill_Lumo(benchmark::State& state) {
    Fixture f(false);
    const Color colour(200, 100, 50, 128);
    for (auto _ : state) {
        f.dest.FillRect(Rect(0, 0, kWidth, kHeight), colour, kDrawModeNormal);
        benchmark::DoNotOptimize(f.dest.bits);
    }
    Rate(state);
}
void BM_AlphaFill_PixmanSolidOver(benchmark::State& state) {
    Fixture f(false);
    // The same colour premultiplied, as pixman takes it (16-bit channels).
    const pixman_color_t colour = {static_cast<uint16_t>(100 * 257), static_cast<uint16_t>(50 * 257),
                                   static_cast<uint16_t>(25 * 257), static_cast<uint16_t>(128 * 257)};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, f.pDest, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(f.dest.bits);
    }
    pixman_image_unref(solid);
    Rate(state);
}

BENCHMARK(BM_AlphaBlit_Lumo);
BENCHMARK(BM_AlphaBlit_PixmanOver);
BENCHMARK(BM_AdditiveBlit_Lumo);
BENCHMARK(BM_AdditiveBlit_PixmanAdd);
BENCHMARK(BM_OpaqueBlit_Lumo);
BENCHMARK(BM_OpaqueBlit_PixmanSrc);
BENCHMARK(BM_OpaqueBlit_Memcpy);
BENCHMARK(BM_AlphaFill_Lumo);
BENCHMARK(BM_AlphaFill_PixmanSolidOver);

// Collects each run's Mpixel/s for the summary.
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
    struct Pair {
        const char* ours;
        const char* peer;
    };
    const Pair pairs[] = {{"BM_AlphaBlit_Lumo", "BM_AlphaBlit_PixmanOver"},
                          {"BM_AdditiveBlit_Lumo", "BM_AdditiveBlit_PixmanAdd"},
                          {"BM_OpaqueBlit_Lumo", "BM_OpaqueBlit_PixmanSrc"},
                          {"BM_OpaqueBlit_Lumo", "BM_OpaqueBlit_Memcpy"},
                          {"BM_AlphaFill_Lumo", "BM_AlphaFill_PixmanSolidOver"}};
    std::printf("\n%-24s %12s   %-30s %12s   %s\n", "ours", "Mpixel/s", "peer", "Mpixel/s", "ratio");
    for (const Pair& p : pairs) {
        const auto a = rates.find(p.ours), b = rates.find(p.peer);
        if (a == rates.end() || b == rates.end()) continue;
        std::printf("%-24s %12.1f   %-30s %12.1f   %.2f\n", p.ours, a->second, p.peer, b->second,
                    a->second / b->second);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSummary(reporter.rates);
    return 0;
}
