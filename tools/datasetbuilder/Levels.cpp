// The ordinary levels: "data/levels/level<c>-<l>.lev" for every level of every chapter
// that is not a bonus level. Each level is a row of the plan below: its path shape,
// colours, speed, target, chains, bonuses and tunnels, rising chapter by chapter.
#include "tools/datasetbuilder/Parts.h"

#include "tools/datasetbuilder/Chapters.h"
#include "tools/datasetbuilder/Paths.h"
#include "tools/datasetbuilder/Scenery.h"

#include "game/core/LevelFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <string>
#include <vector>

namespace Builder {

namespace {

// Colours join in this order: red, yellow and green first (the tutorial's), then blue,
// white, pink and near-black.
constexpr int kColourOrder[7] = {1, 2, 3, 4, 0, 5, 6};

using S = PathShape;
constexpr int kMostLevels = 12;
// The path shape of each ordinary level; two-path shapes from chapter 2, more later.
constexpr PathShape kShapes[kChapters][kMostLevels] = {
    {S::GentleRows, S::Spiral, S::WaveRows, S::ZigZag, S::Hook, S::Serpentine, S::LoopedRows, S::Spiral, S::WaveRows},
    {S::Hook, S::Serpentine, S::Spiral, S::ZigZag, S::LoopedRows, S::WaveRows, S::Spiral, S::TwinRows, S::Hook},
    {S::Spiral, S::ZigZag, S::WaveRows, S::TwinSpirals, S::Hook, S::LoopedRows, S::Serpentine, S::TwinRows, S::Spiral,
     S::WaveRows},
    {S::ZigZag, S::Spiral, S::TwinHooks, S::Hook, S::WaveRows, S::LoopedRows, S::TwinSpirals, S::Serpentine, S::Spiral,
     S::Hook},
    {S::Hook, S::TwinRows, S::Spiral, S::WaveRows, S::TwinHooks, S::ZigZag, S::Spiral, S::LoopedRows, S::TwinSpirals,
     S::Serpentine, S::Hook},
    {S::Spiral, S::WaveRows, S::TwinSpirals, S::Hook, S::ZigZag, S::TwinRows, S::LoopedRows, S::Spiral, S::TwinHooks,
     S::WaveRows, S::Hook},
    {S::Hook, S::TwinSpirals, S::Spiral, S::ZigZag, S::TwinHooks, S::WaveRows, S::LoopedRows, S::TwinRows, S::Spiral,
     S::Serpentine, S::TwinSpirals, S::Hook},
};

// Chapters whose scenery has sea along the bottom edge.
constexpr bool kHasSea[kChapters] = {true, false, true, true, false, true, false};

// Bird runs of one colour in a new chain: long and frequent early (easy matches),
// shorter and rarer later.
struct RunPlan {
    int shortest;
    int longest;
    int chance;
};
constexpr RunPlan kRuns[kChapters] = {{2, 4, 60}, {2, 4, 55}, {2, 3, 50}, {1, 3, 45},
                                      {1, 3, 40}, {1, 3, 38}, {1, 3, 35}};

// The tutorial's rows lie up to 220 units behind their origin, the path's entry
// distance; on the first level that stretch must be on screen.
constexpr double kTutorialRowDepth = 220.0;
constexpr int kBirdSpacing = 42;
constexpr double kShotSpeed = 5.0;  // units per tick before the settings' speed factor
// Where the gun stands: its base rests on the HUD panel (top at y 558), which is drawn
// over it, and a walking bird at y 500 falls inside its catch box (27 above and below).
// Its bird sits 2 x 5 above.
constexpr float kGunRailY = 525.0f;

int OrdinaryLevels(int chapter)
{
    const int levels = kLevelsPerChapter[chapter - 1];
    return IsBonusLevel(chapter, levels) ? levels - 1 : levels;
}

int ColourCount(int chapter, int level)
{
    switch (chapter) {
    case 1: return level <= 5 ? 3 : 4;
    case 2: return level <= 6 ? 4 : 5;
    case 3: return 5;
    case 4: return level <= 5 ? 5 : 6;
    case 5: return 6;
    case 6: return level <= 6 ? 6 : 7;
    default: return level <= 2 ? 6 : 7;
    }
}

// Shade stretches per level: none in the first chapter, then more, most in the caves.
int TunnelCount(int chapter, int level)
{
    switch (chapter) {
    case 1: return 0;
    case 2: return level == 5 || level == 9 ? 1 : 0;
    case 3: return level % 2 == 0 ? 1 : 0;
    case 4: return level >= 2 ? 1 : 0;
    case 5: return level == 1 ? 1 : 2;
    case 6: return 1 + level % 2;
    default: return 2;
    }
}

// The bonus kinds a level offers: every kind introduced so far (its own new one
// included), at most five, the older ones taking turns.
std::array<uint8_t, 10> BonusFlags(int chapter, int level)
{
    std::vector<int> known;
    int fresh = -1;
    for (const Introduction& intro : kIntroductions) {
        if (intro.kind > 9)
            continue;
        if (intro.chapter < chapter || (intro.chapter == chapter && intro.level <= level))
            known.push_back(intro.kind);
        if (intro.chapter == chapter && intro.level == level)
            fresh = intro.kind;
    }
    std::array<uint8_t, 10> flags{};
    constexpr size_t kMostOffered = 5;
    if (fresh >= 0)
        flags[static_cast<size_t>(fresh)] = 1;
    size_t offered = fresh >= 0 ? 1 : 0;
    const size_t start = known.empty() ? 0 : static_cast<size_t>(chapter * 7 + level) % known.size();
    for (size_t i = 0; i < known.size() && offered < kMostOffered; ++i) {
        const int kind = known[(start + i) % known.size()];
        if (flags[static_cast<size_t>(kind)] == 0) {
            flags[static_cast<size_t>(kind)] = 1;
            ++offered;
        }
    }
    return flags;
}

struct PlacedPath {
    SampledPath sampled;
    double visible = 0.0;  // distance from which the path stays on screen
    double entry = 0.0;    // where a new chain's fast run ends
};

// The path point at or just before a distance along the path.
Vec2 PointAt(const SampledPath& path, double distance)
{
    const size_t i = std::min(path.points.size() - 1, static_cast<size_t>(std::max(0.0, distance / 8.0)));
    return {path.points[i].x, path.points[i].y};
}

struct Rect {
    double x, y, w, h;
    bool Contains(double px, double py, double margin) const
    {
        return px > x - margin && px < x + w + margin && py > y - margin && py < y + h + margin;
    }
    bool Overlaps(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// A rectangle is clear of every path except the stretch [from, to] of path `own`.
bool ClearOfPaths(const Rect& r, const std::vector<PlacedPath>& paths, int own, double from, double to, double margin)
{
    for (size_t p = 0; p < paths.size(); ++p) {
        const std::vector<Lumo::LevelPoint>& pts = paths[p].sampled.points;
        for (size_t i = 0; i < pts.size(); ++i) {
            const double d = 8.0 * static_cast<double>(i);
            if (static_cast<int>(p) == own && d >= from && d <= to)
                continue;
            if (r.Contains(pts[i].x, pts[i].y, margin))
                return false;
        }
    }
    return true;
}

struct Tunnel {
    int path;
    double from;
    double to;
    std::vector<Rect> covers;
};

// Looks for a fairly straight stretch that tunnel covers can hide without hiding
// anything else; the stretch lies after the chain has come into view and well
// before the hole, so the player sees both ends of the path.
bool PlaceTunnel(const std::vector<PlacedPath>& paths, int p, double after, PathRandom& random,
                 const std::vector<Tunnel>& placed, Tunnel& tunnel)
{
    const SampledPath& path = paths[static_cast<size_t>(p)].sampled;
    const double half = kTunnel.width / 2.0;
    const double span = 112.0;
    const double first = std::max(after, paths[static_cast<size_t>(p)].entry + 60.0);
    const double last = path.length - 300.0 - span;
    if (last <= first)
        return false;
    const double offset = random.Range(0.0, last - first);
    for (double step = 0.0; step < last - first; step += 16.0) {
        const double from = first + std::fmod(offset + step, last - first);
        const double to = from + span;
        const size_t a = static_cast<size_t>(from / 8.0), b = static_cast<size_t>(to / 8.0);
        double bend = 0.0;
        for (size_t i = a; i < b; ++i) {
            double d = path.angles[i + 1] - path.angles[i];
            while (d > std::numbers::pi)
                d -= 2.0 * std::numbers::pi;
            while (d < -std::numbers::pi)
                d += 2.0 * std::numbers::pi;
            bend += std::fabs(d);
        }
        if (bend > 0.8)
            continue;
        // The covers may sit up to 30 units to one side of the path (a bird is 42
        // across, the cover 120), which keeps them off a neighbouring row.
        const double across = path.angles[(a + b) / 2] + std::numbers::pi / 2.0;
        for (double shift : {0.0, 16.0, -16.0, 30.0, -30.0}) {
            std::vector<Rect> covers;
            for (double d : {from + 28.0, to - 28.0}) {
                const Vec2 c = PointAt(path, d);
                covers.push_back({std::round(c.x + shift * std::cos(across) - half),
                                  std::round(c.y + shift * std::sin(across) - half), kTunnel.width * 1.0,
                                  kTunnel.height * 1.0});
            }
            bool fits = true;
            for (const Rect& cover : covers) {
                fits = fits && cover.x >= 0 && cover.y >= 0 && cover.x + cover.w <= kScreenW &&
                       cover.y + cover.h <= kGunZoneTop + 40.0 &&
                       ClearOfPaths(cover, paths, p, from - 90.0, to + 90.0, kBirdReach);
                for (const Tunnel& other : placed)
                    for (const Rect& o : other.covers)
                        fits = fits && !cover.Overlaps(o);
            }
            if (fits) {
                tunnel = {p, from, to, covers};
                return true;
            }
        }
    }
    return false;
}

struct LevelPlan {
    int chapter;
    int level;
    int index;  // 0-based among the chapter's ordinary levels
};

std::string Name(const char* stem, int chapter)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", stem, chapter);
    return name;
}

std::string Name(const char* stem, int chapter, int k)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%d_%d", stem, chapter, k);
    return name;
}

void AddScenery(Lumo::LevelData& data, const std::string& name, const Rect& r)
{
    Lumo::SceneryRecord record;
    record.imageName = name;
    record.x = static_cast<int32_t>(std::lround(r.x));
    record.y = static_cast<int32_t>(std::lround(r.y));
    record.width = static_cast<int32_t>(std::lround(r.w));
    record.height = static_cast<int32_t>(std::lround(r.h));
    data.scenery.push_back(record);
}

// Draws paths of the level's shape until they pass every check; the same level gets
// the same tries on every run.
std::vector<PlacedPath> DrawPaths(const LevelPlan& plan)
{
    const PathShape shape = kShapes[plan.chapter - 1][plan.index];
    for (int attempt = 0; attempt < 400; ++attempt) {
        PathRandom random(static_cast<uint64_t>(plan.chapter * 1000 + plan.level * 10) * 1000 +
                          static_cast<uint64_t>(attempt));
        std::vector<Vec2> first, second;
        double tightest = 0.0;
        DrawShape(shape, random, first, second, tightest);
        std::vector<PlacedPath> paths(second.empty() ? 1 : 2);
        paths[0].sampled = SampleEvery8(first);
        if (!second.empty())
            paths[1].sampled = SampleEvery8(second);
        bool ok = true;
        for (PlacedPath& path : paths) {
            ok = ok && CheckPathShape(path.sampled, tightest) == nullptr;
            path.visible = FirstVisibleDistance(path.sampled);
        }
        ok = ok && (paths.size() == 1 || PathsKeepApart(paths[0].sampled, paths[1].sampled));
        if (ok)
            return paths;
    }
    throw BuildError("levels: no fit path for level " + std::to_string(plan.chapter) + "-" +
                     std::to_string(plan.level));
}

Lumo::LevelData MakeLevel(const LevelPlan& plan)
{
    const int c = plan.chapter, l = plan.level;
    const int levels = OrdinaryLevels(c);
    const bool tutorial = c == 1 && l == 1;
    const double rise = levels > 1 ? static_cast<double>(plan.index) / (levels - 1) : 0.0;
    PathRandom random(static_cast<uint64_t>(c * 100 + l) * 7919u);

    std::vector<PlacedPath> paths = DrawPaths(plan);
    Lumo::LevelData data;
    Lumo::LevelHeader& h = data.header;

    // Harder chapter by chapter and within a chapter; the first level of a chapter
    // eases in, and two paths each run a little slower than one.
    const double ease = plan.index == 0 ? 0.9 : 1.0;
    const double twin = paths.size() == 2 ? 0.85 : 1.0;
    const double speed = (32.0 + 7.0 * (c - 1) + 12.0 * rise) * ease * twin;
    h.targetPoints =
        static_cast<uint32_t>(std::lround((2500.0 + 1800.0 * (c - 1) + 3000.0 * rise) * ease / 100.0) * 100);
    for (int i = 0; i < ColourCount(c, l); ++i)
        h.colourFlags[static_cast<size_t>(kColourOrder[i])] = 1;
    h.bonusFlags = BonusFlags(c, l);
    h.longestRun = kRuns[c - 1].longest;
    h.shortestRun = kRuns[c - 1].shortest;
    h.runChance = kRuns[c - 1].chance;
    h.hasExtraData = 0;
    h.bestScore = 0;

    for (size_t p = 0; p < paths.size(); ++p) {
        const SampledPath& s = paths[p].sampled;
        Lumo::LevelPath& path = data.paths[p];
        path.points = s.points;
        path.angles = s.angles;
        path.length = s.length;
        // A new chain runs in fast until its leader is well into view; the next chain
        // comes when the last one's tail is well past that, so it never catches up.
        const double rush = std::clamp(0.18 * (s.length - paths[p].visible), 150.0, 400.0);
        const double entry = paths[p].visible + (tutorial ? kTutorialRowDepth + 30.0 : rush);
        const double spawn = entry + 220.0;
        paths[p].entry = entry;
        path.entryDistance = static_cast<float>(entry);
        path.spawnDistance = static_cast<float>(spawn);
        h.pathSpeed[p] = static_cast<uint32_t>(std::lround(speed));

        // Chains stay well inside the record store: a new chain plus what is left of the
        // last one beyond the spawn distance, with room to spare.
        const int store = 2 * static_cast<int>(std::ceil(s.length / kBirdSpacing));
        const int leftAhead = static_cast<int>(std::ceil((s.length - spawn) / kBirdSpacing)) + 2;
        const int wanted = static_cast<int>(std::lround((20.0 + 5.0 * (c - 1) + 12.0 * rise) * twin));
        const int fits =
            std::min(static_cast<int>(0.85 * store) - leftAhead, static_cast<int>(0.8 * s.length / kBirdSpacing));
        h.birdsPerChain[p] = std::max(12, std::min(wanted, fits));
    }

    // Tunnels: shade stretches, spread over the paths.
    std::vector<Tunnel> tunnels;
    const int wantedTunnels = TunnelCount(c, l);
    for (int t = 0; t < wantedTunnels; ++t) {
        const int p = static_cast<int>(t % paths.size());
        double after = 0.0;
        for (const Tunnel& other : tunnels)
            if (other.path == p)
                after = std::max(after, other.to + 250.0);
        Tunnel tunnel;
        if (PlaceTunnel(paths, p, after, random, tunnels, tunnel))
            tunnels.push_back(tunnel);
    }
    for (const Tunnel& tunnel : tunnels) {
        data.toggles[static_cast<size_t>(tunnel.path)].push_back(static_cast<float>(tunnel.from));
        data.toggles[static_cast<size_t>(tunnel.path)].push_back(static_cast<float>(tunnel.to));
    }
    for (std::vector<float>& toggles : data.toggles)
        std::sort(toggles.begin(), toggles.end());

    // Scenery, back to front: backdrop, far clouds, sea, the path layers, tunnel covers,
    // foreground pieces, near clouds.
    AddScenery(data, Name("bg", c), {0, 0, kScreenW, kScreenH});
    const int backClouds = 2 + random.Below(3);
    for (int k = 0; k < backClouds; ++k)
        AddScenery(data, Name("cloud_back", c, 1 + k % 2),
                   {std::round(random.Range(-60.0, 700.0)), std::round(random.Range(10.0, 140.0)),
                    kCloudBack.width * 1.0, kCloudBack.height * 1.0});
    if (kHasSea[c - 1])
        AddScenery(data, Name("water", c), {0, kScreenH - kWater.height, kWater.width * 1.0, kWater.height * 1.0});
    AddScenery(data, "TRACK1", {0, 0, 0, 0});
    if (paths.size() == 2)
        AddScenery(data, "TRACK2", {0, 0, 0, 0});
    for (const Tunnel& tunnel : tunnels)
        for (const Rect& cover : tunnel.covers)
            AddScenery(data, Name("tunnel", c), cover);

    // Foreground pieces stand at the sides and bottom corners, never over a path, a
    // tunnel or each other.
    std::vector<Rect> decos;
    const int wantedDecos = 2 + random.Below(2);
    const int firstKind = random.Below(kDecoCount);
    for (int n = 0; n < kDecoCount && static_cast<int>(decos.size()) < wantedDecos; ++n) {
        const int k = (firstKind + n) % kDecoCount;
        const double w = kDecoSizes[k].width, ht = kDecoSizes[k].height;
        const Rect spots[] = {
            {-10, kScreenH - ht + 10, w, ht},       {kScreenW - w + 10, kScreenH - ht + 10, w, ht},
            {-20, kScreenH * 0.45 - ht / 2, w, ht}, {kScreenW - w + 20, kScreenH * 0.45 - ht / 2, w, ht},
            {150, kScreenH - ht + 15, w, ht},       {kScreenW - w - 150, kScreenH - ht + 15, w, ht},
        };
        const int firstSpot = random.Below(6);
        for (int sIndex = 0; sIndex < 6; ++sIndex) {
            const Rect& spot = spots[(firstSpot + sIndex) % 6];
            bool clear = ClearOfPaths(spot, paths, -1, 0, 0, kBirdReach);
            for (const Rect& o : decos)
                clear = clear && !spot.Overlaps(o);
            for (const Tunnel& tunnel : tunnels)
                for (const Rect& o : tunnel.covers)
                    clear = clear && !spot.Overlaps(o);
            if (clear) {
                decos.push_back(spot);
                AddScenery(data, Name("deco", c, k + 1), spot);
                break;
            }
        }
    }
    // Near clouds drift across the whole width above everything: they keep above the
    // highest bird on screen, only their lower edge showing when a row runs high.
    double highest = kScreenH;
    for (const PlacedPath& path : paths)
        for (const Lumo::LevelPoint& point : path.sampled.points)
            if (OnScreen(point, 0.0))
                highest = std::min(highest, static_cast<double>(point.y));
    const double cloudBottom = std::clamp(highest - kBirdReach - 4.0, 20.0, 60.0);
    const int frontClouds = 1 + random.Below(2);
    for (int k = 0; k < frontClouds; ++k)
        AddScenery(data, Name("cloud_front", c, 1 + k % 2),
                   {std::round(random.Range(-40.0, 660.0)),
                    std::round(cloudBottom - kCloudFront.height - random.Range(0.0, 12.0)), kCloudFront.width * 1.0,
                    kCloudFront.height * 1.0});

    // The gun rail: level along the bottom, firing straight up.
    for (size_t i = 0; i < Lumo::kGunRailTableSize / 16; ++i) {
        const float entry[4] = {static_cast<float>(std::numbers::pi / 2.0), 0.0f, static_cast<float>(kShotSpeed),
                                kGunRailY};
        for (size_t f = 0; f < 4; ++f)
            for (size_t b = 0; b < 4; ++b)
                data.gunRail[i * 16 + f * 4 + b] = static_cast<uint8_t>(std::bit_cast<uint32_t>(entry[f]) >> (8 * b));
    }

    for (size_t p = 0; p < paths.size(); ++p)
        data.tracks[p].push_back({0.0f, Name("track", c)});
    return data;
}

}  // namespace

void BuildLevels(DataSet& set)
{
    for (int c = 1; c <= kChapters; ++c)
        for (int l = 1; l <= kLevelsPerChapter[c - 1]; ++l) {
            if (IsBonusLevel(c, l))
                continue;
            const Lumo::LevelData data = MakeLevel({c, l, l - 1});
            std::vector<uint8_t> bytes;
            if (!Lumo::EncodeLevelFile(data, bytes))
                throw BuildError("levels: level " + std::to_string(c) + "-" + std::to_string(l) +
                                 " does not fit the file layout");
            char name[64];
            std::snprintf(name, sizeof name, "data/levels/level%d-%d.lev", c, l);
            set.WriteFile(name, bytes);
        }
}

}  // namespace Builder
