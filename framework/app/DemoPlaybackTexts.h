#pragma once
// What the demo playback dialogs show and read: the rows of the "Marker List" and the
// time typed into "Jump To Time".
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/DemoRecorder.h"

namespace Lumo {

// Each marker still ahead of `updateCount`, in list order, as "name (hh:mm:ss)" with the
// time from it to the demo's end, and its update.
std::vector<std::pair<std::string, int32_t>> DemoMarkerItems(const DemoRecorder& demo, int32_t updateCount,
                                                             int32_t frameTime);
// The update a typed time names, counted back from the end ("1:30" is 90 seconds before
// it); false, and nothing to change, unless the text is decimal parts separated by ':'.
bool DemoJumpTarget(const std::string& text, int32_t demoLength, int32_t frameTime, int32_t& target);

}  // namespace Lumo
