// The particle system: emission by rate, burst and start time, the full pool and its
// catch-up, the clock wrap, the particle step, the keyed drawing and its flags,
// attraction, and the fixed order in which random numbers are drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/MersenneTwister.h"
#include "game/core/GameUtilities.h"
#include "game/effects/ParticleSystem.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "ParticleDrawLog.h"

namespace Lumo {
namespace {

// Used for both the position and the velocity argument of Start. A point at (0, 0) as velocity
// leaves a new particle at rest, so its position stays easy to predict.
cEmitterShape PointShape(float x, float y)
{
    cEmitterShape shape;
    shape.SetPoint(x, y);
    return shape;
}

class Particles : public ::testing::Test {
protected:
    // The sway case reads gSinTable, so the tables must be filled before a test body runs. The
    // fixed seed makes each test draw the same random numbers on every run.
    void SetUp() override
    {
        InitTrigTables();
        RandomSeed(1234);
        // Drag 1 and gravity 0 leave velocity unchanged from step to step, and with no image the
        // template can be stepped but draws nothing.
        plain.Init(nullptr, kParticleAlive, 1, 0.5f, 0, 0, 1);
    }

    // A live particle of the template, linked at the tail as an emitter would.
    static cParticle& Spawn(cParticleSystem& system, const cParticleType& type, int age, int life)
    {
        // The pool must still have a free slot. The particle keeps a pointer to the template, so
        // the template has to outlive its use by the system. The flags are copied too, because the
        // particle's own flags are what mark its slot as taken.
        cParticle* p = system.FindFreeParticle();
        EXPECT_NE(p, nullptr);
        system.LinkAtTail(*p);
        p->type = &type;
        p->flags = type.flags;
        p->age = age;
        p->life = life;
        return *p;
    }

    // Emitters are started with the address of this template, so it is a member that lasts for the
    // whole test.
    cParticleType plain;
};

// One Update is a step of 10 ms. With duration 0 the rate is a count emitted at once, with -1 the
// emitter never ends, and otherwise it runs for that many milliseconds after its start time.
TEST_F(Particles, EmissionByRateBurstAndStartTime)
{
    struct Case {
        const char* what;
        int duration;
        float rate;
        int startTime;
        int steps;
        int live;
        bool running;
    };
    // Worked numbers: 500 a second over 4 steps is 500 × 40 / 1000 = 20, and 150 a second gives 6,
    // though a single step owes only 1.5. The late timed emitter starts at 20 ms and lasts 50, so
    // step 7 (70 ms) is its last, with 50 emitted. At step 2 it has only just reached its start
    // and owes nothing.
    const Case cases[] = {
        {"burst on the first step", 0, 12, 0, 1, 12, false},  {"burst waits for its start time", 0, 12, 30, 2, 0, true},
        {"burst at its start time", 0, 12, 30, 3, 12, false}, {"burst emits once", 0, 12, 30, 10, 12, false},
        {"endless at 500 a second", -1, 500, 0, 4, 20, true}, {"endless, fractional per step", -1, 150, 0, 4, 6, true},
        {"timed, before its end", 50, 1000, 0, 4, 40, true},  {"timed, stops at its end", 50, 1000, 0, 5, 50, false},
        {"timed, late start", 50, 1000, 20, 7, 50, false},    {"timed, late start, not yet", 50, 1000, 20, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pool of 200 is larger than any expected count and the life of 100000 ms outlasts
        // every case, so LiveCount equals the number emitted.
        cParticleSystem system(200, 4);
        cEmitter* emitter = system.FindFreeEmitter();
        emitter->Start(c.duration, c.rate, &plain, PointShape(0, 0), PointShape(0, 0), 100000, 0, c.startTime);
        for (int i = 0; i < c.steps; ++i)
            system.Update();
        EXPECT_EQ(system.LiveCount(), c.live);
        EXPECT_EQ(emitter->alive != 0, c.running);
    }
}

// A particle is freed only when its age exceeds its life. At 10 ms a step, a life of 300 is
// reached after 30 steps and passed on the 31st.
TEST_F(Particles, ParticleLivesThroughAnAgeEqualToItsLife)
{
    cParticleSystem system(4, 1);
    // A life random range of 1 adds nothing.
    system.FindFreeEmitter()->Start(0, 1, &plain, PointShape(0, 0), PointShape(0, 0), 300, 1, 0);
    system.Update();  // born at age 0
    ASSERT_EQ(system.LiveCount(), 1);
    EXPECT_EQ(system.head->life, 300);
    for (int i = 0; i < 30; ++i)
        system.Update();
    EXPECT_EQ(system.head->age, 300);
    system.Update();
    EXPECT_EQ(system.LiveCount(), 0);
    // Both ends of the list must be cleared with the last particle, or the next one linked at the
    // tail would be chained to a freed slot.
    EXPECT_EQ(system.head, nullptr);
    EXPECT_EQ(system.tail, nullptr);
    // Zero flags mark the slot as free for reuse.
    EXPECT_EQ(system.particles[0].flags, 0);
}

// An emitter that finds no free particle does not lose what it owes. Its emitted count stays
// behind its clock, and the difference is made up once slots open.
TEST_F(Particles, FullPoolCatchesUpAsParticlesFree)
{
    cParticleSystem system(5, 2);
    cEmitter* burst = system.FindFreeEmitter();
    burst->Start(0, 5, &plain, PointShape(0, 0), PointShape(0, 0), 30, 0, 0);
    cEmitter* endless = system.FindFreeEmitter();
    // Start is what marks an emitter as busy, so the second search must come after the first Start
    // to get another slot.
    ASSERT_NE(endless, burst);
    endless->Start(-1, 100, &plain, PointShape(1, 1), PointShape(0, 0), 100000, 0, 0);

    system.Update();  // the burst takes the whole pool
    // These are steps 2 to 4, in which the burst's particles reach ages 10, 20 and 30 and still
    // hold all five slots.
    for (int i = 0; i < 3; ++i) {
        system.Update();
        EXPECT_EQ(endless->emitted, 0);
    }
    // The burst's particles pass their life of 30 on the fifth step; the endless
    // emitter then makes up the five it owes at once.
    system.Update();
    // After five steps at 100 a second, 100 × 50 / 1000 = 5 are owed. They appear in the same step
    // that frees the burst's particles, so particles are stepped before emitters emit.
    EXPECT_EQ(endless->emitted, 5);
    EXPECT_EQ(system.LiveCount(), 5);
    // The burst emitted at x = 0 and the endless emitter at x = 1, so this shows that none of the
    // burst is left in the list.
    for (const cParticle* p = system.head; p; p = p->next)
        EXPECT_EQ(p->x, 1);
    system.Update();
    EXPECT_EQ(endless->emitted, 5);  // and then waits for the next free one
}

// The clock is wound back at kClockWrap, and the emitted count has to follow it. Otherwise the
// emitter would believe it was far ahead of its rate and fall silent, or far behind and flood the
// pool.
TEST_F(Particles, EndlessEmitterKeepsItsRateAcrossTheClockWrap)
{
    for (float rate : {100.0f, 30.0f, 2500.0f}) {
        SCOPED_TRACE(rate);
        cParticleSystem system(100, 1);
        cEmitter* emitter = system.FindFreeEmitter();
        emitter->Start(-1, rate, &plain, PointShape(0, 0), PointShape(0, 0), 5, 0, 0);
        // As though it had run for just under ten minutes.
        emitter->clock = cEmitter::kClockWrap - 1000;
        // The count is set to match the clock, so the emitter starts with nothing owed. Left at 0,
        // it would try to make up the whole simulated run at once.
        emitter->emitted = static_cast<int>(std::lround(rate * static_cast<float>(emitter->clock) / 1000.0f));
        // Each particle lives less than a step, so the live ones are the step's own.
        int total = 0;
        // 200 steps are 2000 ms, which puts the wrap about half way through. The highest rate
        // gives 25 particles a step, well inside the pool of 100.
        for (int i = 0; i < 200; ++i) {
            system.Update();
            total += system.LiveCount();
        }
        EXPECT_LT(emitter->clock, 2000);
        // Two seconds at the rate, so 60 for a rate of 30. The margin of one allows for rounding
        // where the run begins and ends.
        EXPECT_NEAR(total, rate * 2, 1);
        EXPECT_TRUE(emitter->alive);
    }
}

// The order matters to the result. In the floor case y goes 95 + 10 = 105 and is set back to 100,
// vy turns from 10 to -10, gravity makes it -9 and drag 0.5 makes it -4.5. Without the floor it is
// (10 + 1) × 0.5 = 5.5.
TEST_F(Particles, StepMovesThenSwaysThenFloorThenGravityThenDrag)
{
    struct Case {
        const char* what;
        uint16_t flags;
        float y, vx, vy;
        float gravityY, drag, floorY;
        int wavePeriod;
        float waveAmplitude;
        float expectX, expectY, expectVX, expectVY;
    };
    const float sway = gSinTable[10] * 0.5f;  // age 10 of a 1000 ms wave: entry 10240 / 1000
    // Sway changes vx after the move, so x is still 2 in the sway case and only the velocity shows
    // it. A period of 0 means no sway and must not be divided by.
    const Case cases[] = {
        {"plain", kParticleAlive, 95, 2, 10, 1, 0.5f, 100, 0, 0, 2, 105, 1, 5.5f},
        {"floor bounce keeps gravity and drag", kParticleAlive | kParticleFloor, 95, 2, 10, 1, 0.5f, 100, 0, 0, 2, 100,
         1, -4.5f},
        {"above the floor", kParticleAlive | kParticleFloor, 80, 2, 10, 1, 0.5f, 100, 0, 0, 2, 90, 1, 5.5f},
        {"sway before drag", kParticleAlive | kParticleSway, 95, 2, 10, 1, 0.5f, 100, 1000, 0.5f, 2, 105,
         (2 + sway) * 0.5f, 5.5f},
        {"sway with no period", kParticleAlive | kParticleSway, 95, 2, 10, 1, 0.5f, 100, 0, 0.5f, 2, 105, 1, 5.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cParticleType type;
        type.Init(nullptr, c.flags, c.drag, 0.5f, 0, c.gravityY, 1);
        // Init takes no floor or wave arguments, so these fields are set on the template directly.
        type.floorY = c.floorY;
        type.wavePeriod = c.wavePeriod;
        type.waveAmplitude = c.waveAmplitude;
        // With no emitters, Update does nothing but step the one spawned particle.
        cParticleSystem system(1, 0);
        cParticle& p = Spawn(system, type, 0, 1000);
        p.y = c.y;
        p.vx = c.vx;
        p.vy = c.vy;
        system.Update();
        EXPECT_FLOAT_EQ(p.x, c.expectX);
        EXPECT_FLOAT_EQ(p.y, c.expectY);
        EXPECT_FLOAT_EQ(p.vx, c.expectVX);
        EXPECT_FLOAT_EQ(p.vy, c.expectVY);
    }
}

TEST_F(Particles, DriftMovesThePositionShapeEachStep)
{
    cParticleSystem system(10, 1);
    cEmitter* emitter = system.FindFreeEmitter();
    emitter->Start(-1, 100, &plain, PointShape(0, 0), PointShape(0, 0), 100000, 0, 0);
    // Both terms show in the result: without the factor the positions would be 2, 5, 9, and
    // without the added 1 they would be 2, 3, 3.5.
    emitter->driftVX = 2;
    emitter->driftFactor = 0.5f;
    emitter->driftAX = 1;
    std::vector<float> xs;
    for (int i = 0; i < 3; ++i)
        system.Update();
    // The list runs from the oldest particle to the newest, so the positions come out in order of
    // emission, one for each step.
    for (const cParticle* p = system.head; p; p = p->next)
        xs.push_back(p->x);
    // Drift 2, then 2 × 0.5 + 1 = 2, then 2: the origin moves 2 a step.
    EXPECT_EQ(xs, (std::vector<float>{2, 4, 6}));
}

// The place in the cycle is the fraction of age × cycles / life. Below mid, keys 0 and 1 are
// blended, and from mid on keys 1 and 2. At age 625 of 1000 with mid 0.25, (0.625 - 0.25) / 0.75 =
// 0.5, so red is half way from 100 to 0, at 50. With two cycles, age 500 gives exactly 1, whose
// fraction is 0, so the keys start over.
TEST_F(Particles, KeysFollowMidAndCycles)
{
    struct Case {
        const char* what;
        float mid;
        int cycles;
        int age;
        int life;
        float f1;
        const char* colour;  // red, green, blue, alpha as drawn
    };
    // Alpha runs 0 → 100 → 200 over a cycle; red 200 → 100 → 0.
    const Case cases[] = {
        {"start", 0.25f, 1, 0, 1000, 1, "rgba(200,0,0,0)"},
        {"half way to mid", 0.25f, 1, 125, 1000, 1, "rgba(150,0,0,50)"},
        {"at mid", 0.25f, 1, 250, 1000, 1, "rgba(100,0,0,100)"},
        {"half way after mid", 0.25f, 1, 625, 1000, 1, "rgba(50,0,0,150)"},
        {"second cycle starts over", 0.25f, 2, 500, 1000, 1, "rgba(200,0,0,0)"},
        {"second cycle at mid", 0.25f, 2, 625, 1000, 1, "rgba(100,0,0,100)"},
        {"mid 0 runs key 1 to key 2", 0, 1, 0, 1000, 1, "rgba(100,0,0,100)"},
        {"mid 0 half way", 0, 1, 500, 1000, 1, "rgba(50,0,0,150)"},
        {"mid 1 late, still toward key 1", 1, 1, 900, 1000, 1, "rgba(110,0,0,90)"},
        {"at age = life the cycle has wrapped", 1, 1, 1000, 1000, 1, "rgba(200,0,0,0)"},
        {"tint factor rounds to nearest", 0.25f, 1, 0, 1000, 0.999f, "rgba(200,0,0,0)"},
        {"life 0 draws", 0.25f, 1, 0, 0, 1, "rgba(200,0,0,0)"},
    };
    MemoryImage image(nullptr);
    image.Create(16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cParticleType type;
        // Without the tinted flag the key colours would be ignored and the image drawn in plain
        // white.
        type.Init(&image, kParticleAlive | kParticleTinted, 1, c.mid, 0, 0, c.cycles);
        // A key holds scale, rotation, red, green, blue and alpha, in that order.
        type.keys[0] = {1, 0, 200, 0, 0, 0};
        type.keys[1] = {1, 0, 100, 0, 0, 100};
        type.keys[2] = {1, 0, 0, 0, 0, 200};
        cParticleSystem system(1, 0);
        // f1 multiplies red: 200 × 0.999 = 199.8 is drawn as 200, where truncation would give 199.
        // Green and blue are 0 in every key, so f2 and f3 play no part.
        Spawn(system, type, c.age, c.life).f1 = c.f1;
        BlitLog log;
        Graphics g(&log);
        system.Draw(g);
        ASSERT_EQ(log.calls.size(), 1u);
        EXPECT_NE(log.calls[0].find(c.colour), std::string::npos) << log.calls[0];
    }
}

// The frame is centred on the particle: 50 - 8 + 3 = 45 and 100 - 8 + 4 = 96. Scale 2 makes it 32
// wide, so the left edge is 50 - 16 + 3 = 37. The transformed blit is given the centre itself,
// 53,104. The rotation is the particle's angle plus the key's, 0.25 + 0.5 = 0.75.
TEST_F(Particles, DrawFlagsChooseTheBlitColourAndMode)
{
    struct Case {
        const char* what;
        uint16_t flags;
        int age;
        std::string call;
    };
    // A 16 × 64 strip of four frames at (50, 100), drawn with the offset (3, 4); keys
    // scale 2, rotation 0.5, colour (10, 20, 30, 40); particle angle 0.25; life 100.
    const Case cases[] = {
        {"plain, tinted", kParticleAlive | kParticleTinted, 0, "Subpixel 45,96 (0,0,16,16) rgba(10,20,30,40) mode 0"},
        {"untinted", kParticleAlive, 0, "Subpixel 45,96 (0,0,16,16) rgba(255,255,255,255) mode 0"},
        {"additive", kParticleAlive | kParticleAdditive, 0, "Subpixel 45,96 (0,0,16,16) rgba(255,255,255,255) mode 1"},
        {"frame by age", kParticleAlive, 50, "Subpixel 45,96 (0,32,16,16) rgba(255,255,255,255) mode 0"},
        {"last frame at age = life", kParticleAlive, 100, "Subpixel 45,96 (0,48,16,16) rgba(255,255,255,255) mode 0"},
        {"rotated about the frame's centre", kParticleAlive | kParticleRotated, 0,
         "Rotated 45,96 (0,0,16,16) rgba(255,255,255,255) mode 0 a=0.75 c=8,8"},
        {"scaled about the centre", kParticleAlive | kParticleScaled, 0,
         "Stretched (37,88,32,32) (0,0,16,16) rgba(255,255,255,255) mode 0"},
        {"scaled and rotated", kParticleAlive | kParticleScaled | kParticleRotated | kParticleTinted, 0,
         "Transformed 53,104 (0,0,16,16) rgba(10,20,30,40) mode 0"},
    };
    MemoryImage image(nullptr);
    image.Create(16, 64);
    // Four rows make frames of 16 × 16. At age 50 of 100 the frame is 4 × 50 / 100 = 2, at y = 32.
    // At age = life the sum gives 4, which is held to the last frame, 3.
    image.rows = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cParticleType type;
        type.Init(&image, c.flags, 1, 0.5f, 0, 0, 1);
        // All three keys are equal, so age changes the frame alone and never the scale, rotation
        // or colour.
        for (ParticleKey& key : type.keys)
            key = {2, 0.5f, 10, 20, 30, 40};
        cParticleSystem system(1, 0);
        system.offsetX = 3;
        system.offsetY = 4;
        cParticle& p = Spawn(system, type, c.age, 100);
        p.x = 50;
        p.y = 100;
        p.angle = 0.25f;
        BlitLog log;
        Graphics g(&log);
        // Draw has to choose the mode for itself: the cases that are not additive expect mode 0 in
        // spite of this setting, and the mode is normal again afterwards.
        g.SetDrawMode(kDrawModeAdditive);
        system.Draw(g);
        ASSERT_EQ(log.calls.size(), 1u);
        EXPECT_EQ(log.calls[0], c.call);
        EXPECT_EQ(g.GetDrawMode(), kDrawModeNormal);
        EXPECT_FALSE(g.GetTintImages());
    }
}

TEST_F(Particles, DrawsInOrderOfEmissionAndSkipsWhatCannotShow)
{
    MemoryImage image(nullptr);
    image.Create(16, 16);
    MemoryImage noRows(nullptr);
    noRows.Create(16, 16);
    // An image with no rows has no frame to choose, so its particle must be skipped before the
    // frame is worked out.
    noRows.rows = 0;
    cParticleType withImage;
    withImage.Init(&image, kParticleAlive, 1, 0.5f, 0, 0, 1);
    cParticleType noImage;
    noImage.Init(nullptr, kParticleAlive, 1, 0.5f, 0, 0, 1);
    cParticleType rowless;
    rowless.Init(&noRows, kParticleAlive, 1, 0.5f, 0, 0, 1);
    cParticleSystem system(4, 0);
    Spawn(system, withImage, 0, 100).x = 30;
    Spawn(system, noImage, 0, 100);
    Spawn(system, rowless, 50, 100);
    Spawn(system, withImage, 0, 100).x = 10;
    BlitLog log;
    Graphics g(&log);
    system.Draw(g);
    ASSERT_EQ(log.calls.size(), 2u);
    // rfind with position 0 tests for a prefix. The first particle lies at 30 - 8 = 22 and the
    // last at 10 - 8 = 2, so the order is that of spawning, not of position.
    EXPECT_EQ(log.calls[0].rfind("Subpixel 22,", 0), 0u) << log.calls[0];
    EXPECT_EQ(log.calls[1].rfind("Subpixel 2,", 0), 0u) << log.calls[1];
}

TEST_F(Particles, AttractPullsAttractableParticlesWithinTheRadius)
{
    struct Case {
        const char* what;
        uint16_t flags;
        float x, y;
        float strength;
        float expectVX, expectVY;
    };
    // Toward (100, 100) within a radius of 50: k = strength / 50.
    const Case cases[] = {
        {"pulled", kParticleAlive | kParticleAttractable, 80, 100, 5, 2, 0},
        {"pushed", kParticleAlive | kParticleAttractable, 100, 70, -5, 0, -3},
        {"on the edge", kParticleAlive | kParticleAttractable, 100, 150, 5, 0, -5},
        {"beyond the radius", kParticleAlive | kParticleAttractable, 100, 151, 5, 0, 0},
        {"not attractable", kParticleAlive, 80, 100, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cParticleType type;
        type.Init(nullptr, c.flags, 1, 0.5f, 0, 0, 1);
        cParticleSystem system(2, 0);
        cParticle& p = Spawn(system, type, 0, 100);
        p.x = c.x;
        p.y = c.y;
        // A free particle with the bit left over is not touched.
        system.particles[1].flags = kParticleAttractable;
        system.Attract(100, 100, c.strength, 50);
        EXPECT_FLOAT_EQ(p.vx, c.expectVX);
        EXPECT_FLOAT_EQ(p.vy, c.expectVY);
        EXPECT_EQ(system.particles[1].vx, 0);
    }
}

TEST_F(Particles, ShapesSampleWithinThemselves)
{
    cEmitterShape rect;
    // The corners are given in reverse on purpose: the setters sort their bounds. A rectangle
    // keeps the lower corner in p1 and p2, while rings and fans keep the larger radius in p9 and
    // the smaller in p10.
    rect.SetRect(30, 40, 10, 20);
    EXPECT_EQ(rect.p1, 10);
    EXPECT_EQ(rect.p2, 20);
    EXPECT_EQ(rect.p3, 30);
    EXPECT_EQ(rect.p4, 40);
    cEmitterShape ring;
    ring.SetRing(100, 50, 4, 8, 1, 0.5f);
    EXPECT_EQ(ring.p9, 8);
    EXPECT_EQ(ring.p10, 4);
    cEmitterShape fan;
    fan.InitFan(0, 0, 2, 6, 3, 1, 1.5f, 0.5f);
    EXPECT_EQ(fan.p5, 0.5f);
    EXPECT_EQ(fan.p6, 1.5f);
    EXPECT_EQ(fan.p7, 1);
    EXPECT_EQ(fan.p8, 3);
    EXPECT_EQ(fan.p9, 6);
    EXPECT_EQ(fan.p10, 2);
    cEmitterShape line;
    line.kind = cEmitterShape::kLine;
    line.p1 = 5;
    line.p2 = 5;
    line.p3 = 10;
    line.p4 = -20;
    cEmitterShape slanted;
    slanted.kind = cEmitterShape::kParallelogram;
    slanted.p5 = 10;
    slanted.p8 = 10;

    for (int i = 0; i < 200; ++i) {
        // Starting outside the rectangle means that a call which left x and y unwritten would fail
        // the check below.
        float x = -1, y = -1;
        rect.RandomPoint(x, y);
        EXPECT_TRUE(x >= 10 && x < 30 && y >= 20 && y < 40) << x << "," << y;
        ring.RandomPoint(x, y);
        // An ellipse of radii 4..8 across and half that down (within a rounding).
        const float dx = (x - 100) / 1, dy = (y - 50) / 0.5f;
        const float r = std::sqrt(dx * dx + dy * dy);
        // Only the outer radius is checked. A random direction too short to be normalised is used
        // as it is, which can put a point inside the inner radius.
        EXPECT_TRUE(r <= 8.001f) << r;
        line.RandomPoint(x, y);
        // Both coordinates must come from one random fraction, or the point would leave the line
        // of slope -2.
        EXPECT_NEAR(y - 5, (x - 5) * -2, 1e-3);
        EXPECT_TRUE(x >= 5 && x < 15);
        slanted.RandomPoint(x, y);
        EXPECT_TRUE(x >= 0 && x < 10 && y >= 0 && y < 10);
        // The fan adds its own velocity to what is passed in, so the checks below compare against
        // 1 and not 0.
        float vx = 1, vy = 1;
        const float a = fan.RandomPointAndVelocity(x, y, vx, vy);
        EXPECT_TRUE(a >= 0.5f && a < 1.5f);
        const float radius = std::sqrt(x * x + y * y);
        EXPECT_TRUE(radius > 2 - 1e-4f && radius <= 6 + 1e-4f) << radius;
        // Counter-clockwise on screen: an angle below π/2 points up and right.
        EXPECT_LT(y, 0);
        EXPECT_GT(vx, 1);
        EXPECT_LT(vy, 1);
    }

    // A fan, and kinds past it, sample as (0, 0) through RandomPoint; moving a rectangle
    // moves both corners; unknown kinds stay.
    float x = 1, y = 1;
    fan.RandomPoint(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    rect.Translate(5, -5);
    EXPECT_EQ(rect.p1, 15);
    EXPECT_EQ(rect.p3, 35);
    EXPECT_EQ(rect.p4, 35);
    ring.Translate(1, 1);
    EXPECT_EQ(ring.p1, 101);
    EXPECT_EQ(ring.p5, 1);
    cEmitterShape odd = PointShape(3, 3);
    odd.kind = 6;
    odd.Translate(1, 1);
    EXPECT_EQ(odd.p1, 3);
}

TEST_F(Particles, FindFreeEmitterReusesTheFirstWhenAllAreBusy)
{
    cParticleSystem system(10, 2);
    cEmitter* first = system.FindFreeEmitter();
    first->Start(-1, 100, &plain, PointShape(0, 0), PointShape(0, 0), 1000, 0, 0);
    cEmitter* second = system.FindFreeEmitter();
    EXPECT_EQ(second, &system.emitters[1]);
    second->Start(-1, 100, &plain, PointShape(0, 0), PointShape(0, 0), 1000, 0, 0);
    system.Update();
    // These settings are left over on purpose: Start must put them back to their defaults when the
    // slot is reused. For the same reason, a caller sets tints, lists and spawn offsets after
    // Start.
    first->SetTintBase(0.5f, 0.5f, 0.5f);
    first->spawnX = 7;

    cEmitter* reused = system.FindFreeEmitter();
    // With every slot busy, the first emitter is handed out while still running, and the Start
    // that follows replaces its old work.
    EXPECT_EQ(reused, first);
    reused->Start(0, 3, &plain, PointShape(0, 0), PointShape(0, 0), 1000, 0, 0);
    EXPECT_EQ(reused->clock, 0);
    EXPECT_EQ(reused->tintBase[0], 1);
    EXPECT_EQ(reused->spawnX, 0);
    system.Update();
    EXPECT_FALSE(reused->alive);  // now a burst that is done

    // Clearing frees every particle and stops every emitter.
    system.Clear();
    EXPECT_EQ(system.LiveCount(), 0);
    EXPECT_FALSE(second->alive);
    // This walks the whole pool and not the live list, so a slot that was unlinked but still
    // flagged would be found.
    for (const cParticle& p : system.particles)
        EXPECT_EQ(p.flags, 0);
    EXPECT_EQ(system.FindFreeEmitter(), first);

    // With no slots at all there is no first emitter to fall back on, so the result is null and
    // callers must be ready for it.
    cParticleSystem none(1, 0);
    EXPECT_EQ(none.FindFreeEmitter(), nullptr);
}

// The numbers a new particle draws, in order, replayed from a twin of the framework's
// generator: any change of order or count shows as a different particle or as the
// next number being out of step.
TEST_F(Particles, RandomDrawsFollowAFixedOrder)
{
    constexpr uint32_t kSeed = 777;
    const ParticlePoint points[3] = {{1, 2}, {3, 4}, {5, 6}};
    const ParticlePoint directions[3] = {{1, 0}, {0, 1}, {-1, 0}};
    const ParticlePoint twoDirections[2] = {{0, -1}, {1, 1}};

    struct Expect {
        float x, y, vx, vy, angle, f1, f2, f3;
        int age, life;
    };
    MersenneTwister twin;
    // Each call takes exactly one number and gives 0 to 0.9999, never 1. The replay has to use the
    // same steps of 1/10000 to reach the same floats.
    auto unit = [&] { return static_cast<float>(twin.Next() % 10000) / 10000.0f; };
    auto index = [&](int n) { return twin.Next() % n; };

    enum { kRingWithLists, kFanWithDirections, kRestartWithEmptyLists };
    for (int which : {kRingWithLists, kFanWithDirections, kRestartWithEmptyLists}) {
        SCOPED_TRACE(which);
        // Both generators are seeded again for each variant, so a slip in one does not carry over
        // into the next.
        RandomSeed(kSeed);
        twin.Seed(kSeed);
        cParticleType type;
        cParticleSystem system(1, 1);
        cEmitter* emitter = system.FindFreeEmitter();
        // Zeroed, so a field that a branch leaves alone is expected to be 0, as with the age of a
        // particle from a burst.
        Expect e{};
        if (which == kRingWithLists) {
            type.Init(nullptr, kParticleAlive | kParticleRotated, 1, 0.5f, 0, 0, 1);
            cEmitterShape ring;
            ring.SetRing(10, 20, 8, 2, 1, 1);
            cEmitterShape velocity;
            velocity.SetRect(-1, -2, 3, 4);
            emitter->Start(0, 1, &type, ring, velocity, 100, 50, 0);
            emitter->SetTintBase(0.5f, 0.25f, 1);
            emitter->tintRange[0] = emitter->tintRange[1] = emitter->tintRange[2] = 0.5f;
            emitter->points = points;
            emitter->pointCount = 3;
            // The last two arguments are the lowest speed and the spread above it, so the speeds
            // run from 1 up to just under 3.
            emitter->SetDirectionList(directions, 3, 1, 2);
            emitter->spawnX = 5;
            emitter->spawnY = 6;
            system.Update();

            // The sum is capped at 1. Blue starts at 1 and so always ends there, yet its number is
            // still drawn.
            e.f1 = std::fmin(1, 0.5f + 0.5f * unit());
            e.f2 = std::fmin(1, 0.25f + 0.5f * unit());
            e.f3 = std::fmin(1, 1 + 0.5f * unit());
            index(1);  // the template
            e.life = 100 + index(50);
            // Declarators in one statement are evaluated from left to right, so u is surely drawn
            // first. Two calls as arguments of one function would have no fixed order.
            const float u = unit(), v = unit();
            e.vx = -1 + u * 4;
            e.vy = -2 + v * 6;
            e.angle = unit() * 3.14f * 2;
            float dx = unit() - 0.5f, dy = unit() - 0.5f;
            const float length = std::sqrt(dx * dx + dy * dy);
            if (length > 0.001f) {
                dx /= length;
                dy /= length;
            }
            const float r = 2 + 6 * unit();
            const int j = index(3);  // one index serves both lists of three
            const float speed = 1 + 2 * unit();
            // The position adds up the ring's centre, the point on the ring, the list entry and
            // the emitter's spawn offset.
            e.x = 10 + r * dx + points[j].first + 5;
            e.y = 20 + r * dy + points[j].second + 6;
            e.vx += directions[j].first * speed;
            e.vy += directions[j].second * speed;
        } else if (which == kFanWithDirections) {
            type.Init(nullptr, kParticleAlive | kParticleRotated, 1, 0.5f, 0, 0, 1);
            cEmitterShape fan;
            fan.InitFan(0, 0, 10, 4, 1, 2, 0.5f, 1);
            emitter->Start(0, 1, &type, fan, PointShape(0.5f, 0), 100, 0, 0);
            emitter->SetDirectionList(twoDirections, 2, 0, 1);
            system.Update();

            e.f1 = e.f2 = e.f3 = 1;
            for (int i = 0; i < 3; ++i)
                unit();  // tints with no range still draw
            index(1);
            // A life range of 0 draws nothing, unlike a tint range of 0. The point given as
            // velocity draws nothing either, so the fan's angle comes next.
            e.life = 100;
            const float a = 0.5f + 0.5f * unit();
            const float s = 1 + unit();
            const float r = 10 - 6 * unit();
            e.x = std::cos(a) * r;
            // Screen y grows downward, so the sine is negated to make angles run
            // counter-clockwise.
            e.y = -std::sin(a) * r;
            e.vx = 0.5f + std::cos(a) * s;
            e.vy = -std::sin(a) * s;
            e.angle = unit() * 3.14f * 2;  // rotated, without the fan's angle
            const int j = index(2);
            const float speed = unit();
            e.vx += twoDirections[j].first * speed;
            e.vy += twoDirections[j].second * speed;
        } else {
            type.Init(nullptr, kParticleAlive | kParticleFanAngle, 1, 0.5f, 0, 0, 1);
            cEmitterShape fan;
            fan.InitFan(0, 0, 3, 3, 1, 1, 2, 2);
            emitter->Start(-1, 100, &type, fan, PointShape(0, 0), 1000, 0, 0);
            emitter->points = points;  // lists of no entries are no lists
            emitter->SetDirectionList(directions, 0, 1, 1);
            // Steps the emitter alone by 10 ms, which at 100 a second makes one particle due.
            emitter->Update(10);

            e.f1 = e.f2 = e.f3 = 1;
            for (int i = 0; i < 3; ++i)
                unit();
            // A particle from an endless emitter starts at a random age, drawn before the template
            // is chosen. The bursts above draw no such number.
            e.age = index(10);
            index(1);
            e.life = 1000;
            // The fan's bounds are equal, so the result is fixed, but each unit() must still be
            // called to keep the twin in step.
            const float a = 2 + 0 * unit();
            const float s = 1 + 0 * unit();
            const float r = 3 + 0 * unit();
            e.x = std::cos(a) * r;
            e.y = -std::sin(a) * r;
            e.vx = std::cos(a) * s;
            e.vy = -std::sin(a) * s;
            // With the fan angle flag the particle takes the angle the fan drew, and no further
            // number is used.
            e.angle = a;
        }
        // An assertion that stops the test, because the next line reads through head.
        ASSERT_EQ(system.LiveCount(), 1);
        const cParticle& p = *system.head;
        EXPECT_FLOAT_EQ(p.x, e.x);
        EXPECT_FLOAT_EQ(p.y, e.y);
        EXPECT_FLOAT_EQ(p.vx, e.vx);
        EXPECT_FLOAT_EQ(p.vy, e.vy);
        EXPECT_FLOAT_EQ(p.angle, e.angle);
        EXPECT_FLOAT_EQ(p.f1, e.f1);
        EXPECT_FLOAT_EQ(p.f2, e.f2);
        EXPECT_FLOAT_EQ(p.f3, e.f3);
        EXPECT_EQ(p.age, e.age);
        EXPECT_EQ(p.life, e.life);
        // Compared last, since it takes a number from both generators. It catches an extra or
        // missing draw at the end, which no field of the particle would show.
        EXPECT_EQ(RandomNext(), twin.Next()) << "a draw too many or too few";
    }
}

}  // namespace
}  // namespace Lumo
