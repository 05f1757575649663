// The particle effects the stage starts at birds and points (bursts, the flush,
// explosions and blasts, the line blast, the rainbow, the vanish, sparkles and
// fireworks), and the stage's effect pools: their level start, step and draw.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/ColorFromHsl.h"
#include "core/MersenneTwister.h"
#include "game/app/GameBindings.h"
#include "game/core/GameUtilities.h"
#include "game/effects/Effect.h"
#include "game/effects/Fireworks.h"
#include "game/stage/Game.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

namespace {

constexpr float kPi = 3.14159265358979f;
// Two tween pools of this size are created. AttachEffects takes four tweens per bird from
// tweenPool2, so 25 birds use it up; after that FindFree has none to give and the marks are left
// out.
constexpr int kTweenPoolSize = 100;
constexpr int kBeamPoolSize = 100;
constexpr int kTrailPoolSize = 32;

// What a trail asks of the stage: the skull's trail marks a chain bird as the carrier,
// a burst's trail adds its points to the bar.
class StageTrailHost final : public TrailHost {
public:
    explicit StageTrailHost(CGame& game) : game(game) {}
    CBird* PickTrailTarget() override { return game.PickBonusTarget(); }
    CBird* CheckTrailTarget(CBird* bird) override { return game.CheckBonusTarget(bird); }
    void TrailStruck(CBird* bird) override { game.SetBonusCarrier(bird); }
    void TrailArrived(int points) override { game.AddBonusBarPoints(points); }

private:
    // Borrowed, not owned. A host is built on the stack for a single Launch or Update call, so it
    // holds nothing between steps.
    CGame& game;
};

// The explosion of a leader and the blast of a bomb: dust, cloud and sparks rising
// from the point, and one cloud flash.
void Explosion(float x, float y, float dustRate, float sparkRate, float dustLift, float sparkLift, int startTime)
{
    cParticleSystem* ps = gParticleSystem;
    StartEmitter(ps, 120, dustRate, 3, RingShape(x, y, 8.0f), SpeedRing(0.0f, 1.0f, 0.0f, dustLift), 800, 200,
                 startTime);
    StartEmitter(ps, 200, dustRate, 1, RingShape(x, y, 8.0f), SpeedRing(0.0f, 1.0f, 0.0f, dustLift), 800, 200,
                 startTime);
    StartEmitter(ps, 120, sparkRate, 2, RingShape(x, y, 32.0f), SpeedRing(1.0f, 3.0f, 0.0f, sparkLift), 800, 200,
                 startTime);
    StartEmitter(ps, 0, 1.0f, 0, PointShape(x, y), PointShape(0.0f, 0.0f), 200, 0, startTime);
}

// Particles rushing inward from a ring around the point in six tints, then sparks and
// a flash.
void Implosion(float x, float y, int slotA, int slotB, int lifeBase, int flashLife)
{
    // Rows 0 to 5 go to the six slotA emitters and row 6 to the slotB one; the columns fill
    // tintRange[0] to tintRange[2]. The row count has to match the loop below.
    static constexpr float kTintRanges[7][3] = {{0, -1, -1}, {-1, 0, -1}, {-1, -1, 0}, {0, 0, -1},
                                                {-1, 0, 0},  {0, -1, 0},  {-1, -1, -1}};
    // The negative speeds, -10 to -14, are what pull the particles toward the centre. FlushEffect
    // passes 8 to 12 to the same shape and its particles fly outward.
    const cEmitterShape fan = FanShape(x, y, 100.0f, 200.0f, -10.0f, -14.0f, 0.0f, 6.28f);
    for (int i = 0; i < 7; ++i) {
        cEmitter* e = StartEmitter(gParticleSystem, 0, i < 6 ? 30.0f : 50.0f, i < 6 ? slotA : slotB, fan,
                                   PointShape(0.0f, 0.0f), lifeBase, 500);
        // StartEmitter can return null, and then only this tint is lost; the remaining emitters
        // are still tried.
        if (e)
            for (int c = 0; c < 3; ++c)
                e->tintRange[c] = kTintRanges[i][c];
    }
    StartEmitter(gParticleSystem, 0, 1.0f, 0, PointShape(x, y), PointShape(0.0f, 0.0f), flashLife, 0);
}

}  // namespace

// Four tinted emitters at the bird, then points for the trail being gathered. A bird in the shade
// shows no burst and adds nothing to the trail.
void CGame::BurstEffect(CBird* bird)
{
    if (bird == nullptr || bird->inShade)
        return;
    const float x = bird->x, y = bird->y;
    // The clamped index is used for both gBirdColors and LightColour, so a colour outside the
    // table cannot read past it.
    const int c = ClampColourIndex(bird->colour);
    cParticleSystem* ps = StageParticles();
    TintEmitter(StartEmitter(ps, 0, 8.0f, 41, RingShape(x, y, 16.0f), SpeedRing(0.0f, 1.5f), 800, 500), gBirdColors[c]);
    TintEmitter(StartEmitter(ps, 0, 8.0f, 42, RingShape(x, y, 16.0f), SpeedRing(0.0f, 1.5f), 800, 500), gBirdColors[c]);
    TintEmitter(StartEmitter(ps, 200, 30.0f, 44, RingShape(x, y, 16.0f), SpeedRing(0.0f, 0.2f), 400, 300),
                LightColour(c));
    TintEmitter(StartEmitter(ps, 0, 1.0f, 43, PointShape(x, y), PointShape(0.0f, 0.0f), 250, 0), LightColour(c));
    // Trail points are gathered only while kinds are on offer, the trail is open and the pool has
    // a current trail; otherwise the burst is purely visual.
    if (offeredKinds.empty() || !trailOpen || trailPool.current == nullptr)
        return;
    // Each burst bird adds its position five times, so a group of three makes 15 AddPoint calls.
    for (int i = 0; i < 5; ++i)
        trailPool.current->AddPoint(x, y, LightColour(c));
}

void CGame::GiveTrailPoints(int points) { trailPool.SetPoints(points); }

void CGame::LaunchTrail()
{
    StageTrailHost host(*this);
    trailPool.Launch(host);
}

void CGame::FlushEffect(CBird* bird, int colour)
{
    if (bird == nullptr)
        return;
    // Colour 6 has its own pair of particle slots, 26 and 27 instead of 23 and 24. The single
    // flash in slot 25 is shared by all colours and stays untinted.
    const bool dark = colour == 6;
    const cEmitterShape fan = FanShape(bird->x, bird->y, 0.0f, 16.0f, 8.0f, 12.0f, 0.0f, 6.28f);
    TintEmitter(StartEmitter(gParticleSystem, 0, 100.0f, dark ? 26 : 23, fan, PointShape(0.0f, 0.0f), 500, 0),
                LightColour(colour));
    TintEmitter(StartEmitter(gParticleSystem, 0, 50.0f, dark ? 27 : 24, fan, PointShape(0.0f, 0.0f), 500, 0),
                LightColour(colour));
    StartEmitter(gParticleSystem, 0, 1.0f, 25, PointShape(bird->x, bird->y), PointShape(0.0f, 0.0f), 500, 0);
}

void CGame::ExplosionEffect(CBird* bird)
{
    if (bird)
        Explosion(bird->x, bird->y, 20.0f, 150.0f, -1.5f, -1.5f, 0);
}

// Denser than ExplosionEffect (30 against 20 for dust, 200 against 150 for sparks), with less lift
// on the dust and none on the sparks.
void CGame::BlastEffect(float x, float y) { Explosion(x, y, 30.0f, 200.0f, -1.1f, 0.0f, 0); }

void CGame::LineBlastEffect(float x, float y)
{
    x = std::clamp(x, 0.0f, 799.0f);
    const int n = static_cast<int>(std::floor(x / 50.0f));
    for (int k = 0; k < 15; ++k) {
        if (k == n) {
            Explosion(x, y, 30.0f, 200.0f, -2.0f, -3.0f, 0);
            continue;
        }
        // Two separate statements fix the order of the draws; inside one argument list the order
        // would be unspecified and the same seed could give another picture.
        const float u = ParticleUnitRandom();
        const float v = ParticleUnitRandom();
        // Each column is 50 wide and its puff is jittered inside it: for k = 3, cx lies between
        // 162 and 187, and cy up to 50 above y.
        const float cx = 12.0f + 50.0f * static_cast<float>(k) + 25.0f * u, cy = y - 50.0f * v;
        // The delay grows with the distance from the struck column, so the blast runs outward both
        // ways. For x = 230, n is 4: columns 3 and 5 start at 50, column 0 at 200 and column 14 at
        // 500.
        const int start = 50 * std::abs(k - n);
        StartEmitter(gParticleSystem, 2000, 5.0f, 35, RingShape(cx, cy, 8.0f), SpeedRing(0.0f, 1.5f, 0.0f, -3.0f), 800,
                     200, start);
        StartEmitter(gParticleSystem, 2000, 5.0f, 36, RingShape(cx, cy, 8.0f), SpeedRing(0.0f, 1.5f, 0.0f, -3.0f), 800,
                     200, start);
        StartEmitter(gParticleSystem, 2000, 15.0f, 37, RingShape(cx, cy, 32.0f), SpeedRing(1.0f, 3.0f, 0.0f, -3.0f),
                     800, 200, start);
    }
}

void CGame::RainbowBurstEffect(float x, float y) { Implosion(x, y, 33, 34, 700, 150); }

void CGame::VanishEffect(CBird* bird)
{
    if (bird)
        Implosion(bird->x, bird->y, 55, 56, 1000, 150);
}

void CGame::SparkleEffect(float x, float y)
{
    StartEmitter(gParticleSystem, 0, 1.0f, 19, PointShape(x, y), PointShape(0.0f, 0.0f), 300, 0);
    StartEmitter(gParticleSystem, 100, 300.0f, 17, RingShape(x, y, 24.0f), SpeedRing(0.0f, 1.5f, 0.0f, -2.0f), 500,
                 200);
    StartEmitter(gParticleSystem, 100, 100.0f, 18, RingShape(x, y, 24.0f), SpeedRing(0.0f, 1.5f, 0.0f, -2.0f), 500,
                 200);
}

void CGame::FireworkEffect(float x, float y)
{
    PlaySound(SOUND_FIREWORK);
    // The cast to unsigned comes before the remainder, so a negative random number still gives a
    // hue from 0 to 254.
    const Color tint(
        static_cast<int>(ColorFromHsl(static_cast<int>(static_cast<uint32_t>(RandomNext()) % 255), 255, 127)));
    // The sound and the hue draw come before this test, so both happen even without a particle
    // system.
    if (gParticleSystem)
        StartFirework(*gParticleSystem, x, y, tint);
}

void CGame::ResetItemsAndEffects()
{
    // tweenPool1 stands for all four pools: while it is empty they are created together, and later
    // level starts only clear them. A new pool must be created in this block too.
    if (tweenPool1.tweens.empty()) {
        tweenPool1.Create(kTweenPoolSize);
        tweenPool2.Create(kTweenPoolSize);
        beamPool.Create(kBeamPoolSize);
        trailPool.Create(kTrailPoolSize);
    }
    StopTrackGlow();
    for (FlyingItem& item : flyingItems)
        ReleaseFlyingItem(item);
    for (SmallBird& b : smallBirds)
        b.active = 0;
    tweenPool1.Clear();
    tweenPool2.Clear();
    beamPool.Clear();
    // The bolt beams live outside beamPool, so clearing the pool does not reach them. They are
    // likewise stepped and drawn by loops of their own.
    for (cBeam& b : boltBeams)
        b.alive = 0;
    trailPool.Clear();
    trailOpen = 0;
    // Each flight carries its two emitters itself, so they have to be switched off along with its
    // state.
    for (cHomingSprite& flight : badgeFlights) {
        flight.state = 0;
        flight.emitters[0].alive = flight.emitters[1].alive = 0;
    }
    helperUsed.fill(0);
    brothersRun.second = brothersShake.second = brothersKill.second = 0;
    colourBombRun.second = colourBombStrike.second = 0;
    gSkullEffect.running = 0;
    Rect panel;
    GetCommonRect(panel, "game_plashka");
    // Without the bank's panel the items bounce on the screen's bottom edge.
    panelTop = panel.height > 0 ? panel.y : 600;
}

void CGame::StepEffectPools()
{
    beamPool.Update();
    for (cBeam& b : boltBeams)
        if (b.alive)
            b.Update();
    // The trails call back into the stage during this Update, so the bonus carrier and the bar's
    // points can change in the middle of the step.
    StageTrailHost host(*this);
    trailPool.Update(host);
    tweenPool1.Update();
    tweenPool2.Update();
    // Both particle systems step right after this, in StepParticles.
    gSkullEffect.Update(TickCount());
}

void CGame::DrawEffects(Graphics* g)
{
    if (!g)
        return;
    // Later calls paint over earlier ones: beams, trails, particles, then the tweens of
    // tweenPool1. tweenPool2 is left to DrawPathTweens, so the caller can put the path marks on
    // another layer.
    beamPool.Draw(*g);
    trailPool.Draw(*g);
    if (gParticleSystem)
        gParticleSystem->Draw(*g);
    tweenPool1.Draw(*g);
}

void CGame::DrawFlashPool(Graphics* g)
{
    // The colour bomb's two bolts, under the victory veil.
    if (g)
        for (cBeam& b : boltBeams)
            if (b.alive)
                b.Draw(*g);
}

void CGame::DrawPathTweens(Graphics* g)
{
    if (g)
        tweenPool2.Draw(*g);
}

}  // namespace Lumo

namespace Lumo {

namespace {

int RandomHue() { return static_cast<int>(static_cast<uint32_t>(RandomNext()) % 255); }

}  // namespace

void CBird::UpdateTweenLooks()
{
    CGame* game = gCurrentGame;
    if (game == nullptr)
        return;
    // The stage's shake is added here, so the glows move together with the shaken picture.
    const float px = x + static_cast<float>(game->shakeX), py = y + static_cast<float>(game->shakeY);
    if (state == kBirdInGun || state == kBirdFlying) {
        if (kind == kKindRainbow) {
            for (int i = 0; i < 4; ++i) {
                // A reference to the bird's own slot, so a tween found below is remembered and
                // reused on the next call.
                cTween*& t = i == 0 ? tween1 : i == 1 ? tween2 : i == 2 ? tween3 : tween4;
                if (t == nullptr)
                    t = game->tweenPool1.FindFree();
                // With the pool used up this ray is skipped, and the search is repeated on the
                // next call.
                if (t == nullptr)
                    continue;
                if (!t->Running()) {
                    // Even slots turn forward by half a circle and odd ones backward. With r = 1
                    // they run from 1 to about 4.14 and from -1 to about -4.14, so the rays cross.
                    const float r = ParticleUnitRandom() * 2.0f * kPi;
                    const float from = i % 2 == 0 ? r : -r;
                    const float to = i % 2 == 0 ? r + kPi : -r - kPi;
                    const int start[4] = {RandomHue(), 255, 120, 160};
                    const int end[4] = {RandomHue(), 255, 120, 0};
                    t->Start(game->GetCommonImage("rainbow_rays"), px, py, 500, from, to, 64.0f, 128.0f, start, end,
                             true, true);
                } else if (t->time % t->duration >= t->duration - 10) {
                    // Reached in the last 10 units of a round, 490 to 499 of 500, so the hue
                    // changes close to the round's end and not in the middle of a fade.
                    t->SetColorTarget(RandomHue(), 255, 120, 160);
                }
            }
        } else if ((kind == kKindFlush || kind == kKindAxe) && !(tween1 && tween1->Running())) {
            // A fired shot keeps the pointer of the gun bird's glow, which the gun let go.
            if (tween1 == nullptr)
                tween1 = game->tweenPool1.FindFree();
            if (tween1) {
                // These values serve the axe, whose glow keeps one look throughout. For a flush
                // both arrays are overwritten with the bird's colour, alpha going from 128 to 255.
                int from[4] = {0, 0, 255, 255}, to[4] = {0, 0, 255, 255};
                if (kind == kKindFlush) {
                    GlowHsla(colour, 128, from);
                    GlowHsla(colour, 255, to);
                }
                tween1->Start(game->GetCommonImage("glow_spot"), px, py, kind == kKindFlush ? 300 : 150, 0.0f, 0.0f,
                              64.0f, 32.0f, from, to, true, false);
            }
        }
    }
    // Done in every state, so the marks AttachEffects placed follow the bird as well.
    for (cTween* t : {tween1, tween2, tween3, tween4})
        if (t) {
            t->x = px;
            t->y = py;
        }
}

// Gives the bird four mark tweens from tweenPool2, overwriting whatever its slots held. They start
// at the unshaken position; UpdateTweenLooks moves them from then on.
void CBird::AttachEffects()
{
    CGame* game = gCurrentGame;
    if (game == nullptr)
        return;
    struct Mark {
        float endAngle, sizeBase, sizeAmplitude;
        int fromAlpha, toAlpha;
    };
    // The marks form two pairs turning in opposite directions, by a quarter circle and by 18
    // degrees.
    static constexpr Mark kMarks[4] = {{kPi / 2.0f, 500.0f, -500.0f, 16, 200},
                                       {-kPi / 2.0f, 600.0f, -600.0f, 255, 16},
                                       {kPi / 10.0f, 0.0f, 180.0f, 128, 16},
                                       {-kPi / 10.0f, 0.0f, 150.0f, 16, 128}};
    MemoryImage* image = game->GetCommonImage("mark_glow");
    cTween** slots[4] = {&tween1, &tween2, &tween3, &tween4};
    for (int i = 0; i < 4; ++i) {
        // A null result is stored too, so a slot never keeps an older tween and UpdateTweenLooks
        // skips it.
        cTween* t = game->tweenPool2.FindFree();
        *slots[i] = t;
        if (t == nullptr)
            continue;
        int from[4], to[4];
        GlowHsla(colour, kMarks[i].fromAlpha, from);
        GlowHsla(colour, kMarks[i].toAlpha, to);
        t->Start(image, x, y, 500, 0.0f, kMarks[i].endAngle, kMarks[i].sizeBase, kMarks[i].sizeAmplitude, from, to,
                 true, true);
    }
}

}  // namespace Lumo
