// The ordinary level files of the built data set, read back through the game's level
// reader: the layout rules the stage relies on and the shape of the adventure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <map>
#include <string>
#include <vector>

#include "game/core/IniFile.h"
#include "game/core/LevelFile.h"
#include "tools/datasetbuilder/Chapters.h"

namespace {

using Lumo::LevelData;
using Lumo::LevelPath;
using Lumo::LevelPoint;

const std::string kSet = LUMO_DATASET_DIR;

std::string LevelPathName(int chapter, int level, const char* suffix)
{
    char name[64];
    std::snprintf(name, sizeof name, "/data/levels/level%d-%d%s.lev", chapter, level, suffix);
    return kSet + name;
}

struct Level {
    int chapter;
    int level;
    LevelData data;
    std::string Name() const { return std::to_string(chapter) + "-" + std::to_string(level); }
    int PathCount() const { return data.paths[1].points.empty() ? 1 : 2; }
};

// Every ordinary level in play order, loaded once.
const std::vector<Level>& Levels()
{
    static const std::vector<Level> levels = [] {
        std::vector<Level> all;
        for (int c = 1; c <= Builder::kChapters; ++c)
            for (int l = 1; l <= Builder::kLevelsPerChapter[c - 1]; ++l)
                if (!Builder::IsBonusLevel(c, l)) {
                    Level level{c, l, {}};
                    if (Lumo::LoadLevelFile(LevelPathName(c, l, ""), level.data))
                        all.push_back(std::move(level));
                }
        return all;
    }();
    return levels;
}

bool OnScreen(LevelPoint p, float margin)
{
    return p.x >= margin && p.x <= 800.0f - margin && p.y >= margin && p.y <= 600.0f - margin;
}

TEST(LevelSet, EveryOrdinaryLevelLoadsAndNoPlainFileTakesABonusLevelsNumber)
{
    int ordinary = 0;
    for (int c = 1; c <= Builder::kChapters; ++c)
        for (int l = 1; l <= Builder::kLevelsPerChapter[c - 1]; ++l) {
            SCOPED_TRACE(std::to_string(c) + "-" + std::to_string(l));
            std::FILE* plain = std::fopen(LevelPathName(c, l, "").c_str(), "rb");
            EXPECT_EQ(plain != nullptr, !Builder::IsBonusLevel(c, l));
            if (plain != nullptr)
                std::fclose(plain);
            ordinary += Builder::IsBonusLevel(c, l) ? 0 : 1;
        }
    EXPECT_EQ(static_cast<int>(Levels().size()), ordinary) << "a level file did not load";
}

// Points 8 units apart, the length 8 (n - 1), a heading per point, bends no tighter than
// a 40-unit radius; the path enters from off screen and ends on screen where its hole
// shows; path 2 is empty.
TEST(LevelSet, PathsKeepTheLayoutTheFollowerReads)
{
    for (const Level& level : Levels()) {
        SCOPED_TRACE(level.Name());
        EXPECT_TRUE(level.data.paths[2].points.empty());
        EXPECT_FALSE(level.data.paths[0].points.empty());
        for (int p = 0; p < level.PathCount(); ++p) {
            const LevelPath& path = level.data.paths[p];
            const size_t n = path.points.size();
            ASSERT_GE(n, 2u);
            ASSERT_EQ(path.angles.size(), n);
            EXPECT_FLOAT_EQ(path.length, 8.0f * static_cast<float>(n - 1));
            double worstSpacing = 0.0, sharpest = 0.0;
            for (size_t i = 1; i < n; ++i) {
                const double dx = path.points[i].x - path.points[i - 1].x;
                const double dy = path.points[i].y - path.points[i - 1].y;
                worstSpacing = std::max(worstSpacing, std::fabs(std::hypot(dx, dy) - 8.0));
                double turn = path.angles[i] - path.angles[i - 1];
                turn = std::remainder(turn, 2.0 * std::numbers::pi);
                sharpest = std::max(sharpest, std::fabs(turn));
            }
            EXPECT_LT(worstSpacing, 0.01);
            EXPECT_LE(sharpest, 2.0 * std::asin(4.0 / 40.0) + 0.01) << "a bend tighter than 40";
            EXPECT_FALSE(OnScreen(path.points.front(), -21.0f)) << "the path starts on screen";
            // The last 100 units lie on screen with the hole clear of the edges.
            for (size_t i = n - 13; i < n; ++i)
                EXPECT_TRUE(OnScreen(path.points[i], 40.0f)) << "point " << i;
            EXPECT_GT(path.entryDistance, 0.0f);
            EXPECT_LT(path.entryDistance, path.spawnDistance);
            EXPECT_LT(path.spawnDistance, path.length);
        }
    }
}

// The stage sizes each path's record store to 2 ceil(length / 42) once per level: a new
// chain and what is left of the last one beyond the spawn distance fit well inside.
TEST(LevelSet, ChainsStayWellInsideTheRecordStore)
{
    for (const Level& level : Levels()) {
        SCOPED_TRACE(level.Name());
        for (int p = 0; p < level.PathCount(); ++p) {
            const LevelPath& path = level.data.paths[p];
            const int store = 2 * static_cast<int>(std::ceil(path.length / 42.0f));
            const int chain = level.data.header.birdsPerChain[p];
            const int ahead = static_cast<int>(std::ceil((path.length - path.spawnDistance) / 42.0f)) + 2;
            EXPECT_GT(chain, 0);
            EXPECT_LE(chain + ahead, store * 9 / 10) << "store " << store;
        }
    }
}

bool Inside(const Lumo::SceneryRecord& r, LevelPoint p, float margin)
{
    return p.x > r.x - margin && p.x < r.x + r.width + margin && p.y > r.y - margin && p.y < r.y + r.height + margin;
}

bool Named(const Lumo::SceneryRecord& r, const char* stem) { return r.imageName.rfind(stem, 0) == 0; }

// Birds pass into shade and out again in pairs of ascending distances, and the tunnel
// covers hide exactly those stretches: every shaded point lies under a cover and every
// cover hides a shaded point.
TEST(LevelSet, ShadeTogglesComeInPairsUnderTunnelCovers)
{
    for (const Level& level : Levels()) {
        SCOPED_TRACE(level.Name());
        EXPECT_TRUE(level.data.toggles[2].empty());
        std::vector<const Lumo::SceneryRecord*> covers;
        for (const Lumo::SceneryRecord& record : level.data.scenery)
            if (Named(record, "tunnel"))
                covers.push_back(&record);
        std::vector<bool> used(covers.size(), false);
        for (int p = 0; p < 2; ++p) {
            const std::vector<float>& toggles = level.data.toggles[p];
            EXPECT_EQ(toggles.size() % 2, 0u);
            for (size_t i = 0; i < toggles.size(); ++i) {
                EXPECT_GT(toggles[i], i == 0 ? 0.0f : toggles[i - 1]);
                EXPECT_LT(toggles[i], level.data.paths[p].length);
            }
            const std::vector<LevelPoint>& points = level.data.paths[p].points;
            for (size_t t = 0; t + 1 < toggles.size(); t += 2)
                for (size_t i = 0; i < points.size(); ++i) {
                    const float d = 8.0f * static_cast<float>(i);
                    if (d < toggles[t] || d > toggles[t + 1])
                        continue;
                    bool covered = false;
                    for (size_t k = 0; k < covers.size(); ++k)
                        if (Inside(*covers[k], points[i], 0.0f)) {
                            covered = true;
                            used[k] = true;
                        }
                    EXPECT_TRUE(covered) << "path " << p << " distance " << d;
                }
        }
        for (size_t k = 0; k < covers.size(); ++k)
            EXPECT_TRUE(used[k]) << "a tunnel cover over no shade at " << covers[k]->x << "," << covers[k]->y;
    }
}

// Foreground pieces never stand over a path.
TEST(LevelSet, DecorationsLeaveThePathsInView)
{
    for (const Level& level : Levels()) {
        SCOPED_TRACE(level.Name());
        for (const Lumo::SceneryRecord& record : level.data.scenery) {
            if (!Named(record, "deco"))
                continue;
            for (int p = 0; p < level.PathCount(); ++p)
                for (const LevelPoint& point : level.data.paths[p].points)
                    EXPECT_FALSE(Inside(record, point, 21.0f))
                        << record.imageName << " covers " << point.x << "," << point.y;
        }
    }
}

// The backdrop first, a path layer marker per played path, at most four near and six
// far clouds (the stage cloud layer's slots), nothing but the file's header flags.
TEST(LevelSet, SceneryCarriesTheBackdropAndTrackMarkers)
{
    for (const Level& level : Levels()) {
        SCOPED_TRACE(level.Name());
        const std::vector<Lumo::SceneryRecord>& scenery = level.data.scenery;
        ASSERT_FALSE(scenery.empty());
        EXPECT_EQ(scenery.front().imageName, "bg" + std::to_string(level.chapter));
        std::map<std::string, int> kinds;
        for (const Lumo::SceneryRecord& record : scenery) {
            const std::string& name = record.imageName;
            if (name == "TRACK1" || name == "TRACK2" || name == "TRACK3")
                ++kinds[name];
            else if (name.rfind("cloud_front", 0) == 0)
                ++kinds["front"];
            else if (name.rfind("cloud_back", 0) == 0)
                ++kinds["back"];
        }
        EXPECT_EQ(kinds["TRACK1"], 1);
        EXPECT_EQ(kinds["TRACK2"], level.PathCount() == 2 ? 1 : 0);
        EXPECT_LE(kinds["front"], 4);
        EXPECT_LE(kinds["back"], 6);
        for (int p = 0; p < level.PathCount(); ++p)
            EXPECT_FALSE(level.data.tracks[p].empty());
        EXPECT_EQ(level.data.header.bestScore, 0);
        EXPECT_EQ(level.data.header.hasExtraData, 0);
    }
}

// The gun reaches rail entries 6 to 94: each places it near the bottom and fires a shot
// that moves less per tick than the 32-unit hit radius, also with the speed-shot factor.
TEST(LevelSet, GunRailShotsAreSlowerThanTheHitRadius)
{
    float factor = 1.0f, fastFactor = 1.5f;
    const std::string ini = kSet + "/game.ini";
    Lumo::IniGetFloat(ini, "game_properties", "vel_fly_koof", factor);
    Lumo::IniGetFloat(ini, "game_properties", "vel_fly_koof_speed", fastFactor);
    Lumo::IniFreeCache();
    const float fastest = std::max(factor, fastFactor);
    for (const Level& level : Levels()) {
        SCOPED_TRACE(level.Name());
        for (size_t i = 6; i <= 94; ++i) {
            float entry[4];
            std::memcpy(entry, level.data.gunRail.data() + 16 * i, 16);
            const float speed = std::hypot(entry[1], entry[2]) * fastest;
            EXPECT_GT(entry[2], 0.0f) << "entry " << i << " does not fire upward";
            EXPECT_GT(speed, 0.0f);
            EXPECT_LT(speed, 32.0f) << "entry " << i;
            EXPECT_GE(entry[3], 500.0f);
            EXPECT_LE(entry[3], 600.0f);
        }
    }
}

// Each bonus kind is first offered on the level that introduces it; enough kinds show.
TEST(LevelSet, BonusKindsFirstAppearWhereTheyAreIntroduced)
{
    std::map<int, std::string> first;
    for (const Level& level : Levels())
        for (int k = 0; k < 10; ++k)
            if (level.data.header.bonusFlags[k] != 0 && first.count(k) == 0)
                first[k] = level.Name();
    for (const Builder::Introduction& intro : Builder::kIntroductions) {
        if (intro.kind <= 9) {
            EXPECT_EQ(first[intro.kind], std::to_string(intro.chapter) + "-" + std::to_string(intro.level))
                << "kind " << intro.kind;
        }
    }
    EXPECT_GE(first.size(), 8u);
}

// At least three colours everywhere; colours, speed and target climb from chapter to
// chapter; two paths appear from chapter 2 on, at least three times.
TEST(LevelSet, TheAdventureRisesChapterByChapter)
{
    int twoPath = 0;
    std::map<int, double> colours, speed, target, tunnels;
    std::map<int, int> count;
    for (const Level& level : Levels()) {
        SCOPED_TRACE(level.Name());
        int used = 0;
        for (uint8_t flag : level.data.header.colourFlags)
            used += flag != 0 ? 1 : 0;
        EXPECT_GE(used, 3);
        if (level.PathCount() == 2) {
            EXPECT_GE(level.chapter, 2);
            ++twoPath;
        }
        colours[level.chapter] += used;
        speed[level.chapter] += level.data.header.pathSpeed[0];
        target[level.chapter] += level.data.header.targetPoints;
        tunnels[level.chapter] += static_cast<double>(level.data.toggles[0].size() + level.data.toggles[1].size());
        ++count[level.chapter];
    }
    EXPECT_GE(twoPath, 3);
    for (int c = 2; c <= Builder::kChapters; ++c) {
        SCOPED_TRACE(c);
        EXPECT_GE(colours[c] / count[c], colours[c - 1] / count[c - 1]);
        EXPECT_GT(speed[c] / count[c], speed[c - 1] / count[c - 1]);
        EXPECT_GT(target[c] / count[c], target[c - 1] / count[c - 1]);
    }
    EXPECT_EQ(tunnels[1], 0.0);
    EXPECT_GT(tunnels[5] / count[5], tunnels[2] / count[2]);
}

// The tutorial lays its rows on path 0 up to 220 units behind the entry distance, and
// they stand still there: that whole stretch is on screen.
TEST(LevelSet, TheFirstLevelFitsTheTutorial)
{
    ASSERT_FALSE(Levels().empty());
    const Level& first = Levels().front();
    ASSERT_EQ(first.Name(), "1-1");
    EXPECT_EQ(first.PathCount(), 1);
    for (int colour : {1, 2, 3})
        EXPECT_NE(first.data.header.colourFlags[colour], 0) << "colour " << colour;
    const LevelPath& path = first.data.paths[0];
    EXPECT_GE(path.entryDistance, 230.0f);
    for (size_t i = 0; i < path.points.size(); ++i) {
        const float d = 8.0f * static_cast<float>(i);
        if (d >= path.entryDistance - 230.0f && d <= path.entryDistance) {
            EXPECT_TRUE(OnScreen(path.points[i], 21.0f)) << "distance " << d;
        }
    }
}

}  // namespace
