/*
 * Sends one prepared HTTP request on a worker thread and keeps the reply and a result code for
 * callers that poll. PostRaw clears the last transfer, splits the address and launches the worker,
 * which connects, sends, receives and publishes its result at the end. Stopping is by flags that
 * the worker checks between short waits, and contentLock guards the reply text the threads share.
 * Polling also ties the result to a demo: a recording stores each change it sees, and playback
 * starts no worker but takes the results from the stream.
 */
#include "app/HTTPTransfer.h"

#include <cstdlib>

#include "app/HttpResponseReader.h"
#include "app/LumoAppBase.h"
#include "core/Buffer.h"
#include "platform/crash.h"
#include "platform/time.h"
#include "platform/winsock.h"

namespace Lumo {

namespace {

// The ids link a demo's records to its transfers, so playback must take them in the same order as
// the recording did.
std::atomic<int32_t> gNextTransferId{1};

constexpr int kReceiveBlock = 256;
constexpr int32_t kWaitSliceMs = 100;
constexpr DWORD kPollSleepMs = 20;

}  // namespace

HTTPTransfer::HTTPTransfer() { transferId = TakeTransferId(); }

HTTPTransfer::~HTTPTransfer()
{
    // The flag comes before the join so that the worker leaves its wait loops early; destroying a
    // joinable std::thread would terminate the process.
    Abort();
    if (worker.joinable())
        worker.join();
}

HTTPTransfer& HTTPTransfer::Instance()
{
    static HTTPTransfer instance;
    return instance;
}

void HTTPTransfer::RestartTransferIds(int32_t next) { gNextTransferId = next; }

int32_t HTTPTransfer::TakeTransferId() { return gNextTransferId.fetch_add(1); }

void HTTPTransfer::PostRaw(const std::string& targetAddress, const std::string& requestText)
{
    SetupFromUrl(targetAddress);
    // Must follow SetupFromUrl, whose Reset clears the request.
    request = requestText;
    LaunchWorker();
}

void HTTPTransfer::SetupFromUrl(const std::string& targetAddress)
{
    Reset();
    // Reset has just taken an id as well, so each start uses up two; changing that would shift the
    // ids that recorded demos refer to.
    transferId = TakeTransferId();
    address = targetAddress;
    abort = false;
    abortedByUser = false;
    failure = 0;
    result = kPending;
    {
        std::lock_guard<std::mutex> lock(contentLock);
        content.clear();
    }
    // For "//host:8080/a" start is 2 and end is 11, giving "host:8080"; the colon at 4 then splits
    // it into port 8080 and "host". Without a colon the port is 80.
    size_t start = address.find("//");
    start = start == std::string::npos ? 0 : start + 2;
    size_t end = address.find('/', start);
    host = address.substr(start, end == std::string::npos ? std::string::npos : end - start);
    port = 80;
    size_t colon = host.find(':');
    if (colon != std::string::npos) {
        port = std::atoi(host.c_str() + colon + 1);
        host.erase(colon);
    }
}

void HTTPTransfer::LaunchWorker()
{
    pending = true;
    // In playback the transfer stays pending with no worker until SyncResultWithDemo reads its
    // recorded result.
    if (gLumoApp != nullptr && gLumoApp->demo.playing)
        return;
    // Set before the thread starts, so a Reset right after this already knows there is a worker to
    // stop.
    running = true;
    worker = std::thread([this] {
        PlatformPrepareThreadForCrashes();
        RunTransfer();
    });
}

int32_t HTTPTransfer::PollResult()
{
    SyncResultWithDemo();
    return result;
}

void HTTPTransfer::WaitUntilDone()
{
    while (pending) {
        // Needed inside the loop, because in playback nothing else clears pending.
        SyncResultWithDemo();
        if (!pending)
            break;
        Sleep(kPollSleepMs);
    }
}

void HTTPTransfer::Abort()
{
    // Set before abort, so a worker that stops on that flag also finds that the user asked for it
    // and reports kAborted.
    abortedByUser = true;
    abort = true;
}

void HTTPTransfer::Reset()
{
    if (running) {
        Abort();
        WaitUntilDone();
    }
    // Joined even when running is false, since a finished thread stays joinable.
    if (worker.joinable())
        worker.join();
    // A transfer left pending by playback (no worker) ends here too.
    pending = false;
    transferId = TakeTransferId();
    result = kNotStarted;
    lastRecordedResult = kNotStarted;
    {
        std::lock_guard<std::mutex> lock(contentLock);
        content.clear();
    }
    abort = false;
    abortedByUser = false;
    failure = 0;
    address.clear();
    request.clear();
}

std::string HTTPTransfer::Content() const
{
    std::lock_guard<std::mutex> lock(contentLock);
    return content;
}

void HTTPTransfer::SetFailure(int32_t code)
{
    failure = code;
    // Makes the later stages of RunTransfer fall through to its clean-up; abortedByUser stays
    // unset, which keeps a failure apart from a user's abort.
    abort = true;
}

// False means the socket failed. True means it is ready or that abort was raised, so the send and
// receive loops check abort again.
bool HTTPTransfer::WaitForSocket(bool forWriting)
{
    namespace ws = WinSock;
    while (!abort) {
        ws::SOCKET s = socket;
        // select overwrites the sets, so they are filled anew each turn. Its 100 ms limit is how
        // long an abort can go unnoticed here.
        ws::fd_set asked;
        ws::fd_set problems;
        ws::FdZero(&asked);
        ws::FdZero(&problems);
        ws::FdSet(s, &asked);
        ws::FdSet(s, &problems);
        ws::timeval timeout{0, kWaitSliceMs * 1000};
        int ready = ws::select(0, forWriting ? nullptr : &asked, forWriting ? &asked : nullptr, &problems, &timeout);
        if (ready == ws::SOCKET_ERROR || ws::FdIsSet(s, &problems)) {
            SetFailure(kSocketFailed);
            return false;
        }
        if (ws::FdIsSet(s, &asked))
            return true;
    }
    return true;
}

void HTTPTransfer::RunTransfer()
{
    namespace ws = WinSock;
    WSADATA data;
    bool started = WSAStartup(MAKEWORD(1, 1), &data) == 0;
    ws::SOCKET s = started ? ws::socket(ws::AF_INET, ws::SOCK_STREAM, ws::IPPROTO_TCP) : ws::INVALID_SOCKET;
    if (s == ws::INVALID_SOCKET) {
        SetFailure(kSocketFailed);
    } else {
        socket = s;
        // Without non-blocking mode connect could hold the worker for long, out of reach of abort.
        ws::u_long on = 1;
        if (ws::ioctlsocket(s, ws::FIONBIO, &on) != 0)
            SetFailure(kSocketFailed);
    }

    if (!abort) {
        // A dotted numeric address is used directly; only other text goes to the name lookup.
        uint32_t target = ws::inet_addr(host.c_str());
        if (target == ws::INADDR_NONE) {
            ws::hostent* entry = ws::gethostbyname(host.c_str());
            if (entry != nullptr && entry->h_addr_list != nullptr && entry->h_addr_list[0] != nullptr)
                target = *reinterpret_cast<const uint32_t*>(entry->h_addr_list[0]);
        }
        if (target == ws::INADDR_NONE) {
            SetFailure(kHostNotFound);
        } else {
            ws::sockaddr_in peer{};
            peer.sin_family = ws::AF_INET;
            peer.sin_port = ws::htons(static_cast<ws::u_short>(port));
            peer.sin_addr.s_addr = target;
            if (ws::connect(s, reinterpret_cast<const ws::sockaddr*>(&peer), sizeof peer) != 0) {
                // A refused or unreachable peer shows as a failed wait: that is a failed
                // connection, not a socket failure.
                if (WSAGetLastError() != WSAEWOULDBLOCK || !WaitForSocket(true))
                    SetFailure(kConnectFailed);
            }
        }
    }

    while (!request.empty() && !abort) {
        if (!WaitForSocket(true) || abort)
            break;
        // send takes an int, so one call offers at most 0x40000000 bytes. It may accept fewer, and
        // what it took is erased from the front.
        int length = request.size() > 0x40000000 ? 0x40000000 : static_cast<int>(request.size());
        int sent = ws::send(s, request.data(), length, 0);
        if (sent > 0)
            request.erase(0, static_cast<size_t>(sent));
        else
            SetFailure(kSendFailed);
    }

    HttpResponseReader reader;
    while (!abort && reader.state == HttpResponseReader::State::Reading) {
        if (!WaitForSocket(false) || abort)
            break;
        char block[kReceiveBlock];
        int got = ws::recv(s, block, kReceiveBlock, 0);
        // Both a closed connection and a receive error end the input, and the reader decides
        // whether the reply was complete.
        if (got <= 0)
            reader.Finish();
        else
            reader.Feed(block, static_cast<size_t>(got));
        std::lock_guard<std::mutex> lock(contentLock);
        content = reader.content;
    }
    if (reader.state == HttpResponseReader::State::Failed)
        SetFailure(reader.failure);

    if (s != ws::INVALID_SOCKET)
        ws::closesocket(s);
    socket = 0;
    if (started)
        WSACleanup();
    int32_t final = failure != 0 ? failure : kDone;
    // A user's abort outranks any failure code.
    if (abortedByUser)
        final = kAborted;
    // Stored before pending is cleared, so WaitUntilDone cannot return ahead of the final result.
    result = final;
    pending = false;
    running = false;
}

void HTTPTransfer::SyncResultWithDemo()
{
    LumoAppBase* app = gLumoApp;
    if (app == nullptr || !app->demo.demoStream)
        return;
    Buffer& stream = *app->demo.demoStream;
    if (app->demo.playing) {
        if (!app->DemoLongEventDue(LumoAppBase::kDemoHttpResult))
            return;
        int32_t mark = stream.readPos;
        if (stream.GetInt32() != transferId) {
            // The record belongs to another transfer; going back to the mark leaves it for that
            // one to read.
            stream.readPos = mark;
            return;
        }
        int32_t played = stream.GetByte();
        std::string text = stream.GetSizedString();
        {
            std::lock_guard<std::mutex> lock(contentLock);
            content = text;
        }
        result = played;
        lastRecordedResult = played;
        // This event is used up, so the next read must start with a new header.
        app->demo.demoNeedHeader = true;
        // Nothing else ends a transfer that playback answered.
        if (played != kPending)
            pending = false;
        return;
    }
    if (app->demo.recording && !app->shuttingDown) {
        int32_t now = result;
        // Only a change is written, so repeated polls add nothing to the demo.
        if (now == lastRecordedResult)
            return;
        std::string text;
        if (now != kPending) {
            std::lock_guard<std::mutex> lock(contentLock);
            // Too long for the demo: both runs see it empty, as with every synchronised text.
            if (content.size() > Buffer::kMaxSizedString)
                content.clear();
            text = content;
        }
        // Playback reads the id, the result and the text in this same order after the header.
        app->DemoWriteTimeDelta();
        app->DemoPutLongHeader(LumoAppBase::kDemoHttpResult);
        stream.PutInt32(transferId);
        stream.PutByte(static_cast<uint8_t>(now));
        stream.PutSizedString(text);
        lastRecordedResult = now;
    }
}

}  // namespace Lumo
