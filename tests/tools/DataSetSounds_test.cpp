// The built set's sound effects, read by the framework's WAV reader: each decodes as
// 44.1 kHz 16-bit, stays at or below -3 dBFS, starts and ends without a click (the
// sounds the stage loops join their end to their start without one), and no two are
// the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DataSetFiles.h"
#include "audio/DSoundManager.h"
#include "platform/dsound.h"

using namespace Lumo;

namespace {

HWND const kWindow = reinterpret_cast<HWND>(0x40);

// The sounds the stage plays looping while a bomb, flush or rocket bird is loaded.
const std::set<std::string> kLooped = {"SOUND_BOMB_TR", "SOUND_FLUSH_TR", "SOUND_ROCKET_TR"};

constexpr int kRate = 44100;
constexpr int kCeiling = 23197;  // -3 dBFS of 32767

int Peak(const std::vector<int16_t>& s, size_t from, size_t to)
{
    int peak = 0;
    for (size_t i = from; i < to && i < s.size(); ++i)
        peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

}  // namespace

TEST(DataSetSounds, EverySoundDecodesBelowTheCeilingWithoutClicks)
{
    const auto sounds = LumoTest::ManifestEntries("Sound");
    ASSERT_FALSE(sounds.empty());
    DSoundManager manager(kWindow, false);
    ASSERT_TRUE(manager.HasDevice());
    std::set<std::vector<int16_t>> seen;
    int slot = 0;
    for (const auto& [id, path] : sounds) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(manager.ReadWaveFile(slot, path + ".wav"));
        IDirectSoundBuffer* buffer = manager.GetSoundBuffer(slot);
        WAVEFORMATEX format{};
        ASSERT_EQ(buffer->GetFormat(&format, sizeof(format), nullptr), DS_OK);
        EXPECT_EQ(format.nChannels, 1);
        EXPECT_EQ(format.nSamplesPerSec, static_cast<DWORD>(kRate));
        EXPECT_EQ(format.wBitsPerSample, 16);
        const uint32_t size = manager.GetSoundDataSize(slot);
        void* data = nullptr;
        DWORD locked = 0;
        ASSERT_EQ(buffer->Lock(0, size, &data, &locked, nullptr, nullptr, 0), DS_OK);
        const auto* first = static_cast<const int16_t*>(data);
        const std::vector<int16_t> s(first, first + size / 2);
        buffer->Unlock(data, locked, nullptr, 0);
        manager.UnloadSound(slot);
        slot = (slot + 1) % DSoundManager::kSoundCount;

        ASSERT_GT(s.size(), static_cast<size_t>(kRate / 20)) << "at least 50 ms";
        EXPECT_LE(s.size(), static_cast<size_t>(kRate * 5 / 2)) << "at most 2.5 s";
        const int peak = Peak(s, 0, s.size());
        EXPECT_LE(peak, kCeiling);
        EXPECT_GT(peak, kCeiling / 8) << "audible";
        if (kLooped.count(id)) {
            // The seam is no bigger a step than the sound takes anywhere inside.
            int step = 0;
            for (size_t i = 1; i < s.size(); ++i)
                step = std::max(step, std::abs(s[i] - s[i - 1]));
            EXPECT_LE(std::abs(s.front() - s.back()), step);
            EXPECT_GE(s.size(), static_cast<size_t>(kRate / 2)) << "a loop long enough not to drone";
        } else {
            // Silent ends, a fade-in of 2 ms or more and a fade-out of 10 ms or more.
            EXPECT_LE(std::abs(int(s.front())), 64);
            EXPECT_LE(std::abs(int(s.back())), 64);
            EXPECT_LE(Peak(s, 0, kRate / 1000), peak / 2) << "fade-in";
            EXPECT_LE(Peak(s, s.size() - kRate / 200, s.size()), peak / 2) << "fade-out";
        }
        EXPECT_TRUE(seen.insert(s).second) << "the same as another sound";
    }
}
