#pragma once
// What the display asks of the application that owns it: the screen mode it wants,
// the lock it shares with the application's images, and where the game's picture
// ends up. Display owns this interface; the application implements it. The host is
// also the registry of the display's surface images.
#include <cstdint>
#include <mutex>
#include <string>

#include "core/Rect.h"
#include "graphics/ImageRegistry.h"

namespace Lumo {

// The mode an application asks for. The defaults are what a display without an
// application uses.
struct DisplayRequest {
    int32_t width = 640;
    int32_t height = 480;
    int32_t bitDepth = 32;
    bool use3DChosen = false;
    bool auto3D = false;
    // Aspect correction: a full-screen 3D display or a window with its own aspect
    // widens the drawing area instead of bordering it.
    bool widenToAspect = false;
    bool windowAspectOn = false;
    int32_t windowAspectNumerator = 4;
    int32_t windowAspectDenominator = 3;
    // Full-screen presenting may flip the back buffer.
    bool allowFlip = true;
    // Video memory in MB below which the 3D test fails, and below which it warns.
    uint32_t minVideoMemory = 6;
    uint32_t recVideoMemory = 14;
};

class DisplayHost : public virtual ImageRegistry {
public:
    ~DisplayHost() override = default;

    virtual DisplayRequest RequestedDisplay() const = 0;
    // A system message box is up: full-screen presenting copies instead of flipping.
    virtual bool SystemBoxShown() const = 0;
    // The lock that guards the application's images; the display takes it as its own
    // critical section so that both guard the same structures.
    virtual std::recursive_mutex& ImageLock() = 0;
    // Called by Init once 3D is decided on.
    virtual void OnDisplayInitHook() = 0;
    // Where Init placed the game's picture on the display.
    virtual void SetGameRect(const Rect& rect) = 0;

    // ---- What the 3D renderer and its capability test ask; the defaults are those of
    // a display without an application ----
    // The application's registry key below HKEY_CURRENT_USER ("SOFTWARE\...\"), empty
    // when it keeps none.
    virtual std::string RegistryKeyPath() const { return {}; }
    virtual void WriteRegistryText(const std::string&, const std::string&) {}
    virtual bool WindowMinimised() const { return false; }
    // Demo playback and recording of the 3D test's results.
    virtual bool PlayingDemo() const { return false; }
    virtual void DemoSyncText(std::string&) {}
    virtual void DemoSyncFlag(bool&) {}
};

}  // namespace Lumo
