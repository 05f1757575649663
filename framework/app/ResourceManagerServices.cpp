/*
 * Forwards resource requests to the application object, answering null or false when there is
 * none.
 */
#include "app/ResourceManagerServices.h"

#include "app/LumoAppBase.h"
#include "audio/DSoundManager.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

Image* AppResourceServices::LoadImageFile(const std::string& path, bool keepBits)
{
    return app ? app->LoadImageFile(path, keepBits) : nullptr;
}

void AppResourceServices::AcquireSharedImage(const std::string& path, const std::string& variant, uint32_t alphaColor,
                                             bool& created, ImageHandle& handle)
{
    // Set before the null check, so without an application the caller reads false and its handle
    // stays untouched.
    created = false;
    if (!app)
        return;
    app->AcquireSharedImage(path, variant, created, handle, alphaColor);
}

bool AppResourceServices::Uses3D() { return app && app->Uses3D(); }

// The application keeps ownership of the returned manager.
SoundManager* AppResourceServices::GetSoundManager() { return app ? app->soundManager.get() : nullptr; }

}  // namespace Lumo
