// The looks of a bird: the effects its kind carries (sparks, smoke, humming loops),
// the fuse sparks circling a leader, and how every record is drawn.
#include "game/stage/BirdLooks.h"

#include <algorithm>
#include <cmath>

#include "audio/DSoundManager.h"
#include "audio/SoundInstance.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/StageImages.h"
#include "game/core/GameUtilities.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/ParticleTypes.h"
#include "game/stage/EffectPools.h"
#include "game/stage/Game.h"
#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

namespace {

constexpr float kPi = 3.14159265f;

// The template of a slot, or null before the table is built.
const cParticleType* Template(int slot)
{
    return slot >= 0 && slot < kParticleTypeCount ? gParticleTypes[static_cast<size_t>(slot)] : nullptr;
}

// Used for velocities as well as positions. As a velocity the centre is the common drift and the
// radii are the spread: Ring(0.5f, -0.5f, 0.0f, 0.8f) drifts right and up, as y grows downwards.
cEmitterShape Ring(float x, float y, float inner, float outer)
{
    cEmitterShape shape;
    shape.SetRing(x, y, inner, outer, 1.0f, 1.0f);
    return shape;
}

cEmitterShape Point(float x, float y)
{
    cEmitterShape shape;
    shape.SetPoint(x, y);
    return shape;
}

// An endless emitter of the system (null without one).
cEmitter* StartEndless(cParticleSystem* system, float rate, int slot, const cEmitterShape& position,
                       const cEmitterShape& velocity, int lifeBase, int lifeRandom)
{
    if (!system)
        return nullptr;
    // The system may have no free emitter. Null is then returned, and the helpers below accept it,
    // so a bird can go without an effect.
    cEmitter* emitter = system->FindFreeEmitter();
    if (emitter)
        emitter->Start(-1, rate, Template(slot), position, velocity, lifeBase, lifeRandom, 0);
    return emitter;
}

// The spawn offset is separate from the position shape. MoveOrigin can therefore keep centring the
// shape on the bird while the particles still come from its fuse or tail.
void SetSpawnOffset(cEmitter* emitter, float x, float y)
{
    if (emitter) {
        emitter->spawnX = x;
        emitter->spawnY = y;
    }
}

// Moves the origin of an emitter's position shape to the point.
void MoveOrigin(cEmitter* emitter, float x, float y)
{
    // Translate takes a difference, so the current origin in p1 and p2 is subtracted. The ring's
    // radii stay as they were.
    if (emitter)
        emitter->position.Translate(x - emitter->position.p1, y - emitter->position.p2);
}

// The emitter belongs to its particle system, so it is only marked as ended. The pointer must be
// cleared as well, or the bird could go on moving an emitter that has since been handed to
// something else.
void Release(cEmitter*& emitter)
{
    if (emitter)
        emitter->alive = 0;
    emitter = nullptr;
}

void BoardOffset(float& x, float& y)
{
    const CGame* game = gCurrentGame;
    x = game ? static_cast<float>(game->shakeX) : 0.0f;
    y = game ? static_cast<float>(game->shakeY) : 0.0f;
}

// Frame `row` of an image whose frames are rows, clamped to the rows it has.
void DrawRow(Graphics& g, MemoryImage* image, int row, LazyTransform& t, float x, float y)
{
    if (!image)
        return;
    // std::clamp needs its upper bound to be no lower than the lower one, hence at least one row.
    // Frame 39 of an image with 30 rows draws row 29.
    const int rows = std::max(1, image->rows);
    g.DrawCelWithTransform(image, x, y, 0, std::clamp(row, 0, rows - 1), t);
}

MemoryImage* ColourImage(MemoryImage* const (&images)[kStageBirdColours + 1], int colour)
{
    return colour >= 0 && colour <= kStageBirdColours ? images[colour] : nullptr;
}

}  // namespace

// Returns an index into the stage's loopedSounds, or -1 for a kind without a loop; callers must
// test the sign before indexing.
int LoopedSoundOfKind(int kind)
{
    switch (kind) {
    case kKindBomb: return kLoopBomb;
    case kKindFlush: return kLoopFlush;
    case kKindRocket: return kLoopRocket;
    default: return -1;
    }
}

void LoopedSound::Start(CGame& stage)
{
    // The loop is shared by the birds of a kind, so a second start while it plays changes nothing
    // and does not layer the sound.
    if (channel)
        return;
    channel = stage.CreateLoopChannel(soundId);
    if (channel)
        channel->StartPlaying(true, false);
}

void LoopedSound::Stop()
{
    if (!channel)
        return;
    channel->MarkReleased();
    // Forgetting the channel lets the next Start ask for a new one. It also makes a repeated Stop
    // harmless, which StartFlightEffects relies on for the rocket.
    channel = nullptr;
}

SoundInstance* CGame::CreateLoopChannel(int id)
{
    if (!application || !application->soundManager)
        return nullptr;
    return application->soundManager->CreateChannel(id);
}

void CBird::ReleaseKindEffects()
{
    Release(emitter1);
    Release(emitter2);
    Release(emitter3);
    Release(emitter4);
    // The loop is found from the present kind, so effects have to be released before kind is
    // changed; otherwise the old kind's sound would play on. There is one loop per kind, so
    // releasing one bird silences it for the others too.
    const int loop = LoopedSoundOfKind(kind);
    if (loop >= 0 && gCurrentGame)
        gCurrentGame->loopedSounds[static_cast<size_t>(loop)].Stop();
}

void CBird::Update()
{
    if (state == kBirdInGun || state == kBirdFlying) {
        UpdateTweenLooks();
        return;
    }
    CGame* game = gCurrentGame;
    if (colour != kLeaderColour || state != kBirdOnPath || !game)
        return;
    // The spark runs along the fuse as the leader's frames go by: up the right side,
    // then back down the left.
    const MemoryImage* bomb = gStageImageRefs.bombLast;
    // Half the leader's frames go each way, and the minimum of 1 prevents a division by zero when
    // the image is absent. With 40 rows h is 20: frame 0 gives -pi/4, above and to the right,
    // frame 10 gives -pi/2, straight up, and frame 20 gives -3pi/4, above and to the left. Later
    // frames swing back.
    const int h = std::max(1, (bomb ? bomb->rows : 0) / 2);
    const float f = static_cast<float>(walkFrame);
    const float fh = static_cast<float>(h);
    const float angle =
        walkFrame < h ? -kPi / 4.0f - (kPi / 2.0f) * f / fh : (kPi / 2.0f) * (f - fh) / fh - 3.0f * kPi / 4.0f;
    const float px = x + offsetX + 25.0f * std::cos(angle);
    const float py = y + offsetY + 25.0f * std::sin(angle);
    // The emitter is created on the first tick that needs it and moved from then on. If none was
    // free the pointer is still null, so the next tick tries again.
    if (emitter1)
        MoveOrigin(emitter1, px, py);
    else
        emitter1 = StartEndless(&game->stageParticles, 70.0f, 7, Ring(px, py, 0.0f, 2.0f),
                                Ring(0.5f, -0.5f, 0.0f, 0.8f), 150, 150);
    if (emitter2)
        MoveOrigin(emitter2, px, py);
    else
        emitter2 = StartEndless(&game->stageParticles, 50.0f, 6, Point(px, py), Point(0.0f, 0.0f), 50, 0);
}

// The emitter pointers are overwritten without being released. Effects already attached must be
// detached first, or their endless emitters would run on with nobody to stop them.
void CBird::AttachKindEffects()
{
    float ox = 0.0f, oy = 0.0f;
    BoardOffset(ox, oy);
    const float bx = x + ox, by = y + oy;
    cParticleSystem* system = gParticleSystem;
    const int loop = LoopedSoundOfKind(kind);
    if (loop >= 0 && gCurrentGame)
        gCurrentGame->loopedSounds[static_cast<size_t>(loop)].Start(*gCurrentGame);
    switch (kind) {
    case kKindBomb:
        emitter1 = StartEndless(system, 70.0f, 7, Ring(bx, by, 0.0f, 2.0f), Ring(0.5f, -0.5f, 0.0f, 0.8f), 150, 150);
        // The sparks leave 16 units right of and above the bird's centre, and the second emitter
        // shares that spot so the two stay together.
        SetSpawnOffset(emitter1, 16.0f, -16.0f);
        emitter2 = StartEndless(system, 50.0f, 6, Point(bx, by), Point(0.0f, 0.0f), 50, 0);
        SetSpawnOffset(emitter2, 16.0f, -16.0f);
        break;
    case kKindFlush: {
        // Colour 6 takes its own pair of templates here, just as it gets its own branch in the
        // sparks and the glow of a colour change.
        const bool dark = colour == 6;
        emitter1 = StartEndless(system, 50.0f, dark ? 15 : 13, Ring(bx, by, 16.0f, 24.0f), Ring(0.0f, 0.0f, 0.0f, 1.0f),
                                300, 200);
        TintEmitter(emitter1, LightColour(colour));
        emitter2 = StartEndless(system, 25.0f, dark ? 16 : 14, Ring(bx, by, 16.0f, 24.0f), Ring(0.0f, 0.0f, 0.0f, 1.0f),
                                300, 200);
        TintEmitter(emitter2, LightColour(colour));
        break;
    }
    case kKindRocket:
        // The drift of 1.8 points down and the spawn point lies 16 below the centre, so the
        // exhaust leaves from under the rocket.
        emitter1 = StartEndless(system, 70.0f, 7, Ring(bx, by, 0.0f, 2.0f), Ring(0.0f, 1.8f, 0.0f, 0.6f), 200, 200);
        SetSpawnOffset(emitter1, 0.0f, 16.0f);
        emitter2 = StartEndless(system, 50.0f, 6, Point(bx, by), Point(0.0f, 0.0f), 50, 0);
        SetSpawnOffset(emitter2, 0.0f, 16.0f);
        break;
    case kKindWalker:
        emitter1 = StartEndless(system, 70.0f, 29, Ring(bx, by, 0.0f, 8.0f), Ring(0.0f, 0.0f, 0.0f, 1.0f), 200, 100);
        break;
    case kKindAxe:
        emitter1 = StartEndless(system, 50.0f, 29, Ring(bx, by, 0.0f, 1.0f), Ring(0.0f, 0.0f, 0.0f, 0.5f), 200, 100);
        break;
    default: break;
    }
}

// The colour change begins with sparks and a puff of dust in the new colour's light.
void CBird::StartRecolourSparks()
{
    CGame* game = gCurrentGame;
    if (!game)
        return;
    float ox = 0.0f, oy = 0.0f;
    BoardOffset(ox, oy);
    const cEmitterShape ring = RingShape(x + ox, y + oy, 8.0f);
    // StepRecolour calls this before it switches colour, so the new colour is still found only in
    // pendingColour.
    const Color light = LightColour(pendingColour);
    cParticleSystem* system = game->StageParticles();
    TintEmitter(StartEmitter(system, 120, 20.0f, pendingColour == 6 ? 22 : 21, ring, PointShape(0.0f, 0.0f), 500, 200),
                light);
    TintEmitter(StartEmitter(system, 0, 1.0f, 28, ring, SpeedRing(0.3f, 0.7f), 900, 100), light);
}

void CBird::StartFlightEffects()
{
    // Any kind's loop ends when the bird leaves the gun, but only the rocket exchanges its
    // emitters; the others carry theirs into flight.
    const int loop = LoopedSoundOfKind(kind);
    if (loop >= 0 && gCurrentGame)
        gCurrentGame->loopedSounds[static_cast<size_t>(loop)].Stop();
    if (kind != kKindRocket)
        return;
    // Must come before the assignments below, which would otherwise lose the only pointers to the
    // endless emitters from the gun.
    DetachEffects();
    float ox = 0.0f, oy = 0.0f;
    BoardOffset(ox, oy);
    const float bx = x + ox, by = y + oy;
    cParticleSystem* system = gParticleSystem;
    emitter3 = StartEndless(system, 50.0f, 12, Ring(bx, by, 0.0f, 16.0f), Ring(0.0f, 1.5f, 0.0f, 0.6f), 700, 0);
    SetSpawnOffset(emitter3, 0.0f, 16.0f);
    emitter2 = StartEndless(system, 50.0f, 11, Ring(bx, by, 0.0f, 8.0f), Ring(0.0f, 2.5f, 0.0f, 0.2f), 200, 200);
    SetSpawnOffset(emitter2, 0.0f, 16.0f);
    emitter1 = StartEndless(system, 80.0f, 8, Ring(bx, by, 0.0f, 32.0f), Ring(0.0f, 2.5f, 0.0f, 1.5f), 500, 500);
    SetSpawnOffset(emitter1, 0.0f, 16.0f);
    // The launch blast: two short puffs from under the gun, one to each side.
    if (system)
        for (const float side : {-2.0f, 2.0f})
            if (cEmitter* puff = system->FindFreeEmitter())
                puff->Start(300, 80.0f, Template(10), Ring(x, y + 70.0f, 0.0f, 12.0f), Ring(side, 0.0f, 0.0f, 0.5f),
                            1500, 500, 0);
}

void CBird::MoveEffects()
{
    // Update has already put the leader's two emitters on the fuse; moving them here would pull
    // them to the bird's centre.
    if (colour == kLeaderColour)
        return;
    float ox = 0.0f, oy = 0.0f;
    BoardOffset(ox, oy);
    const float px = x + ox, py = y + oy;
    for (cEmitter* emitter : {emitter1, emitter2, emitter3, emitter4})
        MoveOrigin(emitter, px, py);
    MoveTweens(px, py);
}

void CBird::MoveTweens(float px, float py)
{
    for (cTween* t : {tween1, tween2, tween3, tween4})
        if (t) {
            t->x = px;
            t->y = py;
        }
}

void CBird::Draw(Graphics& g)
{
    if (alpha == 0)
        return;
    const StageImages& im = gStageImageRefs;
    float ox = 0.0f, oy = 0.0f;
    BoardOffset(ox, oy);
    // While a bird slides, its picture is at the slide position although x and y already hold
    // another place.
    const float px = sliding ? slideX : x;
    const float py = sliding ? slideY : y;
    LazyTransform t;
    // The gun shows its birds at their target scale, so a new one grows from nothing.
    const bool inGun = state == kBirdInGun && kind != kKindAxe;
    const float sx = inGun ? targetScaleX : scaleX;
    const float sy = inGun ? targetScaleY : scaleY;
    // A bird at rest keeps the plain (and quicker) blits.
    if (sx != 1.0f || sy != 1.0f)
        t.Scale(sx, sy);
    if (kind == kKindAxe)
        return;
    // Special kinds are drawn and left before SaveState, so they take neither the tint nor the
    // alpha below and need no RestoreState. They also use x and y even while sliding is set.
    if (kind != kKindOrdinary) {
        MemoryImage* image = kind >= 0 && kind < 17 ? im.birdBonus[kind] : nullptr;
        if (kind == kKindWalker) {
            // The quarter turn is taken off because the walker's picture is unrotated at a heading
            // of pi/2, which is straight down.
            t.RotateRadians(pathAngle - kPi / 2.0f);
            DrawRow(g, image, walkFrame, t, x + ox, y + oy);
        } else {
            DrawRow(g, image, 0, t, x + ox, y + oy);
        }
        return;
    }
    g.SaveState();
    g.SetTintImages(true);
    const Color tint(tintRed, tintGreen, tintBlue, alpha);
    g.SetColor(tint);
    MemoryImage* rolled = ColourImage(im.birdHappM, colour);
    if (state == kBirdFlying) {
        g.SetColor(Color(255, 255, 255, 100));
        // A faint copy trails the shot by one and a half ticks of its velocity: with vy = -10 it
        // is drawn 15 below. It goes first so that the bird covers it, and the tint must be set
        // again afterwards.
        DrawRow(g, rolled, 0, t, x - 1.5f * vx + ox, y - 1.5f * vy + oy);
        g.SetColor(tint);
        DrawRow(g, rolled, 0, t, px + ox, py + oy);
    } else if (state == kBirdInGun) {
        DrawRow(g, rolled, 0, t, px + ox, py + oy);
    } else if (state == kBirdOnPath && colour == kLeaderColour) {
        DrawRow(g, im.bombLast, walkFrame, t, px + ox + offsetX, py + oy + offsetY);
    } else if (state == kBirdOnPath) {
        MemoryImage* image = nullptr;
        // Walking, forward and backward poses follow the distance walked; the turning and sitting
        // poses replace this row with poseFrame, which counts ticks.
        int row = walkFrame;
        bool mirror = false;
        float angle = 0.0f;
        bool rotate = false;
        switch (pose) {
        case kPoseWalk:
            image = ColourImage(im.birdW, colour);
            mirror = true;
            rotate = true;
            angle = walkAngle;
            break;
        case kPoseTurnToForward:
        case kPoseTurnBackFromForward:
            image = ColourImage(im.birdInFw, colour);
            row = poseFrame;
            mirror = rotate = true;
            angle = drawnAngle;
            break;
        case kPoseForward: image = ColourImage(im.birdFw, colour); break;
        case kPoseTurnToBackward:
        case kPoseTurnBackFromBackward:
            image = ColourImage(im.birdInBw, colour);
            row = poseFrame;
            mirror = rotate = true;
            angle = drawnAngle;
            break;
        case kPoseBackward: image = ColourImage(im.birdBw, colour); break;
        case kPoseSitDown:
        case kPoseStandUp:
            image = ColourImage(im.birdInS, colour);
            row = poseFrame;
            mirror = rotate = true;
            angle = walkAngle;
            break;
        case kPoseSit:
            image = ColourImage(im.birdS, colour);
            row = poseFrame;
            // A bird that sat down from walking keeps the tilt of the path, while one that was in
            // the forward pose sits upright.
            rotate = poseAfterSit == 0;
            angle = walkAngle;
            break;
        default: break;
        }
        if (mirror && mirrored)
            t.Scale(-scaleX, scaleY);
        // A flip and a rotation cannot be exchanged: with the rotation first, a mirrored bird
        // would lean the other way.
        if (rotate)
            t.RotateRadians(angle);
        DrawRow(g, image, row, t, px + ox, py + oy);
        // Drawn after the bird so that the glow lies over it and hides the moment the colour
        // changes. It alters the colour and relies on the RestoreState below.
        DrawRecolourGlow(g, px + ox, py + oy);
    }
    g.RestoreState();
}

void CBird::DrawRecolourGlow(Graphics& g, float px, float py)
{
    if (pendingColour == -1 || recolourTicks <= 0)
        return;
    const float t = static_cast<float>(40 - recolourTicks) / 40.0f;
    // The glow takes the first 60 percent of the change, recolourTicks 39 down to 17. It peaks at
    // 28, where t = 0.3 and u = 0.5, and is still partly visible when the colour switches on the
    // step from 20 to 19.
    if (!(t > 0.0f && t < 0.6f))
        return;
    const float u = t / 0.6f;
    const float wave = std::sin(u * kPi);
    const StageImages& im = gStageImageRefs;
    const int spotWidth = im.glowSpot ? std::max(1, im.glowSpot->GetWidth()) : 1;
    // Dividing by the width of glowSpot makes the size independent of the art: the spot starts
    // close to 170 across and shrinks towards 120.
    const float size = (170.0f - 50.0f * u) / static_cast<float>(spotWidth);
    LazyTransform glow;
    glow.Scale(size, size);
    // Additive drawing can't darken anything, so the dark spot is blended normally and fades
    // through its alpha.
    if (pendingColour == 6) {
        g.SetColor(Color(0, 0, 0, static_cast<int>(std::lround(255.0f * wave))));
        g.DrawImageWithTransform(im.darkSpot, glow, px, py, true);
        return;
    }
    const Color light = LightColour(pendingColour);
    // In additive mode the brightness itself carries the fade. Adding 80 lifts dark channels and
    // the minimum caps bright ones: 200 gives 280, cut to 255, at the peak and 140 when wave is
    // 0.5.
    auto channel = [wave](int c) { return std::min(255, static_cast<int>(std::lround((c + 80) * wave))); };
    g.SetDrawMode(kDrawModeAdditive);
    g.SetColor(Color(channel(light.red), channel(light.green), channel(light.blue)));
    g.DrawImageWithTransform(im.glowSpot, glow, px, py, true);
    g.SetDrawMode(kDrawModeNormal);
}

}  // namespace Lumo
