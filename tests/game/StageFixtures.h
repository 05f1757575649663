#pragma once
// Small designed levels for the stage tests: straight paths whose positions are easy
// to predict.
#include <cmath>

#include "game/core/LevelFile.h"

namespace StageFixtures {

// A path of `points` points from (x0, y0) heading at `angle` (radians, screen
// coordinates), 8 units apart.
inline Lumo::LevelPath StraightPath(int points, float x0, float y0, float angle = 0.0f)
{
    Lumo::LevelPath path;
    path.length = 8.0f * static_cast<float>(points - 1);
    path.entryDistance = 60.0f;
    path.spawnDistance = 100.0f;
    for (int i = 0; i < points; ++i) {
        const float d = 8.0f * static_cast<float>(i);
        path.points.push_back({x0 + d * std::cos(angle), y0 + d * std::sin(angle)});
        path.angles.push_back(angle);
    }
    return path;
}

// One straight path along y = 300 from x = 0, three colours, chains of `birds`.
inline Lumo::LevelData StraightLevel(int points = 200, int birds = 12)
{
    Lumo::LevelData level;
    Lumo::LevelHeader& h = level.header;
    h.targetPoints = 5000;
    h.colourFlags = {0, 1, 1, 1, 0, 0, 0};
    h.pathSpeed = {100, 100};
    h.birdsPerChain = {birds, 0};
    h.longestRun = 3;
    h.shortestRun = 2;
    h.runChance = 50;
    level.paths[0] = StraightPath(points, 0.0f, 300.0f);
    return level;
}

// Two parallel straight paths.
inline Lumo::LevelData TwoPathLevel(int points = 200, int birds = 12)
{
    Lumo::LevelData level = StraightLevel(points, birds);
    level.header.birdsPerChain[1] = birds;
    level.header.pathSpeed[1] = 150;
    level.paths[1] = StraightPath(points, 0.0f, 400.0f);
    return level;
}

}  // namespace StageFixtures
