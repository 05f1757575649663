// The help page over the generated set: where "ok" leads by where the page was opened
// from, the "do not show" box and the profile flag, and its three demonstrations run
// update by update with fixed seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MenuHarness.h"
#include "support/Golden.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/StageImages.h"
#include "game/core/GameUtilities.h"
#include "game/core/Profiles.h"
#include "game/help/HelpScreen.h"
#include "game/menus/OptionsDialogs.h"
#include "game/stage/Game.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"

namespace LumoTest {
namespace {

using Lumo::CHelpMenu;

// Every test hands Run a list of steps, each a condition to wait for and an action to take once it
// holds. The fixture adds the real help page's maker to the menu harness, a profile for the box to
// work on, and a way to make a seeded page that only the test updates.
class HelpScreen : public MenuHarness {
protected:
    void SetUp() override
    {
        // The base set-up may skip the test, and a skip inside it returns from that function only,
        // so the flag has to be asked before anything more is registered.
        MenuHarness::SetUp();
        if (IsSkipped())
            return;
        Lumo::RegisterHelpScreen();
    }
    void TearDown() override
    {
        // The stand-in stage is the test's.
        if (app)
            app->screens[Lumo::kScreenStage] = nullptr;
        // Takes back what SetUp registered. GoogleTest runs TearDown after a skipped set-up too,
        // so this may run with no maker registered.
        Lumo::RegisterScreenMaker(Lumo::kScreenHelp, nullptr);
        MenuHarness::TearDown();
    }
    // Goes through the profile file and not straight to the global, so the flag a test asks for
    // has been written and read back before a page sees it.
    void LoadAnn(bool noHelpScreen = false)
    {
        AdventureProfile profile;
        profile.noHelpScreen = noHelpScreen;
        WriteProfileFile("Ann", profile);
        Lumo::LoadProfiles("profile.dat");
        // An ASSERT returns from this helper only: the test is marked as failed, but the calling
        // step goes on.
        ASSERT_NE(Lumo::gProfiles.current, nullptr);
    }
    // Looked up afresh on each call, because the slot is empty before the page opens and again
    // after it closes. Gives null when there is no page or the screen is of another type.
    CHelpMenu* Help() const { return dynamic_cast<CHelpMenu*>(app->screens[Lumo::kScreenHelp]); }
    // A page of its own, not in the tree, with the generators seeded: its demos run
    // when the test updates it.
    static std::unique_ptr<CHelpMenu> SeededPage(uint32_t seed)
    {
        // Both generators are seeded before the page is made, so that whatever the constructor
        // draws from them is repeatable as well as what the updates draw.
        Lumo::RandomSeed(seed);
        Lumo::SetGameRandomSeed(seed);
        return std::make_unique<CHelpMenu>("help", CHelpMenu::kFromMainMenu);
    }
    // A step ready after `n` more updates.
    static std::function<bool()> After(int n)
    {
        // The count is shared because a std::function may be copied with its step, and copies must
        // count down together. After(2) starts at 3: the first two calls leave 2 and 1 and answer
        // false, the third leaves 0 and answers true, as does every later call.
        auto left = std::make_shared<int>(n + 1);
        return [left] { return --*left <= 0; };
    }
    // Lives as long as the fixture. The test that puts it in the screen slot and the widget tree
    // also has to take it out of the tree, while TearDown empties the slot.
    StandInLevel stage;
};

// The whole list of steps is built before the first one runs. The cases share one app and run in
// order, so each starts from the screens the one before it left behind.
TEST_F(HelpScreen, OkLeadsOnByWhereThePageWasOpenedFrom)
{
    struct Case {
        const char* what;
        // Handed to the page as it opens, and what its "ok" button decides by.
        int param;
        int newGames;  // levels started through the new-game starter
    };
    const Case cases[] = {
        {"from the main menu", CHelpMenu::kFromMainMenu, 0},
        {"before an adventure (the story pages)", 0, 1},
        {"from the in-game menu", CHelpMenu::kFromGameMenu, 0},
    };
    // Still null while the steps are built and filled in by one of them, which is why the later
    // steps capture it by reference.
    Lumo::CDialogGameMenu* menu = nullptr;
    std::vector<Step> steps;
    // The profile and the starter must be in place before any page opens, since "ok" in the story
    // case starts a level through that starter.
    steps.push_back({Showing(Lumo::kScreenLoading), [&] {
                         LoadAnn();
                         Lumo::RegisterNewGameStarter(StandInStarters::Start);
                     }});
    for (const Case& c : cases) {
        if (c.param == CHelpMenu::kFromGameMenu) {
            // The stage plays under its open menu, whose "help" brings the page.
            steps.push_back({[this] { return app->fade->state == Lumo::CFade::kFinished; },
                             [&] {
                                 // Zeroed for each case, so that the count checked at its end
                                 // holds only the levels that case started.
                                 StandInStarters::calls = 0;
                                 // The stage goes both into the screen slot, where the app looks
                                 // for it, and into the widget tree, where it is updated and
                                 // drawn.
                                 app->screens[Lumo::kScreenStage] = &stage;
                                 app->widgetManager->AddChild(&stage);
                                 menu = Lumo::OpenGameMenu(app, &stage);
                             }});
            // Waits until the menu has faded in fully before its button is clicked. The condition
            // reads the pointer which the step before has set.
            steps.push_back({[&] { return menu->dialogAlpha == 255; },
                             [&] {
                                 auto* help = dynamic_cast<Lumo::ButtonWidget*>(
                                     menu->FindControl(Lumo::COptionsDialogBase::kHelp));
                                 // Ends this action only, so a missing button is reported here and
                                 // not followed through a null pointer.
                                 ASSERT_NE(help, nullptr);
                                 EnsureClickable(help);
                                 ClickCentre(help);
                             }});
        } else {
            // Waits for the last case's fade to finish before a new one is begun. The case is
            // copied into the action, which runs long after the loop has moved on.
            steps.push_back({[this] { return app->fade->state == Lumo::CFade::kFinished; },
                             [this, c] {
                                 StandInStarters::calls = 0;
                                 // The story case leaves from the main menu, which the case before
                                 // it has just opened; the main menu case leaves from the loading
                                 // screen that the first step waited for.
                                 const int from = c.param == 0 ? Lumo::kScreenMainMenu : Lumo::kScreenLoading;
                                 // Opens the screen to leave from if it is not there. The first
                                 // argument is the screen to open, the second the one to close,
                                 // with -1 for none.
                                 if (!app->screens[from])
                                     app->SwitchScreen(from, -1, 0);
                                 app->FadeToScreen(Lumo::kScreenHelp, from, c.param);
                             }});
        }
        steps.push_back({Showing(Lumo::kScreenHelp), [this, c] {
                             // The same lines serve all three cases, so a failure needs the case's
                             // name beside it.
                             SCOPED_TRACE(c.what);
                             CHelpMenu* help = Help();
                             ASSERT_NE(help, nullptr);
                             // The value given to the fade has to arrive in the page, as the rest
                             // of the case depends on it.
                             EXPECT_EQ(help->param, c.param);
                             // The page has the keys while it shows.
                             EXPECT_EQ(app->widgetManager->focusWidget, help);
                             EnsureClickable(help->button);
                             ClickCentre(help->button);
                             // Checked straight after the click, with no update between: the
                             // button itself starts the fade away from the page.
                             EXPECT_EQ(app->fade->from, Lumo::kScreenHelp);
                         }});
        // By the end of the fade the page must be gone from its slot, and what stands in its place
        // depends on the case.
        steps.push_back({[this] { return app->fade->state == Lumo::CFade::kFinished; },
                         [&, c] {
                             SCOPED_TRACE(c.what);
                             EXPECT_EQ(app->screens[Lumo::kScreenHelp], nullptr);
                             // Only the story case goes through the new-game starter, and exactly
                             // once; the other two must leave the count at 0.
                             EXPECT_EQ(StandInStarters::calls, c.newGames);
                             if (c.param == CHelpMenu::kFromMainMenu) {
                                 EXPECT_NE(app->screens[Lumo::kScreenMainMenu], nullptr);
                             } else if (c.param == 0) {
                                 EXPECT_NE(app->screens[Lumo::kScreenStage], nullptr);
                                 EXPECT_EQ(app->screens[Lumo::kScreenMainMenu], nullptr);
                                 // The new level has the keys (Escape, typed words).
                                 EXPECT_EQ(app->widgetManager->focusWidget, app->screens[Lumo::kScreenStage]);
                                 // The next case opens the page over the main menu again.
                                 app->SwitchScreen(-1, Lumo::kScreenStage, 0);
                             } else {
                                 // The stage shows again under its menu, which has the keys:
                                 // Escape closes it.
                                 EXPECT_EQ(app->screens[Lumo::kScreenStage], &stage);
                                 // The very same dialog as before: the menu stayed open behind the
                                 // help page and was not made anew.
                                 EXPECT_EQ(app->FindDialog(Lumo::kDialogGameMenu), menu);
                                 EXPECT_EQ(app->widgetManager->focusWidget, menu);
                                 // 27 is the character code of Escape. It is sent to the widget
                                 // manager, not to the menu, so it arrives only if the focus is
                                 // right.
                                 app->widgetManager->HandleChar(27);
                                 // Closing begins at once, but the dialog stays listed for a
                                 // while, which is why the last step waits for it to disappear.
                                 EXPECT_EQ(menu->closing, 1);
                             }
                         }});
    }
    // The stage is taken out of the tree only when the menu that was opened over it has gone.
    steps.push_back({[this] { return app->FindDialog(Lumo::kDialogGameMenu) == nullptr; },
                     [this] { app->widgetManager->RemoveChild(&stage); }});
    ASSERT_TRUE(Run(steps));
}

// Checks both directions: a click writes the flag with no update needed, and an update copies the
// flag back into the box.
TEST_F(HelpScreen, DontShowSetsTheProfileFlagAtOnceAndFollowsIt)
{
    ASSERT_TRUE(Run({
        {Showing(Lumo::kScreenLoading),
         [&] {
             // Loaded with the flag set, and before the page is opened, so that the box has a
             // state other than the default to start from.
             LoadAnn(true);
             app->FadeToScreen(Lumo::kScreenHelp, Lumo::kScreenLoading, CHelpMenu::kFromMainMenu);
         }},
        {Showing(Lumo::kScreenHelp),
         [&] {
             Lumo::Checkbox* box = Help()->dontShowBox;
             ASSERT_NE(box, nullptr);
             // The box starts as the profile says.
             EXPECT_TRUE(box->checked);
             EnsureClickable(box);
             // Only the difference is compared, as the sound count may already hold earlier button
             // presses.
             const int before = app->SoundCount(Lumo::SOUND_BUTTON);
             ClickCentre(box);
             // The box starts checked, so the first click clears the flag to 0 and the second sets
             // it to 1 again, each with one button sound.
             EXPECT_EQ(Lumo::gProfiles.current->noHelpScreen, 0);
             ClickCentre(box);
             EXPECT_EQ(Lumo::gProfiles.current->noHelpScreen, 1);
             EXPECT_EQ(app->SoundCount(Lumo::SOUND_BUTTON), before + 2);
             // Changed elsewhere, the flag is shown at the next update.
             Lumo::gProfiles.current->noHelpScreen = 0;
         }},
        {After(2),
         [&] {
             // The box was left checked by the second click, so only an update that reads the
             // profile can have cleared it.
             EXPECT_FALSE(Help()->dontShowBox->checked);
             // Without a player the box changes nothing and shows unchecked.
             Lumo::ProfileRecord* ann = Lumo::gProfiles.current;
             // The record itself stays where it is; only the pointer to the current player is
             // taken away, and it is put back below.
             Lumo::gProfiles.current = nullptr;
             ClickCentre(Help()->dontShowBox);
             // Called by hand, because the effect has to be seen while there is still no player.
             Help()->Update();
             EXPECT_FALSE(Help()->dontShowBox->checked);
             Lumo::gProfiles.current = ann;
             // The click made without a player must not have reached the record that was current
             // before.
             EXPECT_EQ(ann->noHelpScreen, 0);
         }},
    }));
}

// Bird 0 is the shot and birds 1 to 7 stand in the row from left to right, 42 apart from x 482.
// The shot replaces bird 4, so birds 3, 0, 5 and 6 form a run of colour 2; once they burst, bird 7
// closes up to birds 1 and 2 for a run of colour 3.
TEST_F(HelpScreen, RowDemoKnocksOneBirdOutAndBurstsTwoRunsThenStartsAgain)
{
    ASSERT_TRUE(Run({{Showing(Lumo::kScreenLoading), [&] {
                          // The page is outside the widget tree, so the loop below is the only
                          // thing that updates it and all its updates fit into a single step.
                          auto page = SeededPage(7);
                          CHelpMenu& p = *page;
                          // The order matters for the events below: the shot and birds 3, 5 and 6
                          // share colour 2, bird 4 alone has colour 4, and birds 1, 2 and 7 share
                          // colour 3.
                          const std::vector<int> colours = {2, 3, 3, 2, 4, 2, 2, 3};
                          for (int i = 0; i < CHelpMenu::kRowBirds; ++i) {
                              EXPECT_EQ(p.row[i].colour, colours[static_cast<size_t>(i)]) << i;
                              EXPECT_EQ(p.row[i].alpha, 0);
                          }
                          EXPECT_EQ(p.row[0].state, CHelpMenu::kRising);
                          // The shot starts 6 to the right of bird 4, which stands at 482 + 3 * 42
                          // = 608, so after the hit it has to slide sideways into the place.
                          EXPECT_FLOAT_EQ(p.row[0].x, 614.0f);
                          EXPECT_FLOAT_EQ(p.row[0].y, 170.0f);
                          // The update at which each event was first seen.
                          int shown = -1, knocked = -1, firstRun = -1, secondRun = -1, restarted = -1;
                          float fadingY = 0.0f;
                          // The limit ends the loop if the demonstration never starts again. An
                          // event not seen keeps its -1 and fails the comparisons after the loop.
                          for (int n = 1; n <= 2000 && restarted < 0; ++n) {
                              // Both heights are taken before the update, to tell whether it moved
                              // the bird.
                              const float shotY = p.row[0].y;
                              const float knockedY = p.row[4].y;
                              p.Update();
                              if (shown < 0) {
                                  // Nobody moves before the row has faded in.
                                  EXPECT_FLOAT_EQ(p.row[0].y, shotY) << n;
                                  if (p.row[0].alpha == 255)
                                      shown = n;
                              }
                              // The hit changes both birds in the same update: bird 4 begins to
                              // fall as the shot turns towards the x that bird 4 had.
                              if (knocked < 0 && p.row[4].state == CHelpMenu::kFalling) {
                                  knocked = n;
                                  EXPECT_EQ(p.row[0].state, CHelpMenu::kToTarget);
                                  EXPECT_FLOAT_EQ(p.row[0].slideX, 608.0f);
                              }
                              if (firstRun < 0 && p.row[0].state == CHelpMenu::kGone) {
                                  firstRun = n;
                                  // The shot stands where the knocked-out bird stood.
                                  EXPECT_FLOAT_EQ(p.row[0].x, 608.0f);
                                  EXPECT_FLOAT_EQ(p.row[0].y, 70.0f);
                                  // The shot counts as a neighbour by its place in the row, not by
                                  // its index: it bursts with bird 3 on its left and birds 5 and 6
                                  // on its right.
                                  for (int i : {0, 3, 5, 6})
                                      EXPECT_EQ(p.row[i].state, CHelpMenu::kGone) << i;
                                  for (int i : {1, 2, 7})
                                      EXPECT_EQ(p.row[i].state, CHelpMenu::kInRow) << i;
                                  // The bird beyond the gap starts moving left in the same update
                                  // as the burst.
                                  EXPECT_FLOAT_EQ(p.row[7].speed, -1.2f);
                              }
                              if (secondRun < 0 && firstRun > 0 && p.row[7].state == CHelpMenu::kGone) {
                                  secondRun = n;
                                  // Bird 7 has to come within one spacing of bird 2 before the
                                  // second run bursts. Bird 2 stands at 524, so the limit is 566:
                                  // from 734 that is 168 to travel, about 140 updates at 1.2 each.
                                  EXPECT_LT(p.row[7].x, p.row[2].x + 42.0f);
                                  for (int i : {1, 2})
                                      EXPECT_EQ(p.row[i].state, CHelpMenu::kGone) << i;
                              }
                              // The knocked-out bird keeps falling while it fades.
                              if (p.row[4].state == CHelpMenu::kGone && p.row[4].alpha > 0 && p.row[4].alpha < 255) {
                                  EXPECT_GT(p.row[4].y, knockedY) << n;
                                  // Keeps the last height seen during the fade. The row is at 70,
                                  // so the check for more than 120 after the loop asks for a fall
                                  // of over 50.
                                  fadingY = p.row[4].y;
                              }
                              // The pause is at its full length only in the update that lays the
                              // row out again, which makes it the sign of the restart.
                              if (p.rowPause == CHelpMenu::kDemoPause)
                                  restarted = n;
                          }
                          // Each event must come strictly after the one before it, so these five
                          // checks prove both the order and that none was missed.
                          EXPECT_GT(shown, 0);
                          EXPECT_GT(knocked, shown);
                          EXPECT_GT(firstRun, knocked);
                          EXPECT_GT(secondRun, firstRun);
                          EXPECT_GT(restarted, secondRun);
                          EXPECT_GT(fadingY, 120.0f);
                          // The row is laid out again and waits out its pause unseen.
                          EXPECT_EQ(p.row[0].state, CHelpMenu::kRising);
                          EXPECT_FLOAT_EQ(p.row[7].x, 734.0f);
                          // The alpha is read before each update and is still 0 before the last
                          // one. That last update ends the pause and already begins the fade,
                          // hence 5 directly after the loop.
                          for (int n = 0; n < CHelpMenu::kDemoPause; ++n) {
                              EXPECT_EQ(p.row[0].alpha, 0);
                              p.Update();
                          }
                          EXPECT_EQ(p.rowPause, 0);
                          EXPECT_EQ(p.row[0].alpha, 5);
                      }}}));
}

// Each event adds a letter: F when the gun begins to fire, S when the shot leaves it, W when it
// swaps its two birds. Changes are found by comparing the state before an update with the state
// after it.
TEST_F(HelpScreen, GunDemoDrivesFiresAtTheRightTurnAndSwapsAtTheLeft)
{
    ASSERT_TRUE(Run({{Showing(Lumo::kScreenLoading), [&] {
                          auto page = SeededPage(11);
                          CHelpMenu& p = *page;
                          Lumo::CGun& gun = p.drivingGun;
                          EXPECT_FLOAT_EQ(gun.x, 190.0f);
                          // The counts at the end must hold only what the loop caused.
                          app->sounds.clear();
                          std::string events;
                          int shots = 0, outs = 0;
                          for (int n = 1; n <= 1200; ++n) {
                              const float x = gun.x;
                              const bool wasFiring = gun.firing != 0;
                              const int shotState = p.shot.state;
                              const int current = gun.current.colour;
                              p.Update();
                              if (!wasFiring && gun.firing) {
                                  events += 'F';
                                  // The position before the update is tested: the gun fires once
                                  // it has passed 270, and 1.1 is allowed for the step that took
                                  // it past.
                                  EXPECT_GT(x, 270.0f);
                                  EXPECT_LE(x, 271.1f);
                              }
                              if (wasFiring) {
                                  EXPECT_FLOAT_EQ(gun.x, x) << "the gun stands while it fires";
                              }
                              if (p.shot.state == CHelpMenu::kRising && shotState != CHelpMenu::kRising) {
                                  events += 'S';
                                  ++shots;
                                  // The shot takes the colour that was loaded before this update,
                                  // since the gun has moved its next bird up by now.
                                  EXPECT_EQ(p.shot.colour, current);
                                  // Lifted 20 on each of the four rows before it left.
                                  EXPECT_FLOAT_EQ(p.shot.y, 150.0f - 2.0f - 80.0f);
                                  // A swap at the left leaves 4 loaded and 2 waiting. The next
                                  // shot carries off the 4, the 2 moves up and a new 4 waits
                                  // behind it, so the pair is the same after each shot.
                                  EXPECT_EQ(gun.current.colour, 2);
                                  EXPECT_EQ(gun.next.colour, 4);
                                  // The bird that moved up starts at no size and has to grow to 1
                                  // before the firing ends, as checked further down.
                                  EXPECT_EQ(gun.current.targetScaleX, 0.0f);
                              }
                              if (shotState == CHelpMenu::kRising && p.shot.state == CHelpMenu::kGone)
                                  ++outs;
                              // Firing changes the loaded colour too, so only a change in an
                              // update that began without firing counts as a swap.
                              if (gun.current.colour != current && !wasFiring) {
                                  events += 'W';
                                  EXPECT_LT(x, 110.0f);
                                  EXPECT_EQ(gun.current.colour, 4);
                                  EXPECT_EQ(gun.next.colour, 2);
                              }
                              if (!gun.firing) {
                                  EXPECT_EQ(gun.current.targetScaleX, 1.0f) << "grown back before it drives";
                                  // The frame follows from the position, so it runs backwards as
                                  // the gun drives right and stays within 1 to 9. At x 190 the
                                  // remainder is 1 and the frame 8; at 198 the remainder is 0 and
                                  // the frame 9.
                                  EXPECT_EQ(gun.baseFrame, 9 - static_cast<int>(gun.x) % 9);
                              }
                          }
                          // Two full rounds and the start of a third. With fewer events the string
                          // is shorter and the comparison fails.
                          EXPECT_EQ(events.substr(0, 7), "FSWFSWF");
                          EXPECT_EQ(app->SoundCount(Lumo::SOUND_SHOT), shots);
                          EXPECT_EQ(app->SoundCount(Lumo::SOUND_OUT_SCREEN), outs);
                          EXPECT_EQ(app->SoundCount(Lumo::SOUND_SWAP),
                                    static_cast<int>(std::count(events.begin(), events.end(), 'W')));
                          // The last shot may still be rising when the loop ends, so one may be
                          // missing from those that left the screen.
                          EXPECT_GE(outs, shots - 1);
                      }}}));
}

// Opened from the in-game menu the page runs over a stage, through which the gun's
// swap sounds; each swap is heard once, with a stage or without.
TEST_F(HelpScreen, GunDemoSoundsEachSwapOnceWithOrWithoutAStage)
{
    ASSERT_TRUE(Run({{Showing(Lumo::kScreenLoading), [&] {
                          for (bool overStage : {false, true}) {
                              SCOPED_TRACE(overStage ? "over a stage" : "from the main menu");
                              std::unique_ptr<Lumo::CGame> game;
                              if (overStage) {
                                  game = std::make_unique<Lumo::CGame>("game_st");
                                  // Set before the page is made, so the stage is there for the
                                  // whole life of the page and its guns.
                                  Lumo::gCurrentGame = game.get();
                              }
                              auto page = SeededPage(11);
                              Lumo::CGun& gun = page->drivingGun;
                              app->sounds.clear();
                              int swaps = 0;
                              for (int n = 1; n <= 1200; ++n) {
                                  const bool wasFiring = gun.firing != 0;
                                  const int current = gun.current.colour;
                                  page->Update();
                                  // A change of colour while firing is the next bird moving up,
                                  // not a swap, and is left out.
                                  swaps += gun.current.colour != current && !wasFiring ? 1 : 0;
                              }
                              // Without this the equality below would also hold for a gun that
                              // never swapped and made no sound.
                              EXPECT_GE(swaps, 2);
                              EXPECT_EQ(app->SoundCount(Lumo::SOUND_SWAP), swaps);
                              // The page goes before the game it ran over, and the global is
                              // cleared so that nothing later finds a destroyed game through it.
                              page.reset();
                              game.reset();
                              Lumo::gCurrentGame = nullptr;
                          }
                      }}}));
}

// An item appears at a random place, waits until it is fully shown and then falls while the gun
// drives under it. A catch empties the item and starts the pause before the next one.
TEST_F(HelpScreen, CatchDemoTheGunFollowsAnItemThatFallsOnlyOnceFullyShown)
{
    ASSERT_TRUE(Run({{Showing(Lumo::kScreenLoading), [&] {
                          // Two pages with one seed see the same items.
                          std::vector<std::pair<float, int>> seen[2];
                          for (auto& items : seen) {
                              auto page = SeededPage(23);
                              CHelpMenu& p = *page;
                              Lumo::CGun& gun = p.catchingGun;
                              int catches = 0;
                              for (int n = 1; n <= 1500; ++n) {
                                  const float itemY = p.item.y;
                                  const int alpha = p.item.alpha;
                                  const float gunX = gun.x;
                                  const int state = p.item.state;
                                  p.Update();
                                  if (state == CHelpMenu::kGone && p.item.state == CHelpMenu::kRising) {
                                      // Recorded once for each item as it appears. The last entry
                                      // also tells the catch check where the gun should be.
                                      items.emplace_back(p.item.x, p.item.kind);
                                      EXPECT_GE(p.item.x, 460.0f);
                                      EXPECT_LT(p.item.x, 760.0f);
                                      EXPECT_GE(p.item.kind, 0);
                                      EXPECT_LE(p.item.kind, 8);
                                      EXPECT_FLOAT_EQ(p.item.y, 290.0f);
                                      EXPECT_EQ(p.catchPause, 0);
                                  }
                                  // Uses the alpha from before the update, so the update that
                                  // completes the fade must not move the item either.
                                  if (state == CHelpMenu::kRising && alpha < 255) {
                                      EXPECT_FLOAT_EQ(p.item.y, itemY) << "it falls only once fully shown";
                                  }
                                  // Limits the gun's speed in either direction; the small addition
                                  // allows for float rounding. Crossing the whole range of 300
                                  // takes about 84 updates at that speed.
                                  EXPECT_LE(std::abs(gun.x - gunX), 3.6f + 1e-4f);
                                  if (state == CHelpMenu::kRising && p.item.state == CHelpMenu::kGone) {
                                      ++catches;
                                      EXPECT_EQ(p.catchPause, CHelpMenu::kDemoPause);
                                      EXPECT_EQ(p.item.alpha, 0);
                                      // The gun must have arrived exactly at the item's x, not
                                      // merely near it.
                                      EXPECT_FLOAT_EQ(gun.x, items.back().first) << "caught under the gun";
                                      // The catch comes only when the item has fallen past 406,
                                      // more than 100 below the 290 where it appeared.
                                      EXPECT_GT(p.item.y, 438.0f - 32.0f);
                                  }
                              }
                              EXPECT_GE(catches, 3);
                          }
                          // Compares every item's place and kind in order, so a random draw that
                          // does not come from the two seeded generators would show up here.
                          EXPECT_EQ(seen[0], seen[1]);
                      }}}));
}

// Looks for drawn pixels inside small boxes and compares no pictures, so it does not depend on how
// the set's images look.
TEST_F(HelpScreen, DrawsTheDemosAtTheirPlacesAndNoTitle)
{
    ASSERT_TRUE(
        Run({{Showing(Lumo::kScreenLoading), [&] {
                  // The skip returns from this action only and marks the test as skipped.
                  if (!Lumo::gStageImageRefs.birdW[2] || !Lumo::gStageImageRefs.gunBasis[2])
                      GTEST_SKIP() << "the set lacks the birds' or guns' pictures";
                  auto page = SeededPage(3);
                  CHelpMenu& p = *page;
                  // Gives the row and the item time to become visible; the checks below need both
                  // on the screen.
                  for (int n = 0; n < 60; ++n)
                      p.Update();
                  // Only the page's own drawing, on an empty window.
                  Lumo::MemoryImage* back = Lumo::gStageImageRefs.back;
                  // With the background drawn every box would hold ink and the checks for
                  // emptiness could not work. The pointer is shared by all pages, so it is kept
                  // and put back at the end.
                  Lumo::gStageImageRefs.back = nullptr;
                  p.tutorial = nullptr;
                  auto draw = [&] {
                      Lumo::MemoryImage window;
                      window.Create(800, 600);
                      // Every pixel starts with alpha 0, which lets a drawn pixel be told by its
                      // alpha alone, even when it is black.
                      std::fill(window.GetPixels(), window.GetPixels() + 800 * 600, 0u);
                      window.MarkBitsChanged();
                      Lumo::Graphics g(&window);
                      p.Draw(&g);
                      // Copied out because the window is gone once the lambda returns.
                      std::vector<uint32_t> pixels(window.GetPixels(), window.GetPixels() + 800 * 600);
                      return pixels;
                  };
                  auto inked = [](const std::vector<uint32_t>& pixels, int x, int y, int w, int h) {
                      // The box is cut to the window, so an item near the edge cannot lead to a
                      // read outside the pixels.
                      for (int py = std::max(0, y); py < std::min(600, y + h); ++py)
                          for (int px = std::max(0, x); px < std::min(800, x + w); ++px)
                              if (pixels[static_cast<size_t>(py * 800 + px)] >> 24)
                                  return true;
                      return false;
                  };
                  const auto shown = draw();
                  Lumo::Rect title;
                  p.GetRect(title, "titul");
                  EXPECT_FALSE(inked(shown, title.x, title.y, title.width, title.height));
                  // A text of several lines keeps the font's line spacing.
                  const Lumo::Rect& words = p.stringRects[1];
                  int top = -1, bottom = -1;
                  // Tests one line of pixels at a time: top keeps the first line with ink and
                  // bottom the last.
                  for (int y = words.y; y < words.y + words.height; ++y)
                      if (inked(shown, words.x, y, words.width, 1)) {
                          top = top < 0 ? y : top;
                          bottom = y;
                      }
                  ASSERT_NE(Lumo::FONT_TUTORIAL, nullptr);
                  // Lines drawn over each other would span about one line's height; more than two
                  // heights needs the text to be spread over several lines.
                  EXPECT_GT(bottom - top, 2 * Lumo::FONT_TUTORIAL->Height());
                  // The row (x 482 to 734 on y 70), both guns, the falling item.
                  EXPECT_TRUE(inked(shown, 472, 60, 20, 20));
                  EXPECT_TRUE(inked(shown, 724, 60, 20, 20));
                  EXPECT_TRUE(inked(shown, static_cast<int>(p.drivingGun.x) - 10, 140, 20, 20));
                  EXPECT_TRUE(inked(shown, 600, 430, 20, 20));
                  EXPECT_TRUE(inked(shown, static_cast<int>(p.item.x) - 5, static_cast<int>(p.item.y) - 5, 10, 10));
                  // Paused demos are not drawn; the guns stay.
                  p.rowPause = p.catchPause = CHelpMenu::kDemoPause;
                  const auto paused = draw();
                  EXPECT_FALSE(inked(paused, 472, 60, 20, 20));
                  EXPECT_FALSE(inked(paused, 724, 60, 20, 20));
                  EXPECT_FALSE(inked(paused, static_cast<int>(p.item.x) - 5, static_cast<int>(p.item.y) - 5, 10, 10));
                  EXPECT_TRUE(inked(paused, 600, 430, 20, 20));
                  Lumo::gStageImageRefs.back = back;
              }}}));
}

}  // namespace
// The row demonstration as a new player sees it: the shot of colour 2 rises into the
// one bird of colour 4 that stands between birds of colour 2, knocks it out and takes
// its place; then the three birds of colour 2 round it and the shot burst. Two frames
// of the row's pane, drawn with the set's pictures, compared with their goldens
// (LUMO_REGENERATE_GOLDEN=1 rewrites them, after they have been looked at).
TEST_F(HelpScreen, RowDemoPicturesShowTheShotTakingTheOddBirdsPlace)
{
    ASSERT_TRUE(Run({{Showing(Lumo::kScreenLoading), [&] {
                          if (!Lumo::gStageImageRefs.birdW[2] || !Lumo::gStageImageRefs.back)
                              GTEST_SKIP() << "the set lacks the birds' pictures";
                          auto page = SeededPage(11);
                          CHelpMenu& p = *page;
                          // The pane of the row: x 400 to 774, y 28 to 204.
                          constexpr int kX = 400, kY = 28, kW = 374, kH = 176;
                          // Draws the page as it stands and compares only the row's pane, so
                          // changes elsewhere on the page do not touch these goldens.
                          auto check = [&](const std::string& name) {
                              Lumo::MemoryImage window;
                              window.Create(800, 600);
                              // Opaque black here, not transparent, so the picture is compared on
                              // a solid ground.
                              std::fill(window.GetPixels(), window.GetPixels() + 800 * 600, 0xFF000000u);
                              window.MarkBitsChanged();
                              Lumo::Graphics g(&window);
                              p.Draw(&g);
                              std::vector<uint32_t> pane(static_cast<size_t>(kW * kH));
                              // Copies the pane line by line out of the window's 800-wide rows;
                              // its first pixel is number 28 * 800 + 400 = 22800.
                              for (int y = 0; y < kH; ++y)
                                  for (int x = 0; x < kW; ++x)
                                      pane[static_cast<size_t>(y * kW + x)] = window.GetPixels()[(kY + y) * 800 + kX + x];
                              EXPECT_TRUE(MatchesGolden("menus/" + name, pane.data(), kW, kH)) << name;
                          };
                          // Counts through both waiting loops, so the two together have about 2000
                          // updates before they give up.
                          int n = 0;
                          // The shot has knocked the odd bird out and slides into its place.
                          while (p.row[0].state != CHelpMenu::kToTarget && n++ < 2000)
                              p.Update();
                          // Stops here if the first wait ran out, as the pictures would then show
                          // some other moment.
                          ASSERT_EQ(p.row[4].state, CHelpMenu::kFalling);
                          // A few updates on, the shot is on its way and the odd bird is falling,
                          // so the two can be told apart in the picture.
                          for (int i = 0; i < 3; ++i)
                              p.Update();
                          // The goldens show these colours, so a different row is reported as such
                          // before the pictures are compared.
                          EXPECT_EQ(p.row[0].colour, 2);
                          EXPECT_EQ(p.row[4].colour, 4);
                          for (int i : {3, 5, 6})
                              EXPECT_EQ(p.row[i].colour, 2) << i;
                          check("help_row_hit");
                          // In its place, the shot and the three beside it burst (fading out).
                          while (p.row[0].state != CHelpMenu::kGone && n++ < 2000)
                              p.Update();
                          EXPECT_FLOAT_EQ(p.row[0].x, 608.0f);
                          // Far enough into the burst to see the birds fading, but early enough
                          // that they are still drawn.
                          for (int i = 0; i < 12; ++i)
                              p.Update();
                          for (int i : {0, 3, 5, 6}) {
                              EXPECT_EQ(p.row[i].state, CHelpMenu::kGone) << i;
                              // A burst bird is gone by its state but stays visible until its
                              // alpha reaches 0; without any alpha left the picture would show an
                              // empty gap.
                              EXPECT_GT(p.row[i].alpha, 0) << i;
                          }
                          check("help_row_burst");
                      }}}));
}

}  // namespace LumoTest
