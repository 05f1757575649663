#pragma once
// The small two-path level the saved-game fuzz target restores into, written with the
// level-file writer into the working folder, with stretches of shade on both paths; and
// stages started on it for a profile in memory, at chapter 2 level 1 and as the
// tutorial (chapter 1 level 1). The test that writes the target's seeds starts the same
// stages.
#include <filesystem>
#include <memory>
#include <string>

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
    // Each path passes into shade and out again.
    level.toggles[0] = {200.0f, 420.0f};
    level.toggles[1] = {0.0f, 160.0f, 600.0f};
    return level;
}

// The profile's place: chapter and level counted from 0, three lives.
inline bool UseProfile(int chapter, int levelIndex)
{
    Lumo::gGameMode = 1;
    if (!Lumo::gProfiles.current && !Lumo::CreateProfile("Fuzz"))
        return false;
    Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressChapter) = chapter;
    Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLevel) = levelIndex;
    Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLives) = 3;
    return true;
}

// A stage on the level at the chapter and level given (counted from 0): chapter 1
// level 0 plays it as any level, chapter 0 level 0 as the tutorial. Null when the level
// could not be written or started.
inline std::unique_ptr<Lumo::CGame> StartStage(int chapter = 1, int levelIndex = 0)
{
    std::filesystem::create_directories("data/levels");
    const std::string file =
        "data/levels/level" + std::to_string(chapter + 1) + "-" + std::to_string(levelIndex + 1) + ".lev";
    if (!Lumo::WriteLevelFile(file, SmallLevel()) || !UseProfile(chapter, levelIndex))
        return nullptr;
    auto stage = std::make_unique<Lumo::CGame>("game_st");
    if (!stage->LoadLevel(false))
        return nullptr;
    return stage;
}

}  // namespace SavedGameFuzz
