/*
 * Reads the catalogue and its text table once at construction, then answers text lookups from
 * memory and reads bank sections on request. The catalogue's own path gives the folder for the
 * other files, and its header names the text table, so the header has to be read first. Catalogue,
 * text table and sections pass in turn through one buffer, cache_, whose name and bytes together
 * tell which file it holds.
 */
#include "game/core/EngineResource.h"

#include <cstring>

#include "core/Debug.h"

namespace Lumo {

namespace {

template <size_t N>
void Terminate(char (&field)[N])
{
    // Taking the array by reference lets N be its real size. A field filled to the end loses its
    // last character.
    field[N - 1] = '\0';
}

}  // namespace

void TerminateFields(CatalogueHeader& header)
{
    Terminate(header.title1);
    Terminate(header.title2);
    Terminate(header.registryPrefix);
    Terminate(header.textTable);
}

void TerminateFields(TextRecord& record)
{
    Terminate(record.id);
    Terminate(record.text);
}

void TerminateFields(ImageDescriptor& descriptor)
{
    Terminate(descriptor.name);
    Terminate(descriptor.file);
}

CEngineResource::CEngineResource(const std::string& path)
{
    if (path.size() > kMaxPath) {
        DebugPrintf("CEngineResource: catalogue path too long: %s\n", path.c_str());
        return;
    }
    path_ = path;
    // A backslash counts only when the path has no forward slash. For "data/birds.ddm" the cut is
    // 4 and the folder "data/", with its separator kept so names can be appended directly.
    size_t cut = path.rfind('/');
    if (cut == std::string::npos)
        cut = path.rfind('\\');
    folder_ = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);

    cache_.name = path_;
    if (!ReadWholeFile(cache_, true))
        return;
    // The 4 is the magic, which ReadWholeFile leaves at the front of the data.
    if (cache_.data.size() < 4 + sizeof(CatalogueHeader)) {
        FreeFileBuffer(cache_);
        return;
    }
    std::memcpy(&header_, cache_.data.data() + 4, sizeof header_);
    TerminateFields(header_);
    FreeFileBuffer(cache_);
    // Set before the text table is tried, so a catalogue with a bad table still counts as loaded;
    // only TextTableRead shows the difference.
    loaded_ = true;
    textsRead_ = ReadTextTable();
}

bool CEngineResource::TextTableRead(std::string& file) const
{
    file = folder_ + header_.textTable + ".ddt";
    return textsRead_;
}

bool CEngineResource::SectionIsWhole(const std::string& section, std::string& file) const
{
    file = folder_ + section + ".ddi";
    // A local buffer keeps this check from disturbing cache_ and the records last handed out by
    // ReadSection.
    FileBuffer bytes{file, {}};
    if (!ReadWholeFile(bytes, true))
        return false;
    // The checked read has already ensured at least the 4 magic bytes, so this cannot wrap below
    // zero.
    const size_t records = bytes.data.size() - sizeof kContainerMagic;
    return records > 0 && records % sizeof(ImageDescriptor) == 0;
}

bool CEngineResource::ReadTextTable()
{
    const std::string name = folder_ + header_.textTable + ".ddt";
    if (name.size() > kMaxTextTablePath) {
        DebugPrintf("CEngineResource: text table path too long: %s\n", name.c_str());
        return false;
    }
    cache_.name = name;
    if (!ReadWholeFile(cache_, true))
        return false;
    // A count that does not fit the file refuses the table whole: the records behind
    // it cannot be trusted either.
    const std::vector<uint8_t>& data = cache_.data;
    // A file under 8 bytes keeps the -1, and the test below then stops before data.size() - 8
    // could wrap.
    int32_t count = -1;
    if (data.size() >= 8)
        std::memcpy(&count, data.data() + 4, 4);
    if (count < 0 || (data.size() - 8) / sizeof(TextRecord) < static_cast<size_t>(count)) {
        DebugPrintf("CEngineResource: text table %s is damaged\n", name.c_str());
        return false;
    }
    texts_.resize(static_cast<size_t>(count));
    if (count > 0)
        std::memcpy(texts_.data(), data.data() + 8, sizeof(TextRecord) * static_cast<size_t>(count));
    for (TextRecord& record : texts_)
        TerminateFields(record);
    return true;
}

const char* CEngineResource::GetText(const char* id) const
{
    // The returned text points into texts_, which is filled only during construction, so it stays
    // valid as long as the catalogue.
    if (id == nullptr)
        return nullptr;
    for (const TextRecord& record : texts_)
        if (std::strcmp(record.id, id) == 0)
            return record.text;
    return nullptr;
}

const ImageDescriptor* CEngineResource::ReadSection(const std::string& section, int& count)
{
    const std::string name = folder_ + section + ".ddi";
    if (name.size() > kMaxPath) {
        DebugPrintf("CEngineResource: section path too long: %s\n", name.c_str());
        return nullptr;
    }
    // Dropping another file's bytes makes the emptiness test below mean "this section is not
    // held". A failed read also leaves no bytes, so the next call tries the file again.
    if (cache_.name != name)
        FreeFileBuffer(cache_);
    if (cache_.data.empty()) {
        cache_.name = name;
        if (!ReadWholeFile(cache_, true))
            return nullptr;
        // The records are copied out of the bytes once per read of the file; a
        // remainder shorter than a record is ignored.
        section_.resize((cache_.data.size() - 4) / sizeof(ImageDescriptor));
        if (!section_.empty())
            std::memcpy(section_.data(), cache_.data.data() + 4, section_.size() * sizeof(ImageDescriptor));
        for (ImageDescriptor& d : section_)
            TerminateFields(d);
    }
    count = static_cast<int>(section_.size());
    return section_.data();
}

}  // namespace Lumo
