// Loading sound ids from WAV, Ogg Vorbis and AU files, and the cache of decoded sounds.
#include <tremor/ivorbisfile.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Debug.h"
#include "audio/DSoundManager.h"
#include "audio/FmodInstance.h"
#include "audio/SoundCache.h"
#include "platform/dsound.h"
#include "platform/files.h"
#include "resources/PakFile.h"

namespace Lumo {

namespace {

// Closes the pack file on every path out.
struct PakFileCloser {
    // A loader that closes the file early sets this to null, so it is not closed twice.
    PakHandle* file;
    ~PakFileCloser()
    {
        if (file)
            PakClose(file);
    }
};

// True only when every byte was read; a short read counts as failure.
bool ReadBytes(PakHandle* file, void* data, size_t size) { return PakRead(data, 1, size, file) == size; }

// Little-endian, whatever the machine's own order; the value is untouched when the read fails.
bool ReadU16(PakHandle* file, uint16_t* value)
{
    uint8_t b[2];
    if (!ReadBytes(file, b, 2))
        return false;
    *value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool ReadU32(PakHandle* file, uint32_t* value)
{
    uint8_t b[4];
    if (!ReadBytes(file, b, 4))
        return false;
    *value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

// AU headers store their numbers high byte first.
bool ReadU32BigEndian(PakHandle* file, uint32_t* value)
{
    uint8_t b[4];
    if (!ReadBytes(file, b, 4))
        return false;
    *value = (static_cast<uint32_t>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    return true;
}

// Bytes from the current position to the end of the file.
uint32_t RemainingBytes(PakHandle* file)
{
    // Seeks to the end to measure and then back, so the caller's position is kept. Any failure to
    // measure gives 0, which makes a data chunk that claims any bytes look too long.
    const int here = PakTell(file);
    if (here < 0 || PakSeek(file, 0, SEEK_END) != 0)
        return 0;
    const int end = PakTell(file);
    PakSeek(file, here, SEEK_SET);
    return end > here ? static_cast<uint32_t>(end - here) : 0;
}

void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// The tag must have at least four characters; exactly four are written.
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The standard G.711 expansion of an 8-bit mu-law code.
int16_t MuLawToLinear(uint8_t code)
{
    // Codes are stored inverted: 0xFF becomes 0 and gives 0x84 - 0x84 = 0, silence. Code 0x00
    // becomes 0xFF, so t is 252 shifted left by 7 = 32256, and the sign bit makes it 132 - 32256 =
    // -32124.
    const uint8_t u = static_cast<uint8_t>(~code);
    int32_t t = ((u & 0x0F) << 3) + 0x84;
    t <<= (u & 0x70) >> 4;
    return static_cast<int16_t>((u & 0x80) ? 0x84 - t : t - 0x84);
}

// This and the next three functions let the Vorbis decoder read from a pack file; the source
// pointer is the PakHandle given to ov_open_callbacks.
size_t OggRead(void* buffer, size_t size, size_t count, void* source)
{
    return PakRead(buffer, size, count, static_cast<PakHandle*>(source));
}

int OggSeekFromPak(void* source, ogg_int64_t offset, int whence)
{
    if (source == nullptr)
        return -1;
    // Going through 32 bits keeps small negative offsets, as used with SEEK_END: -1 becomes
    // 0xFFFFFFFF and then -1 again.
    return PakSeek(static_cast<PakHandle*>(source), static_cast<int>(static_cast<uint32_t>(offset)), whence);
}

// Called by ov_clear, which is how LoadOgg closes its file after a successful open.
int OggClose(void* source) { return PakClose(static_cast<PakHandle*>(source)); }

long OggTell(void* source) { return PakTell(static_cast<PakHandle*>(source)); }

// The extra cache chunk holding the source's size, so that a replaced file of the same
// time is noticed too. Readers that do not know it skip it.
constexpr char kSizeChunk[] = "dsz ";

}  // namespace

std::string SoundCachePath(const std::string& cacheFolder, const std::string& name)
{
    // The length test comes before the indexing, so name[0] and name[1] exist.
    if (cacheFolder.empty() || name.size() <= 2 || name[0] == '\\' || name[0] == '/' || name[1] == ':')
        return {};
    // A name that climbs out of the cache folder is never cached.
    size_t start = 0;
    // Compares one path component at a time with "..": "music/../x" is refused, while "a..b"
    // passes because the whole component has to match.
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return {};
        start = end + 1;
    }
    // "cache/" and "music/intro" give "cache/music/intro.wav"; the folder must bring its own
    // separator.
    return cacheFolder + name + ".wav";
}

// Time and size are zeroed first and stay zero on failure. The cache relies on this: for a source
// not found as a file, zeros are recorded, and they match for as long as it is still not found.
bool GetFileWriteTime(const std::string& fileName, FILETIME* time, uint64_t* size)
{
    *time = FILETIME{};
    if (size)
        *size = 0;
    // The search call expands wildcards and would answer for some other file.
    if (fileName.find_first_of("*?") != std::string::npos)
        return false;
    WIN32_FIND_DATAA data{};
    HANDLE search = FindFirstFileA(fileName.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    *time = data.ftLastWriteTime;
    // The size comes in two 32-bit halves.
    if (size)
        *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

namespace {

// The shape of a PCM WAV file, read up to its "data" chunk.
struct WaveLayout {
    // The defaults stand when no "fmt " chunk comes before the data.
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint32_t rate = 22050;
    // XORed over every data byte; 0 changes nothing, so an ordinary WAV goes through the same path
    // as a cache file.
    uint8_t key = 0;
    // In bytes, and already checked against what is left in the file.
    uint32_t dataSize = 0;
    bool dependency = false;  // a "dep " chunk named the source and it has not changed
};

// Reads the chunks before "data" and leaves the file at the data. False for a file that
// is no PCM WAV, is damaged, or is a cache file whose source changed since.
bool ReadWaveLayout(PakHandle* file, WaveLayout* layout)
{
    char tag[4];
    uint32_t size = 0;
    if (!ReadBytes(file, tag, 4) || std::memcmp(tag, "RIFF", 4) != 0 || !ReadU32(file, &size) ||
        !ReadBytes(file, tag, 4) || std::memcmp(tag, "WAVE", 4) != 0)
        return false;
    // Walks the chunks until "data" is found. Running out of file first means there is no sound,
    // and the answer is false.
    while (ReadBytes(file, tag, 4)) {
        uint32_t chunkSize = 0;
        if (!ReadU32(file, &chunkSize))
            return false;
        const int position = PakTell(file);
        // Where the chunk ends, and where the next one starts: an odd-sized chunk is
        // followed by a pad byte, except the cache's own "dep " and "xor " chunks, which
        // the cache files written here have always followed directly with the next
        // chunk. A chunk reaching past what a file position can hold is a damaged file.
        if (position < 0 || chunkSize >= 0x7FFFFFFFu - static_cast<uint32_t>(position))
            return false;
        // The check above keeps this at 0x7FFFFFFE or less, so adding the pad byte cannot
        // overflow.
        const int end = position + static_cast<int>(chunkSize);
        // An odd chunk of 5 bytes at position 20 ends at 25, and the next begins at 26; a "dep "
        // chunk of the same size is followed at 25.
        const bool padded =
            (chunkSize & 1) != 0 && std::memcmp(tag, "dep ", 4) != 0 && std::memcmp(tag, "xor ", 4) != 0;
        const int next = end + (padded ? 1 : 0);
        if (std::memcmp(tag, "fmt ", 4) == 0) {
            uint16_t formatTag = 0, blockAlign = 0;
            // Read only to move on to the bit depth behind it; the byte rate and block size are
            // not checked.
            uint32_t bytesPerSecond = 0;
            if (!ReadU16(file, &formatTag) || !ReadU16(file, &layout->channels) || !ReadU32(file, &layout->rate) ||
                !ReadU32(file, &bytesPerSecond) || !ReadU16(file, &blockAlign) || !ReadU16(file, &layout->bits))
                return false;
            if (formatTag != WAVE_FORMAT_PCM)
                return false;
        } else if (std::memcmp(tag, "dep ", 4) == 0) {
            // The chunk holds a 16-bit name length, the name, and the low and high halves of the
            // source's write time, as WriteSoundCache lays them out.
            uint16_t length = 0;
            if (!ReadU16(file, &length))
                return false;
            char name[256];
            // At most 255 bytes are taken, so the name always fits the buffer.
            const size_t wanted = length > 255 ? 255 : length;
            const size_t got = PakRead(name, 1, wanted, file);
            uint32_t low = 0, high = 0;
            if (!ReadU32(file, &low) || !ReadU32(file, &high))
                return false;
            FILETIME now{};
            // The result is not looked at: a missing source leaves the time at zero, which differs
            // from any real time recorded earlier, and the cache file is then refused.
            GetFileWriteTime(std::string(name, got), &now);
            if (now.dwLowDateTime != low || now.dwHighDateTime != high)
                return false;  // the source changed since the cache was written
            uint64_t sourceSize = 0;
            // The size chunk, when present, follows directly and belongs to this name.
            const int after = PakTell(file);
            char nextTag[4];
            uint32_t nextSize = 0, sizeLow = 0, sizeHigh = 0;
            // Starts from the end of the "dep " chunk. If any of these reads or comparisons fails
            // there is no size chunk, and the write time alone decides.
            if (PakSeek(file, end, SEEK_SET) == 0 && ReadBytes(file, nextTag, 4) &&
                std::memcmp(nextTag, kSizeChunk, 4) == 0 && ReadU32(file, &nextSize) && nextSize == 8 &&
                ReadU32(file, &sizeLow) && ReadU32(file, &sizeHigh)) {
                FILETIME unused{};
                GetFileWriteTime(std::string(name, got), &unused, &sourceSize);
                if (sourceSize != ((static_cast<uint64_t>(sizeHigh) << 32) | sizeLow))
                    return false;
            }
            PakSeek(file, after, SEEK_SET);
            // Set only after the time, and the size when recorded, have matched.
            layout->dependency = true;
        } else if (std::memcmp(tag, "xor ", 4) == 0) {
            // Has to come before "data", because reading stops there; WriteSoundCache keeps that
            // order.
            if (!ReadBytes(file, &layout->key, 1))
                return false;
        } else if (std::memcmp(tag, "data", 4) == 0) {
            // A size beyond the end of the file is a damaged file: never allocate for it.
            if (chunkSize > RemainingBytes(file))
                return false;
            // Returns without seeking, so the file stands at the first data byte for the caller.
            layout->dataSize = chunkSize;
            return true;
        }
        // Moves by absolute position, so it does not matter how much of a chunk was read. Unknown
        // chunks, and the size chunk, are passed over here.
        if (PakSeek(file, next, SEEK_SET) != 0)
            return false;
    }
    return false;
}

}  // namespace

// Serves both source files and cache files; programFile selects the second kind. On success the
// PCM is in the sound buffer of this id.
bool DSoundManager::ReadWaveFile(int32_t id, const std::string& fileName, bool programFile)
{
    PakFileCloser file{programFile ? PakOpenProgramFile(fileName.c_str(), "rb") : PakOpen(fileName.c_str(), "rb")};
    if (!file.file)
        return false;
    WaveLayout layout;
    // A cache file counts only when it names its source, so that it can be refreshed.
    if (!ReadWaveLayout(file.file, &layout) || (programFile && !layout.dependency) ||
        !CreateSoundBuffer(id, layout.channels, layout.rate, layout.bits, layout.dataSize))
        return false;
    IDirectSoundBuffer* buffer = sounds[id].buffer;
    void* memory = nullptr;
    DWORD locked = 0;
    if (buffer->Lock(0, layout.dataSize, &memory, &locked, nullptr, nullptr, 0) != DS_OK)
        return false;
    // A short read is remembered and not returned at once, because the locked buffer must be
    // unlocked first.
    const bool complete = ReadBytes(file.file, memory, layout.dataSize);
    PakClose(file.file);
    // Keeps the closer from closing the handle again.
    file.file = nullptr;
    auto* bytes = static_cast<uint8_t*>(memory);
    for (uint32_t i = 0; i < layout.dataSize; ++i)
        bytes[i] ^= layout.key;
    return buffer->Unlock(memory, locked, nullptr, 0) == DS_OK && complete;
}

// The same reading as ReadWaveFile, but into a byte vector. False sends the caller back to the
// source; the struct may be partly filled by then and should not be used.
bool ReadSoundCache(const std::string& cachePath, CachedSound* sound)
{
    PakFileCloser file{PakOpenProgramFile(cachePath.c_str(), "rb")};
    if (!file.file)
        return false;
    WaveLayout layout;
    if (!ReadWaveLayout(file.file, &layout) || !layout.dependency)
        return false;
    sound->channels = layout.channels;
    sound->rate = layout.rate;
    sound->bits = layout.bits;
    // The size cannot exceed the file's remaining bytes, so a damaged header does not cause a huge
    // allocation.
    sound->data.resize(layout.dataSize);
    if (!ReadBytes(file.file, sound->data.data(), layout.dataSize))
        return false;
    for (uint8_t& byte : sound->data)
        byte ^= layout.key;
    return true;
}

// Saves the PCM of a loaded sound, taking the format from its buffer. The folder must already
// exist, since the file is simply opened for writing.
bool DSoundManager::WriteCachedWave(const std::string& cachePath, int32_t id, const std::string& sourceFileName)
{
    // The cast lets one comparison catch negative ids too: -1 becomes 4294967295.
    if (cachePath.empty() || static_cast<uint32_t>(id) >= static_cast<uint32_t>(kSoundCount))
        return false;
    IDirectSoundBuffer* buffer = sounds[id].buffer;
    if (buffer == nullptr)
        return false;
    WAVEFORMATEX format{};
    if (buffer->GetFormat(&format, sizeof(format), nullptr) != DS_OK)
        return false;
    const uint32_t dataSize = sounds[id].dataSize;
    void* memory = nullptr;
    DWORD locked = 0;
    if (buffer->Lock(0, dataSize, &memory, &locked, nullptr, nullptr, 0) != DS_OK)
        return false;
    const bool written = WriteSoundCache(cachePath, format.nChannels, format.nSamplesPerSec, format.wBitsPerSample,
                                         static_cast<const uint8_t*>(memory), dataSize, sourceFileName);
    // Unlocks even when writing failed; both have to succeed.
    return buffer->Unlock(memory, locked, nullptr, 0) == DS_OK && written;
}

// Writes a WAV header with the extra chunks in the order ReadWaveLayout needs, then the data XORed
// with the cache key. The caller's data is not changed.
bool WriteSoundCache(const std::string& cachePath, uint16_t channels, uint32_t rate, uint16_t bits, const uint8_t* data,
                     uint32_t dataSize, const std::string& sourceFileName)
{
    if (cachePath.empty())
        return false;
    FILE* out = PlatformOpenFile(cachePath.c_str(), "wb");
    if (!out)
        return false;
    const uint32_t blockAlign = channels * bits / 8u;
    FILETIME time{};
    uint64_t sourceSize = 0;
    // A source that is not found leaves zeros here, which are recorded like any other time and
    // size.
    GetFileWriteTime(sourceFileName, &time, &sourceSize);
    // The length is stored in 16 bits, so the name must not be longer than they can count.
    const std::string name = sourceFileName.substr(0, 0xFFFF);
    std::vector<uint8_t> header;
    PutTag(header, "RIFF");
    PutU32(header, dataSize + 36);
    PutTag(header, "WAVE");
    PutTag(header, "fmt ");
    PutU32(header, 16);
    PutU16(header, WAVE_FORMAT_PCM);
    PutU16(header, channels);
    PutU32(header, rate);
    PutU32(header, rate * blockAlign);
    PutU16(header, blockAlign);
    PutU16(header, bits);
    PutTag(header, "dep ");
    // Two bytes of length and eight of time are added to the name: "music.ogg" has 9 characters
    // and gives 19. No pad byte follows an odd size, as the reader expects.
    PutU32(header, static_cast<uint32_t>(name.size()) + 10);
    PutU16(header, static_cast<uint32_t>(name.size()));
    header.insert(header.end(), name.begin(), name.end());
    PutU32(header, time.dwLowDateTime);
    PutU32(header, time.dwHighDateTime);
    // Must come directly after "dep ", the only place where the reader looks for it.
    PutTag(header, kSizeChunk);
    PutU32(header, 8);
    PutU32(header, static_cast<uint32_t>(sourceSize));
    PutU32(header, static_cast<uint32_t>(sourceSize >> 32));
    PutTag(header, "xor ");
    PutU32(header, 1);
    header.push_back(DSoundManager::kCacheKey);
    PutTag(header, "data");
    PutU32(header, dataSize);
    bool written = std::fwrite(header.data(), 1, header.size(), out) == header.size();
    // The data goes out scrambled, a block at a time.
    uint8_t block[4096];
    // Stops at the first failed write. 10000 bytes go out as 4096, 4096 and 1808.
    for (uint32_t at = 0; at < dataSize && written; at += sizeof(block)) {
        const uint32_t count = std::min<uint32_t>(sizeof(block), dataSize - at);
        for (uint32_t i = 0; i < count; ++i)
            block[i] = data[at + i] ^ DSoundManager::kCacheKey;
        written = std::fwrite(block, 1, count, out) == count;
    }
    // fclose stands first so that it runs even after a failed write, and an error while flushing
    // counts as failure.
    written = std::fclose(out) == 0 && written;
    // The path is resolved again because std::remove does not go through the platform layer that
    // opened the file.
    if (!written)
        std::remove(PlatformResolvePath(cachePath.c_str()).c_str());  // never leave a cut cache file behind
    return written;
}

bool DSoundManager::LoadWithFmod(int32_t id, const std::string& fileName)
{
    // Borrows the shared library without a reference, so it works only while another holder keeps
    // it loaded.
    FMOD_INSTANCE* fmod = GetFmodInstance();
    if (!useFmod || fmod == nullptr)
        return false;
    void* sample = fmod->FSOUND_Sample_Load(-1, fileName.c_str(), 0, 0, 0);
    if (sample == nullptr)
        return false;
    const unsigned mode = fmod->FSOUND_Sample_GetMode(sample);
    const uint16_t channelCount = (mode & kFsoundMono) ? 1 : 2;
    const uint16_t bits = (mode & kFsound8Bits) ? 8 : 16;
    int rate = 0;
    fmod->FSOUND_Sample_GetDefaults(sample, &rate, nullptr, nullptr, nullptr);
    // Multiplied in 64 bits, so a long sample cannot wrap round and slip under the limit of
    // 0x10000000 bytes (256 MiB) below.
    const uint64_t dataSize = uint64_t(fmod->FSOUND_Sample_GetLength(sample)) * (channelCount * bits / 8u);
    if (rate <= 0 || dataSize > 0x10000000u ||
        !CreateSoundBuffer(id, channelCount, static_cast<uint32_t>(rate), bits, static_cast<uint32_t>(dataSize))) {
        fmod->FSOUND_Sample_Free(sample);
        return false;
    }
    IDirectSoundBuffer* buffer = sounds[id].buffer;
    void* memory = nullptr;
    DWORD locked = 0;
    if (buffer->Lock(0, static_cast<DWORD>(dataSize), &memory, &locked, nullptr, nullptr, 0) == DS_OK) {
        void* ptr1 = nullptr;
        void* ptr2 = nullptr;
        unsigned len1 = 0, len2 = 0;
        if (fmod->FSOUND_Sample_Lock(sample, 0, static_cast<int>(dataSize), &ptr1, &ptr2, &len1, &len2)) {
            // Bounded by both locks, since either side may give less than was asked for.
            std::memcpy(memory, ptr1, std::min<size_t>(len1, locked));
            fmod->FSOUND_Sample_Unlock(sample, ptr1, ptr2, len1, len2);
        }
        buffer->Unlock(memory, locked, nullptr, 0);
    }
    // The sound lives on in its own buffer; the library's sample was only needed for decoding.
    fmod->FSOUND_Sample_Free(sample);
    return true;
}

// Decodes the whole file into the sound buffer at load time. It succeeds only when every expected
// byte was decoded.
bool DSoundManager::LoadOgg(int32_t id, const std::string& fileName)
{
    PakHandle* file = PakOpen(fileName.c_str(), "rb");
    if (!file)
        return false;
    OggVorbis_File vorbis;
    ov_callbacks callbacks{&OggRead, &OggSeekFromPak, &OggClose, &OggTell};
    // A failed open leaves the file with the caller, which closes it here. After success the
    // decoder owns it, and ov_clear closes it through OggClose.
    if (ov_open_callbacks(file, &vorbis, nullptr, 0, callbacks) < 0) {
        PakClose(file);
        return false;
    }
    bool ok = false;
    vorbis_info* info = ov_info(&vorbis, -1);
    const ogg_int64_t samples = ov_pcm_total(&vorbis, -1);
    if (info && info->channels >= 1 && info->channels <= 2 && samples > 0) {
        // The decoder delivers 16-bit samples, so each channel takes 2 bytes.
        const uint32_t blockAlign = static_cast<uint32_t>(info->channels) * 2;
        // Divides the limit instead of multiplying the count, so nothing can overflow: stereo
        // allows 0x10000000 / 4 = 67108864 frames.
        if (samples <= 0x10000000 / blockAlign) {
            const uint32_t dataSize = static_cast<uint32_t>(samples) * blockAlign;
            if (CreateSoundBuffer(id, static_cast<uint16_t>(info->channels), static_cast<uint32_t>(info->rate), 16,
                                  dataSize)) {
                IDirectSoundBuffer* buffer = sounds[id].buffer;
                void* memory = nullptr;
                DWORD locked = 0;
                if (buffer->Lock(0, dataSize, &memory, &locked, nullptr, nullptr, 0) == DS_OK) {
                    char* out = static_cast<char*>(memory);
                    uint32_t filled = 0;
                    int section = 0;
                    // One call may return less than was asked for, so it is repeated until the
                    // buffer is full. Zero means the end of the stream and a negative value an
                    // error; both leave the buffer short and make ok false.
                    while (filled < dataSize) {
                        const uint32_t wanted = dataSize - filled;
                        const long got =
                            ov_read(&vorbis, out + filled, wanted > 0x10000 ? 0x10000 : int(wanted), &section);
                        if (got <= 0)
                            break;
                        filled += static_cast<uint32_t>(got);
                    }
                    ok = buffer->Unlock(memory, locked, nullptr, 0) == DS_OK && filled == dataSize;
                }
            }
        }
    }
    ov_clear(&vorbis);
    return ok;
}

// Accepts encoding 1, 8-bit mu-law, which is expanded to 16 bits, and encoding 2, signed 8-bit
// PCM, which is made unsigned for the buffer.
bool DSoundManager::LoadAu(int32_t id, const std::string& fileName)
{
    PakFileCloser file{PakOpen(fileName.c_str(), "rb")};
    if (!file.file)
        return false;
    char magic[4];
    uint32_t offset = 0, dataSize = 0, encoding = 0, rate = 0, channelCount = 0;
    if (!ReadBytes(file.file, magic, 4) || std::memcmp(magic, ".snd", 4) != 0 ||
        !ReadU32BigEndian(file.file, &offset) || !ReadU32BigEndian(file.file, &dataSize) ||
        !ReadU32BigEndian(file.file, &encoding) || !ReadU32BigEndian(file.file, &rate) ||
        !ReadU32BigEndian(file.file, &channelCount))
        return false;
    if (encoding != 1 && encoding != 2)
        return false;
    // The header gives the offset of the data, so any text between the two is skipped. The limit
    // keeps the cast to int from turning negative.
    if (channelCount < 1 || channelCount > 2 || offset > 0x7FFFFFFF || PakSeek(file.file, int(offset), SEEK_SET) != 0)
        return false;
    // The size may be unknown (all ones) or larger than the file: the data runs to the end.
    const uint32_t remaining = RemainingBytes(file.file);
    if (dataSize > remaining)
        dataSize = remaining;
    const uint16_t bits = encoding == 1 ? 16 : 8;
    // Mu-law doubles in size: 1000 bytes of input need 2000. The product fits 32 bits, because the
    // remaining size of a file is below 0x80000000.
    const uint32_t bufferSize = dataSize * (bits / 8);
    if (!CreateSoundBuffer(id, static_cast<uint16_t>(channelCount), rate, bits, bufferSize))
        return false;
    IDirectSoundBuffer* buffer = sounds[id].buffer;
    void* memory = nullptr;
    DWORD locked = 0;
    if (buffer->Lock(0, bufferSize, &memory, &locked, nullptr, nullptr, 0) != DS_OK)
        return false;
    auto* bytes = static_cast<uint8_t*>(memory);
    // mu-law input sits in the upper half so it expands in place from the front.
    uint8_t* input = encoding == 1 ? bytes + dataSize : bytes;
    // Reads straight into the sound buffer, so no second block of memory is needed.
    const bool complete = ReadBytes(file.file, input, dataSize);
    PakClose(file.file);
    file.file = nullptr;
    if (encoding == 2) {
        for (uint32_t i = 0; i < dataSize; ++i)
            bytes[i] ^= 0x80;
    } else {
        // Writing never overtakes reading. With 4 input bytes at positions 4 to 7, the step for i
        // = 2 reads 6 and writes 4 and 5, and the last one reads 7 before it writes 6 and 7.
        for (uint32_t i = 0; i < dataSize; ++i) {
            const uint16_t sample = static_cast<uint16_t>(MuLawToLinear(input[i]));
            bytes[i * 2] = static_cast<uint8_t>(sample);
            bytes[i * 2 + 1] = static_cast<uint8_t>(sample >> 8);
        }
    }
    // A file cut short still gets its buffer unlocked, but the load reports failure.
    return buffer->Unlock(memory, locked, nullptr, 0) == DS_OK && complete;
}

}  // namespace Lumo
