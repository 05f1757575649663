// The data set's music read back the way the game reads it: every song through the
// effects' Ogg decoder (long enough, headroom kept, no seam where it loops), and the
// tracker module through the music back-end and its run-time module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/BassMusicInterface.h"
#include "audio/DSoundManager.h"
#include "platform/dsound.h"
#include "platform/mixer.h"

using namespace Lumo;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;

// The songs' names as the game adds them, without extension for the effects' loader.
const char* const kSongs[] = {"menu", "music1", "music2", "music3", "music4", "music5", "music6"};

class MusicSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The game names its data relative to its working folder, the program's own.
        previous = fs::current_path();
        fs::current_path(LUMO_DATASET_DIR);
    }
    void TearDown() override { fs::current_path(previous); }

    fs::path previous;
};

// Interleaved 16-bit stereo frames of the song, decoded into sound slot 0.
std::vector<int16_t> Decode(const char* song)
{
    DSoundManager sounds(reinterpret_cast<HWND>(0x40), false);
    sounds.SetCacheFolder("");
    std::vector<int16_t> pcm;
    if (!sounds.LoadSoundSlot(0, std::string("data/sound/") + song))
        return pcm;
    void* data = nullptr;
    DWORD size = sounds.GetSoundDataSize(0);
    if (sounds.GetSoundBuffer(0)->Lock(0, size, &data, &size, nullptr, nullptr, 0) != DS_OK)
        return pcm;
    pcm.assign(static_cast<int16_t*>(data), static_cast<int16_t*>(data) + size / 2);
    sounds.GetSoundBuffer(0)->Unlock(data, size, nullptr, 0);
    return pcm;
}

double Rms(const std::vector<int16_t>& pcm, size_t from, size_t count)
{
    double sum = 0;
    for (size_t i = from; i < from + count; ++i)
        sum += double(pcm[i]) * pcm[i];
    return std::sqrt(sum / double(std::max<size_t>(count, 1)));
}

}  // namespace

TEST_F(MusicSetTest, SongsDecodeLongerThanAMinuteWithHeadroom)
{
    const int ceiling = int(32767 * std::pow(10.0, -1.0 / 20.0));  // -1 dBFS
    for (const char* song : kSongs) {
        const std::vector<int16_t> pcm = Decode(song);
        ASSERT_FALSE(pcm.empty()) << song;
        EXPECT_GT(double(pcm.size() / 2) / kRate, 60.0) << song;
        int peak = 0;
        for (int16_t v : pcm)
            peak = std::max(peak, std::abs(int(v)));
        EXPECT_LT(peak, ceiling) << song;
        EXPECT_GT(Rms(pcm, 0, pcm.size()), 1000.0) << song << " is all but silent";
    }
}

// Played in a loop, the last frame is followed by the first. Where the song's end was
// not wrapped onto its start, that step is a click far larger than any step of the
// music around it, and the loudness drops or jumps across the wrap.
TEST_F(MusicSetTest, SongsLoopWithoutASeam)
{
    const size_t window = kRate / 50;  // 20 ms either side for steps, four times that for loudness
    for (const char* song : kSongs) {
        const std::vector<int16_t> pcm = Decode(song);
        ASSERT_GT(pcm.size(), 4 * window) << song;
        const size_t frames = pcm.size() / 2;
        for (size_t channel = 0; channel < 2; ++channel) {
            auto at = [&](size_t frame) { return int(pcm[(frame % frames) * 2 + channel]); };
            int largestStep = 0;
            for (size_t f = frames - window; f < frames + window; ++f)
                if (f != frames - 1)
                    largestStep = std::max(largestStep, std::abs(at(f + 1) - at(f)));
            const int seamStep = std::abs(at(0) - at(frames - 1));
            EXPECT_LE(seamStep, largestStep) << song << " clicks where it loops";
        }
        const size_t span = 2 * kRate / 5 * 2;  // 0.4 s of frames, in samples
        const double before = Rms(pcm, pcm.size() - span, span), after = Rms(pcm, 0, span);
        EXPECT_LT(std::max(before, after) / std::max(std::min(before, after), 1.0), 4.0)
            << song << " changes loudness where it loops: " << before << " then " << after;
    }
}

TEST_F(MusicSetTest, TrackerModulePlaysThroughTheMusicBackEndFromEveryPart)
{
    // The module's own header: the pattern count and the length of the order list.
    std::ifstream file("data/sound/music.mo3", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    ASSERT_GT(bytes.size(), 80u);
    const int orders = bytes[64] | (bytes[65] << 8);
    const int patterns = bytes[70] | (bytes[71] << 8);
    EXPECT_GT(patterns, 1);

    BassMusicInterface music(nullptr);
    ASSERT_TRUE(music.AddSong(7, "data/sound/music.mo3"));
    for (int order : {0, orders / 2, orders - 1}) {
        music.StartSong(7, order, false);
        std::vector<int16_t> mix(size_t(kRate) * 2);
        PlatformTestRenderAudio(mix.data(), kRate);
        EXPECT_GT(Rms(mix, 0, mix.size()), 500.0) << "order " << order;
        EXPECT_TRUE(music.IsSongPlaying(7));
    }
    music.HaltAllSongs();
}
