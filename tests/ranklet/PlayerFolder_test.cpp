// The library's files beside it (the score tables, a profile's running game) go to the
// player's folder when the program keeps its own folder, and outlive a new copy of the
// library's folder.
#include "RankletFixture.h"

#include "platform/files.h"

namespace Lumo {
namespace {

class RankletPlayerFolder : public RankletFixture {
protected:
    void TearDown() override
    {
        PlatformKeepProgramFolder(nullptr, nullptr);
        RankletFixture::TearDown();
    }
};

TEST_F(RankletPlayerFolder, ScoresAndGamesOutliveTheLibraryFolderWrittenAgain)
{
    const std::filesystem::path player = root / "player";
    ASSERT_TRUE(PlatformKeepProgramFolder((root / "lib").c_str(), player.c_str()));
    library.Init(10, 2, "EMPTY");
    library.SetName(0, "Dora", 0);
    library.GameNew("skerrow", 3, 1);
    library.ScoreAdd(500);
    EXPECT_EQ(library.GameEnd(), 0);
    library.GameNew("skerrow", 3, 1);
    library.ScoreAdd(70);
    EXPECT_TRUE(library.GameSave("Dora"));

    // Nothing of the player's beside the library: a new copy of its folder loses nothing.
    EXPECT_EQ(NamesIn(root / "lib"), (std::set<std::string>{"libRanklet.so"}));
    std::filesystem::remove_all(root / "lib");
    std::filesystem::create_directories(root / "lib");
    WriteFile(root / "lib" / "libRanklet.so", "library bytes");

    RankletLibrary reloaded;
    reloaded.libraryFolder = library.libraryFolder;
    reloaded.Init(10, 2, "EMPTY");
    EXPECT_EQ(reloaded.ValueOf(0, 1), 500);
    EXPECT_STREQ(reloaded.NameOf(0, 1), "Dora");
    EXPECT_TRUE(reloaded.GameLoad(1, "Dora"));
    EXPECT_EQ(reloaded.Score(), 70);
    reloaded.input.Remove();
}

}  // namespace
}  // namespace Lumo
