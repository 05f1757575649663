/*
 * Tests the record of a running game: masked score and lives, statistics of score changes, the
 * logs, and the byte form they are saved in. A record is started with Reset at a tick, and later
 * ticks are measured from there. Storing a score and logging its change are separate calls, so a
 * caller that wants both makes both. Written bytes are checked at fixed offsets, read back, and
 * then damaged to see what Read refuses or repairs.
 */
#include "ranklet/GameRecord.h"

#include <gtest/gtest.h>

namespace Lumo {
namespace {

TEST(GameRecord, MaskedValuesReadBackWhileTheKeysChange)
{
    GameRecord game;
    game.Reset(123456);
    EXPECT_EQ(game.Score(), 0);
    EXPECT_EQ(game.Lives(), 0);
    EXPECT_FALSE(game.HasScore());
    uint32_t previousKey = game.scoreKey;
    // The repeated 5 shows that a store changes the key even when the value stays the same; the
    // extremes show that masking loses no bits.
    for (int32_t value : {5, 5, -7, 0, INT32_MAX, INT32_MIN, 300}) {
        game.StoreScore(value);
        game.StoreLives(value / 2);
        EXPECT_EQ(game.Score(), value);
        EXPECT_EQ(game.Lives(), value / 2);
        EXPECT_NE(game.scoreKey, previousKey);
        EXPECT_NE(game.scoreMasked, static_cast<uint32_t>(value));
        previousKey = game.scoreKey;
    }
}

TEST(GameRecord, ScoreChangesFillTheFourMaps)
{
    GameRecord game;
    game.Reset(1000);
    game.LogScoreChange(50, 1000);  // same millisecond as the start: divides by 1
    game.LogScoreChange(50, 1250);
    // A change of 0 must not move the last tick either: the next change is measured from 1250,
    // giving 50 ms rather than 0.
    game.LogScoreChange(0, 1300);  // nothing
    game.LogScoreChange(-30, 1300);
    EXPECT_EQ(game.scoreSteps, (StatMap{{-30, 1}, {50, 2}}));
    // Keys are whole tenths of a second: 0 and 50 ms fall under 0, and 250 ms under 2.
    EXPECT_EQ(game.scoreIntervals, (StatMap{{0, 2}, {2, 1}}));
    // The rate is change * 100 / milliseconds: 5000 / 1 = 5000, 5000 / 250 = 20 and -3000 / 50 =
    // -60. The next map holds the milliseconds under the same keys, where the first change keeps
    // its true 0.
    EXPECT_EQ(game.scoreRates, (StatMap{{-60, 1}, {20, 1}, {5000, 1}}));
    EXPECT_EQ(game.scoreRateTimes, (StatMap{{-60, 50}, {20, 250}, {5000, 0}}));
    EXPECT_EQ(game.lastScoreTick, 1300u);
}

TEST(GameRecord, HugeChangesSaturateTheRateInsteadOfOverflowing)
{
    GameRecord game;
    game.Reset(0);
    // No time has passed, so the divisor is 1 and the product with 100 exceeds 32 bits; the rate
    // must stop at the limit of its sign.
    game.LogScoreChange(INT32_MAX, 0);
    game.LogScoreChange(INT32_MIN, 0);
    EXPECT_EQ(game.scoreRates, (StatMap{{INT32_MIN, 1}, {INT32_MAX, 1}}));
}

TEST(GameRecord, LogsHideTheirValuesAndKeepTheirTimes)
{
    GameRecord game;
    game.Reset(500);
    game.StoreScore(1200);
    game.StoreLives(3);
    // A log entry takes the lives and score stored at that moment, so the stores have to come
    // first.
    game.AppendLivesEntry(900);
    game.AppendLevel(7, 950);
    ASSERT_EQ(game.livesLog.size(), 1u);
    EXPECT_EQ(game.livesLog[0].time, 900u);
    EXPECT_EQ(game.livesLog[0].Lives(), 3);
    EXPECT_EQ(game.livesLog[0].Score(), 1200);
    EXPECT_NE(game.livesLog[0].livesWord, 3u);
    ASSERT_EQ(game.levelLog.size(), 1u);
    EXPECT_EQ(game.levelLog[0].level, 7);
    EXPECT_EQ(game.levelLog[0].lives, 3);
    EXPECT_EQ(game.levelLog[0].time, 950);
    EXPECT_EQ(game.levelLog[0].score, 1200);
    EXPECT_GE(game.levelLog.capacity(), 10u);
}

// Builds the record shared by the layout and reading tests. It ends with score 100, 2 lives, two
// entries in each log and one in each of the four maps: the change of 100 comes 300 ms after the
// start, which gives interval key 3 and rate 10000 / 300 = 33.
GameRecord SampleGame()
{
    GameRecord game;
    game.Reset(10000);
    game.tableNo = 1;
    game.SetName("Alice");
    game.SetGameId("skerrow");
    game.stamp = {2026, 12, 4, 17, 3, 4, 5, 6};
    game.activeMs = 77;
    game.mousePath = 88;
    game.mouseClicks = 9;
    game.keyRepeats = 10;
    game.cpuMhz = 2400;
    game.configHash = 1;
    game.programHash = 2;
    game.libraryHash = 3;
    game.gameIdHash = 4;
    game.StoreLives(3);
    game.AppendLivesEntry(10100);
    game.AppendLevel(4, 10200);
    game.StoreScore(100);
    game.LogScoreChange(100, 10300);
    game.StoreLives(2);
    game.AppendLivesEntry(10400);
    game.AppendLevel(5, 10500);
    return game;
}

TEST(GameRecord, SerialisedFormHasTheFixedLayout)
{
    GameRecord game = SampleGame();
    std::vector<uint8_t> bytes;
    game.Write(bytes);
    // Block, two lives entries, four one-entry maps, two level records.
    ASSERT_EQ(bytes.size(), 160u + 2 * 12 + 4 * 8 + 2 * 16);
    ASSERT_EQ(bytes.size(), game.SerializedSize());
    // Reads a little-endian word byte by byte, so neither alignment nor the host's byte order
    // matters.
    auto word = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    // Score and lives are each stored as two neighbouring words, masked value and key, whose xor
    // is the value.
    EXPECT_EQ(word(0) ^ word(4), 100u);
    EXPECT_EQ(word(8) ^ word(12), 2u);
    EXPECT_EQ(word(16), 1u);
    EXPECT_EQ(bytes[20] | bytes[21] << 8, 2026);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[36])), "Alice");
    EXPECT_EQ(word(68), 77u);
    EXPECT_EQ(word(84), 2u);  // lives entries
    EXPECT_EQ(word(88), 2u);  // level entries
    EXPECT_EQ(word(92), 1u);  // steps
    EXPECT_EQ(word(108), 2400u);
    EXPECT_EQ(word(124), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[128])), "skerrow");
    // A lives entry is 12 bytes with its time in the last 4.
    EXPECT_EQ(word(160 + 8), 10100u);        // first lives entry's time
    EXPECT_EQ(word(160 + 24), 3u);           // interval map first: 300 ms is key 3 ...
    EXPECT_EQ(word(160 + 24 + 8), 100u);     // ... then the step map: key 100
    // Level records are 16 bytes, come last and begin with the level.
    EXPECT_EQ(word(bytes.size() - 16), 5u);  // last level record
}

TEST(GameRecord, ReadsBackWhatItWroteAndContinuesTheTimeLine)
{
    const GameRecord game = SampleGame();
    std::vector<uint8_t> bytes;
    game.Write(bytes);
    GameRecord loaded;
    // A recognisable value, to show below that Read leaves this field alone.
    loaded.lastScoreTick = 42;
    ASSERT_TRUE(loaded.Read(bytes.data(), bytes.size(), 20000));
    EXPECT_EQ(loaded.Score(), 100);
    EXPECT_EQ(loaded.Lives(), 2);
    EXPECT_STREQ(loaded.name, "Alice");
    EXPECT_STREQ(loaded.gameId, "skerrow");
    EXPECT_EQ(loaded.scoreSteps, game.scoreSteps);
    EXPECT_EQ(loaded.scoreIntervals, game.scoreIntervals);
    EXPECT_EQ(loaded.scoreRates, game.scoreRates);
    EXPECT_EQ(loaded.scoreRateTimes, game.scoreRateTimes);
    EXPECT_EQ(loaded.lastScoreTick, 42u);  // not part of the file
    // New entries continue from the last stored times, as if no time had passed.
    loaded.AppendLivesEntry(20000 + 300);
    loaded.AppendLevel(6, 20000 + 300);
    EXPECT_EQ(loaded.livesLog.back().time, 10400u + 300);
    EXPECT_EQ(loaded.levelLog.back().time, 10500 + 300);
}

TEST(GameRecord, RefusesCountsThatDoNotFitAndForcesTerminators)
{
    std::vector<uint8_t> bytes;
    SampleGame().Write(bytes);
    GameRecord target;
    target.Reset(1);
    // One byte short cuts the last level record; 159 bytes do not even hold the fixed block.
    EXPECT_FALSE(target.Read(bytes.data(), bytes.size() - 1, 0));
    EXPECT_FALSE(target.Read(bytes.data(), 159, 0));
    std::vector<uint8_t> negative = bytes;
    // Byte 3 of a little-endian word holds the sign bit.
    negative[84 + 3] = 0x80;  // livesLogCount < 0
    EXPECT_FALSE(target.Read(negative.data(), negative.size(), 0));
    std::vector<uint8_t> huge = bytes;
    // The count becomes 0x40000002. Times 16 bytes that wraps in 32 bits to 32, the true size of
    // the two records, so the size check must not be done in 32 bits.
    huge[88 + 3] = 0x40;  // a billion level records
    EXPECT_FALSE(target.Read(huge.data(), huge.size(), 0));
    EXPECT_EQ(target.Score(), 0);  // untouched by the refused reads

    std::vector<uint8_t> unterminated = bytes;
    // Fills the two 32-byte text fields to the end with no zero. Read has to put one in the last
    // byte, which leaves 31 characters.
    std::fill(unterminated.begin() + 36, unterminated.begin() + 68, 'N');
    std::fill(unterminated.begin() + 128, unterminated.begin() + 160, 'G');
    ASSERT_TRUE(target.Read(unterminated.data(), unterminated.size(), 0));
    EXPECT_EQ(std::string(target.name), std::string(31, 'N'));
    EXPECT_EQ(std::string(target.gameId), std::string(31, 'G'));
}

TEST(GameRecord, RepeatedMapKeysKeepTheirFirstValue)
{
    GameRecord game;
    game.Reset(0);
    game.scoreSteps = {{5, 1}, {6, 2}};
    std::vector<uint8_t> bytes;
    game.Write(bytes);
    // Make the second step entry repeat the first key.
    const size_t steps = 160;  // no lives entries, no intervals
    // The entries are 8 bytes, key then value, at 160 and 168. Copying the key 5 over the 6 gives
    // {5, 1}, {5, 2}, of which the first must win.
    for (int i = 0; i < 4; ++i)
        bytes[steps + 8 + i] = bytes[steps + i];
    GameRecord loaded;
    ASSERT_TRUE(loaded.Read(bytes.data(), bytes.size(), 0));
    EXPECT_EQ(loaded.scoreSteps, (StatMap{{5, 1}}));
}

}  // namespace
}  // namespace Lumo
