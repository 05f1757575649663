// Bonuses and helpers: what a caught icon, a cheat word or a special shot starts, the
// bonus bar with its skull and homing trail, the colour bomb, the brothers, the helper
// badges and their flights.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/MersenneTwister.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"
#include "game/core/GameUtilities.h"
#include "game/core/Profiles.h"
#include "game/effects/Effect.h"
#include "game/stage/Game.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

namespace {

// Turns a bonus, helper button or bar fill into countdowns, gun changes and effects, which the
// Step methods then play out a little per call. A countdown is a pair: the second number runs down
// and Restart refills it from the first. ActivateBonus picks the effect, and special shots pass
// through StartBonusShot into the gun or the pending counters. StepHelpers drives the brothers and
// the colour bomb, which both pick a chain bird, score it, remove it and then refresh the gun
// colours.
int AtLeastOne(int value) { return value < 1 ? 1 : value; }

void Restart(IntPair& countdown) { countdown.second = countdown.first; }

void ShowCursor(int n)
{
    if (gGameApp)
        gGameApp->SetCursorImage(n);
}

// Gives 0 when no profile is loaded, so callers can compare the result without testing for a
// profile first.
int ProfileValue(ProgressKind kind) { return gProfiles.current ? ProfileProgress(*gProfiles.current, kind) : 0; }

// The two side bolts of the colour bomb rise from these x positions, one per entry of boltBeams,
// at the shared height below.
constexpr float kBoltStartX[2] = {0.0f, 800.0f};
constexpr float kBoltStartY = 550.0f;

}  // namespace

// Low kinds start a bonus, while the kKind cases act around a bird and do nothing without one.
// Cases that may change the gun or its look break out to the effect refresh at the end; the timed
// chain bonuses return early because the gun is untouched.
void CGame::ActivateBonus(int kind, CBird* item)
{
    const GameSettings& s = gGameSettings;
    switch (kind) {
    case 0:
        // The chain bonuses are ranked: back cancels pause and slow, pause cancels slow and is
        // refused during back, and slow is refused during either. At most one of them thus starts
        // to act on the chains.
        if (BackRunning())
            return;
        PlaySound(SOUND_PAUSE_TR);
        Restart(pauseBonus);
        slowBonus.second = 0;
        StartTrackGlow(31, 4500, false);
        return;
    case 1:
        if (BackRunning() || PauseRunning())
            return;
        PlaySound(SOUND_SLOW_TR);
        Restart(slowBonus);
        StartTrackGlow(30, 4500, false);
        return;
    case 2:
        pauseBonus.second = slowBonus.second = 0;
        Restart(backBonus);
        PlaySound(SOUND_BACK_TR);
        StartTrackGlow(32, s.time_back * 10, true);
        return;
    case 3:
        PlaySound(SOUND_GUIDE_TR);
        Restart(guide);
        return;
    case 4:
        ShowCursor(7);
        StartBonusShot(kKindBomb);
        break;
    case 5:
        ShowCursor(8);
        PlaySound(SOUND_RAINBOW_TR);
        StartBonusShot(kKindRainbow);
        break;
    case 6:
        ShowCursor(9);
        StartBonusShot(kKindFlush);
        break;
    case 7:
        ShowCursor(10);
        PlaySound(SOUND_DAGGER_TR);
        // Both birds in the gun become daggers at once, whatever kind they had, unlike the shots
        // that go through StartBonusShot and wait for an ordinary bird.
        gun.current.kind = gun.next.kind = kKindDagger;
        Restart(daggers);
        break;
    case 8: {
        PlaySound(SOUND_CBOMB_TR);
        // Colour and start point are copied from the gun now, because the strikes come later, when
        // the gun may hold another bird.
        colourBombColour = gun.current.colour;
        colourBombX = gun.current.x;
        colourBombY = gun.current.y;
        Restart(colourBombStrike);
        Restart(colourBombRun);
        MemoryImage* bolt = GetCommonImage("lightning");
        const Color tint = gBoltColors[ClampColourIndex(colourBombColour)];
        for (size_t i = 0; i < boltBeams.size(); ++i) {
            // These beams start with duration 0; StepColourBomb gives them a duration of 20 when
            // the bomb is over.
            boltBeams[i].Start(bolt, kBoltStartX[i], kBoltStartY, gun.current.x, gun.current.y, 16.0f, tint, 0);
            SparkleEffect(kBoltStartX[i], kBoltStartY);
        }
        break;
    }
    case 9:
        ShowCursor(11);
        StartBonusShot(kKindRocket);
        break;
    case kKindBomb:
    case kKindAxe: {
        if (item == nullptr)
            return;
        PlaySound(SOUND_BOMB);
        const int n = BlastRadius(item->x, item->y, s.radius_bomb);
        // Score is paid per bird hit: with n = 4 and score_one = 10, 40 points are added and the
        // same 40 is shown at the item.
        AddScore(n * s.score_one);
        ShowBirdScore(n * s.score_one, 0, 0, item);
        if (kind == kKindAxe)
            return;
        break;
    }
    case kKindFlush:
        if (item == nullptr)
            return;
        PlaySound(SOUND_FLUSH);
        FlushEffect(item, item->colour);
        StartRecolourWave(item, s.radius_flush_bomb);
        break;
    default: return;
    }
    // The bird in the gun may have changed kind above, so its old effects go before those of its
    // present kind are attached. Attaching first would lose the new ones again.
    gun.current.DetachEffects();
    gun.current.AttachKindEffects();
}

// Places the shot in the first ordinary bird of the gun, current before next, and counts it as
// pending when both are special. With a bomb in current and a dagger in next, a rocket raises
// pendingShots[1].
void CGame::StartBonusShot(int kind)
{
    if (gun.current.kind == kKindOrdinary) {
        gun.current.kind = kind;
    } else if (gun.next.kind == kKindOrdinary) {
        gun.next.kind = kind;
    } else {
        // The gun takes pending shots in the order bomb, rocket, rainbow, flush.
        static constexpr int kPendingKinds[4] = {kKindBomb, kKindRocket, kKindRainbow, kKindFlush};
        // The index in pendingShots must match the order of kPendingKinds; a kind missing from
        // that table is dropped here.
        for (size_t i = 0; i < pendingShots.size(); ++i)
            if (kPendingKinds[i] == kind)
                ++pendingShots[i];
    }
}

void CGame::StartTrackGlow(int slot, int duration, bool backward)
{
    // A level without track segments has no outline to glow along.
    if (outlinePoints.empty() || !gParticleSystem)
        return;
    cEmitter* glow = StartEmitter(gParticleSystem, duration, 500.0f, slot, RingShape(0.0f, 0.0f, 16.0f),
                                  PointShape(0.0f, 0.0f), 500, 500);
    if (!glow)
        return;
    // The emitter borrows the outline buffer without copying it, so outlinePoints must not be
    // resized or freed until StopTrackGlow has cut the link.
    glow->points = outlinePoints.data();
    glow->pointCount = static_cast<int>(outlinePoints.size());
    if (backward)
        glow->SetDirectionList(outlineDirections.data(), static_cast<int>(outlineDirections.size()), -0.5f, -0.5f);
    trackGlow = glow;
}

void CGame::StopTrackGlow()
{
    // The glow reads the outline in place: it must not outlive it.
    if (trackGlow && trackGlow->points == outlinePoints.data()) {
        // The pointer test above leaves an emitter alone once it no longer reads this outline.
        // Otherwise it is ended and its borrowed lists are cleared together with their counts, so
        // no stale address stays behind.
        trackGlow->alive = 0;
        trackGlow->points = nullptr;
        trackGlow->pointCount = 0;
        trackGlow->directions = nullptr;
        trackGlow->directionCount = 0;
    }
    trackGlow = nullptr;
}

void CGame::AddBonusBarPoints(int points)
{
    // Moves the goal alone; StepBonusBar lets the shown value creep after it, so several gains in
    // a row simply add up.
    barTarget += static_cast<float>(points) * barFactor;
    Restart(secondBarCountdown);
}

// Once the skull countdown has run out, launches the homing trail from the bar; then moves the
// shown value towards its target by 0.4 per call. Nothing happens while the bar is off.
void CGame::StepBonusBar()
{
    if (!bonusBarOn)
        return;
    Rect bar;
    GetCommonRect(bar, "bonus_gr");
    if (skullCountdown.second == 0 && skullRunning && !trailLaunched && victoryState == 0) {
        if (cTrail* trail = trailPool.Begin(GetCommonImage("glow_spot"), true)) {
            trail->AddPoint(static_cast<float>(bar.x + 22 + shakeX), static_cast<float>(bar.y + shakeY),
                            Color(255, 255, 255));
            LaunchTrail();
        }
        // Set even when the pool had no trail to give, so the launch is not tried again on the
        // next call.
        trailLaunched = 1;
    }
    if (barShown > 70.0f) {
        // Passing 70 counts as full: the value is cut to exactly 70, which no longer passes the
        // test, and the target drops to 0. The bar then drains over about 175 calls, and points
        // beyond 70 are lost.
        barShown = 70.0f;
        barTarget = 0.0f;
        skullRunning = 1;
        if (!gSkullEffect.image)
            gSkullEffect.image = GetCommonImage("spark_sleif");
        gSkullEffect.Start(bar.x - 170, bar.y - 110, 0);
        Restart(skullCountdown);
        PlaySound(SOUND_BONUS_BAR_FULL);
    } else if (std::fabs(barShown - barTarget) <= 0.4f) {
        // Snapping within one step of the target stops the bar from swinging back and forth around
        // it.
        barShown = barTarget;
    } else {
        barShown += barShown < barTarget ? 0.4f : -0.4f;
    }
}

void CGame::StepHelpers()
{
    StepBrothers();
    StepColourBomb();
}

void CGame::StartBrothers()
{
    Restart(brothersRun);
    Restart(brothersShake);
    Restart(brothersKill);
}

// Runs three countdowns side by side: the whole visit, the change of screen shake and the pause
// between kills.
void CGame::StepBrothers()
{
    if (brothersRun.second > 0)
        --brothersRun.second;
    if (brothersRun.second == 0) {
        // Also reached on the call after the last kill, which sets the run to 0, so the picture
        // does not stay shifted.
        shakeX = shakeY = 0;
        return;
    }
    const GameSettings& s = gGameSettings;
    if (brothersShake.second == 0) {
        // AtLeastOne keeps a setting of 0 from becoming an empty random range; a range of 1 means
        // no shift.
        shakeX = GameRandom(static_cast<uint32_t>(AtLeastOne(s.delta_brothers_x)));
        shakeY = GameRandom(static_cast<uint32_t>(AtLeastOne(s.delta_brothers_y)));
        Restart(brothersShake);
    } else {
        --brothersShake.second;
    }
    if (brothersKill.second > 0) {
        --brothersKill.second;
        return;
    }
    if (CBird* target = PickRandomChainBird()) {
        PlaySound(SOUND_BROTHERS);
        // Position and colour are copied before RemoveRun, since the record may be reused once the
        // bird is gone.
        const int x = static_cast<int>(target->x), y = static_cast<int>(target->y), colour = target->colour;
        RemoveRun(target, target, kRemoveSingleKill);
        ShowScoreAt(s.score_one, 0, kScorePlain, x, y, colour);
        AddScore(s.score_one);
        RefreshGunColours();
    }
    // An attempt that finds no bird uses up a kill too, so the visit ends even with empty chains.
    if (--brothersKillsLeft <= 0)
        brothersRun.second = 0;
    Restart(brothersKill);
}

// Walks the chains from tail to head and compares squared distances, which order the same as real
// ones without a root. Returns null when no bird fits; on a tie the bird found first stays.
CBird* CGame::FindFarthestOfColour(int colour, float x, float y)
{
    CBird* best = nullptr;
    float bestDistance = -1.0f;
    for (int p = 0; p < pathCount; ++p)
        for (CBird* b = chains[static_cast<size_t>(p)].tail; b; b = b->next) {
            // Birds at x = -100 or further left are passed over, so a strike does not go to one
            // far outside the left edge.
            if (b->colour != colour || b->x <= -100.0f)
                continue;
            const float d = (b->x - x) * (b->x - x) + (b->y - y) * (b->y - y);
            if (d > bestDistance) {
                best = b;
                bestDistance = d;
            }
        }
    return best;
}

void CGame::StrikeWithBolt(CBird* target)
{
    MemoryImage* bolt = GetCommonImage("lightning");
    const Color tint = gBoltColors[ClampColourIndex(colourBombColour)];
    for (float fromX : kBoltStartX)
        beamPool.Start(bolt, fromX, kBoltStartY, target->x, target->y, 16.0f, tint, 20);
    beamPool.Start(bolt, colourBombX, colourBombY, target->x, target->y, 16.0f, tint, 20);
    SparkleEffect(target->x, target->y);
}

// Each time the strike countdown ends, hits the farthest bird of the bomb's colour and makes that
// spot the origin of the next search, so the bolt leaps to and fro. A negative colour means no
// bomb is active.
void CGame::StepColourBomb()
{
    if (colourBombColour < 0)
        return;
    if (colourBombStrike.second > 0)
        --colourBombStrike.second;
    if (colourBombRun.second > 0)
        --colourBombRun.second;
    if (colourBombStrike.second > 0)
        return;
    Restart(colourBombStrike);
    const GameSettings& s = gGameSettings;
    if (CBird* target = FindFarthestOfColour(colourBombColour, colourBombX, colourBombY)) {
        const int x = static_cast<int>(target->x), y = static_cast<int>(target->y);
        ShowScoreAt(s.score_one, 0, kScorePlain, x, y, target->colour);
        AddScore(s.score_one);
        // The run countdown is just the patience for a first target. After a hit it is 0, so the
        // first search that finds nothing ends the bomb.
        colourBombRun.second = 0;
        // The bolt is drawn before colourBombX and colourBombY move, because it starts at the
        // previous hit and ends at this one.
        StrikeWithBolt(target);
        colourBombX = target->x;
        colourBombY = target->y;
        RemoveRun(target, target, kRemoveColourBomb);
        RefreshGunColours();
        // The table holds addresses, so the sound ids are read when played and not when the table
        // is built.
        static const int* const kSounds[3] = {&SOUND_CBOMB, &SOUND_CBOMB1, &SOUND_CBOMB2};
        PlaySound(*kSounds[GameRandom(3)]);
        return;
    }
    if (colourBombRun.second > 0) {
        for (float fromX : kBoltStartX)
            SparkleEffect(fromX, kBoltStartY);
        return;
    }
    colourBombColour = -1;
    for (cBeam& b : boltBeams)
        if (b.alive) {
            // Restarting the counter lets the bolts last 20 more counts from now instead of
            // vanishing at once.
            b.counter = 0;
            b.duration = 20;
        }
}

void CGame::StepColourBombFlashes()
{
    for (size_t i = 0; i < boltBeams.size(); ++i)
        if (boltBeams[i].alive)
            boltBeams[i].SetEndpoints(kBoltStartX[i], kBoltStartY, gun.current.x, gun.current.y);
}

void CGame::OnHelperButton(int id)
{
    if (id < 1 || id > 3 || !Playing() || TutorialOn())
        return;
    // Ids run from 1 to 3 and the array from 0. The flag is set before the helper starts, so a
    // second press does nothing.
    uint8_t& used = helperUsed[static_cast<size_t>(id - 1)];
    if (used)
        return;
    used = 1;
    switch (id) {
    case 1:
        PlaySound(SOUND_FENIX_TR);
        StartWalker();
        break;
    case 2:
        PlaySound(SOUND_BROTHERS_TR);
        StartBrothers();
        break;
    default:
        ShowCursor(12);
        PlaySound(SOUND_INDIAN_TR);
        helper3Mode = 1;
        break;
    }
    DisableHelperBadge(id);
}

bool CGame::HelperIntroducedHere(int id) const
{
    static constexpr int kChapters[3] = {1, 5, 6};
    // True at level 0 of chapters 1, 5 and 6 for helpers 1, 2 and 3. Without a profile the chapter
    // reads 0 and matches none of them.
    return id >= 1 && id <= 3 && ProfileValue(kProgressLevel) == 0 &&
           ProfileValue(kProgressChapter) == kChapters[id - 1];
}

void CGame::CreateHelperBadges()
{
    static const char* const kImages[3] = {"btn_babuin", "btn_brother", "btn_indian"};
    static constexpr float kTargetX[3] = {566.0f, 609.0f, 654.0f};
    static const Color kColours[3] = {Color(255, 128, 128, 255), Color(128, 128, 255, 255), Color(255, 255, 255, 255)};
    int started = 0;
    for (int i = 0; i < 3; ++i) {
        if (!HelperIntroducedHere(i + 1))
            continue;
        cHomingSprite& flight = badgeFlights[static_cast<size_t>(i)];
        flight.flashImage = GetCommonImage("mark_glow");
        // The last argument grows with the flights already started, giving 0 for the first and 300
        // for a second.
        flight.Start(GetCommonImage(kImages[i]), 263.0f, 272.0f, kTargetX[i], 581.0f, kColours[i], 300 * started);
        ++started;
    }
}

void CGame::StepBadgeFlights()
{
    for (size_t i = 0; i < badgeFlights.size(); ++i) {
        cHomingSprite& flight = badgeFlights[i];
        if (flight.state == 0)
            continue;
        flight.Update();
        // State was nonzero before Update, so 0 here means the flight has just ended, and the
        // badge is shown once per flight.
        if (flight.state == 0)
            ShowHelperBadge(static_cast<int>(i) + 1);
    }
}

void CGame::DrawBadgeFlights(Graphics* g)
{
    if (!g)
        return;
    for (cHomingSprite& flight : badgeFlights)
        if (flight.state != 0)
            flight.Draw(*g);
}

}  // namespace Lumo
