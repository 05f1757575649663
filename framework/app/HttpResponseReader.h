#pragma once
// Reads one HTTP/1.x response as its bytes arrive, in pieces of any size: the status
// line, the headers, then a body sized by Content-Length, in chunks, or running until
// the peer closes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Lumo {

class HttpResponseReader {
public:
    enum class State { Reading, Done, Failed };

    // Failures, as HTTPTransfer reports them.
    static constexpr int32_t kNotFound = 3;     // status 404
    static constexpr int32_t kBadStatus = 4;    // another status than 200, or no status line
    static constexpr int32_t kBrokenBody = 10;  // cut short, or a malformed length or chunk

    // Takes the next bytes and reads as far as they go.
    State Feed(const char* data, size_t size);
    // The peer closed the connection: only a body that runs until then is complete.
    State Finish();

    State state = State::Reading;
    int32_t failure = 0;
    std::string content;

private:
    enum class Phase { StatusLine, Headers, ChunkSize, ChunkData, ChunkEnd, Sized, UntilClose };

    State Fail(int32_t code);
    // One step; false when it needs more bytes.
    bool Step();
    // The next line without its CR LF, or false while it is incomplete; a line longer
    // than any sane header fails the response.
    bool TakeLine(std::string& line);
    void Header(const std::string& line);

    Phase phase = Phase::StatusLine;
    std::string pending;  // received, not yet read
    size_t position = 0;
    bool chunked = false;
    bool lengthGiven = false;
    bool lengthBroken = false;
    uint64_t remaining = 0;
};

}  // namespace Lumo
