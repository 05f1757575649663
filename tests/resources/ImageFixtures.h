/*
 * Builds small images from plain pixel, index or sample arrays. The TGA and GIF writers lay out
 * the bytes by hand and return them, leaving the caller to store them with Save; the PNG, JPEG and
 * JPEG 2000 writers hand the data to a library that writes straight to the named path, and return
 * a bool. None of them checks that an array fits the given width and height, so the caller has to
 * size it correctly. No state is kept between calls.
 */
#pragma once
// Writers of small image files for the image tests and the fuzz seeds: TGA and GIF as
// the decoders expect them, PNG and JPEG variants through libpng and libjpeg, and
// JPEG 2000 through OpenJPEG.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

namespace ImageFixtures {

inline bool Save(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // An empty vector counts as written and leaves an empty file. The close below comes first in
    // its condition, so the file is closed even after a short write, and a failed flush on closing
    // also gives false.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// Appends the low 16 bits, low byte first, as both TGA and GIF store them: 300 (0x012C) becomes 2C
// 01.
inline void PutU16(std::vector<uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// 0xAARRGGBB pixels as an uncompressed TGA with the given depth and descriptor.
inline std::vector<uint8_t> Tga(int width, int height, const std::vector<uint32_t>& pixels, int bits = 32,
                                int descriptor = 0x28, int imageType = 2, int idLength = 0)
{
    // These eight bytes, the four 16-bit fields and the two single bytes after them make up the
    // 18-byte TGA header. The zeros declare that there is no colour map.
    std::vector<uint8_t> out = {static_cast<uint8_t>(idLength), 0, static_cast<uint8_t>(imageType), 0, 0, 0, 0, 0};
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<unsigned>(width));
    PutU16(out, static_cast<unsigned>(height));
    out.push_back(static_cast<uint8_t>(bits));
    out.push_back(static_cast<uint8_t>(descriptor));
    out.insert(out.end(), static_cast<size_t>(idLength), 'i');
    for (uint32_t p : pixels) {
        for (int i = 0; i < bits / 8; ++i) {
            // Lowest byte first gives blue, green, red, alpha; at 24 bits the loop stops before
            // alpha. Pixels keep the caller's order, so the descriptor has to state the matching
            // origin.
            out.push_back(static_cast<uint8_t>(p >> (8 * i)));
        }
    }
    return out;
}

// A GIF89a of palette indices (rows top to bottom), stored in pass order when
// interlaced; LZW of literal codes only, with the decoder's code-width rules.
inline std::vector<uint8_t> Gif(int width, int height, const std::vector<uint32_t>& palette,
                                const std::vector<uint8_t>& indices, int transparent = -1, bool interlaced = false,
                                bool localTable = false)
{
    // Finds the smallest power of two that holds the palette: 4 colours give 2 bits, 5 give 3. The
    // size fields below have room for 8 bits at most, so the palette may not exceed 256 colours.
    int bits = 1;
    while ((1 << bits) < static_cast<int>(palette.size())) {
        ++bits;
    }
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    PutU16(out, static_cast<unsigned>(width));
    PutU16(out, static_cast<unsigned>(height));
    auto table = [&]() {
        for (int i = 0; i < (1 << bits); ++i) {
            // The table always has a power-of-two length, so unused entries are filled with black.
            uint32_t c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
            out.push_back(static_cast<uint8_t>(c >> 16));
            out.push_back(static_cast<uint8_t>(c >> 8));
            out.push_back(static_cast<uint8_t>(c));
        }
    };
    out.push_back(static_cast<uint8_t>(localTable ? 0 : (0x80 | (bits - 1))));
    out.push_back(0);
    out.push_back(0);
    if (!localTable) {
        table();
    }
    // A comment extension the decoder skips.
    out.insert(out.end(), {'!', 0xFE, 3, 'h', 'e', 'y', 0});
    if (transparent >= 0) {
        // The 1 sets the transparency flag. This block applies to the image that follows, so it
        // has to come before the image descriptor.
        out.insert(out.end(), {'!', 0xF9, 4, 1, 0, 0, static_cast<uint8_t>(transparent), 0});
    }
    out.push_back(',');
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<unsigned>(width));
    PutU16(out, static_cast<unsigned>(height));
    out.push_back(static_cast<uint8_t>((localTable ? 0x80 | (bits - 1) : 0) | (interlaced ? 0x40 : 0)));
    if (localTable) {
        table();
    }

    std::vector<int> rows;
    if (interlaced) {
        // Each pass starts at its own row and moves by its own step. For 9 rows the order is 0, 8,
        // then 4, then 2, 6, then 1, 3, 5, 7.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int r = start[pass]; r < height; r += step[pass]) {
                rows.push_back(r);
            }
        }
    } else {
        for (int r = 0; r < height; ++r) {
            rows.push_back(r);
        }
    }
    // GIF sets 2 as the smallest LZW code width, even for a two-colour image. The clear code, the
    // end code and the first free table entry follow from it.
    int minimum = bits < 2 ? 2 : bits;
    int clear = 1 << minimum;
    std::vector<uint8_t> stream;
    uint32_t buffer = 0;
    int count = 0;
    auto emit = [&](int code, int size) {
        // Codes are packed from the lowest bit up. At most 7 bits wait between calls, so even a
        // 12-bit code fits the 32-bit buffer.
        buffer |= static_cast<uint32_t>(code) << count;
        count += size;
        while (count >= 8) {
            stream.push_back(static_cast<uint8_t>(buffer));
            buffer >>= 8;
            count -= 8;
        }
    };
    int codeSize = minimum + 1;
    int nextFree = clear + 2;
    bool previous = false;
    emit(clear, codeSize);
    for (int r : rows) {
        for (int x = 0; x < width; ++x) {
            emit(indices[static_cast<size_t>(r) * width + x], codeSize);
            // A decoder adds a table entry for each code after the first one following a clear,
            // though these entries are never used here. The width must grow when the decoder's
            // does: with 4 colours it starts at 3 bits and nextFree at 6; the third index brings
            // nextFree to 8, so the fourth is written with 4 bits.
            if (previous && nextFree < 4096) {
                ++nextFree;
                if (nextFree == (1 << codeSize) && codeSize < 12) {
                    ++codeSize;
                }
            }
            previous = true;
            // Starts the table over before it can reach its 4096 limit. The clear code still goes
            // out at the old width, since the decoder resets only after reading it.
            if (nextFree >= 4000) {
                emit(clear, codeSize);
                codeSize = minimum + 1;
                nextFree = clear + 2;
                previous = false;
            }
        }
    }
    emit(clear + 1, codeSize);
    if (count > 0) {
        stream.push_back(static_cast<uint8_t>(buffer));
    }
    out.push_back(static_cast<uint8_t>(minimum));
    // Image data travels in blocks of up to 255 bytes, each led by its length; the zero byte after
    // the loop ends the chain.
    for (size_t i = 0; i < stream.size(); i += 255) {
        size_t n = std::min<size_t>(255, stream.size() - i);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), stream.begin() + static_cast<ptrdiff_t>(i),
                   stream.begin() + static_cast<ptrdiff_t>(i + n));
    }
    out.push_back(0);
    out.push_back(';');
    return out;
}

// A PNG of raw rows already in the file's layout (bit depth, colour type), optionally
// interlaced, with an optional palette and transparency chunk.
inline bool Png(const std::string& path, int width, int height, int bitDepth, int colourType, bool interlaced,
                const std::vector<uint8_t>& rows, const std::vector<png_color>& palette = {},
                const std::vector<uint8_t>& transparency = {})
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error in the calls below jumps back here with a nonzero value, which frees the
    // structs, closes the file and returns false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, bitDepth, colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    if (!transparency.empty()) {
        png_set_tRNS(png, info, transparency.data(), static_cast<int>(transparency.size()), nullptr);
    }
    png_write_info(png, info);
    // The stride comes from the array, so height must be above zero and rows must hold that many
    // whole rows: 72 bytes over 3 rows give 24 each.
    size_t rowBytes = rows.size() / height;
    std::vector<png_bytep> pointers;
    for (int y = 0; y < height; ++y) {
        pointers.push_back(const_cast<png_bytep>(rows.data() + y * rowBytes));
    }
    // Given all the rows at once, libpng does the Adam7 passes itself, so the caller passes plain
    // rows for interlaced files too.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// A JPEG of the given component count (1 grey, 3 RGB, 4 CMYK) from interleaved samples.
inline bool Jpeg(const std::string& path, int width, int height, int components, const std::vector<uint8_t>& samples)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The error manager has to be in place before the compressor is created, because creation can
    // already report errors through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : (components == 3 ? JCS_RGB : JCS_CMYK);
    // The defaults depend on the input colour space, so that is set first; they also reset the
    // quality, so that is set after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The library advances next_scanline as it takes rows, which moves the offset and ends the
        // loop.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + info.next_scanline * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

// A lossless JPEG 2000 codestream (.j2k) or file (.jp2) of 8-bit RGB samples.
inline bool Jpeg2000(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, bool jp2)
{
    opj_image_cmptparm_t parameters[3];
    std::memset(parameters, 0, sizeof(parameters));
    for (auto& p : parameters) {
        p.dx = 1;
        p.dy = 1;
        p.w = width;
        p.h = height;
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(3, parameters, OPJ_CLRSPC_SRGB);
    if (image == nullptr) {
        return false;
    }
    image->x1 = width;
    image->y1 = height;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < width * height; ++i) {
            // Splits interleaved RGB into one plane per component: green of pixel 2 comes from
            // rgb[7].
            image->comps[c].data[i] = rgb[3 * i + c];
        }
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = 0;  // lossless
    settings.cp_disto_alloc = 1;
    // Two resolutions mean one wavelet split, which takes a 4 by 3 image down to 2 by 2.
    settings.numresolution = 2;
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    bool ok = opj_setup_encoder(codec, &settings, image);
    opj_stream_t* stream = ok ? opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE) : nullptr;
    // The chain stops at the first failing step; the cleanup below runs either way, with the
    // stream destroyed only if it was opened.
    ok = stream != nullptr && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
         opj_end_compress(codec, stream);
    if (stream != nullptr) {
        opj_stream_destroy(stream);
    }
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok;
}

}  // namespace ImageFixtures
