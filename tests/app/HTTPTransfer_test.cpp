// The HTTP client against loopback servers: bodies by length, in chunks and up to the
// close, in pieces of any size; status and malformed responses; connection failures;
// abort; and results recorded into a demo and replayed without the network.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "LoopbackServer.h"
#include "app/HTTPTransfer.h"
#include "app/HttpResponseReader.h"
#include "core/Buffer.h"
#include "platform/testing.h"

using Lumo::HTTPTransfer;
using LumoTest::LoopbackServer;

namespace {

// PostRaw is handed this text whole, and the first test compares what the server received with it
// byte for byte. The Connection: close header is only a request: the cases with keepOpen set have
// a server that does not follow it.
const std::string kRequest = "GET /x HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n";

// The response cut into pieces of 1, 2, 3, 5, 7, 11 ... bytes, so every boundary
// (inside the status line, a header, CR LF, a chunk size, a body) is met somewhere.
std::vector<std::string> OddSplits(const std::string& response)
{
    // One round of the sizes covers 59 bytes, so the first cuts fall after bytes 1, 3, 6, 11, 18,
    // 29, 42 and 59. A longer response starts the sizes again, with cuts after bytes 60 and 62.
    static const size_t kSizes[] = {1, 2, 3, 5, 7, 11, 13, 17};
    std::vector<std::string> pieces;
    size_t at = 0;
    // An empty response gives no pieces at all, which is how the case "nothing at all" makes a
    // server that closes without sending a byte.
    for (size_t i = 0; at < response.size(); ++i) {
        size_t n = kSizes[i % (sizeof kSizes / sizeof kSizes[0])];
        // substr shortens the last piece to what is left, while the position still moves on by the
        // full size. It may pass the end, and that ends the loop.
        pieces.push_back(response.substr(at, n));
        at += n;
    }
    return pieces;
}

// Polls until the transfer is no longer pending (or 5 s have passed).
int32_t Finish(HTTPTransfer& transfer)
{
    // A transfer that never ends makes this return kPending after 5 s, so the caller's comparison
    // fails instead of the test run hanging.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int32_t result = transfer.PollResult();
    while (result == HTTPTransfer::kPending && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        result = transfer.PollResult();
    }
    return result;
}

// Names resolve on the loopback only: an unknown host is known unknown at once, and no
// test asks the system's resolver (or the network behind it).
class HTTPTransferTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformTestResolveLoopbackOnly(TRUE); }
    void TearDown() override
    {
        // Injected failures are dropped here as well as in the tests, so one left set by a test
        // that ended early cannot reach the next test.
        PlatformTestClearFailures();
        PlatformTestResolveLoopbackOnly(FALSE);
    }
};

}  // namespace

TEST_F(HTTPTransferTest, ResponsesInOddPiecesGiveTheirResultAndBody)
{
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    // The results are written as numbers: 0 is a complete response, 3 is status 404, 4 is another
    // status or no usable status line, and 10 is a response that breaks off or turns out malformed
    // after a good status line.
    struct Case {
        const char* name;
        std::string response;
        bool keepOpen;  // the server does not close: only a complete body may end it
        int32_t result;
        std::string content;
    };
    // Chunk sizes are hexadecimal: 1a is 26, the length of the alphabet. Chunked coding wins over
    // a Content-Length, so the case with length 1 still gives both bytes of "ab". A response that
    // fails with 10 keeps the body bytes taken before the fault: three bytes of a promised ten
    // leave "abc".
    const Case cases[] = {
        {"sized", "HTTP/1.1 200 OK\r\nContent-Length: 26\r\n\r\n" + alphabet, true, 0, alphabet},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\n" + alphabet + "\r\n0\r\n\r\n", true, 0,
         alphabet},
        {"chunks with extensions",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=1\r\nabc\r\n2 ; y\r\nde\r\n0\r\n\r\n", true, 0,
         "abcde"},
        {"header names in any case", "HTTP/1.0 200 OK\r\ncontent-LENGTH: 3\r\n\r\nxyz", true, 0, "xyz"},
        {"chunked over a length",
         "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTRANSFER-ENCODING: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", true, 0,
         "ab"},
        {"identity coding is sized", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\nContent-Length: 2\r\n\r\nok",
         true, 0, "ok"},
        // Complete at the headers: reading on until the close would hold the transfer
        // until the time-out of a server that keeps the connection open, as this one does.
        {"length 0 is an empty body, complete at the headers", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true, 0,
         ""},
        {"no length: up to the close", "HTTP/1.1 200 OK\r\nServer: t\r\n\r\n" + alphabet + alphabet, false, 0,
         alphabet + alphabet},
        {"404", "HTTP/1.0 404 Not Found\r\nContent-Length: 2\r\n\r\nno", false, 3, ""},
        {"302", "HTTP/1.1 302 Found\r\nLocation: /y\r\n\r\n", false, 4, ""},
        {"500", "HTTP/1.1 500 Internal Server Error\r\n\r\n", false, 4, ""},
        {"no status line", "Content-Length: 2\r\n\r\nhi", false, 4, ""},
        {"status line too short", "HTTP/1.1 20\r\n\r\n", false, 4, ""},
        {"not HTTP/1.x", "HTTP/2.0 200 OK\r\n\r\n", false, 4, ""},
        {"nothing at all", "", false, 4, ""},
        {"cut inside the headers", "HTTP/1.1 200 OK\r\nContent-Len", false, 10, ""},
        {"body shorter than its length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", false, 10, "abc"},
        {"chunks end before the last", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", false, 10,
         "abc"},
        {"malformed length", "HTTP/1.1 200 OK\r\nContent-Length: 12x\r\n\r\nabc", true, 10, ""},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nabc", true, 10, ""},
        {"malformed chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n", true,
         10, ""},
        {"chunk without its CR LF", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabX\r\n0\r\n\r\n", true,
         10, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server is declared before the transfer, so the transfer is destroyed first, while
        // its server still stands. Both are new for each case and carry nothing over.
        LoopbackServer server(OddSplits(c.response), c.keepOpen);
        HTTPTransfer transfer;
        transfer.PostRaw(server.Address(), kRequest);
        EXPECT_EQ(Finish(transfer), c.result);
        // For results 3 and 4 the content is not compared, so the empty string in those rows
        // states nothing about the body.
        if (c.result == 0 || c.result == 10) {
            EXPECT_EQ(transfer.Content(), c.content);
        }
        EXPECT_EQ(server.Request(), kRequest);
    }
}

TEST_F(HTTPTransferTest, AddressGivesHostAndPort)
{
    struct Case {
        const char* address;
        const char* host;
        int32_t port;
    };
    // A colon counts as a port separator only before the first slash of the path:
    // "example.test/a:b" keeps port 80. The scheme is cut off before the host is read, so its own
    // colon is not taken for one either.
    const Case cases[] = {
        {"example.test:8080/path/x", "example.test", 8080},
        {"http://example.test/a:b", "example.test", 80},
        {"https://h:443", "h", 443},
        {"plain", "plain", 80},
    };
    for (const Case& c : cases) {
        HTTPTransfer transfer;
        transfer.SetupFromUrl(c.address);
        EXPECT_EQ(transfer.Host(), c.host) << c.address;
        EXPECT_EQ(transfer.Port(), c.port) << c.address;
        // Setting up the address is enough to make the transfer pending, before anything is
        // posted. Reset takes it back to not started.
        EXPECT_EQ(transfer.PollResult(), HTTPTransfer::kPending);
        transfer.Reset();
        EXPECT_EQ(transfer.PollResult(), HTTPTransfer::kNotStarted);
    }
}

TEST_F(HTTPTransferTest, ConnectionFailuresHaveTheirResults)
{
    // A port that was just free: nothing listens there.
    int refusedPort;
    {
        LoopbackServer gone;
        refusedPort = gone.port;
    }
    // This server accepts connections but has nothing to send. Rows that inject a failure mostly
    // use its address, so the failure comes from the named call and not from an address that
    // nobody serves.
    LoopbackServer quiet({}, true);
    struct Case {
        const char* name;
        std::string address;
        const char* failedCall;  // injected failure, or null
        int32_t result;
    };
    // The result tells the stage that failed: 6 for preparing the socket, 7 for finding the host,
    // 8 for connecting, 9 for sending. "LocalHost" gives 8 and not 7, which shows that the name
    // was found whatever its case and only the port refused. The row for gethostbyname uses a name
    // so that a lookup is needed.
    const Case cases[] = {
        {"refused port", "127.0.0.1:" + std::to_string(refusedPort), nullptr, 8},
        {"unknown host", "no-such-host.invalid", nullptr, 7},
        {"a name only the system knows", "example.com", nullptr, 7},
        {"localhost", "LocalHost:" + std::to_string(refusedPort), nullptr, 8},
        {"no socket", quiet.Address(), "socket", 6},
        {"no non-blocking mode", quiet.Address(), "ioctlsocket", 6},
        {"no name lookup", "localhost:" + std::to_string(refusedPort), "gethostbyname", 7},
        {"connect fails", quiet.Address(), "connect", 8},
        {"send fails", quiet.Address(), "send", 9},
        {"wait fails while connecting", quiet.Address(), "select", 8},
        {"sockets do not start", quiet.Address(), "WSAStartup", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The failure has to be in place before PostRaw, since the transfer may reach the call as
        // soon as it is posted.
        if (c.failedCall != nullptr)
            PlatformTestFailCall(c.failedCall, -1, 0);
        HTTPTransfer transfer;
        transfer.PostRaw(c.address, kRequest);
        EXPECT_EQ(Finish(transfer), c.result);
        // Cleared only after Finish, when the transfer has met the failure, and before the next
        // row makes its own calls.
        PlatformTestClearFailures();
    }
}

TEST_F(HTTPTransferTest, AbortIsSeenWithinAWaitSlice)
{
    LoopbackServer silent({}, true);  // takes the request and never answers
    HTTPTransfer transfer;
    transfer.PostRaw(silent.Address(), kRequest);
    silent.Request();
    // With the request sent and no answer coming, this pause lets the transfer settle into waiting
    // for the response, the state in which the abort is to be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Stops the test if the transfer has already ended, because the time measured below would then
    // say nothing about the abort.
    ASSERT_EQ(transfer.PollResult(), HTTPTransfer::kPending);
    auto start = std::chrono::steady_clock::now();
    transfer.Abort();
    EXPECT_EQ(Finish(transfer), HTTPTransfer::kAborted);
    // Finish alone would accept an abort noticed after almost 5 s. This bound requires the waiting
    // transfer to look for an abort at short intervals.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));

    // A new transfer after an abort runs normally.
    LoopbackServer server({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    // The same object is posted again without a Reset, so the aborted result must not remain and
    // show up as the result of this transfer.
    transfer.PostRaw(server.Address(), kRequest);
    EXPECT_EQ(Finish(transfer), HTTPTransfer::kDone);
    EXPECT_EQ(transfer.Content(), "ok");
}

TEST_F(HTTPTransferTest, PostingAgainAbortsTheRunningTransfer)
{
    LoopbackServer silent({}, true);
    // The response has no length, so its body is complete only when the server closes, which it
    // does here because keepOpen is not given.
    LoopbackServer server({"HTTP/1.1 200 OK\r\n\r\nsecond"});
    HTTPTransfer transfer;
    transfer.PostRaw(silent.Address(), kRequest);
    silent.Request();
    // There is no Abort or Reset in between: PostRaw itself has to end the first transfer, and
    // neither its abort nor its empty content may appear in the result of the second.
    transfer.PostRaw(server.Address(), kRequest);
    EXPECT_EQ(Finish(transfer), HTTPTransfer::kDone);
    EXPECT_EQ(transfer.Content(), "second");
}

TEST_F(HTTPTransferTest, ResultsRecordedInADemoReplayWithoutTheNetwork)
{
    // One byte more than the longest string that a sized string can hold, the smallest body that
    // has to be recorded empty.
    const std::string longBody(Lumo::Buffer::kMaxSizedString + 1, 'z');
    Lumo::Buffer recorded;
    {
        LumoTest::TestApp app;
        app.demo.recording = true;
        app.demo.demoStream = std::make_shared<Lumo::Buffer>();
        // Replay finds a result by its transfer id, so both runs start from 100 and must make the
        // same calls in the same order. The constructor takes 100 and each PostRaw takes two more,
        // so the three results belong to 102, 104 and 106.
        HTTPTransfer::RestartTransferIds(100);
        HTTPTransfer transfer;
        LoopbackServer first({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"});
        transfer.PostRaw(first.Address(), kRequest);
        EXPECT_EQ(Finish(transfer), HTTPTransfer::kDone);
        // Set before the second transfer is posted, so that its result is recorded at update 3 and
        // the replay can show that it is held back until then.
        app.scheduler.updateCount = 3;
        LoopbackServer second({"HTTP/1.1 404 Not Found\r\n\r\n"});
        transfer.PostRaw(second.Address(), kRequest);
        EXPECT_EQ(Finish(transfer), HTTPTransfer::kNotFound);
        // A body too long for the demo is recorded empty, and this run sees it empty too.
        LoopbackServer third({"HTTP/1.1 200 OK\r\n\r\n" + longBody});
        transfer.PostRaw(third.Address(), kRequest);
        EXPECT_EQ(Finish(transfer), HTTPTransfer::kDone);
        EXPECT_EQ(transfer.PollResult(), HTTPTransfer::kDone);
        EXPECT_EQ(transfer.Content(), "");
        transfer.Reset();
        // The bytes are copied out while the application that owns the stream is alive. The
        // high-water mark is copied separately, as Assign is given only the bytes and their count.
        recorded.Assign(app.demo.demoStream->Data(), static_cast<size_t>(app.demo.demoStream->ByteLength()));
        recorded.highWater = app.demo.demoStream->highWater;
        app.demo.recording = false;
    }
    {
        LumoTest::TestApp app;
        app.demo.playing = true;
        app.demo.demoStream = std::make_shared<Lumo::Buffer>(recorded);
        // Playback has to read the recording from its first event.
        app.demo.demoStream->RewindRead();
        HTTPTransfer::RestartTransferIds(100);
        HTTPTransfer transfer;
        // Nothing listens at this address: only the demo can answer.
        transfer.PostRaw("127.0.0.1:1", kRequest);
        EXPECT_EQ(Finish(transfer), HTTPTransfer::kDone);
        EXPECT_EQ(transfer.Content(), "hello");
        transfer.PostRaw("127.0.0.1:1", kRequest);
        // Its result was recorded at update 3: not before.
        EXPECT_EQ(transfer.PollResult(), HTTPTransfer::kPending);
        app.scheduler.updateCount = 3;
        EXPECT_EQ(Finish(transfer), HTTPTransfer::kNotFound);
        transfer.PostRaw("127.0.0.1:1", kRequest);
        // The long body replays as the same empty content that the recording run saw, so both runs
        // go on from equal data.
        EXPECT_EQ(Finish(transfer), HTTPTransfer::kDone);
        EXPECT_EQ(transfer.Content(), "");
    }
}

TEST_F(HTTPTransferTest, PlaybackLeavesAnEventOfAnotherTransferForLater)
{
    LumoTest::TestApp app;
    app.demo.playing = true;
    app.demo.demoStream = std::make_shared<Lumo::Buffer>();
    HTTPTransfer::RestartTransferIds(10);
    HTTPTransfer transfer;  // id 10; PostRaw takes 11 and 12
    Lumo::Buffer& stream = *app.demo.demoStream;
    // The event is written by hand in the order in which playback reads it. It carries id 13,
    // while the transfer posted below runs as 12, then the result 0, which is read back as kDone,
    // and the content.
    stream.PutBits(0, 4);
    stream.PutBits(0, 1);
    stream.PutBits(LumoTest::TestApp::kDemoHttpResult, 5);
    stream.PutInt32(13);
    stream.PutByte(0);
    stream.PutSizedString("later");
    transfer.PostRaw("127.0.0.1:1", kRequest);
    EXPECT_EQ(transfer.PollResult(), HTTPTransfer::kPending);
    // The second poll shows that the first did not use up the foreign event. If it had, nothing
    // would be left for id 13.
    EXPECT_EQ(transfer.PollResult(), HTTPTransfer::kPending);
    transfer.Reset();  // id 13
    // The worker is launched directly because another PostRaw would take two ids and end on 14,
    // past the one in the event.
    transfer.LaunchWorker();
    EXPECT_EQ(transfer.PollResult(), HTTPTransfer::kDone);
    EXPECT_EQ(transfer.Content(), "later");
}

// The reader alone: pieces of any size give the same outcome as the whole response.
TEST(HttpResponseReaderTest, EveryByteSplitGivesTheSameOutcome)
{
    // The chunks of 4 and 5 bytes join to the nine bytes of "Wikipedia", and the extension after
    // the second size must leave no trace in the content.
    const std::string response =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5;ext\r\npedia\r\n0\r\n\r\n";
    // Both ends are included: cut 0 makes the first piece empty and the last cut makes the second
    // one empty. An empty piece must change nothing, whether it comes before the status line or
    // after the response is complete.
    for (size_t cut = 0; cut <= response.size(); ++cut) {
        Lumo::HttpResponseReader reader;
        reader.Feed(response.data(), cut);
        reader.Feed(response.data() + cut, response.size() - cut);
        EXPECT_EQ(reader.state, Lumo::HttpResponseReader::State::Done) << cut;
        EXPECT_EQ(reader.content, "Wikipedia") << cut;
    }
}
