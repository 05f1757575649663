// Construction, start-up, shut-down and the application's image registry.
#include "app/LumoAppBase.h"

#include <algorithm>

#include "platform/time.h"

namespace Lumo {

LumoAppBase* gLumoApp = nullptr;

LumoAppBase::LumoAppBase()
{
    for (int i = 0; i < 512; ++i)
        saturationTable[i] = static_cast<uint8_t>(std::min(i, 255));
    loadTime = timeGetTime();
    lastPresentTime = loadTime;
    nextDrawTime = loadTime;
    gLumoApp = this;
}

LumoAppBase::~LumoAppBase()
{
    StopApp();
    if (loadingThread.joinable())
        loadingThread.join();
    if (cursorThread.joinable())
        cursorThread.join();
    if (gLumoApp == this)
        gLumoApp = nullptr;
}

void LumoAppBase::OnButtonDownClicks(int id, int count) { OnButtonDown(id); }

// ---- Images ----

void LumoAppBase::RegisterImage(MemoryImage* image)
{
    std::lock_guard<std::recursive_mutex> lock(imageLock);
    liveImages.insert(image);
}

void LumoAppBase::UnregisterImage(MemoryImage* image)
{
    {
        std::lock_guard<std::recursive_mutex> lock(imageLock);
        liveImages.erase(image);
    }
    ReleaseImageDisplayData(image);
}

void LumoAppBase::ReleaseImageDisplayData(MemoryImage* image)
{
    // The display drops the image's textures; without a display there is nothing to drop.
}

bool LumoAppBase::Uses3D() const { return false; }

void LumoAppBase::ApplyStorageFlagsToAllImages() {}
void LumoAppBase::FreeDisplayCopiesOfAllImages() {}
void LumoAppBase::FreeDerivedDataOfAllImages() {}
void LumoAppBase::FreeUnusedSharedImages() { sharedImagesReleasable = false; }

}  // namespace Lumo
