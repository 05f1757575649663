/*
 * Settles how an animation's cels are ordered and how long each lasts. BuildFrameMap derives the
 * frame count, the ping-pong order and the total duration from the type and delays already set, so
 * those must be in place before it runs. It stores the begin and end delays through SetCelDelay,
 * which grows the delay list as needed.
 */
#include "graphics/ImageAnimation.h"

#include <cstddef>

namespace Lumo {

void ImageAnimation::SetCelDelay(int delay, int index)
{
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= celDelays.size())
        celDelays.resize(static_cast<size_t>(index) + 1, 0);
    celDelays[static_cast<size_t>(index)] = delay;
}

void ImageAnimation::BuildFrameMap(int celCount, int beginDelay, int endDelay)
{
    frameCount = celCount > 0 ? celCount : 1;
    if (celDelay <= 0)
        celDelay = 1;

    // Four cels give the map 0 1 2 3 2 1, so frameCount becomes 6; neither end cel is repeated at
    // a turn.
    if (type == kPingPong && frameCount > 1) {
        frameMap.clear();
        for (int i = 0; i < celCount; ++i)
            frameMap.push_back(i);
        for (int i = celCount - 2; i >= 1; --i)
            frameMap.push_back(i);
    }
    if (!frameMap.empty())
        frameCount = static_cast<int32_t>(frameMap.size());

    if (beginDelay > 0)
        SetCelDelay(beginDelay, 0);
    if (endDelay > 0)
        SetCelDelay(endDelay, frameCount - 1);

    if (!celDelays.empty()) {
        celDelays.resize(static_cast<size_t>(frameCount), 0);
        int32_t total = 0;
        for (int32_t& d : celDelays) {
            // Zero marks a gap left by resizing; gaps take the common celDelay.
            if (d < 1)
                d = celDelay;
            total += d;
        }
        totalDuration = total;
    } else {
        totalDuration = frameCount * celDelay;
    }
    if (!frameMap.empty())
        frameMap.resize(static_cast<size_t>(frameCount));
}

}  // namespace Lumo
