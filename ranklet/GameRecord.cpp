/*
 * Keeps the record of one game and converts it to and from a fixed little-endian layout. Score and
 * lives are held as a masked word plus a key that changes with each store, and the log entries and
 * statistics are built from those values and the caller's tick count. Write puts out a fixed block
 * with the counts, then the variable lists; Read takes the same layout by offsets, so the two and
 * SerializedSize must change together. After a Read, two time offsets let new log entries continue
 * from the last stored times.
 */
#include "ranklet/GameRecord.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Lumo {

namespace {

// Masking and log constants: fixed for good, since stored files depend on them.
constexpr unsigned kMaskRotation = 11;
// Mixed into the tick at reset, so that the lives key starts out different from the score key made
// from the same tick.
constexpr uint32_t kLivesSeed = 0xA5C3F00Du;
// Two different log constants give equal lives and score different words within one entry.
constexpr uint32_t kLivesLogConstant = 0x3C6EF372u;
constexpr uint32_t kScoreLogConstant = 0x9E3779B9u;

// Valid for n from 1 to 31 only: n = 0 would shift by 32, which is undefined for a 32-bit value.
constexpr uint32_t Rotl(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

// Logs grow to the larger of the need and 1.5 times the old capacity, at least 10.
template <typename T>
void GrowFor(std::vector<T>& log, size_t needed)
{
    if (needed <= log.capacity())
        return;
    // From capacity 10 a need of 11 asks for 15, while a need of 40 asks for 40; an empty log
    // starts at 10.
    size_t grown = log.capacity() + log.capacity() / 2;
    log.reserve(std::max({needed, grown, size_t{10}}));
}

int32_t WrappingAdd(int32_t a, int32_t b)
{
    // Signed overflow is undefined, so the sum is made unsigned and wraps: 2147483647 + 1 gives
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    // Lowest byte first whatever the host's byte order: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

uint32_t Get32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int32_t GetInt(const uint8_t* p) { return static_cast<int32_t>(Get32(p)); }

void WriteMap(std::vector<uint8_t>& out, const StatMap& map)
{
    // Only the pairs go out here; their number must already stand in the fixed block, or Read
    // can't tell where the map ends.
    for (const auto& [key, value] : map) {
        Put32(out, static_cast<uint32_t>(key));
        Put32(out, static_cast<uint32_t>(value));
    }
}

// A key that repeats keeps its first value.
const uint8_t* ReadMap(const uint8_t* p, int32_t count, StatMap& map)
{
    map.clear();
    // The pointer moves on for a repeated key too, so the returned position is the start of the
    // next list even when the map ends up smaller than count.
    for (int32_t i = 0; i < count; ++i, p += GameRecord::kMapEntrySize)
        map.emplace(GetInt(p), GetInt(p + 4));
    return p;
}

}  // namespace

// XOR with the same time and constant cancels the masking. The time is stored as it is, so each
// entry can be decoded without the record's keys.
int32_t LivesLogEntry::Lives() const { return static_cast<int32_t>(livesWord ^ time ^ kLivesLogConstant); }
int32_t LivesLogEntry::Score() const { return static_cast<int32_t>(scoreWord ^ time ^ kScoreLogConstant); }

void CopyText32(char (&field)[GameRecord::kTextSize], const char* text)
{
    // The whole field is cleared first because Write stores all of its bytes, and the rest of a
    // longer earlier text would go along. The text must therefore not point into the field itself.
    // Null leaves the field empty, and a long text is cut to keep a final zero.
    std::memset(field, 0, sizeof(field));
    if (text == nullptr)
        return;
    for (size_t i = 0; i + 1 < sizeof(field) && text[i] != '\0'; ++i)
        field[i] = text[i];
}

void GameRecord::StoreScore(int32_t value)
{
    // The key must change before the masked word is made, since reading back XORs the two. With
    // key 0 and value 1 the key becomes 0x800 and the masked word 0x801, whose XOR is 1 again.
    scoreKey = Rotl(scoreKey ^ static_cast<uint32_t>(value), kMaskRotation);
    scoreMasked = scoreKey ^ static_cast<uint32_t>(value);
}

void GameRecord::StoreLives(int32_t value)
{
    // The same scheme as StoreScore, with a key of its own.
    livesKey = Rotl(livesKey ^ static_cast<uint32_t>(value), kMaskRotation);
    livesMasked = livesKey ^ static_cast<uint32_t>(value);
}

void GameRecord::ResetBlock(uint32_t tick)
{
    tableNo = 0;
    stamp = SystemTime{};
    std::memset(name, 0, sizeof(name));
    activeMs = mousePath = mouseClicks = keyRepeats = 0;
    cpuMhz = 0;
    configHash = programHash = libraryHash = gameIdHash = 0;
    std::memset(gameId, 0, sizeof(gameId));
    // Key and masked word start equal, so their XOR, the score, is 0 whatever the tick; the lives
    // below start at 0 likewise.
    scoreKey = scoreMasked = Rotl(tick, kMaskRotation);
    livesKey = livesMasked = Rotl(tick ^ kLivesSeed, kMaskRotation);
}

void GameRecord::Reset(uint32_t tick)
{
    ResetBlock(tick);
    levelLog.clear();
    livesLog.clear();
    levelTimeOffset = 0;
    livesTimeOffset = 0;
    scoreSteps.clear();
    scoreIntervals.clear();
    scoreRates.clear();
    scoreRateTimes.clear();
    // The first score change measures its interval from the reset.
    lastScoreTick = tick;
}

void GameRecord::SetName(const char* text) { CopyText32(name, text); }
void GameRecord::SetGameId(const char* text) { CopyText32(gameId, text); }

void GameRecord::AppendLivesEntry(uint32_t tick)
{
    // The sum wraps modulo 2^32, so a negative offset works too.
    uint32_t t = tick + static_cast<uint32_t>(livesTimeOffset);
    LivesLogEntry entry;
    // The entry takes lives and score as they stand now, so a new value has to be stored before
    // this call to appear in the log.
    entry.livesWord = static_cast<uint32_t>(Lives()) ^ t ^ kLivesLogConstant;
    entry.scoreWord = static_cast<uint32_t>(Score()) ^ t ^ kScoreLogConstant;
    entry.time = t;
    GrowFor(livesLog, livesLog.size() + 1);
    livesLog.push_back(entry);
}

void GameRecord::AppendLevel(int32_t level, uint32_t tick)
{
    LevelRecord record;
    record.level = level;
    record.lives = Lives();
    // Levels have their own offset, because their last stored time can differ from that of the
    // lives log.
    record.time = static_cast<int32_t>(tick + static_cast<uint32_t>(levelTimeOffset));
    record.score = Score();
    GrowFor(levelLog, levelLog.size() + 1);
    levelLog.push_back(record);
}

void GameRecord::LogScoreChange(int32_t delta, uint32_t now)
{
    // A zero change also leaves lastScoreTick alone, so the next real change measures its interval
    // from the last real one.
    if (delta == 0)
        return;
    scoreSteps[delta] = WrappingAdd(scoreSteps[delta], 1);
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFFB to 5 is 10.
    uint32_t interval = now - lastScoreTick;
    lastScoreTick = now;
    int32_t tenths = static_cast<int32_t>(interval / 100);
    scoreIntervals[tenths] = WrappingAdd(scoreIntervals[tenths], 1);
    // Points per tenth of a second. Worked out in 64 bits: a large change would
    // overflow 32 bits before the division; the rate saturates instead.
    int32_t span = static_cast<int32_t>(interval);
    // The divisor is at least 1, which covers two changes in the same tick and intervals of 2^31
    // or more, negative as a signed number.
    int64_t divisor = span < 1 ? 1 : span;
    // 50 points after 250 ms give 5000 / 250 = 20. Division goes toward zero, so -7 points after
    // 300 ms give -2.
    int64_t wide = int64_t{delta} * 100 / divisor;
    int32_t rate = static_cast<int32_t>(
        std::clamp<int64_t>(wide, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    scoreRates[rate] = WrappingAdd(scoreRates[rate], 1);
    // Sums the time under the same rate key that scoreRates counts.
    scoreRateTimes[rate] = WrappingAdd(scoreRateTimes[rate], static_cast<int32_t>(interval));
}

size_t GameRecord::SerializedSize() const
{
    return kBlockSize + livesLog.size() * kLivesEntrySize +
           (scoreSteps.size() + scoreIntervals.size() + scoreRates.size() + scoreRateTimes.size()) * kMapEntrySize +
           levelLog.size() * kLevelEntrySize;
}

void GameRecord::Write(std::vector<uint8_t>& out) const
{
    // The record is appended; what the caller already has in the buffer stays in front of it.
    out.reserve(out.size() + SerializedSize());
    Put32(out, scoreMasked);
    Put32(out, scoreKey);
    Put32(out, livesMasked);
    Put32(out, livesKey);
    Put32(out, tableNo);
    for (uint16_t w : {stamp.year, stamp.month, stamp.dayOfWeek, stamp.day, stamp.hour, stamp.minute, stamp.second,
                       stamp.milliseconds})
        Put16(out, w);
    out.insert(out.end(), name, name + kTextSize);
    Put32(out, activeMs);
    Put32(out, mousePath);
    Put32(out, mouseClicks);
    Put32(out, keyRepeats);
    // The six counts take bytes 84 to 107 of the block. Their order, with levels second and steps
    // before intervals, is not the order of the lists that follow.
    Put32(out, static_cast<uint32_t>(livesLog.size()));
    Put32(out, static_cast<uint32_t>(levelLog.size()));
    Put32(out, static_cast<uint32_t>(scoreSteps.size()));
    Put32(out, static_cast<uint32_t>(scoreIntervals.size()));
    Put32(out, static_cast<uint32_t>(scoreRates.size()));
    Put32(out, static_cast<uint32_t>(scoreRateTimes.size()));
    Put32(out, static_cast<uint32_t>(cpuMhz));
    Put32(out, configHash);
    Put32(out, programHash);
    Put32(out, libraryHash);
    Put32(out, gameIdHash);
    out.insert(out.end(), gameId, gameId + kTextSize);

    for (const LivesLogEntry& e : livesLog) {
        Put32(out, e.livesWord);
        Put32(out, e.scoreWord);
        Put32(out, e.time);
    }
    // The interval map comes before the step map in the file.
    WriteMap(out, scoreIntervals);
    WriteMap(out, scoreSteps);
    WriteMap(out, scoreRates);
    WriteMap(out, scoreRateTimes);
    for (const LevelRecord& r : levelLog) {
        Put32(out, static_cast<uint32_t>(r.level));
        Put32(out, static_cast<uint32_t>(r.lives));
        Put32(out, static_cast<uint32_t>(r.time));
        Put32(out, static_cast<uint32_t>(r.score));
    }
}

bool GameRecord::Read(const uint8_t* data, size_t available, uint32_t now)
{
    // Nothing in the record changes until all checks have passed, so a refused input leaves the
    // old contents in place.
    if (data == nullptr || available < kBlockSize)
        return false;
    const int32_t livesCount = GetInt(data + 84);
    const int32_t levelCount = GetInt(data + 88);
    const int32_t stepCount = GetInt(data + 92);
    const int32_t intervalCount = GetInt(data + 96);
    const int32_t rateCount = GetInt(data + 100);
    const int32_t rateTimeCount = GetInt(data + 104);
    // A negative count would turn into a huge number in the unsigned sum below. Counts under 2^31
    // times these small entry sizes can't overflow 64 bits.
    for (int32_t count : {livesCount, levelCount, stepCount, intervalCount, rateCount, rateTimeCount})
        if (count < 0)
            return false;
    // Every count is checked against the bytes there are before anything is copied.
    uint64_t needed = kBlockSize + uint64_t(livesCount) * kLivesEntrySize +
                      (uint64_t(stepCount) + intervalCount + rateCount + rateTimeCount) * kMapEntrySize +
                      uint64_t(levelCount) * kLevelEntrySize;
    // More bytes than needed are accepted; the surplus is ignored.
    if (needed > available)
        return false;

    const uint8_t* p = data;
    scoreMasked = Get32(p);
    scoreKey = Get32(p + 4);
    livesMasked = Get32(p + 8);
    livesKey = Get32(p + 12);
    tableNo = Get32(p + 16);
    stamp.year = Get16(p + 20);
    stamp.month = Get16(p + 22);
    stamp.dayOfWeek = Get16(p + 24);
    stamp.day = Get16(p + 26);
    stamp.hour = Get16(p + 28);
    stamp.minute = Get16(p + 30);
    stamp.second = Get16(p + 32);
    stamp.milliseconds = Get16(p + 34);
    std::memcpy(name, p + 36, kTextSize);
    // The stored bytes may lack a terminator, so the last one is forced to zero; the same goes for
    // gameId.
    name[kTextSize - 1] = '\0';
    activeMs = Get32(p + 68);
    mousePath = Get32(p + 72);
    mouseClicks = Get32(p + 76);
    keyRepeats = Get32(p + 80);
    // Bytes 84 to 107 are skipped here, as they hold the counts read above.
    cpuMhz = GetInt(p + 108);
    configHash = Get32(p + 112);
    programHash = Get32(p + 116);
    libraryHash = Get32(p + 120);
    gameIdHash = Get32(p + 124);
    std::memcpy(gameId, p + 128, kTextSize);
    gameId[kTextSize - 1] = '\0';
    p += kBlockSize;

    livesLog.clear();
    GrowFor(livesLog, size_t(livesCount));
    for (int32_t i = 0; i < livesCount; ++i, p += kLivesEntrySize)
        livesLog.push_back({Get32(p), Get32(p + 4), Get32(p + 8)});
    // The lists must be read in the order Write put them out, since each one starts where the one
    // before it ended.
    p = ReadMap(p, intervalCount, scoreIntervals);
    p = ReadMap(p, stepCount, scoreSteps);
    p = ReadMap(p, rateCount, scoreRates);
    p = ReadMap(p, rateTimeCount, scoreRateTimes);
    levelLog.clear();
    GrowFor(levelLog, size_t(levelCount));
    for (int32_t i = 0; i < levelCount; ++i, p += kLevelEntrySize)
        levelLog.push_back({GetInt(p), GetInt(p + 4), GetInt(p + 8), GetInt(p + 12)});

    // With a last stored time of 5000 and now at 2000 the offset is 3000, so an entry appended at
    // tick 2500 is logged as 5500. An empty log has nothing to continue and uses plain ticks.
    livesTimeOffset = livesLog.empty() ? 0 : static_cast<int32_t>(livesLog.back().time - now);
    levelTimeOffset = levelLog.empty() ? 0 : static_cast<int32_t>(static_cast<uint32_t>(levelLog.back().time) - now);
    return true;
}

}  // namespace Lumo
