/*
 * Turns catalogue fields, text entries and image descriptors into the byte layouts of the
 * container files and writes them out. Each writer first encodes into a local buffer, and only a
 * successful encode goes on to the shared file write, which puts the magic in front. Text passes
 * through one checked copy into fixed-size fields, so an overlong string is refused, not cut.
 */
#include "game/core/ContainerFormats.h"

#include "game/core/GameFiles.h"

#include <cstring>

namespace Lumo {

namespace {

// Copies text into a fixed field, NUL-padded; false when it leaves no room for the NUL.
template <size_t N>
bool CopyField(char (&field)[N], const std::string& text)
{
    // A 21-byte field takes at most 20 characters. An embedded NUL is refused too, since it would
    // end the text early; on refusal the field keeps its old content.
    if (text.size() >= N || text.find('\0') != std::string::npos)
        return false;
    // Clearing the whole field first supplies the terminating NUL and removes the tail of a longer
    // earlier name when a descriptor is reused.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
    return true;
}

template <typename T>
void Append(std::vector<uint8_t>& bytes, const T& value)
{
    // The object's memory is the file layout, so T must be free of padding and pointers, and the
    // host little-endian.
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

bool WriteContainer(const std::string& path, std::vector<uint8_t> bytes)
{
    FileBuffer buffer{path, std::move(bytes)};
    return WriteWholeFile(buffer, WholeFileWrite::WithMagic);
}

}  // namespace

bool EncodeCatalogue(const CatalogueFields& fields, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    CatalogueHeader header{};
    header.width = fields.width;
    header.height = fields.height;
    if (!CopyField(header.title1, fields.title1) || !CopyField(header.title2, fields.title2) ||
        !CopyField(header.registryPrefix, fields.registryPrefix) || !CopyField(header.textTable, fields.textTable))
        return false;
    Append(bytes, header);
    return true;
}

bool EncodeTextTable(const std::vector<TextEntry>& entries, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    Append(bytes, static_cast<int32_t>(entries.size()));
    for (const TextEntry& entry : entries) {
        TextRecord record{};
        if (!CopyField(record.id, entry.id) || !CopyField(record.text, entry.text)) {
            // Earlier records are already appended here, so they are dropped to leave no partial
            // table.
            bytes.clear();
            return false;
        }
        Append(bytes, record);
    }
    return true;
}

bool EncodeSection(const std::vector<ImageDescriptor>& entries, std::vector<uint8_t>& bytes)
{
    // No count is stored: three descriptors give just 372 bytes.
    bytes.clear();
    for (const ImageDescriptor& entry : entries)
        Append(bytes, entry);
    return true;
}

bool SetDescriptorName(ImageDescriptor& d, const std::string& name) { return CopyField(d.name, name); }
bool SetDescriptorFile(ImageDescriptor& d, const std::string& file) { return CopyField(d.file, file); }

bool WriteCatalogue(const std::string& path, const CatalogueFields& fields)
{
    std::vector<uint8_t> bytes;
    return EncodeCatalogue(fields, bytes) && WriteContainer(path, std::move(bytes));
}

bool WriteTextTable(const std::string& path, const std::vector<TextEntry>& entries)
{
    std::vector<uint8_t> bytes;
    return EncodeTextTable(entries, bytes) && WriteContainer(path, std::move(bytes));
}

bool WriteSection(const std::string& path, const std::vector<ImageDescriptor>& entries)
{
    std::vector<uint8_t> bytes;
    return EncodeSection(entries, bytes) && WriteContainer(path, std::move(bytes));
}

}  // namespace Lumo
