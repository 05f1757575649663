// The high-score screen over the generated set and the score library the game starts:
// which rows are highlighted, grouped scores, and a table without entries.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "MenuHarness.h"
#include "game/app/GameApp.h"
#include "game/app/MenuScenery.h"
#include "game/app/StageImages.h"
#include "game/core/GameSettings.h"
#include "game/core/Profiles.h"
#include "game/menus/HighScoreScreen.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "ranklet/Exports.h"
#include "widgets/ButtonWidget.h"

namespace LumoTest {
namespace {

using Lumo::CMenuScore;

// The tests fill the score library first and build a CMenuScore afterwards, because the screen
// reads its names, scores and title while it is being constructed.
class HighScoreScreen : public MenuHarness {
protected:
    void TearDown() override
    {
        // The mode is a global that outlives a test, and one test here leaves it at 0, so it goes
        // back to 1 before the harness is torn down.
        Lumo::gGameMode = 1;
        MenuHarness::TearDown();
    }
    // Enters finished games into the adventure table through the library, best first.
    static void EnterScores(const std::vector<std::pair<std::string, int>>& entries)
    {
        // Clearing first makes the table hold just these entries. With an empty list nothing
        // follows, and that is how the last test gets a table without names.
        RZHScoreClear("");
        for (const auto& [name, score] : entries) {
            // The order matters: a game is opened, given its score and ended, and only the end
            // yields the place that the name is then written to.
            RZHScoreGameNew3("skerrow", 3, 1);
            RZHScoreGameScoreSet(score);
            const int place = RZHScoreGameEndOk();
            // A negative place means the score did not get into the table. ASSERT needs a void
            // function and leaves this helper alone, so the calling test carries on after a
            // failure.
            ASSERT_GE(place, 0) << name;
            RZHScoreNameSet(static_cast<unsigned>(place), name.c_str(), 1);
        }
    }
};

TEST_F(HighScoreScreen, HighlightsTheCurrentPlayersRowsExactlyOrTheRowAsked)
{
    struct Case {
        const char* what;
        const char* player;  // null: no current profile
        // A small value picks that very row, whoever owns it: 1 highlights Bob's row while Ann is
        // current. 100 lies beyond the table, so the match goes by player name instead.
        int param;
        std::set<int> rows;
    };
    // The entries below land on rows 0 to 4 as Ann, Bob, Ann, ann, Ann, so "Ann" must give 0, 2
    // and 4, and "ann" row 3 alone.
    const Case cases[] = {
        {"every row of the player", "Ann", 100, {0, 2, 4}},
        {"letter case counts", "ann", 100, {3}},
        {"a row asked for", "Ann", 1, {1}},
        {"nobody current", nullptr, 100, {}},
    };
    ASSERT_TRUE(Run({{Showing(Lumo::kScreenLoading), [&] {
                          Lumo::gGameMode = 1;
                          EnterScores({{"Ann", 900}, {"Bob", 800}, {"Ann", 700}, {"ann", 600}, {"Ann", 500}});
                          for (const Case& c : cases) {
                              SCOPED_TRACE(c.what);
                              // A named player becomes current by way of a written profile file
                              // that is loaded again. Having nobody current is made by clearing
                              // the pointer.
                              if (c.player) {
                                  WriteProfileFile(c.player, AdventureProfile{});
                                  Lumo::LoadProfiles("profile.dat");
                              } else {
                                  Lumo::gProfiles.current = nullptr;
                              }
                              // Built anew for each case, after the current player has changed, so
                              // no highlight carries over from the case before.
                              CMenuScore menu("score", c.param);
                              EXPECT_STREQ(menu.names[0], "Ann");
                              EXPECT_STREQ(menu.names[3], "ann");
                              std::set<int> rows;
                              for (int r = 0; r < CMenuScore::kDrawnRows; ++r)
                                  if (menu.Highlighted(r))
                                      rows.insert(r);
                              EXPECT_EQ(rows, c.rows);
                          }
                      }}}));
}

TEST_F(HighScoreScreen, ShowsTheModesTableWithGroupedScores)
{
    ASSERT_TRUE(Run({{Showing(Lumo::kScreenLoading), [&] {
                          EnterScores({{"Ann", 1234567}, {"Bob", 999}});
                          // The separator is a shared setting. It is fixed to a comma so that the
                          // expected strings are definite: 1234567 becomes "1,234,567", while 999
                          // has too few digits to be split.
                          const char saved = Lumo::gGameSettings.rasdel_znak;
                          Lumo::gGameSettings.rasdel_znak = ',';
                          Lumo::gGameMode = 1;
                          CMenuScore adventure("score", 100);
                          EXPECT_STREQ(adventure.scores[0], "1,234,567");
                          EXPECT_STREQ(adventure.scores[1], "999");
                          EXPECT_STREQ(adventure.names[1], "Bob");
                          EXPECT_EQ(adventure.title, app->LookupText("adventure"));
                          // The library holds ten places: the screen's eleventh stays empty.
                          EXPECT_STREQ(adventure.scores[10], "");
                          EXPECT_STREQ(adventure.names[10], "");
                          // The other mode has its own table and title.
                          Lumo::gGameMode = 0;
                          // The mode has to change before this line: the screen made above keeps
                          // the adventure table, and a new one picks up the other table.
                          CMenuScore timed("score", 100);
                          EXPECT_STRNE(timed.names[0], "Ann");
                          EXPECT_EQ(timed.title, app->LookupText("timed_mode"));
                          // The checks above are EXPECTs, which do not leave the function, so this
                          // restore is reached even when one of them fails.
                          Lumo::gGameSettings.rasdel_znak = saved;
                      }}}));
}

TEST_F(HighScoreScreen, AnEmptyTableStillShowsTheTenRanksAndNoNames)
{
    ASSERT_TRUE(Run({
        {Showing(Lumo::kScreenLoading),
         [&] {
             // The table is emptied before the screen change is asked for, so the high-score
             // screen has no entries to pick up.
             EnterScores({});
             app->FadeToScreen(Lumo::kScreenScores, Lumo::kScreenLoading, 100);
         }},
        {Showing(Lumo::kScreenScores),
         [&] {
             auto* menu = dynamic_cast<CMenuScore*>(app->screens[Lumo::kScreenScores]);
             ASSERT_NE(menu, nullptr);
             // Only the table: no background, clouds or board behind it.
             Lumo::MemoryImage* back = Lumo::gStageImageRefs.back;
             Lumo::gStageImageRefs.back = nullptr;
             menu->backMenu = nullptr;
             Lumo::MemoryImage window;
             window.Create(800, 600);
             // Every pixel starts at zero, alpha included, so any alpha found later must come from
             // the screen's own drawing.
             for (int i = 0; i < 800 * 600; ++i)
                 window.GetPixels()[i] = 0;
             window.MarkBitsChanged();
             {
                 // The inner block ends the life of the Graphics before the window's pixels are
                 // read.
                 Lumo::Graphics g(&window);
                 // The clouds and the palm are shared scenery: drawn apart from the rows.
                 Lumo::CCloudLayer* clouds = Lumo::gMenuClouds;
                 Lumo::CPalmTree* palm = Lumo::gMenuPalm;
                 Lumo::gMenuClouds = nullptr;
                 Lumo::gMenuPalm = nullptr;
                 menu->Draw(&g);
                 Lumo::gMenuClouds = clouds;
                 Lumo::gMenuPalm = palm;
             }
             Lumo::gStageImageRefs.back = back;
             // Tells whether a row has any pixel with alpha, the top byte. The row's area is the
             // first row's rectangle moved down by whole heights: with y 100 and height 40, row 2
             // starts at 180. The upper limits of 600 and 800 stop reads beyond the window's right
             // and bottom edges.
             auto inked = [&](const Lumo::Rect& first, int row) {
                 const int top = first.y + row * first.height;
                 for (int y = top; y < top + first.height && y < 600; ++y)
                     for (int x = first.x; x < first.x + first.width && x < 800; ++x)
                         if (window.GetPixels()[y * 800 + x] >> 24)
                             return true;
                 return false;
             };
             // Rank numbers must appear without any entry behind them, while the name column has
             // to stay fully transparent.
             for (int r = 0; r < CMenuScore::kDrawnRows; ++r) {
                 EXPECT_TRUE(inked(menu->rankRect, r)) << "rank " << r + 1;
                 EXPECT_FALSE(inked(menu->nameRect, r)) << "name " << r + 1;
             }
             auto* ok = menu->button;
             ASSERT_NE(ok, nullptr);
             EnsureClickable(ok);
             ClickCentre(ok);
             // The fade's target is known as soon as the click is handled, so the test need not
             // wait for the main menu to appear.
             EXPECT_EQ(app->fade->to, Lumo::kScreenMainMenu);
             EXPECT_EQ(app->fade->from, Lumo::kScreenScores);
         }},
    }));
}

}  // namespace
}  // namespace LumoTest
