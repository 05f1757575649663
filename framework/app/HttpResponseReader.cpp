/*
 * Turns the bytes of one HTTP/1.x response into a body and an outcome by way of a small state
 * machine. Feed appends what arrived to pending and repeats Step until a step needs more bytes or
 * the state leaves Reading; each step reads a line or a run of body bytes from position on and
 * chooses the next phase. Finish is to be called when the connection ends and decides whether what
 * was read so far counts as complete. Once Done or Failed the state stays as it is, so one reader
 * serves one response.
 */
#include "app/HttpResponseReader.h"

#include <algorithm>

namespace Lumo {

namespace {

// Tested only while no CR LF is in sight, so it bounds how much an unfinished line can pile up in
// pending.
constexpr size_t kMaxLine = 16384;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWord(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    // Both words must end together; otherwise "chunk" would match "chunked".
    return i == a.size() && b[i] == '\0';
}

std::string TrimSpaces(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    c = Lower(c);
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

}  // namespace

HttpResponseReader::State HttpResponseReader::Fail(int32_t code)
{
    failure = code;
    state = State::Failed;
    return state;
}

HttpResponseReader::State HttpResponseReader::Feed(const char* data, size_t size)
{
    if (state != State::Reading)
        return state;
    pending.append(data, size);
    while (state == State::Reading && Step()) {
    }
    // Keep only what is still unread.
    if (position > 0) {
        // Erased once per call instead of once per step, so position stays a valid offset during
        // the loop and the buffer is not shifted for every line.
        pending.erase(0, position);
        position = 0;
    }
    return state;
}

HttpResponseReader::State HttpResponseReader::Finish()
{
    if (state != State::Reading)
        return state;
    // A body without length or chunks has no other end mark than the close, so here the close
    // means success.
    if (phase == Phase::UntilClose) {
        state = State::Done;
        return state;
    }
    // No complete status line at all is no HTTP response; anything later was cut short.
    return Fail(phase == Phase::StatusLine ? kBadStatus : kBrokenBody);
}

bool HttpResponseReader::TakeLine(std::string& line)
{
    // If a piece ends between CR and LF, nothing is consumed and the pair is found on the next
    // call.
    size_t end = pending.find("\r\n", position);
    if (end == std::string::npos) {
        if (pending.size() - position > kMaxLine)
            Fail(phase == Phase::StatusLine ? kBadStatus : kBrokenBody);
        return false;
    }
    line.assign(pending, position, end - position);
    position = end + 2;
    return true;
}

void HttpResponseReader::Header(const std::string& line)
{
    size_t colon = line.find(':');
    if (colon == std::string::npos)
        return;
    std::string name = TrimSpaces(line.substr(0, colon));
    std::string value = TrimSpaces(line.substr(colon + 1));
    if (SameWord(name, "Transfer-Encoding")) {
        // Any coding but "identity" is read as chunked; if the header is repeated, the last one
        // counts.
        chunked = !SameWord(value, "identity");
    } else if (SameWord(name, "Content-Length")) {
        uint64_t length = 0;
        // At most 18 digits, so the largest length, 18 nines, fits in 64 bits and the sum below
        // cannot overflow.
        bool valid = !value.empty() && value.size() <= 18;
        for (char c : value)
            valid = valid && IsDigit(c);
        if (valid)
            for (char c : value)
                length = length * 10 + static_cast<uint64_t>(c - '0');
        // While headers are read, remaining holds the length given earlier: a repeat of the same
        // number is accepted, a different one is not. The verdict waits for the end of the
        // headers, because a chunked body makes the length irrelevant.
        if (!valid || (lengthGiven && length != remaining))
            lengthBroken = true;
        lengthGiven = true;
        remaining = length;
    }
}

bool HttpResponseReader::Step()
{
    std::string line;
    switch (phase) {
    case Phase::StatusLine: {
        if (!TakeLine(line))
            return false;
        // "HTTP/1.x nnn", then the end or a space before the reason.
        bool valid = line.size() >= 12 && line.compare(0, 7, "HTTP/1.") == 0 && IsDigit(line[7]) && line[8] == ' ' &&
                     IsDigit(line[9]) && IsDigit(line[10]) && IsDigit(line[11]) &&
                     (line.size() == 12 || line[12] == ' ');
        if (!valid) {
            Fail(kBadStatus);
            return false;
        }
        std::string code = line.substr(9, 3);
        if (code == "404") {
            Fail(kNotFound);
            return false;
        }
        if (code != "200") {
            Fail(kBadStatus);
            return false;
        }
        phase = Phase::Headers;
        return true;
    }
    case Phase::Headers:
        if (!TakeLine(line))
            return false;
        if (!line.empty()) {
            Header(line);
            return true;
        }
        // The coding of the body decides over any length given with it.
        if (chunked) {
            phase = Phase::ChunkSize;
        } else if (lengthBroken) {
            Fail(kBrokenBody);
            return false;
        } else if (lengthGiven) {
            phase = Phase::Sized;
            // A length of 0 is an empty body, complete at the headers: waiting for the
            // peer to close would hold the transfer until the time-out of any server that
            // keeps the connection open.
            if (remaining == 0)
                state = State::Done;
        } else {
            phase = Phase::UntilClose;
        }
        return true;
    case Phase::ChunkSize: {
        if (!TakeLine(line))
            return false;
        // Anything after ';' is a chunk extension and is dropped. "1A;x=1" leaves "1A", which
        // gives 1 * 16 + 10 = 26 bytes. The limit of 15 digits is 60 bits, so the value cannot
        // overflow.
        std::string size = TrimSpaces(line.substr(0, line.find(';')));
        if (size.empty() || size.size() > 15) {
            Fail(kBrokenBody);
            return false;
        }
        uint64_t value = 0;
        for (char c : size) {
            int digit = HexValue(c);
            if (digit < 0) {
                Fail(kBrokenBody);
                return false;
            }
            value = value * 16 + static_cast<uint64_t>(digit);
        }
        // The chunk of size 0 ends the body; trailer lines after it are not waited for.
        if (value == 0) {
            state = State::Done;
            return false;
        }
        remaining = value;
        phase = Phase::ChunkData;
        return true;
    }
    case Phase::ChunkData:
    case Phase::Sized: {
        size_t available = pending.size() - position;
        if (available == 0)
            return false;
        // Compared in 64 bits, so a large remaining is not cut where size_t is smaller. With 10
        // remaining and 4 available, 4 are taken and 6 stay due.
        size_t take = static_cast<size_t>(std::min<uint64_t>(remaining, available));
        content.append(pending, position, take);
        position += take;
        remaining -= take;
        if (remaining == 0) {
            if (phase == Phase::Sized) {
                state = State::Done;
                return false;
            }
            phase = Phase::ChunkEnd;
        }
        return true;
    }
    case Phase::ChunkEnd:
        // The CR LF after the chunk data may itself arrive split, so nothing is judged before both
        // bytes are there.
        if (pending.size() - position < 2)
            return false;
        if (pending.compare(position, 2, "\r\n") != 0) {
            Fail(kBrokenBody);
            return false;
        }
        position += 2;
        phase = Phase::ChunkSize;
        return true;
    case Phase::UntilClose:
        if (position == pending.size())
            return false;
        content.append(pending, position, std::string::npos);
        position = pending.size();
        return false;
    }
    return false;
}

}  // namespace Lumo
