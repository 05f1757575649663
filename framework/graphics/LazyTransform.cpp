/*
 * Collects transform steps in simple fields and turns them into a matrix only when one is asked
 * for. Each simple step sets needsRebuild, and GetMatrix rebuilds once for however many steps came
 * before. A step that does not fit the fields first bakes them into the matrix through
 * ToFullMatrix; from then until Reset, steps go straight to the matrix.
 */
#include "graphics/LazyTransform.h"

namespace Lumo {

LazyTransform::LazyTransform() { Reset(); }

void LazyTransform::Reset()
{
    needsRebuild = true;
    complex = false;
    hasRotation = false;
    hasScale = false;
    translateX = translateY = 0;
    postTranslateX = postTranslateY = 0;
    scaleX = scaleY = 1;
    rotation = 0;
}

void LazyTransform::Translate(float tx, float ty)
{
    if (complex) {
        matrix.Translate(tx, ty);
        return;
    }
    needsRebuild = true;
    // A move after a rotation or scale must stay apart from one before it, because the order
    // changes the result.
    if (hasRotation || hasScale) {
        postTranslateX += tx;
        postTranslateY += ty;
    } else {
        translateX += tx;
        translateY += ty;
    }
}

void LazyTransform::RotateRadians(float angle)
{
    if (complex) {
        matrix.RotateRadians(angle);
        return;
    }
    if (hasScale) {
        ToFullMatrix();
        matrix.RotateRadians(angle);
        return;
    }
    rotation += angle;
    hasRotation = true;
    needsRebuild = true;
}

void LazyTransform::Scale(float sx, float sy)
{
    // A negative sx is accepted only when it makes scaleX exactly -1, a plain mirror. Mirroring
    // twice gives 1 and goes to the full matrix.
    const bool staysSimple =
        !complex && !hasRotation && translateX == 0 && translateY == 0 && (sx >= 0 || scaleX * sx == -1.0f) && sy >= 0;
    if (staysSimple) {
        scaleX *= sx;
        scaleY *= sy;
        hasScale = true;
        needsRebuild = true;
        return;
    }
    ToFullMatrix();
    matrix.Scale(sx, sy);
}

void LazyTransform::ToFullMatrix()
{
    if (complex)
        return;
    complex = true;
    // The fields are baked in here; later rebuilds do nothing because needsRebuild stays false, so
    // direct matrix steps are not overwritten.
    RebuildMatrix();
}

void LazyTransform::RebuildMatrix()
{
    if (!needsRebuild)
        return;
    needsRebuild = false;
    matrix = AffineMatrix();
    matrix.m02 = translateX;
    matrix.m12 = translateY;
    if (hasScale) {
        matrix.m00 = scaleX;
        matrix.m11 = scaleY;
    } else if (hasRotation) {
        matrix.RotateRadians(rotation);
    }
    if (postTranslateX != 0 || postTranslateY != 0)
        matrix.Translate(postTranslateX, postTranslateY);
}

const AffineMatrix& LazyTransform::GetMatrix()
{
    RebuildMatrix();
    return matrix;
}

}  // namespace Lumo
