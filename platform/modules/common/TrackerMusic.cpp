/*
 * Wraps one libopenmpt module: Load creates it, the destructor frees it, and MixInto renders the
 * next stretch into the caller's scratch buffer before adding it, so sound already in the mix is
 * kept.
 */
#include "TrackerMusic.h"

namespace LumoModules {

std::unique_ptr<TrackerModule> TrackerModule::Load(const uint8_t* data, size_t size)
{
    openmpt_module* module =
        openmpt_module_create_from_memory2(data, size, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!module)
        return nullptr;
    return std::unique_ptr<TrackerModule>(new TrackerModule(module));
}

TrackerModule::~TrackerModule() { openmpt_module_destroy(module); }

void TrackerModule::SetLooping(bool looping) { openmpt_module_set_repeat_count(module, looping ? -1 : 0); }

void TrackerModule::SetOrderRow(int32_t order, int32_t row)
{
    openmpt_module_set_position_order_row(module, order, row);
}

bool TrackerModule::MixInto(float* mix, int frames, float gain, std::vector<float>& scratch)
{
    scratch.resize(size_t(frames) * 2);
    const size_t got = openmpt_module_read_interleaved_float_stereo(module, kMixRate, size_t(frames), scratch.data());
    for (size_t i = 0; i < got * 2; ++i)
        mix[i] += scratch[i] * gain;
    // A short read means the song ended; the part that was rendered has been added all the same.
    return got >= size_t(frames);
}

}  // namespace LumoModules
