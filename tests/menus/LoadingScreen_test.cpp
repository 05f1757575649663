// The loading screen over the generated set: the bar follows the loading progress,
// gives way to the click button at 1.0, and a click fades to the main menu.
#include <gtest/gtest.h>

#include "MenuHarness.h"
#include "game/app/GameBindings.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/ParticleTypes.h"
#include "game/menus/LoadingScreen.h"
#include "widgets/ButtonWidget.h"

namespace LumoTest {
namespace {

using LoadingScreen = MenuHarness;
using Lumo::CLoadingMenuGame;

// The cast gives null both for an empty slot and for a screen of another type, so one null check
// covers both.
CLoadingMenuGame* Loading(HarnessApp* app)
{
    return dynamic_cast<CLoadingMenuGame*>(app->screens[Lumo::kScreenLoading]);
}

// The checks run inside a step, after real loading is done, so the test sets the progress by hand.
// An ASSERT that fails in the lambda leaves only the lambda, and Run still counts the step as
// done.
TEST_F(LoadingScreen, BarFollowsTheProgressThenTheButtonTakesItsPlace)
{
    struct Case {
        float progress;
        int fill;  // of a bar 280 pixels wide
        bool buttonShown;
    };
    // The row order matters, because the fill carries over: 0.93 * 280 = 260.4 gives 260, and at
    // 1.0 it is still 260, not 280.
    const Case cases[] = {{0.0f, 0, false}, {0.5f, 140, false}, {0.93f, 260, false}, {1.0f, 260, true}};
    std::vector<std::string> failures;
    ASSERT_TRUE(Run({{Showing(Lumo::kScreenLoading), [&] {
                          CLoadingMenuGame* screen = Loading(app);
                          ASSERT_NE(screen, nullptr);
                          ASSERT_NE(screen->clickButton, nullptr);
                          // A fresh screen: the button waits, hidden, while loading runs.
                          auto* fresh = new CLoadingMenuGame("game_l");
                          // The constructor alone makes no button; the shown screen has one by
                          // now.
                          EXPECT_EQ(fresh->clickButton, nullptr);
                          delete fresh;
                          // Loading is over when this step runs, so the button is put back into
                          // its waiting state before the rows that expect it hidden.
                          screen->clickButton->SetVisible(false);
                          screen->clickButton->SetDisabled(true);
                          // A fixed width keeps the expected fills independent of the bar image in
                          // the set.
                          screen->barRect.width = 280;
                          for (const Case& c : cases) {
                              Lumo::gLoadingProgress = c.progress;
                              screen->Update();
                              // The fill stays where loading left it once the bar is gone.
                              if (screen->fillDest.width != c.fill || screen->fillSource.width != c.fill ||
                                  screen->clickButton->visible != c.buttonShown ||
                                  screen->clickButton->disabled == c.buttonShown)
                                  failures.push_back(std::to_string(c.progress));
                          }
                      }}}));
    // The message is built only when the check fails, so front() is not reached on an empty list.
    EXPECT_TRUE(failures.empty()) << "wrong at progress " << failures.front();
}

TEST_F(LoadingScreen, AClickOnTheReadyButtonFadesToTheMainMenu)
{
    ASSERT_TRUE(Run({
        {Showing(Lumo::kScreenLoading),
         [&] {
             Lumo::ButtonWidget* button = Loading(app)->clickButton;
             ASSERT_TRUE(button->visible);
             EXPECT_FALSE(button->disabled);
             EXPECT_FALSE(button->label.empty());
             // Only the presence of the font is compared, so the check also holds when the set
             // supplies none.
             EXPECT_EQ(button->font != nullptr, Lumo::FONT_GENERAL != nullptr);
             // This has to come before the click, whose point is worked out from the size: a
             // button without one becomes 40 by 20 and is hit 20, 10 from its corner.
             EnsureClickable(button);
             ClickCentre(button);
             // The fade is read straight after the click, before another update can move it on.
             EXPECT_EQ(app->fade->to, Lumo::kScreenMainMenu);
             EXPECT_EQ(app->fade->from, Lumo::kScreenLoading);
         }},
        {Showing(Lumo::kScreenMainMenu), [&] { EXPECT_EQ(app->screens[Lumo::kScreenLoading], nullptr); }},
    }));
}

TEST_F(LoadingScreen, SparksGatherRoundTheReadyButtonAndFleeItWhileHeld)
{
    ASSERT_TRUE(Run({{Showing(Lumo::kScreenLoading), [&] {
                          CLoadingMenuGame* screen = Loading(app);
                          ASSERT_NE(screen, nullptr);
                          ASSERT_NE(Lumo::gParticleSystem, nullptr);
                          // Some updates are needed first, so that the emitter exists and has put
                          // out a spark to test with.
                          for (int i = 0; i < 20; ++i)
                              screen->Update();
                          Lumo::cEmitter* sparks = screen->sparks;
                          ASSERT_NE(sparks, nullptr);
                          EXPECT_TRUE(sparks->alive);
                          EXPECT_EQ(sparks->types[0], Lumo::gParticleTypes[61]);
                          EXPECT_EQ(sparks->position.kind, Lumo::cEmitterShape::kRing);
                          EXPECT_EQ(sparks->position.p1, 400);
                          EXPECT_EQ(sparks->position.p2, 511);
                          EXPECT_GT(Lumo::gParticleSystem->LiveCount(), 0);

                          // A spark left of the button's centre is pulled right, and
                          // pushed left while the button is held.
                          Lumo::cParticle* spark = Lumo::gParticleSystem->head;
                          ASSERT_NE(spark, nullptr);
                          // Both calls start the same spark from the same state, so the sign of
                          // the result depends on the held flag alone. It is placed at the height
                          // of 511, 100 to the left of 400.
                          auto pullAt = [&](bool held) {
                              screen->clickButton->isDown = held;
                              spark->x = 300;
                              spark->y = 511;
                              spark->vx = 0;
                              spark->age = 0;
                              screen->Update();
                              return spark->vx;
                          };
                          EXPECT_GT(pullAt(false), 0);
                          EXPECT_LT(pullAt(true), 0);
                          // The held call came last, so the emitter now has its rectangle in place
                          // of the ring checked above.
                          EXPECT_EQ(sparks->position.kind, Lumo::cEmitterShape::kRect);
                          EXPECT_EQ(sparks->position.p1, 255);
                          EXPECT_EQ(sparks->position.p4, 527);
                          // The flag was set without a mouse event, so no release would clear it.
                          screen->clickButton->isDown = false;
                      }}}));
}

}  // namespace
}  // namespace LumoTest
