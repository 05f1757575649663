/*
 * Finds image files by path, picks the decoder by extension and can merge a separate alpha picture
 * into the colour one. File lookups go through ForEachCandidate, which turns a path into file
 * names using the kFormats table; a chosen file is read whole through the pack-aware functions and
 * passed to the decoder for its format. Returned images belong to the caller, and null means that
 * nothing could be decoded.
 */
#include "resources/ImageLib.h"

#include "resources/PakFile.h"

#include <algorithm>
#include <vector>

namespace ImageLib {

// Pixels start at zero, transparent black, so a decoder that stops early leaves the rest
// transparent. The sides must have passed ImageSizeAcceptable first.
Image::Image(int width, int height)
    : mWidth(width), mHeight(height), mPixels(new uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)]())
{
}

// The sides are checked before the product, and 64-bit arguments take unsigned library sizes
// without turning them negative.
bool ImageSizeAcceptable(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

namespace {

// The whole file, through the pack-aware file functions; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    PakHandle* file = PakOpen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    uint8_t chunk[4096];
    size_t got = 0;
    // A read may return less than a full chunk; only 0 ends the loop. An empty file therefore
    // succeeds with no bytes.
    while ((got = PakRead(chunk, 1, sizeof(chunk), file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    PakClose(file);
    return true;
}

using BytesLoader = Image* (*)(const uint8_t*, size_t);

Image* LoadFile(const std::string& path, BytesLoader decode)
{
    std::vector<uint8_t> bytes;
    return ReadWholeFile(path, bytes) ? decode(bytes.data(), bytes.size()) : nullptr;
}

}  // namespace

// Each loader has two overloads of one name; the parameter type of LoadFile selects the one that
// takes bytes.
Image* LoadTga(const std::string& path) { return LoadFile(path, &LoadTga); }
Image* LoadJpeg(const std::string& path) { return LoadFile(path, &LoadJpeg); }
Image* LoadPng(const std::string& path) { return LoadFile(path, &LoadPng); }
Image* LoadGif(const std::string& path) { return LoadFile(path, &LoadGif); }
Image* LoadJpeg2000(const std::string& path) { return LoadFile(path, &LoadJpeg2000); }

namespace {

using Loader = Image* (*)(const std::string&);

// One row of the table: load opens a path, decode takes bytes already in memory.
struct Format {
    const char* extension;
    Loader load;
    BytesLoader decode;
};

// The order is the order of preference for a path without an extension: .tga is tried before .jpg.
// The two JPEG 2000 rows must stay next to each other, because DecodeImageFile compares only with
// the decoder it tried last.
const Format kFormats[] = {
    {".tga", &LoadTga, &LoadTga}, {".jpg", &LoadJpeg, &LoadJpeg},         {".png", &LoadPng, &LoadPng},
    {".gif", &LoadGif, &LoadGif}, {".j2k", &LoadJpeg2000, &LoadJpeg2000}, {".jp2", &LoadJpeg2000, &LoadJpeg2000},
};

// Only the first string is lowered, and only its ASCII letters, so the second must already be
// lower case, as the table's extensions are.
bool SameNoCase(const std::string& a, const char* b)
{
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// Accepts both kinds of slash, even mixed in one path; npos when there is none.
size_t LastSeparator(const std::string& path)
{
    size_t back = path.rfind('\\');
    size_t slash = path.rfind('/');
    if (back == std::string::npos) {
        return slash;
    }
    if (slash == std::string::npos) {
        return back;
    }
    return std::max(back, slash);
}

// Calls `tryFormat` with each format `path` may be read as, and its file name, until it
// returns true; false when none did.
template <typename TryFormat>
bool ForEachCandidate(const std::string& path, TryFormat tryFormat)
{
    size_t separator = LastSeparator(path);
    size_t dot = path.rfind('.');
    // A dot inside a directory name is no extension: "v1.2/pic" has none and is tried with each
    // format in turn, while "v1/pic.PNG" yields just "v1/pic.png". An extension not in the table
    // yields no candidate at all.
    bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    std::string base = hasExtension ? path.substr(0, dot) : path;
    std::string extension = hasExtension ? path.substr(dot) : std::string();
    for (const Format& format : kFormats) {
        if (hasExtension && !SameNoCase(extension, format.extension)) {
            continue;
        }
        if (tryFormat(format, base + format.extension)) {
            return true;
        }
    }
    return false;
}

Image* DecodeColour(const std::string& path)
{
    Image* image = nullptr;
    ForEachCandidate(path, [&](const Format& format, const std::string& file) {
        image = format.load(file);
        // A file that is missing or fails to decode lets the next format have its turn.
        return image != nullptr;
    });
    return image;
}

}  // namespace

std::string FindImageFile(const std::string& path)
{
    std::string found;
    ForEachCandidate(path, [&](const Format&, const std::string& file) {
        // Tests only that the file opens, not that it decodes. An empty result means no candidate
        // opened.
        if (!PakFileOpens(file.c_str())) {
            return false;
        }
        found = file;
        return true;
    });
    return found;
}

// The extension includes its dot; an empty one tries the decoders in table order until one accepts
// the bytes.
Image* DecodeImageFile(const uint8_t* data, size_t size, const std::string& extension)
{
    BytesLoader tried = nullptr;
    for (const Format& format : kFormats) {
        // Two extensions name JPEG 2000; its decoder need not see the same bytes twice.
        if ((!extension.empty() && !SameNoCase(extension, format.extension)) || format.decode == tried) {
            continue;
        }
        // Set only for a row that matched, so asking for .jp2 still reaches the decoder after the
        // .j2k row was passed over.
        tried = format.decode;
        if (Image* image = format.decode(data, size)) {
            return image;
        }
    }
    return nullptr;
}

Image* DecodeImageFile(const std::string& path, bool lookForAlpha, uint32_t alphaImageColor)
{
    Image* colour = DecodeColour(path);
    if (!lookForAlpha) {
        return colour;
    }

    Image* alpha = nullptr;
    size_t separator = LastSeparator(path);
    // For "ui/pic" the alpha picture is sought as "ui/_pic", then "ui/pic_", then "ui/pi_", the
    // last replacing the final character. The underscore goes after the directory part, so the
    // search stays in the same folder.
    std::string underscored =
        separator == std::string::npos ? "_" + path : path.substr(0, separator + 1) + "_" + path.substr(separator + 1);
    alpha = DecodeColour(underscored);
    if (alpha == nullptr) {
        alpha = DecodeColour(path + "_");
    }
    if (alpha == nullptr && !path.empty()) {
        alpha = DecodeColour(path.substr(0, path.size() - 1) + "_");
    }

    if (colour != nullptr && alpha != nullptr) {
        // An alpha picture of another size is discarded and the colour picture is returned
        // unchanged.
        if (colour->mWidth == alpha->mWidth && colour->mHeight == alpha->mHeight) {
            size_t count = static_cast<size_t>(colour->mWidth) * static_cast<size_t>(colour->mHeight);
            uint32_t* target = colour->GetPixels();
            const uint32_t* source = alpha->GetPixels();
            for (size_t i = 0; i < count; ++i) {
                // The lowest byte of the alpha picture serves as opacity; in a grey picture all
                // three colour bytes are equal, so it is the grey level.
                target[i] = (target[i] & 0x00FFFFFFu) | ((source[i] & 0xFFu) << 24);
            }
        }
        delete alpha;
        return colour;
    }
    if (alpha != nullptr) {
        // With only an alpha picture, each pixel takes the given colour: 0xFF808080 with 0xFFFFFF
        // becomes 0x80FFFFFF.
        uint32_t rgb = alphaImageColor & 0x00FFFFFFu;
        size_t count = static_cast<size_t>(alpha->mWidth) * static_cast<size_t>(alpha->mHeight);
        uint32_t* pixels = alpha->GetPixels();
        for (size_t i = 0; i < count; ++i) {
            pixels[i] = ((pixels[i] & 0xFFu) << 24) | rgb;
        }
        return alpha;
    }
    return colour;
}

}  // namespace ImageLib
