#include "core/Ratio.h"

#include <gtest/gtest.h>

#include <climits>

using Lumo::Ratio;

namespace {

TEST(Ratio, ReducesByTheGreatestCommonDivisor)
{
    struct Case {
        int32_t n, d, expectN, expectD;
    };
    const Case cases[] = {
        {640, 480, 4, 3},
        {1920, 1080, 16, 9},
        {7, 5, 7, 5},
        {5, 0, 1, 0},
        {0, 5, 0, 1},
        {-4, 6, -2, 3},
        {4, -6, -2, 3},  // the divisor takes the sign that truncating Euclid gives
        // The reduced form of these does not fit in 32 bits: the fraction is kept as
        // given, with its value and sign, rather than wrapped to the opposite sign.
        {INT_MIN, -1, INT_MIN, -1},
        {-1, INT_MIN, -1, INT_MIN},
        {INT_MIN, -2, 1073741824, 1},
        {INT_MIN, INT_MIN, 1, 1},
        {INT_MIN, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << "/" << c.d);
        Ratio r;
        r.Set(c.n, c.d);
        EXPECT_EQ(r.numerator, c.expectN);
        EXPECT_EQ(r.denominator, c.expectD);
    }
}

TEST(Ratio, StartsAtOneAndIgnoresZeroOverZero)
{
    Ratio r;
    EXPECT_EQ(r.numerator, 1);
    EXPECT_EQ(r.denominator, 1);
    r.Set(4, 3);
    r.Set(0, 0);
    EXPECT_EQ(r.numerator, 4);
    EXPECT_EQ(r.denominator, 3);
}

}  // namespace
