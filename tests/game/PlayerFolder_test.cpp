// The player's files are kept out of the program's folder: what the game writes beside
// itself by its usual names lands in the player's data folder, survives the data set
// being deleted and written again, and a run of the real program leaves its folder as
// it was, even when that folder cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "GameTestFolder.h"
#include "game/core/GameFiles.h"
#include "game/core/LevelFile.h"
#include "game/core/Profiles.h"
#include "platform/files.h"

namespace Lumo {
namespace {

namespace fs = std::filesystem;

const fs::path kDataSet = LUMO_DATASET_DIR;
constexpr char kLevel[] = "data/levels/level1-1.lev";

// Every entry under `folder` with its bytes (and its mode), to tell a touched folder.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string bytes = std::to_string(static_cast<int>(entry.symlink_status().permissions())) + ":";
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        entries[entry.path().lexically_relative(folder).string()] = bytes;
    }
    return entries;
}

// The names whose entry differs between two snapshots.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after)
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : after) {
        auto was = before.find(name);
        if (was == before.end() || was->second != bytes)
            names.push_back(name);
    }
    for (const auto& [name, bytes] : before)
        if (after.count(name) == 0)
            names.push_back(name);
    return names;
}

class PlayerFolder : public GameTestFolder {
protected:
    void SetUp() override
    {
        if (!fs::exists(kDataSet / kLevel))
            GTEST_SKIP() << "the data set is not built";
        GameTestFolder::SetUp();
        root = fs::current_path();
        program = root / "program";
        // The data folder the game makes of the catalogue's title, where its saves go too.
        user = root / "home" / "Birds of the Bay";
        gProfiles = {};
    }
    void TearDown() override
    {
        PlatformKeepProgramFolder(nullptr, nullptr);
        gProfiles = {};
        std::error_code ignored;
        if (fs::exists(program))
            fs::permissions(program, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const auto& entry : fs::recursive_directory_iterator(program, ignored))
            if (!entry.is_symlink())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        GameTestFolder::TearDown();
    }

    fs::path root;
    fs::path program;
    fs::path user;
};

TEST_F(PlayerFolder, ProfileAndLevelRecordSurviveTheDataSetWrittenAgain)
{
    // The data set as a build writes it: removed and made anew.
    auto writeDataSet = [&] {
        fs::remove_all(program / "data");
        fs::create_directories(program / "data" / "levels");
        fs::copy_file(kDataSet / kLevel, program / kLevel);
    };
    writeDataSet();
    fs::current_path(program);
    ASSERT_TRUE(PlatformKeepProgramFolder(program.c_str(), user.c_str()));

    gProfiles.fileName = "profile.dat";
    ASSERT_TRUE(CreateProfile("Ann"));
    ProfileProgress(*gProfiles.current, kProgressScore) = 4321;
    ASSERT_TRUE(SaveProfiles());
    int previous = 0;
    ASSERT_TRUE(UpdateLevelRecord(kLevel, 98765, previous));

    writeDataSet();
    EXPECT_FALSE(fs::exists(program / "profile.dat"));

    gProfiles = {};
    ASSERT_TRUE(LoadProfiles("profile.dat"));
    ASSERT_NE(gProfiles.current, nullptr);
    EXPECT_STREQ(gProfiles.current->name, "Ann");
    EXPECT_EQ(ProfileProgress(*gProfiles.current, kProgressScore), 4321);
    EXPECT_FALSE(UpdateLevelRecord(kLevel, 1, previous));
    EXPECT_EQ(previous, 98765);
}

TEST_F(PlayerFolder, TheGameLeavesAReadOnlyProgramFolderAsItWas)
{
    // A copy of the program with the whole data set, and a player left by an earlier
    // version beside the program, where the game used to write.
    fs::create_directories(program);
    for (const auto& entry : fs::directory_iterator(kDataSet)) {
        const std::string name = entry.path().filename().string();
        if (name == "birds" || entry.path().extension() == ".so" || name == "lumo-crash-reporter" ||
            name == "game.ini" || name.rfind("Ranklet.ini", 0) == 0)
            fs::copy_file(entry.path(), program / name);
    }
    fs::copy(kDataSet / "data", program / "data", fs::copy_options::recursive);
    fs::current_path(program);
    gProfiles.fileName = "profile.dat";
    ASSERT_TRUE(CreateProfile("Ann"));
    ASSERT_TRUE(SaveProfiles());
    gProfiles = {};
    fs::current_path(root);

    for (const auto& entry : fs::recursive_directory_iterator(program))
        fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    fs::permissions(program, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const auto before = Snapshot(program);

    const std::string r = root.string();
    const std::string command = "cd '" + program.string() + "' && XDG_RUNTIME_DIR='" + r + "' XDG_CONFIG_HOME='" + r +
                                "/config' XDG_DATA_HOME='" + r +
                                "/home' LUMO_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                                "LUMO_EXIT_AFTER_UPDATES=300 ASAN_OPTIONS=detect_leaks=0 ./birds >'" + r +
                                "/log' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(root / "log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;

    EXPECT_EQ(Changed(before, Snapshot(program)), std::vector<std::string>{}) << log;
    // The player the game found beside itself is now the player's own.
    FileBuffer kept{(user / "profile.dat").string(), {}};
    ASSERT_TRUE(ReadWholeFile(kept, false)) << log;
    fs::current_path(user);
    ASSERT_TRUE(LoadProfiles("profile.dat"));
    ASSERT_NE(gProfiles.current, nullptr);
    EXPECT_STREQ(gProfiles.current->name, "Ann");
}

}  // namespace
}  // namespace Lumo
