// How chains move: the entry run and the slowdown toward the end, gaps that roll back
// or wait, push-apart, new chains, the short chain's fuse and the leader's explosion,
// shade, the pause, slow and back holds, and the helper walker.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GameHarness.h"
#include "StageFixtures.h"
#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"

namespace LumoTest {
namespace {

using Lumo::CBird;

constexpr int kChapter = 1;
constexpr int kLevel = 0;

class ChainMotion : public StageHarness {
protected:
    // Starts the level and runs its start delay.
    void Start(const Lumo::LevelData& level)
    {
        UseProfile(kChapter, kLevel);
        WriteLevel(kChapter + 1, kLevel + 1, level);
        ASSERT_TRUE(StartStage());
        ASSERT_TRUE(Tick(Lumo::gGameSettings.time_init_game));
        ASSERT_EQ(stage->startDelay.second, 0);
    }
    // Ticks until the condition holds; false after `limit` ticks.
    template <typename Condition>
    bool TickUntil(Condition condition, int limit = 3000)
    {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            if (!Tick())
                return false;
        }
        return condition();
    }
    // Gives a chain bird another colour, keeping the counts.
    void Recolour(CBird* b, int colour)
    {
        stage->DecrementColourCount(b->colour);
        b->colour = colour;
        ++stage->colourCounts[static_cast<size_t>(colour)];
    }
    int BirdsOnPath(int p)
    {
        int n = 0;
        for (CBird* b = stage->chains[static_cast<size_t>(p)].tail; b; b = b->next)
            ++n;
        return n;
    }
    CBird* Behind(CBird* b, int n)
    {
        while (b && n-- > 0)
            b = b->prev;
        return b;
    }
};

TEST_F(ChainMotion, EntersFastThenSlowsTowardThePathEnd)
{
    Start(StageFixtures::StraightLevel(300, 8));
    CBird* head = stage->chains[0].head;
    CBird* tail = stage->chains[0].tail;
    ASSERT_TRUE(Tick());
    EXPECT_FLOAT_EQ(tail->targetSpeed, Lumo::CGame::kEntrySpeed);
    EXPECT_FLOAT_EQ(head->targetSpeed, Lumo::CGame::kEntrySpeed);
    ASSERT_TRUE(TickUntil([&] { return head->leader == 0; }));
    EXPECT_GE(head->distance, stage->Path(0).entryDistance);
    ASSERT_TRUE(Tick(50));
    const float length = stage->Path(0).length;
    for (int i = 0; i < 5; ++i) {
        const float d = head->distance;
        ASSERT_TRUE(Tick());
        EXPECT_FLOAT_EQ(tail->targetSpeed, (1.0f - d * 0.9f / length) * stage->pathSpeed[0]);
        EXPECT_FLOAT_EQ(head->targetSpeed, tail->targetSpeed);
    }
}

// A burst in the middle: the front part rolls back when the colours at the gap match
// and closes the seam on contact (a chain-reaction test); otherwise it waits until
// the rear part reaches it.
TEST_F(ChainMotion, AGapRollsBackWhenTheColoursMatchElseWaits)
{
    for (bool match : {true, false}) {
        Start(StageFixtures::StraightLevel(300, 12));
        stage->progressFull = 1;  // no further chain enters
        ASSERT_TRUE(TickUntil([&] { return stage->chains[0].tail->distance > 50.0f; }));
        CBird* gone = Behind(stage->chains[0].head, 5);
        CBird* front = gone->next;
        CBird* rear = gone->prev;
        Recolour(front, 1);
        Recolour(rear, match ? 1 : 2);
        if (!match && front->next->colour == 2)
            Recolour(front->next, 3);
        EXPECT_EQ(stage->RemoveRun(gone, gone, Lumo::kRemoveMatch), 1);
        EXPECT_EQ(front->attached, 0);
        EXPECT_EQ(front->coupled, 1);
        ASSERT_TRUE(Tick());
        EXPECT_FLOAT_EQ(front->targetSpeed, match ? Lumo::CGame::kRollBackSpeed : 0.0f) << match;
        EXPECT_FLOAT_EQ(stage->chains[0].head->targetSpeed, front->targetSpeed) << match;
        ASSERT_TRUE(TickUntil([&] { return front->attached != 0; }, 500)) << match;
        // The closed seam waits for its test on the next tick (3).
        EXPECT_EQ(front->settleState, match ? 3 : 0) << match;
        EXPECT_EQ(front->prev, rear);
    }
}

TEST_F(ChainMotion, OverlappingBirdsArePushedApartAtMostOnePointFourATick)
{
    Start(StageFixtures::StraightLevel(300, 6));
    stage->pauseBonus = {100000, 100000};
    ASSERT_TRUE(Tick(60));
    CBird* tail = stage->chains[0].tail;
    ASSERT_FLOAT_EQ(tail->speed, 0.0f);
    tail->MoveAlongPath(32.0f);  // 10 units behind the bird ahead
    for (float gap = 10.0f; gap + 1.4f < 42.0f; gap += 1.4f) {
        const float before = tail->distance;
        ASSERT_TRUE(Tick());
        EXPECT_NEAR(tail->distance, before - 1.4f, 1e-4);
    }
    const float before = tail->distance;
    ASSERT_TRUE(Tick());
    EXPECT_NEAR(tail->next->distance - tail->distance, 42.0f, 1e-3);
    EXPECT_LE(before - tail->distance, 1.4f);
}

TEST_F(ChainMotion, ANewChainEntersWhenTheTailPassesTheSpawnDistance)
{
    Start(StageFixtures::StraightLevel(400, 5));
    const int cici = SoundCount(Lumo::SOUND_CICI);
    CBird* oldTail = stage->chains[0].tail;
    ASSERT_TRUE(TickUntil([&] { return oldTail->distance > stage->Path(0).spawnDistance; }));
    EXPECT_EQ(stage->chains[0].tail, oldTail);
    ASSERT_TRUE(Tick());
    CBird* leader = oldTail->prev;
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->colour, Lumo::kLeaderColour);
    EXPECT_FLOAT_EQ(stage->chains[0].tail->distance, -10.0f - 42.0f * 4);
    EXPECT_EQ(SoundCount(Lumo::SOUND_CICI), cici + 1);
    EXPECT_EQ(BirdsOnPath(0), 10);
}

// A leader with at most two birds behind it lights its 60-tick fuse, trembles harder as
// it burns and blows up: its path gets faster, the chain is gone.
TEST_F(ChainMotion, AShortChainsLeaderBurnsItsFuseAndExplodes)
{
    Start(StageFixtures::StraightLevel(300, 3));
    CBird* head = stage->chains[0].head;
    ASSERT_EQ(head->fuse, 59);  // lit at 60 on the first tick of play, and burnt
    int ticks = 1;
    while (stage->chains[0].head == head && ticks < 100) {
        const int fuse = head->fuse;
        EXPECT_LE(head->offsetX, static_cast<float>((60 - fuse) / 10));
        EXPECT_LE(head->offsetY, static_cast<float>((60 - fuse) / 10));
        ASSERT_TRUE(Tick());
        ++ticks;
    }
    EXPECT_EQ(ticks, 60);
    EXPECT_EQ(SoundCount(Lumo::SOUND_BLACK_KAPUT), 1);
    EXPECT_FLOAT_EQ(stage->pathSpeed[0], 1.0f * (1.0f + Lumo::gGameSettings.deltavel));
    EXPECT_EQ(stage->chains[0].head, nullptr);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(BirdsOnPath(0), 3);  // the next chain enters
}

// While a gap keeps the short chain apart the fuse burns on to 0 and is lit again at 60
// (and burnt that tick); the leader does not blow up until the chain is whole when the
// fuse comes round to its last tick.
TEST_F(ChainMotion, AShortChainsFuseBurnsOutAndRelightsWhileAGapHolds)
{
    Start(StageFixtures::StraightLevel(300, 3));
    CBird* head = stage->chains[0].head;
    CBird* middle = head->prev;
    ASSERT_NE(middle, nullptr);
    std::vector<int> seen;
    for (int i = 0; i < 70; ++i) {
        middle->attached = 0;  // the gap between the tail and the rest holds
        ASSERT_TRUE(Tick());
        seen.push_back(head->fuse);
    }
    EXPECT_EQ(SoundCount(Lumo::SOUND_BLACK_KAPUT), 0);
    EXPECT_EQ(stage->chains[0].head, head);
    const auto out = std::find(seen.begin(), seen.end(), 0);
    ASSERT_NE(out, seen.end()) << "the fuse never burnt out";
    ASSERT_NE(out + 1, seen.end());
    EXPECT_EQ(*(out - 1), 1);
    EXPECT_EQ(*(out + 1), 59);
}

// The leader of a chain that catches up with the one ahead blows up at once: it and
// one bird behind it, and four birds of the rear of the chain ahead.
TEST_F(ChainMotion, AChainCatchingUpBlowsItsLeader)
{
    Start(StageFixtures::StraightLevel(400, 10));
    CBird* oldTail = stage->chains[0].tail;
    CBird* oldHead = stage->chains[0].head;
    ASSERT_TRUE(TickUntil([&] { return oldTail->prev != nullptr; }));
    stage->progressFull = 1;
    CBird* leader = oldTail->prev;
    const float shift = oldTail->distance - 42.0f - leader->distance;
    for (CBird* b = leader; b; b = b->prev)
        b->MoveAlongPath(shift);
    const size_t freeBefore = stage->chains[0].freeList.size();
    std::vector<CBird*> expectGone = {leader,        leader->prev,        oldTail,
                                      oldTail->next, oldTail->next->next, oldTail->next->next->next};
    ASSERT_TRUE(Tick(2));
    EXPECT_EQ(SoundCount(Lumo::SOUND_BLACK_KAPUT), 1);
    EXPECT_EQ(stage->chains[0].freeList.size(), freeBefore + 6);
    for (CBird* b : expectGone)
        EXPECT_EQ(b->state, Lumo::kBirdFree);
    EXPECT_EQ(stage->chains[0].head, oldHead);
}

TEST_F(ChainMotion, AnExplodingLeaderWithoutABirdAheadTakesFourBehind)
{
    Start(StageFixtures::StraightLevel(300, 10));
    ASSERT_TRUE(Tick(100));
    stage->progressFull = 1;
    CBird* head = stage->chains[0].head;
    CBird* fifth = Behind(head, 4);
    const size_t freeBefore = stage->chains[0].freeList.size();
    stage->ExplodeLeader(head);
    EXPECT_EQ(stage->chains[0].freeList.size(), freeBefore + 4);
    EXPECT_EQ(stage->chains[0].head, fifth);
    EXPECT_EQ(CheckChains(*stage), "");
}

TEST_F(ChainMotion, BirdsPassingToggleDistancesGoIntoAndOutOfShade)
{
    Lumo::LevelData level = StageFixtures::StraightLevel(300, 4);
    level.toggles[0] = {150.0f, 250.0f};
    Start(level);
    stage->progressFull = 1;
    CBird* head = stage->chains[0].head;
    CBird* bird = head->prev;
    ASSERT_TRUE(TickUntil([&] { return bird->shadeIndex == 1; }));
    EXPECT_EQ(bird->inShade, 1);
    EXPECT_EQ(bird->tintRed, 255 - 16);
    ASSERT_TRUE(Tick(14));
    EXPECT_EQ(bird->tintGreen, 15);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(bird->tintBlue, 0);
    ASSERT_TRUE(TickUntil([&] { return bird->shadeIndex == 2; }));
    EXPECT_EQ(bird->inShade, 0);
    EXPECT_EQ(bird->tintRed, 16);
    // Rolled back across it, the bird is in shade again.
    stage->backBonus = {1000, 1000};
    ASSERT_TRUE(TickUntil([&] { return bird->shadeIndex == 1; }));
    EXPECT_EQ(bird->inShade, 1);
}

// The pause holds every driving segment, the slow bonus brakes it, the back bonus
// rolls a leader-led chain back and stops the part behind a gap of more than 46.
TEST_F(ChainMotion, PauseSlowAndBackHolds)
{
    Start(StageFixtures::StraightLevel(400, 12));
    stage->progressFull = 1;
    ASSERT_TRUE(TickUntil([&] { return stage->chains[0].tail->distance > 60.0f; }));
    CBird* tail = stage->chains[0].tail;
    CBird* head = stage->chains[0].head;

    stage->pauseBonus = {500, 500};
    ASSERT_TRUE(Tick());
    EXPECT_FLOAT_EQ(tail->targetSpeed, 0.0f);
    ASSERT_TRUE(Tick(30));
    const float stopped = head->distance;
    ASSERT_TRUE(Tick(10));
    EXPECT_FLOAT_EQ(head->distance, stopped);
    stage->pauseBonus = {500, 0};
    ASSERT_TRUE(Tick(60));

    stage->slowBonus = {500, 500};
    const float before = tail->speed;
    ASSERT_TRUE(Tick());
    EXPECT_NEAR(tail->speed, std::min(before * 0.7f + 0.08f, tail->targetSpeed), 1e-5);
    stage->slowBonus = {500, 0};

    stage->backBonus = {500, 500};
    ASSERT_TRUE(Tick());
    EXPECT_FLOAT_EQ(head->targetSpeed, Lumo::CGame::kBackSpeed);
    EXPECT_FLOAT_EQ(tail->targetSpeed, Lumo::CGame::kBackSpeed);
    const float rolling = head->distance;
    ASSERT_TRUE(Tick(40));
    EXPECT_LT(head->distance, rolling);

    // A gap of differing colours: the part behind it stops, the front rolls back.
    CBird* gone = Behind(head, 5);
    CBird* front = gone->next;
    CBird* rear = gone->prev;
    Recolour(front, 1);
    Recolour(rear, 2);
    stage->RemoveRun(gone, gone, Lumo::kRemoveMatch);
    ASSERT_TRUE(Tick());
    EXPECT_FLOAT_EQ(rear->targetSpeed, 0.0f);
    EXPECT_FLOAT_EQ(tail->targetSpeed, 0.0f);
    EXPECT_FLOAT_EQ(front->targetSpeed, Lumo::CGame::kBackSpeed);
}

// The baboon's walker comes back from the path end, pushes the leader back and eats
// the bird behind it, ten bites in all.
TEST_F(ChainMotion, TheWalkerPushesTheHeadAndEatsTenBirds)
{
    Start(StageFixtures::StraightLevel(300, 20));
    stage->progressFull = 1;
    ASSERT_TRUE(Tick(200));
    stage->StartWalker();
    Lumo::CBird& walker = stage->walkers[0];
    ASSERT_EQ(walker.state, Lumo::kBirdOnPath);
    EXPECT_EQ(walker.charges, 10);
    EXPECT_FLOAT_EQ(walker.distance, stage->Path(0).length);
    stage->StartWalker();  // already walking: nothing changes
    EXPECT_EQ(walker.charges, 10);
    CBird* head = stage->chains[0].head;
    ASSERT_TRUE(TickUntil([&] { return walker.state == Lumo::kBirdFree; }, 2000));
    EXPECT_EQ(walker.charges, 0);
    EXPECT_EQ(BirdsOnPath(0), 10);
    EXPECT_EQ(stage->chains[0].head, head);
    EXPECT_EQ(SoundCount(Lumo::SOUND_FENIX), 1);
}

}  // namespace
}  // namespace LumoTest
