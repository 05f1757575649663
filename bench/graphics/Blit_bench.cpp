// Memory-image blits and fills on an 800 x 600 image beside their pixman peers
// (OVER, ADD, SRC and a solid OVER fill) and a plain memcpy of the same bytes.
// Every pair runs on the same pixels in the same run; the summary at the end
// prints Mpixel/s and our throughput as a ratio of the peer's.
#include <pixman.h>

#include <cstring>
#include <vector>

#include "graphics/MemoryImage.h"
#include "support/BlitBench.h"

using namespace Lumo;
using namespace LumoBench;

namespace {

struct Image : MemoryImage {
    Image() : MemoryImage(static_cast<ImageRegistry*>(nullptr)) {}
};

struct Fixture {
    Image dest;
    Image src;
    pixman_image_t* pDest = nullptr;
    pixman_image_t* pSrc = nullptr;

    explicit Fixture(bool partialSource)
    {
        const std::vector<uint32_t> bg = OpaqueBackground();
        dest.SetPixels(bg.data(), kWidth, kHeight, true);
        const std::vector<uint32_t> s = SourcePixels(partialSource);
        src.SetPixels(s.data(), kWidth, kHeight, true);
        src.GetAlphaRunTable();  // a cache every later blit reuses
        pDest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dest.GetPixels(), kWidth * 4);
        pSrc = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, src.GetPixels(), kWidth * 4);
    }
    ~Fixture()
    {
        pixman_image_unref(pDest);
        pixman_image_unref(pSrc);
    }
    void Blit(int mode) { dest.Blit(&src, 0, 0, Rect(0, 0, kWidth, kHeight), Color::White, mode); }
    void Composite(pixman_op_t op, pixman_image_t* from)
    {
        pixman_image_composite32(op, from, nullptr, pDest, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }
};

void BM_AlphaBlit_Lumo(benchmark::State& state)
{
    Fixture f(true);
    MeasurePixels(state, [&] { f.Blit(kDrawModeNormal); });
}
void BM_AlphaBlit_PixmanOver(benchmark::State& state)
{
    Fixture f(true);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_OVER, f.pSrc); });
}

void BM_AdditiveBlit_Lumo(benchmark::State& state)
{
    Fixture f(false);
    MeasurePixels(state, [&] { f.Blit(kDrawModeAdditive); });
}
void BM_AdditiveBlit_PixmanAdd(benchmark::State& state)
{
    Fixture f(false);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_ADD, f.pSrc); });
}

void BM_OpaqueBlit_Lumo(benchmark::State& state)
{
    Fixture f(false);
    MeasurePixels(state, [&] { f.Blit(kDrawModeNormal); });
}
void BM_OpaqueBlit_PixmanSrc(benchmark::State& state)
{
    Fixture f(false);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_SRC, f.pSrc); });
}
void BM_OpaqueBlit_Memcpy(benchmark::State& state)
{
    Fixture f(false);
    MeasurePixels(state, [&] { std::memcpy(f.dest.GetPixels(), f.src.GetPixels(), static_cast<size_t>(kPixels) * 4); });
}

void BM_AlphaFill_Lumo(benchmark::State& state)
{
    Fixture f(false);
    const Color colour(200, 100, 50, 128);
    MeasurePixels(state, [&] { f.dest.FillRect(Rect(0, 0, kWidth, kHeight), colour, kDrawModeNormal); });
}
void BM_AlphaFill_PixmanSolidOver(benchmark::State& state)
{
    Fixture f(false);
    // The same colour premultiplied, as pixman takes it (16-bit channels).
    const pixman_color_t colour = {static_cast<uint16_t>(100 * 257), static_cast<uint16_t>(50 * 257),
                                   static_cast<uint16_t>(25 * 257), static_cast<uint16_t>(128 * 257)};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_OVER, solid); });
    pixman_image_unref(solid);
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

}  // namespace

int main(int argc, char** argv)
{
    return RunWithPeerSummary(argc, argv,
                              {{"BM_AlphaBlit_Lumo", "BM_AlphaBlit_PixmanOver"},
                               {"BM_AdditiveBlit_Lumo", "BM_AdditiveBlit_PixmanAdd"},
                               {"BM_OpaqueBlit_Lumo", "BM_OpaqueBlit_PixmanSrc"},
                               {"BM_OpaqueBlit_Lumo", "BM_OpaqueBlit_Memcpy"},
                               {"BM_AlphaFill_Lumo", "BM_AlphaFill_PixmanSolidOver"}});
}
