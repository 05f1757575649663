#include "platform/registry.h"

#include "core/Context.h"
#include "platform/testing.h"
#include "registry/SettingsStore.h"

#include <cerrno>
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

struct Store {
    std::mutex lock;
    bool located = false;
    std::string folder;
    std::string file;
    FileStamp stamp;
    RegistryKeys keys;
    std::map<uintptr_t, OpenKey> openKeys;
    uintptr_t nextHandle = 0x2000;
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
}

// Reads the file again when it changed since it was last read or written.
void Refresh(Store& s)
{
    Locate(s);
    FileStamp now = StampOf(s.file);
    if (now == s.stamp) {
        return;
    }
    s.keys.clear();
    s.stamp = now;
    if (!now.exists) {
        return;
    }
    FILE* file = std::fopen(s.file.c_str(), "rb");
    if (file == nullptr) {
        return;
    }
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(file);
    s.keys = ParseRegistry(text);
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

bool WriteFile(Store& s, const RegistryKeys& keys)
{
    if (!MakeFolders(s.folder)) {
        return false;
    }
    std::string text = SerializeRegistry(keys);
    std::string temporary = s.file + ".tmp" + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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
    bool ok = written == text.size() && fsync(fd) == 0;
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

std::string ValueKey(const char* valueName) { return LowerAscii(valueName != nullptr ? valueName : ""); }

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
    FileLock fileLock(s);
    Refresh(s);
    bool created = false;
    if (s.keys.count(LowerAscii(path)) == 0) {
        RegistryKeys changed = s.keys;
        AddKeyWithParents(changed, path);
        if (!WriteFile(s, changed)) {
            return static_cast<LSTATUS>(ERROR_CANTWRITE);
        }
        s.keys = std::move(changed);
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
    FileLock fileLock(s);
    Refresh(s);
    RegistryKeys changed = s.keys;
    AddKeyWithParents(changed, path);  // another process may have removed it
    RegistryValue value;
    value.name = valueName != nullptr ? valueName : "";
    value.type = type;
    value.bytes.assign(data, data + size);
    changed[LowerAscii(path)].values[ValueKey(valueName)] = std::move(value);
    if (!WriteFile(s, changed)) {
        return static_cast<LSTATUS>(ERROR_CANTWRITE);
    }
    s.keys = std::move(changed);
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
    FileLock fileLock(s);
    Refresh(s);
    auto keyIt = s.keys.find(LowerAscii(path));
    if (keyIt == s.keys.end() || keyIt->second.values.count(ValueKey(valueName)) == 0) {
        return ERROR_FILE_NOT_FOUND;
    }
    RegistryKeys changed = s.keys;
    changed[LowerAscii(path)].values.erase(ValueKey(valueName));
    if (!WriteFile(s, changed)) {
        return static_cast<LSTATUS>(ERROR_CANTWRITE);
    }
    s.keys = std::move(changed);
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

extern "C" void PlatformTestReloadRegistry()
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    s.located = false;
    s.stamp = FileStamp{};
    s.keys.clear();
}
