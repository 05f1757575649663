/*
 * Checks that pictures survive being written, found and decoded. A test writes a file with known
 * pixels into the current folder, loads it and compares packed 32-bit values: alpha in the top
 * byte, then red, green and blue. Bad input is mostly a good file with one byte changed or its end
 * cut off, so that a refusal has one cause. Two pieces of process-wide state matter to the order
 * of calls: the JPEG 2000 codec, loaded before such files decode and freed afterwards, and the
 * published pack reader, into which the last test mounts its pack.
 */
#include "resources/ImageLib.h"
#include "resources/PakFile.h"
#include "resources/PakWriter.h"

#include "ImageFixtures.h"
#include "ResourcesTestFolder.h"

#include <atomic>
#include <fstream>
#include <thread>
#include <iterator>

namespace {

using ImageLib::Image;
using ImagePtr = std::unique_ptr<Image>;

std::vector<uint32_t> Solid(int count, uint32_t colour)
{
    return std::vector<uint32_t>(static_cast<size_t>(count), colour);
}

// Lets one EXPECT_EQ compare a whole picture. The dimensions are not part of the result: 3 x 2 and
// 2 x 3 pictures with the same values compare equal, so the size needs its own check.
std::vector<uint32_t> PixelsOf(const Image& image)
{
    return std::vector<uint32_t>(image.GetPixels(), image.GetPixels() + image.mWidth * image.mHeight);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    // Binary mode prevents newline translation, and the stream buffer iterators below take raw
    // characters without skipping white space. A file that cannot be opened gives an empty vector,
    // not a failure.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class ImageLibTest : public ResourcesTestFolder {
protected:
    // A failed ASSERT returns from this helper only, which is why it has to be void; the test is
    // marked as failed but runs on.
    static void SaveTga(const std::string& path, int w, int h, uint32_t colour)
    {
        ASSERT_TRUE(ImageFixtures::Save(path, ImageFixtures::Tga(w, h, Solid(w * h, colour))));
    }
    static void SavePng(const std::string& path, int w, int h, uint32_t colour)
    {
        Image image(w, h);
        std::fill(image.GetPixels(), image.GetPixels() + w * h, colour);
        ASSERT_TRUE(ImageLib::SavePng(path, &image));
    }
    // A failed load becomes 0xDEADBEEF, so it shows up as a wrong colour instead of a null
    // dereference. No test picture may have that value as its first pixel.
    static uint32_t FirstPixel(const std::string& path, bool alpha = false)
    {
        ImagePtr image(ImageLib::DecodeImageFile(path, alpha));
        return image ? image->GetPixels()[0] : 0xDEADBEEFu;
    }
};

TEST_F(ImageLibTest, FormatsAreTriedInOrderAndExtensionsChooseOne)
{
    // Only foo.png exists at first, so the bare name must get past the formats that find no file.
    // Once foo.tga lies beside it, the same bare name gives the other colour.
    SavePng("foo.png", 2, 2, 0xFF00FF00u);
    EXPECT_EQ(FirstPixel("foo"), 0xFF00FF00u);
    SaveTga("foo.tga", 2, 2, 0x80102030u);
    EXPECT_EQ(FirstPixel("foo"), 0x80102030u);  // .tga comes first
    EXPECT_EQ(FirstPixel("foo.PNG"), 0xFF00FF00u);
    EXPECT_EQ(FirstPixel("foo.Tga"), 0x80102030u);
    // An extension without a decoder does not fall back to trying the others: foo.tga and foo.png
    // both exist, yet this loads nothing.
    EXPECT_EQ(FirstPixel("foo.bmp"), 0xDEADBEEFu);
    EXPECT_EQ(FirstPixel("missing"), 0xDEADBEEFu);
    // A dot in a folder name is not an extension.
    std::filesystem::create_directories("dir.v2");
    SavePng("dir.v2/bar.png", 1, 1, 0xFF123456u);
    // If the last dot of the whole path counted, ".v2/bar" would be an unknown extension and the
    // load would fail as foo.bmp does.
    EXPECT_EQ(FirstPixel("dir.v2/bar"), 0xFF123456u);
}

TEST_F(ImageLibTest, AlphaImagesAreFoundByNameAndCombined)
{
    std::filesystem::create_directories("img");
    SavePng("img/palm1.png", 4, 4, 0xFF336699u);
    // The names tried for palm1 put an underscore before the name, after it, or in place of its
    // last character.
    struct Candidate {
        const char* alphaFile;
    } candidates[] = {{"img/_palm1.png"}, {"img/palm1_.png"}, {"img/palm_.png"}};
    for (const Candidate& c : candidates) {
        // The blue channel of this file becomes the alpha of the base picture, and its own alpha
        // of 0xFF plays no part: 0xFF336699 with blue 0x40 gives 0x40336699.
        SavePng(c.alphaFile, 4, 4, 0xFF000040u);
        EXPECT_EQ(FirstPixel("img/palm1", true), 0x40336699u) << c.alphaFile;
        EXPECT_EQ(FirstPixel("img/palm1", false), 0xFF336699u) << c.alphaFile;
        // Removed so that the next round can succeed only through its own candidate.
        std::filesystem::remove(c.alphaFile);
    }
    // The first candidate wins.
    SavePng("img/_palm1.png", 4, 4, 0xFF000011u);
    SavePng("img/palm_.png", 4, 4, 0xFF000022u);
    EXPECT_EQ(FirstPixel("img/palm1", true), 0x11336699u);

    // An alpha image of another size is ignored.
    SavePng("big.png", 64, 64, 0xFF0000FFu);
    // Blue is 0 here, so applying this image would turn the result into 0x000000FF.
    SavePng("_big.png", 32, 32, 0xFF000000u);
    EXPECT_EQ(FirstPixel("big", true), 0xFF0000FFu);

    // Only an alpha image: white, or the chosen colour, with the blue channel as alpha.
    SavePng("_ghost.png", 2, 2, 0xFF0000C0u);
    EXPECT_EQ(FirstPixel("ghost", true), 0xC0FFFFFFu);
    // The colour is given without an alpha byte; the file's blue value, 0xC0, supplies it.
    ImagePtr red(ImageLib::DecodeImageFile("ghost", true, 0xFF0000));
    ASSERT_TRUE(red);
    EXPECT_EQ(red->GetPixels()[0], 0xC0FF0000u);
    // With alpha images switched off, nothing answers to the name: _ghost.png is not a base
    // picture.
    EXPECT_EQ(FirstPixel("ghost", false), 0xDEADBEEFu);
}

TEST_F(ImageLibTest, AlphaImageColourBelongsToEachLoad)
{
    // A loading thread and the main thread decode alpha-only images at once, each with
    // its own colour; neither may see the other's.
    SavePng("_ghost.png", 8, 8, 0xFF000080u);
    // The threads only count their mismatches here, and the total is checked once both have been
    // joined.
    std::atomic<int> wrong{0};
    auto load = [&](uint32_t colour) {
        for (int i = 0; i < 40; ++i) {
            ImagePtr image(ImageLib::DecodeImageFile("ghost", true, colour));
            // Pixel 63 is the last of 8 x 8, so the fill must have reached the end. The file's
            // blue of 0x80 becomes the alpha: colour 0x123456 has to give 0x80123456.
            if (!image || image->GetPixels()[63] != (0x80000000u | colour))
                ++wrong;
        }
    };
    std::thread loader(load, 0x123456u);
    std::thread other(load, 0x00FF00u);
    // The test's own thread is the third loader. The lambda refers to local variables, so the
    // other two must be joined before the test returns.
    load(0xFFFFFFu);
    loader.join();
    other.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ImageLibTest, TgaAcceptsOnlyTopLeft32BitTrueColour)
{
    // The first value has four different bytes, which exposes swapped channels, and the alphas
    // range from 0 to 0xFF, which exposes a loader that forces or drops alpha.
    std::vector<uint32_t> pixels = {0x01020304u, 0xFF00FF00u, 0x80808080u, 0x00000000u, 0x11223344u, 0xFFFFFFFFu};
    ImageFixtures::Save("ok.tga", ImageFixtures::Tga(3, 2, pixels));
    ImagePtr image(ImageLib::LoadTga("ok.tga"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mWidth, 3);
    EXPECT_EQ(PixelsOf(*image), pixels);
    ImageFixtures::Save("id.tga", ImageFixtures::Tga(3, 2, pixels, 32, 0x28, 2, 5));
    image.reset(ImageLib::LoadTga("id.tga"));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelsOf(*image), pixels);

    const std::vector<uint8_t> good = ImageFixtures::Tga(3, 2, pixels);
    // Each entry spoils one property. The huge one claims 65535 x 65535 = 4294836225 pixels, too
    // many for a signed 32-bit int, and has no pixel data. The cuts stop 10 bytes into the 18-byte
    // header and one byte before the end, which leaves the last pixel incomplete.
    struct Refused {
        const char* what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"24-bit", ImageFixtures::Tga(3, 2, pixels, 24, 0x20)},
        {"bottom-left", ImageFixtures::Tga(3, 2, pixels, 32, 0x08)},
        {"run-length", ImageFixtures::Tga(3, 2, pixels, 32, 0x28, 10)},
        {"zero width", ImageFixtures::Tga(0, 2, {}, 32, 0x28)},
        {"huge", ImageFixtures::Tga(65535, 65535, {}, 32, 0x28)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"short pixels", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const Refused& r : refused) {
        ImageFixtures::Save("bad.tga", r.bytes);
        EXPECT_EQ(ImageLib::LoadTga("bad.tga"), nullptr) << r.what;
    }
}

TEST_F(ImageLibTest, GifDecodesPalettesTransparencyAndInterlacing)
{
    std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};
    // Eleven rows give each of the four interlace passes some work: rows 0 and 8, row 4, rows 2, 6
    // and 10, then the odd rows.
    const int w = 7, h = 11;
    std::vector<uint8_t> indices(w * h);
    for (int i = 0; i < w * h; ++i) {
        // All eight palette entries occur, and neighbouring rows differ: row 0 starts 0, 5, 2 and
        // row 1 starts 4, 1, 6.
        indices[i] = static_cast<uint8_t>((i * 5 + i / w) % 8);
    }
    std::vector<uint32_t> expected(w * h);
    for (int i = 0; i < w * h; ++i) {
        // Index 5 is the transparent one and must come out as plain 0, without its palette colour;
        // the other indices become opaque.
        expected[i] = indices[i] == 5 ? 0u : 0xFF000000u | palette[indices[i]];
    }
    struct Variant {
        bool interlaced;
        bool local;
    } variants[] = {{false, false}, {true, false}, {false, true}};
    for (const Variant& v : variants) {
        ImageFixtures::Save("pic.gif", ImageFixtures::Gif(w, h, palette, indices, 5, v.interlaced, v.local));
        ImagePtr image(ImageLib::LoadGif("pic.gif"));
        ASSERT_TRUE(image) << v.interlaced << v.local;
        EXPECT_EQ(PixelsOf(*image), expected) << v.interlaced << v.local;
    }

    // A long run exercises code-width growth and table resets.
    const int bw = 300, bh = 40;
    std::vector<uint8_t> many(bw * bh);
    for (int i = 0; i < bw * bh; ++i) {
        many[i] = static_cast<uint8_t>((i * 7) & 3);
    }
    ImageFixtures::Save("big.gif", ImageFixtures::Gif(bw, bh, {0x000000, 0x111111, 0x222222, 0x333333}, many));
    ImagePtr big(ImageLib::LoadGif("big.gif"));
    ASSERT_TRUE(big);
    // The last index is 11999 * 7 = 83993, whose low two bits are 1, so 0xFF111111 is expected. A
    // slip in the code width upsets the codes after it, which makes the last pixel the telling
    // one.
    EXPECT_EQ(big->GetPixels()[bw * bh - 1], 0xFF000000u | (0x111111u * ((bw * bh - 1) * 7 & 3)));
}

TEST_F(ImageLibTest, GifRefusesMalformedFilesWithoutReadingPastThem)
{
    std::vector<uint32_t> palette = {0x000000, 0xFFFFFF};
    std::vector<uint8_t> good = ImageFixtures::Gif(4, 4, palette, std::vector<uint8_t>(16, 1));
    // This is offset 26, where the image descriptor's comma stands. Counted from it, +5 is the low
    // byte of the width, +10 the LZW minimum code size, +11 the length of the first data block and
    // +12 that block's first byte. The assertion below stops the test if the fixture's layout
    // changes.
    size_t descriptor = 6 + 7 + 6 + 7;  // header, screen, 2-entry table, comment
    ASSERT_EQ(good[descriptor], ',');
    // Works on a copy, so each case differs from the good file in a single byte.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    // Changing byte 4 gives the signature GIF88a, which does not exist. The cuts at 8, 15 and 30
    // bytes end inside the screen descriptor, two bytes into the colour table and inside the image
    // descriptor.
    struct Refused {
        const char* what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"signature", with(4, '8')},
        {"zero width", with(descriptor + 5, 0)},
        {"code size 12", with(descriptor + 10, 12)},
        {"code size 0", with(descriptor + 10, 0)},
        {"trailer first", with(descriptor, ';')},
        {"unknown block", with(descriptor, 'x')},
        {"cut in header", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"cut in table", std::vector<uint8_t>(good.begin(), good.begin() + 15)},
        {"cut in descriptor", std::vector<uint8_t>(good.begin(), good.begin() + descriptor + 4)},
    };
    for (const Refused& r : refused) {
        ImageFixtures::Save("bad.gif", r.bytes);
        EXPECT_EQ(ImageLib::LoadGif("bad.gif"), nullptr) << r.what;
    }
    // A stream cut short, or with a code beyond the table, stops decoding: the pixels it
    // did not reach are transparent black.
    std::vector<uint8_t> cut(good.begin(), good.begin() + descriptor + 13);
    ImageFixtures::Save("cut.gif", cut);
    ImagePtr image(ImageLib::LoadGif("cut.gif"));
    ASSERT_TRUE(image);
    // Pixel 15 is the last of 4 x 4. Both palette colours decode to opaque pixels, so a 0 can only
    // be one that was not reached.
    EXPECT_EQ(image->GetPixels()[15], 0u);
    std::vector<uint8_t> wild = good;
    wild[descriptor + 12] = 0xFF;  // codes far above the next free code
    wild[descriptor + 13] = 0xFF;
    ImageFixtures::Save("wild.gif", wild);
    image.reset(ImageLib::LoadGif("wild.gif"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetPixels()[15], 0u);
}

// A GIF of one colour (index 1 of black and white) whose LZW stream is as short as the
// format allows: after the first index, each code is the one being defined, which
// repeats one index more than the code before it.
std::vector<uint8_t> DensestGif(int width, int height)
{
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    // GIF stores its 16-bit numbers with the low byte first.
    auto word = [&](int v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    word(width);
    word(height);
    // The 0x80 announces a global table of two entries, black and then white, so index 1 is white.
    // The comma opens the image descriptor.
    out.insert(out.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, ','});
    word(0);
    word(0);
    word(width);
    word(height);
    // No descriptor flags, then a minimum code size of 2, the smallest the format has even for two
    // colours. It makes 4 the clear code, 5 the end code and 6 the first free code, with codes
    // starting at 3 bits.
    out.insert(out.end(), {0, 2});
    const int clear = 4;
    std::vector<uint8_t> stream;
    uint32_t buffer = 0;
    int bits = 0;
    // Packs codes from the lowest bit up. At most 7 bits stay behind after a call, so even a
    // 12-bit code needs no more than 19 bits of the buffer.
    auto emit = [&](int code, int size) {
        buffer |= static_cast<uint32_t>(code) << bits;
        for (bits += size; bits >= 8; bits -= 8) {
            stream.push_back(static_cast<uint8_t>(buffer));
            buffer >>= 8;
        }
    };
    int codeSize = 3;
    int nextFree = clear + 2;
    emit(clear, codeSize);
    emit(1, codeSize);
    // The pixels covered grow as 1, 3, 6, 10, so n codes fill n(n+1)/2. A 2048 x 1024 picture
    // takes 2048 codes, and the last run goes 1024 pixels past the end, which the decoder has to
    // drop. No second clear code is sent, so a picture must be full before the codes reach 4096;
    // this one ends at code 2052.
    for (int64_t covered = 1, length = 2; covered < int64_t{width} * height; covered += length++) {
        emit(nextFree, codeSize);
        // The width must grow at the moment the decoder's does. After code 7 the next free code is
        // 8, which no longer fits 3 bits, so it is written in 4. Twelve bits is the format's
        // limit.
        if (++nextFree == (1 << codeSize) && codeSize < 12) {
            ++codeSize;
        }
    }
    emit(clear + 1, codeSize);
    // Bits still waiting after the end code go out in a last byte, padded with zeros.
    if (bits > 0) {
        stream.push_back(static_cast<uint8_t>(buffer));
    }
    // A data block states its length in one byte, hence the pieces of at most 255; the zero length
    // written afterwards ends the data.
    for (size_t i = 0; i < stream.size(); i += 255) {
        const size_t n = std::min<size_t>(255, stream.size() - i);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), stream.begin() + static_cast<ptrdiff_t>(i),
                   stream.begin() + static_cast<ptrdiff_t>(i + n));
    }
    out.insert(out.end(), {0, ';'});
    return out;
}

TEST_F(ImageLibTest, GifDimensionsMustBeWithinWhatTheirDataCanFill)
{
    // A few bytes that claim 16384 x 4096 pixels are refused before any pixel is made.
    std::vector<uint8_t> claim = ImageFixtures::Gif(4, 4, {0x000000, 0xFFFFFF}, std::vector<uint8_t>(16, 1));
    const size_t descriptor = 6 + 7 + 6 + 7;
    ASSERT_EQ(claim[descriptor], ',');
    // The size stands in the screen descriptor at offset 6 and again in the image descriptor at
    // offset 31, and both must make the claim. At four bytes a pixel it would take 256 MiB, while
    // the compressed data still describes 16 pixels.
    for (size_t at : {size_t{6}, descriptor + 5}) {
        claim[at] = 0x00;  // width 16384
        claim[at + 1] = 0x40;
        claim[at + 2] = 0x00;  // height 4096
        claim[at + 3] = 0x10;
    }
    ImageFixtures::Save("claim.gif", claim);
    EXPECT_EQ(ImageLib::LoadGif("claim.gif"), nullptr);

    // The densest stream the format has still fills its picture, however large.
    for (const auto& [w, h] : {std::pair{512, 512}, std::pair{2048, 1024}}) {
        std::vector<uint8_t> dense = DensestGif(w, h);
        ImageFixtures::Save("dense.gif", dense);
        ImagePtr image(ImageLib::LoadGif("dense.gif"));
        ASSERT_TRUE(image) << w << "x" << h << " from " << dense.size() << " bytes";
        EXPECT_EQ(image->GetPixels()[0], 0xFFFFFFFFu);
        EXPECT_EQ(image->GetPixels()[static_cast<size_t>(w) * h - 1], 0xFFFFFFFFu);
    }
}

TEST_F(ImageLibTest, PngReadsEveryLayoutAndWritesRgba)
{
    // Round trip of 32-bit pixels, alpha included.
    Image source(3, 2);
    // Several pixels combine colour with partial alpha. If colour were multiplied by alpha on the
    // way, 0x4000FF00 would not come back unchanged.
    const uint32_t values[6] = {0x00000000u, 0xFFFFFFFFu, 0x80FF0000u, 0x4000FF00u, 0xC00000FFu, 0x12345678u};
    std::copy(values, values + 6, source.GetPixels());
    ASSERT_TRUE(ImageLib::SavePng("round.png", &source));
    ImagePtr image(ImageLib::LoadPng("round.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelsOf(*image), PixelsOf(source));

    // 16-bit RGBA, interlaced: reduced to the high bytes, all passes combined.
    const int w = 9, h = 9;
    std::vector<uint8_t> rows;
    std::vector<uint32_t> expected;
    // The counter ends at 80, so b reaches 240 and a reaches 180 and no channel wraps.
    for (int i = 0; i < w * h; ++i) {
        uint8_t r = static_cast<uint8_t>(i), g = static_cast<uint8_t>(255 - i), b = static_cast<uint8_t>(i * 3),
                a = static_cast<uint8_t>(100 + i);
        for (uint8_t v : {r, g, b, a}) {
            rows.push_back(v);
            // The low byte of every 16-bit sample is 0x7F, so a loader that kept the wrong half
            // would return 0x7F in all channels.
            rows.push_back(0x7F);
        }
        expected.push_back((uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b);
    }
    ASSERT_TRUE(ImageFixtures::Png("deep.png", w, h, 16, PNG_COLOR_TYPE_RGB_ALPHA, true, rows));
    image.reset(ImageLib::LoadPng("deep.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelsOf(*image), expected);

    // Grey becomes RGB with an opaque alpha; a palette with transparency keeps it.
    ASSERT_TRUE(ImageFixtures::Png("grey.png", 2, 1, 8, PNG_COLOR_TYPE_GRAY, false, {0x10, 0xF0}));
    image.reset(ImageLib::LoadPng("grey.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelsOf(*image), (std::vector<uint32_t>{0xFF101010u, 0xFFF0F0F0u}));
    // 0x1B is 00 01 10 11 in binary: four 2-bit pixels with indices 0 to 3. The transparency list
    // covers the first two entries only, and the others must be opaque.
    ASSERT_TRUE(ImageFixtures::Png("pal.png", 4, 1, 2, PNG_COLOR_TYPE_PALETTE, false, {0x1B},
                                   {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}}, {0, 128}));
    image.reset(ImageLib::LoadPng("pal.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelsOf(*image), (std::vector<uint32_t>{0x00FF0000u, 0x8000FF00u, 0xFF0000FFu, 0xFF090909u}));

    // Damaged files give nothing.
    std::vector<uint8_t> bytes = ReadFileBytes("deep.png");
    // Half a PNG gives no picture at all, unlike a GIF or JPEG whose data is cut.
    ImageFixtures::Save("cut.png", std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    EXPECT_EQ(ImageLib::LoadPng("cut.png"), nullptr);
    // Byte 1 is the P of the PNG signature.
    bytes[1] = 'Q';
    ImageFixtures::Save("sig.png", bytes);
    EXPECT_EQ(ImageLib::LoadPng("sig.png"), nullptr);
    EXPECT_FALSE(ImageLib::SavePng("no/such/folder/x.png", &source));
}

TEST_F(ImageLibTest, JpegReadsGreyAndColourAndRefusesOtherLayouts)
{
    Image source(16, 8);
    // The source alpha is 0, yet the loaded pixels must be opaque, since JPEG keeps no alpha. The
    // colours may differ by 3 because the compression is lossy.
    std::fill(source.GetPixels(), source.GetPixels() + 16 * 8, 0x00C08040u);
    ASSERT_TRUE(ImageLib::SaveJpeg("colour.jpg", &source));
    ImagePtr image(ImageLib::LoadJpeg("colour.jpg"));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->mWidth, 16);
    ASSERT_EQ(image->mHeight, 8);
    uint32_t p = image->GetPixels()[5];
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0xC0, 3);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x80, 3);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x40, 3);

    ASSERT_TRUE(ImageFixtures::Jpeg("grey.jpg", 8, 8, 1, std::vector<uint8_t>(64, 0x90)));
    image.reset(ImageLib::LoadJpeg("grey.jpg"));
    ASSERT_TRUE(image);
    p = image->GetPixels()[0];
    EXPECT_EQ(p >> 24, 0xFFu);
    // Grey input has to give three equal channels; the level itself is not compared.
    EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
    EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);

    ASSERT_TRUE(ImageFixtures::Jpeg("cmyk.jpg", 8, 8, 4, std::vector<uint8_t>(256, 0x40)));
    EXPECT_EQ(ImageLib::LoadJpeg("cmyk.jpg"), nullptr);
    ImageFixtures::Save("empty.jpg", {});
    EXPECT_EQ(ImageLib::LoadJpeg("empty.jpg"), nullptr);
    ImageFixtures::Save("text.jpg", {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'});
    EXPECT_EQ(ImageLib::LoadJpeg("text.jpg"), nullptr);
    // A file cut after its header still gives a whole image (the rest is filled in):
    // cut right after the scan header, and inside the scan's data.
    std::vector<uint8_t> bytes = ReadFileBytes("colour.jpg");
    size_t scan = 0;
    while (scan + 3 < bytes.size() && !(bytes[scan] == 0xFF && bytes[scan + 1] == 0xDA)) {
        ++scan;
    }
    ASSERT_LT(scan + 3, bytes.size());
    // The two bytes after the FF DA marker hold the segment's length, high byte first, and count
    // themselves. With three components the length is 12, so the scan's data begins at scan + 14.
    const size_t scanData = scan + 2 + (size_t{bytes[scan + 2]} << 8 | bytes[scan + 3]);
    ASSERT_LT(scanData + 2, bytes.size());
    for (size_t keep : {scanData, scanData + 2}) {
        ImageFixtures::Save("cut.jpg", std::vector<uint8_t>(bytes.begin(), bytes.begin() + keep));
        image.reset(ImageLib::LoadJpeg("cut.jpg"));
        ASSERT_TRUE(image) << keep;
        EXPECT_EQ(image->mWidth, 16);
        EXPECT_EQ(image->mHeight, 8);
        // The last pixel was beyond the cut, so its opaque alpha shows that the rows without data
        // were written too.
        EXPECT_EQ(image->GetPixels()[16 * 8 - 1] >> 24, 0xFFu);
    }
}

TEST_F(ImageLibTest, Jpeg2000DecodesThroughTheCodecModule)
{
    const int w = 5, h = 3;
    std::vector<uint8_t> rgb(w * h * 3);
    std::vector<uint32_t> expected;
    for (int i = 0; i < w * h; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(i * 10);
        rgb[3 * i + 1] = static_cast<uint8_t>(200 - i);
        rgb[3 * i + 2] = static_cast<uint8_t>(i * 3);
        expected.push_back(0xFF000000u | (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) |
                           rgb[3 * i + 2]);
    }
    ASSERT_TRUE(ImageFixtures::Jpeg2000("stream.j2k", w, h, rgb, false));
    ASSERT_TRUE(ImageFixtures::Jpeg2000("boxed.jp2", w, h, rgb, true));

    // An earlier test may have left the codec loaded. Without it, even a valid file has to give
    // null.
    ImageLib::FreeJpeg2000Codec();
    EXPECT_EQ(ImageLib::LoadJpeg2000("stream.j2k"), nullptr);

    ImageLib::LoadJpeg2000Codec();
    // The first name has no extension, so the format must be reached by trying; the second selects
    // it by an extension in upper case.
    for (const char* name : {"stream", "boxed.JP2"}) {
        ImagePtr image(ImageLib::DecodeImageFile(name, false));
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->mWidth, w);
        EXPECT_EQ(PixelsOf(*image), expected) << name;
    }
    ImageFixtures::Save("junk.j2k", {0xFF, 0x4F, 0xFF, 0x51, 0, 1, 2});
    EXPECT_EQ(ImageLib::LoadJpeg2000("junk.j2k"), nullptr);
    ImageLib::FreeJpeg2000Codec();
}

TEST_F(ImageLibTest, BytesDecodeLikeTheFilesTheyCameFrom)
{
    const int w = 6, h = 4;
    Image picture(w, h);
    std::vector<uint8_t> rgb, indices;
    for (int i = 0; i < w * h; ++i) {
        const uint8_t r = static_cast<uint8_t>(i * 10), g = static_cast<uint8_t>(200 - i),
                      b = static_cast<uint8_t>(i * 3);
        picture.GetPixels()[i] = 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
        rgb.insert(rgb.end(), {r, g, b});
        indices.push_back(static_cast<uint8_t>(i % 4));
    }
    ASSERT_TRUE(ImageFixtures::Save("pic.tga", ImageFixtures::Tga(w, h, PixelsOf(picture))));
    ASSERT_TRUE(
        ImageFixtures::Save("pic.gif", ImageFixtures::Gif(w, h, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, indices)));
    ASSERT_TRUE(ImageLib::SavePng("pic.png", &picture));
    ASSERT_TRUE(ImageLib::SaveJpeg("pic.jpg", &picture));
    ASSERT_TRUE(ImageFixtures::Jpeg2000("pic.j2k", w, h, rgb, false));
    ImageLib::LoadJpeg2000Codec();

    using PathLoader = Image* (*)(const std::string&);
    using BytesLoader = Image* (*)(const uint8_t*, size_t);
    struct Format {
        const char* extension;
        PathLoader fromPath;
        BytesLoader fromBytes;
    } formats[] = {
        {".tga", &ImageLib::LoadTga, &ImageLib::LoadTga},           {".gif", &ImageLib::LoadGif, &ImageLib::LoadGif},
        {".png", &ImageLib::LoadPng, &ImageLib::LoadPng},           {".jpg", &ImageLib::LoadJpeg, &ImageLib::LoadJpeg},
        {".j2k", &ImageLib::LoadJpeg2000, &ImageLib::LoadJpeg2000},
    };
    for (const Format& f : formats) {
        const std::string path = std::string("pic") + f.extension;
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        ImagePtr fromPath(f.fromPath(path));
        ASSERT_TRUE(fromPath) << path;
        // The format's own decoder, the one its extension chooses, and, without an
        // extension, the first of all that decodes (as for a path without one).
        ImagePtr fromBytes[] = {
            ImagePtr(f.fromBytes(bytes.data(), bytes.size())),
            ImagePtr(ImageLib::DecodeImageFile(bytes.data(), bytes.size(), f.extension)),
            ImagePtr(ImageLib::DecodeImageFile(bytes.data(), bytes.size(), "")),
        };
        // With no extension given, a decoder that is tried too early must turn the bytes down, or
        // another format's picture would appear here. The pixels are compared with the path's
        // result, not with the source, because JPEG alters colours.
        for (const ImagePtr& image : fromBytes) {
            ASSERT_TRUE(image) << path;
            EXPECT_EQ(image->mWidth, w);
            EXPECT_EQ(image->mHeight, h);
            EXPECT_EQ(PixelsOf(*image), PixelsOf(*fromPath)) << path;
        }

        // A cut file decodes, or fails, the same way from its bytes.
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(bytes.size() / 2));
        ASSERT_TRUE(ImageFixtures::Save(std::string("cut") + f.extension, cut));
        ImagePtr cutPath(f.fromPath(std::string("cut") + f.extension));
        ImagePtr cutBytes(f.fromBytes(cut.data(), cut.size()));
        // A cut file may give a picture or nothing, depending on the format; what counts is that
        // both ways agree.
        ASSERT_EQ(cutPath == nullptr, cutBytes == nullptr) << path;
        if (cutPath) {
            EXPECT_EQ(PixelsOf(*cutBytes), PixelsOf(*cutPath)) << path;
        }
        EXPECT_EQ(f.fromBytes(nullptr, 0), nullptr) << path;
    }
    ImageLib::FreeJpeg2000Codec();
}

TEST_F(ImageLibTest, ImagesAreReadFromThePack)
{
    ImageFixtures::Save("pic.tga", ImageFixtures::Tga(1, 1, {0x7F010203u}));
    PakWriter writer;
    // The entry is added with a backslash and in lower case but requested with a slash, capitals
    // and no extension, so the lookup has to bridge all three.
    writer.AddFile("images\\packed.tga", ReadFileBytes("pic.tga"));
    ASSERT_TRUE(writer.WriteToFile("images.pak"));
    // With the loose file gone, only the pack can supply the picture.
    std::filesystem::remove("pic.tga");
    // DecodeImageFile is given no reader, so the pack goes into the process's own instance, not a
    // private one.
    ASSERT_TRUE(PakInterfaceInstance->MountPak("images.pak"));
    ASSERT_EQ(GetPakInterface(), PakInterfaceInstance);
    EXPECT_EQ(FirstPixel("Images/Packed"), 0x7F010203u);
}

}  // namespace
