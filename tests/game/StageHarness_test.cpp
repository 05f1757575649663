// The stage in the harness replays: the same seeds give the same birds, tick by tick.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GameHarness.h"

namespace LumoTest {
namespace {

// Chapter 3, level 4 of the generated set has two paths.
constexpr int kTwoPathChapter = 2;
constexpr int kTwoPathLevel = 3;
constexpr int kTicks = 5000;

// Every field that moves, of every record of both paths.
void Snapshot(const Lumo::CGame& game, std::vector<float>& out)
{
    for (const Lumo::BirdChain& chain : game.chains)
        for (const Lumo::CBird& b : chain.store)
            out.insert(out.end(), {b.x, b.y, b.distance, b.speed, b.targetSpeed, static_cast<float>(b.colour),
                                   static_cast<float>(b.state), static_cast<float>(b.pose),
                                   static_cast<float>(b.walkFrame), static_cast<float>(b.fuse)});
    out.insert(out.end(), {game.pathSpeed[0], game.pathSpeed[1], static_cast<float>(game.defeatState)});
}

TEST_F(StageHarness, SameSeedsSameStage)
{
    if (!SetHasLevel(kTwoPathChapter, kTwoPathLevel))
        GTEST_SKIP() << "the generated levels are not built";
    UseProfile(kTwoPathChapter, kTwoPathLevel);
    std::vector<float> runs[2];
    for (std::vector<float>& run : runs) {
        ASSERT_TRUE(StartStage());
        ASSERT_EQ(stage->PathCount(), 2);
        for (int t = 0; t < kTicks; ++t) {
            ASSERT_TRUE(Tick());
            if (t % 50 == 0)
                Snapshot(*stage, run);
        }
        Snapshot(*stage, run);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(float)), 0);
    // The run did something: birds came on the board.
    EXPECT_NE(runs[0][0], runs[0][runs[0].size() - 4]);
}

}  // namespace
}  // namespace LumoTest
