#include "audio/DSoundManager.h"

#include "app/Debug.h"

namespace Lumo {

DSoundManager::DSoundManager(HWND window, bool useFmod) : window(window), useFmod(useFmod) {}

int32_t DSoundManager::FindOrLoadSound(const std::string& fileName)
{
    DebugPrintf("DSoundManager: sound loading is not available yet (%s)\r\n", fileName.c_str());
    return -1;
}

bool DSoundManager::LoadSoundSlot(int32_t id, const std::string& fileNameWithoutExtension)
{
    DebugPrintf("DSoundManager: sound loading is not available yet (%s)\r\n", fileNameWithoutExtension.c_str());
    return false;
}

}  // namespace Lumo
