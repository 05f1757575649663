/*
 * Converts level files between their little-endian bytes and LevelData, and offers lighter access
 * to the first path's map points and to the best score. A file is a fixed header followed by the
 * paths, toggles, scenery, gun rail table, track segments and optional extra bytes, with no
 * markers between them, so reading and writing must keep exactly this order. LevelReader walks the
 * part after the header and checks each array's length before it is used. The array counts for
 * toggles, scenery and tracks sit in the header, while each path carries its own.
 */
#include "game/core/LevelFile.h"

#include "game/core/GameFiles.h"

#include "core/Debug.h"
#include "core/Strings.h"

#include "platform/files.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Lumo {

namespace {

// Byte offsets within the header, shared by the parser and the encoder. Where the code adds 4 * i,
// the offset is the first of a run of 32-bit words: the toggle counts start at 88 and the second
// is at 92.
constexpr uint32_t kHeaderSizeOffset = 8;
constexpr uint32_t kTargetPointsOffset = 12;
constexpr uint32_t kColourFlagsOffset = 56;
constexpr uint32_t kBonusFlagsOffset = 64;
constexpr uint32_t kPathSpeedOffset = 76;
constexpr uint32_t kToggleCountOffset = 88;
constexpr uint32_t kSceneryCountOffset = 100;
constexpr uint32_t kBirdsPerChainOffset = 104;
constexpr uint32_t kLongestRunOffset = 112;
constexpr uint32_t kShortestRunOffset = 116;
constexpr uint32_t kRunChanceOffset = 120;
constexpr uint32_t kTrackCountOffset = 124;
constexpr uint32_t kHasExtraDataOffset = 132;
// Offsets within one scenery record, whose name field starts at 0. The y, width and height follow
// x at 28, 32 and 36.
constexpr size_t kSceneryXOffset = 24;
constexpr size_t kSceneryMirrorOffset = 41;
constexpr size_t kSceneryWaterOffset = 43;

uint32_t Get32(const uint8_t* p)
{
    // Built byte by byte, so the result depends on neither the machine's byte order nor the
    // alignment of p. Each byte is widened to unsigned before its shift, because a top byte of 128
    // or more shifted by 24 would overflow an int. The bytes 16, 1, 0, 0 give 16 + 256 = 272.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t GetInt(const uint8_t* p) { return static_cast<int32_t>(Get32(p)); }

// The four bytes are the float's bit pattern, not a number to convert: 0x3F800000 becomes 1.0.
float GetFloat(const uint8_t* p) { return std::bit_cast<float>(Get32(p)); }

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The file's bytes after the header, taken front to back; every array is checked
// against what is left before it is read.
class LevelReader {
public:
    LevelReader(const uint8_t* data, size_t size) : at_(data), left_(size) {}

    // The next count records of `width` bytes, or null when the count is negative or
    // they run past the end.
    const uint8_t* Take(int32_t count, size_t width)
    {
        // Dividing what is left avoids the overflow that count * width could have. With 20 bytes
        // left and a width of 8, a count of 2 passes and 3 is refused. The width must not be 0. A
        // count of 0 takes nothing and still returns the current position, so callers can treat
        // null as failure.
        if (count < 0 || static_cast<size_t>(count) > left_ / width)
            return nullptr;
        const uint8_t* taken = at_;
        at_ += static_cast<size_t>(count) * width;
        left_ -= static_cast<size_t>(count) * width;
        return taken;
    }
    // Takes whatever remains, for the final block, which has no stored length. The reader is empty
    // afterwards.
    const uint8_t* Rest(size_t& size)
    {
        size = left_;
        const uint8_t* rest = at_;
        at_ += left_;
        left_ = 0;
        return rest;
    }

private:
    // Both move together: at_ + left_ stays at the end of the data.
    const uint8_t* at_;
    size_t left_;
};

std::string GetName(const uint8_t* p, size_t field)
{
    // A name that fills its whole field has no terminator; then the field's width is its length.
    const void* end = std::memchr(p, 0, field);
    return std::string(reinterpret_cast<const char*>(p),
                       end != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(end) - p) : field);
}

bool PutName(uint8_t* p, size_t field, const std::string& name)
{
    // A name as long as the field is accepted, without a terminator, as GetName reads it. A zero
    // inside the name would cut it short when read back, so it is refused. The rest of the field
    // is not written: the caller passes a zeroed record.
    if (name.size() > field || name.find('\0') != std::string::npos)
        return false;
    std::memcpy(p, name.data(), name.size());
    return true;
}

std::vector<LevelPoint> GetPoints(const uint8_t* p, int32_t count)
{
    // The count must already have passed Take: a negative one would turn into a huge size here.
    std::vector<LevelPoint> points(static_cast<size_t>(count));
    for (LevelPoint& point : points) {
        point.x = GetFloat(p);
        point.y = GetFloat(p + 4);
        p += 8;
    }
    return points;
}

std::vector<float> GetFloats(const uint8_t* p, int32_t count)
{
    std::vector<float> values(static_cast<size_t>(count));
    for (float& value : values) {
        value = GetFloat(p);
        p += 4;
    }
    return values;
}

bool ParsePath(LevelReader& reader, LevelPath& path)
{
    const uint8_t* head = reader.Take(1, kLevelPathHeadSize);
    if (head == nullptr)
        return false;
    const int32_t n = GetInt(head);
    path.mapPointCount = GetInt(head + 4);
    path.length = GetFloat(head + 8);
    path.entryDistance = GetFloat(head + 12);
    path.spawnDistance = GetFloat(head + 16);
    // A path without points ends after its head. Its map point count is kept as read, but no map
    // arrays follow, whatever that count says.
    if (n == 0)
        return true;
    const int32_t m = path.mapPointCount;
    // The four arrays lie one after another, and each is taken only if the one before it fitted.
    // Nothing is copied until all four are known to be there. A negative n or m fails in Take.
    const uint8_t* points = reader.Take(n, 8);
    const uint8_t* angles = points != nullptr ? reader.Take(n, 4) : nullptr;
    const uint8_t* mapPoints = angles != nullptr ? reader.Take(m, 8) : nullptr;
    const uint8_t* mapBytes = mapPoints != nullptr ? reader.Take(m, 1) : nullptr;
    if (mapBytes == nullptr)
        return false;
    path.points = GetPoints(points, n);
    path.angles = GetFloats(angles, n);
    path.mapPoints = GetPoints(mapPoints, m);
    path.mapBytes.assign(mapBytes, mapBytes + m);
    return true;
}

bool ParseHeaderAndPaths(const uint8_t* data, size_t size, LevelData& level, LevelReader& reader)
{
    // The size is tested first, since the header size field can be read only when the whole header
    // is there. This check also covers the header reads in ParseBody, which therefore must run
    // after this function.
    if (size < kLevelHeaderSize || GetInt(data + kHeaderSizeOffset) != static_cast<int32_t>(kLevelHeaderSize))
        return false;
    LevelHeader& header = level.header;
    header.targetPoints = Get32(data + kTargetPointsOffset);
    std::memcpy(header.colourFlags.data(), data + kColourFlagsOffset, header.colourFlags.size());
    std::memcpy(header.bonusFlags.data(), data + kBonusFlagsOffset, header.bonusFlags.size());
    for (int i = 0; i < kPlayedPathCount; ++i) {
        header.pathSpeed[i] = Get32(data + kPathSpeedOffset + 4 * i);
        header.birdsPerChain[i] = GetInt(data + kBirdsPerChainOffset + 4 * i);
    }
    header.longestRun = GetInt(data + kLongestRunOffset);
    header.shortestRun = GetInt(data + kShortestRunOffset);
    header.runChance = GetInt(data + kRunChanceOffset);
    header.hasExtraData = GetInt(data + kHasExtraDataOffset);
    header.bestScore = GetInt(data + kLevelBestScoreOffset);
    // The paths come directly after the header, so they must be taken before ParseBody uses the
    // same reader.
    for (LevelPath& path : level.paths)
        if (!ParsePath(reader, path))
            return false;
    return true;
}

bool ParseBody(const uint8_t* data, LevelData& level, LevelReader& reader)
{
    for (int i = 0; i < kLevelPathCount; ++i) {
        // The counts come from the raw header and are not kept in LevelData, where the size of
        // each vector stands for them.
        const int32_t count = GetInt(data + kToggleCountOffset + 4 * i);
        const uint8_t* toggles = reader.Take(count, 4);
        if (toggles == nullptr)
            return false;
        level.toggles[i] = GetFloats(toggles, count);
    }

    const int32_t sceneryCount = GetInt(data + kSceneryCountOffset);
    const uint8_t* scenery = reader.Take(sceneryCount, kSceneryRecordSize);
    if (scenery == nullptr)
        return false;
    // The resize follows the successful Take, so a count larger than the file can hold never
    // causes an allocation.
    level.scenery.resize(static_cast<size_t>(sceneryCount));
    for (SceneryRecord& record : level.scenery) {
        record.imageName = GetName(scenery, kSceneryNameSize);
        record.x = GetInt(scenery + kSceneryXOffset);
        record.y = GetInt(scenery + kSceneryXOffset + 4);
        record.width = GetInt(scenery + kSceneryXOffset + 8);
        record.height = GetInt(scenery + kSceneryXOffset + 12);
        record.mirror = scenery[kSceneryMirrorOffset];
        record.water = scenery[kSceneryWaterOffset];
        scenery += kSceneryRecordSize;
    }

    const uint8_t* rail = reader.Take(1, kGunRailTableSize);
    if (rail == nullptr)
        return false;
    std::memcpy(level.gunRail.data(), rail, kGunRailTableSize);

    for (int i = 0; i < kPlayedPathCount; ++i) {
        const int32_t count = GetInt(data + kTrackCountOffset + 4 * i);
        const uint8_t* tracks = reader.Take(count, kTrackSegmentSize);
        if (tracks == nullptr)
            return false;
        level.tracks[i].resize(static_cast<size_t>(count));
        for (TrackSegment& segment : level.tracks[i]) {
            segment.startDistance = GetFloat(tracks);
            segment.imageName = GetName(tracks + 4, kTrackNameSize);
            tracks += kTrackSegmentSize;
        }
    }

    // Without the flag, bytes after the last track segment are ignored. With it, they all become
    // extra, even if there are none.
    if (level.header.hasExtraData != 0) {
        size_t size = 0;
        const uint8_t* extra = reader.Rest(size);
        level.extra.assign(extra, extra + size);
    }
    return true;
}

// The nearest int of a map coordinate; false when there is none.
bool RoundCoordinate(float value, int32_t& out)
{
    if (!std::isfinite(value))
        return false;
    // Done in double, where INT_MAX is exact; as a float it would become 2147483648 and let that
    // value through to the cast. Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double rounded = std::round(static_cast<double>(value));
    if (rounded < INT_MIN || rounded > INT_MAX)
        return false;
    out = static_cast<int32_t>(rounded);
    return true;
}

bool FileOpens(const std::string& path)
{
    FILE* file = PlatformOpenFile(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

}  // namespace

bool ParseLevelFile(const uint8_t* data, size_t size, LevelData& level)
{
    level = LevelData{};
    // The reader starts after the header. Clamping keeps the subtraction from wrapping when the
    // data is shorter: 50 bytes against a larger header leave a reader with 0 bytes, and the
    // header check then fails.
    LevelReader reader(data + std::min(size, kLevelHeaderSize), size - std::min(size, kLevelHeaderSize));
    if (ParseHeaderAndPaths(data, size, level, reader) && ParseBody(data, level, reader))
        return true;
    // Parsing fills the level as it goes, so a failure clears it again and the caller never sees
    // half a level.
    level = LevelData{};
    return false;
}

bool EncodeLevelFile(const LevelData& level, std::vector<uint8_t>& bytes)
{
    // Header bytes that no field below covers stay 0, so a file that is parsed and encoded again
    // does not keep what it had there.
    bytes.assign(kLevelHeaderSize, 0);
    // Valid only until bytes grows: the appends below may move the buffer, so every header field
    // has to be written before them.
    uint8_t* header = bytes.data();
    const LevelHeader& h = level.header;
    Put32(header + kHeaderSizeOffset, kLevelHeaderSize);
    Put32(header + kTargetPointsOffset, h.targetPoints);
    std::memcpy(header + kColourFlagsOffset, h.colourFlags.data(), h.colourFlags.size());
    std::memcpy(header + kBonusFlagsOffset, h.bonusFlags.data(), h.bonusFlags.size());
    for (int i = 0; i < kPlayedPathCount; ++i) {
        Put32(header + kPathSpeedOffset + 4 * i, h.pathSpeed[i]);
        Put32(header + kBirdsPerChainOffset + 4 * i, static_cast<uint32_t>(h.birdsPerChain[i]));
        Put32(header + kTrackCountOffset + 4 * i, static_cast<uint32_t>(level.tracks[i].size()));
    }
    for (int i = 0; i < kLevelPathCount; ++i)
        Put32(header + kToggleCountOffset + 4 * i, static_cast<uint32_t>(level.toggles[i].size()));
    Put32(header + kSceneryCountOffset, static_cast<uint32_t>(level.scenery.size()));
    Put32(header + kLongestRunOffset, static_cast<uint32_t>(h.longestRun));
    Put32(header + kShortestRunOffset, static_cast<uint32_t>(h.shortestRun));
    Put32(header + kRunChanceOffset, static_cast<uint32_t>(h.runChance));
    Put32(header + kHasExtraDataOffset, static_cast<uint32_t>(h.hasExtraData));
    Put32(header + kLevelBestScoreOffset, static_cast<uint32_t>(h.bestScore));
    // The parser would ignore these bytes without the flag, so such a level is refused instead of
    // losing them. On this and the later failures, bytes holds an unfinished file and must not be
    // used.
    if (h.hasExtraData == 0 && !level.extra.empty())
        return false;

    auto put32 = [&bytes](uint32_t v) {
        uint8_t word[4];
        Put32(word, v);
        bytes.insert(bytes.end(), word, word + 4);
    };
    auto putFloat = [&put32](float v) { put32(std::bit_cast<uint32_t>(v)); };
    auto putPoints = [&putFloat](const std::vector<LevelPoint>& points) {
        for (const LevelPoint& point : points) {
            putFloat(point.x);
            putFloat(point.y);
        }
    };

    for (const LevelPath& path : level.paths) {
        const size_t n = path.points.size();
        const size_t m = path.mapPoints.size();
        // Refuses a path that ParsePath would read differently. The angles must match the points
        // and the map bytes the map points, one for one. With no points the parser stops after the
        // head, so map points written there would be taken for the next path's head.
        if (n > INT32_MAX || path.angles.size() != n || path.mapBytes.size() != m ||
            (n > 0 && static_cast<size_t>(path.mapPointCount) != m) || (n == 0 && m != 0))
            return false;
        put32(static_cast<uint32_t>(n));
        // The stored count is written, not m: a path without points may carry a non-zero count
        // with no arrays, and it keeps that count.
        put32(static_cast<uint32_t>(path.mapPointCount));
        putFloat(path.length);
        putFloat(path.entryDistance);
        putFloat(path.spawnDistance);
        putPoints(path.points);
        for (float angle : path.angles)
            putFloat(angle);
        putPoints(path.mapPoints);
        bytes.insert(bytes.end(), path.mapBytes.begin(), path.mapBytes.end());
    }
    for (const std::vector<float>& toggles : level.toggles)
        for (float distance : toggles)
            putFloat(distance);
    for (const SceneryRecord& record : level.scenery) {
        // Zeroed for each record, which ends a short name and clears the bytes that have no field.
        uint8_t out[kSceneryRecordSize] = {};
        if (!PutName(out, kSceneryNameSize, record.imageName))
            return false;
        Put32(out + kSceneryXOffset, static_cast<uint32_t>(record.x));
        Put32(out + kSceneryXOffset + 4, static_cast<uint32_t>(record.y));
        Put32(out + kSceneryXOffset + 8, static_cast<uint32_t>(record.width));
        Put32(out + kSceneryXOffset + 12, static_cast<uint32_t>(record.height));
        out[kSceneryMirrorOffset] = record.mirror;
        out[kSceneryWaterOffset] = record.water;
        bytes.insert(bytes.end(), out, out + kSceneryRecordSize);
    }
    bytes.insert(bytes.end(), level.gunRail.begin(), level.gunRail.end());
    for (const std::vector<TrackSegment>& segments : level.tracks)
        for (const TrackSegment& segment : segments) {
            uint8_t out[kTrackSegmentSize] = {};
            Put32(out, std::bit_cast<uint32_t>(segment.startDistance));
            if (!PutName(out + 4, kTrackNameSize, segment.imageName))
                return false;
            bytes.insert(bytes.end(), out, out + kTrackSegmentSize);
        }
    // Extra goes last because it has no length of its own: the parser gives it everything that
    // remains.
    bytes.insert(bytes.end(), level.extra.begin(), level.extra.end());
    return true;
}

bool LoadLevelFile(const std::string& path, LevelData& level)
{
    FileBuffer file;
    file.name = path;
    if (!ReadWholeFile(file, false)) {
        level = LevelData{};
        return false;
    }
    return ParseLevelFile(file.data.data(), file.data.size(), level);
}

bool WriteLevelFile(const std::string& path, const LevelData& level)
{
    FileBuffer file;
    file.name = path;
    // The file is written only when the whole level could be encoded, so a refused level leaves
    // the existing file as it is.
    return EncodeLevelFile(level, file.data) && WriteWholeFile(file, WholeFileWrite::Replace);
}

void FreeLevelData(LevelData& level) { level = LevelData{}; }

int ParseLevelPoints(const uint8_t* data, size_t size, std::vector<MapPoint>& points, int capacity)
{
    points.clear();
    if (size < kLevelHeaderSize || GetInt(data + kHeaderSizeOffset) != static_cast<int32_t>(kLevelHeaderSize))
        return 0;
    // Only the first path is walked, with the same layout as ParsePath, and LevelData is not
    // built.
    LevelReader reader(data + kLevelHeaderSize, size - kLevelHeaderSize);
    const uint8_t* head = reader.Take(1, kLevelPathHeadSize);
    if (head == nullptr)
        return 0;
    const int32_t n = GetInt(head);
    const int32_t m = GetInt(head + 4);
    // Skips the points and the angles in one step, 8 + 4 bytes for each of the n points. The data
    // is not used, but it has to be passed to reach the map points.
    if (n == 0 || reader.Take(n, 8 + 4) == nullptr)
        return 0;
    const uint8_t* mapPoints = reader.Take(m, 8);
    // The map bytes are not returned; taking them makes a file cut off inside this path fail here
    // as it would in ParsePath.
    if (mapPoints == nullptr || reader.Take(m, 1) == nullptr)
        return 0;
    // With 25 map points and a capacity of 10, the first 10 are returned. A negative capacity
    // gives 0.
    const int32_t count = std::max(0, std::min(capacity, m));
    points.resize(static_cast<size_t>(count));
    for (MapPoint& point : points) {
        // One coordinate that is not finite or does not fit an int discards the whole list, so a
        // caller never gets a path with a gap. Points beyond the capacity are not checked.
        if (!RoundCoordinate(GetFloat(mapPoints), point.x) || !RoundCoordinate(GetFloat(mapPoints + 4), point.y)) {
            points.clear();
            return 0;
        }
        mapPoints += 8;
    }
    return count;
}

int ReadLevelPoints(const std::string& path, std::vector<MapPoint>& points, int capacity)
{
    FileBuffer file;
    file.name = path;
    if (!ReadWholeFile(file, false)) {
        points.clear();
        return 0;
    }
    return ParseLevelPoints(file.data.data(), file.data.size(), points, capacity);
}

int FindLevelFile(int chapter, int level)
{
    // The plain name wins when both files exist. For chapter 3 and level 7, level3-7.lev gives 1,
    // level3-7b.lev gives 2, and neither gives 0.
    if (FileOpens(FormatString("data/levels/level%d-%d.lev", chapter, level)))
        return 1;
    if (FileOpens(FormatString("data/levels/level%d-%db.lev", chapter, level)))
        return 2;
    return 0;
}

bool UpdateLevelRecord(const std::string& path, int score, int& previous)
{
    FileBuffer file;
    file.name = path;
    // The header check comes before the score is read or changed, so a file of another layout is
    // not altered.
    if (!ReadWholeFile(file, false) || file.data.size() < kLevelHeaderSize ||
        GetInt(file.data.data() + kHeaderSizeOffset) != static_cast<int32_t>(kLevelHeaderSize))
        return false;
    // Set once the header is accepted, even if the score is then too low or the write fails;
    // before that it keeps the caller's value.
    previous = GetInt(file.data.data() + kLevelBestScoreOffset);
    // An equal score is no new record. False therefore means either no improvement or a failure.
    if (score <= previous)
        return false;
    // Only these four bytes change in the copy of the file, so header and record bytes that
    // LevelData does not hold survive, which encoding the level anew would set to 0.
    Put32(file.data.data() + kLevelBestScoreOffset, static_cast<uint32_t>(score));
    if (!WriteWholeFile(file, WholeFileWrite::Replace)) {
        DebugPrintf("UpdateLevelRecord: could not write the best score %d into %s\n", score, path.c_str());
        return false;
    }
    return true;
}

}  // namespace Lumo
