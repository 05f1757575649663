// The new-bonus dialog over the generated set: which kind a level introduces, what a
// press throws into play, the fade, whom closing releases, and the program's opener
// that routes the play screens' requests to their dialogs.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MenuHarness.h"
#include "PlayRelease.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/PlayDialogs.h"
#include "game/core/Profiles.h"
#include "game/menus/NewBonusDialog.h"
#include "game/menus/OptionsDialogs.h"
#include "game/menus/PlayHold.h"
#include "game/menus/TrophyDialog.h"
#include "graphics/MemoryImage.h"
#include "tools/datasetbuilder/Chapters.h"

namespace LumoTest {
namespace {

using Lumo::CDialogBonus;

// Record is static so that it can be registered as a plain function; the list it fills is
// therefore static too and outlives a single test.
struct PressRecorder {
    // Pairs are (stage told of the press, kind thrown) in order of arrival; -1 as the second value
    // marks a press that threw nothing.
    static inline std::vector<std::pair<Lumo::Widget*, int>> presses;
    static void Record(Lumo::Widget* screen, int throwKind) { presses.push_back({screen, throwKind}); }
};

// Two recorders stand in for the play code: one notes whom a closing dialog releases, the other
// whom a press is reported to. The tests fill the stage slot themselves, because both notes depend
// on whether the slot still holds the opener.
class NewBonusDialog : public MenuHarness {
protected:
    void SetUp() override
    {
        MenuHarness::SetUp();
        ReleaseRecorder::Install();
        // The static list may still hold the presses of an earlier test.
        PressRecorder::presses.clear();
        Lumo::RegisterNewBonusPress(PressRecorder::Record);
    }
    void TearDown() override
    {
        ReleaseRecorder::Remove();
        Lumo::RegisterNewBonusPress(nullptr);
        // The stage is a member of this fixture, so the app must not hold it any more when the
        // base teardown runs.
        if (app)
            app->screens[Lumo::kScreenStage] = nullptr;
        MenuHarness::TearDown();
    }
    // The predicate counts its own calls: After(1) starts at 2, answers false at 1 and true at 0.
    // The count sits behind a shared pointer because std::function is copied with its step, and
    // the copies must go on with one count. Once it has run down it stays true, so a step needs a
    // fresh one.
    static std::function<bool()> After(int n)
    {
        auto left = std::make_shared<int>(n + 1);
        return [left] { return --*left <= 0; };
    }
    // Null both when no dialog has the id and when the one found is of another class, so one check
    // covers either failure.
    CDialogBonus* Held() const { return dynamic_cast<CDialogBonus*>(app->FindDialog(Lumo::kDialogBonus)); }
    // Ann stands on the level (from 1) that introduces the kind in the generated set.
    static void StandOnIntroduction(int kind)
    {
        for (const Builder::Introduction& intro : Builder::kIntroductions)
            if (intro.kind == kind) {
                // The table counts chapters and levels from 1, the profile from 0: chapter 4,
                // level 3 is stored as 3 and 2. A kind missing from the table leaves the progress
                // as it was. A current profile must be loaded first, as it is dereferenced here.
                Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressChapter) = intro.chapter - 1;
                Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLevel) = intro.level - 1;
            }
    }
    // Goes through a real profile file and the real loader, so the dialog reads its progress the
    // way the program does. It has to run before StandOnIntroduction.
    void LoadAnn()
    {
        WriteProfileFile("Ann", AdventureProfile{});
        Lumo::LoadProfiles("profile.dat");
        ASSERT_NE(Lumo::gProfiles.current, nullptr);
    }
    // The count runs on through the whole test, so callers keep a value from before the press and
    // compare the difference.
    int ElementSounds() const { return app->SoundCount(Lumo::SOUND_ELEM_BONUS); }
    StandInLevel stage;
};

// The first "<kind>_lev_<c>_<l>" in the probing order wins; an id the buffer would cut
// short is not asked for (it would name another level's text). Every introduction of
// the generated set is found at its own level.
TEST_F(NewBonusDialog, TheFirstTextInTheProbingOrderNamesTheKind)
{
    // The texts are the ids the lookup knows; chapter and level count from 0, while the ids count
    // from 1. The size is what the function is told of the buffer, which may be less than its real
    // 64 bytes.
    struct Case {
        std::vector<std::string> texts;
        int chapter, level, size;
        int kind;
        const char* id;
    };
    // In the first row chapter 3, level 2 asks for "..._lev_4_3"; both texts exist and cbomb is
    // probed before bomb, so the kind is 8. In the last row level 11 needs "bomb_lev_1_12", 13
    // characters and a terminator, one byte more than the 13 given; cut short it would read
    // "bomb_lev_1_1", which does exist, so the answer must be -1.
    const Case cases[] = {
        {{"bomb_lev_4_3", "cbomb_lev_4_3"}, 3, 2, 64, 8, "cbomb_lev_4_3"},
        {{"popka_lev_2_7", "babuin_lev_2_7"}, 1, 6, 64, 15, "babuin_lev_2_7"},
        {{"indian_lev_7_1", "brother_lev_7_1", "rock_lev_7_1"}, 6, 0, 64, 9, "rock_lev_7_1"},
        {{"help_lev_1_1", "stop_lev_1_1"}, 0, 0, 64, 0, "stop_lev_1_1"},
        {{"flush_lev_1_3", "dagger_lev_1_2"}, 0, 1, 64, 7, "dagger_lev_1_2"},
        {{"bomb_lev_1_3"}, 0, 1, 64, -1, ""},
        {{"bomb_lev_1_1"}, 0, 11, 13, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto lookup = [&](const char* id) -> const char* {
            for (const std::string& t : c.texts)
                if (t == id)
                    return "text";
            return nullptr;
        };
        // The filler shows that a search without a result empties the buffer instead of leaving it
        // alone.
        char buffer[64] = "untouched";
        EXPECT_EQ(Lumo::FindNewBonusKind(lookup, c.chapter, c.level, buffer, c.size), c.kind);
        EXPECT_STREQ(buffer, c.id);
    }

    ASSERT_TRUE(Run({{Showing(Lumo::kScreenLoading), [&] {
                          LoadAnn();
                          for (const Builder::Introduction& intro : Builder::kIntroductions) {
                              SCOPED_TRACE(intro.id);
                              StandOnIntroduction(intro.kind);
                              char buffer[64] = {};
                              EXPECT_EQ(Lumo::FindNewBonusKind(app, buffer, sizeof buffer), intro.kind);
                              // One level further the same search must find nothing, which also
                              // means that no introduction in the set directly follows another
                              // within a chapter.
                              Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLevel) += 1;
                              EXPECT_EQ(Lumo::FindNewBonusKind(app, buffer, sizeof buffer), -1) << "the level after";
                          }
                      }}}));
}

// Every kind shows its picture and description; a press throws only the bonuses the
// gun takes (with the element sound), tells the stage below in any case, and closing
// releases that stage.
TEST_F(NewBonusDialog, APressThrowsOnlyTheBonusesTheGunTakesAndClosingReleasesTheStage)
{
    struct Case {
        int kind;
        bool thrown;
    };
    // Kinds 3 to 7 and 9 are thrown. The others still close the dialog and reach the stage, but
    // with -1 and without the element sound.
    const Case cases[] = {{0, false}, {1, false}, {2, false}, {3, true},   {4, true},   {5, true},  {6, true},
                          {7, true},  {8, false}, {9, true},  {15, false}, {16, false}, {17, false}};
    // These live outside the steps because the steps run later, inside Run, and hand the dialog
    // and the sound count on to one another.
    CDialogBonus* dialog = nullptr;
    int sounds = 0;
    std::vector<Step> steps{{Showing(Lumo::kScreenLoading), [&] { LoadAnn(); }}};
    for (const Case& c : cases) {
        steps.push_back({Now(), [&, c] {
                             SCOPED_TRACE(c.kind);
                             StandOnIntroduction(c.kind);
                             app->screens[Lumo::kScreenStage] = &stage;
                             // All kinds share one run, so both lists start empty for each row;
                             // the size checks below count on that.
                             ReleaseRecorder::released.clear();
                             PressRecorder::presses.clear();
                             ASSERT_TRUE(Lumo::OpenHoldingDialog(app, Lumo::kDialogBonus, c.kind, &stage));
                             dialog = Held();
                             ASSERT_NE(dialog, nullptr);
                             EXPECT_EQ(dialog->width, 800);
                             EXPECT_EQ(dialog->height, 600);
                             EXPECT_NE(dialog->picture, nullptr);
                             EXPECT_NE(dialog->description, nullptr);
                             EXPECT_NE(dialog->prompt, nullptr);
                             EXPECT_EQ(dialog->helper, c.kind >= 15);
                             // Taken after opening, so a sound made by the opening itself would
                             // not be counted as the press.
                             sounds = ElementSounds();
                         }});
        steps.push_back({After(10), [&, c] {
                             SCOPED_TRACE(c.kind);
                             // The dialog covers the whole 800 by 600 window, so a point far from
                             // the picture must count as a press too.
                             app->widgetManager->HandleMouseDown(700, 40, 1);
                             app->widgetManager->HandleMouseUp(700, 40, 1);
                             EXPECT_EQ(dialog->closing, 1);
                             EXPECT_EQ(ElementSounds() - sounds, c.thrown ? 1 : 0);
                             // ASSERT, because the next lines index the first entry.
                             ASSERT_EQ(PressRecorder::presses.size(), 1u);
                             EXPECT_EQ(PressRecorder::presses[0].first, &stage);
                             EXPECT_EQ(PressRecorder::presses[0].second, c.thrown ? c.kind : -1);
                         }});
        // The press came after 10 updates of fading in, so 10 updates of fading out are enough.
        // From here the old dialog pointer is stale, until the next row sets it again.
        steps.push_back({After(10), [&, c] {
                             SCOPED_TRACE(c.kind);
                             EXPECT_EQ(Held(), nullptr);
                             ASSERT_EQ(ReleaseRecorder::released.size(), 1u);
                             EXPECT_EQ(ReleaseRecorder::released[0], &stage);
                         }});
    }
    ASSERT_TRUE(Run(steps));
}

// A press at the very start closes from the alpha reached; a second press while it
// fades out throws again; under the in-game menu play stays held; a stage that has gone
// meanwhile is neither told of the press nor released. The bonus's cels turn every 7
// updates.
TEST_F(NewBonusDialog, APressClosesFromTheAlphaReachedAndTouchesOnlyItsOwnStage)
{
    // The last two fields are the expected results. Presses counts reports to the stage, which is
    // not the same as throws: with the stage gone the bonus is still thrown but nobody is told.
    struct Case {
        const char* what;
        int pressAt;  // updates after opening
        bool secondPress;
        bool menuLeft;
        bool stageGone;
        size_t presses;
        bool released;
    };
    const Case cases[] = {
        {"pressed at once", 3, false, false, false, 1, true},
        {"pressed twice", 10, true, false, false, 2, true},
        {"under the in-game menu", 10, false, true, false, 1, false},
        {"its stage gone", 10, false, false, true, 0, false},
    };
    CDialogBonus* dialog = nullptr;
    int sounds = 0, row = 0;
    std::vector<Step> steps{{Showing(Lumo::kScreenLoading), [&] {
                                 LoadAnn();
                                 // Kind 4 is one the gun takes, so every press in this test is
                                 // heard as an element sound.
                                 StandOnIntroduction(4);
                             }}};
    for (const Case& c : cases) {
        steps.push_back({Now(), [&, c] {
                             ReleaseRecorder::released.clear();
                             PressRecorder::presses.clear();
                             app->screens[Lumo::kScreenStage] = &stage;
                             // The menu is opened first and left open, so one holding dialog
                             // remains when the bonus dialog closes.
                             if (c.menuLeft)
                                 Lumo::OpenGameMenu(app, &stage);
                             dialog = Lumo::OpenNewBonusDialog(app, 4, &stage);
                             ASSERT_NE(dialog, nullptr);
                             sounds = ElementSounds();
                             row = dialog->celRow;
                         }});
        steps.push_back({After(c.pressAt), [&, c] {
                             SCOPED_TRACE(c.what);
                             // Alpha rises by 5 an update: 15 after 3 updates, 50 after 10. The
                             // fade-out timing below is worked out from this value.
                             ASSERT_EQ(dialog->dialogAlpha, 5 * c.pressAt);
                             // A press after 3 updates comes before the first turn of the cels, so
                             // only the rows with 10 can expect another row.
                             if (c.pressAt >= CDialogBonus::kCelPeriod) {
                                 EXPECT_NE(dialog->celRow, row);
                             }
                             // The slot is emptied before the press while the dialog still
                             // remembers its opener; it must compare the two and leave the opener
                             // alone.
                             if (c.stageGone)
                                 app->screens[Lumo::kScreenStage] = nullptr;
                             dialog->OnMouseDown(400, 300, 1);
                         }});
        // The step is there in every row, even with nothing to do, so that the update count stays
        // the same for all.
        steps.push_back({After(1), [&, c] {
                             if (c.secondPress)
                                 dialog->OnMouseDown(400, 300, 1);
                         }});
        // With a press at 10 updates alpha goes 50, 45 after the step above, then 5 after 8 more:
        // the last update at which the dialog still exists. With 3 it goes 15, 10, 5. The row with
        // two presses keeps the same times, so the second must not restart or delay the fade.
        steps.push_back({After(c.pressAt - 2), [&, c] {
                             SCOPED_TRACE(c.what);
                             EXPECT_EQ(Held(), dialog) << "still fading out";
                             EXPECT_TRUE(ReleaseRecorder::released.empty());
                         }});
        steps.push_back({After(1), [&, c] {
                             SCOPED_TRACE(c.what);
                             EXPECT_EQ(Held(), nullptr);
                             EXPECT_EQ(PressRecorder::presses.size(), c.presses);
                             // The row whose stage is gone expects one sound as well: the throw
                             // does not depend on the stage.
                             EXPECT_EQ(ElementSounds() - sounds, c.secondPress ? 2 : 1);
                             EXPECT_EQ(ReleaseRecorder::released.size(), c.released ? 1u : 0u);
                             // Clears the menu left by the third row; otherwise it would keep play
                             // held in the next one.
                             app->CloseDialog(Lumo::kDialogGameMenu);
                         }});
    }
    ASSERT_TRUE(Run(steps));
}

// The opener the program registers: each request opens its own dialog held by the
// screen that asked; what is not a dialog of play opens nothing.
TEST_F(NewBonusDialog, TheProgramsOpenerRoutesEachRequestToItsDialog)
{
    struct Case {
        int id, param;
        bool opens;
    };
    // The refused rows cover a trophy number and bonus kinds that have no dialog, and a dialog
    // that exists but does not belong to play.
    const Case cases[] = {
        {Lumo::kDialogGameMenu, 0, true}, {Lumo::kDialogTrophy, 3, true},  {Lumo::kDialogBonus, 16, true},
        {Lumo::kDialogTrophy, 13, false}, {Lumo::kDialogBonus, 10, false}, {Lumo::kDialogBonus, -1, false},
        {Lumo::kDialogOptions, 0, false},
    };
    ASSERT_TRUE(Run({{Showing(Lumo::kScreenLoading), [&] {
                          LoadAnn();
                          StandOnIntroduction(16);
                          app->screens[Lumo::kScreenStage] = &stage;
                          for (const Case& c : cases) {
                              SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.param));
                              EXPECT_EQ(Lumo::OpenHoldingDialog(app, c.id, c.param, &stage), c.opens);
                              Lumo::Widget* held = app->FindDialog(c.id);
                              EXPECT_EQ(held != nullptr, c.opens);
                              Lumo::Widget* pausing = nullptr;
                              // The three dialogs have no common type here that carries the
                              // opener, so each class is tried in turn. For a refused request all
                              // casts fail and the pointer stays null.
                              if (auto* menu = dynamic_cast<Lumo::CDialogGameMenu*>(held))
                                  pausing = menu->pausing;
                              else if (auto* trophy = dynamic_cast<Lumo::CDialogTrophy*>(held))
                                  pausing = trophy->pausing;
                              else if (auto* bonus = dynamic_cast<CDialogBonus*>(held))
                                  pausing = bonus->pausing;
                              EXPECT_EQ(pausing, c.opens ? &stage : nullptr);
                              // Ids come back later in the table: a trophy 3 left open would be
                              // found under the same id when trophy 13 is refused.
                              app->CloseDialog(c.id);
                          }
                      }}}));
}

}  // namespace
}  // namespace LumoTest
