// The crash upload's request, byte for byte, and its arrival at a server through the
// HTTP client.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "LoopbackServer.h"
#include "app/CrashUpload.h"
#include "app/HTTPTransfer.h"

using Lumo::CrashUpload;

namespace {

// The boundary as the header names it. In the body each part opens with two more dashes in front
// of it, and the closing line has two dashes on both sides.
const std::string kB = "---------------------------7d3e1f30eec";

std::string Part(const std::string& name, const std::string& value)
{
    return "--" + kB + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

// The request line and headers in the exact order the tests compare. The length passed in must be
// the size of the finished body, so callers build the body first.
std::string Head(const std::string& host, size_t length)
{
    return "POST /plenary_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + kB +
           "\r\nUser-Agent: Mozilla/4.0 (compatible; nimbal)\r\nHost: " + host +
           "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
}

// Leaves the user text, the extra fields and the attachment at their defaults. Tests that compare
// whole requests rely on those being empty or off unless they set them.
CrashUpload Sample()
{
    CrashUpload upload;
    upload.productName = "Birds";
    upload.productVersion = "1.0";
    upload.title = "Exception at 0002:00002751";
    upload.report = "Exception: Access Violation\r\nModule: x";
    upload.submitHost = "reports.test:8080";
    return upload;
}

}  // namespace

TEST(CrashUploadTest, FieldsInOrderAndAnEmptyUserTextStillSent)
{
    CrashUpload upload = Sample();
    // Given out of order on purpose: the parts are expected sorted by name and ahead of the fixed
    // fields. "beta" shows that an empty value still gets its part.
    upload.extraFields = {{"zeta", "z"}, {"Alpha", "a"}, {"beta", ""}};
    const std::string body = Part("Alpha", "a") + Part("beta", "") + Part("zeta", "z") + Part("prod", "Birds") +
                             Part("version", "1.0") + Part("usertext", "") +
                             Part("errortitle", "Exception at 0002:00002751") +
                             Part("errortext", "Exception: Access Violation\r\nModule: x") + "--" + kB + "--\r\n";
    // Content-Length counts the body only.
    EXPECT_EQ(upload.BuildRequest(), Head("reports.test:8080", body.size()) + body);
}

TEST(CrashUploadTest, AttachmentIsTheLastPartWithItsBytes)
{
    CrashUpload upload = Sample();
    upload.userText = "It fell over.";
    upload.attach = true;
    // The length is passed because the data starts with a zero byte, which would otherwise end the
    // string at once. The CR LF inside must go out untouched.
    upload.attachment = std::string("\x00\x01\r\n\xff", 5);
    const std::string file = "--" + kB +
                             "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"nimbal.dmo\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n" +
                             upload.attachment + "\r\n";
    const std::string body = Part("prod", "Birds") + Part("version", "1.0") + Part("usertext", "It fell over.") +
                             Part("errortitle", upload.title) + Part("errortext", upload.report) + file + "--" + kB +
                             "--\r\n";
    EXPECT_EQ(upload.BuildRequest(), Head("reports.test:8080", body.size()) + body);
    // An attachment that could not be read is an empty file part.
    upload.attachment.clear();
    // With no bytes in between, the blank line after the part's headers is followed directly by
    // the line end that closes the part, hence three CR LF pairs before the last boundary.
    EXPECT_NE(upload.BuildRequest().find("octet-stream\r\n\r\n\r\n--" + kB + "--\r\n"), std::string::npos);
}

TEST(CrashUploadTest, ServerReceivesTheRequestAsBuilt)
{
    LumoTest::LoopbackServer server({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    CrashUpload upload = Sample();
    upload.submitHost = server.Address();
    upload.attach = true;
    upload.attachment = std::string(70000, 'd');  // more than one send
    Lumo::HTTPTransfer transfer;
    transfer.PostRaw(upload.submitHost, upload.BuildRequest());
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls until the transfer leaves the pending state, but for ten seconds at most, so a stuck
    // transfer fails the check below and does not hang the run.
    while (transfer.PollResult() == Lumo::HTTPTransfer::kPending && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(transfer.PollResult(), Lumo::HTTPTransfer::kDone);
    // The request is built a second time for this comparison, so BuildRequest must give the same
    // bytes for the same fields.
    EXPECT_EQ(server.Request(), upload.BuildRequest());
}
