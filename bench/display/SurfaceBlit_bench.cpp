// Surface-road blits and fills on 800 x 600 surfaces of 5-6-5 and X8R8G8B8 format
// beside pixman doing the same pixels in the same formats: OVER for the alpha blits
// (with a solid mask for the faded one, a solid mask of one alpha per channel for the
// colour-tinted one, a mirroring transform for the mirrored one,
// a source of alphas 0 and 255 for the colour-keyed surface copy, a turning transform
// with bilinear filtering for the turned one), ADD (through the
// per-channel mask for the tinted one), SRC from the
// same source format (a surface image's copy reads pixels in the surface's format, a
// memory image's reads its 32-bit display copy), and a solid OVER for the fill. The
// destination stays locked for the whole run, as the screen image is during a frame.
// The summary at the end prints Mpixel/s (800 x 600 pixels an operation) and our
// throughput as a ratio of the peer's, each the median of the repetitions when run
// with --benchmark_repetitions; then the frame presents of Present_bench.cpp (this
// file's main runs both) in milliseconds beside a memcpy of the same bytes.
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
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
    std::unique_ptr<DDImage> srcKeyed;     // alphas 0 and 255 as a colour-keyed surface image
    pixman_image_t* pDest = nullptr;
    pixman_image_t* pSrc = nullptr;
    pixman_image_t* pSrcInFormat = nullptr;
    pixman_image_t* pSrcKeyed = nullptr;
    std::vector<uint32_t> srcPixels;
    std::vector<uint32_t> keyedPixels;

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

        // Holes of a few pixels in every row, as a sprite's outline makes.
        keyedPixels = SourcePixels(false);
        for (size_t i = 0; i < keyedPixels.size(); ++i)
            if ((i * 2654435761u >> 7) % 4 == 0)
                keyedPixels[i] &= 0x00FFFFFF;
        srcKeyed = std::make_unique<DDImage>(display.get());
        srcKeyed->SetPixels(keyedPixels.data(), kWidth, kHeight, true);
        srcKeyed->BuildSurface();
        pSrcKeyed = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, keyedPixels.data(), kWidth * 4);

        const pixman_format_code_t code = format == Format::k565 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8;
        pDest = pixman_image_create_bits(code, kWidth, kHeight, static_cast<uint32_t*>(dest->lockDesc.lpSurface),
                                         dest->lockDesc.lPitch);
        pSrc = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, src->GetPixels(), kWidth * 4);
        pSrcInFormat =
            pixman_image_create_bits(code, kWidth, kHeight, static_cast<uint32_t*>(srcInFormat->lockDesc.lpSurface),
                                     srcInFormat->lockDesc.lPitch);
        // The surface's memory stays where it is; unlocked, the surface can be a blit's source.
        srcInFormat->Unlock();
    }
    ~Fixture()
    {
        pixman_image_unref(pDest);
        pixman_image_unref(pSrc);
        pixman_image_unref(pSrcInFormat);
        pixman_image_unref(pSrcKeyed);
        srcKeyed.reset();
        dest->Unlock();
        srcInFormat.reset();
        dest.reset();
        src.reset();
        display.reset();
        DestroyWindow(window);
        app.reset();
    }
    void Composite(pixman_op_t op, pixman_image_t* from, pixman_image_t* mask = nullptr)
    {
        pixman_image_composite32(op, from, mask, pDest, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }
};

// A fade: the source drawn at alpha 160 of 255.
const Color kFade(255, 255, 255, 160);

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
void BM_FadedBlit_Lumo(benchmark::State& state)
{
    Fixture f(F, true);
    MeasurePixels(state, [&] { f.dest->BlitNormal(f.src.get(), 0, 0, Rect(0, 0, kWidth, kHeight), kFade); });
}

template <Format F>
void BM_FadedBlit_PixmanOverMask(benchmark::State& state)
{
    Fixture f(F, true);
    const pixman_color_t alpha = {0, 0, 0, static_cast<uint16_t>(160 * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&alpha);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_OVER, f.pSrc, mask); });
    pixman_image_unref(mask);
}

// An opaque colour tint: each channel of the source scaled by the tint's.
const Color kTint(255, 160, 96, 255);

template <Format F>
void BM_TintedBlit_Lumo(benchmark::State& state)
{
    Fixture f(F, true);
    MeasurePixels(state, [&] { f.dest->BlitNormal(f.src.get(), 0, 0, Rect(0, 0, kWidth, kHeight), kTint); });
}

template <Format F>
void BM_TintedBlit_PixmanOverMask(benchmark::State& state)
{
    Fixture f(F, true);
    // The tint as a solid mask of one alpha per channel.
    const pixman_color_t tint = {static_cast<uint16_t>(255 * 257), static_cast<uint16_t>(160 * 257),
                                 static_cast<uint16_t>(96 * 257), static_cast<uint16_t>(255 * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&tint);
    pixman_image_set_component_alpha(mask, 1);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_OVER, f.pSrc, mask); });
    pixman_image_unref(mask);
}

template <Format F>
void BM_MirroredBlit_Lumo(benchmark::State& state)
{
    Fixture f(F, true);
    MeasurePixels(state,
                  [&] { f.dest->BlitMirroredNormal(f.src.get(), 0, 0, Rect(0, 0, kWidth, kHeight), Color::White); });
}

template <Format F>
void BM_MirroredBlit_PixmanOver(benchmark::State& state)
{
    Fixture f(F, true);
    // Destination column x samples source column width - 1 - x.
    pixman_transform_t flip;
    pixman_transform_init_identity(&flip);
    flip.matrix[0][0] = pixman_int_to_fixed(-1);
    flip.matrix[0][2] = pixman_int_to_fixed(kWidth);
    pixman_image_t* flipped =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, f.src->GetPixels(), kWidth * 4);
    pixman_image_set_transform(flipped, &flip);
    pixman_image_set_filter(flipped, PIXMAN_FILTER_NEAREST, nullptr, 0);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_OVER, flipped); });
    pixman_image_unref(flipped);
}

// The turned blit: the whole source turned about its centre, sampled bilinearly.
constexpr double kTurn = 0.3;

template <Format F>
void BM_TurnedBlit_Lumo(benchmark::State& state)
{
    Fixture f(F, true);
    const Rect all(0, 0, kWidth, kHeight);
    MeasurePixels(state, [&] {
        f.dest->BlitWithRotation(f.src.get(), 0.0f, 0.0f, all, all, Color::White, kDrawModeNormal, kTurn,
                                 kWidth / 2.0f, kHeight / 2.0f);
    });
}

template <Format F>
void BM_TurnedBlit_PixmanOver(benchmark::State& state)
{
    Fixture f(F, true);
    // Destination (x, y) samples the source at the centre plus (x, y) - centre turned by
    // the angle, as the drawers map it.
    const double c = std::cos(kTurn), s = std::sin(kTurn), cx = kWidth / 2.0, cy = kHeight / 2.0;
    pixman_transform_t turn;
    pixman_transform_init_identity(&turn);
    turn.matrix[0][0] = pixman_double_to_fixed(c);
    turn.matrix[0][1] = pixman_double_to_fixed(-s);
    turn.matrix[0][2] = pixman_double_to_fixed(cx - c * cx + s * cy);
    turn.matrix[1][0] = pixman_double_to_fixed(s);
    turn.matrix[1][1] = pixman_double_to_fixed(c);
    turn.matrix[1][2] = pixman_double_to_fixed(cy - s * cx - c * cy);
    pixman_image_t* turned =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, f.src->GetPixels(), kWidth * 4);
    pixman_image_set_transform(turned, &turn);
    pixman_image_set_filter(turned, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_OVER, turned); });
    pixman_image_unref(turned);
}

template <Format F>
void BM_KeyedBlit_Lumo(benchmark::State& state)
{
    Fixture f(F, false);
    MeasurePixels(state,
                  [&] { f.dest->BlitNormal(f.srcKeyed.get(), 0, 0, Rect(0, 0, kWidth, kHeight), Color::White); });
}

template <Format F>
void BM_KeyedBlit_PixmanOver(benchmark::State& state)
{
    Fixture f(F, false);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_OVER, f.pSrcKeyed); });
}

// A surface image's opaque copy: the display's own copy of surfaces.
template <Format F>
void BM_TintedAdditiveBlit_Lumo(benchmark::State& state)
{
    Fixture f(F, false);
    MeasurePixels(state, [&] { f.dest->BlitAdditive(f.src.get(), 0, 0, Rect(0, 0, kWidth, kHeight), kTint); });
}

template <Format F>
void BM_TintedAdditiveBlit_PixmanAddMask(benchmark::State& state)
{
    Fixture f(F, false);
    const pixman_color_t tint = {static_cast<uint16_t>(255 * 257), static_cast<uint16_t>(160 * 257),
                                 static_cast<uint16_t>(96 * 257), static_cast<uint16_t>(255 * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&tint);
    pixman_image_set_component_alpha(mask, 1);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_ADD, f.pSrc, mask); });
    pixman_image_unref(mask);
}

template <Format F>
void BM_OpaqueBlit_Lumo(benchmark::State& state)
{
    Fixture f(F, false);
    MeasurePixels(state,
                  [&] { f.dest->BlitNormal(f.srcInFormat.get(), 0, 0, Rect(0, 0, kWidth, kHeight), Color::White); });
}

template <Format F>
void BM_OpaqueBlit_PixmanSrc(benchmark::State& state)
{
    Fixture f(F, false);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_SRC, f.pSrcInFormat); });
}

template <Format F>
void BM_OpaqueBlit_Memcpy(benchmark::State& state)
{
    Fixture f(F, false);
    const size_t bytes = static_cast<size_t>(f.dest->lockDesc.lPitch) * kHeight;
    const void* from = f.srcInFormat->lockDesc.lpSurface;
    void* to = f.dest->lockDesc.lpSurface;
    MeasurePixels(state, [&] { std::memcpy(to, from, bytes); });
}

// A memory image's opaque copy: its 32-bit display copy written in the surface's format.
template <Format F>
void BM_OpaqueMemoryBlit_Lumo(benchmark::State& state)
{
    Fixture f(F, false);
    MeasurePixels(state, [&] { f.dest->BlitNormal(f.src.get(), 0, 0, Rect(0, 0, kWidth, kHeight), Color::White); });
}

template <Format F>
void BM_OpaqueMemoryBlit_PixmanSrc(benchmark::State& state)
{
    Fixture f(F, false);
    MeasurePixels(state, [&] { f.Composite(PIXMAN_OP_SRC, f.pSrc); });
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
LUMO_BENCH_BOTH(BM_FadedBlit_Lumo);
LUMO_BENCH_BOTH(BM_FadedBlit_PixmanOverMask);
LUMO_BENCH_BOTH(BM_TintedBlit_Lumo);
LUMO_BENCH_BOTH(BM_TintedBlit_PixmanOverMask);
LUMO_BENCH_BOTH(BM_MirroredBlit_Lumo);
LUMO_BENCH_BOTH(BM_MirroredBlit_PixmanOver);
LUMO_BENCH_BOTH(BM_TurnedBlit_Lumo);
LUMO_BENCH_BOTH(BM_TurnedBlit_PixmanOver);
LUMO_BENCH_BOTH(BM_KeyedBlit_Lumo);
LUMO_BENCH_BOTH(BM_KeyedBlit_PixmanOver);
LUMO_BENCH_BOTH(BM_TintedAdditiveBlit_Lumo);
LUMO_BENCH_BOTH(BM_TintedAdditiveBlit_PixmanAddMask);
LUMO_BENCH_BOTH(BM_OpaqueBlit_Lumo);
LUMO_BENCH_BOTH(BM_OpaqueBlit_PixmanSrc);
LUMO_BENCH_BOTH(BM_OpaqueBlit_Memcpy);
LUMO_BENCH_BOTH(BM_OpaqueMemoryBlit_Lumo);
LUMO_BENCH_BOTH(BM_OpaqueMemoryBlit_PixmanSrc);
LUMO_BENCH_BOTH(BM_AlphaFill_Lumo);
LUMO_BENCH_BOTH(BM_AlphaFill_PixmanSolidOver);

}  // namespace

int main(int argc, char** argv)
{
    PlatformTestSetHeadless(TRUE);
    return RunWithPeerSummary(argc, argv,
                              {{"BM_AlphaBlit_Lumo", "BM_AlphaBlit_PixmanOver"},
                               {"BM_FadedBlit_Lumo", "BM_FadedBlit_PixmanOverMask"},
                               {"BM_TintedBlit_Lumo", "BM_TintedBlit_PixmanOverMask"},
                               {"BM_MirroredBlit_Lumo", "BM_MirroredBlit_PixmanOver"},
                               {"BM_TurnedBlit_Lumo", "BM_TurnedBlit_PixmanOver"},
                               {"BM_KeyedBlit_Lumo", "BM_KeyedBlit_PixmanOver"},
                               {"BM_AdditiveBlit_Lumo", "BM_AdditiveBlit_PixmanAdd"},
                               {"BM_TintedAdditiveBlit_Lumo", "BM_TintedAdditiveBlit_PixmanAddMask"},
                               {"BM_OpaqueBlit_Lumo", "BM_OpaqueBlit_PixmanSrc"},
                               {"BM_OpaqueBlit_Lumo", "BM_OpaqueBlit_Memcpy"},
                               {"BM_OpaqueMemoryBlit_Lumo", "BM_OpaqueMemoryBlit_PixmanSrc"},
                               {"BM_AlphaFill_Lumo", "BM_AlphaFill_PixmanSolidOver"}},
                              {"/565", "/8888"}, {{"BM_Present_StandIn", "BM_Present_Memcpy"}},
                              {"/565", "/555", "/BGR16", "/8888", "/BGR32"});
}
