/*
 * Turns a step type into an ordinary function that fills one triangle. A function made by the
 * macro forwards its five arguments to RunFiller, which builds the step from the texture and
 * colour and hands it to the walker with the vertices, the pixels and the pitch. Format, sampler
 * and weighting are template arguments, so they are settled at compile time and each combination
 * gets its own walk. In the weighted set the three flags stand for Blend, Gouraud and Modulate in
 * that order: TexBlendModulate passes true, false, true. The all-false combination is not in that
 * set.
 */
#pragma once
// Shared by the files that define the fillers: a filler is the walker over one step.

#include "raster/PixelSteps.h"
#include "raster/TriangleFillers.h"
#include "raster/TriangleWalker.h"

namespace Lumo::Raster {

// Step must be constructible from the texture and colour pointers and be something WalkTriangle
// accepts.
template <class Step>
inline void RunFiller(const RasterVertex* vertices, void* pixels, uint32_t pitch, const RasterTexture* texture,
                      const RasterColor* colour)
{
    // Built anew for each triangle, so nothing held in the object carries over to the next call.
    // Both pointers go in as received, null included.
    Step step(texture, colour);
    // The walker gets no texture or colour of its own; what it needs of them has to come through
    // the step.
    WalkTriangle(vertices, pixels, pitch, step);
}

}  // namespace Lumo::Raster

// The step type is variadic because angle brackets do not shield commas from the preprocessor: a
// TexStep with five template arguments arrives as five pieces, and __VA_ARGS__ joins them again.
// Expand it where Raster and the Raster types resolve unqualified. The functions are not inline,
// so each name may be defined in one source file only.
#define LUMO_DEFINE_FILLER(name, ...)                                                                   \
    void name(const RasterVertex* vertices, void* pixels, uint32_t pitch, const RasterTexture* texture, \
              const RasterColor* colour)                                                                \
    {                                                                                                   \
        Raster::RunFiller<__VA_ARGS__>(vertices, pixels, pitch, texture, colour);                       \
    }

// The fourteen weighted textured members of one destination format.
#define LUMO_DEFINE_WEIGHTED_FILLERS(FMT)                                                           \
    LUMO_DEFINE_FILLER(FillTriangle##FMT##TexModulate,                                              \
                       Raster::TexStep<Raster::Dest::F##FMT, Raster::Nearest, false, false, true>)  \
    LUMO_DEFINE_FILLER(FillTriangle##FMT##TexModulateBilinear,                                      \
                       Raster::TexStep<Raster::Dest::F##FMT, Raster::Bilinear, false, false, true>) \
    LUMO_DEFINE_FILLER(FillTriangle##FMT##TexGouraud,                                               \
                       Raster::TexStep<Raster::Dest::F##FMT, Raster::Nearest, false, true, false>)  \
    LUMO_DEFINE_FILLER(FillTriangle##FMT##TexGouraudBilinear,                                       \
                       Raster::TexStep<Raster::Dest::F##FMT, Raster::Bilinear, false, true, false>) \
    LUMO_DEFINE_FILLER(FillTriangle##FMT##TexGouraudModulate,                                       \
                       Raster::TexStep<Raster::Dest::F##FMT, Raster::Nearest, false, true, true>)   \
    LUMO_DEFINE_FILLER(FillTriangle##FMT##TexGouraudModulateBilinear,                               \
                       Raster::TexStep<Raster::Dest::F##FMT, Raster::Bilinear, false, true, true>)  \
    LUMO_DEFINE_FILLER(FillTriangle##FMT##TexBlend,                                                 \
                       Raster::TexStep<Raster::Dest::F##FMT, Raster::Nearest, true, false, false>)  \
    LUMO_DEFINE_FILLER(FillTriangle##FMT##TexBlendBilinear,                                         \
                       Raster::TexStep<Raster::Dest::F##FMT, Raster::Bilinear, true, false, false>) \
    LUMO_DEFINE_FILLER(FillTriangle##FMT##TexBlendModulate,                                         \
                       Raster::TexStep<Raster::Dest::F##FMT, Raster::Nearest, true, false, true>)   \
    LUMO_DEFINE_FILLER(FillTriangle##FMT##TexBlendModulateBilinear,                                 \
                       Raster::TexStep<Raster::Dest::F##FMT, Raster::Bilinear, true, false, true>)  \
    LUMO_DEFINE_FILLER(FillTriangle##FMT##TexBlendGouraud,                                          \
                       Raster::TexStep<Raster::Dest::F##FMT, Raster::Nearest, true, true, false>)   \
    LUMO_DEFINE_FILLER(FillTriangle##FMT##TexBlendGouraudBilinear,                                  \
                       Raster::TexStep<Raster::Dest::F##FMT, Raster::Bilinear, true, true, false>)  \
    LUMO_DEFINE_FILLER(FillTriangle##FMT##TexBlendGouraudModulate,                                  \
                       Raster::TexStep<Raster::Dest::F##FMT, Raster::Nearest, true, true, true>)    \
    LUMO_DEFINE_FILLER(FillTriangle##FMT##TexBlendGouraudModulateBilinear,                          \
                       Raster::TexStep<Raster::Dest::F##FMT, Raster::Bilinear, true, true, true>)
