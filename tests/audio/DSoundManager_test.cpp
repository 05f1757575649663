// The sound manager and its channels over the layer's mixer, checked on the mixed
// output that the headless layer renders on demand.
#include "audio/DSoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "SoundFixtures.h"
#include "audio/DSoundInstance.h"
#include "platform/dsound.h"
#include "platform/mixer.h"
#include "platform/testing.h"
#include "platform/time.h"

using namespace Lumo;
using namespace SoundFixtures;
namespace fs = std::filesystem;

namespace {

// Plays small generated sound files through the sound manager and checks the samples, sizes and
// states that come out. The fixture tests write WAV or AU files into a folder of their own, load
// them into numbered slots, make channels from the slots and render the mix by hand. Sounds move
// on as frames are rendered, so a test can stop one frame count short of a sound's end and then
// step past it. The tests without the fixture need no device: they check the volume and pitch
// conversions, the silent channels and the naming of cache files.
HWND const kWindow = reinterpret_cast<HWND>(0x40);

// Returns interleaved stereo, left sample first, so the vector holds two values per frame.
// Rendering also moves the playing sounds forward: a call whose result is dropped serves to let
// time pass.
std::vector<int16_t> Render(int frames)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    PlatformTestRenderAudio(out.data(), frames);
    return out;
}

// Channel 0 is the left side and 1 the right; the step of two stays on that side. Samples are
// widened to int before abs, so -32768 gives 32768 instead of overflowing.
int PeakOf(const std::vector<int16_t>& mix, int channel)
{
    int peak = 0;
    for (size_t i = channel; i < mix.size(); i += 2)
        peak = std::max(peak, std::abs(int(mix[i])));
    return peak;
}

// Gives each test a manager with a device, an empty sound folder and a cache folder inside it.
class SoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Sound files are data: the pack layer serves only relative names from the disk,
        // so the test works in the temporary folder. The cache is the program's own
        // folder and keeps an absolute path.
        fs::current_path(fs::temp_directory_path());
        // The process id and the test's name keep test runs that go on at the same time out of
        // each other's files. The path stays relative, so it depends on the current folder set
        // just before.
        folder = fs::path("lumo-audio-" + std::to_string(::getpid()) + "-" +
                          testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        // A window handle that is not null is enough for the headless layer to give a device; the
        // tests that pass nullptr get none.
        manager = std::make_unique<DSoundManager>(kWindow, false);
        manager->SetCacheFolder((fs::absolute(folder) / "cache").string() + "/");
        ASSERT_TRUE(manager->HasDevice());
    }
    void TearDown() override
    {
        // The manager goes first, so that its channels are gone before the last frames are
        // rendered and its files are no longer needed when the folder is removed.
        manager.reset();
        Render(64);  // nothing left playing for the next test
        fs::remove_all(folder);
    }
    std::string Name(const char* base) const { return (folder / base).string(); }
    std::string Write(const char* file, const std::vector<uint8_t>& bytes) const
    {
        EXPECT_TRUE(WriteFile(Name(file), bytes));
        return Name(file);
    }
    // The cast is unchecked and relies on the manager handing out DSoundInstance channels; a null
    // result stays null.
    DSoundInstance* Channel(int id) { return static_cast<DSoundInstance*>(manager->CreateChannel(id)); }
    LONG BufferVolume(DSoundInstance* c)
    {
        // DirectSound volumes run from -10000 to 0, so the starting value of 1 cannot pass for a
        // real level if GetVolume fails to set it.
        LONG v = 1;
        c->GetChannelBuffer()->GetVolume(&v);
        return v;
    }

    fs::path folder;
    std::unique_ptr<DSoundManager> manager;
};

}  // namespace

TEST(SoundVolume, DirectSoundAttenuationAndPitchTables)
{
    // The expected values do not follow the plain decibel formula: 20*log10(0.25) would give -1204
    // hundredths, not -1138. Between 0.05 and 0.04 the result drops straight to full silence, and
    // input outside 0 to 1 is held to the nearer end.
    const struct {
        double volume;
        int32_t hundredths;
    } volumes[] = {{1.0, 0},       {0.5, -605},   {0.25, -1138}, {0.05, -1956},
                   {0.04, -10000}, {0.0, -10000}, {2.0, 0},      {-1.0, -10000}};
    for (const auto& c : volumes)
        EXPECT_EQ(DSoundManager::VolumeToDirectSound(c.volume), c.hundredths) << c.volume;
    EXPECT_EQ(DSoundInstance::ShiftedFrequency(44100, 12), 88200u);
    // Two octaves up would be 176400 Hz and ten octaves down about 43 Hz; the results are held to
    // 100000 and 100.
    EXPECT_EQ(DSoundInstance::ShiftedFrequency(44100, 24), 100000u);
    EXPECT_EQ(DSoundInstance::ShiftedFrequency(44100, -120), 100u);
    EXPECT_EQ(DSoundInstance::ShiftedFrequency(44100, 0), 44100u);
}

TEST(SoundManagerWithoutDevice, LoadsNothingAndHandsOutSilentChannels)
{
    DSoundManager manager(nullptr, false);
    EXPECT_FALSE(manager.HasDevice());
    // Without a device a load reports success although nothing is loaded, so callers need no
    // special case for a machine without sound.
    EXPECT_TRUE(manager.LoadSoundSlot(3, "whatever"));
    EXPECT_EQ(manager.CountLoadedSounds(), 0);
    // 0 and 255 are the two ends of the valid id range; the loop further down takes the first id
    // beyond each end.
    for (int id : {0, 255}) {
        SoundInstance* channel = manager.CreateChannel(id);
        ASSERT_NE(channel, nullptr);
        channel->SetChannelPan(300);
        channel->ShiftPitch(5);
        EXPECT_FALSE(channel->StartPlaying(false, true));
        EXPECT_FALSE(channel->IsSounding());
    }
    for (int id : {256, -1}) {
        EXPECT_EQ(manager.CreateChannel(id), nullptr);
        // The range check still applies without a device, so a bad id fails where a valid one
        // reports success.
        EXPECT_FALSE(manager.LoadSoundSlot(id, "x"));
        EXPECT_FALSE(manager.SetSlotVolume(id, 0.5));
        EXPECT_FALSE(manager.SetSlotPan(id, 10));
    }
}

TEST_F(SoundTest, PlayedSoundReachesTheMixWithVolumeAndPan)
{
    Write("tone.wav", MakeWav(ConstantPcm16(4410, 16000)));
    // The slot is loaded by a name without its extension, and the manager finds the .wav file
    // itself.
    ASSERT_TRUE(manager->LoadSoundSlot(0, Name("tone")));
    // 4410 mono samples of two bytes each.
    EXPECT_EQ(manager->GetSoundDataSize(0), 8820u);

    DSoundInstance* channel = Channel(0);
    ASSERT_NE(channel, nullptr);
    EXPECT_FALSE(channel->IsSounding());
    ASSERT_TRUE(channel->StartPlaying(false, true));
    EXPECT_TRUE(channel->IsSounding());
    std::vector<int16_t> mix = Render(100);
    // A mono sound at centre pan reaches both sides at its full level rather than being split
    // between them.
    EXPECT_NEAR(mix[0], 16000, 2);
    EXPECT_NEAR(mix[1], 16000, 2);

    // Half volume is -605 hundredths of a decibel: a gain of 10^(-605/2000).
    channel->SetChannelVolume(0.5);
    EXPECT_EQ(BufferVolume(channel), -605);
    mix = Render(100);
    // The gain is about 0.498, so roughly 7973 is expected; the tolerance of 2 tells this from an
    // exact half, 8000.
    EXPECT_NEAR(mix[0], 16000 * std::pow(10.0, -605 / 2000.0), 2);

    // Full left: the right side falls silent.
    channel->SetChannelVolume(1.0);
    // Volume is back at full first, or the left side would stay near 7973 and miss the 15000
    // below. On the right, 100 dB less leaves 16000 * 0.00001 = 0.16, which is zero in whole
    // samples.
    channel->SetChannelPan(-10000);
    mix = Render(100);
    EXPECT_GT(PeakOf(mix, 0), 15000);
    EXPECT_EQ(PeakOf(mix, 1), 0);

    // The sound runs out (4410 frames) and stops by itself.
    Render(4410);
    EXPECT_FALSE(channel->IsSounding());
    EXPECT_EQ(PeakOf(Render(100), 0), 0);
    // The second argument of StartPlaying was true, so the channel counts as released once its
    // sound has ended.
    EXPECT_TRUE(channel->CheckReleased());
}

TEST_F(SoundTest, PitchShiftPlaysFasterAndRestartRewinds)
{
    Write("tone.wav", MakeWav(ConstantPcm16(1000, 8000)));
    ASSERT_TRUE(manager->LoadSoundSlot(1, Name("tone")));
    DSoundInstance* channel = Channel(1);
    channel->ShiftPitch(12);
    DWORD frequency = 0;
    channel->GetChannelBuffer()->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 88200u);
    channel->StartPlaying(false, false);
    // At double speed 499 mix frames use up 998 of the 1000 source frames, so the sound is just
    // short of its end.
    Render(499);
    EXPECT_TRUE(channel->IsSounding());
    Render(2);  // an octave up, 1000 frames last 500 frames of the mix
    EXPECT_FALSE(channel->IsSounding());

    // The shift counts from the sound's own rate and not from the current pitch, so 0 undoes the
    // octave.
    channel->ShiftPitch(0);
    channel->StartPlaying(false, false);
    Render(600);
    channel->StartPlaying(false, false);  // restarts from the beginning
    Render(600);
    // Without the rewind, 600 + 600 frames would have passed the end at 1000. Had the octave still
    // been in force, 600 mix frames would have used 1200 source frames and ended it too.
    EXPECT_TRUE(channel->IsSounding());
    // Not auto-released: stays until released by its owner.
    Render(1000);
    EXPECT_FALSE(channel->CheckReleased());
}

TEST_F(SoundTest, SlotDefaultsAndMasterVolumeApplyToChannels)
{
    Write("tone.wav", MakeWav(ConstantPcm16(100, 1000)));
    ASSERT_TRUE(manager->LoadSoundSlot(5, Name("tone")));
    // The slot's volume and pan are set before the channel is made, and the channel starts out
    // with them.
    ASSERT_TRUE(manager->SetSlotVolume(5, 0.5));
    ASSERT_TRUE(manager->SetSlotPan(5, -200));
    DSoundInstance* channel = Channel(5);
    EXPECT_EQ(BufferVolume(channel), -605);
    channel->SetChannelPan(500);
    LONG pan = 0;
    channel->GetChannelBuffer()->GetPan(&pan);
    // The slot's pan is added to the channel's: -200 + 500 = 300.
    EXPECT_EQ(pan, 300);
    channel->SetChannelVolume(0.5);
    // Slot and channel volumes are multiplied before the conversion: 0.5 * 0.5 = 0.25 gives -1138.
    // Adding the two attenuations would give -1210 instead.
    EXPECT_EQ(BufferVolume(channel), -1138);
    // The master volume reaches channels that already exist. It is a separate factor, so setting
    // it back to 1.0 brings back the 0.25 of slot and channel.
    manager->SetGlobalVolume(0.0);
    EXPECT_EQ(BufferVolume(channel), -10000);
    manager->SetGlobalVolume(1.0);
    EXPECT_EQ(BufferVolume(channel), -1138);
}

TEST_F(SoundTest, ThirtyTwoChannelsAtMostAndPlayedOutOnesAreReused)
{
    Write("short.wav", MakeWav(ConstantPcm16(10, 100)));
    Write("long.wav", MakeWav(ConstantPcm16(44100, 100)));
    ASSERT_TRUE(manager->LoadSoundSlot(0, Name("short")));
    ASSERT_TRUE(manager->LoadSoundSlot(1, Name("long")));
    SoundInstance* shortOne = manager->CreateChannel(0);
    // Started with auto-release, so its place can be taken again once it has played out.
    shortOne->StartPlaying(false, true);
    // 31 long channels join the short one and fill all 32 places.
    for (int i = 1; i < 32; ++i) {
        SoundInstance* c = manager->CreateChannel(1);
        ASSERT_NE(c, nullptr) << i;
        c->StartPlaying(true, false);
    }
    EXPECT_EQ(manager->CreateChannel(1), nullptr);
    Render(20);  // the short sound has played out
    // The new channel takes the place of the short one, so shortOne must not be used from here on.
    EXPECT_NE(manager->CreateChannel(1), nullptr);
    // The channel just made was never started, yet it holds its place, so the manager is full
    // again.
    EXPECT_EQ(manager->CreateChannel(1), nullptr);

    // A loaded id with no buffer gives no channel; a free id neither.
    EXPECT_EQ(manager->CreateChannel(77), nullptr);
    manager->DeleteAllChannels();
    EXPECT_EQ(PeakOf(Render(10), 0), 0);
}

TEST_F(SoundTest, StopAllChannelsKeepsAutoRelease)
{
    Write("tone.wav", MakeWav(ConstantPcm16(1000, 100)));
    ASSERT_TRUE(manager->LoadSoundSlot(0, Name("tone")));
    // Two channels of one slot play the same sound independently, each with its own release
    // setting.
    DSoundInstance* autoChannel = Channel(0);
    DSoundInstance* kept = Channel(0);
    autoChannel->StartPlaying(false, true);
    kept->StartPlaying(true, false);
    manager->StopAllChannels();
    EXPECT_FALSE(autoChannel->IsSounding());
    EXPECT_FALSE(kept->IsSounding());
    // Stopping by hand counts as an end for the auto-release channel, while the other stays with
    // its owner until MarkReleased.
    EXPECT_TRUE(autoChannel->CheckReleased());
    EXPECT_FALSE(kept->CheckReleased());
    kept->MarkReleased();
    EXPECT_TRUE(kept->CheckReleased());
}

TEST_F(SoundTest, FindOrLoadTakesHighestFreeIdsAndReusesNames)
{
    Write("a.wav", MakeWav(ConstantPcm16(10, 1)));
    Write("b.wav", MakeWav(ConstantPcm16(10, 1)));
    // Ids are handed out from 255 downwards, while FirstFreeSlot searches from 0 upwards, so
    // sounds loaded by name keep clear of the low numbered slots for as long as possible.
    EXPECT_EQ(manager->FindOrLoadSound(Name("a")), 255);
    EXPECT_EQ(manager->FindOrLoadSound(Name("b")), 254);
    EXPECT_EQ(manager->FindOrLoadSound(Name("a")), 255);
    // A failed load gives -1 and uses up no slot: the count stays at 2.
    EXPECT_EQ(manager->FindOrLoadSound(Name("missing")), -1);
    EXPECT_EQ(manager->CountLoadedSounds(), 2);
    EXPECT_EQ(manager->FirstFreeSlot(), 0);
    manager->UnloadSound(255);
    EXPECT_EQ(manager->CountLoadedSounds(), 1);
    manager->UnloadAllSounds();
    EXPECT_EQ(manager->CountLoadedSounds(), 0);
}

TEST_F(SoundTest, WaveFileVariants)
{
    WavOptions list;
    list.listChunkFirst = true;
    // Copied from the list case, so this file has its extra chunk ahead of the sound data as well.
    WavOptions oddList = list;
    oddList.oddListChunk = true;
    oddList.channels = 2;
    WavOptions floatFormat;
    // Format tag 3 is floating-point PCM, which the reader refuses.
    floatFormat.formatTag = 3;
    floatFormat.bits = 32;
    // A file without a format chunk still loads, and is taken as 16-bit mono at 22050 Hz.
    WavOptions noFmt;
    noFmt.withFmt = false;
    WavOptions stereo8;
    stereo8.channels = 2;
    stereo8.bits = 8;
    stereo8.rate = 11025;
    const struct {
        const char* name;
        WavOptions options;
        bool loads;
        uint16_t channels, bits;
        uint32_t rate;
    } cases[] = {{"list", list, true, 1, 16, 44100},
                 {"oddlist", oddList, true, 2, 16, 44100},
                 {"float", floatFormat, false, 0, 0, 0},
                 {"nofmt", noFmt, true, 1, 16, 22050},
                 {"stereo8", stereo8, true, 2, 8, 11025}};
    for (const auto& c : cases) {
        Write((std::string(c.name) + ".wav").c_str(), MakeWav(ConstantPcm16(8, 5), c.options));
        // ReadWaveFile takes the full file name with its extension, unlike LoadSoundSlot. The
        // cases share slot 9, so each successful read replaces the sound before it.
        EXPECT_EQ(manager->ReadWaveFile(9, Name(c.name) + ".wav"), c.loads) << c.name;
        if (!c.loads)
            continue;
        WAVEFORMATEX format{};
        manager->GetSoundBuffer(9)->GetFormat(&format, sizeof(format), nullptr);
        EXPECT_EQ(format.nChannels, c.channels) << c.name;
        EXPECT_EQ(format.wBitsPerSample, c.bits) << c.name;
        EXPECT_EQ(format.nSamplesPerSec, c.rate) << c.name;
    }
    // A data chunk that claims more than the file holds fails without a buffer.
    std::vector<uint8_t> cut = MakeWav(ConstantPcm16(8, 5));
    // The header still claims 16 bytes of samples, but only 12 are left.
    cut.erase(cut.end() - 4, cut.end());
    Write("cut.wav", cut);
    EXPECT_FALSE(manager->ReadWaveFile(10, Name("cut.wav")));
    EXPECT_EQ(manager->GetSoundBuffer(10), nullptr);
    // The file starts as RIFF, but its form type is WAVX and not WAVE.
    Write("garbage.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'X'});
    EXPECT_FALSE(manager->ReadWaveFile(10, Name("garbage.wav")));
    // A "dep " chunk whose size reaches past any file position (a fuzzing find).
    Write("dep-size.wav", {'R', 'I',  'F',  'F',  0xC4, 0,    0,    0,    'W',  'A',  'V',  'E',  'd',  'e', 'p',
                           ' ', 0xEC, 0xFF, 0xFF, 0x7F, 1,    0,    1,    0,    0,    0,    0,    0,    0,   0,
                           0,   0,    2,    0,    0x10, 'd',  'p',  'e',  0,    ' ',  0x0F, 0,    4,    0,   5,
                           0,   0x5C, 0x5C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x98, 0x99, 0xFF, 0xFF, 0xFF, ' '});
    EXPECT_FALSE(manager->ReadWaveFile(10, Name("dep-size.wav")));
}

TEST_F(SoundTest, AuFilesDecode)
{
    // mu-law with the standard expansion: 0xFF and 0x7F are silence, 0xF0 is +120,
    // 0x00 and 0x80 the loudest codes.
    Write("mu.au", MakeAu({0xFF, 0x7F, 0xF0, 0x70, 0x00, 0x80}, 1));
    ASSERT_TRUE(manager->LoadAu(2, Name("mu.au")));
    // Each one-byte mu-law code becomes a 16-bit sample, so six codes give 12 bytes.
    ASSERT_EQ(manager->GetSoundDataSize(2), 12u);
    void* data = nullptr;
    DWORD size = 0;
    IDirectSoundBuffer* buffer = manager->GetSoundBuffer(2);
    ASSERT_EQ(buffer->Lock(0, 12, &data, &size, nullptr, nullptr, 0), DS_OK);
    const int16_t* samples = static_cast<const int16_t*>(data);
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(samples[1], 0);
    EXPECT_EQ(samples[2], 120);
    EXPECT_EQ(samples[3], -120);
    // Codes below 0x80 are the negative half, so 0x00 and 0x80 differ only in sign.
    EXPECT_EQ(samples[4], -32124);
    EXPECT_EQ(samples[5], 32124);
    buffer->Unlock(data, size, nullptr, 0);

    // 8-bit linear: signed bytes become unsigned PCM.
    Write("lin.au", MakeAu({0x00, 0x7F, 0x80}, 2));
    ASSERT_TRUE(manager->LoadAu(3, Name("lin.au")));
    ASSERT_EQ(manager->GetSoundBuffer(3)->Lock(0, 3, &data, &size, nullptr, nullptr, 0), DS_OK);
    // The conversion adds 128 and wraps within the byte: 0x00 becomes 0x80, which is silence in
    // unsigned PCM, 0x7F becomes 0xFF and 0x80 becomes 0x00.
    EXPECT_EQ(static_cast<uint8_t*>(data)[0], 0x80);
    EXPECT_EQ(static_cast<uint8_t*>(data)[1], 0xFF);
    EXPECT_EQ(static_cast<uint8_t*>(data)[2], 0x00);
    manager->GetSoundBuffer(3)->Unlock(data, size, nullptr, 0);

    // Encoding 3, 16-bit linear, is refused, and slot 4 can still be loaded afterwards.
    Write("enc3.au", MakeAu({1, 2, 3, 4}, 3));
    EXPECT_FALSE(manager->LoadAu(4, Name("enc3.au")));
    // An unknown (all ones) or oversized data size reads to the end of the file.
    Write("unknown.au", MakeAu({1, 2, 3, 4}, 2, 8000, 1, 0xFFFFFFFFu));
    ASSERT_TRUE(manager->LoadAu(4, Name("unknown.au")));
    EXPECT_EQ(manager->GetSoundDataSize(4), 4u);
}

TEST_F(SoundTest, DecodedSoundsAreCachedAndRefreshedWhenTheSourceChanges)
{
    const std::string source = Write("blip.au", MakeAu(std::vector<uint8_t>(800, 0x10), 2));
    const std::string relative = Name("blip");
    const std::string cache = manager->CachePathFor(relative);
    ASSERT_FALSE(cache.empty());
    ASSERT_TRUE(manager->LoadSoundSlot(0, relative));
    ASSERT_TRUE(fs::exists(cache));
    // The second load reads the cache: a source rewritten with other bytes of the same
    // size and time is not decoded again.
    const auto sourceTime = fs::last_write_time(source);
    Write("blip.au", MakeAu(std::vector<uint8_t>(800, 0x20), 2));
    // The time is put back after the write, since writing the file changes it.
    fs::last_write_time(source, sourceTime);
    // Empties the slot, so that the bytes checked below can only come from the second load.
    manager->UnloadAllSounds();
    ASSERT_TRUE(manager->LoadSoundSlot(0, relative));
    EXPECT_EQ(manager->GetSoundDataSize(0), 800u);
    void* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(manager->GetSoundBuffer(0)->Lock(0, 800, &data, &size, nullptr, nullptr, 0), DS_OK);
    // The old byte 0x10 decodes to 0x90, while the rewritten 0x20 would give 0xA0. Looking at the
    // last byte shows that the cache holds the sound to its end.
    EXPECT_EQ(static_cast<uint8_t*>(data)[799], 0x90);
    manager->GetSoundBuffer(0)->Unlock(data, size, nullptr, 0);

    // A source of a new size and time is decoded again and replaces the cache.
    Write("blip.au", MakeAu(std::vector<uint8_t>(400, 0x10), 2));
    // Moving the time on by five seconds makes it differ even where the file system keeps coarse
    // times.
    fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(5));
    // The slot is not unloaded this time: loading into a used slot replaces its sound.
    ASSERT_TRUE(manager->LoadSoundSlot(0, relative));
    EXPECT_EQ(manager->GetSoundDataSize(0), 400u);
}

TEST_F(SoundTest, CacheFilesAreReadWhateverTheLengthOfTheirSourceName)
{
    // The cache's "dep " chunk holds the source's name: of odd size for one of these
    // two names. The chunk after it follows without a pad byte, as cache files always had.
    for (const char* base : {"a", "ab"}) {
        const std::string source = Write((std::string(base) + ".au").c_str(), MakeAu({0x10, 0x10}, 2));
        const std::string relative = Name(base);
        ASSERT_TRUE(manager->LoadSoundSlot(0, relative)) << base;
        ASSERT_TRUE(fs::exists(manager->CachePathFor(relative))) << base;
        // Same size and time, other bytes: only a read of the cache gives the old ones.
        const auto sourceTime = fs::last_write_time(source);
        Write((std::string(base) + ".au").c_str(), MakeAu({0x20, 0x20}, 2));
        fs::last_write_time(source, sourceTime);
        ASSERT_TRUE(manager->LoadSoundSlot(0, relative)) << base;
        void* data = nullptr;
        DWORD size = 0;
        ASSERT_EQ(manager->GetSoundBuffer(0)->Lock(0, 2, &data, &size, nullptr, nullptr, 0), DS_OK);
        EXPECT_EQ(static_cast<uint8_t*>(data)[0], 0x90) << base;
        manager->GetSoundBuffer(0)->Unlock(data, size, nullptr, 0);
    }
}

TEST_F(SoundTest, ACacheFileThatNamesNoSourceIsDecodedAgain)
{
    // A plain WAV where the cache would be (as the FMOD back-end once wrote them) cannot
    // tell whether its source changed: the source is decoded and replaces it.
    Write("blip.au", MakeAu(std::vector<uint8_t>(8, 0x10), 2));
    const std::string cache = manager->CachePathFor(Name("blip"));
    fs::create_directories(fs::path(cache).parent_path());
    // The planted file holds 100 samples, or 200 bytes, and the source only 8, so the size alone
    // tells which of the two was loaded.
    ASSERT_TRUE(WriteFile(cache, MakeWav(ConstantPcm16(100, 1))));
    ASSERT_TRUE(manager->LoadSoundSlot(0, Name("blip")));
    EXPECT_EQ(manager->GetSoundDataSize(0), 8u);
    ASSERT_TRUE(manager->LoadSoundSlot(0, Name("blip")));  // the new cache file serves now
    EXPECT_EQ(manager->GetSoundDataSize(0), 8u);
}

TEST(SoundCachePath, OnlyPlainRelativeNamesAreCached)
{
    DSoundManager manager(nullptr, false);
    manager.SetCacheFolder("/cache/");
    EXPECT_EQ(manager.CachePathFor("data/sound/click"), "/cache/data/sound/click.wav");
    // Absolute paths, drive letters and any ".." part, with either kind of slash, get no cache
    // path. That goes even for "data\\..\\x", which would stay inside the folder: such parts are
    // refused, not resolved. The bare "ab" gets none either.
    for (const char* name : {"ab", "/abs/name", "\\abs", "C:name", "../up", "data/../../up", "data\\..\\x", ".."})
        EXPECT_EQ(manager.CachePathFor(name), "") << name;
    manager.SetCacheFolder("");
    EXPECT_EQ(manager.CachePathFor("data/sound/click"), "");
}

TEST_F(SoundTest, MixerWaveVolumeScalesTheWholeMix)
{
    manager->WriteMixerWaveVolume(0.5);
    // The level is kept in 65535 steps, and a half falls between two of them (32767.5), so it
    // reads back only to within one step. Full volume is a whole step and reads back exactly.
    EXPECT_NEAR(manager->ReadMixerWaveVolume(), 0.5, 1.0 / 65535);
    Write("tone.wav", MakeWav(ConstantPcm16(100, 20000)));
    ASSERT_TRUE(manager->LoadSoundSlot(0, Name("tone")));
    manager->CreateChannel(0)->StartPlaying(false, true);
    EXPECT_NEAR(Render(10)[0], 10000, 2);
    manager->WriteMixerWaveVolume(1.0);
    EXPECT_DOUBLE_EQ(manager->ReadMixerWaveVolume(), 1.0);
}

TEST_F(SoundTest, FailedChannelDuplicationEndsTheProgramWithAFailure)
{
    // In this style the child process starts the test program anew and runs SetUp and the load
    // again. The process id in the folder's name keeps its files apart from those of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Write("tone.wav", MakeWav(ConstantPcm16(10, 1)));
    ASSERT_TRUE(manager->LoadSoundSlot(0, Name("tone")));
    // The failing call is set up inside the child's statement, so the parent's manager goes on
    // working. The expected end is an ordinary exit with code 1, not a crash or a null channel.
    EXPECT_EXIT(
        {
            PlatformTestFailCall("IDirectSound::DuplicateSoundBuffer", 1, static_cast<DWORD>(DSERR_OUTOFMEMORY));
            manager->CreateChannel(0);
        },
        testing::ExitedWithCode(1), "");
}
