// The stage's operations on its birds: leaving a chain, colours for new birds, the
// helper walker's start, random picks of chain birds, and the recolour wave.
#include <cstdint>

#include "core/MersenneTwister.h"
#include "game/app/GameBindings.h"
#include "game/stage/Game.h"

namespace Lumo {

namespace {

constexpr int kColourSlots = 8;

// The cast to unsigned comes before the remainder, as a negative number would otherwise give a
// negative slot.
int RandomColourSlot() { return static_cast<int>(static_cast<uint32_t>(RandomNext()) % kColourSlots); }

// Squared distance of two points, each difference truncated to an int first.
int64_t TruncatedSquare(float ax, float ay, float bx, float by)
{
    // The cap also bounds the sum: two capped differences square to 2e18 together, which still
    // fits in 64 bits.
    auto cut = [](float d) -> int64_t {
        if (!(d > -1.0e9f && d < 1.0e9f))
            return 1000000000;
        return static_cast<int64_t>(d);
    };
    const int64_t dx = cut(ax - bx), dy = cut(ay - by);
    return dx * dx + dy * dy;
}

}  // namespace

// Resets the record only. Links and the free list are the caller's work, as in RemoveRun and
// InsertShot. Clearing the pending recolouring keeps a reused record from finishing a wave meant
// for its former bird.
void CGame::ReleaseBird(CBird* bird)
{
    bird->DetachEffects();
    bird->offsetX = bird->offsetY = 0.0f;
    bird->state = kBirdFree;
    bird->alpha = 0;
    bird->kind = kKindOrdinary;
    bird->pendingColour = -1;
    bird->recolourDelay = 0;
    bird->recolourTicks = 0;
}

void CGame::DecrementColourCount(int colour)
{
    // Colours without a counter are ignored, and a count does not fall below zero.
    if (colour >= 0 && colour < kColourSlots && colourCounts[static_cast<size_t>(colour)] > 0)
        --colourCounts[static_cast<size_t>(colour)];
}

// Unlinks the birds from first to last along the next links and returns how many. last must lie at
// or ahead of first; otherwise the walk goes on to the front end of the chain.
int CGame::RemoveRun(CBird* first, CBird* last, int kind)
{
    if (first == nullptr || last == nullptr)
        return 0;
    int count = 0;
    // The bursts of a match gather in one trail that carries the removal's points to the
    // bonus bar; begun for every match, even one whose birds all burst unseen in shade.
    const bool trail = kind == kRemoveMatch && bonusBarOn;
    if (trail) {
        trailPool.Begin(GetCommonImage("glow_spot"), false);
        trailOpen = 1;
    }
    for (CBird* b = first; b;) {
        // The neighbours and the end test are taken now, because b's own links are cleared before
        // the loop moves on.
        CBird* next = b->next;
        CBird* prev = b->prev;
        const bool wasLast = b == last;
        b->slideX = b->x;
        b->slideY = b->y;
        // In a match, birds burst on the spot and only a bonus carrier is spawned as a removed
        // bird; other kinds of removal spawn every ordinary one.
        if (b->kind == kKindOrdinary && b->colour < kLeaderColour) {
            if (kind != kRemoveMatch || b->carriesBonus)
                SpawnRemovedBird(b, kind);
        }
        if (kind == kRemoveMatch)
            BurstEffect(b);
        DecrementColourCount(b->colour);
        const bool onPath = b->path >= 0 && b->path < kPlayedPathCount;
        BirdChain* chain = onPath ? &chains[static_cast<size_t>(b->path)] : nullptr;
        if (chain)
            chain->freeList.push_back(b);

        bool chainEmptied = false;
        // The front part stays linked but is no longer joined. Removing B and C from A, B, C, D
        // first links A to C, then A to D, with D's attached cleared. If B was the driver, the
        // role passes to C and then to D.
        if (prev && next) {
            prev->next = next;
            next->prev = prev;
            next->attached = 0;  // a gap opens
            if (b->driver) {
                next->coupled = 0;
                next->driver = 1;
            }
        } else if (prev) {
            prev->next = nullptr;
            if (chain)
                chain->head = prev;
        } else if (next) {
            // The rear bird is gone, so the next one becomes the tail and must drive, having
            // nothing behind it.
            next->prev = nullptr;
            next->driver = 1;
            next->coupled = next->attached = 0;
            if (chain)
                chain->tail = next;
        } else {
            if (chain)
                chain->head = chain->tail = nullptr;
            chainEmptied = true;
        }
        b->next = b->prev = nullptr;
        ReleaseBird(b);
        ++count;
        if (wasLast || chainEmptied)
            break;
        b = next;
    }
    if (trail) {
        trailOpen = 0;
        LaunchTrail();
    }
    return count;
}

// Draws up to ten times, then searches upwards from the last draw, so a usable colour is found for
// certain. With 2 and 5 in use, 2 excepted and a last draw of 6, the search wraps past 7 and ends
// at 5.
int CGame::PickGunColour(int except)
{
    auto usable = [&](int c) { return coloursUsed[static_cast<size_t>(c)] != 0 && c != except; };
    int r = RandomColourSlot();
    for (int tries = 0; tries < 10; ++tries) {
        if (usable(r))
            return r;
        r = RandomColourSlot();
    }
    for (int i = 0; i < kColourSlots; ++i)
        if (usable((r + i) % kColourSlots))
            return (r + i) % kColourSlots;
    // A level of one colour gives that colour; never one the level does not use.
    if (except >= 0 && except < kColourSlots && coloursUsed[static_cast<size_t>(except)])
        return except;
    for (int c = 0; c < kColourSlots; ++c)
        if (coloursUsed[static_cast<size_t>(c)])
            return c;
    // Reached when the level marks no colour as used.
    return 0;
}

// Sends the walker from the end of the path whose head has the least way left. With 300 left on
// one path and 400 on the other, the first is chosen; paths without a chain are passed over.
void CGame::StartWalker()
{
    int chosen = -1;
    float best = 0.0f;
    for (int p = 0; p < pathCount; ++p) {
        const CBird* head = chains[static_cast<size_t>(p)].head;
        if (!head)
            continue;
        const float d = Path(p).length - head->distance;
        if (chosen < 0 || d < best) {
            chosen = p;
            best = d;
        }
    }
    if (chosen < 0)
        return;
    CBird& walker = walkers[static_cast<size_t>(chosen)];
    // A walker already out on that path keeps its place and charges, and no other path is tried.
    if (walker.state == kBirdOnPath)
        return;
    walker.state = kBirdOnPath;
    walker.charges = 10;
    walker.distance = Path(chosen).length;
    walker.DetachEffects();
    walker.AttachKindEffects();
}

CBird* CGame::PickRandomChainBird()
{
    int p = 0;
    if (pathCount == 2 && GameRandom(3) == 1)
        p = 1;
    const BirdChain& chain = chains[static_cast<size_t>(p)];
    // Records in use are all records less the free ones; this bounds the random walk from the
    // tail.
    const int n = recordCount[static_cast<size_t>(p)] - static_cast<int>(chain.freeList.size());
    if (n <= 0 || chain.tail == nullptr)
        return nullptr;
    CBird* b = chain.tail;
    for (int steps = GameRandom(static_cast<uint32_t>(n)); steps > 0 && b->next; --steps)
        b = b->next;
    // A leader is exchanged for the bird behind it, so the result is null when the leader stands
    // alone.
    return b->colour == kLeaderColour ? b->prev : b;
}

CBird* CGame::CheckBonusTarget(CBird* bird)
{
    if (bird == nullptr || bird->state == kBirdFree || bird->inShade || bird->x < 0.0f || bird->y < 0.0f ||
        bird->colour == kLeaderColour || bird->carriesBonus)
        return nullptr;
    return bird;
}

// Path 1 is reached only when path 0 has no fitting bird.
CBird* CGame::PickBonusTarget()
{
    const int first = recordCount[0];
    for (int p = 0; p < pathCount; ++p) {
        const int count = static_cast<int>(chains[static_cast<size_t>(p)].store.size());
        // Drawn for every path, as the record count of path 0 gives it; a path
        // without records tries nothing.
        const int s =
            first > 0 ? static_cast<int>(static_cast<uint32_t>(RandomNext()) % static_cast<uint32_t>(first)) : 0;
        // Wrapping tries each record once from a random start: with s 7 and 5 records the order is
        // 2, 3, 4, 0, 1. An empty store skips the body, so there is no remainder by zero.
        for (int j = 0; j < count; ++j)
            if (CBird* b =
                    CheckBonusTarget(&chains[static_cast<size_t>(p)].store[static_cast<size_t>((s + j) % count)]))
                return b;
    }
    return nullptr;
}

void CGame::SetBonusCarrier(CBird* bird)
{
    if (bird == nullptr)
        return;
    PlaySound(SOUND_BONUS_ELEM);
    // The mark makes RemoveRun spawn this bird even in a match, and stops CheckBonusTarget from
    // choosing it again.
    bird->carriesBonus = 1;
    skullRunning = trailLaunched = 0;
    bird->AttachEffects();
}

// Only schedules the change: each bird on a path within the radius gets the source's colour as
// pending, with a delay of its own.
void CGame::StartRecolourWave(CBird* source, int squaredRadius)
{
    if (source == nullptr)
        return;
    int k = 0;
    for (int p = 0; p < pathCount; ++p)
        for (CBird& b : chains[static_cast<size_t>(p)].store) {
            if (b.state != kBirdOnPath || b.colour == kLeaderColour)
                continue;
            if (TruncatedSquare(source->x, source->y, b.x, b.y) > squaredRadius)
                continue;
            b.pendingColour = source->colour;
            // Delays run 25, 30, 35 and so on in store order across both paths, so the wave does
            // not follow distance from the source.
            b.recolourDelay = 25 + 5 * k;
            b.recolourTicks = 0;
            ++k;
        }
}

}  // namespace Lumo
