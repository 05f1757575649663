/*
 * Decodes PNG bytes held in memory into an Image and writes an Image to a PNG file, both through
 * libpng. Each direction has a state struct that lives in the public function and a helper that
 * holds the setjmp. A libpng error jumps back into the helper, which returns false, and the public
 * function then destroys the libpng structs and whatever else the state holds. In both helpers the
 * jump target must be set before any other libpng call.
 */
#include "resources/ImageLib.h"

#include "platform/files.h"

#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

namespace ImageLib {

namespace {

// Everything that must outlive a longjmp lives here, outside the setjmp frame's locals.
struct PngReadState {
    // Borrowed from the caller of LoadPng. position never passes size, which PngReadData relies on
    // when it subtracts.
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    Image* image = nullptr;
    std::vector<png_bytep> rows;
};

// libpng's read callback. With size 100 and position 96, a request for 8 bytes finds 4 left and
// ends in png_error, which does not return, so the copy is never reached.
void PngReadData(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (state->size - state->position < length) {
        png_error(png, "Read Error");
    }
    std::memcpy(data, state->data + state->position, length);
    state->position += length;
}

// Must not return, because libpng does not expect to continue after an error. The jump lands in
// the setjmp of DecodePng or EncodePng; the message is dropped.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void PngWarning(png_structp, png_const_charp) {}

// The decoding itself, kept free of objects with destructors so that libpng's longjmp
// leaves nothing behind; `state` owns what was allocated.
bool DecodePng(PngReadState& state)
{
    // Zero on the direct call, non-zero when PngError jumps here from a later libpng call.
    if (setjmp(png_jmpbuf(state.png))) {
        return false;
    }
    png_set_user_limits(state.png, kMaxImageSide, kMaxImageSide);
    png_set_read_fn(state.png, &state, &PngReadData);
    png_read_info(state.png, state.info);

    png_uint_32 width = png_get_image_width(state.png, state.info);
    png_uint_32 height = png_get_image_height(state.png, state.info);
    // The side limits alone do not bound the memory: 16384 x 16384 is 2^28 pixels, four times
    // kMaxImagePixels.
    if (!ImageSizeAcceptable(width, height)) {
        return false;
    }
    // Everything to 8-bit blue, green, red, alpha: palettes, low bit depths and
    // transparency chunks expanded, 16-bit channels reduced, grey made RGB, alpha
    // filled with 0xFF where the file has none, and all passes of an interlaced file.
    png_set_expand(state.png);
    png_set_strip_16(state.png);
    png_set_filler(state.png, 0xFF, PNG_FILLER_AFTER);
    png_set_gray_to_rgb(state.png);
    png_set_bgr(state.png);
    png_set_interlace_handling(state.png);
    // Applies the transformations requested above, so the row size asked for next is that of the
    // converted pixels. Rows are laid width * 4 bytes apart, and a larger row would overrun the
    // image.
    png_read_update_info(state.png, state.info);
    if (png_get_rowbytes(state.png, state.info) != static_cast<size_t>(width) * 4) {
        return false;
    }

    // Stored in the state at once, so that LoadPng can delete it if a later read jumps out.
    state.image = new Image(static_cast<int>(width), static_cast<int>(height));
    state.rows.resize(height);
    auto* bytes = reinterpret_cast<png_bytep>(state.image->GetPixels());
    for (png_uint_32 y = 0; y < height; ++y) {
        state.rows[y] = bytes + static_cast<size_t>(y) * width * 4;
    }
    png_read_image(state.png, state.rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels still counts as a failure.
    png_read_end(state.png, nullptr);
    return true;
}

}  // namespace

// The caller owns the returned image. Null data becomes size 0, so the first read fails and the
// result is null.
Image* LoadPng(const uint8_t* data, size_t size)
{
    PngReadState state;
    state.data = data;
    state.size = data != nullptr ? size : 0;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngError, &PngWarning);
    if (state.png != nullptr) {
        state.info = png_create_info_struct(state.png);
    }
    bool decoded = state.info != nullptr && DecodePng(state);
    // Runs on success and failure alike, and does nothing when the read struct was never created.
    png_destroy_read_struct(&state.png, &state.info, nullptr);
    if (!decoded) {
        delete state.image;
        return nullptr;
    }
    // Bytes blue, green, red, alpha are the little-endian form of 0xAARRGGBB.
    return state.image;
}

namespace {

struct PngWriteState {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
};

// Needs a non-empty image and an open file; SavePng checks both and closes the file afterwards.
bool EncodePng(PngWriteState& state, const Image* image)
{
    if (setjmp(png_jmpbuf(state.png))) {
        return false;
    }
    png_init_io(state.png, state.file);
    png_set_IHDR(state.png, state.info, static_cast<png_uint_32>(image->mWidth),
                 static_cast<png_uint_32>(image->mHeight), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significant{};
    significant.red = 8;
    significant.green = 8;
    significant.blue = 8;
    significant.alpha = 8;
    png_set_sBIT(state.png, state.info, &significant);
    png_write_info(state.png, state.info);
    // The pixels lie in memory as blue, green, red, alpha, while PNG stores red first.
    png_set_bgr(state.png);
    state.rows.resize(static_cast<size_t>(image->mHeight));
    auto* bytes = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(image->GetPixels()));
    for (int y = 0; y < image->mHeight; ++y) {
        state.rows[static_cast<size_t>(y)] = bytes + static_cast<size_t>(y) * image->mWidth * 4;
    }
    png_write_image(state.png, state.rows.data());
    png_write_end(state.png, state.info);
    return true;
}

}  // namespace

// Opening with "wb" empties an existing file before encoding begins, so a false result does not
// mean the old content is still there.
bool SavePng(const std::string& path, const Image* image)
{
    if (image == nullptr || image->GetPixels() == nullptr || image->mWidth <= 0 || image->mHeight <= 0) {
        return false;
    }
    PngWriteState state;
    state.file = PlatformOpenFile(path.c_str(), "wb");
    if (state.file == nullptr) {
        return false;
    }
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngError, &PngWarning);
    if (state.png != nullptr) {
        state.info = png_create_info_struct(state.png);
    }
    bool written = state.info != nullptr && EncodePng(state, image);
    png_destroy_write_struct(&state.png, &state.info);
    // Closing flushes buffered bytes, so a full disk may show only here; that is why its result
    // counts.
    bool closed = std::fclose(state.file) == 0;
    return written && closed;
}

}  // namespace ImageLib
