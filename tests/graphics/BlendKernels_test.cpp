// The row kernels against the per-pixel combines they stand for, on seeded
// random pixels (every length from 0 to 39, so the wide steps, the four-pixel
// steps and the remainders all run).
#include "graphics/BlendKernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/PixelBlend.h"

using namespace Lumo;
using namespace Lumo::PixelBlend;

namespace {

// Each round runs the kernels over whole rows and compares every output pixel with one worked out
// alone through OpaqueDestBlend, SourceOver or AddRef. The kernels write in place, so out is
// reloaded from a destination row before each call. One generator with a constant seed feeds all
// rounds, so a failing round and index repeat on the next run. Adding or moving a draw from it
// changes all the data that follows.
std::vector<uint32_t> Random(std::mt19937& rng, int n, bool opaque)
{
    std::vector<uint32_t> v(static_cast<size_t>(n));
    for (uint32_t& p : v) {
        p = rng();
        if (opaque)
            p |= 0xFF000000u;
        if (rng() % 5 == 0)
            p = (p & 0x00FFFFFFu) | (rng() % 2 ? 0xFF000000u : 0u);  // the alpha extremes too
    }
    return v;
}

// Tint is applied before alpha, and each step truncates on its own, so the order shows in the
// result: channel 3 with tint 128 and alpha 200 gives 1, then 0, while alpha first would give 2,
// then 1.
uint32_t AddRef(uint32_t d, uint32_t c, bool partial, bool tinted, uint32_t tr, uint32_t tg, uint32_t tb)
{
    uint32_t ar = R(c), ag = G(c), ab = B(c);
    if (tinted) {
        ar = (ar * tr) >> 8;
        ag = (ag * tg) >> 8;
        ab = (ab * tb) >> 8;
    }
    if (partial) {
        ar = (A(c) * ar) >> 8;
        ag = (A(c) * ag) >> 8;
        ab = (A(c) * ab) >> 8;
    }
    // The destination's alpha stays as it was. The sums are clamped because a channel above 255
    // would carry into its neighbour.
    return (d & 0xFF000000u) | Saturate(R(d) + ar) << 16 | Saturate(G(d) + ag) << 8 | Saturate(B(d) + ab);
}

}  // namespace

TEST(BlendKernels, MatchThePerPixelCombinesBitForBit)
{
    std::mt19937 rng(1234);
    for (int round = 0; round < 80; ++round) {
        const int n = round % 40;
        const std::vector<uint32_t> src = Random(rng, n, false);
        const std::vector<uint32_t> opaqueDest = Random(rng, n, true);
        const std::vector<uint32_t> anyDest = Random(rng, n, false);

        std::vector<uint32_t> out = opaqueDest;
        BlendKernels::BlendOpaqueDest(out.data(), src.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(out[i], OpaqueDestBlend(opaqueDest[i], src[i], A(src[i]))) << "blend " << round << ":" << i;

        // Any destination: its transparent pixels keep even a destination alpha below 255.
        // Besides the mixed source, one whose steps of eight are often all transparent or
        // all opaque.
        const std::vector<uint32_t> blocks = [&] {
            std::vector<uint32_t> v = src;
            // Whole runs of eight from the row's start change kind together. In round 1 pixels 0-7
            // become opaque, 8-15 keep their random alpha and 16-23 become transparent.
            for (int i = 0; i < n; ++i)
                if ((i / 8 + round) % 3 != 2)
                    v[static_cast<size_t>(i)] =
                        (v[static_cast<size_t>(i)] & 0x00FFFFFFu) | ((i / 8 + round) % 3 == 0 ? 0u : 0xFF000000u);
            return v;
        }();
        for (const std::vector<uint32_t>* from : {&src, &blocks})
            for (const std::vector<uint32_t>* dest : {&opaqueDest, &anyDest}) {
                out = *dest;
                BlendKernels::BlendOrCopyOpaqueDest(out.data(), from->data(), n);
                for (int i = 0; i < n; ++i) {
                    const uint32_t c = (*from)[i], a = A(c);
                    // Alpha 255 copies the source pixel with its alpha, and alpha 0 leaves the
                    // destination untouched, its own alpha included.
                    const uint32_t expected = a == 255 ? c : a == 0 ? (*dest)[i] : OpaqueDestBlend((*dest)[i], c, a);
                    ASSERT_EQ(out[i], expected) << "blend or copy " << round << ":" << i;
                }
            }

        const uint32_t tr = rng() % 256, tg = rng() % 256, tb = rng() % 256;
        // Tinted source-over onto destinations opaque (the eight-pixel form) and not.
        const uint32_t tA = round % 4 == 0 ? 255 : rng() % 256;
        for (const std::vector<uint32_t>* dest : {&opaqueDest, &anyDest}) {
            out = *dest;
            BlendKernels::TintOver(out.data(), src.data(), n, tA, tr, tg, tb);
            for (int i = 0; i < n; ++i) {
                // The two alphas are combined with truncation, so a faint pixel can vanish: tA 100
                // with alpha 2 gives 200 / 255 = 0, and the destination must stay unchanged.
                const uint32_t c = src[i], m = tA * A(c) / 255;
                const uint32_t expected =
                    m < 1 ? (*dest)[i]
                          : SourceOver((*dest)[i], (R(c) * tr) >> 8, (G(c) * tg) >> 8, (B(c) * tb) >> 8, m);
                ASSERT_EQ(out[i], expected) << "tint over " << round << ":" << i;
            }
        }

        for (int mode = 0; mode < 4; ++mode) {
            const bool partial = mode & 1, tinted = mode & 2;
            out = anyDest;
            if (tinted)
                BlendKernels::AddRowTinted(out.data(), src.data(), n, partial, tr, tg, tb);
            else
                BlendKernels::AddRow(out.data(), src.data(), n, partial);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(out[i], AddRef(anyDest[i], src[i], partial, tinted, tr, tg, tb))
                    << "add mode " << mode << " " << round << ":" << i;
        }

        // The range 1 to 254 leaves out both extremes. As a is at least 1, outA is never 0 and the
        // division below is defined.
        const uint32_t a = 1 + rng() % 254;
        uint8_t outA[256];
        uint16_t w[256];
        for (uint32_t dA = 0; dA < 256; ++dA) {
            // Tables by destination alpha: the resulting alpha and the fill's weight in it. With a
            // = 100 and dA = 51, outA is 51 + 80 = 131 and w is 25500 / 131 = 194.
            outA[dA] = static_cast<uint8_t>(dA + ((255 - dA) * a) / 255);
            w[dA] = static_cast<uint16_t>((a * 255) / outA[dA]);
        }
        const uint32_t r = rng() % 256, g = rng() % 256, b = rng() % 256;
        for (const std::vector<uint32_t>* dest : {&opaqueDest, &anyDest}) {
            out = *dest;
            BlendKernels::FillOver(out.data(), n, r, g, b, a, outA, w);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(out[i], SourceOver((*dest)[i], r, g, b, a)) << "fill " << round << ":" << i;
        }
    }
}
