#pragma once
// The state of the demo recorder and player: which of the two runs, the event stream
// with the reader's place in it, the markers of the file and the playback controls.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lumo {

class Buffer;

// A named position of a played demo.
struct DemoMarker {
    std::string name;
    int32_t update = 0;
};

struct DemoRecorder {
    bool recording = false;
    bool playing = false;
    std::string demoBaseName = "lumoapp";
    std::string demoFileName = "lumoapp.dmo";
    // The demo event stream (a bit stream, Buffer); made when a demo is recorded or loaded.
    std::shared_ptr<Buffer> demoStream;
    int32_t demoLength = 0;
    std::atomic<int32_t> demoMouseX{0};
    std::atomic<int32_t> demoMouseY{0};
    int32_t lastEventUpdate = 0;
    bool demoNeedHeader = true;
    bool demoShortEvent = false;
    int32_t demoCommand = 0;
    int32_t demoEventCount = 0;
    int32_t demoEventStart = 0;
    bool demoLoadingPoint = false;
    std::vector<DemoMarker> demoMarkers;
    // Playback controls: pause, run to an update (or on and on), draw at once.
    bool demoPaused = false;
    int32_t demoTargetUpdate = 0;
    bool demoRunOn = false;
    bool demoDrawNow = false;
    // While playback runs ahead the sound is muted, and a frame is drawn each second.
    bool fastForwardMuted = false;
    uint32_t lastFastForwardDraw = 0;

    // The kind part of an event header, after its time delta: a long event's command
    // or a short event's sub-kind.
    void PutLongHeader(int command);
    void PutShortHeader(int subKind);
    // True when the stream holds no further event.
    bool StreamAtEnd() const;
};

}  // namespace Lumo
