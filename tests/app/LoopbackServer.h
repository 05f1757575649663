#pragma once
// A one-connection HTTP server on 127.0.0.1 for the client tests: it reads one request
// (headers and, when it names one, the Content-Length body), then sends its answer in
// the given pieces with a pause between them, and closes unless told to keep the
// connection open.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace LumoTest {

class LoopbackServer {
public:
    // pieces: the response, sent one after the other; keepOpen: the connection stays
    // open after the last piece until the server is destroyed.
    explicit LoopbackServer(std::vector<std::string> pieces = {}, bool keepOpen = false)
        : pieces(std::move(pieces)), keepOpen(keepOpen)
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 4);
        socklen_t size = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer()
    {
        stop = true;
        thread.join();
        ::close(listener);
    }

    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
    // The request as received (complete once the response has started).
    std::string Request() const
    {
        while (!requestRead && !stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return request;
    }

    // Whether the whole request has arrived (or the connection ended before it did).
    bool Received() const { return requestRead; }

    int port = 0;

private:
    bool WaitReadable(int fd)
    {
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0)
                return true;
        }
        return false;
    }

    void Serve()
    {
        if (!WaitReadable(listener))
            return;
        int connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0)
            return;
        size_t expected = std::string::npos;
        char block[4096];
        while (expected == std::string::npos || request.size() < expected) {
            if (!WaitReadable(connection))
                break;
            ssize_t got = ::recv(connection, block, sizeof block, 0);
            if (got <= 0)
                break;
            request.append(block, static_cast<size_t>(got));
            size_t end = request.find("\r\n\r\n");
            if (end != std::string::npos && expected == std::string::npos) {
                size_t at = request.find("Content-Length: ");
                size_t body =
                    at != std::string::npos && at < end ? std::strtoul(request.c_str() + at + 16, nullptr, 10) : 0;
                expected = end + 4 + body;
            }
        }
        requestRead = true;
        for (const std::string& piece : pieces) {
            ::send(connection, piece.data(), piece.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        while (keepOpen && !stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::close(connection);
    }

    std::vector<std::string> pieces;
    bool keepOpen = false;
    int listener = -1;
    std::string request;
    std::atomic<bool> requestRead{false};
    std::atomic<bool> stop{false};
    std::thread thread;
};

}  // namespace LumoTest
