/*
 * Makes images for the application and shares them by path and variant. AcquireSharedImage
 * searches the application's map under its image lock and, on a miss, fills a new record through
 * LoadImageFile or MakeDisplayImage. The kind of image made depends on whether the application has
 * a display at that moment.
 */
#include "resources/ResourceManagerServices.h"

#include <cctype>
#include <memory>
#include <mutex>

#include "app/LumoAppBase.h"
#include "audio/DSoundManager.h"
#include "graphics/DDImage.h"
#include "graphics/MemoryImage.h"
#include "resources/ImageLib.h"

namespace Lumo {

namespace {

std::string UpperCased(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

Image* AppResourceServices::MakeDisplayImage()
{
    if (app && app->display)
        return new DDImage(app->display);
    return new MemoryImage(app);
}

Image* AppResourceServices::LoadImageFile(const std::string& path, bool keepBits)
{
    (void)keepBits;  // the decoded pixels stay with the image either way
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::DecodeImageFile(path, true));
    if (!decoded)
        return nullptr;
    Image* made = MakeDisplayImage();
    // The cast relies on both kinds that MakeDisplayImage returns being MemoryImage objects.
    auto* image = static_cast<MemoryImage*>(made);
    image->SetPixels(decoded->GetPixels(), decoded->GetWidth(), decoded->GetHeight(), true);
    image->path = path;
    return image;
}

void AppResourceServices::AcquireSharedImage(const std::string& path, const std::string& variant, bool& created,
                                             ImageHandle& handle)
{
    created = false;
    if (!app)
        return;
    // Held through the load, so a second thread asking for the same key waits and then finds the
    // filled record.
    std::lock_guard<std::recursive_mutex> lock(app->ImageLock());
    // Upper-casing both parts lets "images/a" and "Images/A" share one record.
    SharedImageKey key(UpperCased(path), UpperCased(variant));
    auto found = app->sharedImages.find(key);
    CountedImage* record = nullptr;
    if (found == app->sharedImages.end()) {
        record = new CountedImage();
        app->sharedImages[key] = record;
        created = true;
        // A path starting with '!' names no file to decode. A failed load leaves the record in the
        // map with a null image.
        record->image = !path.empty() && path[0] == '!' ? MakeDisplayImage() : LoadImageFile(path, true);
    } else {
        record = found->second;
    }
    handle = record;
}

bool AppResourceServices::Uses3D() { return app && app->Uses3D(); }

SoundManager* AppResourceServices::GetSoundManager() { return app ? app->soundManager : nullptr; }

}  // namespace Lumo
