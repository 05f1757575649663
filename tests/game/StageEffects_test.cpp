// The particle effects the stage starts: which templates, how many, where and when.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "ItemFixtures.h"
#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

namespace LumoTest {
namespace {

using Lumo::cEmitter;

class StageEffects : public ItemsHarness {
protected:
    Lumo::CBird& SomeBird() { return *ChainBirds(0)[2]; }
};

// Each effect starts the templates of its table with their counts and durations.
TEST_F(StageEffects, EffectsStartTheirEmitters)
{
    StartOffering({});
    struct Emitter {
        int slot;
        int duration;
        float rate;
        int count;  // emitters of the slot
    };
    struct Case {
        const char* name;
        std::function<void()> start;
        std::vector<Emitter> emitters;
    };
    const Case cases[] = {
        {"explosion",
         [this] { stage->ExplosionEffect(&SomeBird()); },
         {{3, 120, 20.0f, 1}, {1, 200, 20.0f, 1}, {2, 120, 150.0f, 1}, {0, 0, 1.0f, 1}}},
        {"blast",
         [this] { stage->BlastEffect(300.0f, 200.0f); },
         {{3, 120, 30.0f, 1}, {1, 200, 30.0f, 1}, {2, 120, 200.0f, 1}, {0, 0, 1.0f, 1}}},
        {"rainbow",
         [this] { stage->RainbowBurstEffect(300.0f, 200.0f); },
         {{33, 0, 30.0f, 6}, {34, 0, 50.0f, 1}, {0, 0, 1.0f, 1}}},
        {"vanish", [this] { stage->VanishEffect(&SomeBird()); }, {{55, 0, 30.0f, 6}, {56, 0, 50.0f, 1}}},
        {"sparkle",
         [this] { stage->SparkleEffect(300.0f, 200.0f); },
         {{19, 0, 1.0f, 1}, {17, 100, 300.0f, 1}, {18, 100, 100.0f, 1}}},
        {"flush",
         [this] { stage->FlushEffect(&SomeBird(), 2); },
         {{23, 0, 100.0f, 1}, {24, 0, 50.0f, 1}, {25, 0, 1.0f, 1}}},
        {"dark flush",
         [this] { stage->FlushEffect(&SomeBird(), 6); },
         {{26, 0, 100.0f, 1}, {27, 0, 50.0f, 1}, {25, 0, 1.0f, 1}}},
        {"burst",
         [this] { stage->BurstEffect(&SomeBird()); },
         {{41, 0, 8.0f, 1}, {42, 0, 8.0f, 1}, {44, 200, 30.0f, 1}, {43, 0, 1.0f, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KillEmitters();
        c.start();
        for (const Emitter& e : c.emitters) {
            const std::vector<cEmitter*> found = Emitters(e.slot);
            ASSERT_EQ(static_cast<int>(found.size()), e.count) << "slot " << e.slot;
            EXPECT_EQ(found[0]->duration, e.duration) << "slot " << e.slot;
            EXPECT_EQ(found[0]->rate, e.rate) << "slot " << e.slot;
        }
    }
    // The rainbow's six tints each keep one channel.
    KillEmitters();
    stage->RainbowBurstEffect(300.0f, 200.0f);
    for (const cEmitter* e : Emitters(33)) {
        int kept = 0;
        for (float r : e->tintRange)
            kept += r == 0.0f ? 1 : 0;
        EXPECT_GE(kept, 1);
        EXPECT_LE(kept, 2);
    }
    // A bird in shade bursts unseen.
    KillEmitters();
    SomeBird().inShade = 1;
    stage->BurstEffect(&SomeBird());
    EXPECT_TRUE(Emitters(41).empty());
}

// The line blast runs along the ground one column every 50 ms outward from the point;
// the column of the point itself explodes at once, unless the point is past the last
// column.
TEST_F(StageEffects, LineBlastColumns)
{
    StartOffering({});
    struct Case {
        float x;
        bool explosion;
        int nearest;  // start time of the nearest dust column
        int farthest;
    };
    const Case cases[] = {{0.0f, true, 50, 700},
                          {375.0f, true, 50, 350},
                          {760.0f, false, 50, 750},
                          {-40.0f, true, 50, 700},
                          {2000.0f, false, 50, 750}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        KillEmitters();
        stage->LineBlastEffect(c.x, 575.0f);
        EXPECT_EQ(Emitters(3).size(), c.explosion ? 1u : 0u);
        const std::vector<cEmitter*> dust = Emitters(35);
        EXPECT_EQ(dust.size(), c.explosion ? 14u : 15u);
        int nearest = 1 << 30, farthest = 0;
        for (const cEmitter* e : dust) {
            nearest = std::min(nearest, e->startTime);
            farthest = std::max(farthest, e->startTime);
            EXPECT_EQ(e->duration, 2000);
        }
        EXPECT_EQ(nearest, c.nearest);
        EXPECT_EQ(farthest, c.farthest);
    }
}

// Sixteen emitters spread evenly around the point, each drifting outward by 5 a tick;
// then the spark fan and the flash.
TEST_F(StageEffects, FireworkDriftsSixteenEmitters)
{
    StartOffering({});
    KillEmitters();
    stage->FireworkEffect(400.0f, 200.0f);
    EXPECT_EQ(SoundCount(Lumo::SOUND_FIREWORK), 1);
    const std::vector<cEmitter*> sparks = Emitters(39);
    ASSERT_EQ(sparks.size(), 16u);
    std::vector<float> angles;
    for (const cEmitter* e : sparks) {
        EXPECT_NEAR(std::hypot(e->driftVX, e->driftVY), 5.0f, 1e-4f);
        EXPECT_EQ(e->driftFactor, 1.0f);
        EXPECT_NEAR(std::hypot(e->position.p1 - 400.0f, e->position.p2 - 200.0f), 8.0f, 1e-3f);
        angles.push_back(std::atan2(e->driftVY, e->driftVX));
    }
    for (size_t i = 1; i < angles.size(); ++i) {
        float step = angles[i] - angles[i - 1];
        if (step < 0.0f)
            step += 2.0f * 3.14159265f;
        EXPECT_NEAR(step, 3.14159265f / 8.0f, 1e-3f);
    }
    EXPECT_EQ(Emitters(38).size(), 1u);
    EXPECT_EQ(Emitters(40).size(), 1u);
    // The emitters move away as they run.
    const float before = sparks[0]->position.p1;
    Lumo::gParticleSystem->Update();
    EXPECT_NEAR(std::fabs(sparks[0]->position.p1 - before), std::fabs(sparks[0]->driftVX), 1e-3f);
}

// A burst on a level that offers bonuses sends its points in one trail to the bar,
// which grows by points x 70 / next_score_bonus when the trail arrives.
TEST_F(StageEffects, BurstTrailCarriesPointsToTheBar)
{
    StartOffering({3});
    std::vector<Lumo::CBird*> birds = ChainBirds(0);
    ASSERT_GE(birds.size(), 5u);
    for (Lumo::CBird* b : {birds[1], birds[2], birds[3]}) {
        b->x = 500.0f;
        b->y = 300.0f;
        b->inShade = 0;
    }
    stage->RemoveRun(birds[1], birds[3], Lumo::kRemoveMatch);
    stage->GiveTrailPoints(300);
    EXPECT_EQ(stage->trailPool.AliveCount(), 1);
    const float before = stage->barTarget;
    for (int i = 0; i < 1000 && stage->trailPool.AliveCount() > 0; ++i)
        stage->StepEffectPools();
    EXPECT_EQ(stage->trailPool.AliveCount(), 0);
    EXPECT_NEAR(stage->barTarget - before, 300.0f * 70.0f / static_cast<float>(Lumo::gGameSettings.next_score_bonus),
                1e-3f);
    EXPECT_EQ(stage->secondBarCountdown.second, stage->secondBarCountdown.first);

    // Without offered bonuses no trail is filled.
    stage->offeredKinds.clear();
    birds = ChainBirds(0);
    stage->RemoveRun(birds[1], birds[1], Lumo::kRemoveMatch);
    stage->GiveTrailPoints(100);
    EXPECT_EQ(stage->trailPool.AliveCount(), 0);
}

// A rainbow shot wears four turning rays, a flush shot and a thrown axe one pulsing
// glow, while in the gun or flying; they follow the bird and go when it lets go of
// its effects.
TEST_F(StageEffects, TweenLooksOfSpecialShots)
{
    StartOffering({});
    struct Case {
        int kind;
        int tweens;
        int duration;
        bool linear;
    };
    const Case cases[] = {
        {Lumo::kKindRainbow, 4, 500, true}, {Lumo::kKindFlush, 1, 300, false}, {Lumo::kKindAxe, 1, 150, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Lumo::CBird bird;
        bird.kind = c.kind;
        bird.colour = 3;
        bird.state = Lumo::kBirdFlying;
        bird.x = 200.0f;
        bird.y = 300.0f;
        bird.Update();
        bird.x = 210.0f;
        bird.Update();
        std::vector<Lumo::cTween*> looks;
        for (Lumo::cTween* t : {bird.tween1, bird.tween2, bird.tween3, bird.tween4})
            if (t)
                looks.push_back(t);
        ASSERT_EQ(static_cast<int>(looks.size()), c.tweens);
        for (Lumo::cTween* t : looks) {
            EXPECT_TRUE(t->Running());
            EXPECT_EQ(t->duration, c.duration);
            EXPECT_EQ((t->flags & Lumo::cTween::kLinear) != 0, c.linear);
            EXPECT_TRUE(t->flags & Lumo::cTween::kEndless);
            EXPECT_EQ(t->x, 210.0f);
        }
        EXPECT_EQ(stage->tweenPool1.RunningCount(), c.tweens);
        bird.DetachEffects();
        EXPECT_EQ(stage->tweenPool1.RunningCount(), 0);
    }
    // On the path a special kind shows none of these.
    Lumo::CBird still;
    still.kind = Lumo::kKindRainbow;
    still.state = Lumo::kBirdOnPath;
    still.Update();
    EXPECT_EQ(still.tween1, nullptr);
}

class NoTargets : public Lumo::TrailHost {
public:
    Lumo::CBird* PickTrailTarget() override { return nullptr; }
    Lumo::CBird* CheckTrailTarget(Lumo::CBird*) override { return nullptr; }
    void TrailStruck(Lumo::CBird*) override {}
    void TrailArrived(int) override {}
};

// What the stage's draw asks of the effects lands where they are: beams, trails,
// tweens, items and badge flights, over a black board.
TEST_F(StageEffects, DrawsLandWhereTheEffectsAre)
{
    StartOffering({});
    auto white = [](int width, int height) {
        auto image = std::make_unique<Lumo::MemoryImage>();
        image->Create(width, height);
        uint32_t* pixels = image->GetPixels();
        std::fill(pixels, pixels + width * height, 0xFFFFFFFFu);
        return image;
    };
    auto spot = white(32, 32);
    auto band = white(32, 60);
    auto badge = white(108, 36);
    const int c[4] = {0, 0, 255, 255};
    stage->beamPool.Start(band.get(), 100.0f, 100.0f, 300.0f, 100.0f, 16.0f, Lumo::Color(255, 255, 255), 0);
    stage->tweenPool1.FindFree()->Start(spot.get(), 500.0f, 100.0f, 500, 0.0f, 0.0f, 32.0f, 0.0f, c, c, true, true);
    Lumo::cTrail* trail = stage->trailPool.Begin(spot.get(), true);
    trail->AddPoint(120.0f, 400.0f, Lumo::Color(255, 255, 255));
    trail->AddPoint(160.0f, 440.0f, Lumo::Color(255, 255, 255));
    NoTargets host;
    trail->Launch(host);
    Lumo::FlyingItem& item = PutItem(Lumo::kItemTreasure, 400.0f, 300.0f);
    item.image = spot.get();
    Lumo::FlyingItem& spinning = PutItem(Lumo::kItemSpinning, 600.0f, 300.0f);
    spinning.image = spot.get();
    stage->badgeFlights[0].Start(badge.get(), 700.0f, 500.0f, 200.0f, 500.0f, Lumo::Color(255, 255, 255), 0);

    Lumo::MemoryImage board;
    board.Create(800, 600);
    Lumo::Graphics g(&board);
    g.SetColor(Lumo::Color(0, 0, 0));
    g.FillRect(0, 0, 800, 600);
    auto lit = [&board](int x, int y) { return (board.GetPixels()[y * 800 + x] & 0xFFFFFFu) != 0; };
    // Drawn as started, before any step: a tween shows at its start size.
    stage->DrawEffects(&g);
    stage->DrawFlyingItems(&g);
    stage->DrawBadgeFlights(&g);
    struct Spot {
        const char* what;
        int x, y;
    };
    for (const Spot& p : {Spot{"beam", 200, 100}, Spot{"tween", 500, 100}, Spot{"trail", 140, 420},
                          Spot{"treasure", 400, 300}, Spot{"spinning bird", 600, 300}, Spot{"badge", 700, 500}})
        EXPECT_TRUE(lit(p.x, p.y)) << p.what;
    EXPECT_FALSE(lit(400, 550)) << "nothing else";
}

}  // namespace
}  // namespace LumoTest
