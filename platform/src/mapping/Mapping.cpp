// Read-only file mappings over mmap, and named in-process sections.
#include "platform/mapping.h"

#include "core/Context.h"
#include "platform/errors.h"
#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A named section: its bytes, kept 8-byte aligned so that a pointer can be stored in it.
struct Section {
    // Counted in whole 8-byte words, so the storage may be up to 7 bytes longer than size, which
    // keeps the requested byte count and is the limit for views.
    std::unique_ptr<uint64_t[]> words;
    size_t size = 0;
};

// What a handle points to. The kind decides which fields count: File and FileMapping own their fd,
// while a Section object only borrows its section, so several handles can share one.
struct MappingObject {
    enum class Kind { File, FileMapping, Section } kind = Kind::File;
    int fd = -1;        // File and FileMapping (a FileMapping holds its own duplicate)
    uint64_t size = 0;  // FileMapping: bytes mapped
    Section* section = nullptr;
};

// The lock guards all three containers. An object is a valid handle exactly as long as it is in
// handles, so creation inserts it and closing erases it before the delete.
struct MappingState {
    std::mutex lock;
    std::set<MappingObject*> handles;
    std::map<std::string, Section*> sections;  // never freed: they live for the process
    std::map<const void*, size_t> fileViews;   // base -> length, for munmap
};

// Never deleted, so a call made late in process exit still finds the lock and the tables.
MappingState& State()
{
    static MappingState* state = new MappingState();
    return *state;
}

// The handle is the object's address itself, which Lookup checks against the set of live handles.
HANDLE ToHandle(MappingObject* object) { return reinterpret_cast<HANDLE>(object); }

// The live object behind a handle, or null (with ERROR_INVALID_HANDLE) for anything
// that is not one of ours. Caller holds the state lock.
MappingObject* Lookup(MappingState& s, HANDLE handle)
{
    // The pointer is compared with the set before anything reads through it, so a null, closed or
    // foreign handle is refused without being dereferenced.
    auto* object = reinterpret_cast<MappingObject*>(handle);
    if (s.handles.count(object) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

// Callers pass errno straight after the failed call, before another call can overwrite it. Values
// without a counterpart here become ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_GEN_FAILURE;
    }
}

// Lets a test make the named call fail. When it returns true the last error is already set, and
// the caller only has to return its own failure value; ERROR_GEN_FAILURE stands unless ShouldFail
// replaces it.
bool Injected(const char* call)
{
    DWORD error = ERROR_GEN_FAILURE;
    if (LumoPlatform::ShouldFail(call, &error)) {
        SetLastError(error);
        return true;
    }
    return false;
}

}  // namespace

// Opens an existing regular file for reading and nothing else; sharing, security, flags and
// template are ignored. Failure is INVALID_HANDLE_VALUE, whereas CreateFileMappingA reports
// failure with null.
extern "C" HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode, void* securityAttributes,
                              DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile)
{
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (desiredAccess != GENERIC_READ || creationDisposition != OPEN_EXISTING) {
        LumoPlatform::LogUnsupported("CreateFileA (other than reading an existing file)");
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return INVALID_HANDLE_VALUE;
    }
    if (Injected("CreateFileA")) {
        return INVALID_HANDLE_VALUE;
    }
    int fd = ::open(PlatformResolvePath(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat info {};
    // Opening a directory read-only succeeds on Linux, so the type has to be checked on the open
    // descriptor. Anything but a regular file is reported as access denied.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto* object = new MappingObject();
    object->kind = MappingObject::Kind::File;
    object->fd = fd;
    MappingState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.handles.insert(object);
    SetLastError(ERROR_SUCCESS);
    return ToHandle(object);
}

// Returns the low 32 bits and stores the high 32 bits if asked: a size of 0x100000005 gives 5 with
// a high part of 1. The handle must come from CreateFileA, as a mapping handle is refused.
extern "C" DWORD GetFileSize(HANDLE file, DWORD* sizeHigh)
{
    MappingState& s = State();
    int fd = -1;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        MappingObject* object = Lookup(s, file);
        if (object == nullptr || object->kind != MappingObject::Kind::File) {
            SetLastError(ERROR_INVALID_HANDLE);
            return INVALID_FILE_SIZE;
        }
        fd = object->fd;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    uint64_t size = static_cast<uint64_t>(info.st_size);
    if (sizeHigh != nullptr) {
        *sizeHigh = static_cast<DWORD>(size >> 32);
    }
    // A low half of 0xFFFFFFFF looks the same as INVALID_FILE_SIZE, so a caller can tell success
    // from failure only by this cleared error.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

// Makes one of two things: INVALID_HANDLE_VALUE as the file asks for a section of plain memory,
// and a handle from CreateFileA asks for a read-only mapping of that file. No file is mapped here;
// that waits for MapViewOfFile.
extern "C" HANDLE CreateFileMappingA(HANDLE file, void* securityAttributes, DWORD protect, DWORD maximumSizeHigh,
                                     DWORD maximumSizeLow, const char* name)
{
    if (Injected("CreateFileMappingA")) {
        return nullptr;
    }
    uint64_t requested = (static_cast<uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
    MappingState& s = State();
    // Held to the end, so finding a name and adding it are one step and two threads cannot create
    // the same section twice.
    std::lock_guard<std::mutex> guard(s.lock);

    if (file == INVALID_HANDLE_VALUE) {
        // A section of memory shared under its name by the modules of this process.
        if (protect != PAGE_READWRITE || requested == 0 || requested > (uint64_t{1} << 30)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // An existing section is reused with its first size, whatever size is requested now.
        // Without a name, each call makes a new section.
        Section* section = nullptr;
        bool existed = false;
        if (name != nullptr) {
            auto found = s.sections.find(name);
            if (found != s.sections.end()) {
                section = found->second;
                existed = true;
            }
        }
        if (section == nullptr) {
            section = new Section();
            // Rounded up to whole words: 10 bytes need (10 + 7) / 8 = 2 words. The trailing
            // parentheses in the allocation zero the memory, so a new section starts as all zeros.
            size_t words = static_cast<size_t>((requested + 7) / 8);
            section->words.reset(new uint64_t[words]());
            section->size = static_cast<size_t>(requested);
            if (name != nullptr) {
                s.sections.emplace(name, section);
            }
        }
        auto* object = new MappingObject();
        object->kind = MappingObject::Kind::Section;
        object->section = section;
        s.handles.insert(object);
        // ERROR_ALREADY_EXISTS comes with a valid handle here. It tells the caller that the memory
        // may already hold another module's data and should not be set up again.
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return ToHandle(object);
    }

    if (name != nullptr) {
        LumoPlatform::LogUnsupported("CreateFileMappingA (named file mapping)");
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    if (protect != PAGE_READONLY) {
        LumoPlatform::LogUnsupported("CreateFileMappingA (writable file mapping)");
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    MappingObject* source = Lookup(s, file);
    if (source == nullptr || source->kind != MappingObject::Kind::File) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(source->fd, &info) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    uint64_t fileSize = static_cast<uint64_t>(info.st_size);
    // Zero asks for the whole file. For a file of 5000 bytes, 0 maps 5000 and 3000 maps the first
    // 3000, while 6000 is refused.
    uint64_t size = requested == 0 ? fileSize : requested;
    // A read-only mapping cannot grow the file, and an empty file cannot be mapped.
    if (size == 0 || size > fileSize) {
        SetLastError(size == 0 ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // With a descriptor of its own, the mapping keeps working after the file handle is closed, and
    // each object can close its fd without affecting the other.
    int fd = ::fcntl(source->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    auto* object = new MappingObject();
    object->kind = MappingObject::Kind::FileMapping;
    object->fd = fd;
    object->size = size;
    s.handles.insert(object);
    SetLastError(ERROR_SUCCESS);
    return ToHandle(object);
}

// A section view is a pointer into the shared memory, while a file view is a fresh mmap that is
// recorded for UnmapViewOfFile. Both can start at an offset.
extern "C" void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD fileOffsetHigh, DWORD fileOffsetLow,
                               size_t numberOfBytesToMap)
{
    if (Injected("MapViewOfFile")) {
        return nullptr;
    }
    uint64_t offset = (static_cast<uint64_t>(fileOffsetHigh) << 32) | fileOffsetLow;
    MappingState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    MappingObject* object = Lookup(s, mapping);
    if (object == nullptr) {
        return nullptr;
    }
    if (object->kind == MappingObject::Kind::Section) {
        Section* section = object->section;
        // The offset is checked first so that the subtraction cannot wrap, and comparing with the
        // remainder avoids an overflowing offset + length. A length of zero passes and gives the
        // same pointer as any other.
        if (offset >= section->size || numberOfBytesToMap > section->size - offset) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        SetLastError(ERROR_SUCCESS);
        return reinterpret_cast<uint8_t*>(section->words.get()) + offset;
    }
    if (object->kind != MappingObject::Kind::FileMapping) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if ((desiredAccess & FILE_MAP_WRITE) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    long page = ::sysconf(_SC_PAGESIZE);
    // mmap accepts only offsets that are multiples of the page size. With 4096-byte pages, 4096 is
    // accepted and 5000 is refused.
    if (offset >= object->size || (page > 0 && offset % static_cast<uint64_t>(page) != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Zero means the rest of the mapping: at offset 4096 of 10000 bytes, that is 5904. A longer
    // explicit length is refused below.
    uint64_t length = numberOfBytesToMap == 0 ? object->size - offset : numberOfBytesToMap;
    if (length > object->size - offset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* base =
        ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_PRIVATE, object->fd, static_cast<off_t>(offset));
    if (base == MAP_FAILED) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    // munmap needs the length, but UnmapViewOfFile receives only the address. The view does not
    // depend on the handle, so it stays valid after CloseMappingHandle.
    s.fileViews[base] = static_cast<size_t>(length);
    SetLastError(ERROR_SUCCESS);
    return base;
}

// File views are looked up by their exact base address; an address inside one is not found. For a
// named section, an address anywhere within its bytes counts.
extern "C" BOOL UnmapViewOfFile(const void* baseAddress)
{
    MappingState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto found = s.fileViews.find(baseAddress);
    if (found == s.fileViews.end()) {
        // Views of named sections need no unmapping: the section stays with the process.
        for (auto& [name, section] : s.sections) {
            const auto* begin = reinterpret_cast<const uint8_t*>(section->words.get());
            const auto* at = static_cast<const uint8_t*>(baseAddress);
            if (at >= begin && at < begin + section->size) {
                return TRUE;
            }
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ::munmap(const_cast<void*>(baseAddress), found->second);
    s.fileViews.erase(found);
    return TRUE;
}

// Closes the object's own descriptor, if it has one. Existing views and the section's memory are
// left alone, so pointers from MapViewOfFile outlive the handle.
extern "C" BOOL CloseMappingHandle(HANDLE handle)
{
    MappingState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    MappingObject* object = Lookup(s, handle);
    if (object == nullptr) {
        return FALSE;
    }
    s.handles.erase(object);
    if (object->fd >= 0) {
        ::close(object->fd);
    }
    delete object;
    return TRUE;
}

extern "C" DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
