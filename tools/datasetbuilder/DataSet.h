#pragma once
// What the builder's parts write into: files under the output folder, and the shared
// tables that are written once at the end (text table, bank sections, manifest,
// catalogue). Every method may be called from several parts at once.
#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/ContainerFormats.h"

namespace Builder {

// A part that cannot make what it must stops the build with this.
struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A bank entry before it becomes a descriptor. A zero width and height on an image
// entry take the picture's size.
struct BankEntry {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int rows = 1;   // cel rows of the picture (cels stacked top to bottom)
    int value = 0;  // the number screens read with the entry
    int kind = 0;   // 1 keeps the image's own rows
};

class DataSet {
public:
    explicit DataSet(std::filesystem::path root);

    const std::filesystem::path& Root() const { return root_; }

    // Writes a file at `relative` (folders made as needed); BuildError on failure.
    void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes);
    void WriteText(const std::string& relative, const std::string& text);

    // Saves the picture (a cairo ARGB32 image surface, premultiplied as cairo keeps
    // it) as "data/<folder>/<entry name>.png" and adds the entry with that file to
    // the section. Folder names carry no dots.
    void AddImage(const std::string& section, const std::string& folder, BankEntry entry, cairo_surface_t* picture);
    // An entry without image: a rectangle and a value only.
    void AddEntry(const std::string& section, BankEntry entry);

    // A text-table entry; `text` is UTF-8 and is stored as Windows-1252.
    void AddText(const std::string& id, const std::string& text);

    // Manifest declarations: a font of group "Loading" (path of its descriptor) and
    // a sound of group "Game", both relative to the output folder.
    void AddFont(const std::string& id, const std::string& path);
    void AddSound(const std::string& id, const std::string& path);

    // Writes the catalogue, the text table, every section and the manifest.
    void Finish();

    // What has been collected (for the parts that check it and for tests).
    std::vector<Lumo::TextEntry> Texts() const;
    std::vector<Lumo::ImageDescriptor> Section(const std::string& name) const;

private:
    void AddDescriptor(const std::string& section, const BankEntry& entry, const std::string& file);

    std::filesystem::path root_;
    mutable std::mutex mutex_;
    std::vector<Lumo::TextEntry> texts_;
    std::map<std::string, std::vector<Lumo::ImageDescriptor>> sections_;
    std::vector<std::pair<std::string, std::string>> fonts_;
    std::vector<std::pair<std::string, std::string>> sounds_;
};

// UTF-8 to Windows-1252; BuildError on a character the code page lacks.
std::string ToWindows1252(const std::string& utf8);

// A cairo image surface of the given size, cleared to transparent; BuildError on failure.
cairo_surface_t* NewPicture(int width, int height);

// The catalogue's fixed values.
inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;
inline constexpr const char* kTitle1 = "Birds of the Bay";
inline constexpr const char* kTitle2 = "1.0";
inline constexpr const char* kRegistryPrefix = "Software\\Lumo Games\\";
inline constexpr const char* kTextTable = "birds";

}  // namespace Builder
