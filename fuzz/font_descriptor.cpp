// Font descriptor files: parsed into a font (with a small glyph sheet beside them for
// the image commands), then measured and drawn.
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "graphics/Graphics.h"
#include "fonts/ImageFont.h"
#include "graphics/MemoryImage.h"
#include "resources/ImageLib.h"

namespace {

// "sheet.png" beside the fuzz input, 16 x 4 pixels.
void WriteSheet(const std::string& descriptor)
{
    static bool written = false;
    if (written)
        return;
    written = true;
    std::string folder = descriptor.substr(0, descriptor.find_last_of('/') + 1);
    ImageLib::Image sheet(16, 4);
    for (int i = 0; i < 64; ++i)
        sheet.GetPixels()[i] = (i % 3) ? 0xFFFFFFFFu : 0x40FF0000u;
    ImageLib::SavePng(folder + "sheet.png", &sheet);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInputFile input(data, size, ".font.txt");
    if (!input)
        return 0;
    const std::string path = input.Name();
    WriteSheet(path);
    Lumo::ImageFont font(static_cast<Lumo::FontHost*>(nullptr), path);
    if (!font.IsLoaded())
        return 0;
    std::string text;
    for (int c = 1; c < 256; c += 7)
        text += static_cast<char>(c);
    text += "Hello, world";
    font.StringWidth(text);
    Lumo::MemoryImage image(static_cast<Lumo::ImageRegistry*>(nullptr));
    image.Create(64, 32);
    Lumo::Graphics g(&image);
    font.DrawString(&g, 2, 20, text, Lumo::Color(200, 100, 50, 255), Lumo::Rect(0, 0, 64, 32));
    font.AddTag("bold");
    font.SetPointSize(font.DefaultPointSize() + 1);
    font.StringWidth(text);
    font.DefineText("A");
    return 0;
}
