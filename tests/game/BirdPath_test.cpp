// Birds on a path: placement by distance, the head running off the end, the blend of
// headings, and the per-tick step with its poses and the recolour wave.
#include <gtest/gtest.h>

#include <numbers>

#include "GameHarness.h"
#include "StageFixtures.h"
#include "game/app/GameBindings.h"
#include "game/app/StageImages.h"
#include "game/core/GameSettings.h"
#include "graphics/MemoryImage.h"

namespace LumoTest {
namespace {

using BirdPath = StageHarness;
using Lumo::CBird;

constexpr int kChapter = 1;
constexpr int kLevel = 0;

class BirdPathOnLevel : public StageHarness {
protected:
    void Start(Lumo::LevelData level)
    {
        UseProfile(kChapter, kLevel);
        WriteLevel(kChapter + 1, kLevel + 1, level);
        ASSERT_TRUE(StartStage());
    }
    // A free record of path 0, placed at a distance.
    CBird& Probe(float distance)
    {
        probe = CBird();
        probe.path = 0;
        probe.distance = distance;
        probe.MoveAlongPath(0.0f);
        return probe;
    }
    CBird probe;
};

TEST_F(BirdPathOnLevel, PlacesByDistanceAndParksOffThePath)
{
    Start(StageFixtures::StraightLevel(11, 3));  // points x = 0 .. 80 along y = 300
    struct Case {
        float distance;
        float x, y;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 300.0f},   {12.0f, 12.0f, 300.0f},      {-4.0f, -4.0f, 300.0f},  // before the first point
        {-7.9f, -7.9f, 300.0f}, {-8.0f, -1000.0f, -1000.0f}, {-50.0f, -1000.0f, -1000.0f},
        {79.0f, 79.0f, 300.0f}, {80.0f, -2000.0f, -2000.0f}, {500.0f, -2000.0f, -2000.0f},
    };
    for (const Case& c : cases) {
        const CBird& b = Probe(c.distance);
        EXPECT_NEAR(b.x, c.x, 1e-4) << c.distance;
        EXPECT_NEAR(b.y, c.y, 1e-4) << c.distance;
    }
}

TEST_F(BirdPathOnLevel, HeadingsAcrossTheHalfTurnBlendThroughIt)
{
    Lumo::LevelData level = StageFixtures::StraightLevel(11, 3);
    struct Case {
        float a, b, expected;
    };
    const Case cases[] = {{3.0f, -3.0f, -3.0f}, {-3.0f, 3.0f, 3.0f}, {0.0f, 1.0f, 0.5f}, {1.0f, -1.0f, 0.0f}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        level.paths[0].angles[2 * i] = cases[i].a;
        level.paths[0].angles[2 * i + 1] = cases[i].b;
    }
    Start(level);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CBird& b = Probe(16.0f * static_cast<float>(i) + 4.0f);
        EXPECT_NEAR(b.pathAngle, cases[i].expected, 1e-5) << cases[i].a << " to " << cases[i].b;
        EXPECT_EQ(b.turned, 1);
    }
}

TEST_F(BirdPathOnLevel, TheHeadRunningOffTheEndStartsTheDefeatOnce)
{
    Start(StageFixtures::StraightLevel(30, 4));
    auto& chain = stage->chains[0];
    sounds.clear();
    music.fades.clear();
    EXPECT_FLOAT_EQ(Probe(1000.0f).x, -2000.0f);  // not the head: parked only
    EXPECT_EQ(stage->defeatState, 0);

    chain.head->MoveAlongPath(1000.0f);
    EXPECT_EQ(stage->defeatState, 1);
    EXPECT_EQ(stage->doorFrame[0], 2);
    EXPECT_EQ(chain.head->alpha, 0);
    EXPECT_EQ(SoundCount(Lumo::SOUND_DEFEAT), 1);
    ASSERT_EQ(music.fades.size(), 1u);
    EXPECT_FALSE(music.fades[0].in);
    EXPECT_EQ(music.fades[0].id, kChapter + 1);

    // Once the defeat runs, the head is only parked.
    chain.head->MoveAlongPath(10.0f);
    EXPECT_FLOAT_EQ(chain.head->x, -2000.0f);
    EXPECT_EQ(SoundCount(Lumo::SOUND_DEFEAT), 1);
    EXPECT_EQ(music.fades.size(), 1u);
    // Nothing moves on the board any more.
    const float distance = chain.tail->distance;
    ASSERT_TRUE(Tick(Lumo::gGameSettings.time_init_game + 20));
    EXPECT_FLOAT_EQ(chain.tail->distance, distance);
}

// Speed eases toward its target, the walk frame follows the distance and scales pulse.
TEST_F(BirdPath, StepEasesSpeedWalkFrameAndScale)
{
    struct Case {
        float speed, target, after;
    };
    for (const Case& c :
         {Case{0.0f, 1.0f, 0.08f}, Case{1.0f, 1.05f, 1.05f}, Case{0.0f, -10.0f, -0.08f}, Case{-0.05f, 0.0f, 0.0f}}) {
        CBird b;
        b.speed = c.speed;
        b.targetSpeed = c.target;
        b.Step(1);
        EXPECT_FLOAT_EQ(b.speed, c.after) << c.speed << " to " << c.target;
    }
    struct Frame {
        int kind;
        float distance;
        int offset, frame;
    };
    for (const Frame& f : {Frame{Lumo::kKindOrdinary, 45.7f, 3, 8}, Frame{Lumo::kKindOrdinary, -5.0f, 2, 37},
                           Frame{Lumo::kKindWalker, 30.0f, 0, 6}, Frame{Lumo::kKindWalker, -1.0f, 0, 11}}) {
        CBird b;
        b.kind = f.kind;
        b.distance = f.distance;
        b.frameOffset = f.offset;
        b.Step(1);
        EXPECT_EQ(b.walkFrame, f.frame) << f.distance;
    }
    CBird b;
    b.scaleMode = 0;
    b.scaleOnce = 1;
    b.targetScaleX = 1.12f;
    int ticks = 0;
    while (b.scaleMode == 0 && ticks < 100) {
        b.Step(1);
        ++ticks;
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_FLOAT_EQ(b.scaleX, 1.12f);
    EXPECT_EQ(b.scaleOnce, 0);
}

// A bird walking down the screen keeps the walk pose; standing still it sits after 20
// ticks and stands up again as soon as it moves.
TEST_F(BirdPathOnLevel, PoseMachineSitsWhenStillAndStandsWhenMoving)
{
    Lumo::LevelData level = StageFixtures::StraightLevel(60, 3);
    level.paths[0] = StageFixtures::StraightPath(60, 400.0f, 0.0f, std::numbers::pi_v<float> / 2.0f);
    Start(level);
    CBird b;
    b.path = 0;
    b.state = Lumo::kBirdOnPath;
    b.colour = 1;
    b.distance = 100.0f;
    int tick = 0;
    auto step = [&] {
        b.MoveAlongPath(b.speed);
        b.Step(++tick);
    };
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_EQ(b.pose, Lumo::kPoseWalk);
    step();
    EXPECT_EQ(b.pose, Lumo::kPoseSitDown);
    const int sitFrames = Lumo::gStageImageRefs.birdInS[1] ? Lumo::gStageImageRefs.birdInS[1]->rows : 0;
    for (int i = 0; i < 6 * sitFrames + 6 && b.pose == Lumo::kPoseSitDown; ++i)
        step();
    EXPECT_EQ(b.pose, Lumo::kPoseSit);
    EXPECT_GE(b.poseFrame, 0);
    b.speed = b.targetSpeed = 1.0f;
    step();
    EXPECT_EQ(b.pose, Lumo::kPoseStandUp);
    for (int i = 0; i < 6 * sitFrames + 6 && b.pose == Lumo::kPoseStandUp; ++i)
        step();
    EXPECT_EQ(b.pose, Lumo::kPoseWalk);
}

// Walking to the right the bird turns to face forward; reversing it turns back.
TEST_F(BirdPathOnLevel, PoseMachineTurnsByThePathHeading)
{
    Start(StageFixtures::StraightLevel(60, 3));
    CBird b;
    b.path = 0;
    b.state = Lumo::kBirdOnPath;
    b.colour = 2;
    b.distance = 100.0f;
    b.speed = b.targetSpeed = 1.0f;
    int tick = 0;
    auto step = [&] {
        b.MoveAlongPath(b.speed);
        b.Step(++tick);
    };
    step();
    EXPECT_EQ(b.pose, Lumo::kPoseTurnToForward);
    const int frames = Lumo::gStageImageRefs.birdInFw[2] ? Lumo::gStageImageRefs.birdInFw[2]->rows : 0;
    for (int i = 0; i < 6 * frames + 6 && b.pose == Lumo::kPoseTurnToForward; ++i)
        step();
    EXPECT_EQ(b.pose, Lumo::kPoseForward);
    b.speed = b.targetSpeed = -1.0f;
    step();
    EXPECT_EQ(b.pose, Lumo::kPoseBackward);
    EXPECT_EQ(b.facingForward, 0);
    EXPECT_EQ(b.mirrored, 1);
}

// Pose frames that count down end the turn at 1 or below, whatever the art holds.
TEST_F(BirdPath, CountingDownEndsAtOneOrBelow)
{
    for (int pose : {Lumo::kPoseTurnBackFromForward, Lumo::kPoseTurnBackFromBackward, Lumo::kPoseStandUp})
        for (int frame : {-5, 0, 1}) {
            CBird b;
            b.state = Lumo::kBirdOnPath;
            b.colour = 1;
            b.pose = pose;
            b.poseFrame = frame;
            b.speed = b.targetSpeed = 1.0f;
            b.Step(6);
            EXPECT_EQ(b.pose, Lumo::kPoseWalk) << pose << " " << frame;
        }
}

// Every chain bird near the source takes its colour, 5 ticks after the one before, 20
// ticks into its 40-tick glow; the counts follow.
TEST_F(BirdPathOnLevel, RecolourWaveChangesColoursOneAfterAnother)
{
    Lumo::LevelData level = StageFixtures::StraightLevel(200, 9);
    level.header.colourFlags = {0, 1, 1, 0, 0, 0, 0};
    Start(level);
    ASSERT_TRUE(Tick(Lumo::gGameSettings.time_init_game + 150));
    stage->startDelay.second = 0;
    stage->pauseBonus = {1000000, 1000000};  // the chain holds still
    ASSERT_TRUE(Tick(40));
    CBird source;
    source.colour = 1;
    source.x = stage->chains[0].head->x;
    source.y = 300.0f;
    stage->StartRecolourWave(&source, 100000000);
    std::vector<CBird*> birds;
    for (CBird* b = stage->chains[0].tail; b; b = b->next)
        if (b->colour != Lumo::kLeaderColour)
            birds.push_back(b);
    ASSERT_EQ(birds.size(), 8u);
    std::vector<int> delays, before, changedAt(birds.size(), -1);
    for (CBird* b : birds) {
        delays.push_back(b->recolourDelay);
        before.push_back(b->colour);
    }
    std::vector<int> sorted = delays;
    std::sort(sorted.begin(), sorted.end());
    for (size_t k = 0; k < sorted.size(); ++k)
        EXPECT_EQ(sorted[k], 25 + 5 * static_cast<int>(k));

    for (int t = 1; t <= 100; ++t) {
        ASSERT_TRUE(Tick());
        for (size_t i = 0; i < birds.size(); ++i)
            if (changedAt[i] < 0 && birds[i]->colour != before[i])
                changedAt[i] = t;
    }
    // The glow starts the tick after the delay has run out.
    for (size_t i = 0; i < birds.size(); ++i) {
        EXPECT_EQ(birds[i]->colour, 1);
        if (before[i] != 1) {
            EXPECT_EQ(changedAt[i], delays[i] + 21) << i;
        }
        EXPECT_EQ(birds[i]->pendingColour, -1);
    }
    EXPECT_EQ(stage->colourCounts[1], 8);
    EXPECT_EQ(stage->colourCounts[2], 0);
}

// The picks of the brothers helper and of the bonus bar: a chain bird of either path,
// never a leader; a bonus target on the board, out of shade and without a bonus.
TEST_F(BirdPathOnLevel, RandomPicksGiveChainBirdsAndNeverALeader)
{
    Lumo::LevelData level = StageFixtures::TwoPathLevel(300, 10);
    level.toggles[1] = {0.0f};  // path 1 lies in shade from its start
    Start(level);
    EXPECT_EQ(stage->PickBonusTarget(), nullptr);  // nothing on the board yet
    ASSERT_TRUE(Tick(Lumo::gGameSettings.time_init_game + 300));
    int paths[2] = {};
    for (int i = 0; i < 300; ++i) {
        // A leader left alone at the rear gives none.
        CBird* b = stage->PickRandomChainBird();
        if (b == nullptr)
            continue;
        EXPECT_EQ(b->state, Lumo::kBirdOnPath);
        EXPECT_NE(b->colour, Lumo::kLeaderColour);
        ++paths[b->path];
    }
    EXPECT_GT(paths[0], paths[1]);  // path 1 one time in three
    EXPECT_GT(paths[1], 0);
    int eligible = 0;
    for (const CBird& b : stage->chains[0].store)
        eligible += b.state == Lumo::kBirdOnPath && b.colour != Lumo::kLeaderColour && b.x >= 0.0f ? 1 : 0;
    ASSERT_GT(eligible, 0);
    for (int i = 0; i < eligible; ++i) {
        CBird* b = stage->PickBonusTarget();
        ASSERT_NE(b, nullptr) << i << " of " << eligible;
        EXPECT_EQ(b->path, 0);
        EXPECT_NE(b->colour, Lumo::kLeaderColour);
        EXPECT_GE(b->x, 0.0f);
        EXPECT_EQ(stage->CheckBonusTarget(b), b);
        stage->SetBonusCarrier(b);
        EXPECT_EQ(b->carriesBonus, 1);
        EXPECT_EQ(stage->CheckBonusTarget(b), nullptr);
    }
    EXPECT_EQ(stage->PickBonusTarget(), nullptr);  // every one carries a bonus now
    EXPECT_EQ(SoundCount(Lumo::SOUND_BONUS_ELEM), eligible);
}

// A stage whose level has not loaded has no records: the picks find nothing and
// divide by nothing.
TEST_F(BirdPath, RandomPicksOnAStageWithoutRecordsFindNothing)
{
    UseProfile(0, 0);
    stage = std::make_unique<HarnessStage>(sounds, music);
    EXPECT_EQ(stage->PickRandomChainBird(), nullptr);
    EXPECT_EQ(stage->PickBonusTarget(), nullptr);
    EXPECT_EQ(stage->CheckBonusTarget(nullptr), nullptr);
    stage->StartWalker();
    EXPECT_EQ(stage->walkers[0].state, Lumo::kBirdFree);
}

}  // namespace
}  // namespace LumoTest
