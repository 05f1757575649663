// The continue screen over the generated set: what it tells of the player's position,
// and the roads of its three buttons; the saved games are stood in for by hooks that
// record what they were asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "MenuHarness.h"
#include "core/Paths.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"
#include "game/menus/Confirmations.h"
#include "game/menus/ContinueScreen.h"
#include "game/stage/Game.h"
#include "game/stage/SavedGame.h"
#include "platform/files.h"
#include "widgets/ButtonWidget.h"

namespace LumoTest {
namespace {

using Lumo::CContinueMenu;

// The saved games as the screen sees them: a path per profile and a file that matches
// or not.
struct StandInSaves {
    // The hooks are plain functions without an object, so what they answer and what they record is
    // static. It outlives a test, which is why SetUp resets all of it.
    static inline std::string path;
    static inline bool matches = false;
    static inline int restores = 0;
    static inline std::string askedAbout;
    // Ignores the profile and returns whatever path the test has set; an empty one stands for a
    // path that cannot be formed.
    static std::string SavePath(const Lumo::ProfileRecord&) { return path; }
    static bool Matches(const std::string& p)
    {
        // Keeps the path it was asked about. No file is opened: the answer is the flag set by the
        // test.
        askedAbout = p;
        return matches;
    }
    static void Restore() { ++restores; }
};

class ContinueScreen : public MenuHarness {
protected:
    void SetUp() override
    {
        MenuHarness::SetUp();
        StandInSaves::path.clear();
        StandInSaves::matches = false;
        StandInSaves::restores = 0;
        StandInSaves::askedAbout.clear();
        Lumo::RegisterSavedGameHooks({StandInSaves::SavePath, StandInSaves::Matches, StandInSaves::Restore});
    }
    void TearDown() override
    {
        Lumo::RegisterSavedGameHooks({});
        MenuHarness::TearDown();
        // The flag is global and would otherwise carry a wish to restore a save into the next
        // test.
        Lumo::gContinueSavedGame = false;
    }
    CContinueMenu* Screen() { return dynamic_cast<CContinueMenu*>(app->screens[Lumo::kScreenContinue]); }
    // A missing text becomes an empty string, since building a std::string from a null pointer is
    // undefined.
    std::string Text(const char* id) { return app->LookupText(id) ? app->LookupText(id) : ""; }
};

// The profile counts chapters and levels from 0 and the screen shows them from 1: chapter 1 and
// level 3 become "2" and "4", and the level's name is looked up as name_stage_2_4.
TEST_F(ContinueScreen, ItNamesThePositionAndTheGroupedScore)
{
    WriteProfileFile("Player", {.chapter = 1, .level = 3, .highestChapter = 2, .highestLevel = 0, .score = 12345});
    // The separator is set in a step before the screen is opened, so that the score is formed with
    // it: 12345 becomes "12.345".
    ASSERT_TRUE(Run({{Now(), [&] { Lumo::gGameSettings.rasdel_znak = '.'; }},
                     GoTo(Lumo::kScreenContinue),
                     {Showing(Lumo::kScreenContinue),
                      [&] {
                          CContinueMenu* screen = Screen();
                          ASSERT_NE(screen, nullptr);
                          EXPECT_EQ(std::string(screen->caption), Text("chapter") + " 2, " + Text("level") + " 4");
                          EXPECT_STREQ(screen->levelName, app->LookupText("name_stage_2_4"));
                          EXPECT_STREQ(screen->score, "12.345");
                          EXPECT_STREQ(screen->title.text, app->LookupText("cont_tit"));
                          EXPECT_STREQ(screen->question.text, app->LookupText("want_cont"));
                          EXPECT_STREQ(screen->scoreLabel.text, app->LookupText("score_text"));
                          // The labels stand in the order of the button ids, because the loop uses
                          // one index for both. Reordering the ids means reordering this list.
                          const char* labels[] = {"back", "cont_sav", "start_new"};
                          for (int i = 0; i < CContinueMenu::kButtons; ++i) {
                              ASSERT_NE(screen->buttons[i], nullptr);
                              EXPECT_TRUE(app->widgetManager->HasChild(screen->buttons[i]));
                              EXPECT_EQ(screen->buttons[i]->label, Text(labels[i]));
                          }
                      }},
                     Wait(3)}));
}

// Carrying on always leads to the map; what differs is whether the save is restored. That takes a
// path that can be formed, a recorded path equal to it letter for letter and ended within its
// field, and a file that matches. Each case after the first breaks one of these.
TEST_F(ContinueScreen, CarryOnRestoresOnlyTheSaveThatBelongsToTheProfile)
{
    struct Case {
        const char* what;
        std::string path;      // what the saved games form
        std::string recorded;  // the profile's saved path
        bool matches;
        bool restores;
    };
    const std::string save = "save/Player_1_3.sav";
    // The paths are only compared as text here, so none of these files has to exist.
    const Case cases[] = {
        {"the save of the position, recorded", save, save, true, true},
        {"a file that is not a save of the position", save, save, false, false},
        {"another path recorded", save, "save/Other_1_3.sav", true, false},
        {"a recorded path differing in case only", save, "save/player_1_3.sav", true, false},
        {"no save recorded", save, "", true, false},
        {"no path can be formed", "", "", true, false},
        {"a recorded path filling the field without an end", std::string(64, 's'), std::string(64, 's'), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteProfileFile("Player", {.chapter = 0, .level = 2, .highestChapter = 0, .highestLevel = 2, .score = 50});
        StandInSaves::path = c.path;
        StandInSaves::matches = c.matches;
        StandInSaves::restores = 0;
        ASSERT_TRUE(Run({GoTo(Lumo::kScreenContinue), {Showing(Lumo::kScreenContinue), [&] {
                                                           // The record is changed after the screen is already
                                                           // up, so the click has to judge the saved path as it
                                                           // stands at that moment, not as it was when the
                                                           // screen opened.
                                                           Lumo::ProfileRecord& profile = *Lumo::gProfiles.current;
                                                           // Zeroing first ends a shorter path and removes what
                                                           // was there. The copy below is bounded by the field
                                                           // and adds no end, so a path as long as the field
                                                           // leaves it without one.
                                                           std::memset(profile.savePath, 0, sizeof profile.savePath);
                                                           std::memcpy(
                                                               profile.savePath, c.recorded.data(),
                                                               std::min(c.recorded.size(), sizeof profile.savePath));
                                                           Screen()->OnButtonClick(CContinueMenu::kContinueSaved);
                                                           EXPECT_EQ(app->SoundCount(Lumo::SOUND_BUTTON), 1);
                                                           EXPECT_EQ(app->fade->to, Lumo::kScreenMap);
                                                           // The parameter of the fade tells the map what to
                                                           // do: 1 goes with a restored save, 0 opens the map
                                                           // as usual. It must agree with the count of
                                                           // restores.
                                                           EXPECT_EQ(app->fade->param, c.restores ? 1 : 0);
                                                           EXPECT_EQ(StandInSaves::restores, c.restores ? 1 : 0);
                                                       }}}));
        // Each case gets a new app and a newly written profile, so a path recorded by one case
        // cannot help the next.
        delete app;
        app = nullptr;
    }
}

// Start new only opens a question, and back must still work from there without touching the saved
// games.
TEST_F(ContinueScreen, BackLeadsToTheMainMenuAndStartNewAsksFirst)
{
    WriteProfileFile("Player", {.chapter = 0, .level = 2, .highestChapter = 0, .highestLevel = 2, .score = 50});
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenContinue),
                     {Showing(Lumo::kScreenContinue), [&] {
                          CContinueMenu* screen = Screen();
                          screen->OnButtonClick(CContinueMenu::kStartNew);
                          auto* dialog = dynamic_cast<Lumo::CDialogDelScore*>(app->FindDialog(Lumo::kDialogConfirm));
                          ASSERT_NE(dialog, nullptr);
                          EXPECT_EQ(dialog->width, Lumo::CGameDialog::kSmallWidth);
                          // Nothing changes until it is answered.
                          EXPECT_EQ(app->fade->state, Lumo::CFade::kFinished);
                          // The score of 50 from the profile file is still there, so opening the
                          // question has not reset the progress.
                          EXPECT_EQ(Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressScore), 50);
                          // The handler is called directly, not through the mouse, so the open
                          // dialog does not stand in the way of the click.
                          screen->OnButtonClick(CContinueMenu::kBack);
                          EXPECT_EQ(app->fade->to, Lumo::kScreenMainMenu);
                          EXPECT_EQ(StandInSaves::restores, 0);
                      }}}));
}

// The program's wiring: the saved games of the stage behind the screen, the stage as the
// map's starter. A save written by the stage's own code is carried on from where it was
// left; once its file is gone the map opens as usual.
TEST_F(ContinueScreen, CarryOnThroughTheStagesSavedGamesRestoresTheLevelWhereItWasLeft)
{
    Lumo::RegisterSavedGameHooks(
        {Lumo::SavedGamePath, Lumo::CGame::SavedGameMatches, Lumo::ContinueSavedGameAtNextStart});
    Lumo::RegisterNewGameStarter(Lumo::StartNewGame);
    Lumo::gContinueSavedGame = false;
    WriteProfileFile("Player", {.chapter = 0, .level = 3, .highestChapter = 0, .highestLevel = 3, .score = 500});
    // Looked up anew on every call, because the stage is destroyed and created again during the
    // run and a kept pointer would dangle.
    auto stage = [&] { return dynamic_cast<Lumo::CGame*>(app->screens[Lumo::kScreenStage]); };
    // One number per chain, with -1 for a chain without a head. The empty chains keep their
    // places, so comparing two lists also finds a chain that is missing or in another position.
    auto heads = [&] {
        std::vector<float> distances;
        for (const Lumo::BirdChain& chain : stage()->chains)
            distances.push_back(chain.head ? chain.head->distance : -1.0f);
        return distances;
    };
    std::vector<float> saved;
    auto clickCarryOn = [&] {
        ClickCentre(Screen()->buttons[CContinueMenu::kContinueSaved]);
        EXPECT_EQ(app->fade->to, Lumo::kScreenMap);
    };
    ASSERT_TRUE(
        Run({GoTo(Lumo::kScreenMap, 1),
             {[&] { return Showing(Lumo::kScreenStage)() && stage() && stage()->TickCount() > 300; },
              [&] {
                  // The save comes after more than 300 ticks, when the level has moved on from its
                  // start, so a level merely begun again would be told apart. The heads are read
                  // in the same step, with no update between the save and the reading.
                  ASSERT_TRUE(Lumo::SaveAdventure());
                  // Chapter 0 and level 3 go into the file name as they are, counted from 0.
                  EXPECT_STREQ(Lumo::gProfiles.current->savePath, "save/Player_0_3.sav");
                  saved = heads();
                  app->FadeToScreen(Lumo::kScreenContinue, Lumo::kScreenStage, 0);
              }},
             {Showing(Lumo::kScreenContinue),
              [&] {
                  clickCarryOn();
                  EXPECT_EQ(app->fade->param, 1);
                  // The click raises the flag, and the map's start of the level uses it up, as the
                  // next step checks. A level started later would then begin normally.
                  EXPECT_TRUE(Lumo::gContinueSavedGame);
              }},
             // The map starts the level by itself; the new stage is checked before its first update.
             {[&] { return app->fade->to == Lumo::kScreenStage && app->fade->from == Lumo::kScreenMap; },
              [&] {
                  ASSERT_NE(stage(), nullptr);
                  EXPECT_EQ(stage()->TickCount(), 0);
                  // The distances are compared exactly, so the save has to bring the floats back
                  // without rounding. This works only while the tick count is still 0, before an
                  // update moves the chains.
                  EXPECT_EQ(heads(), saved);
                  EXPECT_FALSE(Lumo::gContinueSavedGame);
                  // Through the platform, which resolves the data folder's Windows name.
                  EXPECT_TRUE(DeleteFileA((Lumo::GetDataFolder() + "save/Player_0_3.sav").c_str()));
              }},
             {Showing(Lumo::kScreenStage), [&] { app->FadeToScreen(Lumo::kScreenContinue, Lumo::kScreenStage, 0); }},
             {Showing(Lumo::kScreenContinue),
              [&] {
                  clickCarryOn();
                  // The profile still records the path, but the file has been deleted, so nothing
                  // matches: the parameter stays 0, the flag stays down and the map does not go on
                  // to the stage.
                  EXPECT_EQ(app->fade->param, 0);
                  EXPECT_FALSE(Lumo::gContinueSavedGame);
              }},
             {Showing(Lumo::kScreenMap), [&] { EXPECT_EQ(app->fade->to, Lumo::kScreenMap); }}},
            6000));
}

}  // namespace
}  // namespace LumoTest
