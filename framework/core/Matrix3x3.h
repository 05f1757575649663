#pragma once

namespace Lumo {

// 3x3 float matrix, row-major. Points are column vectors: (x, y) maps to
// (m00 x + m01 y + m02, m10 x + m11 y + m12).
class Matrix3x3 {
public:
    float m00 = 1, m01 = 0, m02 = 0;
    float m10 = 0, m11 = 1, m12 = 0;
    float m20 = 0, m21 = 0, m22 = 1;

    void SetIdentity();
    // The product b x a: applied to points, a acts first, then b.
    static Matrix3x3 Multiply(const Matrix3x3& a, const Matrix3x3& b);
    void MapPoint(float x, float y, float& outX, float& outY) const;
    void MapVector3(float x, float y, float z, float& outX, float& outY, float& outZ) const;
};

// A matrix built by appending steps: each step acts after the existing ones.
class AffineMatrix : public Matrix3x3 {
public:
    AffineMatrix() = default;
    AffineMatrix& operator=(const Matrix3x3& other);

    void Translate(float tx, float ty);
    // On a screen whose y axis points down a positive angle turns counter-clockwise.
    void RotateRadians(float angle);
    void Scale(float sx, float sy);

private:
    void Append(const Matrix3x3& step);
};

}  // namespace Lumo
