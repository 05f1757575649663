/*
 * Decodes JPEG bytes held in memory into an Image of opaque 32-bit pixels, and writes an Image out
 * as a JPEG file, both through libjpeg. Loading and saving follow one pattern: an outer function
 * sets up the error manager and creates the library object, an inner one arms the jump target and
 * runs the library calls in order, and the outer one then destroys the object whether that worked
 * or not. A fatal library error jumps back into the inner function, which returns false.
 */
#include "resources/ImageLib.h"

#include "platform/files.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

// The library's headers expect the standard stream declarations first.
#include <jerror.h>
#include <jpeglib.h>

namespace ImageLib {

namespace {

struct JpegErrorManager {
    // Must stay the first member: the library knows only this part, and JpegErrorExit casts its
    // address back to the whole record.
    jpeg_error_mgr base;
    jmp_buf jump;
};

// Reports the library's message through its error manager, then leaves the loader.
void JpegErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    // The library requires that error_exit does not return. The jump lands in the setjmp of
    // DecodeJpeg or EncodeJpeg, whose frame is still live while the library runs.
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// The file's bytes, handed to the library whole; past their end, an end-of-image marker.
struct JpegSource {
    // First for the same reason as in the error manager: the callbacks cast info->src back to
    // JpegSource.
    jpeg_source_mgr base;
    const uint8_t* data;
    size_t size;
    // True once the real bytes have been handed out; each later refill gives the two marker bytes.
    bool consumed;
    bool startOfFile;
    JOCTET endOfImage[2];
};

void JpegInitSource(j_decompress_ptr info) { reinterpret_cast<JpegSource*>(info->src)->startOfFile = true; }

// Called when the library has used up its buffer. The first call hands over all the bytes at once;
// a later call means the data ended early, which is a warning and not an error, so the rows
// decoded so far are kept. Empty input has nothing to decode and leaves through JpegErrorExit.
boolean JpegFillInput(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    if (source->consumed || source->size == 0) {
        if (source->startOfFile) {
            ERREXIT(info, JERR_INPUT_EMPTY);
        }
        // A cut file ends as if its end-of-image marker were there.
        WARNMS(info, JWRN_JPEG_EOF);
        // The marker lives in the source record because the library reads it after this function
        // has returned.
        source->endOfImage[0] = 0xFF;
        source->endOfImage[1] = JPEG_EOI;
        source->base.next_input_byte = source->endOfImage;
        source->base.bytes_in_buffer = 2;
    } else {
        source->base.next_input_byte = source->data;
        source->base.bytes_in_buffer = source->size;
        source->consumed = true;
    }
    source->startOfFile = false;
    return TRUE;
}

void JpegSkipInput(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    if (count <= 0) {
        return;
    }
    // A skip may run past the real data. With 10 bytes left and a count of 12, the refill supplies
    // the 2 marker bytes, the remaining count of 2 no longer exceeds the buffer, and the skip ends
    // with it empty.
    while (count > static_cast<long>(source->base.bytes_in_buffer)) {
        count -= static_cast<long>(source->base.bytes_in_buffer);
        JpegFillInput(info);
    }
    source->base.next_input_byte += count;
    source->base.bytes_in_buffer -= static_cast<size_t>(count);
}

void JpegTermSource(j_decompress_ptr) {}

void JpegSourceAttach(j_decompress_ptr info, JpegSource* source, const uint8_t* data, size_t size)
{
    source->base.init_source = &JpegInitSource;
    source->base.fill_input_buffer = &JpegFillInput;
    source->base.skip_input_data = &JpegSkipInput;
    source->base.resync_to_restart = &jpeg_resync_to_restart;
    source->base.term_source = &JpegTermSource;
    // An empty buffer makes the library's first read call JpegFillInput, which supplies the data.
    source->base.bytes_in_buffer = 0;
    source->base.next_input_byte = nullptr;
    source->data = data;
    source->size = data != nullptr ? size : 0;
    source->consumed = false;
    source->startOfFile = true;
    info->src = &source->base;
}

// Everything the decoder allocates lives here, so a longjmp out of the library leaves
// nothing behind.
struct JpegReadState {
    jpeg_decompress_struct info{};
    JpegErrorManager error{};
    JpegSource source{};
    Image* image = nullptr;
    std::vector<JSAMPLE> row;
};

bool DecodeJpeg(JpegReadState& state)
{
    // Reached a second time, with a nonzero result, after a fatal error. What must outlive the
    // jump is kept in state, since locals changed after setjmp may have lost their values.
    if (setjmp(state.error.jump)) {
        return false;
    }
    jpeg_read_header(&state.info, TRUE);
    // Grey and three-component colour only: CMYK and other layouts are refused.
    if (state.info.num_components != 1 && state.info.num_components != 3) {
        return false;
    }
    if (state.info.jpeg_color_space == JCS_CMYK || state.info.jpeg_color_space == JCS_YCCK) {
        return false;
    }
    // The output space has to be chosen between reading the header and starting decompression.
    state.info.out_color_space = state.info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Refuses oversized pictures before the library allocates its working memory for them.
    if (!ImageSizeAcceptable(state.info.image_width, state.info.image_height)) {
        return false;
    }
    jpeg_start_decompress(&state.info);
    // Starting decompression settles the output layout, and the buffers below are sized from it,
    // so it is checked again.
    int components = state.info.output_components;
    if ((components != 1 && components != 3) ||
        !ImageSizeAcceptable(state.info.output_width, state.info.output_height)) {
        return false;
    }
    int width = static_cast<int>(state.info.output_width);
    int height = static_cast<int>(state.info.output_height);
    // Stored in state at once, so that LoadJpeg can delete it if a later library call jumps out.
    state.image = new Image(width, height);
    state.row.resize(static_cast<size_t>(width) * components);
    uint32_t* pixels = state.image->GetPixels();
    while (state.info.output_scanline < state.info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        int y = static_cast<int>(state.info.output_scanline);
        JSAMPROW rows[1] = {state.row.data()};
        if (jpeg_read_scanlines(&state.info, rows, 1) != 1) {
            return false;
        }
        uint32_t* target = pixels + static_cast<size_t>(y) * width;
        const JSAMPLE* p = state.row.data();
        for (int x = 0; x < width; ++x) {
            uint32_t r, g, b;
            if (components == 1) {
                r = g = b = p[x];
            } else {
                r = p[3 * x];
                g = p[3 * x + 1];
                b = p[3 * x + 2];
            }
            // Samples 0x12, 0x34, 0x56 become 0xFF123456.
            target[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&state.info);
    return true;
}

}  // namespace

Image* LoadJpeg(const uint8_t* data, size_t size)
{
    auto state = std::make_unique<JpegReadState>();
    // The error manager comes before creation, which can already report errors; the source comes
    // after it, because creation clears the object.
    state->info.err = jpeg_std_error(&state->error.base);
    state->error.base.error_exit = &JpegErrorExit;
    jpeg_create_decompress(&state->info);
    JpegSourceAttach(&state->info, &state->source, data, size);
    bool decoded = DecodeJpeg(*state);
    jpeg_destroy_decompress(&state->info);
    if (!decoded) {
        delete state->image;
        return nullptr;
    }
    // The caller owns the returned image.
    return state->image;
}

namespace {

struct JpegWriteState {
    jpeg_compress_struct info{};
    JpegErrorManager error{};
    std::vector<JSAMPLE> row;
};

bool EncodeJpeg(JpegWriteState& state, FILE* file, const Image* image)
{
    if (setjmp(state.error.jump)) {
        return false;
    }
    // The steps below depend on their order: the defaults are derived from the input colour space,
    // the quality replaces tables the defaults set up, and both must be in place before
    // compression starts.
    jpeg_stdio_dest(&state.info, file);
    state.info.image_width = static_cast<JDIMENSION>(image->mWidth);
    state.info.image_height = static_cast<JDIMENSION>(image->mHeight);
    state.info.input_components = 3;
    state.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&state.info);
    jpeg_set_quality(&state.info, 80, TRUE);
    jpeg_start_compress(&state.info, TRUE);
    state.row.resize(static_cast<size_t>(image->mWidth) * 3);
    const uint32_t* pixels = image->GetPixels();
    while (state.info.next_scanline < state.info.image_height) {
        const uint32_t* source = pixels + static_cast<size_t>(state.info.next_scanline) * image->mWidth;
        for (int x = 0; x < image->mWidth; ++x) {
            // The alpha byte is dropped: 0x80102030 is stored as 0x10, 0x20, 0x30.
            state.row[3 * x] = static_cast<JSAMPLE>(source[x] >> 16);
            state.row[3 * x + 1] = static_cast<JSAMPLE>(source[x] >> 8);
            state.row[3 * x + 2] = static_cast<JSAMPLE>(source[x]);
        }
        JSAMPROW rows[1] = {state.row.data()};
        jpeg_write_scanlines(&state.info, rows, 1);
    }
    jpeg_finish_compress(&state.info);
    return true;
}

}  // namespace

bool SaveJpeg(const std::string& path, const Image* image)
{
    if (image == nullptr || image->GetPixels() == nullptr || image->mWidth <= 0 || image->mHeight <= 0) {
        return false;
    }
    FILE* file = PlatformOpenFile(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    auto state = std::make_unique<JpegWriteState>();
    state->info.err = jpeg_std_error(&state->error.base);
    state->error.base.error_exit = &JpegErrorExit;
    jpeg_create_compress(&state->info);
    bool written = EncodeJpeg(*state, file, image);
    jpeg_destroy_compress(&state->info);
    // Closing flushes the last buffered bytes, so a write failure may show only here and has to
    // count against the result.
    bool closed = std::fclose(file) == 0;
    return written && closed;
}

}  // namespace ImageLib
