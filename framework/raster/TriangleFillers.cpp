// The fillers that do not weight a texture: nothing, untextured Gouraud and the plain
// textured copies.
#include "raster/FillerDefinitions.h"

namespace Lumo {

// Fills the untextured entries without vertex colours, offsets 0 to 3 and 8 to 11 of each group,
// so that they hold a callable function instead of null. The draw colour alone therefore paints
// nothing.
void FillTriangleNothing(const RasterVertex*, void*, uint32_t, const RasterTexture*, const RasterColor*) {}

// The flag of GouraudStep is the modulation option. The plain copies further down take a sampler
// in its place and have no 0x888 pair, because group 1 of the table reuses the 32-bit one.
LUMO_DEFINE_FILLER(FillTriangle8888Gouraud, Raster::GouraudStep<Raster::Dest::F8888, false>)
LUMO_DEFINE_FILLER(FillTriangle8888GouraudModulate, Raster::GouraudStep<Raster::Dest::F8888, true>)
LUMO_DEFINE_FILLER(FillTriangle888Gouraud, Raster::GouraudStep<Raster::Dest::F888, false>)
LUMO_DEFINE_FILLER(FillTriangle888GouraudModulate, Raster::GouraudStep<Raster::Dest::F888, true>)
LUMO_DEFINE_FILLER(FillTriangle565Gouraud, Raster::GouraudStep<Raster::Dest::F565, false>)
LUMO_DEFINE_FILLER(FillTriangle565GouraudModulate, Raster::GouraudStep<Raster::Dest::F565, true>)
LUMO_DEFINE_FILLER(FillTriangle555Gouraud, Raster::GouraudStep<Raster::Dest::F555, false>)
LUMO_DEFINE_FILLER(FillTriangle555GouraudModulate, Raster::GouraudStep<Raster::Dest::F555, true>)

LUMO_DEFINE_FILLER(FillTriangle32Tex, Raster::PlainTexStep<Raster::Dest::F8888, Raster::Nearest>)
LUMO_DEFINE_FILLER(FillTriangle32TexBilinear, Raster::PlainTexStep<Raster::Dest::F8888, Raster::Bilinear>)
LUMO_DEFINE_FILLER(FillTriangle565Tex, Raster::PlainTexStep<Raster::Dest::F565, Raster::Nearest>)
LUMO_DEFINE_FILLER(FillTriangle565TexBilinear, Raster::PlainTexStep<Raster::Dest::F565, Raster::Bilinear>)
LUMO_DEFINE_FILLER(FillTriangle555Tex, Raster::PlainTexStep<Raster::Dest::F555, Raster::Nearest>)
LUMO_DEFINE_FILLER(FillTriangle555TexBilinear, Raster::PlainTexStep<Raster::Dest::F555, Raster::Bilinear>)

}  // namespace Lumo
