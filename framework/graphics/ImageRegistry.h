#pragma once
// What memory images ask of the object that keeps track of them (the application):
// they register while they live, hand their display data back, and learn whether the
// display draws in 3D and in which pixel format. Graphics owns this interface so that
// images need nothing above them; the application implements it.
namespace Lumo {

class MemoryImage;
class NativeDisplay;

class ImageRegistry {
public:
    virtual ~ImageRegistry() = default;

    // The registry of images made without one: the process's application installs
    // itself here while it lives; null otherwise.
    static ImageRegistry* Default();
    static void SetDefault(ImageRegistry* registry);

    virtual void RegisterImage(MemoryImage* image) = 0;
    virtual void UnregisterImage(MemoryImage* image) = 0;
    virtual void ReleaseImageDisplayData(MemoryImage* image) = 0;
    virtual bool Uses3D() const = 0;
    // The pixel format of the display, or null while there is no display.
    virtual const NativeDisplay* DisplayFormat() const = 0;
    // A shared image lost its last handle: sweep the shared images after the next
    // update. Safe from any thread.
    virtual void MarkSharedImagesReleasable() = 0;
    // Fills the image's (allocated) bits from its display data when these are current;
    // false when there is nothing to read back.
    virtual bool ReadBackImageBits(MemoryImage*) { return false; }
};

}  // namespace Lumo
