#pragma once
// The game's headless harness: the whole game application over the generated data
// set, in a temporary working folder (the set's files linked in), with silent music,
// fixed seeds, and a fixed number of updates after loading. Later tests drive the
// stage through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "audio/MusicInterface.h"
#include "core/MersenneTwister.h"
#include "game/app/GameApp.h"
#include "game/core/GameUtilities.h"
#include "platform/cmdline.h"

namespace LumoTest {

inline std::filesystem::path DataSetFolder() { return LUMO_DATASET_DIR; }

inline bool DataSetBuilt() { return std::filesystem::exists(DataSetFolder() / "data" / "game.ddi"); }

class HarnessApp : public Lumo::GameApp {
public:
    // Stops `updatesAfterLoading` updates after the step that follows loading.
    explicit HarnessApp(int updatesAfterLoading) : updatesLeft(updatesAfterLoading) {}

    // Music is silent; the working folder stays the test's.
    Lumo::MusicInterface* MakeMusicPlayer(HWND) override { return new Lumo::MusicInterface(); }
    bool OverrideChangeDir(const std::string&) override { return true; }

    int32_t Init() override
    {
        const int32_t result = GameApp::Init();
        Lumo::SetGameRandomSeed(12345);
        Lumo::RandomSeed(6789);
        return result;
    }
    void OnLoadingFinished() override
    {
        GameApp::OnLoadingFinished();
        loadingFinished = true;
    }
    void RunUpdate() override
    {
        GameApp::RunUpdate();
        if (afterEachUpdate)
            afterEachUpdate();
        if (loadingFinished && --updatesLeft <= 0)
            StopApp();
        // A start that never finishes loading is stopped rather than hanging the test.
        if (++updates > 20000)
            StopApp();
    }
    void SetLoadingProgress(float value) override
    {
        GameApp::SetLoadingProgress(value);
        std::lock_guard<std::mutex> lock(progressMutex);
        progress.push_back(value);
    }
    std::vector<float> Progress()
    {
        std::lock_guard<std::mutex> lock(progressMutex);
        return progress;
    }

    bool loadingFinished = false;
    int updatesLeft;
    int updates = 0;
    std::function<void()> afterEachUpdate;

private:
    std::mutex progressMutex;
    std::vector<float> progress;
};

// A temporary working folder holding links to the data set's files.
class GameHarness : public ::testing::Test {
protected:
    // What the fixture needs of the generated set; a fixture over less overrides it.
    virtual bool DataReady() const { return DataSetBuilt(); }

    void SetUp() override
    {
        if (!DataReady())
            GTEST_SKIP() << "the data set is not built";
        std::string pattern = (std::filesystem::temp_directory_path() / "lumo-harness-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        for (const char* name : {"data", "game.ini", "Ranklet.ini", "Ranklet.ini.crc"})
            if (std::filesystem::exists(DataSetFolder() / name))
                std::filesystem::create_symlink(DataSetFolder() / name, folder / name);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        // The test runner's own arguments (a test filter) are no options of the game.
        PlatformTestSetCommandLine("birds");
    }
    void TearDown() override
    {
        PlatformTestSetCommandLine(nullptr);
        if (folder.empty())
            return;
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::filesystem::path previous;
};

}  // namespace LumoTest
