// The stage's pooled sprite effects: tweens, beams, trails and homing sprites.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/stage/Bird.h"
#include "game/stage/EffectPools.h"

namespace LumoTest {
namespace {

using namespace Lumo;

constexpr float kPi = 3.14159265358979f;

// A pulse tween is full at half its duration and back at its end, where it stops
// unless endless; a linear one grows once and keeps its end.
TEST(EffectPools, TweenPulseAndLinear)
{
    // The fourth number is the alpha; the third alone takes the colour from black to white.
    const int from[4] = {0, 0, 0, 0};    // black, transparent
    const int to[4] = {0, 0, 255, 200};  // white
    struct Case {
        bool endless, linear;
        int at;
        float scale;
        int alpha;
        bool running;
    };
    // Scale starts at 10 and grows by 20, alpha goes from 0 to 200, over 1000 ms. Halfway, the
    // linear tween has 10 + 20 / 2 = 20 and alpha 100, while the pulse is already at its full 30
    // and 200. An endless pulse at 1500 ms is halfway through its second round, and an endless
    // linear one still holds 30 at 3000 ms.
    const Case cases[] = {
        {false, false, 500, 30.0f, 200, true}, {false, false, 1000, 10.0f, 0, true},
        {false, false, 1010, 10.0f, 0, false}, {true, false, 1500, 30.0f, 200, true},
        {true, false, 2000, 10.0f, 0, true},   {false, true, 500, 20.0f, 100, true},
        {true, true, 3000, 30.0f, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.endless << c.linear << " at " << c.at);
        cTween t;
        t.Start(nullptr, 5.0f, 6.0f, 1000, 0.0f, kPi, 10.0f, 20.0f, from, to, c.endless, c.linear);
        float scale = t.scale;
        int alpha = t.current.alpha;
        // Each Update stands for 10 ms. Values are taken only while the tween runs, so the case at
        // 1010 ms compares what was shown at 1000 ms, the last step before it stopped.
        for (int ms = 10; ms <= c.at; ms += 10) {
            t.Update();
            if (t.Running()) {
                scale = t.scale;
                alpha = t.current.alpha;
            }
        }
        EXPECT_EQ(t.Running(), c.running);
        EXPECT_NEAR(scale, c.scale, 1e-3f);
        EXPECT_EQ(alpha, c.alpha);
    }
    cTween t;
    t.Start(nullptr, 0.0f, 0.0f, 1000, 0.0f, kPi, 10.0f, 20.0f, from, to, false, true);
    for (int i = 0; i < 100; ++i)
        t.Update();
    EXPECT_NEAR(t.angle, kPi, 1e-4f) << "the end angle after duration / 10 steps";
}

// A new colour target fades from the colour shown now, counting from now.
TEST(EffectPools, TweenColourRetarget)
{
    const int white[4] = {0, 0, 255, 255};
    cTween t;
    // An endless tween is still running after 50 updates, 500 ms, although its 400 ms have passed.
    // A fade counted from the tween's start would therefore jump to its end at once.
    t.Start(nullptr, 0.0f, 0.0f, 400, 0.0f, 0.0f, 1.0f, 0.0f, white, white, true, true);
    for (int i = 0; i < 50; ++i)
        t.Update();
    t.SetColorTarget(0, 0, 0, 55);
    EXPECT_EQ(t.current.red, 255);
    for (int i = 0; i < 20; ++i)
        t.Update();
    // Twenty updates are 200 of the 400 ms, so half the way: red goes from 255 to 127.5, rounded
    // to 128, and alpha from 255 to 155.
    EXPECT_EQ(t.current.red, 128);
    EXPECT_EQ(t.current.alpha, 155);
    for (int i = 0; i < 20; ++i)
        t.Update();
    EXPECT_EQ(t.current.red, 0);
    EXPECT_EQ(t.current.alpha, 55);
}

// A request to a full pool never fails: the fourth one gets the first tween back, and its Start
// replaces what was running there. The running count therefore stays at 3.
TEST(EffectPools, FullTweenPoolHandsOutItsFirst)
{
    const int c[4] = {0, 0, 255, 255};
    cTweenPool pool;
    pool.Create(3);
    std::vector<cTween*> taken;
    for (int i = 0; i < 4; ++i) {
        cTween* t = pool.FindFree();
        // Endless tweens don't stop by themselves, so the pool is still full when the fourth is
        // asked for.
        t->Start(nullptr, 0, 0, 100, 0, 0, 1, 0, c, c, true, true);
        taken.push_back(t);
    }
    EXPECT_EQ(taken[3], &pool.tweens[0]);
    EXPECT_EQ(pool.RunningCount(), 3);
    pool.Clear();
    EXPECT_EQ(pool.RunningCount(), 0);
}

// The band's vertices as their table; a running beam dies after its duration, its
// frame stepping every fifth tick; with all alive a new one starts nowhere.
TEST(EffectPools, Beams)
{
    cBeamPool pool;
    pool.Create(100);
    // Runs along the x axis from 0 to 100, so the half width of 8 shows up purely in y. The last
    // argument is the life in updates.
    cBeam* beam = pool.Start(nullptr, 0.0f, 0.0f, 100.0f, 0.0f, 8.0f, Color(10, 20, 30, 255), 30);
    ASSERT_NE(beam, nullptr);
    struct Vertex {
        float x, y, u, v;
        bool coloured;
    };
    // The vertices go round the band: start, middle and end on one side, then back along the
    // other. Only the middle pair carries the colour; the ends are 0, fully transparent, so the
    // beam fades out towards both.
    const Vertex expected[6] = {{0, -8, 1, 0, false},  {50, -8, 0.5f, 0, true}, {100, -8, 0, 0, false},
                                {100, 8, 0, 1, false}, {50, 8, 0.5f, 1, true},  {0, 8, 1, 1, false}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(beam->vertices[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(beam->vertices[i].y, expected[i].y) << i;
        EXPECT_EQ(beam->vertices[i].u, expected[i].u) << i;
        EXPECT_EQ(beam->vertices[i].v, expected[i].v) << i;
        EXPECT_EQ(beam->vertices[i].color, expected[i].coloured ? Color(10, 20, 30, 255).ToARGB() : 0u) << i;
    }
    // Equal endpoints give no direction, and dividing by their length of 0 would put NaN into the
    // vertices.
    beam->SetEndpoints(5.0f, 5.0f, 5.0f, 5.0f);
    EXPECT_FLOAT_EQ(beam->vertices[0].x, 5.0f) << "a beam of no length stays put";

    for (int t = 1; t < 30; ++t) {
        pool.Update();
        // The frame is 1 from update 5 and 5 from update 25; update 30 ends the beam before the
        // frames start over.
        EXPECT_EQ(beam->frame, (t / 5) % 6) << t;
    }
    EXPECT_TRUE(beam->alive);
    pool.Update();
    EXPECT_FALSE(beam->alive);

    // A duration of 0 makes a beam endless. All 100 starts succeed because the beam that just died
    // has given its place back.
    for (int i = 0; i < 100; ++i) {
        ASSERT_NE(pool.Start(nullptr, 0, 0, 1, 1, 1, Color(), 0), nullptr);
    }
    EXPECT_EQ(pool.Start(nullptr, 0, 0, 1, 1, 1, Color(), 0), nullptr);
    for (int i = 0; i < 500; ++i)
        pool.Update();
    EXPECT_EQ(pool.AliveCount(), 100) << "endless beams stay until cleared";
}

// Stands in for the stage: the trails ask it for targets and report hits and arrivals to it, and
// the tests read these from its lists.
class RecordingTrailHost : public TrailHost {
public:
    CBird* PickTrailTarget() override
    {
        ++picks;
        // Takes the first bird in list order that is not free, so a test knows in advance which
        // one will be chosen.
        for (CBird* b : birds)
            if (b->state != kBirdFree)
                return b;
        return nullptr;
    }
    // Null for a freed bird tells the trail that its target is gone, which makes it ask for
    // another.
    CBird* CheckTrailTarget(CBird* bird) override { return bird && bird->state != kBirdFree ? bird : nullptr; }
    void TrailStruck(CBird* bird) override { struck.push_back(bird); }
    void TrailArrived(int points) override { arrived.push_back(points); }

    std::vector<CBird*> birds;
    std::vector<CBird*> struck;
    std::vector<int> arrived;
    int picks = 0;
};

// A trail to the bar from right of it first flies away, then curves back, turning
// faster near its target; it arrives within 50 px, or when it leaves the screen to the
// left or the bottom, and hands over its points.
TEST(EffectPools, TrailToTheBar)
{
    struct Case {
        float x, y;
        float headingAfter;  // ignored when negative
        bool turnsBack;
    };
    // The first trail starts to the right of the bar and has to turn round. The other two begin
    // beyond the bottom and the left edge, and must still hand over their points.
    const Case cases[] = {{400.0f, 450.0f, 0.0f, true}, {20.0f, 800.0f, -1.0f, false}, {-100.0f, 450.0f, -1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        RecordingTrailHost host;
        cTrailPool pool;
        pool.Create(32);
        cTrail* trail = pool.Begin(nullptr, false);
        // Five points from x to x + 4 have their centre at x + 2, where the trail is expected
        // after the launch.
        for (int i = 0; i < 5; ++i)
            trail->AddPoint(c.x + static_cast<float>(i), c.y, Color(255, 0, 0));
        // The points belong to the group begun above, so they are set before Launch sends it off.
        pool.SetPoints(120);
        pool.Launch(host);
        ASSERT_TRUE(trail->Alive());
        EXPECT_FLOAT_EQ(trail->x, c.x + 2.0f) << "launched from the group's centre";
        if (c.headingAfter >= 0.0f) {
            // The cosine is 1 for equal headings even when they differ by a full turn, so the test
            // doesn't depend on how the heading is wrapped.
            EXPECT_NEAR(std::cos(trail->heading - c.headingAfter), 1.0f, 1e-4f) << "away from the bar";
        }
        float firstX = trail->x;
        float maxX = trail->x;
        for (int step = 0; step < 1000 && trail->Alive(); ++step) {
            pool.Update(host);
            maxX = std::max(maxX, trail->x);
        }
        EXPECT_FALSE(trail->Alive());
        // Exactly one arrival: points reported twice would be counted twice.
        ASSERT_EQ(host.arrived.size(), 1u);
        EXPECT_EQ(host.arrived[0], 120);
        if (c.turnsBack) {
            EXPECT_GT(maxX, firstX + 10.0f);
        }
    }
}

// With no points there is no centre to start from, so Launch must leave the group dead.
TEST(EffectPools, TrailWithoutPointsDoesNotLaunch)
{
    RecordingTrailHost host;
    cTrailPool pool;
    pool.Create(2);
    pool.Begin(nullptr, false);
    pool.Launch(host);
    EXPECT_EQ(pool.AliveCount(), 0);
}

// A homing trail whose bird is gone picks another; with none left it wanders between
// random points on the board until cleared.
TEST(EffectPools, HomingTrailRetargetsThenWanders)
{
    CBird first, second;
    first.state = second.state = kBirdOnPath;
    first.x = 100.0f;
    first.y = 100.0f;
    second.x = 700.0f;
    second.y = 100.0f;
    RecordingTrailHost host;
    host.birds = {&first, &second};
    cTrailPool pool;
    pool.Create(4);
    cTrail* trail = pool.Begin(nullptr, true);
    trail->AddPoint(400.0f, 550.0f, Color(255, 255, 255));
    pool.Launch(host);
    EXPECT_EQ(trail->targetBird, &first);
    // y grows downwards, so an angle of 3/2 pi points up the screen.
    EXPECT_NEAR(trail->heading, 3.0f * kPi / 2.0f, 1e-4f) << "it rises first";
    // One update with the first bird still in place, then it is freed in flight; the very next
    // update has to move the trail to the second.
    pool.Update(host);
    first.state = kBirdFree;
    pool.Update(host);
    EXPECT_EQ(trail->targetBird, &second);
    for (int step = 0; step < 2000 && trail->Alive(); ++step)
        pool.Update(host);
    // The freed bird must not be reported, and the hit on the second one must come only once.
    ASSERT_EQ(host.struck.size(), 1u);
    EXPECT_EQ(host.struck[0], &second);

    // Nothing left to strike: it wanders.
    second.state = kBirdFree;
    trail = pool.Begin(nullptr, true);
    trail->AddPoint(400.0f, 550.0f, Color(255, 255, 255));
    pool.Launch(host);
    EXPECT_EQ(trail->targetBird, nullptr);
    // Collects the targets in order, adding one only when it differs from the last, so the size
    // tells how often the wandering trail chose a new place.
    std::vector<std::pair<float, float>> targets;
    for (int step = 0; step < 3000; ++step) {
        pool.Update(host);
        if (targets.empty() || targets.back() != std::make_pair(trail->targetX, trail->targetY))
            targets.emplace_back(trail->targetX, trail->targetY);
    }
    EXPECT_TRUE(trail->Alive());
    EXPECT_GE(targets.size(), 3u);
    // The first entry is not held to the range. Those after it must lie in 100 to 700 by 100 to
    // 500, upper ends excluded.
    for (size_t i = 1; i < targets.size(); ++i) {
        EXPECT_GE(targets[i].first, 100.0f);
        EXPECT_LT(targets[i].first, 700.0f);
        EXPECT_GE(targets[i].second, 100.0f);
        EXPECT_LT(targets[i].second, 500.0f);
    }
    pool.Clear();
    EXPECT_EQ(pool.AliveCount(), 0);
}

// A homing sprite waits out its delay, flies at 5 per step, flashes at its place and
// is done 500 ms later.
TEST(EffectPools, HomingSpriteFlight)
{
    // A delay of 300 ms is 30 updates of 10 ms, so after 29 the sprite must not have moved.
    cHomingSprite sprite;
    sprite.Start(nullptr, 100.0f, 100.0f, 300.0f, 100.0f, Color(255, 255, 255), 300);
    for (int i = 0; i < 29; ++i) {
        sprite.Update();
        EXPECT_EQ(sprite.x, 100.0f) << "waiting";
    }
    int steps = 0;
    while (sprite.state == 1 && steps++ < 200) {
        const float x = sprite.x, y = sprite.y;
        sprite.Update();
        // The first pass may still belong to the wait, and the step that ends the flight may be
        // shorter, so the length of 5 is checked only between them.
        if (sprite.state == 1 && steps > 1) {
            EXPECT_NEAR(std::hypot(sprite.x - x, sprite.y - y), 5.0f, 1e-4f) << "step " << steps;
        }
    }
    ASSERT_EQ(sprite.state, 2);
    EXPECT_TRUE(sprite.flash[0].Running() && sprite.flash[1].Running());
    // 200 px at 5 per step take about 40 steps; far fewer would mean the sprite had jumped.
    EXPECT_GT(steps, 20);
    // 49 updates make 490 ms of the flash, and the one after the loop completes the 500 ms and
    // returns the state to 0.
    for (int i = 0; i < 49; ++i)
        sprite.Update();
    EXPECT_EQ(sprite.state, 2);
    sprite.Update();
    EXPECT_EQ(sprite.state, 0);
}

TEST(EffectPools, AnglesAndLengths)
{
    struct Case {
        float a, b, difference;
    };
    // The difference is brought into the range from -pi up to but not including pi: 0.1 - 6.2 =
    // -6.1 becomes about 0.18, and exactly pi turns into -pi.
    for (const Case& c : {Case{0.1f, 0.0f, 0.1f}, Case{0.1f, 6.2f, 0.1f + 2 * kPi - 6.2f},
                          Case{6.2f, 0.1f, 6.1f - 2 * kPi}, Case{kPi, 0.0f, -kPi}})
        EXPECT_NEAR(AngleDifference(c.a, c.b), c.difference, 1e-5f) << c.a << " - " << c.b;
    float x = 3.0f, y = 4.0f;
    // (3, 4) has length 5, so a length of 10 doubles both parts. A zero vector has no direction to
    // scale and stays zero.
    ScaleToLength(x, y, 10.0f);
    EXPECT_FLOAT_EQ(x, 6.0f);
    EXPECT_FLOAT_EQ(y, 8.0f);
    x = y = 0.0f;
    ScaleToLength(x, y, 10.0f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    // Indices are held to 0 to 6, so out-of-range values land on the nearest end.
    EXPECT_EQ(ClampColourIndex(-3), 0);
    EXPECT_EQ(ClampColourIndex(100), 6);
}

}  // namespace
}  // namespace LumoTest
