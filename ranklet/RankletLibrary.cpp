/*
 * Keeps the high score tables and the game being played, from process attach to shutdown.
 * OnProcessAttach has to run first, because it sets the library folder and reads the configuration
 * whose HScoreVer goes into the checked files; Init then sizes the tables, loads the saved ones
 * and installs the input statistics. While a game runs, changes of score, lives and level are
 * logged in runningGame with the tick count, and GameEnd enters that record in its table and
 * saves. Checked files are written to the library folder and looked for there before the working
 * folder.
 */
#include "ranklet/RankletLibrary.h"

#include "ranklet/CheckedFile.h"
#include "ranklet/PlatformServices.h"
#include "ranklet/RotXorHash.h"

#include "platform/files.h"
#include "platform/modules.h"
#include "platform/time.h"
#include "platform/user.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Lumo {

namespace {

// Milliseconds since the system started. The count wraps to 0 after about 49.7 days, so intervals
// between two of these have to be taken in unsigned arithmetic.
uint32_t Now() { return GetTickCount(); }

std::string FolderOf(const std::string& file)
{
    // Takes either separator: "C:\Games\a.dll" gives "C:\Games". A bare file name gives an empty
    // string, which ReadConfig takes as no second place to look.
    const size_t cut = file.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : file.substr(0, cut);
}

std::string ProgramFile()
{
    char path[4096] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    // A length equal to the buffer size means the path was cut. It then gives an empty string,
    // which FileFingerprint turns into 0 instead of hashing some other file.
    return length > 0 && length < sizeof(path) ? std::string(path, length) : std::string();
}

// Whether `path` names one of the files already in `seen` (the library's folder may be
// the working folder).
bool SameFileAsAny(const std::string& path, const std::vector<std::string>& seen)
{
    for (const std::string& other : seen) {
        std::error_code error;
        // With the error code passed in, a path that cannot be examined counts as different
        // instead of throwing.
        if (std::filesystem::equivalent(path, other, error))
            return true;
    }
    return false;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A whole file and its checksum file "<path>.crc" (exactly 4 bytes, the RotXorHash).
// Empty when both were read and agree; otherwise what stands in the way, for the
// player's message.
std::string ReadFileWithCrc(const std::string& path, std::vector<uint8_t>& bytes)
{
    const std::string checksumFile = path + ".crc";
    std::vector<uint8_t> crc;
    if (!ReadWholeFile(path, bytes))
        return "\"" + path + (FileExists(path) ? "\" cannot be read" : "\" is missing");
    if (!ReadWholeFile(checksumFile, crc))
        return "\"" + checksumFile + (FileExists(checksumFile) ? "\" cannot be read" : "\" is missing");
    if (crc.size() != 4)
        return "\"" + checksumFile + "\" is damaged";
    // Lowest byte first: the bytes 78 56 34 12 give 0x12345678. The casts come before the shifts
    // because a byte would otherwise be promoted to a signed int and reach its sign bit at 24.
    const uint32_t stored = uint32_t(crc[0]) | uint32_t(crc[1]) << 8 | uint32_t(crc[2]) << 16 | uint32_t(crc[3]) << 24;
    if (stored != RotXorHash(bytes.data(), bytes.size()))
        return "\"" + path + "\" does not match its checksum";
    return std::string();
}

}  // namespace

SystemTime CurrentUtcTime()
{
    using namespace std::chrono;
    // The clock is read once and split into whole days and the rest, so date and time cannot fall
    // on different sides of midnight.
    const auto now = system_clock::now();
    const auto days = floor<std::chrono::days>(now);
    const year_month_day date{days};
    const hh_mm_ss<milliseconds> time{floor<milliseconds>(now - days)};
    SystemTime stamp;
    stamp.year = static_cast<uint16_t>(int(date.year()));
    stamp.month = static_cast<uint16_t>(unsigned(date.month()));
    // c_encoding counts from 0 for Sunday, which is how SYSTEMTIME numbers the days too.
    stamp.dayOfWeek = static_cast<uint16_t>(weekday{days}.c_encoding());
    stamp.day = static_cast<uint16_t>(unsigned(date.day()));
    stamp.hour = static_cast<uint16_t>(time.hours().count());
    stamp.minute = static_cast<uint16_t>(time.minutes().count());
    stamp.second = static_cast<uint16_t>(time.seconds().count());
    stamp.milliseconds = static_cast<uint16_t>(time.subseconds().count());
    return stamp;
}

uint32_t FileFingerprint(const std::string& path)
{
    std::vector<uint8_t> bytes;
    // An empty file is left out because its hash would be the bare seed, which would look like a
    // real fingerprint.
    if (path.empty() || !ReadWholeFile(path, bytes) || bytes.empty())
        return 0;
    return RotXorHash(bytes.data(), bytes.size());
}

void RankletLibrary::OnProcessAttach(const std::string& moduleFile)
{
    libraryFile = moduleFile;
    // The folder must be known before ReadConfig runs, since that is the second place it searches.
    libraryFolder = FolderOf(moduleFile);
    config.enabled = ReadConfig();
}

bool RankletLibrary::ReadConfig()
{
    // Starts again from the defaults, so a second read keeps nothing of the first.
    config = LibraryConfig();
    config.GameVer.clear();
    configFile.clear();
    std::vector<uint8_t> text;
    // A copy that is there but damaged is what the player is told about: the missing one
    // beside it says nothing of it.
    std::string damaged;
    // The working folder comes before the library folder here, the reverse of the order used for
    // the score files. The first copy that agrees with its checksum wins.
    std::vector<std::string> places{kConfigFile};
    if (!libraryFolder.empty())
        places.push_back(JoinPath(libraryFolder, kConfigFile));
    for (const std::string& path : places) {
        const std::string why = ReadFileWithCrc(path, text);
        if (why.empty()) {
            configFile = path;
            break;
        }
        if (damaged.empty() && FileExists(path))
            damaged = why;
    }
    if (configFile.empty()) {
        const std::string message =
            damaged.empty() ? "Can't open config - missed \"ranklet.ini\" file" : "Can't open config - " + damaged;
        ShowErrorBox(message.c_str(), kErrorCaption);
        return false;
    }
    if (!config.Parse(text.data(), text.size()))
        return false;
    uint32_t kind = 0;
    std::vector<uint8_t> mark;
    // Read after Parse so that a value in the registry replaces the DMark from the file; when it
    // is absent the file's stays. strnlen stops at the first zero byte or at the end of the data,
    // so the value needs no terminator.
    if (ReadSetting(SettingsRoot::Machine, "software\\corvalis\\Merrowdeck", "DMark", kind, mark, 128))
        config.DMark.assign(reinterpret_cast<const char*>(mark.data()),
                            strnlen(reinterpret_cast<const char*>(mark.data()), mark.size()));
    return true;
}

uint32_t RankletLibrary::Init(int entriesPerTable, int tableCount, const char* defaultName)
{
    uint32_t entries = static_cast<uint32_t>(entriesPerTable);
    uint32_t tables = static_cast<uint32_t>(tableCount);
    entries = entries == 0 ? 1 : entries;
    tables = tables == 0 ? 1 : tables;
    // A negative count seen as unsigned would ask for billions of records.
    if (uint64_t{entries} * tables > kMaxCells)
        return 0;
    scoreTable.Create(entries, tables, defaultName, Now());
    // A long login name is cut to the field rather than dropped.
    char user[257] = {};
    DWORD size = sizeof(user);
    if (!GetUserNameA(user, &size))
        user[0] = '\0';
    CopyText32(scoreTable.lastName, user);
    LoadTables();
    return input.Install(runningGame);
}

int RankletLibrary::ValueOf(uint32_t index, uint32_t table) const
{
    // Callers give the entry first and the table second, while Cell takes the table first. A
    // missing cell reads as 0, the same as a cell whose score is 0.
    const GameRecord* cell = scoreTable.Cell(table, index);
    return cell != nullptr ? cell->Score() : 0;
}

const char* RankletLibrary::NameOf(uint32_t index, uint32_t table) const
{
    const GameRecord* cell = scoreTable.Cell(table, index);
    return cell != nullptr ? cell->name : "";
}

bool RankletLibrary::SetName(uint32_t index, const char* name, uint32_t table)
{
    GameRecord* cell = scoreTable.Cell(table, index);
    if (cell == nullptr || name == nullptr)
        return false;
    // The name changes in memory before the save, so false can also mean that the new name is in
    // place but was not written to disk.
    cell->SetName(name);
    CopyText32(scoreTable.lastName, name);
    return SaveTables();
}

void RankletLibrary::ResetRunningGame(uint32_t table, const char* gameId, bool fingerprints)
{
    runningGame.Reset(Now());
    runningGame.tableNo = table;
    // The three files are read and hashed in full, which is done for a new game but not when the
    // record is merely emptied after GameEnd or a failed load.
    if (fingerprints) {
        runningGame.libraryHash = FileFingerprint(libraryFile);
        runningGame.configHash = FileFingerprint(configFile);
        runningGame.programHash = FileFingerprint(ProgramFile());
        runningGame.gameIdHash = gameId != nullptr && gameId[0] != '\0' ? RotXorHash(gameId) : 0;
        runningGame.SetGameId(gameId);
    }
}

void RankletLibrary::GameNew(const char* gameId, int lives, uint32_t table)
{
    // A table number that is too high is moved to the last table: with 3 tables, 7 becomes 2.
    // Before any table exists it becomes 0.
    const uint32_t count = scoreTable.tableCount == 0 ? 0 : scoreTable.tableCount - 1;
    if (table > count)
        table = count;
    input.RestartClock();
    ResetRunningGame(table, gameId, true);
    // Stored after the reset, which would otherwise wipe the starting lives and their first log
    // entry.
    StoreLivesLogged(lives);
}

int RankletLibrary::LevelNew(int level)
{
    runningGame.AppendLevel(level, Now());
    return level;
}

void RankletLibrary::StoreScoreLogged(int32_t value)
{
    // The old score has to be read before it is overwritten, because the log takes the difference:
    // going from 100 to 250 logs 150. The subtraction is unsigned since a signed one could
    // overflow.
    const int32_t old = runningGame.Score();
    const int32_t delta = static_cast<int32_t>(static_cast<uint32_t>(value) - static_cast<uint32_t>(old));
    runningGame.LogScoreChange(delta, Now());
    runningGame.StoreScore(value);
}

void RankletLibrary::ScoreAdd(int points)
{
    // Worked out in 64 bits: a sum beyond the 32-bit range stays at the largest score
    // instead of wrapping to a negative number and so to 0.
    int64_t sum = int64_t{runningGame.Score()} + points;
    if (sum < 0)
        sum = 0;
    if (sum > INT32_MAX)
        sum = INT32_MAX;
    StoreScoreLogged(static_cast<int32_t>(sum));
}

void RankletLibrary::ScoreSet(int score) { StoreScoreLogged(score); }

void RankletLibrary::StoreLivesLogged(int32_t value)
{
    // The log entry is given just the time, so the new lives must already be in the record when it
    // is made.
    runningGame.StoreLives(value);
    runningGame.AppendLivesEntry(Now());
}

void RankletLibrary::LivesAdd(int delta)
{
    // Summed in 64 bits and held between 0 and INT32_MAX: 3 lives with a delta of -5 leaves 0.
    int64_t sum = int64_t{runningGame.Lives()} + delta;
    if (sum < 0)
        sum = 0;
    if (sum > INT32_MAX)
        sum = INT32_MAX;
    StoreLivesLogged(static_cast<int32_t>(sum));
}

void RankletLibrary::LivesSet(int lives) { StoreLivesLogged(lives); }

bool RankletLibrary::GameSave(const char* profileName)
{
    // The active time is added before the record is written, so the saved game includes the play
    // up to this moment.
    input.AddActiveTime(runningGame);
    std::vector<uint8_t> body;
    runningGame.Write(body);
    return WriteChecked(GameFileName(profileName), kGameMagic, body);
}

bool RankletLibrary::GameLoad(uint32_t table, const char* profileName)
{
    input.RestartClock();
    std::vector<uint8_t> file;
    if (ReadChecked(GameFileName(profileName), kGameMagic, file)) {
        // Reads into a copy, so a record that fails halfway does not become the running game. The
        // table argument matters just when loading fails; a loaded game does not take it over.
        GameRecord loaded = runningGame;
        if (loaded.Read(file.data() + kCheckedHeaderSize, file.size() - kCheckedHeaderSize, Now())) {
            runningGame = std::move(loaded);
            return true;
        }
    }
    ResetRunningGame(table, nullptr, false);
    return false;
}

int RankletLibrary::GameEnd()
{
    // The time has to be in the record before Enter puts it in the table.
    input.AddActiveTime(runningGame);
    const int place = scoreTable.Enter(runningGame, CurrentUtcTime());
    // The processor speed is measured just for a game that won a place, and goes straight into its
    // cell so that the save below includes it. A negative place means the score did not get in.
    if (place >= 0)
        scoreTable.Cell(runningGame.tableNo, uint32_t(place))->cpuMhz = InputStats::MeasureCpuMhz();
    SaveTables();
    ResetRunningGame(0, nullptr, false);
    return place;
}

bool RankletLibrary::Clear(const char* defaultName)
{
    scoreTable.ResetAll(defaultName, Now());
    return SaveTables();
}

bool RankletLibrary::Shutdown()
{
    input.Remove();
    return SaveTables();
}

bool RankletLibrary::SaveTables()
{
    // Without this, a Shutdown with no Init before it would replace the saved scores with an empty
    // table.
    if (!scoreTable.HasRecords())
        return false;
    // A damaged table that could not be kept aside at the start is not written over
    // before a copy of it is kept.
    if (!unkeptTables.empty()) {
        std::vector<uint8_t> damaged;
        // Tries the copy again at each save. While the damaged file can be read but not copied,
        // saving is refused; once a copy exists or the file can no longer be read, saving goes on.
        if (ReadWholeFile(unkeptTables, damaged) &&
            PlatformKeepDamagedCopy(unkeptTables.c_str(), damaged.data(), damaged.size()).empty())
            return false;
        unkeptTables.clear();
    }
    return WriteChecked(kTablesFile, kTablesMagic, scoreTable.SerializeBody());
}

bool RankletLibrary::LoadTables()
{
    unkeptTables.clear();
    std::vector<std::string> seen;
    for (const std::string& path : {JoinPath(libraryFolder, kTablesFile), std::string(kTablesFile)}) {
        std::vector<uint8_t> file;
        // A file that cannot be read is passed over without a message, as on a first start. The
        // comparison keeps one damaged file from being reported twice when both paths lead to it.
        if (!ReadWholeFile(path, file) || SameFileAsAny(path, seen))
            continue;
        seen.push_back(path);
        // The seal and version are checked before the contents are parsed. A damaged file in the
        // library folder does not end the search: the one in the working folder is still tried.
        if (CheckCheckedBytes(file.data(), file.size(), kTablesMagic, config.HScoreVer) &&
            scoreTable.LoadFile(file.data(), file.size(), Now()))
            return true;
        KeepDamagedTables(path, file);
    }
    return false;
}

void RankletLibrary::KeepDamagedTables(const std::string& path, const std::vector<uint8_t>& file)
{
    const std::string kept = PlatformKeepDamagedCopy(path.c_str(), file.data(), file.size());
    std::string text = "The score table \"" + path + "\" could not be read: it is damaged or of another version. ";
    if (kept.empty()) {
        // Remembering the path is what makes SaveTables hold back until a copy has been made.
        unkeptTables = path;
        text += "No copy of it could be kept, so it is left as it is and the scores of this game are not saved.";
    } else {
        text += "It is kept as \"" + kept + "\", and a new table is started.";
    }
    ShowErrorBox(text.c_str(), kErrorCaption);
}

bool RankletLibrary::ReadChecked(const std::string& name, const char* magic, std::vector<uint8_t>& bytes) const
{
    for (const std::string& path : {JoinPath(libraryFolder, name), name}) {
        // A file that fails its check is passed over for the one in the next folder. On success
        // bytes still includes the header; on false it may hold a rejected file.
        if (ReadWholeFile(path, bytes) && CheckCheckedBytes(bytes.data(), bytes.size(), magic, config.HScoreVer))
            return true;
    }
    return false;
}

bool RankletLibrary::WriteChecked(const std::string& name, const char* magic, const std::vector<uint8_t>& body) const
{
    return ReplaceFile(JoinPath(libraryFolder, name), SealCheckedBytes(body, magic, config.HScoreVer));
}

}  // namespace Lumo
