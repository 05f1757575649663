// The HTTP client's response reader: any bytes, delivered in pieces whose sizes the
// first input byte chooses, must give the same outcome as the whole response at once.
#include "app/HttpResponseReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

Lumo::HttpResponseReader Read(const char* data, size_t size, uint8_t pattern)
{
    Lumo::HttpResponseReader reader;
    size_t at = 0;
    uint32_t step = pattern;
    while (at < size && reader.state == Lumo::HttpResponseReader::State::Reading) {
        step = step * 1103515245u + 12345u;
        size_t piece = pattern == 0 ? size : 1 + (step >> 16) % (pattern % 64 + 1);
        if (piece > size - at)
            piece = size - at;
        reader.Feed(data + at, piece);
        at += piece;
    }
    reader.Finish();
    return reader;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* response = reinterpret_cast<const char*>(data + 1);
    Lumo::HttpResponseReader whole = Read(response, size - 1, 0);
    Lumo::HttpResponseReader pieces = Read(response, size - 1, data[0]);
    if (whole.state != pieces.state || whole.failure != pieces.failure || whole.content != pieces.content)
        std::abort();
    if (whole.state == Lumo::HttpResponseReader::State::Reading || whole.content.size() > size)
        std::abort();
    return 0;
}
