// Image drawing of the drawing context: plain, mirrored, sub-pixel, rotated,
// matrix and triangle draws, transforms, cels and nine-slice frames.
#include <cmath>

#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"
#include "core/Matrix3x3.h"
#include "core/TexVertex.h"

namespace Lumo {

namespace {

// Conversion drops the fraction toward zero, so 2.9 gives 2 and -0.5 gives 0. Callers that want a
// different rounding prepare the value first, with std::floor, std::ceil or an added 0.5.
inline int Trunc(double v) { return static_cast<int>(v); }

inline Rect WholeImage(const Image* image) { return Rect(0, 0, image->GetWidth(), image->GetHeight()); }

// A source rectangle must lie inside its image. Only the right and bottom edges
// were ever checked; a negative origin or size would read before the pixels.
inline bool SourceFits(const Image* image, const Rect& s)
{
    // The sums are taken in 64 bits so that a huge origin plus a size cannot overflow int and slip
    // past the comparison.
    return s.x >= 0 && s.y >= 0 && s.width >= 0 && s.height >= 0 && int64_t{s.x} + s.width <= image->GetWidth() &&
           int64_t{s.y} + s.height <= image->GetHeight();
}

inline bool IsEmpty(const Rect& r) { return r.width <= 0 || r.height <= 0; }

}  // namespace

void Graphics::DrawImage(Image* image, int x, int y)
{
    if (!image)
        return;
    // The scaling arithmetic lives in the overload with a source rectangle, so a scaled draw goes
    // there with the whole image as its source.
    if (scaleX != 1 || scaleY != 1) {
        DrawImage(image, x, y, WholeImage(image));
        return;
    }
    // The clip is in destination coordinates, so the translation has to be added before the two
    // are intersected.
    const Rect dest(Trunc(x + translateX), Trunc(y + translateY), image->GetWidth(), image->GetHeight());
    const Rect r = Rect::Intersection(dest, clip);
    if (IsEmpty(r))
        return;
    // What the clip cut from the left and top is skipped in the source too: with dest.x at -5 and
    // a clip starting at 0, the blit lands at 0 and reads from source column 5.
    destination->Blit(image, r.x, r.y, Rect(r.x - dest.x, r.y - dest.y, r.width, r.height), ImageColor(), drawMode);
}

void Graphics::DrawImage(Image* image, int x, int y, const Rect& source)
{
    // A source that reaches outside the image drops the whole draw; it is not trimmed to fit.
    if (!image || !SourceFits(image, source))
        return;
    const int X = Trunc(x + translateX);
    const int Y = Trunc(y + translateY);
    if (scaleX == 1 && scaleY == 1) {
        const Rect r = Rect::Intersection(Rect(X, Y, source.width, source.height), clip);
        if (IsEmpty(r))
            return;
        destination->Blit(image, r.x, r.y, Rect(source.x + r.x - X, source.y + r.y - Y, r.width, r.height),
                          ImageColor(), drawMode);
        return;
    }
    // Scaling works around the scale origin: with origin 100, scale 2 and X = 110 the left edge
    // becomes 100 + 20 = 120. Positions round down and sizes round up, so a width of 5 at scale
    // 1.5 covers 8 pixels. The clip is handed on rather than applied here, because cutting the
    // destination would change the stretch ratio.
    const Rect dest(Trunc(std::floor((X - scaleOriginX) * scaleX) + scaleOriginX),
                    Trunc(std::floor((Y - scaleOriginY) * scaleY) + scaleOriginY),
                    Trunc(std::ceil(source.width * scaleX)), Trunc(std::ceil(source.height * scaleY)));
    destination->BlitStretched(image, dest, source, clip, ImageColor(), drawMode, quickStretch);
}

void Graphics::DrawImage(Image* image, const Rect& dest, const Rect& source)
{
    if (!image)
        return;
    // The translation is truncated by itself here, while the overloads above truncate the sum. The
    // two differ below zero: -5 with a translation of 2.5 gives -3 here and -2 there. The stretch
    // comes from the ratio of dest to source alone; scaleX and scaleY play no part.
    const Rect d(dest.x + Trunc(translateX), dest.y + Trunc(translateY), dest.width, dest.height);
    destination->BlitStretched(image, d, source, clip, ImageColor(), drawMode, quickStretch);
}

void Graphics::DrawImageMirrored(Image* image, int x, int y, bool mirror)
{
    if (!image)
        return;
    DrawImageMirrored(image, x, y, WholeImage(image), mirror);
}

void Graphics::DrawImageMirrored(Image* image, int x, int y, const Rect& source, bool mirror)
{
    if (!mirror) {
        DrawImage(image, x, y, source);
        return;
    }
    if (!image || !SourceFits(image, source))
        return;
    const int X = Trunc(x + translateX);
    const int Y = Trunc(y + translateY);
    const Rect r = Rect::Intersection(Rect(X, Y, source.width, source.height), clip);
    if (IsEmpty(r))
        return;
    // A flip reverses the columns, so what the clip removes on the right must be removed from the
    // left of the source. With a 10-wide source at X = 0 and only the first 6 destination pixels
    // visible, s.x is 0 + 10 - 6 = 4, and columns 4 to 9 are drawn.
    const Rect s(source.x + (X + source.width) - (r.x + r.width), source.y + r.y - Y, r.width, r.height);
    destination->BlitMirrored(image, r.x, r.y, s, ImageColor(), drawMode);
}

void Graphics::DrawImageMirrored(Image* image, const Rect& dest, const Rect& source, bool mirror)
{
    if (!mirror) {
        DrawImage(image, dest, source);
        return;
    }
    if (!image)
        return;
    const Rect d(dest.x + Trunc(translateX), dest.y + Trunc(translateY), dest.width, dest.height);
    destination->BlitStretchedMirrored(image, d, source, clip, ImageColor(), drawMode, quickStretch);
}

void Graphics::DrawImageSubpixel(Image* image, float x, float y)
{
    if (!image)
        return;
    DrawImageSubpixel(image, x, y, WholeImage(image));
}

void Graphics::DrawImageSubpixel(Image* image, float x, float y, const Rect& source)
{
    if (!image)
        return;
    // The fractional position is passed on untruncated, and the clip goes with it, since a cut to
    // whole pixels here would lose the fraction.
    destination->BlitSubpixel(image, x + translateX, y + translateY, source, clip, ImageColor(), drawMode);
}

void Graphics::DrawImageWithRotation(Image* image, float x, float y, float centreX, float centreY, double angle)
{
    if (!image)
        return;
    DrawImageWithRotation(image, x, y, centreX, centreY, WholeImage(image), angle);
}

void Graphics::DrawImageWithRotation(Image* image, float x, float y, float centreX, float centreY, const Rect& source,
                                     double angle)
{
    if (!image)
        return;
    destination->BlitWithRotation(image, x + translateX, y + translateY, source, clip, ImageColor(), drawMode, angle,
                                  centreX, centreY);
}

// Differs from the float overload in taking the angle before the centre, and that argument order
// is what selects it. DrawWithTransformCommon uses it for whole-pixel placement after truncating
// position and centre.
void Graphics::DrawImageWithRotation(Image* image, int x, int y, double angle, int centreX, int centreY,
                                     const Rect& source)
{
    DrawImageWithRotation(image, static_cast<float>(x), static_cast<float>(y), static_cast<float>(centreX),
                          static_cast<float>(centreY), source, angle);
}

void Graphics::DrawImageThroughMatrix(Image* image, const Matrix3x3& matrix, const Rect& source, float x, float y)
{
    if (!image)
        return;
    destination->BlitTransformed(image, x + translateX, y + translateY, matrix, clip, ImageColor(), drawMode, source,
                                 bilinear);
}

void Graphics::DrawTexturedTriangles(Image* image, const TexVertex (*triangles)[3], int count)
{
    // The vertices are const, so the translation travels as a separate offset instead of being
    // added to them.
    destination->BlitTriangles(image, triangles, count, clip, ImageColor(), drawMode, translateX, translateY, bilinear);
}

void Graphics::DrawImageDualTexture(Image* image, int x, int y, Image* second, float f1, float f2, float f3, float f4,
                                    int n)
{
    if (!image)
        return;
    const int X = Trunc(x + translateX);
    const int Y = Trunc(y + translateY);
    const Rect r = Rect::Intersection(Rect(X, Y, image->GetWidth(), image->GetHeight()), clip);
    if (IsEmpty(r))
        return;
    // Position and clipping follow the first image only; the second image and the numbers are
    // passed through unchanged.
    destination->BlitDualTexture(image, r.x, r.y, Rect(r.x - X, r.y - Y, r.width, r.height), ImageColor(), drawMode,
                                 second, f1, f2, f3, f4, n);
}

void Graphics::DrawImageUV(Image* image, int x, int y, int width, int height, float left, float top, float right,
                           float bottom)
{
    if (!image)
        return;
    const Rect r = Rect::Intersection(Rect(Trunc(x + translateX), Trunc(y + translateY), width, height), clip);
    if (IsEmpty(r))
        return;
    destination->BlitTextureUV(image, static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                               static_cast<float>(r.height), ImageColor(), drawMode, bilinear, left, top, right,
                               bottom);
}

void Graphics::DrawImageWithTransform(Image* image, LazyTransform& transform, float x, float y, bool subpixel)
{
    if (!image)
        return;
    DrawWithTransformCommon(image, transform, WholeImage(image), x, y, subpixel);
}

void Graphics::DrawImageWithTransform(Image* image, LazyTransform& transform, const Rect& source, float x, float y)
{
    // This overload always asks for sub-pixel placement, unlike the whole-image one, where the
    // caller chooses.
    DrawWithTransformCommon(image, transform, source, x, y, true);
}

void Graphics::DrawWithTransformCommon(Image* image, LazyTransform& t, const Rect& source, float x, float y,
                                       bool subpixel)
{
    if (!image)
        return;
    // The order of the tests matters. A complex transform, or a sub-pixel draw to a 3D
    // destination, goes through the full matrix; the branches below each cover one simple case.
    // The rotation branch reads no scale, so a transform that has both keeps its scale only if it
    // is marked complex.
    if (t.complex || (destinationIs3D && subpixel)) {
        DrawImageThroughMatrix(image, t.GetMatrix(), source, x, y);
        return;
    }
    const float hw = static_cast<float>(source.width) * 0.5f;
    const float hh = static_cast<float>(source.height) * 0.5f;
    if (t.hasRotation) {
        // A translation made before the rotation is expressed by moving the pivot the other way.
        // For a 40-wide source with translateX 5, cx is 20 - 5 = 15, so source column 15 lands on
        // x plus the post-translation and the image turns about it.
        const float cx = hw - t.translateX;
        const float cy = hh - t.translateY;
        const double px = (x + t.postTranslateX - cx) + 0.5;
        const double py = (y + t.postTranslateY - cy) + 0.5;
        if (subpixel)
            DrawImageWithRotation(image, static_cast<float>(px), static_cast<float>(py), cx, cy, source, t.rotation);
        else
            DrawImageWithRotation(image, Trunc(px), Trunc(py), t.rotation, Trunc(cx), Trunc(cy), source);
        return;
    }
    if (!t.hasScale) {
        // Converts from the centre to the top-left corner. The added 0.5 makes the later
        // truncation round to nearest for positive positions: x = 100 with a 31-wide source gives
        // 100 - 15.5 + 0.5 = 85.
        const double px = (x + t.translateX + t.postTranslateX - hw) + 0.5;
        const double py = (y + t.translateY + t.postTranslateY - hh) + 0.5;
        if (subpixel)
            DrawImageSubpixel(image, static_cast<float>(px), static_cast<float>(py), source);
        else
            DrawImage(image, Trunc(px), Trunc(py), source);
        return;
    }
    // An exact horizontal flip keeps the size, so it can use the unscaled mirrored blit and avoid
    // a stretch. Placement is in whole pixels even when subpixel is set.
    if (t.scaleX == -1.0f && t.scaleY == 1.0f) {
        DrawImageMirrored(image, Trunc((x + t.translateX + t.postTranslateX - hw) + 0.5),
                          Trunc((y + t.translateY + t.postTranslateY - hh) + 0.5), source, true);
        return;
    }
    // A mirror combined with a vertical scale: stretch into the positive-width
    // rectangle and let the mirrored stretch flip it, rather than handing on a
    // rectangle of negative width that every blitter rejects.
    const bool mirror = t.scaleX < 0;
    // Half the scaled size, measured from the centre: a 40-wide source at scale 0.5 gives hw2 =
    // 10, so with x = 100 the rectangle starts at 90 and is 20 wide.
    const float hw2 = std::fabs(t.scaleX) * hw;
    const float hh2 = t.scaleY * hh;
    const Rect dest(Trunc(x + t.postTranslateX - hw2), Trunc(y + t.postTranslateY - hh2), Trunc(2 * hw2),
                    Trunc(2 * hh2));
    DrawImageMirrored(image, dest, source, mirror);
}

// Divides by the column and row counts without testing them, so callers check the cel with
// CelInGrid first.
Rect Graphics::CelRect(const Image* image, int column, int row)
{
    // Cels start at whole multiples of the cel size, so on a sheet whose size is not a
    // multiple of its grid every cel keeps its place and the remainder is never drawn.
    const int celWidth = image->GetWidth() / image->columns;
    const int celHeight = image->GetHeight() / image->rows;
    // On a sheet 100 wide with 3 columns each cel is 33 wide, column 2 starts at 66, and pixel
    // column 99 belongs to no cel.
    return Rect(column * celWidth, row * celHeight, celWidth, celHeight);
}

namespace {
inline bool CelInGrid(const Image* image, int column, int row)
{
    // Testing the counts for being positive is what makes the divisions in CelRect valid; the
    // upper bounds keep the cel inside the sheet.
    return image && image->columns > 0 && image->rows > 0 && column >= 0 && row >= 0 && column < image->columns &&
           row < image->rows;
}
}  // namespace

void Graphics::DrawCel(Image* image, int x, int y, int celIndex)
{
    // Only the divisor is tested here, as the other overload checks the rest.
    if (!image || image->columns <= 0)
        return;
    // Cels are numbered row by row: with 4 columns, index 6 is column 2 of row 1. A negative index
    // gives a negative column or row, which CelInGrid rejects.
    DrawCel(image, x, y, celIndex % image->columns, celIndex / image->columns);
}

void Graphics::DrawCel(Image* image, int x, int y, int column, int row)
{
    if (!CelInGrid(image, column, row))
        return;
    DrawImage(image, x, y, CelRect(image, column, row));
}

void Graphics::DrawCelWithTransform(Image* image, float x, float y, int column, int row, LazyTransform& transform)
{
    if (!CelInGrid(image, column, row))
        return;
    DrawWithTransformCommon(image, transform, CelRect(image, column, row), x, y, true);
}

void Graphics::DrawCelWithRotation(Image* image, float x, float y, int column, int row, double angle, int centreX,
                                   int centreY)
{
    if (!CelInGrid(image, column, row))
        return;
    DrawImageWithRotation(image, x, y, static_cast<float>(centreX), static_cast<float>(centreY),
                          CelRect(image, column, row), angle);
}

void Graphics::DrawCelSubpixel(Image* image, float x, float y, int column, int row, bool mirror)
{
    if (!CelInGrid(image, column, row))
        return;
    // The mirrored draw takes whole pixels only, so mirroring gives up the fraction of the
    // position.
    if (mirror)
        DrawImageMirrored(image, Trunc(x), Trunc(y), CelRect(image, column, row), true);
    else
        DrawImageSubpixel(image, x, y, CelRect(image, column, row));
}

void Graphics::DrawNineSlice(Image* image, const Rect& dest)
{
    if (!image)
        return;
    DrawNineSlice(image, dest, WholeImage(image));
}

// Corners are drawn once at their own size, while the edges and the middle are tiled, not
// stretched, to fill what lies between them.
void Graphics::DrawNineSlice(Image* image, const Rect& D, const Rect& S)
{
    if (!image || S.width <= 0 || S.height <= 0)
        return;
    const int c = S.width / 3;
    const int d = S.height / 3;
    // The middle takes the remainder of the division: a source 10 wide splits into 3, 4 and 3.
    // Since the source is at least 1 wide and high, mw and mh are at least 1 and can be divided by
    // below.
    const int mw = S.width - 2 * c;
    const int mh = S.height - 2 * d;

    DrawImage(image, D.x, D.y, Rect(S.x, S.y, c, d));
    DrawImage(image, D.x + D.width - c, D.y, Rect(S.x + S.width - c, S.y, c, d));
    DrawImage(image, D.x, D.y + D.height - d, Rect(S.x, S.y + S.height - d, c, d));
    DrawImage(image, D.x + D.width - c, D.y + D.height - d, Rect(S.x + S.width - c, S.y + S.height - d, c, d));

    // Rounds the tile count up so that no gap is left: 30 pixels between corners with 12-wide
    // tiles need 3 tiles, and the clip cuts the last 6 pixels. When the corners already fill the
    // frame the count is zero or less and the loops do nothing.
    const int across = (D.width - 2 * c + mw - 1) / mw;
    const int down = (D.height - 2 * d + mh - 1) / mh;
    {
        // The clip is narrowed on a copy that ends with the block, so each strip starts again from
        // this context's own clip.
        Graphics g(*this);
        g.IntersectClip(D.x + c, D.y, D.width - 2 * c, D.height);
        for (int i = 0; i < across; ++i) {
            g.DrawImage(image, D.x + c + i * mw, D.y, Rect(S.x + c, S.y, mw, d));
            g.DrawImage(image, D.x + c + i * mw, D.y + D.height - d, Rect(S.x + c, S.y + S.height - d, mw, d));
        }
    }
    {
        Graphics g(*this);
        g.IntersectClip(D.x, D.y + d, D.width, D.height - 2 * d);
        for (int j = 0; j < down; ++j) {
            g.DrawImage(image, D.x, D.y + d + j * mh, Rect(S.x, S.y + d, c, mh));
            g.DrawImage(image, D.x + D.width - c, D.y + d + j * mh, Rect(S.x + S.width - c, S.y + d, c, mh));
        }
    }
    {
        Graphics g(*this);
        // Limits the middle tiles to the area inside all four borders; without it the last row and
        // column could paint over the frame.
        g.IntersectClip(D.x + c, D.y + d, D.width - 2 * c, D.height - 2 * d);
        for (int i = 0; i < across; ++i)
            for (int j = 0; j < down; ++j)
                g.DrawImage(image, D.x + c + i * mw, D.y + d + j * mh, Rect(S.x + c, S.y + d, mw, mh));
    }
}

}  // namespace Lumo
