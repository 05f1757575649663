// Measuring and drawing one line of text with an image font (glyph sheet made in
// memory) and with a system font (DejaVu Sans through the GDI layer).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "fonts/FontData.h"
#include "graphics/Graphics.h"
#include "fonts/ImageFont.h"
#include "graphics/MemoryImage.h"
#include "fonts/SysFont.h"

namespace {

// Four benchmarks time StringWidth and DrawString on the same line of text, two with an ImageFont
// and two with a SysFont. The image font is built from nothing on disk beforehand: WriteDescriptor
// writes a temporary layer description, and SheetLoader, installed as FontData's static image
// loader, answers its image request with a generated sheet. Fonts and target images are made
// before the timed loops.
const std::string kLine = "The quick brown fox jumps over the lazy dog";

// Every glyph image of the bench font is this 8 x 10 cell sheet of 96 cells.
bool SheetLoader(Lumo::FontHost*, const std::string&, Lumo::ImageHandle& out, bool& created)
{
    auto* image = new Lumo::MemoryImage(static_cast<Lumo::ImageRegistry*>(nullptr));
    // One row of 96 cells, 768 x 10 pixels, matching the rectangles that WriteDescriptor writes.
    image->Create(96 * 8, 10);
    uint32_t* p = image->GetPixels();
    // Every third pixel is half transparent, so drawing meets both partial and full alpha.
    for (int i = 0; i < 96 * 8 * 10; ++i)
        p[i] = (i % 3) ? 0xFFFFFFFFu : 0x80FFFFFFu;
    image->MarkBitsChanged();
    // The new image is handed over through the handle, with ownsUnshared marking the handle as its
    // owner.
    out.unshared = image;
    out.ownsUnshared = true;
    created = true;
    return true;
}

std::string WriteDescriptor()
{
    std::string path =
        (std::filesystem::temp_directory_path() / ("lumo-fonts-bench-" + std::to_string(::getpid()) + ".txt")).string();
    std::string chars, rects, widths;
    // The three lists run in parallel, so a skipped character must be missing from all of them.
    // 'A' (65) gets the rectangle (264, 0, 8, 10) and width 9.
    for (int c = 32; c < 127; ++c) {
        if (c == '\'' || c == '\\')
            continue;  // not in the line; spares the quoting
        const char* sep = c > 32 ? ", " : "";
        chars += sep + std::string("'") + static_cast<char>(c) + "'";
        rects += sep + std::string("(") + std::to_string((c - 32) * 8) + ", 0, 8, 10)";
        widths += sep + std::string("9");
    }
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path) << "CreateLayer Main; LayerSetImage Main 'sheet'; LayerSetAscent Main 8;\n"
                        << "LayerSetImageMap Main (" << chars << ") (" << rects << ");\n"
                        << "LayerSetCharWidths Main (" << chars << ") (" << widths << ");\n"
                        << "CreateLayerFrom Shadow Main; LayerSetOffset Shadow (1, 1); LayerSetBaseOrder Shadow -1;\n";
    return path;
}

struct ImageFontFixture {
    ImageFontFixture()
    {
        // Must be set before the font is constructed, since loading the descriptor asks for the
        // sheet.
        Lumo::FontData::imageLoader = &SheetLoader;
        path = WriteDescriptor();
        font = new Lumo::ImageFont(static_cast<Lumo::FontHost*>(nullptr), path);
        std::remove(path.c_str());
    }
    ~ImageFontFixture() { delete font; }
    std::string path;
    Lumo::ImageFont* font;
};

void BM_ImageFontStringWidth(benchmark::State& state)
{
    ImageFontFixture f;
    // No return is needed: after SkipWithError the loop below runs no iterations.
    if (!f.font->IsLoaded() || f.font->StringWidth(kLine) == 0)
        state.SkipWithError("the bench font did not load");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.font->StringWidth(kLine));
}
BENCHMARK(BM_ImageFontStringWidth);

void BM_ImageFontDrawString(benchmark::State& state)
{
    ImageFontFixture f;
    Lumo::MemoryImage dest(static_cast<Lumo::ImageRegistry*>(nullptr));
    dest.Create(512, 32);
    Lumo::Graphics g(&dest);
    // The target is not cleared between iterations, so the text is drawn over itself in the same
    // place.
    for (auto _ : state)
        f.font->DrawString(&g, 2, 20, kLine, Lumo::Color(255, 200, 40), Lumo::Rect(0, 0, 512, 32));
}
BENCHMARK(BM_ImageFontDrawString);

void BM_SysFontStringWidth(benchmark::State& state)
{
    // Constructed outside the loop, so creating the system font is not timed.
    Lumo::SysFont font("DejaVu Sans", 12);
    for (auto _ : state)
        benchmark::DoNotOptimize(font.StringWidth(kLine));
}
BENCHMARK(BM_SysFontStringWidth);

void BM_SysFontDrawString(benchmark::State& state)
{
    Lumo::SysFont font("DejaVu Sans", 12);
    Lumo::MemoryImage dest(static_cast<Lumo::ImageRegistry*>(nullptr));
    dest.Create(512, 32);
    Lumo::Graphics g(&dest);
    for (auto _ : state)
        font.DrawString(&g, 2, 20, kLine, Lumo::Color(255, 200, 40), Lumo::Rect(0, 0, 512, 32));
}
BENCHMARK(BM_SysFontDrawString);

}  // namespace
