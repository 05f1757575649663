/*
 * Plays songs as channels of the BASS library, each looked up by the caller's id. Files ending in
 * wav, ogg or mp3 become streams, and other files are read into memory and loaded as tracker
 * music. An entry keeps the handle with its volume, fade step and cap; methods find the entry
 * under songLock, change it and push the result to the channel. The fade methods only store a
 * step, and the volume moves when StepFades is called, so a caller has to keep calling it.
 */
#include "audio/BassMusicInterface.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "audio/BassInstance.h"
#include "audio/WaveOutVolume.h"
#include "resources/PakFile.h"

namespace Lumo {

namespace {

constexpr DWORD kBassConfigBuffer = 0;
constexpr DWORD kBassConfigVolumeStream = 5;
constexpr DWORD kBassConfigVolumeMusic = 6;
constexpr DWORD kBassSampleLoop = 4;
constexpr DWORD kBassMusicLoop = 4;
constexpr DWORD kBassMusicRamp = 0x200;
constexpr DWORD kBassMusicPosReset = 0x8000;
constexpr DWORD kBassActivePlaying = 1;
constexpr DWORD kBassActivePaused = 3;

}  // namespace

BassMusicInterface::BassMusicInterface(HWND window)
{
    bass = AcquireBass();
    // Starting the library must not change the system's wave volume.
    DWORD saved = 0xFFFF;
    const bool volumeKnown = WaveOutVolume(false, &saved);
    // The version flag picks the entry points for the whole class; AddSong, PlayMusicFrom and
    // SetOverallVolume branch on it too.
    if (bass->version2) {
        bass->BASS_Init(1, 44100, 0, window, nullptr);
        bass->BASS_SetConfig(kBassConfigBuffer, 2000);
    } else {
        bass->BASS_Init1(-1, 44100, 0, window);
    }
    // Written back only after a successful read, as the starting value of saved says nothing about
    // the user's setting.
    if (volumeKnown)
        WaveOutVolume(true, &saved);
    bass->BASS_Start();
    fullVolume1 = 40;
}

BassMusicInterface::~BassMusicInterface()
{
    // BASS_Free also frees the streams and music still in the map. ReleaseBass comes last because
    // both calls go through bass.
    bass->BASS_Stop();
    bass->BASS_Free();
    ReleaseBass();
}

// The caller must hold songLock for as long as it uses the pointer, because RemoveSong may erase
// the entry.
BassSong* BassMusicInterface::Find(int32_t id)
{
    auto it = songs.find(id);
    return it == songs.end() ? nullptr : &it->second;
}

// An unknown id leaves the caller's song untouched.
bool BassMusicInterface::GetSong(int32_t id, BassSong* song)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    const BassSong* found = Find(id);
    if (found)
        *song = *found;
    return found != nullptr;
}

void BassMusicInterface::ApplyVolume(const BassSong& song)
{
    // The volume 0..1 becomes a whole percentage, so 0.5 is sent as 50. The values -1 and -101
    // leave frequency and pan as they are.
    bass->BASS_ChannelSetAttributes(song.Channel(), -1, static_cast<int>(song.volume * 100), -101);
}

// Loading runs before songLock is taken, so slow file access does not hold up StepFades on another
// thread.
bool BassMusicInterface::AddSong(int32_t id, const std::string& fileName)
{
    const size_t dot = fileName.find_last_of('.');
    // The comparison below is exact, so case counts. A name without a dot gets an empty extension
    // and is loaded as tracker music.
    const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
    BassSong song;
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        song.stream = bass->BASS_StreamCreateFile(0, fileName.c_str(), 0, 0, 0);
        if (song.stream == 0)
            return false;
    } else {
        PakHandle* file = PakOpen(fileName.c_str(), "rb");
        if (file == nullptr)
            return false;
        std::vector<uint8_t> bytes;
        if (PakSeek(file, 0, SEEK_END) == 0) {
            const int size = PakTell(file);
            PakSeek(file, 0, SEEK_SET);
            if (size > 0) {
                bytes.resize(static_cast<size_t>(size));
                // Shrinks the buffer to what was really read; a read of nothing leaves it empty
                // and the load fails below.
                bytes.resize(PakRead(bytes.data(), 1, bytes.size(), file));
            }
        }
        PakClose(file);
        if (bytes.empty())
            return false;
        // Loaded from the bytes read, so that music inside the pack plays too.
        if (bass->version2)
            song.music = bass->BASS_MusicLoad(1, bytes.data(), 0, static_cast<DWORD>(bytes.size()),
                                              kBassMusicLoop | kBassMusicRamp, 0);
        else
            song.music = bass->BASS_MusicLoad1(1, bytes.data(), 0, static_cast<DWORD>(bytes.size()), kBassMusicLoop);
        if (song.music == 0)
            return false;
    }
    std::lock_guard<std::recursive_mutex> guard(songLock);
    // Checked under the same lock as the insert, so two loads of one id cannot both be stored. The
    // later handle is freed here or it would leak, and the call still counts as a success.
    if (songs.count(id)) {
        FreeSong(song);  // the id keeps its first song
        return true;
    }
    songs.emplace(id, song);
    return true;
}

void BassMusicInterface::PlayMusicFrom(BassSong& song, int32_t offset, bool noLoop, DWORD version2Flags)
{
    bass->BASS_ChannelStop(song.music);
    // The low 16 bits carry the offset and the top bit is set. Going through a signed type copies
    // that bit upward on widening: offset 5 gives 0x80000005, then 0xFFFFFFFF80000005.
    const int32_t position = static_cast<int32_t>(0x80000000u | (static_cast<uint32_t>(offset) & 0xFFFF));
    bass->BASS_ChannelSetPosition(song.music, static_cast<BassQword>(static_cast<int64_t>(position)));
    // A looping StartSong on version 2 ends up with 4 | 0x200 | 0x8000 = 0x8204, and a looping
    // FadeSongIn with 0x204; other versions get only the loop bit.
    DWORD flags = noLoop ? 0 : kBassMusicLoop;
    if (bass->version2)
        flags |= version2Flags;
    bass->BASS_ChannelSetFlags(song.music, flags);
    // Played without a restart, which would discard the position just set.
    bass->BASS_ChannelPlay(song.music, 0);
}

void BassMusicInterface::PlayStreamFrom(BassSong& song, int32_t offset, bool noLoop)
{
    bass->BASS_ChannelSetFlags(song.stream, noLoop ? 0 : kBassSampleLoop);
    // An offset of -1 carries on from the current position; other values restart the stream. A
    // positive offset is applied after the restart, which would otherwise move back to the
    // beginning.
    bass->BASS_ChannelPlay(song.stream, offset != -1);
    if (offset > 0)
        bass->BASS_ChannelSetPosition(song.stream, static_cast<BassQword>(offset));
}

void BassMusicInterface::StartSong(int32_t id, int32_t offset, bool noLoop)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    BassSong* song = Find(id);
    if (!song)
        return;
    // Starts at the cap, so a cap of 0.5 plays at 50 percent. The zero step cancels a running
    // fade, since StepFades skips such songs.
    song->volume = song->cap;
    song->step = 0.0;
    ApplyVolume(*song);
    bass->BASS_ChannelStop(song->Channel());
    if (song->music)
        PlayMusicFrom(*song, offset, noLoop, kBassMusicRamp | kBassMusicPosReset);
    else
        PlayStreamFrom(*song, offset, noLoop);
}

void BassMusicInterface::FadeSongIn(int32_t id, int32_t offset, double step, bool noLoop)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    BassSong* song = Find(id);
    if (!song)
        return;
    // The volume is not reset, so a half-faded song rises from where it is, while a halted one
    // rises from 0.
    song->step = step;
    bass->BASS_ChannelStop(song->Channel());
    ApplyVolume(*song);
    if (song->music) {
        // Music restarts here with the flags it already has, so noLoop plays no part on this path.
        if (offset == -1)
            bass->BASS_ChannelPlay(song->music, 1);
        else
            PlayMusicFrom(*song, offset, noLoop, kBassMusicRamp);
    } else {
        PlayStreamFrom(*song, offset, noLoop);
    }
}

void BassMusicInterface::FadeSongOut(int32_t id, bool stopWhenSilent, double step)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    BassSong* song = Find(id);
    if (!song)
        return;
    // Callers pass a positive step and the sign is turned here. A song already at 0 is given no
    // fade.
    if (song->volume != 0.0)
        song->step = -step;
    song->stopWhenSilent = stopWhenSilent;
}

void BassMusicInterface::FadeAllSongsOut(bool stopWhenSilent, double step)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    for (auto& [id, song] : songs) {
        song.step = -step;
        song.stopWhenSilent = stopWhenSilent;
    }
}

// Each call advances the running fades once, so their speed depends on how often this is called.
void BassMusicInterface::StepFades()
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    for (auto& [id, song] : songs) {
        if (song.step == 0.0)
            continue;
        // A true result stops the channel; the volume is sent either way, to keep channel and
        // entry in step.
        if (StepFade(song.volume, song.step, song.cap, song.stopWhenSilent))
            bass->BASS_ChannelStop(song.Channel());
        ApplyVolume(song);
    }
}

void BassMusicInterface::Halt(BassSong& song)
{
    // Only the entry drops to 0, not the channel's own volume. A later FadeSongIn therefore starts
    // from silence, while StartSong returns to the cap.
    song.volume = 0.0;
    bass->BASS_ChannelStop(song.Channel());
}

void BassMusicInterface::HaltSong(int32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    if (BassSong* song = Find(id))
        Halt(*song);
}

void BassMusicInterface::HaltAllSongs()
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    for (auto& [id, song] : songs)
        Halt(song);
}

void BassMusicInterface::FreeSong(BassSong& song)
{
    if (song.stream)
        bass->BASS_StreamFree(song.stream);
    else
        bass->BASS_MusicFree(song.music);
}

void BassMusicInterface::RemoveSong(int32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    BassSong* song = Find(id);
    if (!song)
        return;
    Halt(*song);
    FreeSong(*song);
    // Erased last, because song points into this map entry.
    songs.erase(id);
}

void BassMusicInterface::RemoveAllSongs()
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    // Takes songLock a second time on the same thread, which is why the mutex is recursive.
    HaltAllSongs();
    for (auto& [id, song] : songs)
        FreeSong(song);
    songs.clear();
}

void BassMusicInterface::PauseSong(int32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    if (BassSong* song = Find(id))
        bass->BASS_ChannelPause(song->Channel());
}

void BassMusicInterface::ResumeSong(int32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    if (BassSong* song = Find(id))
        bass->BASS_ChannelPlay(song->Channel(), 0);
}

void BassMusicInterface::PauseAllSongs()
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    // Stopped songs are passed over, so ResumeAllSongs, which looks for paused channels, does not
    // start them. It does resume songs paused singly by PauseSong.
    for (auto& [id, song] : songs)
        if (bass->BASS_ChannelIsActive(song.Channel()) == kBassActivePlaying)
            bass->BASS_ChannelPause(song.Channel());
}

void BassMusicInterface::ResumeAllSongs()
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    for (auto& [id, song] : songs)
        if (bass->BASS_ChannelIsActive(song.Channel()) == kBassActivePaused)
            bass->BASS_ChannelPlay(song.Channel(), 0);
}

void BassMusicInterface::SetSongGain(int32_t id, double volume)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    if (BassSong* song = Find(id)) {
        // The step stays, so a running fade goes on from the new volume.
        song->volume = std::clamp(volume, 0.0, 1.0);
        ApplyVolume(*song);
    }
}

void BassMusicInterface::SetSongGainCap(int32_t id, double cap)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    if (BassSong* song = Find(id)) {
        song->cap = std::clamp(cap, 0.0, 1.0);
        // A lower cap pulls the volume down, but a higher one does not raise it: 0.8 under a cap
        // of 0.5 becomes 0.5 and stays there when the cap returns to 1.
        song->volume = std::min(song->volume, song->cap);
        ApplyVolume(*song);
    }
}

bool BassMusicInterface::IsSongPlaying(int32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    BassSong* song = Find(id);
    return song && bass->BASS_ChannelIsActive(song->Channel()) == kBassActivePlaying;
}

void BassMusicInterface::SetOverallVolume(double volume)
{
    volume = std::clamp(volume, 0.0, 1.0);
    // Half volume sets both version 2 levels to 50; otherwise it gives 40 * 0.5 = 20 for the three
    // global volumes, or does nothing if that function is absent.
    if (bass->version2) {
        const DWORD v = static_cast<DWORD>(volume * 100);
        bass->BASS_SetConfig(kBassConfigVolumeMusic, v);
        bass->BASS_SetConfig(kBassConfigVolumeStream, v);
    } else if (bass->BASS_SetGlobalVolumes) {
        const int v = static_cast<int>(fullVolume1 * volume);
        bass->BASS_SetGlobalVolumes(v, v, v);
    }
}

void BassMusicInterface::SetSongAmplification(int32_t id, double amplification)
{
    std::lock_guard<std::recursive_mutex> guard(songLock);
    BassSong* song = Find(id);
    // Streams are ignored. For music, 0.5 is passed as 50.
    if (song && song->music)
        bass->BASS_MusicSetAttribute(song->music, 0, static_cast<DWORD>(std::clamp(amplification, 0.0, 1.0) * 100));
}

}  // namespace Lumo
