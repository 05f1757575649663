#pragma once
// Player profiles: a name, the display and sound options, the adventure's progress,
// trophies, helpers won and the saved game's path, kept in one list of which one is
// current and stored in "profile.dat" in the working folder. The record is the file's
// layout byte for byte.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lumo {

// 0 the timed mode, 1 the adventure; selects the half of every per-mode value.
extern int gGameMode;
// The option bytes of the running game, loaded from and stored into the current profile.
extern uint8_t gOptionFullScreen;
extern uint8_t gOptionCustomCursors;
extern uint8_t gOptionAcceleration;

inline constexpr int kProfileNameSize = 12;  // 11 characters and the NUL
inline constexpr int kProfileSavePathSize = 64;
inline constexpr int kProfileRecordSize = 168;
inline constexpr int kProfileHeaderSize = 20;
inline constexpr int kTrophyCount = 13;

// What the progress values hold; each has one int per mode at 2 * kind + mode.
enum ProgressKind {
    kProgressChapter = 0,         // the current stage, from 0
    kProgressHighestChapter = 1,  // highest chapter reached
    kProgressLevel = 2,           // the current level within the chapter, from 0
    kProgressHighestLevel = 3,    // highest level reached in the highest chapter
    kProgressScore = 4,
    kProgressLives = 5,
};

struct ProfileRecord {
    char name[kProfileNameSize];
    uint8_t fullScreen;
    uint8_t customCursors;
    uint8_t acceleration;
    uint8_t reserved15;
    float musicVolume;
    float soundVolume;
    int32_t progress[12];
    uint8_t noHelpScreen;  // the help screen's "do not show again"
    uint8_t reserved73;
    uint8_t helpers[6];  // 2 * h + mode: h 0 the brothers, 1 the indian, 2 the baboon
    uint8_t trophies[kTrophyCount];
    char savePath[kProfileSavePathSize];
    uint8_t reserved157[11];
};
static_assert(sizeof(ProfileRecord) == kProfileRecordSize, "profile record layout");

// The profile.dat header.
struct ProfileHeader {
    int32_t count;
    char currentName[kProfileNameSize];
    int32_t recordSize;
};
static_assert(sizeof(ProfileHeader) == kProfileHeaderSize, "profile header layout");

struct ProfileList {
    std::vector<std::unique_ptr<ProfileRecord>> records;  // stable addresses for `current`
    ProfileRecord* current = nullptr;
    ProfileHeader header{};
    std::string fileName;
    // The file read at load was damaged and no copy of it could be kept yet: the next
    // save keeps one first, and replaces nothing while it cannot.
    bool keepDamagedFile = false;
    // Where the copy of the damaged file was kept (empty: none was kept).
    std::string damagedCopy;
    // The player has yet to be told that the file read at load was damaged.
    bool damagedUntold = false;
};
extern ProfileList gProfiles;

// The progress value of `kind` in the current game mode.
int32_t& ProfileProgress(ProfileRecord& profile, ProgressKind kind);
int32_t ProfileProgress(const ProfileRecord& profile, ProgressKind kind);

// Reads the list from `path` (remembered for saving). False, with an empty list, when
// the file is missing, damaged (not exactly its header and records long, a negative
// count, a record size other than 168) or holds no record. A damaged file is left
// untouched, a copy of it is kept aside (<file>.bad, then .bad1, .bad2, ...) and
// damagedUntold is set. When the stored current name matches no record, the first is
// current.
bool LoadProfiles(const std::string& path);
// Writes the list through a temporary file renamed over the file; false (and a debug
// line) when that fails, the old file then being whole.
bool SaveProfiles();
void SaveAndClearProfiles();
bool FindProfile(const std::string& name, ProfileRecord*& out);
// False for an empty name, one over 11 characters or one that exists.
bool CreateProfile(const std::string& name);
void DeleteProfile(const std::string& name);
void SelectProfile(const std::string& name);
// In the current mode: score 0, lives 3, no saved game.
void ResetProfileProgress(ProfileRecord& profile);
// The current level counted over all stages (0 without a current profile).
int GetGlobalLevelIndex();

// The bytes of profile.dat for a header and records (the writer the tests and the
// loader share), and the reader over bytes.
std::vector<uint8_t> EncodeProfiles(const ProfileList& list);
enum class ProfileParse { Loaded, Empty, Damaged };
ProfileParse ParseProfiles(const uint8_t* data, size_t size, ProfileList& list);

}  // namespace Lumo
