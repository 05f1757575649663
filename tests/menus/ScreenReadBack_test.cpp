// The 3D road in steady play: the whole game over the data set, headless on the
// off-screen GL, shows the main menu, the map and a level for 200 updates each. After
// the first frame of each, no software drawing touches the screen and the present
// hands GL's frame on inside GL: neither the screen nor the primary it is shown on is
// read back from GL, and the screen's memory never goes up to GL again.
#include <gtest/gtest.h>

#include <cstdlib>

#include "MenuHarness.h"
#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "game/stage/Game.h"
#include "platform/d3d.h"

namespace LumoTest {
namespace {

using ScreenReadBack = MenuHarness;

struct Transfers {
    DWORD readBacks = 0, uploads = 0;
    DWORD primaryReadBacks = 0, primaryUploads = 0;
    int presents = 0;
};

TEST_F(ScreenReadBack, TheThreeDRoadReadsNothingBackInSteadyPlay)
{
    // The road a player with a graphics processor gets, here over the software GL.
    setenv("LUMO_ALLOW_SOFTWARE_GL", "1", 1);
    if (!PlatformTestGLAvailable())
        GTEST_SKIP() << "no GL in this process";
    WriteProfileFile("Player", {.chapter = 0, .level = 0, .highestChapter = 0, .highestLevel = 0});
    Lumo::RegisterNewGameStarter(Lumo::StartNewGame);

    auto now = [this] {
        Transfers t;
        Lumo::DDImage* screen = app->display ? app->display->GetScreenTarget() : nullptr;
        PlatformTestSurfaceTransfers(screen ? screen->GetSurface() : nullptr, &t.readBacks, &t.uploads);
        PlatformTestSurfaceTransfers(app->display ? app->display->primary : nullptr, &t.primaryReadBacks,
                                     &t.primaryUploads);
        t.presents = app->scheduler.drawCount.load();
        return t;
    };
    // One screen's steady play: from its first frame after the fade, 200 updates.
    Transfers first;
    auto settle = [&] { first = now(); };
    auto check = [&](const char* screen) {
        return Step{Now(), [&, screen] {
                        const Transfers after = now();
                        const int presents = after.presents - first.presents;
                        EXPECT_GT(presents, 0) << screen << ": nothing presented";
                        EXPECT_EQ(after.readBacks, first.readBacks) << screen << ": the screen read back from GL";
                        EXPECT_EQ(after.primaryReadBacks, first.primaryReadBacks)
                            << screen << ": the frame shown read back from GL";
                        EXPECT_EQ(after.uploads, first.uploads) << screen << ": taken up again by GL";
                    }};
    };
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenMainMenu),
                     {Showing(Lumo::kScreenMainMenu),
                      [&] {
                          ASSERT_NE(app->display->renderer, nullptr) << "the game did not take the 3D road";
                      }},
                     Wait(1),
                     {Now(), settle},
                     Wait(200),
                     check("main menu"),
                     {Now(), [&] { app->FadeToScreen(Lumo::kScreenMap, Lumo::kScreenMainMenu, 0); }},
                     {Showing(Lumo::kScreenMap), [] {}},
                     Wait(1),
                     {Now(), settle},
                     Wait(200),
                     check("map"),
                     {Now(),
                      [&] {
                          auto* map = dynamic_cast<Lumo::CMenuMap*>(app->screens[Lumo::kScreenMap]);
                          ASSERT_NE(map, nullptr);
                          map->StartLevel();
                      }},
                     {Showing(Lumo::kScreenStage), [] {}},
                     Wait(1),
                     {Now(), settle},
                     Wait(200),
                     check("level")},
                    6000));
}

}  // namespace
}  // namespace LumoTest
