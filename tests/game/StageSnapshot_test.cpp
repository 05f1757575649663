// Frames of the stage drawn with the data set's pictures: small designed levels
// played to chosen ticks, each frame compared exactly with the hash kept in
// tests/game/goldens/stage_snapshots.txt (LUMO_REGENERATE_GOLDEN=1 rewrites the line,
// after the new frame has been looked at) and, with LUMO_STAGE_SNAPSHOT_DIR set,
// written there as PNG to look at.
#include "GameHarness.h"
#include "StageFixtures.h"

#include <cstdlib>
#include <fstream>

#include "core/MersenneTwister.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "support/Golden.h"

namespace LumoTest {
namespace {

// The stage over the whole application: real pictures and fonts; sounds and music
// recorded.
class SnapshotStage : public Lumo::CGame {
public:
    SnapshotStage(std::vector<int>& sounds, RecordingMusic& music) : CGame("game_st"), sounds(sounds), music(music) {}
    void PlaySound(int id) override { sounds.push_back(id); }
    Lumo::MusicInterface* Music() override { return &music; }

private:
    std::vector<int>& sounds;
    RecordingMusic& music;
};

// A gentle wave across the screen from off its left edge, resampled every 8 units.
Lumo::LevelPath WavePath(float baseY, float amplitude)
{
    std::vector<Lumo::LevelPoint> dense;
    for (float x = -80.0f; x <= 700.0f; x += 0.5f)
        dense.push_back({x, baseY + amplitude * std::sin(x / 95.0f)});
    Lumo::LevelPath path;
    path.entryDistance = 60.0f;
    path.spawnDistance = 100.0f;
    float walked = 0.0f, next = 0.0f;
    for (size_t i = 0; i < dense.size(); ++i) {
        if (i > 0)
            walked += std::hypot(dense[i].x - dense[i - 1].x, dense[i].y - dense[i - 1].y);
        if (walked + 1.0e-3f < next)
            continue;
        const Lumo::LevelPoint& a = dense[i > 0 ? i - 1 : 0];
        const Lumo::LevelPoint& b = dense[i > 0 ? i : 1];
        path.points.push_back(dense[i]);
        path.angles.push_back(std::atan2(b.y - a.y, b.x - a.x));
        next += 8.0f;
    }
    path.length = 8.0f * static_cast<float>(path.points.size() - 1);
    return path;
}

Lumo::SceneryRecord Record(const char* name, int x, int y, int w, int h, uint8_t mirror = 0)
{
    Lumo::SceneryRecord r;
    r.imageName = name;
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    r.mirror = mirror;
    return r;
}

// A level of chapter 1's look: backdrop, far cloud, sea, the path layer, a piece of
// scenery and a near cloud; one wavy path.
Lumo::LevelData SceneLevel(int paths, bool water)
{
    Lumo::LevelData level = StageFixtures::StraightLevel();
    level.header.colourFlags = {0, 1, 1, 1, 1, 0, 0};
    level.header.birdsPerChain = {14, paths == 2 ? 10 : 0};
    level.paths[0] = WavePath(150.0f, 40.0f);
    if (paths == 2)
        level.paths[1] = WavePath(330.0f, -30.0f);
    level.scenery.push_back(Record("bg1", 0, 0, 800, 600));
    level.scenery.push_back(Record("cloud_back1_1", 420, 60, 0, 0));
    if (water)
        level.scenery.push_back(Record("water1", 0, 510, 800, 90));
    level.scenery.push_back(Record("TRACK1", 0, 0, 0, 0));
    if (paths == 2)
        level.scenery.push_back(Record("TRACK2", 0, 0, 0, 0));
    level.scenery.push_back(Record("cloud_front1_1", 120, 10, 0, 0));
    for (int p = 0; p < paths; ++p)
        level.tracks[static_cast<size_t>(p)].push_back({0.0f, "track1"});
    // The rail of the set's levels: the gun's base rests on the panel.
    for (size_t i = 0; i < Lumo::kGunRailTableSize / 16; ++i)
        StageFixtures::SetRailEntry(level, i, 1.5707964f, 0.0f, 5.0f, 525.0f);
    return level;
}

uint64_t Fnv1a(const uint32_t* pixels, size_t count)
{
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b) {
            h ^= (pixels[i] >> (8 * b)) & 0xFFu;
            h *= 1099511628211ull;
        }
    return h;
}

std::string GoldenFile() { return std::string(LUMO_SOURCE_DIR) + "/tests/game/goldens/stage_snapshots.txt"; }

std::map<std::string, std::string> ReadGoldens()
{
    std::map<std::string, std::string> hashes;
    std::ifstream in(GoldenFile());
    std::string name, hash;
    while (in >> name >> hash)
        hashes[name] = hash;
    return hashes;
}

class StageSnapshot : public GameHarness {
protected:
    void SetUp() override
    {
        if (!DataReady())
            GTEST_SKIP() << "the data set is not built";
        EnterFolder(true);
        PlatformTestSetCommandLine("birds");
        app = new HarnessApp(1);
        ASSERT_NE(app->Init(), 0);
        app->Run();
        ASSERT_TRUE(app->loadingFinished);
        if (!Lumo::gProfiles.current) {
            ASSERT_TRUE(Lumo::CreateProfile("Tester"));
        }
        Lumo::gGameMode = 1;
        Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressChapter) = 1;
        Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLevel) = 2;
        Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressScore) = 45678;
        Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLives) = 3;
    }
    void TearDown() override
    {
        stage.reset();
        delete app;
        GameHarness::TearDown();
    }

    // Writes the level as the profile's (chapter 2, level 3) and starts it.
    void Start(const Lumo::LevelData& level)
    {
        std::error_code ignored;
        std::filesystem::remove("data/levels/level2-3.lev", ignored);
        ASSERT_TRUE(Lumo::WriteLevelFile("data/levels/level2-3.lev", level));
        StartSetLevel();
    }
    // Starts the profile's level as the file holds it.
    void StartSetLevel()
    {
        Lumo::SetGameRandomSeed(12345);
        Lumo::RandomSeed(6789);
        stage = std::make_unique<SnapshotStage>(sounds, music);
        stage->width = 800;
        stage->height = 600;
        ASSERT_TRUE(stage->LoadLevel(false)) << stage->LoadError();
    }
    void Tick(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            stage->Update();
    }

    // The frame as drawn now (with the pause overlay when it shows).
    std::vector<uint32_t> Frame()
    {
        Lumo::MemoryImage frame(nullptr);
        frame.Create(800, 600);
        Lumo::Graphics g(&frame);
        stage->Draw(&g);
        if (stage->paused || stage->pauseAlpha > 0)
            stage->DrawTop(&g);
        const uint32_t* pixels = frame.GetPixels();
        return std::vector<uint32_t>(pixels, pixels + 800 * 600);
    }

    // The frame checked against its hash and written for the eye.
    void Check(const std::string& name)
    {
        const std::vector<uint32_t> pixels = Frame();
        if (const char* folder = std::getenv("LUMO_STAGE_SNAPSHOT_DIR")) {
            EXPECT_TRUE(WriteArgbPng(std::string(folder) + "/stage_" + name + ".png", pixels.data(), 800, 600));
        }
        char hash[32];
        std::snprintf(hash, sizeof hash, "%016llx",
                      static_cast<unsigned long long>(Fnv1a(pixels.data(), pixels.size())));
        std::map<std::string, std::string> goldens = ReadGoldens();
        const char* regenerate = std::getenv("LUMO_REGENERATE_GOLDEN");
        if (regenerate && std::string(regenerate) == "1") {
            goldens[name] = hash;
            std::ofstream out(GoldenFile());
            for (const auto& [key, value] : goldens)
                out << key << " " << value << "\n";
            return;
        }
        ASSERT_TRUE(goldens.count(name)) << "no golden hash for " << name;
        EXPECT_EQ(goldens[name], hash) << "the frame " << name << " changed";
    }

    HarnessApp* app = nullptr;
    std::vector<int> sounds;
    RecordingMusic music;
    std::unique_ptr<SnapshotStage> stage;
};

TEST_F(StageSnapshot, OnePathOverTheSea)
{
    Start(SceneLevel(1, true));
    Tick(420);
    Check("one_path");
}

TEST_F(StageSnapshot, ALevelOfTheSetWithTheGunOnItsRail)
{
    StartSetLevel();
    Tick(500);
    stage->OnMouseMove(250, 500);
    Tick(30);
    Check("set_level");
}

TEST_F(StageSnapshot, TwoPathsWithTheEmblem)
{
    Start(SceneLevel(2, false));
    Tick(160);
    Check("two_paths_emblem");
}

TEST_F(StageSnapshot, MirroredSceneryAndShade)
{
    Lumo::LevelData level = SceneLevel(1, false);
    // Pieces in the three mirror modes, and a tunnel cover over a shaded stretch.
    level.scenery.push_back(Record("deco1_1", 560, 300, 180, 150, 1));
    level.scenery.push_back(Record("deco1_1", 20, 330, 180, 150, 2));
    level.scenery.push_back(Record("deco1_1", 300, 380, 120, 100, 3));
    level.toggles[0] = {300.0f, 420.0f};
    level.scenery.insert(level.scenery.begin() + 3, Record("tunnel1", 330, 90, 110, 110));
    Start(level);
    Tick(650);
    Check("mirrored_shade");
}

TEST_F(StageSnapshot, BurningFuseAndShotsInFlight)
{
    Start(SceneLevel(1, true));
    stage->OnMouseMove(300, 500);
    Tick(400);
    // The leader's fuse is lit; a shot is fired under the chain.
    Lumo::CBird* head = stage->chains[0].head;
    ASSERT_NE(head, nullptr);
    head->fuse = 40;
    Tick(10);
    stage->OnMouseDown(300, 500, 1);
    Tick(14);
    Check("fuse_and_shots");
}

TEST_F(StageSnapshot, PauseOverlay)
{
    Start(SceneLevel(1, true));
    Tick(400);
    stage->SetPaused(true);
    Tick(40);
    ASSERT_EQ(stage->pauseAlpha, 128);
    Check("paused");
}

TEST_F(StageSnapshot, TwoRunsDrawTheSameFrames)
{
    std::vector<std::vector<uint32_t>> runs;
    for (int run = 0; run < 2; ++run) {
        Start(SceneLevel(2, true));
        Tick(380);
        runs.push_back(Frame());
        stage.reset();
    }
    EXPECT_TRUE(runs[0] == runs[1]);
}

TEST_F(StageSnapshot, DrawingDrawsNoRandomNumbers)
{
    Start(SceneLevel(2, true));
    Tick(380);
    // The next numbers of both generators after drawing are those without drawing.
    auto next = [] { return std::pair{Lumo::RandomNext(), Lumo::GameRandomRaw(1u << 30)}; };
    Lumo::RandomSeed(99);
    Lumo::SetGameRandomSeed(77);
    const auto undrawn = next();
    Lumo::RandomSeed(99);
    Lumo::SetGameRandomSeed(77);
    Frame();
    EXPECT_EQ(next(), undrawn);
}

}  // namespace
}  // namespace LumoTest
