// The stage's level start: what it resets and sizes, which levels it refuses, the
// restart after a lost life, the tutorial level, and the scenery and path outline.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "GameHarness.h"
#include "StageFixtures.h"
#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"
#include "graphics/MemoryImage.h"
#include "ranklet/Exports.h"

namespace LumoTest {
namespace {

using StageStart = StageHarness;
using Lumo::CGame;

// Designed levels are played as chapter 2, level 1 (profile values 1 and 0).
constexpr int kChapter = 1;
constexpr int kLevel = 0;

// Mirrors the size expected of a path's bird store: two records for each started 42 units of path.
// A 150 point path is 8 * 149 = 1192 long, 1192 / 42 is about 28.4, rounded up to 29, so the store
// holds 58.
int StoreSize(float length) { return 2 * static_cast<int>(std::ceil(length / 42.0f)); }

TEST_F(StageStart, FreshStartResetsTheLevelAndSizesTheStores)
{
    UseProfile(kChapter, kLevel, 1234, 5);
    WriteLevel(kChapter + 1, kLevel + 1, StageFixtures::TwoPathLevel(150, 9));
    // Left-over counts are planted before the start, so that the zeros checked below show a reset
    // and not merely untouched memory.
    Lumo::LevelStats[Lumo::kStatMisses] = 7;
    Lumo::LevelStats[Lumo::kStatLevelTotal] = 99;
    ASSERT_TRUE(StartStage());

    EXPECT_EQ(Lumo::gCurrentGame, stage.get());
    for (int stat : Lumo::LevelStats)
        EXPECT_EQ(stat, 0);
    // The library has to take over the profile's score and lives at the start, otherwise the two
    // totals would differ before the first point is made.
    EXPECT_EQ(RZHScoreGameScoreGet(), 1234);
    EXPECT_EQ(RZHScoreGameLifesGet(), 5);
    EXPECT_EQ(stage->levelLabel, "2-1");
    ASSERT_EQ(stage->PathCount(), 2);
    for (int p = 0; p < 2; ++p) {
        const auto& chain = stage->chains[static_cast<size_t>(p)];
        EXPECT_EQ(static_cast<int>(chain.store.size()), StoreSize(stage->Path(p).length));
        // Records outside the chain wait in the free list: with a store of 58 and nine birds laid
        // out, 49 remain.
        EXPECT_EQ(static_cast<int>(chain.freeList.size()), static_cast<int>(chain.store.size()) - 9);
        ASSERT_NE(chain.head, nullptr);
        EXPECT_EQ(chain.head->colour, Lumo::kLeaderColour);
        // The leader starts at -10 and the others follow 42 units apart. Nine birds have eight
        // gaps, so the tail stands at -10 - 336 = -346, well before the path's start.
        EXPECT_FLOAT_EQ(chain.tail->distance, -10.0f - 42.0f * 8);
    }
    // The header holds speeds in hundredths: 100 for path 0 becomes 1.0 and 150 for path 1 becomes
    // 1.5.
    EXPECT_FLOAT_EQ(stage->pathSpeed[0], 1.0f);
    EXPECT_FLOAT_EQ(stage->pathSpeed[1], 1.5f);
    EXPECT_EQ(stage->startDelay.second, Lumo::gGameSettings.time_init_game);
    EXPECT_TRUE(stage->started);
    EXPECT_EQ(SoundCount(Lumo::SOUND_START), 1);
    ASSERT_FALSE(music.fades.empty());
    EXPECT_TRUE(music.fades.back().in);
    EXPECT_EQ(music.fades.back().id, kChapter + 1);
    EXPECT_EQ(CheckChains(*stage), "");
}

// Points alone decide whether path 1 exists; a bird count left in the header must not create a
// store or a chain for it.
TEST_F(StageStart, APathOneWithoutPointsMakesAOnePathLevel)
{
    UseProfile(kChapter, kLevel);
    Lumo::LevelData level = StageFixtures::StraightLevel();
    level.header.birdsPerChain[1] = 30;  // ignored: path 1 has no points
    WriteLevel(kChapter + 1, kLevel + 1, level);
    ASSERT_TRUE(StartStage());
    EXPECT_EQ(stage->PathCount(), 1);
    EXPECT_TRUE(stage->chains[1].store.empty());
    EXPECT_EQ(stage->chains[1].head, nullptr);
    // Updates have to cope with the second chain's null head and empty store, which a look at the
    // start alone would not show.
    EXPECT_TRUE(Tick(50));
}

TEST_F(StageStart, RestartKeepsFileSceneryAndStoresResetsSpeedsAndRebuildsTheChains)
{
    UseProfile(kChapter, kLevel);
    Lumo::LevelData level = StageFixtures::TwoPathLevel(150, 6);
    level.scenery = {{"palm", 10, 20, 30, 40, 0, 0}, {"TRACK1", 0, 0, 0, 0, 0, 0}};
    WriteLevel(kChapter + 1, kLevel + 1, level);
    ASSERT_TRUE(StartStage());
    // The sizes are noted before the restart, because the test compares the stores with what the
    // first start made and not with a formula.
    const size_t stores[2] = {stage->chains[0].store.size(), stage->chains[1].store.size()};
    // Playing on for a while moves the birds from their starting places, so the distances checked
    // later can only come from rebuilt chains.
    ASSERT_TRUE(Tick(400));
    stage->pathSpeed = {3.0f, 4.0f};  // as after blown leaders
    // The file is gone: a restart must not need it.
    std::filesystem::remove("data/levels/level2-1.lev");

    ASSERT_TRUE(stage->LoadLevel(true));
    // The count must still be 2: a restart that appended the level's two records again would leave
    // 4.
    EXPECT_EQ(stage->scenery.size(), 2u);
    EXPECT_FLOAT_EQ(stage->pathSpeed[0], 1.0f);
    EXPECT_FLOAT_EQ(stage->pathSpeed[1], 1.5f);
    for (int p = 0; p < 2; ++p) {
        const auto& chain = stage->chains[static_cast<size_t>(p)];
        EXPECT_EQ(chain.store.size(), stores[p]);
        ASSERT_NE(chain.tail, nullptr);
        EXPECT_FLOAT_EQ(chain.head->distance, -10.0f);
        // Six birds have five gaps: -10 - 210 = -220. The free list then gets back all records but
        // those six, whatever the first run had taken from it.
        EXPECT_FLOAT_EQ(chain.tail->distance, -10.0f - 42.0f * 5);
        EXPECT_EQ(chain.freeList.size(), stores[p] - 6);
    }
    EXPECT_EQ(CheckChains(*stage), "");
    EXPECT_TRUE(Tick(200));
}

// The tutorial lays out its own birds: none come from the file, on a restart neither;
// path 0 holds the tutorial's first row only.
TEST_F(StageStart, TheTutorialLevelBuildsNoChainFromTheFile)
{
    if (!SetHasLevel(0, 0))
        GTEST_SKIP() << "the generated levels are not built";
    UseProfile(0, 0);
    ASSERT_TRUE(StartStage());
    EXPECT_TRUE(stage->TutorialOn());
    // The first pass checks the fresh start and the second restarts the same stage, so a row laid
    // on top of the old one would show up as extra colours or missing free records.
    for (bool restart : {false, true}) {
        if (restart) {
            ASSERT_TRUE(stage->LoadLevel(true));
        }
        EXPECT_EQ(ChainColours(0), (std::vector<int>{2, 1, 1, Lumo::kLeaderColour})) << "restart " << restart;
        for (size_t p = 0; p < stage->chains.size(); ++p) {
            const auto& chain = stage->chains[p];
            // The four birds of the first row are the only records in use; on any other path the
            // free list must be as large as the store.
            const size_t row = p == 0 ? 4 : 0;
            EXPECT_EQ(chain.freeList.size() + row, chain.store.size()) << "restart " << restart;
            if (p > 0) {
                EXPECT_EQ(chain.head, nullptr) << "restart " << restart;
            }
        }
    }
}

// Each refused level fails before any chain, with a message naming what is wrong.
TEST_F(StageStart, LevelsTheStageCannotPlayAreRefusedNamingTheField)
{
    UseProfile(kChapter, kLevel);
    // Not a number makes every ordered comparison false, so a plain test for length <= 0 would let
    // it through. It reaches the cases as an argument because a lambda stored as a plain function
    // pointer cannot capture it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        void (*change)(Lumo::LevelData&, float);
        const char* message;
    };
    // Every change breaks one rule of a level that is otherwise playable. The base has 200 points,
    // so a length of 1592 and 76 records, which 1000 birds exceed; its shortest run is 2, so a
    // longest run of 1 falls below it.
    const Case cases[] = {
        {"one point", [](Lumo::LevelData& l, float) { l.paths[0] = StageFixtures::StraightPath(1, 0, 0); },
         "path 0 has fewer than 2 points"},
        {"zero length", [](Lumo::LevelData& l, float) { l.paths[0].length = 0.0f; }, "length of path 0"},
        {"length not a number", [](Lumo::LevelData& l, float n) { l.paths[0].length = n; }, "length of path 0"},
        {"one bird", [](Lumo::LevelData& l, float) { l.header.birdsPerChain[0] = 1; }, "birds per chain of path 0"},
        {"more birds than records", [](Lumo::LevelData& l, float) { l.header.birdsPerChain[0] = 1000; },
         "birds per chain of path 0"},
        {"second path's birds",
         [](Lumo::LevelData& l, float) {
             // Giving path 1 points makes its bird count matter: zero is refused here, while
             // without points the count is ignored.
             l.paths[1] = StageFixtures::StraightPath(50, 0, 100);
             l.header.birdsPerChain[1] = 0;
         },
         "birds per chain of path 1"},
        {"shortest run 0", [](Lumo::LevelData& l, float) { l.header.shortestRun = 0; }, "shortest"},
        {"longest below shortest", [](Lumo::LevelData& l, float) { l.header.longestRun = 1; }, "longest"},
        {"no colour", [](Lumo::LevelData& l, float) { l.header.colourFlags = {}; }, "colour"},
    };
    for (const Case& c : cases) {
        // A new level for each case keeps one case's damage out of the next, where it could raise
        // the wrong message.
        Lumo::LevelData level = StageFixtures::StraightLevel();
        c.change(level, nan);
        WriteLevel(kChapter + 1, kLevel + 1, level);
        EXPECT_FALSE(StartStage()) << c.name;
        EXPECT_NE(stage->LoadError().find(c.message), std::string::npos) << c.name << ": " << stage->LoadError();
        EXPECT_EQ(stage->chains[0].head, nullptr) << c.name;
        EXPECT_FALSE(stage->started) << c.name;
    }
    // With the file gone there is no field to blame, so the message has to name the file itself.
    std::filesystem::remove("data/levels/level2-1.lev");
    EXPECT_FALSE(StartStage());
    EXPECT_NE(stage->LoadError().find("level2-1.lev"), std::string::npos);
    EXPECT_EQ(stage->chains[0].head, nullptr);
}

TEST_F(StageStart, SceneryLayersAndTheTrackOutline)
{
    UseProfile(kChapter, kLevel);
    Lumo::LevelData level = StageFixtures::TwoPathLevel(40, 3);
    level.scenery = {{"water_pond", 1, 2, 3, 4, 2, 0},   {"TRACK2", 0, 0, 0, 0, 0, 0},
                     {"TRACK3", 0, 0, 0, 0, 0, 0},       {"TRACK1", 0, 0, 0, 0, 0, 0},
                     {"cloud_back_1", 5, 6, 0, 0, 0, 0}, {"cloud_front_1", 7, 8, 0, 0, 0, 0},
                     {"cloud_back_2", 9, 9, 0, 0, 0, 0}};
    level.tracks[0] = {{0.0f, "track_a"}, {100.0f, "track_b"}};
    level.tracks[1] = {{20.0f, "track_a"}};
    WriteLevel(kChapter + 1, kLevel + 1, level);
    ASSERT_TRUE(StartStage());

    struct Expected {
        int track;
        int type;
        int x;
    };
    // Seven records give six entries: TRACK3 has no path here and is dropped, while TRACK2 and
    // TRACK1 keep their file order and become tracks 1 and 0. The clouds do not keep the file's x:
    // 5, 7 and 9 become 4, 0 and 5.
    const Expected expected[] = {{-1, 1, 1}, {1, 0, 0}, {0, 0, 0}, {-1, 11, 4}, {-1, 10, 0}, {-1, 11, 5}};
    ASSERT_EQ(stage->scenery.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(stage->scenery[i].track, expected[i].track) << i;
        EXPECT_EQ(stage->scenery[i].type, expected[i].type) << i;
        EXPECT_EQ(stage->scenery[i].x, expected[i].x) << i;
    }
    EXPECT_EQ(stage->level.scenery[0].water, 1);
    EXPECT_EQ(stage->level.scenery[4].water, 0);

    // Path 0 (length 312) stamps 0, 6, ..., 96 and 100, 106, ..., 310; path 1 from 20.
    const auto& points = stage->outlinePoints;
    const auto& directions = stage->outlineDirections;
    ASSERT_EQ(points.size(), directions.size());
    // Path 1 is also 312 long and stamps 20, 26, ..., 308, which is 49 points. Sections follow one
    // another in the list, so they begin at indices 0, 17 and 17 + 36 = 53.
    ASSERT_EQ(points.size(), 17u + 36u + 49u);
    // The stamps lie 21 units below the paths, which run along y = 300 and y = 400.
    const std::pair<float, float> start0 = {0.0f, 321.0f}, start1 = {100.0f, 321.0f}, start2 = {20.0f, 421.0f};
    EXPECT_EQ(points[0], start0);
    EXPECT_EQ(points[17], start1);
    EXPECT_EQ(points[53], start2);
    // The first stamp of a section has no earlier one to take a direction from, so its direction
    // is zero, even at index 17 where the same path goes on.
    for (size_t i : {size_t{0}, size_t{17}, size_t{53}})
        EXPECT_EQ(directions[i], (std::pair<float, float>{0.0f, 0.0f})) << i;
    // These indices all have their predecessor in the same section. Across the seam at 17 the step
    // would be 100 - 96 = 4 and not 6.
    for (size_t i : {size_t{1}, size_t{16}, size_t{30}, size_t{60}}) {
        EXPECT_FLOAT_EQ(points[i].first - points[i - 1].first, 6.0f) << i;
        EXPECT_EQ(directions[i], (std::pair<float, float>{1.0f, 0.0f})) << i;
    }
}

// The track layers outlive the stages; what a level stamped there goes with its stage,
// unless a stage started since holds its own level there.
TEST_F(StageStart, TheTrackLayersGoBackToTheirEmptyFormWithTheirLevel)
{
    UseProfile(kChapter, kLevel);
    Lumo::LevelData level = StageFixtures::TwoPathLevel(40, 3);
    level.scenery = {{"TRACK1", 0, 0, 0, 0, 0, 0}};
    level.tracks[0] = {{0.0f, "track1"}};
    WriteLevel(kChapter + 1, kLevel + 1, level);
    // A level's start draws its paths into the layer's full-colour pixels.
    auto holdsALevel = [](const Lumo::MemoryImage* layer) { return layer->bits != nullptr && !layer->InPaletteForm(); };
    // The layer as the loading makes it: an empty screen in palette form.
    ASSERT_EQ(Lumo::gStageImages[0], nullptr);
    // The test owns the layer and the global only points at it, so the layer can outlive both
    // stages.
    auto owned = std::make_unique<Lumo::MemoryImage>(nullptr);
    Lumo::MemoryImage* layer = owned.get();
    layer->Create(800, 600);
    ASSERT_TRUE(layer->ConvertToPalette());
    Lumo::gStageImages[0] = layer;
    // Clears the global even when a failed assertion leaves the test early. Being declared after
    // the owner it is destroyed first, so the global never points at a freed layer.
    struct Unset {
        ~Unset() { Lumo::gStageImages[0] = nullptr; }
    } unset;

    ASSERT_TRUE(StartStage());
    // The second stage starts while the first still lives, so both have drawn into the layer and
    // the later one holds it.
    auto next = std::make_unique<HarnessStage>(sounds, music);
    ASSERT_TRUE(next->LoadLevel(false));
    // The older stage goes first: its end must leave alone the pixels that now belong to the newer
    // one.
    stage.reset();
    EXPECT_TRUE(holdsALevel(layer));

    next.reset();
    // The full-colour pixels are gone, but the size and the palette form stay, with the first
    // pixel showing colour 0, as an empty screen does.
    EXPECT_EQ(layer->bits, nullptr);
    ASSERT_TRUE(layer->InPaletteForm());
    EXPECT_EQ(layer->GetWidth(), 800);
    EXPECT_EQ(layer->GetHeight(), 600);
    EXPECT_EQ(layer->colorTable[layer->colorIndices[0]], 0u);

    // The next level stamps its paths again.
    ASSERT_TRUE(StartStage());
    EXPECT_TRUE(holdsALevel(layer));
    // The stage belongs to the fixture and would outlive the local layer, so it is ended while the
    // layer and the global are still valid.
    stage.reset();
}

// The stage divides by these settings: a file that sets them below 1 counts as 1.
TEST_F(StageStart, KillsAndBonusScoreBelowOneCountAsOne)
{
    UseProfile(kChapter, kLevel);
    WriteLevel(kChapter + 1, kLevel + 1, StageFixtures::StraightLevel());
    // Zero would divide by zero and a negative value would turn the results negative. The settings
    // are changed before the start because the stage works out its shares there.
    for (int value : {0, -5}) {
        Lumo::gGameSettings.kolvo_kill_brothers = value;
        Lumo::gGameSettings.next_score_bonus = value;
        ASSERT_TRUE(StartStage());
        // Divided by 1, the time stays whole and a single kill is left to make; the bar's factor
        // is likewise its full 70.
        EXPECT_EQ(stage->brothersKill.first, Lumo::gGameSettings.time_dlit_brothers);
        EXPECT_EQ(stage->brothersKillsLeft, 1);
        EXPECT_FLOAT_EQ(stage->barFactor, 70.0f);
    }
}

}  // namespace
}  // namespace LumoTest
