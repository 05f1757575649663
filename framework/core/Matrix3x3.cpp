/*
 * Multiplies 3x3 matrices, maps points and vectors through them, and builds affine transforms step
 * by step. Translate, RotateRadians and Scale each fill in an identity matrix and pass it to
 * Append, which multiplies it onto the left of the current one, so the order of calls matters.
 */
#include "core/Matrix3x3.h"

#include <cmath>

namespace Lumo {

void Matrix3x3::SetIdentity() { *this = Matrix3x3(); }

Matrix3x3 Matrix3x3::Multiply(const Matrix3x3& a, const Matrix3x3& b)
{
    const float A[3][3] = {{a.m00, a.m01, a.m02}, {a.m10, a.m11, a.m12}, {a.m20, a.m21, a.m22}};
    const float B[3][3] = {{b.m00, b.m01, b.m02}, {b.m10, b.m11, b.m12}, {b.m20, b.m21, b.m22}};
    // The product is gathered apart from both inputs.
    float R[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            float sum = B[r][0] * A[0][c];
            sum += B[r][1] * A[1][c];
            sum += B[r][2] * A[2][c];
            R[r][c] = sum;
        }
    Matrix3x3 m;
    m.m00 = R[0][0];
    m.m01 = R[0][1];
    m.m02 = R[0][2];
    m.m10 = R[1][0];
    m.m11 = R[1][1];
    m.m12 = R[1][2];
    m.m20 = R[2][0];
    m.m21 = R[2][1];
    m.m22 = R[2][2];
    return m;
}

void Matrix3x3::MapPoint(float x, float y, float& outX, float& outY) const
{
    // The bottom row is ignored and nothing is divided by it, so this suits affine matrices only.
    outX = m00 * x + m01 * y + m02;
    outY = m10 * x + m11 * y + m12;
}

void Matrix3x3::MapVector3(float x, float y, float z, float& outX, float& outY, float& outZ) const
{
    outX = m00 * x + m01 * y + m02 * z;
    outY = m10 * x + m11 * y + m12 * z;
    outZ = m20 * x + m21 * y + m22 * z;
}

AffineMatrix& AffineMatrix::operator=(const Matrix3x3& other)
{
    Matrix3x3::operator=(other);
    return *this;
}

// Passing the step as b makes it act last: Translate(10, 0) then Scale(2, 2) sends (1, 1) to (22,
// 2), not (12, 2).
void AffineMatrix::Append(const Matrix3x3& step) { Matrix3x3::operator=(Multiply(*this, step)); }

void AffineMatrix::Translate(float tx, float ty)
{
    Matrix3x3 step;
    step.m02 = tx;
    step.m12 = ty;
    Append(step);
}

void AffineMatrix::RotateRadians(float angle)
{
    Matrix3x3 step;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    step.m00 = c;
    step.m01 = s;
    step.m10 = -s;
    step.m11 = c;
    Append(step);
}

void AffineMatrix::Scale(float sx, float sy)
{
    Matrix3x3 step;
    step.m00 = sx;
    step.m11 = sy;
    Append(step);
}

}  // namespace Lumo
