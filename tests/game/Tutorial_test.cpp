// The tutorial of level 1-1: eight hand-made rows on path 0, the gun forced to the
// colour that solves each, rows 0 to 3 standing once rolled in, 4 to 7 moving, and the
// level's own chains after the eighth.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "StageFixtures.h"
#include "game/core/GameSettings.h"

namespace LumoTest {
namespace {

// Checks the tutorial's eight rows by setting or clearing them and comparing the birds, the gun
// and the path speed with a table of expected rows. StartDesigned writes its own straight level
// 1-1, so those tests don't depend on the installed levels; the roll-in test plays the set's real
// level instead. Rows advance when a tick finds the path empty, which the tests bring about by
// emptying it rather than by shooting. Steps 4 to 7 reuse the table's four layouts.
class Tutorial : public StageHarness {
protected:
    // Level 1-1 as a designed straight level.
    void StartDesigned(int points = 200)
    {
        UseProfile(0, 0);
        WriteLevel(1, 1, StageFixtures::StraightLevel(points, 4));
        ASSERT_TRUE(StartStage());
        ASSERT_TRUE(stage->TutorialOn());
        SkipStartDelay();
    }
    std::vector<float> Distances()
    {
        std::vector<float> out;
        for (const Lumo::CBird* b : ChainBirds(0))
            out.push_back(b->distance);
        return out;
    }
};

// What one step must set up; colours and distances run in parallel, one entry per bird.
struct Row {
    // From the head (the leader) back to the tail.
    std::vector<int> colours;
    std::vector<float> distances;
    int gunColour;
    float speed;
    int colourOverride;
};

// Step n uses row n % 4, so step 6 has the layout of row 2. Birds stand 42 apart, except in the
// last row, where the leader shares -10 with the bird behind it. Each gun colour matches a
// neighbouring pair in its row.
const Row kRows[4] = {
    {{100, 1, 1, 2}, {-10, -52, -94, -136}, 1, 0.2f, -1},
    {{100, 1, 2, 2}, {-10, -52, -94, -136}, 2, 0.3f, -1},
    {{100, 3, 3, 2, 3}, {-10, -52, -94, -136, -178}, 3, 0.4f, -1},
    {{100, 1, 3, 3, 2, 2, 1}, {-10, -10, -52, -94, -136, -178, -220}, 2, 0.5f, 1},
};

TEST_F(Tutorial, StepsLayOutTheirRows)
{
    StartDesigned();
    for (int step = 0; step < Lumo::CGame::kTutorialSteps; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const Row& row = kRows[step % 4];
        // Both counts are made nonzero first, so the zeros checked below must come from the step
        // itself.
        stage->chainCount = stage->comboCount = 3;
        stage->SetTutorialStep(step);
        std::vector<Lumo::CBird*> birds = ChainBirds(0);
        // ChainBirds lists the tail first while the table starts at the head, so the list is
        // turned round before the two are compared.
        std::reverse(birds.begin(), birds.end());
        ASSERT_EQ(birds.size(), row.colours.size());
        for (size_t i = 0; i < birds.size(); ++i) {
            const Lumo::CBird& b = *birds[i];
            EXPECT_EQ(b.colour, row.colours[i]) << "bird " << i;
            EXPECT_EQ(b.distance, row.distances[i]) << "bird " << i;
            EXPECT_EQ(b.state, Lumo::kBirdOnPath);
            EXPECT_EQ(b.alpha, 0) << "the row fades in";
            // The flag is set on the first two birds, not just on the one with the leader's
            // colour.
            EXPECT_EQ(b.leader, i <= 1 ? 1 : 0) << "bird " << i;
            // The last bird alone drives, and it is neither coupled nor attached; the others are
            // the reverse.
            const bool tail = i + 1 == birds.size();
            EXPECT_EQ(b.coupled, tail ? 0 : 1) << "bird " << i;
            EXPECT_EQ(b.attached, tail ? 0 : 1) << "bird " << i;
            EXPECT_EQ(b.driver, tail ? 1 : 0) << "bird " << i;
        }
        EXPECT_EQ(stage->chains[0].head, birds.front());
        // Replacing one row by the next must lose no record: those on the path and those in the
        // free list add up to the store.
        EXPECT_EQ(stage->chains[0].freeList.size() + birds.size(), stage->chains[0].store.size());
        EXPECT_EQ(stage->gun.current.colour, row.gunColour);
        // The next bird has the same colour as the loaded one, so a second shot fits the row too.
        EXPECT_EQ(stage->gun.next.colour, row.gunColour);
        EXPECT_EQ(stage->tutorialColour, row.gunColour);
        EXPECT_FLOAT_EQ(stage->pathSpeed[0], row.speed);
        EXPECT_EQ(stage->tutorialColourOverride, row.colourOverride);
        EXPECT_EQ(stage->chainCount, 0);
        EXPECT_EQ(stage->comboCount, 0);
    }
}

// Emptying the path and ticking once must move on by exactly one step, with the gun's colour
// following the new row.
TEST_F(Tutorial, ClearedRowBringsTheNextAndTheEighthTheLevel)
{
    StartDesigned();
    for (int step = 0; step < Lumo::CGame::kTutorialSteps; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        ASSERT_EQ(stage->tutorialStep, step);
        EmptyPath(0);
        ASSERT_TRUE(Tick());
        // After step 7 there is no further row to compare; after step 3 the table starts over with
        // row 0.
        if (step + 1 < Lumo::CGame::kTutorialSteps) {
            EXPECT_TRUE(stage->TutorialOn());
            EXPECT_EQ(ChainColours(0).size(), kRows[(step + 1) % 4].colours.size());
            EXPECT_EQ(stage->gun.current.colour, kRows[(step + 1) % 4].gunColour);
            EXPECT_NE(stage->hintTarget, nullptr) << "the hint is searched again";
        }
    }
    EXPECT_FALSE(stage->TutorialOn());
    EXPECT_FLOAT_EQ(stage->pathSpeed[0], 1.0f) << "the level file's speed";
    ASSERT_TRUE(Tick());
    // The speed changes on the tick that ends the tutorial, but the level's birds come one tick
    // later.
    EXPECT_EQ(ChainColours(0).size(), 4u) << "the level's own chain enters";
}

TEST_F(Tutorial, RowsRollInThenStandOrMove)
{
    UseProfile(0, 0);
    // This test plays the installed level, so it is skipped where that level is absent.
    if (!SetHasLevel(0, 0))
        GTEST_SKIP() << "the set has no level 1-1";
    ASSERT_TRUE(StartStage());
    ASSERT_TRUE(stage->TutorialOn());
    SkipStartDelay();
    const float entry = stage->Path(0).entryDistance;
    // Steps 0 and 4 share one layout, so a difference between them comes from the step and not
    // from the row.
    for (int step : {0, 4}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        if (step) {
            // Jumps ahead without clearing the rows between, so both the step number and its row
            // are set by hand.
            stage->tutorialStep = step;
            stage->SetTutorialStep(step);
        }
        int ticks = 0;
        // The head starts at -10 and has to pass the entry distance; the limit of 2000 ticks ends
        // the loop if it never does.
        while (stage->chains[0].head->distance <= entry && ticks < 2000) {
            ASSERT_TRUE(Tick());
            ++ticks;
        }
        ASSERT_GT(stage->chains[0].head->distance, entry) << "the row rolls in at the entry speed";
        // The push-apart settles and the birds fade in.
        ASSERT_TRUE(Tick(60));
        for (const Lumo::CBird* b : ChainBirds(0)) {
            // The leader is left out of the position and alpha checks.
            if (b->colour == Lumo::kLeaderColour)
                continue;
            EXPECT_TRUE(b->x > 0.0f && b->x < 800.0f && b->y > 0.0f && b->y < 600.0f)
                << "a bird at (" << b->x << ", " << b->y << ")";
            EXPECT_EQ(b->alpha, 255);
        }
        ASSERT_NE(stage->hintTarget, nullptr);
        EXPECT_EQ(stage->hintTarget->state, Lumo::kBirdOnPath);
        // At 5 a tick the hint needs 51 ticks to reach 255, which the 60 above cover.
        EXPECT_EQ(stage->hintAlpha, 255);
        const std::vector<float> before = Distances();
        ASSERT_TRUE(Tick(50));
        const std::vector<float> after = Distances();
        ASSERT_EQ(before.size(), after.size());
        if (step < 4) {
            EXPECT_EQ(before, after) << "rows 0 to 3 stand";
        } else {
            for (size_t i = 0; i < before.size(); ++i)
                EXPECT_GT(after[i], before[i]) << "rows 4 to 7 move";
        }
    }
}

TEST_F(Tutorial, LevelWithoutRoomForTheRowsIsRefused)
{
    // 15 points: a path of 112 units holds 6 records, one short of the longest row.
    UseProfile(0, 0);
    WriteLevel(1, 1, StageFixtures::StraightLevel(15, 3));
    EXPECT_FALSE(StartStage());
    // The refused stage must still exist, because its error text is read from it.
    EXPECT_NE(stage->LoadError().find("tutorial"), std::string::npos) << stage->LoadError();
    // The same level elsewhere plays.
    UseProfile(1, 0);
    WriteLevel(2, 1, StageFixtures::StraightLevel(15, 3));
    EXPECT_TRUE(StartStage());
}

}  // namespace
}  // namespace LumoTest
