// How birds are drawn (image, frame, mirror, rotation, tint, ghost, glow) and the
// effects and looping sounds their kinds carry. The pictures are small blank images
// put in the stage's image references, and the blits are recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/SoundInstance.h"
#include "game/app/GameBindings.h"
#include "game/app/StageImages.h"
#include "game/core/GameUtilities.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/ParticleTypes.h"
#include "game/stage/Game.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "BlitRecorder.h"

namespace LumoTest {
namespace {

using Lumo::CBird;

// A blank picture of `rows` frames, each 16 x 8.
std::unique_ptr<Lumo::MemoryImage> Frames(int rows)
{
    // Frames are stacked in one column, so 10 rows give a 16 x 80 picture. Create only receives
    // the pixel size, so the row count is set separately.
    auto image = std::make_unique<Lumo::MemoryImage>(nullptr);
    image->Create(16, 8 * rows);
    image->rows = rows;
    return image;
}

// A looping channel that remembers what was done to it.
class FakeChannel : public Lumo::SoundInstance {
public:
    // Nothing is torn down here; the flag is what the tests read as proof that a loop was stopped.
    void MarkReleased() override { released = true; }
    void SetDefaultVolume(double) override {}
    void SetDefaultPan(int32_t) override {}
    void ShiftPitch(double) override {}
    void SetChannelVolume(double) override {}
    void SetChannelPan(int32_t) override {}
    // Reports success and notes whether a loop was asked for; the second argument is ignored.
    bool StartPlaying(bool loop, bool) override
    {
        playing = true;
        looping = loop;
        return true;
    }
    void Halt() override {}
    // A released channel counts as silent although playing stays set, because releasing does not
    // clear that flag.
    bool IsSounding() override { return playing && !released; }
    bool CheckReleased() override { return released; }
    double GetChannelVolume() override { return 1.0; }

    int id = 0;
    bool playing = false, looping = false, released = false;
};

// A stage with sound: every looping channel it makes is kept.
class SoundStage : public Lumo::CGame {
public:
    SoundStage() : CGame("game_st") {}
    // The stage keeps ownership and the caller gets a bare pointer. Holding each channel through
    // its own unique_ptr keeps that pointer valid when the vector grows, but clearing the vector
    // ends it, so birds must be detached first.
    Lumo::SoundInstance* CreateLoopChannel(int id) override
    {
        channels.push_back(std::make_unique<FakeChannel>());
        channels.back()->id = id;
        return channels.back().get();
    }
    std::vector<std::unique_ptr<FakeChannel>> channels;
};

// Swaps the global stage images, particle templates, particle system and current stage for ones it
// owns, so that a bird can be drawn and given effects without loading a level. Tests build a bird
// with ChainBird, alter a few fields, then check the blits returned by Draw or the templates found
// by Slot. The saved globals come back in TearDown, after the stage is gone.
class BirdLooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedImages = Lumo::gStageImageRefs;
        savedTypes = Lumo::gParticleTypes;
        savedSystem = Lumo::gParticleSystem;
        Lumo::StageImages& im = Lumo::gStageImageRefs;
        // Starting from a fresh set means an image that is not filled in below cannot be left over
        // from an earlier test.
        im = Lumo::StageImages{};
        // The bound is inclusive, so index 0 and the last colour both get pictures; the walker
        // case in the alpha test draws with colour 0. Each field and colour gets an image of its
        // own, which lets a test tell by address which one was drawn.
        for (int c = 0; c <= Lumo::kStageBirdColours; ++c)
            for (Lumo::MemoryImage** field :
                 {im.birdW, im.birdFw, im.birdInFw, im.birdBw, im.birdInBw, im.birdS, im.birdInS, im.birdHappM})
                field[c] = Keep(Frames(10));
        // Twelve rows leave room for the walk frames used on special kinds, the highest being 7.
        for (Lumo::MemoryImage*& image : im.birdBonus)
            image = Keep(Frames(12));
        // The fuse test counts on these 8 rows when it treats frame 4 as half-way.
        im.bombLast = Keep(Frames(8));
        im.glowSpot = Keep(Frames(1));
        im.darkSpot = Keep(Frames(1));
        // The templates are blank; their addresses are what matter, since Slot recognises an
        // emitter by the template it points to.
        for (size_t slot = 0; slot < types.size(); ++slot)
            Lumo::gParticleTypes[slot] = &types[slot];
        Lumo::gParticleSystem = &global;
        // Sound ids of their own, so the loops can be told apart.
        Lumo::SOUND_BOMB_TR = 101;
        Lumo::SOUND_FLUSH_TR = 102;
        Lumo::SOUND_ROCKET_TR = 103;
        stage = std::make_unique<SoundStage>();
        Lumo::gCurrentGame = stage.get();
    }
    void TearDown() override
    {
        // Cleared first so that the global does not point at a dead stage. The stage then goes
        // while the test's particle system is still installed, because its destruction stops
        // emitters that live there.
        Lumo::gCurrentGame = nullptr;
        stage.reset();
        Lumo::gStageImageRefs = savedImages;
        Lumo::gParticleTypes = savedTypes;
        Lumo::gParticleSystem = savedSystem;
    }
    // Takes ownership for the length of the test and returns the bare pointer the image references
    // need. Growth of the vector moves the owners, not the pictures, so earlier pointers stay
    // good.
    Lumo::MemoryImage* Keep(std::unique_ptr<Lumo::MemoryImage> image)
    {
        images.push_back(std::move(image));
        return images.back().get();
    }

    // Each call uses a new recorder, so the result holds the blits of this one draw, in the order
    // they were made. A later blit lies on top of an earlier one.
    std::vector<BlitRecord> Draw(CBird& bird)
    {
        BlitRecorder target;
        Lumo::Graphics g(&target);
        bird.Draw(g);
        return target.blits;
    }

    // A fully opaque ordinary bird at (300, 200). The fuse and rocket tests work out their
    // expected positions from this spot.
    static CBird ChainBird(int colour = 2)
    {
        CBird b;
        b.state = Lumo::kBirdOnPath;
        b.kind = Lumo::kKindOrdinary;
        b.colour = colour;
        b.alpha = 255;
        b.x = 300;
        b.y = 200;
        return b;
    }

    // The template slot an emitter was started with.
    int Slot(const Lumo::cEmitter* emitter) const
    {
        // A missing emitter and an unknown template both give -1, so the tables can use -1 for "no
        // emitter".
        if (!emitter)
            return -1;
        for (size_t slot = 0; slot < types.size(); ++slot)
            if (emitter->types[0] == &types[slot])
                return static_cast<int>(slot);
        return -1;
    }

    // Must be reset in TearDown: members are destroyed in reverse order, so left to the destructor
    // the stage would outlive the particle system declared after it.
    std::unique_ptr<SoundStage> stage;
    Lumo::cParticleSystem global{200, 20};

private:
    Lumo::StageImages savedImages;
    std::array<Lumo::cParticleType*, Lumo::kParticleTypeCount> savedTypes{};
    Lumo::cParticleSystem* savedSystem = nullptr;
    std::array<Lumo::cParticleType, Lumo::kParticleTypeCount> types{};
    std::vector<std::unique_ptr<Lumo::MemoryImage>> images;
};

// Every case is drawn twice, first opaque and then at alpha 0. The first draw must leave blits,
// otherwise the second check would pass for a bird that shows nothing anyway.
TEST_F(BirdLooks, AlphaZeroDrawsNothingInAnyStateOrKind)
{
    struct Case {
        int state, kind, colour;
    };
    const Case cases[] = {
        {Lumo::kBirdOnPath, Lumo::kKindOrdinary, 2}, {Lumo::kBirdOnPath, Lumo::kKindOrdinary, Lumo::kLeaderColour},
        {Lumo::kBirdInGun, Lumo::kKindOrdinary, 1},  {Lumo::kBirdFlying, Lumo::kKindOrdinary, 3},
        {Lumo::kBirdFlying, Lumo::kKindBomb, 3},     {Lumo::kBirdOnPath, Lumo::kKindWalker, 0},
    };
    for (const Case& c : cases) {
        CBird bird = ChainBird(c.colour);
        bird.state = c.state;
        bird.kind = c.kind;
        // A colour change in mid-glow is set up as well, so that at alpha 0 the glow has to vanish
        // along with the body.
        bird.pendingColour = 4;
        bird.recolourTicks = 30;
        EXPECT_FALSE(Draw(bird).empty()) << c.state << "/" << c.kind;
        bird.alpha = 0;
        EXPECT_TRUE(Draw(bird).empty()) << c.state << "/" << c.kind;
    }
}

TEST_F(BirdLooks, PosesPickTheirImageFrameMirrorAndTurn)
{
    const Lumo::StageImages& im = Lumo::gStageImageRefs;
    const int c = 3;
    struct Case {
        // Matters for the sitting pose: with 0 the bird keeps its walk angle, with 2 it is drawn
        // upright.
        int pose, poseAfterSit;
        const Lumo::MemoryImage* image;
        int row;
        // The result expected while the bird's flag is set. The forward, backward and sitting
        // poses ignore the flag.
        bool mirrored;
        // Compared through the absolute sine, so 0.5 expects about 0.479 and 0.25 about 0.247. The
        // two angles differ, as do the two frame numbers, so that taking the wrong field shows up.
        float angle;
    };
    // Walk frame 3, pose frame 2, walk angle 0.5, drawn angle 0.25, mirrored flag set.
    const Case cases[] = {
        {Lumo::kPoseWalk, 0, im.birdW[c], 3, true, 0.5f},
        {Lumo::kPoseTurnToForward, 0, im.birdInFw[c], 2, true, 0.25f},
        {Lumo::kPoseForward, 0, im.birdFw[c], 3, false, 0.0f},
        {Lumo::kPoseTurnBackFromForward, 0, im.birdInFw[c], 2, true, 0.25f},
        {Lumo::kPoseTurnToBackward, 0, im.birdInBw[c], 2, true, 0.25f},
        {Lumo::kPoseBackward, 0, im.birdBw[c], 3, false, 0.0f},
        {Lumo::kPoseTurnBackFromBackward, 0, im.birdInBw[c], 2, true, 0.25f},
        {Lumo::kPoseSitDown, 0, im.birdInS[c], 2, true, 0.5f},
        {Lumo::kPoseSit, 0, im.birdS[c], 2, false, 0.5f},
        {Lumo::kPoseSit, 2, im.birdS[c], 2, false, 0.0f},
        {Lumo::kPoseStandUp, 0, im.birdInS[c], 2, true, 0.5f},
    };
    for (const Case& k : cases) {
        CBird bird = ChainBird(c);
        bird.pose = k.pose;
        bird.poseAfterSit = k.poseAfterSit;
        bird.walkFrame = 3;
        bird.poseFrame = 2;
        bird.walkAngle = 0.5f;
        bird.drawnAngle = 0.25f;
        bird.mirrored = 1;
        const std::vector<BlitRecord> blits = Draw(bird);
        // An assertion rather than an expectation, because the lines after it index the first
        // blit.
        ASSERT_EQ(blits.size(), 1u) << "pose " << k.pose;
        EXPECT_EQ(blits[0].source, k.image) << "pose " << k.pose;
        EXPECT_EQ(blits[0].Row(), k.row) << "pose " << k.pose;
        EXPECT_EQ(blits[0].mirrored, k.mirrored) << "pose " << k.pose;
        EXPECT_NEAR(blits[0].sinAbs, std::fabs(std::sin(k.angle)), 1e-4) << "pose " << k.pose;
        // Without the flag nothing is flipped.
        bird.mirrored = 0;
        const std::vector<BlitRecord> plain = Draw(bird);
        ASSERT_EQ(plain.size(), 1u);
        EXPECT_FALSE(plain[0].mirrored) << "pose " << k.pose;
    }
}

TEST_F(BirdLooks, ShadeTintAndAlphaColourAChainBird)
{
    CBird bird = ChainBird(1);
    bird.tintRed = 90;
    bird.tintGreen = 100;
    bird.tintBlue = 110;
    bird.alpha = 180;
    const std::vector<BlitRecord> blits = Draw(bird);
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(Str(blits[0].colour), Str(Lumo::Color(90, 100, 110, 180)));
}

TEST_F(BirdLooks, AFlyingBirdLeavesAFaintGhostOneAndAHalfStepsBehind)
{
    CBird bird = ChainBird(2);
    bird.state = Lumo::kBirdFlying;
    bird.vx = 2.0f;
    bird.vy = -4.0f;
    bird.tintRed = 10;
    bird.alpha = 200;
    const std::vector<BlitRecord> blits = Draw(bird);
    ASSERT_EQ(blits.size(), 2u);
    EXPECT_EQ(blits[0].source, Lumo::gStageImageRefs.birdHappM[2]);
    EXPECT_EQ(Str(blits[0].colour), Str(Lumo::Color(255, 255, 255, 100)));
    EXPECT_EQ(Str(blits[1].colour), Str(Lumo::Color(10, 255, 255, 200)));
    EXPECT_FLOAT_EQ(blits[0].x - blits[1].x, -3.0f);
    EXPECT_FLOAT_EQ(blits[0].y - blits[1].y, 6.0f);
}

TEST_F(BirdLooks, GunBirdsShowAtTheirTargetScale)
{
    for (const float target : {1.0f, 0.5f, 0.0f}) {
        CBird bird = ChainBird(2);
        bird.state = Lumo::kBirdInGun;
        bird.targetScaleX = bird.targetScaleY = target;
        const std::vector<BlitRecord> blits = Draw(bird);
        // Either no blit or blits of zero width will do here, so the check for exactly one blit is
        // skipped.
        if (target == 0.0f) {
            // Grown from nothing: it covers no pixel yet.
            for (const BlitRecord& b : blits)
                EXPECT_EQ(b.width, 0);
            continue;
        }
        ASSERT_EQ(blits.size(), 1u) << target;
        EXPECT_EQ(blits[0].source, Lumo::gStageImageRefs.birdHappM[2]);
        // A scale of 0.5 turns the 16-pixel frame into 8 pixels.
        EXPECT_EQ(blits[0].width, static_cast<int>(16 * target)) << target;
    }
}

// Compares two draws of the same leader, so the offsets are tested without knowing how a blit's
// corner follows from the bird's position.
TEST_F(BirdLooks, ALeaderIsTheBombShakenByItsOffsets)
{
    CBird leader = ChainBird(Lumo::kLeaderColour);
    leader.walkFrame = 5;
    const std::vector<BlitRecord> still = Draw(leader);
    leader.offsetX = 3.0f;
    leader.offsetY = -2.0f;
    const std::vector<BlitRecord> shaken = Draw(leader);
    ASSERT_EQ(still.size(), 1u);
    ASSERT_EQ(shaken.size(), 1u);
    EXPECT_EQ(still[0].source, Lumo::gStageImageRefs.bombLast);
    EXPECT_EQ(still[0].Row(), 5);
    EXPECT_FLOAT_EQ(shaken[0].x - still[0].x, 3.0f);
    EXPECT_FLOAT_EQ(shaken[0].y - still[0].y, -2.0f);
}

TEST_F(BirdLooks, SpecialKindsShowTheirOwnLooks)
{
    const Lumo::StageImages& im = Lumo::gStageImageRefs;
    CBird axe = ChainBird(2);
    axe.kind = Lumo::kKindAxe;
    axe.state = Lumo::kBirdFlying;
    // A flying axe leaves no blit, neither a body nor the ghost an ordinary flying bird has.
    EXPECT_TRUE(Draw(axe).empty());

    CBird bomb = ChainBird(2);
    bomb.kind = Lumo::kKindBomb;
    bomb.state = Lumo::kBirdFlying;
    bomb.walkFrame = 4;
    std::vector<BlitRecord> blits = Draw(bomb);
    // One blit means that a flying bomb has no ghost.
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].source, im.birdBonus[Lumo::kKindBomb]);
    // Row 0 despite walk frame 4: a bomb in flight does not follow the walk frame.
    EXPECT_EQ(blits[0].Row(), 0);

    CBird walker = ChainBird(2);
    walker.kind = Lumo::kKindWalker;
    walker.walkFrame = 7;
    // A walker is turned by its path angle less a quarter turn, leaving 0.3 here. The unreduced
    // angle would give a sine of about 0.955 instead of 0.296.
    walker.pathAngle = 1.5707964f + 0.3f;
    blits = Draw(walker);
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].source, im.birdBonus[Lumo::kKindWalker]);
    EXPECT_EQ(blits[0].Row(), 7);
    EXPECT_NEAR(blits[0].sinAbs, std::sin(0.3f), 1e-4);
}

TEST_F(BirdLooks, AColourChangeGlowsAdditivelyOrDarkensTowardColourSix)
{
    const Lumo::StageImages& im = Lumo::gStageImageRefs;
    struct Case {
        int pending, ticks;
        bool glows;
    };
    // The glow spans the first 0.6 of the 40 ticks, counted down. At 40 it has not begun and at 16
    // it has just ended (24 / 40 / 0.6 = 1), so both ends draw the bird alone.
    const Case cases[] = {{3, 30, true}, {6, 30, true}, {3, 40, false}, {3, 16, false}, {3, 0, false}};
    for (const Case& c : cases) {
        CBird bird = ChainBird(1);
        bird.pendingColour = c.pending;
        bird.recolourTicks = c.ticks;
        const std::vector<BlitRecord> blits = Draw(bird);
        ASSERT_EQ(blits.size(), c.glows ? 2u : 1u) << c.pending << "/" << c.ticks;
        if (!c.glows)
            continue;
        // Progress through the glow, from 0 to 1. With 30 ticks left it is 10 / 40 / 0.6, about
        // 0.417; the half sine wave is then about 0.966 and the width about 149.
        const float u = (40.0f - static_cast<float>(c.ticks)) / 40.0f / 0.6f;
        const float wave = std::sin(u * 3.14159265f);
        // The second blit, so the glow covers the bird.
        const BlitRecord& glow = blits[1];
        if (c.pending == 6) {
            EXPECT_EQ(glow.source, im.darkSpot);
            EXPECT_EQ(glow.mode, Lumo::kDrawModeNormal);
            // Darkening is carried by alpha alone: 255 * 0.966 rounds to 246.
            EXPECT_EQ(Str(glow.colour), Str(Lumo::Color(0, 0, 0, static_cast<int>(std::lround(255 * wave)))));
        } else {
            const Lumo::Color& light = Lumo::gBirdLightColors[c.pending];
            EXPECT_EQ(glow.source, im.glowSpot);
            EXPECT_EQ(glow.mode, Lumo::kDrawModeAdditive);
            // Each channel is raised by 80 before it is scaled by the wave, and the product is
            // capped at 255.
            EXPECT_EQ(glow.colour.red, std::min(255, static_cast<int>(std::lround((light.red + 80) * wave))));
            EXPECT_EQ(glow.colour.green, 255);  // 255 + 80 is capped
        }
        // The glow is (170 - 50 u) wide, whatever the spot's own size.
        EXPECT_NEAR(glow.width, 170.0f - 50.0f * u, 1.0f);
    }
}

TEST_F(BirdLooks, KindEffectsAndTheirLoopedSounds)
{
    struct Case {
        int kind, colour;
        int slot1, slot2;
        float rate1;
        int sound;  // -1 none
    };
    // The flush kind picks its pair of templates by colour: 13 and 14 for colour 2, 15 and 16 for
    // colour 6. Walker and axe share template 29 but differ in rate.
    const Case cases[] = {
        {Lumo::kKindBomb, 2, 7, 6, 70.0f, 101},     {Lumo::kKindFlush, 2, 13, 14, 50.0f, 102},
        {Lumo::kKindFlush, 6, 15, 16, 50.0f, 102},  {Lumo::kKindRocket, 2, 7, 6, 70.0f, 103},
        {Lumo::kKindWalker, 2, 29, -1, 70.0f, -1},  {Lumo::kKindAxe, 2, 29, -1, 50.0f, -1},
        {Lumo::kKindOrdinary, 2, -1, -1, 0.0f, -1},
    };
    for (const Case& c : cases) {
        // Emptied for each case so that the count below covers this bird alone. The previous bird
        // has already let go of its loop.
        stage->channels.clear();
        CBird bird = ChainBird(c.colour);
        bird.kind = c.kind;
        bird.state = Lumo::kBirdInGun;
        bird.AttachKindEffects();
        EXPECT_EQ(Slot(bird.emitter1), c.slot1) << c.kind;
        EXPECT_EQ(Slot(bird.emitter2), c.slot2) << c.kind;
        if (bird.emitter1) {
            EXPECT_TRUE(bird.emitter1->alive);
            EXPECT_LT(bird.emitter1->duration, 0) << "endless";
            EXPECT_FLOAT_EQ(bird.emitter1->rate, c.rate1);
        }
        if (c.sound < 0) {
            EXPECT_TRUE(stage->channels.empty()) << c.kind;
        } else {
            ASSERT_EQ(stage->channels.size(), 1u) << c.kind;
            EXPECT_EQ(stage->channels[0]->id, c.sound);
            EXPECT_TRUE(stage->channels[0]->looping);
        }
        // Detaching kills the emitters and stops the loop.
        Lumo::cEmitter* first = bird.emitter1;
        bird.DetachEffects();
        EXPECT_EQ(bird.emitter1, nullptr);
        if (first) {
            EXPECT_FALSE(first->alive) << c.kind;
        }
        if (c.sound >= 0) {
            EXPECT_TRUE(stage->channels[0]->released) << c.kind;
        }
        global.Clear();
    }
}

TEST_F(BirdLooks, FiringStopsTheLoopAndARocketTakesItsLaunchTrail)
{
    CBird bomb = ChainBird(2);
    bomb.kind = Lumo::kKindBomb;
    bomb.AttachKindEffects();
    ASSERT_EQ(stage->channels.size(), 1u);
    bomb.StartFlightEffects();
    // The channel is released as the flight starts, while the bird is still alive and keeps its
    // emitters.
    EXPECT_TRUE(stage->channels[0]->released);
    EXPECT_EQ(Slot(bomb.emitter1), 7) << "a bomb keeps its sparks in flight";

    CBird rocket = ChainBird(2);
    rocket.kind = Lumo::kKindRocket;
    rocket.AttachKindEffects();
    rocket.StartFlightEffects();
    // Index 1, because the bomb's channel from the first half is still at index 0.
    EXPECT_TRUE(stage->channels[1]->released);
    EXPECT_EQ(Slot(rocket.emitter3), 12);
    EXPECT_EQ(Slot(rocket.emitter2), 11);
    EXPECT_EQ(Slot(rocket.emitter1), 8);
    // Two short puffs under the launch, one to each side.
    int puffs = 0;
    // The puffs are not reachable through the rocket's three emitter pointers, so the whole system
    // is searched for live emitters of template 10.
    for (const Lumo::cEmitter& e : global.emitters)
        if (e.alive && Slot(&e) == 10) {
            ++puffs;
            EXPECT_EQ(e.duration, 300);
            // The rocket is at y 200, so both puffs sit at 270.
            EXPECT_FLOAT_EQ(e.position.p2, rocket.y + 70.0f);
        }
    EXPECT_EQ(puffs, 2);
}

TEST_F(BirdLooks, AStageGoingAwayStopsTheEffectsOfItsBirds)
{
    // The gun's bomb sparks live in the global system, which the menus go on drawing.
    stage->gun.current = ChainBird(2);
    stage->gun.current.kind = Lumo::kKindBomb;
    stage->gun.current.AttachKindEffects();
    Lumo::cEmitter* sparks = stage->gun.current.emitter1;
    ASSERT_NE(sparks, nullptr);
    ASSERT_EQ(stage->channels.size(), 1u);
    ASSERT_TRUE(sparks->alive);
    FakeChannel* loop = stage->channels[0].get();
    // The stage's channels die with it; keep this one to look at afterwards.
    std::unique_ptr<FakeChannel> kept = std::move(stage->channels[0]);
    stage.reset();
    // Readable after the stage is gone because the emitter belongs to the fixture's own particle
    // system.
    EXPECT_FALSE(sparks->alive);
    EXPECT_TRUE(loop->released);
}

TEST_F(BirdLooks, FuseSparksCircleALeaderInTheStageParticles)
{
    CBird leader = ChainBird(Lumo::kLeaderColour);
    leader.walkFrame = 0;
    // No attach call is needed for a leader: Update creates both emitters, and in the stage's own
    // particles rather than the global system.
    leader.Update();
    ASSERT_NE(leader.emitter1, nullptr);
    ASSERT_NE(leader.emitter2, nullptr);
    EXPECT_EQ(leader.emitter1->owner, &stage->stageParticles);
    EXPECT_EQ(Slot(leader.emitter1), 7);
    EXPECT_EQ(Slot(leader.emitter2), 6);
    // Frame 0 puts the spark up and to the right, 25 units out.
    EXPECT_NEAR(leader.emitter1->position.p1, 300.0f + 25.0f * std::cos(-0.7853982f), 1e-3);
    EXPECT_NEAR(leader.emitter1->position.p2, 200.0f + 25.0f * std::sin(-0.7853982f), 1e-3);
    // Half-way through the frames (4 of 8 rows) it is up and to the left; the same
    // emitters follow.
    Lumo::cEmitter* first = leader.emitter1;
    leader.walkFrame = 4;
    leader.Update();
    // The same pointer shows that Update moved the existing spark instead of starting another.
    EXPECT_EQ(leader.emitter1, first);
    // Now at -135 degrees, about (282.3, 182.3). The height equals that of frame 0, so it is x
    // that shows the movement.
    EXPECT_NEAR(leader.emitter1->position.p1, 300.0f + 25.0f * std::cos(-2.3561945f), 1e-3);
    EXPECT_NEAR(leader.emitter2->position.p2, 200.0f + 25.0f * std::sin(-2.3561945f), 1e-3);
    // The leader's own move does not pull them back to its centre.
    leader.MoveEffects();
    // A pull to the centre would put x back at 300.
    EXPECT_NEAR(leader.emitter1->position.p1, 300.0f + 25.0f * std::cos(-2.3561945f), 1e-3);
}

TEST_F(BirdLooks, ACarriersMarksFollowItOnTheShakenBoard)
{
    // The pool is created before AttachEffects, which fills the four mark pointers checked below.
    stage->tweenPool2.Create(100);
    CBird carrier = ChainBird();
    carrier.AttachEffects();
    // The bird moves after its marks were attached, so they match only if MoveEffects places them
    // anew: 350 + 3 = 353 across and 240 - 2 = 238 down, with the board's shake added.
    carrier.x = 350.0f;
    carrier.y = 240.0f;
    stage->shakeX = 3;
    stage->shakeY = -2;
    carrier.MoveEffects();
    for (Lumo::cTween* mark : {carrier.tween1, carrier.tween2, carrier.tween3, carrier.tween4}) {
        ASSERT_NE(mark, nullptr);
        EXPECT_FLOAT_EQ(mark->x, 353.0f);
        EXPECT_FLOAT_EQ(mark->y, 238.0f);
    }
}

}  // namespace
}  // namespace LumoTest
