// The particle effects the stage starts: which templates, how many, where and when.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "ItemFixtures.h"
#include "game/stage/EffectPools.h"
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

// A bird's colour change begins with sparks and a puff of dust at the bird, in the
// stage's own particles and in the light of the new colour; the dark colour takes its
// dark sparks.
TEST_F(StageEffects, AColourChangeStartsWithSparks)
{
    StartOffering({});
    struct Case {
        int colour;
        int sparkSlot;
    };
    for (const Case& c : {Case{2, 21}, Case{6, 22}}) {
        SCOPED_TRACE(c.colour);
        KillEmitters();
        Lumo::CBird& bird = SomeBird();
        bird.pendingColour = c.colour;
        bird.recolourDelay = 1;
        bird.recolourTicks = 0;
        bird.Step(1);  // the delay runs out
        EXPECT_TRUE(Emitters(c.sparkSlot).empty());
        bird.Step(2);
        EXPECT_EQ(bird.recolourTicks, 39);
        const std::vector<cEmitter*> sparks = Emitters(c.sparkSlot), dust = Emitters(28);
        ASSERT_EQ(sparks.size(), 1u);
        ASSERT_EQ(dust.size(), 1u);
        const Lumo::Color light = Lumo::LightColour(c.colour);
        for (const cEmitter* e : {sparks[0], dust[0]}) {
            EXPECT_GE(e, stage->stageParticles.emitters.data());
            EXPECT_LT(e, stage->stageParticles.emitters.data() + stage->stageParticles.emitters.size());
            EXPECT_EQ(e->position.kind, Lumo::cEmitterShape::kRing);
            EXPECT_FLOAT_EQ(e->position.p1, bird.x + static_cast<float>(stage->shakeX));
            EXPECT_FLOAT_EQ(e->position.p2, bird.y + static_cast<float>(stage->shakeY));
            EXPECT_FLOAT_EQ(std::max(e->position.p9, e->position.p10), 8.0f);
            EXPECT_FLOAT_EQ(e->tintBase[0], static_cast<float>(light.red) / 255.0f);
            EXPECT_FLOAT_EQ(e->tintBase[1], static_cast<float>(light.green) / 255.0f);
            EXPECT_FLOAT_EQ(e->tintBase[2], static_cast<float>(light.blue) / 255.0f);
        }
        EXPECT_EQ(sparks[0]->duration, 120);
        EXPECT_EQ(sparks[0]->rate, 20.0f);
        EXPECT_EQ(sparks[0]->lifeBase, 500);
        EXPECT_EQ(sparks[0]->lifeRandom, 200);
        EXPECT_EQ(dust[0]->duration, 0);
        EXPECT_EQ(dust[0]->rate, 1.0f);
        EXPECT_EQ(dust[0]->lifeBase, 900);
        EXPECT_EQ(dust[0]->lifeRandom, 100);
        EXPECT_FLOAT_EQ(std::min(dust[0]->velocity.p9, dust[0]->velocity.p10), 0.3f);
        EXPECT_FLOAT_EQ(std::max(dust[0]->velocity.p9, dust[0]->velocity.p10), 0.7f);
        bird.Step(3);
        EXPECT_EQ(Emitters(28).size(), 1u) << "started once";
    }
}

// Every match begins its own trail, even one whose birds all burst unseen in shade: its
// points go to that trail (which has no sparks to carry, so it never flies) and never to
// the trail of an earlier burst still on its way.
TEST_F(StageEffects, AMatchInShadeBeginsItsOwnTrail)
{
    StartOffering({3});
    std::vector<Lumo::CBird*> birds = ChainBirds(0);
    ASSERT_GE(birds.size(), 6u);
    for (Lumo::CBird* b : birds) {
        b->x = 500.0f;
        b->y = 300.0f;
        b->inShade = 0;
    }
    stage->RemoveRun(birds[1], birds[1], Lumo::kRemoveMatch);
    stage->GiveTrailPoints(300);
    Lumo::cTrail* flying = stage->trailPool.current;
    ASSERT_NE(flying, nullptr);
    ASSERT_TRUE(flying->Alive());

    for (Lumo::CBird* b : {birds[3], birds[4]})
        b->inShade = 1;
    KillEmitters();
    stage->RemoveRun(birds[3], birds[4], Lumo::kRemoveMatch);
    stage->GiveTrailPoints(200);
    EXPECT_TRUE(Emitters(41).empty());  // no burst shows
    ASSERT_NE(stage->trailPool.current, flying);
    EXPECT_EQ(stage->trailPool.current->points, 200);
    EXPECT_FALSE(stage->trailPool.current->Alive());
    EXPECT_EQ(flying->points, 300);
    EXPECT_EQ(stage->trailPool.AliveCount(), 1);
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

// What each effect looks like, by its emitters: where the particles are born (the
// ring's or fan's radii), which way and how fast they drift (the velocity ring's centre
// and radius, the fan's speeds), how long they live and in which tint.
TEST_F(StageEffects, EffectShapesLivesAndTints)
{
    StartOffering({});
    struct Look {
        int slot;
        float outer;              // position ring or fan radius, the larger
        float inner;              // the smaller
        float driftX, driftY;     // velocity ring centre; for a fan its speeds, slower then faster
        float driftRadius;        // velocity ring radius, the larger; unused for a fan
        int lifeBase, lifeRandom;
    };
    struct Case {
        const char* name;
        std::function<void()> start;
        std::vector<Look> looks;
    };
    Lumo::CBird bird;
    auto rocket = [&bird](bool flying) {
        return [&bird, flying] {
            bird = Lumo::CBird();
            bird.kind = Lumo::kKindRocket;
            bird.colour = 2;
            bird.x = 300.0f;
            bird.y = 500.0f;
            if (flying)
                bird.StartFlightEffects();
            else
                bird.AttachKindEffects();
        };
    };
    const Case cases[] = {
        {"explosion",
         [this] { stage->ExplosionEffect(&SomeBird()); },
         {{3, 8.0f, 0.0f, 0.0f, -1.5f, 1.0f, 800, 200},
          {1, 8.0f, 0.0f, 0.0f, -1.5f, 1.0f, 800, 200},
          {2, 32.0f, 0.0f, 0.0f, -1.5f, 3.0f, 800, 200}}},
        {"blast",
         [this] { stage->BlastEffect(300.0f, 200.0f); },
         {{3, 8.0f, 0.0f, 0.0f, -1.1f, 1.0f, 800, 200}, {2, 32.0f, 0.0f, 0.0f, 0.0f, 3.0f, 800, 200}}},
        {"vanish",
         [this] { stage->VanishEffect(&SomeBird()); },
         {{55, 200.0f, 100.0f, -14.0f, -10.0f, 0.0f, 1000, 500},
          {56, 200.0f, 100.0f, -14.0f, -10.0f, 0.0f, 1000, 500},
          {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150, 0}}},
        {"flush",
         [this] { stage->FlushEffect(&SomeBird(), 2); },
         {{23, 16.0f, 0.0f, 8.0f, 12.0f, 0.0f, 500, 0}, {24, 16.0f, 0.0f, 8.0f, 12.0f, 0.0f, 500, 0}}},
        {"rocket in the gun", rocket(false), {{7, 2.0f, 0.0f, 0.0f, 1.8f, 0.6f, 200, 200}}},
        {"rocket in flight",
         rocket(true),
         {{12, 16.0f, 0.0f, 0.0f, 1.5f, 0.6f, 700, 0},
          {11, 8.0f, 0.0f, 0.0f, 2.5f, 0.2f, 200, 200},
          {8, 32.0f, 0.0f, 0.0f, 2.5f, 1.5f, 500, 500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KillEmitters();
        c.start();
        for (const Look& l : c.looks) {
            SCOPED_TRACE(testing::Message() << "slot " << l.slot);
            const std::vector<cEmitter*> found = Emitters(l.slot);
            ASSERT_FALSE(found.empty());
            const cEmitter& e = *found[0];
            EXPECT_EQ(e.lifeBase, l.lifeBase);
            EXPECT_EQ(e.lifeRandom, l.lifeRandom);
            if (l.outer == 0.0f)
                continue;  // a point
            EXPECT_FLOAT_EQ(std::max(e.position.p9, e.position.p10), l.outer);
            EXPECT_FLOAT_EQ(std::min(e.position.p9, e.position.p10), l.inner);
            if (e.position.kind == Lumo::cEmitterShape::kFan) {
                EXPECT_FLOAT_EQ(std::min(e.position.p7, e.position.p8), l.driftX);
                EXPECT_FLOAT_EQ(std::max(e.position.p7, e.position.p8), l.driftY);
                continue;
            }
            EXPECT_EQ(e.velocity.kind, Lumo::cEmitterShape::kRing);
            EXPECT_FLOAT_EQ(e.velocity.p1, l.driftX);
            EXPECT_FLOAT_EQ(e.velocity.p2, l.driftY);
            EXPECT_FLOAT_EQ(std::max(e.velocity.p9, e.velocity.p10), l.driftRadius);
        }
    }
    // The flush's sparks take the light colour of the colour it spreads.
    KillEmitters();
    stage->FlushEffect(&SomeBird(), 2);
    const Lumo::Color light = Lumo::LightColour(2);
    for (int slot : {23, 24}) {
        ASSERT_EQ(Emitters(slot).size(), 1u);
        EXPECT_FLOAT_EQ(Emitters(slot)[0]->tintBase[0], static_cast<float>(light.red) / 255.0f) << slot;
        EXPECT_FLOAT_EQ(Emitters(slot)[0]->tintBase[1], static_cast<float>(light.green) / 255.0f) << slot;
        EXPECT_FLOAT_EQ(Emitters(slot)[0]->tintBase[2], static_cast<float>(light.blue) / 255.0f) << slot;
    }
}

// A trail that reaches the bar flashes there: one still particle at (20, 400) for 200 ms
// and a short rain down the bar, both in the trail's colour.
TEST_F(StageEffects, TrailArrivalFlashesAtTheBar)
{
    StartOffering({});
    KillEmitters();
    NoTargets host;
    Lumo::cTrailPool pool;
    pool.Create(2);
    Lumo::cTrail* trail = pool.Begin(nullptr, false);
    trail->AddPoint(40.0f, 440.0f, Lumo::Color(51, 102, 204));
    pool.Launch(host);
    for (int i = 0; i < 500 && trail->Alive(); ++i)
        pool.Update(host);
    ASSERT_FALSE(trail->Alive());
    const std::vector<cEmitter*> flash = Emitters(47), rain = Emitters(46);
    ASSERT_EQ(flash.size(), 1u);
    ASSERT_EQ(rain.size(), 1u);
    EXPECT_EQ(flash[0]->duration, 0);
    EXPECT_EQ(flash[0]->rate, 1.0f);
    EXPECT_EQ(flash[0]->position.kind, Lumo::cEmitterShape::kPoint);
    EXPECT_EQ(std::make_pair(flash[0]->position.p1, flash[0]->position.p2), std::make_pair(20.0f, 400.0f));
    EXPECT_EQ(flash[0]->lifeBase, 200);
    EXPECT_EQ(rain[0]->duration, 300);
    EXPECT_EQ(rain[0]->rate, 100.0f);
    EXPECT_EQ(rain[0]->position.kind, Lumo::cEmitterShape::kRect);
    EXPECT_EQ(std::make_pair(rain[0]->position.p1, rain[0]->position.p2), std::make_pair(12.0f, 400.0f));
    EXPECT_EQ(std::make_pair(rain[0]->position.p3, rain[0]->position.p4), std::make_pair(28.0f, 500.0f));
    EXPECT_EQ(rain[0]->lifeBase, 700);
    EXPECT_EQ(rain[0]->lifeRandom, 500);
    for (const cEmitter* e : {flash[0], rain[0]}) {
        EXPECT_FLOAT_EQ(e->tintBase[0], 51.0f / 255.0f);
        EXPECT_FLOAT_EQ(e->tintBase[1], 102.0f / 255.0f);
        EXPECT_FLOAT_EQ(e->tintBase[2], 204.0f / 255.0f);
    }
}

}  // namespace
}  // namespace LumoTest
