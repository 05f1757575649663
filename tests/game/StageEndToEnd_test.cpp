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
    // Two bursts in a row are rare for this bot: the framework seed is one under which
    // it strings them together (knocked-out birds draw from the same generator).
    ASSERT_TRUE(StartStage(12345, 14));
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

namespace LumoTest {
namespace {

// The whole bonus road: the bot's bursts fill the bar, the skull's trail marks a
// carrier, the bot knocks it out, the gun catches the icon and its bonus runs.
TEST_F(StageEndToEnd, BonusBarToCaughtIcon)
{
    UseProfile(1, 0, 0);
    Lumo::LevelData level = TwoColourLevel();
    level.header.bonusFlags[3] = 1;
    WriteLevel(2, 1, level);
    // Two bursts fill the bar.
    Lumo::gGameSettings.next_score_bonus = 400;
    ASSERT_TRUE(StartStage());
    StageBot bot(*stage);

    int ticks = 0;
    while (!stage->skullRunning && ticks++ < 20000 && stage->Playing())
        ASSERT_TRUE(PlayBot(bot, 1));
    ASSERT_TRUE(stage->skullRunning) << "the bar never fired";
    EXPECT_EQ(SoundCount(Lumo::SOUND_BONUS_BAR_FULL), 1);

    auto carrier = [this]() -> const Lumo::CBird* {
        for (const Lumo::CBird* b : ChainBirds(0))
            if (b->carriesBonus)
                return b;
        return nullptr;
    };
    auto icon = [this]() -> Lumo::FlyingItem* {
        for (Lumo::FlyingItem& item : stage->flyingItems)
            if (item.state == Lumo::kItemFlying && item.kind == 3)
                return &item;
        return nullptr;
    };
    ticks = 0;
    while (!carrier() && ticks++ < 2000)
        ASSERT_TRUE(Tick());
    ASSERT_NE(carrier(), nullptr) << "the skull's trail marked no bird";
    EXPECT_EQ(SoundCount(Lumo::SOUND_BONUS_ELEM), 1);

    ticks = 0;
    while (!icon() && ticks++ < 5000 && stage->Playing()) {
        if (const Lumo::CBird* c = carrier())
            bot.ActOn(*c);
        ASSERT_TRUE(Tick());
    }
    ASSERT_NE(icon(), nullptr) << "the carrier released no icon";
    EXPECT_FALSE(stage->GuideRunning());

    ticks = 0;
    while (Lumo::FlyingItem* item = icon()) {
        ASSERT_LT(ticks++, 2000);
        stage->OnMouseMove(static_cast<int>(item->x), 500);
        ASSERT_TRUE(Tick());
    }
    EXPECT_TRUE(stage->GuideRunning()) << "the icon fell past the gun";
    EXPECT_EQ(SoundCount(Lumo::SOUND_GUIDE_TR), 1);
}

}  // namespace
}  // namespace LumoTest
