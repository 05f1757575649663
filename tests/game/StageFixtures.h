#pragma once
// Small designed levels for the stage tests: straight paths whose positions are easy
// to predict.
#include <bit>
#include <cmath>
#include <cstdint>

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

// The gun rail's entry i: angle, firing direction (dx, dy) and the gun's y there.
inline void SetRailEntry(Lumo::LevelData& level, size_t i, float angle, float dx, float dy, float y)
{
    const float entry[4] = {angle, dx, dy, y};
    for (size_t f = 0; f < 4; ++f)
        for (size_t b = 0; b < 4; ++b)
            level.gunRail[i * 16 + f * 4 + b] = static_cast<uint8_t>(std::bit_cast<uint32_t>(entry[f]) >> (8 * b));
}

// A level rail at y = 570 firing straight up, `speed` units a tick before the factor.
inline void StraightUpRail(Lumo::LevelData& level, float speed = 10.0f)
{
    for (size_t i = 0; i < Lumo::kGunRailTableSize / 16; ++i)
        SetRailEntry(level, i, 1.5707964f, 0.0f, speed, 570.0f);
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
    StraightUpRail(level);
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
