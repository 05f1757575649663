#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/Color.h"
#include "core/Rect.h"
#include "platform/types.h"

namespace Lumo {

class ImageAnimation;
class Matrix3x3;
struct TexVertex;

// 0 normal (alpha blend), 1 additive. Any other value draws nothing.
using DrawMode = int;
inline constexpr DrawMode kDrawModeNormal = 0;
inline constexpr DrawMode kDrawModeAdditive = 1;

// One horizontal run of a polygon fill.
struct ScanSpan {
    int y = 0;
    int x = 0;
    int width = 0;
};

// A polygon corner as the drawing context's polygon fill takes it.
struct PolygonPoint {
    int x = 0;
    int y = 0;
};

// Root of the image model: size, cel grid, optional animation and source path,
// plus the whole drawing interface the drawing context calls. The defaults draw
// nothing, so an image kind supports only what it overrides.
class Image {
public:
    Image();
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    void CopyAnimationFrom(const Image& other);
    // True for the display's 3D screen: drawing into it goes to the renderer. Only
    // the display's surface images can be that screen.
    virtual bool IsScreen3D() const { return false; }

    virtual bool TryFillPolygon(const PolygonPoint* points, int count, const Rect& clip, const Color& color,
                                DrawMode mode, int offsetX, int offsetY, bool allow);
    virtual void FillRect(const Rect& rect, const Color& color, DrawMode mode);
    virtual void DrawRect(const Rect& rect, const Color& color, DrawMode mode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode);
    virtual void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode);
    virtual void FillSpans(const ScanSpan* spans, int count, const Color& color, DrawMode mode);
    virtual void FillSpansCoverage(const ScanSpan* spans, int count, const Color& color, DrawMode mode,
                                   const uint8_t* coverage, int coverageX, int coverageY, int coveragePitch,
                                   int unused);
    virtual void Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, DrawMode mode);
    virtual void BlitSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                              const Color& color, DrawMode mode);
    virtual void BlitWithRotation(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                                  const Color& color, DrawMode mode, double angle, float centreX, float centreY);
    virtual void BlitStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                               const Color& color, DrawMode mode, bool quick);
    virtual void BlitTransformed(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                                 const Color& color, DrawMode mode, const Rect& sourceRect, bool bilinear);
    virtual void BlitTriangles(Image* source, const TexVertex (*triangles)[3], int count, const Rect& clip,
                               const Color& color, DrawMode mode, float offsetX, float offsetY, bool bilinear);
    virtual void BlitMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color, DrawMode mode);
    virtual void BlitStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                                       const Color& color, DrawMode mode, bool quick);
    virtual void BlitDualTexture(Image* source, int x, int y, const Rect& sourceRect, const Color& color, DrawMode mode,
                                 Image* second, float f1, float f2, float f3, float f4, int n);
    virtual void BlitTextureUV(Image* source, float x, float y, float width, float height, const Color& color,
                               DrawMode mode, bool bilinear, float left, float top, float right, float bottom);
    // Lets the platform's text calls draw straight into the image's pixels, as into a
    // device context of a display surface: `paint` draws into a context whose (0, 0)
    // is (originX, originY) of the image, and only what lies inside `area` and the
    // image is kept (nothing is painted when that is empty). False when the image has
    // no such road (the caller draws another way); the base has none.
    virtual bool PaintThroughDeviceContext(const Rect& area,
                                           const std::function<void(HDC dc, int originX, int originY)>& paint);

    // Set by every software draw of a memory image that reads this image.
    bool drawn = false;
    std::string path;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rows = 1;
    int32_t columns = 1;
    ImageAnimation* animation = nullptr;  // owned
};

}  // namespace Lumo
