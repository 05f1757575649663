// Flying shots against the chains: the hit radius, the neighbour swap, the shot taking
// the hit bird's place and sliding into it, runs across rainbows, gaps and leaders,
// daggers and rockets, shots that leave the board, and the path tested per tick.
#include <gtest/gtest.h>

#include <vector>

#include "GameHarness.h"
#include "StageFixtures.h"
#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"

namespace LumoTest {
namespace {

using Lumo::CBird;

constexpr int kChapter = 1;
constexpr int kLevel = 0;

// One straight chain of 12 (a leader and 11 birds) along y = 300, the tail at x = 128
// and the birds 42 apart; no further chain enters while it is on the path. The board
// holds still unless the test ticks it.
Lumo::LevelData OneChainLevel()
{
    Lumo::LevelData level = StageFixtures::StraightLevel();
    level.paths[0].spawnDistance = 10000.0f;
    return level;
}

class ShotHits : public StageHarness {
protected:
    void StartAt(int chapter, Lumo::LevelData level = OneChainLevel())
    {
        UseProfile(chapter, kLevel);
        WriteLevel(chapter + 1, kLevel + 1, level);
        ASSERT_TRUE(StartStage());
        SkipStartDelay();
        ShiftChain(0, 600.0f);
        Lumo::gChainTestPath = 0;
    }
    void Start() { StartAt(kChapter); }
    CBird* Bird(int fromTail) { return ChainBirds(0)[static_cast<size_t>(fromTail)]; }
};

TEST_F(ShotHits, HitWithinRadiusNeverOnALeader)
{
    struct Case {
        const char* what;
        int bird;  // from the tail; 11 is the leader
        float dx, dy;
        bool hit;
    };
    const Case cases[] = {
        {"32 below", 5, 0.0f, 32.0f, true},      {"33 below", 5, 0.0f, 33.0f, false},
        {"squared 1000", 5, 10.0f, 30.0f, true}, {"truncated: 32.9 counts as 32", 5, 0.0f, 32.9f, true},
        {"the leader", 11, 0.0f, 5.0f, false},
    };
    for (const Case& c : cases) {
        Start();
        CBird* target = Bird(c.bird);
        const int colourBefore = target->colour;
        CBird& shot =
            LaunchShot(colourBefore == 1 ? 2 : 1, target->x + c.dx, target->y + c.dy, Lumo::kKindOrdinary, 0.0f);
        stage->UpdateShots();
        EXPECT_EQ(shot.state == Lumo::kBirdFree, c.hit) << c.what;
        EXPECT_EQ(ChainBirds(0).size(), 12u) << c.what << ": a chain never grows by shooting";
        if (c.hit) {
            EXPECT_NE(ChainBirds(0)[static_cast<size_t>(c.bird)], target) << c.what << ": the hit bird left";
        }
        EXPECT_EQ(CheckChains(*stage), "") << c.what;
    }
}

// The shot takes the hit bird's place, links and chain flags; the hit bird's record is
// freed; the board's colour counts follow.
TEST_F(ShotHits, ShotTakesTheHitBirdsPlace)
{
    for (int index : {5, 0}) {
        SCOPED_TRACE(index);
        Start();
        PaintChain(0, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1});
        CBird* hit = Bird(index);
        const CBird before = *hit;
        CBird& shot = LaunchShot(3, hit->x, hit->y + 20.0f, Lumo::kKindOrdinary, 0.0f);
        stage->UpdateShots();
        CBird* bird = Bird(index);
        ASSERT_NE(bird, hit);
        EXPECT_EQ(bird->colour, 3);
        EXPECT_EQ(bird->state, Lumo::kBirdOnPath);
        EXPECT_FLOAT_EQ(bird->distance, before.distance);
        EXPECT_FLOAT_EQ(bird->x, before.x);
        EXPECT_FLOAT_EQ(bird->slideY, before.y + 20.0f);
        EXPECT_TRUE(bird->sliding);
        EXPECT_EQ(bird->settleState, 1);
        EXPECT_EQ(bird->attached, before.attached);
        EXPECT_EQ(bird->driver, before.driver);
        EXPECT_EQ(hit->state, Lumo::kBirdFree);
        EXPECT_EQ(shot.state, Lumo::kBirdFree);
        if (index == 0) {
            EXPECT_EQ(stage->chains[0].tail, bird);
        }
        EXPECT_EQ(stage->colourCounts[3], 1);
        EXPECT_EQ(CheckChains(*stage), "");
    }
}

TEST_F(ShotHits, SameColourHitSwapsANearDifferentNeighbour)
{
    Start();
    PaintChain(0, {1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 1});
    struct Case {
        const char* what;
        int shotColour;
        float dx, dy;  // from the hit bird (index 5, colour 2)
        int expected;  // index from the tail
    };
    const Case cases[] = {
        {"the bird ahead is nearer and within 2070", 2, 15.0f, 20.0f, 6},
        {"the bird ahead is too far", 2, 5.0f, 40.0f, 5},
        {"the bird behind is the same colour", 2, -15.0f, 20.0f, 5},
        {"the shot differs from the hit bird", 1, 15.0f, 20.0f, 5},
    };
    for (const Case& c : cases) {
        CBird* hit = Bird(5);
        CBird shot;
        shot.colour = c.shotColour;
        shot.x = hit->x + c.dx;
        shot.y = hit->y + c.dy;
        stage->RetargetSameColourHit(hit, shot);
        EXPECT_EQ(hit, Bird(c.expected)) << c.what;
    }
    // Toward the bird behind, when that one differs.
    PaintChain(0, {1, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1});
    CBird* hit = Bird(5);
    CBird shot;
    shot.colour = 2;
    shot.x = hit->x - 15.0f;
    shot.y = hit->y + 20.0f;
    stage->RetargetSameColourHit(hit, shot);
    EXPECT_EQ(hit, Bird(4));
    // Never onto a leader.
    hit = Bird(10);
    shot.colour = hit->colour;
    shot.x = hit->x + 15.0f;
    stage->RetargetSameColourHit(hit, shot);
    EXPECT_EQ(hit, Bird(10));
}

// 6 units a tick when the bird moves faster than 2 either way, else 3; the slide ends
// within 5 units and the settle delay starts.
TEST_F(ShotHits, InsertedBirdSlidesIntoPlace)
{
    Start();
    struct Case {
        float speed;
        float step;
        int calls;
    };
    const Case cases[] = {{0.0f, 3.0f, 12}, {2.5f, 6.0f, 6}, {-3.0f, 6.0f, 6}, {2.0f, 3.0f, 12}};
    for (const Case& c : cases) {
        CBird bird;
        bird.x = 200.0f;
        bird.y = 300.0f;
        bird.slideX = 200.0f;
        bird.slideY = 340.0f;
        bird.speed = c.speed;
        bird.sliding = 1;
        bird.settleDelay = 0;
        stage->SlideIntoPlace(&bird);
        EXPECT_FLOAT_EQ(bird.slideY, 340.0f - c.step) << c.speed;
        int calls = 1;
        while (bird.sliding && calls < 100) {
            stage->SlideIntoPlace(&bird);
            ++calls;
        }
        EXPECT_EQ(calls, c.calls) << c.speed;
        EXPECT_EQ(bird.settleDelay, 7);
    }
}

TEST_F(ShotHits, RunsStopAtGapsAndLeadersAndCrossRainbows)
{
    struct Case {
        const char* what;
        std::vector<int> colours;  // from the tail; 9 marks a rainbow of colour 1
        int gapAt;                 // index from the tail not attached to the bird behind, -1 none
        int from;
        int ahead, behind;
    };
    const Case cases[] = {
        {"a plain run", {2, 1, 1, 1, 2, 3, 2, 3, 2, 3, 2}, -1, 2, 1, 1},
        {"a gap ends it", {2, 1, 1, 1, 2, 3, 2, 3, 2, 3, 2}, 2, 2, 1, 0},
        {"the leader ends it", {2, 3, 2, 3, 2, 3, 2, 3, 1, 1, 1}, -1, 9, 1, 1},
        {"a rainbow joins two runs", {2, 1, 1, 9, 3, 3, 2, 3, 2, 3, 2}, -1, 3, 2, 2},
        {"a rainbow does not reach past a gap", {2, 1, 1, 9, 3, 3, 2, 3, 2, 3, 2}, 4, 3, 0, 2},
    };
    for (const Case& c : cases) {
        Start();
        std::vector<int> colours = c.colours;
        for (int& colour : colours)
            if (colour == 9)
                colour = 1;
        PaintChain(0, colours);
        for (size_t i = 0; i < c.colours.size(); ++i)
            if (c.colours[i] == 9)
                Bird(static_cast<int>(i))->kind = Lumo::kKindRainbow;
        if (c.gapAt >= 0)
            Bird(c.gapAt)->attached = 0;
        CBird* front = Bird(c.from);
        CBird* rear = Bird(c.from);
        EXPECT_EQ(Lumo::CGame::CountSameAhead(front), c.ahead) << c.what;
        EXPECT_EQ(Lumo::CGame::CountSameBehind(rear), c.behind) << c.what;
        EXPECT_EQ(front, Bird(c.from + c.ahead)) << c.what;
        EXPECT_EQ(rear, Bird(c.from - c.behind)) << c.what;
    }
}

// A rainbow shot between a pair of one colour and a pair of another bursts all five.
TEST_F(ShotHits, RainbowShotBurstsBothPairs)
{
    Start();
    PaintChain(0, {2, 3, 2, 1, 1, 2, 3, 3, 1, 2, 3});
    CBird* middle = Bird(5);
    LaunchShot(2, middle->x, middle->y + 20.0f, Lumo::kKindRainbow, 0.0f);
    int ticks = 0;
    while (ChainBirds(0).size() == 12u && ticks < 100) {
        ASSERT_TRUE(Tick());
        ++ticks;
    }
    EXPECT_EQ(ChainBirds(0).size(), 7u);
    EXPECT_EQ(ChainColours(0), (std::vector<int>{2, 3, 2, 1, 2, 3, Lumo::kLeaderColour}));
    EXPECT_EQ(SoundCount(Lumo::SOUND_RAINBOW), 1);
    EXPECT_EQ(SoundCount(Lumo::SOUND_SL0_0), 1);
    EXPECT_EQ(stage->comboCount, 1);
}

// Daggers and rockets kill one bird only below squared distance 1000; at 1000 to 1024
// nothing happens that tick. The dagger ends there; the rocket flies on.
TEST_F(ShotHits, DaggersAndRocketsKillOnlyWellInside)
{
    struct Case {
        int kind;
        float dx, dy;
        bool killed;
        bool flying;
    };
    const Case cases[] = {
        {Lumo::kKindDagger, 0.0f, 31.0f, true, false},   // 961
        {Lumo::kKindDagger, 10.0f, 30.0f, false, true},  // 1000
        {Lumo::kKindRocket, 0.0f, 31.0f, true, true},
        {Lumo::kKindRocket, 0.0f, 32.0f, false, true},  // 1024
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(c.dx * c.dx + c.dy * c.dy);
        Start();
        CBird* target = Bird(5);
        const int before = Lumo::LevelStats[Lumo::kStatLevelTotal];
        CBird& shot = LaunchShot(1, target->x + c.dx, target->y + c.dy, c.kind, -1.0f);
        const float shotY = shot.y;
        stage->UpdateShots();
        EXPECT_EQ(ChainBirds(0).size(), c.killed ? 11u : 12u);
        EXPECT_EQ(shot.state == Lumo::kBirdFlying, c.flying);
        EXPECT_EQ(Lumo::LevelStats[Lumo::kStatLevelTotal] - before, c.killed ? Lumo::gGameSettings.score_one : 0);
        if (c.flying) {
            EXPECT_FLOAT_EQ(shot.y, shotY - 1.0f);
        }
        EXPECT_EQ(SoundCount(Lumo::SOUND_DAGGER), c.killed && c.kind == Lumo::kKindDagger ? 1 : 0);
        EXPECT_EQ(CheckChains(*stage), "");
        sounds.clear();
    }
}

// Past the board's edges a shot is let go; an ordinary one counts as a miss and ends
// the combo only in the first six chapters; every kind ends the chain reactions.
TEST_F(ShotHits, ShotsLeavingTheBoard)
{
    struct Case {
        float x, y;
        int chapter;
        int kind;
        bool miss;
    };
    const Case cases[] = {
        {400.0f, -43.0f, kChapter, Lumo::kKindOrdinary, true}, {400.0f, 643.0f, kChapter, Lumo::kKindOrdinary, true},
        {-43.0f, 200.0f, kChapter, Lumo::kKindOrdinary, true}, {843.0f, 200.0f, kChapter, Lumo::kKindOrdinary, true},
        {400.0f, -43.0f, 6, Lumo::kKindOrdinary, false},       {400.0f, -43.0f, kChapter, Lumo::kKindRocket, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        SCOPED_TRACE(c.y);
        StartAt(c.chapter);
        stage->comboCount = 2;
        stage->chainCount = 3;
        CBird& shot = LaunchShot(1, c.x, c.y, c.kind, 0.0f);
        stage->UpdateShots();
        EXPECT_EQ(shot.state, Lumo::kBirdFree);
        EXPECT_EQ(Lumo::LevelStats[Lumo::kStatMisses], c.miss ? 1 : 0);
        EXPECT_EQ(stage->comboCount, c.miss ? 0 : 2);
        EXPECT_EQ(stage->chainCount, 0);
        EXPECT_EQ(SoundCount(Lumo::SOUND_OUT_SCREEN), c.miss ? 1 : 0);
        sounds.clear();
    }
    // On the board's edge the shot flies on.
    Start();
    CBird& shot = LaunchShot(1, -42.0f, 642.0f, Lumo::kKindOrdinary, 0.0f);
    stage->UpdateShots();
    EXPECT_EQ(shot.state, Lumo::kBirdFlying);
}

TEST_F(ShotHits, NoFreeRecordLetsTheShotGo)
{
    Start();
    Lumo::BirdChain& chain = stage->chains[0];
    ASSERT_TRUE(stage->BuildChain(0, static_cast<int>(chain.freeList.size())));
    ASSERT_TRUE(chain.freeList.empty());
    const std::vector<int> before = ChainColours(0);
    CBird* target = Bird(static_cast<int>(before.size()) - 5);
    CBird& shot = LaunchShot(target->colour == 1 ? 2 : 1, target->x, target->y + 10.0f, Lumo::kKindOrdinary, 0.0f);
    stage->UpdateShots();
    EXPECT_EQ(shot.state, Lumo::kBirdFree);
    EXPECT_EQ(ChainColours(0), before);
    EXPECT_EQ(Lumo::LevelStats[Lumo::kStatMisses], 0);
    EXPECT_EQ(CheckChains(*stage), "");
}

// With two paths the shots meet path 0 on one tick and path 1 on the next.
TEST_F(ShotHits, TwoPathsAreTestedOnAlternateTicks)
{
    StartAt(kChapter, StageFixtures::TwoPathLevel());
    CBird& shot = LaunchShot(1, 400.0f, 500.0f, Lumo::kKindOrdinary, 0.0f);
    std::vector<int> paths;
    for (int t = 0; t < 4; ++t) {
        ASSERT_TRUE(Tick());
        paths.push_back(shot.path);
    }
    EXPECT_TRUE(paths == (std::vector<int>{0, 1, 0, 1}) || paths == (std::vector<int>{1, 0, 1, 0}));
}

}  // namespace
}  // namespace LumoTest
