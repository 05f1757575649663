// Rotated, sub-pixel, stretched, matrix and triangle drawing of memory images.
//
// NOT IMPLEMENTED YET: these operations belong with the software triangle
// rasterizer and are declared here only so that the drawing context can call
// them. Until they are built they draw nothing (and say so once in the debug
// output); the helpers report "nothing to draw".
#include <atomic>
#include <string>

#include "graphics/MemoryImage.h"
#include "platform/debug.h"

namespace Lumo {

namespace {

void ReportMissing(std::atomic<bool>& said, const char* name) {
    if (!said.exchange(true)) {
        std::string text = "MemoryImage::";
        text += name;
        text += " is not implemented yet; nothing drawn\n";
        OutputDebugStringA(text.c_str());
    }
}

}  // namespace

void MemoryImage::BlitSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                               const Color& color, DrawMode mode) {
    if (source) source->drawn = true;
    BlitWithRotation(source, x, y, sourceRect, clip, color, mode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::BlitWithRotation(Image* source, float, float, const Rect&, const Rect&, const Color&, DrawMode,
                                   double, float, float) {
    static std::atomic<bool> said{false};
    if (source) source->drawn = true;
    ReportMissing(said, "BlitWithRotation");
}

void MemoryImage::BlitStretched(Image* source, const Rect&, const Rect&, const Rect&, const Color&, DrawMode, bool) {
    static std::atomic<bool> said{false};
    if (source) source->drawn = true;
    ReportMissing(said, "BlitStretched");
}

void MemoryImage::BlitTransformed(Image* source, float, float, const Matrix3x3&, const Rect&, const Color&, DrawMode,
                                  const Rect&, bool) {
    static std::atomic<bool> said{false};
    if (source) source->drawn = true;
    ReportMissing(said, "BlitTransformed");
}

void MemoryImage::BlitTriangles(Image* source, const TexVertex (*)[3], int, const Rect&, const Color&, DrawMode, float,
                                float, bool) {
    static std::atomic<bool> said{false};
    if (source) source->drawn = true;
    ReportMissing(said, "BlitTriangles");
}

bool MemoryImage::GetRotatedBounds(const Rect&, const Rect&, float, float, double, float, float, RectD& out) {
    out = RectD();
    return false;
}

bool MemoryImage::MapStretchRects(const Rect&, Rect& clippedDest, const Rect&, const Rect&, RectD& sourceOut) {
    clippedDest = Rect();
    sourceOut = RectD();
    return false;
}

bool MemoryImage::MapStretchRectsMirrored(const Rect&, Rect& clippedDest, const Rect&, const Rect&,
                                          RectD& sourceOut) {
    clippedDest = Rect();
    sourceOut = RectD();
    return false;
}

void MemoryImage::BlitStretchedNearest(MemoryImage*, const Rect&, const RectD&, const Color&) {}

void MemoryImage::BlitStretchedFiltered(MemoryImage*, const Rect&, const RectD&) {}

void MemoryImage::RasterizeTransformed(MemoryImage*, float, float, const Matrix3x3&, const Rect&, const Color&,
                                       const Rect&, bool, uint32_t*, int, PixelFormatCode) {}

void MemoryImage::RasterizeTriangles(MemoryImage*, const TexVertex (*)[3], int, const Rect&, const Color&, float,
                                     float, bool, uint32_t*, int, PixelFormatCode) {}

}  // namespace Lumo
