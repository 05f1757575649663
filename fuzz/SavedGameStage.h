#pragma once
// The small two-path level the saved-game fuzz target restores into, written with the
// level-file writer into the working folder, and a stage started on it for a profile in
// memory; the test that writes the target's seeds starts the same stage.
#include <filesystem>
#include <memory>

#include "game/core/LevelFile.h"
#include "game/core/Profiles.h"
#include "game/stage/Game.h"
#include "ranklet/Exports.h"

namespace SavedGameFuzz {

inline Lumo::LevelPath StraightPath(float y)
{
    Lumo::LevelPath path;
    const int points = 120;
    path.length = 8.0f * static_cast<float>(points - 1);
    path.entryDistance = 60.0f;
    path.spawnDistance = 100.0f;
    for (int i = 0; i < points; ++i) {
        path.points.push_back({8.0f * static_cast<float>(i), y});
        path.angles.push_back(0.0f);
    }
    return path;
}

inline Lumo::LevelData SmallLevel()
{
    Lumo::LevelData level;
    Lumo::LevelHeader& h = level.header;
    h.targetPoints = 2000;
    h.colourFlags = {0, 1, 1, 1, 0, 0, 0};
    h.pathSpeed = {100, 150};
    h.birdsPerChain = {6, 6};
    h.longestRun = 3;
    h.shortestRun = 2;
    h.runChance = 50;
    level.paths[0] = StraightPath(250.0f);
    level.paths[1] = StraightPath(350.0f);
    return level;
}

// Chapter 2, level 1 of the adventure (1 and 0 in the profile). Null when the level
// could not be written or started.
inline std::unique_ptr<Lumo::CGame> StartStage()
{
    std::filesystem::create_directories("data/levels");
    if (!Lumo::WriteLevelFile("data/levels/level2-1.lev", SmallLevel()))
        return nullptr;
    Lumo::gGameMode = 1;
    if (!Lumo::gProfiles.current && !Lumo::CreateProfile("Fuzz"))
        return nullptr;
    Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressChapter) = 1;
    Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLevel) = 0;
    Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLives) = 3;
    auto stage = std::make_unique<Lumo::CGame>("game_st");
    if (!stage->LoadLevel(false))
        return nullptr;
    return stage;
}

}  // namespace SavedGameFuzz
