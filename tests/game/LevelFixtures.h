#pragma once
// Levels made in code for the level-file tests and the fuzz seeds.
#include "game/core/LevelFile.h"

namespace LevelFixtures {

inline Lumo::LevelPath Path(int points, int mapPoints, float offset)
{
    Lumo::LevelPath path;
    path.mapPointCount = mapPoints;
    path.length = 8.0f * static_cast<float>(points);
    path.entryDistance = 16.0f + offset;
    path.spawnDistance = 24.5f + offset;
    for (int i = 0; i < points; ++i) {
        path.points.push_back({100.0f + 8.0f * static_cast<float>(i), 50.5f + offset});
        path.angles.push_back(0.25f * static_cast<float>(i));
    }
    if (points > 0)
        for (int i = 0; i < mapPoints; ++i) {
            path.mapPoints.push_back({10.4f * static_cast<float>(i), -20.6f + static_cast<float>(i)});
            path.mapBytes.push_back(static_cast<uint8_t>(i + 1));
        }
    return path;
}

// A level using every part of the layout: two played paths, a third path without
// points but with a map-point count, toggles, scenery, tracks and extra data.
inline Lumo::LevelData FullLevel()
{
    Lumo::LevelData level;
    Lumo::LevelHeader& h = level.header;
    h.targetPoints = 12000;
    h.colourFlags = {1, 1, 0, 1, 0, 0, 1};
    h.bonusFlags = {1, 0, 1, 0, 1, 0, 0, 0, 1, 1};
    h.pathSpeed = {150, 90};
    h.birdsPerChain = {40, 35};
    h.longestRun = 4;
    h.shortestRun = 1;
    h.runChance = 30;
    h.hasExtraData = 1;
    h.bestScore = 5000;
    level.paths = {Path(6, 3, 0.0f), Path(4, 0, 1.0f), Path(0, 0, 2.0f)};
    level.paths[2].mapPointCount = 9;  // ignored: the path has no points
    level.toggles = {std::vector<float>{8.0f, 24.0f}, std::vector<float>{}, std::vector<float>{4.0f}};
    level.scenery = {{"water_left", 1, 2, 300, 200, 3, 0},
                     {"palm", -5, 400, 64, 128, 0, 7},
                     {"a_name_of_24_characters_", 0, 0, 1, 1, 1, 0}};
    for (size_t i = 0; i < level.gunRail.size(); ++i)
        level.gunRail[i] = static_cast<uint8_t>(i * 7);
    level.tracks = {std::vector<Lumo::TrackSegment>{{0.0f, "track_sand"}, {120.5f, "track_grass"}},
                    std::vector<Lumo::TrackSegment>{{3.0f, "a_track_name_of_28_character"}}};
    level.extra = {9, 8, 7};
    return level;
}

// The smallest level: one path, nothing else.
inline Lumo::LevelData SmallLevel()
{
    Lumo::LevelData level;
    level.paths[0] = Path(2, 1, 0.0f);
    return level;
}

}  // namespace LevelFixtures
