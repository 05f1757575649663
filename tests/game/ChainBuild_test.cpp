// Laying out a new chain: its places, links and flags, its runs of one colour, the
// colours it draws, and the build that the free list cannot hold.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "GameHarness.h"
#include "StageFixtures.h"

namespace LumoTest {
namespace {

using ChainBuild = StageHarness;
using Lumo::CBird;

constexpr int kChapter = 1;
constexpr int kLevel = 0;

std::vector<CBird*> HeadToTail(const Lumo::BirdChain& chain)
{
    std::vector<CBird*> birds;
    for (CBird* b = chain.head; b; b = b->prev)
        birds.push_back(b);
    return birds;
}

TEST_F(ChainBuild, LaysOutTheLeaderAndItsBirdsBehindThePathStart)
{
    UseProfile(kChapter, kLevel);
    WriteLevel(kChapter + 1, kLevel + 1, StageFixtures::StraightLevel(300, 10));
    ASSERT_TRUE(StartStage());
    const std::vector<CBird*> birds = HeadToTail(stage->chains[0]);
    ASSERT_EQ(birds.size(), 10u);
    for (size_t i = 0; i < birds.size(); ++i) {
        const CBird& b = *birds[i];
        const bool tail = i + 1 == birds.size();
        EXPECT_FLOAT_EQ(b.distance, -10.0f - 42.0f * static_cast<float>(i)) << i;
        EXPECT_EQ(b.state, Lumo::kBirdOnPath);
        EXPECT_EQ(b.path, 0);
        EXPECT_EQ(b.alpha, 255);
        EXPECT_EQ(b.coupled, tail ? 0 : 1) << i;
        EXPECT_EQ(b.attached, tail ? 0 : 1) << i;
        EXPECT_EQ(b.driver, tail ? 1 : 0) << i;
        EXPECT_EQ(b.leader, i == 0 ? 1 : 0) << i;
        EXPECT_EQ(b.colour == Lumo::kLeaderColour, i == 0) << i;
        EXPECT_GE(b.frameOffset, 0);
        EXPECT_LT(b.frameOffset, 40);
        // All of it lies before the path: parked off the board.
        EXPECT_FLOAT_EQ(b.x, -1000.0f);
    }

    // A new chain enters behind: its own leader, linked to the old tail, which does
    // not become coupled to it.
    CBird* oldTail = stage->chains[0].tail;
    ASSERT_TRUE(stage->BuildChain(0, 4));
    CBird* newLeader = oldTail->prev;
    ASSERT_NE(newLeader, nullptr);
    EXPECT_EQ(newLeader->colour, Lumo::kLeaderColour);
    EXPECT_EQ(newLeader->next, oldTail);
    EXPECT_EQ(oldTail->coupled, 0);
    EXPECT_EQ(stage->chains[0].head, birds[0]);
    EXPECT_EQ(CheckChains(*stage), "");
}

// Runs of one colour start from the second bird behind the leader on, hold shortest
// to longest birds, and two freshly drawn colours in a row differ.
TEST_F(ChainBuild, RunsHoldShortestToLongestAndFreshColoursDiffer)
{
    UseProfile(kChapter, kLevel);
    struct Case {
        int shortest, longest, chance;
    };
    for (const Case& c : {Case{2, 3, 100}, Case{1, 4, 100}, Case{3, 3, 100}, Case{2, 4, 0}, Case{1, 1, 100}}) {
        Lumo::LevelData level = StageFixtures::StraightLevel(400, 30);
        level.header.shortestRun = c.shortest;
        level.header.longestRun = c.longest;
        level.header.runChance = c.chance;
        WriteLevel(kChapter + 1, kLevel + 1, level);
        ASSERT_TRUE(StartStage());
        // Four chains of 30, one behind the other, each checked on its own.
        for (int more = 0; more < 3; ++more)
            ASSERT_TRUE(stage->BuildChain(0, 30));
        std::vector<std::vector<int>> chains;
        for (CBird* b : HeadToTail(stage->chains[0])) {
            if (b->colour == Lumo::kLeaderColour)
                chains.emplace_back();
            chains.back().push_back(b->colour);
        }
        ASSERT_EQ(chains.size(), 4u);
        for (const std::vector<int>& colours : chains) {
            ASSERT_EQ(colours.size(), 30u);
            std::vector<int> blocks;  // lengths of the runs of one colour from record 1
            for (size_t i = 1; i < colours.size(); ++i)
                if (i == 1 || colours[i] != colours[i - 1])
                    blocks.push_back(1);
                else
                    ++blocks.back();
            const int longest = c.chance == 0 ? 1 : c.longest;
            EXPECT_EQ(blocks.front(), 1) << "record 1 never starts a run";
            for (size_t k = 1; k < blocks.size(); ++k) {
                EXPECT_LE(blocks[k], longest) << c.shortest << "-" << c.longest;
                if (k + 1 < blocks.size() && c.chance == 100) {
                    EXPECT_GE(blocks[k], c.shortest) << c.shortest << "-" << c.longest;
                }
            }
            for (int colour : colours)
                EXPECT_TRUE(colour == Lumo::kLeaderColour || stage->coloursUsed[static_cast<size_t>(colour)]);
        }
        EXPECT_EQ(CheckChains(*stage), "");
    }
}

TEST_F(ChainBuild, ABuildTheFreeListCannotHoldIsRefused)
{
    UseProfile(kChapter, kLevel);
    WriteLevel(kChapter + 1, kLevel + 1, StageFixtures::StraightLevel(60, 5));
    ASSERT_TRUE(StartStage());
    auto& chain = stage->chains[0];
    const size_t free = chain.freeList.size();
    CBird* tail = chain.tail;
    const auto counts = stage->colourCounts;
    for (int count : {static_cast<int>(free) + 1, 0, -3}) {
        EXPECT_FALSE(stage->BuildChain(0, count)) << count;
        EXPECT_EQ(chain.freeList.size(), free);
        EXPECT_EQ(chain.tail, tail);
        EXPECT_EQ(stage->colourCounts, counts);
    }
    EXPECT_FALSE(stage->BuildChain(1, 2));  // path 1 is not played
    EXPECT_TRUE(stage->BuildChain(0, static_cast<int>(free)));
    EXPECT_TRUE(chain.freeList.empty());
    // A full store lets no chain enter; the stage runs on.
    EXPECT_TRUE(Tick(600));
}

TEST_F(ChainBuild, PickGunColourDrawsAnotherColourTheLevelUses)
{
    UseProfile(kChapter, kLevel);
    struct Case {
        std::array<uint8_t, 7> flags;
        int except;
        std::set<int> allowed;
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 0, 0, 0}, 3, {3}},  // one colour: that colour, never an unused one
        {{0, 0, 0, 1, 0, 0, 0}, 100, {3}},    {{0, 1, 1, 0, 0, 0, 0}, 1, {2}},
        {{0, 1, 1, 0, 0, 0, 0}, 100, {1, 2}}, {{1, 0, 0, 0, 0, 0, 1}, 6, {0}},
    };
    for (const Case& c : cases) {
        Lumo::LevelData level = StageFixtures::StraightLevel(60, 3);
        level.header.colourFlags = c.flags;
        WriteLevel(kChapter + 1, kLevel + 1, level);
        ASSERT_TRUE(StartStage());
        std::set<int> seen;
        for (int i = 0; i < 200; ++i)
            seen.insert(stage->PickGunColour(c.except));
        EXPECT_EQ(seen, c.allowed) << "except " << c.except;
    }
}

}  // namespace
}  // namespace LumoTest
