// The stage on a busy level: two long paths, each with several chains on the board,
// the gun sweeping and firing all the time, bursts, explosions, trails and flying items
// running, ticked without a window and drawn in software into an 800 x 600 image after
// every tick (in bands of rows on up to four threads, as the stage draws into memory
// images), with the data set's pictures when it is built beside this program. Prints
// the time of one update, of one draw, the particles alive at the end, and the share of
// the 10 ms step both take together.
#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/MersenneTwister.h"
#include "game/app/GameApp.h"
#include "game/core/GameUtilities.h"
#include "game/core/ImageBank.h"
#include "game/core/LevelFile.h"
#include "game/core/Profiles.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/ParticleTypes.h"
#include "game/stage/Game.h"
#include "graphics/BandedDrawing.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "ranklet/Exports.h"

#include "HeadlessGame.h"

namespace {

// A winding path of `points` points across the board.
Lumo::LevelPath WindingPath(int points, float top)
{
    Lumo::LevelPath path;
    path.length = 8.0f * static_cast<float>(points - 1);
    path.entryDistance = 20.0f;
    path.spawnDistance = 250.0f;
    for (int i = 0; i < points; ++i) {
        const float t = 8.0f * static_cast<float>(i);
        const float x = 400.0f + 350.0f * std::sin(t / 300.0f);
        const float y = top + 200.0f + 150.0f * std::sin(t / 700.0f);
        path.points.push_back({x, y});
    }
    for (int i = 0; i < points; ++i) {
        const int j = i + 1 < points ? i + 1 : i;
        const int k = i + 1 < points ? i : i - 1;
        const Lumo::LevelPoint& a = path.points[static_cast<size_t>(k)];
        const Lumo::LevelPoint& b = path.points[static_cast<size_t>(j)];
        path.angles.push_back(std::atan2(b.y - a.y, b.x - a.x));
    }
    return path;
}

using Lumo::Bench::ProgramFolder;

// Links the set's files into the working folder, all but its levels.
bool LinkDataSet(const std::filesystem::path& set)
{
    if (!std::filesystem::exists(set / "data" / "game.ddi"))
        return false;
    for (const char* name : {"game.ini", "Ranklet.ini", "Ranklet.ini.crc"})
        if (std::filesystem::exists(set / name))
            std::filesystem::create_symlink(set / name, name);
    for (const auto& entry : std::filesystem::directory_iterator(set / "data"))
        if (entry.path().filename() != "levels")
            std::filesystem::create_symlink(entry.path(), std::filesystem::path("data") / entry.path().filename());
    return true;
}

Lumo::LevelData BusyLevel()
{
    Lumo::LevelData level;
    Lumo::LevelHeader& h = level.header;
    h.targetPoints = 100000;
    h.colourFlags = {1, 1, 1, 1, 1, 1, 0};
    h.pathSpeed = {150, 150};
    h.birdsPerChain = {30, 30};
    h.longestRun = 3;
    h.shortestRun = 1;
    h.runChance = 40;
    // Bursts send their points to the bonus bar in trails.
    h.bonusFlags = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    level.paths[0] = WindingPath(3000, 40.0f);
    level.paths[1] = WindingPath(3000, 120.0f);
    level.toggles[0] = {900.0f, 1400.0f, 5000.0f, 5600.0f};
    level.toggles[1] = {2000.0f, 2600.0f};
    // The set's scenery of the second chapter: backdrop, clouds, both path layers.
    auto scenery = [&level](const char* name, int x, int y) {
        Lumo::SceneryRecord record;
        record.imageName = name;
        record.x = x;
        record.y = y;
        level.scenery.push_back(record);
    };
    scenery("bg2", 0, 0);
    scenery("cloud_back2_1", 300, 60);
    scenery("TRACK1", 0, 0);
    scenery("TRACK2", 0, 0);
    scenery("cloud_front2_1", 100, 10);
    level.tracks[0].push_back({0.0f, "track2"});
    level.tracks[1].push_back({0.0f, "track2"});
    // The gun stands at y = 570 and fires straight up.
    for (size_t i = 0; i < Lumo::kGunRailTableSize / 16; ++i) {
        const float entry[4] = {1.5707964f, 0.0f, 10.0f, 570.0f};
        for (size_t f = 0; f < 4; ++f)
            for (size_t b = 0; b < 4; ++b)
                level.gunRail[i * 16 + f * 4 + b] = static_cast<uint8_t>(std::bit_cast<uint32_t>(entry[f]) >> (8 * b));
    }
    return level;
}

void StageUpdate(benchmark::State& state)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lumo-stage-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    std::filesystem::create_directories("data/levels");
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LUMO_HEADLESS", "1", 0);
    Lumo::Bench::HeadlessGame* app = nullptr;
    if (LinkDataSet(ProgramFolder())) {
        app = new Lumo::Bench::HeadlessGame(true);
        if (app->Init() == 0) {
            delete app;
            app = nullptr;
        } else {
            app->Run();
        }
    }
    if (!app)
        std::printf("no data set beside the program: the stage draws without pictures\n");
    if (!Lumo::WriteLevelFile("data/levels/level2-1.lev", BusyLevel())) {
        state.SkipWithError("the level could not be written");
        std::filesystem::current_path(previous);
        return;
    }
    if (!app)
        RZHScoreInit(10, 2, "EMPTY");
    Lumo::gGameMode = 1;
    Lumo::CreateProfile("Bench");
    Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressChapter) = 1;
    Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLevel) = 0;
    // Without the game's loading, the particle system and templates (without pictures)
    // the effects run in.
    Lumo::CEngineImageBase noImages(nullptr, nullptr);
    if (!app) {
        Lumo::CreateParticleTypes(noImages);
        Lumo::gParticleSystem = new Lumo::cParticleSystem(2500, 120);
    }

    constexpr int kWarmTicks = 3000;
    constexpr int kMeasuredTicks = 3000;
    double perTick = 0.0;
    double drawPerTick = 0.0;
    int particles = 0;
    // An opaque screen, as the window's surface is: the blits take their opaque paths.
    Lumo::MemoryImage frame(nullptr);
    frame.Create(800, 600);
    {
        Lumo::Graphics g(&frame);
        g.SetColor(Lumo::Color(0, 0, 0));
        g.FillRect(0, 0, 800, 600);
    }
    frame.UpdateAlphaFlags();
    int chains = 0;
    int birds = 0;
    int shots = 0;
    int items = 0, trails = 0;
    for (auto _ : state) {
        Lumo::SetGameRandomSeed(12345);
        Lumo::RandomSeed(6789);
        auto* stage = new Lumo::CGame("game_st");
        if (!stage->LoadLevel(false)) {
            state.SkipWithError("the level did not start");
            delete stage;
            break;
        }
        // The player sweeps the gun across the board and keeps the trigger down.
        auto play = [stage](int i) {
            stage->OnMouseMove(60 + (i * 7) % 680, 300);
            if (i % 5 == 0)
                stage->OnMouseDown(400, 300, 1);
            // Besides the bursts of play: an explosion, a spray of treasures and a trail
            // to the bar every half second.
            if (i % 50 == 0)
                if (Lumo::CBird* b = stage->PickRandomChainBird()) {
                    stage->ExplosionEffect(b);
                    stage->SpawnTreasures(b, 4);
                    stage->BurstEffect(b);
                    stage->GiveTrailPoints(100);
                }
            stage->Update();
        };
        for (int i = 0; i < kWarmTicks; ++i)
            play(i);
        const int shotsBefore = Lumo::LevelStats[Lumo::kStatShots];
        std::chrono::steady_clock::duration updating{}, drawing{};
        for (int i = 0; i < kMeasuredTicks; ++i) {
            const auto begun = std::chrono::steady_clock::now();
            play(kWarmTicks + i);
            const auto updated = std::chrono::steady_clock::now();
            Lumo::Graphics g(&frame);
            stage->Draw(&g);
            drawing += std::chrono::steady_clock::now() - updated;
            updating += updated - begun;
        }
        perTick = std::chrono::duration<double, std::milli>(updating).count() / kMeasuredTicks;
        drawPerTick = std::chrono::duration<double, std::milli>(drawing).count() / kMeasuredTicks;
        particles =
            stage->stageParticles.LiveCount() + (Lumo::gParticleSystem ? Lumo::gParticleSystem->LiveCount() : 0);
        shots = Lumo::LevelStats[Lumo::kStatShots] - shotsBefore;
        items = 0;
        for (const Lumo::FlyingItem& item : stage->flyingItems)
            items += item.state != Lumo::kItemFree ? 1 : 0;
        trails = stage->trailPool.AliveCount();
        chains = birds = 0;
        for (int p = 0; p < stage->PathCount(); ++p)
            for (const Lumo::CBird* b = stage->chains[static_cast<size_t>(p)].tail; b; b = b->next) {
                chains += b->colour == Lumo::kLeaderColour ? 1 : 0;
                ++birds;
            }
        if (stage->defeatState != 0)
            state.SkipWithError("a chain reached its path end: the level was not busy throughout");
        delete stage;
    }
    state.counters["update_ms"] = perTick;
    state.counters["draw_ms"] = drawPerTick;
    state.counters["particles"] = particles;
    state.counters["chains"] = chains;
    state.counters["birds"] = birds;
    state.counters["shots"] = shots;
    state.counters["items"] = items;
    state.counters["trails"] = trails;
    std::printf("update per tick: %.4f ms\n", perTick);
    std::printf("draw per tick: %.4f ms\n", drawPerTick);
    std::printf("drawing threads: %d\n", Lumo::BandedDrawing::Threads());
    std::printf("live particles: %d\n", particles);
    std::printf("ratio to the 10 ms step: %.5f\n", (perTick + drawPerTick) / 10.0);
    if (!app) {
        delete Lumo::gParticleSystem;
        Lumo::gParticleSystem = nullptr;
        Lumo::FreeParticleTypes();
        RZHScoreFInit();
    }
    delete app;
    Lumo::gProfiles.records.clear();
    Lumo::gProfiles.current = nullptr;
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(StageUpdate)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
