/*
 * Turns levels built by LevelFixtures into bytes, patches or cuts those bytes where damage is
 * wanted, and compares what the parser makes of them with the level that went in. The LevelFiles
 * fixture does the same through real files in a test folder, for loading, level search, score
 * records and settings. Offsets and size sums here follow the shapes of SmallLevel and FullLevel,
 * so a change to a fixture's counts has to be followed here.
 */
#include "game/core/LevelFile.h"

#include "game/core/GameSettings.h"
#include "game/core/IniFile.h"

#include "GameTestFolder.h"
#include "LevelFixtures.h"

#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace Lumo {
namespace {

std::vector<uint8_t> Encode(const LevelData& level)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeLevelFile(level, bytes));
    return bytes;
}

// Lowest byte first whatever the machine's own order is: 144 becomes 90 00 00 00 in hex. Nothing
// checks the range, so offset + 3 must lie inside the bytes.
void Poke32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PokeFloat(std::vector<uint8_t>& bytes, size_t offset, float value)
{
    // The bits go through memcpy, as reading a float through a uint32_t pointer is undefined. NaN
    // and infinity reach the file this way too.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Poke32(bytes, offset, bits);
}

bool Parse(const std::vector<uint8_t>& bytes, LevelData& level)
{
    return ParseLevelFile(bytes.data(), bytes.size(), level);
}

// Offsets in the bytes of SmallLevel().
constexpr size_t kPath0Head = kLevelHeaderSize;
// Path 0 of SmallLevel has two points, so two 8-byte positions and two 4-byte angles stand between
// its head and its first map point.
constexpr size_t kPath0MapPoints = kPath0Head + kLevelPathHeadSize + 2 * 8 + 2 * 4;

TEST(LevelFile, WrittenLevelReadsBackWhole)
{
    const LevelData level = LevelFixtures::FullLevel();
    const std::vector<uint8_t> bytes = Encode(level);
    LevelData read;
    ASSERT_TRUE(Parse(bytes, read));
    EXPECT_TRUE(read == level);
    EXPECT_EQ(read.paths[2].mapPointCount, 9);
    EXPECT_TRUE(read.paths[2].points.empty());
    // A name that fills its field leaves no room for a closing NUL, so the reader has to stop at
    // the field's width.
    EXPECT_EQ(read.scenery[2].imageName.size(), kSceneryNameSize);
    EXPECT_EQ(read.tracks[1][0].imageName.size(), kTrackNameSize);
}

TEST(LevelFile, LayoutHasNoPaddingAndAnEmptyPathIsItsHeadAlone)
{
    LevelData level = LevelFixtures::SmallLevel();
    level.paths[1].mapPointCount = 1000;  // a path without points: m is not followed
    const std::vector<uint8_t> bytes = Encode(level);
    // All three heads are written, even for paths without points. Then come two points with angles
    // at 12 bytes each, one map point at 8 bytes with its map byte, and the gun rail. Following
    // the count of 1000 would add 9000 bytes.
    EXPECT_EQ(bytes.size(), kLevelHeaderSize + 3 * kLevelPathHeadSize + 2 * (8 + 4) + 1 * (8 + 1) + kGunRailTableSize);
    EXPECT_EQ(bytes[8], 144);
    LevelData read;
    ASSERT_TRUE(Parse(bytes, read));
    EXPECT_EQ(read.paths[1].mapPointCount, 1000);

    const LevelData full = LevelFixtures::FullLevel();
    EXPECT_EQ(Encode(full).size(), kLevelHeaderSize + 3 * kLevelPathHeadSize + 6 * 12 + 3 * 9 + 4 * 12 + 3 * 4 +
                                       3 * kSceneryRecordSize + kGunRailTableSize + 3 * kTrackSegmentSize + 3);
}

TEST(LevelFile, ExtraDataIsTheRestOnlyWithItsFlag)
{
    LevelData level = LevelFixtures::SmallLevel();
    std::vector<uint8_t> bytes = Encode(level);
    // While the flag is 0 a byte after the level is dropped, not treated as an error.
    bytes.push_back(42);
    LevelData read;
    ASSERT_TRUE(Parse(bytes, read));
    EXPECT_TRUE(read.extra.empty());

    Poke32(bytes, 132, 1);
    ASSERT_TRUE(Parse(bytes, read));
    EXPECT_EQ(read.extra, std::vector<uint8_t>{42});
}

TEST(LevelFile, MalformedFilesAreRefusedAndLeaveNoLevel)
{
    const std::vector<uint8_t> good = Encode(LevelFixtures::FullLevel());
    struct Case {
        const char* what;
        size_t offset;  // where the 32-bit value goes
        uint32_t value;
        size_t cut;  // bytes kept, 0: all
    };
    // Writing 144 at offset 8 changes nothing, so those rows test the cut alone. Huge counts also
    // test the size sum: 0x40000000 toggles of 4 bytes make 2^32, which would wrap to 0 in 32 bits
    // and seem to fit. The last two rows count back from the end over 3 extra bytes, then the
    // track segments, then the gun rail.
    const Case cases[] = {
        {"header size 143", 8, 143, 0},
        {"header size 145", 8, 145, 0},
        {"shorter than the header", 8, 144, 100},
        {"no path heads", 8, 144, kLevelHeaderSize + 10},
        {"negative point count", kPath0Head, 0xFFFFFFFFu, 0},
        {"point count past the end", kPath0Head, 0x10000000u, 0},
        {"negative map-point count", kPath0Head + 4, 0x80000000u, 0},
        {"map-point count past the end", kPath0Head + 4, 0x7FFFFFFFu, 0},
        {"negative toggle count", 88, 0xFFFFFFFEu, 0},
        {"toggle count past the end", 96, 0x40000000u, 0},
        {"negative scenery count", 100, 0xFFFFFFFFu, 0},
        {"scenery count past the end", 100, 1000, 0},
        {"track count past the end", 128, 0x0FFFFFFFu, 0},
        {"negative track count", 124, 0x80000000u, 0},
        {"gun rail cut short", 8, 144, good.size() - 3 - 3 * kTrackSegmentSize - 1},
        {"last track cut short", 8, 144, good.size() - 3 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        Poke32(bytes, c.offset, c.value);
        if (c.cut != 0)
            bytes.resize(c.cut);
        // Starting from a filled level shows that a refusal empties it and leaves no old or
        // half-read parts.
        LevelData level = LevelFixtures::FullLevel();
        EXPECT_FALSE(Parse(bytes, level));
        EXPECT_TRUE(level == LevelData{});
    }
}

TEST(LevelFile, WriterRefusesWhatTheLayoutCannotHold)
{
    struct Case {
        const char* what;
        void (*change)(LevelData&);
    };
    // Each row breaks one rule of a level that can be written otherwise. Names may have 24 and 28
    // characters, so 25 and 29 are the first lengths refused.
    const Case cases[] = {
        {"angles missing", [](LevelData& l) { l.paths[0].angles.pop_back(); }},
        {"map bytes missing", [](LevelData& l) { l.paths[0].mapBytes.pop_back(); }},
        {"map count differs", [](LevelData& l) { l.paths[0].mapPointCount = 2; }},
        {"map points on a path without points", [](LevelData& l) { l.paths[2].mapPoints.push_back({}); }},
        {"scenery name too long", [](LevelData& l) { l.scenery[0].imageName = std::string(25, 'a'); }},
        {"track name too long", [](LevelData& l) { l.tracks[0][0].imageName = std::string(29, 'a'); }},
        {"name holding a NUL", [](LevelData& l) { l.scenery[0].imageName = std::string("a\0b", 3); }},
        {"extra data without the flag", [](LevelData& l) { l.header.hasExtraData = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelData level = LevelFixtures::FullLevel();
        c.change(level);
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(EncodeLevelFile(level, bytes));
    }
}

TEST(LevelFile, MapPointsRoundToTheNearestInt)
{
    struct Case {
        float x;
        float y;
        bool read;
        MapPoint point;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Halves go away from zero: 1.5 gives 2 and -1.5 gives -2. 2147483520 is the largest float
    // below 2^31 and -2^31 is INT32_MIN itself, so both fit, while 2^31 does not. Such values must
    // be refused before the conversion, which is undefined for them.
    const Case cases[] = {
        {1.4f, -1.4f, true, {1, -1}},     {1.5f, -1.5f, true, {2, -2}},
        {-0.4f, 0.6f, true, {0, 1}},      {2147483520.0f, -2147483648.0f, true, {2147483520, INT32_MIN}},
        {2147483648.0f, 0.0f, false, {}}, {0.0f, -3e9f, false, {}},
        {std::nanf(""), 0.0f, false, {}}, {0.0f, inf, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        std::vector<uint8_t> bytes = Encode(LevelFixtures::SmallLevel());
        PokeFloat(bytes, kPath0MapPoints, c.x);
        PokeFloat(bytes, kPath0MapPoints + 4, c.y);
        std::vector<MapPoint> points{{7, 7}};
        EXPECT_EQ(ParseLevelPoints(bytes.data(), bytes.size(), points, 10), c.read ? 1 : 0);
        ASSERT_EQ(points.size(), c.read ? 1u : 0u);
        if (c.read) {
            EXPECT_EQ(points[0], c.point);
        }
    }
}

TEST(LevelFile, MapPointsStopAtTheCapacity)
{
    LevelData level = LevelFixtures::SmallLevel();
    level.paths[0] = LevelFixtures::Path(3, 5, 0.0f);
    const std::vector<uint8_t> bytes = Encode(level);
    struct Case {
        int capacity;
        int count;
    };
    for (const Case& c : {Case{2, 2}, Case{5, 5}, Case{100, 5}, Case{0, 0}, Case{-1, 0}}) {
        std::vector<MapPoint> points;
        EXPECT_EQ(ParseLevelPoints(bytes.data(), bytes.size(), points, c.capacity), c.count) << c.capacity;
        ASSERT_EQ(points.size(), static_cast<size_t>(c.count));
        // The fixture puts map point i at (10.4 i, -20.6 + i), so point 2 is (20.8, -18.6) and
        // rounds to (21, -19).
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(points[i], (MapPoint{static_cast<int32_t>(std::lround(10.4 * i)), -21 + i}));
    }

    // A first path without points holds no map points, whatever its count says.
    level.paths[0] = LevelPath{};
    level.paths[0].mapPointCount = 5;
    const std::vector<uint8_t> empty = Encode(level);
    std::vector<MapPoint> points;
    EXPECT_EQ(ParseLevelPoints(empty.data(), empty.size(), points, 10), 0);
}

class LevelFiles : public GameTestFolder {
protected:
    // A failure armed by a test that an ASSERT ended early could otherwise reach the next test,
    // and cached ini data would outlive the folder it came from.
    void TearDown() override
    {
        PlatformTestClearFailures();
        IniFreeCache();
        GameTestFolder::TearDown();
    }
};

TEST_F(LevelFiles, LoadReadsWhatTheWriterWrote)
{
    const LevelData level = LevelFixtures::FullLevel();
    ASSERT_TRUE(WriteLevelFile("level1-1.lev", level));
    LevelData read;
    ASSERT_TRUE(LoadLevelFile("level1-1.lev", read));
    EXPECT_TRUE(read == level);
    FreeLevelData(read);
    EXPECT_TRUE(read == LevelData{});

    read = level;
    EXPECT_FALSE(LoadLevelFile("missing.lev", read));
    EXPECT_TRUE(read == LevelData{});
    std::vector<MapPoint> points{{1, 1}};
    EXPECT_EQ(ReadLevelPoints("missing.lev", points, 5), 0);
    EXPECT_TRUE(points.empty());
}

TEST_F(LevelFiles, FindLevelFileTriesThePlainLevelFirst)
{
    // The content is no level, so the search goes by file names alone. The result is 1 for the
    // plain file, 2 for the one with b, 0 for neither.
    WriteFile("data/levels/level1-1.lev", "x");
    WriteFile("data/levels/level1-1b.lev", "x");
    WriteFile("data/levels/level2-3b.lev", "x");
    EXPECT_EQ(FindLevelFile(1, 1), 1);
    EXPECT_EQ(FindLevelFile(2, 3), 2);
    EXPECT_EQ(FindLevelFile(3, 1), 0);
}

TEST_F(LevelFiles, UpdateLevelRecordRewritesOnlyABetterScore)
{
    ASSERT_TRUE(WriteLevelFile("level.lev", LevelFixtures::FullLevel()));  // best score 5000
    const std::string before = ReadFile("level.lev");
    struct Case {
        int score;
        bool rewritten;
        int stored;
    };
    // The rows share one file, so their order counts: the last one meets the 5001 stored before
    // it. An equal score is no record, and -1 must be compared as signed, or it would win as
    // 4294967295.
    const Case cases[] = {{4999, false, 5000}, {5000, false, 5000}, {5001, true, 5001}, {-1, false, 5001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        const int storedBefore = c.rewritten ? c.stored - 1 : c.stored;
        int previous = -7;
        EXPECT_EQ(UpdateLevelRecord("level.lev", c.score, previous), c.rewritten);
        EXPECT_EQ(previous, storedBefore);
        // Built from the file as first written, so a rewrite may change the four score bytes and
        // nothing else: 5001 is stored as 89 13 00 00 in hex.
        std::string expected = before;
        for (int i = 0; i < 4; ++i)
            expected[kLevelBestScoreOffset + i] = static_cast<char>(static_cast<uint32_t>(c.stored) >> (8 * i));
        EXPECT_EQ(ReadFile("level.lev"), expected);
    }

    int previous = -7;
    EXPECT_FALSE(UpdateLevelRecord("missing.lev", 1, previous));
    EXPECT_EQ(previous, -7);
    // 100 bytes end inside the 144-byte header; such a file is refused and not lengthened.
    WriteFile("short.lev", std::string(100, '\0'));
    EXPECT_FALSE(UpdateLevelRecord("short.lev", 1, previous));
    EXPECT_EQ(ReadFile("short.lev"), std::string(100, '\0'));
}

TEST_F(LevelFiles, FailedRecordWriteIsReportedAndKeepsTheFile)
{
    ASSERT_TRUE(WriteLevelFile("level.lev", LevelFixtures::FullLevel()));
    const std::string before = ReadFile("level.lev");
    // The old score is handed out even though the write fails. A false result alone therefore does
    // not tell a failed write from a score that was too low.
    PlatformTestFailCall("PlatformFlushFile", -1, 0);
    int previous = 0;
    EXPECT_FALSE(UpdateLevelRecord("level.lev", 9000, previous));
    PlatformTestClearFailures();
    EXPECT_EQ(previous, 5000);
    EXPECT_EQ(ReadFile("level.lev"), before);
    // With level.lev as the one entry, the failed write has left nothing beside it.
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(LevelFiles, SettingsTakeTheMapPointsOfAllLevels)
{
    WriteFile("game.ini", "[map_stage]\nstages=2\nstage1=2\nstage2=3\n");
    LevelData map = LevelFixtures::SmallLevel();
    map.paths[0] = LevelFixtures::Path(1, 3, 0.0f);
    std::filesystem::create_directories("data");
    ASSERT_TRUE(WriteLevelFile("data/map.lev", map));

    GameSettings settings;
    StageTable table;
    std::string error;
    IniFreeCache();
    ASSERT_TRUE(ReadGameSettings(settings, table, error)) << error;
    EXPECT_EQ(table.totalLevels, 5);
    ASSERT_EQ(table.mapPoints.size(), 3u);
    // Indexes start at 0, so 1 is the second map point: (10.4, -19.6) rounds to (10, -20).
    EXPECT_EQ(table.MapPointOf(1), (MapPoint{10, -20}));
    // Levels beyond the points the map holds sit at (0, 0).
    EXPECT_EQ(table.MapPointOf(3), MapPoint{});
    EXPECT_EQ(table.MapPointOf(4), MapPoint{});
    EXPECT_EQ(table.MapPointOf(-1), MapPoint{});
}

}  // namespace
}  // namespace Lumo
