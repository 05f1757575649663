#pragma once
// An image bank: the named images of one layout section. Each entry pairs a
// descriptor from the section (name, placement rectangle, image file, cel rows and a
// spare value) with its image once loaded. Entries that name the same file share one
// image, loaded once; a shared image is deleted only when its last holder lets it go.
#include <array>
#include <string>

#include "core/Rect.h"
#include "game/core/ContainerFormats.h"

namespace Lumo {

class CEngineResource;
class LumoAppBase;
class MemoryImage;

class CEngineImageBase {
public:
    static constexpr int kMaxEntries = 401;

    // The application loads the image files and shows the error boxes.
    CEngineImageBase(CEngineResource* catalogue, LumoAppBase* application);
    // Does not unload: the owner unloads all images before deleting the bank.
    virtual ~CEngineImageBase() = default;

    CEngineImageBase(const CEngineImageBase&) = delete;
    CEngineImageBase& operator=(const CEngineImageBase&) = delete;

    // Descriptors and all images; false when any image failed (all are tried). A
    // section whose file is missing gives an empty bank and true.
    bool LoadSection(const std::string& section);
    // Descriptors only.
    void LoadDescriptors(const std::string& section);

    int FindIndex(const std::string& name) const;
    MemoryImage* FindImage(const std::string& name) const;
    // The descriptor's x, y, width and height; `out` unchanged when the name is absent.
    void GetRect(Rect& out, const std::string& name) const;
    int GetValue(const std::string& name) const;
    // The first entry below `limit` whose image file is `file`, or -1.
    int FindByFile(const char* file, int limit) const;

    bool LoadEntryImage(int index);
    void UnloadImage(int index);
    void UnloadImageByName(const std::string& name);
    // Releases every image and clears the descriptors (the count stays).
    void UnloadAll();
    // Releases every image and keeps the descriptors.
    void ReleaseImages();

    int Count() const { return count_; }
    const ImageDescriptor& Descriptor(int index) const { return descriptors_[index]; }
    MemoryImage* Image(int index) const { return images_[index]; }

private:
    void Clear();
    void CopyDescriptors(const std::string& section);

    std::array<MemoryImage*, kMaxEntries> images_{};
    std::array<ImageDescriptor, kMaxEntries> descriptors_{};
    int count_ = 0;
    CEngineResource* catalogue_;
    LumoAppBase* application_;
};

}  // namespace Lumo
