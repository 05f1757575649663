#pragma once

#include <cstdint>
#include <vector>

namespace Lumo {

// Animation description a sprite sheet may carry: its type, cel delays and frame
// map. Data for the image's users; nothing in the framework plays it by time.
class ImageAnimation {
public:
    enum Type : int32_t { kNone = 0, kOnce = 1, kPingPong = 2, kLoop = 3 };

    ImageAnimation() = default;
    ImageAnimation(const ImageAnimation&) = default;
    ImageAnimation& operator=(const ImageAnimation&) = default;

    void SetCelDelay(int delay, int index);
    void BuildFrameMap(int celCount, int beginDelay, int endDelay);

    int32_t type = kNone;
    int32_t celDelay = 1;
    int32_t frameCount = 1;
    std::vector<int32_t> celDelays;
    std::vector<int32_t> frameMap;
    int32_t totalDuration = 0;
};

}  // namespace Lumo
