#pragma once
// Tracker music as the music modules play it: a libopenmpt module made from a file's
// bytes (the format told by the content, whatever the file's name says), rendered at
// the modules' mix rate and added into the mix.
#include <libopenmpt/libopenmpt.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace LumoModules {

// The rate both modules mix at, in frames a second.
constexpr int kMixRate = 44100;

class TrackerModule {
public:
    // Null when the bytes are no music libopenmpt reads.
    static std::unique_ptr<TrackerModule> Load(const uint8_t* data, size_t size);
    ~TrackerModule();
    TrackerModule(const TrackerModule&) = delete;
    TrackerModule& operator=(const TrackerModule&) = delete;

    openmpt_module* Get() const { return module; }
    // Loops for ever, or plays to its end once.
    void SetLooping(bool looping);
    void SetOrderRow(int32_t order, int32_t row);
    // Renders `frames` stereo frames at the mix rate into `scratch` and adds them, times
    // `gain`, into `mix`; false when the music ended within them.
    bool MixInto(float* mix, int frames, float gain, std::vector<float>& scratch);

private:
    explicit TrackerModule(openmpt_module* module) : module(module) {}
    openmpt_module* module;
};

}  // namespace LumoModules
