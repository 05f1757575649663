// How the chains move: a new chain is laid out before the path start and enters fast;
// a chain falls into segments (a driver and the birds attached ahead of it) that
// drive, wait, roll back and join; a short chain's leader burns its fuse and blows up;
// birds pass into and out of shade; the helper walker eats birds behind a head.
#include <algorithm>

#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"
#include "game/stage/Game.h"

namespace Lumo {

// Moves birds along each path by giving speeds to segments first and then moving the birds one by
// one. Links run from tail to head through next, and a bird's attached and coupled flags describe
// its tie to the bird behind it, prev. MoveChains sets the order: EnterChains adds birds,
// SegmentPass picks speeds from the gaps, BirdPass applies them and closes contacts, and the
// walker comes last. An explosion or removal frees records, so loops stop or read their neighbours
// beforehand.
bool CGame::BuildChain(int p, int count)
{
    if (p < 0 || p >= pathCount)
        return false;
    BirdChain& chain = chains[static_cast<size_t>(p)];
    // More birds than free records: nothing enters now; it is tried again as records
    // come free.
    if (count < 1 || static_cast<size_t>(count) > chain.freeList.size())
        return false;
    // Records are reused, so the state of the previous bird is wiped here. Index 0 is foremost,
    // and the others line up behind it one spacing apart.
    for (int i = 0; i < count; ++i) {
        CBird& b = *chain.freeList[static_cast<size_t>(i)];
        b.distance = -kBirdSpacing * static_cast<float>(i) + kFirstBirdDistance;
        b.path = p;
        b.state = kBirdOnPath;
        b.speed = b.targetSpeed = 0.0f;
        b.next = b.prev = nullptr;
        b.coupled = b.attached = b.sliding = b.reserved89 = 0;
        b.alpha = 255;
        b.scaleX = b.scaleY = b.targetScaleX = b.targetScaleY = 1.0f;
        b.scaleMode = 255;
        b.settleState = 0;
        b.leader = 0;
        b.inShade = 0;
        b.shadeIndex = 0;
        b.tintRed = b.tintGreen = b.tintBlue = 255;
        b.carriesBonus = 0;
        b.poseFrame = 0;
        b.turned = 0;
        b.walkAngle = b.pathAngle = b.drawnAngle = 0.0f;
        b.pose = kPoseWalk;
        b.idleTicks = 20;
        b.mirrored = 0;
        b.facingForward = 1;
        b.kind = kKindOrdinary;
        b.frameOffset = GameRandom(40);
        b.driver = 0;
        b.fuse = 0;
    }

    const LevelHeader& h = level.header;
    int run = 0;
    for (int i = 0; i < count; ++i) {
        CBird* b = chain.freeList[static_cast<size_t>(i)];
        if (i == 0) {
            // The first record becomes the leader. If birds are still on the path it is linked
            // behind their tail, and without coupled set there the two chains stay separate.
            b->colour = kLeaderColour;
            b->leader = 1;
            if (chain.head == nullptr) {
                chain.head = b;
            } else {
                b->next = chain.tail;
                chain.tail->prev = b;
            }
            continue;
        }
        CBird* ahead = chain.freeList[static_cast<size_t>(i - 1)];
        // Ties the bird ahead to this one and takes the driver mark from it, so after the loop the
        // last bird alone drives the chain. With three birds, 0 and 1 are attached and 2 is the
        // driver.
        ahead->coupled = 1;
        ahead->attached = 1;
        ahead->driver = 0;
        b->driver = 1;
        b->next = ahead;
        ahead->prev = b;
        if (run == 0) {
            // From the second bird behind the leader on, a run may start here; two
            // freshly drawn colours in a row always differ.
            if (i >= 2 && GameRandom(100) < h.runChance)
                run = GameRandom(static_cast<uint32_t>(h.longestRun - h.shortestRun + 1)) + h.shortestRun - 1;
            b->colour = PickGunColour(ahead->colour);
        } else {
            b->colour = ahead->colour;
            --run;
        }
    }
    for (int i = 0; i < count; ++i) {
        CBird* b = chain.freeList[static_cast<size_t>(i)];
        // Colours outside the count table are left out of the tally.
        if (b->colour >= 0 && b->colour < static_cast<int>(colourCounts.size()))
            ++colourCounts[static_cast<size_t>(b->colour)];
        b->MoveAlongPath(0.0f);
        chain.tail = b;
    }
    // Done after the loops, since they reach the new birds by their index in the free list.
    chain.freeList.erase(chain.freeList.begin(), chain.freeList.begin() + count);
    if (!tutorialOn)
        RefreshGunColours();
    return true;
}

// Returns true when BirdPass was cut short by a settle check; the end warning and the walker are
// then skipped for this path in this tick.
bool CGame::MoveChains(int p)
{
    if (Playing())
        EnterChains(p);
    if (Playing() && chains[static_cast<size_t>(p)].tail)
        SegmentPass(p);
    if (BirdPass(p))
        return true;
    StepEndWarning(p);
    StepWalker(p);
    return false;
}

void CGame::EnterChains(int p)
{
    BirdChain& chain = chains[static_cast<size_t>(p)];
    if (progressFull) {
        // Once progress is full no more chains enter, and victory waits until both chains are
        // empty, not just the one at hand.
        if (chains[0].tail == nullptr && chains[1].tail == nullptr)
            StartVictory();
    } else if (chain.tail == nullptr || chain.tail->distance > Path(p).spawnDistance) {
        if (!tutorialOn) {
            // The sound plays when a chain really entered. If records were short, the same test
            // succeeds again next tick and the build is retried.
            if (BuildChain(p, birdsPerChain[static_cast<size_t>(p)]))
                PlaySound(SOUND_CICI);
        } else if (chain.tail == nullptr) {
            AdvanceTutorial();
        }
    }
    if (chain.tail)
        victoryStop[static_cast<size_t>(p)] = chain.tail->distance;
}

void CGame::CopyTargetSpeedBackward(CBird* bird)
{
    // The loop tests the flag of the bird ahead and writes to the one behind, so the first bird
    // past the last attached link stays unchanged.
    for (CBird* b = bird; b->attached && b->prev; b = b->prev)
        b->prev->targetSpeed = bird->targetSpeed;
}

// Writes the real speed, not the target, so a hit passes through the birds behind at once instead
// of building up.
void CGame::HandSpeedBackward(CBird* from, CBird* to)
{
    const float speed = from->speed;
    to->speed = speed;
    for (CBird* b = to; b->attached && b->prev; b = b->prev)
        b->prev->speed = speed;
}

// Looks ahead from x over coupled birds; k counts them and front ends at the foremost. The chain
// is short when k is at most 2 and front has the leader colour, so at most three birds. Returns
// true when the fuse handled it, with exploded telling whether the records are gone.
bool CGame::ShortChainFuse(CBird* x, bool setSpeeds, int& k, CBird*& front, bool& exploded)
{
    k = 0;
    front = x;
    bool gapless = true;
    for (CBird* b = x->next; b && b->coupled; b = b->next) {
        ++k;
        if (!b->attached)
            gapless = false;
        front = b;
    }
    exploded = false;
    if (k > 2 || front->colour != kLeaderColour)
        return false;
    if (front->fuse == 0)
        front->fuse = kFuseTicks;
    if (setSpeeds) {
        // A chain without gaps stands still while it burns. With a gap, the rear part gets the
        // opposite of the roll-back speed, so that it closes up.
        if (gapless)
            x->speed = x->targetSpeed = 0.0f;
        else
            x->targetSpeed = -kRollBackSpeed;
    }
    // The blast comes at 1, not 0, because 0 means unlit and would start a new fuse.
    if ((x == front || gapless) && front->fuse == 1) {
        PlaySound(SOUND_BLACK_KAPUT);
        ExplodeLeader(front);
        RefreshGunColours();
        exploded = true;
        return true;
    }
    // While a gap keeps the chain apart the fuse burns out and is lit again next tick.
    --front->fuse;
    // The shaking grows with the burnt time: after 35 ticks tremble is 3, and both offsets are
    // drawn from 0 to 3.
    const int tremble = (kFuseTicks - front->fuse) / 10;
    front->offsetX = static_cast<float>(GameRandom(static_cast<uint32_t>(tremble + 1)));
    front->offsetY = static_cast<float>(GameRandom(static_cast<uint32_t>(tremble + 1)));
    return true;
}

// Chooses the target speed of a segment from its rear bird x. The order matters: a burning short
// chain comes first, then the back bonus, then pause, and normal driving last. Returns the number
// of birds ahead of x, or 0 after an explosion.
int CGame::DriveSegment(CBird* x)
{
    int k = 0;
    CBird* front = nullptr;
    driveExploded = false;
    if (ShortChainFuse(x, true, k, front, driveExploded))
        return driveExploded ? 0 : k;
    if (BackRunning() && front->colour == kLeaderColour) {
        front->targetSpeed = kBackSpeed;
        CopyTargetSpeedBackward(front);
    } else if (PauseRunning()) {
        x->targetSpeed = 0.0f;
    } else {
        const LevelPath& line = Path(front->path);
        // While the leader has not reached the entry distance, the entry speed applies and the
        // early return skips the slow bonus.
        if (front->leader && front->distance < line.entryDistance) {
            x->targetSpeed = kEntrySpeed;
            return k;
        }
        if (front->leader)
            front->leader = 0;
        // A chain pushed back behind the start enters fast again.
        if (front->colour == kLeaderColour && front->distance < 0.0f)
            front->leader = 1;
        if (tutorialOn && tutorialStep <= 3) {
            x->speed = x->targetSpeed = front->speed = front->targetSpeed = 0.0f;
        } else {
            // The chain slows as its front nears the end: full path speed at distance 0, 55
            // percent halfway and 10 percent at the full length.
            x->targetSpeed =
                (1.0f - front->distance * 0.9f / line.length) * pathSpeed[static_cast<size_t>(front->path)];
        }
        if (SlowRunning())
            x->speed *= kSlowFactor;
    }
    return k;
}

// Burns the fuse like DriveSegment but leaves the speeds alone, for a rear bird that is already
// moving backward. A true result means the caller must drop its pointers.
bool CGame::CheckLeaderFuse(CBird* x)
{
    int k = 0;
    CBird* front = nullptr;
    bool exploded = false;
    ShortChainFuse(x, false, k, front, exploded);
    return exploded;
}

// Removes the leader and its neighbours and speeds up the path for the rest of the level's play.
// Touching birds ahead split the blast: two go from the leader backward and up to four forward;
// otherwise up to four go backward.
void CGame::ExplodeLeader(CBird* leaderBird)
{
    const int p = leaderBird->path;
    if (p < 0 || p >= pathCount)
        return;
    // The increases multiply: with deltavel 0.1, two explosions give 1.21 times the speed.
    pathSpeed[static_cast<size_t>(p)] *= 1.0f + gGameSettings.deltavel;
    leaderBird->alpha = 0;
    SpawnTreasures(leaderBird, GameRandomRange(gGameSettings.bonus_treasure_min, gGameSettings.bonus_treasure_max));
    CBird* ahead = leaderBird->next;
    const bool inFront = ahead && ahead->attached;

    int removed = 0;
    for (CBird* b = leaderBird; b && removed < (inFront ? 2 : 4);) {
        // The neighbour and the link flag are read before RemoveRun, which may clear them. An
        // uncoupled bird ends the blast, so it does not leap into the chain behind.
        CBird* behind = b->prev;
        const bool wasCoupled = b->coupled;
        if (b->colour == kLeaderColour) {
            ExplosionEffect(b);
            RemoveRun(b, b, kRemoveExplosion);
        } else {
            RemoveRun(b, b, kRemoveExplosionBackward);
        }
        ++removed;
        if (!wasCoupled)
            break;
        b = behind;
    }
    if (!inFront)
        return;
    int forward = 0;
    for (CBird* b = ahead; b && forward < 4;) {
        CBird* next = b->next;
        // A bird's flag tells whether it touches the one behind it, so going forward the flag of
        // next decides, and it too is read before the removal.
        const bool nextAttached = next && next->attached;
        if (b->colour == kLeaderColour) {
            ExplosionEffect(b);
            RemoveRun(b, b, kRemoveExplosionBackward);
        } else {
            RemoveRun(b, b, kRemoveExplosion);
        }
        ++forward;
        if (!nextAttached)
            break;
        b = next;
    }
}

// Jumps from segment to segment, tail to head. The rear bird x gets its speed from the gap to the
// bird behind it, and the attached birds ahead copy it. The step limit ends the walk even if the
// links formed a ring.
void CGame::SegmentPass(int p)
{
    BirdChain& chain = chains[static_cast<size_t>(p)];
    float g = 0.0f;
    int steps = 0;
    for (CBird* x = chain.tail; x && steps++ <= recordCount[static_cast<size_t>(p)];) {
        CBird* z = x->prev;
        // For the tail there is no bird behind and g stays 0, so it counts as having no gap.
        if (z)
            g = x->distance - z->distance;
        if (x->coupled) {
            // Coupled with a gap means the chain was torn here. Matching colours pull the front
            // part back; others make it wait, except under the back bonus, where the rear part
            // stops once the gap is too wide.
            if (g > kContactDistance) {
                if (z && z->colour == x->colour) {
                    x->targetSpeed = kRollBackSpeed;  // the front part rolls back to the rear
                } else if (!BackRunning()) {
                    x->targetSpeed = 0.0f;  // it waits
                } else if (z && g > kBackGapDistance) {
                    z->targetSpeed = 0.0f;
                    CopyTargetSpeedBackward(z);
                }
            } else if (!x->attached && x->speed < 0.0f && z && z->speed >= 0.0f && z->colour == x->colour) {
                // The seam closes; it is tested for a chain reaction.
                x->attached = x->coupled = 1;
                x->driver = 0;
                // Marks the bird for SettleCheck, which BirdPass calls later, after the delay is
                // refilled.
                x->settleState = 2;
                x->settleDelay = x->settlePeriod;
            } else if (x->driver) {
                if (x->speed >= 0.0f || BackRunning())
                    x->targetSpeed = 0.0f;
                else if (CheckLeaderFuse(x))
                    return;  // the records around the blast are free now
            } else if (x->next == nullptr) {
                return;
            }
        } else if (x->driver) {
            if (x->speed >= 0.0f) {
                DriveSegment(x);
                if (driveExploded)
                    return;  // the records around the blast are free now
            } else {
                // A segment moving backward has reached the chain behind: it joins it, gives up
                // its driver mark and passes its speed on to the birds behind.
                if (z && g <= kContactDistance) {
                    x->attached = x->coupled = 1;
                    x->driver = 0;
                    HandSpeedBackward(x, x);
                }
                if (!BackRunning())
                    x->targetSpeed = 0.0f;
            }
        }
        CBird* b = x->next;
        for (; b && b->attached; b = b->next) {
            b->speed = x->speed;
            b->targetSpeed = x->targetSpeed;
        }
        // The first bird not attached to the one before starts the next segment.
        x = b;
    }
}

// Walks from tail to head, fixes the spacing to the next bird and then moves each one. Returns
// true as soon as SettleCheck does, leaving the birds further ahead unmoved in this tick.
bool CGame::BirdPass(int p)
{
    BirdChain& chain = chains[static_cast<size_t>(p)];
    const int tick = TickCount();
    int steps = 0;
    for (CBird* y = chain.tail; y && steps++ < recordCount[static_cast<size_t>(p)];) {
        if (CBird* n = y->next) {
            if (y->colour == kLeaderColour && n->coupled && chain.head && chain.head->fuse == 0) {
                // A new chain caught up with the one before it: its leader blows up.
                PlaySound(SOUND_BLACK_KAPUT);
                ExplodeLeader(y);
                if (!tutorialOn)
                    RefreshGunColours();
                // The blast has changed the links this loop follows, so the pass ends; false lets
                // the rest of the tick go on.
                return false;
            }
            const float g = n->distance - y->distance;
            if (g <= kContactDistance) {
                // Must be tested before attached is set below, because it spots the first touch of
                // a bird rolling back. Its speed then carries on into the birds behind.
                if (n->speed < 0.0f && !n->attached) {
                    HandSpeedBackward(n, y);
                    n->settleState = 2;
                    n->settleDelay = n->settlePeriod;
                }
                n->attached = n->coupled = 1;
                n->driver = 0;
                // Room grows with size: two birds at scale 1 need 42, while one at 1 and one at
                // 0.5 need 31.5. The rear bird gives way, by no more than the limit per tick, so a
                // growing bird eases in without a jerk.
                const float contact = 21.0f * (y->scaleX + n->scaleX);
                if (g < contact)
                    y->MoveAlongPath(-std::min(contact - g, kPushApartLimit));
            } else if (n->attached) {
                n->MoveAlongPath(-(g - kContactDistance));  // an attached bird never runs ahead
            }
        }
        if (SettleCheck(y))
            return true;
        StepShade(y, p);
        // In the tutorial birds fade in by 5 per tick, so from 0 it takes 51 ticks to reach 255.
        if (tutorialOn && !skullCountdown.BothSet() && y->alpha < 255)
            y->alpha = std::min(y->alpha + 5, 255);
        // Movement stops outside play, but Step still runs and receives the tick.
        if (Playing())
            y->MoveAlongPath(y->speed);
        y->Step(tick);
        y = y->next;
    }
    return false;
}

// shadeIndex counts the marks passed, and the marks must rise along the path. With marks 300 and
// 500, moving past 300 turns shade on and past 500 turns it off; rolling back below 500 turns it
// on again. One mark is handled per tick.
void CGame::StepShade(CBird* y, int p)
{
    const std::vector<float>& toggles = level.toggles[static_cast<size_t>(p)];
    const int k = y->shadeIndex;
    if (k >= 0 && k < static_cast<int>(toggles.size()) && y->distance > toggles[static_cast<size_t>(k)] &&
        y->speed > 0.0f) {
        y->inShade = y->inShade ? 0 : 1;
        ++y->shadeIndex;
    } else if (k > 0 && k <= static_cast<int>(toggles.size()) && y->distance < toggles[static_cast<size_t>(k - 1)] &&
               y->speed < 0.0f) {
        y->inShade = y->inShade ? 0 : 1;
        --y->shadeIndex;
    }
    // The tint moves a step at a time between 0 and 255, so the change of light is gradual.
    const int tint = y->inShade ? std::max(y->tintRed - kShadeStep, 0) : std::min(y->tintRed + kShadeStep, 255);
    y->tintRed = y->tintGreen = y->tintBlue = tint;
}

void CGame::StepWalker(int p)
{
    CBird& walker = walkers[static_cast<size_t>(p)];
    if (walker.state != kBirdOnPath)
        return;
    walker.Step(TickCount());
    walker.MoveAlongPath(walker.speed);
    walker.MoveEffects();
    CBird* head = chains[static_cast<size_t>(p)].head;
    if (Playing() && head && head->prev && head->coupled && walker.charges > 0) {
        if (head->distance + kBirdSpacing > walker.distance) {
            // Puts the head at the walker and then back by one spacing, so it ends exactly that
            // far behind. This happens as soon as the gap between them is smaller.
            head->distance = walker.distance;
            head->MoveAlongPath(-kBirdSpacing);  // the walker pushes the leader back
            // The bird behind is eaten when the head touches it; over a gap the head is pushed
            // back without a meal.
            if (head->attached) {
                RemoveRun(head->prev, head->prev, kRemoveEaten);
                ShowBirdScore(gGameSettings.score_one, 0, 0, head->prev);
                AddScore(gGameSettings.score_one);
                if (--walker.charges == 9)
                    PlaySound(SOUND_FENIX);
            }
        }
    }
    // The head is read again because the removal above may have changed the chain. The walker
    // leaves when its charges are used up, when no coupled bird is left behind the head, or when
    // play stops.
    head = chains[static_cast<size_t>(p)].head;
    if (!head || !head->prev || !head->coupled || walker.charges <= 0 || !Playing()) {
        walker.DetachEffects();
        walker.state = kBirdFree;
        RefreshGunColours();
    }
}

}  // namespace Lumo
