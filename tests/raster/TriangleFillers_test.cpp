// The fillers against worked examples and, bit for bit, against the slow reference.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "FillerMembers.h"
#include "RasterReference.h"
#include "raster/TriangleFillers.h"

using namespace Lumo;

namespace {

// The fields must already fit 5, 6 and 5 bits, as nothing is masked: F565(31, 63, 31) is 0xFFFF,
// while a red of 32 would leave the 16 bits.
constexpr uint32_t F565(uint32_t r, uint32_t g, uint32_t b) { return r << 11 | g << 5 | b; }
// Green has only 5 bits here, so 31 is its top value: F555(31, 31, 31) is 0x7FFF and bit 15 stays
// clear.
constexpr uint32_t F555(uint32_t r, uint32_t g, uint32_t b) { return r << 10 | g << 5 | b; }
// The spare top bit of a 555 pixel. Some rows set it in the destination to show that a blend
// neither keeps it nor lets it leak into red.
constexpr uint32_t Bit15 = 0x8000;

// One pixel under a flat triangle: every vertex has the same colour and texture position,
// so every covered pixel receives exactly those values.
struct Example {
    // Only printed when the row fails.
    const char* what;
    TriangleFiller fill;
    // Sets the element size and pitch of the destination, so it must agree with the format of the
    // member in fill.
    bool sixteen;
    uint32_t texel;      // every texel of the texture
    // Untextured rows use 1. A size of 2 puts Outside past the texture, and 4 gives Inside
    // neighbours on every side, which the bilinear members need.
    int textureSize;     // square texture
    int32_t uv;          // u and v at every vertex, 16.16 texels
    // The alpha byte is used only while alphaField is 0.
    uint32_t vertex;     // packed ARGB vertex colour
    RasterColor colour;  // alpha, red, green, blue
    uint32_t before;
    // A 16-bit pixel is read back widened with zeros, so the upper half has to be 0 in 16-bit
    // rows.
    uint32_t after;
    // Gives alpha in finer steps than a byte: 0xF00000 is 240.0 and 0xF00001 is the next value
    // above it. As 0 means not given, an alpha of 0 has to come from the vertex byte.
    int32_t alphaField = 0;  // when not 0, the vertices' alpha field as is
};

// Passed where the tint is of no interest. In a member that does modulate, 255 is not quite
// neutral: 255 * 255 >> 8 = 254.
constexpr RasterColor White{255, 255, 255, 255};
// The position is 1.5 on both axes. At 0 instead, as in the bilinear corner rows, three of the
// four texels a bilinear fetch wants lie outside the texture.
constexpr int32_t Inside = 0x18000;   // centre of texel (1, 1)
// In a 2 x 2 texture this is index 3 * 2 + 3 = 9, past the 4 texels. In an 8 x 8 texture the same
// value is inside, which the limited rows use.
constexpr int32_t Outside = 0x38000;  // 3.5 texels: outside a 2 x 2 texture

// Draws one triangle into a fresh 8 x 8 destination and returns pixel (1, 1), which lies well
// inside it. Other pixels are not looked at; coverage, row ends and gradients are left to the
// comparison with the reference at the end.
uint32_t RunExample(const Example& e)
{
    // With all texels alike it does not matter which one is read, only whether the position is
    // inside and how the result is rounded.
    std::vector<uint32_t> texels(static_cast<size_t>(e.textureSize) * e.textureSize, e.texel);
    // The texture points into the vector, so texels has to live until the fill returns.
    RasterTexture texture{texels.data(), 0, 0, 0, e.textureSize, static_cast<uint32_t>(e.textureSize * e.textureSize),
                          e.textureSize};
    const int32_t a = e.alphaField != 0 ? e.alphaField : static_cast<int32_t>(((e.vertex >> 24) & 0xFF) << 16);
    // Channels are 16.16. Red already stands in bits 16 to 23 and is only masked, while green
    // moves up by 8 and blue by 16: 0x00123456 gives 0x120000, 0x340000 and 0x560000.
    auto vertex = [&](int32_t x, int32_t y) {
        return RasterVertex{x << 16,
                            y << 16,
                            a,
                            static_cast<int32_t>(e.vertex & 0xFF0000),
                            static_cast<int32_t>((e.vertex & 0xFF00) << 8),
                            static_cast<int32_t>((e.vertex & 0xFF) << 16),
                            e.uv,
                            e.uv};
    };
    const RasterVertex triangle[3] = {vertex(0, 0), vertex(8, 0), vertex(0, 8)};
    // The pitch is in bytes, 16 here and 32 below. Both are 8 pixels, so index 9 is row 1, column
    // 1 in either buffer.
    if (e.sixteen) {
        std::vector<uint16_t> dest(64, static_cast<uint16_t>(e.before));
        e.fill(triangle, dest.data(), 16, &texture, &e.colour);
        return dest[9];
    }
    std::vector<uint32_t> dest(64, e.before);
    e.fill(triangle, dest.data(), 32, &texture, &e.colour);
    return dest[9];
}

void CheckExamples(const std::vector<Example>& examples)
{
    // A failing row does not stop the others. The RunExample calls in the message run only on
    // failure and give the same value again, because each call builds its own texture and
    // destination.
    for (const Example& e : examples)
        EXPECT_EQ(RunExample(e), e.after) << e.what << std::hex << " got 0x" << RunExample(e) << " want 0x" << e.after;
}

constexpr uint32_t W = 0xFFFFFFFF;  // opaque white texel or vertex

}  // namespace

// These members overwrite whatever was there. The texel's alpha is dropped and the 32-bit member
// writes 0xFF in its place. A fetch outside the texture yields 0, and that is written too:
// 0xFF000000 in 32 bits, and 0 over the old 0x1234 in 565.
TEST(TriangleFillers, PlainTexturedExamples)
{
    // A bilinear fetch of plain white at a texel centre returns 0xFEFDFDFD, not full white. The
    // 32-bit row shows the loss as 0xFD with alpha set to 0xFF. Packing hides it in 565, where
    // 0xFD >> 3 = 31 and 0xFD >> 2 = 63.
    CheckExamples({
        {"32Tex sets alpha", FillTriangle32Tex, false, 0x12345678, 4, Inside, W, White, 0, 0xFF345678},
        {"32Tex outside the texture", FillTriangle32Tex, false, 0x12345678, 2, Outside, W, White, 0, 0xFF000000},
        {"565Tex packs", FillTriangle565Tex, true, 0x00123456, 4, Inside, W, White, 0xFFFF, 0x11AA},
        {"555Tex packs", FillTriangle555Tex, true, 0x00123456, 4, Inside, W, White, 0xFFFF, 0x08CA},
        {"565Tex white", FillTriangle565Tex, true, W, 4, Inside, W, White, 0, 0xFFFF},
        {"555Tex white", FillTriangle555Tex, true, W, 4, Inside, W, White, 0, 0x7FFF},
        {"565Tex outside", FillTriangle565Tex, true, W, 2, Outside, W, White, 0x1234, 0},
        {"32TexBilinear", FillTriangle32TexBilinear, false, W, 4, Inside, W, White, 0, 0xFFFDFDFD},
        {"565TexBilinear", FillTriangle565TexBilinear, true, W, 4, Inside, W, White, 0, F565(31, 63, 31)},
    });
}

TEST(TriangleFillers, UntexturedGouraudExamples)
{
    // The alpha byte is 0 here because each row that uses this colour sets its alpha through the
    // last column.
    const uint32_t red = 0x00FF0000;
    // Over opaque black, red at alpha 240 is 255 * 240 >> 8 = 239 = 0xEF, and 239 >> 3 = 29 in
    // 565. Just above 8.0 it is 7, which 5 bits cut to 0. Over alpha 0 the colour is divided by
    // its weight: 127 * 256 / 128 = 254 = 0xFE and 7 * 256 / 8 = 224 = 0xE0. In the modulated row
    // white becomes 254 and alpha 127, so 254 * 127 >> 8 = 126 = 0x7E.
    CheckExamples({
        {"opaque", FillTriangle8888Gouraud, false, 0, 1, 0, 0xFF123456, White, 0x00ABCDEF, 0xFF123456},
        {"opaque 565", FillTriangle565Gouraud, true, 0, 1, 0, 0xFFFFFFFF, White, 0, 0xFFFF},
        {"opaque 555", FillTriangle555Gouraud, true, 0, 1, 0, 0xFFFFFFFF, White, 0, 0x7FFF},
        {"alpha 0", FillTriangle8888Gouraud, false, 0, 1, 0, 0x00FFFFFF, White, 0x12345678, 0x12345678},
        {"240.0 blends 8888", FillTriangle8888Gouraud, false, 0, 1, 0, red, White, 0xFF000000, 0xFFEF0000, 0xF00000},
        {"240.0 blends 888", FillTriangle888Gouraud, false, 0, 1, 0, red, White, 0xFF000000, 0xFFEF0000, 0xF00000},
        {"240.0 blends 565", FillTriangle565Gouraud, true, 0, 1, 0, red, White, 0, F565(29, 0, 0), 0xF00000},
        {"above 240.0 opaque", FillTriangle8888Gouraud, false, 0, 1, 0, red, White, 0xFF000000, 0xFFFF0000, 0xF00001},
        {"8.0 leaves", FillTriangle8888Gouraud, false, 0, 1, 0, red, White, 0xFF000000, 0xFF000000, 0x80000},
        {"above 8.0 8888", FillTriangle8888Gouraud, false, 0, 1, 0, red, White, 0xFF000000, 0xFF070000, 0x80001},
        {"above 8.0 888", FillTriangle888Gouraud, false, 0, 1, 0, red, White, 0xFF000000, 0xFF070000, 0x80001},
        {"above 8.0 565", FillTriangle565Gouraud, true, 0, 1, 0, red, White, 0, 0, 0x80001},
        {"above 8.0 555", FillTriangle555Gouraud, true, 0, 1, 0, red, White, 0, 0, 0x80001},
        {"half 8888", FillTriangle8888Gouraud, false, 0, 1, 0, 0x80FF0000, White, 0xFF000000, 0xFF7F0000},
        {"half 888", FillTriangle888Gouraud, false, 0, 1, 0, 0x80FF0000, White, 0xFF000000, 0xFF7F0000},
        {"half 565", FillTriangle565Gouraud, true, 0, 1, 0, 0x80FF0000, White, 0, F565(15, 0, 0)},
        {"half 555", FillTriangle555Gouraud, true, 0, 1, 0, 0x80FF0000, White, 0, F555(15, 0, 0)},
        {"half over transparent", FillTriangle8888Gouraud, false, 0, 1, 0, 0x80FF0000, White, 0, 0x7FFE0000},
        {"8.0+ over transparent", FillTriangle8888Gouraud, false, 0, 1, 0, red, White, 0, 0x07E00000, 0x80001},
        {"modulated", FillTriangle8888GouraudModulate, false, 0, 1, 0, W, {128, 255, 255, 255}, 0xFF000000, 0xFF7E7E7E},
        {"555 clears bit 15", FillTriangle555Gouraud, true, 0, 1, 0, 0x80FF0000, White, Bit15, F555(15, 0, 0)},
    });
}

// The texel's alpha decides: up to 8 the destination stays, from 240 the texel is copied, and 9 to
// 239 blend. The upper limit is not the one for vertex alpha, where 240.0 still blends. A fetch
// outside the texture has alpha 0 and therefore leaves the pixel, where the members without
// blending would paint it black.
TEST(TriangleFillers, BlendedTexturedExamples)
{
    // Half-transparent red. In 888 over white, red is 255 * 128 >> 8 = 127 plus 255 * 127 >> 8 =
    // 126, which is 0xFD, and the other channels are 0x7E. The 8888 result is one higher, 0xFE and
    // 0x7F, while at alpha 9 both formats agree. Their roundings differ, so expected values cannot
    // be copied from one format to the other.
    const uint32_t src = 0x80FF0000;
    // The 16-bit rows weigh the destination in 5 bits: 31 - (128 >> 3) = 15, so white leaves 63 *
    // 15 >> 5 = 29 in green and 31 * 15 >> 5 = 14 in blue. Over half-transparent white the
    // destination counts 128 * 128 >> 8 = 64 of a combined 192, and 63 * 256 / 192 = 84 = 0x54.
    // The bilinear corner is premultiplied already, so over black 0x3E stands unchanged; over
    // alpha 0 it is 62 * 256 / 63 = 251 = 0xFB.
    CheckExamples({
        {"over white", FillTriangle8888TexBlend, false, src, 4, Inside, W, White, 0xFFFFFFFF, 0xFFFE7F7F},
        {"over transparent", FillTriangle8888TexBlend, false, src, 4, Inside, W, White, 0, 0x7FFE0000},
        {"over half white", FillTriangle8888TexBlend, false, src, 4, Inside, W, White, 0x80FFFFFF, 0xBFFE5454},
        {"888 over white", FillTriangle888TexBlend, false, src, 4, Inside, W, White, 0xFFFFFFFF, 0xFFFD7E7E},
        {"888 ignores alpha", FillTriangle888TexBlend, false, src, 4, Inside, W, White, 0x00FFFFFF, 0xFFFD7E7E},
        {"565 over white", FillTriangle565TexBlend, true, src, 4, Inside, W, White, 0xFFFF, F565(29, 29, 14)},
        {"555 over white", FillTriangle555TexBlend, true, src, 4, Inside, W, White, 0x7FFF, F555(29, 14, 14)},
        {"555 bit 15", FillTriangle555TexBlend, true, src, 4, Inside, W, White, 0xFFFF, F555(29, 14, 14)},
        {"alpha 8 leaves", FillTriangle8888TexBlend, false, 0x08FF0000, 4, Inside, W, White, 0xFF0000FF, 0xFF0000FF},
        {"alpha 9 8888", FillTriangle8888TexBlend, false, 0x09FF0000, 4, Inside, W, White, 0xFF0000FF, 0xFF0800F5},
        {"alpha 9 888", FillTriangle888TexBlend, false, 0x09FF0000, 4, Inside, W, White, 0xFF0000FF, 0xFF0800F5},
        {"alpha 9 565", FillTriangle565TexBlend, true, 0x09FF0000, 4, Inside, W, White, F565(0, 0, 31), F565(1, 0, 29)},
        {"alpha 9 555", FillTriangle555TexBlend, true, 0x09FF0000, 4, Inside, W, White, F555(0, 0, 31), F555(1, 0, 29)},
        {"alpha 239 8888", FillTriangle8888TexBlend, false, 0xEFFF0000, 4, Inside, W, White, 0xFF0000FF, 0xFFEE0010},
        {"alpha 239 888", FillTriangle888TexBlend, false, 0xEFFF0000, 4, Inside, W, White, 0xFF0000FF, 0xFFEE000F},
        {"alpha 240 8888", FillTriangle8888TexBlend, false, 0xF0FF0000, 4, Inside, W, White, 0xFF0000FF, 0xFFFF0000},
        {"alpha 240 888", FillTriangle888TexBlend, false, 0xF0FF0000, 4, Inside, W, White, 0xFF0000FF, 0xFFFF0000},
        {"white 9 over transparent", FillTriangle8888TexBlend, false, 0x09FFFFFF, 4, Inside, W, White, 0, 0x08E3E3E3},
        {"outside leaves", FillTriangle8888TexBlend, false, W, 2, Outside, W, White, 0x12345678, 0x12345678},
        {"bilinear centre copies", FillTriangle8888TexBlendBilinear, false, W, 4, Inside, W, White, 0, 0xFFFDFDFD},
        {"bilinear corner 8888", FillTriangle8888TexBlendBilinear, false, W, 4, 0, W, White, 0xFF000000, 0xFF3E3E3E},
        {"bilinear corner 888", FillTriangle888TexBlendBilinear, false, W, 4, 0, W, White, 0xFF000000, 0xFF3E3E3E},
        {"bilinear corner 565", FillTriangle565TexBlendBilinear, true, W, 4, 0, W, White, 0, F565(7, 15, 7)},
        {"bilinear corner 555", FillTriangle555TexBlendBilinear, true, W, 4, 0, W, White, 0, F555(7, 7, 7)},
        {"bilinear corner transparent", FillTriangle8888TexBlendBilinear, false, W, 4, 0, W, White, 0, 0x3EFBFBFB},
    });
}

// A low alpha is no reason to skip the pixel here. With A 0 the destination is still rewritten
// with weight 255, and 255 * 255 >> 8 = 254, so opaque white drops to 0xFEFEFEFE. A 1 gives the
// same, as 255 * 1 >> 8 = 0. In 565 the loss is 31 * 31 >> 5 = 30 and 63 * 31 >> 5 = 61. In 8888 a
// destination of alpha 0 does come back unchanged, colour bits included.
TEST(TriangleFillers, ModulatedTexturedExamples)
{
    // In the tint row alpha 241 counts as opaque, and 200, 100 and 50 give 255 * 200 >> 8 = 199 =
    // 0xC7, then 99 and 49. In half over transparent the weight is 255 * 128 >> 8 = 127 and white
    // is 254, so the colour is 254 * 127 >> 8 = 126; dividing gives 126 * 256 / 127 = 253 = 0xFD,
    // with alpha 0x7E.
    CheckExamples({
        {"tint", FillTriangle8888TexModulate, false, W, 4, Inside, W, {241, 200, 100, 50}, 0, 0xFFC76331},
        {"almost white", FillTriangle8888TexModulate, false, W, 4, Inside, W, {254, 255, 255, 255}, 0, 0xFFFEFEFE},
        {"red 8888", FillTriangle8888TexModulate, false, W, 4, Inside, W, {255, 255, 0, 0}, 0, 0xFFFE0000},
        {"red 888", FillTriangle888TexModulate, false, W, 4, Inside, W, {255, 255, 0, 0}, 0, 0xFFFE0000},
        {"red 565", FillTriangle565TexModulate, true, W, 4, Inside, W, {255, 255, 0, 0}, 0, 0xF800},
        {"red 555", FillTriangle555TexModulate, true, W, 4, Inside, W, {255, 255, 0, 0}, 0, 0x7C00},
        {"outside opaque",
         FillTriangle8888TexModulate,
         false,
         W,
         2,
         Outside,
         W,
         {241, 255, 255, 255},
         0x12345678,
         0xFF000000},
        {"outside opaque 565", FillTriangle565TexModulate, true, W, 2, Outside, W, {241, 255, 255, 255}, 0x1234, 0},
        {"half over opaque",
         FillTriangle8888TexModulate,
         false,
         W,
         4,
         Inside,
         W,
         {128, 0, 0, 0},
         0xFFFFFFFF,
         0xFF7F7F7F},
        {"A 0 over opaque", FillTriangle8888TexModulate, false, W, 4, Inside, W, {0, 0, 0, 0}, 0xFFFFFFFF, 0xFEFEFEFE},
        {"A 1 over opaque", FillTriangle8888TexModulate, false, W, 4, Inside, W, {1, 0, 0, 0}, 0xFFFFFFFF, 0xFEFEFEFE},
        {"half over transparent",
         FillTriangle8888TexModulate,
         false,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         0,
         0x7EFDFDFD},
        {"A 0 over transparent",
         FillTriangle8888TexModulate,
         false,
         W,
         4,
         Inside,
         W,
         {0, 255, 255, 255},
         0x00123456,
         0x00123456},
        {"888 A 0", FillTriangle888TexModulate, false, W, 4, Inside, W, {0, 255, 255, 255}, 0x00FFFFFF, 0xFFFEFEFE},
        {"565 A 0", FillTriangle565TexModulate, true, W, 4, Inside, W, {0, 255, 255, 255}, 0xFFFF, F565(30, 61, 30)},
        {"555 A 0", FillTriangle555TexModulate, true, W, 4, Inside, W, {0, 255, 255, 255}, 0xFFFF, F555(30, 30, 30)},
    });
}

// The vertex colour multiplies the texel, and vertex alpha alone is the weight: above 240 the
// product is copied, at 240 and below it is blended. There is no lower limit, so alpha 0 still
// costs an opaque destination one step, as 0xFEFEFEFE shows. The texel's alpha has no effect, and
// neither has the constant colour, which the last row sets to values that would show at once.
TEST(TriangleFillers, GouraudTexturedExamples)
{
    // A texel with low alpha and three different channels. Each is multiplied by 255 and shifted:
    // 0x34, 0x56 and 0x78 become 0x33, 0x55 and 0x77. Packing to 565 then cuts 51, 85 and 119 to
    // 6, 21 and 14.
    const uint32_t T = 0x12345678;
    // Alpha 240 becomes weight 240 * 255 >> 8 = 239, and white 254 * 239 >> 8 = 237 = 0xED. In the
    // half red rows red is 126, and the grey adds 128 * 127 >> 8 = 63 in 8888 but 128 * 128 >> 8 =
    // 64 in 888, hence 0xBD and 0xBE. In 565 it is 126 >> 3 = 15 plus 16 * 16 >> 5 = 8, so 23. A
    // blended position outside mixes in black and raises alpha: 127 + (0x12 * 128 >> 8) = 136 =
    // 0x88.
    CheckExamples({
        {"white 8888", FillTriangle8888TexGouraud, false, W, 4, Inside, W, White, 0, 0xFFFEFEFE},
        {"white 888", FillTriangle888TexGouraud, false, W, 4, Inside, W, White, 0, 0xFFFEFEFE},
        {"white 565", FillTriangle565TexGouraud, true, W, 4, Inside, W, White, 0, F565(31, 63, 31)},
        {"white 555", FillTriangle555TexGouraud, true, W, 4, Inside, W, White, 0, F555(31, 31, 31)},
        {"texel alpha ignored", FillTriangle8888TexGouraud, false, T, 4, Inside, W, White, 0, 0xFF335577},
        {"texel 565", FillTriangle565TexGouraud, true, T, 4, Inside, W, White, 0, F565(6, 21, 14)},
        {"texel 555", FillTriangle555TexGouraud, true, T, 4, Inside, W, White, 0, F555(6, 10, 14)},
        {"shaded 8888", FillTriangle8888TexGouraud, false, W, 4, Inside, 0xFFFF8000, White, 0, 0xFFFE7F00},
        {"shaded 565", FillTriangle565TexGouraud, true, W, 4, Inside, 0xFFFF8000, White, 0, F565(31, 31, 0)},
        {"shaded 555", FillTriangle555TexGouraud, true, W, 4, Inside, 0xFFFF8000, White, 0, F555(31, 15, 0)},
        {"alpha 241", FillTriangle8888TexGouraud, false, W, 4, Inside, 0xF1FFFFFF, White, 0x12345678, 0xFFFEFEFE},
        {"alpha 240", FillTriangle8888TexGouraud, false, W, 4, Inside, 0xF0FFFFFF, White, 0xFF000000, 0xFFEDEDED},
        {"alpha 240 transparent", FillTriangle8888TexGouraud, false, W, 4, Inside, 0xF0FFFFFF, White, 0, 0xEEFDFDFD},
        {"alpha 240 888", FillTriangle888TexGouraud, false, W, 4, Inside, 0xF0FFFFFF, White, 0, 0xFFEDEDED},
        {"alpha 240 565", FillTriangle565TexGouraud, true, W, 4, Inside, 0xF0FFFFFF, White, 0, F565(29, 59, 29)},
        {"alpha 240 555", FillTriangle555TexGouraud, true, W, 4, Inside, 0xF0FFFFFF, White, 0, F555(29, 29, 29)},
        {"alpha 128 black", FillTriangle8888TexGouraud, false, W, 4, Inside, 0x80FFFFFF, White, 0xFF000000, 0xFF7E7E7E},
        {"alpha 128 white", FillTriangle8888TexGouraud, false, W, 4, Inside, 0x80FFFFFF, White, 0xFFFFFFFF, 0xFFFDFDFD},
        {"alpha 128 transparent", FillTriangle8888TexGouraud, false, W, 4, Inside, 0x80FFFFFF, White, 0, 0x7EFDFDFD},
        {"alpha 128 clear white", FillTriangle8888TexGouraud, false, W, 4, Inside, 0x80FFFFFF, White, 0x00FFFFFF,
         0x7EFDFDFD},
        {"alpha 128 888", FillTriangle888TexGouraud, false, W, 4, Inside, 0x80FFFFFF, White, 0x00FFFFFF, 0xFFFDFDFD},
        {"alpha 128 565", FillTriangle565TexGouraud, true, W, 4, Inside, 0x80FFFFFF, White, 0xFFFF, F565(30, 62, 30)},
        {"alpha 128 555", FillTriangle555TexGouraud, true, W, 4, Inside, 0x80FFFFFF, White, 0xFFFF, F555(30, 30, 30)},
        {"half red 8888", FillTriangle8888TexGouraud, false, W, 4, Inside, 0x80FF0000, White, 0xFF808080, 0xFFBD3F3F},
        {"half red half", FillTriangle8888TexGouraud, false, W, 4, Inside, 0x80FF0000, White, 0x80808080, 0xBFD32B2B},
        {"half red 888", FillTriangle888TexGouraud, false, W, 4, Inside, 0x80FF0000, White, 0x00808080, 0xFFBE4040},
        {"half red 565", FillTriangle565TexGouraud, true, W, 4, Inside, 0x80FF0000, White, F565(16, 32, 16),
         F565(23, 16, 8)},
        {"half red 555", FillTriangle555TexGouraud, true, W, 4, Inside, 0x80FF0000, White, F555(16, 16, 16),
         F555(23, 8, 8)},
        {"alpha 0 8888", FillTriangle8888TexGouraud, false, W, 4, Inside, 0x00FFFFFF, White, 0xFFFFFFFF, 0xFEFEFEFE},
        {"alpha 0 transparent", FillTriangle8888TexGouraud, false, W, 4, Inside, 0x00FFFFFF, White, 0x00123456,
         0x00123456},
        {"alpha 0 565", FillTriangle565TexGouraud, true, W, 4, Inside, 0x00FFFFFF, White, 0xFFFF, F565(30, 61, 30)},
        {"outside black", FillTriangle8888TexGouraud, false, W, 2, Outside, W, White, 0x12345678, 0xFF000000},
        {"outside blended", FillTriangle8888TexGouraud, false, W, 2, Outside, 0x80FFFFFF, White, 0x12345678,
         0x88020507},
        {"colour ignored", FillTriangle8888TexGouraud, false, W, 4, Inside, W, {3, 4, 5, 6}, 0, 0xFFFEFEFE},
    });
}

// In these members the constant colour counts twice. A blue of 128 on white ends at 62 = 0x3E,
// about a quarter of 255, and a K_a of 128 over a transparent pixel leaves alpha 0x3D. The
// modulating members without vertex colours give 0x7F and 0x7E for the same factors. A change that
// applies the colour once will fail most rows here.
TEST(TriangleFillers, GouraudModulatedTexturedExamples)
{
    // Only blue is lowered, so red and green show the rounding alone: they end at 252 = 0xFC,
    // which packs to a full 31 and 63, while blue is 62 >> 3 = 7.
    const RasterColor halfBlue{255, 255, 255, 128};
    // The twofold colour moves the opaque limit: 249 * 249 >> 8 = 242 is above 240 and copies, 248
    // * 248 >> 8 = 240 is not and blends. A K_a of 22 gives 22 * 22 >> 8 = 1, too little to show,
    // so those rows equal the ones for weight 0. In K_a 248 555 the destination has bit 15 above a
    // red of 1. Read as part of red it would be 33, and at weight 2 would add 33 * 2 >> 5 = 2 to
    // the expected 29.
    CheckExamples({
        {"opaque 8888", FillTriangle8888TexGouraudModulate, false, W, 4, Inside, W, halfBlue, 0, 0xFFFCFC3E},
        {"opaque 888", FillTriangle888TexGouraudModulate, false, W, 4, Inside, W, halfBlue, 0, 0xFFFCFC3E},
        {"opaque 565", FillTriangle565TexGouraudModulate, true, W, 4, Inside, W, halfBlue, 0, F565(31, 63, 7)},
        {"opaque 555", FillTriangle555TexGouraudModulate, true, W, 4, Inside, W, halfBlue, 0, F555(31, 31, 7)},
        {"K_a 249", FillTriangle8888TexGouraudModulate, false, W, 4, Inside, W, {249, 255, 255, 255}, 0, 0xFFFCFCFC},
        {"K_a 248",
         FillTriangle8888TexGouraudModulate,
         false,
         W,
         4,
         Inside,
         W,
         {248, 255, 255, 255},
         0xFF808080,
         0xFFF2F2F2},
        {"K_a 248 888",
         FillTriangle888TexGouraudModulate,
         false,
         W,
         4,
         Inside,
         W,
         {248, 255, 255, 255},
         0xFF808080,
         0xFFF2F2F2},
        {"K_a 248 565",
         FillTriangle565TexGouraudModulate,
         true,
         W,
         4,
         Inside,
         W,
         {248, 255, 255, 255},
         F565(16, 32, 16),
         F565(30, 60, 30)},
        {"K_a 248 555",
         FillTriangle555TexGouraudModulate,
         true,
         W,
         4,
         Inside,
         W,
         {248, 255, 255, 255},
         F555(1, 0, 16) | Bit15,
         F555(29, 29, 30)},
        {"K_a 128 8888",
         FillTriangle8888TexGouraudModulate,
         false,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         0,
         0x3DFBFBFB},
        {"K_a 128 888", FillTriangle888TexGouraudModulate, false, W, 4, Inside, W, {128, 255, 255, 255}, 0, 0xFF3D3D3D},
        {"K_a 128 565",
         FillTriangle565TexGouraudModulate,
         true,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         0,
         F565(7, 15, 7)},
        {"K_a 128 555",
         FillTriangle555TexGouraudModulate,
         true,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         0,
         F555(7, 7, 7)},
        {"K_a 22 8888",
         FillTriangle8888TexGouraudModulate,
         false,
         W,
         4,
         Inside,
         W,
         {22, 255, 255, 255},
         0xFFFFFFFF,
         0xFEFEFEFE},
        {"K_a 22 888",
         FillTriangle888TexGouraudModulate,
         false,
         W,
         4,
         Inside,
         W,
         {22, 255, 255, 255},
         0x00FFFFFF,
         0xFFFEFEFE},
        {"K_a 22 565",
         FillTriangle565TexGouraudModulate,
         true,
         W,
         4,
         Inside,
         W,
         {22, 255, 255, 255},
         0xFFFF,
         F565(30, 61, 30)},
        {"K_a 22 555",
         FillTriangle555TexGouraudModulate,
         true,
         W,
         4,
         Inside,
         W,
         {22, 255, 255, 255},
         0xFFFF,
         F555(30, 30, 30)},
        {"K_a 22 transparent",
         FillTriangle8888TexGouraudModulate,
         false,
         W,
         4,
         Inside,
         W,
         {22, 255, 255, 255},
         0x00123456,
         0x00123456},
        {"outside", FillTriangle8888TexGouraudModulate, false, W, 2, Outside, W, halfBlue, 0x12345678, 0xFF000000},
        {"outside 565", FillTriangle565TexGouraudModulate, true, W, 2, Outside, W, halfBlue, 0x1234, 0},
        {"shaded",
         FillTriangle8888TexGouraudModulate,
         false,
         W,
         4,
         Inside,
         0xFFFF8000,
         {255, 255, 255, 254},
         0,
         0xFFFC7E00},
        {"shaded 565",
         FillTriangle565TexGouraudModulate,
         true,
         W,
         4,
         Inside,
         0xFFFF8000,
         {255, 255, 255, 254},
         0,
         F565(31, 31, 0)},
    });
}

// Two alphas act here, at different points. The lower limit looks at the texel alone: 9 passes
// although its weight is 9 * 255 >> 8 = 8, and 8 leaves the pixel. The upper limit looks at the
// product: texel alpha 241 gives 240 and copies, 240 gives 239 and blends, and an opaque texel
// still blends under a colour alpha of 128. A weight of 0 from the colour does not skip the pixel,
// as the w 0 rows show.
TEST(TriangleFillers, BlendedModulatedTexturedExamples)
{
    // The blue of 254 matters only where the texel has blue. The red texels below come out just as
    // they would with 255.
    const RasterColor almost{255, 255, 255, 254};
    // Opaque blue keeps the two shares apart. With a red texel, blue holds the destination's share
    // alone: 0x10 in 8888 and 255 * 16 >> 8 = 15 = 0x0F in 888. With texel alpha 9, red and green
    // hold the source's share alone, 254 * 8 >> 8 = 7.
    const uint32_t blue32 = 0xFF0000FF;
    // A middle grey brings out the different rounding of the two 32-bit formats: at weight 127 it
    // leaves 63 in 8888 and 64 in 888.
    const uint32_t opaqueGrey = 0xFF808080;
    // The weight 127 in the names is 255 * 128 >> 8. Red is then 126 plus the grey's share, 0xBD
    // or 0xBE, and blue 127 * 127 >> 8 = 63 plus the same share, 0x7E or 0x7F. In 565 green is 126
    // >> 2 = 31 plus 32 * 16 >> 5 = 16, so 47. In bilinear limited the position is inside the 8 x
    // 8 texture and the weight is small; dividing by it can pass 255, and each channel has to stop
    // at 0xFF instead of carrying into the next.
    CheckExamples({
        {"opaque", FillTriangle8888TexBlendModulate, false, W, 4, Inside, W, {255, 255, 255, 128}, 0, 0xFFFEFE7F},
        {"opaque 565",
         FillTriangle565TexBlendModulate,
         true,
         W,
         4,
         Inside,
         W,
         {255, 255, 255, 128},
         0,
         F565(31, 63, 15)},
        {"opaque 555",
         FillTriangle555TexBlendModulate,
         true,
         W,
         4,
         Inside,
         W,
         {255, 255, 255, 128},
         0,
         F555(31, 31, 15)},
        {"texel alpha 8", FillTriangle8888TexBlendModulate, false, 0x08FFFFFF, 4, Inside, W, almost, blue32, blue32},
        {"texel alpha 8 565", FillTriangle565TexBlendModulate, true, 0x08FFFFFF, 4, Inside, W, almost, F565(0, 0, 31),
         F565(0, 0, 31)},
        {"texel alpha 9", FillTriangle8888TexBlendModulate, false, 0x09FFFFFF, 4, Inside, W, almost, blue32,
         0xFF0707FD},
        {"texel alpha 9 888", FillTriangle888TexBlendModulate, false, 0x09FFFFFF, 4, Inside, W, almost, blue32,
         0xFF0707FD},
        {"texel alpha 9 565", FillTriangle565TexBlendModulate, true, 0x09FFFFFF, 4, Inside, W, almost, F565(0, 0, 31),
         F565(0, 1, 29)},
        {"texel alpha 9 555", FillTriangle555TexBlendModulate, true, 0x09FFFFFF, 4, Inside, W, almost, F555(0, 0, 31),
         F555(0, 0, 29)},
        {"red 240", FillTriangle8888TexBlendModulate, false, 0xF0FF0000, 4, Inside, W, almost, blue32, 0xFFED0010},
        {"red 240 888", FillTriangle888TexBlendModulate, false, 0xF0FF0000, 4, Inside, W, almost, blue32, 0xFFED000F},
        {"red 240 565", FillTriangle565TexBlendModulate, true, 0xF0FF0000, 4, Inside, W, almost, F565(0, 0, 31),
         F565(29, 0, 1)},
        {"red 240 555", FillTriangle555TexBlendModulate, true, 0xF0FF0000, 4, Inside, W, almost, F555(0, 0, 31),
         F555(29, 0, 1)},
        {"red 241", FillTriangle8888TexBlendModulate, false, 0xF1FF0000, 4, Inside, W, almost, blue32, 0xFFFE0000},
        {"red 241 565", FillTriangle565TexBlendModulate, true, 0xF1FF0000, 4, Inside, W, almost, 0, F565(31, 0, 0)},
        {"alpha 9 over 0", FillTriangle8888TexBlendModulate, false, 0x09FFFFFF, 4, Inside, W, almost, 0, 0x07E0E0E0},
        {"alpha 9 over 0 888", FillTriangle888TexBlendModulate, false, 0x09FFFFFF, 4, Inside, W, almost, 0, 0xFF070707},
        {"alpha 9 over 0 565", FillTriangle565TexBlendModulate, true, 0x09FFFFFF, 4, Inside, W, almost, 0,
         F565(0, 1, 0)},
        {"alpha 9 over 0 555", FillTriangle555TexBlendModulate, true, 0x09FFFFFF, 4, Inside, W, almost, 0, 0},
        {"w 127 grey",
         FillTriangle8888TexBlendModulate,
         false,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 128},
         opaqueGrey,
         0xFFBDBD7E},
        {"w 127 grey 888",
         FillTriangle888TexBlendModulate,
         false,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 128},
         opaqueGrey,
         0xFFBEBE7F},
        {"w 127 565",
         FillTriangle565TexBlendModulate,
         true,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 128},
         F565(16, 32, 16),
         F565(23, 47, 15)},
        {"w 127 555",
         FillTriangle555TexBlendModulate,
         true,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 128},
         F555(16, 16, 16),
         F555(23, 23, 15)},
        {"w 127 over 0", FillTriangle8888TexBlendModulate, false, W, 4, Inside, W, {128, 255, 255, 128}, 0, 0x7EFDFD7E},
        {"w 127 over 0 888",
         FillTriangle888TexBlendModulate,
         false,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 128},
         0,
         0xFF7E7E3F},
        {"w 127 over 0 565",
         FillTriangle565TexBlendModulate,
         true,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 128},
         0,
         F565(15, 31, 7)},
        {"w 127 over 0 555",
         FillTriangle555TexBlendModulate,
         true,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 128},
         0,
         F555(15, 15, 7)},
        {"w 0", FillTriangle8888TexBlendModulate, false, W, 4, Inside, W, {1, 255, 255, 255}, 0xFFFFFFFF, 0xFEFEFEFE},
        {"w 0 888",
         FillTriangle888TexBlendModulate,
         false,
         W,
         4,
         Inside,
         W,
         {1, 255, 255, 255},
         0x00FFFFFF,
         0xFFFEFEFE},
        {"w 0 565",
         FillTriangle565TexBlendModulate,
         true,
         W,
         4,
         Inside,
         W,
         {1, 255, 255, 255},
         0xFFFF,
         F565(30, 61, 30)},
        {"w 0 555",
         FillTriangle555TexBlendModulate,
         true,
         W,
         4,
         Inside,
         W,
         {1, 255, 255, 255},
         0xFFFF,
         F555(30, 30, 30)},
        {"w 0 transparent",
         FillTriangle8888TexBlendModulate,
         false,
         W,
         4,
         Inside,
         W,
         {1, 255, 255, 255},
         0x00123456,
         0x00123456},
        {"outside", FillTriangle8888TexBlendModulate, false, W, 2, Outside, W, almost, 0x12345678, 0x12345678},
        {"bilinear opaque",
         FillTriangle8888TexBlendModulateBilinear,
         false,
         W,
         4,
         Inside,
         W,
         {255, 255, 255, 128},
         0,
         0xFFFBFB7D},
        {"bilinear opaque 565",
         FillTriangle565TexBlendModulateBilinear,
         true,
         W,
         4,
         Inside,
         W,
         {255, 255, 255, 128},
         0,
         F565(31, 62, 15)},
        {"bilinear opaque 555",
         FillTriangle555TexBlendModulateBilinear,
         true,
         W,
         4,
         Inside,
         W,
         {255, 255, 255, 128},
         0,
         F555(31, 31, 15)},
        {"bilinear half grey",
         FillTriangle8888TexBlendModulateBilinear,
         false,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         opaqueGrey,
         0xFFBDBDBD},
        {"bilinear half grey 888",
         FillTriangle888TexBlendModulateBilinear,
         false,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         opaqueGrey,
         0xFFBEBEBE},
        {"bilinear half 565",
         FillTriangle565TexBlendModulateBilinear,
         true,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         F565(16, 32, 16),
         F565(23, 47, 23)},
        {"bilinear half 555",
         FillTriangle555TexBlendModulateBilinear,
         true,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         F555(16, 16, 16),
         F555(23, 23, 23)},
        {"bilinear half over 0",
         FillTriangle8888TexBlendModulateBilinear,
         false,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         0,
         0x7EFDFDFD},
        {"bilinear half over 0 888",
         FillTriangle888TexBlendModulateBilinear,
         false,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         0,
         0xFF7E7E7E},
        {"bilinear half over 0 565",
         FillTriangle565TexBlendModulateBilinear,
         true,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         0,
         F565(15, 31, 15)},
        {"bilinear limited",
         FillTriangle8888TexBlendModulateBilinear,
         false,
         W,
         8,
         0x38000,
         W,
         {20, 255, 255, 255},
         0,
         0x12FFFFFF},
    });
}

// The texel's alpha is tested first, and 8 or less leaves the pixel whatever the vertex says.
// After that vertex alpha takes part in the weight, with 241 copying and 240 blending for an
// opaque texel. A vertex alpha of 0 is not skipped: grey 128 becomes 128 * 255 >> 8 = 127, and 16
// * 31 >> 5 = 15 in the 16-bit formats. Only over a transparent 8888 pixel does it change nothing.
TEST(TriangleFillers, BlendedGouraudTexturedExamples)
{
    // Vertex alpha 20 over a transparent pixel gives weight 20 * 255 >> 8 = 19 and colour 254 * 19
    // >> 8 = 18, so the pixel gets alpha 18 = 0x12 and 18 * 256 / 19 = 242 = 0xF2. The bilinear
    // limited row has the same vertex alpha and the same resulting alpha, but its colour reaches
    // the limit 0xFF. In 565 over white, alpha 128 gives 126 >> 3 = 15 plus 31 * 16 >> 5 = 15, so
    // 30, and the 555 result is the same with bit 15 set or clear in the destination.
    CheckExamples({
        {"opaque", FillTriangle8888TexBlendGouraud, false, W, 4, Inside, W, White, 0, 0xFFFEFEFE},
        {"opaque 565", FillTriangle565TexBlendGouraud, true, W, 4, Inside, W, White, 0, F565(31, 63, 31)},
        {"opaque 555", FillTriangle555TexBlendGouraud, true, W, 4, Inside, W, White, 0, F555(31, 31, 31)},
        {"shaded", FillTriangle8888TexBlendGouraud, false, W, 4, Inside, 0xFFFF0080, White, 0, 0xFFFE007F},
        {"shaded 565", FillTriangle565TexBlendGouraud, true, W, 4, Inside, 0xFFFF0080, White, 0, F565(31, 0, 15)},
        {"shaded 555", FillTriangle555TexBlendGouraud, true, W, 4, Inside, 0xFFFF0080, White, 0, F555(31, 0, 15)},
        {"alpha 241", FillTriangle8888TexBlendGouraud, false, W, 4, Inside, 0xF1FFFFFF, White, 0xFF000000, 0xFFFEFEFE},
        {"alpha 240", FillTriangle8888TexBlendGouraud, false, W, 4, Inside, 0xF0FFFFFF, White, 0xFF000000, 0xFFEDEDED},
        {"alpha 128 black", FillTriangle8888TexBlendGouraud, false, W, 4, Inside, 0x80FFFFFF, White, 0xFF000000,
         0xFF7E7E7E},
        {"alpha 128 transparent", FillTriangle8888TexBlendGouraud, false, W, 4, Inside, 0x80FFFFFF, White, 0,
         0x7EFDFDFD},
        {"alpha 128 888 black", FillTriangle888TexBlendGouraud, false, W, 4, Inside, 0x80FFFFFF, White, 0xFF000000,
         0xFF7E7E7E},
        {"alpha 128 888 white", FillTriangle888TexBlendGouraud, false, W, 4, Inside, 0x80FFFFFF, White, 0xFFFFFFFF,
         0xFFFDFDFD},
        {"alpha 128 888 clear", FillTriangle888TexBlendGouraud, false, W, 4, Inside, 0x80FFFFFF, White, 0x00FFFFFF,
         0xFFFDFDFD},
        {"alpha 128 565 black", FillTriangle565TexBlendGouraud, true, W, 4, Inside, 0x80FFFFFF, White, 0,
         F565(15, 31, 15)},
        {"alpha 128 565 white", FillTriangle565TexBlendGouraud, true, W, 4, Inside, 0x80FFFFFF, White, 0xFFFF,
         F565(30, 62, 30)},
        {"alpha 128 555", FillTriangle555TexBlendGouraud, true, W, 4, Inside, 0x80FFFFFF, White, 0x7FFF,
         F555(30, 30, 30)},
        {"alpha 128 555 bit 15", FillTriangle555TexBlendGouraud, true, W, 4, Inside, 0x80FFFFFF, White, 0xFFFF,
         F555(30, 30, 30)},
        {"texel alpha 8", FillTriangle8888TexBlendGouraud, false, 0x08FFFFFF, 4, Inside, W, White, 0x12345678,
         0x12345678},
        {"texel alpha 9", FillTriangle8888TexBlendGouraud, false, 0x09FFFFFF, 4, Inside, W, White, 0xFF000000,
         0xFF070707},
        {"vertex alpha 0", FillTriangle8888TexBlendGouraud, false, W, 4, Inside, 0x00FFFFFF, White, 0xFF808080,
         0xFE7F7F7F},
        {"vertex alpha 0 888", FillTriangle888TexBlendGouraud, false, W, 4, Inside, 0x00FFFFFF, White, 0xFF808080,
         0xFF7F7F7F},
        {"vertex alpha 0 565", FillTriangle565TexBlendGouraud, true, W, 4, Inside, 0x00FFFFFF, White, F565(16, 32, 16),
         F565(15, 31, 15)},
        {"vertex alpha 0 555", FillTriangle555TexBlendGouraud, true, W, 4, Inside, 0x00FFFFFF, White, F555(16, 16, 16),
         F555(15, 15, 15)},
        {"vertex alpha 0 transparent", FillTriangle8888TexBlendGouraud, false, W, 4, Inside, 0x00FFFFFF, White,
         0x00123456, 0x00123456},
        {"vertex alpha 20", FillTriangle8888TexBlendGouraud, false, W, 4, Inside, 0x14FFFFFF, White, 0, 0x12F2F2F2},
        {"outside", FillTriangle565TexBlendGouraud, true, W, 2, Outside, W, White, 0x1234, 0x1234},
        {"bilinear opaque", FillTriangle8888TexBlendGouraudBilinear, false, W, 4, Inside, W, White, 0, 0xFFFBFBFB},
        {"bilinear opaque 565", FillTriangle565TexBlendGouraudBilinear, true, W, 4, Inside, W, White, 0,
         F565(31, 62, 31)},
        {"bilinear opaque 555", FillTriangle555TexBlendGouraudBilinear, true, W, 4, Inside, W, White, 0,
         F555(31, 31, 31)},
        {"bilinear half black", FillTriangle8888TexBlendGouraudBilinear, false, W, 4, Inside, 0x80FFFFFF, White,
         0xFF000000, 0xFF7E7E7E},
        {"bilinear half transparent", FillTriangle8888TexBlendGouraudBilinear, false, W, 4, Inside, 0x80FFFFFF, White,
         0, 0x7EFDFDFD},
        {"bilinear limited", FillTriangle8888TexBlendGouraudBilinear, false, W, 8, 0x38000, 0x14FFFFFF, White, 0,
         0x12FFFFFF},
    });
}

// Texel, vertex colour and constant colour all take part, and the constant counts twice as in the
// members without blending: the opaque rows match theirs, 0xFC and 0x3E. The lower limit again
// looks at the texel's alpha alone, so texel alpha 8 leaves the pixel while vertex alpha 0
// rewrites it with a loss of one step.
TEST(TriangleFillers, BlendedGouraudModulatedTexturedExamples)
{
    // With only blue lowered, one row shows two strengths of the same source. At texel alpha 9 the
    // weight is 8, so red is 252 * 8 >> 8 = 7 and blue 62 * 8 >> 8 = 1. Of these 565 keeps a
    // single step of green, 7 >> 2 = 1, and 555 keeps nothing.
    const RasterColor K{255, 255, 255, 128};
    // At half texel alpha red brings 124 and blue 30, and the grey adds 64 to each: 188 = 0xBC and
    // 94 = 0x5E. Here 8888 and 888 agree, unlike in the w 127 rows above.
    const uint32_t grey = 0xFF808080;
    // Bilinear loses more than nearest: opaque white ends at 0xF7, so 565 gets 247 >> 3 = 30 and
    // 247 >> 2 = 61. At a colour alpha of 128 the source brings 61 and the grey 96, together 157 =
    // 0x9D. In 565 that is 61 >> 3 = 7 with a destination weight of 31 - 7 = 24, and 7 + (16 * 24
    // >> 5) = 19. In the 555 row red 1 adds nothing, whereas bit 15 read as red would add 33 * 24
    // >> 5 = 24.
    CheckExamples({
        {"opaque", FillTriangle8888TexBlendGouraudModulate, false, W, 4, Inside, W, K, 0, 0xFFFCFC3E},
        {"opaque 888", FillTriangle888TexBlendGouraudModulate, false, W, 4, Inside, W, K, 0, 0xFFFCFC3E},
        {"opaque 565", FillTriangle565TexBlendGouraudModulate, true, W, 4, Inside, W, K, 0, F565(31, 63, 7)},
        {"opaque 555", FillTriangle555TexBlendGouraudModulate, true, W, 4, Inside, W, K, 0, F555(31, 31, 7)},
        {"texel alpha 8", FillTriangle8888TexBlendGouraudModulate, false, 0x08FFFFFF, 4, Inside, W, K, 0x12345678,
         0x12345678},
        {"texel alpha 9", FillTriangle8888TexBlendGouraudModulate, false, 0x09FFFFFF, 4, Inside, W, K, 0xFF000000,
         0xFF070701},
        {"texel alpha 9 888", FillTriangle888TexBlendGouraudModulate, false, 0x09FFFFFF, 4, Inside, W, K, 0xFF000000,
         0xFF070701},
        {"texel alpha 9 565", FillTriangle565TexBlendGouraudModulate, true, 0x09FFFFFF, 4, Inside, W, K, 0,
         F565(0, 1, 0)},
        {"texel alpha 9 555", FillTriangle555TexBlendGouraudModulate, true, 0x09FFFFFF, 4, Inside, W, K, 0, 0},
        {"half texel", FillTriangle8888TexBlendGouraudModulate, false, 0x80FFFFFF, 4, Inside, W, K, grey, 0xFFBCBC5E},
        {"half texel 888", FillTriangle888TexBlendGouraudModulate, false, 0x80FFFFFF, 4, Inside, W, K, grey,
         0xFFBCBC5E},
        {"half texel 565", FillTriangle565TexBlendGouraudModulate, true, 0x80FFFFFF, 4, Inside, W, K, F565(16, 32, 16),
         F565(23, 47, 11)},
        {"half texel 555", FillTriangle555TexBlendGouraudModulate, true, 0x80FFFFFF, 4, Inside, W, K,
         F555(1, 0, 16) | Bit15, F555(15, 15, 11)},
        {"half texel over 0", FillTriangle8888TexBlendGouraudModulate, false, 0x80FFFFFF, 4, Inside, W, K, 0,
         0x7DFBFB3C},
        {"half texel over 0 888", FillTriangle888TexBlendGouraudModulate, false, 0x80FFFFFF, 4, Inside, W, K, 0,
         0xFF7C7C1E},
        {"half texel over 0 565", FillTriangle565TexBlendGouraudModulate, true, 0x80FFFFFF, 4, Inside, W, K, 0,
         F565(15, 31, 3)},
        {"half texel over 0 555", FillTriangle555TexBlendGouraudModulate, true, 0x80FFFFFF, 4, Inside, W, K, 0,
         F555(15, 15, 3)},
        {"outside", FillTriangle8888TexBlendGouraudModulate, false, W, 2, Outside, W, K, 0x12345678, 0x12345678},
        {"vertex alpha 0", FillTriangle8888TexBlendGouraudModulate, false, W, 4, Inside, 0x00FFFFFF, K, 0xFFFFFFFF,
         0xFEFEFEFE},
        {"vertex alpha 0 888", FillTriangle888TexBlendGouraudModulate, false, W, 4, Inside, 0x00FFFFFF, K, 0x00FFFFFF,
         0xFFFEFEFE},
        {"vertex alpha 0 565", FillTriangle565TexBlendGouraudModulate, true, W, 4, Inside, 0x00FFFFFF, K, 0xFFFF,
         F565(30, 61, 30)},
        {"vertex alpha 0 555", FillTriangle555TexBlendGouraudModulate, true, W, 4, Inside, 0x00FFFFFF, K, 0xFFFF,
         F555(30, 30, 30)},
        {"vertex alpha 0 transparent", FillTriangle8888TexBlendGouraudModulate, false, W, 4, Inside, 0x00FFFFFF, K,
         0x00123456, 0x00123456},
        {"shaded",
         FillTriangle8888TexBlendGouraudModulate,
         false,
         W,
         4,
         Inside,
         0xFFFF8000,
         {255, 255, 255, 254},
         0,
         0xFFFC7E00},
        {"shaded 565",
         FillTriangle565TexBlendGouraudModulate,
         true,
         W,
         4,
         Inside,
         0xFFFF8000,
         {255, 255, 255, 254},
         0,
         F565(31, 31, 0)},
        {"bilinear opaque", FillTriangle8888TexBlendGouraudModulateBilinear, false, W, 4, Inside, W, K, 0, 0xFFF7F73D},
        {"bilinear opaque 565", FillTriangle565TexBlendGouraudModulateBilinear, true, W, 4, Inside, W, K, 0,
         F565(30, 61, 7)},
        {"bilinear opaque 555", FillTriangle555TexBlendGouraudModulateBilinear, true, W, 4, Inside, W, K, 0,
         F555(30, 30, 7)},
        {"bilinear half grey",
         FillTriangle8888TexBlendGouraudModulateBilinear,
         false,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         grey,
         0xFF9D9D9D},
        {"bilinear half grey 888",
         FillTriangle888TexBlendGouraudModulateBilinear,
         false,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         grey,
         0xFF9D9D9D},
        {"bilinear half 565",
         FillTriangle565TexBlendGouraudModulateBilinear,
         true,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         F565(16, 32, 16),
         F565(19, 39, 19)},
        {"bilinear half 555",
         FillTriangle555TexBlendGouraudModulateBilinear,
         true,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         F555(1, 0, 16) | Bit15,
         F555(7, 7, 19)},
        {"bilinear half over 0",
         FillTriangle8888TexBlendGouraudModulateBilinear,
         false,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         0,
         0x3DFBFBFB},
        {"bilinear half over 0 888",
         FillTriangle888TexBlendGouraudModulateBilinear,
         false,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         0,
         0xFF3D3D3D},
        {"bilinear half over 0 565",
         FillTriangle565TexBlendGouraudModulateBilinear,
         true,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         0,
         F565(7, 15, 7)},
        {"bilinear half over 0 555",
         FillTriangle555TexBlendGouraudModulateBilinear,
         true,
         W,
         4,
         Inside,
         W,
         {128, 255, 255, 255},
         0,
         F555(7, 7, 7)},
        {"bilinear limited", FillTriangle8888TexBlendGouraudModulateBilinear, false, W, 8, 0x38000, 0x14FFFFFF, White,
         0, 0x11FFFFFF},
    });
}

// ---- Every member against the reference on random triangles ----

namespace {

// One random input for a filler. The texture points into texels, which stays valid when a Scene is
// moved because the vector's storage moves along. A copied Scene would still point at the storage
// of the one it was copied from.
struct Scene {
    int width = 0, height = 0;
    // In bytes, and at least one row of pixels. It need not be a multiple of the pixel size.
    uint32_t pitch = 0;
    // Bytes rather than pixels, so one type serves both pixel sizes and the whole buffer can be
    // compared at once.
    std::vector<uint8_t> dest;
    std::vector<uint32_t> texels;
    RasterTexture texture{};
    RasterColor colour{};
    RasterVertex vertices[3]{};
};

// Two texels in three take an alpha next to a limit of the blending members, such as 8 and 9 or
// 239 to 241. Plain random bytes would hit each of those only once in 256 texels.
uint32_t RandomAlphaTexel(std::mt19937& rng)
{
    static const uint32_t alphas[] = {0, 255, 8, 9, 239, 240, 241, 128};
    const uint32_t rgb = rng() & 0xFFFFFF;
    const uint32_t a = rng() % 3 == 0 ? rng() & 0xFF : alphas[rng() % 8];
    return a << 24 | rgb;
}

// Returns 16.16 in the range 0 up to, but not including, limitPixels. The limit must be positive,
// or the modulo divides by zero. Clearing low bits only lowers the value, so the range holds in
// every case.
int32_t RandomCoordinate(std::mt19937& rng, int limitPixels)
{
    const int32_t raw = static_cast<int32_t>(rng() % (static_cast<uint32_t>(limitPixels) << 16));
    // Half of the values are pulled onto a corner or a multiple of half a pixel, where an edge can
    // pass exactly through a sampling point and the rule for ties decides. Clearing the low 15
    // bits turns 3.7 into 3.5 and 3.2 into 3.0.
    switch (rng() % 4) {
    case 0: return raw & ~0xFFFF;  // on a pixel corner
    case 1: return raw & ~0x7FFF;  // on a half pixel
    default: return raw;
    }
}

// Half of the time any byte, otherwise one of seven values at the ends or near the limits 8 and
// 240. The result is 16.16 with no fraction; fractions arise between vertices when the colours
// differ.
int32_t RandomChannel(std::mt19937& rng)
{
    static const int32_t values[] = {0, 255, 128, 8, 9, 240, 241};
    const int32_t c = rng() % 2 ? static_cast<int32_t>(rng() & 0xFF) : values[rng() % 7];
    return c << 16;
}

// Fills a Scene that any member of the given pixel size can draw. The size of the destination must
// be settled before the vertices, since their positions are drawn from it.
Scene RandomScene(std::mt19937& rng, bool sixteen)
{
    Scene s;
    s.width = 5 + static_cast<int>(rng() % 40);
    s.height = 5 + static_cast<int>(rng() % 30);
    const uint32_t size = sixteen ? 2 : 4;
    // Adds up to two spare pixels and then less than one pixel in bytes: at 32 bits a width of 10
    // can give 40 + 8 + 3 = 51. Rows can thus start at odd addresses, and a filler that steps by
    // whole pixels from row to row is caught.
    s.pitch = s.width * size + size * (rng() % 3) + (rng() % size);
    // The 8 extra bytes lie behind the last row. They are compared like the rest, so a short
    // overrun shows as a difference.
    s.dest.resize(static_cast<size_t>(s.pitch) * s.height + 8);
    // Noise in the destination covers all sorts of old alpha, bit 15 in 555 pixels and the padding
    // between rows, which the fillers must not touch.
    for (auto& b : s.dest)
        b = static_cast<uint8_t>(rng());
    // Sizes from 1 x 1 to 9 x 9, so there are textures where a bilinear fetch has no neighbour at
    // all inside.
    const int tw = 1 + static_cast<int>(rng() % 9), th = 1 + static_cast<int>(rng() % 9);
    s.texels.resize(static_cast<size_t>(tw) * th);
    // A quarter of the textures have no transparent texel, so the copying path gets long runs too.
    const bool opaque = rng() % 4 == 0;
    for (auto& t : s.texels)
        t = opaque ? (0xFF000000u | rng()) : RandomAlphaTexel(rng);
    // Taken after the resize, which may move the storage. The vector must not be resized from here
    // on.
    s.texture = {s.texels.data(), 0, 0, 0, tw, static_cast<uint32_t>(tw * th), th};
    // These levels surround the limits worked out in the examples, such as 249 and 248 for a
    // colour that counts twice, or 1 and 22 whose weight comes out as 0.
    static const int32_t levels[] = {255, 254, 249, 248, 241, 240, 128, 22, 1, 0};
    auto k = [&] { return rng() % 2 ? static_cast<int32_t>(rng() & 0xFF) : levels[rng() % 10]; };
    s.colour = {k(), k(), k(), k()};
    for (auto& v : s.vertices) {
        // Positions stay below width - 1 and height - 1, so the triangle lies inside the
        // destination. The fillers get no width or height and could not clip it.
        v.x = RandomCoordinate(rng, s.width - 1);
        v.y = RandomCoordinate(rng, s.height - 1);
        v.alpha = RandomChannel(rng);
        v.red = RandomChannel(rng);
        v.green = RandomChannel(rng);
        v.blue = RandomChannel(rng);
        // From 2 texels before the texture to 2 texels past it: for a width of 9, from -2 up to
        // 11. Each side of the texture is crossed, and negative positions occur as well.
        v.u = static_cast<int32_t>(rng() % static_cast<uint32_t>((tw + 4) << 16)) - (2 << 16);
        v.v = static_cast<int32_t>(rng() % static_cast<uint32_t>((th + 4) << 16)) - (2 << 16);
    }
    // Equal colours at all vertices make the gradients 0. Then a whole triangle takes one blending
    // path, while random colours mix the paths within a row.
    if (rng() % 4 == 0) {
        // Flat colours over the whole triangle.
        for (auto& v : s.vertices) {
            v.alpha = s.vertices[0].alpha;
            v.red = s.vertices[0].red;
            v.green = s.vertices[0].green;
            v.blue = s.vertices[0].blue;
        }
    }
    return s;
}

}  // namespace

// Runs each member and the slow reference on the same random scenes and demands equal bytes over
// the whole buffer, padding and spare bytes included. Unlike the examples this covers triangle
// edges, gradients, unaligned rows and positions beyond the texture.
TEST(TriangleFillers, EveryMemberMatchesTheReference)
{
    using namespace RasterReference;
    // The fixed seed makes a failure repeatable. One generator serves all members in turn, so
    // adding or moving a member, or drawing one more number in RandomScene, changes the scenes of
    // those that follow.
    std::mt19937 rng(20261217);
    for (const Member& m : AllMembers()) {
        // The other formats use 4 bytes a pixel. A wrong answer here would give the filler rows
        // too short for its pixels.
        const bool sixteen = m.format == Format::F565 || m.format == Format::F555;
        int drawn = 0;
        for (int round = 0; round < 400; ++round) {
            Scene s = RandomScene(rng, sixteen);
            // Copied before the filler runs, so both start from the same old pixels, which a blend
            // reads.
            std::vector<uint8_t> expected = s.dest;
            // The reference reads the vertices after the filler has run. If the filler changed
            // them, both could agree on a wrong picture, so the copy is compared before the pixels
            // are.
            const RasterVertex before[3] = {s.vertices[0], s.vertices[1], s.vertices[2]};
            m.fill(s.vertices, s.dest.data(), s.pitch, &s.texture, &s.colour);
            Fill(m.family, m.format, m.bilinear, s.vertices, expected.data(), s.pitch, s.texture, s.colour);
            // Counts the scenes whose triangle covers something, going by the reference's own
            // walk. It depends on the vertices only, not on what the member drew.
            drawn += !Walk(s.vertices).empty();
            // ASSERT, like FAIL below, leaves the test, so members later in the list are not tried
            // after the first failure.
            ASSERT_EQ(0, std::memcmp(before, s.vertices, sizeof before)) << m.name << " changed its vertices";
            if (s.dest != expected) {
                size_t i = 0;
                // Needs no bound: both buffers have the same length and are known to differ
                // somewhere.
                while (s.dest[i] == expected[i])
                    ++i;
                FAIL() << m.name << " differs from the reference in round " << round << " at byte " << i << " (row "
                       << i / s.pitch << ")";
            }
        }
        // Empty triangles compare equal without testing anything, so more than half of the 400
        // rounds must cover pixels. The member that draws nothing is exempt; for it the comparison
        // itself shows that the buffer stays as it was.
        if (m.family != Family::Nothing) {
            EXPECT_GT(drawn, 200) << m.name;
        }
    }
}
