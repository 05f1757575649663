#include "platform/registry.h"

#include "core/Context.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "registry/SettingsStore.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <random>
#include <thread>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LumoPlatform;

namespace {

struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

struct OpenKey {
    std::string path;
    std::string lowerPath;
    REGSAM access = 0;
};

// A change not yet in the settings file. Changes are written together, a moment after
// the first of them (or at a flush, or at exit), so a program that sets twenty values
// writes the file once, not twenty times with a wait for the disk each.
struct Change {
    enum Kind { kCreateKey, kSetValue, kDeleteValue } kind = kCreateKey;
    std::string path;
    RegistryValue value;  // kSetValue: the value; kDeleteValue: its name
};

struct Store {
    std::mutex lock;
    bool located = false;
    bool swept = false;
    std::string folder;
    std::string file;
    FileStamp stamp;
    RegistryKeys keys;  // the file as last read or written, with the pending changes
    std::vector<Change> pending;
    std::map<uintptr_t, OpenKey> openKeys;
    uintptr_t nextHandle = 0x2000;
    // The writer thread: writes the pending changes once they are a moment old.
    std::condition_variable wake;
    std::thread writer;
    pid_t writerProcess = 0;  // a child made by fork has no writer thread of its own
    bool stopping = false;
};

Store& TheStore()
{
    static Store* store = new Store();
    return *store;
}

const char* RootName(HKEY key)
{
    switch (reinterpret_cast<uintptr_t>(key)) {
    case 0x80000000u: return "HKEY_CLASSES_ROOT";
    case 0x80000001u: return "HKEY_CURRENT_USER";
    case 0x80000002u: return "HKEY_LOCAL_MACHINE";
    case 0x80000003u: return "HKEY_USERS";
    default: return nullptr;
    }
}

FileStamp StampOf(const std::string& file)
{
    FileStamp stamp;
    struct stat st {};
    if (stat(file.c_str(), &st) == 0) {
        stamp.exists = true;
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return stamp;
}

// Caller holds the store lock.
void Locate(Store& s)
{
    if (s.located) {
        return;
    }
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr && home[0] != '\0' ? home : ".") + "/.config";
    }
    s.folder = base + "/lumo";
    s.file = s.folder + "/registry";
    s.located = true;
    s.swept = false;
}

std::string ValueKey(const char* valueName) { return LowerAscii(valueName != nullptr ? valueName : ""); }

void Apply(RegistryKeys& keys, const Change& change)
{
    switch (change.kind) {
    case Change::kCreateKey: AddKeyWithParents(keys, change.path); break;
    case Change::kSetValue:
        AddKeyWithParents(keys, change.path);  // another process may have removed it
        keys[LowerAscii(change.path)].values[ValueKey(change.value.name.c_str())] = change.value;
        break;
    case Change::kDeleteValue: {
        auto key = keys.find(LowerAscii(change.path));
        if (key != keys.end()) {
            key->second.values.erase(ValueKey(change.value.name.c_str()));
        }
        break;
    }
    }
}

// Reads the file again when it changed since it was last read or written (another
// process wrote it); the changes not yet written stay on top of what it holds.
void SweepTemporaries(Store& s);

void Refresh(Store& s)
{
    Locate(s);
    SweepTemporaries(s);
    FileStamp now = StampOf(s.file);
    if (now == s.stamp) {
        return;
    }
    s.keys.clear();
    s.stamp = now;
    if (now.exists) {
        if (FILE* file = std::fopen(s.file.c_str(), "rb")) {
            std::string text;
            char buffer[4096];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
                text.append(buffer, n);
            }
            std::fclose(file);
            s.keys = ParseRegistry(text);
        }
    }
    for (const Change& change : s.pending) {
        Apply(s.keys, change);
    }
}

bool MakeFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = slash == std::string::npos ? folder : folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

// The temporary a new copy of the file is written to: "<file>.tmp" and six letters.
constexpr const char* kTemporaryMark = ".tmp";
constexpr size_t kTemporaryLetters = 6;

// A new file beside the settings file under a name nobody else chose, created
// exclusively: a file or a link planted under that name makes the attempt fail instead
// of being written through. -1 when none could be made.
int CreateTemporary(const std::string& file, std::string* temporary)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (ShouldFail("PlatformOpenFile")) {
        errno = EACCES;
        return -1;
    }
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, sizeof(kLetters) - 2);
    for (int attempt = 0; attempt < 50; ++attempt) {
        *temporary = file + kTemporaryMark;
        for (size_t i = 0; i < kTemporaryLetters; ++i) {
            *temporary += kLetters[pick(random)];
        }
        int fd = open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Writes the keys as the whole new file: a temporary created exclusively, flushed to
// the disk, then renamed over the file, so the name holds the old file or the whole new
// one, never a part; a failed write leaves no temporary behind.
bool WriteFile(Store& s, const RegistryKeys& keys)
{
    if (!MakeFolders(s.folder)) {
        return false;
    }
    std::string text = SerializeRegistry(keys);
    std::string temporary;
    int fd = CreateTemporary(s.file, &temporary);
    if (fd < 0) {
        return false;
    }
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += static_cast<size_t>(n);
    }
    bool ok = written == text.size() && !ShouldFail("PlatformFlushFile") && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), s.file.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    s.stamp = StampOf(s.file);
    return true;
}

// Holds the file lock shared with other processes while a change is read, made and
// written back.
class FileLock {
public:
    explicit FileLock(Store& s)
    {
        MakeFolders(s.folder);
        fd_ = open((s.file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0) {
            close(fd_);  // releases the lock
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// Writes the pending changes over what the file holds now (another process may have
// written it since). True when nothing was pending or the file was written; on a failed
// write the changes stay pending, for the next try. Caller holds the store lock.
bool Flush(Store& s)
{
    Locate(s);
    if (s.pending.empty()) {
        return true;
    }
    FileLock fileLock(s);
    Refresh(s);
    if (!WriteFile(s, s.keys)) {
        return false;
    }
    s.pending.clear();
    return true;
}

// How long a change waits for others to be written with it.
constexpr auto kCoalesce = std::chrono::milliseconds(500);

void WriteBehind()
{
    Store& s = TheStore();
    std::unique_lock<std::mutex> guard(s.lock);
    while (!s.stopping) {
        if (s.pending.empty()) {
            s.wake.wait(guard);
            continue;
        }
        // Changes that come meanwhile go with the first; a failed write is tried again
        // after the same wait.
        s.wake.wait_for(guard, kCoalesce, [&s] { return s.stopping; });
        Flush(s);
    }
}

// At exit: the writer stops and whatever is pending is written.
void FlushAtExit()
{
    Store& s = TheStore();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.stopping = true;
    }
    s.wake.notify_all();
    if (s.writer.joinable() && s.writerProcess == getpid()) {
        s.writer.join();
    }
    std::lock_guard<std::mutex> guard(s.lock);
    Flush(s);
}

// Records a change made in memory, to be written a moment later. Caller holds the lock.
void AddPending(Store& s, Change change)
{
    Apply(s.keys, change);
    s.pending.push_back(std::move(change));
    if (s.stopping) {
        // After the exit's flush (a destructor saving its settings): written at once.
        Flush(s);
        return;
    }
    if (!s.writer.joinable()) {
        s.writer = std::thread(WriteBehind);
        s.writerProcess = getpid();
        std::atexit(FlushAtExit);
    }
    s.wake.notify_all();
}

// A temporary of this writer's own naming ("registry.tmp" and six letters or digits,
// or the process number an earlier version used).
bool IsOwnTemporary(const std::string& name, const std::string& fileName)
{
    if (PlatformTemporaryTarget(name) == fileName) {
        return true;
    }
    const std::string prefix = fileName + kTemporaryMark;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    return true;
}

// Once a process: the temporaries of writes that were cut off (a kill, a power cut)
// go. Under the file lock no other process is between making its temporary and
// renaming it, so only leftovers are removed. Caller holds the store lock.
void SweepTemporaries(Store& s)
{
    Locate(s);
    if (s.swept) {
        return;
    }
    s.swept = true;
    DIR* folder = opendir(s.folder.c_str());
    if (folder == nullptr) {
        return;
    }
    FileLock fileLock(s);
    const std::string fileName = s.file.substr(s.folder.size() + 1);
    while (dirent* entry = readdir(folder)) {
        if (IsOwnTemporary(entry->d_name, fileName)) {
            unlinkat(dirfd(folder), entry->d_name, 0);
        }
    }
    closedir(folder);
}

// The path of an open key or a root; false for an unknown handle. Caller holds the lock.
bool KeyPath(Store& s, HKEY key, std::string* path, REGSAM* access)
{
    if (const char* root = RootName(key)) {
        *path = root;
        *access = KEY_ALL_ACCESS;
        return true;
    }
    auto it = s.openKeys.find(reinterpret_cast<uintptr_t>(key));
    if (it == s.openKeys.end()) {
        return false;
    }
    auto known = s.keys.find(it->second.lowerPath);
    *path = known != s.keys.end() ? known->second.path : it->second.path;
    *access = it->second.access;
    return true;
}

// Joins a sub-key below a path; empty parts (doubled or trailing '\') are skipped.
std::string JoinSubKey(const std::string& path, const char* subKey)
{
    std::string result = path;
    if (subKey == nullptr) {
        return result;
    }
    std::string part;
    for (const char* p = subKey;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (!part.empty()) {
                result += "\\" + part;
                part.clear();
            }
            if (*p == '\0') {
                break;
            }
        } else {
            part += *p;
        }
    }
    return result;
}

HKEY OpenHandle(Store& s, const std::string& path, REGSAM access)
{
    uintptr_t value = s.nextHandle;
    s.nextHandle += 4;
    s.openKeys[value] = OpenKey{path, LowerAscii(path), access};
    return reinterpret_cast<HKEY>(value);
}

bool Injected(const char* call, LSTATUS* status)
{
    DWORD error = 0;
    if (!ShouldFail(call, &error)) {
        return false;
    }
    *status = static_cast<LSTATUS>(error != 0 ? error : ERROR_ACCESS_DENIED);
    return true;
}


}  // namespace

extern "C" LSTATUS RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result)
{
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    LSTATUS status = 0;
    if (Injected("RegOpenKeyExA", &status)) {
        return status;
    }
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    Refresh(s);
    std::string base;
    REGSAM baseAccess = 0;
    if (!KeyPath(s, key, &base, &baseAccess)) {
        return ERROR_INVALID_HANDLE;
    }
    std::string path = JoinSubKey(base, subKey);
    if (RootName(key) == nullptr || path != base) {
        if (s.keys.count(LowerAscii(path)) == 0) {
            return ERROR_FILE_NOT_FOUND;
        }
    }
    *result = OpenHandle(s, path, access);
    return ERROR_SUCCESS;
}

extern "C" LSTATUS RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, const char* keyClass, DWORD options,
                                   REGSAM access, void* securityAttributes, HKEY* result, DWORD* disposition)
{
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    LSTATUS status = 0;
    if (Injected("RegCreateKeyExA", &status)) {
        return status;
    }
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    Locate(s);
    std::string base;
    REGSAM baseAccess = 0;
    if (!KeyPath(s, key, &base, &baseAccess)) {
        return ERROR_INVALID_HANDLE;
    }
    std::string path = JoinSubKey(base, subKey);
    Refresh(s);
    bool created = false;
    if (s.keys.count(LowerAscii(path)) == 0) {
        Change change;
        change.kind = Change::kCreateKey;
        change.path = path;
        AddPending(s, std::move(change));
        created = true;
    }
    if (disposition != nullptr) {
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    *result = OpenHandle(s, path, access);
    return ERROR_SUCCESS;
}

extern "C" LSTATUS RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                                    DWORD* size)
{
    if (data != nullptr && size == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    LSTATUS status = 0;
    if (Injected("RegQueryValueExA", &status)) {
        return status;
    }
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    Refresh(s);
    std::string path;
    REGSAM access = 0;
    if (!KeyPath(s, key, &path, &access)) {
        return ERROR_INVALID_HANDLE;
    }
    if ((access & KEY_QUERY_VALUE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    auto keyIt = s.keys.find(LowerAscii(path));
    if (keyIt == s.keys.end()) {
        return ERROR_FILE_NOT_FOUND;
    }
    auto valueIt = keyIt->second.values.find(ValueKey(valueName));
    if (valueIt == keyIt->second.values.end()) {
        return ERROR_FILE_NOT_FOUND;
    }
    const RegistryValue& value = valueIt->second;
    if (type != nullptr) {
        *type = value.type;
    }
    DWORD needed = static_cast<DWORD>(value.bytes.size());
    if (data != nullptr) {
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        if (needed != 0) {
            std::memcpy(data, value.bytes.data(), needed);
        }
    }
    if (size != nullptr) {
        *size = needed;
    }
    return ERROR_SUCCESS;
}

extern "C" LSTATUS RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                                  DWORD size)
{
    if (data == nullptr && size != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    LSTATUS status = 0;
    if (Injected("RegSetValueExA", &status)) {
        return status;
    }
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    Locate(s);
    std::string path;
    REGSAM access = 0;
    if (!KeyPath(s, key, &path, &access)) {
        return ERROR_INVALID_HANDLE;
    }
    if ((access & KEY_SET_VALUE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    Refresh(s);
    Change change;
    change.kind = Change::kSetValue;
    change.path = path;
    change.value.name = valueName != nullptr ? valueName : "";
    change.value.type = type;
    change.value.bytes.assign(data, data + size);
    AddPending(s, std::move(change));
    return ERROR_SUCCESS;
}

extern "C" LSTATUS RegDeleteValueA(HKEY key, const char* valueName)
{
    LSTATUS status = 0;
    if (Injected("RegDeleteValueA", &status)) {
        return status;
    }
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    Locate(s);
    std::string path;
    REGSAM access = 0;
    if (!KeyPath(s, key, &path, &access)) {
        return ERROR_INVALID_HANDLE;
    }
    if ((access & KEY_SET_VALUE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    Refresh(s);
    auto keyIt = s.keys.find(LowerAscii(path));
    if (keyIt == s.keys.end() || keyIt->second.values.count(ValueKey(valueName)) == 0) {
        return ERROR_FILE_NOT_FOUND;
    }
    Change change;
    change.kind = Change::kDeleteValue;
    change.path = path;
    change.value.name = valueName != nullptr ? valueName : "";
    AddPending(s, std::move(change));
    return ERROR_SUCCESS;
}

extern "C" LSTATUS RegCloseKey(HKEY key)
{
    if (RootName(key) != nullptr) {
        return ERROR_SUCCESS;
    }
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.openKeys.erase(reinterpret_cast<uintptr_t>(key)) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

extern "C" LSTATUS RegFlushKey(HKEY key)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    Locate(s);
    std::string path;
    REGSAM access = 0;
    if (!KeyPath(s, key, &path, &access)) {
        return ERROR_INVALID_HANDLE;
    }
    return Flush(s) ? ERROR_SUCCESS : static_cast<LSTATUS>(ERROR_CANTWRITE);
}

extern "C" void PlatformTestReloadRegistry()
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    // What this process changed reaches the file first, as it would at exit (unless its
    // folder went away with an earlier test's).
    struct stat folder {};
    if (s.located && stat(s.folder.substr(0, s.folder.rfind('/')).c_str(), &folder) == 0) {
        Flush(s);
    }
    s.pending.clear();
    s.located = false;
    s.stamp = FileStamp{};
    s.keys.clear();
}
