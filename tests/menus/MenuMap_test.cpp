// The map of stages over the generated set: locks and hovering, selection, every road
// of "continue", the automatic start and positions read from a damaged profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>

#include "MenuHarness.h"
#include "game/bonus/GameBonus.h"
#include "game/core/GameSettings.h"
#include "game/core/LevelFile.h"
#include "game/effects/ParticleSystem.h"
#include "game/menus/ComicTarget.h"
#include "game/menus/Confirmations.h"
#include "game/menus/MenuMap.h"
#include "game/stage/Game.h"
#include "widgets/ButtonWidget.h"

namespace LumoTest {
namespace {

using MenuMap = MenuHarness;
using Lumo::CMenuMap;

// Yields null while the map's slot is empty or holds some other kind of screen. The tests mostly
// use the result unchecked, so call it from a step that has already waited for the map screen to
// exist.
CMenuMap* Map(HarnessApp* app) { return dynamic_cast<CMenuMap*>(app->screens[Lumo::kScreenMap]); }

// Dereferences the current player, which is null when there is no profile file, so this is for
// tests that wrote one with WriteProfileFile before Run. Positions come back as the profile stores
// them, counted from 0.
int Progress(Lumo::ProgressKind kind) { return Lumo::ProfileProgress(*Lumo::gProfiles.current, kind); }

// The first bonus level of the set (chapter and level from 0); when the set has none,
// the last level of the first chapter becomes one in the test's own folder (only the
// file's name counts: the stand-in starter reads nothing).
void FindBonusLevel(int& chapter, int& level)
{
    // The loops run on the caller's own variables, so the early return leaves the found position
    // in them. FindLevelFile counts from 1, hence the + 1 on both, and its result 2 is what marks
    // a bonus level here.
    for (chapter = 0; chapter < static_cast<int>(Lumo::gStageTable.levelsPerStage.size()); ++chapter)
        for (level = 0; level < Lumo::gStageTable.levelsPerStage[chapter]; ++level)
            if (Lumo::FindLevelFile(chapter + 1, level + 1) == 2)
                return;
    // After a fruitless search chapter has run past the table, so both values are set afresh. With
    // 10 levels in the first chapter, level becomes 9, level1-10.lev is removed and level1-1.lev
    // is copied to level1-10b.lev. The plain file goes first so that this level is left with its
    // bonus name alone.
    chapter = 0;
    level = Lumo::gStageTable.levelsPerStage[0] - 1;
    const std::string plain = "data/levels/level1-" + std::to_string(level + 1);
    std::filesystem::remove(plain + ".lev");
    std::filesystem::copy_file("data/levels/level1-1.lev", plain + "b.lev");
}

// Every level on its own point, 50 pixels from the next, whatever map the set holds.
void SpreadMapPoints()
{
    // Rows of 15 points: index 17 lands at x = 40 + 2 * 50 = 140 and y = 40 + 1 * 50 = 90. The
    // spacing is far wider than the 10 pixel hover reach, so a pointer placed on one point cannot
    // also touch its neighbour unless a test moves a point on purpose.
    Lumo::gStageTable.mapPoints.clear();
    for (int i = 0; i < Lumo::gStageTable.totalLevels; ++i)
        Lumo::gStageTable.mapPoints.push_back({40 + i % 15 * 50, 40 + i / 15 * 50});
}

TEST_F(MenuMap, IndexesWalkTheStagesInOrder)
{
    // The functions tried here are static and need the stage table but no map screen, so the
    // single step runs at once with Now() and does not go to the map.
    WriteProfileFile("Player", {});
    ASSERT_TRUE(Run({{Now(), [&] {
                          const std::vector<int>& levels = Lumo::gStageTable.levelsPerStage;
                          // The third case crosses from the first stage into the second, so the
                          // table needs two of them. A failed ASSERT inside a step leaves that
                          // lambda only; the rest of the test function still runs.
                          ASSERT_GE(levels.size(), 2u);
                          struct Case {
                              int index, stage, level;
                          };
                          // With 10 levels in the first stage, index 9 is its last level (0, 9)
                          // and index 10 opens the next stage (1, 0). One past the last index and
                          // -1 both lie outside the table and give -1 for stage and level alike.
                          const Case cases[] = {{0, 0, 0},
                                                {levels[0] - 1, 0, levels[0] - 1},
                                                {levels[0], 1, 0},
                                                {Lumo::gStageTable.totalLevels, -1, -1},
                                                {-1, -1, -1}};
                          for (const Case& c : cases) {
                              // Starting from 7, which no case expects for the stage, shows
                              // whether the call really writes its results, also for an index
                              // outside the table.
                              int stage = 7;
                              int level = 7;
                              CMenuMap::IndexToStageLevel(c.index, stage, level);
                              EXPECT_EQ(stage, c.stage) << c.index;
                              EXPECT_EQ(level, c.level) << c.index;
                              if (c.stage >= 0) {
                                  // The way back is tried for positions inside the table alone,
                                  // since -1, -1 stands for both ends and has no single index to
                                  // return to.
                                  EXPECT_EQ(CMenuMap::StageLevelToIndex(c.stage, c.level), c.index);
                              }
                          }
                          // The reach is measured on each axis by itself and includes its limit:
                          // 10 across and 10 down is near, although the straight distance is about
                          // 14. One pixel more on a single axis, 21 against 10, is already too
                          // far.
                          EXPECT_TRUE(CMenuMap::PointNear(10, 10, 20, 0, 10));
                          EXPECT_FALSE(CMenuMap::PointNear(10, 10, 21, 10, 10));
                      }}}));
}

TEST_F(MenuMap, OnlyReachedLevelsHoverAndSelectTheLowerIndexWinning)
{
    // Profile positions count from 0 and the captions from 1, so the highest level (1, 2) is shown
    // further down as chapter 2, level 3 and takes its name from name_stage_2_3. The current level
    // lies one before the highest, which lets the test tell selected from reached.
    WriteProfileFile("Player", {.chapter = 1, .level = 1, .highestChapter = 1, .highestLevel = 2});
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenMap), {Showing(Lumo::kScreenMap), [&] {
                                                  CMenuMap* map = Map(app);
                                                  // Done once the map is up and before any pointer
                                                  // position is taken, because the lambda below reads
                                                  // the points from the table at each call.
                                                  SpreadMapPoints();
                                                  const int reached = CMenuMap::StageLevelToIndex(1, 2);
                                                  const int current = CMenuMap::StageLevelToIndex(1, 1);
                                                  EXPECT_EQ(map->reached, reached);
                                                  EXPECT_EQ(map->selected, current);
                                                  auto point = [](int index) {
                                                      return Lumo::gStageTable.MapPointOf(index);
                                                  };

                                                  // A locked level under the pointer does not hover.
                                                  const Lumo::MapPoint locked = point(reached + 1);
                                                  // The lock is tried twice, first by moving the mouse
                                                  // through the harness and then by calling the
                                                  // handler directly, so the result does not rest on
                                                  // the harness delivering the movement.
                                                  MoveMouse(locked.x, locked.y);
                                                  EXPECT_NE(map->hovered, reached + 1);
                                                  map->OnMouseMove(locked.x, locked.y);
                                                  EXPECT_NE(map->hovered, reached + 1);

                                                  // Two points within 10 pixels: the lower index hovers.
                                                  Lumo::gStageTable.mapPoints[1] = {point(0).x + 4, point(0).y - 3};
                                                  map->OnMouseMove(point(1).x, point(1).y);
                                                  EXPECT_EQ(map->hovered, 0);

                                                  map->OnMouseMove(point(reached).x, point(reached).y);
                                                  ASSERT_EQ(map->hovered, reached);
                                                  const std::string chapter = app->LookupText("chapter");
                                                  const std::string level = app->LookupText("level");
                                                  EXPECT_EQ(std::string(map->caption), chapter + " 2, " + level + " 3");
                                                  EXPECT_STREQ(map->levelName, app->LookupText("name_stage_2_3"));
                                                  // A right click does not select; a left click does.
                                                  map->OnMouseUp(point(reached).x, point(reached).y, -1);
                                                  // The third argument tells the buttons apart: the
                                                  // same spot with -1 must leave the selection on the
                                                  // current level, and with 1 must move it. The hover
                                                  // set above stays the same for both calls.
                                                  EXPECT_EQ(map->selected, current);
                                                  map->OnMouseUp(point(reached).x, point(reached).y, 1);
                                                  EXPECT_EQ(map->selected, reached);
                                                  // Away from every point the caption shows the selected level.
                                                  map->OnMouseMove(-100, -100);
                                                  EXPECT_EQ(map->hovered, -1);
                                                  EXPECT_EQ(std::string(map->caption), chapter + " 2, " + level + " 3");
                                              }}}));
}

TEST_F(MenuMap, ContinueTakesEveryRoad)
{
    enum Starter { kNone, kLoads, kFails };
    struct Case {
        const char* what;
        AdventureProfile profile;
        int select;  // -1 keeps the current position; -2 a level added to stage 1 without a file
        bool bonus;  // select the first bonus level
        Starter starter;
        int to;  // the fade's target; 4 when the map stays
        int startedSlot;
    };
    // Two profiles that differ in the score alone. Choosing index 1, a level other than the
    // current one, is played straight away with the first and asks for confirmation with the
    // second, so the score by itself has to cause the difference.
    const AdventureProfile second{.chapter = 1, .level = 1, .highestChapter = 2, .highestLevel = 0};
    const AdventureProfile running{.chapter = 1, .level = 1, .highestChapter = 2, .highestLevel = 0, .score = 900};
    const Case cases[] = {
        {"first level: the intro comic", {}, -1, false, kLoads, Lumo::kScreenComics, -1},
        {"a level: the stage", second, -1, false, kLoads, Lumo::kScreenStage, Lumo::kScreenStage},
        {"another level, no score: played", second, 1, false, kLoads, Lumo::kScreenStage, Lumo::kScreenStage},
        {"the level fails to load", second, -1, false, kFails, Lumo::kScreenMap, -1},
        {"no stage yet", second, -1, false, kNone, Lumo::kScreenMap, -1},
        {"a bonus level", {.highestChapter = 6}, -1, true, kLoads, Lumo::kScreenBonus, Lumo::kScreenBonus},
        {"no level file: the map stays", {.highestChapter = 6}, -2, false, kLoads, Lumo::kScreenMap, -1},
        {"score running, current level", running, -1, false, kLoads, Lumo::kScreenStage, Lumo::kScreenStage},
        {"score running, another level: confirmation", running, 1, false, kLoads, Lumo::kScreenMap, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteProfileFile("Player", c.profile);
        StandInStarters::calls = 0;
        StandInStarters::loads = c.starter == kLoads;
        if (c.starter != kNone) {
            Lumo::RegisterNewGameStarter(StandInStarters::Start);
            Lumo::RegisterBonusLevelStarter(StandInStarters::Start);
        } else {
            // Registrations last from one case to the next, so having no starter must be set
            // explicitly with null.
            Lumo::RegisterNewGameStarter(nullptr);
            Lumo::RegisterBonusLevelStarter(nullptr);
        }
        ASSERT_TRUE(Run({GoTo(Lumo::kScreenMap),
                         {Showing(Lumo::kScreenMap), [&] {
                              CMenuMap* map = Map(app);
                              int chapter = 0;
                              int level = 0;
                              if (c.bonus) {
                                  FindBonusLevel(chapter, level);
                                  map->selected = CMenuMap::StageLevelToIndex(chapter, level);
                              } else if (c.select == -2) {
                                  // The stage's count and the total have to grow together, or the
                                  // indexes would no longer agree with the table. With 10 levels,
                                  // the count becomes 11 and index 10 is selected, for which there
                                  // is no file. In the first stage the index and the level are the
                                  // same number, so level can take it directly.
                                  Lumo::gStageTable.levelsPerStage[0] += 1;
                                  ++Lumo::gStageTable.totalLevels;
                                  map->selected = Lumo::gStageTable.levelsPerStage[0] - 1;
                                  chapter = 0;
                                  level = map->selected;
                              } else if (c.select >= 0) {
                                  map->selected = c.select;
                                  CMenuMap::IndexToStageLevel(c.select, chapter, level);
                              }
                              // Taken before Enter is pressed, because a start may move the
                              // profile to the selected level. The cases with a running score
                              // compare against these values.
                              const int before[2] = {Progress(Lumo::kProgressChapter), Progress(Lumo::kProgressLevel)};
                              map->OnChar('\r');
                              EXPECT_EQ(app->fade->to, c.to);
                              // Four different refusals end here: a failed load, no starter, no
                              // level file and a confirmation still to be answered. All of them
                              // must leave the map usable, so they share one set of checks.
                              if (c.to == Lumo::kScreenMap) {
                                  // Browsing again: buttons shown, nothing left in the level slots.
                                  EXPECT_FALSE(map->starting);
                                  for (Lumo::ButtonWidget* button : map->buttons) {
                                      ASSERT_NE(button, nullptr);
                                      EXPECT_TRUE(button->visible);
                                      EXPECT_TRUE(app->widgetManager->HasChild(button));
                                  }
                                  EXPECT_EQ(app->screens[Lumo::kScreenStage], nullptr);
                                  EXPECT_EQ(app->screens[Lumo::kScreenBonus], nullptr);
                              } else if (c.to != Lumo::kScreenComics) {
                                  for (Lumo::ButtonWidget* button : map->buttons)
                                      EXPECT_FALSE(button->visible);
                              }
                              if (c.startedSlot >= 0) {
                                  EXPECT_EQ(StandInStarters::calls, 1);
                                  EXPECT_NE(dynamic_cast<StandInLevel*>(app->screens[c.startedSlot]), nullptr);
                              }
                              if (c.profile.score != 0) {
                                  // A running score keeps the position.
                                  EXPECT_EQ(Progress(Lumo::kProgressChapter), before[0]);
                                  EXPECT_EQ(Progress(Lumo::kProgressLevel), before[1]);
                              } else if (c.select != -1 || c.bonus) {
                                  // Without a score the profile follows the selection even when no
                                  // level starts: the added level without a file keeps the map on
                                  // screen, yet the position is expected to be that level. Cases
                                  // that keep the current position are not checked here.
                                  EXPECT_EQ(Progress(Lumo::kProgressChapter), chapter);
                                  EXPECT_EQ(Progress(Lumo::kProgressLevel), level);
                              }
                              if (c.to == Lumo::kScreenComics) {
                                  EXPECT_STREQ(Lumo::gComicName, "1intro");
                              }
                          }}}));
        // Every case needs an app that has read its own profile. The pointer is cleared after the
        // delete so that neither the next Run nor the fixture can reach the freed object.
        delete app;
        app = nullptr;
    }
}

// A level whose file is missing or damaged, chosen with Enter or the continue button, is
// refused with a word to the player, and the map stays to choose again.
TEST_F(MenuMap, ALevelThatCannotBeReadIsToldAndTheMapStays)
{
    Lumo::RegisterNewGameStarter(Lumo::StartNewGame);
    Lumo::RegisterBonusLevelStarter(Lumo::StartBonusLevel);
    struct Case {
        const char* what;
        bool bonus;
        bool damaged;  // false: the file is gone
        bool click;    // false: Enter
    };
    // The order matters, as nothing in the loop puts a file back. A damaged case leaves half a
    // file, which is still enough for the missing case after it to find and remove. The other way
    // round, the damaged case would find no bytes and stop at the check for an empty file.
    const Case cases[] = {
        {"a damaged level, Enter", false, true, false},
        {"a missing level, the button", false, false, true},
        {"a damaged bonus level, the button", true, true, true},
        {"a missing bonus level, Enter", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteProfileFile("Player", {.chapter = 0, .level = 1, .highestChapter = 6});
        // Kept outside the steps because the one that finds the dialog and the one that clicks it
        // are separate lambdas run at different times. Each case starts again from null.
        Lumo::CGameDialog* told = nullptr;
        ASSERT_TRUE(Run({GoTo(Lumo::kScreenMap),
                         {Showing(Lumo::kScreenMap),
                          [&] {
                              CMenuMap* map = Map(app);
                              int chapter = 0;
                              // The second level, since continuing on the very first one leads to
                              // the intro comic and not to a level. FindBonusLevel overwrites both
                              // values.
                              int level = 1;
                              if (c.bonus)
                                  FindBonusLevel(chapter, level);
                              map->selected = CMenuMap::StageLevelToIndex(chapter, level);
                              const std::string file = "data/levels/level" + std::to_string(chapter + 1) + "-" +
                                                       std::to_string(level + 1) + (c.bonus ? "b" : "") + ".lev";
                              // Read inside a lambda so that the stream is closed before the file
                              // is removed; on Windows an open file could block the removal.
                              const std::string bytes = [&] {
                                  std::ifstream in(file, std::ios::binary);
                                  return std::string(std::istreambuf_iterator<char>(in), {});
                              }();
                              ASSERT_FALSE(bytes.empty()) << file;
                              std::filesystem::remove(file);
                              if (c.damaged)
                                  std::ofstream(file, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
                              if (c.click) {
                                  EnsureClickable(map->buttons[0]);
                                  ClickCentre(map->buttons[0]);
                              } else {
                                  map->OnChar('\r');
                              }
                              // The id alone does not say which dialog is open, so the cast checks
                              // that it is the one about an unreadable level.
                              told = dynamic_cast<Lumo::CDialogLevelUnreadable*>(app->FindDialog(Lumo::kDialogConfirm));
                              ASSERT_NE(told, nullptr) << "nothing told";
                              EXPECT_EQ(told->title, Lumo::DialogText(app, "level_fail_tit"));
                              EXPECT_EQ(told->body, Lumo::DialogText(app, "level_fail_text"));
                              // The comparison above would also hold if both texts were empty, so
                              // the message itself is checked.
                              EXPECT_FALSE(std::string(told->body).empty()) << "the text table holds the message";
                              EXPECT_EQ(told->FindControl(1), nullptr) << "one button only";
                              // Still on the map, browsing, with nothing left in the level slots.
                              EXPECT_EQ(app->fade->to, Lumo::kScreenMap);
                              EXPECT_FALSE(map->starting);
                              for (Lumo::ButtonWidget* button : map->buttons) {
                                  ASSERT_NE(button, nullptr);
                                  EXPECT_TRUE(button->visible);
                              }
                              EXPECT_EQ(app->screens[Lumo::kScreenStage], nullptr);
                              EXPECT_EQ(app->screens[Lumo::kScreenBonus], nullptr);
                          }},
                         {[&] { return told && told->dialogAlpha == 255; },
                          [&] {
                              // The click waits until the dialog is fully opaque at 255. It also
                              // closes the dialog, so the pointer must not be used afterwards; the
                              // next step looks the dialog up by its id instead.
                              EnsureClickable(told->FindControl(0));
                              ClickCentre(told->FindControl(0));
                          }},
                         {[&] { return app->FindDialog(Lumo::kDialogConfirm) == nullptr; },
                          [&] { EXPECT_EQ(app->fade->to, Lumo::kScreenMap); }}}));
        delete app;
        app = nullptr;
    }
}

TEST_F(MenuMap, WithAParameterItStartsByItselfOnceTheFadeEnds)
{
    for (bool loads : {true, false}) {
        SCOPED_TRACE(loads ? "the level loads" : "the level fails");
        WriteProfileFile("Player", {.chapter = 1, .level = 1, .highestChapter = 1, .highestLevel = 1});
        Lumo::RegisterNewGameStarter(StandInStarters::Start);
        StandInStarters::calls = 0;
        StandInStarters::loads = loads;
        ASSERT_TRUE(Run({GoTo(Lumo::kScreenMap, 1),
                         {[&] { return app->screens[Lumo::kScreenMap] != nullptr; },
                          [&] {
                              CMenuMap* map = Map(app);
                              EXPECT_TRUE(map->starting);
                              // The stages of the automatic start as seen here: 3 while the map is
                              // still fading in, then 2 once the level has loaded or 0 when it
                              // failed and the player may browse.
                              EXPECT_EQ(map->autoStart, 3);
                              EXPECT_EQ(map->buttons[0], nullptr);
                              // Input is ignored while it starts.
                              map->OnChar('\r');
                              EXPECT_EQ(StandInStarters::calls, 0);
                          }},
                         {Showing(Lumo::kScreenMap), [] {}},
                         Wait(2),
                         {Now(), [&] {
                              // One call exactly, also when loading failed: the automatic start is
                              // not tried again on later updates.
                              EXPECT_EQ(StandInStarters::calls, 1);
                              CMenuMap* map = Map(app);
                              ASSERT_NE(map, nullptr);
                              EXPECT_EQ(map->autoStart, loads ? 2 : 0);
                              if (loads) {
                                  EXPECT_EQ(app->fade->to, Lumo::kScreenStage);
                                  EXPECT_NE(app->screens[Lumo::kScreenStage], nullptr);
                              } else {
                                  EXPECT_FALSE(map->starting);
                                  // The button was null while starting, so a failed start has to
                                  // create the buttons as well as show them, or the player would
                                  // be left on a map without any.
                                  ASSERT_NE(map->buttons[0], nullptr);
                                  EXPECT_TRUE(map->buttons[0]->visible);
                                  EXPECT_EQ(app->screens[Lumo::kScreenStage], nullptr);
                              }
                          }}}));
        delete app;
        app = nullptr;
    }
}

TEST_F(MenuMap, SparksBurstAtTheSelectedLevelUntilALevelStarts)
{
    // The 130 updates waited below hold two full periods of 60, so a burst must fall among them
    // wherever in its period the map first showed.
    WriteProfileFile("Player", {.chapter = 1, .level = 1, .highestChapter = 1, .highestLevel = 1});
    // Browsing: a burst every 60 updates at the selected level.
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenMap),
                     {Showing(Lumo::kScreenMap), [] { ASSERT_NE(Lumo::gParticleSystem, nullptr); }},
                     Wait(130),
                     {Now(), [] { EXPECT_GT(Lumo::gParticleSystem->LiveCount(), 0); }}}));
    delete app;
    app = nullptr;

    // Starting (here by itself, and failing, so the map stays and browses again): the
    // sparks are cleared once and none come back.
    Lumo::RegisterNewGameStarter(StandInStarters::Start);
    StandInStarters::calls = 0;
    StandInStarters::loads = false;
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenMap, 1),
                     {Showing(Lumo::kScreenMap), [] {}},
                     Wait(200),
                     {Now(), [&] {
                          // The 200 updates cover three periods of 60, long enough for a returning
                          // burst to be seen. The map is no longer starting by then, so the empty
                          // particle system is not just the effect of a start in progress.
                          EXPECT_EQ(StandInStarters::calls, 1);
                          EXPECT_FALSE(Map(app)->starting);
                          EXPECT_EQ(Lumo::gParticleSystem->LiveCount(), 0);
                      }}}));
}

TEST_F(MenuMap, TheBarFillsWhileTheLevelLoads)
{
    WriteProfileFile("Player", {.chapter = 0, .level = 1, .highestChapter = 0, .highestLevel = 1});
    Lumo::RegisterNewGameStarter(Lumo::StartNewGame);
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenMap), {Showing(Lumo::kScreenMap), [&] {
                                                  CMenuMap* map = Map(app);
                                                  // With an empty bar the last comparison would hold
                                                  // as 0 against 0 and prove nothing.
                                                  ASSERT_GT(map->barRect.width, 0);
                                                  // Loading happens inside this call, so the stage
                                                  // slot and the filled width can be checked straight
                                                  // after it, with no further step.
                                                  map->StartLevel();
                                                  ASSERT_NE(app->screens[Lumo::kScreenStage], nullptr);
                                                  EXPECT_EQ(map->fillDest.width, map->barRect.width);
                                              }}}));
}

TEST_F(MenuMap, ADamagedProfileIsBroughtInsideTheStageTable)
{
    struct Case {
        AdventureProfile profile;
        int chapter, level;  // after clamping; -1: the last of the table
    };
    // In the first case chapter 99 falls to the last stage and level -5 rises to 0. In the second,
    // level 999 becomes the last of the first stage, for example 9 of 10, even though the highest
    // level reached is 0: the position is limited by the table and not by the progress.
    const Case cases[] = {
        {{.chapter = 99, .level = -5, .highestChapter = -3, .highestLevel = 1000}, -1, 0},
        {{.chapter = 0, .level = 999, .highestChapter = 0, .highestLevel = 0}, 0, -1},
    };
    for (const Case& c : cases) {
        WriteProfileFile("Player", c.profile);
        ASSERT_TRUE(Run({GoTo(Lumo::kScreenMap), {Showing(Lumo::kScreenMap), [&] {
                                                      CMenuMap* map = Map(app);
                                                      const std::vector<int>& levels = Lumo::gStageTable.levelsPerStage;
                                                      const int stages = static_cast<int>(levels.size());
                                                      // The chapter is settled first because the last
                                                      // level depends on which stage it belongs to.
                                                      const int chapter = c.chapter < 0 ? stages - 1 : c.chapter;
                                                      const int level = c.level < 0 ? levels[chapter] - 1 : c.level;
                                                      EXPECT_EQ(Progress(Lumo::kProgressChapter), chapter);
                                                      EXPECT_EQ(Progress(Lumo::kProgressLevel), level);
                                                      EXPECT_GE(Progress(Lumo::kProgressHighestChapter), 0);
                                                      EXPECT_LT(Progress(Lumo::kProgressHighestLevel),
                                                                levels[Progress(Lumo::kProgressHighestChapter)]);
                                                      EXPECT_LT(map->selected, Lumo::gStageTable.totalLevels);
                                                      EXPECT_LT(map->reached, Lumo::gStageTable.totalLevels);
                                                      // Every reached level is tested for hover without reading past
                                                      // the points.
                                                      map->OnMouseMove(5000, 5000);
                                                      EXPECT_EQ(map->hovered, -1);
                                                  }}}));
        delete app;
        app = nullptr;
    }
}

TEST_F(MenuMap, WithoutAPlayerNothingStarts)
{
    std::filesystem::remove("profile.dat");
    // A working starter is registered so that the count of 0 is owed to the missing player and not
    // to a missing starter.
    Lumo::RegisterNewGameStarter(StandInStarters::Start);
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenMap), {Showing(Lumo::kScreenMap), [&] {
                                                  CMenuMap* map = Map(app);
                                                  EXPECT_EQ(Lumo::gProfiles.current, nullptr);
                                                  map->OnChar('\r');
                                                  // Called directly as well, so that StartLevel itself
                                                  // has to cope with a null player and does not depend
                                                  // on the key handler stopping first.
                                                  map->StartLevel();
                                                  EXPECT_EQ(StandInStarters::calls, 0);
                                                  // A finished fade still aimed at the map shows that
                                                  // no change of screen was begun, not even to the
                                                  // intro comic.
                                                  EXPECT_EQ(app->fade->state, Lumo::CFade::kFinished);
                                                  EXPECT_EQ(app->fade->to, Lumo::kScreenMap);
                                              }}}));
}

}  // namespace
}  // namespace LumoTest
