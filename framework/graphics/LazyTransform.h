#pragma once

#include "core/Matrix3x3.h"

namespace Lumo {

// A 2D transform kept as a translation, one rotation or scale and a
// post-translation for as long as it can be, so that the drawing context can
// draw the common cases with plain, rotated or stretched blits. Anything the
// simple fields cannot express switches it to the full matrix for good.
class LazyTransform {
public:
    LazyTransform();

    void Reset();
    void Translate(float tx, float ty);
    void RotateRadians(float angle);
    void Scale(float sx, float sy);
    void ToFullMatrix();
    void RebuildMatrix();
    const AffineMatrix& GetMatrix();

    AffineMatrix matrix;
    bool needsRebuild = true;
    bool complex = false;
    bool hasRotation = false;
    bool hasScale = false;
    float translateX = 0, translateY = 0;
    float postTranslateX = 0, postTranslateY = 0;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
};

}  // namespace Lumo
