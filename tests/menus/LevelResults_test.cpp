// The results of a won level over the generated set: accuracy, the record line, the
// progress step with the stage's and the game's ends, the accuracy trophy, the reveal
// and the bonus level's lines, and where continue leads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "MenuHarness.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/StageImages.h"
#include "game/core/GameSettings.h"
#include "game/core/LevelFile.h"
#include "game/core/Profiles.h"
#include "game/effects/ParticleSystem.h"
#include "game/menus/ComicTarget.h"
#include "game/menus/LevelResults.h"
#include "game/menus/TrophyDialog.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"

namespace LumoTest {
namespace {

using Lumo::CMenuNextLevel;
using Lumo::LevelOutcome;

// Stands in for the stage: the next results screen reads this outcome.
struct Outcome {
    // Tests fill this in before a results screen is made. It is static because the registered
    // source is a plain function with no object to read from.
    static inline LevelOutcome next;
    static LevelOutcome Take()
    {
        // The copy is taken before the trophy is cleared, so a bonus trophy is handed out once.
        // The stats stay, and a second screen made without a new outcome would show the same
        // numbers again.
        LevelOutcome taken = next;
        next.bonusTrophy = -1;
        return taken;
    }
};

// A normal level's numbers (stats in the stage's order).
LevelOutcome Played(int shots, int misses, int score, int combo = 0, int chain = 0, int treasures = 0)
{
    // stats[0] keeps its default, which marks a normal level; Bonus sets it to 1. The arguments
    // come in another order than the slots: Played(40, 3, 1234, 5, 3, 2) puts 5, 3, 3, 40, 2 and
    // 1234 into stats[1] to stats[6].
    LevelOutcome outcome;
    outcome.stats[1] = combo;
    outcome.stats[2] = chain;
    outcome.stats[3] = misses;
    outcome.stats[4] = shots;
    outcome.stats[5] = treasures;
    outcome.stats[6] = score;
    return outcome;
}

// A bonus level uses some slots for other things: slot 1 is the prize flag instead of the combo,
// and slot 3 counts lost elements instead of misses. A trophy of -1 means none.
LevelOutcome Bonus(int lost, int score, bool prize = false, int trophy = -1)
{
    LevelOutcome outcome;
    outcome.stats[0] = 1;
    outcome.stats[1] = prize ? 1 : 0;
    outcome.stats[3] = lost;
    outcome.stats[6] = score;
    outcome.bonusTrophy = trophy;
    return outcome;
}

// Returns a reference, so the tests both set and read progress through it.
int32_t& Progress(Lumo::ProfileRecord& profile, Lumo::ProgressKind kind)
{
    return Lumo::ProfileProgress(profile, kind);
}

// Places the current player (adventure) at a position with a score.
void PlaceCurrent(int chapter, int level, int highestChapter, int highestLevel, int score = 0)
{
    // There must be a current profile here, as the pointer is used unchecked. Lives, trophies and
    // the save path are left alone, so whatever an earlier case did to them stays.
    Lumo::ProfileRecord& p = *Lumo::gProfiles.current;
    Progress(p, Lumo::kProgressChapter) = chapter;
    Progress(p, Lumo::kProgressLevel) = level;
    Progress(p, Lumo::kProgressHighestChapter) = highestChapter;
    Progress(p, Lumo::kProgressHighestLevel) = highestLevel;
    Progress(p, Lumo::kProgressScore) = score;
}

// The first record of profile.dat as it is on the disk now.
Lumo::ProfileRecord ProfileOnDisk()
{
    Lumo::FileBuffer file;
    file.name = "profile.dat";
    Lumo::ProfileList list;
    // A file that cannot be read or parsed gives an empty record, so the caller's comparisons are
    // made against zeros instead of a missing record.
    if (!Lumo::ReadWholeFile(file, false) ||
        Lumo::ParseProfiles(file.data.data(), file.data.size(), list) != Lumo::ProfileParse::Loaded)
        return {};
    // The record is copied out because the list that holds it ends with this function.
    return *list.records[0];
}

int BestScore(const std::string& path)
{
    Lumo::LevelData level;
    // -1 stands for a file that could not be loaded. The record test uses it as the expected value
    // after it has removed the level file.
    if (!Lumo::LoadLevelFile(path, level))
        return -1;
    // The number is taken out before the level's data is freed.
    const int best = level.header.bestScore;
    Lumo::FreeLevelData(level);
    return best;
}

// Most tests here build CMenuNextLevel directly inside a Run step. Its constructor takes the
// outcome, updates the record and moves the progress on, so the outcome, mode and player's
// position must be in place beforehand.
class LevelResults : public MenuHarness {
protected:
    void SetUp() override
    {
        MenuHarness::SetUp();
        // The outcome is static and would otherwise carry one test's numbers into the next.
        Outcome::next = LevelOutcome{};
        Lumo::RegisterLevelOutcomeSource(Outcome::Take);
        Lumo::gGameMode = 1;
    }
    void TearDown() override
    {
        // The source is withdrawn before the harness goes down, so the game does not keep a
        // pointer to this test's function.
        Lumo::RegisterLevelOutcomeSource(nullptr);
        Lumo::gGameMode = 1;
        MenuHarness::TearDown();
    }
    // A std::string must not be built from a null pointer, so an unknown id becomes an empty
    // string here.
    std::string Text(const char* id) { return app->LookupText(id) ? app->LookupText(id) : ""; }
    static const char* Section() { return Lumo::ScreenSection(Lumo::kScreenResults); }
    // Updates the screen until it has revealed everything (and a little more).
    static void RevealAll(CMenuNextLevel& screen)
    {
        // The count follows the screen's own number of steps, which is smaller on a bonus level: 3
        // steps give 4 * 30 = 120 updates. The extra delay leaves time for what follows the last
        // line, such as the trophy dialog.
        for (int i = 0; i < (screen.StepCount() + 1) * CMenuNextLevel::kRevealDelay; ++i)
            screen.Update();
    }
};

TEST_F(LevelResults, AccuracyIsTruncatedAndZeroWithoutShots)
{
    struct Case {
        int shots, misses, accuracy;
    };
    // 40 shots with 3 missed are 37 hits, or 92.5 percent, shown as 92; 2 hits of 3 give 66.
    // Without shots the answer is 0 even with misses counted, so there is no division by zero.
    const Case cases[] = {{40, 3, 92}, {0, 0, 0}, {0, 5, 0}, {3, 1, 66}, {7, 0, 100}, {5, 5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Lumo::ShotAccuracy(c.shots, c.misses), c.accuracy) << c.shots << " shots, " << c.misses << " missed";

    WriteProfileFile("Player", {.chapter = 1, .level = 2, .highestChapter = 1, .highestLevel = 2, .score = 4000});
    ASSERT_TRUE(Run({{Now(), [&] {
                          // Set before the screen exists, because the constructor takes the
                          // outcome.
                          Outcome::next = Played(40, 3, 1234, 5, 3, 2);
                          CMenuNextLevel screen(Section());
                          EXPECT_STREQ(screen.values[CMenuNextLevel::kAccuracy], "92");
                          EXPECT_STREQ(screen.values[CMenuNextLevel::kShots], "40");
                          EXPECT_STREQ(screen.values[CMenuNextLevel::kCombo], "5");
                          EXPECT_STREQ(screen.values[CMenuNextLevel::kChain], "3");
                          EXPECT_STREQ(screen.values[CMenuNextLevel::kTreasures], "2");
                          EXPECT_EQ(std::string(screen.values[CMenuNextLevel::kLevelScore]), Lumo::FormatGrouped(1234));
                          // The total is the profile's score as it stands. The level's 1234 points
                          // are not added again, so it stays 4000 and not 5234.
                          EXPECT_EQ(std::string(screen.values[CMenuNextLevel::kTotal]), Lumo::FormatGrouped(4000));
                          // Chapter and level are stored from 0 and shown from 1: the profile's 1
                          // and 2 become "2" and "3", in the caption as well as in the id of the
                          // level's name. The caption names the level just played, although the
                          // stored position has already moved on.
                          EXPECT_EQ(std::string(screen.caption), Text("chapter") + " 2, " + Text("level") + " 3");
                          EXPECT_STREQ(screen.levelName, app->LookupText("name_stage_2_3"));
                      }}}));
}

TEST_F(LevelResults, TheRecordLineTellsWhetherTheLevelFileWasRewritten)
{
    // Chapter 0, level 2 counted from zero is the level kept in level1-3.lev, the file watched
    // below.
    WriteProfileFile("Player", {.chapter = 0, .level = 2, .highestChapter = 0, .highestLevel = 2});
    ASSERT_TRUE(Run({{Now(), [&] {
                          const std::string path = "data/levels/level1-3.lev";
                          // The record is read from the file instead of being written down here,
                          // so the cases hold for whatever value the set contains.
                          const int stored = BestScore(path);
                          ASSERT_GE(stored, 0);
                          Lumo::gGameSettings.rasdel_znak = '.';
                          struct Case {
                              const char* what;
                              int score;
                              bool removeFile;
                              bool newRecord;
                              int bestAfter;
                          };
                          const int high = stored + 12345;
                          // The order of the cases matters, as they share one file. The first two
                          // leave it alone, the third raises its record to high, and the last
                          // removes it. There high + 1 would beat the record, which shows that the
                          // missing file alone prevents a new one.
                          const Case cases[] = {
                              {"an equal score keeps the old record", stored, false, false, stored},
                              {"a lower score keeps it", stored - 1, false, false, stored},
                              {"a higher score is written", high, false, true, high},
                              {"a missing level file: the old line, no file made", high + 1, true, false, -1},
                          };
                          for (const Case& c : cases) {
                              SCOPED_TRACE(c.what);
                              // Read before the file is removed and before the screen is built,
                              // since building it may overwrite the record.
                              const int before = BestScore(path);
                              if (c.removeFile)
                                  std::filesystem::remove(path);
                              // The screen of the previous case moved the player on to level 3, so
                              // each case puts the position back to 2.
                              PlaceCurrent(0, 2, 0, 2);
                              Outcome::next = Played(10, 0, c.score);
                              CMenuNextLevel screen(Section());
                              EXPECT_EQ(screen.newRecord, c.newRecord);
                              // Without a file there is no record to tell but 0.
                              const int old = c.removeFile ? 0 : before;
                              const std::string expected = c.newRecord
                                                               ? Text("new_record")
                                                               : Text("old_record") + " " + Lumo::FormatGrouped(old);
                              EXPECT_EQ(std::string(screen.recordLine), expected);
                              // For the removed file this expects -1 again: the screen must not
                              // create a level file just to hold a record.
                              EXPECT_EQ(BestScore(path), c.bestAfter);
                              // The progress moves on whatever became of the record.
                              EXPECT_EQ(Progress(*Lumo::gProfiles.current, Lumo::kProgressLevel), 3);
                          }
                          // The set itself is untouched: the test's folder links to it.
                          EXPECT_EQ(BestScore((DataSetFolder() / path).string()), stored);
                          // Grouped with the set's separator.
                          EXPECT_EQ(Lumo::FormatGrouped(1234567), "1.234.567");
                      }}}));
}

TEST_F(LevelResults, TheProgressStepMovesOnByTheStageTable)
{
    WriteProfileFile("Player", {});
    ASSERT_TRUE(
        Run({{Now(), [&] {
                  const std::vector<int>& levels = Lumo::gStageTable.levelsPerStage;
                  const int stages = Lumo::gStageTable.stages;
                  // The stage-end cases move from stage 0 to stage 1, which needs a second stage.
                  ASSERT_GE(stages, 2);
                  // Both positions count from 0, hence one less than the table's numbers.
                  const int lastStage = stages - 1;
                  const int lastLevel = levels[lastStage] - 1;
                  struct Position {
                      int chapter, level, highestChapter, highestLevel;
                  };
                  struct Case {
                      const char* what;
                      Position before;
                      Position after;
                      bool stageComplete, gameComplete;
                  };
                  // The highest position only rises. Finishing stage 0 moves {0, last} to {1, 0}
                  // and takes the highest along, unless it is already further, as with {3, 2}. At
                  // the game's end the position stays, yet the highest level still climbs from 0
                  // to the last. Values outside the table are brought into range before the step:
                  // {-4, -1} becomes {0, 0} and then moves on to {0, 1}.
                  const Case cases[] = {
                      {"next level, the highest follows", {0, 3, 0, 3}, {0, 4, 0, 4}, false, false},
                      {"a level played again", {0, 3, 2, 5}, {0, 4, 2, 5}, false, false},
                      {"the stage's last level", {0, levels[0] - 1, 0, levels[0] - 1}, {1, 0, 1, 0}, true, false},
                      {"the stage's last level, further reached", {0, levels[0] - 1, 3, 2}, {1, 0, 3, 2}, true, false},
                      {"the game's last level",
                       {lastStage, lastLevel, lastStage, 0},
                       {lastStage, lastLevel, lastStage, lastLevel},
                       true,
                       true},
                      {"a position past the table is the last level",
                       {99, 99, 99, 99},
                       {lastStage, lastLevel, lastStage, lastLevel},
                       true,
                       true},
                      {"a negative position is the first level", {-4, -1, 0, 0}, {0, 1, 0, 1}, false, false},
                  };
                  for (const Case& c : cases) {
                      SCOPED_TRACE(c.what);
                      // A record of its own, zeroed for each case, so nothing from the current
                      // player or an earlier case gets in.
                      Lumo::ProfileRecord profile{};
                      Progress(profile, Lumo::kProgressChapter) = c.before.chapter;
                      Progress(profile, Lumo::kProgressLevel) = c.before.level;
                      Progress(profile, Lumo::kProgressHighestChapter) = c.before.highestChapter;
                      Progress(profile, Lumo::kProgressHighestLevel) = c.before.highestLevel;
                      Progress(profile, Lumo::kProgressScore) = 5000;
                      Progress(profile, Lumo::kProgressLives) = 1;
                      // The path must not be empty beforehand, or the check for the reset below
                      // would pass without any reset.
                      std::snprintf(profile.savePath, sizeof profile.savePath, "%s", "save/Player_1_4.sav");
                      // The other mode's half is never touched.
                      profile.progress[2 * Lumo::kProgressLevel] = 7;
                      // The record is changed in place, and the returned step only tells which
                      // ends were reached. At the game's end both flags are set, as the last level
                      // also closes its stage.
                      const Lumo::ProgressStep step = Lumo::MoveProgressOn(profile);
                      EXPECT_EQ(step.stageComplete, c.stageComplete);
                      EXPECT_EQ(step.gameComplete, c.gameComplete);
                      EXPECT_EQ(Progress(profile, Lumo::kProgressChapter), c.after.chapter);
                      EXPECT_EQ(Progress(profile, Lumo::kProgressLevel), c.after.level);
                      EXPECT_EQ(Progress(profile, Lumo::kProgressHighestChapter), c.after.highestChapter);
                      EXPECT_EQ(Progress(profile, Lumo::kProgressHighestLevel), c.after.highestLevel);
                      // Only the game's end resets the score, the lives and the save.
                      EXPECT_EQ(Progress(profile, Lumo::kProgressScore), c.gameComplete ? 0 : 5000);
                      EXPECT_EQ(Progress(profile, Lumo::kProgressLives), c.gameComplete ? 3 : 1);
                      EXPECT_EQ(profile.savePath[0] == 0, c.gameComplete);
                      EXPECT_EQ(profile.progress[2 * Lumo::kProgressLevel], 7);
                  }
              }}}));
}

// The screen's roads: the progress is on the disk as soon as the screen is made, and
// continue leads by where the step left the player.
TEST_F(LevelResults, ContinueLeadsThroughTheStoryPagesAtAStagesEnd)
{
    // Each case names the position to finish and the fade expected after continue. An empty comic
    // means that no story page is shown, and the two comic checks are then skipped.
    struct Case {
        const char* what;
        int mode;
        bool stageEnd, gameEnd;
        int to, param;
        const char* comic;
        int comicNext;
    };
    const Case cases[] = {
        {"next level: the map", 1, false, false, Lumo::kScreenMap, 0, "", 0},
        {"a stage's end: its page, then the map", 1, true, false, Lumo::kScreenComics, 0, "1stage1", Lumo::kScreenMap},
        {"the game's end: the closing page, then the trophies", 1, true, true, Lumo::kScreenComics, 0, "1complete",
         Lumo::kScreenTrophies},
        {"timed mode: the map starts the next level", 0, false, false, Lumo::kScreenMap, 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a newly written profile and its own Run, so progress saved by one
        // case does not reach the next.
        WriteProfileFile("Player", {});
        ASSERT_TRUE(Run({{Now(),
                          [&] {
                              // SetUp chose mode 1. The timed case has to change it before the
                              // position is placed and the screen is asked for.
                              Lumo::gGameMode = c.mode;
                              const int stages = Lumo::gStageTable.stages;
                              // The game's end needs the last stage as well as its last level, so
                              // a case with gameEnd also has stageEnd set. The others play in
                              // stage 0, at its last level or at index 2.
                              const int chapter = c.gameEnd ? stages - 1 : 0;
                              const int levels = Lumo::gStageTable.levelsPerStage[chapter];
                              const int level = c.stageEnd ? levels - 1 : 2;
                              PlaceCurrent(chapter, level, chapter, level, 700);
                              // Filled with non-zero bytes so that the check for zeros after the
                              // name can tell a cleared buffer from one that was empty anyway.
                              std::memset(Lumo::gComicName, 'x', sizeof Lumo::gComicName);
                              Lumo::gComicNextScreen = 0;
                              // Two misses keep the aim from being perfect, so the accuracy trophy
                              // stays out of this test.
                              Outcome::next = Played(12, 2, 300);
                              app->FadeToScreen(Lumo::kScreenResults, Lumo::kScreenLoading, 0);
                          }},
                         {Showing(Lumo::kScreenResults), [&] {
                              // The slots hold a common base type, and the cast gives null when
                              // another kind of screen sits there.
                              auto* screen = dynamic_cast<CMenuNextLevel*>(app->screens[Lumo::kScreenResults]);
                              ASSERT_NE(screen, nullptr);
                              // On the disk before any button is pressed.
                              Lumo::ProfileRecord disk = ProfileOnDisk();
                              Lumo::ProfileRecord& current = *Lumo::gProfiles.current;
                              for (Lumo::ProgressKind kind :
                                   {Lumo::kProgressChapter, Lumo::kProgressLevel, Lumo::kProgressHighestChapter,
                                    Lumo::kProgressHighestLevel, Lumo::kProgressScore})
                                  EXPECT_EQ(Progress(disk, kind), Progress(current, kind)) << kind;
                              // The level's 300 points do not change the stored score, which stays
                              // 700 except where the game's end resets it.
                              EXPECT_EQ(Progress(current, Lumo::kProgressScore), c.gameEnd ? 0 : 700);
                              ASSERT_NE(screen->buttons[CMenuNextLevel::kContinue], nullptr);
                              EXPECT_TRUE(app->widgetManager->HasChild(screen->buttons[CMenuNextLevel::kContinue]));
                              // Sounds may have been counted earlier, so the check looks at the
                              // difference.
                              const int soundsBefore = app->SoundCount(Lumo::SOUND_BUTTON);
                              // The return key does the same as a click on continue, including the
                              // button's sound.
                              screen->OnChar('\r');
                              EXPECT_EQ(app->SoundCount(Lumo::SOUND_BUTTON), soundsBefore + 1);
                              // The fade holds its target and parameter as soon as the key is
                              // handled, so neither the map nor the story page needs to be
                              // reached.
                              EXPECT_EQ(app->fade->to, c.to);
                              EXPECT_EQ(app->fade->param, c.param);
                              if (c.comic[0]) {
                                  EXPECT_STREQ(Lumo::gComicName, c.comic);
                                  EXPECT_EQ(Lumo::gComicNextScreen, c.comicNext);
                                  // Cleared before the name went in.
                                  for (size_t i = std::strlen(c.comic); i < sizeof Lumo::gComicName; ++i)
                                      EXPECT_EQ(Lumo::gComicName[i], 0);
                              }
                          }}}));
        // The next case calls Run afresh, so this case's app is destroyed first. Clearing the
        // pointer keeps the tear-down from meeting a deleted object.
        delete app;
        app = nullptr;
    }
}

TEST_F(LevelResults, MenuLeadsToTheMainMenu)
{
    WriteProfileFile("Player", {.chapter = 0, .level = 4, .highestChapter = 0, .highestLevel = 4});
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenResults),
                     {Showing(Lumo::kScreenResults), [&] {
                          auto* screen = dynamic_cast<CMenuNextLevel*>(app->screens[Lumo::kScreenResults]);
                          ASSERT_NE(screen, nullptr);
                          // The button's id is passed straight to the handler, so neither a mouse
                          // position nor a visible button is involved.
                          screen->OnButtonClick(CMenuNextLevel::kMenu);
                          EXPECT_EQ(app->fade->to, Lumo::kScreenMainMenu);
                          // Making the screen already moved level 4 on to 5, so leaving by the
                          // menu does not cost the player the finished level.
                          EXPECT_EQ(Progress(*Lumo::gProfiles.current, Lumo::kProgressLevel), 5);
                      }}}));
}

TEST_F(LevelResults, APerfectAimFromTheThirdLevelOnWinsTrophySevenOnce)
{
    WriteProfileFile("Player", {});
    ASSERT_TRUE(Run({{Now(), [&] {
                          struct Case {
                              const char* what;
                              int chapter, level;
                              int shots, misses;
                              bool owned;
                              bool wins;
                          };
                          // The start is judged by chapter and level together: {0, 1} is too
                          // early, {0, 2} counts, and so does {1, 0} although its level index is
                          // 0. A level without a shot has an accuracy of 0 and wins nothing.
                          const Case cases[] = {
                              {"the second level teaches", 0, 1, 20, 0, false, false},
                              {"the third level", 0, 2, 20, 0, false, true},
                              {"a later chapter's first level", 1, 0, 20, 0, false, true},
                              {"already won", 1, 3, 20, 0, true, false},
                              {"one miss", 1, 3, 20, 1, false, false},
                              {"no shot", 1, 3, 0, 0, false, false},
                          };
                          for (const Case& c : cases) {
                              SCOPED_TRACE(c.what);
                              Lumo::ProfileRecord& profile = *Lumo::gProfiles.current;
                              // All cases share the current profile, so a trophy won in one case
                              // has to be taken away again before the next.
                              profile.trophies[7] = c.owned ? 1 : 0;
                              PlaceCurrent(c.chapter, c.level, c.chapter, c.level);
                              Outcome::next = Played(c.shots, c.misses, 10);
                              CMenuNextLevel screen(Section());
                              EXPECT_EQ(screen.showTrophy, c.wins);
                              // The trophy is entered in the profile when the screen is made, well
                              // before its dialog appears, so a player who leaves early keeps it.
                              EXPECT_EQ(profile.trophies[7] != 0, c.wins || c.owned);
                              if (c.wins) {
                                  EXPECT_EQ(ProfileOnDisk().trophies[7], 1);
                              }
                              // The dialog is asked for once everything is shown, not before.
                              for (int i = 0; i < CMenuNextLevel::kLines * CMenuNextLevel::kRevealDelay - 1; ++i)
                                  screen.Update();
                              // One update short of the last line, nothing has been opened yet; -1
                              // stands for no trophy.
                              EXPECT_EQ(screen.trophyOpened, -1);
                              RevealAll(screen);
                              EXPECT_EQ(screen.trophyOpened, c.wins ? 7 : -1);
                              // The wish to show the trophy is dropped once the dialog has been
                              // opened, which keeps later updates from opening it again.
                              EXPECT_FALSE(screen.showTrophy);
                              // The dialog is up over the results, holding no play; once
                              // closed it does not come back.
                              auto* dialog = dynamic_cast<Lumo::CDialogTrophy*>(app->FindDialog(Lumo::kDialogTrophy));
                              // The comparison covers both outcomes: a dialog that is missing
                              // after a win fails, and so does one that appears without a win.
                              ASSERT_EQ(dialog != nullptr, c.wins);
                              if (dialog) {
                                  EXPECT_EQ(dialog->trophy, 7);
                                  EXPECT_EQ(dialog->pausing, nullptr);
                                  EXPECT_EQ(dialog->width, 800);
                                  // Closed here for the check below, and so that the next case
                                  // does not find this dialog still open.
                                  app->CloseDialog(Lumo::kDialogTrophy);
                              }
                              RevealAll(screen);
                              EXPECT_EQ(app->FindDialog(Lumo::kDialogTrophy), nullptr);
                          }
                      }}}));
}

TEST_F(LevelResults, LinesAreRevealedEveryThirtyUpdatesWithASoundAndSparks)
{
    WriteProfileFile("Player", {.chapter = 0, .level = 3, .highestChapter = 0, .highestLevel = 3});
    ASSERT_TRUE(Run({{Now(), [&] {
                          ASSERT_NE(Lumo::gParticleSystem, nullptr);
                          // One miss in 10 shots rules out the accuracy trophy, so no dialog
                          // appears while the lines are counted.
                          Outcome::next = Played(10, 1, 500);
                          CMenuNextLevel screen(Section());
                          const int sounds = app->SoundCount(Lumo::SOUND_BRULIK_2);
                          int updates = 0;
                          for (int line = 0; line < CMenuNextLevel::kLines; ++line) {
                              SCOPED_TRACE(line);
                              for (; updates < (line + 1) * CMenuNextLevel::kRevealDelay - 1; ++updates)
                                  screen.Update();
                              EXPECT_EQ(screen.revealedCount, line);
                              EXPECT_FALSE(screen.revealed[line]);
                              // Emptied right before the reveal, so the average below is taken
                              // over this line's burst and not over sparks left from the line
                              // before.
                              Lumo::gParticleSystem->Clear();
                              screen.Update();
                              ++updates;
                              EXPECT_EQ(screen.revealedCount, line + 1);
                              EXPECT_TRUE(screen.revealed[line]);
                              EXPECT_EQ(app->SoundCount(Lumo::SOUND_BRULIK_2), sounds + line + 1);
                              // The burst rings the line's spark point: the middle of its
                              // rectangle, a little lower.
                              screen.Update();
                              ++updates;
                              const Lumo::Rect& rect = screen.labels[line].rect;
                              const float cx = static_cast<float>(rect.x + rect.width / 2);
                              const float cy = static_cast<float>(rect.y + rect.height / 2 + (line == 0 ? 20 : 15));
                              float sumX = 0;
                              float sumY = 0;
                              int live = 0;
                              // A particle with flags of 0 is an unused slot and would pull the
                              // average towards stale coordinates.
                              for (const Lumo::cParticle& particle : Lumo::gParticleSystem->particles)
                                  if (particle.flags != 0) {
                                      sumX += particle.x;
                                      sumY += particle.y;
                                      ++live;
                                  }
                              // Guards the divisions below, and fails the test when the reveal
                              // produced no sparks at all.
                              ASSERT_GT(live, 0);
                              // Sparks placed around a point average out close to that point. The
                              // 6 pixels allow for a ring that is not perfectly even.
                              EXPECT_NEAR(sumX / static_cast<float>(live), cx, 6.0f);
                              EXPECT_NEAR(sumY / static_cast<float>(live), cy, 6.0f);
                          }
                          // Waiting longer must neither raise the count past the last line nor
                          // play another sound.
                          for (int i = 0; i < 3 * CMenuNextLevel::kRevealDelay; ++i)
                              screen.Update();
                          EXPECT_EQ(screen.revealedCount, CMenuNextLevel::kLines);
                          EXPECT_EQ(app->SoundCount(Lumo::SOUND_BRULIK_2), sounds + CMenuNextLevel::kLines);
                      }}}));
}

TEST_F(LevelResults, ABonusLevelShowsItsScoreItsCatchAndTheTotalInThreeSteps)
{
    WriteProfileFile("Player", {});
    ASSERT_TRUE(Run({{Now(), [&] {
                          // The layout entries are read through the first case's screen and kept
                          // outside the loop, since the later cases compare with the same places.
                          Lumo::Rect lostEntry;
                          Lumo::Rect goodEntry;
                          Lumo::Rect perfectEntry;
                          struct Case {
                              const char* what;
                              LevelOutcome outcome;
                              bool perfect;
                              int trophyOpened;
                          };
                          // Losing nothing makes the level perfect, whether or not a trophy comes
                          // with it. Trophy 4 opens its dialog, while 13 has to be ignored instead
                          // of being used as an index.
                          const Case cases[] = {
                              {"nothing lost", Bonus(0, 900, true, 4), true, 4},
                              {"two elements lost", Bonus(2, 900), false, -1},
                              {"a trophy number past the table opens nothing", Bonus(1, 900, false, 13), false, -1},
                          };
                          for (const Case& c : cases) {
                              SCOPED_TRACE(c.what);
                              // The previous screen moved the position on, so it is set again for
                              // each case.
                              PlaceCurrent(0, 9, 0, 9, 2000);
                              Outcome::next = c.outcome;
                              const int sounds = app->SoundCount(Lumo::SOUND_BRULIK_2);
                              CMenuNextLevel screen(Section());
                              // Compares the pointers, not the texts: it is true for the first
                              // case alone, whose what is this very pointer.
                              if (c.what == cases[0].what) {
                                  screen.GetRect(lostEntry, "lost_elem");
                                  screen.GetRect(goodEntry, "good");
                                  screen.GetRect(perfectEntry, "perfect");
                              }
                              ASSERT_TRUE(screen.bonusLevel);
                              // The steps are the level's score, then the perfect or lost line,
                              // then the total.
                              EXPECT_EQ(screen.StepCount(), 3);
                              EXPECT_EQ(screen.perfect, c.perfect);
                              EXPECT_EQ(screen.specialPrize, c.outcome.stats[1] != 0);
                              // The bonus level's file keeps its record.
                              EXPECT_STREQ(screen.recordLine, "");
                              // A bonus level has no shots or accuracy to show, so it borrows
                              // these two labels: kShots for the word of praise and kAccuracy for
                              // the lost elements. The one that is not needed has a null text.
                              const CMenuNextLevel::Label& shots = screen.labels[CMenuNextLevel::kShots];
                              const CMenuNextLevel::Label& accuracy = screen.labels[CMenuNextLevel::kAccuracy];
                              if (c.perfect) {
                                  EXPECT_STREQ(shots.text, app->LookupText("perfect"));
                                  EXPECT_EQ(shots.rect.y, perfectEntry.y);
                                  EXPECT_EQ(accuracy.text, nullptr);
                              } else {
                                  EXPECT_EQ(shots.text, nullptr);
                                  EXPECT_STREQ(accuracy.text, app->LookupText("lost_elem"));
                                  // Entry names and lines do not match one to one: the line about
                                  // lost elements sits at the height of "good", and the total
                                  // takes the height of "lost_elem".
                                  EXPECT_EQ(accuracy.rect.y, goodEntry.y);
                                  // Here the value is the plain count, so two lost elements show
                                  // as "2" and not as a percentage.
                                  EXPECT_EQ(std::string(screen.values[CMenuNextLevel::kAccuracy]),
                                            std::to_string(c.outcome.stats[3]));
                              }
                              EXPECT_EQ(screen.labels[CMenuNextLevel::kTotal].rect.y, lostEntry.y);

                              // Thirty updates bring the first step, and the next thirty bring the
                              // second.
                              for (int i = 0; i < CMenuNextLevel::kRevealDelay; ++i)
                                  screen.Update();
                              EXPECT_TRUE(screen.revealed[CMenuNextLevel::kLevelScore]);
                              EXPECT_FALSE(screen.revealed[CMenuNextLevel::kShots]);
                              for (int i = 0; i < CMenuNextLevel::kRevealDelay; ++i)
                                  screen.Update();
                              // Both borrowed labels are marked as revealed in the same step,
                              // although one of them has no text.
                              EXPECT_TRUE(screen.revealed[CMenuNextLevel::kShots]);
                              EXPECT_TRUE(screen.revealed[CMenuNextLevel::kAccuracy]);
                              EXPECT_FALSE(screen.revealed[CMenuNextLevel::kTotal]);
                              RevealAll(screen);
                              EXPECT_TRUE(screen.revealed[CMenuNextLevel::kTotal]);
                              // On a bonus level this counts steps, not labels: the second step
                              // reveals two labels but adds one, and it plays one sound.
                              EXPECT_EQ(screen.revealedCount, 3);
                              EXPECT_EQ(app->SoundCount(Lumo::SOUND_BRULIK_2), sounds + 3);
                              EXPECT_EQ(screen.trophyOpened, c.trophyOpened);
                          }
                      }}}));
}

TEST_F(LevelResults, CheeringBirdsLeaveTheMiddleFreeAndDanceWithinTheirRows)
{
    WriteProfileFile("Player", {});
    ASSERT_TRUE(Run({{Now(), [&] {
                          // The number of birds and their places depend on chance, so many fixed
                          // seeds are tried, and a failing one can be repeated.
                          for (int seed = 1; seed <= 40; ++seed) {
                              // Seeded before the screen is made, because the constructor already
                              // chooses the birds.
                              Lumo::SetGameRandomSeed(static_cast<uint32_t>(seed));
                              CMenuNextLevel screen(Section());
                              ASSERT_GE(screen.birdCount, 1);
                              ASSERT_LE(screen.birdCount, CMenuNextLevel::kMaxBirds);
                              for (int i = 0; i < screen.birdCount; ++i) {
                                  const Lumo::CheeringBird& bird = screen.birds[i];
                                  // The x values from 337 to 426 stay free, a strip around the
                                  // middle of the 800 pixel wide screen.
                                  EXPECT_TRUE(bird.x < 337 || bird.x > 426) << bird.x;
                                  EXPECT_GE(bird.colour, 0);
                                  // The colour is used as an index into the bird images below, so
                                  // it has to stay within 0 to 5.
                                  EXPECT_LT(bird.colour, 6);
                              }
                              // The frames are checked after every single update, so even one step
                              // past the end of an animation is caught.
                              for (int i = 0; i < 700; ++i) {
                                  screen.Update();
                                  for (int b = 0; b < screen.birdCount; ++b) {
                                      const Lumo::CheeringBird& bird = screen.birds[b];
                                      // The kind decides which set of images the bird dances
                                      // through; any kind other than 0 or 1 is taken as a jump.
                                      const Lumo::MemoryImage* image =
                                          bird.kind == 0   ? Lumo::gStageImageRefs.birdHappM[bird.colour]
                                          : bird.kind == 1 ? Lumo::gStageImageRefs.birdJoy[bird.colour]
                                                           : Lumo::gStageImageRefs.birdJump[bird.colour];
                                      ASSERT_NE(image, nullptr);
                                      // The frame selects a row of the image and so must stay
                                      // below its number of rows. The kind is printed because each
                                      // set may have a different length.
                                      ASSERT_LT(bird.frame, image->rows) << "kind " << bird.kind;
                                  }
                              }
                          }
                      }}}));
}

}  // namespace
}  // namespace LumoTest
