#pragma once
// Decoders of the stream formats: each yields interleaved stereo floats at its own rate.
#include <cstdint>
#include <memory>
#include <string>

namespace LumoModules {

class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    virtual uint32_t Rate() const = 0;
    virtual uint32_t Channels() const = 0;
    // Up to `frames` stereo frames into `out`; 0 at the end.
    virtual long Read(float* out, long frames) = 0;
    virtual bool SeekFrame(uint64_t frame) = 0;
};

// By the file's content: RIFF/WAVE PCM, Ogg Vorbis, else MP3. Null when none decodes.
std::unique_ptr<StreamDecoder> OpenStreamDecoder(const std::string& path);

}  // namespace LumoModules
