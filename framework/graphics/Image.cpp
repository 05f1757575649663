/*
 * Gives the root image its copy and ownership rules and the fallback bodies of its drawing calls.
 * DrawRect and FillSpans break their shapes into FillRect calls, so a subclass that overrides
 * FillRect gets both working. The two calls returning bool answer false, reporting that they
 * painted nothing. An animation belongs to one image: copies duplicate it and the destructor
 * deletes it.
 */
#include "graphics/Image.h"

#include "graphics/ImageAnimation.h"

namespace Lumo {

Image::Image() = default;

// The path is not carried over and stays empty in the copy.
Image::Image(const Image& other)
    : drawn(false),
      width(other.width),
      height(other.height),
      rows(other.rows),
      columns(other.columns),
      animation(other.animation ? new ImageAnimation(*other.animation) : nullptr)
{
}

Image::~Image() { delete animation; }

void Image::CopyAnimationFrom(const Image& other)
{
    rows = other.rows;
    columns = other.columns;
    // Copying from itself must stop here, or the delete below would destroy the animation about to
    // be duplicated.
    if (&other == this)
        return;
    delete animation;
    animation = other.animation ? new ImageAnimation(*other.animation) : nullptr;
}

bool Image::TryFillPolygon(const PolygonPoint*, int, const Rect&, const Color&, DrawMode, int, int, bool)
{
    return false;
}

void Image::FillRect(const Rect&, const Color&, DrawMode) {}

void Image::DrawRect(const Rect& r, const Color& color, DrawMode mode)
{
    // The outline covers width + 1 by height + 1 pixels, so a 10 by 10 rectangle spans 11 each
    // way. The vertical sides leave out the corner rows, because painting a corner twice would
    // show with translucent or additive colours.
    FillRect(Rect(r.x, r.y, r.width + 1, 1), color, mode);
    FillRect(Rect(r.x, r.y + r.height, r.width + 1, 1), color, mode);
    FillRect(Rect(r.x, r.y + 1, 1, r.height - 1), color, mode);
    FillRect(Rect(r.x + r.width, r.y + 1, 1, r.height - 1), color, mode);
}

void Image::ClearRect(const Rect&) {}
void Image::DrawLine(double, double, double, double, const Color&, DrawMode) {}
void Image::DrawLineSmooth(double, double, double, double, const Color&, DrawMode) {}

void Image::FillSpans(const ScanSpan* spans, int count, const Color& color, DrawMode mode)
{
    for (int i = 0; i < count; ++i)
        FillRect(Rect(spans[i].x, spans[i].y, spans[i].width, 1), color, mode);
}

void Image::FillSpansCoverage(const ScanSpan*, int, const Color&, DrawMode, const uint8_t*, int, int, int, int) {}
void Image::Blit(Image*, int, int, const Rect&, const Color&, DrawMode) {}
void Image::BlitSubpixel(Image*, float, float, const Rect&, const Rect&, const Color&, DrawMode) {}
void Image::BlitWithRotation(Image*, float, float, const Rect&, const Rect&, const Color&, DrawMode, double, float,
                             float)
{
}
void Image::BlitStretched(Image*, const Rect&, const Rect&, const Rect&, const Color&, DrawMode, bool) {}
void Image::BlitTransformed(Image*, float, float, const Matrix3x3&, const Rect&, const Color&, DrawMode, const Rect&,
                            bool)
{
}
void Image::BlitTriangles(Image*, const TexVertex (*)[3], int, const Rect&, const Color&, DrawMode, float, float, bool)
{
}
void Image::BlitMirrored(Image*, int, int, const Rect&, const Color&, DrawMode) {}
void Image::BlitStretchedMirrored(Image*, const Rect&, const Rect&, const Rect&, const Color&, DrawMode, bool) {}
void Image::BlitDualTexture(Image*, int, int, const Rect&, const Color&, DrawMode, Image*, float, float, float, float,
                            int)
{
}
void Image::BlitTextureUV(Image*, float, float, float, float, const Color&, DrawMode, bool, float, float, float, float)
{
}

bool Image::PaintThroughDeviceContext(const Rect&, const std::function<void(HDC, int, int)>&) { return false; }

}  // namespace Lumo
