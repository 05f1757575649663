// Images written by another encoder (ImageMagick's convert) decode to the pixels they
// were made from. The fixtures are made at test time from a raw RGBA source written
// here; the test is skipped when convert is not installed.
#include "resources/ImageLib.h"

#include "ResourcesTestFolder.h"

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using ImagePtr = std::unique_ptr<ImageLib::Image>;

// Runs convert with a fixed argument vector (no shell), its output discarded; true when
// it exits with success.
bool RunConvert(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "convert");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int error = posix_spawnp(&child, "convert", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Source {
    int width;
    int height;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB

    std::vector<uint8_t> RawRgba() const
    {
        std::vector<uint8_t> bytes;
        for (uint32_t p : pixels) {
            bytes.push_back(static_cast<uint8_t>(p >> 16));
            bytes.push_back(static_cast<uint8_t>(p >> 8));
            bytes.push_back(static_cast<uint8_t>(p));
            bytes.push_back(static_cast<uint8_t>(p >> 24));
        }
        return bytes;
    }
    std::string Size() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// A gradient in every channel with alpha levels 255, 0, 128 and 64.
Source Gradient(int width, int height)
{
    static const uint32_t kAlpha[] = {255, 0, 128, 64};
    Source source{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t r = static_cast<uint32_t>(x * 19) & 0xFF;
            uint32_t g = static_cast<uint32_t>(y * 37) & 0xFF;
            uint32_t b = static_cast<uint32_t>(x * y * 5 + 3) & 0xFF;
            source.pixels.push_back((kAlpha[(x + y) % 4] << 24) | (r << 16) | (g << 8) | b);
        }
    }
    return source;
}

class ImageLibOtherEncoderTest : public ResourcesTestFolder {
protected:
    void SetUp() override
    {
        ResourcesTestFolder::SetUp();
        // A stand-in named convert that is not ImageMagick fails this too.
        if (!RunConvert({"-version"}))
            GTEST_SKIP() << "ImageMagick's convert is not installed; scripts/deps installs it";
    }

    // Writes the source as raw RGBA and converts it with `options` into `target`.
    static void Make(const Source& source, const std::vector<std::string>& options, const std::string& target)
    {
        WriteFile("source.rgba", source.RawRgba());
        std::vector<std::string> arguments = {"-size", source.Size(), "-depth", "8", "rgba:source.rgba"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(target);
        ASSERT_TRUE(RunConvert(arguments)) << "convert could not write " << target;
    }

    static std::vector<uint32_t> Decode(const std::string& path, const Source& source)
    {
        ImagePtr image(ImageLib::DecodeImageFile(path, false));
        if (!image || image->GetWidth() != source.width || image->GetHeight() != source.height)
            return {};
        return std::vector<uint32_t>(image->GetPixels(), image->GetPixels() + source.pixels.size());
    }
};

TEST_F(ImageLibOtherEncoderTest, LosslessFormatsGiveTheSourcePixels)
{
    const Source gradient = Gradient(13, 7);
    // GIF keeps one transparent index: its source is opaque or fully clear, and a clear
    // pixel decodes as transparent black.
    Source binary = gradient;
    std::vector<uint32_t> binaryDecoded;
    for (uint32_t& p : binary.pixels) {
        p = (p >> 24) >= 128 ? (p | 0xFF000000u) : (p & 0x00FFFFFFu);
        binaryDecoded.push_back((p >> 24) != 0 ? p : 0u);
    }

    struct Case {
        const char* what;
        const Source& source;
        std::vector<std::string> options;
        std::string file;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"PNG, 8-bit RGBA", gradient, {}, "PNG32:rgba8.png", gradient.pixels},
        {"PNG, 16-bit RGBA", gradient, {"-depth", "16"}, "PNG64:rgba16.png", gradient.pixels},
        {"PNG, interlaced", gradient, {"-interlace", "PNG"}, "PNG32:interlaced.png", gradient.pixels},
        {"GIF with a palette", binary, {"+dither"}, "GIF:palette.gif", binaryDecoded},
        {"TGA, uncompressed", gradient, {"-compress", "None", "-orient", "TopLeft"}, "TGA:plain.tga", gradient.pixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.source, c.options, c.file);
        std::string path = c.file.substr(c.file.find(':') + 1);
        EXPECT_EQ(Decode(path, c.source), c.expected);
    }
}

TEST_F(ImageLibOtherEncoderTest, JpegOfAFlatColourStaysWithinAFewLevels)
{
    // JPEG is lossy: each channel may move a little, nothing more.
    const uint32_t colour = 0xFFC86432u;
    Source flat{16, 16, std::vector<uint32_t>(256, colour)};
    Make(flat, {"-quality", "95"}, "JPEG:flat.jpg");
    std::vector<uint32_t> pixels = Decode("flat.jpg", flat);
    ASSERT_EQ(pixels.size(), flat.pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_EQ(pixels[i] >> 24, 0xFFu) << "pixel " << i;
        for (int shift : {16, 8, 0}) {
            int got = static_cast<int>((pixels[i] >> shift) & 0xFF);
            int want = static_cast<int>((colour >> shift) & 0xFF);
            EXPECT_LE(std::abs(got - want), 3) << "pixel " << i << " channel shift " << shift;
        }
    }
}

}  // namespace
