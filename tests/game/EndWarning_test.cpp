// The end warning: a head within 500 of its path end lights the door's glow first, then
// animates the lights and repeats the warning sound; it fades when the head goes back.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "StageFixtures.h"
#include "game/core/GameSettings.h"

namespace LumoTest {
namespace {

class EndWarning : public StageHarness {
protected:
    // A long slow path: the chain barely moves during a test.
    void Start()
    {
        Lumo::LevelData level = StageFixtures::StraightLevel(400, 12);
        level.header.pathSpeed = {10, 0};
        level.paths[0].spawnDistance = 100000.0f;
        UseProfile(1, 0);
        WriteLevel(2, 1, level);
        ASSERT_TRUE(StartStage());
        SkipStartDelay();
    }
    Lumo::CBird* Head() { return stage->chains[0].head; }
    float Length() { return stage->Path(0).length; }
    // Puts the head `beforeEnd` units before the path end, the chain following it.
    void HeadAt(float beforeEnd) { ShiftChain(0, Length() - beforeEnd - Head()->distance); }
};

TEST_F(EndWarning, GlowFillsBeforeLightsAndSoundRepeat)
{
    Start();
    HeadAt(350.0f);
    std::vector<int> soundTicks;
    int framesChanged = 0;
    int lastFrame = stage->warningFrame1[0];
    for (int i = 1; i <= 51; ++i) {
        ASSERT_TRUE(Tick());
        EXPECT_EQ(stage->warningGlow[0], 5 * i);
    }
    EXPECT_EQ(SoundCount(Lumo::SOUND_WARNING), 0) << "nothing but the glow for 51 ticks";
    EXPECT_EQ(stage->warningPeriod[0], 0);
    const int period = Lumo::gGameSettings.warning_sound_period;
    for (int i = 0; i < 3 * period + 1; ++i) {
        const int before = SoundCount(Lumo::SOUND_WARNING);
        ASSERT_TRUE(Tick());
        if (SoundCount(Lumo::SOUND_WARNING) > before)
            soundTicks.push_back(stage->TickCount());
        if (stage->warningFrame1[0] != lastFrame)
            ++framesChanged;
        lastFrame = stage->warningFrame1[0];
    }
    ASSERT_EQ(soundTicks.size(), 4u);
    for (size_t i = 1; i < soundTicks.size(); ++i)
        EXPECT_EQ(soundTicks[i] - soundTicks[i - 1], period);
    // About 350 before the end: a frame every fifth tick.
    EXPECT_EQ(stage->warningPeriod[0], 5);
    EXPECT_GT(framesChanged, 0);
    EXPECT_EQ(stage->warningFrame1[0], stage->warningFrame2[0]);

    // The head goes back: the glow fades by 5 a tick and the lights stop.
    HeadAt(700.0f);
    stage->doorFrame[0] = 1;
    ASSERT_TRUE(Tick());
    EXPECT_EQ(stage->warningGlow[0], 250);
    EXPECT_EQ(stage->warningPeriod[0], 0);
    EXPECT_EQ(stage->doorFrame[0], 0);
    const int sounds = SoundCount(Lumo::SOUND_WARNING);
    ASSERT_TRUE(Tick(60));
    EXPECT_EQ(stage->warningGlow[0], 0);
    EXPECT_EQ(SoundCount(Lumo::SOUND_WARNING), sounds);
}

TEST_F(EndWarning, PeriodStaysWithinTwoToSix)
{
    Start();
    struct Case {
        float beforeEnd;
        int period;
    };
    // Past a stated length shorter than the path's points the head is beyond the end:
    // the period stays at its fastest rather than reaching 0 or below.
    const Case cases[] = {{499.0f, 6}, {400.0f, 6}, {399.0f, 5}, {250.0f, 4},  {100.0f, 3},
                          {99.0f, 2},  {1.0f, 2},   {-50.0f, 2}, {-5000.0f, 2}};
    for (const Case& c : cases) {
        stage->warningGlow[0] = 255;
        Head()->distance = Length() - c.beforeEnd;
        stage->StepEndWarning(0);
        EXPECT_EQ(stage->warningPeriod[0], c.period) << c.beforeEnd << " before the end";
    }
}

TEST_F(EndWarning, NothingDuringDefeatOrVictory)
{
    Start();
    HeadAt(100.0f);
    stage->defeatState = 1;
    stage->StepEndWarning(0);
    EXPECT_EQ(stage->warningGlow[0], 0);
    stage->defeatState = 0;
    stage->victoryState = 1;
    stage->warningGlow[0] = 100;
    stage->StepEndWarning(0);
    EXPECT_EQ(stage->warningGlow[0], 95) << "a victory fades the glow";
}

}  // namespace
}  // namespace LumoTest
