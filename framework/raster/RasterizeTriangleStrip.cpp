/*
 * Draws a strip by clipping each triangle to the drawable rectangle, converting the surviving
 * corners to 16.16 and handing the polygon to the fillers as a fan. What holds for the whole draw,
 * such as blending and the clip limits, is settled once before the loop. A triangle that fails the
 * finite check or the clip is skipped without ending the strip. Corners made by clipping live in a
 * per-thread scratch pool that the next clip reuses, so they are converted before the loop moves
 * on.
 */
#include "raster/RasterizeTriangleStrip.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "raster/TriangleClip.h"
#include "raster/TriangleFillerTable.h"

namespace Lumo {

namespace {

// Truncation toward zero. Values beyond the 16.16 range saturate instead of being
// undefined; they lie outside what the fixed-point model can draw anyway.
int32_t TruncateToInt(double v)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// 16 minus the whole part of log2 of the width: 256 and 300 both give 8, and a width of 0 or 1
// gives 16.
int32_t WidthShift(int32_t width)
{
    int32_t log = 0;
    for (uint32_t w = static_cast<uint32_t>(width); w > 1; w >>= 1)
        ++log;
    return 16 - log;
}

// Texture coordinates count only in a textured draw, so a NaN in u or v does not drop an
// untextured triangle.
bool IsFinite(const StripVertex& v, bool textured)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && (!textured || (std::isfinite(v.u) && std::isfinite(v.v)));
}

}  // namespace

void RasterizeStrip(const RasterClip& clip, const RasterColor& colour, bool modulate, const StripVertex* vertices,
                    int32_t count, RasterTextureSource* texture, void* pixels, int32_t pitch, PixelFormatCode format,
                    bool bilinear, bool vertexColours)
{
    // The sides are inclusive pixel indices, so x 10 with width 5 ends at 14; 64 bits keep x +
    // width from overflowing.
    const int64_t lastColumn = static_cast<int64_t>(clip.x) + clip.width - 1;
    const int64_t lastRow = static_cast<int64_t>(clip.y) + clip.height - 1;
    const float left = static_cast<float>(clip.x);
    const float right = static_cast<float>(lastColumn);
    const float top = static_cast<float>(clip.y);
    const float bottom = static_cast<float>(lastRow);

    const bool textured = texture != nullptr;
    bool blended = false;
    if (textured) {
        texture->UpdateAlphaFlags();
        // Filtering lowers alpha even between opaque texels, where the truncated weights give 254
        // at most, so a bilinear draw counts as blended whatever the flags say.
        blended = texture->HasPartialAlpha() || texture->HasTransparent() || bilinear;
    }
    if (count < 3 || vertices == nullptr)
        return;

    // Float rounding in the clip can leave a crossing a hair outside a side; vertices are
    // held to the rectangle so no edge ever reaches a pixel beyond it.
    const int32_t minX = TruncateToInt(static_cast<double>(left) * 65536.0);
    const int32_t maxX = TruncateToInt(static_cast<double>(right) * 65536.0);
    const int32_t minY = TruncateToInt(static_cast<double>(top) * 65536.0);
    const int32_t maxY = TruncateToInt(static_cast<double>(bottom) * 65536.0);

    RasterTexture rasterTexture{};
    const StripVertex* polygon[ClipListCapacity];
    RasterVertex fixed[ClipListCapacity];

    for (int32_t k = 0; k + 2 < count; ++k) {
        const StripVertex* triangle[3] = {&vertices[k], &vertices[k + 1], &vertices[k + 2]};
        if (k % 2 != 0)
            std::swap(triangle[1], triangle[2]);
        if (!IsFinite(*triangle[0], textured) || !IsFinite(*triangle[1], textured) || !IsFinite(*triangle[2], textured))
            continue;

        const int n = ClipPolygonToRect(triangle, polygon, left, right, top, bottom);
        if (n < 3)
            continue;

        double textureWidth = 0;
        double textureHeight = 0;
        if (textured) {
            // Asked for only once a triangle survives the clip, so a strip wholly outside never
            // fetches pixels.
            const uint32_t* texels = texture->GetPixels();
            const int32_t w = texture->Width();
            const int32_t h = texture->Height();
            if (texels == nullptr || w < 0 || h < 0)
                continue;
            rasterTexture.pixels = texels;
            rasterTexture.widthShift = WidthShift(w);
            // Shifting as unsigned keeps a width of 0 defined: -1 becomes -65536.
            rasterTexture.lastColumn = static_cast<int32_t>(static_cast<uint32_t>(w - 1) << 16);
            rasterTexture.lastRow = static_cast<int32_t>(static_cast<uint32_t>(h - 1) << 16);
            rasterTexture.width = w;
            rasterTexture.texelCount = static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
            rasterTexture.height = h;
            textureWidth = w;
            textureHeight = h;
        }

        for (int i = 0; i < n; ++i) {
            const StripVertex& in = *polygon[i];
            RasterVertex& out = fixed[i];
            out.x = std::clamp(TruncateToInt(static_cast<double>(in.x) * 65536.0), minX, maxX);
            out.y = std::clamp(TruncateToInt(static_cast<double>(in.y) * 65536.0), minY, maxY);
            if (textured) {
                // A u of 0.5 over 256 columns is texel position 128, stored as 8388608.
                out.u = TruncateToInt(static_cast<double>(in.u) * textureWidth * 65536.0);
                out.v = TruncateToInt(static_cast<double>(in.v) * textureHeight * 65536.0);
            }
            if (vertexColours) {
                const uint32_t c = in.color;
                out.alpha = static_cast<int32_t>(((c >> 24) & 0xFF) << 16);
                out.red = static_cast<int32_t>(c & 0xFF0000);
                out.green = static_cast<int32_t>((c & 0xFF00) << 8);
                out.blue = static_cast<int32_t>((c & 0xFF) << 16);
            }
        }

        const uint32_t pitchBytes = static_cast<uint32_t>(pitch);
        DispatchTriangleFill(textured, blended, vertexColours, modulate, bilinear, fixed, pixels, pitchBytes,
                             &rasterTexture, &colour, format);
        // The rest of the polygon as a fan around its first vertex; fillers leave the
        // records unchanged, so slot 0 is shared by every fan triangle.
        for (int j = 3; j < n; ++j) {
            // Slot 1 is filled first because at j = 3 its source is slot 2, which the next line
            // overwrites. Five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
            fixed[1] = fixed[j - 1];
            fixed[2] = fixed[j];
            DispatchTriangleFill(textured, blended, vertexColours, modulate, bilinear, fixed, pixels, pitchBytes,
                                 &rasterTexture, &colour, format);
        }
    }
}

}  // namespace Lumo
