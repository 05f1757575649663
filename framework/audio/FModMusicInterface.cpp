/*
 * Plays music through the FMOD library, either as a tracker module or as a decoded sample, and
 * keeps one entry per song id in a map. The Add methods load a song first and hand it to Store,
 * which replaces what the id held. The playback methods look the entry up, change its volume or
 * fade step and pass the result on to the library. Fades move only when StepFades is called: the
 * fade methods just set a step. The map and the overall volume are read and changed under
 * songLock, while loading runs outside it.
 */
#include "audio/FModMusicInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Paths.h"
#include "audio/CacheFolder.h"
#include "audio/FmodInstance.h"
#include "audio/SoundCache.h"
#include "platform/files.h"

namespace Lumo {

// Takes one reference on the shared library, which the destructor gives back; fmod stays valid for
// as long as this object holds it.
FModMusicInterface::FModMusicInterface() : cacheFolder(DefaultSoundCacheFolder()) { fmod = AcquireFmod(); }

FModMusicInterface::~FModMusicInterface() { ReleaseFmod(); }

// Takes no lock itself: the caller must hold songLock for as long as it uses the returned pointer,
// which points into the map.
FModSong* FModMusicInterface::Find(int32_t id)
{
    auto it = songs.find(id);
    return it == songs.end() ? nullptr : &it->second;
}

// Copies the entry out under the lock; on an unknown id the caller's struct is left as it was. The
// handles in the copy still belong to the player, and a later Store under the same id frees the
// sample.
bool FModMusicInterface::GetSong(int32_t id, FModSong* song)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    const FModSong* found = Find(id);
    if (found)
        *song = *found;
    return found != nullptr;
}

// A module carries its own master volume, while a sample is set through its channel, whose number
// is the song id. The song's volume and the overall volume multiply: 0.5 and 0.5 with a scale of
// 100 give 25. The fraction is cut off, not rounded.
void FModMusicInterface::ApplyVolume(int32_t id, const FModSong& song, double volume)
{
    if (song.module)
        fmod->FMUSIC_SetMasterVolume(song.module, static_cast<int>(volume * overallVolume * trackerScale));
    else
        fmod->FSOUND_SetVolume(id, static_cast<int>(overallVolume * volume * sampleScale));
}

// Stops playback only; the entry and its handles stay, so the song can be started again.
void FModMusicInterface::Stop(int32_t id, const FModSong& song)
{
    if (song.module)
        fmod->FMUSIC_StopSong(song.module);
    else
        fmod->FSOUND_StopSound(id);
}

// Builds a library sample from cached PCM, or returns null when the format is not usable, in which
// case LoadSample decodes the source instead. The caller owns the sample.
void* FModMusicInterface::SampleFromCache(const CachedSound& cached)
{
    // Bytes per frame, for instance 2 channels * 16 bits / 8 = 4. It may be zero for a bad format,
    // so the checks below must come before the division.
    const uint32_t blockAlign = static_cast<uint32_t>(cached.channels) * cached.bits / 8u;
    if ((cached.channels != 1 && cached.channels != 2) || (cached.bits != 8 && cached.bits != 16) ||
        cached.data.size() < blockAlign || cached.rate == 0 || cached.rate > 0x7FFFFFFF)
        return nullptr;
    // Whole frames only: 10 bytes of 16-bit stereo make 2 frames, and the last 2 bytes are
    // dropped.
    const size_t frames = cached.data.size() / blockAlign;
    // The same mode as a sample the library decodes itself, so that samples from the
    // cache and from their source join alike.
    const unsigned mode = kFsoundLoopOff | kFsoundSigned | (cached.channels == 1 ? kFsoundMono : kFsoundStereo) |
                          (cached.bits == 8 ? kFsound8Bits : kFsound16Bits);
    void* sample = fmod->FSOUND_Sample_Alloc(-1, static_cast<int>(std::min<size_t>(frames, 0x7FFFFFFF)), mode,
                                             static_cast<int>(cached.rate), 255, 128, 0);
    if (sample == nullptr)
        return nullptr;
    void* ptr1 = nullptr;
    void* ptr2 = nullptr;
    unsigned len1 = 0, len2 = 0;
    if (!fmod->FSOUND_Sample_Lock(sample, 0, static_cast<int>(frames * blockAlign), &ptr1, &ptr2, &len1, &len2)) {
        fmod->FSOUND_Sample_Free(sample);
        return nullptr;
    }
    auto* out = static_cast<uint8_t*>(ptr1);
    // The library may hand out less than was asked for, so the copy is bounded by the locked
    // length as well as by the data.
    const size_t count = std::min<size_t>(len1, frames * blockAlign);
    std::copy(cached.data.begin(), cached.data.begin() + static_cast<std::ptrdiff_t>(count), out);
    if (cached.bits == 8) {
        for (size_t i = 0; i < count; ++i)
            out[i] ^= 0x80;  // 8-bit WAV samples are unsigned, the library's signed
    }
    fmod->FSOUND_Sample_Unlock(sample, ptr1, ptr2, len1, len2);
    return sample;
}

// Tries the cache first and falls back to decoding the source, then writes the cache for the next
// time. A failed cache write does not fail the load. The caller owns the returned sample; null
// means the source could not be loaded either.
void* FModMusicInterface::LoadSample(const std::string& name)
{
    // The sound manager's cache: keyed by the whole name, and decoded again when the
    // source's time or size changed.
    const std::string cache = SoundCachePath(cacheFolder, name);
    if (!cache.empty()) {
        CachedSound cached;
        if (ReadSoundCache(cache, &cached)) {
            if (void* sample = SampleFromCache(cached))
                return sample;
        }
        // Reached only when the cache gave no sample; the folder has to exist before
        // WriteSoundCache opens its file there.
        MakeDirectoryPath(DirectoryOfPath(cache));
    }
    const std::string source = name + ".ogg";
    void* sample = fmod->FSOUND_Sample_Load(-1, source.c_str(), 0, 0, 0);
    // An empty cache path marks a name that may not be cached, so the decoded sample goes back
    // without a copy being written.
    if (sample == nullptr || cache.empty())
        return sample;
    const unsigned mode = fmod->FSOUND_Sample_GetMode(sample);
    int frequency = 0;
    fmod->FSOUND_Sample_GetDefaults(sample, &frequency, nullptr, nullptr, nullptr);
    const uint16_t channels = (mode & kFsoundMono) ? 1 : 2;
    const uint16_t bits = (mode & kFsound8Bits) ? 8 : 16;
    // The sample length counts frames, the lock wants bytes: 44100 frames of 16-bit stereo are
    // 44100 * 4 = 176400 bytes.
    const uint32_t dataLength = fmod->FSOUND_Sample_GetLength(sample) * (channels * bits / 8u);
    void* ptr1 = nullptr;
    void* ptr2 = nullptr;
    unsigned len1 = 0, len2 = 0;
    if (frequency > 0 &&
        fmod->FSOUND_Sample_Lock(sample, 0, static_cast<int>(dataLength), &ptr1, &ptr2, &len1, &len2)) {
        // Copied out before the unlock, because the locked pointer must not be used after it and
        // the sign change below must not touch the sample that is about to be played.
        std::vector<uint8_t> pcm(static_cast<const uint8_t*>(ptr1), static_cast<const uint8_t*>(ptr1) + len1);
        fmod->FSOUND_Sample_Unlock(sample, ptr1, ptr2, len1, len2);
        // Only signed data is flipped to the unsigned form of the cache; SampleFromCache flips it
        // back on the next load.
        if (bits == 8 && (mode & kFsoundSigned)) {
            for (uint8_t& byte : pcm)
                byte ^= 0x80;  // 8-bit WAV samples are unsigned
        }
        WriteSoundCache(cache, channels, static_cast<uint32_t>(frequency), bits, pcm.data(),
                        static_cast<uint32_t>(pcm.size()), source);
    }
    return sample;
}

// Takes over the song's handles. Loading happens before this call, so songLock is not held while a
// file is decoded.
void FModMusicInterface::Store(int32_t id, const FModSong& song)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    auto found = songs.find(id);
    // The order matters: the channel must no longer play the old sample when that sample is freed.
    if (found != songs.end()) {
        // The song it replaces is stopped and, for a sample, freed.
        Stop(id, found->second);
        if (found->second.sample)
            fmod->FSOUND_Sample_Free(found->second.sample);
    }
    songs[id] = song;
}

bool FModMusicInterface::AddSampleSong(int32_t id, const std::string& name, bool loop)
{
    void* sample = LoadSample(name);
    if (!sample)
        return false;
    // A fresh entry has volume 0 and cap 1, so FadeSongIn raises it from silence, while StartSong
    // goes straight to the cap.
    FModSong song;
    song.sample = sample;
    song.loop = loop;
    Store(id, song);
    return true;
}

// Joins an intro and a loop part into one sample whose loop points enclose only the second part,
// so the intro is heard once and the change needs no timing. The two parts are temporary and are
// freed on every path.
bool FModMusicInterface::AddIntroLoopSong(int32_t id, const std::string& intro, const std::string& loopPart, bool loop)
{
    void* first = LoadSample(intro);
    void* second = LoadSample(loopPart);
    auto freeBoth = [&] {
        if (first)
            fmod->FSOUND_Sample_Free(first);
        if (second)
            fmod->FSOUND_Sample_Free(second);
    };
    if (!first || !second) {
        freeBoth();
        return false;
    }
    int frequency1 = 0, frequency2 = 0;
    fmod->FSOUND_Sample_GetDefaults(first, &frequency1, nullptr, nullptr, nullptr);
    fmod->FSOUND_Sample_GetDefaults(second, &frequency2, nullptr, nullptr, nullptr);
    const unsigned mode = fmod->FSOUND_Sample_GetMode(first);
    const unsigned length1 = fmod->FSOUND_Sample_GetLength(first);
    const unsigned length2 = fmod->FSOUND_Sample_GetLength(second);
    // The bytes are copied without conversion, so both parts need the same rate, channel count,
    // sample width and signedness; the mode comparison covers the last three.
    if (frequency1 != frequency2 || mode != fmod->FSOUND_Sample_GetMode(second)) {
        freeBoth();
        return false;
    }
    void* joined = fmod->FSOUND_Sample_Alloc(-1, static_cast<int>(length1 + length2), mode | kFsoundLoopNormal,
                                             frequency1, 255, 128, 0);
    // Equal modes make this one frame size hold for both parts and for the joined sample.
    const unsigned bytesPerFrame = ((mode & kFsoundMono) ? 1 : 2) * ((mode & kFsound8Bits) ? 1 : 2);
    void* target = nullptr;
    void* target2 = nullptr;
    unsigned targetLength = 0, targetLength2 = 0;
    if (joined && fmod->FSOUND_Sample_Lock(joined, 0, static_cast<int>((length1 + length2) * bytesPerFrame), &target,
                                           &target2, &targetLength, &targetLength2)) {
        unsigned at = 0;
        for (auto [source, length] : {std::pair{first, length1}, std::pair{second, length2}}) {
            void* ptr1 = nullptr;
            void* ptr2 = nullptr;
            unsigned len1 = 0, len2 = 0;
            const unsigned bytes = length * bytesPerFrame;
            if (fmod->FSOUND_Sample_Lock(source, 0, static_cast<int>(bytes), &ptr1, &ptr2, &len1, &len2)) {
                std::memcpy(static_cast<uint8_t*>(target) + at, ptr1, std::min(len1, targetLength - at));
                fmod->FSOUND_Sample_Unlock(source, ptr1, ptr2, len1, len2);
            }
            // Advances by the part's full size even when its lock failed, so the loop part still
            // begins at frame length1, where the loop points expect it.
            at += bytes;
        }
        fmod->FSOUND_Sample_Unlock(joined, target, target2, targetLength, targetLength2);
    }
    freeBoth();
    if (!joined)
        return false;
    // Both points are frame numbers and the end is inclusive: an intro of 1000 frames and a loop
    // part of 4000 give 1000 to 4999.
    fmod->FSOUND_Sample_SetLoopPoints(joined, static_cast<int>(length1), static_cast<int>(length1 + length2 - 1));
    FModSong song;
    song.sample = joined;
    song.loop = loop;
    Store(id, song);
    return true;
}

bool FModMusicInterface::AddSong(int32_t id, const std::string& fileName)
{
    void* module = fmod->FMUSIC_LoadSong(fileName.c_str());
    if (!module)
        return false;
    FModSong song;
    song.module = module;
    Store(id, song);
    return true;
}

// Starts at full volume, which is the cap, and cancels a running fade by clearing the step. The
// offset and noLoop reach modules only; a sample loops as its stored flag says.
void FModMusicInterface::StartSong(int32_t id, int32_t offset, bool noLoop)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    FModSong* song = Find(id);
    if (!song)
        return;
    song->volume = song->cap;
    song->step = 0.0;
    if (song->module) {
        ApplyVolume(id, *song, song->cap);
        fmod->FMUSIC_SetLooping(song->module, !noLoop);
        fmod->FMUSIC_PlaySong(song->module);
        fmod->FMUSIC_SetOrder(song->module, offset);
    } else {
        // Loop mode and volume belong to the channel, not to the sample, so they are set after the
        // sample has been put on it.
        fmod->FSOUND_PlaySound(id, song->sample);
        fmod->FSOUND_SetLoopMode(id, song->loop ? kFsoundLoopNormal : kFsoundLoopOff);
        ApplyVolume(id, *song, song->volume);
    }
}

// Begins at the current volume, so a song caught in the middle of a fade-out rises again from
// there without a jump. A song that is already playing is not restarted.
void FModMusicInterface::FadeSongIn(int32_t id, int32_t offset, double step, bool noLoop)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    FModSong* song = Find(id);
    if (!song)
        return;
    song->step = step;
    if (song->module) {
        ApplyVolume(id, *song, song->volume);
        fmod->FMUSIC_SetLooping(song->module, !noLoop);
        if (!fmod->FMUSIC_IsPlaying(song->module))
            fmod->FMUSIC_PlaySong(song->module);
        // An offset of -1 leaves a module at its current position.
        if (offset != -1)
            fmod->FMUSIC_SetOrder(song->module, offset);
    } else {
        if (!fmod->FSOUND_IsPlaying(id)) {
            fmod->FSOUND_PlaySound(id, song->sample);
            fmod->FSOUND_SetLoopMode(id, song->loop ? kFsoundLoopNormal : kFsoundLoopOff);
        }
        ApplyVolume(id, *song, song->volume);
    }
}

// Takes a positive step and stores it negated; StepFades does the rest.
void FModMusicInterface::FadeSongOut(int32_t id, bool stopWhenSilent, double step)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    if (FModSong* song = Find(id)) {
        song->step = -step;
        song->stopWhenSilent = stopWhenSilent;
    }
}

void FModMusicInterface::FadeAllSongsOut(bool stopWhenSilent, double step)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    for (auto& [id, song] : songs) {
        song.step = -step;
        song.stopWhenSilent = stopWhenSilent;
    }
}

// One tick for every song with a running fade. With a cap of 1 and a step of 0.25, a fade from 0
// reaches 1.0 on the fourth call and ends on the fifth, because StepFade clears the step only once
// the volume passes the limit.
void FModMusicInterface::StepFades()
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    for (auto& [id, song] : songs) {
        if (song.step == 0.0)
            continue;
        if (StepFade(song.volume, song.step, song.cap, song.stopWhenSilent))
            Stop(id, song);
        // StepFade has changed the volume in place, so this sends the new value, which is 0 for a
        // song just stopped.
        ApplyVolume(id, song, song.volume);
    }
}

void FModMusicInterface::HaltSong(int32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    if (FModSong* song = Find(id)) {
        song->volume = 0.0;
        Stop(id, *song);
    }
}

void FModMusicInterface::HaltAllSongs()
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    for (auto& [id, song] : songs) {
        song.volume = 0.0;
        Stop(id, song);
    }
}

// A fade goes on while the song is paused, since StepFades looks only at the step.
void FModMusicInterface::PauseSong(int32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    if (FModSong* song = Find(id)) {
        if (song->module)
            fmod->FMUSIC_SetPaused(song->module, 1);
        else
            fmod->FSOUND_SetPaused(id, 1);
    }
}

void FModMusicInterface::ResumeSong(int32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    if (FModSong* song = Find(id)) {
        if (song->module)
            fmod->FMUSIC_SetPaused(song->module, 0);
        else
            fmod->FSOUND_SetPaused(id, 0);
    }
}

// Clamps to 0..1 and applies at once. A running fade is not cancelled; it goes on from the new
// volume.
void FModMusicInterface::SetSongGain(int32_t id, double volume)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    if (FModSong* song = Find(id)) {
        song->volume = std::clamp(volume, 0.0, 1.0);
        ApplyVolume(id, *song, song->volume);
    }
}

bool FModMusicInterface::IsSongPlaying(int32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    FModSong* song = Find(id);
    if (!song)
        return false;
    return song->module ? fmod->FMUSIC_IsPlaying(song->module) != 0 : fmod->FSOUND_IsPlaying(id) != 0;
}

// The songs keep their own volumes; each is sent again so that the new factor is heard at once and
// not only at the next change.
void FModMusicInterface::SetOverallVolume(double volume)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    overallVolume = std::clamp(volume, 0.0, 1.0);
    for (auto& [id, song] : songs)
        ApplyVolume(id, song, song.volume);
}

}  // namespace Lumo
