// Writes the seed corpus of the level-file fuzz target with the level writer. Run on
// purpose only:
//   test_game --gtest_also_run_disabled_tests --gtest_filter=GameFuzzSeeds.*
// with LUMO_SOURCE_DIR naming the source tree.
#include "game/core/LevelFile.h"

#include "LevelFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

void Seed(const std::filesystem::path& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << name;
}

TEST(GameFuzzSeeds, DISABLED_Write)
{
    const char* source = std::getenv("LUMO_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path folder = std::filesystem::path(source) / "fuzz" / "corpus" / "level_file";

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Lumo::EncodeLevelFile(LevelFixtures::FullLevel(), bytes));
    Seed(folder, "full.lev", bytes);
    ASSERT_TRUE(Lumo::EncodeLevelFile(LevelFixtures::SmallLevel(), bytes));
    Seed(folder, "small.lev", bytes);
    Lumo::LevelData map;
    map.paths[0] = LevelFixtures::Path(1, 7, 0.0f);
    ASSERT_TRUE(Lumo::EncodeLevelFile(map, bytes));
    Seed(folder, "map.lev", bytes);
}

}  // namespace
