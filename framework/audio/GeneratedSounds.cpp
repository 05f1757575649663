/*
 * Builds two kinds of sound file in memory and writes each in one go: a mono 16-bit sine tone as
 * WAV, and a four-channel tracker module. Both append header fields and samples to a byte vector
 * in file order and hand it to Save. WAV fields are little-endian, module fields big-endian, hence
 * the two helpers.
 */
#include "audio/GeneratedSounds.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/files.h"

namespace Lumo {

namespace {

// Appends the lowest bytes first: 0x1234 in 2 bytes becomes 34 12.
void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutBE16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// Closing can fail when buffered data is flushed, so its result counts too; the file is closed
// even after a short write.
bool Save(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = PlatformOpenFile(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

// The amplitude must stay within 1, or the value no longer fits the 16-bit sample.
bool WriteSineWave(const std::string& path, double frequency, double seconds, int sampleRate, double amplitude)
{
    const uint32_t frames = static_cast<uint32_t>(seconds * sampleRate);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The size after this field: 36 bytes of remaining header plus 2 per frame. One second at
    // 22050 Hz gives 44100 + 36 = 44136.
    PutLE(out, frames * 2 + 36, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);
    PutLE(out, 1, 2);
    PutLE(out, static_cast<uint32_t>(sampleRate), 4);
    PutLE(out, static_cast<uint32_t>(sampleRate) * 2, 4);
    PutLE(out, 2, 2);
    PutLE(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE(out, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        // A short fade at both ends keeps the tone free of clicks.
        const double edge = std::min(1.0, std::min(i, frames - i) / (0.01 * sampleRate));
        // The ramp lasts 10 ms, which is 220.5 frames at 22050 Hz, so frame 110 plays at about
        // half strength.
        const double value = amplitude * edge * std::sin(2.0 * M_PI * frequency * i / sampleRate);
        PutLE(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(value * 32767.0))), 2);
    }
    return Save(path, out);
}

// The parts are 1084 bytes of header, 1024 of pattern (64 rows * 4 channels * 4 bytes) and 64 of
// sample, 2172 in all. Their order is fixed by the format, which stores no offsets.
bool WriteTrackerModule(const std::string& path)
{
    constexpr int kSampleBytes = 64;
    std::vector<uint8_t> out(20, 0);  // title
    const char title[] = "lumo tune";
    std::copy(title, title + sizeof(title) - 1, out.begin());
    for (int sample = 0; sample < 31; ++sample) {
        out.insert(out.end(), 22, 0);  // name
        if (sample == 0) {
            PutBE16(out, kSampleBytes / 2);  // length in words
            out.push_back(0);                // finetune
            out.push_back(48);               // volume
            PutBE16(out, 0);                 // loop start
            PutBE16(out, kSampleBytes / 2);  // loop length: the whole sample
        } else {
            PutBE16(out, 0);
            out.push_back(0);
            out.push_back(0);
            PutBE16(out, 0);
            PutBE16(out, 1);
        }
    }
    out.push_back(1);    // one position in the song
    out.push_back(127);  // restart byte
    // The order table: all zeros, so the single position plays pattern 0.
    out.insert(out.end(), 128, 0);
    // The mark of a module with 31 samples and four channels.
    out.insert(out.end(), {'M', '.', 'K', '.'});
    // One pattern: a rising and falling figure on channel 0, every fourth row.
    const uint16_t periods[] = {428, 381, 339, 320, 285, 320, 339, 381};
    for (int row = 0; row < 64; ++row) {
        for (int channel = 0; channel < 4; ++channel) {
            if (channel == 0 && row % 4 == 0) {
                // Eight notes of four rows each fill 32 rows, so the figure is heard twice in the
                // pattern.
                const uint16_t period = periods[(row / 4) % 8];
                // The period is split over two bytes: 428 is 0x1AC and gives 01 AC.
                out.push_back(static_cast<uint8_t>((period >> 8) & 0x0F));  // sample 1: high nibble 0
                out.push_back(static_cast<uint8_t>(period));
                out.push_back(0x10);  // sample 1, no effect
                out.push_back(0);
            } else {
                out.insert(out.end(), 4, 0);
            }
        }
    }
    // The sample: one cycle of a soft sine, signed 8-bit.
    for (int i = 0; i < kSampleBytes; ++i)
        out.push_back(
            static_cast<uint8_t>(static_cast<int8_t>(std::lround(100.0 * std::sin(2.0 * M_PI * i / kSampleBytes)))));
    return Save(path, out);
}

}  // namespace Lumo
