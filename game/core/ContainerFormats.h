#pragma once
// Byte layouts of the game's container files: the catalogue ("data/birds.ddm"), its
// text table (.ddt) and the image-bank sections (.ddi). Every one begins with the
// magic "BIRD"; integers are little-endian. The writers here are what the data-set
// builder uses, so the layout is stated once, beside the readers.
#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {

inline constexpr int kCatalogueFileSize = 628;
inline constexpr int kCatalogueHeaderSize = 624;  // bytes 4 to 627, kept by the catalogue
inline constexpr int kCatalogueTitle1Size = 21;
inline constexpr int kCatalogueTitle2Size = 42;
inline constexpr int kCatalogueRegistrySize = 531;
inline constexpr int kCatalogueTextTableSize = 22;

inline constexpr int kTextRecordSize = 150;
inline constexpr int kTextIdSize = 21;
inline constexpr int kTextSize = 129;

inline constexpr int kImageDescriptorSize = 124;
inline constexpr int kImageNameSize = 24;
inline constexpr int kImageFileSize = 68;

// The catalogue's header fields, as text and numbers.
struct CatalogueFields {
    int32_t width = 0;
    int32_t height = 0;
    std::string title1;          // the product name
    std::string title2;          // the version text
    std::string registryPrefix;  // put before title1 to make the settings key
    std::string textTable;       // base name of the .ddt, without folder or extension
};

// The header block as the catalogue file holds it after the magic.
struct CatalogueHeader {
    int32_t width;
    int32_t height;
    char title1[kCatalogueTitle1Size];
    char title2[kCatalogueTitle2Size];
    char registryPrefix[kCatalogueRegistrySize];
    char textTable[kCatalogueTextTableSize];
};
static_assert(sizeof(CatalogueHeader) == kCatalogueHeaderSize, "catalogue header layout");

// One record of the text table.
struct TextRecord {
    char id[kTextIdSize];
    char text[kTextSize];
};
static_assert(sizeof(TextRecord) == kTextRecordSize, "text record layout");

// One record of a bank section: a named image with its placement rectangle.
struct ImageDescriptor {
    int32_t reserved;
    char name[kImageNameSize];
    int32_t kind;  // 1 keeps the image's own cel rows; anything else applies `rows`
    int32_t x;
    int32_t width;
    int32_t y;
    int32_t height;
    char file[kImageFileSize];  // empty for an entry that is only a rectangle
    int32_t rows;
    int32_t value;
};
static_assert(sizeof(ImageDescriptor) == kImageDescriptorSize, "image descriptor layout");

// A text-table entry before encoding: 8-bit text as it will be stored.
struct TextEntry {
    std::string id;
    std::string text;
};

// Each encoder gives the bytes that follow the magic; false (and nothing) when a text
// does not fit its field with its terminating NUL.
bool EncodeCatalogue(const CatalogueFields& fields, std::vector<uint8_t>& bytes);
bool EncodeTextTable(const std::vector<TextEntry>& entries, std::vector<uint8_t>& bytes);
bool EncodeSection(const std::vector<ImageDescriptor>& entries, std::vector<uint8_t>& bytes);

// Fills a descriptor's text fields; false when one does not fit.
bool SetDescriptorName(ImageDescriptor& d, const std::string& name);
bool SetDescriptorFile(ImageDescriptor& d, const std::string& file);

// Write the files through the atomic whole-file write, magic first.
bool WriteCatalogue(const std::string& path, const CatalogueFields& fields);
bool WriteTextTable(const std::string& path, const std::vector<TextEntry>& entries);
bool WriteSection(const std::string& path, const std::vector<ImageDescriptor>& entries);

}  // namespace Lumo
