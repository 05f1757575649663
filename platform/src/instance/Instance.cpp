// Named mutexes (the single-instance lock) and the notify channel that carries
// registered messages broadcast to other processes.
#include "window/WindowState.h"

#include "core/Context.h"
#include "core/Handles.h"
#include "platform/errors.h"
#include "platform/instance.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace LumoPlatform {
namespace {

// The per-user folder of locks and channels: $XDG_RUNTIME_DIR/lumo, else
// /tmp/lumo-<uid>; private to the user.
std::string RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder =
        (runtime && *runtime) ? std::string(runtime) + "/lumo" : "/tmp/lumo-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    struct stat st {};
    // Refuse a folder someone else owns or others can write into.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
        return std::string();
    return folder;
}

// Mutex names become file names: anything but letters, digits, '-', '_' and '.' is
// replaced, so a name cannot reach outside the folder.
std::string SafeName(const std::string& name)
{
    std::string out;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.';
        out += ok ? c : '_';
    }
    if (out.empty() || out[0] == '.')
        out = "_" + out;
    return out;
}

struct NamedMutex : HandleObject {
    int fd = -1;
    bool owned = false;
    ~NamedMutex() override
    {
        if (fd >= 0)
            close(fd);  // releases the lock
    }
};

// A forked child inherits its parent's channel; it is the parent's still. The child
// neither reads from it nor takes its name away when it exits (the parent would hear no
// broadcast after that), and opens a channel of its own when it needs one.
struct Channel {
    std::mutex lock;
    bool tried = false;
    int fd = -1;
    std::string path;
    pid_t owner = 0;  // the process that opened it
    bool Inherited() const { return tried && owner != getpid(); }
    void Forget()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
        path.clear();
        tried = false;
    }
    ~Channel()
    {
        if (Inherited())
            path.clear();
        if (fd >= 0)
            close(fd);
        if (!path.empty())
            unlink(path.c_str());
    }
};

Channel& TheChannel()
{
    static Channel channel;
    return channel;
}

bool FillAddress(sockaddr_un& address, const std::string& path)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

void OpenBroadcastChannel()
{
    Channel& c = TheChannel();
    std::lock_guard<std::mutex> lock(c.lock);
    if (c.Inherited())
        c.Forget();
    if (c.tried)
        return;
    c.tried = true;
    c.owner = getpid();
    std::string folder = RuntimeFolder();
    if (folder.empty())
        return;
    std::string path = folder + "/notify-" + std::to_string(getpid()) + ".sock";
    sockaddr_un address{};
    if (!FillAddress(address, path))
        return;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return;
    }
    c.fd = fd;
    c.path = path;
}

// A datagram is "LUMO", then wParam and lParam as 8 bytes each, then the message name.
void BroadcastToOtherProcesses(const std::string& name, WPARAM wParam, LPARAM lParam)
{
    std::string folder = RuntimeFolder();
    if (folder.empty() || name.size() > 255)
        return;
    std::string packet = "LUMO";
    uint64_t values[2] = {static_cast<uint64_t>(wParam), static_cast<uint64_t>(lParam)};
    packet.append(reinterpret_cast<const char*>(values), sizeof values);
    packet += name;
    std::string own = "notify-" + std::to_string(getpid()) + ".sock";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    while (fd >= 0) {
        dirent* entry = readdir(dir);
        if (!entry)
            break;
        std::string file = entry->d_name;
        if (file.rfind("notify-", 0) != 0 || file == own)
            continue;
        sockaddr_un address{};
        std::string path = folder + "/" + file;
        if (!FillAddress(address, path))
            continue;
        if (sendto(fd, packet.data(), packet.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&address),
                   sizeof address) < 0 &&
            errno == ECONNREFUSED)
            unlink(path.c_str());  // left behind by a process that ended
    }
    if (fd >= 0)
        close(fd);
    closedir(dir);
}

void CollectBroadcasts()
{
    Channel& c = TheChannel();
    std::lock_guard<std::mutex> lock(c.lock);
    if (c.fd < 0 || c.Inherited())
        return;
    char packet[4 + 16 + 256];
    for (;;) {
        ssize_t n = recv(c.fd, packet, sizeof packet, 0);
        if (n < 0)
            break;
        if (n < 20 || std::memcmp(packet, "LUMO", 4) != 0)
            continue;
        uint64_t values[2];
        std::memcpy(values, packet + 4, sizeof values);
        std::string name(packet + 20, static_cast<size_t>(n) - 20);
        // Only messages this process registered itself are delivered.
        UINT id = 0;
        {
            WindowState& w = Windows();
            std::lock_guard<std::recursive_mutex> wl(w.lock);
            auto it = w.registeredMessages.find(name);
            if (it != w.registeredMessages.end())
                id = it->second;
        }
        if (id == 0)
            continue;
        std::vector<HWND> targets;
        {
            WindowState& w = Windows();
            std::lock_guard<std::recursive_mutex> wl(w.lock);
            for (const auto& [handle, record] : w.windows)
                targets.push_back(HandleOf(handle));
        }
        for (HWND target : targets)
            Enqueue(target, id, static_cast<WPARAM>(values[0]), static_cast<LPARAM>(values[1]));
    }
}

}  // namespace LumoPlatform

using namespace LumoPlatform;

extern "C" {

HANDLE CreateMutexA(void*, BOOL initialOwner, const char* name)
{
    DWORD injected = 0;
    if (ShouldFail("CreateMutexA", &injected)) {
        SetLastError(injected ? injected : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto mutex = std::make_shared<NamedMutex>();
    if (!name || !*name) {
        SetLastError(ERROR_SUCCESS);
        return RegisterHandle(mutex);
    }
    std::string folder = RuntimeFolder();
    if (folder.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::string path = folder + "/" + SafeName(name) + ".lock";
    mutex->fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (mutex->fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Another process holding the lock means the mutex already exists.
    bool exists = flock(mutex->fd, LOCK_EX | LOCK_NB) != 0;
    mutex->owned = !exists && initialOwner;
    if (!exists && !initialOwner)
        flock(mutex->fd, LOCK_UN);
    HANDLE handle = RegisterHandle(mutex);
    SetLastError(exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE handle)
{
    auto mutex = LookupHandleAs<NamedMutex>(handle);
    if (!mutex || !mutex->owned) {
        SetLastError(288);  // ERROR_NOT_OWNER
        return FALSE;
    }
    flock(mutex->fd, LOCK_UN);
    mutex->owned = false;
    return TRUE;
}

}  // extern "C"
