#include "audio/BassMusicInterface.h"

#include "app/Debug.h"

namespace Lumo {

BassMusicInterface::BassMusicInterface(HWND window) : window(window) {}

bool BassMusicInterface::AddSong(int32_t id, const std::string& fileName)
{
    DebugPrintf("BassMusicInterface: music playback is not available yet (%s)\r\n", fileName.c_str());
    return false;
}

}  // namespace Lumo
