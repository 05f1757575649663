// Writes the players of the results, comics and continue walk under X with the game's own
// code. Run on purpose only, by ResultsComicsContinueUnderX.sh:
//   test_menus --gtest_also_run_disabled_tests --gtest_filter=WalkFixtures.*
// with LUMO_WALK_FIXTURES naming the folder for won/, lost/ and continued/ (each a
// profile.dat) and XDG_DATA_HOME the walk's, where the game's data folder, and so the
// continued player's save, is. Each player is announced on a line of its own once written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "MenuHarness.h"
#include "game/app/GameApp.h"
#include "game/app/PlayDialogs.h"
#include "game/core/GameSettings.h"
#include "game/stage/Game.h"
#include "game/stage/SavedGame.h"

namespace LumoTest {
namespace {

class WalkFixtures : public MenuHarness {};

TEST_F(WalkFixtures, DISABLED_Write)
{
    const char* out = std::getenv("LUMO_WALK_FIXTURES");
    ASSERT_NE(out, nullptr) << "LUMO_WALK_FIXTURES names no folder";
    const std::filesystem::path folder(out);
    // Kept full screen, as the walks find the window.
    auto keep = [&](const char* run) {
        Lumo::gProfiles = {};
        ASSERT_TRUE(Lumo::LoadProfiles("profile.dat"));
        Lumo::gProfiles.current->fullScreen = 1;
        ASSERT_TRUE(Lumo::SaveProfiles());
        Lumo::gProfiles = {};
        std::filesystem::create_directories(folder / run);
        std::filesystem::copy_file("profile.dat", folder / run / "profile.dat",
                                   std::filesystem::copy_options::overwrite_existing);
        // The walk starts a run as soon as its player is written.
        std::printf("walk fixtures: %s written\n", run);
        std::fflush(stdout);
    };
    // Won: at the first stage's last level, reached and never played, no score. The
    // walk's stage table ends the first stage there.
    WriteProfileFile("Walker", {.chapter = 0, .level = 8, .highestChapter = 0, .highestLevel = 8});
    keep("won");
    // Lost and continued stand at a level past the tutorial that introduces no bonus: its
    // dialog would hold the stage before the walk types a word.
    // Lost: the last life, no score (the map leads to it).
    WriteProfileFile("Walker", {.chapter = 0, .level = 2, .highestChapter = 0, .highestLevel = 2, .lives = 1});
    keep("lost");
    // Continued: a score and a save of its position, written by the stage itself a few
    // seconds into the level.
    WriteProfileFile("Walker", {.chapter = 0, .level = 2, .highestChapter = 0, .highestLevel = 2, .score = 800});
    Lumo::RegisterNewGameStarter(Lumo::StartNewGame);
    auto stage = [&] { return dynamic_cast<Lumo::CGame*>(app->screens[Lumo::kScreenStage]); };
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenMap, 1),
                     {[&] { return Showing(Lumo::kScreenStage)() && stage() && stage()->TickCount() > 400; },
                      [&] {
                          char introduced[64] = {};
                          EXPECT_LT(Lumo::FindNewBonusKind(app, introduced, sizeof introduced), 0) << introduced;
                          ASSERT_TRUE(Lumo::SaveAdventure());
                      }}},
                    6000));
    delete app;
    app = nullptr;
    keep("continued");
}

}  // namespace
}  // namespace LumoTest
