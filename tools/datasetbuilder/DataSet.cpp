/*
 * Collects the parts of a game data set and writes them below root_. Pictures go to disk as PNG
 * files as soon as they are added, while their descriptors, the texts, and the font and sound
 * paths wait in memory until Finish writes the catalogue, text table, section files and manifest.
 * One mutex guards the lists held in memory, so parts may add from several threads; Finish belongs
 * after the last of them is done, since later entries miss its files. Failures are mostly reported
 * by throwing BuildError.
 */
#include "tools/datasetbuilder/DataSet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace Builder {

namespace fs = std::filesystem;

DataSet::DataSet(fs::path root) : root_(std::move(root)) {}

void DataSet::WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes)
{
    const fs::path path = root_ / relative;
    // The error is not looked at here: if the folder could not be made, the stream fails to open
    // and the check at the end throws.
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a late failure such as a full disk shows in the
    // stream state before it is tested.
    out.close();
    if (!out)
        throw BuildError("cannot write " + path.string());
}

void DataSet::WriteText(const std::string& relative, const std::string& text)
{
    WriteFile(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

// The entry is taken by value so that its size can be filled in here. The PNG is encoded before
// AddDescriptor takes the lock, so threads do not wait for each other's pictures. The surface
// stays the caller's to destroy.
void DataSet::AddImage(const std::string& section, const std::string& folder, BankEntry entry, cairo_surface_t* picture)
{
    if (folder.find('.') != std::string::npos || entry.name.find('.') != std::string::npos)
        throw BuildError("image paths carry no dots: " + folder + "/" + entry.name);
    const std::string file = "data/" + folder + "/" + entry.name + ".png";
    const fs::path path = root_ / file;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    // Cairo may still hold pending drawing for the surface; flushing completes it before the
    // pixels are read.
    cairo_surface_flush(picture);
    if (cairo_surface_write_to_png(picture, path.string().c_str()) != CAIRO_STATUS_SUCCESS)
        throw BuildError("cannot write " + path.string());
    // Only a size of 0 by 0 means "use the picture's own size"; if either number is set, both are
    // kept as given.
    if (entry.width == 0 && entry.height == 0) {
        entry.width = cairo_image_surface_get_width(picture);
        entry.height = cairo_image_surface_get_height(picture);
    }
    AddDescriptor(section, entry, file);
}

// An entry without a picture gets an empty file name, and its size stays as the caller set it.
void DataSet::AddEntry(const std::string& section, BankEntry entry) { AddDescriptor(section, entry, std::string()); }

void DataSet::AddDescriptor(const std::string& section, const BankEntry& entry, const std::string& file)
{
    Lumo::ImageDescriptor d{};
    if (!Lumo::SetDescriptorName(d, entry.name) || !Lumo::SetDescriptorFile(d, file))
        throw BuildError("bank entry name or file too long: " + entry.name);
    d.kind = entry.kind;
    d.x = entry.x;
    d.width = entry.width;
    d.y = entry.y;
    d.height = entry.height;
    d.rows = entry.rows;
    d.value = entry.value;
    std::lock_guard<std::mutex> lock(mutex_);
    // The first entry for a section creates it. Names must be unique within one section, but two
    // sections may use the same name.
    auto& list = sections_[section];
    for (const auto& other : list)
        if (entry.name == other.name)
            throw BuildError("entry " + entry.name + " twice in section " + section);
    list.push_back(d);
}

void DataSet::AddText(const std::string& id, const std::string& text)
{
    // The limits apply to the converted text, one byte per character: a euro sign is three bytes
    // in UTF-8 but counts as one here.
    Lumo::TextEntry entry{id, ToWindows1252(text)};
    if (entry.id.size() >= Lumo::kTextIdSize || entry.text.size() >= Lumo::kTextSize)
        throw BuildError("text id or text too long: " + id);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& other : texts_)
        if (other.id == id)
            throw BuildError("text id twice: " + id);
    texts_.push_back(std::move(entry));
}

void DataSet::AddFont(const std::string& id, const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    fonts_.emplace_back(id, path);
}

void DataSet::AddSound(const std::string& id, const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sounds_.emplace_back(id, path);
}

std::vector<Lumo::TextEntry> DataSet::Texts() const
{
    // The result is a copy made under the lock, so a caller can walk through it while other
    // threads add texts.
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
}

std::vector<Lumo::ImageDescriptor> DataSet::Section(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Looking up with find keeps an unknown name from creating an empty section, which Finish
    // would then write out.
    auto it = sections_.find(name);
    return it == sections_.end() ? std::vector<Lumo::ImageDescriptor>() : it->second;
}

void DataSet::Finish()
{
    // The lock is held to the end and is not recursive, so calling Texts or Section from in here
    // would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    fs::create_directories(root_ / "data");
    // The catalogue carries the same kTextTable that names the .ddt file below, which keeps the
    // two in step.
    const Lumo::CatalogueFields fields{kScreenWidth, kScreenHeight, kTitle1, kTitle2, kRegistryPrefix, kTextTable};
    if (!Lumo::WriteCatalogue((root_ / "data/birds.ddm").string(), fields))
        throw BuildError("cannot write the catalogue");
    std::stable_sort(texts_.begin(), texts_.end(),
                     [](const Lumo::TextEntry& a, const Lumo::TextEntry& b) { return a.id < b.id; });
    if (!Lumo::WriteTextTable((root_ / "data" / (std::string(kTextTable) + ".ddt")).string(), texts_))
        throw BuildError("cannot write the text table");
    // The parts add entries from threads of their own, so the order they arrive in
    // differs from run to run: sections and texts are written sorted by name.
    for (auto& [name, entries] : sections_) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Lumo::ImageDescriptor& a, const Lumo::ImageDescriptor& b) {
                             // This is byte order, not number order: "a10" comes before "a2".
                             // Since names are unique in a section, the result does not depend on
                             // arrival order.
                             return std::strcmp(a.name, b.name) < 0;
                         });
        if (!Lumo::WriteSection((root_ / "data" / (name + ".ddi")).string(), entries))
            throw BuildError("cannot write section " + name);
    }

    // The manifest: plain ASCII; fonts load with the loading screen, sounds with the game.
    std::string xml = "<?xml version=\"1.0\"?>\n<ResourceManifest>\n  <Resources id=\"Loading\">\n";
    for (const auto& [id, path] : fonts_)
        xml += "    <Font id=\"" + id + "\" path=\"" + path + "\"/>\n";
    xml += "  </Resources>\n  <Resources id=\"Game\">\n";
    for (const auto& [id, path] : sounds_)
        xml += "    <Sound id=\"" + id + "\" path=\"" + path + "\"/>\n";
    xml += "  </Resources>\n</ResourceManifest>\n";
    std::ofstream out(root_ / "data/data.xml", std::ios::binary | std::ios::trunc);
    out << xml;
    if (!out)
        throw BuildError("cannot write the manifest");
}

// Decodes one UTF-8 character at a time and emits one byte for it. Four-byte sequences and stray
// continuation bytes throw, as does a character the code page lacks.
std::string ToWindows1252(const std::string& utf8)
{
    // The code points of 0x80-0x9F in Windows-1252; the rest of 0xA0-0xFF is Latin-1.
    static const char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0;
        int extra = 0;
        if (c < 0x80)
            cp = c;
        else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else
            throw BuildError("text outside Windows-1252: " + utf8);
        // The last byte of a sequence must lie inside the string: a three-byte lead at index 4
        // needs index 6, so at least 7 bytes.
        if (i + extra >= utf8.size() + (extra ? 0 : 1) && extra)
            throw BuildError("broken UTF-8: " + utf8);
        // Each further byte adds six bits. For the euro sign, E2 82 AC, cp goes from 0x2 to 0x82
        // to 0x20AC.
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += 1 + extra;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        // The index in kHigh gives the output byte: 0x20AC is at 0, so it becomes 0x80. The zeros
        // mark unassigned bytes and cannot match, because a cp below 0x80 has already been
        // handled.
        int found = -1;
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == cp)
                found = k;
        if (found < 0)
            throw BuildError("text outside Windows-1252: " + utf8);
        out += static_cast<char>(0x80 + found);
    }
    return out;
}

// The caller owns the surface and releases it with cairo_surface_destroy.
cairo_surface_t* NewPicture(int width, int height)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // On failure cairo returns a surface in an error state rather than null, so the status is what
    // has to be tested.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
        throw BuildError("cannot make a picture of " + std::to_string(width) + "x" + std::to_string(height));
    return s;
}

}  // namespace Builder
