#pragma once
// Sockets in the WinSock 1.1 form our HTTP client uses, over the host's own sockets.
//
// The calls and structures whose names the host's socket headers also use live in the
// namespace WinSock, so both can be seen by one program; the WSA calls and the result
// values are global as callers expect them.
//
// Calls that take injected failures (PlatformTestFailCall, error = the WSA code the
// call then reports): "WSAStartup", "socket", "ioctlsocket", "connect", "select",
// "send", "recv", "gethostbyname". The resolver can be kept to the loopback
// (PlatformTestResolveLoopbackOnly, testing.h).
#include "platform/types.h"

constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_DATA = 11004;

constexpr WORD MAKEWORD(int low, int high) { return static_cast<WORD>((low & 0xFF) | ((high & 0xFF) << 8)); }

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    uint16_t iMaxSockets;
    uint16_t iMaxUdpDg;
    char* lpVendorInfo;
};

// Start-up and clean-up are counted; every start-up needs its clean-up. Versions below
// 1.1 are refused with WSAVERNOTSUPPORTED (returned, as the real call does).
extern "C" LUMO_PLATFORM_API int WSAStartup(WORD versionRequested, WSADATA* data);
extern "C" LUMO_PLATFORM_API int WSACleanup();
// The calling thread's last socket error.
extern "C" LUMO_PLATFORM_API int WSAGetLastError();
extern "C" LUMO_PLATFORM_API void WSASetLastError(int error);

namespace WinSock {

using SOCKET = uintptr_t;
using u_long = uint32_t;
using u_short = uint16_t;

constexpr SOCKET INVALID_SOCKET = ~static_cast<SOCKET>(0);
constexpr int SOCKET_ERROR = -1;

constexpr int AF_INET = 2;
constexpr int SOCK_STREAM = 1;
constexpr int IPPROTO_TCP = 6;
constexpr uint32_t INADDR_NONE = 0xFFFFFFFFu;
// ioctlsocket: non-blocking mode on (argument not 0) or off.
constexpr long FIONBIO = static_cast<long>(0x8004667Eu);

struct in_addr {
    uint32_t s_addr;  // network byte order
};

struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    int16_t sin_family;
    u_short sin_port;  // network byte order
    in_addr sin_addr;
    char sin_zero[8];
};
static_assert(sizeof(sockaddr_in) == 16, "sockaddr_in is 16 bytes");

// A resolved host; only the first IPv4 address is given (h_addr_list[0], then null).
// The structure belongs to the calling thread until its next gethostbyname.
struct hostent {
    char* h_name;
    char** h_aliases;
    int16_t h_addrtype;
    int16_t h_length;
    char** h_addr_list;
};

// Socket sets hold sockets by value, as a count and an array. The host's C library
// defines FD_SET and its kin as macros, so the helpers here have names of their own.
constexpr int kFdSetSize = 64;
struct fd_set {
    uint32_t fd_count;
    SOCKET fd_array[kFdSetSize];
};

struct timeval {
    int32_t tv_sec;
    int32_t tv_usec;
};

inline void FdZero(fd_set* set) { set->fd_count = 0; }
inline void FdSet(SOCKET s, fd_set* set)
{
    for (uint32_t i = 0; i < set->fd_count; ++i)
        if (set->fd_array[i] == s)
            return;
    if (set->fd_count < kFdSetSize)
        set->fd_array[set->fd_count++] = s;
}
inline bool FdIsSet(SOCKET s, const fd_set* set)
{
    for (uint32_t i = 0; i < set->fd_count; ++i)
        if (set->fd_array[i] == s)
            return true;
    return false;
}

constexpr u_short htons(u_short value) { return static_cast<u_short>((value << 8) | (value >> 8)); }

LUMO_PLATFORM_API SOCKET socket(int af, int type, int protocol);
LUMO_PLATFORM_API int closesocket(SOCKET s);
LUMO_PLATFORM_API int ioctlsocket(SOCKET s, long command, u_long* argument);
// A non-blocking connect that cannot finish at once fails with WSAEWOULDBLOCK; its
// outcome shows in select: writable when connected, in the exception set when not.
LUMO_PLATFORM_API int connect(SOCKET s, const sockaddr* address, int length);
// The first argument is ignored. Each given set is reduced to its ready sockets; the
// result is their total count, 0 at the time-out (null waits without end).
LUMO_PLATFORM_API int select(int ignored, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const timeval* timeout);
// Never raises a signal when the peer has gone: that is a WSAECONNRESET failure.
LUMO_PLATFORM_API int send(SOCKET s, const char* data, int length, int flags);
LUMO_PLATFORM_API int recv(SOCKET s, char* data, int length, int flags);
// A dotted decimal IPv4 address in network byte order; INADDR_NONE when the text is
// not one.
LUMO_PLATFORM_API uint32_t inet_addr(const char* text);
// Null with WSAHOST_NOT_FOUND when the name has no IPv4 address.
LUMO_PLATFORM_API hostent* gethostbyname(const char* name);

}  // namespace WinSock
