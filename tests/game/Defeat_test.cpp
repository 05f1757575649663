// Defeat: the sequence after a chain ran off its path end (or the clock ran out), and
// what a lost life or a lost game does in each mode.
#include <gtest/gtest.h>

#include <cstring>

#include "GameHarness.h"
#include "StageFixtures.h"
#include "game/app/Fade.h"
#include "game/app/Screens.h"
#include "game/core/GameSettings.h"
#include "game/core/GameUtilities.h"
#include "ranklet/Exports.h"

namespace LumoTest {
namespace {

// Fixture that starts a stage in a given game mode with a given number of lives, and reads the
// profile's progress back for the checks.
class Defeat : public StageHarness {
protected:
    void TearDown() override
    {
        // The game mode is a global that outlives the stage, so a test that ran in the timed mode
        // would otherwise pass mode 0 on to the next one.
        Lumo::gGameMode = 1;
        StageHarness::TearDown();
    }
    // Lives are seconds in the timed mode.
    void Start(int mode, int lives)
    {
        // Mode and profile have to be in place before StartStage, since the stage builds its lives
        // label from both. Each profile begins with a score of 500, the base of the sums checked
        // below.
        Lumo::gGameMode = mode;
        UseProfile(1, 0, 500, lives);
        // A non-empty save path lets the tests tell a profile that was reset (path emptied) from
        // one that was kept.
        std::strcpy(Lumo::gProfiles.current->savePath, "save/Tester_1_0.sav");
        WriteLevel(2, 1, StageFixtures::StraightLevel());
        // ASSERT macros return without a value, so a helper that uses them has to be void.
        ASSERT_TRUE(StartStage());
        SkipStartDelay();
    }
    int Profile(Lumo::ProgressKind kind) { return Lumo::ProfileProgress(*Lumo::gProfiles.current, kind); }
};

// Drives the sequence tick by tick from StartDefeat to its last tick, then checks which way it
// ended. A restart needs at least one life before the loss: with 1 life the level restarts with 0
// left, while with 0 the game ends.
TEST_F(Defeat, SequenceShakesThenRestartsOrEndsTheGame)
{
    enum Outcome { kRestart, kComic };
    struct Case {
        int mode;
        int lives;
        // Lives the score library counted beyond the profile's.
        int libraryLives;
        Outcome outcome;
    };
    const Case cases[] = {
        {1, 3, 0, kRestart},
        {1, 1, 0, kRestart},
        {1, 0, 0, kComic},
        // The lives are taken back from the library before the one lost is taken off.
        {1, 0, 1, kRestart},
        // A damaged profile's negative count is no life left, not a restart for ever.
        {1, -2, 0, kComic},
        // A timed game whose chain reached the end ends by the comic.
        {0, 30, 0, kComic},
    };
    const int delay = Lumo::gGameSettings.time_defeat;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", lives " << c.lives << " + " << c.libraryLives);
        // The profile gets only its own lives here. The library's extra score and lives are added
        // afterwards, so the two disagree when the defeat begins, and 500 + 40 has to come back as
        // 540.
        Start(c.mode, c.lives);
        // The score library counted more than the profile holds: the library wins.
        RZHScoreGameScoreAdd(40);
        RZHScoreGameLifesAdd(c.libraryLives);
        // All four countdowns are made to run, so that finding them stopped after StartDefeat
        // shows that it ended them.
        for (Lumo::IntPair* countdown : {&stage->pauseBonus, &stage->slowBonus, &stage->backBonus, &stage->guide})
            countdown->second = countdown->first = 100;
        stage->defeatState = 1;
        stage->StartDefeat();
        EXPECT_EQ(stage->defeatState, 2);
        EXPECT_FALSE(stage->PauseRunning() || stage->SlowRunning() || stage->BackRunning() || stage->GuideRunning());
        bool shook = false;
        // Runs delay - 1 ticks, during which the sequence must stay in state 2. The single Tick
        // after the loop is number delay, the one that ends it.
        for (int i = 1; i < delay; ++i) {
            ASSERT_TRUE(Tick());
            ASSERT_EQ(stage->defeatState, 2) << "after " << i << " ticks";
            EXPECT_TRUE(stage->shakeX >= 0 && stage->shakeX < Lumo::gGameSettings.delta_brothers_x);
            EXPECT_TRUE(stage->shakeY >= 0 && stage->shakeY < Lumo::gGameSettings.delta_brothers_y);
            // An offset of 0 is within the range, so a single tick may show no movement; only the
            // whole run has to show some.
            shook = shook || stage->shakeX != 0 || stage->shakeY != 0;
        }
        EXPECT_TRUE(shook);
        EXPECT_TRUE(stage->fades.empty());
        // Cleared first, so the 255 found after the last tick can only have been set by that tick.
        Lumo::gFadeAlpha = 0;
        ASSERT_TRUE(Tick());
        EXPECT_EQ(stage->shakeX, 0);
        EXPECT_EQ(stage->shakeY, 0);
        EXPECT_EQ(Lumo::gFadeAlpha, 255);
        if (c.outcome == kRestart) {
            // For the case with 0 lives and 1 in the library this gives 0 + 1 - 1 = 0, which is
            // still a restart. Profile and library must agree on the result.
            const int left = c.lives + c.libraryLives - 1;
            EXPECT_EQ(Profile(Lumo::kProgressLives), left);
            EXPECT_EQ(RZHScoreGameLifesGet(), left);
            EXPECT_EQ(Profile(Lumo::kProgressScore), 540);
            EXPECT_EQ(RZHScoreGameScoreGet(), 540);
            EXPECT_EQ(stage->fades, (std::vector<std::pair<int, int>>{{-1, -1}}));
            EXPECT_EQ(stage->defeatState, 0);
            // Start skipped this countdown, so a value above 0 means that the restart has loaded
            // it again.
            EXPECT_GT(stage->startDelay.second, 0) << "the level starts again";
            ASSERT_NE(stage->chains[0].head, nullptr);
            EXPECT_EQ(stage->chains[0].head->distance, Lumo::kFirstBirdDistance);
            EXPECT_TRUE(stage->comicName.empty());
        } else {
            EXPECT_EQ(stage->fades, (std::vector<std::pair<int, int>>{{Lumo::kScreenComics, Lumo::kScreenStage}}));
            EXPECT_EQ(stage->comicName, "1defeat");
            EXPECT_EQ(stage->comicNext, Lumo::kScreenMainMenu);
            // Ending the game resets the profile: score 0, 3 lives and no save path, whatever the
            // case began with.
            EXPECT_EQ(Profile(Lumo::kProgressScore), 0);
            EXPECT_EQ(Profile(Lumo::kProgressLives), 3);
            EXPECT_STREQ(Lumo::gProfiles.current->savePath, "");
            ASSERT_FALSE(music.fades.empty());
            EXPECT_TRUE(music.fades.back().in);
            EXPECT_EQ(music.fades.back().id, 0);
            EXPECT_DOUBLE_EQ(music.fades.back().step, 0.02);
        }
        // The next case builds its own stage, and the recorded music fades must not carry over, or
        // an old entry could satisfy the checks on the last fade.
        stage.reset();
        music.fades.clear();
    }
}

// What a caption shows, letter by letter.
std::string CaptionText(Lumo::CAnimText& caption)
{
    std::string text;
    for (int i = 0; i < caption.LetterCount(); ++i)
        text += static_cast<char>(caption.Letter(i).character);
    return text;
}

// The lives held when the defeat starts pick the pair of captions: 2 or more give "lost_live",
// exactly 1 gives "last_life", and 0 or less gives "game_over" with no second line. A win shows
// the same pair for 1 life and for 0.
TEST_F(Defeat, CaptionsByLivesLeftAndOnAWin)
{
    enum Ending { kLost, kWon };
    struct Case {
        int mode;
        int lives;
        Ending ending;
        const char* first;
        const char* second;  // null: the second caption stays idle
    };
    const Case cases[] = {
        {1, 3, kLost, "try_again", "lost_live"},
        {1, 2, kLost, "try_again", "lost_live"},
        {1, 1, kLost, "try_again", "last_life"},
        {1, 0, kLost, "game_over", nullptr},
        {1, -2, kLost, "game_over", nullptr},
        // The timed mode counts its seconds as lives.
        {0, 30, kLost, "try_again", "lost_live"},
        {0, 1, kLost, "try_again", "last_life"},
        // A won level's captions do not depend on the lives.
        {1, 1, kWon, "level_up", "congra"},
        {1, 0, kWon, "level_up", "congra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", lives " << c.lives
                                        << (c.ending == kWon ? ", won" : ""));
        Start(c.mode, c.lives);
        // With this set the captions spell out text ids, so the expected strings don't depend on
        // any translated text.
        stage->textsAreIds = true;
        // Something still on show, which a caption that needs one line only clears.
        stage->captions[1].SetText("shown", nullptr, 400, 320, -1, {}, {});
        stage->captions[1].StartAppear();
        if (c.ending == kLost) {
            stage->defeatState = 1;
            stage->StartDefeat();
        } else {
            // The win is reached through ordinary ticks: the progress is full, the path has no
            // birds left, and the stop lies 1000 past the path's end. The loop gives up after 100
            // ticks, and the assertion below then reports a win that never came.
            stage->progressFull = 1;
            EmptyPath(0);
            stage->victoryStop[0] = stage->Path(0).length + 1000.0f;
            for (int i = 0; i < 100 && stage->victoryState != 2; ++i)
                ASSERT_TRUE(Tick());
            ASSERT_EQ(stage->victoryState, 2);
        }
        EXPECT_EQ(CaptionText(stage->captions[0]), c.first);
        EXPECT_EQ(stage->captions[0].Letter(0).phase, Lumo::kLetterAppearing);
        if (c.second) {
            EXPECT_EQ(CaptionText(stage->captions[1]), c.second);
            EXPECT_EQ(stage->captions[1].Letter(0).phase, Lumo::kLetterAppearing);
        } else {
            // The caption was appearing before the defeat, so an idle first letter shows it was
            // cleared and not merely left alone.
            EXPECT_EQ(stage->captions[1].Letter(0).phase, Lumo::kLetterIdle);
        }
        stage.reset();
    }
}

// Running out of time differs from a chain reaching the end in the timed mode: the stage fades
// straight to the main menu, with no comic and with the score kept.
TEST_F(Defeat, ClockRunsOutToTheMainMenu)
{
    Start(0, 2);
    EXPECT_EQ(stage->livesLabel, Lumo::FormatClock(2, ":"));
    // Zero means no second has been seen to pass yet. The first change only sets the mark, so with
    // 2 seconds the one interval measured runs from 2 to 1 up to 1 to 0.
    int lastSecondAt = 0;
    // Two seconds take about 200 ticks; the limit of 300 keeps a stuck clock from hanging the
    // test.
    for (int i = 0; i < 300 && stage->defeatState == 0; ++i) {
        const int before = Profile(Lumo::kProgressLives);
        ASSERT_TRUE(Tick());
        if (Profile(Lumo::kProgressLives) != before) {
            if (lastSecondAt) {
                EXPECT_EQ(stage->TickCount() - lastSecondAt, 100) << "one second per 100 ticks";
            }
            lastSecondAt = stage->TickCount();
        }
    }
    EXPECT_EQ(Profile(Lumo::kProgressLives), 0);
    ASSERT_EQ(stage->defeatState, 2) << "the time-out starts the defeat sequence at once";
    ASSERT_TRUE(Tick(Lumo::gGameSettings.time_defeat));
    EXPECT_EQ(stage->fades, (std::vector<std::pair<int, int>>{{Lumo::kScreenMainMenu, Lumo::kScreenStage}}));
    EXPECT_TRUE(stage->comicName.empty());
    EXPECT_EQ(Profile(Lumo::kProgressScore), 500) << "the progress is not reset";
}

TEST_F(Defeat, LivesLabelByMode)
{
    Start(1, 4);
    EXPECT_EQ(stage->livesLabel, "4");
    stage.reset();
    Start(0, 3725);
    // 3725 = 1 * 3600 + 2 * 60 + 5, and each part is padded to two digits.
    EXPECT_EQ(stage->livesLabel, "01:02:05");
}

// Once victoryState is set, neither a chain at its end nor the clock may start a defeat; both
// calls have to leave defeatState at 0.
TEST_F(Defeat, NoDefeatSequenceOnceTheVictoryRuns)
{
    Start(1, 3);
    stage->victoryState = 1;
    stage->StartDefeat();
    stage->TimeOut();
    EXPECT_EQ(stage->defeatState, 0);
}

}  // namespace
}  // namespace LumoTest
