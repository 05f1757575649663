#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Color.h"
#include "graphics/Image.h"
#include "core/Rect.h"

namespace Lumo {

class Font;
class LazyTransform;
class Matrix3x3;
struct TexVertex;

// The drawing state a context can save and restore.
class GraphicsState {
public:
    void AssignState(const GraphicsState& other) { *this = other; }

    Image* destination = nullptr;
    float translateX = 0;
    float translateY = 0;
    float scaleX = 1;
    float scaleY = 1;
    float scaleOriginX = 0;
    float scaleOriginY = 0;
    Rect clip;  // in destination coordinates (already translated)
    Color color{0, 0, 0, 255};
    Font* font = nullptr;  // not owned
    DrawMode drawMode = kDrawModeNormal;
    bool tintImages = false;
    bool quickStretch = false;
    bool coloredStrings = true;
    bool bilinear = false;
    bool destinationIs3D = false;
};

// The drawing context: applies translation, clipping, colour and draw mode and
// turns every call into one clipped operation of the destination image. It never
// touches pixels itself.
class Graphics : public GraphicsState {
public:
    explicit Graphics(Image* destination = nullptr);
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    // The image drawn into by a context made without a destination: 0 x 0, so
    // its clip is empty and nothing is drawn.
    static Image* EmptyImage();

    Graphics* Clone() const;
    void SaveState();
    void RestoreState();

    Font* GetFont() const { return font; }
    void SetFont(Font* f) { font = f; }
    Color GetColor() const { return color; }
    void SetColor(const Color& c) { color = c; }
    DrawMode GetDrawMode() const { return drawMode; }
    void SetDrawMode(DrawMode mode) { drawMode = mode; }
    bool GetTintImages() const { return tintImages; }
    void SetTintImages(bool on) { tintImages = on; }
    void SetQuickStretch(bool on) { quickStretch = on; }
    void SetBilinear(bool on) { bilinear = on; }
    void SetColoredStrings(bool on) { coloredStrings = on; }

    void Translate(int dx, int dy);
    void IntersectClip(int x, int y, int width, int height);
    void IntersectClip(const Rect& r) { IntersectClip(r.x, r.y, r.width, r.height); }

    // Primitives.
    void FillRect(int x, int y, int width, int height);
    void FillRect(const Rect& r) { FillRect(r.x, r.y, r.width, r.height); }
    void DrawRect(int x, int y, int width, int height);
    void DrawRect(const Rect& r) { DrawRect(r.x, r.y, r.width, r.height); }
    void FillPolygon(const PolygonPoint* points, int count, bool allowDeviceFill);
    bool ClipLine(double& x1, double& y1, double& x2, double& y2) const;
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawString(const std::string& text, int x, int y);

    // Images.
    void DrawImage(Image* image, int x, int y);
    void DrawImage(Image* image, int x, int y, const Rect& source);
    void DrawImage(Image* image, const Rect& dest, const Rect& source);
    void DrawImageMirrored(Image* image, int x, int y, bool mirror);
    void DrawImageMirrored(Image* image, int x, int y, const Rect& source, bool mirror);
    void DrawImageMirrored(Image* image, const Rect& dest, const Rect& source, bool mirror);
    void DrawImageSubpixel(Image* image, float x, float y);
    void DrawImageSubpixel(Image* image, float x, float y, const Rect& source);
    void DrawImageWithRotation(Image* image, float x, float y, float centreX, float centreY, double angle);
    void DrawImageWithRotation(Image* image, float x, float y, float centreX, float centreY, const Rect& source,
                               double angle);
    void DrawImageWithRotation(Image* image, int x, int y, double angle, int centreX, int centreY, const Rect& source);
    void DrawImageThroughMatrix(Image* image, const Matrix3x3& matrix, const Rect& source, float x, float y);
    void DrawTexturedTriangles(Image* image, const TexVertex (*triangles)[3], int count);
    void DrawImageDualTexture(Image* image, int x, int y, Image* second, float f1, float f2, float f3, float f4, int n);
    void DrawImageUV(Image* image, int x, int y, int width, int height, float left, float top, float right,
                     float bottom);

    // Through a transform about the centre of the source; (x, y) is where that
    // centre lands before the transform's own translations.
    // Whole-pixel placement unless subpixel is set.
    void DrawImageWithTransform(Image* image, LazyTransform& transform, float x, float y, bool subpixel = false);
    void DrawImageWithTransform(Image* image, LazyTransform& transform, const Rect& source, float x, float y);
    void DrawWithTransformCommon(Image* image, LazyTransform& transform, const Rect& source, float x, float y,
                                 bool subpixel);

    // Cels of a sprite sheet.
    static Rect CelRect(const Image* image, int column, int row);
    void DrawCel(Image* image, int x, int y, int celIndex);
    void DrawCel(Image* image, int x, int y, int column, int row);
    void DrawCelWithTransform(Image* image, float x, float y, int column, int row, LazyTransform& transform);
    void DrawCelWithRotation(Image* image, float x, float y, int column, int row, double angle, int centreX,
                             int centreY);
    void DrawCelSubpixel(Image* image, float x, float y, int column, int row, bool mirror);

    void DrawNineSlice(Image* image, const Rect& dest);
    void DrawNineSlice(Image* image, const Rect& dest, const Rect& source);

    // Text. Justification: 0 centred, 1 right-aligned, anything else left.
    int WriteText(const std::string& text, int x, int y, int width, int justification, bool draw = true, int start = 0,
                  int length = -1, int32_t startColor = -1);
    int WriteWrappedLine(const std::string& text, int start, int length, int x, int y, int width, int justification,
                         int32_t startColor);
    int WriteWrappedText(const std::string& text, const Rect& area, int lineSpacing = -1, int justification = -1);
    int MeasureWrappedText(const std::string& text, int width, int lineSpacing = -1);

private:
    Color ImageColor() const { return tintImages ? color : Color::White; }

    // Scratch of the polygon fill, live only during one fill.
    struct ActiveEdge {
        double x;
        double dx;
        int index;
    };
    std::vector<ActiveEdge> activeEdges;
    int activeEdgeCount = 0;
    int polygonPointCount = 0;

    std::vector<GraphicsState> stateStack;
};

}  // namespace Lumo
