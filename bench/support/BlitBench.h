#pragma once
// What the blit benchmarks share: an 800 x 600 picture, its source pixels, the loop that
// measures Mpixel/s, and a run that ends with a table of our rates beside the peers'.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace LumoBench {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;

// Source pixels of one kind: every alpha from 1 to 254 (alpha-blended), or opaque.
inline std::vector<uint32_t> SourcePixels(bool partial)
{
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

// An opaque background of scattered colours.
inline std::vector<uint32_t> OpaqueBackground()
{
    std::vector<uint32_t> px(static_cast<size_t>(kPixels));
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    return px;
}

// Runs `step` (one whole-picture operation, or `pixels` pixels of work) for every
// iteration and reports the rate.
template <typename Step>
void MeasurePixels(benchmark::State& state, Step step, int64_t pixels = kPixels)
{
    for (auto _ : state) {
        step();
        benchmark::ClobberMemory();
    }
    state.counters["Mpix/s"] = benchmark::Counter(
        static_cast<double>(pixels) * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Collects each benchmark's Mpixel/s for the summary: the median of its repetitions
// when it ran more than once (--benchmark_repetitions), else its one run.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rates;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto it = run.counters.find("Mpix/s");
            if (it == run.counters.end())
                continue;
            if (run.run_type == Run::RT_Iteration) {
                if (!medians.count(run.run_name.str()))
                    rates[run.run_name.str()] = it->second.value;
            } else if (run.aggregate_name == "median") {
                medians.insert(run.run_name.str());
                rates[run.run_name.str()] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> medians;
};

using PeerPair = std::pair<const char*, const char*>;  // ours, the peer

// Runs the benchmarks asked for on the command line, then prints each pair that ran
// (with each name suffix, e.g. a pixel format) and our rate as a ratio of the peer's.
// After them, `frames` pairs (a frame's operation and a plain copy of its bytes), one
// per `frameSuffixes`, as milliseconds per 800 x 600 frame.
inline int RunWithPeerSummary(int argc, char** argv, const std::vector<PeerPair>& pairs,
                              const std::vector<std::string>& suffixes = {""}, const std::vector<PeerPair>& frames = {},
                              const std::vector<std::string>& frameSuffixes = {})
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n%-34s %10s   %-36s %10s   %s\n", "ours", "Mpixel/s", "peer", "Mpixel/s", "ratio");
    // Either side's figure is the median of the repetitions when there were several.
    for (const std::string& suffix : suffixes)
        for (const auto& [ours, peer] : pairs) {
            const auto a = reporter.rates.find(ours + suffix), b = reporter.rates.find(peer + suffix);
            if (a == reporter.rates.end() || b == reporter.rates.end())
                continue;
            std::printf("%-34s %10.1f   %-36s %10.1f   %.2f\n", a->first.c_str(), a->second, b->first.c_str(),
                        b->second, a->second / b->second);
        }
    bool header = false;
    for (const std::string& suffix : frameSuffixes)
        for (const auto& [ours, peer] : frames) {
            const auto a = reporter.rates.find(ours + suffix), b = reporter.rates.find(peer + suffix);
            if (a == reporter.rates.end() || b == reporter.rates.end())
                continue;
            if (!header)
                std::printf("\n%-34s %10s   %-36s %10s\n", "frame", "ms", "plain copy", "ms");
            header = true;
            // Mpixel/s to milliseconds for one frame of kPixels.
            std::printf("%-34s %10.3f   %-36s %10.3f\n", a->first.c_str(),
                        static_cast<double>(kPixels) / a->second / 1e3, b->first.c_str(),
                        static_cast<double>(kPixels) / b->second / 1e3);
        }
    return 0;
}

}  // namespace LumoBench
