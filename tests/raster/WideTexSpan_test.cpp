// The wide span road against the per-pixel step it stands in for, bit for bit, on
// random spans over textures of every shape the game draws through it.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/PixelSteps.h"
#include "raster/WideTexSpan.h"

using namespace Lumo;
using namespace Lumo::Raster;

namespace {

// What the scalar step does over the first `count` pixels of the span.
template <bool Blend, bool Modulate>
void ScalarSpan(uint32_t* p, int64_t count, int32_t u, int32_t v, int32_t du, int32_t dv, const RasterTexture& texture,
                const RasterColor& colour)
{
    const TexStep<Dest::F8888, Nearest, Blend, false, Modulate> step(&texture, &colour);
    int32_t q[2] = {u, v};
    for (int64_t i = 0; i < count; ++i) {
        step(p + i, q);
        q[0] = static_cast<int32_t>(static_cast<uint32_t>(q[0]) + static_cast<uint32_t>(du));
        q[1] = static_cast<int32_t>(static_cast<uint32_t>(q[1]) + static_cast<uint32_t>(dv));
    }
}

uint32_t RandomTexel(std::mt19937& rng)
{
    // Alphas at the step's thresholds (skipped at 8, drawn from 9) and the usual ends.
    static const uint32_t alphas[] = {0, 255, 8, 9, 16, 239, 240, 128};
    const uint32_t a = rng() % 2 ? rng() & 0xFF : alphas[rng() % 8];
    return a << 24 | (rng() & 0xFFFFFF);
}

uint32_t RandomDestination(std::mt19937& rng, bool screen)
{
    // Opaque as a screen is, or clear, or anything (the quotient by the combined alpha).
    static const uint32_t alphas[] = {255, 0, 1, 254};
    const uint32_t a = screen ? 255 : rng() % 2 ? rng() & 0xFF : alphas[rng() % 4];
    return a << 24 | (rng() & 0xFFFFFF);
}

int32_t RandomFactor(std::mt19937& rng)
{
    static const int32_t levels[] = {255, 0, 1, 16, 128, 240, 241, 256};
    return rng() % 2 ? static_cast<int32_t>(rng() % 257) : levels[rng() % 8];
}

struct Shape {
    const char* what;
    int width, height;
};

}  // namespace

TEST(WideTexSpan, DrawsWhatThePerPixelStepDraws)
{
    if (WideTexSpan8888(true, 1) == nullptr)
        GTEST_SKIP() << "no wide road on this processor";
    const Shape shapes[] = {
        {"one texel", 1, 1}, {"a row", 37, 1},   {"a column", 1, 29},
        {"small", 7, 5},     {"a glow", 64, 64}, {"a wide strip", 300, 3},
    };
    std::mt19937 rng(20261218);
    for (const Shape& shape : shapes) {
        std::vector<uint32_t> texels(static_cast<size_t>(shape.width) * shape.height);
        for (int round = 0; round < 300; ++round) {
            for (uint32_t& t : texels)
                t = RandomTexel(rng);
            // Some textures wholly clear or wholly opaque, as glows and solid pictures are.
            if (round % 10 == 0)
                for (uint32_t& t : texels)
                    t &= 0x00FFFFFF;
            if (round % 10 == 1)
                for (uint32_t& t : texels)
                    t |= 0xFF000000;
            const RasterTexture texture{
                texels.data(), 0, 0, 0, shape.width, static_cast<uint32_t>(shape.width * shape.height), shape.height};
            const RasterColor colour{RandomFactor(rng), RandomFactor(rng), RandomFactor(rng), RandomFactor(rng)};
            const bool blend = rng() % 2 == 0;
            const bool modulate = rng() % 4 != 0;
            const int64_t count = 1 + static_cast<int64_t>(rng() % 90);
            // Starts and steps that run off every side of the texture, backwards too.
            const int32_t u = static_cast<int32_t>(rng() % static_cast<uint32_t>((shape.width + 4) << 16)) - (2 << 16);
            const int32_t v = static_cast<int32_t>(rng() % static_cast<uint32_t>((shape.height + 4) << 16)) - (2 << 16);
            const int32_t du = static_cast<int32_t>(rng() % 0x30000) - 0x18000;
            const int32_t dv = static_cast<int32_t>(rng() % 0x30000) - 0x18000;

            // A pixel on either side of the span, which neither may touch.
            std::vector<uint32_t> wide(static_cast<size_t>(count) + 2);
            const bool screen = rng() % 2 == 0;
            for (uint32_t& d : wide)
                d = RandomDestination(rng, screen);
            std::vector<uint32_t> scalar = wide;

            const auto k = [&](int32_t c) { return modulate ? static_cast<uint32_t>(c) : 256u; };
            const TexSpan span{texels.data(),      static_cast<uint32_t>(shape.width),
                               texture.texelCount, k(colour.alpha),
                               k(colour.red),      k(colour.green),
                               k(colour.blue)};
            WideTexSpan8888(blend, texture.texelCount)(wide.data() + 1, count, u, v, du, dv, span);
            if (blend && modulate)
                ScalarSpan<true, true>(scalar.data() + 1, count, u, v, du, dv, texture, colour);
            else if (blend)
                ScalarSpan<true, false>(scalar.data() + 1, count, u, v, du, dv, texture, colour);
            else if (modulate)
                ScalarSpan<false, true>(scalar.data() + 1, count, u, v, du, dv, texture, colour);
            else
                ScalarSpan<false, false>(scalar.data() + 1, count, u, v, du, dv, texture, colour);
            for (size_t i = 0; i < wide.size(); ++i)
                ASSERT_EQ(wide[i], scalar[i]) << shape.what << ", round " << round << ", pixel " << i
                                              << (blend ? ", blended" : "") << (modulate ? ", modulated" : "");
        }
    }
}

TEST(WideTexSpan, NoRoadForTexturesBeyondSignedOffsets)
{
    // Its fetch indexes with signed 32-bit offsets; such a texture keeps the per-pixel step.
    EXPECT_EQ(WideTexSpan8888(true, 0x80000001u), nullptr);
    EXPECT_EQ(WideTexSpan8888(false, 0xFFFFFFFFu), nullptr);
}
