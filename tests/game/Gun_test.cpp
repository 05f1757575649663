// The gun: its place on the rail under the mouse, the firing sequence, the swap, the
// kinds and colours of new gun birds, the aim trace, the tutorial's hint target and the
// Indian helper's axes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "GameHarness.h"
#include "StageFixtures.h"
#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"

namespace LumoTest {
namespace {

using Lumo::CBird;
using Lumo::CGun;

// Designed levels are played as chapter 2, level 1 (profile values 1 and 0).
constexpr int kChapter = 1;
constexpr int kLevel = 0;

class GunFixture : public StageHarness {
protected:
    void StartLevel(Lumo::LevelData level)
    {
        UseProfile(kChapter, kLevel);
        WriteLevel(kChapter + 1, kLevel + 1, level);
        ASSERT_TRUE(StartStage());
        SkipStartDelay();
    }
    void Start() { StartLevel(StageFixtures::StraightLevel()); }
    CGun& TheGun() { return stage->gun; }
    int FlyingShots() const
    {
        int n = 0;
        for (const CBird& s : stage->shots)
            n += s.state == Lumo::kBirdFlying ? 1 : 0;
        return n;
    }
};

using Gun = GunFixture;

TEST_F(Gun, MouseKeepsTheGunOnTheRail)
{
    Lumo::LevelData level = StageFixtures::StraightLevel();
    // A rail that slopes: y grows by 1 per entry, the firing direction steepens.
    for (size_t i = 0; i < Lumo::kGunRailTableSize / 16; ++i)
        StageFixtures::SetRailEntry(level, i, 1.57f, 0.5f, 5.0f + 0.1f * static_cast<float>(i),
                                    500.0f + static_cast<float>(i));
    StartLevel(level);
    struct Case {
        int mouseX;
        float gunX;
        float gunY;
    };
    const Case cases[] = {
        {10, 50.0f, 506.25f},    // entry 6, 2 units on
        {790, 750.0f, 593.75f},  // entry 93, 6 units on
        {404, 404.0f, 550.5f},   // entry 50, 4 units on
        {50, 50.0f, 506.25f},   {750, 750.0f, 593.75f},
    };
    for (const Case& c : cases) {
        stage->OnMouseMove(c.mouseX, 300);
        SCOPED_TRACE(c.mouseX);
        EXPECT_FLOAT_EQ(TheGun().x, c.gunX);
        EXPECT_FLOAT_EQ(TheGun().y, c.gunY);
        const float dy = 5.0f + 0.1f * static_cast<float>(TheGun().railIndex);
        EXPECT_FLOAT_EQ(TheGun().current.y, c.gunY - 2.0f * dy);
        EXPECT_FLOAT_EQ(TheGun().next.x, c.gunX);
    }
}

// One fire row per firePeriod ticks; the bird rises 20 on rows 1 to 4, leaves at row 5
// with (dx, -dy) x k, and the new bird regrows in 20 ticks.
TEST_F(Gun, RowsRiseFireAndRegrow)
{
    for (bool guide : {false, true}) {
        SCOPED_TRACE(guide ? "guide" : "plain");
        Start();
        stage->OnMouseMove(400, 300);
        if (guide)
            stage->guide = {500, 500};
        CGun& gun = TheGun();
        ASSERT_GE(gun.firePeriod, 1);
        ASSERT_GT(gun.fireRows, CGun::kShotFrame);
        const float restY = gun.current.y;
        const int colour = gun.current.colour;
        stage->OnMouseDown(400, 300, 1);
        std::vector<float> heights;
        int ticks = 0;
        while (FlyingShots() == 0 && ticks < 10 * gun.firePeriod) {
            heights.push_back(gun.current.y);
            ASSERT_TRUE(Tick());
            ++ticks;
        }
        ASSERT_EQ(FlyingShots(), 1);
        // Rows 1 to 4 each lift the bird by 20, one row every firePeriod ticks.
        std::set<float> distinct(heights.begin(), heights.end());
        EXPECT_EQ(distinct, (std::set<float>{restY - 80.0f, restY - 60.0f, restY - 40.0f, restY - 20.0f, restY}));
        EXPECT_LE(ticks, 5 * gun.firePeriod);
        EXPECT_GT(ticks, 4 * gun.firePeriod);

        const CBird& shot = stage->shots[0];
        const float k = guide ? Lumo::gGameSettings.vel_fly_koof_speed : Lumo::gGameSettings.vel_fly_koof;
        EXPECT_EQ(shot.colour, colour);
        EXPECT_FLOAT_EQ(shot.vx, 0.0f);
        EXPECT_FLOAT_EQ(shot.vy, -10.0f * k);
        EXPECT_EQ(Lumo::LevelStats[Lumo::kStatShots], 1);
        EXPECT_EQ(SoundCount(guide ? Lumo::SOUND_SPEED_SHOT : Lumo::SOUND_SHOT), 1);
        EXPECT_FLOAT_EQ(gun.current.targetScaleX, 0.0f);

        // The rest of the rows, then 20 ticks of growth.
        int rest = 0;
        while (!gun.fireDone && rest < 10 * gun.firePeriod * gun.fireRows) {
            ASSERT_TRUE(Tick());
            ++rest;
        }
        int grow = 0;
        while (gun.firing && grow < 100) {
            ASSERT_TRUE(Tick());
            ++grow;
        }
        EXPECT_EQ(grow, 20);
        EXPECT_FLOAT_EQ(gun.current.targetScaleX, gun.current.scaleX);
        sounds.clear();
    }
}

TEST_F(Gun, SwapBeforeTheShotFiresTheSwappedBird)
{
    Start();
    CGun& gun = TheGun();
    gun.current.colour = 1;
    gun.next.colour = 2;
    stage->OnMouseDown(400, 300, 1);
    ASSERT_TRUE(Tick(gun.firePeriod));
    ASSERT_EQ(FlyingShots(), 0);
    stage->OnMouseDown(400, 300, -1);
    EXPECT_EQ(gun.current.colour, 2);
    EXPECT_EQ(gun.next.colour, 1);
    EXPECT_EQ(SoundCount(Lumo::SOUND_SWAP), 1);
    for (int t = 0; t < 10 * gun.firePeriod && FlyingShots() == 0; ++t)
        ASSERT_TRUE(Tick());
    ASSERT_EQ(FlyingShots(), 1);
    EXPECT_EQ(stage->shots[0].colour, 2);
    EXPECT_EQ(gun.current.colour, 1);
}

// New next birds take the pending bonus shots in the order bomb, rocket, rainbow,
// flush; the daggers bonus reloads daggers; a full set of shot slots swallows the bird.
TEST_F(Gun, NextBirdsTakePendingKindsInOrder)
{
    Start();
    CGun& gun = TheGun();
    stage->pendingShots = {1, 1, 1, 1};  // bomb, rocket, rainbow, flush
    const int expected[] = {Lumo::kKindBomb, Lumo::kKindRocket, Lumo::kKindRainbow, Lumo::kKindFlush,
                            Lumo::kKindOrdinary};
    for (int kind : expected) {
        gun.Fire();
        EXPECT_EQ(gun.next.kind, kind);
        EXPECT_EQ(gun.next.charges, 0);
    }
    EXPECT_EQ(stage->pendingShots, (std::array<int, 4>{0, 0, 0, 0}));

    // Daggers keep loading while their countdown runs.
    stage->daggers = {500, 500};
    gun.current.kind = Lumo::kKindDagger;
    gun.next.kind = Lumo::kKindDagger;
    const int colour = gun.next.colour;
    gun.Fire();
    gun.Fire();
    EXPECT_EQ(gun.current.kind, Lumo::kKindDagger);
    EXPECT_EQ(gun.next.kind, Lumo::kKindDagger);
    EXPECT_EQ(gun.next.colour, colour);
    stage->daggers.second = 0;
    gun.Fire();
    EXPECT_EQ(gun.next.kind, Lumo::kKindOrdinary);
}

TEST_F(Gun, AllSlotsBusyUsesTheBirdUpWithoutAShot)
{
    Start();
    CGun& gun = TheGun();
    for (int i = 0; i < Lumo::CGame::kShotSlots; ++i)
        LaunchShot(1, 400.0f, 200.0f, Lumo::kKindOrdinary, 0.0f);
    gun.current.colour = 1;
    gun.next.colour = 2;
    sounds.clear();
    gun.Fire();
    EXPECT_EQ(SoundCount(Lumo::SOUND_SHOT), 0);
    EXPECT_EQ(gun.current.colour, 2);
    EXPECT_EQ(Lumo::LevelStats[Lumo::kStatShots], 1);
    for (const CBird& s : stage->shots)
        EXPECT_EQ(s.colour, 1);
}

// Near its end a path offers one of the first three colours behind its leader; far
// from it any colour on the board.
TEST_F(Gun, ChooseGunColourNearAPathEnd)
{
    Lumo::LevelData level = StageFixtures::StraightLevel(200, 12);
    level.header.colourFlags = {0, 1, 1, 1, 1, 0, 0};
    StartLevel(level);
    PaintChain(0, {4, 4, 4, 4, 4, 4, 4, 4, 3, 2, 1});
    for (bool nearEnd : {true, false}) {
        const float length = stage->Path(0).length;
        const float headAt = nearEnd ? length - 100.0f : 400.0f;
        ShiftChain(0, headAt - stage->chains[0].head->distance);
        std::set<int> offered;
        for (int i = 0; i < 60; ++i)
            offered.insert(Lumo::ChooseGunColour());
        if (nearEnd) {
            EXPECT_EQ(offered, (std::set<int>{1, 2, 3}));
        } else {
            EXPECT_TRUE(offered.count(4)) << "far from the end any colour on the board";
        }
    }
}

TEST_F(Gun, RefreshColoursDropsColoursThatLeftTheBoard)
{
    Start();
    PaintChain(0, std::vector<int>(11, 1));
    for (bool tutorial : {false, true}) {
        stage->tutorialOn = tutorial ? 1 : 0;
        TheGun().current.colour = 2;
        TheGun().next.colour = 3;
        TheGun().RefreshColours();
        EXPECT_EQ(TheGun().current.colour, tutorial ? 2 : 1);
        EXPECT_EQ(TheGun().next.colour, tutorial ? 3 : 1);
    }
    stage->tutorialOn = 0;
}

TEST_F(Gun, TraceMeetsTheBirdAboveTheGun)
{
    Start();
    ShiftChain(0, 600.0f);
    CBird* bird = ChainBirds(0)[5];
    const int gunX = static_cast<int>(bird->x) + 10;
    stage->OnMouseMove(gunX, 300);
    const float px = TheGun().current.x;
    const float from = TheGun().current.y;
    stage->TraceAim();
    ASSERT_EQ(stage->aimedBird, bird);
    EXPECT_TRUE(bird->aimed);
    // The trace steps 2 x dy upward until it lies within 30 of the bird.
    float py = from;
    while ((bird->y - py) * (bird->y - py) + (bird->x - px) * (bird->x - px) > 900.0f)
        py -= 20.0f;
    const float t = std::fabs(bird->x - px);
    const float target = bird->y + 21.0f + ((21.0f - t) - 5.0f) * 0.5f;
    EXPECT_FLOAT_EQ(stage->arrowX, px);
    EXPECT_FLOAT_EQ(stage->arrowTargetY, target);
    EXPECT_FLOAT_EQ(stage->arrowY, target);  // more than 20 away: it jumps
    EXPECT_EQ(stage->aimPolygon[0], std::make_pair(static_cast<int>(px - 20.0f), static_cast<int>(from)));
    EXPECT_EQ(stage->aimPolygon[1], std::make_pair(static_cast<int>(px + 20.0f), static_cast<int>(from)));
    EXPECT_EQ(stage->aimPolygon[2], std::make_pair(static_cast<int>(px), static_cast<int>(target)));

    // Every bird in shade: nothing is met, the polygon ends at the top edge and the arrow
    // stays where it was.
    for (CBird* b : ChainBirds(0))
        b->inShade = 1;
    stage->TraceAim();
    EXPECT_EQ(stage->aimedBird, nullptr);
    EXPECT_FALSE(bird->aimed);
    EXPECT_LE(stage->aimPolygon[2].second, 0);
    EXPECT_FLOAT_EQ(stage->arrowTargetY, target);
}

// On the first level, for gun colour a, reading from the head: leader, a, b, a points
// at b; leader, a, a, b at the b behind the pair; leader, b, a, a at the b before it.
TEST_F(Gun, HintTargetOnTheFirstLevel)
{
    UseProfile(0, 0);
    WriteLevel(1, 1, StageFixtures::StraightLevel());
    ASSERT_TRUE(StartStage());
    ASSERT_TRUE(stage->TutorialOn());
    // A plain chain in place of the tutorial's first row.
    EmptyPath(0);
    ASSERT_TRUE(stage->BuildChain(0, 6));
    struct Case {
        std::vector<int> fromTail;  // five birds behind the leader
        int expected;               // index from the tail, -1 none
    };
    const int a = 2, b = 3;
    const Case cases[] = {
        {{b, b, a, b, a}, 3},
        {{a, a, b, a, a}, 2},
        {{a, a, a, a, b}, 4},
        {{b, b, b, b, b}, -1},
    };
    for (const Case& c : cases) {
        PaintChain(0, c.fromTail);
        stage->gun.current.colour = a;
        const std::vector<CBird*> birds = ChainBirds(0);
        CBird* hint = Lumo::FindHintTarget();
        EXPECT_EQ(hint, c.expected < 0 ? nullptr : birds[static_cast<size_t>(c.expected)]);
    }
    // Not on any other level.
    SetLevel(0, 1);
    PaintChain(0, cases[0].fromTail);
    EXPECT_EQ(Lumo::FindHintTarget(), nullptr);
}

// Walking on from each target's previous bird lists every bird of a chain where a shot
// of the colour makes a run of three, from the head back, on any level.
TEST_F(Gun, RunTargetsListedFromTheHead)
{
    UseProfile(1, 0);
    WriteLevel(2, 1, StageFixtures::StraightLevel());
    ASSERT_TRUE(StartStage());
    EmptyPath(0);
    ASSERT_TRUE(stage->BuildChain(0, 12));
    const int a = 2, b = 3, c = 4;
    struct Case {
        std::vector<int> fromTail;     // eleven birds behind the leader
        std::vector<size_t> expected;  // indices from the tail, in the order found
    };
    const Case cases[] = {
        {{b, a, a, c, a, b, b, a, b, a, c}, {8, 3, 0}},
        {{a, a, b, b, a, a, c, a, a, b, a}, {9, 6, 3, 2}},
        {{a, b, c, a, b, c, a, b, c, a, b}, {}},
    };
    for (const Case& k : cases) {
        PaintChain(0, k.fromTail);
        const std::vector<CBird*> birds = ChainBirds(0);
        std::vector<size_t> found;
        for (CBird* t = Lumo::FindRunTarget(stage->chains[0].head, a); t; t = Lumo::FindRunTarget(t->prev, a))
            found.push_back(static_cast<size_t>(std::find(birds.begin(), birds.end(), t) - birds.begin()));
        EXPECT_EQ(found, k.expected);
    }
}

TEST_F(Gun, AxesFlyDiagonallyIntoFreeSlots)
{
    for (int busy : {0, 6}) {
        Start();
        for (int i = 0; i < busy; ++i)
            LaunchShot(1, 400.0f, 200.0f, Lumo::kKindOrdinary, 0.0f);
        stage->helper3Mode = 1;
        stage->OnMouseDown(300, 200, 1);
        EXPECT_EQ(stage->helper3Mode, 0);
        EXPECT_EQ(SoundCount(Lumo::SOUND_INDIAN), 1);
        EXPECT_FALSE(TheGun().firing);
        const float angles[4] = {0.78f, -0.78f, 2.35f, -2.35f};
        const float k = 4.0f * Lumo::gGameSettings.vel_fly_koof;
        int axes = 0;
        for (const CBird& s : stage->shots) {
            if (s.kind != Lumo::kKindAxe)
                continue;
            EXPECT_EQ(s.state, Lumo::kBirdFlying);
            EXPECT_FLOAT_EQ(s.x, 300.0f);
            EXPECT_NEAR(s.vx, std::cos(angles[axes]) * k, 1e-5f);
            EXPECT_NEAR(s.vy, std::sin(angles[axes]) * k, 1e-5f);
            ++axes;
        }
        EXPECT_EQ(axes, busy == 0 ? 4 : 2);
        sounds.clear();
    }
}

}  // namespace
}  // namespace LumoTest
