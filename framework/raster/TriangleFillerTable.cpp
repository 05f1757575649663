/*
 * Picks the function that draws a triangle from its destination format and five options, by one
 * table lookup. The format selects a group of 32 entries, and the options, read as bits, select
 * the place within it. The default table is worked out at compile time from one list per group,
 * and the dispatch reads a mutable copy of it. The bit weights of the index and the order of the
 * lists must therefore change together.
 */
#include "raster/TriangleFillerTable.h"

#include "raster/TriangleFillers.h"

namespace Lumo {

int FormatGroup(PixelFormatCode format)
{
    switch (format) {
    case kPixelFormat888: return 1;
    case kPixelFormat565: return 2;
    case kPixelFormat555: return 3;
    // Unknown codes share group 0, so the index stays inside the table and they are drawn as
    // 0x8888.
    default: return 0;
    }
}

int FillerIndex(PixelFormatCode format, bool textured, bool blended, bool vertexColours, bool modulate, bool bilinear)
{
    // A textured, blended, bilinear 0x565 triangle gives 64 + 16 + 8 + 1 = 89; every option on
    // 0x555 gives 127, the last entry.
    return FormatGroup(format) * 32 + (textured ? 16 : 0) + (blended ? 8 : 0) + (vertexColours ? 4 : 0) +
           (modulate ? 2 : 0) + (bilinear ? 1 : 0);
}

namespace {

// The 32 entries of one group: offsets 0..15 untextured, 16..31 textured by the low four
// option bits (blended, vertex colours, modulation, bilinear).
struct GroupFillers {
    TriangleFiller gouraud;
    TriangleFiller gouraudModulate;
    TriangleFiller textured[16];
};

constexpr void StoreGroup(TriangleFillerEntries& table, int group, const GroupFillers& f)
{
    TriangleFiller* entry = &table[group * 32];
    for (int offset = 0; offset < 16; ++offset) {
        const bool vertexColours = (offset & 4) != 0;
        const bool modulate = (offset & 2) != 0;
        // Blending and bilinear change nothing without a texture: offsets 4, 5, 12 and 13 share
        // one filler, 6, 7, 14 and 15 the other.
        entry[offset] = !vertexColours ? FillTriangleNothing : modulate ? f.gouraudModulate : f.gouraud;
    }
    for (int offset = 0; offset < 16; ++offset)
        entry[16 + offset] = f.textured[offset];
}

// The list counts the option bits up from 0, so place 9 = 8 + 1 is TexBlendBilinear. The plain
// copies are parameters because groups 0 and 1 share theirs.
#define LUMO_TEXTURED_GROUP(F, Plain, PlainBilinear)                                                                   \
    {                                                                                                                  \
        Plain, PlainBilinear, FillTriangle##F##TexModulate, FillTriangle##F##TexModulateBilinear,                      \
            FillTriangle##F##TexGouraud, FillTriangle##F##TexGouraudBilinear, FillTriangle##F##TexGouraudModulate,     \
            FillTriangle##F##TexGouraudModulateBilinear, FillTriangle##F##TexBlend, FillTriangle##F##TexBlendBilinear, \
            FillTriangle##F##TexBlendModulate, FillTriangle##F##TexBlendModulateBilinear,                              \
            FillTriangle##F##TexBlendGouraud, FillTriangle##F##TexBlendGouraudBilinear,                                \
            FillTriangle##F##TexBlendGouraudModulate, FillTriangle##F##TexBlendGouraudModulateBilinear                 \
    }

constexpr TriangleFillerEntries BuildTriangleFillers()
{
    // Starts out all null; the four calls below store 4 × 32 = 128 entries, so none stays null.
    TriangleFillerEntries table{};
    StoreGroup(table, 0,
               {FillTriangle8888Gouraud, FillTriangle8888GouraudModulate,
                LUMO_TEXTURED_GROUP(8888, FillTriangle32Tex, FillTriangle32TexBilinear)});
    StoreGroup(table, 1,
               {FillTriangle888Gouraud, FillTriangle888GouraudModulate,
                LUMO_TEXTURED_GROUP(888, FillTriangle32Tex, FillTriangle32TexBilinear)});
    StoreGroup(table, 2,
               {FillTriangle565Gouraud, FillTriangle565GouraudModulate,
                LUMO_TEXTURED_GROUP(565, FillTriangle565Tex, FillTriangle565TexBilinear)});
    StoreGroup(table, 3,
               {FillTriangle555Gouraud, FillTriangle555GouraudModulate,
                LUMO_TEXTURED_GROUP(555, FillTriangle555Tex, FillTriangle555TexBilinear)});
    return table;
}

#undef LUMO_TEXTURED_GROUP

}  // namespace

constexpr TriangleFillerEntries DefaultTriangleFillers = BuildTriangleFillers();

// constinit: filled by the compiler and loader, never by code that someone must call.
constinit TriangleFillerEntries TriangleFillerTable = DefaultTriangleFillers;

void DispatchTriangleFill(bool textured, bool blended, bool vertexColours, bool modulate, bool bilinear,
                          const RasterVertex* vertices, void* pixels, uint32_t pitch, const RasterTexture* texture,
                          const RasterColor* colour, PixelFormatCode format)
{
    // Looked up on every call, so a replaced entry takes effect with the next triangle.
    const TriangleFiller filler =
        TriangleFillerTable[FillerIndex(format, textured, blended, vertexColours, modulate, bilinear)];
    // The defaults hold no null; the test serves entries stored later.
    if (filler != nullptr)
        filler(vertices, pixels, pitch, texture, colour);
}

}  // namespace Lumo
