#pragma once
// The table of fillers by destination group and options, and the dispatch of one
// triangle through it.

#include <array>
#include <cstdint>

#include "raster/RasterTypes.h"

namespace Lumo {

// Fills one triangle: three consecutive vertices (never changed), row 0 of the
// destination, its pitch in bytes, the texture and the draw colour.
using TriangleFiller = void (*)(const RasterVertex* vertices, void* pixels, uint32_t pitch,
                                const RasterTexture* texture, const RasterColor* colour);

inline constexpr int TriangleFillerCount = 128;

using TriangleFillerEntries = std::array<TriangleFiller, TriangleFillerCount>;

// Every entry's filler, fixed when the program is built.
extern const TriangleFillerEntries DefaultTriangleFillers;

// The table the dispatch reads. It holds DefaultTriangleFillers from static
// initialisation on, before any code runs, so no caller has to set it up and no thread
// ever sees it half filled. Tests may put other fillers in and restore the defaults.
extern TriangleFillerEntries TriangleFillerTable;

// 1 for 0x888, 2 for 0x565, 3 for 0x555, 0 for 0x8888 and any other code.
int FormatGroup(PixelFormatCode format);

// group × 32 + textured × 16 + blended × 8 + vertex colours × 4 + modulation × 2 + bilinear.
int FillerIndex(PixelFormatCode format, bool textured, bool blended, bool vertexColours, bool modulate, bool bilinear);

// Calls the filler for the options and format; a null entry draws nothing.
void DispatchTriangleFill(bool textured, bool blended, bool vertexColours, bool modulate, bool bilinear,
                          const RasterVertex* vertices, void* pixels, uint32_t pitch, const RasterTexture* texture,
                          const RasterColor* colour, PixelFormatCode format);

}  // namespace Lumo
