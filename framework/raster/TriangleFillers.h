/*
 * Declares the functions that the filler table stores and the dispatch calls through a pointer.
 * All share one signature, so a caller can swap one for another without knowing the format or
 * options behind it. The walker they run sorts the three vertices by y itself, so any vertex order
 * or winding will do. It keeps spans to the triangle's own columns and rows to the thread's row
 * window, but knows no destination width, so a direct caller must clip the triangle first.
 */
#pragma once
// The triangle fillers: one function per destination format and set of options, each
// the shared walker over its own per-pixel step. The table of TriangleFillerTable.h
// holds them; they can also be called directly.

#include <cstdint>

#include "raster/RasterTypes.h"

namespace Lumo {

// The parameters must match the TriangleFiller type exactly, or the table could not hold the
// address. The macro is undefined again at the end of the header.
#define LUMO_DECLARE_FILLER(name)                                                                       \
    void name(const RasterVertex* vertices, void* pixels, uint32_t pitch, const RasterTexture* texture, \
              const RasterColor* colour)

// Draws nothing: an untextured triangle without vertex colours.
LUMO_DECLARE_FILLER(FillTriangleNothing);

// Untextured, shaded by vertex colours and blended by vertex alpha.
LUMO_DECLARE_FILLER(FillTriangle8888Gouraud);
// With modulation the draw colour takes part as well; this one serves offsets 6, 7, 14 and 15 of
// its group.
LUMO_DECLARE_FILLER(FillTriangle8888GouraudModulate);
// Group 1 starts at entry 32, so this filler sits at 36, 37, 44 and 45.
LUMO_DECLARE_FILLER(FillTriangle888Gouraud);
LUMO_DECLARE_FILLER(FillTriangle888GouraudModulate);
LUMO_DECLARE_FILLER(FillTriangle565Gouraud);
LUMO_DECLARE_FILLER(FillTriangle565GouraudModulate);
LUMO_DECLARE_FILLER(FillTriangle555Gouraud);
LUMO_DECLARE_FILLER(FillTriangle555GouraudModulate);

// Texture copied opaque; the 32-bit member serves 0x8888 and 0x888.
LUMO_DECLARE_FILLER(FillTriangle32Tex);
// Bilinear is the lowest index bit, so this one follows its nearest twin: entries 17 and 49, after
// 16 and 48.
LUMO_DECLARE_FILLER(FillTriangle32TexBilinear);
// Entry 80 = 2 × 32 + 16, with the bilinear one at 81.
LUMO_DECLARE_FILLER(FillTriangle565Tex);
LUMO_DECLARE_FILLER(FillTriangle565TexBilinear);
// Entry 112 = 3 × 32 + 16, with the bilinear one at 113.
LUMO_DECLARE_FILLER(FillTriangle555Tex);
LUMO_DECLARE_FILLER(FillTriangle555TexBilinear);

// The declarations run in table order, here entries 18 to 31; 16 and 17 are the plain copies. The
// table's macro builds these names from the format number, so renaming one means changing the
// macro too.
LUMO_DECLARE_FILLER(FillTriangle8888TexModulate);
LUMO_DECLARE_FILLER(FillTriangle8888TexModulateBilinear);
LUMO_DECLARE_FILLER(FillTriangle8888TexGouraud);
LUMO_DECLARE_FILLER(FillTriangle8888TexGouraudBilinear);
LUMO_DECLARE_FILLER(FillTriangle8888TexGouraudModulate);
LUMO_DECLARE_FILLER(FillTriangle8888TexGouraudModulateBilinear);
// The blended half starts here, 8 entries after the plain copy: 16 + 8 = 24.
LUMO_DECLARE_FILLER(FillTriangle8888TexBlend);
LUMO_DECLARE_FILLER(FillTriangle8888TexBlendBilinear);
LUMO_DECLARE_FILLER(FillTriangle8888TexBlendModulate);
LUMO_DECLARE_FILLER(FillTriangle8888TexBlendModulateBilinear);
LUMO_DECLARE_FILLER(FillTriangle8888TexBlendGouraud);
LUMO_DECLARE_FILLER(FillTriangle8888TexBlendGouraudBilinear);
LUMO_DECLARE_FILLER(FillTriangle8888TexBlendGouraudModulate);
LUMO_DECLARE_FILLER(FillTriangle8888TexBlendGouraudModulateBilinear);

// Entries 50 to 63. TexBlendGouraud, for example, is 32 + 16 + 8 + 4 = 60.
LUMO_DECLARE_FILLER(FillTriangle888TexModulate);
LUMO_DECLARE_FILLER(FillTriangle888TexModulateBilinear);
LUMO_DECLARE_FILLER(FillTriangle888TexGouraud);
LUMO_DECLARE_FILLER(FillTriangle888TexGouraudBilinear);
LUMO_DECLARE_FILLER(FillTriangle888TexGouraudModulate);
LUMO_DECLARE_FILLER(FillTriangle888TexGouraudModulateBilinear);
LUMO_DECLARE_FILLER(FillTriangle888TexBlend);
LUMO_DECLARE_FILLER(FillTriangle888TexBlendBilinear);
LUMO_DECLARE_FILLER(FillTriangle888TexBlendModulate);
LUMO_DECLARE_FILLER(FillTriangle888TexBlendModulateBilinear);
LUMO_DECLARE_FILLER(FillTriangle888TexBlendGouraud);
LUMO_DECLARE_FILLER(FillTriangle888TexBlendGouraudBilinear);
LUMO_DECLARE_FILLER(FillTriangle888TexBlendGouraudModulate);
LUMO_DECLARE_FILLER(FillTriangle888TexBlendGouraudModulateBilinear);

// Entries 82 to 95. TexGouraud, for example, is 64 + 16 + 4 = 84.
LUMO_DECLARE_FILLER(FillTriangle565TexModulate);
LUMO_DECLARE_FILLER(FillTriangle565TexModulateBilinear);
LUMO_DECLARE_FILLER(FillTriangle565TexGouraud);
LUMO_DECLARE_FILLER(FillTriangle565TexGouraudBilinear);
LUMO_DECLARE_FILLER(FillTriangle565TexGouraudModulate);
LUMO_DECLARE_FILLER(FillTriangle565TexGouraudModulateBilinear);
LUMO_DECLARE_FILLER(FillTriangle565TexBlend);
LUMO_DECLARE_FILLER(FillTriangle565TexBlendBilinear);
LUMO_DECLARE_FILLER(FillTriangle565TexBlendModulate);
LUMO_DECLARE_FILLER(FillTriangle565TexBlendModulateBilinear);
LUMO_DECLARE_FILLER(FillTriangle565TexBlendGouraud);
LUMO_DECLARE_FILLER(FillTriangle565TexBlendGouraudBilinear);
LUMO_DECLARE_FILLER(FillTriangle565TexBlendGouraudModulate);
LUMO_DECLARE_FILLER(FillTriangle565TexBlendGouraudModulateBilinear);

// Entries 114 to 127, the end of the table.
LUMO_DECLARE_FILLER(FillTriangle555TexModulate);
LUMO_DECLARE_FILLER(FillTriangle555TexModulateBilinear);
LUMO_DECLARE_FILLER(FillTriangle555TexGouraud);
LUMO_DECLARE_FILLER(FillTriangle555TexGouraudBilinear);
LUMO_DECLARE_FILLER(FillTriangle555TexGouraudModulate);
LUMO_DECLARE_FILLER(FillTriangle555TexGouraudModulateBilinear);
LUMO_DECLARE_FILLER(FillTriangle555TexBlend);
LUMO_DECLARE_FILLER(FillTriangle555TexBlendBilinear);
LUMO_DECLARE_FILLER(FillTriangle555TexBlendModulate);
LUMO_DECLARE_FILLER(FillTriangle555TexBlendModulateBilinear);
LUMO_DECLARE_FILLER(FillTriangle555TexBlendGouraud);
LUMO_DECLARE_FILLER(FillTriangle555TexBlendGouraudBilinear);
LUMO_DECLARE_FILLER(FillTriangle555TexBlendGouraudModulate);
LUMO_DECLARE_FILLER(FillTriangle555TexBlendGouraudModulateBilinear);

#undef LUMO_DECLARE_FILLER

}  // namespace Lumo
