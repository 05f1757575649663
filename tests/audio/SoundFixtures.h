/*
 * Builds small sound files in memory so that tests can control their headers as well as their
 * samples. The sample makers return raw 16-bit little-endian PCM, which MakeWav wraps in RIFF
 * chunks. MakeAu puts a big-endian header before sample bytes that the caller has already encoded.
 * The file builders copy format fields without checking them, so a test can describe a malformed
 * or unsupported file. WriteFile stores the result on disk for code that needs a path.
 */
#pragma once
// Sound files made by code for the audio tests: PCM WAV files (with optional extra
// chunks) and AU files, written byte by byte.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace SoundFixtures {

// Keeps the low 16 bits and stores the low byte first: 0x1234 becomes 34 12.
inline void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}
inline void PutU32BigEndian(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}
// Copies four characters without a terminator, so tag must hold at least four.
inline void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// `frames` frames of a full-scale-ish 16-bit sine (mono), amplitude `amplitude`.
inline std::vector<uint8_t> SinePcm16(int frames, int rate = 44100, double hz = 441.0, int amplitude = 16000)
{
    std::vector<uint8_t> pcm;
    // Going through int16_t keeps the two's complement bits of negative samples: -1 is stored as
    // FF FF. The amplitude must stay within 32767 to fit.
    for (int i = 0; i < frames; ++i)
        PutU16(pcm, uint16_t(int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)))));
    return pcm;
}

// A constant 16-bit mono signal: easy to check through the mixer.
inline std::vector<uint8_t> ConstantPcm16(int frames, int16_t value)
{
    std::vector<uint8_t> pcm;
    for (int i = 0; i < frames; ++i)
        PutU16(pcm, uint16_t(value));
    return pcm;
}

struct WavOptions {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    bool withFmt = true;
    bool listChunkFirst = false;
    bool oddListChunk = false;  // the LIST chunk holds 7 bytes and is followed by its pad byte
};

inline std::vector<uint8_t> MakeWav(const std::vector<uint8_t>& pcm, const WavOptions& o = {})
{
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // With the default options, 36 is the 4 bytes of "WAVE", the 24-byte fmt chunk and the 8-byte
    // data header.
    PutU32(out, uint32_t(pcm.size() + 36));
    PutTag(out, "WAVE");
    if (o.listChunkFirst) {
        PutTag(out, "LIST");
        // The declared size leaves out the pad byte. With 7 declared, 8 bytes follow, which keeps
        // the next chunk at an even offset.
        PutU32(out, o.oddListChunk ? 7 : 6);
        out.insert(out.end(), {'I', 'N', 'F', 'O', 'x', 'y'});
        if (o.oddListChunk)
            out.insert(out.end(), {'z', 0});
    }
    if (o.withFmt) {
        PutTag(out, "fmt ");
        PutU32(out, 16);
        PutU16(out, o.formatTag);
        PutU16(out, o.channels);
        PutU32(out, o.rate);
        // Bytes per second, then bytes per frame below: the defaults give 44100 * 1 * 16 / 8 =
        // 88200 and 2.
        PutU32(out, o.rate * o.channels * o.bits / 8);
        PutU16(out, o.channels * o.bits / 8);
        PutU16(out, o.bits);
    }
    PutTag(out, "data");
    PutU32(out, uint32_t(pcm.size()));
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

inline std::vector<uint8_t> MakeAu(const std::vector<uint8_t>& samples, uint32_t encoding, uint32_t rate = 8000,
                                   uint32_t channels = 1, uint32_t declaredSize = 0xFFFFFFFEu)
{
    std::vector<uint8_t> out{'.', 's', 'n', 'd'};
    // The samples start at offset 24, after six 4-byte header fields.
    PutU32BigEndian(out, 24);
    // The default argument stands for the real sample size. Another value goes into the header as
    // given, so a test can declare a size that doesn't match the data.
    PutU32BigEndian(out, declaredSize == 0xFFFFFFFEu ? uint32_t(samples.size()) : declaredSize);
    PutU32BigEndian(out, encoding);
    PutU32BigEndian(out, rate);
    PutU32BigEndian(out, channels);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

}  // namespace SoundFixtures
