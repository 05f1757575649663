// Demo files: recording everything that enters the run from outside, and playing it
// back update for update.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/AppWidgetTree.h"
#include "core/Buffer.h"
#include "core/Paths.h"
#include "core/Debug.h"
#include "app/LumoAppBase.h"
#include "core/MersenneTwister.h"
#include "display/DDInterface.h"
#include "platform/files.h"

namespace Lumo {

namespace {

// Little-endian readers over a file; each reports whether the bytes were there.
bool ReadU32(FILE* file, uint32_t& value)
{
    uint8_t bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4)
        return false;
    // The top byte is widened before its shift, because a value of 128 or more shifted by 24 does
    // not fit an int. Bytes 1, 2, 0, 0 give 513.
    value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

bool ReadU16(FILE* file, uint16_t& value)
{
    uint8_t bytes[2];
    if (std::fread(bytes, 1, 2, file) != 2)
        return false;
    value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

// Writes the lowest byte first, whatever the machine's byte order, to match ReadU32.
void WriteU32(FILE* file, uint32_t value)
{
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    std::fwrite(bytes, 1, 4, file);
}

}  // namespace

// Writes the updates passed since the last event in 4 bits, which hold at most 15. Longer gaps are
// bridged by filler events: a gap of 40 becomes 15 and a filler, 15 and a filler, then 10. The
// final delta belongs to the caller's event, so a short or long header must follow at once.
void LumoAppBase::DemoWriteTimeDelta()
{
    while (scheduler.updateCount - demo.lastEventUpdate > 15) {
        demo.demoStream->PutBits(15, 4);
        demo.lastEventUpdate += 15;
        DemoPutLongHeader(kDemoFiller);
        ++demo.demoEventCount;
    }
    demo.demoStream->PutBits(static_cast<uint32_t>(scheduler.updateCount - demo.lastEventUpdate), 4);
    demo.lastEventUpdate = scheduler.updateCount;
    ++demo.demoEventCount;
}

void LumoAppBase::DemoPutLongHeader(int command) { demo.PutLongHeader(command); }

void LumoAppBase::DemoPutShortHeader(int subKind) { demo.PutShortHeader(subKind); }

// Reads the next header if none is waiting and tells whether its event is due in this update. A
// header that is early stays parked, with demoNeedHeader false, so later calls do not read it
// again. Whoever takes the event must set demoNeedHeader back to true and read its payload.
bool LumoAppBase::DemoReadNextEvent()
{
    if (demo.demoNeedHeader) {
        demo.demoEventStart = demo.demoStream->readPos;
        demo.lastEventUpdate += demo.demoStream->GetBits(4, false);
        demo.demoShortEvent = demo.demoStream->GetBits(1, false) == 1;
        // A short event has 1 bit for its kind, a long one 5 bits for its command.
        demo.demoCommand = demo.demoStream->GetBits(demo.demoShortEvent ? 1 : 5, false);
        ++demo.demoEventCount;
        demo.demoNeedHeader = false;
    }
    return scheduler.updateCount == demo.lastEventUpdate;
}

bool LumoAppBase::DemoStreamAtEnd() const { return demo.StreamAtEnd(); }

// Takes the header of an event the run itself asks for, such as a synchronised value. On true the
// stream stands at the payload, which the caller must read. Another kind of event, or the end of
// the stream, ends the playback.
bool LumoAppBase::DemoExpectEvent(int command)
{
    // A header read ahead by the input replay is this event's; otherwise one must fit.
    if (demo.demoNeedHeader && DemoStreamAtEnd()) {
        EndPlaybackOnBadDemo();
        return false;
    }
    DemoReadNextEvent();
    demo.demoNeedHeader = true;
    if (demo.demoShortEvent || demo.demoCommand != command) {
        EndPlaybackOnBadDemo();
        return false;
    }
    return true;
}

// windowClosed doubles as the guard here: a second call returns at once, so the error is reported
// a single time.
void LumoAppBase::EndPlaybackOnBadDemo()
{
    if (windowClosed)
        return;
    DebugPrintf("Demo playback ended: the demo file is damaged or does not match this run.\r\n");
    // From here on synchronised reads keep their live values and no more events replay.
    windowClosed = true;
    if (!shuttingDown) {
        ShowError("Invalid demo file.");
        StopApp();
    }
}

// Looks at the next event without taking it: demoNeedHeader stays false, so PlayDemoEvents still
// finds the header and replays the event.
bool LumoAppBase::DemoLongEventDue(int command)
{
    if (!demo.playing || DemoReadsEnded() || (demo.demoNeedHeader && DemoStreamAtEnd()))
        return false;
    return DemoReadNextEvent() && !demo.demoShortEvent && demo.demoCommand == command;
}

// Records a move and, for a nonzero button, a press or release after it. The position is written
// even when it has not changed, so a click replays at the right place. Does not test
// demo.recording, so the caller has to.
void LumoAppBase::RecordMouseEvent(int x, int y, int button, bool pressed)
{
    int dx = x - demo.demoMouseX;
    int dy = y - demo.demoMouseY;
    DemoWriteTimeDelta();
    // Small moves are stored as two signed 6-bit offsets from the last recorded position: -3 is
    // written as 61 and read back as -3. Larger ones take the absolute position in 12 bits per
    // axis, read back as -2048 to 2047.
    if (dx > -32 && dx < 32 && dy > -32 && dy < 32) {
        DemoPutShortHeader(0);
        demo.demoStream->PutBits(static_cast<uint32_t>(dx) & 0x3F, 6);
        demo.demoStream->PutBits(static_cast<uint32_t>(dy) & 0x3F, 6);
    } else {
        DemoPutLongHeader(kDemoMouseAbsolute);
        demo.demoStream->PutBits(static_cast<uint32_t>(x) & 0xFFF, 12);
        demo.demoStream->PutBits(static_cast<uint32_t>(y) & 0xFFF, 12);
    }
    demo.demoMouseX = x;
    demo.demoMouseY = y;
    if (button != 0) {
        // The button is an event of its own and needs its own delta, which is 0 here because the
        // move has just set lastEventUpdate.
        DemoWriteTimeDelta();
        DemoPutShortHeader(1);
        demo.demoStream->PutBits(pressed ? 1 : 0, 1);
        // Three bits read back as signed hold -4 to 3, so a code of -1 is stored as 7 and returns
        // as -1.
        demo.demoStream->PutBits(static_cast<uint32_t>(button) & 0x7, 3);
    }
}

// Writes the header alone. An event with a payload needs its bits put straight after this call, in
// the order ReplayLongEvent reads them.
void LumoAppBase::RecordLongEvent(int command)
{
    if (!demo.recording || shuttingDown)
        return;
    DemoWriteTimeDelta();
    DemoPutLongHeader(command);
}

// Replays the events due in the current update. Reading a header moves lastEventUpdate on to that
// event: at update 0 a delta of 5 sets it to 5, the loop breaks, and calls do nothing until update
// 5, when the parked header is taken. Updates must therefore not be skipped between calls, or the
// equality is never met.
void LumoAppBase::PlayDemoEvents()
{
    if (!demo.playing || shuttingDown || windowClosed)
        return;
    while (scheduler.updateCount == demo.lastEventUpdate && (!demo.demoNeedHeader || !DemoStreamAtEnd()) &&
           !shuttingDown) {
        if (!DemoReadNextEvent())
            break;
        // Marked as taken before the event is handled: a handler may read a synchronised value,
        // and DemoExpectEvent must then read a new header rather than this one.
        demo.demoNeedHeader = true;
        if (demo.demoShortEvent) {
            if (demo.demoCommand == 0) {
                demo.demoMouseX += demo.demoStream->GetBits(6, true);
                demo.demoMouseY += demo.demoStream->GetBits(6, true);
                if (widgetTree)
                    widgetTree->HandleMousePosition(demo.demoMouseX, demo.demoMouseY);
            } else {
                bool pressed = demo.demoStream->GetBits(1, false) != 0;
                int code = demo.demoStream->GetBits(3, true);
                if (widgetTree) {
                    if (pressed)
                        widgetTree->HandleMouseDown(demo.demoMouseX, demo.demoMouseY, code);
                    else
                        widgetTree->HandleMouseUp(demo.demoMouseX, demo.demoMouseY, code);
                }
            }
            continue;
        }
        ReplayLongEvent(demo.demoCommand);
    }
}

// Reads the payload of a long event and applies it. The stream carries no event lengths, so each
// case has to read exactly the bits that were recorded, even when there is no widget tree to
// receive them; otherwise the next header would start at the wrong bit.
void LumoAppBase::ReplayLongEvent(int command)
{
    switch (command) {
    case kDemoMouseAbsolute:
        // Read as signed: a captured mouse left of or above the window was recorded with
        // its negative position in the 12 bits.
        demo.demoMouseX = demo.demoStream->GetBits(12, true);
        demo.demoMouseY = demo.demoStream->GetBits(12, true);
        if (widgetTree)
            widgetTree->HandleMousePosition(demo.demoMouseX, demo.demoMouseY);
        break;
    case kDemoActivate:
        active = demo.demoStream->GetBits(1, false) != 0;
        UpdateActiveState();
        if (active && !windowed && widgetTree)
            widgetTree->InvalidateAll();
        // A URL that is waiting to open is reported as opened once the replay makes the
        // application inactive.
        if (urlOpenPending && !active)
            OnUrlOpened(pendingUrl);
        break;
    case kDemoMinimise: {
        bool flag = demo.demoStream->GetByte() != 0;
        // A repeated state is ignored, so sound is not muted or unmuted twice for one change.
        if (!shuttingDown && flag != minimised) {
            minimised = flag;
            if (minimised) {
                Mute(true);
                UpdateActiveState();
            } else {
                Unmute(true);
                if (widgetTree)
                    widgetTree->InvalidateAll();
            }
            UpdateActiveState();
        }
        break;
    }
    case kDemoKeyDown:
    case kDemoKeyUp: {
        int key = demo.demoStream->GetBits(8, false);
        if (widgetTree) {
            if (command == kDemoKeyDown)
                widgetTree->HandleKeyDown(key);
            else
                widgetTree->HandleKeyUp(key);
        }
        break;
    }
    case kDemoChar: {
        bool wide = demo.demoStream->GetBits(1, false) != 0;
        // The width bit decides how much to read. All 16 bits of a wide character must leave the
        // stream, though just the low byte is passed on.
        int c = demo.demoStream->GetBits(wide ? 16 : 8, false);
        if (widgetTree)
            widgetTree->HandleChar(static_cast<char>(c & 0xFF));
        break;
    }
    case kDemoClose: StopApp(); break;
    case kDemoMouseEnter:
        mouseInWindow = true;
        ApplyCursor();
        break;
    case kDemoMouseLeave:
        if (widgetTree)
            widgetTree->HandleMouseLeftWindow(demo.demoMouseX, demo.demoMouseY);
        mouseInWindow = false;
        ApplyCursor();
        break;
    case kDemoLoadingDone: demo.demoLoadingPoint = true; break;
    case kDemoMouseWheel:
        // The call that reads the bits sits inside the tree's branch, so the other branch has to
        // read and drop them.
        if (widgetTree)
            widgetTree->HandleMouseWheel(demo.demoStream->GetBits(8, true));
        else
            demo.demoStream->GetBits(8, true);
        break;
    case kDemoDisplayState:
        windowed = demo.demoStream->GetByte() != 0;
        refreshRate = demo.demoStream->GetByte();
        break;
    case kDemoRegistryRead:
    case kDemoRegistryWrite:
    case kDemoHttpResult:
    case kDemoSyncBuffer:
        // An answer to a question this run did not ask here: the recording and this run
        // went apart, and its payload cannot be skipped safely.
        EndPlaybackOnBadDemo();
        break;
    // Fillers end here: their work was done when their delta was added to lastEventUpdate.
    default: break;
    }
}

// Makes a value from outside the same in the recording and its playback. Recording stores the
// buffer as a 32-bit byte count and the bytes; playback replaces the contents with what was
// stored. In an ordinary run, or once playback has ended, the buffer keeps its live contents. Both
// runs must call this at the same points, since the next event in the stream has to be the
// matching one.
void LumoAppBase::SyncBufferWithDemo(Buffer& buffer)
{
    if (demo.recording) {
        if (shuttingDown)
            return;
        DemoWriteTimeDelta();
        DemoPutLongHeader(kDemoSyncBuffer);
        demo.demoStream->PutInt32(buffer.ByteLength());
        if (buffer.ByteLength() > 0)
            demo.demoStream->PutBytes(buffer.Data(), static_cast<size_t>(buffer.ByteLength()));
        return;
    }
    if (!demo.playing || DemoReadsEnded())
        return;
    if (!DemoExpectEvent(kDemoSyncBuffer))
        return;
    int32_t count = demo.demoStream->GetInt32();
    // readPos counts bits, so the sizes are compared in bits, in 64-bit arithmetic that the
    // multiplication by 8 cannot overflow. The check comes before the allocation, so a damaged
    // count cannot request a huge block.
    int64_t available = static_cast<int64_t>(demo.demoStream->data.size()) * 8 - demo.demoStream->readPos;
    if (count < 0 || static_cast<int64_t>(count) * 8 > available) {
        EndPlaybackOnBadDemo();
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    if (count > 0)
        demo.demoStream->GetBytes(bytes.size(), bytes.data());
    buffer.Clear();
    if (count > 0)
        buffer.PutBytes(bytes.data(), bytes.size());
}

void LumoAppBase::SyncStringWithDemo(std::string& text)
{
    Buffer buffer;
    if (!buffer.PutSizedString(text)) {
        // Too long to carry; the demo gets an empty text and so does this run, so both
        // stay in step.
        text.clear();
        buffer.PutSizedString(text);
    }
    // The buffer may now hold the recorded text instead of the live one, so the result is read
    // back from its start in each case.
    SyncBufferWithDemo(buffer);
    buffer.RewindRead();
    text = buffer.GetSizedString();
}

// Goes through a buffer like SyncStringWithDemo, so flag keeps its value when nothing is recorded
// or played.
void LumoAppBase::SyncBoolWithDemo(bool& flag)
{
    Buffer buffer;
    buffer.PutBool(flag);
    SyncBufferWithDemo(buffer);
    buffer.RewindRead();
    flag = buffer.GetBool();
}

// Keeps refreshRate current in any run and records it when a demo is being made. The two bytes are
// in the order the replay reads them: windowed, then the rate.
void LumoAppBase::RecordDisplayState()
{
    if (display)
        refreshRate = display->refreshRate;
    if (demo.recording && !shuttingDown) {
        DemoWriteTimeDelta();
        DemoPutLongHeader(kDemoDisplayState);
        demo.demoStream->PutByte(windowed ? 1 : 0);
        demo.demoStream->PutByte(static_cast<uint8_t>(refreshRate & 0xFF));
    }
}

// Reads the layout SaveDemoFile writes: magic, format version, seed, product version, markers,
// update count, event stream. On false, error holds the message and the file is closed, but the
// seed and the markers may already have been replaced.
bool LumoAppBase::LoadDemoFile(std::string& error)
{
    FILE* file = PlatformOpenFile(demo.demoFileName.c_str(), "rb");
    if (!file) {
        error = "Demo file not found: " + demo.demoFileName;
        return false;
    }
    // Closes the file, so each failure after the open has to leave through here.
    auto fail = [&](const std::string& text) {
        std::fclose(file);
        error = text;
        return false;
    };
    const std::string invalid = "Invalid demo file.";

    std::fseek(file, 0, SEEK_END);
    long fileSize = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);

    uint32_t magic = 0;
    if (!ReadU32(file, magic) || magic != kDemoMagic)
        return fail(invalid);
    uint32_t version = 0;
    uint32_t seed = 0;
    if (!ReadU32(file, version) || !ReadU32(file, seed))
        return fail(invalid);
    randomSeed = seed;
    // The run must draw the same random numbers as the recording, or the replayed input would meet
    // a different state.
    RandomSeed(seed);

    uint16_t versionLength = 0;
    if (!ReadU16(file, versionLength))
        return fail(invalid);
    // At most 255 bytes of the text are read; a longer one cannot match ours anyway.
    std::string stored(std::min<uint16_t>(versionLength, 255), '\0');
    if (!stored.empty() && std::fread(stored.data(), 1, stored.size(), file) != stored.size())
        return fail(invalid);
    if (versionLength > 255)
        std::fseek(file, versionLength - 255, SEEK_CUR);
    if (stored != productVersion)
        return fail("This demo file appears to be for '" + stored + "'");

    long remaining = fileSize - std::ftell(file);
    // Format 1 has no marker block; its update count follows the product version directly.
    if (version > 1) {
        uint32_t markerSize = 0;
        if (!ReadU32(file, markerSize))
            return fail(invalid);
        // remaining still includes the 4 bytes of the size field, and at least one byte must
        // follow the block: with 100 bytes remaining, a size of 95 passes and 96 fails.
        if (remaining < 4 || static_cast<int64_t>(markerSize) >= remaining - 4)
            return fail(invalid);
        std::vector<uint8_t> block(markerSize);
        if (markerSize > 0 && std::fread(block.data(), 1, markerSize, file) != markerSize)
            return fail(invalid);
        Buffer markers;
        markers.Assign(block.data(), block.size());
        markers.RewindRead();
        int32_t count = markers.GetInt32();
        int32_t read = 0;
        demo.demoMarkers.clear();
        // The stored count is not relied on alone: the loop also stops at the end of the block,
        // and finding fewer markers than announced rejects the file.
        while (read < count && !markers.IsReadAtEnd()) {
            DemoMarker marker;
            marker.name = markers.GetSizedString();
            if (markers.IsReadAtEnd())
                break;
            marker.update = markers.GetInt32();
            demo.demoMarkers.push_back(marker);
            ++read;
        }
        if (read < count)
            return fail(invalid);
        remaining -= 4 + static_cast<long>(markerSize);
    }
    uint32_t length = 0;
    // Four bytes of update count and at least one byte of events are needed.
    if (remaining < 5 || !ReadU32(file, length))
        return fail(invalid);
    // The length is the update count when the recording was saved, an int32 that never
    // goes below 0: a larger one was not written by a recording.
    if (length > static_cast<uint32_t>(INT32_MAX))
        return fail(invalid);
    demo.demoLength = static_cast<int32_t>(length);
    std::vector<uint8_t> stream(static_cast<size_t>(remaining - 4));
    if (std::fread(stream.data(), 1, stream.size(), file) != stream.size())
        return fail(invalid);
    std::fclose(file);
    // The stream is replaced once the whole file has been read. Playback then starts with no
    // parked header and counts its first delta from update 0.
    demo.demoStream->Clear();
    demo.demoStream->Assign(stream.data(), stream.size());
    demo.demoStream->RewindRead();
    demo.demoNeedHeader = true;
    demo.lastEventUpdate = 0;
    return true;
}

// Writes the recording in format 2, in the order LoadDemoFile expects. If the file cannot be
// opened, it returns without a message.
void LumoAppBase::SaveDemoFile()
{
    if (!demo.recording)
        return;
    // The data folder may not exist yet on a first run; the recording would be lost.
    std::string folder = DirectoryOfPath(demo.demoFileName);
    if (!folder.empty())
        MakeDirectoryPath(folder);
    FILE* file = PlatformOpenFile(demo.demoFileName.c_str(), "w+b");
    if (!file)
        return;
    WriteU32(file, kDemoMagic);
    WriteU32(file, 2);
    WriteU32(file, randomSeed);
    // The length is stored in 16 bits, and the same reduced value sets how many bytes are written,
    // so the two agree.
    uint16_t versionLength = static_cast<uint16_t>(productVersion.size() & 0xFFFF);
    uint8_t lengthBytes[2] = {static_cast<uint8_t>(versionLength), static_cast<uint8_t>(versionLength >> 8)};
    std::fwrite(lengthBytes, 1, 2, file);
    std::fwrite(productVersion.data(), 1, versionLength, file);
    Buffer markers;
    markers.PutInt32(static_cast<int32_t>(demo.demoMarkers.size()));
    for (const DemoMarker& marker : demo.demoMarkers) {
        markers.PutSizedString(marker.name);
        markers.PutInt32(marker.update);
    }
    // The block's byte size precedes it, which lets the loader check it against the file before
    // reading. Even without markers the block holds their count.
    WriteU32(file, static_cast<uint32_t>(markers.ByteLength()));
    if (markers.ByteLength() > 0)
        std::fwrite(markers.Data(), 1, static_cast<size_t>(markers.ByteLength()), file);
    // The current update count becomes the demo's length, from which DrawDemoTimeOverlay works out
    // the time left.
    WriteU32(file, static_cast<uint32_t>(scheduler.updateCount));
    if (demo.demoStream->ByteLength() > 0)
        std::fwrite(demo.demoStream->Data(), 1, static_cast<size_t>(demo.demoStream->ByteLength()), file);
    std::fclose(file);
}

}  // namespace Lumo
