// The stage's update on a busy level: two long paths, each with several chains on the
// board, the gun sweeping and firing all the time, ticked without a window. Prints the
// time of one update and its share of the 10 ms step. Bursts, explosions, trails and
// flying items run in it; drawing joins these figures as it arrives.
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
#include "game/core/GameUtilities.h"
#include "game/core/ImageBank.h"
#include "game/core/LevelFile.h"
#include "game/core/Profiles.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/ParticleTypes.h"
#include "game/stage/Game.h"
#include "ranklet/Exports.h"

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
    if (!Lumo::WriteLevelFile("data/levels/level2-1.lev", BusyLevel())) {
        state.SkipWithError("the level could not be written");
        std::filesystem::current_path(previous);
        return;
    }
    RZHScoreInit(10, 2, "EMPTY");
    Lumo::gGameMode = 1;
    Lumo::CreateProfile("Bench");
    Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressChapter) = 1;
    Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLevel) = 0;
    // The particle system and templates (without pictures) the effects run in.
    Lumo::CEngineImageBase noImages(nullptr, nullptr);
    Lumo::CreateParticleTypes(noImages);
    Lumo::gParticleSystem = new Lumo::cParticleSystem(2500, 120);

    constexpr int kWarmTicks = 3000;
    constexpr int kMeasuredTicks = 3000;
    double perTick = 0.0;
    int chains = 0;
    int birds = 0;
    int shots = 0;
    int items = 0, particles = 0, trails = 0;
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
        const auto begun = std::chrono::steady_clock::now();
        for (int i = 0; i < kMeasuredTicks; ++i)
            play(kWarmTicks + i);
        const auto took = std::chrono::steady_clock::now() - begun;
        perTick = std::chrono::duration<double, std::milli>(took).count() / kMeasuredTicks;
        shots = Lumo::LevelStats[Lumo::kStatShots] - shotsBefore;
        items = 0;
        for (const Lumo::FlyingItem& item : stage->flyingItems)
            items += item.state != Lumo::kItemFree ? 1 : 0;
        particles = Lumo::gParticleSystem->LiveCount();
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
    state.counters["chains"] = chains;
    state.counters["birds"] = birds;
    state.counters["shots"] = shots;
    state.counters["items"] = items;
    state.counters["particles"] = particles;
    state.counters["trails"] = trails;
    std::printf("update per tick: %.4f ms\n", perTick);
    std::printf("ratio to the 10 ms step: %.5f\n", perTick / 10.0);
    delete Lumo::gParticleSystem;
    Lumo::gParticleSystem = nullptr;
    Lumo::FreeParticleTypes();
    RZHScoreFInit();
    Lumo::gProfiles.records.clear();
    Lumo::gProfiles.current = nullptr;
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(StageUpdate)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
