// The stage's 40 flying items (spawned from birds that leave a chain, moved, bounced
// and caught by the gun) and the 5 small birds of missed shots.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/MersenneTwister.h"
#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"
#include "game/core/GameUtilities.h"
#include "game/stage/Game.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

namespace {

// Birds leaving a chain are turned into a SpawnRequest, which SpawnItems spreads over free slots
// of flyingItems, one item per slot. StepFlyingItems then advances every used slot, and an item's
// kind decides how it moves, fades, changes into another kind and what a catch by the gun pays.
// Items borrow emitters and tweens from shared pools, so a slot has to be given up through
// ReleaseFlyingItem, which also forgets the introduced bonus. Missed-shot birds are a separate,
// simpler array with their own start, step and draw methods.
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kScreenWidth = 800.0f, kScreenHeight = 600.0f;
constexpr float kCatchHalfWidth = 50.0f, kCatchHalfHeight = 27.0f;

uint32_t Next() { return static_cast<uint32_t>(RandomNext()); }

// Shifts the position shape by the difference between the wanted place and its p1 and p2, so the
// rest of the shape keeps its size. The alive test matters because an item can hold a pointer to
// an emitter of limited duration that has already ended.
void MoveEmitterTo(cEmitter* emitter, float x, float y)
{
    if (emitter && emitter->alive) {
        emitter->position.Translate(x - emitter->position.p1, y - emitter->position.p2);
    }
}

// Never returns less than 1, so callers can divide a height by it or take a remainder even when
// the picture is missing or has no rows.
int FrameCount(const MemoryImage* image) { return image && image->rows > 0 ? image->rows : 1; }

}  // namespace

// Draws from offeredKinds and remembers the result in lastBonusKind, so that two bonuses in a row
// differ whenever there is a choice. An empty list gives kNoBonusKind and leaves the memory
// untouched.
int CGame::PickBonusKind()
{
    const int n = static_cast<int>(offeredKinds.size());
    if (n == 0)
        return kNoBonusKind;
    // A single offered kind must return here: once it had been given, the loop below that rejects
    // the last kind would never end.
    if (n == 1) {
        lastBonusKind = offeredKinds[0];
        return lastBonusKind;
    }
    // Kinds 0 to 2 are drawn again up to twice. With ten equally likely kinds 0 to 9, one of these
    // survives three draws with a chance of 0.3 * 0.3 * 0.3, or 2.7 percent, instead of 30.
    int kind = offeredKinds[static_cast<size_t>(GameRandom(static_cast<uint32_t>(n)))];
    // The stop, slow and back bonuses come up less often.
    for (int redraw = 0; redraw < 2 && kind < 3; ++redraw)
        kind = offeredKinds[static_cast<size_t>(GameRandom(static_cast<uint32_t>(n)))];
    // Ends only if the list holds a kind other than the last one. These draws skip the rule above,
    // so a kind below 3 can still come out here.
    while (kind == lastBonusKind)
        kind = offeredKinds[static_cast<size_t>(GameRandom(static_cast<uint32_t>(n)))];
    lastBonusKind = kind;
    return kind;
}

// Stops the effects as well as freeing the slot: the endless glows and emitters would otherwise
// stay on screen with nothing moving them. The pointers are cleared so that the slot's next user
// cannot stop effects that by then belong to another item.
void CGame::ReleaseFlyingItem(FlyingItem& item)
{
    for (cEmitter** e : {&item.emitter1, &item.emitter2, &item.emitter3}) {
        if (*e)
            (*e)->alive = 0;
        *e = nullptr;
    }
    for (cTween** t : {&item.tween1, &item.tween2, &item.tween3, &item.tween4}) {
        if (*t)
            (*t)->state = 0;
        *t = nullptr;
    }
    item.state = kItemFree;
    // introducedItem is an index into flyingItems, so it must be dropped with its slot, or
    // IntroducedBonusItem would report the position of whatever item comes next.
    if (introducedItem >= 0 && &item == &flyingItems[static_cast<size_t>(introducedItem)])
        introducedItem = -1;
}

// Takes slot 0 whether or not it is in use, unlike SpawnItems, which looks for a free one. Kinds
// outside 0 to 9 are ignored.
void CGame::ThrowIntroducedBonus(int kind)
{
    if (kind < 0 || kind > 9)
        return;
    FlyingItem& item = flyingItems[0];
    // A second press throws it again from the start: whatever the slot held goes.
    ReleaseFlyingItem(item);
    char name[32];
    std::snprintf(name, sizeof name, "bird_bonus%d", kind);
    item.image = GetCommonImage(name);
    item.kind = kind;
    item.state = kItemFlying;
    item.frameWidth = item.image ? item.image->GetWidth() / std::max(1, item.image->columns) : 0;
    item.frameHeight = item.image ? item.image->GetHeight() / FrameCount(item.image) : 0;
    item.frame = static_cast<int>(Next() % static_cast<uint32_t>(FrameCount(item.image)));
    // From the dialog's picture, up and mostly to the left.
    item.x = 263.0f;
    item.y = 272.0f;
    item.vx = GameRandomFloatMilli(2.2f, -4.7f);
    item.vy = GameRandomFloatMilli(-2.2f, -5.5f);
    item.ax = 0.01f;
    item.ay = 0.07f;
    item.alpha = 255;
    item.angle = item.spin = 0.0f;
    item.transform.Reset();
    // Set after the release above, which resets it to -1 when slot 0 already held an introduced
    // bonus.
    introducedItem = 0;
}

// Gives the current centre of the introduced bonus. When it returns false, x and y are left as the
// caller had them.
bool CGame::IntroducedBonusItem(float& x, float& y) const
{
    if (introducedItem < 0)
        return false;
    const FlyingItem& item = flyingItems[static_cast<size_t>(introducedItem)];
    x = item.x;
    y = item.y;
    return true;
}

// Each free slot serves one part of the request, in the order treasures, bonus, falling leader,
// bird flying off. A part is counted down or cleared once served, and the first pass with nothing
// left returns. If the slots run out first, the remainder is silently dropped.
void CGame::SpawnItems(CBird* bird, SpawnRequest request)
{
    if (bird == nullptr)
        return;
    const GameSettings& s = gGameSettings;
    char name[32];
    for (FlyingItem& item : flyingItems) {
        if (item.state != kItemFree)
            continue;
        if (request.treasures > 0) {
            static const char* const kTreasures[4] = {"coin", "diamond_sm", "diamond_md", "diamond_bg"};
            item.image = GetCommonImage(kTreasures[GameRandom(4)]);
            item.kind = kItemTreasure;
            --request.treasures;
        } else if (request.bonus) {
            PlaySound(SOUND_ELEM_BONUS);
            const int kind = PickBonusKind();
            // The slot's state has not been set yet, so returning here leaves it free.
            if (kind == kNoBonusKind)
                return;
            std::snprintf(name, sizeof name, "bird_bonus%d", kind);
            item.image = GetCommonImage(name);
            item.kind = kind;
            item.colour = bird->colour;
            request.bonus = 0;
            MemoryImage* mark = GetCommonImage("mark_glow");
            static constexpr int kWhite[4] = {0, 0, 255, 64};
            int glow[4];
            GlowHsla(item.colour, 64, glow);
            // Two glows turn against each other, a white one of size 180 and a smaller one in the
            // bird's colour, each by pi/10, or 18 degrees, over its duration. Both are endless and
            // last until the item is released. StepFlyingItem keeps them on the icon.
            if ((item.tween1 = tweenPool2.FindFree()))
                item.tween1->Start(mark, bird->x, bird->y, 500, 0.0f, kPi / 10.0f, 180.0f, 0.0f, kWhite, kWhite, true,
                                   true);
            if ((item.tween2 = tweenPool2.FindFree()))
                item.tween2->Start(mark, bird->x, bird->y, 500, 0.0f, -kPi / 10.0f, 150.0f, 0.0f, glow, glow, true,
                                   true);
        } else if (request.falling) {
            item.kind = kItemFallingLeader;
            item.image = GetCommonImage("bomb_last");
            item.state = kItemFlying;
            item.x = bird->x;
            item.y = bird->y;
            item.vx = item.vy = 0.0f;
            item.ax = 0.0f;
            item.ay = 0.15f;
            item.frame = 0;
            item.alpha = 254;
            item.frameWidth = item.image ? item.image->GetWidth() / std::max(1, item.image->columns) : 0;
            item.frameHeight = item.image ? item.image->GetHeight() / FrameCount(item.image) : 0;
            request.falling = 0;
            // Skips the shared code after the branches, which would replace this straight drop
            // with a random throw.
            continue;
        } else if (request.flyOff) {
            const int colour = ClampColourIndex(bird->colour);
            std::snprintf(name, sizeof name, "bird%d_happ_m", colour);
            item.kind = kItemKnockedOut;
            item.state = kItemFlying;
            item.image = GetCommonImage(name);
            item.x = bird->x;
            item.y = bird->y;
            item.colour = bird->colour;
            float sx = bird->slideX, sy = bird->slideY;
            // Without a slide there is no direction to fly in, so a point below the bird is
            // invented, to its right one time in three and otherwise to its left. The bird flies
            // away from that point, hence upwards.
            if (sx == bird->x && sy == bird->y) {
                if (Next() % 3 == 1)
                    sx = bird->x + 1.0f + static_cast<float>(Next() % 30);
                else
                    sx = bird->x - 1.0f - static_cast<float>(Next() % 30);
                sy = bird->y + 1.0f + static_cast<float>(Next() % 30);
            }
            float dx = bird->x - sx, dy = bird->y - sy;
            // The direction becomes 4 long, then 6 after the factor 1.5, and each axis is limited
            // separately. A bird sent straight up gets vy -6, cut to -3.85; a slanted flight can
            // change its angle through these limits.
            ScaleToLength(dx, dy, 4.0f);
            item.vx = std::clamp(1.5f * dx, -3.5f, 3.5f);
            item.vy = std::clamp(1.5f * dy, -3.85f, 3.85f);
            item.ax = 0.01f;
            item.ay = 0.15f;
            item.alpha = 250;
            item.frame = 0;
            item.angle = 0.0f;
            item.spin = 0.0f;
            item.transform.Reset();
            item.frameWidth = item.image ? item.image->GetWidth() / std::max(1, item.image->columns) : 0;
            item.frameHeight = item.image ? item.image->GetHeight() / FrameCount(item.image) : 0;
            const int r = request.removal;
            // These removals use the tumbling picture and a spin. Other removals keep the plain
            // knocked-out bird, which is drawn without a transform and fades as it flies.
            if (r == kRemoveKnockedOut || r == kRemoveBlast || r == kRemoveColourBomb || r == kRemoveRocket ||
                r == kRemoveEaten || r == kRemoveExplosionBackward) {
                std::snprintf(name, sizeof name, "bird%d_w", colour);
                item.image = GetCommonImage(name);
                // Between 0.025 and just under 0.05 of pi per step, about 4.5 to 9 degrees, so a
                // full turn takes 80 to 40 steps. The sign is then chosen at random.
                item.spin = (0.025f + 0.025f * static_cast<float>(Next() % 1000) / 1000.0f) * kPi;
                if (Next() % 100 > 50)
                    item.spin = -item.spin;
                if (r == kRemoveKnockedOut) {
                    item.kind = kItemSpinning;
                } else if (r == kRemoveColourBomb) {
                    item.kind = kItemThrown;
                    const bool dark = bird->colour == 6;
                    item.emitter1 = StartEmitter(gParticleSystem, -1, 50.0f, dark ? 15 : 13,
                                                 RingShape(item.x, item.y, 16.0f), PointShape(0.0f, 0.0f), 300, 200);
                    item.emitter2 = StartEmitter(gParticleSystem, -1, 25.0f, dark ? 16 : 14,
                                                 RingShape(item.x, item.y, 8.0f), SpeedRing(0.0f, 0.5f), 300, 200);
                    TintEmitter(item.emitter1, LightColour(bird->colour));
                    TintEmitter(item.emitter2, LightColour(bird->colour));
                } else {
                    item.kind = kItemThrown;
                    // This emitter is endless and needs the release to stop it, while the second
                    // runs for a limited duration and may end before the bird does.
                    item.emitter1 = StartEmitter(gParticleSystem, -1, 100.0f, 5, RingShape(item.x, item.y, 8.0f),
                                                 SpeedRing(0.0f, 1.0f), 200, 200);
                    item.emitter2 = StartEmitter(gParticleSystem, 500, 50.0f, 4, RingShape(item.x, item.y, 8.0f),
                                                 SpeedRing(0.0f, 1.0f), 300, 100, 200);
                }
            }
            request.flyOff = 0;
            continue;
        } else {
            return;
        }
        // A treasure or a bonus icon.
        item.state = kItemFlying;
        // Treasures thrown while victoryState is 1 use their own speed ranges; bonus icons always
        // use the ordinary ones.
        const bool victory = item.kind == kItemTreasure && victoryState == 1;
        item.frameWidth = item.image ? item.image->GetWidth() / std::max(1, item.image->columns) : 0;
        item.frameHeight = item.image ? item.image->GetHeight() / FrameCount(item.image) : 0;
        item.frame = static_cast<int>(Next() % static_cast<uint32_t>(FrameCount(item.image)));
        item.x = bird->x;
        item.y = bird->y;
        item.vx = victory ? GameRandomFloat(s.victory_treasure_vx_min, s.victory_treasure_vx_max)
                          : GameRandomFloat(s.treasure_vx_min, s.treasure_vx_max);
        if (Next() % 100 < 50)
            item.vx = -item.vx;
        item.vy = victory ? GameRandomFloat(s.victory_treasure_vy_min, s.victory_treasure_vy_max)
                          : GameRandomFloat(s.treasure_vy_min, s.treasure_vy_max);
        item.ax = GameRandomFloat(s.treasure_ax_min, s.treasure_ax_max);
        // The sign decides more than direction: StepFlyingItem subtracts ax from the sideways
        // speed, so a positive value slows the item and a negative one speeds it up the way it is
        // going.
        if (Next() % 100 < 50)
            item.ax = -item.ax;
        item.ay = GameRandomFloat(s.treasure_ay_min, s.treasure_ay_max);
        item.alpha = 255;
        item.angle = item.spin = 0.0f;
        item.transform.Reset();
    }
}

// A bird carrying a bonus leaves only the bonus icon, and its own picture does not fly off. The
// removal kind therefore matters only for birds without one.
void CGame::SpawnRemovedBird(CBird* bird, int kind)
{
    if (bird == nullptr)
        return;
    SpawnRequest request;
    if (bird->carriesBonus)
        request.bonus = 1;
    else
        request.flyOff = 1;
    request.removal = kind;
    SpawnItems(bird, request);
}

void CGame::SpawnFallingLeader(CBird* bird)
{
    SpawnRequest request;
    request.falling = 1;
    SpawnItems(bird, request);
}

// A count of 0 or less spawns nothing, and a count above the number of free slots is cut to that
// number.
void CGame::SpawnTreasures(CBird* bird, int count)
{
    SpawnRequest request;
    request.treasures = count;
    SpawnItems(bird, request);
}

void CGame::StepFlyingItems()
{
    for (FlyingItem& item : flyingItems)
        if (item.state != kItemFree)
            StepFlyingItem(item);
}

// One step in a fixed order: fade, move, change kind, accelerate, then test for the gun, the panel
// and the screen edges. A release must be followed by a return if code remains, because the rest
// would go on using a freed slot.
void CGame::StepFlyingItem(FlyingItem& item)
{
    if (item.kind == kItemSpinning && item.alpha > 0) {
        item.angle = std::fmod(item.angle + item.spin + kTwoPi, kTwoPi);
        item.transform.Reset();
        item.transform.RotateRadians(item.angle);
    }
    // At 2 per step, a bird starting at 250 is gone after 125 steps. Thrown and walking birds keep
    // their alpha, so they begin to fade only if they become spinning again.
    if ((item.kind == kItemKnockedOut || item.kind == kItemSpinning) && item.alpha > 0)
        item.alpha = std::max(0, item.alpha - (item.ax == 0.0f && item.ay == 0.0f ? 10 : 2));
    // The slot is freed before the defeat starts, so this item cannot trigger the sequence a
    // second time.
    if (item.kind == kItemFallingLeader && item.y > 590.0f) {
        LineBlastEffect(item.x, 575.0f);
        ReleaseFlyingItem(item);
        StartDefeatSequence();
        return;
    }
    item.x += item.vx;
    item.y += item.vy;
    // Done straight after the move, so sparks and glows stay on the item instead of trailing one
    // step behind.
    if (item.alpha > 0) {
        for (cEmitter* e : {item.emitter1, item.emitter2, item.emitter3})
            MoveEmitterTo(e, item.x, item.y);
        for (cTween* t : {item.tween1, item.tween2, item.tween3, item.tween4})
            if (t) {
                t->x = item.x;
                t->y = item.y;
            }
    }
    if (item.kind == kItemThrown) {
        // The landing cancels the fall and the rotation. The picture is mirrored only for a bird
        // heading left, and the walking code below already applies in this same step.
        if (static_cast<int>(item.y) >= 500) {
            char name[32];
            std::snprintf(name, sizeof name, "bird%d_w", ClampColourIndex(item.colour));
            item.y = 500.0f;
            item.kind = kItemWalking;
            item.image = GetCommonImage(name);
            item.vy = 0.0f;
            item.transform.Reset();
            if (item.vx < 0.0f)
                item.transform.Scale(-1.0f, 1.0f);
        } else {
            item.angle = std::fmod(item.angle + item.spin + kTwoPi, kTwoPi);
            item.transform.Reset();
            item.transform.RotateRadians(item.angle);
        }
    }
    const float halfW = static_cast<float>(item.frameWidth) / 2.0f;
    const float halfH = static_cast<float>(item.frameHeight) / 2.0f;
    // Tests whether the item's frame overlaps a box around the gun. A frame 40 wide touches when
    // its centre is less than 50 + 20 = 70 pixels from the gun sideways. It reads the item by
    // reference, so a second call sees any position changed in between.
    auto touchesGun = [&] {
        return item.x + halfW > gun.x - kCatchHalfWidth && item.x - halfW < gun.x + kCatchHalfWidth &&
               item.y + halfH > gun.y - kCatchHalfHeight && item.y - halfH < gun.y + kCatchHalfHeight;
    };
    if (item.kind == kItemWalking) {
        item.vx = item.vx >= 0.0f ? 3.0f : -3.0f;
        item.frame = (item.frame + 2) % FrameCount(item.image);
        if (item.x + halfW < 0.0f || item.x - halfW > kScreenWidth) {
            ReleaseFlyingItem(item);
            return;
        }
        // The gun kicks a walking bird back into the air: with ay 0.15 it leaves at -6 per step.
        // Its y is set so high that the frame's lower edge lies above the catch box; otherwise the
        // catch test further down would remove it in this very step.
        if (touchesGun()) {
            item.kind = kItemSpinning;
            item.vy = -item.ay * 40.0f;
            item.y = gun.y - kCatchHalfHeight - static_cast<float>(item.frameHeight);
        }
    }
    // From 3.5 on, gravity drops to 0.03 per step, so long falls gain speed only slowly.
    item.vy += item.vy < 3.5f ? item.ay : 0.03f;
    // The band of 0.01 around zero leaves a nearly still item alone instead of pushing it to and
    // fro.
    if (item.vx > 0.01f)
        item.vx -= item.ax;
    else if (item.vx < -0.01f)
        item.vx += item.ax;
    if (TickCount() % 7 == 0)
        item.frame = (item.frame + 1) % FrameCount(item.image);
    if (item.kind == kItemFallingLeader)
        return;  // never caught, never bounced: it falls until the defeat begins
    // Treasures pay score and count in the level statistics, kinds 0 to 9 start their bonus, and
    // anything else caught here simply disappears.
    if (item.alpha != 0 && touchesGun()) {
        if (item.kind == kItemTreasure) {
            ShowScoreAt(gGameSettings.score_treasure, 0, kScoreTreasure, static_cast<int>(item.x),
                        static_cast<int>(item.y), 2);
            AddScore(gGameSettings.score_treasure);
            ++LevelStats[kStatTreasures];
            PlaySound(SOUND_BRULIK_1);
        } else if (item.kind >= 0 && item.kind <= 9) {
            ActivateBonus(item.kind, nullptr);
            RefreshGunColours();
        }
        ReleaseFlyingItem(item);
        return;
    }
    // A falling item bounces with a third of its speed, so 3.0 becomes -0.99. At 0.1 or less it
    // counts as at rest and is removed. A rising item passes both tests, so a bounce is not
    // reversed while the frame still overlaps the panel.
    if (item.y + halfH >= static_cast<float>(panelTop)) {
        if (item.vy > 0.1f) {
            item.vy = -item.vy * 0.33f;
        } else if (item.vy > 0.0f) {
            if (item.kind != kItemSpinning)
                SparkleEffect(item.x, item.y);
            ReleaseFlyingItem(item);
            return;
        }
    }
    // Only an item heading outwards is turned round; one that is still over the edge but already
    // coming back would otherwise flip every step.
    if ((item.x - halfW < 0.0f && item.vx < 0.0f) || (item.x + halfW > kScreenWidth && item.vx > 0.0f))
        item.vx = -item.vx;
    if ((item.y - halfH > kScreenHeight && item.vy > 0.0f) || item.alpha <= 0)
        ReleaseFlyingItem(item);
}

// Starts just above the screen in the first idle slot. When all slots are busy it returns false
// and no bird appears.
bool CGame::StartMissedShotBird(float x, int colour)
{
    for (SmallBird& b : smallBirds)
        if (!b.active) {
            b.x = x;
            b.y = -50.0f;
            b.speed = 0.05f;
            b.colour = colour;
            b.active = 1;
            return true;
        }
    return false;
}

void CGame::StepMissedShotBirds()
{
    for (SmallBird& b : smallBirds) {
        if (!b.active)
            continue;
        b.y += b.speed;
        b.speed += 0.05f;
        // The speed grows by 0.05 each step, so the 450 pixels from -50 to 400 take about 134
        // steps, after which the sound plays once and the slot is free again.
        if (b.y > 400.0f) {
            PlaySound(SOUND_BULK);
            b.active = 0;
        }
    }
}

// The shake offset is added only for drawing, so catching and bouncing are unaffected by it.
// Tinting is switched on so that the white colour's alpha fades the pictures, and switched off
// again for whatever is drawn next.
void CGame::DrawFlyingItems(Graphics* g)
{
    if (!g)
        return;
    g->SetTintImages(true);
    for (FlyingItem& item : flyingItems) {
        if (item.state != kItemFlying || item.alpha <= 0 || !item.image)
            continue;
        g->SetColor(Color(255, 255, 255, std::min(item.alpha, 255)));
        const float x = item.x + static_cast<float>(shakeX), y = item.y + static_cast<float>(shakeY);
        // Relies on the kinds from kItemSpinning to kItemWalking having consecutive values: these
        // are the ones whose transform holds a rotation or mirroring. The others are drawn from
        // their top left corner, hence the half frame subtracted.
        if (item.kind >= kItemSpinning && item.kind <= kItemWalking)
            g->DrawCelWithTransform(item.image, x, y, 0, item.frame, item.transform);
        else
            g->DrawCel(item.image, static_cast<int>(std::lround(x)) - item.frameWidth / 2,
                       static_cast<int>(std::lround(y)) - item.frameHeight / 2, 0, item.frame);
    }
    g->SetTintImages(false);
}

void CGame::DrawMissedShotBirds(Graphics* g)
{
    if (!g)
        return;
    char name[32];
    for (const SmallBird& b : smallBirds) {
        if (!b.active)
            continue;
        std::snprintf(name, sizeof name, "sm_bds_%d", ClampColourIndex(b.colour));
        if (MemoryImage* image = GetCommonImage(name))
            g->DrawImageSubpixel(image, b.x + static_cast<float>(shakeX), b.y + static_cast<float>(shakeY));
    }
}

}  // namespace Lumo
