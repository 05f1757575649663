/*
 * Pairs each library filler with the family, pixel format and filter that describe it, so that a
 * test can loop over one list, call the filler and have RasterReference::Fill compute the same
 * triangle from the description. The description is written by hand and nothing derives it from
 * the function, so the two must be kept in step. The list has 71 entries: one that draws nothing,
 * eight untextured, six that copy the texture, and fourteen for each of the four formats that
 * combine the texture with alpha, draw colour or vertex colours.
 */
#pragma once
// Every filler with what it does, for the tests that run them all.

#include <string>
#include <vector>

#include "RasterReference.h"
#include "raster/TriangleFillerTable.h"
#include "raster/TriangleFillers.h"

namespace RasterReference {

// One filler and the arguments that make the reference imitate it. The entries below are filled by
// position, so a reordering of these fields has to be carried through the whole list. Family and
// Format are separate enum classes, so swapping those two does not compile, but a wrong value of
// the right type does and makes the comparison use another formula.
struct Member {
    // Points to a string literal, so it stays valid for the whole run. It repeats the function's
    // name as text, because the function itself cannot supply it for a failure message.
    const char* name;
    // The library function under test. The other fields must describe this very function.
    Lumo::TriangleFiller fill;
    // Selects the formula in Pixel and decides, through ScalesVertices, whether Fill multiplies
    // the vertex colours first. It also tells a test which inputs matter: Textured and Coloured
    // answer for the texture and the vertex colours.
    Family family;
    // Also settles the size of a destination pixel: two bytes for F565 and F555, four for the
    // others. A destination buffer has to be laid out to match.
    Format format;
    // Chooses between the filtered and the nearest texel. Entries without a texture hold false,
    // and Pixel returns for them before it looks at this value.
    bool bilinear;
};

// Returns the one list shared by all source files that include this header, as the static of an
// inline function is a single object in the program. It is built on the first call, not at program
// start, so it can be used from initializers that run early, such as the setup of parameterized
// tests. The reference stays valid until the program ends.
inline const std::vector<Member>& AllMembers()
{
    // The first entry draws nothing; its F8888 only fills the field, since the reference returns
    // before using a format. The plain texture copies have no F888 entry, because the 32Tex
    // fillers are compared by a formula that is the same for F8888 and F888: the texel with its
    // top byte set to 0xFF. In every other textured family each format has a nearest and a
    // bilinear entry. A filler added to the library is not compared until it gets a line here.
    static const std::vector<Member> members = {
        {"FillTriangleNothing", Lumo::FillTriangleNothing, Family::Nothing, Format::F8888, false},
        {"FillTriangle8888Gouraud", Lumo::FillTriangle8888Gouraud, Family::Gouraud, Format::F8888, false},
        {"FillTriangle8888GouraudModulate", Lumo::FillTriangle8888GouraudModulate, Family::GouraudModulate,
         Format::F8888, false},
        {"FillTriangle888Gouraud", Lumo::FillTriangle888Gouraud, Family::Gouraud, Format::F888, false},
        {"FillTriangle888GouraudModulate", Lumo::FillTriangle888GouraudModulate, Family::GouraudModulate, Format::F888,
         false},
        {"FillTriangle565Gouraud", Lumo::FillTriangle565Gouraud, Family::Gouraud, Format::F565, false},
        {"FillTriangle565GouraudModulate", Lumo::FillTriangle565GouraudModulate, Family::GouraudModulate, Format::F565,
         false},
        {"FillTriangle555Gouraud", Lumo::FillTriangle555Gouraud, Family::Gouraud, Format::F555, false},
        {"FillTriangle555GouraudModulate", Lumo::FillTriangle555GouraudModulate, Family::GouraudModulate, Format::F555,
         false},
        {"FillTriangle32Tex", Lumo::FillTriangle32Tex, Family::Plain, Format::F8888, false},
        {"FillTriangle32TexBilinear", Lumo::FillTriangle32TexBilinear, Family::Plain, Format::F8888, true},
        {"FillTriangle565Tex", Lumo::FillTriangle565Tex, Family::Plain, Format::F565, false},
        {"FillTriangle565TexBilinear", Lumo::FillTriangle565TexBilinear, Family::Plain, Format::F565, true},
        {"FillTriangle555Tex", Lumo::FillTriangle555Tex, Family::Plain, Format::F555, false},
        {"FillTriangle555TexBilinear", Lumo::FillTriangle555TexBilinear, Family::Plain, Format::F555, true},
        {"FillTriangle8888TexModulate", Lumo::FillTriangle8888TexModulate, Family::Modulate, Format::F8888, false},
        {"FillTriangle8888TexModulateBilinear", Lumo::FillTriangle8888TexModulateBilinear, Family::Modulate,
         Format::F8888, true},
        {"FillTriangle8888TexGouraud", Lumo::FillTriangle8888TexGouraud, Family::TexGouraud, Format::F8888, false},
        {"FillTriangle8888TexGouraudBilinear", Lumo::FillTriangle8888TexGouraudBilinear, Family::TexGouraud,
         Format::F8888, true},
        {"FillTriangle8888TexGouraudModulate", Lumo::FillTriangle8888TexGouraudModulate, Family::TexGouraudModulate,
         Format::F8888, false},
        {"FillTriangle8888TexGouraudModulateBilinear", Lumo::FillTriangle8888TexGouraudModulateBilinear,
         Family::TexGouraudModulate, Format::F8888, true},
        {"FillTriangle8888TexBlend", Lumo::FillTriangle8888TexBlend, Family::Blend, Format::F8888, false},
        {"FillTriangle8888TexBlendBilinear", Lumo::FillTriangle8888TexBlendBilinear, Family::Blend, Format::F8888,
         true},
        {"FillTriangle8888TexBlendModulate", Lumo::FillTriangle8888TexBlendModulate, Family::BlendModulate,
         Format::F8888, false},
        {"FillTriangle8888TexBlendModulateBilinear", Lumo::FillTriangle8888TexBlendModulateBilinear,
         Family::BlendModulate, Format::F8888, true},
        {"FillTriangle8888TexBlendGouraud", Lumo::FillTriangle8888TexBlendGouraud, Family::BlendGouraud, Format::F8888,
         false},
        {"FillTriangle8888TexBlendGouraudBilinear", Lumo::FillTriangle8888TexBlendGouraudBilinear, Family::BlendGouraud,
         Format::F8888, true},
        {"FillTriangle8888TexBlendGouraudModulate", Lumo::FillTriangle8888TexBlendGouraudModulate,
         Family::BlendGouraudModulate, Format::F8888, false},
        {"FillTriangle8888TexBlendGouraudModulateBilinear", Lumo::FillTriangle8888TexBlendGouraudModulateBilinear,
         Family::BlendGouraudModulate, Format::F8888, true},
        {"FillTriangle888TexModulate", Lumo::FillTriangle888TexModulate, Family::Modulate, Format::F888, false},
        {"FillTriangle888TexModulateBilinear", Lumo::FillTriangle888TexModulateBilinear, Family::Modulate, Format::F888,
         true},
        {"FillTriangle888TexGouraud", Lumo::FillTriangle888TexGouraud, Family::TexGouraud, Format::F888, false},
        {"FillTriangle888TexGouraudBilinear", Lumo::FillTriangle888TexGouraudBilinear, Family::TexGouraud, Format::F888,
         true},
        {"FillTriangle888TexGouraudModulate", Lumo::FillTriangle888TexGouraudModulate, Family::TexGouraudModulate,
         Format::F888, false},
        {"FillTriangle888TexGouraudModulateBilinear", Lumo::FillTriangle888TexGouraudModulateBilinear,
         Family::TexGouraudModulate, Format::F888, true},
        {"FillTriangle888TexBlend", Lumo::FillTriangle888TexBlend, Family::Blend, Format::F888, false},
        {"FillTriangle888TexBlendBilinear", Lumo::FillTriangle888TexBlendBilinear, Family::Blend, Format::F888, true},
        {"FillTriangle888TexBlendModulate", Lumo::FillTriangle888TexBlendModulate, Family::BlendModulate, Format::F888,
         false},
        {"FillTriangle888TexBlendModulateBilinear", Lumo::FillTriangle888TexBlendModulateBilinear,
         Family::BlendModulate, Format::F888, true},
        {"FillTriangle888TexBlendGouraud", Lumo::FillTriangle888TexBlendGouraud, Family::BlendGouraud, Format::F888,
         false},
        {"FillTriangle888TexBlendGouraudBilinear", Lumo::FillTriangle888TexBlendGouraudBilinear, Family::BlendGouraud,
         Format::F888, true},
        {"FillTriangle888TexBlendGouraudModulate", Lumo::FillTriangle888TexBlendGouraudModulate,
         Family::BlendGouraudModulate, Format::F888, false},
        {"FillTriangle888TexBlendGouraudModulateBilinear", Lumo::FillTriangle888TexBlendGouraudModulateBilinear,
         Family::BlendGouraudModulate, Format::F888, true},
        {"FillTriangle565TexModulate", Lumo::FillTriangle565TexModulate, Family::Modulate, Format::F565, false},
        {"FillTriangle565TexModulateBilinear", Lumo::FillTriangle565TexModulateBilinear, Family::Modulate, Format::F565,
         true},
        {"FillTriangle565TexGouraud", Lumo::FillTriangle565TexGouraud, Family::TexGouraud, Format::F565, false},
        {"FillTriangle565TexGouraudBilinear", Lumo::FillTriangle565TexGouraudBilinear, Family::TexGouraud, Format::F565,
         true},
        {"FillTriangle565TexGouraudModulate", Lumo::FillTriangle565TexGouraudModulate, Family::TexGouraudModulate,
         Format::F565, false},
        {"FillTriangle565TexGouraudModulateBilinear", Lumo::FillTriangle565TexGouraudModulateBilinear,
         Family::TexGouraudModulate, Format::F565, true},
        {"FillTriangle565TexBlend", Lumo::FillTriangle565TexBlend, Family::Blend, Format::F565, false},
        {"FillTriangle565TexBlendBilinear", Lumo::FillTriangle565TexBlendBilinear, Family::Blend, Format::F565, true},
        {"FillTriangle565TexBlendModulate", Lumo::FillTriangle565TexBlendModulate, Family::BlendModulate, Format::F565,
         false},
        {"FillTriangle565TexBlendModulateBilinear", Lumo::FillTriangle565TexBlendModulateBilinear,
         Family::BlendModulate, Format::F565, true},
        {"FillTriangle565TexBlendGouraud", Lumo::FillTriangle565TexBlendGouraud, Family::BlendGouraud, Format::F565,
         false},
        {"FillTriangle565TexBlendGouraudBilinear", Lumo::FillTriangle565TexBlendGouraudBilinear, Family::BlendGouraud,
         Format::F565, true},
        {"FillTriangle565TexBlendGouraudModulate", Lumo::FillTriangle565TexBlendGouraudModulate,
         Family::BlendGouraudModulate, Format::F565, false},
        {"FillTriangle565TexBlendGouraudModulateBilinear", Lumo::FillTriangle565TexBlendGouraudModulateBilinear,
         Family::BlendGouraudModulate, Format::F565, true},
        {"FillTriangle555TexModulate", Lumo::FillTriangle555TexModulate, Family::Modulate, Format::F555, false},
        {"FillTriangle555TexModulateBilinear", Lumo::FillTriangle555TexModulateBilinear, Family::Modulate, Format::F555,
         true},
        {"FillTriangle555TexGouraud", Lumo::FillTriangle555TexGouraud, Family::TexGouraud, Format::F555, false},
        {"FillTriangle555TexGouraudBilinear", Lumo::FillTriangle555TexGouraudBilinear, Family::TexGouraud, Format::F555,
         true},
        {"FillTriangle555TexGouraudModulate", Lumo::FillTriangle555TexGouraudModulate, Family::TexGouraudModulate,
         Format::F555, false},
        {"FillTriangle555TexGouraudModulateBilinear", Lumo::FillTriangle555TexGouraudModulateBilinear,
         Family::TexGouraudModulate, Format::F555, true},
        {"FillTriangle555TexBlend", Lumo::FillTriangle555TexBlend, Family::Blend, Format::F555, false},
        {"FillTriangle555TexBlendBilinear", Lumo::FillTriangle555TexBlendBilinear, Family::Blend, Format::F555, true},
        {"FillTriangle555TexBlendModulate", Lumo::FillTriangle555TexBlendModulate, Family::BlendModulate, Format::F555,
         false},
        {"FillTriangle555TexBlendModulateBilinear", Lumo::FillTriangle555TexBlendModulateBilinear,
         Family::BlendModulate, Format::F555, true},
        {"FillTriangle555TexBlendGouraud", Lumo::FillTriangle555TexBlendGouraud, Family::BlendGouraud, Format::F555,
         false},
        {"FillTriangle555TexBlendGouraudBilinear", Lumo::FillTriangle555TexBlendGouraudBilinear, Family::BlendGouraud,
         Format::F555, true},
        {"FillTriangle555TexBlendGouraudModulate", Lumo::FillTriangle555TexBlendGouraudModulate,
         Family::BlendGouraudModulate, Format::F555, false},
        {"FillTriangle555TexBlendGouraudModulateBilinear", Lumo::FillTriangle555TexBlendGouraudModulateBilinear,
         Family::BlendGouraudModulate, Format::F555, true},
    };
    return members;
}

}  // namespace RasterReference
