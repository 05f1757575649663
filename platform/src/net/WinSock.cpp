// WinSock 1.1 over POSIX sockets. A SOCKET is the descriptor plus one, so no socket is
// ever 0 (callers use 0 for "none").
//
// The layer's own declarations come first: the host's socket headers define macros
// (AF_INET, FD_SET, ...) that must not reach them. Below, host calls are written with
// "::" and the layer's with "WinSock::".
#include "platform/winsock.h"

#include "platform/errors.h"
#include "platform/testing.h"
#include "core/Context.h"

#include <arpa/inet.h>
#include <strings.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <string>
#include <vector>

namespace {

using LumoPlatform::Ctx;
using LumoPlatform::ShouldFail;

// Several host errors share one WinSock code: EBADF counts as "not a socket", EPIPE as a reset
// connection. An errno outside the list falls back to WSAEINVAL.
int WsaErrorOf(int error)
{
    switch (error) {
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN:
    // A non-blocking connect under way reports EINPROGRESS on the host, which WinSock callers
    // expect as WSAEWOULDBLOCK.
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

int Fail(int wsaError)
{
    WSASetLastError(wsaError);
    return WinSock::SOCKET_ERROR;
}

// True when the named call is to fail now; the injected error (or WSAENETDOWN when it
// carries none) becomes the last error.
bool Injected(const char* call)
{
    DWORD error = 0;
    if (!ShouldFail(call, &error))
        return false;
    WSASetLastError(error != 0 ? static_cast<int>(error) : WSAENETDOWN);
    return true;
}

bool Started() { return Ctx().socketStartups.load(std::memory_order_acquire) > 0; }

// Undoes the offset of one: SOCKET 4 is descriptor 3. Gives -1 for 0, INVALID_SOCKET and values
// too large for an int, which callers report as WSAENOTSOCK.
int Descriptor(WinSock::SOCKET s)
{
    if (s == 0 || s == WinSock::INVALID_SOCKET || s > 0x7FFFFFFF)
        return -1;
    return static_cast<int>(s - 1);
}

// Parses exactly four decimal parts 0..255 separated by dots.
bool ParseDotted(const char* text, uint32_t& networkOrder)
{
    uint32_t parts[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (*p < '0' || *p > '9')
            return false;
        uint32_t value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + static_cast<uint32_t>(*p - '0');
            // Stopping past three digits or above 255 keeps the value small, so it cannot
            // overflow. Leading zeros are read as decimal: "010" is 10.
            if (++digits > 3 || value > 255)
                return false;
            ++p;
        }
        parts[i] = value;
        if (i < 3) {
            if (*p != '.')
                return false;
            ++p;
        }
    }
    if (*p != '\0')
        return false;
    uint8_t bytes[4] = {static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]), static_cast<uint8_t>(parts[2]),
                        static_cast<uint8_t>(parts[3])};
    std::memcpy(&networkOrder, bytes, 4);
    return true;
}

// Whether names resolve on the loopback only (PlatformTestResolveLoopbackOnly).
std::atomic<bool> gLoopbackOnly{false};

// The loopback resolver's answer: "localhost" is 127.0.0.1, nothing else has an address.
bool ResolveOnLoopback(const char* name, uint32_t& networkOrder)
{
    if (strcasecmp(name, "localhost") != 0)
        return false;
    networkOrder = htonl(INADDR_LOOPBACK);
    return true;
}

// The resolved host of the calling thread (what gethostbyname returns).
struct ThreadHost {
    // Once filled, entry points into the other members, so the object must stay where it is; a
    // copy would still refer to the original.
    std::string name;
    uint32_t address = 0;
    char* addressList[2] = {nullptr, nullptr};
    char* aliases[1] = {nullptr};
    WinSock::hostent entry{};
};

}  // namespace

extern "C" int WSAStartup(WORD versionRequested, WSADATA* data)
{
    DWORD error = 0;
    if (ShouldFail("WSAStartup", &error))
        return error != 0 ? static_cast<int>(error) : WSAENETDOWN;
    int major = versionRequested & 0xFF;
    int minor = (versionRequested >> 8) & 0xFF;
    // Filled in before the version check, so a refused caller can still read which version is
    // offered.
    if (data != nullptr) {
        std::memset(data, 0, sizeof *data);
        data->wVersion = MAKEWORD(1, 1);
        data->wHighVersion = MAKEWORD(1, 1);
        std::strcpy(data->szDescription, "Lumo sockets");
        std::strcpy(data->szSystemStatus, "Running");
        data->iMaxSockets = 0xFFFF;
    }
    // The low byte is the major version. 0x0101 and 0x0202 pass, the latter being offered 1.1;
    // 0x0001 is version 1.0 and is refused.
    if (major < 1 || (major == 1 && minor < 1))
        return WSAVERNOTSUPPORTED;
    Ctx().socketStartups.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

extern "C" int WSACleanup()
{
    int count = Ctx().socketStartups.load(std::memory_order_acquire);
    // compare_exchange_weak reloads count when it fails, so the test for zero is repeated on the
    // fresh value. With one startup left and two threads here, one succeeds and the other gets
    // WSANOTINITIALISED; the count never drops below zero.
    while (count > 0 && !Ctx().socketStartups.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) {
    }
    if (count <= 0)
        return Fail(WSANOTINITIALISED);
    return 0;
}

// Shares one slot with GetLastError, so a later layer call that sets the last error replaces the
// socket error.
extern "C" int WSAGetLastError() { return static_cast<int>(GetLastError()); }

extern "C" void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }

namespace WinSock {

SOCKET socket(int af, int type, int protocol)
{
    if (!Started()) {
        Fail(WSANOTINITIALISED);
        return INVALID_SOCKET;
    }
    if (Injected("socket"))
        return INVALID_SOCKET;
    if (af != AF_INET || type != SOCK_STREAM || (protocol != 0 && protocol != IPPROTO_TCP)) {
        Fail(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    // SOCK_CLOEXEC keeps the descriptor out of programs started with exec.
    int fd = ::socket(PF_INET, ::SOCK_STREAM | SOCK_CLOEXEC, ::IPPROTO_TCP);
    if (fd < 0) {
        Fail(WsaErrorOf(errno));
        return INVALID_SOCKET;
    }
    return static_cast<SOCKET>(fd) + 1;
}

int closesocket(SOCKET s)
{
    int fd = Descriptor(s);
    if (fd < 0)
        return Fail(WSAENOTSOCK);
    if (::close(fd) != 0)
        return Fail(WsaErrorOf(errno));
    return 0;
}

int ioctlsocket(SOCKET s, long command, u_long* argument)
{
    int fd = Descriptor(s);
    if (fd < 0)
        return Fail(WSAENOTSOCK);
    if (Injected("ioctlsocket"))
        return SOCKET_ERROR;
    if (command != FIONBIO || argument == nullptr)
        return Fail(WSAEINVAL);
    // The current flags are read first so that changing O_NONBLOCK leaves the others as they were.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return Fail(WsaErrorOf(errno));
    flags = *argument != 0 ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (::fcntl(fd, F_SETFL, flags) != 0)
        return Fail(WsaErrorOf(errno));
    return 0;
}

int connect(SOCKET s, const sockaddr* address, int length)
{
    int fd = Descriptor(s);
    if (fd < 0)
        return Fail(WSAENOTSOCK);
    if (Injected("connect"))
        return SOCKET_ERROR;
    if (address == nullptr || length < static_cast<int>(sizeof(sockaddr_in)))
        return Fail(WSAEFAULT);
    sockaddr_in given;
    std::memcpy(&given, address, sizeof given);
    if (given.sin_family != AF_INET)
        return Fail(WSAEAFNOSUPPORT);
    ::sockaddr_in target{};
    target.sin_family = PF_INET;
    // Port and address are in network byte order in both structures and are copied unchanged.
    target.sin_port = given.sin_port;
    target.sin_addr.s_addr = given.sin_addr.s_addr;
    // On a non-blocking socket the usual result is WSAEWOULDBLOCK; the caller then waits in
    // select, where success shows in the write set and failure in the exception set.
    if (::connect(fd, reinterpret_cast<const ::sockaddr*>(&target), sizeof target) != 0)
        return Fail(WsaErrorOf(errno));
    return 0;
}

// Translates the three sets to one poll call and writes back only the sockets that are ready. The
// first argument is ignored, as on Windows. Returns the number of marks, so a socket both readable
// and writable counts twice.
int select(int, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const timeval* timeout)
{
    if (Injected("select"))
        return SOCKET_ERROR;
    // One poll entry per distinct socket, with what each set asks of it.
    struct Entry {
        SOCKET socket;
        bool read = false, write = false, except = false;
    };
    std::vector<Entry> entries;
    auto add = [&entries](const fd_set* set, bool Entry::*want) {
        if (set == nullptr)
            return;
        // The array size caps the loop whatever fd_count says.
        for (uint32_t i = 0; i < set->fd_count && i < sizeof set->fd_array / sizeof set->fd_array[0]; ++i) {
            SOCKET s = set->fd_array[i];
            Entry* found = nullptr;
            for (Entry& e : entries)
                if (e.socket == s)
                    found = &e;
            if (found == nullptr) {
                entries.push_back(Entry{s});
                found = &entries.back();
            }
            found->*want = true;
        }
    };
    add(readSet, &Entry::read);
    add(writeSet, &Entry::write);
    add(exceptSet, &Entry::except);
    std::vector<::pollfd> polls(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        int fd = Descriptor(entries[i].socket);
        // One bad socket fails the whole call, before any set has been altered.
        if (fd < 0)
            return Fail(WSAENOTSOCK);
        polls[i].fd = fd;
        polls[i].events = static_cast<short>((entries[i].read ? POLLIN : 0) | (entries[i].write ? POLLOUT : 0) |
                                             (entries[i].except ? POLLPRI : 0));
        polls[i].revents = 0;
    }
    int wait = -1;
    if (timeout != nullptr) {
        // Microseconds are rounded up so that a short wait does not become a busy poll: 1
        // microsecond waits 1 ms, and 1 second plus 500 microseconds gives 1001. Zero stays zero
        // and returns at once; a null timeout keeps -1, which waits without limit.
        int64_t ms = static_cast<int64_t>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
        wait = ms < 0 ? 0 : (ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms));
    }
    int ready = ::poll(polls.data(), polls.size(), wait);
    if (ready < 0)
        return Fail(WsaErrorOf(errno));
    // The host's FD_ macros are in scope here, so the sets are filled by hand.
    for (fd_set* set : {readSet, writeSet, exceptSet})
        if (set != nullptr)
            set->fd_count = 0;
    int count = 0;
    // Cannot overrun the array or meet a null set: an entry has a flag only if that set named it,
    // and each socket has one entry, so no set gets back more than it held.
    auto mark = [&count](fd_set* set, SOCKET s) {
        set->fd_array[set->fd_count++] = s;
        ++count;
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        short got = polls[i].revents;
        if (got == 0)
            continue;
        if (got & POLLNVAL)
            return Fail(WSAENOTSOCK);
        // A socket whose connection attempt failed is writable to poll; to our callers
        // it is in the exception set (and not writable), with the reason as last error.
        int pending = 0;
        socklen_t size = sizeof pending;
        // SO_ERROR tells a failed connection from one that became writable, since poll can report
        // both with POLLOUT.
        if ((got & (POLLOUT | POLLERR | POLLHUP)) &&
            ::getsockopt(polls[i].fd, SOL_SOCKET, SO_ERROR, &pending, &size) == 0 && pending != 0) {
            WSASetLastError(WsaErrorOf(pending));
            if (entries[i].except) {
                mark(exceptSet, entries[i].socket);
            }
            // Reading then reports the error itself.
            if (entries[i].read) {
                mark(readSet, entries[i].socket);
            }
            continue;
        }
        // A hang-up counts as readable because recv then returns at once, with remaining data, 0
        // or an error.
        if (entries[i].read && (got & (POLLIN | POLLHUP | POLLERR))) {
            mark(readSet, entries[i].socket);
        }
        if (entries[i].write && (got & POLLOUT)) {
            mark(writeSet, entries[i].socket);
        }
        if (entries[i].except && (got & POLLPRI)) {
            mark(exceptSet, entries[i].socket);
        }
    }
    return count;
}

int send(SOCKET s, const char* data, int length, int flags)
{
    int fd = Descriptor(s);
    if (fd < 0)
        return Fail(WSAENOTSOCK);
    if (Injected("send"))
        return SOCKET_ERROR;
    if (length < 0 || (data == nullptr && length > 0))
        return Fail(WSAEFAULT);
    ::ssize_t sent = ::send(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    // Thanks to MSG_NOSIGNAL a closed connection shows up here as EPIPE, reported as
    // WSAECONNRESET, where SIGPIPE would otherwise end the process by default.
    if (sent < 0)
        return Fail(WsaErrorOf(errno));
    return static_cast<int>(sent);
}

int recv(SOCKET s, char* data, int length, int flags)
{
    int fd = Descriptor(s);
    if (fd < 0)
        return Fail(WSAENOTSOCK);
    if (Injected("recv"))
        return SOCKET_ERROR;
    if (length < 0 || (data == nullptr && length > 0))
        return Fail(WSAEFAULT);
    ::ssize_t got = ::recv(fd, data, static_cast<size_t>(length), 0);
    if (got < 0)
        return Fail(WsaErrorOf(errno));
    // 0 means the peer has closed its side, unless length was 0.
    return static_cast<int>(got);
}

uint32_t inet_addr(const char* text)
{
    uint32_t address = INADDR_NONE;
    if (text == nullptr || !ParseDotted(text, address))
        return INADDR_NONE;
    return address;
}

hostent* gethostbyname(const char* name)
{
    if (Injected("gethostbyname"))
        return nullptr;
    if (name == nullptr || *name == '\0') {
        Fail(WSAHOST_NOT_FOUND);
        return nullptr;
    }
    // One result per thread: the caller must not free the returned pointer, and its contents are
    // replaced by the same thread's next successful lookup.
    thread_local ThreadHost host;
    if (gLoopbackOnly.load()) {
        if (!ResolveOnLoopback(name, host.address)) {
            Fail(WSAHOST_NOT_FOUND);
            return nullptr;
        }
    } else {
        ::addrinfo hints{};
        // Asking for IPv4 alone makes the cast to sockaddr_in below hold for the result.
        hints.ai_family = PF_INET;
        hints.ai_socktype = ::SOCK_STREAM;
        ::addrinfo* found = nullptr;
        int status = ::getaddrinfo(name, nullptr, &hints, &found);
        if (status != 0 || found == nullptr) {
            Fail(status == EAI_AGAIN ? WSATRY_AGAIN : WSAHOST_NOT_FOUND);
            if (found != nullptr)
                ::freeaddrinfo(found);
            return nullptr;
        }
        // Only the first address is kept, and it is copied before freeaddrinfo releases the list.
        host.address = reinterpret_cast<const ::sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
        ::freeaddrinfo(found);
    }
    host.name = name;
    host.addressList[0] = reinterpret_cast<char*>(&host.address);
    host.addressList[1] = nullptr;
    host.entry.h_name = host.name.data();
    host.entry.h_aliases = host.aliases;
    host.entry.h_addrtype = static_cast<int16_t>(AF_INET);
    host.entry.h_length = 4;
    host.entry.h_addr_list = host.addressList;
    return &host.entry;
}

}  // namespace WinSock

extern "C" void PlatformTestResolveLoopbackOnly(BOOL on) { gLoopbackOnly.store(on != FALSE); }
