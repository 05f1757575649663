#pragma once
// The score library's state and operations: the tables, the running game, the input
// statistics and the configuration. The exported functions work on one instance; tests
// may make their own.
#include "ranklet/GameRecord.h"
#include "ranklet/InputStats.h"
#include "ranklet/LibraryConfig.h"
#include "ranklet/ScoreTable.h"

#include <cstdint>
#include <string>

namespace Lumo {

class RankletLibrary {
public:
    static constexpr const char* kTablesFile = "Ranklet.sav";
    static constexpr const char* kConfigFile = "Ranklet.ini";
    static constexpr const char* kErrorCaption = "Ravelin HScore error";
    // More cells than any caller could want; larger requests are refused.
    static constexpr uint64_t kMaxCells = 1u << 16;

    ScoreTable scoreTable;
    GameRecord runningGame;
    LibraryConfig config;
    InputStats input;
    std::string libraryFile;    // the library's own file
    std::string libraryFolder;  // without its last component
    std::string configFile;     // the configuration last read, for its fingerprint; empty when none

    // Process attach: remembers the module file and reads the configuration.
    void OnProcessAttach(const std::string& moduleFile);
    bool ReadConfig();

    uint32_t Init(int entriesPerTable, int tableCount, const char* defaultName);
    int EntriesPerTable() const { return static_cast<int>(scoreTable.entriesPerTable); }
    int TableCount() const { return static_cast<int>(scoreTable.tableCount); }
    int ValueOf(uint32_t index, uint32_t table) const;
    const char* NameOf(uint32_t index, uint32_t table) const;
    bool SetName(uint32_t index, const char* name, uint32_t table);
    const char* LastName() const { return scoreTable.lastName; }

    void GameNew(const char* gameId, int lives, uint32_t table);
    int LevelNew(int level);
    void ScoreAdd(int points);
    void ScoreSet(int score);
    int Score() const { return runningGame.Score(); }
    void LivesAdd(int delta);
    void LivesSet(int lives);
    int Lives() const { return runningGame.Lives(); }
    bool GameSave(const char* profileName);
    bool GameLoad(uint32_t table, const char* profileName);
    int GameEnd();
    bool Clear(const char* defaultName);
    bool Shutdown();

    // The score pages (ScorePages.cpp).
    void Send();
    void Look();

    // A table file that cannot be read is kept aside (Ranklet.sav.bad, .bad1, ...) and
    // the player told; the tables then start empty.
    bool SaveTables();
    bool LoadTables();

private:
    void KeepDamagedTables(const std::string& path, const std::vector<uint8_t>& file);
    // A damaged table file of which no copy could be kept yet; empty when none.
    std::string unkeptTables;
    void ResetRunningGame(uint32_t table, const char* gameId, bool fingerprints);
    void StoreScoreLogged(int32_t value);
    void StoreLivesLogged(int32_t value);
    // A checked file, from the library folder first, then the current folder.
    bool ReadChecked(const std::string& name, const char* magic, std::vector<uint8_t>& bytes) const;
    bool WriteChecked(const std::string& name, const char* magic, const std::vector<uint8_t>& body) const;
};

// Seconds-precise UTC time now, as a SYSTEMTIME.
SystemTime CurrentUtcTime();
// RotXorHash of a whole file; 0 for a null or empty path, a missing or an empty file.
uint32_t FileFingerprint(const std::string& path);

}  // namespace Lumo
