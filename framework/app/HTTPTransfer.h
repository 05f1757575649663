#pragma once
// One HTTP/1.x request at a time over plain TCP, on a worker thread of its own. The
// caller builds the whole request text (request line, headers, body) and polls for the
// result; the body of the response is kept. Results pass through the demo recorder:
// recorded while a demo is recorded, and read back instead of using the network while
// one is played.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Lumo {

class HTTPTransfer {
public:
    // Result codes.
    static constexpr int32_t kDone = 0;
    static constexpr int32_t kNotStarted = 1;
    static constexpr int32_t kPending = 2;
    static constexpr int32_t kNotFound = 3;
    static constexpr int32_t kBadStatus = 4;
    static constexpr int32_t kAborted = 5;
    static constexpr int32_t kSocketFailed = 6;
    static constexpr int32_t kHostNotFound = 7;
    static constexpr int32_t kConnectFailed = 8;
    static constexpr int32_t kSendFailed = 9;
    // The response ended before its length or last chunk, or gave a malformed length
    // or chunk size.
    static constexpr int32_t kBrokenResponse = 10;

    HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;
    virtual ~HTTPTransfer();

    // The process's transfer (the crash-report upload uses it).
    static HTTPTransfer& Instance();

    // Sends the request to the address ("[scheme//]host[:port][/...]"); a transfer
    // still running is aborted and waited for first.
    void PostRaw(const std::string& address, const std::string& request);
    void SetupFromUrl(const std::string& address);
    void LaunchWorker();
    int32_t PollResult();
    void WaitUntilDone();
    // The worker sees the request within one 100 ms wait.
    void Abort();
    void Reset();

    // Transfer ids are taken from one counter per process, so a played-back run must
    // take them in the recorded order; a run that starts over in the same process (a
    // test replaying what it recorded) restarts the counter.
    static void RestartTransferIds(int32_t next);

    // The body received so far (all of it once the result is no longer pending).
    std::string Content() const;
    const std::string& Host() const { return host; }
    int32_t Port() const { return port; }
    int32_t TransferId() const { return transferId; }

private:
    void RunTransfer();
    bool WaitForSocket(bool forWriting);
    void SetFailure(int32_t code);
    void SyncResultWithDemo();
    int32_t TakeTransferId();

    int32_t transferId = 0;
    std::atomic<uintptr_t> socket{0};
    std::string request;
    std::string address;
    std::string host;
    int32_t port = 80;
    mutable std::mutex contentLock;
    std::string content;
    std::atomic<bool> pending{false};
    std::atomic<bool> running{false};
    std::atomic<bool> abort{false};
    std::atomic<bool> abortedByUser{false};
    std::atomic<int32_t> result{kNotStarted};
    int32_t lastRecordedResult = kNotStarted;
    // The worker's first failure, published as the result when it ends.
    int32_t failure = 0;
    std::thread worker;
};

}  // namespace Lumo
