/*
 * Keeps ranked game records in one flat vector, enters finished games and converts the tables to
 * and from the body of a checked file. Create has to shape the tables first, because entering and
 * loading both refuse while there are no records. Saving and loading share one layout: two counts,
 * the last name, one offset per record, then the records.
 */
#include "ranklet/ScoreTable.h"

#include "ranklet/CheckedFile.h"

#include <algorithm>
#include <cstring>

namespace Lumo {

namespace {

constexpr size_t kShapeSize = 4 + 4 + GameRecord::kTextSize;

// Stores the low byte first, so 0x01020304 becomes 04 03 02 01. The four bytes must already exist,
// as nothing is resized here.
void Put32At(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

GameRecord* ScoreTable::Cell(uint32_t table, uint32_t entry)
{
    if (table >= tableCount || entry >= entriesPerTable || records.empty())
        return nullptr;
    return &records[size_t(table) * entriesPerTable + entry];
}

const GameRecord* ScoreTable::Cell(uint32_t table, uint32_t entry) const
{
    return const_cast<ScoreTable*>(this)->Cell(table, entry);
}

void ScoreTable::Create(uint32_t entries, uint32_t tables, const char* defaultName, uint32_t tick)
{
    entriesPerTable = entries == 0 ? 1 : entries;
    tableCount = tables == 0 ? 1 : tables;
    records.clear();
    records.resize(size_t(tableCount) * entriesPerTable);
    ResetAll(defaultName, tick);
}

void ScoreTable::ResetAll(const char* defaultName, uint32_t tick)
{
    for (GameRecord& record : records) {
        record.Reset(tick);
        record.SetName(defaultName);
    }
}

bool ScoreTable::AnyScore() const
{
    return std::any_of(records.begin(), records.end(), [](const GameRecord& r) { return r.HasScore(); });
}

// Walks up from the last place while the score is at least the entry's, writing the game into each
// cell it reaches. With 50, 30 and 10, a new 30 replaces the 10, then pushes the old 30 into the
// last cell, takes index 1 and stops at the 50.
int ScoreTable::Enter(const GameRecord& game, const SystemTime& now)
{
    const uint32_t table = game.tableNo;
    if (table >= tableCount || records.empty())
        return -1;
    const int32_t score = game.Score();
    int place = -1;
    for (int64_t e = int64_t(entriesPerTable) - 1; e >= 0; --e) {
        GameRecord& entry = *Cell(table, uint32_t(e));
        // Compared as signed numbers: a negative score ranks below every other one
        // rather than above them all.
        if (score < entry.Score())
            break;
        // The old entry must be copied down before the game overwrites it; the last one has no
        // cell below and drops out.
        if (uint32_t(e) + 1 < entriesPerTable)
            *Cell(table, uint32_t(e) + 1) = entry;
        entry = game;
        entry.StoreScore(score);
        entry.SetName(lastName);
        entry.stamp = now;
        place = int(e);
    }
    return place;
}

std::vector<uint8_t> ScoreTable::SerializeBody() const
{
    std::vector<uint8_t> out;
    out.resize(kShapeSize);
    Put32At(out, 0, tableCount);
    Put32At(out, 4, entriesPerTable);
    std::memcpy(out.data() + 8, lastName, GameRecord::kTextSize);
    const size_t offsetsAt = out.size();
    out.resize(out.size() + records.size() * 4);
    for (size_t i = 0; i < records.size(); ++i) {
        // The offset is taken just before its record is appended, so records may differ in length.
        Put32At(out, offsetsAt + i * 4, static_cast<uint32_t>(kCheckedHeaderSize + out.size()));
        records[i].Write(out);
    }
    return out;
}

bool ScoreTable::LoadFile(const uint8_t* file, size_t size, uint32_t now)
{
    const size_t shapeAt = kCheckedHeaderSize;
    if (file == nullptr || size < shapeAt + kShapeSize || records.empty())
        return false;
    const uint32_t fileTables = Get32(file + shapeAt);
    const uint32_t fileEntries = Get32(file + shapeAt + 4);
    const uint64_t offsetsAt = shapeAt + kShapeSize;
    const uint64_t cellCount = uint64_t(fileTables) * fileEntries;
    if (offsetsAt + cellCount * 4 > size)
        return false;

    // Everything is read into a copy first, so that a bad record leaves the tables as
    // they were.
    std::vector<GameRecord> loaded = records;
    const uint32_t tables = std::min(tableCount, fileTables);
    const uint32_t entries = std::min(entriesPerTable, fileEntries);
    for (uint32_t t = 0; t < tables; ++t) {
        for (uint32_t e = 0; e < entries; ++e) {
            // The file is indexed by its own row length, the copy by this table's: with 10 entries
            // in the file and 5 here, table 1 starts at offset slot 10 but at record 5.
            const uint64_t index = uint64_t(t) * fileEntries + e;
            const uint32_t offset = Get32(file + offsetsAt + index * 4);
            if (offset < offsetsAt + cellCount * 4 || offset >= size)
                return false;
            if (!loaded[size_t(t) * entriesPerTable + e].Read(file + offset, size - offset, now))
                return false;
        }
    }
    records = std::move(loaded);
    std::memcpy(lastName, file + shapeAt + 8, GameRecord::kTextSize);
    // The stored name may fill the whole field, so a terminator is forced.
    lastName[GameRecord::kTextSize - 1] = '\0';
    return true;
}

}  // namespace Lumo
