// Memory-image blits and fills on an 800 x 600 image beside their pixman peers
// (OVER, ADD, SRC and a solid OVER fill) and a plain memcpy of the same bytes, and
// sprites drawn at sub-pixel places, plain or turned, beside pixman's bilinear OVER.
// Every pair runs on the same pixels in the same run; the summary at the end
// prints Mpixel/s and our throughput as a ratio of the peer's.
#include <pixman.h>

#include <cmath>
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

// Round sprites of 56 x 60 with a soft edge (the size of the stage's birds), drawn
// 200 at a time at places of a quarter pixel across the picture: not turned (the
// sub-pixel blit) or each turned by its own angle about its centre. Pixman's peer
// composites the same sprites OVER through the same translation or rotation with its
// bilinear filter, over the box each one covers. Rates count the sprites' pixels.
struct Sprites {
    static constexpr int kW = 56, kH = 60, kCount = 200;
    struct Place {
        float x, y;
        double angle;
    };
    Image dest;
    Image sprite;
    std::vector<Place> places;
    pixman_image_t* pDest = nullptr;
    pixman_image_t* pSprite = nullptr;

    explicit Sprites(bool turned)
    {
        const std::vector<uint32_t> bg = OpaqueBackground();
        dest.SetPixels(bg.data(), kWidth, kHeight, true);
        std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double dx = (x + 0.5 - kW / 2.0) / (kW / 2.0 - 2.0), dy = (y + 0.5 - kH / 2.0) / (kH / 2.0 - 2.0);
                const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * 12.0;
                const uint32_t a = edge <= 0.0 ? 0u : edge >= 1.0 ? 255u : static_cast<uint32_t>(edge * 255.0);
                px[static_cast<size_t>(y * kW + x)] =
                    a << 24 | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 4) << 8 | 0x40u;
            }
        sprite.SetPixels(px.data(), kW, kH, true);
        for (int i = 0; i < kCount; ++i) {
            const float x = static_cast<float>((i * 149) % (kWidth - kW - 40) + 20) + 0.25f * static_cast<float>(i % 4);
            const float y =
                static_cast<float>((i * 83) % (kHeight - kH - 40) + 20) + 0.25f * static_cast<float>(i / 4 % 4);
            places.push_back({x, y, turned ? 0.05 + 0.03 * i : 0.0});
        }
        pDest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dest.GetPixels(), kWidth * 4);
        pSprite = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, sprite.GetPixels(), kW * 4);
        pixman_image_set_filter(pSprite, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    ~Sprites()
    {
        pixman_image_unref(pDest);
        pixman_image_unref(pSprite);
    }
    static int64_t Pixels() { return int64_t{kW} * kH * kCount; }
    void Draw()
    {
        for (const Place& p : places)
            dest.BlitWithRotation(&sprite, p.x, p.y, Rect(0, 0, kW, kH), Rect(0, 0, kWidth, kHeight), Color::White,
                                  kDrawModeNormal, p.angle, kW / 2.0f, kH / 2.0f);
    }
    void Composite()
    {
        for (const Place& p : places) {
            // Destination to source: about the sprite's centre, turned back by its angle.
            const double cx = p.x + kW / 2.0, cy = p.y + kH / 2.0;
            const double c = std::cos(p.angle), s = std::sin(p.angle);
            const double reach = std::ceil(std::hypot(kW, kH) / 2.0) + 1.0;
            const int x0 = static_cast<int>(std::floor(p.angle == 0.0 ? p.x : cx - reach));
            const int y0 = static_cast<int>(std::floor(p.angle == 0.0 ? p.y : cy - reach));
            const int w = p.angle == 0.0 ? kW + 1 : static_cast<int>(2.0 * reach);
            const int h = p.angle == 0.0 ? kH + 1 : static_cast<int>(2.0 * reach);
            pixman_f_transform_t f;
            pixman_f_transform_init_translate(&f, x0 - cx, y0 - cy);
            pixman_f_transform_rotate(&f, nullptr, c, s);
            pixman_f_transform_translate(&f, nullptr, kW / 2.0, kH / 2.0);
            pixman_transform_t t;
            pixman_transform_from_pixman_f_transform(&t, &f);
            pixman_image_set_transform(pSprite, &t);
            pixman_image_composite32(PIXMAN_OP_OVER, pSprite, nullptr, pDest, 0, 0, 0, 0, x0, y0, w, h);
        }
    }
};

void BM_SubpixelSprites_Lumo(benchmark::State& state)
{
    Sprites f(false);
    const auto step = [&] { f.Draw(); };
    MeasurePixels(state, step, Sprites::Pixels());
}
void BM_SubpixelSprites_PixmanBilinear(benchmark::State& state)
{
    Sprites f(false);
    const auto step = [&] { f.Composite(); };
    MeasurePixels(state, step, Sprites::Pixels());
}

void BM_TurnedSprites_Lumo(benchmark::State& state)
{
    Sprites f(true);
    const auto step = [&] { f.Draw(); };
    MeasurePixels(state, step, Sprites::Pixels());
}
void BM_TurnedSprites_PixmanBilinear(benchmark::State& state)
{
    Sprites f(true);
    const auto step = [&] { f.Composite(); };
    MeasurePixels(state, step, Sprites::Pixels());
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
BENCHMARK(BM_SubpixelSprites_Lumo);
BENCHMARK(BM_SubpixelSprites_PixmanBilinear);
BENCHMARK(BM_TurnedSprites_Lumo);
BENCHMARK(BM_TurnedSprites_PixmanBilinear);

}  // namespace

int main(int argc, char** argv)
{
    return RunWithPeerSummary(argc, argv,
                              {{"BM_AlphaBlit_Lumo", "BM_AlphaBlit_PixmanOver"},
                               {"BM_AdditiveBlit_Lumo", "BM_AdditiveBlit_PixmanAdd"},
                               {"BM_OpaqueBlit_Lumo", "BM_OpaqueBlit_PixmanSrc"},
                               {"BM_OpaqueBlit_Lumo", "BM_OpaqueBlit_Memcpy"},
                               {"BM_AlphaFill_Lumo", "BM_AlphaFill_PixmanSolidOver"},
                               {"BM_SubpixelSprites_Lumo", "BM_SubpixelSprites_PixmanBilinear"},
                               {"BM_TurnedSprites_Lumo", "BM_TurnedSprites_PixmanBilinear"}});
}
