// Writes the seed corpora of the level-file, effect-file and saved-game fuzz targets
// with their writers. Run on purpose only:
//   test_game --gtest_also_run_disabled_tests --gtest_filter=GameFuzzSeeds.*
// with LUMO_SOURCE_DIR naming the source tree.
#include "game/core/EffectFile.h"
#include "game/core/LevelFile.h"

#include "LevelFixtures.h"
#include "fuzz/SavedGameStage.h"
#include "game/core/GameUtilities.h"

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

// The effect-file target's seeds: a small growing figure, and a looping one with
// skipped records.
TEST(GameFuzzSeeds, DISABLED_WriteEffectFiles)
{
    const char* source = std::getenv("LUMO_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path folder = std::filesystem::path(source) / "fuzz" / "corpus" / "effect_file";

    Lumo::EffectFile figure;
    figure.xSpeedMin = -0.25f;
    figure.xSpeedMax = 0.25f;
    figure.ySpeedMin = -0.35f;
    figure.ySpeedMax = 0.05f;
    figure.yAccelMin = 0.004f;
    figure.yAccelMax = 0.012f;
    figure.life = 90;
    figure.framePeriod = 3;
    figure.growthDelay = 1;
    figure.offsets = {{0, 0}, {6, -4}, {12, -6}, {18, -4}, {24, 0}};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Lumo::EncodeEffectFile(figure, bytes));
    Seed(folder, "growing.eff", bytes);

    figure.loop = 1;
    figure.life = 0;
    figure.startDelay = 4;
    figure.records.assign(2 * Lumo::kEffectRecordSize, 0x5A);
    figure.offsets = {{-300, 7}, {32767, -32768}};
    ASSERT_TRUE(Lumo::EncodeEffectFile(figure, bytes));
    Seed(folder, "looping.eff", bytes);
}

// The saved-game target's seeds: its level just started, played for a while with shots
// in flight and birds in shade (and that save damaged into end states it cannot go on
// from), in its victory run and in its defeat; and the tutorial played for a while.
// Written in a temporary folder, as the target works.
TEST(GameFuzzSeeds, DISABLED_WriteSavedGames)
{
    const char* source = std::getenv("LUMO_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path folder = std::filesystem::path(source) / "fuzz" / "corpus" / "saved_game";
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "lumo-saved-game-seeds";
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
    RZHScoreInit(10, 2, "EMPTY");
    Lumo::SetGameRandomSeed(1);
    std::unique_ptr<Lumo::CGame> stage = SavedGameFuzz::StartStage();
    ASSERT_NE(stage, nullptr);
    Seed(folder, "start.snap", stage->SerializeState());
    stage->startDelay.second = 0;
    for (int tick = 0; tick < 300; ++tick)
        stage->Update();
    for (int i = 0; i < 3; ++i) {
        Lumo::CBird& shot = stage->shots[static_cast<size_t>(i)];
        shot.state = Lumo::kBirdFlying;
        shot.colour = i + 1;
        shot.alpha = 255;
        shot.x = 200.0f + 100.0f * static_cast<float>(i);
        shot.y = 500.0f;
        shot.vy = -10.0f;
    }
    stage->Update();
    const std::vector<uint8_t> playing = stage->SerializeState();
    Seed(folder, "playing.snap", playing);
    // Damaged end states the stage could not go on from: a head at the path end (its
    // falling leader is not saved) and a level already won.
    std::vector<uint8_t> damaged = playing;
    damaged.at(51) = 1;
    Seed(folder, "head_at_end.snap", damaged);
    damaged = playing;
    damaged.at(50) = 3;
    Seed(folder, "already_won.snap", damaged);
    stage->progressFull = 1;
    for (Lumo::BirdChain& chain : stage->chains) {
        for (Lumo::CBird* b = chain.tail; b;) {
            Lumo::CBird* next = b->next;
            b->state = Lumo::kBirdFree;
            b->next = b->prev = nullptr;
            chain.freeList.push_back(b);
            b = next;
        }
        chain.head = chain.tail = nullptr;
    }
    stage->colourCounts.fill(0);
    stage->Update();
    ASSERT_EQ(stage->victoryState, 1);
    Seed(folder, "victory.snap", stage->SerializeState());
    ASSERT_TRUE(stage->LoadLevel(true));
    stage->startDelay.second = 0;
    for (int tick = 0; tick < 100; ++tick)
        stage->Update();
    stage->StartDefeat();
    ASSERT_EQ(stage->defeatState, 2);
    Seed(folder, "defeat.snap", stage->SerializeState());
    stage.reset();

    stage = SavedGameFuzz::StartStage(0, 0);
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(stage->tutorialOn);
    stage->startDelay.second = 0;
    for (int tick = 0; tick < 200; ++tick)
        stage->Update();
    Seed(folder, "tutorial.snap", stage->SerializeState());
    stage.reset();
    RZHScoreFInit();
    Lumo::gProfiles.records.clear();
    Lumo::gProfiles.current = nullptr;
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(scratch);
}

}  // namespace
