// The heart of the play: flying shots meet the chains, a shot takes the hit bird's
// place, runs of one colour burst (a shot's burst is a combo, a closed seam's a chain
// reaction), and every point is scored and shown as a pop-up.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Debug.h"
#include "game/app/GameBindings.h"
#include "game/app/PlayDialogs.h"
#include "game/core/GameSettings.h"
#include "game/core/GameUtilities.h"
#include "game/core/Profiles.h"
#include "game/stage/Game.h"
#include "ranklet/Exports.h"

namespace Lumo {

namespace {

// Colours outside 0 to 7 have no counter: InsertShot checks a shot's colour against this bound
// before it indexes colourCounts.
constexpr int kColourSlots = 8;

// Squared distance of two points, each difference truncated to an int first.
int64_t TruncatedSquare(float ax, float ay, float bx, float by)
{
    // The test is written negated so that NaN, which fails both comparisons, also takes the capped
    // value; converting NaN or a float too large for the integer would be undefined.
    auto cut = [](float d) -> int64_t {
        if (!(d > -1.0e9f && d < 1.0e9f))
            return 1000000000;
        // The cut goes towards zero, so a distance is never overstated: differences of 3.9 and
        // -4.9 become 3 and -4 and give 25.
        return static_cast<int64_t>(d);
    };
    const int64_t dx = cut(ax - bx), dy = cut(ay - by);
    return dx * dx + dy * dy;
}

// With no current profile the value reads as 0, which callers take for the first chapter, the
// first level or no score.
int ProfileValue(ProgressKind kind) { return gProfiles.current ? ProfileProgress(*gProfiles.current, kind) : 0; }

bool HasTrophy(int trophy) { return gProfiles.current && gProfiles.current->trophies[trophy] != 0; }

// Past these the board is left behind: a shot there can meet nothing any more.
constexpr float kBoardTop = -42.0f, kBoardBottom = 642.0f, kBoardLeft = -42.0f, kBoardRight = 842.0f;

}  // namespace

void CGame::UpdateShots()
{
    // A shot that ends is marked free by ReleaseBird and keeps its slot, so the loop can go on
    // over the same container.
    for (CBird& shot : shots)
        if (shot.state == kBirdFlying)
            StepShots(shot);
}

// One step of a flying shot: the hit test is made where the shot stands, and the move comes last.
// Branches that release the shot return at once, so a freed record is not moved or stepped.
void CGame::StepShots(CBird& shot)
{
    // Out of play a shot meets nothing and counts as no miss; it drifts on and fades. From an
    // alpha of 255 it is released on the 26th step.
    if (!Playing()) {
        shot.alpha -= 10;
        if (shot.alpha <= 0) {
            ReleaseBird(&shot);
            return;
        }
        shot.x += shot.vx;
        shot.y += shot.vy;
        shot.Step(TickCount());
        return;
    }
    // Shots are tested against the chain of this one path; an index past the level's paths falls
    // back to path 0.
    const int p = gChainTestPath < pathCount ? gChainTestPath : 0;
    shot.path = p;
    BirdChain& chain = chains[static_cast<size_t>(p)];
    CBird* hit = nullptr;
    int64_t hitDistance = 0;
    // The first record in store order within the hit radius is taken, which need not be the
    // nearest bird or the first along the chain.
    for (CBird& b : chain.store) {
        // Birds in the shade cannot be hit, so a shot passes over them.
        if (b.state == kBirdFree || b.state == kBirdFlying || b.inShade)
            continue;
        const int64_t d = TruncatedSquare(shot.x, shot.y, b.x, b.y);
        if (d <= kHitRadius2 && b.colour != kLeaderColour) {
            hit = &b;
            hitDistance = d;
            break;
        }
    }
    if (hit) {
        switch (shot.kind) {
        case kKindRainbow:
            PlaySound(SOUND_RAINBOW);
            RainbowBurstEffect(shot.x, shot.y);
            [[fallthrough]];
        case kKindOrdinary:
            // Set before InsertShot, which copies the whole record: the inserted bird carries
            // state 1 into SettleCheck, where it is tested for a combo.
            shot.settleState = 1;
            RetargetSameColourHit(hit, shot);
            // With no record free the shot is let go: nothing is inserted and it is no miss.
            InsertShot(&shot, hit);
            // The chain holds its own copy by now, so the flying record is given up whether or not
            // the insertion worked.
            ReleaseBird(&shot);
            return;
        case kKindDagger:
        case kKindRocket:
            // A dagger or rocket within the hit radius but not yet within the kill radius flies on
            // and is tested again on the next step.
            if (hitDistance < kKillRadius2) {
                // Copied before RemoveRun gives the record back to the free list, as the pop-up
                // still needs the place and colour.
                const int x = static_cast<int>(hit->x), y = static_cast<int>(hit->y), colour = hit->colour;
                RemoveRun(hit, hit, shot.kind == kKindDagger ? kRemoveDagger : kRemoveRocket);
                ShowScoreAt(gGameSettings.score_one, 0, kScorePlain, x, y, colour);
                AddScore(gGameSettings.score_one);
                RefreshGunColours();
                if (shot.kind == kKindDagger) {
                    PlaySound(SOUND_DAGGER);
                    ReleaseBird(&shot);
                    return;
                }
            }
            break;  // the rocket flies on
        default:
            // The bonus gets the shot before the release, because ReleaseBird resets its kind.
            ActivateBonus(shot.kind, &shot);
            ReleaseBird(&shot);
            RefreshGunColours();
            return;
        }
    } else if (shot.y < kBoardTop || shot.y > kBoardBottom || shot.x < kBoardLeft || shot.x > kBoardRight) {
        // Misses count only in the first six chapters.
        if (shot.kind == kKindOrdinary && ProfileValue(kProgressChapter) < 6) {
            if (StartMissedShotBird(shot.x, shot.colour))
                PlaySound(SOUND_OUT_SCREEN);
            DebugPrintf("iChain=0\n");
            comboCount = 0;
            ++LevelStats[kStatMisses];
        }
        // Any shot that leaves the board ends the series of chain reactions, while the combo
        // series ends only with a miss that counts. From the seventh chapter on, a lost shot
        // therefore leaves comboCount as it was.
        chainCount = 0;
        ReleaseBird(&shot);
        return;
    }
    shot.x += shot.vx;
    shot.y += shot.vy;
    shot.Step(TickCount());
}

// Replacing a bird of the shot's own colour would not lengthen the run, so the place of a nearer
// neighbour of another colour is taken instead. A red shot hitting the second bird of red, red,
// blue, and lying closer to the blue one, replaces the blue and makes three reds.
void CGame::RetargetSameColourHit(CBird*& hit, const CBird& shot)
{
    CBird* behind = hit->prev;
    CBird* ahead = hit->next;
    // attached marks the joint with the bird behind, so hit and ahead must both have it for the
    // three birds to touch. At the ends of a chain or beside a gap the hit stays as it is.
    if (!hit->attached || !behind || !ahead || !ahead->attached || ahead->colour == kLeaderColour)
        return;
    const int64_t dp = TruncatedSquare(shot.x, shot.y, behind->x, behind->y);
    const int64_t dn = TruncatedSquare(shot.x, shot.y, ahead->x, ahead->y);
    if (dp > dn && dn < kRetargetRadius2 && shot.colour == hit->colour && shot.colour != ahead->colour)
        hit = ahead;
    else if (dp < dn && dp < kRetargetRadius2 && shot.colour == hit->colour && shot.colour != behind->colour &&
             behind->colour != kLeaderColour)
        hit = behind;  // a leader never gives its place to a shot
}

// Puts a copy of the shot in the hit bird's place, so the chain keeps its length and no other bird
// has to move. The result is false, with nothing changed, for a path out of range or when no
// record is free.
bool CGame::InsertShot(CBird* shot, CBird* hit)
{
    if (hit->path < 0 || hit->path >= pathCount)
        return false;
    BirdChain& chain = chains[static_cast<size_t>(hit->path)];
    if (chain.freeList.empty())
        return false;
    // A spare record is needed although one bird leaves, since the hit bird's record is still read
    // below and joins the free list only afterwards.
    CBird* bird = chain.freeList.front();
    *bird = *shot;
    chain.freeList.erase(chain.freeList.begin());

    bird->sliding = 1;
    // Tail and head are tested separately because in a chain of one bird the hit is both.
    if (chain.tail == hit)
        chain.tail = bird;
    if (chain.head == hit)
        chain.head = bird;
    // The bird belongs to the hit bird's place on the path from now on, but its slide position
    // starts at the shot; SlideIntoPlace closes the distance over the next steps.
    bird->slideX = shot->x;
    bird->slideY = shot->y;
    bird->x = hit->x;
    bird->y = hit->y;
    bird->distance = hit->distance;
    bird->path = hit->path;
    bird->prev = hit->prev;
    bird->next = hit->next;
    if (bird->prev)
        bird->prev->next = bird;
    if (bird->next)
        bird->next->prev = bird;
    // The neighbours already point at the new bird; the old record must not keep links into the
    // chain once it can be reused.
    hit->prev = hit->next = nullptr;
    bird->walkAngle = hit->walkAngle;
    bird->pathAngle = hit->pathAngle;
    bird->turned = hit->turned;
    bird->pose = hit->pose;
    bird->poseFrame = hit->poseFrame;
    // These flags describe the place in the chain rather than the bird. Taking them over keeps
    // gaps open, joints closed and the driving bird's role filled.
    bird->coupled = hit->coupled;
    bird->attached = hit->attached;
    bird->driver = hit->driver;
    bird->leader = hit->leader;
    // The shade the hit bird had passed through stays with its place, or the new bird
    // would toggle through every shade boundary behind it.
    bird->inShade = hit->inShade;
    bird->shadeIndex = hit->shadeIndex;
    bird->tintRed = hit->tintRed;
    bird->tintGreen = hit->tintGreen;
    bird->tintBlue = hit->tintBlue;
    // The copy brought the flying state along; left so, the bird would be skipped by later hit
    // tests and by BlastRadius.
    bird->state = kBirdOnPath;
    bird->scaleOnce = 1;

    hit->slideX = shot->x;
    hit->slideY = shot->y;
    // The knocked-out bird is spawned from this record, so it has to happen before ReleaseBird
    // resets it.
    SpawnRemovedBird(hit, kRemoveKnockedOut);
    chain.freeList.push_back(hit);
    if (shot->colour >= 0 && shot->colour < kColourSlots)
        ++colourCounts[static_cast<size_t>(shot->colour)];
    // One colour goes up and the other down, which keeps colourCounts in step with the chain
    // before the gun's colours are refreshed.
    DecrementColourCount(hit->colour);
    ReleaseBird(hit);
    hit->offsetX = hit->offsetY = 0.0f;
    RefreshGunColours();
    return true;
}

// Moves the slide position 3 units towards the bird's place on each call, or 6 when the bird's
// speed exceeds 2 either way.
void CGame::SlideIntoPlace(CBird* bird)
{
    const float step = bird->speed > 2.0f || bird->speed < -2.0f ? 6.0f : 3.0f;
    const float dx = bird->x - bird->slideX, dy = bird->y - bird->slideY;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Snapping at the last step prevents overshooting and also keeps a length of zero out of the
    // division below.
    if (length <= step) {
        bird->slideX = bird->x;
        bird->slideY = bird->y;
    } else {
        bird->slideX += dx / length * step;
        bird->slideY += dy / length * step;
    }
    // The slide counts as finished once it is less than about 5 units away. From 10 units along a
    // level line to a place at rest, two steps of 3 leave 4, and 16 is below 25. Only then does
    // the settle delay start, for which SettleCheck waits.
    if (TruncatedSquare(bird->slideX, bird->slideY, bird->x, bird->y) < 25) {
        bird->sliding = 0;
        bird->settleDelay = bird->settlePeriod;
    }
}

// Moves the caller's pointer to the front end of the run and returns how many birds were passed,
// not counting the starting one. Neighbours are compared in pairs and a rainbow bird matches both
// sides, so red, rainbow, blue is one run.
int CGame::CountSameAhead(CBird*& bird)
{
    int count = 0;
    for (CBird* r = bird; r->next; r = r->next) {
        const CBird* s = r->next;
        if (s->colour == kLeaderColour || !s->attached ||
            (s->colour != r->colour && r->kind != kKindRainbow && s->kind != kKindRainbow))
            break;
        bird = r->next;
        ++count;
    }
    return count;
}

int CGame::CountSameBehind(CBird*& bird)
{
    int count = 0;
    for (CBird* r = bird; r->prev; r = r->prev) {
        const CBird* s = r->prev;
        // Behind, the joint is recorded on the nearer bird r, not on s as in CountSameAhead.
        if (s->colour == kLeaderColour || !r->attached ||
            (s->colour != r->colour && r->kind != kKindRainbow && s->kind != kKindRainbow))
            break;
        bird = r->prev;
        ++count;
    }
    return count;
}

// Decides whether a bird's run bursts. State 1 is a shot just inserted and leads to a combo;
// states 2 and 3 lead to a chain reaction. After true the run has been removed, this bird with it,
// so the caller must not go on using it as part of the chain.
bool CGame::SettleCheck(CBird* bird)
{
    switch (bird->settleState) {
    // The seam is tested on the call after this one.
    case 2: bird->settleState = 3; return false;
    case 3: {
        CBird* rear = bird;
        CBird* front = bird;
        // The bird itself is the added 1: one match ahead and one behind make 3, the smallest run
        // that bursts. The two counts move separate pointers, so their order does not matter.
        const int n = CountSameAhead(front) + CountSameBehind(rear) + 1;
        if (n > 2)
            return ChainReaction(rear, front);
        bird->settleState = 0;
        chainCount = 0;
        return false;
    }
    case 1: {
        if (bird->sliding) {
            SlideIntoPlace(bird);
            return false;
        }
        // The inserted bird waits in its place until the delay has run out.
        if (bird->settleDelay != 0)
            return false;
        // A shot opens a new series, so the first seam that closes after its burst counts as
        // reaction 1.
        chainCount = 0;
        CBird* rear = bird;
        CBird* front = bird;
        const int n = CountSameAhead(front) + CountSameBehind(rear) + 1;
        // A rainbow bird bursts even without a run of three; alone it removes just itself.
        if (n > 2 || bird->kind == kKindRainbow)
            return Combo(rear, front);
        PlaySound(SOUND_NON_SL);
        bird->settleState = 0;
        chainCount = 0;
        comboCount = 0;
        DebugPrintf("iChain=0\n");
        return false;
    }
    default: return false;
    }
}

// Without a current profile chapter and level both read 0, so the trophies that ask here are
// withheld then too.
bool CGame::TrophiesCount() const
{
    // The first two levels of the first chapter award none of these.
    return !(ProfileValue(kProgressChapter) == 0 && ProfileValue(kProgressLevel) <= 1);
}

// Each further reaction multiplies the value of its birds: the second in a row, removing 4 birds,
// earns 2 * 4 = 8 times score_one. chainCount is left standing so that the next reaction goes on
// from it.
bool CGame::ChainReaction(CBird* rear, CBird* front)
{
    ++chainCount;
    static const int* const kSounds[] = {&SOUND_SL1, &SOUND_SL2, &SOUND_SL3, &SOUND_SL4};
    // chainCount is at least 1 here, so the index runs from 0 to 3; from the fourth reaction on
    // the last sound repeats.
    PlaySound(*kSounds[std::min(chainCount, 4) - 1]);
    // Trophies are looked at only when the level's best is beaten, and at most one is given per
    // reaction.
    if (chainCount > LevelStats[kStatBestChainReaction]) {
        LevelStats[kStatBestChainReaction] = chainCount;
        if (TrophiesCount()) {
            if (chainCount >= gGameSettings.troph_8 && !HasTrophy(8))
                AwardTrophy(8);
            else if (chainCount >= gGameSettings.troph_9 && !HasTrophy(9))
                AwardTrophy(9);
        }
    }
    // The middle of the run and its colour are read first, because RemoveRun releases both end
    // birds.
    const int x = static_cast<int>((rear->x + front->x) * 0.5f), y = static_cast<int>((rear->y + front->y) * 0.5f);
    const int colour = rear->colour;
    const int removed = RemoveRun(rear, front, kRemoveMatch);
    birdsRemoved += removed;
    const int points = chainCount * removed * gGameSettings.score_one;
    // Comes after RemoveRun, which has begun and launched the trail these points belong to.
    if (bonusBarOn)
        GiveTrailPoints(points);
    ShowScoreAt(points, chainCount, kScoreChainReaction, x, y, colour);
    AddScore(points);
    RefreshGunColours();
    return true;
}

// Here the series adds instead of multiplying: the third combo in a row, removing 3 birds, earns 3
// + 3 - 1 = 5 times score_one, and a first one just 3 times.
bool CGame::Combo(CBird* rear, CBird* front)
{
    ++comboCount;
    if (comboCount > LevelStats[kStatBestCombo]) {
        LevelStats[kStatBestCombo] = comboCount;
        if (TrophiesCount()) {
            if (comboCount >= gGameSettings.troph_1 && !HasTrophy(1))
                AwardTrophy(1);
            else if (comboCount >= gGameSettings.troph_5 && !HasTrophy(5))
                AwardTrophy(5);
        }
    }
    const int x = static_cast<int>((rear->x + front->x) * 0.5f), y = static_cast<int>((rear->y + front->y) * 0.5f);
    const int colour = rear->colour;
    const int removed = RemoveRun(rear, front, kRemoveMatch);
    // The forced tutorial colour works for one combo: gun and hint are set from it once the run is
    // gone, then -1 switches it off.
    if (TutorialOn() && tutorialColourOverride >= 0) {
        gun.current.colour = gun.next.colour = tutorialColour = tutorialColourOverride;
        hintTarget = FindHintTarget();
        tutorialColourOverride = -1;
    }
    const int points = gGameSettings.score_one * (comboCount + removed - 1);
    if (bonusBarOn)
        GiveTrailPoints(points);
    // PostScoreText adds the 1 again and leaves out a count of 0, so a first combo shows points
    // alone and the second shows a 2.
    ShowScoreAt(points, comboCount - 1, kScoreCombo, x, y, colour);
    AddScore(points);
    RefreshGunColours();
    PlaySound(SOUND_SL0_0);
    return true;
}

// Removes each visible-path bird up to and including the squared radius as a run of its own and
// returns the number; scoring is left to the caller.
int CGame::BlastRadius(float x, float y, int squaredRadius)
{
    int removed = 0;
    // The walk goes over the record store rather than the links, because RemoveRun relinks the
    // chain while the loop is running.
    for (int p = 0; p < pathCount; ++p)
        for (CBird& b : chains[static_cast<size_t>(p)].store)
            if (b.state == kBirdOnPath && b.colour != kLeaderColour && TruncatedSquare(b.x, b.y, x, y) <= squaredRadius)
                removed += RemoveRun(&b, &b, kRemoveBlast);
    BlastEffect(x, y);
    return removed;
}

void CGame::AddScore(int points)
{
    int* profileScore = gProfiles.current ? &ProfileProgress(*gProfiles.current, kProgressScore) : nullptr;
    if (LevelStats[kStatLevelTotal] <= 0 && points > 0)
        DebugPrintf("stage: the level's first points\n");
    // In the tutorial points still reach the profile and the level total, but they fill no
    // progress bar and win no trophy.
    if (TutorialOn()) {
        RZHScoreGameScoreAdd(points);
        if (profileScore)
            *profileScore += points;
        LevelStats[kStatLevelTotal] += points;
        RefreshScoreText();
        return;
    }
    levelPoints += static_cast<float>(points);
    if (profileScore)
        *profileScore += points;
    RZHScoreGameScoreAdd(points);
    LevelStats[kStatLevelTotal] += points;
    // Read after the addition, so the points just earned can already reach a trophy's threshold.
    const int score = profileScore ? *profileScore : 0;
    // One trophy per call: if both thresholds are met, the other one follows with the next points.
    if (score >= gGameSettings.troph_11 && !HasTrophy(11))
        AwardTrophy(11);
    else if (score >= gGameSettings.troph_2 && !HasTrophy(2))
        AwardTrophy(2);
    RefreshScoreText();
    if (progressFull)
        return;
    // Tests the shown bar, not the target computed below, so the bar counts as full at the first
    // points scored after it has visibly reached its end. From then on progress stays fixed.
    if (shownProgress == 1.0f) {
        progressFull = 1;
        PlaySound(SOUND_FULL_BAR);
    }
    // With 500 points of 2000 this gives 0.25. A level without a target counts as full, which also
    // avoids dividing by zero.
    progress = targetPoints > 0 ? std::clamp(levelPoints / static_cast<float>(targetPoints), 0.0f, 1.0f) : 1.0f;
}

void CGame::AwardTrophy(int trophy)
{
    if (!gProfiles.current || trophy < 0 || trophy >= kTrophyCount)
        return;
    // HasTrophy reads this flag, which keeps the same trophy from being awarded again.
    gProfiles.current->trophies[trophy] = 1;
    ShowTrophy(trophy);
}

void CGame::ShowTrophy(int trophy)
{
    PlaySound(SOUND_TROFI);
    RequestDialog(kPlayDialogTrophy, trophy);
}

void CGame::RefreshScoreText()
{
    scoreText = FormatGrouped(ProfileValue(kProgressScore));
    Invalidate();
}

void CGame::ShowRunScore(int points, int count, int mode, const CBird* first, const CBird* last)
{
    ShowScoreAt(points, count, mode, static_cast<int>((first->x + last->x) * 0.5f),
                static_cast<int>((first->y + last->y) * 0.5f), first->colour);
}

void CGame::ShowBirdScore(int points, int count, int mode, const CBird* bird)
{
    if (bird)
        ShowScoreAt(points, count, mode, static_cast<int>(bird->x), static_cast<int>(bird->y), bird->colour);
}

// The request is left in scoreSpawner, shared by all pop-ups of the stage, and posted at once,
// before another can overwrite it.
void CGame::ShowScoreAt(int points, int count, int mode, int x, int y, int colour)
{
    scoreSpawner = {x, y, colour, static_cast<uint8_t>(mode), points, count};
    ShowScoreText();
}

void CGame::ShowScoreText() { PostScoreText(scoreTexts, scoreSpawner, *this); }

void CGame::UpdateScoreTexts(int tick) { StepScoreTexts(scoreTexts, tick); }

void PostScoreText(ScoreTextSlots& slots, const ScoreSpawner& s, CBaseMenu& screen)
{
    if (s.points == 0)
        return;
    // With every slot busy the pop-up is dropped; the points themselves are added elsewhere and do
    // not depend on it.
    auto slot = std::find_if(slots.begin(), slots.end(), [](const ScoreTextSlot& t) { return !t.active; });
    if (slot == slots.end())
        return;
    auto text = [&screen](const char* id) {
        // A missing text becomes an empty string, since a std::string must not be built from a
        // null pointer.
        const char* found = screen.GetText(id);
        return std::string(found ? found : "");
    };
    char line[160];
    slot->active = 1;
    slot->x = s.x - 60;
    slot->y = s.y;
    slot->colour = s.colour;
    slot->alpha = 255;
    slot->image = nullptr;
    std::snprintf(line, sizeof line, "%d", s.points);
    slot->firstLine = line;
    slot->secondLine.clear();
    if (s.mode == kScoreChainReaction) {
        std::snprintf(line, sizeof line, "%s x %d", text("chain_game").c_str(), s.count);
        slot->secondLine = line;
    } else if (s.mode == kScoreTreasure) {
        slot->secondLine = text("bonus_score");
    } else if (s.count > 0) {
        // count holds the combos before this one, hence the added 1.
        std::snprintf(line, sizeof line, "%s %d", text("combo_game").c_str(), s.count + 1);
        slot->secondLine = line;
    }
}

void StepScoreTexts(ScoreTextSlots& slots, int tick)
{
    for (ScoreTextSlot& slot : slots) {
        if (!slot.active)
            continue;
        // From 255 the text fades by 2 per step to 1 in 127 steps and frees its slot on the next.
        // It rises on even ticks only, half as fast as it fades.
        if (slot.alpha > 2) {
            slot.alpha -= 2;
            if (tick % 2 == 0)
                slot.y -= 2;
        } else {
            slot.active = 0;
        }
    }
}

}  // namespace Lumo
