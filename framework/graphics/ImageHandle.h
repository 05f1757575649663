#pragma once

#include <cstdint>

namespace Lumo {

class Image;
class MemoryImage;
class ImageRegistry;

// An entry of the application's shared-image table; the table owns the image.
struct CountedImage {
    CountedImage() = default;

    Image* image = nullptr;
    int32_t refCount = 0;
};

// A counted handle on a shared image, or a carrier of a plain image that is not
// in the table. Owners release handles explicitly; when the last handle of a
// shared image lets go, the application is told to sweep its table.
class ImageHandle {
public:
    ImageHandle() = default;
    ImageHandle(const ImageHandle& other);
    // Releasing is explicit: a handle going out of scope keeps its count.
    ~ImageHandle() = default;

    ImageHandle& operator=(const ImageHandle& other);
    ImageHandle& operator=(CountedImage* record);
    ImageHandle& operator=(Image* image);

    void Release();
    Image* GetImage() const;
    MemoryImage* AsMemoryImage() const;
    Image* SharedImage() const;

    // The registry told when a shared image loses its last handle: the default
    // registry (the process's application object while there is one).
    static ImageRegistry* SweepTarget();

    CountedImage* shared = nullptr;
    Image* unshared = nullptr;
    bool ownsUnshared = false;
};

}  // namespace Lumo
