#pragma once
// The resource catalogue: "data/birds.ddm" (screen size, titles, settings key prefix
// and the name of the text table), the text table beside it, and the bank sections
// (.ddi) read through one cached buffer. All are plain files by relative path.
#include <string>
#include <vector>

#include "game/core/ContainerFormats.h"
#include "game/core/GameFiles.h"

namespace Lumo {

class CEngineResource {
public:
    // Longest catalogue path, text-table path and section path taken; longer ones
    // are refused rather than cut.
    static constexpr size_t kMaxPath = 63;
    static constexpr size_t kMaxTextTablePath = 64;

    // Reads the catalogue and its text table. A catalogue that cannot be read leaves
    // a zeroed header and no texts (IsLoaded tells).
    explicit CEngineResource(const std::string& path);
    virtual ~CEngineResource() = default;

    CEngineResource(const CEngineResource&) = delete;
    CEngineResource& operator=(const CEngineResource&) = delete;

    bool IsLoaded() const { return loaded_; }
    const CatalogueHeader& Header() const { return header_; }
    int Width() const { return header_.width; }
    int Height() const { return header_.height; }
    const char* Title1() const { return header_.title1; }
    const char* Title2() const { return header_.title2; }
    const char* RegistryPrefix() const { return header_.registryPrefix; }
    const std::string& Folder() const { return folder_; }

    // The text of the first record with this id (exact, case-sensitive), or null.
    const char* GetText(const char* id) const;
    size_t TextCount() const { return texts_.size(); }
    const TextRecord& TextAt(size_t i) const { return texts_[i]; }

    // The descriptors of a section, or null (count unchanged) when its file cannot be
    // read. The records stay valid only until the next read through the catalogue,
    // so callers copy them at once. Reading the same section twice in a row does not
    // read the file again.
    const ImageDescriptor* ReadSection(const std::string& section, int& count);

    // The start needs these whole: the text table as read at construction, and a
    // section's file holding its magic and whole records, at least one. False names
    // the file that is missing or damaged in `file`.
    bool TextTableRead(std::string& file) const;
    bool SectionIsWhole(const std::string& section, std::string& file) const;

private:
    bool ReadTextTable();

    CatalogueHeader header_{};
    std::vector<TextRecord> texts_;
    std::string path_;
    std::string folder_;
    FileBuffer cache_;
    std::vector<ImageDescriptor> section_;  // the records of the section in the cache
    bool loaded_ = false;
    bool textsRead_ = false;
};

// Forces every text field of the record to end inside its field.
void TerminateFields(CatalogueHeader& header);
void TerminateFields(TextRecord& record);
void TerminateFields(ImageDescriptor& descriptor);

}  // namespace Lumo
