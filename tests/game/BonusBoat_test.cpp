// The boat of the bonus level: the mouse, the range, turning, the wake, the spring
// and the ripples.
#include "game/bonus/BonusBoat.h"

#include "game/core/BonusLevelFile.h"
#include "graphics/Image.h"

#include <gtest/gtest.h>

namespace {

using Lumo::BonusGeometry;
using Lumo::BonusRipple;
using Lumo::Image;

class BonusBoat : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Seven rows make frames 0 to 6; the turning test counts on 6 being the last.
        boatImage.rows = 7;
        wakeImage.rows = 6;
        spring.height = 36;
        boat.SetImages(nullptr, &boatImage, &spring);
        boat.SetWaterImages(nullptr, &wakeImage);
        boat.Start(400, geometry);
    }
    // Updates n = from + 1 .. from + count.
    void Run(int from, int count)
    {
        // Callers carry the numbering on from one call to the next, because turns step on every
        // third number and the spring on every fourth.
        for (int n = from + 1; n <= from + count; ++n)
            boat.Update(n);
    }

    // The boat is given pointers to these. Declared before it, they are destroyed after it.
    Image boatImage, wakeImage, spring;
    BonusGeometry geometry;  // range 100 to 700, gun_y 560
    Lumo::BonusBoat boat;
};

TEST_F(BonusBoat, FollowsTheMouseKept49InsideTheRange)
{
    struct Case {
        int target, x;
    };
    // The range 100 to 700 less 49 at each end is 149 to 651; the cases lie on, just beyond and
    // far beyond those limits.
    const Case cases[] = {{400, 400}, {50, 149}, {148, 149}, {149, 149}, {651, 651}, {652, 651}, {2000, 651}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        boat.Start(400, geometry);
        boat.MoveTo(c.target);
        EXPECT_EQ(boat.x, c.x);
    }
    // The last case left the boat at 651. 300 is within the range, so only Disable can keep it
    // there.
    boat.Disable();
    boat.MoveTo(300);
    EXPECT_EQ(boat.x, 651);
}

TEST_F(BonusBoat, TurnsFrameByFrameEveryThirdUpdate)
{
    EXPECT_EQ(boat.facing, 1);
    EXPECT_EQ(boat.y, geometry.gunY);
    boat.MoveTo(450);  // right while facing: toward frame 0, which it is at
    EXPECT_EQ(boat.turning, 1);
    Run(0, 3);
    EXPECT_EQ(boat.turning, 0);
    EXPECT_EQ(boat.facing, 0);
    EXPECT_EQ(boat.boatFrame, 0);

    boat.MoveTo(300);  // left: toward the last frame
    EXPECT_EQ(boat.turning, 2);
    std::vector<int> frames;
    // Goes on from update 3 to keep the multiples of 3 in step; the limit of 100 ends the loop if
    // the turn never does.
    for (int n = 4; boat.turning != 0 && n < 100; ++n) {
        boat.Update(n);
        if (n % 3 == 0)
            frames.push_back(boat.boatFrame);
    }
    // Taken at updates 6, 9 and so on to 24: six steps reach frame 6, and a seventh ends the turn
    // without changing the frame.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 6}));
    EXPECT_EQ(boat.facing, 1);
    boat.MoveTo(200);  // left again while facing left: no turn
    EXPECT_EQ(boat.turning, 0);
}

TEST_F(BonusBoat, SpringComesBackAPixelEveryFourthUpdate)
{
    boat.Bounce(3.7f);
    EXPECT_EQ(boat.depth, 6);
    std::vector<int> depths;
    for (int n = 1; n <= 24; ++n) {
        boat.Update(n);
        if (n % 4 == 0)
            depths.push_back(boat.depth);
    }
    // Taken at updates 4, 8 and so on to 24: six pixels at four updates each.
    EXPECT_EQ(depths, (std::vector<int>{5, 4, 3, 2, 1, 0}));
    boat.Bounce(0.9f);
    EXPECT_EQ(boat.depth, 0);
}

TEST_F(BonusBoat, RipplesSpreadAndFadeTenAtMost)
{
    // One call more than there are slots; afterwards every slot must still hold a fresh ripple.
    for (int i = 0; i < Lumo::BonusBoat::kRippleCount + 1; ++i)
        boat.AddRipple();
    for (const BonusRipple& r : boat.ripples) {
        EXPECT_EQ(r.active, 1);
        EXPECT_FLOAT_EQ(r.x, 400.0f);
        EXPECT_FLOAT_EQ(r.y, 560.0f + 18.0f + 30.0f);
        EXPECT_EQ(r.alpha, 255);
    }
    // 255 at 5 an update reaches 0 after 51 updates. The slot is freed only by the update after
    // that, and AddRipple then takes it again with its scale back at 1.
    Run(0, 51);
    EXPECT_EQ(boat.ripples[0].alpha, 0);
    EXPECT_EQ(boat.ripples[0].active, 1);
    EXPECT_NEAR(boat.ripples[0].scaleX, 1.0f + 51 * 0.03f, 1e-4);
    Run(51, 1);
    EXPECT_EQ(boat.ripples[0].active, 0);
    boat.AddRipple();
    EXPECT_EQ(boat.ripples[0].active, 1);
    EXPECT_FLOAT_EQ(boat.ripples[0].scaleY, 1.0f);
}

TEST_F(BonusBoat, WakeShowsWhileTheBoatMovesOverTwoPixels)
{
    struct Case {
        const char* what;
        int target;
        int alphaAfter10;
    };
    // The wake period is 10: it rises 5 an update while its countdown runs, 9 updates.
    const Case cases[] = {{"a move of 3", 403, 40}, {"a move of 2", 402, 0}, {"a move against the range", 900, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boat.Start(400, geometry);
        boat.MoveTo(c.target);
        // For the move of 3, nine updates raise the wake to 45 and the tenth takes 5 off, leaving
        // 40. The move to 900 is cut short at 651 and must show no wake, although the boat does
        // change place.
        Run(0, 10);
        EXPECT_EQ(boat.wakeAlpha, c.alphaAfter10);
    }
    // Then it fades 5 an update while it drifts away.
    boat.Start(400, geometry);
    boat.MoveTo(410);
    Run(0, 9);
    EXPECT_EQ(boat.wakeAlpha, 45);
    Run(9, 9);
    EXPECT_EQ(boat.wakeAlpha, 0);
    EXPECT_EQ(boat.wakeDrift, 9);
}

}  // namespace
