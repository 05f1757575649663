// The gun, its colours, the aim trace, the tutorial's hint target, the Indian
// helper's axes and the stage's mouse handlers that drive the gun.
#include "game/stage/Gun.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "core/MersenneTwister.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"
#include "game/core/GameUtilities.h"
#include "game/core/Profiles.h"
#include "game/stage/Game.h"
#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

namespace {

// Colours 0 to 7 index colourCounts; every colour lookup in this code rests on that range.
constexpr int kColourSlots = 8;
// No rail step is shorter than a pixel: a trace of more steps has left the screen.
constexpr int kMostTraceSteps = 1000;

// The cast to unsigned comes before the remainder, so even a negative draw gives a slot from 0 to
// 7.
int RandomColourSlot() { return static_cast<int>(static_cast<uint32_t>(RandomNext()) % kColourSlots); }

// The range test runs before the array is read, so any int may be passed, the leader's colour
// included.
bool OnBoard(const CGame& game, int colour)
{
    return colour >= 0 && colour < kColourSlots && game.colourCounts[static_cast<size_t>(colour)] > 0;
}

// Truncates toward zero for the squared distance test in TraceAim.
int64_t Cut(float d)
{
    if (!(d > -1.0e9f && d < 1.0e9f))
        return 1000000000;
    return static_cast<int64_t>(d);
}

void SetCursor(int n)
{
    if (gGameApp)
        gGameApp->SetCursorImage(n);
}

}  // namespace

// Each rail entry takes 16 bytes: four floats, low byte first. Entry 2, field 1 therefore starts
// at byte 2 * 16 + 1 * 4 = 36.
GunRail DecodeGunRail(const LevelData& level)
{
    GunRail rail{};
    for (size_t i = 0; i < rail.size(); ++i) {
        float field[4];
        for (size_t f = 0; f < 4; ++f) {
            uint32_t bits = 0;
            // Building the word by shifts makes the result independent of the host's byte order;
            // bytes 00 00 80 3F give 1.0.
            for (size_t b = 0; b < 4; ++b)
                bits |= static_cast<uint32_t>(level.gunRail[i * 16 + f * 4 + b]) << (8 * b);
            field[f] = std::bit_cast<float>(bits);
            // A value that is no number would carry on into every shot and placement.
            if (!std::isfinite(field[f]))
                field[f] = 0.0f;
        }
        rail[i] = {field[0], field[1], field[2], field[3]};
    }
    return rail;
}

// These are only starting positions. The first ApplyX that sees a new target puts both birds on
// the same point.
CGun::CGun()
{
    current.x = 400.0f;
    current.y = 560.0f;
    next.x = 400.0f;
    next.y = 410.0f;
}

CGun::~CGun() { active = 0; }

// Kinds from bomb to rocket choose the cursor by kind, so their values must stay contiguous; every
// other kind uses the bird's colour.
void CGun::ShowCursorFor(const CBird& bird)
{
    if (bird.kind >= kKindBomb && bird.kind <= kKindRocket)
        SetCursor(bird.kind - 3);
    else
        SetCursor(bird.colour);
}

void CGun::Reset()
{
    CGame* game = gCurrentGame;
    // StepFiring takes tick % firePeriod, so a missing or zero setting must be raised to 1 to
    // avoid dividing by zero.
    firePeriod = game ? game->GetCommonValue("gun_up0") : 0;
    if (firePeriod < 1)
        firePeriod = 1;
    const MemoryImage* base = game ? game->GetCommonImage("gun_basis0") : nullptr;
    fireRows = base ? base->rows : 0;
    // fireRows is the length of the firing animation. It must exceed kShotFrame, or the frame
    // counter wraps before the shot is released.
    if (fireRows < kFewestFireRows)
        fireRows = kFewestFireRows;
    for (CBird* bird : {&current, &next}) {
        bird->colour = ChooseGunColour();
        bird->kind = kKindOrdinary;
        bird->alpha = 255;
        bird->state = kBirdInGun;
        bird->charges = 0;
        bird->targetScaleX = bird->targetScaleY = 1.0f;
    }
    ShowCursorFor(current);
    if (game)
        rail = DecodeGunRail(game->level);
    railIndex = 50;
    targetX = 400;
    const int levelNo = gProfiles.current ? ProfileProgress(*gProfiles.current, kProgressLevel) : 0;
    // Both values lie outside the 50 to 750 that targetX can take, so the next ApplyX cannot
    // return early and must place the gun.
    appliedX = levelNo % 2 == 1 ? 1200 : -400;
    reserved = 0;
    firing = fireDone = 0;
    fireFrame = 0;
    active = 1;
}

// Keeps the gun 50 pixels from either edge of the 800 wide stage: 20 becomes 50 and 780 becomes
// 750. The vertical position comes from the rail, so the mouse's y is ignored.
void CGun::MoveTo(int mx, int /*my*/)
{
    if (!active)
        return;
    if (mx - 50 < 0)
        targetX = 50;
    else if (mx + 50 > 800)
        targetX = 750;
    else
        targetX = mx;
    float ix = 0.0f, iy = 0.0f;
    if (gCurrentGame && gCurrentGame->IntroducedBonusItem(ix, iy))
        return;  // the next update places the gun
    ApplyX();
}

// Places the gun and both birds for targetX. It does nothing when the target is unchanged, which
// lets the lift added by StepFiring survive while the gun stands still.
void CGun::ApplyX()
{
    if (appliedX == targetX)
        return;
    appliedX = targetX;
    // Rail entries are 8 pixels apart. The clamped target gives indices 6 to 93, so the entry
    // after it can be read as well.
    int i = targetX / 8;
    if (targetX > 807)
        i = 100;
    else if (targetX < 0)
        i = 0;
    railIndex = i;
    const GunRailEntry& here = rail[static_cast<size_t>(i)];
    const GunRailEntry& after = rail[static_cast<size_t>(i + 1)];
    // Interpolates between two entries. For targetX 403, i is 50 and the remainder 3, so y lies
    // 3/8 of the way from entry 50 to entry 51.
    y = here.y + static_cast<float>(targetX - 8 * i) * (after.y - here.y) * 0.125f;
    x = static_cast<float>(targetX);
    current.x = next.x = x;
    current.y = next.y = y - 2.0f * here.dy;
    current.MoveEffects();
}

void CGun::Update(int tick)
{
    // While the axes wait for a click the gun is frozen, firing animation included;
    // CGame::OnMouseDown clears the mode.
    CGame* game = gCurrentGame;
    if (game && game->helper3Mode)
        return;
    float ix = 0.0f, iy = 0.0f;
    // An introduced bonus item leads the gun instead of the mouse. MoveTo only records the target
    // in this state, and ApplyX at the end of this method does the placing.
    if (game && game->IntroducedBonusItem(ix, iy))
        MoveTo(static_cast<int>(ix), static_cast<int>(iy));
    if (!active)
        return;
    if (StepFiring(tick)) {
        Fire();
        // Must follow Fire, which overwrites current with next. Starting from zero is what lets
        // StepFiring grow the new bird.
        current.targetScaleX = current.targetScaleY = 0.0f;
    }
    // Gives frames 9 down to 1 as x rises, one per pixel, so the base appears to roll; x = 400
    // gives 9 - 4 = 5.
    baseFrame = 9 - static_cast<int>(x) % 9;
    current.Update();
    ApplyX();
}

// Advances one frame every firePeriod ticks and returns true once per cycle, on kShotFrame. After
// the last frame fireDone switches to the regrowing phase, and firing drops only when that ends.
bool CGun::StepFiring(int tick)
{
    if (!firing)
        return false;
    if (tick % firePeriod == 0 && !fireDone) {
        if (++fireFrame >= fireRows) {
            fireFrame = 0;
            fireDone = 1;
        }
        if (fireFrame >= 1 && fireFrame <= 4)
            current.y -= kRise;
        else if (fireFrame == kShotFrame)
            return true;
    } else if (fireDone) {
        // The new bird grows back from nothing in 20 ticks.
        bool grown = false;
        for (auto [target, scale] :
             {std::pair{&current.targetScaleX, current.scaleX}, std::pair{&current.targetScaleY, current.scaleY}}) {
            // The small tolerance absorbs rounding from repeated float additions, which could
            // otherwise cost an extra tick.
            if (*target + kRegrowStep >= scale - 1.0e-4f) {
                *target = scale;
                grown = true;
            } else {
                *target += kRegrowStep;
            }
        }
        if (grown)
            firing = fireDone = 0;
    }
    return false;
}

// A positive code starts a shot and a negative one swaps the birds. Clicks during a running shot
// are not queued, since firing is just a flag.
void CGun::OnMouseDown(int, int, int code)
{
    if (!active)
        return;
    if (code > 0)
        firing = 1;
    else if (code < 0)
        Swap();
}

void CGun::Fire()
{
    CGame* game = gCurrentGame;
    current.state = kBirdFlying;
    ++LevelStats[kStatShots];
    const bool guide = game && game->GuideRunning();
    const float k = guide ? gGameSettings.vel_fly_koof_speed : gGameSettings.vel_fly_koof;
    const GunRailEntry& entry = Entry();
    current.vx = entry.dx * k;
    // Screen y grows downward, so a positive dy on the rail becomes an upward, negative velocity.
    current.vy = -entry.dy * k;
    if (game) {
        for (CBird& slot : game->shots) {
            if (slot.state != kBirdFree)
                continue;
            if (guide)
                game->PlaySound(SOUND_SPEED_SHOT);
            else if (current.kind == kKindRocket)
                game->PlaySound(SOUND_ROCK_SHOT);
            else if (current.kind == kKindDagger)
                game->PlaySound(SOUND_DAGGER_SHOT);
            else
                game->PlaySound(SOUND_SHOT);
            // The slot gets a copy of the bird with its velocity and flying state already set, so
            // those must be assigned before this loop.
            slot = current;
            slot.StartFlightEffects();
            break;
        }
    }
    // Saved before current is overwritten, because the dagger branch below needs it.
    const int firedKind = current.kind;
    // Also restores the in-gun state and the resting height, since next is never set flying or
    // lifted.
    current = next;
    current.DetachEffects();
    current.AttachKindEffects();

    if (game && game->DaggersRunning()) {
        // While daggers run, the fired kind is passed on to the waiting bird, which keeps its
        // colour and charges.
        next.kind = firedKind;
    } else {
        if (game && game->TutorialOn() && game->tutorialColour >= 0)
            next.colour = game->tutorialColour;
        else
            next.colour = ChooseGunColour();
        next.kind = kKindOrdinary;
        if (game) {
            // Pending bonus shots in the order bomb, rocket, rainbow, flush.
            static constexpr int kPendingKinds[4] = {kKindBomb, kKindRocket, kKindRainbow, kKindFlush};
            // Takes one pending shot at most. With counts 0, 2, 1, 0 the waiting bird becomes a
            // rocket and 0, 1, 1, 0 remain; it is fired after the bird now in the gun.
            // kPendingKinds must have an entry for each count.
            for (size_t i = 0; i < game->pendingShots.size(); ++i)
                if (game->pendingShots[i] > 0) {
                    --game->pendingShots[i];
                    next.kind = kPendingKinds[i];
                    break;
                }
        }
        next.charges = 0;
    }
    ShowCursorFor(current);
}

void CGun::Swap()
{
    CGame* game = gCurrentGame;
    if (game)
        game->PlaySound(SOUND_SWAP);
    // Only what identifies the bird is exchanged; position, state and scale stay with the place in
    // the gun.
    std::swap(current.colour, next.colour);
    std::swap(current.kind, next.kind);
    std::swap(current.charges, next.charges);
    if (game && active) {
        current.DetachEffects();
        current.AttachKindEffects();
        ShowCursorFor(current);
    }
}

// Replaces gun colours that no longer occur on the board. The tutorial is left out because its
// colours are scripted, and colours of 8 or more are left as they are.
void CGun::RefreshColours()
{
    CGame* game = gCurrentGame;
    if (!game || game->TutorialOn())
        return;
    for (CBird* bird : {&current, &next})
        if (bird->colour < kColourSlots && !OnBoard(*game, bird->colour))
            bird->colour = ChooseGunColour();
}

void CGun::Draw(Graphics* g)
{
    CGame* game = gCurrentGame;
    if (!active || !game)
        return;
    LazyTransform turn;
    // The angle is measured from the horizontal, so a quarter turn, about 1.57, draws the gun
    // upright.
    if (railIndex > 0 && railIndex < 99)
        turn.RotateRadians(Entry().angle - 1.57f);
    const float bx = x + static_cast<float>(game->shakeX), by = y + static_cast<float>(game->shakeY);
    if (MemoryImage* body = game->GetCommonImage("gun_sh"))
        g->DrawImageWithTransform(body, turn, bx, by);
    char name[32];
    if (next.colour > 7)
        return;
    // Birds of a special kind share image 7, whatever their colour.
    std::snprintf(name, sizeof name, "%s%d", "gun_basis", next.kind == kKindOrdinary ? next.colour : 7);
    if (MemoryImage* base = game->GetCommonImage(name))
        g->DrawCelWithTransform(base, bx, by, 0, baseFrame, turn);
    if (current.colour > 7)
        return;
    std::snprintf(name, sizeof name, "%s%d", "gun_up", current.kind == kKindOrdinary ? current.colour : 7);
    if (MemoryImage* top = game->GetCommonImage(name))
        g->DrawCelWithTransform(top, bx, by - 20.0f, 0, fireFrame, turn);
    current.Draw(*g);
}

// Prefers a colour near the front of a chain that is close to the path's end, then a random colour
// on the board. The first path in index order that qualifies decides.
int ChooseGunColour()
{
    CGame* game = gCurrentGame;
    if (!game)
        return 0;
    for (int p = 0; p < game->PathCount(); ++p) {
        const CBird* head = game->chains[static_cast<size_t>(p)].head;
        // Only chains whose head is within the last 500 units of the path, with no fuse set, count
        // as close to the end.
        if (!head || head->fuse != 0 || !(head->distance > game->Path(p).length - 500.0f))
            continue;
        int k = GameRandom(3);
        const CBird* b = head->prev;
        if (b && b->colour != kLeaderColour && OnBoard(*game, b->colour)) {
            // Steps back up to k birds from the one behind the head, stopping early at the chain's
            // end or before a colour that is not on the board.
            for (; k > 0 && b->prev && b->colour != kLeaderColour && OnBoard(*game, b->prev->colour); --k)
                b = b->prev;
            if (b->colour != kLeaderColour)
                return b->colour;
        }
    }
    int r = RandomColourSlot();
    for (int tries = 0; tries < 10; ++tries) {
        if (OnBoard(*game, r))
            return r;
        r = RandomColourSlot();
    }
    // Ten draws can all miss when few colours remain, so this scan settles it. From r = 6 it tries
    // 6, 7, 0 and so on up to 5.
    for (int i = 0; i < kColourSlots; ++i)
        if (OnBoard(*game, (r + i) % kColourSlots))
            return (r + i) % kColourSlots;
    return game->PickGunColour(kLeaderColour);
}

// Walks from the given bird toward the tail, looking at three neighbours at a time. With colour 1,
// the run 1 2 1 returns the 2 in the middle, 1 1 2 returns the 2 after the pair, and 2 1 1 returns
// the 2 before it. Fewer than three birds give null.
CBird* FindRunTarget(CBird* from, int colour)
{
    const int a = colour;
    for (CBird* b = from; b;) {
        CBird* n = b->prev;
        CBird* m = n ? n->prev : nullptr;
        if (b->colour == a) {
            if (n && m) {
                if (m->colour == a && n->colour != a)
                    return n;
                if (n->colour == a && m->colour != a)
                    return m;
            }
        } else if (b->colour != kLeaderColour && n && m && n->colour == a && m->colour == a) {
            return b;
        }
        b = n;
    }
    return nullptr;
}

CBird* FindHintTarget()
{
    CGame* game = gCurrentGame;
    if (!game || !gProfiles.current)
        return nullptr;
    // Hints exist only while chapter and level progress are both zero.
    if (ProfileProgress(*gProfiles.current, kProgressChapter) != 0 ||
        ProfileProgress(*gProfiles.current, kProgressLevel) != 0)
        return nullptr;
    const BirdChain& chain = game->chains[0];
    // Covers both an empty chain and one with a single bird.
    if (chain.head == chain.tail)
        return nullptr;
    return FindRunTarget(chain.head, game->gun.current.colour);
}

void CGame::OnMouseMove(int x, int y)
{
    float ix = 0.0f, iy = 0.0f;
    if (IntroducedBonusItem(ix, iy))
        return;
    gun.MoveTo(x, y);
}

void CGame::OnMouseDrag(int x, int y) { OnMouseMove(x, y); }

void CGame::OnMouseDown(int x, int y, int code)
{
    if (pauseAlpha > 0 || paused || !Playing())
        return;
    // The click that throws the axes is used up here, so it neither fires nor swaps, and the gun
    // runs again from the next update.
    if (helper3Mode) {
        helper3Mode = 0;
        ThrowAxes(x, y);
        return;
    }
    gun.OnMouseDown(x, y, code);
}

void CGame::ThrowAxes(int x, int y)
{
    SetCursor(gun.current.colour);
    PlaySound(SOUND_INDIAN);
    // Roughly 45 and 135 degrees to either side, giving four diagonals. At 0.78 the cosine is
    // about 0.71, so vx is about 2.84 times the fly factor.
    static constexpr float kAngles[4] = {0.78f, -0.78f, 2.35f, -2.35f};
    size_t thrown = 0;
    for (CBird& slot : shots) {
        if (thrown == 4)
            break;
        // Axes share the slots of ordinary shots, so fewer than four fly when fewer are free.
        if (slot.state != kBirdFree)
            continue;
        const float angle = kAngles[thrown++];
        slot.kind = kKindAxe;
        slot.state = kBirdFlying;
        slot.alpha = 255;
        slot.x = static_cast<float>(x);
        slot.y = static_cast<float>(y);
        slot.walkAngle = angle;
        slot.vx = std::cos(angle) * 4.0f * gGameSettings.vel_fly_koof;
        slot.vy = std::sin(angle) * 4.0f * gGameSettings.vel_fly_koof;
        slot.DetachEffects();
        slot.AttachKindEffects();
    }
}

// Steps from the loaded bird along the rail's direction until a bird lies within the aim radius.
// At each point paths are searched in index order from the tail, and the first match wins, even if
// another bird is nearer.
void CGame::TraceAim()
{
    // Clears the mark on the bird as well as the pointer, so that at most one bird stays marked by
    // the trace.
    auto forget = [this] {
        if (aimedBird)
            aimedBird->aimed = 0;
        aimedBird = nullptr;
    };
    if (!Playing()) {
        forget();
        return;
    }
    float px = gun.current.x, py = gun.current.y;
    aimPolygon[0] = {static_cast<int>(px - 20.0f), static_cast<int>(py)};
    aimPolygon[1] = {static_cast<int>(px + 20.0f), static_cast<int>(py)};
    const float dx = gun.Entry().dx, dy = -2.0f * gun.Entry().dy;
    // The trace ends where it leaves the screen on any side.
    const bool still = dx == 0.0f && dy == 0.0f;
    // A zero step would test the same point again and again, so one pass is enough then.
    for (int steps = 0;
         steps < (still ? 1 : kMostTraceSteps) && py > 0.0f && py <= 600.0f && px >= 0.0f && px <= 800.0f; ++steps) {
        for (int p = 0; p < pathCount; ++p) {
            // The count bounds the walk by the path's record count, so a chain linked into a loop
            // cannot hang the trace.
            int walked = 0;
            for (CBird* b = chains[static_cast<size_t>(p)].tail; b && walked++ <= recordCount[static_cast<size_t>(p)];
                 b = b->next) {
                if (b->inShade || b->colour == kLeaderColour || b->state != kBirdOnPath)
                    continue;
                const int64_t a = Cut(b->x - px), c = Cut(b->y - py);
                if (a * a + c * c > kAimRadius2) {
                    if (TutorialOn())
                        aimOnTutorialBird = 0;
                    continue;
                }
                if (TutorialOn())
                    aimOnTutorialBird = b == hintTarget ? 1 : 0;
                if (aimedBird)
                    aimedBird->aimed = 0;
                arrowX = px;
                aimedBird = b;
                const float t = std::fabs(b->x - px);
                // The arrow follows the bird's round underside: straight below the centre it sits
                // 29 pixels under b->y, and 21 pixels to the side only 18.5.
                arrowTargetY = b->y + 21.0f + ((21.0f - t) - 5.0f) * 0.5f;
                // Jumps only across gaps of more than 20 pixels; smaller differences leave arrowY
                // unchanged here.
                if (std::fabs(arrowY - arrowTargetY) > 20.0f)
                    arrowY = arrowTargetY;
                aimPolygon[2] = {static_cast<int>(px), static_cast<int>(arrowTargetY)};
                b->aimed = 1;
                return;
            }
        }
        px += dx;
        py += dy;
    }
    // With nothing hit, the triangle's tip goes to the point where the trace stopped.
    aimPolygon[2] = {static_cast<int>(px), static_cast<int>(py)};
    forget();
}

}  // namespace Lumo
