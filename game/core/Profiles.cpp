/*
 * Holds the list of player profiles in memory and converts it to and from the bytes of one file.
 * LoadProfiles has to run before SaveProfiles can write, because the load is what stores the file
 * name. Both work on the shared gProfiles, with ParseProfiles and EncodeProfiles as the converters
 * between them. The current pointer refers to a record owned by the list, so code that removes
 * records must move or clear it, while FollowCurrent copies its name and the record count into the
 * header. A file found damaged is copied aside before a save may replace it.
 */
#include "game/core/Profiles.h"

#include <algorithm>
#include <cstring>

#include "core/Debug.h"
#include "game/core/GameFiles.h"
#include "game/core/GameSettings.h"
#include "platform/files.h"

namespace Lumo {

int gGameMode = 1;
uint8_t gOptionFullScreen = 1;
uint8_t gOptionCustomCursors = 1;
uint8_t gOptionAcceleration = 1;
// Constant-initialised where the compiler can (GCC): clang cannot evaluate the empty
// file name's string constructor of this standard library at compile time, so the
// list is not marked constinit, which would stop the fuzz preset's build. Nothing
// reads it before main.
ProfileList gProfiles;

namespace {

// Clears the whole field first, so no characters of a longer old name remain behind the NUL. At
// most 11 characters are copied, which leaves the twelfth byte 0.
void CopyName(char (&field)[kProfileNameSize], const std::string& name)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name.data(), std::min(name.size(), sizeof field - 1));
}

// Brings the header in line with the list. Without a current record the header keeps the name it
// had.
void FollowCurrent(ProfileList& list)
{
    list.header.count = static_cast<int32_t>(list.records.size());
    if (list.current)
        CopyName(list.header.currentName, list.current->name);
}

}  // namespace

int32_t& ProfileProgress(ProfileRecord& profile, ProgressKind kind)
{
    // The two modes lie side by side for each kind: kProgressLevel (2) is at index 4 in mode 0 and
    // at index 5 in mode 1.
    return profile.progress[2 * kind + (gGameMode == 0 ? 0 : 1)];
}

int32_t ProfileProgress(const ProfileRecord& profile, ProgressKind kind)
{
    return profile.progress[2 * kind + (gGameMode == 0 ? 0 : 1)];
}

// Count and record size are set on a copy of the header, so an outdated header in the list cannot
// make a file that ParseProfiles rejects. Two records give 20 + 2 * 168 = 356 bytes.
std::vector<uint8_t> EncodeProfiles(const ProfileList& list)
{
    ProfileHeader header = list.header;
    header.count = static_cast<int32_t>(list.records.size());
    header.recordSize = kProfileRecordSize;
    std::vector<uint8_t> bytes(sizeof header + list.records.size() * sizeof(ProfileRecord));
    std::memcpy(bytes.data(), &header, sizeof header);
    for (size_t i = 0; i < list.records.size(); ++i)
        std::memcpy(bytes.data() + sizeof header + i * sizeof(ProfileRecord), list.records[i].get(),
                    sizeof(ProfileRecord));
    return bytes;
}

ProfileParse ParseProfiles(const uint8_t* data, size_t size, ProfileList& list)
{
    list.records.clear();
    list.current = nullptr;
    list.header = ProfileHeader{};
    // Must precede the size comparison below: the subtraction there is unsigned and would wrap for
    // fewer than 20 bytes.
    if (size < sizeof(ProfileHeader))
        return ProfileParse::Damaged;
    ProfileHeader header;
    std::memcpy(&header, data, sizeof header);
    // The bytes may fill the field without a NUL, and strcmp below would then read past its end.
    // The name and save path of each record get the same treatment.
    header.currentName[kProfileNameSize - 1] = '\0';
    // Records beyond the count are as much a sign of damage as missing ones: taking the
    // count would drop them at the next save.
    if (header.recordSize != kProfileRecordSize || header.count < 0 ||
        size - sizeof header != static_cast<size_t>(header.count) * sizeof(ProfileRecord))
        return ProfileParse::Damaged;
    // Stored only once the sizes agree, so damaged input leaves a zeroed header and no records.
    list.header = header;
    if (header.count == 0)
        return ProfileParse::Empty;
    for (int32_t i = 0; i < header.count; ++i) {
        auto record = std::make_unique<ProfileRecord>();
        std::memcpy(record.get(), data + sizeof header + static_cast<size_t>(i) * sizeof(ProfileRecord),
                    sizeof(ProfileRecord));
        record->name[kProfileNameSize - 1] = '\0';
        record->savePath[kProfileSavePathSize - 1] = '\0';
        list.records.push_back(std::move(record));
    }
    // With duplicate names the first match becomes current.
    for (auto& record : list.records)
        if (std::strcmp(record->name, header.currentName) == 0) {
            list.current = record.get();
            break;
        }
    // A stored name that matches no record would leave the options of nobody in use.
    if (list.current == nullptr)
        list.current = list.records.front().get();
    // Replaces the stored name when the search fell back to the first record.
    FollowCurrent(list);
    return ProfileParse::Loaded;
}

namespace {

// A copy of the damaged file beside it; true when one was kept (its place remembered).
bool KeepDamagedProfiles(const FileBuffer& damaged)
{
    const std::string kept =
        PlatformKeepDamagedCopy(damaged.name.c_str(), damaged.data.data(), damaged.data.size());
    if (kept.empty())
        return false;
    gProfiles.damagedCopy = kept;
    // With a copy kept, a later save is free to replace the file.
    gProfiles.keepDamagedFile = false;
    return true;
}

}  // namespace

bool LoadProfiles(const std::string& path)
{
    // The name is kept even when nothing can be read, so a first save can create the file.
    gProfiles.fileName = path;
    gProfiles.keepDamagedFile = false;
    gProfiles.damagedCopy.clear();
    gProfiles.damagedUntold = false;
    gProfiles.records.clear();
    gProfiles.current = nullptr;
    gProfiles.header = ProfileHeader{};
    FileBuffer buffer{path, {}};
    if (!ReadWholeFile(buffer, false))
        return false;
    switch (ParseProfiles(buffer.data.data(), buffer.data.size(), gProfiles)) {
    case ProfileParse::Loaded: return true;
    case ProfileParse::Empty: return false;
    case ProfileParse::Damaged:
        gProfiles.damagedUntold = true;
        if (KeepDamagedProfiles(buffer)) {
            DebugPrintf("LoadProfiles: %s is damaged; a copy is kept as %s\n", path.c_str(),
                        gProfiles.damagedCopy.c_str());
        } else {
            DebugPrintf("LoadProfiles: %s is damaged and no copy of it could be kept; it is not replaced\n",
                        path.c_str());
            gProfiles.keepDamagedFile = true;
        }
        return false;
    }
    return false;
}

bool SaveProfiles()
{
    if (gProfiles.fileName.empty())
        return false;
    // The file is read afresh, since its bytes were not kept after loading. A failed copy ends the
    // save with the flag still set, so the next save tries again.
    if (gProfiles.keepDamagedFile) {
        FileBuffer old{gProfiles.fileName, {}};
        if (ReadWholeFile(old, false) && !KeepDamagedProfiles(old)) {
            DebugPrintf("SaveProfiles: could not keep the damaged %s; it is not replaced\n",
                        gProfiles.fileName.c_str());
            return false;
        }
        gProfiles.keepDamagedFile = false;
    }
    // Needed before encoding, because EncodeProfiles takes the current name from the header as it
    // stands.
    FollowCurrent(gProfiles);
    gProfiles.header.recordSize = kProfileRecordSize;
    FileBuffer buffer{gProfiles.fileName, EncodeProfiles(gProfiles)};
    if (!WriteWholeFile(buffer, WholeFileWrite::Replace)) {
        DebugPrintf("SaveProfiles: could not write %s\n", gProfiles.fileName.c_str());
        return false;
    }
    return true;
}

// The file name outlives the clearing, so profiles must be loaded or created again before the next
// save, which would otherwise write a file without records.
void SaveAndClearProfiles()
{
    SaveProfiles();
    gProfiles.records.clear();
    gProfiles.current = nullptr;
    gProfiles.header.count = 0;
}

// Names must match exactly, case included. Without a match `out` is left untouched; a pointer
// handed out is good until its record is deleted or the list is cleared.
bool FindProfile(const std::string& name, ProfileRecord*& out)
{
    for (auto& record : gProfiles.records)
        if (name == record->name) {
            out = record.get();
            return true;
        }
    return false;
}

bool CreateProfile(const std::string& name)
{
    ProfileRecord* existing = nullptr;
    // A NUL inside the name would end the stored copy early, and FindProfile could never match the
    // full name again.
    if (name.empty() || name.size() >= kProfileNameSize || name.find('\0') != std::string::npos ||
        FindProfile(name, existing))
        return false;
    auto record = std::make_unique<ProfileRecord>();
    std::memset(record.get(), 0, sizeof(ProfileRecord));
    CopyName(record->name, name);
    record->fullScreen = gOptionFullScreen;
    record->musicVolume = 0.5f;
    record->soundVolume = 0.7f;
    // Fills both halves whatever the current mode is: scores at indices 8 and 9, lives at 10 and
    // 11.
    for (int mode = 0; mode < 2; ++mode) {
        record->progress[2 * kProgressScore + mode] = 0;
        record->progress[2 * kProgressLives + mode] = 3;
    }
    record->customCursors = gOptionCustomCursors;
    record->acceleration = gOptionAcceleration;
    // Taken before the move, which leaves `record` null; the profile itself stays at the same
    // address.
    gProfiles.current = record.get();
    gProfiles.records.push_back(std::move(record));
    FollowCurrent(gProfiles);
    return true;
}

void DeleteProfile(const std::string& name)
{
    auto& records = gProfiles.records;
    auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return name == r->name; });
    if (it == records.end())
        return;
    if (records.size() == 1) {
        records.clear();
        gProfiles.current = nullptr;
        gProfiles.header.count = 0;
        return;
    }
    // The neighbour before the deleted record becomes current, or the one after it when the first
    // goes: of A, B and C, deleting either A or C selects B. It is picked before the erase, which
    // invalidates `it`. The single-record case is handled above because it has no neighbour.
    gProfiles.current = it == records.begin() ? std::next(it)->get() : std::prev(it)->get();
    records.erase(it);
    FollowCurrent(gProfiles);
}

void SelectProfile(const std::string& name)
{
    ProfileRecord* found = nullptr;
    if (FindProfile(name, found))
        gProfiles.current = found;
    CopyName(gProfiles.header.currentName, name);
}

// Chapter and level are left alone, as are the other mode's score and lives; the save path is one
// field shared by both modes.
void ResetProfileProgress(ProfileRecord& profile)
{
    ProfileProgress(profile, kProgressScore) = 0;
    ProfileProgress(profile, kProgressLives) = 3;
    std::memset(profile.savePath, 0, sizeof profile.savePath);
}

int GetGlobalLevelIndex()
{
    if (gProfiles.current == nullptr)
        return 0;
    const auto& perStage = gStageTable.levelsPerStage;
    // The chapter comes from profile.dat: keep it inside the stage table.
    const int chapter =
        std::clamp<int>(ProfileProgress(*gProfiles.current, kProgressChapter), 0, static_cast<int>(perStage.size()));
    // Summed in 64 bits because the level comes from the file unchecked and could overflow an int.
    // With stages of 5, 7 and 9 levels, chapter 2 and level 3 give 5 + 7 + 3 = 15.
    int64_t index = ProfileProgress(*gProfiles.current, kProgressLevel);
    for (int c = 0; c < chapter; ++c)
        index += perStage[static_cast<size_t>(c)];
    return static_cast<int>(std::clamp<int64_t>(index, INT32_MIN, INT32_MAX));
}

}  // namespace Lumo
