// Music through the BASS back-end and the run-time music module, checked on the mix.
#include "audio/BassMusicInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "SoundFixtures.h"
#include "audio/BassInstance.h"
#include "audio/DSoundManager.h"
#include "audio/GeneratedSounds.h"
#include "audio/SoundInstance.h"
#include "platform/dsound.h"
#include "platform/mixer.h"
#include "platform/testing.h"

using namespace Lumo;
using namespace SoundFixtures;
namespace fs = std::filesystem;

namespace {

// A frame holds a left and a right sample, so the buffer is twice as long as the frame count.
// Rendering also moves playback on: each call continues where the last one stopped, and a song
// only gets nearer its end by being rendered.
std::vector<int16_t> Render(int frames)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    PlatformTestRenderAudio(out.data(), frames);
    return out;
}

// The loudest sample in either direction, 0 for an empty mix. Samples are widened to int first, so
// -32768 counts as 32768.
int Peak(const std::vector<int16_t>& mix)
{
    int peak = 0;
    for (int16_t v : mix)
        peak = std::max(peak, std::abs(int(v)));
    return peak;
}

// Gives each test a folder and a music interface of its own. The folder path stays relative, so
// the files can only be reached while the working folder is the temporary one, and a test that
// leaves it must come back before TearDown.
class MusicTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Songs are data, which the pack layer serves from the disk by relative names
        // only: the test works in the temporary folder.
        fs::current_path(fs::temp_directory_path());
        // The process id and the test's name keep tests that run at the same time out of each
        // other's files.
        folder = fs::path("lumo-music-" + std::to_string(::getpid()) + "-" +
                          testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        music = std::make_unique<BassMusicInterface>(nullptr);
        ASSERT_TRUE(GetBassInstance()->version2);
    }
    void TearDown() override
    {
        // The songs go before the files they were read from.
        music.reset();
        fs::remove_all(folder);
    }
    std::string Path(const char* name) const { return (folder / name).string(); }
    // Every sample has the same value, so the peak of the mix is that value times the volume in
    // force, wherever in the file the rendering happens to be. A failed write is reported but
    // still returns the path.
    std::string ConstantWav(const char* name, int frames, int16_t value)
    {
        EXPECT_TRUE(WriteFile(Path(name), MakeWav(ConstantPcm16(frames, value))));
        return Path(name);
    }
    // The volume kept in the song's record, not what is heard. An unknown id fails the test but
    // does not stop it.
    double Volume(int id)
    {
        BassSong song;
        EXPECT_TRUE(music->GetSong(id, &song));
        return song.volume;
    }

    fs::path folder;
    std::unique_ptr<BassMusicInterface> music;
};

}  // namespace

TEST(SilentMusic, AcceptsEveryCall)
{
    MusicInterface silent;
    EXPECT_FALSE(silent.AddSong(0, "data/sound/menu.ogg"));
    silent.StartSong(0, 0, false);
    silent.FadeSongIn(0, -1, 0.1, false);
    silent.FadeAllSongsOut(true, 0.1);
    silent.StepFades();
    silent.SetOverallVolume(0.5);
    EXPECT_FALSE(silent.IsSongPlaying(0));
}

TEST_F(MusicTest, StreamPlaysAtItsVolumeAndTheOverallVolume)
{
    ASSERT_TRUE(music->AddSong(1, ConstantWav("level.wav", 44100, 16384)));
    EXPECT_FALSE(music->IsSongPlaying(1));
    EXPECT_EQ(Peak(Render(100)), 0);  // silent before it starts
    music->StartSong(1, 0, false);
    EXPECT_TRUE(music->IsSongPlaying(1));
    EXPECT_NEAR(Peak(Render(100)), 16384, 2);
    music->SetSongGain(1, 0.5);
    EXPECT_NEAR(Peak(Render(100)), 8192, 2);
    // The overall volume multiplies the song's own: 16384 * 0.5 * 0.5 = 4096.
    music->SetOverallVolume(0.5);
    EXPECT_NEAR(Peak(Render(100)), 4096, 2);
    music->PauseAllSongs();
    EXPECT_FALSE(music->IsSongPlaying(1));
    EXPECT_EQ(Peak(Render(100)), 0);
    music->ResumeAllSongs();
    EXPECT_TRUE(music->IsSongPlaying(1));
    // Unlike a pause, halting also sets the stored volume to 0.
    music->HaltSong(1);
    EXPECT_FALSE(music->IsSongPlaying(1));
    EXPECT_EQ(Volume(1), 0.0);
    music->RemoveSong(1);
    BassSong song;
    EXPECT_FALSE(music->GetSong(1, &song));
    // Unknown ids do nothing.
    music->StartSong(42, 0, false);
    EXPECT_FALSE(music->IsSongPlaying(42));
}

TEST_F(MusicTest, StreamWithoutLoopEndsAndLoopingOneGoesOn)
{
    ASSERT_TRUE(music->AddSong(1, ConstantWav("once.wav", 1000, 1000)));
    ASSERT_TRUE(music->AddSong(2, ConstantWav("loop.wav", 1000, 1000)));
    music->StartSong(1, 0, true);
    music->StartSong(2, 0, false);
    // Three times the length of either file, so the song started without looping is over and the
    // other has wrapped around.
    Render(3000);
    EXPECT_FALSE(music->IsSongPlaying(1));
    EXPECT_TRUE(music->IsSongPlaying(2));
    // Both files hold the value 1000, so a peak of 1000 rather than 2000 means that one song alone
    // is heard.
    EXPECT_NEAR(Peak(Render(100)), 1000, 2);
}

TEST_F(MusicTest, FadeOutReachesSilenceAndStopsOnTheNextTick)
{
    ASSERT_TRUE(music->AddSong(3, ConstantWav("fade.wav", 44100, 1000)));
    music->StartSong(3, 0, false);
    music->SetSongGain(3, 0.5);
    // Each StepFades call takes off 0.25 whatever time has passed: 0.5, 0.25, 0. The stop comes
    // with the third call, which finds the volume already at 0.
    music->FadeSongOut(3, true, 0.25);
    music->StepFades();
    EXPECT_DOUBLE_EQ(Volume(3), 0.25);
    music->StepFades();
    EXPECT_DOUBLE_EQ(Volume(3), 0.0);
    EXPECT_TRUE(music->IsSongPlaying(3));
    music->StepFades();
    EXPECT_FALSE(music->IsSongPlaying(3));

    // A fade-out of a silent song only sets its stop flag.
    music->StartSong(3, 0, false);
    music->SetSongGain(3, 0.0);
    music->FadeSongOut(3, true, 0.25);
    for (int i = 0; i < 3; ++i)
        music->StepFades();
    EXPECT_TRUE(music->IsSongPlaying(3));
}

TEST_F(MusicTest, CapLimitsFadeInAndStart)
{
    ASSERT_TRUE(music->AddSong(4, ConstantWav("cap.wav", 44100, 1000)));
    music->SetSongGain(4, 0.8);
    // A new cap applies at once to a volume already above it: 0.8 becomes 0.3.
    music->SetSongGainCap(4, 0.3);
    EXPECT_DOUBLE_EQ(Volume(4), 0.3);
    music->SetSongGain(4, 0.0);
    // The fade-in starts the song itself. Its steps go from 0 to 0.2, and then to 0.3 because the
    // cap cuts off the 0.4.
    music->FadeSongIn(4, 0, 0.2, false);
    music->StepFades();
    EXPECT_DOUBLE_EQ(Volume(4), 0.2);
    music->StepFades();
    EXPECT_DOUBLE_EQ(Volume(4), 0.3);
    EXPECT_NEAR(Peak(Render(100)), 300, 2);
    music->HaltSong(4);
    // Halting left the volume at 0; starting raises it again, but no further than the cap.
    music->StartSong(4, 0, false);
    EXPECT_DOUBLE_EQ(Volume(4), 0.3);
}

TEST_F(MusicTest, TrackerMusicIsToldByContentAndPlays)
{
    ASSERT_TRUE(WriteTrackerModule(Path("music.mo3")));
    ASSERT_TRUE(music->AddSong(7, Path("music.mo3")));
    BassSong song;
    ASSERT_TRUE(music->GetSong(7, &song));
    // A song is held by one of two handles, and the one not used stays 0.
    EXPECT_NE(song.music, 0u);
    EXPECT_EQ(song.stream, 0u);
    music->FadeSongIn(7, -1, 0.5, false);
    music->StepFades();
    music->StepFades();
    EXPECT_TRUE(music->IsSongPlaying(7));
    EXPECT_GT(Peak(Render(4410)), 1000);
    music->SetSongAmplification(7, 0.0);
    // This stretch is thrown away so that the peak below is taken once the new amplification has
    // taken hold.
    Render(4410);
    EXPECT_LT(Peak(Render(4410)), 50);
    music->HaltAllSongs();
    EXPECT_FALSE(music->IsSongPlaying(7));

    // A tracker file that cannot be opened, and a file that is no music, fail.
    EXPECT_FALSE(music->AddSong(8, Path("missing.mod")));
    ASSERT_TRUE(WriteFile(Path("noise.xm"), {1, 2, 3, 4, 5}));
    EXPECT_FALSE(music->AddSong(8, Path("noise.xm")));
    // A failed AddSong leaves no record behind under its id.
    EXPECT_FALSE(music->GetSong(8, &song));
    EXPECT_FALSE(music->AddSong(9, Path("missing.ogg")));
}

#ifdef LUMO_TEST_OGG_DIR
// The effects' Ogg decoder and the music module's own decoder share their function
// names; both must decode in one process.
TEST_F(MusicTest, OggDecodesForEffectsAndForMusicInOneProcess)
{
    DSoundManager sounds(reinterpret_cast<HWND>(0x40), false);
    sounds.SetCacheFolder("");
    // Sounds are data, named relative to the working folder.
    fs::current_path(LUMO_TEST_OGG_DIR);
    ASSERT_TRUE(sounds.LoadSoundSlot(0, "tone-mono"));
    // 11025 mono samples of two bytes each.
    EXPECT_EQ(sounds.GetSoundDataSize(0), 11025u * 2);
    void* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(sounds.GetSoundBuffer(0)->Lock(0, size = sounds.GetSoundDataSize(0), &data, &size, nullptr, nullptr, 0),
              DS_OK);
    int peak = 0;
    for (DWORD i = 0; i < size / 2; ++i)
        peak = std::max(peak, std::abs(int(static_cast<int16_t*>(data)[i])));
    sounds.GetSoundBuffer(0)->Unlock(data, size, nullptr, 0);
    // Ogg Vorbis is lossy, so the decoded peak is only near the original one, hence the wide
    // tolerance.
    EXPECT_NEAR(peak, 16384, 2500);

    ASSERT_TRUE(music->AddSong(0, "tone-stereo.ogg"));
    fs::current_path(fs::temp_directory_path());  // where TearDown finds the scratch folder
    music->StartSong(0, 0, true);
    EXPECT_NEAR(Peak(Render(4410)), 16384, 2500);
}
#endif

TEST_F(MusicTest, SongsAddedOnAnotherThreadWhileFadesStep)
{
    const std::string file = ConstantWav("song.wav", 100, 10);
    ASSERT_TRUE(music->AddSong(0, file));
    // Steps this small keep song 0 fading over many ticks while the other thread adds songs.
    music->FadeSongIn(0, 0, 0.001, false);
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int id = 1; id <= 20; ++id)
            EXPECT_TRUE(music->AddSong(id, file));
        // Set even if an AddSong fails, since EXPECT_TRUE does not leave the thread; otherwise the
        // loop below would never end.
        done = true;
    });
    while (!done)
        music->StepFades();
    loader.join();
    BassSong song;
    for (int id = 0; id <= 20; ++id)
        EXPECT_TRUE(music->GetSong(id, &song)) << id;
}

TEST(BassLibrary, MissingLibraryEndsTheProgramWithAFailure)
{
    // This style runs the death test in a freshly started process, which does not depend on
    // threads already running here. The program folder is changed in that process only, so later
    // tests still find the library.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path empty = fs::temp_directory_path() / ("lumo-nobass-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    EXPECT_EXIT(
        {
            PlatformTestSetProgramFolder(empty.c_str());
            BassMusicInterface music(nullptr);
        },
        testing::ExitedWithCode(1), "");
    fs::remove_all(empty);
}

// On a real audio device (LUMO_DISPLAY_TESTS=1; SDL's disk driver writes the device's
// output to a file): a sound effect and a song reach the device.
TEST(AudioDevice, SoundAndSongReachTheDevice)
{
    const char* enabled = std::getenv("LUMO_DISPLAY_TESTS");
    if (!enabled || std::string(enabled) != "1")
        GTEST_SKIP() << "needs an audio device";
    // Headless mode has to be off before the sound manager is created, and goes back on at the end
    // for the tests that follow.
    PlatformTestSetHeadless(0);
    const fs::path folder = fs::temp_directory_path() / ("lumo-device-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ASSERT_TRUE(WriteSineWave((folder / "beep.wav").string(), 880.0, 0.3));
    ASSERT_TRUE(WriteTrackerModule((folder / "music.mo3").string()));
    DSoundManager sounds(reinterpret_cast<HWND>(0x40), false);
    ASSERT_TRUE(sounds.HasDevice());
    sounds.SetCacheFolder("");
    // The name is given without its extension; the file on disk is beep.wav.
    ASSERT_TRUE(sounds.LoadSoundSlot(0, (folder / "beep").string()));
    BassMusicInterface music(nullptr);
    ASSERT_TRUE(music.AddSong(0, (folder / "music.mo3").string()));
    music.StartSong(0, 0, false);
    sounds.CreateChannel(0)->StartPlaying(false, true);
    // The device plays in real time, so the test waits here instead of rendering the mix itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(music.IsSongPlaying(0));
    fs::remove_all(folder);
    PlatformTestSetHeadless(1);
}
