// The game's start over the generated data set: start-up, the loading thread, the step
// after loading, some updates and a clean exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameHarness.h"
#include "game/app/Fade.h"
#include "game/app/GameBindings.h"
#include "game/app/StageImages.h"
#include "game/core/GameSettings.h"
#include "game/core/ImageBank.h"
#include "game/core/Profiles.h"

namespace LumoTest {
namespace {

using GameStart = GameHarness;

TEST_F(GameStart, StartsLoadsShowsTheLoadingScreenAndExitsCleanly)
{
    auto* app = new HarnessApp(120);
    ASSERT_NE(app->Init(), 0);
    EXPECT_EQ(Lumo::gGameApp, app);
    EXPECT_EQ(app->title, std::string(app->productName) + " - " + app->productVersion);
    EXPECT_EQ(app->width, 800);
    EXPECT_EQ(app->height, 600);
    // Init alone has to set the fonts and the loading screen, as Run has not been called yet.
    for (Lumo::Font* font : {Lumo::FONT_GENERAL, Lumo::FONT_STAGE_NAME, Lumo::FONT_TUTORIAL})
        EXPECT_NE(font, nullptr);
    ASSERT_NE(app->screens[Lumo::kScreenLoading], nullptr);
    app->Run();

    // These checks read members of the app, so they come after Run returns and before the delete.
    EXPECT_TRUE(app->loadingFinished);
    EXPECT_FALSE(app->StartFailed());
    // The whole sequence is compared, so a skipped, repeated or reordered progress step fails too.
    EXPECT_EQ(app->Progress(), (std::vector<float>{0.5f, 0.8f, 0.93f, 1.0f}));
    EXPECT_GT(app->loading.loadingTasksDone.load(), 0);
    // Zero counts as a valid sound index; only negative values fail.
    EXPECT_GE(Lumo::SOUND_WIN, 0);
    EXPECT_EQ(app->fade->state, Lumo::CFade::kFinished);

    // Every image the stage takes by name is in the common bank.
    std::vector<std::string> missing;
    // The lambda captures nothing and reaches the vector through the context pointer, collecting
    // every absent name instead of stopping at the first.
    Lumo::ListStageImageNames(
        [](const char* name, void* context) {
            if (Lumo::gGameApp->commonBank->FindImage(name) == nullptr)
                static_cast<std::vector<std::string>*>(context)->push_back(name);
        },
        &missing);
    // The streamed text is evaluated only on failure, so front() is not called on an empty vector.
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, the first " << missing.front();
    EXPECT_EQ(Lumo::gStageTable.stages, 7);
    // The map needs one point for each level of all stages together.
    EXPECT_EQ(static_cast<int>(Lumo::gStageTable.mapPoints.size()), Lumo::gStageTable.totalLevels);
    delete app;
    EXPECT_EQ(Lumo::gGameApp, nullptr);
}

TEST_F(GameStart, ProfilesWrittenAtExitAreReadAtTheNextStart)
{
    {
        auto* app = new HarnessApp(5);
        ASSERT_NE(app->Init(), 0);
        EXPECT_TRUE(Lumo::gProfiles.records.empty());
        ASSERT_TRUE(Lumo::CreateProfile("Player"));
        // 0.25 is exact in both float and double, so it survives the conversion checked after the
        // restart.
        Lumo::gProfiles.current->musicVolume = 0.25f;
        app->Run();
        // The first app is destroyed before the second is created, since both use the same
        // globals.
        delete app;
    }
    ASSERT_TRUE(std::filesystem::exists("profile.dat"));
    auto* app = new HarnessApp(5);
    ASSERT_NE(app->Init(), 0);
    // No profile is created in this second run, so a current one can only come from the saved
    // file.
    ASSERT_NE(Lumo::gProfiles.current, nullptr);
    EXPECT_STREQ(Lumo::gProfiles.current->name, "Player");
    // Checked before Run: Init must already have applied the profile's volume.
    EXPECT_DOUBLE_EQ(app->GetMusicLevel(), 0.25);
    app->Run();
    delete app;
}

}  // namespace
}  // namespace LumoTest
