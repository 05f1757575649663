#pragma once
// What the resource manager needs of the application: shared images, image files, the
// display's 3D choice and the sound manager. The application's own form reaches these
// through LumoAppBase; tests put a form of their own in its place.
#include <cstdint>
#include <string>

#include "graphics/ImageHandle.h"

namespace Lumo {

class Image;
class LumoAppBase;
class SoundManager;

class ResourceManagerServices {
public:
    virtual ~ResourceManagerServices() = default;

    // Puts into `handle` (empty) the shared image of (path, variant), made and loaded
    // when the pair is new (created tells); the handle holds no image when loading
    // failed. An image found only as its alpha file takes `alphaColor` (RGB) as its
    // colour. An out handle, as copying a handle counts a share.
    virtual void AcquireSharedImage(const std::string& path, const std::string& variant, uint32_t alphaColor,
                                    bool& created, ImageHandle& handle) = 0;
    // A new image read from the file (the path has no extension), or null.
    virtual Image* LoadImageFile(const std::string& path, bool keepBits) = 0;
    virtual bool Uses3D() = 0;
    // Null while the application has no sound manager.
    virtual SoundManager* GetSoundManager() = 0;
    // The application fonts read their descriptor files through (may be null).
    virtual LumoAppBase* Application() = 0;
};

// The services of a running application object.
class AppResourceServices : public ResourceManagerServices {
public:
    explicit AppResourceServices(LumoAppBase* app) : app(app) {}

    void AcquireSharedImage(const std::string& path, const std::string& variant, uint32_t alphaColor, bool& created,
                            ImageHandle& handle) override;
    Image* LoadImageFile(const std::string& path, bool keepBits) override;
    bool Uses3D() override;
    SoundManager* GetSoundManager() override;
    LumoAppBase* Application() override { return app; }

private:
    LumoAppBase* app = nullptr;
};

}  // namespace Lumo
