/*
 * Shares counted images between handles and also lets a handle carry a plain image. Assignments
 * release what the handle held before taking the new image, and a count that reaches zero only
 * asks the registry for a sweep, since the table owns the image. Handles do not release themselves
 * on destruction, so each owner must call Release to keep the count right.
 */
#include "graphics/ImageHandle.h"

#include "graphics/ImageRegistry.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

ImageRegistry* ImageHandle::SweepTarget() { return ImageRegistry::Default(); }

// The copy takes its own count on a shared image but only borrows a plain one, so releasing the
// copy never deletes it.
ImageHandle::ImageHandle(const ImageHandle& other) : shared(other.shared), unshared(other.unshared), ownsUnshared(false)
{
    if (shared)
        ++shared->refCount;
}

void ImageHandle::Release()
{
    if (ownsUnshared && unshared)
        delete unshared;
    unshared = nullptr;
    if (shared) {
        if (--shared->refCount == 0) {
            if (ImageRegistry* registry = SweepTarget())
                registry->MarkSharedImagesReleasable();
        }
        shared = nullptr;
    }
}

ImageHandle& ImageHandle::operator=(const ImageHandle& other)
{
    if (&other == this) {
        // Released and taken again: the count drops and rises, but the image the
        // handle carries stays alive and owned.
        if (shared) {
            if (--shared->refCount == 0) {
                if (ImageRegistry* registry = SweepTarget())
                    registry->MarkSharedImagesReleasable();
            }
            ++shared->refCount;
        }
        return *this;
    }
    CountedImage* record = other.shared;
    Release();
    shared = record;
    if (shared)
        ++shared->refCount;
    return *this;
}

ImageHandle& ImageHandle::operator=(CountedImage* record)
{
    // Assigning the record of its only handle again takes the count from 1 to 0 and back to 1, so
    // a sweep is requested although the record is still in use.
    Release();
    shared = record;
    if (shared)
        ++shared->refCount;
    return *this;
}

ImageHandle& ImageHandle::operator=(Image* image)
{
    // Assigning the image the handle already carries must not delete it.
    if (image == unshared && image) {
        Image* keep = unshared;
        // Hiding the pointer lets Release drop the shared record without deleting the image.
        unshared = nullptr;
        Release();
        unshared = keep;
        return *this;
    }
    Release();
    unshared = image;
    return *this;
}

Image* ImageHandle::GetImage() const
{
    // A plain image takes precedence when both pointers are set.
    if (unshared)
        return unshared;
    return shared ? shared->image : nullptr;
}

MemoryImage* ImageHandle::AsMemoryImage() const { return dynamic_cast<MemoryImage*>(GetImage()); }

Image* ImageHandle::SharedImage() const { return shared ? shared->image : nullptr; }

}  // namespace Lumo
