/*
 * Fills a fixed table of entries from one catalogue section and loads, shares and deletes the
 * images they name. CopyDescriptors resets the table and copies the records; LoadEntryImage then
 * gives a slot its own image or the pointer held by an earlier entry with the same file. Lookups
 * by name go through FindIndex, a linear search where the first match wins. Release the images
 * before loading another section, because the reset only forgets the pointers.
 */
#include "game/core/ImageBank.h"

#include <cstdio>
#include <cstring>

#include "app/LumoAppBase.h"
#include "core/Debug.h"
#include "game/core/EngineResource.h"
#include "graphics/MemoryImage.h"
#include "platform/msgbox.h"
#include "resources/ImageLib.h"

namespace Lumo {

namespace {

// Only the part of the file name before its first '.' names the image; at most 47
// characters of it are used.
std::string ImageName(const char* file)
{
    // The length is bounded first, so a field filled to its end without a terminator is not read
    // past. "bird.red.png" gives "bird"; a name without '.' is kept whole.
    std::string name(file, strnlen(file, kImageFileSize));
    name = name.substr(0, name.find('.'));
    if (name.size() > 47)
        name.resize(47);
    return name;
}

}  // namespace

CEngineImageBase::CEngineImageBase(CEngineResource* catalogue, LumoAppBase* application)
    : catalogue_(catalogue), application_(application)
{
}

void CEngineImageBase::Clear()
{
    images_.fill(nullptr);
    std::memset(descriptors_.data(), 0, sizeof(ImageDescriptor) * descriptors_.size());
    count_ = 0;
}

void CEngineImageBase::CopyDescriptors(const std::string& section)
{
    // Reset before the lookup, so a missing section leaves an empty bank and not the previous
    // entries.
    Clear();
    int count = 0;
    const ImageDescriptor* records = catalogue_ ? catalogue_->ReadSection(section, count) : nullptr;
    if (records == nullptr)
        return;
    // With 450 records the first 401 are kept and 49 are reported as left out.
    if (count > kMaxEntries) {
        DebugPrintf("CEngineImageBase: section %s has %d entries; the %d beyond %d are left out\n", section.c_str(),
                    count, count - kMaxEntries, kMaxEntries);
        count = kMaxEntries;
    }
    std::memcpy(descriptors_.data(), records, sizeof(ImageDescriptor) * static_cast<size_t>(count));
    count_ = count;
}

bool CEngineImageBase::LoadSection(const std::string& section)
{
    CopyDescriptors(section);
    bool ok = true;
    // Ascending order matters: an entry that repeats a file takes the image of a lower entry,
    // which must be loaded by then.
    for (int i = 0; i < count_; ++i)
        if (!LoadEntryImage(i))
            ok = false;
    return ok;
}

void CEngineImageBase::LoadDescriptors(const std::string& section) { CopyDescriptors(section); }

int CEngineImageBase::FindIndex(const std::string& name) const
{
    for (int i = 0; i < count_; ++i)
        if (name == descriptors_[i].name)
            return i;
    return -1;
}

MemoryImage* CEngineImageBase::FindImage(const std::string& name) const
{
    // Null means either an unknown name or an entry whose image is not loaded.
    const int i = FindIndex(name);
    return i < 0 ? nullptr : images_[i];
}

void CEngineImageBase::GetRect(Rect& out, const std::string& name) const
{
    const int i = FindIndex(name);
    if (i < 0)
        return;
    const ImageDescriptor& d = descriptors_[i];
    out = Rect(d.x, d.y, d.width, d.height);
}

int CEngineImageBase::GetValue(const std::string& name) const
{
    const int i = FindIndex(name);
    return i < 0 ? 0 : descriptors_[i].value;
}

int CEngineImageBase::FindByFile(const char* file, int limit) const
{
    for (int i = 0; i < limit && i < count_; ++i)
        if (std::strcmp(descriptors_[i].file, file) == 0)
            return i;
    return -1;
}

bool CEngineImageBase::LoadEntryImage(int index)
{
    if (index < 0 || index >= count_)
        return false;
    const ImageDescriptor& d = descriptors_[index];
    // An entry without a file succeeds and its image stays null.
    if (d.file[0] == '\0')
        return true;
    // A filled slot is refused, since overwriting it would lose the old pointer.
    if (images_[index] != nullptr)
        return false;
    // The search stops below this index, so the entry cannot find itself. If entries 2 and 5 name
    // one file, loading 5 finds 2.
    const int owner = FindByFile(d.file, index);
    if (owner < 0) {
        const std::string name = ImageName(d.file);
        MemoryImage* image = application_ ? application_->LoadImageFile(name, true) : nullptr;
        if (image == nullptr) {
            // An image that is there but does not decode is named by its own file.
            const std::string found = ImageLib::FindImageFile(name);
            char text[256];
            if (found.empty())
                std::snprintf(text, sizeof text, "%s - resource\n%d ID - %s - not found", d.name, index, d.file);
            else
                std::snprintf(text, sizeof text, "%s - resource\n%d ID - %s - is damaged", d.name, index,
                              found.c_str());
            if (application_)
                application_->ShowMessageBox(text, "Error", MB_OK);
            return false;
        }
        images_[index] = image;
    } else {
        char text[128];
        std::snprintf(text, sizeof text, "%s - dublicateted File \nwith %s", d.name, descriptors_[owner].name);
        if (application_)
            application_->ShowMessageBox(text, "Error", MB_OK);
        images_[index] = images_[owner];
        // The first holder may have failed to load or been unloaded; the file is not tried again
        // here.
        if (images_[index] == nullptr)
            return false;
    }
    // Rows below 1 would divide the image into nothing.
    if (d.kind != 1)
        images_[index]->rows = d.rows < 1 ? 1 : d.rows;
    images_[index]->ConvertToPalette();
    return true;
}

void CEngineImageBase::UnloadImage(int index)
{
    if (index < 0 || index >= count_ || images_[index] == nullptr)
        return;
    MemoryImage* image = images_[index];
    // The slot is emptied before the search; otherwise it would find itself and the image would
    // never be deleted.
    images_[index] = nullptr;
    for (int i = 0; i < count_; ++i)
        if (images_[i] == image)
            return;  // another entry still holds it
    delete image;
}

void CEngineImageBase::UnloadImageByName(const std::string& name) { UnloadImage(FindIndex(name)); }

void CEngineImageBase::ReleaseImages()
{
    for (int i = 0; i < count_; ++i)
        UnloadImage(i);
}

void CEngineImageBase::UnloadAll()
{
    // Afterwards the count stands but the file names are empty, so LoadEntryImage succeeds without
    // giving an image.
    ReleaseImages();
    std::memset(descriptors_.data(), 0, sizeof(ImageDescriptor) * descriptors_.size());
}

}  // namespace Lumo
