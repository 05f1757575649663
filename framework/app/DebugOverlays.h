#pragma once
// The state of the developer overlays drawn in the bottom-right corner: the frame-rate
// count, the shared image of the frame-rate and mouse-position texts, the remaining
// demo time's image and their fonts, all made on first use.
#include <cstdint>
#include <memory>

namespace Lumo {

class DDImage;
class SysFont;

struct DebugOverlays {
    DebugOverlays();
    ~DebugOverlays();
    DebugOverlays(const DebugOverlays&) = delete;
    DebugOverlays& operator=(const DebugOverlays&) = delete;

    // Drops the images (before the display they were made on goes).
    void Release();

    int32_t frameCount = 0;
    int32_t framesPerSecond = 0;
    bool restartPending = false;
    std::unique_ptr<DDImage> overlayImage;
    std::unique_ptr<DDImage> demoTimeImage;
    uint32_t demoTimeRefresh = 0;
    bool demoTimeDrawn = false;
    std::unique_ptr<SysFont> fpsFont;
    std::unique_ptr<SysFont> mouseFont;
    std::unique_ptr<SysFont> demoTimeFont;
};

}  // namespace Lumo
