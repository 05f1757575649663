/*
 * Compares a picture with its stored PNG, or rewrites that PNG when regeneration is switched on.
 * MatchesGoldenIn finds the path, and WriteArgbPng and ReadArgbPng convert between packed words
 * and RGBA bytes around two row functions that talk to libpng. The FILE handles and byte buffers
 * belong to the converting functions, so they are released normally even after libpng reports an
 * error by jumping. A mismatch leaves the actual picture in the temporary folder.
 */
#include "Golden.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

namespace LumoTest {

namespace {

std::string GoldenRoot(const std::string& sourceDir)
{
    if (!sourceDir.empty())
        return sourceDir + "/tests/golden/";
    if (const char* root = std::getenv("LUMO_SOURCE_DIR"))
        return std::string(root) + "/tests/golden/";
    // From /src/build/tests the search tries that folder, then /src/build, then /src. The error
    // code overloads return instead of throwing, and an empty path from a failed current_path
    // skips the loop.
    std::error_code ec;
    for (std::filesystem::path dir = std::filesystem::current_path(ec); !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::is_directory(dir / "tests" / "golden", ec))
            return (dir / "tests" / "golden").string() + "/";
        // The root folder is its own parent, so without this break the climb would never end.
        if (dir == dir.parent_path())
            break;
    }
    return "tests/golden/";
}

bool Regenerating()
{
    // Only the exact value "1" switches to rewriting; unset, "0" or "true" all leave the
    // comparison on.
    const char* v = std::getenv("LUMO_REGENERATE_GOLDEN");
    return v && std::strcmp(v, "1") == 0;
}

struct FileCloser {
    void operator()(FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};

}  // namespace

namespace {

// The libpng calls live in functions of their own whose only state across the
// error jump is the caller's buffers, so nothing local can be clobbered.
bool WritePngRows(FILE* file, const std::vector<png_byte>* rgba, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports an error by jumping back here, where setjmp then returns nonzero. This has to
    // stand before the calls below that can fail, and it frees both structs.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding at four bytes per pixel: with width 3, row 2 starts at byte
    // 24.
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba->data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// 0: fine, 1: bad file, 2: not 8-bit RGBA.
int ReadPngRows(FILE* file, std::vector<png_byte>* rgba, int* width, int* height)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return 1;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return 1;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 1;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // No format conversion is requested from libpng, so rows arrive as stored. Refusing palette,
    // RGB or 16-bit files here keeps the four bytes per pixel that the buffer below is sized for.
    if (png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB_ALPHA) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 2;
    }
    *width = static_cast<int>(png_get_image_width(png, info));
    *height = static_cast<int>(png_get_image_height(png, info));
    rgba->resize(static_cast<size_t>(*width) * static_cast<size_t>(*height) * 4);
    for (int y = 0; y < *height; ++y)
        png_read_row(png, rgba->data() + static_cast<size_t>(y) * static_cast<size_t>(*width) * 4, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
}

}  // namespace

bool WriteArgbPng(const std::string& path, const uint32_t* pixels, int width, int height)
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    std::vector<png_byte> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // The file wants red, green, blue, alpha, while the word holds alpha on top: 0x80FF4020
    // becomes the bytes FF 40 20 80. Each cast keeps the low eight bits of the shifted word.
    for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
        const uint32_t p = pixels[i];
        rgba[i * 4 + 0] = static_cast<png_byte>(p >> 16);
        rgba[i * 4 + 1] = static_cast<png_byte>(p >> 8);
        rgba[i * 4 + 2] = static_cast<png_byte>(p);
        rgba[i * 4 + 3] = static_cast<png_byte>(p >> 24);
    }
    return WritePngRows(file.get(), &rgba, width, height);
}

// On success the caller owns the array in pixels and must release it with delete[]. On failure
// pixels is null and error says why, with the path.
bool ReadArgbPng(const std::string& path, std::string& error, uint32_t*& pixels, int& width, int& height)
{
    pixels = nullptr;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<png_byte> rgba;
    const int result = ReadPngRows(file.get(), &rgba, &width, &height);
    if (result != 0) {
        error = (result == 2 ? "not an 8-bit RGBA PNG: " : "bad PNG: ") + path;
        return false;
    }
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    pixels = new uint32_t[n];
    for (size_t i = 0; i < n; ++i) {
        const png_byte* c = &rgba[i * 4];
        // The bytes are widened to 32 bits unsigned before shifting; as a plain int, an alpha of
        // 128 or more shifted by 24 would run into the sign bit.
        pixels[i] = (uint32_t{c[3]} << 24) | (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
    }
    return true;
}

::testing::AssertionResult MatchesGoldenIn(const std::string& sourceDir, const std::string& name,
                                           const uint32_t* pixels, int width, int height)
{
    const std::string path = GoldenRoot(sourceDir) + name + ".png";
    // Regeneration succeeds once the file is written, with no comparison. A name such as
    // "graphics/lines" may need its subfolder created first.
    if (Regenerating()) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (!WriteArgbPng(path, pixels, width, height))
            return ::testing::AssertionFailure() << "cannot write golden " << path;
        return ::testing::AssertionSuccess();
    }
    std::string error;
    uint32_t* expected = nullptr;
    int w = 0, h = 0;
    if (!ReadArgbPng(path, error, expected, w, h))
        return ::testing::AssertionFailure() << error << " (run with LUMO_REGENERATE_GOLDEN=1 to create it)";
    // Takes over the array so that each return below frees it.
    std::unique_ptr<uint32_t[]> owned(expected);
    // The sizes must agree before the loop, because one index serves both arrays.
    if (w != width || h != height)
        return ::testing::AssertionFailure()
               << name << ": size " << width << "x" << height << ", golden " << w << "x" << h;
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (pixels[i] != expected[i]) {
                // Only the first difference in row order is described, while the count runs on
                // over the whole picture.
                if (differing == 0)
                    first << std::hex << "first at (" << std::dec << x << ", " << y << "): 0x" << std::hex << pixels[i]
                          << ", golden 0x" << expected[i];
                ++differing;
            }
        }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    // Only the last part of the name is used, so "graphics/lines" gives lines.actual.png directly
    // in the temporary folder.
    const std::string actualPath =
        (std::filesystem::temp_directory_path() / (std::filesystem::path(name).filename().string() + ".actual.png"))
            .string();
    WriteArgbPng(actualPath, pixels, width, height);
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ, " << first.str()
                                         << "; actual written to " << actualPath;
}

}  // namespace LumoTest
