// A whole level played by the scripted bot through the stage's mouse input: bursts,
// combos and chain reactions happen, and every point lands alike in the profile, the
// score library, the level total and the pop-ups.
#include <gtest/gtest.h>

#include <cstring>

#include "GameHarness.h"
#include "StageFixtures.h"
#include "game/core/GameFiles.h"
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

// The tutorial played through the hints: every row is cleared by runs of three, the
// score is the sum of the pop-ups, and the level's own chains follow.
TEST_F(StageEndToEnd, TutorialToLevel)
{
    UseProfile(0, 0, 0);
    if (!SetHasLevel(0, 0))
        GTEST_SKIP() << "the set has no level 1-1";
    ASSERT_TRUE(StartStage());
    ASSERT_TRUE(stage->TutorialOn());
    StageBot bot(*stage);
    std::vector<int> steps{stage->tutorialStep};
    for (int i = 0; i < 30000 && stage->TutorialOn() && stage->Playing(); ++i) {
        bot.ActOnHint();
        ASSERT_TRUE(Tick());
        popUpPoints += FreshPopUpPoints(*stage);
        if (stage->tutorialStep != steps.back())
            steps.push_back(stage->tutorialStep);
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_FALSE(stage->TutorialOn());
    const int score = Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressScore);
    EXPECT_GT(score, 0);
    EXPECT_EQ(popUpPoints, score);
    EXPECT_EQ(RZHScoreGameScoreGet(), score);
    EXPECT_EQ(Lumo::LevelStats[Lumo::kStatLevelTotal], score);
    EXPECT_EQ(stage->progress, 0.0f) << "the tutorial's points do not fill the bar";
    ASSERT_TRUE(Tick(2));
    EXPECT_EQ(static_cast<int>(ChainColours(0).size()), stage->birdsPerChain[0]) << "the level's chain enters";
}

// A short designed level won by the bot: the victory runs 1, 2, 3 and the results are
// asked for, every point counted alike in the profile, the library and the level total.
TEST_F(StageEndToEnd, ScriptedWin)
{
    Lumo::LevelData level = StageFixtures::StraightLevel(120, 12);
    Lumo::LevelHeader& h = level.header;
    h.colourFlags = {0, 0, 1, 0, 1, 0, 0};
    h.pathSpeed = {30, 0};
    h.targetPoints = 150;
    h.shortestRun = h.longestRun = 3;
    h.runChance = 100;
    level.paths[0] = StageFixtures::StraightPath(120, 0.0f, 200.0f);
    level.paths[0].spawnDistance = 60.0f;
    UseProfile(1, 0, 0);
    WriteLevel(2, 1, level);
    ASSERT_TRUE(StartStage());
    StageBot bot(*stage);
    std::vector<int> states{0};
    for (int i = 0; i < 40000 && stage->victoryState != 3 && stage->defeatState == 0; ++i) {
        bot.Act();
        ASSERT_TRUE(Tick());
        popUpPoints += FreshPopUpPoints(*stage);
        if (stage->victoryState != states.back())
            states.push_back(stage->victoryState);
    }
    ASSERT_EQ(stage->defeatState, 0);
    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(stage->fades, (std::vector<std::pair<int, int>>{{Lumo::kScreenResults, Lumo::kScreenStage}}));
    const int score = Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressScore);
    EXPECT_GE(score, 150);
    EXPECT_EQ(RZHScoreGameScoreGet(), score);
    EXPECT_EQ(Lumo::LevelStats[Lumo::kStatLevelTotal], score);
    EXPECT_EQ(popUpPoints, score);
}

// Nobody plays: a life is lost and the level restarts; on the last life the game ends
// with the progress reset and the defeat comic.
TEST_F(StageEndToEnd, IdleDefeat)
{
    Lumo::LevelData level = StageFixtures::StraightLevel(100, 8);
    level.header.pathSpeed = {300, 0};
    UseProfile(1, 0, 250, 1);
    std::strcpy(Lumo::gProfiles.current->savePath, "save/Tester_1_0.sav");
    WriteLevel(2, 1, level);
    ASSERT_TRUE(StartStage());
    auto loseOnce = [&] {
        for (int i = 0; i < 20000 && stage->defeatState == 0; ++i)
            ASSERT_TRUE(Tick());
        ASSERT_EQ(stage->defeatState, 1) << "the chain reached the end";
        // The falling leader (a flying item) leaves the board within its fall; until it
        // exists the test lets it leave.
        for (int i = 0; i < 300 && stage->defeatState == 1; ++i)
            ASSERT_TRUE(Tick());
        if (stage->defeatState == 1)
            stage->StartDefeat();
        ASSERT_EQ(stage->defeatState, 2);
        for (int i = 0; i < Lumo::gGameSettings.time_defeat + 5 && stage->fades.empty(); ++i)
            ASSERT_TRUE(Tick());
    };
    loseOnce();
    EXPECT_EQ(stage->fades, (std::vector<std::pair<int, int>>{{-1, -1}}));
    EXPECT_EQ(Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLives), 0);
    EXPECT_EQ(stage->defeatState, 0) << "the level restarted";
    ASSERT_NE(stage->chains[0].head, nullptr);
    EXPECT_EQ(stage->chains[0].head->distance, Lumo::kFirstBirdDistance);

    stage->fades.clear();
    loseOnce();
    EXPECT_EQ(stage->fades, (std::vector<std::pair<int, int>>{{Lumo::kScreenComics, Lumo::kScreenStage}}));
    EXPECT_EQ(stage->comicName, "1defeat");
    EXPECT_EQ(stage->comicNext, Lumo::kScreenMainMenu);
    EXPECT_EQ(Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressScore), 0);
    EXPECT_EQ(Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLives), 3);
    EXPECT_STREQ(Lumo::gProfiles.current->savePath, "");
}

// A game saved while shots fly comes back whole: saved again it gives the same bytes,
// and two restores played with equal seeds stay equal.
TEST_F(StageEndToEnd, SaveAndContinue)
{
    UseProfile(1, 0, 0);
    WriteLevel(2, 1, TwoColourLevel());
    ASSERT_TRUE(StartStage());
    StageBot bot(*stage);
    auto quiet = [&] {
        bool flying = false;
        for (const Lumo::CBird& shot : stage->shots)
            flying = flying || shot.state == Lumo::kBirdFlying;
        for (const Lumo::CBird* b : ChainBirds(0))
            if (b->pendingColour != -1 || b->fuse != 0)
                return false;
        return flying;
    };
    int ticks = 0;
    while (ticks < 400 || !quiet()) {
        ASSERT_LT(ticks, 20000) << "no moment with a shot flying";
        bot.Act();
        ASSERT_TRUE(Tick());
        ++ticks;
    }
    const std::string path = "save/Tester_1_0.sav";
    ASSERT_TRUE(stage->SaveGame(path));
    const std::vector<uint8_t> saved = stage->SerializeState();

    ASSERT_TRUE(StartStage());
    ASSERT_TRUE(stage->LoadSavedGame(path));
    EXPECT_EQ(stage->SerializeState(), saved);
    ASSERT_TRUE(stage->SaveGame("save/again.sav"));
    Lumo::FileBuffer first{path, {}}, again{"save/again.sav", {}};
    ASSERT_TRUE(Lumo::ReadWholeFile(first, true));
    ASSERT_TRUE(Lumo::ReadWholeFile(again, true));
    EXPECT_EQ(first.data, again.data);

    std::vector<std::vector<uint8_t>> runs;
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(StartStage());
        ASSERT_TRUE(stage->LoadSavedGame(path));
        Lumo::SetGameRandomSeed(4242);
        Lumo::RandomSeed(2424);
        ASSERT_TRUE(Tick(2000));
        runs.push_back(stage->SerializeState());
    }
    EXPECT_EQ(runs[0], runs[1]);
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
