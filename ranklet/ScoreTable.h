#pragma once
// The high-score tables: one table per game mode, each a fixed number of entries with
// entry 0 the best, and their file form "Ranklet.sav".
#include "ranklet/GameRecord.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Lumo {

class ScoreTable {
public:
    uint32_t tableCount = 0;
    uint32_t entriesPerTable = 0;
    char lastName[GameRecord::kTextSize] = {};
    // Table-major: entry e of table t is records[t * entriesPerTable + e].
    std::vector<GameRecord> records;

    bool HasRecords() const { return !records.empty(); }
    GameRecord* Cell(uint32_t table, uint32_t entry);
    const GameRecord* Cell(uint32_t table, uint32_t entry) const;

    // Builds tableCount x entriesPerTable empty entries named defaultName.
    void Create(uint32_t entries, uint32_t tables, const char* defaultName, uint32_t tick);
    // Every entry of every table becomes an empty record named defaultName.
    void ResetAll(const char* defaultName, uint32_t tick);
    bool AnyScore() const;

    // Enters a finished game into the table of its tableNo, above equal scores; a
    // negative score ranks below every other, empty entries (0) included.
    // Returns the 0-based place, or -1 when the game did not reach the table.
    int Enter(const GameRecord& game, const SystemTime& now);

    // File body after the 16-byte header (offsets count from the start of the file).
    std::vector<uint8_t> SerializeBody() const;
    // Takes the last name and the records of the cells both shapes share from a whole,
    // already checked file. False (tables untouched) when any offset or count is outside
    // the file.
    bool LoadFile(const uint8_t* file, size_t size, uint32_t now);
};

}  // namespace Lumo
