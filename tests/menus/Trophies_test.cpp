// The trophy dialog and the trophy screen over the generated set: the flight out and
// back, whom the dialog releases, which numbers open one; pointing, highlighting and
// clicking on the shelf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MenuHarness.h"
#include "PlayRelease.h"
#include "game/app/GameApp.h"
#include "game/app/StageImages.h"
#include "game/core/ImageBank.h"
#include "game/core/Profiles.h"
#include "game/menus/OptionsDialogs.h"
#include "game/menus/TrophyDialog.h"
#include "game/menus/TrophyScreen.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"

namespace LumoTest {
namespace {

using Lumo::CDialogTrophy;

class TrophyFixture : public MenuHarness {
protected:
    void SetUp() override
    {
        MenuHarness::SetUp();
        ReleaseRecorder::Install();
    }
    void TearDown() override
    {
        ReleaseRecorder::Remove();
        if (app)
            app->screens[Lumo::kScreenStage] = nullptr;
        MenuHarness::TearDown();
    }
    // The extra one pays for the look made in the update of the step before, so After(50) runs its
    // action fifty updates after the previous step's action.
    static std::function<bool()> After(int n)
    {
        auto left = std::make_shared<int>(n + 1);
        return [left] { return --*left <= 0; };
    }
    // Null both when no dialog is held under the trophy id and when the one held there is of
    // another type.
    CDialogTrophy* HeldTrophy() const { return dynamic_cast<CDialogTrophy*>(app->FindDialog(Lumo::kDialogTrophy)); }
    // Ann, current, has won the trophies listed.
    void LoadAnnWith(std::initializer_list<int> won)
    {
        // The file holds a profile without the wins; they are set in memory after loading and not
        // written back. Loading again would therefore lose them. The numbers index the trophies
        // array directly, so they must be valid trophy numbers.
        WriteProfileFile("Ann", AdventureProfile{});
        Lumo::LoadProfiles("profile.dat");
        ASSERT_NE(Lumo::gProfiles.current, nullptr);
        for (int n : won)
            Lumo::gProfiles.current->trophies[n] = 1;
    }
    // Lives as long as the fixture. Tests only lend its address to the app and to the dialogs.
    StandInLevel stage;
};

// The two empty classes only give the dialog tests and the screen tests separate suite names over
// the same fixture.
class TrophyDialog : public TrophyFixture {};
class TrophyScreen : public TrophyFixture {};

TEST_F(TrophyDialog, FliesFromItsShelfPlaceToTheMiddleAndBackTheSameWay)
{
    CDialogTrophy* dialog = nullptr;
    ASSERT_TRUE(Run({
        {Showing(Lumo::kScreenLoading),
         [&] {
             // The null third argument means that no stage is waiting behind the dialog, which is
             // why the last step expects nothing to be released.
             dialog = Lumo::OpenTrophyDialog(app, 3, nullptr);
             ASSERT_NE(dialog, nullptr);
             EXPECT_EQ(HeldTrophy(), dialog);
             // The dialog covers the whole 800 by 600 window, not just the picture, and so
             // receives a press in any corner.
             EXPECT_EQ(dialog->x, 0);
             EXPECT_EQ(dialog->width, 800);
             EXPECT_EQ(dialog->height, 600);
             Lumo::Rect shelf;
             app->LayoutRect(shelf, "troph_3_sm", app->commonBank);
             const Lumo::MemoryImage* small = app->LayoutImage("troph_3_sm", app->commonBank);
             ASSERT_NE(small, nullptr);
             // The middle of the shelf picture's left half.
             EXPECT_EQ(dialog->startX, static_cast<float>(shelf.x + small->width / 4));
             // Vertically, too, the start is a quarter of the picture's size from its edge: a
             // height of 100 gives 25. The division is done in integers before the conversion to
             // float, so any remainder is dropped.
             EXPECT_EQ(dialog->startY, static_cast<float>(shelf.y + small->height / 4));
             EXPECT_NE(dialog->image, nullptr);
             EXPECT_NE(dialog->name, nullptr);
         }},
        {After(50), [&] { EXPECT_EQ(dialog->dialogAlpha, 250); }},
        {After(1),
         [&] {
             // The fifty-first update completes the fade, 51 times 5 being 255, and the flight
             // ends with it. The scale grows from 0.2 by 0.01568 per update: 0.2 + 51 * 0.01568 =
             // 0.99968, just short of full size.
             EXPECT_EQ(dialog->dialogAlpha, 255);
             EXPECT_NEAR(dialog->scaleX, 0.99968f, 1e-4f);
             EXPECT_NEAR(dialog->flightX, 400.0f, 0.5f);
             EXPECT_NEAR(dialog->flightY, 300.0f, 0.5f);
             // Nearly one full turn, 2 pi being about 6.2832, so the picture arrives practically
             // upright.
             EXPECT_NEAR(dialog->rotation, 6.2781f, 1e-3f);
         }},
        {After(60),
         [&] {
             // Sixty further updates must not carry the alpha past 255. By then the backdrop has
             // settled at 180, so it stays partly transparent.
             EXPECT_EQ(dialog->dialogAlpha, 255);
             EXPECT_EQ(dialog->backdropAlpha, 180);
             // Any press anywhere sends it back.
             app->widgetManager->HandleMouseDown(5, 590, 1);
             app->widgetManager->HandleMouseUp(5, 590, 1);
             EXPECT_EQ(dialog->closing, 1);
         }},
        {After(50),
         [&] {
             EXPECT_EQ(HeldTrophy(), dialog);
             // The flight back retraces the steps of the flight out. After 51 steps out and 50
             // back, one step remains in both position and scale, and the dialog is still held.
             // The next update takes that last step and removes it.
             EXPECT_NEAR(dialog->flightX, dialog->startX + dialog->stepX, 0.01f);
             EXPECT_NEAR(dialog->scaleX, 0.2f + 0.01568f, 1e-4f);
         }},
        {After(1),
         [&] {
             EXPECT_EQ(HeldTrophy(), nullptr);
             // Opened from a menu screen: no play screen was touched.
             EXPECT_TRUE(ReleaseRecorder::released.empty());
         }},
    }));
}

TEST_F(TrophyDialog, APressWhileOpeningFliesBackFromThereAndReleasesOnlyItsStageWhenLast)
{
    // The stage is released only when it opened the dialog itself and no in-game menu still holds
    // it. The cases vary those two conditions.
    struct Case {
        const char* what;
        bool byStage;   // the stage opened it
        bool menuLeft;  // the in-game menu is still shown
        bool released;
    };
    const Case cases[] = {
        {"the stage's, alone", true, false, true},
        {"the stage's, under the in-game menu", true, true, false},
        {"from the trophy or results screen", false, false, false},
    };
    CDialogTrophy* dialog = nullptr;
    float pressedX = 0, pressedScale = 0;
    std::vector<Step> steps;
    for (const Case& c : cases) {
        // The steps run after this loop has ended, so those that need the case keep their own copy
        // of it. The dialog pointer and the pressed values are shared by reference and must
        // outlive Run, hence their place outside the loop.
        steps.push_back({[this] { return app->fade->state == Lumo::CFade::kFinished; },
                         [&, c] {
                             // The recorder was installed once for the whole test, so each case
                             // empties it or it would count the releases of the case before.
                             ReleaseRecorder::released.clear();
                             app->screens[Lumo::kScreenStage] = &stage;
                             if (c.menuLeft)
                                 Lumo::OpenGameMenu(app, &stage);
                             dialog = Lumo::OpenTrophyDialog(app, 12, c.byStage ? &stage : nullptr);
                         }});
        steps.push_back({After(20), [&] {
                             // Twenty updates at 5 each. The dialog is less than half open, which
                             // makes this a press during the flight out.
                             ASSERT_EQ(dialog->dialogAlpha, 100);
                             pressedX = dialog->flightX;
                             pressedScale = dialog->scaleX;
                             dialog->OnMouseDown(400, 300, 1);
                         }});
        steps.push_back({After(1), [&] {
                             // The first update after the press already moves one step back from
                             // the point reached. The flight neither finishes its way out nor
                             // jumps to the middle first.
                             EXPECT_NEAR(dialog->flightX, pressedX - dialog->stepX, 0.01f);
                             EXPECT_NEAR(dialog->scaleX, pressedScale - CDialogTrophy::kScaleStep, 1e-5f);
                         }});
        steps.push_back({After(18), [&] {
                             // Nineteen updates after the press the alpha is 100 - 19 * 5 = 5, so
                             // the dialog is still there and nothing may be released yet. The
                             // twentieth brings it to 0: the way back lasts exactly as long as the
                             // way out did.
                             EXPECT_EQ(HeldTrophy(), dialog);
                             EXPECT_TRUE(ReleaseRecorder::released.empty());
                         }});
        steps.push_back({After(1), [&, c] {
                             SCOPED_TRACE(c.what);
                             EXPECT_EQ(HeldTrophy(), nullptr);
                             EXPECT_EQ(ReleaseRecorder::released.size(), c.released ? 1u : 0u);
                             // The in-game menu is closed only after the count has been checked,
                             // so that it still holds the stage when the trophy dialog ends. Left
                             // open, it would carry over into the next case.
                             app->CloseDialog(Lumo::kDialogGameMenu);
                         }});
    }
    ASSERT_TRUE(Run(steps));
}

TEST_F(TrophyDialog, OnlyTrophiesZeroToTwelveOpenADialog)
{
    ASSERT_TRUE(Run({{Showing(Lumo::kScreenLoading), [&] {
                          // Numbers just outside both ends and one far beyond. Each must give null
                          // and also leave no dialog held; the loop below tests the two valid
                          // ends, 0 and 12.
                          for (int n : {-1, 13, 120}) {
                              EXPECT_EQ(Lumo::OpenTrophyDialog(app, n, nullptr), nullptr) << n;
                              EXPECT_EQ(app->FindDialog(Lumo::kDialogTrophy), nullptr) << n;
                          }
                          for (int n : {0, 12}) {
                              CDialogTrophy* dialog = Lumo::OpenTrophyDialog(app, n, nullptr);
                              ASSERT_NE(dialog, nullptr) << n;
                              EXPECT_EQ(dialog->trophy, n);
                              EXPECT_NE(dialog->image, nullptr) << n;
                          }
                      }}}));
}

// The middle of trophy n's place on the shelf.
std::pair<int, int> Middle(const Lumo::CTrophyMenu* menu, int n)
{
    // Integer halves are exact enough for pointing, as long as the place has a size. The number
    // must be a valid index into the places.
    const Lumo::Rect& r = menu->places[n];
    return {r.x + r.width / 2, r.y + r.height / 2};
}

TEST_F(TrophyScreen, PointingShowsAnyTrophysTextsAndTheLastWonOneStaysHighlighted)
{
    Lumo::CTrophyMenu* menu = nullptr;
    ASSERT_TRUE(Run({
        {Showing(Lumo::kScreenLoading),
         [&] {
             LoadAnnWith({2, 12});
             app->FadeToScreen(Lumo::kScreenTrophies, Lumo::kScreenLoading, 0);
         }},
        {Showing(Lumo::kScreenTrophies),
         [&] {
             menu = dynamic_cast<Lumo::CTrophyMenu*>(app->screens[Lumo::kScreenTrophies]);
             ASSERT_NE(menu, nullptr);
             // A place without width would make the points below meaningless, so the layout is
             // checked first.
             for (int n = 0; n < Lumo::CTrophyMenu::kTrophies; ++n)
                 ASSERT_GT(menu->places[n].width, 0) << n;
             struct Point {
                 const char* what;
                 int x, y;
                 const char* nameId;  // null: no texts
                 int highlighted;
             };
             const Lumo::Rect& two = menu->places[2];
             // The order matters, because the highlight depends on what was pointed at before.
             // Trophy 5 is missing and nothing came before it, so there is none (-1). Trophy 7 is
             // missing too but follows 2, so its texts appear while 2 stays highlighted. Leaving
             // all trophies clears both. The corner at x + width and y + height still counts as
             // inside.
             const Point points[] = {
                 {"a missing one first", Middle(menu, 5).first, Middle(menu, 5).second, "troph_5", -1},
                 {"a won one", Middle(menu, 2).first, Middle(menu, 2).second, "troph_2", 2},
                 {"its far corner, bounds included", two.x + two.width, two.y + two.height, "troph_2", 2},
                 {"then a missing one", Middle(menu, 7).first, Middle(menu, 7).second, "troph_7", 2},
                 {"the last won", Middle(menu, 12).first, Middle(menu, 12).second, "troph_12", 12},
                 {"off every trophy", 2, 2, nullptr, -1},
             };
             for (const Point& p : points) {
                 SCOPED_TRACE(p.what);
                 MoveMouse(p.x, p.y);
                 EXPECT_EQ(menu->highlighted, p.highlighted);
                 if (!p.nameId) {
                     EXPECT_EQ(menu->nameText, nullptr);
                     EXPECT_EQ(menu->descriptionText, nullptr);
                     continue;
                 }
                 EXPECT_EQ(menu->nameText, app->LookupText(p.nameId));
                 // Without this check a text missing from the table would pass unnoticed, since
                 // both sides of the comparison above would be null.
                 EXPECT_NE(menu->nameText, nullptr);
                 // The description's id is the name's id with "_op" added, for example
                 // "troph_2_op" for "troph_2".
                 EXPECT_EQ(menu->descriptionText, app->LookupText((std::string(p.nameId) + "_op").c_str()));
             }
         }},
    }));
}

TEST_F(TrophyScreen, AClickOpensAWonTrophysDialogAndNothingForAMissingOne)
{
    Lumo::CTrophyMenu* menu = nullptr;
    CDialogTrophy* dialog = nullptr;
    ASSERT_TRUE(Run({
        {Showing(Lumo::kScreenLoading),
         [&] {
             LoadAnnWith({4});
             app->FadeToScreen(Lumo::kScreenTrophies, Lumo::kScreenLoading, 0);
         }},
        {Showing(Lumo::kScreenTrophies),
         [&] {
             menu = dynamic_cast<Lumo::CTrophyMenu*>(app->screens[Lumo::kScreenTrophies]);
             ASSERT_NE(menu, nullptr);
             // Trophy 3 is missing. It is clicked before any dialog is open, so the null result
             // can only come from this click being ignored.
             Click(Middle(menu, 3).first, Middle(menu, 3).second);
             EXPECT_EQ(HeldTrophy(), nullptr);
             Click(Middle(menu, 4).first, Middle(menu, 4).second);
             dialog = HeldTrophy();
             ASSERT_NE(dialog, nullptr);
             EXPECT_EQ(dialog->trophy, 4);
             // Opened from the shelf, the dialog has no stage to resume, so closing it later must
             // leave the recorder empty.
             EXPECT_EQ(dialog->pausing, nullptr);
             EXPECT_EQ(dialog->width, 800);
             EXPECT_EQ(dialog->height, 600);
         }},
        {After(51), [&] { Click(400, 300); }},
        {[&] { return HeldTrophy() == nullptr; },
         [&] {
             EXPECT_TRUE(ReleaseRecorder::released.empty());
             auto* ok = dynamic_cast<Lumo::ButtonWidget*>(menu->button);
             ASSERT_NE(ok, nullptr);
             EnsureClickable(ok);
             ClickCentre(ok);
             // The click only starts the fade, so the test reads its two ends from the fade object
             // instead of waiting for the main menu.
             EXPECT_EQ(app->fade->to, Lumo::kScreenMainMenu);
             EXPECT_EQ(app->fade->from, Lumo::kScreenTrophies);
         }},
    }));
}

TEST_F(TrophyScreen, MissingTrophiesShowTheirOutlinesFiveHigherThanWonPictures)
{
    ASSERT_TRUE(Run({
        {Showing(Lumo::kScreenLoading),
         [&] {
             LoadAnnWith({});
             app->FadeToScreen(Lumo::kScreenTrophies, Lumo::kScreenLoading, 0);
         }},
        {Showing(Lumo::kScreenTrophies),
         [&] {
             auto* menu = dynamic_cast<Lumo::CTrophyMenu*>(app->screens[Lumo::kScreenTrophies]);
             ASSERT_NE(menu, nullptr);
             // Trophy 0 alone on an empty shelf: drawn missing, then won.
             menu->background = nullptr;
             // Nor the common background below the screen.
             Lumo::MemoryImage* back = Lumo::gStageImageRefs.back;
             // The image reference is global and shared beyond this screen, so the old pointer is
             // kept and put back after the second drawing.
             Lumo::gStageImageRefs.back = nullptr;
             auto draw = [&] {
                 Lumo::MemoryImage window;
                 window.Create(800, 600);
                 // Every pixel starts with alpha 0, so any pixel with a nonzero top byte was drawn
                 // by the menu. The pixels are written directly, which is why the image is then
                 // told that its bits have changed.
                 for (int i = 0; i < 800 * 600; ++i)
                     window.GetPixels()[i] = 0;
                 window.MarkBitsChanged();
                 {
                     // The inner block ends the life of the Graphics object before the pixels are
                     // read back.
                     Lumo::Graphics g(&window);
                     menu->Draw(&g);
                 }
                 // The topmost row trophy 0 covers within its column.
                 const Lumo::Rect& r = menu->places[0];
                 // The scan runs from the top and stays within trophy 0's columns, so the first
                 // hit is the picture's upper edge and anything drawn lower does not matter. A
                 // result of -1 means that nothing was drawn there.
                 for (int y = 0; y < 600; ++y)
                     for (int x = r.x; x < r.x + r.width; ++x)
                         if (window.GetPixels()[y * 800 + x] >> 24)
                             return y;
                 return -1;
             };
             // Both pictures of every other trophy are dropped, since a neighbour reaching into
             // these columns could be taken for trophy 0.
             for (int n = 1; n < Lumo::CTrophyMenu::kTrophies; ++n)
                 menu->emptyImages[n] = menu->wonImages[n] = nullptr;
             const Lumo::MemoryImage* outline = menu->emptyImages[0];
             const Lumo::MemoryImage* picture = menu->wonImages[0];
             ASSERT_NE(outline, nullptr);
             ASSERT_NE(picture, nullptr);
             // Both are drawn from their tops; compare the first covered row with the
             // picture's own first opaque row.
             const int missingTop = draw();
             // Setting the flag in memory is enough: the screen looks at it on each drawing and
             // picks the won picture without being reopened.
             Lumo::gProfiles.current->trophies[0] = 1;
             const int wonTop = draw();
             Lumo::gStageImageRefs.back = back;
             ASSERT_GE(missingTop, 0);
             ASSERT_GE(wonTop, 0);
             auto firstOpaqueRow = [](const Lumo::MemoryImage* image, int columns) {
                 // The cast is needed because GetPixels is called on a non-const image; the pixels
                 // are only read.
                 auto* self = const_cast<Lumo::MemoryImage*>(image);
                 for (int y = 0; y < image->height; ++y)
                     for (int x = 0; x < columns; ++x)
                         if (self->GetPixels()[y * image->width + x] >> 24)
                             return y;
                 return -1;
             };
             const int columns = menu->places[0].width;
             // Taking off the picture's own transparent rows leaves the height it was drawn at.
             // With a place at y 100 and four clear rows on top, the outline first shows at 99,
             // and 99 - 4 = 95, five above the place; a won picture with the same margin would
             // first show at 104. The column count is capped at the outline's width so that the
             // scan does not run into the next row.
             EXPECT_EQ(missingTop - firstOpaqueRow(outline, std::min(columns, outline->width)), menu->places[0].y - 5);
             EXPECT_EQ(wonTop - firstOpaqueRow(picture, columns), menu->places[0].y);
         }},
    }));
}

}  // namespace
}  // namespace LumoTest
