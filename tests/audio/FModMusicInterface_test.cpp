// The FMOD back-end and the sound manager's FMOD path over the run-time FMOD module.
#include "audio/FModMusicInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "SoundFixtures.h"
#include "audio/DSoundManager.h"
#include "audio/FmodInstance.h"
#include "audio/GeneratedSounds.h"
#include "platform/mixer.h"
#include "platform/testing.h"

using namespace Lumo;
using namespace SoundFixtures;
namespace fs = std::filesystem;

namespace {

int Peak(int frames)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    PlatformTestRenderAudio(out.data(), frames);
    int peak = 0;
    for (int16_t v : out)
        peak = std::max(peak, std::abs(int(v)));
    return peak;
}

class FmodTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("lumo-fmod-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "cache");
        // As in the application: the sound manager starts FMOD, then the player is made.
        sounds = std::make_unique<DSoundManager>(reinterpret_cast<HWND>(0x40), true);
        sounds->SetCacheFolder((folder / "cache").string() + "/");
        music = std::make_unique<FModMusicInterface>();
        music->SetCacheFolder((folder / "cache").string() + "/");
    }
    void TearDown() override
    {
        music.reset();
        sounds.reset();
        EXPECT_EQ(GetFmodInstance(), nullptr);
        fs::current_path(fs::temp_directory_path());  // a test may work inside the folder
        fs::remove_all(folder);
    }
    std::string Path(const char* name) const { return (folder / name).string(); }
    double Volume(int id)
    {
        FModSong song;
        EXPECT_TRUE(music->GetSong(id, &song));
        return song.volume;
    }

    fs::path folder;
    std::unique_ptr<DSoundManager> sounds;
    std::unique_ptr<FModMusicInterface> music;
};

}  // namespace

TEST_F(FmodTest, TrackerSongPlaysFadesAndStops)
{
    ASSERT_TRUE(WriteTrackerModule(Path("music.mo3")));
    ASSERT_TRUE(music->AddSong(7, Path("music.mo3")));
    EXPECT_FALSE(music->AddSong(8, Path("missing.mod")));
    music->StartSong(7, 0, false);
    EXPECT_TRUE(music->IsSongPlaying(7));
    EXPECT_GT(Peak(4410), 500);
    music->PauseSong(7);
    EXPECT_FALSE(music->IsSongPlaying(7));
    EXPECT_EQ(Peak(100), 0);
    music->ResumeSong(7);
    // A fade-out with stop from 0.5 by 0.25: silent after two ticks, stopped on the third.
    music->SetSongGain(7, 0.5);
    music->FadeSongOut(7, true, 0.25);
    music->StepFades();
    music->StepFades();
    EXPECT_DOUBLE_EQ(Volume(7), 0.0);
    EXPECT_TRUE(music->IsSongPlaying(7));
    music->StepFades();
    EXPECT_FALSE(music->IsSongPlaying(7));
    // Full volume is unity: a module set to the top of any scale plays no louder.
    music->StartSong(7, 0, false);
    const int full = Peak(4410);
    FModSong top;
    ASSERT_TRUE(music->GetSong(7, &top));
    music->StartSong(7, 0, false);
    GetFmodInstance()->FMUSIC_SetMasterVolume(top.module, 256);
    EXPECT_EQ(Peak(4410), full);
    music->HaltSong(7);
    // Unlike the BASS back-end, a fade-out starts even from silence.
    music->FadeSongOut(7, false, 0.1);
    FModSong song;
    ASSERT_TRUE(music->GetSong(7, &song));
    EXPECT_DOUBLE_EQ(song.step, -0.1);
}

TEST_F(FmodTest, SampleSongsDecodeOnceThroughTheirCache)
{
    // Only relative names are cached, as by the sound manager.
    fs::current_path(folder);
    fs::create_directories("music");
    WriteSineWave("music/theme.wav", 441.0, 0.25, 22050, 0.5);
    // The module tells formats by content; a WAV under the .ogg name stands in for Ogg.
    fs::rename("music/theme.wav", "music/theme.ogg");
    ASSERT_TRUE(music->AddSampleSong(1, "music/theme", true));
    const fs::path cache = folder / "cache" / "music" / "theme.wav";
    ASSERT_TRUE(fs::exists(cache));
    EXPECT_EQ(sounds->CachePathFor("music/theme"), cache.string());
    // One cache for both: the sound manager reads the file the player wrote.
    ASSERT_TRUE(sounds->ReadWaveFile(0, cache.string(), true));
    EXPECT_EQ(sounds->GetSoundDataSize(0), 5512u * 2);
    // A source of the same size and time with other bytes (half as loud) is not decoded
    // again: the cache's sound plays.
    const auto sourceTime = fs::last_write_time("music/theme.ogg");
    WriteSineWave("music/theme.ogg", 441.0, 0.25, 22050, 0.25);
    fs::last_write_time("music/theme.ogg", sourceTime);
    ASSERT_TRUE(music->AddSampleSong(2, "music/theme", false));

    music->StartSong(2, 0, false);
    EXPECT_TRUE(music->IsSongPlaying(2));
    // Full song volume is unity: the sine's amplitude of a half reaches the mix whole.
    EXPECT_NEAR(Peak(2000), 16383, 300);
    Peak(10000);                            // 5512 frames at 22050 Hz last 11024 frames of the mix
    EXPECT_FALSE(music->IsSongPlaying(2));  // played once
    music->StartSong(1, 0, false);
    Peak(15000);
    EXPECT_TRUE(music->IsSongPlaying(1));  // loops
    music->SetOverallVolume(0.0);
    EXPECT_EQ(Peak(100), 0);
    EXPECT_FALSE(music->AddSampleSong(3, Path("absent"), false));
}

TEST_F(FmodTest, SampleCacheIsKeyedByTheWholeNameAndRefreshed)
{
    fs::current_path(folder);
    auto source = [](const char* name, double seconds) {
        fs::create_directories(fs::path(name).parent_path());
        ASSERT_TRUE(WriteSineWave(name, 441.0, seconds, 22050));
        fs::rename(name, fs::path(name).replace_extension(".ogg"));
    };
    auto length = [&](int id) {
        FModSong song;
        EXPECT_TRUE(music->GetSong(id, &song));
        return GetFmodInstance()->FSOUND_Sample_GetLength(song.sample);
    };
    source("a/theme.wav", 0.1);
    source("b/theme.wav", 0.2);
    ASSERT_TRUE(music->AddSampleSong(1, "a/theme", false));
    ASSERT_TRUE(music->AddSampleSong(2, "b/theme", false));
    EXPECT_EQ(length(1), 2205u);
    EXPECT_EQ(length(2), 4410u);  // not a/theme's sound from a cache of the same base name

    // A source that changed is decoded again and replaces its cache; the id's old sample
    // is freed when the new one takes its place.
    FModSong old;
    ASSERT_TRUE(music->GetSong(1, &old));
    source("a/theme.wav", 0.3);
    fs::last_write_time("a/theme.ogg", fs::last_write_time("a/theme.ogg") + std::chrono::seconds(5));
    ASSERT_TRUE(music->AddSampleSong(1, "a/theme", false));
    EXPECT_EQ(length(1), 6615u);
    EXPECT_EQ(GetFmodInstance()->FSOUND_Sample_GetLength(old.sample), 0u);
    ASSERT_TRUE(sounds->LoadSoundSlot(0, "b/theme"));  // the sound manager takes the player's cache
    EXPECT_EQ(sounds->GetSoundDataSize(0), 4410u * 2);
}

TEST_F(FmodTest, IntroAndLoopJoinOnlyAlike)
{
    WriteSineWave(Path("intro.wav"), 441.0, 0.1, 22050);
    WriteSineWave(Path("loop.wav"), 441.0, 0.2, 22050);
    WriteSineWave(Path("other.wav"), 441.0, 0.2, 11025);
    for (const char* name : {"intro", "loop", "other"})
        fs::rename(Path(name) + std::string(".wav"), Path(name) + std::string(".ogg"));
    ASSERT_TRUE(music->AddIntroLoopSong(4, Path("intro"), Path("loop"), true));
    FModSong song;
    ASSERT_TRUE(music->GetSong(4, &song));
    EXPECT_EQ(GetFmodInstance()->FSOUND_Sample_GetLength(song.sample), 2205u + 4410u);
    EXPECT_FALSE(music->AddIntroLoopSong(5, Path("intro"), Path("other"), true));
    music->StartSong(4, 0, false);
    Peak(20000);
    EXPECT_TRUE(music->IsSongPlaying(4));
}

TEST_F(FmodTest, SoundManagerLoadsMp3OnlyWithFmod)
{
    // The module decodes by content: a WAV under the .mp3 name goes the MP3 road.
    ASSERT_TRUE(WriteFile(Path("shot.mp3"), MakeWav(ConstantPcm16(300, 1200))));
    ASSERT_TRUE(sounds->LoadSoundSlot(0, Path("shot")));
    EXPECT_EQ(sounds->GetSoundDataSize(0), 600u);
    DSoundManager withoutFmod(reinterpret_cast<HWND>(0x40), false);
    withoutFmod.SetCacheFolder("");
    EXPECT_FALSE(withoutFmod.LoadSoundSlot(0, Path("shot")));
}
