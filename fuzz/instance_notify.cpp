// The message a second instance sends the running one: a datagram on the running
// process's notify channel ("LUMO", two 8-byte parameters, a registered message's name),
// which any process of the user can send. It is delivered to the windows as that
// message when, and only when, the name is one this process registered.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzInputFile.h"
#include "platform/messages.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

constexpr const char* kMessageName = "NotifyLumoFuzz";

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "notify channel: %s\n", what);
    std::abort();
}

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

struct Receiver {
    UINT message = 0;
    HWND window = nullptr;
    int sender = -1;
    sockaddr_un channel{};
};

// A window of this process (which opens its notify channel) in a runtime folder of the
// scratch folder, and a socket to send from.
Receiver& TheReceiver()
{
    static Receiver* receiver = [] {
        PlatformTestSetHeadless(1);
        const std::string runtime = FuzzScratchFolder::Path() + "/run";
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        auto* r = new Receiver();
        r->message = RegisterWindowMessageA(kMessageName);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &WindowProc;
        windowClass.lpszClassName = "LumoFuzzNotify";
        RegisterClassA(&windowClass);
        r->window =
            CreateWindowExA(0, "LumoFuzzNotify", "", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
        const std::string path = runtime + "/lumo/notify-" + std::to_string(::getpid()) + ".sock";
        r->channel.sun_family = AF_UNIX;
        if (r->message == 0 || r->window == nullptr || path.size() >= sizeof r->channel.sun_path ||
            access(path.c_str(), F_OK) != 0) {
            Fail("the receiving window or its channel is missing");
        }
        std::memcpy(r->channel.sun_path, path.c_str(), path.size() + 1);
        r->sender = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (r->sender < 0) {
            Fail("no socket to send from");
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        return r;
    }();
    return *receiver;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Receiver& r = TheReceiver();
    if (sendto(r.sender, data, size, 0, reinterpret_cast<const sockaddr*>(&r.channel), sizeof r.channel) < 0) {
        return 0;  // larger than a datagram may be
    }
    // The receiver reads at most 4 + 16 + 255 + 1 bytes of a datagram.
    const size_t kept = size < 276 ? size : 276;
    const bool valid = kept >= 20 && std::memcmp(data, "LUMO", 4) == 0 &&
                       std::string(reinterpret_cast<const char*>(data) + 20, kept - 20) == kMessageName;
    uint64_t values[2] = {};
    if (kept >= 20) {
        std::memcpy(values, data + 4, sizeof values);
    }
    int delivered = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != r.message) {
            continue;
        }
        ++delivered;
        if (msg.hwnd != r.window || msg.wParam != static_cast<WPARAM>(values[0]) ||
            msg.lParam != static_cast<LPARAM>(values[1])) {
            Fail("the message arrived with other parameters than were sent");
        }
    }
    if (delivered != (valid ? 1 : 0)) {
        Fail(valid ? "a valid message was not delivered" : "a message was delivered that was not sent");
    }
    return 0;
}
