/*
 * Checks the overlap of two rectangles against a table, with the operands in both orders, then the
 * zero start, Set and Clear.
 */
#include "core/Rect.h"

#include <gtest/gtest.h>

namespace Lumo {
namespace {

TEST(RectTest, IntersectionTable)
{
    struct Case {
        Rect a, b, expected;
    };
    // The first row shares 5 to 10 on both axes, hence 5 x 5. In the last, 2147483000 + 2000 is
    // past the largest 32-bit int, so a wrapped right edge would lose the overlap.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},  // touching keeps its position
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},   // apart is all zero
        {{0, 0, 10, 10}, {0, 12, 5, 5}, {0, 0, 0, 0}},
        {{-5, -5, 10, 10}, {0, 0, 100, 100}, {0, 0, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},  // contained
        {{0, 0, 0, 0}, {0, 0, 10, 10}, {0, 0, 0, 0}},
        {{2147483000, 0, 2000, 10}, {2147483600, 0, 10, 10}, {2147483600, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rect::Intersection(c.a, c.b), c.expected)
            << c.a.x << "," << c.a.y << "," << c.a.width << "," << c.a.height;
        EXPECT_EQ(Rect::Intersection(c.b, c.a), c.expected);
    }
}

TEST(RectTest, SetAndClear)
{
    Rect r;
    EXPECT_EQ(r, Rect(0, 0, 0, 0));
    r.Set(1, 2, 3, 4);
    EXPECT_EQ(r, Rect(1, 2, 3, 4));
    r.Clear();
    EXPECT_EQ(r, Rect());
}

}  // namespace
}  // namespace Lumo
