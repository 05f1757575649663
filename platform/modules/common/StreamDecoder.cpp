/*
 * Sniffs a file's first bytes, picks one of three decoders and hands it back behind a common
 * interface. WAVE files are held whole in memory and converted on each read, while Ogg Vorbis and
 * MP3 are opened again by path and decoded by their libraries as the caller reads. Each Open
 * returns null unless its decoder is ready, with rate and channel count already known. Reads and
 * seeks move one position inside the decoder, counted in frames. Mono is copied to both sides, so
 * Channels tells what the source holds, not the layout Read writes.
 */
#include "StreamDecoder.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "ModuleFiles.h"
#include "platform/files.h"

namespace LumoModules {

namespace {

// Little-endian, whatever the host. The top byte is widened first, as shifting a value of 0x80 or
// more by 24 would overflow int; bytes 44 AC 00 00 give 44100.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

class WaveDecoder final : public StreamDecoder {
public:
    // Walks the chunks after the 12-byte header until it meets the sample data. The format chunk
    // has to come first, as the samples can't be checked or cut into frames without it.
    static std::unique_ptr<StreamDecoder> Open(const std::vector<uint8_t>& file)
    {
        if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
            std::memcmp(file.data() + 8, "WAVE", 4) != 0)
            return nullptr;
        auto d = std::make_unique<WaveDecoder>();
        bool haveFormat = false;
        size_t at = 12;
        while (at + 8 <= file.size()) {
            const uint32_t size = U32(&file[at + 4]);
            const size_t body = at + 8;
            const size_t available = file.size() - body;
            if (std::memcmp(&file[at], "fmt ", 4) == 0 && size >= 16 && available >= 16) {
                // Format 1 is plain PCM; other encodings would need decoding that Read does not
                // do.
                if (U16(&file[body]) != 1)
                    return nullptr;
                d->channels = U16(&file[body + 2]);
                d->rate = U32(&file[body + 4]);
                d->bits = U16(&file[body + 14]);
                haveFormat = true;
            } else if (std::memcmp(&file[at], "data", 4) == 0) {
                if (!haveFormat || d->channels < 1 || d->channels > 2 || (d->bits != 8 && d->bits != 16) ||
                    d->rate < 100 || d->rate > 200000)
                    return nullptr;
                // A data size beyond the end of the file is cut to what is there, so a truncated
                // file still plays.
                d->pcm.assign(file.begin() + body, file.begin() + body + std::min<size_t>(size, available));
                return d;
            }
            if (size > available)
                break;
            // Chunks start on even offsets: a 5-byte body is followed by one pad byte, so the next
            // header is 6 bytes on.
            at = body + size + (size & 1);
        }
        return nullptr;
    }
    uint32_t Rate() const override { return rate; }
    uint32_t Channels() const override { return channels; }
    long Read(float* out, long frames) override
    {
        const size_t align = channels * (bits / 8u);
        // The division drops a partial frame at the end. Open's limits on channels and bits keep
        // `align` from being zero.
        const size_t total = pcm.size() / align;
        long done = 0;
        for (; done < frames && position < total; ++done, ++position) {
            for (uint32_t c = 0; c < 2; ++c) {
                const size_t ch = c < channels ? c : 0;
                const uint8_t* p = &pcm[position * align + ch * (bits / 8u)];
                // 8-bit WAVE samples are unsigned with silence at 128, 16-bit ones are signed: 192
                // gives 0.5, and so does 16384.
                out[done * 2 + c] = bits == 8 ? (p[0] - 128) / 128.0f : int16_t(U16(p)) / 32768.0f;
            }
        }
        return done;
    }
    bool SeekFrame(uint64_t frame) override
    {
        // Any frame is accepted; one past the end makes the next Read return 0.
        position = frame;
        return true;
    }

private:
    std::vector<uint8_t> pcm;
    uint32_t channels = 1, rate = 22050, bits = 16;
    uint64_t position = 0;
};

class OggDecoder final : public StreamDecoder {
public:
    // Closes the FILE too, through the default callbacks given at open, so a successful open needs
    // no fclose.
    ~OggDecoder() override { ov_clear(&file); }
    static std::unique_ptr<StreamDecoder> Open(const std::string& path)
    {
        FILE* f = PlatformOpenFile(path.c_str(), "rb");
        if (!f)
            return nullptr;
        auto d = std::unique_ptr<OggDecoder>(new OggDecoder());
        if (ov_open_callbacks(f, &d->file, nullptr, 0, OV_CALLBACKS_DEFAULT) < 0) {
            // A failed open clears the file record itself, so the decoder's ov_clear
            // has nothing left to free; the stream stays ours to close.
            std::fclose(f);
            return nullptr;
        }
        vorbis_info* info = ov_info(&d->file, -1);
        if (!info || info->channels < 1)
            return nullptr;
        d->channels = uint32_t(info->channels);
        d->rate = uint32_t(info->rate);
        return d;
    }
    uint32_t Rate() const override { return rate; }
    uint32_t Channels() const override { return channels; }
    long Read(float* out, long frames) override
    {
        long done = 0;
        while (done < frames) {
            float** pcm = nullptr;
            int section = 0;
            // Vorbis hands out one array per channel and often fewer frames than asked, so the
            // loop goes on until `frames` are filled. Zero is the end and a negative value an
            // error; both stop it and keep what was gathered.
            const long got = ov_read_float(&file, &pcm, int(std::min<long>(frames - done, 4096)), &section);
            if (got <= 0)
                break;
            for (long i = 0; i < got; ++i) {
                out[(done + i) * 2] = pcm[0][i];
                out[(done + i) * 2 + 1] = pcm[channels > 1 ? 1 : 0][i];
            }
            done += got;
        }
        return done;
    }
    bool SeekFrame(uint64_t frame) override { return ov_pcm_seek(&file, ogg_int64_t(frame)) == 0; }

private:
    OggDecoder() = default;
    OggVorbis_File file{};
    uint32_t channels = 2, rate = 44100;
};

class Mp3Decoder final : public StreamDecoder {
public:
    ~Mp3Decoder() override
    {
        if (handle) {
            mpg123_close(handle);
            mpg123_delete(handle);
        }
    }
    static std::unique_ptr<StreamDecoder> Open(const std::string& path)
    {
        auto d = std::unique_ptr<Mp3Decoder>(new Mp3Decoder());
        d->handle = mpg123_new(nullptr, nullptr);
        if (!d->handle)
            return nullptr;
        mpg123_param(d->handle, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_open(d->handle, PlatformResolvePath(path.c_str()).c_str()) != MPG123_OK ||
            mpg123_getformat(d->handle, &rate, &channels, &encoding) != MPG123_OK || channels < 1 || rate <= 0)
            return nullptr;
        // Pins the output to the rate and channel count just found, as 32-bit floats; Read sizes
        // its buffer and splits frames by these.
        mpg123_format_none(d->handle);
        mpg123_format(d->handle, rate, channels, MPG123_ENC_FLOAT_32);
        d->rate = uint32_t(rate);
        d->channels = uint32_t(channels);
        return d;
    }
    uint32_t Rate() const override { return rate; }
    uint32_t Channels() const override { return channels; }
    long Read(float* out, long frames) override
    {
        // mpg123 counts in bytes: 4096 stereo frames are 8192 floats, or 32768 bytes.
        scratch.resize(size_t(frames) * channels);
        size_t bytes = 0;
        const int result = mpg123_read(handle, reinterpret_cast<unsigned char*>(scratch.data()),
                                       scratch.size() * sizeof(float), &bytes);
        if (result != MPG123_OK && result != MPG123_DONE && result != MPG123_NEW_FORMAT)
            return 0;
        const long got = long(bytes / (sizeof(float) * channels));
        for (long i = 0; i < got; ++i) {
            out[i * 2] = scratch[size_t(i) * channels];
            out[i * 2 + 1] = scratch[size_t(i) * channels + (channels > 1 ? 1 : 0)];
        }
        return got;
    }
    bool SeekFrame(uint64_t frame) override { return mpg123_seek(handle, off_t(frame), SEEK_SET) >= 0; }

private:
    Mp3Decoder() = default;
    mpg123_handle* handle = nullptr;
    std::vector<float> scratch;
    uint32_t channels = 2, rate = 44100;
};

}  // namespace

std::unique_ptr<StreamDecoder> OpenStreamDecoder(const std::string& path)
{
    FILE* f = PlatformOpenFile(path.c_str(), "rb");
    if (!f)
        return nullptr;
    uint8_t head[12] = {};
    const size_t got = std::fread(head, 1, sizeof(head), f);
    if (got >= 12 && std::memcmp(head, "RIFF", 4) == 0) {
        // ReadToEnd begins at the current position, so without the rewind the 12 bytes already
        // read would be missing.
        std::fseek(f, 0, SEEK_SET);
        const std::vector<uint8_t> file = ReadToEnd(f);
        std::fclose(f);
        return WaveDecoder::Open(file);
    }
    std::fclose(f);
    if (got >= 4 && std::memcmp(head, "OggS", 4) == 0)
        return OggDecoder::Open(path);
    // An MP3 may start with a tag or straight with a frame, so there is no one signature to test;
    // whatever is left goes to mpg123 to accept or refuse.
    return Mp3Decoder::Open(path);
}

}  // namespace LumoModules
