// The continue screen over the generated set: what it tells of the player's position,
// and the roads of its three buttons; the saved games are stood in for by hooks that
// record what they were asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "MenuHarness.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"
#include "game/menus/Confirmations.h"
#include "game/menus/ContinueScreen.h"
#include "widgets/ButtonWidget.h"

namespace LumoTest {
namespace {

using Lumo::CContinueMenu;

// The saved games as the screen sees them: a path per profile and a file that matches
// or not.
struct StandInSaves {
    static inline std::string path;
    static inline bool matches = false;
    static inline int restores = 0;
    static inline std::string askedAbout;
    static std::string SavePath(const Lumo::ProfileRecord&) { return path; }
    static bool Matches(const std::string& p)
    {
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
    }
    CContinueMenu* Screen() { return dynamic_cast<CContinueMenu*>(app->screens[Lumo::kScreenContinue]); }
    std::string Text(const char* id) { return app->LookupText(id) ? app->LookupText(id) : ""; }
};

TEST_F(ContinueScreen, ItNamesThePositionAndTheGroupedScore)
{
    WriteProfileFile("Player", {.chapter = 1, .level = 3, .highestChapter = 2, .highestLevel = 0, .score = 12345});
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
                          const char* labels[] = {"back", "cont_sav", "start_new"};
                          for (int i = 0; i < CContinueMenu::kButtons; ++i) {
                              ASSERT_NE(screen->buttons[i], nullptr);
                              EXPECT_TRUE(app->widgetManager->HasChild(screen->buttons[i]));
                              EXPECT_EQ(screen->buttons[i]->label, Text(labels[i]));
                          }
                      }},
                     Wait(3)}));
}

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
                                                           Lumo::ProfileRecord& profile = *Lumo::gProfiles.current;
                                                           std::memset(profile.savePath, 0, sizeof profile.savePath);
                                                           std::memcpy(
                                                               profile.savePath, c.recorded.data(),
                                                               std::min(c.recorded.size(), sizeof profile.savePath));
                                                           Screen()->OnButtonClick(CContinueMenu::kContinueSaved);
                                                           EXPECT_EQ(app->SoundCount(Lumo::SOUND_BUTTON), 1);
                                                           EXPECT_EQ(app->fade->to, Lumo::kScreenMap);
                                                           EXPECT_EQ(app->fade->param, c.restores ? 1 : 0);
                                                           EXPECT_EQ(StandInSaves::restores, c.restores ? 1 : 0);
                                                       }}}));
        delete app;
        app = nullptr;
    }
}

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
                          EXPECT_EQ(Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressScore), 50);
                          screen->OnButtonClick(CContinueMenu::kBack);
                          EXPECT_EQ(app->fade->to, Lumo::kScreenMainMenu);
                          EXPECT_EQ(StandInSaves::restores, 0);
                      }}}));
}

}  // namespace
}  // namespace LumoTest
