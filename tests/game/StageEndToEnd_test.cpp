// A whole level played by the scripted bot through the stage's mouse input: bursts,
// combos and chain reactions happen, and every point lands alike in the profile, the
// score library, the level total and the pop-ups.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "StageFixtures.h"
#include "game/core/GameSettings.h"
#include "ranklet/Exports.h"

namespace LumoTest {
namespace {

using StageEndToEnd = StageHarness;

// A slow straight path across the board in two colours: runs are long and the seams
// that close after a burst often match.
Lumo::LevelData TwoColourLevel()
{
    Lumo::LevelData level = StageFixtures::StraightLevel(100, 24);
    Lumo::LevelHeader& h = level.header;
    h.colourFlags = {0, 0, 1, 0, 1, 0, 0};
    h.pathSpeed = {40, 0};
    h.targetPoints = 1000000;
    h.longestRun = 3;
    h.shortestRun = 1;
    h.runChance = 50;
    level.paths[0] = StageFixtures::StraightPath(100, 0.0f, 200.0f);
    level.paths[0].spawnDistance = 60.0f;
    return level;
}

TEST_F(StageEndToEnd, BotScoresMatchLibrary)
{
    UseProfile(1, 0, 0);
    WriteLevel(2, 1, TwoColourLevel());
    ASSERT_TRUE(StartStage());
    StageBot bot(*stage);
    for (int round = 0; round < 40 && stage->Playing(); ++round) {
        ASSERT_TRUE(PlayBot(bot, 250));
        if (Lumo::LevelStats[Lumo::kStatBestCombo] >= 2 && Lumo::LevelStats[Lumo::kStatBestChainReaction] >= 1 &&
            round >= 8)
            break;
    }
    EXPECT_GT(bot.shots, 10);
    // The last click's shot may still be on its way out of the gun.
    EXPECT_GE(bot.shots, Lumo::LevelStats[Lumo::kStatShots]);
    EXPECT_LE(bot.shots, Lumo::LevelStats[Lumo::kStatShots] + 1);
    EXPECT_GE(Lumo::LevelStats[Lumo::kStatBestCombo], 2) << "a combo";
    EXPECT_GE(Lumo::LevelStats[Lumo::kStatBestChainReaction], 1) << "a chain reaction";

    const int profileScore = Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressScore);
    EXPECT_GT(profileScore, 0);
    EXPECT_EQ(RZHScoreGameScoreGet(), profileScore);
    EXPECT_EQ(Lumo::LevelStats[Lumo::kStatLevelTotal], profileScore);
    EXPECT_EQ(popUpPoints, profileScore);
}

}  // namespace
}  // namespace LumoTest
