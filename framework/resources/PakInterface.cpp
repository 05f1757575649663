/*
 * Serves files out of mounted packs and falls back to the disk for the rest. MountPak maps a pack,
 * reads its directory and enters each record in mEntries under its upper-case name; FileOpen
 * brings a requested name into the same form and looks it up. A handle then carries either a pack
 * entry with a position or a disk stream, and the File functions branch on which it is. Pack bytes
 * stay scrambled in the mapping and are decoded as they are read. One interface per process is
 * published in a named section, where GetPakInterface finds it.
 */
#include "resources/PakInterface.h"

#include "platform/mapping.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string_view>

// Null until the maker below has run, and still null afterwards if that allocation failed, which
// MountPakFile checks for.
PakInterface* PakInterfaceInstance = nullptr;

namespace {

// Made before the entry function runs, as the rest of the program expects.
struct PakInterfaceMaker {
    PakInterfaceMaker() { PakInterfaceInstance = new (std::nothrow) PakInterface(); }
};
PakInterfaceMaker gPakInterfaceMaker;

// Changes only a to z whatever the locale, so map keys and looked-up names fold alike.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Only plain reading may be served from a pack: "rb" passes in any letter case, while "r+b", "w"
// and "a" go to the disk.
bool ModeReadsPacks(const char* mode)
{
    if (mode == nullptr) {
        return false;
    }
    std::string m = UpperCaseCopy(mode);
    return m == "R" || m == "RB" || m == "RT";
}

// The published slot: a named section holding one address, mapped once per module.
std::atomic<uintptr_t>* PublishedSlot()
{
    // Initialised on the first call only. A failure is remembered too: later calls get null
    // without another attempt.
    static std::atomic<uintptr_t>* slot = []() -> std::atomic<uintptr_t>* {
        char name[64];
        // The process id keeps processes apart, while modules of one process build the same name:
        // process 1234 uses gPakInterfaceP_1234.
        std::snprintf(name, sizeof(name), "gPakInterfaceP_%u", static_cast<unsigned>(GetCurrentProcessId()));
        HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            static_cast<DWORD>(sizeof(uintptr_t)), name);
        if (section == nullptr) {
            return nullptr;
        }
        void* view = MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(uintptr_t));
        if (view == nullptr) {
            CloseMappingHandle(section);
            return nullptr;
        }
        static_assert(sizeof(std::atomic<uintptr_t>) == sizeof(uintptr_t));
        // The section is zero-filled, 8-byte aligned memory of this process.
        return reinterpret_cast<std::atomic<uintptr_t>*>(view);
    }();
    return slot;
}

// Assembles a little-endian number byte by byte, so neither alignment nor the machine's byte order
// matters: bytes 2C 01 00 00 give 0x12C, or 300. A short read returns false and leaves value
// unchanged.
template <typename T>
bool ReadValue(PakInterface& pak, PakHandle* handle, T& value)
{
    uint8_t bytes[sizeof(T)];
    if (pak.FileRead(bytes, 1, sizeof(T), handle) != sizeof(T)) {
        return false;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        v |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    value = static_cast<T>(v);
    return true;
}

}  // namespace

// Folds case only. Separators and ".." stay as they are, unlike in NormalizePakPath.
std::string UpperCaseCopy(const std::string& text)
{
    std::string result(text);
    for (char& c : result) {
        c = UpperAscii(c);
    }
    return result;
}

bool NormalizePakPath(const char* name, char* out)
{
    out[0] = '\0';
    if (name == nullptr) {
        return false;
    }
    std::string_view rest(name);

    // An absolute name inside the working folder becomes relative to it. Drive-letter
    // names and, on this system, names starting at the root are both absolute.
    bool driveName = rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':';
    if (driveName || (!rest.empty() && rest[0] == '/')) {
        std::error_code error;
        std::string folder = std::filesystem::current_path(error).string();
        if (!error && folder.size() < 256) {
            // The added separator makes the comparison end at a folder boundary: C:\game must not
            // match the start of C:\gamedata\a.png.
            folder += '\\';
            bool inside = rest.size() >= folder.size();
            for (size_t i = 0; inside && i < folder.size(); ++i) {
                char a = rest[i];
                char b = folder[i];
                // Either kind of separator matches the other, and letters match without regard to
                // case.
                inside = (IsSeparator(a) && IsSeparator(b)) || UpperAscii(a) == UpperAscii(b);
            }
            if (inside) {
                rest.remove_prefix(folder.size());
            }
        }
    }

    std::string result;
    bool foldSeparator = false;  // a ".." just removed a component with its separator
    for (size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (IsSeparator(c)) {
            // Runs of separators shrink to one. The flag covers the case where ".." emptied the
            // result: "a/../b" must become B, not \B.
            if (!foldSeparator && (result.empty() || result.back() != '\\')) {
                result += '\\';
            }
            continue;
        }
        // Counts as a parent step only right after a separator; a leading ".." has nothing to
        // remove and is kept as text.
        if (c == '.' && i + 1 < rest.size() && rest[i + 1] == '.' && !result.empty() && result.back() == '\\') {
            result.pop_back();
            while (!result.empty() && result.back() != '\\') {
                result.pop_back();
            }
            // What is left ends in the separator before the removed component (or is
            // empty); the separator after ".." folds into it.
            foldSeparator = true;
            ++i;
            continue;
        }
        foldSeparator = false;
        result += UpperAscii(c);
    }
    // A length equal to kPakMaxPath is already too long, since the terminating zero needs a place.
    if (result.size() >= kPakMaxPath) {
        return false;
    }
    std::memcpy(out, result.c_str(), result.size() + 1);
    return true;
}

// Decides whether a name may go to the disk: it must be relative and have no ".." component. The
// test is on the text alone; no file is touched.
bool PakDiskNameAllowed(const char* name)
{
    if (name == nullptr) {
        return false;
    }
    std::string_view rest(name);
    if (!rest.empty() && IsSeparator(rest[0])) {
        return false;
    }
    if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
        return false;
    }
    size_t start = 0;
    // Walks the components between separators. In "a/.." the second one starts at 2, ends at 4 and
    // is refused, while "a..b" is a single component and passes. The step past each separator
    // guarantees that the loop ends.
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end])) {
            ++end;
        }
        if (rest.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// The disk road shared by PakOpen and FileOpen, so both refuse the same names.
FILE* PakOpenDiskStream(const char* name, const char* mode)
{
    if (name == nullptr || mode == nullptr || !PakDiskNameAllowed(name)) {
        return nullptr;
    }
    return PlatformOpenFile(name, mode);
}

// Null when the section could not be made or nothing is published. The acquire load pairs with the
// release store in PublishPakInterface, so a thread that sees the address also sees what was
// written before it was stored.
PakInterfaceBase* GetPakInterface()
{
    std::atomic<uintptr_t>* slot = PublishedSlot();
    if (slot == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<PakInterfaceBase*>(slot->load(std::memory_order_acquire));
}

// Replaces whatever was published before; null withdraws it and sends the Pak functions back to
// plain streams.
bool PublishPakInterface(PakInterfaceBase* pakInterface)
{
    std::atomic<uintptr_t>* slot = PublishedSlot();
    if (slot == nullptr) {
        return false;
    }
    slot->store(reinterpret_cast<uintptr_t>(pakInterface), std::memory_order_release);
    return true;
}

// The first interface in the process wins. A later one leaves the slot alone.
PakInterface::PakInterface()
{
    if (GetPakInterface() == nullptr) {
        PublishPakInterface(this);
    }
}

// Withdraws the address before unmapping, and only if it is this object's own. Handles on pack
// entries must not be used afterwards, since their bytes and their map nodes go away.
PakInterface::~PakInterface()
{
    if (GetPakInterface() == this) {
        PublishPakInterface(nullptr);
    }
    for (auto& archive : mArchives) {
        UnmapViewOfFile(archive->view);
        CloseMappingHandle(archive->mapping);
        CloseMappingHandle(archive->file);
    }
}

// Mounts into this module's own instance, which need not be the published one.
bool PakInterface::MountPakFile(const std::string& fileName)
{
    return PakInterfaceInstance != nullptr && PakInterfaceInstance->MountPak(fileName);
}

// Expects the magic and version, then records of flag byte, name length, name, size and two time
// halves, then an end byte with bit 0x80, then the data. mEntries is touched only after the header
// has been accepted, so a false result leaves the mounted files as they were. Each early return
// must release what has been acquired so far.
bool PakInterface::MountPak(const std::string& fileName)
{
    HANDLE file = CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD sizeHigh = 0;
    DWORD size = GetFileSize(file, &sizeHigh);
    // Read positions are signed 32-bit: a pack must stay below 2 GiB.
    if (size == INVALID_FILE_SIZE || sizeHigh != 0 || size > 0x7FFFFFFFu) {
        CloseMappingHandle(file);
        return false;
    }
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, size, nullptr);
    if (mapping == nullptr) {
        CloseMappingHandle(file);
        return false;
    }
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr) {
        CloseMappingHandle(mapping);
        CloseMappingHandle(file);
        return false;
    }
    auto archive = std::make_unique<PakArchive>();
    archive->file = file;
    archive->mapping = mapping;
    archive->view = static_cast<const uint8_t*>(view);
    archive->fileSize = size;

    // The pack file itself, read through the same unscrambling path as its entries.
    PakEntry whole;
    // A temporary entry spanning the whole file, so positions of the reader are file offsets. It
    // and the reader live on the stack and must not reach mEntries.
    whole.archive = archive.get();
    whole.name = fileName;
    whole.offset = 0;
    whole.size = size;
    PakHandle reader;
    reader.entry = &whole;

    uint32_t magic = 0;
    uint32_t version = 0;
    // The reads run in file order, and a file too short for either number fails in ReadValue.
    if (!ReadValue(*this, &reader, magic) || magic != kPakMagic || !ReadValue(*this, &reader, version) ||
        version != kPakVersion) {
        UnmapViewOfFile(view);
        CloseMappingHandle(mapping);
        CloseMappingHandle(file);
        return false;
    }

    // A directory cut short keeps the records read before the cut.
    std::vector<PakEntry> records;
    uint8_t flags = 0;
    // Stops at the end byte or where the data run out. Other flag bits are ignored.
    while (ReadValue(*this, &reader, flags) && (flags & 0x80) == 0) {
        uint8_t length = 0;
        // The length is one byte, so a name has at most 255 characters and its terminating zero
        // still fits.
        char name[256];
        uint32_t entrySize = 0;
        uint32_t timeLow = 0;
        uint32_t timeHigh = 0;
        if (!ReadValue(*this, &reader, length) || FileRead(name, 1, length, &reader) != length) {
            break;
        }
        name[length] = '\0';
        if (!ReadValue(*this, &reader, entrySize) || !ReadValue(*this, &reader, timeLow) ||
            !ReadValue(*this, &reader, timeHigh)) {
            break;
        }
        // The offset stays open for now: data begin after the directory, whose end is not known
        // until the loop is done.
        PakEntry entry;
        entry.archive = archive.get();
        entry.name = name;
        entry.time.dwLowDateTime = timeLow;
        entry.time.dwHighDateTime = timeHigh;
        entry.size = entrySize;
        records.push_back(entry);
    }

    // Data start right after the end byte, back to back in directory order. Offsets are
    // summed wide so that a damaged directory cannot wrap around, and entries whose data
    // would run past the end of the file (a damaged or cut pack) are cut short to stay
    // inside the mapping.
    uint64_t dataStart = static_cast<uint64_t>(FileTell(&reader));
    uint64_t offset = dataStart;
    for (PakEntry& entry : records) {
        // With a file of 1000 bytes and data starting at 900, entries of 60 and 80 bytes get 900
        // to 960 and 960 to 1000, so the second shrinks to 40. Any entry after them begins at 1000
        // with size 0.
        uint64_t begin = std::min<uint64_t>(offset, size);
        uint64_t end = std::min<uint64_t>(offset + entry.size, size);
        offset += entry.size;
        entry.offset = static_cast<uint32_t>(begin);
        entry.size = static_cast<uint32_t>(end - begin);
    }

    // The pack can itself be opened by its file name and is then read unscrambled from its first
    // byte. It is entered before the records, so a record with the same name replaces it.
    PakEntry& own = mEntries[UpperCaseCopy(fileName)];
    own.archive = archive.get();
    own.name = fileName;
    own.time = FILETIME{};
    own.offset = 0;
    own.size = size;
    for (PakEntry& entry : records) {
        // The last pack (or record) that lists a name serves it. Assigning keeps the
        // map node, so handles already open on the older entry stay valid.
        mEntries[UpperCaseCopy(entry.name)] = entry;
    }
    // Entries hold the raw archive pointer. Moving the unique_ptr does not move the archive, so
    // those pointers stay good.
    mArchives.push_back(std::move(archive));
    return true;
}

PakHandle* PakInterface::OpenStub(void*, void*) { return nullptr; }

// Packs are searched first, then the disk. A write mode, a name too long for a key and a name no
// pack lists all end up on the disk road.
PakHandle* PakInterface::FileOpen(const char* name, const char* mode)
{
    if (name == nullptr || mode == nullptr) {
        return nullptr;
    }
    if (ModeReadsPacks(mode)) {
        char key[kPakMaxPath];
        if (NormalizePakPath(name, key)) {
            auto found = mEntries.find(key);
            if (found != mEntries.end()) {
                auto* handle = new PakHandle();
                // Points into the map node, so the handle depends on mEntries keeping that node.
                handle->entry = &found->second;
                return handle;
            }
        }
    }
    // Uses the caller's spelling rather than the upper-case key, which matters where file names
    // are case-sensitive.
    FILE* stream = PakOpenDiskStream(name, mode);
    if (stream == nullptr) {
        return nullptr;
    }
    auto* handle = new PakHandle();
    handle->stream = stream;
    return handle;
}

// For a pack entry only the handle goes; the mapping stays for other readers. The result is 0 for
// every non-null handle, whatever fclose reports.
int PakInterface::FileClose(PakHandle* handle)
{
    if (handle == nullptr) {
        return -1;
    }
    if (handle->stream != nullptr) {
        std::fclose(handle->stream);
    }
    delete handle;
    return 0;
}

// For pack entries the target is clamped rather than refused: in a 100-byte entry, SEEK_END with
// 20 lands on 100 and SEEK_SET with -5 on 0, both returning 0. An unknown origin leaves the
// position alone.
int PakInterface::FileSeek(PakHandle* handle, int offset, int origin)
{
    if (handle == nullptr) {
        return -1;
    }
    if (handle->entry == nullptr) {
        return handle->stream != nullptr ? std::fseek(handle->stream, offset, origin) : -1;
    }
    // Computed in 64 bits, since a position and an offset near 2 GiB would overflow an int when
    // added.
    int64_t size = handle->entry->size;
    int64_t position = handle->position;
    switch (origin) {
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position += offset; break;
    case SEEK_END: position = size + offset; break;
    default: break;
    }
    handle->position = static_cast<int32_t>(std::clamp<int64_t>(position, 0, size));
    return 0;
}

int PakInterface::FileTell(PakHandle* handle)
{
    if (handle == nullptr) {
        return -1;
    }
    if (handle->entry == nullptr) {
        return handle->stream != nullptr ? static_cast<int>(std::ftell(handle->stream)) : -1;
    }
    return handle->position;
}

// Follows fread in counting whole elements only. With 10 bytes left, 3 elements of 4 bytes ask for
// 12; 10 bytes are copied, the position moves by 10 and the result is 2.
size_t PakInterface::FileRead(void* buffer, size_t elementSize, size_t count, PakHandle* handle)
{
    if (handle == nullptr) {
        return 0;
    }
    if (handle->entry == nullptr) {
        return handle->stream != nullptr ? std::fread(buffer, elementSize, count, handle->stream) : 0;
    }
    if (elementSize == 0 || count == 0) {
        return 0;
    }
    const PakEntry& entry = *handle->entry;
    // Relies on the position lying between 0 and the entry's size, which the clamp in FileSeek and
    // the limit below maintain.
    size_t left = entry.size - static_cast<uint32_t>(handle->position);
    size_t wanted = 0;
    // A product too large for size_t is treated as a request for everything that is left.
    if (__builtin_mul_overflow(elementSize, count, &wanted) || wanted > left) {
        wanted = left;
    }
    const uint8_t* source = entry.archive->view + entry.offset + handle->position;
    auto* target = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < wanted; ++i) {
        // The xor with the key undoes the scrambling. The result goes to the caller's buffer
        // because the view is mapped for reading only.
        target[i] = source[i] ^ kPakScrambleKey;
    }
    handle->position += static_cast<int32_t>(wanted);
    return wanted / elementSize;
}

int PakInterface::FileGetChar(PakHandle* handle)
{
    if (handle == nullptr) {
        return EOF;
    }
    if (handle->entry == nullptr) {
        return handle->stream != nullptr ? std::fgetc(handle->stream) : EOF;
    }
    const PakEntry& entry = *handle->entry;
    const uint8_t* data = entry.archive->view + entry.offset;
    // Carriage returns are dropped whatever the open mode.
    while (static_cast<uint32_t>(handle->position) < entry.size) {
        uint8_t c = data[handle->position++] ^ kPakScrambleKey;
        if (c != '\r') {
            // Returned from an unsigned byte, so 0xFF comes out as 255 and cannot be mistaken for
            // EOF.
            return c;
        }
    }
    return EOF;
}

// For a pack entry this steps back one byte and does not store the character: the next read yields
// the pack's own byte, whatever was passed in. At position 0 nothing moves, yet the character is
// still returned.
int PakInterface::FileUngetChar(int character, PakHandle* handle)
{
    if (handle == nullptr) {
        return EOF;
    }
    if (handle->entry == nullptr) {
        return handle->stream != nullptr ? std::ungetc(character, handle->stream) : EOF;
    }
    if (handle->position > 0) {
        --handle->position;
    }
    return character;
}

char* PakInterface::LineStub(char* buffer, int, PakHandle*) { return buffer; }

// Works like fgets, with length including the terminating zero, but drops carriage returns from
// pack entries without counting them. From "ab\r\ncd" a length of 10 gives "ab\n"; a length of 3
// gives "ab" and leaves the line end for the next call.
char* PakInterface::FileGetLine(char* buffer, int length, PakHandle* handle)
{
    if (handle == nullptr || buffer == nullptr || length <= 0) {
        return nullptr;
    }
    if (handle->entry == nullptr) {
        return handle->stream != nullptr ? std::fgets(buffer, length, handle->stream) : nullptr;
    }
    const PakEntry& entry = *handle->entry;
    const uint8_t* data = entry.archive->view + entry.offset;
    int stored = 0;
    // Taken before the loop moves the position, to tell an entry already used up from one that
    // ends during this call.
    bool atEnd = static_cast<uint32_t>(handle->position) >= entry.size;
    while (stored < length - 1 && static_cast<uint32_t>(handle->position) < entry.size) {
        char c = static_cast<char>(data[handle->position++] ^ kPakScrambleKey);
        if (c == '\r') {
            continue;
        }
        buffer[stored++] = c;
        if (c == '\n') {
            break;
        }
    }
    if (stored == 0 && atEnd) {
        return nullptr;
    }
    if (stored == 0 && static_cast<uint32_t>(handle->position) >= entry.size && length > 1) {
        // Only carriage returns were left.
        return nullptr;
    }
    // A length of 1 arrives here with nothing stored and yields an empty string, as long as the
    // entry was not at its end.
    buffer[stored] = '\0';
    return buffer;
}

// A pack entry is at its end as soon as the last byte has been read, whereas feof on a stream
// turns true only after a read has run past the end.
int PakInterface::FileAtEnd(PakHandle* handle)
{
    if (handle == nullptr) {
        return 1;
    }
    if (handle->entry == nullptr) {
        return handle->stream != nullptr ? std::feof(handle->stream) : 1;
    }
    return static_cast<uint32_t>(handle->position) >= handle->entry->size ? 1 : 0;
}

bool PakInterface::NextPackMatch(PakSearch* search, WIN32_FIND_DATAA* findData)
{
    const std::string& pattern = search->pattern;
    size_t star = pattern.find('*');
    if (star == std::string::npos) {
        return false;
    }
    std::string prefix = pattern.substr(0, star);
    std::string suffix = pattern.substr(star + 1);
    // Resumes by key rather than by a stored iterator, so the search carries on correctly when a
    // pack is mounted between two calls.
    auto it = search->lastKey.empty() ? mEntries.lower_bound(prefix) : mEntries.upper_bound(search->lastKey);
    for (; it != mEntries.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, prefix.size(), prefix) != 0) {
            if (key > prefix) {
                break;  // keys are ordered: no later key can start with the prefix
            }
            continue;
        }
        // The ending ".*" accepts every name, including names without a dot.
        bool matches =
            suffix.empty() || suffix == ".*" ||
            (key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0);
        if (!matches) {
            continue;
        }
        const PakEntry& entry = it->second;
        *findData = WIN32_FIND_DATAA{};
        findData->dwFileAttributes = 0;
        findData->ftCreationTime = entry.time;
        findData->ftLastAccessTime = entry.time;
        findData->ftLastWriteTime = entry.time;
        findData->nFileSizeHigh = 0;
        findData->nFileSizeLow = entry.size;
        // Reports only the last component, in the spelling the pack's directory uses; the
        // upper-case key serves for matching alone.
        size_t slash = entry.name.rfind('\\');
        std::string shortName = slash == std::string::npos ? entry.name : entry.name.substr(slash + 1);
        // Longer names are cut so that the terminating zero fits in cFileName.
        size_t copied = std::min(shortName.size(), sizeof(findData->cFileName) - 1);
        std::memcpy(findData->cFileName, shortName.data(), copied);
        findData->cFileName[copied] = '\0';
        search->lastKey = key;
        return true;
    }
    return false;
}

// Lists pack matches first and turns to the disk when no pack has one. The returned handle is a
// PakSearch in disguise, so it belongs to FindNextEntry and FindEntriesClose and not to the
// system's own find functions.
HANDLE PakInterface::FindFirstEntry(const char* pattern, WIN32_FIND_DATAA* findData)
{
    if (pattern == nullptr || findData == nullptr) {
        return INVALID_HANDLE_VALUE;
    }
    auto* search = new PakSearch();
    char normal[kPakMaxPath];
    bool fits = NormalizePakPath(pattern, normal);
    // A pattern too long to normalize skips the packs and is tried on the disk as given.
    search->pattern = fits ? normal : pattern;
    // Judged on the caller's text, because normalizing may already have resolved a ".." that the
    // check must see.
    search->diskAllowed = PakDiskNameAllowed(pattern);
    if (fits && NextPackMatch(search, findData)) {
        return reinterpret_cast<HANDLE>(search);
    }
    if (search->diskAllowed) {
        search->disk = FindFirstFileA(search->pattern.c_str(), findData);
    }
    if (search->disk == INVALID_HANDLE_VALUE) {
        delete search;
        return INVALID_HANDLE_VALUE;
    }
    return reinterpret_cast<HANDLE>(search);
}

// Continues with the packs until they run out, then moves to the disk listing once. The two are
// not compared, so a name present in both is reported twice.
bool PakInterface::FindNextEntry(HANDLE searchHandle, WIN32_FIND_DATAA* findData)
{
    if (searchHandle == nullptr || searchHandle == INVALID_HANDLE_VALUE || findData == nullptr) {
        return false;
    }
    auto* search = reinterpret_cast<PakSearch*>(searchHandle);
    // An open disk listing means the packs are already finished, so the search stays with it.
    if (search->disk != INVALID_HANDLE_VALUE) {
        return FindNextFileA(search->disk, findData) != FALSE;
    }
    if (NextPackMatch(search, findData)) {
        return true;
    }
    if (!search->diskAllowed) {
        return false;
    }
    search->diskAllowed = false;  // the disk listing starts once
    // The first disk result is delivered by this very call. If there is none, the cleared flag
    // makes later calls end without asking the disk again.
    search->disk = FindFirstFileA(search->pattern.c_str(), findData);
    return search->disk != INVALID_HANDLE_VALUE;
}

// Needed after every successful FindFirstEntry, even when FindNextEntry has returned false, since
// nothing else frees the search. The disk listing is closed only if one was opened.
bool PakInterface::FindEntriesClose(HANDLE searchHandle)
{
    if (searchHandle == nullptr || searchHandle == INVALID_HANDLE_VALUE) {
        return false;
    }
    auto* search = reinterpret_cast<PakSearch*>(searchHandle);
    if (search->disk != INVALID_HANDLE_VALUE) {
        FindClose(search->disk);
    }
    delete search;
    return true;
}
