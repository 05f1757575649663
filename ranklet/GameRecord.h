#pragma once
// One game: the running game and every high-score entry. Score and lives are never held
// as plain numbers: each is a (masked, key) pair whose xor is the value, and the key
// changes with every store.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace Lumo {

// Windows SYSTEMTIME: eight 16-bit words.
struct SystemTime {
    uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};

// A level start: its number and the lives, time stamp (ms) and score at that moment.
struct LevelRecord {
    int32_t level = 0;
    int32_t lives = 0;
    int32_t time = 0;
    int32_t score = 0;
};

// A lives change, with lives and score hidden under the time and the log constants.
struct LivesLogEntry {
    uint32_t livesWord = 0;
    uint32_t scoreWord = 0;
    uint32_t time = 0;

    int32_t Lives() const;
    int32_t Score() const;
};

// Ordered by ascending signed key; values add up.
using StatMap = std::map<int32_t, int32_t>;

struct GameRecord {
    static constexpr size_t kBlockSize = 160;
    static constexpr size_t kLivesEntrySize = 12;
    static constexpr size_t kMapEntrySize = 8;
    static constexpr size_t kLevelEntrySize = 16;
    static constexpr size_t kTextSize = 32;

    std::vector<LevelRecord> levelLog;
    int32_t levelTimeOffset = 0;
    std::vector<LivesLogEntry> livesLog;

    // The fixed 160-byte block, also the head of the record's file form.
    uint32_t scoreMasked = 0;
    uint32_t scoreKey = 0;
    uint32_t livesMasked = 0;
    uint32_t livesKey = 0;
    uint32_t tableNo = 0;
    SystemTime stamp;
    char name[kTextSize] = {};
    uint32_t activeMs = 0;
    uint32_t mousePath = 0;
    uint32_t mouseClicks = 0;
    uint32_t keyRepeats = 0;
    int32_t cpuMhz = 0;
    uint32_t configHash = 0;
    uint32_t programHash = 0;
    uint32_t libraryHash = 0;
    uint32_t gameIdHash = 0;
    char gameId[kTextSize] = {};

    int32_t livesTimeOffset = 0;
    StatMap scoreSteps;
    StatMap scoreIntervals;
    uint32_t lastScoreTick = 0;
    StatMap scoreRates;
    StatMap scoreRateTimes;

    int32_t Score() const { return static_cast<int32_t>(scoreMasked ^ scoreKey); }
    int32_t Lives() const { return static_cast<int32_t>(livesMasked ^ livesKey); }
    bool HasScore() const { return scoreMasked != scoreKey; }
    void StoreScore(int32_t value);
    void StoreLives(int32_t value);

    // Zeroes the block and gives score and lives (both 0) fresh keys from the tick.
    void ResetBlock(uint32_t tick);
    // A whole fresh record: block, logs, maps and offsets; the score clock starts at tick.
    void Reset(uint32_t tick);

    void SetName(const char* text);
    void SetGameId(const char* text);

    // Appends a lives entry stamped with tick + livesTimeOffset.
    void AppendLivesEntry(uint32_t tick);
    // Appends a level entry stamped with tick + levelTimeOffset.
    void AppendLevel(int32_t level, uint32_t tick);
    // Counts a score change into the four statistics maps (nothing for 0).
    void LogScoreChange(int32_t delta, uint32_t now);

    // Serialised form: block, lives log, interval, step, rate and rate-time maps, level log.
    size_t SerializedSize() const;
    void Write(std::vector<uint8_t>& out) const;
    // Reads a record from at most `available` bytes; false (record untouched) when the
    // counts do not fit. New log entries continue the stored time line from `now` on.
    bool Read(const uint8_t* data, size_t available, uint32_t now);
};

// Copies at most 31 bytes of text into a 32-byte field and zero-fills the rest.
void CopyText32(char (&field)[GameRecord::kTextSize], const char* text);

}  // namespace Lumo
