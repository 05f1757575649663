// Matrices, lazy transforms and RectD.
#include "graphics/LazyTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/RectD.h"

using namespace Lumo;

namespace {

// Maps sample points through matrices and compares the results with values worked out by hand,
// within 1e-5 because rotations by fractions of pi are inexact in float. The same sequences of
// steps go through the plain matrix, the affine matrix and the lazy transform, so that the lazy
// form's shortcuts can be held to the full product. For the lazy form the tests also read its
// fields, to see whether it kept separate simple values or switched to a full matrix. A small
// table for rectangle intersection closes the set.
void ExpectMaps(const Matrix3x3& m, float x, float y, float ex, float ey)
{
    float ox, oy;
    m.MapPoint(x, y, ox, oy);
    EXPECT_NEAR(ox, ex, 1e-5) << "x of (" << x << ", " << y << ")";
    EXPECT_NEAR(oy, ey, 1e-5) << "y of (" << x << ", " << y << ")";
}

}  // namespace

TEST(Matrix3x3, MultiplyAppliesTheFirstArgumentFirst)
{
    Matrix3x3 translate;
    translate.m02 = 5;
    Matrix3x3 scale;
    scale.m00 = 2;
    scale.m11 = 3;
    ExpectMaps(Matrix3x3::Multiply(translate, scale), 1, 1, 12, 3);  // (1+5)*2, 1*3
    ExpectMaps(Matrix3x3::Multiply(scale, translate), 1, 1, 7, 3);   // 1*2+5
    float x, y, z;
    // With no translation in the matrix the third component passes through unchanged, so (1, 2, 4)
    // gives (1 * 2, 2 * 3, 4).
    scale.MapVector3(1, 2, 4, x, y, z);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 6);
    EXPECT_EQ(z, 4);
}

TEST(AffineMatrix, StepsAppendAfterTheExistingOnes)
{
    AffineMatrix m;
    m.Translate(5, 0);
    // A positive quarter turn takes +x to -y, so the point moved to (5, 0) ends at (0, -5).
    // Rotating first would have left it at (5, 0).
    m.RotateRadians(std::numbers::pi_v<float> / 2);
    ExpectMaps(m, 0, 0, 0, -5);  // rotation applied after the translation
    AffineMatrix s;
    s.Scale(2, 4);
    s.Translate(1, 1);
    // Scaling comes first: 1 * 2 + 1 = 3 and 1 * 4 + 1 = 5.
    ExpectMaps(s, 1, 1, 3, 5);
}

TEST(LazyTransform, TranslateThenRotateRotatesTheTranslation)
{
    LazyTransform t;
    t.Translate(5, 0);
    t.RotateRadians(std::numbers::pi_v<float> / 2);
    // A translation followed by a rotation fits the simple form, which keeps the two translations,
    // before and after the turn, apart.
    EXPECT_FALSE(t.complex);
    EXPECT_TRUE(t.hasRotation);
    ExpectMaps(t.GetMatrix(), 0, 0, 0, -5);
    t.Translate(1, 2);  // after a rotation: post-translation
    EXPECT_EQ(t.postTranslateX, 1);
    // The later offset is not rotated: (0, -5) plus (1, 2) gives (1, -3).
    ExpectMaps(t.GetMatrix(), 0, 0, 1, -3);
}

TEST(LazyTransform, WhenScalesStaySimple)
{
    struct Case {
        const char* name;
        // The steps are lambdas without captures, which convert to a plain function pointer; they
        // run on a fresh transform so no case inherits another's state.
        void (*build)(LazyTransform&);
        bool complex;
    };
    // The simple form survives repeated steps of one kind, but not a scale mixed with a rotation,
    // nor a scale after a translation. Negative scales are the exception among scales: a single x
    // mirror is kept, while mirroring twice or a negative y needs the full matrix.
    const Case cases[] = {
        {"mirror stays simple", [](LazyTransform& t) { t.Scale(-1, 1); }, false},
        {"mirror twice goes full",
         [](LazyTransform& t) {
             t.Scale(-1, 1);
             t.Scale(-1, 1);
         },
         true},
        {"scale after translate goes full",
         [](LazyTransform& t) {
             t.Translate(1, 0);
             t.Scale(2, 2);
         },
         true},
        {"scale after rotate goes full",
         [](LazyTransform& t) {
             t.RotateRadians(1);
             t.Scale(2, 2);
         },
         true},
        {"rotate after scale goes full",
         [](LazyTransform& t) {
             t.Scale(2, 2);
             t.RotateRadians(1);
         },
         true},
        {"negative y scale goes full", [](LazyTransform& t) { t.Scale(1, -1); }, true},
        {"two rotations add up",
         [](LazyTransform& t) {
             t.RotateRadians(1);
             t.RotateRadians(0.5f);
         },
         false},
        {"scales multiply",
         [](LazyTransform& t) {
             t.Scale(2, 3);
             t.Scale(2, 1);
         },
         false},
    };
    for (const Case& c : cases) {
        LazyTransform t;
        c.build(t);
        EXPECT_EQ(t.complex, c.complex) << c.name;
    }
    LazyTransform mirror;
    mirror.Scale(-1, 1);
    EXPECT_EQ(mirror.scaleX, -1);
    LazyTransform sum;
    sum.RotateRadians(1);
    sum.RotateRadians(0.5f);
    // Successive rotations are added as angles, 1 + 0.5, without building a matrix.
    EXPECT_FLOAT_EQ(sum.rotation, 1.5f);
}

TEST(LazyTransform, FullMatrixKeepsEverySimpleStep)
{
    LazyTransform t;
    t.Scale(2, 2);
    t.Translate(3, 0);                           // post-translation after the scale
    t.RotateRadians(std::numbers::pi_v<float>);  // switches to the full matrix
    EXPECT_TRUE(t.complex);
    // The scale and the offset were still separate values when the rotation forced the switch, so
    // both have to be folded into the matrix before the turn; losing the offset would give (-2,
    // -2).
    ExpectMaps(t.GetMatrix(), 1, 1, -5, -2);  // (1,1) -> (2,2) -> (5,2) -> rotated by pi
    t.Translate(1, 1);
    // In full form a translation is appended as the last step: (-5, -2) becomes (-4, -1).
    ExpectMaps(t.GetMatrix(), 1, 1, -4, -1);
    t.Reset();
    EXPECT_FALSE(t.complex);
    // Reset must drop the full matrix along with the flag, or the old steps would still move (7,
    // 8).
    ExpectMaps(t.GetMatrix(), 7, 8, 7, 8);
}

TEST(RectD, IntersectionTable)
{
    struct Case {
        RectD a, b, expected;
    };
    // Touching edges count as an intersection of width 0 that keeps its position, while a gap
    // gives all zeros. In the last case x runs from 2 to min(10.5, 6) = 6 and y from 0.5 to
    // min(10.5, 2) = 2, hence width 4 and height 1.5. These values are exact in binary, so plain
    // equality works.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},
        {{0.5, 0.5, 10, 10}, {2, -3, 4, 5}, {2, 0.5, 4, 1.5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectD::Intersection(c.a, c.b), c.expected);
}
