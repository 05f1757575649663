#pragma once
// The packed-file layer: packs ("main.pak") are mapped whole and read in place; names
// that no mounted pack lists are served from the disk. One PakInterface per module is
// made by a static initialiser; the first one in the process is published through a
// named shared slot so that every module reads through the same object.
#include "platform/files.h"
#include "platform/types.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct PakArchive;
struct PakEntry;

// Every byte of a pack is stored exclusive-or'ed with this key; the pack writer uses
// the same value.
constexpr uint8_t kPakScrambleKey = 0xF7;
constexpr uint32_t kPakMagic = 0xBAC04AC0u;
constexpr uint32_t kPakVersion = 0;
// Size of the buffer that holds a normalised name, terminator included.
constexpr size_t kPakMaxPath = 260;

// An open file: a pack entry (stream null) or a disk stream (entry null).
struct PakHandle {
    PakEntry* entry = nullptr;
    int32_t position = 0;
    FILE* stream = nullptr;
};

// One mounted pack: handles and the read-only view of the whole file, kept open until
// the process ends.
struct PakArchive {
    HANDLE file = nullptr;
    HANDLE mapping = nullptr;
    const uint8_t* view = nullptr;
    uint32_t fileSize = 0;
};

// One file inside a pack. Offset and size always lie inside the archive's view.
struct PakEntry {
    PakArchive* archive = nullptr;
    std::string name;
    FILETIME time{};
    uint32_t offset = 0;
    uint32_t size = 0;
};

// The state of one directory search: pack entries first, then the disk.
struct PakSearch {
    HANDLE disk = INVALID_HANDLE_VALUE;
    bool diskAllowed = false;  // the pattern may be listed on the disk (see PakDiskNameAllowed)
    std::string lastKey;
    std::string pattern;
};

// The published interface. The slot order of the operations is part of the contract
// between modules; do not reorder.
class PakInterfaceBase {
public:
    virtual PakHandle* OpenStub(void* first, void* second) = 0;
    virtual PakHandle* FileOpen(const char* name, const char* mode) = 0;
    virtual int FileClose(PakHandle* handle) = 0;
    virtual int FileSeek(PakHandle* handle, int offset, int origin) = 0;
    virtual int FileTell(PakHandle* handle) = 0;
    virtual size_t FileRead(void* buffer, size_t elementSize, size_t count, PakHandle* handle) = 0;
    virtual int FileGetChar(PakHandle* handle) = 0;
    virtual int FileUngetChar(int character, PakHandle* handle) = 0;
    virtual char* LineStub(char* buffer, int length, PakHandle* handle) = 0;
    virtual char* FileGetLine(char* buffer, int length, PakHandle* handle) = 0;
    virtual int FileAtEnd(PakHandle* handle) = 0;
    virtual HANDLE FindFirstEntry(const char* pattern, WIN32_FIND_DATAA* findData) = 0;
    virtual bool FindNextEntry(HANDLE search, WIN32_FIND_DATAA* findData) = 0;
    virtual bool FindEntriesClose(HANDLE search) = 0;

protected:
    // Lives until the process ends; never deleted through the base.
    ~PakInterfaceBase() = default;
};

class PakInterface : public PakInterfaceBase {
public:
    PakInterface();
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;
    // Unmaps and closes this object's packs; the module's own instance is never destroyed.
    virtual ~PakInterface();

    // Mounts a pack into this module's PakInterfaceInstance (see MountPak).
    static bool MountPakFile(const std::string& fileName);
    // Maps the pack and registers its directory in this reader; false (nothing
    // registered) when the file cannot be mapped or its header is not that of a pack.
    bool MountPak(const std::string& fileName);

    PakHandle* OpenStub(void* first, void* second) override;
    PakHandle* FileOpen(const char* name, const char* mode) override;
    int FileClose(PakHandle* handle) override;
    int FileSeek(PakHandle* handle, int offset, int origin) override;
    int FileTell(PakHandle* handle) override;
    size_t FileRead(void* buffer, size_t elementSize, size_t count, PakHandle* handle) override;
    int FileGetChar(PakHandle* handle) override;
    int FileUngetChar(int character, PakHandle* handle) override;
    char* LineStub(char* buffer, int length, PakHandle* handle) override;
    char* FileGetLine(char* buffer, int length, PakHandle* handle) override;
    int FileAtEnd(PakHandle* handle) override;
    HANDLE FindFirstEntry(const char* pattern, WIN32_FIND_DATAA* findData) override;
    bool FindNextEntry(HANDLE search, WIN32_FIND_DATAA* findData) override;
    bool FindEntriesClose(HANDLE search) override;

private:
    bool NextPackMatch(PakSearch* search, WIN32_FIND_DATAA* findData);

    std::vector<std::unique_ptr<PakArchive>> mArchives;
    std::map<std::string, PakEntry> mEntries;
};

// This module's own pack reader (null when it could not be made).
extern PakInterface* PakInterfaceInstance;

// The process's published interface, null when none is published.
PakInterfaceBase* GetPakInterface();

// Stores the address in the process's published slot (null unpublishes); false when the
// slot cannot be made. The constructor publishes the first object of the process.
bool PublishPakInterface(PakInterfaceBase* pakInterface);

// A copy with every byte passed through toupper (ASCII letters only).
std::string UpperCaseCopy(const std::string& text);

// Writes the pack-lookup form of a requested name into `out` (kPakMaxPath bytes):
// separators folded into single '\', ".." components applied, letters upper-cased, and
// a name inside the working folder made relative. False when the result does not fit;
// such a name is never found in a pack.
bool NormalizePakPath(const char* name, char* out);

// Whether a requested name may reach the disk through this layer: it must be relative
// (no leading separator, no drive letter) and hold no ".." component, so a name taken
// from data can neither climb out of the working folder nor name any other place.
bool PakDiskNameAllowed(const char* name);

// Opens a file on the disk for the layer's fallback (Windows-style names resolved);
// null for a name PakDiskNameAllowed refuses.
FILE* PakOpenDiskStream(const char* name, const char* mode);
