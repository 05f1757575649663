// The display and sound modules of the layer. Programs check at start that "ddraw.dll"
// and "dsound.dll" can be loaded before they open a window; here both are served by
// the host's video and audio systems, so the modules exist as built-ins of the layer.
// Their DirectX entry points are registered by the display and sound areas; a program
// that looks one up before those exist gets null and takes its failure path.
#include "platform/modules.h"

namespace {

// Marks the module as present; no caller looks this entry up.
void HostModulePresent() {}

struct RegisterHostModules {
    RegisterHostModules()
    {
        PlatformRegisterBuiltinProc("ddraw.dll", "LumoHostVideo", reinterpret_cast<void*>(&HostModulePresent));
        PlatformRegisterBuiltinProc("dsound.dll", "LumoHostAudio", reinterpret_cast<void*>(&HostModulePresent));
    }
} registerHostModules;

}  // namespace
