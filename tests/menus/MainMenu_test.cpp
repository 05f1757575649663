// The main menu over the generated set: where "start" leads for each kind of player,
// the birds' anger and pupils, the logo's swing and the greeting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "MenuHarness.h"
#include "game/app/GameApp.h"
#include "game/menus/ComicTarget.h"
#include "game/menus/MainMenu.h"
#include "widgets/ButtonWidget.h"

namespace LumoTest {
namespace {

using MainMenu = MenuHarness;
using Lumo::CMainMenu;

// Each Run makes a new application with new screens, so the menu is looked up again in each step
// and not kept between runs.
CMainMenu* Menu(HarnessApp* app) { return dynamic_cast<CMainMenu*>(app->screens[Lumo::kScreenMainMenu]); }

// Each row is a complete start of the game: write the profile, fade to the menu, click "start",
// then read where the fade heads before it gets there.
TEST_F(MainMenu, StartLeadsByTheAdventureProgressOnly)
{
    struct Case {
        const char* what;
        bool hasProfile;
        AdventureProfile profile;
        int to;         // the screen the fade heads for; 2 when nothing happens
        int comicNext;  // after the intro comic, when it is shown
    };
    // The rows separate the conditions. A timed chapter of 3 is stored beside the adventure's
    // fields and still leads to the intro comic, a highest level of 1 is enough for the map, and a
    // score of 1200 leads to the continue screen although there is progress too. A comicNext of 0
    // means the value set before the start was left alone.
    const Case cases[] = {
        {"new player", true, {}, Lumo::kScreenComics, Lumo::kScreenHelp},
        {"new player without help", true, {.noHelpScreen = true}, Lumo::kScreenComics, Lumo::kScreenNewGame},
        {"only timed progress", true, {.timedChapter = 3}, Lumo::kScreenComics, Lumo::kScreenHelp},
        {"progress, no score",
         true,
         {.chapter = 1, .level = 2, .highestChapter = 1, .highestLevel = 2},
         Lumo::kScreenMap,
         0},
        {"only a higher level", true, {.highestLevel = 1}, Lumo::kScreenMap, 0},
        {"score running", true, {.chapter = 1, .highestChapter = 1, .score = 1200}, Lumo::kScreenContinue, 0},
        {"no player", false, {}, Lumo::kScreenMainMenu, 0},
    };
    for (const Case& c : cases) {
        // Failures inside the step carry the row's name as well, since the step runs within this
        // scope.
        SCOPED_TRACE(c.what);
        // The file of the row before would otherwise give the "no player" row a player. Removing a
        // file that does not exist is no error.
        std::filesystem::remove("profile.dat");
        if (c.hasProfile)
            WriteProfileFile("Player", c.profile);
        // These globals outlive the application. Without the reset, a comic row would leave its
        // next screen behind for the map rows, which expect 0, and a mode of 1 would not show that
        // this click set it.
        Lumo::gComicNextScreen = 0;
        Lumo::gGameMode = 0;
        // GoTo waits for the loading screen and starts the fade itself, without its click button.
        // The second step waits until that fade has ended over the menu.
        ASSERT_TRUE(Run({GoTo(Lumo::kScreenMainMenu), {Showing(Lumo::kScreenMainMenu), [&] {
                                                           CMainMenu* menu = Menu(app);
                                                           Lumo::ButtonWidget* start = menu->buttons[CMainMenu::kStart];
                                                           ASSERT_NE(start, nullptr);
                                                           EnsureClickable(start);
                                                           ClickCentre(start);
                                                           EXPECT_EQ(app->fade->to, c.to);
                                                           // Mode 1 is the same number that WriteProfileFile
                                                           // adds to reach the adventure's fields. Without a
                                                           // player the fade still names the main menu from
                                                           // GoTo's own fade, so it is the finished state that
                                                           // shows no new one has begun.
                                                           if (c.hasProfile)
                                                               EXPECT_EQ(Lumo::gGameMode, 1);
                                                           else
                                                               EXPECT_EQ(app->fade->state, Lumo::CFade::kFinished);
                                                           EXPECT_EQ(Lumo::gComicNextScreen, c.comicNext);
                                                           // The name is compared only when a comic is due, as
                                                           // the other roads need not set it.
                                                           if (c.to == Lumo::kScreenComics) {
                                                               EXPECT_STREQ(Lumo::gComicName, "1intro");
                                                           }
                                                       }}}));
        // Run overwrites the pointer without deleting, and TearDown deletes only the application
        // it finds there. The null keeps TearDown from deleting the last one a second time.
        delete app;
        app = nullptr;
    }
}

TEST_F(MainMenu, BirdsTurnAngryNearThePointerAndPupilsFollowIt)
{
    WriteProfileFile("Player", {});
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenMainMenu), {Showing(Lumo::kScreenMainMenu), [&] {
                                                       CMainMenu* menu = Menu(app);
                                                       const Lumo::Rect& r = menu->bird0.rect;
                                                       // The centre is found with whole numbers, the same
                                                       // coordinates the pointer uses, so the offsets below
                                                       // are exact pixel distances from it.
                                                       const int cx = r.x + r.width / 2;
                                                       const int cy = r.y + r.height / 2;
                                                       struct Case {
                                                           int dx, dy;
                                                           bool angry;
                                                       };
                                                       // Radius 60, its bound included.
                                                       const Case cases[] = {{0, 0, true},    {60, 0, true},
                                                                             {0, -60, true},  {61, 0, false},
                                                                             {42, 42, true},  {43, 43, false},
                                                                             {-300, 0, false}};
                                                       for (const Case& c : cases) {
                                                           MoveMouse(cx + c.dx, cy + c.dy);
                                                           // The update is called by hand so that the result
                                                           // can be read within this step, once for each
                                                           // pointer position.
                                                           menu->Update();
                                                           EXPECT_EQ(menu->bird0.angry, c.angry) << c.dx << "," << c.dy;
                                                           // Anger puts the idle animation back to its first
                                                           // frame. A calm bird may be on another frame, so
                                                           // nothing is asked of it.
                                                           if (c.angry) {
                                                               EXPECT_EQ(menu->bird0.idleFrame, 0);
                                                           }
                                                       }
                                                       // Inside the 12-pixel square round an eye the pupil takes the
                                                       // offset as it is; outside, the offset is cut to 5 pixels.
                                                       const int ex = menu->bird0.eyeX[0];
                                                       const int ey = menu->bird0.eyeY[0];
                                                       // Both offsets are under 12, so the pupil moves by
                                                       // exactly 3 and -4.
                                                       MoveMouse(ex + 3, ey - 4);
                                                       menu->Update();
                                                       EXPECT_FLOAT_EQ(menu->bird0.pupilDx[0], 3.0f);
                                                       EXPECT_FLOAT_EQ(menu->bird0.pupilDy[0], -4.0f);
                                                       // The offset 300, 400 is 500 long; cut to 5 it is
                                                       // divided by 100, which gives 3 and 4 and keeps the
                                                       // direction.
                                                       MoveMouse(ex + 300, ey + 400);
                                                       menu->Update();
                                                       EXPECT_FLOAT_EQ(menu->bird0.pupilDx[0], 3.0f);
                                                       EXPECT_FLOAT_EQ(menu->bird0.pupilDy[0], 4.0f);
                                                       // With the pointer exactly on the eye the distance
                                                       // is 0, and scaling by it would divide zero by zero.
                                                       // The offset has to come out as 0, and the other
                                                       // pupil has to be a number too.
                                                       MoveMouse(ex, ey);
                                                       menu->Update();
                                                       EXPECT_FLOAT_EQ(menu->bird0.pupilDx[0], 0.0f);
                                                       EXPECT_FALSE(std::isnan(menu->bird0.pupilDx[1]));
                                                   }}}));
}

// The test has three parts: drags that must be ignored, one real drag sent through the widget
// manager, and then the swing stepped by hand until it stops.
TEST_F(MainMenu, SidewaysDragInTheGrabAreaSwingsTheLogoUntilItSettles)
{
    WriteProfileFile("Player", {});
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenMainMenu), {Showing(Lumo::kScreenMainMenu), [&] {
                                                       CMainMenu* menu = Menu(app);
                                                       EXPECT_FALSE(menu->logoSwinging);
                                                       EXPECT_EQ(menu->logoAngle, 0.0f);
                                                       const Lumo::Rect area = CMainMenu::logoGrabArea;
                                                       // The area's top is tied to the logo's place, 150
                                                       // pixels below its upper edge, so moving the logo
                                                       // has to move the area with it.
                                                       EXPECT_EQ(area.y, menu->logoRect.y + 150);
                                                       EXPECT_EQ(area.width, 172);
                                                       EXPECT_EQ(area.height, 100);
                                                       // Drags outside the area (bounds included) do nothing.
                                                       CMainMenu::dragStartX = 0;
                                                       // The points lie one pixel past the right, upper and
                                                       // lower bounds, each with its other coordinate well
                                                       // inside, so a single bound decides each case.
                                                       for (const auto& [x, y] :
                                                            {std::pair{area.x + area.width + 1, area.y + 10},
                                                             std::pair{area.x + 10, area.y - 1},
                                                             std::pair{area.x + 10, area.y + area.height + 1}}) {
                                                           menu->OnMouseDrag(x, y);
                                                           // The second call is a sideways move of one pixel,
                                                           // which would start a swing if the area were not
                                                           // checked.
                                                           menu->OnMouseDrag(x + 1, y);
                                                       }
                                                       EXPECT_FALSE(menu->logoSwinging);
                                                       EXPECT_EQ(CMainMenu::dragStartX, 0);

                                                       // Pressed inside the area, moved one pixel left: a swing that
                                                       // goes negative first.
                                                       const int x = area.x + area.width;
                                                       const int y = area.y + area.height / 2;
                                                       // The whole gesture goes through the manager, as
                                                       // real input would. The first drag stays on the
                                                       // press point and the second is one pixel to the
                                                       // left, so the sideways difference is -1 and its
                                                       // sign picks the direction.
                                                       app->widgetManager->HandleMouseDown(x, y, 1);
                                                       app->widgetManager->HandleMouseDrag(x, y);
                                                       app->widgetManager->HandleMouseDrag(x - 1, y);
                                                       app->widgetManager->HandleMouseUp(x - 1, y, 1);
                                                       // The loop below would end at once without a swing,
                                                       // so the test stops here if none has begun.
                                                       ASSERT_TRUE(menu->logoSwinging);
                                                       EXPECT_FALSE(menu->logoTurningPositive);
                                                       // The start is back at 0 after the gesture, so the
                                                       // next drag does not measure from this one.
                                                       EXPECT_EQ(CMainMenu::dragStartX, 0);

                                                       // One call is one step of the swing: the angle goes
                                                       // from 0 to -0.001.
                                                       menu->SwingLogo();
                                                       EXPECT_NEAR(menu->logoAngle, -0.001f, 1e-6);
                                                       float lowest = 0;
                                                       float highest = 0;
                                                       int turns = 0;
                                                       bool direction = menu->logoTurningPositive;
                                                       // The count begins at 1 for the step already taken.
                                                       // The limit of 5000 ends the loop if the swing does
                                                       // not settle, and the check after it then fails.
                                                       int steps = 1;
                                                       for (; menu->logoSwinging && steps < 5000; ++steps) {
                                                           menu->SwingLogo();
                                                           lowest = std::min(lowest, menu->logoAngle);
                                                           highest = std::max(highest, menu->logoAngle);
                                                           // The comparison adds 1 when the direction differs
                                                           // from the step before, so this counts reversals and
                                                           // not steps.
                                                           turns += menu->logoTurningPositive != direction;
                                                           direction = menu->logoTurningPositive;
                                                       }
                                                       EXPECT_FALSE(menu->logoSwinging);
                                                       // The rest angle is compared exactly: a settled logo
                                                       // must be at 0 and not merely close to it. The two
                                                       // limits are static and must be cleared as well, or
                                                       // they would carry over into the next swing.
                                                       EXPECT_EQ(menu->logoAngle, 0.0f);
                                                       EXPECT_EQ(CMainMenu::swingLimitPositive, 0.0f);
                                                       EXPECT_EQ(CMainMenu::swingLimitNegative, 0.0f);
                                                       // The drag to the left makes the first half swing
                                                       // the negative one, so it is the widest at 0.05; the
                                                       // positive side then reaches 0.05 - 0.01 = 0.04 at
                                                       // most.
                                                       EXPECT_NEAR(lowest, -0.05f, 1e-6);
                                                       EXPECT_NEAR(highest, 0.04f, 1e-4);
                                                       // Each half swing 0.01 shorter: about five turns each way.
                                                       EXPECT_GE(turns, 8);
                                                       EXPECT_LE(turns, 12);
                                                   }}}));
}

TEST_F(MainMenu, TheGreetingNamesThePlayerWithinItsLimit)
{
    WriteProfileFile("Player", {});
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenMainMenu), {Showing(Lumo::kScreenMainMenu), [&] {
                                                       CMainMenu* menu = Menu(app);
                                                       // The text may be null, and a std::string must not
                                                       // be made from a null pointer, so an empty one takes
                                                       // its place. The expected line is then just ",
                                                       // Player".
                                                       const std::string welcome =
                                                           menu->welcomeText ? menu->welcomeText : "";
                                                       EXPECT_EQ(std::string(menu->welcomeLine), welcome + ", Player");
                                                       // The menu keeps only a pointer to these characters,
                                                       // so the string has to live until the pointer is
                                                       // replaced below.
                                                       const std::string longText(200, 'w');
                                                       menu->welcomeText = longText.c_str();
                                                       menu->RefreshWelcome();
                                                       // The greeting would be 200 + 8 = 208 characters; it
                                                       // is cut to 63, which with the closing zero makes
                                                       // 64.
                                                       EXPECT_EQ(std::strlen(menu->welcomeLine), 63u);
                                                       // The long string ends with this lambda while the
                                                       // menu lives on, so the menu must not keep pointing
                                                       // into it.
                                                       menu->welcomeText = nullptr;
                                                   }}}));
    // The second half needs a new start without a player. The file is removed only after the first
    // application is gone, so it stays absent for the next start.
    delete app;
    app = nullptr;
    std::filesystem::remove("profile.dat");
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenMainMenu), {Showing(Lumo::kScreenMainMenu), [&] {
                                                       CMainMenu* menu = Menu(app);
                                                       // Without a player the line is the welcome text
                                                       // alone, with no comma. Null is turned into an empty
                                                       // string because EXPECT_STREQ treats the two as
                                                       // different.
                                                       EXPECT_STREQ(menu->welcomeLine,
                                                                    menu->welcomeText ? menu->welcomeText : "");
                                                       // The name dialog was asked for once, on the first update.
                                                       EXPECT_FALSE(menu->firstPlayer);
                                                   }}}));
}

}  // namespace
}  // namespace LumoTest
