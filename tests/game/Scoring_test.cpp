// Scoring: the points of combos and chain reactions, their sounds and counters, the
// trophies they win, the score kept in step in the profile, the score library and the
// level total, the progress bar, and the score pop-ups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameHarness.h"
#include "StageFixtures.h"
#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"
#include "ranklet/Exports.h"

namespace LumoTest {
namespace {

using Lumo::CBird;

constexpr int kChapter = 1;
constexpr int kLevel = 0;

// One chain of a leader and 11 birds on the board along y = 300; no further chain
// enters while it is on the path.
class Scoring : public StageHarness {
protected:
    void StartAt(int chapter, int levelNo, int score = 0)
    {
        Lumo::LevelData level = StageFixtures::StraightLevel();
        level.paths[0].spawnDistance = 10000.0f;
        UseProfile(chapter, levelNo, score);
        WriteLevel(chapter + 1, levelNo + 1, level);
        ASSERT_TRUE(StartStage());
        // The tutorial lays out its own birds; these tests lay out a plain chain.
        if (stage->TutorialOn()) {
            ASSERT_TRUE(stage->BuildChain(0, 12));
        }
        SkipStartDelay();
        ShiftChain(0, 600.0f);
    }
    void Start(int score = 0) { StartAt(kChapter, kLevel, score); }
    CBird* Bird(int fromTail) { return ChainBirds(0)[static_cast<size_t>(fromTail)]; }
    // Bird `index` waits for its test: 1 after a shot, 3 after a seam.
    CBird* Ready(int index, int settleState)
    {
        CBird* bird = Bird(index);
        bird->settleState = static_cast<uint8_t>(settleState);
        bird->sliding = 0;
        bird->settleDelay = 0;
        return bird;
    }
    const Lumo::ScoreTextSlot* LastPopUp() const
    {
        const Lumo::ScoreTextSlot* last = nullptr;
        for (const Lumo::ScoreTextSlot& slot : stage->scoreTexts)
            if (slot.active)
                last = &slot;
        return last;
    }
    static int One() { return Lumo::gGameSettings.score_one; }
};

TEST_F(Scoring, CombosAndChainReactionsScoreByTheirCounts)
{
    struct Case {
        const char* what;
        int settleState;
        int countBefore;
        std::vector<int> colours;
        int points;  // in score_one
        std::string secondLineEnd;
    };
    const Case cases[] = {
        {"first combo of 3", 1, 0, {2, 3, 1, 1, 1, 2, 3, 2, 3, 2, 3}, 3, ""},
        {"combo of 3 at combo 2", 1, 1, {2, 3, 1, 1, 1, 2, 3, 2, 3, 2, 3}, 4, " 2"},
        {"first chain reaction of 3", 3, 0, {2, 3, 1, 1, 1, 2, 3, 2, 3, 2, 3}, 3, " x 1"},
        {"chain reaction of 4 at chain 3", 3, 2, {2, 3, 1, 1, 1, 1, 3, 2, 3, 2, 3}, 12, " x 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        PaintChain(0, c.colours);
        if (c.settleState == 1)
            stage->comboCount = c.countBefore;
        else
            stage->chainCount = c.countBefore;
        const size_t before = ChainBirds(0).size();
        EXPECT_TRUE(stage->SettleCheck(Ready(3, c.settleState)));
        const int removed = static_cast<int>(before - ChainBirds(0).size());
        EXPECT_EQ(removed, c.colours[5] == 1 ? 4 : 3);
        EXPECT_EQ(Lumo::LevelStats[Lumo::kStatLevelTotal], c.points * One());
        const Lumo::ScoreTextSlot* popUp = LastPopUp();
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(popUp->firstLine, std::to_string(c.points * One()));
        EXPECT_TRUE(popUp->secondLine.ends_with(c.secondLineEnd)) << "second line \"" << popUp->secondLine << "\"";
        EXPECT_EQ(popUp->colour, 1);
        if (c.settleState == 3) {
            EXPECT_EQ(stage->birdsRemoved, removed);
        }
        EXPECT_EQ(CheckChains(*stage), "");
    }
}

TEST_F(Scoring, SoundsAndCountersOfBurstsAndNonBursts)
{
    // No trophy sound among these.
    for (int* threshold : {&Lumo::gGameSettings.troph_1, &Lumo::gGameSettings.troph_5, &Lumo::gGameSettings.troph_8,
                           &Lumo::gGameSettings.troph_9})
        *threshold = 1000;
    // A chain reaction's sound follows its count.
    const int chainSounds[] = {Lumo::SOUND_SL1, Lumo::SOUND_SL2, Lumo::SOUND_SL3, Lumo::SOUND_SL4, Lumo::SOUND_SL4};
    for (int before = 0; before < 5; ++before) {
        Start();
        PaintChain(0, {2, 3, 1, 1, 1, 2, 3, 2, 3, 2, 3});
        stage->chainCount = before;
        stage->comboCount = 4;
        sounds.clear();
        stage->SettleCheck(Ready(3, 3));
        EXPECT_EQ(sounds, std::vector<int>{chainSounds[before]}) << before;
        EXPECT_EQ(stage->chainCount, before + 1);
        EXPECT_EQ(stage->comboCount, 4);
    }

    // Two of a colour after a shot: no burst; both counters end.
    Start();
    PaintChain(0, {2, 3, 2, 1, 1, 2, 3, 2, 3, 2, 3});
    stage->chainCount = 2;
    stage->comboCount = 3;
    CBird* bird = Ready(3, 1);
    sounds.clear();
    EXPECT_FALSE(stage->SettleCheck(bird));
    EXPECT_EQ(sounds, std::vector<int>{Lumo::SOUND_NON_SL});
    EXPECT_EQ(stage->chainCount, 0);
    EXPECT_EQ(stage->comboCount, 0);
    EXPECT_EQ(bird->settleState, 0);

    // Two of a colour at a closed seam: the chain reactions end, the combo stays.
    stage->chainCount = 2;
    stage->comboCount = 3;
    sounds.clear();
    EXPECT_FALSE(stage->SettleCheck(Ready(3, 3)));
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(stage->chainCount, 0);
    EXPECT_EQ(stage->comboCount, 3);

    // A closed seam is tested one tick later; a shot waits out its slide and delay.
    CBird* seam = Ready(3, 2);
    EXPECT_FALSE(stage->SettleCheck(seam));
    EXPECT_EQ(seam->settleState, 3);
    CBird* shot = Ready(3, 1);
    shot->settleDelay = 2;
    EXPECT_FALSE(stage->SettleCheck(shot));
    EXPECT_EQ(shot->settleState, 1);

    // A rainbow alone bursts as a combo.
    PaintChain(0, {2, 3, 2, 1, 3, 2, 3, 2, 3, 2, 3});
    CBird* rainbow = Ready(3, 1);
    rainbow->kind = Lumo::kKindRainbow;
    stage->comboCount = 0;
    sounds.clear();
    EXPECT_TRUE(stage->SettleCheck(rainbow));
    EXPECT_EQ(sounds, std::vector<int>{Lumo::SOUND_SL0_0});
    EXPECT_EQ(stage->comboCount, 1);
    EXPECT_EQ(CheckChains(*stage), "");
}

// Two runs ready in one tick: the first burst ends the tick, the second bursts on the
// next one as the next combo.
TEST_F(Scoring, OneBurstPerTick)
{
    Start();
    PaintChain(0, {3, 1, 1, 1, 2, 2, 2, 3, 1, 3, 1});
    Ready(2, 1);
    Ready(5, 1);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(ChainBirds(0).size(), 9u);
    EXPECT_EQ(stage->comboCount, 1);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(ChainBirds(0).size(), 6u);
    EXPECT_EQ(stage->comboCount, 2);
    EXPECT_EQ(Lumo::LevelStats[Lumo::kStatLevelTotal], 3 * One() + 4 * One());
    EXPECT_EQ(SoundCount(Lumo::SOUND_SL0_0), 2);
}

TEST_F(Scoring, TrophiesForCombosChainReactionsAndScore)
{
    Lumo::gGameSettings.troph_1 = 2;
    Lumo::gGameSettings.troph_5 = 3;
    Lumo::gGameSettings.troph_8 = 2;
    Lumo::gGameSettings.troph_9 = 3;
    struct Case {
        const char* what;
        int chapter, level;
        int settleState;
        int countBefore;
        int owned;     // a trophy the profile has already, -1 none
        int expected;  // -1 none
    };
    const Case cases[] = {
        {"combo 2", kChapter, kLevel, 1, 1, -1, 1},
        {"combo 2 on level 1-1", 0, 0, 1, 1, -1, -1},
        {"combo 2 on level 1-2", 0, 1, 1, 1, -1, -1},
        {"combo 3 with trophy 1 owned", kChapter, kLevel, 1, 2, 1, 5},
        {"combo 3 without trophy 1", kChapter, kLevel, 1, 2, -1, 1},
        {"chain reaction 2", kChapter, kLevel, 3, 1, -1, 8},
        {"chain reaction 3 with trophy 8 owned", kChapter, kLevel, 3, 2, 8, 9},
        {"chain reaction 2 on level 1-2", 0, 1, 3, 1, -1, -1},
        {"chain reaction 1", kChapter, kLevel, 3, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAt(c.chapter, c.level);
        std::fill(std::begin(Lumo::gProfiles.current->trophies), std::end(Lumo::gProfiles.current->trophies), 0);
        if (c.owned >= 0)
            Lumo::gProfiles.current->trophies[c.owned] = 1;
        PaintChain(0, {2, 3, 1, 1, 1, 2, 3, 2, 3, 2, 3});
        (c.settleState == 1 ? stage->comboCount : stage->chainCount) = c.countBefore;
        stage->dialogRequests.clear();
        sounds.clear();
        stage->SettleCheck(Ready(3, c.settleState));
        if (c.expected < 0) {
            EXPECT_TRUE(stage->dialogRequests.empty());
            EXPECT_EQ(SoundCount(Lumo::SOUND_TROFI), 0);
            continue;
        }
        ASSERT_EQ(stage->dialogRequests.size(), 1u);
        EXPECT_EQ(stage->dialogRequests[0].id, 120);
        EXPECT_EQ(stage->dialogRequests[0].param, c.expected);
        EXPECT_EQ(Lumo::gProfiles.current->trophies[c.expected], 1);
        EXPECT_EQ(SoundCount(Lumo::SOUND_TROFI), 1);
    }

    // The score trophies: 11 first, 2 on a later score.
    Lumo::gGameSettings.troph_11 = 1000;
    Lumo::gGameSettings.troph_2 = 1000;
    Start(900);
    std::fill(std::begin(Lumo::gProfiles.current->trophies), std::end(Lumo::gProfiles.current->trophies), 0);
    stage->dialogRequests.clear();
    stage->AddScore(200);
    ASSERT_EQ(stage->dialogRequests.size(), 1u);
    EXPECT_EQ(stage->dialogRequests[0].param, 11);
    stage->AddScore(1);
    ASSERT_EQ(stage->dialogRequests.size(), 2u);
    EXPECT_EQ(stage->dialogRequests[1].param, 2);
    stage->AddScore(1);
    EXPECT_EQ(stage->dialogRequests.size(), 2u);
}

// The profile's score, the score library's and the level total move together; the
// bar fills by levelPoints / target, shown 0.005 a tick; the bar is full only once a
// score finds it shown full.
TEST_F(Scoring, ScoreAndProgressMoveTogether)
{
    Start(500);
    const int target = static_cast<int>(stage->targetPoints);
    stage->AddScore(300);
    stage->AddScore(300);
    EXPECT_EQ(Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressScore), 1100);
    EXPECT_EQ(RZHScoreGameScoreGet(), 1100);
    EXPECT_EQ(Lumo::LevelStats[Lumo::kStatLevelTotal], 600);
    EXPECT_FLOAT_EQ(stage->progress, 600.0f / static_cast<float>(target));
    EXPECT_EQ(stage->scoreText, "1 100");

    std::vector<float> shown;
    for (int t = 0; t < 3; ++t) {
        ASSERT_TRUE(Tick());
        shown.push_back(stage->shownProgress);
    }
    EXPECT_NEAR(shown[0], 0.005f, 1e-6f);
    EXPECT_NEAR(shown[2], 0.015f, 1e-6f);

    stage->AddScore(target);
    EXPECT_FLOAT_EQ(stage->progress, 1.0f);
    EXPECT_FALSE(stage->progressFull);
    for (int t = 0; t < 250 && stage->shownProgress < 1.0f; ++t)
        ASSERT_TRUE(Tick());
    EXPECT_EQ(stage->shownProgress, 1.0f);
    EXPECT_FALSE(stage->progressFull) << "the bar shown full does not end the level by itself";
    stage->AddScore(100);
    EXPECT_TRUE(stage->progressFull);
    EXPECT_EQ(SoundCount(Lumo::SOUND_FULL_BAR), 1);
    stage->AddScore(100);
    EXPECT_EQ(SoundCount(Lumo::SOUND_FULL_BAR), 1);

    // During the tutorial the score counts but the bar does not move.
    UseProfile(0, 0, 0);
    WriteLevel(1, 1, StageFixtures::StraightLevel());
    ASSERT_TRUE(StartStage());
    ASSERT_TRUE(stage->TutorialOn());
    stage->AddScore(250);
    EXPECT_EQ(RZHScoreGameScoreGet(), 250);
    EXPECT_EQ(Lumo::LevelStats[Lumo::kStatLevelTotal], 250);
    EXPECT_EQ(stage->levelPoints, 0.0f);
    EXPECT_EQ(stage->progress, 0.0f);
}

TEST_F(Scoring, PopUpsTakeTheFirstFreeOfThirtySlots)
{
    Start();
    struct Case {
        int mode, count;
        std::string secondLineEnd;
    };
    const Case cases[] = {
        {Lumo::kScoreChainReaction, 3, " x 3"},
        {Lumo::kScoreCombo, 0, ""},
        {Lumo::kScoreCombo, 2, " 3"},
        {Lumo::kScorePlain, 0, ""},
    };
    for (const Case& c : cases) {
        stage->ShowScoreAt(100, c.count, c.mode, 300, 200, 2);
        const Lumo::ScoreTextSlot* popUp = LastPopUp();
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(popUp->x, 240);
        EXPECT_EQ(popUp->alpha, 255);
        EXPECT_EQ(popUp->firstLine, "100");
        if (c.secondLineEnd.empty()) {
            EXPECT_EQ(popUp->secondLine, "") << c.mode;
        } else {
            EXPECT_TRUE(popUp->secondLine.ends_with(c.secondLineEnd)) << c.mode << ": " << popUp->secondLine;
        }
    }
    stage->ShowScoreAt(0, 0, Lumo::kScorePlain, 300, 200, 2);
    for (int i = 0; i < 40; ++i)
        stage->ShowScoreAt(10, 0, Lumo::kScorePlain, 300, 200, 2);
    int active = 0;
    for (const Lumo::ScoreTextSlot& slot : stage->scoreTexts)
        active += slot.active;
    EXPECT_EQ(active, Lumo::CGame::kScoreTextSlots);

    // Each update fades a text by 2 and lifts it by 2 on even ticks.
    stage->UpdateScoreTexts(2);
    stage->UpdateScoreTexts(3);
    EXPECT_EQ(stage->scoreTexts[0].alpha, 251);
    EXPECT_EQ(stage->scoreTexts[0].y, 198);
    for (int t = 0; t < 130; ++t)
        stage->UpdateScoreTexts(t);
    EXPECT_FALSE(stage->scoreTexts[0].active);
}

}  // namespace
}  // namespace LumoTest
