// Effect figures and the skull: an effect file read as its layout says, the figure
// growing from one element or shown whole, the fades, the end and the loop, and the
// skull loaded by the application once loading is done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/EffectFile.h"
#include "game/core/GameUtilities.h"
#include "game/core/ImageBank.h"
#include "game/effects/Effect.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "GameHarness.h"
#include "ParticleDrawLog.h"

namespace Lumo {
namespace {

// A still figure of `count` elements 10 pixels apart, loaded from the bytes the file
// writer makes.
std::vector<uint8_t> FigureBytes(int count, int life, int growthDelay, uint8_t loop = 0)
{
    EffectFile file;
    file.life = life;
    file.growthDelay = growthDelay;
    file.loop = loop;
    file.framePeriod = 1;
    for (int i = 0; i < count; ++i)
        file.offsets.push_back({static_cast<int16_t>(10 * i), 0});
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeEffectFile(file, bytes));
    return bytes;
}

CEffectZmeika Figure(int count, int life, int growthDelay, uint8_t loop = 0)
{
    CEffectZmeika effect;
    const std::vector<uint8_t> bytes = FigureBytes(count, life, growthDelay, loop);
    EXPECT_TRUE(effect.LoadFromBytes(bytes.data(), bytes.size()));
    return effect;
}

class SkullEffect : public LumoTest::GameHarness {};

TEST_F(SkullEffect, LoadReadsTheFileAndDrawsEachElementsDrift)
{
    EffectFile file;
    file.xSpeedMin = -1;
    file.xSpeedMax = 1;
    file.ySpeedMin = 2;
    file.ySpeedMax = 3;
    file.thirdMin = 10;
    file.thirdMax = 20;
    file.yAccelMin = 0.5f;
    file.yAccelMax = 0.75f;
    file.life = 300;
    file.startDelay = 7;
    file.framePeriod = 2;
    file.growthDelay = 5;
    file.offsets = {{1, 2}, {3, 4}, {5, 6}};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeEffectFile(file, bytes));

    SetGameRandomSeed(99);
    CEffectZmeika effect;
    ASSERT_TRUE(effect.LoadFromBytes(bytes.data(), bytes.size()));
    ASSERT_EQ(effect.elements.size(), 3u);
    EXPECT_EQ(effect.offsets, file.offsets);
    EXPECT_EQ(effect.growthDelay, 5);
    EXPECT_EQ(effect.stillTime, 75);
    // The same draws, in the order x speed, y speed, third value, y acceleration.
    SetGameRandomSeed(99);
    for (const EffectElement& e : effect.elements) {
        EXPECT_EQ(e.xSpeed, GameRandomFloat(-1, 1));
        EXPECT_EQ(e.ySpeed, GameRandomFloat(2, 3));
        EXPECT_EQ(e.third, GameRandomFloat(10, 20));
        EXPECT_EQ(e.yAccel, GameRandomFloat(0.5f, 0.75f));
        EXPECT_EQ(e.life, 300);
        EXPECT_EQ(e.delay, 7);
        EXPECT_EQ(e.fadeStep, 10);
        EXPECT_TRUE(e.fadingIn);
        EXPECT_FALSE(e.active);
    }

    struct Case {
        int life;
        int fadeStep;
    };
    for (const Case& c : {Case{0, 4}, Case{90, 4}, Case{149, 4}, Case{150, 5}, Case{240, 8}}) {
        SCOPED_TRACE(c.life);
        EXPECT_EQ(Figure(2, c.life, 0).elements[0].fadeStep, c.fadeStep);
    }

    // A missing file or one the reader refuses changes nothing.
    EXPECT_FALSE(effect.Load("no-such-file.eff"));
    bytes.resize(bytes.size() - 1);
    EXPECT_FALSE(effect.LoadFromBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(effect.elements.size(), 3u);
    EXPECT_EQ(effect.growthDelay, 5);
}

TEST_F(SkullEffect, GrowingFigureSpreadsOneElementASideAndNeverShowsTheLast)
{
    struct Case {
        int startIndex;
        int ticks;
        int first;
        int last;
    };
    // Five elements, a growth step every 2 ticks.
    const Case cases[] = {
        {0, 1, 0, 0},  {0, 2, 0, 1}, {0, 4, 0, 2}, {0, 6, 0, 3},
        {0, 40, 0, 3}, {2, 2, 1, 3}, {2, 4, 0, 3}, {4, 40, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.startIndex) + " after " + std::to_string(c.ticks));
        CEffectZmeika effect = Figure(5, 1000, 2);
        effect.Start(100, 50, c.startIndex);
        ASSERT_TRUE(effect.running);
        for (int t = 1; t <= c.ticks; ++t)
            effect.Update(t);
        EXPECT_EQ(effect.first, c.first);
        EXPECT_EQ(effect.last, c.last);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(effect.elements[i].active != 0, i >= c.first && i <= c.last) << "element " << i;
    }
}

TEST_F(SkullEffect, ElementFadesInThenLivesThenFadesOutAndTheFigureEnds)
{
    // Life 240: a fade step of 8, so 31 ticks reach 248 and the 32nd jumps to 255.
    CEffectZmeika effect = Figure(3, 240, 1000);
    effect.Start(100, 50, 0);
    const EffectElement& e = effect.elements[0];
    EXPECT_EQ(e.x, 100);
    EXPECT_EQ(e.y, 50);
    int tick = 0;
    while (tick < 31)
        effect.Update(++tick);
    EXPECT_EQ(e.alpha, 248);
    EXPECT_EQ(e.lifeLeft, 0);
    effect.Update(++tick);
    EXPECT_EQ(e.alpha, 255);
    EXPECT_EQ(e.lifeLeft, 239);
    while (e.lifeLeft > 0)
        effect.Update(++tick);
    // The tick its life runs out it starts to fade out, by 8 a tick; the figure stops
    // the tick after the element is gone.
    EXPECT_EQ(tick, 32 + 239);
    EXPECT_EQ(e.alpha, 247);
    while (effect.running && tick < 1000)
        effect.Update(++tick);
    EXPECT_FALSE(effect.running);
    EXPECT_EQ(e.alpha, 0);
    EXPECT_FALSE(e.active);
    // The growth delay kept the other elements out of the range: never shown.
    EXPECT_EQ(effect.elements[1].alpha, 0);
    EXPECT_EQ(effect.elements[2].alpha, 0);

    // With the loop flag the elements start again and the figure never ends.
    CEffectZmeika looping = Figure(3, 0, 0, 1);
    looping.Start(0, 0, CEffectZmeika::kAllAtOnce);
    for (int t = 1; t <= 2000; ++t)
        looping.Update(t);
    EXPECT_TRUE(looping.running);
}

TEST_F(SkullEffect, StartsOnlyWhatItCan)
{
    MemoryImage sparkle(nullptr);
    sparkle.Create(16, 64);
    sparkle.rows = 4;
    CEffectZmeika effect = Figure(4, 100, 3);
    effect.image = &sparkle;
    effect.Start(10, 20, CEffectZmeika::kAllAtOnce);
    ASSERT_TRUE(effect.running);
    EXPECT_EQ(effect.first, 0);
    EXPECT_EQ(effect.last, 3);
    for (const EffectElement& e : effect.elements) {
        EXPECT_TRUE(e.active);
        EXPECT_TRUE(e.frame >= 0 && e.frame < 4);
    }
    // Started again while running: nothing changes.
    effect.Start(500, 500, 1);
    EXPECT_EQ(effect.startX, 10);
    EXPECT_EQ(effect.mode, 1);
    EXPECT_EQ(effect.last, 3);

    // No elements, or an index the figure does not have: nothing starts.
    CEffectZmeika empty;
    empty.Start(0, 0, 0);
    EXPECT_FALSE(empty.running);
    empty.Start(0, 0, CEffectZmeika::kAllAtOnce);
    EXPECT_FALSE(empty.running);
    for (int index : {4, -2}) {
        CEffectZmeika figure = Figure(4, 100, 3);
        figure.Start(0, 0, index);
        EXPECT_FALSE(figure.running) << index;
    }

    // A frame period of 0 counts as 1: the frames step every tick.
    CEffectZmeika zeroPeriod = Figure(2, 100, 3);
    zeroPeriod.image = &sparkle;
    zeroPeriod.Start(0, 0, 0);
    zeroPeriod.file.framePeriod = 0;
    zeroPeriod.Update(7);
    EXPECT_EQ(zeroPeriod.elements[0].frame, 1);
}

TEST_F(SkullEffect, DrawsEachElementOfTheRangeWithItsAlpha)
{
    MemoryImage sparkle(nullptr);
    sparkle.Create(16, 64);
    sparkle.rows = 4;
    CEffectZmeika effect = Figure(3, 240, 1000);
    effect.image = &sparkle;
    BlitLog log;
    Graphics g(&log);
    effect.Draw(g);
    EXPECT_TRUE(log.calls.empty());  // not running

    effect.Start(100, 50, 0);
    for (int t = 1; t <= 3; ++t)
        effect.Update(t);
    effect.Draw(g);
    ASSERT_EQ(log.calls.size(), 1u);
    const int frame = effect.elements[0].frame;
    EXPECT_EQ(log.calls[0],
              "Subpixel 92.5,42.5 (0," + std::to_string(16 * frame) + ",16,16) rgba(255,255,255,24) mode 0");
    EXPECT_FALSE(g.GetTintImages());
}

TEST_F(SkullEffect, ApplicationLoadsTheSkullWhenLoadingIsDone)
{
    gSkullEffect = CEffectZmeika{};
    auto* app = new LumoTest::HarnessApp(1);
    ASSERT_NE(app->Init(), 0);
    app->Run();
    ASSERT_TRUE(app->loadingFinished);
    EXPECT_EQ(gSkullEffect.fileName, "data/effect/for_scull.eff");
    EXPECT_GE(gSkullEffect.elements.size(), 2u);
    EXPECT_FALSE(gSkullEffect.running);
    EXPECT_NE(app->commonBank->FindImage("spark_sleif"), nullptr);
    delete app;
    gSkullEffect = CEffectZmeika{};
}

}  // namespace
}  // namespace Lumo
