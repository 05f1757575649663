// Writes the seed corpora of the pack, XML and image fuzz targets from the same
// fixture writers the tests use. Run on purpose only:
//   test_resources --gtest_also_run_disabled_tests --gtest_filter=FuzzSeeds.*
// with LUMO_SOURCE_DIR naming the source tree.
#include "resources/ImageLib.h"
#include "resources/PakWriter.h"

#include "ImageFixtures.h"
#include "ResourcesTestFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Puts each seed at mCorpus/target/name. The test has to set mCorpus before the first seed,
// because an empty path would leave the target folders relative to the working directory.
class FuzzSeeds : public ResourcesTestFolder {
protected:
    // Creates the folder if needed and overwrites a seed of the same name, so the test can be run
    // again. A failed assertion returns from this helper only; the test body carries on with the
    // next seed.
    void Seed(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::path folder = mCorpus / target;
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(ImageFixtures::Save((folder / name).string(), bytes));
    }
    void SeedFile(const std::string& target, const std::string& name, const std::string& made)
    {
        // Binary mode keeps the encoder's bytes unchanged where text mode would translate line
        // ends.
        std::ifstream in(made, std::ios::binary);
        ASSERT_TRUE(in) << made;
        Seed(target, name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    }
    std::filesystem::path mCorpus;
};

TEST_F(FuzzSeeds, DISABLED_Write)
{
    const char* source = std::getenv("LUMO_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    mCorpus = std::filesystem::path(source) / "fuzz" / "corpus";

    PakWriter pak;
    pak.AddFile("A", Bytes("first\r\nsecond\r\n"), FILETIME{1, 2});
    pak.AddFile("data\\data.xml", Bytes("<a/>"));
    pak.AddFile("data/x.png", Bytes("xyz"));
    std::vector<uint8_t> packed = pak.Build();
    Seed("pak", "three-entries.pak", packed);
    std::vector<uint8_t> versioned = packed;
    // Flips the lowest bit of byte 4, so this seed differs from three-entries.pak in a single bit.
    versioned[4] ^= 1;
    Seed("pak", "version-1.pak", versioned);
    // Keeps the first 30 bytes; the pack has to be at least that long for the iterator range to be
    // valid.
    Seed("pak", "cut.pak", std::vector<uint8_t>(packed.begin(), packed.begin() + 30));

    Seed("xml", "manifest.xml",
         Bytes("<?xml version=\"1.0\"?>\n<ResourceManifest>\n  <Resources id=\"Loading\">\n"
               "    <SetDefaults path=\"images\" idprefix=\"IMAGE_\"/>\n    <Image id=\"LOGO\" path=\"logo\" "
               "alphagrid=\"\" />\n"
               "    <!-- a comment -->\n    <Font id=\"F\" path=\"font.txt\"></Font>\n  "
               "</Resources>\n</ResourceManifest>\n"));
    // Sets predefined entities beside an undeclared &foo;, a bare ampersand and a b element that
    // is never closed.
    Seed("xml", "text-and-entities.xml", Bytes("<a x=\"v/\">t &amp; &lt;u&gt; \"q <b>\" &foo; &</a>"));
    Seed("xml", "utf8-bom.xml",
         {0xEF, 0xBB, 0xBF, '<', 'a', ' ', 'b', '=', '"', 0xC3, 0xA9, '"', '>', 0xE2, 0x82, 0xAC, '<', '/', 'a', '>'});
    // Big-endian units after the FE FF mark; D83D DE00 is a surrogate pair that joins to U+1F600,
    // a character beyond 16 bits.
    Seed("xml", "utf16-be.xml",
         {0xFE, 0xFF, 0, '<', 0, 'a', 0, '>', 0xD8, 0x3D, 0xDE, 0x00, 0, '<', 0, '/', 0, 'a', 0, '>'});
    Seed("xml", "utf16-le.xml", {0xFF, 0xFE, '<', 0, 'a', 0, '/', 0, '>', 0});

    std::vector<uint32_t> pixels = {0x01020304u, 0xFF00FF00u, 0x80808080u, 0x00000000u};
    Seed("image_tga", "top-left-32.tga", ImageFixtures::Tga(2, 2, pixels));
    Seed("image_tga", "id-field.tga", ImageFixtures::Tga(2, 2, pixels, 32, 0x28, 2, 3));
    // At 24 bits the writer drops the alpha byte, so the descriptor is 0x20: still top-left, with
    // zero alpha bits.
    Seed("image_tga", "24-bit.tga", ImageFixtures::Tga(2, 2, pixels, 24, 0x20));

    std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<uint8_t> indices(6 * 9);
    for (size_t i = 0; i < indices.size(); ++i) {
        indices[i] = static_cast<uint8_t>(i % 4);
    }
    Seed("image_gif", "plain.gif", ImageFixtures::Gif(6, 9, palette, indices));
    Seed("image_gif", "interlaced-transparent.gif", ImageFixtures::Gif(6, 9, palette, indices, 2, true));
    Seed("image_gif", "local-table.gif", ImageFixtures::Gif(6, 9, palette, indices, -1, false, true));

    ImageLib::Image image(4, 3);
    for (int i = 0; i < 12; ++i) {
        // Alpha steps through 0, 0x40, 0x80 and 0xC0. The colour part peaks at 11 * 0x102030 =
        // 0xB16210, below 2^24, so it never carries into alpha.
        image.GetPixels()[i] = 0x40000000u * static_cast<uint32_t>(i % 4) + 0x102030u * static_cast<uint32_t>(i);
    }
    ASSERT_TRUE(ImageLib::SavePng("rgba.png", &image));
    SeedFile("image_png", "rgba.png", "rgba.png");
    // Four 16-bit channels make 8 bytes a pixel, hence 3 * 3 * 8.
    std::vector<uint8_t> deep(3 * 3 * 8, 0x5A);
    ASSERT_TRUE(ImageFixtures::Png("deep.png", 3, 3, 16, PNG_COLOR_TYPE_RGB_ALPHA, true, deep));
    SeedFile("image_png", "rgba16-interlaced.png", "deep.png");
    // 0x1B is 00 01 10 11 in binary: four 2-bit pixels using palette entries 0 to 3 in turn. The
    // two transparency bytes make entry 0 clear and entry 1 half clear; later entries stay opaque.
    ASSERT_TRUE(ImageFixtures::Png("pal.png", 4, 1, 2, PNG_COLOR_TYPE_PALETTE, false, {0x1B},
                                   {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}}, {0, 128}));
    SeedFile("image_png", "palette-trns.png", "pal.png");
    ASSERT_TRUE(ImageFixtures::Png("grey.png", 2, 1, 8, PNG_COLOR_TYPE_GRAY, false, {0x10, 0xF0}));
    SeedFile("image_png", "grey.png", "grey.png");

    ASSERT_TRUE(ImageLib::SaveJpeg("colour.jpg", &image));
    SeedFile("image_jpeg", "colour.jpg", "colour.jpg");
    ASSERT_TRUE(ImageFixtures::Jpeg("grey.jpg", 8, 8, 1, std::vector<uint8_t>(64, 0x90)));
    SeedFile("image_jpeg", "grey.jpg", "grey.jpg");
    ASSERT_TRUE(ImageFixtures::Jpeg("cmyk.jpg", 8, 8, 4, std::vector<uint8_t>(256, 0x40)));
    SeedFile("image_jpeg", "cmyk.jpg", "cmyk.jpg");

    std::vector<uint8_t> rgb(4 * 3 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
        // The last of the 36 samples is 35 * 7 = 245, so the cast loses nothing.
        rgb[i] = static_cast<uint8_t>(i * 7);
    }
    ASSERT_TRUE(ImageFixtures::Jpeg2000("stream.j2k", 4, 3, rgb, false));
    SeedFile("image_j2k", "stream.j2k", "stream.j2k");
    ASSERT_TRUE(ImageFixtures::Jpeg2000("boxed.jp2", 4, 3, rgb, true));
    SeedFile("image_j2k", "boxed.jp2", "boxed.jp2");
}

}  // namespace
