// A start removes the temporaries that cut-off writes of profile.dat, the saved games
// and the score library's files left behind, and nothing that only looks like one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "GameHarness.h"
#include "GameTestFolder.h"
#include "core/Paths.h"
#include "game/core/LeftoverTemporaries.h"
#include "platform/threads.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/instance.h"

namespace LumoTest {
namespace {

struct Leftover {
    const char* path;
    bool removed;
};

// The profile writer's folder is the working folder, the saves are in save/, the score
// library's files in scores/.
constexpr Leftover kLeftovers[] = {
    {"profile.dat.tmpAb3xYz", true},
    {"profile.dat.tmp123456", true},
    {"profile.dat", false},
    {"profile.dat.tmp.keep", false},
    {"profile.dat.bak", false},
    {"profile.dat.bad", false},
    {"profile.dat.tmpAbc", false},
    {"profile.dat.tmpAbcdefg", false},
    {"profile.dat.tmpAb-cde", false},
    {"profile.dat.tmp", false},
    {"notes.dat.tmpAbcdef", false},
    {"x.sav.tmpAbcdef", false},
    {"Ranklet.sav.tmpAbcdef", false},
    {"save/Zoe_1_2.sav.tmpQwErTy", true},
    {"save/x.sav", false},
    {"save/x.sav.bak", false},
    {"save/x.sav.tmp.keep", false},
    {"save/notes.txt.tmpAbcdef", false},
    {"save/profile.dat.tmpAbcdef", false},
    {"scores/Ranklet.sav.tmpZZZZZZ", true},
    {"scores/Ranklet_Zoe_1.sav.tmp0a1b2c", true},
    {"scores/Ranklet.sav", false},
    {"scores/Ranklet.ini.tmpAbcdef", false},
    {"scores/Ranklet_Zo-e.sav.tmpAbcdef", false},
    {"scores/Other.sav.tmpAbcdef", false},
    {"scores/profile.dat.tmpAbcdef", false},
};

using LeftoverTemporaries = GameTestFolder;

TEST_F(LeftoverTemporaries, OnlyTheWritersOwnTemporariesAreRemoved)
{
    for (const Leftover& file : kLeftovers)
        WriteFile(file.path, "a copy");
    // A folder or a link under a temporary's name is not what a writer makes.
    std::filesystem::create_directory("profile.dat.tmpFolder");
    std::filesystem::create_symlink("profile.dat", "profile.dat.tmpLinked");

    EXPECT_EQ(Lumo::RemoveLeftoverTemporaries(Lumo::WriterFolders{"", "save", "scores"}), 5);

    for (const Leftover& file : kLeftovers)
        EXPECT_EQ(std::filesystem::exists(file.path), !file.removed) << file.path;
    EXPECT_TRUE(std::filesystem::is_directory("profile.dat.tmpFolder"));
    EXPECT_TRUE(std::filesystem::is_symlink("profile.dat.tmpLinked"));
    EXPECT_EQ(ReadFile("profile.dat"), "a copy");
}

// The game's start, with runtime and data folders of its own: whether the instance lock
// is free depends on the test alone, and no other test's saves are in reach.
class LeftoversAtStart : public GameHarness {
protected:
    void SetUp() override
    {
        GameHarness::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (Variable& variable : variables) {
            const char* value = std::getenv(variable.name);
            variable.had = value != nullptr;
            if (variable.had)
                variable.previous = value;
            const std::filesystem::path own = folder / variable.name;
            ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
            setenv(variable.name, own.c_str(), 1);
        }
        // A first start shows where the saves go.
        auto* first = new HarnessApp(1);
        ASSERT_NE(first->Init(), 0);
        dataFolder = Lumo::GetDataFolder();
        first->Run();
        delete first;
        for (const char* name : kNames)
            WriteLeftover(Place(name));
    }
    void TearDown() override
    {
        std::error_code ignored;
        for (const char* name : kNames)
            std::filesystem::remove(Place(name), ignored);
        for (const Variable& variable : variables) {
            if (variable.had)
                setenv(variable.name, variable.previous.c_str(), 1);
            else
                unsetenv(variable.name);
        }
        GameHarness::TearDown();
    }
    static void WriteLeftover(const std::string& name)
    {
        std::filesystem::create_directories(std::filesystem::path(name).parent_path().empty()
                                                ? std::filesystem::path(".")
                                                : std::filesystem::path(name).parent_path());
        std::ofstream(name, std::ios::binary) << "a copy";
    }

    // The saves lie in the data folder, the rest in the working folder.
    std::string Place(const std::string& name) const
    {
        return name.compare(0, 5, "save/") == 0 ? PlatformResolvePath((dataFolder + name).c_str()) : name;
    }

    static constexpr const char* kTemporaries[] = {"profile.dat.tmpAb3xYz", "save/Zoe_1_2.sav.tmpQwErTy",
                                                   "Ranklet.sav.tmpZZZZZZ"};
    static constexpr const char* kNames[] = {"profile.dat.tmpAb3xYz", "save/Zoe_1_2.sav.tmpQwErTy",
                                             "Ranklet.sav.tmpZZZZZZ", "profile.dat.tmp.keep",
                                             "profile.dat.bak", "save/x.sav"};
    std::string dataFolder;
    struct Variable {
        const char* name;
        bool had = false;
        std::string previous;
    };
    Variable variables[2] = {{"XDG_RUNTIME_DIR", false, {}}, {"XDG_DATA_HOME", false, {}}};
};

TEST_F(LeftoversAtStart, AStartHoldingTheInstanceLockRemovesTheWritersTemporaries)
{
    auto* app = new HarnessApp(1);
    ASSERT_NE(app->Init(), 0);
    for (const char* name : kNames) {
        const bool temporary = std::find(std::begin(kTemporaries), std::end(kTemporaries), std::string(name)) !=
                               std::end(kTemporaries);
        EXPECT_EQ(std::filesystem::exists(Place(name)), !temporary) << name;
    }
    app->Run();
    delete app;
}

TEST_F(LeftoversAtStart, AStartWhileAnotherInstanceRunsLeavesThemAlone)
{
    auto* app = new HarnessApp(1);
    HANDLE other = CreateMutexA(nullptr, TRUE, (std::string(app->productName) + "Mutex").c_str());
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(GetLastError(), ERROR_SUCCESS);
    ASSERT_NE(app->Init(), 0);
    for (const char* name : kNames)
        EXPECT_TRUE(std::filesystem::exists(Place(name))) << name;
    app->Run();
    delete app;
    CloseHandle(other);
}

}  // namespace
}  // namespace LumoTest
