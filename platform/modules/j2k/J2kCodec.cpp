// The JPEG 2000 codec module: opens a .j2k codestream or a .jp2 file through the
// caller's read and seek callbacks (or by file name), reports its size and decodes it
// into 32-bit blue, green, red, alpha pixels. The entry points and their arguments are
// those the image loader looks up; the decoding is OpenJPEG's.
#include <openjpeg.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define J2K_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kVersion = 0x120000;

// Failures are negative, success is 0; a code added here needs a text in J2K_getErrorStr.
enum ErrorCode {
    J2K_SUCCESS = 0,
    J2K_ERR_ARGUMENT = -1,
    J2K_ERR_READ = -2,
    J2K_ERR_FORMAT = -3,
    J2K_ERR_DECODE = -4,
    J2K_ERR_UNSUPPORTED = -5,
    J2K_ERR_BUFFER = -6,
};

// One per thread, so J2K_getLastError must be asked on the thread whose call failed.
thread_local int gLastError = J2K_SUCCESS;

// Hands the code back, so an entry point can record and return it in one statement.
int Fail(int code)
{
    gLastError = code;
    return code;
}

// Largest image decoded, per side and in pixels.
constexpr uint32_t kMaxSide = 16384;
// 8192 x 8192 just fits, while 16384 x 16384 passes the side limit yet is refused by this one.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

// A read position over bytes owned by the J2KImage. The callbacks keep `position` at or below the
// size, so subtracting it to find what is left can't wrap.
struct MemoryStream {
    const std::vector<uint8_t>* bytes;
    size_t position;
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    size_t left = s->bytes->size() - s->position;
    if (left == 0) {
        // OpenJPEG takes -1, not 0, as the end of the stream.
        return static_cast<OPJ_SIZE_T>(-1);
    }
    size_t n = count < left ? count : left;
    std::memcpy(buffer, s->bytes->data() + s->position, n);
    s->position += n;
    return n;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    if (count < 0) {
        // Backward skips stop at the start and report the distance really moved: from position 10,
        // a skip of -30 goes to 0 and returns -10.
        OPJ_OFF_T back = static_cast<OPJ_OFF_T>(s->position) < -count ? static_cast<OPJ_OFF_T>(s->position) : -count;
        s->position -= static_cast<size_t>(back);
        return -back;
    }
    size_t left = s->bytes->size() - s->position;
    // Forward skips are cut at the end in the same way: 30 from position 90 of 100 moves and
    // returns 10.
    size_t n = static_cast<uint64_t>(count) < left ? static_cast<size_t>(count) : left;
    s->position += n;
    return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL StreamSeek(OPJ_OFF_T position, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    // The position just past the last byte is allowed; a refused seek leaves the position where it
    // was.
    if (position < 0 || static_cast<uint64_t>(position) > s->bytes->size()) {
        return OPJ_FALSE;
    }
    s->position = static_cast<size_t>(position);
    return OPJ_TRUE;
}

// Swallows the library's messages; callers learn of failures through the return codes.
void Quiet(const char*, void*) {}

// What a handle points to. The compressed file is kept whole, as each J2K_Decode starts again from
// it and may ask for another level. The sizes are those of the full image, taken from the header.
struct J2KImage {
    std::vector<uint8_t> bytes;
    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t components = 0;
};

// Goes by the leading bytes, because OpenJPEG has to be told the format when the codec is created.
// Input too short for either signature is refused.
bool DetectFormat(J2KImage& image)
{
    static const uint8_t kJp2Box[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    static const uint8_t kCodestream[4] = {0xFF, 0x4F, 0xFF, 0x51};
    if (image.bytes.size() >= 12 && std::memcmp(image.bytes.data(), kJp2Box, 12) == 0) {
        image.format = OPJ_CODEC_JP2;
    } else if (image.bytes.size() >= 4 && std::memcmp(image.bytes.data(), kCodestream, 4) == 0) {
        image.format = OPJ_CODEC_J2K;
    } else {
        return false;
    }
    return true;
}

// Runs the decoder up to the header (and, when `pixels` is set, through the whole
// image); the caller destroys what is returned in `out`.
bool Decode(const J2KImage& source, int reduce, bool wholeImage, opj_image_t** out)
{
    *out = nullptr;
    // A fresh position for each call, so repeated decodes start at the first byte. It can live on
    // the stack because the stream is destroyed before this function returns.
    MemoryStream memory{&source.bytes, 0};
    opj_stream_t* stream = opj_stream_create(64 * 1024, OPJ_TRUE);
    if (stream == nullptr) {
        return false;
    }
    // The null is the free function: the bytes stay the image's.
    opj_stream_set_user_data(stream, &memory, nullptr);
    opj_stream_set_user_data_length(stream, source.bytes.size());
    opj_stream_set_read_function(stream, &StreamRead);
    opj_stream_set_skip_function(stream, &StreamSkip);
    opj_stream_set_seek_function(stream, &StreamSeek);

    opj_codec_t* codec = opj_create_decompress(source.format);
    // `ok` carries the first failure down to the shared cleanup, so no step after this returns
    // early and leaks the stream or codec.
    bool ok = codec != nullptr;
    if (ok) {
        opj_set_info_handler(codec, &Quiet, nullptr);
        opj_set_warning_handler(codec, &Quiet, nullptr);
        opj_set_error_handler(codec, &Quiet, nullptr);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        // Leaves out that many of the highest resolution levels; 1 halves each side.
        parameters.cp_reduce = static_cast<OPJ_UINT32>(reduce);
        ok = opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, out);
    }
    if (ok && *out != nullptr) {
        opj_image_t* image = *out;
        // The limits are tested between the header and the pixels, so an oversized image is
        // refused before the costly part. The unsigned differences would wrap if the corners were
        // swapped, which the comparisons of x1 with x0 and y1 with y0 catch.
        uint64_t w = image->x1 - image->x0;
        uint64_t h = image->y1 - image->y0;
        ok = image->x1 > image->x0 && image->y1 > image->y0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels &&
             image->numcomps >= 1;
    }
    if (ok && wholeImage) {
        ok = opj_decode(codec, stream, *out) && opj_end_decompress(codec, stream);
    }
    if (codec != nullptr) {
        opj_destroy_codec(codec);
    }
    opj_stream_destroy(stream);
    // On failure nothing is handed over, so callers destroy the image only after true.
    if (!ok && *out != nullptr) {
        opj_image_destroy(*out);
        *out = nullptr;
    }
    return ok;
}

// Takes over `image`: it becomes the handle, or is deleted on failure. Only the header is decoded
// here. An empty file, an unknown format and a size past the limits all give J2K_ERR_FORMAT.
void* Open(J2KImage* image)
{
    opj_image_t* header = nullptr;
    if (!DetectFormat(*image) || !Decode(*image, 0, false, &header)) {
        delete image;
        Fail(J2K_ERR_FORMAT);
        return nullptr;
    }
    image->width = header->x1 - header->x0;
    image->height = header->y1 - header->y0;
    image->components = header->numcomps;
    opj_image_destroy(header);
    gLastError = J2K_SUCCESS;
    return image;
}

// The caller fills this record, so the order and signatures of the pointers must stay as they are.
// The file remains the caller's to close: J2K_OpenCustom calls only `read` and `seek`.
struct J2K_Callbacks {
    int (*read)(void* buffer, int count, void* file);
    int (*seek)(void* file, int position);
    void (*close)(void* file);
};

// Brings a component value to 0 to 255. Signed values are first moved up by half their range, so
// 8-bit -128 becomes 0; then the precision is shifted to 8 bits, 12-bit 4095 giving 255 and 4-bit
// 5 giving 80.
uint8_t To8Bits(int32_t value, const opj_image_comp_t& component)
{
    int64_t v = value;
    if (component.sgnd && component.prec > 0) {
        v += int64_t{1} << (component.prec - 1);
    }
    int precision = static_cast<int>(component.prec);
    if (precision > 8) {
        v >>= (precision - 8);
    } else if (precision < 8 && precision > 0) {
        v <<= (8 - precision);
    }
    // Clamped because a plain cast would turn 256 into 0.
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

J2K_EXPORT int J2K_getVersion() { return kVersion; }

// `callbackRecord` points to a J2K_Callbacks record of the caller's.
J2K_EXPORT void* J2K_OpenCustom(void* callbackRecord, void* file)
{
    auto* callbacks = static_cast<J2K_Callbacks*>(callbackRecord);
    if (callbacks == nullptr || callbacks->read == nullptr) {
        Fail(J2K_ERR_ARGUMENT);
        return nullptr;
    }
    auto* image = new J2KImage();
    // Seeking is optional; without it, reading begins wherever the file stands.
    if (callbacks->seek != nullptr) {
        callbacks->seek(file, 0);
    }
    uint8_t chunk[16384];
    for (;;) {
        int got = callbacks->read(chunk, static_cast<int>(sizeof(chunk)), file);
        // Zero and negative counts both end the reading, and Open judges what has arrived.
        if (got <= 0) {
            break;
        }
        // A count above what was asked for would make the insert read past `chunk`.
        if (got > static_cast<int>(sizeof(chunk))) {
            delete image;
            Fail(J2K_ERR_READ);
            return nullptr;
        }
        image->bytes.insert(image->bytes.end(), chunk, chunk + got);
    }
    // The data is all in memory by now, so later calls on the handle don't need the caller's file.
    return Open(image);
}

J2K_EXPORT void* J2K_OpenFile(const char* path)
{
    if (path == nullptr) {
        Fail(J2K_ERR_ARGUMENT);
        return nullptr;
    }
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        Fail(J2K_ERR_READ);
        return nullptr;
    }
    auto* image = new J2KImage();
    uint8_t chunk[16384];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        image->bytes.insert(image->bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    return Open(image);
}

// Null does nothing; any other handle is dead after this.
J2K_EXPORT void J2K_Close(void* image) { delete static_cast<J2KImage*>(image); }

J2K_EXPORT int J2K_GetInfo(void* handle, int* width, int* height, int* components)
{
    auto* image = static_cast<J2KImage*>(handle);
    if (image == nullptr) {
        return Fail(J2K_ERR_ARGUMENT);
    }
    // Each output is optional, and the values were stored at open, so nothing is decoded here.
    if (width != nullptr) {
        *width = static_cast<int>(image->width);
    }
    if (height != nullptr) {
        *height = static_cast<int>(image->height);
    }
    if (components != nullptr) {
        *components = static_cast<int>(image->components);
    }
    return J2K_SUCCESS;
}

// Works from the stored size alone: width 1001 at level 2 is (1001 + 3) >> 2 = 251. The sums are
// 64-bit, so a shift of up to 31 can't overflow them.
J2K_EXPORT int J2K_GetResolutionDimensions(void* handle, int resolution, int* width, int* height)
{
    auto* image = static_cast<J2KImage*>(handle);
    if (image == nullptr || resolution < 0 || resolution > 31 || width == nullptr || height == nullptr) {
        return Fail(J2K_ERR_ARGUMENT);
    }
    // Each level halves the size, rounding up.
    *width = static_cast<int>((uint64_t{image->width} + (uint64_t{1} << resolution) - 1) >> resolution);
    *height = static_cast<int>((uint64_t{image->height} + (uint64_t{1} << resolution) - 1) >> resolution);
    return J2K_SUCCESS;
}

// Options: "bpp=4" (four bytes per pixel: blue, green, red, alpha; the only layout)
// and "rl=N" (resolution level, 0 full size). The caller's buffer of *size bytes
// receives rows *pitch bytes apart.
J2K_EXPORT int J2K_Decode(void* handle, unsigned char** buffer, int* size, const char* options, int* pitch)
{
    auto* image = static_cast<J2KImage*>(handle);
    if (image == nullptr || buffer == nullptr || *buffer == nullptr || size == nullptr || pitch == nullptr) {
        return Fail(J2K_ERR_ARGUMENT);
    }
    int bpp = 4;
    int level = 0;
    std::string text = options != nullptr ? options : "";
    size_t start = 0;
    // For "bpp=4,rl=2" the first pass ends at the comma at 5 and the next starts at 6. Unknown
    // options are passed over. atoi gives 0 for text that is no number, which is refused for bpp
    // but means full size for rl.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string option = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (option.rfind("bpp=", 0) == 0) {
            bpp = std::atoi(option.c_str() + 4);
        } else if (option.rfind("rl=", 0) == 0) {
            level = std::atoi(option.c_str() + 3);
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    if (bpp != 4 || level < 0 || level > 31) {
        return Fail(J2K_ERR_UNSUPPORTED);
    }

    opj_image_t* decoded = nullptr;
    if (!Decode(*image, level, true, &decoded)) {
        return Fail(J2K_ERR_DECODE);
    }
    int result = J2K_SUCCESS;
    uint32_t components = decoded->numcomps;
    // Component sizes are already reduced by the level, so the buffer has to hold only the smaller
    // image.
    uint32_t width = decoded->comps[0].w;
    uint32_t height = decoded->comps[0].h;
    // One index serves all components below, so each must match the first in size. The precision
    // limits keep the shifts in To8Bits in range.
    for (uint32_t c = 0; c < components && result == J2K_SUCCESS; ++c) {
        const opj_image_comp_t& comp = decoded->comps[c];
        // Subsampled components are not expanded here.
        if (comp.w != width || comp.h != height || comp.data == nullptr || comp.prec == 0 || comp.prec > 31) {
            result = J2K_ERR_UNSUPPORTED;
        }
    }
    uint64_t rowBytes = uint64_t{width} * 4;
    // A full pitch is counted for the last row too: 640 x 480 at pitch 2560 needs 1228800 bytes.
    // The pitch may exceed the row, and the bytes between rows are left untouched.
    if (result == J2K_SUCCESS && (*pitch < 0 || static_cast<uint64_t>(*pitch) < rowBytes || *size < 0 ||
                                  static_cast<uint64_t>(*size) < uint64_t(*pitch) * height)) {
        result = J2K_ERR_BUFFER;
    }
    if (result == J2K_SUCCESS) {
        for (uint32_t y = 0; y < height; ++y) {
            uint8_t* row = *buffer + static_cast<size_t>(y) * static_cast<size_t>(*pitch);
            for (uint32_t x = 0; x < width; ++x) {
                size_t i = static_cast<size_t>(y) * width + x;
                // Opaque unless the image brings alpha. One component is grey, two are grey and
                // alpha, three or four are red, green, blue and alpha; further ones are ignored.
                uint8_t r, g, b, a = 0xFF;
                if (components >= 3) {
                    r = To8Bits(decoded->comps[0].data[i], decoded->comps[0]);
                    g = To8Bits(decoded->comps[1].data[i], decoded->comps[1]);
                    b = To8Bits(decoded->comps[2].data[i], decoded->comps[2]);
                    if (components >= 4) {
                        a = To8Bits(decoded->comps[3].data[i], decoded->comps[3]);
                    }
                } else {
                    r = g = b = To8Bits(decoded->comps[0].data[i], decoded->comps[0]);
                    if (components == 2) {
                        a = To8Bits(decoded->comps[1].data[i], decoded->comps[1]);
                    }
                }
                row[4 * x] = b;
                row[4 * x + 1] = g;
                row[4 * x + 2] = r;
                row[4 * x + 3] = a;
            }
        }
    }
    // Reached with an unsupported layout or a small buffer as well, so the decoded image is freed
    // either way.
    opj_image_destroy(decoded);
    return result == J2K_SUCCESS ? (gLastError = J2K_SUCCESS) : Fail(result);
}

J2K_EXPORT int J2K_getLastError() { return gLastError; }

// The texts are string literals, so the caller must not free them.
J2K_EXPORT const char* J2K_getErrorStr(int code)
{
    switch (code) {
    case J2K_SUCCESS: return "no error";
    case J2K_ERR_ARGUMENT: return "invalid argument";
    case J2K_ERR_READ: return "the image could not be read";
    case J2K_ERR_FORMAT: return "not a JPEG 2000 image";
    case J2K_ERR_DECODE: return "the image could not be decoded";
    case J2K_ERR_UNSUPPORTED: return "unsupported image layout or option";
    case J2K_ERR_BUFFER: return "the output buffer is too small";
    default: return "unknown error";
    }
}
