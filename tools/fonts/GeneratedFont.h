#pragma once
// A small image font made from code: a glyph sheet of the 26 capitals (3 x 5 dots,
// each dot 2 x 2 pixels, opaque white on transparent) and its descriptor, written into
// a folder. Lower case maps onto the capitals; a half-transparent shadow layer lies
// one pixel right and down under the whole text.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "resources/ImageLib.h"

namespace LumoTools {

constexpr int kGeneratedGlyphWidth = 6;
constexpr int kGeneratedGlyphHeight = 10;

// Writes "glyphs.png" and "font.txt" into the folder (which must exist) and returns
// the descriptor's path, or an empty text when a file could not be written.
inline std::string WriteGeneratedFont(const std::string& folder)
{
    static const char* const kDots[26][5] = {
        {".#.", "#.#", "###", "#.#", "#.#"}, {"##.", "#.#", "##.", "#.#", "##."}, {".##", "#..", "#..", "#..", ".##"},
        {"##.", "#.#", "#.#", "#.#", "##."}, {"###", "#..", "##.", "#..", "###"}, {"###", "#..", "##.", "#..", "#.."},
        {".##", "#..", "#.#", "#.#", ".##"}, {"#.#", "#.#", "###", "#.#", "#.#"}, {"###", ".#.", ".#.", ".#.", "###"},
        {"..#", "..#", "..#", "#.#", ".#."}, {"#.#", "#.#", "##.", "#.#", "#.#"}, {"#..", "#..", "#..", "#..", "###"},
        {"#.#", "###", "###", "#.#", "#.#"}, {"##.", "#.#", "#.#", "#.#", "#.#"}, {".#.", "#.#", "#.#", "#.#", ".#."},
        {"##.", "#.#", "##.", "#..", "#.."}, {".#.", "#.#", "#.#", "##.", ".##"}, {"##.", "#.#", "##.", "#.#", "#.#"},
        {".##", "#..", ".#.", "..#", "##."}, {"###", ".#.", ".#.", ".#.", ".#."}, {"#.#", "#.#", "#.#", "#.#", "###"},
        {"#.#", "#.#", "#.#", "#.#", ".#."}, {"#.#", "#.#", "###", "###", "#.#"}, {"#.#", "#.#", ".#.", "#.#", "#.#"},
        {"#.#", "#.#", ".#.", ".#.", ".#."}, {"###", "..#", ".#.", "#..", "###"},
    };
    const int sheetWidth = 26 * kGeneratedGlyphWidth;
    ImageLib::Image sheet(sheetWidth, kGeneratedGlyphHeight);
    uint32_t* pixels = sheet.GetPixels();
    for (int g = 0; g < 26; ++g)
        for (int y = 0; y < kGeneratedGlyphHeight; ++y)
            for (int x = 0; x < kGeneratedGlyphWidth; ++x)
                pixels[y * sheetWidth + g * kGeneratedGlyphWidth + x] =
                    kDots[g][y / 2][x / 2] == '#' ? 0xFFFFFFFFu : 0x00000000u;
    if (!ImageLib::SavePng(folder + "/glyphs.png", &sheet))
        return std::string();

    std::string capitals, lower, widths, spans;
    for (int g = 0; g < 26; ++g) {
        const char* sep = g ? ", " : "";
        capitals += sep + std::string("'") + static_cast<char>('A' + g) + "'";
        lower += sep + std::string("'") + static_cast<char>('a' + g) + "'";
        widths += sep + std::string("8");
        spans += sep + std::to_string(kGeneratedGlyphWidth);
    }
    std::ofstream out(folder + "/font.txt", std::ios::binary);
    out << "# A generated font: capitals of 3 x 5 dots.\n"
        << "SetDefaultPointSize 10;\n"
        << "Define Capitals (" << capitals << ");\n"
        << "CreateHorzSpanRectList Cells (0, 0, 0, " << kGeneratedGlyphHeight << ") (" << spans << ");\n"
        << "SetCharMap (" << lower << ")\n           Capitals;\n"
        << "CreateLayer Main;\n"
        << "LayerSetImage Main 'glyphs.png';\n"
        << "LayerSetImageMap Main Capitals Cells;\n"
        << "LayerSetPointSize Main 10;\n"
        << "LayerSetAscent Main 10;\n"
        << "LayerSetLineSpacingOffset Main 2;\n"
        << "LayerSetCharWidths Main Capitals (" << widths << ");\n"
        << "LayerSetCharWidths Main (' ') (5);\n"
        << "LayerSetKerningPairs Main ('LT', 'TL', 'AV') (-2, -2, -1);\n"
        << "CreateLayerFrom Shadow Main;\n"
        << "LayerSetOffset Shadow (1, 1);\n"
        << "LayerSetBaseOrder Shadow -1;\n"
        << "LayerSetColorMult Shadow (0, 0, 0, 0.5);\n";
    return out ? folder + "/font.txt" : std::string();
}

}  // namespace LumoTools
