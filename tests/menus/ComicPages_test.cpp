// The story pages over the generated set: turning between a story's two pages keeps
// where the story leads, the pages' buttons and texts, and the pictures let go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "MenuHarness.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/core/ImageBank.h"
#include "game/menus/ComicPages.h"
#include "game/menus/ComicTarget.h"
#include "widgets/ButtonWidget.h"

namespace LumoTest {
namespace {

using ComicPages = MenuHarness;
using Lumo::CKomicsMenu;

// Gives null when the comics slot is empty or holds another kind of screen, so a caller either
// waits for the page to show first or asserts the pointer before using it.
CKomicsMenu* Page(HarnessApp* app) { return dynamic_cast<CKomicsMenu*>(app->screens[Lumo::kScreenComics]); }

// Sets the two globals a story page is opened from, so it has to be called before the run that
// goes to the comics screen. A name longer than the global is cut and still ends in a zero.
void Aim(const char* name, int next)
{
    std::snprintf(Lumo::gComicName, sizeof Lumo::gComicName, "%s", name);
    Lumo::gComicNextScreen = next;
}

// Walks 1stage2, 2stage2, back to 1stage2, on to 2stage2 and out to the map. The target is set
// once, before the run, so each turn has to carry it along.
TEST_F(ComicPages, NextAndPreviousTurnBetweenTheTwoPagesAndTheStoryLeadsOnAsSet)
{
    WriteProfileFile("Player", {});
    Aim("1stage2", Lumo::kScreenMap);
    // Shown page, then what it holds: the one button of the first page, two on the
    // second, and the picture of the page left behind let go.
    auto showing = [this](const char* name) {
        // Both pages live under the same screen id, so the name is compared too; the id alone
        // would also accept the page being left. The lambda keeps only the pointer to the name,
        // which is fine for the string literals passed here.
        return [this, name] { return Showing(Lumo::kScreenComics)() && std::string(Page(app)->pageName) == name; };
    };
    // A name missing from the bank and a picture not in memory both count as not loaded. The
    // "false" checks below mean something because the same name was found loaded in an earlier
    // step.
    auto pictureLoaded = [this](const char* name) {
        Lumo::CEngineImageBase* bank = app->onDemandBank;
        const int index = bank->FindIndex(name);
        return index >= 0 && bank->Image(index) != nullptr;
    };
    // Goes over all button ids, not just the expected ones, so a button too many fails as well as
    // one missing. The page's own flag and the widget tree must agree: with {kNext}, every other
    // id has to be absent from both.
    auto buttonsShown = [this](std::initializer_list<int> ids) {
        CKomicsMenu* page = Page(app);
        for (int id = 0; id < CKomicsMenu::kButtons; ++id) {
            const bool expected = std::find(ids.begin(), ids.end(), id) != ids.end();
            EXPECT_EQ(page->present[id], expected) << id;
            EXPECT_EQ(app->widgetManager->HasChild(page->buttons[id]), expected) << id;
        }
    };
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenComics),
                     {showing("1stage2"),
                      [&] {
                          CKomicsMenu* page = Page(app);
                          EXPECT_EQ(page->pageSet, 1);
                          EXPECT_EQ(page->nextScreen, Lumo::kScreenMap);
                          EXPECT_NE(page->picture, nullptr);
                          EXPECT_TRUE(pictureLoaded("1stage2"));
                          buttonsShown({CKomicsMenu::kNext});
                          EXPECT_EQ(page->buttons[CKomicsMenu::kNext]->label, app->LookupText("next_komics"));
                          page->OnButtonClick(CKomicsMenu::kNext);
                          // Turning the page is a fade from the comics screen to itself. The next
                          // step therefore looks the page up again and does not keep this pointer.
                          EXPECT_EQ(app->fade->to, Lumo::kScreenComics);
                          EXPECT_EQ(app->SoundCount(Lumo::SOUND_BUTTON), 1);
                      }},
                     {showing("2stage2"),
                      [&] {
                          CKomicsMenu* page = Page(app);
                          EXPECT_EQ(page->pageSet, 2);
                          EXPECT_EQ(page->nextScreen, Lumo::kScreenMap);
                          // The picture of the first page must be gone by the time the second one
                          // shows, while the second page's own picture is in memory.
                          EXPECT_FALSE(pictureLoaded("1stage2"));
                          EXPECT_TRUE(pictureLoaded("2stage2"));
                          buttonsShown({CKomicsMenu::kPrev, CKomicsMenu::kContinue});
                          EXPECT_EQ(page->buttons[CKomicsMenu::kPrev]->label, app->LookupText("prev_komics"));
                          page->OnButtonClick(CKomicsMenu::kPrev);
                      }},
                     {showing("1stage2"), [&] { Page(app)->OnButtonClick(CKomicsMenu::kNext); }},
                     {showing("2stage2"),
                      [&] {
                          CKomicsMenu* page = Page(app);
                          // Ids without a button do nothing.
                          page->OnButtonClick(4);
                          page->OnButtonClick(-1);
                          // A fade that is still finished shows that neither id started anything.
                          // The click that follows must start one, and it leads to the map given
                          // to Aim at the beginning.
                          EXPECT_EQ(app->fade->state, Lumo::CFade::kFinished);
                          page->OnButtonClick(CKomicsMenu::kContinue);
                          EXPECT_EQ(app->fade->to, Lumo::kScreenMap);
                      }},
                     {Showing(Lumo::kScreenMap), [&] {
                          // Once the map shows, the comics slot is empty again and the last page's
                          // picture has been let go with it.
                          EXPECT_EQ(app->screens[Lumo::kScreenComics], nullptr);
                          EXPECT_FALSE(pictureLoaded("2stage2"));
                      }}}));
}

// Opens each page in a run of its own and leaves it by the button named in its case. The page
// passes only if that button exists and fades to the screen the case set.
TEST_F(ComicPages, EveryPageOfTheSetHasAWayOnAndItsTextsInTheirBoxes)
{
    WriteProfileFile("Player", {});
    struct Case {
        const char* page;
        int next;
        int leave;  // the button that goes on
    };
    const Case cases[] = {
        {"2intro", Lumo::kScreenHelp, CKomicsMenu::kContinue},
        {"2stage1", Lumo::kScreenMap, CKomicsMenu::kContinue},
        {"2complete", Lumo::kScreenTrophies, CKomicsMenu::kOk},
        {"2defeat", Lumo::kScreenMainMenu, CKomicsMenu::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Aim(c.page, c.next);
        ASSERT_TRUE(Run({GoTo(Lumo::kScreenComics), {Showing(Lumo::kScreenComics), [&] {
                                                         CKomicsMenu* page = Page(app);
                                                         // An ASSERT inside a lambda returns from the lambda
                                                         // alone: the rest of this step is skipped, but the
                                                         // run itself goes on.
                                                         ASSERT_NE(page, nullptr);
                                                         EXPECT_NE(page->picture, nullptr);
                                                         // Counts the texts that exist. A text the table
                                                         // lacks is null on both sides of the comparison and
                                                         // passes it, so without this count a page with no
                                                         // texts at all would pass too.
                                                         int shown = 0;
                                                         for (int i = 0; i < CKomicsMenu::kTexts; ++i) {
                                                             const std::string id =
                                                                 std::string(c.page) + "_text_" + std::to_string(i);
                                                             EXPECT_EQ(page->texts[i], app->LookupText(id.c_str()));
                                                             shown += page->texts[i] ? 1 : 0;
                                                         }
                                                         EXPECT_GT(shown, 0);
                                                         ASSERT_TRUE(page->present[c.leave]);
                                                         page->OnButtonClick(c.leave);
                                                         EXPECT_EQ(app->fade->to, c.next);
                                                     }}}));
        // The pointer is cleared together with the object so that nothing later uses or deletes
        // the freed app, and the next page starts from a new one.
        delete app;
        app = nullptr;
    }
}

TEST_F(ComicPages, APageTheSetLacksShowsNothingAndAnOverlongNameIsCut)
{
    // The name is written with memset because Aim would put a zero at its end. Reading it as an
    // ordinary string would run past the global, so the page has to stop by size.
    WriteProfileFile("Player", {});
    // A name that fills the global to its last byte without an end.
    std::memset(Lumo::gComicName, 'q', sizeof Lumo::gComicName);
    Lumo::gComicNextScreen = Lumo::kScreenMap;
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenComics),
                     {Showing(Lumo::kScreenComics),
                      [&] {
                          CKomicsMenu* page = Page(app);
                          ASSERT_NE(page, nullptr);
                          // The page keeps 19 letters of the overlong name, followed by an end of
                          // its own, as the conversion to a string needs one.
                          EXPECT_EQ(std::string(page->pageName), std::string(19, 'q'));
                          EXPECT_EQ(page->picture, nullptr);
                          for (int i = 0; i < CKomicsMenu::kTexts; ++i)
                              EXPECT_EQ(page->texts[i], nullptr);
                          // With no way on, the page must still hold its button objects without
                          // showing them: each flag is off and no button is in the widget tree.
                          for (int i = 0; i < CKomicsMenu::kButtons; ++i) {
                              EXPECT_FALSE(page->present[i]);
                              EXPECT_FALSE(app->widgetManager->HasChild(page->buttons[i]));
                          }
                      }},
                     Wait(3)}));
}

}  // namespace
}  // namespace LumoTest
