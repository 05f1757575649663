// The software rasterizer beside pixman's affine-transformed OVER composite of the same
// image into the same destination format: a large rotated textured quad and small
// particle triangles, per filler family and destination format, in Mpixel/s. Each side
// is credited with the pixels it really touches: ours with the pixels the shapes cover
// (found by drawing each shape once), pixman with the whole bounding boxes it
// composites (a clip region to the shapes' pixels would make pixman do the same pixels
// but costs it far more per row than the pixels it saves). The summary at the end
// prints our rate as a ratio of pixman's, each the median of the repetitions when run
// with --benchmark_repetitions.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "raster/RasterizeTriangleStrip.h"

using namespace Lumo;

namespace {

// The scene's literals lean on this size: the quad is centred on 400, 300, and the particle ranges
// keep each triangle inside 800 x 600. Shrinking it would bring clipping into the timings and push
// pixman's boxes past the edge.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kTexture = 256;
constexpr int kParticleTexture = 16;
constexpr int kParticles = 2000;

// One destination layout in both libraries' terms; code and pixman must describe the same pixels.
// bytes sets the row stride (800 x 2 = 1600 for 565) and picks the background fill. name ends each
// benchmark's name, which PrintRatios builds again to find the rate.
struct Format {
    const char* name;
    PixelFormatCode code;
    pixman_format_code_t pixman;
    int bytes;
};
const Format kFormats[] = {
    {"8888", 0x8888, PIXMAN_a8r8g8b8, 4},
    {"888", 0x888, PIXMAN_x8r8g8b8, 4},
    {"565", 0x565, PIXMAN_r5g6b5, 2},
    {"555", 0x555, PIXMAN_x1r5g5b5, 2},
};

// One set of switches for RasterizeStrip. Only bilinear and alphaTexture also choose the pixman
// peer, so families that differ in tint or vertex colours share one peer figure.
struct Family {
    const char* name;
    bool textured;
    bool alphaTexture;
    bool bilinear;
    bool vertexColours;
    RasterColor colour;
};
constexpr RasterColor kWhite{255, 255, 255, 255};
// Any channel below 255 turns modulation on in Quad and Particles; kWhite leaves it off.
constexpr RasterColor kTint{200, 255, 180, 120};
// main picks its warm-up by index 1 (TexBlend), so a reordering changes what the warm-up draws.
const Family kFamilies[] = {
    {"Tex", true, false, false, false, kWhite},
    {"TexBlend", true, true, false, false, kWhite},
    {"TexBlendBilinear", true, true, true, false, kWhite},
    {"TexModulate", true, false, false, false, kTint},
    {"TexBlendModulate", true, true, false, false, kTint},
    {"TexGouraud", true, false, false, true, kWhite},
    {"TexBlendGouraud", true, true, false, true, kWhite},
    {"TexBlendGouraudModulate", true, true, false, true, kTint},
    {"TexBlendGouraudModulateBilinear", true, true, true, true, kTint},
    {"Gouraud", false, false, false, true, kWhite},
};

// Builds a square texture whose red follows x and green follows y, so neighbouring texels differ.
// The constant 0x40 in blue keeps each texel's colour bits non-zero.
std::vector<uint32_t> MakeTexture(int size, bool alpha)
{
    std::vector<uint32_t> px(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // At x = 10, y = 5 this gives 70 + 15 = 85. The 256-texel texture wraps through the
            // range many times; the 16-texel one peaks at 105 + 45 = 150, so it has no fully
            // opaque texel.
            const uint32_t a = alpha ? static_cast<uint32_t>((x * 7 + y * 3) % 256) : 255u;
            px[static_cast<size_t>(y * size + x)] =
                a << 24 | static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 | 0x40;
        }
    return px;
}

// Geometry, textures and destination shared by our benchmarks and pixman's, so both sides draw the
// same shapes into the same memory. The member initialisers build the textures before the
// constructor body draws with them to count pixels.
struct Scene {
    std::vector<uint32_t> opaque = MakeTexture(kTexture, false);
    std::vector<uint32_t> alpha = MakeTexture(kTexture, true);
    std::vector<uint32_t> particleTexels = MakeTexture(kParticleTexture, true);
    std::vector<uint32_t> particleOpaque = MakeTexture(kParticleTexture, false);
    // Sized for the widest format, 4 bytes a pixel; the 2-byte formats use the first half.
    std::vector<uint8_t> dest = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 4);
    StripVertex quad[4];
    int quadPixels = 0;
    std::vector<StripVertex> particles;  // three vertices each
    int quadBoxPixels = 0;               // the quad's bounding box, as pixman composites it
    int64_t particlePixels = 0;          // the particles' covered pixels, each drawn alone
    int64_t particleBoxPixels = 0;       // their bounding boxes

    Scene()
    {
        // A 360-pixel square turned by 30 degrees about the destination's centre.
        const double c = std::cos(0.5235987756), s = std::sin(0.5235987756), h = 180;
        // Triangle-strip order: top left, top right, bottom left, bottom right before turning.
        // PixmanQuad relies on it too, taking the first three as origin, u direction and v
        // direction.
        const double corners[4][2] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
        for (int i = 0; i < 4; ++i) {
            const double x = 400 + corners[i][0] * c - corners[i][1] * s;
            const double y = 300 + corners[i][0] * s + corners[i][1] * c;
            // u and v run from 0 to 1 across the square, so the texture fits it exactly. The
            // largest colour term, 3 x 0x3F5A21 = 0xBE0E63, stays within 24 bits and leaves the
            // alpha byte at 0xFF.
            quad[i] = {static_cast<float>(x), static_cast<float>(y), i % 2 ? 1.0f : 0.0f, i / 2 ? 1.0f : 0.0f,
                       0xFF000000u | static_cast<uint32_t>(i * 0x3F5A21)};
        }
        // A fixed seed gives the same particles in each run. Each draw below takes the next number
        // in turn, so adding, removing or reordering one changes the scene and makes rates
        // incomparable with earlier ones.
        std::mt19937 rng(1);
        for (int i = 0; i < kParticles; ++i) {
            // Sizes run from 8 to 16. With x at most 779 + 2 = 781, a particle ends by 797; with y
            // at most 581, by 597. None is clipped.
            const float size = 8 + static_cast<float>(rng() % 9);
            const float x = static_cast<float>(rng() % (kWidth - 20)) + 2;
            const float y = static_cast<float>(rng() % (kHeight - 20)) + 2;
            const double a = (rng() % 628) / 100.0;
            const uint32_t colour = 0x80000000u | (rng() & 0xFFFFFF);
            for (int k = 0; k < 3; ++k) {
                // 2.094 radians is about 120 degrees, so the three vertices form a
                // near-equilateral triangle on a circle of diameter size.
                const double t = a + k * 2.094;
                // Position and texture coordinates come from the same angle, so the image turns
                // with its triangle. With size 16, x = y = 100 and t = 0, the vertex lies at (116,
                // 108) with u = 1 and v = 0.5.
                particles.push_back({x + size / 2 + static_cast<float>(std::cos(t) * size / 2),
                                     y + size / 2 + static_cast<float>(std::sin(t) * size / 2),
                                     0.5f + static_cast<float>(std::cos(t)) / 2,
                                     0.5f + static_cast<float>(std::sin(t)) / 2, colour});
            }
        }
        // Pixels of the quad: draw it opaque once and count.
        std::vector<uint32_t> count(static_cast<size_t>(kWidth) * kHeight, 0);
        // The opaque texture matters here: a covered pixel must end up non-zero to be counted,
        // which transparent texels could not ensure. A pixel counts once even if both triangles of
        // the strip were to write it.
        PixelTexture tex(opaque.data(), kTexture, kTexture);
        RasterizeStrip({0, 0, kWidth, kHeight}, kWhite, false, quad, 4, &tex, count.data(), kWidth * 4, 0x8888, false,
                       false);
        for (uint32_t p : count)
            quadPixels += p != 0;
        int bx, by, bw, bh;
        Bounds(quad, 4, bx, by, bw, bh);
        quadBoxPixels = bw * bh;
        PixelTexture particleTex(particleOpaque.data(), kParticleTexture, kParticleTexture);
        for (size_t i = 0; i < particles.size(); i += 3) {
            // Without this clear, the pixels of earlier particles would be counted again. Counting
            // each particle alone credits overlaps in full, as the benchmark draws them in full.
            // It clears and scans 480,000 words for each of 2000 particles, so building the scene
            // takes a while.
            std::fill(count.begin(), count.end(), 0u);
            RasterizeStrip({0, 0, kWidth, kHeight}, kWhite, false, &particles[i], 3, &particleTex, count.data(),
                           kWidth * 4, 0x8888, false, false);
            for (uint32_t p : count)
                particlePixels += p != 0;
            Bounds(&particles[i], 3, bx, by, bw, bh);
            particleBoxPixels += int64_t{bw} * bh;
        }
    }

    // The pixel rectangle pixman composites for a shape: from its vertices' smallest
    // coordinates (truncated) to their largest plus one.
    static void Bounds(const StripVertex* v, int n, int& x, int& y, int& w, int& h)
    {
        // Starting values beyond any coordinate in the scene, so the first vertex replaces them.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (int i = 0; i < n; ++i) {
            minX = std::min(minX, v[i].x), maxX = std::max(maxX, v[i].x);
            minY = std::min(minY, v[i].y), maxY = std::max(maxY, v[i].y);
        }
        // Truncation equals rounding down only for coordinates of zero or more, which the scene's
        // shapes keep to. The quad spans about 154.1 to 645.9 in x, giving x = 154 and w = 645 + 1
        // - 154 = 492.
        x = static_cast<int>(minX), y = static_cast<int>(minY);
        w = static_cast<int>(maxX) + 1 - x, h = static_cast<int>(maxY) + 1 - y;
    }
};

Scene& TheScene()
{
    // Built on the first call and kept until exit. The benchmarks call this before their timed
    // loops, so the slow construction is not measured.
    static Scene scene;
    return scene;
}

std::map<std::string, double> gRates;  // name -> rate, filled by the reporter

// An opaque grey background, as a screen or a back buffer is.
void Background(Scene& scene, const Format& format)
{
    if (format.bytes == 4) {
        uint32_t* words = reinterpret_cast<uint32_t*>(scene.dest.data());
        std::fill(words, words + kWidth * kHeight, 0xFF808080u);
    } else {
        // Each 16-bit pixel becomes 0x8484. The fill covers the whole buffer, including the half
        // these formats leave unused.
        std::fill(scene.dest.begin(), scene.dest.end(), 0x84);
    }
}

void Quad(benchmark::State& state, const Family& family, const Format& format)
{
    Scene& scene = TheScene();
    PixelTexture tex(family.alphaTexture ? scene.alpha.data() : scene.opaque.data(), kTexture, kTexture);
    const bool modulate = family.colour.alpha != 255 || family.colour.red != 255 || family.colour.green != 255 ||
                          family.colour.blue != 255;
    const RasterClip clip{0, 0, kWidth, kHeight};
    // Done once, before timing: each benchmark starts from the same pixels whatever ran before it,
    // while its later iterations draw over the results of earlier ones.
    Background(scene, format);
    for (auto _ : state) {
        RasterizeStrip(clip, family.colour, modulate, scene.quad, 4, family.textured ? &tex : nullptr,
                       scene.dest.data(), kWidth * format.bytes, format.code, family.bilinear, family.vertexColours);
        // Makes the compiler treat the written pixels as observed, so it cannot drop or defer the
        // stores.
        benchmark::ClobberMemory();
    }
    // This counter kind multiplies the value by the iteration count and divides by the time. Were
    // the quad to cover 129,600 pixels, the value would be 0.1296, and 1000 iterations in 0.1 s
    // would report 1296 Mpixel/s.
    state.counters["rate"] =
        benchmark::Counter(static_cast<double>(scene.quadPixels) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void Particles(benchmark::State& state, const Family& family, const Format& format)
{
    Scene& scene = TheScene();
    PixelTexture tex(family.alphaTexture ? scene.particleTexels.data() : scene.particleOpaque.data(), kParticleTexture,
                     kParticleTexture);
    const bool modulate = family.colour.alpha != 255 || family.colour.red != 255 || family.colour.green != 255 ||
                          family.colour.blue != 255;
    const RasterClip clip{0, 0, kWidth, kHeight};
    Background(scene, format);
    for (auto _ : state) {
        // Each triangle is a strip call of its own, so the rate includes the set-up cost of 2000
        // calls per iteration.
        for (size_t i = 0; i < scene.particles.size(); i += 3)
            RasterizeStrip(clip, family.colour, modulate, &scene.particles[i], 3, family.textured ? &tex : nullptr,
                           scene.dest.data(), kWidth * format.bytes, format.code, family.bilinear,
                           family.vertexColours);
        benchmark::ClobberMemory();
    }
    state.counters["rate"] = benchmark::Counter(static_cast<double>(scene.particlePixels) * 1e-6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// pixman's transform maps destination positions to source positions.
pixman_transform_t InverseTransform(const StripVertex* tri, int size)
{
    // Destination = origin + u * (right - origin) + v * (down - origin), u and v in texels / size.
    const double ox = tri[0].x, oy = tri[0].y;
    // Destination step for one texel along u, then along v below. The second vertex must differ
    // from the first in u and the third in v, or these divide by zero. For the quad, a is about
    // (1.218, 0.703) and b about (-0.703, 1.218).
    const double ax = (tri[1].x - ox) / ((tri[1].u - tri[0].u) * size),
                 ay = (tri[1].y - oy) / ((tri[1].u - tri[0].u) * size);
    const double bx = (tri[2].x - ox) / ((tri[2].v - tri[0].v) * size),
                 by = (tri[2].y - oy) / ((tri[2].v - tri[0].v) * size);
    // Zero if the two steps are parallel, in which case no inverse exists. For the quad it is (360
    // / 256) squared, about 1.978.
    const double det = ax * by - bx * ay;
    pixman_f_transform_t f{};
    f.m[0][0] = by / det;
    f.m[0][1] = -bx / det;
    f.m[1][0] = -ay / det;
    f.m[1][1] = ax / det;
    // The offset that sends the first vertex's position back to its own texel; for the quad that
    // is texel (0, 0).
    f.m[0][2] = -(f.m[0][0] * ox + f.m[0][1] * oy) + tri[0].u * size;
    f.m[1][2] = -(f.m[1][0] * ox + f.m[1][1] * oy) + tri[0].v * size;
    f.m[2][2] = 1;
    pixman_transform_t t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    return t;
}

void PixmanQuad(benchmark::State& state, bool bilinear, bool alpha, const Format& format)
{
    Scene& scene = TheScene();
    // Wraps the scene's memory without copying it, so the scene must outlive the image. The unref
    // at the end releases the wrapper and leaves the pixels alone.
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTexture, kTexture,
                                                   alpha ? scene.alpha.data() : scene.opaque.data(), kTexture * 4);
    Background(scene, format);
    pixman_image_t* dst = pixman_image_create_bits(
        format.pixman, kWidth, kHeight, reinterpret_cast<uint32_t*>(scene.dest.data()), kWidth * format.bytes);
    // Three corners fix an affine map; the fourth follows because the quad is a parallelogram.
    const StripVertex tri[3] = {scene.quad[0], scene.quad[1], scene.quad[2]};
    pixman_transform_t t = InverseTransform(tri, kTexture);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    int x0, y0, w, h;
    Scene::Bounds(scene.quad, 4, x0, y0, w, h);
    for (auto _ : state) {
        // The source offset repeats the destination offset because the transform expects absolute
        // destination positions; zeros would shift the picture. Box pixels that map outside the
        // texture read as transparent under pixman's default repeat mode, so OVER leaves them
        // unchanged.
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, x0, y0, 0, 0, x0, y0, w, h);
        benchmark::ClobberMemory();
    }
    state.counters["rate"] = benchmark::Counter(static_cast<double>(scene.quadBoxPixels) * 1e-6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

void PixmanParticles(benchmark::State& state, bool bilinear, bool alpha, const Format& format)
{
    Scene& scene = TheScene();
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kParticleTexture, kParticleTexture,
                                                   alpha ? scene.particleTexels.data() : scene.particleOpaque.data(),
                                                   kParticleTexture * 4);
    Background(scene, format);
    pixman_image_t* dst = pixman_image_create_bits(
        format.pixman, kWidth, kHeight, reinterpret_cast<uint32_t*>(scene.dest.data()), kWidth * format.bytes);
    pixman_image_set_filter(src, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    struct Job {
        pixman_transform_t t;
        int x, y, w, h;
    };
    // Transforms and boxes are worked out before timing, so the loop measures pixman's work and
    // not this arithmetic.
    std::vector<Job> jobs;
    for (size_t i = 0; i < scene.particles.size(); i += 3) {
        const StripVertex* p = &scene.particles[i];
        // The particle's image turned as its triangle is, over the triangle's bounds.
        const StripVertex frame[3] = {{p[0].x, p[0].y, p[0].u, p[0].v, 0},
                                      {p[1].x, p[1].y, p[1].u, p[0].v, 0},
                                      {p[2].x, p[2].y, p[0].u, p[2].v, 0}};
        Job j{InverseTransform(frame, kParticleTexture), 0, 0, 0, 0};
        Scene::Bounds(p, 3, j.x, j.y, j.w, j.h);
        jobs.push_back(j);
    }
    for (auto _ : state) {
        for (Job& j : jobs) {
            // One source image serves all the particles, so its transform has to be replaced
            // before each composite; that cost is part of pixman's rate.
            pixman_image_set_transform(src, &j.t);
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, j.x, j.y, 0, 0, j.x, j.y, j.w, j.h);
        }
        benchmark::ClobberMemory();
    }
    state.counters["rate"] = benchmark::Counter(static_cast<double>(scene.particleBoxPixels) * 1e-6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

// Prints the usual console table and also stores each benchmark's rate in gRates for PrintRatios.
class Collector : public benchmark::ConsoleReporter {
    std::set<std::string> medians;

public:
    Collector() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // A benchmark's median when it was repeated, else its one run.
        for (const Run& r : runs) {
            const auto it = r.counters.find("rate");
            if (it == r.counters.end())
                continue;
            // The run name carries no aggregate suffix, so single runs and their median share one
            // key.
            const std::string name = r.run_name.str();
            // Repeated runs overwrite each other until a median arrives; from then on the set
            // keeps single runs from replacing it.
            if (r.run_type == Run::RT_Iteration && !medians.count(name)) {
                gRates[name] = it->second.value;
            } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                medians.insert(name);
                gRates[name] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintRatios()
{
    for (const char* kind : {"Quad", "Particles"}) {
        const bool quad = std::string(kind) == "Quad";
        const Scene& scene = TheScene();
        if (quad)
            std::printf("\nQuad, pixels counted: ours the %d it covers, pixman the %d of its bounding box.",
                        scene.quadPixels, scene.quadBoxPixels);
        else
            std::printf("\nParticles, pixels counted: ours the %lld they cover, pixman the %lld of their boxes.",
                        static_cast<long long>(scene.particlePixels), static_cast<long long>(scene.particleBoxPixels));
        std::printf("\n%-44s %12s   %-34s %12s   %s\n", quad ? "rotated 360 px quad" : "particle triangles (8-16 px)",
                    "Mpixel/s", "pixman OVER, affine", "Mpixel/s", "ratio");
        for (const Family& family : kFamilies)
            for (const Format& format : kFormats) {
                const std::string ours = std::string(kind) + "/" + family.name + "/" + format.name;
                // For example, Quad/TexBlendGouraud/565 is set against
                // PixmanQuad/nearest/alpha/565. These strings must match the names registered in
                // main, or the row silently disappears.
                const std::string peer = std::string("Pixman") + kind + "/" +
                                         (family.bilinear ? "bilinear" : "nearest") +
                                         (family.alphaTexture ? "/alpha/" : "/opaque/") + format.name;
                // A command-line filter may leave out either side. The check also keeps the
                // lookups below from inserting zero rates.
                if (!gRates.count(ours) || !gRates.count(peer))
                    continue;
                std::printf("%-44s %12.1f   %-34s %12.1f   %.2f\n", ours.c_str(), gRates[ours], peer.c_str(),
                            gRates[peer], gRates[ours] / gRates[peer]);
            }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The first benchmark of a run measures slow (clocks, caches); this one absorbs that
    // and takes part in no ratio.
    benchmark::RegisterBenchmark("Warmup", Particles, kFamilies[1], kFormats[0]);
    // Each format registers 20 benchmarks of ours and 8 of pixman's, so 112 in all besides the
    // warm-up.
    for (const Format& format : kFormats) {
        for (const Family& family : kFamilies) {
            benchmark::RegisterBenchmark((std::string("Quad/") + family.name + "/" + format.name).c_str(), Quad, family,
                                         format);
            benchmark::RegisterBenchmark((std::string("Particles/") + family.name + "/" + format.name).c_str(),
                                         Particles, family, format);
        }
        for (bool bilinear : {false, true})
            for (bool alpha : {false, true}) {
                const std::string name =
                    std::string(bilinear ? "bilinear" : "nearest") + (alpha ? "/alpha/" : "/opaque/") + format.name;
                benchmark::RegisterBenchmark(("PixmanQuad/" + name).c_str(), PixmanQuad, bilinear, alpha, format);
                benchmark::RegisterBenchmark(("PixmanParticles/" + name).c_str(), PixmanParticles, bilinear, alpha,
                                             format);
            }
    }
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Must follow the run, since gRates is filled while the reporter receives results.
    PrintRatios();
    return 0;
}
