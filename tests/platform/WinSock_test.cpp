// Sockets in the WinSock form: dotted addresses, a refused non-blocking connect seen
// in the exception set, and a send to a peer that has gone failing without a signal.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/winsock.h"

namespace ws = WinSock;

namespace {

uint32_t Dotted(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    uint8_t bytes[4] = {a, b, c, d};
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

// Pairs start-up with clean-up by scope, so a failed ASSERT that returns early from a test still
// cleans up and the next test begins without a start-up.
struct Started {
    Started() { EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0); }
    ~Started() { WSACleanup(); }
    WSADATA data;
};

// A listening socket on 127.0.0.1 made through the layer; its port is in `port`.
ws::SOCKET Listen(uint16_t& port);

}  // namespace

TEST(WinSockTest, DottedAddresses)
{
    struct Case {
        const char* text;
        uint32_t address;
    };
    const Case cases[] = {
        {"127.0.0.1", Dotted(127, 0, 0, 1)},
        {"255.255.255.254", Dotted(255, 255, 255, 254)},
        {"0.0.0.0", 0},
        {"1.2.3", ws::INADDR_NONE},
        {"1.2.3.4.5", ws::INADDR_NONE},
        {"256.1.1.1", ws::INADDR_NONE},
        {"1.2.3.4 ", ws::INADDR_NONE},
        {"", ws::INADDR_NONE},
        {"host.test", ws::INADDR_NONE},
        {"0001.2.3.4", ws::INADDR_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ws::inet_addr(c.text), c.address) << c.text;
}

TEST(WinSockTest, SocketsNeedAStartUp)
{
    // Relies on no start-up being in force, hence no Started object in this test.
    EXPECT_EQ(ws::socket(ws::AF_INET, ws::SOCK_STREAM, ws::IPPROTO_TCP), ws::INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 0), nullptr), WSAVERNOTSUPPORTED);
    // The refused start-up did not count, so there is nothing to clean up.
    EXPECT_EQ(WSACleanup(), ws::SOCKET_ERROR);
}

TEST(WinSockTest, LocalhostResolvesToItsIPv4Address)
{
    Started started;
    ws::hostent* host = ws::gethostbyname("localhost");
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->h_addr_list[0], nullptr);
    // The list ends with a null, so exactly one address is given.
    EXPECT_EQ(host->h_addr_list[1], nullptr);
    uint32_t address;
    std::memcpy(&address, host->h_addr_list[0], 4);
    // The low byte is the first number of the address on a little-endian host.
    EXPECT_EQ(address & 0xFF, 127u);
    // The top-level name "invalid" is reserved and never resolves.
    EXPECT_EQ(ws::gethostbyname("no-such-host.invalid"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
}

TEST(WinSockTest, RefusedNonBlockingConnectShowsInTheExceptionSet)
{
    Started started;
    uint16_t port = 0;
    // Opening and closing a listener yields a port number that was just free, so the connect below
    // should be refused.
    ws::SOCKET listener = Listen(port);
    ASSERT_NE(listener, ws::INVALID_SOCKET);
    ws::closesocket(listener);  // nothing listens there any more

    ws::SOCKET s = ws::socket(ws::AF_INET, ws::SOCK_STREAM, ws::IPPROTO_TCP);
    ASSERT_NE(s, ws::INVALID_SOCKET);
    EXPECT_NE(s, 0u);
    ws::u_long on = 1;
    // Without this the connect would block and report the refusal directly, not through select.
    ASSERT_EQ(ws::ioctlsocket(s, ws::FIONBIO, &on), 0);
    ws::sockaddr_in peer{};
    peer.sin_family = ws::AF_INET;
    peer.sin_port = ws::htons(port);
    peer.sin_addr.s_addr = Dotted(127, 0, 0, 1);
    int connected = ws::connect(s, reinterpret_cast<const ws::sockaddr*>(&peer), sizeof peer);
    if (connected != 0) {
        ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
        ws::fd_set writable, problems;
        ws::FdZero(&writable);
        ws::FdZero(&problems);
        ws::FdSet(s, &writable);
        ws::FdSet(s, &problems);
        // Two seconds bound the wait, so a refusal that never shows fails the test instead of
        // hanging it.
        ws::timeval wait{2, 0};
        // A count of 1 means that the socket is reported in one set; the next two checks show that
        // it is the exception set.
        EXPECT_EQ(ws::select(0, nullptr, &writable, &problems, &wait), 1);
        EXPECT_FALSE(ws::FdIsSet(s, &writable));
        EXPECT_TRUE(ws::FdIsSet(s, &problems));
        EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    } else {
        ADD_FAILURE() << "a connect to a closed port succeeded";
    }
    ws::closesocket(s);
}

TEST(WinSockTest, SendingToAPeerThatHasGoneFailsWithoutASignal)
{
    Started started;
    uint16_t port = 0;
    ws::SOCKET listener = Listen(port);
    ASSERT_NE(listener, ws::INVALID_SOCKET);
    ws::SOCKET s = ws::socket(ws::AF_INET, ws::SOCK_STREAM, ws::IPPROTO_TCP);
    ws::sockaddr_in peer{};
    peer.sin_family = ws::AF_INET;
    peer.sin_port = ws::htons(port);
    peer.sin_addr.s_addr = Dotted(127, 0, 0, 1);
    // The kernel completes the connection from the listen queue, so no accept is needed.
    ASSERT_EQ(ws::connect(s, reinterpret_cast<const ws::sockaddr*>(&peer), sizeof peer), 0);
    ws::closesocket(listener);  // the pending connection is reset
    int result = 0;
    // The first sends may succeed before the reset is noticed, so it sends until one fails, at
    // most 100 times. A broken-pipe signal would end the test process here.
    for (int i = 0; i < 100 && result >= 0; ++i)
        result = ws::send(s, "xxxxxxxx", 8, 0);
    EXPECT_EQ(result, ws::SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    ws::closesocket(s);
}

// Listening goes through the host directly: the layer has no bind or listen.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

ws::SOCKET Listen(uint16_t& port)
{
    int fd = ::socket(PF_INET, SOCK_STREAM, 0);
    ::sockaddr_in address{};
    // The port stays 0, which lets the kernel choose a free one; getsockname then tells which.
    address.sin_family = PF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The order matters: bind and listen are tried only after the step before them succeeded.
    if (fd < 0 || ::bind(fd, reinterpret_cast<::sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)
        return ws::INVALID_SOCKET;
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<::sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    // A handle is the descriptor plus one, so descriptor 0 does not become handle 0. Listen must
    // use the same mapping as the layer, or closesocket would act on another descriptor.
    return static_cast<ws::SOCKET>(fd) + 1;  // the layer's handle of the descriptor
}

}  // namespace
