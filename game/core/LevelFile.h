#pragma once
// Level files ("data/levels/level%d-%d.lev") and the map file "data/map.lev", which
// shares their layout: a 144-byte header, three path blocks, the shade toggle
// distances, scenery, the gun rail, the track segments and optional extra data. All
// integers are 32-bit little-endian, all reals 32-bit floats. The writer beside the
// reader lets the data-set builder and the tests make files of the same layout.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {

constexpr size_t kLevelHeaderSize = 144;
constexpr size_t kLevelPathHeadSize = 20;
constexpr size_t kSceneryRecordSize = 48;
constexpr size_t kSceneryNameSize = 24;
constexpr size_t kGunRailTableSize = 1632;
constexpr size_t kTrackSegmentSize = 32;
constexpr size_t kTrackNameSize = 28;
constexpr int kLevelPathCount = 3;
constexpr int kPlayedPathCount = 2;
constexpr size_t kLevelBestScoreOffset = 140;

// A level's place on the map of stages, in whole pixels.
struct MapPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

struct LevelPoint {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const LevelPoint&, const LevelPoint&) = default;
};

// The header fields the game reads; the counts of the arrays are those of the arrays
// in LevelData. Bytes the game does not read are written as 0.
struct LevelHeader {
    // Points that fill the level's progress bar.
    uint32_t targetPoints = 0;
    // Byte i non-zero when bird colour i takes part.
    std::array<uint8_t, 7> colourFlags{};
    // Byte k non-zero when bonus kind k is offered.
    std::array<uint8_t, 10> bonusFlags{};
    // Path speeds in hundredths, paths 0 and 1.
    std::array<uint32_t, kPlayedPathCount> pathSpeed{};
    std::array<int32_t, kPlayedPathCount> birdsPerChain{};
    // Longest and shortest same-colour run placed when a chain is built, and the
    // chance in percent that a run starts at a bird.
    int32_t longestRun = 0;
    int32_t shortestRun = 0;
    int32_t runChance = 0;
    // Non-zero when the rest of the file after the track segments is extra data.
    int32_t hasExtraData = 0;
    // The best score achieved on the level.
    int32_t bestScore = 0;
    friend bool operator==(const LevelHeader&, const LevelHeader&) = default;
};

// One path: point i lies 8 path units along it. A path without points is its head
// alone, whatever its map-point count says.
struct LevelPath {
    int32_t mapPointCount = 0;
    float length = 0.0f;
    float entryDistance = 0.0f;
    float spawnDistance = 0.0f;
    std::vector<LevelPoint> points;
    // The heading at each point, radians.
    std::vector<float> angles;
    // mapPointCount of each, present when the path has points.
    std::vector<LevelPoint> mapPoints;
    std::vector<uint8_t> mapBytes;
    friend bool operator==(const LevelPath&, const LevelPath&) = default;
};

struct SceneryRecord {
    std::string imageName;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // 0 to 3.
    uint8_t mirror = 0;
    // Set by the stage after loading (1 for a name beginning with "water").
    uint8_t water = 0;
    friend bool operator==(const SceneryRecord&, const SceneryRecord&) = default;
};

struct TrackSegment {
    float startDistance = 0.0f;
    std::string imageName;
    friend bool operator==(const TrackSegment&, const TrackSegment&) = default;
};

// A level in memory.
struct LevelData {
    LevelHeader header;
    // Path 1 is played when it has points; path 2 is read but never played.
    std::array<LevelPath, kLevelPathCount> paths;
    // Ascending distances at which a bird passes into or out of shade, per path.
    std::array<std::vector<float>, kLevelPathCount> toggles;
    std::vector<SceneryRecord> scenery;
    // 102 entries of 16 bytes, read by the gun.
    std::array<uint8_t, kGunRailTableSize> gunRail{};
    std::array<std::vector<TrackSegment>, kPlayedPathCount> tracks;
    std::vector<uint8_t> extra;
    friend bool operator==(const LevelData&, const LevelData&) = default;
};

// Reads a level from its bytes. False, with `level` emptied, when the header size is
// not 144, a count is negative or any array runs past the end of the bytes.
bool ParseLevelFile(const uint8_t* data, size_t size, LevelData& level);
// The bytes of a level file. False when the level cannot be written in the layout: a
// path whose angles, map points or map bytes do not match its counts, a name longer
// than its field or holding a NUL, or extra data without the flag.
bool EncodeLevelFile(const LevelData& level, std::vector<uint8_t>& bytes);

// Reads the level file whole (a plain file, never from the packed file).
bool LoadLevelFile(const std::string& path, LevelData& level);
// Writes the level as a new file, through the atomic whole-file write.
bool WriteLevelFile(const std::string& path, const LevelData& level);
void FreeLevelData(LevelData& level);

// The map points of the first path block, at most `capacity`, each coordinate rounded
// to the nearest int; the count read. 0 (and no points) when the file is missing or
// malformed, its first path has no points, or a coordinate is not finite or beyond the
// int range.
int ReadLevelPoints(const std::string& path, std::vector<MapPoint>& points, int capacity);
int ParseLevelPoints(const uint8_t* data, size_t size, std::vector<MapPoint>& points, int capacity);

// 1 when "data/levels/level<chapter>-<level>.lev" opens, else 2 when the bonus level
// "data/levels/level<chapter>-<level>b.lev" does, else 0.
int FindLevelFile(int chapter, int level);

// Reports the level file's best score through `previous` and, when score beats it,
// rewrites it; true only when the file was rewritten. A failed write is logged and
// gives false, with the file as it was.
bool UpdateLevelRecord(const std::string& path, int score, int& previous);

}  // namespace Lumo
